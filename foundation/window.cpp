// The window framework: binding of objects to windows, creation, the
// wrappers of the window operations, and start and end of the window system.
// Layer: foundation; calls platform/pm, platform/gpi and platform/os (beep).
#include "foundation/window.h"

#include <cstdio>
#include <new>
#include <string>
#include <unordered_set>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "platform/gpi/gpifont.h"
#include "platform/os/beep.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"

namespace {

// The status of a window-system call that answered ok: 0, after discarding
// any pending error; otherwise the pending error recorded with the location
// of the call.  A refusal that left no error is still a failure.
long Status(bool ok, const char* file, long line) {
    if (ok) {
        pm::DiscardLastError();
        return 0;
    }
    long rc = SetPMError(file, line);
    if (rc == 0) rc = SetErrorText("The window system refused the request.");
    return rc;
}
#define PM_STATUS(ok) Status((ok) != 0, __FILE_NAME__, __LINE__)

// The status of a query whose answer cannot tell failure from a value: the
// pending error after the call, if any.  Call pm::DiscardLastError first.
long QueryStatus(const char* file, long line) {
    std::string text;
    uint32_t code = pm::TakeLastError(&text);
    if (code == 0) return 0;
    pm::RecordError(code, text.c_str());
    return SetPMError(file, line);
}
#define PM_QUERYSTATUS() QueryStatus(__FILE_NAME__, __LINE__)

// The status of a creation that made no window: the error the window's own
// WM_CREATE handler recorded during the call (the error state's code was
// codeBefore until then), else the window system's.
long CreationFailed(long codeBefore, const char* file, long line) {
    long recorded = GetErrorCode();
    if (recorded != 0 && recorded != codeBefore) return recorded;
    return Status(false, file, line);
}

long NoApplication() { return SetErrorText("The window toolkit has no application object."); }

// Height of a window (the parent of a window being placed).
long WindowHeight(HWND hwnd, long* height) {
    RECTL r{};
    long rc = PM_STATUS(pm::QueryWindowRect(hwnd, &r));
    *height = rc == 0 ? r.yTop - r.yBottom : 0;
    return rc;
}

// Windows of the program's class that received a message without an object
// and have been reported.  Handles are never reused, so an entry can never
// silence a later window.
std::unordered_set<HWND>& ReportedUnbound() {
    static std::unordered_set<HWND> reported;
    return reported;
}

// Tells of a message that found no object, once per window: every further
// message (a paint, a mouse move) would otherwise show the box again.
void ReportUnbound(HWND hwnd) {
    if (!ReportedUnbound().insert(hwnd).second) return;
    ShowMessage(MB_ERROR | MB_MOVEABLE, nullptr, "Could not find window to send message to!");
}

// Binds window word 0 to the object; a failure is shown with its text and
// leaves the caller's status alone.
void BindWord(HWND hwnd, KVWINDOW* object, const char* failure) {
    if (pm::SetWindowPtr(hwnd, QWL_USER, object)) {
        pm::DiscardLastError();
        return;
    }
    KV_SETPMERROR();
    ShowError("%s", failure);
}

// Clears window word 0 of a live window when it still points at object.
void UnbindWord(HWND hwnd, KVWINDOW* object) {
    if (hwnd == 0 || !pm::IsWindow(hwnd)) return;
    if (pm::QueryWindowPtr(hwnd, QWL_USER) == object) pm::SetWindowPtr(hwnd, QWL_USER, nullptr);
    pm::DiscardLastError();
}

// Destroys a window without reporting: a destructor has no caller to tell.
void DestroyQuietly(HWND hwnd) {
    if (hwnd != 0 && pm::IsWindow(hwnd)) pm::DestroyWindow(hwnd);
    pm::DiscardLastError();
}

// The objects inside Destroy, innermost first.  A destructor that runs
// meanwhile (an object deleted by a handler of its own WM_DESTROY) crosses
// itself out, so that Destroy does not touch it afterwards.
struct DestroyCall {
    KVWINDOW* object;
    DestroyCall* outer;
};
DestroyCall* g_destroying = nullptr;

} // namespace

// ---- The object ---------------------------------------------------------------------------

