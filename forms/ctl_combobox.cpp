// The combo box: an entry with a drop-down list over a row source.  Layer: forms; calls foundation and platform/pm.
#include "foundation/errors.h"
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

long KVFORMCOMBOBOX::Create() {
    formWindow.list.rowSourceType = rowSourceType.Int();
    formWindow.list.columnCount = columnCount.Int();
    formWindow.list.boundColumn = boundColumn.Int();
    formWindow.listRows = listRows.Int();
    formWindow.listWidth = UnitsToPx(listWidth.Int(), false);
    formWindow.limitToList = limitToList.Int();
    formWindow.transparent = backStyle.Int();
    formWindow.borderStyle = 0;   // the section draws the border
    long rc = formWindow.list.columnWidths.Copy(columnWidths);
    if (rc == 0) rc = CreateControlWindow(this, &formWindow, nullptr, "", 0);
    if (rc == 0 && !rowSource.IsNull() && formWindow.SetList(rowSource.Str()) != 0)
        ShowError("Error setting the rows of combo box '%s'.", name.Str());
    return rc;
}
