// The record cache of a query result: two work files that keep every row
// read or written, so that records can be revisited, changed, added and
// deleted whatever the result set itself supports.  Layer: data; calls
// foundation (KVFILE) and platform/os (the private directory).
//
// Index file: one 6-byte entry per cache row, entry n at (n - 1) * 6, little-
// endian: the offset of the row's data record (0xFFFFFFFF: not read yet)
// and a 2-byte deleted flag.  Data file: records appended one after another,
// never moved: a 4-byte length L (the text and its terminating zero), the
// values of all columns in column order, each followed by the byte 0xFF,
// and 0.
//
// A value is kept as its stored text, not its edit form, so that a date's
// time of day and a number's digits read back exactly as written; a byte
// 0xFF or 0xFE inside a value (text that is not UTF-8) is written as 0xFE
// followed by 1 or 2, so that no value can end a field early.
//
// Both files live in a directory of their own that only the user may enter,
// are created new (never opened over an existing file), and go with the
// directory on every path that closes the cursor.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <future>
#include <system_error>
#include <string>
#include <vector>

#include "data/query.h"
#include "foundation/errors.h"
#include "foundation/file.h"
#include "platform/os/fileops.h"

struct KVQUERYCACHE {
    std::string directory;
    std::string indexName, dataName;
    KVFILE index, data;
    unsigned long entries = 0;   // entries in the index, those still buffered included
    // Entries marked deleted: while there are none, record n is cache row n
    // and no walk over the index is needed.
    unsigned long deletedEntries = 0;
    long fetchedRow = 0;         // the statement's current row
    // The statement's row count, asked once: the cursor's statement keeps
    // its rows while it is open, and the cache takes every change.
    long statementRows = -1;
    unsigned long dataSize = 0;  // bytes of data records, those still buffered included
    // Appends not yet written: reading a row writes them first, so that a
    // walk through new rows costs one write per block, not several per row.
    std::string pendingIndex, pendingData;
    unsigned long writtenEntries = 0, writtenData = 0;
    static constexpr size_t kBlock = 1 << 16;
    // The block of the index and the window of the data file read last, so
    // that a walk in either direction reads each block once.
    std::string indexBlock, dataWindow;
    unsigned long indexBlockFirst = 0, dataWindowStart = 0;
    // Entries changed inside the index block reach the file when another
    // block is read in its place, one write for them all: the block is the
    // only reader of the index file.
    bool indexBlockChanged = false;

    long WriteIndexBlock() {
        if (!indexBlockChanged) return 0;
        if (long rc = Wait()) return rc;
        unsigned long pos = 0, put = 0;
        if (long rc = index.SetFilePtr(long((indexBlockFirst - 1) * 6), os::ORIGIN_START, &pos)) return rc;
        if (long rc = index.Write(indexBlock.data(), indexBlock.size(), &put)) return rc;
        indexBlockChanged = false;
        return 0;
    }

    // Points *out at len bytes at offset of the written data, inside the
    // window; valid until the next read.
    long ReadData(unsigned long offset, unsigned long len, const char** out) {
        if (offset < dataWindowStart || offset + len > dataWindowStart + dataWindow.size()) {
            unsigned long start = offset - offset % kBlock;
            unsigned long size = std::max<unsigned long>(kBlock, offset + len - start);
            if (start + size > writtenData) size = writtenData - start;
            if (long rc = Wait()) return rc;
            dataWindow.assign(size, '\0');
            unsigned long pos = 0, got = 0;
            if (long rc = data.SetFilePtr(long(start), os::ORIGIN_START, &pos)) return rc;
            if (long rc = data.Read(dataWindow.data(), size, &got)) return rc;
            dataWindowStart = start;
            if (offset + len > start + size) return KV_SETERROR(ERR_END_OF_FILE);
        }
        *out = dataWindow.data() + (offset - dataWindowStart);
        return 0;
    }

    // Appends reach the files a large block at a time, written by a second
    // thread while the walk goes on; every other use of the files waits for
    // that write first.  A write that failed there is done again here, so
    // that its error is reported as any other.
    static constexpr size_t kBackgroundBlock = 1 << 20;
    std::future<bool> writing;
    std::string writingIndex, writingData;
    unsigned long writingEntriesAt = 0, writingDataAt = 0;

