// The editable grid KVGRID: rows of text cells under titled columns, edited
// one cell at a time by a real control laid over the current cell (an entry
// field, a check box or a combo box, one per column), with columns that may
// instead be shown one per line in an attribute pane below the rows, as
// properties of the current row.  The macro designer, the table designer's
// column and key pages and the form designer's sorting window are built on
// it.  Layer: foundation; calls platform/pm and platform/gpi.
//
// The owner (the grid's owner window) describes the columns before the
// window is created, sets rowTypeName and attrRows, creates the window in
// the program's class, fills the rows and reads them back.  It hears of the
// user's work by messages the grid sends it (WinSendMsg to QW_OWNER):
//
//   GRIDN_COLUMNWIDTH    0x1002  column index, new width   a column boundary was dragged
//   GRIDN_EDITCHANGE     0x1003  row, column               the current editor changed
//   GRIDN_CELLCOMMIT     0x1004  row, column               a changed value was stored;
//                                                          reply non-zero puts the old text back
//   GRIDN_QUERYDELETEROW 0x1005  row, 0                    before a row is deleted;
//                                                          reply non-zero keeps it
//   GRIDN_CELLCHANGE     0x1006  row, column               the current cell was set
//   GRIDN_ROWSMOVED      0x1007  0, 0                      selected rows were dragged
//
// In reply to any of them the owner may destroy the grid's window, delete
// the grid or change its rows: the grid then stops what it was doing, and
// finds rows again by their index.
//
// The owner passes its menu and accelerator commands on to the grid
// (WM_COMMAND, ids of foundation/commands.h): Cut, Copy, Paste, Delete,
// Undo, Select All, Insert Row, Delete Row and the navigation commands into
// which the editors turn their keys (KVGRID::EntryProc).  After each paint
// of its rows the grid installs accelerator table 102 (editing) or 103 (rows
// selected) on its frame while that frame is the active document frame.
//
// Rows are numbered from 0 and always end with enough empty rows to fill the
// rows pane, so that there is always a row to type into; GetRow past the
// owner's rows gives empty values, and RemoveTrailingEmptyRows drops them.
// Whole rows travel through the clipboard under the private format named
// rowTypeName: for each selected row, each cell (every column, hidden ones
// included) followed by the byte 0xFF, and a terminating NUL.
//
// Files: grid.cpp (the model, the editors, keys, commands and the owner
// protocol), gridpane.cpp (the panes, painting, mouse, scrolling, row moves
// and the clipboard).
#pragma once

#include "foundation/datatype.h"
#include "foundation/glist.h"
#include "foundation/window.h"
#include "platform/pm/pmmsg.h"

class KVGRID;

// ---- Messages to the owner --------------------------------------------------
constexpr ULONG GRIDN_COLUMNWIDTH = WM_USER + 2;
constexpr ULONG GRIDN_EDITCHANGE = WM_USER + 3;
constexpr ULONG GRIDN_CELLCOMMIT = WM_USER + 4;
constexpr ULONG GRIDN_QUERYDELETEROW = WM_USER + 5;
constexpr ULONG GRIDN_CELLCHANGE = WM_USER + 6;
constexpr ULONG GRIDN_ROWSMOVED = WM_USER + 7;

// ---- Editor kinds (the numbers of the form controls' kinds) --------------------
constexpr long GRID_EDITOR_ENTRY = 2;
constexpr long GRID_EDITOR_CHECKBOX = 5;
constexpr long GRID_EDITOR_COMBOBOX = 8;

// Width of the row header strip at the left of the rows pane, in pixels.
constexpr long GRID_HEADER_WIDTH = 24;
// The narrowest a column can be dragged, in pixels.
constexpr long GRID_MIN_COLUMN_WIDTH = 15;

// A column's check of a value about to be stored: it may change the text;
// non-zero refuses the value (the status is the error it recorded).
using KVGRIDVALIDATOR = long (*)(KVSTRING& text);

// One column.
class KVGRIDCOL {
public:
    KVGRIDCOL() = default;
    // Deletes the editor object (and with it its window, if any is left).
    ~KVGRIDCOL();
    KVGRIDCOL(const KVGRIDCOL&) = delete;
    KVGRIDCOL& operator=(const KVGRIDCOL&) = delete;

