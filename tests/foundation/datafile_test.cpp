// The record file writes its stored form byte for byte, reuses free records,
// moves and rewrites records, settles interrupted updates on open, walks in
// both directions, and answers bad calls and damaged files with its messages.
#include "foundation/datafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/errors.h"
#include "platform/pm/msgbox.h"
#include "tests/foundation/datafile_fixture.h"
#include "tests/support/testsupport.h"

namespace {

using dftest::FileHeader;
using dftest::FREE;
using dftest::Hex;
using dftest::LIVE;
using dftest::NEWCOPY;
using dftest::OLDCOPY;
using dftest::Record;

// Gives each test a temporary directory and a path in it for the record file. Expected bytes are
// built with FileHeader and Record, so positions are worked out by hand: the file header takes 8
// bytes, and a new record takes its data plus 24, which is 20 of header (status, partner position,
// type, record length, data length) and a 4-byte trailer. Ten bytes of data at position 8 thus
// make a 34-byte record, and the next one starts at 42.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearError();
        path = dir.file("app.tby");
    }
    void TearDown() override { ClearError(); }

    std::string Bytes() const { return tbytest::ReadFileBytes(path); }
    // ASSERT_TRUE returns without a value on failure, so Store must be void. That return leaves
    // only Store; the calling test goes on with the failure recorded.
    void Store(const std::string& bytes) { ASSERT_TRUE(tbytest::WriteFileBytes(path, bytes)); }

    // The data of every live record of type, walking forwards.
    std::vector<std::string> Walk(KVDATAFILE& f, long type) {
        std::vector<std::string> out;
        KVSTRING rec;
        long rc = f.GetFirstRec(type, rec, 0, 0, 0);
        while (rc == 0) {
            out.push_back(rec.Str());
            rc = f.GetNextRec(type, rec, 0, 0, 0);
        }
        EXPECT_EQ(ERR_END_OF_FILE, rc) << "walk ended with: " << GetErrorText();
        // Reaching the end records an error, which must not linger for the next look at
        // GetErrorText. The walk has also moved the position of f, so a caller sets it again
        // before using the current record.
        ClearError();
        return out;
    }

    tbytest::TempDir dir;
    std::string path;
};

TEST_F(DataFileTest, NewFileAndFirstRecordAreByteExact) {
    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 1)) << GetErrorText();
    EXPECT_EQ(Hex(FileHeader(0)), Hex(Bytes())) << "a new file is its header alone";
    ASSERT_EQ(0, f.InsertRec(3, "0123456789", 10)) << GetErrorText();
    unsigned long pos = 0;
    ASSERT_EQ(0, f.GetPos(&pos));
    EXPECT_EQ(8u, pos) << "the position is left on the new record";
    EXPECT_EQ(Hex(FileHeader(0) + Record(LIVE, 0, 3, 34, "0123456789")), Hex(Bytes()));
    ASSERT_EQ(0, f.Close());
}

// Both cases start from a freed 34-byte record at 8 and a live 26-byte one at 42, so the file ends
// at 68. Five bytes need 24 + 5 = 29 and take the free record, which keeps its length of 34 and is
// not split. Eleven need 35, one more than it has, and go to the end.
TEST_F(DataFileTest, FreeRecordsAreReusedWholeFirstFit) {
    const struct {
        const char* what;
        long type;
        std::string data;
        unsigned long pos;
        std::string after;
    } cases[] = {
        {"5 bytes reuse the 34-byte record", 3, "abcde", 8,
         FileHeader(0) + Record(LIVE, 0, 3, 34, "abcde") + Record(LIVE, 0, 1, 26, "xy")},
        {"11 bytes do not fit and append", 2, "abcdefghijk", 68,
         FileHeader(0) + Record(FREE, 0, 3, 34, "0123456789") + Record(LIVE, 0, 1, 26, "xy") +
             Record(LIVE, 0, 2, 35, "abcdefghijk")},
    };
    for (const auto& c : cases) {
        KVDATAFILE f;
        unlink(path.c_str());
        ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
        ASSERT_EQ(0, f.InsertRec(3, "0123456789", 10));
        ASSERT_EQ(0, f.InsertRec(1, "xy", 2));
        ASSERT_EQ(0, f.SetPos(8));
        ASSERT_EQ(0, f.DeleteRec()) << GetErrorText();
        ASSERT_EQ(0, f.InsertRec(c.type, c.data.data(), c.data.size())) << c.what;
        unsigned long pos = 0;
        f.GetPos(&pos);
        EXPECT_EQ(c.pos, pos) << c.what;
        EXPECT_EQ(Hex(c.after), Hex(Bytes())) << c.what;
    }
}

