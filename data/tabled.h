// The table designer: a document window (window type 103) whose notebook
// holds the pages "Columns" (a grid of column definitions with an attribute
// pane), "Keys" (a grid of key segments) and "Table" (the kind of data
// source and the description).  Saving rebuilds the table model from the
// pages (UpdateTable), checks it, and hands it to KVTABLE::SaveAll.  Layer:
// data; calls the table model (table.h), shell (the application object, the
// object store, window types) and foundation (grid, notebook, windows).
//
// The designer lives as long as its table (the table owns it); closing the
// window deletes the table and with it the designer.  While it is open a
// stored table's record holds the designer's shared lock.
//
// Commands of menu 103 reach the designer's client: 113 Close, 182 Save,
// 183 Save As, 193 Spreadsheet; the application's commands go on to the
// database window; every other command goes to the page on top, whose grid
// handles editing and moving.
#pragma once

#include "data/table.h"
#include "foundation/grid.h"
#include "foundation/notebook.h"
#include "foundation/window.h"

class KVTABLEDESIGNER;

// The grid columns of the Columns page and the Keys page, by index.
enum TABLECOLUMNCELL : long {
    TABLECELL_NAME = 0,
    TABLECELL_TYPE,
    TABLECELL_DESCRIPTION,
    TABLECELL_LENGTH,
    TABLECELL_FORMAT,
    TABLECELL_DECIMALS,
    TABLECELL_DEFAULT,
    TABLECELL_NULLABLE,
    TABLECELL_RULE,
    TABLECELL_TEXT,
    TABLECELL_COUNT
};
enum TABLEKEYCELL : long { KEYCELL_NAME = 0, KEYCELL_TYPE, KEYCELL_COLUMN, KEYCELL_DESCENDING, KEYCELL_COUNT };

// The Field Type code of a memo row (stored as text of length 0).
constexpr long TABLE_TYPE_MEMO = 5;

// The Table page: data-source kind and description.
class KVTABLEDPAGE1 : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    long Create(KVTABLEDESIGNER* designer, KVTABLE* table);
    // Focuses the focus control and installs accelerator table 102 on the
    // active document frame.
    long SetFocus();
    // The connect string of the checked button; null when none is checked.
    const char* CheckedSource() const;

    unsigned long pageId = 0;
    KVTABLEDESIGNER* designer = nullptr;
    KVTABLE* table = nullptr;
    KVWINDOW descriptionLabel;
    KVWINDOW description;        // multi-line entry, 128 characters
    KVWINDOW group;              // "Database Type"
    KVWINDOW radios[3];          // "dBASE", "DB2/2", "Oracle"
    KVWINDOW* focusControl = nullptr;
    long changed = 0;            // set by every edit here; cleared by a successful save

private:
    // Places the controls in units of the font's height (positions are
    // from the page's top, so they are set again whenever it is sized).
    void Layout();
    void Paint();
    long unit = 16;              // the layout unit: the font's height + 4
};

// The Columns page.
class KVTABLEDPAGE2 : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    long Create(KVTABLEDESIGNER* designer, KVTABLE* table);
    // Shows the attribute lines that fit the row's type (and fills in its
    // defaults): the algorithm of the current cell's move.
    void CellChanged(long row);

    unsigned long pageId = 0;
    KVTABLEDESIGNER* designer = nullptr;
    KVTABLE* table = nullptr;
    KVGRID grid;
};

// The Keys page.
class KVTABLEDPAGE3 : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    long Create(KVTABLEDESIGNER* designer, KVTABLE* table);
    // The Column choices again from the Columns grid's named rows.
    long RebuildChoices();

    unsigned long pageId = 0;
    KVTABLEDESIGNER* designer = nullptr;
    KVTABLE* table = nullptr;
    KVGRID grid;
};

class KVTABLEDESIGNER : public KVWINDOW {
public:
    explicit KVTABLEDESIGNER(KVTABLE* owner) : table(owner) {}
    // Destroys the frame and its pages (the table is being deleted).
    ~KVTABLEDESIGNER() override;

    // Creates and shows the design window on the table.  Virtual so that
    // a test can stand in for the window.
    virtual long Open(KVTABLE* table);
    // Rebuilds the table model from the pages, with the checks of each row.
    long UpdateTable();
    // Stores the table (a new table through SaveAs); 96 when the user
    // declined inside the store.
    long Save();
    // Asks for a name (dialog 101) and stores the table under it; result is
    // the button that ended the name dialog.
    long SaveAs(long* result);
    // Destroys the window, releases the design lock and deletes the table
    // (and with it this object).  0.
    long Close();
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // The changed flag of the Table page or either grid's modified flag.
    bool Changed() const;

    KVTABLE* table;
    KVNOTEBOOK notebook;
    KVTABLEDPAGE1 page1;   // Table
    KVTABLEDPAGE2 page2;   // Columns
    KVTABLEDPAGE3 page3;   // Keys

private:
    // Commits both grids' edits; a refusal turns to that grid's page.
    long CommitGrids();
    // The WM_CLOSE rules: 0 when the designer was closed.
    MRESULT OnClose();
    void ViewData();
    // After a successful save: flags cleared.
    void Saved();
    // Turns to the page of a check that failed, makes its cell current and
    // records the message.
    long CheckFailed(KVTABLEDPAGE2* columns, KVTABLEDPAGE3* keys, long row, long column, const char* message);
    void DestroyWindows();
};

// Cell validators of the Columns grid: a whole number (other text reads 0)
// from 1 to 254 / from 0 to 15.
long ValidateColumnLength(KVSTRING& value);
long ValidateDecimalPlaces(KVSTRING& value);

// The datasheet of a table, opened by the designer's Spreadsheet command;
// the forms module fills it in.  Without one the command says that table
// datasheets are not available.
using KVTABLEVIEWER = long (*)(KVDATABASE* database, const char* tableName);
void SetTableViewer(KVTABLEVIEWER viewer);
