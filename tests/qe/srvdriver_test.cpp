// The DB2/2 (QEDBM) and Oracle7 (QEOR) drivers: owners and USER, the native
// codes of each server, the catalogs describing what the DDL made, ROWID,
// transactions around DDL, and where the database files live.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/qe/dbmdriver.h"
#include "platform/qe/oradriver.h"
#include "platform/qe/qe.h"
#include "tests/qe/qetest.h"

namespace {

using namespace qe;

// What differs between the two servers in these tests.
struct Kind {
    const char* dsn;
    // The connect string key that carries the database name: DB for QEDBM, SRVR for QEOR.
    const char* dbKey;
    // Selects from a catalog table that has rows even before a test creates a table, so there is a
    // row to carry USER.
    const char* userSql;  // the Parts' way of asking for the user id
    const char* number;   // a column type of each class
    const char* date;
    const char* bytes;
    const char* longText;
};

// Tests tell the servers apart by address (k == &kDb2), so pass pointers or references to these
// two objects; a copy of kDb2 would be treated as Oracle.
const Kind kDb2{"QEDBM", "DB", "SELECT USER FROM SYSIBM.SYSTABLES", "DECIMAL(19,2)", "TIMESTAMP",
                "CHAR(4) FOR BIT DATA", "LONG VARCHAR"};
const Kind kOracle{"QEOR", "SRVR", "SELECT USER FROM ALL_TABLES", "NUMBER(19,2)", "DATE", "RAW(4)", "LONG"};

// The fixture's members are built before SetUp and destroyed after TearDown, so home_ exists from
// before Start until after End. Every test therefore begins with its own data source home and
// creates the tables it needs.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(QE_OK, Start()); }
    void TearDown() override { End(); }
    // For example, kOracle with user CLERK and database MAIN gives
    // "DSN=QEOR;SRVR=MAIN;UID=CLERK;".
    static std::string ConnectString(const Kind& k, const std::string& user, const std::string& db = "TEST") {
        return std::string("DSN=") + k.dsn + ";" + k.dbKey + "=" + db + ";UID=" + user + ";";
    }
    // Uses EXPECT because the ASSERT macros need a function returning void. After a failed connect
    // the caller therefore goes on with a handle of 0.
    HCONN Connect(const Kind& k, const std::string& user) {
        HCONN c = qe::Connect(ConnectString(k, user).c_str());
        EXPECT_NE(0, c) << ConnectString(k, user) << ": " << LastMessage();
        return c;
    }
    tbytest::DataSourceHome home_;
};

// A failed statement comes back as its "ERROR code: message" line, and "(no row)" keeps an empty
// result apart from a row holding empty text. Further rows are dropped, so a query with several
// needs an ORDER BY if it matters which one is compared.
std::string First(HCONN c, const std::string& sql) {
    std::vector<std::string> rows = qetest::Rows(c, sql);
    return rows.empty() ? "(no row)" : rows[0];
}

TEST_F(ServerTest, UserOwnsWhatItCreatesAndOwnerNameReachesAnotherOwnersTable) {
    // Claim: USER is the connected user; unqualified names are the user's
    // tables; OWNER.NAME reaches another owner's; unquoted names fold to
    // upper case.
    for (const Kind* k : {&kDb2, &kOracle}) {
        SCOPED_TRACE(k->dsn);
        // The id is given in lower case on purpose: the later checks expect CLERK both from USER
        // and as the owner in CLERK.ORDERS. Both connections open the same database, TEST, and
        // stay open together.
        HCONN clerk = Connect(*k, "clerk");
        HCONN sales = Connect(*k, "SALES");
        EXPECT_EQ("CLERK", First(clerk, k->userSql)) << "USER is the upper-cased user id";
        EXPECT_EQ("SALES", First(sales, k->userSql));
        ASSERT_EQ(QE_OK, qetest::Exec(clerk, "CREATE TABLE ORDERS (ID INTEGER NOT NULL,NAME CHAR(10))")) << LastMessage();
        // Lower-case names here and upper-case ones in the next query must reach the same table
        // and columns.
        ASSERT_EQ(QE_OK, qetest::Exec(clerk, "INSERT INTO orders (id,name) VALUES (1,'Adams')")) << LastMessage();
        EXPECT_EQ("1|Adams", First(clerk, "SELECT ID,NAME FROM CLERK.ORDERS"));
        EXPECT_EQ("1|Adams", First(sales, "select id, name from clerk.orders"))
            << "another owner's table by OWNER.NAME";
        // SALES has no ORDERS yet, so finding CLERK's table here would mean that unqualified names
        // leak across owners. The message must also name the owner that was tried, SALES.
        long missing = k == &kDb2 ? DBM_SQLCODE_UNDEFINED_NAME : ORA_NO_TABLE;
        EXPECT_EQ("ERROR " + std::to_string(missing) + ": " +
                      (k == &kDb2 ? "SQL0204N \"SALES.ORDERS\" is an undefined name.  SQLSTATE=42704"
                                  : "ORA-00942: table or view does not exist (SALES.ORDERS)"),
                  First(sales, "SELECT ID FROM ORDERS"))
            << "an unqualified name is the user's own table";
        EXPECT_EQ(QE_OK, qetest::Exec(sales, "CREATE TABLE ORDERS (ID INTEGER)")) << "each owner has its own ORDERS";
        // CLERK.ORDERS holds one row, so a count of 0 shows that SALES reads its own new table.
        EXPECT_EQ("0", First(sales, "SELECT COUNT(*) FROM ORDERS"));
        Disconnect(clerk);
        Disconnect(sales);
    }
}

