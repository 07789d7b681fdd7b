// The database window.  Layer: shell; calls foundation, platform/pm and
// platform/gpi.
//
// Sections: the pages; creating and destroying the window; the lists; the
// messages, commands and keys; arranging the windows of the main client.
#include "shell/dbwin.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/gpi/gpi.h"
#include "platform/pm/frame.h"
#include "platform/pm/listbox.h"
#include "platform/pm/menu.h"
#include "platform/pm/notebook.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"
#include "shell/tabulyst.h"

namespace {


// One row per object kind, in the order of the kinds, so a kind's texts stand at index kind - 1.
// The letter after each tilde is the one ListWndProc answers to with Alt, so a changed mnemonic
// needs a change there too.
struct PAGETEXTS {
    const char* tab;
    const char* open;
};
constexpr PAGETEXTS kPageTexts[5] = {
    {"~Tables", "~Open"}, {"~Queries", "~Open"}, {"Form~s", "~Open"}, {"~Reports", "~Open"}, {"~Macros", "R~un"}};

// The slot is the command less CMD_FIRSTTEST: command 103 uses slot 0 and command 109 slot 6. A
// null slot makes Command show the "not available" message.
KVDEVTEST g_tests[CMD_LASTTEST - CMD_FIRSTTEST + 1] = {};

// Guards the index kind - 1 into the five pages; Page turns a kind that fails here into a null
// pointer.
bool ValidKind(long kind) { return kind >= OBJECT_TABLE && kind <= OBJECT_MACRO; }

// Records the message and hands back its error code, so a caller can return the result directly.
long InvalidKind() { return SetErrorText("Invalid object type."); }

// Shows a failure under text, except a cancel when showCancel is false
// (which only clears the error state).
void Report(long rc, bool showCancel, const std::string& text) {
    if (rc == 0) return;
    if (rc == ERR_CANCELED && !showCancel) {
        ClearError();
        return;
    }
    // The text goes through "%s" because it can contain an object's name, and a percent sign in a
    // name would otherwise be read as a format.
    ShowError("%s", text.c_str());
}

// The format takes the kind's word first and the name second. A format with a single %s simply
// leaves the name unused, as in "Error opening %s in design view.". Text beyond 511 characters is
// cut off.
std::string Named(const char* format, long kind, const char* name) {
    char text[512];
    std::snprintf(text, sizeof text, format, KindWord(kind), name ? name : "");
    return text;
}

} // namespace

void SetDeveloperTest(USHORT command, KVDEVTEST test) {
    if (command >= CMD_FIRSTTEST && command <= CMD_LASTTEST) g_tests[command - CMD_FIRSTTEST] = test;
}

// ---------------------------------------------------------------------------
// The pages
// ---------------------------------------------------------------------------

KVDBPAGEWIN::~KVDBPAGEWIN() { DestroyWindows(); }

// Runs from the database window's DestroyWindows and again from the destructor, so it has to cope
// with a page whose windows are already gone or were never made.
void KVDBPAGEWIN::DestroyWindows() {
    // The error state is set aside during the teardown and put back at the end, so the failure
    // that made Create give up can still be shown.
    KVSAVEDERROR saved;
    // The list gets its own procedure back first: the database window may
    // be going as well.
    if (list.hwnd && dbWindow && dbWindow->oldListProc) pm::SubclassWindow(list.hwnd, dbWindow->oldListProc);
    designButton.Destroy();
    openButton.Destroy();
    newButton.Destroy();
    list.Destroy();
    Destroy();
    pageId = 0;
    pm::DiscardLastError();
    saved.Restore();
}