KVWINDOW::~KVWINDOW() {
    for (DestroyCall* call = g_destroying; call; call = call->outer)
        if (call->object == this) call->object = nullptr;
    // The window goes first, while word 0 still finds this object for its
    // WM_DESTROY; a window that survived is unbound.
    HWND own = hwnd;
    DestroyQuietly(own);
    UnbindWord(own, this);
    hwnd = 0;
    if (frame) {
        UnbindWord(frame->hwnd, this);
        delete frame;
        frame = nullptr;
    }
}

MRESULT KVWINDOW::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

long KVWINDOW::SetFocus() { return PM_STATUS(pm::SetFocus(hwnd)); }

long KVWINDOW::SetText(const char* text) { return PM_STATUS(pm::SetWindowText(hwnd, text ? text : "")); }

long KVWINDOW::GetText(KVSTRING& out) { return QueryWindowText(hwnd, out, true); }

MRESULT KVWINDOW::WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    KVWINDOW* object;
    if (msg == WM_CREATE) {
        // The slot is emptied as the window takes it, so that a window made
        // later without an object (straight through the window system)
        // cannot bind to an object that may be long gone.
        object = appBase ? appBase->creatingWindow : nullptr;
        if (appBase) appBase->creatingWindow = nullptr;
        if (object) {
            BindWord(hwnd, object, "Could not save ptr to window object in window data.");
            object->hwnd = hwnd;
        }
    } else {
        object = static_cast<KVWINDOW*>(pm::QueryWindowPtr(hwnd, QWL_USER));
        pm::DiscardLastError();
    }
    if (!object) {
        ReportUnbound(hwnd);
        return 0;
    }
    MRESULT reply = object->WndProc(msg, mp1, mp2);
    // The window is going: undo the binding, unless the object deleted
    // itself while it handled the message (its destructor cleared word 0).
    if (msg == WM_DESTROY && pm::QueryWindowPtr(hwnd, QWL_USER) == object) {
        pm::SetWindowPtr(hwnd, QWL_USER, nullptr);
        if (object->hwnd == hwnd) object->hwnd = 0;
    }
    if (msg == WM_DESTROY) pm::DiscardLastError();
    return reply;
}

// ---- Creation -------------------------------------------------------------------------------

long KVWINDOW::CreateBound(HWND parent, const char* className, const char* text, ULONG style,
                           long x, long y, long cx, long cy, HWND owner, HWND insertBehind,
                           void* ctlData, const pm::PresParams* presParams) {
    long parentHeight;
    if (long rc = WindowHeight(parent, &parentHeight)) return rc;
    long before = GetErrorCode();
    appBase->creatingWindow = this;
    pm::DiscardLastError();
    HWND created = pm::CreateWindow(parent, className, text ? text : "", style, x,
                                    parentHeight - y - cy, cx, cy, owner, insertBehind, id,
                                    ctlData, presParams);
    // A foreign class never takes the slot; it must not stay set.
    appBase->creatingWindow = nullptr;
    hwnd = created;
    if (!created) return CreationFailed(before, __FILE_NAME__, __LINE__);
    BindWord(hwnd, this, "Could not set window data to point to window object.");
    return 0;
}

long KVWINDOW::Create(HWND parent, const char* className, const char* text, ULONG style, long x,
                      long y, long cx, long cy, unsigned long windowId, HWND owner,
                      HWND insertBehind, void* ctlData, const pm::PresParams* presParams) {
    if (!appBase) return NoApplication();
    id = windowId != 0 ? windowId : NextWindowId();
    return CreateBound(parent, className ? className : appBase->className, text, style, x, y, cx,
                       cy, owner, insertBehind, ctlData, presParams);
}

long KVWINDOW::CreateChild(HWND parent, const char* text, ULONG style, long x, long y, long cx,
                           long cy, unsigned long windowId, HWND owner, HWND insertBehind,
                           void* ctlData, const pm::PresParams* presParams) {
    return Create(parent, nullptr, text, style, x, y, cx, cy, windowId, owner, insertBehind,
                  ctlData, presParams);
}

