// Geometry types shared by the drawing layer and the window system.
// Layer: platform/gpi.  Presentation-space coordinates grow upwards (y = 0 is
// the bottom edge), as in every drawing call of this layer.
#pragma once

#include <cstdint>

// A point in presentation-space (or window) coordinates.
struct POINTL {
    int32_t x;
    int32_t y;
};

// A rectangle: left and bottom inclusive; right and top are the far edges.
// Window-system calls treat right and top as exclusive, the drawing helpers
// of the toolkit as inclusive corners, as each documents.
struct RECTL {
    int32_t xLeft;
    int32_t yBottom;
    int32_t xRight;
    int32_t yTop;
};

struct SIZEL {
    int32_t cx;
    int32_t cy;
};
