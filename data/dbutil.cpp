// One-statement SQL utilities of the object operations.  Layer: data.
#include "data/dbutil.h"

#include <cstdlib>
#include <string>

#include "data/db.h"
#include "foundation/errors.h"
#include "shell/database.h"

namespace {

// Connects to the application's data source, runs body, and releases the
// statement and the connection whatever body gave; the first error wins.
template <class BODY>
long Connected(KVDATABASE* db, BODY body) {
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    KVDB q;
    if (long rc = q.Connect(db->connectString.Str())) return rc;
    long rc = body(q);
    // Closing and disconnecting may overwrite the error state, so body's error is kept first and
    // put back if body failed.
    KVSAVEDERROR saved;
    // Execute closes its own statement; SelectFirst leaves its statement open for this line.
    long closed = q.statement ? q.Close() : 0;
    long released = q.Disconnect();
    if (rc) {
        saved.Restore();
        return rc;
    }
    return closed ? closed : released;
}

long SelectFirst(KVDATABASE* db, const std::string& sql, KVSTRING& out) {
    return Connected(db, [&](KVDB& q) -> long {
        if (long rc = q.Open(sql.c_str(), 1)) return rc;
        // A newly opened statement stands before its first row, so this fetches row 1; an empty
        // result passes 200 on.
        if (long rc = q.GetNext()) return rc;
        return q.GetColumn(1, out);
    });
}

// Joins the texts as they stand: "MAX(NO)", "ITEMS" and an empty condition give SELECT MAX(NO)
// FROM ITEMS.
std::string Select(const char* what, const char* table, const char* condition) {
    std::string sql = std::string("SELECT ") + what + " FROM " + (table ? table : "");
    if (condition && *condition) sql += std::string(" WHERE ") + condition;
    return sql;
}

} // namespace

long ExecSQL(KVDATABASE* db, const char* sql) {
    return Connected(db, [&](KVDB& q) { return q.Execute(sql ? sql : ""); });
}

long SelectValue(KVDATABASE* db, const char* column, const char* table, const char* condition, KVSTRING& out) {
    return SelectFirst(db, Select(column ? column : "", table, condition), out);
}

long SelectMax(KVDATABASE* db, const char* column, const char* table, const char* condition, KVSTRING& out) {
    return SelectFirst(db, Select((std::string("MAX(") + (column ? column : "") + ")").c_str(), table, condition),
                       out);
}

long NextNumber(KVDATABASE* db, const char* column, const char* table, KVNUMBER& out) {
    KVSTRING max;
    long rc = SelectMax(db, column, table, "", max);
    // Having no row is an answer here, so the recorded error is cleared and numbering starts at 1.
    if (rc == ERR_END_OF_FILE) {
        ClearError();
        return out.Int(1);
    }
    if (rc) return rc;
    // In SQL, MAX over an empty table gives one NULL row: max is then empty, atol reads 0 and the
    // result is 1. A maximum of 41 gives 42.
    return out.Int(std::atol(max.Str()) + 1);
}
