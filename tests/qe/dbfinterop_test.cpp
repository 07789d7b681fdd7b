// Exchange with independent dBASE readers and writers: tables that
// python3-dbf writes (dBASE III and Clipper) read back exactly, and the files
// this driver writes (new dBASE IV tables, and changes to those tables) read
// exactly with python3-dbfread.  Both run under /usr/bin/python3.
#include <gtest/gtest.h>

#include "platform/qe/dbffile.h"
#include "platform/qe/qe.h"
#include "tests/qe/qetest.h"

namespace {

using namespace qe;

// Prints every live record of a table with dbfread, one JSON list a line.
const char kReadWithDbfread[] = R"PY(
import dbfread, json, sys
t = dbfread.DBF(sys.argv[1], encoding='utf-8')
print(json.dumps([f.name + ':' + f.type for f in t.fields]))
for r in t:
    print(json.dumps(list(r.values()), ensure_ascii=False, default=str))
)PY";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        lines.push_back(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
        pos = nl == std::string::npos ? text.size() : nl + 1;
    }
    return lines;
}

std::vector<std::string> ReadWithDbfread(const std::string& path) {
    std::string out;
    int code = -1;
    EXPECT_TRUE(qetest::RunPython(kReadWithDbfread, {path}, &out, &code));
    EXPECT_EQ(0, code) << "dbfread failed on " << path << ": " << out;
    return Lines(out);
}

std::string LongMemo() {
    std::string s;
    for (int i = 0; i < 60; ++i) s += "Zeile " + std::to_string(i) + " äöü\n";
    return s;  // well over one 512-byte block
}

TEST(DbfInteropTest, TablesWrittenByPythonDbfReadBack) {
    // dBASE III and Clipper tables with every field type, a long memo, a wide Clipper field and a deleted record.
    for (const char* mr : {"dbfread", "dbf"}) {
        std::string missing = qetest::PythonModuleMissing(mr);
        if (!missing.empty()) GTEST_SKIP() << missing;
    }
    const char writer[] = R"PY(
import dbf, datetime, sys
d, kind, memo = sys.argv[1], sys.argv[2], sys.argv[3]
spec = 'NAME C(20); QTY N(8,2); BORN D; OK L; NOTES M'
if kind == 'clp':
    spec += '; WIDE C(300)'
t = dbf.Table(d + '/PY' + kind.upper() + '.DBF', spec, dbf_type=kind, codepage='utf8')
t.open(dbf.READ_WRITE)
rows = [('Müller', 12.5, datetime.date(1994, 5, 6), True, memo),
        ('Gone', 1, None, None, 'deleted memo'),
        ('O\'Brien', -0.25, datetime.date(2000, 2, 29), False, 'one line'),
        ('', None, None, None, '')]
for r in rows:
    if kind == 'clp':
        r += (('w' * 299 + 'z') if r[0] == 'Müller' else '',)
    t.append(r)
dbf.delete(t[1])
t.close()
)PY";
    qetest::DbfFixture f;
    for (std::string kind : {"db3", "clp"}) {
        SCOPED_TRACE(kind);
        std::string out;
        int code = -1;
        ASSERT_TRUE(qetest::RunPython(writer, {f.dir(), kind, LongMemo()}, &out, &code));
        ASSERT_EQ(0, code) << out;
        std::string table = "PY" + std::string(kind == "db3" ? "DB3" : "CLP");
        std::vector<std::string> expected = {
            "Müller|12.5|1994-05-06 00:00:00.000000|1|" + LongMemo(),
            "O'Brien|-0.25|2000-02-29 00:00:00.000000|0|one line",
            "NULL|NULL|NULL|NULL|NULL",
        };
        EXPECT_EQ(expected, qetest::Rows(f.conn(), "SELECT NAME, QTY, BORN, OK, NOTES FROM " + table));
        EXPECT_EQ((std::vector<std::string>{"1", "3", "4"}), qetest::Rows(f.conn(), "SELECT ROWID FROM " + table))
            << "record 2 is deleted";
        if (kind == "clp") {
            EXPECT_EQ((std::vector<std::string>{std::string(299, 'w') + "z"}),
                      qetest::Rows(f.conn(), "SELECT WIDE FROM PYCLP WHERE ROWID = 1"))
                << "the Clipper width (low and high byte)";
        }
        // Our changes to their table, in its own (dBASE III) memo form, read back by dbfread.
        std::string before = tbytest::ReadFileBytes(f.file(table + ".DBF"));
        ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "UPDATE " + table + " SET NOTES = 'changed ß' WHERE NAME = 'O''Brien'"))
            << LastMessage();
        ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO " + table + " (NAME, QTY, BORN, OK, NOTES) VALUES "
                                                "('Neu', 3, '2024-01-31', 'T', 'new memo')"))
            << LastMessage();
        std::string after = tbytest::ReadFileBytes(f.file(table + ".DBF"));
        EXPECT_EQ(before[0], after[0]) << "the version byte stays";
        std::vector<std::string> read = ReadWithDbfread(f.file(table + ".DBF"));
        ASSERT_EQ(5u, read.size());
        std::string wide = kind == "clp" ? ", \"\"" : "";
        EXPECT_EQ("[\"O'Brien\", -0.25, \"2000-02-29\", false, \"changed ß\"" + wide + "]", read[2]);
        EXPECT_EQ("[\"Neu\", 3.0, \"2024-01-31\", true, \"new memo\"" + wide + "]", read[4]);
    }
}

