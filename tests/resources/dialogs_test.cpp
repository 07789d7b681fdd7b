// Every dialog of the main program as a user sees it: laid out without
// controls outside it, over each other or across group boxes, with one
// default button, working mnemonics and captions that fit.
#include <gtest/gtest.h>

#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "resources/resources.h"
#include "tests/resources/dialogcheck.h"

namespace {

std::string Joined(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += "\n  " + f;
    return out;
}

TEST(DialogsTest, EveryDialogIsLaidOutSoundly) {
    HMODULE module = RegisterTabulystResources();
    HAB hab = pm::Initialize();
    ASSERT_NE(0u, hab) << "the headless display does not start";
    pm::CreateMsgQueue(hab, 50);
    int dialogs = 0;
    for (ULONG id = 0; id <= 0xFFFF; ++id) {
        const pm::DialogTemplate* d = pm::FindDialogTemplate(module, id);
        if (!d) continue;
        ++dialogs;
        std::vector<std::string> faults = dialogcheck::TemplateFaults(*d);
        std::vector<std::string> fit = dialogcheck::FitFaults(*d);
        faults.insert(faults.end(), fit.begin(), fit.end());
        EXPECT_TRUE(faults.empty()) << "dialog " << id << " \"" << d->title << "\":" << Joined(faults);
    }
    EXPECT_GT(dialogs, 0) << "no dialog was found in the module";
    pm::Terminate(hab);
}

} // namespace
