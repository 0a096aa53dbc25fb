#include "pendingeventstore.h"

#include "binaryrecord.h"
#include "engineerrorcode.h"
#include "pbxrecord.h"
#include "sqldatabase.h"
#include "sqlitebusywait.h"
#include "storedwakeups.h"

#include <QFile>
#include <QSaveFile>
#include <QTime>

namespace {

std::int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int ByteAt(const QByteArray& record, qsizetype offset)
{
    return offset < record.size() ? static_cast<quint8>(record[offset]) : 0;
}

QTime TimeAt(const QByteArray& record, qsizetype offset)
{
    return QTime(ByteAt(record, offset), ByteAt(record, offset + 1), ByteAt(record, offset + 2));
}

QString TimeText(const QByteArray& record, qsizetype offset)
{
    const QTime time = TimeAt(record, offset);
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("??:??:??");
}

// A record whose times no clock shows cannot be dated: it is not kept, as no store would take it.
bool HasValidTimes(const PendingEventStore::Record& record)
{
    if (record.kind == PendingEventStore::Kind::kWakeUpResult)
        return TimeAt(record.payload, PbxRecord::kWakeEventTime).isValid();
    return TimeAt(record.payload, PbxRecord::kCallEventStart).isValid() &&
           TimeAt(record.payload, PbxRecord::kCallEventEnd).isValid();
}

// A line of the kept file: kind (C a call record, W a wake-up result), PBX, whether a wake-up result's row
// is stored already, the moment it was received (UTC), its bytes in hexadecimal.
constexpr int kKeptFields = 5;

QByteArray KeptLine(PendingEventStore::Kind kind, int pbx, bool inserted, const QDateTime& received,
                    const QByteArray& payload)
{
    return (kind == PendingEventStore::Kind::kCallRecord ? QByteArray("C ") : QByteArray("W ")) +
           QByteArray::number(pbx) + ' ' + (inserted ? '1' : '0') + ' ' +
           received.toUTC().toString(Qt::ISODate).toLatin1() + ' ' + payload.toHex() + "\r\n";
}

QList<QByteArray> KeptLines(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

}  // namespace

PendingEventStore::PendingEventStore(Services services) : m_services(std::move(services)) {}

PendingEventStore::~PendingEventStore() { Stop(); }

bool PendingEventStore::Keep(Record record)
{
    if (!HasValidTimes(record)) {
        Report(Describe(record) + QStringLiteral(": not stored, its time is impossible"));
        return false;
    }
    const Catalog catalog = m_services.catalog ? m_services.catalog() : Catalog{};
    std::lock_guard lock(m_mutex);
    if (m_ended || m_stopping) {
        Report(Describe(record) + QStringLiteral(": not stored, the engine ends"));
        return false;
    }
    if (m_waiting.size() >= kMaxWaiting) {
        Report(Describe(record) + QStringLiteral(": not stored, %1 records wait already").arg(kMaxWaiting));
        return false;
    }
    m_catalog = catalog;
    m_catalogKnown = true;
    m_waiting.push_back(Entry{std::move(record)});
    StartThread();
    m_changed.notify_all();
    return true;
}

void PendingEventStore::Start()
{
    const Catalog catalog = m_services.catalog ? m_services.catalog() : Catalog{};
    {
        std::lock_guard lock(m_mutex);
        if (m_ended || m_stopping)
            return;
        m_catalog = catalog;
        m_catalogKnown = static_cast<bool>(m_services.catalog);
        StartThread();
    }
    HandOverKeptFile();
}

void PendingEventStore::StartThread()
{
    if (m_started)
        return;
    m_started = true;
    m_thread = std::thread(&PendingEventStore::Run, this);
}

void PendingEventStore::HandOverKeptFile()
{
    const QList<QByteArray> lines = KeptLines(m_services.keptFile);
    if (lines.isEmpty())
        return;
    std::deque<Entry> entries;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != kKeptFields || (fields[0] != "C" && fields[0] != "W")) {
            Report(QStringLiteral("a line of %1 is not a kept record: %2")
                       .arg(m_services.keptFile, QString::fromLatin1(line.left(80))));
            continue;
        }
        Entry entry;
        entry.record.kind = fields[0] == "C" ? Kind::kCallRecord : Kind::kWakeUpResult;
        entry.record.pbx = fields[1].toInt();
        entry.inserted = fields[2] == "1";
        entry.record.received = QDateTime::fromString(QString::fromLatin1(fields[3]), Qt::ISODate).toLocalTime();
        entry.record.payload = QByteArray::fromHex(fields[4]);
        if (!entry.record.received.isValid() || !HasValidTimes(entry.record)) {
            Report(QStringLiteral("a line of %1 is not a kept record: %2")
                       .arg(m_services.keptFile, QString::fromLatin1(line.left(80))));
            continue;
        }
        entries.push_back(std::move(entry));
    }
    std::deque<Entry> beyond;  // more than may wait: left in the file for the start after
    std::size_t handedOver = 0;
    {
        std::lock_guard lock(m_mutex);
        // A store that ends already leaves the file to the next start.
        if (m_stopping || m_ended)
            return;
        for (Entry& entry : entries) {
            if (m_waiting.size() < kMaxWaiting) {
                m_waiting.push_back(std::move(entry));
                ++handedOver;
            } else {
                beyond.push_back(std::move(entry));
            }
        }
        // What is still left at this run's end is written again.
        QFile::remove(m_services.keptFile);
        m_changed.notify_all();
    }
    if (!beyond.empty())
        WriteKeptFile(beyond);
    Report(QStringLiteral("%1 records left unstored by the last run are tried again").arg(handedOver));
}

