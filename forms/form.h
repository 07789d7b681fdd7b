// The form and report object KVFORM: one class for forms (object type 3),
// reports (type 4) and the datasheets of tables and queries.  It is at once
// a stored object (KVFORMOBJECT, shell/appobject.h) and the object of its
// own top-level window (KVWINDOW).  Layer: forms; calls shell, data and
// foundation.
//
// This header is the object as data: its stored attributes, how an empty
// form or report is made, its definition record, saving, opening in the
// designer, loading subforms, and the operations on its sections and
// controls (forms/section.h, forms/ctl.h).  The windows that show a form
// (form view, designer, print preview, printing) are reached through
// KVFORMVIEWS, which the modules that build them install; while none is
// installed their operations fail with a message saying so.
//
// The definition record (KVFORMREC, record type 3 or 4 of the application
// file).  Text fields, each followed by the byte 0xFF, numbers in their
// decimal edit form, an empty attribute an empty field:
//   1        the name
//   2..22    Description, Source, Title, the 17 events (FORM_EVENT_* order),
//            a reserved text
//   23..67   Default view, 3 reserved, VCR controls, Scroll bars, 2
//            reserved, Grid X, Grid Y, 7 reserved, Record selectors, Move
//            with owner, Left, Top, Width, Height, Section width, reserved
//            text, 5 reserved, reserved text, reserved number, Title bar,
//            System menu, Sizing border, Min button, Max button, the eight
//            designer view settings
//   68..74   print settings: default-printer flag, queue name, job
//            properties (hexadecimal, two characters a byte), left, right,
//            top, bottom margin (inches)
// then per section its 18 fields (forms/section.h), its control count and
// that many control records: the kind code and 65 fields (forms/ctl.h).
// Consecutive Detail sections (the copies of the continuous view) are
// stored as one.
//
// Reading checks a record before anything is built on it: the name (not
// blank, at most 64 characters, no control characters), the job properties
// (hexadecimal), the sections' kinds and order (as AddSection keeps them),
// each control count (digits only, and no more controls than the rest of
// the record can hold) and each control's kind and name.  A damaged record
// is refused with a message that names what is wrong; nothing is built.  A
// record cut short in the form's own fields or in its last section's fields
// reads with those fields empty; one cut inside the controls a count
// announces is damaged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/datatype.h"
#include "foundation/glist.h"
#include "foundation/button.h"
#include "foundation/window.h"
#include "forms/ctl.h"
#include "forms/formgrid.h"
#include "forms/print.h"
#include "forms/recordsource.h"
#include "forms/section.h"
#include "shell/appobject.h"

class KVFORM;

// The event properties of a form, in stored order.
enum FormEvent : int {
    FORM_EVENT_BEGININSERT,
    FORM_EVENT_BEFOREINSERT,
    FORM_EVENT_AFTERINSERT,
    FORM_EVENT_CANCELINSERT,
    FORM_EVENT_BEGINUPDATE,
    FORM_EVENT_BEFOREUPDATE,
    FORM_EVENT_AFTERUPDATE,
    FORM_EVENT_CANCELUPDATE,
    FORM_EVENT_BEFOREDELETE,
    FORM_EVENT_AFTERDELETE,
    FORM_EVENT_CANCELDELETE,
    FORM_EVENT_BEFORECURRENT,
    FORM_EVENT_AFTERCURRENT,
    FORM_EVENT_BEFOREOPEN,
    FORM_EVENT_AFTEROPEN,
    FORM_EVENT_BEFORECLOSE,
    FORM_EVENT_AFTERCLOSE,
    FORM_EVENT_COUNT
};

// The form's own fields of its record (through the margins).
constexpr int FORM_FIELD_COUNT = 74;
// The views (`view`, Default view).
constexpr long FORM_VIEW_SINGLE = 0;
constexpr long FORM_VIEW_CONTINUOUS = 1;
constexpr long FORM_VIEW_SPREADSHEET = 2;

