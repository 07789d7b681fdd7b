// Tests of the form and report designer driven through injected mouse
// input and its commands, checked against the definition stored by Save:
// placing controls with the tool, moving across sections, sizing with a
// flip, the rubber band, tab order, section width and height, the
// clipboard between two designers and a damaged clipboard text, Save As
// Report and closing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/formdesigner.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/scrollbar.h"
#include "shell/database.h"
#include "tests/forms/formfixture.h"
#include "tests/forms/designfixture.h"
#include "tests/forms/designinput.h"
#include "tests/shell/database_fixture.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/testsupport.h"

namespace {

class FormDesignerTest : public formtest::DesignerTest {
protected:
    // A stored form (or report) with a header, Detail and footer, opened in
    // its designer; the Detail holds A, B and C in a row and a box.
    KVFORMDESIGNER* Open(const char* name, long isReport = 0) {
        KVFORM* form = nullptr;
        EXPECT_EQ(0, KVFORM::New(&form, name, isReport, db)) << GetErrorText();
        KVFORMSECTION *header = nullptr, *footer = nullptr, *detail = nullptr;
        EXPECT_EQ(0, form->AddHeaderFooter(&header, 60, &footer, 40));
        EXPECT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 150));
        form->sectionWidth.Int(400);
        form->width.Int(560);
        form->height.Int(420);
        form->left.Int(10);
        form->top.Int(10);
        form->snapToGrid.Int(0);
        KVFORMCTL* c = nullptr;
        EXPECT_EQ(0, detail->AddEntry(&c, "A", 20, 20, 60, 20, "A", 10));
        EXPECT_EQ(0, detail->AddEntry(&c, "B", 120, 20, 60, 20, "B", 10));
        EXPECT_EQ(0, detail->AddEntry(&c, "C", 220, 20, 60, 20, "C", 10));
        EXPECT_EQ(0, header->AddStatic(&c, "Title", 20, 10, 100, 20, "Title"));
        EXPECT_EQ(0, form->Save()) << GetErrorText();
        form->SetChanged(0);
        return Designed(form);
    }
    static KVFORMSECTION* SectionOf(KVFORM* form, long kind) { return formtest::SectionOf(form, kind); }
    static HWND Surface(KVFORMDESIGNER* d, long kind) { return d->SurfaceOf(SectionOf(d->form, kind))->hwnd; }
    // A point of a section given in units from its top-left corner.
    static POINTL UnitPoint(KVFORMDESIGNER* d, long kind, long left, long top) {
        return formtest::SurfacePoint(d, SectionOf(d->form, kind), left, top);
    }
    void ClickAt(KVFORMDESIGNER* d, long kind, long left, long top) {
        POINTL p = UnitPoint(d, kind, left, top);
        Click(Surface(d, kind), p.x, p.y);
    }
    void DragAt(KVFORMDESIGNER* d, long kind, long l1, long t1, long l2, long t2) {
        POINTL a = UnitPoint(d, kind, l1, t1), b = UnitPoint(d, kind, l2, t2);
        Drag(Surface(d, kind), a.x, a.y, b.x, b.y);
    }
    // Saves the design and reads the stored definition back.
    std::unique_ptr<KVFORM> Stored(KVFORMDESIGNER* d) {
        d->Command(182);
        EXPECT_EQ(0, d->form->GetChanged());
        KVFORM* loaded = nullptr;
        EXPECT_EQ(0, LoadFormObject(db, d->form->GetType(), d->form->GetName(), &loaded)) << GetErrorText();
        return std::unique_ptr<KVFORM>(loaded);
    }
    // "name@left,top,width,height" for each control of a stored section, in list order.
    static std::vector<std::string> Controls(KVFORM* form, long kind) {
        std::vector<std::string> out;
        for (KVGLISTITEM* i = SectionOf(form, kind)->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            out.push_back(std::string(c->name.Str()) + "@" + std::to_string(c->left.Int()) + "," +
                          std::to_string(c->top.Int()) + "," + std::to_string(c->width.Int()) + "," +
                          std::to_string(c->height.Int()));
        }
        return out;
    }
    static std::vector<std::string> Selected(KVFORMDESIGNER* d) {
        std::vector<std::string> out;
        for (const auto& s : d->surfaces)
            for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next)
                if (KVLIST<KVFORMCTL>::DataOf(i)->selected) out.emplace_back(KVLIST<KVFORMCTL>::DataOf(i)->name.Str());
        return out;
    }

};

