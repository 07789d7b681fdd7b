// The editable grid and the property sheet on show, for the reference
// screenshots:
//
//   grid_demo grid  [OUT.png]   a macro designer's grid in a document frame:
//                               a combo-box, entry and check-box column in
//                               the rows, an entry and a check box in the
//                               attribute pane, the combo box open on the
//                               current cell
//   grid_demo sheet [OUT.png]   a form designer with its property sheet, the
//                               current row a list of choices in its combo
//                               box, dropped
//
// On the X11 display it runs until its X window is closed; with the headless
// display it writes the desktop to OUT.png.  The pictures in this folder were
// taken on a private Xvfb display of 800 by 600 by the screenshot tool xshot,
// from the repository root, with SIZE=800x600 and TBY_DESKTOP_SIZE=800x600 in
// the environment:
//   xshot tests/foundation/demo/grid.png 3 -- build/test/tests/foundation/grid_demo grid
//   xshot tests/foundation/demo/sheet.png 3 -- build/test/tests/foundation/grid_demo sheet
#include <cstdio>
#include <cstring>

#include "foundation/appbase.h"
#include "foundation/attr.h"
#include "foundation/errors.h"
#include "foundation/grid.h"
#include "platform/gpi/gpi.h"
#include "platform/pm/combobox.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "resources/resources.h"

// fontconfig keeps its caches where LeakSanitizer cannot see them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Paints a window's invalid part in one colour.
void PaintPlain(HWND hwnd, long color) {
    RECTL r{};
    HPS hps = pm::BeginPaint(hwnd, &r);
    gpi::FillRect(hps, r, color);
    pm::EndPaint(hps);
}

// The main client and a document's client: plain grey.
class Grey : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg != WM_PAINT) return KVWINDOW::WndProc(msg, mp1, mp2);
        PaintPlain(hwnd, color);
        return 0;
    }
    long color = CLR_PALEGRAY;
};

// The main client of the application object.
class App : public KVAPPBASE {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg != WM_PAINT) return KVWINDOW::WndProc(msg, mp1, mp2);
        PaintPlain(hwnd, CLR_DARKCYAN);
        return 0;
    }
};

// A designer's client that passes its commands to its grid.
class Designer : public Grey {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg == WM_COMMAND && grid) return pm::SendMsg(grid->hwnd, msg, mp1, mp2);
        return Grey::WndProc(msg, mp1, mp2);
    }
    KVGRID* grid = nullptr;
};

void GridScene(App& app, Designer& designer, KVGRID& grid) {
    designer.CreateStdWindow(app.hwnd, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX,
                             nullptr, "Macro: Orders", WS_VISIBLE, 30, 30, 640, 420);
    designer.grid = &grid;
    designer.frame->Activate();
    grid.rowTypeName = "KVMACROROW";
    grid.attrRows = 3;
    const char* actions = "OpenForm;OPENFORM;Close;CLOSE;MsgBox;MSGBOX;RunMacro;RUNMACRO;SetValue;SETVALUE";
    grid.AddColumn("Action", 20, 0, 0, actions, 2, 2, 1, 130, GRID_EDITOR_COMBOBOX, 0, 1, nullptr, nullptr);
    grid.AddColumn("Name", 30, 1, 0, nullptr, 1, 0, 0, 150, GRID_EDITOR_ENTRY, 0, 1, nullptr, nullptr);
    grid.AddColumn("On", 1, 1, 0, nullptr, 1, 0, 0, 40, GRID_EDITOR_CHECKBOX, 0, 1, nullptr, nullptr);
    grid.AddColumn("Comment", 60, 1, 0, nullptr, 1, 0, 0, 150, GRID_EDITOR_ENTRY, 0, 1, nullptr, nullptr);
    grid.AddColumn("Arguments", 80, 1, 0, nullptr, 1, 0, 0, 300, GRID_EDITOR_ENTRY, 1, 1, nullptr, nullptr);
    grid.AddColumn("Confirm", 1, 1, 0, nullptr, 1, 0, 0, 40, GRID_EDITOR_CHECKBOX, 1, 1, nullptr, nullptr);
    grid.Create(designer.hwnd, nullptr, nullptr, WS_VISIBLE, 0, 0, 628, 390, 0, designer.hwnd);
    const char* rows[][6] = {
        {"OPENFORM", "Orders", "1", "Show the order form", "Orders, Form, , , Edit", "0"},
        {"SETVALUE", "Total", "1", "Sum of the lines", "[Total], Sum([Amount])", "0"},
        {"MSGBOX", "Ask", "0", "Only when empty", "\"No orders yet.\", Yes, Warning", "1"},
        {"CLOSE", "", "1", "", "Form, Orders", "0"},
        {"Refresh", "", "0", "not in the list: shown as stored", "", "0"},
    };
    for (const auto& row : rows) {
        KVSTRING cells[6];
        KVSTRING* values[6];
        for (int i = 0; i < 6; ++i) {
            cells[i] = row[i];
            values[i] = &cells[i];
        }
        grid.AddRow(values, 6, 0);
    }
    pm::ProcessPending(app.anchorBlock);
    grid.SetCurrentCell(2, 0);
    pm::ProcessPending(app.anchorBlock);
    pm::SendMsg(grid.columns.At(0)->editor->hwnd, CBM_SHOWLIST, TRUE, 0);
}

