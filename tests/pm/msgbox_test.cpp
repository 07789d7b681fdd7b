// Message boxes: answered through the message-box responder without a
// window, shown for real as a modal dialog and answered by keys and clicks
// through the dialog responder, their layout, and the fallback when nothing
// can answer.
#include "platform/pm/msgbox.h"

#include <string>

#include "platform/pm/dialog.h"
#include "platform/pm/frame.h"
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

class MessageBoxTest : public PmTest {
protected:
    void SetUp() override {
        PmTest::SetUp();
        log.WatchClass(WC_FRAME);
        owner = pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, kRec, "Owner",
                                    WS_VISIBLE, 0, 1, &ownerClient);
        pm::SetWindowPos(owner, 0, 0, 0, 600, 440, SWP_MOVE | SWP_SIZE);
        log.Watch(ownerClient, "Owner.client");
        pm::SetActiveWindow(owner);
        Pump();
    }
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        pm::SetMessageBoxResponder(nullptr);
        PmTest::TearDown();
    }
    POINTL Centre(HWND h) {
        SWP s;
        pm::QueryWindowPos(h, &s);
        return At(h, s.cx / 2, s.cy / 2);
    }
    HWND owner = 0, ownerClient = 0;
};

TEST_F(MessageBoxTest, TheMessageBoxResponderAnswersWithoutABox) {
    // Claim: a message-box responder sees what the box was asked to show and
    // answers it without any window being made; answering 0 lets the box
    // show itself.
    std::vector<pm::MessageBoxRequest> seen;
    pm::SetMessageBoxResponder([&](const pm::MessageBoxRequest& r) {
        seen.push_back(r);
        return seen.size() == 1 ? MBID_NO : 0u;
    });
    log.Only({WM_CREATE});
    EXPECT_EQ(MBID_NO, pm::MessageBox(HWND_DESKTOP, ownerClient, "Save form 'F'?", nullptr, 1,
                                      MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE));
    EXPECT_TRUE(log.Is("no window", {}));
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("Save form 'F'?", seen[0].text);
    EXPECT_EQ("", seen[0].caption);
    EXPECT_EQ(ownerClient, seen[0].owner);
    EXPECT_EQ(MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE, seen[0].style);

    ULONG boxId = 0;
    pm::SetDialogResponder([&](HWND box, ULONG id) {
        boxId = id;
        pm::DismissDialog(box, MBID_YES);
    });
    EXPECT_EQ(MBID_YES, pm::MessageBox(HWND_DESKTOP, ownerClient, "Again?", "Question", 42, MB_YESNO));
    EXPECT_EQ(2u, seen.size()) << "the responder was asked first";
    EXPECT_EQ(42u, boxId) << "the box shown is a dialog of the id given";
}

TEST_F(MessageBoxTest, TheRealBoxIsAnsweredByKeysAndClicks) {
    // Claim: the shown box focuses its default button, so Enter answers with
    // it; Esc answers Cancel where there is one, the one button of a single
    // button box, and nothing in a Yes/No box; a button's mnemonic and a click
    // answer with that button; Tab moves among the buttons.
    struct Case {
        const char* what;
        ULONG style;
        std::vector<std::pair<USHORT, uint32_t>> keys;
        ULONG clickOn;   // a button to click after the keys (0: none)
        ULONG answer;
    };
    const Case cases[] = {
        {"OK, Enter", MB_OK | MB_ERROR, {{VK_NEWLINE, '\r'}}, 0, MBID_OK},
        {"OK, Esc", MB_OK, {{VK_ESC, 0x1B}}, 0, MBID_OK},
        {"OK/Cancel, Esc", MB_OKCANCEL | MB_WARNING, {{VK_ESC, 0x1B}}, 0, MBID_CANCEL},
        {"Yes/No ignores Esc, takes n", MB_YESNO | MB_QUERY, {{VK_ESC, 0x1B}, {0, 'n'}}, 0, MBID_NO},
        {"Yes/No, No the default", MB_YESNO | MB_DEFBUTTON2, {{VK_NEWLINE, '\r'}}, 0, MBID_NO},
        {"Yes/No/Cancel, the third default", MB_YESNOCANCEL | MB_DEFBUTTON3, {{VK_ENTER, '\r'}}, 0, MBID_CANCEL},
        {"Yes/No/Cancel, y", MB_YESNOCANCEL | MB_INFORMATION, {{0, 'y'}}, 0, MBID_YES},
        {"Retry/Cancel, Tab and Enter", MB_RETRYCANCEL, {{VK_TAB, '\t'}, {VK_NEWLINE, '\r'}}, 0, MBID_CANCEL},
        {"Abort/Retry/Ignore, a click", MB_ABORTRETRYIGNORE, {}, MBID_IGNORE, MBID_IGNORE},
    };
    for (const Case& c : cases) {
        pm::SetDialogResponder([&](HWND box, ULONG) {
            for (auto [vk, ch] : c.keys) pm::InjectKeyStroke(vk, ch);
            if (c.clickOn) {
                POINTL at = Centre(pm::WindowFromID(box, c.clickOn));
                pm::InjectClick(1, at.x, at.y);
            }
        });
        EXPECT_EQ(c.answer, pm::MessageBox(HWND_DESKTOP, ownerClient, "Question?", "Box", 1, c.style)) << c.what;
        EXPECT_TRUE(pm::IsWindowEnabled(owner)) << c.what << ": the owner is enabled again";
        EXPECT_EQ(owner, pm::QueryActiveWindow(HWND_DESKTOP)) << c.what << ": and active";
    }
}

