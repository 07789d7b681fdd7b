// Text goes to the clipboard and back under private formats named by the
// caller or as plain text, each format readable only under its own name.
#include <gtest/gtest.h>

#include <string>

#include "foundation/utility.h"
#include "platform/pm/clipboard.h"
#include "tests/foundation/windowtest.h"

namespace kvtest {
namespace {

using ClipboardTest = WindowTest;

TEST_F(ClipboardTest, TextIsPastedOnlyUnderTheFormatItWasCopiedWith) {
    // Claim: after each copy, only the format copied holds data (a copy
    // replaces the clipboard's contents); other names, never-registered
    // names and plain text report "No data on clipboard.".
    struct {
        const char* copyFormat;
        const char* text;
        const char* pasteFormat;
        const char* pasted;   // null: "No data on clipboard."
    } steps[] = {
        {"KVTABLE", "Orders\xFF" "DSN=QEDBF;\xFF", "KVTABLE", "Orders\xFF" "DSN=QEDBF;\xFF"},
        {nullptr, nullptr, "kvtable", "Orders\xFF" "DSN=QEDBF;\xFF"},   // atom names ignore case
        {nullptr, nullptr, "KVQUERY", nullptr},
        {nullptr, nullptr, nullptr, nullptr},                 // no plain text
        {nullptr, nullptr, "NEVERNAMED", nullptr},
        {nullptr, "plain words", nullptr, "plain words"},
        {nullptr, nullptr, "KVTABLE", nullptr},               // the text copy replaced it
        {"KVSORTROW", "", "KVSORTROW", ""},                   // an empty text is a zero byte
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (auto& s : steps) {
        if (s.text) {
            KVSTRING text(s.text);
            ASSERT_EQ(0, CopyToClipboard(text, s.copyFormat)) << GetErrorText();
        }
        ClearError();
        KVSTRING out("before");
        long rc = PasteFromClipboard(out, s.pasteFormat);
        std::string what = std::string("paste ") + (s.pasteFormat ? s.pasteFormat : "text");
        if (s.pasted) {
            EXPECT_EQ(0, rc) << what << ": " << GetErrorText();
            EXPECT_STREQ(s.pasted, out.Str()) << what;
        } else {
            EXPECT_EQ(ERROR_FREE_MESSAGE, rc) << what;
            EXPECT_STREQ("No data on clipboard.", GetErrorText()) << what;
            EXPECT_STREQ("before", out.Str()) << what << ": the value stays";
        }
    }
}

TEST_F(ClipboardTest, ACopyThatCannotReachTheClipboardFails) {
    // Claim: while the clipboard cannot be opened, a copy reports the window
    // system's error (so a cut does not delete what it could not copy) and
    // a paste finds no data.
    KVSTRING text("Customers");
    ASSERT_EQ(0, CopyToClipboard(text, "KVFORM"));
    ASSERT_TRUE(pm::OpenClipbrd(app.anchorBlock));
    EXPECT_EQ(static_cast<long>(PMERR_CLIPBOARD_OPEN), CopyToClipboard(text, "KVREPORT"));
    EXPECT_STRNE("", GetErrorText());
    KVSTRING out;
    EXPECT_EQ(ERROR_FREE_MESSAGE, PasteFromClipboard(out, "KVFORM"));
    EXPECT_STREQ("No data on clipboard.", GetErrorText());
    ASSERT_TRUE(pm::CloseClipbrd(app.anchorBlock));
    ClearError();
    EXPECT_EQ(ERROR_FREE_MESSAGE, PasteFromClipboard(out, "KVREPORT")) << "nothing was copied";
    EXPECT_EQ(0, PasteFromClipboard(out, "KVFORM")) << "the earlier copy is still there";
    EXPECT_STREQ("Customers", out.Str());
    std::string longName(300, 'n');
    EXPECT_NE(0, CopyToClipboard(text, longName.c_str())) << "a name the atom table refuses";
    ClearError();
}

} // namespace
} // namespace kvtest
