// A new user's journeys through the program, end to end: each starts from
// a fresh home directory, drives the program's windows by keys and clicks,
// and checks what it left on disk with tools other than the program.  A
// journey that reaches a feature the program does not have yet stops there
// with a skip that names the step and what is missing.
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/tabled.h"
#include "forms/form.h"
#include "forms/formdesigner.h"
#include "forms/formdesigner_tools.h"
#include "data/dbdialog.h"
#include "foundation/errors.h"
#include "platform/gpi/gpiprint.h"
#include "platform/os/syscalls.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/filedlg.h"
#include "platform/pm/frame.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "setup/resources.h"
#include "setup/setup.h"
#include "shell/database.h"
#include "shell/macro.h"
#include "shell/sample.h"
#include "tests/forms/designinput.h"
#include "tests/journeys/journey.h"
#include "tests/support/headless.h"

namespace fs = std::filesystem;

namespace journey {
namespace {

using Journey = JourneyTest;

// The table open in a designer, if any.
KVTABLE* DesignedTable(KVAPP* app) {
    // Walks the open objects and takes the first one of type table. It does not look at whether
    // that table has a designer, so DesignTable checks the designer pointer separately.
    for (KVGLISTITEM* i = app->openObjects.First(); i; i = i->next)
        if (KVLIST<KVAPPOBJECT>::DataOf(i)->GetType() == OBJECT_TABLE)
            return static_cast<KVTABLE*>(KVLIST<KVAPPOBJECT>::DataOf(i));
    return nullptr;
}

// Opens a table's datasheet from the Tables page: Alt+T turns to the page,
// the table is selected in its list, Alt+O opens it.
void OpenTableFromPage(JourneyTest& j, const char* name, KVFORM** sheet) {
    // The helpers that use ASSERT return void and hand their results back through pointers,
    // because a failed ASSERT does a plain return. That return leaves just the helper, so callers
    // look at HasFatalFailure() before they use the result.
    j.Key(0, 't', KC_ALT);
    ASSERT_EQ(0, j.app->currentDatabase->dbWindow.SelectObject(OBJECT_TABLE, name)) << GetErrorText();
    j.Pump();
    j.Key(0, 'o', KC_ALT);
    // The streamed text is evaluated when the check fails, so front() is reached just when there
    // is a box to show. The same holds for the other checks of this form.
    EXPECT_TRUE(j.boxes.empty()) << j.boxes.front();
    *sheet = OpenDatasheetOf(j.app);
    ASSERT_NE(nullptr, *sheet) << "no datasheet open: " << GetErrorText();
}

// Makes a cell of a grid current (as a click on it does), types over its
// editor and moves on with Tab.
void TypeCell(JourneyTest& j, KVGRID& grid, long row, long column, const std::string& text) {
    // The cell is set by row and column instead of being reached with Tab, so callers may skip
    // cells without having to count the Tabs between them.
    grid.SetCurrentCell(row, column);
    j.Type(text);
    j.Key(VK_TAB);
}

// A column as the table designer's grid takes it: empty cells are left as
// the designer proposes them.
struct TableColumn {
    // The members must point at strings, not be null: DesignTable reads the first character of
    // each to decide whether to type the cell. A cell to be left alone is written as "".
    const char* name;
    const char* type;
    const char* length;
    const char* decimals;
    const char* rule;
    const char* ruleText;
};
// One row of the designer's key grid. Unlike the cells of TableColumn these are typed without a
// test for empty text, and column holds the name of a column typed into the first grid.
struct TableKey {
    const char* name;
    const char* type;
    const char* column;
};

// The books of J3 and J6: every column type, a rule on the price.
const std::vector<TableColumn> kBooksColumns = {
    {"Item No", "Number", "", "0", "", ""},
    {"Title", "Text", "30", "", "", ""},
    {"Added", "Date/Time", "", "", "", ""},
    {"Notes", "Memo", "", "", "", ""},
    {"Cover", "Bitmap", "", "", "", ""},
    {"Price", "Number", "", "2", ">= 0", "A price is never below nothing."},
};

// Designs a table as a user does: File, New, Table; the columns typed into
// the designer's first grid and the keys into the second; File, Save As
// under name.  The designer stays open on the table made.
void DesignTable(JourneyTest& j, const std::string& name, const std::vector<TableColumn>& columns,
                 const std::vector<TableKey>& keys, KVTABLE** made) {
    j.Step(name + ": File, New, Table");
    j.Menu('f', 'w');
    // File, New leads to a further choice that takes one more letter: t for a table here, f for a
    // form in NewForm, m for a macro in J8.
    j.Key(0, 't');
    // DesignedTable returns the first open table, so a table opened earlier has to be closed
    // before the next one is designed. J6 does this between Books and Reviews.
    KVTABLE* table = DesignedTable(j.app);
    // If no table turned up, the last message box is the likeliest explanation, so its text goes
    // into the failure message when there is one.
    ASSERT_NE(nullptr, table) << (j.boxes.empty() ? "no designer, no box" : j.boxes.back());
    ASSERT_NE(nullptr, table->designer);
    KVTABLEDESIGNER* d = table->designer;

    j.Step(name + ": type the columns");
    KVGRID& cols = d->page2.grid;
    // Row r of the grid receives entry r of the vector, so the order of the vector is the order of
    // the table's columns. J3 relies on this when it types values by column number.
    for (long r = 0; r < static_cast<long>(columns.size()); ++r) {
        const TableColumn& c = columns[static_cast<size_t>(r)];
        const std::pair<long, const char*> cells[] = {{TABLECELL_NAME, c.name},         {TABLECELL_TYPE, c.type},
                                                      {TABLECELL_LENGTH, c.length},     {TABLECELL_DECIMALS, c.decimals},
                                                      {TABLECELL_RULE, c.rule},         {TABLECELL_TEXT, c.ruleText}};
        // Cells are typed from left to right with the type ahead of the length and decimals. For
        // {"Title", "Text", "30", "", "", ""} three cells are typed, name, type and length, and
        // the other three keep what the designer put there.
        for (auto [cell, text] : cells)
            if (*text) TypeCell(j, cols, r, cell, text);
    }

    j.Step(name + ": type the key");
    // The keys are on another notebook page, so that page is brought up and the queue pumped
    // before typing begins in its grid.
    d->notebook.TurnToPage(d->page3.pageId);
    j.Pump();
    KVGRID& grid = d->page3.grid;
    for (long r = 0; r < static_cast<long>(keys.size()); ++r) {
        TypeCell(j, grid, r, KEYCELL_NAME, keys[static_cast<size_t>(r)].name);
        TypeCell(j, grid, r, KEYCELL_TYPE, keys[static_cast<size_t>(r)].type);
        TypeCell(j, grid, r, KEYCELL_COLUMN, keys[static_cast<size_t>(r)].column);
    }

    j.Step(name + ": File, Save As");
    // The responder is registered before the menu command that brings up the dialog. The checks
    // right after Menu already rely on the name having been entered.
    j.OnDialog(NameDialog(name));
    j.Menu('f', 'a');
    EXPECT_TRUE(j.boxes.empty()) << j.boxes.front();
    // Compares the name on the object found before saving, which shows that Save As renamed that
    // same object. Callers can therefore go on using the pointer handed back in made.
    EXPECT_STREQ(name.c_str(), table->GetName());
    *made = table;
}

// Creates an application file through File > New application, typing its
// path into the file dialog.
void CreateApplication(JourneyTest& j, const std::string& path) {
    // The path is captured by value because the responder is stored and run later, from inside the
    // dialog, and should not depend on the caller's reference.
    j.OnDialog([path](HWND dlg, ULONG id) {
        EXPECT_EQ(DID_FILEDLG, id);
        EXPECT_EQ("Create Application", pm::WindowText(dlg));
        // TypeAndEnter builds a responder for the path. It is called on the spot with this dialog,
        // so the title can be checked first within the same answer.
        JourneyTest::TypeAndEnter(path)(dlg, id);
    });
    j.Menu('f', 'n');
}

// The form open in a designer, if any.
KVFORMDESIGNER* OpenDesigner(KVAPP* app) {
    // A form open without a designer is passed over and the search goes on, so a form in form view
    // does not hide a designer further down the list. With several designers open the first one
    // wins, which is why J6 closes one before it makes the next.
    for (KVGLISTITEM* i = app->openObjects.First(); i; i = i->next) {
        KVAPPOBJECT* o = KVLIST<KVAPPOBJECT>::DataOf(i);
        if (o->GetType() == OBJECT_FORM)
            if (KVFORMDESIGNER* d = DesignerOf(static_cast<KVFORM*>(o))) return d;
    }
    return nullptr;
}

// File, New, Form: the New Form dialog answered with the source chosen in
// its list and the Quick Form or Blank Form button; the form's designer.
void NewForm(JourneyTest& j, const std::string& source, ULONG button, KVFORMDESIGNER** designer) {
    j.OnDialog([source, button](HWND dlg, ULONG id) {
        // A failed ASSERT in here leaves the lambda, not NewForm. The failure is still recorded as
        // fatal, so the caller's HasFatalFailure() sees it.
        ASSERT_EQ(DLG_NEWFORM, id);
        EXPECT_EQ("New Form", pm::WindowText(dlg));
        HWND combo = pm::WindowFromID(dlg, DID_NEWFORM_SOURCE);
        MRESULT n = pm::SendMsg(combo, LM_QUERYITEMCOUNT);
        // Finds the source by its text, since its position depends on which tables and queries the
        // application holds. The buffer is emptied in each round, so text from the previous item
        // cannot be compared again.
        for (MRESULT i = 0; i < n; ++i) {
            char text[100] = "";
            // The first parameter packs the item's index with the size of the buffer, and the
            // second carries the buffer's address. The size keeps the list from writing past the
            // 100 characters.
            pm::SendMsg(combo, LM_QUERYITEMTEXT, pm::MPFromShorts(static_cast<int>(i), sizeof text), pm::MPFromPtr(text));
            if (source == text) pm::SendMsg(combo, LM_SELECTITEM, pm::MPFromLong(static_cast<long>(i)), TRUE);
        }
        // Sends the dialog the command a push button would send: the button's id in the first
        // parameter and the push button source code in the second. SendMsg returns after the
        // dialog procedure has handled it.
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(static_cast<USHORT>(button), 0),
                    pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    j.Menu('f', 'w');
    j.Key(0, 'f');
    *designer = OpenDesigner(j.app);
    // By now the New Form dialog has been answered, so an open designer is the proof that the
    // source and the button were accepted.
    ASSERT_NE(nullptr, *designer) << (j.boxes.empty() ? "no designer, no box" : j.boxes.back());
}

// Opens a form from the Forms page: Alt+S turns to the page, the form is
// selected in its list, Alt+O opens it.
void OpenFormFromPage(JourneyTest& j, const char* name, KVFORM** opened = nullptr) {
    j.Key(0, 's', KC_ALT);
    std::vector<std::string> forms = j.Objects(OBJECT_FORM);
    // Checks that the page lists the form before selecting it, so a missing form is reported as
    // such and not as a failed selection.
    ASSERT_NE(std::find(forms.begin(), forms.end(), name), forms.end()) << "the Forms page";
    ASSERT_EQ(0, j.app->currentDatabase->dbWindow.SelectObject(OBJECT_FORM, name)) << GetErrorText();
    j.Pump();
    j.Key(0, 'o', KC_ALT);
    EXPECT_TRUE(j.boxes.empty()) << j.boxes.front();
    KVAPPOBJECT* form = nullptr;
    // FindOpenObject returns 0 when an object of that type and name is open and something else
    // when it is not. J8 uses the second case to show that a designer has closed.
    ASSERT_EQ(0, j.app->FindOpenObject(OBJECT_FORM, name, &form)) << "no form open: " << GetErrorText();
    // The cast is sound because the lookup asked for OBJECT_FORM. Callers that just want the form
    // on the screen leave opened at its default of null.
    if (opened) *opened = static_cast<KVFORM*>(form);
}

// The sample's Customers form, opened from the Forms page.
void OpenCustomersForm(JourneyTest& j) { OpenFormFromPage(j, "Customers"); }

// Records, Go to, First; then Edit, Find with the text typed, matching any
// part of a field, in all fields.
void FindFromTheFirstRecord(JourneyTest& j, KVFORM* form, const char* text) {
    // The search starts from record 1 on purpose. In J6 the customer looked for has just been
    // saved and may still be current, and a Find that did nothing would then look like a success.
    j.Menu('r', 'g');
    j.Key(0, 'f');
    // Record numbers count from 1, so this is the first record and not the one after it.
    ASSERT_EQ(1, form->currentRecord);
    j.OnDialog([text](HWND dlg, ULONG id) {
        ASSERT_EQ(118u, id) << "the Find dialog";
        // The text and the two options are put straight into the dialog's controls, so the result
        // does not depend on what the dialog proposes when it opens.
        pm::SetDlgItemText(dlg, 101, text);
        pm::SendDlgItemMsg(dlg, 105, BM_SETCHECK, pm::MPFromLong(1));   // Any part of field
        pm::SendDlgItemMsg(dlg, 107, BM_SETCHECK, pm::MPFromLong(1));   // All fields
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_OK, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    j.Menu('e', 'f');
    EXPECT_TRUE(j.boxes.empty()) << j.boxes.front();
}

// The first window under parent, at any depth, with the title given.
HWND WindowTitled(HWND parent, const std::string& title) {
    // Searches depth first: a child is compared before its own children, and those before the next
    // sibling. The title must match in full, and 0 means that nothing matched at any level.
    for (HWND child : pm::EnumChildren(parent)) {
        if (pm::WindowText(child) == title) return child;
        if (HWND found = WindowTitled(child, title)) return found;
    }
    return 0;
}

} // namespace

TEST_F(Journey, J1_InstallFromTheDisksAndTheSampleOpens) {
    Step("make the disks");
    std::string disks = Home() + "/disks";
    // Sends the script's ordinary output to /dev/null but leaves its error output alone, so a
    // failing script can still say why in the test log.
    std::string make = tbytest::SourceDir() + "/scripts/make-disks " + tbytest::BinaryDir() + " " + disks + " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "scripts/make-disks failed";

    Step("run setup from disk 1");
    std::string target = Home() + "/tabulyst";
    OnDialog([&](HWND dlg, ULONG id) {
        ASSERT_EQ(DLG_SETUP, id);
        // The directory is typed with a tilde while target holds the full path. The later look for
        // target/SAMPLE.TBY therefore also checks that setup turned ~ into the home directory.
        pm::SetDlgItemText(dlg, DID_SETUP_DIRECTORY, "~/tabulyst");
        pm::SendDlgItemMsg(dlg, DID_SETUP_UPDATEPATH, BM_SETCHECK, pm::MPFromLong(1));
        pm::DismissDialog(dlg, DID_OK);
    });
    // The second responder just checks which dialog has come up and sends it nothing, so the
    // progress dialog is left to end by itself.
    OnDialog([](HWND, ULONG id) { EXPECT_EQ(DLG_INSTALL, id) << "the progress dialog"; });
    {
        // Setup runs inside the test process but needs a message queue of its own. The block takes
        // the queue down before the anchor, and both before Start brings up the program itself.
        HAB hab = pm::Initialize(Display());
        HMQ hmq = pm::CreateMsgQueue(hab, 100);
        // Setup is run here without Start, so the responders are installed by hand, and before
        // RunSetup, which brings up dialogs and boxes while it runs.
        InstallResponders();
        std::string program = disks + "/DISK1/setup";
        EXPECT_EQ(SETUP_EXIT_DONE, RunSetup(program.c_str(), RegisterSetupResources()))
            << (boxes.empty() ? "" : boxes.back());
        pm::DestroyMsgQueue(hmq);
        pm::Terminate(hab);
    }
    // This has to stop the test, because the next line calls back(), which is undefined on an
    // empty vector.
    ASSERT_FALSE(boxes.empty());
    // Position 0 means that the last box begins with this sentence. Text may follow it, but a box
    // with the sentence further on, or without it, fails.
    EXPECT_EQ(0u, boxes.back().find("Tabulyst installation is complete.")) << boxes.back();
    ASSERT_TRUE(fs::exists(target + "/SAMPLE.TBY"));

    Step("start the installed program on its sample");
    // Setup's closing box is still in the list. Without the clear, the check below that the
    // program started without a box would fail.
    boxes.clear();
    Start(target + "/SAMPLE.TBY");
    ASSERT_NE(nullptr, app->currentDatabase) << "no application file open; boxes: " << boxes.size();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    std::vector<std::string> tables = Objects(OBJECT_TABLE);
    EXPECT_NE(std::find(tables.begin(), tables.end(), "Customers"), tables.end()) << "the Tables page";
    EXPECT_FALSE(Objects(OBJECT_QUERY).empty()) << "the Queries page";

    Step("exit");
    // The program is stopped before another tool reads the tables, so that the reader sees the
    // files as the program leaves them on disk.
    Stop();
    Step("read the sample's customers with dbfread");
    // Prints the number of records and then the names in Boston. Sorting the names keeps the check
    // independent of the order of records in the file.
    std::string out = Python("from dbfread import DBF\n"
                             "rows = list(DBF('" + target + "/CUSTOMER.DBF'))\n"
                             "print(len(rows)); print(sorted(r['NAME'] for r in rows if r['CITY'] == 'Boston'))\n");
    EXPECT_EQ("6\n['Alder Books', 'Cedar Office Supply']\n", out);
}

TEST_F(Journey, J2_CreateAnApplicationFileCloseAndReopenIt) {
    Step("start without an application file");
    Start();
    // Establishes that nothing is open at the start, so the application found after File, New
    // application must come from that command.
    ASSERT_EQ(nullptr, app->currentDatabase);

    Step("File, New application");
    std::string path = Home() + "/Shop.TBY";
    CreateApplication(*this, path);
    ASSERT_NE(nullptr, app->currentDatabase) << (boxes.empty() ? "no box" : boxes.back());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(Objects(OBJECT_TABLE).empty()) << "a new file holds no tables";

    Step("File, Close application");
    // With just the application file open, File and the letter c closes it. In a designer the same
    // two letters close the designer, as DesignTable's callers do.
    Menu('f', 'c');
    EXPECT_EQ(nullptr, app->currentDatabase);

    Step("File, Open application");
    OnDialog([path](HWND dlg, ULONG id) {
        EXPECT_EQ("Open Application", pm::WindowText(dlg));
        JourneyTest::TypeAndEnter(path)(dlg, id);
    });
    Menu('f', 'o');
    ASSERT_NE(nullptr, app->currentDatabase) << (boxes.empty() ? "no box" : boxes.back());
    // The name is the file's name without its directory, although the full path was typed into the
    // dialog.
    EXPECT_STREQ("Shop.TBY", app->currentDatabase->name.Str()) << "named after its file";
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    Step("exit and open the file outside the program");
    // The program has to be gone before the file is opened directly, so that this open depends on
    // what is on disk and not on a session still holding it.
    Stop();
    KVDATABASE* db = nullptr;
    ASSERT_EQ(0, KVDATABASE::Open(&db, path.c_str())) << GetErrorText();
    EXPECT_EQ(0, db->file.Close());
    // Open hands back the object through the pointer, and closing the file does not free it, so
    // the test deletes it.
    delete db;
}

TEST_F(Journey, J3_DesignATableOfEveryTypeWithAKeyAndEnterRows) {
    Step("create the application file");
    Start();
    CreateApplication(*this, Home() + "/Shop.TBY");
    ASSERT_NE(nullptr, app->currentDatabase);

    KVTABLE* table = nullptr;
    // The one key is a primary key on Item No. The designer is still open on return, which the
    // reading of physicalName below relies on.
    DesignTable(*this, "Books", kBooksColumns, {{"PK", "Primary", "Item No"}}, &table);
    if (HasFatalFailure()) return;
    std::vector<std::string> tables = Objects(OBJECT_TABLE);
    EXPECT_EQ(std::vector<std::string>{"Books"}, tables) << "the Tables page";
    // Copies the name into a string of its own while the designer is still open. The table pointer
    // is not used after the designer closes, but the file name is needed to the end of the
    // journey.
    std::string physical = table->physicalName.Str();

    Step("read the table's columns with dbfread");
    std::string out = Python("from dbfread import DBF\n"
                             "t = DBF('" + physical + ".DBF', load=True)\n"
                             "print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields]); print(len(t))\n");
    // How the column types arrive in the file: names lose their space and become capitals, numbers
    // are N 20 with the decimals typed, and text takes its length of 30. A date and time is kept
    // as 26 characters of text, and memo and bitmap are both M fields. The 0 at the end is the
    // record count before any row is typed.
    EXPECT_EQ("[('ITEMNO', 'N', 20, 0), ('TITLE', 'C', 30, 0), ('ADDED', 'C', 26, 0), ('NOTES', 'M', 10, 0), "
              "('COVER', 'M', 10, 0), ('PRICE', 'N', 20, 2)]\n0\n",
              out);

    Step("close the designer and open the table from the Tables page");
    Menu('f', 'c');
    EXPECT_EQ(nullptr, DesignedTable(app)) << "the designer closed";
    KVFORM* sheet = nullptr;
    OpenTableFromPage(*this, "Books", &sheet);
    if (HasFatalFailure()) return;
    ASSERT_EQ(FORM_VIEW_SPREADSHEET, sheet->view);
    // The bitmap column counts among the six, so price is column 5 even though nothing is typed
    // into column 4.
    ASSERT_EQ(6, sheet->grid.ColumnCount());

    Step("enter five rows in the datasheet, one refused by its rule");
    // The values of one record as they are typed. There is no member for the bitmap; the loop
    // below puts a null in its place.
    struct Row {
        const char* item;
        const char* title;
        const char* added;
        const char* notes;
        const char* price;
    };
    // The rows cover the edges of the rule >= 0 and of empty cells: -4 is refused, 0 is just
    // allowed, and Sanditon has no date. The item numbers run on to 6 so that the gap left by the
    // refused row can be seen in the file.
    const Row rows[] = {
        {"1", "Emma", "1994-03-01", "first edition", "12.50"},
        {"2", "Persuasion", "1994-03-02", "", "8.25"},
        {"3", "Negative", "1994-03-03", "", "-4"},
        {"4", "Sanditon", "", "unfinished", "0"},
        {"5", "Lady Susan", "1994-03-05", "letters", "6"},
        {"6", "Mansfield Park", "1994-03-06", "", "9.99"},
    };
    for (const Row& row : rows) {
        // Adds the title to failures in this round, since the same checks run for six rows.
        SCOPED_TRACE(row.title);
        // Boxes are judged row by row. Without the clear, the box that refused row 3 would fail
        // the check on row 4.
        boxes.clear();
        Menu('r', 'g');
        Key(0, 'w');
        // Read after Go to, New, so that it names the new record. It is kept in a local because
        // GotoCell needs the same record for each cell of the row.
        const long record = sheet->currentRecord;
        const char* cells[] = {row.item, row.title, row.added, row.notes, nullptr, row.price};
        for (long c = 0; c < 6; ++c) {
            // The null test comes first because the second test reads through the pointer. Null
            // stands for the bitmap and "" for a value left out, and both leave the cell as the
            // new record has it.
            if (!cells[c] || !*cells[c]) continue;
            // Going to the cell by number lets the loop pass over empty cells. For Persuasion it
            // visits columns 0, 1, 2 and 5.
            ASSERT_EQ(0, sheet->grid.GotoCell(record, c)) << GetErrorText();
            Pump();
            Type(cells[c]);
        }
        // Saving the record checks its rules; the refused one is undone.
        Menu('f', 'o');
        // Made into a string so that == compares the characters; on two plain char pointers it
        // would compare addresses.
        if (std::string(row.price) == "-4") {
            ASSERT_FALSE(boxes.empty()) << "the rule refused nothing";
            EXPECT_NE(std::string::npos, boxes.front().find("A price is never below nothing.")) << boxes.front();
            // Gives up the refused record. Otherwise the next round's Go to, New would have to
            // leave a record that the rule still refuses.
            Key(VK_ESC);
            Key(VK_ESC);
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        }
    }

    Step("exit and read the rows with dbfread");
    Stop();
    // Puts a dash for an empty date or memo, so that each row prints the same parts. The date is
    // cut to its first 10 characters, because the column holds a longer text than the date typed.
    out = Python("from dbfread import DBF\n"
                 "for r in DBF('" + physical + ".DBF'):\n"
                 "    print(int(r['ITEMNO']), r['TITLE'], r['ADDED'][:10] if r['ADDED'] else '-', r['NOTES'] or '-', "
                 "'%.2f' % r['PRICE'])\n");
    // Item 3 is missing because its record was refused, and Sanditon's price of 0 is there because
    // the rule allows it. Prices print with two decimals, so the typed 6 shows as 6.00.
    EXPECT_EQ("1 Emma 1994-03-01 first edition 12.50\n2 Persuasion 1994-03-02 - 8.25\n4 Sanditon - unfinished 0.00\n"
              "5 Lady Susan 1994-03-05 letters 6.00\n6 Mansfield Park 1994-03-06 - 9.99\n",
              out);
}

TEST_F(Journey, J4_AttachADbfInCodePage850WithAMemo) {
    Step("write the table with python3-dbf");
    std::string dir = Home() + "/data";
    fs::create_directories(dir);
    // The table is written by a separate library in code page 850, with letters outside ASCII in
    // both the character fields and the memo, so the two ways of storing text are both exercised.
    Python("import dbf\n"
           "t = dbf.Table('" + dir + "/kunden.dbf', 'NAME C(20); STADT C(20); NOTIZ M', dbf_type='db3', "
           "codepage='cp850')\n"
           "t.open(dbf.READ_WRITE)\n"
           "t.append(('Müller', 'Köln', 'Grüße an Öß'))\n"
           "t.append(('Åsa', 'Malmö', 'ça va'))\n"
           "t.close()\n");
    // Reads the file back with a second library before the program sees it. If this holds, a
    // difference found later comes from attaching or showing the table and not from how it was
    // written.
    std::string out = Python("from dbfread import DBF\n"
                             "for r in DBF('" + dir + "/kunden.dbf', encoding='cp850'): print(r['NAME'], r['NOTIZ'])\n");
    ASSERT_EQ("Müller Grüße an Öß\nÅsa ça va\n", out) << "the table python3-dbf wrote";

    Step("create the application file");
    Start();
    CreateApplication(*this, Home() + "/Shop.TBY");
    ASSERT_NE(nullptr, app->currentDatabase);

    Step("File, Attach table");
    // Attaching asks for three things in turn: the data source, the file and the name. The
    // responders are registered in that order, all before the menu command.
    OnDialog([](HWND dlg, ULONG id) {
        ASSERT_EQ(DLG_SELECTDATASOURCE, id);
        MRESULT n = pm::SendDlgItemMsg(dlg, DID_DATASOURCELIST, LM_QUERYITEMCOUNT);
        for (MRESULT i = 0; i < n; ++i) {
            char text[100] = "";
            pm::SendDlgItemMsg(dlg, DID_DATASOURCELIST, LM_QUERYITEMTEXT, pm::MPFromShorts(static_cast<int>(i), sizeof text),
                               pm::MPFromPtr(text));
            if (std::string(text) == "dBase IV")
                pm::SendDlgItemMsg(dlg, DID_DATASOURCELIST, LM_SELECTITEM, pm::MPFromLong(static_cast<long>(i)), TRUE);
        }
        // Tells the dialog what the list box itself would tell it when an entry is double-clicked
        // or Enter is pressed on it, so choosing and confirming are one step.
        pm::SendMsg(dlg, WM_CONTROL, pm::MPFromShorts(DID_DATASOURCELIST, LN_ENTER), 0);
    });
    OnDialog([&](HWND dlg, ULONG id) {
        ASSERT_EQ(DID_FILEDLG, id);
        EXPECT_EQ("Select Table to Attach", pm::WindowText(dlg));
        pm::SetDlgItemText(dlg, DID_FILENAME_ED, (dir + "/kunden.dbf").c_str());
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_OK, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    OnDialog(NameDialog("Kunden"));
    // In the application's own window File and the letter a is Attach table; in a designer the
    // same letters are Save As. No designer is open at this point.
    Menu('f', 'a');
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(std::vector<std::string>{"Kunden"}, Objects(OBJECT_TABLE)) << "the Tables page";

    Step("open the attached table's datasheet");
    KVFORM* sheet = nullptr;
    OpenTableFromPage(*this, "Kunden", &sheet);
    if (HasFatalFailure()) return;
    // These two counts stop the test when they are wrong, because the loop below compares exactly
    // two records of three columns, the memo among them.
    ASSERT_EQ(2, sheet->grid.recordCount);
    ASSERT_EQ(3, sheet->grid.ColumnCount());

    Step("the rows show the file's text");
    // The same text that was written to the file in code page 850. Bytes shown without conversion
    // would not match it.
    const std::vector<std::vector<std::string>> expected = {{"Müller", "Köln", "Grüße an Öß"}, {"Åsa", "Malmö", "ça va"}};
    for (long r = 0; r < 2; ++r) {
        // The datasheet opens on record 1, so the first round presses nothing and the second moves
        // down once. The check on currentRecord confirms that the move took place before values
        // are read.
        if (r) Key(VK_DOWN);
        ASSERT_EQ(r + 1, sheet->currentRecord);
        std::vector<std::string> shown;
        // A column may have no value object, or one whose string is null. Both are taken as empty
        // text, since a std::string cannot be built from a null pointer.
        for (KVFORMCTL* c : sheet->grid.Columns()) shown.push_back(c->value && c->value->Str() ? c->value->Str() : "");
        EXPECT_EQ(expected[static_cast<size_t>(r)], shown) << "record " << r + 1;
    }
}

// Runs in two sessions. The first adds a customer to the sample and finds it again; the second
// builds two tables, a quick form and a form that holds it as a subform, and then enters linked
// records through them.
TEST_F(Journey, J6_AFormWithASubformValidationAndFind) {
    Step("start on the sample");
    StartOnSample();

    Step("open the Customers form from the Forms page");
    OpenCustomersForm(*this);
    if (HasFatalFailure()) return;

    Step("Records, Go to, New, and type a customer");
    Menu('r', 'g');
    Key(0, 'w');
    // The typing follows the form's tab order, which is number, name, phone, city. The read of the
    // file at the end of this session confirms that each value reached its own field.
    Type("77");
    Key(VK_TAB);
    Type("Elm Street Books");
    Key(VK_TAB);
    Type("555-0177");
    Key(VK_TAB);
    Type("Denver");
    Key(VK_TAB);

    Step("File, Save Record");
    Menu('f', 'o');
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    Step("Records, Go to, First, and Edit, Find a part of the new phone in all fields");
    KVAPPOBJECT* open = nullptr;
    ASSERT_EQ(0, app->FindOpenObject(OBJECT_FORM, "Customers", &open));
    KVFORM* form = static_cast<KVFORM*>(open);
    // 0177 is the end of the phone number 555-0177. It is found just because the search looks at
    // any part of a field and in all fields, not in the name alone.
    FindFromTheFirstRecord(*this, form, "0177");
    if (HasFatalFailure()) return;
    KVSTRING name;
    ASSERT_EQ(0, form->GetControlText("Name", name)) << GetErrorText();
    EXPECT_STREQ("Elm Street Books", name.Str()) << "the record found";

    Step("exit and read the customers with dbfread");
    // Asked for before Stop and kept in a string, so the path can still be used once the program
    // has ended.
    KVSTRING directory;
    ASSERT_EQ(0, SampleDirectory(directory));
    Stop();
    std::string out = Python("from dbfread import DBF\n"
                             "for r in DBF('" + std::string(directory.Str()) + "/CUSTOMER.DBF'):\n"
                             "    if r['NAME'] == 'Elm Street Books': print(r['CUSTID'], r['PHONE'], r['CITY'])\n");
    EXPECT_EQ("77 555-0177 Denver\n", out);

    Step("a fresh application file for a form of one's own");
    // The form, open and app pointers of the first session are of no use after Stop. Start makes a
    // new session in the same home directory, and form is set again further down before it is
    // used.
    Start();
    CreateApplication(*this, Home() + "/Shop.TBY");
    ASSERT_NE(nullptr, app->currentDatabase);
    KVTABLE *books = nullptr, *reviews = nullptr;
    DesignTable(*this, "Books", kBooksColumns, {{"PK", "Primary", "Item No"}}, &books);
    if (HasFatalFailure()) return;
    // Copied out of the table before the next line closes its designer.
    const std::string booksFile = std::string(books->physicalName.Str()) + ".DBF";
    // Closes Books so that DesignTable, which takes the first open table, finds Reviews on its
    // next run.
    Menu('f', 'c');
    // Item No appears in both tables: it is the key in Books and an ordinary column here. It is
    // the pair on which the subform is linked later.
    DesignTable(*this, "Reviews",
                {{"Review No", "Number", "", "0", "", ""},
                 {"Item No", "Number", "", "0", "", ""},
                 {"Reviewer", "Text", "20", "", "", ""},
                 {"Stars", "Number", "", "0", "", ""}},
                {{"PK", "Primary", "Review No"}}, &reviews);
    if (HasFatalFailure()) return;
    const std::string reviewsFile = std::string(reviews->physicalName.Str()) + ".DBF";
    Menu('f', 'c');
    EXPECT_EQ(nullptr, DesignedTable(app)) << "the designers closed";

    Step("File, New, Form, a quick form over Reviews, saved");
    KVFORMDESIGNER* d = nullptr;
    NewForm(*this, "Reviews", DID_NEWFORM_QUICK, &d);
    if (HasFatalFailure()) return;
    // The quick form is saved first because the form over Books names it as its subform. Its
    // designer is then closed, so that OpenDesigner finds the next one.
    OnDialog(NameDialog("Reviews form"));
    Menu('f', 'a');
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    Menu('f', 'c');
    EXPECT_EQ(nullptr, OpenDesigner(app)) << "the designer closed";

    Step("File, New, Form, a blank form over Books");
    NewForm(*this, "Books", DID_NEWFORM_BLANK, &d);
    if (HasFatalFailure()) return;
    KVDESIGNTOOLSET* tools = DesignToolsOf(d);
    ASSERT_NE(nullptr, tools);
    KVATTRWIN& sheet = tools->attributes;
    ASSERT_NE(0u, sheet.hwnd) << "the attribute sheet";
    ASSERT_NE(0u, tools->fieldList.hwnd) << "the field list";
    KVFORMSECTION* detail = nullptr;
    ASSERT_EQ(0, d->form->GetSection(&detail, SECTION_DETAIL));
    // The form test helpers take the click as a function, which lets them use this journey's own
    // Click without knowing the fixture.
    const formtest::Click click = [this](HWND hwnd, long x, long y) { Click(hwnd, x, y); };
    // Types into the sheet's row of that label and leaves it with Enter.
    auto setAttribute = [&](const char* label, const std::string& text) {
        // A failed ASSERT leaves the lambda and not the journey, so the checks on the controls
        // after each group of attributes are what catch a value that was not set.
        ASSERT_TRUE(formtest::ClickSheetRow(click, sheet, label)) << "no row " << label << " on the sheet";
        Type(text);
        Key(VK_NEWLINE, '\r');
        EXPECT_TRUE(boxes.empty()) << label << ": " << boxes.front();
    };

    Step("the attribute sheet dragged by its title bar off the field list");
    {
        // The window's own rectangle starts at 0,0, so xRight and yTop are the frame's width and
        // height, and y grows upward.
        RECTL r{};
        pm::QueryWindowRect(sheet.frame->hwnd, &r);
        // The title bar's middle, down to the desktop's bottom right corner.
        POINTL to{static_cast<int32_t>(pm::QuerySysValue(SV_CXSCREEN) - r.xRight), 0};
        // Turns the wanted lower left corner of the frame from desktop into frame coordinates,
        // which makes it the distance to move. On a desktop 640 wide, with a sheet 200 wide at
        // 300,150, the corner 440,0 becomes 140,-150.
        KVWINDOW::MapPoints(HWND_DESKTOP, sheet.frame->hwnd, &to, 1);
        // Grabs the title bar in the middle, 8 below the top edge, and adds the distance to both
        // coordinates of the start. With the numbers above the drag goes from x 100 to x 240 and
        // ends 150 lower.
        Drag(sheet.frame->hwnd, r.xRight / 2, r.yTop - 8, r.xRight / 2 + to.x, r.yTop - 8 + to.y);
    }
    Step("the Detail section made higher through its sheet");
    formtest::ClickSectionBar(click, d, detail);
    // The sheet's title names what it is showing. It is checked first because setAttribute changes
    // whatever the sheet shows, and here that has to be the section and not a control.
    ASSERT_EQ("Detail Section", pm::WindowText(sheet.frame->hwnd));
    setAttribute("Height", "320");

    Step("three labelled text boxes from the tool box, bound through the field list");
    // The number is the height at which the text box is placed, 30 apart. For Title the label goes
    // in at 10,42 and the text box at 100,40. The order of the fields is also the order in which
    // they are typed into later.
    const std::pair<const char*, long> fields[] = {{"Item No", 10}, {"Title", 40}, {"Price", 70}};
    for (auto [field, top] : fields) {
        formtest::ClickTool(click, d, CTL_STATIC);
        formtest::ClickSection(click, d, detail, 10, top + 2);
        setAttribute("Caption", std::string(field) + ":");
        formtest::ClickTool(click, d, CTL_ENTRY);
        formtest::ClickSection(click, d, detail, 100, top);
        // The text box just placed is still selected, so Enter in the field list binds the chosen
        // field to it.
        ASSERT_TRUE(formtest::ClickField(click, tools->fieldList, field)) << "no field " << field << " in the list";
        Key(VK_NEWLINE, '\r');
    }
    // Found by the name Price although no name was typed: binding through the field list names the
    // control after its field as well as setting its source.
    KVFORMCTL* price = detail->FindControl("Price");
    ASSERT_NE(nullptr, price) << "the field list bound no control to Price";
    EXPECT_STREQ("Price", price->source.Str());

    Step("a validation rule and its text on Price through the sheet");
    // The next two lines set attributes on the selected control, so the rule would land elsewhere
    // if Price, the last one bound, were no longer selected.
    ASSERT_EQ(1, price->selected) << "Price is the selected control";
    setAttribute("Validation rule", "< 1000");
    setAttribute("Validation text", "A book costs less than 1000.");
    EXPECT_STREQ("< 1000", price->validationRule.Str());

    Step("a subform control showing the Reviews form, linked by Item No");
    formtest::ClickTool(click, d, CTL_SUBFORM);
    formtest::ClickSection(click, d, detail, 10, 115);
    ASSERT_EQ("Subform", pm::WindowText(sheet.frame->hwnd));
    // The control gets the name Reviews, by which it is looked up below and again in the form
    // view. The next line gives it the saved form's name, Reviews form, which is a different
    // thing.
    setAttribute("Name", "Reviews");
    setAttribute("Subform name", "Reviews form");
    // The first pair member is a field of the form over Books, the second a field of the subform.
    // They happen to have the same name, but they belong to different tables.
    setAttribute("Form link fields", "Item No");
    setAttribute("Subform link fields", "Item No");
    setAttribute("Width", "400");
    setAttribute("Height", "150");
    KVFORMCTL* sub = detail->FindControl("Reviews");
    ASSERT_NE(nullptr, sub);
    EXPECT_STREQ("Reviews form", sub->source.Str());
    EXPECT_STREQ("Item No", sub->formLinkFields.Str());
    EXPECT_STREQ("Item No", sub->subformLinkFields.Str());

    Step("a click on the design window's title, File, Save As, and close the designer");
    {
        // Typing has gone to the attribute sheet until now. A click on the title of the design
        // window brings the keys back to it, so that the File menu is the designer's.
        RECTL r{};
        pm::QueryWindowRect(d->Frame()->hwnd, &r);
        Click(d->Frame()->hwnd, r.xRight / 2, r.yTop - 8);
    }
    OnDialog(NameDialog("Books and reviews"));
    Menu('f', 'a');
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    Menu('f', 'c');
    EXPECT_EQ(nullptr, OpenDesigner(app)) << "the designer closed";

    Step("open the form from the Forms page");
    OpenFormFromPage(*this, "Books and reviews", &form);
    if (HasFatalFailure()) return;
    KVFORMCTL* shownSub = nullptr;
    ASSERT_EQ(0, form->FindControl(&shownSub, "Reviews")) << GetErrorText();
    // The control alone is not enough: its subform is null when the saved form could not be opened
    // in it, and reviewsForm is taken from it for the last check.
    ASSERT_NE(nullptr, shownSub->subform) << "the subform did not open";
    KVFORM* reviewsForm = shownSub->subform;

    Step("type a first book");
    Type("1");
    Key(VK_TAB);
    Type("Emma");
    Key(VK_TAB);
    // There is no Tab after the price. Save Record has to take the text still in the editor, and
    // the file read at the end shows 12.50.
    Type("12.50");
    Menu('f', 'o');
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    Step("Records, Go to, New: a second book, its price refused by the rule first");
    Menu('r', 'g');
    Key(0, 'w');
    ASSERT_EQ(2, form->currentRecord);
    // The move keeps the control the user was in: a click on Item No.
    KVFORMCTL* itemNo = nullptr;
    ASSERT_EQ(0, form->FindControl(&itemNo, "Item No")) << GetErrorText();
    Click(itemNo->FormWindow()->hwnd, 5, 5);
    Type("7");
    Key(VK_TAB);
    Type("Pride and Prejudice");
    Key(VK_TAB);
    // 5000 breaks the rule < 1000. The value is checked on leaving the control, so the box comes
    // with the Tab and not with a later save.
    Type("5000");
    Key(VK_TAB);
    // Stops the test if there is not exactly one box, since the next line reads the first, and the
    // typing after it counts on the refusal.
    ASSERT_EQ(1u, boxes.size()) << "the rule refused nothing";
    EXPECT_EQ("A book costs less than 1000.", boxes.front());
    boxes.clear();
    // The refusal keeps the user in Price with the text still there. Four Backspaces remove the
    // four characters of 5000 before 15 is typed.
    for (int i = 0; i < 4; ++i) Key(VK_BACKSPACE);
    Type("15");
    Key(VK_TAB);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    Step("a review typed into the subform, and File, Save Record");
    // The accepted Tab out of Price moved into the subform. Its fields follow the columns of
    // Reviews: review number 1, item number 7, reviewer, stars. The 7 is the number of the current
    // book, which is what ties the review to it.
    Type("1");
    Key(VK_TAB);
    Type("7");
    Key(VK_TAB);
    Type("Ann");
    Key(VK_TAB);
    Type("5");
    Menu('f', 'o');
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    Step("Records, Go to, First, and Edit, Find the second book by a part of its title");
    // The search begins on the first book, which has no review, so the subform has to load its
    // records again when the second book is found.
    FindFromTheFirstRecord(*this, form, "Prejudice");
    if (HasFatalFailure()) return;
    EXPECT_EQ(2, form->currentRecord);
    ASSERT_EQ(0, form->GetControlText("Title", name)) << GetErrorText();
    EXPECT_STREQ("Pride and Prejudice", name.Str()) << "the record found";
    KVSTRING reviewer;
    // reviewsForm is the same subform as before the search, so Ann shows that it followed the main
    // form to book 7.
    ASSERT_EQ(0, reviewsForm->GetControlText("Reviewer", reviewer)) << GetErrorText();
    EXPECT_STREQ("Ann", reviewer.Str()) << "the subform follows the book found";

    Step("exit and read both tables with dbfread");
    Stop();
    out = Python("from dbfread import DBF\n"
                 "for r in DBF('" + booksFile + "'): print(int(r['ITEMNO']), r['TITLE'], '%.2f' % r['PRICE'])\n"
                 "for r in DBF('" + reviewsFile + "'): print(int(r['REVIEWNO']), int(r['ITEMNO']), r['REVIEWER'], "
                 "int(r['STARS']))\n");
    EXPECT_EQ("1 Emma 12.50\n7 Pride and Prejudice 15.00\n1 7 Ann 5\n", out);
}

TEST_F(Journey, J7_AGroupedReportPreviewedAndPrintedToPdf) {
    Step("start on the sample");
    StartOnSample();
    const std::string pdfDir = Home() + "/pdf";
    ASSERT_EQ(0, gpi::SetPdfQueueDirectory(pdfDir));
    // Makes the PDF queue the default, so that OK in the Print dialog is enough and no printer has
    // to be chosen there. The directory is set first, and it is new in this home.
    ASSERT_EQ(0, gpi::SetDefaultQueue(PDF_QUEUE_NAME));

    Step("Reports page, select Orders by customer, File, Print preview");
    Key(0, 'r', KC_ALT);
    std::vector<std::string> reports = Objects(OBJECT_REPORT);
    ASSERT_NE(std::find(reports.begin(), reports.end(), "Orders by customer"), reports.end()) << "the Reports page";
    ASSERT_EQ(0, app->currentDatabase->dbWindow.SelectObject(OBJECT_REPORT, "Orders by customer")) << GetErrorText();
    Pump();
    Menu('f', 'v');
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    KVAPPOBJECT* report = nullptr;
    ASSERT_EQ(0, app->FindOpenObject(OBJECT_REPORT, "Orders by customer", &report)) << "no preview: " << GetErrorText();
    // Searched from the desktop down by title, because the test holds no handle for the preview
    // window.
    HWND preview = WindowTitled(HWND_DESKTOP, "Preview: Orders by customer");
    ASSERT_NE(HWND(0), preview) << "no preview window";
    EXPECT_TRUE(pm::IsWindowVisible(preview));

    Step("File, Print, and OK in the Print dialog");
    OnDialog([](HWND dlg, ULONG id) {
        ASSERT_EQ(107u, id) << "the Print dialog";
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_OK, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    Menu('f', 'p');
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    std::vector<fs::path> pdfs;
    for (const auto& entry : fs::directory_iterator(pdfDir)) pdfs.push_back(entry.path());
    // Has to stop the test if it fails, since pdfs[0] is read below. The directory belongs to this
    // journey, so a second file would mean a second document.
    ASSERT_EQ(1u, pdfs.size()) << "one document in the PDF queue";

    Step("pdftotext shows each customer's group with its units and the total");
    KVSTRING directory;
    ASSERT_EQ(0, SampleDirectory(directory));
    Stop();
    // Each group's footer and the report's footer, as dbfread sums the
    // orders, in the order the report shows them.
    std::string expected = Python("from dbfread import DBF\n"
                                  "units = {}\n"
                                  "for r in DBF('" + std::string(directory.Str()) + "/ORDERS.DBF'):\n"
                                  "    units[r['CUSTID']] = units.get(r['CUSTID'], 0) + r['QTY']\n"
                                  "for c in sorted(units): print('Customer', c, 'Units:', units[c])\n"
                                  "print('All units:', sum(units.values()))\n");
    // Squeezes the white space in the page text to single blanks, so column gaps and line breaks
    // do not matter. The pattern then takes, for each customer heading, the nearest Units figure
    // after it. A report without a total prints the word missing, which cannot match.
    std::string text = Python("import subprocess, re\n"
                              "t = subprocess.run(['pdftotext', '-layout', '" + pdfs[0].string() + "', '-'],\n"
                              "                   check=True, capture_output=True, text=True).stdout\n"
                              "words = ' '.join(t.split())\n"
                              "for m in re.finditer(r'Customer (\\d+) .*?Units: (\\d+)', words):\n"
                              "    print('Customer', m.group(1), 'Units:', m.group(2))\n"
                              "m = re.search(r'All units: (\\d+)', words)\n"
                              "print('All units:', m.group(1) if m else 'missing')\n");
    // Each customer's units over the groups shown for it: every group's
    // footer sums its own rows, and the report's footer sums them all.
    std::map<long, long> units;
    std::string total;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        long customer = 0, sum = 0;
        // sscanf returns 2 just for a line with both numbers, so the line with the total falls to
        // the else branch. A customer shown in two groups with 3 and 4 units ends up with 7.
        if (std::sscanf(line.c_str(), "Customer %ld Units: %ld", &customer, &sum) == 2) units[customer] += sum;
        else total = line + "\n";
    }
    std::string summed;
    for (const auto& [customer, sum] : units)
        summed += "Customer " + std::to_string(customer) + " Units: " + std::to_string(sum) + "\n";
    // The map is ordered by customer number, as the expected text is, so this compares sums
    // without regard to how the groups are split or ordered.
    EXPECT_EQ(expected, summed + total);

    Step("each customer's orders in one group, in customer order");
    // The stricter check on the text as it was read: it also fails if a customer appears in two
    // groups or out of order, even when the sums above agree.
    EXPECT_EQ(expected, text) << "a customer whose orders are not together in the file shows in one group";
}

TEST_F(Journey, J8_AMacroWithAConditionAndALoopRunFromAButton) {
    Step("start on the sample");
    StartOnSample();

    Step("File, New, Macro, and type a loop with a condition");
    Menu('f', 'w');
    Key(0, 'm');
    KVAPPOBJECT* found = nullptr;
    // A new macro is opened under the name Macro1, and that is how the designer is found.
    ASSERT_EQ(0, app->FindOpenObject(OBJECT_MACRO, "Macro1", &found)) << "no macro designer: " << GetErrorText();
    KVMACRO* macro = static_cast<KVMACRO*>(found);
    Menu('v', 'c');   // View, Conditions
    KVGRID& grid = macro->designer.grid;
    // Starts in the first row at cell 1, the Condition cell, which is the first of the three cells
    // typed for a row.
    grid.SetCurrentCell(0, 1);
    Pump();
    // Condition, Action, Comment a row; Tab moves on to the next row.
    const std::vector<std::vector<const char*>> rows = {
        {"Repeat", "", "every customer up to number 3"},
        {"If", "[City] = 'Boston'", ""},
        {"", "SetValue('Phone', '617-555-0100')", ""},
        {"Endif", "", ""},
        {"", "GotoNextRecord()", "moving on writes the record"},
        {"Until", "[CustomerID] > 3", ""},
    };
    // An empty cell still gets its Tab, so each row uses exactly three and the next one starts in
    // Condition again. Leaving one out would shift everything typed after it.
    for (const auto& row : rows)
        for (const char* cell : row) {
            if (*cell) Type(cell);
            Key(VK_TAB);
        }
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    Step("File, Save As, and close the designer");
    OnDialog(NameDialog("Boston phones"));
    Menu('f', 'a');
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    Menu('f', 'c');
    // Not finding the macro is the wanted result here.
    EXPECT_NE(0, app->FindOpenObject(OBJECT_MACRO, "Boston phones", &found)) << "the designer closed";
    // The lookup that was meant to fail may leave its error set. It is cleared so that a later
    // failure message does not quote it.
    ClearError();

    Step("open the Customers form");
    OpenCustomersForm(*this);
    if (HasFatalFailure()) return;

    Step("File, New, Macro, from the form");
    Menu('f', 'w');
    Key(0, 'm');
    // The name Macro1 is free again because the first macro was saved as Boston phones, so finding
    // it shows that a new one was made.
    EXPECT_EQ(0, app->FindOpenObject(OBJECT_MACRO, "Macro1", &found)) << "the form's File menu made no macro";
    ClearError();

    Step("close the new macro, and View, Form Design");
    Menu('f', 'c');
    Menu('v', 'd');
    KVAPPOBJECT* open = nullptr;
    ASSERT_EQ(0, app->FindOpenObject(OBJECT_FORM, "Customers", &open)) << GetErrorText();
    KVFORM* form = static_cast<KVFORM*>(open);
    KVFORMDESIGNER* designer = DesignerOf(form);
    ASSERT_NE(nullptr, designer) << "the form's designer did not open";
    KVDESIGNTOOLSET* tools = DesignToolsOf(designer);
    ASSERT_NE(nullptr, tools);
    ASSERT_TRUE(tools->toolbox.hwnd && pm::IsWindowVisible(tools->toolbox.hwnd)) << "the tool box";
    ASSERT_TRUE(tools->attributes.hwnd && pm::IsWindowVisible(tools->attributes.hwnd)) << "the attribute sheet";

    Step("the Button tool, and a click in the Detail right of the number");
    KVFORMSECTION* detail = formtest::SectionOf(form, SECTION_DETAIL);
    ASSERT_NE(nullptr, detail);
    // Taken before the click. A new control is appended, so its index equals the old count: with 8
    // controls before, the button is At(8) and the count becomes 9.
    const long controls = detail->controls.Count();
    Click(formtest::ToolButton(designer, CTL_BUTTON), 5, 5);
    // Turns a place in the section into a point on its window on the design surface, which is what
    // Click needs.
    const POINTL place = formtest::SurfacePoint(designer, detail, 240, 8);
    Click(designer->SurfaceOf(detail)->hwnd, place.x, place.y);
    ASSERT_EQ(controls + 1, detail->controls.Count()) << "no button placed";
    KVFORMCTL* button = detail->controls.At(controls);
    ASSERT_EQ(CTL_BUTTON, button->Type());
    EXPECT_EQ("Button", pm::WindowText(tools->attributes.frame->hwnd)) << "the sheet shows the new button";

    Step("Caption, Status bar text and On push in the attribute sheet");
    KVATTRWIN& sheet = tools->attributes;
    // The tilde in the caption marks the letter after it as the mnemonic. On push holds the name
    // under which the macro was saved, without a tilde.
    const std::vector<std::pair<const char*, const char*>> attributes = {
        {"Caption", "~Boston phones"},
        {"Status bar text", "Gives the Boston customers the new phone"},
        {"On push", "Boston phones"},
        {"Width", "140"},
    };
    for (const auto& [label, text] : attributes) {
        const long row = formtest::SheetRow(sheet, label);
        // A label that is not on the sheet gives a row past the last one. It must stop here, or
        // the loop below would press Down towards a row that does not exist.
        ASSERT_LT(row, sheet.attrs.Count()) << "no row " << label;
        // A row the sheet shows is clicked; one below them is reached with
        // Down, which scrolls it into view.
        const POINTL at = formtest::SheetRowPoint(sheet, row);
        // A row is clicked when it is not above the first one shown and its point is not below the
        // window's lower edge, where y is 0.
        if (row >= sheet.topRow && at.y > 0) Click(sheet.hwnd, at.x, at.y);
        while (sheet.currentRow < row && !HasFailure()) {
            const long before = sheet.currentRow;
            Key(VK_DOWN);
            // Each Down must move on by at least a row. If it does not, the test stops here
            // instead of looping forever.
            ASSERT_LT(before, sheet.currentRow) << "Down stays in row " << before;
        }
        ASSERT_EQ(row, sheet.currentRow) << label;
        Type(text);
        Key(VK_NEWLINE, '\r');
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_STREQ("~Boston phones", button->caption.Str());
    EXPECT_STREQ("Boston phones", button->onPush.Str());

    Step("a click on the designer's title bar, File, Save, and View, Form");
    // The name is copied because the button pointer belongs to the design. After the switch to
    // form view the control is looked up again by this name.
    const std::string buttonName = button->name.Str();
    HWND titleBar = pm::WindowFromID(designer->Frame()->hwnd, FID_TITLEBAR);
    ASSERT_TRUE(titleBar);
    // The sheet has had the keys so far; the click on the title bar gives them back to the
    // designer, so that File, Save is its own.
    Click(titleBar, 20, 5);
    Menu('f', 's');
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(0, form->GetChanged()) << "the design was not saved";
    Menu('v', 'f');
    ASSERT_EQ(0, app->FindOpenObject(OBJECT_FORM, "Customers", &open)) << GetErrorText();
    form = static_cast<KVFORM*>(open);
    ASSERT_TRUE(form->hwnd) << "no form view";
    ASSERT_FALSE(DesignerOf(form) && DesignerOf(form)->hwnd) << "still in design";
    detail = formtest::SectionOf(form, SECTION_DETAIL);
    button = detail ? detail->FindControl(buttonName.c_str()) : nullptr;
    ASSERT_NE(nullptr, button) << "the form view has no new button";
    ASSERT_TRUE(button->FormWindow() && button->FormWindow()->hwnd);
    EXPECT_EQ(1, form->currentRecord);

    Step("click the Boston phones button");
    // A run that shows box after box is stopped, so that a loop that never
    // ends fails the step instead of hanging it.
    pm::SetMessageBoxResponder([this](const pm::MessageBoxRequest& box) -> ULONG {
        boxes.push_back(box.text);
        // The fifth box sets the flag that stops the macros. app is tested because a box could
        // come when no program is running.
        if (boxes.size() >= 5 && app) app->stopAllMacros = 1;
        return MBID_OK;
    });
    HWND pushed = button->FormWindow()->hwnd;
    RECTL r{};
    pm::QueryWindowRect(pushed, &r);
    Click(pushed, r.xRight / 2, r.yTop / 2);
    EXPECT_TRUE(boxes.empty()) << boxes.size() << " boxes, the first: " << boxes.front();
    // Puts the journey's usual responders back in place of the one that counts boxes.
    InstallResponders();
    // The status bar describes the control the run left current.
    KVFORMCTL* current = form->activeSection ? form->activeSection->currentControl : nullptr;
    ASSERT_NE(nullptr, current);
    // A control without status bar text may give a null string, which EXPECT_STREQ would treat as
    // different from "", so null is turned into "" first.
    EXPECT_STREQ(current->statusBarText.Str() ? current->statusBarText.Str() : "", app->statusBar.GetText())
        << current->name.Str();
    // The run starts on record 1 and tests the number after moving on: after customers 1, 2 and 3
    // the records reached are 2, 3 and 4, and 4 > 3 is the first to end the loop.
    EXPECT_EQ(4, form->currentRecord) << "the loop stopped after customer 3";

    Step("exit and read the phones with dbfread");
    KVSTRING directory;
    ASSERT_EQ(0, SampleDirectory(directory));
    Stop();
    std::string out = Python("from dbfread import DBF\n"
                             "rows = sorted(DBF('" + std::string(directory.Str()) + "/CUSTOMER.DBF'), key=lambda r: r['CUSTID'])\n"
                             "for r in rows: print(r['CUSTID'], r['CITY'], r['PHONE'])\n");
    // Customers 1 and 3 are in Boston and have the new number. Customer 2 was passed by the loop
    // but is in Chicago, and 4 to 6 were not handled, so their phones stay as they were.
    EXPECT_EQ("1 Boston 617-555-0100\n2 Chicago 312-555-0147\n3 Boston 617-555-0100\n4 Denver 303-555-0122\n"
              "5 Seattle 206-555-0175\n6 Portland 503-555-0133\n",
              out)
        << "the Boston customers up to number 3 have the new phone";
}

// A keyboard user on the Customers form: the space bar presses the Next
// customer button, which shows the next customer and that customer's
// orders, not a new record.
TEST_F(Journey, TheNextCustomerButtonFromTheKeyboard) {
    Step("start on the sample and open the Customers form");
    StartOnSample();
    OpenCustomersForm(*this);
    if (HasFatalFailure()) return;
    KVAPPOBJECT* open = nullptr;
    ASSERT_EQ(0, app->FindOpenObject(OBJECT_FORM, "Customers", &open));
    KVFORM* form = static_cast<KVFORM*>(open);
    ASSERT_EQ(1, form->currentRecord);

    Step("the Next customer button, pressed with the space bar");
    KVFORMCTL* next = nullptr;
    ASSERT_EQ(0, form->FindControl(&next, "Next customer"));
    // Makes the button current without a click, since a click would press it and move the record
    // before the space bar is tried.
    ASSERT_EQ(0, next->section->SetCurrentControl(next));
    Pump();
    Key(VK_SPACE, ' ');
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // One press must move exactly one record, from 1 to 2. The name below shows that the form
    // displays that customer's data and not just its number.
    EXPECT_EQ(2, form->currentRecord) << "the next customer, not a new record";
    KVSTRING name;
    ASSERT_EQ(0, form->GetControlText("Name", name)) << GetErrorText();
    EXPECT_STREQ("Birchwood Crafts", name.Str());
}

} // namespace journey
