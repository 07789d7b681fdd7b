// The record file.  Layer: foundation; calls platform/os.
//
// Map of this file:
//   1. Stored form: encoding of headers, messages per return code
//   2. Internal steps: position, read, write, headers, whole records
//   3. Checks: record lengths against each other and the file size, walks'
//      view of the end of the file
//   4. Locks
//   5. Open, Close, positions
//   6. Reading and walking
//   7. Inserting and deleting
//   8. Updating: the pair protocol, moving and in-place rewrites
//   9. Recovery: settling pairs of copies
//  10. Self-test
#include "foundation/datafile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "foundation/errors.h"
#include "platform/os/oserror.h"
#include "platform/os/syscalls.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Stored form
// ---------------------------------------------------------------------------

constexpr unsigned long kRecHeaderSize = 20;
constexpr unsigned long kTrailerSize = 4;
constexpr unsigned long kFileHeaderSize = 8;
constexpr unsigned long kHeaderLockTimeout = 1000;
constexpr unsigned long kLargestOffset = 0xFFFFFFFFul;   // record numbers are 32-bit
// Beyond this many unused bytes a record is written as header and data, and
// the trailer on its own, instead of as one buffer of the whole record.
constexpr unsigned long kLargestGap = 64 * 1024;
// The bytes of records one change looks at to learn of free space (a
// stretch of the sweep), and those of one read of the first, whole sweep.
constexpr unsigned long kSweepStretch = 16 * 1024;
constexpr unsigned long kLearnStretch = 256 * 1024;

void Put32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void EncodeRecHeader(const KVDATAFILERECHDR& h, unsigned char* out) {
    Put32(out, h.status);
    Put32(out + 4, h.updateRec);
    Put32(out + 8, static_cast<uint32_t>(h.type));
    Put32(out + 12, h.recLen);
    Put32(out + 16, h.dataLen);
}

bool KnownStatus(uint32_t s);

// A header write torn within its status word leaves bytes of two status
// values, the new one's first bytes before the old one's last.  The last
// byte is written with (and is as old or new as) the rest of the header, so
// it tells which state the record is in.
uint32_t SettledStatus(const unsigned char* in) {
    uint32_t s = Get32(in);
    if (KnownStatus(s)) return s;
    for (int i = 0; i < 4; ++i)
        if (in[i] < 0xA1 || in[i] > 0xA4) return s;
    return in[3] * 0x01010101u;
}

void DecodeRecHeader(const unsigned char* in, KVDATAFILERECHDR* h) {
    h->status = SettledStatus(in);
    h->updateRec = Get32(in + 4);
    h->type = static_cast<int32_t>(Get32(in + 8));
    h->recLen = Get32(in + 12);
    h->dataLen = Get32(in + 16);
}

bool KnownStatus(uint32_t s) {
    return s == RECSTATUS_LIVE || s == RECSTATUS_FREE || s == RECSTATUS_NEWCOPY || s == RECSTATUS_OLDCOPY;
}

struct CodeText {
    long code;
    const char* text;
};

const char* TextOf(const CodeText* table, size_t n, long code, const char* other) {
    for (size_t i = 0; i < n; ++i)
        if (table[i].code == code) return table[i].text;
    return other;
}

// The messages keep their single and double blanks exactly.
const CodeText kOpenTexts[] = {
    {2, "Error opening file '%s'.  File not found."},
    {3, "Error opening file '%s'.  Path not found."},
    {4, "Error opening file '%s'. Too many open files."},
    {5, "Error opening file '%s'.  Access denied."},
    {12, "Error opening file '%s'.  Invalid access."},
    {26, "Error opening file '%s'.  Not a DOS disk."},
    {32, "Error opening file '%s'.  Sharing violation."},
    {36, "Error opening file '%s'.  Sharing buffer exceeded."},
    {82, "Error opening file '%s'.  Cannot create."},
    {87, "Error opening file '%s'.  Invalid parameter."},
    {99, "Error opening file '%s'.  Device in use."},
    {108, "Error opening file '%s'.  Drive locked."},
    {110, "Error opening file '%s'.  Open failed."},
    {112, "Error opening file '%s'.  Disk full."},
    {206, "Error opening file '%s'.  Invalid file name."},
    {231, "Error opening file '%s'.  Pipe busy."},
};
const CodeText kSeekTexts[] = {
    {1, "Error setting file position.  Invalid function."},
    {6, "Error setting file position.  Invalid file handle."},
    {130, "Error setting file position.  Direct access handle."},
    {131, "Error setting file position.  Negative seek."},
    {132, "Error setting file position.  Seek on device."},
};
const CodeText kReadTexts[] = {
    {5, "Error reading from file. Access denied."},
    {6, "Error reading from file. Invalid file handle."},
    {26, "Error reading from file.  Not a DOS disk."},
    {33, "Error reading from file.  Lock violation."},
    {109, "Error reading from file. Broken pipe."},
    {234, "Error reading from file.  More data."},
};
const CodeText kWriteTexts[] = {
    {5, "Error writing to file. Access denied."},
    {6, "Error writing to file. Invalid file handle."},
    {19, "Error writing to file. Disk is write protected."},
    {26, "Error writing to file.  Not a DOS disk."},
    {29, "Error writing to file.  Write fault."},
    {33, "Error writing to file.  Lock violation."},
    {109, "Error writing to file. Broken pipe."},
};

template <size_t N>
long FailWith(const CodeText (&table)[N], long code, const char* other) {
    return SetErrorText("%s", TextOf(table, N, code, other));
}

long ReadFailed(long code) { return FailWith(kReadTexts, code, "Error reading from file."); }
long WriteFailed(long code) { return FailWith(kWriteTexts, code, "Error writing to file."); }
long Damaged() { return SetErrorText("File is damaged.  Run repair immediately."); }
long OutOfDiskSpace() { return SetErrorText("Error writing to file.  Out of disk space."); }

} // namespace

// ---------------------------------------------------------------------------
// 2. Internal steps
// ---------------------------------------------------------------------------

long KVDATAFILE::SetFilePtr(long distance, unsigned long origin, unsigned long* newPos) {
    long rc = os::Seek(handle, distance, origin, newPos);
    if (rc) return FailWith(kSeekTexts, rc, "Error setting file position.");
    return 0;
}

long KVDATAFILE::Read(void* buffer, unsigned long len) {
    unsigned long n = 0;
    long rc = os::Read(handle, buffer, len, &n);
    // Another process locks a record exclusively only for the moment it
    // saves it: a read waits for that, up to the header lock's time-out.
    // Never while this handle holds the header lock, which the saver may be
    // waiting for.
    if (rc == os::RC_LOCK_VIOLATION && !headerHeld_ && !exclusive) {
        const long long start = os::Calls().monotonicMs();
        long pause = 1;
        for (;;) {
            const long long waited = os::Calls().monotonicMs() - start;
            if (waited >= static_cast<long long>(kHeaderLockTimeout)) break;
            os::Calls().pauseMs(std::min(pause, static_cast<long>(kHeaderLockTimeout - waited)));
            pause = std::min(pause * 2, 16L);
            rc = os::Read(handle, buffer, len, &n);
            if (rc != os::RC_LOCK_VIOLATION) break;
        }
    }
    if (rc) return ReadFailed(rc);
    if (n < len) return KV_SETERROR(ERR_END_OF_FILE);
    return 0;
}

