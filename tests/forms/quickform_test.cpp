// Quick and blank forms and reports from the New Form / New Report dialog:
// the object built over a stored table with every column type, its
// sections and controls as the layout computes them, and what Cancel,
// Blank and a source that does not open give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/table.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "forms/quicklayout.h"
#include "forms/section.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "data/db.h"
#include "shell/sample.h"
#include "tests/shell/database_fixture.h"
#include "tests/forms/samplefixture.h"
#include "tests/support/testsupport.h"
#include "tests/forms/quickmeasure.h"
#include "tests/support/boxrecorder.h"

namespace {

// The designer: keeps the forms it is given.
class KeepingViews : public KVFORMVIEWS {
public:
    ~KeepingViews() override {
        for (KVFORM* f : kept) delete f;
    }
    long Display(KVFORM*) override { return SetErrorText("no form view"); }
    long Preview(KVFORM*) override { return SetErrorText("no preview"); }
    long Print(KVFORM*, long) override { return SetErrorText("no printing"); }
    long CreateDesigner(KVFORM* form) override {
        kept.push_back(form);
        return 0;
    }
    std::vector<KVFORM*> kept;
};

using formtest::FixedMeasure;

class QuickFormTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        dbtest::DatabaseTest::SetUp();
        SetFormViews(&views);
        // A table of every column type, with data attributes to copy.
        KVTABLE* t = nullptr;
        ASSERT_EQ(0, KVTABLE::New(&t, "Items", db)) << GetErrorText();
        ASSERT_EQ(0, t->AddColumn("Name", "The item's name", 1, 10, 0, 0, "", "none", "Len([Name]) > 1", "Too short"));
        ASSERT_EQ(0, t->AddColumn("Price", "", 2, 0, 2, 1, "Currency", "", "", ""));
        ASSERT_EQ(0, t->AddColumn("Added", "", 3, 0, 0, 1, "GD", "", "", ""));
        ASSERT_EQ(0, t->AddColumn("Notes", "Free text", 1, 0, 0, 1, "", "", "", ""));
        ASSERT_EQ(0, t->AddColumn("Photo", "A picture", 4, 0, 0, 1, "", "", "", ""));
        ASSERT_EQ(0, t->Store()) << GetErrorText();
        delete t;
    }
    void TearDown() override {
        SetFormViews(nullptr);
        dbtest::DatabaseTest::TearDown();
    }
    void Answer(ULONG button) {
        pm::SetDialogResponder([button](HWND dlg, ULONG id) {
            if (id == DLG_NEWFORM)
                pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(button, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
        });
    }
    static std::vector<std::string> Controls(KVFORM* f, long kind) {
        std::vector<std::string> out;
        KVFORMSECTION* s = nullptr;
        if (f->GetSection(&s, kind)) {
            ClearError();
            return out;
        }
        for (KVGLISTITEM* i = s->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            out.push_back(std::to_string(c->Type()) + " " + c->caption.Str() + "|" + c->source.Str() + " " +
                          std::to_string(c->left.Int()) + "," + std::to_string(c->top.Int()) + " " +
                          std::to_string(c->width.Int()) + "x" + std::to_string(c->height.Int()) +
                          (c->alignment.Int() ? " right" : ""));
        }
        return out;
    }
    KeepingViews views;
    FixedMeasure measure;
    tbytest::BoxRecorder boxes;
};

