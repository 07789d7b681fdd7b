// The list box: items and their messages, single, multiple and extended
// selection by mouse and keyboard, type-ahead, LN_ENTER, and its scroll bar.
#include "platform/pm/listbox.h"

#include "platform/pm/scrollbar.h"
#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

class ListBoxTest : public ControlTest {
protected:
    // A list box showing `rows` whole items, holding the given items.
    HWND List(ULONG style, std::initializer_list<const char*> items, LONG rows = 8) {
        HWND lb = Control(WC_LISTBOX, "", style, 20, 20, 200, 100);
        itemHeight = static_cast<LONG>(pm::SendMsg(lb, LM_QUERYITEMHEIGHT));
        pm::SetWindowPos(lb, 0, 0, 0, 200, rows * itemHeight + 2, SWP_SIZE);
        for (const char* t : items) pm::SendMsg(lb, LM_INSERTITEM, LIT_END, pm::MPFromPtr(t));
        pm::SetFocus(lb);
        Pump();
        log.Only({WM_CONTROL});
        return lb;
    }
    // A click on the item shown in row `row` (0 the top row).
    void ClickRow(HWND lb, LONG row, USHORT shifts = 0) {
        SWP swp;
        pm::QueryWindowPos(lb, &swp);
        POINTL p = At(lb, 50, swp.cy - 1 - row * itemHeight - itemHeight / 2);
        for (USHORT k : {USHORT(KC_SHIFT), USHORT(KC_CTRL)})
            if (shifts & k) pm::InjectKey(k == KC_SHIFT ? VK_SHIFT : VK_CTRL, 0, TRUE);
        pm::InjectClick(1, p.x, p.y);
        for (USHORT k : {USHORT(KC_SHIFT), USHORT(KC_CTRL)})
            if (shifts & k) pm::InjectKey(k == KC_SHIFT ? VK_SHIFT : VK_CTRL, 0, FALSE);
        Pump();
        now += 1000;
    }
    // The selected items in order, as "1,3".
    std::string Selected(HWND lb) {
        std::string out;
        for (MRESULT i = pm::SendMsg(lb, LM_QUERYSELECTION, LIT_FIRST); i != LIT_NONE;
             i = pm::SendMsg(lb, LM_QUERYSELECTION, i))
            out += (out.empty() ? "" : ",") + std::to_string(i);
        return out;
    }
    std::string ItemText(HWND lb, LONG i) {
        char buf[64];
        pm::SendMsg(lb, LM_QUERYITEMTEXT, pm::MPFromShorts(i, sizeof buf), pm::MPFromPtr(buf));
        return buf;
    }
    LONG itemHeight = 0;
};

