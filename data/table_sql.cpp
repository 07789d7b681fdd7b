// The physical table of a table definition: unique physical names, the
// statements that create it, copying the rows of the previous physical table
// into a changed design, storing the definition, the save sequence and
// dropping.  Layer: data; calls the access layer (db.h), shell (the object
// store, SQL names, the application file's directory), platform/os (the
// dBASE directory's files) and foundation.
//
// Sections, in order: names; creating; converting the data; storing and
// saving; dropping.
//
// Trust.  Physical names come from records that other programs may have
// written; they are checked (CheckPhysicalName) when read and written into
// statements only through KVDB::SqlName.  Values travel only through pending
// rows and SqlValue literals.
#include <cstring>
#include <memory>
#include <string>

#include "data/table.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/os/file.h"
#include "platform/qe/dbffile.h"
#include "platform/qe/dbmdriver.h"
#include "platform/qe/oradriver.h"
#include "platform/qe/qevalue.h"

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

namespace {

// Longest physical table name, and column and key name, by kind (without
// the owner or directory in front).
long TableNameLimit(DataSourceKind kind) {
    return kind == DATASOURCE_DBASE ? 8 : kind == DATASOURCE_DB2 ? 18 : 30;
}
long ColumnNameLimit(DataSourceKind kind) {
    return kind == DATASOURCE_DBASE ? 10 : kind == DATASOURCE_DB2 ? 18 : 30;
}

// The last part of a physical name: after its directory or its owner.
std::string LastPart(const char* name) {
    std::string n = name ? name : "";
    size_t cut = n.find_last_of("/\\.");
    return cut == std::string::npos ? n : n.substr(cut + 1);
}

// A statement connected to a data source that disconnects when it goes.
class CONNECTED {
public:
    long Connect(const char* dataSource) {
        if (long rc = db.Connect(dataSource)) return rc;
        connected = true;
        return 0;
    }
    // The disconnection's status, once.
    long Disconnect() {
        if (!connected) return 0;
        connected = false;
        if (db.statement) db.Close();
        return db.Disconnect();
    }
    ~CONNECTED() {
        KVSAVEDERROR saved;
        Disconnect();
        saved.Restore();
    }
    KVDB db;
    bool connected = false;
};

// Makes *name unique: base made SQL-safe (fallback when that is empty),
// numbered 1, 2, ... while taken() says so or it is a reserved word.
template <class TAKEN>
long MakeUnique(const char* source, const char* fallback, long limit, KVSTRING& name, TAKEN taken) {
    KVSTRING base;
    if (long rc = KVDATABASE::MakeSQLName(source, base, limit)) return rc;
    if (base.IsNull())
        if (long rc = base.Str(fallback)) return rc;
    if (long rc = name.Copy(base)) return rc;
    for (long n = 1;; ++n) {
        bool inUse = false;
        if (long rc = taken(name, &inUse)) return rc;
        if (!inUse && !IsSQLReservedWord(name.Str())) return 0;
        if (long rc = KVDATABASE::MakeNumberedName(base.Str(), n, name, limit)) return rc;
    }
}

} // namespace

long KVTABLE::MakeColumnName(KVCOLUMN* column) {
    DataSourceKind kind{};
    if (long rc = GetKind(kind)) return rc;
    const char* source = column->physicalName.IsNull() ? column->name.Str() : column->physicalName.Str();
    return MakeUnique(source, "COLUMN", ColumnNameLimit(kind), column->physicalName, [&](KVSTRING&, bool* inUse) {
        *inUse = PhysicalColumnNameTaken(column) != 0;
        return 0L;
    });
}

long KVTABLE::MakeKeyName(KVKEY* key) {
    DataSourceKind kind{};
    if (long rc = GetKind(kind)) return rc;
    const char* source = key->physicalName.IsNull() ? key->name.Str() : key->physicalName.Str();
    return MakeUnique(source, "KEY", ColumnNameLimit(kind), key->physicalName, [&](KVSTRING&, bool* inUse) {
        *inUse = PhysicalKeyNameTaken(key) != 0;
        return 0L;
    });
}

