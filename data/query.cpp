// The query object's life, its definition record and the model's editing
// operations: sources with their field columns, base tables, unique keys and
// hidden ROWID columns; grid columns, criteria cells, joins and names.
// Layer: data; calls shell (object store, open objects), foundation.
#include "data/query.h"

#include <algorithm>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "data/table.h"
#include "shell/database.h"
#include "shell/tabulyst.h"

const char* const QUERY_RECORD_CHANGED =
    "Data in record has been changed or deleted by another user.  You must requery the data before you can "
    "update it.";
const char* const QUERY_RECORD_CHANGED_DELETE =
    "Data in record has been changed or deleted by another user.  Requery the data to see updates.";

// One hook serves every query object. While it is null, Design refuses with a message, so whoever
// supplies the designer must set it before the first call.
long (*KVQUERY::designHook)(KVQUERY* query) = nullptr;

// ---------------------------------------------------------------------------
// Table definitions

long KVQUERYTABLECOLUMN::DisplayWidth() const {
    // AddSourceByName passes this on as the size of a source field. A string column of length 40
    // gives 40, one with length 0 gives 65000 instead of a zero width, and types other than
    // string, number and date give 0.
    switch (type) {
    case DATATYPE_STRING: return length == 0 ? 65000 : length;
    case DATATYPE_NUMBER:
    case DATATYPE_DATE: return 32;
    default: return 0;
    }
}

namespace {

KVQUERYCATALOG defaultCatalog;
// Points at the catalog in use and is not null at any time, because SetQueryCatalog turns null
// into the default object. Callers of QueryCatalog can therefore use the result without a check.
KVQUERYCATALOG* catalog = &defaultCatalog;
KVQUERYPROMPT defaultPrompt;
KVQUERYPROMPT* prompt = &defaultPrompt;

} // namespace

KVQUERYCATALOG* QueryCatalog() { return catalog; }
// Installs another source of table and query definitions, null bringing back the default.
// Ownership does not pass: the caller must keep c alive while it is installed, and can hand the
// returned pointer back later to restore the former catalog.
KVQUERYCATALOG* SetQueryCatalog(KVQUERYCATALOG* c) {
    KVQUERYCATALOG* previous = catalog;
    catalog = c ? c : &defaultCatalog;
    return previous;
}
KVQUERYPROMPT* QueryPrompt() { return prompt; }
// Works like SetQueryCatalog: null restores the default prompt, the former one is returned for
// putting back, and nothing is freed here.
KVQUERYPROMPT* SetQueryPrompt(KVQUERYPROMPT* p) {
    KVQUERYPROMPT* previous = prompt;
    prompt = p ? p : &defaultPrompt;
    return previous;
}

long KVQUERYPROMPT::AskParameter(const char* name, KVSTRING& value, short& type) {
    return GetUserInput("Query Parameter", name, value, &type, 512);
}

// With a current database manager the answer is the manager's. Without one the driver name is
// searched for anywhere in the connect string, in upper case, so "dsn=qeor" is found as Oracle.
// When no name matches, out keeps its old value and an error text is set.
long QueryDataSourceKind(const char* connectString, DataSourceKind& out) {
    if (KVDBMGR* mgr = KVDBMGR::Current()) return mgr->GetConnectionType(connectString, out);
    KVSTRING upper(connectString);
    upper.Upper();
    if (std::strstr(upper.Str(), "QEDBM")) out = DATASOURCE_DB2;
    else if (std::strstr(upper.Str(), "QEOR")) out = DATASOURCE_ORACLE;
    else if (std::strstr(upper.Str(), "QEDBF")) out = DATASOURCE_DBASE;
    else return SetErrorText("Only QEDBM, QEOR, and QEDBF may be used as data source names.");
    return 0;
}

long KVQUERYCATALOG::LoadTable(KVDATABASE* db, const char* name, KVQUERYTABLEDEF& out) {
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    KVTABLE* table = nullptr;
    // The leading "::" picks the global function; without it the name would mean this class's own
    // LoadTable.
    if (long rc = ::LoadTable(db, name, &table)) return rc;
    long rc = TableDefinition(*table, out);
    // The loaded table is needed just long enough to fill out, and is freed whether or not the
    // copying succeeded.
    delete table;
    return rc;
}