// One statement and the native code it must give (0: it succeeds), per
// server; the statements run in order on one connection.
struct CodeCase {
    // Only shown in failure messages; it has no effect on the run.
    const char* what;
    const char* sql;
    long db2;
    long oracle;
};

// The cases depend on their order and on the rows made before the loop. P1 must succeed before the
// second primary key can be refused, and TMP1 is created, filled, dropped and created again.
// Refused statements must leave nothing behind: U is refused for its type and then tried again,
// where the duplicate column has to be the only complaint. Insert new cases with that in mind.
TEST_F(ServerTest, FailuresCarryTheServersNativeCodes) {
    // Claim: each refusal carries the code the real server gives, none of
    // them among the program's own codes.
    const CodeCase cases[] = {
        {"a second row with the key of the first", "INSERT INTO T (A) VALUES ('k1')", DBM_SQLCODE_DUPLICATE_KEY,
         ORA_UNIQUE_CONSTRAINT},
        {"the key compares blank-padded", "INSERT INTO T (A) VALUES ('k1 ')", DBM_SQLCODE_DUPLICATE_KEY,
         ORA_UNIQUE_CONSTRAINT},
        {"an updated row with another's key", "UPDATE T SET A = 'k1' WHERE A = 'k2'", DBM_SQLCODE_DUPLICATE_KEY,
         ORA_UNIQUE_CONSTRAINT},
        {"a missing table", "SELECT * FROM NOSUCH", DBM_SQLCODE_UNDEFINED_NAME, ORA_NO_TABLE},
        {"a missing table of another owner", "DELETE FROM OTHER.T", DBM_SQLCODE_UNDEFINED_NAME, ORA_NO_TABLE},
        {"a missing column", "SELECT NOPE FROM T", -206, 904},
        {"NULL into a NOT NULL column", "INSERT INTO T (B) VALUES (1)", DBM_SQLCODE_NULL_VALUE, ORA_CANNOT_INSERT_NULL},
        {"a text longer than CHAR(3)", "INSERT INTO T (A) VALUES ('abcd')", -302, 1401},
        {"blanks beyond CHAR(3) are no excess", "INSERT INTO T (A) VALUES ('ab    ')", 0, 0},
        {"a text into a number", "INSERT INTO T (A,B) VALUES ('n1','12x')", -420, 1722},
        {"15 significant digits stay exact", "INSERT INTO T (A,B) VALUES ('n2','1234567890123.25')", 0, 0},
        {"a date-time not in its stored form", "INSERT INTO T (A,C) VALUES ('d1','1994-5-6')", -180, 1861},
        {"a date-time literal", "INSERT INTO T (A,C) VALUES ('d2',[dt'1994-05-06 07:08:09.100000'])", 0, 0},
        {"bytes that are not hexadecimal", "INSERT INTO T (A,D) VALUES ('h1','0G')", -408, 1465},
        {"bytes longer than the column", "INSERT INTO T (A,D) VALUES ('h2','0102030405')", -302, 1401},
        {"bytes as hexadecimal text", "INSERT INTO T (A,D) VALUES ('h3','0A1b')", 0, 0},
        {"a table that exists", "CREATE TABLE T (X CHAR(1))", -601, 955},
        {"a name too long for both", "CREATE TABLE ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE (X CHAR(1))", -107, 972},
        {"a type the server lacks", "CREATE TABLE U (X MEMO)", -604, QE_ERR_SYNTAX},
        {"a duplicate column", "CREATE TABLE U (X CHAR(1),x CHAR(2))", -612, 957},
        {"an index on a missing column", "CREATE INDEX K2 ON T (NOPE)", -205, 904},
        {"an index on a long column", "CREATE INDEX K2 ON T (E)", -350, 2327},
        {"an index name in use", "CREATE INDEX K ON T (B)", -601, 955},
        {"a unique index over duplicates", "CREATE UNIQUE INDEX K3 ON T (B)", -603, 1452},
        {"a primary key on a nullable column", "ALTER TABLE T ADD CONSTRAINT P0 PRIMARY KEY (C)",
         DBM_SQLCODE_NULLABLE_KEY, 1449},
        {"a primary key", "ALTER TABLE T ADD CONSTRAINT P1 PRIMARY KEY (A)", 0, 0},
        {"a second primary key", "ALTER TABLE T PRIMARY KEY (A)", -624, 2260},
        {"changing the catalog", "DELETE FROM SYSIBM.SYSTABLES", -607, ORA_NO_TABLE},
        {"changing the dictionary", "DELETE FROM ALL_TABLES", DBM_SQLCODE_UNDEFINED_NAME, 1031},
        {"dropping the catalog", "DROP TABLE SYSIBM.SYSCOLUMNS", -607, ORA_NO_TABLE},
        {"a table in the catalog's schema", "CREATE TABLE SYSIBM.X (A CHAR(1))", -607, 0},
        {"a table named as the dictionary", "CREATE TABLE DUAL (A CHAR(1))", 0, 1031},
        {"dropping a missing table", "DROP TABLE NOSUCH", DBM_SQLCODE_UNDEFINED_NAME, ORA_NO_TABLE},
        {"a temporary table", "create table TMP1 (A CHAR(1))", 0, 0},
        {"filled from a query", "insert into TMP1 (A) select 'x' from T where A = 'k1'", 0, 0},
        {"and dropped", "drop table TMP1", 0, 0},
        {"is gone", "select * from TMP1", DBM_SQLCODE_UNDEFINED_NAME, ORA_NO_TABLE},
        {"and its name is free", "create table TMP1 (B CHAR(2))", 0, 0},
    };
    for (const Kind* k : {&kDb2, &kOracle}) {
        SCOPED_TRACE(k->dsn);
        HCONN c = Connect(*k, "CLERK");
        // The kind's types become columns B to E. For kDb2 this gives B DECIMAL(19,2), C
        // TIMESTAMP, D CHAR(4) FOR BIT DATA and E LONG VARCHAR.
        std::string create = std::string("CREATE TABLE T (A CHAR(3) NOT NULL,B ") + k->number + ",C " + k->date +
                             ",D " + k->bytes + ",E " + k->longText + ")";
        ASSERT_EQ(QE_OK, qetest::Exec(c, create)) << LastMessage();
        // K makes A unique long before the primary key case runs, so the early duplicate-key cases
        // rest on it. It is also the name already in use for the case that creates K again.
        ASSERT_EQ(QE_OK, qetest::Exec(c, "CREATE UNIQUE INDEX K ON T (A)")) << LastMessage();
        ASSERT_EQ(QE_OK, qetest::Exec(c, "INSERT INTO T (A,B) VALUES ('k1',1)")) << LastMessage();
        // B is 1 in both rows, which is what makes the unique index K3 on B fail.
        ASSERT_EQ(QE_OK, qetest::Exec(c, "INSERT INTO T (A,B) VALUES ('k2',1)")) << LastMessage();
        for (const CodeCase& cc : cases) {
            long want = k == &kDb2 ? cc.db2 : cc.oracle;
            short status = qetest::Exec(c, cc.sql);
            // EXPECT lets the remaining cases run after a mismatch. Because later cases build on
            // earlier ones, one failure can cause others; look at the first.
            EXPECT_EQ(want == 0 ? QE_OK : QE_DATASOURCE, status) << cc.what << ": " << cc.sql << ": " << LastMessage();
            // Successes are checked too: the native code must then be 0, so a code left over from
            // the preceding refusal fails the case.
            EXPECT_EQ(want, LastNativeCode()) << cc.what << ": " << cc.sql << ": " << LastMessage();
        }
        // These three rows were inserted by the cases that expect 0. The number has 13 digits
        // before the point and 2 after it, the full 15.
        EXPECT_EQ("1234567890123.25", First(c, "SELECT B FROM T WHERE A = 'n2'")) << "read back exactly";
        EXPECT_EQ("1994-05-06 07:08:09.100000", First(c, "SELECT C FROM T WHERE A = 'd2'"));
        // The lower-case b comes back as written, so hexadecimal text is not changed to one case.
        EXPECT_EQ("0A1b", First(c, "SELECT D FROM T WHERE A = 'h3'"));
        Disconnect(c);
    }
}

