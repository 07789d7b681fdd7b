// Statements and their result sets.  Layer: platform/qe.
//
// Map of this file: helpers (values, dates); execution by kind; fetching;
// reading columns; the pending row, posting and deleting; the catalog.
#include "platform/qe/qestatement.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

#include "platform/qe/qeconvert.h"

namespace qe {

namespace {

// The form in which date-time columns hold their values: 26 characters,
// "1994-05-06 07:08:09.100000".
const char kStoredDate[] = "yyyy-m-d h:i:s.ss";

// A stored date-time written with a picture.
bool DateTextForPicture(const std::string& stored, const char* picture, std::string* out) {
    DateValue value{};
    // A text that does not parse leaves out untouched, so ColumnText can fall back on showing the
    // stored text as it is.
    if (!ParseDate(stored.c_str(), kStoredDate, &value)) return false;
    *out = FormatDate(value, picture);
    return true;
}

// Text read with a picture, as the stored date-time.
bool StoredDateFromPicture(const char* text, const char* picture, std::string* stored) {
    DateValue value{};
    if (!ParseDate(text, picture, &value)) return false;
    *stored = FormatDate(value, "yyyy-mm-dd hh:ii:ss.ss") + "0000";
    // The picture gives 22 characters, down to hundredths of a second, and the four zeros fill up
    // the stored form: 1994-05-06 07:08:09.10 becomes 1994-05-06 07:08:09.100000. A result of
    // another length is refused, since it would not match the stored form.
    return stored->size() == 26;
}

} // namespace

Statement::Statement(DriverConnection& connection, bool readOnly, unsigned serial)
    : conn_(connection), readOnly_(readOnly), serial_(serial) {}

Statement::~Statement() {
    // The statements go before the temporary table is dropped: SQLite refuses to drop a table that
    // a running statement still reads. Finalizing a null statement does nothing, so the ones that
    // were not opened need no test.
    sqlite3_finalize(stream_);
    sqlite3_finalize(lookup_);
    sqlite3_finalize(insert_);
    if (!tempTable_.empty()) {
        sqlite3* store = nullptr;
        Failure ignored;
        // A destructor has nowhere to report to, so a failed drop is passed over.
        if (conn_.ResultStore(&store, &ignored)) ExecEngine(store, "DROP TABLE IF EXISTS " + tempTable_, &ignored);
    }
}

// Turns an engine code into a failure and notes in stale_ whether the cause was an outdated read
// snapshot. The low byte is the primary code; the extended code then tells a snapshot that can no
// longer be written from from an ordinary lock held by someone else. It must run before another
// call on the engine replaces the error text.
Failure Statement::Engine(int rc) {
    stale_ = (rc & 0xFF) == SQLITE_BUSY && sqlite3_extended_errcode(conn_.engine()) == SQLITE_BUSY_SNAPSHOT;
    return conn_.EngineFailure(rc, sqlite3_errmsg(conn_.engine()));
}

// Compiles on the connection's engine, not on the result store; statements for the store are
// prepared where they are used. After a failure the statement pointer is null, so callers can test
// it or finalize it without harm.
bool Statement::Prepare(const std::string& sql, sqlite3_stmt** stmt, Failure* failure) {
    int rc = sqlite3_prepare_v2(conn_.engine(), sql.c_str(), static_cast<int>(sql.size()), stmt, nullptr);
    if (rc != SQLITE_OK) {
        *failure = Engine(rc);
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
        return false;
    }
    return true;
}

// Fills columns_ from a prepared statement, leaving out the columns before first. ExecuteKeyset
// passes 1 to hide the rowid it put in front; the others pass 0.
void Statement::Describe(sqlite3_stmt* stmt, int first) {
    columns_.clear();
    for (int i = first; i < sqlite3_column_count(stmt); ++i) {
        Column c;
        const char* name = sqlite3_column_name(stmt, i);
        // SQLite reports the table and column behind an alias, and null for an expression. An
        // expression thus has empty origins and is not matched to the base table later.
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        c.name = name ? name : "";
        c.originTable = table ? table : "";
        c.originColumn = origin ? origin : "";
        if (table && origin) c.hasInfo = conn_.ColumnType(c.originTable, c.originColumn, &c.info);
        columns_.push_back(c);
    }
}

// Takes the statement's present row into row_. The offset first must be the one Describe was
// given, or values and columns would be shifted against each other.
void Statement::CopyRow(sqlite3_stmt* stmt, int first) {
    row_.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i)
        AssignEngineValue(sqlite3_column_value(stmt, static_cast<int>(i) + first), &row_[i]);
    hasRow_ = true;
    // A text being handed out in pieces belonged to the row before, so reading starts afresh.
    pieceColumn_ = 0;
}

// The number of rows as far as it is known. A copied result counts in implicitRows_ and has no key
// list; a stream whose end has not been reached gives the rows read so far.
long Statement::Total() const {
    switch (mode_) {
    case Mode::Keyset: return implicitRows_ >= 0 ? implicitRows_ : static_cast<long>(keys_.size());
    case Mode::Rows: return static_cast<long>(rows_.size());
    case Mode::Stream: return count_ >= 0 ? count_ : streamed_;
    default: return 0;
    }
}

// ---------------------------------------------------------------- keys

void KeyList::clear() {
    runs_.clear();
    plain_.clear();
    // Clearing a vector keeps its memory; this gives it back, as a long result may have left a
    // large list.
    plain_.shrink_to_fit();
    size_ = 0;
    isPlain_ = false;
}

