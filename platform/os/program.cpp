// Starting other programs with posix_spawn.  Layer: platform/os; calls only
// the C library.
#include "platform/os/program.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/os/oserror.h"

// The environment of this process, handed on unchanged to each started program.
extern char** environ;

namespace os {

namespace {

// Guards g_started; it is held for the list's upkeep, not while a program is being spawned.
std::mutex g_startedLock;
std::vector<pid_t> g_started;   // programs started and not yet collected

// Collects the programs that have ended since the last start.
void CollectEnded() {
    std::lock_guard<std::mutex> hold(g_startedLock);
    for (size_t i = 0; i < g_started.size();) {
        // Zero means still running. A process id means it was collected now, and -1 that there is
        // nothing left to wait for, so both drop the entry. Waiting by id leaves other children of
        // this process alone.
        if (waitpid(g_started[i], nullptr, WNOHANG) != 0) {
            // The last entry fills the gap, so i stays put to examine it next.
            g_started[i] = g_started.back();
            g_started.pop_back();
        } else {
            ++i;
        }
    }
}

} // namespace

std::vector<std::string> SplitParameters(const char* text) {
    std::vector<std::string> out;
    if (!text) return out;
    std::string current;
    // inArg is kept apart from current so that a pair of quotes with nothing between them still
    // yields an empty argument.
    bool inArg = false, quoted = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == '"') {
            // Quotes may open in mid-word: a"b c"d gives the one argument ab cd. An unclosed quote
            // runs to the end of the text.
            quoted = !quoted;
            inArg = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inArg) out.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg) out.push_back(current);
    return out;
}

long StartProgram(const char* program, const std::vector<std::string>& args, long* pid) {
    if (pid) *pid = 0;
    if (!program || !*program) return RC_FILE_NOT_FOUND;
    CollectEnded();

    // argv only borrows the strings of program and args, which must stay unchanged until the spawn
    // returns; the null pointer ends the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return RC_NOT_ENOUGH_MEMORY;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return RC_NOT_ENOUGH_MEMORY;
    }
    // Descriptors opened without close-on-exec (by a library, say) must not
    // reach the program either: everything past standard error is closed.
    int rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (rc == 0) rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    // Reports failure by returning the error number, not through errno. An earlier setup error
    // skips it, and both objects are destroyed either way.
    if (rc == 0) rc = posix_spawnp(&child, program, &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // A bare name was looked up along PATH, so it has no directory of its own to check; only a
    // name with a slash can give RC_PATH_NOT_FOUND.
    if (rc != 0) return std::string(program).find('/') == std::string::npos ? CodeOfErrno(rc) : CodeOfPathErrno(rc, program);

    {
        std::lock_guard<std::mutex> hold(g_startedLock);
        g_started.push_back(child);
    }
    if (pid) *pid = static_cast<long>(child);
    return RC_OK;
}

} // namespace os
