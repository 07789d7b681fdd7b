// The driver registry, connect strings, the default hooks and the engine
// helpers.  Layer: platform/qe.
#include "platform/qe/qedriver.h"

#include <cstdlib>
#include <sqlite3.h>

#include "platform/qe/dbmdriver.h"
#include "platform/qe/oradriver.h"
#include "platform/qe/qedecimal.h"
#include "platform/qe/qevalue.h"

namespace qe {

// Drivers sit in one process-wide list that is built on first use and searched by name without
// regard to case. Connect strings become upper-cased keys that a driver reads through
// ConnectParams. OpenEngine prepares each SQLite connection made here, including the scratch store
// that ResultStore opens on demand. The default transaction hooks ask SQLite itself whether a
// transaction is open before they run BEGIN, COMMIT or ROLLBACK. Engine errors come back as a
// Failure built by DefaultEngineFailure.
std::unique_ptr<Driver> MakeDbfDriver();  // dbfdriver.cpp

namespace {

// The local static is filled on the first call, so the list is ready even for a caller that runs
// during static initialization.
std::vector<std::unique_ptr<Driver>>& Registry() {
    static std::vector<std::unique_ptr<Driver>> drivers = [] {
        // The drivers are moved in one by one because a vector of unique_ptr cannot be built from
        // an initializer list, which would copy them.
        std::vector<std::unique_ptr<Driver>> d;
        d.push_back(MakeDbfDriver());
        d.push_back(MakeDbmDriver());
        d.push_back(MakeOraDriver());
        return d;
    }();
    return drivers;
}

} // namespace

// An absent key and a key with an empty value both give an empty string, so callers cannot tell
// them apart here.
std::string ConnectParams::Get(const std::string& key) const {
    auto it = keys.find(UpperAscii(key));
    return it == keys.end() ? std::string() : it->second;
}

// Walks the text entry by entry, with pos at the start of the next one. "DSN=QEDBF; ;PWD={a;b}}c}"
// gives DSN as "QEDBF", skips the blank entry and gives PWD as "a;b}c". On failure params keeps
// the entries read so far.
bool ParseConnectString(const std::string& text, ConnectParams* params, Failure* failure) {
    params->keys.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eq = text.find('=', pos), semi = text.find(';', pos);
        // An '=' beyond the next ';' belongs to a later entry: in "ABC;DB=x" the '=' is at 6 and
        // the ';' at 3, so "ABC" has none of its own.
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
            std::string item = text.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
            // pos moves on before the blank test, since the continue would otherwise read the same
            // entry forever.
            pos = semi == std::string::npos ? text.size() : semi + 1;
            if (item.find_first_not_of(" \t") == std::string::npos) continue;
            failure->native = QE_ERR_CONNECT_STRING;
            failure->message = "The connect string has an entry without '='.";
            return false;
        }
        std::string key = text.substr(pos, eq - pos);
        size_t b = key.find_first_not_of(" \t");
        // Blanks are trimmed around the key only; "DB = /data" stores the value with its leading
        // blank.
        key = b == std::string::npos ? std::string() : key.substr(b);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::string value;
        // The brace must follow '=' directly; after a blank it is an ordinary character of a plain
        // value.
        if (eq + 1 < text.size() && text[eq + 1] == '{') {
            // {value}: the value may hold ';' and '='; "}}" stands for '}'.
            size_t i = eq + 2;
            for (;; ++i) {
                if (i >= text.size()) {
                    failure->native = QE_ERR_CONNECT_STRING;
                    failure->message = "The value of " + UpperAscii(key) + "= in the connect string has no closing '}'.";
                    return false;
                }
                if (text[i] != '}') {
                    value += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '}') {
                    value += '}';
                    ++i;
                } else {
                    break;
                }
            }
            // i stands on the closing brace here, and only a ';' or the end of the text may follow
            // it.
            pos = i + 1;
            if (pos < text.size() && text[pos] != ';') {
                failure->native = QE_ERR_CONNECT_STRING;
                failure->message = "The value of " + UpperAscii(key) + "= in the connect string goes on after its '}'.";
                return false;
            }
            if (pos < text.size()) ++pos;
        } else {
            semi = text.find(';', eq);
            value = text.substr(eq + 1, semi == std::string::npos ? std::string::npos : semi - eq - 1);
            pos = semi == std::string::npos ? text.size() : semi + 1;
        }
        // A repeated key overwrites the earlier one, so the last entry wins.
        params->keys[UpperAscii(key)] = value;
    }
    return true;
}

