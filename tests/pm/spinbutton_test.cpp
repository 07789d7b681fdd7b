// The spin button: spinning by keys and arrows with wrap-around, typing,
// querying the value, lists of values, fast spin, and the notifications its
// owner receives.
#include <climits>
#include <cstdint>

#include "platform/pm/spinbutton.h"
#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

constexpr USHORT kId = 7;

class SpinTest : public ControlTest {
protected:
    HWND MakeSpin(ULONG style, LONG lower, LONG upper) {
        HWND h = pm::CreateWindow(owner, WC_SPINBUTTON, "", WS_VISIBLE | style, 20, 20, 120, 24, owner,
                                  HWND_TOP, kId);
        pm::SendMsg(h, SPBM_SETLIMITS, upper, lower);
        return h;
    }
    static LONG Value(HWND h, MRESULT* valid = nullptr, USHORT how = SPBQ_DONOTUPDATE) {
        LONG v = -999;
        MRESULT r = pm::SendMsg(h, SPBM_QUERYVALUE, pm::MPFromPtr(&v), pm::MPFromShorts(0, how));
        if (valid) *valid = r;
        return v;
    }
};

TEST_F(SpinTest, KeysAndArrowsSpinAndWrapAndTellTheOwner) {
    // Claim: Up and Down and clicks on the arrows step the value, wrap at the
    // ends of the range, and tell the owner which arrow spun, that the text
    // changed, and when the spin ended.
    HWND spin = MakeSpin(SPBS_NUMERICONLY | SPBS_JUSTRIGHT, 1, 12);
    pm::SendMsg(spin, SPBM_SETCURRENTVALUE, 11);
    pm::SetFocus(spin);
    Pump();
    log.Only({WM_CONTROL});
    MPARAM h = pm::MPFromHwnd(spin);
    Key(VK_UP);
    Key(VK_UP);
    Pump();
    EXPECT_TRUE(log.Is("two strokes of Up", {
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, SPBN_UPARROW), h},
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, SPBN_CHANGE), h},
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, SPBN_ENDSPIN), h},
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, SPBN_UPARROW), h},
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, SPBN_CHANGE), h},
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(kId, SPBN_ENDSPIN), h},
    }));
    EXPECT_EQ("1", pm::WindowText(spin)) << "12 wraps round to 1";

    POINTL down = At(spin, 120 - 3, 3);   // the lower half of the arrows
    pm::InjectClick(1, down.x, down.y, 1000);
    Pump();
    EXPECT_TRUE(log.Is("a click on the down arrow", {
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, SPBN_DOWNARROW)},
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, SPBN_CHANGE)},
        {"owner", WM_CONTROL, sent | p1, pm::MPFromShorts(kId, SPBN_ENDSPIN)},
    }));
    EXPECT_EQ(12, Value(spin)) << "1 wraps down to 12";
    POINTL up = At(spin, 120 - 3, 24 - 3);
    pm::InjectClick(1, up.x, up.y, 3000);
    Pump();
    log.Clear();
    EXPECT_EQ(1, Value(spin));
}

TEST_F(SpinTest, LimitsAtTheEndsOfTheLongRangeWrapWithoutOverflow) {
    // Claim: the forms' range -2147483648 to 2147483647 steps and wraps at
    // both ends without overflowing, also by any number of steps, and both
    // ends show and read back.
    HWND spin = MakeSpin(SPBS_NUMERICONLY, INT_MIN, INT_MAX);
    LONG upper = 0, lower = 0;
    pm::SendMsg(spin, SPBM_QUERYLIMITS, pm::MPFromPtr(&upper), pm::MPFromPtr(&lower));
    EXPECT_EQ(INT_MAX, upper);
    EXPECT_EQ(INT_MIN, lower);
    EXPECT_TRUE(pm::SendMsg(spin, SPBM_SETCURRENTVALUE, INT_MAX));
    pm::SendMsg(spin, SPBM_SPINUP, 1);
    EXPECT_EQ("-2147483648", pm::WindowText(spin));
    EXPECT_EQ(INT_MIN, Value(spin));
    pm::SendMsg(spin, SPBM_SPINDOWN, 2);
    EXPECT_EQ("2147483646", pm::WindowText(spin));
    pm::SendMsg(spin, SPBM_SETCURRENTVALUE, 0);
    pm::SendMsg(spin, SPBM_SPINUP, INTPTR_MAX);   // 2^63 - 1 steps: once round the range, less one
    EXPECT_EQ("-1", pm::WindowText(spin));
    pm::SetWindowText(spin, "2147483648");
    MRESULT valid = TRUE;
    Value(spin, &valid);
    EXPECT_FALSE(valid) << "one past the upper limit is no value";
}

