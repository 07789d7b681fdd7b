// The data-source access layer: the connection manager, statements, SQL
// literals and column types per kind.  Layer: data.
//
// Map of this file: the manager (start and end, kinds, the login dialogs and
// connect strings, opening connections); statements (attaching, executing,
// fetching, columns, rows, transactions, the catalog); literals, names and
// column definitions per kind; the library's status; the timing test.
#include "data/db.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/errors.h"
#include "platform/os/clock.h"
#include "platform/os/profile.h"
#include "platform/qe/qe.h"
#include "platform/qe/qeconfig.h"
#include "platform/qe/qedriver.h"
#include "platform/qe/qevalue.h"

namespace {

// Statements reach the shared connections through this pointer. The first manager constructed sets
// it and that manager's destructor clears it; while it is null, KVDB::Connect fails.
KVDBMGR* g_manager = nullptr;

// GetColumn passes this picture when it reads a date, so the text it gets back is already in the
// layout that value.Str receives.
const char kReadPicture[] = "m/d/yyyy h:m:s.ss";
// Must stay in step with the order and separators of the snprintf in SetColumn, which writes the
// text this picture describes.
const char kServerDatePicture[] = "yyyy-m-d h:i:s.ss";
// SelectDataSource compares the user's choice with these same texts. A name changed only here
// would no longer match there and would be taken as dBASE.
const char* const kDataSourceNames[] = {"dBase IV", "DB2/2", "Oracle"};

// The first n characters of a UTF-8 text.
std::string FirstCharacters(const char* text, long n) {
    std::string s = text ? text : "";
    // i counts bytes and count counts characters: each turn takes one lead byte and then its
    // continuation bytes (10xxxxxx). With n = 1, a two-byte character such as C3 A9 is kept whole,
    // not cut in the middle.
    size_t i = 0;
    for (long count = 0; i < s.size() && count < n; ++count) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return s.substr(0, i);
}

// Overwrites a text that held a password before it is freed.
void Wipe(KVSTRING& text) {
    // explicit_bzero is used because the compiler may drop an ordinary memset on memory that is
    // about to be freed.
    if (text.Buffer() && text.Size()) explicit_bzero(text.Buffer(), text.Size());
}

} // namespace

// ---------------------------------------------------------------- the manager

KVDBMGR::KVDBMGR() {
    // A second manager does not displace the first.
    if (!g_manager) g_manager = this;
}

// Connections are closed before the pointer is cleared. A manager that never became current leaves
// g_manager alone.
KVDBMGR::~KVDBMGR() {
    if (initialized) Term();
    if (g_manager == this) g_manager = nullptr;
}

KVDBMGR* KVDBMGR::Current() { return g_manager; }

// A repeated call does nothing. The flag is set only after the library has started, so a failed
// Init can be tried again, and Connect does so by itself.
long KVDBMGR::Init() {
    if (initialized) return 0;
    // The default stands unless the profile supplies a usable schema name. A missing file or key,
    // or a name that fails the check, is no error.
    std::strcpy(systemSchema, "SYSIBM");
    os::Profile profile;
    std::string schema;
    // The limit is one less than the buffer's size, which leaves room for the terminating zero
    // that strcpy writes. The identifier check also keeps anything but a plain name out of
    // systemSchema.
    if (profile.Open(qe::OdbcIniPath(), false) == 0 && profile.QueryString("QEDBM", "Sysibm", &schema) &&
        qe::IsPlainIdentifier(schema, sizeof systemSchema - 1))
        std::strcpy(systemSchema, schema.c_str());
    profile.Close();
    if (qe::Start() != 0) return KV_SETQEERROR();
    initialized = 1;
    return 0;
}

// A failed disconnect does not stop the loop: the remaining slots are still closed and the library
// is still ended, and the failure is returned afterwards.
long KVDBMGR::Term() {
    if (!initialized) return 0;
    long result = 0;
    for (KVDBCONNECTION* slot : {&dbaseConnection, &db2Connection, &oracleConnection}) {
        if (slot->handle && qe::Disconnect(slot->handle) != 0) result = KV_SETQEERROR();
        // With the handle cleared, a KVDB that is still attached no longer finds its slot, so its
        // later Disconnect changes no count.
        slot->handle = 0;
        slot->useCount = 0;
    }
    qe::End();
    initialized = 0;
    return result;
}

