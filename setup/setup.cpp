// The installation program: start, the two dialogs, the chain of steps,
// SETUP.CFG and the copying.  Layer: setup; calls foundation, platform/qe,
// platform/pm and platform/os.  The steps after the copying are in
// sysconf.cpp.
#include "setup/setup.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/os/beep.h"
#include "platform/os/file.h"
#include "platform/os/fileops.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/qe/qedriver.h"

namespace {

// Message texts are cut to this many bytes.
constexpr size_t MESSAGE_MAX = 1999;

// Expands the arguments into a fixed buffer. vsnprintf cuts longer text and still ends it with a
// zero, so a long path can shorten a message but not overrun the buffer. The call uses up args, so
// each caller starts its own va_list.
std::string Format(const char* format, va_list args) {
    char text[MESSAGE_MAX + 1];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

// Compares byte by byte once the lengths match. The casts to unsigned char matter because toupper
// is undefined for negative values, which UTF-8 bytes give where char is signed.
bool EqualNoCase(const std::string& a, const char* b) {
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The extension of a file name, upper-cased ("" when it has none).
std::string Extension(const std::string& name) {
    // Only the part after the last dot counts: "a.b.dbf" gives "DBF".
    size_t dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// Files that hold the user's data: a changed copy is kept as a backup.
bool IsDataFile(const std::string& name) {
    static const char* const kData[] = {"TBY", "DBF", "DBT", "TIX", "CPG"};
    std::string ext = Extension(name);
    for (const char* d : kData)
        if (ext == d) return true;
    return false;
}

// Ends the dialog with the same result as Cancel; the failed flag is what lets Install tell the
// two apart when it picks the exit status.
void Fail(HWND dlg) {
    Setup().failed = true;
    pm::DismissDialog(dlg, DID_CANCEL);
}

// ---- The directory step ------------------------------------------------------

void DirectoryStep(HWND dlg) {
    SETUPSTATE& s = Setup();
    SetStep(dlg, "Searching for directory...", s.dir);
    if (!os::DirectoryExists(s.dir.c_str())) {
        SetStep(dlg, "Creating directory...", s.dir);
        // Only the last level is made: a mistyped parent is reported, not made.
        if (long rc = os::MakeDirectory(s.dir.c_str())) {
            Error("Error creating directory '%s'.\n\n%s", s.dir.c_str(), os::ErrorText(rc).c_str());
            Fail(dlg);
            return;
        }
        // Logged only when this step made it, so Undo leaves a directory that was there before.
        s.log.MadeDirectory(s.dir);
    }
    pm::PostMsg(dlg, WM_SETUP_COPY, pm::MPFromLong(0));
}

// ---- The copy step -------------------------------------------------------------

void CopyStep(HWND dlg, long i) {
    // Handles one file per call and posts the next index to the dialog, so the message loop runs
    // between files and can paint or take a Cancel. With 3 files i goes 0, 1, 2, and i = 3 moves
    // on to the sample step.
    SETUPSTATE& s = Setup();
    if (i == 0) {
        SetStep(dlg, "Installing application files...", "");
        if (LoadInstallList()) {
            Fail(dlg);
            return;
        }
    }
    if (i >= s.totalFiles) {
        pm::PostMsg(dlg, WM_SETUP_SAMPLE);
        return;
    }
    const INSTALLFILE& f = s.installFile[static_cast<size_t>(i)];
    pm::SetDlgItemText(dlg, DID_INSTALL_ITEM, f.filename);
    // Paints the name now, because the copy below keeps the message loop waiting until it is done.
    pm::UpdateWindow(dlg);
    std::string source = FindOnDisk(f);
    // Asks until the file turns up. Cancel here leaves failed unset, so Install undoes the earlier
    // files and reports a cancellation, not an error.
    while (source.empty()) {
        ULONG answer = VMsg(MB_OKCANCEL | MB_MOVEABLE, SETUP_TITLE, "Please insert Tabulyst installation disk number %d.",
                            static_cast<int>(f.diskNum));
        if (answer != MBID_OK) {
            pm::DismissDialog(dlg, DID_CANCEL);
            return;
        }
        source = FindOnDisk(f);
    }
    std::string destination = InstalledFile(f.filename);
    std::string temp;
    long rc = os::CopyToTemporary(source, destination, &temp);
    if (rc == 0) {
        // Logged before it is placed, so Undo deletes the temporary file if placing fails;
        // PlaceFile takes it out of the log once it is renamed or removed.
        s.log.MadeFile(temp);
        if (EqualNoCase(f.filename, SETUP_SAMPLE_FILE)) {
            // Placed by the sample step, once it points at this directory.
            s.sampleTemp = temp;
        } else {
            rc = PlaceFile(temp, destination, IsDataFile(f.filename));
        }
    }
    if (rc) {
        Error("Error copying file '%s' to '%s'.\n\n%s", source.c_str(), destination.c_str(), os::ErrorText(rc).c_str());
        Fail(dlg);
        return;
    }
    pm::PostMsg(dlg, WM_SETUP_COPY, pm::MPFromLong(i + 1));
}

// ---- The dialogs ---------------------------------------------------------------

MRESULT InstallDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Each step posts the message of the next one only when it succeeded: directory, copy, sample,
    // INI, desktop, profile. From the sample step on, a nonzero result ends the dialog through
    // Fail. DID_OK is given only after the profile step, and Install commits on that result alone.
    switch (msg) {
    case WM_INITDLG:
        CentreOnScreen(dlg);
        pm::PostMsg(dlg, WM_SETUP_DIRECTORY);
        break;
    case WM_SETUP_DIRECTORY: DirectoryStep(dlg); return 0;
    case WM_SETUP_COPY: CopyStep(dlg, static_cast<long>(mp1)); return 0;
    case WM_SETUP_SAMPLE:
        if (SampleStep(dlg)) Fail(dlg);
        else pm::PostMsg(dlg, WM_SETUP_INI);
        return 0;
    case WM_SETUP_INI:
        if (IniStep(dlg)) Fail(dlg);
        else pm::PostMsg(dlg, WM_SETUP_DESKTOP);
        return 0;
    case WM_SETUP_DESKTOP:
        if (DesktopStep(dlg)) Fail(dlg);
        else pm::PostMsg(dlg, WM_SETUP_PROFILE);
        return 0;
    case WM_SETUP_PROFILE:
        if (ProfileStep(dlg)) Fail(dlg);
        else pm::DismissDialog(dlg, DID_OK);
        return 0;
    default: break;
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

MRESULT StartDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The Help button does nothing: the program has no help.
    if (msg == WM_COMMAND && pm::LoUShort(mp1) == DID_SETUP_HELP) return 0;
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

void SetFont(HWND dlg, ULONG id, const char* font) {
    HWND item = pm::WindowFromDlgItem(dlg, id);
    // The length passed counts the terminating zero.
    if (item) pm::SetPresParam(item, PP_FONTNAMESIZE, static_cast<ULONG>(std::char_traits<char>::length(font) + 1), font);
}

// Runs dialog 100; true with the target and the PATH choice on OK.
bool AskTarget(HMODULE module) {
    SETUPSTATE& s = Setup();
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, HWND_DESKTOP, StartDlgProc, module, DLG_SETUP);
    if (!dlg) {
        Error("Error loading setup dialog.");
        return false;
    }
    CentreOnScreen(dlg);
    SetFont(dlg, DID_SETUP_TITLE, "18.Helvetica Bold Italic");
    SetFont(dlg, DID_SETUP_SUBTITLE, "18.Helvetica Bold");
    std::string proposal = DefaultTargetDirectory();
    pm::SetDlgItemText(dlg, DID_SETUP_DIRECTORY, proposal.c_str());
    // The field takes one character more than a path may have, so that a path that is too long
    // reaches the check in MakeTargetAbsolute instead of being cut silently to one that passes.
    pm::SendDlgItemMsg(dlg, DID_SETUP_DIRECTORY, EM_SETTEXTLIMIT, pm::MPFromLong(SETUP_PATH_MAX + 1));
    // Selects the whole proposal, so that typing replaces it.
    pm::SendDlgItemMsg(dlg, DID_SETUP_DIRECTORY, EM_SETSEL, pm::MPFromShorts(0, SETUP_PATH_MAX + 1));
    pm::SendDlgItemMsg(dlg, DID_SETUP_UPDATEPATH, BM_SETCHECK, pm::MPFromLong(1));
    bool ok = false;
    for (;;) {
        // Dismissing a loaded dialog hides it without destroying it, so its controls can still be
        // read afterwards and the loop can run it again with the text kept. DestroyWindow below
        // ends its life.
        ULONG result = pm::ProcessDialog(dlg);
        if (result == DID_ERROR) Error("Error loading setup dialog.");
        if (result != DID_OK) break;
        std::string typed = pm::QueryDlgItemText(dlg, DID_SETUP_DIRECTORY);
        // A bad path is reported through Error, which sets failed; the flag is cleared below, or a
        // later Cancel would end with the failure status.
        if (MakeTargetAbsolute(typed, &s.dir)) {
            s.updateConfig = pm::SendDlgItemMsg(dlg, DID_SETUP_UPDATEPATH, BM_QUERYCHECK) ? 1 : 0;
            ok = true;
            break;
        }
        // The box said what is wrong; the user types again.
        s.failed = false;
    }
    pm::DestroyWindow(dlg);
    return ok;
}

// Runs the installation; the exit status.
int Install(HMODULE module) {
    SETUPSTATE& s = Setup();
    // Nothing has been logged at this point, so there is nothing to undo.
    if (!AskTarget(module)) return s.failed ? SETUP_EXIT_FAILED : SETUP_EXIT_CANCELLED;
    ULONG result = pm::DialogBox(HWND_DESKTOP, HWND_DESKTOP, InstallDlgProc, module, DLG_INSTALL);
    // A step that failed has shown its own message already; this one covers a dialog that could
    // not be run at all.
    if (result == DID_ERROR && !s.failed) {
        Error("Error loading installation dialog.");
    }
    if (result == DID_OK) {
        s.log.Commit();
        // The text goes through "%s" because a percent sign in it, for example from a path, would
        // otherwise be read as a format.
        VMsg(MB_OK | MB_INFORMATION | MB_MOVEABLE, SETUP_TITLE, "%s", s.finished.c_str());
        return SETUP_EXIT_DONE;
    }
    // Reached after a failure and after a Cancel alike. If something could not be put back, even a
    // cancelled run ends with the failure status, since the disk is no longer as it was.
    std::string kept = s.log.Undo();
    if (!kept.empty()) {
        Error("These files and directories could not be put back as they were:\n\n%s", kept.c_str());
        return SETUP_EXIT_FAILED;
    }
    if (s.failed) return SETUP_EXIT_FAILED;
    VMsg(MB_OK | MB_INFORMATION | MB_MOVEABLE, SETUP_TITLE,
         "Tabulyst installation was cancelled.  Nothing was changed.");
    return SETUP_EXIT_CANCELLED;
}

// The directory of the program's path with its '/' ("" without one).
std::string DirectoryOf(const char* path) {
    // "/media/DISK1/setup" gives "/media/DISK1/"; a bare "setup" gives "", and names appended to
    // that are looked up in the current directory.
    std::string p = path ? path : "";
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? "" : p.substr(0, slash + 1);
}

} // namespace

void SetStep(HWND dlg, const char* step, const std::string& item) {
    pm::SetDlgItemText(dlg, DID_INSTALL_STEP, step);
    pm::SetDlgItemText(dlg, DID_INSTALL_ITEM, item.c_str());
    pm::UpdateWindow(dlg);
}

// The one state that the steps, the dialogs and the message functions share. It is built on first
// use and handed out by reference, so a change made through one call is seen by all later ones.
SETUPSTATE& Setup() {
    static SETUPSTATE state;
    return state;
}

ULONG VMsg(ULONG style, const char* title, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    return pm::MessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), title, 1, style);
}

// The result is always 1, so a caller can write "return Error(...)" to report and fail in one
// line. It also sets failed, which a caller that lets the user try again has to clear.
long Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    Setup().failed = true;
    pm::MessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), SETUP_ERROR_TITLE, 1, MB_OK | MB_ERROR | MB_MOVEABLE);
    return 1;
}

