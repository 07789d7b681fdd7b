// The data sources' settings: where ODBC.INI is, the values of its sections
// (one section per data source, named as DSN= names it), and where the local
// server data sources keep their database files when ODBC.INI says nothing.
// Layer: platform/qe; calls platform/os (profiles, the environment).
//
// ODBC.INI keys the library reads:
//   [QEDBM] Sysibm=     the schema of the DB2/2 system catalog (SYSIBM)
//   [QEDBM] Directory=  where the DB2/2 databases are (one file a database)
//   [QEDBM] Database=   the database when DB= is empty (SAMPLE)
//   [QEOR]  Directory=  where the Oracle7 databases are
//   [QEOR]  Server=     the database when SRVR= is empty (ORCL)
// A relative Directory= counts from the directory of ODBC.INI.
#pragma once

#include <string>

namespace qe {

// ODBC.INI in the directory of the file that $USER_INI names (its text cut
// after the last '/' or '\', to nothing when it has neither); without
// USER_INI, $XDG_CONFIG_HOME/tabulyst/ODBC.INI, else
// ~/.config/tabulyst/ODBC.INI.
std::string OdbcIniPath();

// The value of app/key in ODBC.INI; false (value emptied) when the file or
// the key is missing.
bool OdbcIniValue(const std::string& app, const std::string& key, std::string* value);

// Where a data source keeps its files when ODBC.INI names no directory:
// $XDG_DATA_HOME/tabulyst/<name>, else ~/.local/share/tabulyst/<name>.
std::string DefaultDataDirectory(const std::string& name);

} // namespace qe