TEST_F(ServerTest, Db2CatalogDescribesWhatTheDdlMade) {
    // Claim: SYSTABLES, SYSCOLUMNS and SYSINDEXES show the table, its columns
    // with DB2/2's types, and its keys with their direction and rule.
    HCONN c = Connect(kDb2, "CLERK");
    // The primary key is given without a name, so that the catalog check can see the name the
    // driver makes up. The indexes mix ascending and descending columns.
    const char* ddl[] = {
        "CREATE TABLE ORDERS (A CHAR(10) NOT NULL,B DECIMAL(19,2) NOT NULL,C TIMESTAMP,D LONG VARCHAR,"
        "E LONG VARCHAR FOR BIT DATA,F INTEGER,G VARCHAR(30),H CHAR(2) FOR BIT DATA,I VARGRAPHIC(5))",
        "ALTER TABLE ORDERS PRIMARY KEY (A,B)",
        "CREATE UNIQUE INDEX CLERKORDERS_U ON CLERK.ORDERS (G DESC)",
        "CREATE INDEX CLERKORDERS_D ON ORDERS (C,F DESC)",
    };
    for (const char* sql : ddl) ASSERT_EQ(QE_OK, qetest::Exec(c, sql)) << sql << ": " << LastMessage();
    EXPECT_EQ((std::vector<std::string>{"CLERK|ORDERS"}),
              qetest::Rows(c, "SELECT CREATOR, NAME FROM SYSIBM.SYSTABLES WHERE TYPE='T' AND CREATOR='CLERK'"));
    EXPECT_EQ((std::vector<std::string>{"SYSIBM|SYSCOLUMNS", "SYSIBM|SYSINDEXES", "SYSIBM|SYSTABLES"}),
              qetest::Rows(c, "SELECT CREATOR, NAME FROM SYSIBM.SYSTABLES WHERE CREATOR='SYSIBM' ORDER BY NAME"))
        << "the catalog lists its own tables, as DB2/2 does";
    // COLNO counts from 0. The FOR BIT DATA columns E and H have code page 0, unlike the text
    // columns with 1208 and the graphic one with 1200. Type names stay within eight characters, so
    // TIMESTAMP reads TIMESTMP and VARGRAPHIC reads VARGRAPH.
    EXPECT_EQ((std::vector<std::string>{
                  "A|CHAR|1208|10|0|N|NULL|0",           "B|DECIMAL|0|19|2|N|NULL|1",
                  "C|TIMESTMP|0|10|0|Y|NULL|2",          "D|LONGVAR|1208|32700|0|Y|NULL|3",
                  "E|LONGVAR|0|32700|0|Y|NULL|4",        "F|INTEGER|0|4|0|Y|NULL|5",
                  "G|VARCHAR|1208|30|0|Y|NULL|6",        "H|CHAR|0|2|0|Y|NULL|7",
                  "I|VARGRAPH|1200|5|0|Y|NULL|8"}),
              qetest::Rows(c, "SELECT NAME, COLTYPE, CODEPAGE, LENGTH, SCALE, NULLS, REMARKS, COLNO FROM "
                              "SYSIBM.SYSCOLUMNS WHERE TBNAME='ORDERS' AND TBCREATOR='CLERK' ORDER BY COLNO"));
    // COLNAMES puts a sign before each column, + for ascending and - for descending: (C,F DESC)
    // becomes +C-F with a COLCOUNT of 2. UNIQUERULE is D for a plain index, U for a unique one and
    // P for the primary key.
    EXPECT_EQ((std::vector<std::string>{"CLERKORDERS_D|D|+C-F|2", "CLERKORDERS_U|U|-G|1", "SQL000000000000001|P|+A+B|2"}),
              qetest::Rows(c, "SELECT NAME, UNIQUERULE, COLNAMES, COLCOUNT FROM SYSIBM.SYSINDEXES WHERE "
                              "TBNAME='ORDERS' AND TBCREATOR='CLERK' ORDER BY NAME"));
    EXPECT_EQ("9", First(c, "SELECT COLCOUNT FROM SYSIBM.SYSTABLES WHERE NAME='ORDERS'"));
    ASSERT_EQ(QE_OK, qetest::Exec(c, "DROP TABLE ORDERS")) << LastMessage();
    // The outer SELECT yields one row for each table still listed. The catalog's own tables keep
    // it from being empty after the drop, and First needs just one of those equal rows.
    EXPECT_EQ("0|0|0", First(c, "SELECT (SELECT COUNT(*) FROM SYSIBM.SYSTABLES WHERE NAME='ORDERS'),"
                                "(SELECT COUNT(*) FROM SYSIBM.SYSCOLUMNS WHERE TBNAME='ORDERS'),"
                                "(SELECT COUNT(*) FROM SYSIBM.SYSINDEXES WHERE TBNAME='ORDERS') FROM SYSIBM.SYSTABLES"))
        << "a dropped table leaves nothing in the catalog";
    Disconnect(c);
}