TEST_F(FormDesignerTest, OpensWithTitleAndRefusesAFormWithoutSections) {
    KVFORMDESIGNER* d = Open("Orders");
    ASSERT_TRUE(d && d->Frame());
    EXPECT_EQ("Form: Orders", pm::WindowText(d->Frame()->hwnd));
    EXPECT_EQ(0, d->form->GetChanged()) << "opening the designer changes nothing";
    EXPECT_EQ(3u, d->surfaces.size());

    KVFORM* empty = nullptr;
    ASSERT_EQ(0, KVFORM::New(&empty, "Empty", 0, db));
    EXPECT_NE(0, empty->Design());
    EXPECT_STREQ("Cannot design a form with no sections.", GetErrorText());
    EXPECT_EQ(nullptr, DesignerOf(empty));
    ClearError();
    delete empty;
}

TEST_F(FormDesignerTest, PlacesControlsWithAndWithoutTheLockTool) {
    KVFORMDESIGNER* d = Open("Orders");
    d->SetTool(CTL_BOX, 0);
    ClickAt(d, SECTION_DETAIL, 30, 80);
    EXPECT_EQ(DESIGN_TOOL_POINTER, d->tool) << "without the lock the tool goes back to the pointer";
    d->SetTool(CTL_LINE, 1);
    ClickAt(d, SECTION_DETAIL, 150, 90);
    ClickAt(d, SECTION_DETAIL, 150, 120);
    EXPECT_EQ(CTL_LINE, d->tool);
    // A control placed past the section's bottom makes it grow.
    d->SetTool(CTL_BOX, 0);
    ClickAt(d, SECTION_DETAIL, 300, 140);
    std::unique_ptr<KVFORM> stored = Stored(d);
    EXPECT_EQ((std::vector<std::string>{"A@20,20,60,20", "B@120,20,60,20", "C@220,20,60,20", "Field1@30,80,100,75",
                                        "Field2@150,90,100,1", "Field3@150,120,100,1", "Field4@300,140,100,75"}),
              Controls(stored.get(), SECTION_DETAIL));
    EXPECT_EQ(215, SectionOf(stored.get(), SECTION_DETAIL)->height.Int());
    EXPECT_EQ(400, stored->sectionWidth.Int()) << "Field4 ends at 399";
}

TEST_F(FormDesignerTest, MovesAControlIntoAnotherSection) {
    KVFORMDESIGNER* d = Open("Orders");
    // Title goes from the header down into the Detail, 30 below its top.
    const long headerPx = SectionOf(d->form, SECTION_HEADER)->PixelHeight();
    const long dy = (headerPx - 10) + d->headerHeight + 30;
    DragAt(d, SECTION_HEADER, 25, 15, 45, 15 + dy);
    std::unique_ptr<KVFORM> stored = Stored(d);
    EXPECT_TRUE(Controls(stored.get(), SECTION_HEADER).empty());
    EXPECT_EQ((std::vector<std::string>{"A@20,20,60,20", "B@120,20,60,20", "C@220,20,60,20", "Title@40,30,100,20"}),
              Controls(stored.get(), SECTION_DETAIL));
    // A click without motion moves nothing and keeps the selection.
    ClickAt(d, SECTION_DETAIL, 130, 25);
    ClickAt(d, SECTION_DETAIL, 130, 25);
    EXPECT_EQ(std::vector<std::string>{"B"}, Selected(d));
    EXPECT_EQ(0, d->form->GetChanged());
}

