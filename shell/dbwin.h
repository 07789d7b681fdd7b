// The database window: the main view of an open application file, a frame
// inside the main client whose client is a notebook with one page per stored
// object kind (Tables, Queries, Forms, Reports, Macros).  Each page lists
// the names of its kind in alphabetical order (without regard to case) and
// has the buttons New, Open (Run on the Macros page) and Design.  Layer:
// shell; calls foundation, platform/pm and platform/gpi.
//
// While it is active (window type 102) the window receives the commands of
// the shared menu bar: it renames, attaches, previews, prints, runs, makes,
// cuts, copies, pastes and deletes objects through the object store and the
// kinds' modules (shell/database.h), turns its pages, tiles, cascades and
// arranges the windows of the main client, and sends the application's own
// commands (new, open, close application, exit, help, about, connect) on to
// the application window.  Each failure is shown with the window's own text
// ("Error renaming table 'Orders'.") followed by the stored message.
//
// Keys of a page list (its subclass procedure ListWndProc): Alt+T, Q, S, R,
// M turn to a page; Alt+N makes a new object of the page's kind; Alt+O
// (not on the Macros page) and Alt+U (Macros page only) open or run the
// selected object; Alt+D designs it.  Enter or a double click opens.
//
// One KVDBWIN exists per KVDATABASE, as its member; its windows exist only
// for the current application file, from KVDATABASE::ShowWindow to
// KVDATABASE::Close.  The object store keeps the lists in step through
// AddObjectName and RemoveObjectName.
#pragma once

#include "foundation/button.h"
#include "foundation/datatype.h"
#include "foundation/listbox.h"
#include "foundation/notebook.h"
#include "foundation/window.h"
#include "platform/pm/pmtypes.h"

class KVDATABASE;
class KVDBWIN;

// The commands the database window carries out (menu 102 and its
// accelerators; the test commands have no menu item).
constexpr USHORT CMD_RENAME = 115;
constexpr USHORT CMD_ATTACHTABLE = 118;
constexpr USHORT CMD_PRINTPREVIEW = 120;
constexpr USHORT CMD_PRINT = 121;
constexpr USHORT CMD_RUNMACRO = 123;
constexpr USHORT CMD_NEWTABLE = 125;
constexpr USHORT CMD_NEWQUERY = 126;
constexpr USHORT CMD_NEWFORM = 127;
constexpr USHORT CMD_NEWREPORT = 128;
constexpr USHORT CMD_NEWMACRO = 129;
constexpr USHORT CMD_CUT = 132;
constexpr USHORT CMD_PASTE = 133;
constexpr USHORT CMD_DELETE = 134;
constexpr USHORT CMD_COPY = 186;
constexpr USHORT CMD_VIEWTABLES = 137;   // ... CMD_VIEWTABLES + 4: the Macros page
constexpr USHORT CMD_TILE = 149;
constexpr USHORT CMD_CASCADE = 150;
constexpr USHORT CMD_ARRANGEICONS = 151;
constexpr USHORT CMD_FIRSTTEST = 103;    // 103 .. 109: developer self-tests
constexpr USHORT CMD_LASTTEST = 109;

// The ids of a page's buttons.
constexpr ULONG DBPAGE_NEW = 1;
constexpr ULONG DBPAGE_OPEN = 2;
constexpr ULONG DBPAGE_DESIGN = 3;

// The icon of the database window's frame (a pointer resource).
constexpr ULONG DBWIN_ICON = 102;

// A developer self-test of another module, run by the test commands 103 to
// 109; it shows its own message boxes.  The program's entry plugs in the
// ones it has (SetDeveloperTest; null removes one); a command without one
// says that the test is not available.
using KVDEVTEST = long (*)();
void SetDeveloperTest(USHORT command, KVDEVTEST test);

// One page of the notebook: the list of the kind's names and its buttons.
// Its window id is its kind.
class KVDBPAGEWIN : public KVWINDOW {
public:
    KVDBPAGEWIN() = default;
    ~KVDBPAGEWIN() override;

    // Inserts a page at the end of the notebook with the tab text, creates
    // the page window with its list and buttons ("~New", openText,
    // "~Design"), fills the list with the names of the kind in file order
    // and selects row 1.
    long Create(KVDBWIN* owner, long pageKind, const char* tabText, const char* openText);
    // Layout (WM_SIZE), the pale grey background, the buttons and Enter or
    // a double click in the list.
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Destroys the buttons, the list and the page window.
    void DestroyWindows();

    KVDBWIN* dbWindow = nullptr;   // the owning database window
    unsigned long pageId = 0;      // the notebook's id of the page
    long kind = 0;                 // OBJECT_TABLE ... OBJECT_MACRO
    KVLISTBOX list;                // the names, each followed by ';'; its ownerObject is dbWindow
    KVBUTTON newButton;            // id DBPAGE_NEW
    KVBUTTON openButton;           // id DBPAGE_OPEN: "~Open", or "R~un" for macros
    KVBUTTON designButton;         // id DBPAGE_DESIGN

private:
    void Layout(long cx, long cy);
    void Paint();
};

class KVDBWIN : public KVWINDOW {
public:
    KVDBWIN() = default;
    // Destroys the pages, the notebook and the frame.
    ~KVDBWIN() override;

    // Builds the window for db: a frame in the main client titled with the
    // application's name, the notebook with its five pages filled from the
    // store, 6 tab widths by 14 tab heights; shows and activates it and
    // gives the Tables list the focus.  A failure is returned and leaves no
    // window behind.
    long Create(KVDATABASE* db);
    // Destroys the whole window (nothing when there is none).
    void DestroyWindows();

    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    // Inserts name into the kind's list in order (without regard to case; an
    // equal name goes before the existing one), makes it the current row
    // and repaints.  "Invalid object type." for a kind outside 1 to 5.
    long AddObjectName(long kind, const char* name);
    // Removes every item equal to name (without regard to case); the current
    // row keeps its number as far as the list still reaches.
    long RemoveObjectName(long kind, const char* name);
    // The kind's names, each followed by ';'.
    long GetObjectNames(long kind, KVSTRING& out);
    // Turns to the kind's page, selects the row named name and gives the
    // list the focus.
    long SelectObject(long kind, const char* name);
    // The kind of the page on top and the selected name of its list (empty
    // when nothing is selected).
    long GetSelection(long* kind, KVSTRING& name);

    // The subclass procedure of every page list: the Alt keys.
    static MRESULT ListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    // Arranging the windows of the main client (the database window among
    // them): side by side in rows, cascaded from the top-left corner, and
    // the minimized ones back in their icon slots.
    static void Tile();
    static void Cascade();
    static void ArrangeIcons();

    // ---- The operations of the pages, keys and commands -------------------
    // Each shows its failure under the window's text and returns nothing.
    void NewObject(long kind, const char* failure, bool showCancel);
    void OpenObject(long kind, const char* name, bool showCancel);
    void DesignObject(long kind, const char* name, const char* failure, bool showCancel);
    void TurnTo(long kind);

    KVDATABASE* database = nullptr;   // the application file shown; not owned
    KVNOTEBOOK notebook;              // fills the client
    KVDBPAGEWIN pages[5];             // kinds 1 to 5
    PFNWP oldListProc = nullptr;      // the lists' own procedure (all five share one class)

private:
    KVDBPAGEWIN* Page(long kind);
    long PageOnTop();
    void Command(USHORT command);
    void PageSelected(unsigned long pageId);
};

// The application's commands (Run macro, Exit, the new objects, Tile,
// Cascade, Arrange icons, About, help, Connect), which every object window
// passes to the database window.
bool IsApplicationCommand(USHORT command);
