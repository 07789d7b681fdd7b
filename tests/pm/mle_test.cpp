// The multi-line entry field: typing and keys, selection by mouse, word
// wrap and scrolling, the text limit, import and export formats, and the
// notifications its owner receives.
#include <cstring>

#include "platform/gpi/gpifont.h"
#include "platform/pm/ctlsupport.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/mle.h"
#include "platform/pm/scrollbar.h"
#include "platform/pm/pmpresparam.h"
#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

constexpr USHORT kId = 42;

class MleTest : public ControlTest {
protected:
    HWND MakeMle(ULONG style, LONG cx = 300, LONG cy = 120, const char* text = "") {
        HWND h = pm::CreateWindow(owner, WC_MLE, text, WS_VISIBLE | style, 10, 10, cx, cy, owner, HWND_TOP,
                                  kId);
        log.Watch(h, "mle");
        return h;
    }
    static long Sel(HWND h, MPARAM which) { return static_cast<long>(pm::SendMsg(h, MLM_QUERYSEL, which)); }
};

TEST_F(MleTest, TypingChangesTheTextAndTellsTheOwnerEachTime) {
    // Claim: typed characters and Enter enter the text at the caret; every
    // change reaches the owner as MLN_CHANGE with the field's handle; the
    // focus arriving is reported first.
    HWND mle = MakeMle(MLS_BORDER);
    log.Only({WM_CONTROL});
    pm::SetFocus(mle);
    pm::InjectText("ab\nc");
    Pump();
    MPARAM h = pm::MPFromHwnd(mle);
    EXPECT_TRUE(log.Is("typing into the field", {
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, MLN_SETFOCUS), h},
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, MLN_CHANGE), h},
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, MLN_CHANGE), h},
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, MLN_CHANGE), h},
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, MLN_CHANGE), h},
    }));
    EXPECT_EQ("ab\nc", pm::WindowText(mle)) << "Enter makes a line feed";
    EXPECT_EQ(4, Sel(mle, MLFQS_CURSORSEL)) << "the caret follows the text";
    EXPECT_TRUE(pm::SendMsg(mle, MLM_QUERYCHANGED)) << "typing marks the text changed";
    EXPECT_EQ(2, pm::SendMsg(mle, MLM_QUERYLINECOUNT));
}

TEST_F(MleTest, EditingKeys) {
    // Claim: the caret and selection keys move and extend as a user expects,
    // and deleting keys remove the selection or one character.
    struct Case {
        const char* name;
        const char* text;
        long anchor, cursor;
        std::vector<std::pair<USHORT, unsigned>> keys;
        const char* typed;      // typed after the keys (may be empty)
        const char* expected;
        long caret;
    };
    const Case cases[] = {
        {"Backspace deletes before the caret", "hello", 5, 5, {{VK_BACKSPACE, 0}}, "", "hell", 4},
        {"Delete deletes after the caret", "hello", 0, 0, {{VK_DELETE, 0}}, "", "ello", 0},
        {"Shift+Home selects to the line start, typing replaces it", "one\ntwo", 7, 7,
         {{VK_HOME, KC_SHIFT}}, "X", "one\nX", 5},
        {"Ctrl+Home goes to the start of the text", "one\ntwo", 6, 6, {{VK_HOME, KC_CTRL}}, "<", "<one\ntwo", 1},
        {"Ctrl+Left moves by words", "alpha beta", 10, 10, {{VK_LEFT, KC_CTRL}}, "_", "alpha _beta", 7},
        {"Up keeps the column", "abcdef\nxy\nabcdef", 15, 15, {{VK_UP, 0}, {VK_UP, 0}}, "|",
         "abcde|f\nxy\nabcdef", 6},
        {"Down on the last line stays there", "ab\ncd", 4, 4, {{VK_DOWN, 0}}, "!", "ab\nc!d", 5},
        {"Shift+Right then Delete removes the selection", "abc", 0, 0,
         {{VK_RIGHT, KC_SHIFT}, {VK_RIGHT, KC_SHIFT}, {VK_DELETE, 0}}, "", "c", 0},
        {"Right collapses a selection to its end", "abc", 0, 2, {{VK_RIGHT, 0}}, "*", "ab*c", 3},
        {"End goes to the end of the line", "abc\ndef", 0, 0, {{VK_END, 0}}, ".", "abc.\ndef", 4},
        {"Insert switches to overwriting", "abc", 0, 0, {{VK_INSERT, 0}}, "XY", "XYc", 2},
        {"Backspace at the start does nothing", "abc", 0, 0, {{VK_BACKSPACE, 0}}, "", "abc", 0},
    };
    for (const Case& c : cases) {
        HWND mle = MakeMle(0, 300, 120, c.text);
        pm::SendMsg(mle, MLM_SETSEL, c.anchor, c.cursor);
        pm::SetFocus(mle);
        for (auto [vk, mods] : c.keys) Key(vk, 0, mods);
        pm::InjectText(c.typed);
        Pump();
        EXPECT_EQ(c.expected, pm::WindowText(mle)) << c.name;
        EXPECT_EQ(c.caret, Sel(mle, MLFQS_CURSORSEL)) << c.name;
        pm::DestroyWindow(mle);
    }
}

