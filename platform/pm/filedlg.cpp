// The standard file dialog: its template, reading a directory, matching
// patterns, taking apart what the user typed, and the dialog procedure.
// Layer: platform/pm; reads directories through the C++ library.
//
// Not handled yet: choosing another file type from a list of patterns, and
// several files at once.
#include "platform/pm/filedlg.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/pm/button.h"
#include "platform/pm/controls.h"
#include "platform/pm/ctlsupport.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/frame.h"
#include "platform/pm/listbox.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmwin.h"

namespace fs = std::filesystem;

namespace pm {
namespace {

// ---- The template (dialog units, y from the bottom) ------------------------

constexpr const char* kNoStyles[] = {"nomnemonic"};
constexpr const char* kEntryStyles[] = {"margin", "autoscroll"};
constexpr const char* kDefaultStyles[] = {"default"};
constexpr const char* kDialogStyles[] = {"titlebar", "sysmenu", "dlgborder"};

constexpr DialogControl kControls[] = {
    {"static", CONTROL_NO_ID, "File ~name:", 6, 136, 228, 8, {}},
    {"entry", DID_FILENAME_ED, "", 8, 124, 224, 9, kEntryStyles},
    {"static", CONTROL_NO_ID, "Directory:", 6, 110, 40, 8, {}},
    {"static", DID_DIRECTORY_TXT, "", 46, 110, 188, 8, kNoStyles},
    {"static", CONTROL_NO_ID, "~Directories:", 6, 98, 110, 8, {}},
    {"listbox", DID_DIRECTORY_LB, "", 6, 28, 110, 68, {}},
    {"static", CONTROL_NO_ID, "~Files:", 124, 98, 110, 8, {}},
    {"listbox", DID_FILES_LB, "", 124, 28, 110, 68, {}},
    {"button", DID_OK, "~OK", 64, 6, 50, 14, kDefaultStyles},
    {"button", DID_CANCEL, "Cancel", 126, 6, 50, 14, {}},
};

constexpr DialogTemplate kTemplate = {DID_FILEDLG, "Open", 0, 0, 240, 148, kDialogStyles, "8.Helv", kControls};

// ---- Names and patterns -------------------------------------------------------

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Glob matching of code points: "*" any run, "?" one character.
bool Glob(const std::u32string& p, const std::u32string& n) {
    size_t pi = 0, ni = 0, star = std::u32string::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == U'*') {
            star = pi++;
            mark = ni;
        } else if (star != std::u32string::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*') ++pi;
    return pi == p.size();
}

// Whether a file name matches a pattern, without regard to case; "*.*"
// means every name, as "*" does.
bool Matches(const std::string& pattern, const std::string& name) {
    if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
    return Glob(DecodeUtf8(ctl::FoldCase(pattern)), DecodeUtf8(ctl::FoldCase(name)));
}

// Either separator becomes "/".
std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// A path joined to a directory unless it is absolute.
std::string Join(const std::string& dir, const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    if (dir.empty() || dir.back() == '/') return dir + path;
    return dir + "/" + path;
}

// A directory path in the plain form the dialog shows: "." and ".." taken
// out, no trailing "/" but at the root.
std::string Plain(const std::string& dir) {
    std::string s = fs::path(dir).lexically_normal().generic_string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s.empty() ? "/" : s;
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::string CurrentDirectory() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? std::string("/") : p.generic_string();
}

// The directories (".." first unless at the root) and the files matching
// pattern of a directory, each sorted without regard to case.  Names
// beginning with "." are left out of the lists (they can still be typed).
void ReadDirectory(const std::string& dir, const std::string& pattern, std::vector<std::string>* dirs,
                   std::vector<std::string>* files) {
    dirs->clear();
    files->clear();
    std::error_code ec;
    for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code sec;
        if (it->is_directory(sec)) dirs->push_back(name);
        else if (Matches(pattern, name)) files->push_back(name);
    }
    auto byName = [](const std::string& a, const std::string& b) {
        std::string fa = ctl::FoldCase(a), fb = ctl::FoldCase(b);
        return fa != fb ? fa < fb : a < b;
    };
    std::sort(dirs->begin(), dirs->end(), byName);
    std::sort(files->begin(), files->end(), byName);
    if (dir != "/") dirs->insert(dirs->begin(), "..");
}

// ---- The dialog -------------------------------------------------------------------

struct State {
    FILEDLG* fd;
    std::string dir;        // the directory shown (absolute, plain)
    std::string pattern;    // the files listed
    std::string initial;    // the name first shown in the field
};

State* StateOf(HWND dlg) { return static_cast<State*>(QueryWindowPtr(dlg, QWP_FRAMEUSER)); }

void Fill(HWND dlg, State* st) {
    std::vector<std::string> dirs, files;
    ReadDirectory(st->dir, st->pattern, &dirs, &files);
    SetDlgItemText(dlg, DID_DIRECTORY_TXT, st->dir.c_str());
    for (ULONG id : {DID_DIRECTORY_LB, DID_FILES_LB}) SendDlgItemMsg(dlg, id, LM_DELETEALL);
    for (const std::string& d : dirs)
        SendDlgItemMsg(dlg, DID_DIRECTORY_LB, LM_INSERTITEM, LIT_END, MPFromPtr(d.c_str()));
    for (const std::string& f : files)
        SendDlgItemMsg(dlg, DID_FILES_LB, LM_INSERTITEM, LIT_END, MPFromPtr(f.c_str()));
}

// Shows text in the field, selected, so that typing replaces it.
void SetField(HWND dlg, const std::string& text) {
    SetDlgItemText(dlg, DID_FILENAME_ED, text.c_str());
    LONG n = static_cast<LONG>(DecodeUtf8(text).size());
    SendDlgItemMsg(dlg, DID_FILENAME_ED, EM_SETSEL, MPFromShorts(0, static_cast<int>(std::min<LONG>(n, 32767))));
}

void EnterDirectory(HWND dlg, State* st, const std::string& dir) {
    st->dir = Plain(dir);
    Fill(dlg, st);
    SetField(dlg, st->pattern);
}

void Finish(HWND dlg, State* st, const std::string& path) {
    st->fd->fullFile = path;
    DismissDialog(dlg, DID_OK);
}

// What the field holds when OK is chosen: a pattern, a directory, or the
// result.
void Accept(HWND dlg, State* st, const std::string& typed) {
    if (typed.empty()) return;
    std::string text = Slashes(typed);
    size_t slash = text.rfind('/');
    std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    std::string dirPart = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    std::string full = Join(st->dir, text);
    std::error_code ec;
    // A name with "*" or "?" is a pattern, unless a file of that very name
    // is there (both are allowed in file names).
    if (HasWildcards(last) && !(fs::exists(full, ec) && !IsDirectory(full))) {
        std::string dir = Join(st->dir, dirPart);
        if (!IsDirectory(dir)) {
            MessageBox(HWND_DESKTOP, dlg, ("The directory " + dir + " does not exist.").c_str(), nullptr, 0,
                       MB_OK | MB_ERROR | MB_MOVEABLE);
            return;
        }
        st->pattern = last;
        EnterDirectory(dlg, st, dir);
        return;
    }
    if (IsDirectory(full)) {
        EnterDirectory(dlg, st, full);
        return;
    }
    if (last.empty()) {   // names a directory that is not there
        MessageBox(HWND_DESKTOP, dlg, ("The directory " + full + " does not exist.").c_str(), nullptr, 0,
                   MB_OK | MB_ERROR | MB_MOVEABLE);
        return;
    }
    Finish(dlg, st, full);
}

std::string SelectedText(HWND dlg, ULONG id) {
    MRESULT i = SendDlgItemMsg(dlg, id, LM_QUERYSELECTION, LIT_FIRST);
    if (i < 0) return {};
    MRESULT len = SendDlgItemMsg(dlg, id, LM_QUERYITEMTEXTLENGTH, i);
    if (len < 0) return {};
    std::string buf(static_cast<size_t>(len) + 1, '\0');
    MRESULT got = SendDlgItemMsg(dlg, id, LM_QUERYITEMTEXT, MPFromShorts(static_cast<int>(i), static_cast<int>(buf.size())),
                                 MPFromPtr(buf.data()));
    buf.resize(static_cast<size_t>(std::max<MRESULT>(0, got)));
    return buf;
}

void Control(HWND dlg, State* st, USHORT id, USHORT code) {
    if (id == DID_FILES_LB && code == LN_SELECT) {
        std::string name = SelectedText(dlg, DID_FILES_LB);
        if (!name.empty()) SetField(dlg, name);
    } else if (id == DID_FILES_LB && code == LN_ENTER) {
        std::string name = SelectedText(dlg, DID_FILES_LB);
        if (!name.empty()) Finish(dlg, st, Join(st->dir, name));
    } else if (id == DID_DIRECTORY_LB && code == LN_ENTER) {
        std::string name = SelectedText(dlg, DID_DIRECTORY_LB);
        if (name.empty()) return;
        std::string dir = name == ".." ? fs::path(st->dir).parent_path().generic_string() : Join(st->dir, name);
        EnterDirectory(dlg, st, dir);
    }
}

MRESULT FileDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        auto* st = static_cast<State*>(PtrFromMP<void>(mp2));
        SetWindowPtr(dlg, QWP_FRAMEUSER, st);
        FILEDLG* fd = st->fd;
        SetWindowText(dlg, !fd->title.empty() ? fd->title.c_str() : (fd->fl & FDS_SAVEAS_DIALOG) ? "Save As" : "Open");
        if (!fd->okButton.empty()) SetDlgItemText(dlg, DID_OK, fd->okButton.c_str());
        // Paths as long as the system takes; the field's own limit is shorter.
        SendDlgItemMsg(dlg, DID_FILENAME_ED, EM_SETTEXTLIMIT, 4096);
        Fill(dlg, st);
        SetField(dlg, st->initial);
        SetFocus(WindowFromDlgItem(dlg, DID_FILENAME_ED));
        return TRUE;
    }
    case WM_CONTROL:
        if (State* st = StateOf(dlg)) Control(dlg, st, LoUShort(mp1), HiUShort(mp1));
        return 0;
    case WM_COMMAND:
        if (State* st = StateOf(dlg); st && LoUShort(mp1) == DID_OK) {
            Accept(dlg, st, QueryDlgItemText(dlg, DID_FILENAME_ED));
            return 0;
        }
        return DefDialogProc(dlg, msg, mp1, mp2);
    default:
        return DefDialogProc(dlg, msg, mp1, mp2);
    }
}

} // namespace

