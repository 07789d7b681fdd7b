// The fixture of the table tests: a new application file on a headless
// desktop (the object store's fixture), private data sources with a
// connection manager whose logins a stand-in answers, message boxes
// answered by a recorder, and helpers that read tables back through the
// library.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/table.h"
#include "platform/os/file.h"
#include "platform/qe/qe.h"
#include "tests/data/dbfixture.h"
#include "tests/shell/database_fixture.h"
#include "tests/support/boxrecorder.h"

namespace tabletest {

// A column as the tests give it: name, type, length, decimals, nullable.
struct COL {
    const char* name;
    short type;
    long length;
    short decimals;
    short nullable;
};

// Every row of a query on a data source (a connect string), columns as
// texts joined by "|" (NULL for a null); "ERROR: ..." when it cannot run.
inline std::vector<std::string> QueryRows(const char* source, const std::string& sql) {
    KVDB q;
    std::vector<std::string> rows;
    if (q.Connect(source) || q.Open(sql.c_str(), 1)) {
        rows.push_back(std::string("ERROR: ") + GetErrorText());
        ClearError();
        q.Disconnect();
        return rows;
    }
    while (q.GetNext() == 0) {
        std::string row;
        long count = qe::ColumnCount(q.statement);
        for (long c = 1; c <= count; ++c) {
            KVSTRING v;
            q.GetColumn(c, v);
            row += (c > 1 ? "|" : "") + std::string(v.IsNull() ? "NULL" : v.Str());
        }
        rows.push_back(row);
    }
    ClearError();
    q.Close();
    q.Disconnect();
    return rows;
}

class TableTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        dbtest::DatabaseTest::SetUp();
        mgr_.SetPrompt(&prompt_);
        // DB2/2 asks for database, user and password; Oracle7 for server,
        // user and password: each login is asked once.
        prompt_.logins = {{"SAMPLE", "clerk", "secret"}, {"", "clerk", ""}};
    }
    void TearDown() override {
        for (KVTABLE* t : made_) delete t;
        made_.clear();
        dbtest::DatabaseTest::TearDown();
    }

    static const char* SourceOf(DataSourceKind kind) {
        return kind == DATASOURCE_DB2 ? "DSN=QEDBM;" : kind == DATASOURCE_ORACLE ? "DSN=QEOR;" : "DSN=QEDBF;";
    }

    // A new table of the application file on the kind's data source, with
    // the columns; the fixture deletes it.
    KVTABLE* Make(const char* name, DataSourceKind kind, const std::vector<COL>& cols) {
        KVTABLE* t = nullptr;
        EXPECT_EQ(0, KVTABLE::New(&t, name, db)) << GetErrorText();
        if (!t) return nullptr;
        made_.push_back(t);
        t->dataSource.Str(SourceOf(kind));
        for (const COL& c : cols)
            EXPECT_EQ(0, t->AddColumn(c.name, "", c.type, c.length, c.decimals, c.nullable, "", "", "", ""))
                << GetErrorText();
        return t;
    }
    // "Orders" with a column of every type and a key of each type.
    KVTABLE* MakeAllTypes(DataSourceKind kind) {
        KVTABLE* t = Make("Orders", kind,
                          {{"Order No", 2, 0, 0, 0},
                           {"Customer", 1, 30, 0, 0},
                           {"Amount", 2, 0, 2, 1},
                           {"Ordered", 3, 0, 0, 1},
                           {"Notes", 1, 0, 0, 1},
                           {"Picture", 4, 0, 0, 1}});
        t->AddKey("PK", KEYTYPE_PRIMARY);
        t->AddKeySegment("PK", "Order No", 0);
        t->AddKey("ByCustomer", KEYTYPE_UNIQUE);
        t->AddKeySegment("ByCustomer", "Customer", 0);
        t->AddKey("ByDate", KEYTYPE_DUPLICATE);
        t->AddKeySegment("ByDate", "Ordered", 1);
        t->AddKeySegment("ByDate", "Amount", 0);
        return t;
    }
    // Hands a table to the fixture for deleting.
    KVTABLE* Keep(KVTABLE* t) {
        if (t) made_.push_back(t);
        return t;
    }

    std::vector<std::string> Rows(DataSourceKind kind, const std::string& sql) { return QueryRows(SourceOf(kind), sql); }
    // The tables a DB2/2 or Oracle7 catalog lists for the user CLERK; the
    // .DBF files of the application's directory for dBASE.
    std::vector<std::string> Tables(DataSourceKind kind) {
        if (kind == DATASOURCE_DB2)
            return Rows(kind, "SELECT NAME FROM SYSIBM.SYSTABLES WHERE TYPE='T' AND CREATOR='CLERK' ORDER BY NAME");
        if (kind == DATASOURCE_ORACLE)
            return Rows(kind, "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER='CLERK' ORDER BY TABLE_NAME");
        std::vector<std::string> out;
        for (const char* stem : {"ORDERS", "ORDERS1", "ORDERS2", "COPY", "ALLTYPES", "ALLTYPE1"})
            if (os::FileExists((dir.file(stem) + ".DBF").c_str())) out.push_back(stem);
        return out;
    }
    // The record stored for a table.
    std::string Stored(const char* name) {
        KVSTRING rec;
        long rc = db->FindObject(OBJECT_TABLE, name, rec);
        ClearError();
        return rc ? "" : rec.Str();
    }

    tbytest::DataSourceHome home_;
    KVDBMGR mgr_;
    tbytest::StandInPrompt prompt_;
    tbytest::BoxRecorder boxes_;
    std::vector<KVTABLE*> made_;
};

} // namespace tabletest
