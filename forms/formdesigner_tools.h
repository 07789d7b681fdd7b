// The designer's tool windows: the tool box, the field list and the
// attribute sheets of forms, reports, sections and controls.  Layer:
// forms; calls shell, foundation and platform/pm.
//
// InstallDesignToolWindows makes them the designer's (KVDESIGNTOOLWINDOWS,
// forms/formdesigner.h).  The field list reads the record source's column
// names through a DESIGNCOLUMNS function (QueryColumns in the program).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/attr.h"
#include "foundation/button.h"
#include "foundation/grid.h"
#include "forms/formdesigner.h"

// The column names of a record source (a table, a query or a select
// statement) of an application file, those shown only.
using DESIGNCOLUMNS = long (*)(KVDATABASE* db, const char* source, std::vector<std::string>* names);
void SetDesignColumns(DESIGNCOLUMNS columns);
// The query layer's: the source opened read-only for its shown columns.
// InstallDesignToolWindows installs it when no other is set.
long QueryColumns(KVDATABASE* db, const char* source, std::vector<std::string>* names);

// The shown column names of the designer's record source (DESIGNCOLUMNS).
long DesignSourceColumns(KVFORMDESIGNER* designer, std::vector<std::string>* names);

// Tool ids beside the control kinds.
constexpr long TOOL_POINTER = 101;
constexpr long TOOL_LOCK = 102;

class KVTOOLBOX;

class KVTOOL : public KVTOGGLEBUTTON {
public:
    ~KVTOOL() override;
    long toolId = 0;
    KVTOOLBOX* toolbox = nullptr;
    KVSTRING description;
};

class KVTOOLBOX : public KVWINDOW {
public:
    long Create(KVFORMDESIGNER* designer);
    long AddTool(long id, long x, long y, long width, long height, const char* description);
    void SelectTool(long id);
    long IsToolChecked(long id) const;
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    KVTOOL* Find(long id) const;

    KVFORMDESIGNER* designer = nullptr;
    std::vector<std::unique_ptr<KVTOOL>> tools;
    KVTOOL* currentTool = nullptr;
    long ignoreNotifications = 0;
};

class KVFIELDLIST : public KVWINDOW {
public:
    long Create(KVFORMDESIGNER* designer);
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // The names shown, in order.
    std::vector<std::string> names;
    KVFORMDESIGNER* designer = nullptr;
    KVWINDOW list;
};

// The grouping and sorting window: one grid row a group (Field, Header,
// Footer, Z..A); a row's data is the group header it stands for, 0 for a
// row without a group yet.  Its edits make, change, reorder and remove the
// group header and footer sections at once (formdesigner_sort.cpp).
class KVSORTWIN : public KVWINDOW {
public:
    ~KVSORTWIN() override;
    long Create(KVFORMDESIGNER* designer);
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // The matching footer of a group header (null when there is none).
    static KVFORMSECTION* MatchingFooter(KVFORM* form, KVFORMSECTION* header);

    KVFORMDESIGNER* designer = nullptr;
    KVGRID grid;

private:
    // Replies to the grid: non-zero puts the old value back / keeps the row.
    long CellCommitted(long row, long column);
    long QueryDeleteRow(long row);
    long RowsMoved();
    // Removes the group of header (and its footer when it belongs to it)
    // after asking when they hold controls; 1 when the user said No.
    long RemoveGroup(KVFORMSECTION* header, bool* cancelled);
    void Relayout();
    // Keeps where the frame stands for the next designer.
    void RememberRect();
};

// The tool windows of one designer.
struct KVDESIGNTOOLSET {
    KVATTRWIN attributes;
    KVTOOLBOX toolbox;
    KVFIELDLIST fieldList;
    KVSORTWIN sorting;
};

// Installs the tool windows for every designer (and removes them).
void InstallDesignToolWindows();
void RemoveDesignToolWindows();
// The tool windows of a designer; null when it has none.
KVDESIGNTOOLSET* DesignToolsOf(KVFORMDESIGNER* designer);

// The sheets.
void FormAttributes(KVFORMDESIGNER* designer, KVATTRWIN* sheet);
void SectionAttributes(KVFORMDESIGNER* designer, KVATTRWIN* sheet, KVFORMSECTION* section);
void ControlAttributes(KVFORMDESIGNER* designer, KVATTRWIN* sheet, KVFORMCTL* control);
