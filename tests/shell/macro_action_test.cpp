// The macro actions: each one's main path against stand-ins of the form and
// query modules (or the real store, database window and macro kind), and
// its failure with the box it shows; RunApp starting a helper program that
// writes a marker file, without a shell and without the application's
// descriptors; RunSQL handing on only the closed set of statements.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pm/frame.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/msgbox.h"
#include "shell/function.h"
#include "shell/macro.h"
#include "tests/shell/macro_fixture.h"

namespace macrotest {
namespace {

using Log = std::vector<std::string>;

// A form as the actions see it: a form object that is also its own window
// (a document frame's client), logging what it is asked.  With `fail` set
// every operation fails with a message of its own.
class StandInForm : public KVFORMOBJECT, public KVWINDOW {
public:
    StandInForm(const char* formName, Log* log) : log_(log) {
        type = OBJECT_FORM;
        name.Str(formName);
    }
    ~StandInForm() override {
        if (application) application->RemoveOpenObject(this);
    }
    long Design() override { return 0; }
    KVWINDOW* GetDesignWindow() override { return nullptr; }
    KVWINDOW* GetPreviewWindow() override { return nullptr; }
    KVAPPOBJECT* GetOwnerObject() override { return this; }
    long ResolveControl(const char* control, KVSYNTAXNODE*, long*) override { return Note(std::string("resolve ") + control); }
    long GotoRecord(long record) override { return Note("goto record " + std::to_string(record)); }
    long GotoControl(const char* control) override { return Note(std::string("goto control ") + control); }
    long SetFindOptions(const char* text, long mode, long caseFlag, long forward, long all) override {
        return Note(std::string("find options ") + text + " mode " + std::to_string(mode) + " case " +
                    std::to_string(caseFlag) + " forward " + std::to_string(forward) + " all " + std::to_string(all));
    }
    long Find(long includeCurrent) override {
        if (findStatus) return KV_SETERROR(findStatus);
        return Note("find " + std::to_string(includeCurrent));
    }
    long SetControlValue(const char* control, const char* value) override {
        return Note(std::string("set ") + control + "=" + value);
    }
    long CancelEvent() override { return Note("cancel"); }
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg == WM_COMMAND) {
            log_->push_back("command " + std::to_string(pm::LoUShort(mp1)));
            return pm::MPFromLong(commandReply);
        }
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }

    bool fail = false;
    long commandReply = 0;
    long findStatus = 0;

private:
    long Note(const std::string& what) {
        log_->push_back(what);
        return fail ? SetErrorText("The form refused.") : 0;
    }
    Log* log_;
};

// A kind's module that logs what the actions ask of it.
class StandInKind : public KVOBJECTKIND {
public:
    StandInKind(long k, Log* log) : KVOBJECTKIND(k), log_(log) { SetObjectKind(k, this); }
    ~StandInKind() override { SetObjectKind(kind, nullptr); }
    long DesignNew(KVDATABASE*, const char*) override { return Note("new", ""); }
    long Open(KVDATABASE*, const char* n) override { return Note("open", n); }
    long Design(KVDATABASE*, const char* n) override { return Note("design", n); }
    long Print(KVDATABASE*, const char* n, long ask) override { return Note(ask ? "print asking" : "print", n); }
    long RunSQL(KVDATABASE*, const char* sql) override { return Note("sql", sql); }
    long status = 0;

private:
    long Note(const char* what, const char* arg) {
        log_->push_back(std::string(KindWord(kind)) + " " + what + (*arg ? std::string(" ") + arg : ""));
        if (status == ERR_CANCELED) return KV_SETERROR(status);
        return status ? SetErrorText("%s refused", what) : 0;
    }
    Log* log_;
};

struct Outcome {
    long status;
    std::string result;
    std::vector<std::string> boxes;
};

