// The list box over a row source: a table, query or SQL text, a value list or a field list.  Layer: forms; calls foundation and platform/pm.
#include "foundation/errors.h"
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

long KVFORMLISTBOX::Create() {
    formWindow.rowSourceType = rowSourceType.Int();
    formWindow.columnCount = columnCount.Int();
    formWindow.boundColumn = boundColumn.Int();
    formWindow.transparent = backStyle.Int();
    formWindow.borderStyle = 0;   // the section draws the border
    long rc = formWindow.columnWidths.Copy(columnWidths);
    if (rc == 0) rc = formWindow.reservedText.Copy(reserved7);
    if (rc == 0) rc = CreateControlWindow(this, &formWindow, nullptr, "", 0);
    // A list whose rows cannot be had stays empty: the form still opens,
    // and the user is told why the list is empty.
    if (rc == 0 && !rowSource.IsNull() && formWindow.SetRowSource(rowSource.Str()) != 0)
        ShowError("Error setting the rows of list box '%s'.", name.Str());
    return rc;
}
