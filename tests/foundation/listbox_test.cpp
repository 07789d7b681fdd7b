// The multi-column list box: value lists, cells and their errors, FindRow's
// modes, what the owner hears from clicks (single and multiple selection,
// Ctrl and Shift), keys and type-ahead, the value as text, column widths,
// scrolling, and query and field-list row sources read through a fake query.
#include "foundation/listbox.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/rowsource.h"
#include "platform/pm/listbox.h"
#include "platform/pm/scrollbar.h"
#include "tests/foundation/ctltest.h"

namespace kvtest {
namespace {

constexpr ULONG kId = 501;

// A query as the list box sees it: named, typed columns over rows of
// stored texts, with a log of the cursor's moves.
class FakeQuery : public KVROWSOURCE {
public:
    struct Column {
        std::string name;
        short type;
    };
    FakeQuery(std::vector<Column> columns, std::vector<std::vector<std::string>> rows, int* deleted,
              int* opened)
        : columns_(std::move(columns)), rows_(std::move(rows)), deleted_(deleted), opened_(opened) {}
    ~FakeQuery() override {
        if (deleted_) ++*deleted_;
    }

    long Open() override {
        if (failOpen) return SetErrorText("The query cannot be opened.");
        open_ = true;
        current_ = 0;
        ++*opened_;
        return 0;
    }
    long Close() override {
        open_ = false;
        return 0;
    }
    long GetRecordCount(long* count) override {
        if (!open_) return KV_SETERROR(100);
        *count = static_cast<long>(rows_.size());
        return 0;
    }
    long MoveTo(long record) override {
        log.push_back("to " + std::to_string(record));
        return Go(record);
    }
    long MoveNext() override {
        log.push_back("next");
        return Go(current_ + 1);
    }
    long ColumnCount() const override { return static_cast<long>(columns_.size()); }
    const char* ColumnName(long index) const override {
        return index >= 0 && index < ColumnCount() ? columns_[index].name.c_str() : "";
    }
    const KVSTRING* ColumnValue(long index) const override {
        if (current_ < 1 || index < 0 || index >= ColumnCount()) return nullptr;
        return values_[index].get();
    }

