// The application file: creating, opening, loading and closing it, the
// current application file and its file dialogs, closing open objects, and
// the modules of the object kinds.  Layer: shell; calls foundation,
// platform/pm (the file dialog, the windows of the main client) and
// platform/os (paths).  The object store is database_store.cpp,
// names and the name dialog database_names.cpp.
#include "shell/database.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "foundation/window.h"
#include "platform/os/file.h"
#include "platform/pm/dialog.h"
#include "platform/pm/filedlg.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "shell/function.h"
#include "shell/macro.h"
#include "shell/tabulyst.h"

// ---------------------------------------------------------------------------
// The modules of the object kinds
// ---------------------------------------------------------------------------

namespace {

constexpr const char* kKindPlurals[6] = {"Databases", "Tables", "Queries", "Forms", "Reports", "Macros"};

long NotAvailable(long kind) {
    return SetErrorText("%s are not available in this version.",
                        kind >= OBJECT_TABLE && kind <= OBJECT_MACRO ? kKindPlurals[kind] : "Objects");
}

KVOBJECTKIND g_baseKinds[5] = {KVOBJECTKIND(OBJECT_TABLE), KVOBJECTKIND(OBJECT_QUERY), KVOBJECTKIND(OBJECT_FORM),
                               KVOBJECTKIND(OBJECT_REPORT), KVOBJECTKIND(OBJECT_MACRO)};
KVOBJECTKIND* g_kinds[5] = {};
// Macros belong to this layer: their kind is there from the start.
KVMACROKIND g_macroKind;

} // namespace

long KVOBJECTKIND::DesignNew(KVDATABASE*, const char*) { return NotAvailable(kind); }
long KVOBJECTKIND::Open(KVDATABASE*, const char*) { return NotAvailable(kind); }
long KVOBJECTKIND::Design(KVDATABASE*, const char*) { return NotAvailable(kind); }
long KVOBJECTKIND::Print(KVDATABASE*, const char*, long) { return NotAvailable(kind); }
long KVOBJECTKIND::Dialog(KVDATABASE*) { return NotAvailable(kind); }
long KVOBJECTKIND::RunSQL(KVDATABASE*, const char*) { return NotAvailable(kind); }
long KVOBJECTKIND::DropData(KVDATABASE*, const char*, const KVSTRING&, long) { return 0; }

long KVOBJECTKIND::PreparePaste(KVDATABASE*, KVSTRING& record) {
    if (kind != OBJECT_TABLE) return 0;
    // A table record begins with its name and its physical name.
    KVSTRING name, physical, rest;
    long pos = 0;
    if (long rc = GetFieldFromRec(record, pos, name)) return rc;
    if (long rc = GetFieldFromRec(record, pos, physical)) return rc;
    if (long rc = rest.Str(record.Str() + pos)) return rc;
    KVSTRING none;
    KVSTRING out;
    if (long rc = AddFieldToRec(out, name)) return rc;
    if (long rc = AddFieldToRec(out, none)) return rc;
    if (long rc = out.Concat(rest.Str())) return rc;
    return record.Copy(out);
}

void KVOBJECTKIND::UndoPaste(KVDATABASE*, const KVSTRING&) {}

KVOBJECTKIND* ObjectKind(long kind) {
    if (kind < OBJECT_TABLE || kind > OBJECT_MACRO) return nullptr;
    KVOBJECTKIND* module = g_kinds[kind - 1];
    if (module) return module;
    return kind == OBJECT_MACRO ? &g_macroKind : &g_baseKinds[kind - 1];
}

void SetObjectKind(long kind, KVOBJECTKIND* module) {
    if (kind >= OBJECT_TABLE && kind <= OBJECT_MACRO) g_kinds[kind - 1] = module;
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

namespace {

// A path split at its last '/' or '\': the directory before it ("/" for a
// separator at the start, empty without one) and the file part after it.
struct SPLITPATH {
    std::string directory;
    std::string file;
};

SPLITPATH SplitPath(const std::string& path) {
    size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos) return {"", path};
    return {sep == 0 ? "/" : path.substr(0, sep), path.substr(sep + 1)};
}

// The absolute directory with a '/' at its end.
long DirectoryWithSlash(const std::string& directory, KVSTRING& out) {
    if (long rc = FullPathName(directory.c_str(), out)) return rc;
    std::string text = out.Str();
    if (text.empty() || text.back() != '/') text += '/';
    return out.Str(text.c_str());
}

} // namespace

