// The grid's visible surface: the rows pane with its row header strip and
// column titles, the attribute pane, the scroll bar and their layout;
// painting of cells by editor kind; the mouse (choosing a cell, selecting
// rows, dragging rows to a new place, resizing columns); scrolling; and
// whole rows cut, copied and pasted through the clipboard under the grid's
// row-type name.  Layer: foundation; calls platform/pm and platform/gpi.
//
// Pane coordinates here are the window system's (y upwards from the bottom
// edge); the rows pane's title row is its top slot, data row k below it
// spans y from H - (k + 2) * h to H - (k + 1) * h - 1 (H the pane's height,
// h the row height).
#include <algorithm>
#include <cstdlib>

#include "foundation/appbase.h"
#include "foundation/commands.h"
#include "foundation/errors.h"
#include "foundation/grid.h"
#include "foundation/utility.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/accel.h"
#include "platform/pm/controls.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"

namespace {

// Bitmap resources of the check-box cells (16 by 16).
constexpr ULONG kCheckedBitmap = 5;
constexpr ULONG kUncheckedBitmap = 109;
// The current-row marker of the row header strip.
constexpr const char* kCurrentRowMarker = "\u25BA";
// How near a column boundary the mouse starts a resize, in pixels.
constexpr long kBoundarySlack = 4;

RECTL Rect(long left, long bottom, long right, long top) {
    return RECTL{static_cast<int32_t>(left), static_cast<int32_t>(bottom),
                 static_cast<int32_t>(right), static_cast<int32_t>(top)};
}

// Size of a window (0 by 0 when it has none).
void WindowSize(HWND hwnd, long* cx, long* cy) {
    RECTL r{};
    if (hwnd) pm::QueryWindowRect(hwnd, &r);
    pm::DiscardLastError();
    *cx = r.xRight - r.xLeft;
    *cy = r.yTop - r.yBottom;
}

// The text a combo-box cell shows: with a bound column, the label (first
// item) of the choice row whose bound item is the stored value, else the
// stored value.
KVSTRING ShownText(const KVGRIDCOL* c, const char* stored) {
    KVSTRING shown(stored);
    if (c->editorKind != GRID_EDITOR_COMBOBOX || c->boundColumn <= 0) return shown;
    long columns = std::max(c->listColumns, 1L), row = 0;
    if (FindListItem(c->choices.Str(), columns, c->boundColumn - 1, stored, &row))
        GetListItem(c->choices.Str(), row * columns, shown);
    return shown;
}

// One cell by its editor kind in the cell rectangle left .. right, bottom ..
// top (inclusive): a check box as its bitmap, other kinds as text (2 pixels
// in from each side, 1 from the top; a combo box's over the full height).
void DrawCell(HPS hps, const KVGRIDCOL* c, const char* text, long left, long bottom, long right,
              long top) {
    if (c->editorKind == GRID_EDITOR_CHECKBOX) {
        // A bitmap that cannot be loaded leaves the cell blank, and no error
        // behind in the middle of a paint.
        long before = GetErrorCode();
        HBITMAP bitmap = appBase ? appBase->ResourceBitmap(std::atol(text) != 0 ? kCheckedBitmap
                                                                               : kUncheckedBitmap)
                                 : nullptr;
        if (!bitmap && before == 0) ClearError();
        if (bitmap) {
            POINTL at{static_cast<int32_t>(left + (right - left + 1) / 2 - 8), static_cast<int32_t>(bottom + 2)};
            gpi::DrawBitmap(hps, bitmap, at);
        }
        return;
    }
    KVSTRING shown = ShownText(c, text);
    RECTL r = Rect(left + 2, bottom, right - 1, c->editorKind == GRID_EDITOR_COMBOBOX ? top + 1 : top);
    gpi::DrawText(hps, shown.Str(), &r, CLR_BLACK, CLR_WHITE, static_cast<unsigned long>(c->drawFlags));
}

} // namespace

// ---- Layout ------------------------------------------------------------------------------------

long KVGRID::PaneHeight() const {
    long cx, cy;
    WindowSize(rowsPane.hwnd, &cx, &cy);
    return cy;
}

