#include "engineoutcome.h"

#include "sqldatabase.h"
#include "stringtable.h"

namespace {
constexpr unsigned kEngineOutcomeStrings = 16000;
constexpr unsigned kTapiOutcomeStrings = 17000;
constexpr unsigned kServedElsewhereString = 10945;
constexpr unsigned kDatabaseAwayString = 10946;
constexpr unsigned kServedByAnotherNameString = 10948;
}  // namespace

QString EngineOutcomeText(std::uint8_t code) { return LoadResString(kEngineOutcomeStrings + code); }
QString TapiServiceOutcomeText(std::uint8_t code) { return LoadResString(kTapiOutcomeStrings + code); }

QString CatalogStateNote(const CSqlDatabase& database)
{
    if (database.Refusal() == CSqlDatabase::ServerRefusal::kServedElsewhere && database.RefusedByAnotherName())
        return LoadResString(kServedByAnotherNameString);
    if (database.Refusal() == CSqlDatabase::ServerRefusal::kServedElsewhere)
        return LoadResString(kServedElsewhereString).arg(database.RefusingComputer());
    if (database.IsConnectionLost())
        return LoadResString(kDatabaseAwayString);
    return {};
}
