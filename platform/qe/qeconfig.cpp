// The data sources' settings in ODBC.INI.  Layer: platform/qe.
#include "platform/qe/qeconfig.h"

#include <cstdlib>

#include "platform/os/profile.h"

namespace qe {

// Locates ODBC.INI and the default data directory from the environment and looks up single
// settings. Each lookup works out the path and opens the file anew, so nothing is cached between
// calls.
std::string OdbcIniPath() {
    // USER_INI counts as soon as it is set, even when empty, which gives plain "ODBC.INI" in the
    // current directory. The XDG variables and HOME count only when they hold text.
    if (const char* userIni = std::getenv("USER_INI")) {
        std::string path = userIni;
        size_t cut = path.find_last_of("/\\");
        path = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
        for (char& c : path)
            if (c == '\\') c = '/';
        return path + "ODBC.INI";
    }
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/tabulyst/ODBC.INI";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/tabulyst/ODBC.INI";
}

bool OdbcIniValue(const std::string& app, const std::string& key, std::string* value) {
    // Emptied first, so that a file that does not open leaves no earlier value behind.
    value->clear();
    os::Profile profile;
    if (profile.Open(OdbcIniPath(), false) != 0) return false;
    return profile.QueryString(app, key, value);
}

std::string DefaultDataDirectory(const std::string& name) {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/tabulyst/" + name;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/tabulyst/" + name;
}

} // namespace qe
