// The database window: its pages list the stored objects in order and
// follow the store; its buttons, keys and commands reach the kinds' modules
// and the store with their failures shown under the window's texts; the
// windows of the main client tile and cascade; closing the application
// closes every other window first and stops at the first refusal; the File
// menu's commands create, open and close application files.
#include "shell/dbwin.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/pm/filedlg.h"
#include "platform/pm/frame.h"
#include "platform/pm/listbox.h"
#include "platform/pm/menu.h"
#include "platform/pm/pminput.h"
#include "platform/pm/notebook.h"
#include "shell/database.h"
#include "tests/shell/appfixture.h"
#include "tests/shell/database_fixture.h"
#include "tests/support/testsupport.h"

namespace apptest {
namespace {

// A kind's module that logs what the window asks of it.
class FakeKind : public KVOBJECTKIND {
public:
    FakeKind(long k, Log* log) : KVOBJECTKIND(k), log_(log) { SetObjectKind(k, this); }
    ~FakeKind() override { SetObjectKind(kind, nullptr); }
    long DesignNew(KVDATABASE*, const char* source) override { return Note("new", source); }
    long Open(KVDATABASE*, const char* name) override { return Note("open", name); }
    long Design(KVDATABASE*, const char* name) override { return Note("design", name); }
    long Print(KVDATABASE*, const char* name, long ask) override {
        return Note("print", (std::string(name) + (ask ? " asking" : "")).c_str());
    }
    long Dialog(KVDATABASE*) override { return Note("dialog", ""); }

    long status = 0;   // 96 records "Canceled by user.", another value a free message

private:
    long Note(const char* what, const char* arg) {
        log_->push_back(std::string(KindWord(kind)) + " " + what + (arg && *arg ? std::string(" ") + arg : ""));
        if (status == ERR_CANCELED) return KV_SETERROR(status);
        return status ? SetErrorText("%s refused", what) : 0;
    }
    Log* log_;
};

// A document window of the main client that answers WM_CLOSE with `refuse`,
// destroying itself when it accepts.
class Closable : public KVWINDOW {
public:
    explicit Closable(Log* log, const char* name) : log_(log), name_(name) {}
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg != WM_CLOSE) return KVWINDOW::WndProc(msg, mp1, mp2);
        log_->push_back(std::string("close ") + name_);
        if (!reason.empty()) SetErrorText("%s", reason.c_str());
        if (refuse) return refuse;
        frame->Destroy();
        return 0;
    }
    long refuse = 0;
    std::string reason;   // recorded as the error before refusing, when set

private:
    Log* log_;
    const char* name_;
};

// The application as the program starts it, with the real application-file
// module and one application file "Sales" not yet opened.
class DbWinTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        app->appFiles = &realFiles;
        path = dir.file("SALES.TBY");
        ASSERT_EQ(0, KVDATABASE::Create(path.c_str(), "Sales", "")) << GetErrorText();
    }
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        for (Closable* w : windows) w->refuse = 0;
        CloseApplication();
        for (Closable* w : windows) delete w;
        AppTest::TearDown();
    }
    // Stores records into the file before it is opened.
    void Store(long kind, std::vector<std::string> names) {
        KVDATABASE* db = nullptr;
        ASSERT_EQ(0, KVDATABASE::Open(&db, path.c_str())) << GetErrorText();
        for (const std::string& n : names) {
            KVSTRING rec(dbtest::RecordOfKind(kind, n).c_str());
            KVNUMBER number;
            EXPECT_EQ(0, db->InsertObject(number, kind, rec)) << GetErrorText();
        }
        EXPECT_EQ(0, KVDATABASE::Close(db)) << GetErrorText();
    }
    void Open() {
        ASSERT_EQ(0, OpenApplication(path.c_str())) << GetErrorText();
        Pump();
    }
    KVDBWIN& Win() { return app->currentDatabase->dbWindow; }
    std::string Names(long kind) {
        KVSTRING out;
        EXPECT_EQ(0, Win().GetObjectNames(kind, out)) << GetErrorText();
        return out.Str();
    }
    long TopKind() {
        long kind = 0;
        KVSTRING name;
        Win().GetSelection(&kind, name);
        return kind;
    }
    // A document window of the main client.
    Closable* Window(const char* name, long x = 10, long y = 10) {
        auto* w = new Closable(&log, name);
        EXPECT_EQ(0, w->CreateStdWindow(app->hwnd, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER | FCF_SYSMENU | FCF_MINMAX,
                                        nullptr, name, WS_VISIBLE, x, y, 200, 150))
            << GetErrorText();
        windows.push_back(w);
        return w;
    }
    SWP Pos(HWND hwnd) {
        SWP s{};
        pm::QueryWindowPos(hwnd, &s);
        return s;
    }
    void Alt(KVDBPAGEWIN& page, char key) {
        pm::SendMsg(page.list.hwnd, WM_CHAR, pm::CharMsgMP1(KC_CHAR | KC_ALT, 1, 0), pm::CharMsgMP2(key, 0));
    }
    void Command(USHORT id) {
        pm::SendMsg(Win().hwnd, WM_COMMAND, id, pm::MPFromShorts(CMDSRC_MENU, FALSE));
    }

    KVDATABASEFILES realFiles;
    tbytest::TempDir dir;
    std::string path;
    std::vector<Closable*> windows;
};

