// Names of stored objects: the kind names of messages, default names for
// new objects, the name checks, and the name dialog.  Layer: shell; calls
// foundation and platform/pm.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"

namespace {

// Turns object kinds into words for messages, proposes numbered names, and runs a modal dialog
// that hands back a name only once it has passed the checks. AskObjectName fills a NAMEDLGPARAMS
// on its stack and passes its address to NameDlgProc, which keeps it in the dialog's window. On OK
// or Yes, AcceptName reads the entry field, runs CheckObjectName and, on a clash, refuses or asks;
// the dialog is dismissed only when it agrees. Nothing is stored or renamed here: the caller gets
// the name and the button and acts on them.
constexpr const char* kKindNames[6] = {"Database", "Table", "Query", "Form", "Report", "Macro"};
constexpr const char* kKindWords[6] = {"database", "table", "query", "form", "report", "macro"};

} // namespace

// Both tables are indexed by object type, so their order must follow the type numbers; the range
// check keeps other values from indexing outside them.
const char* KindName(long kind) { return kind >= 0 && kind <= OBJECT_MACRO ? kKindNames[kind] : ""; }
const char* KindWord(long kind) { return kind >= 0 && kind <= OBJECT_MACRO ? kKindWords[kind] : ""; }

// ---------------------------------------------------------------------------
// Default names and checks
// ---------------------------------------------------------------------------

long KVDATABASE::NewObjectName(long kind, KVSTRING& out) {
    if (kind < OBJECT_TABLE || kind > OBJECT_MACRO) return SetErrorText("Invalid object type.");
    const char* kindName = KindName(kind);
    const size_t k = std::strlen(kindName);
    long largest = 0;
    KVSTRING record, recordName;
    long rc = GetFirstObject(kind, record);
    while (rc == 0) {
        long pos = 0;
        if ((rc = GetFieldFromRec(record, pos, recordName))) return rc;
        // Whatever the first k characters are, the digits after them count;
        // a shorter name is read whole.
        const char* text = recordName.Str();
        // For forms k is 4: "Form12" leaves "12", "Club7" leaves "7", "Orders" leaves "rs" and so
        // counts as 0, and "Form" itself leaves nothing.
        const char* digits = std::strlen(text) > k ? text + k : (std::strlen(text) == k ? "" : text);
        long value = 0;
        for (const char* p = digits; *p >= '0' && *p <= '9'; ++p) {
            // Tested before multiplying, so value never overflows; the cap of LONG_MAX - 1 leaves
            // room for the + 1 when the name is built.
            if (value > (LONG_MAX - 1 - (*p - '0')) / 10) {
                value = LONG_MAX - 1;
                break;
            }
            value = value * 10 + (*p - '0');
        }
        if (value > largest) largest = value;
        rc = GetNextObject(kind, record);
    }
    // The end of the records is the normal way out, so its recorded error is cleared; any other
    // status is a real failure. A kind without records leaves largest at 0 and gives "Form1".
    if (rc != ERR_END_OF_FILE) return rc;
    ClearError();
    char text[64];
    std::snprintf(text, sizeof text, "%s%ld", kindName, largest + 1);
    return out.Str(text);
}

