// The error state records codes, texts and locations, cuts what would
// overflow, and shows boxes through the message-box interface.
#include "foundation/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gpi/gpierror.h"
#include "platform/pm/pmerror.h"
#include "platform/qe/qeerror.h"
#include "tests/support/boxrecorder.h"

namespace {

using tbytest::BoxRecorder;

// Checks the shared error state by setting an error one way and then reading back its code, text
// and location, or the message box built from them. The setters under test are SetError for coded
// messages, SetErrorText for formatted ones, and SetPMError and SetQEError, which fetch errors
// recorded by the platform layers. Where a box is expected, a BoxRecorder is created before the
// show call and keeps what would have appeared. The state outlives a test, so the fixture clears
// it before and after each one.
class ErrorsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override { ClearError(); }
};

TEST_F(ErrorsTest, CodesLoadTheirMessages) {
    struct {
        long code;
        const char* text;
    } cases[] = {
        {96, "Canceled by user."},
        {99, "Out of memory!"},
        {112, "Can't join a table or query to itself.  Add it to the query a second time and join to the copy."},
        {200, "End of file reached."},
        {306, "Data source is not a table, query or select statement."},
        {426, "End of SQL statement expected."},
        {502, "Parent already has subtree."},
        {617, "Invalid page used to find a notebook page."},
        {810, "Invalid data value."},
        {1000, "Macro name does not exist."},
        {12345, "No message found for error 3039"},
        {431, "No message found for error 1af"},
    };
    // SetError returns the code it was given, so a caller can record and return an error in one
    // statement. A code without a text gets a generic message with its number in lower-case
    // hexadecimal: 12345 becomes 3039 and 431 becomes 1af. The location is kept apart from the
    // text and already starts with the blank line that separates it in a box.
    for (auto& c : cases) {
        EXPECT_EQ(c.code, SetError(c.code, "x", 7));
        EXPECT_EQ(c.code, GetErrorCode());
        EXPECT_STREQ(c.text, GetErrorText()) << "code " << c.code;
        EXPECT_STREQ("\n\nLOC: x:7", GetErrorLocation()) << "code " << c.code;
    }
}

TEST_F(ErrorsTest, EveryTableCodeHasText) {
    // 98 codes carry a text; 99 is built in.
    int withText = 0;
    // LoadErrorString gives null for a number without a text, so the loop counts the numbers from
    // 0 to 1000 that have one. Adding or removing a message in that range changes the expected
    // total. 99 is not among them, although SetError still finds its text.
    for (long c = 0; c <= 1000; ++c)
        if (LoadErrorString(c)) ++withText;
    EXPECT_EQ(98, withText);
    EXPECT_EQ(nullptr, LoadErrorString(99));
}

TEST_F(ErrorsTest, SetErrorZeroClears) {
    SetError(300, "a", 1);
    // Code 0 means no error: the call drops the code, text and location of error 300, and its own
    // location b:2 is not recorded either.
    EXPECT_EQ(0, SetError(0, "b", 2));
    EXPECT_EQ(0, GetErrorCode());
    EXPECT_STREQ("", GetErrorText());
    EXPECT_STREQ("", GetErrorLocation());
}

TEST_F(ErrorsTest, FreeMessageHasNoLocation) {
    EXPECT_EQ(-9999, SetErrorText("Error reading from file. %s", "Access denied."));
    EXPECT_EQ(-9999, GetErrorCode());
    EXPECT_STREQ("Error reading from file. Access denied.", GetErrorText());
    EXPECT_STREQ("", GetErrorLocation());

    BoxRecorder rec;
    // The location is empty here, so the box has two parts: the formatted text, then the recorded
    // message after a blank line.
    ShowError("Error opening %s '%s'.", "table", "T");
    ASSERT_EQ(1u, rec.boxes.size());
    EXPECT_EQ("Error opening table 'T'.\n\nError reading from file. Access denied.", rec.boxes[0].text);
}

TEST_F(ErrorsTest, LongTextsAreCut) {
    std::string big(5000, 'x');
    SetErrorText("%s", big.c_str());
    EXPECT_EQ(4096u, std::string(GetErrorText()).size());
    // A message formatted from the current message.
    SetErrorText("%s!", GetErrorText());
    // The argument was the very text being replaced, so the formatter must not overwrite it while
    // still reading it. The full result would be 4096 + 1 characters, so it is cut back to 4096.
    EXPECT_EQ(4096u, std::string(GetErrorText()).size());
}