// Adds a key at the end. Consecutive keys share a run of first key, starting index and count: 5,
// 6, 7, 10 are held as (5, 0, 3) and (10, 3, 1).
void KeyList::push_back(int64_t key) {
    if (isPlain_) {
        plain_.push_back(key);
        ++size_;
        return;
    }
    // The key extends the last run when it is the one that would come next, as 8 after the run 5
    // to 7.
    if (!runs_.empty() && runs_.back().first + static_cast<int64_t>(runs_.back().count) == key) {
        ++runs_.back().count;
        ++size_;
        return;
    }
    runs_.push_back({key, size_, 1});
    ++size_;
    // Keys in no order of their own: a plain list takes less room.
    if (runs_.size() > 64 && runs_.size() * 3 > size_) {
        // A run holds three numbers and a plain entry one, hence the factor of three. With 65 runs
        // the change comes if there are fewer than 195 keys. The list then stays plain until
        // clear().
        plain_.reserve(size_);
        for (const Run& r : runs_)
            for (size_t k = 0; k < r.count; ++k) plain_.push_back(r.first + static_cast<int64_t>(k));
        runs_.clear();
        runs_.shrink_to_fit();
        isPlain_ = true;
    }
}

// Binary search for the last run that starts at or before index i; the starts ascend. It needs at
// least one run and an index within the list. With starts 0, 3 and 4, index 3 gives run 1.
size_t KeyList::RunOf(size_t i) const {
    size_t lo = 0, hi = runs_.size();
    while (hi - lo > 1) {
        size_t mid = (lo + hi) / 2;
        if (runs_[mid].start <= i) lo = mid;
        else hi = mid;
    }
    return lo;
}

int64_t KeyList::operator[](size_t i) const {
    if (isPlain_) return plain_[i];
    const Run& r = runs_[RunOf(i)];
    // With the runs (5, 0, 3) and (10, 3, 1), index 2 gives 5 + 2 = 7 and index 3 gives 10 + 0 =
    // 10.
    return r.first + static_cast<int64_t>(i - r.start);
}

// Takes out the key at index i, which must be in the list. A run is shortened, removed or split in
// two; k is left at the first run whose start may have to move down.
void KeyList::erase(size_t i) {
    --size_;
    if (isPlain_) {
        plain_.erase(plain_.begin() + static_cast<long>(i));
        return;
    }
    size_t k = RunOf(i);
    Run& r = runs_[k];
    size_t offset = i - r.start;
    if (r.count == 1) {
        // The next run slides into place k, so k already points at the first one to renumber.
        runs_.erase(runs_.begin() + static_cast<long>(k));
    } else if (offset == 0) {
        // The run loses its first key but keeps its start, because its second key moves up to
        // index i.
        ++r.first;
        --r.count;
        ++k;
    } else if (offset + 1 == r.count) {
        --r.count;
        ++k;
    } else {
        // A key inside a run splits it. Erasing index 2 from (5, 0, 5) leaves (5, 0, 2) and the
        // tail (8, 3, 2); the loop below then moves the tail's start from 3 to 2.
        Run tail{r.first + static_cast<int64_t>(offset) + 1, i + 1, r.count - offset - 1};
        // This must come before the insert, which may move the runs and leave r pointing at
        // nothing.
        r.count = offset;
        runs_.insert(runs_.begin() + static_cast<long>(k) + 1, tail);
        k += 1;
    }
    // The runs after the key start one place earlier.
    for (size_t j = k; j < runs_.size(); ++j)
        if (runs_[j].start > i) --runs_[j].start;
}

// ---------------------------------------------------------------- execution

bool Statement::Execute(const std::string& sql, Failure* failure) {
    // The flag speaks for the present call alone; Engine sets it again if this one meets an
    // outdated snapshot.
    stale_ = false;
    SqlStatement st;
    // The connection serves twice here: it gives the dialect and is also the resolver that names
    // the tables.
    if (!RewriteSql(sql, conn_.dialect(), conn_, &st, failure)) return false;
    switch (st.kind) {
    case SqlKind::CreateTable:
    case SqlKind::CreateIndex:
    case SqlKind::DropTable:
    case SqlKind::AlterTable: mode_ = Mode::None; return conn_.ExecuteDdl(st, failure);
    case SqlKind::Select:
        // Read-only comes first, so even a select on one table is streamed and gathers no keys.
        // Writable later refuses changes to such a result.
        if (readOnly_) return ExecuteStream(st, failure);
        if (st.singleTable) return ExecuteKeyset(st, failure);
        return ExecuteMaterialized(st, failure);
    default: return ExecuteChange(st, failure);
    }
}

// Prepares the select without stepping it; the first fetch starts the reading. The text is kept
// because RowCount wraps it to count the rows.
bool Statement::ExecuteStream(const SqlStatement& st, Failure* failure) {
    sql_ = st.sql;
    if (!Prepare(sql_, &stream_, failure)) return false;
    Describe(stream_, 0);
    mode_ = Mode::Stream;
    return true;
}