// The insert leaves the position on the new record, so DeleteRec needs no SetPos. Five bytes then
// take over all 100024, and the trailer belongs at the far end of the record, not right behind the
// short data. GetLastRec comes from the end of the file and reaches the header through it.
TEST_F(DataFileTest, AVeryLargeFreeRecordIsReusedWithItsTrailer) {
    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
    const std::string big(100000, 'b');
    ASSERT_EQ(0, f.InsertRec(1, big.data(), big.size()));
    ASSERT_EQ(0, f.DeleteRec());
    ASSERT_EQ(0, f.InsertRec(2, "small", 5)) << GetErrorText();
    dftest::StoredFile stored = dftest::Parse(Bytes());
    ASSERT_EQ("", stored.problem);
    ASSERT_EQ(1u, stored.records.size());
    EXPECT_EQ(100024u, stored.records[0].recLen) << "reused whole";
    EXPECT_EQ("small", stored.records[0].data);
    KVSTRING rec;
    ASSERT_EQ(0, f.GetLastRec(2, rec, 0, 0, 0)) << "the trailer leads back to the record: " << GetErrorText();
    EXPECT_STREQ("small", rec.Str());
}

// Twenty bytes need 44, more than the 34 at position 8, and no record is free, so the update goes
// to the end at 68. The freed record keeps its type 3 and its data; its status and partner
// position are what change.
TEST_F(DataFileTest, AMovedRecordIsByteExact) {
    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
    ASSERT_EQ(0, f.InsertRec(3, "0123456789", 10));
    ASSERT_EQ(0, f.InsertRec(1, "xy", 2));
    ASSERT_EQ(0, f.SetPos(8));
    const std::string longer = "0123456789ABCDEFGHIJ";
    ASSERT_EQ(0, f.UpdateRec(4, longer.data(), longer.size())) << GetErrorText();
    unsigned long pos = 0;
    f.GetPos(&pos);
    EXPECT_EQ(68u, pos) << "the position follows the record to its new number";
    // The count of updates stays raised while the file is open (Close brings
    // it down), so the next update writes no file header.
    EXPECT_EQ(Hex(FileHeader(1) + Record(FREE, 68, 3, 34, "0123456789") + Record(LIVE, 0, 1, 26, "xy") +
                  Record(LIVE, 8, 4, 44, longer)),
              Hex(Bytes()))
        << "the old place is free and points at the new; the new points back";

    // A record that grows into a free record that fits moves there.
    ASSERT_EQ(0, f.SetPos(42));
    ASSERT_EQ(0, f.UpdateRec(1, "0123456789", 10));
    f.GetPos(&pos);
    EXPECT_EQ(8u, pos);
    EXPECT_EQ(std::vector<std::string>{"0123456789"}, Walk(f, 1));
    EXPECT_EQ(std::vector<std::string>{longer}, Walk(f, 4));
}

