// The fixture of the macro tests: the application started as the program
// starts it, with the real application-file module and one application file
// open, the built-in registry, the data layer's evaluator plugged into the
// runner as the program plugs it, and recording entries for macro rows:
//   Rec(text)  appends text to the record (a whole-number result, 0)
//   Inc()      adds one to the counter and gives it (a number)
//   N()        the counter (a number)
// A run that records more than kRunaway entries is stopped and marked, so
// that a loop the runner fails to stop ends the test instead of hanging it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/eval.h"
#include "shell/database.h"
#include "shell/function.h"
#include "shell/macro.h"
#include "tests/shell/appfixture.h"
#include "tests/shell/database_fixture.h"
#include "tests/support/testsupport.h"

namespace macrotest {

struct Recording {
    std::string log;                 // the Rec texts, in order
    long counter = 0;
    long calls = 0;
    std::function<void(long call)> onRec;   // runs inside the call'th Rec
};
inline Recording g_recording;
constexpr long kRunaway = 500;

inline long RecWork(KVFUNCTION&, KVSTRING& result, KVSTRING* const args[]) {
    g_recording.log += args[0]->Str();
    ++g_recording.calls;
    if (g_recording.calls > kRunaway) {
        g_recording.log += "<runaway>";
        KVMACRO::StopAll();
    }
    if (g_recording.onRec) g_recording.onRec(g_recording.calls);
    return result.Int(0);
}
inline long IncWork(KVFUNCTION&, KVSTRING& result, KVSTRING* const[]) { return result.Int(++g_recording.counter); }
inline long NWork(KVFUNCTION&, KVSTRING& result, KVSTRING* const[]) { return result.Int(g_recording.counter); }

inline long EvaluateRow(const char* text, KVSTRING& result, long& type, void* context, MacroResolver resolver) {
    return Evaluate(text, result, type, context, resolver, 0);
}

// One row: name, condition kind, expression.
struct Row {
    const char* name;
    long kind;
    const char* expression;
};

// A stored macro record of rows.
inline std::string MacroRecordOf(const std::string& name, const std::vector<Row>& rows, const char* showNames = "1",
                                 const char* showConditions = "1") {
    std::string r = dbtest::Fields({name, showNames, showConditions, "80", "80", "160", "80"});
    for (const Row& row : rows)
        r += dbtest::Fields({row.name, row.kind ? std::to_string(row.kind) : "", row.expression, ""});
    return r;
}

class MacroAppTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        g_recording = Recording{};
        previousEvaluator_ = SetMacroEvaluator(EvaluateRow);
        app->appFiles = &realFiles;
        path = dir.file("SALES.TBY");
        ASSERT_EQ(0, KVDATABASE::Create(path.c_str(), "Sales", "")) << GetErrorText();
        ASSERT_EQ(0, OpenApplication(path.c_str())) << GetErrorText();
        db = app->currentDatabase;
        ASSERT_EQ(0, RegisterBuiltinFunctions()) << GetErrorText();
        Register("Rec", RecWork, true, DATATYPE_LONG);
        Register("Inc", IncWork, false, DATATYPE_NUMBER);
        Register("N", NWork, false, DATATYPE_NUMBER);
        Pump();
        boxes.boxes.clear();
    }
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        app->singleStep = 0;
        app->stopAllMacros = 0;
        CloseApplication();
        SetMacroEvaluator(previousEvaluator_);
        g_recording = Recording{};
        AppTest::TearDown();
    }
    void Register(const char* name, KVFUNCTIONWORK work, bool textParm, short type) {
        KVFUNCTION* f = nullptr;
        if (FindFunction(&f, name) == 0) return;
        ClearError();
        ASSERT_EQ(0, KVFUNCTION::Register(&f, name, name, type, "")) << GetErrorText();
        f->work = work;
        if (textParm) {
            ASSERT_EQ(0, f->AddParm("Text", "", DATATYPE_STRING));
        }
    }

    // Stores a macro; its record number.
    long Store(const std::string& record) {
        KVSTRING text(record.c_str());
        KVNUMBER number;
        EXPECT_EQ(0, db->InsertObject(number, OBJECT_MACRO, text)) << GetErrorText();
        return number.Int();
    }
    // A macro object of rows (not stored), named M.
    KVMACRO* Make(const std::vector<Row>& rows, const char* name = "M") {
        KVMACRO* m = nullptr;
        KVSTRING record(MacroRecordOf(name, rows).c_str());
        long rc = KVMACRO::Load(&m, record, db);
        EXPECT_EQ(0, rc) << GetErrorText();
        return m;
    }
    // The texts of the boxes shown since the last call.
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : boxes.boxes) out.push_back(b.text);
        boxes.boxes.clear();
        return out;
    }

    KVDATABASEFILES realFiles;
    tbytest::TempDir dir;
    std::string path;
    KVDATABASE* db = nullptr;

private:
    MacroEvaluator previousEvaluator_ = nullptr;
};

} // namespace macrotest
