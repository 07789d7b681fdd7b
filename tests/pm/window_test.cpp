// The window tree: creation and destruction order, relations, z-order,
// positions in platform coordinates, text, styles and window words.
#include "platform/pm/pmerror.h"
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

TEST_F(PmTest, DestroyingAWindowDestroysItsChildrenParentFirst) {
    // Claim: WM_DESTROY reaches the window while its children still exist,
    // then each child; all handles are dead afterwards.
    HWND top = Make(HWND_DESKTOP, "top", 0, 0, 100, 100);
    HWND a = Make(top, "a", 0, 0, 10, 10);
    HWND a1 = Make(a, "a1", 0, 0, 5, 5);
    HWND b = Make(top, "b", 20, 0, 10, 10);
    Pump();
    log.Only({WM_DESTROY});
    HWND childDuringDestroy = 0;
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
        if (h == top && msg == WM_DESTROY) childDuringDestroy = pm::QueryWindow(top, QW_TOP);
        return false;
    };
    ASSERT_TRUE(pm::DestroyWindow(top));
    EXPECT_EQ(b, childDuringDestroy) << "children exist while the parent handles WM_DESTROY";
    EXPECT_TRUE(log.Is("destroy order", {
        {"top", WM_DESTROY, sent}, {"b", WM_DESTROY, sent}, {"a", WM_DESTROY, sent},
        {"a1", WM_DESTROY, sent},
    }));
    for (HWND h : {top, a, a1, b}) EXPECT_FALSE(pm::IsWindow(h));
    EXPECT_FALSE(pm::DestroyWindow(HWND_DESKTOP)) << "the desktop stays";
}

