// Every dialog of the main program as a user sees it: laid out without
// controls outside it, over each other or across group boxes, with one
// default button, working mnemonics and captions that fit; and that the
// checks find each of those faults in a template that has them.
#include <gtest/gtest.h>

#include "resources/resources.h"
#include "tests/resources/dialogcheck.h"

namespace {

using pm::DialogControl;

// The longest texts the program puts into captions of its dialogs.
const dialogcheck::ProgramText kProgramTexts[] = {
    {117, 289, "Quick Report"}, {117, 290, "Blank Report"},
    {108, 103, "Canceling print..."},
};

TEST(DialogsTest, EveryDialogIsLaidOutSoundly) {
    dialogcheck::ExpectSoundDialogs(RegisterTabulystResources(), "tabulyst", kProgramTexts);
}

const char* const kDefault[] = {"default"};
const char* const kGroupBox[] = {"groupbox"};
const char* const kRadio[] = {"autoradiobutton"};

// One fault a row: a small dialog 200 by 100 units with the controls, and
// the fault expected (empty: none).
TEST(DialogsTest, ChecksFindEachFault) {
    const DialogControl ok{"button", 1, "~OK", 8, 8, 48, 14, kDefault};
    const DialogControl cancel{"button", 2, "~Cancel", 62, 8, 48, 14, {}};
    struct Case {
        const char* what;
        std::vector<DialogControl> controls;
        std::string fault;
    } cases[] = {
        {"sound", {{"static", pm::CONTROL_NO_ID, "~Name:", 8, 80, 40, 8, {}},
                   {"entry", 101, "", 50, 80, 100, 8, {}},
                   {"static", pm::CONTROL_NO_ID, "Kind", 8, 30, 90, 40, kGroupBox},
                   {"button", 103, "~Table", 12, 50, 70, 10, kRadio},
                   ok, cancel}, ""},
        {"outside", {{"entry", 101, "", 150, 80, 60, 8, {}}, ok, cancel},
         "entry 101 \"\" lies outside the dialog"},
        {"overlap", {{"entry", 101, "", 8, 10, 40, 8, {}}, ok, cancel},
         "entry 101 \"\" overlaps button 1 \"~OK\""},
        {"group box crossed", {{"static", pm::CONTROL_NO_ID, "Kind", 8, 30, 90, 40, kGroupBox},
                               {"button", 103, "~Table", 80, 50, 70, 10, kRadio}, ok, cancel},
         "button 103 \"~Table\" crosses the edge of group box static - \"Kind\""},
        {"two defaults", {ok, {"button", 2, "~Cancel", 62, 8, 48, 14, kDefault}},
         "2 default push buttons among 2"},
        {"no default", {{"button", 1, "~OK", 8, 8, 48, 14, {}}, cancel}, "0 default push buttons among 2"},
        {"mnemonic twice", {{"static", pm::CONTROL_NO_ID, "~Copies:", 8, 80, 40, 8, {}},
                            {"entry", 101, "", 50, 80, 100, 8, {}}, ok, cancel},
         "static - \"~Copies:\" and button 2 \"~Cancel\" share the mnemonic 'c'"},
        {"mnemonic to nothing", {ok, cancel, {"static", pm::CONTROL_NO_ID, "~Name:", 8, 80, 40, 8, {}}},
         "the mnemonic of label static - \"~Name:\" leads to no control after it"},
        {"label after its field", {{"static", pm::CONTROL_NO_ID, "~Name:", 120, 80, 40, 8, {}},
                                   {"entry", 101, "", 8, 80, 100, 8, {}}, ok, cancel},
         "label static - \"~Name:\" does not stand before the control it names, entry 101"},
        {"caption cut", {ok, cancel, {"button", 103, "~Restrict available fields", 8, 50, 40, 10, kRadio}},
         "button 103 \"~Restrict available fields\" needs"},
        {"caption too low", {ok, cancel, {"static", pm::CONTROL_NO_ID, "Job:", 8, 50, 40, 5, {}}},
         "static - \"Job:\" is "},
        {"program's text cut", {ok, cancel, {"static", 104, "", 8, 50, 40, 8, {}}},
         "static 104 \"\" needs"},
    };
    const dialogcheck::ProgramText texts[] = {{900, 104, "Printing page 1 of 12..."}};
    const char* const styles[] = {"titlebar", "dlgborder"};
    HAB hab = pm::Initialize();
    ASSERT_NE(0u, hab) << "the headless display does not start";
    pm::CreateMsgQueue(hab, 50);
    for (const Case& c : cases) {
        const pm::DialogTemplate d{900, "Check", 0, 0, 200, 100, styles, "8.Helv", c.controls};
        std::vector<std::string> faults = dialogcheck::AllFaults(d, texts);
        if (c.fault.empty()) {
            EXPECT_TRUE(faults.empty()) << c.what << ":" << dialogcheck::Joined(faults);
            continue;
        }
        ASSERT_EQ(1u, faults.size()) << c.what << ":" << dialogcheck::Joined(faults);
        EXPECT_EQ(0u, faults[0].find(c.fault)) << c.what << ": " << faults[0];
    }
    pm::Terminate(hab);
}

} // namespace
