// The value set: a palette row of sixteen colour cells picked by mouse and
// keys, selection by the program and its refusals, text items, the grid's
// size, and the notifications its owner receives.
#include "platform/pm/valueset.h"
#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

constexpr USHORT kId = 105;
constexpr LONG kCx = 320, kCy = 24;   // sixteen cells of 20 by 24 pixels

class ValueSetTest : public ControlTest {
protected:
    // A palette row: one row of sixteen colour-index cells holding 0 to 15.
    HWND MakePalette(bool withControlData) {
        VSCDATA cd{sizeof(VSCDATA), 1, 16};
        HWND vs = pm::CreateWindow(owner, WC_VALUESET, "", WS_VISIBLE | VS_COLORINDEX | VS_ITEMBORDER, 20, 20,
                                   kCx, kCy, owner, HWND_TOP, kId, withControlData ? &cd : nullptr);
        if (!withControlData) pm::SendMsg(vs, VM_SETDIMENSIONS, pm::MPFromShorts(1, 16));
        for (USHORT c = 1; c <= 16; ++c) pm::SendMsg(vs, VM_SETITEM, pm::MPFromShorts(1, c), c - 1);
        return vs;
    }
    // The centre of cell (row 1, column c) in desktop coordinates.
    POINTL Cell(HWND vs, int c) { return At(vs, (c - 1) * (kCx / 16) + kCx / 32, kCy / 2); }
};

TEST_F(ValueSetTest, PickingAColourCellByMouseAndKeys) {
    // Claim: a click on a cell selects it and tells the owner its row and
    // column (also when it was selected already, so that a colour can be
    // applied again); arrows, Home and End move the selection; Enter and a
    // double click report VN_ENTER; each cell shows its colour.
    for (bool withControlData : {true, false}) {
        HWND vs = MakePalette(withControlData);
        Pump();
        const char* how = withControlData ? "sized by control data" : "sized by VM_SETDIMENSIONS";
        for (int c = 1; c <= 16; ++c) {
            POINTL p = Cell(vs, c);
            EXPECT_EQ(gpi::ColorRGB(c - 1), pm::QueryDesktopPixel(p.x, p.y)) << how << ": cell " << c;
        }
        log.Only({WM_CONTROL});
        POINTL five = Cell(vs, 5);
        pm::InjectClick(1, five.x, five.y, 1000);
        pm::InjectClick(1, five.x, five.y, 3000);   // the same cell again, later: no double click
        Key(VK_RIGHT);
        Key(VK_END);
        Key(VK_RIGHT);   // at the end: nothing
        Key(VK_HOME);
        Key(VK_NEWLINE);
        POINTL nine = Cell(vs, 9);
        pm::InjectClick(1, nine.x, nine.y, 6000);
        pm::InjectClick(1, nine.x, nine.y, 6100);
        Pump();
        EXPECT_TRUE(log.Is(how, {
            {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, VN_SETFOCUS), pm::MPFromHwnd(vs)},
            {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, VN_SELECT), pm::MPFromShorts(1, 5)},
            {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, VN_SELECT), pm::MPFromShorts(1, 5)},
            {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, VN_SELECT), pm::MPFromShorts(1, 6)},
            {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, VN_SELECT), pm::MPFromShorts(1, 16)},
            {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, VN_SELECT), pm::MPFromShorts(1, 1)},
            {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, VN_ENTER), pm::MPFromShorts(1, 1)},
            {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, VN_SELECT), pm::MPFromShorts(1, 9)},
            {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, VN_ENTER), pm::MPFromShorts(1, 9)},
        }));
        MRESULT sel = pm::SendMsg(vs, VM_QUERYSELECTEDITEM);
        EXPECT_EQ(9, pm::HiUShort(sel)) << how << ": the column of the selected cell";
        EXPECT_EQ(8, pm::SendMsg(vs, VM_QUERYITEM, sel)) << how << ": the colour index it holds";
        pm::DestroyWindow(vs);
        log.Only({});
    }
}

TEST_F(ValueSetTest, TheFocusShowsAlsoWhenTheCursorIsOnTheSelectedCell) {
    // Claim: with the focus and the cursor on the selected cell, the focus
    // mark dots the selection's white ring; without the focus the ring is
    // plain white.  (Cell 5's ring runs one pixel inside the cell's edge.)
    HWND vs = MakePalette(true);
    pm::SendMsg(vs, VM_SELECTITEM, pm::MPFromShorts(1, 5));
    auto dotsOnRing = [&] {
        Pump();
        int dots = 0;
        for (LONG x = 4 * (kCx / 16) + 2; x < 5 * (kCx / 16) - 2; ++x) {
            POINTL p = At(vs, x, kCy - 2);
            if (pm::QueryDesktopPixel(p.x, p.y) != gpi::ColorRGB(CLR_WHITE)) ++dots;
        }
        return dots;
    };
    EXPECT_EQ(0, dotsOnRing()) << "without the focus";
    pm::SetFocus(vs);
    ASSERT_EQ(pm::MPFromShorts(1, 5), pm::SendMsg(vs, VM_QUERYSELECTEDITEM)) << "the cursor is on the selection";
    EXPECT_GT(dotsOnRing(), 3) << "with the focus, the ring is dotted";
}