namespace {

// 1 in *taken when a table record of the application file has full as its
// physical name (its DB= directory counted in).
long TakenInFile(KVDATABASE* database, const std::string& full, bool* taken) {
    KVSTRING record;
    long rc = database->GetFirstObject(OBJECT_TABLE, record);
    while (rc == 0 && !*taken) {
        long pos = 0;
        KVSTRING name, physical, source, normalised;
        GetFieldFromRec(record, pos, name);
        GetFieldFromRec(record, pos, physical);
        GetFieldFromRec(record, pos, source);
        DataSourceKind kind{};
        // A record whose data source names no kind holds no name of ours.
        if (NormaliseDataSource(source.Str(), physical, normalised, kind) == 0)
            *taken = physical.IComp(full.c_str()) == 0;
        else
            ClearError();
        rc = database->GetNextObject(OBJECT_TABLE, record);
    }
    if (rc == ERR_END_OF_FILE || *taken) return ClearError();
    return rc;
}

// The first column of the first row of a query into out; empty without one.
long FirstValue(KVDB& db, const std::string& sql, KVSTRING& out) {
    out.SetNull();
    if (long rc = db.Open(sql.c_str(), 1)) return rc;
    long rc = db.GetNext();
    if (rc == 0) rc = db.GetColumn(1, out);
    else if (rc == ERR_END_OF_FILE) rc = ClearError();
    KVSAVEDERROR saved;
    db.Close();
    saved.Restore();
    return rc;
}

std::string Literal(KVDB& db, const char* text, long* rc) {
    KVSTRING out;
    if (*rc == 0) *rc = db.SqlValue(KVSTRING(text), out);
    return out.Str();
}

} // namespace

long KVTABLE::MakeTableName() {
    CONNECTED c;
    if (long rc = c.Connect(dataSource.Str())) return rc;
    DataSourceKind kind{};
    if (long rc = c.db.GetConnectionType(kind)) return rc;
    const char* schema = KVDBMGR::Current() ? KVDBMGR::Current()->GetSystemSchema() : "SYSIBM";

    // The owner in front: the application file's directory, or the user id.
    std::string prefix;
    KVSTRING user;
    if (kind == DATASOURCE_DBASE) {
        if (!database) return KV_SETERROR(ERR_NO_DATABASE);
        prefix = database->directory.Str();
        if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    } else {
        std::string ask = kind == DATASOURCE_DB2 ? std::string("SELECT USER FROM ") + schema + ".SYSTABLES"
                                                 : "SELECT USER FROM ALL_TABLES";
        if (long rc = FirstValue(c.db, ask, user)) return rc;
        user.Trim();
        if (user.IsNull()) return SetErrorText("Could not get USERID from database.");
        prefix = std::string(user.Str()) + ".";
    }

    const char* source = physicalName.IsNull() ? name.Str() : nullptr;
    std::string last = LastPart(physicalName.Str());
    KVSTRING candidate;
    long rc = MakeUnique(source ? source : last.c_str(), "TABLE", TableNameLimit(kind), candidate,
                         [&](KVSTRING& name, bool* inUse) -> long {
                             if (database)
                                 if (long rc = TakenInFile(database, prefix + name.Str(), inUse)) return rc;
                             if (*inUse) return 0;
                             if (kind == DATASOURCE_DBASE) {
                                 *inUse = os::AnyFileWithStem(prefix.c_str(), name.Str());
                                 return 0;
                             }
                             long rc = 0;
                             std::string sql =
                                 kind == DATASOURCE_DB2
                                     ? std::string("SELECT CREATOR, NAME FROM ") + schema +
                                           ".SYSTABLES WHERE TYPE='T' AND CREATOR=" + Literal(c.db, user.Str(), &rc) +
                                           " AND NAME=" + Literal(c.db, name.Str(), &rc)
                                     : "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER=" +
                                           Literal(c.db, user.Str(), &rc) + " AND TABLE_NAME=" +
                                           Literal(c.db, name.Str(), &rc);
                             KVSTRING found;
                             if (rc == 0) rc = FirstValue(c.db, sql, found);
                             *inUse = !found.IsNull();
                             return rc;
                         });
    if (rc == 0) rc = physicalName.Str((prefix + candidate.Str()).c_str());
    if (rc) return rc;
    return c.Disconnect();
}

