// Attaching existing tables: the catalog readers of DB2/2, Oracle7 and
// dBASE, the table list of dialog 109 and the file dialog.  Layer: data;
// calls shell, foundation, platform/pm.
//
// Sections: the catalog's value types; reading a definition (columns, then
// keys); the dialogs; the attach operations.
#include "data/attach.h"

#include <cstring>
#include <string>

#include "data/table.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/filedlg.h"
#include "platform/pm/listbox.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"
#include "shell/tabulyst.h"

namespace {

// ---------------------------------------------------------------------------
// Value types from the catalogs
// ---------------------------------------------------------------------------

// 0 when the catalog type is none the tables know (the column keeps the type
// decided before it); -1 for DB2/2's graphic types, which are refused.
short DB2Type(const std::string& t, long codePage) {
    // Code page 0 marks character columns that hold bytes rather than text: CHAR with 0 becomes
    // binary, CHAR with 850 a string. The other types ignore the code page.
    if (t == "CHARACTER" || t == "CHAR" || t == "VARCHAR" || t == "LONGVAR")
        return codePage != 0 ? DATATYPE_STRING : DATATYPE_BINARY;
    if (t == "INTEGER" || t == "INT" || t == "SMALLINT" || t == "FLOAT" || t == "DECIMAL") return DATATYPE_NUMBER;
    if (t == "DATE" || t == "TIME" || t == "TIMESTMP") return DATATYPE_DATE;
    if (t == "GRAPHIC" || t == "VARGRAPH" || t == "LONGVARG") return -1;
    return 0;
}

// As with DB2Type, 0 means that the name is not known and leaves the decision to the caller; no
// Oracle type is refused.
short OracleType(const std::string& t) {
    if (t == "CHAR" || t == "VARCHAR" || t == "VARCHAR2" || t == "LONG") return DATATYPE_STRING;
    if (t == "NUMBER") return DATATYPE_NUMBER;
    if (t == "DATE") return DATATYPE_DATE;
    // The driver reports LONG RAW, as a server does; LONGRAW is the
    // catalog spelling older tools wrote.
    if (t == "RAW" || t == "LONG RAW" || t == "LONGRAW") return DATATYPE_BINARY;
    return 0;
}

// The codes are those the driver puts in the seventh column of its column list. Codes 1 and 100
// are both strings, but ReadDBaseColumns treats their lengths differently, so it needs the code as
// well as this result.
short DBaseType(long code) {
    switch (code) {
    case 1:
    case 100: return DATATYPE_STRING;
    case 3:
    case 110: return DATATYPE_NUMBER;
    case 111: return DATATYPE_DATE;
    case 103: return DATATYPE_BINARY;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Reading a definition
// ---------------------------------------------------------------------------

// A statement that is closed and detached whatever happens.
class STATEMENT {
public:
    // Runs on every way out of a function, often with an error already set. Closing and
    // disconnecting may set another, so the first one is saved and put back. A statement that has
    // already been closed is not closed again.
    ~STATEMENT() {
        KVSAVEDERROR saved;
        if (db.statement) db.Close();
        db.Disconnect();
        saved.Restore();
    }
    KVDB db;
};

// The current row's columns as texts (null columns empty).
long Columns(KVDB& q, KVSTRING* out, long count) {
    // GetColumn counts from 1 and the array from 0, so out[i] follows the order of the SELECT
    // list. The first failure ends the reading and leaves the remaining texts as they were.
    for (long i = 0; i < count; ++i)
        if (long rc = q.GetColumn(i + 1, out[i])) return rc;
    return 0;
}

// 0 at the end of the rows; else the failure.
long EndOk(long rc) {
    // Running out of rows is the normal end of a loop, but it arrives as an error; the stored
    // error has to be cleared too, or a later reader would take it for a failure.
    if (rc != ERR_END_OF_FILE) return rc;
    ClearError();
    return 0;
}

// Closes the statement after a read that gave rc: rc when it failed, else
// the status of closing.
long CloseAfter(KVDB& q, long rc) {
    // The error is saved before Close can replace it and restored only if the read had failed. A
    // failed read wins over a failed close, and a failed close is still reported after a good
    // read.
    KVSAVEDERROR saved;
    long closed = q.Close();
    if (rc) saved.Restore();
    return rc ? rc : closed;
}

// Names are spliced into the text of catalog queries, so each has to pass through here first to
// become an SQL literal. The conversion is the connection's, so q must be connected. An empty text
// is answered directly with two quotes, and out is left alone on failure.
long Literal(KVDB& q, const char* text, std::string& out) {
    KVSTRING value(text), literal;
    if (!*text) {
        out = "''";
        return 0;
    }
    if (long rc = q.SqlValue(value, literal)) return rc;
    out = literal.Str();
    return 0;
}

// where is a finished condition whose names are already literals. Columns are added in COLNO
// order, and the definition may be partly filled when this fails; ReadAttachedTable then deletes
// it.
long ReadDB2Columns(KVDB& q, KVTABLE* t, const std::string& where) {
    const char* schema = KVDBMGR::Current() ? KVDBMGR::Current()->GetSystemSchema() : "SYSIBM";
    std::string sql = std::string("SELECT NAME, COLTYPE, CODEPAGE, LENGTH, SCALE, NULLS, REMARKS, COLNO FROM ") +
                      schema + ".SYSCOLUMNS WHERE " + where + " ORDER BY COLNO";
    if (long rc = q.Open(sql.c_str(), 1)) return rc;
    // Lives across the rows on purpose: an unknown type takes that of the column before it.
    // INTEGER followed by an unknown name gives two numbers, while an unknown name in the first
    // row gives a string.
    short type = 0;
    long rc;
    while ((rc = q.GetNext()) == 0) {
        KVSTRING f[7];
        // Seven of the eight selected columns are read; COLNO is there for the ordering alone.
        if ((rc = Columns(q, f, 7))) break;
        std::string coltype = f[1].Str();
        short decided = DB2Type(coltype, atol(f[2].Str()));
        if (decided < 0) {
            rc = SetErrorText("DB2/2 graphic data types not supported.");
            break;
        }
        if (decided) type = decided;
        if ((rc = t->AddColumn(f[0].Str(), f[6].Str(), type ? type : DATATYPE_STRING, atol(f[3].Str()),
                               static_cast<short>(atol(f[4].Str())), strcmp(f[5].Str(), "Y") == 0,
                               coltype == "DATE" ? "GD" : coltype == "TIME" ? "GT" : "", "", "", "")))
            break;
        // AddColumn appends, so the new column is the last in the list. This holds only right
        // after a successful call.
        KVCOLUMN* c = KVLIST<KVCOLUMN>::DataOf(t->columns.Last());
        if ((rc = c->physicalName.Str(f[0].Str()))) break;
        // LONGVAR gets no length, whatever the catalog says. Decimals stay only for DECIMAL and
        // the integer types; for the others, FLOAT among them, the scale is set to null rather
        // than 0.
        if (coltype == "LONGVAR") c->length.SetNull();
        if (coltype != "DECIMAL" && coltype != "INTEGER" && coltype != "INT" && coltype != "SMALLINT")
            c->decimals.SetNull();
    }
    return CloseAfter(q, EndOk(rc));
}

// Each index becomes a key with its segments, added in the order in which COLNAMES lists them. The
// same where serves here and for the columns, because both catalog tables call the table's name
// and creator TBNAME and TBCREATOR.
long ReadDB2Keys(KVDB& q, KVTABLE* t, const std::string& where) {
    const char* schema = KVDBMGR::Current() ? KVDBMGR::Current()->GetSystemSchema() : "SYSIBM";
    std::string sql = std::string("SELECT NAME, UNIQUERULE, COLNAMES FROM ") + schema + ".SYSINDEXES WHERE " + where;
    if (long rc = q.Open(sql.c_str(), 1)) return rc;
    long rc;
    while ((rc = q.GetNext()) == 0) {
        KVSTRING f[3];
        if ((rc = Columns(q, f, 3))) break;
        std::string names = f[2].Str();
        // An index without column names would make a key with no segments, so it is passed over
        // before AddKey.
        if (names.empty()) continue;
        short type = f[1].Str()[0] == 'P' ? KEYTYPE_PRIMARY : f[1].Str()[0] == 'U' ? KEYTYPE_UNIQUE
                                                                                    : KEYTYPE_DUPLICATE;
        if ((rc = t->AddKey(f[0].Str(), type))) break;
        // COLNAMES runs the names together, each led by + for ascending or - for descending.
        // "+CUSTNO-DATE" gives CUSTNO with descending 0 from positions 1 to 6, then i = 7 finds
        // the minus and DATE follows with descending 1. A name without a sign counts as ascending.
        for (size_t i = 0; rc == 0 && i < names.size();) {
            short descending = names[i] == '-';
            if (names[i] == '+' || names[i] == '-') ++i;
            size_t end = names.find_first_of("+-", i);
            if (end == std::string::npos) end = names.size();
            // Only the name handed on is cut to 64 bytes. i moves on to end, the full name's end,
            // so the part cut off is not read as another column.
            std::string column = names.substr(i, std::min<size_t>(end - i, 64));
            rc = t->AddKeySegment(f[0].Str(), column.c_str(), descending);
            i = end;
        }
        if (rc) break;
    }
    return CloseAfter(q, EndOk(rc));
}

// table and owner arrive as finished literals, quotes included, and go into the condition as they
// are.
long ReadOracleColumns(KVDB& q, KVTABLE* t, const std::string& table, const std::string& owner) {
    std::string sql = "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_SCALE, NULLABLE, COLUMN_ID FROM "
                      "ALL_TAB_COLUMNS WHERE TABLE_NAME=" + table + " AND OWNER=" + owner + " ORDER BY COLUMN_ID";
    if (long rc = q.Open(sql.c_str(), 1)) return rc;
    short type = 0;
    long rc;
    while ((rc = q.GetNext()) == 0) {
        KVSTRING f[6];
        if ((rc = Columns(q, f, 6))) break;
        std::string dataType = f[1].Str();
        // An unknown type keeps the previous column's, as for DB2/2.
        if (short decided = OracleType(dataType)) type = decided;
        if ((rc = t->AddColumn(f[0].Str(), f[5].Str(), type ? type : DATATYPE_STRING, atol(f[2].Str()),
                               static_cast<short>(atol(f[3].Str())), strcmp(f[4].Str(), "Y") == 0, "", "", "",
                               "")))
            break;
        KVCOLUMN* c = KVLIST<KVCOLUMN>::DataOf(t->columns.Last());
        if ((rc = c->physicalName.Str(f[0].Str()))) break;
        if (dataType == "LONG") c->length.SetNull();
        // Tested on the text itself, since atol turns a null scale into 0 and would make a NUMBER
        // without a scale look like one with no decimals.
        if (f[3].IsNull()) c->decimals.SetNull();
    }
    return CloseAfter(q, EndOk(rc));
}

// One value of a one-column lookup on a second statement: found is set
// when a row came back; each row's first column goes to each().
template <class EACH>
long EachRow(const char* sql, EACH each) {
    // ReadOracleKeys calls this while its own statement is still in the middle of the index list,
    // so the lookup gets a separate connection. It is made anew on each call and given up by
    // STATEMENT's destructor on every return. A nonzero result from each() ends the reading and is
    // passed on.
    STATEMENT second;
    if (long rc = second.db.Connect("DSN=QEOR;")) return rc;
    if (long rc = second.db.Open(sql, 1)) return rc;
    long rc;
    while ((rc = second.db.GetNext()) == 0) {
        KVSTRING value;
        if ((rc = second.db.GetColumn(1, value))) return rc;
        if ((rc = each(value))) return rc;
    }
    return EndOk(rc);
}

long ReadOracleKeys(KVDB& q, KVTABLE* t, const std::string& table, const std::string& owner) {
    std::string sql = "SELECT INDEX_NAME, UNIQUENESS FROM ALL_INDEXES WHERE TABLE_NAME=" + table +
                      " AND TABLE_OWNER=" + owner;
    if (long rc = q.Open(sql.c_str(), 1)) return rc;
    long rc;
    while ((rc = q.GetNext()) == 0) {
        KVSTRING f[2];
        if ((rc = Columns(q, f, 2))) break;
        std::string index;
        if ((rc = Literal(q, f[0].Str(), index))) break;
        short type = strcmp(f[1].Str(), "UNIQUE") == 0 ? KEYTYPE_UNIQUE : KEYTYPE_DUPLICATE;
        // ALL_INDEXES tells only whether an index is unique. It is the primary key if a constraint
        // of type P bears the same name, so one row from the lookup is enough and its value is
        // ignored. Indexes that are not unique skip the query.
        if (type == KEYTYPE_UNIQUE) {
            std::string check = "SELECT CONSTRAINT_TYPE FROM ALL_CONSTRAINTS WHERE CONSTRAINT_TYPE='P' AND TABLE_NAME=" +
                                table + " AND OWNER=" + owner + " AND CONSTRAINT_NAME=" + index;
            if ((rc = EachRow(check.c_str(), [&](const KVSTRING&) {
                     type = KEYTYPE_PRIMARY;
                     return 0L;
                 })))
                break;
        }
        // The key has to exist before its segments, which find it by name. They come in
        // COLUMN_POSITION order and are all entered as ascending.
        if ((rc = t->AddKey(f[0].Str(), type))) break;
        std::string segments = "SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE TABLE_NAME=" + table +
                               " AND TABLE_OWNER=" + owner + " AND INDEX_NAME=" + index + " ORDER BY COLUMN_POSITION";
        const std::string keyName = f[0].Str();
        if ((rc = EachRow(segments.c_str(), [&](const KVSTRING& column) {
                 return t->AddKeySegment(keyName.c_str(), column.Str(), 0);
             })))
            break;
    }
    return CloseAfter(q, EndOk(rc));
}

// Reads the driver's own column list in place of a catalog query. Of its twelve columns f[3]
// supplies the name, f[5] the length, f[6] the type code, f[9] the decimals, f[10] whether nulls
// are allowed and f[11] the remark.
long ReadDBaseColumns(KVDB& q, KVTABLE* t, const char* path) {
    if (long rc = q.GetColumns(path)) return rc;
    short type = 0;
    long rc;
    while ((rc = q.GetNext()) == 0) {
        KVSTRING f[12];
        if ((rc = Columns(q, f, 12))) break;
        long code = atol(f[6].Str());
        if (short decided = DBaseType(code)) type = decided;
        long length = atol(f[5].Str());
        // For code 1 the reported length is one more than the column's, so 31 is stored as 30.
        // Code 100 is stored with length 0, whatever was reported.
        if (code == 1) length -= 1;
        if (code == 100) length = 0;
        if ((rc = t->AddColumn(f[3].Str(), f[11].Str(), type ? type : DATATYPE_STRING, length,
                               static_cast<short>(atol(f[9].Str())), atol(f[10].Str()) != 0, "", "", "", "")))
            break;
        if ((rc = KVLIST<KVCOLUMN>::DataOf(t->columns.Last())->physicalName.Str(f[3].Str()))) break;
    }
    return CloseAfter(q, EndOk(rc));
}

// The table module keeps a dBASE table's physical name as its path without
// the file's extension.
std::string WithoutExtension(const std::string& path) {
    // A dot counts only after the last slash of either kind: "/data.v1/ORDERS" stays whole, while
    // "/data/ORDERS.DBF" loses its ending. Only the last ending goes, so "A.B.DBF" becomes "A.B".
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

HWND MainClient() { return application ? application->hwnd : NULLHANDLE; }

// Lists the catalog's tables in dialog 109 and hands back the chosen
// OWNER.NAME; chosen stays empty when the user did not press OK.
long ChooseTable(KVDB& q, const char* sql, KVSTRING& chosen) {
    if (long rc = q.Open(sql, 1)) return rc;
    // The first row is fetched before the dialog is loaded, so that an empty catalog gives a
    // message instead of an empty list. The loop below therefore uses the current row first and
    // fetches the next one at its end.
    long rc = q.GetNext();
    if (rc == ERR_END_OF_FILE) {
        ClearError();
        // Closed before the message is set, so that closing cannot replace it.
        q.Close();
        return SetErrorText("There are no tables to attach to at this connection.");
    }
    if (rc) return rc;
    // The dialog is only loaded here; it is filled first and runs in ProcessDialog. From this
    // point every way out has to destroy it.
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, MainClient(), TableSelectDlgProc, NULLHANDLE, DLG_SELECTDATASOURCE, nullptr);
    if (!dlg) {
        pm::DiscardLastError();
        q.Close();
        return SetErrorText("Error loading database selection dialog.");
    }
    pm::SetWindowText(dlg, "Select Table to Attach");
    pm::SetDlgItemText(dlg, DID_TABLESELECT_LABEL, "~Table");
    while (rc == 0) {
        KVSTRING f[2];
        if ((rc = Columns(q, f, 2))) break;
        // AttachFromCatalog splits this text again at its dot. The list sorts the items, so an
        // index in it says nothing about the row and the choice is read back as text.
        std::string item = std::string(f[0].Str()) + "." + f[1].Str();
        pm::SendDlgItemMsg(dlg, DID_TABLESELECT_LIST, LM_INSERTITEM, pm::MPFromLong(LIT_SORTASCENDING),
                           pm::MPFromPtr(item.c_str()));
        rc = q.GetNext();
    }
    // The statement is closed before the user is asked, so no catalog cursor stays open while the
    // dialog waits.
    rc = CloseAfter(q, EndOk(rc));
    if (rc) {
        pm::DestroyWindow(dlg);
        return rc;
    }
    // The first item is selected beforehand, so pressing OK at once takes the first table in
    // sorted order.
    pm::SendDlgItemMsg(dlg, DID_TABLESELECT_LIST, LM_SELECTITEM, 0, TRUE);
    ULONG answer = pm::ProcessDialog(dlg);
    if (answer == DID_OK) {
        LONG index = static_cast<LONG>(
            pm::SendDlgItemMsg(dlg, DID_TABLESELECT_LIST, LM_QUERYSELECTION, pm::MPFromLong(LIT_FIRST)));
        // 64 characters of UTF-8.
        char text[64 * 4 + 1] = "";
        if (index != LIT_NONE)
            pm::SendDlgItemMsg(dlg, DID_TABLESELECT_LIST, LM_QUERYITEMTEXT,
                               pm::MPFromShorts(static_cast<int>(index), sizeof text), pm::MPFromPtr(text));
        rc = chosen.Str(text);
    }
    pm::DestroyWindow(dlg);
    return rc;
}

// Names the definition (the name dialog in its attach mode) and stores it.
long NameAndStore(KVDATABASE* db, KVTABLE* t) {
    // The dialog edits a copy, so a cancelled or failed one leaves the definition's name as it
    // was. Cancelling comes back as ERR_CANCELED and nothing is stored. The definition stays the
    // caller's to delete.
    KVSTRING name(t->name.Str());
    long button = 0;
    if (long rc = db->AskObjectName(OBJECT_TABLE, NAME_MODE_ATTACH, DLG_OBJECTNAME, name, &button)) return rc;
    if (button != MBID_OK) return KV_SETERROR(ERR_CANCELED);
    if (long rc = t->name.Str(name.Str())) return rc;
    return t->Store();
}

long AttachFromCatalog(KVDATABASE* db, DataSourceKind kind) {
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    STATEMENT q;
    // This connection serves the table list only; ReadAttachedTable makes its own for the
    // definition.
    if (long rc = q.db.Connect(kind == DATASOURCE_DB2 ? "DSN=QEDBM;" : "DSN=QEOR;")) return rc;
    std::string list = kind == DATASOURCE_DB2
                           ? std::string("SELECT CREATOR, NAME FROM ") + KVDBMGR::Current()->GetSystemSchema() +
                                 ".SYSTABLES WHERE TYPE='T'"
                           : std::string("SELECT OWNER, TABLE_NAME FROM ALL_TABLES");
    KVSTRING chosen;
    if (long rc = ChooseTable(q.db, list.c_str(), chosen)) return rc;
    // Leaving the list without OK is no error, so the operation ends with 0 and changes nothing.
    if (chosen.IsNull()) return 0;
    std::string text = chosen.Str();
    // "SALES.ORDERS" gives the owner SALES and the table ORDERS. Only the first dot divides, and a
    // text without one is all table with an empty owner.
    size_t dot = text.find('.');
    std::string owner = dot == std::string::npos ? "" : text.substr(0, dot);
    std::string table = dot == std::string::npos ? text : text.substr(dot + 1);
    KVTABLE* t = nullptr;
    long rc = ReadAttachedTable(db, kind, owner.c_str(), table.c_str(), table.c_str(), &t);
    if (rc == 0) rc = NameAndStore(db, t);
    // The definition is deleted after success as well as failure, and the error is kept across
    // that. After a failed read t is still null and the delete does nothing.
    KVSAVEDERROR saved;
    delete t;
    saved.Restore();
    return rc;
}

} // namespace

// ---------------------------------------------------------------------------
// The attach operations
// ---------------------------------------------------------------------------

long ReadAttachedTable(KVDATABASE* db, DataSourceKind kind, const char* owner, const char* table,
                       const char* name, KVTABLE** out) {
    *out = nullptr;
    // out stays null until the whole definition has been read, so a caller never sees half of one;
    // after success the caller owns it. Each step below runs only while rc is 0, so the first
    // failure falls through to the cleanup at the end.
    KVTABLE* t = nullptr;
    if (long rc = NewTable(db, name, &t)) return rc;
    STATEMENT q;
    long rc = 0;
    if (kind == DATASOURCE_DBASE) {
        // The definition keeps the path without its extension, but ReadDBaseColumns gets the full
        // path the user chose. No keys are read for dBASE.
        rc = t->physicalName.Str(WithoutExtension(table).c_str());
        if (rc == 0) rc = t->dataSource.Str("DSN=QEDBF;");
        if (rc == 0) rc = q.db.Connect("DSN=QEDBF");
        if (rc == 0) rc = ReadDBaseColumns(q.db, t, table);
    } else {
        std::string physical = *owner ? std::string(owner) + "." + table : std::string(table);
        rc = t->physicalName.Str(physical.c_str());
        if (rc == 0) rc = t->dataSource.Str(kind == DATASOURCE_DB2 ? "DSN=QEDBM;" : "DSN=QEOR;");
        if (rc == 0) rc = q.db.Connect(t->dataSource.Str());
        // Filled only after Connect, because Literal needs the connection. After a failure they
        // stay empty, but then none of the reads that use them run.
        std::string tableLit, ownerLit;
        if (rc == 0) rc = Literal(q.db, table, tableLit);
        if (rc == 0) rc = Literal(q.db, owner, ownerLit);
        if (kind == DATASOURCE_DB2) {
            std::string where = "TBNAME=" + tableLit + " AND TBCREATOR=" + ownerLit;
            if (rc == 0) rc = ReadDB2Columns(q.db, t, where);
            if (rc == 0) rc = ReadDB2Keys(q.db, t, where);
        } else {
            if (rc == 0) rc = ReadOracleColumns(q.db, t, tableLit, ownerLit);
            if (rc == 0) rc = ReadOracleKeys(q.db, t, tableLit, ownerLit);
        }
    }
    // Columns and keys added before the failure go with the definition, and the error that caused
    // it is put back after the delete.
    if (rc) {
        KVSAVEDERROR saved;
        delete t;
        saved.Restore();
        return rc;
    }
    *out = t;
    return 0;
}

long AttachTable(KVDATABASE* db) {
    KVDBMGR* mgr = KVDBMGR::Current();
    if (!mgr) return SetErrorText("The database library is not started.");
    DataSourceKind kind = DATASOURCE_DBASE;
    // Cancelling the choice of source is turned into 0 with the error cleared. Cancelling the name
    // dialog later is not: that ERR_CANCELED reaches the caller.
    if (long rc = mgr->SelectDataSource(kind)) {
        if (rc != ERR_CANCELED) return rc;
        ClearError();
        return 0;
    }
    if (kind == DATASOURCE_ORACLE) return AttachOracleTable(db);
    if (kind == DATASOURCE_DB2) return AttachDB2Table(db);
    return AttachDBaseTable(db);
}

long AttachDB2Table(KVDATABASE* db) { return AttachFromCatalog(db, DATASOURCE_DB2); }
long AttachOracleTable(KVDATABASE* db) { return AttachFromCatalog(db, DATASOURCE_ORACLE); }

long AttachDBaseTable(KVDATABASE* db) {
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    FILEDLG fd;
    fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    fd.title = "Select Table to Attach";
    fd.fullFile = "*.DBF";
    // A false result means that the dialog could not be shown. What the user answered is in
    // lReturn, and anything but OK ends the operation with 0.
    if (!pm::FileDlg(HWND_DESKTOP, MainClient(), &fd)) {
        pm::DiscardLastError();
        return SetErrorText("Error opening file dialog.");
    }
    if (fd.lReturn != DID_OK) return 0;
    // The object is named after the file, cut at its first '.'.
    std::string file = fd.fullFile.substr(fd.fullFile.find_last_of("/\\") + 1);
    // "ORDERS.OLD.DBF" is offered as ORDERS, although its physical name keeps "ORDERS.OLD".
    std::string name = file.substr(0, file.find('.'));
    KVTABLE* t = nullptr;
    long rc = ReadAttachedTable(db, DATASOURCE_DBASE, "", fd.fullFile.c_str(), name.c_str(), &t);
    if (rc == 0) rc = NameAndStore(db, t);
    KVSAVEDERROR saved;
    delete t;
    saved.Restore();
    return rc;
}
