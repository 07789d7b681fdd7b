// This file holds the virtual-table module through which SQL reaches dBASE
// tables: each virtual table is one open .DBF file of a dBASE connection.
// Layer: platform/qe; calls SQLite and the dBASE file layer.
//
// Usage (the driver does this when SQL first names a table; the argument is
// the number under which the connection holds the open table):
//
//     CREATE VIRTUAL TABLE "ORDERS" USING qedbf(3);
//     SELECT ROWID, NAME FROM "ORDERS" WHERE ROWID = 5;   -- record 5 only
//     UPDATE "ORDERS" SET NAME = 'x' WHERE ROWID = 5;
//     SELECT * FROM "ORDERS" o JOIN "CUSTOMER" c ON c.ID = o.CUSTID;  -- lookups
//
// ROWID is the record number; deleted records are not seen.  A scan reads
// the records in blocks of about 64 KB; a ROWID lookup reads one record.
// Values are decoded only for the columns a statement asks for.
//
// Equality on a column (the inner side of a join, mostly) is answered from a
// key map: the hash of each record's value with its record number, sorted,
// built with one scan when a statement's cursor looks up that column a second
// time (the first lookup is a plain scan: a single lookup gains nothing from
// a map).  The map belongs to the cursor, so it lives for one statement; it is
// built again when the table changed meanwhile (a write through this
// connection, a rollback, or another program's write, seen by the file's
// stamp and record count).  Hashes may collide and values compare by the
// engine's rules, so a lookup gives every record that may be equal, and the
// engine still checks the value: a lookup can only read too much, never
// miss a row.  Where it cannot be sure (a text column compared with a
// number, another collation, a memo or an exact decimal field) the lookup is
// a scan.
//
// Trust: the module argument is a number the driver made, never text from
// SQL; the column names it declares come from the file and are quoted.  A
// file whose header does not hold together was refused when the table was
// opened; a memo pointer or record count that goes wrong later is an error of
// the statement, never a read past a buffer.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sqlite3.h>
#include <string_view>
#include <vector>

#include "platform/qe/dbfdriver.h"

namespace qe::dbf {

namespace {

// ---------------------------------------------------------------- the reader

// Reads records in blocks for scans, one at a time for lookups, never past
// the record count taken when the scan began.
class RecordReader {
public:
    explicit RecordReader(const Table* table) : table_(table) {}

    // The bytes of record recno, or null past the limit or on failure (then
    // failed is set).
    const char* Get(uint32_t recno, uint32_t limit, bool sequential, Failure* failure, bool* failed) {
        *failed = false;
        if (recno == 0 || recno > limit) return nullptr;
        uint32_t length = table_->recordLength();
        if (recno >= first_ && recno < first_ + count_)
            return buffer_.data() + static_cast<size_t>(recno - first_) * length;
        uint32_t want = sequential ? std::min<uint32_t>(std::max<uint32_t>(1, 65536 / length), limit - recno + 1) : 1;
        if (buffer_.size() < static_cast<size_t>(want) * length) buffer_.resize(static_cast<size_t>(want) * length);
        uint32_t got = 0;
        if (!table_->ReadRecords(recno, want, buffer_.data(), &got, failure)) {
            *failed = true;
            count_ = 0;
            return nullptr;
        }
        first_ = recno;
        count_ = got;
        return got ? buffer_.data() : nullptr;
    }

