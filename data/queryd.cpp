// The query designer's frame: creating the window tree, laying the panes
// out, the title and the menu's check marks, the commands of menu 104, the
// Add Table, Query Attributes and SQL Viewer dialogs, running the query,
// opening its datasheet, saving and closing.  Layer: data; calls the query
// model, shell (the application object, the object store, window types,
// the toolbar) and foundation (windows, dialogs, errors).
//
// Sections, in order: hooks; creation and layout; title and menu; the
// dialogs; running, saving and closing; the window procedure.
#include "data/queryd.h"

#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <cstring>
#include <vector>

#include "data/token.h"
#include "foundation/commands.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/controls.h"
#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/accel.h"
#include "platform/pm/button.h"
#include "platform/pm/combobox.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/frame.h"
#include "platform/pm/listbox.h"
#include "platform/pm/menu.h"
#include "platform/pm/mle.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"
#include "shell/dbwin.h"
#include "shell/tabulyst.h"

// ---------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------

namespace {

// Set as a presentation parameter on the diagram's and the grid's frames; sizeof counts the
// closing zero, which goes along with the text.
constexpr char kFont[] = "8.Helv";
constexpr ULONG QUERY_ICON = 104;
constexpr USHORT CMD_CLOSEOBJECT = 113;
constexpr USHORT CMD_SAVE = 182;
constexpr USHORT CMD_SAVEAS = 183;
constexpr USHORT CMD_DESIGNVIEW = 191;
constexpr USHORT CMD_SPREADSHEET = 193;
constexpr USHORT CMD_INSERTCOLUMN = 219;
constexpr USHORT CMD_DELETECOLUMN = 220;
constexpr USHORT CMD_SQL = 221;
constexpr USHORT CMD_TOTALS = 222;
constexpr USHORT CMD_TABLENAMES = 223;
constexpr USHORT CMD_RUN = 226;
constexpr USHORT CMD_ADDTABLE = 227;
constexpr USHORT CMD_REMOVETABLE = 228;
// The query kind, 0 to 4, is added to this id: UpdateMenu checks the item CMD_SELECT + kind, and
// WndProc subtracts CMD_SELECT again to get the kind.
constexpr USHORT CMD_SELECT = 229;   // ... 233 Make Table

// Null until SetQueryViewer is called; OpenSpreadsheet then reports that datasheets are not
// available. A viewer that returns 0 takes the query over, and the designer goes away.
KVQUERYVIEWER g_viewer = nullptr;

// Installed as KVQUERY::designHook. The query holds the designer from before Create runs; if
// Create fails, the pointer is cleared before the delete, so the query is not left with a dangling
// one. The error is saved around the delete because the destructor tears windows down, and the
// caller should still see why Create failed.
long OpenDesigner(KVQUERY* query) {
    auto* d = new (std::nothrow) KVQUERYDESIGNER(query);
    if (!d) return KV_SETERROR(ERR_NO_MEMORY);
    query->designer = d;
    long rc = d->Create();
    if (rc) {
        KVSAVEDERROR saved;
        query->designer = nullptr;
        delete d;
        saved.Restore();
    }
    return rc;
}

// Inserts text into a list box or combo box before the first entry that
// sorts after it without regard to case; a trailing "+" of the entries
// (and of text) is left out of the comparison.
void InsertSorted(HWND list, const char* text) {
    auto key = [](std::string s) {
        if (!s.empty() && s.back() == '+') s.pop_back();
        return s;
    };
    const std::string mine = key(text);
    long count = static_cast<long>(pm::SendMsg(list, LM_QUERYITEMCOUNT, 0, 0));
    long at = count;
    for (long i = 0; i < count; ++i) {
        char buffer[256] = {};
        pm::SendMsg(list, LM_QUERYITEMTEXT, pm::MPFromShorts(static_cast<USHORT>(i), sizeof buffer), pm::MPFromPtr(buffer));
        if (strcasecmp(key(buffer).c_str(), mine.c_str()) > 0) {
            at = i;
            break;
        }
    }
    pm::SendMsg(list, LM_INSERTITEM, pm::MPFromLong(at), pm::MPFromPtr(text));
}

// The text of a dialog item, at most max bytes.
std::string ItemText(HWND dlg, ULONG id, size_t max) {
    std::string text = pm::QueryDlgItemText(dlg, id);
    if (text.size() > max) text.resize(max);
    return text;
}

} // namespace

void RegisterQueryDesigner() { KVQUERY::designHook = OpenDesigner; }

void SetQueryViewer(KVQUERYVIEWER viewer) { g_viewer = viewer; }

// ---------------------------------------------------------------------------
// Creation and layout
// ---------------------------------------------------------------------------

KVQUERYDESIGNER::~KVQUERYDESIGNER() {
    KVSAVEDERROR saved;
    DestroyWindows();
    saved.Restore();
}

// Takes the window tree down from the inside out: table boxes, cell editors, grid, prompt pane,
// split bar, diagram, this client and last its frame. It can run twice for one designer, as when
// OpenSpreadsheet calls it and the destructor follows, so each step must cope with windows that
// are already gone.
void KVQUERYDESIGNER::DestroyWindows() {
    // Read before anything is destroyed, since the frame is the last window to go.
    HWND frameWindow = frame ? frame->hwnd : 0;
    for (KVGLISTITEM* n = query->sources.First(); n; n = n->next) {
        KVQUERYSOURCE* s = KVLIST<KVQUERYSOURCE>::DataOf(n);
        delete KVDIAGRAMWIN::BoxOf(s);
        // A null tableList is how CreateBoxes knows that a source has no box.
        s->tableList = nullptr;
    }
    grid.combo.Destroy();
    grid.entry.Destroy();
    grid.Destroy();
    prompt.Destroy();
    splitBar.Destroy();
    diagram.Destroy();
    Destroy();
    // Destroying the client may already have taken the frame along, hence the IsWindow test.
    if (frameWindow && pm::IsWindow(frameWindow)) pm::DestroyWindow(frameWindow);
    if (frame) frame->hwnd = 0;
    // Errors left by the teardown are dropped, so that they are not taken for the cause of a later
    // failure.
    pm::DiscardLastError();
}

