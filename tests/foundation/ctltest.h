// Support for the tests of the toolkit's controls: an owner window that
// records the notifications it hears, compared with tables of expected rows;
// the window system's clock under the test's control; the pause of a click
// replaced by a recorder; and input injected at desktop coordinates.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/os/syscalls.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "tests/foundation/windowtest.h"

namespace kvtest {

// One notification as the owner heard it: WM_CONTROL or WM_COMMAND.
struct Note {
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    bool operator==(const Note& o) const { return msg == o.msg && mp1 == o.mp1 && mp2 == o.mp2; }
};

inline std::ostream& operator<<(std::ostream& os, const Note& n) {
    os << (n.msg == WM_CONTROL ? "WM_CONTROL" : n.msg == WM_COMMAND ? "WM_COMMAND" : "msg ")
       << "(id " << pm::LoUShort(n.mp1) << ", " << pm::HiUShort(n.mp1) << "; ";
    if (n.msg == WM_COMMAND)
        os << "source " << pm::LoUShort(n.mp2) << ", " << pm::HiUShort(n.mp2);
    else
        os << "mp2 " << n.mp2;
    return os << ")";
}

// WM_CONTROL (id, code) with mp2, as a control sends it.
inline Note Control(ULONG id, USHORT code, MPARAM mp2) {
    return Note{WM_CONTROL, pm::MPFromShorts(static_cast<int>(id), code), mp2};
}

// The owner of the controls under test: a pale grey window that records
// WM_CONTROL, WM_COMMAND and, when asked, the WM_CHAR that reaches it.
class OwnerWindow : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg == WM_CONTROL || msg == WM_COMMAND || (msg == WM_CHAR && keepChars))
            notes.push_back(Note{msg, mp1, mp2});
        if (onNote && (msg == WM_CONTROL || msg == WM_COMMAND)) onNote(Note{msg, mp1, mp2});
        if (msg == WM_PAINT) {
            RECTL r{};
            HPS hps = pm::BeginPaint(hwnd, &r);
            gpi::FillRect(hps, r, CLR_PALEGRAY);
            pm::EndPaint(hps);
            return 0;
        }
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }
    std::vector<Note> notes;
    bool keepChars = false;
    std::function<void(const Note&)> onNote;   // runs as each notification arrives
};

// The click pauses asked for, and what the test wants to look at meanwhile.
inline std::vector<long>& Pauses() {
    static std::vector<long> pauses;
    return pauses;
}
inline std::function<void()>& DuringPause() {
    static std::function<void()> hook;
    return hook;
}

class ControlTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        pm::SetClock([this] { return now; });
        Pauses().clear();
        DuringPause() = nullptr;
        os::Calls().pauseMs = [](long ms) {
            Pauses().push_back(ms);
            if (DuringPause()) DuringPause()();
        };
        ASSERT_EQ(0, owner.CreateChild(HWND_DESKTOP, "owner", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                       600, 440))
            << GetErrorText();
        Pump();
    }
    void TearDown() override {
        EXPECT_EQ(0, GetErrorCode()) << "a control left an error behind: " << GetErrorText() << GetErrorLocation();
        owner.Destroy();
        os::RestoreCalls();
        DuringPause() = nullptr;
        pm::SetClock({});
        WindowTest::TearDown();
    }

    // Compares what the owner heard since the last call with the table; on
    // a mismatch both sequences are shown.  Forgets what it heard.
    ::testing::AssertionResult Heard(const std::string& context, const std::vector<Note>& expected) {
        std::vector<Note> got;
        got.swap(owner.notes);
        if (got == expected) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure();
        failure << context << ": the owner heard other notifications.\n  expected:";
        for (const Note& n : expected) failure << "\n    " << n;
        failure << "\n  heard:";
        for (const Note& n : got) failure << "\n    " << n;
        return failure;
    }

    // Desktop point of a point of a window (window coordinates, y upwards).
    POINTL At(HWND hwnd, long x, long y) {
        POINTL p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        pm::MapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return p;
    }
    // Shift, Ctrl and Alt (KC_* flags) held down or released.
    void Shifts(USHORT shifts, BOOL down) {
        if (shifts & KC_SHIFT) pm::InjectKey(VK_SHIFT, 0, down);
        if (shifts & KC_CTRL) pm::InjectKey(VK_CTRL, 0, down);
        if (shifts & KC_ALT) pm::InjectKey(VK_ALT, 0, down);
    }
    // A click of button 1 at a window point with the shift keys held; the
    // clock then moves on, so that two clicks never make a double click.
    void Click(HWND hwnd, long x, long y, USHORT shifts = 0) {
        POINTL p = At(hwnd, x, y);
        Shifts(shifts, TRUE);
        pm::InjectClick(1, p.x, p.y);
        Shifts(shifts, FALSE);
        Pump();
        now += 1000;
    }
    void DoubleClick(HWND hwnd, long x, long y) {
        POINTL p = At(hwnd, x, y);
        pm::InjectClick(1, p.x, p.y);
        pm::InjectClick(1, p.x, p.y);
        Pump();
        now += 1000;
    }
    // A key stroke with the shift keys held.
    void Key(USHORT vk, uint32_t ch = 0, USHORT shifts = 0) {
        Shifts(shifts, TRUE);
        pm::InjectKeyStroke(vk, ch);
        Shifts(shifts, FALSE);
        Pump();
    }
    void Type(const std::string& text) {
        pm::InjectText(text);
        Pump();
    }

    // The desktop's pixel at a window point (0xRRGGBB).
    uint32_t Pixel(HWND hwnd, long x, long y) {
        POINTL p = At(hwnd, x, y);
        return pm::QueryDesktopPixel(p.x, p.y);
    }
    // Every pixel of a window, row by row, for before-and-after comparisons.
    std::vector<uint32_t> Pixels(HWND hwnd) {
        RECTL r{};
        pm::QueryWindowRect(hwnd, &r);
        std::vector<uint32_t> out;
        for (long y = 0; y < r.yTop; ++y)
            for (long x = 0; x < r.xRight; ++x) out.push_back(Pixel(hwnd, x, y));
        return out;
    }

    ULONG now = 10000;   // the window system's clock
    OwnerWindow owner;
};

} // namespace kvtest