// Five bytes fit in the 34 at position 8, yet the old type and contents still go to a scratch
// record. None is free the first time, so one is appended at 42 with 8 as its partner. The second
// update finds that one free and overwrites it, so the file stays at 76 bytes.
TEST_F(DataFileTest, AnUpdateThatFitsKeepsTheRecordsNumber) {
    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
    ASSERT_EQ(0, f.InsertRec(3, "0123456789", 10));
    ASSERT_EQ(0, f.SetPos(8));
    ASSERT_EQ(0, f.UpdateRec(5, "short", 5)) << GetErrorText();
    unsigned long pos = 0;
    f.GetPos(&pos);
    EXPECT_EQ(8u, pos);
    // The old contents were kept in a scratch record, which stays free.
    EXPECT_EQ(Hex(FileHeader(1) + Record(LIVE, 0, 5, 34, "short") + Record(FREE, 8, 3, 34, "0123456789")),
              Hex(Bytes()));
    ASSERT_EQ(0, f.UpdateRec(5, "again", 5));
    EXPECT_EQ(Hex(FileHeader(1) + Record(LIVE, 0, 5, 34, "again") + Record(FREE, 8, 5, 34, "short")), Hex(Bytes()))
        << "the next rewrite reuses the scratch record";
    // The first update raised the count in the file header to 1, and the second left it there. If
    // Close did not take it back to 0, the next Open would look for interrupted updates.
    ASSERT_EQ(0, f.Close());
    EXPECT_EQ(Hex(FileHeader(0) + Record(LIVE, 0, 5, 34, "again") + Record(FREE, 8, 5, 34, "short")), Hex(Bytes()))
        << "closed, the file says no update is in progress";
}

// Each file stands for a move that stopped partway, with the update count at 1 so that Open
// examines the records. A record still marked OLDCOPY becomes live again and its partner is freed;
// a NEWCOPY becomes live only when no old copy is found at its partner position. Either way
// exactly one of the two ends up live, and the partner positions stay as they were.
TEST_F(DataFileTest, OpenSettlesInterruptedMoves) {
    const std::string oldData = "0123456789", newData = "0123456789ABCDEFGHIJ";
    // Partner positions follow from the lengths: the first record is at 8, so a 34-byte one puts
    // its partner at 42 and a 44-byte one at 52. In the torn case only 30 of the new copy's 44
    // bytes exist, so the file must shrink from 72 bytes to 42.
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"old and new copy: the old one is kept",
         FileHeader(1) + Record(OLDCOPY, 42, 3, 34, oldData) + Record(NEWCOPY, 8, 3, 44, newData),
         FileHeader(0) + Record(LIVE, 42, 3, 34, oldData) + Record(FREE, 8, 3, 44, newData)},
        {"new copy first in the file, then the old one",
         FileHeader(1) + Record(NEWCOPY, 52, 3, 44, newData) + Record(OLDCOPY, 8, 3, 34, oldData),
         FileHeader(0) + Record(FREE, 52, 3, 44, newData) + Record(LIVE, 8, 3, 34, oldData)},
        {"old place already free: the new copy is kept",
         FileHeader(1) + Record(FREE, 42, 3, 34, oldData) + Record(NEWCOPY, 8, 3, 44, newData),
         FileHeader(0) + Record(FREE, 42, 3, 34, oldData) + Record(LIVE, 8, 3, 44, newData)},
        {"new copy still free: the old copy is kept",
         FileHeader(1) + Record(OLDCOPY, 42, 3, 34, oldData) + Record(FREE, 8, 3, 44, newData),
         FileHeader(0) + Record(LIVE, 42, 3, 34, oldData) + Record(FREE, 8, 3, 44, newData)},
        {"new copy torn off at the end: cut away, the old copy kept",
         FileHeader(1) + Record(OLDCOPY, 42, 3, 34, oldData) + Record(FREE, 8, 3, 44, newData).substr(0, 30),
         FileHeader(0) + Record(LIVE, 42, 3, 34, oldData)},
        {"a partner number outside the file",
         FileHeader(1) + Record(NEWCOPY, 0x7FFFFFF0, 3, 44, newData),
         FileHeader(0) + Record(LIVE, 0x7FFFFFF0, 3, 44, newData)},
    };
    for (const auto& c : cases) {
        Store(c.before);
        KVDATAFILE f;
        ASSERT_EQ(0, f.Open(path.c_str(), 0, 0)) << c.what << ": " << GetErrorText();
        // Compared before Close, so Open itself must have settled the records and set the count
        // back to 0.
        EXPECT_EQ(Hex(c.after), Hex(Bytes())) << c.what;
        ASSERT_EQ(0, f.Close());
    }
}

