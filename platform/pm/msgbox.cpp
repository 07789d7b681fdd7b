// Message boxes: the responder hook, the fallback without a display, and the
// real box, a modal dialog with an icon, the wrapped text and a row of push
// buttons.  Layer: platform/pm; calls platform/gpi for the icon and text.
#include "platform/pm/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/dialog.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmdraw.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {
MessageBoxResponder g_responder;
MessageBoxImpl g_impl = nullptr;

// The buttons of each set, in order.
int ButtonsOf(ULONG style, ULONG out[3]) {
    switch (style & MB_BUTTONMASK) {
    case MB_OKCANCEL: out[0] = MBID_OK; out[1] = MBID_CANCEL; return 2;
    case MB_RETRYCANCEL: out[0] = MBID_RETRY; out[1] = MBID_CANCEL; return 2;
    case MB_ABORTRETRYIGNORE: out[0] = MBID_ABORT; out[1] = MBID_RETRY; out[2] = MBID_IGNORE; return 3;
    case MB_YESNO: out[0] = MBID_YES; out[1] = MBID_NO; return 2;
    case MB_YESNOCANCEL: out[0] = MBID_YES; out[1] = MBID_NO; out[2] = MBID_CANCEL; return 3;
    case MB_CANCEL: out[0] = MBID_CANCEL; return 1;
    case MB_ENTER: out[0] = MBID_ENTER; return 1;
    default: out[0] = MBID_OK; return 1;
    }
}

// ---- The real box ------------------------------------------------------------------

constexpr const char* kTextClass = "MessageBoxText";
constexpr const char* kBoxFont = "9.Helv";
constexpr LONG kMargin = 12;
constexpr LONG kIcon = 32;
constexpr LONG kGap = 8;
constexpr LONG kStyleWord = 0;   // the box's and the text window's word: the box style

const char* ButtonText(ULONG id) {
    switch (id) {
    case MBID_OK: return "~OK";
    case MBID_CANCEL: return "~Cancel";
    case MBID_ABORT: return "~Abort";
    case MBID_RETRY: return "~Retry";
    case MBID_IGNORE: return "~Ignore";
    case MBID_YES: return "~Yes";
    case MBID_NO: return "~No";
    case MBID_HELP: return "~Help";
    default: return "~Enter";
    }
}

// The icon of a style at (x, y), its bottom-left corner, kIcon square.
void DrawBoxIcon(HPS hps, ULONG icon, LONG x, LONG y) {
    if (icon == MB_NOICON) return;
    LONG cx = x + kIcon / 2, cy = y + kIcon / 2;
    const char* mark = "!";
    long back = CLR_BLUE, fore = CLR_WHITE;
    if (icon == MB_WARNING) {
        // A yellow triangle, drawn row by row.
        for (LONG row = 0; row < kIcon - 2; ++row) {
            LONG half = (kIcon - 2 - row) / 2;
            gpi::FillRect(hps, RECTL{cx - half, y + 1 + row, cx + half + 1, y + 2 + row}, CLR_BLACK);
            if (half > 1 && row > 0 && row < kIcon - 4)
                gpi::FillRect(hps, RECTL{cx - half + 2, y + 1 + row, cx + half - 1, y + 2 + row}, CLR_YELLOW);
        }
        fore = CLR_BLACK;
    } else {
        if (icon == MB_ERROR) {
            back = CLR_RED;
            mark = "X";
        } else if (icon == MB_INFORMATION) {
            mark = "i";
        } else {
            back = CLR_DARKCYAN;
            mark = "?";
        }
        gpi::SetColor(hps, back);
        gpi::Move(hps, POINTL{cx, cy});
        gpi::FullArc(hps, DRO_FILL, kIcon / 2 - 1);
    }
    UseFont(hps, "14.Helv Bold");
    RECTL r{x, y + (icon == MB_WARNING ? 1 : 0), x + kIcon, y + kIcon - (icon == MB_WARNING ? 6 : 0)};
    gpi::DrawText(hps, mark, &r, fore, back, DT_CENTER | DT_VCENTER);
}

LONG TextLeft(ULONG style) { return (style & MB_ICONMASK) ? kIcon + kMargin : 0; }

