// Helpers of the database library's tests: a dBASE connection on a scratch
// directory, running SQL, reading whole results, snapshots of a directory's
// files, and running Debian's Python with its dBASE modules.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/qe/qe.h"
#include "tests/support/testsupport.h"

namespace qetest {

// A started library and one dBASE connection on its own scratch directory.
class DbfFixture {
public:
    explicit DbfFixture(const std::string& extraKeys = "");
    ~DbfFixture();
    qe::HCONN conn() const { return conn_; }
    const std::string& dir() const { return temp_.path(); }
    std::string file(const std::string& name) const { return temp_.file(name); }
    // Another connection on the same directory.
    qe::HCONN Connect(const std::string& extraKeys = "") const;

private:
    tbytest::TempDir temp_;
    qe::HCONN conn_ = 0;
};

// Runs a statement that returns no rows; returns the status of Execute (0 or
// 4) and ends the statement.
short Exec(qe::HCONN conn, const std::string& sql);

// Every row of a query as text ("NULL" for NULL), columns joined by "|".
std::vector<std::string> Rows(qe::HCONN conn, const std::string& sql, int option = qe::QE_OPTION_UPDATABLE);
// The current row of a statement as such a line.
std::string RowText(qe::HSTMT stmt);

// Every file of a directory with its bytes; without the tables' journals
// (NAME.TBJ and the super-journals of transactions) when withJournals is
// false, for comparing tables while a transaction is open.
std::map<std::string, std::string> Snapshot(const std::string& dir, bool withJournals = true);

// Runs /usr/bin/python3 with a script and arguments; false when it cannot be
// started.  *output receives what it wrote on standard output, *exitCode its
// exit status.
bool RunPython(const std::string& script, const std::vector<std::string>& args, std::string* output, int* exitCode);
// Empty when /usr/bin/python3 imports the module, else the reason it cannot.
std::string PythonModuleMissing(const std::string& module);

} // namespace qetest

namespace qetest {

// Runs body in a forked child process, which exits with body's result;
// returns the child's pid.  WaitChild reaps it and gives its exit code (-1
// when it did not exit normally).
int SpawnChild(const std::function<int()>& body);
int WaitChild(int pid);

} // namespace qetest
