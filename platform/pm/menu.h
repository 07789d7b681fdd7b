// Menus: action bars with their pull-downs and cascading submenus, built
// from menu templates or item by item, with "~" mnemonics, "\t" key texts,
// separators, check marks and disabled items, and keyboard and mouse
// navigation.  Layer: platform/pm.
//
// A menu is a window of class WC_MENU: an action bar (MS_ACTIONBAR), the
// system menu's button (MS_TITLEBUTTON), or a pull-down.  Each pull-down is
// a menu window of its own, owned by the menu that holds its item; it lives
// under the object window while it is closed and on the desktop, above
// everything, while it is open.  Destroying a menu destroys its pull-downs.
//
// Choosing an item posts WM_COMMAND (id, (CMDSRC_MENU, mouse)) to the owner
// of the top menu, or WM_SYSCOMMAND for MIS_SYSCOMMAND items and WM_HELP for
// MIS_HELP items.  Moving a menu bar to another frame and giving it another
// owner (SetParent, SetOwner, WM_UPDATEFRAME to the new frame) therefore
// sends its commands to the new owner.  The owner also hears WM_INITMENU
// before a pull-down opens (it may still change the items), WM_MENUSELECT as
// the highlight moves and WM_MENUEND when the menu closes.
//
// Menu mode: F10 or a lone Alt on a frame with a menu bar, Alt and an item's
// mnemonic, or a click on the bar.  Then the menu has the mouse capture and
// every key: Left and Right move along the bar (and from pull-down to
// pull-down), Up and Down within a pull-down, Enter chooses or opens, Esc
// closes one level, a letter chooses the item with that mnemonic, F10 or
// Alt leaves.  A click outside every open menu leaves without a command.
//
// Not handled yet: columns of items (MIS_BREAK), owner-drawn items, bitmaps
// as items, conditional cascades.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"
#include "platform/pm/resource.h"

// ---- Menu window styles (low half of the window style) ---------------------
constexpr ULONG MS_ACTIONBAR = 0x0001;    // a horizontal bar; else a pull-down
constexpr ULONG MS_TITLEBUTTON = 0x0002;  // the system menu's button: one item drawn as a glyph

// ---- Item styles and attributes ---------------------------------------------
constexpr USHORT MIS_TEXT = 0x0001;
constexpr USHORT MIS_SEPARATOR = 0x0002;
constexpr USHORT MIS_SUBMENU = 0x0004;     // the item opens its hwndSubMenu
constexpr USHORT MIS_SYSCOMMAND = 0x0008;  // chosen: WM_SYSCOMMAND instead of WM_COMMAND
constexpr USHORT MIS_HELP = 0x0010;        // chosen: WM_HELP instead of WM_COMMAND

constexpr USHORT MIA_CHECKED = 0x0001;
constexpr USHORT MIA_DISABLED = 0x0002;
constexpr USHORT MIA_HILITED = 0x0004;     // the highlighted item (read only)

// Positions and replies.
constexpr SHORT MIT_END = -1;     // MENUITEM::iPosition: append
constexpr SHORT MIT_NONE = -1;    // no such item
constexpr SHORT MIT_ERROR = -1;

// One item as the MM_ messages pass it.
struct MENUITEM {
    SHORT iPosition;      // index in its menu
    USHORT afStyle;       // MIS_*
    USHORT afAttribute;   // MIA_*
    USHORT id;            // command id; pull-downs have ids too
    HWND hwndSubMenu;     // the pull-down of a MIS_SUBMENU item
};