// Sources that already have a box are passed over, so this can be called again after sources are
// added. The first failure ends the loop; boxes made up to then stay.
long KVQUERYDESIGNER::CreateBoxes() {
    for (KVGLISTITEM* n = query->sources.First(); n; n = n->next) {
        KVQUERYSOURCE* s = KVLIST<KVQUERYSOURCE>::DataOf(n);
        if (!s->tableList)
            if (long rc = diagram.CreateBox(s)) return rc;
    }
    return 0;
}

// Builds the tree as a chain: each step runs only while rc is 0, so the first failure skips the
// rest and reaches the cleanup at the end. The diagram's frame, the split bar and the prompt pane
// are children of this client; the grid's frame is a child of the prompt pane. The sizes of 10 or
// so are placeholders until Layout runs.
long KVQUERYDESIGNER::Create() {
    if (!application) return SetErrorText("There is no application window for the query designer.");
    // Put back once everything is built, so that opening the designer does not by itself count as
    // an edit and make OnClose ask about saving.
    const long wasChanged = query->GetChanged();
    long x = 0, y = 0, cx = 0, cy = 0;
    if (long rc = application->NextWindowPos(&x, &y, &cx, &cy)) return rc;
    // The panes get their way back to the designer before their windows exist, because creating a
    // window already sends messages to its procedure.
    diagram.designer = this;
    splitBar.designer = this;
    prompt.designer = this;
    grid.designer = this;
    // -1 means that no split has been chosen yet; the first Layout with all panes present works
    // one out.
    splitPos = -1;
    long textWidth = 0, textHeight = 0;
    long rc = application->CreateDocument(*this, "", QUERY_ICON, "Update To:", &textWidth, &textHeight);
    captionWidth = textWidth + 8;
    if (rc == 0) rc = SetTitle();
    if (rc == 0)
        rc = diagram.CreateStdWindow(hwnd, WS_VISIBLE, FCF_HORZSCROLL | FCF_VERTSCROLL | FCF_NOBYTEALIGN, nullptr,
                                     nullptr, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10);
    if (rc == 0) {
        // The owner receives what the frame passes on, such as commands from its accelerator
        // table, so they reach this window's WndProc.
        pm::SetOwner(diagram.frame->hwnd, hwnd);
        rc = diagram.frame->SetPresParam(PP_FONTNAMESIZE, sizeof kFont, kFont);
    }
    if (rc == 0) {
        HACCEL accel = application->AccelTable(105);
        // Two failures are told apart: without a table, the error AccelTable left is used; if the
        // table could not be attached, the window system's error is recorded.
        if (!accel || !pm::SetAccelTable(accel, diagram.frame->hwnd)) rc = accel ? KV_SETPMERROR() : GetErrorCode();
    }
    if (rc == 0) rc = splitBar.CreateChild(hwnd, nullptr, WS_VISIBLE, 0, 0, 10, 6, 0, hwnd);
    if (rc == 0) rc = prompt.CreateChild(hwnd, nullptr, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10, 0, hwnd);
    if (rc == 0)
        rc = grid.CreateStdWindow(prompt.hwnd, WS_VISIBLE,
                                  FCF_HORZSCROLL | FCF_VERTSCROLL | FCF_BORDER | FCF_NOBYTEALIGN, nullptr, nullptr,
                                  WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10);
    if (rc == 0) {
        pm::SetOwner(grid.frame->hwnd, prompt.hwnd);
        rc = grid.frame->SetPresParam(PP_FONTNAMESIZE, sizeof kFont, kFont);
    }
    if (rc == 0) {
        HACCEL accel = application->AccelTable(107);
        if (!accel || !pm::SetAccelTable(accel, grid.frame->hwnd)) rc = accel ? KV_SETPMERROR() : GetErrorCode();
    }
    if (rc == 0) rc = grid.CreateEditors();
    if (rc == 0) grid.EnsureBlankColumn();
    // The frame gets its real size first, then Layout places the panes explicitly, so the window
    // is shown with its panes already in position. The boxes follow last, once the diagram has its
    // size.
    if (rc == 0) rc = frame->SetPos(x, y, cx, cy);
    if (rc == 0) rc = Layout();
    if (rc == 0) rc = frame->Show();
    if (rc == 0) rc = frame->Activate();
    if (rc == 0) rc = CreateBoxes();
    if (rc) {
        // DestroyWindows must not overwrite the error that made the creation fail.
        KVSAVEDERROR saved;
        DestroyWindows();
        saved.Restore();
        return rc;
    }
    query->SetChanged(wasChanged);
    return 0;
}

