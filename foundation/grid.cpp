// The editable grid: its model, the editors laid over the current cell,
// their keys, the commands and the owner protocol.  Layer: foundation; calls
// platform/pm and platform/gpi.  The panes, painting, mouse, scrolling, row
// moves and the clipboard are in gridpane.cpp.
//
// Sections: columns and rows; window creation and destruction; the current
// cell and its editor; committing; inserting and deleting rows; selection;
// the editors' keys (EntryProc); commands; the window procedure.
#include "foundation/grid.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/appbase.h"
#include "foundation/button.h"
#include "foundation/combobox.h"
#include "foundation/commands.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/button.h"
#include "platform/pm/combobox.h"
#include "platform/pm/controls.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"

namespace {

constexpr const char* kGridFont = "8.Helv";

// Number of characters of a UTF-8 text (selection positions count them).
long CharCount(const char* text) {
    long n = 0;
    for (const char* p = text; p && *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}

// Shows text in an error box followed by the recorded error (ShowError, which
// clears it), then records that error again, so that the caller that gets
// code still finds why.
long ShowKeepingError(long code, const char* text) {
    std::string message = GetErrorText();
    ShowError("%s", text);
    if (code == ERROR_FREE_MESSAGE)
        SetErrorText("%s", message.c_str());
    else
        KV_SETERROR(code);
    return code;
}

// A new row of count empty cells, or null when memory runs out.
KVGRIDROW* NewRow(long count) {
    auto* row = new (std::nothrow) KVGRIDROW(count);
    if (row && count > 0 && !row->cells) {
        delete row;
        return nullptr;
    }
    return row;
}

} // namespace

// ---- Columns and rows ------------------------------------------------------------------------

KVGRIDCOL::~KVGRIDCOL() { delete editor; }

KVGRIDROW::KVGRIDROW(long count) {
    if (count <= 0) return;
    cells = new (std::nothrow) KVSTRING[count];
    cellCount = cells ? count : 0;
}

KVGRIDROW::~KVGRIDROW() { delete[] cells; }

bool KVGRIDROW::IsEmpty() const {
    for (long i = 0; i < cellCount; ++i)
        if (!cells[i].IsNull()) return false;
    return true;
}

KVGRID::KVGRID() {
    rowsPane.grid = this;
    attrPane.grid = this;
}

KVGRID::~KVGRID() {
    // An operation below on the stack (the owner deletes the grid in reply
    // to it) stops without touching this object again.
    EndWatches(true);
    // Destroyed here, so that WM_DESTROY still reaches this class.
    Destroy();
    OnDestroy();
    retiredEditors.Clear();
}

long KVGRID::AddColumn(const char* title, long maxLength, long allowEmpty, long drawFlags,
                       const char* choices, long listColumns, long boundColumn, long limitToList,
                       long width, long editorKind, long attributePane, long visible,
                       const char* description, KVGRIDVALIDATOR validator) {
    auto* column = new (std::nothrow) KVGRIDCOL;
    if (!column) return KV_SETERROR(ERR_NO_MEMORY);
    long rc = column->title.Str(title);
    if (rc == 0) rc = column->choices.Str(choices);
    if (rc == 0) rc = column->description.Str(description);
    if (rc == 0 && !columns.Add(column)) rc = KV_SETERROR(ERR_NO_MEMORY);
    if (rc != 0) {
        delete column;
        return rc;
    }
    column->maxLength = maxLength;
    column->allowEmpty = allowEmpty;
    column->drawFlags = drawFlags;
    column->listColumns = listColumns;
    column->boundColumn = boundColumn;
    column->limitToList = limitToList;
    column->width = width;
    column->editorKind = editorKind;
    column->attributePane = attributePane;
    column->visible = visible;
    column->validator = validator;
    return 0;
}

long KVGRID::AddRow(KVSTRING* const* values, long count, long data) {
    long columnCount = columns.Count();
    auto* row = NewRow(columnCount);
    if (!row) return KV_SETERROR(ERR_NO_MEMORY);
    for (long i = 0; i < count && i < columnCount; ++i) {
        if (!values[i]) continue;
        if (long rc = row->cells[i].Str(values[i]->Str())) {
            delete row;
            return rc;
        }
    }
    row->data = data;
    if (!rows.Add(row)) {
        delete row;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    return 0;
}

long KVGRID::GetRow(long row, KVSTRING* const* values, long count, long* data) {
    KVGRIDROW* r = Row(row);
    if (!r) return KV_SETERROR(ERR_END_OF_FILE);
    for (long i = 0; i < count; ++i) {
        if (!values[i]) continue;
        const char* text = i < r->cellCount ? r->cells[i].Str() : "";
        if (long rc = values[i]->Str(text)) return rc;
    }
    if (data) *data = r->data;
    return 0;
}

long KVGRID::SetRowData(long row, long data) {
    KVGRIDROW* r = Row(row);
    if (!r) return KV_SETERROR(ERR_END_OF_FILE);
    r->data = data;
    return 0;
}

long KVGRID::GetCell(long row, long column, KVSTRING& out) {
    KVGRIDROW* r = Row(row);
    if (!r || column < 0 || column >= r->cellCount) {
        out.SetNull();
        return 0;
    }
    return out.Str(r->cells[column].Str());
}

long KVGRID::SetCell(long row, long column, const char* text) {
    KVGRIDROW* r = Row(row);
    if (!r || column < 0 || column >= r->cellCount) return 0;
    return r->cells[column].Str(text);
}

long KVGRID::IsRowSelected(long row) const {
    KVGRIDROW* r = Row(row);
    return r ? r->selected : 0;
}

long KVGRID::AnyRowSelected() const {
    for (KVGLISTITEM* n = rows.First(); n; n = n->next)
        if (KVLIST<KVGRIDROW>::DataOf(n)->selected) return 1;
    return 0;
}

bool KVGRID::RemovableEmptyRow(KVGLISTITEM* n, long index) const {
    // A row being typed into is not empty, whatever its cells still hold.
    return KVLIST<KVGRIDROW>::DataOf(n)->IsEmpty() && !(editorChanged && index == currentRow);
}

void KVGRID::AfterEmptyRowsRemoved(long removedAbove, bool currentRemoved) {
    currentRow -= removedAbove;
    if (!currentRemoved) return;
    // The row that takes the current row's place is what the editor shows.
    currentRow = std::clamp(currentRow, 0L, std::max(rows.Count() - 1, 0L));
    LoadEditor();
}

long KVGRID::RemoveEmptyRows() {
    long index = 0, removedAbove = 0;
    bool currentRemoved = false;
    for (KVGLISTITEM* n = rows.First(); n; ++index) {
        KVGLISTITEM* next = n->next;
        if (RemovableEmptyRow(n, index)) {
            if (index < currentRow) ++removedAbove;
            if (index == currentRow) currentRemoved = true;
            rows.Delete(n);
        }
        n = next;
    }
    AfterEmptyRowsRemoved(removedAbove, currentRemoved);
    return 0;
}

long KVGRID::RemoveTrailingEmptyRows() {
    long index = rows.Count() - 1;
    bool currentRemoved = false;
    for (KVGLISTITEM* n = rows.Last(); n && RemovableEmptyRow(n, index); --index) {
        KVGLISTITEM* prev = n->prev;
        if (index == currentRow) currentRemoved = true;
        rows.Delete(n);
        n = prev;
    }
    AfterEmptyRowsRemoved(0, currentRemoved || currentRow > index);
    return 0;
}

KVGRIDCOL* KVGRID::FindColumn(const char* title, long* index) const {
    long i = 0;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next, ++i) {
        KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
        if (c->title.IComp(title) == 0) {
            if (index) *index = i;
            return c;
        }
    }
    return nullptr;
}

long KVGRID::SetColumnChoices(const char* title, const char* newChoices) {
    KVGRIDCOL* c = FindColumn(title);
    if (!c) return SetErrorText("The grid has no column '%s'.", title ? title : "");
    if (long rc = c->choices.Str(newChoices)) return rc;
    if (c->editorKind != GRID_EDITOR_COMBOBOX || !c->editor || !c->editor->hwnd) return 0;
    return static_cast<KVCOMBOBOX*>(c->editor)->SetList(c->choices.Str());
}

long KVGRID::ShowColumn(const char* title, long flag) {
    KVGRIDCOL* c = FindColumn(title);
    long visible = flag ? 1 : 0;
    if (!c || c->visible == visible) return 0;
    c->visible = visible;
    if (!hwnd) return 0;
    LayoutColumns();
    PlaceEditor();
    KVWINDOW& pane = c->attributePane ? static_cast<KVWINDOW&>(attrPane) : static_cast<KVWINDOW&>(rowsPane);
    pane.Invalidate();
    return 0;
}

KVGRIDCOL* KVGRID::ColumnOfEditor(HWND window) const {
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
        if (window != 0 && EditorWindow(c) == window) return c;
    }
    return nullptr;
}