long KVGRID::PaneWidth() const {
    long cx, cy;
    WindowSize(rowsPane.hwnd, &cx, &cy);
    return cx;
}

long KVGRID::VisibleRows() const { return rowHeight > 0 ? PaneHeight() / rowHeight : 0; }

long KVGRID::PageRows() const {
    long cx, cy;
    WindowSize(hwnd, &cx, &cy);
    long n = rowHeight > 0 ? cy / rowHeight - 1 : 1;
    return std::max(n, 1L);
}

void KVGRID::OnSize(long cx, long cy) {
    long s = pm::QuerySysValue(SV_CXVSCROLL), n = attrRows, h = rowHeight;
    if (n > 0) {
        long rowsHeight = std::max(cy - (n + 1) * h, 0L);
        rowsPane.SetPos(0, 0, std::max(cx - s, 0L), rowsHeight);
        attrPane.SetPos(0, rowsHeight, cx, (n + 1) * h);
        scrollBar.SetPos(cx - s, 0, s + 1, rowsHeight);
    } else {
        rowsPane.SetPos(0, 0, std::max(cx - s, 0L), cy);
        attrPane.SetPos(0, 0, 0, 0);
        scrollBar.SetPos(cx - s, 0, s + 1, cy + 1);
    }
    LayoutColumns();
}

long KVGRID::LayoutColumns() {
    long paneWidth = PaneWidth(), x = GRID_HEADER_WIDTH;
    KVGRIDCOL* last = nullptr;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
        if (!InRowsPane(c)) {
            c->x = paneWidth;
            continue;
        }
        c->x = x;
        x += c->width;
        last = c;
    }
    // The last column takes whatever room is left.
    if (last) last->width = std::max(paneWidth - last->x, 0L);
    return rowsPane.hwnd ? rowsPane.Invalidate() : 0;
}

long KVGRID::MeasureAttrNames(HPS hps) {
    long widest = 0;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
        if (!c->attributePane) continue;
        RECTL r = Rect(0, 0, 32767, 32767);
        gpi::DrawText(hps, c->title.Str(), &r, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT);
        widest = std::max<long>(widest, r.xRight - r.xLeft);
    }
    return widest + rowHeight + rowHeight / 2;
}

// ---- Scrolling -----------------------------------------------------------------------------------

long KVGRID::ScrollRowsTo(long row) {
    long maxTop = std::max(rows.Count() - VisibleRows(), 0L);
    row = std::clamp(row, 0L, maxTop);
    if (row == rowsPane.topRow || !rowsPane.hwnd) return 0;
    KVGRIDCOL* c = CurrentColumn();
    if (c && c->editor && c->editor->hwnd) c->editor->Hide();
    long cx = PaneWidth(), cy = PaneHeight();
    RECTL below = Rect(0, 0, cx, cy - rowHeight);
    pm::ScrollWindow(rowsPane.hwnd, 0, (row - rowsPane.topRow) * rowHeight, &below);
    rowsPane.topRow = row;
    // The paint may be the first, which moves to the current cell and so
    // tells the owner.
    Watch watch(this);
    pm::UpdateWindow(rowsPane.hwnd);
    pm::DiscardLastError();
    if (!watch.Alive()) return 0;
    return PlaceEditor();
}

void KVGRID::ScrollIntoView(long row) {
    if (rowHeight <= 0) return;
    long v = VisibleRows(), top = rowsPane.topRow;
    if (row < top)
        ScrollRowsTo(row);
    else if (row > top + v - 2)
        ScrollRowsTo(row - v + 2);
}

void KVGRID::OnVScroll(USHORT command, SHORT position) {
    long top = rowsPane.topRow;
    switch (command) {
    case SB_LINEUP: ScrollRowsTo(top - 1); break;
    case SB_LINEDOWN: ScrollRowsTo(top + 1); break;
    case SB_PAGEUP: ScrollRowsTo(top - PageRows()); break;
    case SB_PAGEDOWN: ScrollRowsTo(top + PageRows()); break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: ScrollRowsTo(position); break;
    case SB_ENDSCROLL: FocusEditor(); break;
    default: break;
    }
}

