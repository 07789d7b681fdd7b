// The sample application: SAMPLE.TBY with table definitions over three
// small dBASE tables (customers, products, orders) that it makes with rows
// through the database library, two queries over them and the macro Tour
// (a question and a loop).  Layer: shell;
// calls foundation, platform/qe and platform/os.
//
// The program started without an application file opens it, made in the
// user's data directory the first time (SampleDirectory); the
// tabulyst-sample tool makes it anywhere.  Each table definition
// names the directory of its file in its data source ("DSN=QEDBF;DB=dir;"),
// as the installer's sample does.
#pragma once

#include "foundation/datatype.h"

// The file name of the sample application in its directory.
constexpr const char* SAMPLE_FILE_NAME = "SAMPLE.TBY";

// Makes the sample application in directory (made when missing) unless its
// SAMPLE.TBY is there already, and gives the path of SAMPLE.TBY.  A dBASE
// table of a sample table's name in directory is never replaced: the sample
// is then refused.  A run that fails removes what it made (SAMPLE.TBY and
// the tables).
long CreateSampleApplication(const char* directory, KVSTRING& path);
// The sample's objects of kinds whose modules live above the shell (forms
// and reports): the program installs the function that adds them to the
// new application file (null: none), which runs after the tables and
// queries are stored; its failure fails the sample.
class KVDATABASE;
using SAMPLEOBJECTMAKER = long (*)(KVDATABASE* db);
void SetSampleObjectMaker(SAMPLEOBJECTMAKER maker);

// The directory of the user's sample application: TBY_SAMPLE_DIR when it is
// set, else "tabulyst/sample" under XDG_DATA_HOME, else under
// $HOME/.local/share.  Fails with a message when none of them is set.
long SampleDirectory(KVSTRING& out);
