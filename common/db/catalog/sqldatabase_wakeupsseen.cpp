// CSqlDatabase: when each PBX was last seen holding the wake-ups the catalog stores. A PBX that restarts forgets
// them; the engine gives them back, and a single one whose time came while the PBX was away is not given for
// the next day but said missed. The table is shared, not a PBX's: the engine's start makes the PBX tables anew.
#include "sqldatabase.h"

#include "dbtransaction.h"
#include "engineerrorcode.h"

namespace {

// SeenAtUtc: seconds since 1970 (UTC), the database server's clock.
constexpr char kMakeSeenTable[] = "CREATE TABLE IF NOT EXISTS PbxWakeUpsSeen (PbxName varchar(20), SeenAtUtc bigint)";
constexpr char kForgetSeen[] = "DELETE FROM PbxWakeUpsSeen WHERE PbxName = ?";
constexpr char kNoteSeen[] = "INSERT INTO PbxWakeUpsSeen (PbxName, SeenAtUtc) VALUES (?, %1)";
// Two desks noting at once may leave two rows: the later moment is the one.
constexpr char kReadSeen[] = "SELECT MAX(SeenAtUtc) AS SeenAtUtc FROM PbxWakeUpsSeen WHERE PbxName = ?";

}  // namespace

int CSqlDatabase::EnsureWakeUpsSeen()
{
    if (!IsOpen())
        return kDbNotConnected;
    if (m_seenTableMade)
        return kNoError;
    // Looked for first: only a catalog without it runs the statement that makes it. Two programs making the
    // table at once: the second's attempt fails on the first's, and finds it made when it tries again.
    int result = kNoError;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool exists = false;
        if ((result = TableExists(QStringLiteral("PbxWakeUpsSeen"), exists)) != kNoError)
            return result;
        if (exists || (result = Run(QString::fromLatin1(kMakeSeenTable), {}, kDbTableCreationFailed)) == kNoError)
            break;
    }
    m_seenTableMade = result == kNoError;
    return result;
}

int CSqlDatabase::NoteWakeUpsSeen(int pbx)
{
    const QString name = PbxIdentifier(pbx);
    if (name.isEmpty())
        return kDbTableCheckFailed;
    if (const int made = EnsureWakeUpsSeen(); made != kNoError)
        return made;
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return kDbTableCheckFailed;
    int result = Run(QString::fromLatin1(kForgetSeen), {name}, kDbTableCheckFailed);
    if (result == kNoError)
        result = Run(QString::fromLatin1(kNoteSeen).arg(Dialect().UtcSecondsNow()), {name}, kDbTableCheckFailed);
    if (result != kNoError)
        return result;
    return transaction.Commit() == kNoError ? kNoError : kDbTableCheckFailed;
}

int CSqlDatabase::ReadWakeUpsSeen(int pbx, std::optional<qint64>& seenAtUtc)
{
    seenAtUtc.reset();
    const QString name = PbxIdentifier(pbx);
    if (name.isEmpty())
        return kDbTableCheckFailed;
    if (const int made = EnsureWakeUpsSeen(); made != kNoError)
        return made;
    if (OpenRecordset(QString::fromLatin1(kReadSeen), {name}) != kNoError)
        return kDbTableCheckFailed;
    QString text;
    double seen = 0;
    int result = kNoError;
    if (!IsEof()) {
        if (GetFieldValue(QStringLiteral("SeenAtUtc"), text, seen) != kNoError)
            result = kDbTableCheckFailed;
        else if (!text.isEmpty())
            seenAtUtc = static_cast<qint64>(seen);
    }
    CloseRecordset();
    return result;
}
