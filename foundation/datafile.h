// KVDATAFILE, the record file that holds application files: typed,
// variable-length records that several processes share, with free-space
// reuse, updates that survive a crash at any write, and byte-range locks.
// Layer: foundation; calls platform/os for files and locks.
//
// The file, byte by byte (every number unsigned 32-bit little-endian unless
// noted):
//   0   file header (KVDATAFILEHDR): signature A5A5A5A5, updatesInProgress
//   8   records, back to back to the end of the file.  A record's number is
//       its offset.  Each record: a 20-byte KVDATAFILERECHDR, dataLen bytes
//       of data, unused bytes (not significant), and a 4-byte trailer that
//       repeats recLen so that a reader can step backwards.
// Deleted records stay as free records and are reused whole (first fit);
// the file never shrinks, except that a record torn off at its end by a
// crash is cut away.  Each handle keeps what it knows of the free records
// in memory, so that inserts and updates cost the same in a large file as
// in a small one; another process may change the file meanwhile, so each
// free record is read again before it is used, and each change looks at
// one more stretch of the file to learn what others freed.
//
// Crash safety.  Every write goes through to the disk before the next starts
// (write-through), and the bytes of a record are only ever rewritten while
// its status says free: a record changes meaning only through a write of its
// 20-byte header.  So a write torn anywhere leaves at worst a free record
// with stray contents, or a piece of a free record at the end of the file,
// which the walks take for the end and the next Open or insert cuts away.
// A header write torn inside the status word leaves bytes of two status
// values; the word's last byte, which belongs with the rest of the header,
// tells the status.
// - InsertRec writes the whole record as free, then makes it live.
// - UpdateRec raises updatesInProgress (unless it is raised already: it stays
//   raised from an update to the next, and Close brings it down) and moves the record through a pair of
//   copies (old copy, new copy), so that whatever write is the last to
//   complete, the next Open finds exactly one of the two to keep
//   (ProcessIncompleteUpdates).  A record whose data still fits keeps its
//   number: its old contents go to a scratch record, which becomes the old
//   copy, while the record's own place, as the new copy, is rewritten.
//   While the copies exist, a walk of another process passes over the record.
// - A failed update settles its pair at once; when even that fails,
//   updatesInProgress stays raised, so that the next Open settles it.
//
// Locks.  Unless the file was opened exclusively, the header (bytes 0 to 7)
// is locked exclusively, waiting up to 1000 ms, around Open's check and
// recovery and around every insertion, update and deletion.  A record lock
// (GetRec with lock set) covers the record's bytes from GetRec to UnlockRec;
// it fails at once while another process holds any lock on the record's
// first byte (with the read or write message of a lock violation, as a read
// or write of that byte would fail), so an object is open in the designer of
// one process at a time.  Checking for such a lock never writes to the file.
// A plain read of bytes that another process holds exclusively (it is saving
// that record) waits for them up to the header lock's time-out, except while
// this handle holds the header lock: the saver may be waiting for it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "foundation/datatype.h"
#include "platform/os/file.h"

// The file's signature and the record status values.
constexpr uint32_t DATAFILE_SIGNATURE = 0xA5A5A5A5;
constexpr uint32_t RECSTATUS_LIVE = 0xA4A4A4A4;
constexpr uint32_t RECSTATUS_FREE = 0xA3A3A3A3;
constexpr uint32_t RECSTATUS_NEWCOPY = 0xA2A2A2A2;   // new copy of a record being moved
constexpr uint32_t RECSTATUS_OLDCOPY = 0xA1A1A1A1;   // old copy of a record being moved

// The first record's number, and the bytes a record needs beside its data.
constexpr unsigned long DATAFILE_FIRSTREC = 8;
constexpr unsigned long DATAFILE_RECOVERHEAD = 24;

// What Open does about a missing or an existing file (its createOnly).
constexpr unsigned long DATAFILE_OPEN_OR_CREATE = 0;
constexpr unsigned long DATAFILE_CREATE_ONLY = 1;
constexpr unsigned long DATAFILE_EXISTING_ONLY = 2;

// The file header, as stored at offset 0.
struct KVDATAFILEHDR {
    uint32_t signature;           // DATAFILE_SIGNATURE
    uint32_t updatesInProgress;   // updates under way; 0 when the file is consistent
};

