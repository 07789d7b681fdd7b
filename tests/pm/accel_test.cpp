// Accelerator tables: loading key names from resources, translation of
// injected keys into commands for the innermost frame that has the key (then
// the queue's table), and the keys that are not translated.
#include "platform/pm/accel.h"

#include <string>

#include "platform/pm/frame.h"
#include "platform/pm/menu.h"
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

TEST(AccelNames, KeyNamesBecomeVirtualKeys) {
    // Claim: every key name of the resource format has its virtual key,
    // whatever its case; other names have none.
    const struct {
        const char* name;
        USHORT vk;
    } cases[] = {
        {"Backspace", VK_BACKSPACE}, {"Tab", VK_TAB},        {"Newline", VK_NEWLINE}, {"Enter", VK_ENTER},
        {"Esc", VK_ESC},             {"Space", VK_SPACE},    {"PageUp", VK_PAGEUP},   {"pagedown", VK_PAGEDOWN},
        {"End", VK_END},             {"Home", VK_HOME},      {"Left", VK_LEFT},       {"Up", VK_UP},
        {"Right", VK_RIGHT},         {"Down", VK_DOWN},      {"Insert", VK_INSERT},   {"Delete", VK_DELETE},
        {"F1", VK_F1},               {"F24", VK_F24},        {"F25", 0},              {"F0", 0},
        {"F", 0},                    {"Del", 0},             {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.vk, pm::VirtualKeyFromName(c.name)) << c.name;
    for (const char* name : pm::kAccelKeyNames)
        EXPECT_NE(0, pm::VirtualKeyFromName(name)) << "the loader's key name " << name;
}

class AccelTest : public PmTest {
protected:
    void SetUp() override {
        PmTest::SetUp();
        frame = pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, kRec, "Main",
                                    WS_VISIBLE | WS_CLIPCHILDREN, 0, 1, &client);
        pm::SetWindowPos(frame, 0, 0, 0, 600, 400, SWP_MOVE | SWP_SIZE);
        doc = pm::CreateStdWindow(client, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, kRec, "Doc", WS_VISIBLE,
                                  0, 2, &docClient);
        pm::SetWindowPos(doc, 0, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE);
        log.Watch(client, "main");
        log.Watch(doc, "docframe");
        log.Watch(docClient, "doc");
        pm::SetActiveWindow(doc);
        Pump();
    }
    void Key(USHORT shifts, USHORT vk, uint32_t ch) {
        if (shifts & KC_CTRL) pm::InjectKey(VK_CTRL, 0, TRUE);
        if (shifts & KC_SHIFT) pm::InjectKey(VK_SHIFT, 0, TRUE);
        pm::InjectKeyStroke(vk, ch);
        if (shifts & KC_SHIFT) pm::InjectKey(VK_SHIFT, 0, FALSE);
        if (shifts & KC_CTRL) pm::InjectKey(VK_CTRL, 0, FALSE);
        Pump();
    }
    HWND frame = 0, client = 0, doc = 0, docClient = 0;
};

MPARAM FromAccel() { return pm::MPFromShorts(CMDSRC_ACCELERATOR, FALSE); }

TEST_F(AccelTest, ATableFromResourcesKeepsItsKeys) {
    // Claim: a table loaded from resources turns characters and key names with
    // their modifiers into entries; an unknown table is the loader's error.
    HACCEL t = pm::LoadAccelTable(0, 108);
    ASSERT_NE(0u, t);
    std::vector<ACCEL> e = pm::QueryAccelEntries(t);
    ASSERT_GE(e.size(), 5u);
    const ACCEL expected[] = {
        {AF_CHAR | AF_CONTROL, '=', 156},
        {AF_CHAR | AF_CONTROL, '-', 218},
        {AF_VIRTUALKEY | AF_CONTROL | AF_SHIFT, VK_TAB, 287},
        {AF_VIRTUALKEY | AF_CONTROL, VK_TAB, 288},
        {AF_VIRTUALKEY | AF_SHIFT, VK_F1 + 5, 160},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(expected[i].fs, e[i].fs) << "entry " << i;
        EXPECT_EQ(expected[i].key, e[i].key) << "entry " << i;
        EXPECT_EQ(expected[i].cmd, e[i].cmd) << "entry " << i;
    }
    EXPECT_EQ(0u, pm::LoadAccelTable(0, 60123));
    EXPECT_EQ(pm::ERR_RESOURCE_NOT_FOUND, pm::TakeLastError());
    EXPECT_TRUE(pm::DestroyAccelTable(t));
    EXPECT_FALSE(pm::DestroyAccelTable(t)) << "a destroyed table is gone";
    EXPECT_TRUE(pm::QueryAccelEntries(t).empty());
}

