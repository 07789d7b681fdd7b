// The Connect command of the data-source layer.  Layer: data.
#include "data/datasources.h"

long KVDBSOURCES::Connect() {
    DataSourceKind kind = DATASOURCE_DBASE;
    if (long rc = dbManager.SelectDataSource(kind)) return rc;
    return dbManager.Connect(kind);
}
