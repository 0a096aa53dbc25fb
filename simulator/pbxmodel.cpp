/*
 * Keeps the simulated PBX's state and lays it out as the bytes its answers carry. Each object kind
 * has a table of entries, each a programming record and a status, and the table's size is the
 * detected count. SetCount is where tables grow or shrink, and it keeps the per-extension data and
 * the line caller ids the same length. InitializationPayload assembles maxima, counts, boards and
 * model text, which Initialization parses back. Call logs hold finished 45-byte records walked by
 * a cursor per extension, and the clock is an offset from the PC's clock.
 */
#include "pbxmodel.h"

#include "binaryrecord.h"
#include "framebytes.h"
#include "pbxcode.h"
#include "pbxframe.h"

#include <algorithm>

namespace {

// Indexed by object type, with [0] unused. The constructor sets each maximum before its count, and
// SetCount only raises a maximum, so these maxima stay above the default counts (32 over 8, 8 over
// 4, 4 over 2, 4 over 2).
constexpr int kDefaultCounts[5] = {0, 8, 4, 2, 2};
constexpr int kDefaultMaxima[5] = {0, 32, 8, 4, 4};
constexpr int kDefaultBoards = 3;
constexpr const char* kDefaultModelText = "SIMULVEX V1.0";
constexpr std::uint8_t kDefaultWakeUpHour = 7;

// Record layout: extension at 0 and kind at 1, then the date at 3-5. Start, end and length are
// hour-minute-second triples at 6, 9 and 12, and the line is at 15. Pulses and charge are
// big-endian words at 16 and 20, direction is at 24, and up to 20 digits start at 25, which fills
// the record exactly (25 + 20 = 45).
constexpr int kCallLogRecordSize = 45;
constexpr int kCallLogKind = 1;
constexpr int kCallLogNumber = 25;
constexpr int kCallLogNumberDigits = 20;
constexpr std::uint8_t kRecordKindCall = 1;
constexpr std::uint8_t kRecordKindNone = 0;
constexpr std::uint8_t kRecordKindEnd = 2;
constexpr std::uint8_t kEncodedZero = 10;
constexpr int kFirstYear = 2000;
constexpr std::uint32_t kSecondsPerPulse = 60;  // the pulse rate the simulated PBX meters
constexpr std::uint8_t kTimesCallsBit = 0x08;   // of ExtensioneBitmap1: seconds in the pulses field

void PutBigEndian32(QByteArray& record, int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        record[offset + i] = static_cast<char>(value >> (24 - 8 * i));
}

void PutTime(QByteArray& record, int offset, int hour, int minute, int second)
{
    record[offset] = static_cast<char>(hour);
    record[offset + 1] = static_cast<char>(minute);
    record[offset + 2] = static_cast<char>(second);
}

// An extension's programming as a newly installed PBX has it (bytes of the 50-byte record): every kind of
// outside call allowed, no follow-me, and every service off (night service, do not disturb, the
// FunzioniVarie bits and the rest stay 0).
constexpr int kInternationalCallsByte = 3;  // ChiamateInternazionaliAbilita
constexpr int kLongDistanceCallsByte = 4;   // ChiamateInterurbaneAbilita
constexpr int kLocalCallsByte = 5;          // ChiamateUrbaneAbilita
constexpr int kFollowMeByte = 49;           // Seguimi: the extension calls follow, 255 none
constexpr char kAllowed = 1;
constexpr char kNoFollowMe = static_cast<char>(0xFF);

// The record is zero-filled, of the size ProgrammingRecordSize gives for the type, and names its
// object in bytes 0 and 1; only extensions get non-zero defaults.
QByteArray NewProgramming(std::uint8_t objectType, int index)
{
    QByteArray record(static_cast<qsizetype>(ProgrammingRecordSize(objectType)), '\0');
    record[0] = static_cast<char>(objectType);
    record[1] = static_cast<char>(index);
    if (objectType == kObjectExtension) {
        record[kInternationalCallsByte] = kAllowed;
        record[kLongDistanceCallsByte] = kAllowed;
        record[kLocalCallsByte] = kAllowed;
        record[kFollowMeByte] = kNoFollowMe;
    }
    return record;
}

}  // namespace

PbxModel::PbxModel() : m_modelText(QString::fromLatin1(kDefaultModelText))
{
    for (std::uint8_t type = kObjectExtension; type <= kObjectRelay; ++type) {
        m_maxima[type] = static_cast<std::uint8_t>(kDefaultMaxima[type]);
        SetCount(type, kDefaultCounts[type]);
    }
    SetBoardCount(kDefaultBoards);
}

