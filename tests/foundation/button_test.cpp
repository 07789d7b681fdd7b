// The owner-drawn buttons: what their owner hears from clicks, keys, double
// clicks and BM_CLICK, the check state through text, the pressed look during
// the click's pause, focus marks that come and go without a trace, and what
// a push button's face shows.
#include "foundation/button.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gpi/gpibitmap.h"
#include "platform/pm/button.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "tests/foundation/ctltest.h"
#include "tests/support/focusmark.h"

namespace kvtest {
namespace {

constexpr ULONG kId = 301;

enum class Kind { Push, Toggle, Check, Radio };

struct Style {
    const char* name;
    Kind kind;
};
const Style kStyles[] = {
    {"push button", Kind::Push},
    {"toggle button", Kind::Toggle},
    {"check box", Kind::Check},
    {"radio button", Kind::Radio},
};

std::unique_ptr<KVWINDOW> Make(Kind kind) {
    switch (kind) {
    case Kind::Push: return std::make_unique<KVBUTTON>();
    case Kind::Toggle: return std::make_unique<KVTOGGLEBUTTON>();
    case Kind::Check: return std::make_unique<KVCHECKBOX>();
    default: return std::make_unique<KVRADIOBUTTON>();
    }
}

class ButtonTest : public ControlTest {
protected:
    // A button of the kind in the owner window, 80 by 24 (check boxes and
    // radio buttons 15 by 15).
    std::unique_ptr<KVWINDOW> Button(Kind kind, const char* text = "~Go") {
        auto b = Make(kind);
        bool small = kind == Kind::Check || kind == Kind::Radio;
        EXPECT_EQ(0, b->CreateChild(owner.hwnd, text, WS_VISIBLE, 20, 20, small ? 15 : 80,
                                    small ? 15 : 24, kId, owner.hwnd))
            << GetErrorText();
        Pump();
        owner.notes.clear();
        return b;
    }
    Note Clicked(const KVWINDOW& b) { return Control(kId, BN_CLICKED, pm::MPFromHwnd(b.hwnd)); }
    Note DoubleClicked(const KVWINDOW& b) {
        return Control(kId, BN_DBLCLICKED, pm::MPFromHwnd(b.hwnd));
    }
    Note Command() {
        return Note{WM_COMMAND, pm::MPFromShorts(kId, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 1)};
    }
    // What one click makes the owner hear.
    Note OneClick(Kind kind, const KVWINDOW& b) { return kind == Kind::Push ? Command() : Clicked(b); }
    long Checked(KVWINDOW& b) {
        MRESULT r = 0;
        b.SendMsg(BM_QUERYCHECK, 0, 0, &r);
        return static_cast<long>(r);
    }
};

TEST_F(ButtonTest, ClicksByMouseKeyAndMessageNotifyAsTheWindowSystemsButtons) {
    // Claim: for every kind, a mouse click, Space and BM_CLICK each make the
    // owner hear one notification (WM_COMMAND from the push button, BN_CLICKED
    // from the others); a double click adds a second click and, but for the
    // push button, BN_DBLCLICKED; Enter does nothing and no key reaches the
    // owner; all but the toggle button pause 150 ms for each click.
    for (const Style& s : kStyles) {
        SCOPED_TRACE(s.name);
        auto b = Button(s.kind);
        owner.keepChars = true;
        Click(b->hwnd, 5, 5);
        EXPECT_TRUE(Heard("a mouse click", {OneClick(s.kind, *b)}));
        EXPECT_EQ(b->hwnd, pm::QueryFocus()) << "the click took the focus";

        DoubleClick(b->hwnd, 5, 5);
        std::vector<Note> twice = {OneClick(s.kind, *b), OneClick(s.kind, *b)};
        if (s.kind != Kind::Push) twice.push_back(DoubleClicked(*b));
        EXPECT_TRUE(Heard("a double click", twice));

        Key(VK_SPACE, ' ');
        EXPECT_TRUE(Heard("Space", {OneClick(s.kind, *b)}));
        Key(VK_NEWLINE);
        Key(VK_TAB);
        EXPECT_TRUE(Heard("Enter and Tab are swallowed", {}));
        b->SendMsg(BM_CLICK, 0, 0);
        EXPECT_TRUE(Heard("BM_CLICK", {OneClick(s.kind, *b)}));

        std::vector<long> pauses;
        if (s.kind != Kind::Toggle) pauses.assign(5, KV_CLICK_PAUSE_MS);
        EXPECT_EQ(pauses, Pauses()) << "one pause a click: mouse, double click (2), Space, BM_CLICK";
        if (s.kind != Kind::Push) {
            EXPECT_EQ(1, Checked(*b)) << "five clicks leave it checked";
        }
        owner.keepChars = false;
        Pauses().clear();
    }
}

TEST_F(ButtonTest, TheCheckStateTravelsAsTextAndEveryChangeIsHeard) {
    // Claim: SetText reads its text as a number (non-zero checks; "", null
    // and text without a number clear), GetText and BM_QUERYCHECK agree with
    // it, and every BM_SETCHECK tells the owner, also when the state stays;
    // a click on a checked radio button clears it.
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {{"1", "1"}, {"1", "1"}, {"2.5", "1"}, {"-1", "1"}, {"0", "0"},
                 {"0.0", "0"}, {"7", "1"}, {"", "0"}, {"abc", "0"}, {nullptr, "0"}};
    for (const Style& s : kStyles) {
        if (s.kind == Kind::Push) continue;
        SCOPED_TRACE(s.name);
        auto b = Button(s.kind);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text ? c.text : "(null)");
            EXPECT_EQ(0, b->SetText(c.text));
            KVSTRING out;
            EXPECT_EQ(0, b->GetText(out));
            EXPECT_STREQ(c.value, out.Str()) << "the value read back";
            EXPECT_EQ(c.value[0] == '1' ? 1 : 0, Checked(*b)) << "BM_QUERYCHECK agrees";
            EXPECT_TRUE(Heard("SetText", {Clicked(*b)}));
        }
    }
    auto radio = Button(Kind::Radio);
    radio->SendMsg(BM_SETCHECK, 1, 0);
    owner.notes.clear();
    Click(radio->hwnd, 7, 7);
    EXPECT_EQ(0, Checked(*radio)) << "a click clears a checked radio button";
    EXPECT_TRUE(Heard("the click", {Clicked(*radio)}));
}

