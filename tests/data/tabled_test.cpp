// The table designer driven as a user drives it, through injected keys and
// its menu commands on a headless desktop with the application started:
// designing new tables of every type with keys on dBASE and DB2/2 (read back
// through the catalogs), changing a column's type on a table with rows,
// the rebuild's checks, and closing with and without changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/tabled.h"
#include "platform/os/file.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/notebook.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmwin.h"
#include "platform/qe/qe.h"
#include "shell/database.h"
#include "tests/data/dbfixture.h"
#include "tests/data/tablefixture.h"
#include "tests/shell/appfixture.h"
#include "tests/support/testsupport.h"

namespace {

class DesignerTest : public apptest::AppTest {
protected:
    void SetUp() override {
        apptest::AppTest::SetUp();
        mgr_.SetPrompt(&prompt_);
        prompt_.logins = {{"SAMPLE", "clerk", "secret"}};
        path_ = dir_.file("APP.TBY");
        ASSERT_EQ(0, KVDATABASE::Create(path_.c_str(), "Sales", "")) << GetErrorText();
        ASSERT_EQ(0, KVDATABASE::Open(&db_, path_.c_str())) << GetErrorText();
        RegisterTableKind();
    }
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        // Designers left open go with their tables.
        while (KVTABLE* t = OpenTable()) t->designer ? t->designer->Close() : (delete t, 0L);
        SetObjectKind(OBJECT_TABLE, nullptr);
        db_->file.Close();
        delete db_;
        apptest::AppTest::TearDown();
    }

    KVTABLE* OpenTable() {
        for (KVGLISTITEM* i = app->openObjects.First(); i; i = i->next)
            if (KVLIST<KVAPPOBJECT>::DataOf(i)->GetType() == OBJECT_TABLE)
                return static_cast<KVTABLE*>(KVLIST<KVAPPOBJECT>::DataOf(i));
        return nullptr;
    }
    KVTABLEDESIGNER* Designer() {
        KVTABLE* t = OpenTable();
        return t ? t->designer : nullptr;
    }

