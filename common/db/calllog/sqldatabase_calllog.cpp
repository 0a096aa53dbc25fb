// CSqlDatabase: call-log, wake-up and alarm rows.
#include "sqldatabase.h"

#include "binaryrecord.h"
#include "dbtransaction.h"
#include "engineerrorcode.h"
#include "extensionlabel.h"
#include "pbxrecord.h"
#include "sqldate.h"

#include <QHash>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <vector>

using namespace PbxRecord;

namespace {

constexpr qint64 kSecondsPerDay = 86400;
constexpr int kLoggedColumns = 10;  // every LogCalls column but Fatturato, which the rating program writes
// Starts looked up in one statement: a log read whole may hold more calls than a statement takes values.
constexpr qsizetype kStartsPerLookup = 250;

// What tells two calls of one extension apart, as both copies of a call carry it: the PBX's log record and
// the event at the call's end agree on its start, its end and its line. Two calls may start in the same
// second (on two lines, or a 0-second call and its redial on one line), but one line never carries two
// calls that start and end together. The number and the duration may differ: the event holds the digits
// dialled and the difference of its times, the log the number as the PBX noted it and its own duration.
QString CallIdentity(const QString& startText, const QString& endText, int line)
{
    return QStringLiteral("%1|%2|%3").arg(startText, endText, QString::number(line));
}

int Byte(const QByteArray& record, qsizetype offset)
{
    return offset < record.size() ? static_cast<quint8>(record.at(offset)) : 0;
}

// A text of the record from `offset` to its first NUL (or the record's end).
QString RecordText(const QByteArray& record, qsizetype offset, qsizetype width)
{
    if (offset >= record.size())
        return {};
    return ReadAnsiField(record, offset, qMin(width, record.size() - offset));
}

// The PBX sends 32-bit counters; the integer columns keep them as the signed value of the same bits.
qint32 Counter32(const QByteArray& record, qsizetype offset)
{
    const QByteArray bytes = record.mid(offset, 4).leftJustified(4, '\0');
    return static_cast<qint32>(qFromBigEndian<quint32>(bytes.constData()));
}

OleDate TimeOfDay(const QDate& day, const QByteArray& record, qsizetype offset)
{
    return OleDate(day.year(), day.month(), day.day(), Byte(record, offset), Byte(record, offset + 1),
                   Byte(record, offset + 2));
}

// The end of the call an event reports, which the PBX sends as the call ends: the end time on the day
// that puts it nearest to `now`. Just after midnight a call that ended before it ended yesterday; just
// before midnight, with the PBX's clock a few seconds ahead of the PC's, one that ended "after" it ended
// today as the PBX counts, which its log dates tomorrow. Invalid for an impossible time.
OleDate NearestEnd(const OleDate& now, const QByteArray& callEvent)
{
    OleDate nearest = OleDate::Invalid();
    for (const int days : {-1, 0, 1}) {
        const OleDate end = TimeOfDay(now.Date().addDays(days), callEvent, kCallEventEnd);
        if (!end.IsValid())
            return end;
        if (!nearest.IsValid() || qAbs(SecondsBetween(now, end)) < qAbs(SecondsBetween(now, nearest)))
            nearest = end;
    }
    return nearest;
}

}  // namespace

int CSqlDatabase::InsertCallRow(EngineTable table, const QVariantList& values)
{
    const ColumnRun columns = Table(table).columns.first(kLoggedColumns);
    return Run(QStringLiteral("INSERT INTO %1 (%2) VALUES (?,?,?,?,?,?,?,?,?,?)").arg(TableName(table), ColumnList(columns)),
               values, kDbRowInsertFailed);
}

int CSqlDatabase::StoreCallOnce(int pbx, int extension, const OleDate& start, const OleDate& end,
                                const OleDate& duration, int line, qint64 pulses, qint64 charge, int outgoing,
                                const QString& number)
{
    if (!start.IsValid() || !end.IsValid() || !duration.IsValid())
        return kDbRowInsertFailed;
    const QString startText = SqlDateText(start);
    const QString endText = SqlDateText(end);
    const ColumnDefinition& numberColumn = Table(EngineTable::kLogCalls).columns[kLoggedColumns - 1];
    const QString storedNumber = FitColumn(number, numberColumn);
    if (OpenRecordset(QStringLiteral("SELECT PbxIdentifier FROM LogCalls WHERE (PbxIdentifier=? AND IndiceDerivato=? "
                                     "AND DataInizio=? AND DataFine=? AND IndiceEsterna=?)"),
                      {pbx, extension, startText, endText, line}) != kNoError)
        return kDbTableCheckFailed;
    const bool stored = !IsEof();
    CloseRecordset();
    if (stored)
        return kNoError;  // the PBX's log brings the whole copy of a call, which stays
    return InsertCallRow(EngineTable::kLogCalls, {pbx, extension, startText, endText, SqlDateText(duration), line,
                                                  pulses, charge, outgoing, storedNumber});
}

