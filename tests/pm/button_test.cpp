// The button control: clicks by mouse, Space and BM_CLICK with the owner's
// notifications, automatic check boxes and radio groups, and the keys a
// button leaves to its owner.
#include "platform/pm/button.h"

#include <algorithm>
#include <vector>

#include "tests/pm/ctlfixture.h"
#include "tests/support/focusmark.h"

namespace pmtest {
namespace {

class ButtonTest : public ControlTest {};

struct KindCase {
    const char* name;
    ULONG style;
    bool autoChecks;    // the click checks it (from unchecked)
    bool isPush;
};

const KindCase kKinds[] = {
    {"push button", BS_PUSHBUTTON, false, true},
    {"check box", BS_CHECKBOX, false, false},
    {"auto check box", BS_AUTOCHECKBOX, true, false},
    {"radio button", BS_RADIOBUTTON, false, false},
    {"auto radio button", BS_AUTORADIOBUTTON, true, false},
};

// What the owner hears of one click.
MsgRow Clicked(const KindCase& k) {
    if (k.isPush) return MsgRow{"owner", WM_COMMAND, sent | p1 | p2, pm::MPFromShorts(7, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0)};
    return Notice(BN_CLICKED);
}

TEST_F(ButtonTest, EachWayOfClickingNotifiesTheOwnerOnce) {
    // Claim: a mouse click, Space and BM_CLICK each click every kind of
    // button once: a push button sends WM_COMMAND with CMDSRC_PUSHBUTTON,
    // the others WM_CONTROL BN_CLICKED; the automatic kinds check
    // themselves first, the others leave their state to the owner.
    for (const KindCase& k : kKinds) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::string(k.name) + (way == 0 ? " by mouse" : way == 1 ? " by Space" : " by BM_CLICK"));
            HWND b = Control(WC_BUTTON, "~Go", k.style, 20, 20, 120, 30);
            ASSERT_NE(0u, b);
            log.Only({WM_COMMAND, WM_CONTROL});
            if (way == 0) {
                Click(b, 10, 10);
            } else if (way == 1) {
                pm::SetFocus(b);
                Key(VK_SPACE, ' ');
            } else {
                EXPECT_TRUE(pm::SendMsg(b, BM_CLICK)) << "BM_CLICK answers TRUE";
            }
            EXPECT_TRUE(log.Is(k.name, {Clicked(k)}));
            EXPECT_EQ(k.autoChecks ? 1 : 0, pm::SendMsg(b, BM_QUERYCHECK)) << "the state after one click";
            pm::DestroyWindow(b);
        }
    }
}

TEST_F(ButtonTest, APressIsNoClickUnlessReleasedOnTheButton) {
    // Claim: the button looks pressed while the pointer is on it with the
    // button held; releasing elsewhere clicks nothing; a press of Space
    // looks pressed until its release clicks.
    HWND b = Control(WC_BUTTON, "OK", BS_PUSHBUTTON, 20, 20, 100, 30);
    log.Only({WM_COMMAND});
    POINTL in = At(b, 10, 10), out = At(b, 200, 10);
    pm::InjectMouseMove(in.x, in.y);
    pm::InjectButton(1, TRUE, in.x, in.y);
    Pump();
    EXPECT_TRUE(pm::SendMsg(b, BM_QUERYHILITE)) << "pressed while held on it";
    pm::InjectMouseMove(out.x, out.y);
    Pump();
    EXPECT_FALSE(pm::SendMsg(b, BM_QUERYHILITE)) << "released look while the pointer is off it";
    pm::InjectButton(1, FALSE, out.x, out.y);
    Pump();
    EXPECT_TRUE(log.Is("released off the button", {}));
    EXPECT_EQ(0u, pm::QueryCapture()) << "the capture is given back";

    pm::SetFocus(b);
    pm::InjectKey(VK_SPACE, ' ', TRUE);
    Pump();
    EXPECT_TRUE(pm::SendMsg(b, BM_QUERYHILITE)) << "Space held";
    EXPECT_TRUE(log.Is("Space pressed, not yet released", {}));
    pm::InjectKey(VK_SPACE, ' ', FALSE);
    Pump();
    EXPECT_TRUE(log.Is("Space released", {{"owner", WM_COMMAND, sent | p1, pm::MPFromShorts(7, 0)}}));
}

