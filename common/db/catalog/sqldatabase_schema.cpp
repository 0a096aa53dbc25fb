// CSqlDatabase: the engine's catalog, its tables and the EngineConfiguration rows.
#include "sqldatabase.h"

#include "computername.h"
#include "dbtransaction.h"
#include "engineclaimfile.h"
#include "engineerrorcode.h"
#include "sqlitefilefollow.h"
#include "sqlname.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The shared tables in their order of creation, with the columns that older tables gain.
struct SharedTableStep {
    EngineTable table;
    const char* addedColumn;  // or null
};

constexpr SharedTableStep kSharedTables[] = {
    {EngineTable::kLogCalls, "Fatturato"},
    {EngineTable::kLogCallsSwNew, nullptr},
    {EngineTable::kWakeEvents, nullptr},
    {EngineTable::kAlarmEvents, nullptr},
    {EngineTable::kDerivedLabel, nullptr},
    {EngineTable::kAlarmLabel, nullptr},
    {EngineTable::kLineLabel, nullptr},
    {EngineTable::kEntryPhoneLabel, nullptr},
    {EngineTable::kRelayLabel, nullptr},
    {EngineTable::kAddressBook, "WebAddress"},
};

// The call-log look-up of every insert (PBX, extension, start) would otherwise read the whole table.
constexpr char kCallLogIndex[] =
    "CREATE INDEX IF NOT EXISTS LogCallsCall ON LogCalls (PbxIdentifier, IndiceDerivato, DataInizio)";

// The look-ups of the console's log and of the wake-up results by extension and moment: a call the PBX
// reports looks for the console's copy of it, and a row tried again for itself.
constexpr char kConsoleCallIndex[] =
    "CREATE INDEX IF NOT EXISTS LogCallsSwNewCall ON LogCallsSwNew (PbxIdentifier, IndiceDerivato, DataFine)";
constexpr char kWakeEventIndex[] =
    "CREATE INDEX IF NOT EXISTS WakeEventsResult ON WakeEvents (PbxIdentifier, IndiceDerivato, Ora)";

constexpr char kCallStartUtcColumn[] = "DataInizioUtc";
// The calls without a UTC start, which every start looks at (FillCallStartMoments): once they are placed
// only the few that either pass of the repeated hour would fit stay in it, and the look reads only those.
constexpr char kUnplacedCallsIndex[] =
    "CREATE INDEX IF NOT EXISTS LogCallsUnplaced ON LogCalls (DataInizioUtc) WHERE DataInizioUtc IS NULL";

