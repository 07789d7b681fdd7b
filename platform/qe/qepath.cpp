// Paths found without regard to case.  Layer: platform/qe.
#include "platform/qe/qepath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/qe/qevalue.h"

namespace qe {

std::string NormalizeSlashes(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        // Runs before the duplicate test, so a mixed run such as "\/" also collapses:
        // "\\srv\data\" comes out as "/srv/data".
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string JoinPath(const std::string& directory, const std::string& path) {
    std::string p = NormalizeSlashes(path);
    if (!p.empty() && p[0] == '/') return p;
    if (directory.empty()) return p;
    std::string d = NormalizeSlashes(directory);
    // The root already ends in its slash; the general form below would give "//" before p.
    if (d == "/") return "/" + p;
    return d + "/" + p;
}

std::string DirectoryOf(const std::string& path) {
    // Only '/' counts as a separator here, so a path with backslashes has to pass through
    // NormalizeSlashes first.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> ListEntriesNoCase(const std::string& directory, const std::string& name) {
    std::vector<std::string> matches;
    DIR* dir = ::opendir(directory.c_str());
    // A directory that cannot be opened gives an empty list, which callers treat like one without
    // a match.
    if (!dir) return matches;
    while (struct dirent* e = ::readdir(dir)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (EqualsNoCase(entry, name)) matches.push_back(entry);
    }
    ::closedir(dir);
    return matches;
}

bool FindEntryNoCase(const std::string& directory, const std::string& name, std::string* found) {
    std::string exact = directory == "/" ? "/" + name : directory + "/" + name;
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
    // found under its exact spelling.
    if (::lstat(exact.c_str(), &st) == 0) {
        *found = name;
        return true;
    }
    std::vector<std::string> matches = ListEntriesNoCase(directory, name);
    // With "Data" and "DATA" on disk, the name "data" gives two matches and is refused rather than
    // picked by directory order.
    if (matches.size() != 1) return false;
    *found = matches[0];
    return true;
}

bool ResolvePathNoCase(const std::string& path, std::string* resolved) {
    // The path is walked left to right, and out holds the part found so far in its disk spelling.
    // With data/sales on disk, "DATA\Sales" takes out from "." to "data" to "data/sales".
    std::string p = NormalizeSlashes(path);
    std::string out;
    size_t pos = 0;
    if (!p.empty() && p[0] == '/') {
        out = "/";
        pos = 1;
    } else {
        out = ".";
    }
    while (pos <= p.size()) {
        size_t slash = p.find('/', pos);
        std::string component = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        // One past the end stops the loop after the last component.
        pos = slash == std::string::npos ? p.size() + 1 : slash + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            // ".." is appended instead of cutting the last component, because after a symbolic
            // link the parent may be another directory. At the root it changes nothing.
            out = out == "/" ? out : (out == "." ? ".." : out + "/..");
            continue;
        }
        std::string found;
        if (!FindEntryNoCase(out, component, &found)) {
            // FindEntryNoCase returns the same false for no match and for several, so the
            // directory is listed again to word the reason.
            std::vector<std::string> matches = ListEntriesNoCase(out, component);
            *resolved = matches.empty() ? "'" + component + "' does not exist in '" + out + "'"
                                        : "'" + component + "' matches several names in '" + out + "'";
            return false;
        }
        out = out == "/" ? "/" + found : (out == "." ? found : out + "/" + found);
    }
    *resolved = out;
    return true;
}

} // namespace qe