TEST_F(FormDesignerTest, SizesByAHandleAndFlipsPastTheOppositeEdge) {
    KVFORMDESIGNER* d = Open("Orders");
    ClickAt(d, SECTION_DETAIL, 130, 25);   // selects B (20..39 high)
    // The bottom handle (8) dragged 15 above B's top edge: B flips.
    DragAt(d, SECTION_DETAIL, 150, 39, 150, 5);
    // The right handle (6) dragged out: B grows to the right.
    DragAt(d, SECTION_DETAIL, 179, 12, 199, 12);
    std::unique_ptr<KVFORM> stored = Stored(d);
    EXPECT_EQ("B@120,5,80,16", Controls(stored.get(), SECTION_DETAIL)[1]);
}

TEST_F(FormDesignerTest, RubberBandSelectsWhatItTouches) {
    KVFORMDESIGNER* d = Open("Orders");
    KVFORMCTL* box = nullptr;
    ASSERT_EQ(0, SectionOf(d->form, SECTION_DETAIL)->AddBox(&box, "Frame", 10, 10, 290, 40));
    // Inside the box: the controls within, not the box.
    DragAt(d, SECTION_DETAIL, 15, 15, 150, 45);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), Selected(d));
    // Across its frame: the box too.
    DragAt(d, SECTION_DETAIL, 5, 15, 130, 45);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "Frame"}), Selected(d));
    // A click on an empty spot selects the section.
    ClickAt(d, SECTION_DETAIL, 350, 120);
    EXPECT_TRUE(Selected(d).empty());
    EXPECT_EQ(1, d->SurfaceOf(SectionOf(d->form, SECTION_DETAIL))->selected);
}

TEST_F(FormDesignerTest, TabOrderNumbersClickedControlsFirst) {
    KVFORMDESIGNER* d = Open("Orders");
    d->Command(190);
    ClickAt(d, SECTION_DETAIL, 230, 25);   // C
    ClickAt(d, SECTION_DETAIL, 130, 25);   // B
    ClickAt(d, SECTION_DETAIL, 30, 25);    // A
    ClickAt(d, SECTION_DETAIL, 130, 25);   // B: only the last number is taken back
    KVFORMSECTION* detail = SectionOf(d->form, SECTION_DETAIL);
    EXPECT_EQ(2, detail->FindControl("B")->tabNumber);
    ClickAt(d, SECTION_DETAIL, 30, 25);    // A's number back, then B's
    ClickAt(d, SECTION_DETAIL, 130, 25);
    EXPECT_EQ(0, detail->FindControl("B")->tabNumber);
    EXPECT_EQ(1, d->SurfaceOf(detail)->tabCounter);
    ClickAt(d, SECTION_DETAIL, 30, 25);    // A second, B third again
    ClickAt(d, SECTION_DETAIL, 130, 25);
    d->Command(190);
    std::unique_ptr<KVFORM> stored = Stored(d);
    std::vector<std::string> order = Controls(stored.get(), SECTION_DETAIL);
    ASSERT_EQ(3u, order.size());
    EXPECT_EQ("C", order[0].substr(0, 1));
    EXPECT_EQ("A", order[1].substr(0, 1));
    EXPECT_EQ("B", order[2].substr(0, 1));
}

TEST_F(FormDesignerTest, SectionWidthAndHeightNeverCutAControl) {
    KVFORMDESIGNER* d = Open("Orders");
    // Right edge of the Detail dragged left of C (which ends at 279).
    DragAt(d, SECTION_DETAIL, 398, 100, 200, 100);
    // Bottom edge of the Detail dragged above A's bottom (40), then of the
    // footer dragged down.
    DragAt(d, SECTION_DETAIL, 100, 148, 100, 30);
    DragAt(d, SECTION_FOOTER, 100, 38, 100, 88);
    std::unique_ptr<KVFORM> stored = Stored(d);
    EXPECT_EQ(280, stored->sectionWidth.Int());
    EXPECT_EQ(40, SectionOf(stored.get(), SECTION_DETAIL)->height.Int());
    EXPECT_EQ(88, SectionOf(stored.get(), SECTION_FOOTER)->height.Int()) << "the bottom edge follows the pointer";
}

