// The designer's grouping and sorting window: a grid of the form's groups
// whose edits make, change, reorder and remove the group header and group
// footer sections of the design at once.
#include <algorithm>
#include <string>
#include <vector>

#include "forms/formdesigner_tools.h"
#include "foundation/errors.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmwin.h"
#include "shell/tabulyst.h"

namespace {

// The form's section list is the truth here and the grid is a view of it: each row that stands for
// a group carries a pointer to its header section as row data, and other rows carry 0. A header is
// paired with its footer by position, since footers mirror headers around the Detail section.
// Create fills the grid from the form; afterwards the grid's notifications reach WndProc, which
// hands them to CellCommitted, QueryDeleteRow or RowsMoved. These change the section list first
// and then call Relayout where the surfaces have to follow it.
constexpr long COL_FIELD = 0, COL_HEADER = 1, COL_FOOTER = 2, COL_DESCENDING = 3, COLUMN_COUNT = 4;
constexpr long GROUP_SECTION_HEIGHT = 50;

KVFORMSECTION* SectionOf(KVGLISTITEM* i) { return KVLIST<KVFORMSECTION>::DataOf(i); }

// The group header at level (0 outermost) in section order.
KVFORMSECTION* HeaderAtLevel(KVFORM* form, long level) {
    // The right side of && runs for group headers alone, so level counts down per header and other
    // sections don't disturb it. With a page header, A and B in the list, level 1 drops to 0 at A
    // and matches at B. Too few headers give null.
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next)
        if (SectionOf(i)->kind.Int() == SECTION_GROUPHEADER && level-- == 0) return SectionOf(i);
    return nullptr;
}

// The level-th group footer counted from the last section backwards.
KVFORMSECTION* FooterAtLevel(KVFORM* form, long level) {
    // Walking from the end makes level 0 the outermost group here too: for headers A, B the
    // footers stand as B, A, so the last one belongs to A.
    for (KVGLISTITEM* i = form->sections.Last(); i; i = i->prev)
        if (SectionOf(i)->kind.Int() == SECTION_GROUPFOOTER && level-- == 0) return SectionOf(i);
    return nullptr;
}

// Null counts as holding nothing, because RemoveGroup may have no footer to ask about.
bool HoldsControls(const KVFORMSECTION* s) { return s && s->controls.Count() > 0; }

bool Checked(const KVSTRING& cell) { return std::string(cell.Str()) == "1"; }

// Takes a section out of the design and the form, and deletes it.
void DropSection(KVFORMDESIGNER* d, KVFORMSECTION* s) {
    // Null is accepted so that CellCommitted can undo a group of which one or both sections were
    // not made.
    if (!s) return;
    for (auto it = d->surfaces.begin(); it != d->surfaces.end(); ++it)
        if ((*it)->section == s) {
            // The surface goes before the section it points to. Erasing invalidates the iterator,
            // so the loop has to stop here.
            d->surfaces.erase(it);
            break;
        }
    if (KVGLISTITEM* at = d->form->sections.Find(s)) d->form->sections.Delete(at);
}

// The design's section windows in the form's section order again.
void SortSurfaces(KVFORMDESIGNER* d) {
    KVFORM* f = d->form;
    // Code that walks the surfaces counts on this order: EndMove searches them from the top down
    // for the drop target, and Paint takes the last visible one as the bottom of the design.
    std::stable_sort(d->surfaces.begin(), d->surfaces.end(), [f](const auto& a, const auto& b) {
        return f->sections.Index(f->sections.Find(a->section)) < f->sections.Index(f->sections.Find(b->section));
    });
}

} // namespace

// Counts the headers from this one inwards, then takes that many footers after the Detail section.
// For A, B, Detail, footer B, footer A, header A gives n = 2 and so the second footer, while B
// gives n = 1 and the first. A header not found in the form gives null.
KVFORMSECTION* KVSORTWIN::MatchingFooter(KVFORM* form, KVFORMSECTION* header) {
    KVGLISTITEM* i = form->sections.Find(header);
    long n = 0;
    while (i && SectionOf(i)->kind.Int() == SECTION_GROUPHEADER) {
        ++n;
        i = i->next;
    }
    // Past the Detail section (and its copies) the innermost footer comes
    // first: the n-th footer from there is this header's.
    while (i && SectionOf(i)->kind.Int() == SECTION_DETAIL) i = i->next;
    for (; i; i = i->next) {
        // Footers have to follow the Detail section without a gap; another kind of section before
        // the n-th footer means that there is no match.
        if (SectionOf(i)->kind.Int() != SECTION_GROUPFOOTER) return nullptr;
        if (--n == 0) return SectionOf(i);
    }
    return nullptr;
}

