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

#include "foundation/window.h"
#include "platform/pm/pmtypes.h"

// The designers' floating windows whose last frame rectangles are kept.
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

    HAB anchorBlock = 0;
    HMQ messageQueue = 0;
    char className[KV_CLASSNAME_SIZE] = {};   // "DUZERUREZUR" after start-up
    unsigned long nextWindowId = KV_FIRST_WINDOW_ID;
    long resolution[2] = {KV_DEFAULT_RESOLUTION, KV_DEFAULT_RESOLUTION};   // pixels per inch, x and y, for unit conversions
    long fontResolution[2] = {KV_DEFAULT_RESOLUTION, KV_DEFAULT_RESOLUTION};   // as the display reports it, for character boxes
    RECTL floatingWindowRects[FLOATING_WINDOW_COUNT] = {};   // last frame rectangles, FLOATING_* order; empty at start
    KVWINDOW* creatingWindow = nullptr;   // the object whose window is being created; null otherwise
    // The drop-down arrow that combo boxes show on their button (bitmap
    // resource 110); loaded and owned by the application, which frees it
    // after the last window.  Null: the button shows its face only.
    HBITMAP dropDownBitmap = nullptr;
};

// The application object; null while there is none.
extern KVAPPBASE* appBase;