    static bool WriteAt(os::HFILE file, unsigned long at, const std::string& bytes) {
        unsigned long pos = 0, put = 0;
        return bytes.empty() || (os::Seek(file, long(at), os::ORIGIN_START, &pos) == 0 &&
                                 os::Write(file, bytes.data(), bytes.size(), &put) == 0 && put == bytes.size());
    }

    bool retry = false;   // the block handed out is still to be written

    long Wait() {
        if (writing.valid()) retry = !writing.get();
        if (retry) {
            unsigned long pos = 0, put = 0;
            if (!writingIndex.empty()) {
                if (long rc = index.SetFilePtr(long(writingEntriesAt * 6), os::ORIGIN_START, &pos)) return rc;
                if (long rc = index.Write(writingIndex.data(), writingIndex.size(), &put)) return rc;
            }
            if (!writingData.empty()) {
                if (long rc = data.SetFilePtr(long(writingDataAt), os::ORIGIN_START, &pos)) return rc;
                if (long rc = data.Write(writingData.data(), writingData.size(), &put)) return rc;
            }
            retry = false;
        }
        writingIndex.clear();
        writingData.clear();
        return 0;
    }

    // Hands what is buffered to the writing thread once there is a block.
    long FlushInBackground() {
        if (pendingData.size() < kBackgroundBlock && pendingIndex.size() < kBackgroundBlock) return 0;
        if (long rc = Wait()) return rc;
        writingIndex.swap(pendingIndex);
        writingData.swap(pendingData);
        writingEntriesAt = writtenEntries;
        writingDataAt = writtenData;
        writtenEntries += writingIndex.size() / 6;
        writtenData += writingData.size();
        const os::HFILE indexFile = index.handle, dataFile = data.handle;
        try {
            writing = std::async(std::launch::async, [this, indexFile, dataFile] {
                return WriteAt(indexFile, writingEntriesAt * 6, writingIndex) &&
                       WriteAt(dataFile, writingDataAt, writingData);
            });
        } catch (const std::system_error&) {
            // No thread to be had: written here instead.
            std::promise<bool> failed;
            failed.set_value(false);
            writing = failed.get_future();
        }
        return 0;
    }

    long Flush() {
        if (long rc = Wait()) return rc;
        unsigned long pos = 0, put = 0;
        if (!pendingIndex.empty()) {
            if (long rc = index.SetFilePtr(long(writtenEntries * 6), os::ORIGIN_START, &pos)) return rc;
            if (long rc = index.Write(pendingIndex.data(), pendingIndex.size(), &put)) return rc;
            writtenEntries += pendingIndex.size() / 6;
            pendingIndex.clear();
        }
        if (!pendingData.empty()) {
            if (long rc = data.SetFilePtr(long(writtenData), os::ORIGIN_START, &pos)) return rc;
            if (long rc = data.Write(pendingData.data(), pendingData.size(), &put)) return rc;
            writtenData += pendingData.size();
            pendingData.clear();
        }
        return 0;
    }

    // The field being read when it holds escapes, kept between rows so that
    // a walk allocates nothing per row.
    std::string field;

    // Takes the data record appended to pendingData from start on; its
    // offset in the file into *offset.
    long AppendedData(size_t start, uint32_t* offset) {
        *offset = uint32_t(dataSize);
        dataSize += pendingData.size() - start;
        return FlushInBackground();
    }

    ~KVQUERYCACHE() { Remove(); }

    long Create() {
        if (long rc = os::MakePrivateTempDirectory("tbyq", &directory))
            return SetErrorText("Error creating the record cache directory (%ld).", rc);
        // Room for a block and the record that completes it, so that the two
        // buffers do not grow by doubling.
        for (std::string* b : {&pendingData, &writingData, &pendingIndex, &writingIndex})
            b->reserve(kBackgroundBlock + kBlock);
        indexName = directory + "/INDEX";
        dataName = directory + "/DATA";
        unsigned long action = 0;
        const unsigned long flags = os::OPEN_NEW_CREATE | os::OPEN_EXISTING_FAIL;
        const unsigned long mode = os::ACCESS_READWRITE | os::SHARE_DENY_READWRITE | os::MODE_RANDOM;
        if (long rc = index.Open(indexName.c_str(), &action, 0, os::ATTR_NORMAL, flags, mode, nullptr)) return rc;
        return data.Open(dataName.c_str(), &action, 0, os::ATTR_NORMAL, flags, mode, nullptr);
    }

