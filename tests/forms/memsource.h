// A record source of the form tests: tables held in memory, shared by
// every source opened on them, with criteria, sort keys (numbers by value,
// other types by their text; rows that tie keep the table's order), locks
// that see another source's change (each row has a version), and a log of
// what was written.
// Installed as the forms' record-source opener by MemSourceScope.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <strings.h>

#include "foundation/errors.h"
#include "forms/recordsource.h"

namespace formtest {

// Stands in for a database behind the forms: a MemSourceScope maps source names to tables, and its
// opener hands out a MemSource pointing at the named one. A source takes criteria and sort keys
// first, then Open builds a view of row indices in the shared table, and moves and reads go
// through that view. Writes are staged per column and reach the table on update or insert. Columns
// and positions count from 1, with 0 for none, and rows and versions must stay the same length.
struct MEMTABLE {
    std::vector<std::string> columns;
    std::vector<long> types;               // value types of the columns
    std::vector<bool> readOnly;            // per column; empty: all writable
    std::vector<std::vector<std::string>> rows;
    std::vector<int> versions;             // one per row, raised by every write
    std::vector<std::string> log;          // "update 2", "insert", "delete 3"
    std::string orderColumn;               // the ascending column reported by GetOrder (empty: none)
    long moves = 0;                        // MoveTo calls, to see how far a search went
};

class MemSource : public KVRECORDSOURCE {
public:
    explicit MemSource(MEMTABLE* t) : t_(t) {}
    // An unknown column is no error here: it is stored as column 0, which makes Open select no
    // rows.
    long AddCriteria(const char* column, const char* value) override {
        criteria_.push_back({Column(column), value ? value : ""});
        return 0;
    }
    long AddSort(const char* column, long direction) override {
        const long c = Column(column);
        if (c == 0) return SetErrorText("Unknown column name '%s'.", column ? column : "");
        keys_.push_back({c, direction < 0 ? -1 : 1});
        return 0;
    }
    long Open() override {
        view_.clear();
        for (size_t r = 0; r < t_->rows.size(); ++r) {
            bool keep = true;
            // Criteria are joined by AND and compare the exact text, so "5" does not match "5.0".
            for (const auto& [col, value] : criteria_) keep = keep && col > 0 && t_->rows[r][col - 1] == value;
            if (keep) view_.push_back(r);
        }
        std::stable_sort(view_.begin(), view_.end(), [this](size_t a, size_t b) {
            for (const auto& [col, direction] : keys_) {
                // A descending key flips the sign: for numbers 9 and 10 the order is -1, times -1
                // gives 1, so 10 comes first.
                const int order = Compare(col, t_->rows[a][col - 1], t_->rows[b][col - 1]);
                if (order != 0) return order * direction < 0;
            }
            return false;
        });
        pos_ = view_.empty() ? 0 : 1;
        changed_ = 0;
        return 0;
    }
    long Close() override { return 0; }
    // Failed moves are counted too, and they leave the position where it was.
    long MoveTo(long record) override {
        ++t_->moves;
        if (record < 1 || record > static_cast<long>(view_.size())) return KV_SETERROR(ERR_END_OF_FILE);
        pos_ = record;
        return 0;
    }
    long MoveNext() override { return MoveTo(pos_ + 1); }
    long GetPosition(long* record) override {
        *record = pos_;
        return 0;
    }
    long GetRecordCount(long* count) override {
        *count = static_cast<long>(view_.size());
        return 0;
    }
    // An unknown name still returns 0; the caller sees it by column 0, reported with type 1 and as
    // writable.
    long FindColumn(const char* name, long* column, long* type, long* readOnly) override {
        *column = Column(name);
        *type = *column ? t_->types[*column - 1] : 1;
        *readOnly = *column && !t_->readOnly.empty() ? t_->readOnly[*column - 1] : 0;
        return 0;
    }
    long GetColumnValue(long column, KVSTRING& out) override {
        if (pos_ < 1 || pos_ > static_cast<long>(view_.size()) || column < 1) return SetErrorText("No current row.");
        return out.Str(t_->rows[view_[pos_ - 1]][column - 1].c_str());
    }
    // Staged by column number, so a second value for the same column replaces the first.
    long SetColumnValue(long column, const KVSTRING& value) override {
        pending_[column] = value.Str();
        return 0;
    }
    // Blocks nobody: it only remembers the row's version for UpdateRecord to compare.
    long LockRecord() override {
        if (pos_ < 1) return SetErrorText("No current row.");
        lockedVersion_ = t_->versions[view_[pos_ - 1]];
        return 0;
    }
    long CancelEdit() override {
        lockedVersion_ = -1;
        return 0;
    }
    long UpdateRecord() override {
        const size_t row = view_[pos_ - 1];
        // If two sources lock a row at version 0 and one updates it to 1, the other's 0 no longer
        // matches and its update fails before the table is touched.
        if (lockedVersion_ != t_->versions[row])
            return SetErrorText("Data in record has been changed or deleted by another user.  You must requery the "
                                "data before you can update it.");
        for (const auto& [col, value] : pending_) t_->rows[row][col - 1] = value;
        pending_.clear();
        ++t_->versions[row];
        // Each update needs a new lock, since -1 matches no version counted up from 0.
        lockedVersion_ = -1;
        t_->log.push_back("update " + std::to_string(pos_));
        changed_ = 1;
        return 0;
    }
    long InsertRecord() override {
        std::vector<std::string> row(t_->columns.size());
        for (const auto& [col, value] : pending_) row[col - 1] = value;
        pending_.clear();
        t_->rows.push_back(row);
        t_->versions.push_back(0);
        // The new row goes last in this view whatever the sort keys say, until Open runs again;
        // the position does not move.
        view_.push_back(t_->rows.size() - 1);
        t_->log.push_back("insert");
        changed_ = 1;
        return 0;
    }
    long DeleteRecord() override {
        const size_t row = view_[pos_ - 1];
        t_->rows.erase(t_->rows.begin() + static_cast<long>(row));
        t_->versions.erase(t_->versions.begin() + static_cast<long>(row));
        // Logged before Open resets the position; the number is the place in the view, not the
        // table's row.
        t_->log.push_back("delete " + std::to_string(pos_));
        // Erasing shifts the indices of later rows, so the view is rebuilt; the position returns
        // to the first row.
        Open();
        return 0;
    }
    long GetOrder(KVSTRING& column, long* direction, long* byteOrder, long* changed) override {
        *byteOrder = 1;
        *changed = changed_;
        // Only the first sort key is reported; without keys the table's own order column is, with
        // direction 0 if it is empty.
        if (!keys_.empty()) {
            *direction = keys_.front().second;
            return column.Str(t_->columns[keys_.front().first - 1].c_str());
        }
        *direction = t_->orderColumn.empty() ? 0 : 1;
        return column.Str(t_->orderColumn.c_str());
    }

private:
    // -1, 0 or 1 as a sorts before, with or after b; empty values first.
    int Compare(long column, const std::string& a, const std::string& b) const {
        if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : a.empty() ? -1 : 1;
        if (static_cast<size_t>(column) <= t_->types.size() && t_->types[column - 1] == DATATYPE_NUMBER) {
            // By value 9 sorts before 10, where as text "10" would come first.
            const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        return a < b ? -1 : a > b ? 1 : 0;
    }
    long Column(const char* name) const {
        std::string n = name ? name : "";
        // Brackets are dropped, so "[Name]" and "name" find the same column.
        if (n.size() >= 2 && n.front() == '[' && n.back() == ']') n = n.substr(1, n.size() - 2);
        for (size_t i = 0; i < t_->columns.size(); ++i)
            if (strcasecmp(t_->columns[i].c_str(), n.c_str()) == 0) return static_cast<long>(i + 1);
        return 0;
    }
    MEMTABLE* t_;
    std::vector<std::pair<long, std::string>> criteria_;
    std::vector<std::pair<long, long>> keys_;   // sort keys: column, direction
    std::vector<size_t> view_;
    long pos_ = 0;
    std::map<long, std::string> pending_;
    int lockedVersion_ = -1;
    long changed_ = 0;
};

// The tables by source name, installed as the opener while it lives.
class MemSourceScope {
public:
    MemSourceScope() {
        Current() = this;
        SetRecordSourceOpener(&Open);
    }
    ~MemSourceScope() {
        SetRecordSourceOpener(nullptr);
        Current() = nullptr;
    }
    // Creates an empty table on first use; the reference stays valid as more are added, because
    // map entries do not move.
    MEMTABLE& Table(const std::string& name) { return tables[name]; }
    std::map<std::string, MEMTABLE> tables;

private:
    // The opener is a static function without an object, so it reaches the living scope through
    // this pointer.
    static MemSourceScope*& Current() {
        static MemSourceScope* current = nullptr;
        return current;
    }
    static long Open(KVDATABASE*, const char* source, KVRECORDSOURCE** out) {
        // Uses find so that an unknown name fails instead of creating a table. The scope keeps no
        // record of the source it hands out, which points into the scope's map and must not be
        // used after it.
        auto it = Current()->tables.find(source ? source : "");
        if (it == Current()->tables.end()) return SetErrorText("Table '%s' not found.", source ? source : "");
        *out = new MemSource(&it->second);
        return 0;
    }
};

} // namespace formtest
