// The data-source access layer: shared connections and their use counts,
// the kind a connect string names, connect strings from the login dialogs,
// the catalog schema setting, SQL literals, column definitions and date
// texts per kind, reading columns, pending rows, and the timing test.
#include "data/db.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/clock.h"
#include "platform/qe/qe.h"
#include "tests/data/dbfixture.h"
#include "tests/shell/function_fixture.h"

namespace {

using tbytest::DbFixture;

const std::vector<std::string> kDb2Login{"TEST", "clerk", ""};
const std::vector<std::string> kOracleLogin{"TEST", "clerk", ""};

// One step on the manager and two statements, and what must hold after it.
struct SlotStep {
    const char* what;
    char who;            // 'a', 'b': KVDB a or b; 'm': the manager's Connect
    const char* action;  // "connect STRING", "disconnect", "reconnect"
    long status;         // 0, or the code it must give
    const char* message; // the error message it must leave, or null
    int logins;          // login dialogs shown so far
    int useCount;        // the DB2/2 slot's count afterwards
    bool open;           // the DB2/2 slot holds a connection afterwards
};

using SlotTest = DbFixture;

TEST_F(SlotTest, KindsShareOneConnectionCountedByItsUsers) {
    // Claim: statements of one kind share one connection and one login
    // whatever the case of their strings; the count follows attach and
    // detach, never below another's; reconnecting waits until nobody uses it.
    const SlotStep steps[] = {
        {"first use shows the login", 'a', "connect DSN=QEDBM;", 0, nullptr, 1, 1, true},
        {"a lower-case string shares it", 'b', "connect dsn=qedbm;db=other", 0, nullptr, 1, 2, true},
        {"File Connect while in use", 'm', "reconnect", ERROR_FREE_MESSAGE,
         "Cannot establish new database connection.  Current connection is in use.", 1, 2, true},
        {"one detaches", 'a', "disconnect", 0, nullptr, 1, 1, true},
        {"detaching twice takes nothing from the other", 'a', "disconnect", 0, nullptr, 1, 1, true},
        {"the other detaches; the connection stays", 'b', "disconnect", 0, nullptr, 1, 0, true},
        {"an idle connection is replaced", 'm', "reconnect", 0, nullptr, 2, 0, true},
        {"attaching again needs no login", 'a', "connect DSN=QEDBM;UID=X", 0, nullptr, 2, 1, true},
        {"a dBASE statement asks nothing", 'b', "connect DSN=QEDBF;", 0, nullptr, 2, 1, true},
    };
    for (int i = 0; i < 3; ++i) prompt_.logins.push_back(kDb2Login);
    KVDB a, b;
    uint16_t first = 0;
    for (const SlotStep& s : steps) {
        KVDB& db = s.who == 'b' ? b : a;
        std::string action = s.action;
        long rc;
        if (action.rfind("connect ", 0) == 0) rc = db.Connect(action.substr(8).c_str());
        else if (action == "disconnect") rc = db.Disconnect();
        else rc = mgr_.Connect(DATASOURCE_DB2);
        EXPECT_EQ(s.status, rc) << s.what << ": " << GetErrorText();
        if (s.message) {
            EXPECT_STREQ(s.message, GetErrorText()) << s.what;
        }
        int logins = 0;
        for (const std::string& asked : prompt_.asked) logins += asked == "113:3";
        EXPECT_EQ(s.logins, logins) << s.what << ": logins shown";
        EXPECT_EQ(s.useCount, mgr_.db2Connection.useCount) << s.what;
        EXPECT_EQ(s.open, mgr_.db2Connection.handle != 0) << s.what;
        if (!first) first = mgr_.db2Connection.handle;
        if (std::strcmp(s.what, "File Connect while in use") == 0) {
            EXPECT_EQ(first, mgr_.db2Connection.handle) << "the old connection stays";
        }
        ClearError();
    }
    EXPECT_NE(0, mgr_.dbaseConnection.handle);
    EXPECT_EQ(1, mgr_.dbaseConnection.useCount);
    DataSourceKind kind;
    ASSERT_EQ(0, b.GetConnectionType(kind));
    EXPECT_EQ(DATASOURCE_DBASE, kind);
    a.Disconnect();
    b.Disconnect();
    EXPECT_EQ(0, mgr_.Term());
    EXPECT_EQ(0, mgr_.initialized);
    EXPECT_EQ(0, mgr_.db2Connection.handle) << "Term empties the slots";
    EXPECT_EQ(0, mgr_.Term()) << "ending twice does nothing";
}

TEST_F(SlotTest, ACancelledOrFailedLoginLeavesTheSlotEmpty) {
    // Claim: Cancel in the login gives 96 and nothing is attached; a login
    // the data source refuses records its message and leaves the slot empty.
    KVDB db;
    prompt_.result = ERR_CANCELED;
    EXPECT_EQ(ERR_CANCELED, ConnectKind(db, DATASOURCE_ORACLE));
    EXPECT_EQ(0, mgr_.oracleConnection.handle);
    EXPECT_EQ(0, db.connection);
    prompt_.result = 0;
    EXPECT_EQ(-1013, ConnectKind(db, DATASOURCE_DB2, {"../ESCAPE", "CLERK", ""}));
    EXPECT_EQ(0, mgr_.db2Connection.handle);
    EXPECT_NE(nullptr, std::strstr(GetErrorText(), "SQL1013N")) << GetErrorText();
    mgr_.SetPrompt(nullptr);
    EXPECT_EQ(ERROR_FREE_MESSAGE, ConnectKind(db, DATASOURCE_DB2)) << "the dialogs cannot be shown yet";
    EXPECT_STREQ("Error loading connection dialog.", GetErrorText());
}

// A connect string and the kind it names, or 0 for the refusal.
struct KindCase {
    const char* text;
    long kind;
};

TEST_F(SlotTest, TheKindOfAConnectString) {
    // Claim: the DSN decides; without one, QEDBM is looked for first, then
    // QEOR, then QEDBF; anything else is refused.
    const KindCase cases[] = {
        {"DSN=QEDBM;DB=QEOR;", DATASOURCE_DB2},
        {"dsn=qeor;", DATASOURCE_ORACLE},
        {"DSN=QEDBF", DATASOURCE_DBASE},
        {"DSN=QEDBF;DB=/data/qedbm/files;", DATASOURCE_DBASE},
        {"DSN=QEOR;SRVR=QEDBMHOST;", DATASOURCE_ORACLE},
        {"DB=QEOR;", DATASOURCE_ORACLE},
        {"qedbf qeor qedbm", DATASOURCE_DB2},
        {"DSN=ODBC;", 0},
        {"", 0},
    };
    for (const KindCase& c : cases) {
        DataSourceKind kind = static_cast<DataSourceKind>(0);
        long rc = mgr_.GetConnectionType(c.text, kind);
        if (c.kind) {
            EXPECT_EQ(0, rc) << c.text;
            EXPECT_EQ(c.kind, kind) << c.text;
        } else {
            EXPECT_EQ(ERROR_FREE_MESSAGE, rc) << c.text;
            EXPECT_STREQ("Only QEDBM, QEOR, and QEDBF may be used as data source names.", GetErrorText()) << c.text;
        }
    }
    KVDB db;
    DataSourceKind kind;
    EXPECT_EQ(202, db.GetConnectionType(kind)) << "not connected";
}

// What a login dialog is answered with and the connect string it makes.
struct LoginCase {
    const char* what;
    DataSourceKind kind;
    long askDirectory;
    std::vector<std::string> fields;
    const char* dialog;  // the dialog asked, or "" for none
    const char* result;  // the connect string
};

TEST_F(SlotTest, ConnectStringsFromTheLoginDialogs) {
    // Claim: each non-empty field adds its key, in the dialog's order, and
    // the string is upper-cased, but a dBASE directory keeps its case and a
    // value that holds ';' cannot add keys; fields are read to 64 characters.
    std::string seventy(70, 'x');
    const LoginCase cases[] = {
        {"Oracle7 without password", DATASOURCE_ORACLE, 0, {"hq", "clerk", ""}, "112:3", "DSN=QEOR;SRVR=HQ;UID=CLERK;"},
        {"Oracle7, all fields empty", DATASOURCE_ORACLE, 0, {"", "", ""}, "112:3", "DSN=QEOR;"},
        {"DB2/2 with password", DATASOURCE_DB2, 0, {"sample", "clerk", "pw"}, "113:3",
         "DSN=QEDBM;DB=SAMPLE;UID=CLERK;PWD=PW;"},
        {"a password with ';' stays one value", DATASOURCE_DB2, 0, {"", "clerk", "a;uid=system"}, "113:3",
         "DSN=QEDBM;UID=CLERK;PWD={A;UID=SYSTEM};"},
        {"a value beginning with a brace", DATASOURCE_ORACLE, 0, {"{hq}", "", ""}, "112:3", "DSN=QEOR;SRVR={{HQ}}};"},
        {"dBASE asks nothing unless asked", DATASOURCE_DBASE, 0, {"/Ignored"}, "", "DSN=QEDBF;"},
        {"a dBASE directory keeps its case", DATASOURCE_DBASE, 1, {"/Data/Mixed Case"}, "114:1",
         "DSN=QEDBF;DB=/Data/Mixed Case;"},
        {"a field is read to 64 characters", DATASOURCE_ORACLE, 0, {seventy, "", ""}, "112:3", nullptr},
    };
    for (const LoginCase& c : cases) {
        prompt_.asked.clear();
        prompt_.logins = {c.fields};
        KVSTRING out("stale");
        EXPECT_EQ(0, mgr_.BuildConnectString(c.kind, out, c.askDirectory)) << c.what << ": " << GetErrorText();
        std::string want = c.result ? c.result : "DSN=QEOR;SRVR=" + std::string(64, 'X') + ";";
        EXPECT_EQ(want, out.Str()) << c.what;
        EXPECT_EQ(c.dialog, prompt_.asked.empty() ? std::string() : prompt_.asked[0]) << c.what;
    }
    prompt_.result = ERR_CANCELED;
    KVSTRING out("stale");
    EXPECT_EQ(ERR_CANCELED, mgr_.BuildConnectString(DATASOURCE_DB2, out, 0));
    EXPECT_STREQ("", out.Str()) << "the output is emptied first";
}

// A choice in dialog 109 and the kind it gives.
struct ChoiceCase {
    const char* chosen;
    long kind;
};

TEST_F(SlotTest, SelectingADataSource) {
    // Claim: dialog 109 lists dBase IV, DB2/2 and Oracle; the text chosen
    // decides the kind, anything unknown being dBASE; Cancel gives 96.
    for (const ChoiceCase& c : {ChoiceCase{"Oracle", DATASOURCE_ORACLE}, ChoiceCase{"DB2/2", DATASOURCE_DB2},
                                ChoiceCase{"dBase IV", DATASOURCE_DBASE}, ChoiceCase{"other", DATASOURCE_DBASE}}) {
        prompt_.choice = c.chosen;
        DataSourceKind kind = static_cast<DataSourceKind>(0);
        EXPECT_EQ(0, mgr_.SelectDataSource(kind)) << c.chosen;
        EXPECT_EQ(c.kind, kind) << c.chosen;
    }
    EXPECT_EQ("109:dBase IV,DB2/2,Oracle", prompt_.asked[0]);
    prompt_.result = ERR_CANCELED;
    DataSourceKind kind;
    EXPECT_EQ(ERR_CANCELED, mgr_.SelectDataSource(kind));
}

// An ODBC.INI and the catalog schema it gives.
struct SchemaCase {
    const char* ini;  // null: no file
    const char* schema;
};

TEST_F(SlotTest, TheCatalogSchemaFromOdbcIni) {
    // Claim: [QEDBM] Sysibm= names the catalog schema; a missing file or key
    // leaves SYSIBM, and so does a value that is no plain SQL name, which
    // could otherwise change the catalog statements it is written into.
    const SchemaCase cases[] = {
        {nullptr, "SYSIBM"},
        {"[QEOR]\nSysibm=OTHER\n", "SYSIBM"},
        {"[qedbm]\nsysibm=QSYS\n", "QSYS"},
        {"[QEDBM]\nSysibm=X.SYSTABLES WHERE 1=1 --\n", "SYSIBM"},
        {"[QEDBM]\nSysibm=\n", "SYSIBM"},
        {"[QEDBM]\nSysibm=S234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901"
         "234567890123456789012345678901234567890\n",
         "SYSIBM"},
    };
    for (const SchemaCase& c : cases) {
        std::remove(home_.file("ODBC.INI").c_str());
        if (c.ini) {
            ASSERT_TRUE(home_.WriteOdbcIni(c.ini));
        }
        KVDBMGR::Current()->Term();
        ASSERT_EQ(0, mgr_.Init()) << GetErrorText();
        EXPECT_STREQ(c.schema, mgr_.GetSystemSchema()) << (c.ini ? c.ini : "no ODBC.INI");
    }
}

// Statements of each kind, for the per-kind tables.
class KindsTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        ASSERT_EQ(0, ConnectKind(dbase_, DATASOURCE_DBASE)) << GetErrorText();
        ASSERT_EQ(0, ConnectKind(db2_, DATASOURCE_DB2, kDb2Login)) << GetErrorText();
        ASSERT_EQ(0, ConnectKind(oracle_, DATASOURCE_ORACLE, kOracleLogin)) << GetErrorText();
    }
    void TearDown() override {
        for (KVDB* db : {&dbase_, &db2_, &oracle_}) {
            db->Close();
            db->Disconnect();
        }
        DbFixture::TearDown();
    }
    KVDB dbase_, db2_, oracle_;
};

