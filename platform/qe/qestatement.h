// Statements and their result sets: what an executed statement holds between
// execution and its end.  Layer: platform/qe; calls SQLite and the driver's
// hooks.
//
// Result sets scroll (next, previous, row n) and know their row count right
// after execution, without holding the rows' data in memory:
//   - read-only statements (option 105) step the engine's statement forward;
//     the count is asked of the engine when wanted, and going back re-reads
//     from the start;
//   - an updatable statement (106) over one base table keeps the rowids of
//     its rows (for dBASE, record numbers) in result order, in runs of
//     consecutive keys (KeyList), and reads a row by its rowid, or from a
//     forward pass as long as that pass yields the same rowids; where the
//     result is plain columns of the table without a condition or an order
//     and the driver has its own reader (TableScan), that reader counts and
//     reads the rows instead of the engine; its rows can be changed, added
//     and deleted;
//   - any other query copies its rows into a temporary table of the engine,
//     which lives in a temporary file, and reads them from there by number.
// After a row is deleted the result stands before the row that followed it.
//
// A SELECT ... FOR UPDATE [OF columns] is optimistic: nothing is locked
// while the row is edited, but posting a change to a row, or deleting it,
// succeeds only while the row still holds the values of those columns (all
// of the table's columns in the result when OF names none) as they were
// read; otherwise it fails with QE_ERR_ROW_CHANGED and changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qe/qedriver.h"
#include "platform/qe/qevalue.h"

struct sqlite3_stmt;

namespace qe {

// A piece of long text is at most this many bytes (cut at a character
// boundary); longer values come in pieces with status -1.
constexpr size_t kTextPiece = 8192;

enum class FetchResult { Row, End, Error };

// The row keys of a result in result order.  Runs of consecutive keys (a
// table read in its own order) take one entry each, so such a list stays a
// few bytes whatever the row count; keys in no order fall back to a plain
// list.
class KeyList {
public:
    size_t size() const { return size_; }
    void clear();
    void push_back(int64_t key);
    int64_t operator[](size_t i) const;
    void erase(size_t i);

private:
    struct Run {
        int64_t first;  // the first key of the run
        size_t start;   // its index in the list
        size_t count;
    };
    size_t RunOf(size_t i) const;  // the run that holds index i

    std::vector<Run> runs_;
    std::vector<int64_t> plain_;
    size_t size_ = 0;
    bool isPlain_ = false;
};

class Statement {
public:
    Statement(DriverConnection& connection, bool readOnly, unsigned serial);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Execute(const std::string& sql, Failure* failure);
    // The column catalog of a table, as a result of one row per column.
    bool OpenCatalog(const std::string& table, Failure* failure);

    FetchResult Fetch(long row, Failure* failure);
    FetchResult FetchNext(Failure* failure) { return Fetch(position_ + 1, failure); }
    FetchResult FetchPrevious(Failure* failure) { return Fetch(position_ - 1, failure); }
    // Rows of the result (rows changed for INSERT, UPDATE, DELETE).
    bool RowCount(long* count, Failure* failure);
    long RowNumber() const { return position_; }

    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const std::string& ColumnName(int column) const { return columns_[static_cast<size_t>(column - 1)].name; }
    // The current row's column as text (pictures apply to date-time
    // columns); *status 0, -1 (more pieces follow) or -2 (NULL).
    bool ColumnText(int column, const char* picture, const char** text, short* status, Failure* failure);
    // Columns first.. first + count - 1 at once (see qe::GetColumns).
    bool ColumnTexts(int first, int count, const char** texts, size_t* lengths, short* statuses, Failure* failure);

    bool SetColumn(int column, const char* picture, const char* text, Failure* failure);
    bool SetNull(int column, Failure* failure);
    bool NewRow(long row, Failure* failure);
    bool PostRow(Failure* failure);
    bool DeleteRow(Failure* failure);

    // Lets go of the engine's statements mid-way (before DDL and the end of
    // transactions); the result picks up where it was when next fetched.
    void Suspend();