// Fixes which rows belong to the result, and their order, by collecting their rowids now; the
// values are read at fetch time. The rowid goes in front of the select list: SELECT a FROM t
// becomes SELECT t.rowid, a FROM t. Results that cannot be keyed this way go to
// ExecuteMaterialized.
bool Statement::ExecuteKeyset(const SqlStatement& st, Failure* failure) {
    std::string keyed = st.sql;
    keyed.insert(st.selectListStart, st.correlation + ".rowid, ");
    // An error in the keyed text is not reported: ExecuteMaterialized prepares the text without
    // the rowid and reports what is wrong with that.
    Failure ignored;
    // A table without rowids cannot be read back by them: copy its rows.
    if (!Prepare(keyed, &stream_, &ignored)) return ExecuteMaterialized(st, failure);
    Describe(stream_, 1);
    // OpenScan looks at columns_, so Describe has to come first. The driver's scan then delivers
    // the keys through the callback, in place of the engine.
    if (OpenScan(st)) {
        keys_.clear();
        if (!scan_->Count([this](int64_t key) { keys_.push_back(key); }, failure)) {
            scan_.reset();
            keys_.clear();
            return false;
        }
    }
    // The keys alone, without computing the select list, where the order of
    // the rows does not depend on it.
    sqlite3_stmt* keys = nullptr;
    // With ORDER BY this shortcut is not taken, because the order may name an alias or a position
    // of the select list that is left out here. If the short query does not compile, keys stays
    // null and the full one is stepped instead.
    if (!scan_ && !st.orderBy)
        Prepare("SELECT " + st.correlation + ".rowid " + st.sql.substr(st.selectListEnd), &keys, &ignored);
    sqlite3_stmt* pass = keys ? keys : stream_;
    // Starting from SQLITE_DONE lets the check after the loop pass when a scan has already filled
    // keys_.
    int rc = SQLITE_DONE;
    while (!scan_ && (rc = sqlite3_step(pass)) == SQLITE_ROW) {
        // A rowid that comes back as NULL or text cannot be a key, so the result is copied
        // instead.
        if (sqlite3_column_type(pass, 0) != SQLITE_INTEGER) {
            sqlite3_finalize(keys);
            sqlite3_finalize(stream_);
            // FetchKeyset opens the pass over the copy when it finds stream_ null; the old
            // statement must not remain here. The keys go too, as the copy numbers its own rows.
            stream_ = nullptr;
            keys_.clear();
            return ExecuteMaterialized(st, failure);
        }
        keys_.push_back(sqlite3_column_int64(pass, 0));
    }
    if (rc != SQLITE_DONE) {
        *failure = Engine(rc);
        sqlite3_finalize(keys);
        sqlite3_reset(stream_);
        return false;
    }
    sqlite3_finalize(keys);
    // The statement stays prepared and stands at its start again, ready to serve as the forward
    // pass for FetchKeyset.
    sqlite3_reset(stream_);
    sql_ = keyed;
    std::string list = st.sql.substr(st.selectListStart, st.selectListEnd - st.selectListStart);
    // Reads one row by key, as in SELECT a FROM t WHERE t.rowid = ?1. The statement's own
    // condition is left out, so a row that an edit has moved outside it can still be read back.
    lookupSql_ = "SELECT " + list + " FROM " + st.fromItem + " WHERE " + st.correlation + ".rowid = ?1";
    table_ = st.table;
    std::string base = UnquoteName(st.table);
    // A column can be changed when it comes from the base table with known type information. The
    // rowid is excluded because the row is found by it.
    for (Column& c : columns_)
        c.updatable = c.hasInfo && EqualsNoCase(c.originTable, base) && !EqualsNoCase(c.originColumn, "rowid");
    // Collects the columns whose fetched values RowCheck compares before a change. FOR UPDATE
    // without a list takes in the updatable columns; FOR UPDATE OF a takes in a alone. Without the
    // clause checked_ gets nothing here, and the rowid decides.
    if (st.forUpdate)
        for (size_t i = 0; i < columns_.size(); ++i) {
            if (!columns_[i].updatable) continue;
            bool named = st.forUpdateColumns.empty();
            for (const std::string& n : st.forUpdateColumns) named = named || EqualsNoCase(n, columns_[i].originColumn);
            if (named) checked_.push_back(i);
        }
    updatable_ = true;
    mode_ = Mode::Keyset;
    return true;
}

// Offers the query to the driver's own table reader, which takes just a plain read of one table's
// columns. A false return is no error; ExecuteKeyset then goes on through the engine.
bool Statement::OpenScan(const SqlStatement& st) {
    if (st.orderBy || st.forUpdate) return false;
    // Nothing but the FROM item after the select list: no condition.
    std::string rest = st.sql.substr(st.selectListEnd);
    size_t at = rest.find_first_not_of(" \t\r\n");
    if (at == std::string::npos || rest.size() < at + 4 || !EqualsNoCase(rest.substr(at, 4), "FROM")) return false;
    at = rest.find_first_not_of(" \t\r\n", at + 4);
    // The FROM item must stand here exactly as the rewriter wrote it, with nothing but blanks
    // behind it. A WHERE would mean that not all the table's rows belong to the result.
    if (at == std::string::npos || rest.compare(at, st.fromItem.size(), st.fromItem) != 0 ||
        rest.find_first_not_of(" \t\r\n", at + st.fromItem.size()) != std::string::npos)
        return false;
    // Plain columns of the table only.
    std::string base = UnquoteName(st.table);
    std::vector<std::string> names;
    for (const Column& c : columns_) {
        if (!EqualsNoCase(c.originTable, base)) return false;
        // The table's own rowid (no field of that name) is the scan's key.
        if (!c.hasInfo && EqualsNoCase(c.originColumn, "rowid")) {
            // The empty name holds the place, so that names and result columns keep the same
            // positions.
            names.emplace_back();
            continue;
        }
        if (!c.hasInfo || EqualsNoCase(c.originColumn, "rowid")) return false;
        names.push_back(c.originColumn);
    }
    // The connection may decline by returning null, and the general way is used.
    scan_ = conn_.OpenTableScan(base, names);
    return scan_ != nullptr;
}