HWND KVGRID::EditorWindow(const KVGRIDCOL* column) {
    if (!column || !column->editor) return 0;
    if (column->editorKind == GRID_EDITOR_COMBOBOX) return static_cast<KVCOMBOBOX*>(column->editor)->entry.hwnd;
    return column->editor->hwnd;
}

long KVGRID::FirstVisibleColumn(bool attrPaneColumns) const {
    long i = 0;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next, ++i) {
        KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
        if (attrPaneColumns ? InAttrPane(c) : InRowsPane(c)) return i;
    }
    return -1;
}

long KVGRID::LastVisibleColumn(bool attrPaneColumns) const {
    long found = -1, i = 0;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next, ++i) {
        KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
        if (attrPaneColumns ? InAttrPane(c) : InRowsPane(c)) found = i;
    }
    return found;
}

void KVGRID::EndWatches(bool forget) {
    for (Watch* w = watches; w; w = w->outer) {
        w->alive = false;
        if (forget) w->grid = nullptr;
    }
    if (forget) watches = nullptr;
}

MRESULT KVGRID::Notify(ULONG msg, long mp1, long mp2) {
    HWND owner = pm::QueryWindow(hwnd, QW_OWNER);
    pm::DiscardLastError();
    if (!owner) return 0;
    return pm::SendMsg(owner, msg, pm::MPFromLong(mp1), pm::MPFromLong(mp2));
}

