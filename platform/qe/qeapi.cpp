// The database library's operations by role: handles of connections and
// statements, and the last-call record around each call.  Layer: platform/qe.
#include "platform/qe/qe.h"

#include <deque>
#include <memory>
#include <sqlite3.h>
#include <vector>

#include "platform/qe/qedriver.h"
#include "platform/qe/qestatement.h"
#include "platform/qe/qevalue.h"

namespace qe {

namespace {

// Puts a handle-based C-style interface over the Driver and Statement classes. A public call looks
// up its handle, passes the work to the object behind it and turns the outcome into the last-call
// record. Connections and statements live in two global handle tables, and each statement slot
// remembers its connection, so that statements can be suspended or removed with it. Start must
// come before the calls that take handles. Writes go through WriteOnce, which can repeat them
// after suspending the connection's open results.
struct ConnectionSlot {
    std::unique_ptr<DriverConnection> driver;
    // Read when Execute builds a statement, so a change does not reach statements that are already
    // open.
    int option = QE_OPTION_UPDATABLE;
};

struct StatementSlot {
    HCONN connection = 0;
    std::unique_ptr<Statement> statement;
};

// Handles are reused only after every other free handle, so that a stale
// handle names nothing for as long as possible.
template <typename Slot>
class Handles {
public:
    // Handle h lives at index h - 1, which leaves 0 free to mean none. Unknown and removed handles
    // both give null.
    Slot* Get(uint16_t h) {
        if (h == 0 || h > slots_.size() || !slots_[h - 1]) return nullptr;
        return slots_[h - 1].get();
    }
    // Freed handles are taken from the front of the queue before the table grows. With 1, 2 and 3
    // in use, removing 2 and then 1 makes the next three calls return 2, 1 and 4.
    uint16_t Add(std::unique_ptr<Slot> slot) {
        if (!free_.empty()) {
            uint16_t h = free_.front();
            free_.pop_front();
            slots_[h - 1] = std::move(slot);
            return h;
        }
        // 65535 is the largest handle 16 bits can hold; one more slot would be cast to 0, the
        // value for failure. The rejected slot is destroyed with the parameter.
        if (slots_.size() >= 0xFFFF) return 0;
        slots_.push_back(std::move(slot));
        return static_cast<uint16_t>(slots_.size());
    }
    void Remove(uint16_t h) {
        // Keeps a handle from being queued twice, which would later give it to two owners at once.
        if (!Get(h)) return;
        slots_[h - 1].reset();
        free_.push_back(h);
    }
    // Returns a copy, so callers can remove handles while they walk through the list.
    std::vector<uint16_t> All() const {
        std::vector<uint16_t> all;
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i]) all.push_back(static_cast<uint16_t>(i + 1));
        return all;
    }

private:
    std::vector<std::unique_ptr<Slot>> slots_;
    std::deque<uint16_t> free_;
};

bool g_started = false;
Handles<ConnectionSlot> g_connections;
Handles<StatementSlot> g_statements;
// Incremented before use, so the first statement gets 1. Executions that fail use up a number too.
unsigned g_serial = 0;

short Ok() {
    ClearLastError();
    return QE_OK;
}

short EndOfData() {
    SetLastError(QE_END, 0, "No more rows.");
    return QE_END;
}

short Fail(long native, const std::string& message) { return SetLastFailure(MakeFailure(native, message)); }

// The failures of the look-ups below, kept out of their common path.
[[gnu::noinline, gnu::cold]] bool NotStarted() {
    Fail(QE_ERR_NOT_STARTED, "The database library has not been started.");
    return false;
}

[[gnu::noinline, gnu::cold]] Statement* NoStatement(HSTMT h) {
    Fail(QE_ERR_BAD_STATEMENT, "Invalid statement handle " + std::to_string(h) + ".");
    return nullptr;
}

inline bool Started() { return g_started || NotStarted(); }

// On null the reason is already in the last-call record, so callers just return LastStatus() or 0.
ConnectionSlot* ConnectionOf(HCONN h) {
    if (!Started()) return nullptr;
    ConnectionSlot* c = g_connections.Get(h);
    if (!c) Fail(QE_ERR_BAD_CONNECTION, "Invalid connection handle " + std::to_string(h) + ".");
    return c;
}

