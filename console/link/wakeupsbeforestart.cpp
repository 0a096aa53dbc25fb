#include "wakeupsbeforestart.h"

#include "dbparameters.h"
#include "engineerrorcode.h"
#include "sqldatabase.h"

#include <QFileInfo>

#include <vector>

namespace {

// The extension indexes of the PBX's status rows.
std::vector<int> StatusRows(CSqlDatabase& catalog, const QString& table)
{
    std::vector<int> extensions;
    if (catalog.OpenRecordset(QStringLiteral("SELECT IndiceOggetto FROM %1").arg(table)) != kNoError)
        return extensions;
    for (; !catalog.IsEof(); catalog.MoveNext()) {
        double index = -1;
        if (catalog.GetFieldNumber(QStringLiteral("IndiceOggetto"), index) == kNoError)
            extensions.push_back(static_cast<int>(index));
    }
    catalog.CloseRecordset();
    return extensions;
}

}  // namespace

void WakeUpsBeforeStart::Read(const DbParameters& parameters, const QString& serverName)
{
    m_kept.clear();
    // Opening a SQLite file that is not there would make an empty one, which the start would then take
    // for a catalog.
    if (parameters.backend == DbBackend::kSqlite && !QFileInfo::exists(parameters.file))
        return;
    CSqlDatabase catalog(parameters);
    if (catalog.Connect(serverName) != kNoError)
        return;
    for (int pbx = 0; pbx < catalog.PbxCount(); ++pbx) {
        const QString table = catalog.PbxTableName(EngineTable::kDerivedStatus, pbx);
        bool exists = false;
        if (table.isEmpty() || catalog.TableExists(table, exists) != kNoError || !exists)
            continue;
        QHash<int, QByteArray>& kept = m_kept[catalog.PbxIdentifier(pbx)];
        for (const int extension : StatusRows(catalog, table)) {
            QByteArray record;
            if (catalog.ReadWakeUp(pbx, extension, record) == kNoError)
                kept.insert(extension, record);
        }
    }
}
