// The table designer.  Layer: data; calls the table model, shell (the
// application object, the object store, window types, the toolbar) and
// foundation (grid, notebook, windows, drawing).
//
// Sections, in order: validators and hooks; the Table page; the Columns
// page; the Keys page; opening; rebuilding the model; saving; viewing and
// closing; the designer's window procedure.
#include "data/tabled.h"

#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/commands.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/gpi/gpi.h"
#include "platform/pm/accel.h"
#include "platform/pm/button.h"
#include "platform/pm/frame.h"
#include "platform/pm/mle.h"
#include "platform/pm/notebook.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/static.h"
#include "shell/dbwin.h"
#include "shell/tabulyst.h"

// ---------------------------------------------------------------------------
// Validators and hooks
// ---------------------------------------------------------------------------

namespace {

constexpr char kFont[] = "8.Helv";
constexpr ULONG TABLE_ICON = 103;          // the table pointer
constexpr long TABLE_HELP_PANEL = 23;
constexpr USHORT CMD_CLOSEOBJECT = 113;
constexpr USHORT CMD_SAVE = 182;
constexpr USHORT CMD_SAVEAS = 183;
constexpr USHORT CMD_DESIGNVIEW = 191;
constexpr USHORT CMD_SPREADSHEET = 193;
// The ids of the Table page's controls.
constexpr ULONG PAGE1_RADIO = 1;           // ... PAGE1_RADIO + 2
// Ids 1 to 3 belong to the three radio buttons, so the next free id is 4. WndProc tells the
// controls apart by these ranges.
constexpr ULONG PAGE1_DESCRIPTION = 4;

// The connect strings of the three buttons, in their order.
const char* const kSources[3] = {"DSN=QEDBF;", "DSN=QEDBM;", "DSN=QEOR;"};

// Null until SetTableViewer is called. KVTABLEKIND::Open and ViewData both test it before calling
// through it and report an error text instead.
KVTABLEVIEWER g_viewer = nullptr;

// A cell as a whole number; text that is no number reads 0.
long WholeNumber(const KVSTRING& text) {
    // An empty cell and a cell holding 0 both come back as 0, so a caller for whom they differ
    // must test IsNull itself, as UpdateTable does for the decimal places.
    KVNUMBER n(text.Str());
    return n.IsNull() ? 0 : n.Int();
}

// Rows of text that the grid fills from: the values of one row.
struct ROWVALUES {
    KVSTRING cells[TABLECELL_COUNT];
    KVSTRING* pointers[TABLECELL_COUNT];
    // The grid takes an array of string pointers, so each pointer is aimed at the cell of the same
    // index in this very object. A copied ROWVALUES would still point into the original's cells,
    // so use it in place. The Keys page uses the same struct and fills only the first
    // KEYCELL_COUNT entries.
    ROWVALUES() {
        for (long i = 0; i < TABLECELL_COUNT; ++i) pointers[i] = &cells[i];
    }
};

} // namespace

// Returns 0 to accept the cell and an error to refuse it, and leaves the value as typed. Empty
// text reads 0 and is refused. 254 passes and 255 does not.
long ValidateColumnLength(KVSTRING& value) {
    long n = WholeNumber(value);
    if (n < 1 || n > TABLE_TEXT_MAX) return SetErrorText("Column length must be between 1 and 254.");
    return 0;
}

// Empty text reads 0 and so passes here. UpdateTable later gives an empty cell of a Number column
// 6 places, while a typed 0 stays 0.
long ValidateDecimalPlaces(KVSTRING& value) {
    long n = WholeNumber(value);
    if (n < 0 || n > 15) return SetErrorText("The number of digits after the decimal point must be between 0 and 15.");
    return 0;
}

// Passing nullptr switches viewing off again, because both users of the pointer test it.
void SetTableViewer(KVTABLEVIEWER viewer) { g_viewer = viewer; }

// Opening a table object means showing its data through the installed viewer. The designer is not
// involved.
long KVTABLEKIND::Open(KVDATABASE* db, const char* name) {
    if (!g_viewer) return SetErrorText("Table datasheets are not available in this version.");
    return g_viewer(db, name);
}

// ---------------------------------------------------------------------------
// The Table page
// ---------------------------------------------------------------------------

long KVTABLEDPAGE1::Create(KVTABLEDESIGNER* owner, KVTABLE* t) {
    designer = owner;
    table = t;
    KVNOTEBOOK& book = owner->notebook;
    // The notebook page comes first because its id is needed for the tab text and, at the very
    // end, for attaching the window.
    if (long rc = book.InsertPage(pageId, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)) return rc;
    if (long rc = book.SetTabText(pageId, "Table")) return rc;
    // The notebook is the parent, so the page is clipped and moved with it, but the designer's
    // window is the owner.
    if (long rc = CreateChild(book.hwnd, nullptr, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, 0, owner->hwnd)) return rc;
    if (long rc = SetPresParam(PP_FONTNAMESIZE, sizeof kFont, kFont)) return rc;
    long cx = 0, h = 0;
    HPS hps = 0;
    // The text height is measured after the font has been set on the page, so that it is the
    // height of that font. With a height of 16 the unit becomes 20, and Layout places every
    // control in multiples of it.
    if (long rc = GetPS(&hps)) return rc;
    QueryTextSize(hps, "Xg", &cx, &h);
    ReleasePS(hps);
    unit = h + 4;
    const long black = CLR_BLACK, pale = CLR_PALEGRAY, white = CLR_WHITE;
    // The calls below ignore the result: a colour that cannot be set only changes the look and
    // must not stop the page from opening. Layout, called further down, clears the error state.
    auto colours = [&](KVWINDOW& w) {
        w.SetPresParam(PP_FOREGROUNDCOLORINDEX, sizeof black, &black);
        return w.SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof pale, &pale);
    };
    // Placed by Layout once the page has its size.
    if (long rc = group.Create(hwnd, WC_STATIC, "Database Type", WS_VISIBLE | SS_GROUPBOX, 0, 0, 0, 0, 0, hwnd))
        return rc;
    colours(group);
    static const char* const kLabels[3] = {"dBASE", "DB2/2", "Oracle"};
    for (int i = 0; i < 3; ++i) {
        if (long rc = radios[i].Create(hwnd, WC_BUTTON, kLabels[i], WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 0, 0, 0,
                                       PAGE1_RADIO + i, hwnd))
            return rc;
        colours(radios[i]);
    }
    if (long rc = descriptionLabel.Create(hwnd, WC_STATIC, "Description:", WS_VISIBLE | SS_TEXT, 0, 0, 0, 0, 0, hwnd))
        return rc;
    colours(descriptionLabel);
    if (long rc = description.Create(hwnd, WC_MLE, table->description.Str(), WS_VISIBLE | MLS_WORDWRAP | MLS_BORDER, 0,
                                     0, 0, 0, PAGE1_DESCRIPTION, hwnd))
        return rc;
    description.SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof white, &white);
    pm::SendMsg(description.hwnd, MLM_SETTEXTLIMIT, 128, 0);
    Layout();
    // A kind that is neither dBASE nor DB2 checks the third button. If the kind cannot be found
    // out, no button is checked, CheckedSource then returns null, and UpdateTable leaves the
    // table's data source as it is.
    DataSourceKind kind{};
    if (table->GetKind(kind) == 0) {
        int checked = kind == DATASOURCE_DBASE ? 0 : kind == DATASOURCE_DB2 ? 1 : 2;
        pm::SendMsg(radios[checked].hwnd, BM_SETCHECK, 1, 0);
    } else {
        ClearError();
    }
    focusControl = &description;
    // Reset only after the controls are filled, so that a change notice sent while filling them
    // does not count as an edit by the user.
    changed = 0;
    // The window is attached last. The notebook sizes the page by itself (BKA_AUTOPAGESIZE), and
    // the WM_SIZE this brings runs Layout, which by now finds all its controls.
    return book.SetPageWindow(pageId, hwnd);
}

