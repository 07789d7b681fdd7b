// Scratch directories and tree paths for the tests.
#include "tests/support/testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace tbytest {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the template would become "/tbytest.XXXXXX", in
    // the root directory.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tbytest.XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer.
    char* made = mkdtemp(tmpl.data());
    path_ = made ? made : tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        // Tells a variable that was set but empty from one that was unset, which the destructor
        // must remove again.
        had_ = true;
        old_ = old;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
}

// dir_ is declared first, so its path exists before the variables are set, and they are restored
// before it is removed.
DataSourceHome::DataSourceHome()
    : userIni_("USER_INI", (dir_.path() + "/USER.INI").c_str()),
      config_("XDG_CONFIG_HOME", (dir_.path() + "/config").c_str()),
      data_("XDG_DATA_HOME", (dir_.path() + "/data").c_str()), home_("HOME", dir_.path().c_str()) {}

bool DataSourceHome::WriteOdbcIni(const std::string& text) const { return WriteFileBytes(file("ODBC.INI"), text); }

std::string SourceDir() {
    const char* s = std::getenv("TBY_SOURCE_DIR");
    // Only an unset variable selects the default; an empty one is returned as it is.
    return s ? s : TBY_DEFAULT_SOURCE_DIR;
}

std::string BinaryDir() {
    const char* s = std::getenv("TBY_BINARY_DIR");
    return s ? s : TBY_DEFAULT_BINARY_DIR;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // istreambuf_iterator takes the bytes unformatted, so whitespace is kept.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace tbytest
