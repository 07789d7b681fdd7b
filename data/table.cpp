// Table definitions: the model and its building operations, the table
// record, designing, and the tables' module of the object store.  Layer:
// data; calls shell (the object store, the open-object list), the access
// layer and foundation.  The physical table (names, CREATE TABLE, copying
// rows, dropping) is table_sql.cpp.
//
// Sections, in order: the designer's hook; columns; making and deleting
// tables; building; the record (writing, then reading with its checks);
// designing; the tables of an application file; the tables' module.
#include "data/table.h"

#include "data/attach.h"

#include "data/tabled.h"

#include <cstring>
#include <new>
#include <string>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/qe/qedriver.h"
#include "platform/qe/qevalue.h"
#include "shell/tabulyst.h"

// ---------------------------------------------------------------------------
// The designer's hook
// ---------------------------------------------------------------------------

namespace {

// Null until SetTableDesignerFactory is called. KVTABLE::Design then makes a plain
// KVTABLEDESIGNER, so a factory has to be set before a table's first Design call to have any
// effect on that table.
KVTABLEDESIGNERFACTORY g_designerFactory = nullptr;

// Number fields of the record are their decimal text.
long AddNumber(KVSTRING& record, long value) {
    // Going through KVNUMBER gives counts and column positions the same text form as the number
    // members, which Write stores with AddText.
    KVNUMBER n;
    if (long rc = n.Int(value)) return rc;
    return AddFieldToRec(record, n);
}

long AddText(KVSTRING& record, const KVSTRING& value) {
    // AddFieldToRec takes its field by reference; the value is not changed.
    return AddFieldToRec(record, const_cast<KVSTRING&>(value));
}

} // namespace

void SetTableDesignerFactory(KVTABLEDESIGNERFACTORY factory) { g_designerFactory = factory; }

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------

