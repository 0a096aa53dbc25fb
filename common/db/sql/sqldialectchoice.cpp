// The one place that knows every dialect, apart from the base class that they all derive from.
#include "postgresdialect.h"
#include "sqlitedialect.h"

std::unique_ptr<SqlDialect> SqlDialect::For(DbBackend backend)
{
    if (backend == DbBackend::kPostgres)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}