TEST_F(ButtonTest, AutoRadioButtonsKeepOneCheckedInTheirGroup) {
    // Claim: clicking an auto radio button checks it and clears the other
    // auto radio buttons of its group (the run of siblings from a WS_GROUP
    // window to the next), not those of the next group; BM_QUERYCHECKINDEX
    // tells which one is checked.
    HWND a = pm::CreateWindow(owner, WC_BUTTON, "a", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 10, 10, 80, 20,
                              owner, HWND_BOTTOM, 1);
    HWND b = pm::CreateWindow(owner, WC_BUTTON, "b", WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 40, 80, 20, owner,
                              HWND_BOTTOM, 2);
    HWND c = pm::CreateWindow(owner, WC_BUTTON, "c", WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 70, 80, 20, owner,
                              HWND_BOTTOM, 3);
    HWND other = pm::CreateWindow(owner, WC_BUTTON, "x", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 10, 100, 80,
                                  20, owner, HWND_BOTTOM, 4);
    Pump();
    pm::SendMsg(a, BM_SETCHECK, 1);
    pm::SendMsg(other, BM_SETCHECK, 1);
    EXPECT_EQ(0, pm::SendMsg(b, BM_QUERYCHECKINDEX));
    log.Only({WM_CONTROL});
    Click(c, 5, 5);
    EXPECT_TRUE(log.Is("clicking c", {Notice(BN_CLICKED, 3)}));
    EXPECT_EQ(0, pm::SendMsg(a, BM_QUERYCHECK)) << "a is cleared";
    EXPECT_EQ(0, pm::SendMsg(b, BM_QUERYCHECK));
    EXPECT_EQ(1, pm::SendMsg(c, BM_QUERYCHECK));
    EXPECT_EQ(1, pm::SendMsg(other, BM_QUERYCHECK)) << "the next group is left alone";
    EXPECT_EQ(2, pm::SendMsg(a, BM_QUERYCHECKINDEX));
    Click(c, 5, 5);
    EXPECT_EQ(1, pm::SendMsg(c, BM_QUERYCHECK)) << "clicking the checked one keeps it checked";
    log.Clear();
}

TEST_F(ButtonTest, SetCheckIsSilentAndOtherKeysReachTheOwner) {
    // Claim: BM_SETCHECK answers the old state and notifies no one; keys
    // other than Space (Tab, Enter, Esc, arrows) go on to the owner; a
    // double click on a check box sends BN_CLICKED then BN_DBLCLICKED.
    HWND b = Control(WC_BUTTON, "Check", BS_AUTOCHECKBOX, 20, 20, 100, 20);
    log.Only({WM_CONTROL, WM_COMMAND, WM_CHAR});
    EXPECT_EQ(0, pm::SendMsg(b, BM_SETCHECK, 1));
    EXPECT_EQ(1, pm::SendMsg(b, BM_SETCHECK, 1));
    EXPECT_TRUE(log.Is("BM_SETCHECK", {}));
    pm::SetFocus(b);
    for (USHORT vk : {VK_TAB, VK_NEWLINE, VK_ESC, VK_DOWN}) {
        Key(vk);
        EXPECT_TRUE(log.Is("a key the button does not use", {
            {"owner", WM_CHAR, sent}, {"owner", WM_CHAR, sent},   // press and release
        }));
    }
    DoubleClick(b, 5, 5);
    EXPECT_TRUE(log.Is("double click", {Notice(BN_CLICKED), Notice(BN_CLICKED), Notice(BN_DBLCLICKED)}));
}

TEST_F(ButtonTest, FocusAndDisabledButtons) {
    // Claim: a click gives the button the focus unless BS_NOPOINTERFOCUS; a
    // disabled button takes no click.
    HWND plain = Control(WC_BUTTON, "a", BS_PUSHBUTTON, 20, 20, 80, 30, 1);
    HWND noFocus = Control(WC_BUTTON, "b", BS_PUSHBUTTON | BS_NOPOINTERFOCUS, 120, 20, 80, 30, 2);
    HWND off = Control(WC_BUTTON, "c", BS_PUSHBUTTON, 220, 20, 80, 30, 3);
    pm::EnableWindow(off, FALSE);
    Click(plain, 5, 5);
    EXPECT_EQ(plain, pm::QueryFocus());
    log.Only({WM_COMMAND});
    Click(noFocus, 5, 5);
    EXPECT_EQ(plain, pm::QueryFocus()) << "BS_NOPOINTERFOCUS leaves the focus where it was";
    EXPECT_TRUE(log.Is("clicked without focus", {{"owner", WM_COMMAND, sent | p1, pm::MPFromShorts(2, 0)}}));
    Click(off, 5, 5);
    EXPECT_TRUE(log.Is("a disabled button", {}));
}

TEST_F(ButtonTest, ThePushButtonsFocusMarkEnclosesTheCaptionWithoutTouchingIt) {
    // Claim: the dotted focus mark of a push button runs round its caption,
    // clear of every pixel of the letters (the last one too), at each
    // caption width.
    for (const char* caption : {"OK", "Cancel", "~Help", "Wy", "Apply all"}) {
        HWND b = Control(WC_BUTTON, caption, BS_PUSHBUTTON, 20, 20, 100, 30);
        std::vector<uint32_t> plain = Pixels(b, 0, 0, 100, 30);
        pm::SetFocus(b);
        std::vector<uint32_t> focused = Pixels(b, 0, 0, 100, 30);
        uint32_t face = plain[15 * 100 + 4];   // inside the edges, left of any caption
        EXPECT_TRUE(tbytest::MarkEnclosesInk(plain, focused, 100, 30, face, 3)) << caption;
        pm::DestroyWindow(b);
    }
}

