// The window toolkit's own controls on show, one scene per run, for the
// reference screenshots:
//
//   toolkit_demo buttons  [OUT.png]   push buttons with captions and bitmaps,
//                                     toggle buttons, check boxes and radio
//                                     buttons, one of each state, one focused
//   toolkit_demo bitmap   [OUT.png]   a picture stretched over its window, a
//                                     focused (inverted) one and damaged bytes
//   toolkit_demo listbox  [OUT.png]   a multi-column list with a multiple
//                                     selection and the focus, and a field list
//   toolkit_demo combobox [OUT.png]   a combo box with its list dropped and a
//                                     closed one showing a value
//   toolkit_demo notebook [OUT.png]   a notebook with five pages, the first
//                                     showing a list and buttons
//
// On the X11 display it runs until its X window is closed; with the headless
// display it writes the desktop to OUT.png.  The pictures in this folder were
// taken on a private Xvfb display of 720 by 480 by the screenshot tool
// xshot, from the repository root, with SIZE=720x480 and
// TBY_DESKTOP_SIZE=720x480 in the environment:
//   xshot tests/foundation/demo/buttons.png 3 -- build/test/tests/foundation/toolkit_demo buttons
// and likewise for the other scenes.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/bitmapwin.h"
#include "foundation/button.h"
#include "foundation/combobox.h"
#include "foundation/errors.h"
#include "foundation/listbox.h"
#include "foundation/notebook.h"
#include "foundation/utility.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/pm/combobox.h"
#include "platform/pm/notebook.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/resource.h"
#include "platform/pm/static.h"
#include "platform/qe/qeconvert.h"
#include "resources/resources.h"

// fontconfig keeps its caches where LeakSanitizer cannot see them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// A pale grey window that holds the controls of a scene.
class Panel : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg != WM_PAINT) return KVWINDOW::WndProc(msg, mp1, mp2);
        RECTL r{};
        HPS hps = pm::BeginPaint(hwnd, &r);
        gpi::FillRect(hps, r, CLR_PALEGRAY);
        pm::EndPaint(hps);
        return 0;
    }
};

// Every window of a scene, kept alive while it shows.
std::vector<std::unique_ptr<KVWINDOW>> g_windows;

template <typename T> T* Keep(std::unique_ptr<T> w) {
    T* raw = w.get();
    g_windows.push_back(std::move(w));
    return raw;
}

// The bitmaps of the buttons: their creator owns them.
std::vector<HBITMAP> g_bitmaps;

HBITMAP LoadResourceBitmap(ULONG id) {
    const pm::ImageResource* image = pm::FindBitmap(NULLHANDLE, id);
    HBITMAP bmp = nullptr;
    if (image) gpi::LoadPNG(image->png.data(), image->png.size(), &bmp);
    if (bmp) g_bitmaps.push_back(bmp);
    return bmp;
}

void Label(HWND parent, const char* text, long x, long y, long cx) {
    auto label = std::make_unique<KVWINDOW>();
    label->Create(parent, WC_STATIC, text, WS_VISIBLE | SS_TEXT | SS_LEFT | SS_VCENTER, x, y, cx, 16);
    Keep(std::move(label));
}

void Buttons(Panel* p) {
    Label(p->hwnd, "Push buttons", 20, 16, 200);
    auto ok = std::make_unique<KVBUTTON>();
    ok->CreateChild(p->hwnd, "~Open", WS_VISIBLE, 20, 40, 90, 28, 0, p->hwnd);
    KVBUTTON* focused = Keep(std::move(ok));
    auto design = std::make_unique<KVBUTTON>();
    design->CreateChild(p->hwnd, "~Design", WS_VISIBLE, 120, 40, 90, 28, 0, p->hwnd);
    Keep(std::move(design));
    auto help = std::make_unique<KVBUTTON>();
    help->bitmap = LoadResourceBitmap(111);
    help->CreateChild(p->hwnd, nullptr, WS_VISIBLE, 220, 40, 28, 28, 0, p->hwnd);
    Keep(std::move(help));

    Label(p->hwnd, "Toggle buttons (bold checked)", 20, 90, 260);
    const ULONG faces[] = {125, 126, 127};
    for (int i = 0; i < 3; ++i) {
        auto t = std::make_unique<KVTOGGLEBUTTON>();
        t->bitmap = LoadResourceBitmap(faces[i]);
        t->CreateChild(p->hwnd, nullptr, WS_VISIBLE, 20 + 30 * i, 114, 28, 28, 0, p->hwnd);
        if (i == 0) t->SetText("1");
        Keep(std::move(t));
    }
    auto caption = std::make_unique<KVTOGGLEBUTTON>();
    caption->CreateChild(p->hwnd, "Totals", WS_VISIBLE, 120, 114, 90, 28, 0, p->hwnd);
    caption->SetText("1");
    Keep(std::move(caption));

    Label(p->hwnd, "Check boxes", 20, 164, 200);
    const char* checks[] = {"Allow nulls", "Indexed"};
    for (int i = 0; i < 2; ++i) {
        auto c = std::make_unique<KVCHECKBOX>();
        c->CreateChild(p->hwnd, nullptr, WS_VISIBLE, 20, 188 + 24 * i, 15, 15, 0, p->hwnd);
        c->SetText(i == 0 ? "1" : "0");
        Keep(std::move(c));
        Label(p->hwnd, checks[i], 42, 188 + 24 * i, 160);
    }
    Label(p->hwnd, "Radio buttons", 20, 246, 200);
    const char* radios[] = {"Portrait", "Landscape"};
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<KVRADIOBUTTON>();
        r->CreateChild(p->hwnd, nullptr, WS_VISIBLE, 20, 270 + 24 * i, 15, 15, 0, p->hwnd);
        r->SetText(i == 1 ? "1" : "0");
        Keep(std::move(r));
        Label(p->hwnd, radios[i], 42, 270 + 24 * i, 160);
    }
    focused->SetFocus();
}