    // Closes and deletes both files and the directory; quiet.
    void Remove() {
        if (directory.empty()) return;
        KVSAVEDERROR saved;
        Wait();
        index.Close();
        data.Close();
        os::DeleteFile(indexName.c_str());
        os::DeleteFile(dataName.c_str());
        os::RemoveDirectory(directory);
        directory.clear();
        saved.Restore();
    }

    // The entry of cache row r; false beyond the index.
    long ReadEntry(unsigned long r, uint32_t& offset, uint16_t& deleted, bool& present) {
        present = r >= 1 && r <= entries;
        if (!present) return 0;
        if (r > writtenEntries) {
            const unsigned char* b = reinterpret_cast<const unsigned char*>(pendingIndex.data()) + (r - 1 - writtenEntries) * 6;
            offset = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
            deleted = uint16_t(b[4] | b[5] << 8);
            return 0;
        }
        const unsigned long perBlock = kBlock / 6;
        if (r < indexBlockFirst || r >= indexBlockFirst + indexBlock.size() / 6) {
            unsigned long first = (r - 1) / perBlock * perBlock + 1;
            unsigned long count = std::min(perBlock, writtenEntries - first + 1);
            if (long rc = WriteIndexBlock()) return rc;
            if (long rc = Wait()) return rc;
            indexBlock.assign(count * 6, '\0');
            unsigned long pos = 0, got = 0;
            if (long rc = index.SetFilePtr(long((first - 1) * 6), os::ORIGIN_START, &pos)) return rc;
            if (long rc = index.Read(indexBlock.data(), count * 6, &got)) return rc;
            indexBlockFirst = first;
        }
        const unsigned char* b = reinterpret_cast<const unsigned char*>(indexBlock.data()) + (r - indexBlockFirst) * 6;
        offset = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        deleted = uint16_t(b[4] | b[5] << 8);
        return 0;
    }

    long WriteEntry(unsigned long r, uint32_t offset, uint16_t deleted) {
        unsigned char b[6] = {uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16), uint8_t(offset >> 24),
                              uint8_t(deleted), uint8_t(deleted >> 8)};
        // Rows not read yet before it get {0xFFFFFFFF, 0}.
        while (entries + 1 < r) {
            pendingIndex.append("\xFF\xFF\xFF\xFF\0\0", 6);
            ++entries;
        }
        if (r == entries + 1) {
            pendingIndex.append(reinterpret_cast<const char*>(b), 6);
            ++entries;
            if (deleted) ++deletedEntries;
            return FlushInBackground();
        }
        {
            uint32_t oldOffset = 0;
            uint16_t oldDeleted = 0;
            bool present = false;
            if (long rc = ReadEntry(r, oldOffset, oldDeleted, present)) return rc;
            if (present && (oldDeleted != 0) != (deleted != 0)) {
                if (deleted) ++deletedEntries;
                else --deletedEntries;
            }
        }
        if (r > writtenEntries) {
            std::memcpy(&pendingIndex[(r - 1 - writtenEntries) * 6], b, 6);
            return 0;
        }
        if (r >= indexBlockFirst && r < indexBlockFirst + indexBlock.size() / 6) {
            std::memcpy(&indexBlock[(r - indexBlockFirst) * 6], b, 6);
            indexBlockChanged = true;
            return 0;
        }
        if (long rc = Wait()) return rc;
        unsigned long pos = 0, put = 0;
        if (long rc = index.SetFilePtr(long((r - 1) * 6), os::ORIGIN_START, &pos)) return rc;
        return index.Write(b, 6, &put);
    }

    bool Deleted(unsigned long r) {
        uint32_t offset = 0;
        uint16_t deleted = 0;
        bool present = false;
        if (ReadEntry(r, offset, deleted, present)) {
            ClearError();
            return false;
        }
        return present && deleted;
    }
};