// Copies the whole result into a table of the result store, for selects whose rows cannot be
// traced back to one table. Rows can then be fetched in either direction through the same keyset
// code, but not changed.
bool Statement::ExecuteMaterialized(const SqlStatement& st, Failure* failure) {
    sqlite3_stmt* source = nullptr;
    if (!Prepare(st.sql, &source, failure)) return false;
    Describe(source, 0);
    sqlite3* store = nullptr;
    if (!conn_.ResultStore(&store, failure)) {
        sqlite3_finalize(source);
        return false;
    }
    // The serial number keeps the tables of different statements apart. Serial 7 with two columns
    // gives a table "r7" with columns c1 and c2. Numbered names avoid clashes between equal or
    // missing column names, and without declared types SQLite keeps the values as they come.
    tempTable_ = "\"r" + std::to_string(serial_) + "\"";
    std::string create = "CREATE TABLE " + tempTable_ + "(", insert = "INSERT INTO " + tempTable_ + " VALUES (";
    for (size_t i = 0; i < columns_.size(); ++i) {
        create += (i ? ", c" : "c") + std::to_string(i + 1);
        insert += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    create += ")";
    insert += ")";
    sqlite3_stmt* ins = nullptr;
    bool ok = ExecEngine(store, "DROP TABLE IF EXISTS " + tempTable_ + "; " + create, failure) &&
              sqlite3_prepare_v2(store, insert.c_str(), -1, &ins, nullptr) == SQLITE_OK;
    // The failed prepare above writes no failure itself, so an empty message is filled from the
    // store here.
    if (!ok && failure->message.empty()) *failure = DefaultEngineFailure(SQLITE_ERROR, sqlite3_errmsg(store));
    long rows = 0;
    int rc = SQLITE_DONE;
    // One transaction around the copy spares a commit for each row, and lets a failure halfway
    // undo the rows already copied.
    if (ok) ok = ExecEngine(store, "BEGIN", failure);
    while (ok && (rc = sqlite3_step(source)) == SQLITE_ROW) {
        for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
            sqlite3_bind_value(ins, i + 1, sqlite3_column_value(source, i));
        int irc = sqlite3_step(ins);
        sqlite3_reset(ins);
        if (irc != SQLITE_DONE) {
            *failure = DefaultEngineFailure(irc, sqlite3_errmsg(store));
            ok = false;
        }
        ++rows;
    }
    // The loop also ends when the source fails. That error belongs to the connection's engine, not
    // to the store, and is reported from there.
    if (ok && rc != SQLITE_DONE) {
        *failure = Engine(rc);
        ok = false;
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(source);
    Failure ignored;
    if (ok) ok = ExecEngine(store, "COMMIT", failure);
    else ExecEngine(store, "ROLLBACK", &ignored);
    if (!ok) return false;
    // The new table numbers its rows from 1 in the order they were inserted, so row number and
    // rowid agree and keys_ can stay empty.
    implicitRows_ = rows;
    // The rowid leads, as in the keyed query, because FetchKeyset expects the key in column 0 and
    // the values after it.
    sql_ = "SELECT rowid, * FROM " + tempTable_ + " ORDER BY rowid";
    lookupSql_ = "SELECT * FROM " + tempTable_ + " WHERE rowid = ?1";
    // A change would reach the copy and not the tables behind it.
    updatable_ = false;
    mode_ = Mode::Keyset;
    return true;
}

bool Statement::ExecuteChange(const SqlStatement& st, Failure* failure) {
    sqlite3_stmt* stmt = nullptr;
    if (!Prepare(st.sql, &stmt, failure)) return false;
    int rc;
    // Rows that the statement may return are passed over; it has done its work when the engine
    // reports SQLITE_DONE.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    // The failure is taken before the statement is finalized, while the engine's message still
    // belongs to it.
    if (rc != SQLITE_DONE) *failure = Engine(rc);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return false;
    // RowCount gives this number for a statement without a result set.
    changes_ = sqlite3_changes(conn_.engine());
    mode_ = Mode::None;
    return true;
}

// Builds a result that describes a table's columns, one row for each, held in memory and fetched
// through Mode::Rows.
bool Statement::OpenCatalog(const std::string& table, Failure* failure) {
    std::vector<ColumnInfo> cols;
    std::string name, qualifier;
    if (!conn_.Columns(table, &cols, &name, &qualifier, failure)) return false;
    static const char* names[] = {"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "COLUMN_NAME",
                                  "TYPE_NAME",       "LENGTH",      "DATA_TYPE",  "PRECISION",
                                  "RADIX",           "SCALE",       "NULLABLE",   "REMARKS"};
    columns_.clear();
    for (const char* n : names) {
        Column c;
        c.name = n;
        columns_.push_back(c);
    }
    for (const ColumnInfo& c : cols) {
        // Twelve values to match the twelve names above. Those not set below stay NULL: the owner,
        // the radix of types other than decimal and number, and remarks that are empty.
        std::vector<Value> r(12);
        r[0] = Value::MakeText(qualifier);
        r[2] = Value::MakeText(name);
        r[3] = Value::MakeText(c.name);
        r[4] = Value::MakeText(c.typeName);
        r[5] = Value::MakeInteger(c.length);
        r[6] = Value::MakeInteger(c.typeCode);
        r[7] = Value::MakeInteger(c.precision);
        if (c.typeCode == QE_TYPE_DECIMAL || c.typeCode == QE_TYPE_NUMBER) r[8] = Value::MakeInteger(10);
        r[9] = Value::MakeInteger(c.scale);
        r[10] = Value::MakeInteger(c.nullable ? 1 : 0);
        if (!c.remarks.empty()) r[11] = Value::MakeText(c.remarks);
        rows_.push_back(std::move(r));
    }
    mode_ = Mode::Rows;
    return true;
}

// ---------------------------------------------------------------- fetching

FetchResult Statement::Fetch(long row, Failure* failure) {
    // Moving to a row gives up a pending new row and unposted edits, even if the fetch then fails.
    // Until a row has been read there is no current one, so its columns cannot be asked for.
    pieceColumn_ = 0;
    pending_ = false;
    edits_.clear();
    hasRow_ = false;
    switch (mode_) {
    case Mode::Stream: return FetchStream(row, failure);
    case Mode::Keyset: return FetchKeyset(row, failure);
    case Mode::Rows:
        if (row < 1 || row > Total()) {
            // Position 0 stands before the first row, Total() + 1 after the last.
            position_ = row < 1 ? 0 : Total() + 1;
            return FetchResult::End;
        }
        row_ = rows_[static_cast<size_t>(row - 1)];
        hasRow_ = true;
        position_ = row;
        return FetchResult::Row;
    default: return FetchResult::End;
    }
}

// Reaches a row by stepping the select; streamed_ counts the rows since it last started. From row
// 5, row 8 takes three steps, while row 3 starts over and takes three from the beginning.
FetchResult Statement::FetchStream(long row, Failure* failure) {
    if (row < 1) {
        position_ = 0;
        return FetchResult::End;
    }
    // Once the end is known the statement must not be stepped again: SQLite would start it anew
    // and give the first row.
    if (streamDone_ && row > streamed_) {
        position_ = streamed_ + 1;
        return FetchResult::End;
    }
    // This includes the row just read. Fetching it again also runs the select from its start.
    if (row <= streamed_) {
        // Back: a forward-only result reads again from its start.
        sqlite3_reset(stream_);
        streamed_ = 0;
        streamDone_ = false;
    }
    while (streamed_ < row) {
        int rc = sqlite3_step(stream_);
        if (rc == SQLITE_DONE) {
            streamDone_ = true;
            count_ = streamed_;
            position_ = streamed_ + 1;
            return FetchResult::End;
        }
        if (rc != SQLITE_ROW) {
            *failure = Engine(rc);
            // After an error the count goes back to 0 together with the statement, so that the
            // next fetch begins at the first row.
            sqlite3_reset(stream_);
            streamed_ = 0;
            return FetchResult::Error;
        }
        ++streamed_;
    }
    CopyRow(stream_, 0);
    position_ = row;
    return FetchResult::Row;
}

// Reads one row by its key into row_. A true return with found false means that the row is no
// longer there; false means that the read itself failed. The lookup is prepared at first use and
// kept for later rows.
bool Statement::ReadKeyedRow(int64_t key, Failure* failure, bool* found) {
    *found = false;
    if (!lookup_) {
        sqlite3* db = conn_.engine();
        // The copied rows are in the result store, so the lookup must be prepared there and not on
        // the connection's engine.
        if (!tempTable_.empty() && !conn_.ResultStore(&db, failure)) return false;
        if (sqlite3_prepare_v2(db, lookupSql_.c_str(), -1, &lookup_, nullptr) != SQLITE_OK) {
            *failure = tempTable_.empty() ? Engine(sqlite3_errcode(db))
                                          : DefaultEngineFailure(sqlite3_errcode(db), sqlite3_errmsg(db));
            sqlite3_finalize(lookup_);
            lookup_ = nullptr;
            return false;
        }
    }
    sqlite3_bind_int64(lookup_, 1, key);
    int rc = sqlite3_step(lookup_);
    if (rc == SQLITE_ROW) {
        CopyRow(lookup_, 0);
        *found = true;
    } else if (rc != SQLITE_DONE) {
        *failure = Engine(rc);
        sqlite3_reset(lookup_);
        return false;
    }
    // Reset at once, the lookup holds no read lock on the table between fetches.
    sqlite3_reset(lookup_);
    return true;
}

// Reads a row of a keyed result by the cheapest way that fits: the driver's reader, the forward
// pass, or the lookup by key. The key list decides which row is meant, whichever way is taken.
FetchResult Statement::FetchKeyset(long row, Failure* failure) {
    long total = Total();
    if (row < 1 || row > total) {
        position_ = row < 1 ? 0 : total + 1;
        return FetchResult::End;
    }
    long index = row - 1;
    // In a copied result the row number is itself the key.
    int64_t key = implicitRows_ >= 0 ? row : keys_[static_cast<size_t>(index)];
    // The driver's own reader reads on from where it was, or the one row.
    if (scan_) {
        bool found = false;
        // The second argument tells the reader whether this row follows the one it gave last. A
        // row it does not find goes on to the lookup below, which settles whether it is gone.
        if (!scan_->Read(key, streamIndex_ == index - 1, &row_, &found, failure)) return FetchResult::Error;
        if (found) {
            hasRow_ = true;
            pieceColumn_ = 0;
            streamIndex_ = index;
            position_ = row;
            return FetchResult::Row;
        }
    }
    // Reading forwards: the forward pass gives the row as long as it yields
    // the keys in the same order.
    if (!scan_ && !streamBroken_ && streamIndex_ == index - 1) {
        if (!stream_) {
            sqlite3* db = conn_.engine();
            Failure ignored;
            if ((!tempTable_.empty() && !conn_.ResultStore(&db, &ignored)) ||
                sqlite3_prepare_v2(db, sql_.c_str(), -1, &stream_, nullptr) != SQLITE_OK) {
                sqlite3_finalize(stream_);
                stream_ = nullptr;
                streamBroken_ = true;
            }
        }
        // The key is compared because the table may have changed since the keys were collected.
        // With keys 4, 9, 12 and 9 deleted since, the pass gives 12 where 9 is due; it is then
        // abandoned and rows come by key.
        if (stream_ && sqlite3_step(stream_) == SQLITE_ROW && sqlite3_column_int64(stream_, 0) == key) {
            CopyRow(stream_, 1);
            // A jump leaves the pass where it stood. After rows 1 to 3, row 9 and then row 2 are
            // read by key, and row 4 takes up the pass again.
            streamIndex_ = index;
            position_ = row;
            return FetchResult::Row;
        }
        streamBroken_ = true;
        if (stream_) sqlite3_reset(stream_);
    }
    bool found = false;
    if (!ReadKeyedRow(key, failure, &found)) return FetchResult::Error;
    // The position moves even when the row is gone, so the program can go on to the next one.
    position_ = row;
    if (!found) {
        *failure = MakeFailure(QE_ERR_ROW_GONE, "Row " + std::to_string(row) + " was deleted by another user.");
        return FetchResult::Error;
    }
    return FetchResult::Row;
}

bool Statement::RowCount(long* count, Failure* failure) {
    if (mode_ == Mode::None) {
        *count = changes_;
        return true;
    }
    // The stream's rows are counted by a separate query, which leaves the reading position alone.
    // The number is kept in count_, so later calls do not run it again.
    if (mode_ == Mode::Stream && count_ < 0) {
        sqlite3_stmt* stmt = nullptr;
        if (!Prepare("SELECT count(*) FROM (" + sql_ + ")", &stmt, failure)) return false;
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) count_ = static_cast<long>(sqlite3_column_int64(stmt, 0));
        else *failure = Engine(rc);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW) return false;
    }
    *count = Total();
    return true;
}

