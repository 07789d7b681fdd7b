// The installation program: it installs Tabulyst from its installation
// disks.  Layer: setup; calls foundation (the text value, the record file
// and its fields), platform/qe (where the database library keeps ODBC.INI,
// connect-string values), platform/pm and platform/os.
//
// The program asks for the target directory and whether the user's PATH may
// be extended (dialog 100), then runs the installation as a chain of steps
// that its progress dialog (101) posts to itself, so that Cancel is honoured
// between steps and between files:
//   directory  the target directory is made when missing
//   copy       every file SETUP.CFG lists, from its disk, through a temporary
//              name and a rename; a file whose disk is not there brings the
//              disk prompt; a changed copy of the sample's data is kept as a
//              backup beside the new file
//   sample     SAMPLE.TBY's header and table records get the connect string
//              of the installation directory
//   INI        the database library's ODBC.INI and ODBCINST.INI
//   desktop    a freedesktop menu entry, a MIME type for .TBY files and a
//              folder on the desktop with links to the sample and the read-me
//   profile    PATH extended by a marked block in the user's shell profile
//              (a file in /etc/profile.d for an installation for every
//              user), then the closing message
// An installation is all or nothing: a failure or Cancel at any step puts
// back everything the installation had changed (INSTALLLOG) and the program
// ends with a non-zero status.
//
// Disks.  SETUP.CFG lines are "disk,file" ("%d,%s").  A disk is a directory
// or a mounted medium: the files of a disk are looked for in the program's
// own directory and, when that directory is one of a set named DISK1,
// DISK2 ... (in any case), in the set's directory of the file's disk
// number.  A file found in neither brings the prompt to insert the disk;
// OK looks again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pm/pmmsg.h"
#include "platform/pm/pmtypes.h"
#include "platform/pm/resource.h"
#include "setup/journal.h"

// The dialogs and their items.
constexpr ULONG DLG_SETUP = 100;
constexpr ULONG DID_SETUP_DIRECTORY = 101;
constexpr ULONG DID_SETUP_UPDATEPATH = 102;
constexpr ULONG DID_SETUP_HELP = 998;
constexpr ULONG DID_SETUP_TITLE = 103;      // "Tabulyst" in its large font
constexpr ULONG DID_SETUP_SUBTITLE = 104;   // "Setup"
constexpr ULONG DLG_INSTALL = 101;
constexpr ULONG DID_INSTALL_STEP = 101;
constexpr ULONG DID_INSTALL_ITEM = 102;

// The steps, posted by the progress dialog to itself.
constexpr ULONG WM_SETUP_DIRECTORY = WM_USER + 1;
constexpr ULONG WM_SETUP_COPY = WM_USER + 2;        // mp1 the index of the file
constexpr ULONG WM_SETUP_SAMPLE = WM_USER + 3;
constexpr ULONG WM_SETUP_DESKTOP = WM_USER + 4;
constexpr ULONG WM_SETUP_INI = WM_USER + 5;
constexpr ULONG WM_SETUP_PROFILE = WM_USER + 6;

// The longest target directory and path, SETUP.CFG line and file name.
constexpr size_t SETUP_PATH_MAX = 259;
constexpr size_t SETUP_NAME_MAX = 12;

constexpr const char* SETUP_TITLE = "Tabulyst Setup";
constexpr const char* SETUP_ERROR_TITLE = "Tabulyst Installation";
constexpr const char* SETUP_CONFIG_FILE = "SETUP.CFG";
constexpr const char* SETUP_SAMPLE_FILE = "SAMPLE.TBY";
constexpr const char* SETUP_README_FILE = "README.TXT";
constexpr const char* SETUP_PROGRAM_FILE = "tabulyst";

// The exit status: installed, failed, cancelled.
constexpr int SETUP_EXIT_DONE = 0;
constexpr int SETUP_EXIT_FAILED = 1;
constexpr int SETUP_EXIT_CANCELLED = 2;

// One entry of SETUP.CFG.
struct INSTALLFILE {
    int32_t diskNum;     // the disk that holds the file, shown in the disk prompt
    char filename[13];   // a plain file name of at most 12 characters
};

// What the program knows while it runs.
struct SETUPSTATE {
    std::string sdir;                     // the program's own directory with its '/', or "" (the current one)
    std::string dir;                      // the target directory, absolute, without a final '/'
    unsigned long updateConfig = 0;       // 1: extend PATH in the shell profile
    std::vector<INSTALLFILE> installFile; // the entries of SETUP.CFG
    long totalFiles = 0;
    std::string sampleTemp;               // SAMPLE.TBY copied but not yet in place
    bool failed = false;                  // a step showed its failure
    std::string finished;                 // the closing message once every step ran
    INSTALLLOG log;
};

// The program-wide state.
SETUPSTATE& Setup();

// Shows the step under way and the item it works on in the progress
// dialog, painted at once.
void SetStep(HWND dlg, const char* step, const std::string& item);

// The program: the window system started on the display (TBY_DISPLAY, else
// X11 when DISPLAY is set), the dialogs of module run, the system ended.
// Returns SETUP_EXIT_*.
int SetupMain(int argc, char** argv, HMODULE module);
// The installation with the window system running: program is the path the
// program was started by (its directory is the disk in the drive).
int RunSetup(const char* program, HMODULE module);

// Shows a formatted message box on the desktop with title and style; the
// button pressed.  Error: the error box (title "Tabulyst Installation");
// returns 1 and marks the installation failed.
ULONG VMsg(ULONG style, const char* title, const char* format, ...) __attribute__((format(printf, 3, 4)));
long Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads SETUP.CFG of the program's directory into the state; 0, or 1 after
// its error box.
long LoadInstallList();

// The target directory proposed: ~/tabulyst, /opt/tabulyst for root.
std::string DefaultTargetDirectory();
// The typed target made absolute ("~/" is the home directory, a relative
// path counts from the current directory) without a final '/'; false after
// an error box (empty, too long, a control character in it).
bool MakeTargetAbsolute(const std::string& typed, std::string* out);
// The installed file of a name: the target directory, '/', the name.
std::string InstalledFile(const std::string& name);
// The connect string of the installed dBASE tables.
std::string InstalledConnectString();
// Where a shipped file is: its path on the disk, or "" when its disk is not
// there.
std::string FindOnDisk(const INSTALLFILE& file);

// The steps after the copying (sysconf.cpp).  Each returns 0, or 1 after
// its failure was shown.
long SampleStep(HWND dlg);
long IniStep(HWND dlg);
long DesktopStep(HWND dlg);
long ProfileStep(HWND dlg);

// Puts a file made under a temporary name in place of path: nothing changes
// when path holds the same bytes; an existing different file is renamed to
// a backup first (kept after the installation when keepBackup is set, as
// the user's data).  0 or an operating-system code.
long PlaceFile(const std::string& temp, const std::string& path, bool keepBackup);

// The profile step's text: content with the marked PATH block for dir added
// or brought up to date (unchanged when it is there already).
std::string WithPathBlock(const std::string& content, const std::string& dir);
// True for an installation for every user of the machine: run as root into
// a directory outside root's home.  Its menu entry and file type go to
// /usr/local/share and its PATH block to /etc/profile.d; any other
// installation is the user's own.
bool SystemWide();
// The shell profile the PATH block goes into.
std::string ShellProfilePath();
// The freedesktop data directory (applications, mime) setup writes into.
std::string DesktopDataDirectory();
