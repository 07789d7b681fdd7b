// Tests of the form and report definition record: the layout field by
// field, the round trip, short records and damaged records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "forms/form.h"
#include "tests/forms/formfixture.h"

using namespace formtest;

namespace {

std::string Write(KVFORM* form) {
    KVSTRING record;
    EXPECT_EQ(0, form->WriteDefinition(record)) << GetErrorText();
    return record.Str();
}

std::unique_ptr<KVFORM> LoadText(const std::string& text, long isReport = 0) {
    KVSTRING record(text.c_str());
    KVFORM* form = nullptr;
    const long rc = KVFORM::Load(&form, isReport, record, nullptr);
    EXPECT_EQ(rc == 0, form != nullptr) << "the out pointer follows the status";
    return std::unique_ptr<KVFORM>(form);
}

} // namespace

// Every field of a form, its sections and one control of every kind lands
// at its place in the record, and loading and writing again gives the same
// bytes, reserved fields included.
TEST(FormRecordTest, SentinelRoundTripKeepsEveryFieldInItsPlace) {
    std::string expected;
    std::unique_ptr<KVFORM> form(SentinelForm(0, &expected));
    ASSERT_TRUE(form);
    const std::string first = Write(form.get());
    ASSERT_EQ(Split(expected).size(), Split(first).size()) << "field count of the record";
    const std::vector<std::string> want = Split(expected), got = Split(first);
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(want[i], got[i]) << "field " << i + 1 << " of the record";
    EXPECT_EQ(expected, first);

    ClearError();
    std::unique_ptr<KVFORM> loaded = LoadText(first);
    ASSERT_TRUE(loaded) << GetErrorText();
    EXPECT_EQ(9, loaded->sections.Count()) << "sections keep their stored order and number";
    EXPECT_EQ(first, Write(loaded.get())) << "write, load, write again: identical bytes";
    EXPECT_EQ(23, loaded->view) << "the view is the stored Default view";
    KVFORMSECTION* detail = nullptr;
    ASSERT_EQ(0, loaded->GetSection(&detail, SECTION_DETAIL));
    long k = 0;
    for (KVGLISTITEM* c = detail->controls.First(); c; c = c->next)
        EXPECT_EQ(CONTROL_KINDS[k++], KVLIST<KVFORMCTL>::DataOf(c)->Type()) << "control kinds in stored order";
}

// A new form's record: the defaults of the attribute table, print fields
// empty, and a record that ends after field 74 (no sections).
TEST(FormRecordTest, NewFormWritesItsDefaultsAndEmptyPrintFields) {
    KVFORM* made = nullptr;
    ASSERT_EQ(0, KVFORM::New(&made, "Orders", 0, nullptr)) << GetErrorText();
    std::unique_ptr<KVFORM> form(made);
    const std::vector<std::string> f = Split(Write(form.get()));
    ASSERT_EQ(74u, f.size());
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Orders"}, {4, "Orders"}, {23, ""}, {27, "1"}, {28, "3"}, {31, "16"}, {32, "16"}, {40, "1"}, {41, "0"},
        {55, "1"},     {59, "1"},     {60, "1"}, {61, "1"}, {62, ""},  {63, "1"}, {64, ""},   {65, "1"},  {66, ""},
        {67, "1"},     {68, ""},      {69, ""},  {70, ""},  {71, ""},  {74, ""}};
    for (const auto& [place, value] : expected) EXPECT_EQ(value, f[place - 1]) << "field " << place;
}

// Three Detail sections in a row (the continuous view's copies) are stored
// as one; a Detail section after another kind is stored again.
TEST(FormRecordTest, ConsecutiveDetailSectionsAreStoredOnce) {
    KVFORM* made = nullptr;
    ASSERT_EQ(0, KVFORM::New(&made, "F", 0, nullptr));
    std::unique_ptr<KVFORM> form(made);
    for (long kind : {SECTION_DETAIL, SECTION_DETAIL, SECTION_DETAIL, SECTION_FOOTER, SECTION_DETAIL}) {
        auto* s = new KVFORMSECTION;
        s->kind.Int(kind);
        s->form = form.get();
        form->sections.Add(s);
    }
    const std::string record = Write(form.get());
    const std::vector<std::string> f = Split(record);
    ASSERT_EQ(74u + 3 * 19, f.size()) << "Detail, footer, Detail";
    EXPECT_EQ("4", f[74]);
    EXPECT_EQ("7", f[74 + 19]);
    EXPECT_EQ("4", f[74 + 38]);
}