TEST_F(MleTest, TabAndEnterFollowTheStyle) {
    // Claim: Tab is text unless MLS_IGNORETAB, and then goes to the owner as
    // dialogs need; Enter is a line break unless the field is read-only;
    // Shift+Tab and Esc always go to the owner.
    struct Case {
        ULONG style;
        USHORT vk;
        unsigned mods;
        const char* text;      // the text afterwards
        bool ownerGetsKey;
    };
    const Case cases[] = {
        {0, VK_TAB, 0, "\t", false},
        {MLS_IGNORETAB, VK_TAB, 0, "", true},
        {0, VK_TAB, KC_SHIFT, "", true},
        {0, VK_NEWLINE, 0, "\n", false},
        {0, VK_ENTER, 0, "\n", false},
        {MLS_READONLY, VK_NEWLINE, 0, "", true},
        {0, VK_ESC, 0, "", true},
    };
    for (const Case& c : cases) {
        HWND mle = MakeMle(c.style);
        pm::SetFocus(mle);
        Pump();
        log.Only({WM_CHAR});
        Key(c.vk, c.vk == VK_TAB ? '\t' : c.vk == VK_ESC ? 0x1B : c.vk == VK_SPACE ? ' ' : '\r', c.mods);
        Pump();
        bool ownerGot = false;
        for (const auto& e : log.entries())
            if (e.window == "owner" && !(pm::CharFlags(e.mp1) & KC_KEYUP) && pm::CharVKey(e.mp2) == c.vk)
                ownerGot = true;
        log.Clear();
        std::string what = "style " + std::to_string(c.style) + " key " + std::to_string(c.vk);
        EXPECT_EQ(c.text, pm::WindowText(mle)) << what;
        EXPECT_EQ(c.ownerGetsKey, ownerGot) << what;
        pm::DestroyWindow(mle);
    }
}

TEST_F(MleTest, MouseSelectsByClickDragAndDoubleClick) {
    // Claim: a click puts the caret at the character under the pointer, a
    // drag selects up to where the button is released, a double click
    // selects the word under the pointer.
    HWND mle = MakeMle(0, 300, 120, "first line\nsecond words here");
    pm::ctl::LineMetrics lm = pm::ctl::WindowLineMetrics(mle);
    // The text starts two pixels inside the field; line 2 is one line lower.
    auto xOf = [&](const char* prefix) {
        HPS hps = pm::GetPS(mle);
        pm::SetControlFont(mle, hps);
        POINTL box[TXTBOX_COUNT];
        gpi::QueryTextBox(hps, prefix, box);
        pm::ReleasePS(hps);
        return 2 + box[TXTBOX_CONCAT].x;
    };
    LONG top = 120 - 2;
    LONG line1 = top - lm.height / 2, line2 = top - lm.height - lm.height / 2;
    POINTL at = At(mle, xOf("first") + 1, line1);
    pm::InjectClick(1, at.x, at.y, 1000);
    Pump();
    EXPECT_EQ(pm::QueryFocus(), mle) << "a click gives the field the focus";
    EXPECT_EQ(5, Sel(mle, MLFQS_CURSORSEL)) << "the caret lands before the blank after 'first'";
    EXPECT_EQ(5, Sel(mle, MLFQS_ANCHORSEL));

    POINTL to = At(mle, xOf("second") + 1, line2);
    pm::InjectButton(1, TRUE, at.x, at.y, 3000);
    pm::InjectMouseMove(to.x, to.y, 3100);
    pm::InjectButton(1, FALSE, to.x, to.y, 3200);
    Pump();
    EXPECT_EQ(5, Sel(mle, MLFQS_ANCHORSEL)) << "the drag starts where the button went down";
    EXPECT_EQ(17, Sel(mle, MLFQS_CURSORSEL)) << "and ends after 'second'";
    EXPECT_EQ(0u, pm::QueryCapture()) << "the release ends the capture";

    POINTL word = At(mle, xOf("second wo"), line2);
    pm::InjectClick(1, word.x, word.y, 6000);
    pm::InjectClick(1, word.x, word.y, 6100);
    Pump();
    EXPECT_EQ(18, Sel(mle, MLFQS_MINSEL)) << "the double click selects 'words'";
    EXPECT_EQ(23, Sel(mle, MLFQS_MAXSEL));
}