TEST_F(FormDesignerTest, CopiesAndPastesBetweenTwoDesigners) {
    KVFORMDESIGNER* from = Open("Orders");
    KVFORMDESIGNER* to = Open("Invoices");
    // Title (header) and C (Detail) copied: their corner is (20, 10).
    from->DeselectAll();
    SectionOf(from->form, SECTION_HEADER)->FindControl("Title")->selected = 1;
    SectionOf(from->form, SECTION_DETAIL)->FindControl("C")->selected = 1;
    from->Command(186);
    // Pasted into the other form's footer while its A is selected: A goes,
    // and the pasted pair keeps its arrangement under names of its own.
    to->SurfaceOf(SectionOf(to->form, SECTION_FOOTER))->Select();
    SectionOf(to->form, SECTION_DETAIL)->FindControl("A")->selected = 1;
    to->Command(133);
    EXPECT_EQ((std::vector<std::string>{"Field1", "Field2"}), Selected(to));
    std::unique_ptr<KVFORM> stored = Stored(to);
    EXPECT_EQ((std::vector<std::string>{"Field1@0,0,100,20", "Field2@200,10,60,20"}),
              Controls(stored.get(), SECTION_FOOTER));
    EXPECT_EQ((std::vector<std::string>{"B@120,20,60,20", "C@220,20,60,20"}), Controls(stored.get(), SECTION_DETAIL));
    // Cut takes the selection away only after it is on the clipboard.
    from->DeselectAll();
    SectionOf(from->form, SECTION_DETAIL)->FindControl("A")->selected = 1;
    from->Command(132);
    EXPECT_EQ(nullptr, SectionOf(from->form, SECTION_DETAIL)->FindControl("A"));
    KVSTRING clip;
    ASSERT_EQ(0, PasteFromClipboard(clip, DESIGN_CLIPBOARD_FORMAT));
    EXPECT_EQ("A", formtest::Split(clip.Str())[1]);
}

TEST_F(FormDesignerTest, DamagedClipboardTextIsRefusedWhole) {
    KVFORMDESIGNER* d = Open("Orders");
    const std::string good = formtest::Control("2", "Good");
    struct CASE {
        const char* what;
        std::string text;
    } cases[] = {
        {"a record cut short", good + formtest::Control("2", "Cut").substr(0, 20)},
        {"a kind that is no kind", good + formtest::Control("11", "Bad")},
        {"a control name with a control character", good + formtest::Control("2", "Ba\x01d")},
        {"text where a number belongs", [] {
             std::vector<std::string> f = formtest::Split(formtest::Control("2", "Bad"));
             f[48] = "x7";   // Left
             return formtest::Fields(f);
         }()},
    };
    KVFORMSECTION* detail = SectionOf(d->form, SECTION_DETAIL);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        d->SurfaceOf(detail)->Select();
        detail->FindControl("A")->selected = 1;
        KVSTRING text(c.text.c_str());
        ASSERT_EQ(0, CopyToClipboard(text, DESIGN_CLIPBOARD_FORMAT));
        boxes.boxes.clear();
        d->Command(133);
        EXPECT_EQ(3, detail->controls.Count()) << "nothing pasted, nothing deleted";
        EXPECT_EQ(1, detail->FindControl("A")->selected);
        EXPECT_EQ(nullptr, detail->FindControl("Good"));
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("Error pasting controls."));
        d->DeselectAll();
    }
}

