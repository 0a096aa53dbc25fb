// CSqlDatabase: which program's engine serves the catalog. Several workstations share a PostgreSQL
// catalog, and one engine keeps its PBXs' snapshot tables. Its claim is held by something that lives as
// long as the engine: on PostgreSQL a session lock of its connection, on SQLite an open-file lock of its
// process on a file beside the catalog. The claim's name says which program holds it and on which
// computer, so that another program's server start or commands - on another computer, or on the same
// computer from a second suite folder - see whose the tables are and leave them alone. A claim ends with
// its holder: an engine that stopped, or lost its connection, leaves the catalog free.
#include "sqldatabase.h"

#include "engineclaimfile.h"
#include "engineerrorcode.h"

#include <QRandomGenerator>

#include <utility>

namespace {

// The lock's two keys: the suite's ("Corv") and the engine's claim.
constexpr char kTryClaim[] = "SELECT pg_try_advisory_lock(1131376246, 1) AS Taken";
constexpr char kClaimHolder[] =
    "SELECT a.application_name AS Holder FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
    "WHERE l.locktype = 'advisory' AND l.classid = 1131376246 AND l.objid = 1 AND l.objsubid = 2 AND l.granted "
    "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())";
constexpr char kSessionClaim[] =
    "SELECT count(*) AS Held FROM pg_locks WHERE locktype = 'advisory' AND classid = 1131376246 AND objid = 1 "
    "AND objsubid = 2 AND granted AND pid = pg_backend_pid()";
constexpr char kNameSession[] = "SELECT set_config('application_name', ?, false) AS Name";
// The server keeps 63 bytes of a session's name, in ASCII: the program comes first, so that a long
// computer name is what is cut.
constexpr int kClaimNameLength = 63;
const QString kClaimPrefix = QStringLiteral("Pultex engine ");
const QString kClaimantEnd = QStringLiteral(": ");

// This program's own: random, so that two programs never share one, whatever their computers' names.
QString ProgramClaimant()
{
    static const QString claimant =
        QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return claimant;
}

QString ClaimName(const QString& claimant, const QString& computer)
{
    QString ascii;
    for (const QChar c : computer)
        ascii += c.unicode() >= 0x20 && c.unicode() < 0x7F ? c : QChar(u'?');
    return (kClaimPrefix + claimant + kClaimantEnd + ascii).left(kClaimNameLength);
}

// The claimant and computer a claim's name gives; a name that is not ours names its holder as it is.
void ParseClaimName(const QString& name, QString& claimant, QString& computer)
{
    claimant.clear();
    computer = name;
    const int end = name.indexOf(kClaimantEnd, kClaimPrefix.size());
    if (name.startsWith(kClaimPrefix) && end > kClaimPrefix.size()) {
        claimant = name.mid(kClaimPrefix.size(), end - kClaimPrefix.size());
        computer = name.mid(end + kClaimantEnd.size());
    }
    if (computer.isEmpty())
        computer = CSqlDatabase::kUnnamedHolder;
}

}  // namespace

QString CSqlDatabase::Claimant() const { return m_claimant.isNull() ? ProgramClaimant() : m_claimant; }

int CSqlDatabase::ReadClaim(bool& held, QString& claimant, QString& computer)
{
    held = false;
    claimant.clear();
    computer.clear();
    QString name;
    if (Dialect().Backend() == DbBackend::kSqlite) {
        EngineClaimFile file(Parameters().file);
        if (!file.ReadHolder(name, held)) {
            SetLastError(file.ErrorText());
            return kDbTableCheckFailed;
        }
    } else {
        if (!IsOpen())
            return kDbNotConnected;
        if (OpenRecordset(QString::fromLatin1(kClaimHolder)) != kNoError)
            return kDbTableCheckFailed;
        held = !IsEof();
        const int result = held ? FieldText(QStringLiteral("Holder"), name) : kNoError;
        CloseRecordset();
        if (result != kNoError)
            return result;
    }
    if (held)
        ParseClaimName(name, claimant, computer);
    return kNoError;
}

int CSqlDatabase::EngineComputer(QString& computer)
{
    bool held = false;
    QString claimant;
    return ReadClaim(held, claimant, computer);
}

