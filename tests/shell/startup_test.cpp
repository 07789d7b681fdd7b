// The main program's start and end, as RunTabulyst runs them on a headless
// desktop: the order of the steps, the command line, the logo, an
// application file still open at the end, and the starts that fail.
#include <string>

#include "foundation/datafile.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmclasses.h"
#include "shell/database.h"
#include "tests/shell/appfixture.h"
#include "tests/support/testsupport.h"

namespace apptest {
namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    // The windows whose life the order is about, named as they are created
    // and destroyed (the window system forgets the spy when it ends).
    void Spy() {
        pm::SetMessageSpy([this](const pm::SpyEvent& e) {
            if (e.kind == pm::SpyKind::Posted || (e.msg != WM_CREATE && e.msg != WM_DESTROY)) return;
            const char* what = Name(e.hwnd);
            if (!what) return;
            if (e.msg == WM_DESTROY && std::string(what) == "logo") {
                SWP s{};
                pm::QueryWindowPos(e.hwnd, &s);
                logoCentred = s.x == (640 - s.cx) / 2 && s.y == (480 - s.cy) / 2;
            }
            log.push_back(std::string(what) + (e.msg == WM_CREATE ? " made" : " gone"));
        });
    }
    void TearDown() override {
        pm::SetMessageSpy(nullptr);
        pm::SetIdleHook(nullptr);
        ClearError();
    }
    static const char* Name(HWND hwnd) {
        std::string cls = pm::QueryClassName(hwnd);
        if (cls == WC_FRAME && pm::QueryWindowId(hwnd) == DLG_LOGO) return "logo";
        if (cls == WC_FRAME && pm::QueryWindowId(hwnd) == ID_MAINFRAME &&
            pm::QueryWindow(hwnd, QW_PARENT) == HWND_DESKTOP)
            return "main frame";
        if (pm::QueryWindow(hwnd, QW_PARENT) == HWND_OBJECT && pm::WindowText(hwnd) == "Tabulyst Help") return "help";
        return nullptr;
    }
    // Runs the program; once it is idle it chooses Exit from the menu.
    int Run(std::vector<const char*> args, bool exit = true) {
        bool chosen = false;
        if (exit)
            pm::SetIdleHook([&chosen] {
                if (chosen || !application) return false;
                chosen = true;
                return pm::PostMsg(application->hwnd, WM_COMMAND, CMD_EXIT, pm::MPFromShorts(CMDSRC_MENU, FALSE)) != 0;
            });
        args.push_back(nullptr);
        Spy();
        return RunTabulyst(static_cast<int>(args.size() - 1), const_cast<char**>(args.data()), &data, &files,
                           tbytest::HeadlessDisplay());
    }

    Log log;
    FakeDataSources data{&log};
    FakeAppFiles files{&log};
    tbytest::BoxRecorder boxes;
    bool logoCentred = false;
};

TEST_F(StartupTest, StartAndExitRunInTheirOrder) {
    // Claim: the logo shows before the data sources start, the main frame and
    // then the help follow; the first argument (only it) is opened from the
    // message loop, after which the logo goes; Exit closes the application
    // file before the loop ends, and the help, the main frame and the data
    // sources end in that order; the application object is gone afterwards.
    EXPECT_EQ(0, Run({"tabulyst", "SALES.TBY", "OTHER.TBY"}));
    EXPECT_EQ((Log{"logo made", "data sources start", "main frame made", "help made", "open SALES.TBY", "logo gone",
                   "close application file", "help gone", "main frame gone", "data sources end"}),
              log);
    EXPECT_TRUE(logoCentred) << "the logo was centred on the screen";
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ(nullptr, application);
    EXPECT_FALSE(pm::IsInitialized()) << "the window system ended";
}

TEST_F(StartupTest, WithoutArgumentsNoFileIsOpened) {
    // Claim: a start without arguments opens nothing; a file that does not
    // open is shown and the program goes on.
    EXPECT_EQ(0, Run({"tabulyst"}));
    EXPECT_EQ((Log{"logo made", "data sources start", "main frame made", "help made", "logo gone",
                   "close application file", "help gone", "main frame gone", "data sources end"}),
              log);
    log.clear();
    files.openStatus = 1;
    EXPECT_EQ(0, Run({"tabulyst", "BROKEN.TBY"}));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Error opening database.\n\nopen refused", boxes.boxes[0].text);
    EXPECT_EQ((Log{"logo made", "data sources start", "main frame made", "help made", "open BROKEN.TBY", "logo gone",
                   "close application file", "help gone", "main frame gone", "data sources end"}),
              log)
        << "the program ran on and ended normally";
}