// A record cut short in the form's own fields or in its last section's
// fields loads with the missing fields empty.
TEST(FormRecordTest, ShortRecordsReadWithEmptyTrailingFields) {
    std::string full;
    std::unique_ptr<KVFORM> sentinel(SentinelForm(0, &full));
    const std::vector<std::string> fields = Split(full);
    struct CASE {
        size_t keep;       // fields kept
        long sections;     // sections read
        long controls;     // controls in the last section read
    } cases[] = {
        {1, 0, 0}, {2, 0, 0}, {22, 0, 0}, {45, 0, 0}, {67, 0, 0}, {69, 0, 0}, {70, 0, 0}, {73, 0, 0},
        {74, 0, 0},        // ends right after field 74: no sections
        {75, 1, 0},        // a section of its kind alone
        {74 + 17, 1, 0},   // missing its back colour
        {74 + 18, 1, 0},   // missing its control count: none
        {74 + 19, 1, 0},   // count 0
    };
    for (const CASE& c : cases) {
        std::string text;
        for (size_t i = 0; i < c.keep; ++i) text += fields[i] + "\xFF";
        ClearError();
        std::unique_ptr<KVFORM> form = LoadText(text);
        ASSERT_TRUE(form) << "keeping " << c.keep << " fields: " << GetErrorText();
        EXPECT_EQ(c.sections, form->sections.Count()) << "keeping " << c.keep;
        const std::vector<std::string> back = Split(Write(form.get()));
        for (size_t i = 0; i < 74; ++i)
            EXPECT_EQ(i < c.keep ? fields[i] : "", back[i]) << "keeping " << c.keep << ", field " << i + 1;
        if (c.sections) {
            KVFORMSECTION* s = form->sections.At(0);
            EXPECT_EQ(c.keep > 74 + 15 ? fields[74 + 15] : "", std::string(s->height.Str())) << "keeping " << c.keep;
            EXPECT_EQ(c.controls, s->controls.Count());
        }
    }
}