TEST_F(MleTest, WordWrapBreaksAtBlanksAndFollowsTheWidth) {
    // Claim: with word wrap a line longer than the field breaks after the
    // last blank that fits, a word longer than a line breaks at the edge,
    // and widening the field joins the lines again; without wrap the field
    // keeps one line and scrolls sideways to the caret.
    HWND mle = MakeMle(MLS_WORDWRAP, 300, 200, "");
    HPS hps = pm::GetPS(mle);
    pm::SetControlFont(mle, hps);
    POINTL box[TXTBOX_COUNT];
    gpi::QueryTextBox(hps, "alpha beta", box);
    LONG fits = box[TXTBOX_CONCAT].x;
    gpi::QueryTextBox(hps, "abc", box);
    LONG shortWidth = box[TXTBOX_CONCAT].x;
    pm::ReleasePS(hps);
    pm::SetWindowPos(mle, 0, 0, 0, fits + 4 + 3, 200, SWP_SIZE);
    pm::SetWindowText(mle, "alpha beta gamma");
    EXPECT_EQ(2, pm::SendMsg(mle, MLM_QUERYLINECOUNT)) << "'alpha beta' fits, 'gamma' wraps";
    EXPECT_EQ(11, pm::SendMsg(mle, MLM_CHARFROMLINE, 1)) << "the second line starts with 'gamma'";
    EXPECT_EQ(1, pm::SendMsg(mle, MLM_LINEFROMCHAR, 11));

    pm::SetWindowText(mle, "abcdefghij");
    pm::SetWindowPos(mle, 0, 0, 0, shortWidth + 4 + 1, 200, SWP_SIZE);
    EXPECT_GE(pm::SendMsg(mle, MLM_QUERYLINECOUNT), 3) << "a long word breaks at the edge";
    EXPECT_EQ(3, pm::SendMsg(mle, MLM_CHARFROMLINE, 1)) << "three characters fit a line";

    pm::SetWindowPos(mle, 0, 0, 0, 400, 200, SWP_SIZE);
    EXPECT_EQ(1, pm::SendMsg(mle, MLM_QUERYLINECOUNT)) << "a wider field joins the lines";

    pm::SendMsg(mle, MLM_SETWRAP, FALSE);
    pm::SetWindowPos(mle, 0, 0, 0, shortWidth + 4 + 1, 200, SWP_SIZE);
    EXPECT_EQ(1, pm::SendMsg(mle, MLM_QUERYLINECOUNT)) << "without wrap a line stays one line";
}