MRESULT TextProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, mp1, mp2);
    HPS hps = BeginPaint(hwnd, nullptr);
    if (!hps) return 0;
    RECTL r;
    QueryWindowRect(hwnd, &r);
    ULONG style = static_cast<ULONG>(QueryWindowULong(hwnd, kStyleWord));
    gpi::FillRect(hps, r, CLR_PALEGRAY);
    DrawBoxIcon(hps, style & MB_ICONMASK, 0, r.yTop - kIcon);
    UseFont(hps, kBoxFont);
    LineMetrics lm = QueryLineMetrics(hps);
    LONG left = TextLeft(style);
    std::vector<std::string> lines = WrapText(hps, WindowText(hwnd), r.xRight - left + 1);
    LONG top = r.yTop;
    for (const std::string& line : lines) {
        RECTL lr{left, top - lm.height, r.xRight, top};
        gpi::DrawText(hps, line, &lr, CLR_BLACK, CLR_PALEGRAY, DT_LEFT | DT_TOP);
        top -= lm.height;
    }
    EndPaint(hps);
    return 0;
}

bool HasButton(ULONG style, ULONG id) {
    ULONG b[4];
    int n = MessageBoxButtons(style, b);
    return std::find(b, b + n, id) != b + n;
}

MRESULT BoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ULONG style = static_cast<ULONG>(QueryWindowULong(hwnd, kStyleWord));
    switch (msg) {
    case WM_INITDLG:
        if (HWND def = WindowFromID(hwnd, DefaultButton(style))) SetFocus(def);
        return TRUE;
    case WM_COMMAND: {
        ULONG id = LoUShort(mp1);
        if (id == MBID_HELP && (style & MB_HELP)) {
            if (HWND owner = QueryWindow(hwnd, QW_OWNER)) SendMsg(owner, WM_HELP, MPFromShorts(static_cast<int>(QueryWindowId(hwnd)), 0), 0);
            return 0;
        }
        ULONG b[4];
        int n = ButtonsOf(style, b);
        if (HasButton(style, id))
            DismissDialog(hwnd, id);
        else if (id == DID_CANCEL && n == 1)
            DismissDialog(hwnd, b[0]);   // Esc acknowledges a box with one button
        return 0;
    }
    default: return DefDialogProc(hwnd, msg, mp1, mp2);
    }
}