// A value and its literal for dBASE, DB2/2 and Oracle7 (null: refused).
struct LiteralCase {
    short type;
    const char* text;
    const char* dbase;
    const char* db2;
    const char* oracle;
};

TEST_F(KindsTest, SqlLiteralsPerKind) {
    // Claim: literals quote texts with each quote doubled once, write numbers
    // bare, dates in each kind's form, bytes as quoted hexadecimal and empty
    // values as NULL; a number or byte value whose text is not one is refused.
    const LiteralCase cases[] = {
        {DATATYPE_STRING, "O'Brien", "'O''Brien'", "'O''Brien'", "'O''Brien'"},
        {DATATYPE_STRING, "''", "''''''", "''''''", "''''''"},
        {DATATYPE_STRING, "", "NULL", "NULL", "NULL"},
        {DATATYPE_STRING, "a' OR '1'='1", "'a'' OR ''1''=''1'", "'a'' OR ''1''=''1'", "'a'' OR ''1''=''1'"},
        {DATATYPE_NUMBER, "-12.5", "-12.5", "-12.5", "-12.5"},
        {DATATYPE_NUMBER, "", "NULL", "NULL", "NULL"},
        {DATATYPE_NUMBER, "1) OR (1=1", nullptr, nullptr, nullptr},
        {DATATYPE_DATE, "5/6/1994 7:8:9.10", "'1994-05-06 07:08:09.100000'", "[dt'1994-05-06 07:08:09.100000']",
         "[dt'1994-05-06 07:08:09.100000']"},
        {DATATYPE_DATE, "", "NULL", "NULL", "NULL"},
        {DATATYPE_BINARY, "0A1b", "'0A1b'", "'0A1b'", "'0A1b'"},
        {DATATYPE_BINARY, "0A'--", nullptr, nullptr, nullptr},
        {DATATYPE_BINARY, "ABC", nullptr, nullptr, nullptr},
    };
    for (const LiteralCase& c : cases) {
        KVSTRING* value = nullptr;
        ASSERT_EQ(0, KVSTRING::Create(&value, c.type, 0));
        // Copy takes the bytes as they are, so a number can hold any text.
        KVSTRING raw(c.text);
        if (c.type == DATATYPE_DATE) value->Str(c.text);
        else value->Copy(raw);
        const char* wants[] = {c.dbase, c.db2, c.oracle};
        KVDB* dbs[] = {&dbase_, &db2_, &oracle_};
        for (int k = 0; k < 3; ++k) {
            KVSTRING out;
            long rc = dbs[k]->SqlValue(*value, out);
            std::string context = std::string("kind ") + std::to_string(k) + ", type " + std::to_string(c.type) +
                                  ", '" + c.text + "'";
            if (wants[k]) {
                EXPECT_EQ(0, rc) << context << ": " << GetErrorText();
                EXPECT_STREQ(wants[k], out.Str()) << context;
            } else {
                EXPECT_EQ(ERROR_FREE_MESSAGE, rc) << context;
            }
            ClearError();
        }
        delete value;
    }
    KVDB unconnected;
    KVSTRING out;
    EXPECT_EQ(202, unconnected.SqlValue(KVSTRING("x"), out));
}

