// dBASE tables on disk: reading, checking, creating and changing .DBF, .DBT
// and index definition files.  Layer: platform/qe.
//
// Map of this file:
//   byte helpers and messages
//   header checks (ParseHeader)
//   memo files (MemoFile)
//   opening and creating tables
//   decoding and encoding field values
//   writes: insert, update, delete, header
//   index definitions and uniqueness
#include "platform/qe/dbffile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

#include "platform/os/clock.h"
#include "platform/qe/qecodepage.h"
#include "platform/qe/qeconfig.h"
#include "platform/qe/qepath.h"

namespace qe::dbf {

// ---------------------------------------------------------------- helpers

namespace {

// Table and memo headers store numbers low byte first. Putting them together byte by byte gives
// the same result on any host and needs no alignment: the bytes 0x41 0x01 read as 0x0141, which is
// 321.
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to 32 unsigned bits before it is shifted, since a top byte of 0x80 or more
// shifted as a plain int would run into the sign bit.
uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The sibling of a table file with another extension, found without regard
// to case; the spelling to create follows the case of the table's extension.
std::string SiblingPath(const std::string& path, const char* upperExt, bool* exists) {
    std::string dir = DirectoryOf(path);
    std::string base = BaseNameOf(path);
    size_t dot = base.rfind('.');
    std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    std::string ext = upperExt;
    // The first letter of the table's own extension decides the case: orders.dbf gets orders.tix,
    // while ORDERS.DBF and a name without an extension keep the upper-case form. It matters only
    // for a file still to be created, because an existing sibling is returned in the spelling
    // found on disk.
    bool lower = dot != std::string::npos && dot + 1 < base.size() && base[dot + 1] >= 'a' && base[dot + 1] <= 'z';
    if (lower)
        for (char& c : ext)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::string found;
    *exists = FindEntryNoCase(dir, stem + ext, &found);
    return JoinPath(dir, *exists ? found : stem + ext);
}

// The date of the last change in a table header: year - 1900, month, day.
void PutToday(unsigned char* p) {
    os::DateTime now = os::Now();
    // The year has one byte in the header, so it is capped at 255 (the year 2155) instead of
    // wrapping round to 1900.
    p[0] = static_cast<unsigned char>(std::min(now.year - 1900, 255L));
    p[1] = static_cast<unsigned char>(now.month);
    p[2] = static_cast<unsigned char>(now.day);
}

// An empty range is not a number, so the result for n = 0 is false. Callers rely on a true result
// before they hand the same bytes to Num.
bool IsDigits(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return n > 0;
}

// The month indexes the table directly, so it must be 1 to 12 on entry. February has 29 days in
// 2000, which 400 divides, and 28 in 1900.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The month range is tested before DaysInMonth is called; the order of the conditions is what
// keeps the table lookup inside its bounds.
bool ValidDate(int y, int m, int d) { return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m); }

// A D field that holds no date: blanks (or zero bytes), or the eight zeros
// some writers put there.
bool BlankDate(const char* p) {
    // Both properties are followed through all eight bytes, so a mixture of blanks and zero bytes
    // still counts as blank, while a mixture of blanks and the digit 0 does not and is left for
    // the caller to judge.
    bool blank = true, zeros = true;
    for (int k = 0; k < 8; ++k) {
        blank = blank && (p[k] == ' ' || p[k] == '\0');
        zeros = zeros && p[k] == '0';
    }
    return blank || zeros;
}

// Does no checking of its own: callers make sure with IsDigits that the bytes are digits, and pass
// at most four of them, so the int cannot overflow.
int Num(const char* p, size_t n) {
    int v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

const char kIndexMagic[] = "TABULYST INDEXES 1 ";  // then 20 digits and a line feed
// sizeof counts the terminating zero byte, hence the - 1. The first line is 19 characters of mark,
// 20 digits and a line feed, 40 bytes in all, and the counter starts at byte 19.
constexpr size_t kIndexHeaderLength = sizeof kIndexMagic - 1 + 20 + 1;
// LoadIndexes reads the whole file into memory, so a size above 1 MiB is refused before anything
// is allocated for it.
constexpr uint64_t kIndexFileLimit = 1 << 20;

} // namespace

Failure Table::Fail(long native, const std::string& message) const { return MakeFailure(native, message); }

// ---------------------------------------------------------------- header checks

namespace {
// Kept apart from the name so that a default set to an empty name differs from no default set at
// all.
bool g_codePageSet = false;
std::string g_defaultCodePage;
} // namespace

// A null pointer withdraws the override, after which DefaultCodePage consults the configuration
// again. A pointer to an empty string is an override like any other.
void SetDefaultCodePage(const std::string* codePage) {
    g_codePageSet = codePage != nullptr;
    g_defaultCodePage = codePage ? *codePage : std::string();
}

// The override set in the process comes first, then the CodePage entry of the configuration. A
// missing entry and one that names no known code page both give the empty name instead of an
// error.
std::string DefaultCodePage() {
    if (g_codePageSet) return g_defaultCodePage;
    std::string setting;
    bool ok = false;
    if (!OdbcIniValue("QEDBF", "CodePage", &setting)) return "";
    std::string named = CodePageOfCpgText(setting, &ok);
    return ok ? named : "";
}

// Checks everything the rest of the code takes for granted about a table's layout. header holds
// the start of the file and fileSize its full length, so that claims in the header can be compared
// with what is there. The results are filled in as the checks go on; after a false return they may
// be partly set and must not be used.
bool ParseHeader(const std::string& path, const std::string& header, uint64_t fileSize, uint8_t* version,
                 uint32_t* recordCount, uint16_t* headerLength, uint16_t* recordLength, std::vector<Field>* fields,
                 Failure* failure) {
    const std::string damaged = "The table '" + path + "' is damaged: ";
    auto fail = [&](const std::string& why) {
        *failure = MakeFailure(DBF_ERR_DAMAGED, damaged + why + ".");
        return false;
    };
    if (header.size() < 32 || fileSize < 32) return fail("the file is shorter than a table header (32 bytes)");
    const unsigned char* h = reinterpret_cast<const unsigned char*>(header.data());
    *version = h[0];
    // The low three bits carry the version number 3; the higher ones are flags for memo files and
    // the like. So 0x03, 0x83 and 0x8B pass, while 0xF5, whose low bits give 5, is refused.
    if ((h[0] & 7) != 3) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "its version byte 0x%02X is not that of a dBASE table", h[0]);
        return fail(buf);
    }
    *recordCount = Get32(h + 4);
    *headerLength = Get16(h + 8);
    *recordLength = Get16(h + 10);
    // The smallest header is 65 bytes: the fixed part of 32, one field descriptor of 32 and the
    // end mark.
    if (*headerLength < 32 + 32 + 1)
        return fail("its header length " + std::to_string(*headerLength) + " leaves no room for a field");
    // Tested before the length of the bytes in hand, so that a truncated file is reported with its
    // real size and the next message is left for a read that came back short.
    if (*headerLength > fileSize)
        return fail("its header length " + std::to_string(*headerLength) + " lies past the end of the file (" +
                    std::to_string(fileSize) + " bytes)");
    if (header.size() < *headerLength) return fail("the header could not be read whole");
    fields->clear();
    // Byte 0 of a record is the deletion mark, so the first field begins at offset 1. The same
    // variable ends up as the full record length, which is compared with the header below.
    uint32_t offset = 1;
    size_t pos = 32;
    for (;;) {
        if (pos >= *headerLength) return fail("its field descriptors have no end mark (0x0D)");
        // The end mark is looked for before the check that 32 bytes remain, because the mark takes
        // one byte and normally is the last one of the header.
        if (h[pos] == 0x0D) {
            // The mark ends the header: a header length past it would shift
            // every record.  Zero bytes after it are padding some writers add.
            for (size_t k = pos + 1; k < *headerLength; ++k)
                if (h[k] != 0)
                    return fail("its header length " + std::to_string(*headerLength) +
                                " does not end at the field descriptors' end mark (byte " + std::to_string(pos + 1) +
                                ")");
            break;
        }
        if (pos + 32 > *headerLength) return fail("its field descriptors run past the header");
        const unsigned char* d = h + pos;
        Field f;
        size_t len = 0;
        while (len < 11 && d[len] != 0) ++len;
        // A name of the full 11 bytes has no terminator, so the length found above is passed along
        // instead of treating the bytes as a C string.
        f.name.assign(reinterpret_cast<const char*>(d), len);
        while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
        f.type = static_cast<char>(d[11]);
        if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 'a' + 'A');
        f.width = d[16];
        f.decimals = d[17];
        std::string label = "field " + std::to_string(fields->size() + 1) + " ('" + f.name + "')";
        if (f.name.empty()) return fail("field " + std::to_string(fields->size() + 1) + " has no name");
        // strchr also finds the terminating zero of its string, so a type byte of 0 would count as
        // known without the second test.
        if (!std::strchr("CNFDLM", f.type) || f.type == 0)
            return fail(label + " has the type '" + std::string(1, f.type) + "', which dBASE tables do not have");
        // With the width byte 44 and the decimals byte 1 the field is 44 + 256 = 300 bytes wide.
        // Clearing the decimals afterwards keeps later code from reading them as fraction digits.
        if (f.type == 'C' && f.decimals) {
            // Clipper keeps the high byte of a wide character field here.
            f.width |= static_cast<uint32_t>(f.decimals) << 8;
            f.decimals = 0;
        }
        if (f.width == 0) return fail(label + " has the width 0");
        if ((f.type == 'D' && f.width != 8) || (f.type == 'L' && f.width != 1) || (f.type == 'M' && f.width != 10))
            return fail(label + " has the width " + std::to_string(f.width) + ", which its type does not allow");
        // Later code lays out a number from width and decimals together. A width of 5 with 4
        // decimals still passes here; CheckSpecs is stricter about the tables made by this code.
        if ((f.type == 'N' || f.type == 'F') && f.decimals >= f.width)
            return fail(label + " has more decimals than its width");
        // Fields are looked up by name without regard to case and the first match wins, so a
        // second field of the same name could not be reached.
        for (const Field& other : *fields)
            if (EqualsNoCase(other.name, f.name)) return fail("two fields are named '" + f.name + "'");
        f.offset = offset;
        offset += f.width;
        fields->push_back(f);
        pos += 32;
    }
    if (fields->empty()) return fail("it has no fields");
    // This equality is what lets View, Decode and EncodeField add a field's offset to a record
    // pointer without a bounds check: the last field ends exactly where the record ends.
    if (offset != *recordLength)
        return fail("its record length " + std::to_string(*recordLength) + " does not match its fields (" +
                    std::to_string(offset) + " bytes)");
    // Worked out in 64 bits, since a 32-bit count times a 16-bit length does not fit in 32. Bytes
    // after the last record are allowed, as the end-of-file mark is one of them. The division in
    // the message is sound because a record length that matched its fields is at least 2.
    uint64_t needed = static_cast<uint64_t>(*headerLength) + static_cast<uint64_t>(*recordCount) * *recordLength;
    if (needed > fileSize)
        return fail("it claims " + std::to_string(*recordCount) + " records, but the file holds only " +
                    std::to_string((fileSize - *headerLength) / *recordLength));
    return true;
}

