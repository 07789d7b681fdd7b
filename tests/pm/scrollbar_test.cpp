// The scroll bar driven by the mouse and the keys: the owner's WM_VSCROLL
// and WM_HSCROLL commands for arrows, page areas and slider dragging, and
// the ranges with nothing to scroll.
#include "platform/pm/scrollbar.h"

#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

// Both orientations: 216 pixels long, 16 thick, so arrows of 16 and a track
// of 184 from 16 to 200 along the bar.
struct Orientation {
    const char* name;
    ULONG style;
    ULONG msg;
};
const Orientation kOrientations[] = {
    {"vertical", SBS_VERT, WM_VSCROLL},
    {"horizontal", SBS_HORZ, WM_HSCROLL},
};

class ScrollBarTest : public ControlTest {
protected:
    HWND Bar(const Orientation& o, SHORT pos, SHORT first, SHORT last, SHORT visible, SHORT total) {
        bool vert = o.style & SBS_VERT;
        HWND sb = Control(WC_SCROLLBAR, "", o.style, 20, 20, vert ? 16 : 216, vert ? 216 : 16);
        pm::SendMsg(sb, SBM_SETSCROLLBAR, pos, pm::MPFromShorts(first, last));
        pm::SendMsg(sb, SBM_SETTHUMBSIZE, pm::MPFromShorts(visible, total));
        Pump();
        log.Only({WM_VSCROLL, WM_HSCROLL});
        return sb;
    }
    // The window point at distance s along the bar from its first end.
    static POINTL Along(const Orientation& o, LONG s) {
        return (o.style & SBS_VERT) ? POINTL{8, 215 - s} : POINTL{s, 8};
    }
    void ClickAt(HWND sb, const Orientation& o, LONG s) {
        POINTL p = Along(o, s);
        Click(sb, p.x, p.y);
    }
    void DragAlong(HWND sb, const Orientation& o, LONG s0, LONG s1) {
        POINTL a = Along(o, s0), b = Along(o, s1);
        Drag(sb, a.x, a.y, b.x, b.y);
    }
};

MsgRow Command(const Orientation& o, SHORT pos, USHORT cmd) {
    return MsgRow{"owner", o.msg, sent | p1 | p2, pm::MPFromShorts(7, 0), pm::MPFromShorts(pos, cmd)};
}

TEST_F(ScrollBarTest, ArrowsPagesAndTheSliderSendTheirCommands) {
    // Claim: with range 0..100 at 50 and a slider of 20 : 120 (30 pixels at
    // 93..123 along the bar), the arrows send line commands, the track on
    // either side page commands, each followed by SB_ENDSCROLL and without
    // moving the position; dragging the slider sends SB_SLIDERTRACK with
    // each new position, then SB_SLIDERPOSITION and SB_ENDSCROLL, and leaves
    // the position where it was dropped.
    for (const Orientation& o : kOrientations) {
        SCOPED_TRACE(o.name);
        HWND sb = Bar(o, 50, 0, 100, 20, 120);
        ClickAt(sb, o, 5);
        EXPECT_TRUE(log.Is("the first arrow", {Command(o, 50, SB_LINEUP), Command(o, 50, SB_ENDSCROLL)}));
        ClickAt(sb, o, 210);
        EXPECT_TRUE(log.Is("the last arrow", {Command(o, 50, SB_LINEDOWN), Command(o, 50, SB_ENDSCROLL)}));
        ClickAt(sb, o, 40);
        EXPECT_TRUE(log.Is("the page before the slider", {Command(o, 50, SB_PAGEUP), Command(o, 50, SB_ENDSCROLL)}));
        ClickAt(sb, o, 160);
        EXPECT_TRUE(log.Is("the page after it", {Command(o, 50, SB_PAGEDOWN), Command(o, 50, SB_ENDSCROLL)}));
        EXPECT_EQ(50, pm::SendMsg(sb, SBM_QUERYPOS)) << "the owner moves the position, not the scroll bar";
        DragAlong(sb, o, 100, 177);
        EXPECT_TRUE(log.Is("dragging the slider to the end", {
            Command(o, 75, SB_SLIDERTRACK), Command(o, 100, SB_SLIDERTRACK),
            Command(o, 100, SB_SLIDERPOSITION), Command(o, 100, SB_ENDSCROLL),
        }));
        EXPECT_EQ(100, pm::SendMsg(sb, SBM_QUERYPOS));
        DragAlong(sb, o, 180, 0);
        EXPECT_TRUE(log.Is("dragged past the start", {
            Command(o, 42, SB_SLIDERTRACK), Command(o, 0, SB_SLIDERTRACK),
            Command(o, 0, SB_SLIDERPOSITION), Command(o, 0, SB_ENDSCROLL),
        }));
        pm::DestroyWindow(sb);
    }
}

