// The query designer: a document window of the main client (window type
// 104) over one KVQUERY.  At the top the diagram (KVDIAGRAMWIN) with one
// table box (KVTABLELIST) per source and a line per join; below it a split
// bar (KVSPLITWIN) the user drags; then the prompt pane (KVPROMPTWIN) with
// the row captions and, inside it, the design grid (KVCOLUMNWIN): one grid
// column per grid column of the query, one row per property, then the
// criteria rows.  Layer: data; calls the query model (data/query.h), the
// parser, shell (the application object, the object store, window types,
// the toolbar) and foundation (windows, the combo box, drawing).
//
// Everything the user does changes the query model at once and marks the
// query changed; nothing reaches the data source before Run or Save.  The
// designer lives inside its query (query->designer); closing the window
// deletes the query and with it the designer.  While it is open a stored
// query's record holds the designer's shared lock.
//
// Files: queryd.cpp (the frame: creation, layout, title and menu checks,
// commands, the Add Table, Query Attributes and SQL Viewer dialogs, Run,
// Save As, Close), queryd_diagram.cpp (diagram and table boxes),
// queryd_grid.cpp (the design grid: rows, painting, editors and CommitCell,
// keyboard, mouse and scrolling; the split bar and the prompt pane).
//
// Coordinates: mouse positions and drawing are the window system's (y up
// from the bottom edge); the box places of the sources and the grid's rows
// count from the top, as the model stores them.
#pragma once

#include <cstdint>

#include "data/query.h"
#include "foundation/combobox.h"
#include "foundation/glist.h"
#include "foundation/window.h"

class KVQUERYDESIGNER;
class KVCOLUMNWIN;

// Commands and messages of the designer.
constexpr ULONG QDM_ADDSOURCE = WM_USER + 8;   // mp1 a table or query name (const char*)

// Dialog resources and their items.
constexpr ULONG DLG_ADDTABLE = 100;
constexpr ULONG DLG_SQLVIEWER = 104;
constexpr ULONG DLG_QUERYATTRIBUTES = 105;
constexpr ULONG DID_ADDTABLE_LIST = 101;
constexpr ULONG DID_SQLVIEWER_TEXT = 101;
constexpr ULONG DID_ATTR_DESCRIPTION = 102;
constexpr ULONG DID_ATTR_TABLE = 104;
constexpr ULONG DID_ATTR_DATABASE = 106;
constexpr ULONG DID_ATTR_UNIQUE = 107;
constexpr ULONG DID_ATTR_RESTRICT = 108;

// Pointers of the diagram while fields are dragged: a drop is possible /
// no drop here.
constexpr ULONG QUERY_POINTER_DROP = 98;
constexpr ULONG QUERY_POINTER_NODROP = 99;

// The pixel height of the grid's header strip.
constexpr long GRID_HEADER = 7;

// ---------------------------------------------------------------------------
// The diagram

class KVDIAGRAMWIN;

// One line of a table box: "*" or a field name, and its state.
class KVTABLELISTITEM {
public:
    KVSTRING text;
    long state = 0;   // 0 unmarked, 1 current, 2 marked
};

// The table box of one source: a frame with title bar, sizing border and a
// vertical scroll bar in the diagram's client; its client lists "*" and the
// source's fields.
class KVTABLELIST : public KVWINDOW {
public:
    KVTABLELIST() = default;
    // Destroys the box's frame and its items.
    ~KVTABLELIST() override;

