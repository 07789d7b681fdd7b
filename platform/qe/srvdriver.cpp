// The shared part of the DB2/2 and Oracle7 drivers: a server database in an
// SQLite file.  Layer: platform/qe.
//
// Map of this file: engine helpers (queries with bound values, savepoints);
// names (references, folding); opening a database; the catalog views;
// resolving table references; the column catalog; DDL (CREATE TABLE, CREATE
// INDEX, ALTER TABLE keys, DROP TABLE); engine failures as the server's codes;
// the driver.
#include "platform/qe/srvdriver.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file.h"
#include "platform/qe/qeconfig.h"
#include "platform/qe/qedecimal.h"
#include "platform/qe/qepath.h"
#include "platform/qe/qevalue.h"

namespace qe::srv {

// Fills the server's message for err: %1 becomes a and %2 becomes b, so a format "%2: %1" with a =
// "T" and b = "X" gives "X: T". The arguments are appended whole and not scanned again, so a
// percent sign inside a table name stays a plain character. A percent sign before any other
// character is kept. An err with no entry in Messages() ends in the general failure below, which
// shows a but not b.
Failure Server::Error(Err err, const std::string& a, const std::string& b) const {
    for (const Message& m : Messages()) {
        if (m.err != err) continue;
        std::string text;
        for (const char* p = m.format; *p; ++p) {
            if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
                text += p[1] == '1' ? a : b;
                ++p;
            } else {
                text += *p;
            }
        }
        return MakeFailure(m.native, text);
    }
    return MakeFailure(QE_ERR_UNSUPPORTED, "The data source failed (" + a + ").");
}

