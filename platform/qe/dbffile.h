// dBASE tables on disk: the .DBF file (header, field descriptors, fixed-width
// records with their deleted flag), its .DBT memo file, and the index
// definitions this driver keeps beside a table.  Reading, checking, creating
// and changing them, byte-exact to the format.  Layer: platform/qe; calls the
// operating system only, through qefile and qejournal.
//
// Formats read: dBASE III PLUS and dBASE IV tables (version byte 0x03, 0x83,
// 0x8B, and the other dBASE variants whose low three bits are 3), with
// Clipper's wide character fields (a C field's decimal-count byte is the high
// byte of its width).  Memo files in the dBASE III form (text ended by 0x1A in
// 512-byte blocks) and the dBASE IV form (blocks headed FF FF 08 00 and a
// length that counts the eight header bytes, in blocks of the size its
// header gives: a multiple of 64 bytes, after the 512 bytes of the header).
// Tables this driver creates are dBASE IV: version 0x03 without memo fields,
// 0x8B with them.  A table keeps the memo form it has.
//
// Values: C text without trailing blanks; N numbers (exact decimal text for
// the fields of ExactDecimalField, else integers); F numbers (an integer when
// the stored number has no fraction, else a real); D as the 26-character
// date-time text "yyyy-mm-dd 00:00:00.000000" that dBASE date-time columns
// hold; L as 1 or 0; M the memo text.  A blank field is NULL (a D field of
// eight zeros too), and so is an N or F field of dBASE's overflow mark
// (asterisks); a D field that holds no real date, or an N or F field that
// holds no number, is damage, reported when it is read, so that no rewrite of
// its record blanks it.  Text is UTF-8, stored as it comes.
//
// Index definitions live in NAME.TIX beside NAME.DBF: a first line
// "TABULYST INDEXES 1 " with a 20-digit change counter, then one line per
// index: "UNIQUE" or "INDEX", its name and its columns (each followed by
// " DESC" when descending), separated by tabs and commas.  Writers bump the
// counter whenever they change a table that has indexes, so that every
// process sharing the directory knows when its uniqueness sets are stale.
//
// Sharing: readers take no locks; every writer takes the table's write lock
// (one byte past any data, exclusive) and reads the header again under it, so
// appends and row changes from several processes never overlap.
//
// Crashes: while a writer changes a table, the old bytes of its files go
// first to the table's journal NAME.TBJ beside it (qejournal.h), which the
// writer removes when its statement or transaction is kept.  A journal found
// while nobody holds the write lock was left by a writer that died; the
// first process to open, read or lock the table rolls it back, so the table
// holds all of a statement or transaction or none of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/qe/qefile.h"
#include "platform/qe/qejournal.h"
#include "platform/qe/qevalue.h"

namespace qe::dbf {

// Native codes of the dBASE driver (4200-4299).
constexpr long DBF_ERR_NO_TABLE = 4201;       // no such table file
constexpr long DBF_ERR_TABLE_EXISTS = 4202;   // CREATE TABLE of an existing name
constexpr long DBF_ERR_DAMAGED = 4203;        // header or field descriptors unreadable
constexpr long DBF_ERR_MEMO = 4204;           // memo file missing or damaged
constexpr long DBF_ERR_TOO_WIDE = 4205;       // a value that does not fit its field
constexpr long DBF_ERR_BAD_VALUE = 4206;      // a value of the wrong kind for its field
constexpr long DBF_ERR_DUPLICATE = 4207;      // a write that breaks a unique index
constexpr long DBF_ERR_DEFINITION = 4208;     // a table or index definition that cannot be
constexpr long DBF_ERR_INDEX_FILE = 4209;     // the index definitions file is damaged
constexpr long DBF_ERR_CHANGED = 4210;        // another program changed the table's structure
constexpr long DBF_ERR_READ_ONLY = 4211;      // the files cannot be written
constexpr long DBF_ERR_NO_DIRECTORY = 4212;   // DB= names no directory
constexpr long DBF_ERR_NO_RECORD = 4213;      // a record number past the table

// Offset of the byte every writer locks: beyond any dBASE file's data.
constexpr uint64_t kWriteLockOffset = 0x7FFFFFFE;

enum class MemoStyle : uint8_t { None, Dbase3, Dbase4 };

struct Field {
    std::string name;
    char type = 'C';        // C N F D L M
    uint32_t offset = 0;    // in the record; byte 0 is the deleted flag
    uint32_t width = 0;
    uint8_t decimals = 0;
};

// Whether a field's numbers come and go as exact decimal text (with TEXT
// affinity and the decimal collation, qedecimal.h): N fields with a fraction
// or more digits than 64 bits hold.  Other N fields give integers.
inline bool ExactDecimalField(const Field& f) { return f.type == 'N' && (f.decimals > 0 || f.width > 18); }

// A field's value as it stands in a record, without copying: an integer, a
// real, or text that points into the record or into the caller's scratch
// buffer (kViewScratch bytes).
struct FieldView {
    Value::Kind kind = Value::Null;
    int64_t integer = 0;
    double real = 0;
    const char* text = nullptr;
    size_t length = 0;
};
constexpr size_t kViewScratch = 48;

// A field of a table to create.
struct FieldSpec {
    std::string name;
    char type = 'C';
    uint32_t width = 0;
    uint8_t decimals = 0;
};

struct IndexDef {
    std::string name;
    bool unique = false;
    std::vector<std::string> columns;
    std::vector<bool> descending;
};

// The code page of files that declare none and have no .cpg file, and of
// the tables Create makes: the data source's setting ODBC.INI [QEDBF]
// CodePage= (437, 850, 852, 865, 866, 1250, 1251, 1252 or UTF-8), else
// UTF-8 (empty).  SetDefaultCodePage overrides the setting (null: the
// setting again).  Create writes the language-driver byte of the code page
// (0 for UTF-8) and a .cpg file naming it ("850", "UTF-8").
void SetDefaultCodePage(const std::string* codePage);
std::string DefaultCodePage();

// Checks a table's header bytes (at least 32, up to the header length)
// against the file's size and makes the fields from them.  The failure names
// the fault ("shorter than its header", "header length past the end",
// "record length does not match its fields", ...).
bool ParseHeader(const std::string& path, const std::string& header, uint64_t fileSize, uint8_t* version,
                 uint32_t* recordCount, uint16_t* headerLength, uint16_t* recordLength, std::vector<Field>* fields,
                 Failure* failure);

// The memo file of a table.
class MemoFile {
public:
    bool Open(const std::string& path, MemoStyle style, bool forWriting, Failure* failure);
    // Writes a new memo file holding no memos.
    bool Create(const std::string& path, MemoStyle style, const std::string& tableName, Failure* failure);
    File& file() { return file_; }
    MemoStyle style() const { return style_; }

