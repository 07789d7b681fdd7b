// The application object KVAPP: the client window of the main frame and the
// home of everything that lives as long as the program (the shared menus,
// accelerator tables, pointers and bitmaps, the data-source layer, the open
// application file, the open objects and the active one, the built-in
// function registry, the toolbar, the status bar and the help instance);
// the start-up and shutdown of the main program; the window types.  Layer:
// shell; calls foundation, platform/pm and platform/gpi, and the data-source
// layer and the application-file module through shell/appservices.h.
//
// One object per run, reached through `application`.  It completes the
// window toolkit's KVAPPBASE (anchor block, queue, window ids, resolution)
// and is the error state's host: message boxes belong to the main frame and
// the code of an error shown while a built-in function runs goes to that
// function.
//
// Window types: whenever an object window becomes active it calls
// SetWindowType with its type, and the main frame then shows that type's
// menu bar (owned by the window's frame, so that menu and toolbar commands
// reach the window), its tools, its help table and, for some types, gives
// the window's frame an accelerator table:
//
//   type  window                      accelerators  help panel
//   101   main frame, no application  -              6
//   102   database window             101            15
//   103   table designer              -              23
//   104   query designer              -              46
//   105   form designer               109            77
//   106   report designer             109            117
//   107   macro designer              -              143
//   108   table datasheet             108            161
//   109   query datasheet             108            161
//   110   form in spreadsheet view    108            161
//   111   form view                   108            75
//   112   print preview               110            136
#pragma once

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/glist.h"
#include "platform/pm/accel.h"
#include "platform/pm/help.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmtypes.h"
#include "shell/appobject.h"
#include "shell/appservices.h"
#include "shell/function.h"
#include "shell/toolbar.h"

class KVDATABASE;
class KVMACRO;
class KVSYNTAXNODE;

// Window types; each is also the id of its menu resource.
enum WindowType : long {
    WINDOW_NOAPPLICATION = 101,
    WINDOW_DATABASE = 102,
    WINDOW_TABLEDESIGN = 103,
    WINDOW_QUERYDESIGN = 104,
    WINDOW_FORMDESIGN = 105,
    WINDOW_REPORTDESIGN = 106,
    WINDOW_MACRODESIGN = 107,
    WINDOW_TABLEDATASHEET = 108,
    WINDOW_QUERYDATASHEET = 109,
    WINDOW_FORMSPREADSHEET = 110,
    WINDOW_FORMVIEW = 111,
    WINDOW_PRINTPREVIEW = 112,
};
constexpr int WINDOW_TYPE_COUNT = 12;

// The commands the application window carries out itself.
constexpr USHORT CMD_NEWAPPLICATION = 111;
constexpr USHORT CMD_OPENAPPLICATION = 112;
constexpr USHORT CMD_CLOSEAPPLICATION = 113;
constexpr USHORT CMD_EXIT = 124;
constexpr USHORT CMD_ABOUT = 155;
constexpr USHORT CMD_HELP = 267;           // the toolbar's help tool
constexpr USHORT CMD_HELPINDEX = 280;
constexpr USHORT CMD_HELPCONTENTS = 281;
constexpr USHORT CMD_GENERALHELP = 282;
constexpr USHORT CMD_USINGHELP = 283;
constexpr USHORT CMD_CONNECT = 292;

// Resource ids of the main frame (its icon too), the start-up logo and the
// About dialog.
constexpr ULONG ID_MAINFRAME = 101;
constexpr ULONG DLG_LOGO = 111;
constexpr ULONG DLG_ABOUT = 115;

// The pointers and bitmaps that the application object loads, in the order
// of its arrays.
constexpr ULONG APP_POINTER_IDS[] = {102, 103, 104, 105, 106, 107, 98, 99};
constexpr ULONG APP_BITMAP_IDS[] = {103, 104, 105, 106, 107, 108, 5, 109, 110, 111, 112, 113,
                                    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125,
                                    126, 127, 128, 129, 130, 131, 132, 133, 134, 135};
constexpr int APP_POINTER_COUNT = sizeof APP_POINTER_IDS / sizeof APP_POINTER_IDS[0];
constexpr int APP_BITMAP_COUNT = sizeof APP_BITMAP_IDS / sizeof APP_BITMAP_IDS[0];

// The point sizes the font tools offer.
constexpr const char* APP_FONT_SIZES = "8;9;10;11;12;14;16;18;20;22;24;26;28;36;48;72;";

class KVAPP : public KVAPPBASE, public KVERRORHOST {
public:
    // Makes itself the application (`application`, the toolkit's appBase),
    // the error state's host and the owner of the installed function
    // registry.  dataSources is required; files null gives KVNOAPPFILES.
    // Neither is owned.
    KVAPP(KVDATASOURCES* dataSources, KVAPPFILES* files = nullptr);
    // Deletes the objects still open (each as its kind), closes an
    // application file still open (KVAPPFILES::CloseAtExit), deletes the
    // bitmaps, the tools; gives back the error host and the registry it
    // replaced.
    ~KVAPP() override;

