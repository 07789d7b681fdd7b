// The spreadsheet view.  Layer: forms; calls foundation and platform.
// Sections, in order: columns and geometry; creation and layout (the cell
// editors of each kind); painting (the cells by kind); scrolling; the
// mouse; editing (loading editors, the start of an edit, committing cells,
// writing records back, moving the current cell, deleting records); commands
// and messages (the clipboard by kind, the editors' keys).
#include "forms/formgrid.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>

#include "forms/form.h"
#include "foundation/appbase.h"
#include "foundation/button.h"
#include "foundation/combobox.h"
#include "foundation/listbox.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/controls.h"
#include "platform/gpi/gpi.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/button.h"
#include "platform/pm/combobox.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "platform/pm/accel.h"
#include "platform/pm/pmerror.h"
#include "shell/tabulyst.h"

namespace {

// The selector column takes the first 24 pixels of each row, so column geometry, header hit
// testing and horizontal scrolling start at this x. Only the columns to its right move when the
// view scrolls sideways.
constexpr long SELECTOR_WIDTH = 24;
constexpr long DEFAULT_COLUMN_WIDTH = 128;
// The view's own error code for a cell whose text was turned down after the user has been told
// why. Report clears it quietly, so callers can pass it up like another error without a second
// message appearing.
constexpr long ERR_CELL_REFUSED = 810;
const char kGridFont[] = "8.Helv";

// Commands of the view.
enum : unsigned short {
    // These ids arrive as WM_COMMAND and are carried out by Command. EntryProc turns navigation
    // keys into the same ids, so a key in an editor and a command sent to the view take the same
    // path.
    GRID_CUT = 132,
    GRID_PASTE = 133,
    GRID_COPY = 186,
    GRID_DELETE = 134,
    GRID_NEWRECORD = 156,
    GRID_NEXTCOLUMN = 159,
    GRID_PREVCOLUMN = 161,
    GRID_PREVRECORD = 162,
    GRID_NEXTRECORD = 163,
    GRID_FIRSTRECORD = 164,
    GRID_LASTRECORD = 165,
    GRID_FIRSTCOLUMN = 172,
    GRID_LASTCOLUMN = 173,
    GRID_PREVPAGE = 176,
    GRID_NEXTPAGE = 177,
    GRID_UNDO = 185,
    GRID_SELECTALL = 188,
    GRID_DELETERECORD = 218,
    GRID_SELECTRECORD = 247,
    GRID_FIND = 248,
    GRID_REFRESH = 253,
    GRID_FINDNEXT = 291,
};

// The application's bitmaps of a check kind's cell (16 by 16).
constexpr ULONG kCheckedBitmap = 5;
constexpr ULONG kUncheckedBitmap = 109;
// Rows of a list box column's dropped list.
constexpr long kListBoxListRows = 6;

// The procedure each editor's window had before the view subclassed it, by
// window (handles are never reused within a run).  Kept apart from the
// controls so that an editor's last messages reach their procedure whatever
// has become of the view and its form.
std::unordered_map<HWND, PFNWP>& ReplacedProcs() {
    static std::unordered_map<HWND, PFNWP> procs;
    return procs;
}

bool IsCheckKind(long kind) { return kind == CTL_TOGGLEBUTTON || kind == CTL_CHECKBOX || kind == CTL_RADIOBUTTON; }

// The kinds whose cells are edited in a combo box.
bool IsListKind(long kind) { return kind == CTL_LISTBOX || kind == CTL_COMBOBOX; }

// The kinds whose cells are edited in an entry field (a bitmap's only shows
// its word).
bool HasEntryEditor(long kind) {
    return kind == CTL_ENTRY || kind == CTL_MLE || kind == CTL_SPINBUTTON || kind == CTL_GROUPBOX || kind == CTL_BITMAP;
}

// The kinds that exchange their whole text with the clipboard instead of
// cutting and pasting within it.
bool SwapsWholeText(long kind) { return IsCheckKind(kind) || kind == CTL_LISTBOX || kind == CTL_SPINBUTTON; }

// The static_cast rests on the kind test before it: CreateEditors treats the grid window of a list
// box or combo box column as a KVCOMBOBOX. Other kinds give null, and callers use that to tell the
// two sorts of editor apart.
KVCOMBOBOX* ComboEditor(KVFORMCTL* c) { return IsListKind(c->Type()) ? static_cast<KVCOMBOBOX*>(c->GridWindow()) : nullptr; }

// The window that gets the editor's keys: a combo box's entry field, else
// the editor itself.
HWND InputWindow(KVFORMCTL* c) {
    // This is the window that CreateEditors subclasses and that EntryProc compares with its own
    // handle, so both must go through this function to agree on which window belongs to a column.
    if (KVCOMBOBOX* combo = ComboEditor(c)) return combo->entry.hwnd;
    return c->GridWindow()->hwnd;
}

// Whether a control notification of a column's editor is a change.
bool IsEditNotification(long kind, USHORT note) {
    if (IsCheckKind(kind)) return note == BN_CLICKED;
    if (IsListKind(kind)) return note == CBN_EFCHANGE;
    return note == EN_CHANGE;
}

// A source is an expression when its first character after leading spaces is an equals sign, so "
// =a+b" counts and "a=b" does not. A null source counts as empty and gives false. Such columns are
// recalculated by CommitCell and skipped when UpdateRecord writes the record.
bool IsCalculated(const KVFORMCTL* c) {
    const char* s = c->source.Str() ? c->source.Str() : "";
    while (*s == ' ') ++s;
    return *s == '=';
}

void Report(long rc, const char* message) {
    if (rc == 0) return;
    // A refused cell has said why already.
    if (rc == ERR_CANCELED || rc == ERR_CELL_REFUSED) {
        ClearError();
        return;
    }
    ShowError("%s", message);
}

} // namespace

// ---------------------------------------------------------------------------
// Columns and geometry
// ---------------------------------------------------------------------------

std::vector<KVFORMCTL*> KVFORMGRID::Columns() const {
    // The list is built anew on each call from the first detail section, in the order of its
    // controls. currentColumn and firstColumn are indexes into this order, so a change to the
    // filter below shifts what they mean. Without a form or a detail section the list is empty,
    // and callers have to cope with that.
    std::vector<KVFORMCTL*> out;
    if (!form) return out;
    KVFORMSECTION* detail = nullptr;
    for (KVGLISTITEM* s = form->sections.First(); s && !detail; s = s->next)
        if (KVLIST<KVFORMSECTION>::DataOf(s)->kind.Int() == SECTION_DETAIL) detail = KVLIST<KVFORMSECTION>::DataOf(s);
    if (!detail) return out;
    for (KVGLISTITEM* i = detail->controls.First(); i; i = i->next) {
        KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
        const long k = c->Type();
        // A toggle button, check box or radio button that belongs to an option group gets no
        // column of its own; one outside a group does.
        if (k == CTL_ENTRY || k == CTL_MLE || k == CTL_LISTBOX || k == CTL_COMBOBOX || k == CTL_SPINBUTTON ||
            k == CTL_GROUPBOX || k == CTL_BITMAP || (IsCheckKind(k) && !detail->OptionGroupOf(c)))
            out.push_back(c);
    }
    return out;
}

// A width that is null, zero or negative falls back to 128 pixels, so a column always has a
// positive width and the sums in ColumnOffset keep growing from left to right.
long KVFORMGRID::ColumnWidth(const KVFORMCTL* c) {
    const long w = c->gridWidth.IsNull() ? 0 : c->gridWidth.Int();
    return w > 0 ? w : DEFAULT_COLUMN_WIDTH;
}

// The x of a column's left edge in the window, with the scrolled columns taken off. With widths
// 128, 100 and 80 and firstColumn 1, column 2 starts at 24 + 228 - 128 = 124. A column scrolled
// out to the left gets an x below 24: column 0 gives -104.
long KVFORMGRID::ColumnOffset(long column) const {
    const std::vector<KVFORMCTL*> columns = Columns();
    long x = SELECTOR_WIDTH;
    for (long k = 0; k < column && k < static_cast<long>(columns.size()); ++k) x += ColumnWidth(columns[k]);
    for (long k = 0; k < firstColumn && k < static_cast<long>(columns.size()); ++k) x -= ColumnWidth(columns[k]);
    return x;
}

// Gives -1 for a control that is not a column at present, including a null one.
long KVFORMGRID::ColumnIndex(const KVFORMCTL* control) const {
    const std::vector<KVFORMCTL*> columns = Columns();
    for (size_t k = 0; k < columns.size(); ++k)
        if (columns[k] == control) return static_cast<long>(k);
    return -1;
}

// Null when the view has no columns or the index is out of range. Most editing code starts here,
// so an empty detail section ends those calls early.
KVFORMCTL* KVFORMGRID::CurrentControl() const {
    const std::vector<KVFORMCTL*> columns = Columns();
    return currentColumn >= 0 && currentColumn < static_cast<long>(columns.size()) ? columns[currentColumn] : nullptr;
}

// The whole rows that fit in the window, the header row included and a partial row at the foot
// left out. A height of 200 with rows of 20 gives 10: the header and 9 data rows. That is why
// callers subtract 1 for the data rows. It is 0 before the window exists or the row height is
// known.
long KVFORMGRID::RowsConsidered() const {
    RECTL r = {};
    if (!hwnd || rowHeight <= 0) return 0;
    const_cast<KVFORMGRID*>(this)->QueryRect(&r);
    return (r.yTop - r.yBottom) / rowHeight;
}

// Turns pixel rows counted from the top, both ends included, into a Presentation Manager
// rectangle, whose y grows upwards and whose top and right edges are excluded. In a window 200
// high, Band(0, 19, 0, 23) gives left 0, bottom 180, right 24, top 200. Bands of adjoining rows
// therefore share an edge value, which GridLines relies on.
RECTL KVFORMGRID::Band(long top, long bottom, long left, long right) const {
    RECTL whole = {};
    const_cast<KVFORMGRID*>(this)->QueryRect(&whole);
    const long h = whole.yTop - whole.yBottom;
    return RECTL{static_cast<int32_t>(left), static_cast<int32_t>(h - bottom - 1), static_cast<int32_t>(right + 1),
                 static_cast<int32_t>(h - top)};
}

// selStart is where the selection began and selEnd the end that moves, so selEnd may be the
// smaller of the two after a drag upwards. A 0 in either means that nothing is selected.
bool KVFORMGRID::IsSelected(long record) const {
    if (!form || !form->selStart || !form->selEnd) return false;
    const long lo = std::min(form->selStart, form->selEnd), hi = std::max(form->selStart, form->selEnd);
    return record >= lo && record <= hi;
}

// The font is set into the presentation space before the metrics are read, so the height fits the
// text that Paint draws. A line height of 13 gives rows of 17. The lower bound of 8 keeps the
// later divisions by rowHeight away from zero.
long KVFORMGRID::MeasureRowHeight() {
    HPS hps = nullptr;
    if (long rc = GetPS(&hps)) return rc;
    pm::SetControlFont(hwnd, hps);
    FONTMETRICS fm = {};
    gpi::QueryFontMetrics(hps, &fm);
    rowHeight = fm.lMaxBaselineExt + 4;
    if (rowHeight < 8) rowHeight = 8;
    return ReleasePS(hps);
}