// A column and its definition for dBASE, DB2/2 and Oracle7 (null: refused).
struct DefinitionCase {
    const char* name;
    short type;
    long width, scale, nullable;
    const char* dbase;
    const char* db2;
    const char* oracle;
};

TEST_F(KindsTest, ColumnDefinitionsPerKind) {
    // Claim: each kind's type clause, NOT NULL except for dBASE, precision 19
    // for every number, long text from width 255 (or 0) on; a name that is
    // not a plain name is quoted in the kind's way.
    const DefinitionCase cases[] = {
        {"A", DATATYPE_STRING, 254, 0, 1, "A CHAR(254)", "A CHAR(254)", "A CHAR(254)"},
        {"A", DATATYPE_STRING, 1, 0, 0, "A CHAR(1)", "A CHAR(1) NOT NULL", "A CHAR(1) NOT NULL"},
        {"A", DATATYPE_STRING, 255, 0, 1, "A MEMO", "A LONG VARCHAR", "A LONG"},
        {"A", DATATYPE_STRING, 0, 0, 1, "A MEMO", "A LONG VARCHAR", "A LONG"},
        {"A", DATATYPE_STRING, -3, 0, 1, "A MEMO", "A LONG VARCHAR", "A LONG"},
        {"B", DATATYPE_NUMBER, 32, 2, 0, "B NUMERIC(19,2)", "B DECIMAL(19,2) NOT NULL", "B NUMBER(19,2) NOT NULL"},
        {"C", DATATYPE_DATE, 32, 0, 1, "C CHAR(26)", "C TIMESTAMP", "C DATE"},
        {"D", DATATYPE_BINARY, 32, 0, 1, "D MEMO", "D LONG VARCHAR FOR BIT DATA", "D LONG RAW"},
        {"Unit Price", DATATYPE_NUMBER, 32, 0, 1, "[Unit Price] NUMERIC(19,0)", "\"Unit Price\" DECIMAL(19,0)",
         "\"Unit Price\" NUMBER(19,0)"},
        {"X\" INT,Y", DATATYPE_STRING, 5, 0, 1, "[X\" INT,Y] CHAR(5)", "\"X\"\" INT,Y\" CHAR(5)",
         "\"X\"\" INT,Y\" CHAR(5)"},
        {"E", 5, 10, 0, 1, nullptr, nullptr, nullptr},
    };
    for (const DefinitionCase& c : cases) {
        const char* wants[] = {c.dbase, c.db2, c.oracle};
        KVDB* dbs[] = {&dbase_, &db2_, &oracle_};
        for (int k = 0; k < 3; ++k) {
            KVSTRING out;
            long rc = dbs[k]->ColumnDefinition(out, c.name, c.type, c.width, c.scale, c.nullable);
            std::string context = std::string("kind ") + std::to_string(k) + ": " + c.name + " type " +
                                  std::to_string(c.type) + " width " + std::to_string(c.width);
            if (wants[k]) {
                EXPECT_EQ(0, rc) << context << ": " << GetErrorText();
                EXPECT_STREQ(wants[k], out.Str()) << context;
            } else {
                EXPECT_EQ(ERR_INVALID_DATA_TYPE, rc) << context;
            }
            ClearError();
        }
    }
}

