// Focus, activation per level, capture, hit testing, click and double-click
// synthesis and keyboard messages, driven by injected input.
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

// Each test builds a small window tree, feeds it input or direct calls, and compares the recorded
// messages with an expected table. Injected input is queued, so Pump has to run before a table
// that expects it is checked, while focus and activation changes made by direct calls are sent at
// once. A log filter set after the windows exist keeps creation traffic out of the tables. A row
// compares a parameter only where p1 or p2 is flagged, and a successful comparison leaves later
// tables to list only newer messages.
TEST_F(PmTest, FocusAndActivationMovePerLevel) {
    // Claim: frames on the desktop and frames inside a client are activated
    // per level; the focus follows activation to the window each frame last
    // held; closing frames hands activation and focus on.
    HWND mainFrame = Make(HWND_DESKTOP, "main", 0, 0, 400, 300, WS_VISIBLE, 0, kRecFrame);
    HWND client = Make(mainFrame, "client", 0, 0, 400, 300);
    HWND doc1 = Make(client, "doc1", 0, 0, 200, 200, WS_VISIBLE, 0, kRecFrame);
    HWND edit1 = Make(doc1, "edit1", 10, 10, 50, 20);
    HWND doc2 = Make(client, "doc2", 150, 50, 200, 200, WS_VISIBLE, 0, kRecFrame);
    HWND edit2 = Make(doc2, "edit2", 10, 10, 50, 20);
    HWND tool = Make(HWND_DESKTOP, "tool", 450, 0, 100, 100, WS_VISIBLE, mainFrame, kRecFrame);
    HWND toolEdit = Make(tool, "toolEdit", 10, 10, 50, 20);
    Pump();
    log.Only({WM_ACTIVATE, WM_SETFOCUS, WM_DESTROY, WM_SHOW, WM_BUTTON1DOWN});

    // One call has to activate the whole chain of frames above edit1, outermost first, before the
    // focus message arrives. The second parameter is 0 in both activations because no frame was
    // active on either level before.
    ASSERT_TRUE(pm::SetFocus(edit1));
    EXPECT_TRUE(log.Is("focus into the first document", {
        {"main", WM_ACTIVATE, sent | p1 | p2, TRUE, 0},
        {"doc1", WM_ACTIVATE, sent | p1 | p2, TRUE, 0},
        {"edit1", WM_SETFOCUS, sent | p1 | p2, 0, TRUE},
    }));
    // Both documents sit under main, which is already active, so only the document level changes
    // and main gets no message. The old frame is told before the new one, and each is given the
    // other's handle.
    ASSERT_TRUE(pm::SetFocus(edit2));
    EXPECT_TRUE(log.Is("to the second document", {
        {"doc1", WM_ACTIVATE, sent | p1 | p2, FALSE, pm::MPFromHwnd(doc2)},
        {"doc2", WM_ACTIVATE, sent | p1 | p2, TRUE, pm::MPFromHwnd(doc1)},
        {"edit1", WM_SETFOCUS, sent | p1 | p2, pm::MPFromHwnd(edit2), FALSE},
        {"edit2", WM_SETFOCUS, sent | p1 | p2, pm::MPFromHwnd(edit1), TRUE},
    }));
    EXPECT_EQ(doc2, pm::QueryWindow(client, QW_TOP)) << "activation brings the frame to the top";

    POINTL at = At(toolEdit, 5, 5);
    // The tool window has no remembered focus window yet, so activation first gives the focus to
    // the frame itself. Only when the queued press reaches toolEdit does the focus move on to it,
    // which is why tool gains and then loses the focus around WM_BUTTON1DOWN.
    ASSERT_TRUE(pm::InjectClick(1, at.x, at.y));
    Pump();
    EXPECT_TRUE(log.Is("a click into the tool window", {
        {"main", WM_ACTIVATE, sent | p1 | p2, FALSE, pm::MPFromHwnd(tool)},
        {"tool", WM_ACTIVATE, sent | p1 | p2, TRUE, pm::MPFromHwnd(mainFrame)},
        {"edit2", WM_SETFOCUS, sent | p2, 0, FALSE},
        {"tool", WM_SETFOCUS, sent | p2, 0, TRUE},
        {"toolEdit", WM_BUTTON1DOWN, queued},
        {"tool", WM_SETFOCUS, sent | p2, 0, FALSE},
        {"toolEdit", WM_SETFOCUS, sent | p2, 0, TRUE},
    }));
    EXPECT_EQ(doc2, pm::QueryActiveWindow(client)) << "the document level keeps its active frame";
    EXPECT_EQ(tool, pm::QueryActiveWindow(HWND_DESKTOP));

    // No control is named here: the focus finds its way back to edit2 through main and its still
    // active document doc2. The document level did not change, so doc1 and doc2 hear nothing.
    ASSERT_TRUE(pm::SetActiveWindow(mainFrame));
    EXPECT_TRUE(log.Is("back to the main frame", {
        {"tool", WM_ACTIVATE, sent | p1, FALSE},
        {"main", WM_ACTIVATE, sent | p1, TRUE},
        {"toolEdit", WM_SETFOCUS, sent | p2, 0, FALSE},
        {"edit2", WM_SETFOCUS, sent | p2, 0, TRUE},
    }));

    // Activation and focus leave doc2 while it still exists, so its handle is valid in the
    // messages doc1 receives. WM_DESTROY comes afterwards, to the frame first and then to its
    // child.
    ASSERT_TRUE(pm::DestroyWindow(doc2));
    EXPECT_TRUE(log.Is("closing the active document", {
        {"doc2", WM_ACTIVATE, sent | p1 | p2, FALSE, pm::MPFromHwnd(doc1)},
        {"doc1", WM_ACTIVATE, sent | p1 | p2, TRUE, pm::MPFromHwnd(doc2)},
        {"edit2", WM_SETFOCUS, sent | p2, 0, FALSE},
        {"edit1", WM_SETFOCUS, sent | p2, 0, TRUE},
        {"doc2", WM_DESTROY, sent},
        {"edit2", WM_DESTROY, sent},
    }));
    // With doc2 gone there is no other frame in client to activate, hence the 0 as the other
    // window. The focus falls back to the parent, client, and all this happens before doc1 hears
    // WM_SHOW.
    ASSERT_TRUE(pm::ShowWindow(doc1, FALSE));
    EXPECT_TRUE(log.Is("hiding the last document", {
        {"doc1", WM_ACTIVATE, sent | p1 | p2, FALSE, 0},
        {"edit1", WM_SETFOCUS, sent | p2, 0, FALSE},
        {"client", WM_SETFOCUS, sent | p2, 0, TRUE},
        {"doc1", WM_SHOW, sent | p1, FALSE},
    }));
    EXPECT_EQ(0u, pm::QueryActiveWindow(client));
    EXPECT_EQ(client, pm::QueryFocus());
    EXPECT_FALSE(pm::SetActiveWindow(client)) << "only frames are activated";

    // Deactivating main passes activation to the tool window although main is its owner, and
    // toolEdit regains the focus remembered from the earlier click. The focus is taken from
    // client, which has held it since doc1 was hidden.
    ASSERT_TRUE(pm::SetWindowPos(mainFrame, 0, 0, 0, 0, 0, SWP_DEACTIVATE));
    EXPECT_TRUE(log.Is("deactivating the main frame", {
        {"main", WM_ACTIVATE, sent | p1, FALSE},
        {"tool", WM_ACTIVATE, sent | p1, TRUE},
        {"client", WM_SETFOCUS, sent | p2, 0, FALSE},
        {"toolEdit", WM_SETFOCUS, sent | p2, 0, TRUE},
    }));
}