    KVSTRING title;             // the title; also how the owner finds the column (case ignored)
    long maxLength = 0;         // text limit of the editor
    long allowEmpty = 0;        // 0: an empty value is refused on commit
    long drawFlags = 0;         // DT_ alignment of the painted text (0: left)
    KVSTRING choices;           // ';'-list of a combo-box column's choices
    long listColumns = 1;       // items per choice row: 1 plain, 2 label and value
    long boundColumn = 0;       // item (from 1) of a choice row stored in the cell; 0: shown as stored
    long limitToList = 0;       // non-zero: a non-empty value must be a row of the list
    long x = 0;                 // left edge in the rows pane (set by the layout)
    long width = 0;             // pixels
    KVWINDOW* editor = nullptr; // the editor object, owned
    long editorKind = GRID_EDITOR_ENTRY;   // GRID_EDITOR_*
    long attributePane = 0;     // non-zero: shown in the attribute pane
    long visible = 1;           // 0: hidden
    KVSTRING description;       // kept for the owner; not shown
    KVGRIDVALIDATOR validator = nullptr;   // optional check before a value is stored
    PFNWP oldEditorProc = nullptr;         // the editor's procedure before KVGRID::EntryProc
};

// One row: a cell per column, the owner's data word and the selection flag.
class KVGRIDROW {
public:
    // A row of count empty cells (cells stays null when that fails).
    explicit KVGRIDROW(long count);
    ~KVGRIDROW();
    KVGRIDROW(const KVGRIDROW&) = delete;
    KVGRIDROW& operator=(const KVGRIDROW&) = delete;

    // Whether every cell is empty.
    bool IsEmpty() const;

    KVSTRING* cells = nullptr;  // one per column of the grid when the row was made
    long cellCount = 0;
    long data = 0;              // the owner's; the grid only keeps it
    long selected = 0;          // row selection flag
};

// The rows pane: the column titles, the row header strip and the rows.
class KVGRIDROWWIN : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Paints the pane, then moves to the current cell on the first paint,
    // places the editor and installs the accelerator table.
    long Paint();
    // Forgets a drag in progress, as the pane's window is made or destroyed
    // (the mouse capture goes with the window).
    void EndTracking();

    KVGRID* grid = nullptr;     // the owning grid
    long topRow = 0;            // first row shown below the title row
    long resizing = 0;          // a column boundary is being dragged
    long selectingRows = 0;     // rows are being selected in the header strip
    long movingRows = 0;        // selected rows are being dragged
    long trackPos = 0;          // x of the resize line or y of the insertion line (pane, y upwards)
    long trackMin = 0;          // smallest x of the resize line
    long trackMax = 0;          // largest x of the resize line
    KVGRIDCOL* resizeColumn = nullptr;   // the column being resized

private:
    MRESULT OnButtonDown(POINTL pt, USHORT keys);
    MRESULT OnMouseMove(POINTL pt);
    MRESULT OnButtonUp();
    MRESULT OnClick(POINTL pt);
    // The row under a pane y (may lie past the end); the column boundary
    // near an x of the title row (null when none) and whether it is the
    // right edge of that column.
    long RowAt(long y, long height) const;
    KVGRIDCOL* BoundaryAt(long x) const;
    // Scrolls by a row while the pointer is held above or below the rows;
    // returns y kept within them.
    long AutoScroll(long y, long height);
    // The insertion line of a row move (three pixels thick) and the resize line.
    void InvertInsertionLine();
    void InvertResizeLine();
};

// The attribute pane: one line per visible attribute-pane column, showing
// the current row's cells.
class KVGRIDATTRWIN : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    long Paint();

    KVGRID* grid = nullptr;
};