class ActionTest : public MacroAppTest {
protected:
    // Calls the action on argument texts.
    Outcome Act(const char* action, std::vector<std::string> args = {}) {
        KVFUNCTION* f = nullptr;
        EXPECT_EQ(0, FindFunction(&f, action)) << action;
        if (!f) return {-1, "", {}};
        std::vector<KVSTRING> values(args.size());
        std::vector<KVSTRING*> pointers;
        for (size_t i = 0; i < args.size(); ++i) {
            values[i].Str(args[i].c_str());
            pointers.push_back(&values[i]);
        }
        KVSTRING result;
        ClearError();
        long status = f->Call(result, static_cast<long>(args.size()), pointers.data());
        ClearError();
        return {status, result.Str(), Boxes()};
    }
    // A stand-in form with a window, open and active.
    StandInForm* OpenForm(const char* formName) {
        auto* form = new StandInForm(formName, &log);
        EXPECT_EQ(0, form->CreateStdWindow(app->hwnd, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, nullptr, formName,
                                           WS_VISIBLE, 20, 20, 200, 150))
            << GetErrorText();
        EXPECT_EQ(0, app->AddOpenObject(form));
        EXPECT_EQ(0, app->SetActiveObject(form));
        forms.push_back(form);
        return form;
    }
    void TearDown() override {
        for (StandInForm* f : forms) delete f;
        MacroAppTest::TearDown();
    }
    // The first box's text begins with the action's message and holds the
    // stored reason.
    static void ExpectBox(const Outcome& out, const std::string& message, const std::string& reason,
                          const std::string& what) {
        ASSERT_EQ(1u, out.boxes.size()) << what;
        EXPECT_EQ(0u, out.boxes[0].find(message)) << what << ": " << out.boxes[0];
        EXPECT_NE(std::string::npos, out.boxes[0].find(reason)) << what << ": " << out.boxes[0];
        EXPECT_NE(0, out.status) << what << ": the call fails with the box's code";
    }

    std::vector<StandInForm*> forms;
};

struct FormCase {
    const char* action;
    std::vector<std::string> args;
    const char* logged;    // what the form is asked
    const char* failure;   // the box's message when no form is active
};

// The actions on the active form: each reaches the form (its window for the
// navigation commands), and with no form active fails under its message
// with "No active object found."; a form that refuses fails the same way.
TEST_F(ActionTest, ActiveFormActions) {
    const FormCase cases[] = {
        {"GotoFirstRecord", {}, "command 164", "Could not goto first record."},
        {"GotoLastRecord", {}, "command 165", "Could not goto last record."},
        {"GotoNextRecord", {}, "command 163", "Could not goto next record."},
        {"GotoPrevRecord", {}, "command 162", "Could not goto previous record."},
        {"GotoNewRecord", {}, "command 156", "Could not goto new record."},
        {"SelectRecord", {}, "command 247", "Error selecting record."},
        {"SelectAllRecords", {}, "command 188", "Error selecting all records."},
        {"Requery", {}, "command 253", "Could not goto requery the active form."},
        {"GotoRecord", {"12"}, "goto record 12", "Could not goto record 12."},
        {"GotoControl", {"Name"}, "goto control Name", "Error setting current control."},
        {"CancelEvent", {}, "cancel", "Could not cancel event."},
        {"SetValue", {"Name", "Bob"}, "set Name=Bob", "Could not set data for control Name."},
        {"FindNextRecord", {}, "find 0", "Error performing find next operation."},
        {"FindRecord", {"Bob", "1", "0", "2", "1", "1"}, "find options Bob mode 2 case 1 forward 1 all 0",
         "Error performing find operation."},
    };
    // No form active (the database window is): each fails.
    for (const FormCase& c : cases) {
        Outcome out = Act(c.action, c.args);
        ExpectBox(out, c.failure, "No active object found.", c.action);
    }
    StandInForm* form = OpenForm("Orders");
    for (const FormCase& c : cases) {
        log.clear();
        Outcome out = Act(c.action, c.args);
        EXPECT_EQ(0, out.status) << c.action;
        EXPECT_EQ("0", out.result) << c.action;
        ASSERT_FALSE(log.empty()) << c.action;
        EXPECT_EQ(c.logged, log[0]) << c.action;
        EXPECT_TRUE(out.boxes.empty()) << c.action;
    }
    // "T" reads as 0: FindRecord's check-current flag.
    log.clear();
    Act("FindRecord", {"Bob", "T", "T", "0", "1", "T"});
    EXPECT_EQ((Log{"find options Bob mode 0 case 0 forward 1 all 0", "find 0"}), log);

    // A form operation that fails.
    form->fail = true;
    ExpectBox(Act("SetValue", {"Name", "Bob"}), "Could not set data for control Name.", "The form refused.", "refused");
    // A cancelled search shows nothing but still fails.
    form->fail = false;
    form->findStatus = ERR_CANCELED;
    Outcome cancelled = Act("FindNextRecord");
    EXPECT_EQ(ERR_CANCELED, cancelled.status);
    EXPECT_TRUE(cancelled.boxes.empty());
    // The window's reply to a navigation command is the status.
    form->commandReply = 808;
    EXPECT_EQ(808, Act("GotoNextRecord").status);
}

