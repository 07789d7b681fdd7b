// The program's multi-column list box: row sources, the selection, cells and
// searches, painting, and its mouse and keyboard.  Layer: foundation; calls
// platform/pm and platform/gpi.
//
// Sections: helpers; the object and its row source; selection; cells and
// searches; column widths; painting; the window procedure and input.
#include "foundation/listbox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/rowsource.h"
#include "foundation/utility.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"

namespace {

// The result of SetErrorText goes straight back as the caller's own result code, so a failed check
// is a single return statement.
long InvalidRow() { return SetErrorText("Invalid row number."); }
long InvalidColumn() { return SetErrorText("Invalid column number."); }

// Whether a cell matches a searched text by the KVLB_FIND_* mode.  Null and
// empty texts are alike: they match each other and nothing else.
bool Matches(const char* cell, const char* text, long mode) {
    // Null has to be dealt with before the string_views are built, since making one from a null
    // pointer is undefined. An empty search text therefore finds empty cells in every mode, even
    // as a prefix or a part.
    bool cellEmpty = !cell || !*cell, textEmpty = !text || !*text;
    if (cellEmpty || textEmpty) return cellEmpty && textEmpty;
    std::string_view c(cell), t(text);
    // Without any mode bit the whole cell must equal the text, ignoring case. ANYWHERE is tested
    // before PREFIX and wins if both are set.
    bool withCase = (mode & KVLB_FIND_CASE) != 0;
    auto equal = [withCase](std::string_view a, std::string_view b) {
        return withCase ? a == b : pm::CompareNoCase(a, b) == 0;
    };
    if (mode & KVLB_FIND_ANYWHERE) {
        if (t.size() > c.size()) return false;
        // The last start still leaves room for the whole text: 3 characters in a cell of 5 are
        // tried at 0, 1 and 2.
        for (size_t pos = 0; pos + t.size() <= c.size(); ++pos)
            if (equal(c.substr(pos, t.size()), t)) return true;
        return false;
    }
    if (mode & KVLB_FIND_PREFIX) return c.size() >= t.size() && equal(c.substr(0, t.size()), t);
    return equal(c, t);
}

// Horizontal resolution of the unit conversions.
long HorizontalResolution() { return appBase ? appBase->resolution[0] : KV_DEFAULT_RESOLUTION; }

// Presentation Manager counts y upwards from the bottom edge, so the top is the larger value. The
// rectangle starts zeroed, so a query that fills nothing in yields 0.
long WindowHeight(HWND hwnd) {
    RECTL r{};
    pm::QueryWindowRect(hwnd, &r);
    return r.yTop - r.yBottom;
}

long WindowWidth(HWND hwnd) {
    RECTL r{};
    pm::QueryWindowRect(hwnd, &r);
    return r.xRight - r.xLeft;
}

} // namespace

// ---- The object and its row source ----------------------------------------------------------

KVLISTBOX::~KVLISTBOX() {
    // The scroll bar went with the list box's window when that went first.
    if (pm::IsWindow(scrollBar.hwnd)) scrollBar.Destroy();
    scrollBar.hwnd = 0;
    // The list is cleared directly and not through ClearSelection, which would repaint and send
    // LN_SELECT for a list box that is going away.
    selection.Clear();
    CloseQuery();
}

// The list box owns its query. The pointer is nulled after the delete, so both SetRowSource and
// the destructor may call this at any time, with or without an open query.
void KVLISTBOX::CloseQuery() {
    if (!query) return;
    query->Close();
    delete query;
    query = nullptr;
}

void KVLISTBOX::Notify(USHORT code) { pm::SendControlToOwner(hwnd, code, pm::MPFromHwnd(hwnd)); }

long KVLISTBOX::ScrollBarWidth() const { return pm::QuerySysValue(SV_CXVSCROLL); }