// Damaged records are refused with a message naming what is wrong, and
// build nothing (the sanitizers see no leak and no bad read).
TEST(FormRecordTest, DamagedRecordsAreRefusedWithTheirMessage) {
    const std::string head = FormFields("Orders");
    const std::string name65(65, 'n');
    struct CASE {
        const char* what;
        std::string record;
        long code;
        const char* message;
    } cases[] = {
        {"no name", FormFields(""), ERR_INVALID_DATA_VALUE, "form is damaged: it has no name."},
        {"a name too long", FormFields(name65), ERR_INVALID_DATA_VALUE, "its name is longer than 64 characters"},
        {"a name with a line break", FormFields("Or\nders"), ERR_INVALID_DATA_VALUE, "holds control characters"},
        {"job properties not hexadecimal", Fields({"Orders"}) + Empty(68) + Fields({"0G"}) + Empty(4),
         ERR_INVALID_DATA_VALUE, "job properties are not hexadecimal"},
        {"job properties of odd length", Fields({"Orders"}) + Empty(68) + Fields({"ABC"}) + Empty(4),
         ERR_INVALID_DATA_VALUE, "job properties are not hexadecimal"},
        {"Detail before header", head + Section("4", "0") + Section("1", "0"), ERR_INVALID_SECTION_TYPE,
         "form 'Orders' is damaged: a header section follows a Detail section."},
        {"footer before page footer", head + Section("7", "0") + Section("6", "0"), ERR_INVALID_SECTION_TYPE,
         "a page footer section follows a footer section"},
        {"two Detail sections", head + Section("4", "0") + Section("4", "0"), ERR_SECTION_EXISTS,
         "it holds a second Detail section"},
        {"two headers", head + Section("1", "0") + Section("1", "0"), ERR_SECTION_EXISTS, "second header section"},
        {"the selector strip", head + Section("8", "0"), ERR_INVALID_SECTION_TYPE, "section 1 has the unknown kind '8'"},
        {"kind 0", head + Section("0", "0"), ERR_INVALID_SECTION_TYPE, "unknown kind '0'"},
        {"kind empty", head + Section("", "0"), ERR_INVALID_SECTION_TYPE, "unknown kind ''"},
        {"kind 4.5", head + Section("4.5", "0"), ERR_INVALID_SECTION_TYPE, "unknown kind '4.5'"},
        {"control kind 10", head + Section("4", "1") + Control("10", "A"), ERR_INVALID_CONTROL_TYPE,
         "control 1 of section 1 has the unknown kind '10'"},
        {"control kind 14", head + Section("4", "1") + Control("14", "A"), ERR_INVALID_CONTROL_TYPE, "kind '14'"},
        {"control kind 20", head + Section("4", "1") + Control("20", "A"), ERR_INVALID_CONTROL_TYPE, "kind '20'"},
        {"control kind empty", head + Section("4", "1") + Control("", "A"), ERR_INVALID_CONTROL_TYPE, "kind ''"},
        {"control kind text", head + Section("4", "1") + Control("2x", "A"), ERR_INVALID_CONTROL_TYPE, "kind '2x'"},
        {"second control unknown", head + Section("4", "2") + Control("2", "A") + Control("11", "B"),
         ERR_INVALID_CONTROL_TYPE, "control 2 of section 1"},
        {"huge count", head + Section("4", "999999999999"), ERR_INVALID_DATA_VALUE,
         "section 1 announces 999999999999 controls, more than the record holds"},
        {"count past the record", head + Section("4", "2") + Control("2", "A"), ERR_INVALID_DATA_VALUE,
         "announces 2 controls"},
        {"negative count", head + Section("4", "-1"), ERR_INVALID_DATA_VALUE, "the control count of section 1 is '-1'"},
        {"count in exponent form", head + Section("4", "1e9"), ERR_INVALID_DATA_VALUE, "count of section 1 is '1e9'"},
        {"control name too long", head + Section("4", "1") + Control("2", name65), ERR_INVALID_DATA_VALUE,
         "control 1 of section 1: The name of a control is longer than 64 characters"},
        {"control name with a tab", head + Section("4", "1") + Control("2", "A\tB"), ERR_INVALID_DATA_VALUE,
         "holds control characters"},
        {"second section's count", head + Section("1", "0") + Section("4", "5") + Control("2", "A"),
         ERR_INVALID_DATA_VALUE, "section 2 announces 5 controls"},
    };
    for (const CASE& c : cases) {
        ClearError();
        std::unique_ptr<KVFORM> form = LoadText(c.record);
        EXPECT_FALSE(form) << c.what << " was accepted";
        EXPECT_EQ(c.code, GetErrorCode()) << c.what;
        EXPECT_NE(std::string::npos, std::string(GetErrorText()).find(c.message))
            << c.what << ": the message was\n"
            << GetErrorText();
    }
}

// A record cut anywhere inside the controls its counts announce is refused;
// cut anywhere else it loads.  Every field boundary of the sentinel form.
TEST(FormRecordTest, EveryCutInsideAnnouncedControlsIsRefused) {
    std::string full;
    std::unique_ptr<KVFORM> sentinel(SentinelForm(0, &full));
    const std::vector<std::string> fields = Split(full);
    // The Detail section is the fifth: four sections of 19 fields before it.
    const size_t controlsFrom = 74 + 4 * 19 + 19;
    const size_t controlsTo = controlsFrom + CONTROL_KIND_COUNT * 66;
    std::string text;
    for (size_t keep = 1; keep < fields.size(); ++keep) {
        text += fields[keep - 1] + "\xFF";
        ClearError();
        std::unique_ptr<KVFORM> form = LoadText(text);
        const bool damaged = keep >= controlsFrom && keep < controlsTo;
        EXPECT_EQ(damaged, form == nullptr) << "keeping " << keep << " fields: " << GetErrorText();
        if (damaged) {
            EXPECT_NE(std::string::npos, std::string(GetErrorText()).find("section 5 announces 15 controls"))
                << "keeping " << keep << ": " << GetErrorText();
        }
    }
}