long CheckPhysicalName(DataSourceKind kind, const char* name) {
    std::string n = name ? name : "";
    auto invalid = [&]() { return SetErrorText("Invalid physical table name '%s'.", n.substr(0, 64).c_str()); };
    // Nothing that ends a quoted name or a statement, and no control
    // characters: SqlName writes what remains as one name.
    for (unsigned char ch : n)
        if (ch < 0x20 || ch == 0x7F || ch == '"' || ch == '[' || ch == ']') return invalid();
    if (n.empty() || n.size() > 255) return invalid();
    if (kind == DATASOURCE_DBASE) {
        // A path whose file part is a plain name (no extension), and no
        // part "..".
        std::string file = n.substr(n.find_last_of("/\\") == std::string::npos ? 0 : n.find_last_of("/\\") + 1);
        if (file.empty() || !qe::IsPlainIdentifier(file, 128)) return invalid();
        for (size_t start = 0; start <= n.size();) {
            size_t end = n.find_first_of("/\\", start);
            if (end == std::string::npos) end = n.size();
            if (n.compare(start, end - start, "..") == 0) return invalid();
            start = end + 1;
        }
        return 0;
    }
    // OWNER.NAME or NAME, each part a name of its own.
    if (n.find(';') != std::string::npos) return invalid();
    size_t dot = n.find('.');
    if (dot == 0 || dot + 1 == n.size()) return invalid();
    if (dot != std::string::npos && n.find('.', dot + 1) != std::string::npos) return invalid();
    return 0;
}

// ---------------------------------------------------------------------------
// Creating
// ---------------------------------------------------------------------------

long KVTABLE::BuildDDL(KVDB& db, KVSTRING& create, std::vector<std::string>& keyStatements) const {
    keyStatements.clear();
    DataSourceKind kind{};
    if (long rc = db.GetConnectionType(kind)) return rc;
    KVSTRING table;
    if (long rc = db.SqlName(physicalName.Str(), table)) return rc;
    std::string sql = "CREATE TABLE " + std::string(table.Str()) + " (";
    for (KVGLISTITEM* i = columns.First(); i; i = i->next) {
        const KVCOLUMN* col = KVLIST<KVCOLUMN>::DataOf(i);
        KVSTRING def;
        if (long rc = db.ColumnDefinition(def, col->physicalName.Str(), static_cast<short>(col->type.Int()),
                                          col->length.Int(), col->decimals.Int(), col->nullable.Int()))
            return rc;
        sql += std::string(i == columns.First() ? "" : ",") + def.Str();
    }
    if (long rc = create.Str((sql + ")").c_str())) return rc;

    for (KVGLISTITEM* i = keys.First(); i; i = i->next) {
        const KVKEY* key = KVLIST<KVKEY>::DataOf(i);
        KVSTRING k;
        if (long rc = db.SqlName(key->physicalName.Str(), k)) return rc;
        const long type = key->type.Int();
        const bool alter = kind != DATASOURCE_DBASE && (type == KEYTYPE_PRIMARY || (type == KEYTYPE_UNIQUE && kind == DATASOURCE_ORACLE));
        std::string t = table.Str(), s;
        if (kind == DATASOURCE_DB2 && type == KEYTYPE_PRIMARY) s = "ALTER TABLE " + t + " PRIMARY KEY";
        else if (alter) s = "ALTER TABLE " + t + " ADD CONSTRAINT " + k.Str() + (type == KEYTYPE_PRIMARY ? " PRIMARY KEY" : " UNIQUE");
        else s = std::string(type == KEYTYPE_DUPLICATE ? "CREATE INDEX " : "CREATE UNIQUE INDEX ") + k.Str() + " ON " + t;
        s += " (";
        for (KVGLISTITEM* g = key->segments.First(); g; g = g->next) {
            const KVKEYSEGMENT* seg = KVLIST<KVKEYSEGMENT>::DataOf(g);
            KVSTRING col;
            if (long rc = db.SqlName(seg->column->physicalName.Str(), col)) return rc;
            s += std::string(g == key->segments.First() ? "" : ",") + col.Str() +
                 (seg->descending.Int() == 1 && !alter ? " DESC" : "");
        }
        keyStatements.push_back(s + ")");
    }
    return 0;
}

