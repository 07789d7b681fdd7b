// The SQL rewriter: the statements the program sends, as the engine gets
// them, with table references resolved and the dialect's forms turned into
// the engine's; and what it refuses.
#include "platform/qe/qesql.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/qe/qepath.h"
#include "platform/qe/qevalue.h"

namespace {

using namespace qe;

// Tables are what the test says exist; each resolves to its file name,
// upper-cased and without extension, as the dBASE driver names them.
class FakeResolver : public TableResolver {
public:
    // Matched exactly, including case, after ResolveTable has turned the slashes. The path with a
    // blank in it is here so that an unbracketed reference can be tried with a longer reading.
    std::set<std::string> tables{"/app/ORDERS", "/app/T", "/my dir/ORDERS", "T", "U", "ORDERS", "SCOTT.EMP",
                                 "\"SCOTT\".\"EMP\""};
    // Directories in which CanCreate accepts a new table. Having /my dir but not /my is what makes
    // /my dir/NEW the right reading of a path with a blank.
    std::set<std::string> dirs{"/app", "/my dir", "."};
    // Each reference given to ResolveTable, in call order, before its slashes are changed and even
    // if it then fails.
    std::vector<std::string> seen;

    // Answers in place of a driver. An unknown table sets code 4201 and leaves engineName alone. A
    // path or bare name becomes its upper-cased file name in quotes, so /app/ORDERS gives
    // "ORDERS". A name with a point that does not start with a slash is quoted whole, so SCOTT.EMP
    // gives "SCOTT.EMP".
    bool ResolveTable(const std::string& reference, std::string* engineName, Failure* failure) override {
        seen.push_back(reference);
        std::string ref = NormalizeSlashes(reference);
        if (!tables.count(ref)) {
            failure->native = 4201;
            failure->message = "no table " + reference;
            return false;
        }
        // Paths and bare names: the file's name; owner names: as written.
        bool owner = ref[0] != '/' && ref.find('.') != std::string::npos;
        *engineName = QuoteIdentifier(owner ? ref : UpperAscii(BaseNameOf(ref)));
        return true;
    }
    // Looks the text up as it comes and leaves the seen list alone, so asking whether a table
    // exists does not count as resolving it.
    bool TableExists(const std::string& reference) override { return tables.count(reference) > 0; }
    bool CanCreate(const std::string& reference) override { return dirs.count(DirectoryOf(reference)) > 0; }
    std::string UserName() override { return "SCOTT"; }
};

// With these two settings a table may be given as a file path, and double quotes enclose a string,
// not a name. USER is not switched on here; the owner test does that on a dialect of its own.
Dialect DbaseDialect() {
    Dialect d;
    d.tablePaths = true;
    d.doubleQuotedStrings = true;
    return d;
}

// A name after a qualifier is quoted, so A.NAME becomes A."NAME", while an unqualified one is
// quoted if it is a reserved word used as a column. The same word can be both: in ORDER BY ORDER
// just the second is quoted. Strings in double quotes become single-quoted ones with inner quotes
// doubled, and a closing semicolon is dropped.
TEST(QeSqlTest, SelectInsertUpdateDelete) {
    // What the engine gets for the dBASE dialect, and whether a SELECT is of one table (and under which name).
    struct {
        const char* in;
        const char* out;
        // False for joins, unions, grouping, aggregates, DISTINCT and a subquery in FROM. A
        // subquery in WHERE leaves it true. The value is not compared for statements other than
        // SELECT.
        bool single;
        // The alias if there is one, otherwise the quoted engine name. Compared just where single
        // is true, so the entries of joined or grouped rows have no effect.
        const char* correlation;
    } cases[] = {
        {"SELECT A.NAME, A.ROWID FROM /app/ORDERS A WHERE (A.NAME LIKE 'a%') ORDER BY A.NAME DESC",
         "SELECT A.\"NAME\", A.\"ROWID\" FROM \"ORDERS\" A WHERE (A.\"NAME\" LIKE 'a%') ORDER BY A.\"NAME\" DESC", true,
         "A"},
        {"select * from [/my dir/ORDERS]", "select * from \"ORDERS\"", true, "\"ORDERS\""},
        {"SELECT A.X FROM /my dir/ORDERS A WHERE 1=2", "SELECT A.\"X\" FROM \"ORDERS\" A WHERE 1=2", true, "A"},
        {"SELECT X FROM \\app\\T AS Q", "SELECT X FROM \"T\" AS Q", true, "Q"},
        {"SELECT X FROM T WHERE X = \"it's\" AND Y = 'a''b'", "SELECT X FROM \"T\" WHERE X = 'it''s' AND Y = 'a''b'",
         true, "\"T\""},
        {"SELECT X FROM T WHERE D >= [dt'1994-05-06 07:08:09.100000']",
         "SELECT X FROM \"T\" WHERE D >= '1994-05-06 07:08:09.100000'", true, "\"T\""},
        // A bracket is a date literal only when it holds a date: these are names.
        {"DELETE FROM T WHERE [dt'1'OR'1'] = 'x'", "DELETE FROM \"T\" WHERE [dt'1'OR'1'] = 'x'", false, ""},
        {"SELECT [dt'x'] FROM T", "SELECT [dt'x'] FROM \"T\"", true, "\"T\""},
        {"SELECT X, [Unit Price] FROM T -- note\nWHERE X IN (SELECT Y FROM U WHERE Y > 1);",
         "SELECT X, [Unit Price] FROM \"T\" -- note\nWHERE X IN (SELECT Y FROM \"U\" WHERE Y > 1)", true, "\"T\""},
        {"SELECT COUNT, ORDER, GROUP FROM T ORDER BY ORDER",
         "SELECT COUNT, \"ORDER\", \"GROUP\" FROM \"T\" ORDER BY \"ORDER\"", true, "\"T\""},
        {"SELECT CASE WHEN X = 1 THEN 'a' ELSE 'b' END, WHEN FROM T",
         "SELECT CASE WHEN X = 1 THEN 'a' ELSE 'b' END, \"WHEN\" FROM \"T\"", true, "\"T\""},
        {"SELECT A.X, B.Y FROM T A, U B WHERE (A.K=B.K)",
         "SELECT A.\"X\", B.\"Y\" FROM \"T\" A, \"U\" B WHERE (A.\"K\"=B.\"K\")", false, "B"},
        {"SELECT A.X FROM T A INNER JOIN U B ON A.K = B.K",
         "SELECT A.\"X\" FROM \"T\" A INNER JOIN \"U\" B ON A.\"K\" = B.\"K\"", false, "B"},
        {"SELECT X, COUNT(*) FROM T GROUP BY X HAVING (COUNT(*) > 1)",
         "SELECT X, COUNT(*) FROM \"T\" GROUP BY X HAVING (COUNT(*) > 1)", false, "\"T\""},
        {"SELECT SUM(X) FROM T", "SELECT SUM(X) FROM \"T\"", false, "\"T\""},
        {"SELECT DISTINCT X FROM T", "SELECT DISTINCT X FROM \"T\"", false, "\"T\""},
        {"SELECT X FROM T UNION SELECT Y FROM U", "SELECT X FROM \"T\" UNION SELECT Y FROM \"U\"", false, "\"T\""},
        {"SELECT X FROM (SELECT X FROM T)", "SELECT X FROM (SELECT X FROM \"T\")", false, ""},
        {"INSERT INTO /app/T (NAME,ORDER,TABLE) VALUES ('a', 1, \"b\")",
         "INSERT INTO \"T\" (NAME,\"ORDER\",\"TABLE\") VALUES ('a', 1, 'b')", false, ""},
        {"INSERT INTO T (X) SELECT Y FROM U WHERE Y > 0", "INSERT INTO \"T\" (X) SELECT Y FROM \"U\" WHERE Y > 0",
         false, ""},
        {"UPDATE /app/T SET X = 'a' WHERE ROWID = 3", "UPDATE \"T\" SET X = 'a' WHERE ROWID = 3", false, ""},
        {"DELETE FROM T WHERE X IS NULL", "DELETE FROM \"T\" WHERE X IS NULL", false, ""},
    };
    for (const auto& c : cases) {
        // A new resolver, statement and failure for each row, so no result can come from the row
        // before.
        FakeResolver r;
        SqlStatement st;
        Failure f;
        ASSERT_TRUE(RewriteSql(c.in, DbaseDialect(), r, &st, &f)) << c.in << ": " << f.message;
        EXPECT_EQ(c.out, st.sql) << c.in;
        if (st.kind == SqlKind::Select) {
            EXPECT_EQ(c.single, st.singleTable) << c.in;
            if (c.single) {
                EXPECT_EQ(c.correlation, st.correlation) << c.in;
            }
        }
    }
}

TEST(QeSqlTest, SelectListAndForUpdate) {
    // The re-select: FOR UPDATE OF is taken off and its columns reported; the select list is where it says.
    FakeResolver r;
    SqlStatement st;
    Failure f;
    ASSERT_TRUE(RewriteSql("SELECT NAME,PRICE,ROWID FROM /app/T WHERE NAME = 'x' AND PRICE IS NULL FOR UPDATE OF "
                           "NAME,A.PRICE",
                           DbaseDialect(), r, &st, &f))
        << f.message;
    EXPECT_EQ("SELECT NAME,PRICE,ROWID FROM \"T\" WHERE NAME = 'x' AND PRICE IS NULL", st.sql);
    EXPECT_TRUE(st.forUpdate);
    // The qualifier is dropped: A.PRICE is reported as PRICE.
    EXPECT_EQ((std::vector<std::string>{"NAME", "PRICE"}), st.forUpdateColumns);
    // The offsets count in the rewritten text, not in the input, and the end lies right before
    // FROM, so the blank belongs to the list. Here they are 7 and 24.
    EXPECT_EQ("NAME,PRICE,ROWID ", st.sql.substr(st.selectListStart, st.selectListEnd - st.selectListStart));
    EXPECT_EQ("\"T\"", st.fromItem);
    EXPECT_EQ((std::vector<std::string>{"/app/T"}), r.seen) << "the path is resolved once, as written";
}

TEST(QeSqlTest, OwnerDialect) {
    // Without paths: OWNER.NAME and quoted names are one reference, double quotes stay names, USER is the user.
    Dialect d;
    // Turns the bare word USER into a string with the resolver's user name, so it reaches the
    // engine as 'SCOTT'.
    d.userKeyword = true;
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT E.NAME FROM SCOTT.EMP E WHERE E.OWNER = USER",
         "SELECT E.\"NAME\" FROM \"SCOTT.EMP\" E WHERE E.\"OWNER\" = 'SCOTT'"},
        {"SELECT \"NAME\" FROM \"SCOTT\".\"EMP\"", "SELECT \"NAME\" FROM \"\"\"SCOTT\"\".\"\"EMP\"\"\""},
    };
    // In the second row the doubled quotes come from the fake resolver, which quotes the whole
    // reference again, quotes included. The row thus shows that both quoted parts arrived as one
    // reference.
    for (const auto& c : cases) {
        FakeResolver r;
        SqlStatement st;
        Failure f;
        ASSERT_TRUE(RewriteSql(c.in, d, r, &st, &f)) << c.in << ": " << f.message;
        EXPECT_EQ(c.out, st.sql) << c.in;
    }
}

