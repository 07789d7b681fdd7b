// A recorder of message boxes for tests: while it lives, every box is kept
// instead of shown and answered with `answer`.
#pragma once

#include <utility>
#include <vector>

#include "platform/pm/msgbox.h"

namespace tbytest {

class BoxRecorder {
public:
    BoxRecorder() {
        old_ = pm::SetMessageBoxResponder([this](const pm::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    ~BoxRecorder() { pm::SetMessageBoxResponder(std::move(old_)); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<pm::MessageBoxRequest> boxes;
    ULONG answer = MBID_OK;   // the button every box is answered with

private:
    pm::MessageBoxResponder old_;
};

} // namespace tbytest