void KVGRID::RepaintRow(long row) {
    if (!rowsPane.hwnd || rowHeight <= 0) return;
    long k = row - rowsPane.topRow, cx = PaneWidth(), cy = PaneHeight();
    if (k < 0 || k > VisibleRows()) return;
    RECTL r = Rect(0, cy - (k + 2) * rowHeight, cx, cy - (k + 1) * rowHeight);
    rowsPane.Invalidate(&r, FALSE);
}

void KVGRID::InstallAccelerators() {
    if (!appBase || !appBase->hwnd) return;
    // Only the grid of the active document frame: a grid repainted behind
    // another document must not take that document's keys.
    HWND frame = pm::QueryActiveWindow(appBase->hwnd);
    pm::DiscardLastError();
    if (!frame || !pm::IsChild(hwnd, frame)) return;
    HACCEL table = appBase->AccelTable(AnyRowSelected() ? KVACCEL_GRID_ROWS : KVACCEL_GRID_EDIT);
    if (table) pm::SetAccelTable(table, frame);
    pm::DiscardLastError();
}

// ---- Moving rows ---------------------------------------------------------------------------------

long KVGRID::MoveSelectedRows(long target) {
    KVGLISTITEM* at = rows.Item(target);
    if (!at || KVLIST<KVGRIDROW>::DataOf(at)->selected) return 0;
    if (at->prev && KVLIST<KVGRIDROW>::DataOf(at->prev)->selected) return 0;
    KVGLISTITEM* first = rows.First();
    while (first && !KVLIST<KVGRIDROW>::DataOf(first)->selected) first = first->next;
    if (!first) return 0;
    KVGLISTITEM* last = first;
    while (last->next && KVLIST<KVGRIDROW>::DataOf(last->next)->selected) last = last->next;
    KVGRIDROW* current = Row(currentRow);
    // The run's nodes are relinked in place: nothing is allocated, so the
    // move cannot fail half-way and lose rows.
    KVGLISTITEM* before = first->prev;
    KVGLISTITEM* after = last->next;
    if (before)
        before->next = after;
    else
        rows.head = after;
    if (after) after->prev = before;
    KVGLISTITEM* previous = at->prev;
    first->prev = previous;
    last->next = at;
    at->prev = last;
    if (previous)
        previous->next = first;
    else
        rows.head = first;
    if (current) currentRow = rows.Index(rows.Find(current));
    modified = 1;
    if (rowsPane.hwnd) rowsPane.Invalidate();
    Notify(GRIDN_ROWSMOVED, 0, 0);
    return 0;
}

// ---- The clipboard -------------------------------------------------------------------------------

void KVGRID::CopyRows(bool cutting) {
    // The rows carry what was typed: the edit is committed first, as for
    // every row operation, and a refused value (its box shown) stops here.
    Watch watch(this);
    if (CommitEdit() != 0) {
        ClearError();
        return;
    }
    if (!watch.Alive()) return;
    KVSTRING text;
    long columnCount = columns.Count(), rc = 0;
    for (KVGLISTITEM* n = rows.First(); n && rc == 0; n = n->next) {
        KVGRIDROW* r = KVLIST<KVGRIDROW>::DataOf(n);
        if (!r->selected) continue;
        for (long i = 0; i < columnCount && rc == 0; ++i) {
            KVSTRING field(i < r->cellCount ? r->cells[i].Str() : "");
            rc = AddFieldToRec(text, field);
        }
    }
    if (rc == 0 && !text.IsNull()) rc = CopyToClipboard(text, rowTypeName.Str());
    // Cutting deletes only what reached the clipboard.
    if (rc != 0) {
        ShowError("Error copying rows to the clipboard.");
        return;
    }
    if (cutting && (DeleteSelectedRows() != 0 || GetErrorCode() != 0)) ClearError();
}