TEST_F(ScrollBarTest, RangesWithNothingToScroll) {
    // Claim: a last value below the first, a range of one value and a thumb
    // size of total 0 are taken without fault: with no range the position
    // stays at the first value, nothing is drawn to drag and clicks send
    // nothing; SBM_QUERYRANGE answers what was given.  A total of 0 with a
    // range makes the slider fill the track, so there are no page areas.
    struct Case {
        const char* name;
        SHORT first, last, visible, total;
    } noRange[] = {
        {"last below first (rows fewer than fit)", 0, -3, 10, 7},
        {"one value", 5, 5, 1, 1},
        {"reversed, no rows", 10, 0, 0, 0},
    };
    const Orientation& o = kOrientations[0];
    for (const Case& c : noRange) {
        SCOPED_TRACE(c.name);
        HWND sb = Bar(o, 3, c.first, c.last, c.visible, c.total);
        EXPECT_EQ(c.first, pm::SendMsg(sb, SBM_QUERYPOS));
        EXPECT_EQ(pm::MPFromShorts(c.first, c.last), pm::SendMsg(sb, SBM_QUERYRANGE));
        pm::SendMsg(sb, SBM_SETPOS, 2);
        EXPECT_EQ(c.first, pm::SendMsg(sb, SBM_QUERYPOS)) << "SBM_SETPOS cannot leave the first value";
        for (LONG s : {5, 60, 108, 160, 210}) ClickAt(sb, o, s);
        DragAlong(sb, o, 100, 150);
        EXPECT_TRUE(log.Is(c.name, {}));
        pm::DestroyWindow(sb);
    }
    HWND sb = Bar(o, 4, 0, 10, 5, 0);
    ClickAt(sb, o, 30);
    ClickAt(sb, o, 190);
    EXPECT_TRUE(log.Is("a slider as long as the track", {
        Command(o, 4, SB_SLIDERPOSITION), Command(o, 4, SB_ENDSCROLL),
        Command(o, 4, SB_SLIDERPOSITION), Command(o, 4, SB_ENDSCROLL),
    }));
    pm::SendMsg(sb, SBM_SETPOS, 500);
    EXPECT_EQ(10, pm::SendMsg(sb, SBM_QUERYPOS)) << "positions are kept in the range";
    pm::SendMsg(sb, SBM_SETPOS, -5);
    EXPECT_EQ(0, pm::SendMsg(sb, SBM_QUERYPOS));
}

TEST_F(ScrollBarTest, KeysActAsArrowsAndPages) {
    // Claim: with the focus, the arrow keys along the bar and the page keys
    // send the same commands as the arrows and the page areas, each ended by
    // SB_ENDSCROLL when the key is let go; the other arrow keys go to the
    // owner.
    for (const Orientation& o : kOrientations) {
        SCOPED_TRACE(o.name);
        HWND sb = Bar(o, 50, 0, 100, 20, 120);
        pm::SetFocus(sb);
        bool vert = o.style & SBS_VERT;
        Key(vert ? VK_DOWN : VK_RIGHT);
        Key(VK_PAGEUP);
        Key(vert ? VK_LEFT : VK_UP);
        EXPECT_TRUE(log.Is("keys", {
            Command(o, 50, SB_LINEDOWN), Command(o, 50, SB_ENDSCROLL),
            Command(o, 50, SB_PAGEUP), Command(o, 50, SB_ENDSCROLL),
        }));
        pm::DestroyWindow(sb);
    }
}

