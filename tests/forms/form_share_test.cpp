// Two processes with a form each on one table: the change that one writes
// is reported to the other when it starts to edit the same record, and the
// other's edit never overwrites it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/errors.h"
#include "forms/form.h"
#include "tests/forms/filesource.h"
#include "tests/foundation/inputtest.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/testsupport.h"

using namespace formtest;

namespace {

std::string g_table;   // the shared table's file

long OpenFileSource(KVDATABASE*, const char*, KVRECORDSOURCE** out) {
    *out = new FileSource(g_table, {"Name", "City"});
    return 0;
}

class FormShareTest : public kvtest::InputTest {
protected:
    void SetUp() override {
        kvtest::InputTest::SetUp();
        g_table = dir.file("customers.txt");
        ASSERT_TRUE(tbytest::WriteFileBytes(g_table, "Alder Books|Boston\nBirchwood Crafts|Chicago\n"));
        SetRecordSourceOpener(OpenFileSource);
    }
    void TearDown() override {
        SetRecordSourceOpener(nullptr);
        kvtest::InputTest::TearDown();
    }
    // A form over the table, shown.
    KVFORM* OpenForm(KVFORMCTL** city) {
        KVFORM* form = nullptr;
        EXPECT_EQ(0, KVFORM::New(&form, "Customers", 0, nullptr));
        form->source.Str("Customers");
        KVFORMSECTION* detail = nullptr;
        KVFORMCTL* name = nullptr;
        EXPECT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 100));
        EXPECT_EQ(0, detail->AddEntry(&name, "Name", 10, 10, 200, 22, "Name", 0));
        EXPECT_EQ(0, detail->AddEntry(city, "City", 10, 40, 200, 22, "City", 0));
        EXPECT_EQ(0, form->Display()) << GetErrorText();
        Pump();
        return form;
    }
    void TypeAt(KVFORMCTL* c, const std::string& text) {
        c->FormWindow()->SetFocus();
        Pump();
        Key(VK_END);
        Type(text);
    }

    tbytest::TempDir dir;
    tbytest::BoxRecorder boxes;
};

} // namespace

TEST_F(FormShareTest, AnotherProcesssChangeIsReportedWhenThisOneEdits) {
    KVFORMCTL* city = nullptr;
    KVFORM* form = OpenForm(&city);
    // The other process opens its form on the same record, changes the city
    // and saves it.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        KVFORMCTL* theirCity = nullptr;
        KVFORM* theirs = OpenForm(&theirCity);
        TypeAt(theirCity, " Harbour");
        pm::SendMsg(theirs->hwnd, WM_COMMAND, pm::MPFromShorts(244, 0), 0);
        _exit(tbytest::ReadFileBytes(g_table).find("Boston Harbour") != std::string::npos && boxes.boxes.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status)) << "the other process's save did not land";

    // This process still shows the old value; its first change finds the
    // record changed and starts no edit.
    KVSTRING shown;
    city->FormWindow()->GetText(shown);
    EXPECT_STREQ("Boston", shown.Str());
    TypeAt(city, " North");
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(0u, boxes.boxes.front().text.find("Error locking current record.")) << boxes.boxes.front().text;
    EXPECT_NE(std::string::npos, boxes.boxes.front().text.find("changed or deleted by another user"));
    EXPECT_EQ(0, form->locked);
    pm::SendMsg(form->hwnd, WM_COMMAND, pm::MPFromShorts(244, 0), 0);
    EXPECT_NE(std::string::npos, tbytest::ReadFileBytes(g_table).find("Boston Harbour")) << "the other's change stands";
    pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
}
