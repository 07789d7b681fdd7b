// dBASE files: damaged headers and memo files give clear errors (and are left
// as they were), and field values are stored byte-exact to the format.
#include "platform/qe/dbffile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/qe/qe.h"
#include "tests/qe/qetest.h"

namespace {

using namespace qe;

void Put16(std::string& s, size_t at, unsigned v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, size_t at, unsigned v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A dBASE III table of fields (name, type, width) and records (their bytes
// after the deleted flag).
std::string MakeDbf(uint8_t version, const std::vector<std::tuple<std::string, char, int>>& fields,
                    const std::vector<std::string>& records) {
    unsigned headerLength = 32 + 32 * static_cast<unsigned>(fields.size()) + 1;
    unsigned recordLength = 1;
    for (const auto& f : fields) recordLength += static_cast<unsigned>(std::get<2>(f));
    std::string s(headerLength, '\0');
    s[0] = static_cast<char>(version);
    s[1] = 99, s[2] = 1, s[3] = 1;
    Put32(s, 4, static_cast<unsigned>(records.size()));
    Put16(s, 8, headerLength);
    Put16(s, 10, recordLength);
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto& [name, type, width] = fields[i];
        s.replace(32 + 32 * i, name.size(), name);
        s[32 + 32 * i + 11] = type;
        s[32 + 32 * i + 16] = static_cast<char>(width);
    }
    s[headerLength - 1] = 0x0D;
    for (const std::string& r : records) s += " " + r;
    s += '\x1A';
    return s;
}

const std::vector<std::tuple<std::string, char, int>> kFields = {{"NAME", 'C', 8}, {"QTY", 'N', 3}};
std::string GoodTable() { return MakeDbf(0x03, kFields, {"Adams   " "  5", "Baker   " " 12"}); }

TEST(DbfFileTest, DamagedHeadersGiveClearErrors) {
    // Each damaged header is refused with its reason; reading or writing leaves the file as it was.
    struct Case {
        const char* what;
        std::string bytes;
        long native;
        const char* reason;
        std::string memo = {};  // the memo file beside it, when not empty
    };
    std::vector<Case> cases;
    cases.push_back(
        {"short file", std::string("\x03\x63\x01", 3), dbf::DBF_ERR_DAMAGED, "shorter than a table header"});
    std::string s = GoodTable();
    s[0] = 0x30;
    cases.push_back({"foreign version", s, dbf::DBF_ERR_DAMAGED, "version byte 0x30"});
    s = GoodTable();
    Put16(s, 8, 0xFFFF);
    cases.push_back({"header length past the end", s, dbf::DBF_ERR_DAMAGED, "lies past the end of the file"});
    s = GoodTable();
    Put16(s, 8, 40);
    cases.push_back({"header length too small", s, dbf::DBF_ERR_DAMAGED, "leaves no room for a field"});
    s = GoodTable();
    Put16(s, 10, 60000);
    cases.push_back({"absurd record length", s, dbf::DBF_ERR_DAMAGED, "record length 60000 does not match"});
    s = GoodTable();
    Put32(s, 4, 0xFFFFFFFF);
    cases.push_back(
        {"absurd record count", s, dbf::DBF_ERR_DAMAGED, "claims 4294967295 records, but the file holds only 2"});
    s = GoodTable();
    s[96] = 'X';
    cases.push_back(
        {"no end of the field descriptors", s, dbf::DBF_ERR_DAMAGED, "field descriptors run past the header"});
    s = GoodTable();
    s[32 + 11] = 'I';
    cases.push_back({"unknown field type", s, dbf::DBF_ERR_DAMAGED, "type 'I'"});
    cases.push_back({"date of width 9", MakeDbf(0x03, {{"D", 'D', 9}}, {}), dbf::DBF_ERR_DAMAGED, "width 9"});
    cases.push_back({"field without name", MakeDbf(0x03, {{"", 'C', 1}}, {}), dbf::DBF_ERR_DAMAGED, "has no name"});
    cases.push_back({"two fields of one name", MakeDbf(0x03, {{"A", 'C', 1}, {"A", 'C', 1}}, {}),
                     dbf::DBF_ERR_DAMAGED, "two fields are named 'A'"});
    cases.push_back({"memo file missing", MakeDbf(0x83, {{"M", 'M', 10}}, {"         1"}), dbf::DBF_ERR_MEMO,
                     "is missing"});
    // One byte too many in the header length: the end mark is no longer its
    // last byte, and every record would come back shifted by one.
    s = GoodTable();
    Put16(s, 8, 32 + 2 * 32 + 2);
    cases.push_back({"header length one byte too large", s, dbf::DBF_ERR_DAMAGED,
                     "header length 98 does not end at the field descriptors' end mark (byte 97)"});
    // A dBASE III version byte over a memo file of the dBASE IV form.
    std::string ivMemo(512, '\0');
    ivMemo[0] = 2;
    Put16(ivMemo, 20, 512);
    std::string ivBlock(512, '\0');
    ivBlock.replace(0, 4, "\xFF\xFF\x08\x00", 4);
    Put32(ivBlock, 4, 8 + 5);
    ivBlock.replace(8, 5, "hello");
    ivMemo += ivBlock;
    cases.push_back({"dBASE III version over a dBASE IV memo file", MakeDbf(0x83, {{"M", 'M', 10}}, {"         1"}),
                     dbf::DBF_ERR_DAMAGED, "version byte 0x83 says dBASE III, but its memo file", ivMemo});

    qetest::DbfFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(f.file("BAD.DBT").c_str());
        if (!c.memo.empty()) {
            ASSERT_TRUE(tbytest::WriteFileBytes(f.file("BAD.DBT"), c.memo));
        }
        ASSERT_TRUE(tbytest::WriteFileBytes(f.file("BAD.DBF"), c.bytes));
        for (const char* sql : {"SELECT * FROM BAD", "INSERT INTO BAD (NAME) VALUES ('x')"}) {
            EXPECT_EQ(0, Execute(f.conn(), sql)) << sql;
            EXPECT_EQ(QE_DATASOURCE, LastStatus());
            EXPECT_EQ(c.native, LastNativeCode()) << LastMessage();
            EXPECT_NE(std::string::npos, LastMessage().find(c.reason)) << LastMessage();
            EXPECT_NE(std::string::npos, LastMessage().find("BAD.DBF")) << "the message names the file";
        }
        EXPECT_EQ(c.bytes, tbytest::ReadFileBytes(f.file("BAD.DBF"))) << "the damaged file is left as it was";
        if (!c.memo.empty()) {
            EXPECT_EQ(c.memo, tbytest::ReadFileBytes(f.file("BAD.DBT"))) << "and its memo file";
        }
    }
    // Zero bytes after the end mark are padding, not damage.
    s = GoodTable();
    Put16(s, 8, 32 + 2 * 32 + 2);
    s.insert(32 + 2 * 32 + 1, 1, '\0');
    ASSERT_TRUE(tbytest::WriteFileBytes(f.file("PAD.DBF"), s));
    EXPECT_EQ((std::vector<std::string>{"Adams|5", "Baker|12"}), qetest::Rows(f.conn(), "SELECT NAME, QTY FROM PAD"));
}

TEST(DbfFileTest, DamageFoundLater) {
    // A table that another program cuts short, memo pointers that go nowhere and dates that are none fail the
    // statement clearly.
    qetest::DbfFixture f;
    ASSERT_TRUE(tbytest::WriteFileBytes(f.file("T.DBF"), GoodTable()));
    EXPECT_EQ((std::vector<std::string>{"Adams|5", "Baker|12"}), qetest::Rows(f.conn(), "SELECT NAME, QTY FROM T"));
    ASSERT_EQ(0, truncate(f.file("T.DBF").c_str(), 70));
    std::vector<std::string> rows = qetest::Rows(f.conn(), "SELECT NAME FROM T");
    ASSERT_EQ(1u, rows.size());
    EXPECT_NE(std::string::npos, rows[0].find("ERROR 4203: The table")) << rows[0];
    EXPECT_NE(std::string::npos, rows[0].find("claims 2 records, but the file holds only 0")) << rows[0];

    // Memo blocks: past the end of the memo file, a length past it, and a pointer that is no number.
    std::string memo(512, '\0');
    memo[0] = 2;
    std::string block(512, '\0');
    block.replace(0, 4, "\xFF\xFF\x08\x00", 4);
    Put32(block, 4, 100000);
    memo += block;
    ASSERT_TRUE(tbytest::WriteFileBytes(f.file("M.DBT"), memo));
    ASSERT_TRUE(tbytest::WriteFileBytes(
        f.file("M.DBF"), MakeDbf(0x8B, {{"ID", 'N', 1}, {"M", 'M', 10}},
                                 {"1         9", "2         1", "3      abcd", "4          "})));
    struct {
        int id;
        const char* expected;
    } cases[] = {
        {1, "block 9 lies past its end"},
        {2, "the memo at block 1 runs past its end"},
        {3, "holds 'abcd', not a block number"},
        {4, "4|NULL"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got =
            qetest::Rows(f.conn(), "SELECT ID, M FROM M WHERE ID = " + std::to_string(c.id));
        ASSERT_EQ(1u, got.size()) << c.id;
        EXPECT_NE(std::string::npos, got[0].find(c.expected)) << got[0];
    }
    // Dates and numbers: blanks, eight zeros and overflow marks are none;
    // bytes that are no real date or number are damage named with the
    // field, not a NULL that a rewrite would keep.
    ASSERT_TRUE(tbytest::WriteFileBytes(
        f.file("D.DBF"), MakeDbf(0x03, {{"ID", 'N', 1}, {"D", 'D', 8}},
                                 {"1        ", "200000000", "319990231", "41999-1-2", "519990228"})));
    struct {
        int id;
        const char* expected;
    } dates[] = {
        {1, "1|NULL"},
        {2, "2|NULL"},
        {3, "the date field 'D' holds '19990231', not a date"},
        {4, "the date field 'D' holds '1999-1-2', not a date"},
        {5, "5|1999-02-28 00:00:00.000000"},
    };
    ASSERT_TRUE(tbytest::WriteFileBytes(
        f.file("N.DBF"), MakeDbf(0x03, {{"ID", 'N', 1}, {"N", 'N', 6}},
                                 {"1      ", "2 ***  ", "3  1,5 ", "412a   ", "51.2.3 ", "6  -   ", "7 15E-1", "8 1,5e2", "91E+   "})));
    for (const auto& c : std::vector<std::pair<int, const char*>>{
             {1, "1|NULL"}, {2, "2|NULL"}, {3, "3|1.5"},
             {4, "the number field 'N' holds '12a   ', not a number"},
             {5, "the number field 'N' holds '1.2.3 ', not a number"},
             {6, "the number field 'N' holds '  -   ', not a number"},
             // Some writers give an exponent.
             {7, "7|1.5"}, {8, "8|150"},
             {9, "the number field 'N' holds '1E+   ', not a number"}}) {
        std::vector<std::string> got = qetest::Rows(f.conn(), "SELECT ID, N FROM N WHERE ID = " + std::to_string(c.first));
        ASSERT_EQ(1u, got.size()) << c.first;
        EXPECT_NE(std::string::npos, got[0].find(c.second)) << got[0];
    }
    for (const auto& c : dates) {
        std::vector<std::string> got = qetest::Rows(f.conn(), "SELECT ID, D FROM D WHERE ID = " + std::to_string(c.id));
        ASSERT_EQ(1u, got.size()) << c.id;
        EXPECT_NE(std::string::npos, got[0].find(c.expected)) << got[0];
    }
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4"}), qetest::Rows(f.conn(), "SELECT ID FROM M"))
        << "columns that are not read are not decoded";
}

TEST(DbfFileTest, MemoBlocksHaveTheSizeTheHeaderGives) {
    // A dBASE IV memo file's block size, in steps of 64 bytes, places its
    // memos; a size no dBASE writes is damage, reported before any memo is
    // read or written; a block inside the header is damage too.
    auto memoFile = [](unsigned blockSize) {
        std::string memo(512, '\0');
        Put32(memo, 0, 512 / (blockSize ? blockSize : 512) + 2);
        Put16(memo, 20, blockSize);
        for (const char* text : {"at eight", "at nine"}) {
            std::string block(blockSize, '\0');
            block.replace(0, 4, "\xFF\xFF\x08\x00", 4);
            Put32(block, 4, 8 + static_cast<unsigned>(std::strlen(text)));
            block.replace(8, std::strlen(text), text);
            memo += block;
        }
        return memo;
    };
    qetest::DbfFixture f;
    const std::string table = MakeDbf(0x8B, {{"ID", 'N', 1}, {"M", 'M', 10}}, {"1         8", "2         9", "3         7"});
    ASSERT_TRUE(tbytest::WriteFileBytes(f.file("M.DBF"), table));
    ASSERT_TRUE(tbytest::WriteFileBytes(f.file("M.DBT"), memoFile(64)));
    EXPECT_EQ((std::vector<std::string>{"1|at eight", "2|at nine"}),
              qetest::Rows(f.conn(), "SELECT ID, M FROM M WHERE ID < 3"));
    std::vector<std::string> rows = qetest::Rows(f.conn(), "SELECT ID, M FROM M WHERE ID = 3");
    ASSERT_EQ(1u, rows.size());
    EXPECT_NE(std::string::npos, rows[0].find("block 7 lies inside its header")) << rows[0];

    ASSERT_TRUE(tbytest::WriteFileBytes(f.file("B.DBF"), table));
    const std::string bad = memoFile(100);
    ASSERT_TRUE(tbytest::WriteFileBytes(f.file("B.DBT"), bad));
    for (const char* sql : {"SELECT ID, M FROM B", "INSERT INTO B (ID, M) VALUES (4, 'x')"}) {
        EXPECT_EQ(0, Execute(f.conn(), sql)) << sql;
        EXPECT_EQ(dbf::DBF_ERR_MEMO, LastNativeCode()) << sql << ": " << LastMessage();
        EXPECT_NE(std::string::npos, LastMessage().find("its block size 100 is not a multiple of 64 bytes"))
            << LastMessage();
    }
    EXPECT_EQ(bad, tbytest::ReadFileBytes(f.file("B.DBT"))) << "the damaged memo file is left as it was";
    EXPECT_EQ(table, tbytest::ReadFileBytes(f.file("B.DBF")));
}

TEST(DbfFileTest, AMemoFileReplacedOrRemovedIsSeen) {
    // Another program that writes the memo file anew (a new file renamed over
    // it) or removes it: memos go to the file now at the path, never to the one
    // that went, and a missing memo file is reported as such.
    qetest::DbfFixture f;
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "CREATE TABLE M (ID NUMERIC(2,0), NOTE MEMO)"));
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO M (ID, NOTE) VALUES (1, 'first')"));
    const std::string memo = f.file("M.DBT");
    ASSERT_TRUE(tbytest::WriteFileBytes(memo + ".new", tbytest::ReadFileBytes(memo)));
    ASSERT_EQ(0, ::rename((memo + ".new").c_str(), memo.c_str()));
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO M (ID, NOTE) VALUES (2, 'second')")) << LastMessage();
    EXPECT_NE(std::string::npos, tbytest::ReadFileBytes(memo).find("second")) << "the memo is in the file on disk";
    const HCONN other = f.Connect();
    EXPECT_EQ((std::vector<std::string>{"1|first", "2|second"}), qetest::Rows(other, "SELECT ID, NOTE FROM M"))
        << "another connection reads both memos";
    Disconnect(other);

