// Tests of the spreadsheet view: typing into cells through injected keys,
// committing with the form view's checks, writing records back, deleting,
// painting without disturbing the current record, scrolling, and the
// editors of each kind of column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/button.h"
#include "foundation/combobox.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/form.h"
#include "platform/os/syscalls.h"
#include "platform/pm/controls.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "tests/forms/memsource.h"
#include "tests/foundation/inputtest.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/fontrow.h"

using namespace formtest;

namespace {

class FormGridTest : public kvtest::InputTest {
public:
    void TearDown() override {
        if (form) {
            form->modified = 0;
            form->grid.cellModified = 0;
            if (form->hwnd) pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
            form = nullptr;
        }
        kvtest::InputTest::TearDown();
    }
    // Customers in spreadsheet view: a number, a name that may not be empty,
    // a city with a rule, a label (never a column) and a calculated column.
    void Open(long rows = 3, long width = 500, long height = 250) {
        MEMTABLE& t = tables.Table("Customers");
        t.columns = {"CustomerID", "Name", "City"};
        t.types = {DATATYPE_NUMBER, DATATYPE_STRING, DATATYPE_STRING};
        t.rows.clear();
        t.versions.clear();
        const char* names[] = {"Alder Books", "Birchwood Crafts", "Cedar Office"};
        for (long i = 0; i < rows; ++i) {
            t.rows.push_back({std::to_string(i + 1), i < 3 ? names[i] : "Row " + std::to_string(i + 1), "Boston"});
            t.versions.push_back(0);
        }
        KVFORMSECTION* detail = nullptr;
        ASSERT_NO_FATAL_FAILURE(NewSheet("Customers", &detail, width, height));
        KVFORMCTL* label = nullptr;
        ASSERT_EQ(0, detail->AddStatic(&label, "Caption", 10, 10, 80, 20, "Name"));
        ASSERT_EQ(0, detail->AddEntry(&id, "CustomerID", 120, 10, 80, 22, "CustomerID", 0));
        ASSERT_EQ(0, detail->AddEntry(&name, "Name", 120, 40, 200, 22, "Name", 30));
        name->allowNull.Int(0);
        ASSERT_EQ(0, detail->AddEntry(&city, "City", 120, 70, 200, 22, "City", 20));
        city->validationRule.Str("<> \"Nowhere\"");
        ASSERT_EQ(0, detail->AddEntry(&card, "Card", 120, 100, 300, 22, "=[Name] & \" of \" & [City]", 0));
        ASSERT_EQ(0, form->Display()) << GetErrorText();
        Pump();
    }
    // A form over the table of that name in spreadsheet view, with its
    // Detail section, not yet shown.
    void NewSheet(const char* table, KVFORMSECTION** detail, long width = 500, long height = 250) {
        ASSERT_EQ(0, KVFORM::New(&form, table, 0, nullptr)) << GetErrorText();
        form->source.Str(table);
        form->width.Int(width);
        form->height.Int(height);
        form->view = FORM_VIEW_SPREADSHEET;
        ASSERT_EQ(0, form->AddSection(detail, SECTION_DETAIL, 200));
    }
    void Command(unsigned short command) {
        pm::SendMsg(form->hwnd, WM_COMMAND, pm::MPFromShorts(command, 0), 0);
        Pump();
    }
    // Replaces the current cell's text through the keyboard.
    void TypeCell(const std::string& text) {
        KVFORMCTL* c = form->grid.Columns()[static_cast<size_t>(form->grid.currentColumn)];
        c->GridWindow()->SetFocus();
        Pump();
        Key(VK_END);
        for (int i = 0; i < 30; ++i) Key(VK_BACKSPACE);
        if (!text.empty()) Type(text);
    }
    MEMTABLE& Table() { return tables.Table("Customers"); }
    // The grid's size and, after a pump, its pixels row by row from the bottom.
    void GridSize(long* w, long* h) {
        RECTL view = {};
        form->grid.QueryRect(&view);
        *w = view.xRight - view.xLeft;
        *h = view.yTop - view.yBottom;
    }
    std::vector<uint32_t> GridPixels() {
        Pump();
        long w = 0, h = 0;
        GridSize(&w, &h);
        std::vector<uint32_t> out;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                POINTL p = At(form->grid.hwnd, x, y);
                out.push_back(pm::QueryDesktopPixel(p.x, p.y));
            }
        return out;
    }
    // Where the last column's cells end: the pixel column past them.
    long ColumnsEnd() {
        KVFORMGRID& g = form->grid;
        const long last = g.ColumnCount() - 1;
        return g.ColumnOffset(last) + KVFORMGRID::ColumnWidth(g.Columns()[size_t(last)]);
    }

    MemSourceScope tables;
    tbytest::BoxRecorder boxes;
    KVFORM* form = nullptr;
    KVFORMCTL *id = nullptr, *name = nullptr, *city = nullptr, *card = nullptr;
};

