// The query designer's design grid, split bar and prompt pane.  Layer:
// data; calls the query model, the parser and foundation.
//
// Sections, in order: rows and columns; painting; opening a cell;
// committing a cell (the Field cell last); adding, deleting and keeping a
// blank column; the editors' key handler; commands; the mouse; scrolling;
// the window procedure; the split bar; the prompt pane.
//
// The grid holds no query data of its own: the cell in the editor is the
// only pending state, and it reaches the model when CommitCell runs (on
// every move to another cell and whenever the designer needs the model).
#include "data/queryd.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <strings.h>
#include <cstring>

#include "data/token.h"
#include "foundation/commands.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/controls.h"
#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/accel.h"
#include "platform/pm/combobox.h"
#include "platform/pm/controls.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "shell/tabulyst.h"

namespace {

// Reported by CommitCell when the Table or Totals text matches none of the choices; both rows pair
// it with the sentence in kNotInList.
constexpr long ERR_NOT_IN_LIST = 810;
constexpr ULONG AUTOSCROLL_TIMER = 1;
constexpr const char* kNotInList = "Value must match one of the values in the list.";
// A word's index is the number stored in the column's totals member, so the order must not change.
// The order also settles short entries in CommitCell, and EditCell repeats the same words in its
// own choice string, which has to stay in step.
constexpr const char* kTotalsWords[] = {"Where", "Group by", "Count", "Sum", "Average", "Minimum", "Maximum"};

// Both halves are read as signed shorts. While the mouse is captured, a pointer left of or below
// the window gives negative coordinates, and AutoScroll relies on seeing x below 0.
POINTL PointOf(MPARAM mp1) { return POINTL{pm::LoShort(mp1), pm::HiShort(mp1)}; }

// Presentation Manager counts y upward from the bottom edge, so bottom is the smaller value. The
// arguments follow the order of the RECTL members: left, bottom, right, top.
RECTL Box(long left, long bottom, long right, long top) {
    return RECTL{static_cast<int32_t>(left), static_cast<int32_t>(bottom), static_cast<int32_t>(right),
                 static_cast<int32_t>(top)};
}

// Characters (not bytes) of a UTF-8 text, as the entry field counts them.
long CharCount(const char* text) {
    long n = 0;
    // A UTF-8 continuation byte has the bit pattern 10xxxxxx, and those bytes are skipped. The two
    // bytes C3 A9 of "é" thus count as one character. A null text counts 0.
    for (; text && *text; ++text) n += (static_cast<unsigned char>(*text) & 0xC0) != 0x80;
    return n;
}

// Whether text is a case-insensitive prefix of word.
bool PrefixOf(const std::string& text, const char* word) {
    // An empty text is a prefix of every word, so a caller for which a blank entry has its own
    // meaning must test for it, as the Visible row in CommitCell does.
    return strncasecmp(text.c_str(), word, text.size()) == 0 && text.size() <= std::strlen(word);
}

std::string Trimmed(std::string s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// One or more parts joined by ".", each a letter followed by letters,
// digits, "_" or blanks, or such a run in brackets; an empty text counts.
bool PlainReference(const std::string& text) {
    // Accepts "Orders.[Order Date]" and "Order Date"; rejects "[Qty]*2", where the run ends at
    // neither a dot nor the end of the text, and "Orders.", where no letter follows the dot.
    // CommitField uses the answer to tell a field reference from a calculation.
    if (text.empty()) return true;
    size_t i = 0;
    while (true) {
        bool bracket = i < text.size() && text[i] == '[';
        if (bracket) ++i;
        if (i >= text.size() || !std::isalpha(static_cast<unsigned char>(text[i]))) return false;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == ' '))
            ++i;
        if (bracket) {
            if (i >= text.size() || text[i] != ']') return false;
            ++i;
        }
        if (i == text.size()) return true;
        if (text[i] != '.') return false;
        ++i;
    }
}

// The position of the colon that ends an alias, or npos: the first ":"
// outside quotes and brackets, before the last character, in a text that is
// no application identifier (FORMS:form:control and the like stay
// expressions).
size_t AliasColon(const std::string& text) {
    // These beginnings are compared without regard to case and only at the very start of the text.
    // A leading blank would hide them, which is why CommitField trims before it asks.
    static const char* const kPrefixes[] = {"FORMS:", "REPORTS:", "ACTIVEFORM:", "ACTIVEFORM.", "ACTIVEREPORT:",
                                            "ACTIVEREPORT."};
    for (const char* p : kPrefixes)
        if (strncasecmp(text.c_str(), p, std::strlen(p)) == 0) return std::string::npos;
    // Two bits of state decide whether a colon counts: the open quote character and the bracket
    // depth. In "[a:b]: c" the colon at 2 lies at depth 1 and is passed over, and the one at 5 is
    // returned. A stray "]" never takes the depth below 0.
    char quote = 0;
    int depth = 0;
    // Stopping one short of the end means "Total:" has no alias and is treated as an expression,
    // while "Total: Qty" gives 5.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && depth > 0) {
            --depth;
        } else if (c == ':' && depth == 0) {
            return i;
        }
    }
    return std::string::npos;
}

} // namespace

// ---------------------------------------------------------------------------
// Rows and columns
// ---------------------------------------------------------------------------

KVCOLUMNWIN::~KVCOLUMNWIN() {
    // The pending error is set aside while the two editors are destroyed and put back afterwards,
    // so that tearing down the grid does not replace an error the caller is still handling.
    KVSAVEDERROR saved;
    combo.Destroy();
    entry.Destroy();
    saved.Restore();
}

// Numbers the rows from the top, giving a number only to the rows this kind of query shows. A
// select query with table names and totals has table 1, totals 2, sort 3, visible 4 and the first
// criteria row 5; without both, sort is 1 and criteria start at 3. KVPROMPTWIN::Paint builds its
// captions from the same conditions in the same order, so the two must be changed together.
KVGRIDROWS KVCOLUMNWIN::RowLayout() const {
    KVGRIDROWS rows;
    const KVQUERY* q = designer->query;
    const long kind = q->Kind();
    long r = 1;
    if (q->showTableNames) rows.table = r++;
    if (kind == QUERY_INSERT) rows.insertIn = r++;
    if (kind == QUERY_UPDATE) rows.updateTo = r++;
    if (kind == QUERY_SELECT && q->totals) rows.totals = r++;
    rows.sort = r++;
    rows.visible = r++;
    rows.condition = r;
    return rows;
}

// The query's column list holds the grid's columns and also the fields of the sources, which have
// inGrid 0; index counts the grid columns alone, from 0. A negative index or one past the end
// gives null, which Command uses to notice the last column. Each call walks the list from its
// start.
KVQUERYCOLUMN* KVCOLUMNWIN::GridColumn(long index) const {
    if (index < 0) return nullptr;
    for (KVGLISTITEM* n = designer->query->columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (!c->inGrid) continue;
        if (index-- == 0) return c;
    }
    return nullptr;
}

long KVCOLUMNWIN::GridColumnCount() const {
    long count = 0;
    for (KVGLISTITEM* n = designer->query->columns.First(); n; n = n->next) count += KVLIST<KVQUERYCOLUMN>::DataOf(n)->inGrid != 0;
    return count;
}

// The inverse of GridColumn: the position among grid columns, or -1 for a column that is not in
// the grid.
long KVCOLUMNWIN::IndexOf(KVQUERYCOLUMN* column) const {
    long index = 0;
    for (KVGLISTITEM* n = designer->query->columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (!c->inGrid) continue;
        if (c == column) return index;
        ++index;
    }
    return -1;
}

// Gives the column's left edge in window coordinates, where firstColumn starts at 0. A column
// scrolled off to the left gets a negative result: with widths of 100 and firstColumn 2, column 0
// lies at -200. The column must be in the grid, because the sums run over the widths between it
// and firstColumn.
long KVCOLUMNWIN::LeftOf(KVQUERYCOLUMN* column) const {
    const long index = IndexOf(column);
    long x = 0;
    if (index >= firstColumn)
        for (long i = firstColumn; i < index; ++i) x += GridColumn(i)->width;
    else
        for (long i = index; i < firstColumn; ++i) x -= GridColumn(i)->width;
    return x;
}

long KVCOLUMNWIN::Width() const {
    RECTL r{};
    const_cast<KVCOLUMNWIN*>(this)->QueryRect(&r);
    return r.xRight;
}