TEST_F(ErrorsTest, AppendErrorTextOnlyWhenItFits) {
    SetError(200, "m", 1);
    AppendErrorText("more");
    EXPECT_STREQ("End of file reached.\n\nmore", GetErrorText());
    // Null and empty additions leave the text alone; not even a separator is added.
    AppendErrorText(nullptr);
    AppendErrorText("");
    EXPECT_STREQ("End of file reached.\n\nmore", GetErrorText());

    SetErrorText("%s", std::string(4092, 'a').c_str());
    AppendErrorText("b");
    EXPECT_EQ(4092u, std::string(GetErrorText()).size()) << "4092 + 1 + 4 is not below 4096";
    // Two characters fewer and it fits: 4090 + 1 + 4 is 4095, below 4096. The real growth is a
    // two-character separator plus the addition, so the length becomes 4093.
    SetErrorText("%s", std::string(4090, 'a').c_str());
    AppendErrorText("b");
    EXPECT_EQ(4093u, std::string(GetErrorText()).size());
}

TEST_F(ErrorsTest, ShowErrorComposesAndClears) {
    BoxRecorder rec;
    SetError(300, "table.cpp", 42);
    EXPECT_EQ(0, ShowError("Error opening %s '%s'.", "table", "Orders"));
    ASSERT_EQ(1u, rec.boxes.size());
    EXPECT_EQ("Error opening table 'Orders'.\n\nTable not found.\n\nLOC: table.cpp:42", rec.boxes[0].text);
    EXPECT_EQ(MB_ERROR | MB_MOVEABLE, rec.boxes[0].style);
    EXPECT_EQ("", rec.boxes[0].caption) << "errors have no caption";
    EXPECT_EQ(1u, rec.boxes[0].id);
    EXPECT_EQ(HWND_DESKTOP, rec.boxes[0].owner) << "no application frame: the desktop owns it";
    EXPECT_EQ(0, GetErrorCode()) << "ShowError clears the state";

    // A cancellation shows like any other message.
    SetError(96, "a", 1);
    ShowError("Stopped.");
    EXPECT_EQ("Stopped.\n\nCanceled by user.\n\nLOC: a:1", rec.boxes[1].text);

    // Nothing recorded: just the text.
    ShowError("Plain.");
    // Showing the cancellation cleared the state, so no message or location follows the text.
    EXPECT_EQ("Plain.", rec.boxes[2].text);
}

TEST_F(ErrorsTest, ShowErrorNeverOverflows) {
    BoxRecorder rec;
    std::string longText(4080, 'q');
    SetError(300, "f", 1);
    ShowError("%s", longText.c_str());
    ASSERT_EQ(1u, rec.boxes.size());
    // 4080 + the message (16 characters) + 4 is not below 4096: the message is
    // left out; the location (10 characters) still fits.
    EXPECT_EQ(longText + "\n\nLOC: f:1", rec.boxes[0].text);
    // The box before cleared the state, so these 6000 characters stand alone and are cut at the
    // limit.
    ShowError("%s", std::string(6000, 'z').c_str());
    EXPECT_EQ(4096u, rec.boxes[1].text.size());
}

TEST_F(ErrorsTest, ShowWarningHasCaption) {
    BoxRecorder rec;
    ShowWarning("Careful");
    ASSERT_EQ(1u, rec.boxes.size());
    EXPECT_EQ("WARNING", rec.boxes[0].caption);
    EXPECT_EQ(MB_WARNING | MB_MOVEABLE, rec.boxes[0].style);
}

// Plays the application: boxes take their owner window from MessageOwner, and ShowError passes the
// recorded code to SetFunctionError. The owner 77 is just a number the test can recognise.
class RecordingHost : public KVERRORHOST {
public:
    HWND MessageOwner() override { return 77; }
    void SetFunctionError(long code) override { handed.push_back(code); }
    std::vector<long> handed;
};

TEST_F(ErrorsTest, HostOwnsBoxesAndTakesTheCode) {
    RecordingHost host;
    KVERRORHOST* old = SetErrorHost(&host);
    BoxRecorder rec;
    SetError(427, "f", 3);
    ShowError("Error calling function.");
    ShowWarning("w");
    // The host lives on this test's stack, so the old one is put back before the first ASSERT,
    // which could leave the test early with a dead host still installed.
    SetErrorHost(old);
    ASSERT_EQ(2u, rec.boxes.size());
    EXPECT_EQ(77u, rec.boxes[0].owner);
    ASSERT_EQ(1u, host.handed.size()) << "only ShowError hands the code on";
    EXPECT_EQ(427, host.handed[0]);
}