// A record's header, as stored at the record's number.
struct KVDATAFILERECHDR {
    uint32_t status;      // RECSTATUS_*
    uint32_t updateRec;   // an old copy: its new copy's number; a new copy: its old copy's; else 0 or the last one
    int32_t type;         // record type, the caller's
    uint32_t recLen;      // header + data + unused bytes + trailer; at least dataLen + 24
    uint32_t dataLen;     // data bytes
};

class KVDATAFILE {
public:
    KVDATAFILE() = default;
    // Closes a file still open (quietly: the error state is left alone).
    ~KVDATAFILE();
    KVDATAFILE(const KVDATAFILE&) = delete;
    KVDATAFILE& operator=(const KVDATAFILE&) = delete;

    // Opens fileName for reading and writing with write-through; exclusive:
    // no other opener, and no locks; else every kind of sharing.  createOnly
    // (DATAFILE_*): create the file and fail when it exists (1); open it and
    // fail when it is missing (DATAFILE_EXISTING_ONLY, "File not found.");
    // else (0) open it, or create it when missing.  A new file gets the
    // header {A5A5A5A5, 0}; an existing one is checked and interrupted
    // updates are settled, under the header lock.  Any failure leaves the
    // file closed.
    long Open(const char* fileName, unsigned long exclusive, unsigned long createOnly);
    // Closes the file (and releases every lock it holds).  When this
    // handle's updates left the count of updates in progress raised, it is
    // brought down first, after any copy left over was settled.
    long Close();

    // The current position (a record number) / moves to a record number.
    long GetPos(unsigned long* pos);
    long SetPos(unsigned long pos);
    // Reads the header at the current position into recHdr; the position stays.
    long GetHeader();

    // Reads the live record at the current position into rec (dataLen bytes
    // and a NUL).  With lock set the record is locked, shared or exclusive,
    // waiting up to timeout ms, until UnlockRec; a record another process
    // holds any lock on fails at once.  The position stays on the record.
    long GetRec(KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock, unsigned long timeout);
    // Walk to the first / next / last / previous live record of type and read
    // it as GetRec does; 200 when there is none.  GetNextRec and GetPrevRec
    // start from the record at the current position.
    long GetFirstRec(long type, KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock, unsigned long timeout);
    long GetNextRec(long type, KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock, unsigned long timeout);
    long GetLastRec(long type, KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock, unsigned long timeout);
    long GetPrevRec(long type, KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock, unsigned long timeout);

    // Writes a new live record in the first free record that fits, else at
    // the end; the position is left on it.
    long InsertRec(long type, const void* data, unsigned long len);
    // Replaces type and data of the live record at the current position; the
    // position is left on the record, at its new number when it moved.
    long UpdateRec(long type, const void* data, unsigned long len);
    // Frees the live record at the current position; the position stays.
    long DeleteRec();
    // Releases the lock GetRec took on the record at recordNumber.
    long UnlockRec(unsigned long recordNumber);
    // As InsertRec, and the new record is locked exclusively (until
    // UnlockRec) before it becomes live, so that no other process ever
    // holds it first.
    long InsertLockedRec(long type, const void* data, unsigned long len);
    // As InsertRec, but always at the end with recLen = len + 24.
    long AppendRec(long type, const void* data, unsigned long len);
    // Walks every record from the first to the end of the file and checks
    // the stored form on the way: statuses, lengths, and what lies at the
    // end ("File is damaged.  Run repair immediately." for anything that
    // only damage leaves).  visit is called with the number and header of
    // each live record and may stop the walk with a status of its own.
    // Nothing is written; the position is left at the first record.
    long CheckRecords(const std::function<long(unsigned long pos, const KVDATAFILERECHDR& hdr)>& visit);

    os::HFILE handle = 0;            // the open file, 0 when none
    unsigned long openAction = 0;    // what the last Open did (os::ACTION_*), also when a later step failed; 0 when the file could not be opened
    unsigned long exclusive = 0;     // opened for this process alone: no locks taken
    KVDATAFILERECHDR recHdr{};       // header of the record read last

private:
    // The internal steps, each with its own messages.
    long SetFilePtr(long distance, unsigned long origin, unsigned long* newPos);
    long Read(void* buffer, unsigned long len);
    long Write(const void* buffer, unsigned long len);
    long ReadRecHeader(unsigned long recordNumber, KVDATAFILERECHDR* hdr);
    long WriteRecHeader(unsigned long recordNumber, KVDATAFILERECHDR* hdr);
    long WriteRec(unsigned long status, unsigned long updateRec, long type, unsigned long recLen,
                  unsigned long dataLen, const void* data, unsigned long recordNumber);
    long FindEmptyRecordPos(unsigned long len, unsigned long* recordNumber, unsigned long* recLen);
    long LockConflict(unsigned long offset);
    long LockData(unsigned long offset, unsigned long range, unsigned long timeout, unsigned long exclusiveLock);
    long UnlockData(unsigned long offset, unsigned long range);
    long ProcessIncompleteUpdates();
    void LowerCount();

