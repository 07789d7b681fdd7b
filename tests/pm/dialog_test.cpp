// Dialogs: templates in dialog units, the default dialog procedure's Tab
// order, groups, mnemonics, Enter and Esc, modal processing with the owner
// disabled, the responder, and the results of dialogs nobody can answer.
// The controls are small stand-ins that answer WM_QUERYDLGCODE, so that the
// dialog manager is tested on its own.
#include "platform/pm/dialog.h"

#include <string>

#include "platform/pm/button.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmpresparam.h"
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

constexpr const char* kLabel = "tlabel";
constexpr const char* kEntry = "tentry";
constexpr const char* kPush = "tpush";
constexpr const char* kRadio = "tradio";
constexpr const char* kCheck = "tcheck";
constexpr ULONG TPS_DEFAULT = 0x0001;

// The stand-in controls: labels, an entry field that takes printable
// characters, push buttons (TPS_DEFAULT the default), radio buttons and a
// check box; keys they do not take go to their owner.
MRESULT StandInProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::string cls = pm::QueryClassName(hwnd);
    if (msg == WM_QUERYDLGCODE) {
        if (cls == kLabel) return DLGC_STATIC;
        if (cls == kEntry) return DLGC_ENTRYFIELD;
        if (cls == kRadio) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (cls == kCheck) return DLGC_BUTTON | DLGC_CHECKBOX;
        return DLGC_BUTTON | DLGC_PUSHBUTTON | ((pm::QueryWindowStyle(hwnd) & TPS_DEFAULT) ? DLGC_DEFAULT : 0);
    }
    if (msg == WM_CHAR && cls == kEntry) {
        USHORT f = pm::CharFlags(mp1);
        uint32_t ch = pm::CharCode(mp2);
        if ((f & KC_CHAR) && ch >= ' ' && ch < 0x7F && !(f & (KC_ALT | KC_CTRL))) {
            if (!(f & KC_KEYUP)) pm::SetWindowText(hwnd, (pm::WindowText(hwnd) + static_cast<char>(ch)).c_str());
            return TRUE;
        }
    }
    return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

const char* const kTitleStyles[] = {"titlebar", "sysmenu", "dlgborder"};
const char* const kDefault[] = {"default"};
const char* const kTabstop[] = {"tabstop"};
const char* const kBadStyle[] = {"no_such_style"};

// "~Name:" [entry] "~Kind" (o) One (o) Two  [x] C~heck   [OK] [Cancel]
const pm::DialogControl kControls[] = {
    {kLabel, pm::CONTROL_NO_ID, "~Name:", 8, 60, 40, 8, {}},
    {kEntry, 101, "", 50, 60, 100, 8, {}},
    {kLabel, pm::CONTROL_NO_ID, "~Kind", 8, 44, 40, 8, {}},
    {kRadio, 201, "~One", 50, 44, 40, 8, {}},
    {kRadio, 202, "~Two", 100, 44, 40, 8, {}},
    {kCheck, 301, "C~heck", 50, 30, 60, 8, {}},
    {kPush, DID_OK, "~OK", 40, 8, 40, 14, kDefault},
    {kPush, DID_CANCEL, "~Cancel", 90, 8, 40, 14, {}},
};
const pm::DialogTemplate kDialog = {500, "Choose", 0, 0, 160, 76, kTitleStyles, "8.Helv", kControls};

class DialogTest : public PmTest {
protected:
    void SetUp() override {
        PmTest::SetUp();
        for (const char* cls : {kLabel, kEntry, kPush, kRadio, kCheck}) {
            ASSERT_TRUE(pm::RegisterClass(hab, cls, StandInProc, 0, 0));
            log.WatchClass(cls);
        }
        pm::RegisterStyleNames(kPush, {{"TPS_DEFAULT", TPS_DEFAULT}});
        log.WatchClass(WC_FRAME);
        owner = pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, kRec, "Owner",
                                    WS_VISIBLE, 0, 1, &ownerClient);
        pm::SetWindowPos(owner, 0, 0, 0, 600, 440, SWP_MOVE | SWP_SIZE);
        pm::SetActiveWindow(owner);
        Pump();
    }
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        PmTest::TearDown();
    }
    ULONG Focused() { return pm::QueryWindowId(pm::QueryFocus()); }
    HWND owner = 0, ownerClient = 0;
};