TEST_F(FormGridTest, ColumnsAndTheFirstRecord) {
    Open();
    ASSERT_EQ(4, form->grid.ColumnCount()) << "the label is no column";
    EXPECT_EQ(name, form->grid.Columns()[1]);
    EXPECT_EQ(1, form->currentRecord);
    EXPECT_EQ(3, form->grid.recordCount);
    EXPECT_STREQ("Alder Books", name->gridValue->Str());
    KVSTRING shown;
    id->GridWindow()->GetText(shown);
    EXPECT_STREQ("1", shown.Str());
    EXPECT_EQ(24 + 128, form->grid.ColumnOffset(1));
}

TEST_F(FormGridTest, TypedCellsAreCommittedAndWrittenWhenTheRecordChanges) {
    Open();
    Command(159);   // next column: Name
    ASSERT_EQ(1, form->grid.currentColumn);
    TypeCell("Aspen Books");
    EXPECT_EQ(1, form->grid.cellModified);
    EXPECT_EQ(1, form->locked) << "the record is locked when its edit starts";
    Key(VK_DOWN);
    EXPECT_EQ(2, form->currentRecord);
    EXPECT_EQ("Aspen Books", Table().rows[0][1]);
    ASSERT_EQ(1u, Table().log.size());
    EXPECT_EQ("update 1", Table().log[0]);
    EXPECT_STREQ("Birchwood Crafts", name->gridValue->Str());
    // Enter moves on a column; the calculated column follows the record.
    Key(VK_NEWLINE);
    EXPECT_EQ(2, form->grid.currentColumn);
    EXPECT_STREQ("Birchwood Crafts of Boston", card->gridValue->Str());
}

TEST_F(FormGridTest, ACellPassesTheSameChecksAsFormView) {
    Open();
    Command(159);
    TypeCell("");
    Key(VK_DOWN);
    EXPECT_EQ(1, form->currentRecord) << "an empty Name may not leave its cell";
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ("'Name' can not be null.", boxes.boxes.back().text);
    ClearError();
    TypeCell("Alder");
    Key(VK_NEWLINE);
    ASSERT_EQ(2, form->grid.currentColumn);
    boxes.boxes.clear();
    TypeCell("Nowhere");
    Key(VK_DOWN);
    EXPECT_EQ(1, form->currentRecord) << "the validation rule refuses the cell";
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ("Value must be: <> \"Nowhere\"", boxes.boxes.back().text);
    ClearError();
    EXPECT_EQ("Boston", Table().rows[0][2]);
    TypeCell("Salem");
    Key(VK_DOWN);
    EXPECT_EQ(2, form->currentRecord);
    EXPECT_EQ("Alder", Table().rows[0][1]);
    EXPECT_EQ("Salem", Table().rows[0][2]);
}

TEST_F(FormGridTest, SavingARecordWhoseCellTheRuleRefusesSaysWhyOnce) {
    // Claim: File, Save Record on a cell its validation rule refuses shows
    // the rule's box and no second box about the record, and writes nothing.
    Open();
    Command(159);
    Command(159);
    ASSERT_EQ(2, form->grid.currentColumn);
    TypeCell("Nowhere");
    boxes.boxes.clear();
    Command(244);   // Save Record
    ASSERT_EQ(1u, boxes.boxes.size()) << boxes.boxes.back().text;
    EXPECT_EQ("Value must be: <> \"Nowhere\"", boxes.boxes[0].text);
    EXPECT_EQ("Boston", Table().rows[0][2]);
    EXPECT_TRUE(Table().log.empty());
}

TEST_F(FormGridTest, CellsShowInTheFontTheirEditorsTypeIn) {
    // Claim: the rows are measured and their cells drawn in the grid's
    // font, the one its cell editors show, so a cell's text keeps its size
    // when the editor takes it over.
    Open();
    const long row = tbytest::RowHeightInFontOf(name->GridWindow()->hwnd);
    form->grid.RepaintNow();
    EXPECT_EQ(row, form->grid.rowHeight);
}

TEST_F(FormGridTest, AFormLargerThanItsParentOpensInsideIt) {
    // Claim: a datasheet whose stored size exceeds its parent's (the main
    // client of a small screen) opens inside the parent, so that its
    // scroll bars and borders can be reached; the stored size is kept.
    Open(3, 5000, 5000);
    HWND frame = form->frame->hwnd;
    RECTL parent{}, inside{};
    ASSERT_TRUE(pm::QueryWindowRect(pm::QueryWindow(frame, QW_PARENT), &parent));
    SWP swp{};
    ASSERT_TRUE(pm::QueryWindowPos(frame, &swp));
    inside = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    EXPECT_GE(inside.xLeft, parent.xLeft);
    EXPECT_GE(inside.yBottom, parent.yBottom);
    EXPECT_LE(inside.xRight, parent.xRight);
    EXPECT_LE(inside.yTop, parent.yTop);
    EXPECT_EQ(5000, form->width.Int());
    EXPECT_EQ(5000, form->height.Int());
}