TEST_F(ServerTest, OracleDictionaryDescribesWhatTheDdlMade) {
    // Claim: ALL_TABLES, ALL_TAB_COLUMNS, ALL_INDEXES, ALL_CONSTRAINTS and
    // ALL_IND_COLUMNS show the table, its columns with Oracle7's types, and
    // its keys; a primary key makes its columns NOT NULL; DESC is ignored.
    HCONN c = Connect(kOracle, "CLERK");
    // B is declared without NOT NULL on purpose, so that only the primary key over (A,B) can make
    // it so.
    const char* ddl[] = {
        "CREATE TABLE ORDERS (A CHAR(10) NOT NULL,B NUMBER(19,2),C DATE,D LONG,E RAW(8),F VARCHAR2(30))",
        "ALTER TABLE CLERK.ORDERS ADD CONSTRAINT CLERKORDERS_PK PRIMARY KEY (A,B)",
        "ALTER TABLE ORDERS ADD CONSTRAINT CLERKORDERS_U UNIQUE (F)",
        "CREATE INDEX CLERKORDERS_D ON ORDERS (C DESC,E)",
    };
    for (const char* sql : ddl) ASSERT_EQ(QE_OK, qetest::Exec(c, sql)) << sql << ": " << LastMessage();
    // There is no filter, so this also shows that a database with one user table lists nothing
    // besides it and DUAL.
    EXPECT_EQ((std::vector<std::string>{"CLERK|ORDERS", "SYS|DUAL"}),
              qetest::Rows(c, "SELECT OWNER, TABLE_NAME FROM ALL_TABLES ORDER BY OWNER"));
    // COLUMN_ID counts from 1, unlike DB2/2's COLNO. DATA_LENGTH is 22 for a NUMBER declared with
    // 19 digits, whose declared size appears as precision and scale instead.
    EXPECT_EQ((std::vector<std::string>{"A|CHAR|10|NULL|NULL|N|1", "B|NUMBER|22|19|2|N|2", "C|DATE|7|NULL|NULL|Y|3",
                                        "D|LONG|0|NULL|NULL|Y|4", "E|RAW|8|NULL|NULL|Y|5",
                                        "F|VARCHAR2|30|NULL|NULL|Y|6"}),
              qetest::Rows(c, "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, "
                              "COLUMN_ID FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='ORDERS' AND OWNER='CLERK' ORDER BY "
                              "COLUMN_ID"))
        << "B became NOT NULL with the primary key";
    // The two constraints appear as unique indexes under their constraint names, next to the index
    // made by CREATE INDEX.
    EXPECT_EQ((std::vector<std::string>{"CLERKORDERS_D|NONUNIQUE", "CLERKORDERS_PK|UNIQUE", "CLERKORDERS_U|UNIQUE"}),
              qetest::Rows(c, "SELECT INDEX_NAME, UNIQUENESS FROM ALL_INDEXES WHERE TABLE_NAME='ORDERS' AND "
                              "TABLE_OWNER='CLERK' ORDER BY INDEX_NAME"));
    EXPECT_EQ((std::vector<std::string>{"P"}),
              qetest::Rows(c, "SELECT CONSTRAINT_TYPE FROM ALL_CONSTRAINTS WHERE CONSTRAINT_TYPE='P' AND "
                              "TABLE_NAME='ORDERS' AND OWNER='CLERK' AND CONSTRAINT_NAME='CLERKORDERS_PK'"));
    EXPECT_EQ((std::vector<std::string>{"C|1", "E|2"}),
              qetest::Rows(c, "SELECT COLUMN_NAME, COLUMN_POSITION FROM ALL_IND_COLUMNS WHERE TABLE_NAME='ORDERS' AND "
                              "TABLE_OWNER='CLERK' AND INDEX_NAME='CLERKORDERS_D' ORDER BY COLUMN_POSITION"));
    // CLERKORDERS_D was created on (C DESC,E). As DESC is ignored, its column list equals (C,E)
    // and this index counts as a repeat.
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(c, "CREATE INDEX CLERKORDERS_X ON ORDERS (C,E)"));
    EXPECT_EQ(1408, LastNativeCode()) << "Oracle7 refuses a second index on the same columns: " << LastMessage();
    // B is left out and so would be NULL, which only the primary key forbids.
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(c, "INSERT INTO ORDERS (A) VALUES ('x')"));
    EXPECT_EQ(ORA_CANNOT_INSERT_NULL, LastNativeCode()) << "B is NOT NULL now: " << LastMessage();
    Disconnect(c);
}