// Asks the buttons themselves, so there is no separate copy of the choice to keep in step. The
// index of the checked button picks the connect string, so radios, kLabels and kSources must keep
// the same order. Null means that no button is checked or that the windows do not exist.
const char* KVTABLEDPAGE1::CheckedSource() const {
    for (int i = 0; i < 3; ++i)
        if (radios[i].hwnd && pm::SendMsg(radios[i].hwnd, BM_QUERYCHECK, 0, 0)) return kSources[i];
    return nullptr;
}

// Puts the focus back on the control that had it last, which WndProc records in focusControl, and
// gives the frame the accelerator table for editing. A failure of either is dropped, so the result
// is 0 in every case.
long KVTABLEDPAGE1::SetFocus() {
    if (focusControl && focusControl->hwnd) pm::SetFocus(focusControl->hwnd);
    if (application && designer && designer->frame && designer->frame->hwnd)
        if (HACCEL accel = application->AccelTable(KVACCEL_GRID_EDIT)) pm::SetAccelTable(accel, designer->frame->hwnd);
    pm::DiscardLastError();
    return 0;
}

// The positions depend on the unit only, not on the size of the page, and y counts from the bottom
// edge. With a unit of 20 the group box spans y 20 to 120, the buttons stand at 40, 60 and 80 with
// dBASE lowest, the label at 140, and the description fills 160 to 260.
void KVTABLEDPAGE1::Layout() {
    const long h = unit;
    group.SetPos(h, h, 10 * h, 5 * h);
    for (int i = 0; i < 3; ++i) radios[i].SetPos(2 * h, (2 + i) * h, 8 * h, h);
    descriptionLabel.SetPos(h, 7 * h, 20 * h, h);
    description.SetPos(h, 8 * h, 20 * h, 5 * h);
    ClearError();
}

void KVTABLEDPAGE1::Paint() {
    RECTL r{};
    HPS hps = pm::BeginPaint(hwnd, &r);
    // Without a presentation space there is nothing to draw on and nothing to end.
    if (!hps) return;
    RECTL all{};
    QueryRect(&all);
    gpi::FillRect(hps, all, CLR_PALEGRAY);
    // The right and top edges of a PM rectangle lie just outside it, so the last pixel is one
    // less: a page 200 wide ends at 199. White lines inside the left and top and dark ones inside
    // the right and bottom make the page look raised.
    const long right = all.xRight - 1, top = all.yTop - 1;
    DrawColorBox(hps, 0, 0, right, top, CLR_DARKGRAY);
    DrawColorLine(hps, 1, 1, 1, top - 1, CLR_WHITE);
    DrawColorLine(hps, 1, top - 1, right - 1, top - 1, CLR_WHITE);
    DrawColorLine(hps, right - 1, 1, right - 1, top - 1, CLR_DARKGRAY);
    DrawColorLine(hps, 1, 1, right - 1, 1, CLR_DARKGRAY);
    pm::EndPaint(hps);
}

MRESULT KVTABLEDPAGE1::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_SIZE: Layout(); return 0;
    case WM_CONTROL: {
        // WM_CONTROL carries the control's id in the low half of mp1 and the notification code in
        // the high half.
        USHORT id = pm::LoUShort(mp1), code = pm::HiUShort(mp1);
        if (id == PAGE1_DESCRIPTION) {
            if (code == MLN_SETFOCUS) focusControl = &description;
            if (code == MLN_CHANGE) changed = 1;
            return 0;
        }
        // The id less PAGE1_RADIO is the index, so id 3 is radios[2]. All three buttons are set,
        // the clicked one to 1 and the others to 0, so one alone stays checked. A click on the
        // button already checked still marks the page as changed.
        if (id >= PAGE1_RADIO && id < PAGE1_RADIO + 3 && code == BN_CLICKED) {
            for (ULONG i = 0; i < 3; ++i) pm::SendMsg(radios[i].hwnd, BM_SETCHECK, i == id - PAGE1_RADIO ? 1 : 0, 0);
            focusControl = &radios[id - PAGE1_RADIO];
            changed = 1;
            return 0;
        }
        break;
    }
    case WM_COMMAND: {
        USHORT command = pm::LoUShort(mp1);
        // The page has two stops, the description and the button group, so forward and backward do
        // the same thing. Entering the group lands on the checked button, or on the first one if
        // none is checked.
        if (command == KVCMD_NEXT || command == KVCMD_PREVIOUS) {
            if (focusControl == &description) {
                focusControl = &radios[0];
                for (int i = 0; i < 3; ++i)
                    if (pm::SendMsg(radios[i].hwnd, BM_QUERYCHECK, 0, 0)) {
                        focusControl = &radios[i];
                        break;
                    }
            } else {
                focusControl = &description;
            }
            SetFocus();
        }
        // The designer hands its leftover commands to the page on top, so those this page does not
        // know end here.
        return 0;
    }
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// The Columns page
// ---------------------------------------------------------------------------