TEST_F(PmTest, RelationsZOrderAndIdsFollowTheTree) {
    // Claim: children are kept topmost first; the z-order calls, QW_*
    // relations and the id search agree with it.
    HWND p = Make(HWND_DESKTOP, "p", 0, 0, 100, 100);
    HWND first = Make(p, "first", 0, 0, 10, 10, WS_VISIBLE, 0, kRec, 5);
    HWND second = Make(p, "second", 0, 0, 10, 10, WS_VISIBLE, 0, kRec, 6);
    HWND bottom = pm::CreateWindow(p, kRec, "bottom", 0, 0, 0, 1, 1, 0, HWND_BOTTOM, 5);
    EXPECT_EQ((std::vector<HWND>{second, first, bottom}), pm::EnumChildren(p));
    EXPECT_EQ(second, pm::QueryWindow(p, QW_TOP));
    EXPECT_EQ(bottom, pm::QueryWindow(p, QW_BOTTOM));
    EXPECT_EQ(first, pm::QueryWindow(second, QW_NEXT));
    EXPECT_EQ(second, pm::QueryWindow(first, QW_PREV));
    EXPECT_EQ(0u, pm::QueryWindow(bottom, QW_NEXT));
    EXPECT_EQ(first, pm::WindowFromID(p, 5)) << "the topmost child with the id";
    EXPECT_EQ(0u, pm::WindowFromID(p, 9));

    ASSERT_TRUE(pm::SetWindowPos(bottom, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ((std::vector<HWND>{bottom, second, first}), pm::EnumChildren(p));
    ASSERT_TRUE(pm::SetWindowPos(bottom, first, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ((std::vector<HWND>{second, first, bottom}), pm::EnumChildren(p)) << "behind a sibling";
    EXPECT_FALSE(pm::SetWindowPos(bottom, p, 0, 0, 0, 0, SWP_ZORDER)) << "only siblings";
    EXPECT_TRUE(pm::IsChild(bottom, p));
    EXPECT_FALSE(pm::IsChild(p, p));

    SWP swp;
    ASSERT_TRUE(pm::QueryWindowPos(first, &swp));
    EXPECT_EQ(second, swp.hwndInsertBehind) << "the sibling above";
    ASSERT_TRUE(pm::SetParent(first, HWND_DESKTOP));
    EXPECT_EQ(HWND_DESKTOP, pm::QueryWindow(first, QW_PARENT));
    EXPECT_EQ((std::vector<HWND>{second, bottom}), pm::EnumChildren(p));
}

TEST_F(PmTest, PositionsAreBottomUpAndMapBetweenWindows) {
    // Claim: a window's position is its bottom-left corner in its parent with
    // y upwards; points map through the tree; WindowFromPoint finds the
    // topmost visible window.
    HWND p = Make(HWND_DESKTOP, "p", 100, 50, 200, 100);
    HWND c = Make(p, "c", 10, 20, 30, 40);
    HWND hidden = Make(p, "hidden", 0, 0, 200, 100, 0);
    POINTL pt{0, 0};
    ASSERT_TRUE(pm::MapWindowPoints(c, HWND_DESKTOP, &pt, 1));
    EXPECT_EQ(110, pt.x);
    EXPECT_EQ(70, pt.y);
    POINTL back = pt;
    ASSERT_TRUE(pm::MapWindowPoints(HWND_DESKTOP, c, &back, 1));
    EXPECT_EQ(0, back.x);
    EXPECT_EQ(0, back.y);

    struct Case {
        POINTL at;   // desktop
        HWND expected;
    } cases[] = {
        {{110, 70}, c}, {{139, 109}, c}, {{140, 70}, p}, {{105, 55}, p}, {{99, 55}, HWND_DESKTOP},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.expected, pm::WindowFromPoint(HWND_DESKTOP, k.at))
            << "at " << k.at.x << "," << k.at.y << " (the hidden window never counts)";
    EXPECT_EQ(p, pm::WindowFromPoint(HWND_DESKTOP, POINTL{110, 70}, FALSE)) << "no descent";
    EXPECT_EQ(0u, pm::WindowFromPoint(p, POINTL{-1, 0})) << "outside the parent";
    (void)hidden;

    RECTL r;
    ASSERT_TRUE(pm::QueryWindowRect(c, &r));
    EXPECT_EQ(30, r.xRight);
    EXPECT_EQ(40, r.yTop);
}

TEST_F(PmTest, SetWindowPosAdjustsThenReportsSizeAndMove) {
    // Claim: a move or size asks WM_ADJUSTWINDOWPOS first (the window may
    // change it), then reports WM_SIZE with both sizes and WM_MOVE; minimize,
    // maximize and restore go through WM_MINMAXFRAME and keep the old rectangle.
    HWND p = Make(HWND_DESKTOP, "p", 0, 0, 400, 300);
    HWND w = Make(p, "w", 10, 10, 50, 50);
    Pump();
    log.Ignore({WM_PAINT});
    log.Clear();
    g_behaviour = [](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT*) {
        if (msg == WM_ADJUSTWINDOWPOS) pm::PtrFromMP<SWP>(mp1)->cx = 70;   // widens every request
        return false;
    };
    ASSERT_TRUE(pm::SetWindowPos(w, 0, 20, 30, 60, 80, SWP_MOVE | SWP_SIZE));
    EXPECT_TRUE(log.Is("move and size", {
        {"w", WM_ADJUSTWINDOWPOS, sent},
        {"w", WM_SIZE, sent | p1 | p2, pm::MPFromShorts(50, 50), pm::MPFromShorts(70, 80)},
        {"w", WM_MOVE, sent},
    }));
    SWP swp;
    pm::QueryWindowPos(w, &swp);
    EXPECT_EQ(20, swp.x);
    EXPECT_EQ(30, swp.y);
    EXPECT_EQ(70, swp.cx) << "the adjusted width";

    log.Only({WM_MINMAXFRAME, WM_SIZE});
    ASSERT_TRUE(pm::SetWindowPos(w, 0, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_NOADJUST));
    pm::QueryWindowPos(w, &swp);
    EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
    EXPECT_EQ(400, swp.cx) << "maximized to the parent";
    EXPECT_EQ(300, swp.cy);
    EXPECT_TRUE(pm::QueryWindowStyle(w) & WS_MAXIMIZED);
    ASSERT_TRUE(pm::SetWindowPos(w, 0, 0, 0, 0, 0, SWP_MINIMIZE | SWP_NOADJUST));
    ASSERT_TRUE(pm::SetWindowPos(w, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_NOADJUST));
    pm::QueryWindowPos(w, &swp);
    EXPECT_FALSE(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
    EXPECT_EQ(20, swp.x) << "restored to the rectangle before maximizing";
    EXPECT_EQ(70, swp.cx);
    EXPECT_EQ(80, swp.cy);
    EXPECT_TRUE(log.Is("state changes", {
        {"w", WM_MINMAXFRAME, sent}, {"w", WM_SIZE, sent | p2, 0, pm::MPFromShorts(400, 300)},
        {"w", WM_MINMAXFRAME, sent}, {"w", WM_SIZE, sent | p2, 0, pm::MPFromShorts(32, 32)},
        {"w", WM_MINMAXFRAME, sent}, {"w", WM_SIZE, sent | p2, 0, pm::MPFromShorts(70, 80)},
    }));
}

TEST_F(PmTest, TextStylesAndWordsBelongToTheirWindow) {
    // Claim: the window text travels through the window-parameter messages and
    // is cut whole characters at a time; styles and window words are kept per
    // window; a word outside the class's count is refused.
    HWND w = Make(HWND_DESKTOP, "w", 0, 0, 10, 10, WS_VISIBLE | 0x0003);
    EXPECT_EQ("w", pm::WindowText(w));
    ASSERT_TRUE(pm::SetWindowText(w, "Gr\xC3\xBC\xC3\x9F" "e"));   // "Grüße"
    EXPECT_EQ(7, pm::QueryWindowTextLength(w));
    char buf[5];
    EXPECT_EQ(4, pm::QueryWindowText(w, sizeof buf, buf));
    EXPECT_STREQ("Gr\xC3\xBC", buf);
    EXPECT_EQ(2, pm::QueryWindowText(w, 4, buf)) << "no half character";
    EXPECT_STREQ("Gr", buf);

    EXPECT_EQ(ULONG(WS_VISIBLE | 0x0003), pm::QueryWindowStyle(w));
    ASSERT_TRUE(pm::SetWindowStyle(w, WS_CLIPCHILDREN | 0x0004, WS_CLIPCHILDREN | 0x0007));
    EXPECT_EQ(ULONG(WS_VISIBLE | WS_CLIPCHILDREN | 0x0004), pm::QueryWindowStyle(w));
    ASSERT_TRUE(pm::SetWindowStyle(w, 0, WS_VISIBLE));
    EXPECT_FALSE(pm::IsWindowVisible(w)) << "WS_VISIBLE goes through ShowWindow";

    int object = 0;
    ASSERT_TRUE(pm::SetWindowPtr(w, 1, &object));
    EXPECT_EQ(&object, pm::QueryWindowPtr(w, 1));
    EXPECT_EQ(nullptr, pm::QueryWindowPtr(w, 0));
    EXPECT_FALSE(pm::SetWindowPtr(w, 2, &object)) << "the class has two words";
    EXPECT_EQ(PMERR_INVALID_INDEX, pm::TakeLastError());
    EXPECT_FALSE(pm::SetWindowULong(w, -1, 1));
    EXPECT_EQ(PMERR_INVALID_INDEX, pm::TakeLastError());
}

TEST_F(PmTest, ShowAndEnableReportOnlyChanges) {
    // Claim: WM_SHOW and WM_ENABLE come when the state changes, not on a
    // repeat; visibility counts the ancestors.
    HWND p = Make(HWND_DESKTOP, "p", 0, 0, 100, 100, 0);
    HWND c = Make(p, "c", 0, 0, 10, 10);
    Pump();
    log.Only({WM_SHOW, WM_ENABLE});
    EXPECT_FALSE(pm::IsWindowVisible(c)) << "its parent is hidden";
    pm::ShowWindow(p, TRUE);
    pm::ShowWindow(p, TRUE);
    EXPECT_TRUE(pm::IsWindowVisible(c));
    pm::EnableWindow(c, FALSE);
    pm::EnableWindow(c, FALSE);
    EXPECT_FALSE(pm::IsWindowEnabled(c));
    pm::EnableWindow(c, TRUE);
    pm::ShowWindow(p, FALSE);
    EXPECT_TRUE(log.Is("state changes", {
        {"p", WM_SHOW, sent | p1, TRUE},
        {"c", WM_ENABLE, sent | p1, FALSE},
        {"c", WM_ENABLE, sent | p1, TRUE},
        {"p", WM_SHOW, sent | p1, FALSE},
    }));
}

} // namespace
} // namespace pmtest
