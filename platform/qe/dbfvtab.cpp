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
//
// ROWID is the record number; deleted records are not seen.  A scan reads
// the records in blocks of about 64 KB; a ROWID lookup reads one record.
// Values are decoded only for the columns a statement asks for.
//
// Trust: the module argument is a number the driver made, never text from
// SQL; the column names it declares come from the file and are quoted.  A
// file whose header does not hold together was refused when the table was
// opened; a memo pointer or record count that goes wrong later is an error of
// the statement, never a read past a buffer.
#include <cstdlib>
#include <cstring>
#include <new>
#include <sqlite3.h>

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

// Plans: ROWID = x reads one record (idxNum 1); anything else scans.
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
    *out = &c->base;
    return SQLITE_OK;
}

int DbfClose(sqlite3_vtab_cursor* cursor) {
    DbfCursor* c = reinterpret_cast<DbfCursor*>(cursor);
    delete c->reader;
    sqlite3_free(c);
    return SQLITE_OK;
}

// Moves to the first live record at or after recno.
int Seek(DbfCursor* c, uint32_t recno) {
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

int DbfFilter(sqlite3_vtab_cursor* cursor, int idxNum, const char*, int argc, sqlite3_value** argv) {
    DbfCursor* c = reinterpret_cast<DbfCursor*>(cursor);
    DbfVtab* v = reinterpret_cast<DbfVtab*>(cursor->pVtab);
    Failure failure;
    if (!v->table->PrepareRead(&failure)) return Error(&v->base, v->connection, failure);
    c->reader->Forget();
    c->limit = v->table->recordCount();
    c->single = idxNum == 1;
    c->eof = true;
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
    DbfBestIndex,   // xBestIndex: ROWID lookups or scans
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

int RegisterDbfModule(sqlite3* db, Connection* connection) {
    return sqlite3_create_module(db, "qedbf", &g_module, connection);
}

} // namespace qe::dbf
