// The query designer's diagram: one table box per source of the query and a
// line per join.  In it the user places and sizes the boxes, adds fields to
// the design grid (double click, or a drag with mouse button 3 onto a grid
// column), joins two fields by dragging one onto the other, selects and
// deletes join lines and removes sources.  Layer: data; calls the query
// model, the design grid (queryd_grid.cpp) and foundation.
//
// Sections, in order: the table box (creation, items, painting, its window
// procedure, removing its source); the diagram (join lines, painting,
// scrolling, its window procedure).
//
// Box places.  The window system tells a frame's client of its size but not
// of its moves, so a box writes its frame's place into its source whenever
// its client is sized and the diagram is painted (a moved box uncovers the
// diagram, which is then painted), and the designer asks every box once
// more before it saves; a scroll of the diagram sets the boxes' guard so
// that it is never taken for a move.
#include "data/queryd.h"

#include <algorithm>
#include <string>
#include <strings.h>
#include <cstring>

#include "foundation/commands.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/controls.h"
#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/accel.h"
#include "platform/pm/frame.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "shell/tabulyst.h"

namespace {

constexpr char kFont[] = "8.Helv";

// The halves are read as signed shorts: while a drag holds the mouse captured, the pointer may be
// left of or below the window, and a position such as -5 must not turn into 65531.
POINTL PointOf(MPARAM mp1) { return POINTL{pm::LoShort(mp1), pm::HiShort(mp1)}; }

RECTL Box(long left, long bottom, long right, long top) {
    return RECTL{static_cast<int32_t>(left), static_cast<int32_t>(bottom), static_cast<int32_t>(right),
                 static_cast<int32_t>(top)};
}

// Measures the line height with the control's font in a borrowed presentation space. When the
// space or the metrics can't be had, 12 stands in and the error is cleared, so callers get a
// usable height and no failure to handle.
long FontHeight(KVWINDOW& w) {
    HPS hps = 0;
    long h = 12;
    if (w.GetPS(&hps) == 0) {
        pm::SetControlFont(w.hwnd, hps);
        FONTMETRICS metrics{};
        if (gpi::QueryFontMetrics(hps, &metrics) == 0 && metrics.lMaxBaselineExt > 0) h = metrics.lMaxBaselineExt;
        w.ReleasePS(hps);
    }
    ClearError();
    return h;
}

} // namespace

// ---------------------------------------------------------------------------
// The table box
// ---------------------------------------------------------------------------

KVTABLELIST::~KVTABLELIST() {
    // Teardown may itself leave errors behind. The error that was pending on entry is put back at
    // the end, because CreateBox also deletes a half-made box while its caller still needs the
    // original code.
    KVSAVEDERROR saved;
    // The frame's handle is taken before Destroy, and the IsWindow test covers a frame that is
    // already gone by then.
    HWND frameWindow = frame ? frame->hwnd : 0;
    Destroy();
    if (frameWindow && pm::IsWindow(frameWindow)) pm::DestroyWindow(frameWindow);
    if (frame) frame->hwnd = 0;
    items.Clear();
    pm::DiscardLastError();
    saved.Restore();
}

