// Files as the drivers use them, over the operating-system file layer
// (platform/os/file.h): positioned reads and writes that finish or fail
// whole, sizes, truncation, and byte-range locks that belong to the open
// handle, so that closing one handle never drops a lock that another holds
// and two opens of one file in one process exclude each other as two
// processes do.  Layer: platform/qe; calls platform/os.
//
// Every failure comes back as a Failure with the library's native code for
// input and output (QE_ERR_IO) and a message naming the file and the system's
// error text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/qe/qeerror.h"

namespace qe {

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
    bool IsOpen() const { return handle_ != 0; }
    bool ReadOnly() const { return readOnly_; }
    const std::string& Path() const { return path_; }

    // Reads up to count bytes at offset; *got receives how many were there
    // (fewer only at the end of the file).
    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* got, Failure* failure) const;
    // Writes all count bytes at offset.
    bool WriteAt(uint64_t offset, const void* data, size_t count, Failure* failure);
    bool Size(uint64_t* size, Failure* failure) const;
    bool Truncate(uint64_t size, Failure* failure);
    // The stamp of the file at the path it was opened by.
    bool Stamp(FileStamp* stamp, Failure* failure) const;

    // Takes a lock on count bytes at offset (shared or exclusive), retrying
    // until timeoutMs have passed; 0 tries once.  The range may lie past the
    // end of the file.
    bool Lock(uint64_t offset, uint64_t count, bool exclusive, int timeoutMs, Failure* failure);
    void Unlock(uint64_t offset, uint64_t count);

private:
    Failure SystemFailure(const char* action, long code) const;

    uint32_t handle_ = 0;  // the operating-system layer's handle; 0 when closed
    bool readOnly_ = false;
    std::string path_;
};

// The stamp of the file a path names; false when there is none.
bool StampOfPath(const std::string& path, FileStamp* stamp);

// Failure text of an errno value, for the library's own temporary files.
std::string SystemErrorText(int error);

} // namespace qe