long KVCOLUMNWIN::Height() const {
    RECTL r{};
    const_cast<KVCOLUMNWIN*>(this)->QueryRect(&r);
    return r.yTop;
}

// Criteria rows are numbered from 1, so 0 means that no grid column has a condition. The vertical
// scroll range and the jump to the last row are both built on this number.
long KVCOLUMNWIN::HighestCriteria() const {
    long highest = 0;
    for (long i = 0; i < GridColumnCount(); ++i)
        for (KVGLISTITEM* n = GridColumn(i)->conditions.First(); n; n = n->next)
            highest = std::max(highest, KVLIST<KVQUERYCONDITION>::DataOf(n)->row);
    return highest;
}

// Counts the whole criteria rows that fit under the fixed rows. With a height of 206, rows of 20
// and criteria starting at row 5, (206 - 6 - 100) / 20 gives 5. The result is at least 1 even in a
// tiny window, and a rowHeight of 0 does not divide.
long KVCOLUMNWIN::VisibleCriteriaRows() const {
    return std::max(1L, (Height() - 6 - RowLayout().condition * rowHeight) / std::max(1L, rowHeight));
}

// Produces the text both for painting and for filling the editor, so what it returns must be
// something CommitCell can read back. A row number that matches nothing, or a criteria row without
// a condition, gives a null string.
KVSTRING KVCOLUMNWIN::CellText(KVQUERYCOLUMN* c, long row) {
    KVGRIDROWS rows = RowLayout();
    KVSTRING out;
    if (row == rows.field) {
        KVSTRING qualified;
        designer->query->GetQualifiedName(c, qualified);
        // The alias is shown only when it says more than the field does. A column named Total over
        // [Qty]*2 reads "Total: [Qty]*2", which CommitField splits again at the colon; a name
        // equal to the field or to its qualified name, ignoring case, is shown without one.
        if (!c->name.IsNull() && c->name.IComp(c->field.Str()) != 0 && c->name.IComp(qualified.Str()) != 0)
            out.Str((std::string(c->name.Str()) + ": " + c->field.Str()).c_str());
        else
            out.Str(c->name.IsNull() ? c->field.Str() : c->name.Str());
        // A field shown with its own name: the name as the field text has it.
        if (c->name.IComp(c->field.Str()) == 0) out.Str(c->field.Str());
    } else if (row == rows.table) {
        out.Str(c->source ? c->source->displayName.Str() : "");
    } else if (row == rows.insertIn) {
        out.Copy(c->insertIn);
    } else if (row == rows.updateTo) {
        out.Copy(c->updateTo);
    } else if (row == rows.totals) {
        out.Str(c->totals >= 1 && c->totals <= 6 ? kTotalsWords[c->totals] : "Where");
    } else if (row == rows.sort) {
        out.Str(c->sort == 1 ? "Ascending" : c->sort == -1 ? "Descending" : "");
    } else if (row == rows.visible) {
        out.Str(c->visible ? "Yes" : "No");
    } else if (row >= rows.condition) {
        // Turns a window row into a criteria number. With criteria starting at row 3 and
        // criteriaScroll 2, row 3 shows condition 3 and row 4 shows condition 4. CommitCell uses
        // the same sum to store the text.
        if (KVQUERYCONDITION* cell = designer->query->GetCondition(c, row - rows.condition + criteriaScroll + 1))
            out.Copy(cell->text);
    }
    return out;
}

// Update To and the criteria take free text and use the plain entry field; the remaining rows
// offer choices and use the combo box. ScrollRows depends on criteria being edited in the entry
// field.
KVWINDOW* KVCOLUMNWIN::EditorOf(long row) {
    KVGRIDROWS rows = RowLayout();
    if (row == rows.updateTo || row >= rows.condition) return &entry;
    return &combo;
}

// The window that really holds the text, the selection and the focus. For the combo box that is
// its inner entry field. It follows comboInUse, so EditCell sets that flag before calling this.
HWND KVCOLUMNWIN::EditorEntry() const { return comboInUse ? combo.entry.hwnd : entry.hwnd; }

// Builds one entry field and one combo box that serve all cells in turn; both start out hidden
// until EditCell places them. A nonzero return is the error of the step that failed.
long KVCOLUMNWIN::CreateEditors() {
    long white = CLR_WHITE;
    if (long rc = entry.Create(hwnd, WC_ENTRYFIELD, "", ES_AUTOSCROLL, 0, 0, 10, 10, 0, hwnd)) return rc;
    entry.SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof white, &white);
    entry.ownerObject = this;
    combo.list.rowSourceType = KVLB_SOURCE_VALUES;
    combo.list.columnCount = 1;
    combo.list.boundColumn = 1;
    combo.listRows = 4;
    combo.borderStyle = BORDER_NONE;
    combo.transparent = 0;
    if (long rc = combo.Create(hwnd, nullptr, "", WS_VISIBLE, 0, 0, 10, 10, 0, hwnd)) return rc;
    combo.SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof white, &white);
    combo.Hide();
    // The owner must be set on both entry fields before they are subclassed below, since EntryProc
    // finds its grid through this pointer and shows an internal error without it.
    combo.entry.ownerObject = this;
    // SubclassWindow signals failure only by a zero result, so an older error is dropped first to
    // keep it from being reported as the cause.
    pm::DiscardLastError();
    entryProc = pm::SubclassWindow(entry.hwnd, EntryProc);
    comboEntryProc = pm::SubclassWindow(combo.entry.hwnd, EntryProc);
    if (!entryProc || !comboEntryProc) return KV_SETPMERROR();
    HPS hps = 0;
    if (GetPS(&hps) == 0) {
        pm::SetControlFont(hwnd, hps);
        FONTMETRICS metrics{};
        // The row height is measured here as well as in Paint, so that a cell can be placed before
        // the first paint. The 4 extra pixels have to match the sums in Paint and in the prompt
        // pane, or captions, cells and editor drift apart.
        if (gpi::QueryFontMetrics(hps, &metrics) == 0) rowHeight = metrics.lMaxBaselineExt + 4;
        ReleasePS(hps);
    }
    return ClearError();
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

void KVCOLUMNWIN::Paint() {
    // Draws the columns from firstColumn rightward until the window is full, each with header,
    // rules, texts and selection. Coordinates run from the bottom up, so each position is taken
    // down from H.
    RECTL update{};
    HPS hps = pm::BeginPaint(hwnd, &update);
    if (!hps) return;
    RECTL all{};
    QueryRect(&all);
    // The cells in the grid's font, the one its editors show.
    pm::SetControlFont(hwnd, hps);
    gpi::FillRect(hps, update, CLR_WHITE);
    FONTMETRICS metrics{};
    if (gpi::QueryFontMetrics(hps, &metrics) == 0) rowHeight = metrics.lMaxBaselineExt + 4;
    const long H = all.yTop, W = all.xRight;
    const long count = GridColumnCount();
    long x = 0;
    for (long i = firstColumn; i < count && x < W; ++i) {
        KVQUERYCOLUMN* c = GridColumn(i);
        const long right = x + c->width - 1;
        RECTL header = Box(x, H - GRID_HEADER, right, H);
        DrawRaisedPanel(hps, &header, CLR_PALEGRAY);
        for (long y = H - GRID_HEADER - rowHeight; y > 0; y -= rowHeight) DrawColorLine(hps, x, y, right, y, CLR_DARKGRAY);
        DrawColorLine(hps, right, 0, right, H, CLR_DARKGRAY);
        // The added 1 covers a row cut off by the bottom edge. With 110 pixels under the header
        // and rows of 20, 110 / 20 + 1 paints 6 rows, the last one in part.
        const long shown = (H - GRID_HEADER) / std::max(1L, rowHeight) + 1;
        for (long r = 0; r < shown; ++r) {
            KVSTRING text = CellText(c, r);
            if (text.IsNull()) continue;
            const long top = H - (GRID_HEADER + r * rowHeight) - 2;
            RECTL cell = Box(x + 2, top - rowHeight + 2, right - 1, top);
            gpi::DrawText(hps, text.Str(), &cell, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_TOP);
        }
        // Inverting comes after the texts and rules of the column, so that they are inverted along
        // with the background. The header is left out of the band.
        if (c->gridSelected) {
            RECTL band = Box(x, 0, right, H - GRID_HEADER);
            gpi::InvertRect(hps, band);
        }
        x += c->width;
    }
    pm::EndPaint(hps);
    UpdateScrollBars();
    // The first paint that finds a column opens its Field cell, so a grid with columns gets a
    // current cell without a click. This waits until EndPaint because EditCell moves and shows
    // windows and may invalidate the grid.
    if (!current && count > 0) EditCell(GridColumn(0), 0);
    ClearError();
}