TEST_F(DialogTest, ATemplateBecomesADialogInDialogUnits) {
    // Claim: a template makes a hidden dialog of its id, owned as asked, its
    // inside the template's size in the font's dialog units, centred over the
    // owner when it names no position, with its controls placed from the
    // inside's bottom-left, in template order, visible, with the font; short
    // style names resolve; tab stops and groups follow the defaults; then
    // WM_INITDLG names the first tab item and carries the parameters.
    int params = 7;
    log.Only({WM_INITDLG});
    HWND dlg = pm::CreateDialog(HWND_DESKTOP, ownerClient, nullptr, kDialog, &params);
    ASSERT_NE(0u, dlg);
    HWND entry = pm::WindowFromDlgItem(dlg, 101);
    EXPECT_TRUE(log.Is("init", {
        {"Choose", WM_INITDLG, sent | p1 | p2, pm::MPFromHwnd(entry), pm::MPFromPtr(&params)},
    }));
    EXPECT_EQ(500u, pm::QueryWindowId(dlg));
    EXPECT_EQ(ownerClient, pm::QueryWindow(dlg, QW_OWNER));
    EXPECT_FALSE(pm::IsWindowVisible(dlg)) << "hidden until it is processed or shown";
    EXPECT_EQ("8.Helv", pm::QueryPresParamString(entry, PP_FONTNAMESIZE)) << "controls inherit the font";

    POINTL size = pm::MapDialogUnits(dlg, POINTL{160, 76});
    EXPECT_GT(size.x, 160) << "an 8-point font's units are more than a pixel";
    EXPECT_LT(size.x, 400) << "and less than three";
    RECTL inside;
    pm::QueryWindowRect(dlg, &inside);
    pm::SendMsg(dlg, WM_CALCFRAMERECT, pm::MPFromPtr(&inside), TRUE);
    EXPECT_EQ(size.x, inside.xRight - inside.xLeft) << "the template size is the inside";
    EXPECT_EQ(size.y, inside.yTop - inside.yBottom);
    SWP d, o;
    pm::QueryWindowPos(dlg, &d);
    pm::QueryWindowPos(ownerClient, &o);
    POINTL oc{o.cx / 2, o.cy / 2};
    pm::MapWindowPoints(ownerClient, HWND_DESKTOP, &oc, 1);
    EXPECT_NEAR(oc.x, d.x + inside.xLeft + size.x / 2, 1) << "centred over the owner";
    EXPECT_NEAR(oc.y, d.y + inside.yBottom + size.y / 2, 1);
    SWP e;
    pm::QueryWindowPos(entry, &e);
    POINTL at = pm::MapDialogUnits(dlg, POINTL{50, 60});
    EXPECT_EQ(inside.xLeft + at.x, e.x) << "placed from the inside's corner";
    EXPECT_EQ(inside.yBottom + at.y, e.y);

    std::vector<HWND> kids = pm::EnumChildren(dlg);
    std::vector<ULONG> ids;
    for (HWND h : kids)
        if (pm::QueryWindowId(h) < FID_CLIENT || pm::QueryWindowId(h) > FID_HORZSCROLL)
            ids.push_back(pm::QueryWindowId(h));
    std::vector<ULONG> order{pm::CONTROL_NO_ID, 101, pm::CONTROL_NO_ID, 201, 202, 301, DID_OK, DID_CANCEL};
    EXPECT_EQ(order, ids) << "template order, the first on top";
    const struct {
        ULONG id;
        ULONG bits;
    } nav[] = {{101, WS_TABSTOP | WS_GROUP}, {201, WS_TABSTOP | WS_GROUP}, {202, 0}, {301, WS_TABSTOP | WS_GROUP},
               {DID_OK, WS_TABSTOP | WS_GROUP}, {DID_CANCEL, WS_TABSTOP | WS_GROUP}};
    for (const auto& n : nav)
        EXPECT_EQ(n.bits, pm::QueryWindowStyle(pm::WindowFromDlgItem(dlg, n.id)) & (WS_TABSTOP | WS_GROUP))
            << "navigation styles of " << n.id;
    HWND label = pm::WindowFromDlgItem(dlg, pm::CONTROL_NO_ID);
    EXPECT_EQ("~Name:", pm::WindowText(label));
    EXPECT_EQ(0u, pm::QueryWindowStyle(label) & (WS_TABSTOP | WS_GROUP)) << "a label is neither";
    EXPECT_TRUE(pm::QueryWindowStyle(pm::WindowFromDlgItem(dlg, DID_OK)) & TPS_DEFAULT) << "\"default\" resolved";
    EXPECT_TRUE(pm::SetDlgItemText(dlg, 101, "abc"));
    EXPECT_EQ("abc", pm::QueryDlgItemText(dlg, 101));
    EXPECT_EQ(DLGC_ENTRYFIELD, static_cast<ULONG>(pm::SendDlgItemMsg(dlg, 101, WM_QUERYDLGCODE)));
}

