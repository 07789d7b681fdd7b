// The DB2/2 driver (data-source name QEDBM): a DB2/2 database served from an
// SQLite file (srvdriver.h tells how).  Layer: platform/qe.
//
// Connect string: DSN=QEDBM;DB=database;UID=user;PWD=password;
// Tables are OWNER.NAME; a name without owner is the user's.  USER is the
// user id.  Names are at most 18 characters.
//
// The system catalog, under the schema of ODBC.INI's [QEDBM] Sysibm= (SYSIBM):
//   SYSTABLES   NAME, CREATOR, TYPE ('T'), COLCOUNT, REMARKS; the catalog's
//               own tables are listed too
//   SYSCOLUMNS  NAME, TBNAME, TBCREATOR, COLNO (from 0), COLTYPE, LENGTH,
//               SCALE, NULLS ('Y', 'N'), CODEPAGE (0 for bit data and
//               non-text columns, 1208 for text), REMARKS
//   SYSINDEXES  NAME, CREATOR, TBNAME, TBCREATOR, COLNAMES ("+A-B"),
//               COLCOUNT, UNIQUERULE ('P' primary key, 'U' unique, 'D'
//               duplicates allowed)
//
// Types of CREATE TABLE (COLTYPE, LENGTH): CHAR(n) / CHARACTER(n) (CHAR, n,
// 1 to 254), VARCHAR(n) (VARCHAR, n, to 4000), LONG VARCHAR (LONGVAR,
// 32700), each of them FOR BIT DATA for bytes (CODEPAGE 0); GRAPHIC(n),
// VARGRAPHIC(n), LONG VARGRAPHIC (GRAPHIC, VARGRAPH, LONGVARG); DECIMAL(p,s)
// / DEC / NUMERIC (DECIMAL, p; default 5,0); INTEGER / INT (INTEGER, 4);
// SMALLINT (2); FLOAT / DOUBLE / REAL (FLOAT, 8); DATE (4), TIME (3),
// TIMESTAMP (TIMESTMP, 10).
//
// Keys: CREATE [UNIQUE] INDEX k ON t (a [DESC], ...); ALTER TABLE t [ADD]
// PRIMARY KEY (a, ...) (the key's index is named SQL followed by 15 digits);
// ALTER TABLE t ADD CONSTRAINT k PRIMARY KEY | UNIQUE (a, ...).  The columns
// of a primary or unique key must be NOT NULL.
//
// Native codes are the SQLCODEs DB2/2 gives (dbmdriver.cpp lists them all).
#pragma once

#include <memory>

#include "platform/qe/qedriver.h"

namespace qe {

constexpr long DBM_SQLCODE_UNDEFINED_NAME = -204;  // no such table
constexpr long DBM_SQLCODE_DUPLICATE_KEY = -803;   // a write breaks a unique index or key
constexpr long DBM_SQLCODE_NULL_VALUE = -407;      // NULL into a NOT NULL column
constexpr long DBM_SQLCODE_NULLABLE_KEY = -542;    // a key column that may be NULL

std::unique_ptr<Driver> MakeDbmDriver();

} // namespace qe