TEST_F(AccelTest, KeysBecomeCommandsOfTheInnermostFrameThatHasThem) {
    // Claim: with the focus in a document, a key of the document frame's
    // table becomes WM_COMMAND (CMDSRC_ACCELERATOR) to that frame, which hands
    // it to its client; a key only the main frame's table has goes to the
    // main frame; the queue's table comes last; keys no table has, and key
    // releases, reach the focus window as they were.
    HACCEL docTable = pm::LoadAccelTable(0, 108);
    const ACCEL mainKeys[] = {{AF_VIRTUALKEY, VK_F1 + 1, 500}, {AF_VIRTUALKEY, VK_F1 + 5, 501},
                              {AF_VIRTUALKEY, VK_NEWLINE, 502}};
    const ACCEL queueKeys[] = {{AF_VIRTUALKEY, VK_F1 + 2, 600}, {AF_CHAR | AF_ALT, 'k', 601},
                               {AF_VIRTUALKEY | AF_CONTROL, VK_NEWLINE, 602}, {AF_VIRTUALKEY | AF_CONTROL, VK_ENTER, 603}};
    ASSERT_TRUE(pm::SetAccelTable(docTable, doc));
    ASSERT_TRUE(pm::SetAccelTable(pm::CreateAccelTable(mainKeys, 3), frame));
    ASSERT_TRUE(pm::SetAccelTable(pm::CreateAccelTable(queueKeys, 4), 0));
    EXPECT_EQ(docTable, pm::QueryAccelTable(doc));
    EXPECT_EQ(docClient, pm::QueryFocus());

    struct Case {
        const char* what;
        USHORT shifts;
        USHORT vk;
        uint32_t ch;
        const char* to;   // the client that gets the command; null: none
        USHORT cmd;
    };
    const Case cases[] = {
        {"Ctrl+=", KC_CTRL, 0, '=', "doc", 156},
        {"Ctrl+-", KC_CTRL, 0, '-', "doc", 218},
        {"Tab", 0, VK_TAB, '\t', "doc", 159},
        {"Shift+Tab", KC_SHIFT, VK_TAB, '\t', "doc", 161},
        {"Shift+Tab as the display's back-tab", KC_SHIFT, VK_BACKTAB, 0, "doc", 161},
        {"Ctrl+Shift+Tab", KC_CTRL | KC_SHIFT, VK_TAB, 0, "doc", 287},
        {"F6 of both tables: the document's", 0, VK_F1 + 5, 0, "doc", 158},
        {"Shift+F6", KC_SHIFT, VK_F1 + 5, 0, "doc", 160},
        {"Ctrl+PageUp", KC_CTRL, VK_PAGEUP, 0, "doc", 162},
        {"F2 only the main frame has", 0, VK_F1 + 1, 0, "main", 500},
        {"F3 of the queue's table", 0, VK_F1 + 2, 0, "doc", 600},
        {"the keypad's Enter as the main Enter", 0, VK_ENTER, '\r', "main", 502},
        {"Ctrl+keypad Enter of a table that has it", KC_CTRL, VK_ENTER, '\r', "doc", 603},
        {"Ctrl+Newline", KC_CTRL, VK_NEWLINE, '\r', "doc", 602},
        {"PageUp without Ctrl", 0, VK_PAGEUP, 0, nullptr, 0},
        {"a plain letter", 0, 0, 'a', nullptr, 0},
        {"Ctrl and '+' (Shift and '=') is no Ctrl+=", KC_CTRL | KC_SHIFT, 0, '+', nullptr, 0},
    };
    // The document takes every key it gets, so that none goes on to its owners.
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT* r) {
        if (h != docClient || msg != WM_CHAR) return false;
        *r = TRUE;
        return true;
    };
    log.Only({WM_COMMAND, WM_CHAR});
    for (const Case& c : cases) {
        Key(c.shifts, c.vk, c.ch);
        std::vector<MsgRow> rows;
        // The shift keys themselves reach the focus as WM_CHAR.
        for (int k = 0; k < ((c.shifts & KC_CTRL) ? 1 : 0) + ((c.shifts & KC_SHIFT) ? 1 : 0); ++k)
            rows.push_back({"doc", WM_CHAR});
        if (c.to) {
            const char* frameName = std::string(c.to) == "doc" ? "docframe" : nullptr;
            if (frameName)
                rows.push_back({frameName, WM_COMMAND, queued | p1 | p2, pm::MPFromShorts(c.cmd, 0), FromAccel()});
            rows.push_back({c.to, WM_COMMAND, sent | p1 | p2, pm::MPFromShorts(c.cmd, 0), FromAccel()});
            rows.push_back({"doc", WM_CHAR});   // the release
        } else {
            rows.push_back({"doc", WM_CHAR});
            rows.push_back({"doc", WM_CHAR});
        }
        for (int k = 0; k < ((c.shifts & KC_CTRL) ? 1 : 0) + ((c.shifts & KC_SHIFT) ? 1 : 0); ++k)
            rows.push_back({"doc", WM_CHAR});
        EXPECT_TRUE(log.Is(c.what, rows));
    }
}