    ASSERT_EQ(0, ::unlink(memo.c_str()));
    for (const char* sql : {"SELECT ID, NOTE FROM M", "INSERT INTO M (ID, NOTE) VALUES (3, 'third')"}) {
        EXPECT_EQ(0, Execute(f.conn(), sql)) << sql;
        EXPECT_EQ(dbf::DBF_ERR_MEMO, LastNativeCode()) << sql << ": " << LastMessage();
        EXPECT_NE(std::string::npos, LastMessage().find("is missing")) << LastMessage();
    }
}

TEST(DbfFileTest, ReadOnlyFilesAreReadButNeverWritten) {
    // A process without write permission (started as 'nobody' when the tests
    // run as root, whom permissions do not stop) reads the table; each write
    // is refused with the read-only message and the files stay as they were.
    qetest::DbfFixture f;
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "CREATE TABLE T (NAME CHAR(8), NOTE MEMO)"));
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO T (NAME, NOTE) VALUES ('Adams', 'kept')"));
    ASSERT_EQ(0, ::chmod(f.dir().c_str(), 0755));
    for (const char* file : {"T.DBF", "T.DBT", "T.CPG"}) ASSERT_EQ(0, ::chmod(f.file(file).c_str(), 0444));
    const auto before = qetest::Snapshot(f.dir());
    const int child = qetest::SpawnChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
        const HCONN c = f.Connect();
        if (!c) return 11;
        if (qetest::Rows(c, "SELECT NAME, NOTE FROM T") != std::vector<std::string>{"Adams|kept"}) return 12;
        int step = 13;
        for (const char* sql : {"INSERT INTO T (NAME) VALUES ('Baker')", "UPDATE T SET NAME = 'x'", "DELETE FROM T"}) {
            if (Execute(c, sql) != 0 || LastNativeCode() != dbf::DBF_ERR_READ_ONLY ||
                LastMessage().find("cannot be written: its files are read-only") == std::string::npos)
                return step;
            ++step;
        }
        return 0;
    });
    EXPECT_EQ(0, qetest::WaitChild(child)) << "the step of the child that failed";
    EXPECT_EQ(before, qetest::Snapshot(f.dir())) << "nothing was written";
    for (const char* file : {"T.DBF", "T.DBT", "T.CPG"}) ::chmod(f.file(file).c_str(), 0644);
}

