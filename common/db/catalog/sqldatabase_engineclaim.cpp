// CSqlDatabase: which computer's engine serves the catalog. Several workstations share a PostgreSQL
// catalog, and one engine keeps its PBXs' snapshot tables: the engine's connection holds a session lock of
// the catalog for as long as it lives, under a session name that names its computer, so that another
// computer's server start or commands see whose the tables are and leave them alone. A lock ends with its
// session: an engine that stopped, or lost its connection, leaves the catalog free.
#include "sqldatabase.h"

#include "engineerrorcode.h"

namespace {

// The lock's two keys: the suite's ("Corv") and the engine's claim.
constexpr char kTryClaim[] = "SELECT pg_try_advisory_lock(1131376246, 1) AS Taken";
constexpr char kClaimHolder[] =
    "SELECT a.application_name AS Holder FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
    "WHERE l.locktype = 'advisory' AND l.classid = 1131376246 AND l.objid = 1 AND l.objsubid = 2 AND l.granted "
    "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())";
constexpr char kNameSession[] = "SELECT set_config('application_name', ?, false) AS Name";
// The server keeps 63 bytes of a session's name, in ASCII.
constexpr int kSessionNameLength = 63;
const QString kSessionPrefix = QStringLiteral("Pultex engine: ");

QString SessionName(const QString& computer)
{
    QString ascii;
    for (const QChar c : computer)
        ascii += c.unicode() >= 0x20 && c.unicode() < 0x7F ? c : QChar(u'?');
    return (kSessionPrefix + ascii).left(kSessionNameLength);
}

}  // namespace

int CSqlDatabase::EngineComputer(QString& computer)
{
    computer.clear();
    if (Dialect().Backend() != DbBackend::kPostgres)
        return kNoError;
    if (!IsOpen())
        return kDbNotConnected;
    if (OpenRecordset(QString::fromLatin1(kClaimHolder)) != kNoError)
        return kDbTableCheckFailed;
    QString holder;
    const int result = IsEof() ? kNoError : FieldText(QStringLiteral("Holder"), holder);
    CloseRecordset();
    if (result != kNoError)
        return result;
    computer = holder.startsWith(kSessionPrefix) ? holder.mid(kSessionPrefix.size()) : holder;
    // A holder whose session has no name of ours is still an engine: it is named as the server knows it.
    if (!holder.isEmpty() && computer.isEmpty())
        computer = holder;
    return kNoError;
}

int CSqlDatabase::ClaimCatalog()
{
    m_holdsCatalog = false;
    if (Dialect().Backend() != DbBackend::kPostgres)
        return kNoError;
    QString taken;
    double number = 0;
    if (OpenRecordset(QString::fromLatin1(kTryClaim)) != kNoError || IsEof() ||
        GetFieldValue(QStringLiteral("Taken"), taken, number) != kNoError) {
        CloseRecordset();
        return kDbTableCheckFailed;
    }
    CloseRecordset();
    const bool claimed = taken.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || number != 0 ||
                         taken == QLatin1String("1");
    const QString ownSession = SessionName(ThisComputer());
    if (claimed) {
        m_holdsCatalog = true;
        return Run(QString::fromLatin1(kNameSession), {ownSession}, kDbTableCheckFailed);
    }
    QString holder;
    if (const int result = EngineComputer(holder); result != kNoError)
        return result;
    // This computer's engine has it (a second connection of the same computer, as its configuration's).
    if (!holder.isEmpty() && SessionName(holder) == ownSession)
        return kNoError;
    m_refusal = ServerRefusal::kServedElsewhere;
    m_refusingComputer = holder;
    SetLastError(QStringLiteral("the engine of computer %1 serves this catalog").arg(holder));
    return kDbNotConnected;
}

int CSqlDatabase::CheckNotServedElsewhere()
{
    if (m_holdsCatalog || Dialect().Backend() != DbBackend::kPostgres)
        return kNoError;
    QString holder;
    if (const int result = EngineComputer(holder); result != kNoError)
        return result;
    if (holder.isEmpty() || SessionName(holder) == SessionName(ThisComputer()))
        return kNoError;
    SetLastError(QStringLiteral("the engine of computer %1 serves this catalog: its tables are left as they are")
                     .arg(holder));
    return kDbTableDropFailed;
}

void CSqlDatabase::OnReopened()
{
    // A new session holds nothing: the engine takes its catalog again.
    if (m_holdsCatalog)
        ClaimCatalog();
}
