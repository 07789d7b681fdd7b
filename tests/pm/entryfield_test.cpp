// The entry field driven by injected input: typing, selecting by keys and
// mouse, the clipboard keys, the text limit, EN_CHANGE when the program sets
// the text, read-only and unreadable fields, scrolling, and the keys it
// leaves to its owner.
#include "platform/pm/entryfield.h"

#include "platform/pm/clipboard.h"
#include <vector>

#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

class EntryFieldTest : public ControlTest {
protected:
    HWND Field(const char* text = "", ULONG style = ES_MARGIN, LONG cx = 300) {
        HWND e = Control(WC_ENTRYFIELD, text, style, 20, 20, cx, 24);
        pm::SetFocus(e);
        Pump();
        log.Only({WM_CONTROL});
        return e;
    }
    std::string Sel(HWND e) {
        MRESULT r = pm::SendMsg(e, EM_QUERYSEL);
        return std::to_string(pm::LoShort(r)) + ".." + std::to_string(pm::HiShort(r));
    }
    std::string ClipText() {
        std::string data;
        if (!pm::OpenClipbrd(hab)) return "(not opened)";
        bool ok = pm::QueryClipbrdData(hab, CF_TEXT, &data);
        pm::CloseClipbrd(hab);
        return ok ? data.substr(0, data.find('\0')) : "(none)";
    }
    void PutText(const std::string& text) {
        pm::OpenClipbrd(hab);
        pm::EmptyClipbrd(hab);
        pm::SetClipbrdData(hab, CF_TEXT, text.c_str(), static_cast<ULONG>(text.size() + 1));
        pm::CloseClipbrd(hab);
    }
};

TEST_F(EntryFieldTest, TypingSelectingAndTheClipboardKeys) {
    // Claim: typed characters go in at the caret with one EN_CHANGE each;
    // Shift with the arrows and Home/End selects; Ctrl+Insert copies the
    // selection, Shift+Insert pastes it at the caret, Shift+Delete cuts,
    // each change with one EN_CHANGE.
    HWND e = Field();
    Type("Order Items");
    EXPECT_EQ("Order Items", pm::WindowText(e));
    EXPECT_TRUE(log.Is("typing", std::vector<MsgRow>(11, Notice(EN_CHANGE)))) << "one EN_CHANGE per character";
    Key(VK_HOME);
    for (int i = 0; i < 5; ++i) Key(VK_RIGHT, 0, KC_SHIFT);
    EXPECT_EQ("0..5", Sel(e));
    Key(VK_INSERT, 0, KC_CTRL);
    EXPECT_EQ("Order", ClipText()) << "Ctrl+Insert copied the selection";
    EXPECT_TRUE(log.Is("moving and copying change nothing", {}));
    Key(VK_END);
    Type(" ");
    log.Clear();
    Key(VK_INSERT, 0, KC_SHIFT);
    EXPECT_EQ("Order Items Order", pm::WindowText(e));
    EXPECT_TRUE(log.Is("a paste is one change", {Notice(EN_CHANGE)}));
    EXPECT_EQ("17..17", Sel(e)) << "the caret follows the pasted text";
    Key(VK_HOME, 0, KC_SHIFT);
    EXPECT_EQ("0..17", Sel(e));
    Key(VK_DELETE, 0, KC_SHIFT);
    EXPECT_EQ("", pm::WindowText(e));
    EXPECT_EQ("Order Items Order", ClipText()) << "Shift+Delete cut the whole selection";
    EXPECT_TRUE(log.Is("a cut is one change", {Notice(EN_CHANGE)}));
    Type("ab");
    Key(VK_LEFT);
    Key(VK_BACKSPACE);
    Key(VK_DELETE);
    EXPECT_EQ("", pm::WindowText(e)) << "Backspace and Delete each remove one character";
}