namespace {

// A call of the PBX's log record, as LogCalls keeps it.
struct LoggedCallRow {
    OleDate start, end, duration;
    int line = 0;
    qint32 pulses = 0, charge = 0;
    int outgoing = 0;
    QString number;
};

std::optional<LoggedCallRow> ReadLoggedCall(const QByteArray& record)
{
    const QDate day(2000 + Byte(record, kCallLogDay + 2), Byte(record, kCallLogDay + 1), Byte(record, kCallLogDay));
    if (!day.isValid())
        return std::nullopt;
    LoggedCallRow row;
    row.start = TimeOfDay(day, record, kCallLogStart);
    row.end = TimeOfDay(day, record, kCallLogEnd);
    if (row.start.IsValid() && row.end.IsValid() && row.end < row.start)
        row.end = row.end.AddSeconds(kSecondsPerDay);  // the call ended after midnight
    // The duration as the PBX reports it, on 1 January 2000.
    row.duration = TimeOfDay(QDate(2000, 1, 1), record, kCallLogDuration);
    if (!row.start.IsValid() || !row.end.IsValid() || !row.duration.IsValid())
        return std::nullopt;
    row.line = Byte(record, kCallLogLine);
    row.pulses = Counter32(record, kCallLogPulses);
    row.charge = Counter32(record, kCallLogCharge);
    row.outgoing = Byte(record, kCallLogOutgoing);
    row.number = RecordText(record, kCallLogNumber, kCallLogRecordSize - kCallLogNumber);
    return row;
}

using LoggedCallRows = std::vector<LoggedCallRow>;

// What a stored copy of a call holds beyond its identity: the whole copy of the PBX's log replaces an
// event's copy (a number that may be shorter, counters of 16 bits, a duration of its own) while no account
// has billed it.
struct StoredCopy {
    QString duration;
    qint64 pulses = 0;
    qint64 charge = 0;
    QString number;
    bool billed = false;

    bool HoldsTheSameAs(const StoredCopy& other) const
    {
        return duration == other.duration && pulses == other.pulses && charge == other.charge &&
               number == other.number;
    }
};

using StoredCopies = QHash<QString, StoredCopy>;

// Adds each stored call of the extension that starts when one of the rows does, by its identity. The
// bounds of the rows' period keep the look on the index's three columns: a list of values alone leaves
// PostgreSQL's planner reading every stored call of the extension.
int ReadStoredCalls(CSqlDatabase& database, int pbx, int extensionNumber, LoggedCallRows::const_iterator first,
                    LoggedCallRows::const_iterator last, StoredCopies& stored)
{
    const auto [earliest, latest] = std::minmax_element(first, last, [](const LoggedCallRow& a, const LoggedCallRow& b) {
        return a.start < b.start;
    });
    QVariantList values{pbx, extensionNumber, SqlDateText(earliest->start), SqlDateText(latest->start)};
    QStringList marks;
    for (auto row = first; row != last; ++row) {
        values << SqlDateText(row->start);
        marks << QStringLiteral("?");
    }
    if (database.OpenRecordset(QStringLiteral("SELECT DataInizio, DataFine, IndiceEsterna, Durata, Scatti, Totale, "
                                              "NumeroChiamato, Fatturato FROM LogCalls "
                                              "WHERE PbxIdentifier=? AND IndiceDerivato=? AND DataInizio>=? AND "
                                              "DataInizio<=? AND DataInizio IN (%1)")
                                   .arg(marks.join(u',')),
                               values) != kNoError)
        return kDbTableCheckFailed;
    while (!database.IsEof()) {
        OleDate start, end, duration;
        double line = 0, pulses = 0, charge = 0, billed = 0, numberValue = 0;
        StoredCopy copy;
        if (database.GetFieldDate(QStringLiteral("DataInizio"), start) != kNoError ||
            database.GetFieldDate(QStringLiteral("DataFine"), end) != kNoError ||
            database.GetFieldDate(QStringLiteral("Durata"), duration) != kNoError ||
            database.GetFieldNumber(QStringLiteral("IndiceEsterna"), line) != kNoError ||
            database.GetFieldNumber(QStringLiteral("Scatti"), pulses) != kNoError ||
            database.GetFieldNumber(QStringLiteral("Totale"), charge) != kNoError ||
            database.GetFieldValue(QStringLiteral("NumeroChiamato"), copy.number, numberValue) != kNoError ||
            database.GetFieldNumber(QStringLiteral("Fatturato"), billed) != kNoError || database.MoveNext() != kNoError)
            return kDbTableCheckFailed;
        copy.duration = duration.IsValid() ? SqlDateText(duration) : QString();
        copy.pulses = static_cast<qint64>(pulses);
        copy.charge = static_cast<qint64>(charge);
        copy.billed = billed != 0;
        stored.insert(CallIdentity(SqlDateText(start), end.IsValid() ? SqlDateText(end) : QString(), static_cast<int>(line)),
                      copy);
    }
    database.CloseRecordset();
    return kNoError;
}

}  // namespace