void KVGRID::PasteRows() {
    KVSTRING text;
    if (rowTypeName.IsNull() || PasteFromClipboard(text, rowTypeName.Str()) != 0) {
        // No rows to paste: the editor pastes text instead.
        ClearError();
        SendToEditor(EM_PASTE);
        return;
    }
    long columnCount = columns.Count();
    if (text.IsNull() || columnCount == 0) return;
    Watch watch(this);
    if (AnyRowSelected() && DeleteSelectedRows() != 0) {
        ClearError();   // the refused edit has been shown
        return;
    }
    if (!watch.Alive()) return;
    // Each row goes in before the current row, which moves down, so the
    // rows appear above it in their clipboard order.
    long pos = 0, length = static_cast<long>(text.Length()), rc = 0;
    while (rc == 0 && pos < length) {
        rc = InsertRowAt(currentRow);
        KVGRIDROW* row = rc == 0 ? Row(currentRow - 1) : nullptr;
        for (long i = 0; row && i < columnCount && i < row->cellCount && rc == 0; ++i)
            rc = GetFieldFromRec(text, pos, row->cells[i]);
    }
    if (rc != 0) ShowError("Error pasting rows.");
}

// ---- The rows pane ---------------------------------------------------------------------------------

long KVGRIDROWWIN::Paint() {
    KVGRID* g = grid;
    HPS hps = pm::BeginPaint(hwnd);
    if (!hps) return KV_SETPMERROR();
    pm::SetControlFont(hwnd, hps);
    FONTMETRICS metrics{};
    if (gpi::QueryFontMetrics(hps, &metrics) == 0) g->rowHeight = metrics.lMaxBaselineExt + 4;
    long rc = g->FillEmptyRows();
    long w, height;
    WindowSize(hwnd, &w, &height);
    long h = std::max(g->rowHeight, 1L);

    gpi::FillRect(hps, Rect(GRID_HEADER_WIDTH, 0, w, height - h), CLR_WHITE);
    // The header strip, a slot for the title row and every row below it.
    for (long j = 0; height - j * h > 0; ++j) {
        long bottom = height - (j + 1) * h, top = height - j * h - 1;
        RECTL slot = Rect(0, bottom, GRID_HEADER_WIDTH - 1, top);
        DrawRaisedPanel(hps, &slot, CLR_PALEGRAY);
        if (j >= 1 && topRow + j - 1 == g->currentRow) {
            RECTL mark = Rect(0, bottom, GRID_HEADER_WIDTH, top + 1);
            gpi::DrawText(hps, kCurrentRowMarker, &mark, CLR_BLACK, CLR_PALEGRAY, DT_CENTER | DT_VCENTER);
        }
        DrawColorLine(hps, GRID_HEADER_WIDTH, bottom, w - 1, bottom, CLR_DARKGRAY);
    }
    // Column titles.
    for (KVGLISTITEM* n = g->columns.First(); n; n = n->next) {
        KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
        if (!g->InRowsPane(c)) continue;
        long right = c->x + c->width - 1;
        RECTL panel = Rect(c->x, height - h, right, height - 1);
        DrawRaisedPanel(hps, &panel, CLR_PALEGRAY);
        RECTL title = Rect(c->x, height - h, right + 1, height);
        gpi::DrawText(hps, c->title.Str(), &title, CLR_BLACK, CLR_PALEGRAY, DT_CENTER | DT_VCENTER);
        DrawColorLine(hps, right, 0, right, height - 1, CLR_DARKGRAY);
    }
    // The rows.
    long slots = height / h;
    for (long k = 0; k < slots; ++k) {
        KVGRIDROW* row = g->Row(topRow + k);
        if (!row) break;
        long bottom = height - (k + 2) * h, top = height - (k + 1) * h - 1;
        long i = 0;
        for (KVGLISTITEM* n = g->columns.First(); n; n = n->next, ++i) {
            KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
            if (!g->InRowsPane(c) || i >= row->cellCount) continue;
            DrawCell(hps, c, row->cells[i].Str(), c->x, bottom, c->x + c->width - 1, top);
        }
        if (row->selected) gpi::InvertRect(hps, Rect(GRID_HEADER_WIDTH, bottom, w, top + 1));
    }
    pm::EndPaint(hps);

    short count = static_cast<short>(std::min(g->rows.Count(), 32767L));
    short visible = static_cast<short>(height / h);
    pm::SendMsg(g->scrollBar.hwnd, SBM_SETSCROLLBAR, topRow, pm::MPFromShorts(0, count - visible));
    pm::SendMsg(g->scrollBar.hwnd, SBM_SETTHUMBSIZE, pm::MPFromShorts(visible, count), 0);

    // The first paint moves to the current cell, now that there are rows;
    // the owner may destroy the grid when it hears of it.
    if (g->placePending) {
        KVGRID::Watch watch(g);
        g->placePending = 0;
        g->editorChanged = 0;
        g->SetCurrentCell(g->currentRow, g->currentColumn);
        if (!watch.Alive()) return rc;
    }
    g->PlaceEditor();
    g->InstallAccelerators();
    return rc;
}

