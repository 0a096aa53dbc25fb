#include "pendingeventstore.h"

#include "binaryrecord.h"
#include "engineerrorcode.h"
#include "oledate.h"
#include "pbxrecord.h"
#include "sqldatabase.h"
#include "sqlitebusywait.h"
#include "storedwakeups.h"

#include <QFile>
#include <QSaveFile>
#include <QTime>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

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

// The console's call: extension, end, call state.
constexpr qsizetype kConsoleCallEnd = 2;
constexpr qsizetype kConsoleCallState = 10;
// How late a wake-up result may be stored and still end the single wake-up that rang.
constexpr qint64 kEndsItsSingleWithinSeconds = 10 * 60;

qsizetype RecordSize(PendingEventStore::Kind kind)
{
    switch (kind) {
    case PendingEventStore::Kind::kWakeUpResult: return PbxRecord::kWakeEventSize;
    case PendingEventStore::Kind::kConsoleCall: return kConsoleCallState + PbxRecord::kCallStateSize;
    case PendingEventStore::Kind::kCallRecord: break;
    }
    return PbxRecord::kCallEventSize;
}

char KindLetter(PendingEventStore::Kind kind)
{
    switch (kind) {
    case PendingEventStore::Kind::kWakeUpResult: return 'W';
    case PendingEventStore::Kind::kConsoleCall: return 'S';
    case PendingEventStore::Kind::kCallRecord: break;
    }
    return 'C';
}

// A record shorter than its kind's, or whose times no clock shows, cannot be dated: it is not kept, as no
// store would take it (a call record is padded to its size first, as the PBX's frames are).
bool HasValidTimes(const PendingEventStore::Record& record)
{
    if (record.payload.size() < RecordSize(record.kind))
        return false;
    if (record.kind == PendingEventStore::Kind::kWakeUpResult)
        return TimeAt(record.payload, PbxRecord::kWakeEventTime).isValid();
    if (record.kind == PendingEventStore::Kind::kConsoleCall)
        return OleDate(GetF64(record.payload, kConsoleCallEnd)).IsValid() &&
               OleDate(GetF64(record.payload, kConsoleCallState + PbxRecord::kCallStateStart)).IsValid();
    return TimeAt(record.payload, PbxRecord::kCallEventStart).isValid() &&
           TimeAt(record.payload, PbxRecord::kCallEventEnd).isValid();
}

// A line of the kept file: kind (C a call record, W a wake-up result), PBX, whether a wake-up result's row
// is stored already, the moment it was received (UTC), its bytes in hexadecimal.
constexpr int kKeptFields = 5;

QByteArray KeptLine(PendingEventStore::Kind kind, int pbx, bool inserted, const QDateTime& received,
                    const QByteArray& payload)
{
    return QByteArray(1, KindLetter(kind)) + ' ' +
           QByteArray::number(pbx) + ' ' + (inserted ? '1' : '0') + ' ' +
           received.toUTC().toString(Qt::ISODate).toLatin1() + ' ' + payload.toHex() + "\r\n";
}

// The lines of a kept file, read whole: false when it is there and cannot be read to its end.
bool KeptLines(const QString& path, QList<QByteArray>& lines, QString& error)
{
    lines.clear();
    if (path.isEmpty() || !QFile::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError || text.size() != file.size()) {
        error = file.errorString();
        return false;
    }
    for (const QByteArray& line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return true;
}

// The extension a record is of: records of one extension are stored in the order they came.
std::pair<int, int> Lane(const PendingEventStore::Record& record)
{
    if (record.kind == PendingEventStore::Kind::kWakeUpResult)
        return {record.pbx, ByteAt(record.payload, 0)};
    if (record.kind == PendingEventStore::Kind::kConsoleCall)
        return {record.pbx, GetU16(record.payload.leftJustified(2, '\0'), 0)};
    const QByteArray padded = record.payload.leftJustified(PbxRecord::kCallEventSize, '\0');
    return {record.pbx, GetU16(padded, PbxRecord::kCallEventExtension)};
}

}  // namespace