// Works in two passes: the first counts the entries and checks the line lengths, the second parses
// that many "number, name" pairs. The shared state is written only after both succeed, so a bad
// file leaves it as it was.
long LoadInstallList() {
    SETUPSTATE& s = Setup();
    std::string path = s.sdir + SETUP_CONFIG_FILE;
    std::string text;
    // Read only: the disks may be read-only media.
    if (os::ReadWholeFile(path, &text) != 0)
        return Error("Error opening setup configuration file '%s'.", path.c_str());
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };

    // Entries: a line of at least one character counts, with the blank lines
    // and blanks after it; an empty first line counts none.
    long count = 0;
    // "1, a.txt", a blank line and "2, b.txt" count as 2: after each line the inner loop skips its
    // newline and all white space up to the next entry.
    for (size_t p = 0; p < text.size() && text[p] != '\n';) {
        size_t end = text.find('\n', p);
        if (end == std::string::npos) end = text.size();
        if (end - p > SETUP_PATH_MAX)
            return Error("Error reading line %ld of setup configuration file '%s'.  The line is too long.", count,
                         path.c_str());
        ++count;
        p = end;
        while (p < text.size() && space(text[p])) ++p;
    }
    if (count == 0) return Error("Error loading setup configuration file.");

    std::vector<INSTALLFILE> files;
    size_t p = 0;
    for (long i = 0; i < count; ++i) {
        auto notEnough = [&] {
            return Error("Error reading line %ld of setup configuration file '%s'.  Not enough fields.", i,
                         path.c_str());
        };
        while (p < text.size() && space(text[p])) ++p;
        size_t start = p;
        if (p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
        size_t digits = p;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p;
        // At least one digit is required, and at most 9 characters with the sign, so the value
        // given to atoi is at most 999999999 and fits an int.
        if (p == digits || p - start > 9) return notEnough();
        int disk = std::atoi(text.substr(start, p - start).c_str());
        if (p >= text.size() || text[p] != ',') return notEnough();
        ++p;
        while (p < text.size() && space(text[p])) ++p;
        // The name ends at the first white space, so it cannot hold a blank. Further text on the
        // line is taken as the start of the next entry, where it has to parse as a number.
        size_t nameStart = p;
        while (p < text.size() && !space(text[p])) ++p;
        std::string name = text.substr(nameStart, p - nameStart);
        if (name.empty()) return notEnough();
        if (name.size() > SETUP_NAME_MAX)
            return Error("Error reading line %ld of setup configuration file '%s'.  The file name '%s' is too long.",
                         i, path.c_str(), name.c_str());
        // A name that leaves the target directory is never copied.
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
            name.find("..") != std::string::npos)
            return Error("Error reading line %ld of setup configuration file '%s'.  '%s' is not a plain file name.",
                         i, path.c_str(), name.c_str());
        INSTALLFILE f{};
        f.diskNum = disk;
        // string::copy writes no terminating zero; the zeros that f was initialised with end the
        // name.
        name.copy(f.filename, SETUP_NAME_MAX);
        files.push_back(f);
    }
    s.installFile = std::move(files);
    s.totalFiles = count;
    return 0;
}