std::vector<PbxModel::ObjectEntry>& PbxModel::Table(std::uint8_t objectType) { return m_tables[objectType]; }

const std::vector<PbxModel::ObjectEntry>& PbxModel::Table(std::uint8_t objectType) const
{
    return m_tables[objectType];
}

// Gives byte 1 for type 1 and byte 7 for type 4, each followed by its count, so the four pairs
// fill bytes 1 to 8 of the initialization payload.
int PbxModel::MaxOffset(std::uint8_t objectType)
{
    // The handled maximum of each kind precedes its detected count in the initialization record.
    return 2 * objectType - 1;
}

int PbxModel::Count(std::uint8_t objectType) const
{
    if (objectType < kObjectExtension || objectType > kObjectRelay)
        return 0;
    return static_cast<int>(Table(objectType).size());
}

// Existing entries are kept, and each new one gets fresh programming and a default (idle) status.
// Shrinking and then growing therefore starts the dropped objects anew: going from 4 to 6 creates
// indexes 4 and 5 only. A refused type or count changes nothing.
bool PbxModel::SetCount(std::uint8_t objectType, int count)
{
    if (objectType < kObjectExtension || objectType > kObjectRelay || count < 0 || count > kMaxObjects)
        return false;
    std::vector<ObjectEntry>& table = Table(objectType);
    const int old = static_cast<int>(table.size());
    table.resize(static_cast<std::size_t>(count));
    for (int i = old; i < count; ++i)
        table[static_cast<std::size_t>(i)].programming = NewProgramming(objectType, i);
    // The handled maximum never drops: shrinking keeps it, and 40 extensions over a maximum of 32
    // raise it to 40.
    m_maxima[objectType] = static_cast<std::uint8_t>(std::max<int>(m_maxima[objectType], count));

    // Per-extension data and line caller ids are sized with their tables, so a HasObject check
    // covers them too. New extensions get a wake-up of mode 0 at 07:00:00.
    if (objectType == kObjectExtension) {
        m_extensions.resize(static_cast<std::size_t>(count));
        for (int i = old; i < count; ++i)
            SetWakeUp(i, 0, kDefaultWakeUpHour, 0, 0);
    } else if (objectType == kObjectLine) {
        m_lineCallerIds.resize(static_cast<std::size_t>(count));
    }
    return true;
}

bool PbxModel::HasObject(std::uint8_t objectType, int index) const
{
    return index >= 0 && index < Count(objectType);
}

// Board i gets type i + 1, so a count of 3 yields the bytes 1, 2, 3; a refused count leaves the
// boards as they were.
bool PbxModel::SetBoardCount(int count)
{
    if (count < 0 || count > kMaxBoards)
        return false;
    m_boards.resize(count);
    for (int i = 0; i < count; ++i)
        m_boards[i] = static_cast<char>(i + 1);
    return true;
}

bool PbxModel::SetModelText(const QString& text)
{
    // The payload ends the text with a NUL, so an embedded NUL would cut it short when read back.
    if (text.size() > kMaxModelText || text.contains(QChar(0)))
        return false;
    m_modelText = text;
    return true;
}

QByteArray PbxModel::InitializationPayload() const
{
    // The fixed part is kCountsSize bytes; board types, the encoded text and a NUL are appended,
    // so the length varies with boards and text. Byte 9, written below, follows the last
    // maximum/count pair at bytes 7 and 8.
    QByteArray payload(static_cast<qsizetype>(PbxInitialization::kCountsSize), '\0');
    payload[PbxInitialization::kOwnExtensionOffset] = static_cast<char>(m_ownExtension);
    for (std::uint8_t type = kObjectExtension; type <= kObjectRelay; ++type) {
        payload[MaxOffset(type)] = static_cast<char>(m_maxima[type]);
        payload[MaxOffset(type) + 1] = static_cast<char>(Count(type));
    }
    payload[9] = static_cast<char>(kTimeBands);
    payload[PbxInitialization::kBoardCountOffset] = static_cast<char>(m_boards.size());
    payload += m_boards;
    payload += EncodeAnsi(m_modelText);
    payload += '\0';
    return payload;
}

