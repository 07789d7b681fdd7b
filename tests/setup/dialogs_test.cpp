// The installation program's dialogs as a user sees them: laid out without
// controls outside them, over each other or across group boxes, with one
// default button among several, working mnemonics and captions that fit.
#include <gtest/gtest.h>

#include "setup/resources.h"
#include "tests/resources/dialogcheck.h"

namespace {

TEST(SetupDialogsTest, EveryDialogIsLaidOutSoundly) { dialogcheck::ExpectSoundDialogs(RegisterSetupResources(), "setup"); }

} // namespace
