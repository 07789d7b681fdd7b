// Dialog items and the input dialog.  Layer: foundation; calls platform/pm.
#include <cstring>
#include <string>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "foundation/window.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"

namespace {

// Cuts UTF-8 text after its first maxChars characters.
void CutToCharacters(KVSTRING& text, long maxChars) {
    char* p = text.Buffer();
    if (!p) return;
    long chars = 0;
    for (size_t i = 0; p[i] != '\0'; ++i) {
        if ((static_cast<unsigned char>(p[i]) & 0xC0) == 0x80) continue;   // inside a character
        // Compared before counting, so the cut falls on the first byte of character maxChars + 1
        // and never splits one: with maxChars 2, "aéb" is cut at byte 3, the "b".
        if (chars++ == maxChars) {
            p[i] = '\0';
            return;
        }
    }
}

// Reads the answer of a dialog ended with OK into value and its type.
long ReadAnswer(HWND dlg, KVSTRING& value, short* valueType, long maxLength) {
    // Room for maxLength one-byte characters and the zero; QueryDlgItemText grows the buffer
    // further when the text takes more bytes.
    unsigned long room = static_cast<unsigned long>(maxLength) + 1;
    if (value.Size() < room)
        if (long rc = value.Resize(room)) return rc;
    std::memset(value.Buffer(), 0, value.Size());
    if (long rc = QueryDlgItemText(dlg, DID_USERINPUT_VALUE, value)) return rc;
    // The entry limits typing; text set in it otherwise may be longer.
    CutToCharacters(value, maxLength);
    // Unquoting follows the cut, so quotes count towards maxLength: with 4, "abc" in double quotes
    // has already lost its closing one and is no longer an enclosed text.
    short type = value.Unquote();
    if (valueType) *valueType = type;
    return 0;
}

} // namespace

long QueryDlgItemText(HWND dialog, ULONG id, KVSTRING& out) {
    return QueryWindowText(pm::WindowFromID(dialog, id), out, false);
}

void CentreOnScreen(HWND window, ULONG flags) {
    SWP swp{};
    pm::QueryWindowPos(window, &swp);
    LONG x = (pm::QuerySysValue(SV_CXSCREEN) - swp.cx) / 2;
    LONG y = (pm::QuerySysValue(SV_CYSCREEN) - swp.cy) / 2;
    // The zero width and height are ignored as long as flags lacks SWP_SIZE.
    pm::SetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_MOVE | flags);
}

long GetUserInput(const char* title, const char* prompt, KVSTRING& value, short* valueType,
                  long maxLength) {
    // Keeps the buffer size computed in ReadAnswer at 1 byte or more; -1 would give 0.
    if (maxLength < 0) maxLength = 0;
    std::string shown = prompt ? prompt : "";
    // An empty prompt stays empty rather than showing a lone colon.
    if (!shown.empty() && shown.back() != ':') shown += ':';

    HWND owner = appBase ? appBase->hwnd : NULLHANDLE;
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, owner, pm::DefDialogProc, NULLHANDLE, DLG_USERINPUT);
    if (!dlg) {
        pm::DiscardLastError();
        return SetErrorText("Error loading user input dialog.");
    }
    CentreOnScreen(dlg);
    pm::SetWindowText(dlg, title ? title : "");
    pm::SetDlgItemText(dlg, DID_USERINPUT_PROMPT, shown.c_str());
    pm::SendDlgItemMsg(dlg, DID_USERINPUT_VALUE, EM_SETTEXTLIMIT, maxLength);
    // Failures while filling in the dialog do not stop it; their error is dropped here so that it
    // is not taken for a later one.
    pm::DiscardLastError();

    ULONG result = pm::ProcessDialog(dlg);
    // The answer is read before DestroyWindow, because the entry field goes with the dialog. On
    // any other ending value and *valueType stay untouched.
    long rc = result == DID_OK ? ReadAnswer(dlg, value, valueType, maxLength)
                               : KV_SETERROR(ERR_CANCELED);
    pm::DestroyWindow(dlg);
    if (rc == 0) pm::DiscardLastError();
    return rc;
}