TEST_F(FormDesignerTest, SaveAsReportCancelledStaysAForm) {
    KVFORMDESIGNER* d = Open("Orders");
    pm::SetDialogResponder([](HWND dlg, ULONG id) {
        if (id == DLG_OBJECTNAME_YESNO)
            pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_CANCEL, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    d->Command(184);
    EXPECT_EQ(OBJECT_FORM, d->form->GetType());
    pm::SetDialogResponder([](HWND dlg, ULONG id) {
        if (id != DLG_OBJECTNAME_YESNO) return;
        pm::SetDlgItemText(dlg, DID_OBJECTNAME_ENTRY, "Order sheet");
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(MBID_YES, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    d->Command(184);
    EXPECT_EQ(OBJECT_REPORT, d->form->GetType());
    EXPECT_EQ("Report: Order sheet", pm::WindowText(d->Frame()->hwnd));
    KVSTRING record;
    EXPECT_EQ(0, db->FindObject(OBJECT_REPORT, "Order sheet", record));
    EXPECT_EQ(0, db->FindObject(OBJECT_FORM, "Orders", record)) << "the form stays under its old name";
}

TEST_F(FormDesignerTest, GridOfZeroSnapsAndSizesToGridNeverEmpty) {
    KVFORMDESIGNER* d = Open("Orders");
    d->form->gridX.Int(0);
    d->form->gridY.Int(0);
    d->form->snapToGrid.Int(1);
    KVFORMDESIGNSECTION* s = d->SurfaceOf(SectionOf(d->form, SECTION_DETAIL));
    POINTL p = s->SnapToGrid(POINTL{37, 41});
    EXPECT_EQ(0, p.x % 100);
    // A grid coarser than the control: Size to Grid leaves at least a unit.
    d->form->gridX.Int(1);
    d->form->gridY.Int(1);
    SectionOf(d->form, SECTION_DETAIL)->FindControl("A")->selected = 1;
    d->Command(205);
    KVFORMCTL* a = SectionOf(d->form, SECTION_DETAIL)->FindControl("A");
    EXPECT_GE(a->width.Int(), 1);
    EXPECT_GE(a->height.Int(), 1);
}

TEST_F(FormDesignerTest, ClosingAChangedDesignAsks) {
    KVFORMDESIGNER* d = Open("Orders");
    KVFORM* form = d->form;
    d->Command(197);   // Ruler off: a change
    boxes.answer = MBID_CANCEL;
    d->Command(113);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Save form 'Orders'?", boxes.boxes[0].text);
    EXPECT_TRUE(DesignerOf(form)) << "Cancel keeps the designer";
    boxes.answer = MBID_YES;
    d->Command(113);
    forms.clear();   // the form went with its designer
    KVFORM* loaded = nullptr;
    ASSERT_EQ(0, LoadFormObject(db, OBJECT_FORM, "Orders", &loaded));
    EXPECT_EQ(0, loaded->rulerShown.Int());
    // The design lock went with it: saving from elsewhere works.
    EXPECT_EQ(0, loaded->Save()) << GetErrorText();
    delete loaded;
}

} // namespace

namespace {

// Whether another process can take the design lock of "Orders" now (its
// exit status: 0 it could, 3 it was refused, others it could not look).
int OtherProcessDesigns(const std::string& path) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        KVDATABASE* other = nullptr;
        KVSTRING record;
        if (KVDATABASE::Open(&other, path.c_str()) != 0) _exit(2);
        const long rc = other->FindObject(OBJECT_FORM, "Orders", record, 1, 0, 100);
        other->file.Close();
        _exit(rc == 0 ? 0 : 3);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The designer holds its form against other processes until it closes,
// also across a Save and a Save As that keeps the name.
TEST_F(FormDesignerTest, AnotherProcessCannotDesignTheFormWhileItIsOpenHere) {
    KVFORMDESIGNER* d = Open("Orders");
    EXPECT_EQ(3, OtherProcessDesigns(path));
    d->Command(197);
    std::unique_ptr<KVFORM> stored = Stored(d);
    EXPECT_EQ(0, stored->rulerShown.Int());
    EXPECT_EQ(3, OtherProcessDesigns(path)) << "saving keeps the lock";
    d->Command(113);
    forms.clear();
    EXPECT_EQ(0, OtherProcessDesigns(path)) << "closing gives it back";
}

TEST_F(FormDesignerTest, AlignsEachSectionApartAndTogglesSectionPairs) {
    KVFORMDESIGNER* d = Open("Orders");
    KVFORMSECTION* detail = SectionOf(d->form, SECTION_DETAIL);
    detail->FindControl("B")->top.Int(35);
    detail->FindControl("A")->selected = detail->FindControl("B")->selected = 1;
    SectionOf(d->form, SECTION_HEADER)->FindControl("Title")->selected = 1;
    d->Command(209);   // Align top
    d->Command(208);   // Align right
    EXPECT_EQ(20, detail->FindControl("B")->top.Int());
    EXPECT_EQ(120, detail->FindControl("A")->left.Int());
    EXPECT_EQ(10, SectionOf(d->form, SECTION_HEADER)->FindControl("Title")->top.Int()) << "alone in its section";
    EXPECT_EQ(20, SectionOf(d->form, SECTION_HEADER)->FindControl("Title")->left.Int());
    // The page pair is added, then removed without a question (empty).
    d->Command(212);
    ASSERT_NE(nullptr, SectionOf(d->form, SECTION_PAGEHEADER));
    EXPECT_EQ(5u, d->surfaces.size());
    boxes.boxes.clear();
    d->Command(212);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(nullptr, SectionOf(d->form, SECTION_PAGEFOOTER));
    // The form pair holds Title: No keeps it, Yes removes both.
    boxes.answer = MBID_NO;
    d->Command(213);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_NE(nullptr, SectionOf(d->form, SECTION_HEADER));
    boxes.answer = MBID_YES;
    d->Command(213);
    EXPECT_EQ(nullptr, SectionOf(d->form, SECTION_HEADER));
    EXPECT_EQ(nullptr, SectionOf(d->form, SECTION_FOOTER));
    std::unique_ptr<KVFORM> stored = Stored(d);
    EXPECT_EQ(1, stored->sections.Count());
}

TEST_F(FormDesignerTest, ScrollingStopsAtTheDesignArea) {
    KVFORMDESIGNER* d = Open("Orders");
    RECTL c = {};
    d->QueryRect(&c);
    const long vw = c.xRight - d->vRulerWidth - d->vScrollWidth;
    const long vh = c.yTop - d->hRulerHeight - d->hScrollHeight;
    d->Command(168);   // Left: nothing left of the start
    EXPECT_EQ(0, d->scrollX);
    d->Command(169);
    EXPECT_EQ(-25, d->scrollX);
    d->Command(173);   // Ctrl+Right: the far end
    EXPECT_EQ(vw - 32000, d->scrollX);
    d->ScrollHorz(-40000);
    EXPECT_EQ(vw - 32000, d->scrollX);
    d->Command(171);   // Ctrl+Down
    EXPECT_EQ(std::max(vh - 32000, vh - (32000 + 3 * d->headerHeight)), d->scrollY);
    d->SendMsg(WM_VSCROLL, 0, pm::MPFromShorts(100, SB_SLIDERPOSITION));
    EXPECT_EQ(-100, d->scrollY);
    d->Command(170);
    EXPECT_EQ(0, d->scrollY);
    // The surfaces move with the offsets.
    d->Command(172);
    EXPECT_EQ(0, d->scrollX);
    d->Command(169);
    long x = 0;
    d->SurfaceOf(SectionOf(d->form, SECTION_DETAIL))->GetLeft(&x);
    EXPECT_EQ(d->vRulerWidth - 25, x);
}

} // namespace

namespace {

// Views that refuse to show anything.
class REFUSINGVIEWS : public KVFORMVIEWS {
public:
    long Display(KVFORM*) override { return SetErrorText("no form view"); }
    long Preview(KVFORM*) override { return SetErrorText("no preview"); }
    long Print(KVFORM*, long) override { return SetErrorText("no printer"); }
    long CreateDesigner(KVFORM*) override { return SetErrorText("not used"); }
};

TEST_F(FormDesignerTest, AFailingViewReturnsToTheDesigner) {
    REFUSINGVIEWS refusing;
    SetFormViews(DesignerFormViews(&refusing));
    KVFORMDESIGNER* d = Open("Orders");
    d->Command(197);   // a change, kept across the view switch
    boxes.boxes.clear();
    d->Command(263);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("Error opening form."));
    ASSERT_EQ(d, DesignerOf(d->form)) << "the same designer opens again";
    ASSERT_TRUE(d->Frame() && d->Frame()->hwnd);
    EXPECT_EQ(1, d->form->GetChanged());
    EXPECT_EQ(3u, d->surfaces.size());

    KVFORMDESIGNER* r = Open("Sales", 1);
    boxes.boxes.clear();
    r->Command(263);   // no form view of a report
    EXPECT_TRUE(boxes.boxes.empty());
    r->Command(120);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("Error previewing report."));
    EXPECT_TRUE(r->Frame() && r->Frame()->hwnd);
    SetFormViews(DesignerFormViews(nullptr));
}

} // namespace
