// The window framework: KVWINDOW, the base of every window object, and its
// binding to the windows of the window system; KVFRAME, the frame of a
// frame-and-client window; start and end of the window system for the
// process, the message loop, window ids, and the wrappers of the window
// operations that the rest of the program uses.  Layer: foundation; calls
// platform/pm and platform/gpi.
//
// Every window of the program, of the program's own class or of a standard
// class, belongs to one KVWINDOW object, which window word 0 of the window
// points to.  Messages for a window of the program's class reach the
// object's virtual WndProc through KVWINDOW::WindowProc; windows of other
// classes keep their own procedure, and word 0 only lets code find the
// object from the handle.
//
// Coordinates that the framework takes or gives are measured from the left
// and top edges of the parent window, y growing downwards; only QueryRect,
// Invalidate, MapPoints, InvertBox and InvertLine work in window coordinates
// (y upwards from the bottom edge), and SetPointerPos in desktop ones.
//
// Status convention of the wrappers: 0 on success, after the pending error
// of the window system has been discarded (so that an error recorded later
// is never a stale one); else the window system's error code, recorded with
// its text and the location of the failing call in the error state
// (foundation/errors.h).
//
// The framework keeps its process-wide state in the application object
// (foundation/appbase.h), which must exist before InitWindowSystem.
#pragma once

#include <cstdint>

#include "foundation/datatype.h"
#include "platform/gpi/gpi.h"
#include "platform/pm/pmtypes.h"
#include "platform/pm/resource.h"

namespace pm {
class PresParams;
struct DisplayOptions;
}

class KVFRAME;

// Size of the window-class name with its terminating zero.
constexpr int KV_CLASSNAME_SIZE = 12;
// The window-class name of the program's windows.
constexpr const char* KV_CLASSNAME = "DUZERUREZUR";
// The first id handed out for windows created without one.
constexpr unsigned long KV_FIRST_WINDOW_ID = 1000;
// Status of a post to an object that has no window ("Window not open.").
constexpr long ERR_WINDOW_NOT_OPEN = 609;

class KVWINDOW {
public:
    KVWINDOW() = default;
    // Destroys the window (while the object is a plain KVWINDOW again, so a
    // WM_DESTROY of this destruction reaches the base WndProc only: a derived
    // class that wants to handle it destroys the window in its own
    // destructor), then the frame object with its frame window: the client
    // goes before its frame.  A window that survives, and the frame, no
    // longer point at this object.
    virtual ~KVWINDOW();
    KVWINDOW(const KVWINDOW&) = delete;
    KVWINDOW& operator=(const KVWINDOW&) = delete;

