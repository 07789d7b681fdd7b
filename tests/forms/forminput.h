// The fixture of form tests that drive form windows through injected input:
// typing into a control and reading what its window shows.
#pragma once

#include <string>

#include "forms/form.h"
#include "tests/foundation/inputtest.h"

namespace formtest {

class FormInputTest : public kvtest::InputTest {
public:   // the cases of table-driven tests use them
    // Types into a control through the keyboard: the focus first, then the
    // text replacing what was there.
    void TypeInto(KVFORMCTL* c, const std::string& text) {
        c->FormWindow()->SetFocus();
        Pump();
        Key(VK_END);
        for (int i = 0; i < 40; ++i) Key(VK_BACKSPACE);
        if (!text.empty()) Type(text);
    }
    // The text the control's window shows.
    static std::string Shown(KVFORMCTL* c) {
        KVSTRING text;
        c->FormWindow()->GetText(text);
        return text.Str();
    }
};

} // namespace formtest