TEST_F(DialogTest, BadTemplatesAreRefusedWithTheirReason) {
    // Claim: an unknown style name or control class refuses the dialog with
    // an error that names it, and leaves no window behind; explicit
    // navigation styles replace the defaults.
    const pm::DialogControl badStyle[] = {{kPush, 1, "OK", 0, 0, 10, 10, kBadStyle}};
    const pm::DialogControl badClass[] = {{"nosuchclass", 1, "OK", 0, 0, 10, 10, {}}};
    const char* const badFrame[] = {"roundcorners"};
    const struct {
        const char* what;
        pm::DialogTemplate t;
        uint32_t code;
        const char* named;
    } cases[] = {
        {"control style", {9, "x", 0, 0, 50, 50, {}, "", badStyle}, PMERR_INVALID_PARAMETER, "no_such_style"},
        {"control class", {9, "x", 0, 0, 50, 50, {}, "", badClass}, PMERR_CLASS_NOT_FOUND, "nosuchclass"},
        {"dialog style", {9, "x", 0, 0, 50, 50, badFrame, "", {}}, PMERR_INVALID_PARAMETER, "roundcorners"},
    };
    std::vector<HWND> before = pm::EnumChildren(HWND_DESKTOP);
    for (const auto& c : cases) {
        EXPECT_EQ(0u, pm::CreateDialog(HWND_DESKTOP, ownerClient, nullptr, c.t)) << c.what;
        std::string text;
        EXPECT_EQ(c.code, pm::TakeLastError(&text)) << c.what;
        EXPECT_NE(std::string::npos, text.find(c.named)) << c.what << ": " << text;
        EXPECT_EQ(before, pm::EnumChildren(HWND_DESKTOP)) << c.what << ": nothing left behind";
    }
    const pm::DialogControl labelled[] = {{kLabel, 1, "~Tab stop", 0, 0, 10, 10, kTabstop}};
    HWND dlg = pm::CreateDialog(HWND_DESKTOP, 0, nullptr, {9, "x", 0, 0, 50, 50, {}, "", labelled});
    ASSERT_NE(0u, dlg);
    EXPECT_EQ(static_cast<ULONG>(WS_TABSTOP),
              pm::QueryWindowStyle(pm::WindowFromDlgItem(dlg, 1)) & (WS_TABSTOP | WS_GROUP))
        << "the template's own tabstop, no default group";
    EXPECT_EQ(DID_ERROR, pm::DialogBox(HWND_DESKTOP, 0, nullptr, 0, 60123)) << "a missing resource";
    EXPECT_EQ(pm::ERR_RESOURCE_NOT_FOUND, pm::TakeLastError());
}