    // ---- The four virtual operations, in slot order ------------------------
    // Handles a message of the object's window; the base passes it to the
    // default window procedure.
    virtual MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2);
    // Gives the window the input focus.
    virtual long SetFocus();
    // Sets the window text (null: empty); controls take their value as text.
    virtual long SetText(const char* text);
    // The window text into out (its buffer becomes length + 1 bytes);
    // controls give their value as text.
    virtual long GetText(KVSTRING& out);

    // The window procedure of the program's class.  On WM_CREATE it binds the
    // window to the object under construction (KVAPPBASE::creatingWindow,
    // which it empties) through window word 0 and sets the object's hwnd;
    // every message then goes to the object's WndProc.  After WM_DESTROY the
    // binding is undone (word 0 and the object's hwnd cleared), so an object
    // whose window went with its parent knows it has none.  A message for a
    // window without an object is answered 0; the first one of each such
    // window shows "Could not find window to send message to!".
    static MRESULT WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    // ---- Creation -------------------------------------------------------------
    // A frame with its client: this object owns the client (hwnd), a new
    // KVFRAME the frame (frame, frame->hwnd), and word 0 of both windows
    // points at this object.  The frame has the title (null: empty), frame
    // style and creation flags (FCF_*), loads its resources (menu,
    // accelerator table, icon) under `id` (0: NextWindowId) from module;
    // the client has clientClass (null: the program's class) and
    // clientStyle.  Unless the flags hold FCF_SHELLPOSITION the frame is
    // placed at the top-down x, y with size cx, cy in parent.  A client that
    // failed in its own WM_CREATE handler returns the error it recorded.
    long CreateStdWindow(HWND parent, ULONG frameStyle, ULONG createFlags,
                         const char* clientClass, const char* title, ULONG clientStyle, long x,
                         long y, long cx, long cy, unsigned long id = 0,
                         HMODULE module = NULLHANDLE);
    // One window of any class (null: the program's class) with text (null:
    // empty), style, top-down position x, y in the parent and size cx, cy,
    // id (0: NextWindowId), owner, place in the z-order, control data and
    // presentation parameters.  The object is bound through window word 0;
    // for a foreign class that is all (its messages go to its own class's
    // procedure).  A failure in the window's own WM_CREATE handler returns
    // the error that handler recorded, any other the window system's.
    long Create(HWND parent, const char* className, const char* text, ULONG style, long x,
                long y, long cx, long cy, unsigned long id = 0, HWND owner = 0,
                HWND insertBehind = HWND_TOP, void* ctlData = nullptr,
                const pm::PresParams* presParams = nullptr);
    // A window of the program's class; the arguments as Create's.
    long CreateChild(HWND parent, const char* text, ULONG style, long x, long y, long cx,
                     long cy, unsigned long id = 0, HWND owner = 0, HWND insertBehind = HWND_TOP,
                     void* ctlData = nullptr, const pm::PresParams* presParams = nullptr);

    // ---- Messages -----------------------------------------------------------------
    // Sends a message to the window; the reply goes to *reply when given.
    // Always 0 (a send to no window replies 0).
    long SendMsg(ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* reply = nullptr);
    // Posts a message to the window.  609 ("Window not open.") when the
    // object has no window; a refused post (queue full, window gone) records
    // the window system's error.  Both are recorded in the error state.
    long PostMsg(ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0);
    // Posts WM_CLOSE; the status of PostMsg.
    long Close();
    // Destroys the window when there is one; hwnd stays set while the
    // window's WM_DESTROY is handled and is 0 afterwards, also when the
    // destruction failed.  0 without a window.  The object may delete
    // itself in its WM_DESTROY handler.
    long Destroy();

    // ---- State ------------------------------------------------------------------------
    long Show();
    long Hide();
    // Makes the window the active window / deactivates it.
    long Activate();
    long Deactivate();
    long Enable();
    long Disable();
    // Flags are non-zero when set.
    long IsActive(long* flag);
    long IsMinimized(long* flag);
    long IsMaximized(long* flag);
    // Visible with every window around it.
    long IsVisible(long* flag);

    // ---- Position and size (top-down, in the parent) -----------------------------
    // Moves the window, keeping its size.
    long Move(long x, long y);
    // Resizes the window keeping its left and top edges.
    long Size(long cx, long cy);
    long SetPos(long x, long y, long cx, long cy);
    // SetPos unless the window is there already with that size: every move
    // repaints what the window covers, so an editor placed again on each
    // paint of its parent must not move when it need not.
    long PlaceAt(long x, long y, long cx, long cy);
    // Brings a place for a child of parent (x and top from the parent's
    // top-left corner) inside the parent: a window running past the right or
    // bottom edge moves back in, and one larger than the parent is cut to
    // its size, so that its borders and scroll bars can be reached.
    static void FitInParent(HWND parent, long* x, long* top, long* cx, long* cy);
    // Position, size and the three state flags; a null pointer is skipped.
    long QueryPos(long* x, long* top, long* cx, long* cy, long* active = nullptr,
                  long* minimized = nullptr, long* maximized = nullptr);
    // x; top; x + cx - 1; top + cy - 1; cx; cy.
    long GetLeft(long* value);
    long GetTop(long* value);
    long GetRight(long* value);
    long GetBottom(long* value);
    long GetWidth(long* value);
    long GetHeight(long* value);
    // The window rectangle in window coordinates: (0, 0, cx, cy).
    long QueryRect(RECTL* rect);

    // ---- Painting -------------------------------------------------------------------
    // Marks rect (window coordinates; null: the whole window) for repainting.
    long Invalidate(const RECTL* rect = nullptr, BOOL includeChildren = TRUE);
    // Marks the whole window for repainting and paints it at once: its
    // WM_PAINT (and its children's) has been handled when this returns.
    long RepaintNow();
    // A presentation space on the window for drawing outside WM_PAINT, and
    // its release.
    long GetPS(HPS* hps);
    long ReleasePS(HPS hps);
    // Width and height of text's box in the space's current font:
    // right - left + 1 and top - bottom + 1.
    long QueryTextSize(HPS hps, const char* text, long* cx, long* cy);
    // The outline of the box between two corners / the line between two
    // points (window coordinates), drawn in the inverting mix; drawing the
    // same figure twice restores every pixel (rubber bands, split bars).
    // The first failure; else the status of releasing the space.
    long InvertBox(long x1, long y1, long x2, long y2);
    long InvertLine(long x1, long y1, long x2, long y2);

    // ---- Attributes, words, input ----------------------------------------------------
    // Sets a presentation parameter (a font such as "8.Helv", a colour index).
    long SetPresParam(ULONG attribute, ULONG size, const void* value);
    // Reads / writes a (pointer-sized) window word.
    long QueryULong(long index, uintptr_t* value);
    long SetULong(long index, uintptr_t value);
    // Sends all mouse input to this window / releases the capture.
    long SetCapture();
    long ReleaseCapture();
    // Moves the mouse pointer (desktop coordinates).
    long SetPointerPos(long x, long y);
    // Maps count points between the coordinate systems of two windows
    // (HWND_DESKTOP for desktop coordinates).
    static long MapPoints(HWND from, HWND to, POINTL* points, long count);

    unsigned long id = 0;          // window id; of a frame-and-client window also the id of its resources
    HWND hwnd = 0;                 // the window; 0 while there is none (the client of a frame-and-client window)
    KVFRAME* frame = nullptr;      // frame object of a frame-and-client window, owned; null otherwise
    KVWINDOW* ownerObject = nullptr;  // composite control that subclassed this editor window; unused here