namespace {

// In milliseconds. Open hands it to LockTimeoutOf as the default, and the result becomes the
// engine's busy timeout.
constexpr int kDefaultLockMs = 2000;
constexpr size_t kDatabaseNameLimit = 64;

// ---------------------------------------------------------------- engine helpers

// One engine statement with bound values; the driver's own catalog is only
// ever read and written through these, never through text put together from
// names.
class Query {
public:
    Query(sqlite3* db, const std::string& sql) : db_(db) {
        // A failed prepare leaves stmt_ null and its code in rc_. Bind and Row then do nothing, so
        // a chain such as Query(...).Bind(...).Run(failure) needs no test after each step: Check
        // at the end still reports the prepare error. One statement is compiled per object;
        // scripts of several statements go through ExecEngine instead.
        rc_ = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    }
    ~Query() { sqlite3_finalize(stmt_); }
    // The object owns stmt_ and finalizes it in the destructor; a copy would finalize the same
    // statement twice.
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(const std::string& text) {
        // Values are bound by the order of the calls: the first call fills ?1, the second ?2, so a
        // chain must follow the numbering in the SQL. SQLITE_TRANSIENT makes the engine copy the
        // text at once, which lets callers pass temporaries such as std::to_string(*n).
        if (stmt_) sqlite3_bind_text(stmt_, ++bound_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& Bind(int64_t number) {
        if (stmt_) sqlite3_bind_int64(stmt_, ++bound_, number);
        return *this;
    }
    // Binds a text, or NULL when it is empty.
    Query& BindOrNull(const std::string& text) {
        if (!text.empty()) return Bind(text);
        if (stmt_) sqlite3_bind_null(stmt_, ++bound_);
        return *this;
    }
    // Binds a number, or NULL when it is negative.
    Query& BindOrNull(long number) {
        // Precision and scale come through here: -1 is stored as NULL, while 0 is a real value and
        // is stored as 0.
        if (number < 0) {
            if (stmt_) sqlite3_bind_null(stmt_, ++bound_);
            return *this;
        }
        return Bind(static_cast<int64_t>(number));
    }
    // The next row; false at the end or on an error (then Failed()).
    bool Row() {
        if (!stmt_) return false;
        // Text, Number and IsNull read the row that this step reached, so they may be called only
        // after Row has returned true. A loop on Row ends in the same way after the last row and
        // on an error; a caller that must tell the two apart calls Check after the loop.
        rc_ = sqlite3_step(stmt_);
        return rc_ == SQLITE_ROW;
    }
    // Runs a statement that returns no rows.
    bool Run(Failure* failure) {
        Row();
        return Check(failure);
    }
    // false (with the failure) when preparing or stepping failed.
    bool Check(Failure* failure) const {
        // OK means prepared but not yet stepped, ROW a row is waiting, DONE the statement has
        // ended. The message text is taken from the connection, not from the statement, so Check
        // has to come before another engine call on db_ replaces it.
        if (rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE) return true;
        *failure = DefaultEngineFailure(rc_, sqlite3_errmsg(db_));
        return false;
    }
    std::string Text(int column) const {
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        // A NULL column gives a null pointer, from which a std::string must not be built, so it is
        // returned as an empty text. Where NULL and an empty text differ, ask IsNull.
        return t ? reinterpret_cast<const char*>(t) : std::string();
    }
    long Number(int column) const { return static_cast<long>(sqlite3_column_int64(stmt_, column)); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
    int bound_ = 0;
};

// A savepoint around one DDL statement: its engine objects and its catalog
// rows are made together or not at all, inside a transaction or outside.
class Savepoint {
public:
    explicit Savepoint(sqlite3* db) : db_(db) {
        Failure ignored;
        // Unlike BEGIN, SAVEPOINT also works inside an open transaction, where it nests. Outside
        // one it starts a transaction of its own, and the matching RELEASE then commits it.
        open_ = ExecEngine(db_, "SAVEPOINT qe_ddl", &ignored);
    }
    ~Savepoint() {
        if (!open_) return;
        Failure ignored;
        // ROLLBACK TO undoes the work but leaves the savepoint itself on the engine's stack, so
        // RELEASE has to follow. Without it a DDL statement that failed outside a transaction
        // would leave one open.
        ExecEngine(db_, "ROLLBACK TO qe_ddl; RELEASE qe_ddl", &ignored);
    }
    bool Release(Failure* failure) {
        if (!open_) {
            *failure = DefaultEngineFailure(sqlite3_errcode(db_), sqlite3_errmsg(db_));
            return false;
        }
        open_ = false;
        return ExecEngine(db_, "RELEASE qe_ddl", failure);
    }

private:
    sqlite3* db_;
    bool open_ = false;
};

// The driver's catalog, kept in every database file.  COLNO counts from 0;
// precision and scale are NULL where the server shows none; colnames is
// DB2/2's "+A-B" form of an index's columns.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS qe_meta(key TEXT PRIMARY KEY, value TEXT);"
    "CREATE TABLE IF NOT EXISTS qe_tables(owner TEXT NOT NULL, name TEXT NOT NULL, engine TEXT NOT NULL UNIQUE,"
    " remarks TEXT, PRIMARY KEY(owner, name));"
    "CREATE TABLE IF NOT EXISTS qe_columns(owner TEXT NOT NULL, tname TEXT NOT NULL, colno INTEGER NOT NULL,"
    " name TEXT NOT NULL, type TEXT NOT NULL, typecode INTEGER NOT NULL, length INTEGER, precision INTEGER,"
    " scale INTEGER, nulls TEXT NOT NULL, codepage INTEGER, maxlength INTEGER NOT NULL, long INTEGER NOT NULL,"
    " remarks TEXT, PRIMARY KEY(owner, tname, colno));"
    "CREATE TABLE IF NOT EXISTS qe_indexes(owner TEXT NOT NULL, name TEXT NOT NULL, engine TEXT NOT NULL UNIQUE,"
    " tbowner TEXT NOT NULL, tbname TEXT NOT NULL, uniquerule TEXT NOT NULL, constraint_type TEXT,"
    " colnames TEXT NOT NULL, PRIMARY KEY(owner, name));"
    "CREATE TABLE IF NOT EXISTS qe_keycols(owner TEXT NOT NULL, iname TEXT NOT NULL, position INTEGER NOT NULL,"
    " name TEXT NOT NULL, descending INTEGER NOT NULL, PRIMARY KEY(owner, iname, position));";

// The same shape in the temporary schema, for the catalog's own objects, and
// the unions that the catalog views read.
const char kTempSchema[] =
    "CREATE TEMP TABLE qe_sys_tables(owner TEXT, name TEXT, remarks TEXT);"
    "CREATE TEMP TABLE qe_sys_columns(owner TEXT, tname TEXT, colno INTEGER, name TEXT, type TEXT, typecode INTEGER,"
    " length INTEGER, precision INTEGER, scale INTEGER, nulls TEXT, codepage INTEGER, maxlength INTEGER,"
    " long INTEGER, remarks TEXT);"
    "CREATE TEMP VIEW qe_all_tables AS SELECT owner, name, remarks FROM main.qe_tables"
    " UNION ALL SELECT owner, name, remarks FROM temp.qe_sys_tables;"
    "CREATE TEMP VIEW qe_all_columns AS SELECT owner, tname, colno, name, type, typecode, length, precision, scale,"
    " nulls, codepage, remarks FROM main.qe_columns UNION ALL SELECT owner, tname, colno, name, type, typecode,"
    " length, precision, scale, nulls, codepage, remarks FROM temp.qe_sys_columns;";

// ---------------------------------------------------------------- names

// Names as the servers read them: an unquoted name is upper-cased; a name in
// double quotes (or the program's square brackets) keeps its case.
std::string FoldName(const std::string& name) {
    // An empty name stays empty, which AddKey relies on to see that the statement named no key.
    // Length is not judged here: the limit passed is the name's own size, and CheckName applies
    // the server's limit afterwards.
    return IsPlainIdentifier(name, name.size()) ? UpperAscii(name) : name;
}

struct Name {
    std::string owner;  // empty when the reference has none
    std::string name;
    // For messages. The engine's name of a table is made by EngineTable, and it needs an owner.
    std::string Text() const { return owner.empty() ? name : owner + "." + name; }
};

// Splits a table reference as written (OWNER.NAME, NAME, "Owner"."Name",
// [Name]) into its parts.
bool ParseReference(const std::string& ref, Name* out) {
    std::vector<std::string> parts;
    size_t i = 0;
    // Each turn reads one part and the dot after it. The test is <= so that a reference ending in
    // a dot gets one more turn: "A." reads A, steps over the dot, finds an empty part at the end
    // and is refused. With < it would pass as plain A.
    while (i <= ref.size()) {
        std::string part;
        if (i < ref.size() && (ref[i] == '"' || ref[i] == '[')) {
            char close = ref[i] == '"' ? '"' : ']';
            size_t j = i + 1;
            // Reads up to the closing mark; a reference that ends first is refused. Inside double
            // quotes a doubled quote stands for one, so "a""b" gives a"b. Square brackets have no
            // such escape: the first ] ends the part. Dots inside either form belong to the name,
            // as in CLERK."My.T", which gives owner CLERK and name My.T.
            for (;; ++j) {
                if (j >= ref.size()) return false;
                if (ref[j] != close) {
                    part += ref[j];
                } else if (close == '"' && j + 1 < ref.size() && ref[j + 1] == '"') {
                    part += '"';
                    ++j;
                } else {
                    break;
                }
            }
            i = j + 1;
        } else {
            size_t j = ref.find('.', i);
            // An unquoted part runs to the next dot or to the end and is upper-cased. Blanks are
            // not trimmed, so they would become part of the name.
            part = UpperAscii(ref.substr(i, j == std::string::npos ? std::string::npos : j - i));
            i = j == std::string::npos ? ref.size() : j;
        }
        if (part.empty()) return false;
        parts.push_back(part);
        if (i >= ref.size()) break;
        // After a quoted part nothing but a dot may follow: "A"B is refused here.
        if (ref[i] != '.') return false;
        ++i;
    }
    // One part is a name, two are owner and name; a three-part reference is refused rather than
    // cut.
    if (parts.empty() || parts.size() > 2) return false;
    out->owner = parts.size() == 2 ? parts[0] : std::string();
    out->name = parts.back();
    return true;
}

// The operating-system login name as a user id: upper-cased, every character
// that an identifier cannot hold made "_".
std::string LoginUser(size_t limit) {
    std::string name;
    struct passwd pw;
    struct passwd* found = nullptr;
    std::vector<char> buf(4096);
    // getpwuid_r fills buffers of the caller, so it does not share static storage with other
    // threads as getpwuid does. It can return 0 and still find no entry, hence the separate test
    // of found; USER from the environment is then tried, and after that the fixed name below.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    if (name.empty())
        if (const char* u = std::getenv("USER")) name = u;
    name = UpperAscii(name);
    for (char& c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#' || c == '@'))
            c = '_';
    if (name.empty()) name = "USER";
    // An identifier cannot start with a digit: a login of "7-up" becomes "7_UP" and then "_7UP".
    // The cut to the limit comes last so that the added character is counted too.
    if (name[0] >= '0' && name[0] <= '9') name = "_" + name;
    return name.substr(0, limit);
}

bool ValidDatabaseName(const std::string& name) {
    // The name becomes a file name in Open. The list of characters holds no slash, and a leading
    // dot is refused, so the name cannot be ".." or lead out of the data directory. A dot further
    // on is allowed, as in "SALES.95".
    if (name.empty() || name.size() > kDatabaseNameLimit || name[0] == '.' || name[0] == '-') return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
              c == '#' || c == '@' || c == '.' || c == '-'))
            return false;
    return true;
}

// The engine's names of the objects of a table.
std::string EngineTable(const std::string& owner, const std::string& name) { return owner + "." + name; }
std::string EngineIndex(const std::string& owner, const std::string& name) { return "i:" + owner + "." + name; }

// ---------------------------------------------------------------- the connection

class Connection : public DriverConnection {
public:
    static std::unique_ptr<Connection> Open(const Server& server, const ConnectParams& params, Failure* failure);
    // Open gives up on several errors before the engine is open. Closing a null handle does
    // nothing, so the destructor serves those half-made connections too. The _v2 form also allows
    // statements that are not yet finalized: the engine then frees the connection after the last
    // of them.
    ~Connection() override { sqlite3_close_v2(db_); }

    sqlite3* engine() override { return db_; }
    const Dialect& dialect() const override { return dialect_; }
    bool ResolveTable(const std::string& reference, std::string* engineName, Failure* failure) override;
    bool TableExists(const std::string& reference) override;
    bool CanCreate(const std::string&) override { return true; }
    std::string UserName() override { return user_; }
    bool ExecuteDdl(const SqlStatement& statement, Failure* failure) override;
    bool Columns(const std::string& reference, std::vector<ColumnInfo>* columns, std::string* table,
                 std::string* qualifier, Failure* failure) override;
    bool ColumnType(const std::string& engineTable, const std::string& column, ColumnInfo* info) override;
    Failure EngineFailure(int code, const char* message) override;

private:
    // A column of a table, as the driver's catalog holds it.
    struct StoredColumn {
        std::string name;
        int typeCode = QE_TYPE_TEXT;
        bool notNull = false;
        bool isLong = false;
    };
    // Private, because a new object has no engine handle, user or catalog yet; Open fills these in
    // order and hands out the connection only when all of it has worked.
    explicit Connection(const Server& server) : server_(server) {}
    bool OpenDatabase(const std::string& file, const std::string& database, Failure* failure);
    bool MakeCatalog(Failure* failure);
    const CatalogObject* FindCatalog(const Name& name) const;
    bool FindTable(const std::string& owner, const std::string& name) const;
    // The target of DDL: a table of the catalog owner is refused.
    bool Target(const std::string& reference, bool mustExist, Name* out, Failure* failure);
    bool TableColumns(const Name& table, std::vector<StoredColumn>* columns, Failure* failure);
    bool CheckName(const std::string& name, Failure* failure) const;
    bool KeyColumns(const Name& table, const SqlStatement& st, std::vector<StoredColumn>* key, Failure* failure);
    bool CreateTable(const SqlStatement& st, Failure* failure);
    bool CreateIndex(const SqlStatement& st, Failure* failure);
    bool AddKey(const SqlStatement& st, Failure* failure);
    bool DropTable(const SqlStatement& st, Failure* failure);
    // Makes the engine index and its catalog rows.
    bool MakeIndex(const Name& table, const Name& index, const std::vector<StoredColumn>& key,
                   const std::vector<bool>& descending, const std::string& rule, const std::string& constraint,
                   Failure* failure);
    // Oracle7's primary keys: their columns become NOT NULL.
    bool MakeNotNull(const Name& table, const std::vector<StoredColumn>& key, Failure* failure);
    std::string IndexOfColumns(const std::string& engineTable, const std::vector<std::string>& columns);
    bool NextKeyNumber(long* n, Failure* failure);

    // A reference to the Server that ServerDriver owns, not a copy: the driver must outlive its
    // connections.
    const Server& server_;
    sqlite3* db_ = nullptr;
    Dialect dialect_;
    std::string user_;
    std::string catalogOwner_;
    // Filled once by MakeCatalog. FindCatalog returns pointers into this vector, so it must not
    // change while one is in use.
    std::vector<CatalogObject> catalog_;
};

bool Connection::CheckName(const std::string& name, Failure* failure) const {
    // Counts bytes, not characters; a name of exactly the limit passes.
    if (name.size() <= server_.NameLimit()) return true;
    *failure = server_.Error(Err::NameTooLong, name, std::to_string(server_.NameLimit()));
    return false;
}

// Settles the database name, the directory, the file, the user and the catalog owner before it
// opens the engine, so a bad setting fails without making a database file. Each early return
// destroys c and with it whatever was opened. For the database name the connection string wins
// over the odbc.ini entry, and that over the server's own default.
std::unique_ptr<Connection> Connection::Open(const Server& server, const ConnectParams& params, Failure* failure) {
    std::unique_ptr<Connection> c(new Connection(server));
    c->dialect_.userKeyword = true;
    c->dialect_.caseSensitiveLike = true;

    std::string database = params.Get(server.DatabaseKey());
    if (database.empty()) OdbcIniValue(server.Name(), server.DefaultDatabaseKey(), &database);
    if (database.empty()) database = server.DefaultDatabase();
    if (!ValidDatabaseName(database)) {
        *failure = server.Error(Err::NoDatabase, database, "it is not a database name");
        return nullptr;
    }
    std::string dir;
    if (OdbcIniValue(server.Name(), "Directory", &dir) && !dir.empty()) {
        // The configured path is joined to the directory that holds the odbc.ini file, so it does
        // not depend on the program's working directory. A configured directory has to exist
        // already; only the default one below is made on demand.
        dir = JoinPath(DirectoryOf(OdbcIniPath()), NormalizeSlashes(dir));
        if (!os::DirectoryExists(dir.c_str())) {
            *failure = server.Error(Err::NoDatabase, database, "the directory '" + dir + "' does not exist");
            return nullptr;
        }
    } else {
        // A fresh machine: the default directory, private to the user.
        dir = DefaultDataDirectory(server.DataDirectory());
        // EEXIST counts as success: another process may make the directory between the test and
        // the mkdir.
        if (!os::DirectoryExists(dir.c_str()) &&
            (os::MakeParentDirectories(dir) != 0 || (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST))) {
            *failure = server.Error(Err::NoDatabase, database, "the directory '" + dir + "' cannot be made");
            return nullptr;
        }
    }
    std::string fileName = UpperAscii(database) + ".db", found;
    // An existing file is found whatever its case: for database "sales" the wanted name is
    // SALES.db, but a file sales.DB in the directory is used if it is there. Otherwise a
    // case-sensitive file system would get a second, empty database.
    std::string file = JoinPath(dir, FindEntryNoCase(dir, fileName, &found) ? found : fileName);

    std::string uid = params.Get("UID");
    // A UID is folded as an unquoted name is, so "clerk" connects as CLERK. The result owns each
    // table written without an owner, and it becomes part of engine names, so it must be a plain
    // identifier within the server's limit.
    c->user_ = uid.empty() ? LoginUser(server.NameLimit()) : FoldName(uid);
    if (!IsPlainIdentifier(c->user_, server.NameLimit())) {
        *failure = server.Error(Err::BadUser, uid);
        return nullptr;
    }
    int lockMs = 0;
    if (!LockTimeoutOf(params, kDefaultLockMs, &lockMs, failure)) return nullptr;
    std::string schema;
    // A schema name that is missing or is no plain identifier falls back to SYSIBM without an
    // error. The server has the last word on the owner in CatalogOwner.
    if (!OdbcIniValue("QEDBM", "Sysibm", &schema) || !IsPlainIdentifier(schema, 128)) schema = "SYSIBM";
    c->catalogOwner_ = server.CatalogOwner(UpperAscii(schema));

    // Double quotes name things, never strings, as on the servers (OpenEngine).
    if (!OpenEngine(file, c->dialect_, &c->db_, failure)) return nullptr;
    // Must be set before OpenDatabase, whose BEGIN IMMEDIATE is the first step that may have to
    // wait for another process.
    sqlite3_busy_timeout(c->db_, lockMs);
    if (!c->OpenDatabase(file, database, failure) || !c->MakeCatalog(failure)) return nullptr;
    return c;
}

// Makes sure that the driver's tables exist and that the file belongs to this server. All of it
// happens in one transaction, so a file is either fully set up or left as it was.
bool Connection::OpenDatabase(const std::string& file, const std::string& database, Failure* failure) {
    {
        // Readers and one writer at a time, across processes.
        Query wal(db_, "PRAGMA journal_mode = WAL");
        wal.Row();
        if (!wal.Check(failure)) return false;
    }
    // IMMEDIATE takes the write lock now rather than at the first write. Of two processes that
    // open a new file together, the second waits and then finds the first one's mark, instead of
    // both seeing an unmarked file.
    if (!ExecEngine(db_, "BEGIN IMMEDIATE", failure)) {
        if (failure->native == QE_ERR_ENGINE_BASE + SQLITE_BUSY) *failure = server_.Error(Err::Locked);
        return false;
    }
    bool ok = ExecEngine(db_, kSchema, failure);
    std::string owner;
    if (ok) {
        Query q(db_, "SELECT value FROM qe_meta WHERE key = 'server'");
        if (q.Row()) owner = q.Text(0);
        else ok = q.Check(failure);
    }
    // The first server to open a file writes its name into qe_meta. Later opens compare it, so a
    // file made through one of the two drivers is refused by the other, whose types and catalog
    // differ.
    if (ok && owner.empty()) {
        ok = Query(db_, "INSERT INTO qe_meta(key, value) VALUES ('server', ?1)").Bind(server_.Name()).Run(failure);
        owner = server_.Name();
    }
    if (ok && owner != server_.Name()) {
        *failure = server_.Error(Err::NoDatabase, database, "'" + file + "' is a database of " + owner);
        ok = false;
    }
    Failure ignored;
    if (ok) return ExecEngine(db_, "COMMIT", failure);
    // Also undoes the CREATE TABLE statements of kSchema, so a file that is refused gains no
    // tables from the attempt.
    ExecEngine(db_, "ROLLBACK", &ignored);
    return false;
}

// ---------------------------------------------------------------- the catalog views

bool Connection::MakeCatalog(Failure* failure) {
    catalog_ = server_.Catalog(catalogOwner_);
    if (!ExecEngine(db_, kTempSchema, failure)) return false;
    for (const CatalogObject& o : catalog_) {
        if (!ExecEngine(db_, "CREATE TEMP VIEW " + QuoteIdentifier(EngineTable(o.owner, o.name)) + " AS " + o.select,
                        failure))
            return false;
        // An object that is not listed can still be queried, but it has no rows in the catalog.
        // Columns therefore succeeds for it with an empty list.
        if (!o.listed) continue;
        if (!Query(db_, "INSERT INTO temp.qe_sys_tables(owner, name) VALUES (?1, ?2)")
                 .Bind(o.owner)
                 .Bind(o.name)
                 .Run(failure))
            return false;
        for (size_t i = 0; i < o.columns.size(); ++i) {
            const CatalogColumn& cc = o.columns[i];
            ColumnDef def;
            def.name = cc.name;
            def.type = cc.type;
            // The width goes in as the precision, as in a type written with a length, so that
            // MapType yields the same type name, code and length as for a user's column. With no
            // width the default of ColumnDef stays.
            if (cc.length > 0) def.precision = cc.length;
            ColumnDecl decl;
            if (!server_.MapType(def, &decl, failure)) return false;
            if (!Query(db_, "INSERT INTO temp.qe_sys_columns(owner, tname, colno, name, type, typecode, length,"
                            " precision, scale, nulls, codepage, maxlength, long)"
                            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 0, 0)")
                     .Bind(o.owner)
                     .Bind(o.name)
                     .Bind(static_cast<int64_t>(i))
                     .Bind(cc.name)
                     .Bind(decl.type)
                     .Bind(static_cast<int64_t>(decl.typeCode))
                     .Bind(static_cast<int64_t>(decl.length))
                     .BindOrNull(decl.precision)
                     .BindOrNull(decl.scale)
                     .Bind(cc.nullable ? "Y" : "N")
                     .Bind(static_cast<int64_t>(decl.codepage))
                     .Run(failure))
                return false;
        }
    }
    return true;
}

const CatalogObject* Connection::FindCatalog(const Name& name) const {
    // A reference without an owner matches only objects marked publicName. Callers ask here before
    // they put in the user's name, so such a catalog name hides a table of the user with the same
    // name; that table is still reached as OWNER.NAME.
    for (const CatalogObject& o : catalog_)
        if (o.name == name.name && (name.owner == o.owner || (name.owner.empty() && o.publicName))) return &o;
    return nullptr;
}

// ---------------------------------------------------------------- table references

bool Connection::FindTable(const std::string& owner, const std::string& name) const {
    Query q(db_, "SELECT 1 FROM qe_tables WHERE owner = ?1 AND name = ?2");
    q.Bind(owner).Bind(name);
    return q.Row();
}

bool Connection::ResolveTable(const std::string& reference, std::string* engineName, Failure* failure) {
    Name n;
    if (!ParseReference(reference, &n)) {
        *failure = server_.Error(Err::UndefinedTable, reference);
        return false;
    }
    if (const CatalogObject* o = FindCatalog(n)) {
        *engineName = QuoteIdentifier(EngineTable(o->owner, o->name));
        // The name handed back is quoted, ready to be placed in SQL text. The catalog tables hold
        // the unquoted form in their engine column.
        return true;
    }
    if (n.owner.empty()) n.owner = user_;
    if (!FindTable(n.owner, n.name)) {
        *failure = server_.Error(Err::UndefinedTable, n.Text());
        return false;
    }
    *engineName = QuoteIdentifier(EngineTable(n.owner, n.name));
    return true;
}

bool Connection::TableExists(const std::string& reference) {
    std::string engine;
    Failure ignored;
    return ResolveTable(reference, &engine, &ignored);
}

// ---------------------------------------------------------------- the column catalog

bool Connection::Columns(const std::string& reference, std::vector<ColumnInfo>* columns, std::string* table,
                         std::string* qualifier, Failure* failure) {
    Name n;
    if (!ParseReference(reference, &n)) {
        *failure = server_.Error(Err::UndefinedTable, reference);
        return false;
    }
    // Settles the owner in the same order as ResolveTable: the catalog first, then the user. The
    // owner found is needed for the query and is also what the caller gets as the qualifier.
    if (const CatalogObject* o = FindCatalog(n)) {
        n.owner = o->owner;
    } else {
        if (n.owner.empty()) n.owner = user_;
        if (!FindTable(n.owner, n.name)) {
            *failure = server_.Error(Err::UndefinedTable, n.Text());
            return false;
        }
    }
    columns->clear();
    Query q(db_, "SELECT name, type, typecode, length, precision, scale, nulls, remarks FROM temp.qe_all_columns"
                 " WHERE owner = ?1 AND tname = ?2 ORDER BY colno");
    q.Bind(n.owner).Bind(n.name);
    while (q.Row()) {
        ColumnInfo c;
        c.name = q.Text(0);
        c.typeName = q.Text(1);
        c.typeCode = static_cast<int>(q.Number(2));
        c.length = q.Number(3);
        // Texts: their width plus 1, as for every data source of the library.
        if (c.typeCode == QE_TYPE_TEXT) c.length += 1;
        // NULL, which the server shows as no precision or scale, is reported as 0, so a caller
        // cannot tell it from a stored 0.
        c.precision = q.IsNull(4) ? 0 : static_cast<int>(q.Number(4));
        c.scale = q.IsNull(5) ? 0 : static_cast<int>(q.Number(5));
        c.nullable = q.Text(6) == "Y";
        c.remarks = q.Text(7);
        columns->push_back(c);
    }
    // A failure in the middle of the rows ends up here with part of the columns already added. The
    // table name and qualifier are set only after this test.
    if (!q.Check(failure)) return false;
    *table = n.name;
    *qualifier = n.owner;
    return true;
}

bool Connection::ColumnType(const std::string& engineTable, const std::string& column, ColumnInfo* info) {
    // engineTable is the unquoted engine name, such as CLERK.T, not the quoted text that
    // ResolveTable returns. The join starts from qe_tables, so catalog views are not found. The
    // length is the stored one: a text column of width 10 gives 10 here but 11 from Columns.
    Query q(db_, "SELECT c.name, c.type, c.typecode, c.length, c.precision, c.scale, c.nulls FROM qe_tables t"
                 " JOIN qe_columns c ON c.owner = t.owner AND c.tname = t.name"
                 " WHERE t.engine = ?1 AND c.name = ?2 COLLATE NOCASE");
    q.Bind(engineTable).Bind(column);
    if (!q.Row()) return false;
    info->name = q.Text(0);
    info->typeName = q.Text(1);
    info->typeCode = static_cast<int>(q.Number(2));
    info->length = q.Number(3);
    info->precision = q.IsNull(4) ? 0 : static_cast<int>(q.Number(4));
    info->scale = q.IsNull(5) ? 0 : static_cast<int>(q.Number(5));
    info->nullable = q.Text(6) == "Y";
    info->remarks.clear();
    return true;
}

// ---------------------------------------------------------------- DDL

bool Connection::Target(const std::string& reference, bool mustExist, Name* out, Failure* failure) {
    if (!ParseReference(reference, out)) {
        *failure = server_.Error(Err::UndefinedTable, reference);
        return false;
    }
    // Comes before the user's name is put in, because FindCatalog needs to see that no owner was
    // written. The second test also refuses names under the catalog owner that do not exist there,
    // so CREATE TABLE cannot add to that schema.
    if (FindCatalog(*out) || out->owner == catalogOwner_) {
        *failure = server_.Error(Err::SystemObject, out->Text());
        return false;
    }
    if (out->owner.empty()) out->owner = user_;
    if (mustExist && !FindTable(out->owner, out->name)) {
        *failure = server_.Error(Err::UndefinedTable, out->Text());
        return false;
    }
    return true;
}

bool Connection::TableColumns(const Name& table, std::vector<StoredColumn>* columns, Failure* failure) {
    columns->clear();
    Query q(db_, "SELECT name, typecode, nulls, long FROM qe_columns WHERE owner = ?1 AND tname = ?2 ORDER BY colno");
    q.Bind(table.owner).Bind(table.name);
    while (q.Row()) {
        StoredColumn c;
        c.name = q.Text(0);
        c.typeCode = static_cast<int>(q.Number(1));
        c.notNull = q.Text(2) == "N";
        c.isLong = q.Number(3) != 0;
        columns->push_back(c);
    }
    return q.Check(failure);
}

// The check constraints that make the engine refuse what the server refuses.
// Their names tell EngineFailure which failure it is and of which column.
std::string ColumnChecks(const std::string& column, const ColumnDecl& decl) {
    // NULL passes the length checks by itself: a comparison with NULL gives NULL, and a CHECK
    // fails only on false. The checks built on typeof never give NULL, so they have to admit
    // 'null' by name. Whether a column takes NULL is decided elsewhere, by NOT NULL or the
    // triggers of MakeNotNull.
    std::string q = QuoteIdentifier(column);
    std::string checks;
    auto add = [&](const char* what, const std::string& expr) {
        // For a column NAME the constraint is called "qe:len:NAME". The engine puts that name in
        // its message, and EngineFailure splits it at the colon after the kind, so a new kind
        // added here needs a branch there.
        checks += " CONSTRAINT " + QuoteIdentifier(std::string("qe:") + what + ":" + column) + " CHECK (" + expr + ")";
    };
    switch (decl.store) {
    case ColumnDecl::Store::Text:
    case ColumnDecl::Store::PaddedText:
        if (decl.maxLength > 0) {
            // Blanks at the end of a blank-padded value do not count.
            std::string len = decl.store == ColumnDecl::Store::PaddedText ? "length(rtrim(" + q + ", ' '))"
                                                                            : "length(" + q + ")";
            add("len", len + " <= " + std::to_string(decl.maxLength));
        }
        break;
    case ColumnDecl::Store::Number:
        if (decl.exactDigits > 0) {
            // Exact decimal text (qedecimal.h): a number that fits once
            // rounded to the scale.
            std::string fit = "qe_decimal_fit(" + q + ", " + std::to_string(decl.exactDigits) + ", " +
                              std::to_string(decl.scale < 0 ? 0 : decl.scale) + ")";
            // Two constraints on the same result, because one could not say which rule failed: 1
            // is reported as a bad number and 2 as a number with too many digits.
            add("num", fit + " <> 1");
            add("wide", fit + " <> 2");
            break;
        }
        // NUMERIC affinity makes every number text a number: what stays
        // text is no number.
        add("num", "typeof(" + q + ") IN ('null', 'integer', 'real')");
        break;
    case ColumnDecl::Store::DateTime:
        // The stored form has a fixed width of 26 characters, such as "1995-03-31
        // 13:05:00.000000". GLOB matches the whole text, so a value without the fraction is
        // refused. With one form and the largest unit first, comparing the texts puts them in
        // order of time.
        add("date", "typeof(" + q + ") = 'null' OR (typeof(" + q + ") = 'text' AND " + q +
                        " GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]."
                        "[0-9][0-9][0-9][0-9][0-9][0-9]')");
        break;
    case ColumnDecl::Store::Binary:
        // Binary data may arrive as a blob or as hexadecimal text. Text needs an even number of
        // digits and no other character, so '0AFF' passes and '0AF' does not.
        add("hex", "typeof(" + q + ") IN ('null', 'blob') OR (typeof(" + q + ") = 'text' AND length(" + q +
                       ") % 2 = 0 AND " + q + " NOT GLOB '*[^0-9A-Fa-f]*')");
        // The limit is in bytes, and text holds two digits for each: '0AFF' counts as 4 / 2 = 2,
        // the same as a blob of 2 bytes.
        if (decl.maxLength > 0)
            add("len", "(CASE typeof(" + q + ") WHEN 'text' THEN length(" + q + ") / 2 ELSE length(" + q +
                           ") END) <= " + std::to_string(decl.maxLength));
        break;
    }
    return checks;
}

// Builds one script, the table with its checks and then the triggers for its decimal columns, and
// runs it before it writes the catalog rows. It cleans up nothing on failure: the savepoint in
// ExecuteDdl removes whatever was already made.
bool Connection::CreateTable(const SqlStatement& st, Failure* failure) {
    Name t;
    if (!Target(st.target, false, &t, failure) || !CheckName(t.name, failure) || !CheckName(t.owner, failure))
        return false;
    // The owner is joined to the name by a dot in the engine name. Keeping owners to plain
    // identifiers means that the dot after the owner can be told from one inside a quoted table
    // name.
    if (!IsPlainIdentifier(t.owner, server_.NameLimit())) {
        *failure = server_.Error(Err::BadUser, t.owner);
        return false;
    }
    if (FindTable(t.owner, t.name)) {
        *failure = server_.Error(Err::NameExists, t.Text());
        return false;
    }
    std::string engine = EngineTable(t.owner, t.name);
    std::string sql = "CREATE TABLE " + QuoteIdentifier(engine) + " (";
    std::vector<std::string> names;
    std::vector<ColumnDecl> decls;
    for (const ColumnDef& c : st.columns) {
        std::string name = FoldName(c.name);
        if (!CheckName(name, failure)) return false;
        for (const std::string& other : names)
            if (EqualsNoCase(other, name)) {
                *failure = server_.Error(Err::DuplicateColumn, name);
                return false;
            }
        ColumnDecl decl;
        if (!server_.MapType(c, &decl, failure)) return false;
        // Indexed by the number of decl.store, so the entries must keep the order of
        // ColumnDecl::Store, and a new kind of storage needs an entry here. RTRIM makes values of
        // blank-padded columns compare equal whatever blanks follow them.
        static const char* const kAffinity[] = {"TEXT", "TEXT COLLATE RTRIM", "NUMERIC", "TEXT", "BLOB"};
        // Exact decimals are kept as text, since the engine's own numbers may become binary
        // floating point and lose digits. The collation is there so that such texts are not
        // compared character by character.
        std::string affinity = decl.exactDigits > 0 ? std::string("TEXT COLLATE ") + kDecimalCollation
                                                    : kAffinity[static_cast<int>(decl.store)];
        sql += (names.empty() ? "" : ", ") + QuoteIdentifier(name) + " " + affinity + (c.notNull ? " NOT NULL" : "") +
               ColumnChecks(name, decl);
        names.push_back(name);
        decls.push_back(decl);
    }
    sql += ")";
    // Exact decimal columns keep their values rounded to the scale, in the
    // library's form, whatever form a statement wrote them in.
    std::string triggers;
    for (size_t i = 0; i < names.size(); ++i) {
        if (decls[i].exactDigits <= 0) continue;
        std::string col = QuoteIdentifier(names[i]);
        std::string rounded = "qe_decimal(NEW." + col + ", " + std::to_string(decls[i].exactDigits) + ", " +
                              std::to_string(decls[i].scale < 0 ? 0 : decls[i].scale) + ")";
        // For 5 digits with scale 2, a written 123.456 is stored as 123.46. The WHEN clause spares
        // rows that need no change and also stops the chain: the UPDATE in the insert trigger can
        // fire the update trigger, which then finds the value already rounded. IS NOT is used
        // because, unlike <>, it gives true or false for NULL as well.
        std::string body = " ON " + QuoteIdentifier(engine) + " WHEN NEW." + col + " IS NOT " + rounded +
                           " BEGIN UPDATE " + QuoteIdentifier(engine) + " SET " + col + " = " + rounded +
                           " WHERE rowid = NEW.rowid; END; ";
        triggers += "CREATE TRIGGER " + QuoteIdentifier("qe:dec:" + engine + ":" + names[i] + ":i") + " AFTER INSERT" +
                    body;
        triggers += "CREATE TRIGGER " + QuoteIdentifier("qe:dec:" + engine + ":" + names[i] + ":u") +
                    " AFTER UPDATE OF " + col + body;
    }
    // The triggers name the table, so they have to follow its CREATE TABLE in the script.
    if (!triggers.empty()) sql += "; " + triggers;
    if (!ExecEngine(db_, sql, failure) ||
        !Query(db_, "INSERT INTO qe_tables(owner, name, engine) VALUES (?1, ?2, ?3)")
             .Bind(t.owner)
             .Bind(t.name)
             .Bind(engine)
             .Run(failure))
        return false;
    for (size_t i = 0; i < names.size(); ++i) {
        const ColumnDecl& s = decls[i];
        if (!Query(db_, "INSERT INTO qe_columns(owner, tname, colno, name, type, typecode, length, precision, scale,"
                        " nulls, codepage, maxlength, long) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11,"
                        " ?12, ?13)")
                 .Bind(t.owner)
                 .Bind(t.name)
                 .Bind(static_cast<int64_t>(i))
                 .Bind(names[i])
                 .Bind(s.type)
                 .Bind(static_cast<int64_t>(s.typeCode))
                 .Bind(static_cast<int64_t>(s.length))
                 .BindOrNull(s.precision)
                 .BindOrNull(s.scale)
                 .Bind(st.columns[i].notNull ? "N" : "Y")
                 .Bind(static_cast<int64_t>(s.codepage))
                 .Bind(static_cast<int64_t>(s.maxLength))
                 .Bind(static_cast<int64_t>(s.isLong ? 1 : 0))
                 .Run(failure))
            return false;
    }
    return true;
}

// The columns of a key, found in the table; long columns are refused.
bool Connection::KeyColumns(const Name& table, const SqlStatement& st, std::vector<StoredColumn>* key,
                            Failure* failure) {
    std::vector<StoredColumn> columns;
    if (!TableColumns(table, &columns, failure)) return false;
    key->clear();
    // Keeps the order in which the statement wrote the columns, which becomes the order of the
    // index. The entries are copies of the stored columns, so the later steps use the table's own
    // spelling of each name, and MakeNotNull can see which ones already refuse NULL.
    for (const std::string& written : st.indexColumns) {
        std::string name = FoldName(written);
        const StoredColumn* found = nullptr;
        for (const StoredColumn& c : columns)
            if (EqualsNoCase(c.name, name)) found = &c;
        if (!found) {
            *failure = server_.Error(Err::KeyColumnMissing, name, table.Text());
            return false;
        }
        if (found->isLong) {
            *failure = server_.Error(Err::LongColumnInKey, found->name);
            return false;
        }
        key->push_back(*found);
    }
    return true;
}

// Finds an index of the table with exactly these columns in this order and returns it as
// OWNER.NAME, or an empty text. Names are joined with line feeds and compared without case:
// columns A and B make "A\nB", which an index on B, A does not match. The inner query sorts by
// position so that the names are joined in key order. MakeIndex uses this to refuse a repeated
// index, EngineFailure to name the one that was violated.
std::string Connection::IndexOfColumns(const std::string& engineTable, const std::vector<std::string>& columns) {
    Query q(db_, "SELECT i.owner, i.name, group_concat(k.name, char(10)) FROM qe_tables t"
                 " JOIN qe_indexes i ON i.tbowner = t.owner AND i.tbname = t.name"
                 " JOIN (SELECT * FROM qe_keycols ORDER BY position) k ON k.owner = i.owner AND k.iname = i.name"
                 " WHERE t.engine = ?1 GROUP BY i.owner, i.name");
    q.Bind(engineTable);
    std::string wanted;
    for (const std::string& c : columns) wanted += (wanted.empty() ? "" : "\n") + UpperAscii(c);
    while (q.Row())
        if (UpperAscii(q.Text(2)) == wanted) return q.Text(0) + "." + q.Text(1);
    return std::string();
}

bool Connection::MakeIndex(const Name& table, const Name& index, const std::vector<StoredColumn>& key,
                           const std::vector<bool>& descending, const std::string& rule,
                           const std::string& constraint, Failure* failure) {
    // Index names are unique per owner, not per table, so an index of the same name on another
    // table counts as well.
    Query exists(db_, "SELECT 1 FROM qe_indexes WHERE owner = ?1 AND name = ?2");
    exists.Bind(index.owner).Bind(index.name);
    if (exists.Row()) {
        *failure = server_.Error(Err::NameExists, index.Text());
        return false;
    }
    // Oracle7 refuses a second index on the same columns; its keys make
    // their own index whatever exists.
    if (constraint.empty() && server_.RefusesSameKeyColumns()) {
        std::vector<std::string> names;
        for (const StoredColumn& c : key) names.push_back(c.name);
        std::string same = IndexOfColumns(EngineTable(table.owner, table.name), names);
        if (!same.empty()) {
            *failure = server_.Error(Err::SameKeyColumns, same);
            return false;
        }
    }
    // Rule "D" allows duplicates; "U" and "P" both make a unique index.
    std::string sql = std::string(rule == "D" ? "CREATE INDEX " : "CREATE UNIQUE INDEX ") +
                      QuoteIdentifier(EngineIndex(index.owner, index.name)) + " ON " +
                      QuoteIdentifier(EngineTable(table.owner, table.name)) + " (";
    std::string colnames;
    for (size_t i = 0; i < key.size(); ++i) {
        // The list may be shorter than the key, and AddKey passes an empty one; columns beyond its
        // end are ascending. On a server that does not keep descending order, DESC is dropped from
        // the engine index and from the catalog alike, so the two agree.
        bool desc = server_.KeepsDescending() && i < descending.size() && descending[i];
        sql += (i ? ", " : "") + QuoteIdentifier(key[i].name) + (desc ? " DESC" : "");
        colnames += (desc ? "-" : "+") + key[i].name;
    }
    sql += ")";
    if (!ExecEngine(db_, sql, failure)) {
        // Here a constraint failure means that rows already in the table repeat a key value, which
        // the servers report differently from a duplicate key on INSERT. It is therefore turned
        // into its own error at once, with the name of the index that could not be made.
        if (failure->native == QE_ERR_ENGINE_BASE + SQLITE_CONSTRAINT)
            *failure = server_.Error(Err::DuplicateRows, index.Text());
        return false;
    }
    if (!Query(db_, "INSERT INTO qe_indexes(owner, name, engine, tbowner, tbname, uniquerule, constraint_type,"
                    " colnames) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
             .Bind(index.owner)
             .Bind(index.name)
             .Bind(EngineIndex(index.owner, index.name))
             .Bind(table.owner)
             .Bind(table.name)
             .Bind(rule)
             .BindOrNull(constraint)
             .Bind(colnames)
             .Run(failure))
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        bool desc = server_.KeepsDescending() && i < descending.size() && descending[i];
        if (!Query(db_, "INSERT INTO qe_keycols(owner, iname, position, name, descending) VALUES (?1, ?2, ?3, ?4, ?5)")
                 .Bind(index.owner)
                 .Bind(index.name)
                 .Bind(static_cast<int64_t>(i + 1))
                 .Bind(key[i].name)
                 .Bind(static_cast<int64_t>(desc ? 1 : 0))
                 .Run(failure))
            return false;
    }
    return true;
}

bool Connection::CreateIndex(const SqlStatement& st, Failure* failure) {
    Name t;
    if (!Target(st.target, true, &t, failure)) return false;
    // The index belongs to the user who makes it, even on a table of another owner. AddKey
    // differs: a key belongs to the owner of its table.
    Name index{user_, FoldName(st.indexName)};
    if (!CheckName(index.name, failure)) return false;
    std::vector<StoredColumn> key;
    if (!KeyColumns(t, st, &key, failure)) return false;
    return MakeIndex(t, index, key, st.descending, st.unique ? "U" : "D", std::string(), failure);
}

bool Connection::NextKeyNumber(long* n, Failure* failure) {
    // The counter is kept in the database file, so generated names go on counting across
    // connections. It starts at 1 and does not go down when a table is dropped. The new value is
    // written under the savepoint of ExecuteDdl: if the ALTER TABLE fails later, the number is
    // given back.
    Query q(db_, "SELECT value FROM qe_meta WHERE key = 'keys'");
    *n = q.Row() ? std::atol(q.Text(0).c_str()) + 1 : 1;
    if (!q.Check(failure)) return false;
    return Query(db_, "INSERT OR REPLACE INTO qe_meta(key, value) VALUES ('keys', ?1)")
        .Bind(std::to_string(*n))
        .Run(failure);
}

bool Connection::MakeNotNull(const Name& table, const std::vector<StoredColumn>& key, Failure* failure) {
    std::string engine = QuoteIdentifier(EngineTable(table.owner, table.name));
    for (const StoredColumn& c : key) {
        if (c.notNull) continue;
        std::string col = QuoteIdentifier(c.name);
        // The triggers below see only later changes, so the rows already stored have to be
        // searched for NULL first. One hit is enough, hence LIMIT 1.
        Query nulls(db_, "SELECT 1 FROM " + engine + " WHERE " + col + " IS NULL LIMIT 1");
        if (nulls.Row()) {
            *failure = server_.Error(Err::NullsInKey, c.name);
            return false;
        }
        if (!nulls.Check(failure)) return false;
        // The engine cannot add NOT NULL to a column: triggers refuse NULL
        // as the column itself would.
        std::string raise = "BEGIN SELECT RAISE(ABORT, " + QuoteLiteral("qe:null:" + c.name) + "); END";
        std::string base = "qe:nn:" + EngineTable(table.owner, table.name) + ":" + c.name;
        // Two triggers are needed because one trigger covers one kind of statement. The catalog
        // row is changed to 'N' as well, so Columns reports the column as not nullable and a later
        // key on it finds nothing left to do.
        if (!ExecEngine(db_, "CREATE TRIGGER " + QuoteIdentifier(base + ":i") + " BEFORE INSERT ON " + engine +
                                 " WHEN NEW." + col + " IS NULL " + raise,
                        failure) ||
            !ExecEngine(db_, "CREATE TRIGGER " + QuoteIdentifier(base + ":u") + " BEFORE UPDATE OF " + col + " ON " +
                                 engine + " WHEN NEW." + col + " IS NULL " + raise,
                        failure) ||
            !Query(db_, "UPDATE qe_columns SET nulls = 'N' WHERE owner = ?1 AND tname = ?2 AND name = ?3")
                 .Bind(table.owner)
                 .Bind(table.name)
                 .Bind(c.name)
                 .Run(failure))
            return false;
    }
    return true;
}

bool Connection::AddKey(const SqlStatement& st, Failure* failure) {
    Name t;
    if (!Target(st.target, true, &t, failure)) return false;
    if (st.primaryKey) {
        // Rule 'P' is written only for primary keys, so one row with it means that the table has
        // its primary key. The braces finalize this query before the index is made.
        Query pk(db_, "SELECT 1 FROM qe_indexes WHERE tbowner = ?1 AND tbname = ?2 AND uniquerule = 'P'");
        pk.Bind(t.owner).Bind(t.name);
        if (pk.Row()) {
            *failure = server_.Error(Err::PrimaryKeyExists, t.Text());
            return false;
        }
    }
    Name index{t.owner, FoldName(st.indexName)};
    // A key without a name gets one from the server's pattern and the next number. It passes
    // CheckName like a written name.
    if (index.name.empty()) {
        long n = 0;
        if (!NextKeyNumber(&n, failure)) return false;
        index.name = server_.GeneratedKeyName(n);
    }
    if (!CheckName(index.name, failure)) return false;
    std::vector<StoredColumn> key;
    if (!KeyColumns(t, st, &key, failure)) return false;
    // One kind of server demands that the statement's author has already declared the columns NOT
    // NULL, for unique keys too. The other makes them so itself, but only for a primary key; its
    // unique keys leave NULL allowed. This has to be settled before MakeIndex, because a unique
    // index of the engine accepts any number of NULLs.
    if (server_.KeyColumnsMustBeNotNull()) {
        for (const StoredColumn& c : key)
            if (!c.notNull) {
                *failure = server_.Error(Err::NullableKeyColumn, c.name);
                return false;
            }
    } else if (st.primaryKey && !MakeNotNull(t, key, failure)) {
        return false;
    }
    // Keys are ascending whatever the statement wrote.
    std::string type = st.primaryKey ? "P" : "U";
    return MakeIndex(t, index, key, std::vector<bool>(), type, type, failure);
}

bool Connection::DropTable(const SqlStatement& st, Failure* failure) {
    Name t;
    if (!Target(st.target, true, &t, failure)) return false;
    // The engine drops the table's indexes and triggers along with it, so only the driver's own
    // rows are left to delete.
    if (!ExecEngine(db_, "DROP TABLE " + QuoteIdentifier(EngineTable(t.owner, t.name)), failure)) return false;
    // The order matters: the first statement finds the key columns through qe_indexes, so those
    // rows must still be there. It goes by the table, not by the index owner, because an index may
    // belong to another user than its table. All four take the table's owner as ?1 and its name as
    // ?2.
    static const char* const kDeletes[] = {
        "DELETE FROM qe_keycols WHERE EXISTS (SELECT 1 FROM qe_indexes i WHERE i.owner = qe_keycols.owner"
        " AND i.name = qe_keycols.iname AND i.tbowner = ?1 AND i.tbname = ?2)",
        "DELETE FROM qe_indexes WHERE tbowner = ?1 AND tbname = ?2",
        "DELETE FROM qe_columns WHERE owner = ?1 AND tname = ?2",
        "DELETE FROM qe_tables WHERE owner = ?1 AND name = ?2",
    };
    for (const char* sql : kDeletes)
        if (!Query(db_, sql).Bind(t.owner).Bind(t.name).Run(failure)) return false;
    return true;
}

bool Connection::ExecuteDdl(const SqlStatement& st, Failure* failure) {
    // Declared first so that it ends last: the helpers' queries are finalized before it rolls
    // back. Any path that does not reach Release undoes the whole statement, which is why the
    // helpers can simply return false halfway.
    Savepoint sp(db_);
    bool ok = false;
    switch (st.kind) {
    case SqlKind::CreateTable: ok = CreateTable(st, failure); break;
    case SqlKind::CreateIndex: ok = CreateIndex(st, failure); break;
    // The one form of ALTER TABLE carried out here is adding a primary or unique key.
    case SqlKind::AlterTable: ok = AddKey(st, failure); break;
    case SqlKind::DropTable: ok = DropTable(st, failure); break;
    default: *failure = MakeFailure(QE_ERR_UNSUPPORTED, "The statement is not DDL."); break;
    }
    if (ok) ok = sp.Release(failure);
    // Done once here for all kinds of DDL, after Release as well, since outside a transaction
    // Release is the commit and can meet a lock itself.
    if (!ok && failure->native == QE_ERR_ENGINE_BASE + SQLITE_BUSY) *failure = server_.Error(Err::Locked);
    return ok;
}

// ---------------------------------------------------------------- engine failures

Failure Connection::EngineFailure(int code, const char* message) {
    std::string m = message ? message : "";
    auto after = [&](const char* prefix, std::string* rest) {
        size_t n = std::char_traits<char>::length(prefix);
        if (m.compare(0, n, prefix) != 0) return false;
        *rest = m.substr(n);
        return true;
    };
    // "OWNER.TABLE.COLUMN" of the engine's messages: the column.
    auto columnOf = [](const std::string& qualified) {
        size_t dot = qualified.rfind('.');
        return dot == std::string::npos ? qualified : qualified.substr(dot + 1);
    };
    std::string rest;
    // The low byte is the primary code. A unique violation may come as the extended code 2067, and
    // 2067 & 0xFF is 19, SQLITE_CONSTRAINT.
    switch (code & 0xFF) {
    case SQLITE_CONSTRAINT:
        if (after("UNIQUE constraint failed: ", &rest)) {
            // "CLERK.T.A, CLERK.T.B": the index of those columns.
            std::vector<std::string> columns;
            std::string table;
            size_t pos = 0;
            // For "CLERK.T.A, CLERK.T.B" the first turn takes CLERK.T.A, which gives table CLERK.T
            // and column A, and moves 2 past the comma; the second adds B and finds no further
            // comma. The table name keeps its owner because IndexOfColumns looks it up as an
            // engine name.
            while (pos <= rest.size()) {
                size_t comma = rest.find(", ", pos);
                std::string item = rest.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
                size_t dot = item.rfind('.');
                if (dot != std::string::npos) table = item.substr(0, dot);
                columns.push_back(columnOf(item));
                if (comma == std::string::npos) break;
                pos = comma + 2;
            }
            std::string index = IndexOfColumns(table, columns);
            // If no index in the catalog has those columns, the message names the table instead.
            return server_.Error(Err::DuplicateKey, index.empty() ? table : index);
        }
        if (after("NOT NULL constraint failed: ", &rest)) return server_.Error(Err::NullValue, columnOf(rest));
        if (after("qe:null:", &rest)) return server_.Error(Err::NullValue, rest);
        if (after("CHECK constraint failed: qe:", &rest)) {
            // For "len:NAME" the kind is "len" and the column NAME. Only the first colon splits,
            // so a column name may hold colons itself. A kind not listed below falls through to
            // the default failure.
            size_t colon = rest.find(':');
            std::string what = rest.substr(0, colon), column = colon == std::string::npos ? "" : rest.substr(colon + 1);
            if (what == "len") return server_.Error(Err::ValueTooLong, column);
            if (what == "num") return server_.Error(Err::BadNumber, column);
            if (what == "wide") return server_.Error(Err::NumberTooWide, column);
            if (what == "date") return server_.Error(Err::BadDatetime, column);
            if (what == "hex") return server_.Error(Err::BadHex, column);
        }
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return server_.Error(Err::Locked);
    default:
        if (after("no such column: ", &rest)) return server_.Error(Err::UndefinedColumn, rest);
        // The views here are those of the catalog, so an attempt to write to one is reported as a
        // change to a system object, with the view's name cut out of the message.
        if (after("cannot modify ", &rest) && rest.find(" because it is a view") != std::string::npos)
            return server_.Error(Err::SystemObject, rest.substr(0, rest.find(" because it is a view")));
        break;
    }
    return DefaultEngineFailure(code, message);
}

// ---------------------------------------------------------------- the driver

class ServerDriver : public Driver {
public:
    explicit ServerDriver(std::unique_ptr<Server> server) : server_(std::move(server)) {}
    const char* Name() const override { return server_->Name(); }
    std::unique_ptr<DriverConnection> Connect(const ConnectParams& params, Failure* failure) override {
        // The connection keeps a reference to *server_, so this driver object has to stay alive as
        // long as any connection it has made.
        return Connection::Open(*server_, params, failure);
    }

private:
    std::unique_ptr<Server> server_;
};

} // namespace

std::unique_ptr<Driver> MakeServerDriver(std::unique_ptr<Server> server) {
    return std::make_unique<ServerDriver>(std::move(server));
}

} // namespace qe::srv
