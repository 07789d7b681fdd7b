// The datasheets of tables and queries: a form made for the table or query,
// shown in the spreadsheet view over the query layer's record source.
// Layer: forms; calls data.
#pragma once

#include <string>
#include <vector>

class KVAPPOBJECT;
class KVDATABASE;

// The names of the columns a Source shows, in order (the query run once,
// read-only).
long QueryColumnNames(KVDATABASE* db, const char* source, std::vector<std::string>* names);

// The datasheet of a table or stored query (or the text of a select
// statement): a form made for it, of one text column per column shown, in
// the spreadsheet view, titled with the kind ("Table", "Query") and the
// name.  It is not stored; its window deletes it.
// shown is the name in the title (null: source itself).  owner, when
// given, is the table or query whose datasheet this is: the datasheet
// saves and designs it, and deletes it when its window closes.
long OpenDatasheet(KVDATABASE* db, const char* kindName, const char* source, const char* shown = nullptr,
                   KVAPPOBJECT* owner = nullptr);
// The datasheet of the stored table or query of that name, as the table
// designer and the database window open it: the table or query is loaded
// and the datasheet owns it (found, closed and designed as that object; the
// table's datasheet saves nothing).
long OpenTableDatasheet(KVDATABASE* db, const char* name);
long OpenQueryDatasheet(KVDATABASE* db, const char* name);
// The queries' datasheet hook (data/querykind.h): the stored query shown by
// name; on success the datasheet owns the query.
class KVQUERY;
long ShowQueryDatasheet(KVQUERY* query);
// The query designer's datasheet (data/queryd.h): the query as it stands in
// the designer, saved or not, shown through its SQL text and titled with its
// name; on success the datasheet owns the query (the query lives on with it:
// Save Query, Save Query As and Query Design act on it).
long ShowDesignedQueryDatasheet(KVQUERY* query);