// The windows that show forms and reports, installed by the modules that
// build them (SetFormViews).  Each returns 0 or the status of its failure,
// recorded in the error state.  Display, Preview and CreateDesigner take the
// form over when they succeed (its window deletes it when it closes); Print
// leaves it to the caller.
class KVFORMVIEWS {
public:
    virtual ~KVFORMVIEWS() = default;
    // The form's window in its current view, owned by the main client.
    virtual long Display(KVFORM* form) = 0;
    // The print preview of a report or form.
    virtual long Preview(KVFORM* form) = 0;
    // Prints the report; with ask set the Print dialog comes first (96 when
    // it is cancelled).
    virtual long Print(KVFORM* form, long ask) = 0;
    // The designer's window on the form (window type 105, or 106 for a
    // report).
    virtual long CreateDesigner(KVFORM* form) = 0;
};

// Installs the windows (null: none); the caller keeps them alive while set.
void SetFormViews(KVFORMVIEWS* views);
KVFORMVIEWS* FormViews();

class KVFORM : public KVFORMOBJECT, public KVWINDOW {
public:
    // Deletes every section (with its controls), destroys the form's frame
    // window when there is one, and leaves the open-object list.
    ~KVFORM() override;

    // ---- Making, reading and writing -----------------------------------------
    // An empty form (isReport 0) or report of the application file db, with
    // the defaults of a new one: VCR controls, Record selectors, the window
    // frame parts and the designer's field list, attributes, ruler, toolbox
    // and snap 1, Scroll bars 3, Move with owner 0, Grid X and Y 16, Name and
    // Title name.  An empty name gets the kind's next default name
    // ("Form3") and an empty Title.  A report gets the default print
    // settings.  The object joins the application's open objects (when an
    // application runs).  *out is null unless the status is 0.
    static long New(KVFORM** out, const char* name, long isReport, KVDATABASE* db);
    // A form or report built from its definition record (checked as the
    // header says); its view is its Default view; a report's queue details
    // are read again from the spooler, and a report whose queue is gone gets
    // the default print settings.  On failure nothing is left behind.
    static long Load(KVFORM** out, long isReport, const KVSTRING& record, KVDATABASE* db);
    // The definition record into record (its text replaced).
    long WriteDefinition(KVSTRING& record);
    // One control record (kind code and 65 fields) appended to record.
    long WriteControl(KVSTRING& record, KVFORMCTL* control);
    // Reads the control record at pos (advanced past it) into a new control
    // appended to section: 803 for a kind code that is no kind, 810 for a
    // name that is too long or holds control characters.
    // Fields missing at the end of the text read empty.
    long ReadControl(KVSTRING& record, long& pos, KVFORMSECTION* section, KVFORMCTL** out);
    // Stores the definition in the application file: a new record while
    // the object has no record number, else its record rewritten.  The
    // changed flag is the caller's.
    long Save();
    // Loads the forms (reports, for a report) that the subform controls
    // name, recursively.  One that cannot be loaded, or that is already
    // being loaded further up (a form that shows itself), is skipped and the
    // control stays without a subform; always 0.
    long LoadSubforms();

    // ---- KVAPPOBJECT -----------------------------------------------------------
    // Takes the shared design lock on the saved record (waiting up to 1000
    // ms), then opens the designer (KVFORMVIEWS::CreateDesigner); the lock
    // is given back when that fails.
    long Design() override;
    KVWINDOW* GetDesignWindow() override { return designWindow ? designWindow.get() : &designer; }
    KVWINDOW* GetPreviewWindow() override { return &preview; }
    KVAPPOBJECT* GetOwnerObject() override { return owner; }
    // The value of a control of this form (its current value, null before
    // a record is shown) and its value type.  "Control '%s' not found."
    long ResolveControl(const char* controlName, KVSYNTAXNODE* result, long* valueType) override;

    // ---- Sections ----------------------------------------------------------------
    // A new section of kind 1 to 7 with a height, in kind order (a group
    // header becomes the first, outermost one; a group footer the first,
    // innermost one).  800 for another kind, 801 for a second section of a
    // kind that may be there once.
    long AddSection(KVFORMSECTION** out, long kind, long height);
    // A header and a footer (kinds 1 and 7) / a page header and page footer
    // (2 and 6); when the footer fails the header goes again.
    long AddHeaderFooter(KVFORMSECTION** header, long headerHeight, KVFORMSECTION** footer, long footerHeight);
    long AddPageHeaderFooter(KVFORMSECTION** header, long headerHeight, KVFORMSECTION** footer, long footerHeight);
    // A group header and its footer as the group at nesting level index (0
    // outermost); the groups at that level and inside it move one level in.
    long AddGroupHeaderFooter(KVFORMSECTION** header, long headerHeight, KVFORMSECTION** footer, long footerHeight,
                              long index);
    // The first section of a kind 1 to 7: its list position / the section.
    // 800 for another kind, 802 "Section not found." when there is none.
    long FindSection(KVGLISTITEM** out, long kind);
    long GetSection(KVFORMSECTION** out, long kind);