std::string DefaultTargetDirectory() {
    if (os::RunsAsRoot()) return "/opt/tabulyst";
    std::string home = os::HomeDirectory();
    // A home of "/" is treated like an empty one, giving "/tabulyst" and not "//tabulyst".
    return (home.empty() || home == "/" ? "" : home) + "/tabulyst";
}

// Trims blanks, turns backslashes into slashes, expands a leading "~" and puts the current
// directory before a relative path. Each refusal shows its own message and leaves *out untouched.
// Parts such as ".." are kept as typed.
bool MakeTargetAbsolute(const std::string& typed, std::string* out) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::string dir = typed;
    while (!dir.empty() && blank(dir.back())) dir.pop_back();
    size_t lead = 0;
    while (lead < dir.size() && blank(dir[lead])) ++lead;
    dir.erase(0, lead);
    for (char& c : dir)
        if (c == '\\') c = '/';
    if (dir.empty()) {
        Error("Type the directory to install in.");
        return false;
    }
    // The loop variable is unsigned so that UTF-8 bytes from 0x80 up pass; as negative chars they
    // would count as less than 0x20.
    for (unsigned char c : dir)
        if (c < 0x20 || c == 0x7F) {
            Error("The directory '%s' holds a control character.", dir.c_str());
            return false;
        }
    // Only "~" alone or "~/" is expanded: with the home "/home/u", "~/apps" becomes
    // "/home/u/apps". A name such as "~x" falls through and is taken as relative.
    if (dir == "~" || dir.compare(0, 2, "~/") == 0) {
        dir = os::HomeDirectory() + dir.substr(1);
    } else if (dir[0] != '/') {
        std::string cwd;
        if (long rc = os::FullDirectory(".", &cwd)) {
            Error("Error finding the current directory.\n\n%s", os::ErrorText(rc).c_str());
            return false;
        }
        // The current directory may be "/" itself, which already ends in the separator.
        dir = cwd + (cwd.back() == '/' ? "" : "/") + dir;
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // Checked last, because the home or current directory added above counts towards the limit.
    if (dir.size() > SETUP_PATH_MAX) {
        Error("The directory '%s' is longer than %zu characters.", dir.c_str(), SETUP_PATH_MAX);
        return false;
    }
    *out = dir;
    return true;
}