// Shares the client's height H between the diagram, a split bar 6 high and the prompt pane, which
// holds the captions and the grid. It runs on each WM_SIZE and whenever the set of grid rows may
// have changed. Its result is 0 in every case; errors from placing the panes are cleared.
long KVQUERYDESIGNER::Layout() {
    // A size message can arrive while Create is still building the panes; there is nothing to lay
    // out then.
    if (!hwnd || !diagram.frame || !grid.frame) return 0;
    RECTL r{};
    QueryRect(&r);
    const long W = r.xRight, H = r.yTop;
    KVGRIDROWS rows = grid.RowLayout();
    HPS hps = 0;
    // Line height to fall back on when no presentation space or font metrics can be had.
    long h = 12;
    if (GetPS(&hps) == 0) {
        pm::SetControlFont(grid.hwnd ? grid.hwnd : hwnd, hps);
        FONTMETRICS metrics{};
        if (gpi::QueryFontMetrics(hps, &metrics) == 0) h = metrics.lMaxBaselineExt;
        long cx = 0, cy = 0;
        // Measured again in the control font, since this width is where the grid starts and the
        // captions must fit to its left.
        if (QueryTextSize(hps, "Update To:", &cx, &cy) == 0) captionWidth = cx + 8;
        ReleasePS(hps);
    }
    // Height the grid needs: a scroll bar, the rows up to the condition row and two more, each
    // with 4 spare, and a margin. With h 16, a scroll bar of 16 and condition row 3, that is 16 +
    // 20 * 5 + 8 = 124.
    const long D = pm::QuerySysValue(SV_CYHSCROLL) + (h + 4) * (rows.condition + 2) + 8;
    // The first split gives the grid just D. For H 500 and D 124 it is 354; the prompt pane then
    // gets 500 - 354 - 6 = 140 and the grid 500 - 354 - 22 = 124. Once set, the value is kept
    // through later resizes, and also when the number of rows changes.
    if (splitPos == -1) splitPos = H - D - 22;
    if (splitPos < 0) splitPos = 0;
    diagram.frame->SetPos(0, 0, W, splitPos);
    diagram.Invalidate();
    splitBar.SetPos(0, splitPos, W + 2, 6);
    const long promptHeight = H - splitPos - 6;
    prompt.SetPos(0, splitPos + 6, W, promptHeight > 0 ? promptHeight : 0);
    // The grid is not made lower than D even where the split leaves less room for it.
    const long gridHeight = std::max(D, H - splitPos - 22);
    grid.frame->SetPos(captionWidth, 8, W > 80 ? W - 80 : 1, gridHeight);
    prompt.Invalidate();
    ClearError();
    return 0;
}

// ---------------------------------------------------------------------------
// Title and menu
// ---------------------------------------------------------------------------

long KVQUERYDESIGNER::SetTitle() {
    static const char* const kTitles[] = {"Query: ", "INSERT Query: ", "UPDATE Query: ", "DELETE Query: ",
                                          "MAKE TABLE Query: "};
    long kind = query->Kind();
    std::string title = std::string(kTitles[kind >= 0 && kind <= 4 ? kind : 0]) + query->GetName();
    if (frame && frame->hwnd) pm::SetWindowText(frame->hwnd, title.c_str());
    return UpdateMenu();
}

// Brings the check marks of the designer's menu and the toolbar buttons into line with the query.
// Call it after changing the kind, the totals flag or the table names flag, since nothing here
// watches them.
long KVQUERYDESIGNER::UpdateMenu() {
    if (!application) return 0;
    // The menus are stored by window type, counted from WINDOW_NOAPPLICATION.
    HWND menu = application->menus[WINDOW_QUERYDESIGN - WINDOW_NOAPPLICATION];
    const long kind = query->Kind();
    auto check = [menu](USHORT id, bool on) {
        // TRUE makes the search include submenus, where the items may sit. The second parameter is
        // a mask and a value: only the check attribute is touched, so a disabled item stays
        // disabled.
        if (menu)
            pm::SendMsg(menu, MM_SETITEMATTR, pm::MPFromShorts(id, TRUE),
                        pm::MPFromShorts(MIA_CHECKED, on ? MIA_CHECKED : 0));
    };
    // The totals flag may stay set on a query whose kind has since changed, but it shows as
    // checked for a SELECT query only.
    const bool totals = kind == QUERY_SELECT && query->totals;
    check(CMD_TOTALS, totals);
    check(CMD_TABLENAMES, query->showTableNames != 0);
    for (long k = 0; k < 5; ++k) check(static_cast<USHORT>(CMD_SELECT + k), kind == k);
    application->toolbar.SetToolCheck(CMD_DESIGNVIEW, 1);
    application->toolbar.SetToolCheck(CMD_SPREADSHEET, 0);
    application->toolbar.SetToolCheck(KVCMD_ATTRIBUTES, 0);
    application->toolbar.SetToolCheck(CMD_TOTALS, totals);
    ClearError();
    return 0;
}

// ---------------------------------------------------------------------------
// The dialogs
// ---------------------------------------------------------------------------

