// Presentation spaces: the drawing layer's handle on a target, and the lines,
// boxes, arcs and fills drawn through it.  Layer: platform/gpi; calls cairo.
//
// A presentation space draws into a rectangle of a cairo surface (a window's
// place on the desktop surface), into a memory bitmap, onto the pages of a
// printer device context (gpiprint.h) or into a recording that a preview
// replays at any scale.  Its coordinates have (0, 0) at the bottom-left of
// that rectangle, with y growing upwards, in pixels or in hundredths of an
// inch.  Colours are indexes of the default colour table.
//
// Coordinates name cells of one unit: the point (x, y) is the unit square from
// (x, y) to (x + 1, y + 1).  The drawing calls below (lines, boxes, arcs,
// bitmaps, clip rectangles) take inclusive corners: a box from (0, 0) to
// (9, 9) covers ten cells each way.  The window-level calls FillRect,
// InvertRect, ScrollRect and DrawText (gpifont.h) take rectangles whose right
// and top edges are exclusive, as window rectangles are.
//
// Shapes are drawn without antialiasing, so that every pixel is either
// untouched or painted, and the inverting mix restores each pixel when the
// same shape is drawn a second time (text keeps smooth edges).
//
// Fonts and text: gpifont.h.  Bitmaps: gpibitmap.h.  Printers: gpiprint.h.
// Every call that can fail returns a long status, 0 or a code of gpierror.h
// whose text is in the layer's last-error record.
#pragma once

#include <cairo.h>

#include "platform/gpi/gpitypes.h"

struct GPIPS;             // a presentation space
using HPS = GPIPS*;
struct GPIRECORDING;      // a recorded page
using HRECORDING = GPIRECORDING*;
struct GPIBITMAP;         // a bitmap (gpibitmap.h)
using HBITMAP = GPIBITMAP*;

// Colour indexes of the default colour table.
constexpr long CLR_WHITE = -2;
constexpr long CLR_BLACK = -1;
constexpr long CLR_BACKGROUND = 0;
constexpr long CLR_BLUE = 1;
constexpr long CLR_RED = 2;
constexpr long CLR_PINK = 3;
constexpr long CLR_GREEN = 4;
constexpr long CLR_CYAN = 5;
constexpr long CLR_YELLOW = 6;
constexpr long CLR_NEUTRAL = 7;
constexpr long CLR_DARKGRAY = 8;
constexpr long CLR_DARKBLUE = 9;
constexpr long CLR_DARKRED = 10;
constexpr long CLR_DARKPINK = 11;
constexpr long CLR_DARKGREEN = 12;
constexpr long CLR_DARKCYAN = 13;
constexpr long CLR_BROWN = 14;
constexpr long CLR_PALEGRAY = 15;

// Page units of a presentation space.
constexpr long PU_PELS = 1;        // device pixels (a printer's at its resolution)
constexpr long PU_LOENGLISH = 2;   // hundredths of an inch

// Foreground mixes.
constexpr long FM_DEFAULT = 0;     // overpaint
constexpr long FM_OVERPAINT = 1;   // the colour replaces the pixel
constexpr long FM_LEAVEALONE = 2;  // nothing is drawn
constexpr long FM_INVERT = 3;      // each pixel becomes its inverse, whatever the colour

// Background mixes (the box behind text).
constexpr long BM_DEFAULT = 0;     // leave alone
constexpr long BM_LEAVEALONE = 1;
constexpr long BM_OVERPAINT = 2;   // text boxes are filled with the background colour

// Line types.
constexpr long LINETYPE_DEFAULT = 0;    // solid
constexpr long LINETYPE_SOLID = 1;
constexpr long LINETYPE_DOT = 2;        // one cell on, two off
constexpr long LINETYPE_ALTERNATE = 3;  // every other cell

// What a box or an arc draws.
constexpr long DRO_OUTLINE = 1;
constexpr long DRO_FILL = 2;
constexpr long DRO_OUTLINEFILL = 3;

