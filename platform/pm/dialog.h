// Dialogs: dialog windows from templates in dialog units, modal and
// modeless, the default dialog procedure with its keyboard interface, items
// by id, and the responder through which tests and scripts answer modal
// dialogs.  Layer: platform/pm.
//
// A dialog is a frame window (WC_FRAME) whose procedure is the dialog
// procedure; its controls are its children, owned by it, in the order of
// the template (the first on top), which is also the Tab order.  Dialog
// units follow the dialog's font: a horizontal unit is a quarter of its
// average character width, a vertical unit an eighth of its line height.
// Template sizes are the inside of the dialog, without border and title
// bar; control positions count from its bottom-left corner.
//
// Keyboard, in the default dialog procedure (keys the focus control passes
// on): Tab and Shift+Tab move among the WS_TABSTOP controls (selecting an
// entry field's text, entering a radio group at its checked button), the
// arrow keys within a WS_GROUP group (checking automatic radio buttons on
// the way), Enter presses the focused push button or else the default one,
// Esc sends WM_COMMAND DID_CANCEL, and a character (with or without Alt)
// matching a control's "~" mnemonic goes to that control: a button is
// clicked, a label passes the focus to the control after it.  WM_COMMAND
// dismisses the dialog with the command id; closing it through the system
// menu is DID_CANCEL.
//
// Controls tell the dialog what they are through WM_QUERYDLGCODE; for the
// standard controls that do not answer it, the dialog knows them by their
// class and style.
//
// Template names: classes are the names of registered window classes or the
// short names "static", "button", "entry", "scrollbar", "listbox",
// "combobox", "mle", "spinbutton", "notebook", "valueset", "container";
// styles are the names each class registers (pmclasses.h), in full
// ("BS_DEFAULT") or without their prefix in any case ("default").  A
// dialog's own styles: "titlebar", "sysmenu", "minbutton", "maxbutton",
// "border", "dlgborder", "sizeborder" and the frame styles; a template that
// names none of the first seven gets a title bar, a system menu and a dialog
// border.  Controls are visible; unless a control names "tabstop" or
// "group" itself, every control but a label is a tab stop and starts a
// group, except that a run of radio buttons is one group whose first button
// is the tab stop.  "at 0 0" (or no "at") centres the dialog over its owner.
#pragma once

#include <functional>
#include <string>

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"
#include "platform/pm/resource.h"

// Results of the standard buttons, and of a dialog that could not be run.
constexpr ULONG DID_OK = 1;
constexpr ULONG DID_CANCEL = 2;
constexpr ULONG DID_ERROR = 0xFFFF;

// WM_QUERYDLGCODE: a control replies what kind of dialog item it is.
constexpr ULONG WM_QUERYDLGCODE = PM_BLOCK_DIALOG + 0;
constexpr ULONG DLGC_ENTRYFIELD = 0x0001;   // takes typed characters; Tab selects its text
constexpr ULONG DLGC_BUTTON = 0x0002;       // a button of any kind
constexpr ULONG DLGC_PUSHBUTTON = 0x0004;
constexpr ULONG DLGC_DEFAULT = 0x0008;      // the default push button
constexpr ULONG DLGC_CHECKBOX = 0x0010;
constexpr ULONG DLGC_RADIOBUTTON = 0x0020;
constexpr ULONG DLGC_STATIC = 0x0040;       // a label: its mnemonic moves to the next control
constexpr ULONG DLGC_SCROLLBAR = 0x0080;
constexpr ULONG DLGC_MLE = 0x0100;

// EnumDlgItem.
constexpr ULONG EDI_FIRSTTABITEM = 0;
constexpr ULONG EDI_LASTTABITEM = 1;
constexpr ULONG EDI_NEXTTABITEM = 2;
constexpr ULONG EDI_PREVTABITEM = 3;
constexpr ULONG EDI_FIRSTGROUPITEM = 4;
constexpr ULONG EDI_LASTGROUPITEM = 5;
constexpr ULONG EDI_NEXTGROUPITEM = 6;
constexpr ULONG EDI_PREVGROUPITEM = 7;