long FileExists(const char* path) { return os::FileExists(path) ? 1 : 0; }

long FullPathName(const char* directory, KVSTRING& out) {
    KVSTRING trimmed(directory ? directory : "");
    trimmed.Trim();
    std::string full;
    if (long rc = os::FullDirectory(trimmed.IsNull() ? "." : trimmed.Str(), &full)) return rc;
    return out.Str(full.c_str());
}

// ---------------------------------------------------------------------------
// Creating, opening and closing
// ---------------------------------------------------------------------------

KVDATABASE::KVDATABASE() = default;
KVDATABASE::~KVDATABASE() = default;

long KVDATABASE::Create(const char* path, const char* name, const char* description) {
    std::string full = path ? path : "";
    SPLITPATH parts = SplitPath(full);
    if (parts.file.find('.') == std::string::npos) {
        full += APPFILE_EXTENSION;
        parts.file += APPFILE_EXTENSION;
        KVSTRING upper(parts.file.c_str());
        parts.file = upper.Upper().Str();
    }
    if (!parts.directory.empty() && !os::DirectoryExists(parts.directory.c_str())) {
        if (long rc = os::MakeDirectory(parts.directory.c_str()))
            return SetErrorText("Error creating directory '%s'.  %s", parts.directory.c_str(),
                                os::ErrorText(rc).c_str());
    }
    KVDATABASE* db = new (std::nothrow) KVDATABASE;
    if (!db) return KV_SETERROR(ERR_NO_MEMORY);
    long rc = DirectoryWithSlash(parts.directory, db->directory);
    if (rc) rc = SetErrorText("Error finding directory '%s'.  %s", parts.directory.c_str(), os::ErrorText(rc).c_str());
    if (rc == 0) rc = db->name.Str(name && path && std::strcmp(name, path) == 0 ? parts.file.c_str() : name);
    if (rc == 0) rc = db->description.Str(description);
    if (rc == 0) rc = db->connectString.Str(APPFILE_CONNECT_STRING);
    if (rc == 0) rc = db->CreateAppFile(full.c_str());
    delete db;
    return rc;
}

long KVDATABASE::CreateAppFile(const char* path) {
    if (FileExists(path)) return KV_SETERROR(ERR_APPFILE_EXISTS);
    // Created only when missing: a file made by someone else in the meantime
    // is refused, never written over.
    long rc = file.Open(path, 0, DATAFILE_CREATE_ONLY);
    if (rc && file.openAction == 0) return FileExists(path) ? KV_SETERROR(ERR_APPFILE_EXISTS) : rc;
    KVSTRING record;
    KVSTRING versionText(APPFILE_VERSION);
    if (rc == 0) rc = AddFieldToRec(record, versionText);
    if (rc == 0) rc = AddFieldToRec(record, name);
    if (rc == 0) rc = AddFieldToRec(record, description);
    if (rc == 0) rc = AddFieldToRec(record, connectString);
    if (rc == 0) rc = file.InsertRec(OBJECT_APPLICATION, record.Str(), record.Length());
    if (rc == 0) return file.Close();
    // The file was made by this call and holds no application: it goes again.
    KVSAVEDERROR saved;
    if (file.handle) file.Close();
    os::DeleteFile(path);
    saved.Restore();
    return rc;
}

long KVDATABASE::Open(KVDATABASE** out, const char* path) {
    if (!out) return KV_SETERROR(ERR_INVALID_DATABASE);
    *out = nullptr;
    KVDATABASE* db = new (std::nothrow) KVDATABASE;
    if (!db) return KV_SETERROR(ERR_NO_MEMORY);
    std::string full = path ? path : "";
    SPLITPATH parts = SplitPath(full);
    if (parts.file.find('.') == std::string::npos) full += APPFILE_EXTENSION;
    // A directory that does not exist holds no such file either.
    long rc = DirectoryWithSlash(parts.directory, db->directory) ? KV_SETERROR(ERR_APPFILE_MISSING) : 0;
    if (rc == 0) rc = db->Load(full.c_str());
    // Opening any application file completes the built-in functions.
    if (rc == 0) rc = RegisterBuiltinFunctions();
    if (rc) {
        KVSAVEDERROR saved;
        db->file.Close();
        delete db;
        saved.Restore();
        return rc;
    }
    *out = db;
    return 0;
}