// Each failure returns at once and leaves behind what has been built so far; KVDBWIN::Create then
// clears it all away through DestroyWindows. The owner's notebook and database must be set before
// the call.
long KVDBPAGEWIN::Create(KVDBWIN* owner, long pageKind, const char* tabText, const char* openText) {
    dbWindow = owner;
    kind = pageKind;
    KVNOTEBOOK& book = owner->notebook;
    // Fills in pageId, which the later notebook calls here and PageOnTop, PageSelected and TurnTo
    // use to identify the page.
    if (long rc = book.InsertPage(pageId, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)) return rc;
    if (long rc = book.SetTabText(pageId, tabText)) return rc;
    // The page and its controls start with no size. BKA_AUTOPAGESIZE lets the notebook size the
    // page window, and the WM_SIZE that follows brings Layout into play.
    if (long rc = CreateChild(book.hwnd, nullptr, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, static_cast<unsigned long>(kind), book.hwnd))
        return rc;
    list.rowSourceType = KVLB_SOURCE_VALUES;
    list.columnCount = 1;
    list.boundColumn = 1;
    // ListWndProc finds the database window through this pointer, so it must be set before the
    // list is subclassed below.
    list.ownerObject = owner;
    if (long rc = list.CreateChild(hwnd, nullptr, WS_VISIBLE, 0, 0, 0, 0, 0, hwnd)) return rc;
    if (long rc = newButton.CreateChild(hwnd, "~New", WS_VISIBLE, 0, 0, 0, 0, DBPAGE_NEW, hwnd)) return rc;
    if (long rc = openButton.CreateChild(hwnd, openText, WS_VISIBLE, 0, 0, 0, 0, DBPAGE_OPEN, hwnd)) return rc;
    if (long rc = designButton.CreateChild(hwnd, "~Design", WS_VISIBLE, 0, 0, 0, 0, DBPAGE_DESIGN, hwnd))
        return rc;
    if (long rc = book.SetPageWindow(pageId, hwnd)) return rc;

    KVSTRING record, name;
    // Reads the stored objects of this kind one after another. AddObjectName puts each name in its
    // sorted place, so the order of the records does not matter.
    long rc = owner->database->GetFirstObject(kind, record);
    while (rc == 0) {
        long pos = 0;
        if ((rc = GetFieldFromRec(record, pos, name))) return rc;
        if ((rc = owner->AddObjectName(kind, name.Str()))) return rc;
        rc = owner->database->GetNextObject(kind, record);
    }
    // Running out of records is the normal end of the loop; any other code is a real failure. The
    // end-of-file error is then cleared so that it is not taken for one later.
    if (rc != ERR_END_OF_FILE) return rc;
    ClearError();
    // Each AddObjectName made its own new name the current row, so the selection is moved back to
    // the top once the list is full.
    list.SetCurrentRow(1);

    // Done last, when the list is filled. Every page stores the procedure it replaced in the same
    // oldListProc, which works because the five lists are of one window class and so give the same
    // value.
    PFNWP previous = pm::SubclassWindow(list.hwnd, KVDBWIN::ListWndProc);
    if (!previous) return KV_SETPMERROR();
    owner->oldListProc = previous;
    return 0;
}

// Presentation Manager measures y from the bottom edge, so the list sits at y 0 and the buttons
// above it. With a page of 300 by 200 and a text of 40 by 14, the buttons are 56 by 24 at y 172
// and x 62, 122 and 182, with gaps of 4, and the list is 292 by 168.
void KVDBPAGEWIN::Layout(long cx, long cy) {
    HPS hps = 0;
    long tw = 0, th = 0;
    // All three buttons take their size from the word "Design". If no presentation space can be
    // had, the text size stays 0 and the buttons shrink to 16 by 10.
    if (GetPS(&hps) == 0) {
        QueryTextSize(hps, "Design", &tw, &th);
        ReleasePS(hps);
    }
    ClearError();
    const long h = th + 10, w = tw + 16;
    list.SetPos(4, 0, cx - 8, cy - (h + 8));
    const long c = cx / 2;
    const long top = cy - 4 - h;
    newButton.SetPos(static_cast<long>(c - (1.5 * w + 4)), top, w, h);
    openButton.SetPos(static_cast<long>(c - 0.5 * w), top, w, h);
    designButton.SetPos(static_cast<long>(0.5 * w + 4 + c), top, w, h);
    ClearError();
}

void KVDBPAGEWIN::Paint() {
    RECTL r{};
    HPS hps = pm::BeginPaint(hwnd, &r);
    if (!hps) return;
    gpi::FillRect(hps, r, CLR_PALEGRAY);
    pm::EndPaint(hps);
}