// There is one shared connection per kind. Any value other than DB2 or Oracle falls to the dBASE
// slot.
KVDBCONNECTION& KVDBMGR::Slot(DataSourceKind kind) {
    switch (kind) {
    case DATASOURCE_DB2: return db2Connection;
    case DATASOURCE_ORACLE: return oracleConnection;
    default: return dbaseConnection;
    }
}

// Works in two passes: first the parsed DSN must equal a known name, then any known name may
// appear anywhere in the string. DSN=QEDBF;DB=/x/QEOR gives dBASE in the first pass, where the
// second alone would have met QEOR first. On failure kind is left unchanged.
long KVDBMGR::GetConnectionType(const char* connectString, DataSourceKind& kind) {
    static const struct {
        const char* name;
        DataSourceKind kind{};
    } kNames[] = {{"QEDBM", DATASOURCE_DB2}, {"QEOR", DATASOURCE_ORACLE}, {"QEDBF", DATASOURCE_DBASE}};
    // The data source the string names decides; a directory or database
    // that happens to contain another kind's name does not.
    qe::ConnectParams params;
    // A string that cannot be parsed is not yet an error, since the search below may still
    // recognize it.
    qe::Failure ignored;
    if (qe::ParseConnectString(connectString ? connectString : "", &params, &ignored))
        for (const auto& n : kNames)
            if (qe::EqualsNoCase(params.Get("DSN"), n.name)) {
                kind = n.kind;
                return 0;
            }
    std::string upper = qe::UpperAscii(connectString ? connectString : "");
    for (const auto& n : kNames)
        if (upper.find(n.name) != std::string::npos) {
            kind = n.kind;
            return 0;
        }
    return SetErrorText("Only QEDBM, QEOR, and QEDBF may be used as data source names.");
}

// A nonzero result of the dialog is passed on as it is, with kind unchanged.
long KVDBMGR::SelectDataSource(DataSourceKind& kind) {
    KVSTRING chosen;
    if (long rc = prompt_->ChooseDataSource(kDataSourceNames, 3, chosen)) return rc;
    kind = chosen == "Oracle" ? DATASOURCE_ORACLE : chosen == "DB2/2" ? DATASOURCE_DB2 : DATASOURCE_DBASE;
    return 0;
}

// Each filled field is added as key, value and semicolon; empty ones are left out. For DB2/2 with
// sample, bob and no password the result is DSN=QEDBM;DB=SAMPLE;UID=BOB; provided ConnectValue
// adds nothing to such plain values. On success out may hold a password, so the caller must wipe
// it, as KVDBMGR::Connect does.
long KVDBMGR::BuildConnectString(DataSourceKind kind, KVSTRING& out, long askDirectory) {
    out.Str("");
    struct Login {
        ULONG dialog;
        const char* dsn;
        const char* keys[3];
        long count;
    };
    static const Login kOracle{DLG_ORACLELOGIN, "DSN=QEOR;", {"SRVR=", "UID=", "PWD="}, 3};
    static const Login kDb2{DLG_DB2LOGIN, "DSN=QEDBM;", {"DB=", "UID=", "PWD="}, 3};
    static const Login kDbase{DLG_DBASELOGIN, "DSN=QEDBF;", {"DB=", nullptr, nullptr}, 1};
    const Login& login = kind == DATASOURCE_ORACLE ? kOracle : kind == DATASOURCE_DB2 ? kDb2 : kDbase;
    // Without askDirectory a dBASE connection needs no dialog: the bare data source name is
    // enough. Connect always takes this path for dBASE.
    if (kind == DATASOURCE_DBASE && !askDirectory) return out.Str(login.dsn);
    KVSTRING fields[3];
    long rc = prompt_->AskLogin(login.dialog, fields, login.count);
    std::string text = login.dsn;
    for (long i = 0; rc == 0 && i < login.count; ++i) {
        std::string value = FirstCharacters(fields[i].Str(), LOGIN_FIELD_MAX);
        if (!value.empty()) text += login.keys[i] + qe::ConnectValue(value) + ";";
        explicit_bzero(value.data(), value.size());
    }
    // The fields are wiped before rc is looked at, so a cancelled or failed login clears them too.
    for (KVSTRING& f : fields) Wipe(f);
    if (rc) {
        explicit_bzero(text.data(), text.size());
        return rc;
    }
    // The servers' names are case-blind; a dBASE directory is a path whose
    // case is the file system's.
    if (kind != DATASOURCE_DBASE)
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    rc = out.Str(text.c_str());
    explicit_bzero(text.data(), text.size());
    return rc;
}