// ---------------------------------------------------------------- memo files

bool MemoFile::Open(const std::string& path, MemoStyle style, bool forWriting, Failure* failure) {
    // The form must be known before RefreshHeader runs, which reads a block size from the header
    // only for the dBASE IV form.
    style_ = style;
    if (!file_.Open(path, forWriting, failure)) {
        // The native code becomes that of a memo problem, while the message of the file layer
        // stays and still says what went wrong.
        failure->native = DBF_ERR_MEMO;
        return false;
    }
    return RefreshHeader(failure);
}

// Makes a memo file that holds nothing but its header. The header is a full 512 bytes, so with
// blocks of that size the first memo goes to block 1.
bool MemoFile::Create(const std::string& path, MemoStyle style, const std::string& tableName, Failure* failure) {
    style_ = style;
    blockSize_ = 512;
    nextFree_ = 1;
    if (!file_.Create(path, failure)) return false;
    unsigned char header[512] = {};
    Put32(header, 1);
    if (style == MemoStyle::Dbase4) {
        // The header keeps up to eight characters of the table name; a shorter one is followed by
        // the zero bytes the array starts with.
        std::string stem = UpperAscii(tableName).substr(0, 8);
        std::memcpy(header + 8, stem.data(), stem.size());
        Put16(header + 20, 512);
    }
    return file_.WriteAt(0, header, sizeof header, failure);
}

// Takes the next free block and the block size from disk again. It runs when the file is opened,
// again once the write lock is held, because another user may have appended in the meantime, and
// when Invalidate drops what is cached.
bool MemoFile::RefreshHeader(Failure* failure) {
    unsigned char h[24] = {};
    size_t got = 0;
    if (!file_.ReadAt(0, h, sizeof h, &got, failure)) return false;
    // Four bytes are enough to go on, since the next-block number is all that the dBASE III form
    // needs. The block size at byte 20 is read only when at least 22 bytes came back.
    if (got < 4) {
        *failure = MakeFailure(DBF_ERR_MEMO, "The memo file '" + file_.Path() + "' is damaged: it has no header.");
        return false;
    }
    nextFree_ = Get32(h);
    blockSize_ = 512;
    if (style_ == MemoStyle::Dbase4 && got >= 22) {
        // dBASE sets the block size in steps of 64 bytes; none (0) is the
        // default.  Any other size would put every memo at the wrong place,
        // for reading here and for the program that wrote the file.
        uint16_t size = Get16(h + 20);
        if (size != 0 && (size < 64 || size % 64 != 0)) {
            *failure = MakeFailure(DBF_ERR_MEMO, "The memo file '" + file_.Path() + "' is damaged: its block size " +
                                                     std::to_string(size) + " is not a multiple of 64 bytes.");
            return false;
        }
        if (size != 0) blockSize_ = size;
    }
    return true;
}

// Looks for two signs of the newer form: a block size at byte 20 that is a multiple of 512, or the
// mark of a dBASE IV memo where the first block begins. A read that fails counts as no sign. Load
// asks this only when the version byte says dBASE III.
bool MemoFile::HasDbase4Form() const {
    unsigned char h[24] = {};
    size_t got = 0;
    Failure ignored;
    if (file_.ReadAt(0, h, sizeof h, &got, &ignored) && got >= 22) {
        uint16_t size = Get16(h + 20);
        if (size >= 512 && size % 512 == 0) return true;
    }
    unsigned char mark[4] = {};
    return file_.ReadAt(512, mark, sizeof mark, &got, &ignored) && got == 4 && mark[0] == 0xFF && mark[1] == 0xFF &&
           mark[2] == 0x08 && mark[3] == 0x00;
}

// Returns the raw bytes of a memo, not yet converted from the table's code page. The block number
// comes from a record and is checked against the file before it is followed.
bool MemoFile::Read(uint32_t block, std::string* text, Failure* failure) const {
    text->clear();
    uint64_t size = 0;
    if (!file_.Size(&size, failure)) return false;
    // Widened before the multiplication, because a large block number times the block size can
    // pass 4 GiB.
    uint64_t offset = static_cast<uint64_t>(block) * blockSize_;
    // The first 512 bytes are the file's header, whatever the block size.
    if (offset < 512 || offset >= size) {
        *failure = MakeFailure(DBF_ERR_MEMO, "The memo file '" + file_.Path() + "' is damaged: block " +
                                          std::to_string(block) +
                                          (offset < 512 ? " lies inside its header." : " lies past its end."));
        return false;
    }
    if (style_ == MemoStyle::Dbase4) {
        unsigned char h[8];
        size_t got = 0;
        if (!file_.ReadAt(offset, h, 8, &got, failure)) return false;
        if (got == 8 && h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00) {
            // The stored length includes the 8 bytes of the block header. A smaller value is
            // refused first, since length - 8 would otherwise wrap round to a huge size. The sum
            // with offset is made in 64 bits and cannot wrap.
            uint32_t length = Get32(h + 4);
            if (length < 8 || offset + length > size) {
                *failure =
                    MakeFailure(DBF_ERR_MEMO, "The memo file '" + file_.Path() + "' is damaged: the memo at block " +
                                                  std::to_string(block) + " runs past its end.");
                return false;
            }
            text->resize(length - 8);
            if (!file_.ReadAt(offset + 8, text->data(), text->size(), &got, failure)) return false;
            text->resize(got);
            return true;
        }
        // A block without the dBASE IV mark holds a memo in the older form.
    }
    // The older form stores no length, so the text is gathered in pieces until the byte 0x1A. For
    // a memo of 700 bytes the first piece gives 512 and the second finds the mark after 188. If
    // the file ends first, what was read up to there is the memo.
    char chunk[512];
    for (;;) {
        size_t got = 0;
        if (!file_.ReadAt(offset, chunk, sizeof chunk, &got, failure)) return false;
        const void* end = std::memchr(chunk, 0x1A, got);
        if (end) {
            text->append(chunk, static_cast<const char*>(end) - chunk);
            return true;
        }
        text->append(chunk, got);
        if (got < sizeof chunk) return true;
        offset += got;
    }
}

// Adds a memo at the end of the file and returns its block number. Existing blocks are not reused:
// a changed memo gets a new block, and the record is then pointed at it. Both writes go through
// the journal, so a roll-back covers them.
bool MemoFile::Append(const std::string& text, uint32_t* block, Journal& journal, Failure* failure) {
    // The size is rounded up to whole blocks. A file of 1100 bytes with 512-byte blocks gives
    // block 3, even if the header says 2. With 64-byte blocks a file holding just its 512-byte
    // header gives block 8, which is the first offset that Read accepts.
    uint64_t size = 0;
    if (!file_.Size(&size, failure)) return false;
    // Never below the end of the file, whatever the header says, so that a
    // stale next-block number can never overwrite a memo.
    uint64_t start = std::max<uint64_t>({nextFree_, (size + blockSize_ - 1) / blockSize_, 1});
    std::string data;
    if (style_ == MemoStyle::Dbase3) {
        // In this form the byte 0x1A ends the text, so a text that contains it would be cut short
        // when read back. It is refused before anything is written.
        if (text.find('\x1A') != std::string::npos) {
            *failure = MakeFailure(DBF_ERR_BAD_VALUE, "The memo file '" + file_.Path() +
                                                   "' (dBASE III form) cannot hold a text with the byte 0x1A.");
            return false;
        }
        data = text + "\x1A\x1A";
    } else {
        unsigned char h[8] = {0xFF, 0xFF, 0x08, 0x00};
        // The limit leaves room for the 8 header bytes added below: even the longest text allowed
        // gives a length that fits the 32-bit field.
        if (text.size() > 0xFFFFFFF0u) {
            *failure =
                MakeFailure(DBF_ERR_TOO_WIDE, "A memo text of " + std::to_string(text.size()) + " bytes is too long.");
            return false;
        }
        // A text of 5 bytes is stored with the length 13. Together with its header and the two
        // separators it takes 15 bytes, which are then filled up to one whole block.
        Put32(h + 4, static_cast<uint32_t>(text.size() + 8));
        data.assign(reinterpret_cast<const char*>(h), 8);
        // The length counts the header; two unit separators end the text for
        // readers that read past it.
        data += text;
        data += "\x1F\x1F";
        data.resize((data.size() + blockSize_ - 1) / blockSize_ * blockSize_, '\0');
    }
    // The dBASE III form is not padded, so the count is rounded up here: 300 bytes of text and two
    // end marks take one block of 512.
    uint64_t blocks = (data.size() + blockSize_ - 1) / blockSize_;
    // Keeps the file below 4 GiB, which also guarantees that the block number and the next free
    // one fit their 32-bit fields.
    if ((start + blocks) * blockSize_ >= 0xFFFFFFFFull) {
        *failure = MakeFailure(DBF_ERR_TOO_WIDE, "The memo file '" + file_.Path() + "' is full.");
        return false;
    }
    // The memo goes in before the header's next-block number is moved past it. The member
    // nextFree_ changes between the two writes; if the second one fails, RefreshHeader brings it
    // back in line with the disk.
    if (!journal.Write(file_, start * blockSize_, data.data(), data.size(), failure)) return false;
    nextFree_ = static_cast<uint32_t>(start + blocks);
    unsigned char next[4];
    Put32(next, nextFree_);
    if (!journal.Write(file_, 0, next, 4, failure)) return false;
    *block = static_cast<uint32_t>(start);
    return true;
}

// ---------------------------------------------------------------- opening and creating