    void Forget() { count_ = 0; }

private:
    const Table* table_;
    std::string buffer_;
    uint32_t first_ = 0, count_ = 0;
};

// ---------------------------------------------------------------- key maps

std::atomic<uint64_t> g_mapLookups{0};

// How a column's values are keyed: by number (the engine compares numbers
// numerically, an integer with a real included), by their bytes, or not.
enum class KeyClass { None, Number, Text };

KeyClass KeyClassOf(const Field& f) {
    if (ExactDecimalField(f)) return KeyClass::None;   // compared by its own collation
    switch (f.type) {
    case 'N':
    case 'F':
    case 'L': return KeyClass::Number;
    case 'C':
    case 'D': return KeyClass::Text;
    default: return KeyClass::None;
    }
}

uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

// Equal numbers give equal doubles (an integer beyond 2^53 may share its
// double with a neighbour: a collision, which the engine's check settles).
uint64_t NumberKey(double d) {
    if (d == 0) d = 0;   // -0 and 0 are equal
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return Mix(bits);
}

uint64_t TextKey(const char* text, size_t length) {
    return Mix(std::hash<std::string_view>()(std::string_view(text, length)) ^ 0x9e3779b97f4a7c15ULL);
}

// One column's record numbers by the hash of their values.
struct KeyMap {
    int column = -1;
    uint64_t changes = 0;     // the table's changes() when it was built
    FileStamp stamp;          // the file as it was then
    uint32_t limit = 0;       // the record count then
    std::vector<std::pair<uint64_t, uint32_t>> keys;   // sorted
    std::vector<uint32_t> always;   // values that no key describes (text in a number field)
};

// ---------------------------------------------------------------- structures

struct DbfVtab {
    sqlite3_vtab base;   // must come first
    Connection* connection;
    Table* table;
};

struct DbfCursor {
    sqlite3_vtab_cursor base;  // must come first
    RecordReader* reader;
    uint32_t recno;            // the current record
    uint32_t limit;            // record count when the scan began
    bool single;               // a ROWID lookup: one record at most
    bool eof;
    const char* record;
    KeyMap* map;               // of the column looked up, or null
    int lookupColumn;          // the column of the equality lookups so far
    int lookups;               // how many there were
    std::vector<uint32_t>* matches;   // a lookup's candidates, in record order
    bool listed;               // reading those candidates, not scanning
    size_t next;               // the candidate to read next
};

int Error(sqlite3_vtab* vtab, Connection* connection, const Failure& failure, int code = SQLITE_ERROR) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", failure.message.c_str());
    connection->NoteFailure(failure);
    return code;
}

const char* AffinityOf(const Field& f) {
    if (ExactDecimalField(f)) return "TEXT COLLATE QEDECIMAL";
    switch (f.type) {
    case 'N':
    case 'F': return "NUMERIC";
    case 'L': return "INTEGER";
    default: return "TEXT";
    }
}

// ---------------------------------------------------------------- slots

// xCreate and xConnect: the table is already open in the connection.
int DbfConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
    Connection* connection = static_cast<Connection*>(aux);
    if (argc != 4) {
        *error = sqlite3_mprintf("qedbf takes the number of an open table");
        return SQLITE_ERROR;
    }
    Table* table = connection->TableById(std::atoi(argv[3]));
    if (!table) {
        *error = sqlite3_mprintf("qedbf: no open table %s", argv[3]);
        return SQLITE_ERROR;
    }
    std::string schema = "CREATE TABLE x(";
    for (size_t i = 0; i < table->fields().size(); ++i) {
        if (i) schema += ", ";
        schema += QuoteIdentifier(table->fields()[i].name) + " " + AffinityOf(table->fields()[i]);
    }
    schema += ")";
    int rc = sqlite3_declare_vtab(db, schema.c_str());
    if (rc != SQLITE_OK) {
        *error = sqlite3_mprintf("qedbf: %s", sqlite3_errmsg(db));
        return rc;
    }
    DbfVtab* vtab = static_cast<DbfVtab*>(sqlite3_malloc(sizeof(DbfVtab)));
    if (!vtab) return SQLITE_NOMEM;
    std::memset(vtab, 0, sizeof *vtab);
    vtab->connection = connection;
    vtab->table = table;
    *out = &vtab->base;
    return SQLITE_OK;
}

int DbfDisconnect(sqlite3_vtab* vtab) {
    sqlite3_free(vtab->zErrMsg);
    sqlite3_free(vtab);
    return SQLITE_OK;
}

// Plans: ROWID = x reads one record (idxNum 1); column = x looks the value
// up (idxNum 2 + the column's index); anything else scans.
int DbfBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    DbfVtab* v = reinterpret_cast<DbfVtab*>(vtab);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1;
            info->estimatedRows = 1;
            info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
            return SQLITE_OK;
        }
    }
    const auto& fields = v->table->fields();
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0 ||
            static_cast<size_t>(c.iColumn) >= fields.size())
            continue;
        KeyClass kind = KeyClassOf(fields[static_cast<size_t>(c.iColumn)]);
        if (kind == KeyClass::None) continue;
        const char* collation = sqlite3_vtab_collation(info, i);
        if (kind == KeyClass::Text && collation && sqlite3_stricmp(collation, "BINARY") != 0) continue;
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 0;   // the engine compares the values itself
        info->idxNum = 2 + c.iColumn;
        double rows = 1.0 + v->table->recordCount();
        info->estimatedCost = 10.0 + std::log2(rows);
        info->estimatedRows = std::max<sqlite3_int64>(1, static_cast<sqlite3_int64>(std::sqrt(rows)) / 8);
        return SQLITE_OK;
    }
    info->idxNum = 0;
    info->estimatedCost = 10.0 + v->table->recordCount();
    info->estimatedRows = 1 + static_cast<sqlite3_int64>(v->table->recordCount());
    return SQLITE_OK;
}