long KVTABLELIST::AddItem(const char* text) {
    auto* item = new (std::nothrow) KVTABLELISTITEM;
    // A nonzero result of the text copy and a null from Add both mean failure. The new item
    // belongs to nobody until Add succeeds, so it is deleted here; deleting null is harmless when
    // the allocation itself failed.
    if (!item || item->text.Str(text) || !items.Add(item)) {
        delete item;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    return 0;
}

bool KVTABLELIST::FrameRect(long& left, long& top, long& cx, long& cy) const {
    if (!frame || !frame->hwnd) return false;
    return frame->QueryPos(&left, &top, &cx, &cy) == 0;
}

long KVTABLELIST::Create(KVDIAGRAMWIN* d, KVQUERYSOURCE* s) {
    // Both links are set before the window is created: WndProc reaches the grid through diagram on
    // its first line, and messages already arrive during creation.
    diagram = d;
    source = s;
    topIndex = currentIndex = dragging = 0;
    itemHeight = FontHeight(*d);
    // Four zeros mean that the source has no stored place yet. Any other values are taken over as
    // they are.
    if (s->x == 0 && s->y == 0 && s->cx == 0 && s->cy == 0) {
        RECTL client{};
        d->QueryRect(&client);
        // The area looked for is the new box plus a margin of 8 pixels on each side: with lines of
        // 12 pixels the box is 96 square and the area 112.
        const long size = 8 * itemHeight + 16;
        long left = 0, top = 0;
        // Each collision moves the area past the box it met and starts over with all sources,
        // since the new spot may meet one checked before. With a first box at 8,8 of size 96 the
        // area goes from 0 to 104 + 8 = 112, so the new box lands at 120. If the area would pass
        // the client's right edge, it goes back to the left and 8 pixels down. Each step goes
        // right or starts further down, so the search ends.
        for (bool moved = true; moved;) {
            moved = false;
            for (KVGLISTITEM* n = d->designer->query->sources.First(); n; n = n->next) {
                KVQUERYSOURCE* other = KVLIST<KVQUERYSOURCE>::DataOf(n);
                KVTABLELIST* box = KVDIAGRAMWIN::BoxOf(other);
                long bl = 0, bt = 0, bcx = 0, bcy = 0;
                if (other == s || !box || !box->FrameRect(bl, bt, bcx, bcy)) continue;
                bool meets = left < bl + bcx && bl < left + size && top < bt + bcy && bt < top + size;
                if (!meets) continue;
                left = bl + bcx + 8;
                if (left + size > client.xRight) {
                    left = 0;
                    top += 8;
                }
                moved = true;
                break;
            }
        }
        s->x = left + 8;
        s->y = top + 8;
        s->cx = s->cy = 8 * itemHeight;
    }
    // Creating the window sizes its client, and WM_SIZE calls RecordPlace. Without the guard,
    // merely opening a query could mark it changed.
    noRecord = 1;
    // The source keeps its place unscrolled, so the diagram's current offsets are added to get the
    // frame's position in the client. RecordPlace takes them off again.
    long rc = CreateStdWindow(d->hwnd, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER | FCF_VERTSCROLL, nullptr,
                              s->displayName.Str(), WS_VISIBLE, d->xOffset + s->x, d->yOffset + s->y, s->cx, s->cy);
    if (rc == 0) rc = frame->SetPresParam(PP_FONTNAMESIZE, sizeof kFont, kFont);
    if (rc == 0) {
        HACCEL accel = application ? application->AccelTable(106) : 0;
        if (!accel || !pm::SetAccelTable(accel, frame->hwnd)) rc = accel ? KV_SETPMERROR() : GetErrorCode();
    }
    noRecord = 0;
    if (rc) return rc;
    // From here on BoxOf finds the box. If a later step fails, CreateBox takes this link back
    // before it deletes the box.
    s->tableList = this;
    if ((rc = AddItem("*"))) return rc;
    items.At(0)->state = 1;
    // The query keeps the fields of its sources and the columns of the grid in one list. Only
    // listed entries of this source that are not in the grid become items, in list order after
    // "*".
    for (KVGLISTITEM* n = d->designer->query->columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (c->inGrid || !c->listed || c->source != s) continue;
        if ((rc = AddItem(c->name.Str()))) return rc;
    }
    Invalidate();
    return 0;
}

// Counts whole rows only: a client of 100 pixels with lines of 12 gives 8. A box lower than one
// line gives 0, which is why the paging code raises the result to at least 1.
long KVTABLELIST::VisibleRows() const {
    long cx = 0, cy = 0;
    const_cast<KVTABLELIST*>(this)->QueryPos(nullptr, nullptr, &cx, &cy);
    ClearError();
    return itemHeight > 0 ? cy / itemHeight : 1;
}

long KVTABLELIST::MarkedCount() const {
    long n = 0;
    for (KVGLISTITEM* i = items.First(); i; i = i->next) n += KVLIST<KVTABLELISTITEM>::DataOf(i)->state != 0;
    return n;
}

long KVTABLELIST::IndexOf(const char* name) const {
    long index = 0;
    for (KVGLISTITEM* i = items.First(); i; i = i->next, ++index)
        if (KVLIST<KVTABLELISTITEM>::DataOf(i)->text.IComp(name) == 0) return index;
    return -1;
}

// Turns the upward y into a distance from the top edge. With a client height of 96 and lines of
// 12, y 95 is the first shown row, and y 70 gives 25 / 12 = 2, the item two below topIndex. A
// point above the client or past the last item gives -1; x plays no part.
long KVTABLELIST::ItemAt(POINTL point) const {
    long cx = 0, cy = 0;
    const_cast<KVTABLELIST*>(this)->QueryPos(nullptr, nullptr, &cx, &cy);
    ClearError();
    const long fromTop = cy - 1 - point.y;
    if (fromTop < 0 || itemHeight <= 0) return -1;
    long index = topIndex + fromTop / itemHeight;
    return index < items.Count() ? index : -1;
}

void KVTABLELIST::SetTopIndex(long n) {
    n = std::clamp(n, 0L, std::max(0L, items.Count() - VisibleRows()));
    if (n == topIndex) return;
    topIndex = n;
    // The whole diagram is repainted with its children, not just this box, because the ends of the
    // join lines follow the rows as they scroll.
    diagram->Invalidate(nullptr, TRUE);
}

void KVTABLELIST::SetCurrent(long n) {
    n = std::clamp(n, 0L, std::max(0L, items.Count() - 1));
    if (n == currentIndex && items.At(n) && items.At(n)->state == 1) return;
    ClearSelection();
    currentIndex = n;
    // Scrolls just far enough to show the item. With 8 rows and topIndex 0, item 10 sets the top
    // to 10 - 8 + 1 = 3, so that it becomes the last full row.
    const long rows = std::max(1L, VisibleRows());
    if (n < topIndex) SetTopIndex(n);
    else if (n > topIndex + rows - 1) SetTopIndex(n - rows + 1);
    SelectItem(n);
    Invalidate();
}

// An index without an item is ignored, so SetCurrent can pass 0 for an empty list.
void KVTABLELIST::SelectItem(long n) {
    if (KVTABLELISTITEM* item = items.At(n)) item->state = 1;
}

void KVTABLELIST::ClearSelection() {
    for (KVGLISTITEM* i = items.First(); i; i = i->next) KVLIST<KVTABLELISTITEM>::DataOf(i)->state = 0;
}

void KVTABLELIST::Paint() {
    RECTL update{};
    HPS hps = pm::BeginPaint(hwnd, &update);
    if (!hps) return;
    RECTL all{};
    QueryRect(&all);
    gpi::FillRect(hps, all, CLR_WHITE);
    pm::SetControlFont(hwnd, hps);
    FONTMETRICS metrics{};
    // The height is taken again from the font really used for drawing. ItemAt, VisibleRows and
    // JoinLine all count with this value, so it has to match what is on the screen.
    if (gpi::QueryFontMetrics(hps, &metrics) == 0 && metrics.lMaxBaselineExt > 0) itemHeight = metrics.lMaxBaselineExt;
    long top = all.yTop;
    // Rows go from the top edge downwards until one would start at or below the bottom, so a
    // partly visible last row is drawn too.
    for (long i = topIndex; i < items.Count() && top > 0; ++i, top -= itemHeight) {
        KVTABLELISTITEM* item = items.At(i);
        RECTL row = Box(2, top - itemHeight, all.xRight, top);
        gpi::DrawText(hps, item->text.Str(), &row, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_VCENTER);
        // Current and marked items look alike: the row is drawn normally and then inverted over
        // its full width.
        if (item->state) {
            RECTL band = Box(0, top - itemHeight, all.xRight, top);
            gpi::InvertRect(hps, band);
        }
    }
    pm::EndPaint(hps);
    const long rows = std::max(1L, itemHeight > 0 ? all.yTop / itemHeight : 1);
    HWND bar = frame ? pm::WindowFromID(frame->hwnd, FID_VERTSCROLL) : 0;
    // The range ends at the last useful top index and the thumb shows the visible share. With 12
    // items and 8 rows the range is 0 to 4 and the thumb 8 of 12.
    if (bar) {
        pm::SendMsg(bar, SBM_SETSCROLLBAR, pm::MPFromLong(topIndex),
                    pm::MPFromShorts(0, static_cast<USHORT>(std::max(0L, items.Count() - rows))));
        pm::SendMsg(bar, SBM_SETTHUMBSIZE,
                    pm::MPFromShorts(static_cast<USHORT>(rows), static_cast<USHORT>(items.Count())), 0);
    }
    ClearError();
}

// The window system knows the stacking order but only the sources lead to the box objects, so each
// child window is matched against the sources' frames. Where boxes overlap, the one in front is
// found first.
KVTABLELIST* KVTABLELIST::BoxAt(POINTL point) {
    // From the front of the z-order: the first box whose client holds it.
    for (HWND child = pm::QueryWindow(diagram->hwnd, QW_TOP); child; child = pm::QueryWindow(child, QW_NEXT)) {
        for (KVGLISTITEM* n = diagram->designer->query->sources.First(); n; n = n->next) {
            KVTABLELIST* box = KVDIAGRAMWIN::BoxOf(KVLIST<KVQUERYSOURCE>::DataOf(n));
            if (!box || !box->frame || box->frame->hwnd != child || !box->hwnd) continue;
            POINTL p = point;
            KVWINDOW::MapPoints(diagram->hwnd, box->hwnd, &p, 1);
            RECTL r{};
            box->QueryRect(&r);
            if (p.x >= 0 && p.y >= 0 && p.x < r.xRight && p.y < r.yTop) return box;
        }
    }
    ClearError();
    return nullptr;
}

void KVTABLELIST::RecordPlace() {
    if (noRecord || !source || !frame || !frame->hwnd) return;
    long left = 0, top = 0, cx = 0, cy = 0;
    if (!FrameRect(left, top, cx, cy)) return;
    // Takes the scroll offset off, so that the stored place does not depend on scrolling: a frame
    // at 20 in a diagram scrolled to -50 is stored at 70.
    const long x = left - diagram->xOffset, y = top - diagram->yOffset;
    bool changed = false;
    // Each value is compared before it is stored. This runs on every paint of the diagram, and
    // storing blindly would mark the query changed without the user having moved anything.
    auto set = [&](long& member, long value) {
        if (member != value) {
            member = value;
            changed = true;
        }
    };
    set(source->x, x);
    set(source->y, y);
    set(source->cx, cx);
    set(source->cy, cy);
    if (changed) diagram->designer->query->SetChanged(1);
}

void KVTABLELIST::RemoveSource() {
    KVQUERYDESIGNER* designer = diagram->designer;
    KVQUERY* query = designer->query;
    ULONG answer = ShowMessageF(MB_YESNO | MB_QUERY | MB_MOVEABLE, "Delete", "Are you sure you want to delete table '%s'?",
                                source->displayName.Str());
    if (answer != MBID_YES) return;
    KVCOLUMNWIN& grid = designer->grid;
    KVQUERYCOLUMN* noted = nullptr;
    // The grid's editor may stand in a column that is about to go. The next column to the right
    // that belongs to another source, or to none, is noted for it, and grid.current is dropped
    // before the deletion so that it does not point at a deleted column.
    if (grid.current && grid.current->source == source) {
        for (long i = grid.IndexOf(grid.current) + 1; i < grid.GridColumnCount() && !noted; ++i)
            if (grid.GridColumn(i)->source != source) noted = grid.GridColumn(i);
        grid.current = nullptr;
    }
    // The joins go before the columns, because the test reads the source through the join's two
    // columns. The next node is fetched first, since Delete removes the current one.
    for (KVGLISTITEM* n = query->joins.First(); n;) {
        KVGLISTITEM* next = n->next;
        KVQUERYJOIN* j = KVLIST<KVQUERYJOIN>::DataOf(n);
        if (j->left->source == source || j->right->source == source) query->joins.Delete(n);
        n = next;
    }
    diagram->Invalidate();
    for (KVGLISTITEM* n = query->columns.First(); n;) {
        KVGLISTITEM* next = n->next;
        if (KVLIST<KVQUERYCOLUMN>::DataOf(n)->source == source) query->columns.Delete(n);
        n = next;
    }
    KVQUERYSOURCE* s = source;
    // The link is cut before the source is deleted, so nothing can reach this box through the
    // source while the function is still running.
    s->tableList = nullptr;
    query->sources.Delete(query->sources.Find(s));
    grid.Invalidate();
    query->SetChanged(1);
    // The blank column is seen to before the editor is placed, because without a noted column the
    // editor goes to the last grid column. It keeps its row.
    grid.EnsureBlankColumn();
    if (grid.current) grid.PlaceEditor();
    else grid.EditCell(noted ? noted : grid.GridColumn(grid.GridColumnCount() - 1), grid.currentRow);
    // Nothing of the object may be touched after this, so WndProc returns at once after calling
    // RemoveSource.
    delete this;   // the box goes with its source
}

MRESULT KVTABLELIST::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    KVCOLUMNWIN& grid = diagram->designer->grid;
    switch (msg) {
    case WM_COMMAND: {
        const long rows = std::max(1L, VisibleRows());
        switch (pm::LoUShort(mp1)) {
        case KVCMD_UP: SetCurrent(currentIndex - 1); break;
        case KVCMD_DOWN: SetCurrent(currentIndex + 1); break;
        case KVCMD_FIRSTROW: SetCurrent(0); break;
        case KVCMD_LASTROW: SetCurrent(items.Count() - 1); break;
        // The view moves first, then the current item by the same number of rows, so the marked
        // row keeps its place on the screen. With 30 items and 8 rows, page down from top 0 and
        // item 2 gives top 8 and item 10, which needs no further scrolling.
        case KVCMD_PAGEUP: SetTopIndex(topIndex - rows); SetCurrent(currentIndex - rows); break;
        case KVCMD_PAGEDOWN: SetTopIndex(topIndex + rows); SetCurrent(currentIndex + rows); break;
        case KVCMD_DELETE: RemoveSource(); return 0;   // this object may be gone
        default: break;
        }
        return 0;
    }
    case WM_VSCROLL: {
        const long rows = std::max(1L, VisibleRows());
        switch (pm::HiUShort(mp2)) {
        case SB_LINEUP: SetTopIndex(topIndex - 1); break;
        case SB_LINEDOWN: SetTopIndex(topIndex + 1); break;
        case SB_PAGEUP: SetTopIndex(topIndex - rows); break;
        case SB_PAGEDOWN: SetTopIndex(topIndex + rows); break;
        // The command is in the high half of mp2 and the slider's position in the low half.
        // Tracking messages fall to the default, so the list moves when the slider is let go.
        case SB_SLIDERPOSITION: SetTopIndex(pm::LoShort(mp2)); break;
        default: break;
        }
        Invalidate();
        return 0;
    }
    case WM_BUTTON1DOWN: {
        if (frame) frame->Activate();
        long item = ItemAt(PointOf(mp1));
        USHORT keys = pm::HiUShort(mp2);
        if (item < 0) return MRESULT(1);
        // Ctrl adds the item to the marks and makes it the current index. Shift marks everything
        // between the current item and the clicked one and leaves currentIndex as the anchor: with
        // item 2 current, a click on 5 gives state 1 to item 2, state 2 to 3 through 5 and 0 to
        // the rest. A plain click on an item already marked keeps all marks.
        if (keys & KC_CTRL) {
            items.At(item)->state = 2;
            currentIndex = item;
        } else if (keys & KC_SHIFT) {
            const long low = std::min(item, currentIndex), high = std::max(item, currentIndex);
            for (long i = 0; i < items.Count(); ++i)
                items.At(i)->state = i == currentIndex ? 1 : (i >= low && i <= high ? 2 : 0);
        } else if (items.At(item)->state == 0) {
            SetCurrent(item);
        }
        Invalidate();
        return MRESULT(1);
    }
    case WM_BUTTON1DBLCLK: {
        long item = ItemAt(PointOf(mp1));
        if (item < 0) return MRESULT(1);
        if (items.At(item)->state == 0) SetCurrent(item);
        // Looks for the first grid column with neither name nor field, so that the new field goes
        // in at the end of the filled columns. Without one, AddField gets null.
        KVQUERYCOLUMN* blank = nullptr;
        for (long i = 0; i < grid.GridColumnCount() && !blank; ++i)
            if (grid.GridColumn(i)->name.IsNull() && grid.GridColumn(i)->field.IsNull()) blank = grid.GridColumn(i);
        if (grid.AddField(items.At(item)->text.Str(), source->displayName.Str(), blank))
            ShowError("Error adding new column to query.");
        else
            grid.PlaceEditor();
        return MRESULT(1);
    }
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
        // On a mouse with two buttons the second one does the work of the third, so the message is
        // handled again under that name. With three buttons it goes to the base class.
        if (pm::QuerySysValue(SV_CMOUSEBUTTONS) == 2)
            return WndProc(msg == WM_BUTTON2DOWN ? WM_BUTTON3DOWN : WM_BUTTON3UP, mp1, mp2);
        break;
    case WM_BUTTON3DOWN: {
        if (frame) frame->Activate();
        long item = ItemAt(PointOf(mp1));
        // Only an unmarked item becomes current here. Pressing on a marked one keeps the marks, so
        // that several fields can be dragged together.
        if (item >= 0 && items.At(item)->state == 0) SetCurrent(item);
        // The capture brings the moves and the release here even when the pointer is over the grid
        // or another box. If it is refused, no drag starts.
        if (SetCapture() == 0) dragging = 1;
        else ClearError();
        return MRESULT(1);
    }
    case WM_MOUSEMOVE: {
        if (!dragging) {
            pm::SetPointer(pm::QuerySysPointer(SPTR_ARROW));
            return MRESULT(1);
        }
        POINTL p = PointOf(mp1);
        POINTL inDiagram = p;
        MapPoints(hwnd, diagram->hwnd, &inDiagram, 1);
        POINTL inGrid = p;
        MapPoints(hwnd, grid.hwnd, &inGrid, 1);
        // A box takes a drop only when exactly one item is marked, since a join links one field
        // with one field. A grid column takes any number.
        bool drop = (MarkedCount() == 1 && BoxAt(inDiagram)) || grid.ColumnAt(inGrid);
        dragPointer = application ? application->GetPointer(drop ? QUERY_POINTER_DROP : QUERY_POINTER_NODROP) : 0;
        // The displays show system pointers only: the drop pointer stands
        // for itself in dragPointer, the move arrows or the no-drop sign
        // on the screen.
        pm::SetPointer(pm::QuerySysPointer(drop ? SPTR_MOVE : SPTR_ILLEGAL));
        ClearError();
        return MRESULT(1);
    }
    case WM_BUTTON3UP: {
        if (!dragging) break;
        // Capture and flag are given up before the drop is carried out, because that may bring up
        // an error message which needs the mouse.
        ReleaseCapture();
        dragging = 0;
        POINTL p = PointOf(mp1);
        POINTL inDiagram = p;
        MapPoints(hwnd, diagram->hwnd, &inDiagram, 1);
        KVTABLELIST* target = BoxAt(inDiagram);
        USHORT keys = pm::HiUShort(mp2);
        // A release over the same box is no drop but ends a click: it makes the item under the
        // pointer current, unless Ctrl or Shift is held to keep the marks.
        if (target == this) {
            if (!(keys & (KC_CTRL | KC_SHIFT))) {
                long item = ItemAt(p);
                if (item >= 0) SetCurrent(item);
            }
        } else if (!target) {
            POINTL inGrid = p;
            MapPoints(hwnd, grid.hwnd, &inGrid, 1);
            if (KVQUERYCOLUMN* before = grid.ColumnAt(inGrid)) {
                // Every marked item is added before the same column, from the top of the list
                // down, so the fields stand in the grid in the order of the box. A field that
                // fails gets its message and the rest still follow.
                for (long i = 0; i < items.Count(); ++i) {
                    if (!items.At(i)->state) continue;
                    if (grid.AddField(items.At(i)->text.Str(), source->displayName.Str(), before))
                        ShowError("Error adding new column to query.");
                }
                grid.PlaceEditor();
            }
        } else if (MarkedCount() == 1) {
            POINTL inTarget = p;
            MapPoints(hwnd, target->hwnd, &inTarget, 1);
            long other = target->ItemAt(inTarget);
            // With a single mark, the current item is the marked one, because each way of marking
            // leaves currentIndex on a marked item. The dragged field becomes the left side of the
            // join and the field dropped on the right side.
            KVTABLELISTITEM* mine = items.At(currentIndex);
            if (other >= 0 && mine) {
                KVQUERYJOIN* join = nullptr;
                if (diagram->designer->query->AddJoin(&join, source->displayName.Str(), mine->text.Str(),
                                                      target->source->displayName.Str(),
                                                      target->items.At(other)->text.Str(), JOIN_INNER)) {
                    ShowError("Error creating join.");
                } else {
                    diagram->Invalidate(nullptr, TRUE);
                    diagram->designer->query->SetChanged(1);
                }
            }
        }
        pm::SetPointer(pm::QuerySysPointer(SPTR_ARROW));
        ClearError();
        return MRESULT(1);
    }
    case WM_SIZE: {
        RecordPlace();
        // A taller box shows more rows, so the old top index may now be too large. With 20 items
        // and top 15, growing from 5 to 10 rows brings the top back to 10.
        SetTopIndex(topIndex);
        diagram->Invalidate(nullptr, TRUE);
        return 0;
    }
    case WM_PAINT: Paint(); return 0;
    case WM_DESTROY: items.Clear(); break;
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// The diagram
// ---------------------------------------------------------------------------

long KVDIAGRAMWIN::CreateBox(KVQUERYSOURCE* source) {
    auto* box = new (std::nothrow) KVTABLELIST;
    if (!box) return KV_SETERROR(ERR_NO_MEMORY);
    long rc = box->Create(this, source);
    if (rc) {
        KVSAVEDERROR saved;
        source->tableList = nullptr;
        delete box;
        saved.Restore();
    }
    return rc;
}

void KVDIAGRAMWIN::RecordPlaces() {
    for (KVGLISTITEM* n = designer->query->sources.First(); n; n = n->next)
        if (KVTABLELIST* box = BoxOf(KVLIST<KVQUERYSOURCE>::DataOf(n))) box->RecordPlace();
}

long KVDIAGRAMWIN::Height() {
    RECTL r{};
    QueryRect(&r);
    return r.yTop;
}

// The x values come from the frames and the y values from the rows in the box clients, mapped to
// the diagram. HitTest and Paint both use the result, so a line can be clicked where it is drawn.
bool KVDIAGRAMWIN::JoinLine(KVQUERYJOIN* join, POINTL points[4]) {
    KVTABLELIST* first = join->left->source ? BoxOf(join->left->source) : nullptr;
    KVTABLELIST* second = join->right->source ? BoxOf(join->right->source) : nullptr;
    if (!first || !second || !first->hwnd || !second->hwnd) return false;
    auto end = [&](KVTABLELIST* box, KVQUERYCOLUMN* column, long& y) {
        // A field missing from the box is given the first row, "*". The end is the middle of the
        // row, held inside the visible client: with lines of 12 and topIndex 1, row 3 lies 36 + 6
        // - 12 = 30 below the top edge. A row scrolled out of view has its end at the client's top
        // or bottom edge.
        long i = std::max(0L, box->IndexOf(column->name.Str()));
        RECTL r{};
        box->QueryRect(&r);
        long fromTop = i * box->itemHeight + box->itemHeight / 2 - box->topIndex * box->itemHeight;
        fromTop = std::clamp(fromTop, 0L, std::max(0L, static_cast<long>(r.yTop) - 1));
        POINTL p{0, static_cast<int32_t>(r.yTop - 1 - fromTop)};
        MapPoints(box->hwnd, hwnd, &p, 1);
        y = p.y;
    };
    long y1 = 0, y2 = 0;
    end(first, join->left, y1);
    end(second, join->right, y2);
    long l1 = 0, t1 = 0, w1 = 0, h1 = 0, l2 = 0, t2 = 0, w2 = 0, h2 = 0;
    if (!first->FrameRect(l1, t1, w1, h1) || !second->FrameRect(l2, t2, w2, h2)) return false;
    long x1, x2, s;
    // Only the left edges decide the sides. If the second box starts at or right of the first, the
    // line leaves the first at its right edge and enters the second at its left; otherwise the
    // sides are swapped and s turns the stubs around.
    if (l2 >= l1) {
        x1 = l1 + w1 - 1;
        x2 = l2;
        s = 1;
    } else {
        x1 = l1;
        x2 = l2 + w2 - 1;
        s = -1;
    }
    // Two level stubs of 8 pixels joined by one slanting piece. A first box at 8 with width 96
    // gives 103 and 111, and a second box at 200 gives 192 and 200.
    points[0] = POINTL{static_cast<int32_t>(x1), static_cast<int32_t>(y1)};
    points[1] = POINTL{static_cast<int32_t>(x1 + 8 * s), static_cast<int32_t>(y1)};
    points[2] = POINTL{static_cast<int32_t>(x2 - 8 * s), static_cast<int32_t>(y2)};
    points[3] = POINTL{static_cast<int32_t>(x2), static_cast<int32_t>(y2)};
    ClearError();
    return true;
}

// Where lines cross, the join that comes first in the query's list wins. Joins without a line are
// passed over.
KVQUERYJOIN* KVDIAGRAMWIN::HitTest(POINTL point) {
    for (KVGLISTITEM* n = designer->query->joins.First(); n; n = n->next) {
        KVQUERYJOIN* j = KVLIST<KVQUERYJOIN>::DataOf(n);
        POINTL p[4];
        if (!JoinLine(j, p)) continue;
        for (int i = 0; i < 3; ++i)
            if (PointNearLine(&point, &p[i], &p[i + 1])) return j;
    }
    return nullptr;
}

void KVDIAGRAMWIN::Paint() {
    RecordPlaces();
    RECTL update{};
    HPS hps = pm::BeginPaint(hwnd, &update);
    if (!hps) return;
    gpi::FillRect(hps, update, CLR_PALEGRAY);
    for (KVGLISTITEM* n = designer->query->joins.First(); n; n = n->next) {
        KVQUERYJOIN* j = KVLIST<KVQUERYJOIN>::DataOf(n);
        POINTL p[4];
        if (!JoinLine(j, p)) continue;
        for (int i = 0; i < 3; ++i) DrawColorLinePts(hps, &p[i], &p[i + 1], CLR_BLACK);
        // A selected join gets a black square of 11 pixels around each outer end, at the edges of
        // the two boxes.
        if (j->selected)
            for (int e : {0, 3}) {
                RECTL square = Box(p[e].x - 5, p[e].y - 5, p[e].x + 6, p[e].y + 6);
                gpi::FillRect(hps, square, CLR_BLACK);
            }
    }
    pm::EndPaint(hps);
    // A box that was moved or sized may have changed the extent of the content, so the bars are
    // set anew after each paint.
    UpdateScrollBars();
}

namespace {

// The content's extents: the largest right and bottom edges of the boxes,
// unscrolled.
void Extent(KVDIAGRAMWIN* d, long& right, long& bottom) {
    right = bottom = 0;
    for (KVGLISTITEM* n = d->designer->query->sources.First(); n; n = n->next) {
        KVTABLELIST* box = KVDIAGRAMWIN::BoxOf(KVLIST<KVQUERYSOURCE>::DataOf(n));
        long l = 0, t = 0, cx = 0, cy = 0;
        if (!box || !box->FrameRect(l, t, cx, cy)) continue;
        right = std::max(right, l + cx - d->xOffset);
        bottom = std::max(bottom, t + cy - d->yOffset);
    }
}

} // namespace

void KVDIAGRAMWIN::UpdateScrollBars() {
    if (!frame) return;
    long right = 0, bottom = 0;
    Extent(this, right, bottom);
    RECTL r{};
    QueryRect(&r);
    // The offsets are 0 or negative and the bars count upwards, hence the changed sign at the
    // calls. The thumb shows the window as part of content plus window: content of 500 in a window
    // of 300 gives a thumb of 300 of 800. The values are clamped because they travel as 16-bit
    // halves of a message parameter.
    auto set = [&](ULONG id, long position, long extent, long window) {
        HWND bar = pm::WindowFromID(frame->hwnd, id);
        if (!bar) return;
        pm::SendMsg(bar, SBM_SETSCROLLBAR, pm::MPFromLong(position),
                    pm::MPFromShorts(0, static_cast<USHORT>(std::clamp(extent, 0L, 32767L))));
        pm::SendMsg(bar, SBM_SETTHUMBSIZE,
                    pm::MPFromShorts(static_cast<USHORT>(std::clamp(window, 0L, 32767L)),
                                     static_cast<USHORT>(std::clamp(extent + window, 0L, 32767L))),
                    0);
    };
    set(FID_HORZSCROLL, -xOffset, right, r.xRight);
    set(FID_VERTSCROLL, -yOffset, bottom, r.yTop);
    ClearError();
}

namespace {

long ScrollAxis(KVDIAGRAMWIN* d, long wanted, bool horizontal) {
    long right = 0, bottom = 0;
    Extent(d, right, bottom);
    RECTL r{};
    d->QueryRect(&r);
    long& offset = horizontal ? d->xOffset : d->yOffset;
    const long limit = (horizontal ? r.xRight + right : r.yTop + bottom);
    // The upper bound of 0 keeps the content's origin from moving right or down past the client's
    // corner, so callers may pass any wanted offset.
    wanted = std::clamp(wanted, -limit, 0L);
    if (wanted == offset) return 0;
    const long delta = wanted - offset;
    for (KVGLISTITEM* n = d->designer->query->sources.First(); n; n = n->next) {
        KVTABLELIST* box = KVDIAGRAMWIN::BoxOf(KVLIST<KVQUERYSOURCE>::DataOf(n));
        long l = 0, t = 0, cx = 0, cy = 0;
        if (!box || !box->FrameRect(l, t, cx, cy)) continue;
        // Moving a frame can lead to RecordPlace, which works with the diagram's offset. The
        // guards stay up until the new offset is stored; a place recorded in between would be
        // wrong by delta.
        box->noRecord = 1;
        box->frame->Move(horizontal ? l + delta : l, horizontal ? t : t + delta);
    }
    offset = wanted;
    for (KVGLISTITEM* n = d->designer->query->sources.First(); n; n = n->next)
        if (KVTABLELIST* box = KVDIAGRAMWIN::BoxOf(KVLIST<KVQUERYSOURCE>::DataOf(n))) box->noRecord = 0;
    d->Invalidate(nullptr, TRUE);
    d->UpdateScrollBars();
    ClearError();
    return 0;
}

} // namespace

long KVDIAGRAMWIN::ScrollX(long offset) { return ScrollAxis(this, offset, true); }
long KVDIAGRAMWIN::ScrollY(long offset) { return ScrollAxis(this, offset, false); }

MRESULT KVDIAGRAMWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: xOffset = yOffset = 0; break;
    case WM_COMMAND:
        if (pm::LoUShort(mp1) == KVCMD_DELETE) {
            KVQUERY* q = designer->query;
            bool any = false;
            // All selected joins go in one pass, with the next node fetched before each deletion.
            // The query is marked changed only if one was really deleted.
            for (KVGLISTITEM* n = q->joins.First(); n;) {
                KVGLISTITEM* next = n->next;
                if (KVLIST<KVQUERYJOIN>::DataOf(n)->selected) {
                    q->joins.Delete(n);
                    any = true;
                }
                n = next;
            }
            Invalidate(nullptr, TRUE);
            if (any) q->SetChanged(1);
        }
        return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        const bool h = msg == WM_HSCROLL;
        RECTL r{};
        QueryRect(&r);
        const long page = h ? r.xRight : r.yTop;
        const long offset = h ? xOffset : yOffset;
        auto scroll = [&](long to) { h ? ScrollX(to) : ScrollY(to); };
        switch (pm::HiUShort(mp2)) {
        // Up and left mean a larger offset, towards 0: from -40 one line up gives -15, and the
        // next is clamped to 0 by ScrollAxis. The slider's position counts from 0 upwards and is
        // therefore negated.
        case SB_LINEUP: scroll(offset + 25); break;
        case SB_LINEDOWN: scroll(offset - 25); break;
        case SB_PAGEUP: scroll(offset + page); break;
        case SB_PAGEDOWN: scroll(offset - page); break;
        case SB_SLIDERPOSITION: scroll(-pm::LoShort(mp2)); break;
        default: break;
        }
        return 0;
    }
    case WM_BUTTON1CLICK:
    case WM_BUTTON1DBLCLK: {
        // All selections are cleared first, so at most one join is selected afterwards and a click
        // beside the lines just deselects.
        for (KVGLISTITEM* n = designer->query->joins.First(); n; n = n->next) KVLIST<KVQUERYJOIN>::DataOf(n)->selected = 0;
        Invalidate(nullptr, TRUE);
        if (KVQUERYJOIN* j = HitTest(PointOf(mp1))) {
            j->selected = 1;
            // The focus comes to the diagram so that the Delete key reaches this window for the
            // selected join and not the box or grid that had it before.
            pm::SetFocus(hwnd);
        }
        return MRESULT(1);
    }
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}