    // The memo starting at block (at least 1).
    bool Read(uint32_t block, std::string* text, Failure* failure) const;
    // Writes text into new blocks at the end; *block receives the first.
    bool Append(const std::string& text, uint32_t* block, Journal& journal, Failure* failure);
    // Whether the file's header or first block is of the dBASE IV form (a
    // block size in the header, or a block headed FF FF 08 00).
    bool HasDbase4Form() const;
    // Reads the next free block and the block size again.
    bool RefreshHeader(Failure* failure);

private:
    File file_;
    MemoStyle style_ = MemoStyle::None;
    uint32_t blockSize_ = 512;
    uint32_t nextFree_ = 1;
};

// One open table.  Reading needs nothing; every write needs the write lock
// (LockForWrite) and goes through a journal.
class Table {
public:
    // Opens and checks an existing table (its memo file and index file with
    // it).  Opens for writing when the files allow it.
    static std::unique_ptr<Table> Open(const std::string& path, Failure* failure);
    // Creates NAME.DBF (and NAME.DBT when a field is a memo) for the fields;
    // the files are noted in the journal.  Fails when either exists.
    static bool Create(const std::string& path, const std::vector<FieldSpec>& specs, Journal* journal,
                       Failure* failure);
    // Checks the fields of a table to create (names, types, widths).
    static bool CheckSpecs(const std::vector<FieldSpec>& specs, Failure* failure);

    const std::string& path() const { return path_; }
    const std::string& memoPath() const { return memoPath_; }
    const std::string& indexPath() const { return indexPath_; }
    // The table's name: its file name without the extension.
    std::string name() const;
    const std::vector<Field>& fields() const { return fields_; }
    int FieldIndex(const std::string& name) const;  // -1 when absent
    uint32_t recordCount() const { return recordCount_; }
    uint16_t recordLength() const { return recordLength_; }
    bool readOnly() const { return file_.ReadOnly(); }
    const std::vector<IndexDef>& indexes() const { return indexes_; }
    // The code page of its text (qecodepage.h; empty: UTF-8).
    const std::string& codePage() const { return codePage_; }
    // Its .cpg file, found without regard to case; empty when it has none.
    std::string CodePageFilePath() const;
    const FileStamp& openedStamp() const { return openedStamp_; }
    // Whether the files at the table's paths are still the ones it opened:
    // the .DBF and, when it has one, the memo file (a program that rewrites
    // a memo file into a new one would otherwise leave this table reading
    // and appending memos to the file that went).
    bool SameFilesAtPaths() const;
    // Grows whenever this table's records may have changed: a write through
    // it, a rollback, or a record count that another program changed.
    // Whatever is derived from the records (a key map) is valid while this
    // and the file's stamp stay as they were.
    uint64_t changes() const { return changes_; }
    File& file() { return file_; }

    // Reads the record count again; fails with DBF_ERR_CHANGED when another
    // program changed the header's layout since the table was opened.
    bool Refresh(Failure* failure);

    // Reads count records from first (1-based) into buffer, which holds
    // count * recordLength() bytes; *got receives how many whole records.
    bool ReadRecords(uint32_t first, uint32_t count, char* buffer, uint32_t* got, Failure* failure) const;
    // The value of field i of a record's bytes.
    bool Decode(const char* record, size_t i, Value* value, Failure* failure) const;
    // The same without copying, for every field but memos (false for those:
    // Decode them).
    bool View(const char* record, size_t i, FieldView* view, char* scratch) const;

