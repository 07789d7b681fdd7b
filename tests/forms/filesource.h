// A record source of the form tests that several processes share: one
// table in a text file (a line a row, fields separated by '|'), read afresh
// on every open and lock and written whole on every write, under an
// exclusive lock of the file.  Locking a record compares the row with what
// was read when it was shown, as the query layer's cursor does, so that a
// change by another process is reported when this one starts to edit.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <strings.h>

#include "foundation/errors.h"
#include "forms/recordsource.h"

namespace formtest {

class FileSource : public KVRECORDSOURCE {
public:
    FileSource(std::string path, std::vector<std::string> columns) : path_(std::move(path)), columns_(std::move(columns)) {}
    long AddCriteria(const char*, const char*) override { return 0; }
    long Open() override {
        rows_ = Read();
        pos_ = rows_.empty() ? 0 : 1;
        return 0;
    }
    long Close() override { return 0; }
    long MoveTo(long record) override {
        if (record < 1 || record > static_cast<long>(rows_.size())) return KV_SETERROR(ERR_END_OF_FILE);
        pos_ = record;
        return 0;
    }
    long MoveNext() override { return MoveTo(pos_ + 1); }
    long GetPosition(long* record) override {
        *record = pos_;
        return 0;
    }
    long GetRecordCount(long* count) override {
        *count = static_cast<long>(rows_.size());
        return 0;
    }
    long FindColumn(const char* name, long* column, long* type, long* readOnly) override {
        *column = 0;
        for (size_t i = 0; i < columns_.size(); ++i)
            if (strcasecmp(columns_[i].c_str(), name) == 0) *column = static_cast<long>(i + 1);
        *type = DATATYPE_STRING;
        *readOnly = 0;
        return 0;
    }
    long GetColumnValue(long column, KVSTRING& out) override { return out.Str(rows_[pos_ - 1][column - 1].c_str()); }
    long SetColumnValue(long column, const KVSTRING& value) override {
        pending_.resize(columns_.size());
        pending_[column - 1] = value.Str();
        return 0;
    }
    long LockRecord() override {
        const std::vector<std::vector<std::string>> now = Read();
        if (static_cast<size_t>(pos_) > now.size() || now[pos_ - 1] != rows_[pos_ - 1]) return Changed();
        return 0;
    }
    long CancelEdit() override { return 0; }
    long UpdateRecord() override {
        const int fd = ::open(path_.c_str(), O_RDWR);
        flock(fd, LOCK_EX);
        std::vector<std::vector<std::string>> now = Read();
        long rc = static_cast<size_t>(pos_) > now.size() || now[pos_ - 1] != rows_[pos_ - 1] ? Changed() : 0;
        if (rc == 0) {
            for (size_t i = 0; i < pending_.size(); ++i)
                if (!pending_[i].empty()) now[pos_ - 1][i] = pending_[i];
            std::ofstream out(path_, std::ios::trunc);
            for (const auto& row : now) {
                for (size_t i = 0; i < row.size(); ++i) out << (i ? "|" : "") << row[i];
                out << "\n";
            }
            rows_ = now;
        }
        pending_.clear();
        flock(fd, LOCK_UN);
        ::close(fd);
        return rc;
    }
    long InsertRecord() override { return SetErrorText("Not in this test."); }
    long DeleteRecord() override { return SetErrorText("Not in this test."); }

private:
    static long Changed() {
        return SetErrorText("Data in record has been changed or deleted by another user.  You must requery the data "
                            "before you can update it.");
    }
    std::vector<std::vector<std::string>> Read() const {
        std::vector<std::vector<std::string>> rows;
        std::ifstream in(path_);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> row;
            std::stringstream fields(line);
            std::string f;
            while (std::getline(fields, f, '|')) row.push_back(f);
            row.resize(columns_.size());
            rows.push_back(row);
        }
        return rows;
    }
    std::string path_;
    std::vector<std::string> columns_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<std::string> pending_;
    long pos_ = 0;
};

} // namespace formtest
