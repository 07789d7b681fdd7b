// Tests of sections and controls: section order, groups, the control
// factories, control names and pixel rectangles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "forms/form.h"

namespace {

class SectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearError();
        KVFORM* made = nullptr;
        ASSERT_EQ(0, KVFORM::New(&made, "F", 0, nullptr)) << GetErrorText();
        form.reset(made);
    }
    // The kinds of the section list, with the height of each (which tells
    // sections of one kind apart): "3:10 4:0 ...".
    std::string Layout() const {
        std::string out;
        for (KVGLISTITEM* s = form->sections.First(); s; s = s->next) {
            const KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
            out += (out.empty() ? "" : " ") + std::to_string(section->kind.Int()) + ":" + section->height.Str();
        }
        return out;
    }
    KVFORMSECTION* Add(long kind, long height) {
        KVFORMSECTION* s = nullptr;
        EXPECT_EQ(0, form->AddSection(&s, kind, height)) << GetErrorText();
        return s;
    }
    std::unique_ptr<KVFORM> form;
};

} // namespace

// Sections go in kind order; kinds that may be there once refuse a second,
// and a failure leaves the list as it was.
TEST_F(SectionTest, SectionsKeepKindOrderAndRefuseSecondSingles) {
    for (long kind : {SECTION_FOOTER, SECTION_DETAIL, SECTION_HEADER, SECTION_PAGEFOOTER, SECTION_PAGEHEADER})
        Add(kind, kind * 10);
    EXPECT_EQ("1:10 2:20 4:40 6:60 7:70", Layout());
    Add(SECTION_GROUPHEADER, 1);
    Add(SECTION_GROUPHEADER, 2);
    Add(SECTION_GROUPFOOTER, 3);
    Add(SECTION_GROUPFOOTER, 4);
    EXPECT_EQ("1:10 2:20 3:2 3:1 4:40 5:4 5:3 6:60 7:70", Layout())
        << "a group header added this way is the outermost, a footer the innermost";
    const struct {
        long kind;
        long code;
    } refused[] = {{SECTION_HEADER, ERR_SECTION_EXISTS}, {SECTION_DETAIL, ERR_SECTION_EXISTS},
                   {SECTION_FOOTER, ERR_SECTION_EXISTS}, {0, ERR_INVALID_SECTION_TYPE},
                   {SECTION_SELECTOR, ERR_INVALID_SECTION_TYPE}, {-1, ERR_INVALID_SECTION_TYPE}};
    for (const auto& r : refused) {
        KVFORMSECTION* s = reinterpret_cast<KVFORMSECTION*>(1);
        EXPECT_EQ(r.code, form->AddSection(&s, r.kind, 5)) << "kind " << r.kind;
        EXPECT_EQ(nullptr, s) << "kind " << r.kind;
    }
    EXPECT_EQ("1:10 2:20 3:2 3:1 4:40 5:4 5:3 6:60 7:70", Layout());

    KVGLISTITEM* at = nullptr;
    EXPECT_EQ(0, form->FindSection(&at, SECTION_GROUPHEADER));
    EXPECT_EQ(2, form->sections.Index(at)) << "the first of its kind";
    EXPECT_EQ(ERR_INVALID_SECTION_TYPE, form->FindSection(&at, 8));
}

TEST_F(SectionTest, FindSectionReportsAMissingKind) {
    KVFORMSECTION* s = nullptr;
    EXPECT_EQ(ERR_SECTION_NOT_FOUND, form->GetSection(&s, SECTION_DETAIL));
    EXPECT_STREQ("Section not found.", std::string(GetErrorText()).substr(0, 18).c_str());
}

// Pairs: a footer that fails takes its header with it.
TEST_F(SectionTest, APairWhoseFooterFailsLeavesNoHeader) {
    Add(SECTION_FOOTER, 70);
    KVFORMSECTION *h = nullptr, *f = nullptr;
    EXPECT_EQ(ERR_SECTION_EXISTS, form->AddHeaderFooter(&h, 10, &f, 20));
    EXPECT_EQ(nullptr, h);
    EXPECT_EQ("7:70", Layout());
    EXPECT_EQ(0, form->AddPageHeaderFooter(&h, 20, &f, 60));
    EXPECT_EQ("2:20 6:60 7:70", Layout());
}