// Replaces the kind's connection, which is possible only while no statement uses it. The old one
// is closed before the login is asked for, so a cancelled login leaves the slot empty and the next
// KVDB::Connect asks again.
long KVDBMGR::Connect(DataSourceKind kind) {
    if (!initialized)
        if (long rc = Init()) return rc;
    KVDBCONNECTION& slot = Slot(kind);
    if (slot.handle && slot.useCount != 0)
        return SetErrorText("Cannot establish new database connection.  Current connection is in use.");
    if (slot.handle) {
        qe::Disconnect(slot.handle);
        slot.handle = 0;
        // A failure to close the old connection does not matter to the new one, so its error is
        // not left in the error state.
        ClearError();
    }
    KVSTRING connectString;
    long rc = BuildConnectString(kind, connectString, 0);
    if (rc == 0) {
        slot.handle = qe::Connect(connectString.Str());
        slot.useCount = 0;
        if (!slot.handle) rc = KV_SETQEERROR();
    }
    // Reached on success and failure alike, since the string may hold the password in either case.
    Wipe(connectString);
    return rc;
}

// ---------------------------------------------------------------- statements

long KVDB::Connect(const char* connectString) {
    // The connect string only chooses the kind. If that kind has no open connection, the manager
    // makes one through its own login, and the rest of the string is not passed on.
    KVDBMGR* mgr = KVDBMGR::Current();
    if (!mgr) return SetErrorText("The database layer has not been started.");
    // An object holds at most one use. Attaching again without giving back the first would leave a
    // count that never returns to zero and would block KVDBMGR::Connect for that kind.
    if (attached_) Disconnect();
    if (!mgr->initialized)
        if (long rc = mgr->Init()) return rc;
    DataSourceKind kind{};
    if (long rc = mgr->GetConnectionType(connectString, kind)) return rc;
    KVDBCONNECTION& slot = mgr->Slot(kind);
    if (!slot.handle)
        if (long rc = mgr->Connect(kind)) return rc;
    connection = slot.handle;
    // This count is what keeps KVDBMGR::Connect from closing the connection while the object is
    // attached.
    ++slot.useCount;
    attached_ = true;
    return 0;
}

// Gives back the use only. The library's connection stays open in its slot for the next statement,
// until it is replaced or the manager ends.
long KVDB::Disconnect() {
    KVDBMGR* mgr = KVDBMGR::Current();
    if (!attached_ || !mgr) return 0;
    attached_ = false;
    // The slot is found by its handle, and the count is never taken below zero.
    for (KVDBCONNECTION* slot : {&mgr->dbaseConnection, &mgr->db2Connection, &mgr->oracleConnection})
        if (slot->handle == connection && slot->useCount > 0) --slot->useCount;
    return 0;
}

// The kind is not stored in the object: it follows from which slot holds the same handle. After
// Term or a replaced connection no slot matches, and the call fails although connection is not
// zero.
long KVDB::GetConnectionType(DataSourceKind& kind) const {
    if (!connection) return KV_SETERROR(202);
    KVDBMGR* mgr = KVDBMGR::Current();
    if (mgr) {
        if (connection == mgr->dbaseConnection.handle) kind = DATASOURCE_DBASE;
        else if (connection == mgr->db2Connection.handle) kind = DATASOURCE_DB2;
        else if (connection == mgr->oracleConnection.handle) kind = DATASOURCE_ORACLE;
        else mgr = nullptr;
    }
    // Covers both cases, no manager at all and a handle that none of the slots holds, because the
    // last branch above sets mgr to null.
    if (!mgr) return SetErrorText("Error finding database connection type.");
    return 0;
}

// An object has one statement at a time: 201 means that the last one was not closed, 202 that
// there is no connection.
long KVDB::Open(const char* sql, long readOnly) {
    if (!connection) return KV_SETERROR(202);
    if (statement) return KV_SETERROR(201);
    // The option is set on the connection and not on a statement, so it has to come before Execute
    // and is set anew for every Open.
    if (qe::SetStatementOption(connection, readOnly ? qe::QE_OPTION_READ_ONLY : qe::QE_OPTION_UPDATABLE) != 0)
        return KV_SETQEERROR();
    statement = qe::Execute(connection, sql ? sql : "");
    if (statement) return 0;
    // The library's error is recorded first, so that the SQL text is added to that message.
    long rc = KV_SETQEERROR();
    AppendErrorText(sql);
    return rc;
}