// Flattens a table object into the plain definition that queries work from. Columns and keys are
// appended, so out should come in empty. On failure it may be partly filled; what was added stays
// in its lists and goes with it.
long TableDefinition(const KVTABLE& table, KVQUERYTABLEDEF& out) {
    // Str returns nonzero on failure, so the chain stops at the first text that could not be
    // stored.
    if (out.name.Str(table.name.Str()) || out.physicalName.Str(table.physicalName.Str()) ||
        out.dataSource.Str(table.dataSource.Str()))
        return KV_SETERROR(ERR_NO_MEMORY);
    for (KVGLISTITEM* n = table.columns.First(); n; n = n->next) {
        KVCOLUMN* from = KVLIST<KVCOLUMN>::DataOf(n);
        auto* c = new (std::nothrow) KVQUERYTABLECOLUMN;
        // The new column is put in the list before its fields are set. From then on the list holds
        // it, so the later error returns need no delete.
        if (!c || !out.columns.Add(c)) {
            delete c;
            return KV_SETERROR(ERR_NO_MEMORY);
        }
        c->type = from->type.IsNull() ? DATATYPE_STRING : from->type.Int();
        // A missing type and a type outside the range from DATATYPE_STRING to DATATYPE_BINARY are
        // both read as string, so later switches on the type meet known values.
        if (c->type < DATATYPE_STRING || c->type > DATATYPE_BINARY) c->type = DATATYPE_STRING;
        c->length = from->length.Int();
        c->scale = from->decimals.Int();
        // A column that does not say whether it may be null counts as nullable.
        c->nullable = from->nullable.IsNull() ? 1 : from->nullable.Int();
        // The two arrays run in parallel: entry i of the source array is copied to entry i of this
        // one. A text added to one must be added at the same place in the other, and the loop's
        // count of 7 raised.
        KVSTRING* to[] = {&c->name, &c->physicalName, &c->format, &c->validationRule, &c->validationText,
                          &c->defaultValue, &c->description};
        const KVSTRING* source[] = {&from->name, &from->physicalName, &from->format, &from->validationRule,
                                    &from->validationText, &from->defaultValue, &from->description};
        for (size_t i = 0; i < 7; ++i)
            if (to[i]->Str(source[i]->Str())) return KV_SETERROR(ERR_NO_MEMORY);
    }
    for (KVGLISTITEM* n = table.keys.First(); n; n = n->next) {
        KVKEY* from = KVLIST<KVKEY>::DataOf(n);
        auto* k = new (std::nothrow) KVQUERYTABLEKEY;
        if (!k || !out.keys.Add(k)) {
            delete k;
            return KV_SETERROR(ERR_NO_MEMORY);
        }
        k->type = from->type.Int();
        // At most 32 segments are taken, and count is both the number stored and the next free
        // slot.
        for (KVGLISTITEM* m = from->segments.First(); m && k->count < 32; m = m->next) {
            KVCOLUMN* column = KVLIST<KVKEYSEGMENT>::DataOf(m)->column;
            // A segment is kept as the column's position, not as a pointer, because the table is
            // freed afterwards. The position also fits out.columns, since the loop above copied
            // the columns one for one in the same order.
            k->segments[k->count++] = table.columns.Index(table.columns.Find(column));
        }
    }
    return 0;
}

// Fetches the stored record by name and builds a query from it. On success the caller owns the
// query; on every failure out is null.
long KVQUERYCATALOG::LoadQuery(KVDATABASE* db, const char* name, KVQUERY*& out) {
    out = nullptr;
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    KVSTRING record;
    if (long rc = db->FindObject(OBJECT_QUERY, name, record)) return rc;
    return KVQUERY::FromRecord(&out, record, db);
}

// ---------------------------------------------------------------------------
// Object life

KVQUERYCOLUMN::~KVQUERYCOLUMN() {
    // A column owns both value objects, the current and the original one.
    delete value;
    delete originalValue;
}

// Makes the current and the original value as a pair of the same type. If the column already has a
// value of that type, nothing is touched and its content stays. Otherwise both are replaced, and
// the old contents are lost.
long KVQUERYCOLUMN::CreateValues(short valueType) {
    if (value && value->Type() == valueType) return 0;
    delete value;
    delete originalValue;
    value = originalValue = nullptr;
    if (long rc = KVSTRING::Create(&value, valueType, 0)) return rc;
    if (long rc = KVSTRING::Create(&originalValue, valueType, 0)) {
        // The pair exists together or not at all: without a second value the first is dropped too,
        // so a later call does not take the early return with half a pair.
        delete value;
        value = nullptr;
        return rc;
    }
    return 0;
}

KVQUERYSOURCETABLE::~KVQUERYSOURCETABLE() {
    // The table owns its database connection if one was opened, and it is closed and disconnected
    // before the object goes.
    if (db) {
        db->Close();
        db->Disconnect();
        delete db;
    }
}

KVQUERY::KVQUERY() { type = OBJECT_QUERY; }

KVQUERY::~KVQUERY() {
    // The designer goes first: its windows and boxes show this model.
    if (KVWINDOW* d = designer) {
        // The member is cleared before the delete, so code that runs while the window is being
        // destroyed no longer finds a designer on this query.
        designer = nullptr;
        delete d;
    }
    if (cursor) {
        // Closing the cursor may record an error of its own. Saving and restoring the error state
        // lets a caller delete a query on a failure path and still report the first error.
        KVSAVEDERROR saved;
        Close();
        saved.Restore();
    }
    CacheRemove();
    // inOpenList is set when AddOpenObject has succeeded, so a query that failed earlier in Create
    // is not removed from a list it never entered.
    if (inOpenList && application) {
        KVSAVEDERROR saved;
        application->RemoveOpenObject(this);
        saved.Restore();
    }
}