long KVDATAFILE::Write(const void* buffer, unsigned long len) {
    unsigned long n = 0;
    long rc = os::Write(handle, buffer, len, &n);
    if (rc) return WriteFailed(rc);
    if (n < len) return OutOfDiskSpace();
    return 0;
}

// Reads the 20 bytes at recordNumber, whatever their status says.
long KVDATAFILE::ReadRawHeader(unsigned long recordNumber, KVDATAFILERECHDR* hdr) {
    unsigned char bytes[kRecHeaderSize];
    if (long rc = SetFilePtr(static_cast<long>(recordNumber), os::ORIGIN_START, nullptr)) return rc;
    if (long rc = Read(bytes, sizeof bytes)) return rc;
    DecodeRecHeader(bytes, hdr);
    return 0;
}

long KVDATAFILE::ReadRecHeader(unsigned long recordNumber, KVDATAFILERECHDR* hdr) {
    if (long rc = ReadRawHeader(recordNumber, hdr)) return rc;
    if (!KnownStatus(hdr->status)) return SetErrorText("Invalid record number.");
    return 0;
}

long KVDATAFILE::WriteRecHeader(unsigned long recordNumber, KVDATAFILERECHDR* hdr) {
    if (!KnownStatus(hdr->status)) return SetErrorText("Invalid header status.");
    unsigned char bytes[kRecHeaderSize];
    EncodeRecHeader(*hdr, bytes);
    if (long rc = SetFilePtr(static_cast<long>(recordNumber), os::ORIGIN_START, nullptr)) return rc;
    return Write(bytes, sizeof bytes);
}

long KVDATAFILE::WriteRec(unsigned long status, unsigned long updateRec, long type, unsigned long recLen,
                          unsigned long dataLen, const void* data, unsigned long recordNumber) {
    if (recLen > kLargestOffset || dataLen > recLen || recLen - dataLen < DATAFILE_RECOVERHEAD) return Damaged();
    KVDATAFILERECHDR h{static_cast<uint32_t>(status), static_cast<uint32_t>(updateRec), static_cast<int32_t>(type),
                       static_cast<uint32_t>(recLen), static_cast<uint32_t>(dataLen)};
    if (!KnownStatus(h.status)) return SetErrorText("Invalid header status.");
    const unsigned long gap = recLen - dataLen - DATAFILE_RECOVERHEAD;
    const unsigned long first = gap > kLargestGap ? kRecHeaderSize + dataLen : recLen;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[first]);
    if (!buffer) return KV_SETERROR(ERR_NO_MEMORY);
    EncodeRecHeader(h, buffer.get());
    if (dataLen) std::memcpy(buffer.get() + kRecHeaderSize, data, dataLen);
    if (first == recLen) {
        std::memset(buffer.get() + kRecHeaderSize + dataLen, 0, gap);
        Put32(buffer.get() + recLen - kTrailerSize, h.recLen);
    }
    if (long rc = SetFilePtr(static_cast<long>(recordNumber), os::ORIGIN_START, nullptr)) return rc;
    if (long rc = Write(buffer.get(), first)) return rc;
    if (first == recLen) return 0;
    unsigned char trailer[kTrailerSize];
    Put32(trailer, h.recLen);
    if (long rc = SetFilePtr(static_cast<long>(recordNumber + recLen - kTrailerSize), os::ORIGIN_START, nullptr))
        return rc;
    return Write(trailer, sizeof trailer);
}

long KVDATAFILE::ReadFileHeader(KVDATAFILEHDR* hdr) {
    unsigned char bytes[kFileHeaderSize];
    if (long rc = SetFilePtr(0, os::ORIGIN_START, nullptr)) return rc;
    if (long rc = Read(bytes, sizeof bytes)) return rc;
    hdr->signature = Get32(bytes);
    hdr->updatesInProgress = Get32(bytes + 4);
    return 0;
}

long KVDATAFILE::WriteFileHeader(const KVDATAFILEHDR& hdr) {
    unsigned char bytes[kFileHeaderSize];
    Put32(bytes, hdr.signature);
    Put32(bytes + 4, hdr.updatesInProgress);
    if (long rc = SetFilePtr(0, os::ORIGIN_START, nullptr)) return rc;
    return Write(bytes, sizeof bytes);
}

long KVDATAFILE::FileSize(unsigned long* size) {
    long rc = os::QueryFileSize(handle, size);
    return rc ? ReadFailed(rc) : 0;
}

// Cuts the file to size: only ever a torn piece of a record at its end, and
// only under the header lock.
long KVDATAFILE::CutFile(unsigned long size) {
    free_.erase(free_.lower_bound(size), free_.end());
    long rc = os::SetFileSize(handle, size);
    return rc ? WriteFailed(rc) : 0;
}

// ---------------------------------------------------------------------------
// 3. Checks
// ---------------------------------------------------------------------------

// Checks the lengths of the record at pos against each other and against the
// file's *size, before anything uses them.  A record that reaches past the
// end is a torn piece of an insert or a move when it is not live (*torn set,
// status 0); a live one is damage.  The size is asked again before a record
// is judged, since another process may have added it meanwhile.
long KVDATAFILE::CheckRecord(unsigned long pos, const KVDATAFILERECHDR& hdr, unsigned long* size, bool* torn) {
    *torn = false;
    if (hdr.recLen < DATAFILE_RECOVERHEAD || hdr.dataLen > hdr.recLen - DATAFILE_RECOVERHEAD) return Damaged();
    if (pos <= *size && hdr.recLen <= *size - pos) return 0;
    if (long rc = FileSize(size)) return rc;
    if (pos <= *size && hdr.recLen <= *size - pos) return 0;
    if (hdr.status == RECSTATUS_LIVE) return Damaged();
    *torn = true;
    return 0;
}

// The header of the record at pos as a walk meets it.  *atEnd is set (status
// 0) at the end of the records: at the end of the file, or at a torn piece of
// a record there.  Unknown status values and inconsistent lengths are damage.
long KVDATAFILE::ReadWalkHeader(unsigned long pos, unsigned long* size, KVDATAFILERECHDR* hdr, bool* atEnd) {
    *atEnd = false;
    if (pos >= *size || *size - pos < kRecHeaderSize) {
        if (long rc = FileSize(size)) return rc;
        if (pos >= *size || *size - pos < kRecHeaderSize) {
            *atEnd = true;
            return CheckPiece(pos, *size);
        }
    }
    if (long rc = ReadRawHeader(pos, hdr)) return rc;
    if (!KnownStatus(hdr->status)) return Damaged();
    bool torn = false;
    if (long rc = CheckRecord(pos, *hdr, size, &torn)) return rc;
    *atEnd = torn;
    return 0;
}

