// The Oracle7 driver (data-source name QEOR): an Oracle7 database served from
// an SQLite file (srvdriver.h tells how).  Layer: platform/qe.
//
// Connect string: DSN=QEOR;SRVR=database;UID=user;PWD=password;
// Tables are OWNER.NAME; a name without owner is the user's, else one of the
// public names below.  USER is the user id; ROWID is a row's number, which
// stays the row's while it lives.  Names are at most 30 characters.
//
// The dictionary (owner SYS, reached without owner too):
//   DUAL             one row, DUMMY = 'X'; listed in ALL_TABLES
//   ALL_TABLES       OWNER, TABLE_NAME, TABLESPACE_NAME
//   ALL_TAB_COLUMNS  OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH,
//                    DATA_PRECISION, DATA_SCALE (NULL but for numbers),
//                    NULLABLE ('Y', 'N'), COLUMN_ID (from 1)
//   ALL_INDEXES      OWNER, INDEX_NAME, TABLE_OWNER, TABLE_NAME, TABLE_TYPE,
//                    UNIQUENESS ('UNIQUE', 'NONUNIQUE')
//   ALL_CONSTRAINTS  OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE ('P', 'U'),
//                    TABLE_NAME, STATUS; each key's index has its name
//   ALL_IND_COLUMNS  INDEX_OWNER, INDEX_NAME, TABLE_OWNER, TABLE_NAME,
//                    COLUMN_NAME, COLUMN_POSITION (from 1), COLUMN_LENGTH
//
// Types of CREATE TABLE (DATA_TYPE, DATA_LENGTH): CHAR(n) (CHAR, n, 1 to
// 255), VARCHAR2(n) / VARCHAR(n) (VARCHAR2, n, to 2000), LONG (LONG, 0),
// NUMBER[(p[,s])] (NUMBER, 22; also DECIMAL, NUMERIC, INTEGER, SMALLINT,
// FLOAT), DATE (DATE, 7; date and time), RAW(n) (RAW, n, to 255), LONG RAW
// (LONG RAW, 0).  As Oracle7 writes it, the DATA_TYPE of LONG RAW has a
// blank.
//
// Keys: CREATE [UNIQUE] INDEX k ON t (a, ...) (DESC is accepted and, as in
// Oracle7, ignored: indexes are ascending); ALTER TABLE t ADD CONSTRAINT k
// PRIMARY KEY | UNIQUE (a, ...), which makes the index k; the columns of a
// primary key become NOT NULL.  An index on the same columns as another is
// refused.
//
// Native codes are the ORA numbers.  Those that fall among the program's own
// error codes (ORA-00900 to ORA-00903) travel as the library's syntax code
// 4107 with their ORA text; of them only ORA-00902 (invalid datatype) can
// arise.
#pragma once

#include <memory>

#include "platform/qe/qedriver.h"

namespace qe {

constexpr long ORA_UNIQUE_CONSTRAINT = 1;      // ORA-00001: a write breaks a unique index or key
constexpr long ORA_NO_TABLE = 942;             // ORA-00942: table or view does not exist
constexpr long ORA_CANNOT_INSERT_NULL = 1400;  // ORA-01400: NULL into a NOT NULL column

std::unique_ptr<Driver> MakeOraDriver();

} // namespace qe