// Resets the open statements so that they let go of their read locks. The current row and
// position_ stay, so its columns can still be read; the next fetch from a stream steps again from
// the start.
void Statement::Suspend() {
    if (stream_) sqlite3_reset(stream_);
    if (lookup_) sqlite3_reset(lookup_);
    if (mode_ == Mode::Stream) {
        streamed_ = 0;
        streamDone_ = false;
    }
    // The pass stands at its start again, so row 1 is the one that can take it up; other rows are
    // read by key until then.
    streamIndex_ = -1;
}

// ---------------------------------------------------------------- columns

bool Statement::ColumnText(int column, const char* picture, const char** text, short* status, Failure* failure) {
    if (column < 1 || column > ColumnCount()) {
        *failure = MakeFailure(QE_ERR_BAD_COLUMN, "Column " + std::to_string(column) + " is not in the result (1 to " +
                                               std::to_string(ColumnCount()) + ").");
        return false;
    }
    if (!hasRow_) {
        *failure = MakeFailure(QE_ERR_NO_ROW, "There is no current row.");
        return false;
    }
    const Value& v = row_[static_cast<size_t>(column - 1)];
    // NULL gives an empty text, and the status tells it from a text that really is empty.
    if (v.IsNull()) {
        text_.clear();
        *text = text_.c_str();
        *status = QE_NULL;
        pieceColumn_ = 0;
        return true;
    }
    const Column& c = columns_[static_cast<size_t>(column - 1)];
    bool dated = picture && *picture && c.hasInfo && c.info.typeCode == QE_TYPE_DATETIME;
    // The common cases without copying: a text that needs no picture and
    // comes in one piece is handed out where the row holds it; a number is
    // written into the statement's own buffer.
    if (pieceColumn_ != column && !dated && v.kind == Value::Text && v.bytes.size() <= kTextPiece) {
        *text = v.bytes.c_str();
        *status = QE_OK;
        return true;
    }
    if (pieceColumn_ != column && v.kind == Value::Integer) {
        *std::to_chars(number_, number_ + sizeof number_ - 1, v.integer).ptr = '\0';
        *text = number_;
        *status = QE_OK;
        return true;
    }
    if (pieceColumn_ != column) {
        std::string full = ValueToText(v);
        // If the stored text is not a date-time that can be read, it is shown unchanged rather
        // than refused.
        if (picture && *picture && c.hasInfo && c.info.typeCode == QE_TYPE_DATETIME && v.kind == Value::Text) {
            std::string shown;
            if (DateTextForPicture(full, picture, &shown)) full = shown;
        }
        if (full.size() <= kTextPiece) {
            text_ = std::move(full);
            *text = text_.c_str();
            *status = QE_OK;
            return true;
        }
        // The full text is kept aside, and repeated calls for the same column walk through it.
        // Reading a short column in between does not disturb it; starting another long one
        // replaces it.
        pieceText_ = std::move(full);
        pieceOffset_ = 0;
        pieceColumn_ = column;
    }
    size_t size = pieceText_.size();
    // The piece ends at the limit or at the end of the text. When the limit falls on the second
    // byte of a three-byte character, the loop below moves it back to the first byte; the piece
    // keeps at least one byte, so reading moves forward.
    size_t end = std::min(size, pieceOffset_ + kTextPiece);
    // Never cut inside a character: back up over continuation bytes.
    while (end < size && end > pieceOffset_ + 1 && (static_cast<unsigned char>(pieceText_[end]) & 0xC0) == 0x80) --end;
    text_ = pieceText_.substr(pieceOffset_, end - pieceOffset_);
    pieceOffset_ = end;
    *status = end < size ? QE_MORE : QE_OK;
    // After the last piece, asking for the column again starts from its beginning.
    if (end >= size) pieceColumn_ = 0;
    *text = text_.c_str();
    return true;
}

