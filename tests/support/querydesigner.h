// Mouse and keyboard input into the query designer, placed from its own
// windows: the desktop point of a table box's item and of a design grid's
// cell, a drag with the diagram's drag button, a click, and text typed
// over a cell.  Shared by the designer's tests and the user's journeys,
// which differ only in how they dispatch the injected input (the pump).
// Header only: it is included by test folders above data, never by the
// support library itself.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "data/queryd.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "tests/support/draginput.h"

namespace querytest {

// Desktop coordinates of a point given in a window's own coordinates.
inline POINTL Desktop(HWND window, long x, long y) {
    POINTL p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    KVWINDOW::MapPoints(window, HWND_DESKTOP, &p, 1);
    return p;
}

// The middle of a table box's item ("*" or a field name), on the desktop.
inline POINTL ItemPoint(KVTABLELIST* box, const char* item) {
    RECTL r{};
    box->QueryRect(&r);
    long i = box->IndexOf(item) - box->topIndex;
    return Desktop(box->hwnd, 20, r.yTop - 1 - (i * box->itemHeight + box->itemHeight / 2));
}

// A point near the left of a grid cell (column index among the grid
// columns, row of the grid's layout), on the desktop.
inline POINTL CellPoint(KVCOLUMNWIN& g, long column, long row) {
    long x = 0;
    for (long i = g.firstColumn; i < column; ++i) x += g.GridColumn(i)->width;
    RECTL r{};
    g.QueryRect(&r);
    return Desktop(g.hwnd, x + 10, r.yTop - 1 - (GRID_HEADER + row * g.rowHeight + g.rowHeight / 2));
}

// Input that ends with everything it caused dispatched by pump.
class DesignerInput {
public:
    explicit DesignerInput(std::function<void()> pump) : pump_(std::move(pump)) {}

    // A drag with mouse button 3 (the drag button of the diagram).
    void Drag3(POINTL from, POINTL to) const {
        tbytest::InjectDrag(3, from, to);
        pump_();
    }
    void Click(POINTL p) const {
        pm::InjectClick(1, p.x, p.y);
        pump_();
    }
    // Clicks into a cell, types the text over it and leaves with Enter.
    void TypeCell(KVCOLUMNWIN& g, long column, long row, const std::string& text) const {
        Click(CellPoint(g, column, row));
        // A click into the open editor puts the caret there: the text is
        // typed over all of it, as after Ctrl+A.
        pm::SendMsg(pm::QueryFocus(), EM_SETSEL, pm::MPFromShorts(0, 32767), 0);
        pm::InjectText(text);
        pump_();
        pm::InjectKeyStroke(VK_NEWLINE, '\r');
        pump_();
    }

private:
    std::function<void()> pump_;
};

} // namespace querytest