TEST_F(DbWinTest, PagesListTheStoredObjectsInOrderAndFollowTheStore) {
    // Claim: opening shows the window titled with the application's name in
    // window type 102 with each kind's names sorted without regard to case
    // and row 1 selected; storing, renaming and deleting objects keep the
    // lists in step; a name added twice goes before its copy, and removing
    // it removes every copy while the current row keeps its number.
    Store(OBJECT_TABLE, {"Orders", "customers", "Products"});
    Store(OBJECT_QUERY, {"Large orders"});
    Store(OBJECT_MACRO, {"Greet"});
    Open();
    EXPECT_EQ(WINDOW_DATABASE, app->windowType) << "the window's activation installs its type";
    EXPECT_EQ("Sales", pm::WindowText(Win().frame->hwnd));
    EXPECT_EQ("customers;Orders;Products;", Names(OBJECT_TABLE));
    EXPECT_EQ("Large orders;", Names(OBJECT_QUERY));
    EXPECT_EQ("", Names(OBJECT_FORM));
    EXPECT_EQ("Greet;", Names(OBJECT_MACRO));
    EXPECT_EQ(1, Win().pages[0].list.currentRow);
    EXPECT_EQ(Win().pages[0].list.hwnd, pm::QueryFocus()) << "the Tables list has the focus";

    KVDATABASE* db = app->currentDatabase;
    KVSTRING rec(dbtest::TableRecord("Invoices").c_str());
    KVNUMBER number;
    ASSERT_EQ(0, db->InsertObject(number, OBJECT_TABLE, rec)) << GetErrorText();
    EXPECT_EQ("customers;Invoices;Orders;Products;", Names(OBJECT_TABLE));
    EXPECT_EQ(2, Win().pages[0].list.currentRow) << "the new name is selected";
    ASSERT_EQ(0, db->RenameObject(OBJECT_TABLE, "Orders", "Accounts")) << GetErrorText();
    EXPECT_EQ("Accounts;customers;Invoices;Products;", Names(OBJECT_TABLE));
    ASSERT_EQ(0, db->DeleteObject(OBJECT_TABLE, "invoices", 0)) << GetErrorText();
    EXPECT_EQ("Accounts;customers;Products;", Names(OBJECT_TABLE));

    ASSERT_EQ(0, Win().AddObjectName(OBJECT_TABLE, "Customers"));
    EXPECT_EQ("Accounts;Customers;customers;Products;", Names(OBJECT_TABLE)) << "an equal name goes first";
    EXPECT_EQ(2, Win().pages[0].list.currentRow);
    ASSERT_EQ(0, Win().RemoveObjectName(OBJECT_TABLE, "CUSTOMERS"));
    EXPECT_EQ("Accounts;Products;", Names(OBJECT_TABLE)) << "every copy goes";
    EXPECT_EQ(2, Win().pages[0].list.currentRow) << "the row number stays";
    ASSERT_EQ(0, Win().RemoveObjectName(OBJECT_TABLE, "Products"));
    EXPECT_EQ(1, Win().pages[0].list.currentRow) << "as far as the list reaches";

    KVSTRING out;
    EXPECT_NE(0, Win().AddObjectName(6, "X"));
    EXPECT_STREQ("Invalid object type.", GetErrorText());
    EXPECT_NE(0, Win().GetObjectNames(0, out));
    ClearError();
}