bool PendingEventStore::WriteKeptFile(const std::deque<Entry>& left) const
{
    if (m_services.keptFile.isEmpty())
        return false;
    // Records of an earlier run that this one did not take (it was never started, or more than may wait)
    // stay first.
    QByteArray text;
    for (const QByteArray& line : KeptLines(m_services.keptFile))
        text += line + "\r\n";
    for (const Entry& entry : left)
        text += KeptLine(entry.record.kind, entry.record.pbx, entry.inserted, entry.record.received,
                         entry.record.payload);
    QSaveFile file(m_services.keptFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        Report(QStringLiteral("%1 cannot be written: %2").arg(m_services.keptFile, file.errorString()));
        return false;
    }
    return true;
}

std::size_t PendingEventStore::Waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting.size();
}

std::size_t PendingEventStore::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_endingDeadline = SteadyMs() + kEndingBudget.count();
            m_stopping = true;
        }
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    m_ended = true;
    return m_waiting.size();
}

bool PendingEventStore::IsPastEndingBudget() const { return m_stopping && SteadyMs() >= m_endingDeadline; }

bool PendingEventStore::IsPastEndingLimit() const
{
    return m_stopping && SteadyMs() >= m_endingDeadline + (kEndingLimit - kEndingBudget).count();
}

void PendingEventStore::WaitWatch::WaitIsFor(Wait wait)
{
    m_waited = true;
    m_wait = wait;
    m_since = std::chrono::steady_clock::now();
}

bool PendingEventStore::WaitWatch::KeepWaiting()
{
    if (m_store.IsPastEndingBudget())
        return false;
    // The observer is told a moment into the wait: the limit counts from the wait's start.
    return m_wait != Wait::kLock || std::chrono::steady_clock::now() - m_since < kLockTryLimit - SqliteBusyWait::kMoment;
}

void PendingEventStore::Report(const QString& line) const
{
    if (m_services.report)
        m_services.report(line);
}

QString PendingEventStore::Describe(const Record& record)
{
    if (record.kind == Kind::kWakeUpResult)
        return QStringLiteral("PBX %1 extension %2: the result of the wake-up of %3")
            .arg(record.pbx)
            .arg(ByteAt(record.payload, 0))
            .arg(TimeText(record.payload, PbxRecord::kWakeEventTime));
    const QByteArray padded = record.payload.leftJustified(PbxRecord::kCallEventSize, '\0');
    return QStringLiteral("PBX %1 extension %2: the call record of %3-%4")
        .arg(record.pbx)
        .arg(GetU16(padded, PbxRecord::kCallEventExtension))
        .arg(TimeText(padded, PbxRecord::kCallEventStart), TimeText(padded, PbxRecord::kCallEventEnd));
}

