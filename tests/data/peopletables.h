// The People tables of the cursor tests: one table of ID, Name and City on
// each data-source kind (PeopleA dBASE, PeopleB DB2/2 with a unique key,
// PeopleC Oracle7), entered in a stand-in catalog, and their contents read
// back through a fresh query.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db.h"
#include "data/query.h"
#include "tests/data/queryfixture.h"

namespace tbytest {

// Creates the three tables holding rows ("1, 'Ada', 'Boston'", ...); the
// dBASE one at dbfPath.  The caller answers the two logins.
inline void MakePeopleTables(StandInCatalog& catalog, const std::string& dbfPath,
                             const std::vector<const char*>& rows) {
    const char* kinds[] = {"DSN=QEDBF;", "DSN=QEDBM;", "DSN=QEOR;"};
    const std::string names[] = {dbfPath, "CLERK.PEOPLE", "CLERK.PEOPLE"};
    const char* numeric[] = {"NUMERIC(6,0)", "DECIMAL(6,0)", "NUMBER(6,0)"};
    for (int k = 0; k < 3; ++k) {
        KVDB db;
        ASSERT_EQ(0, db.Connect(kinds[k])) << GetErrorText();
        ASSERT_EQ(0, db.Execute(("CREATE TABLE " + names[k] + " (ID " + numeric[k] +
                                 ", NAME CHAR(20), CITY CHAR(20))").c_str()))
            << GetErrorText();
        for (const char* row : rows)
            ASSERT_EQ(0, db.Execute(("INSERT INTO " + names[k] + " (ID, NAME, CITY) VALUES (" + row + ")").c_str()))
                << GetErrorText();
        db.Disconnect();
        catalog.tables.push_back({std::string("People") + char('A' + k), names[k], kinds[k],
                                  {{"ID", "ID", 2, 32}, {"Name", "NAME", 1, 20}, {"City", "CITY", 1, 20}},
                                  // DB2/2 identifies rows by a unique key only.
                                  k == 1 ? std::vector<long>{0} : std::vector<long>{}});
    }
}

// "id:name:city" for every record of a fresh query, in ID order.
inline std::vector<std::string> PeopleContents(const std::string& table) {
    std::vector<std::string> out;
    KVQUERY* q = nullptr;
    const std::string sql = "SELECT ID, Name, City FROM " + table + " ORDER BY ID";
    EXPECT_EQ(0, KVQUERY::Create(&q, "Q", sql.c_str(), nullptr)) << sql << "\n" << GetErrorText();
    if (q && q->Open(0) == 0) {
        while (q->MoveNext() == 0) {
            KVSTRING id, name, city;
            q->GetColumnValue("ID", id);
            q->GetColumnValue("Name", name);
            q->GetColumnValue("City", city);
            out.push_back(std::string(id.Str()) + ":" + name.Str() + ":" + city.Str());
        }
    }
    ClearError();
    delete q;
    return out;
}

} // namespace tbytest