// Each insert passes a length of 2, so "gone" is stored as "go". With "b2" of another type and a
// deleted record lying between the rest, both directions have to pass over foreign types and free
// records.
TEST_F(DataFileTest, WalksInBothDirections) {
    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(path.c_str(), 1, 0));
    for (const char* t : {"a1", "b2", "a3", "gone", "a5"}) ASSERT_EQ(0, f.InsertRec(t[0] == 'b' ? 2 : 1, t, 2));
    KVSTRING rec;
    // Delete "gone" (the fourth record, type 1).
    ASSERT_EQ(0, f.GetLastRec(1, rec, 0, 0, 0));
    ASSERT_EQ(0, f.GetPrevRec(1, rec, 0, 0, 0));
    EXPECT_STREQ("go", rec.Str());
    ASSERT_EQ(0, f.DeleteRec());

    EXPECT_EQ((std::vector<std::string>{"a1", "a3", "a5"}), Walk(f, 1));
    std::vector<std::string> back;
    long rc = f.GetLastRec(1, rec, 0, 0, 0);
    while (rc == 0) {
        back.push_back(rec.Str());
        rc = f.GetPrevRec(1, rec, 0, 0, 0);
    }
    EXPECT_EQ(ERR_END_OF_FILE, rc);
    EXPECT_EQ((std::vector<std::string>{"a5", "a3", "a1"}), back);
    EXPECT_EQ((std::vector<std::string>{"b2"}), Walk(f, 2));
    EXPECT_EQ(ERR_END_OF_FILE, f.GetFirstRec(7, rec, 0, 0, 0)) << "no record of the type";
    EXPECT_STREQ("End of file reached.", GetErrorText());
    ASSERT_EQ(0, f.GetFirstRec(1, rec, 1, 1, 0)) << "an exclusive file takes no locks, and the lock succeeds";
    EXPECT_EQ(ERR_END_OF_FILE, f.GetPrevRec(1, rec, 0, 0, 0)) << "nothing before the first record";
    unsigned long pos = 0;
    ASSERT_EQ(0, f.SetPos(8));
    ASSERT_EQ(0, f.GetHeader());
    f.GetPos(&pos);
    EXPECT_EQ(8u, pos) << "GetHeader leaves the position";
    EXPECT_EQ(LIVE, f.recHdr.status);
    EXPECT_EQ(26u, f.recHdr.recLen);
}

TEST_F(DataFileTest, BadCallsGetTheirMessages) {
    Store(FileHeader(0) + Record(LIVE, 0, 1, 26, "ab") + Record(FREE, 0, 1, 26, "cd"));
    const std::string notData = dir.file("not.tby"), shortFile = dir.file("short.tby");
    // This text is longer than the 8-byte file header, so Open gets as far as judging the
    // contents. The other file ends after three bytes, inside the header, and gives the
    // end-of-file error instead.
    ASSERT_TRUE(tbytest::WriteFileBytes(notData, "PK\x03\x04 not a record file"));
    ASSERT_TRUE(tbytest::WriteFileBytes(shortFile, "\xA5\xA5\xA5"));

    const struct {
        const char* what;
        std::string file;
        // createOnly has three settings: 0 opens the file or creates it, 1 fails if it exists, and
        // DATAFILE_EXISTING_ONLY fails if it does not.
        unsigned long exclusive, createOnly;
        long rc;
        std::string message;
    } opens[] = {
        {"create an existing file", path, 0, 1, ERROR_FREE_MESSAGE, "Error opening file '" + path + "'.  Open failed."},
        {"missing directory", dir.file("no/x.tby"), 0, 0, ERROR_FREE_MESSAGE,
         "Error opening file '" + dir.file("no/x.tby") + "'.  Path not found."},
        {"open a missing file that must exist", dir.file("gone.tby"), 0, DATAFILE_EXISTING_ONLY, ERROR_FREE_MESSAGE,
         "Error opening file '" + dir.file("gone.tby") + "'.  File not found."},
        {"not a data file", notData, 0, 0, ERROR_FREE_MESSAGE, "Error opening file.  Not a data file."},
        {"shorter than its header", shortFile, 0, 0, ERR_END_OF_FILE, "End of file reached."},
    };
    for (const auto& c : opens) {
        KVDATAFILE f;
        EXPECT_EQ(c.rc, f.Open(c.file.c_str(), c.exclusive, c.createOnly)) << c.what;
        EXPECT_EQ(c.message, GetErrorText()) << c.what;
        EXPECT_EQ(0u, f.handle) << c.what << ": the file is left closed";
        ClearError();
    }
    EXPECT_FALSE(os::FileExists(dir.file("gone.tby").c_str())) << "a file that must exist is never created";

    KVDATAFILE alone;
    ASSERT_EQ(0, alone.Open(path.c_str(), 1, 0));
    KVDATAFILE second;
    EXPECT_EQ(ERROR_FREE_MESSAGE, second.Open(path.c_str(), 0, 0));
    EXPECT_EQ("Error opening file '" + path + "'.  Sharing violation.", GetErrorText());
    ASSERT_EQ(0, alone.Close());

    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
    KVSTRING rec;
    const struct {
        const char* what;
        unsigned long pos;
        std::function<long()> call;
        const char* message;
    } calls[] = {
        {"update a free record", 34, [&] { return f.UpdateRec(1, "x", 1); }, "Record not found to update."},
        {"delete a free record", 34, [&] { return f.DeleteRec(); }, "Record not found to delete."},
        {"read a free record", 34, [&] { return f.GetRec(rec, 0, 0, 0); }, "Invalid record position."},
        {"read inside a record", 12, [&] { return f.GetRec(rec, 0, 0, 0); }, "Invalid record number."},
        {"read at the end", 60, [&] { return f.GetRec(rec, 0, 0, 0); }, "End of file reached."},
    };
    for (const auto& c : calls) {
        ASSERT_EQ(0, f.SetPos(c.pos));
        EXPECT_NE(0, c.call()) << c.what;
        EXPECT_STREQ(c.message, GetErrorText()) << c.what;
        ClearError();
    }
    EXPECT_EQ(Hex(FileHeader(0) + Record(LIVE, 0, 1, 26, "ab") + Record(FREE, 0, 1, 26, "cd")), Hex(Bytes()))
        << "failed calls change nothing";
}