// The bytes from pos to the end of the file, fewer than a header, as the end
// of the records: a write torn at the end of the file leaves the first
// bytes of a record that is not live (records are added as free ones first,
// and the copies of a move are never live).  Anything else there, above all
// the first bytes of a live record's header, is what is left of a file cut
// short: damage, which must not be taken for the end and cut away.
long KVDATAFILE::CheckPiece(unsigned long pos, unsigned long size) {
    if (pos >= size) return 0;
    unsigned char bytes[kRecHeaderSize] = {};
    unsigned long got = 0;
    const unsigned long n = std::min(size - pos, kRecHeaderSize);
    if (long rc = ReadNoWait(pos, bytes, n, &got)) return rc == os::RC_LOCK_VIOLATION ? 0 : ReadFailed(rc);
    for (unsigned long i = 0; i < std::min(got, 4ul); ++i)
        if (bytes[i] != bytes[0] || bytes[i] < 0xA1 || bytes[i] > 0xA3) return Damaged();
    return 0;
}

// Where the records end: the file size, unless a torn piece of a record lies
// at the end.  The trailer of the last record tells at once; only when it
// does not fit are the records walked from the start.
long KVDATAFILE::LogicalEnd(unsigned long* end) {
    unsigned long size = 0;
    if (long rc = FileSize(&size)) return rc;
    if (size <= DATAFILE_FIRSTREC) {
        *end = DATAFILE_FIRSTREC;
        return 0;
    }
    if (size - DATAFILE_FIRSTREC >= DATAFILE_RECOVERHEAD) {
        unsigned char bytes[kTrailerSize];
        unsigned long got = 0;
        long rc = ReadNoWait(size - kTrailerSize, bytes, sizeof bytes, &got);
        // Only a live record, which is whole, can be locked: the records
        // end with it.
        if (rc == os::RC_LOCK_VIOLATION) {
            *end = size;
            return 0;
        }
        if (rc) return ReadFailed(rc);
        const unsigned long t = got == sizeof bytes ? Get32(bytes) : 0;
        if (t >= DATAFILE_RECOVERHEAD && t <= size - DATAFILE_FIRSTREC) {
            unsigned char raw[kRecHeaderSize];
            rc = ReadNoWait(size - t, raw, sizeof raw, &got);
            if (rc == os::RC_LOCK_VIOLATION) {
                *end = size;
                return 0;
            }
            if (rc) return ReadFailed(rc);
            KVDATAFILERECHDR last;
            DecodeRecHeader(raw, &last);
            if (got == sizeof raw && KnownStatus(last.status) && last.recLen == t &&
                last.dataLen <= last.recLen - DATAFILE_RECOVERHEAD) {
                *end = size;
                return 0;
            }
        }
    }
    return VisitRecords(DATAFILE_FIRSTREC, [](unsigned long, const KVDATAFILERECHDR&, bool*) { return 0L; }, end);
}

long KVDATAFILE::VisitRecords(unsigned long from, const RecordVisitor& visit, unsigned long* end) {
    unsigned long size = 0, pos = from;
    if (long rc = FileSize(&size)) return rc;
    for (;;) {
        KVDATAFILERECHDR h;
        bool atEnd = false, stop = false;
        if (long rc = ReadWalkHeader(pos, &size, &h, &atEnd)) return rc;
        if (atEnd) break;
        if (long rc = visit(pos, h, &stop)) return rc;
        if (stop) return 0;
        pos += h.recLen;
    }
    if (end) *end = pos;
    return 0;
}

// Cuts away a torn piece of a record at the end of the file, left by an
// insert or a move that a crash interrupted.  Only under the header lock.
long KVDATAFILE::CutTornEnd() {
    unsigned long end = 0, size = 0;
    if (long rc = LogicalEnd(&end)) return rc;
    if (long rc = FileSize(&size)) return rc;
    return end < size ? CutFile(end) : 0;
}

// ---------------------------------------------------------------------------
// 4. Locks
// ---------------------------------------------------------------------------

// A range that another process holds locked fails at once, as a read
// (exclusive lock) or a write (any lock) of its first byte would.  Asking
// the lock table instead of writing the byte back keeps the file intact.
long KVDATAFILE::LockConflict(unsigned long offset) {
    if (exclusive) return 0;
    unsigned long held = os::HELD_NONE;
    if (os::QueryLock(handle, os::FileRange{offset, 1}, &held)) return SetErrorText("Error locking data in file.");
    if (held == os::HELD_EXCLUSIVE) return ReadFailed(os::RC_LOCK_VIOLATION);
    if (held == os::HELD_SHARED) return WriteFailed(os::RC_LOCK_VIOLATION);
    return 0;
}

long KVDATAFILE::LockData(unsigned long offset, unsigned long range, unsigned long timeout,
                          unsigned long exclusiveLock) {
    if (exclusive) return 0;
    if (long rc = LockConflict(offset)) return rc;
    const unsigned long flags = exclusiveLock ? os::LOCK_EXCLUSIVE : os::LOCK_SHARED;
    if (os::SetFileLocks(handle, os::FileRange{0, 0}, os::FileRange{offset, range}, timeout, flags))
        return SetErrorText("Error locking data in file.");
    return 0;
}

long KVDATAFILE::UnlockData(unsigned long offset, unsigned long range) {
    if (exclusive) return 0;
    if (os::SetFileLocks(handle, os::FileRange{offset, range}, os::FileRange{0, 0}, 0, 0))
        return SetErrorText("Error unlocking data in file.");
    return 0;
}

// The header lock waits for its time-out: it is held only for the moment
// that another process inserts, updates, deletes or recovers.
long KVDATAFILE::LockHeader() {
    if (exclusive) return 0;
    if (os::SetFileLocks(handle, os::FileRange{0, 0}, os::FileRange{0, kFileHeaderSize}, kHeaderLockTimeout,
                         os::LOCK_EXCLUSIVE))
        return SetErrorText("Error locking data in file.");
    headerHeld_ = true;
    return 0;
}

long KVDATAFILE::UnlockHeader() {
    headerHeld_ = false;
    return UnlockData(0, kFileHeaderSize);
}

long KVDATAFILE::UnlockRec(unsigned long recordNumber) {
    unsigned long pos = 0;
    if (long rc = GetPos(&pos)) return rc;
    KVDATAFILERECHDR h;
    long rc = ReadRecHeader(recordNumber, &h);
    if (rc == 0) rc = UnlockData(recordNumber, h.recLen);
    return Finish(rc, pos, false);
}

// Ends an operation: moves to pos and, when asked, releases the header lock,
// keeping the error of a failed step rather than one of the clean-up's.
long KVDATAFILE::Finish(long rc, unsigned long pos, bool unlockHeader) {
    KVSAVEDERROR saved;
    long cleanup = SetPos(pos);
    if (unlockHeader) {
        long urc = UnlockHeader();
        if (cleanup == 0) cleanup = urc;
    }
    if (!rc) return cleanup;
    saved.Restore();
    return rc;
}