TEST(DbfFileTest, StoredFieldBytes) {
    // Values as they are stored in the record, and as they read back.
    qetest::DbfFixture f;
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "CREATE TABLE V (C CHAR(6),N NUMERIC(5,2),I INTEGER,D DATE,L LOGICAL)"));
    // Widths: C 6, N 7 with 2 decimals (NUMERIC(5,2) with its sign and point), I 11, D 8, L 1.
    struct {
        const char* values;  // C, N, I, D, L as SQL literals
        const char* stored;  // the record after its deleted flag
        const char* readBack;
    } cases[] = {
        {"'abc', '1.005', 42, '1999-02-28', 'Y'", "abc      1.01         4219990228T",
         "abc|1.01|42|1999-02-28 00:00:00.000000|1"},
        {"'', '-0.001', -7, '20000101', 0", "         0.00         -720000101F",
         "NULL|0|-7|2000-01-01 00:00:00.000000|0"},
        {"NULL, '12', NULL, NULL, NULL", "        12.00                   ?", "NULL|12|NULL|NULL|NULL"},
        {"'x', '1e2', '3', '2024-12-31 23:59:59.990000', '.T.'", "x      100.00          320241231T",
         "x|100|3|2024-12-31 00:00:00.000000|1"},
        {"'', -9.99, 0, '', 'n'", "        -9.99          0        F", "NULL|-9.99|0|NULL|0"},
    };
    auto le16 = [](const std::string& b, size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
    };
    int row = 0;
    for (const auto& c : cases) {
        ++row;
        ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), std::string("INSERT INTO V (C,N,I,D,L) VALUES (") + c.values + ")"))
            << c.values << ": " << LastMessage();
        std::string bytes = tbytest::ReadFileBytes(f.file("V.DBF"));
        ASSERT_EQ(34u, le16(bytes, 10)) << "record length";
        size_t at = le16(bytes, 8) + static_cast<size_t>(row - 1) * 34;
        ASSERT_EQ(bytes.size(), at + 35);
        EXPECT_EQ(' ', bytes[at]) << "live record";
        EXPECT_EQ(c.stored, bytes.substr(at + 1, 33)) << c.values;
        EXPECT_EQ('\x1A', bytes.back()) << "end-of-file mark after the last record";
        EXPECT_EQ(row, static_cast<unsigned char>(bytes[4])) << "record count";
        EXPECT_EQ((std::vector<std::string>{c.readBack}),
                  qetest::Rows(f.conn(), "SELECT C, N, I, D, L FROM V WHERE ROWID = " + std::to_string(row)));
    }
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "DELETE FROM V WHERE ROWID = 2"));
    std::string bytes = tbytest::ReadFileBytes(f.file("V.DBF"));
    EXPECT_EQ('*', bytes[le16(bytes, 8) + 34]) << "a deleted record keeps its place, flagged";
    EXPECT_EQ((std::vector<std::string>{"1", "3", "4", "5"}), qetest::Rows(f.conn(), "SELECT ROWID FROM V"))
        << "ROWID is the record number; deleted records are not seen";
}