// One statement object serves all the calls, so each must clear what the one before left in it.
// The targets stay as written: /app/ORDERITE is accepted although the resolver knows no such
// table.
TEST(QeSqlTest, DataDefinition) {
    // CREATE TABLE, CREATE [UNIQUE] INDEX and DROP TABLE are parsed for their drivers.
    FakeResolver r;
    SqlStatement st;
    Failure f;
    ASSERT_TRUE(RewriteSql("CREATE TABLE /app/ORDERITE (NAME CHAR(20),PRICE NUMERIC(19,2),WHEN CHAR(26),NOTES MEMO)",
                           DbaseDialect(), r, &st, &f))
        << f.message;
    EXPECT_EQ(SqlKind::CreateTable, st.kind);
    EXPECT_EQ("/app/ORDERITE", st.target);
    ASSERT_EQ(4u, st.columns.size());
    EXPECT_EQ("PRICE", st.columns[1].name);
    EXPECT_EQ("NUMERIC", st.columns[1].type);
    EXPECT_EQ(19, st.columns[1].precision);
    EXPECT_EQ(2, st.columns[1].scale);
    EXPECT_EQ("MEMO", st.columns[3].type);
    // No length was given for MEMO, which is reported as -1 and so differs from a written 0.
    EXPECT_EQ(-1, st.columns[3].precision);

    ASSERT_TRUE(RewriteSql("CREATE TABLE /my dir/NEW (A CHAR(10) NOT NULL, B LONG VARCHAR FOR BIT DATA, C VARCHAR(5) "
                           "FOR BIT DATA NULL)",
                           DbaseDialect(), r, &st, &f))
        << f.message;
    EXPECT_EQ("/my dir/NEW", st.target) << "the longer reading names a directory";
    EXPECT_TRUE(st.columns[0].notNull);
    EXPECT_EQ("LONG VARCHAR FOR BIT DATA", st.columns[1].type);
    // The length stands in the middle of the type, as VARCHAR(5) FOR BIT DATA. It is taken out
    // into the precision and the words around it are joined.
    EXPECT_EQ("VARCHAR FOR BIT DATA", st.columns[2].type);
    EXPECT_EQ(5, st.columns[2].precision);
    // NULL written out means the same as leaving the constraint away.
    EXPECT_FALSE(st.columns[2].notNull);

    ASSERT_TRUE(RewriteSql("CREATE UNIQUE INDEX KEY1 ON /app/T (A DESC,B)", DbaseDialect(), r, &st, &f)) << f.message;
    EXPECT_EQ(SqlKind::CreateIndex, st.kind);
    EXPECT_TRUE(st.unique);
    EXPECT_EQ("KEY1", st.indexName);
    EXPECT_EQ("/app/T", st.target);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), st.indexColumns);
    // Runs parallel to the index columns, one entry for each; B has no direction and so is
    // ascending.
    EXPECT_EQ((std::vector<bool>{true, false}), st.descending);

    // Default settings, without table paths, so that SCOTT.EMP is read as an owner and a name.
    Dialect owners;
    ASSERT_TRUE(RewriteSql("ALTER TABLE SCOTT.EMP ADD CONSTRAINT SCOTTEMP_PK PRIMARY KEY (A,B)", owners, r, &st, &f))
        << f.message;
    EXPECT_EQ(SqlKind::AlterTable, st.kind);
    EXPECT_EQ("SCOTT.EMP", st.target);
    // A constraint's name is stored in the same field as the name of an index.
    EXPECT_EQ("SCOTTEMP_PK", st.indexName);
    EXPECT_TRUE(st.primaryKey);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), st.indexColumns);
    // Follows a named primary key on purpose: the checks below fail if its flag or its name is
    // still there.
    ASSERT_TRUE(RewriteSql("ALTER TABLE SCOTT.EMP UNIQUE (C)", owners, r, &st, &f)) << f.message;
    EXPECT_TRUE(st.unique);
    EXPECT_FALSE(st.primaryKey);
    EXPECT_TRUE(st.indexName.empty());

    ASSERT_TRUE(RewriteSql("drop table [/my dir/ORDERS];", DbaseDialect(), r, &st, &f)) << f.message;
    EXPECT_EQ(SqlKind::DropTable, st.kind);
    EXPECT_EQ("/my dir/ORDERS", st.target);
    EXPECT_TRUE(st.sql.empty()) << "DDL goes to the driver, not to the engine";
}