TEST_F(DialogTest, TabGroupsAndMnemonicsMoveTheFocus) {
    // Claim: the first tab item has the focus when the dialog is activated;
    // Tab and Shift+Tab (and back-tab) go round the tab stops; the arrows go
    // round a group; a label's mnemonic, with or without Alt, moves to the
    // control after it; a push button's mnemonic presses it; characters the
    // entry field takes are not mnemonics.
    HWND dlg = pm::CreateDialog(HWND_DESKTOP, ownerClient, nullptr, kDialog);
    ASSERT_NE(0u, dlg);
    pm::ShowWindow(dlg, TRUE);
    pm::SetActiveWindow(dlg);
    Pump();
    EXPECT_EQ(101u, Focused()) << "the first tab item";
    struct Step {
        const char* what;
        USHORT shifts;
        USHORT vk;
        uint32_t ch;
        ULONG focus;
    };
    const Step steps[] = {
        {"Tab", 0, VK_TAB, '\t', 201},
        {"Tab past the group's second radio button", 0, VK_TAB, '\t', 301},
        {"Tab", 0, VK_TAB, '\t', DID_OK},
        {"Tab", 0, VK_TAB, '\t', DID_CANCEL},
        {"Tab wraps round", 0, VK_TAB, '\t', 101},
        {"Shift+Tab wraps back", KC_SHIFT, VK_TAB, '\t', DID_CANCEL},
        {"back-tab", KC_SHIFT, VK_BACKTAB, 0, DID_OK},
        {"Alt+K: the label Kind moves to One", KC_ALT, 0, 'k', 201},
        {"Down within the group", 0, VK_DOWN, 0, 202},
        {"Down wraps within the group", 0, VK_DOWN, 0, 201},
        {"Up wraps back", 0, VK_UP, 0, 202},
        {"h, the check box's mnemonic", 0, 0, 'h', 301},
        {"Alt+N: the label Name moves to the entry", KC_ALT, 0, 'n', 101},
        {"k into the entry, no mnemonic", 0, 0, 'k', 101},
    };
    for (const Step& s : steps) {
        if (s.shifts & KC_SHIFT) pm::InjectKey(VK_SHIFT, 0, TRUE);
        if (s.shifts & KC_ALT) pm::InjectKey(VK_ALT, 0, TRUE);
        pm::InjectKeyStroke(s.vk, s.ch);
        if (s.shifts & KC_ALT) pm::InjectKey(VK_ALT, 0, FALSE);
        if (s.shifts & KC_SHIFT) pm::InjectKey(VK_SHIFT, 0, FALSE);
        Pump();
        EXPECT_EQ(s.focus, Focused()) << s.what;
    }
    EXPECT_EQ("k", pm::QueryDlgItemText(dlg, 101)) << "the entry took its letter";
    pm::EnableWindow(pm::WindowFromDlgItem(dlg, 301), FALSE);
    pm::InjectKeyStroke(VK_TAB, '\t');
    pm::InjectKeyStroke(VK_TAB, '\t');
    Pump();
    EXPECT_EQ(static_cast<ULONG>(DID_OK), Focused()) << "a disabled control is skipped";
    log.Only({WM_COMMAND});
    pm::InjectKeyStroke(0, 'c');
    Pump();
    EXPECT_TRUE(log.Is("c presses Cancel", {
        {"Choose", WM_COMMAND, sent | p1 | p2, pm::MPFromShorts(DID_CANCEL, 0),
         pm::MPFromShorts(CMDSRC_PUSHBUTTON, FALSE)},
    }));
    EXPECT_FALSE(pm::IsWindowVisible(dlg)) << "and the default procedure dismissed the dialog";
}

