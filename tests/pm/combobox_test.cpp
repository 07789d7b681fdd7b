// The combo box: its parts and the messages passed to them, choosing items
// by the keys in the entry, by typing and by the mouse in the dropped list,
// dropping and closing the list, and the owner's CBN_ notifications.
#include "platform/pm/combobox.h"

#include "platform/pm/entryfield.h"
#include "platform/pm/listbox.h"
#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

class ComboBoxTest : public ControlTest {
protected:
    // A combo box 200 wide made 150 high at (20, 200), holding the items.
    HWND Combo(ULONG style, std::initializer_list<const char*> items = {"Customers", "Orders", "Products", "Suppliers"}) {
        HWND cb = Control(WC_COMBOBOX, "", style, 20, 200, 200, 150);
        for (const char* t : items) pm::SendMsg(cb, LM_INSERTITEM, LIT_END, pm::MPFromPtr(t));
        entry = pm::WindowFromID(cb, CBID_EDIT);
        list = (style & CBS_KINDMASK) == CBS_SIMPLE ? pm::WindowFromID(cb, CBID_LIST)
                                                    : pm::WindowFromID(HWND_DESKTOP, CBID_LIST);
        pm::SetFocus(cb);
        Pump();
        log.Only({WM_CONTROL});
        return cb;
    }
    std::string Selected() {
        MRESULT i = pm::SendMsg(list, LM_QUERYSELECTION, LIT_FIRST);
        return i == LIT_NONE ? "none" : std::to_string(i);
    }
    void ClickButton(HWND cb) {
        SWP swp;
        pm::QueryWindowPos(cb, &swp);
        Click(cb, swp.cx - 4, swp.cy / 2);
    }
    HWND entry = 0, list = 0;
};