int CSqlDatabase::TakeClaim(const QString& name, bool& taken)
{
    taken = false;
    if (Dialect().Backend() == DbBackend::kSqlite) {
        if (!m_claimFile)
            m_claimFile = std::make_unique<EngineClaimFile>(Parameters().file);
        switch (m_claimFile->Take(name)) {
        case EngineClaimFile::Outcome::kTaken:
            taken = true;
            return kNoError;
        case EngineClaimFile::Outcome::kHeld:
            m_claimFile.reset();
            return kNoError;
        case EngineClaimFile::Outcome::kFailed:
            SetLastError(m_claimFile->ErrorText());
            m_claimFile.reset();
            return kDbTableCheckFailed;
        }
    }
    // Named before the lock is tried: whoever sees the lock held sees whose it is.
    if (Run(QString::fromLatin1(kNameSession), {name}, kDbTableCheckFailed) != kNoError)
        return kDbTableCheckFailed;
    QString text;
    double number = 0;
    if (OpenRecordset(QString::fromLatin1(kTryClaim)) != kNoError || IsEof() ||
        GetFieldValue(QStringLiteral("Taken"), text, number) != kNoError) {
        CloseRecordset();
        return kDbTableCheckFailed;
    }
    CloseRecordset();
    taken = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || number != 0 || text == QLatin1String("1");
    return kNoError;
}

void CSqlDatabase::Hold()
{
    m_holdsCatalog = true;
    m_refusal = ServerRefusal::kNone;  // a refusal of an earlier attempt is over
    m_refusingComputer.clear();
    m_refusedByAnotherName = false;
}

int CSqlDatabase::RefuseClaim(const QString& computer)
{
    m_refusal = ServerRefusal::kServedElsewhere;
    const bool unnamed = computer.isEmpty() || computer == CSqlDatabase::kUnnamedHolder;
    // On SQLite a live holder whose name cannot be read reached the file by another name.
    m_refusedByAnotherName = unnamed && Dialect().Backend() == DbBackend::kSqlite;
    m_refusingComputer = unnamed ? CSqlDatabase::kUnnamedHolder : computer;
    SetLastError(QStringLiteral("the engine of computer %1 serves this catalog").arg(m_refusingComputer));
    return kDbNotConnected;
}

int CSqlDatabase::TakeClaimRowUnderLock()
{
    EngineClaimRow row;
    bool taken = false;
    if (ReadClaimRow(row) != kNoError)
        return kDbTableCheckFailed;
    // An engine of this computer that ended while the server was away writes no heartbeat any more.
    const bool gone = row.fresh && row.claimant != Claimant() && row.process.IsGoneFromThisComputer();
    // A row no longer written whose engine still answers on its request port: that engine is alive, and
    // the catalog stays its own.
    if (!row.fresh && RowEngineAnswers(row)) {
        if (UnlockClaim() != kNoError)
            return kDbTableCheckFailed;
        const int refused = RefuseClaim(row.computer);
        SetLastError(LastError() + QStringLiteral(" (its engine answers on its request port)"));
        return refused;
    }
    if (TakeClaimRow(gone ? row.claimant : QString(), taken) != kNoError)
        return kDbTableCheckFailed;
    if (taken) {
        if (gone)
            m_claimNote = QStringLiteral("the engine process %1 of this computer that served the catalog has ended: "
                                         "this engine serves it now")
                              .arg(row.process.id);
        Hold();
        return kNoError;
    }
    // The engine the row names is alive (its server restarted before it took its claim again): the lock is
    // its to take back.
    if (UnlockClaim() != kNoError)
        return kDbTableCheckFailed;
    if (ReadClaimRow(row) != kNoError)
        return kDbTableCheckFailed;
    return RefuseClaim(row.computer);
}

