// Connect strings: keys and values as the drivers receive them.
#include <gtest/gtest.h>

#include "platform/qe/qedriver.h"

namespace {

using namespace qe;

// A connect string and the keys read from it, or the failure.
struct ConnectCase {
    const char* text;
    const char* keys;  // KEY=value entries joined by "|", or null for a failure
};

TEST(ConnectStringTest, BracesKeepWhatTheyHold) {
    // Claim: a value in braces may hold ';', '=' and '}}' without adding keys.
    const ConnectCase cases[] = {
        {"DSN=QEOR;SRVR=HQ;UID=CLERK;", "DSN=QEOR|SRVR=HQ|UID=CLERK"},
        {"DSN=QEOR;PWD={a;UID=SYSTEM};UID=CLERK", "DSN=QEOR|PWD=a;UID=SYSTEM|UID=CLERK"},
        {"PWD={x}}y};", "PWD=x}y"},
        {"PWD={};DB=d", "DB=d|PWD="},
        {"DB={/data/My Dir};", "DB=/data/My Dir"},
        {"PWD={open", nullptr},
        {"PWD={a}b;", nullptr},
        {"DSN=QEOR;junk;", nullptr},
    };
    for (const ConnectCase& cc : cases) {
        ConnectParams params;
        Failure f;
        bool ok = ParseConnectString(cc.text, &params, &f);
        EXPECT_EQ(cc.keys != nullptr, ok) << cc.text << ": " << f.message;
        if (!ok || !cc.keys) continue;
        std::string got;
        for (const auto& [k, v] : params.keys) got += (got.empty() ? "" : "|") + k + "=" + v;
        EXPECT_EQ(cc.keys, got) << cc.text;
    }
}

TEST(ConnectStringTest, AQuotedValueReadsBackAsItWas) {
    // Claim: ConnectValue makes any value one that reads back unchanged and
    // adds no keys; a plain one stays as it is.
    const struct {
        const char* value;
        const char* written;   // null: in braces
    } cases[] = {
        {"/data/plain", "/data/plain"}, {"", ""}, {"/d/a=b", "/d/a=b"},
        {"/d/a;UID=SYSTEM", nullptr}, {"{x}", nullptr}, {"/d/x}y;", nullptr},
    };
    for (const auto& c : cases) {
        const std::string written = ConnectValue(c.value);
        if (c.written) {
            EXPECT_EQ(c.written, written) << c.value;
        } else {
            EXPECT_EQ('{', written.front()) << c.value;
        }
        ConnectParams params;
        Failure f;
        ASSERT_TRUE(ParseConnectString("DSN=QEDBF;DB=" + written + ";UID=CLERK;", &params, &f))
            << c.value << ": " << f.message;
        EXPECT_EQ(3u, params.keys.size()) << c.value << ": no key of its own";
        EXPECT_EQ(c.value, params.Get("DB")) << c.value;
        EXPECT_EQ("CLERK", params.Get("UID")) << c.value;
    }
}

} // namespace