TEST(DbfFileTest, NamesFromFilesStayNames) {
    // Field and file names with quotes and SQL in them are names of the table, never part of a statement.
    qetest::DbfFixture f;
    ASSERT_TRUE(tbytest::WriteFileBytes(f.file("we\"ird;.dbf"),
                                        MakeDbf(0x03, {{"A\") --", 'C', 3}, {"B", 'N', 2}}, {"abc 7"})));
    HSTMT s = Execute(f.conn(), "SELECT * FROM [we\"ird;]");
    ASSERT_NE(0, s) << LastMessage();
    EXPECT_EQ(2, ColumnCount(s));
    EXPECT_STREQ("A\") --", ColumnName(s, 1));
    ASSERT_EQ(QE_OK, FetchNext(s));
    EXPECT_EQ("abc|7", qetest::RowText(s));
    ASSERT_EQ(QE_OK, SetColumn(s, 1, "", "xyz"));
    ASSERT_EQ(QE_OK, PostRow(s)) << LastMessage();
    EndStatement(s);
    EXPECT_EQ((std::vector<std::string>{"xyz|7"}), qetest::Rows(f.conn(), "SELECT * FROM [we\"ird;.dbf]"));
    HSTMT c = ColumnCatalog(f.conn(), "we\"ird;");
    ASSERT_NE(0, c) << LastMessage();
    ASSERT_EQ(QE_OK, FetchNext(c));
    const char* text = nullptr;
    GetColumn(c, 4, "", &text);
    EXPECT_STREQ("A\") --", text);
    EndStatement(c);
}