TEST_F(MessageBoxTest, TheBoxWrapsItsTextAndFollowsItsStyle) {
    // Claim: a long text wraps into lines no wider than the box allows, line
    // breaks in the text are kept; the box is centred on the screen, shows the
    // caption, moves only when MB_MOVEABLE; MB_HELP adds a Help button that
    // sends WM_HELP to the owner instead of answering.
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "word ";
    longText += "\n\nLOC: errors.cpp:12";
    struct Seen {
        LONG boxCx = 0, textCy = 0, x = 0, y = 0, cx = 0, cy = 0;
        ULONG style = 0;
        std::string title, text;
        bool help = false;
    } seen;
    pm::SetDialogResponder([&](HWND box, ULONG) {
        SWP s;
        pm::QueryWindowPos(box, &s);
        seen.x = s.x;
        seen.y = s.y;
        seen.cx = s.cx;
        seen.cy = s.cy;
        seen.style = pm::QueryWindowStyle(box);
        seen.title = pm::WindowText(pm::WindowFromID(box, FID_TITLEBAR));
        SWP t;
        pm::QueryWindowPos(pm::WindowFromID(box, MBID_TEXTITEM), &t);
        seen.textCy = t.cy;
        seen.text = pm::WindowText(pm::WindowFromID(box, MBID_TEXTITEM));
        seen.help = pm::WindowFromID(box, MBID_HELP) != 0;
        if (seen.help)
            pm::SendMsg(box, WM_COMMAND, pm::MPFromShorts(MBID_HELP, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
        pm::SendMsg(box, WM_COMMAND, pm::MPFromShorts(MBID_OK, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    log.Only({WM_HELP});
    EXPECT_EQ(MBID_OK, pm::MessageBox(HWND_DESKTOP, ownerClient, longText.c_str(), "Caption", 3,
                                      MB_OK | MB_ERROR | MB_MOVEABLE));
    EXPECT_LE(seen.cx, 640 * 2 / 5 + 32 + 12 * 3 + 2 * 3) << "no wider than the text width allows";
    EXPECT_GT(seen.textCy, 5 * 10) << "forty words and two line breaks take many lines";
    EXPECT_NEAR((640 - seen.cx) / 2, seen.x, 1) << "centred";
    EXPECT_NEAR((480 - seen.cy) / 2, seen.y, 1);
    EXPECT_EQ("Caption", seen.title);
    EXPECT_EQ(longText, seen.text) << "the text item holds the whole text";
    EXPECT_FALSE(seen.style & FS_NOMOVE) << "moveable";
    EXPECT_FALSE(seen.help);
    EXPECT_EQ(MBID_OK, pm::MessageBox(HWND_DESKTOP, ownerClient, "short", nullptr, 3, MB_OK | MB_HELP));
    EXPECT_TRUE(seen.style & FS_NOMOVE) << "not moveable";
    EXPECT_TRUE(seen.help);
    EXPECT_TRUE(log.Is("help", {{"Owner.client", WM_HELP, sent}})) << "Help went to the owner";
}

TEST_F(MessageBoxTest, ABoxNobodyCanAnswerTakesTheDefaultButton) {
    // Claim: on the headless display with nothing waiting and no responder a
    // box answers with its default button at once and leaves no window and no
    // WM_QUIT behind.
    std::vector<HWND> before = pm::EnumChildren(HWND_DESKTOP);
    EXPECT_EQ(MBID_NO, pm::MessageBox(HWND_DESKTOP, ownerClient, "Replace?", nullptr, 1, MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(before, pm::EnumChildren(HWND_DESKTOP));
    QMSG q;
    EXPECT_FALSE(pm::PeekMsg(hab, &q, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_TRUE(pm::IsWindowEnabled(owner));
}

} // namespace
} // namespace pmtest
