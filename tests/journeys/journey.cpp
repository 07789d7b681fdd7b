/*
 * Drives the whole program from inside a test, in one process and one thread of control. Start
 * builds the application object and hands it an argument list. The input helpers then advance a
 * simulated clock, inject keys or mouse events and call Pump, which dispatches what they caused.
 * Dialogs that come up during that dispatch are answered from a queue, so a journey queues an
 * answer before the input that opens the dialog. Step names the failures and screenshots that
 * follow, and Stop takes the program down in an order that still allows a last picture.
 */
#include "tests/journeys/journey.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "data/db.h"
#include "data/eval.h"
#include "data/query.h"
#include "data/queryd.h"
#include "data/querykind.h"
#include "data/table.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "forms/formdesigner_tools.h"
#include "forms/query_source.h"
#include "platform/pm/dialog.h"
#include "platform/pm/menu.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "resources/resources.h"
#include "shell/macro.h"
#include "shell/sample.h"
#include "tests/support/headless.h"

namespace fs = std::filesystem;

namespace journey {

namespace {

// Fits Evaluate, which takes a sixth argument, to the five-argument hook the macros call; that
// last argument is passed as 0.
long EvaluateMacroRow(const char* text, KVSTRING& result, long& type, void* context, MacroResolver resolver) {
    return Evaluate(text, result, type, context, resolver, 0);
}

// The kinds and hooks main.cpp installs, once for the process.
void WireOnce() {
    // The fixture is built anew for each test, but these registrations belong to the process, so
    // the flag is static and later tests skip them.
    static bool wired = false;
    if (wired) return;
    wired = true;
    RegisterTabulystResources();
    RegisterTableKind();
    RegisterQueryDesigner();
    RegisterQueryKind();
    SetMacroEvaluator(EvaluateMacroRow);
    InstallFormKinds();
    InstallDesignToolWindows();
    SetSampleObjectMaker(AddSampleForms);
}

// The file name of a step: lower case letters and digits, '-' between words.
std::string Slug(const std::string& text) {
    // "File, Save Query As" gives "file-save-query-as": the comma adds a dash, and the space after
    // it adds none because the text already ends in one.
    std::string out;
    for (char c : text) {
        // The casts matter because the ctype functions are undefined for negative char values
        // other than EOF.
        if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

} // namespace

// The name is captured by value, since the answer runs later, when the dialog shows. The entry is
// emptied and given the focus before any key is injected, so that the typed name stands alone in
// it.
DialogAnswer NameDialog(const std::string& name) {
    return [name](HWND dlg, ULONG id) {
        EXPECT_TRUE(id == DLG_OBJECTNAME || id == DLG_OBJECTNAME_YESNO) << "dialog " << id;
        pm::SetDlgItemText(dlg, DID_OBJECTNAME_ENTRY, "");
        pm::SetFocus(pm::WindowFromID(dlg, DID_OBJECTNAME_ENTRY));
        pm::InjectText(name);
        pm::InjectKeyStroke(VK_NEWLINE, '\r');
    };
}

KVFORM* OpenDatasheetOf(KVAPP* app) {
    // The first open object of type OBJECT_FORM is returned without a look at its view, so the
    // sheet wanted must come before any other form in the list.
    for (KVGLISTITEM* i = app->openObjects.First(); i; i = i->next)
        if (KVLIST<KVAPPOBJECT>::DataOf(i)->GetType() == OBJECT_FORM)
            return static_cast<KVFORM*>(KVLIST<KVAPPOBJECT>::DataOf(i));
    return nullptr;
}

void JourneyTest::SetUp() {
    ClearError();
    WireOnce();
    home_ = tmp_.file("home");
    fs::create_directories(home_ + "/Desktop");
    env_.push_back(std::make_unique<tbytest::ScopedEnv>("HOME", home_.c_str()));
    env_.push_back(std::make_unique<tbytest::ScopedEnv>("XDG_DATA_HOME", nullptr));
    env_.push_back(std::make_unique<tbytest::ScopedEnv>("XDG_CONFIG_HOME", nullptr));
    std::string ini = home_ + "/.config/tabulyst/user.ini";
    env_.push_back(std::make_unique<tbytest::ScopedEnv>("USER_INI", ini.c_str()));
    // The program's relative names (a proposed new application file) are
    // taken in the home directory, as a user starting it from there.
    cwd_ = fs::current_path().string();
    fs::current_path(home_);
    // An empty value counts as unset, and an empty shots_ is what turns screenshots off everywhere
    // else. The current directory has already changed, so a relative name is taken from the
    // journey's home directory.
    if (const char* dir = std::getenv("TBY_JOURNEY_SHOTS"); dir && *dir) {
        shots_ = dir;
        fs::create_directories(shots_);
    }
    // The window system reads now_ instead of real time, so the spacing of events depends on the
    // helpers and not on the machine's speed. The lambda holds this fixture, which is why TearDown
    // removes it.
    pm::SetClock([this] { return now_; });
}

// The window system forgets its responders when it starts: each start
// installs them again.
void JourneyTest::InstallResponders() {
    pm::SetDialogResponder([this](HWND dlg, ULONG id) {
        // Second half of a message box's answer: the box responder below stored the button in
        // boxShown_ and let the box appear. The value is cleared first, so the next dialog is
        // treated as an ordinary one.
        if (boxShown_) {   // the box let show for its screenshot
            ULONG answer = boxShown_;
            boxShown_ = 0;
            pm::UpdateWindow(HWND_DESKTOP);
            Snap("box");
            pm::DismissDialog(dlg, answer);
            return;
        }
        if (!shots_.empty()) {
            pm::UpdateWindow(HWND_DESKTOP);
            std::string title = pm::WindowText(dlg);
            Snap(title.empty() ? "dialog" : "dialog " + title);
        }
        // Cancelling ends the dialog's own loop, so the journey goes on with a recorded failure
        // instead of waiting for input that never comes.
        if (dialogs_.empty()) {
            ADD_FAILURE() << "an unexpected dialog (" << id << ") \"" << pm::WindowText(dlg) << "\"";
            pm::DismissDialog(dlg, DID_CANCEL);
            return;
        }
        // The answer leaves the queue before it runs: a second dialog opened by it then takes the
        // next answer, and the function stays alive if the queue changes meanwhile.
        DialogAnswer answer = std::move(dialogs_.front());
        dialogs_.pop_front();
        answer(dlg, id);
    });
    pm::SetMessageBoxResponder([this](const pm::MessageBoxRequest& box) -> ULONG {
        // The list is not emptied between steps, so a check that it is empty speaks for the whole
        // journey so far.
        boxes.push_back(box.text);
        ULONG answer = MBID_OK;
        if (!boxAnswers.empty()) {
            answer = boxAnswers.front();
            boxAnswers.pop_front();
        }
        // For its screenshot the box shows itself, and the dialog
        // responder answers it once it is painted.
        if (!shots_.empty() && pm::IsInitialized()) {
            boxShown_ = answer;
            return 0UL;
        }
        return answer;
    });
}

// The program stops first, while the responders and the step's trace are still in place. The
// responders and the clock hold this fixture and must be gone before it is destroyed.
void JourneyTest::TearDown() {
    if (app) Stop();
    trace_.reset();
    EXPECT_TRUE(dialogs_.empty()) << dialogs_.size() << " dialog(s) expected in the journey did not show";
    pm::SetDialogResponder({});
    pm::SetMessageBoxResponder({});
    pm::SetClock(nullptr);
    fs::current_path(cwd_);
    ClearError();
}

void JourneyTest::Step(const std::string& name) {
    // The step that is ending is saved before step_ changes, because the file name is made from
    // it.
    if (!step_.empty()) Shoot();
    step_ = name;
    shotNames_.clear();
    boxShown_ = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The old trace must go before the new one is made. A ScopedTrace removes the latest trace
    // when destroyed, so plain assignment would drop the new one and leave the old.
    trace_.reset();
    trace_ = std::make_unique<::testing::ScopedTrace>(
        __FILE__, __LINE__, std::string("journey ") + info->name() + ", step \"" + name + "\"");
}

void JourneyTest::Shoot() {
    if (shots_.empty() || !app) return;
    // Pending messages are dispatched first, so the picture shows the state the step ended in.
    Pump();
    SaveStepShot("");
}

void JourneyTest::Snap(const std::string& what) {
    if (shots_.empty() || !pm::IsInitialized()) return;
    SaveStepShot(what);
}

// J3_DesignATable... gives J3-<step>[-<what>][-<n>].png, n counting the
// shots of one name within the step from the second on.
void JourneyTest::SaveStepShot(const std::string& what) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string journeyName = info->name();
    std::string base = journeyName.substr(0, journeyName.find('_')) + "-" + Slug(step_) +
                       (what.empty() ? "" : "-" + Slug(what));
    // Counted before the name is added: the first "J5-query-run-box" finds 0 and gets no number,
    // the second finds 1 and becomes "J5-query-run-box-2.png".
    long same = std::count(shotNames_.begin(), shotNames_.end(), base);
    shotNames_.push_back(base);
    std::string name = shots_ + "/" + base + (same ? "-" + std::to_string(same + 1) : "") + ".png";
    if (!pm::SaveScreenPng(name)) ADD_FAILURE() << "the screenshot " << name << " could not be saved";
}

pm::DisplayOptions JourneyTest::Display() {
    const char* x11 = std::getenv("TBY_JOURNEY_X11");
    const char* display = std::getenv("DISPLAY");
    // The X display needs both variables set and not empty; otherwise the headless desktop is
    // used.
    if (!x11 || !*x11 || !display || !*display) return tbytest::HeadlessDisplay();
    pm::DisplayOptions options;
    options.kind = pm::DisplayKind::X11;
    return options;
}

void JourneyTest::Start(const std::string& path) {
    ASSERT_EQ(app, nullptr) << "the program is already running";
    // List boxes and forms read through queries, as in the program.
    SetRowSourceHost(&rowSources_);
    SetRecordSourceOpener(OpenQueryRecordSource);
    // From here on a failed ASSERT returns with app set, and TearDown still stops the program
    // through it.
    app = new KVAPP(&sources_, &files_);
    ASSERT_EQ(0, app->Init(Display())) << GetErrorText();
    InstallResponders();
    ASSERT_EQ(0, sources_.Init()) << GetErrorText();
    ASSERT_EQ(0, app->Create()) << GetErrorText();
    app->StartHelp();
    argStore_ = {"tabulyst"};
    if (!path.empty()) argStore_.push_back(path);
    argv_.clear();
    // The pointers lead into argStore_, so it must not change once they are taken. With a path,
    // the message carries a count of 2 and three entries, the last one null, as main receives
    // them.
    for (std::string& a : argStore_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    app->SendMsg(WM_USER, static_cast<MPARAM>(argStore_.size()), reinterpret_cast<MPARAM>(argv_.data()));
    Pump();
}

void JourneyTest::StartOnSample() {
    KVSTRING directory, sample;
    ASSERT_EQ(0, SampleDirectory(directory)) << GetErrorText();
    ASSERT_EQ(0, CreateSampleApplication(directory.Str(), sample)) << GetErrorText();
    Start(sample.Str());
    ASSERT_NE(nullptr, app->currentDatabase) << "the sample did not open";
}

// The last picture needs a living window system, so it comes first. The data sources end before
// the window system does, and the two hooks, one of which points at a member of this fixture, are
// taken back last. A second call does nothing.
void JourneyTest::Stop() {
    if (!app) return;
    if (!step_.empty()) Shoot();
    app->EndHelp();
    app->Destroy();
    if (sources_.Term()) ClearError();
    TermWindowSystem();
    delete app;
    app = nullptr;
    SetRecordSourceOpener(nullptr);
    SetRowSourceHost(nullptr);
}

void JourneyTest::Pump() {
    if (app) app->ProcessMessages();
}

void JourneyTest::Key(USHORT vk, uint32_t ch, USHORT shifts) {
    now_ += 1000;
    // Each shift key wanted goes down before the stroke and up after it: Key(0, 's', KC_ALT)
    // injects Alt down, the letter, Alt up.
    const std::pair<USHORT, USHORT> keys[] = {{KC_SHIFT, VK_SHIFT}, {KC_CTRL, VK_CTRL}, {KC_ALT, VK_ALT}};
    for (auto [flag, key] : keys)
        if (shifts & flag) pm::InjectKey(key, 0, TRUE);
    pm::InjectKeyStroke(vk, ch);
    for (auto [flag, key] : keys)
        if (shifts & flag) pm::InjectKey(key, 0, FALSE);
    Pump();
}

void JourneyTest::Type(const std::string& text) {
    now_ += 1000;
    pm::InjectText(text);
    Pump();
}

void JourneyTest::Menu(char pulldown, char item) {
    Key(0, static_cast<unsigned char>(pulldown), KC_ALT);
    // Without an open pull-down the item's letter would go to whatever window has the focus.
    ASSERT_NE(0u, pm::QueryMenuModeMenu()) << "the pull-down '" << pulldown << "' did not open";
    Key(0, static_cast<unsigned char>(item));
}

void JourneyTest::Click(HWND hwnd, long x, long y) {
    POINTL p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    // Injected mouse events take desktop coordinates, while callers give those of the window.
    KVWINDOW::MapPoints(hwnd, HWND_DESKTOP, &p, 1);
    now_ += 1000;
    pm::InjectClick(1, p.x, p.y, now_);
    Pump();
}

void JourneyTest::Drag(HWND hwnd, long x0, long y0, long x1, long y1) {
    POINTL p[2] = {{static_cast<int32_t>(x0), static_cast<int32_t>(y0)}, {static_cast<int32_t>(x1), static_cast<int32_t>(y1)}};
    KVWINDOW::MapPoints(hwnd, HWND_DESKTOP, p, 2);
    now_ += 1000;
    pm::InjectMouseMove(p[0].x, p[0].y, now_);
    pm::InjectButton(1, TRUE, p[0].x, p[0].y, now_);
    // In steps, as a hand moves it, well past the motion threshold.
    constexpr int kSteps = 8;
    // Multiplying before dividing makes the eighth move land exactly on the target: 0 to 80 goes
    // 10, 20 and so on to 80. The moves are stamped 20 to 160 after now_ and the release 200, and
    // the clock then passes them all.
    for (int i = 1; i <= kSteps; ++i)
        pm::InjectMouseMove(p[0].x + (p[1].x - p[0].x) * i / kSteps, p[0].y + (p[1].y - p[0].y) * i / kSteps, now_ + i * 20);
    pm::InjectButton(1, FALSE, p[1].x, p[1].y, now_ + 200);
    now_ += 1000;
    Pump();
}

DialogAnswer JourneyTest::TypeAndEnter(const std::string& text) {
    return [text](HWND, ULONG) {
        // The field holds its proposal selected: what is typed replaces it.
        pm::InjectText(text);
        pm::InjectKeyStroke(VK_NEWLINE, '\r');
    };
}

std::vector<std::string> JourneyTest::Objects(long kind) {
    std::vector<std::string> out;
    if (!app || !app->currentDatabase) return out;
    KVSTRING names;
    if (app->currentDatabase->dbWindow.GetObjectNames(kind, names)) {
        ClearError();
        return out;
    }
    // Names come separated by ';' and empty pieces are dropped, so "A;;B;" gives A and B. A failed
    // query gives an empty list and leaves no error behind.
    std::string all = names.Str() ? names.Str() : "";
    for (size_t p = 0, q; p < all.size(); p = q + 1) {
        q = all.find(';', p);
        if (q == std::string::npos) q = all.size();
        if (q > p) out.push_back(all.substr(p, q - p));
    }
    return out;
}

std::string JourneyTest::Python(const std::string& script) {
    std::string file = tmp_.file("script.py");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before python3 reads it.
    std::ofstream(file) << script;
    std::string out;
    // Error output is joined to the result, so a traceback shows in the failure message.
    FILE* pipe = popen(("/usr/bin/python3 " + file + " 2>&1").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "python3 could not start";
        return out;
    }
    std::array<char, 4096> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "python3 failed:\n" << out;
    return out;
}

} // namespace journey