// A nonzero result makes WM_CREATE answer TRUE, which stops the window from being created. The
// rows are loaded last, because SetRowSource only stores its text while there is no window.
long KVLISTBOX::OnCreate() {
    query = nullptr;
    topRow = 1;
    currentRow = 1;
    rowHeight = 0;
    rowCount = 0;
    hasFocus = 0;
    // Clipping the children keeps the row painting from drawing over the scroll bar.
    pm::SetWindowStyle(hwnd, WS_CLIPCHILDREN, WS_CLIPCHILDREN);
    // A plain or raised border takes one pixel on each side. With a width of 200 and a bar of 16,
    // the bar starts at 183 and ends at 199, leaving the border visible.
    long inset = (borderStyle == BORDER_PLAIN || borderStyle == BORDER_RAISED) ? 1 : 0;
    long width = WindowWidth(hwnd), height = WindowHeight(hwnd);
    if (long rc = scrollBar.Create(hwnd, WC_SCROLLBAR, nullptr,
                                   WS_VISIBLE | SBS_VERT | SBS_THUMBSIZE | SBS_AUTOTRACK,
                                   width - ScrollBarWidth() - inset, inset, ScrollBarWidth(),
                                   height - 2 * inset, 0, hwnd, HWND_TOP))
        return rc;
    rowHeight = pm::QueryControlFontMetrics(hwnd).lMaxBaselineExt + 2;
    return SetRowSource(rowSource.Str());
}

void KVLISTBOX::PlaceScrollBar() {
    if (scrollBar.hwnd == 0) return;
    long inset = (borderStyle == BORDER_PLAIN || borderStyle == BORDER_RAISED) ? 1 : 0;
    long width = WindowWidth(hwnd), height = WindowHeight(hwnd);
    // A window lower than its two border pixels would give a negative height, so the bar gets at
    // least 0.
    scrollBar.SetPos(width - ScrollBarWidth() - inset, inset, ScrollBarWidth(),
                     std::max(0L, height - 2 * inset));
}

// Replaces the rows: the old source, position and selection are dropped before the new source is
// tried. If loading then fails, the error is returned and the list stays empty, as rowCount is
// already 0.
long KVLISTBOX::SetRowSource(const char* text) {
    if (columnCount < 1) columnCount = 1;
    if (long rc = rowSource.Str(text)) return rc;
    if (hwnd == 0) return 0;   // OnCreate loads the rows

    CloseQuery();
    topRow = 1;
    currentRow = 1;
    rowCount = 0;
    fieldList.SetNull();
    // This may send LN_SELECT to the owner, so it comes after the query, the count and the field
    // list are reset: an owner that reads the list from the notification finds no rows, not half
    // of the old ones.
    ClearSelection();
    Invalidate(nullptr, FALSE);
    if (rowSource.IsNull()) return 0;

    switch (rowSourceType) {
    case KVLB_SOURCE_QUERY: {
        KVROWSOURCE* source = nullptr;
        if (long rc = OpenRowSource(rowSource.Str(), &source)) return rc;
        long count = 0;
        long rc = source->Open();
        if (rc == 0) rc = source->GetRecordCount(&count);
        // Until the source is open and counted it belongs to this function, which must close and
        // delete it on failure. Only afterwards does it pass to the query member and so to
        // CloseQuery.
        if (rc != 0) {
            source->Close();
            delete source;
            return rc;
        }
        query = source;
        rowCount = count;
        return 0;
    }
    case KVLB_SOURCE_VALUES:
        // Rounded up, so that an incomplete last row counts: 7 items in 3 columns give (7 + 2) / 3
        // = 3 rows, the last with one item.
        rowCount = (CountListItems(rowSource.Str()) + columnCount - 1) / columnCount;
        return 0;
    // The rows are the column names of the source, one to a row. They are copied to fieldList, so
    // the source itself is not opened and can be deleted at once.
    case KVLB_SOURCE_FIELDS: {
        KVROWSOURCE* source = nullptr;
        if (long rc = OpenRowSource(rowSource.Str(), &source)) return rc;
        long rc = 0;
        KVSTRING names;
        for (long c = 0; c < source->ColumnCount() && rc == 0; ++c) {
            rc = names.Concat(source->ColumnName(c));
            if (rc == 0) rc = names.Concat(";");
        }
        delete source;
        if (rc != 0) return rc;
        if (long copied = fieldList.Copy(names)) return copied;
        rowCount = CountListItems(fieldList.Str());
        return 0;
    }
    default:
        return 0;
    }
}

// Counts whole rows only: a height of 105 with rows of 20 gives 5. It is 0 for a window lower than
// one row, which callers that scroll must test for.
long KVLISTBOX::VisibleRows() { return WindowHeight(hwnd) / RowHeight(); }

// At least 1, so that paging still moves and ScrollTo never computes a last top row beyond
// rowCount.
long KVLISTBOX::PageRows() { return std::max(1L, VisibleRows()); }