    // ---- Controls ----------------------------------------------------------------
    // The first control of that name (without regard to case), section by
    // section; "Control '%s' not found." when there is none.
    long FindControl(KVFORMCTL** out, const char* name);
    // FindControl, then the control's text.
    long GetControlText(const char* name, KVSTRING& out);
    // Keeps name when it is not empty and at most one control of the form
    // bears it (without regard to case); else "Field" and one more than the
    // largest number after "Field" in any control name.
    long MakeUniqueControlName(KVSTRING& name);

    // ---- Records at run time (form_data.cpp) ---------------------------------
    // Opens the record source of Source with the link criteria (column
    // names and the texts of their values) and gives every control its
    // value objects, typed by a type-only evaluation of its source.
    long OpenSource(long linkCount, const char* const linkFields[], const char* const linkValues[]);
    // The rows of Source as forms, reports and subreports read them: the
    // record source ordered by the group fields (each group header's
    // column in section order, descending where the header says so, ahead
    // of the source's own order; "Could not find group source field '%s'
    // in report source." for one the source lacks), restricted by the link
    // criteria, and opened.  *out is the caller's; null without a Source.
    long OpenRecords(long linkCount, const char* const linkFields[], const char* const linkValues[],
                     KVRECORDSOURCE** out);
    // Frees the controls' values and closes and deletes the record source.
    long CloseSource();
    // The value text and type of a control for the current record: a
    // subform nothing, a label or button its Caption, an unbound control its
    // Default value (typed as a literal), a bound one its column, a
    // calculated one ("=...") its expression.  Sets readOnly.
    long EvaluateControlSource(KVFORMCTL* control, KVSTRING& out, long* type, long typesOnly);
    // The form's name resolver for expressions (IdentifierCallback; the
    // context is the form): application names, "page", controls (evaluated
    // on demand, cycles refused), columns of the source.
    static long ResolveName(void* context, const char* name, long aggregateKind, KVSYNTAXNODE* result,
                            long* valueType);
    long RefreshControl(KVFORMCTL* control);
    long RefreshSection(KVFORMSECTION* section);
    // Shows the current record / the blank new record.
    long DisplayRecord();
    long NewBlankRecord();
    long SetControlDefault(KVFORMCTL* control);
    long DefaultSection(KVFORMSECTION* section);
    // Recomputes the calculated controls of the shown sections after a
    // committed change (evaluation states kept).
    long RecomputeCalculated();
    // Copies the bound, writable controls' values into the row being written.
    long StoreControlValues();
    // Writes the current record when it is modified, with its events.
    long UpdateRecord();
    // Deletes the current record after Before delete and the confirmation;
    // a pending edit of it is dropped first.
    long DeleteRecord();
    // The record move of form view (0: the new record), with its commit,
    // events and write; and the moves built on it.
    long GotoRecordInForm(long record);
    long GotoRecord(long record) override;
    long FirstRecord();
    long LastRecord();
    long NextRecord();
    long PreviousRecord();
    long NewRecord();
    // Runs an event property: "=" and an expression, or a macro name
    // (optionally "." and a label).  Clears cancelEvent first; errors are
    // shown and returned, and the caller looks only at cancelEvent.
    long RunEvent(const KVSTRING& text);
    long RunEvent(int formEvent) { return RunEvent(events[formEvent]); }
    // Makes the named control current (it must be a tab stop).
    long GotoControl(const char* controlName) override;
    // The SetValue action: the named control current, its value set and
    // shown.
    long SetControlValue(const char* controlName, const char* text) override;
    // The CancelEvent action: the work that fired the running event stops.
    long CancelEvent() override {
        cancelEvent = 1;
        return 0;
    }
    // Stores the find text and options.
    long SetFindOptions(const char* text, long matchMode, long caseFlag, long forward, long allFields) override;