long KVTABLE::CreateInDatabase() {
    if (long rc = CheckDefinition()) return rc;
    if (columns.Count() == 0) return SetErrorText("Table without any columns cannot be saved.");
    CONNECTED c;
    if (long rc = c.Connect(dataSource.Str())) return rc;
    DataSourceKind kind{};
    if (long rc = c.db.GetConnectionType(kind)) return rc;
    if (physicalName.IsNull())
        if (long rc = MakeTableName()) return rc;
    if (long rc = CheckPhysicalName(kind, physicalName.Str())) return rc;
    for (KVGLISTITEM* i = columns.First(); i; i = i->next) {
        KVCOLUMN* col = KVLIST<KVCOLUMN>::DataOf(i);
        if (col->physicalName.IsNull())
            if (long rc = MakeColumnName(col)) return rc;
    }
    for (KVGLISTITEM* i = keys.First(); i; i = i->next) {
        KVKEY* key = KVLIST<KVKEY>::DataOf(i);
        // Index names are the schema's on DB2/2 and Oracle7: made from the
        // table's physical name, so that a new table's keys never clash with
        // those of the table it replaces.
        if (kind != DATASOURCE_DBASE) {
            if (long rc = key->physicalName.Str((std::string(physicalName.Str()) + "_" + key->name.Str()).c_str()))
                return rc;
            if (long rc = MakeKeyName(key)) return rc;
        } else if (key->physicalName.IsNull()) {
            if (long rc = MakeKeyName(key)) return rc;
        }
    }
    KVSTRING create;
    std::vector<std::string> keyStatements;
    if (long rc = BuildDDL(c.db, create, keyStatements)) return rc;
    if (long rc = c.db.Execute(create.Str())) return rc;
    for (const std::string& s : keyStatements) {
        if (long rc = c.db.Execute(s.c_str())) {
            KVSAVEDERROR saved;
            KVSTRING table;
            if (c.db.SqlName(physicalName.Str(), table) == 0)
                c.db.Execute((std::string("DROP TABLE ") + table.Str()).c_str());
            saved.Restore();
            return rc;
        }
    }
    return c.Disconnect();
}

// ---------------------------------------------------------------------------
// Converting the data
// ---------------------------------------------------------------------------

namespace {

// A refusal of a row by the data source itself: a blank in a column that
// may not be blank, or a duplicate key.  Anything else (a disk, a lost
// connection, a value that does not fit) ends the copy.
bool ConstraintRefusal(long status) {
    switch (status) {
    case qe::dbf::DBF_ERR_DUPLICATE:
    case qe::DBM_SQLCODE_DUPLICATE_KEY:
    case qe::DBM_SQLCODE_NULL_VALUE:
    case qe::ORA_UNIQUE_CONSTRAINT:
    case qe::ORA_CANNOT_INSERT_NULL: return true;
    default: return false;
    }
}

std::unique_ptr<KVSTRING> MakeValue(long type, long* rc) {
    KVSTRING* v = nullptr;
    if (*rc == 0) *rc = KVSTRING::Create(&v, static_cast<short>(type), 0);
    return std::unique_ptr<KVSTRING>(v);
}

// Converts a value read as its previous type into the current type; *blanked
// is set when a value was lost to a change to or from binary.
long ConvertValue(const KVSTRING& from, KVSTRING& to, bool* blanked) {
    to.SetNull();
    if (from.IsNull()) return 0;
    const short a = from.Type(), b = to.Type();
    if ((a == DATATYPE_BINARY) != (b == DATATYPE_BINARY)) {
        *blanked = true;
        return 0;
    }
    // Between number and date the text travels as it is: a date is its
    // Julian day number and fraction.
    if ((a == DATATYPE_NUMBER && b == DATATYPE_DATE) || (a == DATATYPE_DATE && b == DATATYPE_NUMBER)) {
        if (long rc = to.Copy(from)) return rc;
        return b == DATATYPE_NUMBER ? static_cast<KVNUMBER&>(to).TrimZeros() : 0;
    }
    KVSTRING edit;
    if (long rc = from.ToEditString(edit)) return rc;
    return to.Str(edit.Str());
}

} // namespace