// ---- Window creation and destruction ------------------------------------------------------

long KVGRID::MeasureRowHeight() {
    HPS hps;
    if (long rc = GetPS(&hps)) return rc;
    pm::SetControlFont(hwnd, hps);
    FONTMETRICS metrics{};
    long rc = gpi::QueryFontMetrics(hps, &metrics) == 0 ? 0 : KV_SETPMERROR();
    if (rc == 0) {
        rowHeight = metrics.lMaxBaselineExt + 4;
        attrNameWidth = MeasureAttrNames(hps);
    }
    long released = ReleasePS(hps);
    return rc != 0 ? rc : released;
}

long KVGRID::OnCreate() {
    retiredEditors.Clear();   // the windows of an earlier grid are gone
    modified = 0;
    currentColumn = 0;
    currentRow = 0;
    lastRowsColumn = 0;
    editorChanged = 0;
    placePending = 1;
    rowsPane.grid = this;
    rowsPane.topRow = 0;
    rowsPane.EndTracking();
    attrPane.grid = this;
    if (long rc = SetPresParam(PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(kGridFont) + 1), kGridFont))
        return rc;
    if (long rc = MeasureRowHeight()) return rc;
    ULONG paneStyle = WS_VISIBLE | WS_CLIPCHILDREN;
    if (long rc = rowsPane.CreateChild(hwnd, nullptr, paneStyle, 0, 0, 0, 0, 0, hwnd)) return rc;
    if (long rc = attrPane.CreateChild(hwnd, nullptr, paneStyle, 0, 0, 0, 0, 0, hwnd)) return rc;
    if (long rc = scrollBar.Create(hwnd, WC_SCROLLBAR, nullptr, WS_VISIBLE | SBS_VERT | SBS_AUTOTRACK,
                                   0, 0, 0, 0, 0, hwnd))
        return rc;
    // The current column starts at the first visible one.
    long first = 0;
    for (KVGLISTITEM* n = columns.First(); n && !KVLIST<KVGRIDCOL>::DataOf(n)->visible; n = n->next)
        ++first;
    currentColumn = first < columns.Count() ? first : 0;
    lastRowsColumn = currentColumn;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next)
        if (long rc = CreateEditor(KVLIST<KVGRIDCOL>::DataOf(n))) return rc;
    return LoadEditor();
}

long KVGRID::CreateEditor(KVGRIDCOL* column) {
    HWND parent = column->attributePane ? attrPane.hwnd : rowsPane.hwnd;
    delete column->editor;
    column->editor = nullptr;
    LONG background = CLR_WHITE;
    long rc = 0;
    switch (column->editorKind) {
    case GRID_EDITOR_ENTRY:
        column->editor = new (std::nothrow) KVWINDOW;
        if (!column->editor) return KV_SETERROR(ERR_NO_MEMORY);
        rc = column->editor->Create(parent, WC_ENTRYFIELD, "", ES_AUTOSCROLL, 0, 0, 0, 0, 0, hwnd);
        // A limit of 0 would refuse every key; such a column keeps the
        // field's own limit.
        if (rc == 0 && column->maxLength > 0)
            column->editor->SendMsg(EM_SETTEXTLIMIT, pm::MPFromLong(column->maxLength), 0);
        if (rc == 0) rc = column->editor->SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof background, &background);
        break;
    case GRID_EDITOR_CHECKBOX:
        // The window system's own check box, read and set through its
        // messages; the object only binds it.
        column->editor = new (std::nothrow) KVCHECKBOX;
        if (!column->editor) return KV_SETERROR(ERR_NO_MEMORY);
        rc = column->editor->Create(parent, WC_BUTTON, "", BS_AUTOCHECKBOX, 0, 0, 0, 0, 0, hwnd);
        break;
    case GRID_EDITOR_COMBOBOX: {
        auto* combo = new (std::nothrow) KVCOMBOBOX;
        if (!combo) return KV_SETERROR(ERR_NO_MEMORY);
        column->editor = combo;
        combo->list.rowSourceType = KVLB_SOURCE_VALUES;
        combo->list.columnCount = std::max(column->listColumns, 1L);
        combo->list.boundColumn = column->boundColumn;
        combo->listRows = 4;
        combo->borderStyle = BORDER_NONE;
        combo->transparent = 0;
        // A limited column stores the chosen row's value, never a prefix
        // typed towards it.
        combo->limitToList = column->limitToList;
        rc = combo->Create(parent, nullptr, "", WS_VISIBLE, 0, 0, 0, 0, 0, hwnd);
        if (rc == 0 && column->maxLength > 0) combo->SendMsg(EM_SETTEXTLIMIT, pm::MPFromLong(column->maxLength), 0);
        if (rc == 0) rc = combo->SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof background, &background);
        if (rc == 0) rc = combo->SetList(column->choices.Str());
        break;
    }
    default:
        return SetErrorText("Column '%s' has an unknown kind of editor (%ld).", column->title.Str(),
                            column->editorKind);
    }
    if (rc != 0) return rc;
    column->editor->ownerObject = this;
    pm::DiscardLastError();
    column->oldEditorProc = pm::SubclassWindow(EditorWindow(column), EntryProc);
    if (column->oldEditorProc) return 0;
    if (long rc = KV_SETPMERROR()) return rc;
    return SetErrorText("The editor of column '%s' cannot be subclassed.", column->title.Str());
}