    // ---- Find (find.cpp) ---------------------------------------------------------
    // The Find dialog (118): on OK the five settings are stored; 96 when it
    // is cancelled.
    long FindDialog();
    // Searches with the settings from the current record (includeCurrent
    // 1) or the one after it, asks before wrapping round, and moves the form
    // to the record and control found.  0 also when nothing is found (the
    // user was told), 96 when the user declines to go on.  When the form
    // does not move, the cursor is back on the current record.
    long Find(long includeCurrent) override;
    // Compares a value's edit text with findText: *cmp 0 when it matches;
    // for whole field and start of field the sign orders the find text
    // against the value; 1 for any part of field when it is not contained.
    long MatchValue(const char* value, long* cmp);
    // One control's value in a record compared (the current record by the
    // control's own value, any other evaluated without touching it).
    long MatchControl(long record, KVFORMCTL* control, long* cmp);
    // The candidates of the view in order until one matches: *found is the
    // matching control, null when none matched.
    long MatchRecord(long record, KVFORMCTL** found, long* cmp);
    // The candidate controls of the view: the current control, or every
    // searchable control with findAllFields.
    std::vector<KVFORMCTL*> FindCandidates();
    // Records from to to in the search direction, one by one / lo to hi by
    // bisection (ascending order of the texts compared).  *record and
    // *found are set only when a record matched; bisection gives what the
    // record-by-record search of the same range gives.
    long SearchLinear(long from, long to, long* record, KVFORMCTL** found, long* cmp);
    long SearchBinary(long lo, long hi, long* record, KVFORMCTL** found, long* cmp);
    // Whether the searches of the present settings may bisect.
    bool CanBisect();
    // The sections that show the current record: every section but the
    // Detail rows, and the current row.
    bool IsShown(const KVFORMSECTION* section) const;
    // The record number shown in the navigation field (when there is one).
    long ShowRecordNumber();

    // ---- The form window (form_window.cpp) -----------------------------------
    // Opens the form's window owned by the application's client (the
    // desktop without an application object), without link fields.
    long Display();
    // The open sequence: Before open (a cancel opens nothing, quietly), a
    // Detail section required ("Form cannot be opened without a detail
    // section."), subforms, the record source with the link criteria, the
    // window, the first record (the blank new record without a source),
    // After open.  A failure after the window exists closes it again.
    long Open(HWND owner, long linkCount, const char* const linkFields[], const char* const linkValues[]);
    // The frame, the client, the navigation controls and the section
    // windows, placed from Left, Top, Width and Height.
    long CreateWindow(HWND owner);
    long ShowWindow();
    // Places the navigation controls and the sections in the client; the
    // continuous view gets as many Detail rows as fit (a row cut by the
    // bottom is shown but not counted in rowsShown).
    long Layout();
    long LayoutRows(KVFORMSECTION* detail, long cx, long top, long bottom);
    // Saves the record, runs Before close (a cancel keeps the form open:
    // non-zero), closes the source and the window, runs After close.  The
    // object itself stays; WM_CLOSE deletes it after a successful Close.
    long Close();
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // A copy of the Detail section for the continuous view: its stored
    // attributes and its controls (names, geometry and every attribute, and
    // value objects of the same types); no window yet.
    long CloneSection(KVFORMSECTION* detail, KVFORMSECTION** out);
    // Continuous view: fills the Detail rows from firstShown (the row after
    // the last record is the blank new record; rows below it are hidden)
    // and gives the cursor its position back.
    long ShowRows();
    // Keeps the current record's row in the window and makes it the
    // current row.
    long ScrollToCurrentRecord();
    long ShowCurrentRow();
    // The Detail rows in order (the Detail section and its copies).
    std::vector<KVFORMSECTION*> DetailRows();
    // Record selection: the current record (SelectRecord), every record,
    // none; the rows' selected look; the record of a Detail row made current
    // and selected (its selector clicked).
    long SelectRecord();
    long SelectAllRecords();
    long ClearRecordSelection();
    long ShowSelection();
    long SelectRow(KVFORMSECTION* row);
    // Deletes the selected records after Before delete and the confirmation.
    long DeleteSelectedRecords();
    // Gives every Detail row its selector mark.
    long ShowMarks();
    // Scrolling the single view: the Detail section's extent beyond the
    // visible height, moving to a position (clamped), and the scroll bar.
    long GetScrollExtent(long* extent, long* visible);
    long ScrollTo(long position);
    long UpdateScrollBar();
    // Sizes the frame to the sections (the continuous view keeps as many
    // whole Detail rows as fit with more than half a row of the client).
    long SizeToFit();
    // Opens the subform of a subform control in its container window, its
    // records linked to this form's controls.
    long CreateSubformWindow(KVFORMCTL* control);
    // The link fields of a subform: the pairs of its control's Subform link
    // fields and Form link fields (';'-separated), each Form link field read
    // as this form's control value (or column) now.
    long LinkValues(KVFORMCTL* control, std::vector<std::string>* fields, std::vector<std::string>* values);
    // Saves the record, then opens the record source again (a subform with
    // its parent's present link values) on its first record.
    long Requery();
    // Save As (command 183): the name dialog, then the object stored as a
    // new record under that name, the design lock taken again on it when
    // one was held, and the frame's title renewed.  A query's datasheet
    // stores its query so.  Cancel: 96.
    long SaveAs();
    // Design (191) and Spreadsheet (193): the records saved and Before
    // close run, the windows closed, then the designer / the spreadsheet
    // view.  The form object stays, its changed flag as it was, except a
    // datasheet's: once its table or query is in the designer, the form
    // is deleted (the caller touches it no more).
    long SwitchToDesign();
    long SwitchToSpreadsheet();
    // Back from the spreadsheet view to the form's default view (continuous
    // when that is the spreadsheet), the record saved first.
    long SwitchToFormView();
    // Closes the form's windows and opens it again in newView; failing that,
    // in the view it had, after showing failure.
    long ReopenInView(long newView, const char* failure);
    // Close's first half: the records saved (the subforms' first) and
    // Before close; non-zero keeps the form open.  With askSave the changed
    // design is offered for saving between the two.
    long PrepareClose(bool askSave);
    // Close's second half, depth first over the subforms: the record source
    // closed, the frame destroyed, After close run.
    void CloseWindows();
    // Deletes the loaded subforms, depth first, each giving up its design
    // lock; their controls keep none (the next open loads them afresh).
    void DeleteSubforms();
    // True while the form or one of its subforms runs an event or moves
    // between records.
    bool Busy();

