// The access layer's dialogs on the headless window system, answered
// through its dialog responder as a user would: typing, Tab, Enter, Esc,
// arrows in the list, the Help button; and the connect strings and kinds
// the connection manager makes of the answers.
#include "data/dbdialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/db.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "tests/shell/function_fixture.h"
#include "tests/support/testsupport.h"

namespace {

class DbDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        pm::DisplayOptions opt;
        opt.kind = pm::DisplayKind::Headless;
        hab_ = pm::Initialize(opt);
        ASSERT_NE(0u, hab_) << "the headless window system starts";
        ASSERT_NE(0u, pm::CreateMsgQueue(hab_, 100));
        ASSERT_EQ(mgr_.Prompt(), &mgr_.dialogs) << "the manager asks through its dialogs";
    }
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        if (pm::IsInitialized()) pm::Terminate(hab_);
        ClearError();
    }
    // Answers the next dialog with the steps, recording its id.
    void Answer(std::function<void(HWND)> steps) {
        pm::SetDialogResponder([this, steps](HWND dlg, ULONG id) {
            shown_.push_back(id);
            steps(dlg);
        });
    }
    HAB hab_ = 0;
    tbytest::DataSourceHome home_;
    KVDBMGR mgr_;
    std::vector<ULONG> shown_;
};

// A login typed into a dialog and the connect string it makes.
struct TypedLogin {
    const char* what;
    DataSourceKind kind;
    long askDirectory;
    std::vector<std::string> typed;  // into the fields in turn, Tab between them
    USHORT finish;                   // the key that ends the dialog
    ULONG dialog;
    long status;
    const char* result;
};

TEST_F(DbDialogTest, LoginsTypedIntoTheDialogsMakeTheConnectStrings) {
    // Claim: each kind's dialog takes its fields in order, Tab moving on and
    // Enter pressing OK; a field takes at most 64 characters; Esc cancels
    // with 96 and an empty string; the dBASE dialog appears only when asked.
    std::string seventy(70, 'q');
    const TypedLogin cases[] = {
        {"Oracle7", DATASOURCE_ORACLE, 0, {"hq", "clerk", ""}, VK_NEWLINE, DLG_ORACLELOGIN, 0,
         "DSN=QEOR;SRVR=HQ;UID=CLERK;"},
        {"DB2/2 with a password", DATASOURCE_DB2, 0, {"sample", "clerk", "Pw;x"}, VK_NEWLINE, DLG_DB2LOGIN, 0,
         "DSN=QEDBM;DB=SAMPLE;UID=CLERK;PWD={PW;X};"},
        {"a long server name", DATASOURCE_ORACLE, 0, {seventy}, VK_NEWLINE, DLG_ORACLELOGIN, 0, nullptr},
        {"dBASE's directory", DATASOURCE_DBASE, 1, {"/Data/Sales"}, VK_NEWLINE, DLG_DBASELOGIN, 0,
         "DSN=QEDBF;DB=/Data/Sales;"},
        {"Esc", DATASOURCE_DB2, 0, {"typed"}, VK_ESC, DLG_DB2LOGIN, ERR_CANCELED, ""},
    };
    for (const TypedLogin& c : cases) {
        shown_.clear();
        bool unreadable = false;
        Answer([&](HWND dlg) {
            for (size_t i = 0; i < c.typed.size(); ++i) {
                if (i) pm::InjectKeyStroke(VK_TAB);
                pm::InjectText(c.typed[i]);
            }
            pm::InjectKeyStroke(c.finish, c.finish == VK_ESC ? 0x1B : '\r');
            if (HWND pw = pm::WindowFromDlgItem(dlg, DID_LOGINFIELD + 2))
                unreadable = (pm::QueryWindowStyle(pw) & ES_UNREADABLE) != 0;
        });
        KVSTRING out("stale");
        EXPECT_EQ(c.status, mgr_.BuildConnectString(c.kind, out, c.askDirectory)) << c.what << ": " << GetErrorText();
        std::string want = c.result ? c.result : "DSN=QEOR;SRVR=" + std::string(64, 'Q') + ";";
        EXPECT_EQ(want, out.Str()) << c.what;
        EXPECT_EQ(std::vector<ULONG>{c.dialog}, shown_) << c.what;
        if (c.kind != DATASOURCE_DBASE) {
            EXPECT_TRUE(unreadable) << c.what << ": the password shows no character";
        }
        ClearError();
    }
    shown_.clear();
    KVSTRING out;
    EXPECT_EQ(0, mgr_.BuildConnectString(DATASOURCE_DBASE, out, 0));
    EXPECT_TRUE(shown_.empty()) << "no dBASE dialog unless asked";
}