int ColumnPosition(ColumnRun columns, const char* name)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (qstrcmp(columns[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

int CSqlDatabase::ConnectAndCreateSchema(const QString& serverName)
{
    int result = ConnectAndClaim(serverName);
    if (result == kNoError)
        result = CreateSchema();
    if (result != kNoError && IsOpen()) {
        // An engine that cannot start leaves the catalog free for another.
        const QString reason = LastError();
        LetClaimGo();
        Close();
        SetLastError(reason);
    }
    return result;
}

int CSqlDatabase::ConnectAndClaim(const QString& serverName)
{
    LetClaimGo();
    Close();
    m_pbxCount = 0;
    m_owedTableMade = false;
    m_seenTableMade = false;
    m_refusal = ServerRefusal::kNone;
    SetRefusalText({});
    m_refusingComputer.clear();
    m_refusedByAnotherName = false;
    SetTarget(serverName, false);
    // The engine serves the database of its own computer: a workstation whose settings name another
    // computer's server is that server's client, and never touches its catalog here.
    const QString host = Parameters().host.isEmpty() ? serverName : Parameters().host;
    // A name is looked up as the connection's open looks it up: a name server that does not answer keeps
    // the window painted under the wait notice, and gives way to Cancel or a request to end the program.
    QString lookUpFailure;
    bool lookUpGivenUp = false;
    const auto lookUp = [&](const QString& name, QString& address) {
        return LookUpAddress(name, address, lookUpFailure, &lookUpGivenUp);
    };
    if (Dialect().Backend() == DbBackend::kPostgres && !NamesThisComputer(host, lookUp)) {
        if (lookUpGivenUp) {
            // Given up before the name server answered: nothing is known of the computer it names.
            SetLastError(lookUpFailure);
            return kDbNotConnected;
        }
        m_refusal = ServerRefusal::kDatabaseElsewhere;
        m_refusingComputer = host;
        SetLastError(QStringLiteral("the database server %1 is another computer").arg(host));
        return kDbNotConnected;
    }
    if (Open() != kNoError)
        return kDbNotConnected;
    int result = CreateDatabase();
    // An engine older than its catalog neither claims it nor makes its tables.
    if (result == kNoError)
        result = RefuseNewerCatalog();
    if (result == kNoError)
        result = ClaimCatalog();
    if (result != kNoError) {
        LetClaimGo();
        Close();
        return result;
    }
    m_claimWanted = true;
    return kNoError;
}

int CSqlDatabase::RemoveEmptyCatalog()
{
    if (Dialect().Backend() != DbBackend::kSqlite || !m_holdsCatalog || !IsOpen())
        return kDbNotConnected;
    double tables = -1;
    if (OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Tables FROM sqlite_master")) != kNoError ||
        GetFieldNumber(QStringLiteral("Tables"), tables) != kNoError) {
        CloseRecordset();
        return kDbTableCheckFailed;
    }
    CloseRecordset();
    if (tables != 0) {
        LetClaimGo();
        Close();
        return kNoError;
    }
    // SQLite's own -wal and -shm go as the connection closes; the claim is held until the files are gone,
    // so that no engine takes the catalog meanwhile.
    const QString catalog = QFileInfo(Parameters().file).canonicalFilePath();
    const QString claim = m_claimFile ? m_claimFile->Path() : QString();
    if (Close() != kNoError)
        return kDbCatalogCloseFailed;
    for (const QString& file : {catalog, catalog + QStringLiteral("-wal"), catalog + QStringLiteral("-shm"),
                                catalog + QLatin1String(SqliteFileFollow::kLogOwnerSuffix), claim})
        if (!file.isEmpty())
            QFile::remove(file);
    LetClaimGo();
    return kNoError;
}

int CSqlDatabase::CreateSchema()
{
    if (!IsOpen())
        return kDbNotConnected;
    // Only the claim's holder makes the tables: they are its engine's.
    int result = CheckNotServedElsewhere();
    if (result == kNoError)
        result = EnsureTable(TableName(EngineTable::kEngineConfiguration), Table(EngineTable::kEngineConfiguration).columns);
    if (result == kNoError)
        result = LoadEngineConfiguration();
    // The snapshot tables are dropped by their exact names, so the PBX list comes first.
    if (result == kNoError)
        result = DropPbxTables();
    if (result != kNoError)
        return result;
    if (m_pbxCount == 0)
        return kNoError;  // the other tables wait for the first configured PBX

    for (int pbx = 0; pbx < m_pbxCount; ++pbx) {
        for (const EngineTable table : PbxSnapshotTables()) {
            const QString name = PbxTableName(table, pbx);
            if (name.isEmpty())
                return kDbTableCreationFailed;
            result = EnsureTable(name, Table(table).columns);
            if (result != kNoError)
                return result;
        }
    }
    for (const SharedTableStep& step : kSharedTables) {
        const TableDefinition& table = Table(step.table);
        result = EnsureTable(TableName(step.table), table.columns);
        if (result == kNoError && step.addedColumn)
            result = AddColumn(TableName(step.table), ColumnPosition(table.columns, step.addedColumn), table.columns);
        if (step.table == EngineTable::kLogCalls) {
            if (result == kNoError)
                result = AddColumn(TableName(step.table), ColumnPosition(table.columns, kCallStartUtcColumn), table.columns);
            if (result == kNoError)
                result = Run(QString::fromLatin1(kCallLogIndex), {}, kDbTableCreationFailed);
            if (result == kNoError)
                result = Run(QString::fromLatin1(kUnplacedCallsIndex), {}, kDbTableCreationFailed);
            // At every start, not only the one that adds the column: a fill that failed, or whose commit an
            // ended engine never made, is done by the next.
            if (result == kNoError)
                result = FillCallStartMoments();
        }
        if (result == kNoError && step.table == EngineTable::kLogCallsSwNew)
            result = Run(QString::fromLatin1(kConsoleCallIndex), {}, kDbTableCreationFailed);
        if (result == kNoError && step.table == EngineTable::kWakeEvents)
            result = Run(QString::fromLatin1(kWakeEventIndex), {}, kDbTableCreationFailed);
        if (result != kNoError)
            return result;
    }
    result = EnsureOwedChanges();
    if (result == kNoError)
        result = EnsureCallLogClears();
    return result != kNoError ? result : StoreCatalogLayout();
}

int CSqlDatabase::CreateDatabase()
{
    if (!IsOpen())
        return kDbNotConnected;
    bool found = false;
    int result = Dialect().FindCatalog(*this, found);
    if (result != kNoError)
        return result;
    // A missing catalog is created; files of an earlier catalog are never deleted.
    if (!found) {
        result = Dialect().CreateCatalog(*this);
        if (result != kNoError)
            return result;
    }
    if (Close() != kNoError)
        return kDbCatalogCloseFailed;
    SetTarget(ServerName(), true);
    if (Open() != kNoError)
        return kDbReconnectionFailed;
    for (const QString& statement : Dialect().CatalogSetup())
        if (Run(statement, {}, kDbCatalogCreationFailed) != kNoError)
            return kDbCatalogCreationFailed;
    return kNoError;
}

int CSqlDatabase::DropPbxTables()
{
    if (!IsOpen())
        return kDbNotConnected;
    if (const int served = CheckNotServedElsewhere(); served != kNoError)
        return served;
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return kDbTableDropFailed;
    for (int pbx = 0; pbx < m_pbxCount; ++pbx) {
        const int result = DropTablesOf(PbxIdentifier(pbx));
        if (result != kNoError)
            return result;
    }
    return transaction.Commit() == kNoError ? kNoError : kDbTableDropFailed;
}

int CSqlDatabase::DropTablesOf(const QString& identifier)
{
    if (!IsValidPbxIdentifier(identifier))
        return kNoError;  // an identifier that cannot name a table has no tables
    for (const EngineTable table : PbxSnapshotTables()) {
        if (!Table(table).perPbx)
            continue;
        const QString name = TableName(table) + u'_' + identifier;
        bool exists = false;
        const int result = TableExists(name, exists);
        if (result != kNoError)
            return result;
        if (exists && Run(QStringLiteral("DROP TABLE ") + name, {}, kDbTableDropFailed) != kNoError)
            return kDbTableDropFailed;
    }
    return kNoError;
}

int CSqlDatabase::CheckIdentifierFree(int comId, const QString& deviceName)
{
    // DeviceName compares without regard to case, as table names do: "ABC" and "abc" would share tables.
    if (OpenRecordset(QStringLiteral("SELECT ComID FROM EngineConfiguration WHERE DeviceName=? AND ComID<>?"),
                      {deviceName, comId}) != kNoError)
        return kDbTableCheckFailed;
    const bool taken = !IsEof();
    CloseRecordset();
    return taken ? kDbStatementFailed : kNoError;
}

QString CSqlDatabase::StoredIdentifier(int comId) const
{
    for (int pbx = 0; pbx < m_pbxCount; ++pbx)
        if (m_pbxList[pbx].comId == comId)
            return m_pbxList[pbx].identifier;
    return {};
}

GuardedRow CSqlDatabase::PbxAsListed(int comId, bool withPort) const
{
    // The PBX as the loaded list shows it: a list read before another workstation changed the PBXs names
    // another PBX under that ComID, or none.
    GuardedRow row;
    row.table = QStringLiteral("EngineConfiguration");
    row.AddKey(QStringLiteral("ComID"), comId);
    for (int pbx = 0; pbx < m_pbxCount; ++pbx) {
        if (m_pbxList[pbx].comId != comId)
            continue;
        row.Add(QStringLiteral("DeviceName"), StoredKind::kText, m_pbxList[pbx].identifier);
        if (withPort)
            row.Add(QStringLiteral("ComNumber"), StoredKind::kInteger, m_pbxList[pbx].comNumber);
        return row;
    }
    row.keyValues = {QVariant()};  // no PBX of the list has it: nothing stored is the PBX meant
    return row;
}

int CSqlDatabase::InsertEngineConfiguration(int comId, const QString& deviceName, int comNumber)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (!IsValidPbxIdentifier(deviceName))
        return kDbStatementFailed;
    const int result = WithWriteLock(QStringLiteral("EngineConfiguration"), [&] {
        // A ComID taken already: the list that gave it was read before another workstation added a PBX.
        bool taken = false;
        if (OpenRecordset(QStringLiteral("SELECT ComID FROM EngineConfiguration WHERE ComID=?"), {comId}) != kNoError)
            return static_cast<int>(kDbTableCheckFailed);
        taken = !IsEof();
        CloseRecordset();
        if (taken)
            return kRecordChanged;
        int checked = CheckIdentifierFree(comId, deviceName);
        if (checked == kNoError)
            checked = Run(
                QStringLiteral("INSERT INTO EngineConfiguration (ComID,ComNumber,DeviceName,ComStat) VALUES (?,?,?,0)"),
                {comId, comNumber, deviceName}, kDbStatementFailed);
        return checked;
    });
    return result == kNoError ? LoadEngineConfiguration() : result;
}

int CSqlDatabase::UpdateEngineConfiguration(int comId, const QString& deviceName, int comNumber)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (!IsValidPbxIdentifier(deviceName))
        return kDbStatementFailed;
    // A renamed PBX starts its snapshot tables afresh; the old name's tables would otherwise stay for good.
    // A change of case only keeps the tables: their names compare without regard to case. The PBX is the
    // one the list showed, as the check makes sure.
    const QString previous = StoredIdentifier(comId);
    if (const int served = CheckNotServedElsewhere(); served != kNoError)
        return served;
    const int result = WriteIfUnchanged(PbxAsListed(comId, true), [&] {
        int written = CheckIdentifierFree(comId, deviceName);
        if (written == kNoError)
            written = Run(QStringLiteral("UPDATE EngineConfiguration SET ComNumber=?,DeviceName=? WHERE (ComID=?)"),
                          {comNumber, deviceName, comId}, kDbStatementFailed);
        if (written == kNoError && previous.compare(deviceName, Qt::CaseInsensitive) != 0)
            written = DropTablesOf(previous);
        return written;
    });
    return result == kNoError ? LoadEngineConfiguration() : result;
}

int CSqlDatabase::DeleteEngineConfiguration(int comId)
{
    if (!IsOpen())
        return kDbNotConnected;
    // The PBXs after the deleted one move down by one, and the rows keyed by their index move with them in
    // the same transaction; the deleted PBX's rows are kept under an index that no PBX has, so that no
    // call, event or label changes owner. Which PBX goes, and which follow it, is what is stored, checked
    // against the list the user saw under the table's write lock.
    if (const int served = CheckNotServedElsewhere(); served != kNoError)
        return served;
    const QString identifier = StoredIdentifier(comId);
    const int result = WriteIfUnchanged(PbxAsListed(comId, false), [&] {
        QList<int> following;
        if (OpenRecordset(QStringLiteral("SELECT ComID FROM EngineConfiguration WHERE ComID > ? ORDER BY ComID"),
                          {comId}) != kNoError)
            return static_cast<int>(kDbTableCheckFailed);
        for (; !IsEof(); MoveNext()) {
            QString text;
            double id = 0;
            if (GetFieldValue(QStringLiteral("ComID"), text, id) != kNoError) {
                CloseRecordset();
                return static_cast<int>(kDbTableCheckFailed);
            }
            following << static_cast<int>(id);
        }
        CloseRecordset();
        int deleted = Run(QStringLiteral("DELETE FROM EngineConfiguration WHERE ComID = ?"), {comId}, kDbStatementFailed);
        if (deleted == kNoError)
            deleted = MoveKeyedRows(comId, kRetiredPbxIdentifier);
        if (deleted == kNoError)
            deleted = DropTablesOf(identifier);
        for (const int id : following) {
            if (deleted == kNoError)
                deleted = RenumberEngineConfiguration(id);
            if (deleted == kNoError)
                deleted = MoveKeyedRows(id, id - 1);
        }
        return deleted;
    });
    return result == kNoError ? LoadEngineConfiguration() : result;
}

int CSqlDatabase::RenumberEngineConfiguration(int comId)
{
    if (!IsOpen())
        return kDbNotConnected;
    return Run(QStringLiteral("UPDATE EngineConfiguration SET ComID=? WHERE (ComID=?)"), {comId - 1, comId},
               kDbStatementFailed);
}

int CSqlDatabase::MoveKeyedRows(int from, int to)
{
    for (const EngineTable table : PbxKeyedTables()) {
        bool exists = false;
        const int result = TableExists(TableName(table), exists);
        if (result != kNoError)
            return result;
        if (exists && Run(QStringLiteral("UPDATE %1 SET PbxIdentifier=? WHERE PbxIdentifier=?").arg(TableName(table)),
                          {to, from}, kDbTableUpdateFailed) != kNoError)
            return kDbTableUpdateFailed;
    }
    return kNoError;
}

int CSqlDatabase::UpdateComStat(int comId, int state)
{
    if (!IsOpen())
        return kDbNotConnected;
    return Run(QStringLiteral("UPDATE EngineConfiguration SET ComStat=? WHERE ComID=?"), {state, comId},
               kDbTableUpdateFailed);
}

int CSqlDatabase::ReadComStat(int comId, quint8& state)
{
    state = 0;
    if (!IsOpen())
        return kDbNotConnected;
    if (OpenRecordset(QStringLiteral("SELECT ComStat FROM EngineConfiguration WHERE ComID=?"), {comId}) != kNoError ||
        IsEof())
        return kDbTableCheckFailed;
    const int result = FieldByte(QStringLiteral("ComStat"), state);
    CloseRecordset();
    return result;
}