// Hands out a range of columns in one call, without pictures, so a date-time comes in its stored
// form. Values that need conversion or pieces get QE_MORE and an empty text, and must be fetched
// through ColumnText.
bool Statement::ColumnTexts(int first, int count, const char** texts, size_t* lengths, short* statuses,
                            Failure* failure) {
    if (count <= 0) return true;
    if (first < 1 || first + count - 1 > ColumnCount()) {
        *failure = MakeFailure(QE_ERR_BAD_COLUMN, "Column " + std::to_string(first < 1 ? first : first + count - 1) +
                                               " is not in the result (1 to " + std::to_string(ColumnCount()) + ").");
        return false;
    }
    if (!hasRow_) {
        *failure = MakeFailure(QE_ERR_NO_ROW, "There is no current row.");
        return false;
    }
    // The buffers grow before the loop, since pointers into them are handed out and a later resize
    // would move them.
    if (numbers_.size() < static_cast<size_t>(count)) numbers_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int column = first + i;
        const Value& v = row_[static_cast<size_t>(column - 1)];
        texts[i] = "";
        lengths[i] = 0;
        if (v.IsNull()) {
            statuses[i] = QE_NULL;
        } else if (pieceColumn_ != column && v.kind == Value::Text && v.bytes.size() <= kTextPiece) {
            texts[i] = v.bytes.c_str();
            lengths[i] = v.bytes.size();
            statuses[i] = QE_OK;
        } else if (pieceColumn_ != column && v.kind == Value::Integer) {
            char* number = numbers_[static_cast<size_t>(i)].data();
            // The longest 64-bit integer takes 20 characters with its sign, so the limit of 23
            // leaves room for the closing zero.
            char* end = std::to_chars(number, number + 23, v.integer).ptr;
            *end = '\0';
            texts[i] = number;
            lengths[i] = static_cast<size_t>(end - number);
            statuses[i] = QE_OK;
        } else {
            statuses[i] = QE_MORE;   // ColumnText reads it
        }
    }
    return true;
}

// ---------------------------------------------------------------- changing rows

bool Statement::Writable(int column, Failure* failure) {
    if (readOnly_) {
        *failure = MakeFailure(QE_ERR_READ_ONLY, "The statement was executed read-only; its rows cannot be changed.");
        return false;
    }
    if (mode_ != Mode::Keyset || !updatable_) {
        *failure = MakeFailure(QE_ERR_READ_ONLY,
                               "The rows of this result cannot be changed: it is not the result of one table.");
        return false;
    }
    // Column 0 asks just whether the result's rows can be changed. NewRow, PostRow and DeleteRow
    // use it and check for a current row themselves where they need one.
    if (column == 0) return true;
    if (column < 1 || column > ColumnCount()) {
        *failure = MakeFailure(QE_ERR_BAD_COLUMN, "Column " + std::to_string(column) + " is not in the result (1 to " +
                                               std::to_string(ColumnCount()) + ").");
        return false;
    }
    if (!columns_[static_cast<size_t>(column - 1)].updatable) {
        *failure = MakeFailure(QE_ERR_READ_ONLY, "Column " + std::to_string(column) + " (" +
                                              columns_[static_cast<size_t>(column - 1)].name +
                                              ") is not a column of the table and cannot be changed.");
        return false;
    }
    if (!pending_ && !hasRow_) {
        *failure = MakeFailure(QE_ERR_NO_ROW, "There is no current or pending row.");
        return false;
    }
    return true;
}