namespace {

// Where the window first opens (left, top, right and bottom edges in the
// main client): 48 by 20 average characters of the main window's font, its
// right edge at the middle of the client, level with the client's top.
RECTL DefaultRect() {
    HWND main = appBase && appBase->hwnd ? appBase->hwnd : HWND_DESKTOP;
    // Stands in when no presentation space or no usable font metrics can be had.
    long average = 8;
    if (HPS hps = pm::GetPS(main)) {
        // The window's own font must be set in the presentation space before it is measured, or
        // the metrics would be those of another font.
        pm::SetControlFont(main, hps);
        FONTMETRICS fm{};
        if (gpi::QueryFontMetrics(hps, &fm) == 0 && fm.lAveCharWidth > 0) average = fm.lAveCharWidth;
        pm::ReleasePS(hps);
    }
    RECTL client{};
    pm::QueryWindowRect(main, &client);
    pm::DiscardLastError();
    const long width = 48 * average, height = 20 * average;
    // With an average of 8 the width is 384, so a client 1024 wide gives x = 512 - 384 = 128. A
    // client 600 wide would give -84, which is raised to 0.
    const long x = std::max(0L, (client.xRight - client.xLeft) / 2 - width);
    // The top edge is stored in yBottom and the bottom edge in yTop, which is how Create reads
    // them back.
    return RECTL{static_cast<int32_t>(x), 0, static_cast<int32_t>(x + width), static_cast<int32_t>(height)};
}

} // namespace

KVSORTWIN::~KVSORTWIN() {
    // The grid is a child of this window, so it is destroyed ahead of the frame.
    grid.Destroy();
    if (frame && frame->hwnd) frame->Destroy();
}

long KVSORTWIN::Create(KVFORMDESIGNER* d) {
    designer = d;
    KVFORM* f = d->form;
    // A reference, so that a default computed below is stored where the next opening finds it.
    // Without appBase the designer's trackRect lends the storage. A yTop of 0 means that no
    // rectangle has been recorded yet.
    RECTL& remembered = appBase ? appBase->floatingWindowRects[FLOATING_SORTING] : d->trackRect;
    if (remembered.yTop == 0) remembered = DefaultRect();
    std::vector<std::string> names;
    if (!f->source.IsNull() && f->GetDatabase()) {
        KVSAVEDERROR saved;
        // A source that cannot be opened leaves the Field list empty.
        if (DesignSourceColumns(d, &names) != 0) names.clear();
        saved.Restore();
    }
    std::string choices;
    for (const std::string& n : names) choices += n + ";";

    // A second Create on the same object would otherwise add to the columns and rows of the first.
    grid.rows.Clear();
    grid.columns.Clear();
    // From here each step runs only while rc is 0, so the first error skips the rest and arrives
    // at the cleanup below.
    long rc = grid.AddColumn("Field", 254, 1, 0, choices.c_str(), 1, 0, 1, 12 * 9, GRID_EDITOR_COMBOBOX, 0, 1,
                             nullptr, nullptr);
    for (const char* title : {"Header", "Footer", "Z..A"})
        if (rc == 0) rc = grid.AddColumn(title, 1, 1, 0, nullptr, 1, 0, 0, 8 * 8, GRID_EDITOR_CHECKBOX, 0, 1, nullptr,
                                         nullptr);
    for (KVGLISTITEM* i = f->sections.First(); i && rc == 0; i = i->next) {
        KVFORMSECTION* h = SectionOf(i);
        // Rows are added in section order, outermost group first, which lets CellCommitted derive
        // a group's level from the rows above it.
        if (h->kind.Int() != SECTION_GROUPHEADER) continue;
        KVFORMSECTION* footer = MatchingFooter(f, h);
        KVSTRING field(h->groupField.Str()), header, footerShown, descending;
        header.Str(h->shown.Int() ? "1" : "0");
        if (footer) footerShown.Str(footer->shown.Int() ? "1" : "0");
        descending.Str(h->descending.Int() ? "1" : "0");
        KVSTRING* values[COLUMN_COUNT] = {&field, &header, &footerShown, &descending};
        // The header pointer travels as the row's data; CellCommitted, QueryDeleteRow and
        // RowsMoved turn it back into a section.
        rc = grid.AddRow(values, COLUMN_COUNT, reinterpret_cast<long>(h));
    }
    if (rc == 0) rc = grid.rowTypeName.Str("KVSORTROW");
    HWND parent = appBase && appBase->hwnd ? appBase->hwnd : HWND_DESKTOP;
    if (rc == 0)
        rc = CreateStdWindow(parent, 0,
                             FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                                 FCF_NOMOVEWITHOWNER,
                             nullptr, "Grouping and Sorting", WS_VISIBLE, remembered.xLeft, remembered.yBottom,
                             remembered.xRight - remembered.xLeft, remembered.yTop - remembered.yBottom);
    RECTL client = {};
    if (rc == 0) QueryRect(&client);
    if (rc == 0) rc = grid.Create(hwnd, nullptr, nullptr, WS_VISIBLE, 0, 0, client.xRight, client.yTop, 0, hwnd);
    if (rc == 0 && frame) rc = frame->Show();
    if (rc) {
        // The error that stopped the creation is held over the cleanup, whose own calls could
        // replace it before the caller reports it.
        KVSAVEDERROR saved;
        grid.Destroy();
        if (frame && frame->hwnd) frame->Destroy();
        hwnd = 0;
        saved.Restore();
    }
    return rc;
}

