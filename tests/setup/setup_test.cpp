// Tests of the installation program: installs from disks into a scratch
// home on the headless display, answering its dialogs and boxes through the
// responders, then checks what it left with other tools (the database
// library, desktop-file-validate) and that a failed or cancelled
// installation leaves the home byte for byte as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "platform/os/fileops.h"
#include "platform/os/syscalls.h"
#include "platform/os/profile.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "platform/qe/qe.h"
#include "setup/resources.h"
#include "setup/setup.h"
#include "shell/database.h"
#include "platform/pm/pmsys.h"
#include "tests/support/headless.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

std::string Fields(std::initializer_list<std::string> fields) {
    std::string out;
    for (const std::string& f : fields) out += f + "\xFF";
    return out;
}

void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, &text);
    return text;
}

// Every file, link and directory below root with its content, link target
// and permissions, for comparing a tree before and after.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) return out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), root).string();
        auto st = it->symlink_status();
        std::string what = std::to_string(static_cast<int>(st.permissions())) + " ";
        if (fs::is_symlink(st)) what += "link " + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(st)) what += "dir";
        else what += "file " + ReadText(it->path().string());
        out[rel] = what;
    }
    return out;
}

// The record texts of a record file by type.
std::vector<std::string> Records(const std::string& path, long type) {
    std::vector<std::string> out;
    KVDATAFILE file;
    if (file.Open(path.c_str(), 0, DATAFILE_EXISTING_ONLY)) return out;
    KVSTRING rec;
    for (long rc = file.GetFirstRec(type, rec, 0, 0, 0); rc == 0; rc = file.GetNextRec(type, rec, 0, 0, 0))
        out.push_back(rec.Str() ? rec.Str() : "");
    ClearError();
    file.Close();
    return out;
}

std::vector<std::string> Split(const std::string& record) {
    std::vector<std::string> out;
    size_t p = 0;
    for (size_t q; (q = record.find('\xFF', p)) != std::string::npos; p = q + 1) out.push_back(record.substr(p, q - p));
    return out;
}

// A small application file: a header and one table record.
void MakeSampleFile(const std::string& path, const std::string& header) {
    KVDATAFILE file;
    ASSERT_EQ(file.Open(path.c_str(), 1, DATAFILE_CREATE_ONLY), 0) << GetErrorText();
    std::string table = Fields({"Customers", "CUSTOMER", "DSN=QEDBF;DB=/build/sample;", "Our customers", "", "", "",
                                "", "", "", "1", "Name", "", "1", "30", "0", "1", "NAME", "", "", "", "", "", "", "0"});
    ASSERT_EQ(file.InsertRec(0, header.data(), header.size()), 0);
    ASSERT_EQ(file.InsertRec(1, table.data(), table.size()), 0);
    ASSERT_EQ(file.Close(), 0);
}

// What the responders saw.
struct Seen {
    std::vector<std::string> boxes;   // the texts of the boxes, in order
    std::vector<std::string> steps;   // the step texts of the progress dialog
};

// Runs setup from disk1 into target, answering the start dialog with target
// and the check box, and the boxes with answer (by default OK); returns the
// exit status.
struct SetupRun {
    SetupRun(std::string disk1, std::string target, bool updatePath = true)
        : disk1(std::move(disk1)), target(std::move(target)), updatePath(updatePath) {}
    std::string disk1;
    std::string target;
    bool updatePath;
    std::function<ULONG(const std::string& text)> answer;   // null: OK to every box
    std::function<void(HWND dlg)> progress;                 // called when the progress dialog shows
    std::string shots;                                      // directory for screenshots, or ""
    Seen seen;

    int operator()() {
        HAB hab = pm::Initialize(tbytest::HeadlessDisplay());
        HMQ hmq = pm::CreateMsgQueue(hab, 100);
        // Boxes show for real and are answered like dialogs: the box with its
        // text, over the progress dialog, is what the user sees.
        int boxes = 0;
        pm::DialogResponder oldDialog = pm::SetDialogResponder([this, &boxes](HWND dlg, ULONG id) {
            if (id == DLG_SETUP) {
                Shoot(dlg, "setup-100.png");
                pm::SetDlgItemText(dlg, DID_SETUP_DIRECTORY, target.c_str());
                pm::SendDlgItemMsg(dlg, DID_SETUP_UPDATEPATH, BM_SETCHECK, pm::MPFromLong(updatePath ? 1 : 0));
                pm::DismissDialog(dlg, DID_OK);
            } else if (id == DLG_INSTALL) {
                if (progress) progress(dlg);
            } else {
                std::string text = pm::QueryDlgItemText(dlg, MBID_TEXTITEM);
                seen.boxes.push_back(text);
                Shoot(dlg, ("setup-box-" + std::to_string(++boxes) + ".png").c_str());
                pm::DismissDialog(dlg, answer ? answer(text) : MBID_OK);
            }
        });
        pm::MessageBoxResponder oldBox = pm::SetMessageBoxResponder({});
        std::string program = disk1 + "/setup";
        int status = RunSetup(program.c_str(), RegisterSetupResources());
        pm::SetDialogResponder(oldDialog);
        pm::SetMessageBoxResponder(oldBox);
        pm::DestroyMsgQueue(hmq);
        pm::Terminate(hab);
        return status;
    }

