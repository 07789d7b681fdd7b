// The sample application.  Layer: shell; calls foundation, platform/qe
// (the tables and their rows) and platform/os (directories).
#include "shell/sample.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/os/file.h"
#include "platform/qe/qe.h"
#include "platform/qe/qedriver.h"
#include "platform/qe/qeerror.h"
#include "shell/database.h"

namespace {

// One column: its name in the application and in the dBASE file, its value
// type (1 text, 2 number, 3 date), the length a text column has, decimal
// places, the type in the CREATE TABLE statement, and a description.
struct SAMPLECOLUMN {
    const char* name;
    const char* physical;
    int type;
    int length;
    int decimals;
    const char* ddl;
    const char* description;
};

struct SAMPLETABLE {
    const char* name;
    const char* physical;
    const char* description;
    std::vector<SAMPLECOLUMN> columns;
    std::vector<const char*> rows;   // the VALUES lists, in column order
};

// A table with a column of every type the program has: text, memo (long
// text), number, date and time (CHAR(26) in a dBASE file, as the program
// makes it) and binary (hexadecimal text in a memo).
SAMPLETABLE ShipmentsTable() {
    return {"Shipments",
            "SHIPMENT",
            "Deliveries of the orders: a column of every type",
            {{"ShipmentID", "SHIPID", 2, 32, 0, "NUMERIC(6,0)", "Number of the shipment"},
             {"OrderID", "ORDERID", 2, 32, 0, "NUMERIC(6,0)", "The order shipped"},
             {"Carrier", "CARRIER", 1, 20, 0, "CHAR(20)", "Who carries it"},
             {"Weight", "WEIGHT", 2, 32, 2, "NUMERIC(19,2)", "Weight in kilograms"},
             {"Shipped", "SHIPPED", 3, 32, 0, "CHAR(26)", "Day and time it left"},
             {"Notes", "NOTES", 1, 0, 0, "MEMO", "Instructions for the carrier"},
             {"Label", "LABEL", 4, 32, 0, "MEMO", "The label's bytes"}},
            {"1, 1001, 'Swift Freight', 4.25, '1994-03-02 09:30:00.000000', 'Leave at the back door', '0A1B2C3D'",
             "2, 1004, 'Harbour Couriers', 12.80, '1994-03-16 14:05:00.000000', 'Two boxes', 'FF00FF00'",
             "3, 1007, 'Swift Freight', 7.50, '1994-04-12 08:15:00.000000', '', ''"}};
}

const std::vector<SAMPLETABLE>& Tables() {
    static const std::vector<SAMPLETABLE> tables = {
        {"Customers",
         "CUSTOMER",
         "The customers who place orders",
         {{"CustomerID", "CUSTID", 2, 32, 0, "NUMERIC(6,0)", "Number of the customer"},
          {"Name", "NAME", 1, 30, 0, "CHAR(30)", "Name of the customer"},
          {"City", "CITY", 1, 20, 0, "CHAR(20)", "City of the customer's address"},
          {"Phone", "PHONE", 1, 14, 0, "CHAR(14)", "Telephone number"}},
         {"1, 'Alder Books', 'Boston', '617-555-0101'",
          "2, 'Birchwood Crafts', 'Chicago', '312-555-0147'",
          "3, 'Cedar Office Supply', 'Boston', '617-555-0190'",
          "4, 'Dogwood Garden Centre', 'Denver', '303-555-0122'",
          "5, 'Elm Street Bakery', 'Seattle', '206-555-0175'",
          "6, 'Fir and Pine Joinery', 'Portland', '503-555-0133'"}},
        {"Products",
         "PRODUCT",
         "What the customers can order",
         {{"ProductID", "PRODID", 2, 32, 0, "NUMERIC(6,0)", "Number of the product"},
          {"Description", "DESCR", 1, 30, 0, "CHAR(30)", "What the product is"},
          {"Price", "PRICE", 2, 32, 2, "NUMERIC(9,2)", "Price of one unit"}},
         {"101, 'Ledger book, 200 pages', 12.50", "102, 'Fountain pen', 34.95", "103, 'Desk lamp', 48.00",
          "104, 'Filing box', 7.25", "105, 'Ink, blue, 50 ml', 4.80"}},
        {"Orders",
         "ORDERS",
         "Orders of the customers",
         {{"OrderID", "ORDERID", 2, 32, 0, "NUMERIC(6,0)", "Number of the order"},
          {"CustomerID", "CUSTID", 2, 32, 0, "NUMERIC(6,0)", "The customer who ordered"},
          {"ProductID", "PRODID", 2, 32, 0, "NUMERIC(6,0)", "The product ordered"},
          {"Quantity", "QTY", 2, 32, 0, "NUMERIC(5,0)", "Units ordered"},
          {"OrderDate", "ORDERDATE", 3, 32, 0, "DATE", "Day of the order"}},
         {"1001, 1, 101, 10, '1994-03-01'", "1002, 1, 102, 2, '1994-03-04'", "1003, 2, 103, 1, '1994-03-09'",
          "1004, 3, 104, 25, '1994-03-15'", "1005, 4, 105, 6, '1994-03-22'", "1006, 5, 101, 3, '1994-04-02'",
          "1007, 6, 103, 4, '1994-04-11'", "1008, 3, 102, 12, '1994-04-19'"}},
        ShipmentsTable(),
    };
    return tables;
}

struct SAMPLEQUERY {
    const char* name;
    const char* description;
    const char* sql;      // the stored form: each clause on a line of its own
    const char* layout;   // each source's box x, y, cx, cy
};

const SAMPLEQUERY kQueries[] = {
    {"Customer list", "Customers by name", "SELECT Name, City, Phone \nFROM Customers \nORDER BY Name",
     "16;16;140;110;"},
    {"Large orders", "Orders of more than five units",
     "SELECT OrderID, CustomerID, ProductID, Quantity \nFROM Orders \nWHERE Quantity > 5", "16;16;140;120;"},
    {"Units by customer", "Units and orders of each customer: a join and totals",
     "SELECT Customers.Name, Customers.City, SUM(Orders.Quantity) AS Units, COUNT(Orders.OrderID) AS OrderCount "
     "\nFROM Customers, Orders, Customers INNER JOIN Orders ON Customers.CustomerID=Orders.CustomerID "
     "\nGROUP BY Customers.Name, Customers.City",
     "16;16;140;110;196;16;140;120;"},
};

// The connect string of the dBASE tables in directory; a directory with
// ';' or '{' in its name goes in braces, so that it names no other
// directory and adds no keys.
std::string DbaseConnect(const std::string& directory) {
    return "DSN=QEDBF;DB=" + qe::ConnectValue(directory) + ";";
}

long Add(KVSTRING& record, const std::string& text) {
    KVSTRING field(text.c_str());
    return AddFieldToRec(record, field);
}

long AddAll(KVSTRING& record, std::initializer_list<std::string> fields) {
    for (const std::string& f : fields)
        if (long rc = Add(record, f)) return rc;
    return 0;
}

// The table's definition record: name, physical name, data source,
// description, reserved text, five reserved numbers, the columns (13 fields
// each) and no keys.
long TableRecord(const SAMPLETABLE& t, const std::string& dataSource, KVSTRING& record) {
    record.SetNull();
    long rc = AddAll(record, {t.name, t.physical, dataSource, t.description, "", "", "", "", "", ""});
    if (rc == 0) rc = Add(record, std::to_string(t.columns.size()));
    for (const SAMPLECOLUMN& c : t.columns) {
        if (rc == 0)
            rc = AddAll(record, {c.name, c.description, std::to_string(c.type), std::to_string(c.length),
                                 std::to_string(c.decimals), "1", c.physical, "", "", "", "", "", ""});
    }
    if (rc == 0) rc = Add(record, "0");
    return rc;
}

// The query's definition record: the thirteen fields of a select query.
long QueryRecord(const SAMPLEQUERY& q, KVSTRING& record) {
    record.SetNull();
    return AddAll(record, {q.name, "0", q.description, q.sql, "0", "0", q.layout, "", "", "", "", "", ""});
}

long LibraryFailed(const char* what) {
    return SetErrorText("Error making the sample %s.\n\n%s", what, qe::LastMessage().c_str());
}

// Drops the first `count` sample tables in directory: the ones this run
// made.  Results are not checked: what cannot be dropped stays behind.
void DropTables(const std::string& directory, size_t count) {
    if (count == 0) return;
    qe::HCONN conn = qe::Connect(DbaseConnect(directory).c_str());
    if (!conn) return;
    for (size_t i = 0; i < count && i < Tables().size(); ++i) {
        qe::HSTMT s = qe::Execute(conn, ("DROP TABLE " + std::string(Tables()[i].physical)).c_str());
        if (s) qe::EndStatement(s);
    }
    qe::Disconnect(conn);
}

// Makes the dBASE tables with their rows in directory.  A table of that
// name there already is not the sample's to replace: the making stops, and
// the tables it made go again.
long CreateTables(const std::string& directory) {
    if (qe::Start() != 0) return LibraryFailed("tables");
    qe::HCONN conn = qe::Connect(DbaseConnect(directory).c_str());
    if (!conn) return LibraryFailed("tables");
    long rc = 0;
    size_t made = 0;
    auto run = [&](const std::string& sql) {
        qe::HSTMT s = qe::Execute(conn, sql.c_str());
        if (!s) return LibraryFailed("tables");
        qe::EndStatement(s);
        return 0L;
    };
    for (const SAMPLETABLE& t : Tables()) {
        std::string create = "CREATE TABLE " + std::string(t.physical) + " (";
        std::string columns;
        for (const SAMPLECOLUMN& c : t.columns) {
            if (!columns.empty()) columns += ", ";
            columns += c.physical;
            create += std::string(c.physical) + " " + c.ddl + (&c == &t.columns.back() ? ")" : ", ");
        }
        if ((rc = run(create))) break;
        ++made;
        for (const char* row : t.rows)
            if (rc == 0) rc = run("INSERT INTO " + std::string(t.physical) + " (" + columns + ") VALUES (" + row + ")");
        if (rc) break;
    }
    qe::Disconnect(conn);
    if (rc) {
        KVSAVEDERROR saved;
        DropTables(directory, made);
        saved.Restore();
    }
    return rc;
}

SAMPLEOBJECTMAKER g_objectMaker = nullptr;

// The macro "Tour": a question whose answer chooses what follows (If, Else,
// Endif) and a loop that repeats until the user answers No (Repeat, Until).
// Its record: name, the Name and Condition columns' switches, the four
// column widths, then name, condition kind, action and comment per row.
// Message styles: 96 an information box with OK, 116 a question with Yes
// and No; the answers: 6 Yes, 7 No.
long MacroRecord(KVSTRING& record) {
    struct ROW {
        const char* kind;
        const char* action;
        const char* comment;
    };
    static const ROW rows[] = {
        {"", "Msg('Welcome to the sample application.', 'Tour', 96)", "Greets the user"},
        {"1", "Msg('Do you want to see the large orders?', 'Tour', 116) = 6", "Yes opens the query"},
        {"", "Open('Query', 'Large orders')", ""},
        {"2", "Msg('You can open them later from the Queries page.', 'Tour', 96)", ""},
        {"3", "", ""},
        {"6", "", "Repeats until the answer is No"},
        {"", "Msg('The Macros page runs this tour again with Run.', 'Tour', 96)", ""},
        {"7", "Msg('Show that again?', 'Tour', 116) = 7", ""},
    };
    record.SetNull();
    long rc = 0;
    for (const char* field : {"Tour", "0", "1", "80", "80", "320", "160"}) {
        KVSTRING text(field);
        if (rc == 0) rc = AddFieldToRec(record, text);
    }
    for (const ROW& r : rows)
        for (const char* field : {"", r.kind, r.action, r.comment}) {
            KVSTRING text(field);
            if (rc == 0) rc = AddFieldToRec(record, text);
        }
    return rc;
}

// Stores the definitions in the new application file at path.
long StoreDefinitions(const std::string& path, const std::string& directory) {
    KVDATABASE* db = nullptr;
    if (long rc = KVDATABASE::Open(&db, path.c_str())) return rc;
    const std::string dataSource = DbaseConnect(directory);
    KVSTRING record;
    KVNUMBER number;
    long rc = 0;
    for (const SAMPLETABLE& t : Tables()) {
        if (rc == 0) rc = TableRecord(t, dataSource, record);
        if (rc == 0) rc = db->InsertObject(number, OBJECT_TABLE, record);
    }
    for (const SAMPLEQUERY& q : kQueries) {
        if (rc == 0) rc = QueryRecord(q, record);
        if (rc == 0) rc = db->InsertObject(number, OBJECT_QUERY, record);
    }
    if (rc == 0) rc = MacroRecord(record);
    if (rc == 0) rc = db->InsertObject(number, OBJECT_MACRO, record);
    if (rc == 0 && g_objectMaker) rc = g_objectMaker(db);
    KVSAVEDERROR saved;
    long closed = db->file.Close();
    delete db;
    if (rc) {
        saved.Restore();
        return rc;
    }
    return closed;
}

} // namespace