long KVDB::Close() {
    if (!statement) return 0;
    short status = qe::EndStatement(statement);
    // Cleared even when ending the statement failed; otherwise every later Open would stop with
    // 201.
    statement = 0;
    return status ? KV_SETQEERROR() : 0;
}

// For SQL whose rows are not wanted. When Open fails there is no statement to end, so returning at
// once leaves nothing behind.
long KVDB::Execute(const char* sql) {
    if (long rc = Open(sql, 0)) return rc;
    return Close();
}

namespace {
long Fetched(short status) { return status ? KV_SETQEERROR() : 0; }
} // namespace

long KVDB::GetFirst() { return Fetched(qe::FetchRow(statement, 1)); }
long KVDB::GetNext() { return Fetched(qe::FetchNext(statement)); }
long KVDB::GetPrev() { return Fetched(qe::FetchPrevious(statement)); }
long KVDB::GetRow(long row) { return Fetched(qe::FetchRow(statement, row)); }

// Rows count from 1, so the row count is also the number of the last row. An empty result gives
// ERR_END_OF_FILE, which NewRow relies on to recognize it.
long KVDB::GetLast() {
    long count = 0;
    if (long rc = GetRowCount(count)) return rc;
    if (count == 0) return KV_SETERROR(ERR_END_OF_FILE);
    return GetRow(count);
}

long KVDB::GetRowCount(long& count) {
    count = qe::RowCount(statement);
    // The count comes back as the function's value, so a failure shows only in the library's last
    // status.
    return qe::LastStatus() ? KV_SETQEERROR() : 0;
}

long KVDB::GetRowNumber(long& number) {
    number = qe::RowNumber(statement);
    return qe::LastStatus() ? KV_SETQEERROR() : 0;
}

long KVDB::Position(long) { return 0; }
long KVDB::Move(long) { return 0; }

long KVDB::GetColumn(long column, KVSTRING& value) {
    // The kind is not used further; the call rejects an object whose connection is missing or no
    // longer known.
    DataSourceKind kind{};
    if (long rc = GetConnectionType(kind)) return rc;
    const char* text = nullptr;
    switch (value.Type()) {
    case DATATYPE_STRING:
    case DATATYPE_NUMBER:
    case DATATYPE_BINARY: {
        short status = qe::GetColumn(statement, static_cast<int>(column), "", &text);
        if (status == qe::QE_NULL) return value.Str("");
        if (status != qe::QE_OK && status != qe::QE_MORE) return KV_SETQEERROR();
        // A text without trailing blanks is taken as it stands (a plain
        // text without being counted again).
        if (status == qe::QE_OK) {
            size_t n = std::strlen(text);
            if (n == 0 || text[n - 1] != ' ')
                return value.Type() == DATATYPE_STRING ? value.Assign(text, n) : value.Str(text);
        }
        // Long text comes in pieces; a piece that is neither gives the end.
        std::string whole = text;
        // Asking for the same column again gives its next piece. Blanks are trimmed only after all
        // pieces are joined: "ab " and "cd  " become "ab cd", where trimming each piece would lose
        // the inner blank.
        while (status == qe::QE_MORE) {
            status = qe::GetColumn(statement, static_cast<int>(column), "", &text);
            if (status == qe::QE_OK || status == qe::QE_MORE) whole += text;
        }
        // A text of blanks alone has no such position and becomes empty.
        size_t end = whole.find_last_not_of(' ');
        whole.resize(end == std::string::npos ? 0 : end + 1);
        return value.Str(whole.c_str());
    }
    case DATATYPE_DATE: {
        short status;
        try {
            status = qe::GetColumn(statement, static_cast<int>(column), kReadPicture, &text);
        } catch (...) {
            // A library that fails this way has no text to give.
            return value.Str("");
        }
        if (status == qe::QE_NULL) return value.Str("");
        if (status != qe::QE_OK) return KV_SETQEERROR();
        return value.Str(text);
    }
    default: return KV_SETERROR(ERR_INVALID_DATA_TYPE);
    }
}