    // A journal that a writer which ended left beside the table (NAME.TBJ)
    // is rolled back: readers call this before they read.  A journal whose
    // writer is still at work (holding the write lock) is left alone.
    bool SettleJournal(Failure* failure);
    // Before a statement reads the table without the write lock: settles a
    // journal left beside it and reads the record count again (another
    // process may have appended records since the last statement).
    bool PrepareRead(Failure* failure) { return writeLocked_ || (SettleJournal(failure) && Refresh(failure)); }
    // From now on the old bytes of the table's files go to its journal on
    // disk before they are overwritten (see qejournal.h).
    void GuardFiles(Journal& journal);
    const std::string& journalPath() const { return disk_.path(); }

    // Takes the write lock (waiting up to timeoutMs), rolls back a journal
    // left by a writer that ended (unless settle is false: the table is about
    // to be dropped with its journal), and reads the header, the memo header
    // and the index definitions again under it.
    bool LockForWrite(int timeoutMs, Failure* failure, bool settle = true);
    void UnlockWrite();
    bool WriteLocked() const { return writeLocked_; }

    // Writes.  values holds one entry per field; a null entry keeps the
    // field's bytes (Update) or leaves it blank (Insert).
    bool Insert(const std::vector<const Value*>& values, uint32_t* recno, Journal& journal, Failure* failure);
    bool Update(uint32_t recno, const std::vector<const Value*>& values, Journal& journal, Failure* failure);
    bool Delete(uint32_t recno, Journal& journal, Failure* failure);
    // Records a new index (checking existing rows when it is unique).
    bool AddIndex(const IndexDef& def, Journal& journal, Failure* failure);
    // Ends a run of writes under the lock: bumps the change counter of the
    // index file when the table changed and has indexes.
    bool FinishWrites(Journal& journal, Failure* failure);
    // Forgets what was read under the lock (after a rollback restored the
    // files): the header and key sets are read again when next needed.
    void Invalidate();

private:
    Table() = default;
    bool Load(Failure* failure);
    // Rolls back a journal left beside the table; the write lock is held.
    bool RecoverJournal(Failure* failure);
    bool LoadIndexes(Failure* failure);
    bool CheckWritable(bool indexesNeeded, Failure* failure) const;
    bool ReadLiveRecord(uint32_t recno, std::string* bytes, Failure* failure) const;
    bool LoadCodePage(Failure* failure);
    bool ReloadIndexesIfChanged(Failure* failure);
    void NoteIndexFileWritten();
    bool WriteIndexFile(const std::vector<IndexDef>& defs, Journal& journal, Failure* failure);
    bool ReadCounter(uint64_t* counter) const;
    bool EncodeField(const Field& f, const Value& v, char* out, std::string* memo, Failure* failure) const;
    bool BuildRecord(char* record, const std::vector<const Value*>& values, bool keepUnset,
                     std::vector<std::pair<size_t, std::string>>* memos, Failure* failure) const;
    bool WriteMemos(char* record, const std::vector<std::pair<size_t, std::string>>& memos, Journal& journal,
                    Failure* failure);
    bool WriteHeaderCount(uint32_t count, Journal& journal, Failure* failure);
    std::string KeyOf(const IndexDef& def, const char* record, bool* hasNull) const;
    bool EnsureKeySets(Failure* failure);
    bool CheckUnique(const char* record, uint32_t self, Failure* failure);
    // Adds a record's keys to the uniqueness sets, or takes them out.
    void ChangeKeys(const char* record, uint32_t recno, bool add);
    Failure Fail(long native, const std::string& message) const;

    std::string path_, memoPath_, indexPath_;
    File file_;
    std::unique_ptr<MemoFile> memo_;
    File indexFile_;
    DiskJournal disk_;          // NAME.TBJ beside the table
    FileStamp openedStamp_;
    FileStamp memoStamp_;   // of the memo file as opened
    std::string headerBytes_;   // the 32-byte table header as last read or written
    std::string codePage_;      // of its texts and field names; empty: UTF-8
    uint8_t version_ = 0;
    uint16_t headerLength_ = 0;
    uint16_t recordLength_ = 0;
    uint32_t recordCount_ = 0;
    std::vector<Field> fields_;
    std::vector<IndexDef> indexes_;
    std::string indexDamage_;   // why the index file could not be read; writes refuse then
    FileStamp indexStamp_;      // the index file as last read or written by this table
    bool indexStampValid_ = false;
    bool writeLocked_ = false;
    bool changed_ = false;      // written since the lock was taken
    uint64_t changes_ = 0;      // see changes()
    // Uniqueness: per unique index, key hash to record numbers, valid while
    // the index file's counter and the table file's stamp are those below.
    std::vector<std::unordered_multimap<uint64_t, uint32_t>> keySets_;
    bool keysValid_ = false;
    uint64_t keyCounter_ = 0;
    FileStamp keyStamp_;
};

} // namespace qe::dbf