TEST_F(FormGridTest, TheNewRowInsertsAndDeletingAsksFirst) {
    Open();
    Command(156);   // new record
    EXPECT_EQ(4, form->currentRecord);
    EXPECT_EQ(1, form->newRecord);
    TypeCell("4");
    Key(VK_NEWLINE);
    TypeCell("Dogwood Design");
    Key(VK_UP);
    ASSERT_EQ(4u, Table().rows.size());
    EXPECT_EQ("Dogwood Design", Table().rows[3][1]);
    EXPECT_EQ(4, form->grid.recordCount);
    EXPECT_EQ(3, form->currentRecord);
    // Delete record: Cancel keeps it, OK deletes it.
    boxes.answer = MBID_CANCEL;
    Command(218);
    EXPECT_EQ(4u, Table().rows.size());
    EXPECT_EQ("Are you sure you want to delete the selected records?", boxes.boxes.back().text);
    boxes.answer = MBID_OK;
    Command(218);
    ASSERT_EQ(3u, Table().rows.size());
    EXPECT_EQ("Dogwood Design", Table().rows[2][1]);
    EXPECT_EQ(3, form->grid.recordCount);
    EXPECT_EQ(3, form->currentRecord);
    EXPECT_STREQ("Dogwood Design", name->gridValue->Str());
}

TEST_F(FormGridTest, PaintingAndScrollingKeepTheCurrentRecord) {
    Open(200);
    Command(163);
    ASSERT_EQ(2, form->currentRecord);
    form->grid.RepaintNow();
    EXPECT_STREQ("Birchwood Crafts", name->value->Str()) << "painted rows do not leak into the current record";
    EXPECT_EQ(pm::QueryControlFontMetrics(name->GridWindow()->hwnd).lMaxBaselineExt + 4, form->grid.rowHeight)
        << "the cells are painted in the font their editors show";
    long position = 0;
    form->recordSource->GetPosition(&position);
    EXPECT_EQ(2, position);
    const long rows = form->grid.RowsConsidered();
    ASSERT_GT(rows, 3);
    // Scroll to the end: the new-record row is the last row that fits.
    pm::SendMsg(form->hwnd, WM_VSCROLL, 0, pm::MPFromShorts(10000, SB_SLIDERPOSITION));
    Pump();
    EXPECT_EQ(200 - (rows - 3), form->firstShown);
    Command(165);   // last record
    EXPECT_EQ(200, form->currentRecord);
    Command(164);   // first record scrolls back
    EXPECT_EQ(1, form->currentRecord);
    EXPECT_EQ(1, form->firstShown);
    // Find in the view moves to the record and the column found.
    ASSERT_EQ(0, form->SetFindOptions("Row 150", 0, 0, 1, 1));
    ASSERT_EQ(0, form->Find(0));
    EXPECT_EQ(150, form->currentRecord);
    EXPECT_EQ(1, form->grid.currentColumn);
    EXPECT_LE(form->firstShown, 150);
    EXPECT_GT(form->firstShown + rows - 1, 150);
}

// A source that counts the batch reads asked of it and the moves made
// outside them.
class CountingSource : public MemSource {
public:
    using MemSource::MemSource;
    long ReadRecords(long first, long count, const std::vector<long>& columns, std::vector<KVSTRING>& values,
                     long* read) override {
        ++reads;
        lastFirst = first;
        lastCount = count;
        inRead = true;
        const long rc = KVRECORDSOURCE::ReadRecords(first, count, columns, values, read);
        inRead = false;
        return rc;
    }
    long MoveTo(long record) override {
        if (!inRead) ++movesOutside;
        return MemSource::MoveTo(record);
    }
    long reads = 0, lastFirst = 0, lastCount = 0, movesOutside = 0;
    bool inRead = false;

    static inline MEMTABLE* table = nullptr;
    static inline CountingSource* opened = nullptr;
    static long Opener(KVDATABASE*, const char*, KVRECORDSOURCE** out) {
        *out = opened = new CountingSource(table);
        return 0;
    }
};

