// One table's life on each kind of data source, through KVDB alone: made
// with the table layer's DDL (column definitions, then the kind's key
// statements), filled through pending rows, read back, a row selected again
// by its values FOR UPDATE OF and written back as the record cursor does it,
// deleted the same way; then the catalogs, read with the attach's own
// statements, describe the table as it was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "data/db.h"
#include "platform/qe/dbffile.h"
#include "platform/qe/dbmdriver.h"
#include "platform/qe/oradriver.h"
#include "platform/qe/qe.h"
#include "tests/data/dbfixture.h"

namespace {

// A column of the table definition.
struct Column {
    const char* name;
    short type;
    long width, scale, nullable;
};

const Column kColumns[] = {
    {"ID", DATATYPE_NUMBER, 32, 0, 0},   {"NAME", DATATYPE_STRING, 20, 0, 0},  {"AMOUNT", DATATYPE_NUMBER, 32, 2, 1},
    {"ORDERED", DATATYPE_DATE, 32, 0, 1}, {"NOTES", DATATYPE_STRING, 0, 0, 1}, {"PICTURE", DATATYPE_BINARY, 32, 0, 1},
};
constexpr int kColumnCount = 6;

// The rows put in, as the values' texts (edit forms), column by column.
const char* const kRows[][kColumnCount] = {
    {"1", "Adams", "10.5", "5/6/1994 7:8:9.10", "first note", "0A1B"},
    {"2", "O'Brien", "-2.25", "", "", ""},
    {"3", "Clark", "", "1/1/2000 12:0:0.00", "a longer note", "FF00"},
};

// A key: name, type (3 primary, 1 unique, 0 duplicates) and segments.
struct Key {
    const char* name;
    int type;
    std::vector<std::pair<const char*, bool>> segments;  // column, descending
};

const Key kKeys[] = {
    {"PK", 3, {{"ID", false}}},
    {"BYNAME", 1, {{"NAME", false}}},
    {"BYDATE", 0, {{"ORDERED", true}, {"AMOUNT", false}}},
};

// What each kind must show of the table.
struct Expected {
    DataSourceKind kind;
    std::vector<std::string> login;
    long duplicate;                        // the native code of a duplicate key
    std::vector<std::string> tables;       // the catalog's listing that holds the table
    std::vector<std::string> columns;      // the catalog's columns
    std::vector<std::string> indexes;      // the catalog's keys
};

std::unique_ptr<KVSTRING> Value(short type, const char* text) {
    KVSTRING* v = nullptr;
    KVSTRING::Create(&v, type, 0);
    v->Str(text);
    return std::unique_ptr<KVSTRING>(v);
}

std::string EditText(const KVSTRING& v) {
    KVSTRING out;
    v.ToEditString(out);
    return out.Str();
}

class LifeTest : public tbytest::DbFixture {
protected:
    // Every row of a query, columns read as texts and joined by "|".
    std::vector<std::string> Rows(KVDB& db, const std::string& sql) {
        std::vector<std::string> rows;
        EXPECT_EQ(0, db.Open(sql.c_str(), 1)) << sql << ": " << GetErrorText();
        long rc;
        while ((rc = db.GetNext()) == 0) {
            std::string row;
            long count = qe::ColumnCount(db.statement);
            for (long c = 1; c <= count; ++c) {
                KVSTRING v;
                db.GetColumn(c, v);
                row += (c > 1 ? "|" : "") + std::string(v.IsNull() ? "NULL" : v.Str());
            }
            rows.push_back(row);
        }
        EXPECT_EQ(ERR_END_OF_FILE, rc) << sql << ": " << GetErrorText();
        ClearError();
        db.Close();
        return rows;
    }
    std::string Literal(KVDB& db, const char* text) {
        KVSTRING out;
        EXPECT_EQ(0, db.SqlValue(KVSTRING(text), out));
        return out.Str();
    }
    void Life(const Expected& e);
    tbytest::TempDir appDir_;  // the application file's directory, for dBASE tables
};

// The WHERE text that finds a row again by its values, as the record cursor
// builds it: every column but long text and bytes, IS NULL for an empty one.
std::string WhereOf(KVDB& db, const std::vector<std::unique_ptr<KVSTRING>>& values) {
    std::string where;
    for (int i = 0; i < kColumnCount; ++i) {
        const Column& c = kColumns[i];
        if ((c.type == DATATYPE_STRING && (c.width < 1 || c.width > 254)) || c.type == DATATYPE_BINARY) continue;
        KVSTRING literal;
        EXPECT_EQ(0, db.SqlValue(*values[i], literal));
        where += std::string(where.empty() ? "" : " AND ") + c.name + (values[i]->IsNull() ? " IS " : " = ") +
                 literal.Str();
    }
    return where;
}

void LifeTest::Life(const Expected& e) {
    KVDB db;
    ASSERT_EQ(0, ConnectKind(db, e.kind, e.login)) << GetErrorText();
    const bool dbase = e.kind == DATASOURCE_DBASE, rowid = e.kind != DATASOURCE_DB2;

    // The physical name: the owner prefix, then the name.
    std::string table;
    if (dbase) {
        table = appDir_.path() + "/ORDERS";
    } else {
        std::string ask = e.kind == DATASOURCE_DB2 ? std::string("SELECT USER FROM ") + mgr_.GetSystemSchema() +
                                                         ".SYSTABLES"
                                                   : "SELECT USER FROM ALL_TABLES";
        ASSERT_EQ(0, db.Open(ask.c_str(), 0));
        ASSERT_EQ(0, db.GetFirst()) << GetErrorText();
        KVSTRING user;
        db.GetColumn(1, user);
        db.Close();
        EXPECT_STREQ("CLERK", user.Str()) << "the user id";
        table = std::string(user.Str()) + ".ORDERS";
    }
    std::string owner = dbase ? "" : "CLERK", physical = dbase ? table : "CLERKORDERS";

    // CREATE TABLE, then one statement per key in the kind's dialect.
    std::string create = "CREATE TABLE " + table + " (";
    for (int i = 0; i < kColumnCount; ++i) {
        const Column& c = kColumns[i];
        KVSTRING def;
        ASSERT_EQ(0, db.ColumnDefinition(def, c.name, c.type, c.width, c.scale, c.nullable));
        create += (i ? "," : "") + std::string(def.Str());
    }
    ASSERT_EQ(0, db.Execute((create + ")").c_str())) << GetErrorText();
    for (const Key& k : kKeys) {
        std::string name = dbase ? k.name : physical + "_" + k.name, sql;
        bool alter = !dbase && (k.type == 3 || (k.type == 1 && e.kind == DATASOURCE_ORACLE));
        if (dbase) sql = std::string(k.type ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + name + " ON " + table;
        else if (k.type == 3 && e.kind == DATASOURCE_DB2) sql = "ALTER TABLE " + table + " PRIMARY KEY";
        else if (alter) sql = "ALTER TABLE " + table + " ADD CONSTRAINT " + name + (k.type == 3 ? " PRIMARY KEY" : " UNIQUE");
        else sql = std::string(k.type ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + name + " ON " + table;
        sql += " (";
        for (size_t s = 0; s < k.segments.size(); ++s)
            sql += std::string(s ? "," : "") + k.segments[s].first + (k.segments[s].second && !alter ? " DESC" : "");
        ASSERT_EQ(0, db.Execute((sql + ")").c_str())) << sql << ": " << GetErrorText();
    }

    // Rows in through pending rows.
    ASSERT_EQ(0, db.Open(("SELECT * FROM " + table).c_str(), 0)) << GetErrorText();
    for (const auto& row : kRows) {
        ASSERT_EQ(0, db.NewRow()) << GetErrorText();
        for (int i = 0; i < kColumnCount; ++i)
            ASSERT_EQ(0, db.SetColumn(i + 1, *Value(kColumns[i].type, row[i]))) << kColumns[i].name << ": "
                                                                                  << GetErrorText();
        ASSERT_EQ(0, db.SaveRow()) << GetErrorText();
    }
    ASSERT_EQ(0, db.NewRow());
    for (int i = 0; i < 2; ++i) db.SetColumn(i + 1, *Value(kColumns[i].type, i ? "Adams" : "4"));
    EXPECT_EQ(e.duplicate, db.SaveRow()) << "a second Adams breaks the unique key: " << GetErrorText();
    ClearError();
    db.Close();

    // Read back, each value in its own class.
    std::string list = "ID,NAME,AMOUNT,ORDERED,NOTES,PICTURE";
    ASSERT_EQ(0, db.Open(("SELECT " + list + " FROM " + table + " ORDER BY ID").c_str(), 1));
    for (const auto& row : kRows) {
        ASSERT_EQ(0, db.GetNext()) << GetErrorText();
        for (int i = 0; i < kColumnCount; ++i) {
            auto v = Value(kColumns[i].type, "");
            ASSERT_EQ(0, db.GetColumn(i + 1, *v));
            EXPECT_EQ(EditText(*Value(kColumns[i].type, row[i])), EditText(*v)) << kColumns[i].name;
        }
    }
    EXPECT_EQ(ERR_END_OF_FILE, db.GetNext());
    ClearError();
    db.Close();

    // Row 2 selected again by the values read, FOR UPDATE OF its columns.
    std::vector<std::unique_ptr<KVSTRING>> original;
    for (int i = 0; i < kColumnCount; ++i) original.push_back(Value(kColumns[i].type, kRows[1][i]));
    std::string lock = "SELECT " + list + (rowid ? ",ROWID" : "") + " FROM " + table + " WHERE " +
                       WhereOf(db, original) + " FOR UPDATE OF " + list;
    ASSERT_EQ(0, db.Open(lock.c_str(), 0)) << GetErrorText();
    ASSERT_EQ(0, db.GetFirst()) << lock << ": the row is found by its values";
    for (int i = 0; i < kColumnCount; ++i) {
        auto v = Value(kColumns[i].type, "");
        db.GetColumn(i + 1, *v);
        EXPECT_EQ(EditText(*original[i]), EditText(*v)) << "checked after fetching: " << kColumns[i].name;
    }
    // Changed and posted through that statement (dBASE: deleted through it,
    // then inserted anew).
    std::vector<std::unique_ptr<KVSTRING>> changed;
    const char* edits[] = {"2", "O'Brien-Smith", "99.75", "12/31/1999 23:59:59.99", "now a note", "00FF"};
    for (int i = 0; i < kColumnCount; ++i) changed.push_back(Value(kColumns[i].type, edits[i]));
    if (dbase) {
        ASSERT_EQ(0, db.DeleteRow()) << GetErrorText();
        std::string names, literals;
        for (int i = 0; i < kColumnCount; ++i) {
            KVSTRING lit;
            ASSERT_EQ(0, db.SqlValue(*changed[i], lit));
            names += std::string(i ? "," : "") + kColumns[i].name;
            literals += std::string(i ? "," : "") + lit.Str();
        }
        KVDB insert;
        ASSERT_EQ(0, insert.Connect("DSN=QEDBF;"));
        EXPECT_EQ(0, insert.Execute(("INSERT INTO " + table + " (" + names + ") VALUES (" + literals + ")").c_str()))
            << GetErrorText();
        insert.Disconnect();
    } else {
        for (int i = 0; i < kColumnCount; ++i) ASSERT_EQ(0, db.SetColumn(i + 1, *changed[i])) << GetErrorText();
        ASSERT_EQ(0, db.SaveRow()) << "a positioned update of the locked row: " << GetErrorText();
    }
    db.Close();

    // Deleted as the cursor deletes: selected again by its values, checked,
    // deleted through that statement.
    std::string find = "SELECT " + list + (rowid ? ",ROWID" : "") + " FROM " + table + " WHERE " + WhereOf(db, changed);
    ASSERT_EQ(0, db.Open(find.c_str(), 0)) << GetErrorText();
    ASSERT_EQ(0, db.GetFirst()) << find << ": the changed row is there";
    auto notes = Value(DATATYPE_STRING, "");
    db.GetColumn(5, *notes);
    EXPECT_STREQ("now a note", notes->Str()) << "the change was written";
    ASSERT_EQ(0, db.DeleteRow()) << GetErrorText();
    db.Close();
    EXPECT_EQ((std::vector<std::string>{"1|Adams", "3|Clark"}),
              Rows(db, "SELECT ID,NAME FROM " + table + " ORDER BY ID"));

    // The catalogs describe the table as it was made.
    if (dbase) {
        ASSERT_EQ(0, db.GetColumns((table + ".DBF").c_str())) << GetErrorText();
        std::vector<std::string> columns;
        while (db.GetNext() == 0) {
            std::string row;
            for (long c : {4, 6, 7, 10, 11}) {
                KVSTRING v;
                db.GetColumn(c, v);
                row += std::string(row.empty() ? "" : "|") + v.Str();
            }
            columns.push_back(row);
        }
        ClearError();
        db.Close();
        EXPECT_EQ(e.columns, columns) << "name, length, type code, scale, nullable";
    } else if (e.kind == DATASOURCE_DB2) {
        std::string schema = mgr_.GetSystemSchema();
        std::string of = " WHERE TBNAME=" + Literal(db, "ORDERS") + " AND TBCREATOR=" + Literal(db, "CLERK");
        EXPECT_EQ(e.tables, Rows(db, "SELECT CREATOR, NAME FROM " + schema + ".SYSTABLES WHERE TYPE='T' AND CREATOR=" +
                                         Literal(db, "CLERK")));
        EXPECT_EQ(e.columns, Rows(db, "SELECT NAME, COLTYPE, CODEPAGE, LENGTH, SCALE, NULLS, REMARKS, COLNO FROM " +
                                          schema + ".SYSCOLUMNS" + of + " ORDER BY COLNO"));
        std::vector<std::string> indexes = Rows(db, "SELECT NAME, UNIQUERULE, COLNAMES FROM " + schema + ".SYSINDEXES" + of);
        std::sort(indexes.begin(), indexes.end());
        EXPECT_EQ(e.indexes, indexes);
    } else {
        std::string of = " WHERE TABLE_NAME=" + Literal(db, "ORDERS") + " AND ";
        EXPECT_EQ(e.tables, Rows(db, "SELECT OWNER, TABLE_NAME FROM ALL_TABLES WHERE OWNER=" + Literal(db, "CLERK")));
        EXPECT_EQ(e.columns, Rows(db, "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_SCALE, NULLABLE, COLUMN_ID FROM "
                                      "ALL_TAB_COLUMNS" + of + "OWNER=" + Literal(db, "CLERK") + " ORDER BY COLUMN_ID"));
        std::vector<std::string> indexes;
        for (const std::string& index : Rows(db, "SELECT INDEX_NAME, UNIQUENESS FROM ALL_INDEXES" + of +
                                                     "TABLE_OWNER=" + Literal(db, "CLERK") + " ORDER BY INDEX_NAME")) {
            std::string name = index.substr(0, index.find('|'));
            std::string primary = Rows(db, "SELECT CONSTRAINT_TYPE FROM ALL_CONSTRAINTS WHERE CONSTRAINT_TYPE='P' AND "
                                           "TABLE_NAME=" + Literal(db, "ORDERS") + " AND OWNER=" + Literal(db, "CLERK") +
                                           " AND CONSTRAINT_NAME=" + Literal(db, name.c_str()))
                                      .empty()
                                      ? ""
                                      : "|P";
            std::string segments;
            for (const std::string& col : Rows(db, "SELECT COLUMN_NAME FROM ALL_IND_COLUMNS" + of + "TABLE_OWNER=" +
                                                       Literal(db, "CLERK") + " AND INDEX_NAME=" +
                                                       Literal(db, name.c_str()) + " ORDER BY COLUMN_POSITION"))
                segments += "+" + col;
            indexes.push_back(index + primary + "|" + segments);
        }
        EXPECT_EQ(e.indexes, indexes);
    }
    // A name with a quote finds nothing and changes no statement.
    std::string probe = dbase ? "" : e.kind == DATASOURCE_DB2
                                         ? "SELECT NAME FROM " + std::string(mgr_.GetSystemSchema()) +
                                               ".SYSTABLES WHERE NAME=" + Literal(db, "X' OR '1'='1")
                                         : "SELECT TABLE_NAME FROM ALL_TABLES WHERE TABLE_NAME=" +
                                               Literal(db, "X' OR '1'='1");
    if (!probe.empty()) {
        EXPECT_TRUE(Rows(db, probe).empty()) << probe;
    }
    db.Disconnect();
}

TEST_F(LifeTest, DBaseTable) {
    // Claim: a dBASE table lives its whole life through KVDB: unique indexes
    // refuse a duplicate, the edited row is rewritten by delete and insert,
    // and the column catalog describes the file as it was made.
    Life({DATASOURCE_DBASE,
          {},
          qe::dbf::DBF_ERR_DUPLICATE,
          {},
          {"ID|20|3|0|1", "NAME|21|1|0|1", "AMOUNT|20|3|2|1", "ORDERED|27|1|0|1", "NOTES|10|100|0|1",
           "PICTURE|10|100|0|1"},
          {}});
}

TEST_F(LifeTest, Db2Table) {
    // Claim: a DB2/2 table lives its whole life through KVDB, and SYSTABLES,
    // SYSCOLUMNS and SYSINDEXES describe it as it was made.
    Life({DATASOURCE_DB2,
          {"SAMPLE", "clerk", "secret"},
          qe::DBM_SQLCODE_DUPLICATE_KEY,
          {"CLERK|ORDERS"},
          {"ID|DECIMAL|0|19|0|N|NULL|0", "NAME|CHAR|1208|20|0|N|NULL|1", "AMOUNT|DECIMAL|0|19|2|Y|NULL|2",
           "ORDERED|TIMESTMP|0|10|0|Y|NULL|3", "NOTES|LONGVAR|1208|32700|0|Y|NULL|4",
           "PICTURE|LONGVAR|0|32700|0|Y|NULL|5"},
          {"CLERKORDERS_BYDATE|D|-ORDERED+AMOUNT", "CLERKORDERS_BYNAME|U|+NAME", "SQL000000000000001|P|+ID"}});
}

TEST_F(LifeTest, OracleTable) {
    // Claim: an Oracle7 table lives its whole life through KVDB (ROWID in
    // the re-selects), and ALL_TABLES, ALL_TAB_COLUMNS, ALL_INDEXES,
    // ALL_CONSTRAINTS and ALL_IND_COLUMNS describe it as it was made.
    Life({DATASOURCE_ORACLE,
          {"", "clerk", ""},
          qe::ORA_UNIQUE_CONSTRAINT,
          {"CLERK|ORDERS"},
          {"ID|NUMBER|22|0|N|1", "NAME|CHAR|20|NULL|N|2", "AMOUNT|NUMBER|22|2|Y|3", "ORDERED|DATE|7|NULL|Y|4",
           "NOTES|LONG|0|NULL|Y|5", "PICTURE|LONG RAW|0|NULL|Y|6"},
          {"CLERKORDERS_BYDATE|NONUNIQUE|+ORDERED+AMOUNT", "CLERKORDERS_BYNAME|UNIQUE|+NAME",
           "CLERKORDERS_PK|UNIQUE|P|+ID"}});
}

} // namespace
