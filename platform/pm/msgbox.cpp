// Message boxes: the responder hook and the fallback without a display.
// Layer: platform/pm.
#include "platform/pm/msgbox.h"

#include <cstdio>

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

ULONG MessageBox(HWND parent, HWND owner, const char* text, const char* caption, ULONG id,
                 ULONG style) {
    MessageBoxRequest req{parent, owner, text ? text : "", caption ? caption : "", id, style};
    if (g_responder) {
        ULONG answer = g_responder(req);
        if (answer != 0) return answer;
    }
    if (g_impl) return g_impl(req);
    std::fprintf(stderr, "%s%s%s\n", req.caption.c_str(), req.caption.empty() ? "" : ": ",
                 req.text.c_str());
    return DefaultButton(style);
}

} // namespace pm