MRESULT KVDBPAGEWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SIZE: Layout(pm::LoShort(mp2), pm::HiShort(mp2)); return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_COMMAND: {
        if (!dbWindow) break;
        USHORT button = pm::LoUShort(mp1);
        if (button < DBPAGE_NEW || button > DBPAGE_DESIGN) break;
        // The click has moved the focus to the button. Giving it back to the list keeps the Alt
        // keys working, since ListWndProc sees just the keys that reach the list.
        list.SetFocus();
        KVSTRING name;
        list.GetText(name);
        if (button == DBPAGE_NEW)
            dbWindow->NewObject(kind, Named("Error opening %s in design view.", kind, "").c_str(), true);
        else if (name.IsNull())
            ;   // an empty list: nothing to open or design
        else if (button == DBPAGE_OPEN)
            dbWindow->OpenObject(kind, name.Str(), false);
        else
            dbWindow->DesignObject(kind, name.Str(), "Error opening %s '%s' in design view.", true);
        return 0;
    }
    case WM_CONTROL:
        if (dbWindow && pm::LoUShort(mp1) == list.id && pm::HiUShort(mp1) == LN_ENTER) {
            KVSTRING name;
            list.GetText(name);
            if (!name.IsNull()) dbWindow->OpenObject(kind, name.Str(), false);
            return 0;
        }
        break;
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Creating and destroying the window
// ---------------------------------------------------------------------------

KVDBWIN::~KVDBWIN() { DestroyWindows(); }

// Works from the inside out: pages, notebook, client window, frame. Create also calls it after a
// failure, so any of these may not exist yet.
void KVDBWIN::DestroyWindows() {
    // The pages go while oldListProc is still set, because each page needs it to give its list the
    // original procedure back. Clearing it earlier would leave the lists subclassed as they are
    // destroyed.
    for (KVDBPAGEWIN& page : pages) page.DestroyWindows();
    KVSAVEDERROR saved;
    notebook.Destroy();
    // The handle is read before the client window goes, and IsWindow then tells whether the frame
    // still exists, so that it is not destroyed twice.
    HWND frameWindow = frame ? frame->hwnd : 0;
    Destroy();
    if (frameWindow && pm::IsWindow(frameWindow)) pm::DestroyWindow(frameWindow);
    if (frame) frame->hwnd = 0;
    oldListProc = nullptr;
    pm::DiscardLastError();
    saved.Restore();
}

// Each step runs only while rc is 0, so the first failure skips the rest and falls through to the
// teardown. Without an application window it returns before anything has been made.
long KVDBWIN::Create(KVDATABASE* db) {
    if (!application) return SetErrorText("There is no application window for the database window.");
    database = db;
    long tabWidth = 0, tabHeight = 0;
    long rc = application->CreateDocument(*this, db->name.Str(), DBWIN_ICON, " Reports ", &tabWidth, &tabHeight);
    // The margins around the tab text also feed the frame size below. If CreateDocument gives 60
    // by 16, a tab is 64 by 24 and the frame 384 by 336.
    tabWidth += 4;
    tabHeight += 8;
    if (rc == 0)
        rc = notebook.Create(hwnd, WC_NOTEBOOK, nullptr, WS_VISIBLE | BKS_SPIRALBIND, 0, 0, 0, 0, 0, hwnd);
    if (rc == 0) rc = notebook.SetDimensions(BKA_MAJORTAB, tabWidth, tabHeight);
    if (rc == 0) rc = notebook.SetDimensions(BKA_MINORTAB, 0, 0);
    if (rc == 0) rc = notebook.SetColors(BKA_BACKGROUNDPAGECOLORINDEX, CLR_PALEGRAY);
    for (long kind = OBJECT_TABLE; rc == 0 && kind <= OBJECT_MACRO; ++kind)
        rc = pages[kind - 1].Create(this, kind, kPageTexts[kind - 1].tab, kPageTexts[kind - 1].open);
    if (rc == 0) rc = frame->SetPos(0, 0, 6 * tabWidth, 14 * tabHeight);
    if (rc == 0) rc = frame->Show();
    if (rc == 0) rc = frame->Activate();
    if (rc == 0) rc = pages[0].list.SetFocus();
    if (rc) {
        // rc alone is not enough for the caller, who also shows the stored message; it has to
        // outlast the teardown.
        KVSAVEDERROR saved;
        DestroyWindows();
        saved.Restore();
    }
    return rc;
}

// ---------------------------------------------------------------------------
// The lists
// ---------------------------------------------------------------------------

KVDBPAGEWIN* KVDBWIN::Page(long kind) { return ValidKind(kind) ? &pages[kind - 1] : nullptr; }