    // Creates the box for source (a free place first when it has none).
    long Create(KVDIAGRAMWIN* diagram, KVQUERYSOURCE* source);
    // Appends an unmarked item; 99 out of memory.
    long AddItem(const char* text);
    // Scrolls so that item n is the first shown (clamped).
    void SetTopIndex(long n);
    // Makes item n the current one (clamped), unmarking the others.
    void SetCurrent(long n);
    void SelectItem(long n);
    void ClearSelection();
    void Paint();
    // The box whose client lies under a point of the diagram's client
    // (window coordinates of the diagram's client); null for none.
    KVTABLELIST* BoxAt(POINTL point);
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Writes the frame's place into the source unless the move-recording
    // guard is set; a change marks the query changed.
    void RecordPlace();
    // Asks and removes the source with its joins and columns (the Delete
    // key, Remove Table).  The box object goes with the source.
    void RemoveSource();
    // The item under a point of the box client (window coordinates); -1.
    long ItemAt(POINTL point) const;
    long VisibleRows() const;
    long MarkedCount() const;
    // The index of the item whose text equals name (case ignored); -1.
    long IndexOf(const char* name) const;
    // The frame's rectangle in the diagram client, top-down: left, top,
    // width, height.
    bool FrameRect(long& left, long& top, long& cx, long& cy) const;

    KVDIAGRAMWIN* diagram = nullptr;
    KVQUERYSOURCE* source = nullptr;
    KVLIST<KVTABLELISTITEM> items;
    long topIndex = 0;
    long currentIndex = 0;
    long itemHeight = 12;
    long dragging = 0;     // a drag with mouse button 3 is in progress
    long noRecord = 0;     // moves and sizes are not recorded (the diagram scrolls)
    HPOINTER dragPointer = 0;   // the pointer asked for last while dragging
};

// The diagram pane: the client of a frame with both scroll bars.
class KVDIAGRAMWIN : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    void Paint();
    // The four points of a join's line in the diagram client (window
    // coordinates); false when a box is missing.
    bool JoinLine(KVQUERYJOIN* join, POINTL points[4]);
    // The first join whose line passes within 2 pixels of the point.
    KVQUERYJOIN* HitTest(POINTL point);
    void UpdateScrollBars();
    long ScrollX(long offset);
    long ScrollY(long offset);
    // The box of a source; null when it has none.
    static KVTABLELIST* BoxOf(KVQUERYSOURCE* source) { return static_cast<KVTABLELIST*>(source->tableList); }
    // Makes a source's box (the designer creates one per source).
    long CreateBox(KVQUERYSOURCE* source);
    // Records every box's place (before saving).
    void RecordPlaces();
    // The client's height in pixels.
    long Height();

    KVQUERYDESIGNER* designer = nullptr;
    long xOffset = 0;   // 0 or negative: the content moved to the left
    long yOffset = 0;   // 0 or negative: the content moved up
};

// ---------------------------------------------------------------------------
// The split bar and the prompt pane

class KVSPLITWIN : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    KVQUERYDESIGNER* designer = nullptr;
    long dragging = 0;
    long lineY = 0;   // the tracking line's height in the designer (window coordinates)

private:
    // The pointer's place as a split position (from the designer's top),
    // clamped to 0 .. height - 6.
    long SplitFrom(MPARAM mp1);
};

class KVPROMPTWIN : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    void Paint();
    KVQUERYDESIGNER* designer = nullptr;
    long rowHeight = 16;
};

// ---------------------------------------------------------------------------
// The design grid

// The row numbers of a layout; -1 for an absent row.
struct KVGRIDROWS {
    long field = 0, table = -1, insertIn = -1, updateTo = -1, totals = -1, sort = -1, visible = -1, condition = -1;
};