namespace {

// The grid keeps 5 pixels inside its page, which draws a dark grey outline
// around it.
void PaintGridPage(KVWINDOW& page) {
    RECTL r{};
    HPS hps = pm::BeginPaint(page.hwnd, &r);
    if (!hps) return;
    RECTL all{};
    page.QueryRect(&all);
    gpi::FillRect(hps, all, CLR_PALEGRAY);
    // Across, on a page 300 pixels wide, the grid fills pixels 5 to 294 and the lines of the box
    // stand at 4 and 295.
    DrawColorBox(hps, 4, 5, all.xRight - 5, all.yTop - 5, CLR_DARKGRAY);
    pm::EndPaint(hps);
}

// The callers add the columns and rows to the grid before coming here, so the grid window is
// created with its content in place. A failing step returns at once and leaves what was made so
// far; Open then destroys it all.
long CreateGridPage(KVWINDOW& page, KVGRID& grid, KVTABLEDESIGNER* owner, unsigned long& pageId, const char* tab) {
    KVNOTEBOOK& book = owner->notebook;
    if (long rc = book.InsertPage(pageId, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)) return rc;
    if (long rc = book.SetTabText(pageId, tab)) return rc;
    if (long rc = page.CreateChild(book.hwnd, nullptr, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, 0, owner->hwnd))
        return rc;
    // The 100 by 100 size only has to last until the page gets its first WM_SIZE from the
    // notebook, which fits the grid to the page.
    if (long rc = grid.Create(page.hwnd, nullptr, nullptr, WS_VISIBLE, 5, 5, 100, 100, 0, page.hwnd)) return rc;
    return book.SetPageWindow(pageId, page.hwnd);
}

// Does what the two grid pages have in common and tells through handled whether the reply is
// final. GRIDN_CELLCHANGE is reported as not handled after its hint is shown, so each page must
// test for that message itself before it falls back on the base class. mp1 of that message is the
// row and mp2 the column.
MRESULT GridPageMessage(KVWINDOW& page, KVGRID& grid, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) {
    *handled = true;
    switch (msg) {
    case GRIDN_CELLCHANGE:
        // The status bar says what the current column is for.
        if (application && application->statusBar.hwnd)
            if (KVGRIDCOL* c = grid.columns.At(static_cast<long>(reinterpret_cast<intptr_t>(mp2))))
                application->statusBar.SetHint(grid.hwnd, c->description.Str());
        ClearError();
        *handled = false;
        return 0;
    case WM_PAINT: PaintGridPage(page); return 0;
    case WM_SIZE: {
        long cx = pm::LoShort(mp2), cy = pm::HiShort(mp2);
        // Leaves 5 pixels on each side: a page of 300 by 200 gets a grid of 290 by 190. A page of
        // 10 pixels or less would give a size of zero or below, so the grid is held at 1. The page
        // can also be sized before its grid exists, hence the test of hwnd.
        if (grid.hwnd) grid.SetPos(5, 5, cx > 10 ? cx - 10 : 1, cy > 10 ? cy - 10 : 1);
        return 0;
    }
    // Second leg of the route a command takes: from the designer's window to the page on top, and
    // from there to the grid.
    case WM_COMMAND: return grid.hwnd ? pm::SendMsg(grid.hwnd, msg, mp1, mp2) : 0;
    default: *handled = false; return 0;
    }
}

} // namespace

long KVTABLEDPAGE2::Create(KVTABLEDESIGNER* owner, KVTABLE* t) {
    designer = owner;
    table = t;
    // The order of the entries must match the TABLECELL_ indexes, because the rows below are
    // filled by index. The titles are keys too: CellChanged finds the attribute columns (attr 1)
    // by these exact strings. Choice lists with two list columns hold pairs of shown text and
    // stored value, so a Number column stores 2 as its type.
    struct {
        const char* title;
        long maxLength;
        const char* choices;
        long listColumns, bound, limit, width, editor, attr;
        const char* description;
        KVGRIDVALIDATOR validator;
    } const kColumns[TABLECELL_COUNT] = {
        {"Field Name", 64, nullptr, 1, 0, 0, 128, GRID_EDITOR_ENTRY, 0, "Name of field", ValidateObjectName},
        {"Field Type", 10, "Text;1;Number;2;Date/Time;3;Bitmap;4;Memo;5", 2, 2, 1, 90, GRID_EDITOR_COMBOBOX, 0,
         "Type of value that may be entered in field", nullptr},
        {"Description", 254, nullptr, 1, 0, 0, 32, GRID_EDITOR_ENTRY, 0,
         "Description of field that is displayed on the status bar when field is being edited", nullptr},
        {"Length:", 10, nullptr, 1, 0, 0, 100, GRID_EDITOR_ENTRY, 1,
         "Number of characters the user is allowed to enter in field", ValidateColumnLength},
        {"Format", 64, "Short date;GD;Long date;GL", 2, 2, 0, 100, GRID_EDITOR_COMBOBOX, 1, "Format string for field data",
         nullptr},
        {"Decimal places:", 2, nullptr, 1, 0, 0, 100, GRID_EDITOR_ENTRY, 1,
         "Number of digits allowed after the decimal point", ValidateDecimalPlaces},
        {"Default value:", 254, nullptr, 1, 0, 0, 100, GRID_EDITOR_ENTRY, 1,
         "Default value to put in field when a new record is created", nullptr},
        {"Can be blank:", 3, "Yes;1;No;0;", 2, 2, 1, 100, GRID_EDITOR_COMBOBOX, 1, "Can field be left blank?", nullptr},
        {"Validation rule:", 254, nullptr, 1, 0, 0, 100, GRID_EDITOR_ENTRY, 1,
         "Expression that is true when field data is valid and FALSE when field data is invalid", nullptr},
        {"Validation text:", 254, nullptr, 1, 0, 0, 100, GRID_EDITOR_ENTRY, 1,
         "Message to display if validation rule is broken", nullptr},
    };
    for (const auto& c : kColumns)
        if (long rc = grid.AddColumn(c.title, c.maxLength, 1, 0, c.choices, c.listColumns, c.bound, c.limit, c.width,
                                     c.editor, c.attr, 1, c.description, c.validator))
            return rc;
    for (KVGLISTITEM* i = table->columns.First(); i; i = i->next) {
        KVCOLUMN* col = KVLIST<KVCOLUMN>::DataOf(i);
        ROWVALUES row;
        row.cells[TABLECELL_NAME].Copy(col->name);
        // A memo is not a type of its own in the model. It gets its own number in the grid, and
        // UpdateTable turns that back into type 1 with length 0.
        row.cells[TABLECELL_TYPE].Int(col->IsMemo() ? TABLE_TYPE_MEMO : col->type.Int());
        row.cells[TABLECELL_DESCRIPTION].Copy(col->description);
        row.cells[TABLECELL_LENGTH].Copy(col->length);
        row.cells[TABLECELL_FORMAT].Copy(col->format);
        row.cells[TABLECELL_DECIMALS].Copy(col->decimals);
        row.cells[TABLECELL_DEFAULT].Copy(col->defaultValue);
        row.cells[TABLECELL_NULLABLE].Copy(col->nullable);
        row.cells[TABLECELL_RULE].Copy(col->validationRule);
        row.cells[TABLECELL_TEXT].Copy(col->validationText);
        // The row keeps the address of the definition it was loaded from, which is how UpdateTable
        // recognises the column even after it has been renamed. The link must therefore be
        // replaced whenever the model's columns are. The cast needs a long that can hold a
        // pointer.
        if (long rc = grid.AddRow(row.pointers, TABLECELL_COUNT, reinterpret_cast<long>(col))) return rc;
    }
    grid.rowTypeName = "KVTABLECOLUMN";
    // Six is the most attributes CellChanged shows at once. A Number column has format, decimal
    // places, default, blank, rule and text, a Text column five, and a Bitmap column three.
    grid.attrRows = 6;
    return CreateGridPage(*this, grid, owner, pageId, "Columns");
}