// ---------------------------------------------------------------------------
// Creation and layout
// ---------------------------------------------------------------------------

long KVFORMGRID::Create(KVFORM* owner) {
    // The steps depend on each other: the editors are children of this window, so it comes first,
    // and the font has to be set before the row height is measured from it. A failing step returns
    // at once and leaves what was made before it.
    form = owner;
    firstColumn = currentColumn = 0;
    RECTL client = {};
    form->QueryRect(&client);
    if (long rc = CreateChild(form->hwnd, "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.xRight - client.xLeft,
                              client.yTop - client.yBottom, 0, form->hwnd))
        return rc;
    if (long rc = SetPresParam(PP_FONTNAMESIZE, sizeof kGridFont, kGridFont)) return rc;
    if (long rc = MeasureRowHeight()) return rc;
    if (long rc = CreateEditors()) return rc;
    cellModified = 0;
    recordCount = 0;
    if (form->recordSource)
        if (long rc = form->recordSource->GetRecordCount(&recordCount)) return rc;
    // Record 0 means that no record is loaded. GotoCell then sees a change of record whatever
    // number it is given and loads the values.
    form->currentRecord = 0;
    form->firstShown = 1;
    // A form inside another one stops here with current record 0; only a top form moves to its
    // first cell as part of creation.
    if (form->parentForm) return 0;
    return GotoCell(1, 0);
}

long KVFORMGRID::CreateEditors() {
    const ULONG white = static_cast<ULONG>(CLR_WHITE);
    // The editors are made without a size and without WS_VISIBLE. PositionEditor later puts the
    // current column's editor over its cell and shows it, so a column has one editor for all its
    // rows.
    for (KVFORMCTL* c : Columns()) {
        const long kind = c->Type();
        KVWINDOW* editor = c->GridWindow();
        if (IsCheckKind(kind)) {
            if (long rc = editor->CreateChild(hwnd, "", 0, 0, 0, 0, 0, 0, hwnd)) return rc;
        } else if (KVCOMBOBOX* combo = ComboEditor(c)) {
            // The list of a combo box column as the control has it; a list
            // box column's list drops down six rows at the cell's width,
            // and its value is always one of its rows, as in form view.
            const bool listBox = kind == CTL_LISTBOX;
            combo->list.rowSourceType = c->rowSourceType.Int();
            combo->list.columnCount = c->columnCount.Int();
            combo->list.boundColumn = c->boundColumn.Int();
            if (long rc = combo->list.columnWidths.Copy(c->columnWidths)) return rc;
            combo->listRows = listBox ? kListBoxListRows : c->listRows.Int();
            combo->listWidth = listBox ? 0 : UnitsToPx(c->listWidth.Int(), false);
            combo->limitToList = listBox ? 1 : c->limitToList.Int();
            if (long rc = combo->CreateChild(hwnd, "", 0, 0, 0, 0, 0, 0, hwnd)) return rc;
            // A list box column takes at most 255 characters, other lists the control's Length. A
            // Length of 0 sends no limit and leaves the window's own.
            const long limit = listBox ? 255 : c->length.Int();
            if (limit > 0) combo->SendMsg(EM_SETTEXTLIMIT, static_cast<MPARAM>(limit), 0);
            combo->SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof white, &white);
            combo->SetPresParam(PP_FONTNAMESIZE, sizeof kGridFont, kGridFont);
            if (!c->rowSource.IsNull() && combo->SetList(c->rowSource.Str()) != 0)
                ShowError("Error setting the rows of %s '%s'.", listBox ? "list box" : "combo box", c->name.Str());
        } else if (HasEntryEditor(kind)) {
            const ULONG align = c->alignment.Int() == ALIGN_RIGHT    ? ES_RIGHT
                                : c->alignment.Int() == ALIGN_CENTRE ? ES_CENTER
                                                                     : ES_LEFT;
            if (long rc = editor->Create(hwnd, WC_ENTRYFIELD, "", ES_AUTOSCROLL | align, 0, 0, 0, 0, 0, hwnd)) return rc;
            // A bitmap column is left out because its editor only shows a fixed word, which a
            // short Length could otherwise cut.
            if (kind != CTL_BITMAP && c->length.Int() > 0)
                editor->SendMsg(EM_SETTEXTLIMIT, static_cast<MPARAM>(c->length.Int()), 0);
            editor->SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof white, &white);
            editor->SetPresParam(PP_FONTNAMESIZE, sizeof kGridFont, kGridFont);
        } else {
            continue;
        }
        const HWND input = InputWindow(c);
        // The procedure is replaced on the window that receives the keys, which for a combo box is
        // its entry field. The old procedure goes into the map straight away, since EntryProc
        // finds it there by window and has nothing to pass messages to without it.
        c->oldWindowProc = pm::SubclassWindow(input, EntryProc);
        ReplacedProcs()[input] = c->oldWindowProc;
    }
    return 0;
}

