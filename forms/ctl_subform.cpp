// The subform or subreport control: the container window the other form
// opens in (the form window's subform message opens it, forms/form.h
// CreateSubformWindow).  Layer: forms; calls foundation and platform/pm.
#include "foundation/utility.h"
#include "forms/ctl.h"
#include "platform/pm/controls.h"
#include "platform/pm/pmpaint.h"

MRESULT KVSUBFORMWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return KVWINDOW::WndProc(msg, mp1, mp2);
    RECTL area = {};
    if (HPS hps = pm::BeginPaint(hwnd, &area)) {
        FillColorBoxRect(hps, &area, SYSCLR_WINDOW, SYSCLR_WINDOW);
        pm::EndPaint(hps);
    }
    return 0;
}

long KVFORMSUBFORM::Create() { return CreateControlWindow(this, &formWindow, nullptr, "", 0); }