PbxInitialization PbxModel::Initialization() const
{
    // Read back the way the engine reads the answer; too many boards leave the counts only.
    const QByteArray answer = MakePbxFrame(PbxCode::kInitializationRead, InitializationPayload());
    PbxInitialization initialization;
    if (!initialization.Decode(FrameBytes(answer)))
        std::copy_n(answer.constData() + kPbxPayloadOffset, PbxInitialization::kCountsSize,
                    reinterpret_cast<char*>(initialization.bytes.data()));
    return initialization;
}

QByteArray PbxModel::Programming(std::uint8_t objectType, int index) const
{
    // The system record is not stored: each read builds a zeroed record that echoes the requested
    // index and carries the volume in byte 2. Only the volume survives a write, and the other
    // bytes read back as zero.
    if (objectType == kObjectSystem) {
        QByteArray record = NewProgramming(kObjectSystem, index);
        record[2] = static_cast<char>(m_systemVolume);
        return record;
    }
    if (!HasObject(objectType, index))
        return {};
    return Table(objectType)[static_cast<std::size_t>(index)].programming;
}

bool PbxModel::SetProgramming(std::uint8_t objectType, int index, const QByteArray& record)
{
    // The record is refused unless its size is the type's record size and bytes 0 and 1 repeat the
    // type and index. For example, an extension record whose byte 1 is 3 is taken only for index
    // 3.
    if (record.size() != static_cast<qsizetype>(ProgrammingRecordSize(objectType)) || record.size() < 2 ||
        ByteAt(record, 0) != objectType || ByteAt(record, 1) != index)
        return false;
    if (objectType == kObjectSystem) {
        m_systemVolume = ByteAt(record, 2);
        return true;
    }
    if (!HasObject(objectType, index))
        return false;
    Table(objectType)[static_cast<std::size_t>(index)].programming = record;
    return true;
}

PbxObjectStatus& PbxModel::Status(std::uint8_t objectType, int index)
{
    return Table(objectType)[static_cast<std::size_t>(index)].status;
}

const PbxObjectStatus& PbxModel::Status(std::uint8_t objectType, int index) const
{
    return Table(objectType)[static_cast<std::size_t>(index)].status;
}

QByteArray PbxModel::StatusBytes(std::uint8_t objectType, int index) const
{
    const PbxObjectStatus& status = Status(objectType, index);
    const char bytes[] = {static_cast<char>(objectType),      static_cast<char>(index),
                          static_cast<char>(status.state),    static_cast<char>(status.linkType),
                          static_cast<char>(status.linkIndex), static_cast<char>(status.followMe),
                          static_cast<char>(status.timeout)};
    return QByteArray(bytes, sizeof bytes);
}

void PbxModel::SetWakeUp(int extension, std::uint8_t mode, std::uint8_t hour, std::uint8_t minute,
                         std::uint8_t second)
{
    m_extensions[static_cast<std::size_t>(extension)].wakeUp = {static_cast<std::uint8_t>(extension), mode, hour,
                                                                minute, second};
}

// Incoming calls and lengths of zero or less log nothing. When the configuration's timing bit is
// set, the seconds themselves are logged. Otherwise started minutes are rounded up: 61 s gives (61
// + 59) / 60 = 2 pulses, and 60 s gives 1.
std::uint32_t PbxModel::LoggedPulses(int durationSeconds, bool outgoing) const
{
    if (!outgoing || durationSeconds <= 0)
        return 0;
    const auto seconds = static_cast<std::uint32_t>(durationSeconds);
    if (m_configuration.ExtensionBitmap1() & kTimesCallsBit)
        return seconds;
    return (seconds + kSecondsPerPulse - 1) / kSecondsPerPulse;
}

