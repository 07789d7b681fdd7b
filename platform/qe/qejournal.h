// The undo journal of a connection's file changes: before a byte of a file
// is overwritten for the first time in a step, its old value is saved; before
// a file grows, its old length; files created and dropped are noted.  Rolling
// back to a mark puts every file back to its exact bytes at that mark; the
// steps nest (a statement inside a transaction).  Layer: platform/qe; calls
// the operating system only.
//
// Where the saved bytes go: a file guarded by a disk journal (a table's
// .DBF, .DBT and .TIX files, guarded by the table's NAME.TBJ beside them)
// has its old bytes and lengths written to that journal before it is
// changed, so that a process that dies in the middle of a statement or a
// transaction leaves a hot journal, which the next process to open or lock
// the table rolls back.  Everything else (the paths of files created and
// dropped) goes to an anonymous temporary file.  The journal keeps in memory
// only the position of each entry.  Not yet on disk: tables created and
// dropped inside a transaction (a process that dies leaves the new table, or
// the dropped one under its hidden name); and the files are not written
// through, so the journal guards against a process that dies, not against a
// machine that loses its power.
//
// Disk journals and the commit point: outside a transaction, a statement's
// changes are kept when its table's journal is removed.  Inside a
// transaction, which may change several tables, each table's journal names
// one super-journal beside the first of them, and the changes are kept when
// the super-journal is removed: a table journal whose super-journal is gone
// belongs to a committed transaction and is only removed.
//
// Format of a disk journal (little-endian): the text "TABULYST JOURNAL 1\n",
// a u32 length and the path of the super-journal (empty: none), then
// records: u32 mark "TBJR", u8 kind (1 old bytes, 2 old length, 3 file
// created), three zero bytes, u64 offset (bytes: where; length: the old
// length), u64 count of saved bytes, u32 length of the file name, u32 zero,
// the file's name (beside the journal), the saved bytes, and a u32 check
// (FNV-1a) of all of the record before it.  Each record is written whole
// before the change it guards; a record cut short or failing its check ends
// the journal (the change it was to guard never began).
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/qe/qefile.h"

namespace qe {

// The journal of one table on disk.
class DiskJournal {
public:
    enum Kind : uint8_t { OldBytes = 1, OldLength = 2, Created = 3 };

    void SetPath(const std::string& path) { path_ = path; }
    const std::string& path() const { return path_; }
    // Whether this process made the journal file and has not removed it.
    bool IsOpen() const { return file_.IsOpen(); }

    // Appends a record of the old state of target (a file beside the
    // journal, by its path); the journal is made with the first record,
    // naming super (empty: none).  *position receives where the saved bytes
    // lie.
    bool Append(Kind kind, const std::string& target, uint64_t offset, const void* data, size_t count,
                const std::string& super, uint64_t* position, Failure* failure);
    bool ReadSaved(uint64_t position, size_t count, std::string* data, Failure* failure) const;
    // Removes the journal file: the changes it guarded stay.
    void Remove();
    // Lets go of the journal file and leaves it on disk (hot, once the
    // table's lock is let go).
    void Abandon();

    // Whether the file at path is a journal of this library (or the start of
    // one cut short).
    static bool IsJournal(const std::string& path);
    // Rolls back the journal at path, left by a process that ended: its
    // whole records, newest first, unless its super-journal is gone (the
    // transaction was committed); then removes it.  The caller holds the
    // write lock of the table it guards.  A failure keeps the journal.
    static bool Recover(const std::string& path, Failure* failure);

private:
    std::string path_;
    File file_;
    uint64_t size_ = 0;
};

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
    // Saves the old bytes and lengths of file in disk from now on, until the
    // journal is committed or rolled back to its start.
    void Guard(const File& file, DiskJournal* disk);
    // The changes from now on belong to a transaction: its disk journals name
    // one super-journal, whose removal commits them all.
    void StartTransaction() { transaction_ = true; }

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
    // Keeps every change: the disk journals (and the super-journal first)
    // and dropped files are removed and the journal emptied.  After a roll
    // back that failed, the disk journals stay on disk instead, hot, for the
    // next process that opens their tables to finish the roll back.
    void Commit();

private:
    enum Kind : uint32_t { Bytes, Length, Created, Dropped };
    struct Entry {
        Kind kind;
        File* file;        // Bytes and Length
        uint64_t offset;   // Bytes: where; Length: the old length
        uint64_t length;   // bytes saved (Bytes) or of the path texts (Created, Dropped)
        uint64_t saved;    // position of the saved bytes or texts in the spill file or disk journal
        DiskJournal* disk; // where the saved bytes are, when not in the spill file
    };
    struct Guarded {
        const File* file;
        DiskJournal* disk;
    };
    DiskJournal* DiskOf(const File* file) const;
    // Records in disk the old state of file before a change.
    bool SaveOnDisk(DiskJournal* disk, DiskJournal::Kind kind, const std::string& target, uint64_t offset,
                    const void* data, size_t count, uint64_t* position, Failure* failure);
    bool Spill(const void* data, size_t count, uint64_t* position, Failure* failure);
    bool Unspill(uint64_t position, size_t count, std::string* data, Failure* failure);
    bool SavedSinceMark(const File* file, uint64_t offset, uint64_t length) const;
    bool LengthSavedSinceMark(const File* file) const;
    // What the disk journals already hold since they began: a second copy of
    // older bytes, or a later old length, would never be used by a recovery
    // (records are undone newest first, so the oldest state wins).
    struct OnDisk {
        bool length = false;
        uint64_t oldLength = 0;               // the first old length saved
        std::map<uint64_t, uint64_t> bytes;   // offset -> end of a saved range
    };
    // The bytes this journal wrote last into a file, which are what the file
    // holds there while the step's lock is held: the next write over them
    // saves them without reading them back.
    struct LastWrite {
        const File* file = nullptr;
        uint64_t serial = 0;    // the newer of the two stays
        uint64_t offset = 0;
        std::string bytes;
    };
    bool FromLastWrite(const File* file, uint64_t offset, size_t count, std::string* old) const;
    void NoteWrite(const File* file, uint64_t offset, const void* data, size_t count);
    void ForgetWrites();
    OnDisk& OnDiskOf(const DiskJournal* disk, const std::string& path);
    static bool Covers(const OnDisk& d, uint64_t offset, uint64_t length);

    std::vector<Entry> entries_;
    size_t stepStart_ = 0;   // first entry of the current step
    std::FILE* spill_ = nullptr;
    bool spillAtEnd_ = false;   // the spill file's position is its end
    std::map<std::pair<const DiskJournal*, std::string>, OnDisk> onDisk_;
    LastWrite lastWrites_[2];
    uint64_t writeSerial_ = 0;
    uint64_t spillSize_ = 0;
    unsigned dropCounter_ = 0;
    std::vector<Guarded> guarded_;
    std::vector<DiskJournal*> disks_;  // disk journals made since the start
    bool transaction_ = false;
    std::string super_;                // the super-journal's path, once made
    File superFile_;
    bool undoFailed_ = false;          // a roll back since the start failed
};

} // namespace qe