int CSqlDatabase::TakeOverClaim(const QString& holderClaimant, bool& taken, QString& serving)
{
    taken = false;
    EngineClaimRow row;
    if (ReadClaimRow(row) != kNoError)
        return kDbTableCheckFailed;
    if (row.fresh && row.claimant == Claimant()) {
        // This engine's: its lock waits on a session of its own that the server has not ended yet.
        if (TakeClaimRow(QString(), taken) != kNoError)
            return kDbTableCheckFailed;
    } else if (!holderClaimant.isEmpty() && row.claimant == holderClaimant && row.process.IsGoneFromThisComputer()) {
        // A session left open by an engine process of this computer that ended (its host went silent): it
        // keeps nothing that runs, and is ended where the server lets it.
        qint64 session = 0;
        bool ended = false;
        if (EndHolderSession(session, ended) != kNoError)
            return kDbTableCheckFailed;
        bool locked = false;
        if (ended && TakeClaim(ClaimName(Claimant(), ThisComputer()), locked) != kNoError)
            return kDbTableCheckFailed;
        if (TakeClaimRow(holderClaimant, taken) != kNoError)
            return kDbTableCheckFailed;
        if (taken)
            m_claimNote = ended ? QStringLiteral("the claim of the catalog was held by session %1 of the engine process %2 "
                                                 "of this computer, which has ended: that session was ended and this "
                                                 "engine serves the catalog")
                                      .arg(session)
                                      .arg(row.process.id)
                                : QStringLiteral("the claim of the catalog is held by session %1 of the engine process %2 "
                                                 "of this computer, which has ended; the server does not let this "
                                                 "engine end it: this engine serves the catalog, and takes the "
                                                 "session's lock once the server ends it")
                                      .arg(session)
                                      .arg(row.process.id);
    }
    if (taken)
        Hold();
    serving = row.fresh ? row.computer : QString();
    return kNoError;
}

int CSqlDatabase::ClaimCatalog()
{
    m_holdsCatalog = false;
    // PostgreSQL: the row that outlives a restart of the server, made before the first claim.
    const bool withRow = Dialect().Backend() == DbBackend::kPostgres;
    if (withRow && EnsureClaimRow() != kNoError)
        return kDbTableCheckFailed;
    const QString name = ClaimName(Claimant(), ThisComputer());
    bool held = false;
    QString claimant;
    QString holder;
    // A holder may end between the attempt and the look at whose the claim is: then one attempt more.
    for (int attempt = 0; attempt < 2 && !held; ++attempt) {
        bool taken = false;
        if (const int result = TakeClaim(name, taken); result != kNoError)
            return result;
        if (taken && withRow)
            return TakeClaimRowUnderLock();
        if (taken) {
            Hold();
            return kNoError;
        }
        if (const int result = ReadClaim(held, claimant, holder); result != kNoError)
            return result;
    }
    // This program's own engine has it (a second connection of the same program, as its configuration's).
    // The computer's name proves nothing: a second suite folder on the server's computer gives the same.
    if (held && claimant == Claimant())
        return kNoError;
    QString serving;
    if (withRow) {
        bool taken = false;
        if (TakeOverClaim(held ? claimant : QString(), taken, serving) != kNoError)
            return kDbTableCheckFailed;
        if (taken)
            return kNoError;
    }
    // The engine the row names serves it; else the lock's holder, whatever it is.
    return RefuseClaim(!serving.isEmpty() ? serving : held ? holder : QString());
}

int CSqlDatabase::CheckNotServedElsewhere()
{
    if (m_holdsCatalog)
        return kNoError;
    bool held = false;
    QString claimant;
    QString holder;
    if (const int result = ReadClaim(held, claimant, holder); result != kNoError)
        return result;
    if (held && claimant == Claimant())
        return kNoError;  // this program's engine holds it: its configuration's connection may change them
    // The tables are those of whichever engine takes the catalog next: a connection that holds no claim
    // never drops or empties them.
    SetLastError(held ? QStringLiteral("the engine of computer %1 serves this catalog: its tables are left as they are")
                            .arg(holder)
                      : QStringLiteral("no engine of this program serves this catalog: its tables are left as they are"));
    return kDbTableDropFailed;
}