TEST_F(PmTest, FocusMovedAgainWhileLosingItWins) {
    // Claim: when the window losing the focus moves it elsewhere, that move
    // wins and the first target hears nothing.
    HWND a = Make(HWND_DESKTOP, "a", 0, 0, 10, 10);
    HWND b = Make(HWND_DESKTOP, "b", 20, 0, 10, 10);
    HWND c = Make(HWND_DESKTOP, "c", 40, 0, 10, 10);
    pm::SetFocus(a);
    Pump();
    log.Only({WM_SETFOCUS});
    // This runs inside the SetFocus(b) call below. A zero mp2 means the window is losing the
    // focus, and the test on a keeps b's own loss from triggering another move. Returning false
    // lets normal processing continue.
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM mp2, MRESULT*) {
        if (h == a && msg == WM_SETFOCUS && !mp2) pm::SetFocus(c);
        return false;
    };
    // By the time a hears of its loss, b already counts as the focus window, so the nested call
    // takes the focus from b. That gives b a FALSE with no TRUE before it, and the outer call must
    // not send that TRUE once c has the focus.
    pm::SetFocus(b);
    EXPECT_EQ(c, pm::QueryFocus());
    EXPECT_TRUE(log.Is("nested focus move", {
        {"a", WM_SETFOCUS, sent | p2, 0, FALSE},
        {"b", WM_SETFOCUS, sent | p2, 0, FALSE},
        {"c", WM_SETFOCUS, sent | p2, 0, TRUE},
    }));
}

