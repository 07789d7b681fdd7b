// The main frame's toolbar and status bar: KVTOOLBAR with its tools
// (KVBARTOOL: push buttons, toggle buttons and combo boxes, each sending a
// command to the active window) and KVSTATUSBAR, the line of text at the
// bottom of the main frame.  Layer: shell; calls foundation (the window
// framework and its owner-drawn controls), platform/pm and platform/gpi.
//
// Both are frame controls of the main frame (AppFrameWndProc lays them out):
// the toolbar under the menu bar, 28 pixels high, the status bar along the
// bottom edge.  The toolbar's owner is the active window's frame, set with
// each window type (KVAPP::SetWindowType), so that its commands reach that
// window.  Tools are placed on a grid of tool units of 24 pixels; a window
// type shows its own tools and hides the others.
//
// Messages of the toolbar: WM_CREATE makes the tools; WM_COMMAND from a push
// button goes to the owner unchanged; WM_CONTROL from a toggle button
// (clicked) or a combo box becomes WM_COMMAND to the owner, unless the
// program itself is changing the tool; WM_MOUSEMOVE empties the status bar.
// While the mouse is over a tool the status bar shows the tool's description.
#pragma once

#include "foundation/datatype.h"
#include "foundation/glist.h"
#include "foundation/window.h"
#include "platform/gpi/gpi.h"
#include "platform/pm/pmtypes.h"

// Kinds of tool (the control kinds of forms use the same codes).
constexpr long TOOL_PUSHBUTTON = 3;
constexpr long TOOL_TOGGLEBUTTON = 4;
constexpr long TOOL_COMBOBOX = 8;

// Height of the toolbar, and of a tool unit inside it (the toolbar less two
// pixels above and below).
constexpr long TOOLBAR_HEIGHT = 28;
constexpr long TOOL_UNIT = TOOLBAR_HEIGHT - 4;

// One tool of the toolbar.  It owns its control (the tool's window object).
class KVBARTOOL {
public:
    KVBARTOOL() = default;
    ~KVBARTOOL();
    KVBARTOOL(const KVBARTOOL&) = delete;
    KVBARTOOL& operator=(const KVBARTOOL&) = delete;

    // The subclass procedure of every tool window: while the mouse moves over
    // the tool its description becomes the status bar's text; every message
    // then goes to the tool's own procedure.  A window whose tool cannot be
    // found shows "Internal error: could not find toolbar tool from window
    // handle." and replies TRUE.
    static MRESULT ToolWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    long type = 0;                 // TOOL_*
    long command = 0;              // the command it sends; also its window id
    HBITMAP bitmap = nullptr;      // the face of a button; null for text buttons and combo boxes (not owned)
    KVSTRING text;                 // a text button's caption; a combo box's list as ';'-separated values
    KVSTRING description;          // the status bar's text while the mouse is over the tool
    long column = 0;               // in tool units from 1; 0 until placed
    long span = 1;                 // width in tool units
    KVWINDOW* control = nullptr;   // the tool's window object, owned
    PFNWP previousProc = nullptr;  // the window's procedure before ToolWndProc
};

class KVTOOLBAR : public KVWINDOW {
public:
    // Handles the toolbar's messages (see the file comment).
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    // Adds the 32 tools and creates their windows, hidden; run on WM_CREATE.
    // A window that cannot be made ends it with its error (and the toolbar is
    // not created); 99 when memory runs out.
    long CreateTools();
    // Appends a tool (column 0, span 1, no window yet); 99 when memory runs
    // out.
    long AddTool(long type, long command, HBITMAP bitmap, const char* text, const char* description);
    // Shows the first tool with the command at column (from 1), span units
    // wide, two pixels below the toolbar's top.  An unknown command does
    // nothing.  0.
    long PlaceTool(long command, long column, long span = 1);
    // Hides the first tool with the command / every tool.  0.
    long HideTool(long command);
    long HideAllTools();
    // The checked state of the tool's button; 0 for an unknown command.
    long QueryToolCheck(long command);
    // Checks or clears a toggle tool without any command resulting.  0.
    long SetToolCheck(long command, long checked);
    // The text of a combo tool into out (other tools leave it alone).
    long GetToolText(long command, KVSTRING& out);
    // Sets the text of a combo tool without any command resulting.
    long SetToolText(long command, const char* text);

    // The first tool with the command / whose control is object; null when
    // there is none.
    KVBARTOOL* FindTool(long command) const;
    KVBARTOOL* FindToolOfControl(const KVWINDOW* object) const;

    KVLIST<KVBARTOOL> tools;        // in creation order, owned
    long ignoreNotifications = 0;   // set while the program itself changes a tool

private:
    // Creates the window of one tool (a child of the toolbar, hidden) and
    // subclasses it.
    long CreateToolWindow(KVBARTOOL* tool);
    // Sends the toolbar's owner a command.
    MRESULT ToOwner(MPARAM mp1, MPARAM mp2);
};

class KVSTATUSBAR : public KVWINDOW {
public:
    // Paints the bar: a sunken pale grey panel with the text in black.
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    // The bar's height: the line height of the main client's font plus 6
    // pixels; 0 when there is no main client to measure.
    long GetHeight();
    // Stores the text and repaints the bar.
    long SetText(const char* newText);
    // The text as a window's hint (a designer's column, a form's control):
    // it stays while that window's frame is the active one (ForgetHintsOutside).
    long SetHint(HWND window, const char* newText);
    // Empties the bar when its text is the hint of a window that has gone
    // or that lies outside frame (neither frame nor inside it): another
    // window became the active one.  A text without a window stays.
    void ForgetHintsOutside(HWND frame);
    // Empties the bar when its text is the hint of window or of a window
    // inside it (the window is closing).
    void ForgetHintsOf(HWND window);
    // The text ("" when empty).
    const char* GetText() const { return text.Str(); }
    using KVWINDOW::GetText;   // the window's text into a string, as for any window

    KVSTRING text;
    HWND hintWindow = 0;   // the window whose hint the text is; 0 for a plain text
};