void KVGRID::OnDestroy() {
    // The editor windows are destroyed after the grid's own WM_DESTROY, with
    // the panes: each gets its procedure back now, and its object is kept
    // (retired) until the window is surely gone, so that no message of the
    // editor's last moments finds a deleted object.
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVGRIDCOL* c = KVLIST<KVGRIDCOL>::DataOf(n);
        if (!c->editor) continue;
        HWND window = EditorWindow(c);
        if (window && c->oldEditorProc && pm::IsWindow(window)) pm::SubclassWindow(window, c->oldEditorProc);
        pm::DiscardLastError();
        if (!retiredEditors.Add(c->editor)) delete c->editor;
        c->editor = nullptr;
    }
    columns.Clear();
    rows.Clear();
    // A drag the destruction cut short ends with it: its column is gone.
    rowsPane.EndTracking();
    EndWatches(false);
}

// ---- The current cell and its editor ---------------------------------------------------------

MRESULT KVGRID::SendToEditor(ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND editor = EditorWindow(CurrentColumn());
    return editor ? pm::SendMsg(editor, msg, mp1, mp2) : 0;
}

long KVGRID::LoadEditor() {
    KVGRIDCOL* c = CurrentColumn();
    if (!c || !c->editor || !c->editor->hwnd) return 0;
    KVSTRING text;
    if (long rc = GetCell(currentRow, currentColumn, text)) return rc;
    loadingEditor = 1;
    long rc = 0;
    if (c->editorKind == GRID_EDITOR_CHECKBOX) {
        c->editor->SendMsg(BM_SETCHECK, std::atol(text.Str()) != 0 ? 1 : 0, 0);
    } else {
        rc = c->editor->SetText(text.Str());
        // The whole text the editor shows is selected: a combo box of label
        // and value pairs shows the label, not the stored value.
        if (rc == 0) {
            std::string shown = pm::WindowText(EditorWindow(c));
            SendToEditor(EM_SETSEL, pm::MPFromShorts(0, static_cast<int>(CharCount(shown.c_str()))));
        }
    }
    loadingEditor = 0;
    return rc;
}

long KVGRID::PlaceEditor() {
    KVGRIDCOL* c = CurrentColumn();
    if (!c || !c->editor || !c->editor->hwnd) return 0;
    long h = rowHeight;
    bool check = c->editorKind == GRID_EDITOR_CHECKBOX;
    bool selected = AnyRowSelected() != 0;
    long x, y, cx, cy;
    bool show;
    if (!c->attributePane) {
        x = c->x + 2;
        y = h + (currentRow - rowsPane.topRow) * h;
        cx = c->width - 3;
        cy = h - 2;
        if (check) {
            x = c->x + c->width / 2 - 8;
            y += 1;
            cx = 16;
        }
        show = currentRow >= rowsPane.topRow && !selected;
    } else {
        long k = 0;
        for (KVGLISTITEM* n = columns.First(); n && KVLIST<KVGRIDCOL>::DataOf(n) != c; n = n->next)
            if (InAttrPane(KVLIST<KVGRIDCOL>::DataOf(n))) ++k;
        x = attrNameWidth + 2;
        y = h / 2 + k * h;
        cx = c->width - 3;
        cy = h - 2;
        if (check) {
            x = attrNameWidth + c->width / 2 - 8;
            cx = 16;
        }
        show = !selected;
    }
    // A hidden column has no place to show its editor in.
    if (!c->visible) show = false;
    if (long rc = c->editor->PlaceAt(x, y, std::max(cx, 0L), std::max(cy, 0L))) return rc;
    if (c->editorKind == GRID_EDITOR_COMBOBOX) {
        // One width, the editor's less 3 pixels in inches: the list shows
        // the label of each choice row and hides the rest.
        long resolution = appBase ? appBase->resolution[0] : KV_DEFAULT_RESOLUTION;
        long hundredths = static_cast<long>(std::max(cx - 3, 0L) * 100.0 / resolution + 0.5);
        char widths[32];
        std::snprintf(widths, sizeof widths, "%ld.%02ld", hundredths / 100, hundredths % 100);
        auto* combo = static_cast<KVCOMBOBOX*>(c->editor);
        if (combo->list.columnWidths.Comp(widths) != 0) combo->list.columnWidths = widths;
    }
    return show ? c->editor->Show() : c->editor->Hide();
}