// Fits the view to the form's client area and moves the editor with it. Before the windows exist
// it does nothing and reports success, so it may be called early.
long KVFORMGRID::Layout() {
    if (!hwnd || !form || !form->hwnd) return 0;
    RECTL client = {};
    form->QueryRect(&client);
    long rc = PlaceAt(0, 0, client.xRight - client.xLeft, client.yTop - client.yBottom);
    if (rc == 0) rc = PositionEditor();
    Invalidate();
    return rc;
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

long KVFORMGRID::CellText(KVFORMCTL* c, long record, bool current, bool newRow, const KVSTRING* read,
                          KVSTRING& text) {
    // The text comes from the first source that applies: the edited copy for the current record,
    // the unquoted default for the new row, the value read in a batch, or an evaluation on the
    // record the cursor stands on. Each is put into the control's own value object to be
    // formatted, so that object is overwritten here and Paint restores it from gridValue
    // afterwards.
    text.SetNull();
    long rc = 0;
    if (current && c->gridValue) {
        rc = c->value->Copy(*c->gridValue);
    } else if (newRow) {
        KVSTRING literal(c->defaultValue);
        literal.Unquote();
        rc = c->value->Str(literal.Str());
    } else if (read) {
        rc = c->value->Str(read->Str());
    } else {
        // The control keeps its state: painting only looks.
        const long readOnly = c->readOnly, evalState = c->evalState;
        KVSTRING raw;
        long type = DATATYPE_STRING;
        c->evalState = 0;
        rc = form->EvaluateControlSource(c, raw, &type, 0);
        c->readOnly = readOnly;
        c->evalState = evalState;
        if (rc == 0) rc = c->value->Str(raw.Str());
    }
    (void)record;
    if (rc) return rc;
    if (c->Type() == CTL_BITMAP) return text.Str("Bitmap");
    // A check kind shows the value as a number, whatever its Format says.
    if (IsCheckKind(c->Type())) return c->value->ToEditString(text);
    if (c->Type() == CTL_LISTBOX && c->boundColumn.Int() != 0) {
        // The list's display text of the row that holds the value; a value
        // the list lacks shows as itself.
        KVLISTBOX& list = static_cast<KVCOMBOBOX*>(c->GridWindow())->list;
        KVSTRING bound;
        long row = 0, column = 0;
        if (long rc = c->value->ToEditString(bound)) return rc;
        // A lookup that fails may leave an error behind. It is cleared below only when there was
        // none before, so an error already pending survives the painting of a cell.
        const long before = GetErrorCode();
        if (list.FindRow(bound.Str() ? bound.Str() : "", list.boundColumn, 0, &row) == 0 && row != 0 &&
            list.GetDisplayColumn(&column) == 0 && list.GetCellText(row, column, text) == 0)
            return 0;
        if (before == 0) ClearError();
    }
    return c->format.IsNull() ? c->value->ToEditString(text) : c->value->ToEditString(text, c->format.Str());
}

namespace {

// The grid lines of the data cells, a cell's along its bottom and right
// edges: the bottom edges of adjoining cells of a row joined into one line
// and the right edges of a column's adjoining cells into one, and all of
// them drawn in one step when the caller asks.  A row's bottom edges wait
// for the rows below it, whose cells keep within their own rows; what
// reaches beyond them (a check box's picture) has the rows' edges drawn
// first, as when each row drew its own.
class GridLines {
public:
    GridLines(HPS hps, size_t columns) : hps_(hps), columns_(columns) {}
    // A cell drawn in column k (window coordinates).
    void Cell(size_t k, const RECTL& cell) {
        // The right edge of a rectangle is excluded, so the last pixel of a cell is xRight - 1 and
        // its neighbour starts one further. A cell from 24 to 152 sets rowRight_ to 151, and a
        // next cell with xLeft 152 in the same row lengthens the line instead of starting another.
        // A cell skipped in between breaks the run.
        if (rowOpen_ && cell.yBottom == rowY_ && cell.xLeft == rowRight_ + 1) {
            rowRight_ = cell.xRight - 1;
        } else {
            EndRow();
            rowOpen_ = true;
            rowY_ = cell.yBottom;
            rowLeft_ = cell.xLeft;
            rowRight_ = cell.xRight - 1;
        }
        Column& c = columns_[k];
        // The row below begins where this one ends: with rows of 20, one cell has yBottom 160 and
        // the next has yTop 160. The vertical run is then stretched downwards. Rows must therefore
        // come from top to bottom, or each cell would start a line of its own.
        if (c.open && c.x == cell.xRight - 1 && c.bottom == cell.yTop) {
            c.bottom = cell.yBottom;
            return;
        }
        EndColumn(c);
        c = Column{true, cell.xRight - 1, cell.yTop - 1, cell.yBottom};
    }
    // The row's bottom edges are complete.
    void EndRow() {
        if (rowOpen_) Add(ends_, rowLeft_, rowY_, rowRight_, rowY_);
        rowOpen_ = false;
    }
    // Draws the lines ended so far: the rows' bottom edges and the columns'
    // runs that a gap ended.
    void DrawEnded() {
        // The end points lie in pairs, so half their number is the count of lines. Columns whose
        // run is still open are not in the list and go on growing after this call.
        if (!ends_.empty()) {
            gpi::SetLineColor(hps_, CLR_DARKGRAY);
            gpi::Segments(hps_, long(ends_.size() / 2), ends_.data());
        }
        ends_.clear();
    }
    // Everything still to draw.
    void Flush() {
        // Closing the runs as well as drawing them means that a cell coming later starts new
        // lines. Paint needs this before it inverts a selected row, because a line drawn after the
        // inversion would keep its normal colour there.
        EndRow();
        for (Column& c : columns_) EndColumn(c);
        DrawEnded();
    }

private:
    struct Column {
        bool open = false;
        long x = 0, top = 0, bottom = 0;
    };
    // Stores one line as two consecutive points, the layout DrawEnded hands to gpi::Segments.
    static void Add(std::vector<POINTL>& ends, long x1, long y1, long x2, long y2) {
        ends.push_back(POINTL{static_cast<int32_t>(x1), static_cast<int32_t>(y1)});
        ends.push_back(POINTL{static_cast<int32_t>(x2), static_cast<int32_t>(y2)});
    }
    void EndColumn(Column& c) {
        if (c.open) Add(ends_, c.x, c.bottom, c.x, c.top);
        c.open = false;
    }
    HPS hps_;
    std::vector<Column> columns_;
    std::vector<POINTL> ends_;   // the lines ended and not yet drawn
    bool rowOpen_ = false;
    long rowY_ = 0, rowLeft_ = 0, rowRight_ = 0;
};

} // namespace

void KVFORMGRID::DrawCell(HPS hps, KVFORMCTL* c, const KVSTRING& text, const RECTL& cell, long top, long bottom,
                          long x, long w) {
    const long kind = c->Type();
    if (IsCheckKind(kind)) {
        const bool on = text.Str() && atol(text.Str()) != 0;
        // A bitmap that cannot be had draws the box itself, and leaves no
        // error behind in the middle of a paint.
        const long before = GetErrorCode();
        HBITMAP bitmap = appBase ? appBase->ResourceBitmap(on ? kCheckedBitmap : kUncheckedBitmap) : nullptr;
        if (bitmap) {
            // Centres the 16 pixel picture in the column and lifts it two pixels off the bottom
            // edge. For a column at x 24 that is 128 wide the left edge is 24 + 64 - 8 = 80.
            // PositionEditor uses the same sum, so the live check box covers the painted one.
            POINTL at{static_cast<int32_t>(x + w / 2 - 8), static_cast<int32_t>(cell.yBottom + 2)};
            gpi::DrawBitmap(hps, bitmap, at);
            return;
        }
        if (before == 0) ClearError();
        // The box drawn in place of the picture is 14 pixels each way, both ends counted, and
        // starts at the same x as the picture would. The tick is two strokes placed relative to
        // it.
        RECTL box = Band(bottom - 15, bottom - 2, x + w / 2 - 8, x + w / 2 + 5);
        DrawBorder(hps, &box, 1, CLR_BLACK);
        if (on) {
            DrawColorLine(hps, box.xLeft + 3, box.yBottom + 6, box.xLeft + 5, box.yBottom + 3, CLR_BLACK);
            DrawColorLine(hps, box.xLeft + 5, box.yBottom + 3, box.xRight - 3, box.yTop - 3, CLR_BLACK);
        }
        return;
    }
    // Text: a bitmap's word left-aligned, the rest by the Alignment.
    const bool bitmapWord = kind == CTL_BITMAP;
    // The text keeps clear of the left edge and of the grid line on the right, so GridLines can
    // draw its lines after the text without crossing it.
    RECTL textBox = Band(top + 1, bottom, x + 2, x + w - (bitmapWord ? 1 : 3));
    const long a = bitmapWord ? 0 : c->alignment.Int();
    const unsigned long flags = (a == ALIGN_RIGHT ? DT_RIGHT : a == ALIGN_CENTRE ? DT_CENTER : DT_LEFT) | DT_TOP;
    gpi::DrawText(hps, text.Str() ? text.Str() : "", &textBox, CLR_BLACK, 0, flags);
}

namespace {

// The rows' selector panels, each row's drawn before the next one's and after
// the row's cells.  Only the mark and the panel below meet a panel's inside:
// the panels are drawn at once up to each marked one, whose mark goes over it
// before the panels after it.  Each panel's right edge is the first column
// of pixels of its row, inverted with a selected row (but for the bottom
// edge, which the next panel covers).
void DrawSelectors(HPS hps, const std::vector<RECTL>& selectors, const std::vector<const char*>& marks,
                   const std::vector<bool>& inverted, bool rowsInvert) {
    size_t from = 0;
    for (size_t k = 0; k < selectors.size(); ++k) {
        // Unmarked panels are held back until a marked one or the last one comes. With five rows
        // and the mark on the third, the first pass draws panels 0 to 2 and the mark, and the
        // second draws panels 3 and 4.
        if (!marks[k] && k + 1 < selectors.size()) continue;
        DrawRaisedPanels(hps, &selectors[from], static_cast<long>(k + 1 - from), CLR_PALEGRAY_INDEX);
        from = k + 1;
        if (!marks[k]) continue;
        RECTL text = selectors[k];
        gpi::DrawText(hps, marks[k], &text, CLR_BLACK, 0, DT_CENTER | DT_VCENTER);
    }
    for (size_t k = 0; rowsInvert && k < selectors.size(); ++k) {
        if (!inverted[k]) continue;
        const RECTL& s = selectors[k];
        const int32_t bottom = k + 1 < selectors.size() ? s.yBottom + 1 : s.yBottom;
        gpi::InvertRect(hps, RECTL{s.xRight, bottom, s.xRight + 1, s.yTop});
    }
}

} // namespace

long KVFORMGRID::Paint() {
    RECTL area = {};
    HPS hps = pm::BeginPaint(hwnd, &area);
    if (!hps) return 0;
    // The cells in the grid's font, the one its editors show.
    pm::SetControlFont(hwnd, hps);
    FONTMETRICS fm = {};
    gpi::QueryFontMetrics(hps, &fm);
    // The height is taken again from the font actually in use, so the rows follow a change of
    // font. Code that runs between paints works with the value left here.
    if (fm.lMaxBaselineExt > 0) rowHeight = fm.lMaxBaselineExt + 4;
    const long r = rowHeight;
    RECTL whole = {};
    QueryRect(&whole);
    const long h = whole.yTop - whole.yBottom;
    const std::vector<KVFORMCTL*> columns = Columns();
    // Right and top edges are excluded, hence the strict comparisons: a rectangle that merely
    // touches the update area does not count as meeting it.
    auto meets = [&area](const RECTL& b) {
        return b.xLeft < area.xRight && area.xLeft < b.xRight && b.yBottom < area.yTop && area.yBottom < b.yTop;
    };
    // The header row: its panels at once, then each column's name over its
    // own panel (which no other panel meets inside).
    std::vector<RECTL> panels;
    std::vector<long> named;   // the columns of the panels after the corner
    RECTL corner = Band(0, r - 1, 0, SELECTOR_WIDTH - 1);
    if (meets(corner)) panels.push_back(corner);
    // The corner panel may or may not be in the list. This index marks where the named panels
    // start, so that named[n] belongs to panels[firstNamed + n] in both cases.
    const size_t firstNamed = panels.size();
    long x = SELECTOR_WIDTH;
    for (long k = firstColumn; k < static_cast<long>(columns.size()); ++k) {
        const long w = ColumnWidth(columns[k]);
        RECTL cell = Band(0, r - 1, x, x + w - 1);
        // A panel's right edge is its rectangle's right (the next panel's
        // left edge, or past the last column).
        if (meets(RECTL{cell.xLeft, cell.yBottom, cell.xRight + 1, cell.yTop})) {
            panels.push_back(cell);
            named.push_back(k);
        }
        x += w;
    }
    // The last pixel of the last column. Without columns to draw it is 23, one less than
    // SELECTOR_WIDTH, and the test before DrawSelectors then inverts nothing.
    const long lastRight = x - 1;
    // The background, first, but under the header's panels and the
    // selectors' column, which the panels cover whole (the selectors' column
    // below the last row drawn is filled at the end).
    const RECTL shown = {area.xLeft, area.yBottom, area.xRight, area.yTop};   // as a box, corners included
    const bool pixelCells = gpi::QueryPixelCells(hps);
    auto fillBackground = [&](long left, long bottom, long right, long top) {
        RECTL box = {};
        // Cuts the wanted area to the part being updated. The limits count as corners of the box,
        // and a box whose sides have crossed is empty and skipped. Callers pass LONG_MIN or
        // LONG_MAX for a side that only the update area should limit.
        SetRect(&box, std::max<long>(left, shown.xLeft), std::max<long>(bottom, shown.yBottom),
                std::min<long>(right, shown.xRight), std::min<long>(top, shown.yTop));
        if (box.xLeft > box.xRight || box.yBottom > box.yTop) return;
        gpi::SetAreaColor(hps, CLR_WHITE);
        gpi::Boxes(hps, 1, &box);
    };
    const long headerBottom = h - r;   // the header panels' lowest row of pixels
    if (pixelCells) {
        fillBackground(SELECTOR_WIDTH + 1, LONG_MIN, LONG_MAX, headerBottom - 1);
        fillBackground(panels.empty() ? 0 : panels.back().xRight + 1, headerBottom, LONG_MAX, LONG_MAX);
    } else {
        FillColorBoxRect(hps, &area, CLR_WHITE, CLR_WHITE);
    }
    DrawRaisedPanels(hps, panels.data(), static_cast<long>(panels.size()), CLR_PALEGRAY_INDEX);
    for (size_t n = 0; n < named.size(); ++n) {
        RECTL text = panels[firstNamed + n];
        const KVSTRING& name = columns[size_t(named[n])]->name;
        gpi::DrawText(hps, name.Str() ? name.Str() : "", &text, CLR_BLACK, 0, DT_CENTER | DT_TOP);
    }
    // The data rows that meet the update rectangle.
    const long considered = h / std::max(1L, r);
    // Both stay at -1 when only the header needs painting, and then the record source is not read
    // at all.
    long first = -1, last = -1;
    for (long i = 0; i < considered; ++i) {
        const RECTL band = Band((i + 1) * r, (i + 2) * r - 1, 0, whole.xRight);
        if (meets(band)) {
            if (first < 0) first = i;
            last = i;
        }
    }
    GridLines lines(hps, columns.size());
    // The selectors of the rows drawn, with the mark each shows and whether
    // the row is inverted: drawn after the rows, as they would be row by row,
    // unless a check box's picture in the first column may reach into them.
    std::vector<RECTL> selectors;
    std::vector<const char*> marks;
    std::vector<bool> inverted;
    // The picture starts half the column's width less 8 pixels in from the column's edge. At a
    // width of 15, the least a drag allows, that is 7 - 8 = -1, so it reaches into the selector
    // column. Each row's selector is then drawn before its cells instead of at the end.
    const bool selectorsLast = firstColumn >= static_cast<long>(columns.size()) ||
                               !IsCheckKind(columns[size_t(firstColumn)]->Type()) ||
                               ColumnWidth(columns[size_t(firstColumn)]) / 2 - 8 > 0;
    long selectorsBottom = headerBottom;   // the lowest row of pixels of a selector drawn
    long rc = 0;
    // The rows' values in one read where every column painted shows a
    // column of the source; else the cursor walks the rows and each cell is
    // evaluated on its record.
    const bool batch = first >= 0 && ReadColumns(columns, area);
    long rowsRead = 0;
    if (batch) {
        rc = form->recordSource->ReadRecords(form->firstShown + first, last - first + 1, readColumns_, readValues_,
                                             &rowsRead);
    }
    if (first >= 0 && rc == 0) {
        long record = form->firstShown + first;
        // Says whether a record stands behind the row being drawn. Once it is false the row is the
        // new one; a form without a record source starts that way.
        bool more = form->recordSource != nullptr;
        if (more && !batch) {
            rc = form->recordSource->MoveTo(record);
            if (rc == ERR_END_OF_FILE) {
                ClearError();
                rc = 0;
                more = false;
            }
        }
        for (long i = first; i <= last && rc == 0; ++i, ++record) {
            const long top = (i + 1) * r, bottom = (i + 2) * r - 1;
            // A batch may return fewer rows than asked for when the source ends, and the first row
            // past them is treated as the new row.
            if (batch) more = i - first < rowsRead;
            const bool newRow = !more;
            // There is a single new row, directly after the last record. With 3 records, an update
            // area that begins at the row of record 6 draws no cells and no star.
            if (newRow && record > recordCount + 1) break;
            const RECTL selector = Band(top, bottom, 0, SELECTOR_WIDTH - 1);
            const char* mark = newRow ? "*" : record == form->currentRecord ? "\xE2\x96\xB6" : nullptr;
            selectorsBottom = selector.yBottom;
            if (selectorsLast) {
                selectors.push_back(selector);
                marks.push_back(mark);
                inverted.push_back(false);
            } else {
                DrawSelectors(hps, {selector}, {mark}, {false}, false);
            }
            const bool current = record == form->currentRecord && !form->newRecord ? true
                                 : record == form->currentRecord && form->newRecord;
            long cx = SELECTOR_WIDTH;
            // The batch values lie row after row, one for each entry of readColumns_. With 3
            // columns read, the second row begins at index 3. Only cells that meet the area are
            // looked up, and ReadColumns covers the columns up to its right edge, so the offset
            // added below stays inside the row.
            const KVSTRING* rowValues = batch && more ? &readValues_[size_t(i - first) * readColumns_.size()] : nullptr;
            for (long k = firstColumn; k < static_cast<long>(columns.size()) && rc == 0; ++k) {
                KVFORMCTL* c = columns[k];
                const long w = ColumnWidth(c);
                RECTL cell = Band(top, bottom, cx, cx + w - 1);
                if (meets(cell) && c->value) {
                    KVSTRING text;
                    const KVSTRING* read = rowValues ? rowValues + (k - firstColumn) : nullptr;
                    // When the user stands on the new row, its cells show what has been entered so
                    // far; the defaults are for a new row that is not current.
                    rc = CellText(c, record, current, newRow && !current, read, text);
                    if (rc) break;
                    // A check box's picture may reach the row above.
                    if (IsCheckKind(c->Type())) lines.DrawEnded();
                    DrawCell(hps, c, text, cell, top, bottom, cx, w);
                    lines.Cell(size_t(k), cell);
                }
                cx += w;
            }
            lines.EndRow();
            if (rc) break;
            if (IsSelected(record)) {
                // Inverted with its grid lines; the column of pixels its
                // selector shares with it once the selectors are drawn.
                lines.Flush();
                RECTL band = Band(top, bottom, SELECTOR_WIDTH + (selectorsLast ? 1 : 0), lastRight);
                gpi::InvertRect(hps, band);
                if (selectorsLast) inverted.back() = true;
            }
            // Nothing follows the new row, so the loop ends before the cursor is moved any
            // further.
            if (newRow) break;
            if (batch) continue;
            rc = form->recordSource->MoveNext();
            if (rc == ERR_END_OF_FILE) {
                ClearError();
                rc = 0;
                more = false;
            }
        }
    }
    lines.Flush();
    DrawSelectors(hps, selectors, marks, inverted, lastRight >= SELECTOR_WIDTH);
    if (pixelCells) fillBackground(0, LONG_MIN, SELECTOR_WIDTH, selectorsBottom - 1);
    pm::EndPaint(hps);
    // An error ends the drawing of rows but is not reported: a message box over the view would
    // make it paint again. The lines and selectors gathered up to then have been drawn.
    if (rc) ClearError();
    // The value objects hold the current record's values again, and the
    // cursor stands on it (a batch read never left it).
    for (KVFORMCTL* c : columns)
        if (c->value && c->gridValue) c->value->Copy(*c->gridValue);
    if (!batch && form->recordSource && form->currentRecord >= 1 && form->currentRecord <= recordCount) {
        if (form->recordSource->MoveTo(form->currentRecord)) ClearError();
    }
    // Scroll bars, editor and keys are brought up to date after each paint, so code that changes
    // the record count or the selection can often just invalidate the view. This runs after
    // EndPaint because UpdateVertScroll may scroll and paint once more.
    UpdateVertScroll();
    UpdateHorzScroll();
    PositionEditor();
    SetAccelerators();
    return 0;
}

// Decides whether the visible cells can be read in one go and leaves the source's column numbers
// in readColumns_, one for each column from firstColumn on. A single column that needs evaluating
// makes it return false, and Paint then walks the rows with the cursor.
bool KVFORMGRID::ReadColumns(const std::vector<KVFORMCTL*>& columns, const RECTL& area) {
    if (!form->recordSource) return false;
    // The columns from the first shown to the last that meets the area, each
    // by its number in the source; one that shows no column of it (a
    // calculated or unbound control, an unknown name) is evaluated per row.
    readColumns_.clear();
    long x = SELECTOR_WIDTH;
    for (long k = firstColumn; k < static_cast<long>(columns.size()) && x < area.xRight; ++k) {
        KVFORMCTL* c = columns[k];
        x += ColumnWidth(c);
        KVSTRING src(c->source);
        src.Trim();
        if (!c->value) {
            // The 0 holds the place, so that position k - firstColumn still finds the right value
            // for the columns after it.
            readColumns_.push_back(0);
            continue;
        }
        if (src.IsNull() || src.Str()[0] == '=') return false;
        long column = 0, type = 0, readOnly = 0;
        if (form->recordSource->FindColumn(src.Str(), &column, &type, &readOnly) || column == 0) {
            ClearError();
            return false;
        }
        readColumns_.push_back(column);
    }
    // A column without a value is never painted: the first shown column's
    // stands in for it in the read.
    for (long& column : readColumns_)
        if (column == 0) column = readColumns_.front() ? readColumns_.front() : 1;
    return !readColumns_.empty();
}

void KVFORMGRID::SetAccelerators() {
    // The keys of the frame the view sits in: the top form's.
    KVFORM* top = form;
    while (top->parentForm) top = top->parentForm;
    if (!application || !top->frame || !top->frame->hwnd) return;
    // One table serves while records are selected and another while a cell is edited. The table is
    // set only when the frame has a different one, because this runs after each paint and each
    // move.
    const long id = form->selStart && form->selEnd ? 103 : 102;
    const HACCEL table = application->accelTables[id - WINDOW_NOAPPLICATION];
    if (table && pm::QueryAccelTable(top->frame->hwnd) != table) pm::SetAccelTable(table, top->frame->hwnd);
    pm::DiscardLastError();
}

// Puts the current column's editor over its cell, or hides it when the cell is out of view or
// records are selected. The row is counted from firstShown, and one row height is added for the
// header: record 3 with firstShown 1 lies at 3 * rowHeight from the top.
long KVFORMGRID::PositionEditor() {
    KVFORMCTL* c = CurrentControl();
    if (!c || !c->GridWindow()->hwnd || rowHeight <= 0) return 0;
    KVWINDOW* editor = c->GridWindow();
    const long r = rowHeight;
    const long row = form->currentRecord - form->firstShown;
    const long x = ColumnOffset(currentColumn);
    // A row cut off at the foot does not count as visible. With 10 rows considered, rows 0 to 8
    // under the header can hold the editor.
    const bool visible = form->currentRecord >= form->firstShown && row < RowsConsidered() - 1 &&
                         currentColumn >= firstColumn && !(form->selStart && form->selEnd);
    // Over the current cell: a check box centred (a pixel lower), a combo
    // box to the cell's grid line, an entry field inside it.
    const long kind = c->Type(), w = ColumnWidth(c);
    long rc = 0;
    if (IsCheckKind(kind))
        rc = editor->PlaceAt(x + w / 2 - 8, r * (1 + row) + 1, 16, r - 2);
    else if (IsListKind(kind))
        rc = editor->PlaceAt(x + 2, r * (1 + row), w - 3, r - 2);
    else
        rc = editor->PlaceAt(x + 2, r * (1 + row), w - 5, r - 2);
    if (rc == 0) rc = visible ? editor->Show() : editor->Hide();
    return rc;
}

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------

long KVFORMGRID::ScrollToRecord(long n) {
    const long rows = RowsConsidered();
    // The last position leaves the new row at the foot of the window. With 100 records and 10 rows
    // considered the limit is 100 - 7 = 93, which shows records 93 to 100 and the new row as the
    // ninth line. Callers may pass numbers out of range, such as firstShown - 1 at the top, and
    // rely on the clamp.
    const long maxFirst = std::max(1L, recordCount - (rows - 3));
    n = std::clamp(n, 1L, maxFirst);
    if (n == form->firstShown) return 0;
    const long delta = n - form->firstShown;
    // The header row stays as it is: only the data rows move or are drawn anew.
    RECTL whole = {};
    QueryRect(&whole);
    RECTL data = Band(rowHeight, whole.yTop - whole.yBottom - 1, 0, whole.xRight - 1);
    // Moving pixels pays only while some of the rows stay in view. With 10 rows considered, a step
    // of 8 still keeps one of the 9 data rows, and a larger one has the whole data area drawn
    // anew.
    if (std::labs(delta) > rows - 2)
        Invalidate(&data);
    else
        pm::ScrollWindow(hwnd, 0, delta * rowHeight, &data);
    // The new position is stored before the window is updated, because the paint that follows
    // reads it to choose the records and calls UpdateVertScroll, which would otherwise ask for the
    // same scroll again.
    form->firstShown = n;
    // The editor goes to its new place first, so that what it uncovers is
    // painted with the rest in one paint.
    const long rc = PositionEditor();
    pm::UpdateWindow(hwnd);
    return rc;
}

long KVFORMGRID::UpdateVertScroll() {
    const long rows = RowsConsidered();
    if (rows <= 0) return 0;
    // When all records and the new row fit, the view goes back to the first one, so deleting
    // records does not leave empty space under the last row.
    if (recordCount + 1 <= rows - 1 && form->firstShown > 1) ScrollToRecord(1);
    HWND bar = form->frame && form->frame->hwnd ? pm::WindowFromID(form->frame->hwnd, FID_VERTSCROLL) : NULLHANDLE;
    if (!bar) return 0;
    const long last = std::max(1L, recordCount - (rows - 3));
    pm::SendMsg(bar, SBM_SETSCROLLBAR, static_cast<MPARAM>(form->firstShown), pm::MPFromShorts(1, static_cast<USHORT>(last)));
    pm::SendMsg(bar, SBM_SETTHUMBSIZE,
                pm::MPFromShorts(static_cast<USHORT>(rows - 1), static_cast<USHORT>(recordCount + 1)), 0);
    return 0;
}

long KVFORMGRID::ViewWidth() const {
    RECTL r = {};
    const_cast<KVFORMGRID*>(this)->QueryRect(&r);
    return r.xRight - r.xLeft;
}

long KVFORMGRID::ViewHeight() const {
    RECTL r = {};
    const_cast<KVFORMGRID*>(this)->QueryRect(&r);
    return r.yTop - r.yBottom;
}

long KVFORMGRID::ScrollToColumn(long k) {
    const long count = ColumnCount();
    // Scrolling to the column already shown first, or to one outside the range, does nothing. The
    // callers for single steps depend on this and pass firstColumn - 1 or + 1 without looking at
    // the ends.
    if (k == firstColumn || k < 0 || k >= count) return 0;
    // The distance has to be taken while firstColumn is still the old one, since ColumnOffset
    // counts from it. From column 0 of width 128 to column 1 it is 24 - 152 = -128, a move to the
    // left.
    const long dx = ColumnOffset(firstColumn) - ColumnOffset(k);
    RECTL area = {static_cast<int32_t>(SELECTOR_WIDTH), 0, static_cast<int32_t>(ViewWidth()),
                  static_cast<int32_t>(ViewHeight())};
    if (area.xRight > area.xLeft) pm::ScrollWindow(hwnd, dx, 0, &area);
    firstColumn = k;
    return PositionEditor();
}

long KVFORMGRID::UpdateHorzScroll() {
    const std::vector<KVFORMCTL*> columns = Columns();
    const long v = ViewWidth() - SELECTOR_WIDTH;
    long s = 0;
    for (KVFORMCTL* c : columns) s += ColumnWidth(c);
    // Once all columns fit beside the selectors the view returns to column 0, for example after
    // the window has been made wider.
    if (v >= s && firstColumn > 0) ScrollToColumn(0);
    HWND bar = form->frame && form->frame->hwnd ? pm::WindowFromID(form->frame->hwnd, FID_HORZSCROLL) : NULLHANDLE;
    if (!bar) return 0;
    const long last = std::max(0L, static_cast<long>(columns.size()) - 1);
    pm::SendMsg(bar, SBM_SETSCROLLBAR, static_cast<MPARAM>(firstColumn), pm::MPFromShorts(0, static_cast<USHORT>(last)));
    pm::SendMsg(bar, SBM_SETTHUMBSIZE,
                pm::MPFromShorts(static_cast<USHORT>(std::clamp(v, 0L, 32767L)), static_cast<USHORT>(std::min(s, 32767L))), 0);
    return 0;
}

void KVFORMGRID::InvalidateRecords(long a, long b) {
    if (rowHeight <= 0) return;
    // The two records may come in either order, and a range wholly outside the window is dropped.
    // Otherwise the band is cut to the rows near the window; the 1 and the 2 below allow for the
    // header row.
    const long lo = std::min(a, b) - form->firstShown, hi = std::max(a, b) - form->firstShown;
    const long rows = RowsConsidered();
    if (hi < 0 || lo >= rows) return;
    RECTL band = Band((std::max(lo, 0L) + 1) * rowHeight, (std::min(hi, rows) + 2) * rowHeight - 1, 0, ViewWidth() - 1);
    Invalidate(&band, FALSE);
}

void KVFORMGRID::ClearSelection() {
    if (!form->selStart && !form->selEnd) return;
    // The rows are marked for repainting while the bounds are still known. If only one bound is
    // set, it stands for both.
    InvalidateRecords(form->selStart ? form->selStart : form->selEnd, form->selEnd ? form->selEnd : form->selStart);
    form->selStart = form->selEnd = 0;
}

// ---------------------------------------------------------------------------
// The mouse
// ---------------------------------------------------------------------------

long KVFORMGRID::RecordAt(long y) const { return form->firstShown + y / rowHeight - 1; }

void KVFORMGRID::DrawDragLine() {
    HPS hps = nullptr;
    if (GetPS(&hps)) {
        ClearError();
        return;
    }
    // The line is drawn by inverting one column of pixels, so a second call at the same resizeX
    // takes it away again. MouseMove and ButtonUp use this, and the calls must stay in pairs with
    // resizeX unchanged in between.
    RECTL line = {static_cast<int32_t>(resizeX), 0, static_cast<int32_t>(resizeX + 1), static_cast<int32_t>(ViewHeight())};
    gpi::InvertRect(hps, line);
    ReleasePS(hps);
}

KVFORMCTL* KVFORMGRID::SizingColumnAt(long x) const {
    const std::vector<KVFORMCTL*> columns = Columns();
    for (long k = firstColumn; k < static_cast<long>(columns.size()); ++k) {
        const long offset = ColumnOffset(k), w = ColumnWidth(columns[k]);
        if (x < offset || x >= offset + w) continue;
        // A border can be caught from both sides: the last 4 pixels of a column belong to it, and
        // the first 4 to the column before. With a column at 152 that is 100 wide, x 248 to 251
        // sizes that column and 152 to 155 the previous one. The first column shown has no such
        // left part, as its neighbour is out of view.
        if (x >= offset + w - 4) return columns[k];
        if (x - offset < 4 && k > 0 && k > firstColumn) return columns[k - 1];
        return nullptr;
    }
    return nullptr;
}

MRESULT KVFORMGRID::ButtonDown(long x, long y, unsigned short flags) {
    if (KVFORMCTL* c = CurrentControl())
        if (c->GridWindow()->hwnd) c->GridWindow()->SetFocus();
    // RecordAt divides by rowHeight, so clicks before the rows have been measured are ignored.
    if (rowHeight <= 0) return 0;
    // The corner: every record, the new row included.
    if (x < SELECTOR_WIDTH && y < rowHeight) {
        // Selecting everything means records 1 to recordCount + 1. If that is so already, nothing
        // is drawn again.
        if (!(form->selStart == 1 && form->selEnd == recordCount + 1)) {
            form->selStart = 1;
            form->selEnd = recordCount + 1;
            Invalidate();
            PositionEditor();
        }
        return 0;
    }
    if (x < SELECTOR_WIDTH) {
        const long m = RecordAt(y);
        if (m > recordCount + 1) return 0;
        // With Shift the start stays and only the end moves. It is enough to redraw the rows
        // between the old end and the new one, because the others keep their state.
        if ((flags & KC_SHIFT) && form->selStart && form->selEnd) {
            if (m != form->selEnd) {
                InvalidateRecords(form->selEnd, m);
                form->selEnd = m;
            }
            return 0;
        }
        ClearSelection();
        // The pending cell is checked before the selection moves. A cell that is refused keeps the
        // user where they are, with the editor's text as typed.
        if (long rc = CommitCell()) {
            Report(rc, "Error moving to selected row.");
            return 0;
        }
        if (!pm::SetCapture(hwnd)) return 0;
        selecting = 1;
        // The selection is set before GotoCell, whose calls to PositionEditor and SetAccelerators
        // look at it: the editor stays hidden and the keys for selected records come into force.
        form->selStart = form->selEnd = m;
        Report(GotoCell(m, currentColumn), "Error moving to selected row.");
        InvalidateRecords(m, m);
        return 0;
    }
    if (y < rowHeight) {
        KVFORMCTL* column = SizingColumnAt(x);
        if (!column || !pm::SetCapture(hwnd)) return 0;
        resizing = 1;
        resizeColumn = column;
        const long offset = ColumnOffset(ColumnIndex(column));
        resizeX = offset + ColumnWidth(column) - 1;
        // The drag may not make the column narrower than 15 pixels nor go past the view's right
        // edge. MouseMove clamps to these two values for the rest of the drag.
        resizeMinX = offset + 15;
        resizeMaxX = ViewWidth();
        DrawDragLine();
        // The pointer is put on the border itself, because the press may have been up to 4 pixels
        // to either side. The y is turned back to count from the bottom, as the window system
        // expects.
        POINTL at = {static_cast<int32_t>(resizeX), static_cast<int32_t>(ViewHeight() - 1 - y)};
        pm::MapWindowPoints(hwnd, HWND_DESKTOP, &at, 1);
        pm::SetPointerPos(at.x, at.y);
        return 0;
    }
    const std::vector<KVFORMCTL*> columns = Columns();
    long k = -1;
    // Finds the column under the pointer among those scrolled into view; a click to the right of
    // the last one changes nothing.
    for (long i = firstColumn; i < static_cast<long>(columns.size()); ++i)
        if (x >= ColumnOffset(i) && x < ColumnOffset(i) + ColumnWidth(columns[i])) k = i;
    if (k < 0) return 0;
    const long record = RecordAt(y);
    if (record > recordCount + 1) return 0;
    ClearSelection();
    Report(GotoCell(record, k), "Error moving to selected column.");
    return 0;
}

MRESULT KVFORMGRID::MouseMove(long x, long y) {
    if (resizing) {
        DrawDragLine();
        resizeX = std::clamp(x, resizeMinX, resizeMaxX);
        DrawDragLine();
        return 1;
    }
    if (selecting) {
        const long h = ViewHeight();
        // Above or below the data rows the view scrolls by one record for each mouse message, and
        // y is then put back inside so that RecordAt gives the first or last row on show.
        if (y >= h) {
            ScrollToRecord(form->firstShown + 1);
            y = h - 1;
        } else if (y < rowHeight) {
            ScrollToRecord(form->firstShown - 1);
            y = rowHeight;
        }
        pm::UpdateWindow(hwnd);
        // The selection may take in the new row but nothing after it, however far down the pointer
        // is.
        const long m = std::min(RecordAt(y), recordCount + 1);
        if (m != form->selEnd) {
            InvalidateRecords(form->selEnd, m);
            form->selEnd = m;
        }
        return 1;
    }
    const bool sizing = y >= 0 && y < rowHeight && x >= SELECTOR_WIDTH && SizingColumnAt(x);
    pm::SetPointer(pm::QuerySysPointer(sizing ? SPTR_SIZEWE : SPTR_ARROW));
    return 1;
}

MRESULT KVFORMGRID::ButtonUp() {
    if (resizing) {
        // The capture taken in ButtonDown is given back first. The line is then inverted a last
        // time at its current place to remove it, before the new width moves anything.
        pm::SetCapture(NULLHANDLE);
        resizing = 0;
        DrawDragLine();
        if (resizeColumn) {
            // The new width is the view's, not a change of the form's design.
            const long k = ColumnIndex(resizeColumn);
            resizeColumn->gridWidth.Int(std::max(15L, resizeX - ColumnOffset(k)));
        }
        resizeColumn = nullptr;
        PositionEditor();
        if (KVFORMCTL* c = CurrentControl())
            if (c->GridWindow()->hwnd) c->GridWindow()->SetFocus();
        Invalidate();
    } else if (selecting) {
        pm::SetCapture(NULLHANDLE);
        selecting = 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

long KVFORMGRID::LoadEditor(KVFORMCTL* c) {
    KVWINDOW* editor = c->GridWindow();
    if (!editor->hwnd || !c->gridValue) return 0;
    // Setting the text makes the editor send the same change notification as typing. While this
    // flag is on WM_CONTROL ignores it; otherwise loading a record would start an edit. The flag
    // has to be cleared on each way out after this point.
    loadingEditor = 1;
    const long kind = c->Type();
    KVSTRING text;
    long rc = 0;
    if (kind == CTL_BITMAP)
        rc = text.Str("Bitmap");
    else if (IsCheckKind(kind))
        rc = text.Str(c->gridValue->Str() && atol(c->gridValue->Str()) != 0 ? "1" : "0");
    else
        rc = c->readOnly && !c->format.IsNull() ? c->gridValue->ToEditString(text, c->format.Str())
                                                : c->gridValue->ToEditString(text);
    if (rc == 0) rc = editor->SetText(text.Str() ? text.Str() : "");
    if (rc == 0 && !IsCheckKind(kind))
        editor->SendMsg(EM_SETSEL, pm::MPFromShorts(0, static_cast<USHORT>(text.Str() ? strlen(text.Str()) : 0)), 0);
    loadingEditor = 0;
    return rc;
}

long KVFORMGRID::StartEdit() {
    // Usually called after the editor has already changed, in answer to its notification. Each
    // refusal below therefore reloads the editor to take the change back, and leaves cellModified
    // at 0 so that the next change tries again.
    KVFORMCTL* c = CurrentControl();
    if (!c) return 0;
    if (c->readOnly || c->Type() == CTL_BITMAP) {
        LoadEditor(c);
        ClearError();
        ShowMessage(MB_OK | MB_ERROR | MB_MOVEABLE, nullptr, "Column is read-only.");
        return 0;
    }
    form->newRecord = 0;
    // Going to the record tells whether it exists: the end of the source means that the user is
    // typing into the new row. This also puts the cursor on the record that LockRecord is about to
    // lock.
    long rc = form->recordSource ? form->recordSource->MoveTo(form->currentRecord) : ERR_END_OF_FILE;
    if (rc == ERR_END_OF_FILE) {
        ClearError();
        form->newRecord = 1;
    } else if (rc) {
        ShowError("Error reading current record.");
        return rc;
    }
    form->cancelEvent = 0;
    // The Begin event runs once for a record, on its first change. With an earlier cell already
    // committed, modified is set and the event is not repeated.
    if (!form->modified && !cellModified)
        form->RunEvent(form->newRecord ? FORM_EVENT_BEGININSERT : FORM_EVENT_BEGINUPDATE);
    if (form->cancelEvent) {
        LoadEditor(c);
        return 0;
    }
    // The lock is taken with the first edit of an existing record and kept while the user moves
    // between its cells. A new row has nothing to lock.
    if (!form->newRecord && !form->locked) {
        if ((rc = form->recordSource->LockRecord())) {
            ShowError("Error locking current record.");
            LoadEditor(c);
            return rc;
        }
        form->locked = 1;
    }
    form->selStart = form->selEnd = 0;
    cellModified = 1;
    return 0;
}

long KVFORMGRID::CommitCell() {
    // Reset even when there is nothing to commit, because callers read cancelEvent after this
    // returns and must not see an earlier event's answer.
    form->cancelEvent = 0;
    if (!cellModified) return 0;
    KVFORMCTL* c = CurrentControl();
    if (!c || !c->value) return 0;
    // The check state as "1" or "0", the selected row's bound column, or
    // the text.
    KVSTRING text;
    if (long rc = c->GridWindow()->GetText(text)) return rc;
    if (KVCOMBOBOX* combo = ComboEditor(c); combo && combo->limitToList && !text.IsNull()) {
        long row = 0;
        // An entered text counts as a match when the list has a selected row. An empty text passes
        // this test and is left to the checks that follow.
        combo->list.GetNextSelected(0, &row);
        if (row == 0) {
            ShowMessageF(MB_OK | MB_ERROR | MB_MOVEABLE, nullptr, "'%s' must match one of the values in the list.",
                         c->name.Str());
            return KV_SETERROR(ERR_CELL_REFUSED);
        }
    }
    // The same checks as form view: Allow null, then the validation rule.
    bool holds = false;
    if (long rc = CheckControlText(form, c, text, &holds)) return rc;
    if (!holds) return KV_SETERROR(ERR_CELL_REFUSED);
    KVSTRING kept;
    kept.Copy(*c->value);
    if (long rc = c->gridValue->Str(text.Str())) return rc;
    if (long rc = c->value->Str(text.Str())) return rc;
    form->RunEvent(c->beforeUpdate);
    // A cancelled update returns 0 with cellModified still set, so a zero result alone does not
    // mean that the cell was stored. GotoCell and UpdateRecord look at cancelEvent as well and
    // stop.
    if (form->cancelEvent) {
        c->value->Copy(kept);
        return 0;
    }
    form->modified = 1;
    cellModified = 0;
    // The calculated columns follow.
    for (KVFORMCTL* other : Columns()) {
        if (!IsCalculated(other) || !other->value) continue;
        KVSTRING result;
        long type = DATATYPE_STRING;
        other->evalState = 0;
        if (long rc = form->EvaluateControlSource(other, result, &type, 0)) return rc;
        // The result goes into all three copies, value, gridValue and savedValue. Undo compares
        // gridValue with savedValue, and so does not mistake a recalculated column for something
        // the user entered.
        other->value->Str(result.Str());
        other->gridValue->Copy(*other->value);
        other->savedValue->Copy(*other->value);
    }
    const long row = form->currentRecord - form->firstShown;
    RECTL band = Band((row + 1) * rowHeight, (row + 2) * rowHeight - 1, 0, 32767);
    Invalidate(&band, FALSE);
    return 0;
}

long KVFORMGRID::UpdateRecord() {
    // Stores the pending cell first and then writes the whole record. Returning 0 can mean that
    // there was nothing to write, that it was written, or that an event cancelled it; in the last
    // case modified stays set.
    if (long rc = CommitCell()) return rc;
    if (form->cancelEvent) return 0;
    if (!form->recordSource || !form->modified) return 0;
    KVRECORDSOURCE* source = form->recordSource;
    form->newRecord = 0;
    // The cursor may have been moved since the edit began, so it is put back on the record before
    // anything is written. Reaching the end of the source selects an insert instead of an update.
    long rc = source->MoveTo(form->currentRecord);
    if (rc == ERR_END_OF_FILE) {
        ClearError();
        form->newRecord = 1;
    } else if (rc) {
        return rc;
    }
    form->cancelEvent = 0;
    form->RunEvent(form->newRecord ? FORM_EVENT_BEFOREINSERT : FORM_EVENT_BEFOREUPDATE);
    if (form->cancelEvent) return 0;
    for (KVFORMCTL* c : Columns()) {
        if (c->readOnly || !c->gridValue) continue;
        const char* src = c->source.Str() ? c->source.Str() : "";
        // Unbound and calculated columns have no column in the source to receive a value. The
        // writable rest is set from gridValue, whether or not that cell was changed.
        if (!*src || IsCalculated(c)) continue;
        long column = 0, type = 0, readOnly = 0;
        if ((rc = source->FindColumn(src, &column, &type, &readOnly))) return rc;
        if (column == 0 || readOnly) continue;
        if ((rc = source->SetColumnValue(column, *c->gridValue))) return rc;
    }
    if (form->newRecord) {
        if ((rc = source->InsertRecord())) return rc;
        ++recordCount;
        Invalidate();
        form->RunEvent(FORM_EVENT_AFTERINSERT);
    } else {
        if ((rc = source->UpdateRecord())) {
            // Locking again after a failed update can raise an error of its own. The first error
            // is saved and restored around it, so the caller reports why the update failed and the
            // user can correct the record and try again.
            KVSAVEDERROR saved;
            form->locked = source->LockRecord() == 0 ? 1 : 0;
            if (!form->locked) ClearError();
            saved.Restore();
            return rc;
        }
        form->locked = 0;
        form->RunEvent(FORM_EVENT_AFTERUPDATE);
    }
    form->modified = 0;
    form->newRecord = 0;
    return 0;
}

// All moves of the current cell come through here, in a fixed order: commit the cell, run the
// column's events, write the old record if the record changes, load the new one, then scroll and
// place the editor. An error or a cancel before the record part leaves the user in the old cell.
long KVFORMGRID::GotoCell(long n, long k) {
    const std::vector<KVFORMCTL*> columns = Columns();
    if (columns.empty()) k = 0;
    k = std::clamp(k, 0L, std::max(0L, static_cast<long>(columns.size()) - 1));
    // Read before CommitCell, which clears cellModified when it succeeds. The AfterUpdate event
    // needs to know whether there was an edit.
    const bool wasModified = cellModified != 0;
    form->cancelEvent = 0;
    if (long rc = CommitCell()) return rc;
    if (form->cancelEvent) return 0;
    KVFORMCTL* current = CurrentControl();
    if (current && wasModified) form->RunEvent(current->afterUpdate);
    form->cancelEvent = 0;
    // Leaving is announced only when the column changes, whereas the entered column's event also
    // runs when just the record changes.
    if (current && k != currentColumn) form->RunEvent(current->onExit);
    if (!form->cancelEvent && !columns.empty()) form->RunEvent(columns[k]->onEnter);
    if (form->cancelEvent) return 0;
    n = std::max(n, 1L);
    if (current && current->GridWindow()->hwnd) current->GridWindow()->Hide();
    long rc = 0;
    // A move within the same record skips the writing and loading, so its changes stay pending
    // until another record is entered. Setting currentRecord to 0 beforehand forces a reload, as
    // DeleteRecords and Refresh do.
    if (n != form->currentRecord || form->currentRecord == 0) {
        rc = UpdateRecord();
        if (rc == 0 && !form->cancelEvent) form->RunEvent(FORM_EVENT_BEFORECURRENT);
        if (rc == 0 && !form->cancelEvent) {
            form->newRecord = 0;
            long move = form->recordSource ? form->recordSource->MoveTo(n) : ERR_END_OF_FILE;
            if (move == ERR_END_OF_FILE) {
                ClearError();
                move = 0;
                form->newRecord = 1;
                // A target past the end becomes the new row: asking for record 500 in a source of
                // 3 ends on 4.
                n = recordCount + 1;
            }
            rc = move;
            for (KVFORMCTL* c : columns) {
                if (rc || !c->value) continue;
                if (form->newRecord) {
                    KVSTRING literal(c->defaultValue);
                    literal.Unquote();
                    rc = c->value->Str(literal.Str());
                } else {
                    KVSTRING raw;
                    long type = DATATYPE_STRING;
                    c->evalState = 0;
                    rc = form->EvaluateControlSource(c, raw, &type, 0);
                    if (rc == 0) rc = c->value->Str(raw.Str());
                }
                // After loading, the three copies agree: value is what expressions and painting
                // work on, gridValue what the user has entered, and savedValue what Undo goes back
                // to.
                if (rc == 0) rc = c->gridValue->Copy(*c->value);
                if (rc == 0) rc = c->savedValue->Copy(*c->value);
                if (rc == 0) rc = LoadEditor(c);
            }
            if (rc == 0) {
                // Only the two selector cells are repainted, for the mark that moves from one to
                // the other. Both rows are counted from the same firstShown, as scrolling comes
                // later.
                const long oldRow = form->currentRecord - form->firstShown;
                RECTL old = Band((oldRow + 1) * rowHeight, (oldRow + 2) * rowHeight - 1, 0, SELECTOR_WIDTH - 1);
                Invalidate(&old, FALSE);
                form->currentRecord = n;
                form->locked = 0;
                form->ShowRecordNumber();
                const long row = n - form->firstShown;
                RECTL now = Band((row + 1) * rowHeight, (row + 2) * rowHeight - 1, 0, SELECTOR_WIDTH - 1);
                Invalidate(&now, FALSE);
                form->RunEvent(FORM_EVENT_AFTERCURRENT);
            }
        }
    }
    // Also reached when the record could not be changed. The column still moves within the old
    // record, and rc tells the caller about the failure at the end.
    currentColumn = k;
    // The current record in view.
    const long rows = RowsConsidered();
    if (form->currentRecord < form->firstShown)
        ScrollToRecord(form->currentRecord);
    else if (rows > 2 && form->currentRecord > form->firstShown + rows - 2)
        ScrollToRecord(form->currentRecord - (rows - 2));
    // The current column in view.
    if (k < firstColumn) {
        ScrollToColumn(k);
    } else {
        const std::vector<KVFORMCTL*> columns = Columns();
        // Columns are scrolled away one at a time until the right edge of column k fits. A column
        // wider than the view stops the loop when it has become the first one itself.
        while (k > firstColumn && k < static_cast<long>(columns.size()) &&
               ColumnOffset(k) + ColumnWidth(columns[k]) > ViewWidth())
            ScrollToColumn(firstColumn + 1);
    }
    PositionEditor();
    if (KVFORMCTL* c = CurrentControl()) {
        if (c->GridWindow()->hwnd && form->currentRecord >= form->firstShown) c->GridWindow()->SetFocus();
        if (application && application->statusBar.hwnd)
            application->statusBar.SetHint(hwnd, c->statusBarText.Str() ? c->statusBarText.Str() : "");
    }
    SetAccelerators();
    cellModified = 0;
    return rc;
}

long KVFORMGRID::DeleteRecords() {
    if (!form->recordSource) return 0;
    bool writable = false;
    // One column that can be written is enough to allow deleting; a view whose columns are all
    // read-only leaves its records alone.
    for (KVFORMCTL* c : Columns()) writable = writable || !c->readOnly;
    if (!writable) return 0;
    if (!form->selStart || !form->selEnd) form->selStart = form->selEnd = form->currentRecord;
    const long a = std::min(form->selStart, form->selEnd);
    long m = std::max(form->selStart, form->selEnd) - a + 1;
    // The new row can be part of the selection but cannot be deleted. With 10 records all
    // selected, 1 to 11 gives m = 11, and 1 + 11 exceeds 11, so 10 are deleted. With only the new
    // row selected m becomes 0 and nothing happens.
    if (a + m > recordCount + 1) --m;
    if (m <= 0) {
        form->selStart = form->selEnd = 0;
        return 0;
    }
    long rc = 0;
    form->cancelEvent = 0;
    form->RunEvent(FORM_EVENT_BEFOREDELETE);
    if (!form->cancelEvent) {
        const ULONG answer = ShowMessage(MB_OKCANCEL | MB_QUERY | MB_MOVEABLE, "Delete",
                                         "Are you sure you want to delete the selected records?");
        if (answer != MBID_OK) {
            rc = KV_SETERROR(ERR_CANCELED);
            form->RunEvent(FORM_EVENT_CANCELDELETE);
        }
    }
    if (rc == 0 && !form->cancelEvent) {
        // A pending edit of a deleted record is dropped.
        if (form->locked) form->recordSource->CancelEdit();
        form->locked = 0;
        for (long i = 0; i < m && rc == 0; ++i) {
            // The same number is used each time, because the records behind a deleted one move up.
            // Deleting 3 and 4 means deleting number 3 twice.
            rc = form->recordSource->MoveTo(a);
            if (rc == 0) rc = form->recordSource->DeleteRecord();
            if (rc == 0) --recordCount;
        }
        if (rc == 0) {
            // The edit flags are cleared so that GotoCell does not write the deleted record's
            // values into the record that takes its place. The 0 makes it load that record
            // although the number may be unchanged.
            cellModified = 0;
            form->modified = 0;
            form->currentRecord = 0;
            rc = GotoCell(a, currentColumn);
            if (rc == 0) form->RunEvent(FORM_EVENT_AFTERDELETE);
        }
    }
    // Answering the question with anything but OK keeps the selection, so the user can go on with
    // it. Success, an error or a cancelling event clears it.
    if (rc != ERR_CANCELED) {
        form->selStart = form->selEnd = 0;
        Invalidate();
    }
    return rc;
}

long KVFORMGRID::SetControlValue(const char* controlName, const char* text) {
    if (long rc = form->GotoControl(controlName)) return rc;
    KVFORMCTL* target = CurrentControl();
    if (!target || !target->value) return SetErrorText("Control '%s' has no value.", controlName);
    // As though typed: the edit starts (Begin event, record lock) unless it
    // has already; a read-only column or a cancelled Begin event keeps the
    // value it has.
    if (!cellModified)
        if (long rc = StartEdit()) return rc;
    if (!cellModified) return 0;
    if (long rc = target->value->Str(text)) return rc;
    if (long rc = target->gridValue->Copy(*target->value)) return rc;
    // The editor has to be loaded as well, because CommitCell takes the text from the editor and
    // not from the value. The cell then stays in the edited state and is checked when it is left,
    // like typed text.
    return LoadEditor(target);
}

long KVFORMGRID::Refresh() {
    // Pending changes are written before the values are read again; a failure stops the refresh
    // and keeps them.
    if (long rc = UpdateRecord()) return rc;
    if (form->recordSource)
        if (long rc = form->recordSource->GetRecordCount(&recordCount)) return rc;
    // Other users of the source may have removed records, so the position is limited to the new
    // row of the fresh count.
    const long keep = std::min(form->currentRecord, recordCount + 1);
    form->currentRecord = 0;
    long rc = GotoCell(keep, currentColumn);
    Invalidate();
    return rc;
}

long KVFORMGRID::MatchRecord(long record, KVFORMCTL** found, long* cmp) {
    *found = nullptr;
    *cmp = 1;
    // Looks in all columns or just in the current one and stops at the first that matches. A
    // result with cmp 0 names the control found; otherwise found stays null. A return of 0 by
    // itself only says that the comparison worked.
    std::vector<KVFORMCTL*> candidates;
    if (form->findAllFields)
        candidates = Columns();
    else if (KVFORMCTL* c = CurrentControl())
        candidates.assign(1, c);
    for (KVFORMCTL* c : candidates) {
        if (long rc = form->MatchControl(record, c, cmp)) return rc;
        if (*cmp == 0) {
            *found = c;
            return 0;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Commands and messages
// ---------------------------------------------------------------------------

void KVFORMGRID::CellClipboard(unsigned short command) {
    KVFORMCTL* cur = CurrentControl();
    if (!cur || !cur->GridWindow()->hwnd) return;
    const long kind = cur->Type();
    KVWINDOW* editor = cur->GridWindow();
    // A bitmap cell holds no text to exchange.
    if (kind == CTL_BITMAP) return;
    // Any change made here starts the edit as typing does.
    if (!SwapsWholeText(kind)) {
        // An entry field has no single message here for deleting at the caret, so the Delete key
        // is sent to the window that takes the keys. EntryProc maps that key to no command and
        // passes it on to the field.
        if (command == GRID_DELETE)
            pm::SendMsg(InputWindow(cur), WM_CHAR, pm::CharMsgMP1(KC_VIRTUALKEY, 1, 0), pm::CharMsgMP2(0, VK_DELETE));
        else
            editor->SendMsg(command == GRID_COPY ? EM_COPY : EM_PASTE, 0, 0);
        return;
    }
    KVSTRING text;
    if (command == GRID_COPY) {
        if (editor->GetText(text)) {
            ShowError("Error getting text from control window.");
            return;
        }
        if (CopyToClipboard(text, nullptr)) ShowError("Error copying data to clipboard.");
        return;
    }
    if (command == GRID_PASTE && PasteFromClipboard(text, nullptr)) {
        // Nothing to paste leaves the cell as it is.
        ClearError();
        return;
    }
    // For a delete the text is still null at this point, so the same call that pastes empties the
    // cell.
    if (editor->SetText(text.Str() ? text.Str() : "")) ShowError("Error setting control window text.");
}

bool KVFORMGRID::Command(unsigned short command) {
    const long c = form->currentRecord, last = ColumnCount() - 1;
    // The number of whole data rows, so a page moves by what is in view: 9 with 10 rows
    // considered. It is at least 1, which keeps the page commands moving in a very low window.
    const long page = std::max(1L, RowsConsidered() - 1);
    auto clear = [this] {
        if (form->selStart || form->selEnd) Invalidate();
        form->selStart = form->selEnd = 0;
    };
    switch (command) {
    case GRID_NEWRECORD: clear(); Report(GotoCell(recordCount + 1, currentColumn), "Error moving to new row."); break;
    case GRID_NEXTCOLUMN:
        clear();
        // From the last column the move goes on to the first column of the next record; the
        // previous-column command mirrors this and stops at the first cell of record 1.
        Report(currentColumn < last ? GotoCell(c, currentColumn + 1) : GotoCell(c + 1, 0), "Error moving to next column.");
        break;
    case GRID_PREVCOLUMN:
        clear();
        if (currentColumn > 0)
            Report(GotoCell(c, currentColumn - 1), "Error moving to previous column.");
        else if (c > 1)
            Report(GotoCell(c - 1, last), "Error moving to previous column.");
        break;
    case GRID_PREVRECORD: clear(); if (c > 1) Report(GotoCell(c - 1, currentColumn), "Error moving to previous row."); break;
    case GRID_NEXTRECORD: clear(); Report(GotoCell(c + 1, currentColumn), "Error moving to next row."); break;
    case GRID_FIRSTRECORD: clear(); if (c > 1) Report(GotoCell(1, currentColumn), "Error moving to first row."); break;
    case GRID_LASTRECORD:
        clear();
        Report(GotoCell(std::max(1L, recordCount), currentColumn), "Error moving to last row.");
        break;
    case GRID_FIRSTCOLUMN: clear(); if (currentColumn != 0) Report(GotoCell(c, 0), "Error moving to first column."); break;
    case GRID_LASTCOLUMN: clear(); if (currentColumn != last) Report(GotoCell(c, last), "Error moving to last column."); break;
    case GRID_PREVPAGE:
        clear();
        if (c > 0) {
            // The view is scrolled by the same page before the current cell moves, so the cell
            // tends to keep its place in the window instead of ending at its edge.
            ScrollToRecord(form->firstShown - page);
            Report(GotoCell(std::max(1L, c - page), currentColumn), "Error moving to previous page.");
        }
        break;
    case GRID_NEXTPAGE:
        clear();
        ScrollToRecord(form->firstShown + page);
        Report(GotoCell(std::min(recordCount + 1, c + page), currentColumn), "Error moving to next page.");
        break;
    case GRID_UNDO: {
        KVFORMCTL* cur = CurrentControl();
        // Undo works in two steps. The first use puts back the current cell, whether still being
        // typed or already committed. When that cell agrees with its saved value, the next use
        // puts back all the columns of the record and clears modified.
        if (cur && cur->gridValue && (cellModified || cur->gridValue->Comp(cur->savedValue->Str()) != 0)) {
            cur->gridValue->Copy(*cur->savedValue);
            cur->value->Copy(*cur->savedValue);
            LoadEditor(cur);
            cellModified = 0;
            if (!form->modified) form->RunEvent(form->newRecord ? FORM_EVENT_CANCELINSERT : FORM_EVENT_CANCELUPDATE);
        } else if (form->modified) {
            for (KVFORMCTL* col : Columns())
                if (col->gridValue && col->savedValue) {
                    col->gridValue->Copy(*col->savedValue);
                    col->value->Copy(*col->savedValue);
                    LoadEditor(col);
                }
            form->modified = 0;
            Invalidate();
            form->RunEvent(form->newRecord ? FORM_EVENT_CANCELINSERT : FORM_EVENT_CANCELUPDATE);
        }
        // The record's lock is released only when no committed change is left. After undoing one
        // cell of a record with other changes it stays locked.
        if (form->locked && !form->modified && form->recordSource) {
            Report(form->recordSource->CancelEdit(), "Error unlocking record.");
            form->locked = 0;
        }
        break;
    }
    case GRID_SELECTALL:
        if (CommitCell() == 0 && !(form->selStart == 1 && form->selEnd == recordCount + 1)) {
            form->selStart = 1;
            form->selEnd = recordCount + 1;
            Invalidate();
            PositionEditor();
        }
        break;
    case GRID_SELECTRECORD:
        clear();
        if (CommitCell() == 0) {
            form->selStart = form->selEnd = c;
            Invalidate();
            PositionEditor();
        }
        break;
    case GRID_DELETE:
        if (form->selStart && form->selEnd) Report(DeleteRecords(), "Error deleting row.");
        else CellClipboard(command);
        break;
    case GRID_CUT:
        // With records selected a cut does nothing, since selected rows are not copied. For a cell
        // it is a copy followed by a delete.
        if (!(form->selStart && form->selEnd)) {
            SendMsg(WM_COMMAND, pm::MPFromShorts(GRID_COPY, 0), 0);
            SendMsg(WM_COMMAND, pm::MPFromShorts(GRID_DELETE, 0), 0);
        }
        break;
    case GRID_COPY:
    case GRID_PASTE:
        if (!(form->selStart && form->selEnd)) CellClipboard(command);
        break;
    case GRID_DELETERECORD: Report(DeleteRecords(), "Error deleting row."); break;
    case GRID_FIND:
    case GRID_FINDNEXT:
        if (form->recordSource) {
            // Find asks for its terms first, and closing the dialog with an error or a cancel
            // skips the search. Find next goes straight to the search with the terms kept by the
            // form.
            long rc = command == GRID_FIND ? form->FindDialog() : 0;
            if (rc == 0) rc = form->Find(command == GRID_FIND ? 1 : 0);
            Report(rc, "Error performing find.");
        }
        break;
    case GRID_REFRESH: Report(Refresh(), "Error refreshing data."); break;
    default: return false;
    }
    return true;
}

MRESULT KVFORMGRID::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_SIZE: Invalidate(); PositionEditor(); return 0;
    case WM_COMMAND: return Command(pm::LoUShort(mp1)) ? 0 : KVWINDOW::WndProc(msg, mp1, mp2);
    case WM_CONTROL: {
        const USHORT note = pm::HiUShort(mp1);
        KVFORMCTL* c = CurrentControl();
        // An edit starts on the first real change of the current editor. Notifications are ignored
        // while LoadEditor fills it and once cellModified is set, so StartEdit and its event do
        // not run for each key.
        if (c && IsEditNotification(c->Type(), note) && pm::LoUShort(mp1) == c->GridWindow()->id && rowHeight &&
            !loadingEditor && !cellModified)
            StartEdit();
        return 0;
    }
    case WM_VSCROLL: {
        const USHORT how = pm::HiUShort(mp2);
        const long page = std::max(1L, RowsConsidered() - 1);
        const long t = form->firstShown;
        if (how == SB_LINEUP) ScrollToRecord(t - 1);
        else if (how == SB_LINEDOWN) ScrollToRecord(t + 1);
        else if (how == SB_PAGEUP) ScrollToRecord(t - page);
        else if (how == SB_PAGEDOWN) ScrollToRecord(t + page);
        else if (how == SB_SLIDERTRACK || how == SB_SLIDERPOSITION) ScrollToRecord(pm::LoShort(mp2));
        else if (how == SB_ENDSCROLL)
            if (KVFORMCTL* c = CurrentControl())
                if (c->GridWindow()->hwnd) c->GridWindow()->SetFocus();
        return 0;
    }
    case WM_HSCROLL: {
        const USHORT how = pm::HiUShort(mp2);
        const std::vector<KVFORMCTL*> columns = Columns();
        const long count = static_cast<long>(columns.size());
        const long f = firstColumn, v = ViewWidth() - SELECTOR_WIDTH;
        if (how == SB_LINELEFT) ScrollToColumn(f - 1);
        else if (how == SB_LINERIGHT) ScrollToColumn(f + 1);
        else if (how == SB_PAGELEFT) {
            // The leftmost column from which the columns up to the old first
            // one fit, but at least one column further left.
            long k = f, width = 0;
            while (k > 0 && width + ColumnWidth(columns[k - 1]) < v) width += ColumnWidth(columns[--k]);
            ScrollToColumn(std::min(k, f - 1));
        } else if (how == SB_PAGERIGHT) {
            long k = f + 1, right = SELECTOR_WIDTH;
            for (long i = f; i < count; ++i) {
                right += ColumnWidth(columns[i]);
                k = i;
                // Stops at the first column that does not fit whole, which becomes the new first
                // one. In a view 324 wide with columns of 100 starting from 0, the right edges are
                // 124, 224, 324 and 424, so column 3 is chosen. The old first column itself never
                // stops the loop, however wide it is.
                if (i > f && right > ViewWidth()) break;
            }
            ScrollToColumn(std::min(std::max(k, f + 1), count - 1));
        } else if (how == SB_SLIDERTRACK || how == SB_SLIDERPOSITION) ScrollToColumn(pm::LoShort(mp2));
        else if (how == SB_ENDSCROLL)
            if (KVFORMCTL* c = CurrentControl())
                if (c->GridWindow()->hwnd) c->GridWindow()->SetFocus();
        pm::UpdateWindow(hwnd);
        UpdateHorzScroll();
        return 0;
    }
    case WM_BUTTON1DOWN:
    case WM_MOUSEMOVE: {
        const long x = pm::LoShort(mp1);
        // In a view 200 high the top line, 199 to the window system, becomes 0. The coordinates
        // are signed: with the mouse captured and 5 pixels below the window, y is 204, and
        // MouseMove takes that as a reason to scroll.
        const long y = ViewHeight() - 1 - pm::HiShort(mp1);   // top-down
        if (msg == WM_MOUSEMOVE) return MouseMove(x, y);
        return ButtonDown(x, y, pm::HiUShort(mp2));
    }
    case WM_BUTTON1UP: return ButtonUp();
    default: return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}

MRESULT KVFORMGRID::EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Only keys need the control; the rest (the window's end included, when
    // the view may be gone) goes straight to the window's own procedure.
    auto& procs = ReplacedProcs();
    const auto found = procs.find(hwnd);
    const PFNWP own = found != procs.end() ? found->second : nullptr;
    if (msg != WM_CHAR) {
        const MRESULT reply = own ? own(hwnd, msg, mp1, mp2) : 0;
        // The entry is removed only after the window's own procedure has seen the message, as it
        // is still needed for that call.
        if (msg == WM_DESTROY) procs.erase(hwnd);
        return reply;
    }
    // The editor's control: the column whose editor this is (a combo box's
    // entry field sits one level deeper).
    KVFORMGRID* grid = nullptr;
    KVFORMCTL* control = nullptr;
    for (HWND up = pm::QueryWindow(hwnd, QW_PARENT); up && !grid; up = pm::QueryWindow(up, QW_PARENT)) {
        // The first window word holds the KVWINDOW object of a window made by the foundation
        // classes. The search goes up through a combo box to the grid and stops at any other
        // object, so that an unrelated parent is not taken for the view.
        const uintptr_t word = pm::QueryWindowULong(up, 0);
        grid = word ? dynamic_cast<KVFORMGRID*>(reinterpret_cast<KVWINDOW*>(word)) : nullptr;
        if (word && !grid && !dynamic_cast<KVCOMBOBOX*>(reinterpret_cast<KVWINDOW*>(word))) break;
    }
    if (grid)
        for (KVFORMCTL* c : grid->Columns())
            if (InputWindow(c) == hwnd) control = c;
    if (!control) {
        ShowMessage(MB_OK | MB_ERROR | MB_MOVEABLE, nullptr, "Internal error: could not find control with window handle.");
        return 1;
    }
    const USHORT flags = pm::CharFlags(mp1);
    const USHORT vk = pm::CharVKey(mp2);
    if ((flags & KC_VIRTUALKEY) && !(flags & KC_KEYUP)) {
        const long kind = control->Type();
        const bool ctrl = (flags & KC_CTRL) != 0;
        const bool plain = !(flags & (KC_SHIFT | KC_CTRL | KC_ALT));
        // Check kinds have no caret, so all their keys may move the cell. For text, Enter, Home
        // and End are considered at once, though Home and End become commands only with Ctrl and
        // otherwise reach the editor below.
        bool take = IsCheckKind(kind) || vk == VK_NEWLINE || vk == VK_ENTER || vk == VK_HOME || vk == VK_END;
        if (!take) {
            // The caret and selection of the entry field typed into.
            const MRESULT sel = pm::SendMsg(hwnd, EM_QUERYSEL, 0, 0);
            const long first = pm::LoUShort(sel), end = pm::HiUShort(sel);
            KVSTRING text;
            QueryWindowText(hwnd, text, false);
            const long length = text.Str() ? static_cast<long>(strlen(text.Str())) : 0;
            // Left and Right leave the cell only at the end of the text in that direction or when
            // all of it is selected. In "Smith" with the caret at 5, Right moves on and Left goes
            // to 4. Just after a move the text is fully selected, so the arrows pass from cell to
            // cell.
            const bool all = first == 0 && end == length && length > 0;
            const KVCOMBOBOX* combo = ComboEditor(control);
            if (vk == VK_LEFT)
                take = (first == end && first == 0) || all;
            else if (vk == VK_RIGHT)
                take = (first == end && end == length) || all;
            else
                take = !(combo && combo->listShowing);
        }
        unsigned short command = 0;
        if (take) {
            if (plain && (vk == VK_NEWLINE || vk == VK_ENTER || vk == VK_RIGHT)) command = GRID_NEXTCOLUMN;
            else if (plain && vk == VK_LEFT) command = GRID_PREVCOLUMN;
            else if (plain && vk == VK_UP) command = GRID_PREVRECORD;
            else if (plain && vk == VK_DOWN) command = GRID_NEXTRECORD;
            else if (vk == VK_PAGEUP && (plain || ctrl)) command = ctrl ? GRID_FIRSTRECORD : GRID_PREVPAGE;
            else if (vk == VK_PAGEDOWN && (plain || ctrl)) command = ctrl ? GRID_LASTRECORD : GRID_NEXTPAGE;
            else if (ctrl && vk == VK_HOME) command = GRID_FIRSTCOLUMN;
            else if (ctrl && vk == VK_END) command = GRID_LASTCOLUMN;
        }
        if (command) {
            // The command is carried out before this returns and may move the focus to another
            // editor. The 1 marks the key as used, so the old editor does not act on it too.
            grid->SendMsg(WM_COMMAND, pm::MPFromShorts(command, 0), 0);
            return 1;
        }
    }
    return own ? own(hwnd, msg, mp1, mp2) : 0;
}
