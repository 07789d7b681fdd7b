// dialogs_demo OUTDIR [MODULE-ID ...]: every dialog template of the
// programs' resource modules (the main program's and the setup program's)
// on the headless display, one PNG file a dialog (OUTDIR/tabulyst-118.png,
// OUTDIR/setup-100.png), cropped to the dialog with a margin, for looking
// at the layouts as a user would.  Without MODULE-ID arguments every dialog
// is taken; with them only those ("tabulyst-118").
//
// Each dialog is made from its template with the default dialog procedure
// and then given, from the table below, what the program's own procedure
// puts in when it opens the dialog (titles, labels, typical values, list
// entries, checked buttons, disabled and hidden controls, fonts), so that
// the pictures show the dialogs as they appear in use.  Dialogs the table
// does not know are shown as their templates have them.
//
// Layer: tests (demonstrations); calls platform/pm and the resource modules.
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/valueset.h"
#include "resources/resources.h"
#include "setup/resources.h"

// fontconfig keeps its caches where LeakSanitizer cannot see them (as the
// test executables' main says).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

struct ItemText {
    ULONG id;
    const char* text;
};

struct ItemList {
    ULONG id;
    std::initializer_list<const char*> entries;   // the first is selected
};

struct ItemFont {
    ULONG id;
    const char* font;
};

// What the program's procedure fills into one dialog.
struct Dressing {
    const char* module;
    ULONG id;
    const char* title;   // null: the template's
    std::initializer_list<ItemText> texts;
    std::initializer_list<ItemList> lists;
    std::initializer_list<ULONG> checked;
    std::initializer_list<ULONG> disabled;
    std::initializer_list<ULONG> hidden;
    std::initializer_list<ItemFont> fonts;
    std::initializer_list<ULONG> colourSets = {};   // value sets of one row of the 16 colour indexes
};

const Dressing kDressings[] = {
    {"tabulyst", 100, nullptr, {}, {{101, {"Customers+", "Orders+", "Products+", "Customer list", "Large orders"}}},
     {}, {}, {}, {}},
    {"tabulyst", 101, "Save as", {{101, "Form name"}, {102, "Customers 2"}}, {}, {}, {}, {}, {}},
    {"tabulyst", 102, "Query Parameter", {{101, "Orders placed after:"}, {102, "1994-01-01"}}, {}, {}, {}, {},
     {}},
    {"tabulyst", 103, nullptr, {}, {}, {102}, {}, {}, {}, {105, 106, 107}},
    {"tabulyst", 104, nullptr,
     {{101, "SELECT Customers.Name, Customers.City\nFROM Customers\nWHERE Customers.City = 'Boston'\nORDER BY "
            "Customers.Name"}},
     {}, {}, {}, {}, {}},
    {"tabulyst", 105, "MAKE TABLE Query Attributes",
     {{102, "Customers of Boston, by name."}, {104, "BOSTON"}},
     {}, {107}, {108}, {}, {}},
    {"tabulyst", 106, nullptr,
     {{102, "Default printer: PDF files"}, {104, "PDF files"}, {105, "0.5"}, {106, "0.5"}, {107, "0.75"},
      {108, "0.75"}},
     {}, {102}, {104}, {}, {}},
    {"tabulyst", 107, nullptr, {{101, "PDF files"}, {102, "Customer labels"}, {108, "1"}}, {}, {104}, {106, 107},
     {}, {}},
    {"tabulyst", 108, nullptr, {{101, "Customer labels"}, {102, "PDF files"}, {103, "Printing page 2..."}}, {}, {},
     {}, {1}, {}},
    {"tabulyst", 109, nullptr, {}, {{101, {"dBase IV", "DB2/2", "Oracle"}}}, {}, {}, {}, {}},
    {"tabulyst", 110, nullptr, {{101, "Tour"}}, {{101, {"Tour", "Welcome"}}}, {}, {}, {}, {}},
    {"tabulyst", 112, nullptr, {{101, "ORASRV"}, {102, "SCOTT"}, {103, "tiger"}}, {}, {}, {}, {}, {}},
    {"tabulyst", 113, nullptr, {{101, "SAMPLE"}, {102, "USERID"}}, {}, {}, {}, {}, {}},
    {"tabulyst", 114, nullptr, {{101, "/home/user/data"}}, {}, {}, {}, {}, {}},
    {"tabulyst", 116, nullptr, {{101, "Tour.Start"}, {102, "If [Forms]![Customers]![City]=\"Boston\""}}, {}, {},
     {}, {}, {}},
    {"tabulyst", 117, nullptr,
     {{102, "Customers"},
      {103, "Click Quick Form to create a form with all fields on it.\nClick Blank Form to create a blank form."}},
     {{102, {"Customers", "Orders", "Products", "Customer list"}}}, {}, {}, {}, {}},
    {"tabulyst", 118, nullptr, {{101, "Boston"}}, {}, {104, 106, 108}, {}, {}, {}},
    {"setup", 100, nullptr, {{101, "/opt/tabulyst"}}, {}, {102}, {}, {},
     {{103, "18.Helvetica Bold Italic"}, {104, "18.Helvetica Bold"}}},
    {"setup", 101, nullptr, {{101, "Copying files..."}, {102, "/opt/tabulyst/bin/tabulyst"}}, {}, {}, {}, {}, {}},
};