// Makes the value to be stored from the program's text; the caller has checked the column through
// Writable. A null text counts as empty, not as NULL, for which there is SetNull. Binary columns
// take hexadecimal digits, and numbers are passed on as text.
bool Statement::ToValue(int column, const char* picture, const char* text, Value* value, Failure* failure) {
    const Column& c = columns_[static_cast<size_t>(column - 1)];
    std::string t = text ? text : "";
    if (c.hasInfo && c.info.typeCode == QE_TYPE_BINARY) {
        value->kind = Value::Blob;
        if (!HexToBytes(t.data(), t.size(), value->bytes)) {
            *failure = MakeFailure(QE_ERR_BAD_VALUE, "The value of column " + c.name + " is not hexadecimal.");
            return false;
        }
        return true;
    }
    // An empty text is not read with the picture, which would refuse it, but goes on as it is.
    if (picture && *picture && c.hasInfo && c.info.typeCode == QE_TYPE_DATETIME && !t.empty()) {
        std::string stored;
        if (!StoredDateFromPicture(t.c_str(), picture, &stored)) {
            *failure =
                MakeFailure(QE_ERR_BAD_VALUE, "'" + t + "' is not a date-time of the picture '" + picture + "'.");
            return false;
        }
        t = stored;
    }
    *value = Value::MakeText(t);
    return true;
}

bool Statement::SetColumn(int column, const char* picture, const char* text, Failure* failure) {
    if (!Writable(column, failure)) return false;
    Value v;
    if (!ToValue(column, picture, text, &v, failure)) return false;
    // The first edit makes room for the whole row; earlier edits stay. An entry without a value
    // means that the column was not touched.
    edits_.resize(columns_.size());
    edits_[static_cast<size_t>(column - 1)] = std::move(v);
    return true;
}

bool Statement::SetNull(int column, Failure* failure) {
    if (!Writable(column, failure)) return false;
    edits_.resize(columns_.size());
    // A NULL value is an edit that PostRow writes, unlike an empty entry, which it skips.
    edits_[static_cast<size_t>(column - 1)] = Value();
    return true;
}

bool Statement::NewRow(long row, Failure* failure) {
    if (!Writable(0, failure)) return false;
    // A result of 3 rows accepts a new row as number 4 and no other, because PostRow adds the key
    // at the end of the list.
    if (row != Total() + 1) {
        *failure =
            MakeFailure(QE_ERR_PENDING_ROW, "A new row goes after the last row: row " + std::to_string(Total() + 1) +
                                                ", not " + std::to_string(row) + ".");
        return false;
    }
    pending_ = true;
    edits_.assign(columns_.size(), std::nullopt);
    return true;
}