inline Statement* StatementOf(HSTMT h) {
    if (!Started()) return nullptr;
    StatementSlot* s = g_statements.Get(h);
    return s ? s->statement.get() : NoStatement(h);
}

// Lets the engine statements of a connection go before it changes its
// schema or ends a transaction.
void SuspendStatements(HCONN connection) {
    for (HSTMT h : g_statements.All()) {
        StatementSlot* s = g_statements.Get(h);
        if (s->connection == connection) s->statement->Suspend();
    }
}

// Looks only at the first word, in any case: after leading blanks, "create unique index" yields
// "create". Characters 9 to 13 are the tab and line-break controls. Text that starts with anything
// but a letter gives an empty word and does not count as DDL.
bool IsDdl(const char* sql) {
    const char* p = sql;
    while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
    std::string word;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) word += *p++;
    return EqualsNoCase(word, "CREATE") || EqualsNoCase(word, "DROP") || EqualsNoCase(word, "ALTER");
}

// The failure is read only in the default branch; a row or the end of data leaves it unused.
short FetchStatus(FetchResult r, const Failure& f) {
    switch (r) {
    case FetchResult::Row: return Ok();
    case FetchResult::End: return EndOfData();
    default: return SetLastFailure(f);
    }
}

// Runs a write on a statement of a connection.  A write that meets a stale
// snapshot outside a transaction runs once more after the connection's
// results have let go of the engine (they read on where they were).
template <typename Write>
bool WriteOnce(HCONN connection, Statement& statement, Write write, Failure* failure) {
    if (write(failure)) return true;
    ConnectionSlot* c = g_connections.Get(connection);
    // Get is used instead of ConnectionOf because it leaves the last-call record alone. Inside a
    // transaction there is no second try: the old snapshot lasts as long as the transaction, so
    // letting the results go would not renew it.
    if (!statement.StaleSnapshot() || !c || c->driver->InTransaction()) return false;
    SuspendStatements(connection);
    // There is no third try. This result is final, and the callback must be fit to run twice on
    // the same statement.
    return write(failure);
}

// Takes ownership; if no handle is left, the statement is destroyed together with its slot.
HSTMT AddStatement(HCONN connection, std::unique_ptr<Statement> statement) {
    auto slot = std::make_unique<StatementSlot>();
    slot->connection = connection;
    slot->statement = std::move(statement);
    HSTMT h = g_statements.Add(std::move(slot));
    if (!h) {
        Fail(QE_ERR_NO_HANDLES, "Too many statements are open.");
        return 0;
    }
    Ok();
    return h;
}

} // namespace

short Start() {
    // Repeated calls do nothing but report success.
    if (!g_started) {
        int rc = sqlite3_initialize();
        if (rc != SQLITE_OK) return SetLastFailure(DefaultEngineFailure(rc, nullptr));
        g_started = true;
    }
    return Ok();
}

short End() {
    if (g_started) {
        // g_started must still be true during this loop, because Disconnect checks it through
        // ConnectionOf and would otherwise leave every connection open.
        for (HCONN h : g_connections.All()) Disconnect(h);
        g_started = false;
    }
    return Ok();
}

HCONN Connect(const char* connectString) {
    if (!Started()) return 0;
    ConnectParams params;
    Failure f;
    if (!ParseConnectString(connectString ? connectString : "", &params, &f)) {
        SetLastFailure(f);
        return 0;
    }
    std::string dsn = params.Get("DSN");
    // FindDriver is asked only when a name was given. A missing and an unknown DSN share one
    // native code and differ in their text.
    Driver* driver = dsn.empty() ? nullptr : FindDriver(dsn);
    if (!driver) {
        Fail(QE_ERR_CONNECT_STRING, dsn.empty() ? "The connect string names no data source (DSN=)."
                                                : "The data source '" + dsn + "' is not known.");
        return 0;
    }
    auto slot = std::make_unique<ConnectionSlot>();
    slot->driver = driver->Connect(params, &f);
    if (!slot->driver) {
        SetLastFailure(f);
        return 0;
    }
    // If the table is full, the slot goes out of scope here and takes the new driver connection
    // with it.
    HCONN h = g_connections.Add(std::move(slot));
    if (!h) {
        Fail(QE_ERR_NO_HANDLES, "Too many connections are open.");
        return 0;
    }
    Ok();
    return h;
}

