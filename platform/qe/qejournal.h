// The undo journal of a connection's file changes: before a byte of a file
// is overwritten for the first time in a step, its old value is saved; before
// a file grows, its old length; files created and dropped are noted.  Rolling
// back to a mark puts every file back to its exact bytes at that mark; the
// steps nest (a statement inside a transaction).  Layer: platform/qe; calls
// the operating system only.
//
// The saved bytes go to an anonymous temporary file, so a transaction that
// rewrites a large table costs disk, not memory; the journal keeps in memory
// only the position of each entry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/qe/qefile.h"

namespace qe {

class Journal {
public:
    Journal();
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // The position to roll back to; starts a new step, in which each range
    // is saved once.
    size_t Mark();
    bool Empty() const { return entries_.empty(); }
    size_t Size() const { return entries_.size(); }

    // Writes count bytes at offset into file, saving first what they replace
    // and the file's length when they extend it.  The file must stay open
    // (at the same address) while the journal holds entries for it.
    bool Write(File& file, uint64_t offset, const void* data, size_t count, Failure* failure);
    // Cuts file to size, saving the bytes that go.
    bool Truncate(File& file, uint64_t size, Failure* failure);
    // A file made in this step: rolling back removes it.
    bool NoteCreated(const std::string& path, Failure* failure);
    // Drops a file by renaming it to a hidden name beside it: rolling back
    // renames it back, committing removes it.
    bool DropFile(const std::string& path, Failure* failure);
    // Whether an entry refers to this file.
    bool Refers(const File& file) const;

    // Restores everything changed since mark, newest first; the journal then
    // ends at mark.  Every entry is tried; the first failure is reported.
    bool RollbackTo(size_t mark, Failure* failure);
    // Keeps every change: dropped files are removed and the journal emptied.
    void Commit();

private:
    enum Kind : uint32_t { Bytes, Length, Created, Dropped };
    struct Entry {
        Kind kind;
        File* file;        // Bytes and Length
        uint64_t offset;   // Bytes: where; Length: the old length
        uint64_t length;   // bytes saved (Bytes) or of the path texts (Created, Dropped)
        uint64_t saved;    // position of the saved bytes or texts in the spill file
    };
    bool Spill(const void* data, size_t count, uint64_t* position, Failure* failure);
    bool Unspill(uint64_t position, size_t count, std::string* data, Failure* failure);
    bool SavedSinceMark(const File* file, uint64_t offset, uint64_t length) const;
    bool LengthSavedSinceMark(const File* file) const;

    std::vector<Entry> entries_;
    size_t stepStart_ = 0;   // first entry of the current step
    std::FILE* spill_ = nullptr;
    uint64_t spillSize_ = 0;
    unsigned dropCounter_ = 0;
};

} // namespace qe