TEST_F(EntryFieldTest, TheMouseSelects) {
    // Claim: a press places the caret at the nearest character boundary,
    // dragging selects from there, Shift+click extends the selection and a
    // double click selects a word; a press takes the focus.
    HWND other = Control(WC_ENTRYFIELD, "", 0, 20, 100, 100, 24, 8);
    HWND e = Field("hello world");
    pm::SetFocus(other);
    Click(e, 2, 12);
    EXPECT_EQ(e, pm::QueryFocus()) << "the press took the focus";
    EXPECT_EQ("0..0", Sel(e));
    Drag(e, 2, 12, 290, 12);
    EXPECT_EQ("0..11", Sel(e)) << "dragged over the whole text";
    Click(e, 2, 12);
    POINTL end = At(e, 290, 12);
    pm::InjectKey(VK_SHIFT, 0, TRUE);
    pm::InjectClick(1, end.x, end.y);
    pm::InjectKey(VK_SHIFT, 0, FALSE);
    Pump();
    EXPECT_EQ("0..11", Sel(e)) << "Shift+click extended from the caret";
    now += 1000;
    DoubleClick(e, 290, 12);
    EXPECT_EQ("6..11", Sel(e)) << "a double click after 'world' selects it";
    EXPECT_EQ(0u, pm::QueryCapture()) << "the release gave the capture back";
}

TEST_F(EntryFieldTest, TheProgramsTextAndTheLimit) {
    // Claim: setting the window text sends EN_CHANGE (even for the same
    // text) and keeps all of it, also beyond the limit; typing at the limit
    // is refused with EN_OVERFLOW; a paste is cut to what fits; EM_SETSEL
    // cuts its ends to the text; EM_QUERYCHANGED answers once per change.
    HWND e = Field();
    EXPECT_TRUE(pm::SendMsg(e, EM_SETTEXTLIMIT, 5));
    EXPECT_EQ(5, pm::SendMsg(e, EM_QUERYTEXTLIMIT));
    pm::SetWindowText(e, "Customers");
    pm::SetWindowText(e, "Customers");
    EXPECT_TRUE(log.Is("set twice", {Notice(EN_CHANGE), Notice(EN_CHANGE)}));
    EXPECT_EQ("Customers", pm::WindowText(e)) << "the program's text is never cut";
    EXPECT_TRUE(pm::SendMsg(e, EM_QUERYCHANGED));
    EXPECT_FALSE(pm::SendMsg(e, EM_QUERYCHANGED)) << "answered once";
    Key(VK_END);
    Type("x");
    EXPECT_TRUE(log.Is("typing past the limit", {Notice(EN_OVERFLOW)}));
    EXPECT_EQ("Customers", pm::WindowText(e));
    EXPECT_TRUE(pm::SendMsg(e, EM_SETSEL, pm::MPFromShorts(0, 0x7FFF)));
    EXPECT_EQ("0..9", Sel(e)) << "the end is cut to the length";
    PutText("Orders and more\r\nsecond line");
    EXPECT_TRUE(pm::SendMsg(e, EM_PASTE));
    EXPECT_EQ("Order", pm::WindowText(e)) << "the paste replaced the selection and was cut to the limit";
    EXPECT_TRUE(log.Is("the cut paste", {Notice(EN_CHANGE), Notice(EN_OVERFLOW)}));
    pm::SendMsg(e, EM_SETTEXTLIMIT, 40);
    pm::SetWindowText(e, "");
    PutText("one\ttwo\nthree");
    pm::SendMsg(e, EM_PASTE);
    EXPECT_EQ("one two", pm::WindowText(e)) << "the first line only, a tab as a blank";
}

TEST_F(EntryFieldTest, InsertAndOverwrite) {
    // Claim: the Insert key switches to overwriting, where a typed character
    // replaces the one under the caret (also at the text limit) and is added
    // at the end; EM_SETINSERTMODE answers the old mode.
    HWND e = Field("abcd");
    pm::SendMsg(e, EM_SETTEXTLIMIT, 4);
    Key(VK_HOME);
    Key(VK_INSERT);
    EXPECT_FALSE(pm::SendMsg(e, EM_QUERYINSERTMODE));
    Type("XY");
    EXPECT_EQ("XYcd", pm::WindowText(e)) << "overwritten at the limit";
    pm::SendMsg(e, EM_SETTEXTLIMIT, 10);
    Key(VK_END);
    Type("Z");
    EXPECT_EQ("XYcdZ", pm::WindowText(e)) << "at the end a character is added";
    EXPECT_FALSE(pm::SendMsg(e, EM_SETINSERTMODE, TRUE)) << "the old mode was overwrite";
    Key(VK_HOME);
    Type("-");
    EXPECT_EQ("-XYcdZ", pm::WindowText(e));
}

