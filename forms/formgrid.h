// The spreadsheet view of a form KVFORMGRID: one row per record of the
// form's record source, one column per eligible control of its Detail
// section, a header row of the controls' names, a record-selector column
// and, after the last record, the row of a new record.  It is the form's
// view 2 and the datasheet of tables and queries.  Layer: forms.
//
// Geometry (pixels, top-down from the view's top-left corner, r the row
// height): the header row is y 0 to r-1, data row i shows record
// firstShown + i at y (i+1)r to (i+2)r-1; the selector column is x 0 to 23;
// column k starts at 24 plus the widths of the columns before it, less
// those left of firstColumn.
//
// Only the rows that meet the update rectangle are painted.  Where every
// column painted shows a column of the record source, their values come
// from one batch read of those records, which leaves the cursor on the
// current record; otherwise (a calculated or unbound column in view) the
// cursor moves to the first of them, steps once per further row, and goes
// back to the current record.  The current
// record's cell is edited in its column's editor (the control's spreadsheet
// window); cells are checked as form view checks a control, and the record
// is written back when the current record changes.
//
// Columns scroll sideways a whole column at a time; a column border in the
// header row is dragged to size the column; dragging in the selector column
// selects records, scrolling the view when the pointer leaves it.
//
// Each column's editor follows its control's kind: an entry field for text,
// multi-line text, spin buttons, group boxes and bitmaps (a bitmap cell
// refuses every change); a check box for toggle buttons, check boxes and
// radio buttons (Space or a click toggles it); a drop-down combo box over
// the control's row source for list and combo boxes (Alt+Down drops the
// list, typing selects the first row it begins, Up and Down move in the
// dropped list).  The cell's value is the check state ("1" or "0") or the
// selected row's bound column.
//
// Cut, Copy and Paste: entry fields and combo boxes take the clipboard
// themselves; check kinds, list boxes and spin buttons exchange their whole
// text with it; a bitmap cell does nothing.
#pragma once

#include <vector>

#include "foundation/window.h"

class KVFORM;
class KVFORMCTL;

class KVFORMGRID : public KVWINDOW {
public:
    // ---- Columns --------------------------------------------------------------------
    // The column controls in order: text, multi-line text, list box, combo
    // box, spin button, group box and bitmap controls of the first Detail
    // section, and toggle buttons, check boxes and radio buttons outside an
    // option group.
    std::vector<KVFORMCTL*> Columns() const;
    long ColumnCount() const { return static_cast<long>(Columns().size()); }
    // A column's width (its Spreadsheet column width, 128 when unset) and
    // offset from the view's left edge.
    static long ColumnWidth(const KVFORMCTL* control);
    long ColumnOffset(long column) const;
    // The index of a control's column; -1 when it is none.
    long ColumnIndex(const KVFORMCTL* control) const;

    // ---- The window -------------------------------------------------------------------
    // Makes the view as a child of the form's client filling it, with its
    // editors, and goes to record 1, column 0.
    long Create(KVFORM* form);
    // Places the view over the client again.
    long Layout();
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    long Paint();
    // The rows considered (the last may be cut off by the bottom edge).
    long RowsConsidered() const;
    long MeasureRowHeight();
    long PositionEditor();
    long ScrollToRecord(long record);
    long UpdateVertScroll();
    // Makes column k the leftmost one shown, moving the pixels already drawn.
    long ScrollToColumn(long k);
    long UpdateHorzScroll();
    // Accelerator table 102 on the form's frame while a cell is edited, 103
    // while records are selected.
    void SetAccelerators();
    // Repaints the selected rows and selects nothing.
    void ClearSelection();
    bool IsSelected(long record) const;

    // ---- Editing ---------------------------------------------------------------------
    // Makes every column's editor, hidden, as a child of the view; the
    // first failure ends it.  A list whose rows cannot be had stays empty
    // (the user is told), as in form view.
    long CreateEditors();
    // Fills a column's editor from its spreadsheet value without counting
    // as an edit: a bitmap shows "Bitmap", a check kind is checked while the
    // value as a whole number is not 0, the others get the edit form (the
    // Format's when the control is read-only) with the whole text selected.
    long LoadEditor(KVFORMCTL* control);
    // The current cell's editor changed: the Begin event, the record lock.
    long StartEdit();
    // Checks and stores the current cell's text: Allow null, the
    // validation rule, Before update; a refusal is shown and returns 810.
    long CommitCell();
    // Writes the current record back when it was modified.
    long UpdateRecord();
    // The one way to move the current cell: commits it, writes the record
    // when the record changes, loads the new record's values.
    long GotoCell(long record, long column);
    // Deletes the selected records, or the current one, after Before
    // delete and the question.
    long DeleteRecords();
    // The SetValue action in this view: the named control's column current,
    // its value set as though typed.
    long SetControlValue(const char* controlName, const char* text);
    // Reads the record count again, keeps the current record when it is
    // still there, and repaints.
    long Refresh();
    // Runs a command of the view; false when it is not one.
    bool Command(unsigned short command);
    // The Find candidates in this view: the current column, or every column.
    long MatchRecord(long record, KVFORMCTL** found, long* cmp);

    KVFORM* form = nullptr;
    long recordCount = 0;
    long cellModified = 0;
    long rowHeight = 0;
    long firstColumn = 0;
    long currentColumn = 0;
    long loadingEditor = 0;
    // Mouse drags: a column border being sized, records being selected.
    long resizing = 0;
    long selecting = 0;
    long resizeX = 0;
    long resizeMinX = 0;
    long resizeMaxX = 0;
    KVFORMCTL* resizeColumn = nullptr;

private:
    long ViewWidth() const;
    long ViewHeight() const;
    // The record of the data row at top-down y (t for the first data row).
    long RecordAt(long y) const;
    // Inverts the drag line of a column being sized at resizeX.
    void DrawDragLine();
    // The column whose header border is within reach of x; null when none.
    KVFORMCTL* SizingColumnAt(long x) const;
    MRESULT ButtonDown(long x, long y, unsigned short flags);
    MRESULT MouseMove(long x, long y);
    MRESULT ButtonUp();
    // Invalidates the rows of records a to b (either order).
    void InvalidateRecords(long a, long b);
    // Rectangles in window (bottom-up) coordinates of a top-down band.
    RECTL Band(long top, long bottom, long left, long right) const;
    KVFORMCTL* CurrentControl() const;
    // A control's value for record (the current one from its spreadsheet
    // value, the new row its Default value) into text.
    // read, when given, is the record's value of the control's column as a
    // batch read had it.
    long CellText(KVFORMCTL* control, long record, bool current, bool newRow, const KVSTRING* read, KVSTRING& text);
    // The source's column numbers of the columns a paint of area shows,
    // into readColumns_; false when a column there is not one of the
    // source's (it is evaluated on its own record instead).
    bool ReadColumns(const std::vector<KVFORMCTL*>& columns, const RECTL& area);
    // The clipboard commands without a record selection, by the current
    // column's kind.
    void CellClipboard(unsigned short command);
    // Draws one data cell's value by its control's kind in the cell's
    // rectangle (window coordinates); text is the value's shown form.
    void DrawCell(HPS hps, KVFORMCTL* control, const KVSTRING& text, const RECTL& cell, long top, long bottom,
                  long x, long width);
    static MRESULT EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    // What a paint reads in one go: the columns and, row after row, their
    // values; kept between paints so that scrolling allocates nothing new.
    std::vector<long> readColumns_;
    std::vector<KVSTRING> readValues_;
};