// Rebuilds the whole item string, putting the name before the first item that is not less than it.
// Adding "Mango" to "Apple;Pear;" stops at i = 1 and gives "Apple;Mango;Pear;" with row 2 current.
// This relies on the list being sorted already.
long KVDBWIN::AddObjectName(long kind, const char* name) {
    KVDBPAGEWIN* page = Page(kind);
    if (!page) return InvalidKind();
    const char* items = page->list.rowSource.Str();
    const long count = CountListItems(items);
    std::string text;
    KVSTRING item;
    long position = 0;   // the new name's row, from 1
    for (long i = 0; i < count; ++i) {
        if (long rc = GetListItem(items, i, item)) return rc;
        if (position == 0 && item.IComp(name) >= 0) {
            text += std::string(name ? name : "") + ";";
            position = i + 1;
        }
        text += std::string(item.Str()) + ";";
    }
    // No item sorts at or after the name, or the list is empty, so it goes at the end.
    if (position == 0) {
        text += std::string(name ? name : "") + ";";
        position = count + 1;
    }
    // Replaces the string that items points into, so items must not be read after this call.
    if (long rc = page->list.SetRowSource(text.c_str())) return rc;
    page->list.SetCurrentRow(position);
    return page->list.Invalidate();
}

long KVDBWIN::RemoveObjectName(long kind, const char* name) {
    KVDBPAGEWIN* page = Page(kind);
    if (!page) return InvalidKind();
    const char* items = page->list.rowSource.Str();
    const long count = CountListItems(items);
    // Read before the row source is replaced, so that the selection can be put back afterwards.
    const long current = page->list.currentRow;
    std::string text;
    KVSTRING item;
    long kept = 0;
    for (long i = 0; i < count; ++i) {
        if (long rc = GetListItem(items, i, item)) return rc;
        if (item.IComp(name) == 0) continue;
        text += std::string(item.Str()) + ";";
        ++kept;
    }
    if (long rc = page->list.SetRowSource(text.c_str())) return rc;
    // With row 3 of 3 current and one name removed, kept is 2 and row 2 becomes current; with row
    // 1 current, row 1 stays. When the list is left empty, no row is set.
    if (kept > 0) page->list.SetCurrentRow(current < kept ? current : kept);
    return page->list.Invalidate();
}

long KVDBWIN::GetObjectNames(long kind, KVSTRING& out) {
    KVDBPAGEWIN* page = Page(kind);
    if (!page) return InvalidKind();
    return out.Copy(page->list.rowSource);
}

long KVDBWIN::SelectObject(long kind, const char* name) {
    KVDBPAGEWIN* page = Page(kind);
    if (!page) return InvalidKind();
    if (long rc = notebook.TurnToPage(page->pageId)) return rc;
    if (long rc = page->list.SetText(name)) return rc;
    return page->list.SetFocus();
}

// A failed query, or an id that belongs to no page, counts as the Tables page, because
// GetSelection uses the result as an index without checking it.
long KVDBWIN::PageOnTop() {
    unsigned long top = 0;
    if (notebook.QueryPageId(BKA_TOP, top, 0)) {
        ClearError();
        return OBJECT_TABLE;
    }
    for (const KVDBPAGEWIN& page : pages)
        if (page.pageId == top) return page.kind;
    return OBJECT_TABLE;
}

long KVDBWIN::GetSelection(long* kind, KVSTRING& name) {
    *kind = PageOnTop();
    return pages[*kind - 1].list.GetText(name);
}

// ---------------------------------------------------------------------------
// Messages, commands and keys
// ---------------------------------------------------------------------------

void KVDBWIN::TurnTo(long kind) {
    if (KVDBPAGEWIN* page = Page(kind)) {
        // A page that cannot be turned to is passed over without a message; the error is cleared
        // so that it does not surface later.
        if (notebook.TurnToPage(page->pageId)) ClearError();
    }
}

// Here failure is finished text, whereas DesignObject expects a format with places for the kind's
// word and the name.
void KVDBWIN::NewObject(long kind, const char* failure, bool showCancel) {
    Report(ObjectKind(kind)->DesignNew(database, ""), showCancel, failure);
}

void KVDBWIN::OpenObject(long kind, const char* name, bool showCancel) {
    Report(ObjectKind(kind)->Open(database, name), showCancel, Named("Error opening %s '%s'.", kind, name));
}

