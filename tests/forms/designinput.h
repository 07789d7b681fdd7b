// Where input aimed at the form designer lands: points of a section's
// design surface given as the stored geometry gives them, the tool box's
// buttons and the rows of the attribute sheet.  Shared by the designer's
// tests and the user's journeys, which click there with their own input.
#pragma once

#include <string>

#include "foundation/attr.h"
#include "forms/ctl.h"
#include "forms/formdesigner.h"
#include "forms/formdesigner_tools.h"
#include "platform/pm/pmwin.h"

namespace formtest {

// The point of a section's surface window (window coordinates, y upwards)
// at left, top hundredths of an inch from the section's top-left corner.
inline POINTL SurfacePoint(const KVFORMDESIGNER* d, const KVFORMSECTION* s, long left, long top) {
    return POINTL{static_cast<int32_t>(UnitsToPx(left, false)),
                  static_cast<int32_t>(d->SurfaceOf(s)->PixelHeight() - 1 - UnitsToPx(top, true))};
}

// The section of that kind, or null.
inline KVFORMSECTION* SectionOf(KVFORM* form, long kind) {
    KVFORMSECTION* s = nullptr;
    form->GetSection(&s, kind);
    return s;
}

// The tool box's button of a tool (a control kind, TOOL_POINTER, TOOL_LOCK).
inline HWND ToolButton(KVFORMDESIGNER* d, long id) {
    KVTOOL* tool = DesignToolsOf(d)->toolbox.Find(id);
    return tool ? tool->hwnd : NULLHANDLE;
}

// The index of the sheet's row of that label; the row count when there is none.
inline long SheetRow(const KVATTRWIN& sheet, const char* label) {
    long index = 0;
    for (KVGLISTITEM* i = sheet.attrs.First(); i; i = i->next, ++index)
        if (std::string(KVLIST<KVATTR>::DataOf(i)->name.Str()) == label) break;
    return index;
}

// The middle of the name cell of a row the sheet shows (window
// coordinates); scroll the row into view first.
inline POINTL SheetRowPoint(const KVATTRWIN& sheet, long row) {
    RECTL r{};
    pm::QueryWindowRect(sheet.hwnd, &r);
    const long y = r.yTop - 1 - (row - sheet.topRow) * sheet.rowHeight - sheet.rowHeight / 2;
    return POINTL{static_cast<int32_t>(sheet.nameWidth / 2), static_cast<int32_t>(y)};
}

} // namespace formtest