long KVGRID::FocusEditor() {
    // A combo box's entry field takes the focus itself (the combo box would
    // hand it on only once its posted message arrives).
    HWND editor = EditorWindow(CurrentColumn());
    if (!editor) return 0;
    pm::DiscardLastError();
    if (pm::SetFocus(editor)) return 0;
    return KV_SETPMERROR();
}

void KVGRID::HideEditors() {
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVWINDOW* editor = KVLIST<KVGRIDCOL>::DataOf(n)->editor;
        if (editor && editor->hwnd) editor->Hide();
    }
}

long KVGRID::SetCurrentCell(long row, long column) {
    Watch watch(this);
    if (CommitEdit() != 0 || !watch.Alive()) return 0;
    long columnCount = columns.Count(), rowCount = rows.Count();
    column = std::clamp(column, 0L, std::max(columnCount - 1, 0L));
    row = std::clamp(row, 0L, std::max(rowCount - 1, 0L));
    long oldRow = currentRow;
    HideEditors();
    pm::SetFocus(hwnd);
    currentRow = row;
    currentColumn = column;
    ScrollIntoView(row);
    if (!watch.Alive()) return 0;
    PlaceEditor();
    Notify(GRIDN_CELLCHANGE, currentRow, currentColumn);
    if (!watch.Alive()) return 0;
    if (row != oldRow) attrPane.Invalidate();
    LoadEditor();
    KVGRIDCOL* c = CurrentColumn();
    if (c && c->editorKind == GRID_EDITOR_COMBOBOX && c->editor && c->editor->hwnd)
        c->editor->SendMsg(CBM_SHOWLIST, FALSE, 0);
    FocusEditor();
    editorChanged = 0;
    if (c && !c->attributePane) lastRowsColumn = currentColumn;
    if (row != oldRow) {
        RepaintRow(oldRow);
        RepaintRow(row);
    }
    return 0;
}

// ---- Committing -------------------------------------------------------------------------------

long KVGRID::CommitEdit() {
    KVGRIDROW* row = Row(currentRow);
    KVGRIDCOL* c = CurrentColumn();
    if (!editorChanged || !row || !c || !c->editor || currentColumn >= row->cellCount) return 0;
    if (long rc = FillEmptyRows()) return rc;
    KVSTRING value;
    if (c->editorKind == GRID_EDITOR_CHECKBOX) {
        MRESULT checked = 0;
        c->editor->SendMsg(BM_QUERYCHECK, 0, 0, &checked);
        value = checked ? "1" : "0";
    } else if (long rc = c->editor->GetText(value)) {
        return rc;
    }
    if (value.IsNull()) {
        if (!c->allowEmpty) {
            ShowError("'%s' can not be null.", c->title.Str());
            return KV_SETERROR(ERR_INVALID_DATA_VALUE);
        }
    } else {
        long selected = 0;
        if (c->editorKind == GRID_EDITOR_COMBOBOX && c->limitToList)
            static_cast<KVCOMBOBOX*>(c->editor)->list.GetNextSelected(0, &selected);
        if (c->editorKind == GRID_EDITOR_COMBOBOX && c->limitToList && selected == 0) {
            ShowError("'%s' must match one of the values in the list.", c->title.Str());
            return KV_SETERROR(ERR_INVALID_DATA_VALUE);
        }
        if (c->validator)
            if (long rc = c->validator(value)) return ShowKeepingError(rc, "Invalid data value");
    }
    long column = currentColumn;
    KVSTRING& cell = row->cells[column];
    if (cell.Comp(value.Str()) != 0) {
        KVSTRING old(cell);
        if (long rc = cell.Str(value.Str())) return rc;
        Watch watch(this);
        MRESULT refused = Notify(GRIDN_CELLCOMMIT, currentRow, column);
        // The value is stored; a grid gone meanwhile has nothing left to do.
        if (!watch.Alive()) return 0;
        if (refused != 0) {
            // The owner may have changed the rows while it answered: the old
            // text goes back into the committed row wherever it now is, and
            // nowhere when the row is gone.
            if (KVGLISTITEM* n = rows.Find(row)) KVLIST<KVGRIDROW>::DataOf(n)->cells[column].Str(old.Str());
            LoadEditor();
        }
    }
    editorChanged = 0;
    return 0;
}

// ---- Inserting and deleting rows -----------------------------------------------------------

