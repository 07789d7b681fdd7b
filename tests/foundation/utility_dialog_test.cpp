// Dialog items are read into values, and the input dialog asks for one value.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/utility.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/pminput.h"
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

// What the input dialog showed while the responder answered it.
struct Shown {
    ULONG id = 0;
    std::string title, prompt;
    HWND owner = 0;
    long limit = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0;
};

class UserInputTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_EQ(0, app.CreateChild(HWND_DESKTOP, "main client", WS_VISIBLE, 0, 0, 640, 480));
    }
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        WindowTest::TearDown();
    }
    // Answers the next dialog with answer(dialog) after noting what it shows.
    void Respond(std::function<void(HWND)> answer) {
        pm::SetDialogResponder([this, answer](HWND dlg, ULONG id) {
            shown.id = id;
            shown.title = pm::WindowText(dlg);
            shown.prompt = pm::QueryDlgItemText(dlg, DID_USERINPUT_PROMPT);
            shown.owner = pm::QueryWindow(dlg, QW_OWNER);
            shown.limit = static_cast<long>(
                pm::SendDlgItemMsg(dlg, DID_USERINPUT_VALUE, EM_QUERYTEXTLIMIT));
            SWP swp;
            pm::QueryWindowPos(dlg, &swp);
            shown.x = swp.x;
            shown.y = swp.y;
            shown.cx = swp.cx;
            shown.cy = swp.cy;
            answer(dlg);
        });
    }
    Shown shown;
};

// Answers: the text set into the entry, then OK or Cancel.
std::function<void(HWND)> Set(const char* text, ULONG button) {
    return [text, button](HWND dlg) {
        pm::SetDlgItemText(dlg, DID_USERINPUT_VALUE, text);
        pm::DismissDialog(dlg, button);
    };
}

// Answers by keys: the text typed into the entry, then one key.
std::function<void(HWND)> Type(const char* text, USHORT vk, uint32_t ch) {
    return [text, vk, ch](HWND) {
        pm::InjectText(text);
        pm::InjectKeyStroke(vk, ch);
    };
}

TEST_F(UserInputTest, AnswersComeBackTypedAsLiteralsAndCancelIsCanceledByUser) {
    // Claim: the dialog shows the title and the prompt with a ':' added when
    // it has none, centred on the screen, owned by the main client, limited
    // to the maximum length; OK gives the text as a literal (a number is
    // type 2, quoted text loses its quotes and is type 1, cut to the maximum
    // length); Cancel and Esc give 96 and leave the value alone.
    struct {
        const char* what;
        const char* prompt;
        long maxLength;
        std::function<void(HWND)> answer;
        const char* shownPrompt;
        long rc;
        const char* value;
        short type;
    } cases[] = {
        {"a number", "Start amount", 64, Set("12.5", DID_OK), "Start amount:", 0, "12.5", 2},
        {"a negative number", "Amount:", 64, Set("-3", DID_OK), "Amount:", 0, "-3", 2},
        {"a quoted text", "Amount:", 64, Set("'abc'", DID_OK), "Amount:", 0, "abc", 1},
        {"a text", "Customer name", 64, Set("Smith & Sons", DID_OK), "Customer name:", 0,
         "Smith & Sons", 1},
        {"a double-quoted text", "Name", 64, Set("\"O'Brien\"", DID_OK), "Name:", 0, "O'Brien", 1},
        {"an empty answer", "Name", 64, Set("", DID_OK), "Name:", 0, "", 1},
        {"a text beyond the limit", "Code", 5, Set("ABCDEFGH", DID_OK), "Code:", 0, "ABCDE", 1},
        {"characters, not bytes", "Town", 4, Set("K\xC3\xB6ln am Rhein", DID_OK), "Town:", 0,
         "K\xC3\xB6ln", 1},
        {"typed and Enter", "Year", 4, Type("199912", VK_NEWLINE, '\r'), "Year:", 0, "1999", 2},
        {"no prompt", nullptr, 10, Set("7", DID_OK), "", 0, "7", 2},
        {"Cancel", "Start amount", 64, Set("12.5", DID_CANCEL), "Start amount:", ERR_CANCELED,
         "unchanged", 0},
        {"Esc", "Start amount", 64, Type("99", VK_ESC, 0x1B), "Start amount:", ERR_CANCELED,
         "unchanged", 0},
    };
    for (auto& c : cases) {
        ClearError();
        shown = Shown{};
        Respond(c.answer);
        KVSTRING value("unchanged");
        short type = 0;
        long rc = GetUserInput("Enter Parameter Value", c.prompt, value, &type, c.maxLength);
        EXPECT_EQ(c.rc, rc) << c.what << ": " << GetErrorText();
        EXPECT_STREQ(c.value, value.Str()) << c.what;
        EXPECT_EQ(c.type, type) << c.what;
        EXPECT_EQ(DLG_USERINPUT, shown.id) << c.what;
        EXPECT_EQ("Enter Parameter Value", shown.title) << c.what;
        EXPECT_EQ(c.shownPrompt, shown.prompt) << c.what;
        EXPECT_EQ(app.hwnd, shown.owner) << c.what;
        EXPECT_EQ(c.maxLength, shown.limit) << c.what;
        EXPECT_EQ((640 - shown.cx) / 2, shown.x) << c.what << ": centred";
        EXPECT_EQ((480 - shown.cy) / 2, shown.y) << c.what << ": centred";
        if (c.rc == 0)
            EXPECT_LE(static_cast<unsigned long>(c.maxLength) + 1, value.Size()) << c.what;
        else
            EXPECT_STREQ("Canceled by user.", GetErrorText()) << c.what;
    }
    for (HWND h : pm::EnumChildren(HWND_DESKTOP))
        EXPECT_NE(DLG_USERINPUT, pm::QueryWindowId(h)) << "every dialog was destroyed";
}

TEST_F(UserInputTest, ADialogThatCannotBeMadeIsReported) {
    // Claim: when the dialog cannot be made (here its owner is gone), the
    // caller gets the free message and no dialog is left.
    ASSERT_EQ(0, app.Destroy());
    app.hwnd = 99999;
    KVSTRING value;
    short type = 0;
    EXPECT_EQ(ERROR_FREE_MESSAGE, GetUserInput("t", "p", value, &type, 10));
    EXPECT_STREQ("Error loading user input dialog.", GetErrorText());
    app.hwnd = 0;
    ClearError();
}

} // namespace
} // namespace kvtest
