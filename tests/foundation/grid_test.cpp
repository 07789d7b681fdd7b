// The editable grid, driven through injected keys and mouse input: editing
// and committing cells of each editor kind, the owner's vetoes and the
// notifications it hears, key navigation per editor, selecting, deleting,
// inserting and dragging rows, resizing columns, scrolling, the accelerator
// tables it installs, and whole rows cut and pasted between two grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/combobox.h"
#include "foundation/commands.h"
#include "foundation/grid.h"
#include "foundation/utility.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/accel.h"
#include "platform/pm/button.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/combobox.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/scrollbar.h"
#include "platform/pm/pmpresparam.h"
#include "tests/foundation/inputtest.h"

namespace kvtest {
namespace {

const char* Name(ULONG msg) {
    switch (msg) {
    case GRIDN_COLUMNWIDTH: return "COLUMNWIDTH";
    case GRIDN_EDITCHANGE: return "EDITCHANGE";
    case GRIDN_CELLCOMMIT: return "CELLCOMMIT";
    case GRIDN_QUERYDELETEROW: return "QUERYDELETEROW";
    case GRIDN_CELLCHANGE: return "CELLCHANGE";
    case GRIDN_ROWSMOVED: return "ROWSMOVED";
    default: return "?";
    }
}

// The owner of a grid in a document frame: it records the grid's messages
// ("CELLCOMMIT 0,1"), answers them as a test sets it to, and forwards its
// commands (menus, accelerators) to the grid as the designers do.
class GridOwner : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg >= GRIDN_COLUMNWIDTH && msg <= GRIDN_ROWSMOVED) {
            std::ostringstream note;
            note << Name(msg) << " " << mp1 << "," << mp2;
            notes.push_back(note.str());
            if (msg == actOn) {
                actOn = 0;
                act();
            }
            if (msg == GRIDN_CELLCOMMIT) return refuseCommit;
            if (msg == GRIDN_QUERYDELETEROW && grid) {
                long data = 0;
                grid->GetRow(static_cast<long>(mp1), nullptr, 0, &data);
                return keepData.count(data) ? 1 : 0;
            }
            return 0;
        }
        if (msg == WM_COMMAND && grid) return pm::SendMsg(grid->hwnd, msg, mp1, mp2);
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }
    // The notes of the kinds given (all when none), and clears the record.
    std::vector<std::string> Take(std::set<std::string> kinds = {}) {
        std::vector<std::string> kept;
        for (const std::string& n : notes)
            if (kinds.empty() || kinds.count(n.substr(0, n.find(' ')))) kept.push_back(n);
        notes.clear();
        return kept;
    }

    KVGRID* grid = nullptr;
    std::vector<std::string> notes;
    MRESULT refuseCommit = 0;   // the reply to GRIDN_CELLCOMMIT
    std::set<long> keepData;    // rows whose data word is here are not deleted
    ULONG actOn = 0;            // the message on whose first arrival `act` runs, before the reply
    std::function<void()> act;
};

using Notes = std::vector<std::string>;

// A validator that refuses text containing "!" and upper-cases the rest.
long NoBang(KVSTRING& text) {
    if (std::strchr(text.Str(), '!')) return SetErrorText("No exclamations, please.");
    return text.Upper(), 0;
}

class GridTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        ASSERT_EQ(0, MakeDocument(owner, grid, "Macro", 10)) << GetErrorText();
    }

    // A document frame in the main client whose client owns a grid.
    long MakeDocument(GridOwner& o, KVGRID& g, const char* title, long x) {
        if (long rc = o.CreateStdWindow(app.hwnd, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, nullptr,
                                        title, WS_VISIBLE, x, 10, 310, 340))
            return rc;
        o.grid = &g;
        return o.frame->Activate();
    }

    // The standard columns: Name (entry, not empty), Done (check box), Note
    // (entry, may be empty, validated); with `combo` Kind (a combo box of
    // label and value pairs, limited to them), with `attributes` Comment and
    // Flag in the attribute pane.
    void AddColumns(KVGRID& g, bool attributes, bool combo) {
        ASSERT_EQ(0, g.AddColumn("Name", 20, 0, 0, nullptr, 1, 0, 0, combo ? 70 : 110, GRID_EDITOR_ENTRY, 0, 1, "the name", nullptr));
        ASSERT_EQ(0, g.AddColumn("Done", 1, 1, 0, nullptr, 1, 0, 0, 50, GRID_EDITOR_CHECKBOX, 0, 1, nullptr, nullptr));
        ASSERT_EQ(0, g.AddColumn("Note", 40, 1, 0, nullptr, 1, 0, 0, combo ? 60 : 100, GRID_EDITOR_ENTRY, 0, 1, nullptr, NoBang));
        if (combo) {
            ASSERT_EQ(0, g.AddColumn("Kind", 10, 1, 0, "Alpha;A;Beta;B;Gamma;G", 2, 2, 1, 80, GRID_EDITOR_COMBOBOX, 0, 1, nullptr, nullptr));
        }
        if (attributes) {
            g.attrRows = 2;
            ASSERT_EQ(0, g.AddColumn("Comment", 40, 1, 0, nullptr, 1, 0, 0, 150, GRID_EDITOR_ENTRY, 1, 1, nullptr, nullptr));
            ASSERT_EQ(0, g.AddColumn("Flag", 1, 1, 0, nullptr, 1, 0, 0, 40, GRID_EDITOR_CHECKBOX, 1, 1, nullptr, nullptr));
        }
    }
    // Rows named a, b, c ... with data words 1, 2, 3 ...
    void AddRows(KVGRID& g, int count) {
        for (int i = 0; i < count; ++i) {
            KVSTRING name(std::string(1, static_cast<char>('a' + i)).c_str()), done(i % 2 ? "1" : "0"), note("n");
            KVSTRING* values[] = {&name, &done, &note};
            ASSERT_EQ(0, g.AddRow(values, 3, i + 1));
        }
    }
    // Creates the grid window in the owner's client and paints it.
    void Open(KVGRID& g, GridOwner& o, int rowCount = 5, bool attributes = false, bool combo = false) {
        g.rowTypeName = "KVMACROROW";
        AddColumns(g, attributes, combo);
        ASSERT_EQ(0, g.Create(o.hwnd, nullptr, nullptr, WS_VISIBLE, 0, 0, 290, 290, 0, o.hwnd)) << GetErrorText();
        AddRows(g, rowCount);
        Pump();
        o.Take();
    }
    void Open(int rowCount = 5, bool attributes = false, bool combo = false) {
        Open(grid, owner, rowCount, attributes, combo);
    }

    std::string Cell(long row, long column, KVGRID& g) {
        KVSTRING text;
        g.GetCell(row, column, text);
        return text.Str();
    }
    std::string Cell(long row, long column) { return Cell(row, column, grid); }
    // The names of the first n rows.
    std::string Names(KVGRID& g, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += Cell(i, 0, g) + (g.IsRowSelected(i) ? "*" : "") + " ";
        return s;
    }
    std::string EditorText() {
        return pm::WindowText(grid.columns.At(grid.currentColumn)->editor->hwnd);
    }
    bool EditorShown(long column) {
        return pm::IsWindowVisible(grid.columns.At(column)->editor->hwnd) != 0;
    }
    HWND Focus() { return pm::QueryFocus(); }
    HWND EditorOf(long column) { return grid.columns.At(column)->editor->hwnd; }

    // Points of the rows pane (window coordinates): the middle of a cell,
    // the header strip beside a row, and a column title.
    POINTL CellPoint(KVGRID& g, long row, long column) {
        long cx, cy = PaneHeight(g), h = g.rowHeight;
        (void)cx;
        KVGRIDCOL* c = g.columns.At(column);
        long k = row - g.rowsPane.topRow;
        return POINTL{static_cast<int32_t>(c->x + c->width / 2), static_cast<int32_t>(cy - (k + 1) * h - h / 2)};
    }
    POINTL HeaderPoint(KVGRID& g, long row) {
        POINTL p = CellPoint(g, row, 0);
        p.x = GRID_HEADER_WIDTH / 2;
        return p;
    }
    long PaneHeight(KVGRID& g) {
        RECTL r{};
        pm::QueryWindowRect(g.rowsPane.hwnd, &r);
        return r.yTop;
    }
    void ClickCell(KVGRID& g, long row, long column, USHORT shifts = 0) {
        POINTL p = CellPoint(g, row, column);
        Click(g.rowsPane.hwnd, p.x, p.y, shifts);
    }
    void ClickHeader(KVGRID& g, long row, USHORT shifts = 0) {
        POINTL p = HeaderPoint(g, row);
        Click(g.rowsPane.hwnd, p.x, p.y, shifts);
    }

    GridOwner owner;
    KVGRID grid;
    BoxRecorder boxes;
};