    void Shoot(HWND dlg, const char* name) {
        if (shots.empty()) return;
        if (dlg != HWND_DESKTOP) pm::UpdateWindow(dlg);
        pm::SaveDesktopPng(shots + "/" + name);
    }
};

// A scratch home with HOME, XDG and USER_INI pointing into it.
class SetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = tmp_.file("home");
        fs::create_directories(home_ + "/Desktop");
        env_.push_back(std::make_unique<tbytest::ScopedEnv>("HOME", home_.c_str()));
        env_.push_back(std::make_unique<tbytest::ScopedEnv>("XDG_DATA_HOME", nullptr));
        env_.push_back(std::make_unique<tbytest::ScopedEnv>("XDG_CONFIG_HOME", nullptr));
        ini_ = home_ + "/.config/tabulyst/user.ini";
        env_.push_back(std::make_unique<tbytest::ScopedEnv>("USER_INI", ini_.c_str()));
    }
    void TearDown() override { os::RestoreCalls(); }

    // Two small disks: the program and the read-me on disk 1, the sample on
    // disk 2.
    std::string SmallDisks() {
        std::string d1 = tmp_.file("disks/DISK1"), d2 = tmp_.file("disks/DISK2");
        WriteText(d1 + "/SETUP.CFG", "1,tabulyst\n\n1,README.TXT\n2,SAMPLE.TBY\n2,CUSTOMER.DBF\n");
        WriteText(d1 + "/tabulyst", std::string(200000, 'x'));
        fs::permissions(d1 + "/tabulyst", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        WriteText(d1 + "/README.TXT", "Tabulyst\n");
        fs::create_directories(d2);
        MakeSampleFile(d2 + "/SAMPLE.TBY", Fields({"1", "Sample", "The sample", "DSN=QEDBF;DB=/build/sample;"}));
        WriteText(d2 + "/CUSTOMER.DBF", std::string(600, 'd'));
        return d1;
    }

    tbytest::TempDir tmp_;
    std::string home_, ini_;
    std::vector<std::unique_ptr<tbytest::ScopedEnv>> env_;
};

