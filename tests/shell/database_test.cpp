// Application files: creating them (paths, names, the header record byte by
// byte, never over an existing file, also when another creator wins the
// race), opening them (the extension added, the version checked, damaged
// and foreign files refused and left as they were).
#include "shell/database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

#include "foundation/errors.h"
#include "platform/os/file.h"
#include "platform/os/syscalls.h"
#include "tests/foundation/datafile_fixture.h"
#include "tests/shell/database_fixture.h"
#include "tests/support/testsupport.h"

namespace {

using dbtest::Fields;

// The live records of a stored file as type and data.
std::vector<std::pair<int32_t, std::string>> LiveRecords(const std::string& path) {
    dftest::StoredFile f = dftest::Parse(tbytest::ReadFileBytes(path));
    EXPECT_EQ("", f.problem) << path;
    std::vector<std::pair<int32_t, std::string>> out;
    for (const dftest::StoredRecord& r : f.records)
        if (r.status == dftest::LIVE) out.emplace_back(r.type, r.data);
    return out;
}

// A file whose header record claims more data than its record holds.
std::string Damaged() {
    std::string bytes = dftest::FileHeader(0) + dftest::Record(dftest::LIVE, 0, 0, 64, Fields({"1", "Sample", "", ""}));
    bytes.replace(8 + 16, 4, dftest::U32(200));
    return bytes + dftest::Record(dftest::LIVE, 0, 3, 64, Fields({"Form1"}));
}

class AppFileTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override {
        os::RestoreCalls();
        ClearError();
    }
    tbytest::TempDir dir;
};

TEST_F(AppFileTest, CreateWritesOneHeaderRecordNamedAsAsked) {
    // Claim: the path gets ".TBY" when its file part has no '.', a missing
    // directory is made, the application is named after its file when the
    // name passed is the path, and the file holds just the header record:
    // "1", name, description, "DSN=QEDBF;", each ended by 0xFF, type 0.
    const struct {
        const char* what;
        std::string path;   // as passed
        bool nameIsPath;    // the New command passes the path as the name
        std::string file;   // what is made
        std::string name;   // the stored name
    } cases[] = {
        {"no extension, missing directory", dir.file("apps/new"), true, dir.file("apps/new.TBY"), "NEW.TBY"},
        {"an extension in lower case", dir.file("db1.tby"), true, dir.file("db1.tby"), "db1.tby"},
        {"a name of its own", dir.file("Sales.TBY"), false, dir.file("Sales.TBY"), "Sales 1994"},
        {"a dot in a directory only", dir.file("v1.2/plain"), true, dir.file("v1.2/plain.TBY"), "PLAIN.TBY"},
    };
    for (const auto& c : cases) {
        if (c.file.find("v1.2") != std::string::npos) {
            ASSERT_EQ(0, os::MakeDirectory(dir.file("v1.2").c_str()));
        }
        const char* name = c.nameIsPath ? c.path.c_str() : c.name.c_str();
        ASSERT_EQ(0, KVDATABASE::Create(c.path.c_str(), name, "Orders and customers")) << c.what << ": " << GetErrorText();
        auto records = LiveRecords(c.file);
        ASSERT_EQ(1u, records.size()) << c.what;
        EXPECT_EQ(0, records[0].first) << c.what << ": the header's record type";
        EXPECT_EQ(Fields({"1", c.name, "Orders and customers", "DSN=QEDBF;"}), records[0].second) << c.what;
    }
}