TEST_F(GridTest, TheFirstPaintPadsTheRowsAndOpensTheFirstCell) {
    // Claim: after creation and the first paint the rows end with enough
    // empty ones to fill the pane, the current cell is (0, 0) with its text
    // selected in a focused, shown entry field, GetRow gives the padding as
    // empty values, and RemoveTrailingEmptyRows takes it away again.
    Open(3);
    long fit = PaneHeight(grid) / grid.rowHeight;
    EXPECT_EQ(3 + fit, grid.rows.Count()) << "enough empty rows to fill the pane";
    EXPECT_EQ(0, grid.currentRow);
    EXPECT_EQ(0, grid.currentColumn);
    EXPECT_EQ(EditorOf(0), Focus()) << "the editor has the focus";
    EXPECT_TRUE(EditorShown(0));
    EXPECT_EQ("a", EditorText());
    MRESULT sel = pm::SendMsg(EditorOf(0), EM_QUERYSEL, 0, 0);
    EXPECT_EQ(pm::MPFromShorts(0, 1), sel) << "the whole text is selected";
    EXPECT_EQ(0, grid.IsModified());

    KVSTRING name("x"), done("x"), note("x"), extra("x");
    KVSTRING* values[] = {&name, &done, &note, &extra};
    long data = -1;
    ASSERT_EQ(0, grid.GetRow(1, values, 4, &data));
    EXPECT_EQ("b", std::string(name.Str()));
    EXPECT_EQ("1", std::string(done.Str()));
    EXPECT_EQ(2, data);
    EXPECT_TRUE(extra.IsNull()) << "values beyond the columns are emptied";
    ASSERT_EQ(0, grid.GetRow(4, values, 3, &data));
    EXPECT_TRUE(name.IsNull() && done.IsNull() && note.IsNull()) << "a padding row reads empty";
    EXPECT_EQ(0, grid.RemoveTrailingEmptyRows());
    EXPECT_EQ(3, grid.rows.Count());
    EXPECT_EQ(ERR_END_OF_FILE, grid.GetRow(3, values, 3, &data)) << "past the end";
    EXPECT_EQ(ERR_END_OF_FILE, grid.SetRowData(3, 1));
    ClearError();
}

TEST_F(GridTest, TheEditorsTakeTheGridsWhiteBackground) {
    // Claim: the entry and combo box editors carry the white background the
    // grid gives them, as a colour the window system reads (a colour stored
    // in a size the reader does not take is ignored).
    Open(3, false, true);
    for (long column : {0L, 2L, 3L}) {
        EXPECT_EQ(CLR_WHITE, pm::QueryPresParamLong(EditorOf(column), PP_BACKGROUNDCOLORINDEX, -99, QPF_NOINHERIT))
            << "column " << column;
    }
}

TEST_F(GridTest, TheWheelScrollsTheRows) {
    // Claim: a wheel notch over the rows (or over the cell's editor) scrolls
    // them three rows down, a notch the other way back.
    Open(40);
    ASSERT_EQ(0, grid.rowsPane.topRow);
    struct {
        HWND over;
        LONG notches;
        long top;
    } const cases[] = {{EditorOf(0), -1, 3}, {grid.rowsPane.hwnd, -1, 6}, {grid.rowsPane.hwnd, 1, 3}};
    for (const auto& c : cases) {
        POINTL p{5, 5};
        pm::MapWindowPoints(c.over, HWND_DESKTOP, &p, 1);
        pm::InjectMouseMove(p.x, p.y);
        pm::InjectWheel(c.notches, p.x, p.y);
        Pump();
        EXPECT_EQ(c.top, grid.rowsPane.topRow) << c.notches;
    }
}