int CSqlDatabase::InsertLoggedCall(int pbx, const QByteArray& record, int extensionNumber)
{
    return InsertLoggedCalls(pbx, {record}, extensionNumber);
}

int CSqlDatabase::InsertLoggedCalls(int pbx, const QList<QByteArray>& records, int extensionNumber)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (records.isEmpty())
        return kNoError;
    LoggedCallRows rows;
    rows.reserve(static_cast<std::size_t>(records.size()));
    for (const QByteArray& record : records) {
        std::optional<LoggedCallRow> row = ReadLoggedCall(record);
        if (!row)
            return kDbRowInsertFailed;  // nothing of the answer is stored
        rows.push_back(std::move(*row));
    }
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return transaction.BeginResult();
    const ColumnDefinition& numberColumn = Table(EngineTable::kLogCalls).columns[kLoggedColumns - 1];
    StoredCopies stored;
    const auto count = static_cast<qsizetype>(rows.size());
    for (qsizetype from = 0; from < count; from += kStartsPerLookup) {
        const int result = ReadStoredCalls(*this, pbx, extensionNumber, rows.cbegin() + from,
                                           rows.cbegin() + std::min(from + kStartsPerLookup, count), stored);
        if (result != kNoError)
            return result;
    }
    for (const LoggedCallRow& row : rows) {
        const QString startText = SqlDateText(row.start);
        const QString endText = SqlDateText(row.end);
        const StoredCopy copy{SqlDateText(row.duration), row.pulses, row.charge, FitColumn(row.number, numberColumn)};
        const QString identity = CallIdentity(startText, endText, row.line);
        const auto found = stored.constFind(identity);
        int result = kNoError;
        if (found == stored.cend()) {
            result = InsertCallRow(EngineTable::kLogCalls, {pbx, extensionNumber, startText, endText, copy.duration,
                                                            row.line, row.pulses, row.charge, row.outgoing, copy.number});
        } else if (!found->billed && !found->HoldsTheSameAs(copy)) {
            // The event's copy of the call takes the log's whole one. A billed call keeps what its account
            // listed; the condition stands again at the write, should an account bill it meanwhile.
            result = Run(QStringLiteral("UPDATE LogCalls SET Durata=?, Scatti=?, Totale=?, NumeroChiamato=? WHERE "
                                        "PbxIdentifier=? AND IndiceDerivato=? AND DataInizio=? AND DataFine=? AND "
                                        "IndiceEsterna=? AND COALESCE(Fatturato, 0)=0"),
                         {copy.duration, row.pulses, row.charge, copy.number, pbx, extensionNumber, startText,
                          endText, row.line},
                         kDbRowInsertFailed);
        } else {
            continue;  // stored whole already (a call read again, or twice in one answer)
        }
        if (result != kNoError)
            return result;  // the transaction rolls back: none of these calls is stored
        stored.insert(identity, copy);
    }
    return transaction.Commit();
}