TEST_F(PmTest, CaptureTakesAllMouseInputUntilReleased) {
    // Claim: the capturing window gets every mouse message, in its own
    // coordinates even outside it; nobody else can take the capture; hiding
    // it ends the capture.
    HWND a = Make(HWND_DESKTOP, "a", 0, 0, 100, 100);
    HWND b = Make(HWND_DESKTOP, "b", 200, 0, 100, 100);
    Pump();
    log.Only({WM_BUTTON1DOWN, WM_BUTTON1UP, WM_MOUSEMOVE});
    ASSERT_TRUE(pm::SetCapture(a));
    EXPECT_FALSE(pm::SetCapture(b)) << "another window holds the capture";
    EXPECT_EQ(PMERR_CAPTURE_HELD, pm::TakeLastError());
    // x = 250 lies over b, which spans 200 to 299, yet a must get the message. Because a sits at
    // the desktop origin, its own coordinates equal the injected ones, and -20 is a point to its
    // left.
    pm::InjectMouseMove(250, 40);
    pm::InjectButton(1, TRUE, 250, 40);
    pm::InjectMouseMove(-20, 40);
    pm::InjectButton(1, FALSE, -20, 40);
    Pump();
    EXPECT_TRUE(log.Is("captured", {
        {"a", WM_MOUSEMOVE, queued | p1, pm::MPFromShorts(250, 40)},
        {"a", WM_BUTTON1DOWN, queued | p1, pm::MPFromShorts(250, 40)},
        {"a", WM_MOUSEMOVE, queued | p1, pm::MPFromShorts(-20, 40)},
        {"a", WM_BUTTON1UP, queued | p1, pm::MPFromShorts(-20, 40)},
    }));
    // A coordinate is packed into 16 bits, so -20 is stored as 0xFFEC. Reading it back must extend
    // the sign, or it would come out as 65516.
    EXPECT_EQ(-20, pm::LoShort(pm::MPFromShorts(-20, 40))) << "points outside are negative";
    pm::ShowWindow(a, FALSE);
    EXPECT_EQ(0u, pm::QueryCapture()) << "hiding releases the capture";
    EXPECT_TRUE(pm::SetCapture(b));
    // Ending the capture explicitly brings back delivery by position. The next move at x = 250
    // then reaches b as 250 - 200 = 50 in its own coordinates.
    ASSERT_TRUE(pm::SetCapture(0));
    pm::InjectMouseMove(250, 40);
    Pump();
    EXPECT_TRUE(log.Is("released", {{"b", WM_MOUSEMOVE, queued | p1, pm::MPFromShorts(50, 40)}}));
}

// One injected mouse event. The position is in desktop coordinates, button is ignored for a move,
// and time is an offset from the base of the running case.
struct Step {
    char what;   // 'm' move, 'd' press, 'u' release
    int button;
    LONG x, y;
    ULONG time;
};

struct ClickCase {
    const char* name;
    std::vector<Step> steps;
    // Rows without flags check only the window, the message and their order. Parameters are
    // compared just where a case is about the position.
    std::vector<MsgRow> expected;
};