int DbfOpen(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
    DbfVtab* v = reinterpret_cast<DbfVtab*>(vtab);
    DbfCursor* c = static_cast<DbfCursor*>(sqlite3_malloc(sizeof(DbfCursor)));
    if (!c) return SQLITE_NOMEM;
    std::memset(c, 0, sizeof *c);
    c->reader = new (std::nothrow) RecordReader(v->table);
    if (!c->reader) {
        sqlite3_free(c);
        return SQLITE_NOMEM;
    }
    c->eof = true;
    c->lookupColumn = -1;
    *out = &c->base;
    return SQLITE_OK;
}

int DbfClose(sqlite3_vtab_cursor* cursor) {
    DbfCursor* c = reinterpret_cast<DbfCursor*>(cursor);
    delete c->map;
    delete c->matches;
    delete c->reader;
    sqlite3_free(c);
    return SQLITE_OK;
}

// Moves to the next candidate of a lookup that is a live record.
int SeekMatch(DbfCursor* c) {
    DbfVtab* v = reinterpret_cast<DbfVtab*>(c->base.pVtab);
    while (c->next < c->matches->size()) {
        uint32_t recno = (*c->matches)[c->next++];
        Failure failure;
        bool failed = false;
        const char* rec = c->reader->Get(recno, c->limit, false, &failure, &failed);
        if (failed) return Error(&v->base, v->connection, failure);
        if (rec && rec[0] != '*') {
            c->recno = recno;
            c->record = rec;
            c->eof = false;
            return SQLITE_OK;
        }
    }
    c->eof = true;
    return SQLITE_OK;
}

// Moves to the first live record at or after recno.
int Seek(DbfCursor* c, uint32_t recno) {
    if (c->listed) return SeekMatch(c);
    DbfVtab* v = reinterpret_cast<DbfVtab*>(c->base.pVtab);
    for (;; ++recno) {
        Failure failure;
        bool failed = false;
        const char* rec = c->reader->Get(recno, c->limit, !c->single, &failure, &failed);
        if (failed) return Error(&v->base, v->connection, failure);
        if (!rec) {
            c->eof = true;
            return SQLITE_OK;
        }
        if (rec[0] != '*') {
            c->recno = recno;
            c->record = rec;
            c->eof = false;
            return SQLITE_OK;
        }
        if (c->single) {
            c->eof = true;
            return SQLITE_OK;
        }
    }
}

// The key of field i of a record for a key map of its class: false when the
// value is NULL (equal to nothing); *always when no key describes it.
bool RecordKey(const Table* table, const char* record, size_t i, KeyClass kind, uint64_t* key, bool* always,
               Failure* failure) {
    *always = false;
    char scratch[kViewScratch];
    FieldView view;
    Value value;
    if (!table->View(record, i, &view, scratch)) {
        if (!table->Decode(record, i, &value, failure)) return false;
        view.kind = value.kind;
        view.integer = value.integer;
        view.real = value.real;
        view.text = value.bytes.data();
        view.length = value.bytes.size();
    }
    switch (view.kind) {
    case Value::Null: return false;
    case Value::Integer:
    case Value::Real: {
        double d = view.kind == Value::Integer ? static_cast<double>(view.integer) : view.real;
        if (kind == KeyClass::Number) *key = NumberKey(d);
        else *always = true;
        return true;
    }
    default:
        if (kind == KeyClass::Text && view.kind == Value::Text) *key = TextKey(view.text, view.length);
        else *always = true;
        return true;
    }
}