    // Helpers of the steps above (datafile.cpp tells what each does).
    long ReadRawHeader(unsigned long recordNumber, KVDATAFILERECHDR* hdr);
    long ReadFileHeader(KVDATAFILEHDR* hdr);
    long WriteFileHeader(const KVDATAFILEHDR& hdr);
    long FileSize(unsigned long* size);
    long CutFile(unsigned long size);
    long CutTornEnd();
    long LockHeader();
    long UnlockHeader();
    long CheckRecord(unsigned long pos, const KVDATAFILERECHDR& hdr, unsigned long* size, bool* torn);
    long CheckPiece(unsigned long pos, unsigned long size);
    long ReadWalkHeader(unsigned long pos, unsigned long* size, KVDATAFILERECHDR* hdr, bool* atEnd);
    long LogicalEnd(unsigned long* end);
    // Calls visit for each record from from on, in file order, until it sets
    // *stop or returns an error; *end (when given) is where the records end.
    using RecordVisitor = std::function<long(unsigned long pos, const KVDATAFILERECHDR& hdr, bool* stop)>;
    long VisitRecords(unsigned long from, const RecordVisitor& visit, unsigned long* end);
    long WalkForward(unsigned long pos, long type, KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock,
                     unsigned long timeout);
    long WalkBackward(unsigned long pos, long type, KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock,
                      unsigned long timeout);
    long PlaceAtEnd(unsigned long end, unsigned long len, unsigned long* recordNumber, unsigned long* recLen);
    long ReadNoWait(unsigned long pos, void* buffer, unsigned long len, unsigned long* got);
    long Sweep(unsigned long budget, bool* wrapped);
    long LearnFreeRecords();
    long StillFree(unsigned long pos, unsigned long recLen, bool* free);
    void NoteFree(unsigned long pos, unsigned long recLen);
    void NoteTaken(unsigned long pos);
    long AddRecord(long type, const void* data, unsigned long len, bool atEnd, bool lock);
    long WriteFreeRecord(long type, const void* data, unsigned long len, unsigned long partner, bool atEnd,
                         unsigned long* pos, unsigned long* recLen);
    long UpdateLocked(unsigned long rec, long type, const void* data, unsigned long len, unsigned long* final);
    long HandOver(unsigned long from, KVDATAFILERECHDR& fromHdr, unsigned long to, KVDATAFILERECHDR& toHdr);
    long MoveRecord(unsigned long rec, KVDATAFILERECHDR& old, long type, const void* data, unsigned long len,
                    unsigned long* scratch);
    long RewriteInPlace(unsigned long rec, KVDATAFILERECHDR& old, long type, const void* data, unsigned long len,
                        unsigned long* scratch);
    long SettleRecord(unsigned long pos, const KVDATAFILERECHDR& hdr);
    long SettleAfterFailure(unsigned long rec, unsigned long scratch);
    unsigned long LiveOneOf(unsigned long rec, unsigned long scratch);
    long Finish(long rc, unsigned long pos, bool unlockHeader);

    // What this handle knows of the free records, so that a change finds
    // room without walking the file.  Another process may change the file
    // between two changes of this one, so the knowledge is only a hint:
    // a free record is read again under the header lock before it is used,
    // and every change looks at one more stretch of the file (the sweep)
    // to learn of records that others freed or took meanwhile.
    std::map<unsigned long, unsigned long> free_;   // free record number -> its recLen
    bool freeLearned_ = false;   // the file was swept once since it was opened
    unsigned long sweep_ = 0;    // where the next stretch of the sweep begins
    bool headerHeld_ = false;    // this handle holds the header lock now
    bool raised_ = false;        // this handle's updates left updatesInProgress raised
};

// Self-test of the record file: opens "datafile.tst" in the current directory
// for shared use, walks it, inserts "Record 1" to "Record 3" (type 1),
// updates one in place and one with longer data, walks forwards and
// backwards, deletes one, updates again and closes, showing each failing
// step with ShowError.  Returns the first failing step's status, else 0.
long TestSuperFile();
