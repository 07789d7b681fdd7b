// Inside of presentation spaces, shared by the files of the drawing layer
// (not part of its interface).  Layer: platform/gpi; calls cairo.
//
// Attributes live here, not in the cairo context: each drawing call sets up
// the context for itself, so a space can be reset or moved to another target
// without replaying any state.
#pragma once

#include <cairo.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/gpi/gpierror.h"
#include "platform/gpi/gpifont.h"

struct GPIDC;

enum class PSKind { Surface, Memory, Printer, Recording };

struct GPIPS {
    PSKind kind = PSKind::Surface;
    cairo_surface_t* surface = nullptr;   // referenced
    cairo_t* cr = nullptr;
    bool pixelTarget = true;              // an image surface whose pixels can be read
    long units = PU_PELS;
    long cx = 0, cy = 0;                  // page size in the space's units
    cairo_matrix_t toDevice;              // page coordinates to device units
    double pageDev[4] = {0, 0, 0, 0};     // the page's device rectangle x, y, w, h
    double minLineDev = 1;                // thinnest line in device units
    long fontResX = 96, fontResY = 96;
    double unitsPerInchX = 96, unitsPerInchY = 96;
    cairo_region_t* deviceClip = nullptr; // owned copy, or null
    HBITMAP bitmap = nullptr;             // memory spaces: the bitmap (referenced)
    GPIRECORDING* recording = nullptr;    // recording spaces
    GPIDC* dc = nullptr;                  // printer spaces

    struct ClipOp {
        bool exclude;
        RECTL rect;
    };
    std::vector<ClipOp> clips;

    // Attributes.
    long lineColor = CLR_NEUTRAL, areaColor = CLR_NEUTRAL, charColor = CLR_NEUTRAL;
    long backColor = CLR_BACKGROUND;
    long mix = FM_OVERPAINT, backMix = BM_LEAVEALONE;
    long lineType = LINETYPE_SOLID;
    ARCPARAMS arc = {1, 1, 0, 0};
    bool antialias = false;
    POINTL pos = {0, 0};
    std::map<long, FATTRS> fonts;         // logical fonts by local id
    long charSet = 0;                     // 0: the default font
    double boxCx = 0, boxCy = 0;          // character box in page units
};

struct GPIRECORDING {
    cairo_surface_t* surface = nullptr;
    long cx = 0, cy = 0;
    std::vector<HPS> spaces;              // spaces recording into it
};

namespace gpi {

// Validates hps; records GPIERR_INVALID_PS and returns false when null.
bool CheckPS(HPS hps);

// Fills in the fields every kind of space shares and the default attributes;
// the caller has set kind, surface, units, cx, cy, toDevice, pageDev,
// minLineDev and the resolutions.  Returns false when out of memory.
bool InitPS(HPS hps);
// Rebinds hps to its (new) surface: a new cairo context with the clip rebuilt.
bool BindSurface(HPS hps);
// Rebuilds the clip of the cairo context: page, device clip, clip rectangles.
void ApplyClip(HPS hps);

// Sets the context's operator and source for drawing in a colour under the
// space's foreground mix.  False when the mix draws nothing.
bool SetSourceForMix(HPS hps, long colorIndex);
void SetSourceRGB(cairo_t* cr, uint32_t rgb);

// Takes a printer page space off its device context's list.
void DetachPrinterPS(HPS hps);

// Pixel surfaces only: records GPIERR_NOT_SUPPORTED and returns false else.
bool CheckPixelTarget(HPS hps, const char* what);

} // namespace gpi