// Claim: where every column shown is one of the source's, a scroll paints
// the screen from one batch read of its rows and moves the cursor no
// further: the current record stays where it was.
TEST_F(FormGridTest, AScreenIsPaintedFromOneReadAndTheCursorStaysPut) {
    Open(200);
    form->modified = 0;
    pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
    form = nullptr;
    CountingSource::table = &Table();
    SetRecordSourceOpener(CountingSource::Opener);
    KVFORMSECTION* detail = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewSheet("Customers", &detail));
    ASSERT_EQ(0, detail->AddEntry(&id, "CustomerID", 0, 0, 80, 22, "CustomerID", 0));
    ASSERT_EQ(0, detail->AddEntry(&name, "Name", 0, 0, 200, 22, "Name", 30));
    ASSERT_EQ(0, form->Display()) << GetErrorText();
    Pump();
    Command(163);
    ASSERT_EQ(2, form->currentRecord);
    CountingSource& source = *CountingSource::opened;
    // A page down moves the rows still in view and reads those uncovered;
    // the slider draws every row anew.
    const struct {
        USHORT how;
        short to;
        long firstShown;
    } scrolls[] = {{SB_PAGEDOWN, 0, 1 + form->grid.RowsConsidered() - 1}, {SB_SLIDERPOSITION, 100, 100}};
    for (const auto& scroll : scrolls) {
        SCOPED_TRACE(scroll.how);
        source.reads = source.movesOutside = 0;
        pm::SendMsg(form->grid.hwnd, WM_VSCROLL, 0, pm::MPFromShorts(scroll.to, scroll.how));
        Pump();
        ASSERT_EQ(scroll.firstShown, form->firstShown);
        EXPECT_EQ(1, source.reads);
        EXPECT_EQ(0, source.movesOutside);
    }
    EXPECT_EQ(100, source.lastFirst);
    EXPECT_GE(source.lastCount, form->grid.RowsConsidered() - 1) << "every data row in view";
    long position = 0;
    ASSERT_EQ(0, form->recordSource->GetPosition(&position));
    EXPECT_EQ(2, position);
    EXPECT_STREQ("Birchwood Crafts", name->value->Str());
}

// Columns beyond the right edge scroll into view sideways, whole columns at
// a time, by moving the current cell and by the horizontal scroll bar.
TEST_F(FormGridTest, ColumnsScrollSideways) {
    Open();
    KVFORMGRID& g = form->grid;
    RECTL view = {};
    g.QueryRect(&view);
    ASSERT_LT(view.xRight, 24 + 4 * 128) << "the fixture's columns do not all fit";
    Command(173);   // last column
    EXPECT_EQ(3, g.currentColumn);
    EXPECT_GT(g.firstColumn, 0);
    EXPECT_LE(g.ColumnOffset(3) + 128, view.xRight) << "the current column lies wholly in view";
    EXPECT_EQ(24, g.ColumnOffset(g.firstColumn));
    Command(172);   // first column
    EXPECT_EQ(0, g.firstColumn);
    // The scroll bar: line right, page right to the last column, page left.
    pm::SendMsg(form->hwnd, WM_HSCROLL, 0, pm::MPFromShorts(0, SB_LINERIGHT));
    EXPECT_EQ(1, g.firstColumn);
    pm::SendMsg(form->hwnd, WM_HSCROLL, 0, pm::MPFromShorts(0, SB_PAGERIGHT));
    pm::SendMsg(form->hwnd, WM_HSCROLL, 0, pm::MPFromShorts(0, SB_PAGERIGHT));
    pm::SendMsg(form->hwnd, WM_HSCROLL, 0, pm::MPFromShorts(0, SB_PAGERIGHT));
    EXPECT_EQ(3, g.firstColumn) << "page right stops at the last column";
    pm::SendMsg(form->hwnd, WM_HSCROLL, 0, pm::MPFromShorts(0, SB_PAGELEFT));
    EXPECT_LT(g.firstColumn, 3);
    pm::SendMsg(form->hwnd, WM_HSCROLL, 0, pm::MPFromShorts(0, SB_SLIDERPOSITION));
    EXPECT_EQ(0, g.firstColumn);
    Pump();
    EXPECT_STREQ("Alder Books", name->value->Str());
}