TEST_F(ValueSetTest, TheProgramSelectsOnlyItemsThatExist) {
    // Claim: VM_SELECTITEM selects a cell and reports a change of selection
    // once; a cell outside the grid (a colour index below 0 turned into a
    // column) or a disabled cell is refused and the selection stays; the keys
    // step over disabled cells.
    HWND vs = MakePalette(true);
    log.Only({WM_CONTROL});
    EXPECT_TRUE(pm::SendMsg(vs, VM_SELECTITEM, pm::MPFromShorts(1, 3)));
    EXPECT_TRUE(pm::SendMsg(vs, VM_SELECTITEM, pm::MPFromShorts(1, 3)));
    EXPECT_TRUE(log.Is("selected twice, reported once", {
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, VN_SELECT), pm::MPFromShorts(1, 3)},
    }));
    struct Case {
        const char* what;
        int row, col;
    };
    const Case refused[] = {{"column 0", 1, 0}, {"column -1", 1, -1}, {"column 17", 1, 17}, {"row 2", 2, 1}};
    for (const Case& c : refused) {
        EXPECT_FALSE(pm::SendMsg(vs, VM_SELECTITEM, pm::MPFromShorts(c.row, c.col))) << c.what;
        EXPECT_EQ(pm::MPFromShorts(1, 3), pm::SendMsg(vs, VM_QUERYSELECTEDITEM)) << c.what;
    }
    EXPECT_TRUE(log.Is("no notification for refusals", std::vector<MsgRow>{}));
    pm::SendMsg(vs, VM_SETITEMATTR, pm::MPFromShorts(1, 4), pm::MPFromShorts(VIA_DISABLED, TRUE));
    EXPECT_FALSE(pm::SendMsg(vs, VM_SELECTITEM, pm::MPFromShorts(1, 4))) << "a disabled cell";
    pm::SetFocus(vs);
    Key(VK_RIGHT);
    Pump();
    EXPECT_EQ(pm::MPFromShorts(1, 5), pm::SendMsg(vs, VM_QUERYSELECTEDITEM)) << "Right skips the disabled cell";
}

TEST_F(ValueSetTest, TextItemsAndTheGridsSize) {
    // Claim: text items keep a copy of their text; growing the grid keeps
    // the items that remain, shrinking it drops a selection whose item went;
    // sizes out of range are refused.
    VSCDATA cd{sizeof(VSCDATA), 2, 2};
    HWND vs = pm::CreateWindow(owner, WC_VALUESET, "", WS_VISIBLE | VS_TEXT | VS_BORDER, 20, 20, 200, 60, owner,
                               HWND_TOP, kId, &cd);
    std::string text = "eins";
    pm::SendMsg(vs, VM_SETITEM, pm::MPFromShorts(2, 2), pm::MPFromPtr(text.c_str()));
    text = "changed";
    EXPECT_STREQ("eins", pm::PtrFromMP<const char>(pm::SendMsg(vs, VM_QUERYITEM, pm::MPFromShorts(2, 2))));
    EXPECT_EQ(VIA_TEXT, pm::SendMsg(vs, VM_QUERYITEMATTR, pm::MPFromShorts(1, 1))) << "the style's kind";
    pm::SendMsg(vs, VM_SELECTITEM, pm::MPFromShorts(2, 2));
    EXPECT_TRUE(pm::SendMsg(vs, VM_SETDIMENSIONS, pm::MPFromShorts(3, 3)));
    EXPECT_STREQ("eins", pm::PtrFromMP<const char>(pm::SendMsg(vs, VM_QUERYITEM, pm::MPFromShorts(2, 2))));
    EXPECT_EQ(pm::MPFromShorts(2, 2), pm::SendMsg(vs, VM_QUERYSELECTEDITEM));
    EXPECT_TRUE(pm::SendMsg(vs, VM_SETDIMENSIONS, pm::MPFromShorts(1, 3)));
    EXPECT_EQ(0, pm::SendMsg(vs, VM_QUERYSELECTEDITEM)) << "the selected item went with row 2";
    EXPECT_FALSE(pm::SendMsg(vs, VM_SETDIMENSIONS, pm::MPFromShorts(0, 3)));
    EXPECT_FALSE(pm::SendMsg(vs, VM_SETDIMENSIONS, pm::MPFromShorts(1, 256)));
    EXPECT_FALSE(pm::SendMsg(vs, VM_SETITEM, pm::MPFromShorts(2, 1), 0)) << "row 2 is gone";
}

} // namespace
} // namespace pmtest
