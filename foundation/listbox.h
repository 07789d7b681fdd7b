// KVLISTBOX, the program's own multi-column list box: rows from a row source
// (a table, query or select statement through a KVROWSOURCE, a ';'-separated
// value list, or the field names of a table or query), a single or multiple
// selection, a current row, and a bound column whose text is its value.  A
// window of the program's class with a vertical scroll bar child.  Layer:
// foundation; calls platform/pm and platform/gpi.
//
// The creator sets rowSourceType, rowSource, columnCount, columnWidths,
// boundColumn, transparent, borderStyle and multiSelect, then creates the
// window with KVWINDOW::Create or CreateChild (the combo box, the database
// window and form controls subclass it afterwards).  Rows count from 1;
// columns from 1 where an operation takes a column number, width-list and
// value-list items from 0.  Column widths are inches as decimal text, a
// width of 0 or less hiding its column; without widths the columns share
// the window's width.
//
// Mouse and keys: a click selects the row under the pointer and makes it
// current; Ctrl+click adds a row to a multiple selection (it never removes
// one); Shift+click in a multiple selection selects the rows from the
// clicked one to the first selected one.  Up and Down move the current row
// (the first press with nothing selected selects the current row where it
// is), Page Up and Page Down move by a page, with Ctrl to the first and last
// row; a typed character makes current the next row whose first visible
// column begins with it (case ignored, wrapping round); Newline and a
// double click report "entered".  Other keys go to the owner.
//
// The owner (QW_OWNER) hears WM_CONTROL ((id, code), the list box) with
// the codes of the window system's list box (platform/pm/listbox.h):
// LN_SELECT the selection changed (selected, all selected, cleared),
// LN_SETFOCUS, LN_KILLFOCUS, LN_SCROLL the top row changed, LN_ENTER.
//
// Colours: PP_FOREGROUNDCOLORINDEX (SYSCLR_WINDOWTEXT),
// PP_BACKGROUNDCOLORINDEX (SYSCLR_WINDOW), PP_BORDERCOLORINDEX
// (SYSCLR_BUTTONDARK); selected rows are inverted.  The font (its
// presentation parameter) sets the row height: its baseline extent + 2.
//
// Not handled yet: Home and End, Shift with the keys, dragging a selection,
// deselecting by Ctrl+click, horizontal scrolling.
#pragma once

#include "foundation/glist.h"
#include "foundation/window.h"

class KVROWSOURCE;

// Row source types.
constexpr long KVLB_SOURCE_QUERY = 0;    // a table, query or select statement
constexpr long KVLB_SOURCE_VALUES = 1;   // a ';'-separated value list
constexpr long KVLB_SOURCE_FIELDS = 2;   // the field names of a table or query

// FindRow modes (bits); without KVLB_FIND_ANYWHERE and KVLB_FIND_PREFIX the
// whole cell must equal the text.
constexpr long KVLB_FIND_ANYWHERE = 1;   // the text may occur anywhere in the cell
constexpr long KVLB_FIND_PREFIX = 2;     // the cell must begin with the text
constexpr long KVLB_FIND_CASE = 4;       // case matters (else ASCII letters match either case)

class KVLISTBOX : public KVWINDOW {
public:
    KVLISTBOX() = default;
    // Destroys the scroll bar, clears the selection and closes and deletes
    // the row source; the KVWINDOW part destroys the window.
    ~KVLISTBOX() override;

    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Null clears the selection; otherwise the first row whose bound column
    // equals the text (case ignored) becomes current and selected, and no
    // match clears the selection.
    long SetText(const char* text) override;
    // The bound column's text of the first selected row; "" without one.
    long GetText(KVSTRING& out) override;