TEST_F(EntryFieldTest, ReadOnlyAndUnreadableFields) {
    // Claim: a read-only field refuses typing, deleting, cutting, clearing
    // and pasting but moves its caret and copies; an unreadable field takes
    // typing but never gives its text to the clipboard.
    struct Case {
        const char* name;
        ULONG style;
        bool edits, copies;
    } cases[] = {
        {"plain", ES_MARGIN, true, true},
        {"read-only", ES_READONLY, false, true},
        {"unreadable", ES_UNREADABLE, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = Field("secret", c.style);
        PutText("clip");
        pm::SendMsg(e, EM_SETSEL, pm::MPFromShorts(0, 3));
        EXPECT_EQ(c.copies ? TRUE : FALSE, pm::SendMsg(e, EM_COPY));
        EXPECT_EQ(c.copies ? "sec" : "clip", ClipText());
        Key(VK_END);
        Type("!");
        Key(VK_HOME);
        Key(VK_DELETE);
        EXPECT_EQ(c.edits ? "ecret!" : "secret", pm::WindowText(e));
        pm::SendMsg(e, EM_SETSEL, pm::MPFromShorts(0, 2));
        EXPECT_EQ(c.edits && c.copies ? TRUE : FALSE, pm::SendMsg(e, EM_CUT));
        EXPECT_EQ(c.edits ? TRUE : FALSE, pm::SendMsg(e, EM_PASTE));
        pm::SendMsg(e, EM_SETSEL, pm::MPFromShorts(0, 1));
        EXPECT_EQ(c.edits ? TRUE : FALSE, pm::SendMsg(e, EM_CLEAR));
        pm::DestroyWindow(e);
    }
    HWND e = Field("fixed");
    EXPECT_FALSE(pm::SendMsg(e, EM_SETREADONLY, TRUE));
    EXPECT_TRUE(pm::SendMsg(e, EM_QUERYREADONLY));
    Type("x");
    EXPECT_EQ("fixed", pm::WindowText(e)) << "EM_SETREADONLY makes it read-only";
}

TEST_F(EntryFieldTest, KeysItDoesNotUseReachTheOwner) {
    // Claim: Tab, Backtab, Enter, Esc, Up, Down, the page keys, function
    // keys and Alt and Ctrl letters go to the owner's WM_CHAR, so that a
    // dialog or a subclassing editor can act on them; the field's own keys
    // do not.
    HWND e = Field("text");
    log.Only({WM_CHAR});
    struct Case {
        USHORT vk;
        uint32_t ch;
        USHORT shifts;
        bool toOwner;
    } cases[] = {
        {VK_TAB, 9, 0, true},       {VK_BACKTAB, 9, KC_SHIFT, true}, {VK_NEWLINE, 13, 0, true},
        {VK_ENTER, 13, 0, true},    {VK_ESC, 27, 0, true},           {VK_UP, 0, 0, true},
        {VK_DOWN, 0, 0, true},      {VK_PAGEUP, 0, 0, true},         {VK_PAGEDOWN, 0, 0, true},
        {VK_F1 + 1, 0, 0, true},    {0, 'x', KC_ALT, true},          {0, 'c', KC_CTRL, true},
        {VK_LEFT, 0, 0, false},     {VK_HOME, 0, KC_SHIFT, false},   {0, 'q', 0, false},
        {VK_BACKSPACE, 8, 0, false},
    };
    for (const Case& c : cases) {
        Key(c.vk, c.ch, c.shifts);
        bool reached = false;
        for (const Recorded& r : log.entries())
            if (r.window == "owner" && pm::CharVKey(r.mp2) == c.vk && pm::CharCode(r.mp2) == c.ch &&
                !(pm::CharFlags(r.mp1) & KC_KEYUP))
                reached = true;
        EXPECT_EQ(c.toOwner, reached) << "key " << c.vk << " char " << c.ch;
        log.Clear();
    }
    EXPECT_EQ(e, pm::QueryFocus());
}

// An editor laid over a cell, as grids and property sheets make them: the
// program's object in the window word QWL_USER, a subclass procedure that
// turns Enter, and Left at the start of the text, into commands.
struct CellEditor {
    PFNWP old = nullptr;
    HWND grid = 0;
};

MRESULT CellEditorProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* ed = static_cast<CellEditor*>(pm::QueryWindowPtr(hwnd, QWL_USER));
    USHORT flags = pm::CharFlags(mp1);
    if (msg == WM_CHAR && (flags & KC_VIRTUALKEY) && !(flags & KC_KEYUP)) {
        USHORT vk = pm::CharVKey(mp2);
        bool atStart = pm::SendMsg(hwnd, EM_QUERYSEL) == pm::MPFromShorts(0, 0);
        if (vk == VK_NEWLINE || (vk == VK_LEFT && atStart)) {
            pm::SendMsg(ed->grid, WM_COMMAND, pm::MPFromShorts(vk == VK_NEWLINE ? 159 : 161, 0), 0);
            return 1;
        }
    }
    return ed->old(hwnd, msg, mp1, mp2);
}