// Binds one value by its kind. SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so
// the statement can outlive the value, as the kept insert does.
bool Statement::Bind(sqlite3_stmt* stmt, int index, const Value& value, Failure* failure) {
    int rc;
    switch (value.kind) {
    case Value::Null: rc = sqlite3_bind_null(stmt, index); break;
    case Value::Integer: rc = sqlite3_bind_int64(stmt, index, value.integer); break;
    case Value::Real: rc = sqlite3_bind_double(stmt, index, value.real); break;
    case Value::Text:
        rc = sqlite3_bind_text(stmt, index, value.bytes.data(), static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    default:
        rc = sqlite3_bind_blob(stmt, index, value.bytes.data(), static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK) *failure = Engine(rc);
    return rc == SQLITE_OK;
}

// Writes the pending row as an INSERT, or the edits of the current row as an UPDATE by rowid, and
// then reads the row back so that it shows what the engine stored. If the write fails, the edits
// and the pending row remain, and the program can correct them and post again.
bool Statement::PostRow(Failure* failure) {
    stale_ = false;
    if (!Writable(0, failure)) return false;
    // Writable(0) returns before it looks at the row, so that is checked here.
    if (!pending_ && !hasRow_) {
        *failure = MakeFailure(QE_ERR_NO_ROW, "There is no current or pending row.");
        return false;
    }
    // The edited base columns, each once (the last value set wins).
    std::vector<std::pair<std::string, const Value*>> sets;
    for (size_t i = 0; i < edits_.size(); ++i) {
        if (!edits_[i]) continue;
        bool merged = false;
        for (auto& s : sets)
            if (EqualsNoCase(s.first, columns_[i].originColumn)) {
                s.second = &*edits_[i];
                merged = true;
            }
        if (!merged) sets.emplace_back(columns_[i].originColumn, &*edits_[i]);
    }
    // A current row without edits needs no write. A new row without edits is still inserted, with
    // the defaults of its columns.
    if (!pending_ && sets.empty()) return true;
    std::string sql;
    std::vector<const Value*> checks;
    if (pending_) {
        if (sets.empty()) {
            sql = "INSERT INTO " + table_ + " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (size_t i = 0; i < sets.size(); ++i) {
                names += (i ? ", " : "") + QuoteIdentifier(sets[i].first);
                marks += (i ? ", ?" : "?") + std::to_string(i + 1);
            }
            sql = "INSERT INTO " + table_ + " (" + names + ") VALUES (" + marks + ")";
        }
    } else {
        sql = "UPDATE " + table_ + " SET ";
        for (size_t i = 0; i < sets.size(); ++i)
            sql += (i ? ", " : "") + QuoteIdentifier(sets[i].first) + " = ?" + std::to_string(i + 1);
        // The numbers follow the order of binding: the new values, the rowid, then the checked
        // values. One edited and one checked column use ?1, ?2 and ?3.
        sql += " WHERE rowid = ?" + std::to_string(sets.size() + 1);
        sql += RowCheck(static_cast<int>(sets.size()) + 2, &checks);
    }
    sqlite3_stmt* stmt = nullptr;
    // Rows that set the same columns give the same text, so the prepared INSERT serves again.
    if (pending_ && insert_ && sql == insertSql_) {
        stmt = insert_;
        // The local pointer takes the statement over; otherwise the finalize further down would
        // destroy it before it is put back.
        insert_ = nullptr;
        sqlite3_clear_bindings(stmt);
    } else if (!Prepare(sql, &stmt, failure)) {
        return false;
    }
    bool ok = true;
    for (size_t i = 0; ok && i < sets.size(); ++i) ok = Bind(stmt, static_cast<int>(i) + 1, *sets[i].second, failure);
    // Updatable results have a key list, and position_ counts from 1.
    int64_t key = pending_ ? 0 : keys_[static_cast<size_t>(position_ - 1)];
    if (ok && !pending_) sqlite3_bind_int64(stmt, static_cast<int>(sets.size()) + 1, key);
    for (size_t i = 0; ok && i < checks.size(); ++i)
        ok = Bind(stmt, static_cast<int>(sets.size() + 2 + i), *checks[i], failure);
    int rc = ok ? sqlite3_step(stmt) : SQLITE_OK;
    if (ok && rc != SQLITE_DONE) {
        *failure = Engine(rc);
        ok = false;
    }
    if (pending_) {
        // Reset, the statement holds nothing of the table between rows.
        sqlite3_reset(stmt);
        sqlite3_finalize(insert_);
        insert_ = stmt;
        insertSql_ = sql;
    } else {
        sqlite3_finalize(stmt);
    }
    if (!ok) return false;
    if (pending_) {
        // The new row becomes the last of the result, wherever ORDER BY or the condition would
        // have placed it.
        keys_.push_back(sqlite3_last_insert_rowid(conn_.engine()));
        pending_ = false;
        edits_.clear();
        Failure ignored;
        // The row is already stored, so a failure to read it back does not make the post fail.
        Fetch(Total(), &ignored);
        return true;
    }
    // The UPDATE ran but found no row: its rowid is gone, or a checked column no longer holds the
    // fetched value. The edits are kept.
    if (sqlite3_changes(conn_.engine()) == 0) {
        *failure = Missed(key, false);
        return false;
    }
    edits_.clear();
    if (scan_) streamIndex_ = -1;  // the reader's block may hold the row as it was
    bool found = false;
    return ReadKeyedRow(key, failure, &found);
}

// Adds to a WHERE clause that the checked columns still hold what was fetched, with parameters
// numbered from first. IS is used because = does not match NULL with NULL. The pointers refer to
// row_, so they must be bound before another row is read.
std::string Statement::RowCheck(int first, std::vector<const Value*>* values) const {
    std::string sql;
    for (size_t i : checked_) {
        sql += " AND " + QuoteIdentifier(columns_[i].originColumn) + " IS ?" + std::to_string(first++);
        values->push_back(&row_[i]);
    }
    return sql;
}

Failure Statement::Missed(int64_t key, bool deleting) {
    // The texts the program shows for a row that another user changed or
    // deleted while it was being edited, or before it was deleted.
    const std::string text = deleting ? "Data in record has been changed or deleted by another user.  "
                                        "Requery the data to see updates."
                                      : "Data in record has been changed or deleted by another user.  "
                                        "You must requery the data before you can update it.";
    Failure f = MakeFailure(QE_ERR_ROW_GONE, text);
    // Without checked columns the rowid was the whole condition, so the row must be gone.
    if (checked_.empty()) return f;
    sqlite3_stmt* stmt = nullptr;
    Failure ignored;
    if (!Prepare("SELECT 1 FROM " + table_ + " WHERE rowid = ?1", &stmt, &ignored)) return f;
    sqlite3_bind_int64(stmt, 1, key);
    // The rowid still exists, so a checked value must have differed; the native code tells a
    // changed row from a deleted one, while the text is the same.
    if (sqlite3_step(stmt) == SQLITE_ROW) f.native = QE_ERR_ROW_CHANGED;
    sqlite3_finalize(stmt);
    return f;
}

// Deletes the current row by its rowid, under the same check of fetched values as an update, and
// takes its key out of the list so that later rows move up by one.
bool Statement::DeleteRow(Failure* failure) {
    stale_ = false;
    if (!Writable(0, failure)) return false;
    if (!hasRow_) {
        *failure = MakeFailure(QE_ERR_NO_ROW, "There is no current row.");
        return false;
    }
    size_t index = static_cast<size_t>(position_ - 1);
    std::vector<const Value*> checks;
    sqlite3_stmt* stmt = nullptr;
    if (!Prepare("DELETE FROM " + table_ + " WHERE rowid = ?1" + RowCheck(2, &checks), &stmt, failure)) return false;
    sqlite3_bind_int64(stmt, 1, keys_[index]);
    bool ok = true;
    for (size_t i = 0; ok && i < checks.size(); ++i) ok = Bind(stmt, static_cast<int>(i) + 2, *checks[i], failure);
    int rc = ok ? sqlite3_step(stmt) : SQLITE_OK;
    if (ok && rc != SQLITE_DONE) *failure = Engine(rc);
    sqlite3_finalize(stmt);
    if (!ok || rc != SQLITE_DONE) return false;
    // Nothing was deleted, so the key stays in the list and the position is unchanged.
    if (sqlite3_changes(conn_.engine()) == 0) {
        *failure = Missed(keys_[index], true);
        return false;
    }
    keys_.erase(index);
    // Keeps the forward pass in step with the shortened list. If the pass stands on index 2 and
    // that row is deleted, it becomes 1; the next fetch of row 3 has index 2 and goes on with the
    // pass.
    if (streamIndex_ >= static_cast<long>(index)) --streamIndex_;
    // The driver's reader is told to start afresh instead of reading on.
    if (scan_) streamIndex_ = -1;
    // The result now stands before the row that followed the deleted one.
    position_ -= 1;
    // After deleting row 3 the position is 2 with no current row, and fetching row 3 gives the
    // former row 4.
    hasRow_ = false;
    edits_.clear();
    return true;
}

} // namespace qe
