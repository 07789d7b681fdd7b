// Tests of forms and reports in the application file: saving, the object
// store's commands on their records, the kinds' Open, Design and Print
// through stand-in windows, the design lock across processes, subforms,
// print settings and the sample application's forms.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "forms/form.h"
#include "platform/gpi/gpiprint.h"
#include "shell/database.h"
#include "shell/sample.h"
#include "tests/forms/formfixture.h"
#include "tests/shell/database_fixture.h"

using namespace formtest;

namespace {

// Windows that note what they were given; each keeps the form (and deletes
// it) when it accepts it, as a real window does.
class StandInViews : public KVFORMVIEWS {
public:
    ~StandInViews() override { Release(); }
    // Deletes the forms the windows took.
    void Release() {
        for (KVFORM* f : kept) delete f;
        kept.clear();
    }
    long Display(KVFORM* form) override { return Take("display", form); }
    long Preview(KVFORM* form) override { return Take("preview", form); }
    long Print(KVFORM* form, long ask) override {
        log.push_back(std::string("print ") + form->GetName() + (ask ? " asking" : ""));
        return refuse ? SetErrorText("no printer") : 0;
    }
    long CreateDesigner(KVFORM* form) override { return Take("design", form); }

    std::vector<std::string> log;
    std::vector<KVFORM*> kept;
    bool refuse = false;

private:
    long Take(const char* what, KVFORM* form) {
        log.push_back(std::string(what) + " " + form->GetName());
        if (refuse) return SetErrorText("no window");
        kept.push_back(form);
        return 0;
    }
};

class FormKindTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        dbtest::DatabaseTest::SetUp();
        InstallFormKinds();
        SetFormViews(&views);
        // A private printer profile whose default queue is the PDF queue.
        gpi::SetDefaultQueue(PDF_QUEUE_NAME);
    }
    void TearDown() override {
        SetFormViews(nullptr);
        RemoveFormKinds();
        views.Release();
        dbtest::DatabaseTest::TearDown();
    }
    // Stores a new form or report built by build and gives its record.
    std::string Store(const char* name, long isReport, const std::function<void(KVFORM*)>& build = nullptr) {
        KVFORM* made = nullptr;
        EXPECT_EQ(0, KVFORM::New(&made, name, isReport, db)) << GetErrorText();
        std::unique_ptr<KVFORM> form(made);
        KVFORMSECTION* detail = nullptr;
        EXPECT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 100));
        if (build) build(form.get());
        EXPECT_EQ(0, form->Save()) << GetErrorText();
        KVSTRING record;
        EXPECT_EQ(0, form->WriteDefinition(record));
        return record.Str();
    }
    static void WithSubform(KVFORM* form, const char* subformName) {
        KVFORMSECTION* detail = form->sections.At(0);
        KVFORMCTL* c = nullptr;
        ASSERT_EQ(0, detail->AddSubform(&c, "Sub", 0, 0, 100, 50));
        c->source.Str(subformName);
    }

    tbytest::ScopedEnv profile{"TABULYST_USER_PROFILE", dir.file("user.ini").c_str()};
    StandInViews views;
};

} // namespace

// Save inserts a record the first time and rewrites it afterwards; what is
// stored loads back as written.
TEST_F(FormKindTest, SaveInsertsThenRewritesTheRecord) {
    KVFORM* made = nullptr;
    ASSERT_EQ(0, KVFORM::New(&made, "", 0, db));
    std::unique_ptr<KVFORM> form(made);
    EXPECT_STREQ("Form1", form->GetName()) << "a default name of the kind";
    EXPECT_TRUE(form->title.IsNull()) << "a default name leaves the Title empty";
    ASSERT_EQ(0, form->Save()) << GetErrorText();
    const long first = form->GetRecNum();
    EXPECT_NE(0, first);
    form->description.Str("changed");
    ASSERT_EQ(0, form->Save()) << GetErrorText();
    EXPECT_EQ(std::vector<std::string>{"Form1"}, Names(OBJECT_FORM)) << "rewritten, not stored twice";
    KVFORM* again = nullptr;
    ASSERT_EQ(0, LoadFormObject(db, OBJECT_FORM, "form1", &again)) << GetErrorText();
    std::unique_ptr<KVFORM> loaded(again);
    EXPECT_STREQ("changed", loaded->description.Str());
    EXPECT_EQ(form->GetRecNum(), loaded->GetRecNum());
    KVFORM* second = nullptr;
    ASSERT_EQ(0, KVFORM::New(&second, "", 1, db));
    EXPECT_STREQ("Report1", second->GetName());
    delete second;
}