namespace {

// A dialog whose OK dismisses it with 1 once accept takes what it holds
// (accept says why not and puts the focus where to mend it), and whose
// Cancel dismisses it with 2.
MRESULT CheckedOkDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2, bool (*accept)(HWND dlg)) {
    if (msg == WM_COMMAND) {
        USHORT id = pm::LoUShort(mp1);
        if (id == DID_OK) {
            if (accept(dlg)) pm::DismissDialog(dlg, 1);
            return 0;
        }
        if (id == DID_CANCEL) {
            pm::DismissDialog(dlg, 2);
            return 0;
        }
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

// A disabled table field is accepted as it is, because EditAttributes disables the items that do
// not apply to the kind. An enabled one must hold a name for which ValidateObjectName returns 0,
// or the dialog stays up with the focus on the field.
MRESULT QueryAttrDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return CheckedOkDlgProc(dlg, msg, mp1, mp2, [](HWND d) {
        if (!pm::IsWindowEnabled(pm::WindowFromDlgItem(d, DID_ATTR_TABLE))) return true;
        KVSTRING name(ItemText(d, DID_ATTR_TABLE, 255).c_str());
        if (!ValidateObjectName(name)) return true;
        ShowError("Invalid table name.");
        pm::SetFocus(pm::WindowFromDlgItem(d, DID_ATTR_TABLE));
        return false;
    });
}

// The SQL Viewer's OK: an empty text or one the parser takes.
MRESULT SqlViewerDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return CheckedOkDlgProc(dlg, msg, mp1, mp2, [](HWND d) {
        KVSTRING text(pm::QueryDlgItemText(d, DID_SQLVIEWER_TEXT).c_str());
        if (text.IsNull()) return true;
        long position = 0;
        KVBTREE<KVSYNTAXNODE>* tree = nullptr;
        long rc = ParseSQL(text, position, tree);
        // The parse serves as a check only, so the tree is freed at once, before rc is looked at,
        // and both outcomes release it. EditSQL has the query parse the text again.
        DeleteSyntaxTree(tree);
        if (!rc) return true;
        ShowError("SQL Error");
        return false;
    });
}

// OK and Enter or a double click in the list add the selected entry and leave the dialog open, so
// several tables can be added in a row; Cancel ends it. The designer pointer is null until
// AddTable has stored it, and messages arrive before that while the dialog loads.
MRESULT AddTableDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* designer = static_cast<KVQUERYDESIGNER*>(pm::QueryWindowPtr(dlg, QWL_USER));
    auto add = [&]() {
        HWND list = pm::WindowFromDlgItem(dlg, DID_ADDTABLE_LIST);
        long selected = static_cast<long>(pm::SendMsg(list, LM_QUERYSELECTION, pm::MPFromLong(LIT_FIRST), 0));
        // With nothing selected the list box answers with a negative index.
        if (selected < 0 || !designer) return;
        // Room for 64 characters and the closing zero. A 64-character table name with its "+" is
        // 65 long, so the copy loses just the "+"; a shorter one, such as "Orders+", has it taken
        // off below.
        char buffer[65] = {};
        pm::SendMsg(list, LM_QUERYITEMTEXT, pm::MPFromShorts(static_cast<USHORT>(selected), sizeof buffer), pm::MPFromPtr(buffer));
        std::string name = buffer;
        if (!name.empty() && name.back() == '+') name.pop_back();
        // Sent, not posted: the name is a local string and has to last until the designer has
        // handled the message.
        pm::SendMsg(designer->hwnd, QDM_ADDSOURCE, pm::MPFromPtr(name.c_str()), 0);
    };
    switch (msg) {
    case WM_COMMAND:
        if (pm::LoUShort(mp1) == DID_OK) {
            add();
            return 0;
        }
        if (pm::LoUShort(mp1) == DID_CANCEL) {
            pm::DismissDialog(dlg, 2);
            return 0;
        }
        break;
    case WM_CONTROL:
        if (pm::LoUShort(mp1) == DID_ADDTABLE_LIST && pm::HiUShort(mp1) == LN_ENTER) {
            add();
            return 0;
        }
        break;
    default: break;
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

} // namespace

