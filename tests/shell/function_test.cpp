// The registry of built-in entries: its fixed order and signatures, lookup,
// registration that never frees an entry, the call's argument counts, and
// failures that reach the caller, from boxes shown in nested calls too.
#include "shell/function.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/function_fixture.h"

namespace {

using tbytest::CallOutcome;
using tbytest::FunctionTest;

struct Signature {
    const char* name;
    short resultType;
    std::vector<const char*> parms;
};

const std::vector<Signature> kSignatures = {
    {"CloseActiveWindow", -1, {}},
    {"GotoRecord", -1, {"Record number"}},
    {"GotoFirstRecord", -1, {}},
    {"GotoLastRecord", -1, {}},
    {"GotoNextRecord", -1, {}},
    {"GotoPrevRecord", -1, {}},
    {"GotoNewRecord", -1, {}},
    {"SelectRecord", -1, {}},
    {"SelectAllRecords", -1, {}},
    {"New", -1, {"Object type"}},
    {"Open", -1, {"Object type", "Object name"}},
    {"Print", -1, {"Object type", "Object name"}},
    {"Design", -1, {"Object type", "Object name"}},
    {"Close", -1, {"Object type", "Object name"}},
    {"Rename", -1, {"Object type", "Object name", "New name"}},
    {"Delete", -1, {"Object type", "Object name"}},
    {"Select", -1, {"Object type", "Object name", "In app window"}},
    {"SetValue", -1, {"Control name", "Value"}},
    {"SetFormValue", -1, {"Form name", "Control name", "Value"}},
    {"Msg", -1, {"Text", "Title", "Style"}},
    {"CancelEvent", -1, {}},
    {"FindRecord",
     -1,
     {"Search string", "Case sensitive", "All fields", "Part of field", "Forward", "Check current record"}},
    {"FindNextRecord", -1, {}},
    {"GotoControl", -1, {"Control name"}},
    {"Exit", -1, {}},
    {"Requery", -1, {}},
    {"RunApp", -1, {"File name", "Parameters"}},
    {"RunSQL", -1, {"SQL statement"}},
    {"StopMacro", -1, {}},
    {"StopAllMacros", -1, {}},
    {"Chr", 1, {"ASCII code"}},
    {"RTrim", 1, {"String"}},
    {"LTrim", 1, {"String"}},
    {"Trim", 1, {"String"}},
    {"Upper", 1, {"String"}},
    {"Lower", 1, {"String"}},
    {"Left", 1, {"String", "Count"}},
    {"Right", 1, {"String", "Count"}},
    {"Substr", 1, {"String", "First char position", "Count"}},
    {"Space", 1, {"Count"}},
    {"IIF", 1, {"Expression", "True value", "False value"}},
    {"Time", 1, {"Format"}},
    {"Date", 1, {"Format"}},
    {"Mod", 2, {"First value", "Second value"}},
    {"Len", -1, {"String"}},
    {"Month", -1, {"Date"}},
    {"Day", -1, {"Date"}},
    {"Year", -1, {"Date"}},
    {"CharToDate", 3, {"Date"}},
    {"Greatest", 2, {"First number", "Second number"}},
    {"Least", 2, {"First number", "Second number"}},
    {"Pow", 2, {"Number", "Power"}},
    {"Int", 2, {"Number"}},
    {"Round", 2, {"Number", "Digits"}},
    {"ShowWarnings", -1, {"Show"}},
};

// The macro actions come first.
constexpr size_t kActionCount = 30;

std::vector<std::string> Names(const KVFUNCTIONREGISTRY& r) {
    std::vector<std::string> names;
    for (KVGLISTITEM* n = r.functions.First(); n; n = n->next)
        names.push_back(KVLIST<KVFUNCTION>::DataOf(n)->name.Str());
    return names;
}

// The registry holds the actions, then the functions, in their fixed order,
// each with its result type and parameters in order.
TEST_F(FunctionTest, EntriesInOrderWithTheirParameters) {
    std::vector<std::string> expected;
    for (const Signature& s : kSignatures) expected.push_back(s.name);
    ASSERT_EQ(expected, Names(registry)) << "the entries or their order differ";
    KVGLISTITEM* n = registry.functions.First();
    for (const Signature& s : kSignatures) {
        KVFUNCTION* f = KVLIST<KVFUNCTION>::DataOf(n);
        n = n->next;
        EXPECT_EQ(s.resultType, f->ResultType()) << "result type of " << s.name;
        std::vector<std::string> parms;
        for (KVGLISTITEM* p = f->parms.First(); p; p = p->next)
            parms.push_back(KVLIST<KVFUNCTIONPARM>::DataOf(p)->name.Str());
        EXPECT_EQ(std::vector<std::string>(s.parms.begin(), s.parms.end()), parms) << "parameters of " << s.name;
    }
}

// Descriptions are stored as given, including the shared ones and those that
// differ per entry.
TEST_F(FunctionTest, DescriptionsAreStored) {
    struct {
        const char* name;
        const char* description;
        const char* result;
        long parm;
        const char* parmDescription;
        short parmType;
    } cases[] = {
        {"GotoLastRecord", "Moves cursor to the last record on the active form.",
         "Returns 0 if successful, otherwise error.", -1, nullptr, 0},
        {"Msg", "Displays a message box.", "Returns value of button user selected to close message box.", 2,
         "Message box style.", 1},
        {"Print", "Prints an object.", "Returns 0 if successful, otherwise error.", 0,
         "The type of object (report).", 1},
        {"FindRecord", "Finds record on the current form or spreadsheet.",
         "Returns 0 if successful, otherwise error.", 3,
         "0=whole field, 1=beginning of field, 2=any part of field.", 2},
        {"Date", "Get current date.", "Returns pointer to string containing current date.", 0,
         "Format string describing how the date should be formatted.", 1},
        {"IIF", "Returns one of two values bases on expression",
         "Returns first value if expression is true, otherwise returns second value", 1,
         "The value to return if the expression is TRUE", 1},
        {"ShowWarnings", "Turn warnings about data changed by action queries on or off", "Returns 0 if successful", 0,
         "T/F display warnings before action queries change data", 2},
    };
    for (auto& c : cases) {
        KVFUNCTION* f = nullptr;
        ASSERT_EQ(0, FindFunction(&f, c.name)) << c.name;
        EXPECT_STREQ(c.description, f->description.Str()) << c.name;
        EXPECT_STREQ(c.result, f->resultDescription.Str()) << c.name;
        if (c.parm < 0) continue;
        KVFUNCTIONPARM* p = f->parms.At(c.parm);
        ASSERT_NE(nullptr, p) << c.name << " parameter " << c.parm;
        EXPECT_STREQ(c.parmDescription, p->description.Str()) << c.name << " parameter " << c.parm;
        EXPECT_EQ(c.parmType, p->type.Int()) << c.name << " parameter " << c.parm;
    }
}

// Names match without regard to case; anything else is unknown.
TEST_F(FunctionTest, FindFunctionIgnoresCase) {
    KVFUNCTION* left = nullptr;
    ASSERT_EQ(0, FindFunction(&left, "Left"));
    for (const char* name : {"left", "LEFT", "lEfT"}) {
        KVFUNCTION* f = nullptr;
        EXPECT_EQ(0, FindFunction(&f, name)) << name;
        EXPECT_EQ(left, f) << name << " must find the one Left entry";
    }
    for (const char* name : {"Lefts", "", "Lef"}) {
        KVFUNCTION* f = left;
        EXPECT_EQ(427, FindFunction(&f, name)) << name;
        EXPECT_EQ(nullptr, f) << name;
        EXPECT_STREQ("Unknown function name.", GetErrorText()) << name;
    }
}

// An empty registry knows no function at all.
TEST(FunctionRegistryTest, EmptyRegistryKnowsNothing) {
    KVFUNCTIONREGISTRY empty;
    KVFUNCTIONREGISTRY* previous = SetFunctionRegistry(&empty);
    KVFUNCTION* f = nullptr;
    EXPECT_EQ(427, FindFunction(&f, "Len")) << "nothing is registered before the first application file opens";
    SetFunctionRegistry(previous);
    ClearError();
}

// A name is registered once, whatever its case.
TEST_F(FunctionTest, RegisterRefusesADuplicateName) {
    KVFUNCTION other;
    KVFUNCTION* f = &other;
    EXPECT_EQ(428, KVFUNCTION::Register(&f, "chr", "again", 1, "")) << "Chr exists already";
    EXPECT_EQ(nullptr, f);
    EXPECT_STREQ("Function already registered.", GetErrorText());
    ASSERT_EQ(0, KVFUNCTION::Register(&f, "Chr2", "other", 2, "")) << GetErrorText();
    EXPECT_EQ(f, registry.functions.At(registry.functions.Count() - 1)) << "a new entry goes to the end";
    EXPECT_EQ(2, f->ResultType());
}

// Building the registry again, as each opened application file does, keeps
// every entry where it is, so no entry in use is ever freed.
TEST_F(FunctionTest, RegisteringAgainKeepsEveryEntry) {
    std::vector<KVFUNCTION*> before;
    for (KVGLISTITEM* n = registry.functions.First(); n; n = n->next) before.push_back(KVLIST<KVFUNCTION>::DataOf(n));
    ASSERT_EQ(0, RegisterBuiltinFunctions()) << "no 428 on a second build";
    std::vector<KVFUNCTION*> after;
    for (KVGLISTITEM* n = registry.functions.First(); n; n = n->next) after.push_back(KVLIST<KVFUNCTION>::DataOf(n));
    EXPECT_EQ(before, after);
}

// A registration cut short (here: an entry that got no parameters) is
// completed by the next build, without a second entry of that name.
TEST(FunctionRegistryTest, InterruptedRegistrationIsCompleted) {
    KVFUNCTIONREGISTRY fresh;
    KVFUNCTIONREGISTRY* previous = SetFunctionRegistry(&fresh);
    KVFUNCTION* f = nullptr;
    ASSERT_EQ(0, KVFUNCTION::Register(&f, "CloseActiveWindow", "Closes the active window.", -1, ""));
    ASSERT_EQ(0, KVFUNCTION::Register(&f, "GotoRecord", "", -1, ""));
    ASSERT_EQ(0, RegisterBuiltinFunctions()) << GetErrorText();
    EXPECT_EQ(f, fresh.functions.At(1));
    EXPECT_EQ(1, f->ParmCount()) << "GotoRecord gets its one parameter";
    EXPECT_EQ(55, fresh.functions.Count()) << "each name once";
    SetFunctionRegistry(previous);
}

// The call checks the argument count against the parameters and leaves the
// result alone when it refuses.
TEST_F(FunctionTest, CallChecksTheArgumentCount) {
    struct {
        const char* name;
        std::vector<const char*> args;
        long status;
    } cases[] = {
        {"Left", {"abc"}, 429},
        {"Msg", {"text", "title"}, 429},
        {"Len", {"a", "b"}, 430},
        {"Space", {}, 429},
        {"CloseActiveWindow", {"x"}, 430},
    };
    for (auto& c : cases) {
        CallOutcome out = Run(c.name, c.args);
        EXPECT_EQ(c.status, out.status) << tbytest::Describe(c.name, c.args);
        EXPECT_EQ(c.name, out.text) << "the result keeps its text";
    }
}

// IIF, Greatest and Least are computed by the expression they stand in; a
// direct call says so instead of giving a value.
TEST_F(FunctionTest, EvaluatorFunctionsAreNotCalledDirectly) {
    struct {
        const char* name;
        std::vector<const char*> args;
    } cases[] = {{"IIF", {"1", "a", "b"}}, {"Greatest", {"1", "2"}}, {"Least", {"1", "2"}}};
    for (auto& c : cases) {
        CallOutcome out = Run(c.name, c.args);
        EXPECT_EQ(ERROR_FREE_MESSAGE, out.status) << c.name;
        EXPECT_NE(std::string::npos, out.message.find(c.name)) << c.name << ": " << out.message;
    }
}

// ShowWarnings sets the switch that action queries read, from a whole number.
TEST_F(FunctionTest, ShowWarningsSetsTheSwitch) {
    struct {
        const char* show;
        long expect;
    } cases[] = {{"0", 0}, {"1", 1}, {"T", 0}, {" 2", 2}, {"", 0}};
    for (auto& c : cases) {
        registry.showWarnings = 7;
        CallOutcome out = Run("ShowWarnings", {c.show});
        EXPECT_EQ(0, out.status) << c.show;
        EXPECT_EQ("0", out.text) << c.show;
        EXPECT_EQ(c.expect, registry.showWarnings) << "ShowWarnings('" << c.show << "')";
    }
}

// ---------------------------------------------------------------------------
// Failures through boxes, with entries of the test's own.

// What the test entries do, set by each test.
struct Script {
    KVFUNCTION* inner = nullptr;     // called by the outer entry
    bool innerShowsBox = false;
    bool outerShowsBoxAfter = false;  // after its nested call
    bool outerShowsBoxBefore = false;
    bool rebuild = false;             // the outer entry rebuilds the registry
    long innerStatus = 0;             // status of the nested call
    long depth = 0;                   // how deep the outer entry recurses
};
Script g_script;

long CallNested(KVFUNCTION& f) {
    KVSTRING result;
    return f.Call(result, 0, nullptr);
}

long InnerWork(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const /*args*/[]) {
    if (g_script.innerShowsBox) {
        SetErrorText("Inner trouble.");
        ShowError("Inner action failed.");
    }
    return result.Int(0);
}

long OuterWork(KVFUNCTION& entry, KVSTRING& result, KVSTRING* const /*args*/[]) {
    if (g_script.outerShowsBoxBefore) {
        g_script.outerShowsBoxBefore = false;
        KV_SETERROR(305);
        ShowError("Outer action failed first.");
    }
    if (g_script.rebuild && RegisterBuiltinFunctions()) return GetErrorCode();
    if (g_script.depth > 0) {
        --g_script.depth;
        g_script.innerStatus = CallNested(entry);
    } else if (g_script.inner) {
        g_script.innerStatus = CallNested(*g_script.inner);
    }
    if (g_script.outerShowsBoxAfter) {
        KV_SETERROR(200);
        ShowError("Outer action failed.");
    }
    // The entry's name is read after the nested work: it must still exist.
    return result.Str(entry.name.Str());
}

class FunctionCallTest : public FunctionTest {
protected:
    void SetUp() override {
        FunctionTest::SetUp();
        g_script = Script{};
        ASSERT_EQ(0, KVFUNCTION::Register(&outer, "TestOuter", "", -1, ""));
        ASSERT_EQ(0, KVFUNCTION::Register(&inner, "TestInner", "", -1, ""));
        outer->work = OuterWork;
        inner->work = InnerWork;
    }
    CallOutcome RunOuter() {
        KVSTRING result("untouched");
        long status = outer->Call(result, 0, nullptr);
        return {status, result.Str(), GetErrorText()};
    }
    KVFUNCTION* outer = nullptr;
    KVFUNCTION* inner = nullptr;
};

// An error box shown while an entry runs makes its call fail with the code
// of that error; the box carries the message, and the state is left clear.
TEST_F(FunctionCallTest, BoxFailsTheCall) {
    g_script.outerShowsBoxAfter = true;
    CallOutcome out = RunOuter();
    EXPECT_EQ(200, out.status);
    EXPECT_EQ("untouched", out.text) << "a failed call leaves the result alone";
    ASSERT_EQ(1u, recorder.boxes.size());
    EXPECT_EQ(0u, recorder.boxes[0].text.find("Outer action failed.\n\nEnd of file reached."))
        << recorder.boxes[0].text;
    EXPECT_EQ(0, GetErrorCode()) << "the box cleared the state";
    EXPECT_EQ(nullptr, registry.currentFunction) << "no entry runs after the call";
    EXPECT_EQ(0, outer->errorCode) << "the code belongs to the call, not to the next one";

    g_script.outerShowsBoxAfter = false;
    out = RunOuter();
    EXPECT_EQ(0, out.status) << "the next call starts without the old code";
    EXPECT_EQ("TestOuter", out.text);
}

// Failures in nested calls reach the outer call: a box shown inside the
// nested call, and a box the outer entry shows after its nested call ended.
TEST_F(FunctionCallTest, NestedFailuresReachTheCaller) {
    struct {
        const char* what;
        bool innerBox;
        bool outerBoxAfter;
        long innerStatus;
        long outerStatus;
    } cases[] = {
        {"nothing fails", false, false, 0, 0},
        {"the nested call shows a box", true, false, ERROR_FREE_MESSAGE, ERROR_FREE_MESSAGE},
        {"the outer entry shows a box after a nested call", false, true, 0, 200},
        {"both show boxes", true, true, ERROR_FREE_MESSAGE, 200},
    };
    for (auto& c : cases) {
        g_script = Script{};
        g_script.inner = inner;
        g_script.innerShowsBox = c.innerBox;
        g_script.outerShowsBoxAfter = c.outerBoxAfter;
        CallOutcome out = RunOuter();
        EXPECT_EQ(c.innerStatus, g_script.innerStatus) << c.what << ": the nested call";
        EXPECT_EQ(c.outerStatus, out.status) << c.what << ": the outer call";
        EXPECT_EQ(nullptr, registry.currentFunction) << c.what;
    }
}

// An entry that calls itself: the nested call's fresh start does not wipe
// the code of a box the outer call showed before it.
TEST_F(FunctionCallTest, RecursionKeepsTheOuterCode) {
    g_script.outerShowsBoxBefore = true;
    g_script.depth = 1;
    CallOutcome out = RunOuter();
    EXPECT_EQ(0, g_script.innerStatus) << "the nested call itself succeeded";
    EXPECT_EQ(305, out.status) << "the outer call failed before its nested call";
}

// A box shown while the error state is clear leaves an earlier code in place.
TEST_F(FunctionCallTest, BoxWithoutErrorKeepsTheEarlierCode) {
    registry.currentFunction = outer;
    outer->errorCode = 0;
    KV_SETERROR(305);
    ShowError("First.");
    ShowError("Second, with the state clear.");
    EXPECT_EQ(305, outer->errorCode);
    registry.currentFunction = nullptr;
    outer->errorCode = 0;
}

// The running entry may open an application file, which builds the registry
// again: the entry being called stays valid (the sanitizer watches).
TEST_F(FunctionCallTest, RebuildWhileRunningFreesNothing) {
    g_script.rebuild = true;
    CallOutcome out = RunOuter();
    EXPECT_EQ(0, out.status) << out.message;
    EXPECT_EQ("TestOuter", out.text);
    KVFUNCTION* f = nullptr;
    EXPECT_EQ(0, FindFunction(&f, "TestOuter"));
    EXPECT_EQ(outer, f);
}

} // namespace