// Each damaged record follows a sound one of type 1. The walk asks for type 2, so it has to step
// past the sound record and meet the damage; the insert meets it while looking for a free record.
// With a count of 0 Open succeeds all the same, whereas a count of 1 makes recovery read the
// records and fail.
TEST_F(DataFileTest, DamagedLengthsAreReportedNeverTrusted) {
    const std::string damaged = "File is damaged.  Run repair immediately.";
    const std::string good = Record(LIVE, 0, 1, 26, "ab");
    // Writes the 20-byte record header with the lengths given, then 8 filler bytes, so 28 is the
    // true length and cases using it are wrong in some other field.
    auto withLengths = [](uint32_t status, uint32_t recLen, uint32_t dataLen) {
        return dftest::U32(status) + dftest::U32(0) + dftest::U32(1) + dftest::U32(recLen) + dftest::U32(dataLen) +
               std::string(8, 'z');
    };
    // The huge case agrees with itself, since 0xFFFFFFD0 + 24 is still below 0xFFFFFFF0. Added to
    // its position, 34, in 32 bits, the record length wraps round to 18, back inside the first
    // record, so comparing that sum with the file size would not catch it.
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"record length below 24", good + withLengths(LIVE, 12, 0)},
        {"data longer than the record", good + withLengths(LIVE, 28, 100)},
        {"a huge data length", good + withLengths(LIVE, 0xFFFFFFF0, 0xFFFFFFD0)},
        {"a live record reaching past the end", good + withLengths(LIVE, 4096, 10)},
        {"an unknown status", good + withLengths(0x12345678, 28, 0)},
        {"a zero length that would never move on", good + withLengths(FREE, 0, 0)},
    };
    for (const auto& c : files) {
        Store(FileHeader(0) + c.bytes);
        KVDATAFILE f;
        ASSERT_EQ(0, f.Open(path.c_str(), 0, 0)) << c.what;
        KVSTRING rec;
        EXPECT_EQ(ERROR_FREE_MESSAGE, f.GetFirstRec(2, rec, 0, 0, 0)) << c.what << ": walk";
        EXPECT_EQ(damaged, GetErrorText()) << c.what << ": walk";
        EXPECT_EQ(ERROR_FREE_MESSAGE, f.InsertRec(1, "new", 3)) << c.what << ": insert";
        EXPECT_EQ(damaged, GetErrorText()) << c.what << ": insert";
        EXPECT_EQ(0, f.Close());
        Store(FileHeader(1) + c.bytes);
        EXPECT_EQ(ERROR_FREE_MESSAGE, f.Open(path.c_str(), 0, 0)) << c.what << ": recovery";
        EXPECT_EQ(damaged, GetErrorText()) << c.what << ": recovery";
        EXPECT_EQ(FileHeader(1) + c.bytes, Bytes()) << c.what << ": the damaged file is left as it was";
        ClearError();
    }

    // Walking backwards, the trailer must lead to a header of the same length.
    Store(FileHeader(0) + good + Record(LIVE, 0, 1, 26, "cd").substr(0, 22) + dftest::U32(6));
    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
    KVSTRING rec;
    // The second record's trailer says 6 instead of 26. From the end at 60 it leads to 54, inside
    // the record, where no header starts.
    ASSERT_EQ(0, f.SetPos(60));
    EXPECT_EQ(ERROR_FREE_MESSAGE, f.GetPrevRec(1, rec, 0, 0, 0));
    EXPECT_EQ(damaged, GetErrorText());
}