// The top row is limited so that the last page stays full: 20 rows at 5 a page stop at 16, showing
// 16 to 20. A list shorter than a page stays at 1. An unchanged top row causes neither a repaint
// nor LN_SCROLL.
long KVLISTBOX::ScrollTo(long row) {
    long last = std::max(1L, rowCount + 1 - PageRows());
    long top = std::clamp(row, 1L, last);
    if (top == topRow) return 0;
    topRow = top;
    Invalidate(nullptr, FALSE);
    Notify(LN_SCROLL);
    return 0;
}

// ---- Selection ---------------------------------------------------------------------------------

long KVLISTBOX::SetCurrentRow(long row) {
    // An empty list has no row to go to, and std::clamp is undefined when its upper bound is below
    // its lower one.
    if (rowCount < 1) return 0;
    row = std::clamp(row, 1L, rowCount);
    // A row that is already the only selected one is not selected again, so the owner gets no
    // LN_SELECT for a move that changes nothing.
    bool onlyThat = selection.Count() == 1 && *selection.At(0) == row;
    if (!onlyThat) {
        // Replacing a selection can notify the owner twice: once here with nothing selected, and
        // again from SelectRow with the new row.
        ClearSelection();
        if (long rc = SelectRow(row)) return rc;
    } else if (currentRow != row) {
        currentRow = row;
        Invalidate(nullptr, FALSE);
    }
    // A window without room for a row (a combo box's closed list) shows
    // nothing and does not scroll.
    long visible = VisibleRows();
    if (visible < 1) return 0;
    if (row < topRow) return ScrollTo(row);
    // Scrolls just far enough to make the row the lowest whole one: with top row 1 and 5 visible,
    // row 8 needs top row 4, showing 4 to 8.
    if (topRow < row - visible + 1) return ScrollTo(row - visible + 1);
    return 0;
}

// Adds a row to a multiple selection or replaces a single one. In a multiple selection a row
// already selected returns early and does not become the current row, so the range loops clear the
// selection before they call this.
long KVLISTBOX::SelectRow(long row) {
    if (row < 1 || row > rowCount) return InvalidRow();
    if (!multiSelect) ClearSelection();
    if (IsSelected(row)) return 0;
    if (long rc = AddToSelection(row)) return rc;
    currentRow = row;
    Invalidate(nullptr, FALSE);
    Notify(LN_SELECT);
    return 0;
}