// The watch is told of a wait a moment into it: the lock limit counts from the wait's start.
PendingEventStore::PendingEventStore(Services services)
    : m_services(std::move(services)), m_watch(kLockTryLimit - SqliteBusyWait::kMoment)
{
}

PendingEventStore::~PendingEventStore() { Stop(); }

bool PendingEventStore::Keep(Record record)
{
    // Kept at their kinds' sizes, so that a line of the kept file is a whole record or none.
    if (record.kind == Kind::kCallRecord)
        record.payload = record.payload.left(PbxRecord::kCallEventSize).leftJustified(PbxRecord::kCallEventSize, '\0');
    else
        record.payload = record.payload.left(RecordSize(record.kind));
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

QString PendingEventStore::SetAsideFile() const
{
    if (m_services.keptFile.isEmpty())
        return {};
    const qsizetype dot = m_services.keptFile.lastIndexOf(u'.');
    return dot > m_services.keptFile.lastIndexOf(u'/') ? m_services.keptFile.left(dot) + QStringLiteral("-SetAside") +
                                                           m_services.keptFile.mid(dot)
                                                     : m_services.keptFile + QStringLiteral("-SetAside");
}

void PendingEventStore::SetAside(const QByteArray& lines, const QString& why) const
{
    const QString path = SetAsideFile();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(lines) != lines.size() ||
        !file.flush()) {
        Report(why + QStringLiteral("; it cannot be set aside in %1 (%2): lost").arg(path, file.errorString()));
        return;
    }
    Report(why + QStringLiteral("; set aside in %1").arg(path));
}