void KVDBWIN::DesignObject(long kind, const char* name, const char* failure, bool showCancel) {
    Report(ObjectKind(kind)->Design(database, name), showCancel, Named(failure, kind, name));
}

// Follows every page change the notebook reports, whether it came from a tab, a key or a command.
// An id that matches no page leaves kind at 0, which disables both print items.
void KVDBWIN::PageSelected(unsigned long pageId) {
    long kind = 0;
    for (KVDBPAGEWIN& page : pages)
        if (page.pageId == pageId) {
            kind = page.kind;
            page.list.SetFocus();
        }
    // Print and Print preview act on reports only.
    if (application) {
        HWND menu = application->menus[WINDOW_DATABASE - WINDOW_NOAPPLICATION];
        if (menu) {
            pm::EnableMenuItem(menu, CMD_PRINTPREVIEW, kind == OBJECT_REPORT);
            pm::EnableMenuItem(menu, CMD_PRINT, kind == OBJECT_REPORT);
        }
    }
    // Trouble with the menu or the focus is not worth a message while turning pages, so both error
    // states are emptied.
    pm::DiscardLastError();
    ClearError();
}

void KVDBWIN::Command(USHORT command) {
    long kind = 0;
    // A copy of the selected name, so name stays valid while deleting, cutting or renaming changes
    // the list it came from.
    KVSTRING selected;
    GetSelection(&kind, selected);
    const char* name = selected.Str();
    // Tables and queries can supply the data of a new query, form or report; on the other pages
    // the new object starts without a source.
    const bool source = kind == OBJECT_TABLE || kind == OBJECT_QUERY;
    // The commands on the selected object act on nothing in an empty list.
    switch (command) {
    case CMD_RENAME:
    case CMD_PRINTPREVIEW:
    case CMD_PRINT:
    case CMD_CUT:
    case CMD_COPY:
    case CMD_DELETE:
        if (selected.IsNull()) return;
        break;
    default: break;
    }
    switch (command) {
    case CMD_RENAME:
        Report(database->RenameObjectDialog(kind, name), true, Named("Error renaming %s '%s'.", kind, name));
        return;
    case CMD_ATTACHTABLE:
        Report(ObjectKind(OBJECT_TABLE)->Dialog(database), true, "Error attaching table.");
        return;
    case CMD_PRINTPREVIEW:
        // Repeats the rule PageSelected applies to the menu items, so the command does nothing on
        // another page even if it arrives some other way.
        if (kind == OBJECT_REPORT)
            Report(ObjectKind(OBJECT_REPORT)->Open(database, name), true, Named("Error previewing %s '%s'.", kind, name));
        return;
    case CMD_PRINT:
        // Printing is the one command here that passes false for showCancel: a cancelled print job
        // ends without a message.
        if (kind == OBJECT_REPORT)
            Report(ObjectKind(OBJECT_REPORT)->Print(database, name, 1), false, Named("Error printing %s '%s'.", kind, name));
        return;
    case CMD_RUNMACRO:
        Report(ObjectKind(OBJECT_MACRO)->Dialog(database), true, "Error running macro.");
        return;
    case CMD_NEWTABLE:
        Report(ObjectKind(OBJECT_TABLE)->DesignNew(database, ""), true, "Error designing new table.");
        return;
    case CMD_NEWQUERY: {
        // On the Tables or Queries page the new query selects from the
        // selected object.
        std::string sql = source ? "SELECT * FROM [" + std::string(name) + "]" : "";
        Report(ObjectKind(OBJECT_QUERY)->DesignNew(database, sql.c_str()), true, "Error designing new query.");
        return;
    }
    case CMD_NEWFORM:
    case CMD_NEWREPORT: {
        const long made = command == CMD_NEWFORM ? OBJECT_FORM : OBJECT_REPORT;
        Report(ObjectKind(made)->DesignNew(database, source ? name : ""), true,
               made == OBJECT_FORM ? "Error designing new form." : "Error designing new report.");
        return;
    }
    case CMD_NEWMACRO:
        Report(ObjectKind(OBJECT_MACRO)->DesignNew(database, ""), true, "Error designing new macro.");
        return;
    case CMD_CUT:
        Report(database->CutObject(kind, name), true, Named("Error cutting %s '%s' to clipboard.", kind, name));
        return;
    case CMD_COPY:
        Report(database->CopyObject(kind, name), true, Named("Error copying %s '%s' to clipboard.", kind, name));
        return;
    case CMD_PASTE:
        Report(database->PasteObject(kind), true, Named("Error pasting %s '%s' from clipboard.", kind, name));
        return;
    case CMD_DELETE:
        Report(database->ConfirmDeleteObject(kind, name, 1), true, Named("Error deleting %s '%s'.", kind, name));
        return;
    case CMD_TILE: Tile(); return;
    case CMD_CASCADE: Cascade(); return;
    case CMD_ARRANGEICONS: ArrangeIcons(); return;
    case CMD_NEWAPPLICATION:
    case CMD_OPENAPPLICATION:
    case CMD_CLOSEAPPLICATION:
    case CMD_EXIT:
    case CMD_ABOUT:
    case CMD_HELP:
    case CMD_HELPINDEX:
    case CMD_HELPCONTENTS:
    case CMD_GENERALHELP:
    case CMD_USINGHELP:
    case CMD_CONNECT:
        // SendMsg returns after the application has handled the command. Closing or leaving may
        // have destroyed this window by then, so nothing of it is used afterwards.
        if (application) pm::SendMsg(application->hwnd, WM_COMMAND, command, pm::MPFromShorts(CMDSRC_OTHER, FALSE));
        return;
    default: break;
    }
    // The five view commands follow the order of the kinds: 139 gives 139 - 137 + 1 = 3, the Forms
    // page.
    if (command >= CMD_VIEWTABLES && command < CMD_VIEWTABLES + 5) {
        TurnTo(command - CMD_VIEWTABLES + OBJECT_TABLE);
        return;
    }
    if (command >= CMD_FIRSTTEST && command <= CMD_LASTTEST) {
        KVDEVTEST test = g_tests[command - CMD_FIRSTTEST];
        // A missing test is turned into an ordinary error, so both cases go through the same
        // Report.
        long rc = test ? test() : SetErrorText("The self-test %u is not available in this version.", command);
        Report(rc, true, "Error running the self-test.");
    }
}