void KVSORTWIN::RememberRect() {
    // Move and size messages can come while the frame is still being created, when there is
    // nothing to record.
    if (!appBase || !frame || !frame->hwnd) return;
    long x, top, cx, cy, minimized = 0;
    // A minimized or empty window keeps the rectangle recorded earlier, so the next opening
    // doesn't take over the minimized position.
    if (frame->QueryPos(&x, &top, &cx, &cy, nullptr, &minimized) != 0 || minimized || cy <= 0) {
        pm::DiscardLastError();
        return;
    }
    // As Create gives it to the frame: left, top, right and bottom edges.
    appBase->floatingWindowRects[FLOATING_SORTING] =
        RECTL{static_cast<int32_t>(x), static_cast<int32_t>(top), static_cast<int32_t>(x + cx),
              static_cast<int32_t>(top + cy)};
}

void KVSORTWIN::Relayout() {
    designer->Changed();
    // RowsMoved reorders the form's list alone, so the surfaces are brought into line before
    // Layout works with them.
    SortSurfaces(designer);
    designer->UpdateMenus();
    designer->UpdatePalette();
    designer->Layout();
}

// Returns 0 when the group is gone. Returns 1 with cancelled set when the user declined, which
// lets QueryDeleteRow tell a refusal from an error.
long KVSORTWIN::RemoveGroup(KVFORMSECTION* header, bool* cancelled) {
    *cancelled = false;
    KVFORM* f = designer->form;
    KVFORMSECTION* footer = MatchingFooter(f, header);
    // The footer was found by position; if its field differs from the header's, it is not taken
    // for this group's and stays in the form.
    if (footer && std::string(footer->groupField.Str()) != header->groupField.Str()) footer = nullptr;
    if (HoldsControls(header) || HoldsControls(footer)) {
        if (ShowMessage(MB_YESNO | MB_QUERY | MB_MOVEABLE, "Delete Section",
                        "Deleting the group header and footer sections will also delete all the controls in "
                        "them.\n\nDo you want to continue?") != MBID_YES) {
            *cancelled = true;
            return 1;
        }
    }
    // Nothing may point into the sections once they are gone.
    if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->ClearAttributes(designer);
    designer->DeselectAll();
    DropSection(designer, footer);
    DropSection(designer, header);
    return 0;
}