    // ---- Start-up and shutdown ------------------------------------------------
    // Clears the macro and function state, starts the window system on the
    // display and loads the shared resources: pointers, font names, bitmaps,
    // accelerator tables, and the menus (parked at the object window).  The
    // first failure's status (every menu is loaded even after one failed).
    long Init(const pm::DisplayOptions& display = {});
    // Creates the main frame ("Tabulyst", resource id 101) with the toolbar
    // and the status bar as frame controls, takes the display's resolution,
    // places the frame at 5% of the screen with 90% of its size, shows and
    // activates it and installs window type 101.
    long Create();
    // The help instance ("Tabulyst Help" on TABULYST.HLP) on the help table
    // of the current window type, associated with the main frame.  A failure
    // is shown ("Error creating help instance.", "Error associating help
    // instance with window.") and the program runs without help.  Always 0.
    long StartHelp();
    // Releases the help instance, if any.  0.
    long EndHelp();
    // Closes an application file still open (KVAPPFILES::CloseAtExit: its
    // windows are asked to close, none can refuse), then destroys the main
    // frame with its client, toolbar, status bar and tools.  0.
    long Destroy();

    // ---- The application window ---------------------------------------------------
    // WM_USER (posted once at start-up with argc and argv): opens the first
    // argument as the application file, then removes the logo.  WM_CLOSE and
    // Exit close the application file and end the message loop, unless the
    // closing fails or is refused.  WM_COMMAND: new, open, close application,
    // Exit, About, the help commands, Connect.
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    // Dispatches the messages waiting now, without waiting; a WM_QUIT stays
    // for the main loop.  Long work calls it so that windows keep painting;
    // any command, closing windows included, may run meanwhile.
    void ProcessMessages();

    // Position and size for a new object window in the main client (x and y
    // from its top-left corner): the first of the cascade slots in the
    // client's upper-left quarter that the fewest windows lie on.  0.
    long NextWindowPos(long* x, long* y, long* cx, long* cy);
    // Creates an object window of the main client whose client is window:
    // a frame with title bar, system menu, sizing border and minimize and
    // maximize buttons, not yet shown or placed, titled title, with the icon
    // of pointer resource iconId and the client font "8.Helv" (the client is
    // visible and clips its children).  *textWidth and *textHeight receive
    // the size of measure in that font (the notebook tabs' text).
    long CreateDocument(KVWINDOW& window, const char* title, ULONG iconId, const char* measure, long* textWidth,
                        long* textHeight);

    // UnitsToPixels and PixelsToUnits (hundredths of an inch and pixels, by
    // `resolution`) are the toolkit's, KVAPPBASE's.

    // Resolves application-level identifiers: "ACTIVEFORM:control",
    // "FORMS:form:control" and "REPORTS:report:control" (prefixes in any
    // case) to the control's value through the form's resolver; refuses
    // "ACTIVEFORM.", "ACTIVEREPORT." and "ACTIVEREPORT:" and a further
    // attribute after a control name.  *found is 0 when the name is no such
    // identifier (the status is then 0 and nothing is resolved).
    long GetIdentifierValue(const char* name, KVSYNTAXNODE* result, long* valueType, long* found);

    // ---- Window types ----------------------------------------------------------------
    // Installs a window type for frame: nothing when the type is installed
    // already for that frame; else the toolbar belongs to the frame, and for
    // a type 101 to 112 the type's menu (owned by the frame), accelerator
    // table (on the frame), tools and help table follow, each only while no
    // error has occurred.
    long SetWindowType(HWND frame, long type);
    // Makes menu the main frame's menu bar, owned by ownerFrame, parking the
    // one it replaces at the object window.  0.
    long SetFrameMenu(HWND menu, HWND ownerFrame);
    // Rewrites the one-entry help table for frame with the subtable and the
    // extended-help panel and makes frame the help's active window; nothing
    // when there is no help instance.  0.
    long SetHelpTable(HWND frame, const HELPSUBTABLE* subTable, USHORT panel) override;

