// Application objects and the open-object list: membership and the active
// object, lookups by kind and name, the identifiers that reach the controls
// of open forms and reports, and the objects left at the end of the run.
#include "shell/appobject.h"

#include <memory>
#include <string>

#include "tests/shell/appfixture.h"

namespace apptest {
namespace {

// The application object alone: the list needs no window system.
class OpenObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override { ClearError(); }
    std::string Error() {
        std::string text = GetErrorText();
        ClearError();
        return text;
    }

    FakeDataSources data;
    KVAPP app{&data};
};

TEST(AppObjectTest, ObjectsKnowTheirKindAndRecord) {
    // Claim: the type name is the kind's for tables to macros and empty
    // otherwise; an object never saved has record number 0.
    const char* names[] = {"", "Table", "Query", "Form", "Report", "Macro", ""};
    for (long type = 0; type <= 6; ++type) {
        FakeObject object(type, "x");
        EXPECT_STREQ(names[type], object.TypeName()) << "type " << type;
    }
    FakeObject table(OBJECT_TABLE, "Orders");
    EXPECT_EQ(0, table.GetRecNum()) << "never saved";
    table.recordNumber.Str("4096");
    EXPECT_EQ(4096, table.GetRecNum());
    EXPECT_STREQ("Orders", table.GetName());
    EXPECT_STREQ("database", OBJECT_KIND_WORDS[OBJECT_APPLICATION]);
    EXPECT_STREQ("Report", OBJECT_KIND_NAMES[OBJECT_REPORT]);
}

TEST_F(OpenObjectTest, TheActiveObjectIsAlwaysAnOpenOne) {
    // Claim: only an open object becomes active; lookups by type refuse
    // another kind; removing the active object leaves none active, even when
    // an object comes back at the same address.
    FakeObject table(OBJECT_TABLE, "Orders"), form(OBJECT_FORM, "Entry"), stranger(OBJECT_FORM, "Other");
    KVAPPOBJECT* out = &stranger;
    EXPECT_NE(0, app.GetActiveObject(&out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ("No active object found.", Error());

    ASSERT_EQ(0, app.AddOpenObject(&table));
    ASSERT_EQ(0, app.AddOpenObject(&form));
    ASSERT_EQ(0, app.SetActiveObject(&form));
    EXPECT_NE(0, app.SetActiveObject(&stranger));
    EXPECT_EQ("Error setting active object to object that is not open.", Error());
    ASSERT_EQ(0, app.GetActiveObject(&out));
    EXPECT_EQ(&form, out) << "the active object stayed";
    ASSERT_EQ(0, app.GetActiveObjectOfType(OBJECT_FORM, &out));
    EXPECT_NE(0, app.GetActiveObjectOfType(OBJECT_REPORT, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ("No active object found.", Error());

    ASSERT_EQ(0, app.RemoveOpenObject(&form));
    ASSERT_EQ(0, app.AddOpenObject(&form));   // a new object where the old one was
    EXPECT_NE(0, app.GetActiveObject(&out)) << "removing the active object cleared it";
    EXPECT_EQ("No active object found.", Error());
    EXPECT_EQ(nullptr, app.activeObject);
    app.RemoveOpenObject(&form);
    app.RemoveOpenObject(&table);
}

TEST_F(OpenObjectTest, RemovingAnObjectThatIsNotOpen) {
    // Claim: an object not in the list fails to be removed, unless an error
    // is recorded already: then the removal succeeds and keeps that error.
    FakeObject object(OBJECT_QUERY, "Q");
    EXPECT_NE(0, app.RemoveOpenObject(&object));
    EXPECT_EQ("Could not find open object to remove from list.", Error());
    SetErrorText("Error of the operation that failed first.");
    EXPECT_EQ(0, app.RemoveOpenObject(&object));
    EXPECT_EQ("Error of the operation that failed first.", Error());
}

TEST_F(OpenObjectTest, OpenObjectsAreFoundByKindAndName) {
    // Claim: tables and queries are found through the form that shows their
    // datasheet, forms as themselves, reports as soon as they exist, other
    // objects only while their designer or preview is open; names compare
    // without regard to case and lose enclosing square brackets.
    FakeObject orders(OBJECT_TABLE, "Orders"), memoryOnly(OBJECT_TABLE, "Scratch"), query(OBJECT_QUERY, "Late");
    FakeObject macro(OBJECT_MACRO, "Startup"), designed(OBJECT_MACRO, "Nightly");
    FakeForm sheet(OBJECT_FORM, "Orders", &orders), entry(OBJECT_FORM, "Entry");
    FakeForm sales(OBJECT_REPORT, "Sales");
    designed.design.hwnd = 12345;   // its designer is open
    for (KVAPPOBJECT* o : std::initializer_list<KVAPPOBJECT*>{&orders, &memoryOnly, &query, &macro, &designed, &sheet,
                                                              &entry, &sales})
        ASSERT_EQ(0, app.AddOpenObject(o));
    struct Case {
        long kind;
        const char* name;
        KVAPPOBJECT* found;   // null: "Object '%s' not open." with `shown`
        const char* shown;
    } cases[] = {
        {OBJECT_TABLE, "orders", &sheet, nullptr},
        {OBJECT_TABLE, "[Orders]", &sheet, nullptr},
        {OBJECT_TABLE, "[Orders", nullptr, "[Orders"},
        {OBJECT_TABLE, "Orders]", nullptr, "Orders]"},
        {OBJECT_TABLE, "Scratch", nullptr, "Scratch"},
        {OBJECT_QUERY, "Late", nullptr, "Late"},
        {OBJECT_FORM, "ENTRY", &entry, nullptr},
        {OBJECT_FORM, "[Entry]", &entry, nullptr},
        {OBJECT_REPORT, "sales", &sales, nullptr},
        {OBJECT_MACRO, "Startup", nullptr, "Startup"},
        {OBJECT_MACRO, "nightly", &designed, nullptr},
        {OBJECT_FORM, "[]", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.name);
        KVAPPOBJECT* out = &orders;
        long rc = app.FindOpenObject(c.kind, c.name, &out);
        EXPECT_EQ(c.found, out);
        if (c.found) {
            EXPECT_EQ(0, rc);
        } else {
            EXPECT_NE(0, rc);
            EXPECT_EQ(std::string("Object '") + c.shown + "' not open.", Error());
        }
    }
    for (KVGLISTITEM* n = app.openObjects.First(); n; n = app.openObjects.First()) app.openObjects.Remove(n);
}

TEST_F(OpenObjectTest, IdentifiersReachTheControlsOfOpenForms) {
    // Claim: FORMS:form:control and REPORTS:report:control (prefixes in any
    // case) and ACTIVEFORM:control are resolved by that form's resolver;
    // an attribute after the control name, the form and report attributes
    // and active report controls are refused; other names are no
    // application identifiers.
    FakeForm entry(OBJECT_FORM, "Entry"), sales(OBJECT_REPORT, "Sales");
    entry.controls["Total"] = 2;
    sales.controls["Sum"] = 2;
    ASSERT_EQ(0, app.AddOpenObject(&entry));
    ASSERT_EQ(0, app.AddOpenObject(&sales));
    struct Case {
        const char* name;
        const char* active;   // "form", "report" or none
        long found;
        const char* error;    // null: resolved
        const char* asked;    // what the resolver was asked
    } cases[] = {
        {"FORMS:Entry:Total", nullptr, 1, nullptr, "Entry:Total"},
        {"forms:ENTRY:Total", nullptr, 1, nullptr, "Entry:Total"},
        {"Forms:Entry:Total.Visible", nullptr, 1, "Invalid control attribute 'Visible'", ""},
        {"FORMS:Nobody:Total", nullptr, 1, "Object 'Nobody' not open.", ""},
        {"FORMS:Sales:Sum", nullptr, 1, "Object 'Sales' not open.", ""},
        {"REPORTS:Sales:Sum", nullptr, 1, nullptr, "Sales:Sum"},
        {"ACTIVEFORM:Total", "form", 1, nullptr, "Entry:Total"},
        {"activeform:Total.Caption", "form", 1, "Invalid control attribute 'Caption'", ""},
        {"ACTIVEFORM:Total", nullptr, 1, "No active object found.", ""},
        {"ACTIVEFORM:Total", "report", 1, "No active object found.", ""},
        {"ACTIVEFORM.Caption", "form", 1, "Form attributes not implemented yet.", ""},
        {"ACTIVEREPORT.Caption", "report", 1, "Report attributes not implemented yet.", ""},
        {"ACTIVEREPORT:Sum", "report", 1, "Report control identifiers not implemented yet.", ""},
        {"ACTIVEREPORT:Sum", nullptr, 1, "No active object found.", ""},
        {"FORMS", nullptr, 0, nullptr, ""},
        {"Total", "form", 0, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.activeObject = nullptr;
        if (c.active) {
            KVAPPOBJECT* active = std::string(c.active) == "form" ? static_cast<KVAPPOBJECT*>(&entry) : &sales;
            ASSERT_EQ(0, app.SetActiveObject(active));
        }
        entry.asked.clear();
        sales.asked.clear();
        long type = 0, found = -1;
        long rc = app.GetIdentifierValue(c.name, nullptr, &type, &found);
        EXPECT_EQ(c.found, found);
        if (c.error) {
            EXPECT_NE(0, rc);
            EXPECT_EQ(c.error, Error());
        } else {
            EXPECT_EQ(0, rc) << GetErrorText();
        }
        std::string asked = !entry.asked.empty() ? entry.asked[0] : !sales.asked.empty() ? sales.asked[0] : "";
        EXPECT_EQ(c.asked, asked);
        if (c.found && !c.error) {
            EXPECT_EQ(2, type) << "the resolver's type comes back";
        }
    }
    app.RemoveOpenObject(&entry);
    app.RemoveOpenObject(&sales);
}

TEST(AppObjectEndTest, ObjectsLeftOpenGoWithTheApplication) {
    // Claim: objects still open when the application object is deleted are
    // deleted with it, each as its kind; one that does not take itself out of
    // the list is taken out all the same.
    ClearError();
    FakeDataSources data;
    auto app = std::make_unique<KVAPP>(&data);
    bool first = false, second = false;
    ASSERT_EQ(0, app->AddOpenObject(new FakeObject(OBJECT_TABLE, "A", &first)));
    ASSERT_EQ(0, app->AddOpenObject(new FakeForm(OBJECT_FORM, "B")));
    ASSERT_EQ(0, app->AddOpenObject(new FakeObject(OBJECT_MACRO, "C", &second)));
    app.reset();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(nullptr, application);
    ClearError();
}

} // namespace
} // namespace apptest