// Every row of a statement on db, columns joined by "|".
std::vector<std::string> RowsOf(KVDB& db, const std::string& sql, int columns) {
    std::vector<std::string> rows;
    if (db.Open(sql.c_str(), 1)) return {std::string("error: ") + GetErrorText()};
    while (db.GetNext() == 0) {
        std::string row;
        for (int c = 1; c <= columns; ++c) {
            KVSTRING v;
            db.GetColumn(c, v);
            row += (c > 1 ? "|" : "") + std::string(v.Str());
        }
        rows.push_back(row);
    }
    ClearError();
    db.Close();
    return rows;
}

TEST_F(KindsTest, CraftedNamesStayNames) {
    // Claim: a column named like a date literal, with quotes, brackets or
    // the byte 0xFF, or named by a reserved word of a dialect, is written by
    // SqlName so that it is that column on every kind: a WHERE on it matches
    // its own rows only, an UPDATE and a DELETE touch nothing else.
    const std::vector<std::string> common = {"dt'1'OR'1'", "dt'1-1-1'", "[x]", "a]b", "O'Brien", "say \"hi\"",
                                             "a`b", "x\xFFy", "NULL", "USER", "SELECT", "Select", "CURRENT"};
    const std::vector<std::string> servers = {"CURRENT_DATE", "current_time", "SYSDATE", "ROWNUM", "LEVEL", "UID"};
    tbytest::TempDir dir;
    int serial = 0;
    for (int k = 0; k < 3; ++k) {
        KVDB& db = k == 0 ? dbase_ : k == 1 ? db2_ : oracle_;
        std::vector<std::string> names = common;
        if (k > 0) names.insert(names.end(), servers.begin(), servers.end());
        for (const std::string& name : names) {
            std::string context = std::string(k == 0 ? "dBASE" : k == 1 ? "DB2/2" : "Oracle7") + ", '" + name + "'";
            KVSTRING quoted;
            ASSERT_EQ(0, db.SqlName(name.c_str(), quoted)) << context << ": " << GetErrorText();
            std::string q = quoted.Str();
            std::string table;
            if (k == 0) {
                // dBASE fields take such names only from a file: the
                // table is made with a plain name, then its descriptor renamed.
                table = dir.file("CRAFT" + std::to_string(++serial));
                ASSERT_EQ(0, db.Execute(("CREATE TABLE " + table + " (K CHAR(5), F CHAR(20))").c_str()))
                    << GetErrorText();
                std::string bytes = tbytest::ReadFileBytes(table + ".DBF");
                ASSERT_LE(name.size(), 11u) << context;
                bytes.replace(64, 11, std::string(11, '\0'));
                bytes.replace(64, name.size(), name);
                ASSERT_TRUE(tbytest::WriteFileBytes(table + ".DBF", bytes));
            } else {
                table = "CRAFT" + std::to_string(++serial);
                KVSTRING def;
                ASSERT_EQ(0, db.ColumnDefinition(def, name.c_str(), DATATYPE_STRING, 20, 0, 1)) << context;
                ASSERT_EQ(0, db.Execute(("CREATE TABLE " + table + " (K CHAR(5), " + def.Str() + ")").c_str()))
                    << context << ": " << GetErrorText();
            }
            for (const char* row : {"('a', 'x')", "('b', 'y')", "('c', NULL)"})
                ASSERT_EQ(0, db.Execute(("INSERT INTO " + table + " (K, " + q + ") VALUES " + row).c_str()))
                    << context << ": " << GetErrorText();
            EXPECT_EQ((std::vector<std::string>{"a|x"}),
                      RowsOf(db, "SELECT K, " + q + " FROM " + table + " WHERE " + q + " = 'x'", 2))
                << context << " as " << q;
            EXPECT_EQ((std::vector<std::string>{"c"}), RowsOf(db, "SELECT K FROM " + table + " WHERE " + q + " IS NULL", 1))
                << context;
            ASSERT_EQ(0, db.Execute(("UPDATE " + table + " SET " + q + " = 'z' WHERE K = 'b'").c_str()))
                << context << ": " << GetErrorText();
            ASSERT_EQ(0, db.Execute(("DELETE FROM " + table + " WHERE " + q + " = 'x'").c_str()))
                << context << ": " << GetErrorText();
            EXPECT_EQ((std::vector<std::string>{"b|z", "c|"}),
                      RowsOf(db, "SELECT K, " + q + " FROM " + table + " ORDER BY K", 2))
                << context << ": only the row named was deleted, only the one named was changed";
            ClearError();
        }
    }
}

