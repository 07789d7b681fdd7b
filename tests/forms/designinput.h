// Where input aimed at the form designer lands: points of a section's
// design surface given as the stored geometry gives them, the tool box's
// buttons and the rows of the attribute sheet.  Shared by the designer's
// tests and the user's journeys, which click there with their own input.
#pragma once

#include <functional>
#include <string>

#include "foundation/attr.h"
#include "forms/ctl.h"
#include "forms/formdesigner.h"
#include "forms/formdesigner_tools.h"
#include "platform/pm/listbox.h"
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

// Clicks there, as a user makes them: click is the caller's injected
// button press and release at a point of a window (window coordinates).
namespace formtest {

using Click = std::function<void(HWND hwnd, long x, long y)>;

inline void ClickTool(const Click& click, KVFORMDESIGNER* d, long id) { click(ToolButton(d, id), 5, 5); }

// A point of a section's surface, left and top in hundredths of an inch.
inline void ClickSection(const Click& click, KVFORMDESIGNER* d, KVFORMSECTION* s, long left, long top) {
    const POINTL p = SurfacePoint(d, s, left, top);
    click(d->SurfaceOf(s)->hwnd, p.x, p.y);
}

// The bar above a section's surface (it selects the section).
inline void ClickSectionBar(const Click& click, KVFORMDESIGNER* d, KVFORMSECTION* s) {
    click(d->SurfaceOf(s)->headerBar.hwnd, 60, 5);
}

// The field list's line of that name (it is selected); false when the list
// shows no such field or it is scrolled out of sight.
inline bool ClickField(const Click& click, KVFIELDLIST& list, const std::string& name) {
    long index = 0;
    while (index < static_cast<long>(list.names.size()) && list.names[static_cast<size_t>(index)] != name) ++index;
    if (index == static_cast<long>(list.names.size())) return false;
    const long top = static_cast<long>(pm::SendMsg(list.list.hwnd, LM_QUERYTOPINDEX, 0, 0));
    const long height = static_cast<long>(pm::SendMsg(list.list.hwnd, LM_QUERYITEMHEIGHT, 0, 0));
    RECTL r{};
    pm::QueryWindowRect(list.list.hwnd, &r);
    // Items start inside the one-pixel border.
    const long y = r.yTop - 2 - (index - top) * height - height / 2;
    if (index < top || height <= 0 || y <= 1) return false;
    click(list.list.hwnd, 10, y);
    return true;
}

// The name of the sheet's row of that label, scrolled into sight first: the
// click opens the row's editor with its value selected, so that what is
// typed next replaces it.  False when the sheet has no such row.
inline bool ClickSheetRow(const Click& click, KVATTRWIN& sheet, const char* label) {
    const long index = SheetRow(sheet, label);
    if (index >= sheet.attrs.Count() || sheet.rowHeight <= 0) return false;
    // The sheet's activation opens its current row and scrolls to it: a
    // click on its title bar first, so that the scrolling below stays.
    long active = 0;
    if (sheet.frame && sheet.frame->IsActive(&active) == 0 && !active) {
        RECTL f{};
        pm::QueryWindowRect(sheet.frame->hwnd, &f);
        click(sheet.frame->hwnd, f.xRight / 2, f.yTop - 8);
    }
    RECTL r{};
    pm::QueryWindowRect(sheet.hwnd, &r);
    const long shown = r.yTop / sheet.rowHeight;
    if (index < sheet.topRow || index >= sheet.topRow + shown) sheet.ScrollTo(index);
    const POINTL p = SheetRowPoint(sheet, index);
    click(sheet.hwnd, p.x, p.y);
    return true;
}

} // namespace formtest