// Copy, paste, rename and delete work on the records the form module
// writes; a pasted text that is no sound form is refused and stores nothing.
TEST_F(FormKindTest, StoreCommandsWorkOnFormRecords) {
    const std::string record = Store("Customers", 0, [](KVFORM* f) { f->source.Str("Customers"); });
    ASSERT_EQ(0, db->CopyObject(OBJECT_FORM, "Customers")) << GetErrorText();
    AnswerNames({"Customers copy"});
    ASSERT_EQ(0, db->PasteObject(OBJECT_FORM)) << GetErrorText();
    KVFORM* copy = nullptr;
    ASSERT_EQ(0, LoadFormObject(db, OBJECT_FORM, "Customers copy", &copy)) << GetErrorText();
    EXPECT_STREQ("Customers", copy->source.Str());
    delete copy;

    ASSERT_EQ(0, db->RenameObject(OBJECT_FORM, "Customers copy", "Clients")) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{"Clients", "Customers"}), Names(OBJECT_FORM));
    ASSERT_EQ(0, db->DeleteObject(OBJECT_FORM, "Clients", 0)) << GetErrorText();
    EXPECT_EQ(std::vector<std::string>{"Customers"}, Names(OBJECT_FORM));

    // Damaged text on the clipboard under the form format.
    KVSTRING damaged((FormFields("X") + Section("4", "99")).c_str());
    ASSERT_EQ(0, CopyToClipboard(damaged, OBJECT_CLIPBOARD_FORMATS[OBJECT_FORM]));
    AnswerNames({"Pasted"});
    ClearError();
    EXPECT_EQ(ERR_INVALID_DATA_VALUE, db->PasteObject(OBJECT_FORM));
    EXPECT_NE(std::string::npos, std::string(GetErrorText()).find("announces 99 controls")) << GetErrorText();
    EXPECT_EQ(std::vector<std::string>{"Customers"}, Names(OBJECT_FORM));
}

// Open loads the stored object with its subforms and hands it to the form
// view (reports to the preview); a damaged record opens nothing; without
// windows the command says so.
TEST_F(FormKindTest, OpenLoadsTheObjectWithItsSubformsForItsWindow) {
    Store("Orders sub", 0);
    Store("Customers", 0, [](KVFORM* f) { WithSubform(f, "Orders sub"); });
    Store("Sales", 1);
    ASSERT_EQ(0, ObjectKind(OBJECT_FORM)->Open(db, "customers")) << GetErrorText();
    ASSERT_EQ(1u, views.kept.size());
    KVFORM* shown = views.kept[0];
    KVFORMCTL* sub = nullptr;
    ASSERT_EQ(0, shown->FindControl(&sub, "Sub"));
    ASSERT_NE(nullptr, sub->subform) << "the subform is loaded with its parent";
    EXPECT_STREQ("Orders sub", sub->subform->GetName());
    EXPECT_EQ(shown, sub->subform->parentForm);
    ASSERT_EQ(0, ObjectKind(OBJECT_REPORT)->Open(db, "Sales")) << GetErrorText();
    ASSERT_EQ(0, ObjectKind(OBJECT_REPORT)->Print(db, "Sales", 1)) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{"display Customers", "preview Sales", "print Sales asking"}), views.log);

    // A damaged stored record: the store's own text, not the window's.
    KVSTRING bad((FormFields("Broken") + Section("9", "0")).c_str());
    KVNUMBER number;
    ASSERT_EQ(0, db->InsertObject(number, OBJECT_FORM, bad));
    views.log.clear();
    EXPECT_EQ(ERR_INVALID_SECTION_TYPE, ObjectKind(OBJECT_FORM)->Open(db, "Broken"));
    EXPECT_NE(std::string::npos, std::string(GetErrorText()).find("form 'Broken' is damaged")) << GetErrorText();
    EXPECT_TRUE(views.log.empty()) << "nothing reached a window";

    SetFormViews(nullptr);
    EXPECT_EQ(-9999, ObjectKind(OBJECT_FORM)->Open(db, "Customers"));
    EXPECT_STREQ("Form windows are not available in this version.", GetErrorText());
}

