// Profiles read, change and write INI text, keeping what they do not touch,
// and never leave a torn file.
#include "platform/os/profile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/testsupport.h"

namespace {

TEST(ProfileTest, ReadWriteKeepsOtherLines) {
    tbytest::TempDir dir;
    std::string path = dir.file("ODBC.INI");
    // The text mixes a comment, blank lines, spaces around "=" and a CR LF ending, to show what a
    // later write keeps and what it changes.
    ASSERT_TRUE(tbytest::WriteFileBytes(path, "; comment\n[ODBC Data Sources]\nQEDBF=Q+E dBASEFile (*.dbf)\n\n[QEDBM]\nSysibm = MYCAT\r\n"));
    os::Profile p;
    ASSERT_EQ(0, p.Open(path));
    std::string v;
    EXPECT_TRUE(p.QueryString("qedbm", "SYSIBM", &v)) << "names compare without case";
    EXPECT_EQ("MYCAT", v);
    EXPECT_FALSE(p.QueryString("QEDBM", "Driver", &v));
    EXPECT_EQ("", v);

    ASSERT_EQ(0, p.WriteString("QEDBF", "Driver", "/opt/tabulyst/qedbf"));
    ASSERT_EQ(0, p.WriteString("ODBC Data Sources", "QEOR", "Q+E Oracle7"));
    ASSERT_EQ(0, p.WriteString("QEDBM", "Sysibm", "OTHER"));
    // A new key goes after the last key of its section, before the blank line, and a new section
    // goes to the end after a blank line. The rewritten Sysibm line loses its spaces and its CR;
    // the lines not written to stay as they were.
    EXPECT_EQ("; comment\n[ODBC Data Sources]\nQEDBF=Q+E dBASEFile (*.dbf)\nQEOR=Q+E Oracle7\n\n[QEDBM]\n"
              "Sysibm=OTHER\n\n[QEDBF]\nDriver=/opt/tabulyst/qedbf\n",
              tbytest::ReadFileBytes(path));

    os::Profile again;
    ASSERT_EQ(0, again.Open(path, false));
    EXPECT_EQ((std::vector<std::string>{"ODBC Data Sources", "QEDBM", "QEDBF"}), again.Applications());
    EXPECT_EQ((std::vector<std::string>{"QEDBF", "QEOR"}), again.Keys("ODBC Data Sources"));
    ASSERT_EQ(0, again.DeleteKey("ODBC Data Sources", "QEDBF"));
    ASSERT_EQ(0, again.DeleteKey("QEDBM", ""));
    EXPECT_FALSE(again.QueryString("QEDBM", "Sysibm", &v));
    EXPECT_TRUE(again.QueryString("QEDBF", "Driver", &v));
}

TEST(ProfileTest, MissingFiles) {
    tbytest::TempDir dir;
    os::Profile p;
    EXPECT_EQ(2, p.Open(dir.file("none.ini"), false));
    // The directory "sub" does not exist yet either, so it too has to be made before the file can
    // be written.
    ASSERT_EQ(0, p.Open(dir.file("sub/new.ini"), true));
    ASSERT_EQ(0, p.WriteString("PM_SPOOLER", "QUEUE", "PDF;"));
    EXPECT_EQ("[PM_SPOOLER]\nQUEUE=PDF;\n", tbytest::ReadFileBytes(dir.file("sub/new.ini")));
}

TEST(ProfileTest, FailedWriteChangesNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write into a read-only directory";
    tbytest::TempDir dir;
    std::string path = dir.file("a.ini");
    ASSERT_TRUE(tbytest::WriteFileBytes(path, "[A]\nk=1\n"));
    os::Profile p;
    ASSERT_EQ(0, p.Open(path));
    // Only the directory becomes read-only; the file keeps its own permissions. The write must
    // still fail, with 5, when nothing can be created beside the file.
    chmod(dir.path().c_str(), 0555);
    EXPECT_EQ(5, p.WriteString("A", "k", "2"));
    // Write permission has to come back before the directory's entries can be removed.
    chmod(dir.path().c_str(), 0755);
    std::string v;
    p.QueryString("A", "k", &v);
    EXPECT_EQ("1", v) << "a failed write leaves the profile as it was";
    EXPECT_EQ("[A]\nk=1\n", tbytest::ReadFileBytes(path));
}

} // namespace