TEST(DbfInteropTest, TablesWrittenHereReadByDbfread) {
    // A new dBASE IV table with every type, rows inserted, changed and deleted, read by dbfread exactly.
    std::string missing = qetest::PythonModuleMissing("dbfread");
    if (!missing.empty()) GTEST_SKIP() << missing;
    qetest::DbfFixture f;
    HCONN c = f.conn();
    ASSERT_EQ(QE_OK, qetest::Exec(c, "CREATE TABLE orders (NAME CHAR(20),PRICE NUMERIC(19,2),RATE FLOAT(10,4),"
                                     "WHEN CHAR(26),DAY DATE,PAID LOGICAL,NOTES MEMO)"))
        << LastMessage();
    std::string memo = LongMemo();
    const std::string inserts[] = {
        "INSERT INTO orders (NAME,PRICE,RATE,WHEN,DAY,PAID,NOTES) VALUES ('Smith', 1234.5, 0.125, "
        "'1994-05-06 07:08:09.100000', '1994-05-06', 1, '" + memo + "')",
        "INSERT INTO orders (NAME,PRICE) VALUES ('Gone', 1)",
        "INSERT INTO orders (NAME,PRICE,RATE,PAID,NOTES) VALUES ('Ünal', -0.5, -3, 0, 'kurz')",
        "INSERT INTO orders (NAME) VALUES (NULL)",
    };
    for (const std::string& sql : inserts) ASSERT_EQ(QE_OK, qetest::Exec(c, sql)) << LastMessage();
    ASSERT_EQ(QE_OK, qetest::Exec(c, "DELETE FROM orders WHERE NAME = 'Gone'"));
    ASSERT_EQ(QE_OK, qetest::Exec(c, "UPDATE orders SET NOTES = 'geändert', PRICE = PRICE * 2 WHERE NAME = 'Ünal'"));

    std::vector<std::string> expected = {
        "[\"NAME:C\", \"PRICE:N\", \"RATE:F\", \"WHEN:C\", \"DAY:D\", \"PAID:L\", \"NOTES:M\"]",
        "[\"Smith\", 1234.5, 0.125, \"1994-05-06 07:08:09.100000\", \"1994-05-06\", true, " +
            std::string("\"") + [&] {
                std::string j;
                for (char ch : memo) j += ch == '\n' ? std::string("\\n") : std::string(1, ch);
                return j;
            }() + "\"]",
        "[\"Ünal\", -1.0, -3.0, \"\", null, false, \"geändert\"]",
        "[\"\", null, null, \"\", null, null, null]",
    };
    EXPECT_EQ(expected, ReadWithDbfread(f.file("orders.dbf")));
    EXPECT_TRUE(tbytest::ReadFileBytes(f.file("orders.dbt")).size() % 512 == 0) << "memo blocks are whole blocks";
}

} // namespace

namespace {

// Prints the field names and the rows of a table as dbfread reads it in the
// code page its header declares (or the one given), one JSON list a line.
const char kReadDeclared[] = R"PY(
import dbfread, json, sys
t = dbfread.DBF(sys.argv[1], encoding=(sys.argv[2] or None))
print(json.dumps([f.name for f in t.fields], ensure_ascii=False))
for r in t:
    print(json.dumps(list(r.values()), ensure_ascii=False))
)PY";

std::vector<std::string> ReadDeclared(const std::string& path, const std::string& encoding = "") {
    std::string out;
    int code = -1;
    EXPECT_TRUE(qetest::RunPython(kReadDeclared, {path, encoding}, &out, &code));
    EXPECT_EQ(0, code) << out;
    return Lines(out);
}

