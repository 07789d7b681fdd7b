// Files as the drivers use them: positioned reads and writes that finish or
// fail whole, sizes, truncation, and byte-range locks that belong to the open
// file (open-file-description locks), so that closing one descriptor never
// drops a lock that another holds and two opens of one file in one process
// exclude each other as two processes do.  Layer: platform/qe; calls the
// operating system only.
//
// Every failure comes back as a Failure with the library's native code for
// input and output (QE_ERR_IO) and a message naming the file and the system's
// error text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/qe/qeerror.h"

namespace qe {

constexpr long QE_ERR_IO = 4120;       // the operating system refused a file operation
constexpr long QE_ERR_LOCKED = 4121;   // another user holds the lock past the time-out

// What identifies a file's contents at one moment: which file, and how big
// and how recently written it is.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // Opens an existing file for reading and writing, or for reading only
    // when writing is refused (then ReadOnly() is true) or not asked for.
    bool Open(const std::string& path, bool forWriting, Failure* failure);
    // Creates a new file; fails when one of that name exists.
    bool Create(const std::string& path, Failure* failure);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    bool ReadOnly() const { return readOnly_; }
    const std::string& Path() const { return path_; }

    // Reads up to count bytes at offset; *got receives how many were there
    // (fewer only at the end of the file).
    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* got, Failure* failure) const;
    // Writes all count bytes at offset.
    bool WriteAt(uint64_t offset, const void* data, size_t count, Failure* failure);
    bool Size(uint64_t* size, Failure* failure) const;
    bool Truncate(uint64_t size, Failure* failure);
    bool Sync(Failure* failure);
    bool Stamp(FileStamp* stamp, Failure* failure) const;

    // Takes a lock on count bytes at offset (shared or exclusive), retrying
    // until timeoutMs have passed; 0 tries once.  The range may lie past the
    // end of the file.
    bool Lock(uint64_t offset, uint64_t count, bool exclusive, int timeoutMs, Failure* failure);
    void Unlock(uint64_t offset, uint64_t count);

private:
    Failure SystemFailure(const char* action, int error) const;

    int fd_ = -1;
    bool readOnly_ = false;
    std::string path_;
};

// Failure text of the operating system's error number.
std::string SystemErrorText(int error);

#ifdef QE_TEST_KNOBS
// Test knob: the n-th file write from now fails as a full disk would (n from
// 1; 0 turns the knob off), so tests can break a statement half-way.
void FailWriteAfterForTesting(int n);
#endif

} // namespace qe
