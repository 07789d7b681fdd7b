// Tests of the Print Setup dialog (106), driven through the dialog
// responder: the queue chosen from the spooler's list, the Default printer
// following the system's default queue, the margins as typed, Cancel giving
// back every setting, and the Print dialog's Setup button opening it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/errors.h"
#include "forms/print.h"
#include "platform/gpi/gpiprint.h"
#include "platform/pm/button.h"
#include "platform/pm/combobox.h"
#include "platform/pm/dialog.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "tests/foundation/inputtest.h"
#include "tests/support/testsupport.h"

namespace {

class PrintSetupTest : public kvtest::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        ClearError();
        setenv("TABULYST_USER_PROFILE", dir.file("user.ini").c_str(), 1);
        ASSERT_EQ(0, gpi::SetPdfQueueDirectory(dir.file("pdf")));
        ASSERT_EQ(0, settings.SetDefaults()) << GetErrorText();
        ASSERT_EQ(0, gpi::EnumPrintQueues(&queues));
    }
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        unsetenv("TABULYST_USER_PROFILE");
        InputTest::TearDown();
    }
    long PdfQueueIndex() const {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i].name == PDF_QUEUE_NAME) return static_cast<long>(i);
        return -1;
    }

    tbytest::TempDir dir;
    KVPRINT settings;
    std::vector<PRQINFO> queues;
};

// The list holds every queue in the spooler's order; choosing one makes it
// the queue with its details and job properties; OK keeps the margins as
// typed, a negative one as 0, and the Specific printer choice.
TEST_F(PrintSetupTest, AQueueChosenFromTheListAndTheMarginsAsTyped) {
    settings.queueName.Str("GONE");
    settings.description.SetNull();
    settings.jobProperties.clear();
    std::vector<std::string> listed;
    pm::SetDialogResponder([&](HWND dlg, ULONG id) {
        ASSERT_EQ(106u, id);
        HWND combo = pm::WindowFromID(dlg, 104);
        EXPECT_FALSE(pm::IsWindowEnabled(combo)) << "the Default printer leaves the list closed";
        pm::SendDlgItemMsg(dlg, 103, BM_CLICK);
        EXPECT_TRUE(pm::IsWindowEnabled(combo));
        const long n = static_cast<long>(pm::SendMsg(combo, LM_QUERYITEMCOUNT, 0, 0));
        for (long i = 0; i < n; ++i) {
            char text[260] = "";
            pm::SendMsg(combo, LM_QUERYITEMTEXT, pm::MPFromShorts(static_cast<int>(i), sizeof text),
                        pm::MPFromPtr(text));
            listed.push_back(text);
        }
        pm::SendMsg(combo, LM_SELECTITEM, pm::MPFromLong(PdfQueueIndex()), pm::MPFromLong(1));
        pm::SetDlgItemText(dlg, 105, "-0.5");
        pm::SetDlgItemText(dlg, 106, "wide");
        pm::SetDlgItemText(dlg, 107, "0.5");
        pm::SetDlgItemText(dlg, 108, "1.25");
        pm::DismissDialog(dlg, DID_OK);
    });
    ASSERT_EQ(0, settings.SetupDialog()) << GetErrorText();
    ASSERT_EQ(queues.size(), listed.size());
    for (size_t i = 0; i < queues.size(); ++i)
        EXPECT_EQ(queues[i].comment.empty() ? queues[i].name : queues[i].comment, listed[i]);
    EXPECT_STREQ(PDF_QUEUE_NAME, settings.queueName.Str());
    EXPECT_FALSE(settings.jobProperties.empty()) << "the chosen queue's job properties";
    EXPECT_FALSE(settings.driverName.IsNull());
    EXPECT_EQ(0, settings.defaultPrinter.Int());
    EXPECT_STREQ("0", settings.leftMargin.Str());
    EXPECT_STREQ("wide", settings.rightMargin.Str()) << "text without a number stays as typed";
    EXPECT_STREQ("0.5", settings.topMargin.Str());
    EXPECT_STREQ("1.25", settings.bottomMargin.Str());
}