// Field and row data decide the case: a field without a header makes a group, a header without a
// field removes it, both together apply the changed column, and neither does nothing. Boxes ticked
// before a field is chosen are not lost, since all four cells are read when the group is made.
// Returns 1 when the edit was declined or failed.
long KVSORTWIN::CellCommitted(long row, long column) {
    KVFORM* f = designer->form;
    // The level: rows with a Field above this one.
    long level = 0;
    KVSTRING cells[COLUMN_COUNT];
    KVSTRING* values[COLUMN_COUNT] = {&cells[0], &cells[1], &cells[2], &cells[3]};
    for (long r = 0; r < row; ++r) {
        long data = 0;
        if (grid.GetRow(r, values, COLUMN_COUNT, &data)) break;
        // Rows still without a field have no sections and don't count. With the rows Country, an
        // empty one and City, committing City gives level 1.
        if (cells[COL_FIELD].Str()[0]) ++level;
    }
    long data = 0;
    grid.GetRow(row, values, COLUMN_COUNT, &data);
    KVFORMSECTION* header = reinterpret_cast<KVFORMSECTION*>(data);
    const bool hasField = cells[COL_FIELD].Str()[0] != 0;

    if (hasField && !header) {
        KVFORMSECTION* made = nullptr;
        KVFORMSECTION* footer = nullptr;
        const bool showHeader = Checked(cells[COL_HEADER]), showFooter = Checked(cells[COL_FOOTER]);
        // Both sections are made even when a box is off, with height 0 for the hidden one, because
        // pairing by position needs a footer for each header.
        long rc = f->AddGroupHeaderFooter(&made, showHeader ? GROUP_SECTION_HEIGHT : 0, &footer,
                                          showFooter ? GROUP_SECTION_HEIGHT : 0, level);
        if (rc == 0) rc = designer->CreateSectionWindows(made);
        if (rc == 0) rc = designer->CreateSectionWindows(footer);
        if (rc == 0) rc = grid.SetRowData(row, reinterpret_cast<long>(made));
        if (rc == 0) {
            // Field and sort direction are kept in both sections; RemoveGroup later compares the
            // two fields.
            for (KVFORMSECTION* s : {made, footer}) {
                s->groupField.Str(cells[COL_FIELD].Str());
                s->descending.Int(Checked(cells[COL_DESCENDING]) ? 1 : 0);
            }
            made->shown.Int(showHeader ? 1 : 0);
            footer->shown.Int(showFooter ? 1 : 0);
        }
        if (rc) {
            KVSAVEDERROR saved;
            DropSection(designer, footer);
            DropSection(designer, made);
            // The row must not keep a pointer to a section that was just deleted.
            grid.SetRowData(row, 0);
            saved.Restore();
            ShowError("Error updating sections.");
            return 1;
        }
        if (showHeader || showFooter) Relayout();
        else designer->Changed();
        return 0;
    }
    if (!header) return 0;
    if (!hasField) {
        bool cancelled = false;
        if (RemoveGroup(header, &cancelled)) return 1;
        // The row itself stays in the grid. With its data at 0 it counts as having no group, and a
        // new field would make one.
        grid.SetRowData(row, 0);
        Relayout();
        return 0;
    }
    KVFORMSECTION* footer = FooterAtLevel(f, level);
    if (!footer) {
        SetErrorText("Could not find matching group footer section.");
        ShowError("Error updating sections.");
        return 1;
    }
    switch (column) {
    case COL_FIELD:
        header->groupField.Str(cells[COL_FIELD].Str());
        footer->groupField.Str(cells[COL_FIELD].Str());
        // With both sections hidden nothing on the surface depends on the field, so a new layout
        // is spared.
        if (header->shown.Int() || footer->shown.Int()) Relayout();
        else designer->Changed();
        return 0;
    case COL_HEADER:
    case COL_FOOTER: {
        KVFORMSECTION* s = column == COL_HEADER ? header : footer;
        const bool on = Checked(cells[column]);
        if (!on) {
            if (HoldsControls(s)) {
                if (ShowMessage(MB_YESNO | MB_QUERY | MB_MOVEABLE, "Delete Section",
                                "Deleting the section will also delete all the controls in them.\n\nDo you want to "
                                "continue?") != MBID_YES)
                    return 1;
                if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->ClearAttributes(designer);
                designer->DeselectAll();
                s->controls.Clear();
            }
            // Switching off keeps the section in the list with height 0, so the group goes on and
            // the header and footer counts still match.
            s->height.Int(0);
        } else {
            // Switching on starts from the standard height; the height before it was hidden is not
            // kept.
            s->height.Int(GROUP_SECTION_HEIGHT);
        }
        s->shown.Int(on ? 1 : 0);
        Relayout();
        return 0;
    }
    case COL_DESCENDING:
        header->descending.Int(Checked(cells[COL_DESCENDING]) ? 1 : 0);
        footer->descending.Int(Checked(cells[COL_DESCENDING]) ? 1 : 0);
        designer->Changed();
        return 0;
    default: return 0;
    }
}

