// The fixture of the application object's tests: fakes of the data-source
// layer and of the application-file module that write what is asked of them
// into a shared log, application objects of each kind, and a fixture with
// the application started as the program starts it (window system,
// resources, main frame) on a headless desktop of 640 by 480.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/window.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "shell/tabulyst.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/headless.h"

namespace apptest {

using Log = std::vector<std::string>;

// The data-source layer: each call is logged; the statuses are the test's.
class FakeDataSources : public KVDATASOURCES {
public:
    explicit FakeDataSources(Log* log = nullptr) : log_(log) {}
    long Init() override { return Note("data sources start", initStatus); }
    long Term() override { return Note("data sources end", 0); }
    long Connect() override { return Note("connect", connectStatus); }
    void SetDialogOwner(HWND owner) override { dialogOwner = owner; }

    long initStatus = 0;      // recorded as a free message when not 0
    long connectStatus = 0;   // returned as it is (96 records Canceled by user.)
    HWND dialogOwner = 0;

private:
    long Note(const char* what, long status) {
        if (log_) log_->push_back(what);
        if (status == ERR_CANCELED) return KV_SETERROR(status);
        if (status) return SetErrorText("%s failed", what);
        return 0;
    }
    Log* log_;
};

// The application-file module: each call is logged with its argument.
class FakeAppFiles : public KVAPPFILES {
public:
    explicit FakeAppFiles(Log* log) : log_(log) {}
    long AskFileName(long create, KVSTRING& out) override {
        log_->push_back(create ? "ask new" : "ask existing");
        if (askStatus) return askStatus == ERR_CANCELED ? KV_SETERROR(askStatus) : SetErrorText("no dialog");
        return out.Str(chosen.c_str());
    }
    long Create(const char* path) override { return Note("create", path, createStatus); }
    long Open(const char* path) override { return Note("open", path, openStatus); }
    // A refusal is returned without recording anything, as a window's
    // WM_CLOSE reply is.
    long Close() override {
        log_->push_back("close application file");
        return closeStatus;
    }
    // The fake never has a file open.
    void CloseAtExit() override {}

    std::string chosen = "NEW.TBY";
    long askStatus = 0, createStatus = 0, openStatus = 0, closeStatus = 0;

private:
    long Note(const char* what, const char* path, long status) {
        log_->push_back(std::string(what) + " " + (path ? path : ""));
        return status ? SetErrorText("%s refused", what) : 0;
    }
    Log* log_;
};

// An application object of any kind; its design and preview windows are
// window objects whose handle a test sets to make them count as open.
class FakeObject : public KVAPPOBJECT {
public:
    FakeObject(long kind, const char* objectName, bool* deleted = nullptr) : deleted_(deleted) {
        type = kind;
        name.Str(objectName);
    }
    ~FakeObject() override {
        if (deleted_) *deleted_ = true;
        if (application) application->RemoveOpenObject(this);
        design.hwnd = preview.hwnd = 0;   // no real windows behind them
    }
    long Design() override { return 0; }
    KVWINDOW* GetDesignWindow() override { return &design; }
    KVWINDOW* GetPreviewWindow() override { return type == OBJECT_FORM || type == OBJECT_REPORT ? &preview : nullptr; }

    KVWINDOW design, preview;

private:
    bool* deleted_;
};

// A form or report: it shows `shows` (itself when null) and resolves the
// controls named in `controls`, writing what it was asked into `asked`.
class FakeForm : public KVFORMOBJECT {
public:
    FakeForm(long kind, const char* objectName, KVAPPOBJECT* shows = nullptr) : shows_(shows) {
        type = kind;
        name.Str(objectName);
    }
    long Design() override { return 0; }
    KVWINDOW* GetDesignWindow() override { return nullptr; }
    KVWINDOW* GetPreviewWindow() override { return nullptr; }
    KVAPPOBJECT* GetOwnerObject() override { return shows_ ? shows_ : this; }
    long ResolveControl(const char* control, KVSYNTAXNODE*, long* valueType) override {
        asked.push_back(std::string(GetName()) + ":" + control);
        auto it = controls.find(control);
        if (it == controls.end()) return SetErrorText("No control '%s'.", control);
        *valueType = it->second;
        return 0;
    }

    std::map<std::string, long> controls;   // control name, value type
    std::vector<std::string> asked;

private:
    KVAPPOBJECT* shows_;
};

// The application started as the program starts it, without the logo and
// the message loop: Init, Create (window type 101) and the help.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearError();
        app = new KVAPP(&data, &files);
        ASSERT_EQ(0, app->Init(tbytest::HeadlessDisplay())) << GetErrorText();
        ASSERT_EQ(0, app->Create()) << GetErrorText();
        ASSERT_EQ(0, app->StartHelp());
        ASSERT_TRUE(boxes.boxes.empty()) << "start-up showed: " << boxes.boxes.front().text;
        Pump();
    }
    void TearDown() override {
        app->EndHelp();
        app->Destroy();
        TermWindowSystem();
        delete app;
        ClearError();
    }
    void Pump() { app->ProcessMessages(); }

    // A document window of the main client (a frame with title bar and
    // sizing border whose client is `window`), top-down at x, y.
    HWND Document(KVWINDOW& window, const char* title, long x = 10, long y = 10, long cx = 200, long cy = 150) {
        EXPECT_EQ(0, window.CreateStdWindow(app->hwnd, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER | FCF_SYSMENU,
                                            nullptr, title, 0, x, y, cx, cy))
            << GetErrorText();
        return window.frame ? window.frame->hwnd : 0;
    }

    // Sends the application window a command, as its menu does.
    void Command(USHORT id) { pm::SendMsg(app->hwnd, WM_COMMAND, id, pm::MPFromShorts(CMDSRC_MENU, FALSE)); }

    // Whether WM_QUIT waits in the queue.
    bool QuitPosted() {
        QMSG q{};
        return pm::PeekMsg(app->anchorBlock, &q, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
    }

public:   // the cases of table-driven tests set them up
    Log log;
    FakeDataSources data{&log};
    FakeAppFiles files{&log};
    tbytest::BoxRecorder boxes;
    KVAPP* app = nullptr;
};

} // namespace apptest