TEST_F(DbDialogTest, HelpTellsWithoutEndingTheDialog) {
    // Claim: the Help button shows what to type and leaves the login open.
    tbytest::BoxRecorder boxes;
    bool stillOpen = false;
    Answer([&](HWND dlg) {
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_DBHELP, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
        stillOpen = pm::IsWindowVisible(dlg);
        pm::SetDlgItemText(dlg, DID_LOGINFIELD, "main");
        pm::DismissDialog(dlg, DID_OK);
    });
    KVSTRING out;
    EXPECT_EQ(0, mgr_.BuildConnectString(DATASOURCE_DB2, out, 0)) << GetErrorText();
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("DB2/2 Connection Information", boxes.boxes[0].caption);
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("DB2/2 database")) << boxes.boxes[0].text;
    EXPECT_STREQ("DSN=QEDBM;DB=MAIN;", out.Str());
}

// Keys pressed in dialog 109 and the kind chosen.
struct ListChoice {
    std::vector<USHORT> keys;
    long status;
    long kind;
};

TEST_F(DbDialogTest, TheDataSourceListChoosesTheKind) {
    // Claim: dialog 109 lists dBase IV, DB2/2 and Oracle with the first
    // selected; Enter in the list (or OK) takes the selected item, Esc
    // cancels with 96.
    const ListChoice cases[] = {
        {{VK_NEWLINE}, 0, DATASOURCE_DBASE},
        {{VK_DOWN, VK_NEWLINE}, 0, DATASOURCE_DB2},
        {{VK_DOWN, VK_DOWN, VK_NEWLINE}, 0, DATASOURCE_ORACLE},
        {{VK_DOWN, VK_ESC}, ERR_CANCELED, 0},
    };
    for (const ListChoice& c : cases) {
        std::vector<std::string> items;
        Answer([&](HWND dlg) {
            HWND list = pm::WindowFromDlgItem(dlg, DID_DATASOURCELIST);
            LONG n = static_cast<LONG>(pm::SendMsg(list, LM_QUERYITEMCOUNT, 0, 0));
            for (LONG i = 0; i < n; ++i) {
                char text[32] = "";
                pm::SendMsg(list, LM_QUERYITEMTEXT, pm::MPFromShorts(i, sizeof text), pm::MPFromPtr(text));
                items.push_back(text);
            }
            items.push_back(std::to_string(static_cast<LONG>(pm::SendMsg(list, LM_QUERYSELECTION,
                                                                         pm::MPFromLong(LIT_FIRST), 0))));
            for (USHORT k : c.keys) pm::InjectKeyStroke(k, k == VK_ESC ? 0x1B : k == VK_NEWLINE ? '\r' : 0);
        });
        DataSourceKind kind = static_cast<DataSourceKind>(0);
        EXPECT_EQ(c.status, mgr_.SelectDataSource(kind)) << GetErrorText();
        if (c.status == 0) {
            EXPECT_EQ(c.kind, kind);
        }
        EXPECT_EQ((std::vector<std::string>{"dBase IV", "DB2/2", "Oracle", "0"}), items) << "items, and the first selected";
        ClearError();
    }
}

TEST_F(DbDialogTest, ADialogNobodyCanAnswerIsOneThatCannotBeLoaded) {
    // Claim: without an answer (a headless desktop) or without the window
    // system the dialogs fail with their load messages.
    KVSTRING out;
    EXPECT_EQ(ERROR_FREE_MESSAGE, mgr_.BuildConnectString(DATASOURCE_ORACLE, out, 0));
    EXPECT_STREQ("Error loading connection dialog.", GetErrorText());
    pm::Terminate(hab_);
    DataSourceKind kind;
    EXPECT_EQ(ERROR_FREE_MESSAGE, mgr_.SelectDataSource(kind));
    EXPECT_STREQ("Error loading database selection dialog.", GetErrorText());
}

} // namespace