// ---------------------------------------------------------------------------
// Opening a cell
// ---------------------------------------------------------------------------

void KVCOLUMNWIN::InstallAccel(ULONG table) {
    // Swaps the key table of the frame window. Table 107 is installed while a cell is edited,
    // table 104 once a column selection is finished. If the application yields no such table, the
    // one in force stays.
    if (!application || !frame || !frame->hwnd) return;
    if (HACCEL accel = application->AccelTable(table)) pm::SetAccelTable(accel, frame->hwnd);
    ClearError();
}

// Scrolls the column into view, picks the editor for the row, places it, fills in choices and
// text, and gives it the focus. It does not store what the editor held before, so callers that
// move between cells run CommitCell first. Nor does it scroll the criteria: the row must already
// be the wanted window row. A null column is ignored.
long KVCOLUMNWIN::EditCell(KVQUERYCOLUMN* column, long row) {
    if (!column || !hwnd) return 0;
    InstallAccel(107);
    current = column;
    currentRow = row;
    const long W = Width();
    long x = LeftOf(column);
    const long index = IndexOf(column);
    if (x < 0) {
        firstColumn = index;
        x = 0;
        Invalidate();
    } else if (x + column->width > W && x >= 1) {
        // The column is cut off on the right, so as many columns before it as fit are kept in
        // view. With W 300, widths of 100 and column 5, the sum grows to 300 at first 3, and the
        // column lands at x 200. A column already at the left edge is left there even if it is
        // wider than the window.
        long sum = column->width, first = index;
        while (first > 0 && sum + GridColumn(first - 1)->width <= W) sum += GridColumn(--first)->width;
        firstColumn = first;
        x = sum - column->width;
        Invalidate();
    }
    combo.HideList();
    KVGRIDROWS rows = RowLayout();
    KVWINDOW* editor = EditorOf(row);
    comboInUse = editor == &combo;
    (comboInUse ? static_cast<KVWINDOW&>(entry) : static_cast<KVWINDOW&>(combo)).Hide();
    editor->PlaceAt(x + 2, GRID_HEADER + row * rowHeight, std::max(1L, column->width - 3), std::max(1L, rowHeight - 2));
    // One editor serves many rows, so the limit of the previous cell is still in force and has to
    // be replaced each time, before the new text is set.
    long limit = row == rows.field ? 254 : row == rows.table || row == rows.insertIn ? 64
               : row == rows.updateTo ? 512 : row >= rows.condition ? 254 : row == rows.visible ? 64 : 32;
    pm::SendMsg(EditorEntry(), EM_SETTEXTLIMIT, pm::MPFromLong(limit), 0);
    std::string choices;
    KVQUERY* q = designer->query;
    if (row == rows.field) {
        for (KVGLISTITEM* n = q->sources.First(); n; n = n->next) {
            KVQUERYSOURCE* s = KVLIST<KVQUERYSOURCE>::DataOf(n);
            // A column with a source is offered that source's items by their bare names. Without
            // one, the items of all sources are offered as "Orders.ID", so that CommitField can
            // tell which source is meant. A source that has no box in the diagram adds nothing.
            if (column->source && s != column->source) continue;
            KVTABLELIST* box = KVDIAGRAMWIN::BoxOf(s);
            if (!box) continue;
            for (KVGLISTITEM* i = box->items.First(); i; i = i->next) {
                const char* item = KVLIST<KVTABLELISTITEM>::DataOf(i)->text.Str();
                choices += column->source ? std::string(item) : std::string(s->displayName.Str()) + "." + item;
                choices += ";";
            }
        }
    } else if (row == rows.table) {
        for (KVGLISTITEM* n = q->sources.First(); n; n = n->next)
            choices += std::string(KVLIST<KVQUERYSOURCE>::DataOf(n)->displayName.Str()) + ";";
    } else if (row == rows.insertIn) {
        // Only the even items of the insert map are offered, starting with item 0; the first empty
        // one ends the list.
        for (long i = 0;; i += 2) {
            KVSTRING item;
            GetListItem(q->insertMap.Str(), i, item);
            if (item.IsNull()) break;
            choices += std::string(item.Str()) + ";";
        }
    } else if (row == rows.totals) {
        choices = "Where;Group by;Count;Sum;Average;Minimum;Maximum;";
    } else if (row == rows.sort) {
        choices = "Not sorted;Ascending;Descending;";
    } else if (row == rows.visible) {
        choices = "Yes;No;";
    }
    // CellText leaves an unsorted cell blank, but the editor shows the matching choice instead.
    // CommitCell reads "Not sorted" as neither Ascending nor Descending and so stores 0 again.
    KVSTRING text = row == rows.sort && column->sort == 0 ? KVSTRING("Not sorted") : CellText(column, row);
    if (comboInUse) {
        combo.SetList(choices.c_str());
        combo.SetText(text.Str());
    } else {
        entry.SetText(text.Str());
    }
    // Selecting everything lets typing replace the old text, and it lets the left and right arrows
    // leave the cell at once, because EntryProc treats a whole selection as a reason to move on.
    pm::SendMsg(EditorEntry(), EM_SETSEL, pm::MPFromShorts(0, 32767), 0);
    editor->Show();
    pm::SetFocus(EditorEntry());
    UpdateScrollBars();
    ClearError();
    return 0;
}

// Puts the open editor back over its column after a width, an order or the set of columns has
// changed. Only left edge and width are worked out again; top and height are kept, and the text
// being typed is untouched.
void KVCOLUMNWIN::PlaceEditor() {
    if (!current || !hwnd) return;
    KVWINDOW* editor = comboInUse ? static_cast<KVWINDOW*>(&combo) : &entry;
    long top = 0, cy = 0;
    editor->QueryPos(nullptr, &top, nullptr, &cy);
    editor->PlaceAt(LeftOf(current) + 2, top, std::max(1L, current->width - 3), cy);
    pm::SetFocus(EditorEntry());
    InstallAccel(107);
    ClearError();
}

// ---------------------------------------------------------------------------
// Committing a cell
// ---------------------------------------------------------------------------

