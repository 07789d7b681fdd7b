// The access layer's dialogs.  Layer: data.
//
// The window system does not yet make dialogs from templates, so these
// dialogs cannot be loaded: each answer is the failure of a dialog that
// cannot be loaded, which the connection manager passes on.  Until the
// dialog code is there, a program reaches DB2/2 and Oracle7 only through a
// prompt of its own (KVDBMGR::SetPrompt); dBASE needs no dialog.
#include "data/dbdialog.h"

#include "foundation/errors.h"

long KVDBDIALOGS::ChooseDataSource(const char* const*, long, KVSTRING&) {
    return SetErrorText("Error loading database selection dialog.");
}

long KVDBDIALOGS::AskLogin(ULONG, KVSTRING*, long) { return SetErrorText("Error loading connection dialog."); }
