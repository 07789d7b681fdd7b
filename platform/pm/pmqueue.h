// Messages: sending, posting, the message queue, getting and dispatching,
// the loop, modal loops, and the hooks that tests and the frame layer use
// (input hooks for accelerator translation, the idle hook, the message spy).
// Layer: platform/pm.
//
// One thread.  A sent message calls the window procedure at once and may
// nest (a procedure may send while it handles a sent message, also during
// WM_CREATE).  Posted messages wait in the queue (its size is given to
// CreateMsgQueue; the program uses 100).  GetMsg and PeekMsg take, in this
// order: posted messages, then input (mouse and keyboard, turned into window
// messages as they are taken, so that capture, hit testing and focus apply
// at that moment), then WM_PAINT for a window with an update region, then
// WM_TIMER for a timer that is due.
#pragma once

#include <functional>

#include "platform/pm/pmtypes.h"

// PeekMsg options.
constexpr ULONG PM_NOREMOVE = 0;
constexpr ULONG PM_REMOVE = 1;

namespace pm {

// Sends a message: calls the window's procedure and returns its reply.  An
// invalid handle records PMERR_INVALID_HWND and returns 0 without calling
// anything; sends nested more than 500 deep fail with PMERR_SEND_TOO_DEEP.
MRESULT SendMsg(HWND hwnd, ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0);

// Posts a message to a window (hwnd 0: to the queue itself, as WM_QUIT may
// be).  FALSE with PMERR_INVALID_HWND for a handle that is not a live window
// (or one being destroyed), PMERR_QUEUE_FULL when the queue holds its full
// number of messages.  Messages for a window that is destroyed before they
// are taken are dropped.
BOOL PostMsg(HWND hwnd, ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0);

// Number of posted messages waiting.
ULONG QueryQueueCount();

// Takes the next message for hwndFilter and its descendants (0: any) with a
// number from first to last (0, 0: any), waiting until there is one.  FALSE
// when the message is WM_QUIT.  With the headless display and no idle hook,
// when nothing is left that could ever arrive, it records PMERR_NO_INPUT and
// returns a WM_QUIT of its own (so loops end instead of waiting forever).
BOOL GetMsg(HAB hab, QMSG* qmsg, HWND hwndFilter = 0, ULONG first = 0, ULONG last = 0);

// Like GetMsg without waiting: TRUE when a message was found (and, with
// PM_REMOVE, taken).
BOOL PeekMsg(HAB hab, QMSG* qmsg, HWND hwndFilter = 0, ULONG first = 0, ULONG last = 0,
             ULONG options = PM_REMOVE);

// Delivers a message taken from the queue to its window's procedure and
// returns the reply.  A WM_PAINT that the procedure leaves unvalidated is
// validated afterwards, so that it does not come back for ever.
MRESULT DispatchMsg(HAB hab, const QMSG* qmsg);

// Gets and dispatches messages until WM_QUIT; returns the WM_QUIT's mp1.
MPARAM RunMessageLoop(HAB hab);

// A modal loop (dialogs): gets and dispatches messages until done() answers
// true after a message.  TRUE when done; FALSE when WM_QUIT arrived first,
// which is then posted again so that the loops outside end as well.
BOOL RunModalLoop(HAB hab, const std::function<bool()>& done);

// Dispatches what is waiting (posted, input, painting, timers due when it is
// called: each at most once) without waiting; a waiting WM_QUIT stays in the
// queue.  Returns the number dispatched.
ULONG ProcessPending(HAB hab);

// Waits at most timeoutMs (negative: without limit) for input from the
// display; TRUE when something may have arrived.  The headless display has
// none and returns FALSE at once.
BOOL WaitForInput(int timeoutMs);

// ---- Timers ----------------------------------------------------------------
// Starts a timer: WM_TIMER (mp1 the id) comes to hwnd every timeoutMs
// milliseconds of the clock below (at least 1) until StopTimer or the
// window's destruction.  A timer is no message in the queue: when nothing
// posted, no input and no painting is waiting, a timer that is due gives one
// WM_TIMER, however many periods passed, and its next period starts then.
// Starting a running timer (same window and id) again restarts it with the
// new period.  hwnd 0: the WM_TIMER goes to the queue (hwnd 0) and the id is
// chosen by the system.  Returns the id; 0 on failure (PMERR_INVALID_HWND,
// PMERR_WINDOW_BUSY for a window being destroyed, PMERR_INVALID_PARAMETER for
// id 0 with a window).  GetMsg waits for the next timer on the X11 display;
// on the headless display a timer does not keep GetMsg waiting (it ends with
// PMERR_NO_INPUT as before), so tests advance their clock and pump.
ULONG StartTimer(HAB hab, HWND hwnd, ULONG id, ULONG timeoutMs);
// Stops a timer; FALSE (PMERR_INVALID_TIMER) when it does not run.
BOOL StopTimer(HAB hab, HWND hwnd, ULONG id);

// ---- Hooks -----------------------------------------------------------------
// An input hook sees every mouse and keyboard message as it is taken from the
// input (before the caller of GetMsg or PeekMsg gets it).  It may change the
// message (the frame layer turns a WM_CHAR of an accelerator key into a
// WM_COMMAND for the active frame) or answer true to swallow it.  Hooks run
// newest first.  AddInputHook returns an id for RemoveInputHook.
using InputHook = std::function<bool(QMSG& qmsg)>;
int AddInputHook(InputHook hook);
void RemoveInputHook(int id);

// The idle hook is called when GetMsg finds nothing; it answers true when it
// posted or injected something (a test driving a modal loop, a script), false
// when it has nothing more.  An empty function removes it.  Returns the old.
using IdleHook = std::function<bool()>;
IdleHook SetIdleHook(IdleHook hook);

// ---- Message spy (tests) -----------------------------------------------------
enum class SpyKind {
    Sent,        // delivered by SendMsg (or by the system sending)
    Dispatched,  // delivered by DispatchMsg from the queue
    Posted,      // entered the queue (PostMsg)
};
struct SpyEvent {
    SpyKind kind;
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    int depth;   // sends in progress when it was delivered
};
// Installs the spy, called for every message delivered to a procedure and
// every message posted; an empty function removes it.  Returns the old one.
using MessageSpy = std::function<void(const SpyEvent&)>;
MessageSpy SetMessageSpy(MessageSpy spy);

// ---- Clock ---------------------------------------------------------------------
// The clock that stamps messages and input (milliseconds).  Tests install
// their own; an empty function restores the system's.
using Clock = std::function<ULONG()>;
Clock SetClock(Clock clock);
ULONG Now();

} // namespace pm