    // Whether the last failure was a write refused because the connection
    // still read an older state of the database (its open results began
    // reading before another user wrote): once they let go (Suspend), the
    // same write can be tried again.
    bool StaleSnapshot() const { return stale_; }

private:
    enum class Mode { None, Stream, Keyset, Rows };
    struct Column {
        std::string name;
        std::string originTable;   // the base table it comes from, if any
        std::string originColumn;
        ColumnInfo info;
        bool hasInfo = false;
        bool updatable = false;
    };

    bool Prepare(const std::string& sql, sqlite3_stmt** stmt, Failure* failure);
    Failure Engine(int rc);
    void Describe(sqlite3_stmt* stmt, int first);
    bool ExecuteStream(const SqlStatement& st, Failure* failure);
    bool ExecuteKeyset(const SqlStatement& st, Failure* failure);
    bool ExecuteMaterialized(const SqlStatement& st, Failure* failure);
    // Takes the driver's own reader for a result of plain columns of one
    // table without a condition or an order, when it has one.
    bool OpenScan(const SqlStatement& st);
    bool ExecuteChange(const SqlStatement& st, Failure* failure);
    FetchResult FetchStream(long row, Failure* failure);
    FetchResult FetchKeyset(long row, Failure* failure);
    bool ReadKeyedRow(int64_t key, Failure* failure, bool* found);
    void CopyRow(sqlite3_stmt* stmt, int first);
    long Total() const;
    bool Writable(int column, Failure* failure);
    bool ToValue(int column, const char* picture, const char* text, Value* value, Failure* failure);
    bool Bind(sqlite3_stmt* stmt, int index, const Value& value, Failure* failure);
    // " AND column IS ?n ..." for the columns a FOR UPDATE result checks,
    // numbered from first; appends their values as read to *values.
    std::string RowCheck(int first, std::vector<const Value*>* values) const;
    // After a positioned change (or, deleting, a delete) found no row:
    // QE_ERR_ROW_CHANGED when the row is still there, QE_ERR_ROW_GONE when it
    // is not, each with the text the program shows for either.
    Failure Missed(int64_t key, bool deleting);

    DriverConnection& conn_;
    bool readOnly_;
    unsigned serial_;             // names this statement's temporary table
    Mode mode_ = Mode::None;
    std::vector<Column> columns_;
    std::vector<Value> row_;      // the current row
    bool hasRow_ = false;
    bool stale_ = false;          // see StaleSnapshot
    long position_ = 0;           // 0 before the first row, Total()+1 after the last
    long changes_ = 0;            // rows changed by INSERT, UPDATE, DELETE

    // Stream
    std::string sql_;
    sqlite3_stmt* stream_ = nullptr;
    long streamed_ = 0;           // rows the stream has given
    bool streamDone_ = false;
    long count_ = -1;

    // Keyset: the base table (or the temporary table) and the rows' keys.
    KeyList keys_;
    long implicitRows_ = -1;      // a temporary table: keys are 1..n
    std::string table_;           // engine name (quoted)
    std::string tempTable_;
    std::string lookupSql_;
    sqlite3_stmt* lookup_ = nullptr;
    // The last INSERT of a pending row, kept prepared (and reset) for the
    // next row of the same columns.
    sqlite3_stmt* insert_ = nullptr;
    std::string insertSql_;
    long streamIndex_ = -1;       // index of the last key the stream gave
    bool streamBroken_ = false;
    bool updatable_ = false;
    std::unique_ptr<TableScan> scan_;  // the driver's own reader, when it has one for this result
    std::vector<size_t> checked_; // FOR UPDATE: the columns whose values must still hold

    // Rows (the catalog)
    std::vector<std::vector<Value>> rows_;

    // The pending new row, or the changes to the current row.
    bool pending_ = false;
    std::vector<std::optional<Value>> edits_;

    // Long text in pieces.
    int pieceColumn_ = 0;         // the column being read in pieces, 0 when none
    size_t pieceOffset_ = 0;
    std::string pieceText_;       // its whole text
    std::string text_;            // the text last handed out
    char number_[24] = {};        // ... when it is an integer
    std::vector<std::array<char, 24>> numbers_;   // the integers of ColumnTexts, one per column
};

} // namespace qe