// The kind passed in is the one to edit for, which may differ from the query's own: the commands
// of the query kinds come here with the new kind, and the query takes it over only after OK.
// Cancel leaves the query as it was. The caller should have committed the current grid cell when
// the kind may change.
long KVQUERYDESIGNER::EditAttributes(long kind) {
    if (application) application->toolbar.SetToolCheck(KVCMD_ATTRIBUTES, 0);
    HWND owner = application ? application->hwnd : HWND_DESKTOP;
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, owner, QueryAttrDlgProc, NULLHANDLE, DLG_QUERYATTRIBUTES);
    if (!dlg) return SetErrorText("Error loading query attributes dialog window.");
    CentreOnScreen(dlg);
    pm::SetDlgItemText(dlg, DID_ATTR_DESCRIPTION, query->description.Str());
    pm::SendDlgItemMsg(dlg, DID_ATTR_DESCRIPTION, MLM_SETTEXTLIMIT, pm::MPFromLong(128), 0);
    KVDATABASE* db = query->GetDatabase();
    if ((kind == QUERY_INSERT || kind == QUERY_MAKETABLE) && db) {
        HWND box = pm::WindowFromDlgItem(dlg, DID_ATTR_TABLE);
        KVSTRING record;
        long rc = db->GetFirstObject(OBJECT_TABLE, record);
        // The walk ends with a nonzero code when there are no more tables, which is no failure
        // here; ClearError below removes it.
        while (rc == 0) {
            KVSTRING name;
            long position = 0;
            GetFieldFromRec(record, position, name);
            InsertSorted(box, name.Str());
            rc = db->GetNextObject(OBJECT_TABLE, record);
        }
        ClearError();
    }
    pm::SendDlgItemMsg(dlg, DID_ATTR_TABLE, EM_SETTEXTLIMIT, pm::MPFromLong(64), 0);
    pm::SetDlgItemText(dlg, DID_ATTR_TABLE, query->destTable.Str());
    pm::SendDlgItemMsg(dlg, DID_ATTR_DATABASE, EM_SETTEXTLIMIT, pm::MPFromLong(254), 0);
    pm::SetDlgItemText(dlg, DID_ATTR_DATABASE, query->destDatabase.Str());
    // A null number counts as an unchecked box.
    auto flag = [](const KVNUMBER& n) { return n.IsNull() ? 0L : n.Int(); };
    pm::SendDlgItemMsg(dlg, DID_ATTR_UNIQUE, BM_SETCHECK, pm::MPFromLong(flag(query->uniqueValues)), 0);
    pm::SendDlgItemMsg(dlg, DID_ATTR_RESTRICT, BM_SETCHECK, pm::MPFromLong(flag(query->restrictFields)), 0);
    static const char* const kTitles[] = {"SELECT Query Attributes", "INSERT Query Attributes",
                                          "UPDATE Query Attributes", "DELETE Query Attributes",
                                          "MAKE TABLE Query Attributes"};
    if (kind < 0 || kind > 4) kind = 0;
    pm::SetWindowText(dlg, kTitles[kind]);
    // Items the kind has no use for are greyed rather than hidden: four of them for SELECT, one
    // for INSERT and MAKE TABLE, and all six for UPDATE and DELETE.
    std::vector<ULONG> disabled;
    switch (kind) {
    case QUERY_SELECT: disabled = {103, 104, 105, 106}; break;
    case QUERY_INSERT:
    case QUERY_MAKETABLE: disabled = {108}; break;
    default: disabled = {103, 104, 105, 106, 107, 108}; break;
    }
    for (ULONG id : disabled) pm::EnableWindow(pm::WindowFromDlgItem(dlg, id), FALSE);

    // Dismissing only ends the dialog's loop; the window and its items stay readable until
    // DestroyWindow at the end. The answer 1 comes from an OK that QueryAttrDlgProc accepted.
    ULONG answer = pm::ProcessDialog(dlg);
    long rc = 0;
    if (answer == 1) {
        // Skips the field after an earlier failure or when the text is the same, so an OK without
        // edits does not mark the query as changed. For INSERT a new destination table or database
        // also calls for a new insert map.
        auto replace = [&](KVSTRING& member, const std::string& text, bool insertMap) {
            if (rc || member.Comp(text.c_str()) == 0) return;
            if ((rc = member.Str(text.c_str()))) return;
            query->SetChanged(1);
            if (insertMap && kind == QUERY_INSERT) rc = query->BuildInsertMap();
        };
        replace(query->description, ItemText(dlg, DID_ATTR_DESCRIPTION, 255), false);
        replace(query->destTable, ItemText(dlg, DID_ATTR_TABLE, 255), true);
        replace(query->destDatabase, ItemText(dlg, DID_ATTR_DATABASE, 255), true);
        // Compares through flag, so a null member with an unchecked box stays null and does not
        // count as a change.
        auto checkBox = [&](KVNUMBER& member, ULONG id) {
            long on = pm::SendDlgItemMsg(dlg, id, BM_QUERYCHECK, 0, 0) ? 1 : 0;
            if (rc || flag(member) == on) return;
            member.Int(on);
            query->SetChanged(1);
        };
        checkBox(query->uniqueValues, DID_ATTR_UNIQUE);
        checkBox(query->restrictFields, DID_ATTR_RESTRICT);
        // Comes after the destination fields, because the insert map built here depends on them.
        if (rc == 0 && kind != query->Kind()) {
            query->kind.Int(kind);
            query->SetChanged(1);
            if (kind == QUERY_INSERT) rc = query->BuildInsertMap();
            prompt.Invalidate();
            grid.Invalidate();
            // The kind decides which rows the grid has, so the panes are laid out anew before the
            // cell editor is placed again.
            Layout();
            if (grid.current) {
                KVGRIDROWS rows = grid.RowLayout();
                long row = grid.currentRow;
                // A cell past the condition row goes back to that row: with condition row 3, a
                // current row of 5 becomes 3, while row 1 stays.
                if (row >= rows.condition && rows.condition >= 0) row = rows.condition;
                grid.EditCell(grid.current, std::min(row, rows.condition));
            }
        }
        if (rc == 0) SetTitle();
    }
    pm::DestroyWindow(dlg);
    return rc;
}

// Shows the SQL generated from the design and, if OK brings back a different text, rebuilds the
// design from it. The current cell must be committed first, as WndProc does, or its pending text
// is missing from the generated SQL.
long KVQUERYDESIGNER::EditSQL() {
    KVSTRING generated;
    if (long rc = query->GetSQL(generated)) return rc;
    HWND owner = application ? application->hwnd : HWND_DESKTOP;
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, owner, SqlViewerDlgProc, NULLHANDLE, DLG_SQLVIEWER);
    if (!dlg) return SetErrorText("Error loading SQL viewer.");
    CentreOnScreen(dlg);
    pm::SendDlgItemMsg(dlg, DID_SQLVIEWER_TEXT, MLM_SETTEXTLIMIT, pm::MPFromLong(4000), 0);
    if (!generated.IsNull()) pm::SetDlgItemText(dlg, DID_SQLVIEWER_TEXT, generated.Str());
    ULONG answer = pm::ProcessDialog(dlg);
    long rc = 0;
    if (answer == 1) {
        std::string text = pm::QueryDlgItemText(dlg, DID_SQLVIEWER_TEXT);
        // Unchanged text leaves the design alone, with its boxes, scroll positions and changed
        // flag.
        if (generated.Comp(text.c_str()) != 0) {
            // Scroll positions and the current cell refer to the old design. grid.current in
            // particular points at a column that parsing may replace, so it is cleared before
            // ParseSQL runs.
            diagram.xOffset = diagram.yOffset = 0;
            grid.firstColumn = 0;
            grid.criteriaScroll = 0;
            grid.current = nullptr;
            grid.currentRow = 0;
            // The boxes go with the old sources.
            for (KVGLISTITEM* n = query->sources.First(); n; n = n->next) {
                KVQUERYSOURCE* s = KVLIST<KVQUERYSOURCE>::DataOf(n);
                delete KVDIAGRAMWIN::BoxOf(s);
                s->tableList = nullptr;
            }
            rc = query->ParseSQL(KVSTRING(text.c_str()));
            if (rc == 0) rc = CreateBoxes();
            // These steps run after a failed parse too, so that the panes are redrawn from
            // whatever the query now holds; rc still carries the failure to the caller.
            grid.EnsureBlankColumn();
            Layout();
            Invalidate();
            SetTitle();
            query->SetChanged(1);
        }
    }
    pm::DestroyWindow(dlg);
    return rc;
}