TEST_F(MleTest, CaretMovesScrollTheFieldAndTellTheOwner) {
    // Claim: moving the caret below the last line shown scrolls the field
    // (MLN_VSCROLL); the first character shown follows; MLM_SETFIRSTCHAR
    // scrolls as the program asks.
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";
    HWND mle = MakeMle(0, 200, 60, text.c_str());
    pm::SetFocus(mle);
    Pump();
    log.Only({WM_CONTROL});
    Key(VK_END, 0, KC_CTRL);
    Pump();
    EXPECT_TRUE(log.Is("the caret goes to the end", {
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, MLN_VSCROLL)},
    }));
    long first = static_cast<long>(pm::SendMsg(mle, MLM_QUERYFIRSTCHAR));
    EXPECT_GT(first, 0) << "the field scrolled down";
    EXPECT_EQ(0, pm::SendMsg(mle, MLM_CHARFROMLINE, pm::SendMsg(mle, MLM_LINEFROMCHAR, first)) - first)
        << "the first character shown starts a line";
    pm::SendMsg(mle, MLM_SETFIRSTCHAR, 0);
    EXPECT_EQ(0, pm::SendMsg(mle, MLM_QUERYFIRSTCHAR));
    long lastLine = static_cast<long>(pm::SendMsg(mle, MLM_QUERYLINECOUNT)) - 1;
    long rows = (60 - 4) / pm::ctl::WindowLineMetrics(mle).height;
    Key(VK_PAGEUP);
    Pump();
    EXPECT_EQ(lastLine - (rows - 1),
              pm::SendMsg(mle, MLM_LINEFROMCHAR, pm::SendMsg(mle, MLM_QUERYSEL, MLFQS_CURSORSEL)))
        << "Page Up moves the caret one page less a line";
}

TEST_F(MleTest, TheTextLimitHoldsTheUserNotTheProgram) {
    // Claim: typing past the limit adds nothing and tells the owner
    // (MLN_OVERFLOW); text the program sets is kept whole, so a stored value
    // longer than the limit is never cut; deleting still works.
    HWND mle = MakeMle(0);
    pm::SendMsg(mle, MLM_SETTEXTLIMIT, 3);
    EXPECT_EQ(3, pm::SendMsg(mle, MLM_QUERYTEXTLIMIT));
    pm::SetFocus(mle);
    Pump();
    log.Only({WM_CONTROL});
    pm::InjectText("abcd");
    Pump();
    EXPECT_EQ("abc", pm::WindowText(mle));
    EXPECT_TRUE(log.Is("the fourth character overflows", {
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, MLN_CHANGE)},
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, MLN_CHANGE)},
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, MLN_CHANGE)},
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, MLN_OVERFLOW)},
    }));
    pm::SetWindowText(mle, "a stored value");
    EXPECT_EQ("a stored value", pm::WindowText(mle)) << "the program's text is not cut";
    pm::SendMsg(mle, MLM_SETSEL, -1, -1);
    Key(VK_BACKSPACE);
    pm::InjectText("x");
    Pump();
    EXPECT_EQ("a stored valu", pm::WindowText(mle)) << "deleting works, typing stays refused";
}