// Dragging a header border sizes its column, never below 15 pixels, without
// marking the design changed; dragging in the selector column selects rows.
TEST_F(FormGridTest, TheMouseSizesColumnsAndSelectsRecords) {
    Open();
    KVFORMGRID& g = form->grid;
    RECTL view = {};
    g.QueryRect(&view);
    const long r = g.rowHeight, top = view.yTop - 1;
    const long changed = form->changed;
    Drag(g.hwnd, 24 + 127, top - r / 2, 24 + 60, top - r / 2);
    EXPECT_EQ(60, KVFORMGRID::ColumnWidth(id));
    EXPECT_EQ(0, g.resizing);
    EXPECT_EQ(24 + 60, g.ColumnOffset(1));
    Drag(g.hwnd, 24 + 59, top - r / 2, 2, top - r / 2);
    EXPECT_EQ(15, KVFORMGRID::ColumnWidth(id)) << "a column keeps 15 pixels";
    EXPECT_EQ(changed, form->changed);
    // A press near the left border of the second column sizes the first.
    Drag(g.hwnd, 24 + 15 + 1, top - r / 2, 24 + 50, top - r / 2);
    EXPECT_EQ(50, KVFORMGRID::ColumnWidth(id));
    // Rows 1 to 3 by dragging down the selector column, then Shift-click.
    Drag(g.hwnd, 10, top - r - r / 2, 10, top - 3 * r - r / 2);
    EXPECT_EQ(0, g.selecting);
    EXPECT_EQ(1, form->selStart);
    EXPECT_EQ(3, form->selEnd);
    Click(g.hwnd, 10, top - 2 * r - r / 2, KC_SHIFT);
    EXPECT_EQ(2, form->selEnd);
    // Past the new-record row the selection stops at it.
    Drag(g.hwnd, 10, top - r - r / 2, 10, view.yBottom - 40);
    EXPECT_EQ(4, form->selEnd);
    // The corner selects every row; a click in a cell clears the selection.
    Click(g.hwnd, 10, top - r / 2);
    EXPECT_EQ(1, form->selStart);
    EXPECT_EQ(4, form->selEnd);
    Click(g.hwnd, 24 + 50 + 10, top - 2 * r - r / 2);
    EXPECT_EQ(0, form->selStart);
    EXPECT_EQ(2, form->currentRecord);
    EXPECT_EQ(1, g.currentColumn);
}

// A selected row shows as the inverse of itself unselected, from its
// selector's right edge to the last column, grid lines included; the pixel
// the next row's selector covers stays, and nothing else changes (the
// current cell's editor aside).
TEST_F(FormGridTest, SelectedRowsShowInvertedBesideTheirSelectors) {
    Open(5);
    KVFORMGRID& g = form->grid;
    long w = 0, h = 0;
    GridSize(&w, &h);
    const long r = g.rowHeight, lastRight = ColumnsEnd() - 1;
    auto pixels = [&] {
        pm::InvalidateRect(g.hwnd, nullptr, FALSE);
        return GridPixels();
    };
    const std::vector<uint32_t> plain = pixels();
    struct {
        long from, to;   // records; the sixth row is the new record's
    } cases[] = {{2, 3}, {5, 5}, {6, 6}, {4, 6}};
    for (auto& c : cases) {
        form->selStart = c.from;
        form->selEnd = c.to;
        const std::vector<uint32_t> shown = pixels();
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                // The row of window pixel row y, counting the header as 0.
                const long row = (h - 1 - y) / r, record = row;
                // The current record's cell editor is a window of its own.
                if (record == form->currentRecord && x >= 24) continue;
                const bool lowest = (h - 1 - y) % r == r - 1;   // its bottom edge
                const bool covered = x == 24 && lowest && record < 6;
                const bool inverted = record >= c.from && record <= c.to && x >= 24 && x <= lastRight && !covered;
                const uint32_t was = plain[size_t(y * w + x)];
                ASSERT_EQ(inverted ? ~was & 0xFFFFFF : was, shown[size_t(y * w + x)])
                    << "rows " << c.from << " to " << c.to << ", pixel (" << x << ", " << y << ")";
            }
    }
    form->selStart = form->selEnd = 0;
}

// A part of the grid painted again shows as in the whole grid's paint,
// whatever was on the screen there: across the header, at its right end
// and beyond it, across the selectors and below the last row.
TEST_F(FormGridTest, APartPaintedAgainShowsAsTheWholePaint) {
    Open(3, 700);
    KVFORMGRID& g = form->grid;
    long w = 0, h = 0;
    GridSize(&w, &h);
    const long r = g.rowHeight, headerEnd = ColumnsEnd();
    pm::InvalidateRect(g.hwnd, nullptr, FALSE);
    const std::vector<uint32_t> whole = GridPixels();
    const RECTL parts[] = {
        {100, int32_t(h - 2 * r), 300, int32_t(h)},                  // header and first row
        {int32_t(headerEnd), 0, int32_t(headerEnd + 5), int32_t(h)},  // the header's last edge and past it
        {int32_t(headerEnd + 1), 0, int32_t(w), int32_t(h)},
        {0, 0, 30, int32_t(h - r)},                                   // selectors and below the rows
        {24, 0, 25, int32_t(h)},
    };
    ASSERT_LT(headerEnd + 5, w) << "the header ends inside the grid";
    for (const RECTL& part : parts) {
        HPS ps = pm::GetPS(g.hwnd);
        gpi::FillRect(ps, RECTL{0, 0, int32_t(w), int32_t(h)}, CLR_RED);
        pm::ReleasePS(ps);
        pm::InvalidateRect(g.hwnd, &part, FALSE);
        const std::vector<uint32_t> shown = GridPixels();
        for (long y = part.yBottom; y < std::min<long>(part.yTop, h); ++y)
            for (long x = part.xLeft; x < std::min<long>(part.xRight, w); ++x) {
                // The current cell's editor is a window of its own.
                if ((h - 1 - y) / r == form->currentRecord && x >= 24) continue;
                ASSERT_EQ(whole[size_t(y * w + x)], shown[size_t(y * w + x)])
                    << "part from (" << part.xLeft << ", " << part.yBottom << "), pixel (" << x << ", " << y << ")";
            }
    }
}

