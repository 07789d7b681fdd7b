// Several processes writing one row at once, on every kind of data source:
// no change is lost and none is reported as done without being done.  Each
// child process counts the writes that succeeded; the row's counter must end
// at exactly their sum.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/qe/qe.h"
#include "tests/qe/qetest.h"

namespace {

using namespace qe;

constexpr int kProcesses = 4;
constexpr int kRounds = 150;

struct Source {
    const char* dsn;
    std::string connect;
    const char* create;
    long lockConflict;  // the kind's native code of a write that met another's lock
};

std::vector<Source> Sources(const std::string& dbfDir) {
    return {
        {"QEDBM", "DSN=QEDBM;DB=SHARE;UID=CLERK;LOCKTIMEOUT=20000;", "CREATE TABLE T (ID DECIMAL(5,0),V DECIMAL(9,0))", -913},
        {"QEOR", "DSN=QEOR;SRVR=SHARE;UID=CLERK;LOCKTIMEOUT=20000;", "CREATE TABLE T (ID NUMBER(5,0),V NUMBER(9,0))", 54},
        {"QEDBF", "DSN=QEDBF;DB=" + dbfDir + ";LOCKTIMEOUT=20000;", "CREATE TABLE T (ID NUMERIC(5,0),V NUMERIC(9,0))", QE_ERR_LOCKED},
    };
}

enum Round { Done, Refused, Wrong };

// One round of a child: the counter raised by one UPDATE statement.
Round RaiseByStatement(HCONN c) {
    HSTMT st = Execute(c, "UPDATE T SET V = V + 1 WHERE ID = 0");
    if (!st) return Refused;
    bool ok = RowCount(st) == 1 && LastStatus() == QE_OK;
    EndStatement(st);
    return ok ? Done : Wrong;
}

// One round of a child: the counter read FOR UPDATE, raised and posted
// through the result, as the record cursor writes an edit.
// A refused post must say why: the row changed since it was read, or (on
// the servers) the other writer's lock met this one's read of the row.
Round RaiseThroughResult(HCONN c, long lockConflict) {
    HSTMT st = Execute(c, "SELECT V FROM T WHERE ID = 0 FOR UPDATE OF V");
    if (!st) return Wrong;
    const char* text = nullptr;
    Round round = Wrong;
    if (FetchNext(st) == QE_OK && GetColumn(st, 1, "", &text) == QE_OK) {
        std::string next = std::to_string(std::stol(text) + 1);
        if (SetColumn(st, 1, "", next.c_str()) == QE_OK) {
            if (PostRow(st) == QE_OK) round = Done;
            else if ((LastNativeCode() == QE_ERR_ROW_CHANGED &&
                      LastMessage() == "Data in record has been changed or deleted by another user.  "
                                       "You must requery the data before you can update it.") ||
                     LastNativeCode() == lockConflict)
                round = Refused;
        }
    }
    EndStatement(st);
    return round;
}

class SharingTest : public ::testing::TestWithParam<bool> {};

TEST_P(SharingTest, CounterEndsAtTheNumberOfSuccesses) {
    // Claim: four processes raising one counter 150 times each, by UPDATE or
    // by a FOR UPDATE result, end with the counter equal to the writes that
    // reported success, on every kind; a refused write says the row changed.
    const bool throughResult = GetParam();
    tbytest::DataSourceHome home;
    tbytest::TempDir dbf;
    for (const Source& s : Sources(dbf.path())) {
        SCOPED_TRACE(s.dsn);
        ASSERT_EQ(QE_OK, Start());
        HCONN c = Connect(s.connect.c_str());
        ASSERT_NE(0, c) << LastMessage();
        qetest::Exec(c, "DROP TABLE T");
        ASSERT_EQ(QE_OK, qetest::Exec(c, s.create)) << LastMessage();
        ASSERT_EQ(QE_OK, qetest::Exec(c, "INSERT INTO T (ID,V) VALUES (0,0)")) << LastMessage();
        ASSERT_EQ(QE_OK, qetest::Exec(c, "INSERT INTO T (ID,V) VALUES (1,0)")) << LastMessage();
        Disconnect(c);
        End();

        std::vector<int> children;
        for (int p = 0; p < kProcesses; ++p)
            children.push_back(qetest::SpawnChild([&] {
                Start();
                HCONN mine = Connect(s.connect.c_str());
                if (!mine) return 201;
                int successes = 0;
                for (int i = 0; i < kRounds; ++i) {
                    Round r = throughResult ? RaiseThroughResult(mine, s.lockConflict) : RaiseByStatement(mine);
                    if (r == Wrong) {
                        std::fprintf(stderr, "%s: %ld %s\n", s.dsn, LastNativeCode(), LastMessage().c_str());
                        return 202;
                    }
                    successes += r == Done ? 1 : 0;
                }
                Disconnect(mine);
                End();
                return successes;
            }));
        long total = 0;
        for (int pid : children) {
            int code = qetest::WaitChild(pid);
            EXPECT_TRUE(code >= 0 && code <= kRounds) << "a child failed with " << code << " (202: a write failed for another reason than a changed row)";
            if (code >= 0 && code <= kRounds)
            total += code;
        }
        ASSERT_EQ(QE_OK, Start());
        c = Connect(s.connect.c_str());
        ASSERT_NE(0, c) << LastMessage();
        EXPECT_EQ((std::vector<std::string>{"0|" + std::to_string(total), "1|0"}),
                  qetest::Rows(c, "SELECT ID, V FROM T ORDER BY ID"))
            << "every reported success, and only those";
        if (!throughResult) EXPECT_EQ(kProcesses * kRounds, total) << "statements wait for the lock, none fails";
        else EXPECT_GT(total, 0);
        qetest::Exec(c, "DROP TABLE T");
        Disconnect(c);
        End();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SharingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ForUpdateAndPostRow" : "UpdateStatement";
                         });

} // namespace