TEST_F(MleTest, ImportAndExportTranslateLineBreaksByFormat) {
    // Claim: export writes whole characters and whole line breaks in the
    // format chosen (CR LF or LF) and says where it stopped; import takes any
    // line break in the CR LF format and inserts at the point given; the
    // window text always has line feeds.
    HWND mle = MakeMle(0);
    char buf[64];
    pm::SendMsg(mle, MLM_SETIMPORTEXPORT, pm::MPFromPtr(buf), sizeof buf);
    const char in[] = "ein\r\nzwei\rdrei\nvier";
    std::memcpy(buf, in, sizeof in - 1);
    LONG ipt = 0;
    EXPECT_EQ(18, pm::SendMsg(mle, MLM_IMPORT, pm::MPFromPtr(&ipt), sizeof in - 1));
    EXPECT_EQ(18, ipt) << "the insertion point moves past the text";
    EXPECT_EQ("ein\nzwei\ndrei\nvier", pm::WindowText(mle));

    struct Case {
        MPARAM format;
        ULONG bufSize;
        const char* bytes;
        LONG next;      // the first character not exported
    };
    const Case cases[] = {
        {MLFIE_CFTEXT, 64, "ein\r\nzwei\r\ndrei\r\nvier", 18},
        {MLFIE_NOTRANS, 64, "ein\nzwei\ndrei\nvier", 18},
        {MLFIE_CFTEXT, 4, "ein", 3},   // the line break does not fit whole
        {MLFIE_NOTRANS, 4, "ein\n", 4},
    };
    for (const Case& c : cases) {
        pm::SendMsg(mle, MLM_FORMAT, c.format);
        pm::SendMsg(mle, MLM_SETIMPORTEXPORT, pm::MPFromPtr(buf), c.bufSize);
        LONG start = 0, count = 18;
        MRESULT n = pm::SendMsg(mle, MLM_EXPORT, pm::MPFromPtr(&start), pm::MPFromPtr(&count));
        std::string what = "format " + std::to_string(c.format) + " buffer " + std::to_string(c.bufSize);
        EXPECT_EQ(c.bytes, std::string(buf, static_cast<size_t>(n))) << what;
        EXPECT_EQ(c.next, start) << what;
        EXPECT_EQ(18 - c.next, count) << what;
    }
    pm::SendMsg(mle, MLM_FORMAT, MLFIE_CFTEXT);
    EXPECT_EQ(21, pm::SendMsg(mle, MLM_QUERYFORMATTEXTLENGTH, 0, -1)) << "three line breaks of two bytes";

    // A character of several bytes that does not fit whole stays behind.
    pm::SetWindowText(mle, "aé");
    pm::SendMsg(mle, MLM_SETIMPORTEXPORT, pm::MPFromPtr(buf), 2);
    LONG start = 0, count = 2;
    EXPECT_EQ(1, pm::SendMsg(mle, MLM_EXPORT, pm::MPFromPtr(&start), pm::MPFromPtr(&count)));
    EXPECT_EQ(1, start);
}

TEST_F(MleTest, ProgramEditsKeepTheSelectionInPlace) {
    // Claim: MLM_INSERT replaces the selection and leaves the caret after the
    // new text; MLM_DELETE and imports elsewhere move the selection with the
    // text around it; positions count characters, not bytes.
    HWND mle = MakeMle(0, 300, 120, "grüße welt");
    EXPECT_EQ(10, pm::SendMsg(mle, MLM_QUERYTEXTLENGTH)) << "ü and ß are one character each";
    pm::SendMsg(mle, MLM_SETSEL, 6, 10);
    EXPECT_EQ(4, pm::SendMsg(mle, MLM_INSERT, pm::MPFromPtr("Welt")));
    EXPECT_EQ("grüße Welt", pm::WindowText(mle));
    EXPECT_EQ(10, Sel(mle, MLFQS_CURSORSEL));
    pm::SendMsg(mle, MLM_SETSEL, 6, 10);
    EXPECT_EQ(2, pm::SendMsg(mle, MLM_DELETE, 0, 2));
    EXPECT_EQ("üße Welt", pm::WindowText(mle));
    EXPECT_EQ(4, Sel(mle, MLFQS_MINSEL)) << "the selection moved with 'Welt'";
    EXPECT_EQ(8, Sel(mle, MLFQS_MAXSEL));
    EXPECT_EQ(4, pm::SendMsg(mle, MLM_CLEAR));
    EXPECT_EQ("üße ", pm::WindowText(mle));
}

TEST_F(MleTest, ReadOnlyRefusesTypingButNotTheProgram) {
    // Claim: a read-only field ignores typed text and deleting keys, moves its
    // caret still, and takes text from the program.
    HWND mle = MakeMle(MLS_READONLY, 300, 120, "fixed");
    EXPECT_TRUE(pm::SendMsg(mle, MLM_QUERYREADONLY));
    pm::SetFocus(mle);
    pm::InjectText("x");
    Key(VK_BACKSPACE);
    Key(VK_HOME);
    Pump();
    EXPECT_EQ("fixed", pm::WindowText(mle));
    EXPECT_EQ(0, Sel(mle, MLFQS_CURSORSEL)) << "Home still moves the caret";
    EXPECT_EQ(1, pm::SendMsg(mle, MLM_INSERT, pm::MPFromPtr("!")));
    EXPECT_EQ("!fixed", pm::WindowText(mle));
    EXPECT_TRUE(pm::SendMsg(mle, MLM_SETREADONLY, FALSE)) << "the reply is the previous state";
    pm::InjectText("y");
    Pump();
    EXPECT_EQ("!yfixed", pm::WindowText(mle));
}

