// Helpers of the database library's tests.
#include "tests/qe/qetest.h"

#include <cstdio>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Opens connections for tests, turns results into strings that can be compared with expected text,
// and runs child processes. Rows executes a query and passes each fetched row to RowText; a
// failure becomes a row starting with "ERROR", so it shows up in the same comparison. RunPython
// and WaitChild both reduce a wait status to an exit code, with -1 for a child that did not exit
// normally.
extern char** environ;

namespace qetest {

DbfFixture::DbfFixture(const std::string& extraKeys) {
    qe::Start();
    conn_ = Connect(extraKeys);
}

// The body runs before temp_ is destroyed, so the connection is closed and the library ended while
// the directory still exists.
DbfFixture::~DbfFixture() {
    if (conn_) qe::Disconnect(conn_);
    qe::End();
}

qe::HCONN DbfFixture::Connect(const std::string& extraKeys) const {
    return qe::Connect(("DSN=QEDBF;DB=" + temp_.path() + ";" + extraKeys).c_str());
}

short Exec(qe::HCONN conn, const std::string& sql) {
    qe::HSTMT s = qe::Execute(conn, sql.c_str());
    // Read before EndStatement, so that the status returned is the one Execute left.
    short status = qe::LastStatus();
    if (s) qe::EndStatement(s);
    return status;
}

std::string RowText(qe::HSTMT stmt) {
    std::string line;
    for (int i = 1; i <= qe::ColumnCount(stmt); ++i) {
        std::string value;
        const char* text = nullptr;
        // QE_MORE means the column's text goes on. The loop appends those pieces, and the piece
        // that comes with the final status is added after it: "ab" with QE_MORE, then "c", gives
        // "abc".
        short status;
        while ((status = qe::GetColumn(stmt, i, "", &text)) == qe::QE_MORE) value += text;
        value = status == qe::QE_NULL ? "NULL" : value + text;
        line += (i > 1 ? "|" : "") + value;
    }
    return line;
}

std::vector<std::string> Rows(qe::HCONN conn, const std::string& sql, int option) {
    std::vector<std::string> rows;
    // The option belongs to the connection, not the statement, so both ways out set it back to
    // QE_OPTION_UPDATABLE.
    qe::SetStatementOption(conn, option);
    qe::HSTMT s = qe::Execute(conn, sql.c_str());
    if (!s) {
        rows.push_back("ERROR " + std::to_string(qe::LastNativeCode()) + ": " + qe::LastMessage());
        qe::SetStatementOption(conn, qe::QE_OPTION_UPDATABLE);
        return rows;
    }
    while (qe::FetchNext(s) == qe::QE_OK) rows.push_back(RowText(s));
    // A fetch that fails midway keeps the rows read so far and adds the error as the last one.
    if (qe::LastStatus() != qe::QE_END)
        rows.push_back("ERROR " + std::to_string(qe::LastNativeCode()) + ": " + qe::LastMessage());
    qe::EndStatement(s);
    qe::SetStatementOption(conn, qe::QE_OPTION_UPDATABLE);
    return rows;
}

std::map<std::string, std::string> Snapshot(const std::string& dir, bool withJournals) {
    std::map<std::string, std::string> files;
    DIR* d = opendir(dir.c_str());
    if (!d) return files;
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // The size test comes first because size() - 4 would wrap around for a shorter name.
        bool journal = (name.size() > 4 && name.compare(name.size() - 4, 4, ".TBJ") == 0) ||
                       (name.size() > 4 && name.compare(name.size() - 4, 4, ".TJS") == 0);
        if (journal && !withJournals) continue;
        files[name] = tbytest::ReadFileBytes(dir + "/" + name);
    }
    closedir(d);
    return files;
}

bool RunPython(const std::string& script, const std::vector<std::string>& args, std::string* output, int* exitCode) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    // These pointers lead into argv's strings, so argv must stay unchanged until the spawn.
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, "/usr/bin/python3", &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, read would never report the end of the output.
    close(pipefd[1]);
    if (rc != 0) {
        close(pipefd[0]);
        return false;
    }
    output->clear();
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) output->append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    // Waiting comes after reading: a child blocked on a full pipe would never exit.
    waitpid(pid, &status, 0);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

std::string PythonModuleMissing(const std::string& module) {
    std::string out;
    int code = 0;
    if (!RunPython("import " + module, {}, &out, &code)) return "/usr/bin/python3 cannot be started";
    if (code != 0) return "/usr/bin/python3 lacks the module '" + module + "' (Debian package python3-" + module +
                          ", installed by scripts/install-deps)";
    return std::string();
}

} // namespace qetest

namespace qetest {

int SpawnChild(const std::function<int()>& body) {
    // Unwritten output would otherwise be copied into the child and could appear twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    // _exit keeps the child from returning into the test runner. Only the low 8 bits of the result
    // survive, so 256 would arrive as 0.
    if (pid == 0) ::_exit(body());
    return pid;
}

int WaitChild(int pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace qetest