TEST_F(KindsTest, DatesTravelAsEachKindsTextAndReadBack) {
    // Claim: a date written into a column reaches dBASE as 26 characters of
    // text and DB2/2 and Oracle7 through their picture, and every kind reads
    // it back as the same date; NULL reads back as an empty value.
    tbytest::TempDir dir;
    std::string dbf = dir.file("DATES");
    struct Target {
        KVDB* db;
        std::string create;
        std::string table;
        const char* stored;
    } targets[] = {
        {&dbase_, "CREATE TABLE " + dbf + " (D CHAR(26))", dbf, "1994-05-06 07:08:09.100000"},
        {&db2_, "CREATE TABLE DATES (D TIMESTAMP)", "DATES", "1994-05-06 07:08:09.100000"},
        {&oracle_, "CREATE TABLE DATES (D DATE)", "DATES", "1994-05-06 07:08:09.100000"},
    };
    KVDATE date;
    date.Set(1994, 5, 6, 7, 8, 9, 10);
    for (Target& t : targets) {
        SCOPED_TRACE(t.create);
        ASSERT_EQ(0, t.db->Execute(t.create.c_str())) << GetErrorText();
        ASSERT_EQ(0, t.db->Open(("SELECT D FROM " + t.table).c_str(), 0)) << GetErrorText();
        KVDATE empty;
        for (const KVDATE* v : {&date, &empty}) {
            ASSERT_EQ(0, t.db->NewRow()) << GetErrorText();
            ASSERT_EQ(0, t.db->SetColumn(1, *v)) << GetErrorText();
            ASSERT_EQ(0, t.db->SaveRow()) << GetErrorText();
        }
        t.db->Close();
        ASSERT_EQ(0, t.db->Open(("SELECT D FROM " + t.table).c_str(), 1)) << GetErrorText();
        ASSERT_EQ(0, t.db->GetNext());
        KVSTRING stored;
        ASSERT_EQ(0, t.db->GetColumn(1, stored));
        EXPECT_STREQ(t.stored, stored.Str()) << "the text in the column";
        KVDATE back;
        ASSERT_EQ(0, t.db->GetColumn(1, back)) << GetErrorText();
        EXPECT_EQ(0, back.Compare(date)) << back.Str() << " read back";
        ASSERT_EQ(0, t.db->GetNext());
        KVDATE null("1/1/2000");
        ASSERT_EQ(0, t.db->GetColumn(1, null));
        EXPECT_TRUE(null.IsNull()) << "NULL empties the value";
        EXPECT_EQ(ERR_END_OF_FILE, t.db->GetNext()) << "past the end";
        t.db->Close();
    }
}