long KVWINDOW::CreateStdWindow(HWND parent, ULONG frameStyle, ULONG createFlags,
                               const char* clientClass, const char* title, ULONG clientStyle,
                               long x, long y, long cx, long cy, unsigned long windowId,
                               HMODULE module) {
    if (!appBase) return NoApplication();
    id = windowId != 0 ? windowId : NextWindowId();
    auto* made = new (std::nothrow) KVFRAME(title, frameStyle, x, y, cx, cy, createFlags);
    if (!made) return KV_SETERROR(ERR_NO_MEMORY);
    delete frame;
    frame = made;
    long before = GetErrorCode();
    pm::DiscardLastError();
    appBase->creatingWindow = this;
    HWND client = 0;
    HWND frameWindow = pm::CreateStdWindow(parent, frameStyle, createFlags,
                                           clientClass ? clientClass : appBase->className,
                                           title ? title : "", clientStyle, module, id, &client);
    appBase->creatingWindow = nullptr;
    frame->hwnd = frameWindow;
    hwnd = frameWindow ? client : 0;
    if (!frameWindow) return CreationFailed(before, __FILE_NAME__, __LINE__);
    // Document windows are found from their frames (ActiveWindowObject).
    BindWord(frameWindow, this, "Could not set frame window data to point to window object.");
    if (client) BindWord(client, this, "Could not set client window data to point to window object.");
    if (createFlags & FCF_SHELLPOSITION) return 0;
    return frame->SetPos(x, y, cx, cy);
}

KVFRAME::KVFRAME(const char* frameTitle, ULONG frameStyle, long fx, long fy, long fcx, long fcy,
                 ULONG flags)
    : title(frameTitle), style(frameStyle), x(fx), y(fy), cx(fcx), cy(fcy), createFlags(flags) {}

long KVFRAME::Create(KVWINDOW* parent, unsigned long frameId, HWND insertBehind, HMODULE module,
                     const pm::PresParams* presParams) {
    if (!appBase) return NoApplication();
    unsigned long resourceId = frameId != 0 ? frameId : NextWindowId();
    FRAMECDATA data{static_cast<USHORT>(sizeof(FRAMECDATA)), createFlags, module,
                    static_cast<ULONG>(resourceId)};
    return KVWINDOW::Create(parent ? parent->hwnd : HWND_DESKTOP, WC_FRAME, title.Str(), style, 0,
                            0, 0, 0, resourceId, 0, insertBehind, &data, presParams);
}

// ---- Messages ------------------------------------------------------------------------------

long KVWINDOW::SendMsg(ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* reply) {
    pm::DiscardLastError();
    MRESULT r = pm::SendMsg(hwnd, msg, mp1, mp2);
    if (reply) *reply = r;
    return 0;
}

long KVWINDOW::PostMsg(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (hwnd == 0) return KV_SETERROR(ERR_WINDOW_NOT_OPEN);
    return PM_STATUS(pm::PostMsg(hwnd, msg, mp1, mp2));
}

long KVWINDOW::Close() { return PostMsg(WM_CLOSE, 0, 0); }

long KVWINDOW::Destroy() {
    if (hwnd == 0) return 0;
    // The handle stays set while the window's WM_DESTROY is handled.
    DestroyCall call{this, g_destroying};
    g_destroying = &call;
    BOOL destroyed = pm::DestroyWindow(hwnd);
    g_destroying = call.outer;
    if (call.object) hwnd = 0;
    return PM_STATUS(destroyed);
}

// ---- State ------------------------------------------------------------------------------------

long KVWINDOW::Show() { return PM_STATUS(pm::ShowWindow(hwnd, TRUE)); }
long KVWINDOW::Hide() { return PM_STATUS(pm::ShowWindow(hwnd, FALSE)); }

long KVWINDOW::Activate() {
    return PM_STATUS(pm::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE));
}

long KVWINDOW::Deactivate() {
    return PM_STATUS(pm::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_DEACTIVATE));
}

long KVWINDOW::Enable() { return PM_STATUS(pm::EnableWindow(hwnd, TRUE)); }
long KVWINDOW::Disable() { return PM_STATUS(pm::EnableWindow(hwnd, FALSE)); }

long KVWINDOW::IsActive(long* flag) { return QueryPos(nullptr, nullptr, nullptr, nullptr, flag); }