bool PbxModel::AddLoggedCall(int extension, const PbxLoggedCall& call)
{
    QList<QByteArray>& log = m_extensions[static_cast<std::size_t>(extension)].callLog;
    if (log.size() >= m_callLogCapacity || !call.start.isValid())
        return false;
    QByteArray record(kCallLogRecordSize, '\0');
    const QDate date = call.start.date();
    const QTime start = call.start.time();
    // The end as the clock shows it then (an hour off the start's reading plus the length across a change
    // of daylight saving time), as the call's event reports it.
    const QTime end = call.start.addSecs(call.durationSeconds).time();
    const int duration = call.durationSeconds;
    record[0] = static_cast<char>(extension);
    record[kCallLogKind] = static_cast<char>(kRecordKindCall);
    record[3] = static_cast<char>(date.day());
    record[4] = static_cast<char>(date.month());
    // The year is stored as an offset from 2000, so 2024 becomes 24.
    record[5] = static_cast<char>(date.year() - kFirstYear);
    PutTime(record, 6, start.hour(), start.minute(), start.second());
    PutTime(record, 9, end.hour(), end.minute(), end.second());
    // The length is split into hours, minutes and seconds: 3725 s gives 1, 2, 5.
    PutTime(record, 12, duration / 3600, duration / 60 % 60, duration % 60);
    record[15] = static_cast<char>(call.line);
    PutBigEndian32(record, 16, call.pulses);
    PutBigEndian32(record, 20, call.charge);
    record[24] = call.outgoing ? 1 : 0;
    // Digits travel as values: 10 for '0', 1-9 for '1'-'9'.
    const QString digits = call.number.left(kCallLogNumberDigits);
    for (int i = 0; i < digits.size(); ++i) {
        const int value = digits.at(i).digitValue();
        record[kCallLogNumber + i] = static_cast<char>(value == 0 ? kEncodedZero : value);
    }
    log.append(record);
    return true;
}

int PbxModel::LoggedCallCount(int extension) const
{
    return static_cast<int>(m_extensions[static_cast<std::size_t>(extension)].callLog.size());
}

void PbxModel::ClearCallLog(int extension)
{
    ExtensionData& data = m_extensions[static_cast<std::size_t>(extension)];
    data.callLog.clear();
    data.callLogCursor = 0;
}

// A first read resets the cursor to 0 and a next read advances it, both before the checks. Past
// the end the cursor is clamped to the log size, so repeated next reads keep answering kind 2.
// With two records, a first read gives record 0 and a next read gives record 1. Another next read
// moves the cursor to 2 and gives kind 2, and a further one leaves the cursor at 2.
QByteArray PbxModel::ReadCallLog(int extension, bool next)
{
    QByteArray empty(kCallLogRecordSize, '\0');
    empty[0] = static_cast<char>(extension);
    // An unknown extension is answered before m_extensions is indexed, with kind 0 as for an empty
    // log.
    if (!HasObject(kObjectExtension, extension)) {
        empty[kCallLogKind] = static_cast<char>(kRecordKindNone);
        return empty;
    }
    ExtensionData& data = m_extensions[static_cast<std::size_t>(extension)];
    data.callLogCursor = next ? data.callLogCursor + 1 : 0;
    if (data.callLog.isEmpty()) {
        empty[kCallLogKind] = static_cast<char>(kRecordKindNone);
        return empty;
    }
    if (data.callLogCursor >= data.callLog.size()) {
        data.callLogCursor = static_cast<int>(data.callLog.size());
        empty[kCallLogKind] = static_cast<char>(kRecordKindEnd);
        return empty;
    }
    return data.callLog.at(data.callLogCursor);
}

QDateTime PbxModel::Now() const
{
    return QDateTime::currentDateTime().addMSecs(m_clockOffsetMs);
}

void PbxModel::SetClock(const QDateTime& time)
{
    // Only the difference is stored: setting 10:00 while the PC shows 09:30 gives an offset of
    // +1800000 ms, so the clock keeps running at the PC's pace.
    m_clockOffsetMs = QDateTime::currentDateTime().msecsTo(time);
}

bool PbxModel::SetClockReading(const QDate& day, const QTime& time)
{
    const QDateTime read(day, time);
    // An impossible reading such as 31 February makes an invalid QDateTime and is refused without
    // touching the clock.
    if (!read.isValid())
        return false;
    // The moments a step of the clock's change away that show the same reading: the other pass of the
    // repeated hour. Elsewhere the reading's one moment.
    const qint64 step = qAbs(read.addDays(1).offsetFromUtc() - read.addDays(-1).offsetFromUtc());
    const QDateTime now = Now();
    QDateTime nearest;
    // Each candidate that still shows the requested date and time is a pass of that reading. The
    // pass closest to the current simulated moment wins, so setting the same reading at every tick
    // never jumps the clock an hour.
    for (const qint64 seconds : {-step, qint64{0}, step}) {
        const QDateTime moment = read.addSecs(seconds);
        if (moment.date() != day || moment.time() != time)
            continue;
        if (!nearest.isValid() || qAbs(now.msecsTo(moment)) < qAbs(now.msecsTo(nearest)))
            nearest = moment;
    }
    // A reading that the change to summer time skipped: the moment Qt gives it.
    SetClock(nearest.isValid() ? nearest : read);
    return true;
}
