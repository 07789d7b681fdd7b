// The standard file dialog: the directories and matching files of a
// directory, a file chosen from the list, names typed as a user types them
// (spaces, any script, long, either slash, relative or absolute, not there
// yet), patterns and directories typed, directory navigation, Cancel.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/filedlg.h"
#include "platform/pm/listbox.h"
#include "platform/pm/msgbox.h"
#include "tests/pm/ctlfixture.h"
#include "tests/support/testsupport.h"

namespace pmtest {
namespace {

namespace fs = std::filesystem;

class FileDlgTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        for (const char* f : {"Orders.DBF", "kunden.dbf", "notes.txt", "Ärger mit Leerzeichen.DBF", "a.tby",
                              "B.TBY", ".hidden.dbf", "what?.tby", "sub/inner.dbf", "Zweite Ebene/tief.DBF"}) {
            fs::create_directories(fs::path(dir.file(f)).parent_path());
            tbytest::WriteFileBytes(dir.file(f), "x");
        }
    }
    void TearDown() override {
        pm::SetIdleHook(nullptr);
        pm::SetDialogResponder(nullptr);
        pm::SetMessageBoxResponder(nullptr);
        ControlTest::TearDown();
    }

    // Runs the dialog: each step acts on the dialog when the previous one's
    // input has been handled (the first when it shows).
    BOOL Run(FILEDLG* fd, std::vector<std::function<void(HWND)>> steps) {
        size_t next = 0;
        HWND shown = 0;
        pm::SetDialogResponder([&](HWND dlg, ULONG id) {
            if (id != DID_FILEDLG || next >= steps.size()) return;
            shown = dlg;
            steps[next++](dlg);
        });
        pm::SetIdleHook([&] {
            if (!shown || next >= steps.size() || !pm::IsWindowVisible(shown)) return false;
            steps[next++](shown);
            return true;
        });
        BOOL ok = pm::FileDlg(HWND_DESKTOP, owner, fd);
        pm::SetIdleHook(nullptr);
        pm::SetDialogResponder(nullptr);
        EXPECT_EQ(steps.size(), next) << "every step ran";
        return ok;
    }

    static std::vector<std::string> Items(HWND dlg, ULONG id) {
        std::vector<std::string> out;
        MRESULT n = pm::SendDlgItemMsg(dlg, id, LM_QUERYITEMCOUNT);
        for (MRESULT i = 0; i < n; ++i) {
            char buf[512];
            MRESULT len = pm::SendDlgItemMsg(dlg, id, LM_QUERYITEMTEXT, pm::MPFromShorts(static_cast<int>(i), sizeof buf),
                                             pm::MPFromPtr(buf));
            out.emplace_back(buf, static_cast<size_t>(len));
        }
        return out;
    }
    // Alt and a character: a label's mnemonic in the dialog.
    static void Mnemonic(char ch) {
        pm::InjectKey(VK_ALT, 0, TRUE);
        pm::InjectKeyStroke(0, ch);
        pm::InjectKey(VK_ALT, 0, FALSE);
    }
    static void Type(const std::string& text) {
        pm::InjectText(text);
        pm::InjectKeyStroke(VK_NEWLINE, '\r');
    }

    tbytest::TempDir dir;
};

