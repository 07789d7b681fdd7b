// The resource loader: menus, accelerator tables, dialog templates, strings,
// help panels, bitmaps, pointers and binary data compiled into the program.
// Layer: platform/pm; calls the window system's last-error record only.
//
// The resource compiler (platform/pm/rc, run at build time) turns the source
// files of a resource module into constant tables of the structures below and
// a registration function.  A program calls the registration functions of its
// modules once at start (the main program RegisterTabulystResources, from
// resources/resources.h) before anything loads a resource; registration is an
// explicit call so that the linker cannot drop a module kept in a static
// library.
//
// Every Find function returns a pointer into the module's constant data,
// valid for the rest of the run; nothing is copied and nothing is freed.  A
// missing resource gives null and records ERR_RESOURCE_NOT_FOUND, an unknown
// module handle ERR_INVALID_MODULE, in the window system's last-error record
// (platform/pm/pmerror.h).  The module handle NULLHANDLE stands for the
// program's own resources: every registered module is searched, in the order
// of registration.
//
// Accelerator keys and dialog styles are kept as names here; the window
// system's accelerator and dialog code turns them into its own key codes and
// style bits when it builds a table or a dialog from a template.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pm/pmtypes.h"

// Handle of a registered resource module; NULLHANDLE is the program's own.
using HMODULE = uintptr_t;

namespace pm {

// Errors recorded by the loader.
constexpr uint32_t ERR_RESOURCE_NOT_FOUND = 0x3001;
constexpr uint32_t ERR_INVALID_MODULE = 0x3002;
// A module whose tables are not sorted by id, or that has no name, is refused.
constexpr uint32_t ERR_INVALID_RESOURCE_MODULE = 0x3003;

// One entry of a menu: an item, a separator, or a pull-down (submenu) with
// its own entries.
struct MenuItem {
    const char* text;   // with "~" before the mnemonic and "\t" before the key text; "" for a separator
    uint16_t id;        // command id (pull-downs have ids too); 0 for a separator
    bool separator;
    bool disabled;
    bool checked;
    std::span<const MenuItem> items;   // a pull-down's entries; empty for an item
    bool IsPulldown() const { return !items.empty(); }
};

// A menu bar: its entries are usually pull-downs.
struct MenuTemplate {
    uint32_t id;
    std::span<const MenuItem> items;
};

// Modifier flags of an accelerator key.
constexpr uint8_t ACCEL_SHIFT = 0x01;
constexpr uint8_t ACCEL_CTRL = 0x02;
constexpr uint8_t ACCEL_ALT = 0x04;

// The key names an accelerator may use besides single characters.  "Newline"
// is the main Enter key, "Enter" the one on the numeric keypad.
constexpr const char* kAccelKeyNames[] = {
    "Backspace", "Tab", "Newline", "Enter", "Esc", "Space", "PageUp", "PageDown", "End",
    "Home", "Left", "Up", "Right", "Down", "Insert", "Delete",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
};

// One accelerator: the key with its modifiers, and the command it sends
// (WM_COMMAND with that id).
struct AccelEntry {
    uint8_t modifiers;   // ACCEL_SHIFT | ACCEL_CTRL | ACCEL_ALT
    bool character;      // key is one character ("=", "-") rather than a key name
    const char* key;     // a name of kAccelKeyNames, or the character in UTF-8
    uint16_t command;
};

struct AccelTable {
    uint32_t id;
    std::span<const AccelEntry> entries;
};

// The id of a dialog control that nothing addresses (labels); several
// controls of one dialog may have it.
constexpr uint16_t CONTROL_NO_ID = 0xFFFF;

// A control of a dialog template.  Positions and sizes are in dialog units,
// x from the dialog's left edge and y from its bottom edge.
struct DialogControl {
    const char* className;   // the window class by name ("button", "entry", ...)
    uint16_t id;
    const char* text;
    int16_t x, y, cx, cy;
    std::span<const char* const> styles;   // style names, resolved by the dialog code
};

struct DialogTemplate {
    uint32_t id;
    const char* title;
    int16_t x, y, cx, cy;   // dialog units; x, y relative to the owner
    std::span<const char* const> styles;
    const char* font;       // presentation font ("8.Helv"); "" for the default
    std::span<const DialogControl> controls;
};

struct StringEntry {
    uint32_t id;
    const char* text;   // UTF-8
};

// A help panel: a title and its text as paragraphs of running text.
struct HelpPanel {
    uint32_t id;
    const char* title;
    std::span<const char* const> paragraphs;
};

// A bitmap or pointer: the bytes of a PNG file with its size in pixels.  A
// pointer's hot spot counts from the picture's top-left pixel.
struct ImageResource {
    uint32_t id;
    std::span<const unsigned char> png;
    uint32_t width, height;
    int32_t hotspotX, hotspotY;   // pointers only; 0 for bitmaps
};

struct DataResource {
    uint32_t id;
    std::span<const unsigned char> bytes;
};

// A compiled module: every table sorted by id, without duplicates.
struct ResourceModule {
    const char* name;   // "tabulyst", "setup"
    std::span<const MenuTemplate> menus;
    std::span<const AccelTable> accelTables;
    std::span<const DialogTemplate> dialogs;
    std::span<const StringEntry> strings;
    std::span<const HelpPanel> helpPanels;
    std::span<const ImageResource> bitmaps;
    std::span<const ImageResource> pointers;
    std::span<const DataResource> data;
};

// Registers a module and returns its handle.  Registering the same module
// again returns the handle it already has.  A module without a name or with
// an unsorted or duplicated table is refused: NULLHANDLE and
// ERR_INVALID_RESOURCE_MODULE.  Modules stay registered for the run.
HMODULE RegisterResourceModule(const ResourceModule* module);

// The handle of the registered module of that name; NULLHANDLE (without a
// recorded error) when there is none.
HMODULE QueryResourceModule(const char* name);

// Lookups by id; null and a recorded error when missing (see above).
const MenuTemplate* FindMenuTemplate(HMODULE module, ULONG id);
const AccelTable* FindAccelTable(HMODULE module, ULONG id);
const DialogTemplate* FindDialogTemplate(HMODULE module, ULONG id);
const char* FindString(HMODULE module, ULONG id);
const HelpPanel* FindHelpPanel(HMODULE module, ULONG id);
const ImageResource* FindBitmap(HMODULE module, ULONG id);
const ImageResource* FindPointer(HMODULE module, ULONG id);
const DataResource* FindData(HMODULE module, ULONG id);

// Every help panel of a module, sorted by id (a help library's panels); empty
// and ERR_INVALID_MODULE for a handle that is no module.
std::span<const HelpPanel> QueryHelpPanels(HMODULE module);

// The entry of a menu tree with that id, searched depth-first through the
// pull-downs; null (no recorded error) when there is none.
const MenuItem* FindMenuItem(std::span<const MenuItem> items, uint16_t id);

} // namespace pm
