// A stand-in catalog of table definitions for the query model's tests: three
// dBASE tables behind attached paths (which hold blanks and dots), a table
// whose name is a reserved word, a DB2/2 table with a unique key and an
// Oracle7 table, plus stored queries given as SQL text.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/query.h"
#include "foundation/errors.h"

namespace tbytest {

struct StandInColumn {
    const char* name;
    const char* physical;
    long type;
    long length;
};

// uniqueKey holds zero-based positions into columns. Accounts has {1}, which is AccountNo, its
// second column. LoadTable passes these positions on unchanged, so reordering the columns means
// changing the key too.
struct StandInTable {
    std::string name, physical, dataSource;
    std::vector<StandInColumn> columns;
    std::vector<long> uniqueKey;   // column positions of a unique key, if any
};

class StandInCatalog : public KVQUERYCATALOG {
public:
    StandInCatalog() {
        const std::string dir = "/srv/app data/v1.2/";
        tables = {
            {"Customers", dir + "CUSTOMER", "DSN=QEDBF;",
             {{"CustomerID", "CUSTID", 2, 32}, {"Name", "NAME", 1, 30}, {"City", "CITY", 1, 20}}, {}},
            {"Orders", dir + "ORDERS", "DSN=QEDBF;",
             {{"OrderID", "ORDERID", 2, 32}, {"CustomerID", "CUSTID", 2, 32}, {"Amount", "AMT", 2, 32},
              {"OrderDate", "ODATE", 3, 32}},
             {}},
            {"Order Lines", dir + "LINES", "DSN=QEDBF;", {{"OrderID", "ORDERID", 2, 32}, {"Qty", "QTY", 2, 32}}, {}},
            {"Group", dir + "GROUP1", "DSN=QEDBF;", {{"Order", "ORD", 1, 10}}, {}},
            {"Accounts", "CLERK.ACCOUNTS", "DSN=QEDBM;",
             {{"Owner", "OWNER", 1, 20}, {"AccountNo", "ACCTNO", 2, 32}, {"Balance", "BAL", 2, 32}},
             {1}},
            {"Stock", "CLERK.STOCK", "DSN=QEOR;", {{"Item", "ITEM", 1, 20}, {"OnHand", "ONHAND", 2, 32}}, {}},
            {"Owners", "CLERK.OWNERS", "DSN=QEDBM;", {{"OwnerID", "OWNERID", 2, 32}, {"Name", "NAME", 1, 20}}, {0}},
            {"Holdings", "CLERK.HOLDINGS", "DSN=QEDBM;",
             {{"HoldingID", "HOLDID", 2, 32}, {"OwnerID", "OWNERID", 2, 32}, {"Amount", "AMT", 2, 32},
              {"Note", "NOTE", 1, 20}},
             {0}},
            {"Ledger", "CLERK.LEDGER", "DSN=QEDBM;", {{"Entry", "ENTRY", 1, 20}}, {}},
        };
    }
    // The first table whose name matches without regard to case wins, so "customers" finds
    // Customers. On a miss out is left as it was, and the error text names the table asked for.
    long LoadTable(KVDATABASE*, const char* name, KVQUERYTABLEDEF& out) override {
        for (const StandInTable& t : tables) {
            if (strcasecmp(t.name.c_str(), name) != 0) continue;
            out.name.Str(t.name.c_str());
            out.physicalName.Str(t.physical.c_str());
            out.dataSource.Str(t.dataSource.c_str());
            for (const StandInColumn& c : t.columns) {
                // Each call allocates new columns and hands them to out.columns; the catalog keeps
                // no pointer to them.
                auto* col = new KVQUERYTABLECOLUMN;
                col->name.Str(c.name);
                col->physicalName.Str(c.physical);
                col->type = c.type;
                col->length = c.length;
                out.columns.Add(col);
            }
            if (!t.uniqueKey.empty()) {
                auto* key = new KVQUERYTABLEKEY;
                key->type = 1;
                // Appends each position and counts it in one step, which relies on a new key
                // starting with count 0. For Accounts this gives segments[0] = 1 and count = 1.
                for (long p : t.uniqueKey) key->segments[key->count++] = p;
                out.keys.Add(key);
            }
            return 0;
        }
        return SetErrorCodeText(200, "Table '%s' not found.", name);
    }
    // The map lookup is case-sensitive, unlike LoadTable. Each call parses the stored text afresh
    // into a new query, and out is null when the name is not found.
    long LoadQuery(KVDATABASE*, const char* name, KVQUERY*& out) override {
        out = nullptr;
        auto it = queries.find(name);
        if (it == queries.end()) return SetErrorCodeText(200, "Query '%s' not found.", name);
        return KVQUERY::Create(&out, name, it->second.c_str(), nullptr);
    }

    std::vector<StandInTable> tables;
    // Empty at first: a test adds name and SQL text pairs here before it uses a query that refers
    // to them.
    std::map<std::string, std::string> queries;
};

// Installs the stand-in catalog for the test's life.
class QueryFixture : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetQueryCatalog(&catalog_); }
    // The catalog is a member of the fixture, so the previous one must be back in place before the
    // fixture is destroyed. Clearing the error keeps a failure provoked by one test from showing
    // up in the next.
    void TearDown() override {
        SetQueryCatalog(previous_);
        ClearError();
    }

    // A query parsed from sql (ASSERTs on failure).
    KVQUERY* Parse(const std::string& sql) {
        // A failed parse is recorded but does not stop the test, so check the pointer before using
        // it. The caller deletes the query.
        KVQUERY* q = nullptr;
        long rc = KVQUERY::Create(&q, "Q", sql.c_str(), nullptr);
        EXPECT_EQ(0, rc) << sql << "\n" << GetErrorText();
        return q;
    }
    // Gives the query's SQL as GetSQL writes it back from the parsed model, which lets a test
    // compare it with the text that went in.
    std::string Stored(KVQUERY* q) {
        KVSTRING text;
        long rc = q->GetSQL(text);
        EXPECT_EQ(0, rc) << GetErrorText();
        return text.Str();
    }

    StandInCatalog catalog_;
    KVQUERYCATALOG* previous_ = nullptr;
};

} // namespace tbytest