long KVCOLUMNWIN::CommitCell() {
    // Reads the open editor and stores its text in the current column according to the row. It
    // returns 0 when there was nothing to store or the text was accepted; on an error the keyboard
    // commands stay in the cell. SetChanged is called only where a value is stored, so walking
    // through cells alone does not mark the query as changed.
    KVQUERY* q = designer->query;
    // The column may have left the query since its cell was opened, so it is looked up in the list
    // before its members are used.
    if (!current || !q->columns.Find(current) || !hwnd) return 0;
    KVSTRING value;
    if (comboInUse) combo.GetText(value);
    else entry.GetText(value);
    const std::string text = value.Str() ? value.Str() : "";
    KVGRIDROWS rows = RowLayout();
    KVQUERYCOLUMN* c = current;
    long rc = 0;
    if (currentRow == rows.field) {
        rc = CommitField(value);
    } else if (currentRow == rows.table) {
        // The source of that display name exactly; the field is looked up
        // again in it.
        std::string wanted = Trimmed(text);
        // A blank table name keeps the present source instead of clearing it.
        KVQUERYSOURCE* s = wanted.empty() ? c->source : q->FindSource(wanted.c_str());
        if (!s && !wanted.empty()) {
            rc = SetErrorCodeText(ERR_NOT_IN_LIST, "%s", kNotInList);
        } else if (s && s != c->source) {
            KVQUERYCOLUMN* field = nullptr;
            // Looks among the source fields, those with inGrid 0, for one of the same name in the
            // new source. The "*" column skips the search, since it stands for whichever fields
            // the source has.
            for (KVGLISTITEM* n = q->columns.First(); n && !field && c->field.Comp("*") != 0; n = n->next) {
                KVQUERYCOLUMN* f = KVLIST<KVQUERYCOLUMN>::DataOf(n);
                if (!f->inGrid && f->source == s && f->field.IComp(c->field.Str()) == 0) field = f;
            }
            if (c->field.Comp("*") == 0) {
                c->source = s;
                q->SetChanged(1);
            } else if (!field) {
                // The column is still untouched at this point, so a source without such a field
                // leaves the old source and all details in place.
                rc = KV_SETERROR(ERR_INVALID_COLUMN_REF);
            } else {
                c->source = s;
                c->sqlName.Copy(field->sqlName);
                c->size = field->size;
                c->scale = field->scale;
                c->nullable = field->nullable;
                c->baseTable = field->baseTable;
                c->baseColumn.Copy(field->baseColumn);
                // The values are created anew only when the type really differs; a field of the
                // same type in another source keeps them.
                if (c->ValueType() != field->ValueType()) c->CreateValues(field->ValueType());
                q->SetChanged(1);
            }
        }
        if (rc) ShowError("Error validating table name.");
    } else if (currentRow == rows.insertIn || currentRow == rows.updateTo) {
        KVSTRING& member = currentRow == rows.insertIn ? c->insertIn : c->updateTo;
        if (member.IComp(text.c_str()) != 0 || (member.IsNull() != text.empty())) {
            member.Str(text.c_str());
            q->SetChanged(1);
        }
    } else if (currentRow == rows.totals) {
        // The first word that begins with the text wins. "m" gives Minimum, 5, and "ma" is needed
        // to reach Maximum, 6. A blank entry matches the first word, Where, and gives 0.
        long kind = -1;
        for (long k = 0; k < 7 && kind < 0; ++k)
            if (PrefixOf(text, kTotalsWords[k])) kind = k;
        if (kind < 0) {
            rc = SetErrorCodeText(ERR_NOT_IN_LIST, "%s", kNotInList);
            ShowError("Error validating totals.");
        } else if (kind != c->totals) {
            c->totals = kind;
            q->SetChanged(1);
        }
    } else if (currentRow == rows.sort) {
        long sort = PrefixOf(text, "Ascending") ? 1 : PrefixOf(text, "Descending") ? -1 : 0;
        if (sort != c->sort) {
            c->sort = sort;
            q->SetChanged(1);
        }
    } else if (currentRow == rows.visible) {
        // A blank entry counts as visible, as does any beginning of "Yes"; other text hides the
        // column.
        long visible = PrefixOf(text, "Yes") && !text.empty() ? 1 : text.empty() ? 1 : 0;
        if (visible != c->visible) {
            c->visible = visible;
            q->SetChanged(1);
        }
    } else if (currentRow >= rows.condition) {
        const long n = currentRow - rows.condition + criteriaScroll + 1;
        KVQUERYCONDITION* cell = q->GetCondition(c, n);
        if (cell) {
            // Clearing the text deletes the condition rather than keeping an empty one, so
            // HighestCriteria and with it the scroll range can shrink.
            if (text.empty()) {
                c->conditions.Delete(c->conditions.Find(cell));
                q->SetChanged(1);
            } else if (cell->text.Comp(text.c_str()) != 0) {
                cell->text.Str(text.c_str());
                q->SetChanged(1);
            }
        } else if (!text.empty()) {
            rc = q->AddCondition(nullptr, c, n, text.c_str());
            if (rc) ShowError("Error adding criteria.");
            else q->SetChanged(1);
        }
    }
    // Naming the blank column uses it up, and a fresh one must exist before the caller moves on,
    // or KVCMD_NEXT would find no column to go to.
    EnsureBlankColumn();
    Invalidate();
    return rc;
}

// Splits the text into alias and expression, then tries three readings in order: a field of a
// source, all fields ("*"), and a calculated expression. "Total: Orders.Qty" gives the name Total,
// with field, type and source taken over from Qty in Orders. The result is 0 or an error that has
// already been shown.
long KVCOLUMNWIN::CommitField(const KVSTRING& value) {
    KVQUERY* q = designer->query;
    KVQUERYCOLUMN* c = current;
    const std::string text = Trimmed(value.Str() ? value.Str() : "");
    std::string alias, expression, name;
    long rc = 0;
    const size_t colon = AliasColon(text);
    if (colon != std::string::npos) {
        alias = Trimmed(text.substr(0, colon));
        expression = Trimmed(text.substr(colon + 1));
        KVSTRING check(alias.c_str());
        rc = ValidateObjectName(check);
        name = alias;
    } else {
        expression = text;
        // A plain reference serves as its own name; a calculation without an alias keeps an empty
        // name here and is named by MakeExprName further down.
        if (PlainReference(text)) name = text;
    }
    // Leaving an unchanged cell ends here, so its expression is not parsed again and the query is
    // not marked as changed.
    if (rc == 0 && c->name.Comp(name.c_str()) == 0 && c->field.Comp(expression.c_str()) == 0) return 0;
    if (rc == 0 && !(name.empty() && expression.empty() && c->name.IsNull() && c->field.IsNull())) {
        KVSTRING sourcePart, fieldPart;
        KVQUERY::SplitColumnRef(expression.c_str(), sourcePart, fieldPart);
        KVQUERYCOLUMN* field = nullptr;
        // The search covers source fields only, not columns already in the grid. Without a source
        // part the first match in list order is taken; with one, the source's display name must
        // match too, ignoring case.
        if (!fieldPart.IsNull() && PlainReference(expression))
            for (KVGLISTITEM* n = q->columns.First(); n && !field; n = n->next) {
                KVQUERYCOLUMN* f = KVLIST<KVQUERYCOLUMN>::DataOf(n);
                if (f->inGrid || !f->source || f->field.IComp(fieldPart.Str()) != 0) continue;
                if (!sourcePart.IsNull() && f->source->displayName.IComp(sourcePart.Str()) != 0) continue;
                field = f;
            }
        if (field) {
            c->name.Str(alias.empty() ? fieldPart.Str() : alias.c_str());
            c->field.Copy(field->field);
            c->sqlName.Copy(field->sqlName);
            c->size = field->size;
            c->scale = field->scale;
            c->nullable = field->nullable;
            c->source = field->source;
            c->baseTable = field->baseTable;
            c->baseColumn.Copy(field->baseColumn);
            if (c->ValueType() != field->ValueType()) rc = c->CreateValues(field->ValueType());
        } else if (!expression.empty() && expression.back() == '*') {
            // With the star removed, nothing left means the first source. Otherwise the rest must
            // end in a dot: "[Order Details].*" loses dot and brackets and looks up Order Details,
            // while "Qty*" has no dot and is refused.
            std::string rest = expression.substr(0, expression.size() - 1);
            KVQUERYSOURCE* s = nullptr;
            if (!q->sources.First()) {
                rc = SetErrorText("There must be a source table or query before you can use the '*' expression.");
            } else if (Trimmed(rest).empty()) {
                s = KVLIST<KVQUERYSOURCE>::DataOf(q->sources.First());
            } else {
                rest = Trimmed(rest);
                if (rest.back() == '.') {
                    rest.pop_back();
                    if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
                    if (!rest.empty()) s = q->FindSource(rest.c_str());
                }
                if (!s) rc = SetErrorText("Invalid expression.  To select all columns in a source, enter '[source].*'.");
            }
            if (rc == 0) {
                c->name.Str("*");
                c->field.Str("*");
                c->sqlName.Str("*");
                c->size = c->scale = c->nullable = 0;
                c->source = s;
                c->baseTable = nullptr;
                c->baseColumn.SetNull();
            }
        } else {
            c->name.Str(name.c_str());
            // The typed text is stored before it is parsed, because the parser reads it from the
            // column. If parsing fails, the text stays in the cell for correction and sqlName
            // stays null, as it was cleared along with the source details.
            c->field.Str(expression.c_str());
            c->size = 254;
            c->scale = 0;
            c->nullable = 1;
            c->source = nullptr;
            c->baseTable = nullptr;
            c->baseColumn.SetNull();
            c->sqlName.SetNull();
            if (c->ValueType() != DATATYPE_STRING) c->CreateValues(DATATYPE_STRING);
            if (!expression.empty()) {
                long position = 0;
                KVBTREE<KVSYNTAXNODE>* tree = nullptr;
                rc = ParseWholeCondition(c->field, position, tree);
                KVSTRING sql;
                // The parsed tree is written out as text for sqlName, so the query works with this
                // form while the cell goes on showing what was typed.
                if (rc == 0) rc = q->TreeToText(tree, sql, 1);
                if (rc == 0) c->sqlName.Copy(sql);
                DeleteSyntaxTree(tree);
            }
        }
        if (rc == 0 || !c->field.IsNull()) {
            // Naming the column may touch the pending error, so a failure from above is held here
            // and restored, and ShowError then reports the real cause.
            KVSAVEDERROR saved;
            bool had = rc != 0;
            if (c->name.IsNull() && q->MakeExprName(c) == 0) {}
            q->MakeExprName(c);
            q->SetChanged(1);
            if (had) saved.Restore();
        }
    }
    if (rc) ShowError("Error validating column name.");
    return rc;
}