class KVGRID : public KVWINDOW {
public:
    KVGRID();
    // Destroys the window with its panes, scroll bar and editors, and deletes
    // every row and column.
    ~KVGRID() override;

    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    // ---- Describing and filling ------------------------------------------------
    // Appends a column (before the window is created: WM_CREATE makes the
    // editors).  99 out of memory.
    long AddColumn(const char* title, long maxLength, long allowEmpty, long drawFlags,
                   const char* choices, long listColumns, long boundColumn, long limitToList,
                   long width, long editorKind, long attributePane, long visible,
                   const char* description, KVGRIDVALIDATOR validator);
    // Appends a row: cell i takes the text of values[i] for i below count
    // and the column count.  99 out of memory.
    long AddRow(KVSTRING* const* values, long count, long data);
    // values[i] receives the text of cell i through its own setter; values
    // beyond the column count are emptied; *data (when given) the row's data
    // word.  200 ("End of file reached.") past the last row.
    long GetRow(long row, KVSTRING* const* values, long count, long* data);
    // Sets the row's data word; 200 when there is no such row.
    long SetRowData(long row, long data);
    // The cell's text; empty with status 0 when there is no such cell.
    long GetCell(long row, long column, KVSTRING& out);
    // Stores text (no repaint, not counted as a change); nothing when there
    // is no such cell.
    long SetCell(long row, long column, const char* text);
    long IsModified() const { return modified; }
    void SetModified(long flag) { modified = flag ? 1 : 0; }
    long IsRowSelected(long row) const;
    long AnyRowSelected() const;
    // Deletes every row whose cells are all empty / the empty rows from the
    // end back to the last row with a value.  The current row keeps to its
    // row (when that goes, to the row taking its place); a row with an edit
    // pending is not empty.  0.
    long RemoveEmptyRows();
    long RemoveTrailingEmptyRows();
    // Replaces the choices of the column with that title and reloads its
    // combo box's list.
    long SetColumnChoices(const char* title, const char* newChoices);
    // Shows or hides the column with that title.  0.
    long ShowColumn(const char* title, long flag);

    // ---- The current cell and its editor ---------------------------------------
    // Commits the edit, then makes the cell current (row and column clamped
    // to the grid), scrolls it into view, loads and focuses its editor and
    // tells the owner (GRIDN_CELLCHANGE).  A refused commit leaves everything
    // where it was: 0 is returned and the refusal stays in the error state.
    long SetCurrentCell(long row, long column);
    // Checks and stores the edited value of the current cell (nothing unless
    // it was changed): an empty value where none is allowed, a value not in
    // a limited list, or one the column's validator refuses is shown in a box
    // and its error returned (810 or the validator's), the editor keeping the
    // text.  A value that differs from the cell is stored and the owner told
    // (GRIDN_CELLCOMMIT), who may put the old text back.
    long CommitEdit();
    // Loads the current cell into its editor (its whole text selected).
    long LoadEditor();
    // Places, shows or hides the current column's editor.
    long PlaceEditor();
    // Gives the current column's editor the focus.
    long FocusEditor();

    // ---- Rows -------------------------------------------------------------------------
    // Inserts an empty row before the first selected row, else before the
    // current row, which keeps its data.  99 out of memory.
    long InsertRow();
    // Deletes the selected rows (the current row when none is selected),
    // each unless the owner refuses it (GRIDN_QUERYDELETEROW), then moves to
    // the current row's new place.  A pending edit is dropped when its own
    // row is deleted, so that it never lands in the row that moves into that
    // place, and committed into its row otherwise (a row the owner keeps
    // included); a refused commit of an unselected row stops the deletion
    // with its error.
    long DeleteSelectedRows();
    void ClearRowSelection();
    // Rows min(a, b) .. max(a, b) selected, all others not.
    long SelectRowRange(long a, long b);
    // Makes row the top row of the rows pane (kept within the rows).
    long ScrollRowsTo(long row);
    // Moves the first run of selected rows to just before target; nothing
    // when target does not exist, is selected, or follows a selected row.
    long MoveSelectedRows(long target);
    // Appends empty rows until enough of them end the list to fill the
    // rows pane.
    long FillEmptyRows();

    // ---- Layout -------------------------------------------------------------------------
    // x of every column in the rows pane; the last visible one stretched to
    // the pane's right edge.  Repaints the rows pane.
    long LayoutColumns();
    // Width of the attribute pane's name column in the space's font.
    long MeasureAttrNames(HPS hps);

    // The exported subclass procedure of every editor: turns navigation keys
    // into WM_COMMAND to the grid.
    static MRESULT EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    KVLIST<KVGRIDCOL> columns;  // in display order
    KVLIST<KVGRIDROW> rows;     // numbered from 0
    long editorChanged = 0;     // the user changed the editor since it was loaded
    long rowHeight = 0;         // pixels per row: the font's maximum baseline extent + 4
    long attrNameWidth = 0;     // x at which the attribute pane's values begin
    long currentColumn = 0;     // index into columns
    long currentRow = 0;
    long lastRowsColumn = 0;    // the last current column of the rows pane (target of F2)
    long loadingEditor = 0;     // set while the grid itself writes into an editor
    long placePending = 1;      // until the first paint of the rows pane moved to the current cell
    long modified = 0;          // the user changed the grid; only the owner clears it
    KVWINDOW scrollBar;         // vertical scroll bar of the rows pane
    KVSTRING rowTypeName;       // clipboard format of the rows; empty: none
    KVGRIDROWWIN rowsPane;
    KVGRIDATTRWIN attrPane;
    long attrRows = 0;          // lines of the attribute pane, set before the first WM_SIZE; 0: none

private:
    friend class KVGRIDROWWIN;
    friend class KVGRIDATTRWIN;