TEST_F(FileDlgTest, FindsAndReturnsAFileChosenFromTheList) {
    // Claim: the dialog lists the directories (".." first) and the files
    // that match the pattern without regard to case, sorted the same way and
    // without hidden names; picking a file with the keys puts its name into
    // the field and Enter returns its full path.
    FILEDLG fd;
    fd.title = "Select Table to Attach";
    fd.fullFile = dir.path() + "/*.DBF";
    BOOL ok = Run(&fd, {
        [&](HWND dlg) {
            EXPECT_EQ("Select Table to Attach", pm::WindowText(dlg));
            EXPECT_EQ(dir.path(), pm::QueryDlgItemText(dlg, DID_DIRECTORY_TXT));
            EXPECT_EQ((std::vector<std::string>{"..", "sub", "Zweite Ebene"}), Items(dlg, DID_DIRECTORY_LB));
            EXPECT_EQ((std::vector<std::string>{"kunden.dbf", "Orders.DBF", "Ärger mit Leerzeichen.DBF"}),
                      Items(dlg, DID_FILES_LB));
            EXPECT_EQ("*.DBF", pm::QueryDlgItemText(dlg, DID_FILENAME_ED));
            Mnemonic('f');   // the label "Files:" moves the focus to its list
            pm::InjectKeyStroke(VK_DOWN);   // the first file, then the second
            pm::InjectKeyStroke(VK_DOWN);
        },
        [&](HWND dlg) {
            EXPECT_EQ("Orders.DBF", pm::QueryDlgItemText(dlg, DID_FILENAME_ED)) << "the file picked";
            pm::InjectKeyStroke(VK_NEWLINE, '\r');
        },
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(DID_OK, fd.lReturn);
    EXPECT_EQ(dir.path() + "/Orders.DBF", fd.fullFile);
}

TEST_F(FileDlgTest, TypedNamesAreTakenAsTyped) {
    // Claim: whatever a user types that is a path comes back as that path,
    // made absolute, with "/" for either slash and nothing else changed:
    // blanks, any script, long names, no extension, names and directories
    // that do not exist yet, "..", absolute paths elsewhere, and a name with
    // a wildcard character that a file has.
    tbytest::TempDir other;
    std::string longName(200, 'n');
    struct Case {
        std::string typed;
        std::string result;
    };
    const Case cases[] = {
        {"new file.tby", dir.path() + "/new file.tby"},
        {"Übersicht – März 1995.TBY", dir.path() + "/Übersicht – März 1995.TBY"},
        {longName + ".tby", dir.path() + "/" + longName + ".tby"},
        {"DB1", dir.path() + "/DB1"},
        {"sub\\inner.dbf", dir.path() + "/sub/inner.dbf"},
        {"sub/deeper/none.tby", dir.path() + "/sub/deeper/none.tby"},
        {"Zweite Ebene\\tief.DBF", dir.path() + "/Zweite Ebene/tief.DBF"},
        {"../outside.tby", dir.path() + "/../outside.tby"},
        {"  padded  ", dir.path() + "/  padded  "},
        {other.path() + "/elsewhere.tby", other.path() + "/elsewhere.tby"},
        {"kunden.DBF", dir.path() + "/kunden.DBF"},
        {"what?.tby", dir.path() + "/what?.tby"},   // a file of that name is there
    };
    for (const Case& c : cases) {
        FILEDLG fd;
        fd.fl = FDS_SAVEAS_DIALOG;
        fd.fullFile = dir.path() + "/DB3.TBY";
        BOOL ok = Run(&fd, {[&](HWND dlg) {
            EXPECT_EQ("Save As", pm::WindowText(dlg));
            EXPECT_EQ("DB3.TBY", pm::QueryDlgItemText(dlg, DID_FILENAME_ED)) << "the initial name, selected";
            Type(c.typed);
        }});
        ASSERT_TRUE(ok) << c.typed;
        EXPECT_EQ(DID_OK, fd.lReturn) << c.typed;
        EXPECT_EQ(c.result, fd.fullFile) << c.typed;
    }
}

TEST_F(FileDlgTest, PatternsAndDirectoriesChangeTheListing) {
    // Claim: a typed pattern lists what matches it, a typed directory (or
    // "..", or one chosen from the list) is entered, a directory that does
    // not exist is reported and the dialog stays; Esc cancels and leaves the
    // initial name as it was.
    pm::SetMessageBoxResponder([](const pm::MessageBoxRequest&) { return MBID_OK; });
    FILEDLG fd;
    fd.fullFile = dir.path() + "/*.TBY";
    BOOL ok = Run(&fd, {
        [&](HWND dlg) {
            EXPECT_EQ((std::vector<std::string>{"a.tby", "B.TBY", "what?.tby"}), Items(dlg, DID_FILES_LB));
            Type("*.TXT");
        },
        [&](HWND dlg) {
            EXPECT_EQ((std::vector<std::string>{"notes.txt"}), Items(dlg, DID_FILES_LB));
            EXPECT_EQ("*.TXT", pm::QueryDlgItemText(dlg, DID_FILENAME_ED));
            Type("Zweite Ebene");
        },
        [&](HWND dlg) {
            EXPECT_EQ(dir.path() + "/Zweite Ebene", pm::QueryDlgItemText(dlg, DID_DIRECTORY_TXT));
            EXPECT_EQ((std::vector<std::string>{".."}), Items(dlg, DID_DIRECTORY_LB));
            Type("..\\*.dbf");
        },
        [&](HWND dlg) {
            EXPECT_EQ(dir.path(), pm::QueryDlgItemText(dlg, DID_DIRECTORY_TXT)) << "'..' with a pattern";
            EXPECT_EQ(3u, Items(dlg, DID_FILES_LB).size());
            Mnemonic('d');   // the label "Directories:"
            pm::InjectKeyStroke(VK_DOWN);   // the first item, "..", then the next
            pm::InjectKeyStroke(VK_DOWN);
            pm::InjectKeyStroke(VK_NEWLINE, '\r');
        },
        [&](HWND dlg) {
            EXPECT_EQ(dir.path() + "/sub", pm::QueryDlgItemText(dlg, DID_DIRECTORY_TXT)) << "entered from the list";
            EXPECT_EQ((std::vector<std::string>{"inner.dbf"}), Items(dlg, DID_FILES_LB));
            pm::SetFocus(pm::WindowFromDlgItem(dlg, DID_FILENAME_ED));
            Type("SUB/nothing/*.dbf");
        },
        [&](HWND dlg) {
            EXPECT_TRUE(pm::IsWindowVisible(dlg)) << "a directory that is not there keeps the dialog open";
            EXPECT_EQ(dir.path() + "/sub", pm::QueryDlgItemText(dlg, DID_DIRECTORY_TXT));
            pm::InjectKeyStroke(VK_ESC, 0x1B);
        },
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(DID_CANCEL, fd.lReturn);
    EXPECT_EQ(dir.path() + "/*.TBY", fd.fullFile) << "Cancel leaves the name alone";
}

} // namespace
} // namespace pmtest