TEST_F(ComboBoxTest, PartsAndTheMessagesPassedToThem) {
    // Claim: a combo box is an entry field over a list box; a drop-down kind
    // keeps the entry's height (the rest of its height is its list's), a
    // simple one keeps its height with the list inside; LM_ messages reach
    // the list, EM_ messages and the window text the entry; the focus given
    // to the combo box goes to its entry.
    struct Case {
        const char* name;
        ULONG style;
        bool simple;
    } cases[] = {
        {"drop-down", CBS_DROPDOWN, false},
        {"drop-down list", CBS_DROPDOWNLIST, false},
        {"simple", CBS_SIMPLE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND cb = Combo(c.style);
        ASSERT_NE(0u, entry);
        ASSERT_NE(0u, list);
        SWP swp, entrySwp;
        pm::QueryWindowPos(cb, &swp);
        pm::QueryWindowPos(entry, &entrySwp);
        EXPECT_EQ(200 + 150, swp.y + swp.cy) << "the top edge stays where it was made";
        EXPECT_EQ(c.simple ? 150 : entrySwp.cy, swp.cy);
        EXPECT_EQ(4, pm::SendMsg(cb, LM_QUERYITEMCOUNT));
        EXPECT_EQ(4, pm::SendMsg(list, LM_QUERYITEMCOUNT));
        EXPECT_TRUE(pm::SendMsg(cb, EM_SETTEXTLIMIT, 64));
        EXPECT_EQ(64, pm::SendMsg(entry, EM_QUERYTEXTLIMIT));
        EXPECT_EQ(entry, pm::QueryFocus());
        EXPECT_EQ(c.simple ? TRUE : FALSE, pm::SendMsg(cb, CBM_ISLISTSHOWING));
        pm::SetWindowText(cb, "Orders");
        EXPECT_EQ("Orders", pm::WindowText(entry));
        EXPECT_EQ("Orders", pm::WindowText(cb));
        EXPECT_EQ("1", Selected()) << "the text of an item selects it";
        EXPECT_TRUE(log.Is("text set by the program", {Notice(CBN_LBSELECT), Notice(CBN_EFCHANGE)}));
        pm::DestroyWindow(cb);
        EXPECT_FALSE(pm::IsWindow(list)) << "the list goes with the combo box, also from the desktop";
    }
}

TEST_F(ComboBoxTest, TheKeysInTheEntryChooseItems) {
    // Claim: Down and Up in the entry move the list's selection, dropped or
    // not; the entry then shows the item's text, wholly selected, and the
    // owner hears CBN_EFCHANGE and CBN_LBSELECT.  Typing an item's whole
    // text (case ignored) selects it; other text clears the selection.
    HWND cb = Combo(CBS_DROPDOWN);
    Key(VK_DOWN);
    EXPECT_EQ("0", Selected());
    EXPECT_EQ("Customers", pm::WindowText(cb));
    EXPECT_EQ(pm::MPFromShorts(0, 9), pm::SendMsg(cb, EM_QUERYSEL)) << "the whole text is selected";
    EXPECT_TRUE(log.Is("Down", {Notice(CBN_EFCHANGE), Notice(CBN_LBSELECT)}));
    Key(VK_DOWN);
    Key(VK_UP);
    EXPECT_EQ("0", Selected());
    log.Clear();
    Type("products");
    EXPECT_EQ("2", Selected()) << "the typed text is an item's";
    EXPECT_EQ("products", pm::WindowText(cb)) << "what was typed stays";
    Type("x");
    EXPECT_EQ("none", Selected());
    std::vector<MsgRow> typed = {Notice(CBN_LBSELECT), Notice(CBN_EFCHANGE)};   // "p" replaced "Customers"
    typed.insert(typed.end(), 6, Notice(CBN_EFCHANGE));                         // "roduct"
    typed.insert(typed.end(), {Notice(CBN_LBSELECT), Notice(CBN_EFCHANGE)});   // "s" completes an item
    typed.insert(typed.end(), {Notice(CBN_LBSELECT), Notice(CBN_EFCHANGE)});   // "x" clears it
    EXPECT_TRUE(log.Is("typing", typed));
}

TEST_F(ComboBoxTest, TheListDropsAndChoosesByMouse) {
    // Claim: the button drops the list below the combo box as a window of
    // the desktop (CBN_SHOWLIST) and keeps the focus in the entry; a click
    // on an item selects it, closes the list and sends CBN_ENTER; Alt+Down
    // drops and closes; Esc and Enter close it, Enter with CBN_ENTER and
    // without reaching the owner, which gets Enter only while no list is
    // dropped; the focus leaving closes it; CBM_SHOWLIST acts once.
    HWND cb = Combo(CBS_DROPDOWN);
    ClickButton(cb);
    ASSERT_TRUE(pm::SendMsg(cb, CBM_ISLISTSHOWING));
    EXPECT_TRUE(pm::IsWindowVisible(list));
    EXPECT_EQ(entry, pm::QueryFocus());
    SWP comboPos, listPos;
    pm::QueryWindowPos(cb, &comboPos);
    pm::QueryWindowPos(list, &listPos);
    POINTL below = At(cb, 0, 0);
    EXPECT_EQ(below.y, listPos.y + listPos.cy) << "the list hangs from the combo box's bottom edge";
    EXPECT_EQ(below.x, listPos.x);
    EXPECT_EQ(150 - comboPos.cy, listPos.cy) << "as high as the combo box was made beyond its entry";
    EXPECT_TRUE(log.Is("dropped", {Notice(CBN_SHOWLIST)}));

    LONG h = static_cast<LONG>(pm::SendMsg(list, LM_QUERYITEMHEIGHT));
    Click(list, 40, listPos.cy - 1 - 2 * h - h / 2);
    EXPECT_EQ("2", Selected());
    EXPECT_EQ("Products", pm::WindowText(cb));
    EXPECT_FALSE(pm::SendMsg(cb, CBM_ISLISTSHOWING)) << "the click closed it";
    EXPECT_EQ(entry, pm::QueryFocus());
    EXPECT_TRUE(log.Is("chosen by a click", {Notice(CBN_EFCHANGE), Notice(CBN_LBSELECT), Notice(CBN_ENTER)}));

    log.Only({WM_CONTROL, WM_CHAR});
    Key(VK_DOWN, 0, KC_ALT);
    EXPECT_TRUE(pm::SendMsg(cb, CBM_ISLISTSHOWING));
    Key(VK_DOWN, 0, KC_ALT);
    EXPECT_FALSE(pm::SendMsg(cb, CBM_ISLISTSHOWING));
    EXPECT_TRUE(pm::SendMsg(cb, CBM_SHOWLIST, TRUE));
    EXPECT_FALSE(pm::SendMsg(cb, CBM_SHOWLIST, TRUE)) << "already dropped";
    Key(VK_ESC, 27);
    EXPECT_FALSE(pm::SendMsg(cb, CBM_ISLISTSHOWING));
    pm::SendMsg(cb, CBM_SHOWLIST, TRUE);
    log.Clear();
    Key(VK_NEWLINE, 13);
    EXPECT_FALSE(pm::SendMsg(cb, CBM_ISLISTSHOWING));
    EXPECT_TRUE(log.Is("Enter on the dropped list", {Notice(CBN_ENTER), {"owner", WM_CHAR, sent}}))
        << "only the release of Enter goes on";
    Key(VK_NEWLINE, 13);
    EXPECT_TRUE(log.Is("Enter with the list closed", {Notice(CBN_ENTER), {"owner", WM_CHAR, sent}, {"owner", WM_CHAR, sent}}));

    HWND other = Control(WC_BUTTON, "x", 0, 300, 20, 40, 20, 9);
    pm::SendMsg(cb, CBM_SHOWLIST, TRUE);
    pm::SetFocus(other);
    EXPECT_FALSE(pm::SendMsg(cb, CBM_ISLISTSHOWING)) << "the focus left the combo box";
    EXPECT_FALSE(pm::IsWindowVisible(list));
}

TEST_F(ComboBoxTest, ADropDownListChoosesByTypeAheadAndClicks) {
    // Claim: the entry of a drop-down list cannot be typed into: characters
    // choose the item they begin; a click on the entry drops the list and a
    // second one closes it.
    HWND cb = Combo(CBS_DROPDOWNLIST);
    Type("p");
    EXPECT_EQ("2", Selected());
    EXPECT_EQ("Products", pm::WindowText(cb));
    now += 1500;
    Type("s");
    EXPECT_EQ("3", Selected());
    EXPECT_EQ("Suppliers", pm::WindowText(cb)) << "typing replaced nothing in the entry";
    Click(entry, 10, 5);
    EXPECT_TRUE(pm::SendMsg(cb, CBM_ISLISTSHOWING));
    Click(entry, 10, 5);
    EXPECT_FALSE(pm::SendMsg(cb, CBM_ISLISTSHOWING));
}

} // namespace
} // namespace pmtest
