// The dBASE driver: tables of a directory, their DDL, catalog and
// transactions.  Layer: platform/qe.
#include "platform/qe/dbfdriver.h"

#include <algorithm>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/os/file.h"
#include "platform/qe/qepath.h"

namespace qe {

namespace dbf {

namespace {

// Looks at ASCII letters and stops at the first lower-case one; digits and underscores do not
// count, so "ORDERS_2" gives false. CREATE TABLE picks the case of the extension it adds by this.
bool HasLower(const std::string& s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

std::string CurrentDirectory() {
    std::string buf(4096, '\0');
    // getcwd fails when the path does not fit into the buffer or the directory is gone; "." then
    // stands for the current directory.
    if (!::getcwd(buf.data(), buf.size())) return ".";
    // Cuts the buffer at the terminating zero, because a std::string would otherwise keep its full
    // 4096 bytes and spoil the joined path.
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

// A column of CREATE TABLE as a dBASE field.
bool FieldFor(const ColumnDef& c, FieldSpec* f, Failure* failure) {
    f->name = c.name;
    const std::string& t = c.type;
    // A negative precision or scale means that the statement gave none. A missing scale counts as
    // 0 here, while p stays negative so that the branches below can tell "no number" from a
    // number.
    int p = c.precision, s = c.scale < 0 ? 0 : c.scale;
    // Shared by N and F fields. The width is the digits, one place for the point when there are
    // decimals, and one for a sign, at most 20: NUMERIC(10,2) gives 10 + 1 + 1 = 12 with 2
    // decimals, plain NUMERIC takes p = 19 and gives 20. NUMERIC(3,5) is refused because the scale
    // exceeds the precision.
    auto numeric = [&](char type) {
        if (p < 0) p = 19;
        if (p < 1 || s > p || s > 15) return false;
        f->type = type;
        f->width = static_cast<uint32_t>(std::min(20, p + (s > 0 ? 1 : 0) + 1));
        f->decimals = static_cast<uint8_t>(s);
        return true;
    };
    bool ok = true;
    if (t == "CHAR" || t == "CHARACTER" || t == "VARCHAR") {
        f->type = 'C';
        f->width = static_cast<uint32_t>(p < 0 ? 1 : p);
        // A length is fine but a scale is not: CHAR(10) passes, CHAR(10,2) ends in the message
        // about numbers. CHAR without a length is one character wide.
        ok = c.scale < 0;
    } else if (t == "MEMO") {
        f->type = 'M';
        f->width = 10;
        ok = p < 0;
    } else if (t == "NUMERIC" || t == "DECIMAL" || t == "NUMBER") {
        ok = numeric('N');
    } else if (t == "FLOAT") {
        ok = numeric('F');
    } else if (t == "INTEGER" || t == "INT" || t == "SMALLINT") {
        f->type = 'N';
        // The widths fit the longest values with their sign: -32768 takes 6 characters,
        // -2147483648 takes 11. The type takes no numbers of its own, so INTEGER(5) is refused.
        f->width = t == "SMALLINT" ? 6 : 11;
        ok = p < 0;
    } else if (t == "DATE") {
        f->type = 'D';
        f->width = 8;
        ok = p < 0;
    } else if (t == "LOGICAL" || t == "BOOLEAN") {
        f->type = 'L';
        f->width = 1;
        ok = p < 0;
    } else {
        *failure = MakeFailure(DBF_ERR_DEFINITION, "The type '" + t + "' of column '" + c.name +
                                                "' is not a dBASE type (CHAR, NUMERIC, FLOAT, DATE, LOGICAL, MEMO).");
        return false;
    }
    if (!ok) {
        *failure = MakeFailure(DBF_ERR_DEFINITION,
                               "The type of column '" + c.name + "' has numbers that " + t + " cannot take.");
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<Connection> Connection::Open(const ConnectParams& params, Failure* failure) {
    // The unique_ptr owns the half-built connection, so the early returns below run the
    // destructor, which closes whatever was opened.
    std::unique_ptr<Connection> c(new Connection());
    c->dialect_.tablePaths = true;
    c->dialect_.doubleQuotedStrings = true;
    c->dialect_.caseSensitiveLike = true;
    std::string db = params.Get("DB");
    // An empty DB parameter means the current directory. The path is then resolved without regard
    // to case, and directory_ keeps the spelling found on disk.
    std::string dir = JoinPath(CurrentDirectory(), db.empty() ? std::string(".") : db);
    std::string resolved;
    if (!ResolvePathNoCase(dir, &resolved) || !os::DirectoryExists(resolved.c_str())) {
        *failure = MakeFailure(DBF_ERR_NO_DIRECTORY, "The directory '" + (db.empty() ? dir : db) + "' does not exist.");
        return nullptr;
    }
    c->directory_ = resolved;
    if (!LockTimeoutOf(params, c->lockTimeoutMs_, &c->lockTimeoutMs_, failure)) return nullptr;
    // The engine's own database lives in memory and holds just the virtual tables; the rows stay
    // in the dBASE files.
    if (!OpenEngine(":memory:", c->dialect_, &c->db_, failure)) return nullptr;
    // The module is given the connection's raw address. The object is on the heap, so the address
    // stays valid when the unique_ptr is handed to the caller.
    int rc = RegisterDbfModule(c->db_, c.get());
    if (rc != SQLITE_OK) {
        *failure = DefaultEngineFailure(rc, sqlite3_errmsg(c->db_));
        return nullptr;
    }
    return c;
}

Connection::~Connection() {
    // An open transaction is rolled back, not committed. This comes first because the rollback
    // still needs the locked tables; nobody is left to hear of a failure.
    if (inTransaction_) {
        Failure ignored;
        Rollback(&ignored);
    }
    ReleaseLocks();
    // Unlike sqlite3_close, the v2 form accepts a connection with unfinalized statements and puts
    // off freeing it until the last one is finalized.
    sqlite3_close_v2(db_);
}

// ---------------------------------------------------------------- tables

bool Connection::FindTableFile(const std::string& reference, std::string* path, std::string* why) {
    std::string ref = NormalizeSlashes(UnquoteName(reference));
    if (ref.empty()) {
        *why = "no table name";
        return false;
    }
    std::string full = JoinPath(directory_, ref);
    std::string dir;
    // When the directory cannot be resolved, the text left in dir is passed on as the reason.
    if (!ResolvePathNoCase(DirectoryOf(full), &dir)) {
        *why = dir;
        return false;
    }
    std::string base = BaseNameOf(full);
    std::string found;
    bool hasExt = base.find('.') != std::string::npos;
    // A name with a dot is tried as it stands, then with ".dbf" added: "a.b" may be the file a.b
    // or a.b.dbf. A name without a dot is tried with the extension alone. Directories do not
    // match, since the entry must be a regular file.
    if ((hasExt && FindEntryNoCase(dir, base, &found) && IsRegularFile(JoinPath(dir, found))) ||
        (FindEntryNoCase(dir, base + ".dbf", &found) && IsRegularFile(JoinPath(dir, found)))) {
        *path = JoinPath(dir, found);
        return true;
    }
    *why = "no file '" + base + (hasExt ? "" : ".DBF") + "' in '" + dir + "'";
    return false;
}

std::string Connection::EngineNameFor(const std::string& path) const {
    std::string base = BaseNameOf(path);
    // Drops the last extension, or nothing when there is none, since substr accepts npos as a
    // length.
    base = UpperAscii(base.substr(0, base.rfind('.')));
    std::string name;
    // Works byte by byte, so a character outside ASCII becomes one underscore for each of its
    // bytes. "2024-sales.dbf" gives 2024_SALES, and the leading digit then makes it T_2024_SALES.
    for (char c : base) name += (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ? c : '_';
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) name = "T_" + name;
    std::string candidate = name;
    // Two files can end up with the same name, for example from different directories. The second
    // gets _2, the next _3, and so on. Emptied slots are skipped, so the name of a dropped table
    // is free again.
    for (int n = 2;; ++n) {
        bool used = false;
        for (const auto& e : entries_)
            if (e && EqualsNoCase(e->engineName, candidate)) used = true;
        if (!used) return candidate;
        candidate = name + "_" + std::to_string(n);
    }
}

Connection::Entry* Connection::OpenEntry(const std::string& reference, Failure* failure) {
    std::string path, why;
    if (!FindTableFile(reference, &path, &why)) {
        *failure = MakeFailure(DBF_ERR_NO_TABLE, "The table '" + reference + "' does not exist (" + why + ").");
        return nullptr;
    }
    for (auto& e : entries_) {
        if (!e || e->path != path) continue;
        // Still the same files?  Another program may have replaced them.
        if (e->table->SameFilesAtPaths() || e->table->WriteLocked() || journal_.Refers(e->table->file())) return e.get();
        if (!DropEntry(e.get(), failure)) return nullptr;
        // DropEntry has emptied the slot that e refers to, so the loop must not look at it again.
        break;
    }
    std::unique_ptr<Table> table = Table::Open(path, failure);
    if (!table) return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->table = std::move(table);
    entry->path = path;
    // The name is chosen before the entry joins entries_, so the search for used names does not
    // meet the entry itself.
    entry->engineName = EngineNameFor(path);
    entries_.push_back(std::move(entry));
    // Points at the Entry on the heap, not into the vector, so it survives later growth of
    // entries_.
    Entry* e = entries_.back().get();
    // The module argument is the entry's position plus one, the number TableById takes. The entry
    // is pushed before the SQL runs, so that number already leads to its table while the engine
    // creates the virtual table.
    std::string sql = "CREATE VIRTUAL TABLE " + QuoteIdentifier(e->engineName) + " USING qedbf(" +
                      std::to_string(entries_.size()) + ")";
    if (!ExecEngine(db_, sql, failure)) {
        // The slot is emptied but not removed: numbers are positions, and removing it would let
        // the next table take over this number.
        entries_.back().reset();
        return nullptr;
    }
    return e;
}

bool Connection::DropEntry(Entry* entry, Failure* failure) {
    // The engine's table goes first; if that fails, the entry is untouched and still usable.
    if (!ExecEngine(db_, "DROP TABLE " + QuoteIdentifier(entry->engineName), failure)) return false;
    for (auto& e : entries_) {
        if (e.get() != entry) continue;
        // The table object must outlive its entry while a transaction runs or the journal refers
        // to its file. It moves to retired_, and a pointer to it in locked_ stays valid.
        if (inTransaction_ || journal_.Refers(e->table->file())) retired_.push_back(std::move(e->table));
        else {
            // Here the table is destroyed with its entry, so its pointer has to leave locked_
            // first; ReleaseLocks would otherwise use a freed object.
            for (size_t i = 0; i < locked_.size(); ++i)
                if (locked_[i] == e->table.get()) locked_.erase(locked_.begin() + static_cast<long>(i));
            e->table->UnlockWrite();
        }
        e.reset();
        break;
    }
    return true;
}

Table* Connection::TableById(int id) {
    // Numbers start at 1, so id 1 is entries_[0]. Null comes back for a number out of range and
    // for a slot that was emptied.
    if (id < 1 || static_cast<size_t>(id) > entries_.size() || !entries_[static_cast<size_t>(id) - 1]) return nullptr;
    return entries_[static_cast<size_t>(id) - 1]->table.get();
}

bool Connection::ResolveTable(const std::string& reference, std::string* engineName, Failure* failure) {
    // Resolving also opens the file and creates the virtual table, so SQL using the returned
    // quoted name finds it in the engine.
    Entry* e = OpenEntry(reference, failure);
    if (!e) return false;
    *engineName = QuoteIdentifier(e->engineName);
    return true;
}

bool Connection::TableExists(const std::string& reference) {
    std::string path, why;
    // Asks the disk alone: the file is neither opened nor checked to be a valid table.
    return FindTableFile(reference, &path, &why);
}

bool Connection::CanCreate(const std::string& reference) {
    std::string full = JoinPath(directory_, NormalizeSlashes(UnquoteName(reference)));
    std::string dir;
    // Checks that the directory exists, not whether a table of that name is already there;
    // ExecuteDdl tests that itself.
    return ResolvePathNoCase(DirectoryOf(full), &dir) && os::DirectoryExists(dir.c_str());
}

bool Connection::ColumnType(const std::string& engineTable, const std::string& column, ColumnInfo* info) {
    for (auto& e : entries_) {
        // Takes the engine's name without quotes, and finds only tables already opened; it does
        // not open one.
        if (!e || !EqualsNoCase(e->engineName, engineTable)) continue;
        int i = e->table->FieldIndex(column);
        if (i < 0) return false;
        const Field& f = e->table->fields()[static_cast<size_t>(i)];
        info->name = f.name;
        switch (f.type) {
        // The reported length of a character field is its width plus one, so a field of width 20
        // gives 21. The other types report the plain width.
        case 'C': info->typeName = "CHAR", info->typeCode = QE_TYPE_TEXT, info->length = f.width + 1; break;
        case 'N': info->typeName = "NUMERIC", info->typeCode = QE_TYPE_DECIMAL, info->length = f.width; break;
        case 'F': info->typeName = "FLOAT", info->typeCode = QE_TYPE_NUMBER, info->length = f.width; break;
        case 'D': info->typeName = "DATE", info->typeCode = QE_TYPE_DATETIME, info->length = f.width; break;
        case 'L': info->typeName = "LOGICAL", info->typeCode = QE_TYPE_DECIMAL, info->length = f.width; break;
        default: info->typeName = "MEMO", info->typeCode = QE_TYPE_LONG_TEXT, info->length = f.width; break;
        }
        info->precision = f.type == 'N' || f.type == 'F' || f.type == 'L' ? static_cast<int>(f.width) : 0;
        info->scale = f.decimals;
        info->nullable = true;
        info->remarks.clear();
        return true;
    }
    return false;
}

namespace {

// The scan's column that is the record number (the table's ROWID).
constexpr size_t kRecordNumber = static_cast<size_t>(-1);

// Whole columns of a table read straight from its file, in blocks of about
// 64 KB, as the virtual table's scan reads them.  The table is found by its
// number at every call: the connection may close it (a dropped table, or a
// file another program replaced) while the result is open.
class DbfTableScan : public TableScan {
public:
    DbfTableScan(Connection& connection, int id, std::vector<size_t> fields)
        : connection_(connection), id_(id), fields_(std::move(fields)) {}

    bool Count(const std::function<void(int64_t)>& key, Failure* failure) override {
        if (!Find(failure)) return false;
        if (!table_->PrepareRead(failure)) return false;
        // buffer_ is shared with Read, so the block Read remembers has to be forgotten before it
        // is overwritten here.
        first_ = count_ = 0;
        uint32_t limit = table_->recordCount(), length = table_->recordLength();
        // With records of 100 bytes a block is 65536 / 100 = 655 records; a record longer than 64
        // KB still gives a block of one.
        uint32_t block = std::max<uint32_t>(1, 65536 / length);
        buffer_.resize(static_cast<size_t>(block) * length);
        for (uint32_t recno = 1; recno <= limit;) {
            uint32_t got = 0;
            if (!table_->ReadRecords(recno, std::min(block, limit - recno + 1), buffer_.data(), &got, failure))
                return false;
            // The file may hold fewer records than its count says. Stopping here also keeps the
            // loop from running forever on an empty read.
            if (got == 0) break;
            // A '*' in a record's first byte marks it as deleted. Such records are passed over but
            // keep their number, so the keys reported can have gaps.
            for (uint32_t k = 0; k < got; ++k)
                if (buffer_[static_cast<size_t>(k) * length] != '*') key(recno + k);
            recno += got;
        }
        return true;
    }

    // A record that is missing or deleted is no failure: the result is true with found left false.
    // False is returned when the table is gone or reading or decoding fails.
    bool Read(int64_t key, bool sequential, std::vector<Value>* row, bool* found, Failure* failure) override {
        *found = false;
        if (!Find(failure)) return false;
        uint32_t length = table_->recordLength();
        // Keys are 64-bit but record numbers 32-bit; without this test the cast below would turn a
        // key that is too large into some other record's number.
        if (key < 1 || key > 0xFFFFFFFF) return true;
        uint32_t recno = static_cast<uint32_t>(key);
        // Only a read in order trusts the block read before; any other reads
        // the record afresh.
        if (!sequential || !(recno >= first_ && recno < first_ + count_)) {
            uint32_t want = sequential ? std::max<uint32_t>(1, 65536 / length) : 1;
            buffer_.resize(static_cast<size_t>(want) * length);
            uint32_t got = 0;
            // Cleared before reading, so a failed read leaves no claim about a buffer that may be
            // partly overwritten.
            count_ = 0;
            if (!table_->ReadRecords(recno, want, buffer_.data(), &got, failure)) return false;
            first_ = recno;
            count_ = got;
            if (got == 0) return true;
        }
        // The offset counts from the block's first record: with first_ = 656 and 100-byte records,
        // record 658 starts at byte 200.
        const char* record = buffer_.data() + static_cast<size_t>(recno - first_) * length;
        if (record[0] == '*') return true;
        row->resize(fields_.size());
        char scratch[kViewScratch];
        for (size_t i = 0; i < fields_.size(); ++i) {
            Value& v = (*row)[i];
            if (fields_[i] == kRecordNumber) {
                v.kind = Value::Integer;
                v.integer = recno;
                continue;
            }
            FieldView view;
            // View is tried first; a field it does not handle goes through Decode, which can also
            // fail and ends the read.
            if (!table_->View(record, fields_[i], &view, scratch)) {
                if (!table_->Decode(record, fields_[i], &v, failure)) return false;
                continue;
            }
            // Text is copied into the value at once, because scratch is used again for the next
            // field and buffer_ for a later block.
            v.kind = view.kind;
            if (view.kind == Value::Integer) v.integer = view.integer;
            else if (view.kind == Value::Real) v.real = view.real;
            else if (view.kind == Value::Text) v.bytes.assign(view.text, view.length);
        }
        *found = true;
        return true;
    }

private:
    bool Find(Failure* failure) {
        // The pointer is good for this call alone. If the table was closed, its block is forgotten
        // too; a file opened again gets a new number, so this scan does not slip over to it.
        table_ = connection_.TableById(id_);
        if (table_) return true;
        count_ = 0;
        *failure = MakeFailure(DBF_ERR_CHANGED, "The table was closed while its rows were read: it was dropped, or "
                                                "another program replaced its file.");
        return false;
    }

    Connection& connection_;
    int id_;                      // the table's number in the connection
    Table* table_ = nullptr;      // found again at every call
    std::vector<size_t> fields_;  // the scan's columns as fields of the table
    std::string buffer_;
    uint32_t first_ = 0, count_ = 0;  // the records in buffer_
};

} // namespace

std::unique_ptr<TableScan> Connection::OpenTableScan(const std::string& engineTable,
                                                     const std::vector<std::string>& columns) {
    for (size_t id = 1; id <= entries_.size(); ++id) {
        const auto& e = entries_[id - 1];
        if (!e || !EqualsNoCase(e->engineName, engineTable)) continue;
        std::vector<size_t> fields;
        for (const std::string& c : columns) {
            // An empty column name asks for the record number. A name the table does not have
            // makes the whole request return null, as does a table that is not open.
            if (c.empty()) {
                fields.push_back(kRecordNumber);
                continue;
            }
            int i = e->table->FieldIndex(c);
            if (i < 0) return nullptr;
            fields.push_back(static_cast<size_t>(i));
        }
        return std::make_unique<DbfTableScan>(*this, static_cast<int>(id), std::move(fields));
    }
    return nullptr;
}

bool Connection::Columns(const std::string& reference, std::vector<ColumnInfo>* columns, std::string* table,
                         std::string* qualifier, Failure* failure) {
    Entry* e = OpenEntry(reference, failure);
    if (!e) return false;
    columns->clear();
    for (const Field& f : e->table->fields()) {
        ColumnInfo info;
        // The result needs no check: the table was just opened and the name comes from its own
        // field list.
        ColumnType(e->engineName, f.name, &info);
        columns->push_back(info);
    }
    *table = e->table->name();
    *qualifier = DirectoryOf(e->path);
    return true;
}

// ---------------------------------------------------------------- DDL

bool Connection::ExecuteDdl(const SqlStatement& st, Failure* failure) {
    // Marks the journal before anything changes. A case that breaks with ok still false is taken
    // back to this point below, leaving earlier work of the transaction in place.
    size_t mark = journal_.Mark();
    bool ok = false;
    switch (st.kind) {
    case SqlKind::CreateTable: {
        std::string full = JoinPath(directory_, NormalizeSlashes(st.target));
        std::string dir;
        if (!ResolvePathNoCase(DirectoryOf(full), &dir) || !os::DirectoryExists(dir.c_str())) {
            *failure = MakeFailure(DBF_ERR_NO_DIRECTORY, "The directory of table '" + st.target + "' does not exist.");
            break;
        }
        std::string base = BaseNameOf(full);
        // The added extension follows the name's case: ORDERS becomes ORDERS.DBF, while orders and
        // Orders get .dbf.
        if (base.find('.') == std::string::npos) base += HasLower(base) ? ".dbf" : ".DBF";
        std::string existing, why;
        // FindTableFile sees regular files only; listing the entries also catches a directory or a
        // name differing in case, which would clash with the new file.
        if (FindTableFile(JoinPath(dir, base), &existing, &why) || !ListEntriesNoCase(dir, base).empty()) {
            *failure = MakeFailure(DBF_ERR_TABLE_EXISTS, "The table '" + st.target + "' already exists.");
            break;
        }
        std::vector<FieldSpec> specs;
        ok = true;
        for (const ColumnDef& c : st.columns) {
            FieldSpec f;
            if (!FieldFor(c, &f, failure)) {
                ok = false;
                break;
            }
            specs.push_back(f);
        }
        // Only the files are made here. The engine learns of the table when OpenEntry first meets
        // a reference to it.
        ok = ok && Table::Create(JoinPath(dir, base), specs, &journal_, failure);
        break;
    }
    case SqlKind::CreateIndex: {
        Entry* e = OpenEntry(st.target, failure);
        if (!e || !PrepareWrite(e->table.get(), failure)) break;
        IndexDef def;
        def.name = st.indexName;
        def.unique = st.unique;
        def.columns = st.indexColumns;
        def.descending = st.descending;
        ok = e->table->AddIndex(def, journal_, failure);
        break;
    }
    case SqlKind::DropTable: {
        // A journal left beside the table goes with it, unapplied: rolling
        // the drop back brings it back, still to be applied.
        Entry* e = OpenEntry(st.target, failure);
        if (!e || !PrepareWrite(e->table.get(), failure, false)) break;
        // Copied before DropEntry, which destroys the entry that e points to.
        std::string paths[] = {e->path, e->table->memoPath(), e->table->indexPath(), e->table->journalPath(),
                                 e->table->CodePageFilePath()};
        ok = DropEntry(e, failure);
        // The files are removed through the journal, so a rollback can restore them. After the
        // first failure ok is false and the remaining files are left alone.
        for (const std::string& p : paths)
            if (ok && !p.empty() && IsRegularFile(p)) ok = journal_.DropFile(p, failure);
        break;
    }
    default:
        *failure = MakeFailure(QE_ERR_UNSUPPORTED,
                               "dBASE tables take their keys as indexes (CREATE [UNIQUE] INDEX), not by ALTER TABLE.");
        break;
    }
    if (!ok) {
        // A separate Failure keeps the rollback from overwriting the reason the statement failed.
        Failure ignored;
        journal_.RollbackTo(mark, &ignored);
        // The rollback changed files beneath the locked tables, so what they hold in memory from
        // before it must not be used again.
        for (Table* t : locked_) t->Invalidate();
    }
    if (!inTransaction_) {
        journal_.Commit();
        ReleaseLocks();
        // Comes after ReleaseLocks, because locked_ may still point to retired tables that have to
        // be unlocked.
        retired_.clear();
    }
    return ok;
}

// ---------------------------------------------------------------- writes and transactions

bool Connection::PrepareWrite(Table* table, Failure* failure, bool settle) {
    // A table already locked is ready, which keeps it from entering locked_ twice; settle then has
    // no effect, as it matters only when the lock is taken.
    if (table->WriteLocked()) return true;
    if (!table->LockForWrite(lockTimeoutMs_, failure, settle)) return false;
    // The files are put under the journal's guard once the lock is held and before the caller
    // writes to them.
    table->GuardFiles(journal_);
    locked_.push_back(table);
    return true;
}

void Connection::ReleaseLocks() {
    for (Table* t : locked_) t->UnlockWrite();
    locked_.clear();
}

bool Connection::FinishTableWrites(Failure* failure) {
    for (Table* t : locked_)
        if (!t->FinishWrites(journal_, failure)) return false;
    return true;
}

void Connection::StatementBegin() {
    // Calls can nest; the outermost one sets the mark, so a rollback undoes the whole nest.
    if (statementDepth_++ == 0) statementMark_ = journal_.Mark();
}

bool Connection::StatementSync(Failure* failure) {
    // Inside a transaction the writes are finished by Commit instead.
    if (inTransaction_) return true;
    return FinishTableWrites(failure);
}

void Connection::StatementCommit() {
    // With a depth of 2 the first call merely counts down to 1; the one that reaches 0 commits,
    // unless a transaction holds the work back. This function cannot report a failure, so
    // StatementSync has to have succeeded beforehand.
    if (statementDepth_ > 0) --statementDepth_;
    if (statementDepth_ > 0 || inTransaction_) return;
    journal_.Commit();
    ReleaseLocks();
}

void Connection::StatementRollback() {
    // The first rollback ends all levels at once, so further calls from the same nest find a depth
    // of 0 and do nothing.
    if (statementDepth_ == 0) return;
    statementDepth_ = 0;
    Failure ignored;
    journal_.RollbackTo(statementMark_, &ignored);
    for (Table* t : locked_) t->Invalidate();
    // Inside a transaction the locks stay, since earlier statements may have written to the same
    // tables.
    if (!inTransaction_) {
        journal_.Commit();
        ReleaseLocks();
    }
}

bool Connection::Begin(Failure* failure) {
    if (inTransaction_) {
        *failure = MakeFailure(QE_ERR_IN_TRANSACTION, "A transaction is already active on this connection.");
        return false;
    }
    inTransaction_ = true;
    journal_.Mark();
    journal_.StartTransaction();
    return true;
}

bool Connection::Commit(Failure* failure) {
    if (!inTransaction_) {
        *failure = MakeFailure(QE_ERR_NO_TRANSACTION, "No transaction is active on this connection.");
        return false;
    }
    bool ok = FinishTableWrites(failure);
    // The transaction stays active and its locks stay held, so the caller can still roll back.
    if (!ok) return false;
    journal_.Commit();
    ReleaseLocks();
    retired_.clear();
    inTransaction_ = false;
    return true;
}

bool Connection::Rollback(Failure* failure) {
    if (!inTransaction_) {
        *failure = MakeFailure(QE_ERR_NO_TRANSACTION, "No transaction is active on this connection.");
        return false;
    }
    // Goes back to the journal's start, not to a statement's mark. The transaction ends even when
    // this fails; the result then tells the caller that not everything was restored.
    bool ok = journal_.RollbackTo(0, failure);
    for (Table* t : locked_) t->Invalidate();
    journal_.Commit();
    ReleaseLocks();
    retired_.clear();
    inTransaction_ = false;
    return ok;
}

void Connection::NoteFailure(const Failure& failure) {
    // Keeps a full Failure while an error passes through the engine, which carries just a code and
    // a message. A later note replaces an earlier one.
    noted_ = failure;
    hasNoted_ = true;
}

Failure Connection::EngineFailure(int code, const char* message) {
    // Equal text shows that the engine is reporting the noted failure, so that one is returned
    // with its own details. The note is cleared in both cases, so it cannot be matched to a later,
    // unrelated error.
    if (hasNoted_ && message && noted_.message == message) {
        hasNoted_ = false;
        return noted_;
    }
    hasNoted_ = false;
    return DefaultEngineFailure(code, message);
}

} // namespace dbf

namespace {

class DbfDriver : public Driver {
public:
    const char* Name() const override { return "QEDBF"; }
    std::unique_ptr<DriverConnection> Connect(const ConnectParams& params, Failure* failure) override {
        return dbf::Connection::Open(params, failure);
    }
};

} // namespace

std::unique_ptr<Driver> MakeDbfDriver() { return std::make_unique<DbfDriver>(); }

} // namespace qe