long KVGRID::InsertRowAt(long index) {
    auto* row = NewRow(columns.Count());
    if (!row) return KV_SETERROR(ERR_NO_MEMORY);
    // InsertBefore without a node appends.
    if (!rows.InsertBefore(rows.Item(index), row)) {
        delete row;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    if (index <= currentRow) ++currentRow;
    modified = 1;
    if (rowsPane.hwnd) rowsPane.Invalidate();
    return 0;
}

long KVGRID::InsertRow() {
    long index = currentRow, i = 0;
    for (KVGLISTITEM* n = rows.First(); n; n = n->next, ++i)
        if (KVLIST<KVGRIDROW>::DataOf(n)->selected) {
            index = i;
            break;
        }
    return InsertRowAt(index);
}

long KVGRID::DeleteSelectedRows() {
    Watch watch(this);
    KVGRIDROW* current = Row(currentRow);
    if (!AnyRowSelected() && current) current->selected = 1;
    // A pending edit never outlives its row, nor lands in another: the edit
    // of a row that stays unselected is committed first, before any index
    // moves under it; that of a selected row waits for the owner's answer,
    // and is dropped when the row goes (the editor reloads whatever row
    // takes its place) or committed into it when the owner keeps it.
    bool heldEdit = false;
    if (editorChanged) {
        if (current && current->selected) {
            heldEdit = true;
            editorChanged = 0;
        } else if (long rc = CommitEdit()) {
            return rc;
        }
        if (!watch.Alive()) return 0;
    }
    // Each row is found by its index afresh after the owner's answer, as the
    // owner may change the rows (or destroy the grid) while it answers; the
    // current row's index follows it as rows above it go, before anything
    // can commit.
    bool currentGone = false;
    long index = 0;
    while (KVGRIDROW* r = Row(index)) {
        if (!r->selected) {
            ++index;
            continue;
        }
        MRESULT keep = Notify(GRIDN_QUERYDELETEROW, index, 0);
        if (!watch.Alive()) return 0;
        if (keep != 0) {
            ++index;
            continue;
        }
        // Rows that moved under the question: ask about the one there now.
        if (Row(index) != r) continue;
        rows.Delete(rows.Item(index));
        if (index < currentRow)
            --currentRow;
        else if (index == currentRow)
            currentGone = true;   // the row after it takes its index
        modified = 1;
        if (rowsPane.hwnd) rowsPane.Invalidate();
        if (attrPane.hwnd) attrPane.Invalidate();   // the current row may be another now
    }
    if (heldEdit && !currentGone) editorChanged = 1;
    if (long rc = FillEmptyRows()) return rc;
    return SetCurrentCell(currentRow, currentColumn);
}

long KVGRID::FillEmptyRows() {
    if (rowHeight <= 0) return 0;
    long needed = PaneHeight() / rowHeight;
    long trailing = 0;
    for (KVGLISTITEM* n = rows.Last(); n && KVLIST<KVGRIDROW>::DataOf(n)->IsEmpty(); n = n->prev)
        ++trailing;
    long columnCount = columns.Count();
    for (; trailing < needed; ++trailing) {
        auto* row = NewRow(columnCount);
        if (!row || !rows.Add(row)) {
            delete row;
            return KV_SETERROR(ERR_NO_MEMORY);
        }
    }
    return 0;
}

// ---- Selection --------------------------------------------------------------------------------

void KVGRID::ClearRowSelection() {
    long i = 0;
    for (KVGLISTITEM* n = rows.First(); n; n = n->next, ++i) {
        KVGRIDROW* r = KVLIST<KVGRIDROW>::DataOf(n);
        if (!r->selected) continue;
        r->selected = 0;
        RepaintRow(i);
    }
}

long KVGRID::SelectRowRange(long a, long b) {
    long lo = std::min(a, b), hi = std::max(a, b), i = 0;
    for (KVGLISTITEM* n = rows.First(); n; n = n->next, ++i) {
        KVGRIDROW* r = KVLIST<KVGRIDROW>::DataOf(n);
        long want = i >= lo && i <= hi ? 1 : 0;
        if (r->selected == want) continue;
        r->selected = want;
        RepaintRow(i);
    }
    return 0;
}

// ---- The editors' keys ---------------------------------------------------------------------------

namespace {

// The command a key of an editor stands for in its pane; 0 for none.
USHORT KeyCommand(USHORT vk, USHORT mods, bool attrPane) {
    if (vk == VK_F1 + 1) return KVCMD_SWITCHPANE;   // F2, with any modifiers
    if (attrPane) {
        if (mods != 0) return 0;
        if (vk == VK_UP) return KVCMD_PREVIOUS;
        if (vk == VK_DOWN) return KVCMD_NEXT;
        return 0;
    }
    if (mods == 0) {
        switch (vk) {
        case VK_NEWLINE:
        case VK_ENTER:
        case VK_RIGHT: return KVCMD_NEXT;
        case VK_LEFT: return KVCMD_PREVIOUS;
        case VK_UP: return KVCMD_UP;
        case VK_DOWN: return KVCMD_DOWN;
        case VK_PAGEUP: return KVCMD_PAGEUP;
        case VK_PAGEDOWN: return KVCMD_PAGEDOWN;
        default: return 0;
        }
    }
    if (mods == KC_CTRL) {
        switch (vk) {
        case VK_PAGEUP: return KVCMD_FIRSTROW;
        case VK_PAGEDOWN: return KVCMD_LASTROW;
        case VK_HOME: return KVCMD_FIRSTCOLUMN;
        case VK_END: return KVCMD_LASTCOLUMN;
        default: return 0;
        }
    }
    return 0;
}

} // namespace

MRESULT KVGRID::EntryProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The editor's object points at the grid; a combo box's entry field
    // points at its combo box, and that at the grid.
    KVWINDOW* object = WindowFromHandle(window);
    KVWINDOW* back = object ? object->ownerObject : nullptr;
    auto* grid = dynamic_cast<KVGRID*>(back);
    if (!grid && back) grid = dynamic_cast<KVGRID*>(back->ownerObject);
    KVGRIDCOL* column = grid ? grid->ColumnOfEditor(window) : nullptr;
    if (!column || !column->oldEditorProc) {
        ShowError("Internal error: could not find control with window handle.");
        return 1;
    }
    USHORT flags = pm::CharFlags(mp1);
    if (msg != WM_CHAR || (flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY))
        return column->oldEditorProc(window, msg, mp1, mp2);
    USHORT vk = pm::CharVKey(mp2);
    USHORT mods = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
    bool may;
    if (column->editorKind == GRID_EDITOR_CHECKBOX || vk == VK_NEWLINE || vk == VK_ENTER || vk == VK_HOME ||
        vk == VK_END || vk == VK_F1 + 1) {
        may = true;
    } else if (vk == VK_LEFT || vk == VK_RIGHT) {
        // Only from the edge of the text, or with all of it selected, do the
        // arrows leave the cell; inside it they move the caret.
        MRESULT sel = pm::SendMsg(window, EM_QUERYSEL, 0, 0);
        long first = pm::LoUShort(sel), end = pm::HiUShort(sel);
        long length = CharCount(pm::WindowText(window).c_str());
        bool whole = first == 0 && end == length;
        may = whole || (vk == VK_LEFT ? end == 0 : first == length);
    } else {
        // With a combo box's list dropped, the other keys move in the list.
        may = column->editorKind != GRID_EDITOR_COMBOBOX ||
              pm::SendMsg(column->editor->hwnd, CBM_ISLISTSHOWING, 0, 0) == 0;
    }
    USHORT command = may ? KeyCommand(vk, mods, column->attributePane != 0) : 0;
    if (command == 0) return column->oldEditorProc(window, msg, mp1, mp2);
    grid->SendMsg(WM_COMMAND, command, pm::MPFromShorts(CMDSRC_OTHER, 0));
    return 1;
}