// Fills the list with tables, marked by a trailing "+", and SELECT queries, unmarked. The sources
// are added while the dialog is up, through QDM_ADDSOURCE, so the result of ProcessDialog is of no
// interest.
void KVQUERYDESIGNER::AddTable() {
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, hwnd, AddTableDlgProc, NULLHANDLE, DLG_ADDTABLE);
    if (!dlg) {
        ShowError("Error loading add table dialog window.");
        return;
    }
    if (!pm::SetWindowPtr(dlg, QWL_USER, this)) {
        SetErrorText("Could not set dialog window data to point to query designer object.");
        ShowError("Error adding table.");
        pm::DestroyWindow(dlg);
        return;
    }
    // Centred over the main client, its top at the client's top edge.
    if (application && application->hwnd) {
        SWP dialog{}, client{};
        pm::QueryWindowPos(dlg, &dialog);
        pm::QueryWindowPos(application->hwnd, &client);
        POINTL corner{client.x, client.y + client.cy};
        // QueryWindowPos gives positions relative to the parent, while the dialog is placed on the
        // desktop, so the corner is converted first. The vertical axis runs upward: the client's
        // top is y + cy, and the dialog's own height is taken off to get its lower edge.
        pm::MapWindowPoints(pm::QueryWindow(application->hwnd, QW_PARENT), HWND_DESKTOP, &corner, 1);
        pm::SetWindowPos(dlg, HWND_TOP, corner.x + (client.cx - dialog.cx) / 2, corner.y - dialog.cy, 0, 0, SWP_MOVE);
    }
    HWND list = pm::WindowFromDlgItem(dlg, DID_ADDTABLE_LIST);
    long background = CLR_WHITE;
    pm::SetPresParam(list, PP_BACKGROUNDCOLORINDEX, sizeof background, &background);
    if (KVDATABASE* db = query->GetDatabase()) {
        KVSTRING record, name, kindField;
        long rc = db->GetFirstObject(OBJECT_TABLE, record);
        while (rc == 0) {
            long position = 0;
            GetFieldFromRec(record, position, name);
            InsertSorted(list, (std::string(name.Str()) + "+").c_str());
            rc = db->GetNextObject(OBJECT_TABLE, record);
        }
        rc = db->GetFirstObject(OBJECT_QUERY, record);
        while (rc == 0) {
            long position = 0;
            GetFieldFromRec(record, position, name);
            // GetFieldFromRec moves position on, so this second call reads the field after the
            // name. Queries of other kinds give no rows to read from and are left out.
            GetFieldFromRec(record, position, kindField);
            if (std::atol(kindField.Str()) == QUERY_SELECT) InsertSorted(list, name.Str());
            rc = db->GetNextObject(OBJECT_QUERY, record);
        }
        ClearError();
    }
    // The first entry starts out selected, so OK works at once.
    pm::SendMsg(list, LM_SELECTITEM, 0, pm::MPFromLong(TRUE));
    pm::ProcessDialog(dlg);
    pm::DestroyWindow(dlg);
}

// ---------------------------------------------------------------------------
// Running, saving and closing
// ---------------------------------------------------------------------------

void KVQUERYDESIGNER::OpenSpreadsheet() {
    if (grid.CommitCell()) return;
    // Any visible column counts, the source fields included: a "*" read
    // from SQL stays hidden itself and shows its source's fields instead.
    bool shown = false;
    for (KVGLISTITEM* n = query->columns.First(); n && !shown; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        shown = c->visible && !c->field.IsNull();
    }
    if (!shown) {
        ShowMessageF(MB_OK | MB_ERROR | MB_MOVEABLE, "Error", "Query must have at least one column in the result set.");
        return;
    }
    if (query->Kind() != QUERY_SELECT) {
        ShowMessageF(MB_OK | MB_ERROR | MB_MOVEABLE, "Error", "Action queries cannot be opened in a spreadsheet.");
        return;
    }
    // Has to happen while the boxes still exist, as DestroyWindows deletes them.
    diagram.RecordPlaces();
    long rc = g_viewer ? g_viewer(query) : SetErrorText("Query datasheets are not available in this version.");
    if (rc == ERR_CANCELED) {
        ClearError();
        return;
    }
    if (rc) {
        ShowError("Error opening query.");
        return;
    }
    // The query lives on with its datasheet: the window and the design
    // lock go, and with them this designer.
    KVQUERY* q = query;
    DestroyWindows();
    // A query that was not saved yet has no record number and so no lock to release.
    if (q->GetRecNum() && q->designLocked && q->GetDatabase()) q->GetDatabase()->UnlockObject(q->GetRecNum());
    q->designLocked = 0;
    // Cleared before the delete, so the surviving query does not point to a designer that is gone.
    q->designer = nullptr;
    delete this;
}