TEST_F(SpinTest, TypedTextAndQueryValue) {
    // Claim: a numeric field takes only digits and a leading minus; a typed
    // text within the limits is the value, one outside them is refused by
    // SPBM_QUERYVALUE, which can put the last valid value back.
    struct Case {
        const char* typed;
        const char* text;     // the field afterwards
        bool valid;
        LONG value;           // the value read (the last valid one when invalid)
    };
    const Case cases[] = {
        {"42", "42", true, 42},
        {"a4b2", "42", true, 42},
        {"-7", "-7", true, -7},
        {"4-2", "42", true, 42},
        {"101", "101", false, 10},   // "10" was the last valid text
        {"--3", "-3", true, -3},
    };
    for (const Case& c : cases) {
        HWND spin = MakeSpin(SPBS_NUMERICONLY, -10, 100);
        pm::SendMsg(spin, SPBM_SETCURRENTVALUE, 5);
        pm::SetFocus(spin);   // selects the field: typing replaces it
        pm::InjectText(c.typed);
        Pump();
        EXPECT_EQ(c.text, pm::WindowText(spin)) << c.typed;
        MRESULT valid = FALSE;
        EXPECT_EQ(c.value, Value(spin, &valid)) << c.typed;
        EXPECT_EQ(c.valid, valid != 0) << c.typed;
        pm::DestroyWindow(spin);
    }
    HWND spin = MakeSpin(SPBS_NUMERICONLY, 1, 9);
    pm::SendMsg(spin, SPBM_SETCURRENTVALUE, 3);
    pm::SetWindowText(spin, "12");
    Value(spin, nullptr, SPBQ_ALWAYSUPDATE);
    EXPECT_EQ("3", pm::WindowText(spin)) << "an invalid text is replaced by the current value";
    char buf[8];
    pm::SendMsg(spin, SPBM_QUERYVALUE, pm::MPFromPtr(buf), pm::MPFromShorts(sizeof buf, SPBQ_DONOTUPDATE));
    EXPECT_STREQ("3", buf);
}

TEST_F(SpinTest, AListOfValuesSpinsThroughItsTexts) {
    // Claim: with a list the field shows its values in order, wraps at both
    // ends, and a typed value of the list (in any case) is the current one.
    HWND spin = MakeSpin(0, 0, 0);
    const char* months[] = {"Jan", "Feb", "März"};
    EXPECT_TRUE(pm::SendMsg(spin, SPBM_SETARRAY, pm::MPFromPtr(months), 3));
    EXPECT_EQ("Jan", pm::WindowText(spin));
    pm::SendMsg(spin, SPBM_SPINDOWN, 1);
    EXPECT_EQ("März", pm::WindowText(spin)) << "down from the first wraps to the last";
    pm::SendMsg(spin, SPBM_SPINUP, 2);
    EXPECT_EQ("Feb", pm::WindowText(spin));
    pm::SetWindowText(spin, "MÄRZ");
    EXPECT_EQ(2, Value(spin)) << "the index of the value typed";
    char buf[16];
    EXPECT_TRUE(pm::SendMsg(spin, SPBM_QUERYVALUE, pm::MPFromPtr(buf), pm::MPFromShorts(sizeof buf, 0)));
    EXPECT_STREQ("März", buf) << "the list's own text";
    EXPECT_FALSE(pm::SendMsg(spin, SPBM_SETCURRENTVALUE, 3)) << "no fourth value";
}

TEST_F(SpinTest, AHeldKeySpinsFasterOnlyWithFastSpin) {
    // Claim: each repeat of a held Up key spins once, and with SPBS_FASTSPIN
    // the steps grow the longer the key is held.
    for (ULONG style : {0u, static_cast<unsigned>(SPBS_FASTSPIN)}) {
        HWND spin = MakeSpin(SPBS_NUMERICONLY | style, 0, 100000);
        pm::SetFocus(spin);
        for (int i = 0; i < 40; ++i) pm::InjectKey(VK_UP, 0, TRUE);
        pm::InjectKey(VK_UP, 0, FALSE);
        Pump();
        if (style)
            EXPECT_GT(Value(spin), 40) << "fast spin takes bigger steps";
        else
            EXPECT_EQ(40, Value(spin)) << "one step a repeat";
        pm::DestroyWindow(spin);
    }
}

TEST_F(SpinTest, AnArrowHeldWithTheMouseSpinsOnUntilReleased) {
    // Claim: the up arrow pressed with the mouse spins once, again after
    // 400 ms of the clock and then every 80 ms; the release ends it with
    // SPBN_ENDSPIN and nothing more spins.
    HWND spin = MakeSpin(SPBS_NUMERICONLY, 0, 100);
    Pump();
    POINTL up = At(spin, 115, 20);   // the upper half of the arrows at the right
    pm::InjectMouseMove(up.x, up.y);
    pm::InjectButton(1, TRUE, up.x, up.y);
    Pump();
    EXPECT_EQ(1, Value(spin)) << "the press";
    now += 399;
    Pump();
    EXPECT_EQ(1, Value(spin)) << "before the pause";
    now += 1;
    Pump();
    for (int i = 0; i < 3; ++i) {
        now += 80;
        Pump();
    }
    EXPECT_EQ(5, Value(spin)) << "after the pause, every 80 ms";
    log.Only({WM_CONTROL});
    pm::InjectButton(1, FALSE, up.x, up.y);
    Pump();
    EXPECT_TRUE(log.Is("the release", {Notice(SPBN_ENDSPIN, kId)}));
    now += 1000;
    Pump();
    EXPECT_EQ(5, Value(spin)) << "nothing after the release";
}

TEST_F(SpinTest, ReadOnlyStillSpins) {
    // Claim: a read-only spin button refuses typing but its arrows and keys
    // still spin.
    HWND spin = MakeSpin(SPBS_READONLY, 0, 5);
    pm::SetFocus(spin);
    pm::InjectText("3");
    Key(VK_BACKSPACE);
    Key(VK_UP);
    Pump();
    EXPECT_EQ("1", pm::WindowText(spin));
}

} // namespace
} // namespace pmtest