namespace {

KVQUERYCOLUMN* Col(KVGLISTITEM* n) { return KVLIST<KVQUERYCOLUMN>::DataOf(n); }

// Whether any of the n bytes at p is 0xFE or 0xFF, eight at a time: a byte
// is one of them exactly when its complement, less its lowest bit, is zero.
bool HasEscapeBytes(const char* p, size_t n) {
    constexpr uint64_t kLow = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL, kMask = 0xFEFEFEFEFEFEFEFEULL;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x = 0;
        std::memcpy(&x, p + i, 8);
        const uint64_t y = ~x & kMask;
        if ((y - kLow) & ~y & kHigh) return true;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0xFE) return true;
    return false;
}

void Escape(const char* text, std::string& out) {
    // Values rarely hold either byte: the common case is one copy.
    const size_t n = std::strlen(text);
    if (!HasEscapeBytes(text, n)) {
        out.append(text, n);
        return;
    }
    for (const char* p = text;;) {
        const char* q = p;
        while (static_cast<unsigned char>(*q) < 0xFE && *q) ++q;
        out.append(p, size_t(q - p));
        if (!*q) return;
        out += '\xFE';
        out += static_cast<unsigned char>(*q) == 0xFF ? '\x01' : '\x02';
        p = q + 1;
    }
}

// The field's stored text, its escapes undone, into out.
const std::string& Unescape(const char* at, size_t length, std::string& out) {
    out.clear();
    for (size_t i = 0; i < length; ++i) {
        if (at[i] == '\xFE' && i + 1 < length) {
            out += at[i + 1] == '\x01' ? '\xFF' : '\xFE';
            ++i;
        } else {
            out += at[i];
        }
    }
    return out;
}

} // namespace

long KVQUERY::CacheCreate() {
    CacheRemove();
    cache_ = new (std::nothrow) KVQUERYCACHE;
    if (!cache_) return KV_SETERROR(ERR_NO_MEMORY);
    if (long rc = cache_->Create()) {
        KVSAVEDERROR saved;
        CacheRemove();
        saved.Restore();
        return rc;
    }
    cached = 1;
    cacheRow = 0;
    return 0;
}

void KVQUERY::CacheRemove() {
    delete cache_;
    cache_ = nullptr;
    cached = 0;
    cacheRow = 0;
}

long KVQUERY::CacheWriteRow(long row) {
    // The record is built where it is buffered, its length filled in last.
    std::string& out = cache_->pendingData;
    const size_t start = out.size();
    out.append(4, '\0');
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        if (Col(n)->value) Escape(Col(n)->value->KVSTRING::Str(), out);
        out += '\xFF';
    }
    out += '\0';
    const uint32_t length = uint32_t(out.size() - start - 4);
    const unsigned char head[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                   uint8_t(length >> 24)};
    std::memcpy(&out[start], head, 4);
    uint32_t offset = 0;
    if (long rc = cache_->AppendedData(start, &offset)) return rc;
    return cache_->WriteEntry(static_cast<unsigned long>(row), offset, 0);
}