// Builds c's key map of column i over the records up to c->limit.
int BuildKeyMap(DbfCursor* c, int column, KeyClass kind, const FileStamp& stamp) {
    DbfVtab* v = reinterpret_cast<DbfVtab*>(c->base.pVtab);
    KeyMap* map = c->map;
    map->column = column;
    map->changes = v->table->changes();
    map->stamp = stamp;
    map->limit = c->limit;
    map->keys.clear();
    map->always.clear();
    map->keys.reserve(c->limit);
    for (uint32_t recno = 1; recno <= c->limit; ++recno) {
        Failure failure;
        bool failed = false;
        const char* rec = c->reader->Get(recno, c->limit, true, &failure, &failed);
        if (failed) {
            map->column = -1;
            return Error(&v->base, v->connection, failure);
        }
        if (!rec) break;
        if (rec[0] == '*') continue;
        uint64_t key = 0;
        bool always = false;
        failure = Failure();
        if (!RecordKey(v->table, rec, static_cast<size_t>(column), kind, &key, &always, &failure)) {
            if (!failure.message.empty()) {
                map->column = -1;
                return Error(&v->base, v->connection, failure);
            }
            continue;
        }
        if (always) map->always.push_back(recno);
        else map->keys.emplace_back(key, recno);
    }
    std::sort(map->keys.begin(), map->keys.end());
    c->reader->Forget();
    return SQLITE_OK;
}

// An equality lookup of column i: the candidates from the key map where the
// value can be keyed, else a scan.  known: the file's stamp, when it was just
// found unchanged since the map was built.
int FilterByKey(DbfCursor* c, int column, sqlite3_value* arg, const FileStamp* known) {
    DbfVtab* v = reinterpret_cast<DbfVtab*>(c->base.pVtab);
    KeyClass kind = KeyClassOf(v->table->fields()[static_cast<size_t>(column)]);
    if (sqlite3_value_type(arg) == SQLITE_NULL) return SQLITE_OK;   // equal to nothing: eof
    uint64_t key = 0;
    bool keyed = false;
    if (kind == KeyClass::Number) {
        // The engine gives a text the column's numeric affinity before it
        // compares; one that stays text can only equal an unkeyed value.  The
        // conversion is made on a copy: the engine's own value stays as it is.
        sqlite3_value* copy = sqlite3_value_dup(arg);
        if (!copy) return SQLITE_NOMEM;
        int type = sqlite3_value_numeric_type(copy);
        if (type == SQLITE_INTEGER) key = NumberKey(static_cast<double>(sqlite3_value_int64(copy))), keyed = true;
        else if (type == SQLITE_FLOAT) key = NumberKey(sqlite3_value_double(copy)), keyed = true;
        sqlite3_value_free(copy);
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT && type != SQLITE_TEXT) return Seek(c, 1);
    } else if (sqlite3_value_type(arg) == SQLITE_TEXT) {
        key = TextKey(reinterpret_cast<const char*>(sqlite3_value_text(arg)),
                      static_cast<size_t>(sqlite3_value_bytes(arg)));
        keyed = true;
    } else {
        return Seek(c, 1);   // a number against text: compared as the engine converts it
    }
    if (c->lookupColumn != column) {
        c->lookupColumn = column;
        c->lookups = 0;
    }
    if (++c->lookups < 2) return Seek(c, 1);
    if (!c->map && !(c->map = new (std::nothrow) KeyMap)) return SQLITE_NOMEM;
    FileStamp stamp;
    Failure failure;
    if (known) stamp = *known;
    else if (!v->table->file().Stamp(&stamp, &failure)) return Error(&v->base, v->connection, failure);
    if (c->map->column != column || c->map->changes != v->table->changes() || !(c->map->stamp == stamp) ||
        c->map->limit != c->limit)
        if (int rc = BuildKeyMap(c, column, kind, stamp)) return rc;
    if (!c->matches && !(c->matches = new (std::nothrow) std::vector<uint32_t>)) return SQLITE_NOMEM;
    std::vector<uint32_t>& out = *c->matches;
    out.clear();
    if (keyed) {
        auto at = std::lower_bound(c->map->keys.begin(), c->map->keys.end(), std::make_pair(key, uint32_t(0)));
        for (; at != c->map->keys.end() && at->first == key; ++at) out.push_back(at->second);
    }
    if (!c->map->always.empty()) {
        size_t middle = out.size();
        out.insert(out.end(), c->map->always.begin(), c->map->always.end());
        std::inplace_merge(out.begin(), out.begin() + static_cast<long>(middle), out.end());
    }
    ++g_mapLookups;
    c->next = 0;
    c->listed = true;
    return SeekMatch(c);
}

