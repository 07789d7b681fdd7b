// Profiles: text INI files of "[application]" sections and "key=value" lines.
// Layer: platform/os.
//
// A profile is read whole when opened and written back whole, through a
// temporary file in the same directory and a rename, after every change, so a
// crash leaves either the old file or the new one, never a torn one.  Names of
// applications and keys compare without regard to case, as the system's own
// profiles do; their spelling and the order of lines are kept.
#pragma once

#include <string>
#include <vector>

namespace os {

class Profile {
public:
    Profile() = default;
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // Opens the profile at path.  A missing file is an empty profile, created
    // by the first write when create is set; without create, a missing file
    // fails with 2 (file not found).  Returns 0 or an operating-system code.
    long Open(const std::string& path, bool create = true);
    void Close();
    bool IsOpen() const { return open_; }
    const std::string& Path() const { return path_; }

    // The value of app/key; false (value emptied) when there is none.
    bool QueryString(const std::string& app, const std::string& key, std::string* value) const;
    // Sets app/key (adding the section or key where missing) and writes the
    // file.  Returns 0 or an operating-system code (nothing is changed on
    // disk then).
    long WriteString(const std::string& app, const std::string& key, const std::string& value);
    // Removes a key (the whole section when key is empty) and writes the file.
    long DeleteKey(const std::string& app, const std::string& key);

    // The applications, and the keys of one application, in file order.
    std::vector<std::string> Applications() const;
    std::vector<std::string> Keys(const std::string& app) const;

private:
    struct Line {
        std::string text;   // the line as read or made
        std::string app;    // the section it belongs to
        std::string key;    // its key when it is "key=value", else empty
        bool section = false;
    };
    long Save();
    int FindKey(const std::string& app, const std::string& key) const;

    std::string path_;
    std::vector<Line> lines_;
    bool open_ = false;
};

// The user's own profile, which holds settings of the operating-system role
// (the default print queue, the PDF queue's directory): $TABULYST_USER_PROFILE,
// else $XDG_CONFIG_HOME/tabulyst/user.ini, else ~/.config/tabulyst/user.ini.
std::string UserProfilePath();

} // namespace os
