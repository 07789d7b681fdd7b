// Command ids of the shared menus and accelerator tables that the window
// toolkit's grid-like windows (the grid, the property sheet) handle
// themselves: editing, and the navigation commands into which their editors
// turn keys.  Layer: foundation.  The numbers are those of the program's
// menus and accelerator tables (resources/menus.tbr, accelerators.tbr).
#pragma once

constexpr unsigned short KVCMD_CUT = 132;
constexpr unsigned short KVCMD_PASTE = 133;
constexpr unsigned short KVCMD_DELETE = 134;
constexpr unsigned short KVCMD_NEXT = 159;          // Tab: next column or row
constexpr unsigned short KVCMD_PREVIOUS = 161;      // Shift+Tab
constexpr unsigned short KVCMD_UP = 162;            // one row up
constexpr unsigned short KVCMD_DOWN = 163;          // one row down
constexpr unsigned short KVCMD_FIRSTROW = 164;
constexpr unsigned short KVCMD_LASTROW = 165;
constexpr unsigned short KVCMD_FIRSTCOLUMN = 172;
constexpr unsigned short KVCMD_LASTCOLUMN = 173;
constexpr unsigned short KVCMD_PAGEUP = 176;
constexpr unsigned short KVCMD_PAGEDOWN = 177;
constexpr unsigned short KVCMD_RESTOREVALUE = 181;  // the property sheet's Esc
constexpr unsigned short KVCMD_UNDO = 185;
constexpr unsigned short KVCMD_COPY = 186;
constexpr unsigned short KVCMD_SELECTALL = 188;
constexpr unsigned short KVCMD_ATTRIBUTES = 195;    // shows or hides the property sheet
constexpr unsigned short KVCMD_INSERTROW = 217;
constexpr unsigned short KVCMD_DELETEROW = 218;
constexpr unsigned short KVCMD_SWITCHPANE = 279;    // F2 in the grid

// Accelerator tables the toolkit installs (program resources).
constexpr unsigned long KVACCEL_GRID_EDIT = 102;       // a grid while a cell is edited
constexpr unsigned long KVACCEL_GRID_ROWS = 103;       // a grid while rows are selected
constexpr unsigned long KVACCEL_PROPERTY_SHEET = 112;  // the property sheet's frame