// "a;b}" becomes "{a;b}}}": the doubled brace reads back as one '}' and the last one closes the
// value. A '}' in a value without ';' or a leading '{' needs no doubling, as the parser gives it
// no meaning there.
std::string ConnectValue(const std::string& value) {
    if (value.find(';') == std::string::npos && (value.empty() || value[0] != '{')) return value;
    std::string out = "{";
    for (char c : value) out += c == '}' ? std::string("}}") : std::string(1, c);
    return out + "}";
}

bool LockTimeoutOf(const ConnectParams& params, int fallback, int* ms, Failure* failure) {
    *ms = fallback;
    std::string timeout = params.Get("LOCKTIMEOUT");
    if (timeout.empty()) return true;
    char* end = nullptr;
    long value = std::strtol(timeout.c_str(), &end, 10);
    // *end refuses trailing text such as "500ms". A number too large for long is clamped by strtol
    // and then fails the upper limit.
    if (!end || *end || value < 0 || value > 600000) {
        *failure = MakeFailure(QE_ERR_CONNECT_STRING, "LOCKTIMEOUT must be a number of milliseconds.");
        return false;
    }
    *ms = static_cast<int>(value);
    return true;
}

// Closes the scratch store only, not the connection that engine() returns. SQLite ignores a null
// handle, so a store that was never opened needs no test.
DriverConnection::~DriverConnection() { sqlite3_close_v2(store_); }

bool DriverConnection::ResultStore(sqlite3** db, Failure* failure) {
    if (!store_) {
        Dialect plain;
        // An empty file name is a private database in a temporary file.
        if (!OpenEngine("", plain, &store_, failure)) return false;
        // With the journal off SQLite cannot roll this database back, so nothing kept in it may
        // depend on ROLLBACK. Its contents need not outlive the connection.
        if (!ExecEngine(store_, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;", failure)) return false;
    }
    *db = store_;
    // The connection keeps ownership; callers must not close the handle.
    return true;
}
Driver::~Driver() = default;
TableScan::~TableScan() = default;

// SQLite switches autocommit off while a transaction is open. Asking it, instead of keeping a
// flag, stays right when an error makes the engine roll back by itself.
bool DriverConnection::InTransaction() { return sqlite3_get_autocommit(engine()) == 0; }

bool DriverConnection::Begin(Failure* failure) {
    if (InTransaction()) {
        failure->native = QE_ERR_IN_TRANSACTION;
        failure->message = "A transaction is already active on this connection.";
        return false;
    }
    return ExecEngine(engine(), "BEGIN", failure);
}

bool DriverConnection::Commit(Failure* failure) {
    if (!InTransaction()) {
        failure->native = QE_ERR_NO_TRANSACTION;
        failure->message = "No transaction is active on this connection.";
        return false;
    }
    return ExecEngine(engine(), "COMMIT", failure);
}

bool DriverConnection::Rollback(Failure* failure) {
    if (!InTransaction()) {
        failure->native = QE_ERR_NO_TRANSACTION;
        failure->message = "No transaction is active on this connection.";
        return false;
    }
    return ExecEngine(engine(), "ROLLBACK", failure);
}

Failure DriverConnection::EngineFailure(int code, const char* message) { return DefaultEngineFailure(code, message); }

// The low byte of an extended code is the primary one: 2067 & 0xFF is 19, so the native code is
// 4319. The text is made a sentence, "no such table: t" becoming "No such table: t.".
Failure DefaultEngineFailure(int code, const char* message) {
    Failure f;
    f.native = QE_ERR_ENGINE_BASE + (code & 0xFF);
    f.message = message && *message ? message : sqlite3_errstr(code);
    if (!f.message.empty() && f.message.back() != '.') f.message += ".";
    if (!f.message.empty() && f.message[0] >= 'a' && f.message[0] <= 'z')
        f.message[0] = static_cast<char>(f.message[0] - 'a' + 'A');
    return f;
}

Value EngineValue(sqlite3_value* value) {
    Value x;
    AssignEngineValue(value, &x);
    return x;
}

// Sets the kind and only the field that belongs to it; the other fields keep what an earlier value
// left, so readers must look at kind first.
void AssignEngineValue(sqlite3_value* value, Value* out) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        out->kind = Value::Integer;
        out->integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        out->kind = Value::Real;
        out->real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT: {
        out->kind = Value::Text;
        // The text is fetched before its byte count, because the fetch may convert the value and
        // change its length. Using the count keeps embedded zero bytes.
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
        out->bytes.assign(t ? t : "", static_cast<size_t>(sqlite3_value_bytes(value)));
        break;
    }
    case SQLITE_BLOB: {
        out->kind = Value::Blob;
        const char* b = static_cast<const char*>(sqlite3_value_blob(value));
        out->bytes.assign(b ? b : "", static_cast<size_t>(sqlite3_value_bytes(value)));
        break;
    }
    default: out->kind = Value::Null; break;
    }
}