// Builds a query in steps and hands it out when all have worked. A given name is used as it is;
// without one the database supplies a new name, and with neither the name stays empty. The caller
// owns the result.
long KVQUERY::Create(KVQUERY** out, const char* name, const char* sql, KVDATABASE* db) {
    *out = nullptr;
    auto* q = new (std::nothrow) KVQUERY;
    if (!q) return KV_SETERROR(ERR_NO_MEMORY);
    q->database = db;
    long rc = 0;
    if (name && *name) rc = q->name.Str(name);
    else if (db) rc = db->NewObjectName(OBJECT_QUERY, q->name);
    if (!rc && sql && *sql) rc = q->ParseSQL(KVSTRING(sql));
    // Registration comes last, so a query whose SQL does not parse is not entered in the
    // application's list of open objects.
    if (!rc && application) {
        rc = application->AddOpenObject(q);
        q->inOpenList = rc == 0;
    }
    if (rc) {
        // The destructor undoes whatever was done so far, guided by inOpenList.
        delete q;
        return rc;
    }
    *out = q;
    return 0;
}

// Rebuilds a query from the text that ToRecord writes. The fields have no labels and are read
// purely by position, so the order of the reads here must match the field array there: a change to
// one needs the same change to the other.
long KVQUERY::FromRecord(KVQUERY** out, KVSTRING& record, KVDATABASE* db) {
    *out = nullptr;
    KVQUERY* q = nullptr;
    // The name "rec" is a filler that keeps Create from asking the database for a new object name;
    // the first field read replaces it.
    if (long rc = Create(&q, "rec", nullptr, db)) return rc;
    long pos = 0;
    KVSTRING sql, layout;
    long rc = GetFieldFromRec(record, pos, q->name);
    if (!rc) rc = GetFieldFromRec(record, pos, q->kind);
    if (!rc) rc = GetFieldFromRec(record, pos, q->description);
    if (!rc) rc = GetFieldFromRec(record, pos, sql);
    if (!rc) rc = GetFieldFromRec(record, pos, q->uniqueValues);
    if (!rc) rc = GetFieldFromRec(record, pos, q->restrictFields);
    if (!rc) rc = GetFieldFromRec(record, pos, layout);
    if (!rc) rc = GetFieldFromRec(record, pos, q->reservedText);
    for (int i = 0; !rc && i < 5; ++i) rc = GetFieldFromRec(record, pos, q->reserved[i]);
    // The SQL is parsed before the layout is applied, because the query starts without sources and
    // the layout loop can place only those already in the list.
    if (!rc) rc = q->ParseSQL(sql);
    if (!rc) {
        // x, y, cx, cy of each source in list order; missing items are 0.
        // The numbers are kept within what a window can take (a position
        // within 32767 either way, a size up to 32767), so that a damaged or
        // hand-made record places its boxes far off at worst.
        constexpr long kLayoutLimit = 32767;
        // The layout is a flat run of numbers, each ended by ";". "10;20;100;80;" places the first
        // source at x 10 and y 20 with size 100 by 80; p is then at the end of the text, so a
        // second source gets four zeros.
        const char* p = layout.Str();
        for (KVGLISTITEM* n = q->sources.First(); n; n = n->next) {
            KVQUERYSOURCE* s = KVLIST<KVQUERYSOURCE>::DataOf(n);
            long* slots[4] = {&s->x, &s->y, &s->cx, &s->cy};
            for (int i = 0; i < 4; ++i) {
                *slots[i] = 0;
                if (*p) {
                    *slots[i] = std::clamp(std::strtol(p, nullptr, 10), i < 2 ? -kLayoutLimit : 0L, kLayoutLimit);
                    // The step goes to the next ";" rather than to where the number stopped, so
                    // stray characters after a number do not shift the items that follow. Without
                    // another ";" p moves to the end of the text.
                    const char* semi = std::strchr(p, ';');
                    p = semi ? semi + 1 : p + std::strlen(p);
                }
            }
        }
    }
    if (rc) {
        delete q;
        return rc;
    }
    // Building the model from its record is not an edit, so the query starts out unchanged.
    q->changed = 0;
    *out = q;
    return 0;
}

// Writes the 13 fields that FromRecord reads back in the same order. Source positions are stored
// without names, in list order, and so depend on parsing the SQL to give the sources in that order
// again.
long KVQUERY::ToRecord(KVSTRING& record) {
    std::string layout;
    for (KVGLISTITEM* n = sources.First(); n; n = n->next) {
        KVQUERYSOURCE* s = KVLIST<KVQUERYSOURCE>::DataOf(n);
        for (long v : {s->x, s->y, s->cx, s->cy}) layout += std::to_string(v) + ";";
    }
    KVSTRING sql;
    // The SQL is made before record is cleared, so if it cannot be made the caller's record is
    // still as it was.
    if (long rc = GetSQL(sql)) return rc;
    record.SetNull();
    KVSTRING layoutText(layout.c_str());
    KVNUMBER kindText;
    kindText.Int(Kind());
    KVSTRING* fields[] = {&name, &kindText, &description, &sql, &uniqueValues, &restrictFields, &layoutText,
                          &reservedText, &reserved[0], &reserved[1], &reserved[2], &reserved[3], &reserved[4]};
    for (KVSTRING* f : fields)
        if (long rc = AddFieldToRec(record, *f)) return rc;
    return CopyToClipboard(record, "KVQUERY");
}