int CSqlDatabase::SessionHoldsClaim(bool& holds)
{
    holds = false;
    double count = 0;
    QString text;
    if (OpenRecordset(QString::fromLatin1(kSessionClaim)) != kNoError || IsEof() ||
        GetFieldValue(QStringLiteral("Held"), text, count) != kNoError) {
        CloseRecordset();
        return kDbTableCheckFailed;
    }
    CloseRecordset();
    holds = count > 0;
    return kNoError;
}

int CSqlDatabase::HoldClaim()
{
    if (!m_claimWanted)
        return kNoError;
    // A refusal is the answer of the attempt that met it: a server that answers nothing now refuses nothing,
    // and one that still has another engine serve the catalog says so again below.
    const ServerRefusal refusal = std::exchange(m_refusal, ServerRefusal::kNone);
    const QString refusingComputer = std::exchange(m_refusingComputer, QString());
    const bool byAnotherName = std::exchange(m_refusedByAnotherName, false);
    if (IsConnectionLost() && Reconnect() != kNoError) {
        if (SetUpRefusedRecently()) {
            // Not asked again yet: the engine that refused it a moment ago still does.
            m_refusal = refusal;
            m_refusingComputer = refusingComputer;
            m_refusedByAnotherName = byAnotherName;
        }
        return kDbNotConnected;  // the server is away, or another engine took the catalog meanwhile
    }
    if (Dialect().Backend() == DbBackend::kPostgres && m_holdsCatalog) {
        // A statement of its own: a server that restarted is found gone here, and the connection opened
        // again takes the claim again (OnReopened) before any other statement of the engine runs.
        bool holds = false;
        if (SessionHoldsClaim(holds) != kNoError)
            return IsConnectionLost() || !IsOpen() ? kDbNotConnected : kDbTableCheckFailed;
        // The heartbeat that tells every other program this engine is alive, whatever the lock says.
        bool ours = false;
        if (holds && BeatClaimRow(ours) != kNoError)
            return IsConnectionLost() || !IsOpen() ? kDbNotConnected : kDbTableCheckFailed;
        if (holds && !ours)
            UnlockClaim();  // its heartbeat went stale and another engine took the catalog: that one's now
        if (!holds || !ours)
            m_holdsCatalog = false;
    }
    if (m_holdsCatalog && CatalogFileReplaced()) {
        // Its writes would go to a file that no path leads to: the connection is opened again on the file
        // the path leads to now, and the claim taken on it, by the next check.
        LetReplacedFileGo();
        DropAsLost(QStringLiteral("the catalog file %1 was replaced or removed").arg(Parameters().file));
        return kDbNotConnected;
    }
    if (m_holdsCatalog)
        return kNoError;
    // Not held: this program's other connection had it (it is taken once that one lets it go), or the
    // claim could not be taken at the last reconnection.
    return ClaimCatalog();
}

int CSqlDatabase::OnReopened()
{
    // A new session holds nothing: the engine takes its catalog again before anything else runs on it, and
    // a catalog another engine took meanwhile is left to it. The SQLite claim is the process's, not the
    // connection's, and stays while its file is the catalog's. A catalog that a newer version laid out
    // meanwhile is refused, as at the start.
    if (const int refused = RefuseNewerCatalog(); refused != kNoError)
        return refused;
    if (!m_claimWanted)
        return kNoError;
    // The connection itself opens the path's file again once the one it held was replaced: the claim goes
    // with it, before the engine's next statement.
    if (m_holdsCatalog && CatalogFileReplaced())
        LetReplacedFileGo();
    if (Dialect().Backend() != DbBackend::kPostgres && m_holdsCatalog)
        return kNoError;
    return ClaimCatalog();  // SQLite: the file the path leads to now, after the one held was replaced
}

void CSqlDatabase::LetReplacedFileGo()
{
    m_claimNote = QStringLiteral("the catalog file %1 was replaced or removed while the engine ran: nothing is "
                                 "stored in the file it replaced, and the PBXs' logs are not cleared, until "
                                 "the engine holds the file its path leads to")
                      .arg(Parameters().file);
    m_holdsCatalog = false;
    m_claimFile.reset();
}

bool CSqlDatabase::CatalogFileReplaced() const
{
    return Dialect().Backend() == DbBackend::kSqlite && m_claimFile && !m_claimFile->StillLeadsToFile();
}
