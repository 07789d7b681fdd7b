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
#include "platform/pm/button.h"
#include "platform/pm/controls.h"
#include "platform/pm/dialog.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/static.h"

namespace pm {
namespace {
// A message box request is offered to up to three answerers in turn: the responder set by the
// program, the installed implementation, and last a line on stderr with the default button as the
// answer. Zero from either of the first two means "no answer" and passes the request on, so a real
// result must not be zero. RegisterMessageBox installs ShowBox as the implementation; it measures,
// builds and runs the dialog, while BoxProc turns its commands into the result. The box style
// travels in the request, then in a window word, where BoxProc and IconProc read it back.
MessageBoxResponder g_responder;
MessageBoxImpl g_impl = nullptr;

// The buttons of each set, in order.
int ButtonsOf(ULONG style, ULONG out[3]) {
    // Fills only as many entries as it returns; the rest of the array stays unset. A button set
    // not listed here gets a single OK.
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

constexpr const char* kIconClass = "MessageBoxIcon";
constexpr const char* kBoxFont = "9.Helv";
constexpr const char* kIconFont = "14.Helv.Bold";
constexpr LONG kMargin = 12;
constexpr LONG kIcon = 32;
constexpr LONG kGap = 8;
constexpr LONG kStyleWord = 0;   // the box's and the icon's word: the box style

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

// The icon window: a picture of the box's kind (its style in the window
// word), its mark in the window's own bold font.
MRESULT IconProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, mp1, mp2);
    HPS hps = BeginPaint(hwnd, nullptr);
    if (!hps) return 0;
    ULONG icon = static_cast<ULONG>(QueryWindowULong(hwnd, kStyleWord)) & MB_ICONMASK;
    RECTL all{0, 0, kIcon, kIcon};
    gpi::FillRect(hps, all, SYSCLR_DIALOGBACKGROUND);
    LONG cx = kIcon / 2, cy = kIcon / 2;
    const char* mark = "!";
    long back = CLR_BLUE, fore = CLR_WHITE;
    // Row 0 is the lowest, since y grows upward. There half is 15, so black runs from x 1 to 32;
    // at row 29 half is 0 and one pixel forms the tip. Yellow starts two pixels inside each edge,
    // leaving the black outline.
    if (icon == MB_WARNING) {
        // A yellow triangle with a black edge, drawn row by row.
        for (LONG row = 0; row < kIcon - 2; ++row) {
            LONG half = (kIcon - 2 - row) / 2;
            gpi::FillRect(hps, RECTL{cx - half, 1 + row, cx + half + 1, 2 + row}, CLR_BLACK);
            if (half > 1 && row > 0 && row < kIcon - 4)
                gpi::FillRect(hps, RECTL{cx - half + 2, 1 + row, cx + half - 1, 2 + row}, CLR_YELLOW);
        }
        back = CLR_YELLOW;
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
    SetControlFont(hwnd, hps);
    // For the triangle the rectangle runs from 1 to 26 instead of 0 to 32, which centres the mark
    // lower, in the wide part.
    RECTL r{0, icon == MB_WARNING ? 1 : 0, kIcon, kIcon - (icon == MB_WARNING ? 6 : 0)};
    gpi::DrawText(hps, mark, &r, fore, back, DT_CENTER | DT_VCENTER);
    EndPaint(hps);
    return 0;
}

// Counts Help as well as the answers. The array needs four entries: three answers and Help.
bool HasButton(ULONG style, ULONG id) {
    ULONG b[4];
    int n = MessageBoxButtons(style, b);
    return std::find(b, b + n, id) != b + n;
}

MRESULT BoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ULONG style = static_cast<ULONG>(QueryWindowULong(hwnd, kStyleWord));
    switch (msg) {
    case WM_INITDLG:
        // ShowBox calls InitDialog only after storing the style and creating the buttons, so the
        // default button can be found here.
        if (HWND def = WindowFromID(hwnd, DefaultButton(style))) SetFocus(def);
        return TRUE;
    case WM_COMMAND: {
        ULONG id = LoUShort(mp1);
        // Help is not an answer: the owner is told, with the box's id, and the box stays open. It
        // must be tested before HasButton, which would accept the id and dismiss the box.
        if (id == MBID_HELP && (style & MB_HELP)) {
            if (HWND owner = QueryWindow(hwnd, QW_OWNER))
                SendMsg(owner, WM_HELP, MPFromShorts(static_cast<int>(QueryWindowId(hwnd)), 0), 0);
            return 0;
        }
        ULONG b[4];
        // This count leaves Help out, so a box with OK and Help still closes on Esc and reports
        // OK. A Yes/No box ignores Esc, as neither button stands for it.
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

// Runs the box to its end and returns the chosen button's id, or 0 when it could not be shown, so
// that MessageBox falls back.
ULONG ShowBox(const MessageBoxRequest& req) {
    if (!IsInitialized()) return 0;
    ULONG buttons[4];
    int n = MessageBoxButtons(req.style, buttons);
    ULONG def = DefaultButton(req.style);
    HWND parent = req.parent && req.parent != HWND_OBJECT && IsWindow(req.parent) ? req.parent : HWND_DESKTOP;
    HWND owner = req.owner && req.owner != HWND_DESKTOP && IsWindow(req.owner) ? req.owner : 0;
    LONG sw = QuerySysValue(SV_CXSCREEN), sh = QuerySysValue(SV_CYSCREEN);
    // The box starts with an empty rectangle because its size depends on text measured in its own
    // font; SetWindowPos gives the final one.
    HWND box = CreateDialogWindow(parent, owner, BoxProc, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
                                  (req.style & MB_MOVEABLE) ? 0 : FS_NOMOVE, req.caption.c_str(), req.id,
                                  RECTL{0, 0, 0, 0}, kBoxFont);
    if (!box) return 0;
    SetWindowULong(box, kStyleWord, req.style);

    // Measure the text, broken as the static shows it, and the buttons.
    HPS hps = GetScreenPS();
    if (!hps) {
        DestroyWindow(box);
        return 0;
    }
    SetControlFont(box, hps);
    FONTMETRICS fm{};
    gpi::QueryFontMetrics(hps, &fm);
    bool icon = (req.style & MB_ICONMASK) != MB_NOICON;
    LONG left = icon ? kIcon + kMargin : 0;
    // Two fifths of the screen width, held between 200 and 480: a screen 1024 wide gives 409, one
    // 1920 wide gives 480.
    LONG maxText = std::clamp<LONG>(sw * 2 / 5, 200, 480);
    std::vector<std::string> lines = BreakTextLines(hps, req.text, maxText);
    LONG textW = 0;
    for (const std::string& l : lines) textW = std::max(textW, TextWidth(hps, l));
    textW = std::min(textW, sw - 4 * kMargin - left);   // a word wider than the screen is cut off
    LONG buttonW = 72;
    for (int i = 0; i < n; ++i) buttonW = std::max(buttonW, TextWidth(hps, ButtonText(buttons[i]), DT_MNEMONIC) + 24);
    ReleasePS(hps);
    LONG buttonH = fm.lMaxBaselineExt + 12;
    LONG textH = static_cast<LONG>(lines.size()) * fm.lMaxBaselineExt;
    LONG topH = std::max<LONG>(textH, icon ? kIcon : 0);
    LONG rowW = n * buttonW + (n - 1) * kGap;
    // The wider of the text and the button row decides. Three buttons of 72 make a row of 232, so
    // the client area is at least 256 wide.
    LONG cw = std::max(2 * kMargin + left + textW, 2 * kMargin + rowW);
    LONG ch = kMargin + topH + kMargin + buttonH + kMargin;

    // The whole box, title bar and border included, in the middle of the screen.
    RECTL frame{0, 0, cw, ch};
    // FALSE grows the client rectangle to the whole frame; the later call with TRUE goes back,
    // giving the client area's place inside the box. The controls are children of the box itself,
    // so they are offset by it.
    SendMsg(box, WM_CALCFRAMERECT, MPFromPtr(&frame), FALSE);
    LONG fw = frame.xRight - frame.xLeft, fh = frame.yTop - frame.yBottom;
    POINTL at{(sw - fw) / 2, (sh - fh) / 2};
    // The centre was worked out in screen coordinates, but the box is positioned relative to its
    // parent.
    MapWindowPoints(HWND_DESKTOP, parent, &at, 1);
    SetWindowPos(box, 0, at.x, at.y, fw, fh, SWP_MOVE | SWP_SIZE);
    RECTL inside{0, 0, fw, fh};
    SendMsg(box, WM_CALCFRAMERECT, MPFromPtr(&inside), TRUE);

    LONG top = inside.yTop - kMargin;
    bool made = true;
    if (icon) {
        // The font is attached to the icon window itself, where SetControlFont finds it when
        // IconProc paints.
        PresParams pp;
        pp.AddString(PP_FONTNAMESIZE, kIconFont);
        HWND iw = CreateWindow(box, kIconClass, "", WS_VISIBLE, inside.xLeft + kMargin, top - kIcon, kIcon, kIcon,
                               box, HWND_BOTTOM, 0, nullptr, &pp);
        made = iw && SetWindowULong(iw, kStyleWord, req.style);
    }
    // SS_NOMNEMONIC keeps a tilde in the message as plain text.
    ULONG textStyle = WS_VISIBLE | SS_TEXT | SS_LEFT | SS_TOP | SS_WORDBREAK | SS_NOMNEMONIC;
    made = made && CreateWindow(box, WC_STATIC, req.text.c_str(), textStyle, inside.xLeft + kMargin + left,
                                top - textH, textW, textH, box, HWND_BOTTOM, MBID_TEXTITEM) != 0;
    LONG x = inside.xLeft + (cw - rowW) / 2, y = inside.yBottom + kMargin;
    // HWND_BOTTOM puts each new window behind its siblings, so creation order is also their order
    // for the keyboard. Only the first button starts a group, which makes the row one group.
    for (int i = 0; i < n && made; ++i) {
        ULONG style = WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | BS_PUSHBUTTON |
                      (buttons[i] == def ? BS_DEFAULT : 0);
        made = CreateWindow(box, WC_BUTTON, ButtonText(buttons[i]), style, x, y, buttonW, buttonH, box,
                            HWND_BOTTOM, buttons[i]) != 0;
        x += buttonW + kGap;
    }
    if (!made) {   // without its windows the box cannot be answered: the fallback answers
        DestroyWindow(box);
        DiscardLastError();
        return 0;
    }
    InitDialog(box, nullptr);
    ULONG result = ProcessDialog(box);
    if (IsWindow(box)) DestroyWindow(box);
    // A dialog error becomes 0, the value for "no answer".
    return result == DID_ERROR ? 0 : result;
}

} // namespace

// Hands back the previous responder so the caller can restore it later.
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
    // A default position beyond the set falls back to the first button: MB_DEFBUTTON3 with OK and
    // Cancel gives OK. Help is not counted, so it cannot be the default.
    return buttons[def < n ? def : 0];
}

int MessageBoxButtons(ULONG style, ULONG out[4]) {
    int n = ButtonsOf(style, out);
    // Help goes last, leaving the positions of the answers unchanged.
    if (style & MB_HELP) out[n++] = MBID_HELP;
    return n;
}

ULONG MessageBox(HWND parent, HWND owner, const char* text, const char* caption, ULONG id,
                 ULONG style) {
    // Null text or caption becomes an empty string, so the answerers can use both without
    // checking.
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
    // If the icon class cannot be registered, the implementation is left as it was.
    if (!RegisterClass(hab, kIconClass, IconProc, 0, 1)) return FALSE;
    SetMessageBoxImpl(ShowBox);
    return TRUE;
}

} // namespace pm