TEST_F(ListBoxTest, ItemsTheirTextsHandlesAndSearches) {
    // Claim: items go in at an index, at the end or in sorted order (case
    // ignored, after equal items); they can be deleted, retitled and carry a
    // handle; bad indexes answer LIT_ERROR; LM_SEARCHSTRING finds whole
    // texts, prefixes or substrings, with or without case, wrapping round
    // after the start item.
    HWND lb = List(0, {});
    for (const char* t : {"orders", "Customers", "Products", "customers"})
        pm::SendMsg(lb, LM_INSERTITEM, LIT_SORTASCENDING, pm::MPFromPtr(t));
    EXPECT_EQ(2, pm::SendMsg(lb, LM_INSERTITEM, 2, pm::MPFromPtr("Invoices")));
    EXPECT_EQ(5, pm::SendMsg(lb, LM_INSERTITEM, LIT_END, pm::MPFromPtr("Áreas")));
    EXPECT_EQ(LIT_ERROR, pm::SendMsg(lb, LM_INSERTITEM, 9, pm::MPFromPtr("x")));
    const char* want[] = {"Customers", "customers", "Invoices", "orders", "Products", "Áreas"};
    ASSERT_EQ(6, pm::SendMsg(lb, LM_QUERYITEMCOUNT));
    for (LONG i = 0; i < 6; ++i) EXPECT_EQ(want[i], ItemText(lb, i)) << "item " << i;

    EXPECT_TRUE(pm::SendMsg(lb, LM_SETITEMHANDLE, 3, 0x1234));
    EXPECT_EQ(0x1234, pm::SendMsg(lb, LM_QUERYITEMHANDLE, 3));
    EXPECT_EQ(5, pm::SendMsg(lb, LM_DELETEITEM, 1)) << "the items left";
    EXPECT_EQ(0x1234, pm::SendMsg(lb, LM_QUERYITEMHANDLE, 2)) << "the handle moved with its item";
    EXPECT_EQ(LIT_ERROR, pm::SendMsg(lb, LM_DELETEITEM, 5));
    EXPECT_TRUE(pm::SendMsg(lb, LM_SETITEMTEXT, 0, pm::MPFromPtr("Clients")));
    EXPECT_EQ(7, pm::SendMsg(lb, LM_QUERYITEMTEXTLENGTH, 0));
    EXPECT_EQ(6, pm::SendMsg(lb, LM_QUERYITEMTEXTLENGTH, 4)) << "bytes: Á takes two";
    char small[2];
    EXPECT_EQ(0, pm::SendMsg(lb, LM_QUERYITEMTEXT, pm::MPFromShorts(4, 2), pm::MPFromPtr(small)))
        << "Á does not fit whole in one byte";

    struct Search {
        USHORT options;
        SHORT start;
        const char* text;
        LONG found;
    } searches[] = {
        {0, LIT_FIRST, "ORDERS", 2},
        {LSS_CASESENSITIVE, LIT_FIRST, "ORDERS", LIT_NONE},
        {LSS_PREFIX, LIT_FIRST, "in", 1},
        {LSS_PREFIX, 1, "in", 1},           // wraps round to the start item itself
        {LSS_SUBSTRING, LIT_FIRST, "DUCT", 3},
        {LSS_SUBSTRING | LSS_CASESENSITIVE, LIT_FIRST, "DUCT", LIT_NONE},
        {LSS_PREFIX, 2, "c", 0},            // after the start, then from the top
        {0, LIT_FIRST, "Order", LIT_NONE},  // whole texts only
    };
    for (const Search& s : searches)
        EXPECT_EQ(s.found, pm::SendMsg(lb, LM_SEARCHSTRING, pm::MPFromShorts(s.options, s.start), pm::MPFromPtr(s.text)))
            << s.text << " options " << s.options << " after " << s.start;
    EXPECT_TRUE(pm::SendMsg(lb, LM_DELETEALL));
    EXPECT_EQ(0, pm::SendMsg(lb, LM_QUERYITEMCOUNT));
    EXPECT_EQ(LIT_NONE, pm::SendMsg(lb, LM_QUERYSELECTION, LIT_FIRST));
}

TEST_F(ListBoxTest, SingleSelectionByMouseAndKeys) {
    // Claim: a click selects the item under the pointer (one LN_SELECT, none
    // when it was selected already); the arrow, page, Home and End keys move
    // the selection, scrolling it into view with LN_SCROLL; dragging moves
    // it with the pointer; a double click, Enter and the keypad's Enter send
    // LN_ENTER; LM_SELECTITEM selects and tells the owner too.
    HWND lb = List(0, {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "b0", "b1"});
    ClickRow(lb, 2);
    EXPECT_EQ("2", Selected(lb));
    EXPECT_TRUE(log.Is("a click", {Notice(LN_SELECT)}));
    ClickRow(lb, 2);
    EXPECT_TRUE(log.Is("a click on the selected item", {}));
    Key(VK_DOWN);
    EXPECT_EQ("3", Selected(lb));
    Key(VK_END);
    EXPECT_EQ("11", Selected(lb));
    EXPECT_EQ(4, pm::SendMsg(lb, LM_QUERYTOPINDEX)) << "the last item scrolled into view";
    EXPECT_TRUE(log.Is("Down, End", {Notice(LN_SELECT), Notice(LN_SCROLL), Notice(LN_SELECT)}));
    Key(VK_PAGEUP);
    EXPECT_EQ("3", Selected(lb)) << "a page is the rows that fit";
    Key(VK_HOME);
    EXPECT_EQ("0", Selected(lb));
    EXPECT_EQ(0, pm::SendMsg(lb, LM_QUERYTOPINDEX));
    log.Clear();
    SWP swp;
    pm::QueryWindowPos(lb, &swp);
    Drag(lb, 50, swp.cy - 1 - itemHeight / 2, 50, swp.cy - 1 - 5 * itemHeight - itemHeight / 2);
    EXPECT_EQ("5", Selected(lb)) << "dragged down to row 5";
    EXPECT_EQ(0u, pm::QueryCapture());
    log.Clear();
    pm::QueryWindowPos(lb, &swp);
    DoubleClick(lb, 50, swp.cy - 1 - itemHeight / 2);
    EXPECT_TRUE(log.Is("double click", {Notice(LN_SELECT), Notice(LN_ENTER)}));
    Key(VK_NEWLINE, 13);
    Key(VK_ENTER, 13);
    EXPECT_TRUE(log.Is("the Enter keys", {Notice(LN_ENTER), Notice(LN_ENTER)}));
    EXPECT_TRUE(pm::SendMsg(lb, LM_SELECTITEM, 9, TRUE));
    EXPECT_EQ("9", Selected(lb));
    EXPECT_TRUE(log.Is("LM_SELECTITEM", {Notice(LN_SCROLL), Notice(LN_SELECT)}));
    EXPECT_TRUE(pm::SendMsg(lb, LM_SELECTITEM, LIT_NONE, FALSE));
    EXPECT_EQ("", Selected(lb));
    EXPECT_FALSE(pm::SendMsg(lb, LM_SELECTITEM, 40, TRUE)) << "no such item";
}