TEST(DbfInteropTest, CodePagesOfOtherProgramsFilesAreReadAndWrittenInThem) {
    // Claim: a file in code page 437, 850 or 1252 (its language-driver byte)
    // shows the names and texts dbfread reads; a row written back reads
    // right in dbfread; a character the code page cannot hold is refused
    // and nothing is written.  A file that declares no code page is read in
    // the one its .cpg file names.
    for (const char* mr : {"dbfread", "dbf"}) {
        std::string missing = qetest::PythonModuleMissing(mr);
        if (!missing.empty()) GTEST_SKIP() << missing;
    }
    const char writer[] = R"PY(
import dbf, sys
path, cp = sys.argv[1], sys.argv[2]
t = dbf.Table(path, 'NOMÉ C(20); NOTES M', dbf_type='db3', codepage=cp)
t.open(dbf.READ_WRITE)
t.append(('Zoë Ångström', 'café ñ'))
t.close()
if len(sys.argv) > 3:
    with open(path, 'r+b') as f:
        f.seek(29)
        f.write(b'\0')
    open(path[:-4] + '.cpg', 'w').write(sys.argv[3])
)PY";
    struct {
        const char* codePage;
        const char* cpg;        // null: declared in the header
        const char* refused;    // a character the code page lacks
    } const cases[] = {
        {"cp437", nullptr, "€"}, {"cp850", nullptr, "€"}, {"cp1252", nullptr, "Ω"}, {"cp850", "850", "€"}};
    qetest::DbfFixture f;
    int n = 0;
    for (const auto& c : cases) {
        std::string table = "CP" + std::to_string(++n);
        SCOPED_TRACE(table + " " + c.codePage);
        std::string path = f.file(table + ".DBF");
        std::string out;
        int code = -1;
        std::vector<std::string> args = {path, c.codePage};
        if (c.cpg) args.push_back(c.cpg);
        ASSERT_TRUE(qetest::RunPython(writer, args, &out, &code));
        ASSERT_EQ(0, code) << out;
        std::string encoding = c.cpg ? c.codePage : "";
        std::vector<std::string> theirs = ReadDeclared(path, encoding);
        ASSERT_EQ(2u, theirs.size());
        std::string name = theirs[0].substr(2, theirs[0].find('"', 2) - 2);
        EXPECT_EQ("NOMé", name);
        EXPECT_EQ((std::vector<std::string>{"Zoë Ångström|café ñ"}),
                  qetest::Rows(f.conn(), "SELECT [" + name + "], NOTES FROM " + table));
        ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO " + table + " ([" + name +
                                                    "], NOTES) VALUES ('Ça va, Åle', 'Größe ü')"))
            << LastMessage();
        std::string before = tbytest::ReadFileBytes(path);
        EXPECT_NE(QE_OK, qetest::Exec(f.conn(), "INSERT INTO " + table + " (NOTES) VALUES ('" +
                                                    std::string(c.refused) + "')"));
        EXPECT_NE(std::string::npos, LastMessage().find("cannot be written in code page")) << LastMessage();
        EXPECT_EQ(before, tbytest::ReadFileBytes(path)) << "nothing written";
        std::vector<std::string> read = ReadDeclared(path, encoding);
        ASSERT_EQ(3u, read.size());
        EXPECT_EQ("[\"Ça va, Åle\", \"Größe ü\"]", read[2]);
    }
}

TEST(DbfInteropTest, NewTablesSayTheirCodePage) {
    // Claim: a new table keeps UTF-8 unless a code page is configured; it
    // declares the configured one in its header and in a .cpg file, and
    // dbfread reads its texts in it; a character outside it is refused.
    std::string missing = qetest::PythonModuleMissing("dbfread");
    if (!missing.empty()) GTEST_SKIP() << missing;
    struct {
        const char* configured;   // null: the setting (none here)
        const char* cpg;
        unsigned char driver;
        const char* encoding;     // dbfread's, for the file that declares none
    } const cases[] = {{nullptr, "UTF-8", 0, "utf-8"}, {"CP850", "850", 0x02, ""}, {"CP1252", "1252", 0x03, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpg);
        qetest::DbfFixture f;
        std::string configured = c.configured ? c.configured : "";
        dbf::SetDefaultCodePage(c.configured ? &configured : nullptr);
        ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "CREATE TABLE PEOPLE (NAME CHAR(20), NOTES MEMO)")) << LastMessage();
        ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO people (NAME, NOTES) VALUES ('Zoë', 'café')"))
            << LastMessage();
        bool refused = qetest::Exec(f.conn(), "INSERT INTO people (NAME) VALUES ('Ω')") != QE_OK;
        dbf::SetDefaultCodePage(nullptr);
        EXPECT_EQ(c.configured != nullptr, refused) << LastMessage();
        EXPECT_EQ(c.cpg, tbytest::ReadFileBytes(f.file("PEOPLE.CPG")));
        EXPECT_EQ(c.driver, static_cast<unsigned char>(tbytest::ReadFileBytes(f.file("PEOPLE.DBF")).at(29)));
        std::vector<std::string> read = ReadDeclared(f.file("PEOPLE.DBF"), c.encoding);
        ASSERT_LE(2u, read.size());
        EXPECT_EQ("[\"Zoë\", \"café\"]", read[1]);
        EXPECT_EQ((std::vector<std::string>{"Zoë|café"}), qetest::Rows(f.conn(), "SELECT NAME, NOTES FROM people WHERE NAME = 'Zoë'"))
            << "read back in its code page by a new connection's table";
    }
}

} // namespace