// SetFormValue finds the open form by name, active or not.
TEST_F(ActionTest, SetFormValue) {
    OpenForm("Orders");
    OpenForm("Customers");
    log.clear();
    Outcome out = Act("SetFormValue", {"orders", "Qty", "3"});
    EXPECT_EQ(0, out.status);
    EXPECT_EQ((Log{"set Qty=3"}), log);
    ExpectBox(Act("SetFormValue", {"Invoices", "Qty", "3"}), "Could not set data for control Qty on form Invoices.",
              "Object 'Invoices' not open.", "closed form");
}

// New, Open, Print and Design reach the kind's module; Print takes reports
// only and shows nothing for a cancelled print; unknown and application
// kinds are refused.
TEST_F(ActionTest, ObjectKindActions) {
    StandInKind tables(OBJECT_TABLE, &log), queries(OBJECT_QUERY, &log), forms(OBJECT_FORM, &log),
        reports(OBJECT_REPORT, &log);
    const struct {
        const char* action;
        std::vector<std::string> args;
        const char* logged;
    } cases[] = {
        {"New", {"form"}, "form new"},
        {"New", {"TABLE"}, "table new"},
        {"Open", {"Report", "Sales"}, "report open Sales"},
        {"Open", {"Query", "Q1"}, "query open Q1"},
        {"Print", {"Report", "Sales"}, "report print Sales"},
        {"Design", {"Table", "Customers"}, "table design Customers"},
    };
    for (const auto& c : cases) {
        log.clear();
        Outcome out = Act(c.action, c.args);
        EXPECT_EQ(0, out.status) << c.logged;
        EXPECT_EQ((Log{c.logged}), log);
    }
    log.clear();
    ExpectBox(Act("Print", {"Form", "Orders"}), "Error printing Form 'Orders'.", "Invalid object type.", "print form");
    ExpectBox(Act("New", {"Widget"}), "Error designing new .", "Invalid object type name 'Widget'.", "unknown kind");
    ExpectBox(Act("Open", {"App", "x"}), "Error opening Application 'x'.", "Invalid object type.", "application");
    reports.status = 5;
    ExpectBox(Act("Open", {"Report", "Sales"}), "Error opening Report 'Sales'.", "open refused", "refused");
    reports.status = ERR_CANCELED;
    Outcome cancelled = Act("Print", {"Report", "Sales"});
    EXPECT_EQ(ERR_CANCELED, cancelled.status);
    EXPECT_TRUE(cancelled.boxes.empty());

    // The macro kind: Open runs the macro from a label, Design and New open
    // the designer.
    reports.status = 0;
    Store(MacroRecordOf("Main", {{"", 0, "Rec('1')"}, {"Step2", 0, "Rec('2')"}}));
    EXPECT_EQ(0, Act("Open", {"Macro", "Main.Step2"}).status);
    EXPECT_EQ("2", g_recording.log);
    EXPECT_EQ(0, Act("Design", {"Macro", "Main"}).status);
    EXPECT_EQ(0, Act("New", {"Macro"}).status);
    KVAPPOBJECT* found = nullptr;
    EXPECT_EQ(0, app->FindOpenObject(OBJECT_MACRO, "Main", &found)) << "Main is in its designer";
    ExpectBox(Act("Design", {"Macro", "Nothing"}), "Error designing Macro 'Nothing'.", "not found", "missing");
}