    bool failOpen = false;
    std::vector<std::string> log;

private:
    long Go(long record) {
        if (!open_) return KV_SETERROR(100);
        if (record < 1 || record > static_cast<long>(rows_.size())) return KV_SETERROR(ERR_END_OF_FILE);
        current_ = record;
        values_.clear();
        for (size_t c = 0; c < columns_.size(); ++c) {
            KVSTRING* v = nullptr;
            KVSTRING::Create(&v, columns_[c].type, 0);
            v->Str(rows_[record - 1][c].c_str());
            values_.emplace_back(v);
        }
        return 0;
    }
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
    int* deleted_;
    int* opened_;
    bool open_ = false;
    long current_ = 0;
    std::vector<std::unique_ptr<KVSTRING>> values_;
};

// The application file as the toolkit sees it: "Customers" is a query of
// three rows; anything else is no record source.
class FakeHost : public KVROWSOURCEHOST {
public:
    long OpenDataSource(const char* source, KVROWSOURCE** out) override {
        if (std::string(source) != "Customers") return KV_SETERROR(306);
        auto* q = new FakeQuery({{"Name", DATATYPE_STRING}, {"Balance", DATATYPE_NUMBER}},
                                {{"Bond", "12.5"}, {"Adams", "-3"}, {"Boyd", "0"}}, &deleted, &opened);
        q->failOpen = failOpen;
        last = q;
        *out = q;
        return 0;
    }
    bool failOpen = false;
    int deleted = 0;
    int opened = 0;
    FakeQuery* last = nullptr;
};

class ListBoxTest : public ControlTest {
protected:
    void TearDown() override {
        SetRowSourceHost(nullptr);
        ControlTest::TearDown();
    }
    // A list box of the given source in the owner window, `rows` rows high.
    std::unique_ptr<KVLISTBOX> List(long type, const char* source, long columns = 1,
                                    long multi = 0, long rows = 8, const char* widths = nullptr) {
        auto lb = std::make_unique<KVLISTBOX>();
        lb->rowSourceType = type;
        lb->columnCount = columns;
        lb->multiSelect = multi;
        lb->boundColumn = 1;
        if (widths) lb->columnWidths = widths;
        lb->SetRowSource(source);
        EXPECT_EQ(0, lb->CreateChild(owner.hwnd, nullptr, WS_VISIBLE, 20, 20, 200, 100, kId, owner.hwnd))
            << GetErrorText();
        lb->Size(200, rows * lb->rowHeight + 2);
        Pump();
        owner.notes.clear();
        return lb;
    }
    // A click on the row shown `shown` rows below the top.
    void ClickRow(KVLISTBOX& lb, long shown, USHORT shifts = 0) {
        RECTL r{};
        lb.QueryRect(&r);
        Click(lb.hwnd, 50, r.yTop - 1 - shown * lb.rowHeight - lb.rowHeight / 2, shifts);
    }
    std::string Selected(KVLISTBOX& lb) {
        std::string out;
        for (KVGLISTITEM* n = lb.selection.First(); n; n = n->next)
            out += (out.empty() ? "" : ",") + std::to_string(*KVLIST<long>::DataOf(n));
        return out;
    }
    Note Lb(const KVLISTBOX& lb, USHORT code) { return Control(kId, code, pm::MPFromHwnd(lb.hwnd)); }
    std::string Cell(KVLISTBOX& lb, long row, long column) {
        KVSTRING out;
        lb.GetCellText(row, column, out);
        return out.Str();
    }
};

TEST_F(ListBoxTest, ValueListCellsAndTheRowsAndColumnsItRefuses) {
    // Claim: a value list set before the window exists is loaded when it is
    // made; five items in two columns make three rows, the last cell empty;
    // quotes stay in a cell's text; rows below 1 are refused like rows above
    // the count, by reading and by selecting, and nothing is told.
    auto lb = List(KVLB_SOURCE_VALUES, "a;'1';b;2;c", 2);
    EXPECT_EQ(3, lb->rowCount);
    struct Want {
        long row, column;
        const char* text;
    } cells[] = {{1, 1, "a"}, {1, 2, "'1'"}, {2, 2, "2"}, {3, 1, "c"}, {3, 2, ""}, {1, 0, "a"}};
    for (const Want& w : cells) EXPECT_EQ(w.text, Cell(*lb, w.row, w.column)) << w.row << "," << w.column;

    struct Bad {
        long row, column;
        const char* message;
    } bad[] = {{0, 1, "Invalid row number."}, {-1, 1, "Invalid row number."},
               {4, 1, "Invalid row number."}, {1, 3, "Invalid column number."}};
    for (const Bad& b : bad) {
        KVSTRING out("stale");
        EXPECT_EQ(ERROR_FREE_MESSAGE, lb->GetCellText(b.row, b.column, out)) << b.row << "," << b.column;
        EXPECT_STREQ(b.message, GetErrorText());
        EXPECT_STREQ("", out.Str()) << "nothing is read";
        ClearError();
    }
    for (long row : {0L, -3L, 4L}) {
        EXPECT_EQ(ERROR_FREE_MESSAGE, lb->SelectRow(row)) << row;
        EXPECT_EQ(ERROR_FREE_MESSAGE, lb->AddToSelection(row)) << row;
        ClearError();
    }
    EXPECT_EQ("", Selected(*lb));
    EXPECT_TRUE(Heard("refused rows", {}));
}

TEST_F(ListBoxTest, FindRowComparesByModeAndWrapsRoundToTheStart) {
    // Claim: FindRow searches after the start row, then from row 1 up to and
    // including it; mode 0 matches whole cells without case, 2 prefixes, 1
    // anywhere, 4 adds case; empty matches only empty; a column the value
    // list lacks is refused.
    auto lb = List(KVLB_SOURCE_VALUES, "Apple;Banana;apricot;;banana split", 1);
    struct Case {
        const char* text;
        long mode, start, found;
    } cases[] = {
        {"banana", 0, 0, 2},       {"BANANA", KVLB_FIND_CASE, 0, 0},
        {"ban", 0, 0, 0},          {"ban", KVLB_FIND_PREFIX, 0, 2},
        {"ban", KVLB_FIND_PREFIX, 2, 5},   {"ban", KVLB_FIND_PREFIX, 5, 2},
        {"ap", KVLB_FIND_PREFIX, 3, 1},    {"Banana", 0, 2, 2},
        {"pp", KVLB_FIND_ANYWHERE, 0, 1},  {"SPLIT", KVLB_FIND_ANYWHERE, 0, 5},
        {"SPLIT", KVLB_FIND_ANYWHERE | KVLB_FIND_CASE, 0, 0},
        {"banana split and more", KVLB_FIND_ANYWHERE, 0, 0},
        {"", 0, 0, 4},             {"", KVLB_FIND_PREFIX, 4, 4},
        {"apple", 0, -7, 1},       {"apple", 0, 99, 1},
    };
    for (const Case& c : cases) {
        long row = c.start;
        EXPECT_EQ(0, lb->FindRow(c.text, 1, c.mode, &row));
        EXPECT_EQ(c.found, row) << "'" << c.text << "' mode " << c.mode << " after " << c.start;
    }
    long row = 3;
    EXPECT_EQ(ERROR_FREE_MESSAGE, lb->FindRow("a", 2, 0, &row));
    EXPECT_STREQ("Invalid column number.", GetErrorText());
    EXPECT_EQ(0, row) << "the row is 0 after a failure";
    ClearError();
}

TEST_F(ListBoxTest, ClicksWithCtrlAndShiftInSingleAndMultipleSelection) {
    // Claim: the owner hears the focus, then one LN_SELECT per change of the
    // selection: a click clears and selects, a click on the only selected
    // row tells nothing; Ctrl+click adds in a multiple selection; Shift+click
    // selects from the clicked row to the anchor in a multiple selection
    // (the anchor ends current) and selects the clicked row alone in a
    // single one.
    struct Step {
        const char* what;
        long shown;          // row clicked (0 the top row, which is row 1)
        USHORT shifts;
        std::vector<USHORT> codes;
        const char* selected;
        long current;
    };
    struct Style {
        const char* name;
        long multi;
        std::vector<Step> steps;
    } styles[] = {
        {"single", 0,
         {{"click row 2", 1, 0, {LN_SETFOCUS, LN_SELECT}, "2", 2},
          {"click row 4", 3, 0, {LN_SELECT, LN_SELECT}, "4", 4},
          {"Ctrl+click row 6", 5, KC_CTRL, {LN_SELECT, LN_SELECT}, "6", 6},
          {"Shift+click row 3", 2, KC_SHIFT, {LN_SELECT, LN_SELECT}, "3", 3},
          {"click row 3 again", 2, 0, {}, "3", 3}}},
        {"multiple", 1,
         {{"click row 2", 1, 0, {LN_SETFOCUS, LN_SELECT}, "2", 2},
          {"click row 4", 3, 0, {LN_SELECT, LN_SELECT}, "4", 4},
          {"Ctrl+click row 6", 5, KC_CTRL, {LN_SELECT}, "4,6", 6},
          {"Ctrl+click row 6 again", 5, KC_CTRL, {}, "4,6", 6},
          {"Shift+click row 1", 0, KC_SHIFT, {LN_SELECT, LN_SELECT, LN_SELECT, LN_SELECT, LN_SELECT}, "1,2,3,4", 4},
          {"click row 3", 2, 0, {LN_SELECT, LN_SELECT}, "3", 3}}},
    };
    for (const Style& s : styles) {
        SCOPED_TRACE(s.name);
        auto lb = List(KVLB_SOURCE_VALUES, "r1;r2;r3;r4;r5;r6;r7;r8;r9;r10", 1, s.multi);
        for (const Step& step : s.steps) {
            ClickRow(*lb, step.shown, step.shifts);
            std::vector<Note> expected;
            for (USHORT code : step.codes) expected.push_back(Lb(*lb, code));
            EXPECT_TRUE(Heard(step.what, expected));
            EXPECT_EQ(step.selected, Selected(*lb)) << step.what;
            EXPECT_EQ(step.current, lb->currentRow) << step.what;
        }
        long next = 0;
        lb->GetNextSelected(0, &next);
        EXPECT_EQ(3, next);
        pm::SetFocus(owner.hwnd);
        Pump();
        EXPECT_TRUE(Heard("the focus leaves", {Lb(*lb, LN_KILLFOCUS)}));
    }
}

TEST_F(ListBoxTest, ShiftWithArrowsHomeEndAndDragsSelectARunInAMultipleSelection) {
    // Claim: in a multiple selection Shift with Down, Up, End and Home
    // selects the run from the anchor (the first selected row) to the moved
    // end, which is current; a drag with button 1 selects the run from the
    // pressed row to the row under the pointer and, beyond the bottom edge
    // (the pointer outside the list, the capture held), scrolls on; in a
    // single selection a drag moves the one selected row.
    auto lb = List(KVLB_SOURCE_VALUES, "r1;r2;r3;r4;r5;r6;r7;r8;r9;r10", 1, 1, 4);
    ClickRow(*lb, 1);   // row 2
    struct Step {
        USHORT vk;
        const char* selected;
        long current;
    } const steps[] = {
        {VK_DOWN, "2,3", 3}, {VK_DOWN, "2,3,4", 4}, {VK_UP, "2,3", 3},
        {VK_END, "2,3,4,5,6,7,8,9,10", 10}, {VK_HOME, "2,1", 1},
    };
    for (const Step& st : steps) {
        Key(st.vk, 0, KC_SHIFT);
        EXPECT_EQ(st.selected, Selected(*lb)) << "Shift+key " << st.vk;
        EXPECT_EQ(st.current, lb->currentRow) << "Shift+key " << st.vk;
    }
    Key(VK_DOWN);
    EXPECT_EQ("2", Selected(*lb)) << "Down without Shift selects one row";

    RECTL r{};
    lb->QueryRect(&r);
    auto rowY = [&](long shown) { return r.yTop - 1 - shown * lb->rowHeight - lb->rowHeight / 2; };
    POINTL from = At(lb->hwnd, 50, rowY(0)), to = At(lb->hwnd, 50, rowY(2));
    pm::InjectMouseMove(from.x, from.y);
    pm::InjectButton(1, TRUE, from.x, from.y);
    pm::InjectMouseMove(to.x, to.y);
    Pump();
    EXPECT_EQ("1,2,3", Selected(*lb)) << "the run follows the pointer";
    EXPECT_EQ(lb->hwnd, pm::QueryCapture());
    POINTL below = At(lb->hwnd, 50, -30);
    pm::InjectMouseMove(below.x, below.y);
    pm::InjectMouseMove(below.x, below.y - 1);
    Pump();
    EXPECT_EQ("1,2,3,4,5,6", Selected(*lb)) << "beyond the bottom the list moves on a row per movement";
    EXPECT_EQ(3, lb->topRow);
    pm::InjectButton(1, FALSE, below.x, below.y - 1);
    Pump();
    EXPECT_EQ(0u, pm::QueryCapture()) << "the release ends the drag";
    lb->Destroy();

    auto single = List(KVLB_SOURCE_VALUES, "r1;r2;r3;r4;r5;r6", 1, 0, 4);
    single->QueryRect(&r);
    from = At(single->hwnd, 50, rowY(0));
    to = At(single->hwnd, 50, rowY(3));
    pm::InjectMouseMove(from.x, from.y);
    pm::InjectButton(1, TRUE, from.x, from.y);
    pm::InjectMouseMove(to.x, to.y);
    pm::InjectButton(1, FALSE, to.x, to.y);
    Pump();
    EXPECT_EQ("4", Selected(*single));
    EXPECT_EQ(4, single->currentRow);
}

TEST_F(ListBoxTest, TheWheelScrollsTheRows) {
    // Claim: a wheel notch over the rows scrolls them three down without
    // touching the selection; a notch away scrolls back.
    auto lb = List(KVLB_SOURCE_VALUES, "r1;r2;r3;r4;r5;r6;r7;r8;r9;r10;r11;r12", 1, 0, 4);
    POINTL p = At(lb->hwnd, 30, 10);
    pm::InjectMouseMove(p.x, p.y);
    pm::InjectWheel(-1, p.x, p.y);
    Pump();
    EXPECT_EQ(4, lb->topRow);
    EXPECT_EQ("", Selected(*lb));
    pm::InjectWheel(1, p.x, p.y);
    Pump();
    EXPECT_EQ(1, lb->topRow);
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndTypeAheadFindsTheNextRow) {
    // Claim: the first Down with nothing selected selects the current row
    // where it is; Up and Down then move it; Page Down moves and scrolls by
    // the visible rows; Ctrl+Page Up and Down go to the first and last row;
    // a typed letter makes current the next row beginning with it (either
    // case), wrapping round; End and Home go to the last and first row;
    // Newline, the keypad's Enter and a double click report LN_ENTER.
    auto lb = List(KVLB_SOURCE_VALUES, "Apple;Banana;berry;Cherry;Blue;c1;c2;c3;c4;c5;c6;c7", 1, 0, 4);
    pm::SetFocus(lb->hwnd);
    Pump();
    owner.notes.clear();
    Note sel = Lb(*lb, LN_SELECT), scroll = Lb(*lb, LN_SCROLL);
    struct Step {
        const char* what;
        USHORT vk;
        uint32_t ch;
        USHORT shifts;
        std::vector<Note> heard;
        long current, top;
    } steps[] = {
        {"Down, nothing selected", VK_DOWN, 0, 0, {sel}, 1, 1},
        {"Down", VK_DOWN, 0, 0, {sel, sel}, 2, 1},
        {"Up", VK_UP, 0, 0, {sel, sel}, 1, 1},
        {"b", 0, 'b', 0, {sel, sel}, 2, 1},
        {"b again", 0, 'b', 0, {sel, sel}, 3, 1},
        {"B", 0, 'B', 0, {sel, sel, scroll}, 5, 2},
        {"b wraps round", 0, 'b', 0, {sel, sel}, 2, 2},
        {"Page Down", VK_PAGEDOWN, 0, 0, {scroll, sel, sel}, 6, 6},
        {"Ctrl+Page Down", VK_PAGEDOWN, 0, KC_CTRL, {sel, sel, scroll}, 12, 9},
        {"Ctrl+Page Up", VK_PAGEUP, 0, KC_CTRL, {sel, sel, scroll}, 1, 1},
        {"z finds nothing", 0, 'z', 0, {}, 1, 1},
        {"End", VK_END, 0, 0, {sel, sel, scroll}, 12, 9},
        {"Home", VK_HOME, 0, 0, {sel, sel, scroll}, 1, 1},
        {"Newline", VK_NEWLINE, 0, 0, {Lb(*lb, LN_ENTER)}, 1, 1},
        {"the keypad's Enter", VK_ENTER, 0, 0, {Lb(*lb, LN_ENTER)}, 1, 1},
    };
    for (const Step& s : steps) {
        Key(s.vk, s.ch, s.shifts);
        EXPECT_TRUE(Heard(s.what, s.heard));
        EXPECT_EQ(s.current, lb->currentRow) << s.what;
        EXPECT_EQ(s.top, lb->topRow) << s.what;
        EXPECT_EQ(std::to_string(s.current), Selected(*lb)) << s.what;
    }
    DoubleClick(lb->hwnd, 50, 5);
    std::vector<Note> heard;
    heard.swap(owner.notes);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(Lb(*lb, LN_ENTER), heard.back()) << "a double click reports LN_ENTER";
    EXPECT_EQ(0, GetErrorCode()) << GetErrorText();
}

TEST_F(ListBoxTest, TheValueIsTheBoundColumnOfTheSelectedRow) {
    // Claim: SetText selects the first row whose bound column equals the
    // text (case ignored) and GetText gives that column back; a text that
    // matches nothing clears the selection; an empty text selects the first
    // row whose bound column is empty; null clears.
    auto lb = List(KVLB_SOURCE_VALUES, "1;Yes;0;No;;None", 2);
    struct Case {
        const char* text;
        const char* value;
        const char* selected;
    } cases[] = {{"0", "0", "2"}, {"1", "1", "1"}, {"7", "", ""}, {"", "", "3"}, {nullptr, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(0, lb->SetText(c.text));
        KVSTRING out;
        EXPECT_EQ(0, lb->GetText(out));
        EXPECT_STREQ(c.value, out.Str());
        EXPECT_EQ(c.selected, Selected(*lb));
    }
    lb->boundColumn = 2;
    lb->SetText("no");
    KVSTRING out;
    lb->GetText(out);
    EXPECT_STREQ("No", out.Str()) << "another bound column";
}

TEST_F(ListBoxTest, ColumnWidthsHideColumnsAndChooseTheDisplayColumn) {
    // Claim: without widths every column is shown; a width of 0 hides its
    // column and the next shown one is the display column, painted where the
    // first column would be; no shown column is an error; a field list's
    // display column is 1.
    struct Case {
        const char* widths;
        long columns, display;
    } cases[] = {{"", 2, 1}, {"0;1.5", 2, 2}, {"1;0", 2, 1}, {"0;0", 2, 0}, {"0;0;1", 2, 0}};
    for (const Case& c : cases) {
        auto lb = List(KVLB_SOURCE_VALUES, "zz;Text", c.columns, 0, 4, c.widths);
        long column = -1;
        long rc = lb->GetDisplayColumn(&column);
        EXPECT_EQ(c.display, column) << "widths '" << c.widths << "'";
        EXPECT_EQ(c.display ? 0 : ERROR_FREE_MESSAGE, rc) << c.widths;
        if (rc) {
            EXPECT_STREQ("No visible columns in list box.", GetErrorText());
        }
        ClearError();
    }
    auto hidden = List(KVLB_SOURCE_VALUES, "zz;Text", 2, 0, 4, "0;1.5");
    std::vector<uint32_t> shownSecond = Pixels(hidden->hwnd);
    hidden.reset();
    auto alone = List(KVLB_SOURCE_VALUES, "Text", 1, 0, 4, "1.5");
    EXPECT_EQ(Pixels(alone->hwnd), shownSecond) << "the second column's text starts where the first would";
    auto fields = List(KVLB_SOURCE_FIELDS, "", 1, 0, 4, "0");
    long column = 0;
    EXPECT_EQ(0, fields->GetDisplayColumn(&column));
    EXPECT_EQ(1, column);
}

TEST_F(ListBoxTest, ScrollingKeepsTheTopRowInRangeAndTheScrollBarInStep) {
    // Claim: a list shorter than its window keeps row 1 on top whatever
    // ScrollTo asks; a longer one clamps the top row to the last full page
    // and tells the owner once per change; the scroll bar shows the range
    // 1 .. rows - visible + 1 at the top row, and its arrow scrolls the list.
    auto shortList = List(KVLB_SOURCE_VALUES, "a;b;c", 1, 0, 8);
    shortList->ScrollTo(3);
    EXPECT_EQ(1, shortList->topRow);
    EXPECT_TRUE(Heard("a short list", {}));

    auto lb = List(KVLB_SOURCE_VALUES, "1;2;3;4;5;6;7;8;9;10;11;12", 1, 0, 5);
    lb->ScrollTo(100);
    EXPECT_EQ(8, lb->topRow);
    lb->ScrollTo(8);
    EXPECT_TRUE(Heard("scrolled once", {Lb(*lb, LN_SCROLL)}));
    Pump();
    MRESULT range = pm::SendMsg(lb->scrollBar.hwnd, SBM_QUERYRANGE);
    EXPECT_EQ(1, pm::LoShort(range));
    EXPECT_EQ(8, pm::HiShort(range));
    EXPECT_EQ(8, pm::SendMsg(lb->scrollBar.hwnd, SBM_QUERYPOS));
    lb->ScrollTo(1);
    Pump();
    owner.notes.clear();
    Click(lb->scrollBar.hwnd, 5, 2);   // the lower arrow
    EXPECT_EQ(2, lb->topRow) << "the arrow scrolled one row";
    EXPECT_TRUE(Heard("the arrow", {Lb(*lb, LN_SCROLL)}));
}

TEST_F(ListBoxTest, QueryAndFieldListSourcesReadThroughTheRowSource) {
    // Claim: without an application file a query source is refused and the
    // list stays empty; through the host a query's records are counted,
    // painted from MoveTo of the top row on with MoveNext, read as stored
    // text, searched with the end of the records starting the wrap, and its
    // source closed and deleted with the list; a column the query lacks is
    // refused; an unknown source and a query that cannot open leave the list
    // empty with their status; a field list names the shown columns without
    // opening the query.
    auto none = List(KVLB_SOURCE_QUERY, nullptr, 2);
    EXPECT_EQ(ERROR_FREE_MESSAGE, none->SetRowSource("Customers"));
    EXPECT_STREQ("No application file is open.", GetErrorText());
    EXPECT_EQ(0, none->rowCount);
    ClearError();

    FakeHost host;
    SetRowSourceHost(&host);
    {
        auto lb = List(KVLB_SOURCE_QUERY, "Customers", 2);
        ASSERT_NE(nullptr, lb->query);
        EXPECT_EQ(3, lb->rowCount);
        FakeQuery* q = host.last;
        EXPECT_EQ((std::vector<std::string>{"to 1", "next", "next"}), q->log) << "one paint";
        EXPECT_EQ("12.5", Cell(*lb, 1, 2)) << "the stored text";
        EXPECT_EQ("Adams", Cell(*lb, 2, 1));
        KVSTRING out;
        EXPECT_EQ(ERROR_FREE_MESSAGE, lb->GetCellText(1, 3, out)) << "the query has two columns";
        EXPECT_STREQ("Invalid column number.", GetErrorText());
        ClearError();
        q->log.clear();
        long row = 3;
        EXPECT_EQ(0, lb->FindRow("bo", 1, KVLB_FIND_PREFIX, &row));
        EXPECT_EQ(1, row) << "found after the wrap";
        EXPECT_EQ((std::vector<std::string>{"to 1"}), q->log) << "row 3 is the last: the wrap starts at once";
        EXPECT_EQ(0, GetErrorCode()) << "the end of the records is no error";
        row = 1;
        q->log.clear();
        lb->FindRow("boyd", 1, 0, &row);
        EXPECT_EQ(3, row);
        EXPECT_EQ((std::vector<std::string>{"to 2", "next"}), q->log);
        EXPECT_EQ(0, host.deleted);
    }
    EXPECT_EQ(1, host.deleted) << "the list deleted its source";

    auto lb = List(KVLB_SOURCE_QUERY, "Customers", 2);
    EXPECT_EQ(306, lb->SetRowSource("Orders"));
    ClearError();
    EXPECT_EQ(0, lb->rowCount);
    EXPECT_EQ(nullptr, lb->query);
    EXPECT_EQ(2, host.deleted) << "the earlier source went";
    host.failOpen = true;
    EXPECT_EQ(ERROR_FREE_MESSAGE, lb->SetRowSource("Customers"));
    ClearError();
    EXPECT_EQ(nullptr, lb->query);
    EXPECT_EQ(3, host.deleted) << "a source that would not open is deleted";
    host.failOpen = false;
    int openedBefore = host.opened;

    auto fields = List(KVLB_SOURCE_FIELDS, "Customers", 1);
    EXPECT_EQ(2, fields->rowCount);
    EXPECT_EQ("Name", Cell(*fields, 1, 1));
    EXPECT_EQ("Balance", Cell(*fields, 2, 7)) << "the column is ignored";
    EXPECT_EQ(openedBefore, host.opened) << "not opened";
    EXPECT_EQ(4, host.deleted) << "and deleted at once";
}

} // namespace
} // namespace kvtest