TEST_F(KindsTest, DatesOfEveryYearRoundTripThroughEachKind) {
    // Claim: the years 1, 50, 99, 100 and 9999, written as text with four
    // digits, are those years after a trip through a dBASE D field, a dBASE
    // date-time column and each server's date column, through both the
    // pending row and an SQL literal.
    tbytest::TempDir dir;
    std::string dbf = dir.file("YEARS");
    struct Target {
        KVDB* db;
        std::string create;
        std::string table;
    } targets[] = {
        {&dbase_, "CREATE TABLE " + dbf + " (K NUMERIC(3,0), D DATE, T CHAR(26))", dbf},
        {&db2_, "CREATE TABLE YEARS (K DECIMAL(3,0), D TIMESTAMP, T TIMESTAMP)", "YEARS"},
        {&oracle_, "CREATE TABLE YEARS (K NUMBER(3,0), D DATE, T DATE)", "YEARS"},
    };
    const char* const texts[] = {"1/25/0001", "2/28/0050", "12/31/0099", "1/1/0100", "12/31/9999"};
    const long years[] = {1, 50, 99, 100, 9999};
    for (Target& t : targets) {
        SCOPED_TRACE(t.create);
        ASSERT_EQ(0, t.db->Execute(t.create.c_str())) << GetErrorText();
        ASSERT_EQ(0, t.db->Open(("SELECT K, D, T FROM " + t.table).c_str(), 0)) << GetErrorText();
        for (long i = 0; i < 5; ++i) {
            KVDATE date(texts[i]);
            ASSERT_EQ(0, t.db->NewRow()) << GetErrorText();
            ASSERT_EQ(0, t.db->SetColumn(1, KVNUMBER(std::to_string(i).c_str())));
            ASSERT_EQ(0, t.db->SetColumn(2, date)) << GetErrorText();
            ASSERT_EQ(0, t.db->SetColumn(3, date)) << GetErrorText();
            ASSERT_EQ(0, t.db->SaveRow()) << GetErrorText();
        }
        t.db->Close();
        for (long i = 0; i < 5; ++i) {
            KVDATE date(texts[i]);
            KVSTRING literal;
            ASSERT_EQ(0, t.db->SqlValue(date, literal));
            std::string insert = "INSERT INTO " + t.table + " (K, D, T) VALUES (" + std::to_string(10 + i) + ", " +
                                 literal.Str() + ", " + literal.Str() + ")";
            ASSERT_EQ(0, t.db->Execute(insert.c_str())) << GetErrorText();
        }
        ASSERT_EQ(0, t.db->Open(("SELECT K, D, T FROM " + t.table + " ORDER BY K").c_str(), 1)) << GetErrorText();
        for (long row = 0; row < 10; ++row) {
            ASSERT_EQ(0, t.db->GetNext()) << GetErrorText();
            KVDATE written(texts[row % 5]);
            for (long col = 2; col <= 3; ++col) {
                KVDATE back;
                ASSERT_EQ(0, t.db->GetColumn(col, back)) << GetErrorText();
                EXPECT_EQ(written.Int(), back.Int()) << texts[row % 5] << " in column " << col << ", row " << row;
                EXPECT_EQ(years[row % 5], back.Year()) << texts[row % 5];
            }
        }
        t.db->Close();
    }
}