TEST_F(MleTest, AnOwnerMayDestroyTheFieldWhenItChanges) {
    // Claim: the field does not touch itself after telling its owner of a
    // change, so an owner that destroys it in reply is safe.
    HWND mle = MakeMle(0);
    g_behaviour = [&](HWND h, ULONG msg, MPARAM mp1, MPARAM, MRESULT* reply) {
        if (h == owner && msg == WM_CONTROL && pm::HiUShort(mp1) == MLN_CHANGE) {
            pm::DestroyWindow(mle);
            *reply = 0;
            return true;
        }
        return false;
    };
    pm::SetFocus(mle);
    pm::InjectText("ab");
    Pump();
    EXPECT_FALSE(pm::IsWindow(mle)) << "the owner destroyed the field on its first change";
}

TEST_F(MleTest, PaintsTextSelectionAndCaret) {
    // Claim: the text is drawn in the foreground colour on the background
    // colour, the selection in the highlight colours, the caret while the
    // field has the focus.
    HWND mle = MakeMle(0, 200, 40, "WWWW");
    LONG back = CLR_YELLOW;
    pm::SetPresParam(mle, PP_BACKGROUNDCOLORINDEX, sizeof back, &back);
    pm::SendMsg(mle, MLM_SETSEL, 0, 2);
    pm::SetFocus(mle);
    Pump();
    POINTL in = At(mle, 150, 20);
    EXPECT_EQ(gpi::ColorRGB(CLR_YELLOW), pm::QueryDesktopPixel(in.x, in.y)) << "background";
    pm::ctl::LineMetrics lm = pm::ctl::WindowLineMetrics(mle);
    POINTL sel = At(mle, 3, 40 - 2 - lm.height + 1);
    EXPECT_EQ(gpi::ColorRGB(CLR_DARKBLUE), pm::QueryDesktopPixel(sel.x, sel.y)) << "the selection's background";
}

} // namespace
} // namespace pmtest

namespace pmtest {
namespace {

TEST_F(MleTest, ClipboardKeysAndMessages) {
    // Claim: Ctrl+Insert copies the selection, Shift+Delete cuts it and
    // Shift+Insert pastes with its line breaks; a paste is held to the text
    // limit like typing (the rest left out, MLN_OVERFLOW); a read-only field
    // copies but neither cuts nor pastes.
    HWND mle = MakeMle(0, 300, 120, "one\ntwo three");
    pm::SetFocus(mle);
    pm::SendMsg(mle, MLM_SETSEL, 0, 7);
    Key(VK_INSERT, 0, KC_CTRL);
    pm::SendMsg(mle, MLM_SETSEL, -1, -1);
    Key(VK_INSERT, 0, KC_SHIFT);
    EXPECT_EQ("one\ntwo threeone\ntwo", pm::WindowText(mle)) << "copied and pasted at the end";
    pm::SendMsg(mle, MLM_SETSEL, 4, 8);
    Key(VK_DELETE, 0, KC_SHIFT);
    EXPECT_EQ("one\nthreeone\ntwo", pm::WindowText(mle)) << "'two ' was cut";
    ASSERT_TRUE(pm::OpenClipbrd(hab));
    std::string clip;
    pm::QueryClipbrdData(hab, CF_TEXT, &clip);
    pm::EmptyClipbrd(hab);
    const char crlf[] = "A\r\nB";
    pm::SetClipbrdData(hab, CF_TEXT, crlf, sizeof crlf);
    pm::CloseClipbrd(hab);
    EXPECT_STREQ("two ", clip.c_str());

    pm::SendMsg(mle, MLM_SETSEL, 0, 0);
    EXPECT_TRUE(pm::SendMsg(mle, MLM_PASTE));
    EXPECT_EQ("A\nBone\nthreeone\ntwo", pm::WindowText(mle)) << "CR LF pasted as one line break";

    pm::SetWindowText(mle, "xy");
    pm::SendMsg(mle, MLM_SETTEXTLIMIT, 4);
    pm::SendMsg(mle, MLM_SETSEL, 2, 2);
    log.Only({WM_CONTROL});
    pm::SendMsg(mle, MLM_PASTE);
    EXPECT_EQ("xyA\n", pm::WindowText(mle)) << "as much as the limit lets in";
    EXPECT_TRUE(log.Is("the paste overflowed", {
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, MLN_OVERFLOW)},
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, MLN_CHANGE)},
    }));

    pm::SendMsg(mle, MLM_SETREADONLY, TRUE);
    pm::SendMsg(mle, MLM_SETSEL, 0, 2);
    EXPECT_TRUE(pm::SendMsg(mle, MLM_COPY));
    EXPECT_FALSE(pm::SendMsg(mle, MLM_CUT));
    EXPECT_FALSE(pm::SendMsg(mle, MLM_PASTE));
    EXPECT_EQ("xyA\n", pm::WindowText(mle)) << "a read-only field keeps its text";
}

