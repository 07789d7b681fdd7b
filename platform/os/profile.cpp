// Profiles as text INI files.  Layer: platform/os.
#include "platform/os/profile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file.h"
#include "platform/os/oserror.h"

namespace os {
namespace {

// The sizes are compared first because strncasecmp looks at a.size() characters only: without that
// check "Port" would match "PortName".
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Blanks inside the text stay; a text of nothing but blanks gives an empty string.
std::string Strip(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

long Profile::Open(const std::string& path, bool create) {
    // Lines of an earlier profile are dropped first, so a failed Open leaves the object closed and
    // empty, though Path() already names the new file.
    Close();
    path_ = path;
    std::ifstream in(path);
    if (!in) {
        if (errno != ENOENT || !create) return CodeOfPathErrno(errno == 0 ? ENOENT : errno, path.c_str());
    } else {
        std::string text, app;
        while (std::getline(in, text)) {
            // The carriage return of a CRLF file is dropped here, and Save ends lines with a
            // newline alone, so the first change turns the whole file into LF lines.
            if (!text.empty() && text.back() == '\r') text.pop_back();
            Line line;
            line.text = text;
            std::string s = Strip(text);
            if (s.size() >= 2 && s.front() == '[' && s.back() == ']') {
                // Blanks within the brackets do not count: "[ Printer ]" opens the section
                // Printer.
                app = Strip(s.substr(1, s.size() - 2));
                line.section = true;
            } else if (!s.empty() && s[0] != ';' && s[0] != '#') {
                size_t eq = s.find('=');
                // Everything before the first '=' is the key. A line without '=', or with nothing
                // before it, keeps an empty key and is carried along only as text.
                if (eq != std::string::npos) line.key = Strip(s.substr(0, eq));
            }
            // Each line, comments and blank lines included, remembers the section above it; lines
            // ahead of the first header have an empty app.
            line.app = app;
            lines_.push_back(std::move(line));
        }
    }
    open_ = true;
    return 0;
}

void Profile::Close() {
    lines_.clear();
    open_ = false;
}

// Gives the index of the first match, so where a key occurs twice the earlier line is the one read
// and replaced.
int Profile::FindKey(const std::string& app, const std::string& key) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (!lines_[i].section && !lines_[i].key.empty() && SameName(lines_[i].app, app) &&
            SameName(lines_[i].key, key))
            return static_cast<int>(i);
    return -1;
}

bool Profile::QueryString(const std::string& app, const std::string& key, std::string* value) const {
    if (value) value->clear();
    int i = FindKey(app, key);
    if (i < 0) return false;
    if (value) {
        // Cut from the kept text at its first '=', so later ones belong to the value: "a = b=c"
        // gives "b=c". A null value turns the call into a test for existence.
        const std::string& t = lines_[i].text;
        *value = Strip(t.substr(t.find('=') + 1));
    }
    return true;
}

long Profile::WriteString(const std::string& app, const std::string& key, const std::string& value) {
    // Kept so that a failed Save can put the lines back and memory goes on matching the file.
    std::vector<Line> before = lines_;
    Line line;
    line.text = key + "=" + value;
    line.app = app;
    line.key = key;
    int i = FindKey(app, key);
    if (i >= 0) {
        // Keeps the section's spelling as the file has it, whatever case the caller used.
        line.app = lines_[i].app;
        lines_[i] = line;
    } else {
        // After the last line of the section, else a new section at the end.
        int last = -1;
        // Blank lines are passed over, so a new key lands above the empty lines that separate its
        // section from the next. If the section occurs twice, the later one receives the key.
        for (size_t j = 0; j < lines_.size(); ++j)
            if (SameName(lines_[j].app, app) && (lines_[j].section || !Strip(lines_[j].text).empty()))
                last = static_cast<int>(j);
        if (last < 0) {
            // One blank line sets the new section apart, unless the file is empty or already ends
            // with one.
            if (!lines_.empty() && !Strip(lines_.back().text).empty()) lines_.push_back(Line{"", lines_.back().app, "", false});
            Line head;
            head.text = "[" + app + "]";
            head.app = app;
            head.section = true;
            lines_.push_back(head);
            lines_.push_back(line);
        } else {
            lines_.insert(lines_.begin() + last + 1, line);
        }
    }
    long rc = Save();
    if (rc) lines_ = std::move(before);
    return rc;
}

long Profile::DeleteKey(const std::string& app, const std::string& key) {
    std::vector<Line> before = lines_;
    std::vector<Line> kept;
    for (const Line& l : lines_) {
        bool inApp = SameName(l.app, app);
        // With an empty key the header, comments and blank lines of the section go too.
        if (inApp && key.empty()) continue;
        // All duplicates of the key are removed, not just the one FindKey would give. Comments
        // have an empty key and so never match here.
        if (inApp && !l.section && SameName(l.key, key)) continue;
        kept.push_back(l);
    }
    lines_ = std::move(kept);
    long rc = Save();
    if (rc) lines_ = std::move(before);
    return rc;
}

std::vector<std::string> Profile::Applications() const {
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (l.section) out.push_back(l.app);
    return out;
}

std::vector<std::string> Profile::Keys(const std::string& app) const {
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (!l.section && !l.key.empty() && SameName(l.app, app)) out.push_back(l.key);
    return out;
}

long Profile::Save() {
    MakeParentDirectories(path_);
    // mkstemp fills in the X characters. The file lies beside the profile so that the rename below
    // stays in one directory.
    std::string tmp = path_ + ".tmpXXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return CodeOfErrno(errno);
    std::ostringstream text;
    for (const Line& l : lines_) text << l.text << '\n';
    const std::string s = text.str();
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is saved first, because close and unlink may overwrite it.
            int e = errno;
            close(fd);
            unlink(tmp.c_str());
            return CodeOfErrno(e);
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        int e = errno;
        unlink(tmp.c_str());
        return CodeOfErrno(e);
    }
    // mkstemp creates the file for its owner alone; this opens it to other readers before it takes
    // the profile's name.
    chmod(tmp.c_str(), 0644);
    if (rename(tmp.c_str(), path_.c_str()) != 0) {
        int e = errno;
        unlink(tmp.c_str());
        return CodeOfErrno(e);
    }
    return 0;
}

// A variable that is set but empty counts as unset, and without HOME the path starts at the
// current directory.
std::string UserProfilePath() {
    if (const char* p = std::getenv("TABULYST_USER_PROFILE"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/tabulyst/user.ini";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/tabulyst/user.ini";
}

} // namespace os