TEST_F(KindsTest, NumbersKeepTheirDigitsThroughEachKind) {
    // Claim: numbers of 19 digits reach each kind and come back digit for
    // digit as KVNUMBER values, through the pending row and an SQL literal.
    tbytest::TempDir dir;
    std::string dbf = dir.file("AMOUNTS");
    struct Target {
        KVDB* db;
        std::string table;
    } targets[] = {{&dbase_, dbf}, {&db2_, "AMOUNTS"}, {&oracle_, "AMOUNTS"}};
    const char* const values[] = {"12345678901234567.25", "-9876543210987654.32", "99999999999999.99", ".05"};
    for (Target& t : targets) {
        SCOPED_TRACE(t.table);
        KVSTRING k, v;
        ASSERT_EQ(0, t.db->ColumnDefinition(k, "K", DATATYPE_NUMBER, 0, 0, 1));
        ASSERT_EQ(0, t.db->ColumnDefinition(v, "V", DATATYPE_NUMBER, 0, 2, 1));
        std::string create = "CREATE TABLE " + t.table + " (" + k.Str() + ", " + v.Str() + ")";
        ASSERT_EQ(0, t.db->Execute(create.c_str())) << GetErrorText();
        ASSERT_EQ(0, t.db->Open(("SELECT K, V FROM " + t.table).c_str(), 0)) << GetErrorText();
        for (long i = 0; i < 4; ++i) {
            ASSERT_EQ(0, t.db->NewRow()) << GetErrorText();
            ASSERT_EQ(0, t.db->SetColumn(1, KVNUMBER(std::to_string(i).c_str())));
            ASSERT_EQ(0, t.db->SetColumn(2, KVNUMBER(values[i]))) << GetErrorText();
            ASSERT_EQ(0, t.db->SaveRow()) << GetErrorText();
        }
        t.db->Close();
        for (long i = 0; i < 4; ++i) {
            KVSTRING literal;
            ASSERT_EQ(0, t.db->SqlValue(KVNUMBER(values[i]), literal));
            std::string insert = "INSERT INTO " + t.table + " (K, V) VALUES (" + std::to_string(10 + i) + ", " +
                                 literal.Str() + ")";
            ASSERT_EQ(0, t.db->Execute(insert.c_str())) << GetErrorText();
        }
        ASSERT_EQ(0, t.db->Open(("SELECT V FROM " + t.table + " ORDER BY K").c_str(), 1)) << GetErrorText();
        for (long row = 0; row < 8; ++row) {
            ASSERT_EQ(0, t.db->GetNext()) << GetErrorText();
            KVNUMBER back;
            ASSERT_EQ(0, t.db->GetColumn(1, back)) << GetErrorText();
            EXPECT_STREQ(values[row % 4], back.Str()) << "row " << row;
        }
        t.db->Close();
    }
}

