// CSqlDatabase: the row that says which engine serves a PostgreSQL catalog. The claim's lock is a session
// lock, and a server that restarts drops it with every session: the row outlives that. The serving engine
// writes its heartbeat into it at every check; a program that got the lock takes the row only when it is
// its own, nobody's (its engine ended in order), no longer written (older than the freshness), or written
// by a process of this computer that no longer runs. Otherwise it lets the lock go again: the engine the
// row names is alive and re-takes its catalog once it reconnects.
#include "sqldatabase.h"

#include "engineclaimfile.h"
#include "engineerrorcode.h"
#include "engineports.h"
#include "enginerequestprobe.h"
#include "registrykey.h"

#include <utility>

namespace {

constexpr char kMakeClaimTable[] =
    "CREATE TABLE IF NOT EXISTS EngineClaim (Catalog integer PRIMARY KEY, Claimant varchar(64), "
    "Computer varchar(64), Machine varchar(64), ProcessId bigint, ProcessStart bigint, Heartbeat timestamp with time zone)";
constexpr char kMakeClaimRow[] = "INSERT INTO EngineClaim (Catalog) VALUES (1) ON CONFLICT (Catalog) DO NOTHING";
constexpr char kReadClaimRow[] =
    "SELECT Claimant, Computer, Machine, ProcessId, ProcessStart, CASE WHEN Heartbeat IS NOT NULL AND Heartbeat >= "
    "clock_timestamp() - CAST(? AS integer) * interval '1 second' THEN 1 ELSE 0 END AS Fresh "
    "FROM EngineClaim WHERE Catalog = 1";
// One statement, so that two takers never both find the row free.
constexpr char kTakeClaimRow[] =
    "UPDATE EngineClaim SET Claimant = ?, Computer = ?, Machine = ?, ProcessId = CAST(? AS bigint), "
    "ProcessStart = CAST(? AS bigint), Heartbeat = clock_timestamp() WHERE Catalog = 1 AND "
    "(Claimant = ? OR Claimant = ? OR Heartbeat IS NULL OR "
    "Heartbeat < clock_timestamp() - CAST(? AS integer) * interval '1 second') RETURNING Catalog";
constexpr char kBeat[] =
    "UPDATE EngineClaim SET Heartbeat = clock_timestamp() WHERE Catalog = 1 AND Claimant = ? "
    "RETURNING Catalog";
constexpr char kLetRowGo[] = "UPDATE EngineClaim SET Heartbeat = NULL WHERE Catalog = 1 AND Claimant = ?";
constexpr char kUnlock[] = "SELECT pg_advisory_unlock(1131376246, 1) AS Done";
constexpr char kHolderBackend[] =
    "SELECT l.pid AS Backend FROM pg_locks l WHERE l.locktype = 'advisory' AND l.classid = 1131376246 AND "
    "l.objid = 1 AND l.objsubid = 2 AND l.granted "
    "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())";
// Waits up to 5 s for the session to end, so that its lock is free when the answer comes.
constexpr char kEndSession[] = "SELECT CASE WHEN pg_terminate_backend(CAST(? AS integer), 5000) THEN 1 ELSE 0 END AS Ended";

}  // namespace

int CSqlDatabase::NumberField(const QString& field, double& number)
{
    QString text;
    number = 0;
    return GetFieldValue(field, text, number) == kNoError ? kNoError : kDbTableCheckFailed;
}

int CSqlDatabase::EnsureClaimRow()
{
    // Two programs making the table at once: the second's attempt fails on the first's, and finds it made
    // when it tries again.
    for (int attempt = 0;; ++attempt) {
        if (Run(QString::fromLatin1(kMakeClaimTable), {}, kDbTableCheckFailed) == kNoError &&
            Run(QString::fromLatin1(kMakeClaimRow), {}, kDbTableCheckFailed) == kNoError)
            return kNoError;
        if (attempt > 0 || !IsOpen() || IsConnectionLost())
            return kDbTableCheckFailed;
    }
}