long KVQUERY::CacheReadRow(long row) {
    uint32_t offset = 0;
    uint16_t deleted = 0;
    bool present = false;
    if (long rc = cache_->ReadEntry(static_cast<unsigned long>(row), offset, deleted, present)) return rc;
    if (!present || offset == 0xFFFFFFFFu) {
        // The statement steps forwards where it can, else fetches absolutely.
        if (long rc = row == cache_->fetchedRow + 1 ? cursor->GetNext() : cursor->GetRow(row)) return rc;
        cache_->fetchedRow = row;
        cacheRow = row;
        if (long rc = ReadRow()) return rc;
        return CacheWriteRow(row);
    }
    if (long rc = cache_->Flush()) return rc;
    const char* h = nullptr;
    if (long rc = cache_->ReadData(offset, 4, &h)) return rc;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(h);
    uint32_t length = uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
    const char* text = nullptr;
    if (long rc = cache_->ReadData(offset + 4, length, &text)) return rc;
    // The record's text without its terminating zero.
    const size_t size = length ? length - 1 : 0;
    size_t at = 0;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        const char* stop = at < size ? static_cast<const char*>(std::memchr(text + at, '\xFF', size - at)) : nullptr;
        size_t end = stop ? size_t(stop - text) : std::max(at, size);
        if (c->value) {
            // The stored text is the value's own (a number's normal form, a
            // date's day number): it is set as it stands, not parsed.
            long rc = 0;
            if (std::memchr(text + at, '\xFE', end - at)) {
                const std::string& plain = Unescape(text + at, end - at, cache_->field);
                rc = c->value->Assign(plain.data(), plain.size());
            } else {
                rc = c->value->Assign(text + at, end - at);
            }
            if (!rc) rc = c->originalValue->Copy(*c->value);
            if (rc) return rc;
            c->computing = 2;
        }
        at = end + 1;
    }
    cacheRow = row;
    return 0;
}

long KVQUERY::CacheRows(long& rows) {
    if (cache_->statementRows < 0) {
        long statementRows = 0;
        if (long rc = cursor->GetRowCount(statementRows)) return rc;
        cache_->statementRows = statementRows;
    }
    rows = std::max(cache_->statementRows, long(cache_->entries));
    return 0;
}

long KVQUERY::CacheMoveTo(long record) {
    if (record < 1) return KV_SETERROR(ERR_END_OF_FILE);
    long rows = 0;
    if (long rc = CacheRows(rows)) return rc;
    if (cache_->deletedEntries == 0) return record <= rows ? CacheReadRow(record) : KV_SETERROR(ERR_END_OF_FILE);
    long live = 0;
    for (long r = 1; r <= rows; ++r) {
        if (cache_->Deleted(static_cast<unsigned long>(r))) continue;
        if (++live == record) return CacheReadRow(r);
    }
    return KV_SETERROR(ERR_END_OF_FILE);
}

long KVQUERY::CacheStep(long direction) {
    long rows = 0;
    if (long rc = CacheRows(rows)) return rc;
    long r = cacheRow + direction;
    // While nothing is deleted every row is a record: no entry to look at.
    if (cache_->deletedEntries)
        while (r >= 1 && r <= rows && cache_->Deleted(static_cast<unsigned long>(r))) r += direction;
    if (r < 1) {
        SetErrorCodeText(ERR_END_OF_FILE, "Beginning of file reached.");
        return ERR_END_OF_FILE;
    }
    if (r > rows) return KV_SETERROR(ERR_END_OF_FILE);
    return CacheReadRow(r);
}

long KVQUERY::CacheCount(long& out) {
    long rows = 0;
    if (long rc = CacheRows(rows)) return rc;
    long gone = 0;
    if (cache_->deletedEntries)
        for (unsigned long r = 1; r <= cache_->entries; ++r) gone += cache_->Deleted(r);
    out = rows - gone;
    return 0;
}

long KVQUERY::CachePosition(long& out) {
    long gone = 0;
    if (cache_->deletedEntries)
        for (long r = 1; r <= cacheRow; ++r) gone += cache_->Deleted(static_cast<unsigned long>(r));
    out = cacheRow - gone;
    return 0;
}

long KVQUERY::CacheMarkDeleted() {
    uint32_t offset = 0;
    uint16_t deleted = 0;
    bool present = false;
    if (long rc = cache_->ReadEntry(static_cast<unsigned long>(cacheRow), offset, deleted, present)) return rc;
    return cache_->WriteEntry(static_cast<unsigned long>(cacheRow), present ? offset : 0xFFFFFFFFu, 1);
}

long KVQUERY::CacheAppend() {
    long rows = 0;
    if (long rc = CacheRows(rows)) return rc;
    const long current = cacheRow;
    long rc = CacheWriteRow(rows + 1);
    cacheRow = current;
    return rc;
}

const char* KVQUERY::CacheDirectory() const { return cache_ ? cache_->directory.c_str() : ""; }