// A SELECT query opens as a datasheet. An action query runs as a temporary query made from the
// generated SQL, so opening it does not touch the one being designed. The temporary is deleted
// whether or not it ran, and a cancel is not reported as an error.
void KVQUERYDESIGNER::Run() {
    if (grid.CommitCell()) return;
    if (query->Kind() == QUERY_SELECT) {
        OpenSpreadsheet();
        return;
    }
    KVSTRING sql;
    if (query->GetSQL(sql)) {
        ShowError("Error generating SQL from query design.");
        return;
    }
    KVDATABASE* db = query->GetDatabase();
    KVQUERY* temporary = nullptr;
    if (KVQUERY::Create(&temporary, "TMP", sql.Str(), db)) {
        ShowError("Error creating query object from SQL.");
        return;
    }
    long rc = temporary->Open(0);
    if (rc && rc != ERR_CANCELED) ShowError("Error executing query.");
    else ClearError();
    delete temporary;
}

// A query without a record number has not been stored yet and goes through SaveAs to get a name.
// The answer given there is dropped, so a 0 from here can also mean that the user declined; the
// changed flag shows the difference.
long KVQUERYDESIGNER::Save() {
    if (long rc = grid.CommitCell()) return rc;
    diagram.RecordPlaces();
    if (!query->GetRecNum()) {
        long answer = 0;
        return SaveAs(answer);
    }
    if (long rc = query->Save()) return rc;
    query->SetChanged(0);
    return 0;
}

// Returns 0 both when the query was saved and when the user declined, so callers that care must
// look at answer: other than MBID_YES means that nothing was stored. The cell is committed and the
// box places recorded first, so that what is stored matches the screen.
long KVQUERYDESIGNER::SaveAs(long& answer) {
    answer = 0;
    KVDATABASE* db = query->GetDatabase();
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    if (long rc = grid.CommitCell()) return rc;
    diagram.RecordPlaces();
    KVSTRING name(query->GetName());
    if (long rc = db->AskObjectName(OBJECT_QUERY, NAME_MODE_SAVEAS, DLG_OBJECTNAME_YESNO, name, &answer,
                                    query->GetRecNum() ? query->GetName() : ""))
        return rc;
    if (answer != MBID_YES) return 0;
    // The old record's lock has to be released while its number is still known; the next lines
    // drop the number, and the query parts from that record.
    if (query->GetRecNum() && query->designLocked) db->UnlockObject(query->GetRecNum());
    query->designLocked = 0;
    query->recordNumber.SetNull();
    if (long rc = query->name.Copy(name)) return rc;
    if (long rc = query->Save()) return rc;
    KVSTRING record;
    // Looks up the object just stored under its new name with the design lock timeout; the query
    // counts as locked only once this succeeds.
    if (long rc = db->FindObject(OBJECT_QUERY, name.Str(), record, 1, 0, DESIGN_LOCK_TIMEOUT)) return rc;
    query->designLocked = 1;
    query->SetChanged(0);
    return SetTitle();
}

// Unlocks the query's record and deletes the query, and the designer with it. The query is kept in
// a local because the member must not be read after the delete; nor may callers use the designer
// again.
long KVQUERYDESIGNER::Close() {
    KVQUERY* q = query;
    DestroyWindows();
    if (q->GetRecNum() && q->designLocked && q->GetDatabase()) q->GetDatabase()->UnlockObject(q->GetRecNum());
    q->designLocked = 0;
    delete q;   // and with it this designer
    return 0;
}

// A result of 1 means the window stays open: a cell that could not be committed, Cancel, or a
// failed save. In all other cases Close has run by the time this returns, and the designer no
// longer exists.
MRESULT KVQUERYDESIGNER::OnClose() {
    if (grid.CommitCell()) return MRESULT(1);
    diagram.RecordPlaces();
    if (!query->GetChanged()) {
        Close();
        return 0;
    }
    ULONG answer = ShowMessageF(MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE, "Save", "Save query '%s'?", query->GetName());
    if (answer == MBID_CANCEL) return MRESULT(1);
    if (answer == MBID_YES) {
        if (query->GetRecNum()) {
            if (query->Save()) {
                ShowError("Error saving query.");
                return MRESULT(1);
            }
        } else {
            long result = 0;
            if (SaveAs(result)) {
                ShowError("Error saving query.");
                return MRESULT(1);
            }
            // A cancel in the name dialog comes back from SaveAs with rc 0, so it has to be caught
            // through the answer.
            if (result == MBID_CANCEL) return MRESULT(1);
        }
    }
    Close();
    return 0;
}

// ---------------------------------------------------------------------------
// The window procedure
// ---------------------------------------------------------------------------