short Disconnect(HCONN connection) {
    if (!ConnectionOf(connection)) return LastStatus();
    // Statements are built on the connection's driver object, so they have to go before the slot
    // that owns it.
    for (HSTMT h : g_statements.All())
        if (g_statements.Get(h)->connection == connection) g_statements.Remove(h);
    g_connections.Remove(connection);
    return Ok();
}

short SetStatementOption(HCONN connection, int option) {
    ConnectionSlot* c = ConnectionOf(connection);
    if (!c) return LastStatus();
    if (option != QE_OPTION_READ_ONLY && option != QE_OPTION_UPDATABLE)
        return Fail(QE_ERR_BAD_OPTION,
                    "The statement option " + std::to_string(option) + " is not known (105 or 106).");
    c->option = option;
    return Ok();
}

HSTMT Execute(HCONN connection, const char* sql) {
    ConnectionSlot* c = ConnectionOf(connection);
    if (!c) return 0;
    if (!sql) sql = "";
    // Done before the statement runs, so that open results do not stand in the way of the schema
    // change.
    if (IsDdl(sql)) SuspendStatements(connection);
    auto statement = std::make_unique<Statement>(*c->driver, c->option == QE_OPTION_READ_ONLY, ++g_serial);
    Failure f;
    // The statement gets a handle only after it has succeeded; on failure it is destroyed on
    // return.
    if (!WriteOnce(connection, *statement, [&](Failure* failure) { return statement->Execute(sql, failure); }, &f)) {
        SetLastFailure(f);
        return 0;
    }
    return AddStatement(connection, std::move(statement));
}

short EndStatement(HSTMT statement) {
    if (!StatementOf(statement)) return LastStatus();
    g_statements.Remove(statement);
    return Ok();
}

short FetchNext(HSTMT statement) {
    Statement* s = StatementOf(statement);
    if (!s) return LastStatus();
    Failure f;
    FetchResult r = s->FetchNext(&f);
    return FetchStatus(r, f);
}

short FetchPrevious(HSTMT statement) {
    Statement* s = StatementOf(statement);
    if (!s) return LastStatus();
    Failure f;
    FetchResult r = s->FetchPrevious(&f);
    return FetchStatus(r, f);
}

short FetchRow(HSTMT statement, long row) {
    Statement* s = StatementOf(statement);
    if (!s) return LastStatus();
    Failure f;
    FetchResult r = s->Fetch(row, &f);
    return FetchStatus(r, f);
}

// 0 can mean an empty result or a failure, and only LastStatus tells which.
long RowCount(HSTMT statement) {
    Statement* s = StatementOf(statement);
    if (!s) return 0;
    long count = 0;
    Failure f;
    if (!s->RowCount(&count, &f)) {
        SetLastFailure(f);
        return 0;
    }
    Ok();
    return count;
}

long RowNumber(HSTMT statement) {
    Statement* s = StatementOf(statement);
    if (!s) return 0;
    Ok();
    return s->RowNumber();
}

short GetColumn(HSTMT statement, int column, const char* picture, const char** text) {
    // Static, so the pointer given back stays valid after the call. It is set before the handle is
    // checked, which leaves the caller with readable text on failure too.
    static const char empty[] = "";
    *text = empty;
    Statement* s = StatementOf(statement);
    if (!s) return LastStatus();
    Failure f;
    short status = QE_OK;
    if (!s->ColumnText(column, picture, text, &status, &f)) {
        *text = empty;
        return SetLastFailure(f);
    }
    // More text to come and NULL are outcomes rather than failures, so only the status is
    // recorded.
    SetLastStatus(status);
    return status;
}

