// The harness of the user's journeys: a fresh home directory (HOME, XDG
// and USER_INI inside it) for each journey, the program's application
// object wired as main.cpp wires it and started on the headless desktop,
// and helpers that drive it as a user does: menu keys, typed text, clicks,
// and answers to the dialogs and boxes it shows.  Every check made within
// a step names the journey and the step.
//
// With TBY_JOURNEY_SHOTS naming a directory, each step saves the screen
// there as a PNG when it ends, and each dialog and message box as it shows
// (the box painted, as a user sees it, before it is answered).  With
// TBY_JOURNEY_X11 set as well and DISPLAY naming an X display, the program
// runs on that display instead of the headless one, its desktop the
// screen's size, and the screenshots are of the X screen
// (scripts/journey-shots runs them so under Xvfb).  Input is injected into
// the window system the same way on either display.
//
// The data a journey leaves is read back with tools other than the
// program: python3 with dbfread for dBASE files, the database library for
// the application file's catalogs.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/datasources.h"
#include "data/query.h"
#include "forms/form.h"
#include "platform/pm/pmsys.h"
#include "shell/database.h"
#include "shell/tabulyst.h"
#include "tests/support/testsupport.h"

namespace journey {

// What a dialog shown during a step is answered with: called with the
// dialog and its id while the dialog's own loop runs, it injects input or
// dismisses the dialog.
using DialogAnswer = std::function<void(HWND dlg, ULONG id)>;

// Answers the object name dialog: the name typed over the proposal, then
// the dialog's Yes (OK) button.
DialogAnswer NameDialog(const std::string& name);

// The datasheet (a form in the spreadsheet view) open on the desktop, if any.
KVFORM* OpenDatasheetOf(KVAPP* app);

class JourneyTest : public ::testing::Test {
public:   // the journeys' helpers drive the program through them
    void SetUp() override;
    void TearDown() override;

    // Begins a step: checks from here on name the journey and the step,
    // and the desktop is saved as the step's screenshot when it ends.
    void Step(const std::string& name);

    // The program's start: the application object with the data-source
    // layer and the application-file module, and, when path is not empty,
    // the application file named on the command line.
    void Start(const std::string& path = "");
    // Started without an argument: the sample application, made in the
    // user's data directory the first time.
    void StartOnSample();
    void Stop();

    // Input as a user gives it; each ends with everything it caused
    // dispatched.
    void Key(USHORT vk, uint32_t ch = 0, USHORT shifts = 0);
    void Type(const std::string& text);
    // A pull-down by its mnemonic (Alt and the letter), then an item by its
    // mnemonic.
    void Menu(char pulldown, char item);
    void Click(HWND hwnd, long x, long y);
    // Button 1 pressed at (x0, y0) of hwnd, the pointer moved to (x1, y1)
    // of the same window and released there.
    void Drag(HWND hwnd, long x0, long y0, long x1, long y1);
    void Pump();
    // Moves the program's clock on, as time passes between two things a
    // user does (two clicks a second apart make no double click).
    void Later() { now_ += 1000; }

    // The next dialog shown is answered by answer; a dialog nobody expected
    // fails the step and is cancelled.
    void OnDialog(DialogAnswer answer) { dialogs_.push_back(std::move(answer)); }
    // Installs the fixture's dialog and box responders; the window system
    // drops them when it starts, so Start does this, and a journey that
    // starts the window system itself calls it.
    void InstallResponders();
    // Types text into the focused field of the dialog and presses Enter.
    static DialogAnswer TypeAndEnter(const std::string& text);

    // The names on a page of the database window (OBJECT_TABLE ...).
    std::vector<std::string> Objects(long kind);

    // Runs a python3 script (on the system's python, where python3-dbf and
    // python3-dbfread live) and returns what it printed; the script's exit
    // status must be 0.
    std::string Python(const std::string& script);

    std::string Home() const { return home_; }
    std::string Shots() const { return shots_; }

    // The display the journeys start the window system on: the headless
    // 640 by 480 desktop, or the X display (see above).
    static pm::DisplayOptions Display();
    // Saves the screen now as a screenshot of the step, named after what it
    // shows; nothing without TBY_JOURNEY_SHOTS or a running window system.
    void Snap(const std::string& what);

    KVAPP* app = nullptr;
    std::vector<std::string> boxes;   // the texts of the boxes shown, in order
    std::deque<ULONG> boxAnswers;     // answers for the next boxes; OK after them

private:
    void Shoot();
    void SaveStepShot(const std::string& suffix);

    tbytest::TempDir tmp_;
    std::string home_, shots_, step_, cwd_;
    std::vector<std::unique_ptr<tbytest::ScopedEnv>> env_;
    std::unique_ptr<::testing::ScopedTrace> trace_;
    std::deque<DialogAnswer> dialogs_;
    KVDBSOURCES sources_;
    KVDATABASEFILES files_;
    KVQUERYROWHOST rowSources_;
    std::vector<std::string> argStore_;
    std::vector<char*> argv_;
    std::vector<std::string> shotNames_;   // the step's screenshots so far
    ULONG boxShown_ = 0;   // a box let show for its screenshot: its answer
    ULONG now_ = 100000;
};

} // namespace journey