int DbfFilter(sqlite3_vtab_cursor* cursor, int idxNum, const char*, int argc, sqlite3_value** argv) {
    DbfCursor* c = reinterpret_cast<DbfCursor*>(cursor);
    DbfVtab* v = reinterpret_cast<DbfVtab*>(cursor->pVtab);
    Failure failure;
    c->single = idxNum == 1;
    c->eof = true;
    c->listed = false;
    // A lookup of a statement that has its key map: while the file is as it
    // was when the map was built, nobody has written it since (a writer
    // changes the file before it ends), so the records read then are still
    // the table's and the header need not be read again for every lookup.
    const int column = idxNum - 2;
    FileStamp stamp;
    if (column >= 0 && c->map && c->map->column == column && c->map->changes == v->table->changes() &&
        v->table->file().Stamp(&stamp, &failure) && stamp == c->map->stamp && argc >= 1) {
        c->limit = c->map->limit;
        return FilterByKey(c, column, argv[0], &stamp);
    }
    if (!v->table->PrepareRead(&failure)) return Error(&v->base, v->connection, failure);
    c->reader->Forget();
    c->limit = v->table->recordCount();
    if (column >= 0) {
        if (argc < 1 || static_cast<size_t>(column) >= v->table->fields().size()) return Seek(c, 1);
        return FilterByKey(c, column, argv[0], nullptr);
    }
    if (c->single) {
        if (argc < 1 || sqlite3_value_numeric_type(argv[0]) != SQLITE_INTEGER) return SQLITE_OK;
        sqlite3_int64 rowid = sqlite3_value_int64(argv[0]);
        if (rowid < 1 || rowid > c->limit) return SQLITE_OK;
        return Seek(c, static_cast<uint32_t>(rowid));
    }
    return Seek(c, 1);
}

int DbfNext(sqlite3_vtab_cursor* cursor) {
    DbfCursor* c = reinterpret_cast<DbfCursor*>(cursor);
    if (c->single) {
        c->eof = true;
        return SQLITE_OK;
    }
    return Seek(c, c->recno + 1);
}

int DbfEof(sqlite3_vtab_cursor* cursor) { return reinterpret_cast<DbfCursor*>(cursor)->eof; }

int DbfColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int i) {
    DbfCursor* c = reinterpret_cast<DbfCursor*>(cursor);
    DbfVtab* v = reinterpret_cast<DbfVtab*>(cursor->pVtab);
    // An UPDATE that leaves this column alone needs no value: its bytes stay.
    if (sqlite3_vtab_nochange(ctx)) return SQLITE_OK;
    // Every field but a memo straight from the record's bytes.
    char scratch[kViewScratch];
    FieldView view;
    if (v->table->View(c->record, static_cast<size_t>(i), &view, scratch)) {
        switch (view.kind) {
        case Value::Integer: sqlite3_result_int64(ctx, view.integer); break;
        case Value::Real: sqlite3_result_double(ctx, view.real); break;
        case Value::Text: sqlite3_result_text(ctx, view.text, static_cast<int>(view.length), SQLITE_TRANSIENT); break;
        default: sqlite3_result_null(ctx); break;
        }
        return SQLITE_OK;
    }
    Value value;
    Failure failure;
    if (!v->table->Decode(c->record, static_cast<size_t>(i), &value, &failure)) {
        v->connection->NoteFailure(failure);
        sqlite3_result_error(ctx, failure.message.c_str(), -1);
        return SQLITE_OK;
    }
    switch (value.kind) {
    case Value::Null: sqlite3_result_null(ctx); break;
    case Value::Integer: sqlite3_result_int64(ctx, value.integer); break;
    case Value::Real: sqlite3_result_double(ctx, value.real); break;
    case Value::Text:
        sqlite3_result_text(ctx, value.bytes.data(), static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    case Value::Blob:
        sqlite3_result_blob(ctx, value.bytes.data(), static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    return SQLITE_OK;
}

int DbfRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = reinterpret_cast<DbfCursor*>(cursor)->recno;
    return SQLITE_OK;
}

// Deletes (argc 1), inserts (argv[0] NULL) or updates a record.
int DbfUpdate(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    DbfVtab* v = reinterpret_cast<DbfVtab*>(vtab);
    Table* t = v->table;
    Failure failure;
    if (!v->connection->PrepareWrite(t, &failure)) return Error(vtab, v->connection, failure, SQLITE_BUSY);
    Journal& journal = v->connection->journal();
    auto fail = [&](long native, const std::string& message) {
        return Error(vtab, v->connection, MakeFailure(native, message), SQLITE_CONSTRAINT);
    };
    if (argc == 1) {
        if (!t->Delete(static_cast<uint32_t>(sqlite3_value_int64(argv[0])), journal, &failure))
            return Error(vtab, v->connection, failure);
        return SQLITE_OK;
    }
    size_t n = t->fields().size();
    if (static_cast<size_t>(argc) != n + 2)
        return fail(DBF_ERR_BAD_VALUE, "The row does not match the table's fields.");
    std::vector<Value> values(n);
    std::vector<const Value*> pointers(n, nullptr);
    bool insert = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    for (size_t i = 0; i < n; ++i) {
        if (!insert && sqlite3_value_nochange(argv[2 + i])) continue;
        values[i] = EngineValue(argv[2 + i]);
        pointers[i] = &values[i];
    }
    if (insert) {
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL &&
            sqlite3_value_int64(argv[1]) != static_cast<sqlite3_int64>(t->recordCount()) + 1)
            return fail(DBF_ERR_BAD_VALUE, "The ROWID of a new row is its record number and cannot be chosen.");
        uint32_t recno = 0;
        if (!t->Insert(pointers, &recno, journal, &failure))
            return Error(vtab, v->connection, failure,
                         failure.native == DBF_ERR_DUPLICATE ? SQLITE_CONSTRAINT : SQLITE_ERROR);
        *rowid = recno;
        return SQLITE_OK;
    }
    if (sqlite3_value_int64(argv[0]) != sqlite3_value_int64(argv[1]))
        return fail(DBF_ERR_BAD_VALUE, "The ROWID of a row is its record number and cannot be changed.");
    if (!t->Update(static_cast<uint32_t>(sqlite3_value_int64(argv[0])), pointers, journal, &failure))
        return Error(vtab, v->connection, failure,
                     failure.native == DBF_ERR_DUPLICATE ? SQLITE_CONSTRAINT : SQLITE_ERROR);
    return SQLITE_OK;
}

// The engine begins a writing statement before it reads a single row, so the
// write lock is taken here: an UPDATE or DELETE, and the check of a row
// selected FOR UPDATE, then see each row as it is under the lock, and no
// other process can change it between the read and the write.
int DbfBegin(sqlite3_vtab* vtab) {
    DbfVtab* v = reinterpret_cast<DbfVtab*>(vtab);
    Failure failure;
    if (!v->connection->PrepareWrite(v->table, &failure)) return Error(vtab, v->connection, failure, SQLITE_BUSY);
    v->connection->StatementBegin();
    return SQLITE_OK;
}

int DbfSync(sqlite3_vtab* vtab) {
    DbfVtab* v = reinterpret_cast<DbfVtab*>(vtab);
    Failure failure;
    if (!v->connection->StatementSync(&failure)) return Error(vtab, v->connection, failure);
    return SQLITE_OK;
}

int DbfCommit(sqlite3_vtab* vtab) {
    reinterpret_cast<DbfVtab*>(vtab)->connection->StatementCommit();
    return SQLITE_OK;
}

int DbfRollback(sqlite3_vtab* vtab) {
    reinterpret_cast<DbfVtab*>(vtab)->connection->StatementRollback();
    return SQLITE_OK;
}

sqlite3_module g_module = {
    1,              // iVersion: no savepoints; the connection journals each statement
    DbfConnect,     // xCreate: the driver opened the table; same as connecting
    DbfConnect,     // xConnect
    DbfBestIndex,   // xBestIndex: ROWID or key lookups, or scans
    DbfDisconnect,  // xDisconnect
    DbfDisconnect,  // xDestroy: the files stay; DROP TABLE removes them in the driver
    DbfOpen,        // xOpen
    DbfClose,       // xClose
    DbfFilter,      // xFilter
    DbfNext,        // xNext
    DbfEof,         // xEof
    DbfColumn,      // xColumn
    DbfRowid,       // xRowid: the record number
    DbfUpdate,      // xUpdate: insert, update, delete records
    DbfBegin,       // xBegin: a statement starts writing
    DbfSync,        // xSync: finish the statement's writes
    DbfCommit,      // xCommit: keep them (or hold them for the transaction)
    DbfRollback,    // xRollback: put the files back as they were
    nullptr,        // xFindFunction
    nullptr,        // xRename: tables are renamed as files, not by SQL
    nullptr,        // xSavepoint
    nullptr,        // xRelease
    nullptr,        // xRollbackTo
    nullptr,        // xShadowName
};

} // namespace

uint64_t KeyMapLookups() { return g_mapLookups.load(); }

int RegisterDbfModule(sqlite3* db, Connection* connection) {
    return sqlite3_create_module(db, "qedbf", &g_module, connection);
}

} // namespace qe::dbf