private:
    // Sets creatingWindow, creates, and takes the handle (Create's steps 3-5).
    long CreateBound(HWND parent, const char* className, const char* text, ULONG style, long x,
                     long y, long cx, long cy, HWND owner, HWND insertBehind, void* ctlData,
                     const pm::PresParams* presParams);
    // The parent's height and the window's own position record.
    long QueryPlacement(long* parentHeight, SWP* swp);
};

// The frame of a frame-and-client window: the creation parameters it keeps.
// Its hwnd is the frame window.
class KVFRAME : public KVWINDOW {
public:
    // Stores the parameters (the title as a copy); no window yet.
    KVFRAME(const char* title, ULONG style, long x, long y, long cx, long cy, ULONG createFlags);

    // A frame window from the stored title, style and creation flags, as a
    // child of parent's window at 0, 0 with size 0 (the caller places it),
    // with the id (0: NextWindowId) under which it loads its resources from
    // module.
    long Create(KVWINDOW* parent, unsigned long frameId, HWND insertBehind = HWND_TOP,
                HMODULE module = NULLHANDLE, const pm::PresParams* presParams = nullptr);

    KVSTRING title;
    ULONG style;
    long x, y, cx, cy;    // top-down, as given
    ULONG createFlags;    // FCF_* frame-creation flags
};

// ---- The process ------------------------------------------------------------------

// Starts the window system for the process: the class name and the first
// window id into the application object, the display (options as given;
// the default chooses as platform/pm/pmsys.h says), a message queue of 100
// messages, and the program's window class.  A display that cannot be opened
// records the window system's error and beeps; a queue or class that cannot
// be made shows "Error creating message queue." or "Error registering main
// window class.", ends the window system again and returns the error.
long InitWindowSystem();
long InitWindowSystem(const pm::DisplayOptions& options);

// Gets and dispatches messages until WM_QUIT.  0.
long RunMessageLoop();

// Destroys the message queue and ends the window system.  0.
long TermWindowSystem();

// The text of any window into out: the buffer is resized to the text's
// length + 1 (exactSize) or grows to it when smaller.  99 when it cannot
// grow; out is then unchanged.
long QueryWindowText(HWND hwnd, KVSTRING& out, bool exactSize);

// The next automatic window id (then counted up).
unsigned long NextWindowId();

// The object in window word 0 of a window; null when none.
KVWINDOW* WindowFromHandle(HWND hwnd);

// The object of the active document window (the active frame in the main
// client window); null without an application object, main client or
// active document window.
KVWINDOW* ActiveWindowObject();

// The object of the window that has the input focus into *out; null when no
// window has it or it has no object (the status is 0 then too).
long FocusWindowObject(KVWINDOW** out);