// GotoControl goes to the control's column; Form (263) leaves the view for
// the form's default view with the record written and the design unchanged.
TEST_F(FormGridTest, GotoControlAndTheSwitchToFormView) {
    Open();
    ASSERT_EQ(0, form->GotoControl("City")) << GetErrorText();
    EXPECT_EQ(2, form->grid.currentColumn);
    EXPECT_NE(0, form->GotoControl("Caption")) << "a label is no column";
    ClearError();
    ASSERT_EQ(0, form->SetControlValue("Name", "Aspen Books")) << GetErrorText();
    EXPECT_EQ(1, form->grid.currentColumn);
    const long changed = form->changed;
    Command(263);
    EXPECT_EQ(FORM_VIEW_SINGLE, form->view) << (boxes.boxes.empty() ? "" : boxes.boxes.back().text);
    EXPECT_EQ("Aspen Books", Table().rows[0][1]) << "the pending value is written before the switch";
    EXPECT_EQ(changed, form->changed);
    ASSERT_NE(0u, form->hwnd);
    EXPECT_EQ(0u, form->grid.hwnd);
    // And back again: the view comes up afresh.
    Command(193);
    EXPECT_EQ(FORM_VIEW_SPREADSHEET, form->view);
    ASSERT_NE(0u, form->grid.hwnd);
    EXPECT_EQ(1, form->currentRecord);
    EXPECT_STREQ("Aspen Books", name->gridValue->Str());
}

// Copy, Cut and Paste through the current cell's editor; a pasted value is
// an edit like a typed one and is written back with the record.
TEST_F(FormGridTest, TheClipboardCommandsGoThroughTheCellEditor) {
    Open();
    Command(159);   // Name, its whole text selected
    Command(186);
    KVSTRING clip;
    ASSERT_EQ(0, PasteFromClipboard(clip, nullptr)) << GetErrorText();
    EXPECT_STREQ("Alder Books", clip.Str());
    Command(163);   // Birchwood Crafts, selected
    Command(133);
    EXPECT_EQ(1, form->grid.cellModified) << "a paste starts the edit";
    Command(163);
    EXPECT_EQ("Alder Books", Table().rows[1][1]);
    // Cut empties a cell whose value may be empty.
    Command(159);   // City of record 3
    Command(132);
    ASSERT_EQ(0, PasteFromClipboard(clip, nullptr));
    EXPECT_STREQ("Boston", clip.Str());
    Command(162);
    EXPECT_EQ("", Table().rows[2][2]);
}

constexpr USHORT NEXT_RECORD = 163, PREV_RECORD = 162, CUT = 132, PASTE = 133, COPY = 186, DELETE_KEY = 134;

// The editors by kind: a check box cell toggled by Space and by a click, a
// combo box cell over its list (dropped with Alt+Down, moved in, typed
// into, limited to its values), a list box cell that commits its bound
// column, a bitmap cell that refuses changes, and the clipboard by kind.
class FormGridKindsTest : public FormGridTest {
public:
    void SetUp() override {
        FormGridTest::SetUp();
        os::Calls().pauseMs = [](long) {};   // a clicked check box shows itself pressed without waiting
    }
    void TearDown() override {
        FormGridTest::TearDown();
        os::RestoreCalls();
    }
    // Members in spreadsheet view: a name, a check box, a city from a list
    // limited to its values, a product chosen by number and shown by name,
    // and a picture.
    void Open() {
        MEMTABLE& t = tables.Table("Members");
        t.columns = {"Name", "Active", "City", "Product", "Logo"};
        t.types = {DATATYPE_STRING, DATATYPE_NUMBER, DATATYPE_STRING, DATATYPE_NUMBER, DATATYPE_STRING};
        t.rows = {{"Ada", "0", "Boston", "101", "0A0B"}, {"Bo", "1", "Denver", "102", ""}, {"Cy", "0", "", "", ""}};
        t.versions = {0, 0, 0};
        KVFORMSECTION* detail = nullptr;
        ASSERT_NO_FATAL_FAILURE(NewSheet("Members", &detail));
        ASSERT_EQ(0, detail->AddEntry(&name, "Name", 10, 10, 100, 22, "Name", 20));
        ASSERT_EQ(0, detail->AddCheckBox(&active, "Active", 10, 40, 18, 18));
        active->source.Str("Active");
        ASSERT_EQ(0, detail->AddComboBox(&city, "City", 10, 70, 120, 22));
        city->source.Str("City");
        city->rowSourceType.Int(1);
        city->rowSource.Str("Boston;Chicago;Denver;Portland");
        city->limitToList.Int(1);
        ASSERT_EQ(0, detail->AddListBox(&product, "Product", 10, 100, 120, 60));
        product->source.Str("Product");
        product->rowSourceType.Int(1);
        product->rowSource.Str("101;Pen;102;Lamp;103;Ink");
        product->columnCount.Int(2);
        product->columnWidths.Str("0;1");
        product->boundColumn.Int(1);
        ASSERT_EQ(0, detail->AddBitmap(&logo, "Logo", 10, 170, 40, 40));
        logo->source.Str("Logo");
        ASSERT_EQ(0, form->Display()) << GetErrorText();
        Pump();
    }
    void GoTo(long record, KVFORMCTL* column) {
        ASSERT_EQ(0, form->grid.GotoCell(record, form->grid.ColumnIndex(column))) << GetErrorText();
        Pump();
    }
    static KVCOMBOBOX* Combo(KVFORMCTL* c) { return static_cast<KVCOMBOBOX*>(c->GridWindow()); }
    static std::string Shown(KVFORMCTL* c) {
        KVSTRING text;
        QueryWindowText(Combo(c)->entry.hwnd, text, false);
        return text.Str() ? text.Str() : "";
    }
    std::vector<std::string>& Row(size_t i) { return tables.Table("Members").rows[i]; }
    std::string LastBox() const { return boxes.boxes.empty() ? "" : boxes.boxes.back().text; }