TEST_F(MleTest, ScrollBarsMoveTheViewNotTheCaret) {
    // Claim: with MLS_VSCROLL the field has a vertical scroll bar whose
    // arrows move the lines shown while the caret stays; the bar shows where
    // the view stands; after the click the field has the focus.
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\n";
    HWND mle = MakeMle(MLS_VSCROLL | MLS_BORDER, 200, 80, text.c_str());
    HWND bar = pm::WindowFromID(mle, 1);
    ASSERT_NE(0u, bar) << "the vertical scroll bar";
    EXPECT_EQ(WC_SCROLLBAR, pm::QueryClassName(bar));
    SWP swp{};
    pm::QueryWindowPos(bar, &swp);
    EXPECT_EQ(200 - 1, swp.x + swp.cx) << "along the right edge, inside the border";
    pm::SendMsg(mle, MLM_SETSEL, 3, 3);
    Pump();
    log.Only({WM_CONTROL});
    Click(bar, swp.cx / 2, 3);   // the down arrow
    EXPECT_TRUE(log.Is("one line down", {
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, MLN_VSCROLL)},
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, MLN_SETFOCUS)},
    }));
    long first = static_cast<long>(pm::SendMsg(mle, MLM_QUERYFIRSTCHAR));
    EXPECT_EQ(pm::SendMsg(mle, MLM_CHARFROMLINE, 1), first) << "the second line is the first shown";
    EXPECT_EQ(3, pm::SendMsg(mle, MLM_QUERYSEL, MLFQS_CURSORSEL)) << "the caret stays";
    EXPECT_EQ(1, pm::SendMsg(bar, SBM_QUERYPOS)) << "the bar follows the view";
    EXPECT_EQ(mle, pm::QueryFocus()) << "the field has the focus after the click on its bar";
}

TEST_F(MleTest, UndoBringsBackTheTextBeforeTheLastEdit) {
    // Claim: Ctrl+Z, Alt+Backspace and MLM_UNDO undo the user's last edit (a
    // run of typed characters on one line is one edit, Enter and a delete
    // each another); undoing again redoes; the program's change ends undo.
    HWND m = Control(WC_MLE, "", 0, 20, 20, 300, 120);
    pm::SetFocus(m);
    Pump();
    Type("first");
    Key(VK_NEWLINE, '\r');
    Type("second");
    Key(VK_BACKSPACE);
    EXPECT_EQ("first\nsecon", pm::WindowText(m));
    Key(0, 'z', KC_CTRL);
    EXPECT_EQ("first\nsecond", pm::WindowText(m)) << "the delete undone";
    Key(VK_BACKSPACE, 0, KC_ALT);
    EXPECT_EQ("first\nsecon", pm::WindowText(m)) << "undone again: redone";
    Key(0, 'z', KC_CTRL);
    EXPECT_EQ(TRUE, pm::SendMsg(m, MLM_UNDO));
    EXPECT_EQ("first\nsecon", pm::WindowText(m)) << "MLM_UNDO redoes the delete";
    pm::SendMsg(m, MLM_INSERT, pm::MPFromPtr("!"));
    EXPECT_EQ(FALSE, pm::SendMsg(m, MLM_UNDO)) << "the program's insert ends what can be undone";
}

} // namespace
} // namespace pmtest