// Adds silently: repainting and LN_SELECT are left to the caller, which lets SelectAll add many
// rows and report once. The number is held on the heap and is freed here if the list does not take
// it.
long KVLISTBOX::AddToSelection(long row) {
    if (row < 1 || row > rowCount) return InvalidRow();
    if (IsSelected(row)) return 0;
    long* item = new (std::nothrow) long(row);
    if (!item || !selection.Add(item)) {
        delete item;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    return 0;
}

long KVLISTBOX::IsSelected(long row) const {
    for (KVGLISTITEM* n = selection.First(); n; n = n->next)
        if (*KVLIST<long>::DataOf(n) == row) return 1;
    return 0;
}

long KVLISTBOX::SelectAll() {
    bool added = false;
    for (long row = 1; row <= rowCount; ++row) {
        if (IsSelected(row)) continue;
        if (long rc = AddToSelection(row)) return rc;
        added = true;
    }
    if (!added) return 0;
    Invalidate(nullptr, FALSE);
    Notify(LN_SELECT);
    return 0;
}

// The current row is left alone, so that the arrow keys can later pick up from it. An empty
// selection sends no notification.
long KVLISTBOX::ClearSelection() {
    if (!selection.First()) return 0;
    selection.Clear();
    Invalidate(nullptr, FALSE);
    Notify(LN_SELECT);
    return 0;
}

// Gives the lowest selected row above the given one, or 0 when none is left. With 7, 2 and 5
// selected, starting from 0 yields 2, then 5, 7 and 0, whatever their order in the list.
long KVLISTBOX::GetNextSelected(long after, long* row) const {
    *row = 0;
    // A single selection ignores the starting row and gives its one row, or 0.
    if (!multiSelect) {
        if (long* first = KVLIST<long>::DataOf(selection.First())) *row = *first;
        return 0;
    }
    for (KVGLISTITEM* n = selection.First(); n; n = n->next) {
        long r = *KVLIST<long>::DataOf(n);
        if (r > after && (*row == 0 || r < *row)) *row = r;
    }
    return 0;
}

// Selects the first row whose bound column equals the text, ignoring case. Null or a text not
// found clears the selection, while a failed search leaves it as it was.
long KVLISTBOX::SetText(const char* text) {
    if (!text) return ClearSelection();
    long row = 0;
    if (long rc = FindRow(text, boundColumn, 0, &row)) return rc;
    if (row == 0) return ClearSelection();
    return SetCurrentRow(row);
}

// With several rows selected the lowest one supplies the text. With none the result is null and
// the call still succeeds.
long KVLISTBOX::GetText(KVSTRING& out) {
    out.SetNull();
    long row = 0;
    GetNextSelected(0, &row);
    if (row == 0) return 0;
    return GetCellText(row, boundColumn, out);
}

// ---- Cells and searches -----------------------------------------------------------------------

long KVLISTBOX::CheckColumn(long index) const {
    switch (rowSourceType) {
    case KVLB_SOURCE_QUERY:
        // The query must have the column itself: a shown column count equal
        // to the index is one short.
        if (query && index >= query->ColumnCount()) return InvalidColumn();
        return 0;
    case KVLB_SOURCE_VALUES:
        // Items lie row after row in one flat list, so an index past the columns would read the
        // next row: with 3 columns, index 3 is that row's first item.
        if (index >= columnCount) return InvalidColumn();
        return 0;
    default:
        return 0;
    }
}

// Checks row and column for ReadCell, which checks neither, and has it position the query afresh,
// since a paint or a search may have moved it.
long KVLISTBOX::GetCellText(long row, long column, KVSTRING& out) {
    out.SetNull();
    if (columnCount < 1) columnCount = 1;
    long index = ColumnIndex(column);
    if (row < 1 || row > rowCount) return InvalidRow();
    if (long rc = CheckColumn(index)) return rc;
    return ReadCell(row, index, true, out);
}

// Without moveTo a query steps to its next record, so the caller must just have read the row
// before. The other sources compute the place from the row number and ignore moveTo.
long KVLISTBOX::ReadCell(long row, long index, bool moveTo, KVSTRING& out) {
    switch (rowSourceType) {
    case KVLB_SOURCE_QUERY: {
        if (!query) return out.Str("");
        if (long rc = moveTo ? query->MoveTo(row) : query->MoveNext()) return rc;
        const KVSTRING* value = query->ColumnValue(index);
        return out.Str(value ? value->Str() : "");
    }
    case KVLB_SOURCE_VALUES:
        // Counted from 0: row 3, index 1 in 3 columns is item 2 * 3 + 1 = 7.
        return GetListItem(rowSource.Str(), (row - 1) * columnCount + index, out);
    case KVLB_SOURCE_FIELDS:
        return GetListItem(fieldList.Str(), row - 1, out);
    default:
        return out.Str("");
    }
}

// The row parameter goes in as the row to search after and comes out as the row found, or 0. A
// negative start counts as 0, a search from the top.
long KVLISTBOX::FindRow(const char* text, long column, long mode, long* row) {
    long start = *row < 0 ? 0 : *row;
    long index = ColumnIndex(column);
    *row = 0;
    if (columnCount < 1) columnCount = 1;
    if (long rc = CheckColumn(index)) return rc;
    KVSTRING cell;
    // The rows after the start, then (wrapping) from row 1 up to the start.
    struct Range {
        long from, to;
    } ranges[2] = {{start + 1, rowCount}, {1, start >= 1 ? std::min(start, rowCount) : 0}};
    // With 10 rows and start 7 this reads 8 to 10, then 1 to 7, so the start row is tried last.
    // Start 0 leaves the second range empty, and a start beyond the end leaves the first one
    // empty.
    for (const Range& range : ranges) {
        for (long r = range.from; r <= range.to; ++r) {
            // Only the first row of each range positions the query; the rest follow record by
            // record.
            long rc = ReadCell(r, index, r == range.from, cell);
            if (rc == ERR_END_OF_FILE) {
                // The records ended early: on to the wrap.
                if (GetErrorCode() == ERR_END_OF_FILE) ClearError();
                break;
            }
            if (rc != 0) return rc;
            if (Matches(cell.Str(), text, mode)) {
                *row = r;
                return 0;
            }
        }
    }
    return 0;
}

// ---- Column widths ---------------------------------------------------------------------------

void KVLISTBOX::WidthList(KVSTRING& out) {
    if (!columnWidths.IsNull()) {
        out.Copy(columnWidths);
        return;
    }
    // Equal shares of the usable width, in inches (hundredths rounded).
    // A window without width (a list not yet placed) counts the screen's
    // width in pixels instead, so that its columns still count as shown.
    long usable = WindowWidth(hwnd) - ScrollBarWidth() - 2;
    // For example, 400 usable pixels at a resolution of 96 are 416.67 hundredths, rounded to 4.17
    // inches; three columns then get 1.39 each.
    double inches =
        std::trunc(static_cast<double>(usable) * 100.0 / HorizontalResolution() + 0.5) / 100.0;
    if (inches < 0) inches = 0;
    if (inches == 0) inches = static_cast<double>(pm::QuerySysValue(SV_CXSCREEN));
    double share = inches / static_cast<double>(columnCount < 1 ? 1 : columnCount);
    out.SetNull();
    char item[64];
    std::snprintf(item, sizeof item, "%lf;", share);
    for (long c = 0; c < (columnCount < 1 ? 1 : columnCount); ++c) out.Concat(item);
}

// The caller provides room for count widths. A missing or unreadable item converts to 0, which
// hides the column.
void KVLISTBOX::ColumnPixels(long* widths, long count) {
    KVSTRING list, item;
    WidthList(list);
    long resolution = HorizontalResolution();
    for (long c = 0; c < count; ++c) {
        GetListItem(list.Str(), c, item);
        double inches = std::strtod(item.Str(), nullptr);
        // Inches are cut to hundredths before the conversion, and only the pixels are rounded:
        // 1.257 becomes 125 hundredths, which at a resolution of 96 is 120 pixels.
        widths[c] = inches > 0 ? static_cast<long>(std::trunc(
                                     std::trunc(inches * 100.0) * resolution / 100.0 + 0.5))
                               : 0;
    }
}

// Gives the first column with a width above 0, counted from 1: widths of "0;1.5" give column 2. A
// field list has just its one column.
long KVLISTBOX::GetDisplayColumn(long* column) {
    *column = 0;
    if (rowSourceType == KVLB_SOURCE_FIELDS) {
        *column = 1;
        return 0;
    }
    KVSTRING list, item;
    WidthList(list);
    long count = columnCount < 1 ? 1 : columnCount;
    for (long c = 0; c < count; ++c) {
        GetListItem(list.Str(), c, item);
        if (std::strtod(item.Str(), nullptr) > 0) {
            *column = c + 1;
            return 0;
        }
    }
    return SetErrorText("No visible columns in list box.");
}

// ---- Painting -----------------------------------------------------------------------------------

bool KVLISTBOX::RowRect(long row, RECTL* rect) {
    // Rows hang from the top edge while y counts from the bottom: at height 100 with rows of 20,
    // the second row shown covers 60 to 80.
    long height = WindowHeight(hwnd);
    long i = row - topRow;
    // The row after the last whole one is let through because part of it may show. At height 105
    // it has its top at 5 and counts; at height 100 its top is 0 and the final test rejects it.
    if (i < 0 || row > rowCount || i > height / RowHeight()) return false;
    long top = height - i * RowHeight();
    *rect = RECTL{0, static_cast<int32_t>(top - RowHeight()),
                  static_cast<int32_t>(WindowWidth(hwnd) - ScrollBarWidth()),
                  static_cast<int32_t>(top)};
    return top > 0;
}

void KVLISTBOX::Paint() {
    RECTL update{};
    HPS hps = pm::BeginPaint(hwnd, &update);
    if (!hps) return;
    long width = WindowWidth(hwnd), height = WindowHeight(hwnd);
    long fore = pm::QueryPresParamLong(hwnd, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
    long back = pm::QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW);
    long border = pm::QueryPresParamLong(hwnd, PP_BORDERCOLORINDEX, SYSCLR_BUTTONDARK);
    if (!transparent) gpi::FillRect(hps, update, back);
    pm::SetControlFont(hwnd, hps);
    // Measured again at each paint, so that a changed font takes effect. It must precede PaintRows
    // and UpdateScrollBar, which both divide the window by the row height.
    rowHeight = pm::QueryControlFontMetrics(hwnd).lMaxBaselineExt + 2;
    RECTL frame;
    SetRect(&frame, 0, 0, width - 1, height - 1);
    DrawBorder(hps, &frame, borderStyle, border);
    PaintRows(hps, width, fore, back);
    pm::EndPaint(hps);
    // Scrolling and loading rows only invalidate the window; the bar is brought in line with
    // topRow and rowCount here.
    UpdateScrollBar();
}

void KVLISTBOX::PaintRows(HPS hps, long width, long fore, long back) {
    long height = WindowHeight(hwnd);
    long sbw = ScrollBarWidth();
    long count = columnCount < 1 ? 1 : columnCount;
    std::vector<long> widths(static_cast<size_t>(count));
    ColumnPixels(widths.data(), count);
    // Five hundredths of an inch between columns: at a resolution of 96 that is 4.8, rounded to 5
    // pixels.
    long gap = static_cast<long>(std::trunc(5.0 * HorizontalResolution() / 100.0 + 0.5));
    // Includes the row that is cut off at the bottom edge, if the list has one there.
    long last = std::min(rowCount, topRow + height / RowHeight());
    KVSTRING text;
    for (long row = topRow; row <= last; ++row) {
        long top = height - (row - topRow) * RowHeight();
        RECTL rowRect{2, static_cast<int32_t>(top - RowHeight()),
                      static_cast<int32_t>(width - sbw - 1), static_cast<int32_t>(top)};
        if (rowSourceType == KVLB_SOURCE_QUERY && query) {
            // The first row positions the query and the others step on from it, so the records are
            // read in one forward pass and all the cells of a row come from the same record.
            long rc = row == topRow ? query->MoveTo(row) : query->MoveNext();
            if (rc != 0) {
                // Nothing can be shown below a record that cannot be read;
                // a paint has nobody to tell.
                ClearError();
                break;
            }
        }
        if (rowSourceType == KVLB_SOURCE_FIELDS) {
            GetListItem(fieldList.Str(), row - 1, text);
            gpi::DrawText(hps, text.Str(), &rowRect, fore, back, DT_LEFT | DT_VCENTER);
        } else {
            long x = rowRect.xLeft;
            for (long c = 0; c < count; ++c) {
                // A hidden column takes neither width nor gap.
                if (widths[c] <= 0) continue;
                RECTL cell{static_cast<int32_t>(x), rowRect.yBottom,
                           static_cast<int32_t>(std::min<long>(x + widths[c], rowRect.xRight)),
                           rowRect.yTop};
                // x moves on before anything can skip the cell, so later columns keep their
                // places.
                x += widths[c] + gap;
                unsigned long align = DT_LEFT;
                text.SetNull();
                if (rowSourceType == KVLB_SOURCE_QUERY) {
                    const KVSTRING* value = query ? query->ColumnValue(c) : nullptr;
                    if (!value) continue;   // a column the query lacks keeps its room
                    value->ToEditString(text);
                    if (value->Type() == DATATYPE_NUMBER) align = DT_RIGHT;
                } else {
                    GetListItem(rowSource.Str(), (row - 1) * count + c, text);
                    if (text.Unquote() == DATATYPE_NUMBER) align = DT_RIGHT;
                }
                // A column starting at or beyond the right edge has been cut to nothing and is not
                // drawn.
                if (cell.xRight > cell.xLeft)
                    gpi::DrawText(hps, text.Str(), &cell, fore, back, align | DT_VCENTER);
            }
        }
        if (IsSelected(row)) {
            // Inverting comes after the text, so that text and background change together.
            RECTL inverted{0, rowRect.yBottom, static_cast<int32_t>(width - sbw), rowRect.yTop};
            gpi::InvertRect(hps, inverted);
        }
        // The focus frame is drawn after the inversion and inverts in turn, which keeps it visible
        // on selected and unselected rows alike.
        if (hasFocus && row == currentRow) {
            gpi::SetLineType(hps, LINETYPE_ALTERNATE);
            gpi::SetMix(hps, FM_INVERT);
            gpi::Move(hps, POINTL{1, rowRect.yBottom});
            gpi::Box(hps, DRO_OUTLINE,
                     POINTL{static_cast<int32_t>(width - sbw - 2), rowRect.yTop - 1});
            // The following rows are drawn in the same presentation space, so line type and mix go
            // back to their defaults.
            gpi::SetLineType(hps, LINETYPE_DEFAULT);
            gpi::SetMix(hps, FM_DEFAULT);
        }
    }
}

void KVLISTBOX::UpdateScrollBar() {
    if (scrollBar.hwnd == 0) return;
    long visible = WindowHeight(hwnd) / RowHeight();
    // The slider runs over top rows, not over all rows: 20 rows with 5 visible give 1 to 16, the
    // limit ScrollTo keeps.
    pm::SendMsg(scrollBar.hwnd, SBM_SETSCROLLBAR, topRow,
                pm::MPFromShorts(1, static_cast<int>(rowCount - visible + 1)));
    pm::SendMsg(scrollBar.hwnd, SBM_SETTHUMBSIZE,
                pm::MPFromShorts(static_cast<int>(visible), static_cast<int>(rowCount)));
}

// ---- The window procedure and input -----------------------------------------------------------

MRESULT KVLISTBOX::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        return OnCreate() != 0;
    case WM_SIZE:
        // A taller window may leave the top row too far down. With 20 rows and top row 16, growing
        // from 5 to 8 visible rows pulls it back to 13.
        ScrollTo(topRow);
        PlaceScrollBar();
        return 0;
    case WM_SETFOCUS:
        OnFocus(mp2 != 0);
        return 0;
    case WM_VSCROLL:
        OnScroll(mp2);
        return 0;
    case WM_BUTTON1DOWN:
        OnButtonDown(mp1, mp2);
        return TRUE;
    case WM_MOUSEMOVE:
        if (!dragging) return KVWINDOW::WndProc(msg, mp1, mp2);
        OnDrag(mp1);
        return TRUE;
    case WM_BUTTON1UP:
        if (dragging) {
            // The flag is cleared before the capture is released, so a mouse message caused by the
            // release finds no drag. The capture is given up only if it is still this window's.
            dragging = 0;
            if (pm::QueryCapture() == hwnd) pm::SetCapture(0);
        }
        return TRUE;
    case WM_BUTTON1DBLCLK:
        Notify(LN_ENTER);
        return TRUE;
    case WM_CHAR:
        return OnChar(mp1, mp2);
    case WM_PAINT:
        Paint();
        return 0;
    default:
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}