TEST_F(ServerTest, OracleRowidNamesARowForItsLife) {
    // Claim: ROWID is a number per row that a statement can select by, and
    // that stays the row's when other rows come and go.
    HCONN c = Connect(kOracle, "CLERK");
    ASSERT_EQ(QE_OK, qetest::Exec(c, "CREATE TABLE T (A CHAR(5))"));
    for (const char* a : {"one", "two", "three"})
        ASSERT_EQ(QE_OK, qetest::Exec(c, std::string("INSERT INTO T (A) VALUES ('") + a + "')"));
    // Kept as text and later joined into a WHERE clause without quotes, which works because a
    // ROWID is a number.
    std::string two = First(c, "SELECT ROWID FROM T WHERE A = 'two'");
    // Removing the row before "two" and adding another would shift a ROWID that was merely a
    // position: "two" would move from second to first.
    ASSERT_EQ(QE_OK, qetest::Exec(c, "DELETE FROM T WHERE A = 'one'"));
    ASSERT_EQ(QE_OK, qetest::Exec(c, "INSERT INTO T (A) VALUES ('four')"));
    EXPECT_EQ("two", First(c, "SELECT A FROM T WHERE ROWID = " + two));
    // A result opened FOR UPDATE must report the same ROWID as the plain query did.
    EXPECT_EQ("two|" + two, First(c, "SELECT A,ROWID FROM T WHERE A = 'two' FOR UPDATE OF A"));
    Disconnect(c);
}