TEST_F(GridTest, EachEditorKindEditsAndCommitsItsCell) {
    // Claim: typing into an entry field or a combo box, or pressing Space on
    // a check box, tells the owner of each change (GRIDN_EDITCHANGE) and
    // marks the grid modified; Tab commits the value into the cell
    // (GRIDN_CELLCOMMIT) before the next cell becomes current
    // (GRIDN_CELLCHANGE); a combo box stores the value of the row its text
    // chose.  Typing the text the cell already had commits nothing.
    Open(5, false, true);
    struct Case {
        long row, column;
        USHORT vk;           // a key to press, or 0 to type `text`
        const char* text;
        const char* stored;  // the cell afterwards
        Notes notes;
    } cases[] = {
        {0, 0, 0, "omega", "omega",
         {"EDITCHANGE 0,0", "EDITCHANGE 0,0", "EDITCHANGE 0,0", "EDITCHANGE 0,0", "EDITCHANGE 0,0",
          "CELLCOMMIT 0,0", "CELLCHANGE 0,1"}},
        {0, 1, VK_SPACE, " ", "1", {"EDITCHANGE 0,1", "CELLCOMMIT 0,1", "CELLCHANGE 0,2"}},
        {0, 2, 0, "fine", "FINE",   // the validator upper-cases
         {"EDITCHANGE 0,2", "EDITCHANGE 0,2", "EDITCHANGE 0,2", "EDITCHANGE 0,2", "CELLCOMMIT 0,2",
          "CELLCHANGE 0,3"}},
        {0, 3, 0, "be", "B", {"EDITCHANGE 0,3", "EDITCHANGE 0,3", "CELLCOMMIT 0,3", "CELLCHANGE 1,0"}},
        {1, 0, 0, "b", "b", {"EDITCHANGE 1,0", "CELLCHANGE 1,1"}},   // unchanged: no commit
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        ASSERT_EQ(k.row, grid.currentRow);
        ASSERT_EQ(k.column, grid.currentColumn);
        grid.SetModified(0);
        owner.Take();
        if (k.vk)
            Key(k.vk, 0, ' ');
        else
            Type(k.text);
        EXPECT_EQ(1, grid.IsModified()) << "typing counts as a change";
        Key(VK_TAB);
        EXPECT_EQ(k.stored, Cell(k.row, k.column));
        EXPECT_EQ(k.notes, owner.Take());
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GridTest, RefusedValuesStayInTheEditorWithTheirBox) {
    // Claim: an emptied cell of a column that needs a value, a value the
    // column's validator refuses, and a commit the owner answers non-zero
    // are refused: the first two with their box, leaving the cell current
    // with the typed text and the stored value unchanged (a program's commit
    // gets 810 or the validator's error); the owner's refusal puts the old
    // text back into the cell and the editor.
    Open();
    Key(VK_DELETE);   // the whole text was selected
    Key(VK_TAB);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(0u, boxes.boxes[0].text.find("'Name' can not be null.")) << boxes.boxes[0].text;
    EXPECT_EQ(0, grid.currentColumn) << "the move is refused";
    EXPECT_EQ("a", Cell(0, 0));
    EXPECT_EQ(ERR_INVALID_DATA_VALUE, grid.CommitEdit()) << "a program's commit hears why";
    EXPECT_EQ(ERR_INVALID_DATA_VALUE, GetErrorCode());
    ClearError();
    Key(VK_ESC);   // Undo
    EXPECT_EQ("a", EditorText());

    boxes.boxes.clear();
    grid.SetCurrentCell(0, 2);
    Type("no!");
    Key(VK_NEWLINE);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("Invalid data value")) << boxes.boxes[0].text;
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("No exclamations, please.")) << boxes.boxes[0].text;
    EXPECT_EQ(2, grid.currentColumn);
    EXPECT_EQ("no!", EditorText()) << "the typing stays";
    EXPECT_EQ("n", Cell(0, 2));
    EXPECT_EQ(0, GetErrorCode()) << "a refusal from a key leaves no error behind";

    boxes.boxes.clear();
    Key(VK_ESC);
    owner.refuseCommit = 1;
    Type("kept?");
    owner.Take();
    Key(VK_TAB);
    EXPECT_EQ("n", Cell(0, 2)) << "the owner put the old text back";
    EXPECT_EQ((Notes{"CELLCOMMIT 0,2", "CELLCHANGE 1,0"}), owner.Take());
    grid.SetCurrentCell(0, 2);
    EXPECT_EQ("n", EditorText());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GridTest, KeysMoveBetweenCellsByEditorKindAndPane) {
    // Claim: each editor turns its navigation keys into the grid's commands:
    // an entry field's Left and Right leave the cell only from the edge of
    // its text or with all of it selected, a check box's always; Newline and
    // Tab go on to the next column and at the end of a row to the next row;
    // Ctrl+Home and Ctrl+End choose the first and last column, Ctrl+Page Up
    // and Down the first and last row; F2 switches between the rows and the
    // attribute pane, where Up and Down step through the attributes and Tab
    // stops at the last one.
    Open(5, true);
    long last = grid.rows.Count() - 1;
    struct Case {
        const char* what;
        long row, column;     // start
        long selFirst, selEnd;   // the entry's selection before the key (-1: as loaded)
        USHORT vk, shifts;
        long toRow, toColumn;
    } cases[] = {
        {"Left inside the text moves the caret", 1, 0, 1, 1, VK_LEFT, 0, 1, 0},
        {"Left at position 0 leaves", 1, 0, 0, 0, VK_LEFT, 0, 0, 2},
        {"Left with the text selected leaves", 1, 2, -1, -1, VK_LEFT, 0, 1, 1},
        {"Right at the end leaves", 1, 0, 1, 1, VK_RIGHT, 0, 1, 1},
        {"Right inside the text stays", 1, 2, 0, 0, VK_RIGHT, 0, 1, 2},
        {"a check box's Left always leaves", 2, 1, -1, -1, VK_LEFT, 0, 2, 0},
        {"a check box's Right always leaves", 2, 1, -1, -1, VK_RIGHT, 0, 2, 2},
        {"Newline goes to the next column", 2, 0, -1, -1, VK_NEWLINE, 0, 2, 1},
        {"Newline at the row's end goes to the next row", 2, 2, -1, -1, VK_NEWLINE, 0, 3, 0},
        {"Tab at the row's end goes to the next row", 2, 2, -1, -1, VK_TAB, 0, 3, 0},
        {"Shift+Tab at a row's start goes back a row", 2, 0, -1, -1, VK_TAB, KC_SHIFT, 1, 2},
        {"Up", 2, 1, -1, -1, VK_UP, 0, 1, 1},
        {"Down", 2, 1, -1, -1, VK_DOWN, 0, 3, 1},
        {"Up at row 0 stays", 0, 0, -1, -1, VK_UP, 0, 0, 0},
        {"Ctrl+End", 2, 0, -1, -1, VK_END, KC_CTRL, 2, 2},
        {"Ctrl+Home", 2, 2, -1, -1, VK_HOME, KC_CTRL, 2, 0},
        {"Ctrl+Page Down", 2, 0, -1, -1, VK_PAGEDOWN, KC_CTRL, last, 0},
        {"Ctrl+Page Up", 3, 1, -1, -1, VK_PAGEUP, KC_CTRL, 0, 1},
        {"F2 to the attribute pane", 2, 1, -1, -1, VK_F1 + 1, 0, 2, 3},
        {"attribute Down", 2, 3, -1, -1, VK_DOWN, 0, 2, 4},
        {"attribute Up", 2, 4, -1, -1, VK_UP, 0, 2, 3},
        {"Tab in the last attribute stays", 2, 4, -1, -1, VK_TAB, 0, 2, 4},
        {"Newline in an attribute is the editor's", 2, 3, -1, -1, VK_NEWLINE, 0, 2, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        grid.SetCurrentCell(k.row, 1);   // so that lastRowsColumn is a rows-pane column
        grid.SetCurrentCell(k.row, k.column);
        if (k.selFirst >= 0)
            pm::SendMsg(EditorOf(k.column), EM_SETSEL, pm::MPFromShorts(k.selFirst, k.selEnd), 0);
        Key(k.vk, k.shifts);
        EXPECT_EQ(k.toRow, grid.currentRow);
        EXPECT_EQ(k.toColumn, grid.currentColumn);
        EXPECT_EQ(EditorOf(grid.currentColumn), Focus()) << "the new editor has the focus";
    }
    // F2 from the attribute pane returns to the last rows-pane column.
    grid.SetCurrentCell(1, 2);
    Key(VK_F1 + 1);
    EXPECT_EQ(3, grid.currentColumn);
    Key(VK_F1 + 1);
    EXPECT_EQ(2, grid.currentColumn);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GridTest, ComboBoxCellsKeepToTheirListAndItsKeys) {
    // Claim: a combo-box column limited to its list refuses a value that
    // chose no row ("must match one of the values in the list"); while its
    // list is dropped, Up and Down move in the list and the cell stays; with
    // the list closed they move between rows.  A cell shows the label of its
    // stored value, or a value the list lacks as it is.
    Open(5, false, true);
    grid.SetCurrentCell(1, 3);
    Type("zz");
    Key(VK_TAB);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(0u, boxes.boxes[0].text.find("'Kind' must match one of the values in the list.")) << boxes.boxes[0].text;
    EXPECT_EQ(3, grid.currentColumn);
    EXPECT_EQ("", Cell(1, 3));
    Key(VK_ESC);

    auto* combo = static_cast<KVCOMBOBOX*>(grid.columns.At(3)->editor);
    Key(VK_DOWN, KC_ALT);
    ASSERT_EQ(1, pm::SendMsg(combo->hwnd, CBM_ISLISTSHOWING, 0, 0)) << "Alt+Down drops the list";
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(1, grid.currentRow) << "Down moved in the list";
    EXPECT_EQ("Beta", EditorText());
    Key(VK_NEWLINE);   // Newline always leaves the cell
    EXPECT_EQ("B", Cell(1, 3));
    EXPECT_EQ(2, grid.currentRow);
    EXPECT_EQ(0, grid.currentColumn);
    grid.SetCurrentCell(2, 3);
    EXPECT_EQ(0, pm::SendMsg(combo->hwnd, CBM_ISLISTSHOWING, 0, 0));
    Key(VK_UP);
    EXPECT_EQ(1, grid.currentRow) << "with the list closed Up is the grid's";
    EXPECT_EQ("Beta", EditorText()) << "the editor shows the stored value's label";

    grid.SetCell(2, 3, "Q");
    grid.SetCurrentCell(2, 3);
    EXPECT_EQ("Q", EditorText()) << "a value the list lacks shows as it is";
    EXPECT_EQ(0, grid.SetColumnChoices("kind", "Quartz;Q"));
    grid.SetCurrentCell(1, 3);
    grid.SetCurrentCell(2, 3);
    EXPECT_EQ("Quartz", EditorText()) << "new choices reach the editor";
}

TEST_F(GridTest, AHiddenFirstColumnIsSkippedAndShownAgain) {
    // Claim: a grid whose first column is hidden starts in the first visible
    // column; ShowColumn brings it back into the layout at the left.
    ASSERT_EQ(0, grid.AddColumn("Hidden", 10, 1, 0, nullptr, 1, 0, 0, 80, GRID_EDITOR_ENTRY, 0, 0, nullptr, nullptr));
    ASSERT_EQ(0, grid.AddColumn("Shown", 10, 1, 0, nullptr, 1, 0, 0, 80, GRID_EDITOR_ENTRY, 0, 1, nullptr, nullptr));
    ASSERT_EQ(0, grid.Create(owner.hwnd, nullptr, nullptr, WS_VISIBLE, 0, 0, 290, 290, 0, owner.hwnd));
    Pump();
    EXPECT_EQ(1, grid.currentColumn);
    EXPECT_EQ(GRID_HEADER_WIDTH, grid.columns.At(1)->x);
    EXPECT_FALSE(EditorShown(0));
    EXPECT_EQ(0, grid.ShowColumn("hidden", 1)) << "titles are found without regard to case";
    EXPECT_EQ(GRID_HEADER_WIDTH, grid.columns.At(0)->x);
    EXPECT_EQ(GRID_HEADER_WIDTH + 80, grid.columns.At(1)->x);
}

TEST_F(GridTest, TheOwnerMayKeepRowsThatAreDeleted) {
    // Claim: Delete Row asks the owner about each selected row with its index
    // at that moment (GRIDN_QUERYDELETEROW); a refused row stays, still
    // selected, and the current row moves up by the deleted rows above it.
    Open();
    grid.SetCurrentCell(4, 0);
    ClickHeader(grid, 1);
    ClickHeader(grid, 2, KC_CTRL);
    ClickHeader(grid, 3, KC_CTRL);
    grid.SetCurrentCell(4, 0);
    Pump();
    ASSERT_EQ("a b* c* d* e ", Names(grid, 5));
    owner.keepData = {3};   // row c
    owner.Take();
    Key(VK_DELETE);   // Delete Row while rows are selected (table 103)
    EXPECT_EQ((Notes{"QUERYDELETEROW 1,0", "QUERYDELETEROW 1,0", "QUERYDELETEROW 2,0"}),
              owner.Take({"QUERYDELETEROW"}));
    EXPECT_EQ("a c* e  ", Names(grid, 4));
    EXPECT_EQ(2, grid.currentRow) << "row e, two deleted rows above it";
    EXPECT_EQ(1, grid.IsModified());
}

TEST_F(GridTest, DeletingRowsNeverMovesAPendingEditIntoAnotherRow) {
    // Claim: Delete Row on the row being edited drops that edit: the row that
    // moves into its place keeps its own text and nothing is committed; with
    // other rows selected, the edit of a row that stays is committed into
    // that row first.
    Open();
    grid.SetCurrentCell(1, 0);
    Type("zzz");
    owner.Take();
    Key(0, KC_CTRL, '-');   // Delete Row
    EXPECT_EQ((Notes{"QUERYDELETEROW 1,0", "CELLCHANGE 1,0"}), owner.Take());
    EXPECT_EQ("a c d e ", Names(grid, 4));
    EXPECT_EQ("c", EditorText());

    grid.SetCurrentCell(0, 0);
    Type("yy");
    grid.SelectRowRange(2, 2);   // the owner selects row d
    owner.Take();
    grid.DeleteSelectedRows();
    EXPECT_EQ((Notes{"CELLCOMMIT 0,0", "QUERYDELETEROW 2,0", "CELLCHANGE 0,0"}), owner.Take());
    EXPECT_EQ("yy c e ", Names(grid, 3));
}

TEST_F(GridTest, AnEditedRowTheOwnerKeepsGetsItsEdit) {
    // Claim: Delete Row on the row being edited, refused by the owner, leaves
    // the row with the typed value committed into it (not silently dropped),
    // also when rows above it are deleted and its index moves.
    Open();
    grid.SetCurrentCell(2, 0);
    Type("zzz");
    owner.keepData = {3};   // row c
    owner.Take();
    Key(0, KC_CTRL, '-');   // Delete Row
    EXPECT_EQ("a b zzz* d e ", Names(grid, 5));
    EXPECT_EQ(2, grid.currentRow);
    EXPECT_EQ((Notes{"CELLCOMMIT 2,0"}), owner.Take({"CELLCOMMIT"}));

    grid.ClearRowSelection();
    grid.SetCurrentCell(2, 0);
    Type("yy");
    grid.SelectRowRange(0, 2);   // a, b and the edited row
    owner.Take();
    grid.DeleteSelectedRows();
    EXPECT_EQ("yy* d e ", Names(grid, 3));
    EXPECT_EQ(0, grid.currentRow) << "the kept row, two deleted rows above it";
    EXPECT_EQ((Notes{"CELLCOMMIT 0,0"}), owner.Take({"CELLCOMMIT"}));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GridTest, TheOwnerMayDestroyTheGridWhileItHearsFromIt) {
    // Claim: an owner that destroys the grid's window, or deletes the grid,
    // in reply to a commit (refused, so the old text would go back), a move,
    // an edit or a question about deleting a row stops the grid there: it
    // tells the owner nothing more and touches nothing it no longer has.
    struct Case {
        const char* what;
        ULONG msg;
        bool deleteGrid;   // else its window is destroyed
        std::function<void(KVGRID&)> trigger;
        const char* note;
    };
    auto commit = [this](KVGRID& g) {
        g.SetCurrentCell(1, 0);
        Type("zzz");
        owner.refuseCommit = 1;
        owner.Take();
        Key(VK_TAB);
    };
    auto move = [this](KVGRID&) { Key(VK_DOWN); };
    auto edit = [this](KVGRID&) { Type("z"); };
    auto remove = [this](KVGRID& g) {
        g.SelectRowRange(1, 2);
        Pump();
        Key(VK_DELETE);   // Delete Row (table 103)
    };
    const Case cases[] = {
        {"commit, window destroyed", GRIDN_CELLCOMMIT, false, commit, "CELLCOMMIT 1,0"},
        {"commit, grid deleted", GRIDN_CELLCOMMIT, true, commit, "CELLCOMMIT 1,0"},
        {"move, window destroyed", GRIDN_CELLCHANGE, false, move, "CELLCHANGE 1,0"},
        {"move, grid deleted", GRIDN_CELLCHANGE, true, move, "CELLCHANGE 1,0"},
        {"edit, grid deleted", GRIDN_EDITCHANGE, true, edit, "EDITCHANGE 0,0"},
        {"row deletion, window destroyed", GRIDN_QUERYDELETEROW, false, remove, "QUERYDELETEROW 1,0"},
        {"row deletion, grid deleted", GRIDN_QUERYDELETEROW, true, remove, "QUERYDELETEROW 1,0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto* g = new KVGRID;
        owner.grid = g;
        owner.refuseCommit = 0;
        Open(*g, owner);
        owner.actOn = k.msg;
        owner.act = [&] {
            if (!k.deleteGrid) {
                g->Destroy();
                return;
            }
            delete g;
            g = nullptr;
            owner.grid = nullptr;
        };
        k.trigger(*g);
        EXPECT_EQ((Notes{k.note}), owner.Take()) << "the grid stopped at the message";
        EXPECT_EQ(0u, owner.actOn) << "the owner acted";
        if (g) {
            EXPECT_EQ(0u, g->hwnd);
            EXPECT_EQ(0, g->rows.Count()) << "the destroyed window took the rows with it";
        }
        delete g;
        owner.grid = nullptr;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GridTest, RowsTheOwnerRemovesWhileAskedAboutADeletionAreFoundAgain) {
    // Claim: an owner that removes rows while it is asked whether a row may
    // go (here the empty rows after it) has that row deleted, and only it;
    // the grid pads the rows again and stays on the row in its place.
    Open();
    ClickHeader(grid, 4);   // row e, the last with a value
    owner.actOn = GRIDN_QUERYDELETEROW;
    owner.act = [this] { grid.RemoveTrailingEmptyRows(); };
    owner.Take();
    Key(VK_DELETE);
    EXPECT_EQ((Notes{"QUERYDELETEROW 4,0"}), owner.Take({"QUERYDELETEROW"}));
    EXPECT_EQ("a b c d  ", Names(grid, 5));
    EXPECT_EQ(4 + PaneHeight(grid) / grid.rowHeight, grid.rows.Count()) << "padded again";
    EXPECT_EQ(4, grid.currentRow);
}

TEST_F(GridTest, AGridDestroyedMidDragStartsAfreshWhenMadeAgain) {
    // Claim: a grid destroyed while a column boundary or rows are dragged
    // forgets the drag: made again it has none under way, and the button's
    // release over it resizes, selects and moves nothing.
    struct Case {
        const char* what;
        bool title;    // press on the Name column's right edge, else on row 1's header
        bool select;   // rows 1 and 2 selected first (the press starts a move)
    } cases[] = {
        {"resizing a column", true, false},
        {"selecting rows", false, false},
        {"moving rows", false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        grid.Destroy();
        Open();
        if (k.select) grid.SelectRowRange(1, 2);
        Pump();
        KVGRIDCOL* name = grid.columns.At(0);
        POINTL p = k.title ? POINTL{static_cast<int32_t>(name->x + name->width - 1),
                                    static_cast<int32_t>(PaneHeight(grid) - grid.rowHeight / 2)}
                           : HeaderPoint(grid, 1);
        POINTL from = At(grid.rowsPane.hwnd, p.x, p.y);
        Tick();
        pm::InjectMouseMove(from.x, from.y, now);
        pm::InjectButton(1, TRUE, from.x, from.y, now);
        Pump();
        KVGRIDROWWIN& pane = grid.rowsPane;
        ASSERT_TRUE(pane.resizing || pane.selectingRows || pane.movingRows) << "the drag started";

        grid.Destroy();
        Open();
        EXPECT_FALSE(pane.resizing || pane.selectingRows || pane.movingRows) << "no drag under way";
        EXPECT_EQ(nullptr, pane.resizeColumn);
        POINTL to = At(pane.hwnd, 150, grid.rowHeight);
        Tick();
        pm::InjectMouseMove(to.x, to.y, now);
        Pump();
        pm::InjectButton(1, FALSE, to.x, to.y, now);
        Pump();
        EXPECT_EQ(110, grid.columns.At(0)->width) << "no column resized";
        EXPECT_EQ("a b c d e ", Names(grid, 5)) << "no row selected or moved";
        EXPECT_EQ(Notes{}, owner.Take({"COLUMNWIDTH", "ROWSMOVED"}));
    }
}

TEST_F(GridTest, RemovingEmptyRowsKeepsTheCurrentRowOnItsData) {
    // Claim: RemoveEmptyRows and RemoveTrailingEmptyRows, which an owner
    // calls before reading the rows back, keep the current row on its data,
    // so that what is typed next lands in the row the editor shows; a row
    // being typed into is not empty and stays.
    Open();
    for (long column = 0; column < 3; ++column) grid.SetCell(1, column, "");
    grid.SetCurrentCell(3, 0);   // row d
    ASSERT_EQ(0, grid.RemoveEmptyRows());
    EXPECT_EQ(2, grid.currentRow) << "one empty row above it went";
    Type("zz");
    Key(VK_TAB);
    EXPECT_EQ("a c zz e ", Names(grid, 4));

    grid.SetCurrentCell(4, 0);   // the first empty row at the end
    Type("new");
    ASSERT_EQ(0, grid.RemoveTrailingEmptyRows());
    EXPECT_EQ(5, grid.rows.Count()) << "the empty rows after it went";
    Key(VK_TAB);
    EXPECT_EQ("a c zz e new ", Names(grid, 5)) << "the row being typed into stays";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GridTest, RowsCopiedOrCutCarryTheEditTypedBeforeTheyWereSelected) {
    // Claim: Select All, and Copy or Cut of rows the owner selected, commit
    // the pending edit first, so that the clipboard carries the typed text,
    // not the cell's old one; a value refused then (its box shown) selects,
    // copies and deletes nothing.
    const std::string marker = "marker";   // what the clipboard held before
    const std::string rows12 = "zzz\xFF" "1\xFF" "n\xFF" "c\xFF" "0\xFF" "n\xFF";
    struct Case {
        const char* what;
        bool selectAll;      // else the owner selects rows 1 and 2
        USHORT command;      // then sent, or 0
        const char* typed;   // into row 1's Name; "" empties it, which is refused
        std::string clip;    // the start of the rows on the clipboard afterwards
        std::string names;
        size_t boxes;
    } cases[] = {
        {"Select All, then Cut", true, KVCMD_CUT, "zzz", "a\xFF" "0\xFF" "n\xFF" + rows12, "  ", 0},
        {"the owner's selection, then Copy", false, KVCMD_COPY, "zzz", rows12, "a zzz* c* d ", 0},
        {"the owner's selection, then Cut", false, KVCMD_CUT, "zzz", rows12, "a d e ", 0},
        {"Select All with a refused value", true, 0, "", marker, "a b c ", 1},
        {"Cut with a refused value", false, KVCMD_CUT, "", marker, "a b* c* d ", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        grid.Destroy();
        Open();
        boxes.boxes.clear();
        KVSTRING before(marker.c_str());
        ASSERT_EQ(0, CopyToClipboard(before, "KVMACROROW"));
        grid.SetCurrentCell(1, 0);
        if (*k.typed)
            Type(k.typed);
        else
            Key(VK_DELETE);   // the whole text was selected
        auto command = [this](USHORT id) {   // from the owner's menu
            pm::SendMsg(owner.hwnd, WM_COMMAND, pm::MPFromShorts(id, 0), pm::MPFromShorts(CMDSRC_MENU, 0));
            Pump();
        };
        if (k.selectAll)
            command(KVCMD_SELECTALL);
        else
            grid.SelectRowRange(1, 2);
        if (k.command) command(k.command);
        KVSTRING clip;
        ASSERT_EQ(0, PasteFromClipboard(clip, "KVMACROROW"));
        EXPECT_EQ(k.clip, std::string(clip.Str()).substr(0, k.clip.size()));
        EXPECT_EQ(k.names, Names(grid, static_cast<int>(std::count(k.names.begin(), k.names.end(), ' '))));
        ASSERT_EQ(k.boxes, boxes.boxes.size());
        if (k.boxes) {
            EXPECT_EQ(0u, boxes.boxes[0].text.find("'Name' can not be null.")) << boxes.boxes[0].text;
        }
        EXPECT_EQ(0, GetErrorCode()) << "a refusal from a command leaves no error behind";
    }
}

TEST_F(GridTest, InsertedRowsKeepTheCurrentRowOnItsData) {
    // Claim: Insert Row puts an empty row before the current row, which keeps
    // its data (its index grows), or before the first selected row.
    Open();
    grid.SetCurrentCell(2, 0);
    Key(0, KC_CTRL, '=');
    EXPECT_EQ("a b  c ", Names(grid, 4));
    EXPECT_EQ(3, grid.currentRow);
    EXPECT_EQ("c", EditorText());
    grid.SelectRowRange(1, 1);
    Pump();
    Key(VK_INSERT);   // table 103 while rows are selected
    EXPECT_EQ("a  b*  c ", Names(grid, 5));
    EXPECT_EQ(4, grid.currentRow);
}

TEST_F(GridTest, SelectedRowsDragToANewPlace) {
    // Claim: dragging a selected run of rows by the header strip moves it
    // before the row under the insertion line, the current row staying on
    // its data, and tells the owner (GRIDN_ROWSMOVED); onto a selected row
    // or the row after the run it does nothing.
    struct Case {
        const char* what;
        long onto;
        const char* names;
        long current;
        Notes notes;
    } cases[] = {
        {"onto row 0", 0, "c* d* a b e ", 3, {"ROWSMOVED 0,0"}},
        {"onto a selected row", 3, "a b c* d* e ", 1, {}},
        {"onto the row after the run", 4, "a b c* d* e ", 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        grid.Destroy();
        grid.rowsPane.topRow = 0;
        Open();
        grid.SelectRowRange(2, 3);
        grid.SetCurrentCell(1, 0);   // row b is current
        Pump();
        POINTL from = HeaderPoint(grid, 2), to = HeaderPoint(grid, k.onto);
        Drag(grid.rowsPane.hwnd, from.x, from.y, to.x, to.y);
        EXPECT_EQ(k.names, Names(grid, 5));
        EXPECT_EQ(k.current, grid.currentRow);
        EXPECT_EQ(k.notes, owner.Take({"ROWSMOVED"}));
    }
}

TEST_F(GridTest, MouseChoosesCellsAndSelectsRows) {
    // Claim: a click on a cell makes it current; a click in the header strip
    // selects that row alone (hiding the editor), Shift extends the selection
    // from the current row, Ctrl toggles one row; a click on a cell clears
    // the selection.  A click in the attribute pane chooses that attribute.
    Open(5, true);
    ClickCell(grid, 2, 2);
    EXPECT_EQ(2, grid.currentRow);
    EXPECT_EQ(2, grid.currentColumn);
    ClickHeader(grid, 1);
    EXPECT_EQ("a b* c d e ", Names(grid, 5));
    EXPECT_EQ(1, grid.currentRow);
    EXPECT_FALSE(EditorShown(2)) << "no editor while rows are selected";
    ClickHeader(grid, 3, KC_SHIFT);
    EXPECT_EQ("a b* c* d* e ", Names(grid, 5));
    ClickHeader(grid, 2, KC_CTRL);
    EXPECT_EQ("a b* c d* e ", Names(grid, 5));
    EXPECT_EQ(2, grid.currentRow);
    ClickCell(grid, 4, 0);
    EXPECT_EQ("a b c d e ", Names(grid, 5));
    EXPECT_EQ(4, grid.currentRow);
    EXPECT_TRUE(EditorShown(0));

    // The second attribute line.
    long h = grid.rowHeight;
    RECTL r{};
    pm::QueryWindowRect(grid.attrPane.hwnd, &r);
    Click(grid.attrPane.hwnd, grid.attrNameWidth / 2, r.yTop - 1 - (h / 2 + h + h / 2));
    EXPECT_EQ(4, grid.currentColumn);
    EXPECT_EQ(4, grid.currentRow);
    EXPECT_EQ(EditorOf(4), Focus());
}

TEST_F(GridTest, ColumnBoundariesDragWithinLimits) {
    // Claim: dragging a title's right edge resizes the column (never below
    // 15 pixels) and tells the owner the width after the layout
    // (GRIDN_COLUMNWIDTH); the last column always stretches to the pane's
    // edge, so dragging it has no lasting effect.
    Open();
    long top = PaneHeight(grid) - grid.rowHeight / 2;
    KVGRIDCOL* name = grid.columns.At(0);
    long edge = name->x + name->width - 1;
    Drag(grid.rowsPane.hwnd, edge, top, name->x + 140, top);
    EXPECT_EQ(140, name->width) << "the right edge lands on the line";
    EXPECT_EQ((Notes{"COLUMNWIDTH 0,140"}), owner.Take({"COLUMNWIDTH"}));
    EXPECT_EQ(1, grid.IsModified());
    edge = name->x + name->width - 1;
    Drag(grid.rowsPane.hwnd, edge, top, 2, top);
    EXPECT_EQ(GRID_MIN_COLUMN_WIDTH, name->width) << "the line stops 15 pixels in";
    EXPECT_EQ((Notes{"COLUMNWIDTH 0,15"}), owner.Take({"COLUMNWIDTH"}));
    // The left edge of Done belongs to the column before it.
    KVGRIDCOL* done = grid.columns.At(1);
    Drag(grid.rowsPane.hwnd, done->x, top, done->x + 20, top);
    EXPECT_EQ(GRID_MIN_COLUMN_WIDTH + 20, name->width);
    owner.Take();
    KVGRIDCOL* note = grid.columns.At(2);
    long stretched = note->width, right = note->x + note->width - 1;
    Drag(grid.rowsPane.hwnd, right, top, right - 40, top);
    EXPECT_EQ(stretched, note->width);
    EXPECT_EQ((Notes{"COLUMNWIDTH 2," + std::to_string(stretched)}), owner.Take({"COLUMNWIDTH"}));
}

TEST_F(GridTest, PagingAndTheScrollBarKeepTheCurrentRowInView) {
    // Claim: Page Down and Page Up move by a page of rows and scroll with
    // them, Ctrl+Page Down reaches the last row with it in view, and the
    // scroll bar follows; a scroll bar arrow scrolls without moving the
    // current row.
    Open(40);
    long rowsCount = grid.rows.Count(), fit = PaneHeight(grid) / grid.rowHeight;
    long page = 290 / grid.rowHeight - 1;
    Key(VK_PAGEDOWN);
    EXPECT_EQ(page, grid.currentRow);
    EXPECT_EQ(page, grid.rowsPane.topRow);
    Key(VK_PAGEUP);
    EXPECT_EQ(0, grid.currentRow);
    EXPECT_EQ(0, grid.rowsPane.topRow);
    Key(VK_PAGEDOWN, KC_CTRL);
    EXPECT_EQ(rowsCount - 1, grid.currentRow);
    EXPECT_EQ(rowsCount - fit, grid.rowsPane.topRow) << "scrolled as far as the rows go";
    Pump();
    MRESULT range = pm::SendMsg(grid.scrollBar.hwnd, SBM_QUERYRANGE, 0, 0);
    EXPECT_EQ(pm::MPFromShorts(0, rowsCount - fit), range);
    EXPECT_EQ(grid.rowsPane.topRow, pm::SendMsg(grid.scrollBar.hwnd, SBM_QUERYPOS, 0, 0));
    EXPECT_EQ(EditorOf(0), Focus());

    grid.SendMsg(WM_VSCROLL, 0, pm::MPFromShorts(0, SB_LINEUP));
    EXPECT_EQ(rowsCount - fit - 1, grid.rowsPane.topRow);
    EXPECT_EQ(rowsCount - 1, grid.currentRow);
}

TEST_F(GridTest, TheGridInstallsItsKeysOnlyInTheActiveDocument) {
    // Claim: after painting, the grid of the active document frame puts
    // accelerator table 102 on that frame while a cell is edited and 103
    // while rows are selected; a grid in a document that is not active
    // leaves that document's keys alone.
    Open();
    HWND frame = owner.frame->hwnd;
    HACCEL edit = app.AccelTable(KVACCEL_GRID_EDIT), rowsTable = app.AccelTable(KVACCEL_GRID_ROWS);
    ASSERT_NE(0u, edit);
    ASSERT_NE(0u, rowsTable);
    EXPECT_EQ(edit, pm::QueryAccelTable(frame));
    ClickHeader(grid, 1);
    EXPECT_EQ(rowsTable, pm::QueryAccelTable(frame));
    ClickCell(grid, 1, 0);
    EXPECT_EQ(edit, pm::QueryAccelTable(frame));

    GridOwner other;
    KVGRID otherGrid;
    ASSERT_EQ(0, MakeDocument(other, otherGrid, "Other", 200));
    pm::SetAccelTable(0, frame);
    grid.SelectRowRange(0, 1);
    Pump();
    EXPECT_EQ(0u, pm::QueryAccelTable(frame)) << "the inactive document keeps its own keys";
}

class GridClipboardTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        ASSERT_EQ(0, MakeDocument(ownerB, gridB, "Other", 325));
        Open(gridB, ownerB, 2);
        owner.frame->Activate();
        Open(grid, owner, 5);
        Pump();
    }
    GridOwner ownerB;
    KVGRID gridB;
};

TEST_F(GridClipboardTest, RowsCutFromOneGridArePastedAboveTheCurrentRowOfAnother) {
    // Claim: Shift+Delete with rows selected puts every cell of those rows,
    // each ended by 0xFF, on the clipboard under the row type and deletes
    // them; Shift+Insert in a grid of the same row type inserts them, in
    // order, above its current row.
    ClickHeader(grid, 1);
    ClickHeader(grid, 2, KC_SHIFT);
    Key(VK_DELETE, KC_SHIFT);
    EXPECT_EQ("a d e ", Names(grid, 3));
    KVSTRING clip;
    ASSERT_EQ(0, PasteFromClipboard(clip, "KVMACROROW"));
    EXPECT_EQ(std::string("b\xFF" "1\xFF" "n\xFF" "c\xFF" "0\xFF" "n\xFF"), clip.Str());

    ClickCell(gridB, 1, 0);
    ASSERT_EQ(ownerB.frame->hwnd, pm::QueryActiveWindow(app.hwnd));
    ownerB.Take();
    Key(VK_INSERT, KC_SHIFT);
    EXPECT_EQ("a b c b  ", Names(gridB, 5));
    EXPECT_EQ("1", Cell(1, 1, gridB));
    EXPECT_EQ(3, gridB.currentRow) << "the current row stays on its data";
    EXPECT_EQ(1, gridB.IsModified());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GridClipboardTest, ACutWhoseCopyFailedDeletesNothing) {
    // Claim: when the rows cannot be put on the clipboard, Cut says so and
    // deletes nothing.
    ClickHeader(grid, 1);
    ASSERT_TRUE(pm::OpenClipbrd(app.anchorBlock));   // held, so the copy fails
    Key(VK_DELETE, KC_SHIFT);
    pm::CloseClipbrd(app.anchorBlock);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(0u, boxes.boxes[0].text.find("Error copying rows to the clipboard.")) << boxes.boxes[0].text;
    EXPECT_EQ("a b* c ", Names(grid, 3));
    EXPECT_EQ(0, GetErrorCode());
}

TEST_F(GridClipboardTest, WithoutRowsToPasteTheEditorPastesText) {
    // Claim: Paste in a grid without a row type, or with no rows of its type
    // on the clipboard, pastes the clipboard's text into the current editor.
    KVSTRING text("pasted");
    ASSERT_EQ(0, CopyToClipboard(text, nullptr));
    grid.SetCurrentCell(0, 2);
    Key(VK_INSERT, KC_SHIFT);
    EXPECT_EQ("pasted", EditorText()) << "no KVMACROROW data";
    gridB.rowTypeName = "";
    ownerB.frame->Activate();
    gridB.SetCurrentCell(0, 0);
    Pump();
    Key(VK_INSERT, KC_SHIFT);
    EXPECT_EQ("pasted", pm::WindowText(gridB.columns.At(0)->editor->hwnd));
    EXPECT_EQ("a b ", Names(gridB, 2));
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
} // namespace kvtest