// Only the frame round the current row depends on the focus, so that row alone is repainted, and
// not at all when it is scrolled out of view.
void KVLISTBOX::OnFocus(bool gained) {
    hasFocus = gained ? 1 : 0;
    RECTL r;
    if (RowRect(currentRow, &r)) Invalidate(&r, FALSE);
    Notify(gained ? LN_SETFOCUS : LN_KILLFOCUS);
}

void KVLISTBOX::OnScroll(MPARAM mp2) {
    switch (pm::HiUShort(mp2)) {
    case SB_LINEUP: ScrollTo(topRow - 1); break;
    case SB_LINEDOWN: ScrollTo(topRow + 1); break;
    case SB_PAGEUP: ScrollTo(topRow - PageRows()); break;
    case SB_PAGEDOWN: ScrollTo(topRow + PageRows()); break;
    // The slider position is a row number already, because UpdateScrollBar sets the range in rows
    // from 1.
    case SB_SLIDERPOSITION: ScrollTo(pm::LoShort(mp2)); break;
    default: break;
    }
}

// The 1 taken off puts a row's lowest pixel in that row: at height 100 with rows of 20, y 80 is
// the first row shown and y 79 the second. The result may lie outside the list, so callers check
// or clamp it.
long KVLISTBOX::RowAt(POINTL at) const {
    return topRow + (WindowHeight(hwnd) - at.y - 1) / RowHeight();
}