class KVCOLUMNWIN : public KVWINDOW {
public:
    ~KVCOLUMNWIN() override;
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    // Creates the two editors inside the grid's client.
    long CreateEditors();
    KVGRIDROWS RowLayout() const;
    void Paint();
    // Moves the editor to a cell, loads and focuses it; commits nothing.
    long EditCell(KVQUERYCOLUMN* column, long row);
    // Stores the editor's text into the current cell; 0 or the status of a
    // refused text after its message.
    long CommitCell();
    long AddField(const char* field, const char* sourceName, KVQUERYCOLUMN* before);
    void DeleteSelected();
    void EnsureBlankColumn();
    // The grid column under a point of the client (window coordinates).
    KVQUERYCOLUMN* ColumnAt(POINTL point);
    void PlaceEditor();
    void UpdateScrollBars();
    void ScrollColumns(long n);
    void ScrollRows(long n);
    void DeselectAll();
    // The text a cell shows.
    KVSTRING CellText(KVQUERYCOLUMN* column, long row);
    // The grid columns in list order.
    KVQUERYCOLUMN* GridColumn(long index) const;
    long GridColumnCount() const;
    long IndexOf(KVQUERYCOLUMN* column) const;
    // The left edge of a column relative to the first visible one.
    long LeftOf(KVQUERYCOLUMN* column) const;
    long Width() const;
    long Height() const;
    // The highest criteria row number any grid column uses (0 for none).
    long HighestCriteria() const;
    long VisibleCriteriaRows() const;
    // The editor of a row: the entry field or the combo box.
    KVWINDOW* EditorOf(long row);
    // The entry field of the editor in use (the combo box's own entry).
    HWND EditorEntry() const;

    static MRESULT EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    KVQUERYDESIGNER* designer = nullptr;
    KVWINDOW entry;
    PFNWP entryProc = nullptr;
    KVCOMBOBOX combo;
    PFNWP comboEntryProc = nullptr;
    long firstColumn = 0;     // index among the grid columns of the leftmost shown
    long criteriaScroll = 0;
    long rowHeight = 16;
    KVQUERYCOLUMN* current = nullptr;
    long currentRow = 0;
    bool comboInUse = false;
    // Mouse tracking.
    long sizing = 0, selecting = 0, moving = 0;
    long startX = 0, lineX = 0, lowX = 0, highX = 0;
    long autoScroll = 0;   // -1 / +1 while a drag holds the pointer left / right of the grid
    KVQUERYCOLUMN* trackColumn = nullptr;   // sized / anchor / target

private:
    long CommitField(const KVSTRING& text);
    void MoveSelected();
    void Command(USHORT command);
    void ButtonDown(POINTL point);
    void MouseMove(POINTL point, MPARAM mp1, MPARAM mp2);
    void ButtonUp(POINTL point);
    // Scrolls a column when a selecting or moving drag leaves the grid
    // sideways, then every tenth of a second on the window system's timer
    // while the pointer stays out; x is clamped into the window.
    void AutoScroll(long& x);
    void StopAutoScroll();
    void InstallAccel(ULONG table);
};

// ---------------------------------------------------------------------------
// The designer

class KVQUERYDESIGNER : public KVWINDOW {
public:
    explicit KVQUERYDESIGNER(KVQUERY* q) : query(q) {}
    // Destroys the panes and the frame (the query is being deleted).
    ~KVQUERYDESIGNER() override;

    long Create();
    long Layout();
    long SetTitle();
    long UpdateMenu();
    long EditAttributes(long kind);
    long EditSQL();
    // Save As: the answer of the name dialog goes to answer.
    long SaveAs(long& answer);
    // Destroys the frame, releases the record lock and deletes the query
    // with this designer.  0.
    long Close();
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    // Opens the select query's datasheet (the Spreadsheet command).
    void OpenSpreadsheet();
    void Run();
    void AddTable();
    long Save();
    // Creates the boxes of every source that has none.
    long CreateBoxes();

    KVQUERY* query;
    KVDIAGRAMWIN diagram;
    KVSPLITWIN splitBar;
    KVPROMPTWIN prompt;
    KVCOLUMNWIN grid;
    long splitPos = -1;
    long captionWidth = 64;   // width of "Update To:" + 8

private:
    MRESULT OnClose();
    void DestroyWindows();
};

// Installs the designer as the query's design hook.
void RegisterQueryDesigner();

// The datasheet of a select query, opened by Run and Spreadsheet; the forms
// module fills it in (it takes the query over: the designer's window goes,
// the query lives on with its datasheet).  Without one the command says
// that query datasheets are not available.
using KVQUERYVIEWER = long (*)(KVQUERY* query);
void SetQueryViewer(KVQUERYVIEWER viewer);