MRESULT KVDBWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_ACTIVATE:
        // mp1 is non-zero when the window is being activated; losing activation changes nothing
        // here.
        if (mp1 && application && frame && application->SetWindowType(frame->hwnd, WINDOW_DATABASE))
            ShowError("Error setting window type.");
        return 0;
    // The default handling is skipped either way, so the window stays open when the closing is
    // refused.
    case WM_CLOSE:
        // The file's closing destroys this window; the object lives on
        // until the file's object goes.
        if (long rc = CloseApplication()) {
            // A window that refused may have recorded nothing.
            if (GetErrorCode() == 0) KV_SETERROR(rc);
            ShowError("Error closing database.");
        }
        return 0;
    case WM_CONTROL:
        if (pm::LoUShort(mp1) == notebook.id && pm::HiUShort(mp1) == BKN_PAGESELECTED) {
            // mp2 is read as this structure only after the id and the notification code match,
            // because other notifications carry something else in it.
            const auto* notify = pm::PtrFromMP<PAGESELECTNOTIFY>(mp2);
            if (notify) PageSelected(notify->ulPageIdNew);
            return 0;
        }
        break;
    case WM_SIZE:
        // The notebook fills the client area and resizes its pages in turn, which leads to each
        // page's Layout. A failure to move it is dropped.
        notebook.SetPos(0, 0, pm::LoShort(mp2), pm::HiShort(mp2));
        ClearError();
        return 0;
    case WM_COMMAND: Command(pm::LoUShort(mp1)); return 0;
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}