void KVLISTBOX::MoveTo(long row, bool extend) {
    if (rowCount < 1) return;
    row = std::clamp(row, 1L, rowCount);
    if (!extend || !multiSelect) {
        SetCurrentRow(row);
        return;
    }
    long* first = KVLIST<long>::DataOf(selection.First());
    // The anchor is copied out before ClearSelection, which empties the list that holds it.
    long anchor = first ? *first : currentRow;
    ClearSelection();
    long step = row >= anchor ? 1 : -1;
    // The end is tested after selecting, so that a range of one row still selects it. From anchor
    // 3 to row 6 this selects 3, 4, 5 and 6, and 6 ends as the current row.
    for (long r = anchor;; r += step) {
        SelectRow(r);
        if (r == row) break;
    }
    // SelectRow does not scroll, so the range brings its end into view as SetCurrentRow does.
    long visible = VisibleRows();
    if (visible < 1) return;
    if (row < topRow) ScrollTo(row);
    else if (topRow < row - visible + 1) ScrollTo(row - visible + 1);
}

void KVLISTBOX::OnButtonDown(MPARAM mp1, MPARAM mp2) {
    SetFocus();
    long row = RowAt(pm::PointFromMP(mp1));
    // A click below the last row takes the focus but changes no selection and starts no drag.
    if (row < 1 || row > rowCount) return;
    USHORT keys = pm::HiUShort(mp2);
    // Ctrl adds the row to a multiple selection and returns before the capture, so it starts no
    // drag.
    if (keys & KC_CTRL) {
        SelectRow(row);
        return;
    }
    if ((keys & KC_SHIFT) && multiSelect) {
        // From the clicked row towards the anchor, the anchor last, so that
        // it ends as the current row.
        long anchor = row;
        if (long* first = KVLIST<long>::DataOf(selection.First())) anchor = *first;
        ClearSelection();
        long step = anchor >= row ? 1 : -1;
        for (long r = row;; r += step) {
            SelectRow(r);
            if (r == anchor) break;
        }
    } else {
        // A single selection has one row: Shift+click selects the clicked
        // row as a plain click does.
        SetCurrentRow(row);
    }
    // Held and moved, the selection follows the pointer.
    if (pm::SetCapture(hwnd)) dragging = 1;
    // Without the capture there is merely no dragging, so the error it may have left is dropped.
    pm::DiscardLastError();
}