TEST_F(DialogTest, EnterAndEscEndAModalDialog) {
    // Claim: a modal dialog disables its owner's frame while it runs and
    // hands the activation back afterwards; Enter presses the default button
    // (DID_OK) unless a push button has the focus (then that one); Esc and the
    // system menu's Close give DID_CANCEL.
    struct Case {
        const char* what;
        std::vector<std::pair<USHORT, uint32_t>> keys;
        ULONG result;
    };
    const Case cases[] = {
        {"Enter in the entry field presses the default button", {{VK_NEWLINE, '\r'}}, DID_OK},
        {"Enter on Cancel presses Cancel",
         {{VK_TAB, '\t'}, {VK_TAB, '\t'}, {VK_TAB, '\t'}, {VK_TAB, '\t'}, {VK_ENTER, '\r'}},
         DID_CANCEL},
        {"Esc", {{VK_ESC, 0x1B}}, DID_CANCEL},
    };
    for (const Case& c : cases) {
        bool ownerDisabled = false;
        pm::SetDialogResponder([&](HWND dlg, ULONG id) {
            EXPECT_EQ(500u, id);
            ownerDisabled = !pm::IsWindowEnabled(owner);
            EXPECT_EQ(dlg, pm::QueryActiveWindow(HWND_DESKTOP)) << "the dialog is active";
            for (auto [vk, ch] : c.keys) pm::InjectKeyStroke(vk, ch);
        });
        HWND dlg = pm::CreateDialog(HWND_DESKTOP, ownerClient, nullptr, kDialog);
        EXPECT_EQ(c.result, pm::ProcessDialog(dlg)) << c.what;
        EXPECT_TRUE(ownerDisabled) << c.what << ": the owner's frame was disabled";
        EXPECT_TRUE(pm::IsWindowEnabled(owner)) << c.what << ": and is enabled again";
        EXPECT_EQ(owner, pm::QueryActiveWindow(HWND_DESKTOP)) << c.what << ": and active again";
        EXPECT_FALSE(pm::IsWindowVisible(dlg)) << c.what;
        pm::DestroyWindow(dlg);
    }
    pm::SetDialogResponder([](HWND dlg, ULONG) {
        pm::SendMsg(dlg, WM_SYSCOMMAND, pm::MPFromShorts(SC_CLOSE, 0), pm::MPFromShorts(CMDSRC_MENU, TRUE));
    });
    HWND dlg = pm::CreateDialog(HWND_DESKTOP, ownerClient, nullptr, kDialog);
    EXPECT_EQ(static_cast<ULONG>(DID_CANCEL), pm::ProcessDialog(dlg)) << "Close from the system menu";
}