    // ---- The clipboard (form_clipboard.cpp) -------------------------------------
    // The current control of the active section while no records are
    // selected and its window exists; else null (the commands do nothing).
    KVFORMCTL* ClipboardControl();
    // Copy (186), Paste (133) and Delete (134 without a record selection)
    // of the current control's value, by its kind.
    long CopyControl();
    long PasteControl();
    long DeleteControl();

    // ---- Stored attributes ---------------------------------------------------------
    KVSTRING description;
    KVSTRING source;                      // table, query or SQL select statement
    KVSTRING title;                       // empty: "Form: " and the name
    KVSTRING events[FORM_EVENT_COUNT];    // expressions or macro names
    KVSTRING reservedText22;
    KVNUMBER defaultView;                 // 0 form, 2 spreadsheet
    KVNUMBER reserved24[3];
    KVNUMBER vcrControls;                 // 1 yes, 0 no
    KVNUMBER scrollBars;                  // 0 neither, 1 horizontal, 2 vertical, 3 both
    KVNUMBER reserved29[2];
    KVNUMBER gridX;                       // designer grid, points per inch
    KVNUMBER gridY;
    KVNUMBER reserved33[7];
    KVNUMBER recordSelectors;             // 1 yes, 0 no
    KVNUMBER moveWithOwner;               // 0 yes, 1 no
    KVNUMBER left;                        // the form window, hundredths of an inch
    KVNUMBER top;
    KVNUMBER width;
    KVNUMBER height;
    KVNUMBER sectionWidth;
    KVSTRING reservedText47;
    KVNUMBER reserved48[5];
    KVSTRING reservedText53;
    KVNUMBER reserved54;
    KVNUMBER titleBar;                    // the window frame's parts, 1 yes
    KVNUMBER systemMenu;
    KVNUMBER sizingBorder;
    KVNUMBER minButton;
    KVNUMBER maxButton;
    KVNUMBER fieldListShown;              // the designer's view settings
    KVNUMBER attributesShown;
    KVNUMBER paletteShown;
    KVNUMBER rulerShown;
    KVNUMBER gridShown;
    KVNUMBER toolboxShown;
    KVNUMBER sortingShown;
    KVNUMBER snapToGrid;
    KVPRINT print;

