// The part of the application object that the window toolkit keeps there:
// KVAPPBASE, a KVWINDOW whose window is the client of the main frame, and the
// global pointer through which the toolkit reaches it.  Layer: foundation;
// calls platform/pm.
//
// The application shell completes it as its application object (KVAPP
// derives from KVAPPBASE), so that everything here is a member of KVAPP as
// well; nothing in foundation knows the shell.  One object per run: its
// constructor makes itself the one that appBase points to, its destructor
// clears the pointer.
#pragma once

#include <map>

#include "foundation/window.h"
#include "platform/pm/accel.h"
#include "platform/pm/help.h"
#include "platform/pm/pmtypes.h"

// The designers' floating windows whose last frame rectangles are kept.
// Each rectangle holds, in the order of its fields, the frame's left and top
// edges (top-down desktop coordinates), its width and its height: xLeft =
// left, yBottom = top, xRight = width, yTop = height.  A height of 0 means
// that the window has not been open yet.
constexpr int FLOATING_ATTRIBUTES = 0;
constexpr int FLOATING_TOOLBOX = 1;
constexpr int FLOATING_FIELDLIST = 2;
constexpr int FLOATING_PALETTE = 3;
constexpr int FLOATING_SORTING = 4;
constexpr int FLOATING_WINDOW_COUNT = 5;

// The resolution assumed until the display's is read.
constexpr long KV_DEFAULT_RESOLUTION = 96;

class KVAPPBASE : public KVWINDOW {
public:
    KVAPPBASE();
    ~KVAPPBASE() override;

    // Takes the display's horizontal and vertical font resolution (dots per
    // inch as reported) into fontResolution, and each rounded up to a
    // multiple of 16 into resolution (96 stays 96, 120 becomes 128).
    // Values below 1 are refused (a free message) and change nothing.
    long SetResolution(long fontResX, long fontResY);

    // Converts count points in place from hundredths of an inch to pixels /
    // from pixels to hundredths of an inch: x with the horizontal
    // resolution, y with the vertical one; units * resolution / 100 and
    // pixels * 100 / resolution rounded to the nearest integer, halves away
    // from zero (for values of 0 and above the integer part of the quotient
    // plus 0.5).
    void UnitsToPixels(unsigned long count, POINTL* points) const;
    void PixelsToUnits(unsigned long count, POINTL* points) const;

    // The accelerator table of the program's resources with this id, loaded
    // on first use and kept until the window system ends (tables belong to
    // it); 0 with the loader's error recorded when there is none.
    HACCEL AccelTable(ULONG tableId);
    // The bitmap resource with this id, loaded on first use and kept (and
    // freed) by the application object; null with the error recorded when
    // there is none.
    HBITMAP ResourceBitmap(ULONG bitmapId);
    // Installs the help of a window that became active: the help sub-table
    // and the extended-help panel of its frame.  The application's help
    // instance does this; without one (the toolkit alone) nothing is done.
    virtual long SetHelpTable(HWND frameWindow, const HELPSUBTABLE* subtable, USHORT helpPanel);

    HAB anchorBlock = 0;
    HMQ messageQueue = 0;
    char className[KV_CLASSNAME_SIZE] = {};   // "DUZERUREZUR" after start-up
    unsigned long nextWindowId = KV_FIRST_WINDOW_ID;
    long resolution[2] = {KV_DEFAULT_RESOLUTION, KV_DEFAULT_RESOLUTION};   // pixels per inch, x and y, for unit conversions
    long fontResolution[2] = {KV_DEFAULT_RESOLUTION, KV_DEFAULT_RESOLUTION};   // as the display reports it, for character boxes
    RECTL floatingWindowRects[FLOATING_WINDOW_COUNT] = {};   // last frame rectangles, FLOATING_* order; empty at start
    KVWINDOW* creatingWindow = nullptr;   // the object whose window is being created; null otherwise
    std::map<ULONG, HACCEL> accelTables;     // loaded by AccelTable; emptied when the window system ends
    std::map<ULONG, HBITMAP> resourceBitmaps; // loaded by ResourceBitmap; freed with the object
    // The drop-down arrow that combo boxes show on their button (bitmap
    // resource 110); loaded and owned by the application, which frees it
    // after the last window.  Null: the button shows its face only.
    HBITMAP dropDownBitmap = nullptr;
};

// The application object; null while there is none.
extern KVAPPBASE* appBase;