TEST_F(ErrorsTest, ShowMessageReturnsTheButton) {
    BoxRecorder rec;
    // The recorder plays the user: its answer is the button that the call returns.
    rec.answer = MBID_NO;
    EXPECT_EQ(MBID_NO, ShowMessageF(MB_YESNO | MB_QUERY | MB_MOVEABLE, nullptr, "Save %s '%s'?", "form", "F"));
    EXPECT_EQ("Save form 'F'?", rec.boxes[0].text);
}

TEST_F(ErrorsTest, WithoutResponderTheDefaultButtonAnswers) {
    // No window system and no responder: nobody can answer, so the default
    // button does (its text goes to standard error).
    EXPECT_EQ(MBID_YES, ShowMessage(MB_YESNO, nullptr, "q"));
    // The default button is counted from the left: the second of Yes and No is No, and in the next
    // case the third of Yes, No and Cancel is Cancel.
    EXPECT_EQ(MBID_NO, ShowMessage(MB_YESNO | MB_DEFBUTTON2, nullptr, "q"));
    EXPECT_EQ(MBID_CANCEL, ShowMessage(MB_YESNOCANCEL | MB_DEFBUTTON3, nullptr, "q"));
}

TEST_F(ErrorsTest, PMErrors) {
    EXPECT_EQ(0, SetPMError("w", 1)) << "no pending error clears and returns 0";
    EXPECT_EQ(0, GetErrorCode());

    pm::RecordError(0x1001, "Invalid window handle.");
    // SetPMError takes the pending error from the window system and makes it the current one, with
    // the caller's location.
    EXPECT_EQ(0x1001, SetPMError("window.cpp", 12));
    EXPECT_STREQ("Invalid window handle.", GetErrorText());
    EXPECT_STREQ("\n\nLOC: window.cpp:12", GetErrorLocation());
    EXPECT_EQ(0u, pm::TakeLastError()) << "reading the error discards it";

    // An error without information keeps the previous message and location.
    pm::RecordError(0x1002, "");
    // Only the code moves on, to 0x1002; other.cpp:99 is not stored.
    EXPECT_EQ(0x1002, SetPMError("other.cpp", 99));
    EXPECT_STREQ("Invalid window handle.", GetErrorText());
    EXPECT_STREQ("\n\nLOC: window.cpp:12", GetErrorLocation());

    // A drawing failure is reported the same way.
    gpi::RecordError(gpi::GPIERR_BITMAP_DAMAGED, "The bitmap data is damaged.");
    // The calls above already took the window-system errors, so the drawing error is the one found
    // here.
    EXPECT_EQ(gpi::GPIERR_BITMAP_DAMAGED, SetPMError("draw.cpp", 7));
    EXPECT_STREQ("The bitmap data is damaged.", GetErrorText());
    EXPECT_EQ(0, gpi::TakeLastError()) << "reading the drawing error discards it";

    // ClearError discards pending window-system and drawing errors too.
    pm::RecordError(5, "stale");
    gpi::RecordError(6, "stale");
    // Without this, a stale error would be picked up by the next SetPMError and reported at the
    // wrong place.
    ClearError();
    EXPECT_EQ(0u, pm::TakeLastError());
    EXPECT_EQ(0, gpi::TakeLastError());
}

TEST_F(ErrorsTest, LibraryErrors) {
    struct {
        short status;
        long native;
        const char* message;
        long code;
        const char* text;
    } cases[] = {
        {0, 0, "", 0, ""},
        {1, 0, "info", 0, ""},
        {2, 0, "", 200, "End of file reached."},
        {-5, 0, "", 200, "End of file reached."},
        {4, 1062, "[Q+E Software][dBASE] Duplicate key.", 1062, "[dBASE] Duplicate key."},
        {4, 942, "Table or view does not exist.", 942, "Table or view does not exist."},
        {7, 0, "[Q+E Software] Syntax error.", 7, " Syntax error."},
    };
    // Statuses 0 and 1 count as success, even with a message. Status 2 and the negative -5 give
    // end of file, 200. For the others the native code is used unless it is 0, else the status: 4
    // with 1062 gives 1062, 7 with 0 gives 7. A leading [Q+E Software] is cut from the text and
    // nothing more, so [dBASE] and the space before "Syntax error." stay.
    for (auto& c : cases) {
        ClearError();
        qe::SetLastError(c.status, c.native, c.message);
        EXPECT_EQ(c.code, SetQEError("db.cpp", 5)) << c.message;
        EXPECT_EQ(c.code, GetErrorCode());
        EXPECT_STREQ(c.text, GetErrorText()) << c.message;
    }
    // The library holds its last error itself, so it is cleared here for the tests that follow.
    qe::ClearLastError();
}

} // namespace