void PendingEventStore::Run()
{
    {
        Catalog catalog;
        bool known = false;
        {
            std::lock_guard lock(m_mutex);
            catalog = m_catalog;
            known = m_catalogKnown;
        }
        // Opened now, so that the records that come at the end find it open.
        if (known)
            ConnectIfChanged(catalog);
    }
    for (;;) {
        Entry entry;
        Catalog catalog;
        bool ending = false;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            // At the end, what a working catalog takes is tried to the limit; a wait for the catalog gave up
            // after the budget (below).
            if (m_waiting.empty() || IsPastEndingLimit())
                break;
            entry = m_waiting.front();
            catalog = m_catalog;
            ending = m_stopping;
        }
        ConnectIfChanged(catalog);
        const Outcome outcome = Store(entry, ending);

        std::unique_lock lock(m_mutex);
        if (outcome != Outcome::kWaits) {
            m_waiting.pop_front();
            if (m_waitingSince && outcome == Outcome::kStored)
                ++m_storedInWait;
            if (m_waitingSince && m_waiting.empty()) {
                Report(QStringLiteral("%1 records kept since %2 are stored")
                           .arg(m_storedInWait)
                           .arg(m_waitingSince->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
                m_waitingSince.reset();
                m_storedInWait = 0;
            }
            continue;
        }
        m_waiting.front().inserted = entry.inserted;
        m_waiting.front().failedOnce = true;
        if (!entry.failedOnce) {
            if (!m_waitingSince)
                m_waitingSince = QDateTime::currentDateTime();
            Report(Describe(entry.record) + QStringLiteral(" cannot be stored now (code %1: %2): kept and tried again, "
                                                           "%3 records waiting")
                       .arg(m_lastResult)
                       .arg(m_lastError)
                       .arg(m_waiting.size()));
        }
        // A try that the end gave up is the last: a new one that meets the lock would wait a moment more
        // before its watch is asked.
        if (ending || m_stopping)
            break;
        m_changed.wait_for(lock, kRetryPause, [this] { return m_stopping.load(); });
    }
    std::deque<Entry> left;
    {
        std::lock_guard lock(m_mutex);
        left = m_waiting;
    }
    ReportLeft(left, !left.empty() && WriteKeptFile(left));
    // The connection is closed on the thread that used it.
    m_database.reset();
}

void PendingEventStore::ReportLeft(const std::deque<Entry>& left, bool kept) const
{
    const QString next = kept ? QStringLiteral("; kept in %1 for the next start").arg(m_services.keptFile) : QString();
    for (const Entry& entry : left) {
        if (entry.record.kind == Kind::kCallRecord)
            Report(Describe(entry.record) + QStringLiteral(" is not stored at the end: the call stays in the PBX's "
                                                           "log for the next start's download") + next);
        else if (entry.inserted)
            Report(Describe(entry.record) + QStringLiteral(" is stored, but its single wake-up is still stored on: "
                                                           "a restart of the PBX would give it back") + next);
        else if (kept)
            Report(Describe(entry.record) + QStringLiteral(" (answer %1) is not stored at the end")
                       .arg(ByteAt(entry.record.payload, 1)) + next);
        else
            Report(Describe(entry.record) + QStringLiteral(" (answer %1) is lost at the end")
                       .arg(ByteAt(entry.record.payload, 1)));
    }
}

void PendingEventStore::ConnectIfChanged(const Catalog& catalog)
{
    if (!m_database || m_connected.parameters.backend != catalog.parameters.backend ||
        m_connected.parameters.file != catalog.parameters.file ||
        m_connected.parameters.host != catalog.parameters.host ||
        m_connected.parameters.port != catalog.parameters.port ||
        m_connected.parameters.database != catalog.parameters.database ||
        m_connected.serverName != catalog.serverName)
        Connect(catalog);
}

void PendingEventStore::Connect(const Catalog& catalog)
{
    m_database.reset();
    m_database = std::make_unique<CSqlDatabase>(catalog.parameters);
    m_database->SetBusyWaitObserver(&m_watch);
    m_connected = catalog;
    // A connection that fails now is opened again by the next try (Store).
    m_database->Connect(catalog.serverName);
}

PendingEventStore::Outcome PendingEventStore::Store(Entry& entry, bool ending)
{
    m_watch.TakeWaited();
    int result = kDbNotConnected;
    // A connection that could not be opened is opened again, but not once the program ends: a server that
    // does not answer would hold the end.
    if (!m_database->IsOpen() && !ending)
        result = m_database->Connect(m_connected.serverName);
    else if (m_database->PbxCount() == 0 && !ending)
        m_database->LoadEngineConfiguration();  // the list of PBXs names their tables
    if (m_database->IsOpen()) {
        // Dated by the moment the PBX reported it, whenever it is stored.
        const QDateTime received = entry.record.received;
        m_database->SetMomentClock([received] { return received; });
        result = entry.record.kind == Kind::kCallRecord ? StoreCallRecord(entry, ending) : StoreWakeUpResult(entry);
        m_database->SetMomentClock({});
    }
    m_lastResult = result;
    m_lastError = m_database->LastError().trimmed();
    if (result == kNoError) {
        if (entry.failedOnce)
            ++m_storedLate;
        return Outcome::kStored;
    }
    if (CatalogFailed(result))
        return Outcome::kWaits;
    // Refused for what it holds: no later try would store it.
    if (entry.record.kind == Kind::kCallRecord)
        Report(Describe(entry.record) + QStringLiteral(" is not stored (code %1: %2): the call stays in the PBX's log "
                                                       "for the next download")
                   .arg(result)
                   .arg(m_database->LastError().trimmed()));
    else
        Report(Describe(entry.record) + QStringLiteral(": the single wake-up that rang is still stored on (code %1): a "
                                                       "restart of the PBX would give it back")
                   .arg(result));
    return Outcome::kRefused;
}

int PendingEventStore::StoreCallRecord(Entry& entry, bool ending)
{
    const Record& record = entry.record;
    const QByteArray payload = record.payload.left(PbxRecord::kCallEventSize).leftJustified(PbxRecord::kCallEventSize, '\0');
    const int result = m_database->InsertCallEvent(record.pbx, payload);
    if (result == kNoError && !ending && m_services.callStored)
        m_services.callStored(record.pbx, GetU16(payload, PbxRecord::kCallEventExtension));
    return result;
}

int PendingEventStore::StoreWakeUpResult(Entry& entry)
{
    const QByteArray& payload = entry.record.payload;
    if (!entry.inserted) {
        const int result = m_database->InsertWakeEvent(entry.record.pbx, payload.left(PbxRecord::kWakeEventSize));
        if (result != kNoError)
            return result;
        entry.inserted = true;
    }
    // The single wake-up that rang is spent: a restart of the PBX must not give it back.
    return StoredWakeUps::EndRungSingle(*m_database, entry.record.pbx, ByteAt(payload, 0),
                                        ByteAt(payload, PbxRecord::kWakeEventTime),
                                        ByteAt(payload, PbxRecord::kWakeEventTime + 1));
}

bool PendingEventStore::CatalogFailed(int result)
{
    // A try that waited (a lock, the server's answer) failed for the catalog, and so did one without a
    // connection; one refused at once, on a connection that works, failed for the record. So did one that
    // found the PBX's tables unreadable or empty: the engine's start makes them anew and its start-up reads
    // fill them, while the records the last run left are handed over already; the record waits for them.
    return m_watch.TakeWaited() || result == kDbNotConnected || result == kDbTableCheckFailed ||
           !m_database->IsOpen() || m_database->IsConnectionLost() || m_database->PbxCount() == 0;
}