    // ---- Other members ------------------------------------------------------------------
    KVLIST<KVFORMSECTION> sections;       // owned, in the order of forms/section.h
    // Whose data the window shows: the form itself, or the query of a
    // query's datasheet, which the window deletes when it closes.
    KVAPPOBJECT* owner = nullptr;
    KVFORM* parentForm = nullptr;         // of a subform or subreport
    // The designer's and the preview's window objects; their windows are
    // made by the modules behind KVFORMVIEWS.
    KVWINDOW designer;
    KVWINDOW preview;
    // The designer's window object while the form is in design
    // (forms/formdesigner.h); owned.
    std::unique_ptr<KVWINDOW> designWindow;
    // Find settings.
    KVSTRING findText;
    long findMatch = 1;                   // 0 whole field, 1 start of field, 2 any part
    long findCase = 0;
    long findForward = 1;
    long findAllFields = 0;

    // Run-time record state.
    long newRecord = 0;
    long modified = 0;
    long cancelEvent = 0;                 // set by the CancelEvent action
    long view = FORM_VIEW_SINGLE;
    long currentRecord = 0;
    long firstShown = 0;
    long rowsShown = 0;
    long selStart = 0;
    long selEnd = 0;
    long locked = 0;
    KVFORMSECTION* activeSection = nullptr;
    long activeSectionKind = 0;
    KVSTRING focusName;                   // the control to make current again after a move
    long scrollOffset = 0;
    KVRECORDSOURCE* recordSource = nullptr;   // the cursor over Source while open; owned
    KVFORMSECTION* currentRow = nullptr;      // the Detail row of the current record
    KVWINDOW recordNumberField;           // the navigation controls' record number
    KVBUTTON navButtons[5];               // "<<", "<", ">", ">>", "+"
    KVWINDOW navLabel;                    // "Record:"
    KVWINDOW navScrollBar;                // the horizontal scroll bar right of the navigation controls
    KVFORMGRID grid;                      // the spreadsheet view's window
    long windowCreated = 0;               // set once CreateWindow has finished
    long busy = 0;                        // record moves, writes and events under way; the form is not closed meanwhile
    long typesOnlyPass = 0;               // set while OpenSource types the controls

private:
    KVFORM() = default;
    // Reads the definition into this new, empty object.
    long ReadDefinition(const KVSTRING& record);
    // Pointers to fields 1 to 69 in record order.
    void RecordFields(KVSTRING* fields[69]);
    // Inserts a made section before `before` (null: at the end); 99 (the
    // section deleted) when the list entry cannot be made.
    long InsertSection(KVFORMSECTION** out, long kind, long height, KVGLISTITEM* before, bool after);
    // Removes a section from the list and deletes it.
    void RemoveSection(KVFORMSECTION* section);
    // True when name is this form's or one further up the parent chain.
    bool IsLoading(const char* name) const;

    friend class KVFORMSECTION;
};

// Deletes a form or report that no window took, keeping the error state
// as it was (a failure being reported stays the one shown).
void DiscardForm(KVFORM* form);

// The windows of forms as they are built so far: Display opens the form
// view, the preview and printing; the designer is not available yet.
KVFORMVIEWS* StandardFormViews();

// The stored form (kind 3) or report (4) of that name, loaded with its
// record number; the database's "not found" when there is none.
long LoadFormObject(KVDATABASE* db, long kind, const char* name, KVFORM** out);

// The form and report kinds' module for the database window and the object
// store (shell/database.h): Open, Design, New and Print load the stored
// object and hand it to the windows of KVFORMVIEWS.  The program installs
// one for each kind (InstallFormKinds).
void InstallFormKinds();
void RemoveFormKinds();

// Adds the sample application's form over Customers (with its Orders in a
// subform and one control of every kind) and its report of the orders
// grouped by customer to the application file db; the sample maker calls
// it (shell/sample.h).
long AddSampleForms(KVDATABASE* db);

// A bitmap control's value (packed bitmap bytes: a 4-byte little-endian
// length N of the information header and colour table, those, then the
// bits) as the bytes of a bitmap file, and back (a bitmap array gives its
// first bitmap).  Bytes that do not hold a picture are refused with the
// drawing layer's reason.
long PackedToBitmapFile(const std::string& packed, std::string* file);
long BitmapFileToPacked(const std::string& file, std::string* packed);