// ---- Messages (mp1 (id, includeSubmenus) searches the pull-downs too) --------
constexpr ULONG MM_INSERTITEM = PM_BLOCK_MENU + 0;     // mp1 MENUITEM*, mp2 text; reply index or MIT_ERROR
// mp1 (id, includeSubmenus); its pull-down is destroyed; reply: the items left.
constexpr ULONG MM_DELETEITEM = PM_BLOCK_MENU + 1;
constexpr ULONG MM_REMOVEITEM = PM_BLOCK_MENU + 2;     // as MM_DELETEITEM, the pull-down is kept
constexpr ULONG MM_QUERYITEM = PM_BLOCK_MENU + 3;      // mp1 (id, includeSubmenus), mp2 MENUITEM*; reply TRUE found
constexpr ULONG MM_SETITEM = PM_BLOCK_MENU + 4;        // mp1 (0, includeSubmenus), mp2 MENUITEM* (found by its id)
constexpr ULONG MM_QUERYITEMCOUNT = PM_BLOCK_MENU + 5;
constexpr ULONG MM_ITEMIDFROMPOSITION = PM_BLOCK_MENU + 6;  // mp1 index; reply id or MIT_ERROR
// mp1 (id, includeSubmenus); reply: the index in its menu, or MIT_NONE.
constexpr ULONG MM_ITEMPOSITIONFROMID = PM_BLOCK_MENU + 7;
constexpr ULONG MM_SETITEMTEXT = PM_BLOCK_MENU + 8;    // mp1 id, mp2 text
constexpr ULONG MM_QUERYITEMTEXT = PM_BLOCK_MENU + 9;  // mp1 (id, buffer size), mp2 char*; reply bytes copied
constexpr ULONG MM_QUERYITEMTEXTLENGTH = PM_BLOCK_MENU + 10;  // mp1 id
constexpr ULONG MM_SETITEMATTR = PM_BLOCK_MENU + 11;   // mp1 (id, includeSubmenus), mp2 (mask, values)
constexpr ULONG MM_QUERYITEMATTR = PM_BLOCK_MENU + 12; // mp1 (id, includeSubmenus), mp2 mask; reply attributes & mask
// mp1 (id, includeSubmenus); TRUE when it and the pull-downs it lies in are enabled.
constexpr ULONG MM_ISITEMVALID = PM_BLOCK_MENU + 13;
// mp1 TRUE: open the first pull-down; mp2 a mnemonic whose item to open (0: none).
constexpr ULONG MM_STARTMENUMODE = PM_BLOCK_MENU + 14;
constexpr ULONG MM_ENDMENUMODE = PM_BLOCK_MENU + 15;
constexpr ULONG MM_QUERYSELITEMID = PM_BLOCK_MENU + 16;  // reply: the highlighted item's id, MIT_NONE
// mp1 (id, includeSubmenus), mp2 RECTL* (in its menu window); TRUE when found.
constexpr ULONG MM_QUERYITEMRECT = PM_BLOCK_MENU + 17;

// Notifications to the owner of the top menu.
constexpr ULONG WM_INITMENU = PM_BLOCK_MENU + 48;   // mp1 the pull-down's item id, mp2 the pull-down
constexpr ULONG WM_MENUSELECT = PM_BLOCK_MENU + 49; // mp1 (highlighted item id, 0), mp2 the menu
constexpr ULONG WM_MENUEND = PM_BLOCK_MENU + 50;    // mp1 the top menu's id, mp2 the top menu

namespace pm {

// Creates a menu window from template entries: parent and owner as given,
// the id, and style (MS_ACTIONBAR for a bar; WS_VISIBLE shows it).  0 on
// failure.
HWND CreateMenuFromItems(HWND parent, HWND owner, ULONG id, ULONG style,
                         std::span<const MenuItem> items);

// Loads menu resource id of module as a visible action bar: child of frame
// (the object window parks it, out of sight), owned by it, with the id
// FID_MENU.  0 with the loader's error when the resource is missing.
HWND LoadMenu(HWND frame, HMODULE module, ULONG id);

// Conveniences over the MM_ messages, searching pull-downs.
BOOL CheckMenuItem(HWND menu, USHORT id, BOOL check);
BOOL EnableMenuItem(HWND menu, USHORT id, BOOL enable);
BOOL IsMenuItemChecked(HWND menu, USHORT id);
BOOL IsMenuItemEnabled(HWND menu, USHORT id);
// The item's text with its "~" and "\t" ("" when there is no such item).
std::string QueryMenuItemText(HWND menu, USHORT id);

// The id of the item of a menu's own level whose mnemonic is ch; 0 when
// none (or hwnd is no menu).
USHORT MenuItemFromMnemonic(HWND menu, uint32_t ch);

// The menu that has the capture and the keyboard now (0 outside menu mode),
// and the pull-downs open in it, outermost first.
HWND QueryMenuModeMenu();
std::vector<HWND> QueryOpenPulldowns();

// Registers WC_MENU (stdclasses.cpp).
BOOL RegisterMenuClass(HAB hab);

} // namespace pm