void KVGRIDROWWIN::EndTracking() {
    resizing = 0;
    movingRows = 0;
    selectingRows = 0;
    resizeColumn = nullptr;
}

long KVGRIDROWWIN::RowAt(long y, long height) const {
    long h = std::max(grid->rowHeight, 1L);
    return topRow + (height - h - y) / h;
}

KVGRIDCOL* KVGRIDROWWIN::BoundaryAt(long x) const {
    KVGRIDCOL* previous = nullptr;
    for (KVGLISTITEM* n = grid->columns.First(); n; n = n->next) {
        KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
        if (!grid->InRowsPane(c)) continue;
        if (std::labs(x - (c->x + c->width - 1)) <= kBoundarySlack) return c;
        // The left edge belongs to the column before, the nearest one shown.
        if (previous && std::labs(x - c->x) <= kBoundarySlack) return previous;
        previous = c;
    }
    return nullptr;
}

void KVGRIDROWWIN::InvertInsertionLine() {
    long w, height;
    WindowSize(hwnd, &w, &height);
    for (long y = trackPos - 1; y <= trackPos + 1; ++y) InvertLine(0, y, w - 1, y);
}

void KVGRIDROWWIN::InvertResizeLine() {
    long w, height;
    WindowSize(hwnd, &w, &height);
    InvertLine(trackPos, 0, trackPos, height - 1);
}

long KVGRIDROWWIN::AutoScroll(long y, long height) {
    long h = std::max(grid->rowHeight, 1L);
    if (y < 0) {
        grid->ScrollRowsTo(topRow + 1);
        return 0;
    }
    if (y > height - h) {
        grid->ScrollRowsTo(topRow - 1);
        return height - h - 1;
    }
    return y;
}

MRESULT KVGRIDROWWIN::OnButtonDown(POINTL pt, USHORT keys) {
    KVGRID* g = grid;
    long w, height;
    WindowSize(hwnd, &w, &height);
    long h = std::max(g->rowHeight, 1L);
    if (pt.y >= height - h) {
        // The title row: a column boundary starts a resize.
        KVGRIDCOL* c = pt.x >= GRID_HEADER_WIDTH ? BoundaryAt(pt.x) : nullptr;
        if (!c) {
            g->FocusEditor();
            return TRUE;
        }
        if (SetCapture() != 0) {
            ClearError();   // a resize that cannot have the mouse does not start
            return TRUE;
        }
        resizing = 1;
        resizeColumn = c;
        // The line stands just right of the column, so that letting go
        // without moving leaves its width as it was.
        trackPos = c->x + c->width;
        trackMin = c->x + GRID_MIN_COLUMN_WIDTH;
        trackMax = w;
        InvertResizeLine();
        POINTL onLine{static_cast<int32_t>(trackPos), pt.y};
        MapPoints(hwnd, HWND_DESKTOP, &onLine, 1);
        SetPointerPos(onLine.x, onLine.y);
        return TRUE;
    }
    if (pt.x >= GRID_HEADER_WIDTH) return TRUE;   // a cell: the click chooses it
    long r = RowAt(pt.y, height);
    KVGRIDROW* row = g->Row(r);
    if (!row) return TRUE;
    // The owner hears of the commit and of the move, and may destroy the
    // grid or change its rows meanwhile: the row is found again by its index.
    KVGRID::Watch watch(g);
    if (keys & KC_CTRL) {
        if (g->CommitEdit() != 0) {
            ClearError();   // the refusal has been shown
            return TRUE;
        }
        if (!watch.Alive()) return TRUE;
        g->SetCurrentCell(r, g->currentColumn);
        if (!watch.Alive() || !(row = g->Row(r))) return TRUE;
        row->selected = row->selected ? 0 : 1;
        g->RepaintRow(r);
        return TRUE;
    }
    if (keys & KC_SHIFT) {
        if (g->IsRowSelected(g->currentRow)) g->SelectRowRange(r, g->currentRow);
        return TRUE;
    }
    if (row->selected) {
        // A drag of one unbroken run of selected rows moves them.
        long runs = 0;
        bool inRun = false;
        for (KVGLISTITEM* n = g->rows.First(); n; n = n->next) {
            bool selected = KVLIST<KVGRIDROW>::DataOf(n)->selected != 0;
            if (selected && !inRun) ++runs;
            inRun = selected;
        }
        if (runs != 1 || SetCapture() != 0) {
            ClearError();
            return TRUE;
        }
        movingRows = 1;
        trackPos = height - (r - topRow + 1) * h;
        InvertInsertionLine();
        return TRUE;
    }
    g->ClearRowSelection();
    if (g->CommitEdit() != 0) {
        ClearError();
        return TRUE;
    }
    if (!watch.Alive() || !(row = g->Row(r))) return TRUE;
    if (SetCapture() != 0) {
        ClearError();
        return TRUE;
    }
    selectingRows = 1;
    row->selected = 1;
    // A grid destroyed now ends the selecting with its window.
    g->SetCurrentCell(r, g->currentColumn);
    if (!watch.Alive()) return TRUE;
    g->RepaintRow(r);
    return TRUE;
}

