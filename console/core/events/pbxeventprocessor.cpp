/*
 * Takes each PBX frame that a link's channel announces, copies it out of the link's slot and
 * dispatches it by its event code through a fixed table of member handlers. StorePbxEvent runs
 * each frame twice: the in-memory part first, then the catalog part. Each handler checks InMemory
 * or InCatalog, which read m_part, to decide which of its steps it does. The catalog pass sets the
 * per-frame times (m_now, m_received, m_moment) before its handler runs, and the call-record and
 * wake-up handlers read them. Call records and wake-up results go to the pending store when one
 * exists and are otherwise stored here; only a call record stored here triggers a read of the
 * extension's log.
 */
#include "pbxeventprocessor.h"

#include "binaryrecord.h"
#include "boundpbxrecords.h"
#include "boundpbxupdates.h"
#include "downloadcalllog.h"
#include "engineclient.h"
#include "engineerrorcode.h"
#include "eventsender.h"
#include "pbxframe.h"
#include "pbxevents.h"
#include "pbxlink.h"
#include "pbxobjecttype.h"
#include "pbxrecord.h"
#include "pendingeventstore.h"
#include "sqldatabase.h"
#include "storedwakeups.h"
#include "terminationmessage.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// wParam carries a tag in bits 16-31 and the slot in bits 0-15: wParam 0xFFFF0003 gives slot 3 and
// tag 0xFFFF, which matches kSlotTag.
constexpr unsigned kSlotShift = 16;
constexpr std::uint64_t kSlotMask = 0xFFFF;
// The PBX's call record of event 67 that is kept: a call of a line (P[0] 2), incoming or outgoing.
constexpr std::uint8_t kCallRecordOfLine = 2;
// A record of the log read after a call is awaited no longer than a programming read: the window's thread
// waits meanwhile.
constexpr int kLogRecordSeconds = 6;
// Event 71 of the answering board (object 5) whose memory is full (alarm 3).
constexpr std::uint8_t kAnsweringBoard = 5;
constexpr std::uint8_t kMemoryFullAlarm = 3;

// The moment by the steady clock, which no change of daylight saving time nor setting of the PC's clock
// moves: the moment it was first asked, and the steady time since.
QDateTime SteadyMoment()
{
    // Both statics are set together on the first call, pairing one UTC reading with one steady
    // count. Later calls add the steady time elapsed since then. First asked at 10:00:00 UTC, a
    // call 90 s later returns 10:01:30 even if the PC's clock was set back meanwhile.
    static const QDateTime first = QDateTime::currentDateTimeUtc();
    static const auto firstCount = std::chrono::steady_clock::now();
    return first.addMSecs(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - firstCount).count());
}

// The payload starts at kPbxPayloadOffset and its length comes from PbxEvents::PayloadLength. The
// QByteArray holds its own copy of those bytes.
QByteArray Payload(std::span<const std::uint8_t> frame)
{
    return QByteArray(reinterpret_cast<const char*>(frame.data() + kPbxPayloadOffset),
                      static_cast<qsizetype>(PbxEvents::PayloadLength(frame)));
}

}  // namespace

PbxEventProcessor::PbxEventProcessor(Services services) : m_services(std::move(services)) {}

// The table is built once and searched linearly. The returned pointer stays valid for the
// program's life. A null result makes both callers drop the frame.
const PbxEventProcessor::Handler* PbxEventProcessor::FindHandler(std::uint8_t code)
{
    // The events this handler acts on; every other code is dropped.
    static const Handler kHandlers[] = {
        {PbxEvents::kDigits, &PbxEventProcessor::OnDigits},
        {PbxEvents::kHandsetOff, &PbxEventProcessor::OnHandsetOff},
        {PbxEvents::kHandsetOn, &PbxEventProcessor::OnHandsetOn},
        {PbxEvents::kWakeUpResult, &PbxEventProcessor::OnWakeUpResult},
        {PbxEvents::kRing, &PbxEventProcessor::OnRing},
        {PbxEvents::kLink, &PbxEventProcessor::OnLink},
        {PbxEvents::kState, &PbxEventProcessor::OnStateChange},
        {PbxEvents::kCallRecord, &PbxEventProcessor::OnCallRecord},
        {PbxEvents::kProgrammingChanged, &PbxEventProcessor::OnProgrammingChanged},
        {PbxEvents::kCallerId, &PbxEventProcessor::OnCallerId},
        {PbxEvents::kAlarm, &PbxEventProcessor::OnAlarm},
    };
    for (const Handler& handler : kHandlers)
        if (handler.code == code)
            return &handler;
    return nullptr;
}

