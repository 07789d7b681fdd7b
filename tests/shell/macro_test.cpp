// Macros: the record read and written field for field; the runner's order
// of rows under conditions, nesting, loops, named rows and labels and the
// truth rule; failures of single rows; stopping a loop from a second macro
// run by a button and from the single-step dialog; the run by name and the
// Run Macro dialog; what a run keeps safe (its rows, its designer, the
// application file, the warnings flag).
#include "shell/macro.h"

#include <string>
#include <vector>

#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pminput.h"
#include "platform/pm/msgbox.h"
#include "shell/sample.h"
#include "tests/shell/macro_fixture.h"

namespace macrotest {
namespace {

using Rows = std::vector<Row>;
constexpr long IF = CONDITION_IF, ELSE = CONDITION_ELSE, ENDIF = CONDITION_ENDIF, WHILE = CONDITION_WHILE,
               ENDWHILE = CONDITION_ENDWHILE, REPEAT = CONDITION_REPEAT, UNTIL = CONDITION_UNTIL;

// The record comes back byte for byte, rows with empty fields included, and
// a record cut short reads its missing fields as empty.
TEST_F(MacroAppTest, RecordRoundTrip) {
    const std::string record = MacroRecordOf("Main", {{"Start", 0, "Rec('a')"}, {"", IF, "N() > 1"}, {"", 0, ""}}, "1", "");
    KVMACRO* m = nullptr;
    ASSERT_EQ(0, KVMACRO::Load(&m, KVSTRING(record.c_str()), db)) << GetErrorText();
    EXPECT_STREQ("Main", m->GetName());
    ASSERT_EQ(3, m->rows.Count());
    EXPECT_EQ(IF, m->rows.At(1)->Kind());
    EXPECT_EQ(0, m->rows.At(2)->Kind()) << "an empty kind reads as none";
    KVSTRING written;
    ASSERT_EQ(0, m->Write(written));
    EXPECT_EQ(record, written.Str());
    delete m;

    // A row whose last fields are missing.
    const std::string cut = dbtest::Fields({"Cut", "0", "0", "80", "80", "160", "80", "Lbl"});
    ASSERT_EQ(0, KVMACRO::Load(&m, KVSTRING(cut.c_str()), db)) << GetErrorText();
    ASSERT_EQ(1, m->rows.Count());
    EXPECT_STREQ("Lbl", m->rows.At(0)->name.Str());
    EXPECT_TRUE(m->rows.At(0)->expression.IsNull());
    delete m;
    EXPECT_EQ(0, app->openObjects.Count()) << "a deleted macro leaves the open objects";
}

// New: default name, widths, registered; Save inserts once and then
// rewrites the same record.
TEST_F(MacroAppTest, NewAndSave) {
    KVMACRO* m = nullptr;
    ASSERT_EQ(0, KVMACRO::New(&m, "", db)) << GetErrorText();
    EXPECT_STREQ("Macro1", m->GetName());
    EXPECT_EQ(160, m->actionWidth.Int());
    EXPECT_TRUE(m->showNames.IsNull());
    EXPECT_NE(nullptr, app->openObjects.Find(m));
    ASSERT_EQ(0, m->Save()) << GetErrorText();
    const long first = m->GetRecNum();
    EXPECT_NE(0, first);
    KVMACROROW* row = new KVMACROROW;
    row->expression.Str("Rec('x')");
    m->rows.Add(row);
    ASSERT_EQ(0, m->Save()) << GetErrorText();
    KVSTRING stored;
    ASSERT_EQ(0, db->FindObject(OBJECT_MACRO, "Macro1", stored)) << GetErrorText();
    EXPECT_EQ(MacroRecordOf("Macro1", {{"", 0, "Rec('x')"}}, "", ""), stored.Str());
    delete m;
}

struct RunCase {
    const char* what;
    Rows rows;
    const char* label;
    const char* expected;   // the Rec texts in order
};

// The runner visits the rows in the order the conditions, loops and names
// give.
TEST_F(MacroAppTest, OrderOfRows) {
    const RunCase cases[] = {
        {"plain rows", {{"", 0, "Rec('a')"}, {"", 0, "Rec('b')"}, {"", 0, "Rec('c')"}}, "", "abc"},
        {"a named first row runs to the next named row",
         {{"Start", 0, "Rec('a')"}, {"", 0, "Rec('b')"}, {"Next", 0, "Rec('c')"}, {"", 0, "Rec('d')"}}, "", "ab"},
        {"a label, in other case, starts at its row",
         {{"Start", 0, "Rec('a')"}, {"", 0, "Rec('b')"}, {"Next", 0, "Rec('c')"}, {"", 0, "Rec('d')"}}, "nEXT", "cd"},
        {"If false runs the Else row, its rows and the Endif",
         {{"", IF, "0"}, {"", 0, "Rec('a')"}, {"", ELSE, "Rec('b')"}, {"", 0, "Rec('c')"}, {"", ENDIF, "Rec('e')"},
          {"", 0, "Rec('f')"}},
         "", "bcef"},
        {"If true runs its rows, then the Endif",
         {{"", IF, "1"}, {"", 0, "Rec('a')"}, {"", ELSE, "Rec('b')"}, {"", 0, "Rec('c')"}, {"", ENDIF, "Rec('e')"},
          {"", 0, "Rec('f')"}},
         "", "aef"},
        {"If false without Else passes over its Endif",
         {{"", IF, "0"}, {"", 0, "Rec('a')"}, {"", ENDIF, "Rec('e')"}, {"", 0, "Rec('f')"}}, "", "f"},
        {"a skipped If skips nested blocks whole, inner Else included",
         {{"", IF, "0"}, {"", IF, "1"}, {"", 0, "Rec('a')"}, {"", ELSE, "Rec('b')"}, {"", ENDIF, ""},
          {"", 0, "Rec('c')"}, {"", ELSE, ""}, {"", 0, "Rec('d')"}, {"", ENDIF, ""}, {"", 0, "Rec('e')"}},
         "", "de"},
        {"an If without Endif ends the run when false", {{"", IF, "0"}, {"", 0, "Rec('a')"}}, "", ""},
        {"a While loop tests its condition at every Endwhile",
         {{"", WHILE, "N() < 3"}, {"", 0, "Rec('x')"}, {"", 0, "Inc()"}, {"", ENDWHILE, ""}, {"", 0, "Rec('d')"}},
         "", "xxxd"},
        {"a While false at first skips past its Endwhile, which is not run",
         {{"", WHILE, "0"}, {"", 0, "Rec('a')"}, {"", ENDWHILE, "Rec('z')"}, {"", 0, "Rec('b')"}}, "", "b"},
        {"nested loops",
         {{"", WHILE, "N() < 2"}, {"", 0, "Inc()"}, {"", REPEAT, "Rec('r')"}, {"", UNTIL, "1"}, {"", ENDWHILE, ""},
          {"", 0, "Rec('d')"}},
         "", "rrd"},
        {"Repeat ... Until repeats while Until is false, running the Repeat row again",
         {{"", REPEAT, "Rec('r')"}, {"", 0, "Inc()"}, {"", UNTIL, "N() >= 2"}, {"", 0, "Rec('b')"}}, "", "rrb"},
        {"a named Until never jumps back",
         {{"", REPEAT, "Rec('r')"}, {"U", UNTIL, "0"}, {"", 0, "Rec('b')"}}, "U", "b"},
        {"a backward scan that meets a named row ends the run",
         {{"S", REPEAT, "Rec('r')"}, {"", UNTIL, "0"}, {"", 0, "Rec('b')"}}, "", "r"},
        {"a named Endwhile never jumps back",
         {{"", WHILE, "1"}, {"E", ENDWHILE, "Rec('e')"}, {"", 0, "Rec('b')"}}, "e", "eb"},
        {"an empty row is passed", {{"", 0, ""}, {"", 0, "Rec('a')"}}, "", "a"},
    };
    for (const RunCase& c : cases) {
        g_recording = Recording{};
        KVMACRO* m = Make(c.rows);
        ASSERT_NE(nullptr, m) << c.what;
        EXPECT_EQ(0, m->Run(c.label)) << c.what << ": " << GetErrorText();
        EXPECT_EQ(c.expected, g_recording.log) << c.what;
        EXPECT_EQ(nullptr, app->runningMacro) << c.what << ": no macro runs after the run";
        delete m;
    }
    EXPECT_TRUE(Boxes().empty());
}

// The truth of an If: empty is false; a text is false when made only of
// + - . 0; a number is false when it is zero; a whole-number result (an
// action's, Len's) is true whatever its value.
TEST_F(MacroAppTest, TruthRule) {
    const struct {
        const char* condition;
        bool truth;
    } cases[] = {
        {"", false},          {"'0'", false},        {"'-0.0'", false}, {"'+.'", false},
        {"'00a'", true},      {"0", false},          {"0.0", false},    {"2", true},
        {"-0.5", true},       {"Len('')", true},     {"Len('x') > 0", true}, {"Len('') > 0", false},
        {"Rec('')", true},    {"'x' = 'x'", true},
    };
    for (const auto& c : cases) {
        g_recording = Recording{};
        KVMACRO* m = Make({{"", IF, c.condition}, {"", 0, "Rec('T')"}, {"", ENDIF, ""}});
        ASSERT_EQ(0, m->Run(nullptr)) << c.condition;
        EXPECT_EQ(c.truth ? "T" : "", g_recording.log) << "If " << c.condition;
        delete m;
    }
}

// A row that fails shows one box and ends the run, and every run in
// progress: a loop whose condition or action fails would otherwise go round
// for ever, a box a pass.  A label that names no row ends the run with its
// message.
TEST_F(MacroAppTest, FailuresOfRowsAndLabels) {
    Store(MacroRecordOf("Failing", {{"", 0, "Rec('i')"}, {"", 0, "Nope()"}, {"", 0, "Rec('j')"}}));
    const struct {
        const char* what;
        Rows rows;
        const char* log;   // the Rec texts in order
        const char* box;   // how the one box begins
    } cases[] = {
        {"a failing If", {{"", IF, "Nope()"}, {"", 0, "Rec('a')"}, {"", ENDIF, ""}, {"", 0, "Rec('b')"}}, "",
         "Error processing macro action [Nope()]."},
        {"a row that does not parse, shown by the evaluator", {{"", 0, "Rec('a')"}, {"", 0, "1 +"}, {"", 0, "Rec('c')"}},
         "a", "Expression error"},
        {"a Repeat whose Until always fails", {{"", REPEAT, "Rec('r')"}, {"", UNTIL, "Nope()"}, {"", 0, "Rec('b')"}},
         "r", "Error processing macro action [Nope()]."},
        {"a While whose Endwhile fails", {{"", WHILE, "1"}, {"", 0, "Rec('w')"}, {"", ENDWHILE, "Nope()"}}, "w",
         "Error processing macro action [Nope()]."},
        {"an outer loop running a macro that fails",
         {{"", REPEAT, "Rec('o')"}, {"", 0, "Open('Macro', 'Failing')"}, {"", UNTIL, "0"}, {"", 0, "Rec('b')"}}, "oi",
         "Error processing macro action [Nope()]."},
    };
    for (const auto& c : cases) {
        g_recording = Recording{};
        KVMACRO* m = Make(c.rows);
        EXPECT_EQ(0, m->Run(nullptr)) << c.what << ": " << GetErrorText();
        EXPECT_EQ(c.log, g_recording.log) << c.what;
        std::vector<std::string> shown = Boxes();
        ASSERT_EQ(1u, shown.size()) << c.what;
        EXPECT_EQ(0u, shown[0].find(c.box)) << c.what << ": " << shown[0];
        EXPECT_EQ(0, GetErrorCode()) << c.what << ": the box took the error";
        EXPECT_EQ(nullptr, app->runningMacro) << c.what;
        delete m;
    }

    // The next run starts afresh.
    g_recording = Recording{};
    KVMACRO* m = Make({{"", 0, "Rec('a')"}});
    EXPECT_EQ(0, m->Run(nullptr));
    EXPECT_EQ("a", g_recording.log);
    EXPECT_EQ(ERROR_FREE_MESSAGE, m->Run("Missing"));
    EXPECT_STREQ("Macro name 'M.Missing' not found.", GetErrorText());
    ClearError();
    delete m;
}

// A macro that runs itself ends at a depth limit with one box instead of
// overflowing the stack.
TEST_F(MacroAppTest, SelfRunningMacroStops) {
    Store(MacroRecordOf("Again", {{"", 0, "Rec('.')"}, {"", 0, "Open('Macro', 'Again')"}}));
    EXPECT_EQ(0, RunMacro(db, "Again")) << GetErrorText();
    EXPECT_EQ(std::string(64, '.'), g_recording.log);
    std::vector<std::string> shown = Boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(0u, shown[0].find("Error opening Macro 'Again'.")) << shown[0];
    EXPECT_NE(std::string::npos, shown[0].find("more than 64 deep")) << shown[0];
    EXPECT_EQ(0, MacroRunsInProgress());
    EXPECT_EQ(0, app->openObjects.Count());
}

// A loop that never ends stops when a button, clicked while it loops, runs a
// second macro with StopAllMacros: messages are dispatched between rows.
TEST_F(MacroAppTest, StopAllFromASecondMacroRunByAButton) {
    Store(MacroRecordOf("Stopper", {{"", 0, "Rec('s')"}, {"", 0, "StopAllMacros()"}}));
    // The button's owner runs the stopper as a form's button would.
    class Owner : public KVWINDOW {
    public:
        KVDATABASE* db = nullptr;
        MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
            if (msg == WM_COMMAND && pm::LoUShort(mp1) == 77) {
                if (RunMacro(db, "Stopper")) ShowError("Error running macro.");
                return 0;
            }
            return KVWINDOW::WndProc(msg, mp1, mp2);
        }
    } owner;
    owner.db = db;
    ASSERT_EQ(0, owner.CreateStdWindow(app->hwnd, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, nullptr, "Buttons",
                                       WS_VISIBLE, 300, 200, 200, 150))
        << GetErrorText();
    KVWINDOW button;
    ASSERT_EQ(0, button.Create(owner.hwnd, WC_BUTTON, "Stop", WS_VISIBLE, 10, 10, 80, 30, 77, owner.hwnd))
        << GetErrorText();
    // The user clicks the button while the loop runs its third row.
    g_recording.onRec = [&](long call) {
        if (call != 3) return;
        POINTL p{40, 15};
        KVWINDOW::MapPoints(button.hwnd, HWND_DESKTOP, &p, 1);
        pm::InjectClick(1, p.x, p.y);
    };
    KVMACRO* loop = Make({{"", WHILE, "1"}, {"", 0, "Rec('l')"}, {"", ENDWHILE, ""}, {"", 0, "Rec('after')"}});
    EXPECT_EQ(0, loop->Run(nullptr)) << GetErrorText();
    EXPECT_EQ(0u, g_recording.log.find("llls")) << g_recording.log;
    EXPECT_EQ(std::string::npos, g_recording.log.find("after")) << "the loop ended the run";
    EXPECT_EQ(std::string::npos, g_recording.log.find("<runaway>")) << g_recording.log;
    EXPECT_TRUE(Boxes().empty());
    delete loop;
    owner.frame->Destroy();
}

// StopMacro stops only the macro that runs it: an outer macro whose action
// ran it goes on.  StopAllMacros ends the outer one as well.
TEST_F(MacroAppTest, StopMacroAndStopAll) {
    Store(MacroRecordOf("Inner", {{"", 0, "Rec('i')"}, {"", 0, "StopMacro()"}, {"", 0, "Rec('x')"}}));
    Store(MacroRecordOf("InnerAll", {{"", 0, "Rec('i')"}, {"", 0, "StopAllMacros()"}, {"", 0, "Rec('x')"}}));
    KVMACRO* outer = Make({{"", 0, "Open('Macro', 'Inner')"}, {"", 0, "Rec('o')"}});
    EXPECT_EQ(0, outer->Run(nullptr));
    EXPECT_EQ("io", g_recording.log);
    delete outer;
    g_recording = Recording{};
    outer = Make({{"", 0, "Open('Macro', 'InnerAll')"}, {"", 0, "Rec('o')"}});
    EXPECT_EQ(0, outer->Run(nullptr));
    EXPECT_EQ("i", g_recording.log);
    delete outer;
    EXPECT_TRUE(Boxes().empty());
}

// Single step: each row with an action shows dialog 116 with the step name
// and the action (conditions prefixed); Step runs it, Continue runs on
// without further steps, Halt ends the run before the row.
TEST_F(MacroAppTest, SingleStepDialog) {
    struct Seen {
        std::string name, action;
    };
    std::vector<Seen> seen;
    std::vector<ULONG> answers;
    pm::SetDialogResponder([&](HWND dlg, ULONG id) {
        if (id != DLG_MACROSTEP) return;
        seen.push_back({pm::QueryDlgItemText(dlg, DID_MACROSTEP_NAME), pm::QueryDlgItemText(dlg, DID_MACROSTEP_ACTION)});
        ULONG answer = seen.size() <= answers.size() ? answers[seen.size() - 1] : DID_MACROSTEP_STEP;
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(answer, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    const Rows loop = {{"Go", 0, "Rec('g')"}, {"", WHILE, "1"}, {"", 0, "Rec('l')"}, {"", ENDWHILE, ""}};

    app->singleStep = 1;
    answers = {DID_MACROSTEP_STEP, DID_MACROSTEP_STEP, DID_MACROSTEP_STEP, DID_MACROSTEP_STEP, DID_MACROSTEP_HALT};
    KVMACRO* m = Make(loop);
    EXPECT_EQ(0, m->Run("Go"));
    EXPECT_EQ("gl", g_recording.log) << "Halt ends the run before its row";
    ASSERT_EQ(5u, seen.size()) << "a row without an action shows no step";
    EXPECT_EQ("M.Go", seen[0].name);
    EXPECT_EQ("While 1", seen[1].action);
    EXPECT_EQ("Rec('l')", seen[4].action);
    EXPECT_EQ(1, app->singleStep) << "Halt leaves single-step mode on";

    // Continue runs the row and every later one without a dialog.
    seen.clear();
    g_recording = Recording{};
    delete m;
    m = Make({{"", 0, "Rec('a')"}, {"", UNTIL, "1"}, {"", 0, "Rec('b')"}});
    answers = {DID_MACROSTEP_STEP, DID_MACROSTEP_CONTINUE};
    EXPECT_EQ(0, m->Run(nullptr));
    EXPECT_EQ("ab", g_recording.log);
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("Until 1", seen[1].action);
    EXPECT_EQ(0, app->singleStep);
    delete m;
}

// By name: "Main" from its first row, "Main.Step2" from the row Step2; the
// Run Macro dialog lists the stored macros sorted and runs the text typed.
TEST_F(MacroAppTest, RunByNameAndDialog) {
    Store(MacroRecordOf("Main", {{"", 0, "Rec('1')"}, {"Step2", 0, "Rec('2')"}}));
    Store(MacroRecordOf("apple", {{"", 0, "Rec('A')"}}));
    EXPECT_EQ(0, RunMacro(db, "Main")) << GetErrorText();
    EXPECT_EQ(0, RunMacro(db, "Main.step2")) << GetErrorText();
    EXPECT_EQ("12", g_recording.log);
    EXPECT_EQ(ERR_END_OF_FILE, RunMacro(db, "Main.")) << "a '.' at the end is part of the name";
    ClearError();
    EXPECT_EQ(0, app->openObjects.Count()) << "the copies that ran are gone";

    std::vector<std::string> listed;
    pm::SetDialogResponder([&](HWND dlg, ULONG id) {
        if (id != DLG_RUNMACRO) return;
        HWND combo = pm::WindowFromDlgItem(dlg, DID_RUNMACRO_NAME);
        long count = static_cast<long>(pm::SendMsg(combo, LM_QUERYITEMCOUNT, 0, 0));
        for (long i = 0; i < count; ++i) {
            char text[64] = {};
            pm::SendMsg(combo, LM_QUERYITEMTEXT, pm::MPFromShorts(static_cast<int>(i), sizeof text), pm::MPFromPtr(text));
            listed.push_back(text);
        }
        pm::SetWindowText(combo, "apple");
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_OK, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    EXPECT_EQ(0, ObjectKind(OBJECT_MACRO)->Dialog(db)) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{"apple", "Main"}), listed);
    EXPECT_EQ("12A", g_recording.log);
}

// A run works on its own copy of the rows, keeps its designer and the
// application file open, and puts the warnings flag back when the
// outermost run ends.
TEST_F(MacroAppTest, WhatARunKeepsSafe) {
    Store(MacroRecordOf("Self", {{"", 0, "Rec('a')"}}));
    ASSERT_EQ(0, DesignMacro(db, "Self")) << GetErrorText();
    KVAPPOBJECT* found = nullptr;
    ASSERT_EQ(0, app->FindOpenObject(OBJECT_MACRO, "Self", &found)) << GetErrorText();
    auto* m = static_cast<KVMACRO*>(found);
    HWND frame = m->designer.frame->hwnd;

    // Rows replaced, designer and file asked to close, warnings switched
    // off, all from inside the run.
    m->rows.Clear();
    // The refused close is a failed row: it ends the run.
    for (const char* e : {"ShowWarnings(0)", "Rec('a')", "Rec('b')", "Close('Macro', 'Self')", "Rec('c')"}) {
        auto* row = new KVMACROROW;
        row->expression.Str(e);
        m->rows.Add(row);
    }
    g_recording.onRec = [&](long call) {
        if (call != 1) return;
        m->rows.Clear();   // as a save of the designer would
        EXPECT_NE(0, CloseApplication()) << "the file stays while a macro runs";
        ClearError();
    };
    EXPECT_EQ(0, m->Run(nullptr));
    EXPECT_EQ("ab", g_recording.log) << "the run kept its rows";
    EXPECT_TRUE(pm::IsWindow(frame)) << "the designer refused to close while its macro ran";
    EXPECT_EQ(1, app->registry.showWarnings) << "warnings are back on after the run";
    std::vector<std::string> shown = Boxes();
    bool refused = false;
    for (const std::string& s : shown) refused |= s.find("cannot be closed while it is running") != std::string::npos;
    EXPECT_TRUE(refused) << "the refusal is shown";
    EXPECT_EQ(app->currentDatabase, db);

    // After the run the designer closes (its rows are unchanged: no question).
    m->designer.grid.SetModified(0);
    EXPECT_EQ(0, static_cast<long>(pm::SendMsg(m->designer.hwnd, WM_CLOSE, 0, 0)));
    EXPECT_FALSE(pm::IsWindow(frame));
}

// The sample's Tour: No to its question takes the Else branch; its loop
// repeats while the user answers Yes to "Show that again?".
TEST_F(MacroAppTest, SampleTour) {
    KVSTRING sample;
    ASSERT_EQ(0, CreateSampleApplication(dir.file("sample").c_str(), sample)) << GetErrorText();
    ASSERT_EQ(0, OpenApplication(sample.Str())) << GetErrorText();
    std::vector<std::string> seen;
    const std::vector<ULONG> answers = {MBID_OK, MBID_NO, MBID_OK, MBID_OK, MBID_YES, MBID_OK, MBID_NO};
    auto old = pm::SetMessageBoxResponder([&](const pm::MessageBoxRequest& r) {
        seen.push_back(r.text);
        return seen.size() <= answers.size() ? answers[seen.size() - 1] : MBID_NO;
    });
    EXPECT_EQ(0, RunMacro(app->currentDatabase, "Tour")) << GetErrorText();
    pm::SetMessageBoxResponder(std::move(old));
    EXPECT_EQ((std::vector<std::string>{"Welcome to the sample application.", "Do you want to see the large orders?",
                                        "You can open them later from the Queries page.",
                                        "The Macros page runs this tour again with Run.", "Show that again?",
                                        "The Macros page runs this tour again with Run.", "Show that again?"}),
              seen);
}

} // namespace
} // namespace macrotest