int CSqlDatabase::ReadClaimRow(EngineClaimRow& row)
{
    row = {};
    if (OpenRecordset(QString::fromLatin1(kReadClaimRow), {kClaimFreshSeconds}) != kNoError)
        return kDbTableCheckFailed;
    double id = 0;
    double start = 0;
    double fresh = 0;
    int result = kNoError;
    if (!IsEof()) {
        if (FieldText(QStringLiteral("Claimant"), row.claimant) != kNoError ||
            FieldText(QStringLiteral("Computer"), row.computer) != kNoError ||
            FieldText(QStringLiteral("Machine"), row.process.machine) != kNoError ||
            NumberField(QStringLiteral("ProcessId"), id) != kNoError ||
            NumberField(QStringLiteral("ProcessStart"), start) != kNoError ||
            NumberField(QStringLiteral("Fresh"), fresh) != kNoError)
            result = kDbTableCheckFailed;
    }
    CloseRecordset();
    row.process.id = static_cast<qint64>(id);
    row.process.start = static_cast<qint64>(start);
    row.fresh = fresh != 0 && !row.claimant.isEmpty();
    return result;
}

int CSqlDatabase::TakeClaimRow(const QString& gone, bool& taken)
{
    taken = false;
    const ClaimProcess self = ClaimProcess::Current();
    const QString claimant = Claimant();
    if (OpenRecordset(QString::fromLatin1(kTakeClaimRow),
                      {claimant, ThisComputer().left(64), self.machine, QString::number(self.id),
                       QString::number(self.start), claimant, gone.isEmpty() ? claimant : gone, kClaimFreshSeconds}) !=
        kNoError)
        return kDbTableCheckFailed;
    taken = !IsEof();
    CloseRecordset();
    return kNoError;
}

int CSqlDatabase::BeatClaimRow(bool& ours)
{
    ours = false;
    if (OpenRecordset(QString::fromLatin1(kBeat), {Claimant()}) != kNoError)
        return kDbTableCheckFailed;
    ours = !IsEof();
    CloseRecordset();
    return kNoError;
}

int CSqlDatabase::UnlockClaim() { return Run(QString::fromLatin1(kUnlock), {}, kDbTableCheckFailed); }

int CSqlDatabase::EndHolderSession(qint64& session, bool& ended)
{
    ended = false;
    session = 0;
    double backend = 0;
    if (OpenRecordset(QString::fromLatin1(kHolderBackend)) != kNoError)
        return kDbTableCheckFailed;
    const bool found = !IsEof() && NumberField(QStringLiteral("Backend"), backend) == kNoError;
    CloseRecordset();
    if (!found)
        return kNoError;  // it ended meanwhile
    double done = 0;
    // A server that does not let this role end another's session refuses: the claim is taken all the same.
    if (OpenRecordset(QString::fromLatin1(kEndSession), {static_cast<qint64>(backend)}) == kNoError && !IsEof())
        ended = NumberField(QStringLiteral("Ended"), done) == kNoError && done != 0;
    CloseRecordset();
    session = static_cast<qint64>(backend);
    return kNoError;
}

void CSqlDatabase::LetClaimGo()
{
    const bool held = std::exchange(m_holdsCatalog, false);
    m_claimWanted = false;  // a connection opened again for the statements below claims nothing
    m_claimFile.reset();
    if (Dialect().Backend() == DbBackend::kPostgres && held && IsOpen() && !IsConnectionLost()) {
        Run(QString::fromLatin1(kLetRowGo), {Claimant()}, kDbTableCheckFailed);
        UnlockClaim();
    }
}

QString CSqlDatabase::TakeClaimNote()
{
    QString note;
    note.swap(m_claimNote);
    return note;
}

bool CSqlDatabase::RowEngineAnswers(const EngineClaimRow& row)
{
    // This program's own, nobody's, and an ended process of this computer are no engine to ask.
    if (row.claimant.isEmpty() || row.claimant == Claimant() || row.computer.isEmpty() ||
        row.process.IsGoneFromThisComputer())
        return false;
    const std::uint16_t port =
        m_engineRequestPort != 0
            ? m_engineRequestPort
            : static_cast<std::uint16_t>(NetworkPort(EnginePorts::kRequestPortName, EnginePorts().requestPort));
    QString why;
    // Asked under the window's wait notice: a computer that does not answer costs a moment only.
    return AwaitedStep([&](const std::function<bool()>& keepWaiting) {
        return EngineRequestProbe::Answers(row.computer, port, keepWaiting, why);
    });
}