// ---------------------------------------------------------------------------
// 5. Open, Close, positions
// ---------------------------------------------------------------------------

KVDATAFILE::~KVDATAFILE() {
    if (handle == 0) return;
    KVSAVEDERROR saved;
    Close();
    saved.Restore();
}

long KVDATAFILE::Open(const char* fileName, unsigned long exclusiveOpen, unsigned long createOnly) {
    if (handle != 0) {
        if (long rc = Close()) return rc;
    }
    const unsigned long flags = createOnly == DATAFILE_EXISTING_ONLY ? os::OPEN_EXISTING_OPEN | os::OPEN_NEW_FAIL
                                : createOnly                         ? os::OPEN_EXISTING_FAIL | os::OPEN_NEW_CREATE
                                                                     : os::OPEN_EXISTING_OPEN | os::OPEN_NEW_CREATE;
    const unsigned long mode = os::ACCESS_READWRITE | (exclusiveOpen ? os::SHARE_DENY_READWRITE : os::SHARE_DENY_NONE) |
                               os::MODE_WRITE_THROUGH | os::MODE_FAIL_ON_ERROR | os::MODE_RANDOM;
    os::HFILE h = 0;
    unsigned long action = 0;
    openAction = 0;
    long rc = os::Open(fileName, flags, mode, 0, os::ATTR_NORMAL, &h, &action);
    openAction = rc ? 0 : action;
    if (rc) return SetErrorText(TextOf(kOpenTexts, std::size(kOpenTexts), rc, "Error opening file '%s'."),
                                fileName ? fileName : "");
    handle = h;
    exclusive = exclusiveOpen ? 1 : 0;
    free_.clear();
    freeLearned_ = false;
    headerHeld_ = false;
    raised_ = false;

    rc = LockHeader();
    if (rc == 0) {
        KVDATAFILEHDR fh{DATAFILE_SIGNATURE, 0};
        if (action == os::ACTION_CREATED) {
            rc = WriteFileHeader(fh);
        } else {
            rc = ReadFileHeader(&fh);
            if (rc == 0 && fh.signature != DATAFILE_SIGNATURE) rc = SetErrorText("Error opening file.  Not a data file.");
            if (rc == 0 && fh.updatesInProgress != 0) rc = ProcessIncompleteUpdates();
            // Tidying is best effort: a damaged file still opens, and its
            // walks report the damage where they meet it.
            if (rc == 0 && CutTornEnd() != 0) ClearError();
        }
        rc = Finish(rc, DATAFILE_FIRSTREC, true);
    }
    if (rc) {
        os::Close(handle);
        handle = 0;
    }
    return rc;
}

// Brings down the count of updates in progress that this handle's updates
// left raised, after settling any copy that is still there (one that a
// failed update, or another process that died, left behind).  Best effort:
// a count left raised only makes the next Open settle the file.
void KVDATAFILE::LowerCount() {
    if (!raised_ || handle == 0) return;
    raised_ = false;
    KVSAVEDERROR saved;
    if (LockHeader() == 0) {
        KVDATAFILEHDR fh;
        if (ReadFileHeader(&fh) == 0 && fh.signature == DATAFILE_SIGNATURE && fh.updatesInProgress != 0)
            ProcessIncompleteUpdates();
        UnlockHeader();
    }
    saved.Restore();
}

long KVDATAFILE::Close() {
    LowerCount();
    long rc = os::Close(handle);
    handle = 0;
    free_.clear();
    freeLearned_ = false;
    headerHeld_ = false;
    if (rc) return SetErrorText("Error closing file.");
    return 0;
}

long KVDATAFILE::GetPos(unsigned long* pos) { return SetFilePtr(0, os::ORIGIN_CURRENT, pos); }

long KVDATAFILE::SetPos(unsigned long pos) {
    if (pos > kLargestOffset) return FailWith(kSeekTexts, os::RC_INVALID_PARAMETER, "Error setting file position.");
    return SetFilePtr(static_cast<long>(pos), os::ORIGIN_START, nullptr);
}

long KVDATAFILE::GetHeader() {
    unsigned long pos = 0;
    if (long rc = GetPos(&pos)) return rc;
    return Finish(ReadRecHeader(pos, &recHdr), pos, false);
}

// ---------------------------------------------------------------------------
// 6. Reading and walking
// ---------------------------------------------------------------------------

long KVDATAFILE::GetRec(KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock, unsigned long timeout) {
    unsigned long pos = 0;
    if (long rc = GetPos(&pos)) return rc;
    // A lock fails at once while another process holds the record: before
    // its header is read, which would wait for a save.
    long rc = lock ? LockConflict(pos) : 0;
    if (rc == 0) rc = ReadRecHeader(pos, &recHdr);
    if (rc == 0 && recHdr.status != RECSTATUS_LIVE) rc = SetErrorText("Invalid record position.");
    unsigned long size = 0;
    bool torn = false;
    if (rc == 0) rc = FileSize(&size);
    if (rc == 0) rc = CheckRecord(pos, recHdr, &size, &torn);
    if (rc == 0 && torn) rc = Damaged();
    bool locked = false;
    const unsigned long lockedLen = recHdr.recLen;
    if (rc == 0 && lock) {
        rc = LockData(pos, lockedLen, timeout, exclusiveLock);
        locked = rc == 0 && !exclusive;
        // The record may have moved or gone between the first look and the
        // lock; what is read must be what is locked.
        if (rc == 0) rc = ReadRecHeader(pos, &recHdr);
        if (rc == 0 && (recHdr.status != RECSTATUS_LIVE || recHdr.recLen != lockedLen))
            rc = SetErrorText("Invalid record position.");
    }
    if (rc == 0) rc = rec.Resize(static_cast<unsigned long>(recHdr.dataLen) + 1);
    if (rc == 0) rc = SetFilePtr(static_cast<long>(pos + kRecHeaderSize), os::ORIGIN_START, nullptr);
    if (rc == 0) rc = Read(rec.Buffer(), recHdr.dataLen);
    if (rc == 0) rec.Buffer()[recHdr.dataLen] = '\0';
    if (rc != 0 && locked) {
        KVSAVEDERROR saved;
        UnlockData(pos, lockedLen);
        saved.Restore();
    }
    return Finish(rc, pos, false);
}

long KVDATAFILE::WalkForward(unsigned long pos, long type, KVSTRING& rec, unsigned long lock,
                             unsigned long exclusiveLock, unsigned long timeout) {
    bool found = false;
    long rc = VisitRecords(
        pos,
        [&](unsigned long at, const KVDATAFILERECHDR& h, bool* stop) {
            recHdr = h;
            found = *stop = h.status == RECSTATUS_LIVE && h.type == static_cast<int32_t>(type);
            pos = at;
            return 0L;
        },
        nullptr);
    if (rc) return rc;
    if (!found) return KV_SETERROR(ERR_END_OF_FILE);
    if (long rc = SetPos(pos)) return rc;
    return GetRec(rec, lock, exclusiveLock, timeout);
}