// Stores the query as a new object when it has no record number and updates the existing one
// otherwise.
long KVQUERY::Save() {
    bool shown = false;
    // One column that has a field and is visible is enough; the search stops there.
    for (KVGLISTITEM* n = columns.First(); n && !shown; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        shown = !c->field.IsNull() && c->visible;
    }
    if (!shown) return SetErrorText("Query must have at least one column in the result set.");
    if (!database) return KV_SETERROR(ERR_NO_DATABASE);
    // Columns get their final names before the record is made, so that the SQL in the record is
    // generated from those names.
    if (long rc = NameExprColumns()) return rc;
    KVSTRING record;
    if (long rc = ToRecord(record)) return rc;
    // The work is done on a copy, and the query takes over the number once the store has
    // succeeded. A failed insert therefore leaves the query without a record number, and the next
    // Save inserts again.
    KVNUMBER number(recordNumber);
    long rc = recordNumber.IsNull() ? database->InsertObject(number, OBJECT_QUERY, record)
                                    : database->UpdateObject(number, designLocked, OBJECT_QUERY, record);
    if (rc) return rc;
    recordNumber = number;
    changed = 0;
    return 0;
}

long KVQUERY::Design() {
    if (!designHook) return SetErrorText("The query designer is not available in this version.");
    KVSTRING record;
    bool locked = false;
    // A lock is taken just for a query that is already stored and not locked yet. A new query has
    // no record to lock.
    if (!designLocked && GetRecNum() && database) {
        if (long rc = database->FindObject(OBJECT_QUERY, name.Str(), record, 1, 0, DESIGN_LOCK_TIMEOUT)) return rc;
        locked = true;
        designLocked = 1;
    }
    long rc = designHook(this);
    // If the designer does not start, the lock taken in this call is given back, while one held
    // from before stays. The error is saved around the unlocking so that the caller sees the
    // designer's failure. On success the lock remains, marked by designLocked.
    if (rc && locked) {
        KVSAVEDERROR saved;
        database->UnlockObject(GetRecNum());
        designLocked = 0;
        saved.Restore();
    }
    return rc;
}

// Empties the whole model. Columns go before the sources and base tables that they point to.
long KVQUERY::ClearModel() {
    columns.Clear();
    joins.Clear();
    sources.Clear();
    uniqueKeys.Clear();
    baseTables.Clear();
    return 0;
}

// ---------------------------------------------------------------------------
// Sources

KVQUERYSOURCE* KVQUERY::FindSource(const char* displayName) {
    // Display names are compared without regard to case, and NewSource keeps them distinct on the
    // same terms. The result is null when none matches.
    for (KVGLISTITEM* n = sources.First(); n; n = n->next) {
        KVQUERYSOURCE* s = KVLIST<KVQUERYSOURCE>::DataOf(n);
        if (s->displayName.IComp(displayName) == 0) return s;
    }
    return nullptr;
}

// Adds a source and gives it a display name of its own, so that the same table can appear twice.
// The list holds the new object; on failure null is returned with the error recorded.
KVQUERYSOURCE* KVQUERY::NewSource(const char* sourceName, const char* sqlName, const char* text, long x, long y,
                                  long cx, long cy, long further) {
    auto* s = new (std::nothrow) KVQUERYSOURCE;
    if (!s) {
        KV_SETERROR(ERR_NO_MEMORY);
        return nullptr;
    }
    std::string display = sourceName ? sourceName : "";
    // The first source of a table keeps the plain name; further ones become "Orders2", "Orders3"
    // and so on, until the name is free.
    for (long n = 2; FindSource(display.c_str()); ++n) {
        std::string number = std::to_string(n);
        std::string base = sourceName ? sourceName : "";
        // The base is shortened, not the number, so the digits that make the name distinct survive
        // the length limit.
        if (base.size() + number.size() > size_t(OBJECT_NAME_MAX)) base.resize(OBJECT_NAME_MAX - number.size());
        display = base + number;
    }
    // Adding to the list comes last in the chain, so on any failure the object is in no list and
    // can be deleted directly.
    if (s->displayName.Str(display.c_str()) || s->name.Str(sourceName) || s->sqlName.Str(sqlName) ||
        s->text.Str(text) || !sources.Add(s)) {
        delete s;
        KV_SETERROR(ERR_NO_MEMORY);
        return nullptr;
    }
    s->x = x;
    s->y = y;
    s->cx = cx;
    s->cy = cy;
    s->further = further;
    return s;
}

KVGLISTITEM* KVQUERY::FirstSourceFieldItem() const {
    // Grid columns and source fields share one list and are told apart by inGrid; this finds the
    // first source field, or null if there is none.
    for (KVGLISTITEM* n = columns.First(); n; n = n->next)
        if (!KVLIST<KVQUERYCOLUMN>::DataOf(n)->inGrid) return n;
    return nullptr;
}

namespace {

// Returns null without recording an error; the callers do that.
KVQUERYSOURCETABLE* NewBaseTable(KVLIST<KVQUERYSOURCETABLE>& list, const char* physical, const char* source) {
    auto* b = new (std::nothrow) KVQUERYSOURCETABLE;
    if (!b) return nullptr;
    if (b->physicalName.Str(physical) || b->dataSource.Str(source) || !list.Add(b)) {
        delete b;
        return nullptr;
    }
    return b;
}

long CopyText(KVSTRING& to, const KVSTRING& from) { return to.Str(from.Str()); }

} // namespace