// values[i] receives column first + i, converted by its own type as in GetColumn. On a failure the
// values already read keep their new contents.
long KVDB::ReadColumns(long first, KVSTRING* const* values, long count) {
    DataSourceKind kind{};
    if (long rc = GetConnectionType(kind)) return rc;
    constexpr long kBatch = 32;
    const char* texts[kBatch];
    size_t lengths[kBatch];
    short statuses[kBatch];
    // Reads in groups that fit the fixed arrays: 70 columns go as 32, 32 and 6, the last group
    // starting at first + 64.
    for (long done = 0; done < count; done += kBatch) {
        const long n = std::min(kBatch, count - done);
        if (qe::GetColumns(statement, static_cast<int>(first + done), static_cast<int>(n), texts, lengths, statuses) !=
            qe::QE_OK)
            return KV_SETQEERROR();
        for (long i = 0; i < n; ++i) {
            KVSTRING& value = *values[done + i];
            const short type = value.Type();
            const size_t length = lengths[i];
            // Dates take the picture; long texts and texts with trailing
            // blanks take the road of one column.
            if (type == DATATYPE_DATE || statuses[i] == qe::QE_MORE || (length && texts[i][length - 1] == ' ')) {
                if (long rc = GetColumn(first + done + i, value)) return rc;
                continue;
            }
            if (type != DATATYPE_STRING && type != DATATYPE_NUMBER && type != DATATYPE_BINARY)
                return KV_SETERROR(ERR_INVALID_DATA_TYPE);
            long rc = statuses[i] == qe::QE_NULL   ? value.Str("")
                      : type == DATATYPE_STRING ? value.Assign(texts[i], length)
                                                : value.Str(texts[i]);
            if (rc) return rc;
        }
    }
    return 0;
}

namespace {

struct DateParts {
    long year, month, day, hours, minutes, seconds, hundredths;
};

// A value of date type need not be a KVDATE object. Any other is passed as text through a KVDATE,
// which splits it into its parts.
DateParts PartsOf(const KVSTRING& value) {
    DateParts p{};
    const KVDATE* date = dynamic_cast<const KVDATE*>(&value);
    KVDATE copy;
    if (!date) {
        copy.Str(value.Str());
        date = &copy;
    }
    date->Get(&p.year, &p.month, &p.day, &p.hours, &p.minutes, &p.seconds, &p.hundredths);
    return p;
}

// The 26 characters "yyyy-mm-dd hh:mm:ss.ffffff" of a date: the text of a
// dBASE table's CHAR(26) date column and of every date literal.
std::string FullDateText(const KVSTRING& value) {
    DateParts p = PartsOf(value);
    char text[96];
    // March 7, 1996, 14:05:09.25 becomes 1996-03-07 14:05:09.250000. The two digits of hundredths
    // and four zeros fill the six places of the fraction; a changed width would no longer fit
    // CHAR(26).
    std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld.%02ld0000", p.year, p.month, p.day, p.hours,
                  p.minutes, p.seconds, p.hundredths);
    return text;
}

} // namespace

long KVDB::SetColumn(long column, const KVSTRING& value) {
    DataSourceKind kind{};
    if (long rc = GetConnectionType(kind)) return rc;
    int col = static_cast<int>(column);
    short type = value.Type();
    // The range test relies on the data types being consecutive numbers from DATATYPE_STRING to
    // DATATYPE_BINARY.
    if (type < DATATYPE_STRING || type > DATATYPE_BINARY) return KV_SETERROR(ERR_INVALID_DATA_TYPE);
    short status;
    // Tested before the type, so a null date is never split into parts and formatted.
    if (value.IsNull()) {
        status = qe::SetNull(statement, col);
    } else if (type != DATATYPE_DATE) {
        status = qe::SetColumn(statement, col, "", value.Str());
    } else {
        if (kind == DATASOURCE_DBASE) {
            // ColumnDefinition makes dBASE dates CHAR(26) columns, so the date is stored as plain
            // text without a picture.
            status = qe::SetColumn(statement, col, "", FullDateText(value).c_str());
        } else {
            DateParts p = PartsOf(value);
            char text[96];
            std::snprintf(text, sizeof text, "%04ld-%ld-%ld %ld:%ld:%ld.%02ld", p.year, p.month, p.day, p.hours,
                          p.minutes, p.seconds, p.hundredths);
            status = qe::SetColumn(statement, col, kServerDatePicture, text);
        }
    }
    return status ? KV_SETQEERROR() : 0;
}