TEST(DbfFileTest, BadDefinitions) {
    // CREATE TABLE refuses what a dBASE file cannot hold, and existing tables.
    qetest::DbfFixture f;
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "CREATE TABLE T (A CHAR(1))"));
    const char* cases[] = {
        "CREATE TABLE t (A CHAR(1))",
        "CREATE TABLE T2 (NAMETOOLONG1 CHAR(1))",
        "CREATE TABLE T2 (_A CHAR(1))",
        "CREATE TABLE T2 (A CHAR(255))",
        "CREATE TABLE T2 (A CHAR(0))",
        "CREATE TABLE T2 (A NUMERIC(19,20))",
        "CREATE TABLE T2 (A TIMESTAMP)",
        "CREATE TABLE T2 (A CHAR(1),a CHAR(2))",
        "CREATE TABLE NODIR/T2 (A CHAR(1))",
    };
    for (const char* sql : cases) {
        EXPECT_EQ(QE_DATASOURCE, qetest::Exec(f.conn(), sql)) << sql;
        EXPECT_GE(LastNativeCode(), dbf::DBF_ERR_NO_TABLE) << sql << ": " << LastMessage();
        EXPECT_LE(LastNativeCode(), dbf::DBF_ERR_NO_RECORD) << sql << ": " << LastMessage();
    }
    EXPECT_EQ((std::map<std::string, std::string>{{"T.CPG", "UTF-8"}, {"T.DBF", tbytest::ReadFileBytes(f.file("T.DBF"))}}),
              qetest::Snapshot(f.dir()))
        << "nothing is left behind by a refused CREATE TABLE";
}

} // namespace