TEST_F(EntryFieldTest, AnEditorSubclassSeesItsKeysFirst) {
    // Claim: the window word QWL_USER is the program's: an object bound
    // there and a subclass procedure that turns keys into commands leave the
    // field working; keys the subclass does not take still edit.
    HWND e = Field("ab");
    CellEditor ed;
    ed.grid = owner;
    ASSERT_TRUE(pm::SetWindowPtr(e, QWL_USER, &ed));
    ed.old = pm::SubclassWindow(e, CellEditorProc);
    log.Only({WM_COMMAND, WM_CHAR, WM_CONTROL});
    Key(VK_END);
    Type("c");
    Key(VK_LEFT);
    EXPECT_EQ("2..2", Sel(e)) << "Left inside the text moves the caret";
    Key(VK_HOME);
    Key(VK_LEFT);
    Key(VK_NEWLINE, 13);
    EXPECT_EQ("abc", pm::WindowText(e));
    EXPECT_TRUE(log.Is("commands instead of keys", {
        Notice(EN_CHANGE),
        {"owner", WM_COMMAND, sent | p1, pm::MPFromShorts(161, 0)},
        {"owner", WM_COMMAND, sent | p1, pm::MPFromShorts(159, 0)},
        {"owner", WM_CHAR, sent},   // the release of Enter
    }));
    pm::DestroyWindow(e);   // before the editor object goes
}

TEST_F(EntryFieldTest, ScrollsToKeepTheCaretInViewAndCountsCharacters) {
    // Claim: a field narrower than its text scrolls as the caret moves
    // (EN_SCROLL, EM_QUERYFIRSTCHAR) and back to the start with Home;
    // positions count characters, not bytes; the window text is cut at a
    // whole character; the focus changes are told.
    HWND e = Field("", ES_MARGIN, 80);
    Type("SELECT * FROM Orders");
    EXPECT_GT(pm::SendMsg(e, EM_QUERYFIRSTCHAR), 0) << "scrolled to the end";
    bool scrolled = false;
    for (const Recorded& r : log.entries()) scrolled |= pm::HiUShort(r.mp1) == EN_SCROLL;
    EXPECT_TRUE(scrolled) << "EN_SCROLL was sent";
    log.Clear();
    Key(VK_HOME);
    EXPECT_EQ(0, pm::SendMsg(e, EM_QUERYFIRSTCHAR));
    EXPECT_TRUE(log.Is("back to the start", {Notice(EN_SCROLL)}));

    pm::SetWindowText(e, "Grüße");
    pm::SendMsg(e, EM_SETSEL, pm::MPFromShorts(0, 3));
    pm::SendMsg(e, EM_COPY);
    EXPECT_EQ("Grü", ClipText());
    char buf[4];
    EXPECT_EQ(2, pm::QueryWindowText(e, sizeof buf, buf)) << "ü does not fit whole in three bytes";
    EXPECT_STREQ("Gr", buf);

    HWND other = Control(WC_BUTTON, "b", 0, 20, 100, 50, 20, 9);
    log.Clear();
    pm::SetFocus(other);
    pm::SetFocus(e);
    EXPECT_TRUE(log.Is("focus out and back", {Notice(EN_KILLFOCUS), Notice(EN_SETFOCUS)}));
}