TEST_F(ListBoxTest, MultipleAndExtendedSelection) {
    // Claim: in a multiple-selection list a click or Space selects or
    // deselects one item and the arrows move only the cursor; in an
    // extended one a click selects one item, Ctrl+click adds or removes one,
    // Shift+click and Shift+arrows select the run from the anchor.
    HWND multi = List(LS_MULTIPLESEL, {"a", "b", "c", "d", "e", "f", "g"});
    ClickRow(multi, 1);
    ClickRow(multi, 3);
    EXPECT_EQ("1,3", Selected(multi));
    ClickRow(multi, 1);
    EXPECT_EQ("3", Selected(multi)) << "a second click deselects";
    Key(VK_DOWN);
    EXPECT_EQ("3", Selected(multi)) << "Down moves only the cursor";
    EXPECT_EQ(2, pm::SendMsg(multi, LM_QUERYCURSOR));
    Key(VK_SPACE, ' ');
    EXPECT_EQ("2,3", Selected(multi));
    EXPECT_TRUE(log.Is("multiple", {Notice(LN_SELECT), Notice(LN_SELECT), Notice(LN_SELECT), Notice(LN_SELECT)}));
    pm::DestroyWindow(multi);

    HWND ext = List(LS_EXTENDEDSEL, {"a", "b", "c", "d", "e", "f", "g"});
    ClickRow(ext, 1);
    ClickRow(ext, 4, KC_SHIFT);
    EXPECT_EQ("1,2,3,4", Selected(ext));
    ClickRow(ext, 2, KC_CTRL);
    EXPECT_EQ("1,3,4", Selected(ext)) << "Ctrl+click removes one";
    ClickRow(ext, 5);
    EXPECT_EQ("5", Selected(ext)) << "a plain click selects one";
    Key(VK_DOWN, 0, KC_SHIFT);
    Key(VK_DOWN, 0, KC_SHIFT);
    EXPECT_EQ("5,6", Selected(ext)) << "Shift+Down runs from the anchor and stops at the end";
    Key(VK_UP);
    EXPECT_EQ("5", Selected(ext));
}

TEST_F(ListBoxTest, TheNextSelectedItemAfterAnyIndex) {
    // Claim: LM_QUERYSELECTION answers the next selected item after the
    // index given, from the start for LIT_FIRST, and LIT_NONE after the last
    // one, for an index past the items and for the largest index (which
    // must not wrap round to the first item).
    HWND lb = List(LS_MULTIPLESEL, {"a", "b", "c", "d"});
    pm::SendMsg(lb, LM_SELECTITEM, 1, TRUE);
    pm::SendMsg(lb, LM_SELECTITEM, 3, TRUE);
    struct {
        MPARAM after;
        MRESULT next;
    } const cases[] = {
        {static_cast<MPARAM>(LIT_FIRST), 1}, {0, 1}, {1, 3}, {3, LIT_NONE}, {4, LIT_NONE},
        {0x7FFFFFFF, LIT_NONE}, {0xFFFFFFFF, 1},   // a LONG -1 that came as 32 bits is LIT_FIRST too
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.next, pm::SendMsg(lb, LM_QUERYSELECTION, c.after)) << "after " << c.after;
}