MRESULT KVGRIDROWWIN::OnMouseMove(POINTL pt) {
    KVGRID* g = grid;
    long w, height;
    WindowSize(hwnd, &w, &height);
    long h = std::max(g->rowHeight, 1L);
    if (resizing) {
        InvertResizeLine();
        trackPos = std::clamp<long>(pt.x, trackMin, trackMax);
        InvertResizeLine();
        return TRUE;
    }
    if (movingRows) {
        // The line is taken off while the rows scroll under it.
        InvertInsertionLine();
        long y = AutoScroll(pt.y, height);
        long r = std::min(RowAt(y, height), g->rows.Count() - 1);
        trackPos = height - (r - topRow + 1) * h;
        InvertInsertionLine();
        return TRUE;
    }
    if (selectingRows) {
        long y = AutoScroll(pt.y, height);
        long r = std::clamp(RowAt(y, height), 0L, g->rows.Count() - 1);
        g->SelectRowRange(r, g->currentRow);
        return TRUE;
    }
    bool boundary = pt.x >= GRID_HEADER_WIDTH && BoundaryAt(pt.x) != nullptr;
    pm::SetPointer(pm::QuerySysPointer(boundary ? SPTR_SIZEWE : SPTR_ARROW));
    return TRUE;
}

MRESULT KVGRIDROWWIN::OnButtonUp() {
    KVGRID* g = grid;
    if (!resizing && !movingRows && !selectingRows) return TRUE;
    ReleaseCapture();
    if (resizing) {
        resizing = 0;
        InvertResizeLine();
        KVGRIDCOL* c = resizeColumn;
        resizeColumn = nullptr;
        long index = g->columns.Index(g->columns.Find(c));
        c->width = trackPos - c->x;
        g->LayoutColumns();
        g->PlaceEditor();
        g->FocusEditor();
        Invalidate();
        g->modified = 1;
        g->Notify(GRIDN_COLUMNWIDTH, index, c->width);
    } else if (movingRows) {
        movingRows = 0;
        InvertInsertionLine();
        long w, height;
        WindowSize(hwnd, &w, &height);
        long h = std::max(g->rowHeight, 1L);
        long target = topRow + (height - trackPos) / h - 1;
        if (g->MoveSelectedRows(target) != 0) ShowError("Error moving rows.");
    } else {
        selectingRows = 0;
    }
    return TRUE;
}