long KVDATABASE::Load(const char* path) {
    if (!FileExists(path)) return KV_SETERROR(ERR_APPFILE_MISSING);
    // Opened only if it is there: a file that went since the check is
    // missing, never made anew as an empty record file.
    if (long rc = file.Open(path, 0, DATAFILE_EXISTING_ONLY)) {
        if (!FileExists(path)) return KV_SETERROR(ERR_APPFILE_MISSING);
        // The record file's own answer to a file shorter than its header is
        // the end of the file, which says nothing to the user opening it.
        if (rc == ERR_END_OF_FILE)
            return SetErrorText("'%s' is not an application file: it is empty or cut short.", path);
        return rc;
    }
    KVSTRING header;
    long rc = file.GetFirstRec(OBJECT_APPLICATION, header, 0, 0, 0);
    if (rc == ERR_END_OF_FILE)
        rc = SetErrorText("'%s' is not an application file: it has no header record.", path);
    long pos = 0;
    if (rc == 0) rc = GetFieldFromRec(header, pos, version);
    if (rc == 0) rc = GetFieldFromRec(header, pos, name);
    if (rc == 0) rc = GetFieldFromRec(header, pos, description);
    if (rc == 0 && std::strcmp(version.Str(), APPFILE_VERSION) != 0)
        rc = SetErrorText("Application file cannot be loaded because the version number is invalid.");
    // The stored connect string is not read: the application's statements
    // go to the dBASE data source, whatever longer form the header holds.
    if (rc == 0) rc = connectString.Str(APPFILE_CONNECT_STRING);
    if (rc == 0) rc = CheckAndSettle(path);
    if (rc) {
        KVSAVEDERROR saved;
        file.Close();
        saved.Restore();
    }
    return rc;
}

namespace {

// Sends WM_CLOSE to every window of the main client but the database
// window of db, topmost first.  With stopAtRefusal the first non-zero reply
// ends the walk and is returned; else every window is asked and 0 returned.
// A window that refuses without recording why (a designer whose save
// question was answered Cancel replies 1) was stopped by the user: the
// error state then says "Canceled by user." (96) for the box that reports
// the refusal, which would otherwise name an error without a text.
long CloseOtherWindows(KVDATABASE* db, bool stopAtRefusal) {
    if (!application->hwnd) return 0;
    const HWND own = db->dbWindow.frame ? db->dbWindow.frame->hwnd : 0;
    for (HWND child : pm::EnumChildren(application->hwnd)) {
        if (child == own || !pm::IsWindow(child)) continue;
        if (stopAtRefusal) ClearError();
        MRESULT reply = pm::SendMsg(child, WM_CLOSE, 0, 0);
        if (!reply || !stopAtRefusal) continue;
        if (GetErrorCode() == 0) KV_SETERROR(ERR_CANCELED);
        return static_cast<long>(reply);
    }
    return 0;
}

} // namespace

long KVDATABASE::Close(KVDATABASE* db) {
    if (!db) return KV_SETERROR(ERR_INVALID_DATABASE);
    if (application && application->currentDatabase == db) {
        // A macro run may hold this file's objects and windows on its stack
        // (a macro run from the database window, an action's object): the
        // file stays until every run has ended.  The Exit action stops the
        // runs and closes afterwards.
        if (MacroRunsInProgress() > 0)
            return SetErrorText("The application file cannot be closed while a macro is running.");
        // Every other window of the main client closes first; the first one
        // that refuses keeps the application open.
        if (long rc = CloseOtherWindows(db, true)) return rc;
        db->dbWindow.DestroyWindows();
        application->currentDatabase = nullptr;
        // The file closes whatever the menus do.
        KVSAVEDERROR saved;
        if (application->SetWindowType(application->MainFrame(), WINDOW_NOAPPLICATION)) saved.Restore();
    }
    if (long rc = db->file.Close()) return rc;
    delete db;
    return 0;
}