// lParam is the PBX index. A missing link function or a closed link yields an empty frame.
std::vector<std::uint8_t> PbxEventProcessor::TakeFrame(std::uint64_t wParam, std::int64_t lParam, bool* lanLink) const
{
    const int pbx = static_cast<int>(lParam);
    const std::shared_ptr<CPbxLink> link = m_services.link ? m_services.link(pbx) : nullptr;
    if (!link)
        return {};
    // The slot is copied first: the channel's ring goes on filling while the frame is worked on.
    const int slot = static_cast<int>(wParam & kSlotMask);
    const std::uint8_t* bytes = link->GetFrameSlot(slot);
    const std::size_t length = link->GetFrameLength(slot);
    // The frame is rejected when the slot has no bytes, its length is 0, or the high word of
    // wParam is not kSlotTag.
    if (!bytes || length == 0 || ((wParam >> kSlotShift) & kSlotMask) != kSlotTag)
        return {};
    if (lanLink)
        *lanLink = link->IsLanChannel();
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

std::vector<std::uint8_t> PbxEventProcessor::TakePbxEvent(std::uint64_t wParam, std::int64_t lParam)
{
    bool lanLink = false;
    std::vector<std::uint8_t> frame = TakeFrame(wParam, lParam, &lanLink);
    // Only a serial link's silence counter is reset by a frame. A LAN link's counter keeps running
    // whatever arrives.
    if (!frame.empty() && !lanLink)
        m_silence.Reset(static_cast<int>(lParam));
    return frame;
}

std::int64_t PbxEventProcessor::StorePbxEvent(std::uint64_t wParam, std::int64_t lParam)
{
    const std::vector<std::uint8_t> frame = TakePbxEvent(wParam, lParam);
    if (frame.empty())
        return 0;
    // What the frame shows (the copies, the call popup's ring and hang-up) comes before its catalog work,
    // whose statement may wait for a lock another program holds: the board shows the PBX as it is now.
    ProcessFrame(static_cast<int>(lParam), frame, Part::kMemory);
    // The same copied frame goes through both passes. The catalog pass comes last because its
    // statements may wait on a lock.
    ProcessFrame(static_cast<int>(lParam), frame, Part::kCatalog);
    return 0;
}

std::int64_t PbxEventProcessor::StoreEndingPbxEvent(std::uint64_t wParam, std::int64_t lParam)
{
    StoreEndingFrame(static_cast<int>(lParam), TakeFrame(wParam, lParam));
    return 0;
}

// The ending path keeps only call records and wake-up results, and sets m_received and m_moment
// but not m_now. A call record is stored here without the log download that OnCallRecord starts.
void PbxEventProcessor::StoreEndingFrame(int pbx, std::span<const std::uint8_t> frame)
{
    if (frame.size() <= kPbxCodeOffset)
        return;
    const Handler* handler = FindHandler(frame[kPbxCodeOffset]);
    if (!handler || !PbxEvents::IsComplete(frame))
        return;
    // Stored as the running engine stores them, without the download that follows a call record: the
    // requests would only be refused by the end's stop. The pending store takes them without a wait here.
    m_received = QDateTime::currentDateTime();
    m_moment = m_services.momentClock ? m_services.momentClock() : SteadyMoment();
    if (handler->handle == &PbxEventProcessor::OnCallRecord) {
        const bool consoleCopy = !ConsoleLogsCall(pbx, Payload(frame));
        if (IsCallRecordKept(Payload(frame)) && !HandOver(pbx, frame, consoleCopy))
            StoreCallRecord(*m_services.database, pbx, frame, consoleCopy);
    } else if (handler->handle == &PbxEventProcessor::OnWakeUpResult) {
        // m_part is kWhole outside ProcessFrame, so the handler's InCatalog check passes here.
        OnWakeUpResult(pbx, frame);
    }
}

void PbxEventProcessor::ProcessFrame(int pbx, std::span<const std::uint8_t> frame, Part part)
{
    if (frame.size() <= kPbxCodeOffset)
        return;
    const Handler* handler = FindHandler(frame[kPbxCodeOffset]);
    if (!handler || !PbxEvents::IsComplete(frame))
        return;
    // The memory pass reads no clock. The frame's times are taken in the whole or catalog pass.
    // For m_moment, momentClock wins; failing that, a test clock's m_now is used; failing that,
    // the steady moment.
    if (part != Part::kMemory) {
        m_now = m_services.clock ? m_services.clock() : OleDate::Now();
        m_received = QDateTime::currentDateTime();
        m_moment = m_services.momentClock ? m_services.momentClock()
                   : m_services.clock     ? m_now.ToDateTime()
                                          : SteadyMoment();
    }
    // m_part is set only for the handler's run and then put back to kWhole. Direct calls such as
    // StoreEndingFrame therefore do both parts.
    m_part = part;
    (this->*handler->handle)(pbx, frame);
    m_part = Part::kWhole;
}

void PbxEventProcessor::Relay(int pbx, Frame frame)
{
    // The sender is asked for on each relay. Null, as on a client, relays nothing.
    CEventSender* sender = m_services.eventSender ? m_services.eventSender() : nullptr;
    if (sender)
        sender->QueueToClients(static_cast<std::uint8_t>(pbx), frame);
}

void PbxEventProcessor::Report(const QString& line) const
{
    if (m_services.report)
        m_services.report(line);
}

bool PbxEventProcessor::IsBoundPbx(int pbx) const
{
    return m_services.boundRecords && m_services.boundPbx && pbx == m_services.boundPbx();
}

bool PbxEventProcessor::IsBoundExtension(int pbx, int extension) const
{
    return IsBoundPbx(pbx) && m_services.boundExtension && extension == m_services.boundExtension();
}

ExtensionCallState* PbxEventProcessor::Entry(int pbx, int extension)
{
    // An index out of range, or a missing table, gives null rather than an entry.
    if (!m_services.callStates || pbx < 0 || pbx >= kMaxPbxLinks || extension < 0 || extension >= kExtensionsPerPbx)
        return nullptr;
    return &(*m_services.callStates)[static_cast<std::size_t>(pbx)][static_cast<std::size_t>(extension)];
}

void PbxEventProcessor::OnDigits(int pbx, Frame frame)
{
    const QByteArray payload = Payload(frame);
    // The extension is the first payload byte. The catalog appends only the next byte, while the
    // bound PBX's copy gets every byte after the extension.
    const int extension = static_cast<quint8>(payload[0]);
    if (InCatalog())
        m_services.database->AppendDialledDigits(pbx, extension, DecodeAnsi(payload.mid(1, 1)));
    if (InMemory() && IsBoundPbx(pbx))
        BoundPbxUpdates::AppendDigits(*m_services.boundRecords, extension, payload.mid(1));
}

void PbxEventProcessor::OnHandsetOff(int pbx, Frame frame)
{
    // The first payload byte is the extension; the catalog stores 1 for off-hook and 0 for
    // on-hook.
    const int extension = frame[kPbxPayloadOffset];
    if (InCatalog())
        m_services.database->UpdateHandset(pbx, extension, 1);
    if (InMemory() && IsBoundPbx(pbx))
        BoundPbxUpdates::SetHandset(*m_services.boundRecords, extension, true);
}

void PbxEventProcessor::OnHandsetOn(int pbx, Frame frame)
{
    const int extension = frame[kPbxPayloadOffset];
    if (InCatalog())
        m_services.database->UpdateHandset(pbx, extension, 0);
    if (InMemory() && IsBoundPbx(pbx))
        BoundPbxUpdates::SetHandset(*m_services.boundRecords, extension, false);
}

PendingEventStore* PbxEventProcessor::PendingStore() const
{
    return m_services.pendingStore ? m_services.pendingStore() : nullptr;
}

bool PbxEventProcessor::HandOver(int pbx, Frame frame, bool consoleCopy)
{
    PendingEventStore* store = PendingStore();
    if (!store)
        return false;
    PendingEventStore::Record record;
    const QByteArray payload = Payload(frame);
    // A wake-up result is cut to kWakeEventSize. A call record is cut and zero-padded to exactly
    // kCallEventSize, so a 3-byte record gains zero bytes up to that size.
    if (frame[kPbxCodeOffset] == PbxEvents::kWakeUpResult) {
        record.kind = PendingEventStore::Kind::kWakeUpResult;
        record.payload = payload.left(PbxRecord::kWakeEventSize);
    } else {
        record.kind = PendingEventStore::Kind::kCallRecord;
        // A longer payload than the record is cut to it.
        record.payload = payload.left(PbxRecord::kCallEventSize).leftJustified(PbxRecord::kCallEventSize, '\0');
        record.consoleCopy = consoleCopy;
    }
    record.pbx = pbx;
    record.received = m_received;
    // The method returns true whatever Keep does with the record, since the store now owns it.
    store->Keep(std::move(record));  // a record not kept is told in the log
    return true;
}

void PbxEventProcessor::OnWakeUpResult(int pbx, Frame frame)
{
    // With a pending store the result is stored off this thread. Here it is stored once, with no
    // retry.
    if (!InCatalog() || HandOver(pbx, frame))
        return;
    const QByteArray wakeEvent = Payload(frame).left(PbxRecord::kWakeEventSize);
    if (const int stored = m_services.database->InsertWakeEvent(pbx, wakeEvent); stored != kNoError)
        Report(QStringLiteral("PBX %1 extension %2: the wake-up result is not stored (code %3)")
                   .arg(pbx)
                   .arg(static_cast<quint8>(wakeEvent[0]))
                   .arg(stored));
    const int extension = static_cast<quint8>(wakeEvent[0]);
    // The rung single wake-up is ended even when the insert above failed. It is matched by the
    // extension and the two time bytes at kWakeEventTime.
    const int ended = StoredWakeUps::EndRungSingle(*m_services.database, pbx, extension,
                                                   static_cast<quint8>(wakeEvent[PbxRecord::kWakeEventTime]),
                                                   static_cast<quint8>(wakeEvent[PbxRecord::kWakeEventTime + 1]));
    if (ended != kNoError)
        Report(QStringLiteral("PBX %1 extension %2: the single wake-up that rang is still stored on (code %3): a "
                              "restart of the PBX would give it back")
                   .arg(pbx)
                   .arg(extension)
                   .arg(ended));
}

void PbxEventProcessor::OnCallRecord(int pbx, Frame frame)
{
    const QByteArray payload = Payload(frame);
    // Order matters: a record not kept is dropped before consoleCopy is worked out. Only a record
    // stored on this thread leads to the log read.
    if (!InCatalog() || !IsCallRecordKept(payload))
        return;
    const bool consoleCopy = !ConsoleLogsCall(pbx, payload);
    if (HandOver(pbx, frame, consoleCopy))
        return;
    if (StoreCallRecord(*m_services.database, pbx, frame, consoleCopy) != kNoError)
        return;  // a call not stored stays in the PBX's log for the next download
    const QByteArray record = payload.leftJustified(PbxRecord::kCallEventSize, '\0');
    ReadExtensionLog(pbx, GetU16(record, PbxRecord::kCallEventExtension));
}

void PbxEventProcessor::ReadExtensionLog(int pbx, int extension)
{
    const CEngineClient* current = m_services.engineClient ? m_services.engineClient() : nullptr;
    if (!current)
        return;
    // The stop descriptor is set on a local copy built from the current client before the download
    // runs on this thread.
    CEngineClient client = *current;
    client.SetStopDescriptor(TerminationMessage::RequestedDescriptor());
    DownloadExtensionCallLog(client, *m_services.database, pbx, extension, kLogRecordSeconds);
}

bool PbxEventProcessor::IsCallRecordKept(const QByteArray& payload)
{
    // A record is kept when it has at least 3 bytes and its first byte is 2: {2, a, b} is kept,
    // {1, a, b} is not.
    return payload.size() >= 3 && static_cast<quint8>(payload[0]) == kCallRecordOfLine;
}

bool PbxEventProcessor::ConsoleLogsCall(int pbx, const QByteArray& callRecord)
{
    // The PBX sends the record as the call ends, beside the state event that ends it in either order.
    constexpr qint64 kSameCallSeconds = 120;
    // Padding makes the extension and line fields readable even from a short record.
    const QByteArray record = callRecord.leftJustified(PbxRecord::kCallEventSize, '\0');
    const int extension = GetU16(record, PbxRecord::kCallEventExtension);
    const int line = static_cast<quint8>(record[PbxRecord::kCallEventLine]);
    if (const ExtensionCallState* entry = Entry(pbx, extension);
        entry && entry->Kind != ExtensionCallState::kNoCall && entry->LinkType == kObjectLine && entry->LinkIndex == line)
        return true;
    const auto logged = m_loggedLineCalls.constFind(pbx * kExtensionsPerPbx + extension);
    return logged != m_loggedLineCalls.cend() && logged->line == line && logged->moment.isValid() &&
           m_moment.isValid() && qAbs(logged->moment.secsTo(m_moment)) <= kSameCallSeconds;
}

// A record that is not kept returns kNoError, so callers treat it as done.
int PbxEventProcessor::StoreCallRecord(CSqlDatabase& database, int pbx, std::span<const std::uint8_t> frame,
                                       bool consoleCopy)
{
    const QByteArray payload = Payload(frame);
    if (!IsCallRecordKept(payload))
        return kNoError;
    // A longer payload than the record is cut to it.
    return database.InsertCallEvent(pbx, payload.left(PbxRecord::kCallEventSize)
                                             .leftJustified(PbxRecord::kCallEventSize, '\0'),
                                    consoleCopy);
}

void PbxEventProcessor::OnAlarm(int pbx, Frame frame)
{
    if (!InCatalog())
        return;
    // The insert's result is not checked. Byte 0 is the object type and byte 2 the alarm: object 5
    // with alarm 3 raises the memory-full notification.
    const QByteArray payload = Payload(frame).left(PbxRecord::kAlarmEventSize);
    m_services.database->InsertAlarm(pbx, payload);
    if (static_cast<quint8>(payload[0]) == kAnsweringBoard && static_cast<quint8>(payload[2]) == kMemoryFullAlarm)
        m_services.notifications.MemoryFull();
}