TEST_F(ButtonTest, DefaultLookAndStyleNames) {
    // Claim: BM_SETDEFAULT moves the BS_DEFAULT style, which draws a dark
    // outline round the push button; dialog templates find the style names.
    HWND b = Control(WC_BUTTON, "OK", BS_PUSHBUTTON, 20, 20, 80, 30);
    POINTL corner = At(b, 0, 0);
    uint32_t before = pm::QueryDesktopPixel(corner.x, corner.y);
    pm::SendMsg(b, BM_SETDEFAULT, TRUE);
    Pump();
    EXPECT_TRUE(pm::QueryWindowStyle(b) & BS_DEFAULT);
    EXPECT_EQ(0xFFFFFFu, before) << "a plain button's corner is its lit edge";
    EXPECT_EQ(0x000000u, pm::QueryDesktopPixel(corner.x, corner.y)) << "the default outline is black";
    ULONG v = 0;
    EXPECT_TRUE(pm::LookupStyleName(WC_BUTTON, "BS_AUTOCHECKBOX", &v));
    EXPECT_EQ(BS_AUTOCHECKBOX, v);
    EXPECT_TRUE(pm::LookupStyleName(WC_BUTTON, "BS_DEFAULT", &v));
    EXPECT_EQ(BS_DEFAULT, v);
}

TEST_F(ButtonTest, ACheckBoxsFocusMarkIsWholeWithOrWithoutACaption) {
    // Claim: a check box's or radio button's focus mark runs round its
    // caption clear of the letters; without a caption (a form's check box,
    // whose label is a window of its own) it is a closed ring inside the
    // square, and nothing beside the square changes.  Losing the focus
    // restores every pixel.
    struct Case {
        const char* name;
        ULONG style;
        const char* caption;
    } cases[] = {
        {"check box", BS_AUTOCHECKBOX, "Active"},
        {"radio button", BS_AUTORADIOBUTTON, "~Shop"},
        {"check box without caption", BS_AUTOCHECKBOX, ""},
        {"radio button without caption", BS_AUTORADIOBUTTON, ""},
        {"check box with a bare marker", BS_AUTOCHECKBOX, "~"},
    };
    const long cx = 80, cy = 18;
    HWND other = Control(WC_BUTTON, "Other", BS_PUSHBUTTON, 20, 60, 80, 30, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND b = Control(WC_BUTTON, c.caption, c.style, 20, 20, cx, cy);
        std::vector<uint32_t> plain = Pixels(b, 0, 0, cx, cy);
        pm::SetFocus(b);
        std::vector<uint32_t> focused = Pixels(b, 0, 0, cx, cy);
        if (*c.caption && c.caption[1]) {
            // Right of the square: the caption and its mark.
            const long from = 15, w = cx - from;
            auto caption = [&](const std::vector<uint32_t>& all) {
                std::vector<uint32_t> out;
                for (long y = 0; y < cy; ++y)
                    for (long x = from; x < cx; ++x) out.push_back(all[static_cast<size_t>(y * cx + x)]);
                return out;
            };
            uint32_t face = plain[static_cast<size_t>(cy / 2 * cx + cx - 2)];
            EXPECT_TRUE(tbytest::MarkEnclosesInk(caption(plain), caption(focused), w, cy, face, 0));
        } else {
            long l = cx, r = -1, bottom = cy, t = -1;
            for (long y = 0; y < cy; ++y)
                for (long x = 0; x < cx; ++x)
                    if (plain[static_cast<size_t>(y * cx + x)] != focused[static_cast<size_t>(y * cx + x)]) {
                        l = std::min(l, x), r = std::max(r, x), bottom = std::min(bottom, y), t = std::max(t, y);
                    }
            ASSERT_LE(l, r) << "a mark shows";
            EXPECT_LT(r, 13) << "the mark stays inside the square";
            // Closed: each side of its box has changed pixels along it.
            auto changed = [&](long x, long y) {
                return plain[static_cast<size_t>(y * cx + x)] != focused[static_cast<size_t>(y * cx + x)];
            };
            int sides[4] = {};
            for (long y = bottom; y <= t; ++y) sides[0] += changed(l, y), sides[1] += changed(r, y);
            for (long x = l; x <= r; ++x) sides[2] += changed(x, bottom), sides[3] += changed(x, t);
            for (int s : sides) EXPECT_GE(s, 2) << "every side of the mark (" << l << ".." << r << " x " << bottom << ".." << t << ")";
        }
        pm::SetFocus(other);
        EXPECT_EQ(plain, Pixels(b, 0, 0, cx, cy)) << "the mark goes whole";
        pm::DestroyWindow(b);
    }
}

} // namespace
} // namespace pmtest