// Close, Rename, Delete and Select work on the store and the open objects.
TEST_F(ActionTest, StoreActions) {
    Store(MacroRecordOf("Alpha", {{"", 0, "Rec('a')"}}));
    Store(MacroRecordOf("Beta", {{"", 0, "Rec('b')"}}));
    auto names = [&] {
        std::vector<std::string> out;
        KVSTRING rec;
        for (long rc = db->GetFirstObject(OBJECT_MACRO, rec); rc == 0; rc = db->GetNextObject(OBJECT_MACRO, rec))
            out.push_back(std::string(rec.Str()).substr(0, std::string(rec.Str()).find('\xFF')));
        ClearError();
        return out;
    };

    EXPECT_EQ(0, Act("Rename", {"Macro", "Alpha", "Gamma"}).status);
    ExpectBox(Act("Rename", {"Macro", "Gamma", "1x"}), "Error renaming Macro 'Gamma' to '1x'.", "", "bad name");
    EXPECT_EQ(0, Act("Delete", {"Macro", "Beta"}).status);
    EXPECT_EQ((std::vector<std::string>{"Gamma"}), names());
    ExpectBox(Act("Delete", {"Query", "Q1"}), "Error deleting Query 'Q1'.", "not found", "missing");

    // Select in the database window, then the open designer.
    EXPECT_EQ(0, Act("Select", {"Macro", "Gamma", "1"}).status);
    long kind = 0;
    KVSTRING selected;
    db->dbWindow.GetSelection(&kind, selected);
    EXPECT_EQ(OBJECT_MACRO, kind);
    EXPECT_STREQ("Gamma", selected.Str());
    ExpectBox(Act("Select", {"Form", "Orders", "0"}), "Error selecting Form 'Orders'.", "Object 'Orders' not open.",
              "closed");
    ASSERT_EQ(0, DesignMacro(db, "Gamma")) << GetErrorText();
    KVAPPOBJECT* found = nullptr;
    ASSERT_EQ(0, app->FindOpenObject(OBJECT_MACRO, "Gamma", &found));
    HWND designer = found->GetDesignWindow()->frame->hwnd;
    db->dbWindow.frame->Activate();
    EXPECT_EQ(0, Act("Select", {"Macro", "Gamma", "0"}).status);
    EXPECT_EQ(designer, pm::QueryActiveWindow(app->hwnd));

    // A designer holds its record: it cannot be deleted meanwhile.
    ExpectBox(Act("Delete", {"Macro", "Gamma"}), "Error deleting Macro 'Gamma'.", "", "designed");
    // Close shuts the designer.
    EXPECT_EQ(0, Act("Close", {"Macro", "Gamma"}).status);
    EXPECT_FALSE(pm::IsWindow(designer));
    ExpectBox(Act("Close", {"Form", "Nope"}), "Error closing Form 'Nope'.", "Object 'Nope' not open.", "closed");
}

// CloseActiveWindow closes the active document window; with none it fails.
TEST_F(ActionTest, CloseActiveWindow) {
    Store(MacroRecordOf("Alpha", {}));
    ASSERT_EQ(0, DesignMacro(db, "Alpha")) << GetErrorText();
    KVAPPOBJECT* found = nullptr;
    ASSERT_EQ(0, app->FindOpenObject(OBJECT_MACRO, "Alpha", &found));
    HWND designer = found->GetDesignWindow()->frame->hwnd;
    EXPECT_EQ(0, Act("CloseActiveWindow").status);
    EXPECT_FALSE(pm::IsWindow(designer));
    ASSERT_EQ(0, CloseApplication()) << GetErrorText();
    ExpectBox(Act("CloseActiveWindow"), "Error closing active window.", "No active window to close.", "none");
}

// Msg shows a movable box with the caption and text and gives the button.
TEST_F(ActionTest, Msg) {
    boxes.answer = MBID_YES;
    Outcome out = Act("Msg", {"Go on?", "Question", std::to_string(MB_YESNO | MB_QUERY)});
    EXPECT_EQ(std::to_string(MBID_YES), out.result);
    ASSERT_EQ(1u, out.boxes.size());
    EXPECT_EQ("Go on?", out.boxes[0]);
}

// StopMacro and StopAllMacros outside a run fail (inside, macro_test).
TEST_F(ActionTest, StopOutsideARun) {
    ExpectBox(Act("StopMacro"), "Could not stop macro.", "No macro is currently running.", "stop");
    ExpectBox(Act("StopAllMacros"), "Could not stop all macros.", "No macro is currently running.", "stop all");
}