TEST_F(ServerTest, RollbackUndoesDdlWithItsCatalogRows) {
    // Claim: DDL inside a transaction goes with it: after a rollback neither
    // the table nor its catalog rows remain, and the name is free again.
    for (const Kind* k : {&kDb2, &kOracle}) {
        SCOPED_TRACE(k->dsn);
        HCONN c = Connect(*k, "CLERK");
        ASSERT_EQ(QE_OK, BeginTrans(c));
        // The refused second begin must leave the first transaction open, or the later Rollback
        // could not return QE_OK.
        EXPECT_EQ(QE_DATASOURCE, BeginTrans(c));
        EXPECT_EQ(QE_ERR_IN_TRANSACTION, LastNativeCode()) << "a second begin on the connection";
        ASSERT_EQ(QE_OK, qetest::Exec(c, "CREATE TABLE TMP1 (A CHAR(2))")) << LastMessage();
        ASSERT_EQ(QE_OK, qetest::Exec(c, "CREATE INDEX TMP1_K ON TMP1 (A)")) << LastMessage();
        ASSERT_EQ(QE_OK, qetest::Exec(c, "INSERT INTO TMP1 (A) VALUES ('a')")) << LastMessage();
        ASSERT_EQ(QE_OK, Rollback(c));
        // The failing SELECT shows that the table is gone; the catalog count below checks
        // separately that its description went too.
        EXPECT_EQ(QE_DATASOURCE, qetest::Exec(c, "SELECT A FROM TMP1"));
        std::string catalog = k == &kDb2 ? "SELECT COUNT(*) FROM SYSIBM.SYSTABLES WHERE NAME='TMP1'"
                                         : "SELECT COUNT(*) FROM ALL_TABLES WHERE TABLE_NAME='TMP1'";
        EXPECT_EQ("0", First(c, catalog));
        // Runs after the rollback and outside a transaction. A leftover table or index entry would
        // make these two statements fail as names in use.
        EXPECT_EQ(QE_OK, qetest::Exec(c, "CREATE TABLE TMP1 (A CHAR(2))")) << LastMessage();
        EXPECT_EQ(QE_OK, qetest::Exec(c, "CREATE INDEX TMP1_K ON TMP1 (A)")) << "the index name is free too";
        // Rollback ended the only transaction, and the DDL since then must not have opened one of
        // its own.
        EXPECT_EQ(QE_DATASOURCE, Commit(c));
        EXPECT_EQ(QE_ERR_NO_TRANSACTION, LastNativeCode()) << "commit without begin";
        Disconnect(c);
    }
}