TEST_F(DbWinTest, ButtonsKeysAndCommandsReachTheKindsModules) {
    // Claim: each button, key and command runs its kind's operation on the
    // selected name (or the page's kind) and shows a failure under the
    // window's own text; cancels are quiet where the window says so; Print
    // and Print preview act only on the Reports page; Alt+U opens only on
    // the Macros page and Alt+O only elsewhere.  Without a module a kind's
    // operations say that the kind is not available.
    Store(OBJECT_TABLE, {"Orders", "Customers"});
    Store(OBJECT_QUERY, {"Large orders"});
    Store(OBJECT_REPORT, {"Summary"});
    Store(OBJECT_MACRO, {"Greet"});
    Open();
    // A kind that no module serves yet says so.
    pm::SendMsg(Win().pages[0].hwnd, WM_COMMAND, DBPAGE_DESIGN, pm::MPFromShorts(CMDSRC_PUSHBUTTON, TRUE));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Error opening table 'Customers' in design view.\n\nTables are not available in this version.",
              boxes.boxes[0].text);
    FakeKind tables(OBJECT_TABLE, &log), queries(OBJECT_QUERY, &log), forms(OBJECT_FORM, &log),
        reports(OBJECT_REPORT, &log), macros(OBJECT_MACRO, &log);
    FakeKind* kinds[] = {nullptr, &tables, &queries, &forms, &reports, &macros};
    auto button = [this](long kind, ULONG id) {
        return [this, kind, id] {
            Win().TurnTo(kind);
            pm::SendMsg(Win().pages[kind - 1].hwnd, WM_COMMAND, id, pm::MPFromShorts(CMDSRC_PUSHBUTTON, TRUE));
        };
    };
    auto key = [this](long kind, char k) {
        return [this, kind, k] {
            Win().TurnTo(kind);
            Alt(Win().pages[kind - 1], k);
        };
    };
    auto command = [this](long kind, USHORT id) {
        return [this, kind, id] {
            Win().TurnTo(kind);
            Command(id);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        long failing;        // the kind whose module fails, 0 none
        long status;         // its status
        Log calls;
        const char* box;     // the box's first line; null: none
    } cases[] = {
        {"Open button", button(OBJECT_TABLE, DBPAGE_OPEN), 0, 0, {"table open Customers"}, nullptr},
        {"Open fails", button(OBJECT_TABLE, DBPAGE_OPEN), OBJECT_TABLE, 1, {"table open Customers"},
         "Error opening table 'Customers'."},
        {"Open cancelled", button(OBJECT_TABLE, DBPAGE_OPEN), OBJECT_TABLE, ERR_CANCELED, {"table open Customers"},
         nullptr},
        {"Design cancelled", button(OBJECT_QUERY, DBPAGE_DESIGN), OBJECT_QUERY, ERR_CANCELED,
         {"query design Large orders"}, "Error opening query 'Large orders' in design view."},
        {"New button", button(OBJECT_FORM, DBPAGE_NEW), OBJECT_FORM, 1, {"form new"},
         "Error opening form in design view."},
        {"Run button", button(OBJECT_MACRO, DBPAGE_OPEN), 0, 0, {"macro open Greet"}, nullptr},
        {"Enter in the list",
         [this] { pm::SendMsg(Win().pages[0].hwnd, WM_CONTROL, pm::MPFromShorts(Win().pages[0].list.id, LN_ENTER), 0); },
         0, 0, {"table open Customers"}, nullptr},
        {"Alt+O", key(OBJECT_TABLE, 'o'), 0, 0, {"table open Customers"}, nullptr},
        {"Alt+U on tables", key(OBJECT_TABLE, 'u'), 0, 0, {}, nullptr},
        {"Alt+U on macros", key(OBJECT_MACRO, 'U'), 0, 0, {"macro open Greet"}, nullptr},
        {"Alt+O on macros", key(OBJECT_MACRO, 'o'), 0, 0, {}, nullptr},
        {"Alt+D", key(OBJECT_REPORT, 'd'), OBJECT_REPORT, 1, {"report design Summary"},
         "Error designing report 'Summary'."},
        {"Alt+D cancelled", key(OBJECT_REPORT, 'd'), OBJECT_REPORT, ERR_CANCELED, {"report design Summary"}, nullptr},
        {"Alt+N", key(OBJECT_QUERY, 'n'), OBJECT_QUERY, 1, {"query new"}, "Error designing new query."},
        {"New query on tables", command(OBJECT_TABLE, CMD_NEWQUERY), 0, 0, {"query new SELECT * FROM [Customers]"},
         nullptr},
        {"New query on forms", command(OBJECT_FORM, CMD_NEWQUERY), 0, 0, {"query new"}, nullptr},
        {"New form on queries", command(OBJECT_QUERY, CMD_NEWFORM), 0, 0, {"form new Large orders"}, nullptr},
        {"New report on macros", command(OBJECT_MACRO, CMD_NEWREPORT), OBJECT_REPORT, 1, {"report new"},
         "Error designing new report."},
        {"New table", command(OBJECT_QUERY, CMD_NEWTABLE), 0, 0, {"table new"}, nullptr},
        {"Attach", command(OBJECT_FORM, CMD_ATTACHTABLE), OBJECT_TABLE, ERR_CANCELED, {"table dialog"},
         "Error attaching table."},
        {"Run macro", command(OBJECT_TABLE, CMD_RUNMACRO), 0, 0, {"macro dialog"}, nullptr},
        {"Print on tables", command(OBJECT_TABLE, CMD_PRINT), 0, 0, {}, nullptr},
        {"Print on reports", command(OBJECT_REPORT, CMD_PRINT), 0, 0, {"report print Summary asking"}, nullptr},
        {"Print cancelled", command(OBJECT_REPORT, CMD_PRINT), OBJECT_REPORT, ERR_CANCELED,
         {"report print Summary asking"}, nullptr},
        {"Preview on queries", command(OBJECT_QUERY, CMD_PRINTPREVIEW), 0, 0, {}, nullptr},
        {"Preview on reports", command(OBJECT_REPORT, CMD_PRINTPREVIEW), OBJECT_REPORT, 1, {"report open Summary"},
         "Error previewing report 'Summary'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        boxes.boxes.clear();
        for (FakeKind* k : kinds)
            if (k) k->status = k->kind == c.failing ? c.status : 0;
        c.act();
        EXPECT_EQ(c.calls, log);
        if (c.box) {
            ASSERT_EQ(1u, boxes.boxes.size()) << "one box";
            EXPECT_EQ(0u, boxes.boxes[0].text.rfind(std::string(c.box) + "\n\n", 0)) << boxes.boxes[0].text;
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << "no box, but: " << boxes.boxes.front().text;
        }
        EXPECT_EQ(0, GetErrorCode()) << "nothing stays recorded: " << GetErrorText();
    }
}

TEST_F(DbWinTest, CommandsOnAnEmptyListActOnNothing) {
    // Claim: with nothing listed, Enter, the Open and Design buttons and the
    // commands on the selected object reach no module and show nothing;
    // New still works.
    Open();
    FakeKind forms(OBJECT_FORM, &log), tables(OBJECT_TABLE, &log);
    Win().TurnTo(OBJECT_FORM);
    KVDBPAGEWIN& page = Win().pages[OBJECT_FORM - 1];
    pm::SendMsg(page.hwnd, WM_CONTROL, pm::MPFromShorts(page.list.id, LN_ENTER), 0);
    for (ULONG id : {DBPAGE_OPEN, DBPAGE_DESIGN})
        pm::SendMsg(page.hwnd, WM_COMMAND, id, pm::MPFromShorts(CMDSRC_PUSHBUTTON, TRUE));
    for (USHORT id : {CMD_DELETE, CMD_RENAME, CMD_CUT, CMD_COPY}) Command(id);
    Win().TurnTo(OBJECT_TABLE);
    Command(CMD_DELETE);
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    Win().TurnTo(OBJECT_FORM);
    pm::SendMsg(page.hwnd, WM_COMMAND, DBPAGE_NEW, pm::MPFromShorts(CMDSRC_PUSHBUTTON, TRUE));
    EXPECT_EQ(Log{"form new"}, log);
}

TEST_F(DbWinTest, PagesTurnByViewCommandsKeysAndTheNotebook) {
    // Claim: the View commands and Alt+T/Q/S/R/M turn the notebook; a page
    // put on top gives its list the focus, and Print and Print preview are
    // enabled only while the Reports page is on top.
    Store(OBJECT_TABLE, {"Orders"});
    Open();
    HWND menu = app->menus[WINDOW_DATABASE - WINDOW_NOAPPLICATION];
    EXPECT_FALSE(pm::IsMenuItemEnabled(menu, CMD_PRINT)) << "disabled at first";
    for (long kind = OBJECT_TABLE; kind <= OBJECT_MACRO; ++kind) {
        Command(static_cast<USHORT>(CMD_VIEWTABLES + kind - 1));
        EXPECT_EQ(kind, TopKind()) << "View command " << kind;
        EXPECT_EQ(Win().pages[kind - 1].list.hwnd, pm::QueryFocus()) << kind;
        EXPECT_EQ(kind == OBJECT_REPORT, pm::IsMenuItemEnabled(menu, CMD_PRINT) != 0) << kind;
        EXPECT_EQ(kind == OBJECT_REPORT, pm::IsMenuItemEnabled(menu, CMD_PRINTPREVIEW) != 0) << kind;
    }
    const char keys[] = "TQSRM";
    for (long kind = OBJECT_TABLE; kind <= OBJECT_MACRO; ++kind) {
        Alt(Win().pages[TopKind() - 1], keys[kind - 1]);
        EXPECT_EQ(kind, TopKind()) << "Alt+" << keys[kind - 1];
    }
    ASSERT_EQ(0, Win().SelectObject(OBJECT_TABLE, "ORDERS")) << GetErrorText();
    long kind = 0;
    KVSTRING name;
    ASSERT_EQ(0, Win().GetSelection(&kind, name));
    EXPECT_EQ(OBJECT_TABLE, kind);
    EXPECT_STREQ("Orders", name.Str());
}

TEST_F(DbWinTest, DeleteCutAndPasteCommandsChangeTheStoreAndTheLists) {
    // Claim: Delete asks first (Cancel keeps the object); Cut takes the
    // object off its list and Paste brings it back under the name given.
    Store(OBJECT_QUERY, {"Large orders", "Small orders"});
    Open();
    Win().TurnTo(OBJECT_QUERY);
    boxes.answer = MBID_CANCEL;
    Command(CMD_DELETE);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Are you sure you want to delete query 'Large orders'?", boxes.boxes[0].text);
    EXPECT_EQ("Large orders;Small orders;", Names(OBJECT_QUERY)) << "Cancel keeps it";
    boxes.answer = MBID_OK;
    Command(CMD_DELETE);
    EXPECT_EQ("Small orders;", Names(OBJECT_QUERY));

    Command(CMD_CUT);
    EXPECT_EQ("", Names(OBJECT_QUERY));
    pm::SetDialogResponder([](HWND dlg, ULONG id) {
        if (id != DLG_OBJECTNAME) return;
        pm::SetDlgItemText(dlg, DID_OBJECTNAME_ENTRY, "Pasted orders");
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_OK, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    Command(CMD_PASTE);
    EXPECT_EQ("Pasted orders;", Names(OBJECT_QUERY));
    KVSTRING stored;
    ASSERT_EQ(0, app->currentDatabase->FindObject(OBJECT_QUERY, "Pasted orders", stored)) << GetErrorText();
    std::string expected = dbtest::QueryRecord("Small orders");
    EXPECT_EQ("Pasted orders" + expected.substr(expected.find('\xFF')), stored.Str());
    EXPECT_EQ(2u, boxes.boxes.size()) << "no failure shown";
}

TEST_F(DbWinTest, TileAndCascadePlaceTheWindowsOfTheMainClient) {
    // Claim: Tile puts n windows in rows of k - 1 columns (k the first
    // number with k * k > n), the last n mod cols rows one window wider;
    // with a minimized window the area ends two icon heights higher.
    // Cascade steps each window down and right from the bottom of the
    // z-order up.  Both move the database window too.
    Open();
    RECTL client{};
    pm::QueryWindowRect(app->hwnd, &client);
    const long icon = pm::QuerySysValue(SV_CYICON);
    struct Case {
        int documents;                   // besides the database window
        std::vector<int> rowColumns;     // windows per row, top row first
    } cases[] = {{0, {1}}, {2, {1, 1, 1}}, {4, {2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.documents);
        while (static_cast<int>(windows.size()) < c.documents) Window("Doc");
        KVDBWIN::Tile();
        // The windows in enumeration order, topmost first.
        std::vector<HWND> order;
        for (HWND h : pm::EnumChildren(app->hwnd)) order.push_back(h);
        size_t next = 0;
        const long rowHeight = client.yTop / static_cast<long>(c.rowColumns.size());
        for (size_t row = 0; row < c.rowColumns.size(); ++row) {
            const long width = client.xRight / c.rowColumns[row];
            for (int col = 0; col < c.rowColumns[row]; ++col) {
                ASSERT_LT(next, order.size());
                SWP s = Pos(order[next++]);
                EXPECT_EQ(col * width, s.x) << "row " << row << " column " << col;
                EXPECT_EQ(client.yTop - static_cast<long>(row + 1) * rowHeight, s.y) << "row " << row;
                EXPECT_EQ(width, s.cx);
                EXPECT_EQ(rowHeight, s.cy);
            }
        }
        EXPECT_EQ(order.size(), next) << "every window placed";
    }

    // One of the five minimized: the other four in two rows of two above
    // two icon heights.
    pm::SetWindowPos(windows[0]->frame->hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    KVDBWIN::Tile();
    const long rowHeight = (client.yTop - 2 * icon) / 2;
    for (HWND h : pm::EnumChildren(app->hwnd)) {
        SWP s = Pos(h);
        if (s.fl & SWP_MINIMIZE) continue;
        EXPECT_GE(s.y, client.yTop - 2 * rowHeight) << "nothing below two icon heights";
        EXPECT_EQ(rowHeight, s.cy);
        EXPECT_EQ(client.xRight / 2, s.cx) << "two columns";
    }

    KVDBWIN::Cascade();
    const long dx = pm::QuerySysValue(SV_CXSIZEBORDER) + pm::QuerySysValue(SV_CXMINMAXBUTTON) / 2;
    const long dy = pm::QuerySysValue(SV_CYMINMAXBUTTON) + pm::QuerySysValue(SV_CYSIZEBORDER);
    std::vector<HWND> bottomUp;
    for (HWND h : pm::EnumChildren(app->hwnd))
        if (!(Pos(h).fl & SWP_MINIMIZE)) bottomUp.insert(bottomUp.begin(), h);
    const long height = client.yTop - 2 * icon;
    const long steps = height / (3 * dy);
    for (size_t i = 0; i < bottomUp.size(); ++i) {
        SWP s = Pos(bottomUp[i]);
        const long k = static_cast<long>(i) % (steps + 1);
        EXPECT_EQ(k * dx, s.x) << i;
        EXPECT_EQ(client.yTop - (height - steps * dy) - k * dy, s.y) << i;
        EXPECT_EQ(client.xRight - steps * dx, s.cx) << i;
    }
}

TEST_F(DbWinTest, ClosingTheApplicationClosesTheOtherWindowsFirst) {
    // Claim: closing asks every other window of the main client to close,
    // topmost first; the first refusal stops it with its reply as status,
    // the windows closed before it stay closed and the application stays
    // open; when none refuses the database window goes, window type 101
    // returns and the file is closed.  The database window's own WM_CLOSE
    // shows a refusal under "Error closing database.".
    Open();
    Closable* below = Window("below");
    Closable* above = Window("above");
    below->refuse = 7;
    const HWND aboveFrame = above->frame->hwnd;
    EXPECT_EQ(7, CloseApplication());
    EXPECT_EQ((Log{"close above", "close below"}), log);
    EXPECT_FALSE(pm::IsWindow(aboveFrame)) << "the window closed before the refusal stays closed";
    ASSERT_NE(nullptr, app->currentDatabase) << "the application stays open";
    EXPECT_NE(0u, Win().hwnd);

    log.clear();
    pm::SendMsg(Win().frame->hwnd, WM_CLOSE);
    EXPECT_EQ((Log{"close below"}), log);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(0u, boxes.boxes[0].text.rfind("Error closing database.", 0)) << boxes.boxes[0].text;
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("Canceled by user."))
        << "a refusal that recorded nothing is the user's cancel: " << boxes.boxes[0].text;
    ASSERT_NE(nullptr, app->currentDatabase);

    // A window that says why it refuses keeps its reason.
    below->reason = "Error saving macro.";
    pm::SendMsg(Win().frame->hwnd, WM_CLOSE);
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_NE(std::string::npos, boxes.boxes[1].text.find("Error saving macro.")) << boxes.boxes[1].text;
    EXPECT_EQ(std::string::npos, boxes.boxes[1].text.find("Canceled by user.")) << boxes.boxes[1].text;
    boxes.boxes.clear();
    log.clear();

    below->refuse = 0;
    below->reason.clear();
    pm::SendMsg(Win().frame->hwnd, WM_CLOSE);
    EXPECT_EQ(nullptr, app->currentDatabase);
    EXPECT_EQ(WINDOW_NOAPPLICATION, app->windowType);
    EXPECT_TRUE(pm::EnumChildren(app->hwnd).empty()) << "no window is left in the main client";
    EXPECT_TRUE(boxes.boxes.empty()) << "no further box";
    // The file was closed and opens again.
    ASSERT_EQ(0, OpenApplication(path.c_str())) << GetErrorText();
    EXPECT_EQ(0, CloseApplication());
    EXPECT_EQ(0, CloseApplication()) << "nothing open: nothing to do";
}

TEST_F(DbWinTest, TheFileMenuCreatesOpensAndClosesApplicationFiles) {
    // Claim: New application proposes the first free DB%d.TBY of the
    // current directory in "Create Application", creates the file named
    // after it and opens it; Open application offers *.TBY in "Open
    // Application"; opening another file closes the current one first, and
    // a file that cannot be opened leaves no application open; Close
    // application closes it.
    tbytest::TempDir cwd;
    std::ofstream(cwd.file("DB1.TBY")) << "x";
    std::ofstream(cwd.file("DB2.TBY")) << "x";
    // Each test runs in a process of its own.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(cwd.path());
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{before};
    std::vector<std::string> titles, proposals;
    std::string answer;
    pm::SetDialogResponder([&](HWND dlg, ULONG id) {
        if (id != DID_FILEDLG) return;
        titles.push_back(pm::WindowText(dlg));
        proposals.push_back(pm::QueryDlgItemText(dlg, DID_FILENAME_ED));
        pm::SetDlgItemText(dlg, DID_FILENAME_ED, answer.c_str());
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_OK, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    answer = "DB3.TBY";
    pm::SendMsg(app->hwnd, WM_COMMAND, CMD_NEWAPPLICATION, pm::MPFromShorts(CMDSRC_MENU, FALSE));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ((std::vector<std::string>{"Create Application"}), titles);
    EXPECT_EQ((std::vector<std::string>{"DB3.TBY"}), proposals);
    ASSERT_NE(nullptr, app->currentDatabase);
    EXPECT_STREQ("DB3.TBY", app->currentDatabase->name.Str()) << "named after its file";

    answer = path;
    pm::SendMsg(app->hwnd, WM_COMMAND, CMD_OPENAPPLICATION, pm::MPFromShorts(CMDSRC_MENU, FALSE));
    EXPECT_EQ("Open Application", titles.back());
    EXPECT_EQ("*.TBY", proposals.back());
    ASSERT_NE(nullptr, app->currentDatabase);
    EXPECT_STREQ("Sales", app->currentDatabase->name.Str());
    EXPECT_EQ(1u, pm::EnumChildren(app->hwnd).size()) << "one database window";

    answer = "DB1.TBY";   // no application file
    pm::SendMsg(app->hwnd, WM_COMMAND, CMD_OPENAPPLICATION, pm::MPFromShorts(CMDSRC_MENU, FALSE));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(0u, boxes.boxes[0].text.rfind("Error opening database.", 0)) << boxes.boxes[0].text;
    EXPECT_EQ(nullptr, app->currentDatabase) << "the other file was closed first";
    EXPECT_EQ(WINDOW_NOAPPLICATION, app->windowType);

    ASSERT_EQ(0, OpenApplication(path.c_str())) << GetErrorText();
    pm::SendMsg(app->hwnd, WM_COMMAND, CMD_CLOSEAPPLICATION, pm::MPFromShorts(CMDSRC_MENU, FALSE));
    EXPECT_EQ(nullptr, app->currentDatabase);
    KVDATABASE* none = nullptr;
    EXPECT_EQ(ERR_NO_DATABASE, GetCurrentDatabase(&none));
    EXPECT_STREQ("No database currently open.", GetErrorText());
    ClearError();
}

TEST_F(DbWinTest, ADatabaseWindowThatFailsAfterItsActivationLeavesWindowType101) {
    // Claim: when the database window fails after its activation installed
    // window type 102 (here its list is gone before it can take the focus),
    // no application stays open and the main frame has window type 101
    // again: its menu, accelerators and toolbar owned by the main frame.
    bool broken = false;
    pm::SetMessageSpy([&](const pm::SpyEvent& e) {
        if (broken || e.msg != WM_ACTIVATE || !e.mp1 || !app->currentDatabase) return;
        KVDBWIN& win = app->currentDatabase->dbWindow;
        if (e.hwnd != win.hwnd) return;
        broken = true;
        // The list's window goes behind its object's back.
        const HWND list = win.pages[0].list.hwnd;
        pm::DestroyWindow(list);
        win.pages[0].list.hwnd = list;
    });
    EXPECT_NE(0, OpenApplication(path.c_str())) << "the window could not take the focus";
    pm::SetMessageSpy(nullptr);
    ASSERT_TRUE(broken) << "the database window was activated";
    ClearError();
    EXPECT_EQ(nullptr, app->currentDatabase);
    EXPECT_TRUE(pm::EnumChildren(app->hwnd).empty()) << "no database window is left";
    const HWND mainFrame = app->MainFrame();
    EXPECT_EQ(WINDOW_NOAPPLICATION, app->windowType);
    EXPECT_EQ(mainFrame, pm::QueryWindow(app->toolbar.hwnd, QW_OWNER)) << "the toolbar serves the main frame";
    const HWND menu = pm::WindowFromID(mainFrame, FID_MENU);
    EXPECT_EQ(app->menus[0], menu) << "menu 101 is the main frame's";
    EXPECT_EQ(mainFrame, pm::QueryWindow(menu, QW_OWNER)) << "the menu's commands reach the main frame";
    // The file was closed again and opens.
    ASSERT_EQ(0, OpenApplication(path.c_str())) << GetErrorText();
    EXPECT_EQ(WINDOW_DATABASE, app->windowType);
}

TEST_F(DbWinTest, AMinimizedDatabaseWindowShowsItsOwnIcon) {
    // Claim: the database window's frame shows the database icon it was
    // given (not the generic picture of a frame without one) when minimized.
    Open();
    HWND frame = Win().frame->hwnd;
    const pm::ImageResource* icon = pm::QueryPointerImage(app->GetPointer(DBWIN_ICON));
    ASSERT_NE(nullptr, icon) << "the program's database icon";
    pm::SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    Pump();
    EXPECT_EQ(icon, pm::QueryFrameIcon(frame));
}

TEST_F(DbWinTest, CloseObjectSendsWmCloseToTheObjectsWindow) {
    // Claim: CloseObject sends WM_CLOSE to the open object's designer (else
    // its preview) and returns the reply; an object without a window is
    // "Object not open.".
    Open();
    FakeObject report(OBJECT_REPORT, "Summary");
    ASSERT_EQ(0, app->AddOpenObject(&report));
    KVDATABASE* db = app->currentDatabase;
    EXPECT_NE(0, db->CloseObject(OBJECT_REPORT, "Summary"));
    EXPECT_STREQ("Object not open.", GetErrorText());
    ClearError();
    Closable* preview = Window("preview");
    preview->refuse = 5;
    report.preview.hwnd = preview->hwnd;
    EXPECT_EQ(5, db->CloseObject(OBJECT_REPORT, "summary"));
    preview->refuse = 0;
    EXPECT_EQ(0, db->CloseObject(OBJECT_REPORT, "Summary"));
    EXPECT_EQ((Log{"close preview", "close preview"}), log);
    EXPECT_NE(0, db->CloseObject(OBJECT_FORM, "Summary")) << "no open form of that name";
    ClearError();
}

} // namespace
} // namespace apptest
