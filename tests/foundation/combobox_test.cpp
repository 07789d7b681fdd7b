// The drop-down combo box: the value it shows and stores, what the owner
// hears from typing, keys, the arrow button and clicks in the dropped list,
// dropping and closing (also when the focus leaves), the messages passed to
// the entry, and a new row source.
#include "foundation/combobox.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/pm/combobox.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/pmpresparam.h"
#include "tests/foundation/ctltest.h"

namespace kvtest {
namespace {

constexpr ULONG kId = 601;
// Stored value and display text; the first column hidden.
constexpr const char* kChoices = "1;Yes;0;No;x;Extra;9;Nope";

class ComboBoxTest : public ControlTest {
protected:
    std::unique_ptr<KVCOMBOBOX> Combo(long limitToList = 0, const char* text = "") {
        auto cb = std::make_unique<KVCOMBOBOX>();
        cb->list.rowSourceType = KVLB_SOURCE_VALUES;
        cb->list.columnCount = 2;
        cb->list.columnWidths = "0;1";
        cb->list.boundColumn = 1;
        cb->list.SetRowSource(kChoices);
        cb->listRows = 3;
        cb->limitToList = limitToList;
        EXPECT_EQ(0, cb->CreateChild(owner.hwnd, text, WS_VISIBLE, 20, 20, 150, 24, kId, owner.hwnd))
            << GetErrorText();
        Pump();
        owner.notes.clear();
        return cb;
    }
    Note Cb(const KVCOMBOBOX& cb, USHORT code) { return Control(kId, code, pm::MPFromHwnd(cb.hwnd)); }
    std::vector<Note> Codes(const KVCOMBOBOX& cb, std::initializer_list<USHORT> codes) {
        std::vector<Note> out;
        for (USHORT c : codes) out.push_back(Cb(cb, c));
        return out;
    }
    std::string Shown(const KVCOMBOBOX& cb) { return pm::WindowText(cb.entry.hwnd); }
    std::string Value(KVCOMBOBOX& cb) {
        KVSTRING out;
        EXPECT_EQ(0, cb.GetText(out));
        return out.Str();
    }
    long Selected(KVCOMBOBOX& cb) {
        long row = 0;
        cb.list.GetNextSelected(0, &row);
        return row;
    }
    MRESULT Send(KVCOMBOBOX& cb, ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0) {
        return pm::SendMsg(cb.hwnd, msg, mp1, mp2);
    }
};

TEST_F(ComboBoxTest, SetTextShowsTheBoundRowAndGetTextGivesItsValue) {
    // Claim: SetText of a bound value shows that row's display text and
    // selects it, GetText giving the value back; a value of no row is shown
    // as it is with nothing selected and is the value; the first call tells
    // the owner of the entry's change, the selection and the display text.
    auto cb = Combo();
    EXPECT_EQ(0, cb->SetText("0"));
    EXPECT_TRUE(Heard("SetText 0", Codes(*cb, {CBN_EFCHANGE, CBN_LBSELECT, CBN_EFCHANGE})));
    struct Case {
        const char* text;
        const char* shown;
        const char* value;
        long selected;
    } cases[] = {{"0", "No", "0", 2}, {"7", "7", "7", 0}, {"X", "Extra", "x", 3},
                 {"1", "Yes", "1", 1}, {"", "", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(0, cb->SetText(c.text));
        EXPECT_EQ(c.shown, Shown(*cb));
        EXPECT_EQ(c.value, Value(*cb));
        EXPECT_EQ(c.selected, Selected(*cb));
        MRESULT sel = Send(*cb, EM_QUERYSEL);
        EXPECT_EQ(0, pm::LoShort(sel));
        EXPECT_EQ(static_cast<SHORT>(std::string(c.shown).size()), pm::HiShort(sel)) << "all of it selected";
    }
    KVSTRING display;
    cb->SetText("9");
    EXPECT_EQ(0, cb->GetSelectedText(2, display));
    EXPECT_STREQ("Nope", display.Str());
}

TEST_F(ComboBoxTest, TypingSelectsTheFirstRowItBeginsButStoresOnlyWhatIsShown) {
    // Claim: each typed character tells the owner of a change of the
    // selection (when there is one) and then of the entry's change; a typed
    // prefix selects the first row it begins without changing what was
    // typed, and the value stays the typed text until the entry shows the
    // row's display text (case aside); a list limited to its values gives
    // the selected row's value and, when the focus leaves, shows its text.
    struct Step {
        const char* typed;
        std::vector<USHORT> heard;
        long selected;
        const char* value;
    };
    struct Style {
        const char* name;
        long limit;
        std::vector<Step> steps;
        const char* shownAfterLeaving;
        const char* valueAfterLeaving;
    } styles[] = {
        {"free text", 0,
         {{"n", {CBN_LBSELECT, CBN_EFCHANGE}, 2, "n"},
          {"o", {CBN_EFCHANGE}, 2, "0"},
          {"p", {CBN_LBSELECT, CBN_LBSELECT, CBN_EFCHANGE}, 4, "nop"},
          {"x", {CBN_LBSELECT, CBN_EFCHANGE}, 0, "nopx"}},
         "nopx", "nopx"},
        {"limited to the list", 1,
         {{"n", {CBN_LBSELECT, CBN_EFCHANGE}, 2, "0"},
          {"o", {CBN_EFCHANGE}, 2, "0"},
          {"p", {CBN_LBSELECT, CBN_LBSELECT, CBN_EFCHANGE}, 4, "9"}},
         "Nope", "9"},
    };
    for (const Style& s : styles) {
        SCOPED_TRACE(s.name);
        auto cb = Combo(s.limit);
        pm::SetFocus(cb->entry.hwnd);
        Pump();
        owner.notes.clear();
        std::string typed;
        for (const Step& step : s.steps) {
            Type(step.typed);
            typed += step.typed;
            std::vector<Note> heard;
            for (USHORT c : step.heard) heard.push_back(Cb(*cb, c));
            EXPECT_TRUE(Heard(std::string("typing ") + step.typed, heard));
            EXPECT_EQ(typed, Shown(*cb)) << "the typed text stays";
            EXPECT_EQ(step.selected, Selected(*cb)) << typed;
            EXPECT_EQ(step.value, Value(*cb)) << typed;
        }
        pm::SetFocus(owner.hwnd);
        Pump();
        EXPECT_EQ(s.shownAfterLeaving, Shown(*cb));
        EXPECT_EQ(s.valueAfterLeaving, Value(*cb));
    }
}

TEST_F(ComboBoxTest, KeysInTheEntryMoveTheListAndDropAndCloseIt) {
    // Claim: Down in the closed entry selects as the list does (the owner
    // hears the entry's change, then the selection) and the entry follows
    // the selection; Up moves back; Alt+Down drops the list below the combo
    // box with the button pressed and closes it again; CBM_SHOWLIST acts only
    // when it changes something; Enter closes a dropped list and tells the
    // owner with CBN_ENTER.
    auto cb = Combo();
    pm::SetFocus(cb->entry.hwnd);
    Pump();
    owner.notes.clear();
    Key(VK_DOWN);
    EXPECT_TRUE(Heard("Down", Codes(*cb, {CBN_EFCHANGE, CBN_LBSELECT})));
    EXPECT_EQ("Yes", Shown(*cb));
    EXPECT_EQ("1", Value(*cb));
    Key(VK_DOWN);
    EXPECT_TRUE(Heard("Down again", Codes(*cb, {CBN_LBSELECT, CBN_EFCHANGE, CBN_LBSELECT})));
    EXPECT_EQ("No", Shown(*cb));
    Key(VK_UP);
    EXPECT_EQ("Yes", Shown(*cb));
    EXPECT_EQ(0, cb->listShowing);
    owner.notes.clear();

    Key(VK_DOWN, 0, KC_ALT);
    EXPECT_EQ(1, Send(*cb, CBM_ISLISTSHOWING));
    EXPECT_EQ(HWND_DESKTOP, pm::QueryWindow(cb->list.hwnd, QW_PARENT)) << "a window of the desktop";
    EXPECT_TRUE(pm::IsWindowVisible(cb->list.hwnd));
    EXPECT_EQ(1, cb->button.pressed);
    SWP list{};
    pm::QueryWindowPos(cb->list.hwnd, &list);
    POINTL corner{0, 0};
    pm::MapWindowPoints(cb->hwnd, HWND_DESKTOP, &corner, 1);
    EXPECT_EQ(corner.x, list.x) << "left edges meet";
    EXPECT_EQ(corner.y, list.y + list.cy) << "the list hangs from the combo box's bottom edge";
    EXPECT_EQ(150, list.cx);
    EXPECT_EQ(3 * cb->list.rowHeight + 2, list.cy) << "three rows";
    EXPECT_EQ(0, Send(*cb, CBM_SHOWLIST, TRUE)) << "already dropped";
    EXPECT_EQ(1, Send(*cb, CBM_ISLISTSHOWING));
    EXPECT_TRUE(Heard("dropping", {}));

    Key(VK_NEWLINE);
    EXPECT_TRUE(Heard("Enter", Codes(*cb, {CBN_ENTER})));
    EXPECT_EQ(0, cb->listShowing);
    EXPECT_EQ(0, cb->button.pressed);
    EXPECT_EQ(cb->hwnd, pm::QueryWindow(cb->list.hwnd, QW_PARENT)) << "back in the combo box";
    Key(VK_DOWN, 0, KC_ALT);
    Key(VK_DOWN, 0, KC_ALT);
    EXPECT_EQ(0, cb->listShowing) << "Alt+Down twice";
    EXPECT_EQ(1, Send(*cb, CBM_SHOWLIST, TRUE));
    EXPECT_EQ(1, Send(*cb, CBM_SHOWLIST, FALSE));
    EXPECT_EQ(0, Send(*cb, CBM_SHOWLIST, FALSE)) << "already closed";
    EXPECT_TRUE(Heard("CBM_SHOWLIST", {}));
}

TEST_F(ComboBoxTest, F4AndEscDropAndCloseTheListWhichOpensUpwardsWithoutRoomBelow) {
    // Claim: F4 drops the list and closes it again, Esc closes a dropped list
    // (and is the combo box's then, not the owner's); a combo box near the
    // desktop's bottom edge drops its list upwards, standing on its top edge.
    auto cb = Combo();
    pm::SetFocus(cb->entry.hwnd);
    Pump();
    struct Step {
        USHORT vk;
        long showing;
    } const steps[] = {{VK_F1 + 3, 1}, {VK_F1 + 3, 0}, {VK_F1 + 3, 1}, {VK_ESC, 0}};
    for (const Step& st : steps) {
        Key(st.vk);
        EXPECT_EQ(st.showing, cb->listShowing) << "after key " << st.vk;
    }
    owner.keepChars = true;
    owner.notes.clear();
    Key(VK_ESC);
    EXPECT_FALSE(owner.notes.empty()) << "with the list closed, Esc goes on to the owner";
    owner.keepChars = false;
    owner.notes.clear();

    // The owner hangs from the desktop's top edge: 3 pixels of room below.
    cb->SetPos(20, pm::QuerySysValue(SV_CYSCREEN) - 27, 150, 24);
    Key(VK_F1 + 3);
    ASSERT_EQ(1, cb->listShowing);
    SWP list{};
    pm::QueryWindowPos(cb->list.hwnd, &list);
    POINTL corner{0, 0};
    pm::MapWindowPoints(cb->hwnd, HWND_DESKTOP, &corner, 1);
    SWP box{};
    pm::QueryWindowPos(cb->hwnd, &box);
    ASSERT_LT(corner.y, list.cy) << "no room below";
    EXPECT_EQ(corner.y + box.cy, list.y) << "the list stands on the combo box's top edge";
    Key(VK_ESC);
}

TEST_F(ComboBoxTest, TheButtonDropsTheListAndAClickInItChoosesARow) {
    // Claim: a click on the arrow button drops the list and gives the entry
    // the focus (the button never takes it); a click on a row of the dropped
    // list selects it, shows its text, closes the list, gives the focus back
    // to the entry and ends with CBN_ENTER; a second press of the button
    // closes the list.
    auto cb = Combo();
    Click(cb->button.hwnd, 5, 5);
    EXPECT_EQ(1, cb->listShowing);
    EXPECT_EQ(cb->entry.hwnd, pm::QueryFocus());
    EXPECT_TRUE(Heard("the button", {}));
    RECTL r{};
    cb->list.QueryRect(&r);
    Click(cb->list.hwnd, 20, r.yTop - 1 - 2 * cb->list.rowHeight - cb->list.rowHeight / 2);   // row 3
    EXPECT_TRUE(Heard("a click on row 3", Codes(*cb, {CBN_EFCHANGE, CBN_LBSELECT, CBN_ENTER})));
    EXPECT_EQ("Extra", Shown(*cb));
    EXPECT_EQ("x", Value(*cb));
    EXPECT_EQ(0, cb->listShowing);
    EXPECT_EQ(cb->entry.hwnd, pm::QueryFocus());
    Click(cb->button.hwnd, 5, 5);
    EXPECT_EQ(1, cb->listShowing);
    Click(cb->button.hwnd, 5, 5);
    EXPECT_EQ(0, cb->listShowing);
    EXPECT_EQ(0, cb->button.pressed);
}

TEST_F(ComboBoxTest, TheListClosesWhenTheFocusLeavesTheComboBoxOnly) {
    // Claim: moving the focus from the entry to the dropped list and back
    // keeps the list dropped; moving it to another window closes it.
    auto cb = Combo();
    pm::SetFocus(cb->entry.hwnd);
    Send(*cb, CBM_SHOWLIST, TRUE);
    Pump();
    cb->list.SetFocus();
    Pump();
    EXPECT_EQ(1, cb->listShowing) << "the focus went to the list";
    cb->entry.SetFocus();
    Pump();
    EXPECT_EQ(1, cb->listShowing) << "and back to the entry";
    pm::SetFocus(owner.hwnd);
    Pump();
    EXPECT_EQ(0, cb->listShowing) << "the focus left";
    EXPECT_EQ(0, cb->button.pressed);
    cb->SetFocus();
    Pump();
    EXPECT_EQ(cb->entry.hwnd, pm::QueryFocus()) << "the combo box hands its focus to the entry";
}

TEST_F(ComboBoxTest, EditMessagesTextFontsAndANewRowSourceReachTheParts) {
    // Claim: the combo box's window text is the entry's; the edit messages
    // sent to it act on the entry; its font and colours go to the entry and
    // to the list (which, dropped, inherits nothing); SetList selects the
    // first row the entry's text begins, else nothing.
    auto cb = Combo(0, "Ma");
    EXPECT_EQ("Ma", pm::WindowText(cb->hwnd));
    Send(*cb, EM_SETSEL, pm::MPFromShorts(1, 2));
    MRESULT sel = Send(*cb, EM_QUERYSEL);
    EXPECT_EQ(1, pm::LoShort(sel));
    EXPECT_EQ(2, pm::HiShort(sel));
    Send(*cb, EM_SETREADONLY, TRUE);
    pm::SetFocus(cb->entry.hwnd);
    Type("zz");
    EXPECT_EQ("Ma", Shown(*cb)) << "read-only through the combo box";
    Send(*cb, EM_SETREADONLY, FALSE);

    const char font[] = "10.Courier";
    pm::SetPresParam(cb->hwnd, PP_FONTNAMESIZE, sizeof font, font);
    Pump();
    EXPECT_EQ(font, pm::QueryPresParamString(cb->list.hwnd, PP_FONTNAMESIZE, QPF_NOINHERIT));
    EXPECT_EQ(font, pm::QueryPresParamString(cb->entry.hwnd, PP_FONTNAMESIZE, QPF_NOINHERIT));

    owner.notes.clear();
    EXPECT_EQ(0, cb->SetList("a;Apple;m;Mango;n;Mandarin"));
    EXPECT_EQ(2, Selected(*cb)) << "Mango begins with Ma";
    EXPECT_EQ("Ma", Shown(*cb)) << "the entry keeps its text";
    EXPECT_EQ(0, cb->SetList("a;Apple;b;Banana"));
    EXPECT_EQ(0, Selected(*cb));
    EXPECT_EQ(1, cb->list.currentRow);
    EXPECT_EQ("Ma", Value(*cb));
}

} // namespace
} // namespace kvtest