// Adds a source together with a field column for each of its columns. The name is tried as a table
// first and as a stored query second, so a table hides a query of the same name. Everything is
// copied from the definition, which is dropped at the end.
long KVQUERY::AddSourceByName(KVQUERYSOURCE** out, const char* sourceName) {
    if (out) *out = nullptr;
    if (!sourceName || !*sourceName) return KV_SETERROR(ERR_INVALID_DATA_SOURCE);
    KVQUERYTABLEDEF table;
    long rc = QueryCatalog()->LoadTable(database, sourceName, table);
    if (rc == 0) {
        KVQUERYSOURCE* s = NewSource(table.name.Str(), table.physicalName.Str(), "", 0, 0, 0, 0, 0);
        if (!s) return KV_SETERROR(ERR_NO_MEMORY);
        if (long r = s->dataSource.Str(table.dataSource.Str())) return r;
        KVQUERYSOURCETABLE* base = NewBaseTable(baseTables, table.physicalName.Str(), table.dataSource.Str());
        if (!base) return KV_SETERROR(ERR_NO_MEMORY);
        for (KVGLISTITEM* n = table.columns.First(); n; n = n->next) {
            KVQUERYTABLECOLUMN* tc = KVLIST<KVQUERYTABLECOLUMN>::DataOf(n);
            KVQUERYCOLUMN* c = nullptr;
            // The field is attached through the display name, which may be "Orders2" where the
            // table is "Orders". Using the table's name would attach the second copy's fields to
            // the first source.
            if (long r = AppendColumn(&c, tc->name.Str(), tc->name.Str(), tc->physicalName.Str(),
                                      s->displayName.Str(), short(tc->type), tc->DisplayWidth(), tc->scale,
                                      tc->nullable))
                return r;
            c->source = s;
            if (CopyText(c->format, tc->format) || CopyText(c->validationRule, tc->validationRule) ||
                CopyText(c->validationText, tc->validationText) || CopyText(c->defaultValue, tc->defaultValue) ||
                CopyText(c->columnDescription, tc->description) || CopyText(c->baseColumn, tc->physicalName))
                return KV_SETERROR(ERR_NO_MEMORY);
            c->listed = 1;
            c->baseTable = base;
        }
        // Unique keys: the physical table and each key column's physical
        // name, each followed by ";".
        KVQUERYTABLEKEY* firstUnique = nullptr;
        for (KVGLISTITEM* n = table.keys.First(); n; n = n->next) {
            KVQUERYTABLEKEY* k = KVLIST<KVQUERYTABLEKEY>::DataOf(n);
            // Type 0 marks a key that is not unique. Such a key cannot identify a row and is
            // passed over.
            if (!k->type) continue;
            if (!firstUnique) firstUnique = k;
            // A key on columns A and B of table ORD becomes "ORD;A;B;".
            std::string text = std::string(table.physicalName.Str()) + ";";
            for (long i = 0; i < k->count; ++i) {
                KVQUERYTABLECOLUMN* tc = table.columns.At(k->segments[i]);
                if (tc) text += std::string(tc->physicalName.Str()) + ";";
            }
            auto* key = new (std::nothrow) KVSTRING(text.c_str());
            if (!key || !uniqueKeys.Add(key)) {
                delete key;
                return KV_SETERROR(ERR_NO_MEMORY);
            }
        }
        DataSourceKind sourceKind = DATASOURCE_DBASE;
        if (long r = QueryDataSourceKind(table.dataSource.Str(), sourceKind)) return r;
        // For these two kinds a row is identified by a ROWID column, added here unlisted and as
        // key column 1. For the other kind the first unique key takes that part, and without one
        // no column gets a key position.
        if (sourceKind == DATASOURCE_DBASE || sourceKind == DATASOURCE_ORACLE) {
            KVQUERYCOLUMN* c = nullptr;
            if (long r = AppendColumn(&c, "DBROWID", "ROWID", "ROWID", s->displayName.Str(), DATATYPE_NUMBER, 10, 0, 0))
                return r;
            c->listed = 0;
            c->baseTable = base;
            c->keyPosition = 1;
            c->isRowId = 1;
            if (long r = c->baseColumn.Str("ROWID")) return r;
        } else if (firstUnique) {
            for (long i = 0; i < firstUnique->count; ++i) {
                KVQUERYTABLECOLUMN* tc = table.columns.At(firstUnique->segments[i]);
                if (!tc) continue;
                for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
                    KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
                    // Physical column names can repeat across sources and the grid, so the match
                    // is limited to the fields of the source just added.
                    if (c->source == s && !c->inGrid && c->sqlName.Comp(tc->physicalName.Str()) == 0) {
                        // Positions count from 1 in the key's order, not the table's: a key on B
                        // and then A gives B position 1 and A position 2.
                        c->keyPosition = i + 1;
                        break;
                    }
                }
            }
        }
        if (out) *out = s;
        return 0;
    }
    // End of file from the catalog means that there is no such table, which is when a stored query
    // is tried. Any other failure is a real one and is returned.
    if (rc != ERR_END_OF_FILE) return rc;
    // The failed table lookup is an expected step here, so its error must not remain if the query
    // is found.
    ClearError();
    KVQUERY* sub = nullptr;
    rc = QueryCatalog()->LoadQuery(database, sourceName, sub);
    if (rc) return rc;
    KVQUERYSOURCE* s = NewSource(sub->name.Str(), sub->name.Str(), "", 0, 0, 0, 0, 0);
    if (!s) {
        delete sub;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    // Base tables copied, columns pointing at the copies.
    rc = 0;
    // The copies are appended in the order of the inner query's list, which the index arithmetic
    // for the columns below relies on.
    for (KVGLISTITEM* n = sub->baseTables.First(); !rc && n; n = n->next) {
        KVQUERYSOURCETABLE* b = KVLIST<KVQUERYSOURCETABLE>::DataOf(n);
        KVQUERYSOURCETABLE* copy = NewBaseTable(baseTables, b->physicalName.Str(), b->dataSource.Str());
        if (!copy) rc = KV_SETERROR(ERR_NO_MEMORY);
        else copy->inUse = b->inUse;
    }
    for (KVGLISTITEM* n = sub->columns.First(); !rc && n; n = n->next) {
        KVQUERYCOLUMN* from = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        KVQUERYCOLUMN* c = nullptr;
        // The inner column's name serves as name, field and SQL name alike, since the outer query
        // knows the column by the name the inner one gives it.
        rc = AppendColumn(&c, from->name.Str(), from->name.Str(), from->name.Str(), s->displayName.Str(),
                          from->ValueType(), from->size, from->scale, from->nullable);
        if (rc) break;
        if (CopyText(c->format, from->format) || CopyText(c->validationRule, from->validationRule) ||
            CopyText(c->validationText, from->validationText) || CopyText(c->defaultValue, from->defaultValue) ||
            CopyText(c->columnDescription, from->columnDescription) || CopyText(c->baseColumn, from->baseColumn)) {
            rc = KV_SETERROR(ERR_NO_MEMORY);
            break;
        }
        // Invisible columns are copied too but not listed, so that key and ROWID information from
        // the inner query is not lost.
        c->listed = from->visible;
        c->keyPosition = from->keyPosition;
        c->isRowId = from->isRowId;
        if (from->baseTable) {
            long index = sub->baseTables.Index(sub->baseTables.Find(from->baseTable));
            // The copied tables are the last ones in the list. With 3 tables already there and 2
            // copied, the count is 5 and the offset 3, so the inner query's index 1 becomes 4.
            long offset = baseTables.Count() - sub->baseTables.Count();
            c->baseTable = baseTables.At(offset + index);
        }
    }
    // The inner query is freed on success and failure alike; by now no column points into it.
    delete sub;
    if (!rc && out) *out = s;
    return rc;
}

