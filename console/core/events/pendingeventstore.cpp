#include "pendingeventstore.h"

#include "binaryrecord.h"
#include "engineerrorcode.h"
#include "pbxrecord.h"
#include "sqldatabase.h"
#include "sqlitebusywait.h"
#include "storedwakeups.h"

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
    if (!m_started) {
        // The thread starts with the first record: a workstation that stores none has none.
        m_started = true;
        m_thread = std::thread(&PendingEventStore::Run, this);
    }
    m_changed.notify_all();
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
    for (;;) {
        Entry entry;
        Catalog catalog;
        bool ending = false;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_waiting.empty() || IsPastEndingBudget())
                break;
            entry = m_waiting.front();
            catalog = m_catalog;
            ending = m_stopping;
        }
        if (!m_database || m_connected.parameters.backend != catalog.parameters.backend ||
            m_connected.parameters.file != catalog.parameters.file ||
            m_connected.parameters.host != catalog.parameters.host ||
            m_connected.parameters.port != catalog.parameters.port ||
            m_connected.parameters.database != catalog.parameters.database ||
            m_connected.serverName != catalog.serverName)
            Connect(catalog);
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
        if (ending)
            break;
        m_changed.wait_for(lock, kRetryPause, [this] { return m_stopping.load(); });
    }
    std::deque<Entry> left;
    {
        std::lock_guard lock(m_mutex);
        left = m_waiting;
    }
    ReportLeft(left);
    // The connection is closed on the thread that used it.
    m_database.reset();
}

void PendingEventStore::ReportLeft(const std::deque<Entry>& left) const
{
    for (const Entry& entry : left) {
        if (entry.record.kind == Kind::kCallRecord)
            Report(Describe(entry.record) + QStringLiteral(" is not stored at the end: the call stays in the PBX's "
                                                           "log for the next start's download"));
        else if (entry.inserted)
            Report(Describe(entry.record) + QStringLiteral(" is stored, but its single wake-up is still stored on: "
                                                           "a restart of the PBX would give it back"));
        else
            Report(Describe(entry.record) + QStringLiteral(" (answer %1) is lost at the end")
                       .arg(ByteAt(entry.record.payload, 1)));
    }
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
    // connection; one refused at once, on a connection that works, failed for the record.
    return m_watch.TakeWaited() || result == kDbNotConnected || !m_database->IsOpen() ||
           m_database->IsConnectionLost() || m_database->PbxCount() == 0;
}
