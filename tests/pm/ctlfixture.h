// Support for the tests of the standard controls: a fixture with a
// recording owner window that the controls are made in, and input helpers.
#pragma once

#include <vector>

#include <string>

#include "platform/pm/controls.h"
#include "platform/pm/pmclasses.h"
#include "tests/pm/pmtest.h"
#include "tests/support/draginput.h"

namespace pmtest {

// WM_CONTROL as the owner receives it from a control.
inline MsgRow Notice(USHORT code, ULONG id = 7) {
    return MsgRow{"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(static_cast<int>(id), code), 0};
}

class ControlTest : public PmTest {
protected:
    void SetUp() override {
        PmTest::SetUp();
        owner = Make(HWND_DESKTOP, "owner", 10, 10, 600, 400, WS_VISIBLE | WS_CLIPCHILDREN);
        Pump();
        log.Clear();
    }

    // A control of class cls in the owner window, owned by it; y is the
    // control's bottom edge, as the window system counts.
    HWND Control(const char* cls, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                 ULONG id = 7) {
        HWND h = pm::CreateWindow(owner, cls, text, WS_VISIBLE | style, x, y, cx, cy, owner, HWND_TOP, id);
        Pump();
        return h;
    }

    // A click of button 1 at a point of the window; the pointer first moves
    // away so that no two clicks make a double click unless the test means it.
    void Click(HWND hwnd, LONG x, LONG y) {
        POINTL p = At(hwnd, x, y);
        pm::InjectClick(1, p.x, p.y);
        Pump();
        now += 1000;
    }
    // Press at one point, move to another, release there.
    void Drag(HWND hwnd, LONG x0, LONG y0, LONG x1, LONG y1) {
        tbytest::InjectDrag(1, At(hwnd, x0, y0), At(hwnd, x1, y1));
        Pump();
        now += 1000;
    }
    void DoubleClick(HWND hwnd, LONG x, LONG y) {
        POINTL p = At(hwnd, x, y);
        pm::InjectClick(1, p.x, p.y);
        pm::InjectClick(1, p.x, p.y);
        Pump();
        now += 1000;
    }
    // A key stroke with Shift, Ctrl and Alt (KC_* flags) held around it.
    void Key(USHORT vk, uint32_t ch = 0, USHORT shifts = 0) {
        const std::pair<USHORT, USHORT> keys[] = {{KC_SHIFT, VK_SHIFT}, {KC_CTRL, VK_CTRL}, {KC_ALT, VK_ALT}};
        for (auto [flag, key] : keys)
            if (shifts & flag) pm::InjectKey(key, 0, TRUE);
        pm::InjectKeyStroke(vk, ch);
        for (auto [flag, key] : keys)
            if (shifts & flag) pm::InjectKey(key, 0, FALSE);
        Pump();
    }
    void Type(const std::string& text) {
        pm::InjectText(text);
        Pump();
    }
    // After a pump, the desktop's pixels of a window's rectangle (x0, y0)
    // to (x1, y1), exclusive, row by row from the bottom.
    std::vector<uint32_t> Pixels(HWND hwnd, LONG x0, LONG y0, LONG x1, LONG y1) {
        Pump();
        std::vector<uint32_t> out;
        for (LONG y = y0; y < y1; ++y)
            for (LONG x = x0; x < x1; ++x) {
                POINTL p = At(hwnd, x, y);
                out.push_back(pm::QueryDesktopPixel(p.x, p.y));
            }
        return out;
    }

    HWND owner = 0;
};

} // namespace pmtest