long KVSORTWIN::QueryDeleteRow(long row) {
    long data = 0;
    KVSTRING cells[COLUMN_COUNT];
    KVSTRING* values[COLUMN_COUNT] = {&cells[0], &cells[1], &cells[2], &cells[3]};
    // A row without a group has nothing in the form to remove, so 0 lets the grid delete it.
    if (grid.GetRow(row, values, COLUMN_COUNT, &data) || !data) return 0;
    bool cancelled = false;
    if (RemoveGroup(reinterpret_cast<KVFORMSECTION*>(data), &cancelled)) {
        if (!cancelled) ShowError("Error updating sections.");
        return 1;
    }
    Relayout();
    return 0;
}

long KVSORTWIN::RowsMoved() {
    KVFORM* f = designer->form;
    // The groups in their new row order, each with the footer it has now.
    std::vector<KVFORMSECTION*> headers, footers;
    KVSTRING cells[COLUMN_COUNT];
    KVSTRING* values[COLUMN_COUNT] = {&cells[0], &cells[1], &cells[2], &cells[3]};
    long data = 0;
    for (long r = 0; grid.GetRow(r, values, COLUMN_COUNT, &data) == 0; ++r) {
        auto* h = reinterpret_cast<KVFORMSECTION*>(data);
        // Rows without a group, and rows whose section is no longer in the form, take no part in
        // the order.
        if (!h || !f->sections.Find(h)) continue;
        headers.push_back(h);
        // The footers have to be collected before any header moves, because MatchingFooter goes by
        // the current positions.
        footers.push_back(MatchingFooter(f, h));
    }
    ClearError();   // the end of the rows
    bool moved = false;
    // Headers from the outermost down, footers mirroring them.
    for (size_t level = 0; level < headers.size(); ++level) {
        KVFORMSECTION* h = headers[level];
        KVFORMSECTION* at = HeaderAtLevel(f, static_cast<long>(level));
        if (at && at != h) {
            // Remove unlinks the section without deleting it, so it can be inserted again at its
            // new place.
            f->sections.Remove(f->sections.Find(h));
            if (!f->sections.InsertBefore(f->sections.Find(at), h)) return KV_SETERROR(ERR_NO_MEMORY);
            moved = true;
        }
        KVFORMSECTION* footer = footers[level];
        KVFORMSECTION* fat = FooterAtLevel(f, static_cast<long>(level));
        if (footer && fat && fat != footer) {
            f->sections.Remove(f->sections.Find(footer));
            if (!f->sections.InsertAfter(f->sections.Find(fat), footer)) return KV_SETERROR(ERR_NO_MEMORY);
            moved = true;
        }
    }
    if (moved) Relayout();
    return 0;
}

MRESULT KVSORTWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case GRIDN_EDITCHANGE: {
        // A click on a check box takes effect at once.
        const long column = static_cast<long>(mp2);
        // The Field column is left out, so that a half-typed name is not committed with each
        // change.
        if (column == COL_HEADER || column == COL_FOOTER || column == COL_DESCENDING) grid.CommitEdit();
        return 0;
    }
    case GRIDN_CELLCOMMIT:
        return static_cast<MRESULT>(designer ? CellCommitted(static_cast<long>(mp1), static_cast<long>(mp2)) : 0);
    case GRIDN_QUERYDELETEROW:
        return static_cast<MRESULT>(designer ? QueryDeleteRow(static_cast<long>(mp1)) : 0);
    case GRIDN_ROWSMOVED:
        if (designer && RowsMoved()) ShowError("Error updating sections.");
        return 0;
    case WM_MOVE: RememberRect(); return 0;
    case WM_SIZE: {
        RECTL client = {};
        QueryRect(&client);
        // The first size message can arrive before Create has made the grid.
        if (grid.hwnd) grid.SetPos(0, 0, client.xRight, client.yTop);
        RememberRect();
        return 0;
    }
    case WM_ACTIVATE:
        // A low word of 0 means that the window is losing activation; the open edit is committed
        // before the user works elsewhere.
        if (!pm::LoUShort(mp1) && grid.hwnd) grid.CommitEdit();
        break;
    case WM_CLOSE:
        // The pending edit is committed while the grid and the designer are still there. The
        // closing itself then goes through the designer's command, not through this window.
        if (grid.hwnd) grid.CommitEdit();
        if (designer) designer->Command(238);
        return 0;
    case WM_COMMAND:
        if (grid.hwnd) return pm::SendMsg(grid.hwnd, WM_COMMAND, mp1, mp2);
        return 0;
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}