    // WM_CREATE: the scroll bar, the row height, and the rows of the row
    // source set before the window existed.
    long OnCreate();
    // Stores the row source text and, once the window exists, loads the
    // rows: the list is emptied first (top and current row 1, no
    // selection); a type 0 source opens its record source (OpenRowSource)
    // and counts its records, a type 1 source counts its items, a type 2
    // source lists the names of the shown columns.  A failure is returned
    // and leaves the list empty without a row source.
    long SetRowSource(const char* text);
    // Makes row the top row, kept within 1 .. max(1, rowCount + 1 - visible
    // rows); a change repaints and tells the owner (LN_SCROLL).
    long ScrollTo(long row);
    // Makes row (kept within 1 .. rowCount) current and the only selected
    // row, scrolled into view when the window has room for a row.  Nothing
    // on an empty list.
    long SetCurrentRow(long row);
    // Selects row (a single selection loses its row first) and makes it
    // current; a change repaints and tells the owner (LN_SELECT).  A row
    // outside 1 .. rowCount: "Invalid row number.".
    long SelectRow(long row);
    // Appends row to the selection unless it is there; a row outside 1 ..
    // rowCount: "Invalid row number."; 99 out of memory.  Nothing is
    // repainted or told.
    long AddToSelection(long row);
    // 1 when row is selected, else 0.
    long IsSelected(long row) const;
    // Selects every row; when any was added, repaints and tells the owner once.
    long SelectAll();
    // Empties the selection; when it held any row, repaints and tells the owner.
    long ClearSelection();
    // A single selection: its row (0 when none), whatever `after` is; a
    // multiple selection: the smallest selected row above `after`, 0 when none.
    long GetNextSelected(long after, long* row) const;
    // The text of one cell (for a query, the value's stored text) into out,
    // emptied first.  A row outside 1 .. rowCount: "Invalid row number.";
    // a column the source lacks: "Invalid column number.".
    long GetCellText(long row, long column, KVSTRING& out);
    // Searches column (from 1) for text (mode: KVLB_FIND_* bits) in the rows
    // after *row (a negative start counts as 0), then from row 1 up to and
    // including the start row; *row becomes the first match, 0 for none.
    // A column the source lacks: "Invalid column number.".  A field list
    // ignores the column.
    long FindRow(const char* text, long column, long mode, long* row);
    // The first column whose width is above 0 (a field list: 1); without
    // one, "No visible columns in list box.".
    long GetDisplayColumn(long* column);

    long rowSourceType = KVLB_SOURCE_QUERY;
    KVSTRING rowSource;        // an object name or select statement, a value list, or the table or query whose fields are listed
    long columnCount = 0;      // below 1 counts as 1 (and is stored so when first used)
    KVSTRING reservedText;     // for the creator; the list box neither reads nor shows it
    KVSTRING columnWidths;     // ';'-separated widths in inches; empty: equal widths
    long boundColumn = 0;      // column (from 1) whose text is the value; below 1 acts as 1
    long transparent = 0;      // non-zero: the background is not filled
    long borderStyle = 1;      // BORDER_NONE, BORDER_PLAIN, BORDER_RAISED, BORDER_SUNKEN
    long multiSelect = 0;      // non-zero: a multiple selection
    KVLIST<long> selection;    // selected rows, in the order they were selected, none twice
    KVROWSOURCE* query = nullptr;   // the open record source of a type 0 source, owned; null otherwise
    long topRow = 1;           // first row shown
    long currentRow = 1;       // the row with the focus outline
    long rowHeight = 0;        // pixels per row
    KVSTRING fieldList;        // type 2: the field names, each followed by ';'
    long rowCount = 0;
    KVWINDOW scrollBar;        // the vertical scroll bar child
    long hasFocus = 0;         // non-zero while the list box has the input focus
    long dragging = 0;         // non-zero while button 1, pressed on a row, is held (the list box has the capture)

private:
    // The width list in use: columnWidths, or equal shares of the window.
    void WidthList(KVSTRING& out);
    // Pixel widths of the first columnCount width items (0: hidden).
    void ColumnPixels(long* widths, long count);
    // Rows that fit wholly into the window, and the rows a page moves by
    // (at least 1).
    long VisibleRows();
    long PageRows();
    long RowHeight() const { return rowHeight > 0 ? rowHeight : 1; }
    // The index (from 0) of a column number, and whether the source has it.
    long ColumnIndex(long column) const { return column > 1 ? column - 1 : 0; }
    long CheckColumn(long index) const;
    // The cell of a row, column index from 0, already checked; a query
    // moves to the row (moveTo) or on to the next record, 200 at the end of
    // its records.
    long ReadCell(long row, long index, bool moveTo, KVSTRING& out);
    void Paint();
    void PaintRows(HPS hps, long width, long fore, long back);
    void UpdateScrollBar();
    void PlaceScrollBar();
    void CloseQuery();
    void Notify(USHORT code);
    void OnButtonDown(MPARAM mp1, MPARAM mp2);
    // Button 1 held and moved: the selection follows the pointer, from the
    // anchor in a multiple selection; beyond the top or bottom the list
    // scrolls a row per movement.
    void OnDrag(MPARAM mp1);
    MRESULT OnChar(MPARAM mp1, MPARAM mp2);
    // The row under a window point, clamped to the rows.
    long RowAt(POINTL at) const;
    // Moves to row (clamped): with extend in a multiple selection, the rows
    // from the anchor (the first element of the selection, as for
    // Shift+click) to it are selected one by one in that order, so that the
    // anchor stays first and row ends current; otherwise SetCurrentRow.
    void MoveTo(long row, bool extend);
    void OnFocus(bool gained);
    void OnScroll(MPARAM mp2);
    // The rectangle of a shown row (window coordinates, exclusive right
    // and top); false when the row is not on view.
    bool RowRect(long row, RECTL* rect);
    long ScrollBarWidth() const;
};