TEST_F(PmTest, ClicksAndDoubleClicksAreSynthesized) {
    // Claim: a release on the window of the press, not moved, adds a CLICK;
    // a second press close in time and place is a DBLCLK; anything else is
    // plain presses and releases.
    HWND a = Make(HWND_DESKTOP, "a", 0, 0, 100, 100);
    // The windows touch without overlapping: x = 99 is the last column of a and x = 100 the first
    // of b. The case with presses on two windows relies on this, being only one pixel apart and so
    // ruled out by the window alone.
    HWND b = Make(HWND_DESKTOP, "b", 100, 0, 100, 100);
    (void)a;
    (void)b;
    // The cases bracket the limits. Presses 300 apart in time (100 and 400) make a double click
    // and presses 501 apart (100 and 601) do not; a second press 1 pixel away counts and one 5
    // pixels away does not. Moving by 2 and 1 between press and release keeps the click, moving by
    // 10 loses it. The release after a DBLCLK adds no CLICK, and button 3 used in between does not
    // disturb button 2.
    const ClickCase cases[] = {
        {"one click", {{'d', 1, 10, 10, 100}, {'u', 1, 10, 10, 150}},
         {{"a", WM_BUTTON1DOWN}, {"a", WM_BUTTON1UP}, {"a", WM_BUTTON1CLICK, p1, pm::MPFromShorts(10, 10)}}},
        {"moved between press and release",
         {{'d', 1, 10, 10, 100}, {'m', 0, 20, 10, 120}, {'u', 1, 20, 10, 150}},
         {{"a", WM_BUTTON1DOWN}, {"a", WM_MOUSEMOVE}, {"a", WM_BUTTON1UP}}},
        {"a small tremble is still a click",
         {{'d', 1, 10, 10, 100}, {'m', 0, 12, 11, 120}, {'u', 1, 12, 11, 150}},
         {{"a", WM_BUTTON1DOWN}, {"a", WM_MOUSEMOVE}, {"a", WM_BUTTON1UP}, {"a", WM_BUTTON1CLICK}}},
        {"double click",
         {{'d', 1, 10, 10, 100}, {'u', 1, 10, 10, 150}, {'d', 1, 11, 10, 400}, {'u', 1, 11, 10, 450}},
         {{"a", WM_BUTTON1DOWN}, {"a", WM_BUTTON1UP}, {"a", WM_BUTTON1CLICK},
          {"a", WM_BUTTON1DBLCLK, p1, pm::MPFromShorts(11, 10)}, {"a", WM_BUTTON1UP}}},
        {"too slow for a double click",
         {{'d', 1, 10, 10, 100}, {'u', 1, 10, 10, 150}, {'d', 1, 10, 10, 601}, {'u', 1, 10, 10, 650}},
         {{"a", WM_BUTTON1DOWN}, {"a", WM_BUTTON1UP}, {"a", WM_BUTTON1CLICK},
          {"a", WM_BUTTON1DOWN}, {"a", WM_BUTTON1UP}, {"a", WM_BUTTON1CLICK}}},
        {"too far for a double click",
         {{'d', 1, 10, 10, 100}, {'u', 1, 10, 10, 150}, {'d', 1, 15, 10, 200}, {'u', 1, 15, 10, 250}},
         {{"a", WM_BUTTON1DOWN}, {"a", WM_BUTTON1UP}, {"a", WM_BUTTON1CLICK},
          {"a", WM_BUTTON1DOWN}, {"a", WM_BUTTON1UP}, {"a", WM_BUTTON1CLICK}}},
        {"a third press starts again",
         {{'d', 1, 10, 10, 100}, {'u', 1, 10, 10, 110}, {'d', 1, 10, 10, 120}, {'u', 1, 10, 10, 130},
          {'d', 1, 10, 10, 140}, {'u', 1, 10, 10, 150}},
         {{"a", WM_BUTTON1DOWN}, {"a", WM_BUTTON1UP}, {"a", WM_BUTTON1CLICK}, {"a", WM_BUTTON1DBLCLK},
          {"a", WM_BUTTON1UP}, {"a", WM_BUTTON1DOWN}, {"a", WM_BUTTON1UP}, {"a", WM_BUTTON1CLICK}}},
        {"released over another window",
         {{'d', 1, 90, 10, 100}, {'m', 0, 110, 10, 120}, {'u', 1, 110, 10, 150}},
         {{"a", WM_BUTTON1DOWN}, {"b", WM_MOUSEMOVE}, {"b", WM_BUTTON1UP}}},
        {"presses on two windows are no double click",
         {{'d', 1, 99, 10, 100}, {'u', 1, 99, 10, 110}, {'d', 1, 100, 10, 120}, {'u', 1, 100, 10, 130}},
         {{"a", WM_BUTTON1DOWN}, {"a", WM_BUTTON1UP}, {"a", WM_BUTTON1CLICK},
          {"b", WM_BUTTON1DOWN}, {"b", WM_BUTTON1UP}, {"b", WM_BUTTON1CLICK}}},
        {"buttons 2 and 3",
         {{'d', 2, 10, 10, 100}, {'u', 2, 10, 10, 110}, {'d', 2, 10, 10, 120}, {'d', 3, 10, 10, 130},
          {'u', 3, 10, 10, 140}, {'u', 2, 10, 10, 150}},
         {{"a", WM_BUTTON2DOWN}, {"a", WM_BUTTON2UP}, {"a", WM_BUTTON2CLICK}, {"a", WM_BUTTON2DBLCLK},
          {"a", WM_BUTTON3DOWN}, {"a", WM_BUTTON3UP}, {"a", WM_BUTTON3CLICK}, {"a", WM_BUTTON2UP}}},
    };
    // Ignoring the side effects of a press, rather than listing the wanted messages, means that a
    // stray message of another kind would still show up in the comparison.
    log.Ignore({WM_SETFOCUS, WM_PAINT, WM_ACTIVATE});
    ULONG base = 0;
    for (const ClickCase& c : cases) {
        Pump();
        log.Clear();
        // The latest step of a case is at 650 and the earliest of the next at 10100, so at least
        // 9450 lies between them and no press can pair up with one from the case before.
        base += 10000;   // far from the last case's presses
        for (const Step& s : c.steps) {
            // Every step carries its own time and the queue is pumped only after the last one, so
            // the outcome depends on the table and not on how fast the test runs.
            if (s.what == 'm') pm::InjectMouseMove(s.x, s.y, base + s.time);
            else pm::InjectButton(s.button, s.what == 'd', s.x, s.y, base + s.time);
        }
        Pump();
        EXPECT_TRUE(log.Is(c.name, c.expected));
    }
}