long KVDATABASE::ShowWindow() { return dbWindow.Create(this); }

long KVDATABASE::CloseObject(long kind, const char* objectName) {
    if (!application) return SetErrorText("Object not open.");
    KVAPPOBJECT* object = nullptr;
    if (long rc = application->FindOpenObject(kind, objectName, &object)) return rc;
    HWND target = 0;
    // A form object is its own form window.
    if (object->GetType() == OBJECT_FORM)
        if (auto* window = dynamic_cast<KVWINDOW*>(object); window && window->hwnd) target = window->hwnd;
    if (!target)
        if (KVWINDOW* design = object->GetDesignWindow(); design && design->hwnd) target = design->hwnd;
    if (!target)
        if (KVWINDOW* preview = object->GetPreviewWindow(); preview && preview->hwnd) target = preview->hwnd;
    if (!target) return SetErrorText("Object not open.");
    return static_cast<long>(pm::SendMsg(target, WM_CLOSE, 0, 0));
}

// ---------------------------------------------------------------------------
// The current application file
// ---------------------------------------------------------------------------

long AskAppFileName(long create, KVSTRING& out) {
    out.SetNull();
    FILEDLG fd;
    fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    if (create) {
        fd.title = "Create Application";
        char proposal[32] = {};
        for (int i = 1; i < 1000000; ++i) {
            std::snprintf(proposal, sizeof proposal, APPFILE_PROPOSAL, i);
            if (!FileExists(proposal)) break;
        }
        fd.fullFile = proposal;
    } else {
        fd.title = "Open Application";
        fd.fullFile = std::string("*") + APPFILE_EXTENSION;
    }
    HWND owner = application ? application->hwnd : NULLHANDLE;
    if (!pm::FileDlg(HWND_DESKTOP, owner, &fd)) {
        pm::DiscardLastError();
        return SetErrorText("Error opening file dialog.");
    }
    if (fd.lReturn != DID_OK) return KV_SETERROR(ERR_CANCELED);
    return out.Str(fd.fullFile.c_str());
}

long OpenApplication(const char* path) {
    if (!application) return SetErrorText("There is no application window to open the application file in.");
    if (long rc = CloseApplication()) return rc;
    KVDATABASE* db = nullptr;
    if (long rc = KVDATABASE::Open(&db, path)) return rc;
    application->currentDatabase = db;
    long rc = db->ShowWindow();
    if (rc) {
        // No application stays open without its window, and the window
        // type it may have installed goes with it.
        KVSAVEDERROR saved;
        application->currentDatabase = nullptr;
        db->file.Close();
        delete db;
        application->SetWindowType(application->MainFrame(), WINDOW_NOAPPLICATION);
        saved.Restore();
    }
    return rc;
}

long CloseApplication() {
    if (!application || !application->currentDatabase) return 0;
    return KVDATABASE::Close(application->currentDatabase);
}

void CloseApplicationAtExit() {
    if (!application || !application->currentDatabase) return;
    KVDATABASE* db = application->currentDatabase;
    KVSAVEDERROR saved;
    CloseOtherWindows(db, false);
    db->dbWindow.DestroyWindows();
    application->currentDatabase = nullptr;
    db->file.Close();
    delete db;
    pm::DiscardLastError();
    saved.Restore();
}

long GetCurrentDatabase(KVDATABASE** out) {
    *out = application ? application->currentDatabase : nullptr;
    if (!*out) return KV_SETERROR(ERR_NO_DATABASE);
    return 0;
}

long KVDATABASEFILES::AskFileName(long create, KVSTRING& out) { return AskAppFileName(create, out); }
long KVDATABASEFILES::Create(const char* path) { return KVDATABASE::Create(path, path, ""); }
long KVDATABASEFILES::Open(const char* path) { return OpenApplication(path); }
long KVDATABASEFILES::Close() { return CloseApplication(); }
void KVDATABASEFILES::CloseAtExit() { CloseApplicationAtExit(); }
