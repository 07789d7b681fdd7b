// The installation's changes after the copying: the sample application, the
// database library's INI files, the desktop's menu entry, MIME type and
// folder, and PATH in the shell profile.  Layer: setup; calls foundation
// (the record file and its fields), platform/qe (where ODBC.INI is),
// platform/pm and platform/os.
//
// Every file changed here is remembered in the installation's log first, so
// that a later failure or Cancel puts it back; every file is written whole
// through a temporary file and a rename, so that nothing is replaced before
// its new content is on the disk.
#include <cstdlib>
#include <string>

#include "foundation/datafile.h"
#include "foundation/datatype.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/os/file.h"
#include "platform/os/fileops.h"
#include "platform/os/profile.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmpaint.h"
#include "platform/qe/qeconfig.h"
#include "setup/setup.h"

namespace {

std::string DirectoryPart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- The sample application ----------------------------------------------------

long AddText(KVSTRING& record, const std::string& text) {
    KVSTRING field(text.c_str());
    return AddFieldToRec(record, field);
}

// A record file failure: its own message, in the installer's error box.
long FileFailed(const std::string& path) {
    std::string message = GetErrorText();
    ClearError();
    return Error("Error updating the sample application '%s'.\n\n%s", path.c_str(), message.c_str());
}

// Points the header record and every table record of the record file at
// path to the installation directory.
long PointSampleAt(const std::string& path, const std::string& shown) {
    const std::string connect = InstalledConnectString();
    KVDATAFILE file;
    if (file.Open(path.c_str(), 1, DATAFILE_EXISTING_ONLY)) return FileFailed(shown);
    KVSTRING rec, field, text;
    long rc = file.GetFirstRec(0, rec, 0, 0, 0);
    if (rc == 0) {
        // Version, name and description, then the connect string.
        text.SetNull();
        long pos = 0;
        for (int i = 0; rc == 0 && i < 3; ++i) {
            rc = GetFieldFromRec(rec, pos, field);
            if (rc == 0) rc = AddFieldToRec(text, field);
        }
        if (rc == 0) rc = AddText(text, connect);
        if (rc == 0) rc = file.UpdateRec(0, text.Str(), text.Length());
    }
    if (rc == 200) {
        // No header: nothing in the file is changed.
        ClearError();
        file.Close();
        return 0;
    }
    if (rc == 0) rc = file.GetFirstRec(1, rec, 0, 0, 0);
    while (rc == 0) {
        unsigned long at = 0;
        rc = file.GetPos(&at);
        text.SetNull();
        long pos = 0;
        // The name, the physical name (a path keeps its file name in the new
        // directory), the data source replaced, the rest as it was.
        if (rc == 0) rc = GetFieldFromRec(rec, pos, field);
        if (rc == 0) rc = AddFieldToRec(text, field);
        if (rc == 0) rc = GetFieldFromRec(rec, pos, field);
        if (rc == 0) {
            std::string physical = field.Str() ? field.Str() : "";
            if (physical.find('/') != std::string::npos) physical = InstalledFile(NamePart(physical));
            rc = AddText(text, physical);
        }
        if (rc == 0) rc = GetFieldFromRec(rec, pos, field);
        if (rc == 0) rc = AddText(text, connect);
        if (rc == 0 && static_cast<unsigned long>(pos) < rec.Length()) rc = text.Concat(rec.Str() + pos);
        if (rc == 0) rc = file.UpdateRec(1, text.Str(), text.Length());
        if (rc == 0) rc = file.SetPos(at);
        if (rc == 0) rc = file.GetNextRec(1, rec, 0, 0, 0);
    }
    if (rc != 200) {
        long failed = FileFailed(shown);
        file.Close();
        return failed;
    }
    ClearError();
    if (file.Close()) return FileFailed(shown);
    return 0;
}

// ---- INI files -------------------------------------------------------------------

struct INIROW {
    const char* app;
    const char* key;
    std::string value;
    bool owned;   // setup's own key: brought up to date; any other is written only where absent
};

// 0 when the key holds a value that may stay or the value was written, 1
// when the write failed.
long AddIniString(os::Profile& profile, const INIROW& row) {
    std::string value;
    bool has = profile.QueryString(row.app, row.key, &value);
    if (has && !(row.owned && value != row.value)) return 0;
    return profile.WriteString(row.app, row.key, row.value) ? 1 : 0;
}

long WriteIni(HWND dlg, const std::string& path, const std::vector<INIROW>& rows) {
    SETUPSTATE& s = Setup();
    std::string name = NamePart(path);
    SetStep(dlg, "Creating...", name);
    if (MakeDirectories(s.log, DirectoryPart(path)) || s.log.Remember(path))
        return Error("Error creating %s.", name.c_str());
    os::Profile profile;
    if (profile.Open(path, true)) return Error("Error creating %s.", name.c_str());
    long failed = 0;
    for (const INIROW& row : rows) failed |= AddIniString(profile, row);
    profile.Close();
    if (failed) return Error("Error writing to %s.", name.c_str());
    return 0;
}

// ---- Desktop ---------------------------------------------------------------------

// A value of a desktop entry's Exec key: the argument in double quotes with
// the characters the entry format reserves escaped, then the backslashes of
// the string type doubled; '%' doubled as a literal.
std::string ExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

// A value of a desktop entry's string key: backslashes doubled.
std::string EntryString(const std::string& text) {
    std::string value;
    for (char c : text) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

std::string XmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::string DesktopEntry() {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tabulyst\n"
           "GenericName=Database\n"
           "Comment=Tables, queries, forms, reports and macros over dBASE files and SQL data sources\n"
           "Exec=" + ExecArgument(InstalledFile(SETUP_PROGRAM_FILE)) + " %f\n"
           "Path=" + EntryString(Setup().dir) + "\n"
           "Terminal=false\n"
           "MimeType=application/x-tabulyst;\n"
           "Categories=Office;Database;\n";
}

std::string MimePackage() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-tabulyst\">\n"
           "    <comment>" + XmlText("Tabulyst application") + "</comment>\n"
           "    <glob pattern=\"*.TBY\"/>\n"
           "    <glob pattern=\"*.tby\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// Writes a file setup owns when its content differs from what it should
// hold; 0 or an operating-system code.
long WriteOwned(const std::string& path, const std::string& content) {
    SETUPSTATE& s = Setup();
    std::string old;
    if (os::ReadWholeFile(path, &old) == 0 && old == content) return 0;
    if (long rc = MakeDirectories(s.log, DirectoryPart(path))) return rc;
    if (long rc = s.log.Remember(path)) return rc;
    return os::ReplaceFileContents(path, content);
}

// The user's desktop directory: XDG_DESKTOP_DIR of user-dirs.dirs, else
// ~/Desktop.
std::string DesktopDirectory() {
    std::string home = os::HomeDirectory();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string dirs = (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::string text;
    if (os::ReadWholeFile(dirs, &text) == 0) {
        size_t at = text.find("XDG_DESKTOP_DIR=\"");
        if (at != std::string::npos) {
            size_t start = at + 17, end = text.find('"', start);
            if (end != std::string::npos) {
                std::string value = text.substr(start, end - start);
                if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
                if (!value.empty() && value[0] == '/') return value;
            }
        }
    }
    return home + "/Desktop";
}

// A link in the folder, made only where none is.
long AddLink(const std::string& folder, const std::string& name) {
    std::string target = InstalledFile(name);
    std::string link = folder + "/" + name;
    std::string existing;
    if (!os::FileExists(target.c_str()) || os::ReadSymbolicLink(link, &existing) || os::FileExists(link.c_str()))
        return 0;
    if (long rc = os::MakeSymbolicLink(target, link)) return rc;
    Setup().log.MadeFile(link);
    return 0;
}

long DesktopFailed(const std::string& what, long rc) {
    return Error("Error creating %s.\n\n%s", what.c_str(), os::ErrorText(rc).c_str());
}

// ---- Shell profile ---------------------------------------------------------------

constexpr const char* BLOCK_BEGIN = "# >>> Tabulyst >>>";
constexpr const char* BLOCK_END = "# <<< Tabulyst <<<";

// Text in single quotes for the shell.
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

} // namespace

bool SystemWide() {
    if (!os::RunsAsRoot()) return false;
    std::string home = os::HomeDirectory();
    const std::string& dir = Setup().dir;
    return home.empty() || home == "/" || dir.compare(0, home.size() + 1, home + "/") != 0;
}

std::string DesktopDataDirectory() {
    if (SystemWide()) return "/usr/local/share";
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return data;
    return os::HomeDirectory() + "/.local/share";
}

std::string ShellProfilePath() {
    if (SystemWide()) return "/etc/profile.d/tabulyst.sh";
    std::string home = os::HomeDirectory();
    // A login shell reads the first of these that exists.
    for (const char* name : {"/.bash_profile", "/.bash_login", "/.profile"})
        if (os::FileExists((home + name).c_str())) return home + name;
    return home + "/.profile";
}

std::string WithPathBlock(const std::string& content, const std::string& dir) {
    std::string block = std::string(BLOCK_BEGIN) + "\n" +
                        "# Added by Tabulyst Setup: the installation directory on PATH.\n"
                        "case \":$PATH:\" in *:" + ShellQuoted(dir) + ":*) ;; *) PATH=\"$PATH\":" + ShellQuoted(dir) +
                        "; export PATH ;; esac\n" + BLOCK_END + "\n";
    // An earlier block, from its first line to its last, is replaced.
    size_t begin = std::string::npos;
    for (size_t p = 0; p < content.size();) {
        size_t end = content.find('\n', p);
        size_t next = end == std::string::npos ? content.size() : end + 1;
        std::string line = content.substr(p, (end == std::string::npos ? content.size() : end) - p);
        if (line == BLOCK_BEGIN && begin == std::string::npos) begin = p;
        if (line == BLOCK_END && begin != std::string::npos)
            return content.substr(0, begin) + block + content.substr(next);
        p = next;
    }
    std::string out = content;
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out + block;
}

long SampleStep(HWND dlg) {
    SETUPSTATE& s = Setup();
    SetStep(dlg, "Updating sample application...", SETUP_SAMPLE_FILE);
    std::string installed = InstalledFile(SETUP_SAMPLE_FILE);
    std::string work = s.sampleTemp;
    if (work.empty()) {
        if (!os::FileExists(installed.c_str())) {
            // A target without the sample gets an empty application file.
            KVDATAFILE file;
            if (file.Open(installed.c_str(), 1, DATAFILE_CREATE_ONLY)) return FileFailed(installed);
            s.log.MadeFile(installed);
            return file.Close() ? FileFailed(installed) : 0;
        }
        // The installed one is changed on a copy, so that it stays as it was
        // should the installation not finish.
        if (long rc = os::CopyToTemporary(installed, installed, &work))
            return Error("Error updating the sample application '%s'.\n\n%s", installed.c_str(),
                         os::ErrorText(rc).c_str());
        s.log.MadeFile(work);
    }
    if (PointSampleAt(work, installed)) return 1;
    if (long rc = PlaceFile(work, installed, true))
        return Error("Error copying file '%s' to '%s'.\n\n%s", work.c_str(), installed.c_str(),
                     os::ErrorText(rc).c_str());
    s.sampleTemp.clear();
    return 0;
}

long IniStep(HWND dlg) {
    std::string odbc = qe::OdbcIniPath();
    std::string dir = DirectoryPart(odbc);
    // The drivers are part of the program.
    std::string program = InstalledFile(SETUP_PROGRAM_FILE);
    std::vector<INIROW> odbcRows = {
        {"ODBC Data Sources", "QEDBM", "Q+E DB2/2", false},
        {"ODBC Data Sources", "QEOR", "Q+E Oracle7", false},
        {"ODBC Data Sources", "QEDBF", "Q+E dBASEFile (*.dbf)", false},
        {"QEDBF", "Charset", "ANSI", false},
        {"QEDBF", "CreateType", "DBASE4", false},
        {"QEDBF", "Driver", program, true},
        {"QEDBF", "Locking", "FILE", false},
        {"QEDBM", "Driver", program, true},
        {"QEOR", "Driver", program, true},
    };
    std::vector<INIROW> instRows = {
        {"ODBC Drivers", "Q+E DB2/2", "Installed", false},
        {"ODBC Drivers", "Q+E Oracle7", "Installed", false},
        {"ODBC Drivers", "Q+E dBASEFile (*.dbf)", "Installed", false},
        {"Q+E dBASEFile (*.dbf)", "Driver", program, true},
        {"Q+E DB2/2", "Driver", program, true},
        {"Q+E DB2/2", "Setup", program, true},
        {"Q+E Oracle7", "Driver", program, true},
        {"Q+E Oracle7", "Setup", program, true},
    };
    if (WriteIni(dlg, odbc, odbcRows)) return 1;
    return WriteIni(dlg, (dir.empty() ? "" : dir + "/") + "ODBCINST.INI", instRows);
}

long DesktopStep(HWND dlg) {
    SetStep(dlg, "Creating desktop folder...", "Tabulyst");
    std::string data = DesktopDataDirectory();
    std::string entry = data + "/applications/tabulyst.desktop";
    if (long rc = WriteOwned(entry, DesktopEntry())) return DesktopFailed("the menu entry '" + entry + "'", rc);
    std::string mime = data + "/mime/packages/tabulyst.xml";
    if (long rc = WriteOwned(mime, MimePackage())) return DesktopFailed("the file type '" + mime + "'", rc);
    if (SystemWide()) return 0;
    // The folder with the sample and the read-me, where the user has a desktop.
    std::string desktop = DesktopDirectory();
    if (!os::DirectoryExists(desktop.c_str())) return 0;
    std::string folder = desktop + "/Tabulyst";
    if (long rc = MakeDirectories(Setup().log, folder)) return DesktopFailed("the folder '" + folder + "'", rc);
    for (const char* name : {SETUP_SAMPLE_FILE, SETUP_README_FILE})
        if (long rc = AddLink(folder, name)) return DesktopFailed("the folder '" + folder + "'", rc);
    return 0;
}

long ProfileStep(HWND dlg) {
    SETUPSTATE& s = Setup();
    const char* done = "Tabulyst installation is complete.";
    if (!s.updateConfig) {
        s.finished = done;
        return 0;
    }
    std::string path = ShellProfilePath();
    SetStep(dlg, "Updating...", path);
    std::string old;
    long rc = os::ReadWholeFile(path, &old);
    bool existed = rc == 0;
    if (rc && rc != os::RC_FILE_NOT_FOUND)
        return Error("Error opening %s.  Update not performed.\n\n%s", path.c_str(), os::ErrorText(rc).c_str());
    std::string updated = WithPathBlock(old, s.dir);
    if (updated == old) {
        s.finished = done;
        return 0;
    }
    if (existed) {
        // The profile as it was stays beside it.
        std::string backup = path + ".tabulyst-bak";
        if ((rc = s.log.Remember(backup)) || (rc = os::ReplaceFileContents(backup, old)))
            return Error("Error writing %s.  %s not updated.\n\n%s", backup.c_str(), path.c_str(),
                         os::ErrorText(rc).c_str());
    }
    if ((rc = MakeDirectories(s.log, DirectoryPart(path))) || (rc = s.log.Remember(path)) ||
        (rc = os::ReplaceFileContents(path, updated)))
        return Error("Error writing %s.  %s not updated.\n\n%s", path.c_str(), path.c_str(), os::ErrorText(rc).c_str());
    s.finished = std::string(done) + "  For the change to your PATH to take effect, log out and log in again.";
    return 0;
}