// A group added at a nesting index becomes the group of that level: 0 the
// outermost, the count of groups the innermost.
TEST_F(SectionTest, GroupsGoToTheirNestingLevel) {
    struct CASE {
        long index;
        const char* layout;
    } cases[] = {
        {0, "1:1 3:9 3:31 3:32 4:4 5:52 5:51 5:8 7:7"},
        {1, "1:1 3:31 3:9 3:32 4:4 5:52 5:8 5:51 7:7"},
        {2, "1:1 3:31 3:32 3:9 4:4 5:8 5:52 5:51 7:7"},
    };
    for (const CASE& c : cases) {
        SetUp();
        Add(SECTION_HEADER, 1);
        Add(SECTION_DETAIL, 4);
        Add(SECTION_FOOTER, 7);
        KVFORMSECTION *h = nullptr, *f = nullptr;
        ASSERT_EQ(0, form->AddGroupHeaderFooter(&h, 31, &f, 51, 0));
        ASSERT_EQ(0, form->AddGroupHeaderFooter(&h, 32, &f, 52, 1));
        ASSERT_EQ(0, form->AddGroupHeaderFooter(&h, 9, &f, 8, c.index)) << GetErrorText();
        EXPECT_EQ(c.layout, Layout()) << "index " << c.index;
        EXPECT_EQ(9, h->height.Int());
        EXPECT_EQ(8, f->height.Int());
    }
    // Without a Detail section and group footers the footer still goes
    // below the group headers, so that the kind order holds.
    SetUp();
    Add(SECTION_HEADER, 1);
    KVFORMSECTION *h = nullptr, *f = nullptr;
    ASSERT_EQ(0, form->AddGroupHeaderFooter(&h, 3, &f, 5, 0));
    EXPECT_EQ("1:1 3:3 5:5", Layout());
}