void KVLISTBOX::OnDrag(MPARAM mp1) {
    if (!dragging) return;
    // Another window has taken the capture, so the drag ends although no button release arrived
    // here.
    if (pm::QueryCapture() != hwnd) {
        dragging = 0;
        return;
    }
    POINTL at = pm::PointFromMP(mp1);
    long row;
    if (at.y >= WindowHeight(hwnd)) row = topRow - 1;
    else if (at.y < 0) row = topRow + std::max(VisibleRows(), 1L);
    else row = RowAt(at);
    // The upper bound stays at 1 or more, which keeps the clamp valid if the list is emptied
    // during a drag.
    row = std::clamp(row, 1L, std::max(rowCount, 1L));
    if (!multiSelect) {
        if (row != currentRow) SetCurrentRow(row);
        return;
    }
    MoveTo(row, true);
}

MRESULT KVLISTBOX::OnChar(MPARAM mp1, MPARAM mp2) {
    USHORT flags = pm::CharFlags(mp1);
    if (flags & KC_VIRTUALKEY) {
        if (flags & KC_KEYUP) return KVWINDOW::WndProc(WM_CHAR, mp1, mp2);
        bool ctrl = (flags & KC_CTRL) != 0;
        switch (pm::CharVKey(mp2)) {
        case VK_NEWLINE:
        case VK_ENTER:
            Notify(LN_ENTER);
            return TRUE;
        case VK_PAGEUP:
            if (ctrl) {
                SetCurrentRow(1);
            } else {
                // View and current row move by the same amount, so away from the ends the row
                // keeps its place: top 11 and current 13 with 5 to a page become 6 and 8.
                ScrollTo(topRow - PageRows());
                SetCurrentRow(currentRow - PageRows());
            }
            return TRUE;
        case VK_PAGEDOWN:
            if (ctrl) {
                SetCurrentRow(rowCount);
            } else {
                ScrollTo(topRow + PageRows());
                SetCurrentRow(currentRow + PageRows());
            }
            return TRUE;
        case VK_UP:
        case VK_DOWN: {
            // With nothing selected, the first arrow selects the current row
            // where it is.
            long step = !selection.First() ? 0 : pm::CharVKey(mp2) == VK_UP ? -1 : 1;
            bool extend = (flags & KC_SHIFT) != 0;
            // The step may lead to row 0 or past the end; MoveTo clamps it, so the arrows stop at
            // the first and last rows.
            MoveTo(currentRow + step, extend);
            return TRUE;
        }
        case VK_HOME:
        case VK_END:
            MoveTo(pm::CharVKey(mp2) == VK_HOME ? 1 : rowCount, (flags & KC_SHIFT) != 0);
            return TRUE;
        default:
            return KVWINDOW::WndProc(WM_CHAR, mp1, mp2);
        }
    }
    if (!(flags & KC_CHAR) || (flags & KC_ALT)) return KVWINDOW::WndProc(WM_CHAR, mp1, mp2);
    if (flags & KC_KEYUP) return TRUE;
    // Type-ahead: the next row whose first visible column begins with the
    // character, wrapping round.
    std::string typed = pm::EncodeUtf8(std::u32string(1, static_cast<char32_t>(pm::CharCode(mp2))));
    // The search starts after the current row, so pressing the same key again walks through the
    // matching rows and comes back to the first.
    long column = 0, row = currentRow;
    if (GetDisplayColumn(&column) != 0 || FindRow(typed.c_str(), column, KVLB_FIND_PREFIX, &row) != 0) {
        ClearError();   // a key has nobody to tell
        return TRUE;
    }
    // Without a match the selection stays as it is.
    if (row != 0) SetCurrentRow(row);
    return TRUE;
}