// ---------------------------------------------------------------------------
// Adding, deleting and keeping a blank column
// ---------------------------------------------------------------------------

long KVCOLUMNWIN::AddField(const char* fieldName, const char* sourceName, KVQUERYCOLUMN* before) {
    // Adds a grid column as a copy of a source field, placed by the before argument. Field and
    // source names are matched ignoring case, and an unknown pair returns an error without adding
    // anything. The name "*" is handled first, as no source field needs to exist for it.
    KVQUERY* q = designer->query;
    KVQUERYCOLUMN* made = nullptr;
    if (std::strcmp(fieldName, "*") == 0) {
        if (long rc = q->AddColumn(before, &made, "*", "*", "*", sourceName, DATATYPE_STRING, 0, 0, 0)) return rc;
    } else {
        KVQUERYCOLUMN* field = nullptr;
        for (KVGLISTITEM* n = q->columns.First(); n && !field; n = n->next) {
            KVQUERYCOLUMN* f = KVLIST<KVQUERYCOLUMN>::DataOf(n);
            if (!f->inGrid && f->source && f->name.IComp(fieldName) == 0 && f->source->displayName.IComp(sourceName) == 0)
                field = f;
        }
        if (!field) return KV_SETERROR(ERR_INVALID_COLUMN_REF);
        if (long rc = q->AddColumn(before, &made, field->name.Str(), field->field.Str(), field->sqlName.Str(),
                                   sourceName, field->ValueType(), field->size, field->scale, field->nullable))
            return rc;
        made->baseTable = field->baseTable;
        made->baseColumn.Copy(field->baseColumn);
        made->inGrid = 1;
        // The copied name may already be in use by another grid column, so the new one goes
        // through the same naming step as a typed field.
        q->MakeExprName(made);
    }
    made->visible = 1;
    made->inGrid = 1;
    q->SetChanged(1);
    Invalidate();
    return 0;
}

// Deletes the selected columns and then finds a place for the editor. If the current column
// survives, the editor just moves with it; otherwise the next unselected column to the right is
// opened in the same row, or the last column if there is none.
void KVCOLUMNWIN::DeleteSelected() {
    KVQUERY* q = designer->query;
    KVQUERYCOLUMN* noted = nullptr;
    bool lostCurrent = false;
    for (KVGLISTITEM* n = q->columns.First(); n;) {
        // The link is read before the deletion, since n may be gone afterwards.
        KVGLISTITEM* next = n->next;
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (c->inGrid && c->gridSelected) {
            if (c == current) {
                lostCurrent = true;
                // Cleared before the column is deleted, so that no later step works on a column
                // that no longer exists.
                current = nullptr;
                for (KVGLISTITEM* m = n->next; m && !noted; m = m->next) {
                    KVQUERYCOLUMN* d = KVLIST<KVQUERYCOLUMN>::DataOf(m);
                    if (d->inGrid && !d->gridSelected) noted = d;
                }
            }
            // Joins never hold grid columns; the criteria go with the column.
            q->columns.Delete(n);
            q->SetChanged(1);
        }
        n = next;
    }
    firstColumn = std::clamp(firstColumn, 0L, std::max(0L, GridColumnCount() - 1));
    Invalidate();
    // Must run before the editor is placed: when every column was selected, the blank one made
    // here is the column that gets opened.
    EnsureBlankColumn();
    if (!lostCurrent && current) PlaceEditor();
    else EditCell(noted ? noted : GridColumn(GridColumnCount() - 1), currentRow);
}

// Walks over the named grid columns at the head of the list. If it meets an unnamed one, the grid
// already has its blank column; if it reaches a source field or the end, it makes one there. This
// rests on the grid columns standing before the source fields in the list.
void KVCOLUMNWIN::EnsureBlankColumn() {
    KVQUERY* q = designer->query;
    KVGLISTITEM* n = q->columns.First();
    while (n && KVLIST<KVQUERYCOLUMN>::DataOf(n)->inGrid && !KVLIST<KVQUERYCOLUMN>::DataOf(n)->name.IsNull()) n = n->next;
    if (n && KVLIST<KVQUERYCOLUMN>::DataOf(n)->inGrid) return;
    KVQUERYCOLUMN* c = q->NewColumn(KVLIST<KVQUERYCOLUMN>::DataOf(n), DATATYPE_STRING);
    if (!c) return;
    c->visible = 1;
    c->inGrid = 1;
    Invalidate();
}

