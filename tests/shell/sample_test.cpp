// The sample application: its dBASE tables hold their rows, its file lists
// the table definitions (pointing at the tables' directory) and the queries,
// and a second run leaves it as it is.
#include "shell/sample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "platform/os/file.h"
#include "platform/qe/qe.h"
#include "shell/database.h"
#include "tests/support/testsupport.h"

namespace {

// The first column of every row of a select, as text.
std::vector<std::string> Column(qe::HCONN conn, const char* sql) {
    std::vector<std::string> out;
    qe::HSTMT s = qe::Execute(conn, sql);
    if (!s) return {"failed: " + qe::LastMessage()};
    while (qe::FetchNext(s) == 0) {
        const char* text = nullptr;
        qe::GetColumn(s, 1, "", &text);
        out.emplace_back(text ? text : "");
    }
    qe::EndStatement(s);
    return out;
}

TEST(SampleTest, TheSampleApplicationListsItsTablesOverDbaseFiles) {
    // Claim: the sample has three dBASE tables with rows, made through the
    // library, a table definition for each naming its directory and
    // physical table, and three queries; making it again changes nothing.
    ClearError();
    tbytest::DataSourceHome home;
    tbytest::TempDir dir;
    std::string where = dir.file("sample");
    KVSTRING path;
    ASSERT_EQ(0, CreateSampleApplication(where.c_str(), path)) << GetErrorText();
    EXPECT_EQ(where + "/SAMPLE.TBY", path.Str());

    ASSERT_EQ(0, qe::Start());
    qe::HCONN conn = qe::Connect(("DSN=QEDBF;DB=" + where + ";").c_str());
    ASSERT_NE(0, conn) << qe::LastMessage();
    EXPECT_EQ((std::vector<std::string>{"Alder Books", "Cedar Office Supply"}),
              Column(conn, "SELECT NAME FROM CUSTOMER WHERE CITY = 'Boston' ORDER BY NAME"));
    EXPECT_EQ((std::vector<std::string>{"5"}), Column(conn, "SELECT COUNT(*) FROM PRODUCT"));
    EXPECT_EQ((std::vector<std::string>{"1004", "1008"}), Column(conn, "SELECT ORDERID FROM ORDERS WHERE QTY > 10"));
    qe::Disconnect(conn);

    KVDATABASE* db = nullptr;
    ASSERT_EQ(0, KVDATABASE::Open(&db, path.Str())) << GetErrorText();
    EXPECT_STREQ("Sample", db->name.Str());
    std::vector<std::string> tables, queries;
    KVSTRING rec;
    for (long rc = db->GetFirstObject(OBJECT_TABLE, rec); rc == 0; rc = db->GetNextObject(OBJECT_TABLE, rec))
        tables.emplace_back(rec.Str());
    for (long rc = db->GetFirstObject(OBJECT_QUERY, rec); rc == 0; rc = db->GetNextObject(OBJECT_QUERY, rec))
        queries.emplace_back(std::string(rec.Str()).substr(0, std::string(rec.Str()).find('\xFF')));
    ClearError();
    ASSERT_EQ(4u, tables.size()) << "customers, products, orders, shipments";
    EXPECT_EQ(0u, tables[0].find("Customers\xFF" "CUSTOMER\xFF" "DSN=QEDBF;DB=" + where + ";\xFF")) << tables[0];
    EXPECT_NE(std::string::npos, tables[0].find("\xFF" "4\xFF" "CustomerID\xFF")) << "four columns follow";
    EXPECT_EQ((std::vector<std::string>{"Customer list", "Large orders", "Units by customer"}), queries);
    EXPECT_EQ(0, db->file.Close());
    delete db;

    std::string before = tbytest::ReadFileBytes(path.Str());
    KVSTRING again;
    EXPECT_EQ(0, CreateSampleApplication(where.c_str(), again));
    EXPECT_EQ(before, tbytest::ReadFileBytes(path.Str()));
}

TEST(SampleTest, ADirectoryWithASemicolonHoldsTheSampleItself) {
    // Claim: a directory whose name holds ';' (and what looks like a key
    // after it) gets the tables, and the table definitions name it, not the
    // directory its name begins with.
    ClearError();
    tbytest::DataSourceHome home;
    tbytest::TempDir dir;
    const std::string prefix = dir.file("data");
    const std::string where = prefix + ";UID=X";
    ASSERT_EQ(0, os::MakeParentDirectories(prefix + "/"));
    KVSTRING path;
    ASSERT_EQ(0, CreateSampleApplication(where.c_str(), path)) << GetErrorText();
    EXPECT_EQ(where + "/SAMPLE.TBY", path.Str());
    EXPECT_TRUE(std::filesystem::is_empty(prefix)) << "nothing was made in " << prefix;

    KVDATABASE* db = nullptr;
    ASSERT_EQ(0, KVDATABASE::Open(&db, path.Str())) << GetErrorText();
    KVSTRING rec;
    ASSERT_EQ(0, db->GetFirstObject(OBJECT_TABLE, rec)) << GetErrorText();
    EXPECT_EQ(0, db->file.Close());
    delete db;
    // Its third field is the data source.
    const std::string record = rec.Str();
    const size_t name = record.find('\xFF'), physical = record.find('\xFF', name + 1);
    const std::string source = record.substr(physical + 1, record.find('\xFF', physical + 1) - physical - 1);
    ASSERT_EQ(0, qe::Start());
    qe::HCONN conn = qe::Connect(source.c_str());
    ASSERT_NE(0, conn) << source << ": " << qe::LastMessage();
    EXPECT_EQ((std::vector<std::string>{"6"}), Column(conn, "SELECT COUNT(*) FROM CUSTOMER")) << source;
    qe::Disconnect(conn);
}

TEST(SampleTest, TablesOfTheUsersOwnInItsDirectoryAreNeverTouched) {
    // Claim: when the directory holds a table of the sample's name that the
    // sample did not make, the sample is refused with a message naming it,
    // that table keeps its rows, and the tables made before it go again.
    ClearError();
    tbytest::DataSourceHome home;
    tbytest::TempDir dir;
    std::string where = dir.file("mine");
    ASSERT_EQ(0, os::MakeParentDirectories(where + "/"));
    ASSERT_EQ(0, qe::Start());
    qe::HCONN conn = qe::Connect(("DSN=QEDBF;DB=" + where + ";").c_str());
    ASSERT_NE(0, conn) << qe::LastMessage();
    for (const char* sql : {"CREATE TABLE ORDERS (NOTE CHAR(20))", "INSERT INTO ORDERS (NOTE) VALUES ('keep me')"}) {
        qe::HSTMT s = qe::Execute(conn, sql);
        ASSERT_NE(0, s) << sql << ": " << qe::LastMessage();
        qe::EndStatement(s);
    }

    KVSTRING path;
    EXPECT_NE(0, CreateSampleApplication(where.c_str(), path)) << "made over the user's table";
    EXPECT_NE(nullptr, std::strstr(GetErrorText(), "ORDERS")) << GetErrorText();
    ClearError();
    EXPECT_EQ((std::vector<std::string>{"keep me"}), Column(conn, "SELECT NOTE FROM ORDERS"));
    EXPECT_EQ(0u, Column(conn, "SELECT COUNT(*) FROM CUSTOMER").front().rfind("failed", 0))
        << "the sample's own tables went again";
    EXPECT_FALSE(os::FileExists((where + "/SAMPLE.TBY").c_str()));
    qe::Disconnect(conn);
}

} // namespace