// Each factory gives its kind its own settings after the defaults.
TEST_F(SectionTest, FactoriesSetTheirKindsSettings) {
    KVFORMSECTION* s = Add(SECTION_DETAIL, 100);
    KVFORMCTL* c = nullptr;
    // Tab stop, border, back style, back colour, font name, size, weight,
    // length, list rows, can grow, can shrink.
    struct CASE {
        const char* what;
        std::function<long()> add;
        long kind;
        const char* settings;
    } cases[] = {
        {"static", [&] { return s->AddStatic(&c, "a", 1, 2, 3, 4, "Label"); }, CTL_STATIC,
         "0 0 1 0 Helvetica 9 7 |  | "},
        {"entry", [&] { return s->AddEntry(&c, "b", 1, 2, 3, 4, "Name", 30); }, CTL_ENTRY, "1 1 0 0 Helvetica 9 5 30 |  | "},
        {"mle", [&] { return s->AddMLE(&c, "c", 1, 2, 3, 4, "Notes", 0); }, CTL_MLE, "1 1 0 0 Helvetica 9 5 0 |  | "},
        {"button", [&] { return s->AddButton(&c, "d", 1, 2, 3, 4, "OK"); }, CTL_BUTTON,
         "1 0 1 15 System Proportional 10 5 |  | "},
        {"toggle", [&] { return s->AddToggleButton(&c, "e", 1, 2, 3, 4, "On", "Flag"); }, CTL_TOGGLEBUTTON,
         "1 0 1 15 System Proportional 10 5 |  | "},
        {"check box", [&] { return s->AddCheckBox(&c, "f", 1, 2, 3, 4); }, CTL_CHECKBOX, "1 0 1 0 Helvetica 9 5 |  | "},
        {"radio", [&] { return s->AddRadioButton(&c, "g", 1, 2, 3, 4); }, CTL_RADIOBUTTON, "1 0 1 0 Helvetica 9 5 |  | "},
        {"list box", [&] { return s->AddListBox(&c, "h", 1, 2, 3, 4); }, CTL_LISTBOX, "1 1 0 0 Helvetica 9 5 255 |  | "},
        {"combo", [&] { return s->AddComboBox(&c, "i", 1, 2, 3, 4); }, CTL_COMBOBOX, "1 1 0 0 Helvetica 9 5 255 | 4 | "},
        {"spin", [&] { return s->AddSpinButton(&c, "j", 1, 2, 3, 4); }, CTL_SPINBUTTON, "1 0 1 0 Helvetica 9 5 255 |  | "},
        {"group", [&] { return s->AddGroupBox(&c, "k", 1, 2, 3, 4); }, CTL_GROUPBOX, "0 1 1 0 Helvetica 9 5 255 |  | "},
        {"subform", [&] { return s->AddSubform(&c, "l", 1, 2, 3, 4); }, CTL_SUBFORM, "1 1 0 0 Helvetica 9 5 |  | 1 1"},
        {"bitmap", [&] { return s->AddBitmap(&c, "m", 1, 2, 3, 4); }, CTL_BITMAP, "1 1 0 0 Helvetica 9 5 |  | "},
        {"line", [&] { return s->AddLine(&c, "n", 1, 2, 3, 4); }, CTL_LINE, "0 1 0 0 Helvetica 9 5 |  | "},
        {"box", [&] { return s->AddBox(&c, "o", 1, 2, 3, 4); }, CTL_BOX, "0 1 0 0 Helvetica 9 5 |  | "},
    };
    for (const CASE& k : cases) {
        ASSERT_EQ(0, k.add()) << k.what << ": " << GetErrorText();
        EXPECT_EQ(k.kind, c->Type()) << k.what;
        std::string got = std::string(c->tabStop.Str()) + " " + c->borderStyle.Str() + " " + c->backStyle.Str() + " " +
                          c->backColor.Str() + " " + c->fontName.Str() + " " + c->fontSize.Str() + " " +
                          c->fontWeight.Str() + (c->length.IsNull() ? "" : " " + std::string(c->length.Str())) +
                          " | " + c->listRows.Str() + " | " + c->canGrow.Str() + (c->canShrink.IsNull() ? "" : " ") +
                          c->canShrink.Str();
        EXPECT_EQ(k.settings, got) << k.what;
        EXPECT_EQ("1 2 3 4", std::string(c->left.Str()) + " " + c->top.Str() + " " + c->width.Str() + " " +
                                 c->height.Str())
            << k.what;
        EXPECT_EQ(s, c->section);
    }
    EXPECT_EQ(CONTROL_KIND_COUNT, s->controls.Count());
    EXPECT_STREQ("Label", s->FindControl("A")->caption.Str()) << "found without regard to case";
    EXPECT_STREQ("Flag", s->FindControl("e")->source.Str());
}

// Codes that are no kind are refused with 803 and leave the section alone.
TEST_F(SectionTest, UnknownControlKindsAreRefused) {
    KVFORMSECTION* s = Add(SECTION_DETAIL, 100);
    for (long kind : {0L, 10L, 11L, 12L, 14L, 20L, -1L}) {
        KVFORMCTL* c = reinterpret_cast<KVFORMCTL*>(1);
        ClearError();
        EXPECT_EQ(ERR_INVALID_CONTROL_TYPE, s->AddControl(&c, kind, "x", 0, 0, 10, 10)) << "kind " << kind;
        EXPECT_EQ(nullptr, c);
        EXPECT_NE(std::string::npos, std::string(GetErrorText()).find("Invalid control type.")) << GetErrorText();
    }
    EXPECT_EQ(0, s->controls.Count());
}