long KVWINDOW::IsMinimized(long* flag) {
    return QueryPos(nullptr, nullptr, nullptr, nullptr, nullptr, flag);
}

long KVWINDOW::IsMaximized(long* flag) {
    return QueryPos(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, flag);
}

long KVWINDOW::IsVisible(long* flag) {
    pm::DiscardLastError();
    BOOL visible = pm::IsWindowVisible(hwnd);
    if (long rc = PM_QUERYSTATUS()) return rc;
    *flag = visible ? 1 : 0;
    return 0;
}

// ---- Position and size ------------------------------------------------------------------------

long KVWINDOW::QueryPlacement(long* parentHeight, SWP* swp) {
    if (long rc = PM_STATUS(pm::QueryWindowPos(hwnd, swp))) return rc;
    return WindowHeight(pm::QueryWindow(hwnd, QW_PARENT), parentHeight);
}

long KVWINDOW::Move(long x, long y) {
    long parentHeight;
    SWP swp{};
    if (long rc = QueryPlacement(&parentHeight, &swp)) return rc;
    return PM_STATUS(
        pm::SetWindowPos(hwnd, HWND_TOP, x, parentHeight - y - swp.cy, 0, 0, SWP_MOVE));
}

long KVWINDOW::Size(long cx, long cy) {
    long parentHeight;
    SWP swp{};
    if (long rc = QueryPlacement(&parentHeight, &swp)) return rc;
    // The top edge stays: the bottom edge moves by the change of height.
    return PM_STATUS(pm::SetWindowPos(hwnd, HWND_TOP, swp.x, swp.y + swp.cy - cy, cx, cy,
                                      SWP_MOVE | SWP_SIZE));
}

long KVWINDOW::SetPos(long x, long y, long cx, long cy) {
    long parentHeight;
    SWP swp{};
    if (long rc = QueryPlacement(&parentHeight, &swp)) return rc;
    return PM_STATUS(pm::SetWindowPos(hwnd, HWND_TOP, x, parentHeight - y - cy, cx, cy,
                                      SWP_MOVE | SWP_SIZE));
}

void KVWINDOW::FitInParent(HWND parent, long* x, long* top, long* cx, long* cy) {
    RECTL r{};
    if (!pm::QueryWindowRect(parent, &r)) {
        pm::DiscardLastError();
        return;
    }
    auto fit = [](long room, long* at, long* size) {
        if (room <= 0) return;
        if (*size > room) *size = room;
        if (*at + *size > room) *at = room - *size;
        if (*at < 0) *at = 0;
    };
    fit(r.xRight - r.xLeft, x, cx);
    fit(r.yTop - r.yBottom, top, cy);
}

long KVWINDOW::PlaceAt(long x, long y, long cx, long cy) {
    long oldX, oldY, oldCx, oldCy;
    if (long rc = QueryPos(&oldX, &oldY, &oldCx, &oldCy)) return rc;
    if (oldX == x && oldY == y && oldCx == cx && oldCy == cy) return 0;
    return SetPos(x, y, cx, cy);
}

long KVWINDOW::QueryPos(long* x, long* top, long* cx, long* cy, long* active, long* minimized,
                        long* maximized) {
    long parentHeight;
    SWP swp{};
    if (long rc = QueryPlacement(&parentHeight, &swp)) return rc;
    if (x) *x = swp.x;
    if (top) *top = parentHeight - swp.y - swp.cy;
    if (cx) *cx = swp.cx;
    if (cy) *cy = swp.cy;
    if (active) *active = pm::IsWindowActive(hwnd) ? 1 : 0;
    if (minimized) *minimized = (swp.fl & SWP_MINIMIZE) ? 1 : 0;
    if (maximized) *maximized = (swp.fl & SWP_MAXIMIZE) ? 1 : 0;
    pm::DiscardLastError();
    return 0;
}

long KVWINDOW::GetLeft(long* value) { return QueryPos(value, nullptr, nullptr, nullptr); }
long KVWINDOW::GetTop(long* value) { return QueryPos(nullptr, value, nullptr, nullptr); }
long KVWINDOW::GetWidth(long* value) { return QueryPos(nullptr, nullptr, value, nullptr); }
long KVWINDOW::GetHeight(long* value) { return QueryPos(nullptr, nullptr, nullptr, value); }