TEST_F(ButtonTest, AClickShowsThePressedFaceOnlyDuringItsPause) {
    // Claim: while the click's pause runs, a push button and a check box show
    // their pressed face (the dark shadow inside the left edge); before and
    // after it, the raised one (a white edge there); the push button's
    // command comes after the pause.
    for (Kind kind : {Kind::Push, Kind::Check}) {
        auto b = Button(kind);
        long x = 1, y = 7;   // inside the left edge of the face
        uint32_t raised = gpi::ColorRGB(CLR_WHITE), shadow = gpi::ColorRGB(CLR_DARKGRAY);
        EXPECT_EQ(raised, Pixel(b->hwnd, x, y)) << "the raised face before";
        std::vector<uint32_t> seen;
        size_t notesDuring = 99;
        DuringPause() = [&] {
            seen.push_back(Pixel(b->hwnd, x, y));
            notesDuring = owner.notes.size();
        };
        b->SendMsg(BM_CLICK, 0, 0);
        Pump();
        EXPECT_EQ(std::vector<uint32_t>{shadow}, seen) << "pressed while paused";
        EXPECT_EQ(0u, notesDuring) << "nothing is told before the pause ends";
        EXPECT_EQ(raised, Pixel(b->hwnd, x, y)) << "raised again";
        DuringPause() = nullptr;
    }
}

TEST_F(ButtonTest, TheButtonsColoursAreOnesTheWindowSystemReads) {
    // Claim: push and toggle buttons carry their black text on pale grey as
    // presentation parameters the window system reads.
    for (const Style& s : kStyles) {
        if (s.kind != Kind::Push && s.kind != Kind::Toggle) continue;
        auto b = Button(s.kind);
        EXPECT_EQ(CLR_BLACK, pm::QueryPresParamLong(b->hwnd, PP_FOREGROUNDCOLORINDEX, -99, QPF_NOINHERIT)) << s.name;
        EXPECT_EQ(CLR_PALEGRAY, pm::QueryPresParamLong(b->hwnd, PP_BACKGROUNDCOLORINDEX, -99, QPF_NOINHERIT)) << s.name;
    }
}