// Fits the attribute columns to the type of the given row and fills in defaults. Defaults go into
// empty cells only, so whatever the user typed stays, and calling this again for the same row
// changes nothing more.
void KVTABLEDPAGE2::CellChanged(long row) {
    KVSTRING name, type;
    grid.GetCell(row, TABLECELL_NAME, name);
    grid.GetCell(row, TABLECELL_TYPE, type);
    // A row that has a name but no type becomes Text. The local copy is changed along with the
    // cell because everything below decides by it.
    if (type.IsNull() && !name.IsNull()) {
        grid.SetCell(row, TABLECELL_TYPE, "1");
        type.Str("1");
    }
    static const char* const kAttributes[] = {"Length:",       "Format",           "Decimal places:", "Default value:",
                                              "Can be blank:", "Validation rule:", "Validation text:"};
    // Without a type there is nothing to say about attributes, so all of them are hidden and no
    // defaults are written. This keeps a blank row blank, and UpdateTable can remove it.
    if (type.IsNull()) {
        for (const char* a : kAttributes) grid.ShowColumn(a, 0);
        grid.LayoutColumns();
        return;
    }
    const long t = WholeNumber(type);
    grid.ShowColumn("Length:", t == 1);
    KVSTRING cell;
    grid.GetCell(row, TABLECELL_LENGTH, cell);
    if (t == 1 && cell.IsNull()) grid.SetCell(row, TABLECELL_LENGTH, "50");
    const bool format = t == 2 || t == 3;
    grid.ShowColumn("Format", format);
    // Number and Date/Time share one Format column, so its choices are replaced to suit the
    // current row. Other types hide the column, and the old list does no harm.
    if (t == 2) grid.SetColumnChoices("Format", "General number;GN;Fixed decimal;GF;Money;GC;Percent;#0%;");
    if (t == 3)
        grid.SetColumnChoices("Format", "General date/time;GDT;Long date/time;GLT;Short date;GD;Long date;GL;General "
                                        "time;GT;AM/PM;h:iiAM/PM;Military time;hh:ii;");
    grid.ShowColumn("Decimal places:", t == 2);
    grid.ShowColumn("Default value:", t != 4);
    grid.ShowColumn("Can be blank:", 1);
    grid.ShowColumn("Validation rule:", 1);
    grid.ShowColumn("Validation text:", 1);
    // An empty cell means that nothing was chosen yet, and the default is Yes. A stored 0 is not
    // empty, so a choice of No survives.
    grid.GetCell(row, TABLECELL_NULLABLE, cell);
    if (cell.IsNull()) grid.SetCell(row, TABLECELL_NULLABLE, "1");
    grid.LayoutColumns();
    grid.attrPane.Invalidate();
    // Cells of the current row may have changed under its editor.
    if (row == grid.currentRow) {
        grid.LoadEditor();
        grid.PlaceEditor();
    }
}