long KVDATABASE::CheckObjectName(long kind, KVSTRING& name, long own, long* clashKind) {
    *clashKind = 0;
    if (kind < OBJECT_TABLE || kind > OBJECT_MACRO) return SetErrorText("Invalid object type.");
    if (long rc = ValidateObjectName(name)) return rc;
    long chars = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte
    // letter counts once.
    for (const char* p = name.Str(); *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++chars;
    if (chars > OBJECT_NAME_MAX)
        return SetErrorText("%s name cannot be longer than %ld characters.", KindName(kind), OBJECT_NAME_MAX);
    // One holder is enough to know.
    VICTIM found[1];
    int count = 0;
    if (long rc = FindNamed(kind, name.Str(), own, found, 1, &count)) return rc;
    // The second search skips no record (-1), because own is a position of this kind and cannot be
    // a record of the other.
    if (count == 0 && (kind == OBJECT_TABLE || kind == OBJECT_QUERY))
        if (long rc = FindNamed(kind == OBJECT_TABLE ? OBJECT_QUERY : OBJECT_TABLE, name.Str(), -1, found, 1, &count))
            return rc;
    if (count) *clashKind = found[0].kind;
    return 0;
}

// ---------------------------------------------------------------------------
// The name dialog
// ---------------------------------------------------------------------------

namespace {

// What the name dialog works on, kept in the dialog's window word 0.
struct NAMEDLGPARAMS {
    KVDATABASE* database;
    long kind;
    short mode;                // NAME_MODE_*
    std::string oldName;       // the object's name before; empty for a new one
    std::string newName;       // the proposal, then the name chosen
};

// Also serves as the caption of AcceptName's message boxes; attaching falls to the empty default.
const char* ModeTitle(short mode) {
    switch (mode) {
    case NAME_MODE_SAVEAS: return "Save as";
    case NAME_MODE_RENAME: return "Rename";
    case NAME_MODE_PASTE: return "Paste";
    default: return "";
    }
}

// The range 0 to 0x7FFF covers the whole text, so typing replaces the proposal or the refused
// name.
void SelectEntry(HWND dlg) {
    pm::SendDlgItemMsg(dlg, DID_OBJECTNAME_ENTRY, EM_SETSEL, pm::MPFromShorts(0, 0x7FFF));
    pm::SetFocus(pm::WindowFromDlgItem(dlg, DID_OBJECTNAME_ENTRY));
}

// OK or Yes: takes the typed name when it passes the checks and, where
// another object holds it, the user agrees to replace that one.  True when
// the dialog may end.
bool AcceptName(HWND dlg, NAMEDLGPARAMS* p) {
    KVSTRING typed;
    if (QueryDlgItemText(dlg, DID_OBJECTNAME_ENTRY, typed)) {
        ShowError("Error validating name.");
        return false;
    }
    // The stored record of the object itself is no clash.
    long own = -1;
    KVSTRING record;
    // GetObjectPos reports the record read last, so it must directly follow the successful find.
    // For a new or vanished object own stays -1, and the error a failed find records is cleared
    // below.
    if (!p->oldName.empty() && p->database->FindObject(p->kind, p->oldName.c_str(), record) == 0)
        p->database->GetObjectPos(&own);
    ClearError();
    long clash = 0;
    if (p->database->CheckObjectName(p->kind, typed, own, &clash)) {
        ShowError("Invalid name.");
        SelectEntry(dlg);
        return false;
    }
    // Set even if the user then declines to replace; harmless, since AskObjectName copies it out
    // only after OK or Yes.
    p->newName = typed.Str();
    // Keeping the object's own name, even in other letter case, is accepted without a question.
    if (!p->oldName.empty() && typed.IComp(p->oldName.c_str()) == 0) return true;
    if (!clash) return true;
    const char* caption = ModeTitle(p->mode);
    std::string text;
    if (p->mode == NAME_MODE_RENAME) {
        // Renaming never replaces another object.
        text = std::string(KindName(clash)) + " '" + typed.Str() + "' already exists.  Please choose another name.";
        pm::MessageBox(HWND_DESKTOP, dlg, text.c_str(), caption, 0, MB_OK | MB_ERROR | MB_MOVEABLE);
        SelectEntry(dlg);
        return false;
    }
    text = std::string(KindName(clash)) + " '" + typed.Str() + "' already exists.  Do you want to replace it?";
    // No is the default button, so a hasty Enter does not replace the other object.
    ULONG answer = pm::MessageBox(HWND_DESKTOP, dlg, text.c_str(), caption, 0,
                                  MB_YESNO | MB_DEFBUTTON2 | MB_QUERY | MB_MOVEABLE);
    if (answer == MBID_YES) return true;
    SelectEntry(dlg);
    return false;
}

} // namespace

MRESULT NameDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        auto* p = pm::PtrFromMP<NAMEDLGPARAMS>(mp2);
        pm::SetWindowPtr(dlg, QWL_USER, p);
        CentreOnScreen(dlg);
        pm::SetWindowText(dlg, ModeTitle(p->mode));
        std::string prompt = std::string(KindName(p->kind)) + " name";
        pm::SetDlgItemText(dlg, DID_OBJECTNAME_PROMPT, prompt.c_str());
        pm::SendDlgItemMsg(dlg, DID_OBJECTNAME_ENTRY, EM_SETTEXTLIMIT, pm::MPFromLong(OBJECT_NAME_MAX));
        pm::SetDlgItemText(dlg, DID_OBJECTNAME_ENTRY, p->newName.c_str());
        SelectEntry(dlg);
        // TRUE tells the dialog manager that the focus was set here; otherwise it would move it to
        // its own default control.
        return pm::MPFromLong(TRUE);
    }
    case WM_COMMAND: {
        auto* p = static_cast<NAMEDLGPARAMS*>(pm::QueryWindowPtr(dlg, QWL_USER));
        USHORT button = pm::LoUShort(mp1);
        if (button == MBID_OK || button == MBID_YES) {
            if (p && AcceptName(dlg, p)) pm::DismissDialog(dlg, button);
            // Returned without DefDialogProc, whose standard handling of a command ends the
            // dialog; a refused name must leave it open.
            return 0;
        }
        if (button == MBID_CANCEL || button == MBID_NO) {
            pm::DismissDialog(dlg, button);
            return 0;
        }
        break;
    }
    default: break;
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

long KVDATABASE::AskObjectName(long kind, short mode, long dialogId, KVSTRING& name, long* result,
                               const char* oldName) {
    *result = MBID_CANCEL;
    if (kind < OBJECT_TABLE || kind > OBJECT_MACRO) return SetErrorText("Invalid object type.");
    // The dialog holds a pointer to this local, which is sound because the dialog is destroyed
    // before the function returns.
    NAMEDLGPARAMS params{this, kind, mode, oldName ? oldName : "", name.Str()};
    HWND owner = appBase ? appBase->hwnd : NULLHANDLE;
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, owner, NameDlgProc, NULLHANDLE, static_cast<ULONG>(dialogId), &params);
    if (!dlg) {
        pm::DiscardLastError();
        return SetErrorText("Error loading name dialog.");
    }
    ULONG answer = pm::ProcessDialog(dlg);
    // Dismissing only ends the modal loop and hides the dialog; the window must still be
    // destroyed, also after an error.
    pm::DestroyWindow(dlg);
    if (answer == DID_ERROR) return SetErrorText("Error showing name dialog.");
    *result = static_cast<long>(answer);
    // After Cancel or No the caller's name keeps the proposal, so *result must be examined even
    // when the status is 0.
    if (answer == MBID_OK || answer == MBID_YES) return name.Str(params.newName.c_str());
    return 0;
}
