// CSqlDatabase: the moment each extension's log in the PBX was last known empty. A record read from the log
// later was made after it: in the hour that the change to winter time repeats, a log cleared during the
// first pass holds only calls of the second, whenever the log is read again (the engine may have been
// stopped meanwhile). The table is shared, not a PBX's: the engine's start makes the PBX tables anew.
#include "sqldatabase.h"

#include "dbtransaction.h"
#include "engineerrorcode.h"
#include "localmoments.h"

namespace {

// The moment as its UTC reading, which sorts in true order as text.
constexpr char kMakeTable[] =
    "CREATE TABLE IF NOT EXISTS CallLogClears (PbxName varchar(20), Extension integer, EmptySinceUtc varchar(19))";
constexpr char kForget[] = "DELETE FROM CallLogClears WHERE PbxName = ? AND Extension = ?";
constexpr char kStore[] = "INSERT INTO CallLogClears (PbxName, Extension, EmptySinceUtc) VALUES (?, ?, ?)";
constexpr char kRead[] = "SELECT Extension, EmptySinceUtc FROM CallLogClears WHERE PbxName = ?";

}  // namespace

int CSqlDatabase::EnsureCallLogClears()
{
    if (!IsOpen())
        return kDbNotConnected;
    // Two programs making the table at once: the second's attempt fails on the first's, and finds it made
    // when it tries again.
    int result = kNoError;
    for (int attempt = 0; attempt < 2; ++attempt)
        if ((result = Run(QString::fromLatin1(kMakeTable), {}, kDbTableCreationFailed)) == kNoError)
            break;
    return result;
}

int CSqlDatabase::ReadCallLogClears(int pbx, QHash<int, QDateTime>& emptySince)
{
    emptySince.clear();
    const QString name = PbxIdentifier(pbx);
    if (name.isEmpty())
        return kDbTableCheckFailed;
    if (OpenRecordset(QString::fromLatin1(kRead), {name}) != kNoError)
        return kDbTableCheckFailed;
    int result = kNoError;
    for (; result == kNoError && !IsEof(); result = MoveNext()) {
        QString utc;
        double extension = 0;
        QString unused;
        if (GetFieldValue(QStringLiteral("Extension"), unused, extension) != kNoError ||
            FieldText(QStringLiteral("EmptySinceUtc"), utc) != kNoError) {
            result = kDbTableCheckFailed;
            break;
        }
        // A moment that cannot be read tells nothing: the extension's records stay placed as without one.
        if (const QDateTime moment = MomentOfSqlUtc(utc); moment.isValid())
            emptySince.insert(static_cast<int>(extension), moment);
    }
    CloseRecordset();
    return result == kNoError ? kNoError : kDbTableCheckFailed;
}

int CSqlDatabase::StoreCallLogClear(int pbx, int extension, const QDateTime& moment)
{
    const QString name = PbxIdentifier(pbx);
    if (name.isEmpty() || !moment.isValid())
        return kDbTableCheckFailed;
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return transaction.BeginResult();
    int result = Run(QString::fromLatin1(kForget), {name, extension}, kDbTableCheckFailed);
    if (result == kNoError)
        result = Run(QString::fromLatin1(kStore), {name, extension, SqlUtcText(moment)}, kDbTableCheckFailed);
    return result == kNoError ? transaction.Commit() : result;
}