std::string Table::name() const {
    std::string base = BaseNameOf(path_);
    size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// The comparison is with names already converted to UTF-8 by LoadCodePage. Callers must deal with
// -1 before they use the result as an index.
int Table::FieldIndex(const std::string& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (EqualsNoCase(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
}

// Hands out a table only when every step succeeded. A leftover journal is settled before Load,
// because undoing it may rewrite the very header that Load is about to parse.
std::unique_ptr<Table> Table::Open(const std::string& path, Failure* failure) {
    std::unique_ptr<Table> t(new Table());
    t->path_ = path;
    if (!t->file_.Open(path, true, failure)) return nullptr;
    bool exists = false;
    t->disk_.SetPath(SiblingPath(path, ".TBJ", &exists));
    if (exists && !t->SettleJournal(failure)) return nullptr;
    if (!t->Load(failure)) return nullptr;
    return t;
}

// Undoes what a dead writer left behind. The caller must hold the write lock, as SettleJournal and
// LockForWrite do. An open disk_ is the journal of this table's own running change, not a
// leftover, and is left alone.
bool Table::RecoverJournal(Failure* failure) {
    if (disk_.IsOpen() || !IsRegularFile(disk_.path())) return true;
    if (DiskJournal::Recover(disk_.path(), failure)) return true;
    failure->native = DBF_ERR_DAMAGED;
    failure->message = "The table '" + path_ + "' was left half-changed by a program that ended, and the change " +
                       "could not be undone: " + failure->message;
    return false;
}

// Lets a mere reader put a half-changed table right. With no journal there, or with the write lock
// already held by this object, there is nothing to do, and that counts as success.
bool Table::SettleJournal(Failure* failure) {
    if (writeLocked_ || !IsRegularFile(disk_.path()) || !DiskJournal::IsJournal(disk_.path())) return true;
    if (file_.ReadOnly()) {
        *failure = Fail(DBF_ERR_READ_ONLY, "The table '" + path_ + "' was left half-changed by a program that " +
                                               "ended; it can be set right only by a user who may write it.");
        return false;
    }
    // Without the lock at once, a writer is at work and the journal is its.
    Failure busy;
    // The timeout of 0 means an attempt without waiting. Opening a table therefore does not stall
    // behind a writer that is busy with it.
    if (!file_.Lock(kWriteLockOffset, 1, true, 0, &busy)) return true;
    bool ok = RecoverJournal(failure);
    file_.Unlock(kWriteLockOffset, 1);
    return ok;
}

// Ties the table file, the memo file and the index file to the one journal of the table, so that a
// change spread over the three can be undone as a whole. The index file is registered even while
// it is not open, since WriteIndexFile may create it later.
void Table::GuardFiles(Journal& journal) {
    journal.Guard(file_, &disk_);
    if (memo_) journal.Guard(memo_->file(), &disk_);
    journal.Guard(indexFile_, &disk_);
}

// Builds the table's state in an order that later steps depend on: the layout, then the code page
// that turns field names into UTF-8, then the memo file, and last the indexes, whose columns are
// looked up by those names.
bool Table::Load(Failure* failure) {
    uint64_t size = 0;
    if (!file_.Size(&size, failure) || !file_.Stamp(&openedStamp_, failure)) return false;
    std::string header(32, '\0');
    size_t got = 0;
    if (!file_.ReadAt(0, header.data(), header.size(), &got, failure)) return false;
    header.resize(got);
    if (got == 32) {
        // The fixed part is read first because it holds the full header length. If that length is
        // implausible, the 32 bytes go to ParseHeader as they are, and it reports the exact fault.
        uint16_t length = Get16(reinterpret_cast<const unsigned char*>(header.data()) + 8);
        if (length > 32 && length <= size) {
            header.resize(length);
            if (!file_.ReadAt(0, header.data(), header.size(), &got, failure)) return false;
            header.resize(got);
        }
    }
    if (!ParseHeader(path_, header, size, &version_, &recordCount_, &headerLength_, &recordLength_, &fields_, failure))
        return false;
    // The fixed part is kept: LoadCodePage takes the language-driver byte 29 from it, and
    // WriteHeaderCount starts from its first 8 bytes.
    headerBytes_ = header.substr(0, 32);
    if (!LoadCodePage(failure)) return false;

    bool hasMemo = false;
    for (const Field& f : fields_) hasMemo = hasMemo || f.type == 'M';
    if (hasMemo) {
        bool exists = false;
        memoPath_ = SiblingPath(path_, ".DBT", &exists);
        if (!exists) {
            *failure =
                MakeFailure(DBF_ERR_MEMO, "The memo file '" + memoPath_ + "' of table '" + path_ + "' is missing.");
            return false;
        }
        // Bit 0x08 of the version byte stands for a dBASE IV memo file. So 0x8B gives the newer
        // form, while 0x83, and 0x03 with a memo field, give the older one.
        MemoStyle style = version_ == 0x83 || !(version_ & 0x08) ? MemoStyle::Dbase3 : MemoStyle::Dbase4;
        memo_ = std::make_unique<MemoFile>();
        // The memo file is opened for writing only if the table file is writable. Its stamp is
        // taken at once, so that SameFilesAtPaths can later tell whether another file has taken
        // its place.
        if (!memo_->Open(memoPath_, style, !file_.ReadOnly(), failure) || !memo_->file().Stamp(&memoStamp_, failure))
            return false;
        // A dBASE III version byte over a dBASE IV memo file would read every
        // memo as its block header; neither form can be trusted then.
        if (style == MemoStyle::Dbase3 && memo_->HasDbase4Form()) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%02X", version_);
            *failure = MakeFailure(DBF_ERR_DAMAGED, "The table '" + path_ + "' is damaged: its version byte " + buf +
                                                        " says dBASE III, but its memo file '" + memoPath_ +
                                                        "' is in the dBASE IV form.");
            return false;
        }
    }
    return ReloadIndexesIfChanged(failure);
}

// Compares device and inode, not size or time, so ordinary writes do not matter. A table that was
// deleted and made again, or replaced by a rename, counts as different, and so does a path that no
// longer exists.
bool Table::SameFilesAtPaths() const {
    auto same = [](const std::string& path, const FileStamp& opened) {
        FileStamp now;
        return StampOfPath(path, &now) && now.device == opened.device && now.inode == opened.inode;
    };
    return same(path_, openedStamp_) && (!memo_ || same(memoPath_, memoStamp_));
}

std::string Table::CodePageFilePath() const {
    bool exists = false;
    std::string path = SiblingPath(path_, ".CPG", &exists);
    return exists ? path : std::string();
}

// The language-driver byte in the header decides when it is not 0. Otherwise the process default
// applies, unless a .CPG file beside the table names a known code page. A .CPG file that cannot be
// read or understood is passed over, not reported.
bool Table::LoadCodePage(Failure* failure) {
    uint8_t driver = static_cast<uint8_t>(headerBytes_[29]);
    codePage_ = CodePageOfLanguageDriver(driver);
    if (driver == 0) {
        codePage_ = DefaultCodePage();
        bool exists = false;
        std::string cpg = SiblingPath(path_, ".CPG", &exists);
        File file;
        Failure ignored;
        if (exists && file.Open(cpg, false, &ignored)) {
            char text[64];
            size_t got = 0;
            bool ok = false;
            if (file.ReadAt(0, text, sizeof text, &got, &ignored)) {
                std::string named = CodePageOfCpgText(std::string(text, got), &ok);
                if (ok) codePage_ = named;
            }
        }
    }
    // Field names are stored in the same code page as the texts. Converting them here also shows
    // at once, before any record is read, that the code page cannot be used on this system.
    for (Field& f : fields_) {
        std::string name;
        if (!ToUtf8(codePage_, f.name, &name)) {
            *failure = MakeFailure(DBF_ERR_DAMAGED, "The code page " + codePage_ + " of table '" + path_ +
                                                        "' cannot be read on this system.");
            return false;
        }
        f.name = name;
    }
    return true;
}

// Brings the index list in line with the disk at little cost: no file clears the list, an
// unchanged stamp keeps it along with the key sets built from it, and anything else reads it anew.
// False means the file could not be opened or examined; a damaged list is no failure here.
bool Table::ReloadIndexesIfChanged(Failure* failure) {
    bool exists = false;
    std::string path = SiblingPath(path_, ".TIX", &exists);
    if (!exists) {
        if (indexFile_.IsOpen() || !indexes_.empty()) keysValid_ = false;
        indexFile_.Close();
        indexes_.clear();
        indexDamage_.clear();
        // The path is kept although the file is absent, as it is the spelling WriteIndexFile will
        // use to create it.
        indexPath_ = path;
        indexStampValid_ = false;
        return true;
    }
    // The path can change while the file is open, for instance when it was removed and made again
    // in another letter case. The old stamp then says nothing about the new file.
    if (!indexFile_.IsOpen() || path != indexPath_) {
        indexPath_ = path;
        indexStampValid_ = false;
        if (!indexFile_.Open(indexPath_, !file_.ReadOnly(), failure)) return false;
    }
    FileStamp stamp;
    if (!indexFile_.Stamp(&stamp, failure)) return false;
    if (indexStampValid_ && stamp == indexStamp_) return true;
    indexStamp_ = stamp;
    // The stamp is recorded before the list is parsed, so a damaged file is not parsed again on
    // each call but only once it has changed.
    indexStampValid_ = true;
    Failure damage;
    LoadIndexes(&damage);  // a damaged list refuses writes, not reads
    return true;
}

// Takes the stamp again after a write of our own. Without this, the next ReloadIndexesIfChanged
// would see a changed file, read it again and throw away key sets that are still right.
void Table::NoteIndexFileWritten() {
    Failure ignored;
    indexStampValid_ = indexFile_.IsOpen() && indexFile_.Stamp(&indexStamp_, &ignored);
}

// Applies the limits for tables made here, which are narrower than what ParseHeader accepts from
// other programs. Create depends on them when it copies names and widths into fixed places of the
// header.
bool Table::CheckSpecs(const std::vector<FieldSpec>& specs, Failure* failure) {
    auto fail = [&](const std::string& why) {
        *failure = MakeFailure(DBF_ERR_DEFINITION, why);
        return false;
    };
    if (specs.empty()) return fail("A table needs at least one column.");
    if (specs.size() > 255) return fail("A dBASE table holds at most 255 columns.");
    uint32_t length = 1;
    for (size_t i = 0; i < specs.size(); ++i) {
        const FieldSpec& s = specs[i];
        const std::string& n = s.name;
        // The name has 11 bytes in a field descriptor, one of which is the terminating zero, so 10
        // characters are the most that fit.
        bool good = !n.empty() && n.size() <= 10 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= 'a' && n[0] <= 'z'));
        for (char c : n)
            good = good && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
        if (!good)
            return fail("The column name '" + n +
                        "' is not a dBASE field name (a letter, then up to 9 letters, digits or '_').");
        for (size_t j = 0; j < i; ++j)
            if (EqualsNoCase(specs[j].name, n)) return fail("Two columns are named '" + n + "'.");
        bool width = false;
        switch (s.type) {
        case 'C': width = s.width >= 1 && s.width <= 254 && s.decimals == 0; break;
        case 'N':
        case 'F':
            // Decimals need room for the point and a digit before it, hence the 2. A width of 5
            // with 3 decimals holds 9.999 and is allowed; a width of 4 with 3 decimals is not.
            width =
                s.width >= 1 && s.width <= 20 && s.decimals <= 15 && (s.decimals == 0 || s.decimals + 2u <= s.width);
            break;
        case 'D': width = s.width == 8 && s.decimals == 0; break;
        case 'L': width = s.width == 1 && s.decimals == 0; break;
        case 'M': width = s.width == 10 && s.decimals == 0; break;
        default: return fail("The column '" + n + "' has a type dBASE tables do not have.");
        }
        if (!width)
            return fail("The column '" + n + "' has a width of " + std::to_string(s.width) + " with " +
                        std::to_string(s.decimals) + " decimals, which its type does not allow.");
        length += s.width;
    }
    if (length > 65535) return fail("The columns need more than 65535 bytes per record.");
    return true;
}