// The new row is numbered one after the last: 6 after five rows, 1 in an empty result, where row
// stays 0.
long KVDB::NewRow() {
    long row = 0;
    long rc = GetLast();
    if (rc == ERR_END_OF_FILE) {
        // An empty result is expected here, so its end-of-file error is removed from both the
        // library and the program's error state.
        qe::ClearError();
        ClearError();
    } else if (rc) {
        return rc;
    } else if ((rc = GetRowNumber(row))) {
        return rc;
    }
    return qe::NewRow(statement, row + 1) ? KV_SETQEERROR() : 0;
}

long KVDB::SaveRow() { return qe::PostRow(statement) ? KV_SETQEERROR() : 0; }
long KVDB::DeleteRow() { return qe::DeleteRow(statement) ? KV_SETQEERROR() : 0; }
// Transactions belong to the connection, which all KVDB objects attached to the same kind share,
// so they are not confined to this object's statement.
long KVDB::BeginTrans() { return qe::BeginTrans(connection) ? KV_SETQEERROR() : 0; }
long KVDB::Commit() { return qe::Commit(connection) ? KV_SETQEERROR() : 0; }
long KVDB::Rollback() { return qe::Rollback(connection) ? KV_SETQEERROR() : 0; }

// The catalog's answer takes the place of the object's statement: it is read with the same fetch
// calls, and Close must end it before the next Open.
long KVDB::GetColumns(const char* table) {
    if (!connection) return KV_SETERROR(202);
    if (statement) return KV_SETERROR(201);
    statement = qe::ColumnCatalog(connection, table ? table : "");
    return statement ? 0 : KV_SETQEERROR();
}

// ---------------------------------------------------------------- literals, names, column types

namespace {

// Accepts -12.50, .5 and 5. but not an empty text, a lone minus or point, a plus sign or an
// exponent such as 1e3.
bool IsDecimalText(const char* s) {
    if (*s == '-') ++s;
    bool digits = false, point = false;
    for (; *s; ++s) {
        if (*s >= '0' && *s <= '9') digits = true;
        else if (*s == '.' && !point) point = true;
        else return false;
    }
    return digits;
}

// Two digits make one byte, so 0aFF passes and abc does not. An empty text passes and is written
// as an empty literal.
bool IsHexText(const char* s) {
    size_t n = 0;
    for (; s[n]; ++n)
        if (!((s[n] >= '0' && s[n] <= '9') || (s[n] >= 'A' && s[n] <= 'F') || (s[n] >= 'a' && s[n] <= 'f')))
            return false;
    return n % 2 == 0;
}

} // namespace

long KVDB::SqlValue(const KVSTRING& value, KVSTRING& out) {
    DataSourceKind kind{};
    if (long rc = GetConnectionType(kind)) return rc;
    // Comes before the type checks: a null number would otherwise be judged by its text.
    if (value.IsNull()) return out.Str("NULL");
    const char* text = value.Str();
    switch (value.Type()) {
    case DATATYPE_NUMBER:
        // A number class can hold any text (Copy takes the bytes of any
        // value): only a decimal number goes into SQL unquoted.
        if (!IsDecimalText(text)) return SetErrorText("Invalid number.");
        return out.Str(text);
    case DATATYPE_DATE: {
        std::string date = FullDateText(value);
        // dBASE compares with the text of a CHAR(26) column, so an ordinary quoted text is enough;
        // the servers get the date literal form. Both use FullDateText, so stored and compared
        // dBASE dates have the same layout.
        return out.Str((kind == DATASOURCE_DBASE ? "'" + date + "'" : "[dt'" + date + "']").c_str());
    }
    case DATATYPE_BINARY:
        if (!IsHexText(text)) return SetErrorText("Binary value is not hexadecimal.");
        // The text holds only hexadecimal digits by now, so it cannot contain a quote that would
        // end the literal early.
        return out.Str(("'" + std::string(text) + "'").c_str());
    default:
        // Texts, and any value of another class, as quoted text.
        return out.Str(qe::QuoteLiteral(text).c_str());
    }
}

