// CSqlDatabase: the changes of an extension that a workstation stored while the PBX did not answer. The PBX
// may not hold them: the engine gives each back when the PBX answers again (its start-up reads, and while
// the link stays open), and drops the row once the PBX took it. The table is shared, not a PBX's: the engine's start makes the PBX tables
// anew, and what is owed must outlive that.
#include "sqldatabase.h"

#include "engineerrorcode.h"


namespace {

// OwedAtUtc: when the change was owed (seconds since 1970, UTC); NULL in rows of programs before it.
constexpr char kMakeOwedTable[] =
    "CREATE TABLE IF NOT EXISTS PbxChangesOwed (PbxName varchar(20), Extension integer, Kind integer, "
    "Record varchar(64), OwedAtUtc bigint)";
constexpr char kAddOwedAt[] = "ALTER TABLE PbxChangesOwed ADD COLUMN OwedAtUtc bigint";
constexpr char kForget[] = "DELETE FROM PbxChangesOwed WHERE PbxName = ? AND Extension = ? AND Kind = ?";
constexpr char kOwe[] =
    "INSERT INTO PbxChangesOwed (PbxName, Extension, Kind, Record, OwedAtUtc) VALUES (?, ?, ?, ?, ?)";
// Owed now by the database server's clock (%1): a desk's clock that is off does not move a single's day.
constexpr char kOweNow[] =
    "INSERT INTO PbxChangesOwed (PbxName, Extension, Kind, Record, OwedAtUtc) VALUES (?, ?, ?, ?, %1)";
constexpr char kOwedSince[] =
    "SELECT OwedAtUtc FROM PbxChangesOwed WHERE PbxName = ? AND Extension = ? AND Kind = ? AND Record = ? "
    "AND OwedAtUtc IS NOT NULL";
constexpr char kReadOwed[] =
    "SELECT Extension, Kind, Record, OwedAtUtc FROM PbxChangesOwed WHERE PbxName = ? ORDER BY Extension, Kind";

}  // namespace

int CSqlDatabase::EnsureOwedChanges()
{
    if (!IsOpen())
        return kDbNotConnected;
    if (m_owedTableMade)
        return kNoError;
    // Looked for first: only a catalog without it runs the statement that makes it. Two programs making
    // the table at once: the second's attempt fails on the first's, and finds it made when it tries again.
    int result = kNoError;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool exists = false;
        if ((result = TableExists(QStringLiteral("PbxChangesOwed"), exists)) != kNoError)
            return result;
        if (exists || (result = Run(QString::fromLatin1(kMakeOwedTable), {}, kDbTableCreationFailed)) == kNoError)
            break;
    }
    // A table made before the owed moment was kept gets its column; the same race as above.
    for (int attempt = 0; result == kNoError && attempt < 2; ++attempt) {
        bool present = false;
        if ((result = HasColumn(QStringLiteral("PbxChangesOwed"), QStringLiteral("OwedAtUtc"), present)) != kNoError)
            return result;
        if (present || (result = Run(QString::fromLatin1(kAddOwedAt), {}, kDbTableCreationFailed)) == kNoError)
            break;
    }
    m_owedTableMade = result == kNoError;
    return result;
}

int CSqlDatabase::OweToPbx(int pbx, int extension, OwedKind kind, const QByteArray& record,
                           std::optional<qint64> owedAtUtc)
{
    const QString name = PbxIdentifier(pbx);
    if (name.isEmpty())
        return kDbTableCheckFailed;
    if (const int made = EnsureOwedChanges(); made != kNoError)
        return made;
    const QString hex = QString::fromLatin1(record.toHex());
    // The same change owed again is owed since it was first: a single's day counts from then.
    std::optional<qint64> owedAt = owedAtUtc;
    if (!owedAt) {
        if (OpenRecordset(QString::fromLatin1(kOwedSince), {name, extension, static_cast<int>(kind), hex}) != kNoError)
            return kDbTableCheckFailed;
        double since = 0;
        if (!IsEof() && NumberField(QStringLiteral("OwedAtUtc"), since) == kNoError)
            owedAt = static_cast<qint64>(since);
        CloseRecordset();
    }
    int result = Run(QString::fromLatin1(kForget), {name, extension, static_cast<int>(kind)}, kDbTableCheckFailed);
    if (result == kNoError && owedAt)
        result = Run(QString::fromLatin1(kOwe), {name, extension, static_cast<int>(kind), hex, *owedAt},
                     kDbTableCheckFailed);
    else if (result == kNoError)
        result = Run(QString::fromLatin1(kOweNow).arg(Dialect().UtcSecondsNow()),
                     {name, extension, static_cast<int>(kind), hex}, kDbTableCheckFailed);
    return result;
}

int CSqlDatabase::SettleOwed(int pbx, int extension, OwedKind kind, const QByteArray& record)
{
    const QString name = PbxIdentifier(pbx);
    if (name.isEmpty())
        return kDbTableCheckFailed;
    // A desk that owed a newer one meanwhile keeps it owed.
    if (!record.isEmpty())
        return Run(QString::fromLatin1(kForget) + QStringLiteral(" AND Record = ?"),
                   {name, extension, static_cast<int>(kind), QString::fromLatin1(record.toHex())}, kDbTableCheckFailed);
    return Run(QString::fromLatin1(kForget), {name, extension, static_cast<int>(kind)}, kDbTableCheckFailed);
}

int CSqlDatabase::ReadOwedChanges(int pbx, std::vector<OwedChange>& owed)
{
    owed.clear();
    const QString name = PbxIdentifier(pbx);
    if (name.isEmpty())
        return kDbTableCheckFailed;
    if (const int made = EnsureOwedChanges(); made != kNoError)
        return made;
    if (OpenRecordset(QString::fromLatin1(kReadOwed), {name}) != kNoError)
        return kDbTableCheckFailed;
    int result = kNoError;
    for (; result == kNoError && !IsEof(); result = MoveNext()) {
        QString record;
        double extension = 0;
        double kind = 0;
        double owedAt = 0;
        QString unused;
        QString owedAtText;
        if (GetFieldValue(QStringLiteral("Extension"), unused, extension) != kNoError ||
            GetFieldValue(QStringLiteral("Kind"), unused, kind) != kNoError ||
            FieldText(QStringLiteral("Record"), record) != kNoError ||
            GetFieldValue(QStringLiteral("OwedAtUtc"), owedAtText, owedAt) != kNoError) {
            result = kDbTableCheckFailed;
            break;
        }
        OwedChange change{static_cast<int>(extension), static_cast<OwedKind>(static_cast<int>(kind)),
                          QByteArray::fromHex(record.toLatin1()), std::nullopt};
        if (!owedAtText.isEmpty())
            change.owedAtUtc = static_cast<qint64>(owedAt);
        owed.push_back(std::move(change));
    }
    CloseRecordset();
    return result;
}