long KVDATAFILE::WalkBackward(unsigned long pos, long type, KVSTRING& rec, unsigned long lock,
                              unsigned long exclusiveLock, unsigned long timeout) {
    for (;;) {
        if (pos <= DATAFILE_FIRSTREC) return KV_SETERROR(ERR_END_OF_FILE);
        if (pos - DATAFILE_FIRSTREC < DATAFILE_RECOVERHEAD) return Damaged();
        unsigned char bytes[kTrailerSize];
        if (long rc = SetFilePtr(static_cast<long>(pos - kTrailerSize), os::ORIGIN_START, nullptr)) return rc;
        if (long rc = Read(bytes, sizeof bytes)) return rc;
        const unsigned long t = Get32(bytes);
        // The trailer must lead to a header that gives the same length.
        if (t < DATAFILE_RECOVERHEAD || t > pos - DATAFILE_FIRSTREC) return Damaged();
        const unsigned long start = pos - t;
        if (long rc = ReadRawHeader(start, &recHdr)) return rc;
        if (!KnownStatus(recHdr.status) || recHdr.recLen != t ||
            recHdr.dataLen > recHdr.recLen - DATAFILE_RECOVERHEAD)
            return Damaged();
        if (recHdr.status == RECSTATUS_LIVE && recHdr.type == static_cast<int32_t>(type)) {
            if (long rc = SetPos(start)) return rc;
            return GetRec(rec, lock, exclusiveLock, timeout);
        }
        pos = start;
    }
}

long KVDATAFILE::GetFirstRec(long type, KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock,
                             unsigned long timeout) {
    return WalkForward(DATAFILE_FIRSTREC, type, rec, lock, exclusiveLock, timeout);
}

// Steps over the record at the current position; its header is read again,
// so that a walk goes on correctly after an insert or a moving update.
long KVDATAFILE::GetNextRec(long type, KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock,
                            unsigned long timeout) {
    unsigned long pos = 0, size = 0;
    if (long rc = GetPos(&pos)) return rc;
    if (pos < DATAFILE_FIRSTREC) return GetFirstRec(type, rec, lock, exclusiveLock, timeout);
    if (long rc = FileSize(&size)) return rc;
    bool atEnd = false;
    if (long rc = ReadWalkHeader(pos, &size, &recHdr, &atEnd)) return rc;
    if (atEnd) return KV_SETERROR(ERR_END_OF_FILE);
    return WalkForward(pos + recHdr.recLen, type, rec, lock, exclusiveLock, timeout);
}

long KVDATAFILE::GetLastRec(long type, KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock,
                            unsigned long timeout) {
    unsigned long end = 0;
    if (long rc = LogicalEnd(&end)) return rc;
    return WalkBackward(end, type, rec, lock, exclusiveLock, timeout);
}

long KVDATAFILE::GetPrevRec(long type, KVSTRING& rec, unsigned long lock, unsigned long exclusiveLock,
                            unsigned long timeout) {
    unsigned long pos = 0;
    if (long rc = GetPos(&pos)) return rc;
    return WalkBackward(pos, type, rec, lock, exclusiveLock, timeout);
}

// ---------------------------------------------------------------------------
// 7. Inserting and deleting
// ---------------------------------------------------------------------------

// First fit among the free records this handle knows of, else the end of
// the records.  Each candidate is read again first: another process may
// have taken it since.  A torn piece of a record at the end is cut away
// here (the caller holds the header lock, so no other process is writing
// there).
long KVDATAFILE::FindEmptyRecordPos(unsigned long len, unsigned long* recordNumber, unsigned long* recLen) {
    if (len > kLargestOffset - DATAFILE_RECOVERHEAD) return OutOfDiskSpace();
    const unsigned long need = len + DATAFILE_RECOVERHEAD;
    if (long rc = LearnFreeRecords()) return rc;
    for (auto it = free_.begin(); it != free_.end();) {
        if (it->second < need) {
            ++it;
            continue;
        }
        bool free = false;
        if (long rc = StillFree(it->first, it->second, &free)) return rc;
        if (free) {
            *recordNumber = it->first;
            *recLen = it->second;
            return 0;
        }
        it = free_.erase(it);
    }
    unsigned long end = 0;
    if (long rc = LogicalEnd(&end)) return rc;
    return PlaceAtEnd(end, len, recordNumber, recLen);
}

// Reads len bytes at pos as they are: a lock violation (33) comes back at
// once as the system's code, as does any other failure; *got counts the
// bytes read.
long KVDATAFILE::ReadNoWait(unsigned long pos, void* buffer, unsigned long len, unsigned long* got) {
    *got = 0;
    if (long rc = SetFilePtr(static_cast<long>(pos), os::ORIGIN_START, nullptr)) return rc;
    return os::Read(handle, buffer, len, got);
}

// The sweep: looks at up to budget bytes of records from where it stopped
// last, and notes which are free.  *stopped is set when the sweep reached
// the end of the records (it begins again at the first record) or a record
// that another process is saving (it goes on from there next time).
// Inconsistent headers are damage, as for the walks.
long KVDATAFILE::Sweep(unsigned long budget, bool* stopped) {
    *stopped = true;
    unsigned long size = 0;
    if (long rc = FileSize(&size)) return rc;
    const unsigned long pos = sweep_ < DATAFILE_FIRSTREC ? DATAFILE_FIRSTREC : sweep_;
    sweep_ = DATAFILE_FIRSTREC;
    if (pos >= size || size - pos < kRecHeaderSize) return 0;
    std::vector<unsigned char> bytes(std::min(budget, size - pos));
    unsigned long got = 0;
    long rc = ReadNoWait(pos, bytes.data(), bytes.size(), &got);
    // A stretch that meets a record being saved: its first header alone.
    if (rc == os::RC_LOCK_VIOLATION) rc = ReadNoWait(pos, bytes.data(), kRecHeaderSize, &got);
    if (rc == os::RC_LOCK_VIOLATION) {
        sweep_ = pos;
        return 0;
    }
    if (rc) return ReadFailed(rc);
    unsigned long off = 0;
    for (;;) {
        const unsigned long at = pos + off;
        // The end of the records, or a torn piece of one there.
        if (at >= size || size - at < kRecHeaderSize) return CheckPiece(at, size);
        if (off >= got || got - off < kRecHeaderSize) break;
        KVDATAFILERECHDR h;
        DecodeRecHeader(bytes.data() + off, &h);
        if (!KnownStatus(h.status)) return Damaged();
        bool torn = false;
        unsigned long known = size;
        if (long crc = CheckRecord(at, h, &known, &torn)) return crc;
        if (torn) return 0;
        if (h.status == RECSTATUS_FREE) free_[at] = h.recLen;
        else free_.erase(at);
        off += h.recLen;
    }
    sweep_ = pos + off;
    *stopped = false;
    return 0;
}

