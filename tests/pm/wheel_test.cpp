// The mouse wheel through injected input: it reaches the window under the
// pointer and scrolls the list box, the multi-line entry, the container and
// a frame's client through its scroll bar; a window without a scroll bar
// hands it to its parent.
#include <string>

#include "platform/pm/container.h"
#include "platform/pm/frame.h"
#include "platform/pm/listbox.h"
#include "platform/pm/mle.h"
#include "platform/pm/scrollbar.h"
#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

class WheelTest : public ControlTest {
protected:
    // A notch (or several) at a window point.
    void Wheel(HWND hwnd, LONG x, LONG y, LONG notches, BOOL horizontal = FALSE) {
        POINTL p = At(hwnd, x, y);
        pm::InjectMouseMove(p.x, p.y);
        pm::InjectWheel(notches, p.x, p.y, horizontal);
        Pump();
    }
};

TEST_F(WheelTest, ANotchScrollsTheControlUnderThePointerByThreeLines) {
    // Claim: a notch towards the user scrolls a list box, a multi-line entry
    // and a container three lines down, a notch away scrolls back; over the
    // list box's own items (not its scroll bar) it works the same.
    HWND lb = Control(WC_LISTBOX, "", 0, 10, 10, 150, 120);
    for (int i = 0; i < 30; ++i) {
        std::string t = "item " + std::to_string(i);
        pm::SendMsg(lb, LM_INSERTITEM, LIT_END, pm::MPFromPtr(t.c_str()));
    }
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
    HWND mle = Control(WC_MLE, text.c_str(), MLS_VSCROLL, 200, 10, 150, 120);
    HWND cnr = Control(WC_CONTAINER, "", 0, 400, 10, 150, 120);
    Pump();
    auto mleLine = [&] {
        MRESULT first = pm::SendMsg(mle, MLM_QUERYFIRSTCHAR);
        return static_cast<LONG>(pm::SendMsg(mle, MLM_LINEFROMCHAR, first));
    };
    auto cnrY = [&] {
        CNRINFO ci{};
        pm::SendMsg(cnr, CM_QUERYCNRINFO, pm::MPFromPtr(&ci), sizeof ci);
        return ci.ptlOrigin.y;
    };
    Wheel(lb, 50, 60, -1);
    EXPECT_EQ(3, pm::SendMsg(lb, LM_QUERYTOPINDEX)) << "the list box, a notch down";
    Wheel(lb, 50, 60, -2);
    EXPECT_EQ(9, pm::SendMsg(lb, LM_QUERYTOPINDEX)) << "two notches";
    Wheel(lb, 50, 60, 1);
    EXPECT_EQ(6, pm::SendMsg(lb, LM_QUERYTOPINDEX)) << "a notch up";
    Wheel(mle, 50, 60, -1);
    EXPECT_EQ(3, mleLine()) << "the multi-line entry, a notch down";
    Wheel(mle, 50, 60, 1);
    EXPECT_EQ(0, mleLine()) << "and back";
    Wheel(cnr, 50, 60, -1);
    LONG down = cnrY();
    EXPECT_GT(down, 0) << "the container's view moves down the records";
    Wheel(cnr, 50, 60, 1);
    EXPECT_EQ(0, cnrY());
    EXPECT_EQ(LIT_NONE, pm::SendMsg(lb, LM_QUERYSELECTION, static_cast<MPARAM>(LIT_FIRST))) << "the wheel selects nothing";
}

TEST_F(WheelTest, AWindowWithoutAScrollBarHandsTheWheelToItsParent) {
    // Claim: over a frame's client the wheel reaches the frame's vertical
    // scroll bar, whose commands the client hears; a horizontal notch goes
    // to the horizontal scroll bar; a window that neither has one nor a
    // parent with one lets it go.
    HWND client = 0;
    HWND frame = pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_VERTSCROLL | FCF_HORZSCROLL, kRec,
                                     "doc", WS_VISIBLE, 0, 1, &client);
    ASSERT_NE(0u, frame);
    log.Watch(client, "client");
    pm::SetWindowPos(frame, 0, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE);
    for (ULONG fid : {FID_VERTSCROLL, FID_HORZSCROLL})
        pm::SendMsg(pm::WindowFromID(frame, fid), SBM_SETSCROLLBAR, 0, pm::MPFromShorts(0, 50));
    HWND inner = Make(client, "inner", 10, 10, 50, 50);
    Pump();
    log.Only({WM_VSCROLL, WM_HSCROLL});
    Wheel(inner, 20, 20, -1);
    MsgRow down{"client", WM_VSCROLL, sent | p1 | p2, pm::MPFromShorts(FID_VERTSCROLL, 0), pm::MPFromShorts(0, SB_LINEDOWN)};
    MsgRow end{"client", WM_VSCROLL, sent | p1 | p2, pm::MPFromShorts(FID_VERTSCROLL, 0), pm::MPFromShorts(0, SB_ENDSCROLL)};
    EXPECT_TRUE(log.Is("from a child of the client", {down, down, down, end}));
    Wheel(client, 150, 100, 1, TRUE);
    MsgRow left{"client", WM_HSCROLL, sent | p1 | p2, pm::MPFromShorts(FID_HORZSCROLL, 0), pm::MPFromShorts(0, SB_LINELEFT)};
    MsgRow hend{"client", WM_HSCROLL, sent | p1 | p2, pm::MPFromShorts(FID_HORZSCROLL, 0), pm::MPFromShorts(0, SB_ENDSCROLL)};
    EXPECT_TRUE(log.Is("sideways", {left, left, left, hend}));
    HWND lone = Make(HWND_DESKTOP, "lone", 500, 300, 50, 50);
    log.Only({WM_MOUSEWHEEL});
    Wheel(lone, 10, 10, -1);
    EXPECT_TRUE(log.Is("the window under the pointer gets it", {{"lone", WM_MOUSEWHEEL, queued}}));
    EXPECT_FALSE(pm::InjectWheel(0, 0, 0)) << "no notches";
    pm::TakeLastError();
}

} // namespace
} // namespace pmtest