// Packed bytes of a 24-bit picture of cx by cy pixels: a colour wheel of
// red growing to the right and blue growing upwards.
std::vector<uint8_t> Picture(long cx, long cy) {
    long rowBytes = (cx * 3 + 3) / 4 * 4;
    std::vector<uint8_t> b(20 + rowBytes * cy, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 16);
    put(4, 16);
    put(8, static_cast<uint32_t>(cx));
    put(12, static_cast<uint32_t>(cy));
    b[16] = 1;
    b[18] = 24;
    for (long y = 0; y < cy; ++y)
        for (long x = 0; x < cx; ++x) {
            uint8_t* px = &b[20 + y * rowBytes + x * 3];
            px[0] = static_cast<uint8_t>(255 * y / (cy - 1));       // blue
            px[1] = static_cast<uint8_t>((x + y) % 8 < 4 ? 160 : 60);  // green stripes
            px[2] = static_cast<uint8_t>(255 * x / (cx - 1));       // red
        }
    return b;
}

void Bitmaps(Panel* p) {
    std::vector<uint8_t> picture = Picture(16, 12);
    std::string hex = qe::BytesToHex(picture.data(), picture.size());
    const char* titles[] = {"A picture", "With the focus", "Damaged bytes"};
    for (int i = 0; i < 3; ++i) {
        Label(p->hwnd, titles[i], 20 + 190 * i, 16, 180);
        auto w = std::make_unique<KVBITMAPWIN>();
        w->CreateChild(p->hwnd, nullptr, WS_VISIBLE, 20 + 190 * i, 40, 160, 120, 0, p->hwnd);
        if (i < 2) {
            w->SetText(hex.c_str());
        } else {
            std::vector<uint8_t> damaged = picture;
            damaged[12] = 0x7F;   // far taller than its bits
            w->SetText(qe::BytesToHex(damaged.data(), damaged.size()).c_str());
        }
        KVBITMAPWIN* raw = Keep(std::move(w));
        if (i == 1) raw->SetFocus();
    }
}

void Lists(Panel* p) {
    Label(p->hwnd, "Customers (multiple selection, with the focus)", 20, 16, 400);
    auto lb = std::make_unique<KVLISTBOX>();
    lb->rowSourceType = KVLB_SOURCE_VALUES;
    lb->columnCount = 3;
    lb->columnWidths = "1.2;1.2;0.8";
    lb->multiSelect = 1;
    lb->rowSource =
        "Adams;Boston;120.50;Baker;Chicago;-3;Bond;London;0;Boyd;Leeds;1500;Carter;Denver;75.25;"
        "Chen;Seattle;12;Dunn;Dublin;430;Evans;Cardiff;9.99;Fischer;Bremen;310;Garcia;Madrid;88;"
        "Hale;Perth;64;Ito;Osaka;2300";
    lb->CreateChild(p->hwnd, nullptr, WS_VISIBLE, 20, 40, 340, 180, 0, p->hwnd);
    KVLISTBOX* list = Keep(std::move(lb));
    list->SetCurrentRow(2);
    list->SelectRow(3);
    list->SelectRow(4);
    list->SetFocus();

    Label(p->hwnd, "Values with the first column hidden", 380, 16, 300);
    auto values = std::make_unique<KVLISTBOX>();
    values->rowSourceType = KVLB_SOURCE_VALUES;
    values->columnCount = 2;
    values->columnWidths = "0;1.5";
    values->boundColumn = 1;
    values->borderStyle = BORDER_SUNKEN;
    values->rowSource = "1;Yes;0;No;2;Maybe";
    values->CreateChild(p->hwnd, nullptr, WS_VISIBLE, 380, 40, 180, 80, 0, p->hwnd);
    Keep(std::move(values))->SetText("0");
}