TEST_F(ButtonTest, FocusMarksComeAndGoWithoutATrace) {
    // Claim: for every kind, gaining the focus draws a mark, a repaint while
    // focused shows the same pixels, and losing the focus restores the
    // unfocused pixels exactly; checked buttons show their mark too.
    for (const Style& s : kStyles) {
        SCOPED_TRACE(s.name);
        auto b = Button(s.kind);
        for (const char* state : {"0", "1"}) {
            if (s.kind != Kind::Push) b->SetText(state);
            Pump();
            std::vector<uint32_t> plain = Pixels(b->hwnd);
            pm::SetFocus(b->hwnd);
            Pump();
            std::vector<uint32_t> focused = Pixels(b->hwnd);
            EXPECT_NE(plain, focused) << "a mark is drawn (state " << state << ")";
            b->RepaintNow();
            EXPECT_EQ(focused, Pixels(b->hwnd)) << "a repaint keeps the mark";
            pm::SetFocus(owner.hwnd);
            Pump();
            EXPECT_EQ(plain, Pixels(b->hwnd)) << "the mark goes without a trace";
        }
    }
}

TEST_F(ButtonTest, ThePushButtonsFocusMarkEnclosesTheCaptionWithoutTouchingIt) {
    // Claim: the dotted focus mark of a push button runs round its caption,
    // clear of every pixel of the letters (the last one too), for captions
    // of several widths and shapes.
    for (const char* caption : {"OK", "Cancel", "~Help", "Wy", "Apply all"}) {
        auto b = Make(Kind::Push);
        ASSERT_EQ(0, b->CreateChild(owner.hwnd, caption, WS_VISIBLE, 20, 20, 100, 30, kId, owner.hwnd));
        Pump();
        std::vector<uint32_t> plain = Pixels(b->hwnd);
        pm::SetFocus(b->hwnd);
        Pump();
        std::vector<uint32_t> focused = Pixels(b->hwnd);
        EXPECT_TRUE(tbytest::MarkEnclosesInk(plain, focused, 100, 30, gpi::ColorRGB(CLR_PALEGRAY), 3)) << caption;
        pm::SetFocus(owner.hwnd);
    }
}

TEST_F(ButtonTest, APaintCoversTheFacesCorners) {
    // Claim: the corner pixels that the face's outline leaves out are
    // painted in the background colour too, so they never keep what the
    // screen showed there before (a toolbar's tools over the desktop).
    for (Kind kind : {Kind::Push, Kind::Toggle}) {
        auto b = Button(kind);
        HPS hps = pm::GetPS(b->hwnd);
        gpi::FillRect(hps, RECTL{0, 0, 80, 24}, CLR_RED);
        pm::ReleasePS(hps);
        b->RepaintNow();
        for (POINTL p : {POINTL{0, 0}, POINTL{79, 0}, POINTL{0, 23}, POINTL{79, 23}})
            EXPECT_EQ(gpi::ColorRGB(CLR_PALEGRAY), Pixel(b->hwnd, p.x, p.y))
                << "corner " << p.x << "," << p.y;
    }
}