TEST_F(ServerTest, ColumnCatalogAndDatesThroughPictures) {
    // Claim: the library's column catalog describes a server table with the
    // library's type codes, and date-time columns take and give pictures.
    HCONN c = Connect(kDb2, "CLERK");
    ASSERT_EQ(QE_OK, qetest::Exec(c, "CREATE TABLE T (A CHAR(10) NOT NULL,B DECIMAL(19,2),C TIMESTAMP,"
                                     "D LONG VARCHAR,E LONG VARCHAR FOR BIT DATA)"));
    HSTMT cat = ColumnCatalog(c, "CLERK.T");
    ASSERT_NE(0, cat) << LastMessage();
    std::vector<std::string> rows;
    while (FetchNext(cat) == QE_OK) {
        const char* name;
        std::string row;
        // Positions in the catalog's result of the values to compare: name, length, type code,
        // scale and nullable, in that order.
        for (int col : {4, 6, 7, 10, 11}) {
            GetColumn(cat, col, "", &name);
            row += std::string(row.empty() ? "" : "|") + name;
        }
        rows.push_back(row);
    }
    EndStatement(cat);
    // CHAR(10) is reported as 11, but DECIMAL(19,2) keeps its 19 and the long columns their 32700.
    // Only A is declared NOT NULL, so only its last value is 0.
    EXPECT_EQ((std::vector<std::string>{"A|11|1|0|0", "B|19|3|2|1", "C|10|111|0|1", "D|32700|100|0|1",
                                        "E|32700|103|0|1"}),
              rows)
        << "name, length (text: width + 1), type code, scale, nullable";
    // T is empty, so the result has no row to fetch; it serves to add one through NewRow,
    // SetColumn and PostRow.
    HSTMT st = Execute(c, "SELECT A,C FROM T");
    ASSERT_EQ(QE_OK, NewRow(st, 1)) << LastMessage();
    SetColumn(st, 1, "", "a");
    // In this picture m is the month and i the minute, and single letters accept single digits.
    ASSERT_EQ(QE_OK, SetColumn(st, 2, "yyyy-m-d h:i:s.ss", "1994-5-6 7:8:9.10")) << LastMessage();
    ASSERT_EQ(QE_OK, PostRow(st)) << LastMessage();
    const char* text;
    // Here the second m follows h and so means minutes: the text has 5 as the month and 8 as the
    // minute. The posted row is still the current one, so no fetch is needed.
    GetColumn(st, 2, "m/d/yyyy h:m:s.ss", &text);
    EXPECT_EQ(std::string("5/6/1994 7:8:9.10"), text);
    EndStatement(st);
    // A fresh query shows what was stored: each part padded to full width, and the fraction .10 as
    // .100000.
    EXPECT_EQ("1994-05-06 07:08:09.100000", First(c, "SELECT C FROM T"));
    Disconnect(c);
}