TEST_F(AppFileTest, CreateNeverTouchesAFileThatExists) {
    // Claim: creating over an existing file fails with 302 and leaves its
    // bytes; so does a file that another creator makes between the check
    // and the creation (the creation itself refuses an existing file).
    std::string path = dir.file("TAKEN.TBY");
    ASSERT_TRUE(tbytest::WriteFileBytes(path, "someone else's"));
    EXPECT_EQ(ERR_APPFILE_EXISTS, KVDATABASE::Create(path.c_str(), path.c_str(), ""));
    EXPECT_STREQ("INI file already exists.", GetErrorText());
    EXPECT_EQ("someone else's", tbytest::ReadFileBytes(path));

    static std::string racePath;
    racePath = dir.file("RACE.TBY");
    os::Calls().open = [](const char* p, int flags, mode_t mode) {
        if (racePath == p && (flags & O_EXCL)) tbytest::WriteFileBytes(racePath, "the other creator's");
        return os::DefaultCalls().open(p, flags, mode);
    };
    ClearError();
    EXPECT_EQ(ERR_APPFILE_EXISTS, KVDATABASE::Create(racePath.c_str(), "Race", ""));
    EXPECT_EQ("the other creator's", tbytest::ReadFileBytes(racePath));
}

TEST_F(AppFileTest, ACreationThatFailsLeavesNoFile) {
    // Claim: when the new file cannot take its header record, it goes again
    // and the failure is reported.
    static int writes;
    writes = 0;
    os::Calls().write = [](int fd, const void* b, size_t n) -> ssize_t {
        if (++writes >= 2) {
            errno = ENOSPC;
            return -1;
        }
        return os::DefaultCalls().write(fd, b, n);
    };
    std::string path = dir.file("FULL.TBY");
    EXPECT_NE(0, KVDATABASE::Create(path.c_str(), "Full", ""));
    EXPECT_NE(std::string(GetErrorText()), "") << "the failure has a message";
    os::RestoreCalls();
    EXPECT_FALSE(os::FileExists(path.c_str())) << "no half-made application file stays";
}