// Before a change looks for room (under the header lock): the first time
// the whole file is swept, afterwards one stretch of it.
long KVDATAFILE::LearnFreeRecords() {
    bool stopped = false;
    if (freeLearned_) return Sweep(kSweepStretch, &stopped);
    free_.clear();
    sweep_ = DATAFILE_FIRSTREC;
    do {
        if (long rc = Sweep(kLearnStretch, &stopped)) return rc;
    } while (!stopped);
    freeLearned_ = true;
    return 0;
}

// Whether the record at pos is still the free record of recLen bytes that
// this handle knows of.
long KVDATAFILE::StillFree(unsigned long pos, unsigned long recLen, bool* free) {
    *free = false;
    unsigned long size = 0, got = 0;
    if (long rc = FileSize(&size)) return rc;
    if (pos > size || recLen > size - pos) return 0;
    unsigned char raw[kRecHeaderSize];
    long rc = ReadNoWait(pos, raw, sizeof raw, &got);
    if (rc == os::RC_LOCK_VIOLATION) return 0;   // live again, and being saved
    if (rc) return ReadFailed(rc);
    KVDATAFILERECHDR h;
    DecodeRecHeader(raw, &h);
    *free = got == sizeof raw && h.status == RECSTATUS_FREE && h.recLen == recLen &&
            h.dataLen <= h.recLen - DATAFILE_RECOVERHEAD;
    return 0;
}

void KVDATAFILE::NoteFree(unsigned long pos, unsigned long recLen) { free_[pos] = recLen; }

void KVDATAFILE::NoteTaken(unsigned long pos) { free_.erase(pos); }

// The place for a record of len data bytes at end, the end of the records:
// a torn piece of a record beyond it is cut away first.
long KVDATAFILE::PlaceAtEnd(unsigned long end, unsigned long len, unsigned long* recordNumber,
                            unsigned long* recLen) {
    if (len > kLargestOffset - DATAFILE_RECOVERHEAD) return OutOfDiskSpace();
    const unsigned long need = len + DATAFILE_RECOVERHEAD;
    if (need > kLargestOffset - end) return OutOfDiskSpace();
    unsigned long size = 0;
    if (long rc = FileSize(&size)) return rc;
    if (end < size) {
        if (long rc = CutFile(end)) return rc;
    }
    *recordNumber = end;
    *recLen = need;
    return 0;
}

// Writes the record whole as free, then makes it live with a header write:
// a write torn or failed on the way leaves a free record, or a torn piece at
// the end that is cut away (now, or by the next insert or recovery).
long KVDATAFILE::AddRecord(long type, const void* data, unsigned long len, bool atEnd, bool lock) {
    if (len != 0 && !data) return KV_SETERROR(ERR_NULL_PARAMETER);
    unsigned long before = 0;
    if (long rc = GetPos(&before)) return rc;
    if (long rc = LockHeader()) return rc;
    unsigned long pos = 0, recLen = 0;
    long rc = WriteFreeRecord(type, data, len, 0, atEnd, &pos, &recLen);
    KVDATAFILERECHDR h{RECSTATUS_LIVE, 0, static_cast<int32_t>(type), static_cast<uint32_t>(recLen),
                       static_cast<uint32_t>(len)};
    // Locked while it is still free, so that no other process can hold it
    // from the moment it is live.
    bool locked = false;
    if (rc == 0 && lock) {
        rc = LockData(pos, recLen, 0, 1);
        locked = rc == 0 && !exclusive;
    }
    if (rc == 0) rc = WriteRecHeader(pos, &h);
    if (rc && locked) {
        KVSAVEDERROR saved;
        UnlockData(pos, recLen);
        saved.Restore();
    }
    if (rc == 0) recHdr = h;
    if (rc) freeLearned_ = false;
    return Finish(rc, rc == 0 ? pos : before, true);
}

// Finds the place for a record of len data bytes (the first free record
// that fits, or the end of the records; with atEnd always the end) and
// writes the record there whole, as a free record whose updateRec is
// partner.  A failed write at the end of the file is cut off again.
long KVDATAFILE::WriteFreeRecord(long type, const void* data, unsigned long len, unsigned long partner, bool atEnd,
                                 unsigned long* pos, unsigned long* recLen) {
    long rc = 0;
    if (atEnd) {
        unsigned long end = 0;
        rc = LogicalEnd(&end);
        if (rc == 0) rc = PlaceAtEnd(end, len, pos, recLen);
    } else {
        rc = FindEmptyRecordPos(len, pos, recLen);
    }
    unsigned long size = 0;
    if (rc == 0) rc = FileSize(&size);
    if (rc) return rc;
    NoteTaken(*pos);
    rc = WriteRec(RECSTATUS_FREE, partner, type, *recLen, len, data, *pos);
    if (rc && *pos >= size) {
        KVSAVEDERROR saved;
        CutFile(*pos);
        saved.Restore();
    }
    // What is free after a failure is learnt again by the next change.
    if (rc) freeLearned_ = false;
    return rc;
}

long KVDATAFILE::InsertRec(long type, const void* data, unsigned long len) {
    return AddRecord(type, data, len, false, false);
}

long KVDATAFILE::InsertLockedRec(long type, const void* data, unsigned long len) {
    return AddRecord(type, data, len, false, true);
}

long KVDATAFILE::CheckRecords(const std::function<long(unsigned long pos, const KVDATAFILERECHDR& hdr)>& visit) {
    long rc = VisitRecords(
        DATAFILE_FIRSTREC,
        [&](unsigned long at, const KVDATAFILERECHDR& h, bool*) { return h.status == RECSTATUS_LIVE ? visit(at, h) : 0L; },
        nullptr);
    return Finish(rc, DATAFILE_FIRSTREC, false);
}

long KVDATAFILE::AppendRec(long type, const void* data, unsigned long len) {
    return AddRecord(type, data, len, true, false);
}

long KVDATAFILE::DeleteRec() {
    unsigned long pos = 0, size = 0;
    if (long rc = GetPos(&pos)) return rc;
    if (long rc = LockHeader()) return rc;
    KVDATAFILERECHDR h;
    bool torn = false;
    long rc = ReadRecHeader(pos, &h);
    if (rc == 0) rc = FileSize(&size);
    if (rc == 0) rc = CheckRecord(pos, h, &size, &torn);
    if (rc == 0 && (torn || h.status != RECSTATUS_LIVE)) rc = SetErrorText("Record not found to delete.");
    if (rc == 0) {
        h.status = RECSTATUS_FREE;
        rc = WriteRecHeader(pos, &h);
    }
    if (rc == 0) {
        recHdr = h;
        NoteFree(pos, h.recLen);
    }
    return Finish(rc, pos, true);
}

// ---------------------------------------------------------------------------
// 8. Updating
//
// A record is replaced through a pair of copies that point at each other
// (updateRec).  The state of the pair after each write, and what the next
// Open makes of it (see SettleRecord), is given beside each write: at every
// point exactly one copy is kept, with the old contents or the new.
// ---------------------------------------------------------------------------

