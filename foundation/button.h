// The program's own buttons, drawn by themselves so that they look alike
// everywhere and can show a bitmap: the push button KVBUTTON, the two-state
// (toggle) button KVTOGGLEBUTTON, the check box KVCHECKBOX and the radio
// button KVRADIOBUTTON.  Each is a window of the program's class, created
// with KVWINDOW::Create or CreateChild.  Layer: foundation; calls
// platform/pm, platform/gpi and platform/os (the pause of the click).
//
// They answer the button messages of the window system (BM_CLICK,
// BM_QUERYCHECK, BM_SETCHECK; platform/pm/button.h) and tell their owner
// window (QW_OWNER) as its buttons do:
//   KVBUTTON, after a click:        WM_COMMAND (id, (CMDSRC_PUSHBUTTON, 1))
//   the other three, on every BM_SETCHECK, also one that changes nothing or
//   comes from SetText:             WM_CONTROL ((id, BN_CLICKED), the button)
//   the other three, double-clicked: WM_CONTROL ((id, BN_DBLCLICKED), the button)
//
// A click is a press of mouse button 1, a key-down Space, or BM_CLICK.  The
// push button, the check box and the radio button then show themselves
// pressed for 150 ms: the thread pauses (os::Calls().pauseMs, which tests
// replace) and no message is processed meanwhile.  A click on a checked
// radio button clears it; keeping one button of a group checked is the
// owner's task.  Keys other than Space are swallowed, not passed on.
//
// The focus shows as a dotted outline drawn in the inverting mix on each
// focus change; every repaint draws the whole window and then the outline
// again while the window has the focus, so the two stay in step.
//
// Colours come from the presentation parameters (colour indexes):
// PP_FOREGROUNDCOLORINDEX (caption, check mark), PP_BACKGROUNDCOLORINDEX
// (face) and, for the radio button, PP_BORDERCOLORINDEX; the push and
// toggle buttons set black on pale grey for themselves when created, the
// check box and radio button default to black, pale grey and dark grey.
//
// Not handled yet: a disabled look (a disabled button paints as an enabled
// one and gets no mouse input), BM_SETHILITE, BM_QUERYCHECKINDEX,
// BM_SETDEFAULT, three-state boxes.
#pragma once

#include "foundation/window.h"
#include "platform/pm/pmmsg.h"

// The private message on which a button draws (or removes) its focus mark.
constexpr ULONG KVBM_FOCUSMARK = WM_USER + 1;

// How long a clicked button shows itself pressed, in milliseconds.
constexpr long KV_CLICK_PAUSE_MS = 150;

// A push button with a caption or a bitmap.  Clicked, it looks pressed for a
// moment and then sends its owner WM_COMMAND with its id.
class KVBUTTON : public KVWINDOW {
public:
    KVBUTTON() = default;

    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    KVSTRING text;             // the caption ("~" before the mnemonic): the window text, kept in step with it
    HBITMAP bitmap = nullptr;  // the face shown when there is no caption; set before creation, owned by the creator
    long pressed = 0;          // 1 while the click shows; a toggle button's checked state

protected:
    // A toggle button: the face stays pressed while checked, and the focus
    // mark moves with it.
    explicit KVBUTTON(bool twoState) : twoState_(twoState) {}

    // What a click does: the push button animates and sends its command,
    // the toggle button inverts its state.
    void Click();

private:
    long OnCreate(const CREATESTRUCT* create);
    void Paint();
    void DrawFocusMark();
    // The content rectangle (inclusive corners), moved by (+1, -1) when shifted.
    RECTL ContentRect(bool shifted) const;

    bool twoState_ = false;
};

// A button that stays pressed while checked.  Its value as text is "1" or
// "0"; the form designer's tools derive from it.
class KVTOGGLEBUTTON : public KVBUTTON {
public:
    KVTOGGLEBUTTON() : KVBUTTON(true) {}

    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // The text read as a number (empty or null: 0): non-zero checks the
    // button, zero clears it, by BM_SETCHECK (so the owner hears of it).
    // Returns the status of taking the text.
    long SetText(const char* text) override;
    // "1" while checked, else "0".
    long GetText(KVSTRING& out) override;
};

// A check box: a 15-pixel square at the window's top-left corner with a
// check mark; the rest of the window is left to the owner (its label).  Its
// value as text is "1" or "0".
class KVCHECKBOX : public KVWINDOW {
public:
    KVCHECKBOX() = default;

    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // As KVTOGGLEBUTTON::SetText and GetText.
    long SetText(const char* text) override;
    long GetText(KVSTRING& out) override;

    long checked = 0;   // 1 checked, 0 not
    long pressed = 0;   // 1 only while a click shows

protected:
    // A radio button: the same behaviour, drawn as a disc.
    explicit KVCHECKBOX(bool round) : round_(round) {}

private:
    void Paint();
    void PaintSquare(HPS hps, long cy, long fore, long back);
    void PaintDisc(HPS hps, long cy, long fore, long back, long border);
    void DrawFocusMark();

    bool round_ = false;
};

// A radio button: a check box drawn as a disc of radius 7 centred 7 pixels
// from the left and 8 from the top.  A click toggles it like a check box.
class KVRADIOBUTTON : public KVCHECKBOX {
public:
    KVRADIOBUTTON() : KVCHECKBOX(true) {}
};