// ---- Commands ------------------------------------------------------------------------------------

void KVGRID::NextColumn() {
    KVGRIDCOL* c = CurrentColumn();
    bool attr = c && c->attributePane;
    long count = columns.Count();
    for (long i = currentColumn + 1; i < count; ++i) {
        KVGRIDCOL* next = Column(i);
        if (attr ? InAttrPane(next) : InRowsPane(next)) {
            SetCurrentCell(currentRow, i);
            return;
        }
    }
    if (attr || currentRow + 1 >= rows.Count()) return;
    long first = FirstVisibleColumn(false);
    if (first >= 0) SetCurrentCell(currentRow + 1, first);
}

void KVGRID::PreviousColumn() {
    KVGRIDCOL* c = CurrentColumn();
    bool attr = c && c->attributePane;
    for (long i = currentColumn - 1; i >= 0; --i) {
        KVGRIDCOL* previous = Column(i);
        if (attr ? InAttrPane(previous) : InRowsPane(previous)) {
            SetCurrentCell(currentRow, i);
            return;
        }
    }
    if (attr || currentRow <= 0) return;
    long last = LastVisibleColumn(false);
    if (last >= 0) SetCurrentCell(currentRow - 1, last);
}

void KVGRID::SwitchPane() {
    KVGRIDCOL* c = CurrentColumn();
    if (c && c->attributePane) {
        SetCurrentCell(currentRow, lastRowsColumn);
        return;
    }
    long first = FirstVisibleColumn(true);
    if (first >= 0) SetCurrentCell(currentRow, first);
}