    // Makes the cell current, types the text over its editor's and moves on
    // with Tab, as a user does.
    void Type(KVGRID& grid, long row, long column, const std::string& text) {
        grid.SetCurrentCell(row, column);
        Pump();
        if (!text.empty()) pm::InjectText(text);
        Pump();
        pm::InjectKeyStroke(VK_TAB);
        Pump();
    }
    void TypeRow(KVGRID& grid, long row, const std::vector<std::string>& cells) {
        for (size_t c = 0; c < cells.size(); ++c)
            if (!cells[c].empty()) Type(grid, row, static_cast<long>(c), cells[c]);
    }
    // A check box cell toggled by the space bar.
    void Check(KVGRID& grid, long row, long column) {
        grid.SetCurrentCell(row, column);
        Pump();
        pm::InjectKeyStroke(VK_SPACE, ' ');
        Pump();
    }
    std::string Cell(KVGRID& grid, long row, long column) {
        KVSTRING text;
        grid.GetCell(row, column, text);
        return text.Str();
    }
    void Command(KVTABLEDESIGNER* d, USHORT command) {
        pm::SendMsg(d->hwnd, WM_COMMAND, command, pm::MPFromShorts(CMDSRC_MENU, FALSE));
        Pump();
    }
    // Answers the Save As name dialog with the name and Yes.
    void AnswerName(const char* name) {
        pm::SetDialogResponder([name](HWND dlg, ULONG id) {
            if (id != DLG_OBJECTNAME_YESNO && id != DLG_OBJECTNAME) return;
            pm::SetDlgItemText(dlg, DID_OBJECTNAME_ENTRY, name);
            pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(MBID_YES, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
        });
    }
    // A stored table Prices (Item, Price, Code) with rows; old gets its
    // physical table.
    void StorePrices(std::string& old, const std::vector<std::string>& values) {
        KVTABLE* t = nullptr;
        ASSERT_EQ(0, KVTABLE::New(&t, "Prices", db_));
        t->AddColumn("Item", "", 1, 10, 0, 1, "", "", "", "");
        t->AddColumn("Price", "", 2, 0, 2, 1, "", "", "", "");
        t->AddColumn("Code", "", 1, 4, 0, 1, "", "", "", "");
        ASSERT_EQ(0, t->SaveAll()) << GetErrorText();
        old = t->physicalName.Str();
        delete t;
        KVDB q;
        ASSERT_EQ(0, q.Connect("DSN=QEDBF;"));
        for (const std::string& v : values)
            q.Execute(("INSERT INTO " + old + " (ITEM, PRICE, CODE) VALUES " + v).c_str());
        q.Disconnect();
    }
    std::vector<std::string> Rows(const char* source, const std::string& sql) {
        return tabletest::QueryRows(source, sql);
    }
    // Designs a new table by hand: every type, a two-column key.
    void DesignEveryType(const char* source) {
        ASSERT_EQ(0, ObjectKind(OBJECT_TABLE)->DesignNew(db_, "")) << GetErrorText();
        KVTABLEDESIGNER* d = Designer();
        ASSERT_NE(nullptr, d);
        KVGRID& cols = d->page2.grid;
        TypeRow(cols, 0, {"Order No", "Number"});
        Type(cols, 0, TABLECELL_DECIMALS, "0");
        Type(cols, 0, TABLECELL_NULLABLE, "No");
        TypeRow(cols, 1, {"Customer", "Text"});
        Type(cols, 1, TABLECELL_LENGTH, "30");
        TypeRow(cols, 2, {"Ordered", "Date/Time"});
        TypeRow(cols, 3, {"Notes", "Memo"});
        TypeRow(cols, 4, {"Picture", "Bitmap"});
        TypeRow(cols, 5, {"Amount", "Number", "What it cost"});
        EXPECT_EQ("0", Cell(cols, 0, TABLECELL_NULLABLE)) << "the label No chose the value";
        EXPECT_EQ("1", Cell(cols, 2, TABLECELL_NULLABLE)) << "a typed row can be blank";
        EXPECT_EQ("5", Cell(cols, 3, TABLECELL_TYPE)) << "the label chose the value";
        // The Keys page: its choices come from the Columns page.
        d->notebook.TurnToPage(d->page3.pageId);
        Pump();
        KVGRID& keys = d->page3.grid;
        TypeRow(keys, 0, {"PK", "Primary", "Order No"});
        TypeRow(keys, 1, {"ByDate", "Duplicate", "Ordered"});
        Check(keys, 1, KEYCELL_DESCENDING);
        TypeRow(keys, 2, {"", "", "Customer"});
        // The Table page: the kind of data source.
        d->notebook.TurnToPage(d->page1.pageId);
        Pump();
        int button = std::string(source) == "DSN=QEDBM;" ? 1 : 0;
        pm::SendMsg(d->page1.radios[button].hwnd, BM_CLICK, 0, 0);
        Pump();
        EXPECT_STREQ(source, d->page1.CheckedSource());
        AnswerName("Orders");
        Command(d, 183);
    }

    tbytest::DataSourceHome home_;
    KVDBMGR mgr_;
    tbytest::StandInPrompt prompt_;
    tbytest::TempDir dir_;
    std::string path_;
    KVDATABASE* db_ = nullptr;
};

TEST_F(DesignerTest, ANewTableOfEveryTypeIsCreatedInDbase) {
    // Claim: a table typed into the designer, with every type and a key of
    // two segments, is stored under the name asked for and created in the
    // application's dBASE directory with the columns and indexes typed.
    DesignEveryType("DSN=QEDBF;");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    KVTABLE* t = OpenTable();
    ASSERT_NE(nullptr, t);
    EXPECT_STREQ("Orders", t->GetName());
    EXPECT_EQ(1, t->GetLocked()) << "the designer holds the new record";
    EXPECT_EQ(dir_.file("ORDERS"), t->physicalName.Str());
    EXPECT_STREQ("Table: Orders", pm::WindowText(t->designer->frame->hwnd).c_str());
    KVDB cat;
    ASSERT_EQ(0, cat.Connect("DSN=QEDBF;"));
    ASSERT_EQ(0, cat.GetColumns((dir_.file("ORDERS") + ".DBF").c_str())) << GetErrorText();
    std::vector<std::string> described;
    while (cat.GetNext() == 0) {
        std::string row;
        for (long c : {4, 6, 7, 10}) {
            KVSTRING v;
            cat.GetColumn(c, v);
            row += std::string(row.empty() ? "" : "|") + v.Str();
        }
        described.push_back(row);
    }
    ClearError();
    cat.Close();
    cat.Disconnect();
    EXPECT_EQ((std::vector<std::string>{"ORDERNO|20|3|0", "CUSTOMER|31|1|0", "ORDERED|27|1|0", "NOTES|10|100|0",
                                        "PICTURE|10|100|0", "AMOUNT|20|3|6"}),
              described);
    // The keys hold: a second order number is refused.
    std::string table = t->physicalName.Str();
    KVDB q;
    ASSERT_EQ(0, q.Connect("DSN=QEDBF;"));
    EXPECT_EQ(0, q.Execute(("INSERT INTO " + table + " (ORDERNO, CUSTOMER) VALUES (1, 'a')").c_str()));
    EXPECT_NE(0, q.Execute(("INSERT INTO " + table + " (ORDERNO, CUSTOMER) VALUES (1, 'b')").c_str()));
    ClearError();
    q.Disconnect();
    ASSERT_EQ(2, t->keys.Count());
    EXPECT_EQ(2, t->FindKey("ByDate")->segments.Count());
    EXPECT_EQ(1, t->FindKey("ByDate")->segments.At(0)->descending.Int());
    EXPECT_STREQ("What it cost", t->FindColumn("Amount")->description.Str());
}

TEST_F(DesignerTest, ANewTableOfEveryTypeIsCreatedInDb2) {
    // Claim: the same design with the DB2/2 button checked is created for
    // the user in SYSTABLES, SYSCOLUMNS and SYSINDEXES.
    DesignEveryType("DSN=QEDBM;");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_STREQ("CLERK.ORDERS", OpenTable()->physicalName.Str());
    EXPECT_EQ((std::vector<std::string>{"ORDERNO|DECIMAL|19|0|N", "CUSTOMER|CHAR|30|0|Y", "ORDERED|TIMESTMP|10|0|Y",
                                        "NOTES|LONGVAR|32700|0|Y", "PICTURE|LONGVAR|32700|0|Y",
                                        "AMOUNT|DECIMAL|19|6|Y"}),
              Rows("DSN=QEDBM;", "SELECT NAME, COLTYPE, LENGTH, SCALE, NULLS FROM SYSIBM.SYSCOLUMNS WHERE "
                                 "TBCREATOR='CLERK' AND TBNAME='ORDERS' ORDER BY COLNO"));
    EXPECT_EQ((std::vector<std::string>{"P|+ORDERNO", "D|-ORDERED+CUSTOMER"}),
              Rows("DSN=QEDBM;", "SELECT UNIQUERULE, COLNAMES FROM SYSIBM.SYSINDEXES WHERE TBNAME='ORDERS' ORDER BY "
                                 "UNIQUERULE DESC"));
}

TEST_F(DesignerTest, ChangingATypeConvertsTheRowsAfterTheQuestion) {
    // Claim: a stored table with rows opened in the designer, one column
    // changed from number to text and another to bitmap, is saved with the
    // "Table Conversion" question; the numbers come back as their texts.
    std::string old;
    ASSERT_NO_FATAL_FAILURE(StorePrices(old, {"('pen', 34.95, 'AB')", "('lamp', 48, 'CD')"}));
    KVTABLE* t = nullptr;

    ASSERT_EQ(0, ObjectKind(OBJECT_TABLE)->Design(db_, "Prices")) << GetErrorText();
    KVTABLEDESIGNER* d = Designer();
    ASSERT_NE(nullptr, d);
    KVGRID& cols = d->page2.grid;
    EXPECT_EQ("2", Cell(cols, 1, TABLECELL_TYPE));
    Type(cols, 1, TABLECELL_TYPE, "Text");
    Type(cols, 1, TABLECELL_LENGTH, "12");
    Type(cols, 2, TABLECELL_TYPE, "Bitmap");
    boxes.answer = MBID_YES;
    Command(d, 182);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Table Conversion", boxes.boxes[0].caption);
    EXPECT_EQ("2 value(s) were left blank because their column was changed to or from binary.  Do you want to "
              "continue?",
              boxes.boxes[0].text);
    t = OpenTable();
    EXPECT_EQ(dir_.file("PRICES1"), t->physicalName.Str());
    EXPECT_FALSE(os::FileExists((old + ".DBF").c_str()));
    EXPECT_EQ((std::vector<std::string>{"lamp|48|NULL", "pen|34.95|NULL"}),
              Rows("DSN=QEDBF;", "SELECT ITEM, PRICE, CODE FROM " + std::string(t->physicalName.Str()) + " ORDER BY ITEM"));
    EXPECT_FALSE(d->Changed()) << "a successful save clears the flags";
}

TEST_F(DesignerTest, AColumnRowCutAndPastedElsewhereKeepsItsData) {
    // Claim: moving a column by cutting its row and pasting it above the
    // first row changes the order of the columns and keeps their values.
    std::string old;
    ASSERT_NO_FATAL_FAILURE(StorePrices(old, {"('pen', 34.95, 'AB')"}));
    KVTABLE* t = nullptr;

    ASSERT_EQ(0, ObjectKind(OBJECT_TABLE)->Design(db_, "Prices")) << GetErrorText();
    KVTABLEDESIGNER* d = Designer();
    ASSERT_NE(nullptr, d);
    KVGRID& cols = d->page2.grid;
    cols.SelectRowRange(2, 2);
    pm::SendMsg(cols.hwnd, WM_COMMAND, 132, 0);
    Pump();
    cols.SetCurrentCell(0, 0);
    pm::SendMsg(cols.hwnd, WM_COMMAND, 133, 0);
    Pump();
    ASSERT_EQ("Code", Cell(cols, 0, TABLECELL_NAME));
    boxes.answer = MBID_YES;
    Command(d, 182);
    t = OpenTable();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ((std::vector<std::string>{"AB|pen|34.95"}),
              Rows("DSN=QEDBF;", "SELECT CODE, ITEM, PRICE FROM " + std::string(t->physicalName.Str())))
        << "the pasted column's values were kept";
}

TEST_F(DesignerTest, ARefusedSaveKeepsTheDesignerAndEveryChange) {
    // Claim: the rebuild's checks refuse before any SQL runs, with the page
    // turned to the offending cell; the designer stays open with the grids
    // as typed, and the stored table is untouched.
    KVTABLE* t = nullptr;
    ASSERT_EQ(0, KVTABLE::New(&t, "Parts", db_));
    t->AddColumn("Part", "", 1, 10, 0, 1, "", "", "", "");
    t->AddColumn("Bin", "", 1, 4, 0, 1, "", "", "", "");
    t->AddKey("ByBin", KEYTYPE_DUPLICATE);
    t->AddKeySegment("ByBin", "Bin", 0);
    ASSERT_EQ(0, t->SaveAll()) << GetErrorText();
    delete t;
    KVSTRING before;
    ASSERT_EQ(0, db_->FindObject(OBJECT_TABLE, "Parts", before));

    ASSERT_EQ(0, ObjectKind(OBJECT_TABLE)->Design(db_, "Parts")) << GetErrorText();
    KVTABLEDESIGNER* d = Designer();
    KVGRID& cols = d->page2.grid;
    struct {
        std::function<void()> edit;
        const char* message;
        std::function<void()> fix;
    } const cases[] = {
        {[&] { Type(cols, 1, TABLECELL_LENGTH, "255"); }, "Column length must be between 1 and 254.",
         [&] {
             // Esc puts the cell's value back into its editor.
             pm::InjectKeyStroke(VK_ESC);
             Pump();
         }},
        // A key over a column that was renamed away.
        {[&] { Type(cols, 1, TABLECELL_NAME, "Shelf"); }, "Column name not found.", nullptr},
    };
    for (const auto& c : cases) {
        boxes.boxes.clear();
        c.edit();
        Command(d, 182);
        ASSERT_FALSE(boxes.boxes.empty()) << c.message;
        EXPECT_NE(std::string::npos, boxes.boxes.back().text.find(c.message)) << boxes.boxes.back().text;
        ASSERT_EQ(d, Designer()) << "the designer stays open";
        if (c.fix) c.fix();
    }
    EXPECT_EQ("Shelf", Cell(cols, 1, TABLECELL_NAME)) << "the typed name is kept";
    KVSTRING after;
    ASSERT_EQ(0, db_->FindObject(OBJECT_TABLE, "Parts", after));
    EXPECT_STREQ(before.Str(), after.Str());
    EXPECT_TRUE(os::FileExists((dir_.file("PARTS") + ".DBF").c_str())) << "the old table is there";
    EXPECT_FALSE(os::FileExists((dir_.file("PARTS1") + ".DBF").c_str())) << "no new table was made";

    // Closing asks about the changes; Cancel keeps it, No closes it.
    boxes.boxes.clear();
    boxes.answer = MBID_CANCEL;
    Command(d, 113);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Save table 'Parts'?", boxes.boxes[0].text);
    ASSERT_EQ(d, Designer());
    boxes.answer = MBID_NO;
    Command(d, 113);
    EXPECT_EQ(nullptr, Designer()) << "No closes without saving";
    KVSTRING record;
    EXPECT_EQ(0, db_->FindObject(OBJECT_TABLE, "Parts", record, 1, 1, 0)) << "the design lock was given back";
    long pos = 0;
    db_->GetObjectPos(&pos);
    db_->UnlockObject(pos);
    ClearError();
}

TEST_F(DesignerTest, ClosingAnUnchangedDesignerAsksNothing) {
    // Claim: a designer without changes closes at once, and its table goes;
    // a row given only a name becomes Text of length 50 that can be blank
    // when the cell moves on, and makes the designer ask before closing.
    ASSERT_EQ(0, ObjectKind(OBJECT_TABLE)->DesignNew(db_, "")) << GetErrorText();
    KVTABLEDESIGNER* d = Designer();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(WINDOW_TABLEDESIGN, app->windowType);
    Command(d, 113);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(nullptr, OpenTable());
    // The same through the frame, as its system menu and the end of the
    // program close it.
    ASSERT_EQ(0, ObjectKind(OBJECT_TABLE)->DesignNew(db_, "")) << GetErrorText();
    pm::SendMsg(Designer()->frame->hwnd, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(nullptr, OpenTable());

    ASSERT_EQ(0, ObjectKind(OBJECT_TABLE)->DesignNew(db_, "")) << GetErrorText();
    d = Designer();
    KVGRID& cols = d->page2.grid;
    Type(cols, 0, TABLECELL_NAME, "Extra");
    cols.SetCurrentCell(0, TABLECELL_DESCRIPTION);
    Pump();
    EXPECT_EQ("1", Cell(cols, 0, TABLECELL_TYPE));
    EXPECT_EQ("50", Cell(cols, 0, TABLECELL_LENGTH));
    EXPECT_EQ("1", Cell(cols, 0, TABLECELL_NULLABLE));
    boxes.answer = MBID_NO;
    Command(d, 113);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Save table 'Table1'?", boxes.boxes[0].text);
    EXPECT_EQ(nullptr, OpenTable());
}

TEST_F(DesignerTest, AltPageKeysTurnThePagesFromWithinAPage) {
    // Claim: a keyboard user reaches every page: Alt+PageDown and Alt+PageUp
    // pressed in a page's control turn the notebook, and the focus goes
    // into the page turned to.
    ASSERT_EQ(0, ObjectKind(OBJECT_TABLE)->DesignNew(db_, "")) << GetErrorText();
    KVTABLEDESIGNER* d = Designer();
    ASSERT_NE(nullptr, d);
    d->page2.grid.SetCurrentCell(0, 0);
    Pump();
    auto altKey = [&](USHORT vk) {
        pm::InjectKey(VK_ALT, 0, TRUE);
        pm::InjectKeyStroke(vk);
        pm::InjectKey(VK_ALT, 0, FALSE);
        Pump();
    };
    auto top = [&] {
        unsigned long id = 0;
        d->notebook.QueryPageId(BKA_TOP, id, 0);
        return id;
    };
    struct {
        USHORT vk;
        unsigned long page;
        HWND pageWindow;
    } steps[] = {
        {VK_PAGEDOWN, d->page3.pageId, d->page3.hwnd},
        {VK_PAGEDOWN, d->page1.pageId, d->page1.hwnd},
        {VK_PAGEUP, d->page3.pageId, d->page3.hwnd},
        {VK_PAGEUP, d->page2.pageId, d->page2.hwnd},
    };
    int step = 0;
    for (auto& s : steps) {
        ++step;
        ASSERT_TRUE(pm::IsChild(pm::QueryFocus(), d->hwnd)) << "step " << step << ": the focus left the designer";
        altKey(s.vk);
        EXPECT_EQ(s.page, top()) << "step " << step << ": the page on top";
        EXPECT_TRUE(pm::IsChild(pm::QueryFocus(), s.pageWindow)) << "step " << step << ": the focus is in that page";
    }
}

TEST_F(DesignerTest, TheColumnHintGoesWithTheDesigner) {
    // Claim: the status bar describes the current column of the Keys page
    // while the designer is open, and is empty once it has closed.
    ASSERT_EQ(0, ObjectKind(OBJECT_TABLE)->DesignNew(db_, "")) << GetErrorText();
    KVTABLEDESIGNER* d = Designer();
    ASSERT_NE(nullptr, d);
    d->notebook.TurnToPage(d->page3.pageId);
    Pump();
    d->page3.grid.SetCurrentCell(0, KEYCELL_NAME);
    Pump();
    EXPECT_EQ(0u, std::string(app->statusBar.GetText()).find("Name of key")) << app->statusBar.GetText();
    Command(d, 113);
    ASSERT_EQ(nullptr, OpenTable());
    EXPECT_STREQ("", app->statusBar.GetText());
}

} // namespace

namespace {

std::vector<std::string> g_viewed;
long StandInViewer(KVDATABASE*, const char* name) {
    g_viewed.push_back(name);
    return 0;
}

TEST_F(DesignerTest, ViewingTheDataSavesFirstThenOpensTheDatasheet) {
    // Claim: Spreadsheet on a changed design asks to save first (No stays
    // in the designer), Yes saves and opens the table's datasheet in place
    // of the designer; without a datasheet module the designer says so and
    // stays.
    KVTABLE* t = nullptr;
    ASSERT_EQ(0, KVTABLE::New(&t, "Notes", db_));
    t->AddColumn("Text", "", 1, 20, 0, 1, "", "", "", "");
    ASSERT_EQ(0, t->SaveAll()) << GetErrorText();
    delete t;
    ASSERT_EQ(0, ObjectKind(OBJECT_TABLE)->Design(db_, "Notes")) << GetErrorText();
    KVTABLEDESIGNER* d = Designer();
    SetTableViewer(nullptr);
    Command(d, 193);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(0u, boxes.boxes[0].text.find("Error viewing table data.")) << boxes.boxes[0].text;
    ASSERT_EQ(d, Designer());

    g_viewed.clear();
    SetTableViewer(&StandInViewer);
    Type(d->page2.grid, 1, TABLECELL_NAME, "When");
    boxes.boxes.clear();
    boxes.answer = MBID_NO;
    Command(d, 193);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("You must save table 'Notes' before viewing it, do you want to save?", boxes.boxes[0].text);
    EXPECT_TRUE(g_viewed.empty());
    ASSERT_EQ(d, Designer());
    boxes.answer = MBID_YES;
    Command(d, 193);
    EXPECT_EQ((std::vector<std::string>{"Notes"}), g_viewed);
    EXPECT_EQ(nullptr, Designer()) << "the datasheet takes the designer's place";
    KVTABLE* stored = nullptr;
    ASSERT_EQ(0, LoadTable(db_, "Notes", &stored));
    EXPECT_NE(nullptr, stored->FindColumn("When")) << "saved before viewing";
    delete stored;
    SetTableViewer(nullptr);
}

} // namespace
