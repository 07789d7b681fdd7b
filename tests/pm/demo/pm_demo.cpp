// A small demonstration of the window system on its display: a few windows,
// painted in plain colours, nested and overlapping.  Used for screenshots;
// it runs until its X window is closed.  With the headless display it writes
// the desktop to the PNG file named by its first argument instead.
#include "platform/gpi/gpi.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "tests/pm/demo/demorun.h"

namespace {

// Fills the window with its background colour and, along its top, a darker
// strip (a stand-in for a title bar).
MRESULT DemoProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = pm::BeginPaint(hwnd, &r);
        RECTL all;
        pm::QueryWindowRect(hwnd, &all);
        gpi::FillRect(hps, all, pm::QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, CLR_PALEGRAY));
        LONG strip = pm::QueryPresParamLong(hwnd, PP_FOREGROUNDCOLORINDEX, -99);
        if (strip != -99) gpi::FillRect(hps, RECTL{0, all.yTop - 20, all.xRight, all.yTop}, strip);
        pm::EndPaint(hps);
        return 0;
    }
    return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

HWND Make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, long back, long strip = -99) {
    pm::PresParams pp;
    pp.AddLong(PP_BACKGROUNDCOLORINDEX, back);
    if (strip != -99) pp.AddLong(PP_FOREGROUNDCOLORINDEX, strip);
    return pm::CreateWindow(parent, "demo", "", WS_VISIBLE | WS_CLIPCHILDREN, x, y, cx, cy, 0,
                            HWND_TOP, 0, nullptr, &pp);
}

} // namespace

int main(int argc, char** argv) {
    HAB hab = demo::Start("pm_demo");
    if (!hab) return 1;
    pm::RegisterClass(hab, "demo", DemoProc, CS_FRAME, 0);
    LONG w = pm::QuerySysValue(SV_CXSCREEN), h = pm::QuerySysValue(SV_CYSCREEN);
    HWND main = Make(HWND_DESKTOP, w / 20, h / 20, w * 7 / 10, h * 9 / 10, CLR_WHITE, CLR_DARKBLUE);
    HWND doc = Make(main, 40, 300, 420, 300, CLR_PALEGRAY, CLR_BLUE);
    Make(doc, 20, 20, 120, 60, CLR_YELLOW);
    Make(doc, 160, 20, 120, 60, CLR_GREEN);
    Make(main, 300, 120, 400, 260, CLR_PALEGRAY, CLR_DARKGREEN);
    Make(HWND_DESKTOP, w * 78 / 100, h / 2, 240, 300, CLR_PINK, CLR_DARKRED);
    pm::SetActiveWindow(doc);
    return demo::ShowAndEnd(hab, argc > 1 ? argv[1] : nullptr);
}