// Acts on Alt key presses and passes everything else to the list's own procedure. Returning 1
// marks a key as handled, so the list does not see it.
MRESULT KVDBWIN::ListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* list = static_cast<KVWINDOW*>(pm::QueryWindowPtr(hwnd, QWL_USER));
    auto* db = list ? static_cast<KVDBWIN*>(list->ownerObject) : nullptr;
    if (!db) {
        ShowError("Internal error: could not find application window from window handle.");
        return 1;
    }
    // Falls back to the general window procedure while oldListProc is not set, so that a message
    // always has somewhere to go.
    PFNWP next = db->oldListProc ? db->oldListProc : KVWINDOW::WindowProc;
    const USHORT flags = pm::CharFlags(mp1);
    if (msg != WM_CHAR || (flags & KC_KEYUP) || !(flags & KC_ALT)) return next(hwnd, msg, mp1, mp2);
    const uint32_t code = pm::CharCode(mp2);
    // Upper and lower case count as the same key. Codes from 128 up become 0, which matches no
    // case below and also keeps toupper within its valid range.
    const int key = code < 128 ? std::toupper(static_cast<int>(code)) : 0;
    long kind = 0;
    // The list itself tells which page the key came from. If it belongs to none of the pages, kind
    // stays 0 and the key is passed on.
    for (const KVDBPAGEWIN& page : db->pages)
        if (&page.list == list) kind = page.kind;
    if (kind == 0) return next(hwnd, msg, mp1, mp2);
    KVSTRING name;
    switch (key) {
    case 'T': db->TurnTo(OBJECT_TABLE); return 1;
    case 'Q': db->TurnTo(OBJECT_QUERY); return 1;
    case 'S': db->TurnTo(OBJECT_FORM); return 1;
    case 'R': db->TurnTo(OBJECT_REPORT); return 1;
    case 'M': db->TurnTo(OBJECT_MACRO); return 1;
    case 'N': db->NewObject(kind, Named("Error designing new %s.", kind, "").c_str(), false); return 1;
    case 'O':
    case 'U':
        // Lets O through on every page but Macros and U on Macros alone. O on the Macros page
        // compares false with true, so it breaks out and goes to the list's own procedure.
        if ((key == 'U') != (kind == OBJECT_MACRO)) break;
        list->GetText(name);
        db->OpenObject(kind, name.Str(), false);
        return 1;
    case 'D':
        list->GetText(name);
        db->DesignObject(kind, name.Str(), "Error designing %s '%s'.", false);
        return 1;
    default: break;
    }
    return next(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Arranging the windows of the main client
// ---------------------------------------------------------------------------

namespace {

// A snapshot of one child window's state, taken before any window is moved, so that the arranging
// does not affect its own input.
struct CHILD {
    HWND hwnd;
    bool eligible;    // a non-zero id and not minimized
    bool minimized;
    bool maximized;
};

// The children of the main client, topmost first.
std::vector<CHILD> MainChildren() {
    std::vector<CHILD> out;
    if (!application || !application->hwnd) return out;
    for (HWND child : pm::EnumChildren(application->hwnd)) {
        SWP swp{};
        pm::QueryWindowPos(child, &swp);
        const bool minimized = (swp.fl & SWP_MINIMIZE) != 0;
        out.push_back({child, pm::QueryWindowId(child) != 0 && !minimized, minimized, (swp.fl & SWP_MAXIMIZE) != 0});
    }
    return out;
}

// A window's own rectangle starts at 0, 0, so xRight is its width and yTop its height. Without an
// application window it is empty, and Tile then does nothing.
RECTL ClientRect() {
    RECTL r{};
    if (application) pm::QueryWindowRect(application->hwnd, &r);
    return r;
}

SWP Place(const CHILD& c, long x, long y, long cx, long cy) {
    SWP s{};
    s.hwnd = c.hwnd;
    s.x = x;
    s.y = y;
    s.cx = cx;
    s.cy = cy;
    // A maximized window is restored in the same step, so that it takes on the new position and
    // size.
    s.fl = SWP_MOVE | SWP_SIZE | SWP_SHOW | (c.maximized ? SWP_RESTORE : 0);
    return s;
}

} // namespace

// Lays out n windows in a near-square grid, with cols the whole part of the square root of n. For
// n = 7, k ends at 3, so cols is 2, rows 3 and extra 1, and the rows hold 2, 2 and 3 windows. No
// window to tile gives rows 0 and an early return.
void KVDBWIN::Tile() {
    const std::vector<CHILD> children = MainChildren();
    unsigned long n = 0, m = 0;
    for (const CHILD& c : children) {
        if (c.eligible) ++n;
        if (c.minimized) ++m;
    }
    unsigned long k = 2;
    while (n >= k * k) ++k;
    const unsigned long cols = k - 1;
    const unsigned long rows = n / cols;
    unsigned long extra = n % cols;
    RECTL r = ClientRect();
    // Keeps a strip two icons high free at the bottom when there are minimized windows; y grows
    // upward, so raising yBottom does this.
    if (m > 0) r.yBottom += 2 * pm::QuerySysValue(SV_CYICON);
    if (r.xRight <= 0 || r.yBottom >= r.yTop || n == 0 || rows == 0) return;
    // Whole-number division: a height of 400 in 3 rows gives 133 each and leaves 1 pixel free at
    // the bottom. Row 0 is the top one.
    const long rowHeight = (r.yTop - r.yBottom) / static_cast<long>(rows);
    std::vector<SWP> swps;
    size_t next = 0;
    for (unsigned long i = 0; i < rows; ++i) {
        // The last `extra` rows take one window more.
        const unsigned long columns = rows - i <= extra ? cols + 1 : cols;
        const long width = r.xRight / static_cast<long>(columns);
        for (unsigned long j = 0; j < columns; ++j) {
            while (next < children.size() && !children[next].eligible) ++next;
            if (next == children.size()) break;
            swps.push_back(Place(children[next++], static_cast<long>(j) * width,
                                 r.yTop - static_cast<long>(i + 1) * rowHeight, width, rowHeight));
        }
        // extra falls along with the rows still to come, so once a row has taken the additional
        // window, each row after it does too.
        if (rows - i <= extra) --extra;
    }
    if (!swps.empty()) pm::SetMultWindowPos(swps.data(), static_cast<ULONG>(swps.size()));
    pm::DiscardLastError();
}

// Offsets each window by one title bar from the last and starts over at the top-left after steps +
// 1 windows. With a height of 600, dy 30, a width of 800 and dx 20, steps is 6 and each window is
// 680 by 420; the seventh ends exactly at the bottom-right corner and the eighth is back at the
// start.
void KVDBWIN::Cascade() {
    const std::vector<CHILD> children = MainChildren();
    RECTL r = ClientRect();
    // Unlike Tile, keeps the icon strip free even when nothing is minimized.
    r.yBottom += 2 * pm::QuerySysValue(SV_CYICON);
    const long dx = pm::QuerySysValue(SV_CXSIZEBORDER) + pm::QuerySysValue(SV_CXMINMAXBUTTON) / 2;
    const long dy = pm::QuerySysValue(SV_CYMINMAXBUTTON) + pm::QuerySysValue(SV_CYSIZEBORDER);
    const long height0 = r.yTop - r.yBottom;
    // The offsets together use at most a third of the height. A dy of 0 gives no steps, which
    // avoids dividing by zero and puts every window in the same place.
    const long steps = dy > 0 ? height0 / (3 * dy) : 0;
    const long width = r.xRight - steps * dx;
    const long height = height0 - steps * dy;
    std::vector<SWP> swps;
    long i = 0;
    // From the bottom of the z-order upward.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!it->eligible) continue;
        const long k = i++ % (steps + 1);
        swps.push_back(Place(*it, k * dx, r.yTop - height - k * dy, width, height));
    }
    if (!swps.empty()) pm::SetMultWindowPos(swps.data(), static_cast<ULONG>(swps.size()));
    pm::DiscardLastError();
}

