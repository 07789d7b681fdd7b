// What the application object needs of the modules that start and end with
// it but live elsewhere: the data-source layer (a folder above this one,
// which implements KVDATASOURCES) and the application-file module (the
// current application file, its dialogs and its database window).  Layer:
// shell; calls foundation.
//
// The program's entry gives the application object one of each; it owns
// neither.
#pragma once

#include "foundation/datatype.h"
#include "platform/pm/pmtypes.h"

// The data-source layer as the application object drives it.
class KVDATASOURCES {
public:
    virtual ~KVDATASOURCES() = default;
    // Starts the layer and the database library under it.
    virtual long Init() = 0;
    // Closes every connection and ends the library.
    virtual long Term() = 0;
    // The Connect command: the user chooses a kind of data source, whose
    // shared connection is then opened anew through its login; 96 when the
    // user cancels.
    virtual long Connect() = 0;
    // The window that owns the layer's dialogs (the main frame; 0: the
    // desktop).
    virtual void SetDialogOwner(HWND owner) = 0;
};

// The application-file operations that the application object's commands
// run.  Each returns 0 or the status of its failure, recorded in the error
// state.
class KVAPPFILES {
public:
    virtual ~KVAPPFILES() = default;
    // The file dialog for a new (create non-zero) or an existing application
    // file; out receives the full name chosen; 96 when the user cancels.
    virtual long AskFileName(long create, KVSTRING& out) = 0;
    // Creates a new application file at path, named after its file, with an
    // empty description; the file is not opened.
    virtual long Create(const char* path) = 0;
    // Makes the file at path the current application file, closing the
    // current one first, and shows its database window.
    virtual long Open(const char* path) = 0;
    // Closes the current application file, after asking every other window
    // of the main client to close; the first refusal (a non-zero reply to
    // WM_CLOSE) is the status and the file stays open.  0 when no file is
    // open.
    virtual long Close() = 0;
    // At the end of the program: closes the current application file
    // whatever its windows answer (each other window of the main client is
    // still asked to close first), so that its record file and its locks
    // go with it.  Nothing when no file is open.
    virtual void CloseAtExit() = 0;
};

// The application-file operations of a program built without the
// application-file module: no file can be created or opened (each such
// request fails with "Application files are not available in this
// version."), so none is ever open and closing always succeeds.
class KVNOAPPFILES : public KVAPPFILES {
public:
    long AskFileName(long create, KVSTRING& out) override;
    long Create(const char* path) override;
    long Open(const char* path) override;
    long Close() override { return 0; }
    void CloseAtExit() override {}
};