long KVCOLUMN::DisplayWidth() const {
    // A string column of length 0 has no fixed limit and reports 65000, while one of length 20
    // reports 20. A type without a case here reports 0.
    switch (type.Int()) {
    case DATATYPE_STRING: return length.Int() == 0 ? 65000 : length.Int();
    case DATATYPE_NUMBER:
    case DATATYPE_DATE: return 32;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Making and deleting tables
// ---------------------------------------------------------------------------

KVTABLE::~KVTABLE() {
    // New also deletes tables that never reached the open-object list, so membership is tested
    // before removal. The error state is saved around this because callers delete a table while
    // they are returning an error.
    if (application) {
        KVSAVEDERROR saved;
        if (application->openObjects.Find(this)) application->RemoveOpenObject(this);
        saved.Restore();
    }
    delete designer;
}

// Makes an empty table and enters it in the application's open-object list. The caller gets a
// pointer only on success; on failure *out stays null and the half-made table is deleted here.
long KVTABLE::New(KVTABLE** out, const char* name, KVDATABASE* database) {
    if (!out) return KV_SETERROR(ERR_NULL_PARAMETER);
    *out = nullptr;
    KVTABLE* table = new (std::nothrow) KVTABLE;
    if (!table) return KV_SETERROR(ERR_NO_MEMORY);
    table->type = OBJECT_TABLE;
    table->database = database;
    long rc = 0;
    // A given name is used as it is. Without one the database supplies a new object name, and with
    // neither name nor database the name stays unset. Read passes "" and later overwrites the
    // supplied name with the one in the record.
    if (name && *name) rc = table->name.Str(name);
    else if (database) rc = database->NewObjectName(OBJECT_TABLE, table->name);
    if (rc == 0 && database) rc = table->dataSource.Copy(database->connectString);
    if (rc == 0 && application) rc = application->AddOpenObject(table);
    if (rc) {
        delete table;
        return rc;
    }
    *out = table;
    return 0;
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

long KVTABLE::AddColumn(const char* name, const char* description, short type, long length, short decimals,
                        short nullable, const char* format, const char* defaultValue, const char* validationRule,
                        const char* validationText) {
    // The name is checked before anything is allocated, so a duplicate leaves the table unchanged.
    if (FindColumn(name)) return SetErrorText("Column name '%s' is used twice.", name ? name : "");
    KVCOLUMN* c = new (std::nothrow) KVCOLUMN;
    if (!c) return KV_SETERROR(ERR_NO_MEMORY);
    // A text length above TABLE_TEXT_MAX is stored as 0, which DisplayWidth treats as unlimited.
    // Other types ignore the caller's length and get TABLE_OTHER_LENGTH.
    if (type == DATATYPE_STRING) length = length > TABLE_TEXT_MAX ? 0 : length;
    else length = TABLE_OTHER_LENGTH;
    long rc = c->name.Str(name);
    if (rc == 0) rc = c->description.Str(description);
    if (rc == 0) rc = c->type.Int(type);
    if (rc == 0) rc = c->length.Int(length);
    if (rc == 0) rc = c->decimals.Int(decimals);
    if (rc == 0) rc = c->nullable.Int(nullable);
    if (rc == 0) rc = c->format.Str(format);
    if (rc == 0) rc = c->defaultValue.Str(defaultValue);
    if (rc == 0) rc = c->validationRule.Str(validationRule);
    if (rc == 0) rc = c->validationText.Str(validationText);
    // The column joins the list only after every member is set, so a failure at any earlier step
    // can delete it without touching the table.
    if (rc == 0 && !columns.Add(c)) rc = KV_SETERROR(ERR_NO_MEMORY);
    if (rc) delete c;
    return rc;
}

long KVTABLE::AddKey(const char* name, short type) {
    if (FindKey(name)) return SetErrorText("Key name '%s' is used twice.", name ? name : "");
    // Any type other than primary or unique becomes a duplicate key instead of an error. This is
    // settled before the test below, which looks for an existing primary key only when the new key
    // is primary too.
    if (type != KEYTYPE_PRIMARY && type != KEYTYPE_UNIQUE) type = KEYTYPE_DUPLICATE;
    if (type == KEYTYPE_PRIMARY)
        for (KVGLISTITEM* i = keys.First(); i; i = i->next)
            if (KVLIST<KVKEY>::DataOf(i)->type.Int() == KEYTYPE_PRIMARY)
                return SetErrorText("A table can have only one primary key.");
    KVKEY* k = new (std::nothrow) KVKEY;
    if (!k) return KV_SETERROR(ERR_NO_MEMORY);
    long rc = k->name.Str(name);
    if (rc == 0) rc = k->type.Int(type);
    if (rc == 0 && !keys.Add(k)) rc = KV_SETERROR(ERR_NO_MEMORY);
    if (rc) delete k;
    return rc;
}

// Both the key and the column must already be in the table, so a table is built in the order
// columns, keys, segments. Segments are appended, and their order in the list is the order in
// which Write stores them.
long KVTABLE::AddKeySegment(const char* keyName, const char* columnName, short descending) {
    KVKEY* key = FindKey(keyName);
    if (!key) return KV_SETERROR(ERR_KEY_NOT_FOUND);
    KVCOLUMN* column = FindColumn(columnName);
    if (!column) return KV_SETERROR(ERR_COLUMN_NOT_FOUND);
    KVKEYSEGMENT* s = new (std::nothrow) KVKEYSEGMENT;
    if (!s) return KV_SETERROR(ERR_NO_MEMORY);
    // The segment points at the table's own column object, not at a copy or a name. Renaming the
    // column therefore needs no change to the key, but the pointer is valid only while that column
    // exists.
    s->column = column;
    // Only the value 1 means descending; 0, 2 or -1 are all stored as 0.
    long rc = s->descending.Int(descending == 1 ? 1 : 0);
    if (rc == 0 && !key->segments.Add(s)) rc = KV_SETERROR(ERR_NO_MEMORY);
    if (rc) delete s;
    return rc;
}

KVKEY* KVTABLE::FindKey(const char* name) const {
    for (KVGLISTITEM* i = keys.First(); i; i = i->next)
        if (KVLIST<KVKEY>::DataOf(i)->name.IComp(name) == 0) return KVLIST<KVKEY>::DataOf(i);
    return nullptr;
}

KVCOLUMN* KVTABLE::FindColumn(const char* name) const {
    for (KVGLISTITEM* i = columns.First(); i; i = i->next)
        if (KVLIST<KVCOLUMN>::DataOf(i)->name.IComp(name) == 0) return KVLIST<KVCOLUMN>::DataOf(i);
    return nullptr;
}

namespace {

// 1 when another element of the list has the same text in the member.
template <class T>
long Taken(const KVLIST<T>& list, const T* element, KVSTRING T::*member) {
    // The element is skipped by address, not by text, so it may already be in the list or still be
    // outside it. The member pointer lets one loop serve both the names and the physical names of
    // columns and keys.
    for (KVGLISTITEM* i = list.First(); i; i = i->next) {
        const T* other = KVLIST<T>::DataOf(i);
        if (other != element && (other->*member).IComp((element->*member).Str()) == 0) return 1;
    }
    return 0;
}

} // namespace

long KVTABLE::PhysicalColumnNameTaken(const KVCOLUMN* column) const {
    return Taken(columns, column, &KVCOLUMN::physicalName);
}
long KVTABLE::PhysicalKeyNameTaken(const KVKEY* key) const { return Taken(keys, key, &KVKEY::physicalName); }
long KVTABLE::ColumnNameTaken(const KVCOLUMN* column) const { return Taken(columns, column, &KVCOLUMN::name); }
long KVTABLE::KeyNameTaken(const KVKEY* key) const { return Taken(keys, key, &KVKEY::name); }

// Checks the table as a whole, because the members can be changed without going through AddColumn
// and AddKey. It stops at the first fault and changes nothing. ReadFields runs it as its last
// step.
long KVTABLE::CheckDefinition() const {
    for (KVGLISTITEM* i = columns.First(); i; i = i->next) {
        const KVCOLUMN* c = KVLIST<KVCOLUMN>::DataOf(i);
        if (ColumnNameTaken(c)) return SetErrorText("Column name '%s' is used twice.", c->name.Str());
        // The range test relies on DATATYPE_STRING and DATATYPE_BINARY being the lowest and
        // highest valid column types. A new type outside that range would be refused here.
        if (c->type.Int() < DATATYPE_STRING || c->type.Int() > DATATYPE_BINARY)
            return KV_SETERROR(ERR_INVALID_DATA_TYPE);
    }
    long primaries = 0;
    for (KVGLISTITEM* i = keys.First(); i; i = i->next) {
        const KVKEY* k = KVLIST<KVKEY>::DataOf(i);
        if (KeyNameTaken(k)) return SetErrorText("Key name '%s' is used twice.", k->name.Str());
        if (k->type.Int() == KEYTYPE_PRIMARY && ++primaries > 1)
            return SetErrorText("A table can have only one primary key.");
        for (KVGLISTITEM* s = k->segments.First(); s; s = s->next) {
            const KVKEYSEGMENT* seg = KVLIST<KVKEYSEGMENT>::DataOf(s);
            // The column is looked up by address in this table's own list, so a segment pointing
            // at a column of another table is refused even if the names match.
            if (!seg->column || !columns.Find(seg->column))
                return SetErrorText("Key '%s' names a column that the table does not have.", k->name.Str());
        }
    }
    return 0;
}

long KVTABLE::GetKind(DataSourceKind& kind) const { return KVDBMGR::GetConnectionType(dataSource.Str(), kind); }

// ---------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------

long KVTABLE::Write(KVSTRING& record) const {
    // The record is a flat run of fields: the table's own fields, a column count with the columns,
    // then a key count with the keys and their segments. ReadFields takes them in exactly this
    // order, so a change to one must be made in the other.
    record.SetNull();
    long rc = AddText(record, name);
    if (rc == 0) rc = AddText(record, physicalName);
    if (rc == 0) rc = AddText(record, dataSource);
    if (rc == 0) rc = AddText(record, description);
    if (rc == 0) rc = AddText(record, reserved);
    for (int i = 0; i < 5 && rc == 0; ++i) rc = AddText(record, reservedNumbers[i]);
    if (rc == 0) rc = AddNumber(record, columns.Count());
    for (KVGLISTITEM* i = columns.First(); i && rc == 0; i = i->next) {
        const KVCOLUMN* c = KVLIST<KVCOLUMN>::DataOf(i);
        // These 13 fields and their order are repeated in ReadFields, which also passes 13 to
        // ReadCount. Adding a field means changing all three places, and records already stored
        // would then no longer match.
        const KVSTRING* fields[] = {&c->name,          &c->description,   &c->type,     &c->length,
                                    &c->decimals,      &c->nullable,      &c->physicalName, &c->format,
                                    &c->validationRule, &c->validationText, &c->reserved, &c->defaultValue,
                                    &c->reservedNumber};
        for (const KVSTRING* f : fields)
            if (rc == 0) rc = AddText(record, *f);
    }
    if (rc == 0) rc = AddNumber(record, keys.Count());
    for (KVGLISTITEM* i = keys.First(); i && rc == 0; i = i->next) {
        const KVKEY* k = KVLIST<KVKEY>::DataOf(i);
        rc = AddText(record, k->name);
        if (rc == 0) rc = AddText(record, k->type);
        if (rc == 0) rc = AddText(record, k->physicalName);
        if (rc == 0) rc = AddNumber(record, k->segments.Count());
        for (KVGLISTITEM* s = k->segments.First(); s && rc == 0; s = s->next) {
            const KVKEYSEGMENT* seg = KVLIST<KVKEYSEGMENT>::DataOf(s);
            // A segment is stored as the position of its column in the list, not as a name. A
            // segment without a column, or whose column is not in the list, is written as -1,
            // which ReadFields refuses as damaged.
            KVGLISTITEM* at = seg->column ? columns.Find(seg->column) : nullptr;
            rc = AddNumber(record, at ? columns.Index(at) : -1);
            if (rc == 0) rc = AddText(record, seg->descending);
        }
    }
    return rc;
}

namespace {

// Fields left in a record from pos on (a last field without its separator
// counts).
long FieldsLeft(const KVSTRING& record, long pos) {
    // The byte 0xFF ends a field. For the text a, 0xFF, b, 0xFF, c and pos 2, one separator
    // follows and the last byte is not a separator, so the result is 2. A pos at or past the end
    // gives 0.
    const char* text = record.Str();
    long length = static_cast<long>(record.Length());
    if (pos >= length) return 0;
    long n = 0;
    for (long i = pos; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) == 0xFF) ++n;
    if (static_cast<unsigned char>(text[length - 1]) != 0xFF) ++n;
    return n;
}

// A count field: a whole number from 0 to what the fields left can hold.
long ReadCount(KVSTRING& record, long& pos, long fieldsEach, const char* what, const KVSTRING& table, long* count) {
    // Here fieldsEach is the fewest fields one element can take, so a damaged count is caught
    // before the caller allocates anything. With 25 fields left, a column count of 2 would need 26
    // and is refused. An empty field counts as 0.
    KVSTRING text;
    if (long rc = GetFieldFromRec(record, pos, text)) return rc;
    text.Trim();
    const char* p = text.Str();
    long n = 0;
    // The limit on n stops the loop after at most seven significant digits, which keeps n and its
    // product with fieldsEach well inside a long. Digits left over make *p non-zero, so an
    // overlong number is refused below and not cut short.
    for (; *p >= '0' && *p <= '9' && n < 1000000; ++p) n = n * 10 + (*p - '0');
    if (*p || n * fieldsEach > FieldsLeft(record, pos))
        return SetErrorText("The definition of table '%s' is damaged: its %s count '%s' is wrong.", table.Str(), what,
                            text.Str());
    *count = n;
    return 0;
}

} // namespace

namespace {

// The value of a key of a connect string (a value in braces taken whole);
// false when the string has no such key.
bool FindConnectValue(const char* connectString, const char* key, std::string& value) {
    // An empty value is reported like a missing key. The parser's failure is ignored because the
    // plain search below is then tried.
    qe::ConnectParams params;
    qe::Failure ignored;
    if (qe::ParseConnectString(connectString ? connectString : "", &params, &ignored)) {
        value = params.Get(key);
        return !value.empty();
    }
    // Not a list of keys: the text after "KEY=" up to the next ';'.
    std::string text = connectString ? connectString : "", upper = qe::UpperAscii(text);
    // The search runs in the upper-case copy, so the key has to be passed in upper case. The value
    // is cut from the original text and keeps its case: "db=/Data;x" with key "DB" gives "/Data".
    size_t at = upper.find(std::string(key) + "=");
    if (at == std::string::npos) return false;
    at += std::strlen(key) + 1;
    value = text.substr(at, text.find(';', at) == std::string::npos ? std::string::npos : text.find(';', at) - at);
    return !value.empty();
}

} // namespace

// Reduces a connect string to a short standard one for its kind. Whatever else the string held is
// dropped, which is why the dBASE directory must first be moved into physicalName.
long NormaliseDataSource(const char* dataSource, KVSTRING& physicalName, KVSTRING& normalised, DataSourceKind& kind) {
    if (long rc = KVDBMGR::GetConnectionType(dataSource, kind)) return rc;
    // Indexed by the kind, so the order must follow the values of DataSourceKind, and a new kind
    // needs an entry here.
    static const char* const kStrings[] = {"", "DSN=QEDBM;", "DSN=QEOR;", "DSN=QEDBF;"};
    // A name that starts with '/' already has its directory and is left alone, so a second pass
    // does not add it twice. Otherwise "DB=/data" with "orders.dbf" gives "/data/orders.dbf", and
    // no slash is added when the directory already ends in one.
    if (kind == DATASOURCE_DBASE && !physicalName.IsNull() && physicalName.Str()[0] != '/') {
        // The directory keeps its case: it names a directory on disk.
        std::string directory;
        if (!FindConnectValue(dataSource, "DB", directory)) directory.clear();
        if (!directory.empty()) {
            char last = directory.back();
            std::string path = directory + (last == '/' || last == '\\' ? "" : "/") + physicalName.Str();
            if (long rc = physicalName.Str(path.c_str())) return rc;
        }
    }
    return normalised.Str(kStrings[kind]);
}

// Fills a new, empty table from a record in the order of Write. An error can leave the table
// partly filled, so the caller has to discard it, as Read does.
long KVTABLE::ReadFields(const KVSTRING& text) {
    KVSTRING record(text);
    long pos = 0;
    // The stored connect string is kept apart because only its normalised form goes into
    // dataSource.
    KVSTRING source;
    long rc = GetFieldFromRec(record, pos, name);
    if (rc == 0) rc = GetFieldFromRec(record, pos, physicalName);
    if (rc == 0) rc = GetFieldFromRec(record, pos, source);
    if (rc == 0) rc = GetFieldFromRec(record, pos, description);
    if (rc == 0) rc = GetFieldFromRec(record, pos, reserved);
    for (int i = 0; i < 5 && rc == 0; ++i) rc = GetFieldFromRec(record, pos, reservedNumbers[i]);
    DataSourceKind kind{};
    if (rc == 0) rc = NormaliseDataSource(source.Str(), physicalName, dataSource, kind);
    // This comes after normalising, so a dBASE name is checked together with the directory put in
    // front of it. An empty physical name is accepted.
    if (rc == 0 && !physicalName.IsNull()) rc = CheckPhysicalName(kind, physicalName.Str());
    // The prev members hold the definition as it was read, so that later changes can be told from
    // it. The data source and physical name are copied after normalising, so normalising alone
    // does not count as a change.
    if (rc == 0) rc = prevName.Copy(name);
    if (rc == 0) rc = prevDataSource.Copy(dataSource);
    if (rc == 0) rc = prevPhysicalName.Copy(physicalName);

    long count = 0;
    if (rc == 0) rc = ReadCount(record, pos, 13, "column", name, &count);
    for (long i = 0; i < count && rc == 0; ++i) {
        KVCOLUMN* c = new (std::nothrow) KVCOLUMN;
        if (!c) return KV_SETERROR(ERR_NO_MEMORY);
        // The column joins the list before its fields are read. From here on an error may simply
        // return, because the column belongs to the table that Read deletes.
        if (!columns.Add(c)) {
            delete c;
            return KV_SETERROR(ERR_NO_MEMORY);
        }
        KVSTRING* fields[] = {&c->name,          &c->description,   &c->type,     &c->length,
                              &c->decimals,      &c->nullable,      &c->physicalName, &c->format,
                              &c->validationRule, &c->validationText, &c->reserved, &c->defaultValue,
                              &c->reservedNumber};
        for (KVSTRING* f : fields)
            if (rc == 0) rc = GetFieldFromRec(record, pos, *f);
        if (rc == 0) rc = c->prevType.Copy(c->type);
        if (rc == 0) rc = c->prevLength.Copy(c->length);
        if (rc == 0) rc = c->prevDecimals.Copy(c->decimals);
        if (rc == 0) rc = c->prevNullable.Copy(c->nullable);
        if (rc == 0) rc = c->prevPhysicalName.Copy(c->physicalName);
    }
    // A record that ends before its key count has no keys.
    count = 0;
    // A key takes at least four fields: name, type, physical name and segment count. Its segments
    // are checked separately, at two fields each, once their count is known.
    if (rc == 0 && pos < static_cast<long>(record.Length())) rc = ReadCount(record, pos, 4, "key", name, &count);
    for (long i = 0; i < count && rc == 0; ++i) {
        KVKEY* k = new (std::nothrow) KVKEY;
        if (!k) return KV_SETERROR(ERR_NO_MEMORY);
        if (!keys.Add(k)) {
            delete k;
            return KV_SETERROR(ERR_NO_MEMORY);
        }
        rc = GetFieldFromRec(record, pos, k->name);
        if (rc == 0) rc = GetFieldFromRec(record, pos, k->type);
        if (rc == 0) rc = GetFieldFromRec(record, pos, k->physicalName);
        long segments = 0;
        if (rc == 0) rc = ReadCount(record, pos, 2, "key segment", name, &segments);
        for (long s = 0; s < segments && rc == 0; ++s) {
            KVNUMBER position, descending;
            rc = GetFieldFromRec(record, pos, position);
            if (rc == 0) rc = GetFieldFromRec(record, pos, descending);
            if (rc) break;
            // Positions are turned back into column pointers here, which is why all columns have
            // to be read before the first key. An empty, negative or too large position is
            // reported as damage.
            KVCOLUMN* column = position.IsNull() ? nullptr : columns.At(position.Int());
            if (!column || position.Int() < 0)
                return SetErrorText("The definition of table '%s' is damaged: key '%s' names column %s, which the "
                                    "table does not have.",
                                    name.Str(), k->name.Str(), position.IsNull() ? "''" : position.Str());
            KVKEYSEGMENT* seg = new (std::nothrow) KVKEYSEGMENT;
            if (!seg) return KV_SETERROR(ERR_NO_MEMORY);
            seg->column = column;
            if (!k->segments.Add(seg)) {
                delete seg;
                return KV_SETERROR(ERR_NO_MEMORY);
            }
            rc = seg->descending.Copy(descending);
        }
    }
    // The fields may each be readable and still contradict one another, for example two columns of
    // one name or two primary keys, so the finished table is checked as a whole.
    if (rc == 0) rc = CheckDefinition();
    return rc;
}

long KVTABLE::Read(KVTABLE** out, KVDATABASE* database, const KVSTRING& record) {
    if (!out) return KV_SETERROR(ERR_NULL_PARAMETER);
    *out = nullptr;
    KVTABLE* table = nullptr;
    // New enters the table in the open-object list before its fields are read. When reading fails,
    // the destructor takes it out again.
    if (long rc = New(&table, "", database)) return rc;
    if (long rc = table->ReadFields(record)) {
        KVSAVEDERROR saved;
        delete table;
        saved.Restore();
        return rc;
    }
    *out = table;
    return 0;
}

// ---------------------------------------------------------------------------
// Designing
// ---------------------------------------------------------------------------

long KVTABLE::Design() {
    // A stored table is locked in the database before its designer opens. A table with record
    // number 0 has no record to lock, and designLocked keeps a second call from locking again.
    if (!designLocked && GetRecNum() != 0) {
        if (!database) return KV_SETERROR(ERR_NO_DATABASE);
        KVSTRING record;
        // The name as stored: the designer may not have renamed it yet.
        const char* stored = prevName.IsNull() ? name.Str() : prevName.Str();
        if (long rc = database->FindObject(OBJECT_TABLE, stored, record, 1, 0, DESIGN_LOCK_TIMEOUT)) return rc;
    }
    designLocked = 1;
    long rc = 0;
    // The designer is made once and kept for later calls; the destructor deletes it.
    if (!designer) {
        designer = g_designerFactory ? g_designerFactory(this) : new (std::nothrow) KVTABLEDESIGNER(this);
        if (!designer) rc = KV_SETERROR(ERR_NO_MEMORY);
    }
    if (rc == 0) rc = designer->Open(this);
    // A failed open gives back the lock and clears designLocked, so that a later Design call locks
    // the record afresh. The error is saved because unlocking could replace it.
    if (rc) {
        KVSAVEDERROR saved;
        if (GetRecNum() != 0 && database) database->UnlockObject(GetRecNum());
        designLocked = 0;
        saved.Restore();
    }
    return rc;
}

// Null until Design has made a designer, so callers must test the result, as KVTABLEKIND::Design
// does.
KVWINDOW* KVTABLE::GetDesignWindow() { return designer; }

// ---------------------------------------------------------------------------
// The tables of an application file
// ---------------------------------------------------------------------------

long LoadTable(KVDATABASE* database, const char* name, KVTABLE** out) {
    if (!out) return KV_SETERROR(ERR_NULL_PARAMETER);
    *out = nullptr;
    if (!database) return KV_SETERROR(ERR_NO_DATABASE);
    KVSTRING record;
    long position = 0;
    // The position comes back separately because the record text does not contain it. It is stored
    // in recordNumber only after Read has succeeded.
    if (long rc = database->FindObjectAt(OBJECT_TABLE, name, record, &position)) return rc;
    KVTABLE* table = nullptr;
    if (long rc = KVTABLE::Read(&table, database, record)) return rc;
    if (long rc = table->recordNumber.Int(position)) {
        delete table;
        return rc;
    }
    *out = table;
    return 0;
}

long NewTable(KVDATABASE* database, const char* name, KVTABLE** out) { return KVTABLE::New(out, name, database); }

long DropTable(KVDATABASE* database, const char* name, long ask) {
    if (!database) return KV_SETERROR(ERR_NO_DATABASE);
    KVSTRING record;
    // The record is fetched first because it holds the data source and physical name of the table
    // to drop.
    if (long rc = database->FindObject(OBJECT_TABLE, name, record)) return rc;
    return DropTableOfRecord(record, ask);
}

// ---------------------------------------------------------------------------
// The tables' module
// ---------------------------------------------------------------------------

long KVTABLEKIND::DesignNew(KVDATABASE* db, const char*) {
    KVTABLE* table = nullptr;
    if (long rc = NewTable(db, "", &table)) return rc;
    // After a successful Design the table is deliberately not deleted: it stays alive behind its
    // designer. Only a failure leaves it to be deleted here.
    if (long rc = table->Design()) {
        KVSAVEDERROR saved;
        delete table;
        saved.Restore();
        return rc;
    }
    return 0;
}

long KVTABLEKIND::Design(KVDATABASE* db, const char* name) {
    // A table already in its designer is only brought to the front.
    if (application)
        for (KVGLISTITEM* i = application->openObjects.First(); i; i = i->next) {
            KVAPPOBJECT* open = KVLIST<KVAPPOBJECT>::DataOf(i);
            // The same name in another database is a different table, so type, database and name
            // must all match. A matching table without an open window is passed over, and a
            // separate one is loaded below.
            if (open->GetType() != OBJECT_TABLE || open->GetDatabase() != db || open->name.IComp(name) != 0) continue;
            KVWINDOW* window = open->GetDesignWindow();
            if (window && window->frame && window->frame->hwnd) return window->frame->Activate();
        }
    KVTABLE* table = nullptr;
    if (long rc = LoadTable(db, name, &table)) return rc;
    if (long rc = table->Design()) {
        KVSAVEDERROR saved;
        delete table;
        saved.Restore();
        return rc;
    }
    return 0;
}

long KVTABLEKIND::DropData(KVDATABASE*, const char*, const KVSTRING& record, long ask) {
    return DropTableOfRecord(record, ask);
}

// Gives a pasted record its own physical table and rewrites the record to name it. The KVTABLE is
// only a working copy and is deleted on every path.
long KVTABLEKIND::PreparePaste(KVDATABASE* db, KVSTRING& record) {
    KVTABLE* table = nullptr;
    if (long rc = KVTABLE::Read(&table, db, record)) return rc;
    // The copy gets a physical table of its own, named after its new name.
    table->physicalName.SetNull();
    // The physical table is created before Write, since the record has to hold the physical name
    // chosen during creation.
    long rc = table->CreateInDatabase();
    const bool created = rc == 0;
    KVSTRING written;
    if (rc == 0) rc = table->Write(written);
    if (rc == 0) rc = record.Copy(written);
    // If the record cannot be written after creation, nothing would name the new physical table,
    // so it is dropped. The created flag keeps a failed creation from dropping anything.
    if (rc && created) {
        KVSAVEDERROR saved;
        DropPhysicalTable(table->dataSource.Str(), table->physicalName.Str());
        saved.Restore();
    }
    KVSAVEDERROR saved;
    delete table;
    saved.Restore();
    return rc;
}

// Needs the record as PreparePaste rewrote it, because that one names the copy's physical table;
// the record from before would name the original's. It passes 0 for ask and keeps the error that
// led to the undo.
void KVTABLEKIND::UndoPaste(KVDATABASE*, const KVSTRING& record) {
    KVSAVEDERROR saved;
    DropTableOfRecord(record, 0);
    saved.Restore();
}

long KVTABLEKIND::Dialog(KVDATABASE* db) { return AttachTable(db); }

void RegisterTableKind() {
    // Static because SetObjectKind is handed its address, so the object has to outlive this call.
    static KVTABLEKIND tables;
    SetObjectKind(OBJECT_TABLE, &tables);
}

long TestTable() { return 0; }
