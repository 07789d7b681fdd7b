// The data-source layer as the application object drives it: the program's
// connection manager, started and ended with the program, and the Connect
// command.  Layer: data; calls shell (the interface it implements) and the
// access layer (db.h).
#pragma once

#include "data/db.h"
#include "shell/appservices.h"

class KVDBSOURCES : public KVDATASOURCES {
public:
    long Init() override { return dbManager.Init(); }
    long Term() override { return dbManager.Term(); }
    // Dialog 109 for the kind, then that kind's login and a new connection.
    long Connect() override;
    void SetDialogOwner(HWND owner) override { dbManager.dialogs.owner = owner; }

    KVDBMGR dbManager;   // the program's connection manager
};
