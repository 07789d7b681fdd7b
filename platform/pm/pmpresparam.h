// Presentation parameters: per-window attributes (colours, font) that a
// window inherits from its parents unless it has its own.  Layer:
// platform/pm.
//
// A change sends WM_PRESPARAMCHANGED (mp1 the id) to the window and to every
// descendant that inherits the value (has none of its own for that id).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/pm/pmtypes.h"

// Attribute ids.  Colour values are LONG: RGB (0xRRGGBB) for the *COLOR ids,
// a colour index of the drawing layer for the *COLORINDEX ids; the font is
// the text "points.face" with its NUL ("8.Helv").
constexpr ULONG PP_FOREGROUNDCOLOR = 1;
constexpr ULONG PP_FOREGROUNDCOLORINDEX = 2;
constexpr ULONG PP_BACKGROUNDCOLOR = 3;
constexpr ULONG PP_BACKGROUNDCOLORINDEX = 4;
constexpr ULONG PP_BORDERCOLOR = 5;
constexpr ULONG PP_BORDERCOLORINDEX = 6;
constexpr ULONG PP_HILITEFOREGROUNDCOLORINDEX = 7;
constexpr ULONG PP_HILITEBACKGROUNDCOLORINDEX = 8;
constexpr ULONG PP_DISABLEDFOREGROUNDCOLORINDEX = 9;
constexpr ULONG PP_FONTNAMESIZE = 16;
constexpr ULONG PP_USER = 0x8000;   // first id free for a class's own use

// QueryPresParam options.
constexpr ULONG QPF_NOINHERIT = 0x0001;   // look at the window itself only

namespace pm {

// A list of attributes given to CreateWindow.
class PresParams {
public:
    void Add(ULONG id, const void* value, ULONG cb);
    void AddLong(ULONG id, LONG value) { Add(id, &value, sizeof value); }
    void AddString(ULONG id, const char* text);
    const std::vector<std::pair<ULONG, std::vector<uint8_t>>>& items() const { return items_; }

private:
    std::vector<std::pair<ULONG, std::vector<uint8_t>>> items_;
};

// Sets an attribute of the window (cb bytes of value).
BOOL SetPresParam(HWND hwnd, ULONG id, ULONG cb, const void* value);
// Removes the window's own value of an attribute.
BOOL RemovePresParam(HWND hwnd, ULONG id);

// Looks for id1, then id2 (0: none), on the window and, without
// QPF_NOINHERIT, on each of its parents in turn (the first window that has
// either wins).  Copies at most cb bytes into buf and returns the number of
// bytes the value has (0 when none was found); idFound receives the id found.
ULONG QueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* idFound, ULONG cb, void* buf,
                     ULONG options = 0);
// A LONG attribute (a colour); def when the window has none.  A value stored
// as 8 bytes (a C++ long) is read as the same number when it fits a LONG.
LONG QueryPresParamLong(HWND hwnd, ULONG id, LONG def, ULONG options = 0);
// A text attribute (the font); "" when the window has none.
std::string QueryPresParamString(HWND hwnd, ULONG id, ULONG options = 0);

} // namespace pm
