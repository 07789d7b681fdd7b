// The dBASE driver (data-source name QEDBF): a directory of dBASE tables,
// reached by SQL through the qedbf virtual-table module.  Layer: platform/qe;
// calls SQLite and the dBASE file layer (dbffile.h).
//
// Connect string keys: DB= the directory (the current directory when absent;
// found without regard to case, so an upper-cased connect string still finds
// it), LOCKTIMEOUT= how many milliseconds a writer waits for another user's
// lock (2000 when absent).
//
// Table references in SQL are bare names (ORDERS, ORDERS.DBF) or paths
// (sub/ORDERS, /data/app/ORDERS.DBF, backslashes allowed), resolved against
// DB= and found without regard to case; a name without an extension means
// NAME.DBF.  Each table becomes a virtual table of the engine the first time
// it is named, under its name made safe ("ORDERS"); ROWID is the record
// number.
//
// Writes: every statement that changes a table takes the table's write lock
// before it reads the first row (so that UPDATE, DELETE and the check of a
// row selected FOR UPDATE see each row as it is under the lock) and holds it
// for its duration (for the whole transaction inside one), and journals what
// it overwrites in the table's journal on disk, so that a failing statement,
// a rolled-back transaction and a process that dies half-way leave every
// file byte for byte as it was (see dbffile.h, Crashes).  CREATE TABLE writes the files
// (dBASE IV; types CHAR(n), NUMERIC(p,s), DECIMAL(p,s), FLOAT(p,s), INTEGER,
// DATE, LOGICAL, MEMO; NOT NULL is accepted and not kept, since dBASE fields
// have none); DROP TABLE removes the .DBF, .DBT and .TIX files; CREATE
// [UNIQUE] INDEX records the index in NAME.TIX, and unique indexes are
// enforced on every write.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/qe/dbffile.h"
#include "platform/qe/qedriver.h"

namespace qe::dbf {

class Connection : public DriverConnection {
public:
    static std::unique_ptr<Connection> Open(const ConnectParams& params, Failure* failure);
    ~Connection() override;

    sqlite3* engine() override { return db_; }
    const Dialect& dialect() const override { return dialect_; }
    bool ResolveTable(const std::string& reference, std::string* engineName, Failure* failure) override;
    bool TableExists(const std::string& reference) override;
    bool CanCreate(const std::string& reference) override;
    bool ExecuteDdl(const SqlStatement& statement, Failure* failure) override;
    bool Columns(const std::string& reference, std::vector<ColumnInfo>* columns, std::string* table,
                 std::string* qualifier, Failure* failure) override;
    bool ColumnType(const std::string& engineTable, const std::string& column, ColumnInfo* info) override;
    std::unique_ptr<TableScan> OpenTableScan(const std::string& engineTable,
                                             const std::vector<std::string>& columns) override;
    bool Begin(Failure* failure) override;
    bool Commit(Failure* failure) override;
    bool Rollback(Failure* failure) override;
    bool InTransaction() override { return inTransaction_; }
    bool EngineTransactions() const override { return false; }
    Failure EngineFailure(int code, const char* message) override;

    const std::string& directory() const { return directory_; }

    // What the virtual-table module asks of its connection.
    Table* TableById(int id);
    // A statement starts or ends writing (the module's begin, sync, commit
    // and roll-back slots).
    void StatementBegin();
    bool StatementSync(Failure* failure);
    void StatementCommit();
    void StatementRollback();
    // Takes the table's write lock before its first write in a statement
    // (see Table::LockForWrite for settle).
    bool PrepareWrite(Table* table, Failure* failure, bool settle = true);
    Journal& journal() { return journal_; }
    // Keeps a failure the module hands to the engine as an error text, so
    // that EngineFailure gives its native code.
    void NoteFailure(const Failure& failure);

private:
    struct Entry {
        std::unique_ptr<Table> table;
        std::string engineName;  // unquoted
        std::string path;        // of the .DBF file as found
    };
    Connection() = default;
    // The path of the table file a reference names; false when none.
    bool FindTableFile(const std::string& reference, std::string* path, std::string* why);
    Entry* OpenEntry(const std::string& reference, Failure* failure);
    std::string EngineNameFor(const std::string& path) const;
    bool DropEntry(Entry* entry, Failure* failure);
    void ReleaseLocks();
    bool FinishTableWrites(Failure* failure);

    sqlite3* db_ = nullptr;
    Dialect dialect_;
    std::string directory_;
    int lockTimeoutMs_ = 2000;
    std::vector<std::unique_ptr<Entry>> entries_;  // id = position + 1; dropped ones stay empty
    std::vector<std::unique_ptr<Table>> retired_;  // dropped inside a transaction, kept until it ends
    Journal journal_;
    bool inTransaction_ = false;
    size_t statementMark_ = 0;
    int statementDepth_ = 0;
    std::vector<Table*> locked_;
    Failure noted_;
    bool hasNoted_ = false;
};

// Registers the qedbf module on an engine connection.
int RegisterDbfModule(sqlite3* db, Connection* connection);
// How many equality lookups of this process were answered from a key map
// (for tests and benchmarks that check a join did not scan).
uint64_t KeyMapLookups();

} // namespace qe::dbf