TEST_F(AppFileTest, OpenReadsTheHeaderAndRefusesOtherVersions) {
    // Claim: a header of version 1 opens (the name and description read, the
    // connect string always "DSN=QEDBF;", the directory absolute with '/');
    // any other version, no header record, a damaged, empty, foreign or
    // read-only file is refused with its message, the file closed and left
    // as it was.
    const std::string connect = "DSN=QEDBF;DB=/opt/sample;";
    const struct {
        const char* what;
        std::string bytes;
        long status;
        const char* message;   // null: opens
    } cases[] = {
        {"version 1", dftest::FileHeader(0) + dftest::Record(dftest::LIVE, 0, 0, 64, Fields({"1", "Sample", "Demo", connect})),
         0, nullptr},
        {"version 2", dftest::FileHeader(0) + dftest::Record(dftest::LIVE, 0, 0, 64, Fields({"2", "Sample", "", ""})),
         ERROR_FREE_MESSAGE, "Application file cannot be loaded because the version number is invalid."},
        {"no version", dftest::FileHeader(0) + dftest::Record(dftest::LIVE, 0, 0, 64, Fields({"", "Sample"})),
         ERROR_FREE_MESSAGE, "Application file cannot be loaded because the version number is invalid."},
        {"no header record", dftest::FileHeader(0) + dftest::Record(dftest::LIVE, 0, 3, 64, Fields({"Form1"})),
         ERROR_FREE_MESSAGE, "is not an application file: it has no header record."},
        {"a text file", "[settings]\nkey=value\n", ERROR_FREE_MESSAGE, "Error opening file.  Not a data file."},
        {"an empty file", "", ERROR_FREE_MESSAGE, "is not an application file: it is empty or cut short."},
        {"cut inside the file header", dftest::FileHeader(0).substr(0, 5), ERROR_FREE_MESSAGE,
         "is not an application file: it is empty or cut short."},
        {"a header record longer than its record", Damaged(), ERROR_FREE_MESSAGE, "damaged"},
    };
    for (const auto& c : cases) {
        std::string path = dir.file("CASE.TBY");
        ASSERT_TRUE(tbytest::WriteFileBytes(path, c.bytes));
        ClearError();
        KVDATABASE* db = reinterpret_cast<KVDATABASE*>(1);
        long rc = KVDATABASE::Open(&db, dir.file("CASE").c_str());
        if (c.status == 0) {
            ASSERT_EQ(0, rc) << c.what << ": " << GetErrorText();
            ASSERT_NE(nullptr, db);
            EXPECT_STREQ("1", db->version.Str());
            EXPECT_STREQ("Sample", db->name.Str());
            EXPECT_STREQ("Demo", db->description.Str());
            EXPECT_STREQ("DSN=QEDBF;", db->connectString.Str()) << "the stored connect string is not used";
            EXPECT_EQ(dir.path() + "/", db->directory.Str());
            EXPECT_EQ(0, db->file.Close());
            delete db;
        } else {
            EXPECT_NE(0, rc) << c.what;
            if (c.message) {
                EXPECT_NE(nullptr, std::strstr(GetErrorText(), c.message)) << c.what << ": " << GetErrorText();
            }
            EXPECT_EQ(nullptr, db) << c.what;
        }
        if (c.status != 0) {
            EXPECT_EQ(c.bytes, tbytest::ReadFileBytes(path)) << c.what << ": the file is left as it was";
        }
        // Nothing keeps the file open: it can be deleted and made anew.
        EXPECT_EQ(0, os::DeleteFile(path.c_str())) << c.what;
    }
    // A file the user may not write (a child process as 'nobody' when the
    // tests run as root): refused with the system's reason, left as it was.
    const std::string readOnly = dir.file("RO.TBY");
    ASSERT_TRUE(tbytest::WriteFileBytes(readOnly, cases[0].bytes));
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755));
    ASSERT_EQ(0, ::chmod(readOnly.c_str(), 0444));
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        KVDATABASE* opened = nullptr;
        const long rc = KVDATABASE::Open(&opened, readOnly.c_str());
        const std::string expected = "Error opening file '" + readOnly + "'.  Access denied.";
        ::_exit(rc != 0 && opened == nullptr && expected == GetErrorText() ? 0 : 11);
    }
    int status = -1;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(cases[0].bytes, tbytest::ReadFileBytes(readOnly));
    ::chmod(readOnly.c_str(), 0644);

    KVDATABASE* db = nullptr;
    EXPECT_EQ(ERR_APPFILE_MISSING, KVDATABASE::Open(&db, dir.file("NONE.TBY").c_str()));
    EXPECT_EQ(ERR_APPFILE_MISSING, KVDATABASE::Open(&db, dir.file("no/such/dir/X.TBY").c_str()));
    EXPECT_EQ(ERR_INVALID_DATABASE, KVDATABASE::Open(nullptr, dir.file("NONE.TBY").c_str()));
}

TEST_F(AppFileTest, AFileThatGoesBeforeItOpensIsMissingAndNotMade) {
    // Claim: a file deleted between the check for it and the open is
    // missing (303), and no empty record file takes its place.
    static std::string gonePath;
    gonePath = dir.file("GONE.TBY");
    const std::string header = dftest::Record(dftest::LIVE, 0, 0, 64, Fields({"1", "Gone", "", ""}));
    ASSERT_TRUE(tbytest::WriteFileBytes(gonePath, dftest::FileHeader(0) + header));
    KVDATABASE* db = reinterpret_cast<KVDATABASE*>(1);
    os::Calls().open = [](const char* p, int flags, mode_t mode) {
        if (gonePath == p && !(flags & O_CREAT)) os::DeleteFile(p);
        return os::DefaultCalls().open(p, flags, mode);
    };
    EXPECT_EQ(ERR_APPFILE_MISSING, KVDATABASE::Open(&db, gonePath.c_str())) << GetErrorText();
    os::RestoreCalls();
    EXPECT_FALSE(os::FileExists(gonePath.c_str())) << "opening never creates an application file";
    EXPECT_EQ(nullptr, db) << "nothing is left open";
}

} // namespace
