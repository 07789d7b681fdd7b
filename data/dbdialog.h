// The dialogs of the access layer: Select Data Source (109) and the login
// dialogs of Oracle7 (112), DB2/2 (113) and dBASE (114), each modal, owned by
// the main window and centred on the screen; and the interface through which
// the connection manager asks for what they answer.  Layer: data; calls
// platform/pm (dialogs from the templates of resources/dbdialogs.tbr) and
// foundation (the error state).
#pragma once

#include "foundation/datatype.h"
#include "platform/pm/pmtypes.h"

// The dialogs and their items.
constexpr ULONG DLG_SELECTDATASOURCE = 109;  // "Select Data Source": list box 101
constexpr ULONG DLG_ORACLELOGIN = 112;       // server 101, user 102, password 103
constexpr ULONG DLG_DB2LOGIN = 113;          // database 101, user 102, password 103
constexpr ULONG DLG_DBASELOGIN = 114;        // directory 101
constexpr ULONG DID_DATASOURCELIST = 101;
constexpr ULONG DID_LOGINFIELD = 101;        // the first entry field; the others follow
constexpr ULONG DID_DBHELP = 3;              // the Help button of each of them
// Characters read from each login field.
constexpr long LOGIN_FIELD_MAX = 64;

// Asking the user for what the connection manager needs.  The manager asks
// through one of these: KVDBDIALOGS shows the dialogs; tests and scripts
// answer with their own.
class KVDBPROMPT {
public:
    virtual ~KVDBPROMPT() = default;
    // Dialog 109: the items in order, the first selected.  chosen receives
    // the text of the item chosen with OK (or Enter or a double click in the
    // list).  Returns 0, 96 for Cancel, or the failure recorded ("Error
    // loading database selection dialog.").
    virtual long ChooseDataSource(const char* const* items, long count, KVSTRING& chosen) = 0;
    // A login dialog (112, 113 or 114) of count entry fields, ids from
    // DID_LOGINFIELD: fields[i] receives each field's text after OK.
    // Returns 0, 96 for Cancel, or the failure recorded ("Error loading
    // connection dialog.").
    virtual long AskLogin(ULONG dialogId, KVSTRING* fields, long count) = 0;
};

// The dialogs themselves.
class KVDBDIALOGS : public KVDBPROMPT {
public:
    long ChooseDataSource(const char* const* items, long count, KVSTRING& chosen) override;
    long AskLogin(ULONG dialogId, KVSTRING* fields, long count) override;

    HWND owner = 0;  // the main window; 0 puts the dialogs on the desktop
};