void SheetScene(App& app, Grey& form, KVATTRWIN& sheet, KVSTRING* values) {
    form.color = CLR_WHITE;
    form.CreateStdWindow(app.hwnd, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, nullptr,
                         "Form: Orders", WS_VISIBLE, 20, 20, 440, 400);
    form.frame->Activate();
    appBase->floatingWindowRects[FLOATING_ATTRIBUTES] = RECTL{480, 60, 300, 330};
    sheet.Create(form.frame->hwnd);
    pm::SetWindowText(sheet.frame->hwnd, "Text box: Customer");
    const char* borders = "0;None;1;Plain;2;Raised;3;Sunken";
    const char* yesNo = "1;Yes;0;No";
    sheet.AddAttr("Name", &values[0], nullptr, 0, 0, 0, 0, 64, nullptr);
    sheet.AddAttr("Control Source", &values[1], nullptr, 0, 0, 0, 1, 255, nullptr);
    sheet.AddAttr("Left", &values[2], nullptr, 0, 0, 2000, 0, 6, nullptr);
    sheet.AddAttr("Top", &values[3], nullptr, 0, 0, 2000, 0, 6, nullptr);
    sheet.AddAttr("Width", &values[4], nullptr, 0, 1, 2000, 0, 6, nullptr);
    sheet.AddAttr("Height", &values[5], nullptr, 0, 1, 2000, 0, 6, nullptr);
    sheet.AddAttr("Border Style", &values[6], borders, 1, 0, 0, 0, 10, nullptr);
    sheet.AddAttr("Visible", &values[7], yesNo, 1, 0, 0, 0, 3, nullptr);
    sheet.AddAttr("Font Name", &values[8], nullptr, 0, 0, 0, 0, 32, nullptr);
    sheet.AddAttr("Validation Rule", &values[9], nullptr, 0, 0, 0, 1, 255, nullptr);
    sheet.currentRow = 6;
    sheet.frame->Activate();
    pm::ProcessPending(app.anchorBlock);
    pm::SendMsg(sheet.combo.hwnd, CBM_SHOWLIST, TRUE, 0);
}

} // namespace

int main(int argc, char** argv) {
    const char* scene = argc > 1 ? argv[1] : "grid";
    const char* out = argc > 2 ? argv[2] : nullptr;
    RegisterTabulystResources();
    App app;
    if (InitWindowSystem() != 0) {
        std::fprintf(stderr, "grid_demo: %s\n", GetErrorText());
        return 1;
    }
    app.dropDownBitmap = app.ResourceBitmap(110);   // kept and freed by the application object
    long cx = pm::QuerySysValue(SV_CXSCREEN), cy = pm::QuerySysValue(SV_CYSCREEN);
    app.CreateChild(HWND_DESKTOP, nullptr, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, cx, cy);
    int rc = 0;
    {
        Designer designer;
        KVGRID grid;
        Grey form;
        KVSTRING values[10] = {KVSTRING("Customer"), KVSTRING("CustomerName"), KVSTRING("120"),
                               KVSTRING("40"), KVSTRING("1800"), KVSTRING("25"), KVSTRING("3"),
                               KVSTRING("1"), KVSTRING("Helv"), KVSTRING("")};
        KVATTRWIN sheet;
        if (!std::strcmp(scene, "grid")) {
            GridScene(app, designer, grid);
        } else if (!std::strcmp(scene, "sheet")) {
            SheetScene(app, form, sheet, values);
        } else {
            std::fprintf(stderr, "grid_demo: no scene '%s'\n", scene);
            rc = 2;
        }
        if (GetErrorCode() != 0) std::fprintf(stderr, "grid_demo: %s\n", GetErrorText());
        pm::ProcessPending(app.anchorBlock);
        if (rc == 0 && pm::QueryDisplayKind() == pm::DisplayKind::Headless)
            rc = out && pm::SaveDesktopPng(out) ? 0 : 1;
        else if (rc == 0)
            RunMessageLoop();
        sheet.Clear();
    }
    TermWindowSystem();
    return rc;
}
