// A report for the printing and preview tests: seven numbered rows, two
// or three to a page, with "Page N of M" in the page header (a forward
// reference to the report footer) and a framed row in the Detail.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "foundation/errors.h"
#include "forms/form.h"
#include "platform/gpi/gpiprint.h"
#include "tests/forms/memsource.h"

extern char** environ;

namespace formtest {

inline std::unique_ptr<KVFORM> NumbersReport(MEMTABLE* table) {
    KVFORM* made = nullptr;
    EXPECT_EQ(0, KVFORM::New(&made, "Numbers", 1, nullptr)) << GetErrorText();
    std::unique_ptr<KVFORM> report(made);
    report->print.defaultPrinter.Int(0);
    report->print.queueName.Str(PDF_QUEUE_NAME);
    KVFORMSECTION *detail = nullptr, *ph = nullptr, *pf = nullptr, *rh = nullptr, *rf = nullptr;
    EXPECT_EQ(0, report->AddSection(&detail, SECTION_DETAIL, 300));
    EXPECT_EQ(0, report->AddPageHeaderFooter(&ph, 30, &pf, 30));
    EXPECT_EQ(0, report->AddHeaderFooter(&rh, 0, &rf, 30));
    KVFORMCTL* c = nullptr;
    EXPECT_EQ(0, ph->AddEntry(&c, "Of", 0, 0, 400, 30, "=\"Page \" & [page] & \" of \" & [Pages]", 0));
    EXPECT_EQ(0, rf->AddEntry(&c, "Pages", 0, 0, 100, 30, "page", 0));
    EXPECT_EQ(0, detail->AddEntry(&c, "N", 100, 100, 300, 40, "=\"Row \" & [N]", 0));
    c->fontSize.Int(20);
    EXPECT_EQ(0, detail->AddBox(&c, "Frame", 50, 50, 500, 150));
    table->columns = {"N"};
    table->types = {2};
    for (int i = 1; i <= 7; ++i) table->rows.push_back({std::to_string(i)});
    table->versions.assign(table->rows.size(), 0);
    return report;
}

// The names of the files in a directory (none when it cannot be read).
inline std::vector<std::string> DirectoryFiles(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Runs a program with arguments, no shell; its exit status.
inline int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace formtest