long KVDATAFILE::UpdateRec(long type, const void* data, unsigned long len) {
    if (len != 0 && !data) return KV_SETERROR(ERR_NULL_PARAMETER);
    unsigned long pos = 0;
    if (long rc = GetPos(&pos)) return rc;
    if (long rc = LockHeader()) return rc;
    unsigned long final = pos;
    long rc = UpdateLocked(pos, type, data, len, &final);
    return Finish(rc, final, true);
}

long KVDATAFILE::UpdateLocked(unsigned long rec, long type, const void* data, unsigned long len,
                              unsigned long* final) {
    *final = rec;
    KVDATAFILERECHDR old;
    unsigned long size = 0;
    bool torn = false;
    if (long rc = ReadRecHeader(rec, &old)) return rc;
    if (long rc = FileSize(&size)) return rc;
    if (long rc = CheckRecord(rec, old, &size, &torn)) return rc;
    if (torn || old.status != RECSTATUS_LIVE || rec < DATAFILE_FIRSTREC)
        return SetErrorText("Record not found to update.");
    if (len > kLargestOffset - DATAFILE_RECOVERHEAD) return OutOfDiskSpace();

    // The count is raised before the first copy is made, and stays raised
    // after the update: this handle's next updates find it raised and write
    // no header of their own, and Close brings it down once no copy is left
    // (LowerCount).  Whoever opens the file meanwhile settles what there is
    // to settle, and brings it down too; the next update raises it again.
    KVDATAFILEHDR fh;
    if (long rc = ReadFileHeader(&fh)) return rc;
    if (fh.signature != DATAFILE_SIGNATURE) return Damaged();
    if (fh.updatesInProgress == 0) {
        if (long rc = WriteFileHeader(KVDATAFILEHDR{DATAFILE_SIGNATURE, 1})) return rc;
        raised_ = true;
    }

    unsigned long scratch = 0;
    const bool fits = len + DATAFILE_RECOVERHEAD <= old.recLen;
    long rc = fits ? RewriteInPlace(rec, old, type, data, len, &scratch)
                   : MoveRecord(rec, old, type, data, len, &scratch);
    if (rc == 0) {
        *final = fits ? rec : scratch;
        return 0;
    }
    // Settle the pair now, so that the record is visible again at once; when
    // that fails too, the raised count makes the next Open settle it.
    KVSAVEDERROR saved;
    freeLearned_ = false;
    SettleAfterFailure(rec, scratch);
    *final = LiveOneOf(rec, scratch);
    saved.Restore();
    return rc;
}

// Hands the record over from one place to another that already holds its
// new contents, written whole as a free record pointing at from.  After it,
// to is the new copy that holds the record and from is free.
long KVDATAFILE::HandOver(unsigned long from, KVDATAFILERECHDR& fromHdr, unsigned long to, KVDATAFILERECHDR& toHdr) {
    fromHdr.status = RECSTATUS_OLDCOPY;
    fromHdr.updateRec = static_cast<uint32_t>(to);
    if (long rc = WriteRecHeader(from, &fromHdr)) return rc;   // (old copy, free): old contents
    toHdr.status = RECSTATUS_NEWCOPY;
    if (long rc = WriteRecHeader(to, &toHdr)) return rc;       // (old copy, new copy): old contents
    fromHdr.status = RECSTATUS_FREE;
    return WriteRecHeader(from, &fromHdr);                     // (free, new copy): new contents
}

// The record goes to the first free record that fits, or the end.
long KVDATAFILE::MoveRecord(unsigned long rec, KVDATAFILERECHDR& old, long type, const void* data, unsigned long len,
                            unsigned long* scratch) {
    unsigned long to = 0, toLen = 0;
    if (long rc = WriteFreeRecord(type, data, len, rec, false, &to, &toLen)) return rc;   // (live, free)
    *scratch = to;
    KVDATAFILERECHDR nh{RECSTATUS_FREE, static_cast<uint32_t>(rec), static_cast<int32_t>(type),
                        static_cast<uint32_t>(toLen), static_cast<uint32_t>(len)};
    if (long rc = HandOver(rec, old, to, nh)) return rc;
    NoteFree(rec, old.recLen);
    nh.status = RECSTATUS_LIVE;
    if (long rc = WriteRecHeader(to, &nh)) return rc;   // (free, live)
    recHdr = nh;
    return 0;
}

// The new contents fit the record's place.  Its bytes may be rewritten only
// while a copy elsewhere is the one that recovery keeps, so its old contents
// go to a scratch record first, which becomes the old copy of the pair while
// the place itself, as the new copy, takes the new contents.  The scratch
// record stays behind as a free record.
long KVDATAFILE::RewriteInPlace(unsigned long rec, KVDATAFILERECHDR& old, long type, const void* data,
                                unsigned long len, unsigned long* scratch) {
    KVSTRING before;
    if (long rc = before.Resize(old.dataLen + 1)) return rc;
    if (long rc = SetFilePtr(static_cast<long>(rec + kRecHeaderSize), os::ORIGIN_START, nullptr)) return rc;
    if (long rc = Read(before.Buffer(), old.dataLen)) return rc;
    unsigned long s = 0, sLen = 0;
    if (long rc = WriteFreeRecord(old.type, before.Buffer(), old.dataLen, rec, false, &s, &sLen)) return rc;
    *scratch = s;                                          // (live, free): old contents
    KVDATAFILERECHDR rh = old;
    rh.status = RECSTATUS_NEWCOPY;
    rh.updateRec = static_cast<uint32_t>(s);
    if (long rc = WriteRecHeader(rec, &rh)) return rc;     // (new copy, free): old contents, in place
    KVDATAFILERECHDR sh{RECSTATUS_OLDCOPY, static_cast<uint32_t>(rec), old.type, static_cast<uint32_t>(sLen),
                        old.dataLen};
    if (long rc = WriteRecHeader(s, &sh)) return rc;       // (new copy, old copy): old contents, in the scratch
    if (long rc = WriteRec(RECSTATUS_NEWCOPY, s, type, old.recLen, len, data, rec)) return rc;
    sh.status = RECSTATUS_FREE;
    if (long rc = WriteRecHeader(s, &sh)) return rc;       // (new copy, free): new contents, in place
    NoteFree(s, sLen);
    rh = KVDATAFILERECHDR{RECSTATUS_LIVE, 0, static_cast<int32_t>(type), old.recLen, static_cast<uint32_t>(len)};
    if (long rc = WriteRecHeader(rec, &rh)) return rc;     // (live, free)
    recHdr = rh;
    return 0;
}

long KVDATAFILE::SettleAfterFailure(unsigned long rec, unsigned long scratch) {
    unsigned long size = 0;
    if (long rc = FileSize(&size)) return rc;
    for (unsigned long p : {rec, scratch}) {
        if (p < DATAFILE_FIRSTREC || p > size || size - p < kRecHeaderSize) continue;
        KVDATAFILERECHDR h;
        if (long rc = ReadRawHeader(p, &h)) return rc;
        if (h.status != RECSTATUS_OLDCOPY && h.status != RECSTATUS_NEWCOPY) continue;
        if (long rc = SettleRecord(p, h)) return rc;
    }
    return 0;
}