long KVWINDOW::GetRight(long* value) {
    long x, cx;
    if (long rc = QueryPos(&x, nullptr, &cx, nullptr)) return rc;
    *value = x + cx - 1;
    return 0;
}

long KVWINDOW::GetBottom(long* value) {
    long top, cy;
    if (long rc = QueryPos(nullptr, &top, nullptr, &cy)) return rc;
    *value = top + cy - 1;
    return 0;
}

long KVWINDOW::QueryRect(RECTL* rect) { return PM_STATUS(pm::QueryWindowRect(hwnd, rect)); }

// ---- Painting ------------------------------------------------------------------------------------

long KVWINDOW::Invalidate(const RECTL* rect, BOOL includeChildren) {
    return PM_STATUS(pm::InvalidateRect(hwnd, rect, includeChildren));
}

long KVWINDOW::RepaintNow() {
    if (long rc = Invalidate(nullptr, TRUE)) return rc;
    return PM_STATUS(pm::UpdateWindow(hwnd));
}

long KVWINDOW::GetPS(HPS* hps) {
    *hps = pm::GetPS(hwnd);
    return PM_STATUS(*hps != nullptr);
}

long KVWINDOW::ReleasePS(HPS hps) { return PM_STATUS(pm::ReleasePS(hps)); }

long KVWINDOW::QueryTextSize(HPS hps, const char* text, long* cx, long* cy) {
    POINTL box[TXTBOX_COUNT];
    pm::DiscardLastError();
    if (gpi::QueryTextBox(hps, text ? text : "", box) != 0) return PM_STATUS(false);
    long left = box[TXTBOX_TOPLEFT].x, right = box[TXTBOX_TOPRIGHT].x;
    long top = box[TXTBOX_TOPLEFT].y, bottom = box[TXTBOX_BOTTOMLEFT].y;
    *cx = right - left + 1;
    *cy = top - bottom + 1;
    return 0;
}

namespace {

// Draws a figure from (x1, y1) to (x2, y2) in the inverting mix on a space of
// the window: a box outline or a line.
long InvertFigure(KVWINDOW& window, bool box, long x1, long y1, long x2, long y2) {
    HPS hps;
    if (long rc = window.GetPS(&hps)) return rc;
    POINTL from{static_cast<int32_t>(x1), static_cast<int32_t>(y1)};
    POINTL to{static_cast<int32_t>(x2), static_cast<int32_t>(y2)};
    pm::DiscardLastError();
    long rc = 0;
    if (gpi::SetMix(hps, FM_INVERT) != 0 || gpi::Move(hps, from) != 0 ||
        (box ? gpi::Box(hps, DRO_OUTLINE, to) : gpi::Line(hps, to)) != 0)
        rc = PM_STATUS(false);
    long released = window.ReleasePS(hps);
    return rc != 0 ? rc : released;
}

} // namespace

long KVWINDOW::InvertBox(long x1, long y1, long x2, long y2) {
    return InvertFigure(*this, true, x1, y1, x2, y2);
}

long KVWINDOW::InvertLine(long x1, long y1, long x2, long y2) {
    return InvertFigure(*this, false, x1, y1, x2, y2);
}

// ---- Attributes, words, input ---------------------------------------------------------------------

long KVWINDOW::SetPresParam(ULONG attribute, ULONG size, const void* value) {
    return PM_STATUS(pm::SetPresParam(hwnd, attribute, size, value));
}

long KVWINDOW::QueryULong(long index, uintptr_t* value) {
    pm::DiscardLastError();
    uintptr_t v = pm::QueryWindowULong(hwnd, static_cast<LONG>(index));
    if (long rc = PM_QUERYSTATUS()) return rc;
    *value = v;
    return 0;
}

long KVWINDOW::SetULong(long index, uintptr_t value) {
    return PM_STATUS(pm::SetWindowULong(hwnd, static_cast<LONG>(index), value));
}

long KVWINDOW::SetCapture() { return PM_STATUS(pm::SetCapture(hwnd)); }
long KVWINDOW::ReleaseCapture() { return PM_STATUS(pm::SetCapture(0)); }