MRESULT KVGRIDROWWIN::OnClick(POINTL pt) {
    KVGRID* g = grid;
    long w, height;
    WindowSize(hwnd, &w, &height);
    long h = std::max(g->rowHeight, 1L);
    if (pt.y >= height - h) return TRUE;
    long i = 0, column = -1;
    for (KVGLISTITEM* n = g->columns.First(); n; n = n->next, ++i) {
        KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
        if (g->InRowsPane(c) && pt.x >= c->x && pt.x < c->x + c->width) column = i;
    }
    if (column < 0) return TRUE;
    g->ClearRowSelection();
    long r = std::clamp(RowAt(pt.y, height), 0L, std::max(g->rows.Count() - 1, 0L));
    if (r != g->currentRow || column != g->currentColumn) g->SetCurrentCell(r, column);
    // A move a refused value stopped has shown its box already.
    if (GetErrorCode() != 0) ClearError();
    return TRUE;
}

MRESULT KVGRIDROWWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_BUTTON1DOWN: return OnButtonDown(pm::PointFromMP(mp1), pm::HiUShort(mp2));
    case WM_BUTTON1DBLCLK: return TRUE;
    case WM_MOUSEMOVE: return OnMouseMove(pm::PointFromMP(mp1));
    case WM_BUTTON1UP: return OnButtonUp();
    case WM_BUTTON1CLICK: return OnClick(pm::PointFromMP(mp1));
    default: return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}

// ---- The attribute pane -------------------------------------------------------------------------------

long KVGRIDATTRWIN::Paint() {
    KVGRID* g = grid;
    HPS hps = pm::BeginPaint(hwnd);
    if (!hps) return KV_SETPMERROR();
    pm::SetControlFont(hwnd, hps);
    long w, height;
    WindowSize(hwnd, &w, &height);
    gpi::FillRect(hps, Rect(0, 0, w, height), CLR_PALEGRAY);
    RECTL edge = Rect(0, height - 4, w - 1, height - 1);
    DrawRaisedPanel(hps, &edge, CLR_PALEGRAY);
    FONTMETRICS metrics{};
    if (gpi::QueryFontMetrics(hps, &metrics) == 0) g->rowHeight = metrics.lMaxBaselineExt + 4;
    long rc = g->FillEmptyRows();
    long h = g->rowHeight, k = 0, i = 0;
    KVGRIDROW* row = g->Row(g->currentRow);
    for (KVGLISTITEM* n = g->columns.First(); n; n = n->next, ++i) {
        KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
        if (!g->InAttrPane(c)) continue;
        long top = height - 1 - (h / 2 + k * h), bottom = top - h + 1;
        ++k;
        RECTL name = Rect(16, bottom + 1, g->attrNameWidth, top);
        gpi::DrawText(hps, c->title.Str(), &name, CLR_BLACK, CLR_PALEGRAY, DT_LEFT);
        long left = g->attrNameWidth, right = g->attrNameWidth + c->width - 1;
        gpi::FillRect(hps, Rect(left + 2, bottom + 1, right + 1, top), CLR_WHITE);
        if (row && i < row->cellCount) DrawCell(hps, c, row->cells[i].Str(), left, bottom + 1, right, top - 1);
    }
    pm::EndPaint(hps);
    return rc;
}

MRESULT KVGRIDATTRWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1CLICK: {
        KVGRID* g = grid;
        POINTL pt = pm::PointFromMP(mp1);
        long w, height;
        WindowSize(hwnd, &w, &height);
        long h = std::max(g->rowHeight, 1L), y = height - 1 - pt.y;
        long line = y >= h / 2 ? (y - h / 2) / h : -1;
        long i = 0, k = 0, hit = -1;
        for (KVGLISTITEM* n = g->columns.First(); n && line >= 0; n = n->next, ++i) {
            KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
            if (!g->InAttrPane(c)) continue;
            if (k++ == line) {
                if (pt.x < g->attrNameWidth + c->width) hit = i;
                break;
            }
        }
        g->ClearRowSelection();
        if (hit >= 0 && hit != g->currentColumn)
            g->SetCurrentCell(g->currentRow, hit);
        else
            g->FocusEditor();
        if (GetErrorCode() != 0) ClearError();
        return 1;
    }
    default: return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}
