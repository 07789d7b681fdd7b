// The Oracle7 driver: its types, dictionary and ORA codes.  Layer: platform/qe.
#include "platform/qe/oradriver.h"

#include <cstdio>

#include "platform/qe/srvdriver.h"

namespace qe {

namespace {

using srv::ColumnDecl;
using srv::Err;

// Describes Oracle7 to the shared server driver, in the same form as the DB2/2 description but
// with other answers. Catalog builds the dictionary views of SYS as SELECTs over the engine's qe_
// tables, MapType turns declared column types into ColumnDecl values or refuses them with
// Err::BadType, and Messages pairs Err values with ORA codes and texts. The class has no data
// members. MakeOraDriver passes an instance to srv::MakeServerDriver, which makes the Driver from
// it.
class OracleServer : public srv::Server {
public:
    const char* Name() const override { return "QEOR"; }
    const char* DatabaseKey() const override { return "SRVR"; }
    const char* DefaultDatabaseKey() const override { return "Server"; }
    const char* DefaultDatabase() const override { return "ORCL"; }
    const char* DataDirectory() const override { return "oracle"; }
    size_t NameLimit() const override { return 30; }
    // The configured schema is ignored, because the dictionary belongs to SYS whatever the
    // settings say.
    std::string CatalogOwner(const std::string&) const override { return "SYS"; }
    std::vector<srv::CatalogObject> Catalog(const std::string& owner) const override;
    bool MapType(const ColumnDef& column, ColumnDecl* decl, Failure* failure) const override;
    // A nullable column is not refused outright as in DB2/2. The ORA-01449 text in Messages speaks
    // instead of columns that already contain NULL values.
    bool KeyColumnsMustBeNotNull() const override { return false; }
    bool KeepsDescending() const override { return false; }
    bool RefusesSameKeyColumns() const override { return true; }
    // Six digits are a minimum, not a limit: 42 gives SYS_C000042 and 1234567 gives SYS_C1234567,
    // both well under the 30 characters of NameLimit.
    std::string GeneratedKeyName(long n) const override {
        char name[24];
        std::snprintf(name, sizeof name, "SYS_C%06ld", n);
        return name;
    }
    const std::vector<srv::Message>& Messages() const override;
};

// The engine counts columns from 0, so COLUMN_ID adds 1. ALL_INDEXES reads uniquerule, where 'D'
// is the one value shown as NONUNIQUE. ALL_CONSTRAINTS has no table of its own: it lists the rows
// of qe_indexes that have a constraint_type, so a constraint and its index share one name. In
// ALL_IND_COLUMNS the length comes from a subquery, which yields NULL if the column is not found
// in qe_columns.
std::vector<srv::CatalogObject> OracleServer::Catalog(const std::string& owner) const {
    return {
        {owner, "DUAL", "SELECT 'X' AS DUMMY", true, true, {{"DUMMY", "VARCHAR2", 1, true}}},
        {owner, "ALL_TABLES",
         "SELECT owner AS OWNER, name AS TABLE_NAME, 'USERS' AS TABLESPACE_NAME FROM temp.qe_all_tables", true, false,
         {}},
        {owner, "ALL_TAB_COLUMNS",
         "SELECT owner AS OWNER, tname AS TABLE_NAME, name AS COLUMN_NAME, type AS DATA_TYPE, length AS DATA_LENGTH,"
         " precision AS DATA_PRECISION, scale AS DATA_SCALE, nulls AS NULLABLE, colno + 1 AS COLUMN_ID"
         " FROM temp.qe_all_columns",
         true, false, {}},
        {owner, "ALL_INDEXES",
         "SELECT owner AS OWNER, name AS INDEX_NAME, tbowner AS TABLE_OWNER, tbname AS TABLE_NAME,"
         " 'TABLE' AS TABLE_TYPE, CASE uniquerule WHEN 'D' THEN 'NONUNIQUE' ELSE 'UNIQUE' END AS UNIQUENESS"
         " FROM main.qe_indexes",
         true, false, {}},
        {owner, "ALL_CONSTRAINTS",
         "SELECT tbowner AS OWNER, name AS CONSTRAINT_NAME, constraint_type AS CONSTRAINT_TYPE, tbname AS TABLE_NAME,"
         " 'ENABLED' AS STATUS FROM main.qe_indexes WHERE constraint_type IS NOT NULL",
         true, false, {}},
        {owner, "ALL_IND_COLUMNS",
         "SELECT i.owner AS INDEX_OWNER, i.name AS INDEX_NAME, i.tbowner AS TABLE_OWNER, i.tbname AS TABLE_NAME,"
         " k.name AS COLUMN_NAME, k.position AS COLUMN_POSITION, (SELECT c.length FROM main.qe_columns c"
         " WHERE c.owner = i.tbowner AND c.tname = i.tbname AND c.name = k.name) AS COLUMN_LENGTH"
         " FROM main.qe_indexes i JOIN main.qe_keycols k ON k.owner = i.owner AND k.iname = i.name",
         true, false, {}},
    };
}

bool OracleServer::MapType(const ColumnDef& c, ColumnDecl* decl, Failure* failure) const {
    // No suffix is cut off here, so a reference is enough. The comparisons are exact, so type
    // names must arrive in upper case with single blanks.
    const std::string& t = c.type;
    int p = c.precision, s = c.scale;
    bool ok = true;
    // Also used for RAW, so the type code and store are parameters instead of being derived from
    // the type. A missing length comes in as -1 and is refused.
    auto text = [&](const char* type, long length, long limit, ColumnDecl::Store store, int code) {
        ok = length >= 1 && length <= limit && s < 0;
        decl->type = type;
        decl->length = length;
        decl->maxLength = length;
        decl->typeCode = code;
        decl->store = store;
    };
    // These types have no declared length. They report 0, and LONG(10) is refused because a
    // precision was given.
    auto longType = [&](const char* type, int code, ColumnDecl::Store store) {
        ok = p < 0;
        decl->type = type;
        decl->length = 0;
        decl->typeCode = code;
        decl->store = store;
        decl->isLong = true;
    };
    // A negative precision stands for a NUMBER without limits; it is kept in decl as it is and
    // makes exactDigits 0. NUMBER(7,2) gives precision 7, scale 2 and exactDigits 7. The reported
    // length is 22 in either case.
    auto number = [&](int precision, int scale, int code) {
        // Without a precision the scale is held against 38 instead. A negative scale passes this
        // test, which the unlimited form with -1 relies on.
        ok = (precision < 0 || (precision >= 1 && precision <= 38)) && scale <= (precision < 0 ? 38 : precision);
        decl->type = "NUMBER";
        decl->length = 22;
        decl->precision = precision;
        decl->scale = scale;
        decl->typeCode = code;
        decl->store = ColumnDecl::Store::Number;
        decl->exactDigits = precision > 0 ? precision : 0;
    };
    if (t == "CHAR" || t == "CHARACTER") {
        // CHAR goes to the padded store and defaults to length 1; VARCHAR2 goes to the plain text
        // store and has no default.
        text("CHAR", p < 0 ? 1 : p, 255, ColumnDecl::Store::PaddedText, QE_TYPE_TEXT);
    } else if (t == "VARCHAR2" || t == "VARCHAR") {
        text("VARCHAR2", p, 2000, ColumnDecl::Store::Text, QE_TYPE_TEXT);
    } else if (t == "LONG" || t == "LONG VARCHAR") {
        longType("LONG", QE_TYPE_LONG_TEXT, ColumnDecl::Store::Text);
    } else if (t == "RAW") {
        text("RAW", p, 255, ColumnDecl::Store::Binary, QE_TYPE_BINARY);
    } else if (t == "LONG RAW") {
        longType("LONG RAW", QE_TYPE_BINARY, ColumnDecl::Store::Binary);
    } else if (t == "NUMBER") {
        // NUMBER passes (-1, -1) with the general number code, NUMBER(5) passes (5, 0) and
        // NUMBER(7,2) passes (7, 2), both with the decimal code.
        number(p, p < 0 ? -1 : s < 0 ? 0 : s, p < 0 ? QE_TYPE_NUMBER : QE_TYPE_DECIMAL);
    } else if (t == "DECIMAL" || t == "DEC" || t == "NUMERIC") {
        // Unlike a bare NUMBER, a bare DECIMAL is a whole number of at most 38 digits.
        number(p < 0 ? 38 : p, s < 0 ? 0 : s, QE_TYPE_DECIMAL);
    } else if (t == "INTEGER" || t == "INT" || t == "SMALLINT") {
        number(38, 0, QE_TYPE_DECIMAL);
        // number() was given a fixed 38 and cannot see what the user wrote, so INTEGER(5) has to
        // be refused here, after the call has set ok.
        ok = ok && p < 0;
    } else if (t == "FLOAT" || t == "REAL" || t == "DOUBLE PRECISION") {
        // A written precision is not looked at, so FLOAT(10) maps to the same unlimited NUMBER as
        // FLOAT.
        number(-1, -1, QE_TYPE_NUMBER);
    } else if (t == "DATE") {
        ok = p < 0;
        decl->type = "DATE";
        decl->length = 7;
        decl->typeCode = QE_TYPE_DATETIME;
        decl->store = ColumnDecl::Store::DateTime;
    } else {
        ok = false;
    }
    // As in the DB2/2 driver, only the return value tells whether decl may be used.
    if (!ok) *failure = Error(Err::BadType, c.type, c.name);
    return ok;
}

const std::vector<srv::Message>& OracleServer::Messages() const {
    // Built on the first call and then shared. The code normally equals the number in the text;
    // BadType is the exception, with the library's syntax code beside the text of ORA-00902.
    // UndefinedColumn and KeyColumnMissing share 904, and NullableKeyColumn and NullsInKey share
    // 1449, so only the text can separate the first pair and nothing the second.
    static const std::vector<srv::Message> messages = {
        {Err::NoDatabase, 12154, "ORA-12154: TNS:could not resolve service name (%1: %2)"},
        {Err::BadUser, 1017, "ORA-01017: invalid username/password; logon denied"},
        {Err::UndefinedTable, ORA_NO_TABLE, "ORA-00942: table or view does not exist (%1)"},
        {Err::UndefinedColumn, 904, "ORA-00904: invalid column name (%1)"},
        {Err::KeyColumnMissing, 904, "ORA-00904: invalid column name (%1 of %2)"},
        {Err::NameExists, 955, "ORA-00955: name is already used by an existing object (%1)"},
        {Err::NameTooLong, 972, "ORA-00972: identifier is too long (%1, at most %2 characters)"},
        {Err::DuplicateColumn, 957, "ORA-00957: duplicate column name (%1)"},
        {Err::BadType, QE_ERR_SYNTAX, "ORA-00902: invalid datatype (%1 of column %2)"},
        {Err::SystemObject, 1031, "ORA-01031: insufficient privileges (%1)"},
        {Err::DuplicateKey, ORA_UNIQUE_CONSTRAINT, "ORA-00001: unique constraint (%1) violated"},
        {Err::NullValue, ORA_CANNOT_INSERT_NULL, "ORA-01400: cannot insert NULL into (%1)"},
        {Err::ValueTooLong, 1401, "ORA-01401: inserted value too large for column (%1)"},
        {Err::BadNumber, 1722, "ORA-01722: invalid number (%1)"},
        {Err::NumberTooWide, 1438, "ORA-01438: value larger than specified precision allows for this column (%1)"},
        {Err::BadDatetime, 1861, "ORA-01861: literal does not match format string (%1)"},
        {Err::BadHex, 1465, "ORA-01465: invalid hex number (%1)"},
        {Err::PrimaryKeyExists, 2260, "ORA-02260: table can have only one primary key (%1)"},
        {Err::NullableKeyColumn, 1449, "ORA-01449: column contains NULL values; cannot alter to NOT NULL (%1)"},
        {Err::NullsInKey, 1449, "ORA-01449: column contains NULL values; cannot alter to NOT NULL (%1)"},
        {Err::DuplicateRows, 1452, "ORA-01452: cannot CREATE UNIQUE INDEX; duplicate keys found (%1)"},
        {Err::LongColumnInKey, 2327, "ORA-02327: cannot create index on expression with datatype LONG (%1)"},
        {Err::SameKeyColumns, 1408, "ORA-01408: such column list already indexed (%1)"},
        {Err::Locked, 54, "ORA-00054: resource busy and acquire with NOWAIT specified"},
    };
    return messages;
}

} // namespace

std::unique_ptr<Driver> MakeOraDriver() { return srv::MakeServerDriver(std::make_unique<OracleServer>()); }

} // namespace qe