std::string InstalledFile(const std::string& name) {
    const std::string& dir = Setup().dir;
    // No second slash is added when the target is "/".
    return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
}

std::string InstalledConnectString() { return "DSN=QEDBF;DB=" + qe::ConnectValue(Setup().dir) + ";"; }

// Looks beside the program first, then in the sibling directory of the file's disk. With the
// program in "/media/DISK1/" and disk number 2, the second place is "/media/DISK2/". An empty
// result means not found, and CopyStep then asks for the disk.
std::string FindOnDisk(const INSTALLFILE& file) {
    const std::string& sdir = Setup().sdir;
    std::string here = sdir + file.filename;
    if (os::FileExists(here.c_str())) return here;
    // A set of disk directories: DISK1, DISK2 ... side by side.
    std::string dir = sdir.empty() ? "" : sdir.substr(0, sdir.size() - 1);
    size_t slash = dir.find_last_of('/');
    std::string base = slash == std::string::npos ? dir : dir.substr(slash + 1);
    // The name must be DISK and at least one digit, in either case; anything else means the disks
    // are not laid out side by side.
    if (base.size() < 5 || !EqualNoCase(base.substr(0, 4), "DISK")) return "";
    for (size_t i = 4; i < base.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(base[i]))) return "";
    std::string parent = slash == std::string::npos ? "" : dir.substr(0, slash + 1);
    // The four letters are taken from the existing name and not from a constant, so "disk1" leads
    // to "disk2" on a case-sensitive file system.
    std::string other = parent + base.substr(0, 4) + std::to_string(file.diskNum) + "/" + file.filename;
    return os::FileExists(other.c_str()) ? other : "";
}