// The whole installation from the build's disks, then a second run that
// changes nothing.
TEST_F(SetupTest, InstallsFromTheBuildsDisksAndASecondRunChangesNothing) {
    std::string disks = tmp_.file("disks");
    std::string make = tbytest::SourceDir() + "/scripts/make-disks " + tbytest::BinaryDir() + " " + disks + " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "scripts/make-disks failed";
    // Disk 2 is not in the drive at first: the prompt brings it.
    fs::rename(disks + "/DISK2", disks + "/away");
    std::string target = home_ + "/tabulyst";

    SetupRun run{disks + "/DISK1", "~/tabulyst"};
    if (const char* shots = std::getenv("TBY_SETUP_SHOTS")) run.shots = shots;
    int prompts = 0;
    run.answer = [&](const std::string& text) {
        if (text == "Please insert Tabulyst installation disk number 2.") {
            ++prompts;
            fs::rename(disks + "/away", disks + "/DISK2");
        }
        return MBID_OK;
    };
    ASSERT_EQ(run(), SETUP_EXIT_DONE) << (run.seen.boxes.empty() ? "" : run.seen.boxes.back());
    EXPECT_EQ(prompts, 1) << "one prompt for disk 2";
    EXPECT_EQ(run.seen.boxes.back(),
              "Tabulyst installation is complete.  For the change to your PATH to take effect, log out and log in "
              "again.");

    // Every shipped file is there; the program keeps its permissions.
    for (const char* name : {"tabulyst", "README.TXT", "CUSTOMER.DBF", "ORDERS.DBF", "PRODUCT.DBF"})
        EXPECT_TRUE(os::SameContents(disks + (std::string(name).find(".DBF") != std::string::npos ? "/DISK2/" : "/DISK1/") + name,
                                     target + "/" + name))
            << name;
    EXPECT_TRUE(fs::status(target + "/tabulyst").permissions() == fs::status(disks + "/DISK1/tabulyst").permissions());

    // SAMPLE.TBY names the new directory, and its tables are found there.
    std::string connect = "DSN=QEDBF;DB=" + target + ";";
    std::vector<std::string> header = Records(target + "/SAMPLE.TBY", 0);
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(Split(header[0]).at(3), connect);
    std::vector<std::string> tables = Records(target + "/SAMPLE.TBY", 1);
    ASSERT_FALSE(tables.empty());
    ASSERT_EQ(qe::Start(), 0);
    qe::HCONN conn = qe::Connect(connect.c_str());
    ASSERT_TRUE(conn) << qe::LastMessage();
    for (const std::string& t : tables) {
        std::vector<std::string> f = Split(t);
        EXPECT_EQ(f.at(2), connect) << f.at(0);
        qe::HSTMT s = qe::Execute(conn, ("SELECT COUNT(*) FROM " + f.at(1)).c_str());
        ASSERT_TRUE(s) << f.at(1) << ": " << qe::LastMessage();
        EXPECT_EQ(qe::FetchNext(s), 0);
        qe::EndStatement(s);
    }
    qe::Disconnect(conn);
    KVDATABASE* db = nullptr;
    ASSERT_EQ(KVDATABASE::Open(&db, (target + "/SAMPLE.TBY").c_str()), 0) << GetErrorText();
    db->file.Close();
    delete db;

    // The library's INI files, the menu entry, the file type, the folder and
    // the profile block.
    os::Profile odbc;
    ASSERT_EQ(odbc.Open(home_ + "/.config/tabulyst/ODBC.INI", false), 0);
    std::string value;
    EXPECT_TRUE(odbc.QueryString("ODBC Data Sources", "QEDBF", &value));
    EXPECT_EQ(value, "Q+E dBASEFile (*.dbf)");
    EXPECT_TRUE(odbc.QueryString("QEDBF", "Driver", &value));
    EXPECT_EQ(value, target + "/tabulyst");
    EXPECT_TRUE(fs::exists(home_ + "/.config/tabulyst/ODBCINST.INI"));
    std::string entry = home_ + "/.local/share/applications/tabulyst.desktop";
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_EQ(std::system(("desktop-file-validate " + entry + " >&2").c_str()), 0) << ReadText(entry);
    EXPECT_NE(ReadText(home_ + "/.local/share/mime/packages/tabulyst.xml").find("*.TBY"), std::string::npos);
    EXPECT_EQ(fs::read_symlink(home_ + "/Desktop/Tabulyst/SAMPLE.TBY").string(), target + "/SAMPLE.TBY");
    std::string profile = ReadText(home_ + "/.profile");
    EXPECT_NE(profile.find("PATH=\"$PATH\":'" + target + "'"), std::string::npos) << profile;

    // The second run finds everything in place.
    auto before = Snapshot(home_);
    SetupRun again{disks + "/DISK1", target};
    ASSERT_EQ(again(), SETUP_EXIT_DONE) << (again.seen.boxes.empty() ? "" : again.seen.boxes.back());
    EXPECT_EQ(again.seen.boxes.size(), 1u) << "only the closing message";
    EXPECT_EQ(again.seen.boxes.back(), "Tabulyst installation is complete.");
    auto after = Snapshot(home_);
    EXPECT_EQ(before, after) << "the second run changed the home";
}

// A sample the user changed is kept as a backup; the new one is installed.
TEST_F(SetupTest, ChangedSampleDataIsKeptAsABackup) {
    std::string disk1 = SmallDisks(), target = home_ + "/t";
    SetupRun first{disk1, target, false};
    ASSERT_EQ(first(), SETUP_EXIT_DONE);
    WriteText(target + "/CUSTOMER.DBF", "the user's rows");
    SetupRun second{disk1, target, false};
    ASSERT_EQ(second(), SETUP_EXIT_DONE);
    EXPECT_EQ(ReadText(target + "/CUSTOMER.DBF.bak"), "the user's rows");
    EXPECT_EQ(ReadText(target + "/CUSTOMER.DBF"), std::string(600, 'd'));
    EXPECT_FALSE(fs::exists(target + "/tabulyst.bak")) << "program files are replaced without a backup";
}

