// Tests of the whole-file operations: a replacement that fails at any write
// leaves the old file and no temporary file behind; copies keep the
// source's permissions.
#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

#include "platform/os/fileops.h"
#include "platform/os/syscalls.h"
#include "tests/support/testsupport.h"

namespace {

// Names that begin with a dot are left out, among them the entries "." and "..". The directory
// must exist.
int FilesIn(const std::string& dir) {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}

int g_writes = 0;
// The first call takes at most 10 bytes and each later one reports a full disk, so a replacement
// of 1000 bytes breaks off partway. g_writes must be set to 0 before the function is installed.
ssize_t FullAfterOneWrite(int fd, const void* b, size_t n) {
    if (++g_writes > 1) {
        errno = ENOSPC;
        return -1;
    }
    return os::DefaultCalls().write(fd, b, n < 10 ? n : 10);
}

TEST(FileOpsTest, AFailedReplacementLeavesTheOldFileAndNoTemporary) {
    tbytest::TempDir dir;
    std::string path = dir.file("f.txt");
    ASSERT_EQ(os::ReplaceFileContents(path, "old"), 0);
    g_writes = 0;
    os::Calls().write = FullAfterOneWrite;
    EXPECT_EQ(os::ReplaceFileContents(path, std::string(1000, 'n')), os::RC_DISK_FULL);
    // There is no fixture here to restore the table, so it is done before the next ASSERT can
    // leave the test.
    os::RestoreCalls();
    std::string text;
    ASSERT_EQ(os::ReadWholeFile(path, &text), 0);
    EXPECT_EQ(text, "old");
    EXPECT_EQ(FilesIn(dir.path()), 1) << "the temporary file stayed";
    EXPECT_EQ(os::ReadWholeFile(dir.file("missing"), &text), os::RC_FILE_NOT_FOUND);
}

TEST(FileOpsTest, CopiesKeepTheSourcesPermissionsAndBytes) {
    tbytest::TempDir dir;
    std::string source = dir.file("prog");
    std::string bytes(200000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values, zero included, before it
    // repeats; a copy that stopped at a zero byte would show.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    ASSERT_EQ(os::ReplaceFileContents(source, bytes, 0750), 0);
    std::string temp;
    ASSERT_EQ(os::CopyToTemporary(source, dir.file("target"), &temp), 0);
    struct stat st;
    ASSERT_EQ(stat(temp.c_str(), &st), 0);
    // The mask drops the file type that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_TRUE(os::SameContents(source, temp));
    EXPECT_EQ(os::CopyToTemporary(dir.file("none"), dir.file("target"), &temp), os::RC_FILE_NOT_FOUND);
}

} // namespace