TEST_F(PmTest, KeysReachTheFocusWithCharactersKeysAndShiftStates) {
    // Claim: WM_CHAR carries the character, the virtual key, the scan code,
    // the shift states, repeats and releases; without a focus window keys go
    // to the active desktop frame, without either they are dropped.
    HWND frame = Make(HWND_DESKTOP, "frame", 0, 0, 100, 100, WS_VISIBLE, 0, kRecFrame);
    HWND edit = Make(frame, "edit", 0, 0, 50, 20);
    pm::SetFocus(edit);
    Pump();
    log.Only({WM_CHAR});
    // A shift key's own press already carries its state, and its release still carries it: both
    // VK_SHIFT rows below include KC_SHIFT, and both VK_CTRL rows include KC_CTRL.
    pm::InjectKey(VK_SHIFT, 0, TRUE, 42);
    pm::InjectKey(0, 'A', TRUE, 30);
    // A second press with no release between is marked by KC_PREVDOWN. It stays a message of its
    // own with a repeat count of 1 and is not merged into the first one.
    pm::InjectKey(0, 'A', TRUE, 30);   // auto-repeat
    pm::InjectKey(0, 'A', FALSE, 30);
    pm::InjectKey(VK_SHIFT, 0, FALSE, 42);
    pm::InjectKey(VK_CTRL, 0, TRUE);
    pm::InjectKeyStroke(0, '=');
    pm::InjectKey(VK_CTRL, 0, FALSE);
    pm::InjectKeyStroke(VK_NEWLINE, '\r');
    Pump();
    const USHORT sh = KC_SHIFT, vk = KC_VIRTUALKEY, ch = KC_CHAR, sc = KC_SCANCODE;
    // Seven single key events and two strokes, each a press and a release, give 7 + 2 * 2 = 11
    // rows. KC_SCANCODE appears only where a scan code was passed in.
    EXPECT_TRUE(log.Is("keys", {
        {"edit", WM_CHAR, queued | p1 | p2, pm::CharMsgMP1(vk | sc | sh, 1, 42), pm::CharMsgMP2(0, VK_SHIFT)},
        {"edit", WM_CHAR, queued | p1 | p2, pm::CharMsgMP1(ch | sc | sh, 1, 30), pm::CharMsgMP2('A', 0)},
        {"edit", WM_CHAR, queued | p1, pm::CharMsgMP1(ch | sc | sh | KC_PREVDOWN, 1, 30)},
        {"edit", WM_CHAR, queued | p1, pm::CharMsgMP1(ch | sc | sh | KC_KEYUP | KC_PREVDOWN, 1, 30)},
        {"edit", WM_CHAR, queued | p1, pm::CharMsgMP1(vk | sc | sh | KC_KEYUP | KC_PREVDOWN, 1, 42)},
        {"edit", WM_CHAR, queued | p1, pm::CharMsgMP1(vk | KC_CTRL, 1, 0)},
        {"edit", WM_CHAR, queued | p1 | p2, pm::CharMsgMP1(ch | KC_CTRL, 1, 0), pm::CharMsgMP2('=', 0)},
        {"edit", WM_CHAR, queued | p1, pm::CharMsgMP1(ch | KC_CTRL | KC_KEYUP | KC_PREVDOWN, 1, 0)},
        {"edit", WM_CHAR, queued | p1, pm::CharMsgMP1(vk | KC_CTRL | KC_KEYUP | KC_PREVDOWN, 1, 0)},
        {"edit", WM_CHAR, queued | p1 | p2, pm::CharMsgMP1(vk | ch, 1, 0), pm::CharMsgMP2('\r', VK_NEWLINE)},
        {"edit", WM_CHAR, queued | p1, pm::CharMsgMP1(vk | ch | KC_KEYUP | KC_PREVDOWN, 1, 0)},
    }));
    EXPECT_EQ(0, pm::QueryShiftState()) << "every shift key is up again";

    // Dropping the focus leaves the frame active, so the stroke's press and release both go to the
    // frame.
    pm::SetFocus(0);
    log.Clear();
    pm::InjectKeyStroke(VK_ESC, 27);
    Pump();
    EXPECT_TRUE(log.Is("no focus: the active frame", {
        {"frame", WM_CHAR, queued | p2, 0, pm::CharMsgMP2(27, VK_ESC)}, {"frame", WM_CHAR, queued}}));
    // This was the only frame on the desktop, so destroying it leaves neither a focus window nor
    // an active frame.
    pm::DestroyWindow(frame);
    pm::InjectKeyStroke(VK_ESC, 27);
    Pump();
    EXPECT_TRUE(log.Is("nobody to take keys", {}));
}