TEST_F(ScrollBarTest, AHeldArrowOrPageAreaRepeatsOnTheClock) {
    // Claim: an arrow or page area held down acts on the press, again after
    // 400 ms and then every 50 ms while the pointer stays on it; off it the
    // repeats pause, back on it they go on; the release ends them with
    // SB_ENDSCROLL and no timer is left.
    for (const Orientation& o : kOrientations) {
        SCOPED_TRACE(o.name);
        HWND sb = Bar(o, 50, 0, 100, 10, 110);
        struct Held {
            LONG s;          // where along the bar
            USHORT command;
        } const helds[] = {{205, SB_LINEDOWN}, {8, SB_LINEUP}, {190, SB_PAGEDOWN}};
        for (const Held& h : helds) {
            POINTL at = At(sb, Along(o, h.s).x, Along(o, h.s).y);
            pm::InjectMouseMove(at.x, at.y);
            pm::InjectButton(1, TRUE, at.x, at.y);
            Pump();
            EXPECT_TRUE(log.Is("the press", {Command(o, 50, h.command)}));
            now += 399;
            Pump();
            EXPECT_TRUE(log.Is("before the first delay", {}));
            now += 1;
            Pump();
            now += 50;
            Pump();
            now += 50;
            Pump();
            EXPECT_TRUE(log.Is("held", {Command(o, 50, h.command), Command(o, 50, h.command), Command(o, 50, h.command)}));
            POINTL off = At(sb, Along(o, 100).x + (o.style & SBS_VERT ? 40 : 0), Along(o, 100).y + (o.style & SBS_VERT ? 0 : 40));
            pm::InjectMouseMove(off.x, off.y);
            now += 50;
            Pump();
            EXPECT_TRUE(log.Is("the pointer off the part", {}));
            pm::InjectMouseMove(at.x, at.y);
            now += 50;
            Pump();
            EXPECT_TRUE(log.Is("back on it", {Command(o, 50, h.command)}));
            pm::InjectButton(1, FALSE, at.x, at.y);
            Pump();
            EXPECT_TRUE(log.Is("the release", {Command(o, 50, SB_ENDSCROLL)}));
            now += 1000;
            Pump();
            EXPECT_TRUE(log.Is("no repeat after the release", {}));
            EXPECT_FALSE(pm::StopTimer(hab, sb, 1)) << "the repeat timer is stopped";
        }
        pm::DestroyWindow(sb);
    }
}

TEST_F(ScrollBarTest, HomeEndAndTheWheel) {
    // Claim: Home and End set the first and last value and report it as a
    // slider let go there; a wheel notch away from the user is three line-up
    // commands, towards three line-down, then SB_ENDSCROLL; a bar with
    // nothing to scroll sends nothing and answers FALSE.
    for (const Orientation& o : kOrientations) {
        SCOPED_TRACE(o.name);
        HWND sb = Bar(o, 50, 10, 100, 10, 110);
        pm::SetFocus(sb);
        Pump();
        log.Only({WM_VSCROLL, WM_HSCROLL});
        Key(VK_HOME);
        EXPECT_TRUE(log.Is("Home", {Command(o, 10, SB_SLIDERPOSITION), Command(o, 10, SB_ENDSCROLL)}));
        EXPECT_EQ(10, pm::SendMsg(sb, SBM_QUERYPOS));
        Key(VK_END);
        EXPECT_TRUE(log.Is("End", {Command(o, 100, SB_SLIDERPOSITION), Command(o, 100, SB_ENDSCROLL)}));
        EXPECT_EQ(100, pm::SendMsg(sb, SBM_QUERYPOS));
        USHORT up = SB_LINEUP, down = SB_LINEDOWN;
        EXPECT_EQ(TRUE, pm::SendMsg(sb, WM_MOUSEWHEEL, 0, pm::MPFromShorts(1, 0)));
        EXPECT_TRUE(log.Is("a notch up", {Command(o, 100, up), Command(o, 100, up), Command(o, 100, up),
                                          Command(o, 100, SB_ENDSCROLL)}));
        EXPECT_EQ(TRUE, pm::SendMsg(sb, WM_MOUSEWHEEL, 0, pm::MPFromShorts(-1, 0)));
        EXPECT_TRUE(log.Is("a notch down", {Command(o, 100, down), Command(o, 100, down), Command(o, 100, down),
                                            Command(o, 100, SB_ENDSCROLL)}));
        pm::SendMsg(sb, SBM_SETSCROLLBAR, 0, pm::MPFromShorts(0, 0));
        EXPECT_EQ(FALSE, pm::SendMsg(sb, WM_MOUSEWHEEL, 0, pm::MPFromShorts(-1, 0)));
        Key(VK_END);
        EXPECT_TRUE(log.Is("nothing to scroll", {}));
        pm::DestroyWindow(sb);
    }
}

} // namespace
} // namespace pmtest
