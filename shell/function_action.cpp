// The macro actions of the registry: record navigation and the other work
// on the active form, the actions on stored objects by kind and name, the
// running macro, the main window and the outside system.  Layer: shell;
// calls foundation, platform/pm and platform/os, and the form and query
// modules through KVFORMOBJECT and KVOBJECTKIND.
//
// Every action returns 0 or a status.  A failing action shows its box with
// ShowError, which hands the code to the registry, so that the call (and
// the macro row or expression) fails with it.
//
// Trust.  A macro is the user's own program, but its texts may come from
// data (a control's value, a query's result): RunApp therefore starts the
// program with an argument vector and no shell, so that no parameter text
// becomes a command, and RunSQL hands on only one statement of the closed
// set (SELECT, INSERT, UPDATE, DELETE); anything else is refused before any
// data source sees it.
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "foundation/window.h"
#include "platform/os/oserror.h"
#include "platform/os/program.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"
#include "shell/function_work.h"
#include "shell/macro.h"
#include "shell/tabulyst.h"

namespace {

// ---- Helpers -----------------------------------------------------------------------------

// Shows the failure of an action under its message and returns the status
// (a status recorded nowhere still makes the call fail).
long Fail(long rc, const std::string& message) {
    ShowError("%s", message.c_str());
    return rc;
}

std::string Format(const char* format, const char* a = "", const char* b = "", const char* c = "") {
    char text[1024];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

long ActiveForm(KVFORMOBJECT** form) {
    *form = nullptr;
    if (!application) return SetErrorText("No active object found.");
    return application->GetActiveForm(form);
}

// The form's own window: a form object is a window as well.
HWND FormWindow(KVFORMOBJECT* form) {
    auto* window = dynamic_cast<KVWINDOW*>(form);
    return window ? window->hwnd : NULLHANDLE;
}

// The kind named by text: 1 to 5, else the failure ("Invalid object type."
// for the application itself).  name receives the kind's name for the
// messages (empty after an unknown kind name).
long ReadKind(const char* text, long* kind, std::string& name) {
    name.clear();
    *kind = 0;
    if (long rc = ObjectTypeFromName(text, kind)) return rc;
    name = ObjectTypeName(*kind);
    if (*kind == OBJECT_APPLICATION) return SetErrorText("Invalid object type.");
    return 0;
}

// ---- Record navigation ----------------------------------------------------------------------

struct NAVIGATION {
    const char* action;
    USHORT command;
    const char* failure;
};

constexpr NAVIGATION kNavigation[] = {
    {"GotoFirstRecord", 164, "Could not goto first record."},
    {"GotoLastRecord", 165, "Could not goto last record."},
    {"GotoNextRecord", 163, "Could not goto next record."},
    {"GotoPrevRecord", 162, "Could not goto previous record."},
    {"GotoNewRecord", 156, "Could not goto new record."},
    {"SelectRecord", 247, "Error selecting record."},
    {"SelectAllRecords", 188, "Error selecting all records."},
    {"Requery", 253, "Could not goto requery the active form."},
};

} // namespace

// Sends the action's command to the active form's window; the window's
// reply is the status.
long BuiltinNavigate(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const /*args*/[]) {
    const NAVIGATION* nav = nullptr;
    for (const NAVIGATION& n : kNavigation)
        if (entry.name.IComp(n.action) == 0) nav = &n;
    if (!nav) return SetErrorText("The macro action %s is not available in this version.", entry.name.Str());
    KVFORMOBJECT* form = nullptr;
    if (long rc = ActiveForm(&form)) return Fail(rc, nav->failure);
    HWND window = FormWindow(form);
    if (!window) return Fail(SetErrorText("Form '%s' has no window.", form->GetName()), nav->failure);
    long reply = static_cast<long>(pm::SendMsg(window, WM_COMMAND, pm::MPFromShorts(nav->command, 0), 0));
    if (reply) return reply;
    return result.Int(0);
}

// ---- Other work on the active form ----------------------------------------------------------

long BuiltinGotoRecord(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const long record = args[0]->Int();
    char failure[64];
    std::snprintf(failure, sizeof failure, "Could not goto record %ld.", record);
    KVFORMOBJECT* form = nullptr;
    long rc = ActiveForm(&form);
    if (!rc) rc = form->GotoRecord(record);
    if (rc) return Fail(rc, failure);
    return result.Int(0);
}

long BuiltinGotoControl(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    KVFORMOBJECT* form = nullptr;
    long rc = ActiveForm(&form);
    if (!rc) rc = form->GotoControl(args[0]->Str());
    if (rc) return Fail(rc, "Error setting current control.");
    return result.Int(0);
}

long BuiltinCancelEvent(KVFUNCTION&, KVSTRING& result, KVSTRING* const /*args*/[]) {
    KVFORMOBJECT* form = nullptr;
    long rc = ActiveForm(&form);
    if (!rc) rc = form->CancelEvent();
    if (rc) return Fail(rc, "Could not cancel event.");
    return result.Int(0);
}

long BuiltinFindRecord(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    // Search string, case sensitive, all fields, part of field, forward,
    // check current record.
    KVFORMOBJECT* form = nullptr;
    long rc = ActiveForm(&form);
    if (!rc) rc = form->SetFindOptions(args[0]->Str(), args[3]->Int(), args[1]->Int(), args[4]->Int(), args[2]->Int());
    // The form is asked twice: it must still be open for the second.
    if (!rc && !application->openObjects.Find(form)) rc = SetErrorText("No active object found.");
    if (!rc) rc = form->Find(args[5]->Int() != 0 ? 1 : 0);
    if (rc == ERR_CANCELED) return rc;
    if (rc) return Fail(rc, "Error performing find operation.");
    return result.Int(0);
}

long BuiltinFindNextRecord(KVFUNCTION&, KVSTRING& result, KVSTRING* const /*args*/[]) {
    KVFORMOBJECT* form = nullptr;
    long rc = ActiveForm(&form);
    if (!rc) rc = form->Find(0);
    if (rc == ERR_CANCELED) return rc;
    if (rc) return Fail(rc, "Error performing find next operation.");
    return result.Int(0);
}

long BuiltinSetValue(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    KVFORMOBJECT* form = nullptr;
    long rc = ActiveForm(&form);
    if (!rc) rc = form->SetControlValue(args[0]->Str(), args[1]->Str());
    if (rc) return Fail(rc, Format("Could not set data for control %s.", args[0]->Str()));
    return result.Int(0);
}

long BuiltinSetFormValue(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const char* formName = args[0]->Str();
    const char* control = args[1]->Str();
    KVAPPOBJECT* object = nullptr;
    long rc = application ? application->FindOpenObject(OBJECT_FORM, formName, &object)
                          : SetErrorText("Object '%s' not open.", formName);
    auto* form = dynamic_cast<KVFORMOBJECT*>(object);
    if (!rc && !form) rc = SetErrorText("Object '%s' not open.", formName);
    if (!rc) rc = form->SetControlValue(control, args[2]->Str());
    if (rc) return Fail(rc, Format("Could not set data for control %s on form %s.", control, formName));
    return result.Int(0);
}

// ---- Stored objects -------------------------------------------------------------------------------

namespace {

// What an object action does once its kind is read and the application file
// is known; the kind name is for messages.
using OBJECTWORK = std::function<long(long kind, const std::string& kindName, KVDATABASE* db)>;

// The frame of every object action: reads the kind (args[0]), takes the open
// application file, runs the work and shows its failure under the message
// (format with the kind name, the object name and one more text).  A
// cancelled print or dialog shows nothing when quietCancel is set.
long ObjectAction(KVSTRING& result, KVSTRING* kindArg, const char* format, const std::string& name,
                  const std::string& extra, const OBJECTWORK& work, bool quietCancel = false) {
    long kind = 0;
    std::string kindName;
    KVDATABASE* db = nullptr;
    long rc = ReadKind(kindArg->Str(), &kind, kindName);
    if (!rc) rc = GetCurrentDatabase(&db);
    if (!rc) rc = work(kind, kindName, db);
    if (rc == ERR_CANCELED && quietCancel) return rc;
    if (rc) return Fail(rc, Format(format, kindName.c_str(), name.c_str(), extra.c_str()));
    return result.Int(0);
}

} // namespace

long BuiltinNew(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    return ObjectAction(result, args[0], "Error designing new %s.", "", "",
                        [](long kind, const std::string&, KVDATABASE* db) { return ObjectKind(kind)->DesignNew(db, ""); });
}

long BuiltinOpen(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const std::string name = args[1]->Str();
    return ObjectAction(result, args[0], "Error opening %s '%s'.", name, "",
                        [&](long kind, const std::string&, KVDATABASE* db) {
                            return ObjectKind(kind)->Open(db, name.c_str());
                        });
}

long BuiltinPrint(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const std::string name = args[1]->Str();
    return ObjectAction(
        result, args[0], "Error printing %s '%s'.", name, "",
        [&](long kind, const std::string&, KVDATABASE* db) {
            if (kind != OBJECT_REPORT) return SetErrorText("Invalid object type.");
            return ObjectKind(OBJECT_REPORT)->Print(db, name.c_str(), 0);
        },
        true);
}

long BuiltinDesign(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const std::string name = args[1]->Str();
    return ObjectAction(result, args[0], "Error designing %s '%s'.", name, "",
                        [&](long kind, const std::string&, KVDATABASE* db) {
                            return ObjectKind(kind)->Design(db, name.c_str());
                        });
}

long BuiltinClose(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const std::string name = args[1]->Str();
    return ObjectAction(result, args[0], "Error closing %s '%s'.", name, "",
                        [&](long kind, const std::string&, KVDATABASE* db) {
                            return db->CloseObject(kind, name.c_str());
                        });
}

long BuiltinRename(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const std::string name = args[1]->Str(), newName = args[2]->Str();
    return ObjectAction(result, args[0], "Error renaming %s '%s' to '%s'.", name, newName,
                        [&](long kind, const std::string&, KVDATABASE* db) {
                            return db->RenameObject(kind, name.c_str(), newName.c_str());
                        });
}

long BuiltinDelete(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const std::string name = args[1]->Str();
    return ObjectAction(result, args[0], "Error deleting %s '%s'.", name, "",
                        [&](long kind, const std::string&, KVDATABASE* db) {
                            // Deleting nothing is a failure the user hears of.
                            KVSTRING record;
                            if (long rc = db->FindObject(kind, name.c_str(), record)) return rc;
                            return db->DeleteObject(kind, name.c_str(), 0);
                        });
}

long BuiltinSelect(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const std::string name = args[1]->Str();
    const bool inAppWindow = args[2]->Int() != 0;
    return ObjectAction(result, args[0], "Error selecting %s '%s'.", name, "",
                        [&](long kind, const std::string& kindName, KVDATABASE* db) {
                            if (inAppWindow) return db->dbWindow.SelectObject(kind, name.c_str());
                            KVAPPOBJECT* object = nullptr;
                            if (long rc = application->FindOpenObject(kind, name.c_str(), &object)) return rc;
                            // A form's own window, else its designer, else its preview.
                            auto* own = dynamic_cast<KVWINDOW*>(object);
                            KVWINDOW* candidates[] = {object->GetType() == OBJECT_FORM ? own : nullptr,
                                                      object->GetDesignWindow(), object->GetPreviewWindow()};
                            for (KVWINDOW* w : candidates)
                                if (w && w->hwnd) return w->frame ? w->frame->Activate() : w->Activate();
                            return SetErrorText("%s not open.", kindName.c_str());
                        });
}

// ---- The application and the system ----------------------------------------------------------

long BuiltinCloseActiveWindow(KVFUNCTION&, KVSTRING& result, KVSTRING* const /*args*/[]) {
    KVWINDOW* window = ActiveWindowObject();
    if (!window || !window->hwnd)
        return Fail(SetErrorText("No active window to close."), "Error closing active window.");
    pm::SendMsg(window->hwnd, WM_CLOSE, 0, 0);
    return result.Int(0);
}

long BuiltinExit(KVFUNCTION&, KVSTRING& result, KVSTRING* const /*args*/[]) {
    if (!application || !application->hwnd) return SetErrorText("There is no application window to close.");
    // A run in progress holds objects of the file on its stack: every run
    // stops, and the program closes once the last one has ended.
    if (MacroRunsInProgress() > 0) {
        KVMACRO::StopAll();
        application->PostMsg(WM_CLOSE, 0, 0);
        return result.Int(0);
    }
    long reply = static_cast<long>(pm::SendMsg(application->hwnd, WM_CLOSE, 0, 0));
    if (reply) return reply;
    return result.Int(0);
}

long BuiltinStopMacro(KVFUNCTION&, KVSTRING& result, KVSTRING* const /*args*/[]) {
    if (!application || !application->runningMacro)
        return Fail(SetErrorText("No macro is currently running."), "Could not stop macro.");
    application->runningMacro->Stop();
    return result.Int(0);
}

long BuiltinStopAllMacros(KVFUNCTION&, KVSTRING& result, KVSTRING* const /*args*/[]) {
    if (!application || !application->runningMacro)
        return Fail(SetErrorText("No macro is currently running."), "Could not stop all macros.");
    KVMACRO::StopAll();
    return result.Int(0);
}

long BuiltinShowWarnings(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    FunctionRegistry().showWarnings = args[0]->Int();
    return result.Int(0);
}

long BuiltinMsg(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const ULONG style = static_cast<ULONG>(args[2]->Int()) | MB_MOVEABLE;
    ULONG button = ShowMessage(style, args[1]->Str(), args[0]->Str());
    return result.Int(static_cast<long>(button));
}

long BuiltinRunApp(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const std::string program = args[0]->Str();
    long rc = os::StartProgram(program.c_str(), os::SplitParameters(args[1]->Str()));
    if (rc) {
        SetErrorText("Error starting session.\n\n%s", os::ErrorText(rc).c_str());
        return Fail(GetErrorCode(), Format("Error running program '%s'.", program.c_str()));
    }
    return result.Int(0);
}

namespace {

// Checks that sql is one statement of the closed set: its first word is
// SELECT, INSERT, UPDATE or DELETE (an opening parenthesis may come first),
// and no ';' outside quotes is followed by more text.
long CheckClosedStatement(const char* sql) {
    const char* p = sql ? sql : "";
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '(') ++p;
    std::string word;
    while (std::isalpha(static_cast<unsigned char>(*p))) word += static_cast<char>(std::toupper(*p++));
    if (word != "SELECT" && word != "INSERT" && word != "UPDATE" && word != "DELETE") return KV_SETERROR(416);
    char quote = 0;
    for (; *p; ++p) {
        if (quote) {
            if (*p == quote) quote = 0;
        } else if (*p == '\'' || *p == '"' || *p == '[') {
            quote = *p == '[' ? ']' : *p;
        } else if (*p == ';') {
            for (const char* q = p + 1; *q; ++q)
                if (!std::isspace(static_cast<unsigned char>(*q)))
                    return SetErrorText("Only one SQL statement can be run at a time.");
            break;
        }
    }
    return 0;
}

} // namespace

long BuiltinRunSQL(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    const std::string sql = args[0]->Str();
    KVDATABASE* db = nullptr;
    long rc = GetCurrentDatabase(&db);
    if (!rc) rc = CheckClosedStatement(sql.c_str());
    if (!rc) rc = ObjectKind(OBJECT_QUERY)->RunSQL(db, sql.c_str());
    if (rc) return Fail(rc, Format("Error running SQL %s'.", sql.c_str()));
    return result.Int(0);
}