    // ---- Open objects --------------------------------------------------------------
    // Appends an object to the list (no check for one there already); 99.
    long AddOpenObject(KVAPPOBJECT* object);
    // Removes an object's entry; when it was the active object there is no
    // active object afterwards.  An object not in the list fails with "Could
    // not find open object to remove from list.", unless an error is
    // recorded already: then 0, and that error stays.
    long RemoveOpenObject(KVAPPOBJECT* object);
    // Makes an open object the active one; "Error setting active object to
    // object that is not open." (the active object stays) for another.
    long SetActiveObject(KVAPPOBJECT* object);
    // The active object (of a type; a form, type 3; a report, type 4) into
    // *out; null and "No active object found." when there is none (or it is
    // of another type).
    long GetActiveObject(KVAPPOBJECT** out);
    long GetActiveObjectOfType(long type, KVAPPOBJECT** out);
    long GetActiveForm(KVFORMOBJECT** out);
    long GetActiveReport(KVFORMOBJECT** out);
    // The open object of a kind by name (without regard to case; a name in
    // square brackets is looked up without them): for a table, query or form
    // the first form showing it (a table's or query's datasheet), else an
    // object of the kind that is a report or has its designer or preview
    // open.  Null and "Object '%s' not open." when there is none.
    long FindOpenObject(long kind, const char* name, KVAPPOBJECT** out);

    // ---- Resources and windows -------------------------------------------------------
    // The loaded bitmap / pointer of a resource id; null / 0 for an id that
    // is not among them.
    HBITMAP GetBitmap(ULONG id) const;
    HPOINTER GetPointer(ULONG id) const;
    // The main frame window (0 before Create and after Destroy).
    HWND MainFrame() const;

    // ---- The error state's host --------------------------------------------------------
    HWND MessageOwner() override { return MainFrame(); }
    // Hands an error's code to the built-in function being run, if any.
    void SetFunctionError(long code) override { registry.SetFunctionError(code); }

    // ---- Members ------------------------------------------------------------------------
    HWND menus[WINDOW_TYPE_COUNT] = {};          // menu bars of the window types 101..112
    HPOINTER pointers[APP_POINTER_COUNT] = {};   // APP_POINTER_IDS order
    HBITMAP bitmaps[APP_BITMAP_COUNT] = {};      // APP_BITMAP_IDS order; owned
    HACCEL accelTables[WINDOW_TYPE_COUNT] = {};  // accelerator tables 101..112
    KVDATASOURCES* dbManager;                    // the data-source layer; not owned
    KVAPPFILES* appFiles;                        // the application-file module; not owned
    KVDATABASE* currentDatabase = nullptr;       // the open application file; null when none
    KVLIST<KVAPPOBJECT> openObjects;             // every live application object; owns none while running
    KVAPPOBJECT* activeObject = nullptr;         // valid only while it is in openObjects
    KVSTRING fontFaces;                          // the display's outline families, each followed by ';'
    KVSTRING fontSizes;                          // APP_FONT_SIZES
    // The built-in functions and macro actions, the one being run
    // (registry.currentFunction) and the warnings flag of action queries
    // (registry.showWarnings, 1 at start-up).
    KVFUNCTIONREGISTRY registry;
    long windowType = 0;                         // the type last installed
    KVTOOLBAR toolbar;
    KVSTATUSBAR statusBar;
    PFNWP oldFrameProc = nullptr;                // the main frame's own procedure
    HWND helpInstance = 0;                       // 0 when help could not be started
    KVMACRO* runningMacro = nullptr;             // the macro being run
    long singleStep = 0;                         // the macro runner's single-step mode
    long stopAllMacros = 0;                      // set to stop every running macro
    HELPTABLE helpTable[2] = {};                 // the one entry SetHelpTable writes, then the end

private:
    KVNOAPPFILES noFiles_;                       // appFiles when none was given
    KVERRORHOST* previousHost_ = nullptr;
    KVFUNCTIONREGISTRY* previousRegistry_ = nullptr;

    // The command handlers of WndProc.  ChooseFile runs the file dialog:
    // true when a name was chosen; a cancel ends quietly, another failure is
    // shown under `failure`.
    bool ChooseFile(long create, KVSTRING& path, const char* failure);
    void NewApplication();
    void OpenApplicationCommand();
    void CloseApplicationCommand(bool quit);
    void HelpCommand(USHORT command);

    HWND helpFrame_ = 0;                         // the frame of the help table's entry
};

// The application object; null while there is none.
extern KVAPP* application;

// The subclass procedure of the main frame: adds the toolbar under the menu
// bar and the status bar at the bottom to the frame's controls.
MRESULT AppFrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The dialog procedure of the About dialog: centres it on the screen.
MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The start-up logo: shown centred on the screen and painted at once; a
// logo that cannot be loaded is left out.  RemoveLogo destroys it.
void ShowLogo();
void RemoveLogo();

// The main program: creates the application object on the data-source layer
// and the application-file module (null: none), starts it on the display,
// runs the message loop and shuts down.  Returns the exit status: 0 after a
// normal end, 1 when the program could not start (a failure of the window
// system stays recorded in the error state; the others were shown).
int RunTabulyst(int argc, char* argv[], KVDATASOURCES* dataSources, KVAPPFILES* files,
                const pm::DisplayOptions& display);