// Text that cannot be read, such as an open string, comment or parenthesis, is a syntax error. A
// statement that reads well but is not offered is unsupported, and so is a second statement after
// a semicolon.
TEST(QeSqlTest, Refused) {
    // What the rewriter refuses, and with which code.
    struct {
        const char* in;
        // The 4201 is the fake resolver's own code, so that row shows a resolver's failure
        // reaching the caller unchanged.
        long native;
    } cases[] = {
        {"", QE_ERR_SYNTAX},
        {"   -- only a comment", QE_ERR_SYNTAX},
        {"PRAGMA writable_schema = 1", QE_ERR_UNSUPPORTED},
        {"ATTACH DATABASE '/tmp/x' AS x", QE_ERR_UNSUPPORTED},
        {"CREATE VIEW V AS SELECT 1", QE_ERR_UNSUPPORTED},
        {"DROP INDEX K", QE_ERR_UNSUPPORTED},
        {"ALTER TABLE T ADD COLUMN X CHAR(1)", QE_ERR_UNSUPPORTED},
        {"SELECT X FROM T; DELETE FROM T", QE_ERR_UNSUPPORTED},
        {"SELECT 'x FROM T", QE_ERR_SYNTAX},
        {"SELECT [x FROM T", QE_ERR_SYNTAX},
        {"SELECT X FROM T /* open", QE_ERR_SYNTAX},
        {"SELECT (X FROM T", QE_ERR_SYNTAX},
        {"SELECT X) FROM T", QE_ERR_SYNTAX},
        {"SELECT X FROM T FOR SHARE", QE_ERR_SYNTAX},
        {"SELECT X FROM NOSUCH", 4201},
        {"CREATE TABLE T (A)", QE_ERR_SYNTAX},
        {"CREATE TABLE T (A CHAR(x))", QE_ERR_SYNTAX},
        {"CREATE TABLE T (A CHAR(1)) TRAILING", QE_ERR_UNSUPPORTED},
        {"CREATE INDEX K ON T A", QE_ERR_SYNTAX},
    };
    for (const auto& c : cases) {
        FakeResolver r;
        SqlStatement st;
        Failure f;
        EXPECT_FALSE(RewriteSql(c.in, DbaseDialect(), r, &st, &f)) << c.in;
        EXPECT_EQ(c.native, f.native) << c.in << ": " << f.message;
        // The failure is new for each row, so a text found here was set by this call.
        EXPECT_FALSE(f.message.empty()) << c.in;
    }
}

} // namespace