MRESULT KVQUERYDESIGNER::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Whatever message arrives, the query first becomes the application's active object, provided
    // it is among the open ones. The comparison with activeObject keeps this from being repeated
    // for each message.
    if (application && application->openObjects.Find(query) && application->activeObject != query &&
        application->SetActiveObject(query))
        ShowError("Error setting active object.");
    switch (msg) {
    case WM_SIZE: Layout(); return 0;
    case WM_ACTIVATE:
        // mp1 is nonzero when the window is being activated. The window type is switched first,
        // then the designer's check marks are set for this query, since several designers may
        // share the menu.
        if (mp1 && application && frame) {
            if (application->SetWindowType(frame->hwnd, WINDOW_QUERYDESIGN)) ShowError("Error setting window type.");
            UpdateMenu();
        }
        return 0;
    case WM_CLOSE: return OnClose();
    // Sent by the Add Table dialog with the source's name, which belongs to the sender and is
    // valid only during this call. The source is added to the query first, then gets its box.
    case QDM_ADDSOURCE: {
        const char* name = pm::PtrFromMP<const char>(mp1);
        KVQUERYSOURCE* s = nullptr;
        if (query->AddSourceByName(&s, name)) {
            ShowError("Error adding new source '%s' to query.", name ? name : "");
            return 0;
        }
        if (diagram.CreateBox(s)) ShowError("Error adding new source to query.");
        Invalidate();
        query->SetChanged(1);
        return 0;
    }
    case WM_COMMAND: {
        USHORT command = pm::LoUShort(mp1);
        if (IsApplicationCommand(command)) {
            KVDATABASE* db = query->GetDatabase();
            // Commands that concern the whole application are passed to the database window
            // unchanged, and its result is returned.
            if (db && db->dbWindow.hwnd) return pm::SendMsg(db->dbWindow.hwnd, msg, mp1, mp2);
            return 0;
        }
        switch (command) {
        // OnClose may delete this designer, so nothing after the call may use it.
        case CMD_CLOSEOBJECT: return pm::SendMsg(hwnd, WM_CLOSE, 0, 0);
        // Cut, copy and paste go to the window with the focus, normally a cell editor.
        case KVCMD_CUT: pm::SendMsg(pm::QueryFocus(), EM_CUT, 0, 0); return 0;
        case KVCMD_COPY: pm::SendMsg(pm::QueryFocus(), EM_COPY, 0, 0); return 0;
        case KVCMD_PASTE: pm::SendMsg(pm::QueryFocus(), EM_PASTE, 0, 0); return 0;
        // Selected grid columns take precedence: one is enough for DeleteSelected to run.
        // Otherwise the selected text in the focus window is cleared.
        case KVCMD_DELETE: {
            for (KVGLISTITEM* n = query->columns.First(); n; n = n->next)
                if (KVLIST<KVQUERYCOLUMN>::DataOf(n)->gridSelected) {
                    grid.DeleteSelected();
                    return 0;
                }
            pm::SendMsg(pm::QueryFocus(), EM_CLEAR, 0, 0);
            return 0;
        }
        case CMD_SAVE: {
            long rc = Save();
            if (rc == ERR_CANCELED) ClearError();
            else if (rc) ShowError("Error saving query.");
            return 0;
        }
        case CMD_SAVEAS: {
            long answer = 0;
            long rc = SaveAs(answer);
            if (rc == ERR_CANCELED) ClearError();
            else if (rc) ShowError("Error saving query.");
            return 0;
        }
        case KVCMD_UNDO:
            if (grid.current) grid.EditCell(grid.current, grid.currentRow);
            return 0;
        case CMD_SPREADSHEET: OpenSpreadsheet(); return 0;
        case KVCMD_ATTRIBUTES:
            if (EditAttributes(query->Kind())) ShowError("Error editing query attributes.");
            return 0;
        case CMD_INSERTCOLUMN:
            // A new column needs a current one that still belongs to the query and is shown in the
            // grid; without it the command does nothing.
            if (grid.current && query->columns.Find(grid.current) && grid.current->inGrid) {
                KVQUERYCOLUMN* c = query->NewColumn(grid.current, DATATYPE_STRING);
                if (!c) {
                    ShowError("Error inserting column.");
                    return 0;
                }
                c->visible = 1;
                c->inGrid = 1;
                grid.EditCell(c, grid.currentRow);
                grid.Invalidate();
                query->SetChanged(1);
            }
            return 0;
        case CMD_DELETECOLUMN: {
            bool any = false;
            for (KVGLISTITEM* n = query->columns.First(); n && !any; n = n->next)
                any = KVLIST<KVQUERYCOLUMN>::DataOf(n)->gridSelected != 0;
            // With no column selected, the current one is marked, so that DeleteSelected handles
            // both cases.
            if (!any && grid.current) grid.current->gridSelected = 1;
            grid.DeleteSelected();
            return 0;
        }
        case CMD_SQL:
            // Brings the text being typed into the query, so that the SQL shown includes it. If
            // the commit fails, the viewer does not open.
            if (grid.CommitCell()) return 0;
            if (EditSQL()) ShowError("Error editing SQL.");
            return 0;
        case CMD_TOTALS:
            query->totals = !query->totals;
            // Switching totals can change the rows of the grid, so the panes are laid out before
            // they are redrawn.
            Layout();
            prompt.Invalidate();
            grid.Invalidate();
            query->SetChanged(1);
            UpdateMenu();
            return 0;
        case CMD_TABLENAMES:
            // Unlike the totals switch, this does not mark the query as changed.
            query->showTableNames = !query->showTableNames;
            Layout();
            prompt.Invalidate();
            grid.Invalidate();
            UpdateMenu();
            return 0;
        case CMD_RUN: Run(); return 0;
        case CMD_ADDTABLE: AddTable(); return 0;
        case CMD_REMOVETABLE: {
            // Removing a table is left to the active box in the diagram, which gets the delete
            // command; with none active, nothing happens.
            HWND active = pm::QueryActiveWindow(diagram.hwnd);
            if (active) pm::SendMsg(active, WM_COMMAND, pm::MPFromLong(KVCMD_DELETE), 0);
            return 0;
        }
        case CMD_SELECT:
        case CMD_SELECT + 1:
        case CMD_SELECT + 2:
        case CMD_SELECT + 3:
        case CMD_SELECT + 4:
            if (grid.CommitCell()) return 0;
            // 229 gives kind 0, SELECT, and 230 gives kind 1, INSERT. The kind changes only if the
            // dialog is left with OK.
            if (EditAttributes(command - CMD_SELECT)) ShowError("Error editing query attributes.");
            return 0;
        default: return 0;
        }
    }
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}
