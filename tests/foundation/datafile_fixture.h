// Helpers of the record-file tests: stored bytes built by hand, a reader of
// the stored form written independently of the record file's own code, and
// child processes that talk to the test through pipes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/os/syscalls.h"

namespace dftest {

inline std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

inline uint32_t Get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

constexpr uint32_t LIVE = 0xA4A4A4A4, FREE = 0xA3A3A3A3, NEWCOPY = 0xA2A2A2A2, OLDCOPY = 0xA1A1A1A1;

inline std::string FileHeader(uint32_t updates) { return U32(0xA5A5A5A5) + U32(updates); }

// One stored record: header, data, zeros up to the trailer, trailer.
inline std::string Record(uint32_t status, uint32_t updateRec, int32_t type, uint32_t recLen, const std::string& data) {
    std::string r = U32(status) + U32(updateRec) + U32(static_cast<uint32_t>(type)) + U32(recLen) +
                    U32(static_cast<uint32_t>(data.size())) + data;
    r.resize(recLen - 4, '\0');
    return r + U32(recLen);
}

inline std::string Hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(bytes[i]));
        out += b;
        if (i % 4 == 3) out += ' ';
    }
    return out;
}

struct StoredRecord {
    uint32_t pos, status, updateRec;
    int32_t type;
    uint32_t recLen;
    std::string data;
};

struct StoredFile {
    uint32_t updates = 0;
    std::vector<StoredRecord> records;
    std::string problem;   // empty when the stored form is sound
};

// A record's status; a word torn between two status values counts as the
// value of its last byte.
inline uint32_t Status(const std::string& bytes, size_t pos) {
    for (int i = 0; i < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[pos + i]);
        if (c < 0xA1 || c > 0xA4) return Get32(bytes, pos);
    }
    return static_cast<unsigned char>(bytes[pos + 3]) * 0x01010101u;
}

// Reads the stored form: the header, then every record with its lengths and
// trailer checked.
inline StoredFile Parse(const std::string& bytes) {
    StoredFile f;
    if (bytes.size() < 8 || Get32(bytes, 0) != 0xA5A5A5A5) {
        f.problem = "no file header";
        return f;
    }
    f.updates = Get32(bytes, 4);
    size_t pos = 8;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 24) {
            f.problem = "piece of a record at " + std::to_string(pos);
            return f;
        }
        StoredRecord r{static_cast<uint32_t>(pos), Status(bytes, pos), Get32(bytes, pos + 4),
                       static_cast<int32_t>(Get32(bytes, pos + 8)), Get32(bytes, pos + 12), {}};
        uint32_t dataLen = Get32(bytes, pos + 16);
        if (r.status != LIVE && r.status != FREE && r.status != NEWCOPY && r.status != OLDCOPY) {
            f.problem = "bad status at " + std::to_string(pos);
            return f;
        }
        if (r.recLen < 24 || dataLen > r.recLen - 24 || r.recLen > bytes.size() - pos ||
            Get32(bytes, pos + r.recLen - 4) != r.recLen) {
            f.problem = "bad lengths at " + std::to_string(pos);
            return f;
        }
        r.data = bytes.substr(pos + 20, dataLen);
        f.records.push_back(r);
        pos += r.recLen;
    }
    return f;
}

// Two pipes between the test and one child process, for one-byte messages.
// Tests of several processes check that nothing is lost, not how long a
// lock is waited for: on a loaded machine a process can wait past the
// second a lock allows.  A patient clock runs ten times slower than the
// real one, so the same waits give the others ten seconds; each process
// that waits sets it for itself (it is the process's own table).
inline long long PatientMs() { return os::DefaultCalls().monotonicMs() / 10; }
inline void UsePatientClock() { os::Calls().monotonicMs = PatientMs; }

class Channel {
public:
    Channel() {
        if (pipe(toChild_) != 0 || pipe(toParent_) != 0) ADD_FAILURE() << "pipe failed";
    }
    ~Channel() {
        for (int fd : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]}) close(fd);
    }
    void TellChild(char c) { (void)!write(toChild_[1], &c, 1); }
    void TellParent(char c) { (void)!write(toParent_[1], &c, 1); }
    char FromChild() { return ReadOne(toParent_[0]); }
    char FromParent() { return ReadOne(toChild_[0]); }

private:
    static char ReadOne(int fd) {
        char c = 0;
        return read(fd, &c, 1) == 1 ? c : '\0';
    }
    int toChild_[2] = {-1, -1};
    int toParent_[2] = {-1, -1};
};

// Runs body in a forked child, which ends with _exit(body()); returns the
// child's pid.  Wait reaps it and gives its exit code (-1 when it did not
// exit normally).
inline pid_t Spawn(const std::function<int()>& body) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}

inline int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace dftest