BOOL FileDlg(HWND parent, HWND owner, FILEDLG* fd) {
    if (!fd) return Fail(PMERR_INVALID_PARAMETER);
    // The initial name: its directory part (where the dialog starts) and its
    // last part (a pattern, or a name that shows the files of its kind).
    State st{fd, CurrentDirectory(), "*", ""};
    std::string init = Slashes(fd->fullFile);
    size_t slash = init.rfind('/');
    std::string last = slash == std::string::npos ? init : init.substr(slash + 1);
    if (slash != std::string::npos) {
        std::string dir = Join(st.dir, init.substr(0, slash + 1));
        if (IsDirectory(dir)) st.dir = dir;
        else last = init;   // no such directory: the whole text stays in the field
    }
    st.dir = Plain(st.dir);
    if (HasWildcards(last)) {
        st.pattern = last;
    } else if (size_t dot = last.rfind('.'); dot != std::string::npos && dot > 0 && !HasWildcards(last)) {
        st.pattern = "*" + last.substr(dot);
    }
    st.initial = last.empty() ? st.pattern : last;
    fd->lReturn = DID_ERROR;
    HWND dlg = CreateDialog(parent ? parent : HWND_DESKTOP, owner, FileDlgProc, kTemplate, &st);
    if (!dlg) return FALSE;
    std::string chosen = fd->fullFile;
    ULONG result = ProcessDialog(dlg);
    DestroyWindow(dlg);
    if (result == DID_ERROR) return FALSE;
    fd->lReturn = result == DID_OK ? DID_OK : DID_CANCEL;
    if (fd->lReturn != DID_OK) fd->fullFile = chosen;
    return TRUE;
}

} // namespace pm