void PendingEventStore::HandOverKeptFile()
{
    QList<QByteArray> lines;
    QString error;
    if (!KeptLines(m_services.keptFile, lines, error)) {
        // Neither stored in part nor overwritten at the end: moved away whole, for someone to look at.
        const QString aside = m_services.keptFile + QStringLiteral(".unread-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const bool moved = QFile::rename(m_services.keptFile, aside);
        {
            std::lock_guard lock(m_mutex);
            m_keptFileBlocked = !moved;
        }
        Report(QStringLiteral("%1 cannot be read (%2): ").arg(m_services.keptFile, error) +
               (moved ? QStringLiteral("set aside as %1").arg(aside)
                      : QStringLiteral("left as it is, and what this run leaves is not written over it")));
        return;
    }
    if (lines.isEmpty())
        return;
    std::deque<Entry> entries;
    QByteArray unreadable;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        Entry entry;
        const bool known = fields.size() == kKeptFields && (fields[0] == "C" || fields[0] == "W" || fields[0] == "S");
        if (known) {
            entry.record.kind = fields[0] == "C"   ? Kind::kCallRecord
                                : fields[0] == "W" ? Kind::kWakeUpResult
                                                   : Kind::kConsoleCall;
            entry.record.pbx = fields[1].toInt();
            entry.inserted = fields[2] == "1";
            entry.record.received = QDateTime::fromString(QString::fromLatin1(fields[3]), Qt::ISODate).toLocalTime();
            entry.record.payload = QByteArray::fromHex(fields[4]);
        }
        // A line cut short is no record: its missing bytes would be read as zeros, a time that never was.
        if (!known || fields[4].size() != 2 * RecordSize(entry.record.kind) || !entry.record.received.isValid() ||
            !HasValidTimes(entry.record)) {
            Report(QStringLiteral("a line of %1 is not a whole kept record: %2")
                       .arg(m_services.keptFile, QString::fromLatin1(line.left(100))));
            unreadable += line + "\r\n";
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
    if (!unreadable.isEmpty())
        SetAside(unreadable, QStringLiteral("%1 lines of %2 are not whole records")
                                 .arg(unreadable.count('\n'))
                                 .arg(m_services.keptFile));
    if (!beyond.empty())
        WriteKeptFile(beyond);
    Report(QStringLiteral("%1 records left unstored by the last run are tried again").arg(handedOver));
}

bool PendingEventStore::WriteKeptFile(const std::deque<Entry>& left) const
{
    if (m_services.keptFile.isEmpty())
        return false;
    {
        std::lock_guard lock(m_mutex);
        if (m_keptFileBlocked) {
            Report(QStringLiteral("%1 could not be read at the start: it is not written over").arg(m_services.keptFile));
            return false;
        }
    }
    // Records of an earlier run that this one did not take (it was never started, or more than may wait)
    // stay first.
    QList<QByteArray> earlier;
    QString error;
    if (!KeptLines(m_services.keptFile, earlier, error)) {
        Report(QStringLiteral("%1 cannot be read (%2): it is not written over").arg(m_services.keptFile, error));
        return false;
    }
    QByteArray text;
    for (const QByteArray& line : earlier)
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
            m_watch.BeginEnding();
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

bool PendingEventStore::IsPastEndingLimit() const
{
    return m_watch.PastBudget(kEndingLimit - EndingCatalogWatch::kEndingBudget);
}

void PendingEventStore::Report(const QString& line) const
{
    if (m_services.report)
        m_services.report(line);
}

QString PendingEventStore::HeldBackCause(const Record& record)
{
    if (!m_lastError.isEmpty())
        return m_lastError;
    if (m_database->PbxCount() == 0)
        return QStringLiteral("the catalog lists no PBX yet");
    // What the store reads before it writes, in that order: the first row missing is named. The start-up
    // reads of the PBX store them.
    const int pbx = record.pbx;
    const auto missing = [&](EngineTable table, const QString& row) {
        return QStringLiteral("%1 is not in %2 yet").arg(row, m_database->PbxTableName(table, pbx));
    };
    QByteArray row;
    if (record.kind == Kind::kWakeUpResult) {
        const int extension = ByteAt(record.payload, 0);
        return m_database->ReadWakeUp(pbx, extension, row) != kNoError
                   ? missing(EngineTable::kDerivedStatus, QStringLiteral("the row of extension %1").arg(extension))
                   : QStringLiteral("its PBX's tables or row are not there");
    }
    const int extension = record.kind == Kind::kConsoleCall
                              ? GetU16(record.payload.leftJustified(2, '\0'), 0)
                              : GetU16(record.payload.leftJustified(PbxRecord::kCallEventSize, '\0'),
                                       PbxRecord::kCallEventExtension);
    if (m_database->ReadInitialization(pbx, row) != kNoError)
        return missing(EngineTable::kInitialization, QStringLiteral("the PBX's initialization"));
    if (m_database->ReadSystemConfiguration(pbx, row) != kNoError)
        return missing(EngineTable::kSystemConfiguration, QStringLiteral("the PBX's system configuration"));
    if (m_database->ReadDerivedProgrammation(pbx, extension, row) != kNoError)
        return missing(EngineTable::kDerivedProgrammations, QStringLiteral("the programming of extension %1").arg(extension));
    return QStringLiteral("its PBX's tables or row are not there");
}

QString PendingEventStore::Describe(const Record& record)
{
    if (record.kind == Kind::kConsoleCall)
        return QStringLiteral("PBX %1 extension %2: the console's log of the call that ended at %3")
            .arg(record.pbx)
            .arg(GetU16(record.payload.leftJustified(2, '\0'), 0))
            .arg(OleDate(GetF64(record.payload.leftJustified(kConsoleCallState, '\0'), kConsoleCallEnd))
                     .ToDateTime()
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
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

std::optional<std::size_t> PendingEventStore::NextDue(std::chrono::steady_clock::time_point& until) const
{
    const auto now = std::chrono::steady_clock::now();
    until = std::chrono::steady_clock::time_point::max();
    std::vector<std::pair<int, int>> waitingLanes;
    for (std::size_t i = 0; i < m_waiting.size(); ++i) {
        const Entry& entry = m_waiting[i];
        const std::pair<int, int> lane = Lane(entry.record);
        if (std::find(waitingLanes.begin(), waitingLanes.end(), lane) != waitingLanes.end())
            continue;
        if (entry.notBefore <= now)
            return i;
        until = std::min(until, entry.notBefore);
        waitingLanes.push_back(lane);
    }
    return std::nullopt;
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
        std::size_t index = 0;
        Catalog catalog;
        bool ending = false;
        {
            std::unique_lock lock(m_mutex);
            std::optional<std::size_t> due;
            for (;;) {
                // At the end, what a working catalog takes is tried to the limit; a wait for the catalog gave
                // up after the budget (below). Records held back for their PBX's tables are left then.
                if (IsPastEndingLimit() || (m_waiting.empty() && m_stopping))
                    break;
                // The thread runs for the program's life: Keep hands records to it and does not begin another.
                if (m_waiting.empty()) {
                    m_changed.wait(lock);
                    continue;
                }
                auto until = std::chrono::steady_clock::time_point::max();
                due = NextDue(until);
                if (due || m_stopping)
                    break;
                m_changed.wait_until(lock, until);
            }
            if (!due)
                break;
            index = *due;
            entry = m_waiting[index];
            catalog = m_catalog;
            ending = m_stopping;
        }
        ConnectIfChanged(catalog);
        const Outcome outcome = Store(entry, ending);

        std::unique_lock lock(m_mutex);
        // Only this thread takes records out: the entry is still at its place or, records handed over since
        // coming after it, there.
        Entry& stored = m_waiting[index];
        if (outcome == Outcome::kStored || outcome == Outcome::kRefused || outcome == Outcome::kSetAside) {
            m_waiting.erase(m_waiting.begin() + static_cast<std::ptrdiff_t>(index));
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
        stored.inserted = entry.inserted;
        stored.failedOnce = true;
        if (!m_waitingSince)
            m_waitingSince = QDateTime::currentDateTime();
        if (outcome == Outcome::kHeld) {
            // The others go on meanwhile.
            stored.notBefore = std::chrono::steady_clock::now() + kHeldPause;
            if (!std::exchange(stored.heldBack, true))
                Report(Describe(entry.record) + QStringLiteral(" cannot be stored now (code %1: %2): held back, and "
                                                               "the records of other PBXs and extensions are stored "
                                                               "meanwhile")
                           .arg(m_lastResult)
                           .arg(HeldBackCause(entry.record)));
            continue;
        }
        if (!entry.failedOnce)
            Report(Describe(entry.record) + QStringLiteral(" cannot be stored now (code %1: %2): kept and tried again, "
                                                           "%3 records waiting")
                       .arg(m_lastResult)
                       .arg(m_lastError)
                       .arg(m_waiting.size()));
        // A try that the end gave up is the last: a new one that meets the lock would wait a moment more
        // before its watch is asked.
        if (ending || m_stopping)
            break;
        // The catalog failed: every record waits.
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
        if (entry.record.kind == Kind::kConsoleCall)
            Report(Describe(entry.record) + QStringLiteral(" is not stored at the end") +
                   (kept ? next : QStringLiteral(": lost")));
        else if (entry.record.kind == Kind::kCallRecord)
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
    if (m_database->IsOpen() && m_database->PbxCount() > 0 &&
        (entry.record.pbx < 0 || entry.record.pbx >= m_database->PbxCount())) {
        // A PBX the catalog does not have (removed since, or the kept file of another catalog): no try
        // would store it, and it holds nobody else.
        SetAside(KeptLine(entry.record.kind, entry.record.pbx, entry.inserted, entry.record.received,
                          entry.record.payload),
                 Describe(entry.record) + QStringLiteral(" cannot be stored: the catalog has %1 PBXs")
                     .arg(m_database->PbxCount()));
        return Outcome::kSetAside;
    }
    if (m_database->IsOpen()) {
        // Dated by the moment the PBX reported it, whenever it is stored.
        const QDateTime received = entry.record.received;
        m_database->SetMomentClock([received] { return received; });
        result = entry.record.kind == Kind::kCallRecord     ? StoreCallRecord(entry, ending)
                 : entry.record.kind == Kind::kConsoleCall ? StoreConsoleCall(entry)
                                                           : StoreWakeUpResult(entry);
        m_database->SetMomentClock({});
    }
    m_lastResult = result;
    m_lastError = m_database->LastError().trimmed();
    if (result == kNoError)
        return Outcome::kStored;
    if (CatalogFailed(result))
        return Outcome::kWaits;
    // The PBX's tables are made anew by the engine's start and filled by its start-up reads, while the
    // records the last run left are handed over already: the record waits for them, the others do not.
    if (result == kDbTableCheckFailed || m_database->PbxCount() == 0)
        return Outcome::kHeld;
    // Refused for what it holds: no later try would store it.
    if (entry.record.kind == Kind::kConsoleCall)
        Report(Describe(entry.record) + QStringLiteral(" is not stored (code %1: %2)")
                   .arg(result)
                   .arg(m_database->LastError().trimmed()));
    else if (entry.record.kind == Kind::kCallRecord)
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
    const int result = m_database->InsertCallEvent(record.pbx, payload, record.consoleCopy);
    if (result == kNoError && !ending && m_services.callStored)
        m_services.callStored(record.pbx, GetU16(payload, PbxRecord::kCallEventExtension));
    return result;
}

QByteArray PendingEventStore::ConsoleCall(int extension, double end, const QByteArray& callState)
{
    QByteArray payload(kConsoleCallState, '\0');
    PutU16(payload, 0, static_cast<std::uint16_t>(extension));
    PutF64(payload, kConsoleCallEnd, end);
    return payload + callState.left(PbxRecord::kCallStateSize).leftJustified(PbxRecord::kCallStateSize, '\0');
}

int PendingEventStore::StoreConsoleCall(const Entry& entry)
{
    const QByteArray& payload = entry.record.payload;
    return m_database->InsertCallSwNew(entry.record.pbx, OleDate(GetF64(payload, kConsoleCallEnd)), GetU16(payload, 0),
                                       payload.mid(kConsoleCallState), entry.failedOnce);
}

int PendingEventStore::StoreWakeUpResult(Entry& entry)
{
    const QByteArray& payload = entry.record.payload;
    if (!entry.inserted) {
        const int result = m_database->InsertWakeEvent(entry.record.pbx, payload.left(PbxRecord::kWakeEventSize),
                                                       entry.failedOnce);
        if (result != kNoError)
            return result;
        entry.inserted = true;
    }
    // The single wake-up that rang is spent: a restart of the PBX must not give it back. Only a result stored
    // soon after it rang tells that single from one a desk set since for the same time (the next guest's):
    // a later one leaves the stored wake-up as it is, and says so.
    const qint64 late = entry.record.received.secsTo(QDateTime::currentDateTimeUtc());
    if (late > kEndsItsSingleWithinSeconds || late < -kEndsItsSingleWithinSeconds) {
        Report(Describe(entry.record) +
               QStringLiteral(": stored %1 minutes after it rang, it leaves the wake-up stored for that time as it is")
                   .arg(late / 60));
        return kNoError;
    }
    return StoredWakeUps::EndRungSingle(*m_database, entry.record.pbx, ByteAt(payload, 0),
                                        ByteAt(payload, PbxRecord::kWakeEventTime),
                                        ByteAt(payload, PbxRecord::kWakeEventTime + 1));
}

bool PendingEventStore::CatalogFailed(int result)
{
    // A try that waited (a lock, the server's answer) failed for the catalog, and so did one without a
    // connection; one refused at once, on a connection that works, failed for the record.
    return m_watch.TakeWaited() || result == kDbNotConnected || !m_database->IsOpen() || m_database->IsConnectionLost();
}