// ---------------------------------------------------------------------------
// Columns

KVQUERYCOLUMN* KVQUERY::NewColumn(KVQUERYCOLUMN* before, short valueType) {
    auto* c = new (std::nothrow) KVQUERYCOLUMN;
    if (!c || c->CreateValues(valueType)) {
        delete c;
        KV_SETERROR(ERR_NO_MEMORY);
        return nullptr;
    }
    // Without before, or when before is not in the list, the column goes to the end.
    KVGLISTITEM* at = before ? columns.Find(before) : nullptr;
    if (!(at ? columns.InsertBefore(at, c) : columns.Add(c))) {
        delete c;
        KV_SETERROR(ERR_NO_MEMORY);
        return nullptr;
    }
    return c;
}

// Creates a column and places it ahead of before, or last when that is null. An empty or null
// source name makes a column without a source, while an unknown one is refused before anything is
// created.
long KVQUERY::AddColumn(KVQUERYCOLUMN* before, KVQUERYCOLUMN** out, const char* columnName, const char* field,
                        const char* sqlName, const char* sourceName, short valueType, long size, long scale,
                        long nullable) {
    if (out) *out = nullptr;
    KVQUERYSOURCE* s = nullptr;
    if (sourceName && *sourceName) {
        s = FindSource(sourceName);
        if (!s) return KV_SETERROR(ERR_INVALID_SOURCE_REF);
    }
    KVQUERYCOLUMN* c = NewColumn(before, valueType);
    // NewColumn has already recorded the error, so just the code is returned.
    if (!c) return ERR_NO_MEMORY;
    if (c->name.Str(columnName) || c->field.Str(field) || c->sqlName.Str(sqlName)) {
        // The column is in the list by now and has to be deleted through it; a plain delete would
        // leave the list with a dangling pointer.
        columns.Delete(columns.Find(c));
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    c->source = s;
    c->size = size;
    c->scale = scale;
    c->nullable = nullable;
    if (out) *out = c;
    return 0;
}

long KVQUERY::AppendColumn(KVQUERYCOLUMN** out, const char* columnName, const char* field, const char* sqlName,
                           const char* sourceName, short valueType, long size, long scale, long nullable) {
    return AddColumn(nullptr, out, columnName, field, sqlName, sourceName, valueType, size, scale, nullable);
}

// Splits a reference into source and field, both left null if it does not begin with a letter or
// "[". "Orders.Total" gives Orders and Total, a name without a dot gives the field alone, and
// "[A.B].C" gives A.B and C because dots inside brackets do not count.
void KVQUERY::SplitColumnRef(const char* reference, KVSTRING& source, KVSTRING& field) {
    source.SetNull();
    field.SetNull();
    if (!reference || !*reference) return;
    if (!std::isalpha(static_cast<unsigned char>(reference[0])) && reference[0] != '[') return;
    // The last "." outside brackets splits source and field.
    std::string text(reference);
    size_t dot = std::string::npos;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        else if (text[i] == ']' && depth > 0) --depth;
        else if (text[i] == '.' && depth == 0) dot = i;
    }
    // Removes one pair of brackets, and just when both ends have them.
    auto strip = [](std::string part) {
        if (part.size() >= 2 && part.front() == '[' && part.back() == ']') part = part.substr(1, part.size() - 2);
        return part;
    };
    if (dot == std::string::npos) {
        field.Str(strip(text).c_str());
        return;
    }
    source.Str(strip(text.substr(0, dot)).c_str());
    field.Str(strip(text.substr(dot + 1)).c_str());
}