MRESULT KVGRID::OnCommand(USHORT command) {
    switch (command) {
    case KVCMD_CUT:
        if (AnyRowSelected() && !rowTypeName.IsNull())
            CopyRows(true);
        else
            SendToEditor(EM_CUT);
        return 0;
    case KVCMD_COPY:
        if (AnyRowSelected() && !rowTypeName.IsNull())
            CopyRows(false);
        else
            SendToEditor(EM_COPY);
        return 0;
    case KVCMD_PASTE: PasteRows(); return 0;
    case KVCMD_DELETE:
    case KVCMD_DELETEROW:
        // A refusal has been shown already.
        if (DeleteSelectedRows() != 0 || GetErrorCode() != 0) ClearError();
        return 0;
    case KVCMD_UNDO:
        if (LoadEditor() != 0) ShowError("Error restoring value.");
        editorChanged = 0;
        return 0;
    case KVCMD_SELECTALL: {
        // As every row operation, Select All commits the edit first, so that
        // a Cut or Copy after it carries what was typed; a refused value has
        // shown its box and selects nothing.
        Watch watch(this);
        if (CommitEdit() != 0) {
            ClearError();
            return 0;
        }
        if (!watch.Alive()) return 0;
        for (KVGLISTITEM* n = rows.First(); n; n = n->next) KVLIST<KVGRIDROW>::DataOf(n)->selected = 1;
        if (rowsPane.Invalidate() != 0) ShowError("Error selecting all rows.");
        return 0;
    }
    case KVCMD_INSERTROW:
        if (InsertRow() != 0) ShowError("Error inserting new row.");
        return 0;
    default: break;
    }
    long last = rows.Count() - 1;
    Watch watch(this);
    switch (command) {
    case KVCMD_NEXT: ClearRowSelection(); NextColumn(); break;
    case KVCMD_PREVIOUS: ClearRowSelection(); PreviousColumn(); break;
    case KVCMD_UP:
        ClearRowSelection();
        if (currentRow > 0) SetCurrentCell(currentRow - 1, currentColumn);
        break;
    case KVCMD_DOWN:
        ClearRowSelection();
        if (currentRow < last) SetCurrentCell(currentRow + 1, currentColumn);
        break;
    case KVCMD_FIRSTROW: ClearRowSelection(); SetCurrentCell(0, currentColumn); break;
    case KVCMD_LASTROW: ClearRowSelection(); SetCurrentCell(last, currentColumn); break;
    case KVCMD_FIRSTCOLUMN: {
        ClearRowSelection();
        long first = FirstVisibleColumn(false);
        if (first >= 0 && first != currentColumn) SetCurrentCell(currentRow, first);
        break;
    }
    case KVCMD_LASTCOLUMN: {
        ClearRowSelection();
        long lastColumn = LastVisibleColumn(false);
        if (lastColumn >= 0) SetCurrentCell(currentRow, lastColumn);
        break;
    }
    case KVCMD_PAGEUP:
        ClearRowSelection();
        if (currentRow != 0) {
            long n = PageRows();
            ScrollRowsTo(rowsPane.topRow - n);
            if (!watch.Alive()) return 0;
            SetCurrentCell(currentRow - n, currentColumn);
        }
        break;
    case KVCMD_PAGEDOWN:
        ClearRowSelection();
        if (currentRow != last) {
            long n = PageRows();
            ScrollRowsTo(rowsPane.topRow + n);
            if (!watch.Alive()) return 0;
            SetCurrentCell(currentRow + n, currentColumn);
        }
        break;
    case KVCMD_SWITCHPANE: ClearRowSelection(); SwitchPane(); break;
    default: return 0;
    }
    // A move that a refused value stopped has shown its box already.
    if (GetErrorCode() != 0) ClearError();
    return 0;
}

// ---- The window procedure -----------------------------------------------------------------------

MRESULT KVGRID::OnControl(USHORT controlId, USHORT code) {
    KVGRIDCOL* c = CurrentColumn();
    if (!c || !c->editor || loadingEditor || c->editor->id != controlId) return 0;
    bool changed = (c->editorKind == GRID_EDITOR_ENTRY && code == EN_CHANGE) ||
                   (c->editorKind == GRID_EDITOR_CHECKBOX && code == BN_CLICKED) ||
                   (c->editorKind == GRID_EDITOR_COMBOBOX && code == CBN_EFCHANGE);
    if (!changed) return 0;
    ClearRowSelection();
    editorChanged = 1;
    modified = 1;
    Watch watch(this);
    ScrollIntoView(currentRow);
    if (!watch.Alive()) return 0;
    Notify(GRIDN_EDITCHANGE, currentRow, currentColumn);
    return 0;
}

MRESULT KVGRID::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: {
        long rc = OnCreate();
        if (rc == 0) return 0;
        // The window is refused; its creator gets the error.
        ShowKeepingError(rc, "Error creating spreadsheet window.");
        return 1;
    }
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_SIZE: OnSize(pm::LoShort(mp2), pm::HiShort(mp2)); return 0;
    case WM_VSCROLL: OnVScroll(pm::HiUShort(mp2), pm::LoShort(mp2)); return 0;
    case WM_COMMAND: return OnCommand(pm::LoUShort(mp1));
    case WM_CONTROL: return OnControl(pm::LoUShort(mp1), pm::HiUShort(mp1));
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1CLICK: return 1;
    case WM_PAINT: {
        RECTL r{};
        HPS hps = pm::BeginPaint(hwnd, &r);
        if (hps) {
            gpi::FillRect(hps, r, CLR_PALEGRAY);
            pm::EndPaint(hps);
        }
        return 0;
    }
    default: return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}
