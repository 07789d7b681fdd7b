// Help: a help instance per program, help tables per window, the help
// commands, and the help window that shows a panel.  Layer: platform/pm.
//
// A help library is a resource module: its help panels (resource.h,
// HelpPanel) are the library's panels, and the library name a program gives
// ("TABULYST.HLP") names the module by its base name in lower case
// ("tabulyst").  A help instance is a window of its own; the program sends
// it the HM_ messages below.  Associating the instance with a frame makes it
// the help of that frame and of every window inside it or owned by it
// (QueryHelpInstance), and F1 anywhere there asks for help on the item that
// has the focus, or in menu mode on the highlighted menu item.
//
// The help table says, for each window the program makes active with
// HM_SET_ACTIVE_WINDOW (by the window's id), which panel is the window's
// extended help and which panels belong to its items (controls and menu
// commands, by id).  Help for an item looks the item up in the active
// window's subtable; when it is not there the active window is asked
// (HM_HELPSUBITEM_NOT_FOUND) and, unless it answers TRUE, the window's
// extended help is shown.
//
// The help window is a frame on the desktop titled with the instance's title
// and the panel's, showing the panel's title and its paragraphs wrapped to
// the window, with a vertical scroll bar; the index and the contents show
// the library's panel titles to choose from.  It keeps the panels shown
// before, so that Backspace and Esc go back.
//
// HM_ messages reply 0 when they did what they ask, else an HMERR_ code,
// which is also sent to the active window as HM_ERROR.
#pragma once

#include <cstdint>

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// A help subtable: USHORT items; the first is the size of an entry in items
// (2), then entries (item id, panel id), ended by an item id of 0.
using HELPSUBTABLE = USHORT;

// One entry of a help table; the table ends with an entry whose window id
// is 0.
struct HELPTABLE {
    USHORT idAppWindow;                   // the window's id (QueryWindowId)
    const HELPSUBTABLE* phstHelpSubTable; // its items' panels; may be null
    USHORT idExtPanel;                    // its extended-help panel
};

// What CreateHelpInstance is given.
struct HELPINIT {
    const HELPTABLE* phtHelpTable;        // copied; may be null (CreateHelpTable later)
    const char* pszHelpWindowTitle;       // "Tabulyst Help"
    const char* pszHelpLibraryName;       // "TABULYST.HLP"
    BOOL fShowPanelId;                    // show the panel's id before its title
    USHORT idUsingHelpPanel;              // the panel of HM_DISPLAY_HELP with 0; 0: a built-in text
};

// ---- Messages to the help instance ---------------------------------------
// mp1 the window now active (its id selects the help-table entry), mp2 the
// window relative to which the help window is placed (0: the active one).
constexpr ULONG HM_SET_ACTIVE_WINDOW = PM_BLOCK_HELP + 0;
constexpr ULONG HM_EXT_HELP = PM_BLOCK_HELP + 1;         // the active window's extended help
constexpr ULONG HM_HELP_INDEX = PM_BLOCK_HELP + 2;       // the panel titles in alphabetical order
constexpr ULONG HM_HELP_CONTENTS = PM_BLOCK_HELP + 3;    // the panel titles in the library's order
// mp1 a panel id (0: help on using help), mp2 HM_RESOURCEID.
constexpr ULONG HM_DISPLAY_HELP = PM_BLOCK_HELP + 4;
// Keys help: the active window is asked HM_QUERY_KEYS_HELP for its panel.
constexpr ULONG HM_KEYS_HELP = PM_BLOCK_HELP + 5;
constexpr ULONG HM_DISMISS_WINDOW = PM_BLOCK_HELP + 6;   // hides the help window
// Also understood: WM_HELP, mp1 the id of an item of the active window, mp2
// the window the request came from (F1 sends it).

constexpr MPARAM HM_RESOURCEID = 0;

// ---- Messages the help instance sends to the active window ----------------
// Reply the panel id of the window's keys help (0: none).
constexpr ULONG HM_QUERY_KEYS_HELP = PM_BLOCK_HELP + 16;
// mp1 the active window's id, mp2 the item's id; reply TRUE when the window
// gave help itself (no extended help follows).
constexpr ULONG HM_HELPSUBITEM_NOT_FOUND = PM_BLOCK_HELP + 17;
// mp1 an HMERR_ code: a help command failed.
constexpr ULONG HM_ERROR = PM_BLOCK_HELP + 18;

// ---- Error codes ----------------------------------------------------------------
constexpr MRESULT HMERR_NO_ACTIVE_WINDOW = 0x1001;   // no active window was set, or it is gone
constexpr MRESULT HMERR_NO_HELP_TABLE = 0x1002;      // the active window has no entry in the help table
constexpr MRESULT HMERR_PANEL_NOT_FOUND = 0x1003;    // the library has no such panel
constexpr MRESULT HMERR_NO_KEYS_HELP = 0x1004;       // the active window named no keys-help panel
constexpr MRESULT HMERR_WINDOW_FAILED = 0x1005;      // the help window could not be made
constexpr uint32_t HMERR_LIBRARY_NOT_FOUND = 0x1006; // (last error) no module of the library's name

namespace pm {

// Creates a help instance on the help library; 0 (with the last error set)
// when the library is not registered or an argument is missing.
HWND CreateHelpInstance(HAB hab, const HELPINIT* init);
// Destroys the instance, its help window and its associations.
BOOL DestroyHelpInstance(HWND hwndHelp);
// Makes the instance the help of a frame (hwndHelp 0: the frame has none).
BOOL AssociateHelpInstance(HWND hwndHelp, HWND hwndApp);
// The instance associated with the window or the nearest window around it
// (its parents, then the owner of the outermost); 0 when none.
HWND QueryHelpInstance(HWND hwnd);
// Replaces the instance's help table with a copy of table.
BOOL CreateHelpTable(HWND hwndHelp, const HELPTABLE* table);

// The help window of an instance (0 while none has been shown) and the
// panel it shows (0 for the index, the contents or the built-in text).
HWND QueryHelpWindow(HWND hwndHelp);
ULONG QueryHelpPanelShown(HWND hwndHelp);

// Registers the classes of help instances and of the help window
// (stdclasses.cpp).
BOOL RegisterHelpClasses(HAB hab);

} // namespace pm