TEST_F(ButtonTest, ACheckBoxWiderThanItsSquareLeavesNothingOfWhatWasThere) {
    // Claim: a check box or radio button in a window larger than its
    // square (a form's control, 18 by 18) paints the rest of the window in
    // its background colour, so that a dialog closed over it leaves no trace.
    for (Kind kind : {Kind::Check, Kind::Radio}) {
        SCOPED_TRACE(kind == Kind::Check ? "check box" : "radio button");
        auto b = Make(kind);
        ASSERT_EQ(0, b->CreateChild(owner.hwnd, "", WS_VISIBLE, 20, 20, 30, 20, kId, owner.hwnd)) << GetErrorText();
        Pump();
        HPS hps = pm::GetPS(b->hwnd);
        gpi::FillRect(hps, RECTL{0, 0, 30, 20}, CLR_RED);
        pm::ReleasePS(hps);
        b->RepaintNow();
        for (POINTL p : {POINTL{29, 19}, POINTL{20, 10}, POINTL{0, 0}, POINTL{16, 19}})
            EXPECT_EQ(gpi::ColorRGB(CLR_PALEGRAY), Pixel(b->hwnd, p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST_F(ButtonTest, CheckedBoxesShowTheirMarks) {
    // Claim: a checked check box draws its tick in the foreground colour
    // through the square's centre line, a checked radio button its dot at
    // the centre; cleared, neither shows.
    struct Mark {
        Kind kind;
        long x, y;   // a pixel of the mark (window coordinates, 15 high)
    } marks[] = {{Kind::Check, 7, 4}, {Kind::Radio, 7, 7}};
    for (const Mark& m : marks) {
        auto b = Button(m.kind);
        EXPECT_NE(gpi::ColorRGB(CLR_BLACK), Pixel(b->hwnd, m.x, m.y)) << "cleared";
        b->SetText("1");
        Pump();
        EXPECT_EQ(gpi::ColorRGB(CLR_BLACK), Pixel(b->hwnd, m.x, m.y)) << "checked";
    }
}

TEST_F(ButtonTest, APushButtonShowsItsCaptionOrItsBitmapCentredAndCut) {
    // Claim: with both a caption and a bitmap only the caption shows; a
    // bitmap narrower and lower than the content rectangle is centred in it;
    // a wider one starts at the rectangle's left edge and is cut at its
    // right; a new window text becomes the caption.
    auto RedBitmap = [](long cx, long cy) {
        HBITMAP bmp = gpi::CreateBitmap(cx, cy);
        HPS hps = gpi::CreateMemoryPS(bmp);
        gpi::FillRect(hps, RECTL{0, 0, static_cast<int32_t>(cx), static_cast<int32_t>(cy)}, CLR_RED);
        gpi::DestroyPS(hps);
        return bmp;
    };
    HBITMAP small = RedBitmap(10, 10), wide = RedBitmap(60, 10);
    uint32_t red = gpi::ColorRGB(CLR_RED);
    struct Case {
        const char* name;
        const char* text;
        HBITMAP bitmap;
        long redX, redY;     // pixels that must be red (window coordinates)
        long plainX, plainY; // and one that must not
    } cases[] = {
        // 40 by 30: the content rectangle is (3, 3)-(36, 26); a bitmap 10
        // high lies from y 10 to 19.
        {"caption and bitmap", "A", small, -1, -1, 19, 14},
        {"narrow bitmap, left edge", nullptr, small, 15, 10, 14, 10},
        {"narrow bitmap, top right corner", nullptr, small, 24, 19, 24, 20},
        {"wide bitmap, left edge", nullptr, wide, 3, 10, 2, 10},
        {"wide bitmap, cut at the right", nullptr, wide, 36, 10, 37, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVBUTTON b;
        b.bitmap = c.bitmap;
        ASSERT_EQ(0, b.CreateChild(owner.hwnd, c.text, WS_VISIBLE, 20, 20, 40, 30, kId, owner.hwnd));
        Pump();
        if (c.redX >= 0) {
            EXPECT_EQ(red, Pixel(b.hwnd, c.redX, c.redY));
        }
        EXPECT_NE(red, Pixel(b.hwnd, c.plainX, c.plainY));
        if (c.text) {
            bool anyRed = false;
            for (uint32_t p : Pixels(b.hwnd)) anyRed = anyRed || p == red;
            EXPECT_FALSE(anyRed) << "the caption hides the bitmap";
        }
    }
    KVBUTTON b;
    ASSERT_EQ(0, b.CreateChild(owner.hwnd, "Old", WS_VISIBLE, 20, 20, 80, 24, kId, owner.hwnd));
    Pump();
    std::vector<uint32_t> before = Pixels(b.hwnd);
    EXPECT_EQ(0, b.SetText("Newer"));
    Pump();
    EXPECT_STREQ("Newer", b.text.Str()) << "the caption follows the window text";
    EXPECT_NE(before, Pixels(b.hwnd)) << "and is painted";
    gpi::DeleteBitmap(small);
    gpi::DeleteBitmap(wide);
}

} // namespace
} // namespace kvtest
