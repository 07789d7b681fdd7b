// Font metrics of round numbers for the quick-layout tests: every bold
// character 7 pixels wide, regular ones 6 on average.
#pragma once

#include <string>

#include "forms/quicklayout.h"

namespace formtest {

class FixedMeasure : public KVQUICKMEASURE {
public:
    FixedMeasure() {
        normalAverage = 6;
        boldAverage = 7;
        boldBaseline = 14;
        baseline24 = 37;
        baseline10 = 16;
    }
    long BoldTextWidth(const std::string& text) override { return 7 * static_cast<long>(text.size()); }
};

} // namespace formtest