TEST_F(DialogTest, TheResponderAnswersAndUnansweredDialogsEnd) {
    // Claim: a responder may fill in items and dismiss the dialog, whose items
    // the caller then reads; a dialog nobody can answer ends with DID_ERROR at
    // once and leaves no WM_QUIT behind; a WM_QUIT of the program ends it
    // with DID_CANCEL and is posted again for the loops outside.
    pm::SetDialogResponder([](HWND dlg, ULONG) {
        pm::SetDlgItemText(dlg, 101, "typed by the responder");
        pm::DismissDialog(dlg, DID_OK);
    });
    HWND dlg = pm::CreateDialog(HWND_DESKTOP, ownerClient, nullptr, kDialog);
    EXPECT_EQ(static_cast<ULONG>(DID_OK), pm::ProcessDialog(dlg));
    EXPECT_EQ("typed by the responder", pm::QueryDlgItemText(dlg, 101)) << "items outlive the modal loop";

    pm::SetDialogResponder(nullptr);
    EXPECT_EQ(DID_ERROR, pm::ProcessDialog(dlg)) << "nothing can answer a headless dialog";
    QMSG q;
    EXPECT_FALSE(pm::PeekMsg(hab, &q, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "no WM_QUIT of the system's own";
    EXPECT_TRUE(pm::IsWindowEnabled(owner));

    pm::PostMsg(0, WM_QUIT, 0, 0);
    EXPECT_EQ(static_cast<ULONG>(DID_CANCEL), pm::ProcessDialog(dlg)) << "the program's WM_QUIT";
    EXPECT_TRUE(pm::PeekMsg(hab, &q, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) << "posted again";
    EXPECT_EQ(DID_ERROR, pm::ProcessDialog(ownerClient)) << "no dialog";
}

TEST_F(DialogTest, TheStandardControlsTakePartInTheKeyboardInterface) {
    // Claim: with the standard controls of a resource-style template, Tab
    // selects an entry field's text and enters a radio group at its checked
    // button, the arrows check automatic radio buttons as they move, a check
    // box's mnemonic clicks it, a label's mnemonic moves to the entry, typing
    // replaces the selected text, and Enter presses the default button.
    const char* const margin[] = {"margin"};
    const char* const radio[] = {"autoradiobutton"};
    const char* const check[] = {"autocheckbox"};
    const pm::DialogControl controls[] = {
        {"static", pm::CONTROL_NO_ID, "~Name:", 8, 60, 40, 8, {}},
        {"entry", 101, "Orders", 50, 60, 100, 8, margin},
        {"button", 201, "~Table", 50, 44, 40, 10, radio},
        {"button", 202, "~Query", 100, 44, 40, 10, radio},
        {"button", 203, "~Form", 150, 44, 40, 10, radio},
        {"button", 301, "~Unique", 50, 30, 60, 10, check},
        {"button", DID_OK, "~OK", 40, 8, 40, 14, kDefault},
        {"button", DID_CANCEL, "~Cancel", 90, 8, 40, 14, {}},
    };
    const pm::DialogTemplate t = {501, "Standard", 0, 0, 200, 76, {}, "8.Helv", controls};
    HWND dlg = pm::CreateDialog(HWND_DESKTOP, ownerClient, nullptr, t);
    ASSERT_NE(0u, dlg);
    pm::SendDlgItemMsg(dlg, 202, BM_SETCHECK, 1);
    pm::ShowWindow(dlg, TRUE);
    pm::SetActiveWindow(dlg);
    Pump();
    auto key = [&](USHORT shifts, USHORT vk, uint32_t ch) {
        if (shifts & KC_ALT) pm::InjectKey(VK_ALT, 0, TRUE);
        pm::InjectKeyStroke(vk, ch);
        if (shifts & KC_ALT) pm::InjectKey(VK_ALT, 0, FALSE);
        Pump();
    };
    auto checked = [&](ULONG id) { return pm::SendDlgItemMsg(dlg, id, BM_QUERYCHECK) != 0; };
    auto sel = [&] { return pm::SendDlgItemMsg(dlg, 101, EM_QUERYSEL); };
    EXPECT_EQ(101u, Focused());
    key(0, VK_TAB, '\t');
    EXPECT_EQ(202u, Focused()) << "Tab enters the group at its checked button";
    key(0, VK_DOWN, 0);
    EXPECT_EQ(203u, Focused());
    EXPECT_TRUE(checked(203)) << "the arrow checked Form";
    EXPECT_FALSE(checked(202)) << "and cleared Query";
    key(0, 0, 'u');
    EXPECT_EQ(301u, Focused());
    EXPECT_TRUE(checked(301)) << "the check box's mnemonic clicked it";
    key(KC_ALT, 0, 'u');
    EXPECT_FALSE(checked(301)) << "with Alt too";
    key(0, 0, 't');
    EXPECT_TRUE(checked(201)) << "a radio button's mnemonic checks it";
    for (int i = 0; i < 4; ++i) key(0, VK_TAB, '\t');   // the check box, OK, Cancel, the entry
    EXPECT_EQ(101u, Focused()) << "round to the entry field";
    EXPECT_EQ(pm::MPFromShorts(0, 6), sel()) << "its text selected";
    key(0, VK_TAB, '\t');
    key(KC_ALT, 0, 'n');
    EXPECT_EQ(101u, Focused()) << "the label's mnemonic";
    EXPECT_EQ(pm::MPFromShorts(0, 6), sel());
    pm::InjectText("Items");
    Pump();
    EXPECT_EQ("Items", pm::QueryDlgItemText(dlg, 101)) << "typing replaced the selection";
    log.Only({WM_COMMAND});
    key(0, VK_NEWLINE, '\r');
    EXPECT_TRUE(log.Is("Enter", {{"Standard", WM_COMMAND, sent | p1, pm::MPFromShorts(DID_OK, 0)}}));
    EXPECT_FALSE(pm::IsWindowVisible(dlg)) << "dismissed";
}

} // namespace
} // namespace pmtest
