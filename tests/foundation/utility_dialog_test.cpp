// Dialog items are read into values, and the input dialog asks for one value.
#include <gtest/gtest.h>

#include <string>

#include "foundation/utility.h"
#include "tests/foundation/windowtest.h"

namespace kvtest {
namespace {

using DialogTest = WindowTest;

TEST_F(DialogTest, ItemTextsAreReadGrowingTheBufferOnlyWhenSmaller) {
    // Claim: an item's text is read whole; a buffer that is large enough
    // keeps its size, a small one grows to length + 1; an empty item empties
    // the value; a missing item is the window system's error.
    ASSERT_TRUE(pm::RegisterClass(app.anchorBlock, "item", pm::DefWindowProc, 0, 1));
    LogWindow dialog("dialog", nullptr);
    ASSERT_EQ(0, dialog.CreateChild(HWND_DESKTOP, "", 0, 0, 0, 100, 100));
    const std::string longText(300, 'z');
    pm::CreateWindow(dialog.hwnd, "item", "Amount", 0, 0, 0, 10, 10, 0, HWND_TOP, 101);
    pm::CreateWindow(dialog.hwnd, "item", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 102);
    pm::CreateWindow(dialog.hwnd, "item", longText.c_str(), 0, 0, 0, 10, 10, 0, HWND_TOP, 103);
    struct {
        ULONG id;
        unsigned long sizeBefore;
        std::string text;
        unsigned long sizeAfter;
    } cases[] = {
        {101, 0, "Amount", 7},
        {101, 64, "Amount", 64},
        {102, 64, "", 64},
        {102, 0, "", 1},
        {103, 64, longText, 301},
    };
    for (auto& c : cases) {
        KVSTRING out("previous");
        out.Resize(c.sizeBefore);
        ASSERT_EQ(0, QueryDlgItemText(dialog.hwnd, c.id, out)) << c.id << ": " << GetErrorText();
        EXPECT_EQ(c.text, out.Str()) << c.id;
        EXPECT_EQ(c.sizeAfter, out.Size()) << c.id << " from a buffer of " << c.sizeBefore;
    }
    KVSTRING out("kept");
    EXPECT_EQ(static_cast<long>(PMERR_INVALID_HWND), QueryDlgItemText(dialog.hwnd, 999, out));
    EXPECT_STREQ("Invalid window handle.", GetErrorText());
    EXPECT_STREQ("kept", out.Str()) << "a failed read leaves the value";
}

} // namespace
} // namespace kvtest
