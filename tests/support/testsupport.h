// Helpers shared by every test executable: scratch directories and the paths
// of the source and build trees.  Tests run in parallel (ctest -j), so each
// test makes its own scratch directory and never writes elsewhere.
#pragma once

#include <string>

namespace tbytest {

// A fresh, empty directory for one test, removed with everything in it when
// the object goes.  Its path has no trailing slash.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

// Sets an environment variable (null: removes it) for the object's lifetime;
// the old value comes back when it goes.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// A private home for the data sources: USER_INI, XDG_CONFIG_HOME,
// XDG_DATA_HOME and HOME all point into a fresh scratch directory, so that
// ODBC.INI and the default database directories are the test's own.
class DataSourceHome {
public:
    DataSourceHome();
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Writes the ODBC.INI that USER_INI leads to.
    bool WriteOdbcIni(const std::string& text) const;

private:
    TempDir dir_;
    ScopedEnv userIni_, config_, data_, home_;
};

// The repository root and the build tree (from the environment CTest sets;
// the compiled-in defaults serve a test started by hand).
std::string SourceDir();
std::string BinaryDir();

// Whole contents of a file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Writes the bytes, replacing the file; false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

} // namespace tbytest