TEST_F(ServerTest, DatabaseFilesLiveWhereOdbcIniSaysOrInAPrivateDefault) {
    // Claim: without settings a first connect makes a private default
    // directory and the database file; ODBC.INI (found beside the file
    // USER_INI names, '\' as '/') moves the directory and the catalog schema;
    // database names are never paths; a file of one server is refused by
    // the other.
    HCONN c = qe::Connect("DSN=QEDBM;");
    ASSERT_NE(0, c) << LastMessage();
    Disconnect(c);
    struct stat sb {};
    std::string dir = home_.file("data/tabulyst/db2");
    // ASSERT, because the permission check that follows reads sb, which a failed stat would not
    // have filled.
    ASSERT_EQ(0, stat(dir.c_str(), &sb)) << "the default directory " << dir;
    EXPECT_EQ(0700u, sb.st_mode & 0777) << "the default directory is private";
    EXPECT_EQ(0, stat((dir + "/SAMPLE.db").c_str(), &sb)) << "the default database";
    c = qe::Connect("DSN=QEOR;SRVR=;UID=;PWD=;");
    ASSERT_NE(0, c) << "empty fields connect to the default database as the login user: " << LastMessage();
    Disconnect(c);
    EXPECT_EQ(0, stat(home_.file("data/tabulyst/oracle/ORCL.db").c_str(), &sb));

    ASSERT_EQ(0, mkdir(home_.file("cfg").c_str(), 0700));
    ASSERT_EQ(0, mkdir(home_.file("cfg/dbs").c_str(), 0700));
    ASSERT_TRUE(tbytest::WriteFileBytes(home_.file("cfg/ODBC.INI"),
                                        "[QEDBM]\nSysibm=QSYS\nDirectory=dbs\nDatabase=MAIN\n[QEOR]\nDirectory=dbs\n"));
    // OS2.INI itself is not created, since only its directory matters. The backslash must count as
    // a separator: otherwise the directory would be the home itself rather than cfg, and ODBC.INI
    // would not be found.
    tbytest::ScopedEnv userIni("USER_INI", (home_.path() + "/cfg\\OS2.INI").c_str());
    c = qe::Connect("DSN=QEDBM;UID=CLERK;");
    ASSERT_NE(0, c) << LastMessage();
    EXPECT_EQ(0, stat(home_.file("cfg/dbs/MAIN.db").c_str(), &sb)) << "Directory= counts from ODBC.INI's directory";
    EXPECT_EQ("CLERK", First(c, "SELECT USER FROM QSYS.SYSTABLES")) << "the catalog under the Sysibm schema";
    // Sysibm=QSYS moves the catalog rather than adding a second name for it, so the usual schema
    // must be unknown now.
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(c, "SELECT * FROM SYSIBM.SYSTABLES"));
    Disconnect(c);
    // Both sections of ODBC.INI point to dbs, so MAIN leads QEOR to the very file that QEDBM has
    // just made.
    EXPECT_EQ(0, qe::Connect(ConnectString(kOracle, "CLERK", "MAIN").c_str())) << "a DB2/2 database is not Oracle7's";
    EXPECT_EQ(12154, LastNativeCode()) << LastMessage();
    // A parent directory, a subdirectory, a leading dot and a backslash: each could name a file
    // outside the directory or a hidden one, so each must be refused as a name.
    for (const char* bad : {"../MAIN", "a/b", ".hidden", "x\\y"}) {
        EXPECT_EQ(0, qe::Connect(ConnectString(kDb2, "CLERK", bad).c_str())) << bad;
        EXPECT_EQ(-1013, LastNativeCode()) << bad << ": " << LastMessage();
    }
    // The dot separates owner and table in OWNER.NAME, so it cannot be part of a user id. The code
    // differs from the one for a bad database name.
    EXPECT_EQ(0, qe::Connect(ConnectString(kDb2, "NO.DOTS").c_str())) << "a user id must be a name";
    EXPECT_EQ(-1403, LastNativeCode()) << LastMessage();
}

TEST_F(ServerTest, ThePasswordIsNeverStored) {
    // Claim: PWD= is accepted and kept nowhere: no file of the data source
    // holds it, and a connect string that fails does not show it.
    const std::string secret = "Zq7SecretPw";
    // The password is a text that occurs nowhere else in the data, so finding it in a file can
    // only mean that it was written there.
    HCONN c = qe::Connect(("DSN=QEOR;SRVR=KEEP;UID=CLERK;PWD=" + secret + ";").c_str());
    ASSERT_NE(0, c) << LastMessage();
    ASSERT_EQ(QE_OK, qetest::Exec(c, "CREATE TABLE T (A CHAR(20))"));
    ASSERT_EQ(QE_OK, qetest::Exec(c, "INSERT INTO T (A) VALUES (USER)"));
    Disconnect(c);
    // Snapshot leaves journals in by default, so these are searched as well as the database file.
    for (const auto& [name, bytes] : qetest::Snapshot(home_.file("data/tabulyst/oracle")))
        EXPECT_EQ(std::string::npos, bytes.find(secret)) << name << " holds the password";
    // The opening brace is never closed, so the connect string cannot be parsed. The error message
    // must not quote the part it failed on.
    EXPECT_EQ(0, qe::Connect(("DSN=QEOR;UID=CLERK;PWD={" + secret + ";").c_str()));
    EXPECT_EQ(std::string::npos, LastMessage().find(secret)) << LastMessage();
    // The semicolon ends the value of PWD after "ab", which leaves the rest as an entry of its
    // own. A message about that entry must not repeat it, as it may be the tail of a password
    // containing a semicolon.
    EXPECT_EQ(0, qe::Connect(("DSN=QEOR;UID=CLERK;PWD=ab;" + secret).c_str())) << "an entry without '='";
    EXPECT_EQ(std::string::npos, LastMessage().find(secret)) << LastMessage();
}

} // namespace