// The return value covers the call as a whole, while NULL or unfinished columns show only in
// statuses. With a bad handle the arrays are left untouched.
short GetColumns(HSTMT statement, int first, int count, const char** texts, size_t* lengths, short* statuses) {
    Statement* s = StatementOf(statement);
    if (!s) return LastStatus();
    Failure f;
    if (!s->ColumnTexts(first, count, texts, lengths, statuses, &f)) return SetLastFailure(f);
    return Ok();
}

short SetColumn(HSTMT statement, int column, const char* picture, const char* text) {
    Statement* s = StatementOf(statement);
    if (!s) return LastStatus();
    Failure f;
    return s->SetColumn(column, picture, text, &f) ? Ok() : SetLastFailure(f);
}

short SetNull(HSTMT statement, int column) {
    Statement* s = StatementOf(statement);
    if (!s) return LastStatus();
    Failure f;
    return s->SetNull(column, &f) ? Ok() : SetLastFailure(f);
}

short NewRow(HSTMT statement, long row) {
    Statement* s = StatementOf(statement);
    if (!s) return LastStatus();
    Failure f;
    return s->NewRow(row, &f) ? Ok() : SetLastFailure(f);
}

short PostRow(HSTMT statement) {
    Statement* s = StatementOf(statement);
    if (!s) return LastStatus();
    Failure f;
    // Get cannot return null here, since StatementOf has just found the same handle.
    HCONN c = g_statements.Get(statement)->connection;
    return WriteOnce(c, *s, [&](Failure* failure) { return s->PostRow(failure); }, &f) ? Ok() : SetLastFailure(f);
}

short DeleteRow(HSTMT statement) {
    Statement* s = StatementOf(statement);
    if (!s) return LastStatus();
    Failure f;
    HCONN c = g_statements.Get(statement)->connection;
    return WriteOnce(c, *s, [&](Failure* failure) { return s->DeleteRow(failure); }, &f) ? Ok() : SetLastFailure(f);
}

short BeginTrans(HCONN connection) {
    ConnectionSlot* c = ConnectionOf(connection);
    if (!c) return LastStatus();
    Failure f;
    return c->driver->Begin(&f) ? Ok() : SetLastFailure(f);
}

short Commit(HCONN connection) {
    ConnectionSlot* c = ConnectionOf(connection);
    if (!c) return LastStatus();
    // Needed only where the driver's transactions are the engine's own; with other drivers the
    // open results are left alone. Rollback follows the same rule.
    if (c->driver->EngineTransactions()) SuspendStatements(connection);
    Failure f;
    return c->driver->Commit(&f) ? Ok() : SetLastFailure(f);
}

short Rollback(HCONN connection) {
    ConnectionSlot* c = ConnectionOf(connection);
    if (!c) return LastStatus();
    if (c->driver->EngineTransactions()) SuspendStatements(connection);
    Failure f;
    return c->driver->Rollback(&f) ? Ok() : SetLastFailure(f);
}

HSTMT ColumnCatalog(HCONN connection, const char* table) {
    ConnectionSlot* c = ConnectionOf(connection);
    if (!c) return 0;
    // Read-only whatever option the connection has. The result shares the handle table with
    // Execute, so the same fetch and column calls read it.
    auto statement = std::make_unique<Statement>(*c->driver, true, ++g_serial);
    Failure f;
    if (!statement->OpenCatalog(table ? table : "", &f)) {
        SetLastFailure(f);
        return 0;
    }
    return AddStatement(connection, std::move(statement));
}

void ClearError() { ClearLastError(); }

int ColumnCount(HSTMT statement) {
    Statement* s = StatementOf(statement);
    if (!s) return 0;
    Ok();
    return s->ColumnCount();
}

const char* ColumnName(HSTMT statement, int column) {
    Statement* s = StatementOf(statement);
    if (!s) return "";
    // Columns count from 1, so 0 is refused as well as anything past the last one.
    if (column < 1 || column > s->ColumnCount()) {
        Fail(QE_ERR_BAD_COLUMN, "Column " + std::to_string(column) + " is not in the result.");
        return "";
    }
    Ok();
    return s->ColumnName(column).c_str();
}

} // namespace qe