void Combos(Panel* p) {
    auto make = [&](long y, const char* value, const char* label) {
        Label(p->hwnd, label, 20, y, 150);
        auto cb = std::make_unique<KVCOMBOBOX>();
        cb->list.rowSourceType = KVLB_SOURCE_VALUES;
        cb->list.columnCount = 2;
        cb->list.columnWidths = "0;2";
        cb->list.boundColumn = 1;
        cb->list.rowSource = "H;Helvetica;T;Times New Roman;C;Courier;S;System Proportional;M;Math";
        cb->listRows = 4;
        cb->CreateChild(p->hwnd, nullptr, WS_VISIBLE, 170, y - 2, 200, 22, 0, p->hwnd);
        cb->SetText(value);
        return Keep(std::move(cb));
    };
    make(200, "C", "Closed, showing C");
    KVCOMBOBOX* dropped = make(40, "T", "Dropped");
    dropped->entry.SetFocus();
    pm::SendMsg(dropped->hwnd, CBM_SHOWLIST, TRUE, 0);
}

void Notebook(Panel* p) {
    auto book = std::make_unique<KVNOTEBOOK>();
    book->Create(p->hwnd, WC_NOTEBOOK, nullptr, WS_VISIBLE | BKS_SPIRALBIND, 20, 20, 560, 340, 0, p->hwnd);
    KVNOTEBOOK* nb = Keep(std::move(book));
    const char* tabs[] = {"~Tables", "~Queries", "~Forms", "~Reports", "~Macros"};
    unsigned long first = 0;
    for (int i = 0; i < 5; ++i) {
        unsigned long page = 0;
        nb->InsertPage(page, BKA_MAJOR | BKA_AUTOPAGESIZE | BKA_STATUSTEXTON, BKA_LAST);
        nb->SetTabText(page, tabs[i]);
        nb->SetStatusText(page, i == 0 ? "3 tables" : "");
        if (i == 0) first = page;
    }
    nb->SetDimensions(BKA_MAJORTAB, 0, 0);
    auto page = std::make_unique<Panel>();
    page->CreateChild(nb->hwnd, nullptr, 0, 0, 0, 10, 10);
    Panel* panel = Keep(std::move(page));
    nb->SetPageWindow(first, panel->hwnd);
    pm::ProcessPending(appBase->anchorBlock);
    auto lb = std::make_unique<KVLISTBOX>();
    lb->rowSourceType = KVLB_SOURCE_VALUES;
    lb->rowSource = "Customers;Orders;Products";
    lb->CreateChild(panel->hwnd, nullptr, WS_VISIBLE, 10, 10, 280, 200, 0, panel->hwnd);
    Keep(std::move(lb))->SetCurrentRow(2);
    const char* buttons[] = {"~Open", "~Design", "~New"};
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_unique<KVBUTTON>();
        b->CreateChild(panel->hwnd, buttons[i], WS_VISIBLE, 310, 10 + 36 * i, 90, 28, 0, panel->hwnd);
        Keep(std::move(b));
    }
}

} // namespace

int main(int argc, char** argv) {
    const char* scene = argc > 1 ? argv[1] : "buttons";
    const char* out = argc > 2 ? argv[2] : nullptr;
    RegisterTabulystResources();
    KVAPPBASE app;
    if (InitWindowSystem() != 0) {
        std::fprintf(stderr, "toolkit_demo: %s\n", GetErrorText());
        return 1;
    }
    app.dropDownBitmap = LoadResourceBitmap(110);   // freed with the buttons' bitmaps
    auto panel = std::make_unique<Panel>();
    panel->CreateChild(HWND_DESKTOP, nullptr, WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 620, 400);
    Panel* p = Keep(std::move(panel));
    if (!std::strcmp(scene, "buttons"))
        Buttons(p);
    else if (!std::strcmp(scene, "bitmap"))
        Bitmaps(p);
    else if (!std::strcmp(scene, "listbox"))
        Lists(p);
    else if (!std::strcmp(scene, "combobox"))
        Combos(p);
    else if (!std::strcmp(scene, "notebook"))
        Notebook(p);
    else {
        std::fprintf(stderr, "toolkit_demo: no scene '%s'\n", scene);
        return 2;
    }
    pm::ProcessPending(app.anchorBlock);
    bool ok = true;
    if (pm::QueryDisplayKind() == pm::DisplayKind::Headless)
        ok = out && pm::SaveDesktopPng(out);
    else
        RunMessageLoop();
    while (!g_windows.empty()) g_windows.pop_back();
    for (HBITMAP bmp : g_bitmaps) gpi::DeleteBitmap(bmp);
    TermWindowSystem();
    return ok ? 0 : 1;
}
