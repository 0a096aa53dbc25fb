#include "engineoutcome.h"

#include "sqldatabase.h"
#include "stringtable.h"

namespace {
constexpr unsigned kEngineOutcomeStrings = 16000;
constexpr unsigned kTapiOutcomeStrings = 17000;
constexpr unsigned kServedElsewhereString = 10945;
constexpr unsigned kDatabaseAwayString = 10946;
constexpr unsigned kServedByAnotherNameString = 10948;
constexpr unsigned kCatalogFileAwayString = 10957;
}  // namespace

QString EngineOutcomeText(std::uint8_t code) { return LoadResString(kEngineOutcomeStrings + code); }
QString TapiServiceOutcomeText(std::uint8_t code) { return LoadResString(kTapiOutcomeStrings + code); }

QString CatalogStateNote(const CSqlDatabase& database)
{
    // A catalog of a newer layout: what to update, as every program of the suite says it.
    if (database.Refusal() == CSqlDatabase::ServerRefusal::kNewerCatalog)
        return database.RefusalText();
    if (database.Refusal() == CSqlDatabase::ServerRefusal::kServedElsewhere && database.RefusedByAnotherName())
        return LoadResString(kServedByAnotherNameString);
    if (database.Refusal() == CSqlDatabase::ServerRefusal::kServedElsewhere)
        return LoadResString(kServedElsewhereString).arg(database.RefusingComputer());
    // A file catalog has no service to check: its file was replaced or removed, or its folder is away.
    if (database.IsConnectionLost() && database.Dialect().Backend() == DbBackend::kSqlite)
        return LoadResString(kCatalogFileAwayString).arg(database.Parameters().file);
    if (database.IsConnectionLost())
        return LoadResString(kDatabaseAwayString);
    return {};
}
