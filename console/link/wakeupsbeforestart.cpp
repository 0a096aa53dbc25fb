#include "wakeupsbeforestart.h"

#include "dbparameters.h"
#include "engineerrorcode.h"
#include "sqldatabase.h"

#include <QFileInfo>

#include <vector>

namespace {

// The extension indexes of the PBX's status rows; false when they could not all be read.
bool ReadStatusRows(CSqlDatabase& catalog, const QString& table, std::vector<int>& extensions)
{
    extensions.clear();
    if (catalog.OpenRecordset(QStringLiteral("SELECT IndiceOggetto FROM %1").arg(table)) != kNoError)
        return false;
    while (!catalog.IsEof()) {
        double index = -1;
        if (catalog.GetFieldNumber(QStringLiteral("IndiceOggetto"), index) != kNoError ||
            catalog.MoveNext() != kNoError) {
            catalog.CloseRecordset();
            return false;
        }
        extensions.push_back(static_cast<int>(index));
    }
    catalog.CloseRecordset();
    return true;
}

// The stored wake-up of every status row of the PBX; false when one could not be read.
bool ReadKept(CSqlDatabase& catalog, int pbx, const QString& table, QHash<int, QByteArray>& kept)
{
    std::vector<int> extensions;
    if (!ReadStatusRows(catalog, table, extensions))
        return false;
    for (const int extension : extensions) {
        QByteArray record;
        if (catalog.ReadWakeUp(pbx, extension, record) != kNoError)
            return false;
        kept.insert(extension, record);
    }
    return true;
}

}  // namespace

void WakeUpsBeforeStart::Read(const DbParameters& parameters, const QString& serverName, BusyWaitObserver* wait)
{
    m_kept.clear();
    m_unread.clear();
    // Opening a SQLite file that is not there would make an empty one, which the start would then take
    // for a catalog.
    if (parameters.backend == DbBackend::kSqlite && !QFileInfo::exists(parameters.file))
        return;
    CSqlDatabase catalog(parameters);
    catalog.SetBusyWaitObserver(wait);
    if (catalog.Connect(serverName) != kNoError)
        return;
    for (int pbx = 0; pbx < catalog.PbxCount(); ++pbx) {
        const QString table = catalog.PbxTableName(EngineTable::kDerivedStatus, pbx);
        if (table.isEmpty())
            continue;
        bool exists = false;
        QHash<int, QByteArray> kept;
        if (catalog.TableExists(table, exists) != kNoError || (exists && !ReadKept(catalog, pbx, table, kept)))
            m_unread.push_back({pbx, catalog.PbxIdentifier(pbx)});
        else if (exists)
            m_kept.insert(catalog.PbxIdentifier(pbx), kept);
    }
}
