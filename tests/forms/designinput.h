// Clicks on the form designer's windows as a user makes them: a tool of
// the tool box, a point of a section's design surface, a line of the field
// list, the name of a row of the attribute sheet.  The points are computed
// from the windows as they stand; the click itself is the fixture's (an
// injected button press and release in the window's own pixels).
#pragma once

#include <functional>
#include <string>

#include "forms/formdesigner.h"
#include "forms/formdesigner_tools.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pmwin.h"

namespace designinput {

using Click = std::function<void(HWND hwnd, long x, long y)>;

// The tool box's button of a tool (a control kind, or TOOL_POINTER and
// TOOL_LOCK).
inline void ClickTool(const Click& click, KVFORMDESIGNER* d, long id) {
    click(DesignToolsOf(d)->toolbox.Find(id)->hwnd, 5, 5);
}

// A point of a section's design surface, counted in pixels from its
// top-left corner.
inline void ClickSection(const Click& click, KVFORMDESIGNER* d, KVFORMSECTION* s, long left, long top) {
    click(d->SurfaceOf(s)->hwnd, left, s->PixelHeight() - 1 - top);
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

// The name of the sheet's row of that label, scrolled into sight first:
// the click opens the row's editor with its value selected, so that what
// is typed next replaces it.  False when the sheet has no such row.
inline bool ClickSheetRow(const Click& click, KVATTRWIN& sheet, const std::string& label) {
    long index = 0;
    KVGLISTITEM* i = sheet.attrs.First();
    for (; i && KVLIST<KVATTR>::DataOf(i)->name.Str() != label; i = i->next) ++index;
    if (!i || sheet.rowHeight <= 0) return false;
    // The sheet's activation opens its current row and scrolls to it: a
    // click on its title bar first, so that the scrolling below stays.
    long active = 0;
    if (sheet.frame && sheet.frame->IsActive(&active) == 0 && !active) {
        RECTL f{};
        pm::QueryWindowRect(sheet.frame->hwnd, &f);
        click(sheet.frame->hwnd, f.xRight / 2, f.yTop - 8);
    }
    RECTL r{};
    sheet.QueryRect(&r);
    const long shown = r.yTop / sheet.rowHeight;
    if (index < sheet.topRow || index >= sheet.topRow + shown) sheet.ScrollTo(index);
    click(sheet.hwnd, 5, r.yTop - 1 - (index - sheet.topRow) * sheet.rowHeight - sheet.rowHeight / 2);
    return true;
}

} // namespace designinput