    KVFORMCTL *active = nullptr, *product = nullptr, *logo = nullptr;   // with name and city
};

// Claim: Space and a click toggle a check box cell, each change starting
// the edit (lock, Begin update) and being written as "1" or "0" when the
// record is left; Up and Down on the cell move between records.
TEST_F(FormGridKindsTest, ACheckBoxCellTogglesWithSpaceAndAClick) {
    Open();
    GoTo(1, active);
    auto* box = static_cast<KVCHECKBOX*>(active->GridWindow());
    EXPECT_EQ(0, box->checked) << "record 1 holds 0";
    Key(VK_SPACE, 0, ' ');
    EXPECT_EQ(1, box->checked);
    EXPECT_EQ(1, form->grid.cellModified) << "a toggle is an edit";
    EXPECT_EQ(1, form->locked);
    Key(VK_DOWN);
    ASSERT_EQ(2, form->currentRecord);
    EXPECT_EQ("1", Row(0)[1]);
    EXPECT_EQ(1, box->checked) << "record 2 holds 1";
    // A click on the box clears it.
    Click(box->hwnd, 4, 4);
    EXPECT_EQ(0, box->checked);
    EXPECT_EQ(1, form->grid.cellModified);
    Key(VK_UP);
    EXPECT_EQ(1, form->currentRecord);
    EXPECT_EQ("0", Row(1)[1]);
    EXPECT_EQ(1, box->checked) << "record 1 again";
}

// Claim: a combo box cell offers its list: Alt+Down drops it, Down moves in
// the dropped list without leaving the record, the entry follows, and the
// chosen row's value is written; typing selects the row the text begins;
// a value outside a limited list is refused and the view stays.
TEST_F(FormGridKindsTest, AComboCellChoosesFromItsList) {
    Open();
    GoTo(1, city);
    KVCOMBOBOX* combo = Combo(city);
    EXPECT_EQ("Boston", Shown(city));
    Key(VK_DOWN, KC_ALT);
    ASSERT_EQ(1, combo->listShowing) << "Alt+Down drops the list";
    Key(VK_DOWN);
    EXPECT_EQ(1, form->currentRecord) << "Down moves in the dropped list";
    EXPECT_EQ("Chicago", Shown(city));
    EXPECT_EQ(1, form->grid.cellModified);
    Key(VK_NEWLINE);
    EXPECT_EQ(form->grid.ColumnIndex(product), form->grid.currentColumn);
    EXPECT_EQ(0, combo->listShowing);
    Command(NEXT_RECORD);
    ASSERT_EQ(2, form->currentRecord);
    EXPECT_EQ("Chicago", Row(0)[2]);
    // Record 2: with the list closed Up and Down leave the record; typing
    // selects by the first letters.
    GoTo(2, city);
    EXPECT_EQ("Denver", Shown(city));
    Type("Por");
    long row = 0;
    combo->list.GetNextSelected(0, &row);
    EXPECT_EQ(4, row) << "type-ahead selects Portland";
    Key(VK_UP);
    ASSERT_EQ(1, form->currentRecord);
    EXPECT_EQ("Portland", Row(1)[2]);
    // A text the list lacks may not leave the cell.
    GoTo(3, city);
    Type("Paris");
    Key(VK_UP);
    EXPECT_EQ(3, form->currentRecord);
    EXPECT_EQ("'City' must match one of the values in the list.", LastBox());
    EXPECT_EQ("", Row(2)[2]);
    // The editors come up afresh with the view: form view and back.
    form->grid.cellModified = 0;
    Command(263);
    Command(193);
    ASSERT_EQ(FORM_VIEW_SPREADSHEET, form->view);
    GoTo(2, city);
    EXPECT_EQ("Portland", Shown(city));
    Key(VK_DOWN, KC_ALT);
    EXPECT_EQ(1, Combo(city)->listShowing);
}