TEST_F(AccelTest, DisabledCommandsAndDisabledFramesAreNotTranslated) {
    // Claim: a key whose command is a disabled item of the menu bar nearest
    // the focus stays a key; while the main frame is disabled (a modal
    // dialog's owner) none of its or its documents' tables apply; nothing is
    // translated during menu mode.
    const pm::MenuItem items[] = {{"~Go", 700, false, false, false, {}}};
    const pm::MenuItem bar[] = {{"~Actions", 710, false, false, false, items}};
    HWND menu = pm::CreateMenuFromItems(frame, frame, FID_MENU, MS_ACTIONBAR | WS_VISIBLE, bar);
    pm::SendMsg(frame, WM_UPDATEFRAME, FCF_MENU, 0);
    const ACCEL keys[] = {{AF_VIRTUALKEY, VK_F1 + 7, 700}};
    pm::SetAccelTable(pm::CreateAccelTable(keys, 1), doc);
    log.Only({WM_COMMAND});
    Key(0, VK_F1 + 7, 0);
    EXPECT_TRUE(log.Is("enabled", {{"docframe", WM_COMMAND, queued}, {"doc", WM_COMMAND, sent}}));
    pm::EnableMenuItem(menu, 700, FALSE);
    Key(0, VK_F1 + 7, 0);
    EXPECT_TRUE(log.Is("the menu item is disabled", {}));
    pm::EnableMenuItem(menu, 700, TRUE);
    pm::EnableMenuItem(menu, 710, FALSE);
    Key(0, VK_F1 + 7, 0);
    EXPECT_TRUE(log.Is("its pull-down is disabled", {}));
    pm::EnableMenuItem(menu, 710, TRUE);

    pm::EnableWindow(frame, FALSE);
    Key(0, VK_F1 + 7, 0);
    EXPECT_TRUE(log.Is("the frame is disabled", {}));
    pm::EnableWindow(frame, TRUE);

    pm::InjectKeyStroke(VK_F1 + 9);   // menu mode
    Key(0, VK_F1 + 7, 0);
    EXPECT_TRUE(log.Is("menu mode", {}));
    EXPECT_EQ(menu, pm::QueryMenuModeMenu());
}

} // namespace
} // namespace pmtest