// Arc parameters: the shape of full and partial arcs as the transform that
// takes a unit circle to it, x' = p·x + r·y, y' = s·x + q·y.  The default
// (1, 1, 0, 0) draws circles.
struct ARCPARAMS {
    int32_t lP;
    int32_t lQ;
    int32_t lR;
    int32_t lS;
};

namespace gpi {

// RGB (0xRRGGBB) of a colour index; unknown indexes give black.
uint32_t ColorRGB(long colorIndex);

// The display's resolution in pixels per inch (96 unless the window system
// configures another); presentation spaces on windows and memory bitmaps take
// their font resolution from it.
void SetDisplayResolution(long xDpi, long yDpi);
void QueryDisplayResolution(long* xDpi, long* yDpi);

// ---- Presentation spaces ----------------------------------------------------

// A presentation space on the rectangle of target whose top-left device pixel
// is (devX, devY), cx by cy pixels, in pixel units.  Null when out of memory.
HPS CreateSurfacePS(cairo_surface_t* target, int devX, int devY, int cx, int cy);

// Moves a presentation space made by CreateSurfacePS to another rectangle (or
// another target surface) and resets its attributes (ResetPS): the window
// system hands one space out again for every paint.  Returns 0, or an error
// when hps is not a surface presentation space.
long MoveSurfacePS(HPS hps, cairo_surface_t* target, int devX, int devY, int cx, int cy);

// Restricts drawing to a region given in the target's device coordinates
// (null: the whole rectangle of the presentation space).  Kept until the next
// call or MoveSurfacePS.
void SetDeviceClip(HPS hps, const cairo_region_t* clip);

// A presentation space on a memory bitmap (gpibitmap.h), in pixels or in
// hundredths of an inch at the display resolution.  The space keeps the bitmap
// alive until it is destroyed.  Null when out of memory or bmp is null.
HPS CreateMemoryPS(HBITMAP bmp, long units = PU_PELS);

// Resets every attribute to its default: colours (line, area and text
// CLR_NEUTRAL, background CLR_BACKGROUND), mixes, line type, arc parameters,
// current position (0, 0), the character set and box, and the clip
// rectangles; deletes every logical font.  The target and the device clip
// stay.
void ResetPS(HPS hps);

void DestroyPS(HPS hps);

// Size of the presentation space's page in its units, its units (PU_*) and
// its font resolution (dots per inch of the device, for character boxes).
long QueryPSSize(HPS hps, SIZEL* size);
long QueryPSUnits(HPS hps);
long QueryFontResolution(HPS hps, long* xDpi, long* yDpi);

// The surface the space draws into and the transform from its coordinates to
// the surface's device units (y flipped), for callers that add drawing of
// their own with cairo.  Null on error.
cairo_surface_t* QueryPSSurface(HPS hps);
long QueryPSMatrix(HPS hps, cairo_matrix_t* toDevice);

// ---- Attributes -------------------------------------------------------------

// The colour of lines, areas and text at once / of each alone.
long SetColor(HPS hps, long colorIndex);
long SetLineColor(HPS hps, long colorIndex);
long SetAreaColor(HPS hps, long colorIndex);
long SetCharColor(HPS hps, long colorIndex);
long SetBackColor(HPS hps, long colorIndex);
long QueryColor(HPS hps);       // the line colour; CLR_BLACK on error
long QueryBackColor(HPS hps);

long SetMix(HPS hps, long mix);         // FM_*
long QueryMix(HPS hps);                 // FM_OVERPAINT on error
long SetBackMix(HPS hps, long mix);     // BM_*
long SetLineType(HPS hps, long type);   // LINETYPE_*
long SetArcParams(HPS hps, const ARCPARAMS& params);

// Smooth edges for shapes (off by default, see above).  Text is always drawn
// with smooth edges.
long SetAntialias(HPS hps, bool on);

// ---- Clipping ---------------------------------------------------------------

// Narrows drawing to a rectangle / keeps drawing out of one (inclusive
// corners, page coordinates).  They accumulate until ResetClip or ResetPS.
long IntersectClipRect(HPS hps, const RECTL& rect);
long ExcludeClipRect(HPS hps, const RECTL& rect);
long ResetClip(HPS hps);

// ---- Lines, boxes and arcs ----------------------------------------------------

long Move(HPS hps, const POINTL& pt);                     // sets the current position
long QueryCurrentPosition(HPS hps, POINTL* pt);
// A line from the current position to pt, in the line colour, mix and type;
// both end cells are drawn.  The current position becomes pt.
long Line(HPS hps, const POINTL& pt);
// Connected lines from the current position through each point; every cell is
// drawn once, also where segments meet.
long PolyLine(HPS hps, long count, const POINTL* pts);
// Separate lines, the i-th from ends[2i] to ends[2i + 1], as Line draws each
// in turn; the current position becomes the last end.  On pixels, solid lines
// along the axes in a mix other than invert are filled in one step.
long Segments(HPS hps, long count, const POINTL* ends);
// A box between the current position and corner (inclusive): its outline in
// the line attributes, its inside in the area colour, or both.  With both,
// every cell is drawn once (the outline in the line colour, the rest in the
// area colour).  The current position stays.
long Box(HPS hps, long control, const POINTL& corner);
// The cells of several boxes, each between two corners (inclusive), filled
// in the area colour and mix as Box with DRO_FILL fills each, in one step:
// where boxes share cells, or meet on a scaled or smoothed space, a pixel
// is drawn once.  The current position stays.
long Boxes(HPS hps, long count, const RECTL* boxes);
// Whether page cells are whole device pixels, drawn without smoothing, in
// solid lines, on a surface of pixels: where lines along the axes and boxes
// cover whole pixels, so that shapes sharing no cell come out the same in
// whatever order they are drawn.
bool QueryPixelCells(HPS hps);
// A full arc (a circle of radius multiplier with the default arc parameters)
// about the current position: outline, fill or both (the outline drawn over
// the disc, which reaches the outline's outer edge).  The current position
// stays.
long FullArc(HPS hps, long control, long multiplier);
// A line from the current position to the start of an arc about centre, then
// the arc, counter-clockwise for a positive sweep; angles in degrees from the
// positive x axis.  The current position becomes the arc's end (rounded).
long PartialArc(HPS hps, const POINTL& centre, long multiplier, double startDegrees,
                double sweepDegrees);

// ---- Window-level fills (exclusive right and top) ------------------------------

// Fills the rectangle with a colour index, always overpainting.
long FillRect(HPS hps, const RECTL& rect, long colorIndex);
// Inverts every pixel of the rectangle.
long InvertRect(HPS hps, const RECTL& rect);
// Moves the pixels of rect by (dx, dy), y upwards; pixels moved out of rect
// are dropped, and the part of rect they leave keeps its old pixels for the
// caller to repaint.  The device clip limits what is written.  Only spaces on
// pixel surfaces (windows, memory bitmaps) can scroll.
long ScrollRect(HPS hps, const RECTL& rect, long dx, long dy);

// RGB (0xRRGGBB) of the pixel at pt of a space on a pixel surface.
long QueryPel(HPS hps, const POINTL& pt, uint32_t* rgb);

// ---- Recordings -----------------------------------------------------------------

// A recorded page of cx by cy units (one unit is one hundredth of an inch when
// the drawing is in such units).  Null when out of memory.
HRECORDING CreateRecording(long cx, long cy);
void DestroyRecording(HRECORDING rec);
// A presentation space that records into rec, with the page units and font
// resolution of the device it stands in for (fonts measure as there).  The
// space follows the recording through ClearRecording.
HPS CreateRecordingPS(HRECORDING rec, long fontResX = 100, long fontResY = 100);
// Forgets what was recorded, so the page can be recorded anew.
long ClearRecording(HRECORDING rec);
// Draws the recorded page into target with its bottom-left corner at the
// point at (target coordinates), each recorded unit `scale` target units.
long DrawRecording(HPS target, HRECORDING rec, const POINTL& at, double scale);

} // namespace gpi
