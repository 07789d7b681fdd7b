// A demonstration of the standard controls, one family at a time, for
// screenshots: controls_demo FAMILY [OUT.png], FAMILY one of static,
// button, entry, scrollbar, listbox, combobox.  On the X11 display it runs
// until its X window is closed; on the headless display it writes the
// desktop to OUT.png.
#include <cstdio>
#include <string>

#include "platform/gpi/gpi.h"
#include "platform/pm/button.h"
#include "platform/pm/combobox.h"
#include "platform/pm/controls.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "platform/pm/static.h"
#include "tests/pm/demo/demorun.h"

namespace {

// The window the controls sit in: pale grey, like a dialog.
MRESULT PanelProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Painting is the one message handled here; the others, including notifications from the
    // controls, which have the panel as owner, go to the default procedure.
    if (msg == WM_PAINT) {
        RECTL r;
        // BeginPaint and EndPaint must stay paired: they take the update region off the window,
        // and without them WM_PAINT would keep coming.
        HPS hps = pm::BeginPaint(hwnd, &r);
        RECTL all;
        pm::QueryWindowRect(hwnd, &all);
        // The fill covers the whole window rectangle, not just the update rectangle r, so it does
        // not depend on which part was invalidated.
        gpi::FillRect(hps, all, SYSCLR_DIALOGBACKGROUND);
        pm::EndPaint(hps);
        return 0;
    }
    return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

// Set once by main before a family function runs; Add uses it as both parent and owner of each
// control.
HWND g_panel = 0;
// The panel's height, needed by Add to turn distances from the top into y coordinates, which count
// from the bottom.
LONG g_height = 0;

// A control at x, top (measured from the panel's top edge), cx by cy.
HWND Add(const char* cls, const char* text, ULONG style, LONG x, LONG top, LONG cx, LONG cy, ULONG id = 0) {
    // The y passed on is the control's bottom edge: with a panel 260 high, a button at top 20 and
    // 28 high gets y = 260 - 20 - 28 = 212. HWND_BOTTOM puts each new control behind its earlier
    // siblings, so the sibling order is the order of the calls.
    return pm::CreateWindow(g_panel, cls, text, WS_VISIBLE | style, x, g_height - top - cy, cx, cy, g_panel,
                            HWND_BOTTOM, id);
}

void Statics() {
    Add(WC_STATIC, "Left aligned ~label", SS_TEXT, 20, 20, 200, 18);
    Add(WC_STATIC, "Centred text", SS_TEXT | SS_CENTER, 20, 44, 200, 18);
    Add(WC_STATIC, "Right aligned", SS_TEXT | SS_RIGHT, 20, 68, 200, 18);
    Add(WC_STATIC, "Click Quick Form to create a form with all fields on it.\nClick Blank Form to create a blank form.",
        SS_TEXT | SS_WORDBREAK, 20, 96, 220, 80);
    HWND disabled = Add(WC_STATIC, "Disabled text", SS_TEXT, 20, 180, 200, 18);
    pm::EnableWindow(disabled, FALSE);
    // The group box is a sibling of the text inside it, not its parent, so both use panel
    // coordinates: the text at 275, 50 falls within 260 to 480 across and 20 to 170 down.
    Add(WC_STATIC, "~Group box", SS_GROUPBOX, 260, 20, 220, 150);
    Add(WC_STATIC, "inside the group", SS_TEXT, 275, 50, 180, 18);
    // The five samples are 60 wide at steps of 70; the last ends at 600, inside the panel's width
    // of 640.
    Add(WC_STATIC, "", SS_FGNDRECT, 260, 190, 60, 40);
    Add(WC_STATIC, "", SS_HALFTONERECT, 330, 190, 60, 40);
    Add(WC_STATIC, "", SS_BKGNDFRAME | 0, 400, 190, 60, 40);
    Add(WC_STATIC, "", SS_FGNDFRAME, 470, 190, 60, 40);
    Add(WC_STATIC, "", SS_HALFTONEFRAME, 540, 190, 60, 40);
}

void Buttons() {
    Add(WC_BUTTON, "~OK", BS_PUSHBUTTON | BS_DEFAULT, 20, 20, 90, 28, 1);
    Add(WC_BUTTON, "~Cancel", BS_PUSHBUTTON, 120, 20, 90, 28, 2);
    HWND pressed = Add(WC_BUTTON, "Pressed", BS_PUSHBUTTON, 220, 20, 90, 28, 3);
    // The pressed look is set by message, so a screenshot needs no mouse input.
    pm::SendMsg(pressed, BM_SETHILITE, TRUE);
    HWND off = Add(WC_BUTTON, "Disabled", BS_PUSHBUTTON, 320, 20, 90, 28, 4);
    pm::EnableWindow(off, FALSE);
    HWND check = Add(WC_BUTTON, "~Unique values only", BS_AUTOCHECKBOX, 20, 70, 200, 20, 5);
    pm::SendMsg(check, BM_SETCHECK, 1);
    Add(WC_BUTTON, "~Restrict available fields", BS_AUTOCHECKBOX, 20, 94, 220, 20, 6);
    // WS_GROUP starts the radio group here, and the next two buttons join it by following without
    // that style. Reordering these calls would change the group.
    HWND r1 = Add(WC_BUTTON, "dBase IV", BS_AUTORADIOBUTTON | WS_GROUP, 260, 70, 160, 20, 7);
    Add(WC_BUTTON, "DB2/2", BS_AUTORADIOBUTTON, 260, 94, 160, 20, 8);
    Add(WC_BUTTON, "Oracle", BS_AUTORADIOBUTTON, 260, 118, 160, 20, 9);
    pm::SendMsg(r1, BM_SETCHECK, 1);
    pm::SetFocus(check);
}

void Entries() {
    Add(WC_STATIC, "~Table name:", SS_TEXT | SS_VCENTER, 20, 20, 100, 24);
    HWND e1 = Add(WC_ENTRYFIELD, "Customers and their orders", ES_MARGIN, 130, 20, 220, 24, 1);
    Add(WC_STATIC, "~Password:", SS_TEXT | SS_VCENTER, 20, 54, 100, 24);
    Add(WC_ENTRYFIELD, "secret", ES_MARGIN | ES_UNREADABLE, 130, 54, 220, 24, 2);
    Add(WC_STATIC, "Read-only:", SS_TEXT | SS_VCENTER, 20, 88, 100, 24);
    Add(WC_ENTRYFIELD, "C:\\TABULYST", ES_MARGIN | ES_READONLY, 130, 88, 220, 24, 3);
    Add(WC_STATIC, "Scrolled:", SS_TEXT | SS_VCENTER, 20, 122, 100, 24);
    HWND e4 = Add(WC_ENTRYFIELD, "SELECT * FROM [Orders] WHERE Amount > 100 ORDER BY Customer", ES_MARGIN, 130,
                  122, 220, 24, 4);
    // Equal ends give a cursor with no selection. The text has 59 characters, so 60 asks for a
    // place past its end, far beyond what the field's width shows.
    pm::SendMsg(e4, EM_SETSEL, pm::MPFromShorts(60, 60));
    Add(WC_ENTRYFIELD, "no margin", 0, 130, 156, 220, 20, 5);
    HWND off = Add(WC_ENTRYFIELD, "disabled", ES_MARGIN, 130, 186, 220, 24, 6);
    pm::EnableWindow(off, FALSE);
    pm::SetFocus(e1);
    // Sent after the focus change so that this selection is the one left standing: 0 to 9 covers
    // the nine letters of "Customers".
    pm::SendMsg(e1, EM_SETSEL, pm::MPFromShorts(0, 9));
}

void ScrollBars() {
    HWND v = Add(WC_SCROLLBAR, "", SBS_VERT, 20, 20, pm::QuerySysValue(SV_CXVSCROLL), 200, 1);
    pm::SendMsg(v, SBM_SETSCROLLBAR, 30, pm::MPFromShorts(0, 100));
    // The thumb size is given as visible and total: 120 - 20 = 100, which matches the last
    // position of the range set above.
    pm::SendMsg(v, SBM_SETTHUMBSIZE, pm::MPFromShorts(20, 120));
    HWND v2 = Add(WC_SCROLLBAR, "", SBS_VERT, 60, 20, pm::QuerySysValue(SV_CXVSCROLL), 200, 2);
    pm::SendMsg(v2, SBM_SETSCROLLBAR, 0, pm::MPFromShorts(0, -3));   // all rows fit: nothing to scroll
    // Ten visible out of seven in total gives 7 - 10 = -3, the negative end of the range above.
    pm::SendMsg(v2, SBM_SETTHUMBSIZE, pm::MPFromShorts(10, 7));
    HWND h = Add(WC_SCROLLBAR, "", SBS_HORZ, 110, 20, 300, pm::QuerySysValue(SV_CYHSCROLL), 3);
    pm::SendMsg(h, SBM_SETSCROLLBAR, 80, pm::MPFromShorts(0, 100));
    pm::SendMsg(h, SBM_SETTHUMBSIZE, pm::MPFromShorts(50, 150));
    HWND h2 = Add(WC_SCROLLBAR, "", SBS_HORZ, 110, 60, 300, pm::QuerySysValue(SV_CYHSCROLL), 4);
    pm::SendMsg(h2, SBM_SETSCROLLBAR, 0, pm::MPFromShorts(0, 10));
}

void ListBoxes() {
    HWND single = Add(WC_LISTBOX, "", 0, 20, 20, 200, 160, 1);
    const char* names[] = {"Customers", "Orders", "Order Items", "Products", "Suppliers", "Employees",
                           "Shippers", "Categories", "Regions", "Territories", "Invoices"};
    for (const char* n : names) pm::SendMsg(single, LM_INSERTITEM, LIT_SORTASCENDING, pm::MPFromPtr(n));
    // Indexes refer to the sorted list, so selection waits until all names are in: 3 is
    // "Invoices", although it was inserted last.
    pm::SendMsg(single, LM_SELECTITEM, 3, TRUE);
    pm::SetFocus(single);
    HWND multi = Add(WC_LISTBOX, "", LS_MULTIPLESEL, 240, 20, 160, 160, 2);
    for (const char* n : {"dBase IV", "DB2/2", "Oracle"}) pm::SendMsg(multi, LM_INSERTITEM, LIT_END, pm::MPFromPtr(n));
    // LIT_END keeps the insertion order, so 0 and 2 are the first and third items; LS_MULTIPLESEL
    // lets both stay selected.
    pm::SendMsg(multi, LM_SELECTITEM, 0, TRUE);
    pm::SendMsg(multi, LM_SELECTITEM, 2, TRUE);
}

void ComboBoxes() {
    Add(WC_STATIC, "Simple:", SS_TEXT, 20, 20, 150, 18);
    HWND simple = Add(WC_COMBOBOX, "", CBS_SIMPLE, 20, 40, 160, 130, 1);
    Add(WC_STATIC, "Drop-down list:", SS_TEXT, 220, 20, 150, 18);
    HWND list = Add(WC_COMBOBOX, "", CBS_DROPDOWNLIST, 220, 40, 160, 130, 2);
    Add(WC_STATIC, "Drop-down, dropped:", SS_TEXT, 420, 20, 160, 18);
    HWND drop = Add(WC_COMBOBOX, "", CBS_DROPDOWN, 420, 40, 180, 130, 3);
    for (HWND c : {simple, list, drop})
        for (const char* n : {"Orders", "Customers", "Products", "Suppliers", "Invoices", "Regions", "Shippers"})
            pm::SendMsg(c, LM_INSERTITEM, LIT_SORTASCENDING, pm::MPFromPtr(n));
    // The combo box passes LM_ messages to its list. After sorting, 1 is "Invoices", and below 4
    // is "Regions" and 2 is "Orders".
    pm::SendMsg(simple, LM_SELECTITEM, 1, TRUE);
    pm::SendMsg(list, LM_SELECTITEM, 4, TRUE);
    // The focus must be here before the list is dropped, and must not move afterwards, because a
    // dropped list closes when the focus leaves its combo box.
    pm::SetFocus(drop);
    pm::SendMsg(drop, LM_SELECTITEM, 2, TRUE);
    pm::SendMsg(drop, CBM_SHOWLIST, TRUE);
}

} // namespace