// Design takes the shared design lock on the record, so the record cannot
// be renamed or saved by anyone else while the designer is open; when the
// designer cannot be made the lock goes again.
TEST_F(FormKindTest, DesignHoldsTheRecordAndGivesItBackOnFailure) {
    Store("Customers", 0);
    views.refuse = true;
    EXPECT_NE(0, ObjectKind(OBJECT_FORM)->Design(db, "Customers"));
    ASSERT_EQ(0, db->RenameObject(OBJECT_FORM, "Customers", "Clients")) << "unlocked after the failure: " << GetErrorText();

    views.refuse = false;
    ASSERT_EQ(0, ObjectKind(OBJECT_FORM)->Design(db, "Clients")) << GetErrorText();
    ASSERT_EQ(1u, views.kept.size());
    EXPECT_EQ(1, views.kept[0]->designLocked);
    ClearError();
    EXPECT_NE(0, db->RenameObject(OBJECT_FORM, "Clients", "Other")) << "the designer keeps its record";

    // Another process cannot save the form while this one designs it.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        KVDATABASE* other = nullptr;
        if (KVDATABASE::Open(&other, path.c_str()) != 0) _exit(2);
        KVFORM* form = nullptr;
        int status = LoadFormObject(other, OBJECT_FORM, "Clients", &form) != 0 ? 3 : (form->Save() == 0 ? 1 : 0);
        delete form;
        other->file.Close();
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: the other process saved over the designer; 2, 3: it could not read";
    // DesignNew makes a new object with the proposed source in the designer
    // (Blank in the New Report dialog).
    pm::SetDialogResponder([](HWND dlg, ULONG id) {
        if (id == DLG_NEWFORM)
            pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_NEWFORM_BLANK, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    ASSERT_EQ(0, ObjectKind(OBJECT_REPORT)->DesignNew(db, "Orders")) << GetErrorText();
    EXPECT_STREQ("Orders", views.kept.back()->source.Str());
    EXPECT_EQ(OBJECT_REPORT, views.kept.back()->GetType());
}

// Subforms that name a missing form or the form itself (directly or further
// up) are skipped; others load at every level.
TEST_F(FormKindTest, SubformsLoadRecursivelyAndSkipWhatCannotLoad) {
    Store("Lines", 0);
    Store("Orders", 0, [](KVFORM* f) { WithSubform(f, "Lines"); });
    Store("Loop", 0, [](KVFORM* f) { WithSubform(f, "Loop"); });
    Store("Ring A", 0, [](KVFORM* f) { WithSubform(f, "Ring B"); });
    Store("Ring B", 0, [](KVFORM* f) { WithSubform(f, "Ring A"); });
    Store("Customers", 0, [](KVFORM* f) { WithSubform(f, "Orders"); });
    Store("Lost", 0, [](KVFORM* f) { WithSubform(f, "No such form"); });

    auto loaded = [&](const char* name) {
        KVFORM* form = nullptr;
        EXPECT_EQ(0, LoadFormObject(db, OBJECT_FORM, name, &form)) << GetErrorText();
        EXPECT_EQ(0, form->LoadSubforms());
        return std::unique_ptr<KVFORM>(form);
    };
    auto depth = [](KVFORM* form) {
        int n = 0;
        for (KVFORM* f = form; f; ++n) {
            KVFORMCTL* sub = nullptr;
            f = f->FindControl(&sub, "Sub") == 0 ? sub->subform : nullptr;
            ClearError();
        }
        return n;
    };
    EXPECT_EQ(3, depth(loaded("Customers").get())) << "Customers, Orders, Lines";
    EXPECT_EQ(1, depth(loaded("Loop").get())) << "a form never contains itself";
    EXPECT_EQ(2, depth(loaded("Ring A").get())) << "Ring A, Ring B, and not Ring A again";
    EXPECT_EQ(1, depth(loaded("Lost").get()));
    EXPECT_EQ(0, GetErrorCode()) << "a subform that cannot load leaves no error";
}

// A new report has the default print settings, stored in fields 68 to 74;
// one whose queue is gone loads with the defaults again.
TEST_F(FormKindTest, ReportsCarryDefaultPrintSettings) {
    const std::vector<std::string> f = Split(Store("Sales", 1));
    EXPECT_EQ("1", f[67]);
    EXPECT_EQ(PDF_QUEUE_NAME, f[68]);
    EXPECT_FALSE(f[69].empty()) << "the queue's job properties";
    EXPECT_EQ((std::vector<std::string>{"1", "1", "1", "1"}), std::vector<std::string>(f.begin() + 70, f.begin() + 74));

    std::vector<std::string> gone = f;
    gone[67] = "0";
    gone[68] = "NO_SUCH_QUEUE";
    gone[70] = "2.5";
    std::string text;
    for (const std::string& one : gone) text += one + "\xFF";
    KVFORM* report = nullptr;
    ASSERT_EQ(0, KVFORM::Load(&report, 1, KVSTRING(text.c_str()), db)) << GetErrorText();
    EXPECT_STREQ(PDF_QUEUE_NAME, report->print.queueName.Str());
    EXPECT_STREQ("1", report->print.leftMargin.Str());
    EXPECT_EQ(1, report->print.defaultPrinter.Int());
    delete report;

    gone[68] = PDF_QUEUE_NAME;
    text.clear();
    for (const std::string& one : gone) text += one + "\xFF";
    ASSERT_EQ(0, KVFORM::Load(&report, 1, KVSTRING(text.c_str()), db)) << GetErrorText();
    EXPECT_STREQ("2.5", report->print.leftMargin.Str()) << "a queue that exists keeps the stored settings";
    EXPECT_FALSE(report->print.driverName.IsNull()) << "its details read from the spooler";
    delete report;
}

// The sample application holds the Customers form with one control of every
// kind and its orders in a linked subform, and the grouped report.
TEST(FormSampleTest, TheSampleHoldsItsFormsAndReport) {
    ClearError();
    tbytest::DataSourceHome home;
    tbytest::ScopedEnv profile("TABULYST_USER_PROFILE", home.file("user.ini").c_str());
    gpi::SetDefaultQueue(PDF_QUEUE_NAME);
    SetSampleObjectMaker(AddSampleForms);
    KVSTRING path;
    const long made = CreateSampleApplication(home.file("sample").c_str(), path);
    SetSampleObjectMaker(nullptr);
    ASSERT_EQ(0, made) << GetErrorText();
    KVDATABASE* db = nullptr;
    ASSERT_EQ(0, KVDATABASE::Open(&db, path.Str())) << GetErrorText();

    KVFORM* form = nullptr;
    ASSERT_EQ(0, LoadFormObject(db, OBJECT_FORM, "Customers", &form)) << GetErrorText();
    std::unique_ptr<KVFORM> customers(form);
    EXPECT_STREQ("Customers", customers->source.Str());
    ASSERT_EQ(0, customers->LoadSubforms());
    std::vector<long> kinds;
    for (KVGLISTITEM* s = customers->sections.First(); s; s = s->next)
        for (KVGLISTITEM* c = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); c; c = c->next)
            kinds.push_back(KVLIST<KVFORMCTL>::DataOf(c)->Type());
    for (long k : CONTROL_KINDS)
        EXPECT_NE(kinds.end(), std::find(kinds.begin(), kinds.end(), k)) << "a control of kind " << k;
    KVFORMCTL* orders = nullptr;
    ASSERT_EQ(0, customers->FindControl(&orders, "Orders"));
    ASSERT_NE(nullptr, orders->subform);
    EXPECT_STREQ("Orders", orders->subform->source.Str());
    EXPECT_STREQ("CustomerID", orders->subformLinkFields.Str());
    EXPECT_STREQ("CustomerID", orders->formLinkFields.Str());

    ASSERT_EQ(0, LoadFormObject(db, OBJECT_REPORT, "Orders by customer", &form)) << GetErrorText();
    std::unique_ptr<KVFORM> report(form);
    KVFORMSECTION *group = nullptr, *footer = nullptr;
    ASSERT_EQ(0, report->GetSection(&group, SECTION_GROUPHEADER));
    ASSERT_EQ(0, report->GetSection(&footer, SECTION_GROUPFOOTER));
    EXPECT_STREQ("CustomerID", group->groupField.Str());
    KVFORMCTL* units = nullptr;
    ASSERT_EQ(0, report->FindControl(&units, "Customer units"));
    EXPECT_EQ(footer, units->section);
    db->file.Close();
    delete db;
}