TEST_F(PmTest, ShiftStatesTravelWithMouseMessages) {
    // Claim: mouse messages carry the shift keys held and the hit-test code.
    HWND a = Make(HWND_DESKTOP, "a", 0, 0, 100, 100);
    Pump();
    log.Only({WM_BUTTON1DOWN});
    pm::InjectKey(VK_CTRL, 0, TRUE);
    pm::InjectButton(1, TRUE, 5, 5);
    pm::InjectButton(1, FALSE, 5, 5);
    // Ctrl is up again before Pump delivers anything, yet the press must report KC_CTRL. The shift
    // state therefore belongs to the moment of the input and not to the moment of delivery.
    pm::InjectKey(VK_CTRL, 0, FALSE);
    Pump();
    EXPECT_TRUE(log.Is("ctrl-click", {{"a", WM_BUTTON1DOWN, queued | p2, 0, pm::MPFromShorts(HT_NORMAL, KC_CTRL)}}));
    (void)a;
}

TEST_F(PmTest, HitTestingSkipsDisabledAndTransparentWindows) {
    // Claim: a window in a disabled window refuses the mouse (nothing is
    // delivered or activated); a window answering HT_TRANSPARENT lets the one
    // beneath take it; HT_DISCARD drops it.
    HWND under = Make(HWND_DESKTOP, "under", 0, 0, 300, 100);
    HWND glass = Make(under, "glass", 0, 0, 100, 100, WS_VISIBLE, 0, kRecHit);
    HWND disabledFrame = Make(HWND_DESKTOP, "disabled", 0, 200, 100, 100, WS_VISIBLE | WS_DISABLED, 0, kRecFrame);
    HWND inside = Make(disabledFrame, "inside", 0, 0, 50, 50);
    Pump();
    // The handler captures this variable by reference, so assigning to it later changes what glass
    // answers without installing another handler.
    MRESULT answer = HT_TRANSPARENT;
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT* r) {
        if (h != glass || msg != WM_HITTEST) return false;
        *r = answer;
        return true;
    };
    log.Only({WM_BUTTON1DOWN, WM_HITTEST, WM_ACTIVATE});
    pm::InjectClick(1, 10, 10, 1000);
    // The point falls on inside, which is not disabled itself; its disabled parent is enough to
    // refuse the click. The wide spacing of the times keeps the clicks from pairing into a double
    // click.
    pm::InjectClick(1, 10, 210, 3000);
    // Hit tests happen as messages are taken from the queue, which is why the table shows
    // WM_BUTTON1DOWN between two of them. The first clicks must be pumped out before the answer
    // changes, or they would be tested with HT_DISCARD.
    Pump();
    answer = HT_DISCARD;
    pm::InjectClick(1, 10, 10, 5000);
    Pump();
    // A click is a move, a press and a release, and each asks glass once. Two clicks on it make
    // six hit tests, but only the first click, answered HT_TRANSPARENT, gets a press through to
    // under.
    EXPECT_TRUE(log.Is("hit testing", {
        {"glass", WM_HITTEST, sent | p1, pm::MPFromShorts(10, 10)},   // the move
        {"glass", WM_HITTEST, sent},                                   // the press
        {"under", WM_BUTTON1DOWN, queued | p1, pm::MPFromShorts(10, 10)},
        {"glass", WM_HITTEST, sent},                                   // the release
        {"glass", WM_HITTEST, sent},
        {"glass", WM_HITTEST, sent},
        {"glass", WM_HITTEST, sent},
    }));
    EXPECT_EQ(0u, pm::QueryActiveWindow(HWND_DESKTOP)) << "the disabled frame was not activated";
    (void)inside;
}

