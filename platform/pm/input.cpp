// Input: raw events from the display or from injection, turned into window
// messages when the queue reaches them (hit testing, capture, click and
// double-click synthesis, keyboard flags), the mouse capture, the pointer and
// the shift states.  Layer: platform/pm.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/wintern.h"

namespace pm {
namespace detail {
namespace {

// Turns mouse, wheel and key events into window messages in two stages. The display's sink and the
// Inject functions push raw events into a queue in the shared state S(); CookOne takes them out
// one at a time, updates pointer, button, click and key state, finds the target window and appends
// messages to the cooked queue through Emit. That state therefore changes when an event is cooked,
// not when it is pushed. A resize bypasses the raw queue and acts at once. A capture set here
// overrides hit testing while its window lives.
constexpr size_t kMaxRawInput = 1000;
// A system pointer's handle is this base plus its id, so id 1 becomes 0x101 and the base itself is
// no valid handle.
constexpr HPOINTER kSysPointerBase = 0x100;

// Windows under the point, the one to ask first first: the deepest of the
// topmost visible children, then their parents, then lower siblings.
void CollectUnder(HWND hwnd, LONG x, LONG y, std::vector<HWND>& out) {
    Window* w = Find(hwnd);
    if (!w) return;
    for (HWND c : w->children) {
        Window* cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        // Child positions are relative to the parent, so the point is rebased at each level: x 50
        // over a child at x 20 becomes 30. The upper bounds are exclusive, so a child 30 wide does
        // not contain it.
        LONG cxp = x - cw->x, cyp = y - cw->y;
        if (cxp >= 0 && cyp >= 0 && cxp < cw->cx && cyp < cw->cy) CollectUnder(c, cxp, cyp, out);
    }
    out.push_back(hwnd);
}

POINTL ToWindow(const Window* w, LONG x, LONG y) {
    POINTL o = DesktopOrigin(w);
    return POINTL{x - o.x, y - o.y};
}

// The window that takes a mouse event at desktop point (x, y); 0 when the
// event is refused or dropped.
HWND MouseTarget(LONG x, LONG y, MRESULT* hit) {
    State& s = S();
    *hit = HT_NORMAL;
    // A living capture window takes the event wherever the point is, without a hit test, and hit
    // stays HT_NORMAL.
    if (Find(s.capture)) return s.capture;
    Window* desk = Find(HWND_DESKTOP);
    if (!desk || x < 0 || y < 0 || x >= desk->cx || y >= desk->cy) return 0;
    std::vector<HWND> under;
    CollectUnder(HWND_DESKTOP, x, y, under);
    for (HWND h : under) {
        Window* w = Find(h);
        if (!w) continue;
        MRESULT ht;
        if (w->classStyle & CS_HITTEST)
            ht = SendIfAlive(h, WM_HITTEST, MPFromPoint(ToWindow(w, x, y)), 0);
        else
            ht = IsDisabledInTree(w) ? HT_ERROR : HT_NORMAL;
        // The handler of WM_HITTEST may have destroyed the window, so it is looked up again before
        // the answer counts.
        if (!Find(h)) continue;
        if (ht == HT_TRANSPARENT) continue;
        // Only HT_TRANSPARENT passes the event on to the next window. HT_ERROR, as for a disabled
        // window, drops it, so a click on a disabled button does not reach the window behind it.
        if (ht != HT_NORMAL) return 0;
        *hit = ht;
        return h;
    }
    return 0;
}

// Appends a message to the cooked input, through the input hooks.
void Emit(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG time) {
    State& s = S();
    QMSG q{hwnd, msg, mp1, mp2, time, s.pointer};
    auto hooks = s.inputHooks;   // a hook may add or remove hooks
    for (auto& h : hooks)
        if (h.second && h.second(q)) return;
    // Reached only when no hook returned true; a hook that does swallows the message, and the
    // hooks after it are not asked.
    s.cooked.push_back(q);
}

void EmitMouse(HWND hwnd, ULONG msg, LONG x, LONG y, MRESULT hit, ULONG time) {
    // A hook run for an earlier message may have destroyed the window, for instance between the up
    // and the click that CookButtonUp sends.
    Window* w = Find(hwnd);
    if (!w) return;
    Emit(hwnd, msg, MPFromPoint(ToWindow(w, x, y)),
         MPFromShorts(static_cast<int>(hit), S().shift), time);
}

USHORT ShiftBit(USHORT vk) {
    switch (vk) {
    case VK_SHIFT: return KC_SHIFT;
    case VK_CTRL: return KC_CTRL;
    case VK_ALT: return KC_ALT;
    default: return 0;
    }
}

// The identity of a key for repeat detection.
uint32_t KeyId(const RawInput& in) {
    // The ranges cannot meet: virtual keys fit 16 bits, scan codes start at 0x10000 and characters
    // at 0x1000000. Scan code 0x1E gives 0x1001E, character 0x61 gives 0x1000061. A release finds
    // its press only when both yield the same identity, and IsKeyDown relies on virtual keys being
    // stored unchanged.
    if (in.vk) return in.vk;
    if (in.scan) return 0x10000u | in.scan;
    return 0x1000000u | in.ch;
}

// For the wheel, button carries the number of notches. A time of 0 stands for the present time.
RawInput MouseEvent(RawInput::Kind kind, int button, LONG x, LONG y, ULONG time) {
    RawInput in{kind};
    in.button = button;
    in.x = x;
    in.y = y;
    in.time = time ? time : Now();
    return in;
}

RawInput KeyEvent(bool down, USHORT vk, uint32_t ch, unsigned scan, ULONG time) {
    RawInput in{down ? RawInput::KeyDown : RawInput::KeyUp};
    in.vk = vk;
    in.ch = ch;
    in.scan = scan & 0xFF;
    in.time = time ? time : Now();
    return in;
}

void CookMove(const RawInput& in) {
    State& s = S();
    s.pointer = POINTL{in.x, in.y};
    // A held button that once passes the motion limit stays marked as moved, even if the pointer
    // comes back, and its release gives no click. With a limit of 4, a press at x 100 survives a
    // move to 104 but not one to 105.
    for (int b = 1; b <= 3; ++b) {
        ClickState& c = s.clicks[b];
        if (s.buttonDown[b] && (std::abs(in.x - c.downX) > s.sysValues[SV_CXMOTIONSTART] ||
                                std::abs(in.y - c.downY) > s.sysValues[SV_CYMOTIONSTART]))
            c.moved = true;
    }
    MRESULT hit;
    HWND target = MouseTarget(in.x, in.y, &hit);
    if (target) EmitMouse(target, WM_MOUSEMOVE, in.x, in.y, hit, in.time);
}

void CookButtonDown(const RawInput& in) {
    State& s = S();
    int b = in.button;
    ClickState& c = s.clicks[b];
    s.pointer = POINTL{in.x, in.y};
    s.buttonDown[b] = true;
    bool captured = Find(s.capture) != nullptr;
    MRESULT hit;
    HWND target = MouseTarget(in.x, in.y, &hit);
    // Cleared ahead of the early returns, so that a press without a target leaves no window
    // waiting for a click.
    c.downWindow = 0;
    if (!target) {
        c.lastPressValid = false;
        return;
    }
    if (!captured) {
        // Activation runs before the button message is queued, and its handlers may destroy the
        // target, hence the new lookup. With a capture held, a press activates nothing.
        ActivateAndRestoreFocus(target);
        if (!Find(target)) return;
    }
    bool dbl = c.lastPressValid && c.lastPressWindow == target &&
               in.time - c.lastPressTime <= static_cast<ULONG>(s.sysValues[SV_DBLCLKTIME]) &&
               std::abs(in.x - c.lastPressX) <= s.sysValues[SV_CXDBLCLK] &&
               std::abs(in.y - c.lastPressY) <= s.sysValues[SV_CYDBLCLK];
    if (dbl) {
        // A double click uses up the stored press, so a third quick press counts as a single one
        // again.
        c.lastPressValid = false;
    } else {
        c.lastPressValid = true;
        c.lastPressWindow = target;
        c.lastPressTime = in.time;
        c.lastPressX = in.x;
        c.lastPressY = in.y;
    }
    c.wasDblClk = dbl;
    c.downWindow = target;
    c.downX = in.x;
    c.downY = in.y;
    c.moved = false;
    EmitMouse(target, ButtonMsg(dbl ? WM_BUTTON1DBLCLK : WM_BUTTON1DOWN, b), in.x, in.y, hit,
              in.time);
}

void CookButtonUp(const RawInput& in) {
    State& s = S();
    int b = in.button;
    ClickState& c = s.clicks[b];
    s.pointer = POINTL{in.x, in.y};
    s.buttonDown[b] = false;
    MRESULT hit;
    HWND target = MouseTarget(in.x, in.y, &hit);
    HWND down = c.downWindow;
    c.downWindow = 0;
    if (!target) return;
    EmitMouse(target, ButtonMsg(WM_BUTTON1UP, b), in.x, in.y, hit, in.time);
    // A click needs press and release on the same window, no movement past the limit and a press
    // that was not the second of a double click. A double click thus gives down, up, click, double
    // click, up.
    if (target == down && !c.moved && !c.wasDblClk)
        EmitMouse(target, ButtonMsg(WM_BUTTON1CLICK, b), in.x, in.y, hit, in.time);
}

void CookWheel(const RawInput& in) {
    State& s = S();
    s.pointer = POINTL{in.x, in.y};
    MRESULT hit;
    HWND target = MouseTarget(in.x, in.y, &hit);
    Window* w = Find(target);
    if (!w || in.button == 0) return;
    USHORT flags = static_cast<USHORT>(s.shift | (in.horizontal ? WHEEL_HORIZONTAL : 0));
    // The count travels as a short, so it is clamped first: 40000 notches become 32767 instead of
    // wrapping to a negative number.
    Emit(target, WM_MOUSEWHEEL, MPFromPoint(ToWindow(w, in.x, in.y)),
         MPFromShorts(std::clamp(in.button, -32767, 32767), flags), in.time);
}

void CookKey(const RawInput& in) {
    State& s = S();
    bool down = in.kind == RawInput::KeyDown;
    uint32_t id = KeyId(in);
    auto& keys = s.keysDown;
    // An identity already in the list means the key is repeating: it is not added again and the
    // message gets KC_PREVDOWN.
    bool wasDown = std::find(keys.begin(), keys.end(), id) != keys.end();
    USHORT bit = ShiftBit(in.vk);
    USHORT flags = 0;
    if (down) {
        if (!wasDown) keys.push_back(id);
        if (bit) s.shift |= bit;
        // Tracks a modifier pressed alone: a fresh modifier press sets it, a repeated one keeps
        // it, another key clears it. Alt down, Alt up ends with KC_LONEKEY; Alt down, F4 down, Alt
        // up does not.
        s.loneShift = bit && !wasDown ? in.vk : (bit ? s.loneShift : 0);
        if (wasDown) flags |= KC_PREVDOWN;
    } else {
        keys.erase(std::remove(keys.begin(), keys.end(), id), keys.end());
        flags |= KC_KEYUP | KC_PREVDOWN;
        if (bit && s.loneShift == in.vk) flags |= KC_LONEKEY;
        s.loneShift = 0;
    }
    // Taken before a released modifier leaves the state, so the release of Shift itself still
    // carries KC_SHIFT.
    flags |= s.shift;
    if (!down && bit) s.shift &= static_cast<USHORT>(~bit);
    if (in.ch) flags |= KC_CHAR;
    if (in.vk) flags |= KC_VIRTUALKEY;
    if (in.scan) flags |= KC_SCANCODE;
    // Without a living focus window the key goes to the desktop's active child. With neither it is
    // dropped, but key and shift state are already up to date.
    HWND target = Find(s.focus) ? s.focus : 0;
    if (!target) {
        Window* desk = Find(HWND_DESKTOP);
        if (desk && Find(desk->activeChild)) target = desk->activeChild;
    }
    if (!target) return;
    Emit(target, WM_CHAR, CharMsgMP1(flags, 1, in.scan), CharMsgMP2(in.ch, in.vk), in.time);
}

// After the desktop went from oldCx x oldCy to its new size: the windows on
// it keep their distance from its top (the platform's y grows upwards, so
// they would otherwise stay at the bottom and slide off the top of a
// smaller desktop); then each is moved, as little as it takes, so that its
// top edge (a frame's title bar) is on the desktop and part of it stays
// within reach across.  Maximized frames grow or shrink with the desktop;
// minimized ones keep their slots along its bottom.
void FitDesktopWindows(LONG oldCx, LONG oldCy) {
    Window* desk = Find(HWND_DESKTOP);
    if (!desk) return;
    const LONG cx = desk->cx, cy = desk->cy, dx = cx - oldCx, dy = cy - oldCy;
    const LONG reach = 32;   // pixels of a window kept on the desktop across
    for (HWND h : EnumChildren(HWND_DESKTOP)) {
        Window* w = Find(h);
        if (!w) continue;
        w->restoreY += dy;
        if (w->style & WS_MAXIMIZED) {
            SetWindowPos(h, 0, w->x, w->y, w->cx + dx, w->cy + dy, SWP_MOVE | SWP_SIZE | SWP_NOADJUST);
            continue;
        }
        // When the desktop shrinks from 768 to 600, dy is -168: a window at y 400 and 300 high
        // moves to 232, and its top stays 68 below the desktop's top.
        LONG x = w->x, y = (w->style & WS_MINIMIZED) ? w->y : w->y + dy;
        if (y + w->cy > cy) y = cy - w->cy;
        if (y + w->cy < reach) y = std::min(cy, reach) - w->cy;
        // On a desktop 800 wide, a window 300 wide at x 790 moves to 500, and one at x -290, with
        // 10 pixels showing, moves to 0.
        if (x > cx - reach) x = std::max<LONG>(0, cx - w->cx);
        if (x + w->cx < reach) x = 0;
        if (x != w->x || y != w->y) SetWindowPos(h, 0, x, y, 0, 0, SWP_MOVE | SWP_NOADJUST);
    }
}

class SinkImpl : public DisplaySink {
public:
    void OnMouseMove(LONG x, LONG y, ULONG time) override {
        PushRaw(MouseEvent(RawInput::Move, 0, x, y, time));
    }
    void OnButton(int button, bool down, LONG x, LONG y, ULONG time) override {
        PushRaw(MouseEvent(down ? RawInput::ButtonDown : RawInput::ButtonUp, button, x, y, time));
    }
    void OnKey(USHORT vk, uint32_t ch, bool down, unsigned scan, ULONG time) override {
        PushRaw(KeyEvent(down, vk, ch, scan, time));
    }
    void OnWheel(int notches, bool horizontal, LONG x, LONG y, ULONG time) override {
        RawInput in = MouseEvent(RawInput::Wheel, notches, x, y, time);
        in.horizontal = horizontal;
        PushRaw(in);
    }
    void OnResize(int width, int height) override {
        State& s = S();
        Window* desk = Find(HWND_DESKTOP);
        if (!desk || width <= 0 || height <= 0 || (desk->cx == width && desk->cy == height))
            return;
        // The surface comes first: if it cannot be made, the desktop's size and the system values
        // stay as they were.
        if (!MakeDesktopSurface(width, height)) return;
        LONG oldCx = desk->cx, oldCy = desk->cy;
        desk->cx = width;
        desk->cy = height;
        s.sysValues[SV_CXSCREEN] = width;
        s.sysValues[SV_CYSCREEN] = height;
        InvalidateWhole(desk);
        FitDesktopWindows(oldCx, oldCy);
        // Sent last, when the size, the system values and the children's positions are already
        // new; mp1 holds the old size.
        SendIfAlive(HWND_DESKTOP, WM_SIZE, MPFromShorts(oldCx, oldCy), MPFromShorts(width, height));
    }
    void OnCloseRequest() override {
        HWND active = QueryActiveWindow(HWND_DESKTOP);
        if (active)
            PostMsg(active, WM_CLOSE, 0, 0);
        else
            PostMsg(0, WM_QUIT, 0, 0);
    }
};

// The click and button arrays are indexed by button number, so the Inject functions check it
// before queueing.
bool ValidButton(int b) { return b >= 1 && b <= 3; }


} // namespace

DisplaySink* Sink() {
    static SinkImpl sink;
    return &sink;
}

bool PushRaw(const RawInput& in) {
    State& s = S();
    if (!s.initialized) return Fail(PMERR_NOT_INITIALIZED);
    if (s.raw.size() >= kMaxRawInput) return Fail(PMERR_INPUT_FULL);
    s.raw.push_back(in);
    return true;
}

// Must run after each change of s.capture. The remembered pointerGrabbed keeps the display from
// being called when nothing changed.
void SyncPointerGrab() {
    State& s = S();
    bool want = s.capture != 0 && Find(s.capture) != nullptr;
    if (want == s.pointerGrabbed) return;
    s.pointerGrabbed = want;
    if (s.display) s.display->GrabPointer(want);
}

bool CookOne() {
    State& s = S();
    if (s.raw.empty()) return false;
    // Copied and removed before cooking, because cooking sends messages whose handlers may
    // themselves add input.
    RawInput in = s.raw.front();
    s.raw.pop_front();
    switch (in.kind) {
    case RawInput::Move: CookMove(in); break;
    case RawInput::ButtonDown: CookButtonDown(in); break;
    case RawInput::ButtonUp: CookButtonUp(in); break;
    case RawInput::KeyDown:
    case RawInput::KeyUp: CookKey(in); break;
    case RawInput::Wheel: CookWheel(in); break;
    }
    return true;
}

// Forgets focus, capture, pointer, buttons and keys; the raw and cooked queues are left as they
// are.
void ResetInput() {
    State& s = S();
    s.focus = 0;
    s.capture = 0;
    SyncPointerGrab();
    s.pointer = POINTL{0, 0};
    s.pointerShape = 0;
    s.shift = 0;
    for (auto& b : s.buttonDown) b = false;
    for (auto& c : s.clicks) c = ClickState{};
    s.keysDown.clear();
    s.loneShift = 0;
}

} // namespace detail

using namespace detail;

BOOL SetCapture(HWND hwnd) {
    State& s = S();
    if (hwnd == 0 || hwnd == HWND_DESKTOP) {
        s.capture = 0;
        SyncPointerGrab();
        return TRUE;
    }
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    if (w->destroying) return Fail(PMERR_WINDOW_BUSY);
    // A living holder must release the capture before another window gets it; asking again for the
    // same window succeeds.
    if (s.capture && s.capture != hwnd && Find(s.capture)) return Fail(PMERR_CAPTURE_HELD);
    s.capture = hwnd;
    SyncPointerGrab();
    return TRUE;
}

HWND QueryCapture() {
    HWND c = S().capture;
    return Find(c) ? c : 0;
}

BOOL QueryPointerPos(POINTL* pt) {
    if (!pt) return Fail(PMERR_INVALID_PARAMETER);
    *pt = S().pointer;
    return TRUE;
}

BOOL SetPointerPos(LONG x, LONG y) {
    State& s = S();
    if (!s.initialized) return Fail(PMERR_NOT_INITIALIZED);
    // A successful warp sets the position directly and queues nothing here. Otherwise a move is
    // queued, and s.pointer follows when it is cooked.
    if (s.display && s.display->WarpPointer(x, y)) {
        s.pointer = POINTL{x, y};
        return TRUE;
    }
    return InjectMouseMove(x, y);
}

HPOINTER QuerySysPointer(LONG id) {
    if (id < 1 || id > SPTR_COUNT) return Fail(PMERR_INVALID_PARAMETER);
    return kSysPointerBase + static_cast<HPOINTER>(id);
}

BOOL SetPointer(HPOINTER pointer) {
    State& s = S();
    if (pointer != 0 && (pointer <= kSysPointerBase || pointer > kSysPointerBase + SPTR_COUNT))
        return Fail(PMERR_INVALID_PARAMETER);
    if (pointer == s.pointerShape) return TRUE;
    s.pointerShape = pointer;
    if (s.display)
        s.display->SetPointerShape(pointer ? static_cast<LONG>(pointer - kSysPointerBase) : 0);
    return TRUE;
}

HPOINTER QueryPointer() { return S().pointerShape; }

namespace {

// Pointers loaded from resources: handle kLoadedPointerBase + index.  The
// pictures are the modules' constant data, which stays registered for the
// run, so the table outlives any one start of the window system.
constexpr HPOINTER kLoadedPointerBase = 0x10000;

std::vector<const ImageResource*>& LoadedPointers() {
    static std::vector<const ImageResource*> loaded;
    return loaded;
}

} // namespace

HPOINTER LoadPointer(HMODULE module, ULONG id) {
    const ImageResource* image = FindPointer(module, id);
    if (!image) return 0;
    auto& loaded = LoadedPointers();
    // The same picture gets the same handle again. Entries are only appended, so handles keep
    // their meaning; the third picture loaded is 0x10002.
    auto it = std::find(loaded.begin(), loaded.end(), image);
    if (it == loaded.end()) it = loaded.insert(loaded.end(), image);
    return kLoadedPointerBase + static_cast<HPOINTER>(it - loaded.begin());
}

const ImageResource* QueryPointerImage(HPOINTER pointer) {
    const auto& loaded = LoadedPointers();
    if (pointer < kLoadedPointerBase || pointer - kLoadedPointerBase >= loaded.size()) return nullptr;
    return loaded[pointer - kLoadedPointerBase];
}

USHORT QueryShiftState() { return S().shift; }

BOOL IsKeyDown(USHORT vk) {
    auto& keys = S().keysDown;
    return std::find(keys.begin(), keys.end(), static_cast<uint32_t>(vk)) != keys.end();
}

BOOL IsButtonDown(int button) { return ValidButton(button) && S().buttonDown[button]; }

BOOL InjectMouseMove(LONG x, LONG y, ULONG time) {
    return PushRaw(MouseEvent(RawInput::Move, 0, x, y, time)) ? TRUE : FALSE;
}

BOOL InjectButton(int button, BOOL down, LONG x, LONG y, ULONG time) {
    if (!ValidButton(button)) return Fail(PMERR_INVALID_PARAMETER);
    return PushRaw(MouseEvent(down ? RawInput::ButtonDown : RawInput::ButtonUp, button, x, y, time))
               ? TRUE
               : FALSE;
}

BOOL InjectWheel(LONG notches, LONG x, LONG y, BOOL horizontal, ULONG time) {
    if (notches == 0) return Fail(PMERR_INVALID_PARAMETER);
    RawInput in = MouseEvent(RawInput::Wheel, static_cast<int>(notches), x, y, time);
    in.horizontal = horizontal != 0;
    return PushRaw(in) ? TRUE : FALSE;
}

BOOL InjectKey(USHORT vk, uint32_t ch, BOOL down, unsigned scan, ULONG time) {
    return PushRaw(KeyEvent(down != 0, vk, ch, scan, time)) ? TRUE : FALSE;
}

BOOL InjectClick(int button, LONG x, LONG y, ULONG time) {
    if (!ValidButton(button)) return Fail(PMERR_INVALID_PARAMETER);
    // All three events share one time. The chain stops at the first one the queue refuses, so a
    // nearly full queue may keep only part of the click.
    ULONG t = time ? time : Now();
    return InjectMouseMove(x, y, t) && InjectButton(button, TRUE, x, y, t) &&
           InjectButton(button, FALSE, x, y, t);
}

BOOL InjectKeyStroke(USHORT vk, uint32_t ch, unsigned scan) {
    return InjectKey(vk, ch, TRUE, scan) && InjectKey(vk, ch, FALSE, scan);
}

BOOL InjectText(const std::string& utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length. For C3 A9, 0xC3 >> 5 is 6, so the length is 2;
        // 0xC3 & 0x1F leaves 3, and (3 << 6) | 0x29 makes 0xE9. Characters queued before a
        // malformed sequence stay queued.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > utf8.size()) return Fail(PMERR_INVALID_PARAMETER);
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80) return Fail(PMERR_INVALID_PARAMETER);
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += len;
        USHORT vk = 0;
        switch (cp) {
        case '\r':
        // Line feed and carriage return both become the Newline key with character '\r', so a CR
        // LF pair makes two key strokes.
        case '\n': vk = VK_NEWLINE; cp = '\r'; break;
        case '\t': vk = VK_TAB; break;
        case ' ': vk = VK_SPACE; break;
        case '\b': vk = VK_BACKSPACE; break;
        case 0x1B: vk = VK_ESC; break;
        default: break;
        }
        if (!InjectKeyStroke(vk, cp)) return FALSE;
    }
    return TRUE;
}

} // namespace pm