// Compares the whole name regardless of case: order matches, orders does not. A null name counts
// as not reserved.
bool IsSQLReservedWord(const char* name) {
    static const char* const kWords[] = {
        "ADD",    "ALL",     "ALTER",   "AND",       "ANY",    "AS",       "ASC",      "BETWEEN", "BY",     "CHAR",
        "CHECK",  "COLUMN",  "CONSTRAINT", "CREATE", "CROSS",  "DATE",     "DECIMAL",  "DEFAULT", "DELETE", "DESC",
        "DISTINCT", "DROP",  "EXISTS",  "FOR",       "FROM",   "FULL",     "GROUP",    "HAVING",  "IN",     "INDEX",
        "INNER",  "INSERT",  "INTO",    "IS",        "JOIN",   "KEY",      "LEFT",     "LIKE",    "LONG",   "MEMO",
        "NOT",    "NULL",    "NUMBER",  "NUMERIC",   "OF",     "ON",       "OR",       "ORDER",   "OUTER",  "PRIMARY",
        "RIGHT",  "ROWID",   "SELECT",  "SET",       "TABLE",  "TIMESTAMP", "TO",      "UNION",   "UNIQUE", "UPDATE",
        "USER",   "VALUES",  "VIEW",    "WHERE"};
    for (const char* w : kWords)
        if (qe::EqualsNoCase(name ? name : "", w)) return true;
    return false;
}

namespace {
// Whether SQL would read a name as one of its own words: the program's list,
// the engine's keywords, and the dialects' reserved words and value words.
bool ReadAsWord(const std::string& name) { return IsSQLReservedWord(name.c_str()) || qe::IsReservedWord(name); }
} // namespace

long KVDB::SqlName(const char* name, KVSTRING& out) {
    DataSourceKind kind{};
    if (long rc = GetConnectionType(kind)) return rc;
    std::string n = name ? name : "";
    if (kind == DATASOURCE_DBASE) {
        if (n.empty()) return SetErrorText("The name '%s' cannot be used in a dBASE statement.", "");
        // Names and paths without blanks or SQL's own characters stay as
        // they are, unless SQL reads them as a word of its own (NULL, USER,
        // CURRENT_DATE).  Others go in brackets, or in backquotes when
        // brackets would not hold them: a name with a ']', or one that
        // brackets would turn into a date literal ([dt'...']).
        bool plain = n.find_first_of(" \t\r\n'\"`[](),;=<>+*-|&%") == std::string::npos;
        // stresste.dbf stays as it is, while order, a reserved word, becomes [order] by the
        // bracket rule below.
        if (plain && !ReadAsWord(n)) return out.Str(n.c_str());
        bool dateShape = n.size() >= 3 && (n[0] == 'd' || n[0] == 'D') && (n[1] == 't' || n[1] == 'T') && n[2] == '\'';
        if (n.find(']') == std::string::npos && !dateShape) return out.Str(("[" + n + "]").c_str());
        std::string quoted = "`";
        // A backquote inside the name is doubled so that it does not end the quoted name.
        for (char c : n) quoted += c == '`' ? std::string("``") : std::string(1, c);
        return out.Str((quoted + "`").c_str());
    }
    // OWNER.NAME: each part on its own.  A plain part that is a reserved word
    // is quoted as the upper-case name it stands for unquoted.
    std::string written;
    size_t pos = 0;
    for (;;) {
        size_t dot = n.find('.', pos);
        std::string part = n.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        // The part's own length is given as the limit, so length alone never makes a part need
        // quotes. A quoted part keeps its case.
        if (!qe::IsPlainIdentifier(part, part.size())) written += qe::QuoteIdentifier(part);
        else if (ReadAsWord(part)) written += qe::QuoteIdentifier(qe::UpperAscii(part));
        else written += part;
        // The last part has no dot after it. For scott.order the first turn writes scott and a
        // dot, the second "ORDER" in double quotes.
        if (dot == std::string::npos) break;
        written += ".";
        pos = dot + 1;
    }
    return out.Str(written.c_str());
}