// Gives a finished temporary file its real name and updates the log to match. The log is changed
// only after the renames succeed, so on failure the temporary file is still logged and Undo
// deletes it.
long PlaceFile(const std::string& temp, const std::string& path, bool keepBackup) {
    SETUPSTATE& s = Setup();
    if (!os::FileExists(path.c_str())) {
        if (long rc = os::RenameFile(temp, path)) return rc;
        s.log.Forget(temp);
        s.log.MadeFile(path);
        return 0;
    }
    // An identical file stays in place and is not logged, so neither Undo nor Commit touches it.
    if (os::SameContents(temp, path)) {
        os::DeleteFile(temp.c_str());
        s.log.Forget(temp);
        return 0;
    }
    std::string backup = path + ".bak";
    // Takes the first free name of ".bak", ".bak2", ".bak3" and so on, so an older backup is never
    // overwritten.
    for (int n = 2; os::FileExists(backup.c_str()); ++n) backup = path + ".bak" + std::to_string(n);
    if (long rc = os::RenameFile(path, backup)) return rc;
    // The old file has already been moved away, so it gets its name back before the error is
    // returned.
    if (long rc = os::RenameFile(temp, path)) {
        os::RenameFile(backup, path);
        return rc;
    }
    s.log.Forget(temp);
    s.log.Replaced(path, backup, keepBackup);
    return 0;
}

int RunSetup(const char* program, HMODULE module) {
    SETUPSTATE& s = Setup();
    // Starts from a fresh state, since the static one would otherwise carry the log and flags of
    // an earlier run into this one.
    s = SETUPSTATE{};
    s.sdir = DirectoryOf(program);
    return Install(module);
}

int SetupMain(int argc, char** argv, HMODULE module) {
    pm::DisplayOptions display;
    // DISPLAY matters only when TBY_DISPLAY is not set; with it set, the options keep their
    // defaults and the choice is left to pm::Initialize.
    if (!std::getenv("TBY_DISPLAY")) {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) {
            std::fputs("Tabulyst Setup needs an X display: DISPLAY is not set.\n", stderr);
            return SETUP_EXIT_FAILED;
        }
        display.kind = pm::DisplayKind::X11;
    }
    HAB hab = pm::Initialize(display);
    if (!hab) {
        // Without the window system no message box can be shown, so a beep reports the failure.
        os::Beep(60, 100);
        return SETUP_EXIT_FAILED;
    }
    HMQ hmq = pm::CreateMsgQueue(hab, 100);
    if (!hmq) {
        Error("Error creating message queue.");
        pm::Terminate(hab);
        return SETUP_EXIT_FAILED;
    }
    int status = RunSetup(argc > 0 ? argv[0] : nullptr, module);
    // The queue belongs to hab, so it is destroyed before hab is terminated.
    pm::DestroyMsgQueue(hmq);
    pm::Terminate(hab);
    return status;
}