long CreateSampleApplication(const char* directory, KVSTRING& path) {
    std::string dir = directory ? directory : "";
    if (long rc = os::MakeParentDirectories(dir + "/"))
        return SetErrorText("Error making the directory '%s'.  %s", dir.c_str(), os::ErrorText(rc).c_str());
    KVSTRING full;
    if (long rc = FullPathName(dir.c_str(), full))
        return SetErrorText("Error finding the directory '%s'.  %s", dir.c_str(), os::ErrorText(rc).c_str());
    dir = full.Str();
    std::string file = dir + (dir.back() == '/' ? "" : "/") + SAMPLE_FILE_NAME;
    if (long rc = path.Str(file.c_str())) return rc;
    if (FileExists(file.c_str())) return 0;

    if (long rc = CreateTables(dir)) return rc;
    long rc = KVDATABASE::Create(file.c_str(), "Sample", "Customers, products and orders in dBASE files");
    if (rc == 0) {
        rc = StoreDefinitions(file, dir);
        if (rc) {
            KVSAVEDERROR saved;
            os::DeleteFile(file.c_str());
            saved.Restore();
        }
    }
    // Without its application file the tables are nobody's: they go again,
    // so that the next run can make them.
    if (rc) {
        KVSAVEDERROR saved;
        DropTables(dir, Tables().size());
        saved.Restore();
    }
    return rc;
}

void SetSampleObjectMaker(SAMPLEOBJECTMAKER maker) { g_objectMaker = maker; }

long SampleDirectory(KVSTRING& out) {
    auto set = [](const char* name) -> const char* {
        const char* value = std::getenv(name);
        return value && *value ? value : nullptr;
    };
    if (const char* dir = set("TBY_SAMPLE_DIR")) return out.Str(dir);
    if (const char* data = set("XDG_DATA_HOME")) return out.Str((std::string(data) + "/tabulyst/sample").c_str());
    if (const char* home = set("HOME")) return out.Str((std::string(home) + "/.local/share/tabulyst/sample").c_str());
    return SetErrorText("There is no directory for the sample application: HOME is not set.");
}