// Choosing Default printer takes the system's default queue now, whatever
// the settings held; the button names it.
TEST_F(PrintSetupTest, TheDefaultPrinterFollowsTheSystemsDefaultQueue) {
    settings.defaultPrinter.Int(0);
    settings.queueName.Str("GONE");
    settings.jobProperties.clear();
    std::string buttonText, comboText;
    pm::SetDialogResponder([&](HWND dlg, ULONG) {
        EXPECT_TRUE(pm::IsWindowEnabled(pm::WindowFromID(dlg, 104)));
        pm::SendDlgItemMsg(dlg, 102, BM_CLICK);
        EXPECT_FALSE(pm::IsWindowEnabled(pm::WindowFromID(dlg, 104)));
        buttonText = pm::QueryDlgItemText(dlg, 102);
        comboText = pm::QueryDlgItemText(dlg, 104);
        pm::DismissDialog(dlg, DID_OK);
    });
    ASSERT_EQ(0, settings.SetupDialog()) << GetErrorText();
    std::string defaultQueue;
    ASSERT_EQ(0, gpi::QueryDefaultQueue(&defaultQueue));
    PRQINFO info;
    ASSERT_EQ(0, gpi::QueryPrintQueue(defaultQueue, &info));
    const std::string shown = info.comment.empty() ? info.name : info.comment;
    EXPECT_EQ(defaultQueue, settings.queueName.Str());
    EXPECT_EQ(1, settings.defaultPrinter.Int());
    EXPECT_FALSE(settings.jobProperties.empty());
    EXPECT_EQ("Default printer: " + shown, buttonText);
    EXPECT_EQ(shown, comboText);
}

// Cancel gives back every setting the dialog changed, queue included.
TEST_F(PrintSetupTest, CancelGivesBackEverySetting) {
    settings.defaultPrinter.Int(0);
    settings.queueName.Str("GONE");
    settings.leftMargin.Str("2");
    pm::SetDialogResponder([&](HWND dlg, ULONG) {
        pm::SendDlgItemMsg(dlg, 102, BM_CLICK);
        pm::SetDlgItemText(dlg, 105, "3");
        pm::DismissDialog(dlg, DID_CANCEL);
    });
    EXPECT_EQ(ERR_CANCELED, settings.SetupDialog());
    EXPECT_STREQ("GONE", settings.queueName.Str());
    EXPECT_EQ(0, settings.defaultPrinter.Int());
    EXPECT_STREQ("2", settings.leftMargin.Str());
}

// Setup... in the Print dialog opens Print Setup; the printer chosen there
// is what the Print dialog shows.
TEST_F(PrintSetupTest, ThePrintDialogsSetupOpensPrintSetup) {
    settings.queueName.Str("GONE");
    settings.description.Str("Gone printer");
    std::vector<ULONG> shown;
    std::string printer;
    pm::SetDialogResponder([&](HWND dlg, ULONG id) {
        shown.push_back(id);
        if (id == 107) {
            pm::SendDlgItemMsg(dlg, 109, BM_CLICK);
            printer = pm::QueryDlgItemText(dlg, 101);
            pm::DismissDialog(dlg, DID_OK);
        } else {
            pm::SendDlgItemMsg(dlg, 103, BM_CLICK);
            pm::SendDlgItemMsg(dlg, 104, LM_SELECTITEM, pm::MPFromLong(PdfQueueIndex()), pm::MPFromLong(1));
            pm::DismissDialog(dlg, DID_OK);
        }
    });
    ASSERT_EQ(0, settings.PrintDialog("Numbers")) << GetErrorText();
    EXPECT_EQ((std::vector<ULONG>{107, 106}), shown);
    EXPECT_STREQ(PDF_QUEUE_NAME, settings.queueName.Str());
    EXPECT_EQ(settings.description.IsNull() || !*settings.description.Str() ? PDF_QUEUE_NAME
                                                                             : settings.description.Str(),
              printer);
}

} // namespace