long KVWINDOW::SetPointerPos(long x, long y) {
    return PM_STATUS(pm::SetPointerPos(static_cast<LONG>(x), static_cast<LONG>(y)));
}

long KVWINDOW::MapPoints(HWND from, HWND to, POINTL* points, long count) {
    return PM_STATUS(pm::MapWindowPoints(from, to, points, static_cast<LONG>(count)));
}

// ---- The process -------------------------------------------------------------------------------------

long InitWindowSystem() { return InitWindowSystem(pm::DisplayOptions{}); }

long InitWindowSystem(const pm::DisplayOptions& options) {
    if (!appBase) return NoApplication();
    std::snprintf(appBase->className, sizeof appBase->className, "%s", KV_CLASSNAME);
    appBase->nextWindowId = KV_FIRST_WINDOW_ID;

    pm::DiscardLastError();
    HAB hab = pm::Initialize(options);
    if (hab == 0) {
        // The display is what fails here; its error says which, and there is
        // no window yet to show it in.
        long rc = KV_SETPMERROR();
        if (rc == 0) rc = KV_SETERROR(ERR_NO_MEMORY);
        os::Beep(60, 100);
        return rc;
    }
    appBase->anchorBlock = hab;

    HMQ hmq = pm::CreateMsgQueue(hab, 100);
    if (hmq == 0) {
        long rc = PM_STATUS(false);
        ShowError("Error creating message queue.");
        pm::Terminate(hab);
        appBase->anchorBlock = 0;
        return rc;
    }
    appBase->messageQueue = hmq;

    // One pointer-sized window word: the object.
    if (!pm::RegisterClass(hab, appBase->className, KVWINDOW::WindowProc, CS_MOVENOTIFY, 1)) {
        long rc = PM_STATUS(false);
        ShowError("Error registering main window class.");
        pm::DestroyMsgQueue(hmq);
        pm::Terminate(hab);
        appBase->messageQueue = 0;
        appBase->anchorBlock = 0;
        return rc;
    }
    pm::DiscardLastError();
    return 0;
}

long RunMessageLoop() {
    pm::RunMessageLoop(appBase ? appBase->anchorBlock : 0);
    return 0;
}

long TermWindowSystem() {
    if (!appBase) return 0;
    if (appBase->messageQueue) pm::DestroyMsgQueue(appBase->messageQueue);
    if (appBase->anchorBlock) pm::Terminate(appBase->anchorBlock);
    // The accelerator tables went with the window system.
    appBase->accelTables.clear();
    appBase->messageQueue = 0;
    appBase->anchorBlock = 0;
    pm::DiscardLastError();
    return 0;
}

long QueryWindowText(HWND hwnd, KVSTRING& out, bool exactSize) {
    pm::DiscardLastError();
    LONG length = pm::QueryWindowTextLength(hwnd);
    if (long rc = PM_QUERYSTATUS()) return rc;
    unsigned long needed = static_cast<unsigned long>(length) + 1;
    if (exactSize || out.Size() < needed)
        if (long rc = out.Resize(needed)) return rc;
    LONG copied = pm::QueryWindowText(hwnd, static_cast<LONG>(out.Size()), out.Buffer());
    if (long rc = PM_QUERYSTATUS()) return rc;
    out.Buffer()[copied] = '\0';
    return 0;
}

unsigned long NextWindowId() { return appBase ? appBase->nextWindowId++ : 0; }

KVWINDOW* WindowFromHandle(HWND hwnd) {
    if (hwnd == 0) return nullptr;
    auto* object = static_cast<KVWINDOW*>(pm::QueryWindowPtr(hwnd, QWL_USER));
    pm::DiscardLastError();
    return object;
}

KVWINDOW* ActiveWindowObject() {
    if (!appBase || appBase->hwnd == 0) return nullptr;
    HWND active = pm::QueryActiveWindow(appBase->hwnd);
    pm::DiscardLastError();
    return active ? WindowFromHandle(active) : nullptr;
}

long FocusWindowObject(KVWINDOW** out) {
    *out = WindowFromHandle(pm::QueryFocus());
    return 0;
}