MRESULT KVTABLEDPAGE2::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    bool handled = false;
    MRESULT reply = GridPageMessage(*this, grid, msg, mp1, mp2, &handled);
    // The shared handler has shown the hint but reports the message as not handled, so it is
    // caught here and kept from the base class.
    if (msg == GRIDN_CELLCHANGE) {
        CellChanged(static_cast<long>(reinterpret_cast<intptr_t>(mp1)));
        return 0;
    }
    return handled ? reply : KVWINDOW::WndProc(msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// The Keys page
// ---------------------------------------------------------------------------

long KVTABLEDPAGE3::Create(KVTABLEDESIGNER* owner, KVTABLE* t) {
    designer = owner;
    table = t;
    // Each name is followed by a semicolon, so columns ID and CITY give "ID;CITY;". This first
    // list comes from the model; RebuildChoices later makes it from the Columns grid.
    std::string choices;
    for (KVGLISTITEM* i = table->columns.First(); i; i = i->next)
        choices += std::string(KVLIST<KVCOLUMN>::DataOf(i)->name.Str()) + ";";
    long rc = grid.AddColumn("Name", 64, 1, 0, nullptr, 1, 0, 0, 128, GRID_EDITOR_ENTRY, 0, 1,
                             "Name of key, leave this field blank to add another field to the previous key.",
                             ValidateObjectName);
    if (rc == 0)
        rc = grid.AddColumn("Type", 10, 1, 0, "Primary;3;Unique;1;Duplicate;0", 2, 2, 1, 96, GRID_EDITOR_COMBOBOX, 0, 1,
                            "Type of key, primary keys must be unique and none of its fields may be null.", nullptr);
    if (rc == 0)
        rc = grid.AddColumn("Column", 64, 1, 0, choices.c_str(), 1, 0, 1, 128, GRID_EDITOR_COMBOBOX, 0, 1,
                            "Field to include in the key, to have multiple fields in a key, leave the key name and "
                            "type blank on fields after the first one.",
                            nullptr);
    if (rc == 0)
        rc = grid.AddColumn("Descending", 1, 1, 0, nullptr, 1, 0, 0, 128, GRID_EDITOR_CHECKBOX, 0, 1,
                            "Should this field be sorted in ascending or descending order?", nullptr);
    // One key becomes one row for each of its segments, with name and type on the first row only.
    // A primary key PK over A and B gives the rows PK, 3, A and blank, blank, B, which is the form
    // UpdateTable reads back. A key without segments still gets one row, so that it is not lost
    // from view.
    for (KVGLISTITEM* i = table->keys.First(); i && rc == 0; i = i->next) {
        KVKEY* key = KVLIST<KVKEY>::DataOf(i);
        ROWVALUES row;
        row.cells[KEYCELL_NAME].Copy(key->name);
        row.cells[KEYCELL_TYPE].Copy(key->type);
        if (!key->segments.First()) rc = grid.AddRow(row.pointers, KEYCELL_COUNT, 0);
        for (KVGLISTITEM* s = key->segments.First(); s && rc == 0; s = s->next) {
            KVKEYSEGMENT* seg = KVLIST<KVKEYSEGMENT>::DataOf(s);
            row.cells[KEYCELL_COLUMN].Copy(seg->column->name);
            row.cells[KEYCELL_DESCENDING].Copy(seg->descending);
            rc = grid.AddRow(row.pointers, KEYCELL_COUNT, 0);
            // Blanked after the first segment has been added, so the following rows read as a
            // continuation. The next key starts with a fresh ROWVALUES and its own name.
            row.cells[KEYCELL_NAME].SetNull();
            row.cells[KEYCELL_TYPE].SetNull();
        }
    }
    if (rc) return rc;
    grid.rowTypeName = "KVTABLEKEY";
    return CreateGridPage(*this, grid, owner, pageId, "Keys");
}

// Reads the Columns grid and not the model, which is rebuilt only on saving. Columns added or
// renamed since then can thus be picked for a key straight away. Rows without a name are left out.
long KVTABLEDPAGE3::RebuildChoices() {
    std::string choices;
    KVGRID& columns = designer->page2.grid;
    KVSTRING name;
    for (long row = 0; row < columns.rows.Count(); ++row) {
        columns.GetCell(row, TABLECELL_NAME, name);
        if (!name.IsNull()) choices += std::string(name.Str()) + ";";
    }
    return grid.SetColumnChoices("Column", choices.c_str());
}

MRESULT KVTABLEDPAGE3::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    bool handled = false;
    MRESULT reply = GridPageMessage(*this, grid, msg, mp1, mp2, &handled);
    // A key row has no attributes that depend on its cells, so the hint shown by the shared
    // handler is all there is to do.
    if (msg == GRIDN_CELLCHANGE) return 0;
    return handled ? reply : KVWINDOW::WndProc(msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

KVTABLEDESIGNER::~KVTABLEDESIGNER() {
    // Destroying the windows discards the current error. A caller may delete the table because
    // something failed and still want to report that, so the error is kept across the teardown.
    KVSAVEDERROR saved;
    DestroyWindows();
    saved.Restore();
}

// Takes the windows down from the inside out: grids before their pages, pages before the notebook,
// and the frame last. It must stand being called twice, since Close calls it and then deletes the
// table, whose designer calls it again from its destructor. Clearing the frame's handle at the end
// makes the second call skip the frame.
void KVTABLEDESIGNER::DestroyWindows() {
    HWND frameWindow = frame ? frame->hwnd : 0;
    // The column hints go with the designer.
    if (application && frameWindow) application->statusBar.ForgetHintsOf(frameWindow);
    page1.Destroy();
    page2.grid.Destroy();
    page2.Destroy();
    page3.grid.Destroy();
    page3.Destroy();
    notebook.Destroy();
    Destroy();
    // The frame may already have gone by this point, so it is asked for before it is destroyed.
    if (frameWindow && pm::IsWindow(frameWindow)) pm::DestroyWindow(frameWindow);
    if (frame) frame->hwnd = 0;
    pm::DiscardLastError();
}

long KVTABLEDESIGNER::Open(KVTABLE* t) {
    table = t;
    if (!application) return SetErrorText("There is no application window for the table designer.");
    long x = 0, y = 0, cx = 0, cy = 0;
    if (long rc = application->NextWindowPos(&x, &y, &cx, &cy)) return rc;
    std::string title = std::string("Table: ") + table->GetName();
    long tabWidth = 0, tabHeight = 0;
    // The sample text is the longest of the three tab labels with a blank on either side. The size
    // measured from it, plus 8 pixels, becomes the size of every major tab.
    long rc = application->CreateDocument(*this, title.c_str(), TABLE_ICON, " Columns ", &tabWidth, &tabHeight);
    if (rc == 0) rc = notebook.Create(hwnd, WC_NOTEBOOK, nullptr, WS_VISIBLE | BKS_SPIRALBIND, 0, 0, cx, cy, 0, hwnd);
    if (rc == 0) rc = notebook.SetDimensions(BKA_MAJORTAB, tabWidth + 8, tabHeight + 8);
    // All three pages are inserted as major pages, so minor tabs get no room.
    if (rc == 0) rc = notebook.SetDimensions(BKA_MINORTAB, 0, 0);
    if (rc == 0) rc = notebook.SetColors(BKA_BACKGROUNDPAGECOLORINDEX, CLR_PALEGRAY);
    // Each page is inserted at the end, so the order of these calls is the order of the tabs:
    // Columns, Keys, Table. The designer opens with the focus in the Columns grid.
    if (rc == 0) rc = page2.Create(this, table);
    if (rc == 0) rc = page3.Create(this, table);
    if (rc == 0) rc = page1.Create(this, table);
    if (rc == 0) rc = frame->SetPos(x, y, cx, cy);
    if (rc == 0) rc = frame->Show();
    if (rc == 0) rc = frame->Activate();
    if (rc == 0) rc = page2.grid.FocusEditor();
    // On failure the windows go but the designer and the table stay, and the caller still owns the
    // table. The error is saved around the teardown, which would otherwise discard it.
    if (rc) {
        KVSAVEDERROR saved;
        DestroyWindows();
        saved.Restore();
    }
    return rc;
}

// ---------------------------------------------------------------------------
// Rebuilding the model
// ---------------------------------------------------------------------------

long KVTABLEDESIGNER::CommitGrids() {
    // Text still in a cell's editor is not part of the grid until it is committed, so this has to
    // run before the cells are read. A refused edit brings its page to the front, so that the user
    // sees the cell the error is about; reporting it is left to the caller.
    if (long rc = page2.grid.CommitEdit()) {
        notebook.TurnToPage(page2.pageId);
        return rc;
    }
    if (long rc = page3.grid.CommitEdit()) {
        notebook.TurnToPage(page3.pageId);
        return rc;
    }
    return 0;
}

// Shows the user the offending cell and returns the error for it. Exactly one of columns and keys
// is given, the other is null.
long KVTABLEDESIGNER::CheckFailed(KVTABLEDPAGE2* columns, KVTABLEDPAGE3* keys, long row, long column,
                                  const char* message) {
    KVGRID& grid = columns ? columns->grid : keys->grid;
    notebook.TurnToPage(columns ? columns->pageId : keys->pageId);
    grid.SetCurrentCell(row, column);
    // The order matters. Turning the page and moving the cell may leave errors of their own, so
    // they are cleared, pending messages are worked off so that the page is drawn, and only then
    // is the real error set, where nothing can overwrite it.
    ClearError();
    if (application) application->ProcessMessages();
    // The message is passed as an argument and not as the format, so a percent sign in it would be
    // shown as it is.
    return SetErrorText("%s", message);
}

// Carries the contents of the three pages into the table model; nothing is stored in the database
// here. Columns are built before keys, because a key segment refers to a column by its name. Both
// Save and SaveAs depend on this having succeeded.
long KVTABLEDESIGNER::UpdateTable() {
    if (long rc = CommitGrids()) {
        if (application) application->ProcessMessages();
        return rc;
    }
    if (page1.description.hwnd) {
        KVSTRING text;
        page1.description.GetText(text);
        if (long rc = table->description.Copy(text)) return rc;
    }
    // Null means that no button is checked, and the table then keeps the source it has.
    if (const char* source = page1.CheckedSource())
        if (long rc = table->dataSource.Str(source)) return rc;

    // The model is rebuilt into fresh lists; a failure puts the old ones
    // and the rows' links back, so that nothing a row links to is ever gone.
    KVLIST<KVCOLUMN> oldColumns;
    KVLIST<KVKEY> oldKeys;
    // After the swaps the table's lists are empty and the old definitions live in the locals. They
    // stay alive until this method returns, so their previous attributes can still be read while
    // the new columns are made.
    std::swap(oldColumns.head, table->columns.head);
    std::swap(oldKeys.head, table->keys.head);
    // One entry for each row whose link has been replaced. The row numbers hold good because empty
    // rows are removed before the first entry is made.
    std::vector<std::pair<long, long>> relinked;   // row, its link before
    KVGRID& cols = page2.grid;
    // The half-built lists are emptied first and the old ones swapped in after that; the other way
    // round the old definitions would be the ones cleared. The error that led here is kept for the
    // caller.
    auto undo = [&]() {
        KVSAVEDERROR saved;
        table->columns.Clear();
        table->keys.Clear();
        std::swap(oldColumns.head, table->columns.head);
        std::swap(oldKeys.head, table->keys.head);
        for (const auto& [row, data] : relinked) cols.SetRowData(row, data);
        saved.Restore();
    };

    cols.RemoveEmptyRows();
    // A row cut and pasted again (to put the column elsewhere) has lost its
    // link; it takes back the old definition of its name that no other row
    // links to, so that its data is converted and not dropped.
    std::set<KVCOLUMN*> linked, taken;
    // This has to be a full pass before any column is built. Suppose row 0 is a pasted row named A
    // without a link, and row 3 is linked to the old A but now named B. Only by knowing of row 3
    // in advance can row 0 be kept from taking the old A. A link counts only if its address is
    // found among the old columns, and it is not followed before that.
    for (long row = 0; row < cols.rows.Count(); ++row) {
        long data = 0;
        ROWVALUES probe;
        if (cols.GetRow(row, probe.pointers, TABLECELL_COUNT, &data) == 0 && data &&
            oldColumns.Find(reinterpret_cast<KVCOLUMN*>(data)))
            linked.insert(reinterpret_cast<KVCOLUMN*>(data));
    }
    // Reading rows in the pass above may have left an error, which must not be taken for one from
    // the loop below.
    ClearError();
    ROWVALUES v;
    long rc = 0;
    for (long row = 0;; ++row) {
        long data = 0;
        rc = cols.GetRow(row, v.pointers, TABLECELL_COUNT, &data);
        // Running past the last row is the normal way out, so it is turned back into success. Any
        // other code ends the loop as a failure and leads to undo.
        if (rc == ERR_END_OF_FILE) {
            rc = ClearError();
            break;
        }
        if (rc) break;
        if (v.cells[TABLECELL_NAME].IsNull()) continue;
        if (v.cells[TABLECELL_TYPE].IsNull()) {
            rc = CheckFailed(&page2, nullptr, row, TABLECELL_TYPE, "Column type can not be null.");
            break;
        }
        long type = WholeNumber(v.cells[TABLECELL_TYPE]), length = WholeNumber(v.cells[TABLECELL_LENGTH]);
        // The length matters for Text only, so the rule can be checked only here, where the type
        // is known as well. An empty length reads 0 and is refused.
        if (type == 1 && (length < 1 || length > TABLE_TEXT_MAX)) {
            rc = CheckFailed(&page2, nullptr, row, TABLECELL_LENGTH, "Length of text fields must be between 1 and 254.");
            break;
        }
        // An empty cell means 6 places for a Number and 0 for every other type. A typed 0 stays 0.
        long decimals = v.cells[TABLECELL_DECIMALS].IsNull() && type == 2 ? 6 : WholeNumber(v.cells[TABLECELL_DECIMALS]);
        if (type == 2 && (decimals < 0 || decimals > 15)) {
            rc = CheckFailed(&page2, nullptr, row, TABLECELL_DECIMALS,
                             "Numbers must have between 0 and 15 digits after the decimal point.");
            break;
        }
        // Must come after the length check, which would refuse a text column of length 0. That
        // length is what marks the column as a memo in the model.
        if (type == TABLE_TYPE_MEMO) type = 1, length = 0;
        rc = table->AddColumn(v.cells[TABLECELL_NAME].Str(), v.cells[TABLECELL_DESCRIPTION].Str(),
                              static_cast<short>(type), length, static_cast<short>(decimals),
                              static_cast<short>(WholeNumber(v.cells[TABLECELL_NULLABLE])), v.cells[TABLECELL_FORMAT].Str(),
                              v.cells[TABLECELL_DEFAULT].Str(), v.cells[TABLECELL_RULE].Str(), v.cells[TABLECELL_TEXT].Str());
        if (rc) {
            notebook.TurnToPage(page2.pageId);
            break;
        }
        // The new column is taken from the end of the list, which relies on AddColumn appending.
        KVCOLUMN* made = KVLIST<KVCOLUMN>::DataOf(table->columns.Last());
        // The previous attributes come from the column the row was loaded
        // from, if that is one of the old definitions.
        KVCOLUMN* before = reinterpret_cast<KVCOLUMN*>(data);
        // A link that is missing or not among the old columns is replaced by a search on the name.
        // Definitions that a row links to, or that an earlier row has already taken, are passed
        // over, so two rows pasted from one column cannot both claim it. If nothing fits, before
        // stays null and the column counts as new.
        if (!before || !oldColumns.Find(before)) {
            before = nullptr;
            for (KVGLISTITEM* i = oldColumns.First(); i && !before; i = i->next) {
                KVCOLUMN* old = KVLIST<KVCOLUMN>::DataOf(i);
                if (!linked.count(old) && !taken.count(old) && old->name.IComp(v.cells[TABLECELL_NAME].Str()) == 0)
                    before = old;
            }
        }
        if (before) taken.insert(before);
        if (before && oldColumns.Find(before)) {
            // The grid supplies what the column is to be; these values say what it was. They are
            // not shown in the grid, so they would be lost in the rebuild if they were not carried
            // over.
            made->prevType.Copy(before->prevType);
            made->prevLength.Copy(before->prevLength);
            made->prevDecimals.Copy(before->prevDecimals);
            made->prevNullable.Copy(before->prevNullable);
            made->prevPhysicalName.Copy(before->prevPhysicalName);
            made->physicalName.Copy(before->physicalName);
            made->reserved.Copy(before->reserved);
            made->reservedNumber.Copy(before->reservedNumber);
        }
        // The link as it was read goes on record before it is replaced, even if it is 0, so that
        // undo restores exactly what the row had.
        relinked.emplace_back(row, data);
        // The old definitions go when this method returns, so the row must point to the new one.
        // The next rebuild will look it up there.
        cols.SetRowData(row, reinterpret_cast<long>(made));
    }

    KVGRID& keys = page3.grid;
    if (rc == 0) keys.RemoveEmptyRows();
    // Lives outside the loop on purpose: a row with a blank name belongs to the key named last.
    // The rows PK, 3, A and blank, blank, B give one key PK with the segments A and B. A blank
    // name on the very first row has no key to continue and is refused below.
    KVSTRING keyName;
    for (long row = 0; rc == 0; ++row) {
        rc = keys.GetRow(row, v.pointers, KEYCELL_COUNT, nullptr);
        if (rc == ERR_END_OF_FILE) {
            rc = ClearError();
            break;
        }
        if (rc) break;
        if (!v.cells[KEYCELL_NAME].IsNull()) {
            keyName.Copy(v.cells[KEYCELL_NAME]);
            // The key must exist before its first segment can be added. An empty type reads 0,
            // which is Duplicate in the choice list.
            if ((rc = table->AddKey(keyName.Str(), static_cast<short>(WholeNumber(v.cells[KEYCELL_TYPE])))))
                break;
        }
        if (keyName.IsNull()) {
            rc = CheckFailed(nullptr, &page3, row, KEYCELL_NAME, "Key name can not be null.");
            break;
        }
        if (v.cells[KEYCELL_COLUMN].IsNull()) {
            rc = CheckFailed(nullptr, &page3, row, KEYCELL_COLUMN, "Key column name can not be null.");
            break;
        }
        rc = table->AddKeySegment(keyName.Str(), v.cells[KEYCELL_COLUMN].Str(),
                                  static_cast<short>(WholeNumber(v.cells[KEYCELL_DESCENDING])));
    }
    // A failure among the keys also takes back the columns, although they were built without
    // error, so both lists always belong together.
    if (rc) undo();
    return rc;
}

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------

bool KVTABLEDESIGNER::Changed() const { return page1.changed || page2.grid.IsModified() || page3.grid.IsModified(); }

// Clears the three flags that Changed looks at and the table's own. Called only after the table
// has been stored, so a failed save leaves the designer marked as changed.
void KVTABLEDESIGNER::Saved() {
    page1.changed = 0;
    page2.grid.SetModified(0);
    page3.grid.SetModified(0);
    table->SetChanged(0);
}

// A table without a record number has never been stored and needs a name first. Leaving the name
// dialog without storing also returns 0, so a caller that must know whether anything was stored
// has to look at Changed afterwards, as ViewData does.
long KVTABLEDESIGNER::Save() {
    if (table->GetRecNum() == 0) {
        long result = 0;
        return SaveAs(&result);
    }
    if (long rc = UpdateTable()) return rc;
    if (table->columns.Count() == 0) return SetErrorText("Table without any columns cannot be saved.");
    table->physicalName.SetNull();
    if (long rc = table->SaveAll()) return rc;
    Saved();
    return 0;
}

// Returns 0 both when the table was stored and when the user answered anything but Yes; result,
// which may be null, tells the two apart. It holds 0 if the dialog was never reached.
long KVTABLEDESIGNER::SaveAs(long* result) {
    long answer = 0;
    if (result) *result = 0;
    if (long rc = UpdateTable()) return rc;
    if (table->columns.Count() == 0) return SetErrorText("Table without any columns cannot be saved.");
    KVDATABASE* db = table->GetDatabase();
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    KVSTRING name(table->GetName());
    if (long rc = db->AskObjectName(OBJECT_TABLE, NAME_MODE_SAVEAS, DLG_OBJECTNAME_YESNO, name, &answer,
                                    table->GetName()))
        return rc;
    if (result) *result = answer;
    if (answer != MBID_YES) return 0;

    // Looks up which record, if any, already has the chosen name. Not finding one is no error and
    // leaves the position at 0. For a table stored as record 7, keeping its name gives 7 and
    // writes the same record again, while an unused name gives 0 and leads to a new record.
    KVSTRING record;
    long position = 0;
    long rc = db->FindObject(OBJECT_TABLE, name.Str(), record);
    if (rc == 0) rc = db->GetObjectPos(&position);
    else if (rc == ERR_END_OF_FILE) rc = ClearError();
    if (rc) return rc;
    if (position == 0 || position != table->GetRecNum()) {
        // Stored as a new record under the new name.
        if (table->GetRecNum() && table->designLocked) db->UnlockObject(table->GetRecNum());
        // The unlocking above needs the old record number, so it comes before the number is
        // cleared. With the number null the table counts as not yet stored.
        table->designLocked = 0;
        table->recordNumber.SetNull();
    }
    if ((rc = table->name.Copy(name))) return rc;
    table->physicalName.SetNull();
    if ((rc = table->SaveAll())) return rc;
    // The stored record is looked up once more, now with the design lock. designLocked is set only
    // after this has worked, because Close goes by it when it releases the record.
    if ((rc = db->FindObject(OBJECT_TABLE, name.Str(), record, 1, 0, DESIGN_LOCK_TIMEOUT))) return rc;
    table->designLocked = 1;
    Saved();
    if (frame && frame->hwnd) pm::SetWindowText(frame->hwnd, (std::string("Table: ") + name.Str()).c_str());
    return 0;
}

// ---------------------------------------------------------------------------
// Viewing and closing
// ---------------------------------------------------------------------------

void KVTABLEDESIGNER::ViewData() {
    // Committing first lets an edit still open in a cell count when Changed is asked.
    if (CommitGrids()) {
        ShowError("Error saving table.");
        return;
    }
    if (Changed()) {
        ULONG answer = ShowMessageF(MB_YESNO | MB_QUERY | MB_MOVEABLE, "Save",
                                    "You must save table '%s' before viewing it, do you want to save?", table->GetName());
        if (answer != MBID_YES) return;
        long rc = Save();
        // Backing out of the save is the user's choice and not a failure, so no message is shown.
        if (rc == ERR_CANCELED) {
            ClearError();
            return;
        }
        if (rc) {
            ShowError("Error saving table.");
            return;
        }
        if (Changed()) return;   // the name dialog was left without storing
    }
    // The viewer runs while the designer is still open, so if it fails the user is back where they
    // were. Only after it succeeds is the designer closed.
    KVDATABASE* db = table->GetDatabase();
    std::string name = table->GetName();
    long rc = g_viewer ? 0 : SetErrorText("Table datasheets are not available in this version.");
    if (rc == 0) rc = g_viewer(db, name.c_str());
    if (rc) {
        ShowError("Error viewing table data.");
        return;
    }
    // Nothing may follow this call, since Close deletes the table and this object with it.
    Close();
}

// Ends the designer without asking or saving. The table is kept in a local because the order is
// strict: windows first, then the lock while the table still knows its record and database, and
// the table last. After a call no member may be touched by any caller.
long KVTABLEDESIGNER::Close() {
    KVTABLE* t = table;
    DestroyWindows();
    if (t->GetRecNum() && t->designLocked && t->GetDatabase()) t->GetDatabase()->UnlockObject(t->GetRecNum());
    t->designLocked = 0;
    delete t;   // and with it this designer
    return 0;
}

// Returns 1 to keep the window open and 0 once the designer has closed, after which this object no
// longer exists. Answering No goes straight to Close and drops the edits.
MRESULT KVTABLEDESIGNER::OnClose() {
    if (CommitGrids()) {
        ShowError("Error saving table.");
        return MRESULT(1);
    }
    if (!Changed()) {
        Close();
        return 0;
    }
    ULONG answer =
        ShowMessageF(MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE, "Save", "Save table '%s'?", table->GetName());
    if (answer == MBID_CANCEL) return MRESULT(1);
    if (answer == MBID_YES) {
        if (table->GetRecNum()) {
            long rc = Save();
            if (rc && rc != ERR_CANCELED) {
                ShowError("Error saving table.");
                return MRESULT(1);
            }
            ClearError();
        } else {
            // A new table has to pass the name dialog. An error or a cancel there keeps the
            // designer open, whereas No in that dialog closes it without storing.
            long result = 0;
            long rc = SaveAs(&result);
            if (rc) {
                if (rc != ERR_CANCELED) ShowError("Error saving table.");
                ClearError();
                return MRESULT(1);
            }
            if (result == MBID_CANCEL) return MRESULT(1);
        }
    }
    Close();
    return 0;
}

// ---------------------------------------------------------------------------
// The designer's window procedure
// ---------------------------------------------------------------------------

MRESULT KVTABLEDESIGNER::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Any message to this window makes its table the active object. The search in openObjects
    // leaves out messages that come while the table is not registered as open, and the comparison
    // with activeObject keeps the call from being repeated for every message.
    if (application && application->openObjects.Find(table) && application->activeObject != table &&
        application->SetActiveObject(table))
        ShowError("Error setting active object.");
    switch (msg) {
    case WM_SIZE:
        // The first sizes may arrive before the notebook has been created.
        if (notebook.hwnd && notebook.SetPos(0, 0, pm::LoShort(mp2), pm::HiShort(mp2)))
            ShowError("Error resizing notebook in table design window.");
        return 0;
    case WM_ACTIVATE:
        // PM sets mp1 when the window is being activated and clears it when it loses activation,
        // so the window type is set only on the way in.
        if (mp1 && application && frame && application->SetWindowType(frame->hwnd, WINDOW_TABLEDESIGN))
            ShowError("Error setting window type.");
        if (application) {
            application->toolbar.SetToolCheck(CMD_DESIGNVIEW, 1);
            application->toolbar.SetToolCheck(CMD_SPREADSHEET, 0);
        }
        return 0;
    // The designer may have been deleted when OnClose returns, so its reply is passed on without
    // touching a member.
    case WM_CLOSE: return OnClose();
    case WM_CHAR: {
        // The pages are owned by the designer, so the keys their controls
        // leave come here: Alt+PageUp and Alt+PageDown turn the notebook,
        // which is how a keyboard user reaches the other pages.
        USHORT flags = pm::CharFlags(mp1);
        // The virtual key is valid only if its flag is set; otherwise 0 is used, which matches
        // neither key. Releases are ignored below, so one press turns one page.
        USHORT vk = (flags & KC_VIRTUALKEY) ? pm::CharVKey(mp2) : 0;
        if (notebook.hwnd && (flags & KC_ALT) && !(flags & KC_KEYUP) && (vk == VK_PAGEUP || vk == VK_PAGEDOWN))
            return pm::SendMsg(notebook.hwnd, msg, mp1, mp2);
        break;
    }
    case WM_CONTROL:
        // Turning the page, by tab or by key, moves the focus into the new page. For the Keys page
        // the column choices are rebuilt first, since names may have changed on the Columns page
        // in the meantime.
        if (pm::LoUShort(mp1) == notebook.id && pm::HiUShort(mp1) == BKN_PAGESELECTED) {
            const auto* notify = pm::PtrFromMP<PAGESELECTNOTIFY>(mp2);
            if (!notify) return 0;
            if (notify->ulPageIdNew == page1.pageId) page1.SetFocus();
            else if (notify->ulPageIdNew == page2.pageId) page2.grid.FocusEditor();
            else if (notify->ulPageIdNew == page3.pageId) {
                page3.RebuildChoices();
                page3.grid.FocusEditor();
            }
            ClearError();
            return 0;
        }
        break;
    case WM_COMMAND: {
        USHORT command = pm::LoUShort(mp1);
        switch (command) {
        // Takes the same way as closing the window itself, so the question about saving is asked
        // here too.
        case CMD_CLOSEOBJECT: return pm::SendMsg(hwnd, WM_CLOSE, 0, 0);
        case CMD_SAVE: {
            long rc = Save();
            if (rc == ERR_CANCELED) ClearError();
            else if (rc) ShowError("Error saving table.");
            return 0;
        }
        case CMD_SAVEAS: {
            long result = 0;
            long rc = SaveAs(&result);
            if (rc == ERR_CANCELED) ClearError();
            else if (rc) ShowError("Error saving table.");
            return 0;
        }
        // ViewData may end in Close, so return at once and use no member after it.
        case CMD_SPREADSHEET: ViewData(); return 0;
        default: break;
        }
        // Commands that concern the whole application go to the database window, and are dropped
        // if there is none.
        if (IsApplicationCommand(command)) {
            KVDATABASE* db = table->GetDatabase();
            if (db && db->dbWindow.hwnd) return pm::SendMsg(db->dbWindow.hwnd, msg, mp1, mp2);
            return 0;
        }
        // Whatever is left is meant for the page on top: the grid pages pass it on to their grid,
        // and the Table page uses it to move between its controls. If no page can be found the
        // command is dropped without an error.
        unsigned long top = 0;
        HWND page = 0;
        if (notebook.QueryPageId(BKA_TOP, top, 0) == 0 && notebook.QueryPageWindow(top, page) == 0)
            return pm::SendMsg(page, msg, mp1, mp2);
        ClearError();
        return 0;
    }
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}
