// Support for toolkit tests that drive windows through injected input: the
// application's main client window over the headless desktop, a clock the
// window system reads (so that separate clicks never make a double click),
// and helpers that press keys and click at points of a window.
#pragma once

#include <string>

#include "platform/pm/pminput.h"
#include "platform/pm/pmqueue.h"
#include "tests/foundation/windowtest.h"

namespace kvtest {

class InputTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        pm::SetClock([this] { return now; });
        // The main client: the parent of document frames, as the program has it.
        ASSERT_EQ(0, app.CreateChild(HWND_DESKTOP, "main", WS_VISIBLE, 0, 0, 640, 480)) << GetErrorText();
        Pump();
    }
    void TearDown() override {
        pm::SetClock(nullptr);
        WindowTest::TearDown();
    }

    // A key pressed and released with the shift keys given (KC_*) held, then
    // everything it caused dispatched.
    void Key(USHORT vk, USHORT shifts = 0, uint32_t ch = 0) {
        Tick();
        if (shifts & KC_CTRL) pm::InjectKey(VK_CTRL, 0, TRUE);
        if (shifts & KC_SHIFT) pm::InjectKey(VK_SHIFT, 0, TRUE);
        if (shifts & KC_ALT) pm::InjectKey(VK_ALT, 0, TRUE);
        pm::InjectKeyStroke(vk, ch);
        if (shifts & KC_ALT) pm::InjectKey(VK_ALT, 0, FALSE);
        if (shifts & KC_SHIFT) pm::InjectKey(VK_SHIFT, 0, FALSE);
        if (shifts & KC_CTRL) pm::InjectKey(VK_CTRL, 0, FALSE);
        Pump();
    }
    void Type(const std::string& text) {
        Tick();
        pm::InjectText(text);
        Pump();
    }
    // Desktop point of a point of a window (window coordinates, y upwards).
    static POINTL At(HWND hwnd, long x, long y) {
        POINTL p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        KVWINDOW::MapPoints(hwnd, HWND_DESKTOP, &p, 1);
        return p;
    }
    // A click at a point of a window, a second apart from any other input.
    void Click(HWND hwnd, long x, long y, USHORT shifts = 0) {
        POINTL p = At(hwnd, x, y);
        Tick();
        if (shifts & KC_CTRL) pm::InjectKey(VK_CTRL, 0, TRUE);
        if (shifts & KC_SHIFT) pm::InjectKey(VK_SHIFT, 0, TRUE);
        pm::InjectClick(1, p.x, p.y, now);
        if (shifts & KC_SHIFT) pm::InjectKey(VK_SHIFT, 0, FALSE);
        if (shifts & KC_CTRL) pm::InjectKey(VK_CTRL, 0, FALSE);
        Pump();
    }
    // Mouse button 1 pressed at one point of a window, moved to another and
    // released there.
    void Drag(HWND hwnd, long x1, long y1, long x2, long y2) {
        POINTL from = At(hwnd, x1, y1), to = At(hwnd, x2, y2);
        Tick();
        pm::InjectMouseMove(from.x, from.y, now);
        pm::InjectButton(1, TRUE, from.x, from.y, now);
        Pump();
        Tick();
        pm::InjectMouseMove(to.x, to.y, now);
        Pump();
        pm::InjectButton(1, FALSE, to.x, to.y, now);
        Pump();
    }
    void Tick() { now += 1000; }

    ULONG now = 100000;   // milliseconds, as the window system reads them
};

} // namespace kvtest
