/*
 * Reaches the sqlite3 pointer through the driver's handle variant, checking its type name before
 * the cast.
 */
#include "sqlitehandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

sqlite3* SqliteHandle(const QSqlDatabase& database)
{
    const QSqlDriver* driver = database.isOpen() ? database.driver() : nullptr;
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}