// Exit closes the application and ends the program; from a macro it stops
// every run and closes after it; a window that refuses keeps it open.
TEST_F(ActionTest, Exit) {
    KVMACRO* m = Make({{"", 0, "Exit()"}, {"", 0, "Rec('after')"}});
    EXPECT_EQ(0, m->Run(nullptr));
    delete m;
    EXPECT_EQ("", g_recording.log) << "Exit stops the run";
    EXPECT_EQ(db, app->currentDatabase) << "the file stays until the run has ended";
    Pump();
    EXPECT_EQ(nullptr, app->currentDatabase);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(ActionTest, ExitRefused) {
    class Refuser : public KVWINDOW {
        MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
            return msg == WM_CLOSE ? pm::MPFromLong(1) : KVWINDOW::WndProc(msg, mp1, mp2);
        }
    } refuser;
    ASSERT_NE(0u, Document(refuser, "Stays"));
    Outcome out = Act("Exit");
    EXPECT_EQ(db, app->currentDatabase);
    EXPECT_FALSE(QuitPosted());
    ASSERT_EQ(1u, out.boxes.size());
    EXPECT_EQ(0u, out.boxes[0].find("Error closing database."));
    refuser.frame->Destroy();
}

// RunSQL hands one statement of the closed set to the query module; other
// statements never reach it.
TEST_F(ActionTest, RunSQL) {
    StandInKind queries(OBJECT_QUERY, &log);
    for (const char* sql : {"SELECT * FROM Customers", "  update T set A = 1", "(select 1)",
                            "DELETE FROM T WHERE A = ';'", "INSERT INTO T VALUES (1);  "}) {
        log.clear();
        EXPECT_EQ(0, Act("RunSQL", {sql}).status) << sql;
        EXPECT_EQ((Log{std::string("query sql ") + sql}), log);
    }
    log.clear();
    const struct {
        const char* sql;
        const char* reason;
    } refused[] = {{"DROP TABLE Customers", "SQL statement expected."},
                   {"SELECT 1; DELETE FROM Customers", "Only one SQL statement can be run at a time."},
                   {"", "SQL statement expected."}};
    for (const auto& r : refused)
        ExpectBox(Act("RunSQL", {r.sql}), std::string("Error running SQL ") + r.sql + "'.", r.reason, r.sql);
    EXPECT_TRUE(log.empty()) << "nothing refused reached the query module";
    queries.status = 7;
    ExpectBox(Act("RunSQL", {"SELECT 1"}), "Error running SQL SELECT 1'.", "sql refused", "module failed");
    // Without a query module the failure says so.
    SetObjectKind(OBJECT_QUERY, nullptr);
    ExpectBox(Act("RunSQL", {"SELECT 1"}), "Error running SQL SELECT 1'.", "Queries are not available", "no module");
    SetObjectKind(OBJECT_QUERY, &queries);
}

// RunApp starts the program with an argument vector and no shell (a
// parameter that a shell would run stays text), gives it none of the
// application's descriptors, does not wait for it; a program that cannot
// start is reported.
TEST_F(ActionTest, RunApp) {
    const std::string marker = dir.file("marker.txt"), done = dir.file("done.fifo"), leak = dir.file("leak.txt"),
                      pwned = dir.file("pwned");
    ASSERT_EQ(0, mkfifo(done.c_str(), 0600));
    // A descriptor opened without close-on-exec, as a library might.
    int stray = open(leak.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(stray, 0);
    const std::string script =
        "for a; do echo arg:$a; done > $0; ls -l /proc/$$/fd >> $0; echo done > " + done;
    const std::string params = "-c \"" + script + "\" " + marker + " \"$(touch " + pwned + ")\" plain";
    Outcome out = Act("RunApp", {"/bin/sh", params});
    EXPECT_EQ(0, out.status);
    EXPECT_TRUE(out.boxes.empty());
    // Wait for the helper through the pipe: it writes once it has finished.
    std::ifstream signal(done);
    std::string word;
    signal >> word;
    EXPECT_EQ("done", word);
    close(stray);

    std::ifstream in(marker);
    std::stringstream text;
    text << in.rdbuf();
    const std::string seen = text.str();
    EXPECT_NE(std::string::npos, seen.find("arg:$(touch " + pwned + ")")) << seen;
    EXPECT_NE(std::string::npos, seen.find("arg:plain")) << seen;
    EXPECT_EQ(std::string::npos, seen.find("leak.txt")) << "the helper holds none of our descriptors:\n" << seen;
    EXPECT_EQ(std::string::npos, seen.find("SALES.TBY")) << seen;
    EXPECT_FALSE(std::ifstream(pwned).good()) << "no shell ran the parameter";

    ExpectBox(Act("RunApp", {dir.file("no-such-program"), ""}),
              "Error running program '" + dir.file("no-such-program") + "'.", "Error starting session.", "missing");
}

} // namespace
} // namespace macrotest