TEST_F(QuickFormTest, QuickFormOverEveryColumnType) {
    // Claim: Quick Form builds the layout into a Detail section of pale
    // grey, copies the columns' data attributes, titles the form after its
    // source and opens it in the designer marked as changed.
    Answer(DID_NEWFORM_QUICK);
    ASSERT_EQ(0, DesignNewForm(db, "items", &measure)) << GetErrorText();
    ASSERT_EQ(1u, views.kept.size());
    KVFORM* f = views.kept[0];
    EXPECT_STREQ("Items", f->source.Str());
    EXPECT_STREQ("Items", f->title.Str());
    EXPECT_EQ(1, f->GetChanged());
    EXPECT_EQ((std::vector<std::string>{"1 Name:| 7,8 45x17", "2 |Name 66,8 63x17", "1 Price:| 7,33 52x17",
                                        "2 |Price 66,33 75x17 right", "1 Added:| 7,58 52x17", "2 |Added 66,58 138x17",
                                        "1 Notes:| 7,83 52x17", "19 |Notes 66,83 250x51", "1 Photo:| 7,142 52x17",
                                        "16 |Photo 66,142 250x51"}),
              Controls(f, SECTION_DETAIL));
    KVFORMSECTION* detail = nullptr;
    ASSERT_EQ(0, f->GetSection(&detail, SECTION_DETAIL));
    EXPECT_EQ(201, detail->height.Int());
    EXPECT_EQ(15, detail->backColor.Int());
    EXPECT_EQ(66 + 250 + 7, f->sectionWidth.Int());
    KVFORMCTL* name = nullptr;
    ASSERT_EQ(0, f->FindControl(&name, "Name")) << GetErrorText();
    EXPECT_STREQ("Len([Name]) > 1", name->validationRule.Str());
    EXPECT_STREQ("Too short", name->validationText.Str());
    EXPECT_STREQ("none", name->defaultValue.Str());
    EXPECT_STREQ("The item's name", name->statusBarText.Str());
    EXPECT_EQ(0, name->allowNull.Int());
    EXPECT_EQ(10, name->length.Int());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(QuickFormTest, QuickReportOverEveryColumnType) {
    // Claim: Quick Report adds the page header and footer with the column
    // captions, title, date and page number, and one Detail line.
    Answer(DID_NEWFORM_QUICK);
    ASSERT_EQ(0, DesignNewReport(db, "Items", &measure)) << GetErrorText();
    ASSERT_EQ(1u, views.kept.size());
    KVFORM* f = views.kept[0];
    EXPECT_EQ(OBJECT_REPORT, f->GetType());
    EXPECT_EQ((std::vector<std::string>{"2 |Name 0,0 63x17", "2 |Price 70,0 75x17 right", "2 |Added 152,0 100x17",
                                        "2 |Notes 259,0 250x17", "2 |Photo 516,0 200x17"}),
              Controls(f, SECTION_DETAIL));
    std::vector<std::string> header = Controls(f, SECTION_PAGEHEADER);
    ASSERT_EQ(5u + 8u, header.size());
    EXPECT_EQ("1 Price| 70,72 75x17 right", header[1]);
    EXPECT_EQ("1 Items| 0,6 716x41", header[7]);
    EXPECT_EQ((std::vector<std::string>{"2 |='Page: ' & page 0,18 716x19 right"}), Controls(f, SECTION_PAGEFOOTER));
    KVFORMSECTION* s = nullptr;
    ASSERT_EQ(0, f->GetSection(&s, SECTION_PAGEHEADER));
    EXPECT_EQ(95, s->height.Int());
    EXPECT_EQ(716, f->sectionWidth.Int());
    EXPECT_EQ(1, f->GetChanged());
}

TEST_F(QuickFormTest, CancelBlankAndSourcesThatDoNotOpen) {
    // Claim: Cancel makes nothing; Blank, and Quick over a source that does
    // not open, give an empty Detail section with the source as Title and
    // Source, unchanged, and no message.
    Answer(DID_CANCEL);
    EXPECT_EQ(0, DesignNewForm(db, "Items", &measure));
    EXPECT_TRUE(views.kept.empty());
    struct {
        ULONG button;
        const char* source;
    } const cases[] = {{DID_NEWFORM_BLANK, "Items"}, {DID_NEWFORM_QUICK, "No such"}, {DID_NEWFORM_BLANK, ""}};
    for (const auto& c : cases) {
        Answer(c.button);
        ASSERT_EQ(0, DesignNewForm(db, c.source, &measure)) << GetErrorText();
        KVFORM* f = views.kept.back();
        EXPECT_STREQ(c.source, f->source.Str());
        EXPECT_STREQ(c.source, f->title.Str());
        EXPECT_TRUE(Controls(f, SECTION_DETAIL).empty()) << c.source;
        EXPECT_EQ(0, f->GetChanged());
        EXPECT_EQ(200, f->sectionWidth.Int());
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace

namespace {

class QuickColumnsTest : public formtest::SampleAppTest {
protected:
    std::vector<std::string> Columns(const char* source) {
        std::vector<QUICKCOLUMN> cols;
        std::vector<std::string> out;
        if (ReadQuickColumns(db_, source, &cols)) {
            out.push_back(std::string("ERROR: ") + GetErrorText());
            ClearError();
        }
        for (const QUICKCOLUMN& c : cols) out.push_back(c.name + " " + std::to_string(c.type));
        return out;
    }
};

TEST_F(QuickColumnsTest, SourcesGiveTheirShownColumnsInQueryOrder) {
    // Claim: a table gives its columns, a stored select query and an SQL
    // select text their shown columns with their value types; an action
    // query or any other text gives no columns.
    EXPECT_EQ((std::vector<std::string>{"CustomerID 2", "Name 1", "City 1", "Phone 1"}), Columns("customers"));
    EXPECT_EQ((std::vector<std::string>{"Name 1", "City 1", "Phone 1"}), Columns("Customer list"));
    EXPECT_EQ((std::vector<std::string>{"City 1", "CustomerID 2"}),
              Columns("select City, CustomerID from Customers"));
    EXPECT_EQ(1u, Columns("selectCity from Customers").size()) << "the seventh character must be a blank";
    EXPECT_EQ(1u, Columns("").size());
}

} // namespace