int CSqlDatabase::InsertCallEvent(int pbx, const QByteArray& callEvent)
{
    if (!IsOpen())
        return kDbNotConnected;
    const OleDate end = NearestEnd(Now(), callEvent);
    OleDate start = end.IsValid() ? TimeOfDay(end.Date(), callEvent, kCallEventStart) : OleDate::Invalid();
    if (start.IsValid() && end < start)
        start = start.AddSeconds(-kSecondsPerDay);  // the call started the day before it ended
    const OleDate duration =
        start.IsValid() && end.IsValid() ? OleDate(2000, 1, 1).AddSeconds(SecondsBetween(start, end)) : OleDate::Invalid();
    if (!duration.IsValid())
        return kDbRowInsertFailed;
    const QByteArray record = callEvent.leftJustified(kCallEventSize, '\0');
    // The event names the extension by its index; LogCalls keeps the dialling number, as the download
    // stores the same call and as every reader of the table looks calls up.
    int number = 0;
    const int result = ReadExtensionNumber(pbx, GetU16(record, kCallEventExtension), number);
    if (result != kNoError)
        return result;  // the call stays in the PBX's log for the next download
    return StoreCallOnce(pbx, number, start, end, duration, Byte(record, kCallEventLine),
                         GetU16(record, kCallEventPulses), GetU16(record, kCallEventCharge),
                         Byte(record, kCallEventOutgoing),
                         RecordText(record, kCallEventNumber, kCallEventSize - kCallEventNumber));
}

int CSqlDatabase::ReadExtensionNumber(int pbx, int extension, int& number)
{
    QByteArray initialization;
    QByteArray configuration;
    QByteArray programming;
    int result = ReadInitialization(pbx, initialization);
    if (result == kNoError)
        result = ReadSystemConfiguration(pbx, configuration);
    if (result == kNoError && extension < static_cast<quint8>(initialization.at(kExtensionCount)))
        result = ReadDerivedProgrammation(pbx, extension, programming);
    if (result != kNoError)
        return result;
    bool isNumber = false;
    number = ExtensionDiallingNumber(extension, initialization, configuration, programming).toInt(&isNumber);
    // An extension that the PBX does not have has no number.
    return isNumber ? kNoError : kDbRowInsertFailed;
}

int CSqlDatabase::InsertCallSwNew(int pbx, const OleDate& end, int extension, const QByteArray& callState)
{
    if (!IsOpen())
        return kDbNotConnected;
    const QByteArray record = callState.leftJustified(kCallStateSize, '\0');
    const OleDate start(GetF64(record, kCallStateStart));
    if (!start.IsValid() || !end.IsValid())
        return kDbRowInsertFailed;
    // The duration is a date-time on the date type's day zero, 30/12/1899.
    const OleDate duration = OleDate().AddSeconds(SecondsBetween(start, end));
    const ColumnDefinition& numberColumn = Table(EngineTable::kLogCallsSwNew).columns[kLoggedColumns - 1];
    return InsertCallRow(EngineTable::kLogCallsSwNew,
                         {pbx, extension, SqlDateText(start), SqlDateText(end), SqlDateText(duration),
                          Byte(record, kCallStateLinkType), Byte(record, kCallStateLinkIndex),
                          GetU16(record, kCallStateHandedFrom), Byte(record, kCallStateKind),
                          FitColumn(ReadAnsiField(record, kCallStateNumber, kCallStateNumberWidth), numberColumn)});
}

int CSqlDatabase::InsertWakeEvent(int pbx, const QByteArray& wakeEvent)
{
    if (!IsOpen())
        return kDbNotConnected;
    const OleDate time = TimeOfDay(Now().Date(), wakeEvent, 2);
    if (!time.IsValid())
        return kDbRowInsertFailed;
    return Run(QStringLiteral("INSERT INTO WakeEvents (PbxIdentifier,IndiceDerivato,Risposta,Ora) VALUES (?,?,?,?)"),
               {pbx, Byte(wakeEvent, 0), Byte(wakeEvent, 1), SqlDateText(time)}, kDbRowInsertFailed);
}

int CSqlDatabase::InsertAlarm(int pbx, const QByteArray& alarmEvent)
{
    if (!IsOpen())
        return kDbNotConnected;
    // Only the alarms of extensions are kept.
    if (Byte(alarmEvent, 0) != kObjectExtension)
        return kNoError;
    return Run(QStringLiteral("INSERT INTO AlarmEvents (PbxIdentifier,TipoOggetto,IndiceOggetto,TipoAllarme,Ora) "
                              "VALUES (?,?,?,?,?)"),
               {pbx, Byte(alarmEvent, 0), Byte(alarmEvent, 1), Byte(alarmEvent, 2), SqlDateText(Now())},
               kDbRowInsertFailed);
}