void KVDBWIN::ArrangeIcons() {
    std::vector<SWP> swps;
    for (const CHILD& c : MainChildren()) {
        if (!c.minimized) continue;
        // The frame chooses an icon slot again.
        pm::SetWindowULong(c.hwnd, QWS_XMINIMIZE, static_cast<uintptr_t>(-1));
        pm::SetWindowULong(c.hwnd, QWS_YMINIMIZE, static_cast<uintptr_t>(-1));
        SWP s{};
        s.hwnd = c.hwnd;
        // SWP_MOVE alone leaves the size, the z-order and the minimized state as they are.
        s.fl = SWP_MOVE;
        swps.push_back(s);
    }
    if (!swps.empty()) pm::SetMultWindowPos(swps.data(), static_cast<ULONG>(swps.size()));
    pm::DiscardLastError();
}

// The numbers must be kept in step with the constants in the header: 123 is CMD_RUNMACRO, 125 to
// 129 are the new objects and 149 to 151 the arranging commands. Commands on the selected object,
// such as CMD_DELETE (134), give false.
bool IsApplicationCommand(USHORT c) {
    return c == 123 || c == 124 || (c >= 125 && c <= 129) || (c >= 149 && c <= 151) || c == 155 || c == 267 ||
           (c >= 280 && c <= 283) || c == 292;
}