// Makes the table file, a memo file if a column needs one, and the .CPG file. With a journal each
// is noted as created, so that a roll-back can remove it. Without one, the unlink calls at the
// failing steps are the only clean-up.
bool Table::Create(const std::string& path, const std::vector<FieldSpec>& specs, Journal* journal, Failure* failure) {
    if (!CheckSpecs(specs, failure)) return false;
    bool memo = false;
    uint32_t recordLength = 1;
    for (const FieldSpec& s : specs) {
        memo = memo || s.type == 'M';
        recordLength += s.width;
    }
    // Three columns give 32 + 96 + 1 = 129 bytes of header. One byte more is allotted for the
    // end-of-file mark, which directly follows the header while there are no records. The zero
    // fill also supplies the record count of 0.
    uint32_t headerLength = 32 + 32 * static_cast<uint32_t>(specs.size()) + 1;
    std::string bytes(headerLength + 1, '\0');
    unsigned char* h = reinterpret_cast<unsigned char*>(bytes.data());
    // The byte must agree with the memo file made below: bit 0x08 in 0x8B is what makes Load open
    // it in the dBASE IV form.
    h[0] = memo ? 0x8B : 0x03;
    PutToday(h + 1);
    Put16(h + 8, static_cast<uint16_t>(headerLength));
    Put16(h + 10, static_cast<uint16_t>(recordLength));
    for (size_t i = 0; i < specs.size(); ++i) {
        unsigned char* d = h + 32 + 32 * i;
        std::string n = UpperAscii(specs[i].name);
        // No terminator is copied. The descriptor is zero-filled and CheckSpecs allows at most 10
        // characters, so at least one zero byte follows the name.
        std::memcpy(d, n.data(), n.size());
        d[11] = static_cast<unsigned char>(specs[i].type);
        d[16] = static_cast<unsigned char>(specs[i].width);
        d[17] = specs[i].decimals;
    }
    h[headerLength - 1] = 0x0D;
    h[headerLength] = 0x1A;
    const std::string codePage = DefaultCodePage();
    h[29] = LanguageDriverOf(codePage);

    bool memoExists = false;
    std::string memoPath = SiblingPath(path, ".DBT", &memoExists);
    // Checked before any file is made, so a memo file that belongs to something else is refused
    // with nothing to undo and is not touched.
    if (memo && memoExists) {
        *failure = MakeFailure(DBF_ERR_TABLE_EXISTS, "The memo file '" + memoPath + "' already exists.");
        return false;
    }
    File file;
    if (!file.Create(path, failure)) {
        // The general failure is replaced by a clearer one when a file of that name is there; any
        // other reason, such as a missing directory, keeps the message of the file layer.
        if (IsRegularFile(path))
            *failure = MakeFailure(DBF_ERR_TABLE_EXISTS, "The table '" + path + "' already exists.");
        return false;
    }
    // A journal of an earlier table of this name guards nothing of this one.
    bool staleJournal = false;
    std::string journalPath = SiblingPath(path, ".TBJ", &staleJournal);
    // Left in place, it would be taken by the next Table::Open as the trace of a crash and played
    // back. The check that it really is a journal spares an unrelated file that happens to have
    // the name.
    if (staleJournal && DiskJournal::IsJournal(journalPath)) ::unlink(journalPath.c_str());
    bool ok = (!journal || journal->NoteCreated(path, failure)) && file.WriteAt(0, bytes.data(), bytes.size(), failure);
    if (ok && memo) {
        MemoFile m;
        std::string stem = BaseNameOf(path);
        stem = stem.substr(0, stem.rfind('.'));
        ok = m.Create(memoPath, MemoStyle::Dbase4, stem, failure);
        if (ok && journal) ok = journal->NoteCreated(memoPath, failure);
        if (!ok) ::unlink(memoPath.c_str());
    }
    if (ok) {
        // The .cpg file says which code page the texts are in, for the
        // tools that do not read the language-driver byte.
        bool cpgExists = false;
        std::string cpgPath = SiblingPath(path, ".CPG", &cpgExists);
        // A .CPG file without a table is a leftover. It is removed first because the new one may
        // say something else.
        if (cpgExists) ::unlink(cpgPath.c_str());
        // The first two characters of the name are dropped, so a code page named in the form
        // CP1252 is written as 1252.
        std::string text = codePage.empty() ? "UTF-8" : codePage.substr(2);
        File cpg;
        ok = cpg.Create(cpgPath, failure) && (!journal || journal->NoteCreated(cpgPath, failure)) &&
             cpg.WriteAt(0, text.data(), text.size(), failure);
        if (!ok) {
            ::unlink(cpgPath.c_str());
            if (memo) ::unlink(memoPath.c_str());
        }
    }
    // Whatever step failed, the table file goes last. By now the memo file and the .CPG file have
    // been removed by the branch that made them.
    if (!ok) ::unlink(path.c_str());
    return ok;
}

// Reads the parts of the header that other users change and confirms that the layout is still the
// one parsed at opening. LockForWrite calls it under the lock and Invalidate after changes were
// undone. The members are set only after the checks passed, so a failure leaves the old values.
bool Table::Refresh(Failure* failure) {
    unsigned char h[32];
    size_t got = 0;
    if (!file_.ReadAt(0, h, sizeof h, &got, failure)) return false;
    if (got < 32 || h[0] != version_ || Get16(h + 8) != headerLength_ || Get16(h + 10) != recordLength_) {
        *failure = MakeFailure(DBF_ERR_CHANGED, "Another program changed the structure of table '" + path_ +
                                             "'; run the statement again.");
        return false;
    }
    uint64_t size = 0;
    if (!file_.Size(&size, failure)) return false;
    uint32_t count = Get32(h + 4);
    // The same test as in ParseHeader, made again because the count is new. It is done in 64 bits
    // for the same reason.
    if (static_cast<uint64_t>(headerLength_) + static_cast<uint64_t>(count) * recordLength_ > size) {
        uint64_t room = size > headerLength_ ? (size - headerLength_) / recordLength_ : 0;
        *failure =
            MakeFailure(DBF_ERR_DAMAGED, "The table '" + path_ + "' is damaged: it claims " + std::to_string(count) +
                                             " records, but the file holds only " + std::to_string(room) + ".");
        return false;
    }
    // A different count means that records came or went without this object, so it is counted as a
    // change like a write of our own.
    if (count != recordCount_) ++changes_;
    recordCount_ = count;
    headerBytes_.assign(reinterpret_cast<const char*>(h), 32);
    return true;
}

// Reads count records into a buffer that must hold count * recordLength_ bytes. *got may come back
// smaller at the end of the file and counts whole records only, so a record cut short is not
// delivered. Deleted records are included; callers test the first byte.
bool Table::ReadRecords(uint32_t first, uint32_t count, char* buffer, uint32_t* got, Failure* failure) const {
    *got = 0;
    if (first == 0 || count == 0) return true;
    // Record numbers start at 1. With a header of 129 bytes and records of 20, record 3 starts at
    // 129 + 2 * 20 = 169.
    uint64_t offset = headerLength_ + static_cast<uint64_t>(first - 1) * recordLength_;
    size_t bytes = 0;
    if (!file_.ReadAt(offset, buffer, static_cast<size_t>(count) * recordLength_, &bytes, failure)) return false;
    *got = static_cast<uint32_t>(bytes / recordLength_);
    return true;
}

// ---------------------------------------------------------------- values

