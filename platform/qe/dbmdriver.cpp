// The DB2/2 driver: its types, catalog and SQLCODEs.  Layer: platform/qe.
#include "platform/qe/dbmdriver.h"

#include <cstdio>

#include "platform/qe/srvdriver.h"
#include "platform/qe/qevalue.h"

namespace qe {

namespace {

using srv::ColumnDecl;
using srv::Err;

// Describes DB2/2 to the shared server driver: names and limits, key rules, catalog, column types
// and error texts. MapType turns a column as written in CREATE TABLE into a ColumnDecl, or refuses
// it with Err::BadType. Catalog presents the system tables as SELECTs over the engine's qe_
// tables, and Messages pairs Err values with SQLCODEs and texts. MakeDbmDriver hands the whole
// description to srv::MakeServerDriver, which makes the Driver from it.
constexpr int kTextCodepage = 1208;  // UTF-8
constexpr int kGraphicCodepage = 1200;  // UTF-16
// Must stay within 32767, because SYSCOLUMNS declares its LENGTH column as SMALLINT.
constexpr long kLongVarcharLength = 32700;
constexpr long kLongVargraphicLength = 16350;

// Has no data members and only const methods, so its answers depend on the arguments alone.
class Db2Server : public srv::Server {
public:
    const char* Name() const override { return "QEDBM"; }
    const char* DatabaseKey() const override { return "DB"; }
    const char* DefaultDatabaseKey() const override { return "Database"; }
    const char* DefaultDatabase() const override { return "SAMPLE"; }
    const char* DataDirectory() const override { return "db2"; }
    // The catalog declares its name columns as VARCHAR 18 to match, so a new limit has to be
    // carried over there as well.
    size_t NameLimit() const override { return 18; }
    // The catalog's owner follows the schema passed in, whereas the Oracle server ignores that
    // argument and answers SYS.
    std::string CatalogOwner(const std::string& schema) const override { return schema; }
    std::vector<srv::CatalogObject> Catalog(const std::string& owner) const override;
    bool MapType(const ColumnDef& column, ColumnDecl* decl, Failure* failure) const override;
    bool KeyColumnsMustBeNotNull() const override { return true; }
    bool KeepsDescending() const override { return true; }
    bool RefusesSameKeyColumns() const override { return false; }
    // Pads the number to 15 digits: 42 gives SQL000000000000042, which is 3 + 15 = 18 characters
    // and so exactly fills NameLimit. A longer prefix or wider padding would break that limit.
    std::string GeneratedKeyName(long n) const override {
        char name[24];
        std::snprintf(name, sizeof name, "SQL%015ld", n);
        return name;
    }
    const std::vector<srv::Message>& Messages() const override;
};

std::vector<srv::CatalogObject> Db2Server::Catalog(const std::string& owner) const {
    return {
        {owner, "SYSTABLES",
         "SELECT name AS NAME, owner AS CREATOR, 'T' AS TYPE, (SELECT count(*) FROM temp.qe_all_columns c"
         " WHERE c.owner = t.owner AND c.tname = t.name) AS COLCOUNT, remarks AS REMARKS FROM temp.qe_all_tables t",
         false, true,
         {{"NAME", "VARCHAR", 18, false},
          {"CREATOR", "CHAR", 8, false},
          {"TYPE", "CHAR", 1, false},
          {"COLCOUNT", "SMALLINT", 0, false},
          {"REMARKS", "VARCHAR", 254, true}}},
        {owner, "SYSCOLUMNS",
         "SELECT name AS NAME, tname AS TBNAME, owner AS TBCREATOR, colno AS COLNO, type AS COLTYPE, length AS LENGTH,"
         " scale AS SCALE, nulls AS NULLS, codepage AS CODEPAGE, remarks AS REMARKS FROM temp.qe_all_columns",
         false, true,
         {{"NAME", "VARCHAR", 18, false},
          {"TBNAME", "VARCHAR", 18, false},
          {"TBCREATOR", "CHAR", 8, false},
          {"COLNO", "SMALLINT", 0, false},
          {"COLTYPE", "CHAR", 8, false},
          {"LENGTH", "SMALLINT", 0, false},
          {"SCALE", "SMALLINT", 0, false},
          {"NULLS", "CHAR", 1, false},
          {"CODEPAGE", "SMALLINT", 0, false},
          {"REMARKS", "VARCHAR", 254, true}}},
        {owner, "SYSINDEXES",
         "SELECT name AS NAME, owner AS CREATOR, tbname AS TBNAME, tbowner AS TBCREATOR, colnames AS COLNAMES,"
         " (SELECT count(*) FROM main.qe_keycols k WHERE k.owner = i.owner AND k.iname = i.name) AS COLCOUNT,"
         " uniquerule AS UNIQUERULE FROM main.qe_indexes i",
         false, true,
         {{"NAME", "VARCHAR", 18, false},
          {"CREATOR", "CHAR", 8, false},
          {"TBNAME", "VARCHAR", 18, false},
          {"TBCREATOR", "CHAR", 8, false},
          {"COLNAMES", "VARCHAR", 320, false},
          {"COLCOUNT", "SMALLINT", 0, false},
          {"UNIQUERULE", "CHAR", 1, false}}},
    };
}

bool Db2Server::MapType(const ColumnDef& c, ColumnDecl* decl, Failure* failure) const {
    // A copy, since the bit-data suffix is cut off it for the comparisons below, while the error
    // message still shows c.type as written.
    std::string t = c.type;
    const std::string bitData = " FOR BIT DATA";
    // The size must be greater than the suffix, not equal, so that a type name is left in front of
    // it. VARCHAR FOR BIT DATA has 20 characters, the suffix 13, and the resize leaves the 7 of
    // VARCHAR. The match is exact in case and blanks.
    bool bit = t.size() > bitData.size() && t.compare(t.size() - bitData.size(), bitData.size(), bitData) == 0;
    if (bit) t.resize(t.size() - bitData.size());
    // A negative precision or scale means that none was written; the branches below either put in
    // a default or refuse the type.
    int p = c.precision, s = c.scale;
    bool ok = true;
    // Shared by the character and graphic types. It assigns ok rather than adding to it, so a
    // branch with further conditions must test them after the call. A missing length arrives as -1
    // and fails the lower bound, unless the branch has replaced it. Bit data turns the same
    // declaration into bytes: codepage 0, binary type code and binary store, whatever store was
    // asked for.
    auto text = [&](const char* coltype, long length, long limit, ColumnDecl::Store store) {
        ok = length >= 1 && length <= limit && s < 0;
        decl->type = coltype;
        decl->length = length;
        decl->maxLength = length;
        decl->scale = 0;
        decl->codepage = bit ? 0 : kTextCodepage;
        decl->typeCode = bit ? QE_TYPE_BINARY : QE_TYPE_TEXT;
        decl->store = bit ? ColumnDecl::Store::Binary : store;
    };
    // Takes types of fixed size only, so a written precision is refused: INTEGER passes,
    // INTEGER(5) does not. The codepage is not set here and stays as the caller had it.
    auto number = [&](const char* coltype, long length, int code) {
        ok = p < 0 && !bit;
        decl->type = coltype;
        decl->length = length;
        decl->scale = 0;
        decl->typeCode = code;
        decl->store = ColumnDecl::Store::Number;
    };
    auto datetime = [&](const char* coltype, long length) {
        ok = p < 0 && !bit;
        decl->type = coltype;
        decl->length = length;
        decl->scale = 0;
        decl->typeCode = QE_TYPE_DATETIME;
        decl->store = ColumnDecl::Store::DateTime;
    };
    if (t == "CHAR" || t == "CHARACTER") {
        // CHAR without a length means CHAR(1), while VARCHAR below has no default and is refused
        // without one.
        text("CHAR", p < 0 ? 1 : p, 254, ColumnDecl::Store::PaddedText);
    } else if (t == "VARCHAR") {
        text("VARCHAR", p, 4000, ColumnDecl::Store::PaddedText);
    } else if (t == "LONG VARCHAR") {
        text("LONGVAR", kLongVarcharLength, kLongVarcharLength, ColumnDecl::Store::Text);
        // The length passed to text() is a constant, so a length written by the user has to be
        // caught here.
        ok = ok && p < 0;
        // Has to follow text(), which has just set the plain text code; bit data keeps the binary
        // one.
        decl->typeCode = bit ? QE_TYPE_BINARY : QE_TYPE_LONG_TEXT;
        decl->isLong = true;
    } else if (t == "GRAPHIC" || t == "VARGRAPHIC") {
        // Only GRAPHIC defaults to length 1. VARGRAPHIC without a length passes -1 on and is
        // refused by text().
        text(t == "GRAPHIC" ? "GRAPHIC" : "VARGRAPH", t == "GRAPHIC" && p < 0 ? 1 : p, t == "GRAPHIC" ? 127 : 2000,
             ColumnDecl::Store::PaddedText);
        // FOR BIT DATA is accepted for the character types but not for the graphic ones.
        ok = ok && !bit;
        // Replaces the UTF-8 codepage that text() has set.
        decl->codepage = kGraphicCodepage;
    } else if (t == "LONG VARGRAPHIC") {
        text("LONGVARG", kLongVargraphicLength, kLongVargraphicLength, ColumnDecl::Store::Text);
        ok = ok && !bit && p < 0;
        decl->codepage = kGraphicCodepage;
        decl->typeCode = QE_TYPE_LONG_TEXT;
        decl->isLong = true;
    } else if (t == "DECIMAL" || t == "DEC" || t == "NUMERIC") {
        // DECIMAL alone becomes (5,0) and DECIMAL(9) becomes (9,0).
        int precision = p < 0 ? 5 : p, scale = s < 0 ? 0 : s;
        // The scale may equal the precision but not exceed it: DECIMAL(5,5) passes, DECIMAL(3,5)
        // is refused.
        ok = !bit && precision >= 1 && precision <= 31 && scale <= precision;
        decl->type = "DECIMAL";
        decl->length = precision;
        decl->scale = scale;
        decl->typeCode = QE_TYPE_DECIMAL;
        decl->store = ColumnDecl::Store::Number;
        decl->exactDigits = precision;
    } else if (t == "INTEGER" || t == "INT") {
        // Whole numbers carry the decimal type code, and only the floating types below carry
        // QE_TYPE_NUMBER.
        number("INTEGER", 4, QE_TYPE_DECIMAL);
    } else if (t == "SMALLINT") {
        number("SMALLINT", 2, QE_TYPE_DECIMAL);
    } else if (t == "FLOAT" || t == "DOUBLE" || t == "DOUBLE PRECISION" || t == "REAL") {
        // All four spellings are reported as FLOAT, so the length alone tells REAL (4) from the
        // others (8).
        number("FLOAT", t == "REAL" ? 4 : 8, QE_TYPE_NUMBER);
    } else if (t == "DATE") {
        datetime("DATE", 4);
    } else if (t == "TIME") {
        datetime("TIME", 3);
    } else if (t == "TIMESTAMP") {
        datetime("TIMESTMP", 10);
    } else {
        ok = false;
    }
    // On refusal decl may already be partly filled, so callers must go by the return value. The
    // failure is written only in this case.
    if (!ok) *failure = Error(Err::BadType, c.type, c.name);
    return ok;
}

const std::vector<srv::Message>& Db2Server::Messages() const {
    // Built once, on the first call, and returned by reference afterwards. The code in each row is
    // the negated number of its text, as -206 goes with SQL0206N. Two pairs of errors share a
    // code: NameExists with SameKeyColumns, and NullableKeyColumn with NullsInKey. A caller that
    // sees only the SQLCODE cannot tell these apart.
    static const std::vector<srv::Message> messages = {
        {Err::NoDatabase, -1013, "SQL1013N The database alias name or database name \"%1\" could not be found (%2)."},
        {Err::BadUser, -1403, "SQL1403N The username and/or password supplied is incorrect (user \"%1\")."},
        {Err::UndefinedTable, DBM_SQLCODE_UNDEFINED_NAME, "SQL0204N \"%1\" is an undefined name.  SQLSTATE=42704"},
        {Err::UndefinedColumn, -206,
         "SQL0206N \"%1\" is not a column of an inserted table, updated table, or any table identified in a FROM "
         "clause.  SQLSTATE=42703"},
        {Err::KeyColumnMissing, -205, "SQL0205N Column \"%1\" is not a column of table \"%2\".  SQLSTATE=42703"},
        {Err::NameExists, -601,
         "SQL0601N The name of the object to be created is identical to the existing name \"%1\".  SQLSTATE=42710"},
        {Err::NameTooLong, -107, "SQL0107N The name \"%1\" is too long.  The maximum length is \"%2\".  SQLSTATE=42622"},
        {Err::DuplicateColumn, -612, "SQL0612N \"%1\" is a duplicate name.  SQLSTATE=42711"},
        {Err::BadType, -604, "SQL0604N The data type \"%1\" of column \"%2\" is not valid.  SQLSTATE=42611"},
        {Err::SystemObject, -607, "SQL0607N \"%1\" is not defined for system objects.  SQLSTATE=42832"},
        {Err::DuplicateKey, DBM_SQLCODE_DUPLICATE_KEY,
         "SQL0803N One or more values in the INSERT statement or UPDATE statement are not valid because they would "
         "produce duplicate rows for a table with a primary key, unique constraint, or unique index (\"%1\").  "
         "SQLSTATE=23505"},
        {Err::NullValue, DBM_SQLCODE_NULL_VALUE,
         "SQL0407N Assignment of a NULL value to a NOT NULL column \"%1\" is not allowed.  SQLSTATE=23502"},
        {Err::ValueTooLong, -302, "SQL0302N The value of a host variable or literal is too long for the column \"%1\".  "
                                  "SQLSTATE=22001"},
        {Err::BadNumber, -420, "SQL0420N Invalid character found in a character string for the numeric column \"%1\".  "
                               "SQLSTATE=22018"},
        {Err::NumberTooWide, -406, "SQL0406N A numeric value is out of range for the column \"%1\".  SQLSTATE=22003"},
        {Err::BadDatetime, -180, "SQL0180N The syntax of the string representation of a datetime value for the column "
                                 "\"%1\" is incorrect.  SQLSTATE=22007"},
        {Err::BadHex, -408, "SQL0408N A value is not compatible with the data type of its assignment target.  Target "
                            "name is \"%1\".  SQLSTATE=42821"},
        {Err::PrimaryKeyExists, -624, "SQL0624N Table \"%1\" already has a PRIMARY key.  SQLSTATE=42889"},
        {Err::NullableKeyColumn, DBM_SQLCODE_NULLABLE_KEY,
         "SQL0542N \"%1\" cannot be a column of a primary key or unique key because it can contain null values.  "
         "SQLSTATE=42831"},
        {Err::NullsInKey, DBM_SQLCODE_NULLABLE_KEY,
         "SQL0542N \"%1\" cannot be a column of a primary key or unique key because it can contain null values.  "
         "SQLSTATE=42831"},
        {Err::DuplicateRows, -603,
         "SQL0603N A unique index cannot be created because the table contains rows which are duplicates with respect "
         "to the values of the identified columns (\"%1\").  SQLSTATE=23515"},
        {Err::LongColumnInKey, -350,
         "SQL0350N LONG VARCHAR or LONG VARGRAPHIC column \"%1\" cannot be used in an index, a key, or a constraint.  "
         "SQLSTATE=42962"},
        {Err::SameKeyColumns, -601,
         "SQL0601N The name of the object to be created is identical to the existing name \"%1\".  SQLSTATE=42710"},
        {Err::Locked, -913, "SQL0913N Unsuccessful execution caused by deadlock or timeout.  SQLSTATE=57033"},
    };
    return messages;
}

} // namespace

std::unique_ptr<Driver> MakeDbmDriver() { return srv::MakeServerDriver(std::make_unique<Db2Server>()); }

} // namespace qe