ULONG ShowBox(const MessageBoxRequest& req) {
    if (!IsInitialized()) return 0;
    ULONG buttons[4];
    int n = MessageBoxButtons(req.style, buttons);
    ULONG def = DefaultButton(req.style);
    HWND parent = req.parent && req.parent != HWND_OBJECT && IsWindow(req.parent) ? req.parent : HWND_DESKTOP;
    HWND owner = req.owner && req.owner != HWND_DESKTOP && IsWindow(req.owner) ? req.owner : 0;
    LONG sw = QuerySysValue(SV_CXSCREEN), sh = QuerySysValue(SV_CYSCREEN);

    // Measure the text and the buttons.
    HPS hps = GetScreenPS();
    if (!hps) return 0;
    UseFont(hps, kBoxFont);
    LineMetrics lm = QueryLineMetrics(hps);
    LONG maxText = std::clamp<LONG>(sw * 2 / 5, 200, 480);
    std::vector<std::string> lines = WrapText(hps, req.text, maxText);
    LONG textW = 0;
    for (const std::string& l : lines) textW = std::max(textW, TextWidth(hps, l));
    LONG buttonW = 72;
    for (int i = 0; i < n; ++i) buttonW = std::max(buttonW, TextWidth(hps, ButtonText(buttons[i]), true) + 24);
    ReleasePS(hps);
    LONG buttonH = lm.height + 12;
    LONG left = TextLeft(req.style);
    LONG textH = std::max<LONG>(static_cast<LONG>(lines.size()) * lm.height, (req.style & MB_ICONMASK) ? kIcon : 0);
    LONG rowW = n * buttonW + (n - 1) * kGap;
    LONG cw = std::max(2 * kMargin + left + textW, 2 * kMargin + rowW);
    LONG ch = kMargin + textH + kMargin + buttonH + kMargin;
    RECTL inside{(sw - cw) / 2, (sh - ch) / 2, (sw - cw) / 2 + cw, (sh - ch) / 2 + ch};
    POINTL onParent[2] = {{inside.xLeft, inside.yBottom}, {inside.xRight, inside.yTop}};
    MapWindowPoints(HWND_DESKTOP, parent, onParent, 2);
    inside = RECTL{onParent[0].x, onParent[0].y, onParent[1].x, onParent[1].y};

    HWND box = CreateDialogWindow(parent, owner, BoxProc, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
                                  (req.style & MB_MOVEABLE) ? 0 : FS_NOMOVE, req.caption.c_str(), req.id,
                                  inside, kBoxFont);
    if (!box) return 0;
    SetWindowULong(box, kStyleWord, req.style);
    // The whole box, title bar and border included, in the middle of the screen.
    SWP pos;
    QueryWindowPos(box, &pos);
    POINTL centre{(sw - pos.cx) / 2, (sh - pos.cy) / 2};
    MapWindowPoints(HWND_DESKTOP, parent, &centre, 1);
    SetWindowPos(box, 0, centre.x, centre.y, 0, 0, SWP_MOVE);
    RECTL client;
    QueryWindowRect(box, &client);
    SendMsg(box, WM_CALCFRAMERECT, MPFromPtr(&client), TRUE);
    HWND text = CreateWindow(box, kTextClass, req.text.c_str(), WS_VISIBLE, client.xLeft + kMargin,
                             client.yTop - kMargin - textH, cw - 2 * kMargin, textH, box, HWND_BOTTOM);
    if (text) SetWindowULong(text, kStyleWord, req.style);
    ULONG push = 0, defBit = 0;
    LookupStyleName(WC_BUTTON, "BS_PUSHBUTTON", &push);
    LookupStyleName(WC_BUTTON, "BS_DEFAULT", &defBit);
    LONG x = client.xLeft + (cw - rowW) / 2, y = client.yBottom + kMargin;
    bool made = text != 0;
    for (int i = 0; i < n && made; ++i) {
        ULONG style = WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | push | (buttons[i] == def ? defBit : 0);
        made = CreateWindow(box, WC_BUTTON, ButtonText(buttons[i]), style, x, y, buttonW, buttonH, box,
                            HWND_BOTTOM, buttons[i]) != 0;
        x += buttonW + kGap;
    }
    if (!made) {   // no buttons to press: the fallback answers instead
        DestroyWindow(box);
        DiscardLastError();
        return 0;
    }
    InitDialog(box, nullptr);
    ULONG result = ProcessDialog(box);
    if (IsWindow(box)) DestroyWindow(box);
    return result == DID_ERROR ? 0 : result;
}

} // namespace

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder) {
    MessageBoxResponder old = std::move(g_responder);
    g_responder = std::move(responder);
    return old;
}

void SetMessageBoxImpl(MessageBoxImpl impl) { g_impl = impl; }

ULONG DefaultButton(ULONG style) {
    ULONG buttons[3];
    int n = ButtonsOf(style, buttons);
    int def = 0;
    if ((style & MB_DEFBUTTONMASK) == MB_DEFBUTTON2) def = 1;
    if ((style & MB_DEFBUTTONMASK) == MB_DEFBUTTON3) def = 2;
    return buttons[def < n ? def : 0];
}

int MessageBoxButtons(ULONG style, ULONG out[4]) {
    int n = ButtonsOf(style, out);
    if (style & MB_HELP) out[n++] = MBID_HELP;
    return n;
}

ULONG MessageBox(HWND parent, HWND owner, const char* text, const char* caption, ULONG id,
                 ULONG style) {
    MessageBoxRequest req{parent, owner, text ? text : "", caption ? caption : "", id, style};
    if (g_responder) {
        ULONG answer = g_responder(req);
        if (answer != 0) return answer;
    }
    if (g_impl) {
        ULONG answer = g_impl(req);
        if (answer != 0) return answer;
    }
    std::fprintf(stderr, "%s%s%s\n", req.caption.c_str(), req.caption.empty() ? "" : ": ",
                 req.text.c_str());
    return DefaultButton(style);
}

BOOL RegisterMessageBox(HAB hab) {
    if (!RegisterClass(hab, kTextClass, TextProc, 0, 1)) return FALSE;
    SetMessageBoxImpl(ShowBox);
    return TRUE;
}

} // namespace pm