const Dressing* FindDressing(const char* module, ULONG id) {
    for (const Dressing& d : kDressings)
        if (d.id == id && std::strcmp(d.module, module) == 0) return &d;
    return nullptr;
}

void Dress(HWND dlg, const Dressing& d) {
    if (d.title) pm::SetWindowText(dlg, d.title);
    for (const ItemFont& f : d.fonts)
        pm::SetPresParam(pm::WindowFromDlgItem(dlg, f.id), PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(f.font) + 1),
                         f.font);
    for (const ItemList& l : d.lists) {
        for (const char* e : l.entries)
            pm::SendDlgItemMsg(dlg, l.id, LM_INSERTITEM, pm::MPFromLong(LIT_END), pm::MPFromPtr(e));
        pm::SendDlgItemMsg(dlg, l.id, LM_SELECTITEM, 0, pm::MPFromLong(TRUE));
    }
    for (const ItemText& t : d.texts) pm::SetDlgItemText(dlg, t.id, t.text);
    for (ULONG id : d.checked) pm::SendDlgItemMsg(dlg, id, BM_SETCHECK, pm::MPFromLong(1));
    for (ULONG id : d.disabled) pm::EnableWindow(pm::WindowFromDlgItem(dlg, id), FALSE);
    for (ULONG id : d.hidden) pm::ShowWindow(pm::WindowFromDlgItem(dlg, id), FALSE);
    for (ULONG id : d.colourSets) {
        pm::SendDlgItemMsg(dlg, id, VM_SETDIMENSIONS, pm::MPFromShorts(1, 16));
        for (USHORT c = 1; c <= 16; ++c)
            pm::SendDlgItemMsg(dlg, id, VM_SETITEM, pm::MPFromShorts(1, c), static_cast<MPARAM>(c - 1));
    }
}

void Settle(HAB hab) { pm::ProcessPending(hab); }

// The desktop around the window (with a margin of 8 pixels) to a PNG file.
bool SaveAround(HWND hwnd, const std::string& path) {
    cairo_surface_t* desktop = pm::QueryDesktopSurface();
    if (!desktop) return false;
    cairo_surface_flush(desktop);
    SWP p;
    pm::QueryWindowPos(hwnd, &p);
    const int margin = 8, height = cairo_image_surface_get_height(desktop);
    int w = p.cx + 2 * margin, h = p.cy + 2 * margin;
    int left = p.x - margin, top = height - (p.y + p.cy) - margin;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, desktop, -left, -top);
    cairo_paint(cr);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(out);
    return ok;
}

bool Wanted(const std::vector<std::string>& only, const std::string& name) {
    if (only.empty()) return true;
    for (const std::string& o : only)
        if (o == name) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialogs_demo OUTDIR [MODULE-ID ...]\n");
        return 2;
    }
    std::string dir = argv[1];
    std::vector<std::string> only(argv + 2, argv + argc);
    struct {
        const char* name;
        HMODULE handle;
    } modules[] = {{"tabulyst", RegisterTabulystResources()}, {"setup", RegisterSetupResources()}};

    pm::DisplayOptions options;
    options.kind = pm::DisplayKind::Headless;
    HAB hab = pm::Initialize(options);
    if (!hab) {
        std::fprintf(stderr, "dialogs_demo: the display cannot be opened\n");
        return 1;
    }
    pm::CreateMsgQueue(hab, 100);

    int failures = 0;
    for (const auto& m : modules) {
        for (ULONG id = 0; id <= 0xFFFF; ++id) {
            const pm::DialogTemplate* t = pm::FindDialogTemplate(m.handle, id);
            if (!t) continue;
            std::string name = std::string(m.name) + "-" + std::to_string(id);
            if (!Wanted(only, name)) continue;
            HWND dlg = pm::CreateDialog(HWND_DESKTOP, HWND_DESKTOP, nullptr, *t);
            if (!dlg) {
                std::fprintf(stderr, "dialogs_demo: %s cannot be made\n", name.c_str());
                ++failures;
                continue;
            }
            if (const Dressing* d = FindDressing(m.name, id)) Dress(dlg, *d);
            pm::ShowWindow(dlg, TRUE);
            pm::SetActiveWindow(dlg);
            Settle(hab);
            std::string path = dir + "/" + name + ".png";
            if (!SaveAround(dlg, path)) {
                std::fprintf(stderr, "dialogs_demo: %s cannot be written\n", path.c_str());
                ++failures;
            } else {
                std::printf("%s: \"%s\"\n", path.c_str(), t->title);
            }
            pm::DestroyWindow(dlg);
            Settle(hab);
        }
    }
    pm::Terminate(hab);
    return failures ? 1 : 0;
}