// Builds one column's clause for a CREATE TABLE style statement. A required column price with
// scale 2 gives price NUMBER(19,2) NOT NULL on Oracle7 and price NUMERIC(19,2) on dBASE.
long KVDB::ColumnDefinition(KVSTRING& out, const char* name, short type, long width, long scale, long nullable) {
    DataSourceKind kind{};
    if (long rc = GetConnectionType(kind)) return rc;
    if (type < DATATYPE_STRING || type > DATATYPE_BINARY) return KV_SETERROR(ERR_INVALID_DATA_TYPE);
    // One column per kind: dBASE, DB2/2, Oracle7.
    static const char* const kLongText[] = {" MEMO", " LONG VARCHAR", " LONG"};
    static const char* const kNumber[] = {" NUMERIC(19,", " DECIMAL(19,", " NUMBER(19,"};
    static const char* const kDate[] = {" CHAR(26)", " TIMESTAMP", " DATE"};
    static const char* const kBinary[] = {" MEMO", " LONG VARCHAR FOR BIT DATA", " LONG RAW"};
    // Picks the entry in each of the four tables above, so their order must stay dBASE, DB2/2,
    // Oracle7.
    int k = kind == DATASOURCE_DBASE ? 0 : kind == DATASOURCE_DB2 ? 1 : 2;
    KVSTRING written;
    if (long rc = SqlName(name, written)) return rc;
    std::string clause = written.Str();
    switch (type) {
    case DATATYPE_STRING:
        // Widths 1 to 254 give a fixed CHAR column; 0, a negative width or 255 and more give the
        // kind's long text type.
        clause += width >= 1 && width <= 254 ? " CHAR(" + std::to_string(width) + ")" : kLongText[k];
        break;
    case DATATYPE_NUMBER: clause += kNumber[k] + std::to_string(scale) + ")"; break;
    case DATATYPE_DATE: clause += kDate[k]; break;
    default: clause += kBinary[k]; break;
    }
    // For dBASE the nullable argument has no effect on the clause.
    if (!nullable && kind != DATASOURCE_DBASE) clause += " NOT NULL";
    return out.Str(clause.c_str());
}

// ---------------------------------------------------------------- the library's status

long GetQEStatus() { return QEStatusCode(); }
// The pointer leads into the library's own message text, so copy it before another library call
// can change it.
const char* GetQEErrorText() { return qe::LastMessage().c_str(); }
long ClearQEError() {
    qe::ClearError();
    return 0;
}

// ---------------------------------------------------------------- the timing test

const char* const kTimingTestTable = "/tabulyst/test3/stresste.dbf";

namespace {

long SecondsOfDay() {
    os::DateTime t = os::Now();
    return t.hour * 3600 + t.minute * 60 + t.second;
}

// Whole seconds since start; a run across midnight counts on.
long SecondsSince(long start) {
    // The clock starts again at midnight: from 86390 to 5 gives -86385, and adding 86400 makes 15
    // seconds. A run of a day or more loses its whole days.
    long s = SecondsOfDay() - start;
    return s < 0 ? s + 86400 : s;
}

void Announce(const char* format, long a = 0, long b = 0) {
    ShowMessageF(MB_OK | MB_ERROR | MB_MOVEABLE, nullptr, format, a, b);
}

} // namespace

// Opens a connection of its own instead of using the manager's dBASE slot, so no use count
// changes. The library must already have been started.
long TestDBTiming(const char* table) {
    qe::HCONN conn = qe::Connect("DSN=QEDBF;");
    if (!conn) return KV_SETQEERROR();
    long rc = 0;
    qe::SetStatementOption(conn, qe::QE_OPTION_UPDATABLE);
    Announce("Click Ok to start open test...");
    // Taken after the message returns, so the time the user needs to click is not measured; the
    // other two tests do the same.
    long start = SecondsOfDay();
    std::string sql = std::string("SELECT id, name FROM ") + table;
    qe::HSTMT st = qe::Execute(conn, sql.c_str());
    if (!st) {
        rc = KV_SETQEERROR();
    } else {
        Announce("Opened sql statement in %ld seconds", SecondsSince(start));
        Announce("Click Ok to start row count test...");
        start = SecondsOfDay();
        long count = qe::RowCount(st);
        Announce("Get row count %ld in %ld seconds", count, SecondsSince(start));
        Announce("Click Ok to start read test...");
        start = SecondsOfDay();
        long rows = 0;
        while (qe::FetchNext(st) == qe::QE_OK) ++rows;
        Announce("Read %ld records in %ld seconds", rows, SecondsSince(start));
        // The statement is ended before its connection is closed below, and only on the path where
        // it was opened.
        qe::EndStatement(st);
    }
    qe::Disconnect(conn);
    return rc;
}
