// KVCOMBOBOX, the program's drop-down combo box, built of three windows: an
// entry field for typing, an arrow button (KVCOMBOBUTTON) and the program's
// list box (KVLISTBOX), which drops down below the entry as a window of the
// desktop.  Layer: foundation; calls platform/pm and platform/gpi.
//
// The owner creates the combo box as a window of the program's class with
// the entry's first text as window text, after setting the list's row
// source, columns, widths and bound column on the member `list`.  The list
// shows rows; the entry shows the display column (the first visible one) of
// the selected row; the value is the selected row's bound column while the
// entry shows that row (its display text, case aside) or the list is
// limited to its values (limitToList), else the entry's own text.  So what
// is stored is always what is shown: a typed prefix selects the first row it
// begins (type-ahead) but stays the value until it is completed or chosen.
// With limitToList the entry takes the selected row's display text when the
// focus leaves the combo box.
//
// Keys in the entry: Alt+Down drops or closes the list; Up, Down, Page Up,
// Page Down and Enter go to the list, which moves its selection (also while
// closed, the entry following it) or closes on Enter.  The list drops and
// closes with the button, Alt+Down and CBM_SHOWLIST, and closes on Enter, on
// a click in it and when the focus leaves the combo box's windows.  The
// edit messages EM_QUERYCHANGED .. EM_SETINSERTMODE and
// WM_QUERYWINDOWPARAMS go to the entry, so the window text is the entry's.
//
// The owner (QW_OWNER) hears WM_CONTROL ((id, code), the combo box) with
// the codes of the window system's combo box (platform/pm/combobox.h):
// CBN_EFCHANGE the entry's text changed (typed or set by the program),
// CBN_EFSCROLL, CBN_LBSELECT the list's selection changed, CBN_LBSCROLL,
// CBN_ENTER the list was closed by Enter or by a click in it.
//
// Colours: PP_BACKGROUNDCOLORINDEX fills the box (SYSCLR_WINDOW) unless
// transparent; the border of borderStyle in PP_BORDERCOLORINDEX
// (SYSCLR_BUTTONDARK).  The font and colour parameters of the combo box are
// passed on to the entry and the list.
//
// Not handled yet: CBN_SHOWLIST, F4 and Esc, a list dropped above the combo
// box where the screen ends below it.
#pragma once

#include "foundation/listbox.h"
#include "foundation/window.h"
#include "platform/pm/pmmsg.h"

// The combo box's private message (posted to itself): mp1 non-zero gives
// the entry the focus, 0 checks where the focus went.
constexpr ULONG KVCBM_FOCUS = WM_USER + 1;

// The arrow button of a combo box.  A press toggles it and sends the owner
// (the combo box) WM_COMMAND with the button's id; it never takes the focus.
class KVCOMBOBUTTON : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Set, clear or invert `pressed`; a change repaints (Toggle always).  0.
    long Press();
    long Release();
    long Toggle();

    long pressed = 0;
};

class KVCOMBOBOX : public KVWINDOW {
public:
    // The three parts without windows, and the defaults below.
    KVCOMBOBOX();
    // Destroys the list, button and entry windows, then the rest.
    ~KVCOMBOBOX() override;

    using KVWINDOW::Create;
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Shows a value: the entry takes the text; the first row whose bound
    // column equals it (case ignored) becomes current and selected and the
    // entry shows its display text; without one nothing is selected.  The
    // whole entry text ends selected.
    long SetText(const char* text) override;
    // The value (see above).
    long GetText(KVSTRING& out) override;

    // WM_CREATE: the entry, the button and the hidden list, placed by the
    // layout; the first failure ends creation with its status.
    long Create(const CREATESTRUCT* create);
    // Column (from 1) of the selected row into out, emptied first.
    long GetSelectedText(long column, KVSTRING& out);
    // A new row source for the list; then, once the window exists, the
    // first row whose display text begins with the entry's text is selected
    // (case ignored), else row 1 is current with nothing selected.
    long SetList(const char* rowSourceText);
    // Drops the list below the combo box / closes it; nothing when it is
    // already so.  0.
    long ShowList();
    long HideList();
    // Places the dropped list: its top-left corner at the combo box's
    // bottom-left, listWidth (or the combo box's width) wide and listRows
    // rows high.
    void PositionList();

    // The subclass procedures of the entry and of the list.
    static MRESULT EntryWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    static MRESULT ListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    KVWINDOW entry;            // the entry field (WC_ENTRYFIELD)
    KVCOMBOBUTTON button;      // the arrow button
    KVLISTBOX list;            // the drop-down list; its row source and columns set by the creator
    long listRows = 1;         // rows the dropped list shows; below 1 counts as 1
    long listWidth = 0;        // width of the dropped list in pixels; below 1: the combo box's width
    long transparent = 0;      // non-zero: the background is not filled
    long borderStyle = 1;      // BORDER_NONE, BORDER_PLAIN, BORDER_RAISED, BORDER_SUNKEN
    long limitToList = 0;      // non-zero: the value is always the selected row's (see above)
    long width = 0, height = 0;   // the combo box's size, from creation and every WM_SIZE
    long listShowing = 0;      // 1 while the list is dropped down
    long settingText = 0;      // 1 while the combo box writes the entry (its change does not search the list)
    long listSync = 0;         // 1 while the combo box moves the list's selection (it is not copied into the entry)
    PFNWP oldEntryProc = nullptr;
    PFNWP oldListProc = nullptr;

private:
    void Layout();
    void Notify(USHORT code);
    void OnEntryChanged();
    void OnListSelected();
    void OnFocusCheck();
    // Selects the first row whose display text begins with the entry's
    // text, else makes row 1 current with nothing selected.  Failures are
    // dropped: the list falls back to row 1.
    void FollowEntry();
    // The display text of a row into out; false (nothing recorded) when it
    // has none.
    bool DisplayText(long row, KVSTRING& out);
    // Selects the whole text of the entry.
    void SelectEntryText();
    // Copies a font or colour parameter of the combo box to the entry and
    // the list.
    void PassPresParam(ULONG id);
    bool OwnsFocus(HWND focus) const;
};