// A document window of the main client that refuses to close.
class Stubborn : public KVWINDOW {
public:
    explicit Stubborn(Log* log) : log_(log) {}
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg != WM_CLOSE) return KVWINDOW::WndProc(msg, mp1, mp2);
        log_->push_back("asked to close");
        return 1;
    }

private:
    Log* log_;
};

TEST_F(StartupTest, AFileStillOpenWhenTheLoopEndsIsClosed) {
    // Claim: when the message loop ends with an application file open, the
    // end of the program still asks its other windows to close, closes the
    // file although one refuses (no handle or lock of it stays: it opens
    // for this process alone) and deletes its object (no leak).
    tbytest::TempDir dir;
    const std::string path = dir.file("SALES.TBY");
    ASSERT_EQ(0, KVDATABASE::Create(path.c_str(), "Sales", "")) << GetErrorText();
    KVDATABASEFILES realFiles;
    Stubborn window(&log);
    bool quit = false;
    bool wasOpen = false;
    pm::SetIdleHook([&] {
        if (quit || !application) return false;
        quit = true;
        wasOpen = application->currentDatabase != nullptr;
        EXPECT_EQ(0, window.CreateStdWindow(application->hwnd, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, nullptr,
                                            "Stubborn", 0, 10, 10, 200, 150))
            << GetErrorText();
        return pm::PostMsg(application->hwnd, WM_QUIT, 0, 0) != 0;
    });
    const char* args[] = {"tabulyst", path.c_str(), nullptr};
    EXPECT_EQ(0, RunTabulyst(2, const_cast<char**>(args), &data, &realFiles, tbytest::HeadlessDisplay()));
    EXPECT_TRUE(wasOpen) << "the file was open when the loop ended";
    EXPECT_EQ((Log{"data sources start", "asked to close", "data sources end"}), log);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    KVDATAFILE alone;
    ASSERT_EQ(0, alone.Open(path.c_str(), 1, DATAFILE_EXISTING_ONLY)) << "the file was closed: " << GetErrorText();
    EXPECT_EQ(0, alone.Close());
}

TEST_F(StartupTest, DeletingTheApplicationClosesAFileStillOpen) {
    // Claim: an application object deleted without Destroy, after the
    // window system ended, still closes and deletes its open file.
    tbytest::TempDir dir;
    const std::string path = dir.file("SALES.TBY");
    ASSERT_EQ(0, KVDATABASE::Create(path.c_str(), "Sales", "")) << GetErrorText();
    KVDATABASEFILES realFiles;
    auto* app = new KVAPP(&data, &realFiles);
    ASSERT_EQ(0, app->Init(tbytest::HeadlessDisplay())) << GetErrorText();
    ASSERT_EQ(0, app->Create()) << GetErrorText();
    ASSERT_EQ(0, OpenApplication(path.c_str())) << GetErrorText();
    TermWindowSystem();
    delete app;
    EXPECT_EQ(nullptr, application);
    KVDATAFILE alone;
    ASSERT_EQ(0, alone.Open(path.c_str(), 1, DATAFILE_EXISTING_ONLY)) << "the file was closed: " << GetErrorText();
    EXPECT_EQ(0, alone.Close());
}

TEST_F(StartupTest, FailingStartsEndBeforeTheMainWindowShows) {
    // Claim: when the data sources cannot start, the message says so and the
    // program ends before the main frame exists; a display that cannot be
    // opened ends it silently with the error recorded.
    data.initStatus = 1;
    EXPECT_EQ(1, Run({"tabulyst", "SALES.TBY"}, false));
    EXPECT_EQ((Log{"logo made", "data sources start", "logo gone"}), log) << "the logo goes with the window system";
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(0u, boxes.boxes[0].text.rfind("Error starting ODBC driver manager.  Check that DLL's can be found and "
                                             "ODBC.INI and ODBCINST.INI are installed and setup correctly",
                                             0))
        << boxes.boxes[0].text;
    EXPECT_EQ(nullptr, application);
    EXPECT_FALSE(pm::IsInitialized());

    log.clear();
    boxes.boxes.clear();
    data.initStatus = 0;
    pm::DisplayOptions nowhere;
    nowhere.kind = pm::DisplayKind::X11;
    nowhere.x11Display = ":9999";   // no such display
    const char* argv[] = {"tabulyst", nullptr};
    EXPECT_EQ(1, RunTabulyst(1, const_cast<char**>(argv), &data, &files, nowhere));
    EXPECT_TRUE(log.empty()) << "nothing else started";
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_NE(0, GetErrorCode()) << "the reason stays recorded";
}

} // namespace
} // namespace apptest
