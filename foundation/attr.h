// The property sheet KVATTRWIN of the form and report designer: a floating
// frame on the desktop, owned by the designer, listing named attributes of
// the selected form, section or control one row each, the name on the left
// and the value on the right.  Layer: foundation; calls platform/pm and
// platform/gpi.
//
// The designer fills the sheet with KVATTR rows (Clear, SetHelp, AddAttr),
// each pointing at the value object that holds the attribute; the sheet
// edits the current row's value in an entry field laid over its cell (a
// combo box of the row's choices when it has them), checks
// the typed text when the user leaves the row (a move to another row, a
// click, deactivation) and writes it into the value object through its text
// setter.  The designer learns of changes from its value objects and an
// optional validate callback per row.
//
// Keys in the editor (KVATTRWIN::EntryProc): Enter and Down the next row, Up
// the previous one, Page Up and Page Down a page, Ctrl+Page Up and
// Ctrl+Page Down the first and last row (in the combo box, all but Enter
// belong to its list while that is dropped); accelerator table 112, installed
// on the frame whenever it is activated, adds Tab, Shift+Tab and Esc
// (restore the stored value).  Closing the frame from its system menu does
// not close it: the owner receives WM_COMMAND 195 and decides.
//
// A refused value shows "Error validating attribute." with the reason and
// stays in the editor; when the sheet is deactivated instead, the editor
// returns to the stored value and the refusal is shown afterwards.  The
// frame's last position and size are kept in the application object's
// first floating-window rectangle for the next time the sheet is made.
#pragma once

#include "foundation/combobox.h"
#include "foundation/datatype.h"
#include "foundation/glist.h"
#include "foundation/window.h"
#include "platform/pm/help.h"
#include "platform/pm/pmmsg.h"

// A row's check of a new value: called with the sheet frame's owner window
// and the text (which it may change); non-zero refuses the value with the
// error it recorded.
using KVATTRVALIDATE = long (*)(HWND owner, KVSTRING& text);

// One row of the sheet.
class KVATTR {
public:
    KVSTRING name;              // shown in the name column and used in messages
    KVSTRING* value = nullptr;  // the attribute's value, the designer's: read with Str(), written with Str(text)
    KVSTRING choices;           // ';'-list of pairs: a stored value, its display text; empty: free text
    long limitToList = 0;       // with choices: only their values are taken
    long minimum = 0;           // range of a number, checked only when the two differ
    long maximum = 0;
    long nullable = 0;          // non-zero: an empty value is taken
    long textLimit = 0;         // characters the editor takes (0: the editor's own limit)
    KVATTRVALIDATE validate = nullptr;   // optional check
};

// The sheet's private messages (posted to itself).
constexpr ULONG KVAM_ACTIVATED = WM_USER + 1;   // install keys and help, open the current row
constexpr ULONG KVAM_DEACTIVATED = WM_USER + 2; // hide the editor, show a refusal of the deactivation

class KVATTRWIN : public KVWINDOW {
public:
    KVATTRWIN() = default;
    // Deletes the rows, destroys the editors, then the window and its frame.
    ~KVATTRWIN() override;

    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    // Makes the frame (hidden), its client and the editor, owned by owner,
    // at the remembered rectangle or, the first time, 40 by 30 average
    // characters of the main client's font at the main client's top-right
    // corner; then shows it and loads the editor.
    long Create(HWND owner);
    // Appends a row.  99 when memory runs out.
    long AddAttr(const char* name, KVSTRING* value, const char* choices, long limitToList,
                 long minimum, long maximum, long nullable, long textLimit,
                 KVATTRVALIDATE validate);
    // Deletes every row; topRow and currentRow 0; with a window the frame's
    // title is emptied, the editor hidden (there is nothing to edit until a
    // row is selected) and the sheet repainted.  0.
    long Clear();
    // The help sub-table and extended-help panel installed on the next
    // activation.
    void SetHelp(const HELPSUBTABLE* subtable, USHORT panel);
    // Makes a row current (clamped to the rows) and opens its editor there
    // with the stored value, all of it selected, and the focus.  Without
    // rows the editor is hidden.  A failure shows "Error activating edit
    // control.".
    long SelectRow(long index);
    // Checks the edited text of the current row and stores it.  Nothing
    // when no row is open in the editor or the text equals the stored one.
    // In order: an empty text that is not nullable, a text not among the
    // listed values of a row limited to them, a text that is not a number
    // between minimum and maximum (when they differ), the validate callback;
    // the first refusal is a free message (or the callback's error), then
    // the value's setter.
    long Commit();
    // Puts the stored value back into the editor, discarding the typing.
    long LoadEditor();
    // Scrolls so that row is the first shown (kept within the rows).
    long ScrollTo(long row);
    // Scrolls so that the current row is shown.
    long ScrollIntoView();
    long Paint();

    // The exported subclass procedure of the editor: the keys above.
    static MRESULT EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    KVLIST<KVATTR> attrs;       // the rows, owned, in display order
    long topRow = 0;            // first row shown
    long currentRow = 0;        // the row being edited
    long rowHeight = 0;         // the font's maximum baseline extent + 4
    long nameWidth = 0;         // the font's average character width * 20
    const HELPSUBTABLE* helpSubtable = nullptr;
    USHORT helpId = 0;          // extended-help panel of the sheet
    KVWINDOW entry;             // the free-text editor (entry field)
    PFNWP oldEntryProc = nullptr;
    KVCOMBOBOX combo;           // the editor of rows with choices
    PFNWP oldComboEntryProc = nullptr;   // the combo box's own procedure of its entry field

private:
    long MeasureFont(HPS hps);
    long VisibleRows() const;
    // The editor of the current row (the combo box for a row with
    // choices), and whether it is open on it.
    KVWINDOW& Editor();
    bool EditorOpen();
    long EditorText(KVSTRING& out);
    // Places an editor over the current row's value cell.
    long PlaceEditor(KVWINDOW& editor);
    void HideEditors();
    long OnCommand(USHORT command);
    void OnClick(POINTL pt);
    void OnActivate(bool active);
    void OnActivated();
    void OnDeactivated();
    // Shows "Error validating attribute." with the recorded reason.  The box
    // takes the activation from the sheet while it shows: that is no
    // deactivation of the sheet (no second check, no second report, the
    // typing and the row stay), and the editor has the focus again after it.
    void ReportRefusal();
    // Keeps the frame's position and size in the application object.
    void RememberRect();
    HWND FrameOwner() const;
    // Forwards the frame's activation to the sheet (the frame keeps it to
    // itself) and passes everything on to the frame's procedure.
    static MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    PFNWP oldFrameProc = nullptr;
    KVSTRING refusal;           // why a value was refused at deactivation, until it is shown
    bool reporting = false;     // a refusal's box is up: activation changes are the box's
};