// Exits with 1 if the start fails, 2 for an unknown family, and otherwise with the result of
// ShowAndEnd.
int main(int argc, char** argv) {
    std::string family = argc > 1 ? argv[1] : "static";
    HAB hab = demo::Start("controls_demo");
    if (!hab) return 1;
    pm::RegisterClass(hab, "panel", PanelProc, CS_CLIPCHILDREN, 0);
    // Must be set before the panel and its controls are made, since both take their positions from
    // it.
    g_height = 260;
    pm::PresParams pp;
    pp.AddString(PP_FONTNAMESIZE, "10.Helv");
    // The panel's top edge lies 40 below the top of the screen: on a screen 768 high, y is 768 -
    // 40 - 260 = 468. The font in pp is inherited by the controls, which set none of their own.
    g_panel = pm::CreateWindow(HWND_DESKTOP, "panel", "", WS_VISIBLE | WS_CLIPCHILDREN, 40,
                               pm::QuerySysValue(SV_CYSCREEN) - 40 - g_height, 640, g_height, 0, HWND_TOP, 0,
                               nullptr, &pp);
    if (family == "static") Statics();
    else if (family == "button") Buttons();
    else if (family == "entry") Entries();
    else if (family == "scrollbar") ScrollBars();
    else if (family == "listbox") ListBoxes();
    else if (family == "combobox") ComboBoxes();
    else {
        // The panel already exists at this point, so the session is ended here before leaving.
        std::fprintf(stderr, "controls_demo: unknown family %s\n", family.c_str());
        pm::Terminate(hab);
        return 2;
    }
    return demo::ShowAndEnd(hab, argc > 2 ? argv[2] : nullptr);
}