// A free record that reaches past the end is taken as a torn tail and gives no error, while a live
// one doing the same is reported as damage in the test above.
TEST_F(DataFileTest, ATornRecordAtTheEndIsTheEndAndIsCutAway) {
    const std::string good = Record(LIVE, 0, 1, 26, "ab");
    const struct {
        const char* what;
        std::string tail;
    } tails[] = {
        {"a few bytes of a header", std::string("\xA3\xA3\xA3\xA3\x00\x00", 6)},
        {"a free record cut short", Record(FREE, 0, 1, 44, "a record torn off").substr(0, 30)},
    };
    for (const auto& c : tails) {
        Store(FileHeader(0) + good + c.tail);
        KVDATAFILE f;
        ASSERT_EQ(0, f.Open(path.c_str(), 0, 0)) << c.what;
        EXPECT_EQ(std::vector<std::string>{"ab"}, Walk(f, 1)) << c.what;
        KVSTRING rec;
        ASSERT_EQ(0, f.GetLastRec(1, rec, 0, 0, 0)) << c.what << ": " << GetErrorText();
        EXPECT_STREQ("ab", rec.Str()) << c.what;
        // The new record must start at 34, where the tail began. With the 30-byte tail the file
        // even has to shrink, from 64 bytes to 60.
        ASSERT_EQ(0, f.InsertRec(2, "cd", 2)) << c.what << ": " << GetErrorText();
        EXPECT_EQ(Hex(FileHeader(0) + good + Record(LIVE, 0, 2, 26, "cd")), Hex(Bytes())) << c.what;
    }
}

TEST_F(DataFileTest, SelfTestRunsClean) {
    std::vector<std::string> boxes;
    // The responder holds a reference to boxes, so the old one has to be put back before boxes
    // goes out of scope.
    auto old = pm::SetMessageBoxResponder([&](const pm::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return static_cast<ULONG>(MBID_OK);
    });
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    // TestSuperFile leaves datafile.tst in the current directory, hence the move to the temporary
    // one. The directory belongs to the whole process, so it is changed back straight after the
    // two runs.
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    long rc = TestSuperFile();
    long again = TestSuperFile();
    ASSERT_EQ(0, chdir(cwd));
    pm::SetMessageBoxResponder(std::move(old));
    EXPECT_EQ(0, rc);
    EXPECT_EQ(0, again) << "the self-test runs on its own earlier file too";
    EXPECT_TRUE(boxes.empty()) << "first box: " << (boxes.empty() ? "" : boxes[0]);

    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(dir.file("datafile.tst").c_str(), 0, 0));
    std::vector<std::string> live = Walk(f, 1);
    std::sort(live.begin(), live.end());
    EXPECT_EQ((std::vector<std::string>{"Big Update 2", "Big Update 2", "Update again", "Update again"}), live);
}

} // namespace
