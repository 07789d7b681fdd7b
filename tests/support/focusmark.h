// A check for focus marks: compares a control's pixels without and with the
// focus (row by row from the bottom, width pixels a row) and asserts that the
// mark runs round the ink of a caption without touching a pixel of it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tbytest {

// face is the colour behind the caption; edge the border left out on every
// side.  Fails with where the mark touched the caption or stayed inside it.
inline ::testing::AssertionResult MarkEnclosesInk(const std::vector<uint32_t>& plain,
                                                  const std::vector<uint32_t>& focused, long width,
                                                  long height, uint32_t face, long edge) {
    long inkL = width, inkR = -1, inkB = height, inkT = -1, markL = width, markR = -1, markB = height, markT = -1;
    std::string touched;
    for (long y = edge; y < height - edge; ++y)
        for (long x = edge; x < width - edge; ++x) {
            size_t i = static_cast<size_t>(y * width + x);
            if (plain[i] != face) {
                inkL = std::min(inkL, x), inkR = std::max(inkR, x);
                inkB = std::min(inkB, y), inkT = std::max(inkT, y);
            }
            if (plain[i] != focused[i]) {
                if (plain[i] != face && touched.empty()) touched = std::to_string(x) + "," + std::to_string(y);
                markL = std::min(markL, x), markR = std::max(markR, x);
                markB = std::min(markB, y), markT = std::max(markT, y);
            }
        }
    if (inkR < 0) return ::testing::AssertionFailure() << "no caption shows";
    if (markR < 0) return ::testing::AssertionFailure() << "no mark shows";
    if (!touched.empty()) return ::testing::AssertionFailure() << "the mark changed a pixel of the caption at " << touched;
    if (!(markL < inkL && markR > inkR && markB < inkB && markT > inkT))
        return ::testing::AssertionFailure() << "the mark (" << markL << ".." << markR << " x " << markB << ".." << markT
                                             << ") does not run round the caption (" << inkL << ".." << inkR << " x "
                                             << inkB << ".." << inkT << ")";
    return ::testing::AssertionSuccess();
}

} // namespace tbytest