long KVTABLE::ConvertData() {
    // Nothing to copy unless some column is in the previous table already.
    bool survivors = false;
    for (KVGLISTITEM* i = columns.First(); i && !survivors; i = i->next)
        survivors = !KVLIST<KVCOLUMN>::DataOf(i)->prevPhysicalName.IsNull();
    if (!survivors) return 0;

    CONNECTED from, to;
    if (long rc = from.Connect(prevDataSource.Str())) return rc;
    if (long rc = to.Connect(dataSource.Str())) return rc;
    std::string select = "SELECT ";
    bool first = true;
    for (KVGLISTITEM* i = columns.First(); i; i = i->next) {
        const KVCOLUMN* col = KVLIST<KVCOLUMN>::DataOf(i);
        if (col->prevPhysicalName.IsNull()) continue;
        KVSTRING n;
        if (long rc = from.db.SqlName(col->prevPhysicalName.Str(), n)) return rc;
        select += std::string(first ? "" : ",") + n.Str();
        first = false;
    }
    KVSTRING oldTable, newTable;
    if (long rc = from.db.SqlName(prevPhysicalName.Str(), oldTable)) return rc;
    if (long rc = to.db.SqlName(physicalName.Str(), newTable)) return rc;
    if (long rc = from.db.Open((select + " FROM " + oldTable.Str()).c_str(), 1)) return rc;
    if (long rc = to.db.Open((std::string("SELECT * FROM ") + newTable.Str()).c_str(), 0)) return rc;

    long lost = 0, blanked = 0, rc = 0;
    while ((rc = from.db.GetNext()) == 0) {
        if ((rc = to.db.NewRow())) break;
        long position = 0, source = 0;
        for (KVGLISTITEM* i = columns.First(); i && rc == 0; i = i->next) {
            const KVCOLUMN* col = KVLIST<KVCOLUMN>::DataOf(i);
            ++position;
            if (col->prevPhysicalName.IsNull()) continue;
            ++source;
            auto old = MakeValue(col->prevType.Int(), &rc);
            auto now = MakeValue(col->type.Int(), &rc);
            if (rc == 0) rc = from.db.GetColumn(source, *old);
            bool lostValue = false;
            if (rc == 0) rc = ConvertValue(*old, *now, &lostValue);
            if (lostValue) ++blanked;
            if (rc == 0 && !now->IsNull()) rc = to.db.SetColumn(position, *now);
        }
        if (rc) break;
        if ((rc = to.db.SaveRow())) {
            if (!ConstraintRefusal(rc)) break;
            ++lost;
            rc = ClearError();
        }
    }
    if (rc == ERR_END_OF_FILE) rc = ClearError();
    {
        KVSAVEDERROR saved;
        from.Disconnect();
        to.Disconnect();
        saved.Restore();
    }
    if (rc) return rc;
    if (lost == 0 && blanked == 0) return 0;

    std::string question;
    if (lost)
        question = std::to_string(lost) +
                   " record(s) were lost while converting table data because of either invalid blank columns or "
                   "duplicate keys.  ";
    if (blanked)
        question += std::to_string(blanked) +
                    " value(s) were left blank because their column was changed to or from binary.  ";
    question += "Do you want to continue?";
    ULONG answer = ShowMessageF(MB_YESNO | MB_QUERY | MB_MOVEABLE, "Table Conversion", "%s", question.c_str());
    return answer == MBID_YES ? 0 : KV_SETERROR(ERR_CANCELED);
}