// Which of the two holds the record after a failed update, if either does.
unsigned long KVDATAFILE::LiveOneOf(unsigned long rec, unsigned long scratch) {
    for (unsigned long p : {rec, scratch}) {
        KVDATAFILERECHDR h;
        if (p >= DATAFILE_FIRSTREC && ReadRawHeader(p, &h) == 0 && h.status == RECSTATUS_LIVE) return p;
    }
    return rec;
}

// ---------------------------------------------------------------------------
// 9. Recovery
// ---------------------------------------------------------------------------

// Settles the copy at pos with its partner: a new copy whose partner is an
// old copy is given up for it, and an old copy whose partner is a new copy
// is kept (the update is rolled back); a copy without a readable partner
// of the other kind is kept (the update is completed, or never began).
long KVDATAFILE::SettleRecord(unsigned long pos, const KVDATAFILERECHDR& hdr) {
    unsigned long size = 0;
    if (long rc = FileSize(&size)) return rc;
    KVDATAFILERECHDR self = hdr, partner{};
    const unsigned long p = hdr.updateRec;
    bool readable = false;
    if (p >= DATAFILE_FIRSTREC && p != pos && p <= size && size - p >= kRecHeaderSize) {
        if (long rc = ReadRawHeader(p, &partner)) return rc;
        readable = KnownStatus(partner.status) && partner.recLen >= DATAFILE_RECOVERHEAD &&
                   partner.dataLen <= partner.recLen - DATAFILE_RECOVERHEAD && partner.recLen <= size - p;
    }
    const uint32_t other = self.status == RECSTATUS_NEWCOPY ? RECSTATUS_OLDCOPY : RECSTATUS_NEWCOPY;
    if (readable && partner.status == other) {
        // The new copy goes first, so that a crash in between leaves the old
        // copy with a partner that is no longer a new copy: it is kept.
        KVDATAFILERECHDR& newCopy = self.status == RECSTATUS_NEWCOPY ? self : partner;
        KVDATAFILERECHDR& oldCopy = self.status == RECSTATUS_NEWCOPY ? partner : self;
        const unsigned long newPos = self.status == RECSTATUS_NEWCOPY ? pos : p;
        const unsigned long oldPos = self.status == RECSTATUS_NEWCOPY ? p : pos;
        newCopy.status = RECSTATUS_FREE;
        if (long rc = WriteRecHeader(newPos, &newCopy)) return rc;
        oldCopy.status = RECSTATUS_LIVE;
        return WriteRecHeader(oldPos, &oldCopy);
    }
    self.status = RECSTATUS_LIVE;
    return WriteRecHeader(pos, &self);
}

long KVDATAFILE::ProcessIncompleteUpdates() {
    unsigned long size = 0, pos = DATAFILE_FIRSTREC;
    if (long rc = FileSize(&size)) return rc;
    for (;;) {
        if (pos >= size || size - pos < kRecHeaderSize) {
            if (long rc = CheckPiece(pos, size)) return rc;
            break;
        }
        unsigned char raw[kRecHeaderSize];
        unsigned long got = 0;
        long rc = ReadNoWait(pos, raw, sizeof raw, &got);
        // A record that another process is saving is live and whole, but
        // cannot be stepped over now: the count stays raised, and a later
        // Open settles the rest.
        if (rc == os::RC_LOCK_VIOLATION) return 0;
        if (rc) return ReadFailed(rc);
        KVDATAFILERECHDR h;
        DecodeRecHeader(raw, &h);
        if (!KnownStatus(h.status)) return Damaged();
        bool torn = false;
        if ((rc = CheckRecord(pos, h, &size, &torn))) return rc;
        if (torn) break;
        if (h.status == RECSTATUS_OLDCOPY || h.status == RECSTATUS_NEWCOPY) {
            if ((rc = SettleRecord(pos, h))) return rc;
        }
        pos += h.recLen;
    }
    if (pos < size) {
        if (long rc = CutFile(pos)) return rc;
    }
    return WriteFileHeader(KVDATAFILEHDR{DATAFILE_SIGNATURE, 0});
}

// ---------------------------------------------------------------------------
// 10. Self-test
// ---------------------------------------------------------------------------

namespace {

// Shows the failed step of the self-test; returns its status.
long Failed(long rc, const char* format, int n = 0) {
    char what[64];
    std::snprintf(what, sizeof what, format, n);
    ShowError("%s", what);
    return rc;
}

// Walks every type-1 record forwards, then backwards; 0 when both walks end
// at the end of the file.
long WalkBothWays(KVDATAFILE& f) {
    KVSTRING rec;
    long rc = f.GetFirstRec(1, rec, 0, 0, 0);
    while (rc == 0) rc = f.GetNextRec(1, rec, 0, 0, 0);
    if (rc != ERR_END_OF_FILE) return Failed(rc, "Error getting next record.");
    ClearError();
    rc = f.GetLastRec(1, rec, 0, 0, 0);
    while (rc == 0) rc = f.GetPrevRec(1, rec, 0, 0, 0);
    if (rc != ERR_END_OF_FILE) return Failed(rc, "Error getting previous record.");
    ClearError();
    return 0;
}

} // namespace

long TestSuperFile() {
    KVDATAFILE f;
    KVSTRING rec;
    long rc = f.Open("datafile.tst", 0, 0);
    if (rc) return Failed(rc, "Error opening super file.");
    rc = f.GetFirstRec(1, rec, 0, 0, 0);
    while (rc == 0) rc = f.GetNextRec(1, rec, 0, 0, 0);
    if (rc != ERR_END_OF_FILE) return Failed(rc, "Error getting first record.");
    ClearError();

    const char* texts[] = {"Record 1", "Record 2", "Record 3"};
    unsigned long pos[3] = {};
    for (int i = 0; i < 3; ++i) {
        rc = f.InsertRec(1, texts[i], std::strlen(texts[i]));
        if (rc == 0) rc = f.GetPos(&pos[i]);
        if (rc) return Failed(rc, "Error inserting rec %d", i + 1);
    }
    rc = f.SetPos(pos[0]);
    if (rc == 0) rc = f.UpdateRec(1, "Update 1", 8);
    if (rc) return Failed(rc, "Error updating rec %d", 1);
    rc = f.SetPos(pos[1]);
    if (rc == 0) rc = f.UpdateRec(1, "Big Update 2", 12);
    if (rc) return Failed(rc, "Error updating rec %d", 2);
    if ((rc = WalkBothWays(f))) return rc;
    rc = f.SetPos(pos[2]);
    if (rc == 0) rc = f.DeleteRec();
    if (rc) return Failed(rc, "Error deleting rec %d", 3);
    rc = f.GetFirstRec(1, rec, 0, 0, 0);
    if (rc == 0) rc = f.UpdateRec(1, "Update again", 12);
    if (rc) return Failed(rc, "Error updating first rec");
    if ((rc = WalkBothWays(f))) return rc;
    rc = f.Close();
    if (rc) return Failed(rc, "Error closing super file.");
    return 0;
}