KVQUERYCOLUMN* KVQUERY::FindColumn(const char* reference) {
    // A plain name (the common case, once per value read) needs no split.
    // (Any other name takes the general road below to the same answer.)
    const char first = reference ? reference[0] : '\0';
    // The short way needs a letter first and no dot or bracket anywhere. A null reference gives
    // the character 0 here, fails the test and ends as not found below.
    if (((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) && !std::strpbrk(reference, ".[]")) {
        for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
            KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
            if (c->name.IComp(reference) == 0) return c;
        }
        return nullptr;
    }
    KVSTRING sourcePart, fieldPart;
    SplitColumnRef(reference, sourcePart, fieldPart);
    if (fieldPart.IsNull()) return nullptr;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (c->name.IComp(fieldPart.Str()) != 0) continue;
        // Without a source the first column of that name in list order wins, whichever source it
        // belongs to.
        if (sourcePart.IsNull()) return c;
        if (c->source && c->source->displayName.IComp(sourcePart.Str()) == 0) return c;
    }
    return nullptr;
}

// Moves a column behind after, or to the front when after is null. Both are looked up before
// anything is unlinked, so a bad argument leaves the order as it was.
long KVQUERY::MoveColumn(KVQUERYCOLUMN* column, KVQUERYCOLUMN* after) {
    KVGLISTITEM* at = columns.Find(column);
    if (!at) return SetErrorText("Could not find column to move.");
    if (after && !columns.Find(after)) return SetErrorText("Could not find destination column.");
    // Moving a column behind itself must stop here: once it is unlinked, the search for after
    // would find nothing.
    if (after == column) return 0;
    columns.Remove(at);
    KVGLISTITEM* placed = after ? columns.InsertAfter(columns.Find(after), column) : columns.InsertFirst(column);
    if (!placed) {
        // The column has left the list and could not be put back, so nothing owns it any more.
        // After this failure the caller's pointer is no longer valid.
        delete column;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    return 0;
}

// Gives "Orders.Total" for a column with a source and the bare field for one without. The display
// name is used, so two copies of a table stay distinct.
long KVQUERY::GetQualifiedName(KVQUERYCOLUMN* column, KVSTRING& out) {
    if (!column->source) return out.Str(column->field.Str());
    std::string text = std::string(column->source->displayName.Str()) + "." + column->field.Str();
    return out.Str(text.c_str());
}

// ---------------------------------------------------------------------------
// Criteria and joins

KVQUERYCONDITION* KVQUERY::GetCondition(KVQUERYCOLUMN* column, long row) {
    for (KVGLISTITEM* n = column->conditions.First(); n; n = n->next) {
        KVQUERYCONDITION* c = KVLIST<KVQUERYCONDITION>::DataOf(n);
        if (c->row == row) return c;
    }
    return nullptr;
}

// Adds a cell and keeps the column's cells in ascending row order. It does not look for a cell
// already in that row, so callers check with GetCondition first, as AddCriteria does.
long KVQUERY::AddCondition(KVQUERYCONDITION** out, KVQUERYCOLUMN* column, long row, const char* text) {
    if (out) *out = nullptr;
    auto* cell = new (std::nothrow) KVQUERYCONDITION;
    if (!cell || cell->text.Str(text)) {
        delete cell;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    cell->row = row;
    KVGLISTITEM* at = column->conditions.First();
    while (at && KVLIST<KVQUERYCONDITION>::DataOf(at)->row < row) at = at->next;
    // The cell goes before the first one whose row is not smaller: with cells in rows 1 and 3, a
    // new row 2 lands before 3, and a new row 4 goes to the end.
    if (!(at ? column->conditions.InsertBefore(at, cell) : column->conditions.Add(cell))) {
        delete cell;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    if (out) *out = cell;
    return 0;
}

// Restricts the query to rows where the named column equals value, by adding a predicate to the
// criteria grid.
long KVQUERY::AddCriteria(const char* columnName, const KVSTRING& value) {
    KVQUERYCOLUMN* target = FindColumn(columnName);
    if (!target) return SetErrorText("Query column name '%s' not found.", columnName ? columnName : "");
    // The rows in use: those in which a column that is not totalled has a
    // cell; every one of them (and row 1) gets the new predicate, so that
    // the restriction holds in each alternative.
    long last = 1;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (c->totals) continue;
        for (KVGLISTITEM* m = c->conditions.First(); m; m = m->next)
            if (KVLIST<KVQUERYCONDITION>::DataOf(m)->row > last) last = KVLIST<KVQUERYCONDITION>::DataOf(m)->row;
    }
    // No value (a new master record's link field) matches the rows whose
    // column is null, never every row and never an error.
    std::string predicate = value.IsNull() || !*value.Str() ? std::string("Is Null") : std::string("=") + value.Str();
    for (long row = 1; row <= last; ++row) {
        // Row 1 counts even when empty, so a query without criteria is restricted too. With cells
        // in rows 1 and 3, row 2 is skipped: filling it would open a new alternative that admits
        // rows by the new predicate alone.
        bool inUse = row == 1;
        for (KVGLISTITEM* n = columns.First(); n && !inUse; n = n->next) {
            KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
            inUse = !c->totals && GetCondition(c, row);
        }
        if (!inUse) continue;
        KVQUERYCONDITION* cell = GetCondition(target, row);
        if (cell && !cell->text.IsNull()) {
            // An existing condition is kept and narrowed: ">5" with the value 7 becomes ">5 AND
            // =7".
            std::string text = std::string(cell->text.Str()) + " AND " + predicate;
            if (long rc = cell->text.Str(text.c_str())) return rc;
        } else if (cell) {
            if (long rc = cell->text.Str(predicate.c_str())) return rc;
        } else if (long rc = AddCondition(nullptr, target, row, predicate.c_str())) {
            return rc;
        }
    }
    return 0;
}

// Joins two source fields, each named by the display name of its source and its own name. All four
// names must be given, and the two sources must differ.
long KVQUERY::AddJoin(KVQUERYJOIN** out, const char* sourceA, const char* columnA, const char* sourceB,
                      const char* columnB, long joinType) {
    if (out) *out = nullptr;
    if (!sourceA || !*sourceA || !columnA || !*columnA || !sourceB || !*sourceB || !columnB || !*columnB)
        return KV_SETERROR(ERR_NULL_PARAMETER);
    if (std::strcmp(sourceA, sourceB) == 0) return KV_SETERROR(ERR_JOIN_TO_ITSELF);
    KVQUERYCOLUMN* a = nullptr;
    KVQUERYCOLUMN* b = nullptr;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        // Grid columns can bear the same names as source fields, but a join has to end at the
        // fields themselves.
        if (c->inGrid || !c->source) continue;
        if (!a && c->source->displayName.IComp(sourceA) == 0 && c->name.IComp(columnA) == 0) a = c;
        if (!b && c->source->displayName.IComp(sourceB) == 0 && c->name.IComp(columnB) == 0) b = c;
    }
    if (!a || !b) return KV_SETERROR(ERR_INVALID_COLUMN_REF);
    for (KVGLISTITEM* n = joins.First(); n; n = n->next) {
        KVQUERYJOIN* j = KVLIST<KVQUERYJOIN>::DataOf(n);
        // The same two columns, in either order, are not joined twice: the existing join gets the
        // new type, keeps its left and right ends and is handed out.
        if ((j->left == a && j->right == b) || (j->left == b && j->right == a)) {
            j->type = joinType;
            if (out) *out = j;
            return 0;
        }
    }
    auto* j = new (std::nothrow) KVQUERYJOIN;
    if (!j || !joins.Add(j)) {
        delete j;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    j->left = a;
    j->right = b;
    j->type = joinType;
    if (out) *out = j;
    return 0;
}

// ---------------------------------------------------------------------------
// Names

long KVQUERY::MakeExprName(KVQUERYCOLUMN* column) {
    column->name.Trim();
    if (column->name.IsNull()) return column->name.Str("Expr");
    // "*" stands for all columns and must stay as it is, even when it occurs more than once.
    if (column->name.Comp("*") == 0) return 0;
    bool clash = false;
    for (KVGLISTITEM* n = columns.First(); n && !clash; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        clash = c != column && c->inGrid && c->name.IComp(column->name.Str()) == 0;
    }
    if (!clash) return 0;
    const size_t length = column->name.Length();
    long highest = 0;
    // Looks for the highest number behind this name in all columns, source fields included. With
    // "Total", "Total2" and "Total7" present the new name is "Total8". "Totals" does not disturb
    // this, since atol reads 0 from the "s".
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (c == column || c->name.Length() < length) continue;
        if (strncasecmp(c->name.Str(), column->name.Str(), length) != 0) continue;
        long number = std::atol(c->name.Str() + length);
        if (number > highest) highest = number;
    }
    std::string named = std::string(column->name.Str()) + std::to_string(highest + 1);
    return column->name.Str(named.c_str());
}

// Names the grid columns that have a field, in list order, each seeing the changes made before it.
// Of two columns called "Total" the first becomes "Total1", after which the second no longer
// clashes and keeps its name.
long KVQUERY::NameExprColumns() {
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (!c->inGrid || c->field.IsNull()) continue;
        if (long rc = MakeExprName(c)) return rc;
    }
    return 0;
}