// Claim: a list box cell shows its row's display column and writes the
// bound column of the row chosen.
TEST_F(FormGridKindsTest, AListBoxCellWritesItsBoundColumn) {
    Open();
    GoTo(2, product);
    EXPECT_EQ("Lamp", Shown(product)) << "102 is shown by name";
    Key(VK_DOWN, KC_ALT);
    ASSERT_EQ(1, Combo(product)->listShowing);
    Key(VK_DOWN);
    EXPECT_EQ("Ink", Shown(product));
    Key(VK_NEWLINE);
    Command(PREV_RECORD);
    EXPECT_EQ("103", Row(1)[3]);
    EXPECT_EQ("Pen", Shown(product)) << "record 1 holds 101";
}

// Claim: a bitmap cell shows "Bitmap" and refuses typing, pasting and
// deleting: the record is not locked and the picture stays.
TEST_F(FormGridKindsTest, ABitmapCellRefusesChanges) {
    Open();
    GoTo(1, logo);
    KVSTRING shown;
    logo->GridWindow()->GetText(shown);
    EXPECT_STREQ("Bitmap", shown.Str());
    Type("x");
    EXPECT_EQ("Column is read-only.", LastBox());
    logo->GridWindow()->GetText(shown);
    EXPECT_STREQ("Bitmap", shown.Str());
    ASSERT_EQ(0, CopyToClipboard(KVSTRING("FFFF"), nullptr));
    Command(PASTE);
    Command(DELETE_KEY);
    EXPECT_EQ(0, form->grid.cellModified);
    EXPECT_EQ(0, form->locked);
    Command(NEXT_RECORD);
    EXPECT_EQ("0A0B", Row(0)[4]);
}

// Claim: check boxes and list boxes exchange their whole value with the
// clipboard (Copy puts it there, Paste takes it, Delete empties it), each
// change an edit written with the record; combo boxes cut and paste within
// their entry field.
TEST_F(FormGridKindsTest, TheClipboardByKind) {
    Open();
    struct CASE {
        KVFORMCTL* FormGridKindsTest::*column;
        long record;
        USHORT command;
        const char* clipboard;   // put there first (null: left as it is)
        const char* copied;      // expected on the clipboard afterwards (null: not looked at)
        size_t row, field;
        const char* written;     // the record's value once written
    } cases[] = {
        {&FormGridKindsTest::active, 2, COPY, "", "1", 1, 1, "1"},
        {&FormGridKindsTest::active, 1, PASTE, "1", nullptr, 0, 1, "1"},
        {&FormGridKindsTest::active, 2, DELETE_KEY, nullptr, nullptr, 1, 1, "0"},
        {&FormGridKindsTest::product, 1, COPY, "", "101", 0, 3, "101"},
        {&FormGridKindsTest::product, 3, PASTE, "102", nullptr, 2, 3, "102"},
        {&FormGridKindsTest::city, 2, CUT, "", "Denver", 1, 2, ""},
    };
    for (const CASE& c : cases) {
        KVFORMCTL* column = this->*c.column;
        SCOPED_TRACE(std::string(column->name.Str()) + " command " + std::to_string(c.command));
        GoTo(c.record, column);
        if (c.clipboard) {
            ASSERT_EQ(0, CopyToClipboard(KVSTRING(c.clipboard), nullptr));
        }
        Command(c.command);
        if (c.copied) {
            KVSTRING clip;
            ASSERT_EQ(0, PasteFromClipboard(clip, nullptr)) << GetErrorText();
            EXPECT_STREQ(c.copied, clip.Str() ? clip.Str() : "");
        }
        // Away and back: the record is written.
        GoTo(c.record == 1 ? 2 : 1, name);
        EXPECT_EQ(c.written, Row(c.row)[c.field]);
    }
}

// Claim: a check box over a read-only column reverts a toggle with "Column
// is read-only." and takes no lock.
TEST_F(FormGridKindsTest, AReadOnlyCheckBoxRevertsTheToggle) {
    tables.Table("Members").readOnly = {false, true, false, false, false};
    Open();
    GoTo(1, active);
    auto* box = static_cast<KVCHECKBOX*>(active->GridWindow());
    Key(VK_SPACE, 0, ' ');
    EXPECT_EQ(0, box->checked);
    EXPECT_EQ("Column is read-only.", LastBox());
    EXPECT_EQ(0, form->locked);
    EXPECT_EQ(0, form->grid.cellModified);
}

} // namespace