// Cancelled half-way (at the disk prompt, or with the Cancel button) or
// failing on a full or read-only target: the home is as it was, with a
// message, and the status says so.
TEST_F(SetupTest, AnInstallationThatDoesNotFinishLeavesTheHomeAsItWas) {
    std::string disk1 = SmallDisks();
    std::string target = home_ + "/tabulyst";
    // What is there already: an older installation with its sample, a
    // profile and the user's own ODBC.INI keys.
    WriteText(target + "/tabulyst", "old program");
    MakeSampleFile(target + "/SAMPLE.TBY", Fields({"1", "Mine", "Changed by me", "DSN=QEDBF;DB=/old;"}));
    WriteText(home_ + "/.profile", "umask 022\n");
    WriteText(home_ + "/.config/tabulyst/ODBC.INI", "[QEDBM]\nSysibm=MINE\n");

    struct Case {
        const char* what;
        int status;
        const char* message;   // the start of the last box shown
        std::function<void(SetupRun&, const std::string& disks)> arrange;
    };
    static int writes = 0;
    const Case cases[] = {
        {"cancel at the disk prompt", SETUP_EXIT_CANCELLED, "Tabulyst installation was cancelled.",
         [](SetupRun& r, const std::string& disks) {
             fs::rename(disks + "/DISK2", disks + "/away");
             r.answer = [disks](const std::string& text) {
                 if (text.find("installation disk") == std::string::npos) return MBID_OK;
                 fs::rename(disks + "/away", disks + "/DISK2");
                 return MBID_CANCEL;
             };
         }},
        {"the Cancel button", SETUP_EXIT_CANCELLED, "Tabulyst installation was cancelled.",
         [](SetupRun& r, const std::string&) {
             r.progress = [](HWND dlg) { pm::PostMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_CANCEL, 0)); };
         }},
        {"a full disk at the third file", SETUP_EXIT_FAILED, "Error copying file",
         [](SetupRun&, const std::string&) {
             writes = 0;
             os::Calls().write = [](int fd, const void* b, size_t n) -> ssize_t {
                 if (++writes >= 3) {
                     errno = ENOSPC;
                     return -1;
                 }
                 return os::DefaultCalls().write(fd, b, n);
             };
         }},
        {"a full disk at the profile, the last step", SETUP_EXIT_FAILED, "Error writing",
         [](SetupRun&, const std::string&) {
             os::Calls().open = [](const char* path, int flags, mode_t mode) -> int {
                 if ((flags & O_CREAT) && std::string(path).find("/.profile") != std::string::npos) {
                     errno = ENOSPC;
                     return -1;
                 }
                 return os::DefaultCalls().open(path, flags, mode);
             };
         }},
        {"a read-only target", SETUP_EXIT_FAILED, "Error copying file",
         [](SetupRun&, const std::string&) {
             os::Calls().open = [](const char* path, int flags, mode_t mode) -> int {
                 if ((flags & (O_WRONLY | O_RDWR)) && std::string(path).find("/home/tabulyst/") != std::string::npos) {
                     errno = EROFS;
                     return -1;
                 }
                 return os::DefaultCalls().open(path, flags, mode);
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = Snapshot(home_);
        SetupRun run{disk1, target};
        c.arrange(run, tmp_.file("disks"));
        int status = run();
        os::RestoreCalls();
        EXPECT_EQ(status, c.status);
        ASSERT_FALSE(run.seen.boxes.empty());
        EXPECT_EQ(run.seen.boxes.back().rfind(c.message, 0), 0u) << run.seen.boxes.back();
        EXPECT_EQ(Snapshot(home_), before) << "the home changed";
    }
}

// SETUP.CFG: entries counted and read as the file format says; malformed
// and unsafe entries refused with their messages.
TEST_F(SetupTest, ConfigurationFileEntriesAndErrors) {
    struct Case {
        const char* text;
        const char* expect;   // the names read, comma-separated, or the start of the error box
    };
    const Case cases[] = {
        {"1,A.EXE\n\n\n2,B.DAT\n", "A.EXE,B.DAT"},
        {"  3,  C.TXT trailing\n", "C.TXT"},
        {"1,ONE.TXT", "ONE.TXT"},
        {"\n1,A.EXE\n", "Error loading setup configuration file."},
        {"", "Error loading setup configuration file."},
        {"X,A.EXE\n", "Error reading line 0 of setup configuration file"},
        {"1,A.EXE\n2\n", "Error reading line 1 of setup configuration file"},
        {"1,../etc.TXT\n", "Error reading line 0 of setup configuration file"},
        {"1,sub/A.EXE\n", "Error reading line 0 of setup configuration file"},
        {"1,ABCDEFGH.IJKL\n", "Error reading line 0 of setup configuration file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteText(tmp_.file("cfg/SETUP.CFG"), c.text);
        ::Setup() = SETUPSTATE{};
        ::Setup().sdir = tmp_.file("cfg/");
        std::string box;
        pm::MessageBoxResponder old = pm::SetMessageBoxResponder([&](const pm::MessageBoxRequest& r) {
            box = r.text;
            return MBID_OK;
        });
        long rc = LoadInstallList();
        pm::SetMessageBoxResponder(old);
        std::string got;
        for (const INSTALLFILE& f : ::Setup().installFile) got += (got.empty() ? "" : ",") + std::string(f.filename);
        if (rc == 0) EXPECT_EQ(got, c.expect);
        else EXPECT_EQ(box.rfind(c.expect, 0), 0u) << box;
    }
    ::Setup().sdir = tmp_.file("none/");
    pm::MessageBoxResponder old = pm::SetMessageBoxResponder([](const pm::MessageBoxRequest&) { return MBID_OK; });
    EXPECT_EQ(LoadInstallList(), 1) << "a missing SETUP.CFG";
    pm::SetMessageBoxResponder(old);
}

// The sample step rewrites the header to four fields and each table's data
// source, keeping every later field.
TEST_F(SetupTest, SampleRecordsPointAtTheInstallationDirectory) {
    std::string disk1 = SmallDisks(), target = home_ + "/with;semicolon";
    std::string sample = tmp_.file("disks/DISK2/SAMPLE.TBY");
    fs::remove(sample);
    MakeSampleFile(sample, Fields({"1", "Sample", "Desc", "DSN=QEDBF;DB=/x;", "extra"}));
    SetupRun run{disk1, target, false};
    ASSERT_EQ(run(), SETUP_EXIT_DONE);
    std::string connect = "DSN=QEDBF;DB={" + target + "};";
    EXPECT_EQ(Records(target + "/SAMPLE.TBY", 0).at(0), Fields({"1", "Sample", "Desc", connect}));
    std::vector<std::string> t = Split(Records(target + "/SAMPLE.TBY", 1).at(0));
    EXPECT_EQ(t.at(2), connect);
    EXPECT_EQ(t.size(), 25u);
    EXPECT_EQ(t.at(11), "Name");
}

// The PATH block: added once, brought up to date, quoted for the shell.
TEST(SetupProfileTest, PathBlock) {
    const std::string dir = "/home/u/it's here";
    std::string once = WithPathBlock("umask 022", dir);
    EXPECT_EQ(once.rfind("umask 022\n# >>> Tabulyst >>>\n", 0), 0u);
    EXPECT_NE(once.find("PATH=\"$PATH\":'/home/u/it'\\''s here'; export PATH"), std::string::npos) << once;
    EXPECT_EQ(WithPathBlock(once, dir), once) << "idempotent";
    std::string moved = WithPathBlock(once + "alias x=y\n", "/opt/t");
    EXPECT_EQ(moved.find("it'\\''s"), std::string::npos);
    EXPECT_NE(moved.find("'/opt/t'"), std::string::npos);
    EXPECT_NE(moved.find("alias x=y\n"), std::string::npos) << "lines after the block stay";
    EXPECT_EQ(WithPathBlock("", "/a").rfind("# >>> Tabulyst >>>", 0), 0u);
}

// Typed targets made absolute; bad ones refused with a box.
TEST_F(SetupTest, TargetDirectories) {
    struct Case {
        std::string typed;
        std::string expect;   // "" when refused
    };
    std::string cwd = fs::current_path().string();
    const Case cases[] = {
        {"~/apps/t", home_ + "/apps/t"}, {"rel/t", cwd + "/rel/t"}, {"/a/b/", "/a/b"}, {"  /a  ", "/a"},
        {"\\opt\\t", "/opt/t"},          {"", ""},                  {"/a\tb\x01", ""}, {"/" + std::string(300, 'x'), ""},
    };
    pm::MessageBoxResponder old = pm::SetMessageBoxResponder([](const pm::MessageBoxRequest&) { return MBID_OK; });
    for (const Case& c : cases) {
        std::string out;
        bool ok = MakeTargetAbsolute(c.typed, &out);
        EXPECT_EQ(ok, !c.expect.empty()) << c.typed;
        if (ok) {
            EXPECT_EQ(out, c.expect);
        }
    }
    pm::SetMessageBoxResponder(old);
}

} // namespace