namespace {

// A stored number: blanks around it, an optional sign, digits with at most
// one point (or comma), and in a field that is not exact an exponent after
// them.  Anything else reads as NULL here: blanks and dBASE's "***" overflow
// marks are that, other bytes damage (NumberIsDamaged).  An exact field gives
// the library's decimal text, digit for digit (in scratch); another gives an
// integer when the number has no fraction and fits, else a real.
void ViewNumber(const char* p, size_t n, bool exact, FieldView* v, char* scratch) {
    size_t b = 0, e = n;
    while (b < e && (p[b] == ' ' || p[b] == '\0')) ++b;
    while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0')) --e;
    // Set first, so that each early return below leaves the field reading as NULL. Whether that is
    // a blank or damage is decided afterwards with NumberIsDamaged.
    v->kind = Value::Null;
    if (b == e) return;
    size_t i = b;
    bool negative = false;
    if (p[i] == '-' || p[i] == '+') negative = p[i++] == '-';
    // From here w0 to w1 marks the digits before the point and f0 to f1 those after it. With no
    // point the second range is empty and starts at w1; with one it starts at w1 + 1.
    size_t w0 = i;
    while (i < e && p[i] >= '0' && p[i] <= '9') ++i;
    size_t w1 = i, f0 = i, f1 = i;
    if (i < e && (p[i] == '.' || p[i] == ',')) {
        f0 = ++i;
        while (i < e && p[i] >= '0' && p[i] <= '9') ++i;
        f1 = i;
    }
    // A sign or a point alone has no digit on either side and is no number.
    if (w0 == w1 && f0 == f1) return;
    if (i != e && !exact && (p[i] == 'E' || p[i] == 'e')) {
        // Some programs write large or small F numbers with an exponent.
        size_t j = i + 1;
        if (j < e && (p[j] == '-' || p[j] == '+')) ++j;
        const size_t d0 = j;
        while (j < e && p[j] >= '0' && p[j] <= '9') ++j;
        // The exponent must have digits and must reach the end of the field. The copy and its
        // terminator must also fit in scratch.
        if (j != e || j == d0 || e - b >= kViewScratch) return;
        std::memcpy(scratch, p + b, e - b);
        scratch[e - b] = '\0';
        // f0 differs from w1 exactly when a point or comma stood there. Writing a point in its
        // place turns a decimal comma into what strtod expects.
        if (f0 != w1) scratch[w1 - b] = '.';
        v->kind = Value::Real;
        v->real = std::strtod(scratch, nullptr);
        return;
    }
    if (i != e) return;
    while (w0 < w1 && p[w0] == '0') ++w0;
    while (f1 > f0 && p[f1 - 1] == '0') --f1;
    // Zeros that carry no value have been cut from both ends, so a number is zero when nothing is
    // left. The sign is then dropped: -0.00 reads as 0.
    bool zero = w0 == w1 && f0 == f1;
    // Eighteen digits fit a 64-bit integer whatever their value. Because trailing zeros of the
    // fraction are already gone, 12.00 arrives here as the integer 12, while 12.50 goes on to
    // become a real.
    if (!exact && f0 == f1 && w1 - w0 <= 18) {
        int64_t x = 0;
        for (size_t k = w0; k < w1; ++k) x = x * 10 + (p[k] - '0');
        v->kind = Value::Integer;
        v->integer = negative ? -x : x;
        return;
    }
    // Builds the shortest plain form: -007.50 becomes -7.5 and .5 becomes 0.5. An exact field
    // returns this text itself; otherwise it is the input for strtod.
    char* out = scratch;
    if (negative && !zero) *out++ = '-';
    if (w0 == w1) *out++ = '0';
    std::memcpy(out, p + w0, w1 - w0);
    out += w1 - w0;
    if (f0 != f1) {
        *out++ = '.';
        std::memcpy(out, p + f0, f1 - f0);
        out += f1 - f0;
    }
    *out = '\0';
    // The view points into scratch and copies nothing, so it holds only as long as the caller's
    // buffer does and until the next use of it.
    v->text = scratch;
    v->length = static_cast<size_t>(out - scratch);
    if (exact) {
        v->kind = Value::Text;
    } else {
        v->kind = Value::Real;
        v->real = std::strtod(scratch, nullptr);
    }
}

// Whether an N or F field that reads as no number holds something other
// than blanks or dBASE's overflow mark (asterisks): bytes that a rewrite of
// the record as NULL would lose.
bool NumberIsDamaged(const char* p, size_t n) {
    // Blanks may surround the asterisks, so a field of two blanks and three asterisks is an
    // overflow mark. A field such as 12A is neither blank nor a mark and counts as damage.
    bool blank = true, stars = true;
    for (size_t k = 0; k < n; ++k) {
        const bool space = p[k] == ' ' || p[k] == '\0';
        blank = blank && space;
        stars = stars && (space || p[k] == '*');
    }
    return !blank && !stars;
}

// Decimal text with exactly `decimals` fraction digits, rounded half away from
// zero; false when the text is not a plain decimal number.
bool RoundDecimalText(const std::string& in, int decimals, std::string* out) {
    // Works on the digits themselves, so no binary rounding creeps in: 2.675 to two decimals keeps
    // the digits 267, sees that the first one dropped is 5, and gives 2.68. The sign is set aside
    // first, which is why halves move away from zero for negative numbers too.
    size_t i = 0;
    bool negative = false;
    if (i < in.size() && (in[i] == '-' || in[i] == '+')) negative = in[i++] == '-';
    std::string whole, fraction;
    bool point = false;
    for (; i < in.size(); ++i) {
        char c = in[i];
        if (c >= '0' && c <= '9')
            (point ? fraction : whole) += c;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    if (whole.empty() && fraction.empty()) return false;
    if (whole.empty()) whole = "0";
    // The first dropped digit alone decides, as the ones after it cannot change which side of the
    // half the number lies on. It must be looked at before resize cuts it off.
    bool up = static_cast<int>(fraction.size()) > decimals && fraction[decimals] >= '5';
    fraction.resize(decimals, '0');
    std::string digits = whole + fraction;
    // Carries from the right through any nines. 9.96 to one decimal starts as the digits 99,
    // becomes 00 with a 1 put in front, and is split again as 10.0.
    if (up) {
        size_t k = digits.size();
        while (k > 0) {
            --k;
            if (digits[k] == '9') {
                digits[k] = '0';
                if (k == 0) digits.insert(digits.begin(), '1');
            } else {
                ++digits[k];
                break;
            }
        }
    }
    // The split is counted from the right, since the carry may have made the whole part one digit
    // longer.
    whole = digits.substr(0, digits.size() - decimals);
    fraction = digits.substr(digits.size() - decimals);
    size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? "0" : whole.substr(nz);
    // A value that rounds to nothing loses its sign: -0.004 to two decimals gives 0.00.
    bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    *out = (negative && !zero ? "-" : "") + whole + (decimals ? "." + fraction : "");
    return true;
}

std::string TrimBlanks(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

} // namespace

// Reads a field without allocating. A false result is not an error: it means that Decode has to
// take over, to convert text, fetch a memo or report damage. The text in the view points into the
// record or into scratch, so both must outlive it, and scratch must hold kViewScratch bytes.
bool Table::View(const char* record, size_t i, FieldView* view, char* scratch) const {
    const Field& f = fields_[i];
    const char* p = record + f.offset;
    size_t w = f.width;
    view->kind = Value::Null;
    switch (f.type) {
    case 'C': {
        size_t end = w;
        while (end > 0 && (p[end - 1] == ' ' || p[end - 1] == '\0')) --end;
        // Bytes below 0x80 are passed through as they are. One byte above that in a table with a
        // code page sends the whole field to the conversion.
        if (!codePage_.empty())
            for (size_t k = 0; k < end; ++k)
                if (static_cast<unsigned char>(p[k]) >= 0x80) return false;   // Decode converts it
        // dBASE fills character fields with blanks, so a field of nothing but blanks cannot be
        // told from an empty one and reads as NULL.
        if (end) {
            view->kind = Value::Text;
            view->text = p;
            view->length = end;
        }
        return true;
    }
    case 'N':
    case 'F':
        ViewNumber(p, w, ExactDecimalField(f), view, scratch);
        return view->kind != Value::Null || !NumberIsDamaged(p, w);   // Decode reports damage
    case 'D': {
        if (BlankDate(p)) return true;
        if (!IsDigits(p, 8)) return false;   // Decode reports it
        int y = Num(p, 4), m = Num(p + 4, 2), d = Num(p + 6, 2);
        if (!ValidDate(y, m, d)) return false;
        // "yyyy-mm-dd 00:00:00.000000"
        std::memcpy(scratch, "0000-00-00 00:00:00.000000", 27);
        // The digits are laid over the template: 20240229 becomes 2024-02-29 00:00:00.000000. The
        // 27 bytes copied above include the terminator, which the length of 26 leaves out.
        std::memcpy(scratch, p, 4);
        std::memcpy(scratch + 5, p + 4, 2);
        std::memcpy(scratch + 8, p + 6, 2);
        view->kind = Value::Text;
        view->text = scratch;
        view->length = 26;
        return true;
    }
    case 'L':
        // The test of p[0] comes first because strchr would match a zero byte with the end of its
        // string. A question mark, a blank or any other byte stays NULL.
        if (p[0] && std::strchr("TtYy", p[0])) view->kind = Value::Integer, view->integer = 1;
        if (p[0] && std::strchr("FfNn", p[0])) view->kind = Value::Integer, view->integer = 0;
        return true;
    default: return false;
    }
}

// Gives a value that owns its bytes, so it may outlive the record buffer. View is tried first, and
// what it could not read is handled or reported below. On failure the value is left NULL and
// failure tells why.
bool Table::Decode(const char* record, size_t i, Value* value, Failure* failure) const {
    const Field& f = fields_[i];
    const char* p = record + f.offset;
    size_t w = f.width;
    *value = Value();
    char scratch[kViewScratch];
    FieldView view;
    if (View(record, i, &view, scratch)) {
        switch (view.kind) {
        case Value::Integer: *value = Value::MakeInteger(view.integer); break;
        case Value::Real: *value = Value::MakeReal(view.real); break;
        case Value::Text: *value = Value::MakeText(std::string(view.text, view.length)); break;
        default: break;
        }
        return true;
    }
    switch (f.type) {
    case 'C': {
        size_t end = w;
        while (end > 0 && (p[end - 1] == ' ' || p[end - 1] == '\0')) --end;
        std::string text;
        if (!ToUtf8(codePage_, std::string(p, end), &text)) {
            *failure = MakeFailure(DBF_ERR_DAMAGED, "The code page " + codePage_ + " of table '" + path_ +
                                                        "' cannot be read on this system.");
            return false;
        }
        if (end) *value = Value::MakeText(std::move(text));
        return true;
    }
    case 'N':
    case 'F':
        *failure = MakeFailure(DBF_ERR_DAMAGED, "The table '" + path_ + "' is damaged: the number field '" + f.name +
                                                    "' holds '" + std::string(p, w) + "', not a number.");
        return false;
    case 'D':
        // View reads every date that is one; these bytes are none.  Read as
        // no date, they would be blank in the record that an edit of another
        // field writes anew: the table is damaged instead.
        *failure = MakeFailure(DBF_ERR_DAMAGED, "The table '" + path_ + "' is damaged: the date field '" + f.name +
                                                    "' holds '" + std::string(p, w) + "', not a date.");
        return false;
    case 'M': {
        size_t b = 0, e = w;
        while (b < e && (p[b] == ' ' || p[b] == '\0')) ++b;
        while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0')) --e;
        if (b == e) return true;
        // The number may stand anywhere in the field with blanks or zero bytes around it. Anything
        // but digits between them is damage, because following a guessed block would return
        // somebody else's text.
        if (!IsDigits(p + b, e - b)) {
            *failure = MakeFailure(DBF_ERR_MEMO, "The table '" + path_ + "' is damaged: the memo field '" + f.name +
                                              "' holds '" + std::string(p + b, e - b) + "', not a block number.");
            return false;
        }
        uint64_t block = 0;
        // The field is 10 bytes wide, so the number is at most 9999999999. That fits 64 bits, and
        // the range check below catches what does not fit a block number.
        for (size_t k = b; k < e; ++k) block = block * 10 + static_cast<uint64_t>(p[k] - '0');
        if (block == 0) return true;
        if (block > 0xFFFFFFFFu || !memo_) {
            *failure = MakeFailure(DBF_ERR_MEMO, "The table '" + path_ + "' is damaged: the memo field '" + f.name +
                                              "' points past its memo file.");
            return false;
        }
        std::string text;
        if (!memo_->Read(static_cast<uint32_t>(block), &text, failure)) return false;
        std::string converted;
        if (!ToUtf8(codePage_, text, &converted)) {
            *failure = MakeFailure(DBF_ERR_DAMAGED, "The code page " + codePage_ + " of table '" + path_ +
                                                        "' cannot be read on this system.");
            return false;
        }
        // An empty memo reads as NULL, as a blank character field does.
        if (!converted.empty()) *value = Value::MakeText(std::move(converted));
        return true;
    }
    }
    return true;
}

// Writes one field into a record in its stored form, exactly w bytes at out. A memo's text is not
// stored here but handed back in memo, and the field stays blank until WriteMemos fills in the
// block number. On failure part of the field may already be overwritten, so callers work on a copy
// of the record.
bool Table::EncodeField(const Field& f, const Value& v, char* out, std::string* memo, Failure* failure) const {
    size_t w = f.width;
    // The blanks are the padding for short values and at the same time the stored form of NULL,
    // which is why the branches below can simply return for an empty value.
    std::memset(out, ' ', w);
    auto tooWide = [&](const std::string &what) {
        *failure = MakeFailure(DBF_ERR_TOO_WIDE,
                               "The value '" + what + "' does not fit the field '" + f.name + "' of table '" + name() +
                                   "' (" + std::to_string(w) + " bytes" +
                                   (f.decimals ? ", " + std::to_string(f.decimals) + " decimals" : "") + ").");
        return false;
    };
    auto badValue = [&](const char *kind) {
        *failure = MakeFailure(DBF_ERR_BAD_VALUE, "The value '" + ValueToText(v) + "' is not " + kind + " (field '" +
                                                      f.name + "' of table '" + name() + "').");
        return false;
    };
    // Text goes into the file's code page; a character it cannot hold is
    // refused rather than written as something else.
    auto inCodePage = [&](const std::string& utf8, std::string* out) {
        std::string bad;
        // A blob is written byte for byte and skips the conversion, since its bytes are not text
        // in any code page.
        if (v.kind == Value::Blob || FromUtf8(codePage_, utf8, out, &bad)) {
            if (v.kind == Value::Blob) *out = utf8;
            return true;
        }
        *failure = MakeFailure(DBF_ERR_BAD_VALUE, "The character '" + bad + "' cannot be written in code page " +
                                                      codePage_ + " (field '" + f.name + "' of table '" + name() +
                                                      "').");
        return false;
    };
    if (v.IsNull()) {
        // A logical field has its own mark for an unknown value; View reads it back as NULL.
        if (f.type == 'L') out[0] = '?';
        return true;
    }
    switch (f.type) {
    case 'C': {
        std::string utf8 = v.kind == Value::Text || v.kind == Value::Blob ? v.bytes : ValueToText(v);
        std::string text;
        if (!inCodePage(utf8, &text)) return false;
        // The width is compared after the conversion, because it counts bytes in the file. An
        // accented letter takes two bytes in UTF-8 but one in a single-byte code page.
        if (text.size() > w) return tooWide(utf8);
        std::memcpy(out, text.data(), text.size());
        return true;
    }
    case 'N':
    case 'F': {
        std::string text;
        if (v.kind == Value::Integer) {
            // Goes through text and not a double, so large integers keep their digits. With 2
            // decimals the integer 5 is written as 5.00.
            if (!RoundDecimalText(std::to_string(v.integer), f.decimals, &text)) return badValue("a number");
        } else if (v.kind == Value::Real) {
            if (!std::isfinite(v.real)) return badValue("a number");
            char buf[400];
            std::snprintf(buf, sizeof buf, "%.*f", f.decimals, v.real);
            // The digits are already rounded by the format. This pass brings them into the common
            // form, for example turning -0.00 into 0.00.
            if (!RoundDecimalText(buf, f.decimals, &text)) return badValue("a number");
        } else {
            std::string in = TrimBlanks(v.bytes);
            if (in.empty()) return true;
            if (!RoundDecimalText(in, f.decimals, &text)) {
                // Exponent forms: read them as a double.
                char* end = nullptr;
                double d = std::strtod(in.c_str(), &end);
                // Reached when the text is no plain decimal. The whole text must be consumed, the
                // result finite and an exponent letter present, so 1.5e3 is taken as 1500 while
                // inf is refused.
                if (!end || *end || !std::isfinite(d) || in.find_first_of("eE") == std::string::npos)
                    return badValue("a number");
                char buf[400];
                std::snprintf(buf, sizeof buf, "%.*f", f.decimals, d);
                if (!RoundDecimalText(buf, f.decimals, &text)) return badValue("a number");
            }
        }
        // Tested after the rounding, which can add a digit: 999.995 in a field of width 6 with 2
        // decimals becomes 1000.00, seven characters, and is refused instead of being cut.
        if (text.size() > w) return tooWide(text);
        // Numbers are aligned to the right, with the blanks from the start of the method before
        // them.
        std::memcpy(out + (w - text.size()), text.data(), text.size());
        return true;
    }
    case 'D': {
        if (v.kind != Value::Text) return badValue("a date");
        std::string t = TrimBlanks(v.bytes);
        if (t.empty()) return true;
        const char* p = t.c_str();
        int y = 0, m = 0, d = 0;
        // Two spellings are accepted: eight digits, or year, month and day parted twice by the
        // same sign, - or /. In the second a time may follow after a blank or a T; it is dropped,
        // as the field has no place for it.
        if (t.size() == 8 && IsDigits(p, 8)) {
            y = Num(p, 4), m = Num(p + 4, 2), d = Num(p + 6, 2);
        } else if (t.size() >= 10 && IsDigits(p, 4) && IsDigits(p + 5, 2) && IsDigits(p + 8, 2) &&
                   std::strchr("-/", p[4]) && p[7] == p[4] && (t.size() == 10 || t[10] == ' ' || t[10] == 'T')) {
            y = Num(p, 4), m = Num(p + 5, 2), d = Num(p + 8, 2);
        } else {
            return badValue("a date");
        }
        if (!ValidDate(y, m, d)) return badValue("a date");
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
        std::memcpy(out, buf, 8);
        return true;
    }
    case 'L': {
        if (v.kind == Value::Integer || v.kind == Value::Real) {
            out[0] = (v.kind == Value::Integer ? v.integer != 0 : v.real != 0) ? 'T' : 'F';
            return true;
        }
        std::string t = UpperAscii(TrimBlanks(v.bytes));
        // Takes the dBASE spelling with points, so that .T. and .F. are read like T and F.
        if (t.size() == 3 && t[0] == '.' && t[2] == '.') t = t.substr(1, 1);
        if (t == "T" || t == "Y" || t == "1" || t == "TRUE" || t == "YES") out[0] = 'T';
        else if (t == "F" || t == "N" || t == "0" || t == "FALSE" || t == "NO") out[0] = 'F';
        else if (t.empty() || t == "?") out[0] = '?';
        else return badValue("a logical value");
        return true;
    }
    case 'M': return inCodePage(v.kind == Value::Text || v.kind == Value::Blob ? v.bytes : ValueToText(v), memo);
    }
    return true;
}

// ---------------------------------------------------------------- writes

bool Table::BuildRecord(char* record, const std::vector<const Value*>& values, bool keepUnset,
                        std::vector<std::pair<size_t, std::string>>* memos, Failure* failure) const {
    // Stands in for values that are absent. Insert passes keepUnset as false, so a field without a
    // value is written as NULL; Update passes true, so such a field keeps its old bytes, including
    // the block number of a memo.
    static const Value null;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const Value* v = i < values.size() ? values[i] : nullptr;
        if (!v && keepUnset) continue;
        std::string memo;
        if (!EncodeField(fields_[i], v ? *v : null, record + fields_[i].offset, &memo, failure)) return false;
        // Memo texts are collected and not yet written, so that the uniqueness check can still
        // refuse the record before the memo file grows. An empty text takes no block and leaves
        // the field blank.
        if (!memo.empty()) memos->emplace_back(i, std::move(memo));
    }
    return true;
}

// Called once the record has passed its checks. Puts each text into the memo file and then its
// block number into the record, which the caller writes afterwards, so a record on disk does not
// point at a memo still to come.
bool Table::WriteMemos(char* record, const std::vector<std::pair<size_t, std::string>>& memos, Journal& journal,
                       Failure* failure) {
    for (const auto& [i, text] : memos) {
        uint32_t block = 0;
        if (!memo_ || !memo_->Append(text, &block, journal, failure)) {
            if (!memo_) *failure = Fail(DBF_ERR_MEMO, "The table '" + path_ + "' has no memo file.");
            return false;
        }
        char buf[16];
        // The largest 32-bit number has 10 digits, which is exactly the width ParseHeader demands
        // of a memo field. Smaller ones are aligned to the right.
        std::snprintf(buf, sizeof buf, "%10u", block);
        std::memcpy(record + fields_[i].offset, buf, 10);
    }
    return true;
}

// Rewrites the first 8 bytes of the header: version, date of change and record count. Update and
// Delete call it with the count unchanged, for the sake of the date.
bool Table::WriteHeaderCount(uint32_t count, Journal& journal, Failure* failure) {
    unsigned char h[8];
    std::memcpy(h, headerBytes_.data(), 8);
    PutToday(h + 1);
    Put32(h + 4, count);
    if (!journal.Write(file_, 0, h, 8, failure)) return false;
    // The copy in memory follows only after the write succeeded, so it keeps matching the file
    // when the write fails.
    std::memcpy(headerBytes_.data(), h, 8);
    return true;
}

// Guards every change. A damaged index list blocks the operations that could add a duplicate,
// since uniqueness cannot be checked then. Delete passes false: removing a record cannot break a
// unique index.
bool Table::CheckWritable(bool indexesNeeded, Failure* failure) const {
    if (!writeLocked_) {
        *failure = Fail(DBF_ERR_READ_ONLY, "The table '" + path_ + "' is not locked for writing.");
        return false;
    }
    if (indexesNeeded && !indexDamage_.empty()) {
        *failure = Fail(DBF_ERR_INDEX_FILE, indexDamage_);
        return false;
    }
    return true;
}

// Fetches a record that is about to be changed, under the lock, so that the caller starts from
// what is on disk now. Failure should come in empty, as its message is used to tell the cases
// apart.
bool Table::ReadLiveRecord(uint32_t recno, std::string* bytes, Failure* failure) const {
    bytes->assign(recordLength_, '\0');
    uint32_t got = 0;
    if (recno == 0 || recno > recordCount_ || !ReadRecords(recno, 1, bytes->data(), &got, failure) || got != 1 ||
        (*bytes)[0] == '*') {
        // If a read error has already left a message, that one stays. With got at 1 the read
        // succeeded and the deletion mark is the reason, so the message is set in any case.
        if (failure->message.empty() || got == 1)
            *failure = Fail(DBF_ERR_NO_RECORD, "Record " + std::to_string(recno) + " of table '" + name() +
                                                   "' does not exist or was deleted.");
        return false;
    }
    return true;
}

// Appends a record in an order that keeps a refusal cheap: encode, check uniqueness, write memos,
// write the record, raise the count. What is already written when a later step fails is left to
// the journal to undo.
bool Table::Insert(const std::vector<const Value*>& values, uint32_t* recno, Journal& journal, Failure* failure) {
    ++changes_;
    if (!CheckWritable(true, failure)) return false;
    // The new end of the file includes the end-of-file mark. It must stay below the offset used
    // for the write lock, so that the lock byte does not fall on data.
    uint64_t end = headerLength_ + static_cast<uint64_t>(recordCount_ + 1ull) * recordLength_ + 1;
    if (recordCount_ == 0xFFFFFFFFu || end >= kWriteLockOffset) {
        *failure = Fail(DBF_ERR_TOO_WIDE, "The table '" + path_ + "' is full.");
        return false;
    }
    // The blank in the first byte marks the record as live. The extra byte at the end holds the
    // end-of-file mark and lands where the next insert will put its record.
    std::string record(recordLength_ + 1u, ' ');
    record[recordLength_] = '\x1A';
    std::vector<std::pair<size_t, std::string>> memos;
    if (!BuildRecord(record.data(), values, false, &memos, failure)) return false;
    // No record has the number 0, so the new one is compared with all the others.
    if (!CheckUnique(record.data(), 0, failure)) return false;
    if (!WriteMemos(record.data(), memos, journal, failure)) return false;
    uint32_t n = recordCount_ + 1;
    // The record (with the end-of-file mark after it) before the count, so
    // that a reader never counts a record that is not there yet.
    if (!journal.Write(file_, headerLength_ + static_cast<uint64_t>(n - 1) * recordLength_, record.data(),
                       record.size(), failure))
        return false;
    if (!WriteHeaderCount(n, journal, failure)) return false;
    recordCount_ = n;
    // The key sets follow only after both writes succeeded; otherwise they would name a record
    // that is not counted.
    ChangeKeys(record.data(), n, true);
    changed_ = true;
    *recno = n;
    return true;
}

// Changes a record in place. The new version starts as a copy of the old bytes, so fields that
// were not set keep their exact stored form, even where this code would have written them
// differently.
bool Table::Update(uint32_t recno, const std::vector<const Value*>& values, Journal& journal, Failure* failure) {
    ++changes_;
    if (!CheckWritable(true, failure)) return false;
    std::string old;
    if (!ReadLiveRecord(recno, &old, failure)) return false;
    std::string record = old;
    std::vector<std::pair<size_t, std::string>> memos;
    if (!BuildRecord(record.data(), values, true, &memos, failure)) return false;
    // The record's own number is passed so that it does not collide with itself when its key stays
    // the same.
    if (!CheckUnique(record.data(), recno, failure)) return false;
    if (!WriteMemos(record.data(), memos, journal, failure)) return false;
    if (!journal.Write(file_, headerLength_ + static_cast<uint64_t>(recno - 1) * recordLength_, record.data(),
                       record.size(), failure))
        return false;
    if (!WriteHeaderCount(recordCount_, journal, failure)) return false;
    // The old bytes are needed to find the key to take out, which is why they were kept apart from
    // the new record. A changed key left in would cost a comparison at each later check of its
    // hash.
    ChangeKeys(old.data(), recno, false);
    ChangeKeys(record.data(), recno, true);
    changed_ = true;
    return true;
}

// Overwrites just the deletion mark in the record's first byte. The record keeps its place and
// number, the count stays as it is, and a memo it points to is not touched.
bool Table::Delete(uint32_t recno, Journal& journal, Failure* failure) {
    ++changes_;
    std::string old;
    if (!CheckWritable(false, failure) || !ReadLiveRecord(recno, &old, failure)) return false;
    if (!journal.Write(file_, headerLength_ + static_cast<uint64_t>(recno - 1) * recordLength_, "*", 1, failure))
        return false;
    if (!WriteHeaderCount(recordCount_, journal, failure)) return false;
    ChangeKeys(old.data(), recno, false);
    changed_ = true;
    return true;
}

// Takes the lock and brings everything cached up to date, so that what follows sees the table as
// it is under the lock. A second call while the lock is held returns at once. If a step after the
// lock fails, the lock is given back.
bool Table::LockForWrite(int timeoutMs, Failure* failure, bool settle) {
    if (writeLocked_) return true;
    if (file_.ReadOnly() || (memo_ && memo_->file().ReadOnly())) {
        *failure = Fail(DBF_ERR_READ_ONLY, "The table '" + path_ + "' cannot be written: its files are read-only.");
        return false;
    }
    if (!file_.Lock(kWriteLockOffset, 1, true, timeoutMs, failure)) {
        if (failure->native == QE_ERR_LOCKED)
            failure->message = "The table '" + name() + "' is locked by another user.";
        return false;
    }
    // Set before the checks, since UnlockWrite does nothing unless this flag says that the lock is
    // held.
    writeLocked_ = true;
    changed_ = false;
    // The order matters: undoing a leftover journal can rewrite the table, memo and index files,
    // so the headers and the index list are read after it.
    bool ok = (!settle || RecoverJournal(failure)) && Refresh(failure) && (!memo_ || memo_->RefreshHeader(failure)) && ReloadIndexesIfChanged(failure);
    // The key sets survive between statements only if nobody else wrote. The counter in the index
    // file shows writers that keep it up; the stamp of the table file shows programs that know
    // nothing of it. A mismatch in either costs one full read of the table at the next uniqueness
    // check.
    if (ok && keysValid_) {
        uint64_t counter = 0;
        FileStamp stamp;
        if (!ReadCounter(&counter) || counter != keyCounter_ || !file_.Stamp(&stamp, failure) || !(stamp == keyStamp_))
            keysValid_ = false;
    }
    if (!ok) UnlockWrite();
    return ok;
}

void Table::UnlockWrite() {
    if (!writeLocked_) return;
    file_.Unlock(kWriteLockOffset, 1);
    writeLocked_ = false;
}

// Ends a run of changes while the lock is still held. Raising the counter tells others that key
// sets they hold in memory are out of date. A table without an index file has no counter, and a
// damaged file is left as it is.
bool Table::FinishWrites(Journal& journal, Failure* failure) {
    if (changed_ && indexFile_.IsOpen() && indexDamage_.empty()) {
        uint64_t counter = 0;
        ReadCounter(&counter);
        ++counter;
        char buf[24];
        // Twenty digits hold any 64-bit number, and the leading zeros keep the length fixed. So
        // the counter is overwritten in place and the lines after it do not move.
        std::snprintf(buf, sizeof buf, "%020llu", static_cast<unsigned long long>(counter));
        if (!journal.Write(indexFile_, sizeof kIndexMagic - 1, buf, 20, failure)) return false;
        keyCounter_ = counter;
        NoteIndexFileWritten();
    }
    changed_ = false;
    Failure ignored;
    // Taken after our own writes, so that at the next lock they do not look like another user's.
    // Without a stamp the key sets cannot be trusted later and are given up.
    if (!file_.Stamp(&keyStamp_, &ignored)) keysValid_ = false;
    return true;
}

// Drops all that was cached, for when the bytes on disk were changed behind this object, as an
// undo does. Errors are ignored here: a lasting problem shows again when LockForWrite makes the
// same checks.
void Table::Invalidate() {
    ++changes_;
    keysValid_ = false;
    changed_ = false;
    Failure ignored;
    Refresh(&ignored);
    if (memo_) memo_->RefreshHeader(&ignored);
    // Forces the index file to be parsed even if its stamp looks the same as before.
    indexStampValid_ = false;
    ReloadIndexesIfChanged(&ignored);
}

// ---------------------------------------------------------------- indexes and uniqueness

bool Table::ReadCounter(uint64_t* counter) const {
    *counter = 0;
    // A table without an index file has the counter 0, and that is no failure. False is kept for a
    // counter that could not be read, which LockForWrite takes as a reason to build the key sets
    // anew.
    if (!indexFile_.IsOpen()) return true;
    char buf[20];
    size_t got = 0;
    Failure ignored;
    if (!indexFile_.ReadAt(sizeof kIndexMagic - 1, buf, 20, &got, &ignored) || got != 20 || !IsDigits(buf, 20))
        return false;
    for (char c : buf) *counter = *counter * 10 + static_cast<uint64_t>(c - '0');
    return true;
}

// Parses the whole list or takes none of it. After the first line, each line holds a kind, a name
// and the columns, parted by tabs: UNIQUE, tab, BYNAME, tab, LAST,FIRST DESC. The key sets depend
// on positions in the list, so they are dropped at the start.
bool Table::LoadIndexes(Failure* failure) {
    indexes_.clear();
    indexDamage_.clear();
    keysValid_ = false;
    auto damaged = [&](const std::string& why) {
        // The text is kept so that CheckWritable can give the cause at each later attempt to
        // write, long after the file was read.
        indexDamage_ = "The index file '" + indexPath_ + "' is damaged: " + why + ".";
        indexes_.clear();
        *failure = Fail(DBF_ERR_INDEX_FILE, indexDamage_);
        return false;
    };
    uint64_t size = 0;
    if (!indexFile_.Size(&size, failure)) return false;
    if (size > kIndexFileLimit) return damaged("it is larger than any index list");
    std::string text(static_cast<size_t>(size), '\0');
    size_t got = 0;
    if (!indexFile_.ReadAt(0, text.data(), text.size(), &got, failure)) return false;
    text.resize(got);
    if (text.size() < kIndexHeaderLength || text.compare(0, sizeof kIndexMagic - 1, kIndexMagic) != 0 ||
        !IsDigits(text.data() + sizeof kIndexMagic - 1, 20) || text[kIndexHeaderLength - 1] != '\n')
        return damaged("its first line is not an index file's");
    size_t pos = kIndexHeaderLength;
    int line = 1;
    std::vector<IndexDef> defs;
    while (pos < text.size()) {
        ++line;
        size_t nl = text.find('\n', pos);
        // The writer ends each line with a line feed, so a line without one means the file was cut
        // off and the line may be incomplete.
        if (nl == std::string::npos) return damaged("line " + std::to_string(line) + " has no end");
        std::string l = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (l.empty()) continue;
        // When the first tab is missing, t2 becomes npos as well, so the one test below covers
        // both.
        size_t t1 = l.find('\t'), t2 = t1 == std::string::npos ? t1 : l.find('\t', t1 + 1);
        if (t2 == std::string::npos) return damaged("line " + std::to_string(line) + " lacks a field");
        IndexDef def;
        std::string kind = l.substr(0, t1);
        if (kind != "UNIQUE" && kind != "INDEX") return damaged("line " + std::to_string(line) + " has no index kind");
        def.unique = kind == "UNIQUE";
        def.name = l.substr(t1 + 1, t2 - t1 - 1);
        std::string cols = l.substr(t2 + 1);
        size_t c = 0;
        // Running up to and including the size makes an empty list yield one empty column name,
        // which is then refused as unknown. For A,B the positions are 0 and 2, and then 4, which
        // is past the size of 3 and ends the loop.
        while (c <= cols.size()) {
            size_t comma = cols.find(',', c);
            std::string col = cols.substr(c, comma == std::string::npos ? std::string::npos : comma - c);
            c = comma == std::string::npos ? cols.size() + 1 : comma + 1;
            bool desc = col.size() > 5 && col.compare(col.size() - 5, 5, " DESC") == 0;
            if (desc) col.resize(col.size() - 5);
            int fi = FieldIndex(col);
            if (fi < 0 || fields_[static_cast<size_t>(fi)].type == 'M')
                return damaged("line " + std::to_string(line) + " names the column '" + col +
                               "', which the table has not or cannot index");
            // The table's own spelling is stored, whatever letter case the file uses.
            def.columns.push_back(fields_[static_cast<size_t>(fi)].name);
            def.descending.push_back(desc);
        }
        if (def.name.empty()) return damaged("line " + std::to_string(line) + " has no index name");
        defs.push_back(std::move(def));
    }
    // Installed only now, so an error in a later line leaves no half list in force.
    indexes_ = std::move(defs);
    return true;
}

// Writes the complete list anew; the write lock must be held. The counter goes up along with it,
// so that others notice the change. The caller changes indexes_ itself once this has succeeded.
bool Table::WriteIndexFile(const std::vector<IndexDef>& defs, Journal& journal, Failure* failure) {
    uint64_t counter = 0;
    ReadCounter(&counter);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%020llu\n", static_cast<unsigned long long>(counter + 1));
    std::string text = std::string(kIndexMagic) + buf;
    for (const IndexDef& d : defs) {
        text += d.unique ? "UNIQUE\t" : "INDEX\t";
        text += d.name + "\t";
        for (size_t i = 0; i < d.columns.size(); ++i) {
            if (i) text += ",";
            text += d.columns[i];
            if (d.descending[i]) text += " DESC";
        }
        text += "\n";
    }
    if (!indexFile_.IsOpen()) {
        // Noted before it is made, so that a crash in between leaves no
        // empty index file behind.  Under the write lock nobody else makes it.
        if (!journal.NoteCreated(indexPath_, failure)) return false;
        if (!indexFile_.Create(indexPath_, failure)) return false;
    }
    if (!journal.Write(indexFile_, 0, text.data(), text.size(), failure)) return false;
    // A new text shorter than the old one would leave the tail of the old list behind it, and
    // LoadIndexes would read that as further lines.
    if (!journal.Truncate(indexFile_, text.size(), failure)) return false;
    keyCounter_ = counter + 1;
    NoteIndexFileWritten();
    return true;
}

// Makes one string of the indexed values such that equal strings mean equal keys. The type and the
// length go before each value, so ab with c (2:ab then 1:c) differs from a with bc (1:a then
// 2:bc). A NULL or a value that cannot be read sets hasNull; such a record takes no part in
// uniqueness.
std::string Table::KeyOf(const IndexDef& def, const char* record, bool* hasNull) const {
    std::string key;
    *hasNull = false;
    for (const std::string& col : def.columns) {
        int fi = FieldIndex(col);
        Value v;
        Failure ignored;
        if (fi < 0 || !Decode(record, static_cast<size_t>(fi), &v, &ignored) || v.IsNull()) {
            *hasNull = true;
            return key;
        }
        std::string text = ValueToText(v);
        key += static_cast<char>('0' + v.kind);
        key += std::to_string(text.size()) + ":" + text;
    }
    return key;
}

// Reads the table once and notes, for each unique index, the hash of each key with its record
// number. The sets stand at the same positions as indexes_, and those of other indexes stay empty.
// ChangeKeys keeps them current afterwards, so the read is not repeated for every row.
bool Table::EnsureKeySets(Failure* failure) {
    if (keysValid_) return true;
    keySets_.assign(indexes_.size(), {});
    bool any = false;
    for (const IndexDef& d : indexes_) any = any || d.unique;
    if (any) {
        // About 64 KiB are read at a time: 655 records of 100 bytes, for instance, and at least
        // one record however long it is.
        const uint32_t chunk = std::max<uint32_t>(1, 65536 / recordLength_);
        std::string buffer(static_cast<size_t>(chunk) * recordLength_, '\0');
        std::hash<std::string> hash;
        for (uint32_t first = 1; first <= recordCount_; first += chunk) {
            uint32_t got = 0;
            uint32_t want = std::min(chunk, recordCount_ - first + 1);
            if (!ReadRecords(first, want, buffer.data(), &got, failure)) return false;
            for (uint32_t k = 0; k < got; ++k) {
                const char* rec = buffer.data() + static_cast<size_t>(k) * recordLength_;
                if (rec[0] == '*') continue;
                for (size_t x = 0; x < indexes_.size(); ++x) {
                    if (!indexes_[x].unique) continue;
                    bool hasNull = false;
                    std::string key = KeyOf(indexes_[x], rec, &hasNull);
                    // Only the hash is kept, which saves memory but lets different keys meet.
                    // CheckUnique and AddIndex therefore compare the real keys before they speak
                    // of a duplicate.
                    if (!hasNull) keySets_[x].emplace(hash(key), first + k);
                }
            }
            if (got < want) break;
        }
    }
    keysValid_ = true;
    // Counter and stamp are recorded as of this read, for LockForWrite to compare at the next
    // lock.
    ReadCounter(&keyCounter_);
    Failure ignored;
    if (!file_.Stamp(&keyStamp_, &ignored)) keysValid_ = false;
    return true;
}

// Looks for another live record with the same key in any unique index. record is the new version,
// not yet written, and self the number of the record it replaces. Key columns must exist in the
// table, which LoadIndexes and AddIndex see to.
bool Table::CheckUnique(const char* record, uint32_t self, Failure* failure) {
    bool any = false;
    for (const IndexDef& d : indexes_) any = any || d.unique;
    if (!any) return true;
    if (!EnsureKeySets(failure)) return false;
    std::hash<std::string> hash;
    std::string other(recordLength_, '\0');
    for (size_t x = 0; x < indexes_.size(); ++x) {
        if (!indexes_[x].unique) continue;
        bool hasNull = false;
        std::string key = KeyOf(indexes_[x], record, &hasNull);
        // A key with a NULL in it does not collide, so any number of records may lack a value in a
        // unique index.
        if (hasNull) continue;
        auto range = keySets_[x].equal_range(hash(key));
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == self) continue;
            uint32_t got = 0;
            if (!ReadRecords(it->second, 1, other.data(), &got, failure)) return false;
            bool otherNull = false;
            // The hash only named a candidate. The record is read back, and one that was deleted
            // or has a different key under the same hash is passed over.
            if (got != 1 || other[0] == '*' || KeyOf(indexes_[x], other.data(), &otherNull) != key) continue;
            std::string shown;
            for (const std::string& col : indexes_[x].columns) {
                Value v;
                Failure ignored;
                Decode(record, static_cast<size_t>(FieldIndex(col)), &v, &ignored);
                shown += (shown.empty() ? "" : ", ") + ValueToText(v);
            }
            *failure = Fail(DBF_ERR_DUPLICATE, "The value '" + shown + "' is already in the unique index '" +
                                                   indexes_[x].name + "' of table '" + name() + "'.");
            return false;
        }
    }
    return true;
}