// Control names: a name borne by at most one other control stays; an empty
// name, or one borne by two, becomes "Field" and the next number.
TEST_F(SectionTest, ControlNamesFollowTheFieldNumbering) {
    struct CASE {
        std::vector<const char*> existing;
        const char* name;
        const char* expected;
    } cases[] = {
        {{}, "", "Field1"},
        {{"Name", "City"}, "", "Field1"},
        {{"Field3", "field12x"}, "", "Field13"},
        {{"Fieldx", "FIELD"}, "", "Field1"},
        {{"Field2", "Name"}, "name", "name"},
        {{"Name", "NAME"}, "Name", "Field1"},
        {{"Field99999999999999999999"}, "", "Field9223372036854775807"},   // clamped, no overflow
    };
    for (const CASE& c : cases) {
        SetUp();
        KVFORMSECTION* s = Add(SECTION_DETAIL, 100);
        KVFORMCTL* made = nullptr;
        for (const char* n : c.existing) {
            ASSERT_EQ(0, s->AddControl(&made, CTL_ENTRY, "tmp", 0, 0, 1, 1));
            made->name.Str(n);
        }
        ASSERT_EQ(0, s->AddControl(&made, CTL_ENTRY, c.name, 0, 0, 1, 1));
        EXPECT_STREQ(c.expected, made->name.Str()) << "adding '" << c.name << "'";
    }
}

// Finding controls across sections, and a missing one.
TEST_F(SectionTest, FindControlSearchesEverySection) {
    KVFORMSECTION* header = Add(SECTION_HEADER, 10);
    KVFORMSECTION* detail = Add(SECTION_DETAIL, 10);
    KVFORMCTL *a = nullptr, *b = nullptr, *found = nullptr;
    ASSERT_EQ(0, header->AddStatic(&a, "Title", 0, 0, 1, 1, "T"));
    ASSERT_EQ(0, detail->AddEntry(&b, "Name", 0, 0, 1, 1, "Name", 0));
    EXPECT_EQ(0, form->FindControl(&found, "NAME"));
    EXPECT_EQ(b, found);
    EXPECT_EQ(-9999, form->FindControl(&found, "City"));
    EXPECT_STREQ("Control 'City' not found.", GetErrorText());
    EXPECT_EQ(nullptr, found);
}

// Pixel rectangles from hundredths of an inch at the display resolutions of
// small (96) and large (120, rounded up to 128) fonts, by the rule
// px(u, r) = integer part of (u * r / 100 + 0.5), y from the bottom.
TEST_F(SectionTest, PixelRectanglesFollowTheResolution) {
    KVAPPBASE app;
    struct CASE {
        long fontRes;
        long sectionHeight, l, t, w, h;
        long left, right, top, bottom;
    } cases[] = {
        {96, 100, 0, 0, 100, 20, 0, 95, 95, 77},
        {96, 200, 50, 25, 37, 13, 48, 83, 167, 155},
        {120, 100, 0, 0, 100, 20, 0, 127, 127, 103},
        {120, 200, 50, 25, 37, 13, 64, 110, 223, 208},
        {96, 100, 10, 90, 0, 0, 10, 10, 9, 9},   // empty size: Width - 1 of -1 rounds to 0
    };
    for (const CASE& c : cases) {
        ASSERT_EQ(0, app.SetResolution(c.fontRes, c.fontRes));
        SetUp();
        KVFORMSECTION* s = Add(SECTION_DETAIL, c.sectionHeight);
        KVFORMCTL* ctl = nullptr;
        ASSERT_EQ(0, s->AddEntry(&ctl, "x", c.l, c.t, c.w, c.h, "", 0));
        RECTL r = {};
        ASSERT_EQ(0, ctl->GetPixelRect(&r));
        EXPECT_EQ(c.left, r.xLeft) << c.fontRes << " dpi, " << c.l << "," << c.t;
        EXPECT_EQ(c.right, r.xRight) << c.fontRes << " dpi, " << c.l << "," << c.t;
        EXPECT_EQ(c.top, r.yTop) << c.fontRes << " dpi, " << c.l << "," << c.t;
        EXPECT_EQ(c.bottom, r.yBottom) << c.fontRes << " dpi, " << c.l << "," << c.t;
    }
}
