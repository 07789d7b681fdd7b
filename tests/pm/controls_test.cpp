// What the standard controls share: font presentation parameters taken
// apart and applied, and text as characters.
#include "platform/pm/controls.h"

#include "platform/pm/pmpresparam.h"
#include "platform/pm/static.h"
#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

TEST(ControlsTest, FontPresentationParametersAreTakenApart) {
    // Claim: "points.face" with optional ".Bold" / ".Italic" gives the size,
    // the face and the styles; anything else is refused.
    struct Case {
        const char* text;
        bool ok;
        double points;
        const char* face;
        uint16_t selection;
    } cases[] = {
        {"8.Helv", true, 8, "Helv", 0},
        {"10.Tms Rmn", true, 10, "Tms Rmn", 0},
        {"12.Helv.Bold", true, 12, "Helv", FATTR_SEL_BOLD},
        {"12.Helv.Bold.Italic", true, 12, "Helv", FATTR_SEL_BOLD | FATTR_SEL_ITALIC},
        {"Helv", false, 0, "", 0},
        {".Helv", false, 0, "", 0},
        {"8.", false, 0, "", 0},
        {"0.Helv", false, 0, "", 0},
        {"8x.Helv", false, 0, "", 0},
        {"8.Bold", true, 8, "Bold", 0},
    };
    for (const Case& c : cases) {
        pm::PresFont f;
        EXPECT_EQ(c.ok, pm::ParsePresFont(c.text, &f)) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(c.points, f.points) << c.text;
        EXPECT_EQ(c.face, f.face) << c.text;
        EXPECT_EQ(c.selection, f.selection) << c.text;
    }
}

TEST(ControlsTest, TextAsCharacters) {
    // Claim: UTF-8 decodes to characters, a byte that starts no valid
    // character (stray, cut short, overlong, a surrogate) becomes U+FFFD, and
    // encoding gives valid UTF-8 back; case is ignored for A to Z only.
    EXPECT_EQ(U"Grüße €𝄞", pm::DecodeUtf8("Grüße €𝄞"));
    EXPECT_EQ(U"a\uFFFDb", pm::DecodeUtf8("a\xFF" "b"));
    EXPECT_EQ(U"\uFFFD", pm::DecodeUtf8("\xC3"));
    EXPECT_EQ(U"\uFFFD\uFFFD", pm::DecodeUtf8("\xC0\xAF"));
    EXPECT_EQ(U"\uFFFD\uFFFD\uFFFD", pm::DecodeUtf8("\xED\xA0\x80"));
    EXPECT_EQ("Grüße €𝄞", pm::EncodeUtf8(U"Grüße €𝄞"));
    EXPECT_EQ("\xEF\xBF\xBD", pm::EncodeUtf8(std::u32string(1, char32_t(0xD800))));
    EXPECT_EQ(0, pm::CompareNoCase("Orders", "ORDERS"));
    EXPECT_LT(pm::CompareNoCase("order", "Orders"), 0);
    EXPECT_NE(0, pm::CompareNoCase("ü", "Ü")) << "only A to Z fold";
    EXPECT_TRUE(pm::StartsWithNoCase("Order Items", "oRDER"));
    EXPECT_FALSE(pm::StartsWithNoCase("Or", "Order"));
}

class ControlFontTest : public ControlTest {};

TEST_F(ControlFontTest, TheFontFollowsThePresentationParameter) {
    // Claim: a control draws with the font of its presentation parameter or
    // its parent's, at that point size; a malformed one falls back to the
    // default font.
    auto lineHeight = [](HWND hwnd) { return pm::QueryControlFontMetrics(hwnd).lMaxBaselineExt; };
    HWND plain = Control(WC_STATIC, "x", SS_TEXT, 10, 10, 50, 20, 1);
    LONG standard = lineHeight(plain);
    EXPECT_GT(standard, 5);
    pm::SetPresParam(owner, PP_FONTNAMESIZE, 8, "24.Helv");
    EXPECT_GT(lineHeight(plain), standard * 2) << "inherited from the parent";
    pm::SetPresParam(plain, PP_FONTNAMESIZE, 9, "not font");
    EXPECT_EQ(standard, lineHeight(plain)) << "a malformed font falls back to the default";
}

} // namespace
} // namespace pmtest