TEST_F(KindsTest, ColumnsPendingRowsAndTheEnds) {
    // Claim: a long text arriving in pieces reads as one value without its
    // trailing blanks; a pending row on an empty result is row 1; GetLast on
    // an empty result gives 200; Open refuses a second statement, and a
    // failed statement's message carries its SQL text; 101 for a value of no
    // known type.
    ASSERT_EQ(0, db2_.Execute("CREATE TABLE NOTES (N LONG VARCHAR, K CHAR(4))")) << GetErrorText();
    ASSERT_EQ(0, db2_.Open("SELECT N, K FROM NOTES", 0));
    EXPECT_EQ(ERR_END_OF_FILE, db2_.GetLast()) << "an empty result";
    ClearError();
    ASSERT_EQ(0, db2_.NewRow()) << GetErrorText();
    std::string text = std::string(9000, 'a') + std::string(9000, 'b') + std::string(5000, 'c') + "   ";
    ASSERT_EQ(0, db2_.SetColumn(1, KVSTRING(text.c_str())));
    ASSERT_EQ(0, db2_.SaveRow()) << GetErrorText();
    long row = 0;
    ASSERT_EQ(0, db2_.GetRowNumber(row));
    EXPECT_EQ(1, row) << "the pending row of an empty result is row 1";
    EXPECT_EQ(201, db2_.Open("SELECT N FROM NOTES", 1)) << "one statement at a time";
    ASSERT_EQ(0, db2_.GetFirst());
    KVSTRING back;
    ASSERT_EQ(0, db2_.GetColumn(1, back));
    EXPECT_EQ(text.substr(0, text.size() - 3), back.Str()) << "three pieces, trailing blanks removed";
    KVNUMBER k("5");
    ASSERT_EQ(0, db2_.GetColumn(2, k));
    EXPECT_TRUE(k.IsNull()) << "NULL empties a number too";
    class Odd : public KVSTRING {
        short Type() const override { return 9; }
    } odd;
    EXPECT_EQ(ERR_INVALID_DATA_TYPE, db2_.GetColumn(1, odd));
    EXPECT_EQ(ERR_INVALID_DATA_TYPE, db2_.SetColumn(1, odd));
    db2_.Close();
    EXPECT_EQ(-204, db2_.Open("SELECT * FROM NOSUCH", 0));
    EXPECT_NE(nullptr, std::strstr(GetErrorText(), "\n\nSELECT * FROM NOSUCH")) << GetErrorText();
    EXPECT_EQ(0, db2_.statement) << "a failed open leaves no statement";
}

// A clock that answers the moments of a list in turn.
class SteppingClock : public os::Clock {
public:
    explicit SteppingClock(std::vector<os::DateTime> moments) : moments_(std::move(moments)) {}
    os::DateTime Now() const override { return moments_[next_ < moments_.size() - 1 ? next_++ : next_]; }

private:
    std::vector<os::DateTime> moments_;
    mutable size_t next_ = 0;
};

using TimingTest = DbFixture;

TEST_F(TimingTest, EachStepIsAnnouncedAndTimedInWholeSeconds) {
    // Claim: the timing test announces the open, count and read steps and
    // shows each one's whole seconds, counting on across midnight.
    tbytest::TempDir dir;
    ASSERT_EQ(0, mgr_.Init());
    qe::HCONN c = qe::Connect(("DSN=QEDBF;DB=" + dir.path() + ";").c_str());
    ASSERT_NE(0, c) << qe::LastMessage();
    for (const char* sql : {"CREATE TABLE STRESSTE (ID NUMERIC(5,0),NAME CHAR(10))",
                            "INSERT INTO STRESSTE (ID,NAME) VALUES (1,'a')", "INSERT INTO STRESSTE (ID,NAME) VALUES (2,'b')",
                            "INSERT INTO STRESSTE (ID,NAME) VALUES (3,'c')"}) {
        qe::HSTMT st = qe::Execute(c, sql);
        ASSERT_NE(0, st) << sql << ": " << qe::LastMessage();
        qe::EndStatement(st);
    }
    qe::Disconnect(c);
    SteppingClock clock({{2026, 1, 1, 23, 59, 58, 0}, {2026, 1, 2, 0, 0, 1, 0}, {2026, 1, 2, 0, 0, 1, 0},
                         {2026, 1, 2, 0, 0, 1, 0}, {2026, 1, 2, 0, 0, 1, 0}, {2026, 1, 2, 0, 1, 5, 0}});
    os::ScopedClock installed(&clock);
    tbytest::BoxRecorder boxes;
    EXPECT_EQ(0, TestDBTiming(dir.file("STRESSTE.DBF").c_str())) << GetErrorText();
    std::vector<std::string> shown;
    for (const pm::MessageBoxRequest& r : boxes.boxes) shown.push_back(r.text);
    EXPECT_EQ((std::vector<std::string>{"Click Ok to start open test...", "Opened sql statement in 3 seconds",
                                        "Click Ok to start row count test...", "Get row count 3 in 0 seconds",
                                        "Click Ok to start read test...", "Read 3 records in 64 seconds"}),
              shown);
}

} // namespace