namespace pm {

// Creates a dialog from a template: child of parent, owned by owner, with
// the procedure dlgProc (null: DefDialogProc) and the template's id as its
// window id.  The controls are made, then WM_INITDLG is sent (mp1 the first
// tab item, mp2 createParams; a TRUE reply says the procedure set the focus
// itself, otherwise the first tab item gets it when the dialog is first
// activated).  The dialog stays hidden unless the template names
// WS_VISIBLE.  0 on failure: an unknown class or style name, or a control
// that refused creation, records the reason.
HWND CreateDialog(HWND parent, HWND owner, PFNWP dlgProc, const DialogTemplate& tmpl,
                  void* createParams = nullptr);

// CreateDialog from dialog resource id of module; 0 with the loader's error
// when it is missing.
HWND LoadDialog(HWND parent, HWND owner, PFNWP dlgProc, HMODULE module, ULONG id,
                void* createParams = nullptr);

// A dialog laid out in code: an empty dialog window whose inside is
// clientRect (parent coordinates), with the frame controls fcf, the frame
// style, title, window id and presentation font (null: the standard one).
// Add its controls (owned by it), then call InitDialog.
HWND CreateDialogWindow(HWND parent, HWND owner, PFNWP dlgProc, ULONG fcf, ULONG frameStyle,
                        const char* title, ULONG id, const RECTL& clientRect, const char* font);
// Sends WM_INITDLG as CreateDialog does.
void InitDialog(HWND dlg, void* createParams);

// Runs a dialog modally: the top window around its owner is disabled, the
// dialog shown and activated, the responder (if any) called, and messages
// processed until the dialog is dismissed.  Then the owner is enabled and
// activated again and the dialog hidden (not destroyed).  Returns the
// dismiss result; DID_CANCEL when a WM_QUIT ended the loop (it is posted
// again) or the dialog was destroyed; DID_ERROR when nothing could ever
// answer (a headless display with nothing waiting, no idle hook and no
// responder that dismissed it) and for a window that is no dialog.
ULONG ProcessDialog(HWND dlg);

// LoadDialog, ProcessDialog and destroying the dialog; DID_ERROR when it
// cannot be loaded.
ULONG DialogBox(HWND parent, HWND owner, PFNWP dlgProc, HMODULE module, ULONG id,
                void* createParams = nullptr);

// Ends a dialog with a result: a modal loop ends, the dialog is hidden.
BOOL DismissDialog(HWND dlg, ULONG result);

// The default dialog procedure (see above); everything else goes to the
// frame procedure.
MRESULT DefDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The control of the dialog that is code (EDI_*) from item (0: from the
// start): tab stops and groups skip hidden and disabled controls and wrap
// around.  0 when there is none.
HWND EnumDlgItem(HWND dlg, HWND item, ULONG code);

// Items by id.
HWND WindowFromDlgItem(HWND dlg, ULONG id);
BOOL SetDlgItemText(HWND dlg, ULONG id, const char* text);
std::string QueryDlgItemText(HWND dlg, ULONG id);
// Copies the item's text into buf (cch bytes with the NUL); bytes copied.
LONG QueryDlgItemText(HWND dlg, ULONG id, LONG cch, char* buf);
MRESULT SendDlgItemMsg(HWND dlg, ULONG id, ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0);

// Pixels of dialog units for the dialog's font (the font it inherits; the
// standard one without).
POINTL MapDialogUnits(HWND dlg, POINTL units);

// The window class a template's class name stands for.
std::string DialogClassName(const char* name);

// The responder is called by ProcessDialog once the dialog shows, with the
// dialog and its id; it may fill in items and dismiss it (DismissDialog, or
// WM_COMMAND to it), or inject input that the modal loop then delivers.
// Message boxes shown for real are dialogs too (msgbox.h).  An empty
// function removes it; returns the previous one.
using DialogResponder = std::function<void(HWND dlg, ULONG id)>;
DialogResponder SetDialogResponder(DialogResponder responder);

// Registers the dialog styles (stdclasses.cpp).
BOOL RegisterDialogs(HAB hab);

} // namespace pm
