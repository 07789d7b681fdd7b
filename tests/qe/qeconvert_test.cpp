// The library's hexadecimal conversions: two digits a byte, any length.
#include "platform/qe/qeconvert.h"

#include <gtest/gtest.h>

namespace {

TEST(QeHexTest, EncodeDecode) {
    struct {
        std::string bytes;
        const char* hex;
    } cases[] = {{"", ""}, {std::string("\x00", 1), "00"}, {"\x01\xab\xff", "01ABFF"}, {"AZ", "415A"}};
    for (auto& c : cases) {
        EXPECT_EQ(c.hex, qe::BytesToHex(c.bytes.data(), c.bytes.size()));
        std::string back;
        ASSERT_TRUE(qe::HexToBytes(c.hex, std::string(c.hex).size(), back));
        EXPECT_EQ(c.bytes, back);
    }
    std::string back;
    ASSERT_TRUE(qe::HexToBytes("abF", 3, back)) << "lower case, odd last digit ignored";
    EXPECT_EQ("\xab", back);
    EXPECT_FALSE(qe::HexToBytes("0G", 2, back));
    EXPECT_TRUE(back.empty());
}

} // namespace