KVQUERYCOLUMN* KVCOLUMNWIN::ColumnAt(POINTL point) {
    RECTL r{};
    QueryRect(&r);
    if (point.x < 0 || point.y < 0 || point.x >= r.xRight || point.y >= r.yTop) return nullptr;
    long sum = 0;
    for (long i = firstColumn; i < GridColumnCount(); ++i) {
        sum += GridColumn(i)->width;
        // The right edge belongs to the next column: with widths of 100, x 99 is in the first
        // column and x 100 in the second. A point beyond the last column gives null.
        if (sum > point.x) return GridColumn(i);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The editors' key handler
// ---------------------------------------------------------------------------

MRESULT KVCOLUMNWIN::EntryProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Stands in front of the window procedures of both entry fields. Keys that move between cells
    // become grid commands; everything else goes on to the procedure that was there before.
    KVWINDOW* object = WindowFromHandle(window);
    auto* grid = object ? dynamic_cast<KVCOLUMNWIN*>(object->ownerObject) : nullptr;
    if (!grid) {
        ShowMessage(MB_OK | MB_ERROR | MB_MOVEABLE, "Error",
                    "Internal error: could not find query column window with window handle.");
        return 0;
    }
    const bool isCombo = window == grid->combo.entry.hwnd;
    PFNWP previous = isCombo ? grid->comboEntryProc : grid->entryProc;
    USHORT flags = pm::CharFlags(mp1);
    // Only the press of a virtual key is looked at. Acting on the release as well would move two
    // cells for one key.
    if (msg != WM_CHAR || (flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return previous(window, msg, mp1, mp2);
    const USHORT vk = pm::CharVKey(mp2);
    const USHORT mods = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
    bool may;
    if (vk == VK_NEWLINE || vk == VK_HOME || vk == VK_END) {
        may = true;
    } else if (vk == VK_LEFT || vk == VK_RIGHT) {
        MRESULT sel = pm::SendMsg(window, EM_QUERYSEL, 0, 0);
        long first = pm::LoUShort(sel), end = pm::HiUShort(sel);
        long length = CharCount(pm::WindowText(window).c_str());
        bool whole = first == 0 && end == length;
        // An arrow leaves the cell when all text is selected or the caret already stands at that
        // end. In "Sum" with the caret at 3, right moves on and left moves the caret. The length
        // is counted in characters because the selection is; a byte count would be too large for
        // accented text.
        may = whole || (vk == VK_LEFT ? end == 0 : first == length);
    } else {
        // While the combo box's list is open, the up, down and page keys belong to the list.
        may = !isCombo || !grid->combo.listShowing;
    }
    USHORT command = 0;
    if (may) {
        // The modifiers must match exactly, so Shift with an arrow still extends the selection in
        // the field. Plain Home and End have no command below and also stay with the field.
        if (mods == KC_CTRL) {
            if (vk == VK_PAGEUP) command = KVCMD_FIRSTROW;
            else if (vk == VK_PAGEDOWN) command = KVCMD_LASTROW;
            else if (vk == VK_HOME) command = KVCMD_FIRSTCOLUMN;
            else if (vk == VK_END) command = KVCMD_LASTCOLUMN;
        } else if (mods == 0) {
            switch (vk) {
            case VK_NEWLINE: case VK_RIGHT: command = KVCMD_NEXT; break;
            case VK_LEFT: command = KVCMD_PREVIOUS; break;
            case VK_UP: command = KVCMD_UP; break;
            case VK_DOWN: command = KVCMD_DOWN; break;
            case VK_PAGEUP: command = KVCMD_PAGEUP; break;
            case VK_PAGEDOWN: command = KVCMD_PAGEDOWN; break;
            default: break;
            }
        }
    }
    if (!command) return previous(window, msg, mp1, mp2);
    // Sent rather than called, so keys take the same way through WndProc as other commands. The
    // nonzero return tells the caller that the key has been used.
    grid->SendMsg(WM_COMMAND, pm::MPFromLong(command), pm::MPFromShorts(CMDSRC_OTHER, 0));
    return MRESULT(1);
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

void KVCOLUMNWIN::DeselectAll() {
    // Clears every selection mark, but repaints only if one was set. It also brings back the cell
    // editing keys, which ButtonUp replaces once columns have been selected.
    bool any = false;
    for (KVGLISTITEM* n = designer->query->columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (c->gridSelected) any = true;
        c->gridSelected = 0;
    }
    if (any) Invalidate();
    InstallAccel(107);
}

void KVCOLUMNWIN::Command(USHORT command) {
    // Delete has to come before DeselectAll, which would clear the very selection it works on.
    if (command == KVCMD_DELETE) {
        DeleteSelected();
        return;
    }
    DeselectAll();
    if (!current) return;
    KVGRIDROWS rows = RowLayout();
    const long index = IndexOf(current);
    // The moves below go ahead only when the cell was accepted; otherwise the editor stays where
    // it is with the rejected text.
    auto commit = [&]() { return CommitCell() == 0; };
    switch (command) {
    case KVCMD_NEXT:
        if (!commit()) return;
        // The position is asked for again after the commit, because that step may have added a
        // blank column. In the last column the same cell is opened again, which shows the stored
        // text.
        if (KVQUERYCOLUMN* next = GridColumn(IndexOf(current) + 1)) EditCell(next, currentRow);
        else EditCell(current, currentRow);
        return;
    case KVCMD_PREVIOUS:
        if (!commit()) return;
        if (index > 0) EditCell(GridColumn(IndexOf(current) - 1), currentRow);
        else EditCell(current, currentRow);
        return;
    case KVCMD_UP:
        if (currentRow == 0 || !commit()) return;
        // At the first criteria row the rows move instead of the editor. With criteria starting at
        // row 3 and criteriaScroll 2, the scroll becomes 1 and row 3 shows condition 2 instead of
        // 3.
        if (currentRow == rows.condition && criteriaScroll > 0) {
            ScrollRows(criteriaScroll - 1);
            EditCell(current, currentRow);
        } else {
            EditCell(current, currentRow - 1);
        }
        return;
    case KVCMD_DOWN: {
        if (!commit()) return;
        const long below = currentRow + 1;
        // The mirror of the upward move: below the last criteria row in view, the rows scroll by
        // one and the window row stays the same. With criteria from row 3 and 4 in view, this
        // happens on leaving row 6.
        if (below >= rows.condition && below - rows.condition >= VisibleCriteriaRows()) {
            ScrollRows(criteriaScroll + 1);
            EditCell(current, currentRow);
        } else {
            EditCell(current, below);
        }
        return;
    }
    case KVCMD_FIRSTROW:
        if (commit()) EditCell(current, 0);
        return;
    case KVCMD_LASTROW: {
        if (!commit()) return;
        const long m = HighestCriteria(), visible = VisibleCriteriaRows();
        // Scrolls only if the wanted row is out of view, and then opens the row just after the
        // highest condition. With 6 the highest, 4 in view and no scroll, 0 + 4 - 1 is below 6, so
        // the scroll becomes 3 and window row condition + 3 holds criteria row 7, ready for a new
        // entry.
        if (m < criteriaScroll) ScrollRows(m);
        else if (criteriaScroll + visible - 1 < m) ScrollRows(m - visible + 1);
        EditCell(current, rows.condition + m - criteriaScroll);
        return;
    }
    case KVCMD_FIRSTCOLUMN:
        if (commit() && index != 0) EditCell(GridColumn(0), currentRow);
        return;
    case KVCMD_LASTCOLUMN:
        if (commit() && index != GridColumnCount() - 1) EditCell(GridColumn(GridColumnCount() - 1), currentRow);
        return;
    default: return;
    }
}

// ---------------------------------------------------------------------------
// The mouse
// ---------------------------------------------------------------------------

void KVCOLUMNWIN::ButtonDown(POINTL point) {
    // Below the header a press opens the cell under it. In the header it starts one of three
    // drags, for which MouseMove and ButtonUp then check sizing, moving and selecting: the right
    // edge resizes, a selected column is moved, any other is selected.
    if (frame) frame->Activate();
    const long H = Height();
    KVQUERYCOLUMN* column = nullptr;
    long left = 0;
    for (long i = firstColumn, x = 0; i < GridColumnCount(); ++i) {
        KVQUERYCOLUMN* c = GridColumn(i);
        if (point.x >= x && point.x <= x + c->width - 1) {
            column = c;
            left = x;
            break;
        }
        x += c->width;
    }
    if (!column) return;
    const long y = H - 1 - point.y;   // from the top
    if (y < GRID_HEADER) {
        const long right = left + column->width - 1;
        // The last 4 pixels of the header are the grip: for a column from 0 to 99 they are 96 to
        // 99. MouseMove tests the same span for its pointer shape.
        if (point.x > right - 4) {
            if (SetCapture()) {
                ClearError();
                return;
            }
            sizing = 1;
            trackColumn = column;
            startX = lineX = right;
            // Sets the narrowest width: a line at left + 8 gives (left + 8) - left + 1 = 9, the
            // same floor that ButtonUp applies.
            lowX = left + 8;
            highX = Width();
            // The line is drawn by inverting, so inverting it again at the same place removes it.
            // Each later step must therefore undo it at the old lineX before changing that value.
            InvertLine(lineX, 0, lineX, H - 1);
            pm::SetPointer(pm::QuerySysPointer(SPTR_SIZEWE));
        } else if (column->gridSelected) {
            if (SetCapture()) {
                ClearError();
                return;
            }
            moving = 1;
            KVQUERYCOLUMN* first = nullptr;
            for (long i = 0; i < GridColumnCount() && !first; ++i)
                if (GridColumn(i)->gridSelected) first = GridColumn(i);
            lineX = LeftOf(first);
            // No target is known until the mouse moves, so a press and release without movement
            // leaves the order alone.
            trackColumn = nullptr;
            for (long d = -1; d <= 1; ++d) InvertLine(lineX + d, 0, lineX + d, H - 1);
        } else {
            if (SetCapture()) {
                ClearError();
                return;
            }
            selecting = 1;
            DeselectAll();
            trackColumn = column;
            column->gridSelected = 1;
            Invalidate();
        }
        return;
    }
    DeselectAll();
    CommitCell();
    // Rows are counted from the lower edge of the header: 45 pixels below it, with rows of 20, is
    // row 2.
    EditCell(column, (y - GRID_HEADER) / std::max(1L, rowHeight));
}

// Starts, keeps or stops scrolling during a drag, depending on whether x lies outside the window,
// and changes x to the nearest edge so that the caller still finds a column there.
void KVCOLUMNWIN::AutoScroll(long& x) {
    const long W = Width();
    if (x >= 0 && x <= W - 1) {
        StopAutoScroll();
        return;
    }
    const long direction = x < 0 ? -1 : 1;
    // Acts only when the direction changes. The timer calls MouseMove and so comes back here on
    // every tick; without this test each tick would scroll twice and start the timer again.
    if (autoScroll != direction) {
        // The first column at once, then one a tenth of a second.
        autoScroll = direction;
        SendMsg(WM_HSCROLL, 0, pm::MPFromShorts(0, direction < 0 ? SB_LINELEFT : SB_LINERIGHT));
        if (application) pm::StartTimer(application->anchorBlock, hwnd, AUTOSCROLL_TIMER, 100);
    }
    x = x < 0 ? 0 : W - 1;
}

// May be called at any time; without a running scroll it returns at once. An error from stopping
// the timer is dropped, as nothing depends on it.
void KVCOLUMNWIN::StopAutoScroll() {
    if (!autoScroll) return;
    autoScroll = 0;
    if (application) pm::StopTimer(application->anchorBlock, hwnd, AUTOSCROLL_TIMER);
    pm::DiscardLastError();
}

void KVCOLUMNWIN::MouseMove(POINTL point, MPARAM, MPARAM) {
    const long H = Height();
    if (sizing) {
        InvertLine(lineX, 0, lineX, H - 1);
        lineX = std::clamp(static_cast<long>(point.x), lowX, highX);
        InvertLine(lineX, 0, lineX, H - 1);
        pm::SetPointer(pm::QuerySysPointer(SPTR_SIZEWE));
        return;
    }
    if (moving || selecting) {
        long x = point.x;
        AutoScroll(x);
        // If the pointer is right of all columns, the loop ends with the last column as target, so
        // a drag into the empty area still has one.
        KVQUERYCOLUMN* target = nullptr;
        long left = 0;
        long sum = 0;
        for (long i = firstColumn; i < GridColumnCount(); ++i) {
            KVQUERYCOLUMN* c = GridColumn(i);
            target = c;
            left = sum;
            if (x < sum + c->width) break;
            sum += c->width;
        }
        if (!target) return;
        if (moving) {
            trackColumn = target;
            long markX = left;
            // A drop on a selected column changes nothing, and the marker shows this by returning
            // to the first selected column. Otherwise it stands at the left edge of the target,
            // since the columns are inserted before it.
            if (target->gridSelected) {
                for (long i = 0; i < GridColumnCount(); ++i)
                    if (GridColumn(i)->gridSelected) {
                        markX = LeftOf(GridColumn(i));
                        break;
                    }
            }
            for (long d = -1; d <= 1; ++d) InvertLine(lineX + d, 0, lineX + d, H - 1);
            lineX = markX;
            for (long d = -1; d <= 1; ++d) InvertLine(lineX + d, 0, lineX + d, H - 1);
        } else {
            // The selection runs from the column first pressed to the one under the pointer, in
            // either direction: from 4 back to 2 selects 2, 3 and 4. Turning back deselects again,
            // as each column is set anew.
            const long a = IndexOf(trackColumn), b = IndexOf(target);
            const long low = std::min(a, b), high = std::max(a, b);
            for (long i = 0; i < GridColumnCount(); ++i) {
                KVQUERYCOLUMN* c = GridColumn(i);
                long want = i >= low && i <= high ? 1 : 0;
                if (c->gridSelected != want) {
                    c->gridSelected = want;
                    Invalidate();
                }
            }
        }
        return;
    }
    long x = 0;
    bool edge = false;
    if (H - 1 - point.y < GRID_HEADER)
        for (long i = firstColumn; i < GridColumnCount(); ++i) {
            x += GridColumn(i)->width;
            if (point.x > x - 1 - 4 && point.x <= x - 1) edge = true;
        }
    pm::SetPointer(pm::QuerySysPointer(edge ? SPTR_SIZEWE : SPTR_ARROW));
}

void KVCOLUMNWIN::MoveSelected() {
    KVQUERY* q = designer->query;
    KVQUERYCOLUMN* target = trackColumn;
    // Covers a release without movement and a drop onto the selection itself; in both the order
    // stays as it is.
    if (!target || target->gridSelected) return;
    std::vector<KVQUERYCOLUMN*> selected;
    for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (!c->inGrid) break;
        if (c->gridSelected) selected.push_back(c);
    }
    // The columns were collected first because moving them relinks the list being walked.
    // Inserting each before the same target keeps their order: A B C D with A and B selected and D
    // as target becomes C A B D.
    for (KVQUERYCOLUMN* c : selected) {
        q->columns.RemoveData(c);
        q->columns.InsertBefore(q->columns.Find(target), c);
    }
    Invalidate();
    q->SetChanged(1);
    PlaceEditor();
}

void KVCOLUMNWIN::ButtonUp(POINTL point) {
    const long H = Height();
    if (sizing) {
        ReleaseCapture();
        sizing = 0;
        // Removes the sizing line drawn last; this must precede the repaint and any change to
        // lineX.
        InvertLine(lineX, 0, lineX, H - 1);
        const long x = std::clamp(static_cast<long>(point.x), lowX, highX);
        if (trackColumn) {
            // The pointer marks the new right edge, so the width is the distance from the left
            // edge plus 1. A column at 50 released at 149 becomes 100 wide.
            trackColumn->width = std::max(9L, x - LeftOf(trackColumn) + 1);
            designer->query->SetChanged(1);
        }
        Invalidate();
        PlaceEditor();
        pm::SetPointer(pm::QuerySysPointer(SPTR_ARROW));
    } else if (moving) {
        ReleaseCapture();
        moving = 0;
        for (long d = -1; d <= 1; ++d) InvertLine(lineX + d, 0, lineX + d, H - 1);
        MoveSelected();
    } else if (selecting) {
        ReleaseCapture();
        selecting = 0;
        InstallAccel(104);
    }
    ClearError();
}

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------

void KVCOLUMNWIN::UpdateScrollBars() {
    if (!frame || !frame->hwnd) return;
    const long count = GridColumnCount();
    long total = 0;
    for (long i = 0; i < count; ++i) total += GridColumn(i)->width;
    if (HWND bar = pm::WindowFromID(frame->hwnd, FID_HORZSCROLL)) {
        pm::SendMsg(bar, SBM_SETSCROLLBAR, pm::MPFromLong(firstColumn),
                    pm::MPFromShorts(0, static_cast<USHORT>(std::max(0L, count - 1))));
        pm::SendMsg(bar, SBM_SETTHUMBSIZE,
                    pm::MPFromShorts(static_cast<USHORT>(std::min(Width(), 32767L)),
                                     static_cast<USHORT>(std::min(total, 32767L))),
                    0);
    }
    if (HWND bar = pm::WindowFromID(frame->hwnd, FID_VERTSCROLL)) {
        const long highest = HighestCriteria();
        const long visible = (Height() - GRID_HEADER) / std::max(1L, rowHeight);
        // The range ends at highest + 1, the same limit that ScrollRows applies, so one empty
        // criteria row can always be brought to the top.
        pm::SendMsg(bar, SBM_SETSCROLLBAR, pm::MPFromLong(criteriaScroll),
                    pm::MPFromShorts(0, static_cast<USHORT>(highest + 1)));
        pm::SendMsg(bar, SBM_SETTHUMBSIZE,
                    pm::MPFromShorts(static_cast<USHORT>(std::max(0L, visible)),
                                     static_cast<USHORT>(highest + 1 + std::max(0L, visible))),
                    0);
    }
    ClearError();
}

void KVCOLUMNWIN::ScrollColumns(long n) {
    n = std::clamp(n, 0L, std::max(0L, GridColumnCount() - 1));
    if (n == firstColumn) return;
    // Must change before the editor is placed, because LeftOf measures from firstColumn. Unlike
    // EditCell this may carry the editor out of view, and it leaves the focus where it is.
    firstColumn = n;
    if (current) {
        KVWINDOW* editor = comboInUse ? static_cast<KVWINDOW*>(&combo) : &entry;
        long top = 0, cx = 0, cy = 0;
        editor->QueryPos(nullptr, &top, &cx, &cy);
        editor->PlaceAt(LeftOf(current) + 2, top, cx, cy);
    }
    Invalidate();
    ClearError();
}

void KVCOLUMNWIN::ScrollRows(long n) {
    // Allows one row beyond the highest condition, which leaves room to add another.
    n = std::clamp(n, 0L, HighestCriteria() + 1);
    if (n == criteriaScroll) return;
    KVGRIDROWS rows = RowLayout();
    if (current && currentRow >= rows.condition) {
        long left = 0, top = 0, cx = 0, cy = 0;
        entry.QueryPos(&left, &top, &cx, &cy);
        // The shift is taken from the old criteriaScroll, so that member is assigned only at the
        // end. Scrolling from 0 to 2 with rows of 20 raises the editor by 40 pixels.
        top -= rowHeight * (n - criteriaScroll);
        entry.PlaceAt(left, top, cx, cy);
        // Only the criteria rows scroll. An editor carried up over the fixed rows or the header is
        // hidden and shown again when it comes back.
        if ((top - GRID_HEADER) / std::max(1L, rowHeight) >= rows.condition && top >= GRID_HEADER) entry.Show();
        else entry.Hide();
    }
    criteriaScroll = n;
    Invalidate();
    ClearError();
}

// ---------------------------------------------------------------------------
// The window procedure
// ---------------------------------------------------------------------------

MRESULT KVCOLUMNWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_COMMAND: Command(pm::LoUShort(mp1)); return 0;
    case WM_CONTROL:
        DeselectAll();
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:   // a quick second press acts as a press
        ButtonDown(PointOf(mp1));
        return MRESULT(1);
    case WM_MOUSEMOVE: MouseMove(PointOf(mp1), mp1, mp2); return MRESULT(1);
    case WM_BUTTON1UP:
        StopAutoScroll();
        ButtonUp(PointOf(mp1));
        return MRESULT(1);
    case WM_TIMER:
        if (pm::LoUShort(mp1) != AUTOSCROLL_TIMER) break;
        // A tick can still arrive after the drag has ended; it stops the timer and scrolls
        // nothing.
        if (!autoScroll || !(moving || selecting)) {
            StopAutoScroll();
            return 0;
        }
        SendMsg(WM_HSCROLL, 0, pm::MPFromShorts(0, autoScroll < 0 ? SB_LINELEFT : SB_LINERIGHT));
        {
            // The selection or the move marker follows the columns scrolled in.
            POINTL p{};
            // A timer message brings no position in grid coordinates, so the pointer is asked for
            // and converted from the desktop's coordinates to the grid's.
            pm::QueryPointerPos(&p);
            MapPoints(HWND_DESKTOP, hwnd, &p, 1);
            MouseMove(p, 0, 0);
        }
        return 0;
    case WM_HSCROLL: {
        const long W = Width();
        switch (pm::HiUShort(mp2)) {
        case SB_LINELEFT: ScrollColumns(firstColumn - 1); break;
        case SB_LINERIGHT: ScrollColumns(firstColumn + 1); break;
        case SB_PAGERIGHT: {
            // The first column to reach or cross the right edge becomes the new first one. With W
            // 300 and widths of 120 the sums are 120, 240 and 360, so the grid moves on by 2 and
            // the column that was cut off is shown whole.
            long sum = 0, i = firstColumn;
            for (; i < GridColumnCount(); ++i) {
                sum += GridColumn(i)->width;
                if (sum >= W) break;
            }
            ScrollColumns(i);
            break;
        }
        case SB_PAGELEFT: {
            // Goes back as many whole columns as fit in the window: with W 300, widths of 100 and
            // firstColumn 5, it stops at 2.
            long sum = 0, i = firstColumn;
            while (i > 0) {
                const long width = GridColumn(i - 1)->width;
                if (sum >= W || sum + width > W) break;
                sum += width;
                --i;
            }
            ScrollColumns(i);
            break;
        }
        case SB_SLIDERPOSITION: ScrollColumns(pm::LoShort(mp2)); break;
        case SB_ENDSCROLL:
            // Using the bar may take the focus from the cell; it returns there so that typing can
            // go on.
            if (current) pm::SetFocus(EditorEntry());
            break;
        default: break;
        }
        return 0;
    }
    case WM_VSCROLL: {
        const long page = (Height() - (5 * rowHeight + GRID_HEADER)) / std::max(1L, rowHeight);
        switch (pm::HiUShort(mp2)) {
        case SB_LINEUP: ScrollRows(criteriaScroll - 1); break;
        case SB_LINEDOWN: ScrollRows(criteriaScroll + 1); break;
        case SB_PAGEUP: ScrollRows(criteriaScroll - page); break;
        case SB_PAGEDOWN: ScrollRows(criteriaScroll + page); break;
        case SB_SLIDERPOSITION: ScrollRows(pm::LoShort(mp2)); break;
        case SB_ENDSCROLL:
            if (current) pm::SetFocus(EditorEntry());
            break;
        default: break;
        }
        return 0;
    }
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// The split bar
// ---------------------------------------------------------------------------

long KVSPLITWIN::SplitFrom(MPARAM mp1) {
    POINTL p = PointOf(mp1);
    MapPoints(hwnd, designer->hwnd, &p, 1);
    RECTL r{};
    designer->QueryRect(&r);
    return std::clamp(static_cast<long>(r.yTop - 1 - p.y), 0L, std::max(0L, static_cast<long>(r.yTop) - 6));
}

MRESULT KVSPLITWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: dragging = 0; break;
    case WM_PAINT: {
        RECTL update{};
        HPS hps = pm::BeginPaint(hwnd, &update);
        if (hps) {
            gpi::FillRect(hps, update, CLR_PALEGRAY);
            pm::EndPaint(hps);
        }
        return 0;
    }
    case WM_BUTTON1DOWN: {
        if (designer->frame) designer->frame->Activate();
        if (SetCapture()) {
            ShowError("Error capturing mouse input.");
            return MRESULT(1);
        }
        dragging = 1;
        RECTL r{};
        designer->QueryRect(&r);
        // Turns the clamped split back into a y coordinate, the reverse of the sum in SplitFrom.
        // The line is drawn in the designer's window because the drag leaves the narrow bar
        // itself.
        lineY = r.yTop - 1 - SplitFrom(mp1);
        designer->InvertLine(0, lineY, r.xRight - 1, lineY);
        return MRESULT(1);
    }
    case WM_MOUSEMOVE:
        if (dragging) {
            RECTL r{};
            designer->QueryRect(&r);
            POINTL p = PointOf(mp1);
            MapPoints(hwnd, designer->hwnd, &p, 1);
            // The first inversion removes the old line, the second draws the new one; lineY must
            // change exactly between them.
            designer->InvertLine(0, lineY, r.xRight - 1, lineY);
            lineY = p.y;
            designer->InvertLine(0, lineY, r.xRight - 1, lineY);
        }
        pm::SetPointer(pm::QuerySysPointer(SPTR_SIZENS));
        ClearError();
        return MRESULT(1);
    case WM_BUTTON1UP:
        if (dragging) {
            ReleaseCapture();
            dragging = 0;
            RECTL r{};
            designer->QueryRect(&r);
            // The line has to go before the panes are laid out anew, while lineY still matches
            // what is on the screen.
            designer->InvertLine(0, lineY, r.xRight - 1, lineY);
            designer->splitPos = SplitFrom(mp1);
            designer->Invalidate(nullptr, TRUE);
            designer->Layout();
            ClearError();
        }
        return MRESULT(1);
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// The prompt pane
// ---------------------------------------------------------------------------

void KVPROMPTWIN::Paint() {
    // Draws one caption per grid row, from the top down and right aligned. It measures the row
    // height from the grid's own font, by the same sum as the grid.
    RECTL update{};
    HPS hps = pm::BeginPaint(hwnd, &update);
    if (!hps) return;
    // The row captions in the grid's font, so that they stand level with its rows.
    pm::SetControlFont(designer->grid.hwnd ? designer->grid.hwnd : hwnd, hps);
    gpi::FillRect(hps, update, CLR_PALEGRAY);
    FONTMETRICS metrics{};
    if (gpi::QueryFontMetrics(hps, &metrics) == 0) rowHeight = metrics.lMaxBaselineExt + 4;
    RECTL all{};
    QueryRect(&all);
    long cx = 0, cy = 0;
    // "Update To:" sets the width of the caption box for every row, whether or not that row is
    // shown, so the captions keep their place when the kind of query changes.
    QueryTextSize(hps, "Update To:", &cx, &cy);
    const KVQUERY* q = designer->query;
    const long kind = q->Kind();
    // Must name the rows in the order in which RowLayout numbers them; a row added in one place
    // only would shift every caption below it.
    std::vector<const char*> captions = {"Field:"};
    if (q->showTableNames) captions.push_back("Table:");
    if (kind == QUERY_INSERT) captions.push_back("Insert In:");
    if (kind == QUERY_UPDATE) captions.push_back("Update To:");
    if (kind == QUERY_SELECT && q->totals) captions.push_back("Totals:");
    for (const char* c : {"Sort:", "Visible:", "Condition:", "Or:"}) captions.push_back(c);
    long top = all.yTop - 18;
    for (const char* c : captions) {
        RECTL r = Box(0, top - rowHeight, cx + 6, top);
        gpi::DrawText(hps, c, &r, CLR_BLACK, CLR_PALEGRAY, DT_RIGHT | DT_TOP);
        top -= rowHeight;
    }
    pm::EndPaint(hps);
    ClearError();
}

MRESULT KVPROMPTWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        Paint();
        return 0;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}
