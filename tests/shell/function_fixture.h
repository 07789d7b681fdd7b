// The fixture of the registry's tests: a registry of the test's own holding
// the built-in entries, the error host that hands box codes to it, and a
// recorder that answers every message box.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors.h"
#include "platform/pm/msgbox.h"
#include "shell/function.h"

namespace tbytest {

// Records every box instead of showing it.
class BoxRecorder {
public:
    BoxRecorder() {
        old_ = pm::SetMessageBoxResponder([this](const pm::MessageBoxRequest& r) {
            boxes.push_back(r);
            return MBID_OK;
        });
    }
    ~BoxRecorder() { pm::SetMessageBoxResponder(std::move(old_)); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<pm::MessageBoxRequest> boxes;

private:
    pm::MessageBoxResponder old_;
};

// What a call gave: its status, the result text (the entry's name when the
// call failed and left it alone) and the error message it left.
struct CallOutcome {
    long status;
    std::string text;
    std::string message;
};

// One call and what it must give.
struct FunctionCase {
    const char* name;
    std::vector<const char*> args;
    const char* expect;
};

class FunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearError();
        previousRegistry_ = SetFunctionRegistry(&registry);
        previousHost_ = SetErrorHost(&host);
        ASSERT_EQ(0, RegisterBuiltinFunctions()) << GetErrorText();
    }
    void TearDown() override {
        SetErrorHost(previousHost_);
        SetFunctionRegistry(previousRegistry_);
        ClearError();
    }

    // Calls the named entry on the argument texts.
    CallOutcome Run(const char* name, const std::vector<const char*>& args) {
        KVFUNCTION* f = nullptr;
        if (long status = FindFunction(&f, name)) return {status, "", GetErrorText()};
        std::vector<KVSTRING> values(args.size());
        std::vector<KVSTRING*> pointers;
        for (size_t i = 0; i < args.size(); ++i) {
            values[i].Str(args[i]);
            pointers.push_back(&values[i]);
        }
        KVSTRING result(name);
        ClearError();
        long status = f->Call(result, static_cast<long>(args.size()), pointers.data());
        return {status, result.Str(), GetErrorText()};
    }

    // Each case must succeed with its text, and show no box.
    void ExpectValues(const std::vector<FunctionCase>& cases);

    KVFUNCTIONREGISTRY registry;
    KVFUNCTIONERRORHOST host;
    BoxRecorder recorder;

private:
    KVFUNCTIONREGISTRY* previousRegistry_ = nullptr;
    KVERRORHOST* previousHost_ = nullptr;
};

// Describes a call for assertion messages: Name(a, b).
inline std::string Describe(const char* name, const std::vector<const char*>& args) {
    std::string s = std::string(name) + "(";
    for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + std::string("'") + (args[i] ? args[i] : "") + "'";
    return s + ")";
}

inline void FunctionTest::ExpectValues(const std::vector<FunctionCase>& cases) {
    for (const FunctionCase& c : cases) {
        CallOutcome out = Run(c.name, c.args);
        std::string call = Describe(c.name, c.args);
        EXPECT_EQ(0, out.status) << call << " failed: " << out.message;
        EXPECT_EQ(c.expect, out.text) << call << " gave the wrong value";
    }
    EXPECT_TRUE(recorder.boxes.empty()) << "a computed function showed a box: " << recorder.boxes.front().text;
}

} // namespace tbytest