TEST_F(EntryFieldTest, TheCaretBlinksWhileTheFieldHasTheFocus) {
    // Claim: with the focus the caret shows, hides after 500 ms of the clock
    // and shows again after 500 more; a key shows it at once and starts the
    // period again; without the focus there is no caret and no timer.
    HWND e = Field("abc");
    auto pixels = [&] { return Pixels(e, 2, 2, 60, 22); };
    std::vector<uint32_t> shown = pixels();
    now += 499;
    EXPECT_EQ(shown, pixels()) << "before the period";
    now += 1;
    std::vector<uint32_t> hidden = pixels();
    EXPECT_NE(shown, hidden) << "the caret hides";
    now += 500;
    EXPECT_EQ(shown, pixels()) << "and shows again";
    now += 500;
    EXPECT_EQ(hidden, pixels());
    Key(VK_END);
    std::vector<uint32_t> atEnd = pixels();
    EXPECT_NE(hidden, atEnd) << "a key shows the caret at once";
    now += 499;
    EXPECT_EQ(atEnd, pixels()) << "its period starts again";
    pm::SetFocus(owner);
    std::vector<uint32_t> unfocused = pixels();
    now += 500;
    EXPECT_EQ(unfocused, pixels()) << "no caret without the focus";
    EXPECT_FALSE(pm::StopTimer(hab, e, 1)) << "the blink timer stopped with the focus";
    pm::TakeLastError();
}

TEST_F(EntryFieldTest, UndoBringsBackTheTextBeforeTheLastEdit) {
    // Claim: Ctrl+Z, Alt+Backspace and EM_UNDO undo the user's last edit (a
    // run of typed characters is one edit; a delete or a paste another),
    // with the selection; undoing again redoes; text the program sets
    // leaves nothing to undo.
    HWND e = Field("");
    Type("Orders");
    Key(VK_BACKSPACE);
    EXPECT_EQ("Order", pm::WindowText(e));
    struct Step {
        const char* how;
        const char* text;
    } const steps[] = {{"Ctrl+Z", "Orders"}, {"Alt+Backspace", "Order"}, {"EM_UNDO", "Orders"}};
    for (const Step& st : steps) {
        std::string how = st.how;
        if (how == "Ctrl+Z") Key(0, 'z', KC_CTRL);
        else if (how == "Alt+Backspace") Key(VK_BACKSPACE, 0, KC_ALT);
        else EXPECT_EQ(TRUE, pm::SendMsg(e, EM_UNDO));
        Pump();
        EXPECT_EQ(st.text, pm::WindowText(e)) << st.how;
    }
    Key(0, 'z', KC_CTRL);   // back to "Order"
    Key(0, 'z', KC_CTRL);   // "Orders" again
    Key(VK_HOME);
    Key(VK_END, 0, KC_SHIFT);
    Type("x");
    EXPECT_EQ("x", pm::WindowText(e));
    Key(0, 'z', KC_CTRL);
    EXPECT_EQ("Orders", pm::WindowText(e)) << "typing over a selection undone";
    EXPECT_EQ("0..6", Sel(e)) << "with the selection it replaced";
    pm::SetWindowText(e, "set by the program");
    EXPECT_EQ(FALSE, pm::SendMsg(e, EM_UNDO)) << "nothing of the user's to undo";
    EXPECT_EQ("set by the program", pm::WindowText(e));
}

} // namespace
} // namespace pmtest