TEST_F(PmTest, PointerMovesAndShapes) {
    // Claim: moving the pointer delivers WM_MOUSEMOVE to the window under it,
    // whose default processing shows the arrow; a shape set stays shown.
    HWND a = Make(HWND_DESKTOP, "a", 0, 0, 100, 100);
    Pump();
    log.Only({WM_MOUSEMOVE});
    // Starting from a shape other than the arrow gives the later check its meaning: the arrow can
    // only be there because the mouse move was processed.
    ASSERT_TRUE(pm::SetPointer(pm::QuerySysPointer(SPTR_SIZEWE)));
    ASSERT_TRUE(pm::SetPointerPos(30, 40));
    Pump();
    POINTL pt;
    pm::QueryPointerPos(&pt);
    EXPECT_EQ(30, pt.x);
    EXPECT_EQ(40, pt.y);
    EXPECT_TRUE(log.Is("pointer moved", {{"a", WM_MOUSEMOVE, queued | p1, pm::MPFromShorts(30, 40)}}));
    EXPECT_EQ(pm::QuerySysPointer(SPTR_ARROW), pm::QueryPointer()) << "the default shows the arrow";
    EXPECT_FALSE(pm::SetPointer(12345));
    EXPECT_EQ(PMERR_INVALID_PARAMETER, pm::TakeLastError());
    (void)a;
}

TEST_F(PmTest, PointersLoadFromResources) {
    // Claim: a pointer resource loads as a handle that gives back its picture
    // and hot spot, one handle per resource; a missing one gives 0 and the
    // loader's error; no other handle has a picture.
    HPOINTER drop = pm::LoadPointer(NULLHANDLE, 98);
    ASSERT_NE(0u, drop) << "pointer 98 is a resource";
    EXPECT_EQ(drop, pm::LoadPointer(NULLHANDLE, 98)) << "loading it again gives the same handle";
    EXPECT_NE(drop, pm::LoadPointer(NULLHANDLE, 99)) << "another resource, another handle";
    const pm::ImageResource* image = pm::QueryPointerImage(drop);
    // The checks below read through this pointer, so the test has to stop here if there is no
    // picture.
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(98u, image->id);
    EXPECT_EQ(1, image->hotspotX);
    EXPECT_EQ(1, image->hotspotY);
    EXPECT_EQ(0u, pm::LoadPointer(NULLHANDLE, 9999));
    EXPECT_EQ(pm::ERR_RESOURCE_NOT_FOUND, pm::TakeLastError());
    // Three kinds of handle without a picture: zero, a valid system pointer that did not come from
    // a resource, and a number this test was never given by LoadPointer.
    for (HPOINTER other : {HPOINTER(0), pm::QuerySysPointer(SPTR_ARROW), drop + 1000})
        EXPECT_EQ(nullptr, pm::QueryPointerImage(other)) << "handle " << other << " has no picture";
}

} // namespace
} // namespace pmtest