// Replacing a driver destroys the old one, so pointers that FindDriver gave out for it must no
// longer be used.
void RegisterDriver(std::unique_ptr<Driver> driver) {
    auto& drivers = Registry();
    for (auto& d : drivers)
        if (EqualsNoCase(d->Name(), driver->Name())) {
            d = std::move(driver);
            return;
        }
    drivers.push_back(std::move(driver));
}

Driver* FindDriver(const std::string& name) {
    for (auto& d : Registry())
        if (EqualsNoCase(d->Name(), name)) return d.get();
    return nullptr;
}

bool OpenEngine(const std::string& file, const Dialect& dialect, sqlite3** db, Failure* failure) {
    *db = nullptr;
    // NOMUTEX leaves out the connection's own lock, so two threads must not use one connection at
    // the same time. A missing file is created.
    int rc = sqlite3_open_v2(file.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        *failure = DefaultEngineFailure(rc, *db ? sqlite3_errmsg(*db) : nullptr);
        // A failed open can still leave a handle that must be closed, and its error text has to be
        // copied before that.
        sqlite3_close(*db);
        *db = nullptr;
        return false;
    }
    sqlite3_extended_result_codes(*db, 0);
    // A name in double quotes is always a name, never a text literal that
    // the engine falls back to when no column has that name.
    sqlite3_db_config(*db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(*db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Large results are kept in temporary files, not in memory; the page
    // caches stay small whatever a result holds.
    std::string setup = "PRAGMA temp_store = FILE; PRAGMA cache_size = -4096; PRAGMA temp.cache_size = -4096;";
    // A negative cache_size counts KiB, so each cache is limited to about 4 MB.
    setup += dialect.caseSensitiveLike ? " PRAGMA case_sensitive_like = ON;" : " PRAGMA case_sensitive_like = OFF;";
    if (!RegisterDecimalFunctions(*db)) {
        *failure = DefaultEngineFailure(SQLITE_ERROR, sqlite3_errmsg(*db));
        sqlite3_close(*db);
        *db = nullptr;
        return false;
    }
    if (!ExecEngine(*db, setup, failure)) {
        sqlite3_close(*db);
        *db = nullptr;
        return false;
    }
    return true;
}

// sql may hold several statements; the first one that fails stops the rest. SQLite allocates the
// message, so it is copied into the failure before sqlite3_free releases it.
bool ExecEngine(sqlite3* db, const std::string& sql, Failure* failure) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        *failure = DefaultEngineFailure(rc, message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

} // namespace qe