// Keeps the key sets in step with one written record. If they are not valid there is nothing to
// maintain, because EnsureKeySets will build them from the file. Records with a NULL in the key
// were not entered, so they are skipped when removing too.
void Table::ChangeKeys(const char* record, uint32_t recno, bool add) {
    if (!keysValid_) return;
    std::hash<std::string> hash;
    for (size_t x = 0; x < indexes_.size(); ++x) {
        if (!indexes_[x].unique) continue;
        bool hasNull = false;
        std::string key = KeyOf(indexes_[x], record, &hasNull);
        if (hasNull) continue;
        if (add) {
            keySets_[x].emplace(hash(key), recno);
            continue;
        }
        auto range = keySets_[x].equal_range(hash(key));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == recno) {
                // Other records may share the hash, so the one pair with this number is removed.
                // The loop must stop here because the iterator is no longer valid after the erase.
                keySets_[x].erase(it);
                break;
            }
    }
}

// Adds an index to the list on disk and in memory. For a unique one the existing records are
// checked first, so that a table with duplicates is refused before anything is written.
bool Table::AddIndex(const IndexDef& def, Journal& journal, Failure* failure) {
    if (!CheckWritable(true, failure)) return false;
    bool nameOk = !def.name.empty();
    // A tab or a line end inside the name would break up its line in the index file and make the
    // whole list unreadable.
    for (char c : def.name) nameOk = nameOk && c != '\t' && c != '\n' && c != '\r';
    if (!nameOk) {
        *failure = Fail(DBF_ERR_DEFINITION, "'" + def.name + "' is not an index name.");
        return false;
    }
    for (const IndexDef& d : indexes_)
        if (EqualsNoCase(d.name, def.name)) {
            *failure =
                Fail(DBF_ERR_DEFINITION, "The table '" + name() + "' already has an index named '" + def.name + "'.");
            return false;
        }
    if (def.columns.empty() || def.columns.size() != def.descending.size()) {
        *failure = Fail(DBF_ERR_DEFINITION, "The index '" + def.name + "' names no columns.");
        return false;
    }
    IndexDef made = def;
    for (std::string& col : made.columns) {
        int fi = FieldIndex(col);
        if (fi < 0) {
            *failure = Fail(DBF_ERR_DEFINITION, "The table '" + name() + "' has no column '" + col + "'.");
            return false;
        }
        if (fields_[static_cast<size_t>(fi)].type == 'M') {
            *failure = Fail(DBF_ERR_DEFINITION, "The memo column '" + col + "' cannot be indexed.");
            return false;
        }
        col = fields_[static_cast<size_t>(fi)].name;
    }
    std::vector<IndexDef> defs = indexes_;
    defs.push_back(made);
    if (made.unique) {
        std::vector<IndexDef> saved = indexes_;
        // EnsureKeySets works on indexes_, so the new index stands there alone for the check and
        // its set is number 0. The saved list must come back on every way out.
        indexes_ = {made};
        keysValid_ = false;
        bool built = EnsureKeySets(failure);
        bool duplicate = false;
        if (built) {
            std::hash<std::string> hash;
            std::string a(recordLength_, '\0'), b(recordLength_, '\0');
            // Pairs with the same hash are compared by their real keys, read from the file. Most
            // hashes belong to one record, which meets itself alone and costs no read.
            for (auto it = keySets_[0].begin(); it != keySets_[0].end() && !duplicate; ++it) {
                auto range = keySets_[0].equal_range(it->first);
                for (auto jt = range.first; jt != range.second && !duplicate; ++jt) {
                    if (jt->second == it->second) continue;
                    uint32_t ga = 0, gb = 0;
                    bool na = false, nb = false;
                    if (ReadRecords(it->second, 1, a.data(), &ga, failure) &&
                        ReadRecords(jt->second, 1, b.data(), &gb, failure) && ga == 1 && gb == 1 &&
                        KeyOf(made, a.data(), &na) == KeyOf(made, b.data(), &nb))
                        duplicate = true;
                }
            }
            (void)hash;
        }
        indexes_ = saved;
        // The sets now belong to the single index used for the check and not to the restored list,
        // so they may not be used any further.
        keysValid_ = false;
        if (!built) return false;
        if (duplicate) {
            *failure =
                Fail(DBF_ERR_DUPLICATE,
                     "The table '" + name() + "' holds duplicate values for the unique index '" + made.name + "'.");
            return false;
        }
    }
    if (!WriteIndexFile(defs, journal, failure)) return false;
    indexes_ = defs;
    indexDamage_.clear();
    keysValid_ = false;
    // WriteIndexFile has already raised the counter, so FinishWrites need not do it again for this
    // change.
    changed_ = false;
    return true;
}

} // namespace qe::dbf