    KVLIST<KVWINDOW> retiredEditors;   // editors of a destroyed window, deleted once their windows are gone

    // Whether the grid is still there after a message to its owner, who may
    // destroy the window or delete the grid in its reply.  An operation that
    // goes on after telling the owner something keeps a Watch on its stack
    // and stops when it is no longer Alive (the records KVWINDOW::Destroy
    // keeps for a window deleted in its own WM_DESTROY work alike).  Watches
    // nest; the grid's WM_DESTROY crosses out every one (a window made again
    // later does not bring them back), and its destructor forgets them, so
    // that a watch never touches a deleted grid.
    class Watch {
    public:
        explicit Watch(KVGRID* watched) : grid(watched), outer(watched->watches) { watched->watches = this; }
        ~Watch() {
            if (grid) grid->watches = outer;
        }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        bool Alive() const { return alive; }

    private:
        friend class KVGRID;
        KVGRID* grid;       // null once the grid is deleted
        Watch* outer;       // the watch of the operation that called this one
        bool alive = true;  // false once the grid's window is destroyed
    };
    Watch* watches = nullptr;   // the innermost watch
    // Crosses out every watch; forget: the grid is being deleted as well.
    void EndWatches(bool forget);

    long OnCreate();
    long CreateEditor(KVGRIDCOL* column);
    void OnDestroy();
    void OnSize(long cx, long cy);
    MRESULT OnControl(USHORT id, USHORT code);
    void OnVScroll(USHORT command, SHORT position);
    MRESULT OnCommand(USHORT command);
    // The navigation commands.
    void NextColumn();
    void PreviousColumn();
    void SwitchPane();
    // Clipboard commands.
    void CopyRows(bool cutting);
    void PasteRows();
    // An editor message to the current column's editor window (its entry
    // field for a combo box); the reply.
    MRESULT SendToEditor(ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0);

    // Helpers.
    KVGRIDROW* Row(long index) const { return rows.At(index); }
    KVGRIDCOL* Column(long index) const { return columns.At(index); }
    KVGRIDCOL* CurrentColumn() const { return columns.At(currentColumn); }
    KVGRIDCOL* FindColumn(const char* title, long* index = nullptr) const;
    // The column whose editor (or the combo box's entry field) is hwnd.
    KVGRIDCOL* ColumnOfEditor(HWND hwnd) const;
    // The window of an editor that its keys reach: a combo box's entry field.
    static HWND EditorWindow(const KVGRIDCOL* column);
    bool InRowsPane(const KVGRIDCOL* column) const { return column && column->visible && !column->attributePane; }
    bool InAttrPane(const KVGRIDCOL* column) const { return column && column->visible && column->attributePane; }
    long FirstVisibleColumn(bool attrPaneColumns) const;
    long LastVisibleColumn(bool attrPaneColumns) const;
    long VisibleRows() const;      // rows pane height / rowHeight
    long PageRows() const;         // grid height / rowHeight - 1, at least 1
    long PaneHeight() const;       // height of the rows pane
    long PaneWidth() const;
    void HideEditors();
    // Scrolls the rows pane so that row is fully shown.
    void ScrollIntoView(long row);
    // Repaints a row's line of the rows pane (cells and header).
    void RepaintRow(long row);
    long MeasureRowHeight();
    long InsertRowAt(long index);
    // Whether RemoveEmptyRows may take the row node n at index; the current
    // row's index after removedAbove rows above it went, or it itself.
    bool RemovableEmptyRow(KVGLISTITEM* n, long index) const;
    void AfterEmptyRowsRemoved(long removedAbove, bool currentRemoved);
    // Installs the accelerator table that fits the selection on the grid's
    // frame while it is the active document frame.
    void InstallAccelerators();
    MRESULT Notify(ULONG msg, long mp1, long mp2);
};