TEST_F(ListBoxTest, TypeAheadFindsItemsByTheirFirstCharacters) {
    // Claim: characters typed within a second of each other make a prefix
    // that selects the next item beginning with it (case ignored, wrapping);
    // the same character again steps to the next such item; after a pause a
    // character starts a new prefix.
    HWND lb = List(0, {"Customers", "Order Items", "orders", "Products", "Orders archive"});
    Type("o");
    EXPECT_EQ("1", Selected(lb));
    Type("o");
    EXPECT_EQ("2", Selected(lb)) << "o again: the next item beginning with o";
    now += 1500;
    Type("ord");
    EXPECT_EQ("4", Selected(lb)) << "a fresh prefix looks after the cursor, so the next 'ord...'";
    now += 1500;
    Type("ORDERS");
    EXPECT_EQ("2", Selected(lb)) << "wrapping round to 'Order Items', then on to 'orders', case ignored";
    now += 1500;
    Type("x");
    EXPECT_EQ("2", Selected(lb)) << "no match leaves the selection";
}

TEST_F(ListBoxTest, ItsScrollBarFollowsTheItems) {
    // Claim: the scroll bar's range is 0 .. count − rows shown, so a list
    // whose items all fit gives it a last value below the first and nothing
    // to scroll; with more items its arrow scrolls the list by one (LN_SCROLL)
    // and its slider size is rows : count.
    HWND lb = List(0, {"a", "b", "c"});
    HWND sb = pm::EnumChildren(lb).at(0);
    ASSERT_EQ(std::string(WC_SCROLLBAR), pm::QueryClassName(sb));
    EXPECT_EQ(pm::MPFromShorts(0, -5), pm::SendMsg(sb, SBM_QUERYRANGE));
    Click(sb, 8, 5);
    EXPECT_EQ(0, pm::SendMsg(lb, LM_QUERYTOPINDEX));
    EXPECT_TRUE(log.Is("nothing to scroll", {}));
    for (int i = 0; i < 17; ++i) pm::SendMsg(lb, LM_INSERTITEM, LIT_END, pm::MPFromPtr("more"));
    EXPECT_EQ(pm::MPFromShorts(0, 12), pm::SendMsg(sb, SBM_QUERYRANGE));
    Click(sb, 8, 5);
    EXPECT_EQ(1, pm::SendMsg(lb, LM_QUERYTOPINDEX));
    EXPECT_EQ(1, pm::SendMsg(sb, SBM_QUERYPOS));
    EXPECT_TRUE(log.Is("the down arrow", {Notice(LN_SCROLL)}));
    EXPECT_TRUE(pm::SendMsg(lb, LM_SETTOPINDEX, 50));
    EXPECT_EQ(12, pm::SendMsg(lb, LM_QUERYTOPINDEX)) << "the top is kept so the last item is at the bottom";
}

TEST_F(ListBoxTest, FocusAndTheKeysItLeavesToItsOwner) {
    // Claim: the list tells its owner when it gains and loses the focus, and
    // Tab and Esc go on to the owner.
    HWND lb = List(0, {"a", "b"});
    HWND other = Control(WC_BUTTON, "x", 0, 300, 20, 40, 20, 9);
    log.Only({WM_CONTROL, WM_CHAR});
    pm::SetFocus(other);
    pm::SetFocus(lb);
    EXPECT_TRUE(log.Is("focus", {Notice(LN_KILLFOCUS), Notice(LN_SETFOCUS)}));
    Key(VK_TAB, 9);
    Key(VK_ESC, 27);
    EXPECT_TRUE(log.Is("Tab and Esc", {
        {"owner", WM_CHAR, sent}, {"owner", WM_CHAR, sent}, {"owner", WM_CHAR, sent}, {"owner", WM_CHAR, sent},
    }));
}

} // namespace
} // namespace pmtest