// ---------------------------------------------------------------------------
// Storing and saving
// ---------------------------------------------------------------------------

long KVTABLE::Store() {
    if (columns.Count() == 0) return SetErrorText("Table without any columns cannot be saved.");
    if (!database) return KV_SETERROR(ERR_NO_DATABASE);
    if (long rc = CheckDefinition()) return rc;
    KVSTRING record;
    if (long rc = Write(record)) return rc;
    if (GetRecNum() == 0) {
        if (long rc = database->InsertObject(recordNumber, OBJECT_TABLE, record)) return rc;
    } else {
        if (long rc = ConvertData()) return rc;
        if (long rc = database->UpdateObject(recordNumber, designLocked, OBJECT_TABLE, record)) return rc;
    }
    long rc = prevName.Copy(name);
    if (rc == 0) rc = prevDataSource.Copy(dataSource);
    if (rc == 0) rc = prevPhysicalName.Copy(physicalName);
    for (KVGLISTITEM* i = columns.First(); i && rc == 0; i = i->next) {
        KVCOLUMN* col = KVLIST<KVCOLUMN>::DataOf(i);
        rc = col->prevType.Copy(col->type);
        if (rc == 0) rc = col->prevLength.Copy(col->length);
        if (rc == 0) rc = col->prevDecimals.Copy(col->decimals);
        if (rc == 0) rc = col->prevNullable.Copy(col->nullable);
        if (rc == 0) rc = col->prevPhysicalName.Copy(col->physicalName);
    }
    return rc;
}

long KVTABLE::SaveAll() {
    if (long rc = CreateInDatabase()) return rc;
    const bool storedBefore = GetRecNum() != 0;
    KVSTRING oldPhysical(prevPhysicalName), oldSource(prevDataSource);
    long rc = Store();
    if (rc == 0) {
        if (storedBefore && !oldPhysical.IsNull() && oldPhysical.IComp(physicalName.Str()) != 0) {
            KVSAVEDERROR saved;
            DropPhysicalTable(oldSource.Str(), oldPhysical.Str());
            saved.Restore();
        }
        return 0;
    }
    KVSAVEDERROR saved;
    DropPhysicalTable(dataSource.Str(), physicalName.Str());
    saved.Restore();
    return rc;
}

// ---------------------------------------------------------------------------
// Dropping
// ---------------------------------------------------------------------------

long DropPhysicalTable(const char* dataSource, const char* physicalName) {
    DataSourceKind kind{};
    if (long rc = KVDBMGR::GetConnectionType(dataSource, kind)) return rc;
    if (long rc = CheckPhysicalName(kind, physicalName)) return rc;
    CONNECTED c;
    if (long rc = c.Connect(dataSource)) return rc;
    KVSTRING table;
    if (long rc = c.db.SqlName(physicalName, table)) return rc;
    if (long rc = c.db.Execute((std::string("DROP TABLE ") + table.Str()).c_str())) return rc;
    return c.Disconnect();
}

long DropTableOfRecord(const KVSTRING& text, long ask) {
    KVSTRING record(text), name, physical, source, normalised;
    long pos = 0;
    long rc = GetFieldFromRec(record, pos, name);
    if (rc == 0) rc = GetFieldFromRec(record, pos, physical);
    if (rc == 0) rc = GetFieldFromRec(record, pos, source);
    DataSourceKind kind{};
    if (rc == 0) rc = NormaliseDataSource(source.Str(), physical, normalised, kind);
    if (rc) return rc;
    if (physical.IsNull()) return 0;
    if (long rc = CheckPhysicalName(kind, physical.Str())) return rc;
    if (ask) {
        ULONG answer = ShowMessageF(MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE, "Delete Table",
                                    "Do you also want to delete the physical database table '%s'?", physical.Str());
        if (answer == MBID_CANCEL) return KV_SETERROR(ERR_CANCELED);
        if (answer != MBID_YES) return 0;
    }
    return DropPhysicalTable(normalised.Str(), physical.Str());
}
