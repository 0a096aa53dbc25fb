// CSqlDatabase: call-log, wake-up and alarm rows.
#include "sqldatabase.h"

#include "binaryrecord.h"
#include "dbtransaction.h"
#include "engineerrorcode.h"
#include "extensionlabel.h"
#include "localmoments.h"
#include "pbxinitialization.h"
#include "pbxrecord.h"
#include "sqldate.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <vector>

using namespace PbxRecord;

namespace {

constexpr int kLoggedColumns = 10;  // every LogCalls column but Fatturato, which the rating program writes
constexpr char kStartUtcColumn[] = "DataInizioUtc";  // and the start's UTC reading, which only LogCalls has
// Starts looked up in one statement: a log read whole may hold more calls than a statement takes values.
constexpr qsizetype kStartsPerLookup = 250;
// Rows inserted by one statement: 32 rows of 11 values stay within what SQLite binds (999).
constexpr std::size_t kCallRowsPerInsert = 32;

// What tells two calls of one extension apart, as both copies of a call carry it: the PBX's log record and
// the event at the call's end agree on its start, its end and its line. Two calls may start in the same
// second (on two lines, or a 0-second call and its redial on one line), but one line never carries two
// calls that start and end together. The number and the duration may differ: the event holds the digits
// dialled and the difference of its times, the log the number as the PBX noted it and its own duration.
// The start is its UTC reading: in the hour that the change to winter time repeats, two calls of the two
// passes show the same local readings.
QString CallIdentity(const QString& startUtcText, const QString& endText, int line)
{
    return QStringLiteral("%1|%2|%3").arg(startUtcText, endText, QString::number(line));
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

QTime TimeAt(const QByteArray& record, qsizetype offset)
{
    return QTime(Byte(record, offset), Byte(record, offset + 1), Byte(record, offset + 2));
}

// The moments showing `time` on the days from `first` to `last` days after `day`.
QList<QDateTime> MomentsShowing(const QDate& day, int first, int last, const QTime& time)
{
    QList<QDateTime> moments;
    for (int days = first; days <= last; ++days)
        moments << MomentsShowing(day.addDays(days), time);
    return moments;
}

// The moment that the local clock showed `time` nearest to `now`: a wake-up's ring is dated by the day
// that puts it nearest to its handling (a result just after midnight rang yesterday). Moments, not clock
// readings, so that in the hour that the change to winter time repeats each is the hour it happened in.
// Invalid for an impossible time.
QDateTime NearestMoment(const QDateTime& now, const QTime& time)
{
    QDateTime nearest;
    for (const QDateTime& moment : MomentsShowing(LocalDayOf(now), -1, 1, time))
        if (!nearest.isValid() || qAbs(now.secsTo(moment)) < qAbs(now.secsTo(nearest)))
            nearest = moment;
    return nearest;
}

// How far the PBX's clock may run ahead of the engine's: a call it logged ended at most this long after
// the engine read its log, or handled the event at its end.
constexpr qint64 kPbxClockAheadSeconds = 120;

// The last moment that the local clock showed `time` up to `now` and the PBX clock's lead: what the PBX
// reports at a call's end comes as the call ends or later (held while the engine was stopped, it comes at
// the engine's start), never earlier. Just after midnight a call that ended before it ended yesterday; just
// before midnight, with the PBX's clock a few seconds ahead of the PC's, one that ended "after" it ended
// today as the PBX counts, which its log dates tomorrow. Moments, not clock readings: in the hour that the
// change to winter time repeats, an end of the first pass that comes in the second is not read as one
// still to come. A PBX whose clock drifted minutes ahead since the engine last set it would have a call
// that ends now dated a day early: a time at most kPbxClockDriftSeconds ahead of now, whose latest moment is
// a day back, is today's. Any time further ahead ended a day ago, as a call whose end the PBX held while the
// engine's PC was off (for 20 hours and more) did: it is never dated hours into the future. Invalid for an
// impossible time.
QDateTime LatestMomentUntil(const QDateTime& now, const QTime& time)
{
    constexpr qint64 kPbxClockDriftSeconds = 5 * 60;
    const QDateTime limit = now.addSecs(kPbxClockAheadSeconds);
    QDateTime latest;
    QDateTime ahead;  // the first moment past the limit
    for (const QDateTime& moment : MomentsShowing(LocalDayOf(now), -1, 1, time)) {
        if (moment <= limit && (!latest.isValid() || moment > latest))
            latest = moment;
        if (moment > limit && (!ahead.isValid() || moment < ahead))
            ahead = moment;
    }
    if (ahead.isValid() && now.secsTo(ahead) <= kPbxClockDriftSeconds)
        return ahead;
    return latest;
}

// A UTC reading as a bound value: NULL for none (a start whose pass is not known).
QVariant UtcValue(const QString& text) { return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text); }

// A moment as the catalog keeps it: the local clock's reading.
OleDate LocalReading(const QDateTime& moment) { return LocalReadingOf(moment); }

// The length of a call on 1 January 2000, as LogCalls keeps it.
OleDate StoredDuration(qint64 seconds) { return OleDate(2000, 1, 1).AddSeconds(seconds); }

// The console's log of a call over a line: its partner's kind (IndiceEsterna) is a line, Scatti the line.
// A call the PBX reported that the console did not log has no hand-over known (Totale, which the console's
// own rows keep as two extension indexes, 0-65535) and its direction as the list reads it (Uscente).
constexpr int kConsoleLineCall = 2;
constexpr int kReportedByPbx = -1;
constexpr int kConsoleIncoming = 1;
constexpr int kConsoleOutgoing = 2;
// A call that rang unanswered, which the PBX records not: never the console's copy of a call it reports.
constexpr int kConsoleUnanswered = 3;
// The console dates a call by the PC's clock as its events come, the PBX by its own clock, which the engine
// sets at each start: the two copies of a call start and end this close.
constexpr qint64 kSameCallSeconds = kPbxClockAheadSeconds;

bool IsSameCall(const CSqlDatabase::ConsoleLoggedCall& logged, const OleDate& start, const OleDate& end, int line)
{
    return logged.line == line && qAbs(SecondsBetween(logged.end, end)) <= kSameCallSeconds &&
           qAbs(SecondsBetween(logged.start, start)) <= kSameCallSeconds;
}

}  // namespace

int CSqlDatabase::ReadConsoleCalls(int pbx, int extensionIndex, const OleDate& firstEnd, const OleDate& lastEnd,
                                   std::vector<ConsoleLoggedCall>& logged, bool reportedOnly)
{
    logged.clear();
    QVariantList values{pbx, extensionIndex, SqlDateText(firstEnd.AddSeconds(-kSameCallSeconds)),
                        SqlDateText(lastEnd.AddSeconds(kSameCallSeconds)), kConsoleLineCall, kConsoleUnanswered};
    if (reportedOnly)
        values << kReportedByPbx;
    if (OpenRecordset(QStringLiteral("SELECT DataInizio, DataFine, Scatti FROM LogCallsSwNew WHERE PbxIdentifier=? AND "
                                     "IndiceDerivato=? AND DataFine>=? AND DataFine<=? AND IndiceEsterna=? AND "
                                     "Uscente<>?%1")
                          .arg(reportedOnly ? QStringLiteral(" AND Totale=?") : QString()),
                      values) != kNoError)
        return kDbTableCheckFailed;
    while (!IsEof()) {
        ConsoleLoggedCall call;
        double line = 0;
        if (GetFieldDate(QStringLiteral("DataInizio"), call.start) != kNoError ||
            GetFieldDate(QStringLiteral("DataFine"), call.end) != kNoError ||
            GetFieldNumber(QStringLiteral("Scatti"), line) != kNoError || MoveNext() != kNoError) {
            CloseRecordset();
            return kDbTableCheckFailed;
        }
        call.line = static_cast<int>(line);
        logged.push_back(call);
    }
    CloseRecordset();
    return kNoError;
}

int CSqlDatabase::StoreConsoleCopy(int pbx, int extensionIndex, const OleDate& start, const OleDate& end,
                                   qint64 seconds, int line, int outgoing, const QString& number,
                                   std::vector<ConsoleLoggedCall>& logged, std::vector<QVariantList>* batch)
{
    for (const ConsoleLoggedCall& call : logged)
        if (IsSameCall(call, start, end, line))
            return kNoError;
    const ColumnDefinition& numberColumn = Table(EngineTable::kLogCallsSwNew).columns[kLoggedColumns - 1];
    // The console's log keeps a call's length on the date type's day zero.
    QVariantList values{pbx, extensionIndex, SqlDateText(start), SqlDateText(end),
                        SqlDateText(OleDate().AddSeconds(std::max<qint64>(seconds, 0))),
                        kConsoleLineCall, line, kReportedByPbx,
                        outgoing != 0 ? kConsoleOutgoing : kConsoleIncoming, FitColumn(number, numberColumn)};
    int result = kNoError;
    if (batch)
        batch->push_back(std::move(values));
    else
        result = InsertCallRow(EngineTable::kLogCallsSwNew, values);
    if (result == kNoError)
        logged.push_back({start, end, line});
    return result;
}

int CSqlDatabase::InsertCallRow(EngineTable table, const QVariantList& values, const QDateTime& startMoment)
{
    const ColumnRun columns = Table(table).columns.first(kLoggedColumns);
    if (table != EngineTable::kLogCalls)
        return Run(QStringLiteral("INSERT INTO %1 (%2) VALUES (?,?,?,?,?,?,?,?,?,?)").arg(TableName(table), ColumnList(columns)),
                   values, kDbRowInsertFailed);
    return Run(QStringLiteral("INSERT INTO LogCalls (%1,%2) VALUES (?,?,?,?,?,?,?,?,?,?,?)")
                   .arg(ColumnList(columns), QString::fromLatin1(kStartUtcColumn)),
               QVariantList(values) << UtcValue(SqlUtcText(startMoment)), kDbRowInsertFailed);
}

int CSqlDatabase::InsertCallRows(EngineTable table, const std::vector<QVariantList>& rows)
{
    const bool logCalls = table == EngineTable::kLogCalls;
    const int valuesPerRow = kLoggedColumns + (logCalls ? 1 : 0);
    QString columns = ColumnList(Table(table).columns.first(kLoggedColumns));
    if (logCalls)
        columns += u',' + QString::fromLatin1(kStartUtcColumn);
    const QString oneRow = u'(' + QStringList(valuesPerRow, QStringLiteral("?")).join(u',') + u')';
    // The statement of a whole batch is made once; the rows beyond the last whole batch go one by one.
    const QString batchSql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                 .arg(TableName(table), columns,
                                      QStringList(static_cast<qsizetype>(kCallRowsPerInsert), oneRow).join(u','));
    const QString rowSql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(TableName(table), columns, oneRow);
    std::size_t next = 0;
    QVariantList values;
    while (next < rows.size()) {
        const std::size_t count = rows.size() - next >= kCallRowsPerInsert ? kCallRowsPerInsert : 1;
        values.clear();
        values.reserve(static_cast<qsizetype>(count) * valuesPerRow);
        for (std::size_t k = next; k < next + count; ++k)
            values << rows[k];
        const int result = Run(count == 1 ? rowSql : batchSql, values, kDbRowInsertFailed);
        if (result != kNoError)
            return result;
        next += count;
    }
    return kNoError;
}

int CSqlDatabase::StoreCallOnce(int pbx, int extensionIndex, int extension, const QDateTime& start,
                                const QDateTime& end, const OleDate& duration, int line, qint64 pulses, qint64 charge,
                                int outgoing, const QString& number, bool consoleCopy)
{
    if (!start.isValid() || !end.isValid() || !duration.IsValid())
        return kDbRowInsertFailed;
    const QString startText = SqlDateText(LocalReading(start));
    const QString endText = SqlDateText(LocalReading(end));
    const QString startUtcText = SqlUtcText(start);
    const ColumnDefinition& numberColumn = Table(EngineTable::kLogCalls).columns[kLoggedColumns - 1];
    const QString storedNumber = FitColumn(number, numberColumn);
    // The look-up and the insert in one transaction: a statement of a transaction is never run again on a
    // new connection, so that an insert whose reply a lost connection took is not stored a second time
    // (the commit that loses its reply is not run again either: the call is stored once, and reported
    // failed).
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return transaction.BeginResult();
    // A row of the same readings is this call unless its UTC start says it is the other pass's. One
    // without it (its log record could not tell the pass) is this call, which places it now.
    const QVariantList readings{pbx, extension, startText, endText, line};
    const QString sameReadings = QStringLiteral("PbxIdentifier=? AND IndiceDerivato=? AND DataInizio=? AND "
                                                "DataFine=? AND IndiceEsterna=?");
    if (OpenRecordset(QStringLiteral("SELECT CAST(DataInizioUtc AS text) AS StartUtc FROM LogCalls WHERE %1 AND "
                                     "(DataInizioUtc IS NULL OR DataInizioUtc=?)")
                          .arg(sameReadings),
                      QVariantList(readings) << startUtcText) != kNoError)
        return kDbTableCheckFailed;
    bool stored = false;
    bool placed = false;
    while (!IsEof()) {
        QString utc;
        double number = 0;
        // A row not read (a server that stopped answering mid-read) may be the copy that is looked for.
        if (GetFieldValue(QStringLiteral("StartUtc"), utc, number) != kNoError || MoveNext() != kNoError) {
            CloseRecordset();
            return kDbTableCheckFailed;
        }
        stored = true;
        placed = placed || !utc.isEmpty();
    }
    CloseRecordset();
    if (stored && !placed)
        return Run(QStringLiteral("UPDATE LogCalls SET DataInizioUtc=? WHERE %1 AND DataInizioUtc IS NULL").arg(sameReadings),
                   QVariantList{startUtcText} << readings, kDbRowInsertFailed) == kNoError
                   ? transaction.Commit()
                   : kDbRowInsertFailed;
    if (stored)
        return kNoError;  // the PBX's log brings the whole copy of a call, which stays
    int result = InsertCallRow(EngineTable::kLogCalls, {pbx, extension, startText, endText, SqlDateText(duration),
                                                        line, pulses, charge, outgoing, storedNumber},
                               start);
    // On the console's list with it, in the same transaction: both or neither.
    std::vector<ConsoleLoggedCall> logged;
    if (result == kNoError && consoleCopy)
        result = ReadConsoleCalls(pbx, extensionIndex, LocalReading(end), LocalReading(end), logged);
    if (result == kNoError && consoleCopy)
        result = StoreConsoleCopy(pbx, extensionIndex, LocalReading(start), LocalReading(end), start.secsTo(end), line,
                                  outgoing, number, logged);
    return result == kNoError ? transaction.Commit() : result;
}

namespace {

// A moment a call of the PBX's log may have started and ended at.
struct CallMoments {
    QDateTime start, end;
};

// A call of the PBX's log record, as LogCalls keeps it.
struct LoggedCallRow {
    OleDate start, end, duration;
    // The moments the record may stand for: one, or, for a call within one pass of the hour that the
    // change to winter time repeats, one in each pass until what the engine knows tells them apart.
    QList<CallMoments> moments;
    QDateTime startMoment;  // invalid while the record leaves the pass of the repeated hour unknown
    bool repeatedReading = false;  // its start reading shows twice (the repeated hour)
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
    // The duration as the PBX counts it, on 1 January 2000.
    row.duration = TimeOfDay(QDate(2000, 1, 1), record, kCallLogDuration);
    const QList<QDateTime> starts = MomentsShowing(day, TimeAt(record, kCallLogStart));
    const QTime endTime = TimeAt(record, kCallLogEnd);
    if (starts.isEmpty() || !endTime.isValid() || !row.duration.IsValid())
        return std::nullopt;
    // Each start that the PBX's count takes to the end it noted (a start in the hour that the change to
    // winter time repeats is the one of the two that does, or both for a call within one pass), else the
    // first with the first end at or after it, on its day or the next (the call ended after midnight).
    // The event at the call's end dates the same call alike.
    const qint64 counted = SecondsBetween(OleDate(2000, 1, 1), row.duration);
    for (const QDateTime& candidate : starts) {
        for (const QDateTime& moment : MomentsShowing(LocalDayOf(candidate), 0, 1, endTime)) {
            if (moment >= candidate && candidate.secsTo(moment) == counted) {
                row.moments << CallMoments{candidate, moment};
                break;
            }
        }
    }
    if (row.moments.isEmpty()) {
        // No start that the count takes to the end: each start with the first end at or after it.
        for (const QDateTime& candidate : starts) {
            QDateTime end;
            for (const QDateTime& moment : MomentsShowing(LocalDayOf(candidate), 0, 1, endTime))
                if (moment >= candidate && (!end.isValid() || moment < end))
                    end = moment;
            row.moments << CallMoments{candidate, end};
        }
    }
    if (row.moments.size() == 1)
        row.startMoment = row.moments.first().start;
    row.repeatedReading = starts.size() > 1;
    row.start = LocalReading(row.moments.first().start);
    row.end = LocalReading(row.moments.first().end);
    if (!row.start.IsValid() || !row.end.IsValid())
        return std::nullopt;
    row.line = Byte(record, kCallLogLine);
    row.pulses = Counter32(record, kCallLogPulses);
    row.charge = Counter32(record, kCallLogCharge);
    row.outgoing = Byte(record, kCallLogOutgoing);
    row.number = RecordText(record, kCallLogNumber, kCallLogRecordSize - kCallLogNumber);
    return row;
}

// Keeps the moments of `row` that `fits` allows, unless it allows none (a PBX clock set wrong): what the
// record says is then kept as it was.
template <typename Fits>
void KeepFitting(LoggedCallRow& row, Fits fits)
{
    QList<CallMoments> kept;
    for (const CallMoments& moments : row.moments)
        if (fits(moments))
            kept << moments;
    if (!kept.isEmpty())
        row.moments = kept;
}

// Places the records of one log answer that a single record leaves in either pass of the repeated hour,
// by what the engine knows of them: none ended after the engine read the log (the PBX's clock a little
// ahead at most), nor before the log was last known empty (a little behind at most); the log lists its calls in turn, so that none ended before an earlier record's call
// started, nor started after a later one's ended (whether the log lists them as they started or as they
// ended); and one line never carries two calls that start and end together, so that two records of the
// same readings are the two passes in turn.
void PlaceLoggedCalls(std::vector<LoggedCallRow>& rows, const QDateTime& localReadMoment,
                      const QDateTime& localEmptySince)
{
    // In UTC once: a local moment is converted again (the zone's file looked at) by each comparison.
    const QDateTime readMoment = localReadMoment.toUTC();
    const QDateTime emptySince = localEmptySince.toUTC();
    const auto identity = [](const LoggedCallRow& row) {
        return CallIdentity(SqlDateText(row.start), SqlDateText(row.end), row.line);
    };
    for (LoggedCallRow& row : rows) {
        if (readMoment.isValid())
            KeepFitting(row, [&](const CallMoments& m) { return m.end.secsTo(readMoment) >= -kPbxClockAheadSeconds; });
        if (emptySince.isValid())
            KeepFitting(row, [&](const CallMoments& m) { return m.end.secsTo(emptySince) <= kPbxClockAheadSeconds; });
    }
    QDateTime earliestStart;  // the latest of the earliest starts of the records before
    QHash<QString, QDateTime> earliestOfIdentity;
    for (LoggedCallRow& row : rows) {
        const QDateTime same = earliestOfIdentity.value(identity(row));
        KeepFitting(row, [&](const CallMoments& m) {
            return (!earliestStart.isValid() || m.end >= earliestStart) && (!same.isValid() || m.start > same);
        });
        if (!earliestStart.isValid() || row.moments.first().start > earliestStart)
            earliestStart = row.moments.first().start;
        earliestOfIdentity.insert(identity(row), row.moments.first().start);
    }
    QDateTime latestEnd;  // the earliest of the latest ends of the records after
    QHash<QString, QDateTime> latestOfIdentity;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const QDateTime same = latestOfIdentity.value(identity(*row));
        KeepFitting(*row, [&](const CallMoments& m) {
            return (!latestEnd.isValid() || m.start <= latestEnd) && (!same.isValid() || m.start < same);
        });
        if (!latestEnd.isValid() || row->moments.last().end < latestEnd)
            latestEnd = row->moments.last().end;
        latestOfIdentity.insert(identity(*row), row->moments.last().start);
    }
    for (LoggedCallRow& row : rows)
        if (row.moments.size() == 1)
            row.startMoment = row.moments.first().start;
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
    QString startUtc;  // empty for a call whose pass of the repeated hour is not known
    bool taken = false;  // written, or found for a record, by this log answer: it stands for no other

    bool HoldsTheSameAs(const StoredCopy& other) const
    {
        return duration == other.duration && pulses == other.pulses && charge == other.charge &&
               number == other.number;
    }
};

// By the identity of their local readings: the two passes of the repeated hour share one, and their UTC
// start tells them apart.
using StoredCopies = QMultiHash<QString, StoredCopy>;

// A copy of that UTC start not yet taken by the answer; any, for a start whose reading shows once (one line
// never carries two calls that start and end together: a record given twice is the same call).
StoredCopy* FindUntaken(StoredCopies& stored, const QString& identity, const QString& startUtc, bool takenToo = false)
{
    for (auto found = stored.find(identity); found != stored.end() && found.key() == identity; ++found)
        if ((takenToo || !found->taken) && found->startUtc == startUtc)
            return &found.value();
    return nullptr;
}

// The stored copy that the log's record `row` is, or none (the record is a call of its own); places a
// record whose pass was not known where the stored calls tell it. A copy stands for one record of an
// answer: the log holds each call once. `logKept` says whether the PBX keeps the log after it is stored
// (else a record of a stored call is read again only when a clear failed).
StoredCopy* FindCopy(StoredCopies& stored, const QString& identity, LoggedCallRow& row, bool logKept)
{
    if (row.startMoment.isValid()) {
        if (StoredCopy* found = FindUntaken(stored, identity, SqlUtcText(row.startMoment), !row.repeatedReading))
            return found;
        // A row without its pass: stored before the catalog kept it (a reading that shows once), or a record
        // of a log read again whose pass is now known.
        return !row.repeatedReading || logKept ? FindUntaken(stored, identity, QString()) : nullptr;
    }
    // The latest of its moments stored: the call whose end event was stored just before its log was read.
    int latestStored = -1;
    for (int k = 0; k < row.moments.size(); ++k)
        if (FindUntaken(stored, identity, SqlUtcText(row.moments.at(k).start)))
            latestStored = k;
    if (latestStored == row.moments.size() - 1 || (latestStored >= 0 && logKept))
        return FindUntaken(stored, identity, SqlUtcText(row.moments.at(latestStored).start));
    if (latestStored >= 0) {
        // An earlier pass's call is stored and its record left the log then: this is a later call.
        if (latestStored == row.moments.size() - 2)
            row.startMoment = row.moments.last().start;
        return nullptr;
    }
    // Read before without its pass: the same record, whose log was not cleared.
    return FindUntaken(stored, identity, QString());
}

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
                                              "NumeroChiamato, Fatturato, CAST(DataInizioUtc AS text) AS StartUtc "
                                              "FROM LogCalls "
                                              "WHERE PbxIdentifier=? AND IndiceDerivato=? AND DataInizio>=? AND "
                                              "DataInizio<=? AND DataInizio IN (%1)")
                                   .arg(marks.join(u',')),
                               values) != kNoError)
        return kDbTableCheckFailed;
    while (!database.IsEof()) {
        OleDate start, end, duration;
        double line = 0, pulses = 0, charge = 0, billed = 0, numberValue = 0, utcValue = 0;
        StoredCopy copy;
        if (database.GetFieldDate(QStringLiteral("DataInizio"), start) != kNoError ||
            database.GetFieldDate(QStringLiteral("DataFine"), end) != kNoError ||
            database.GetFieldDate(QStringLiteral("Durata"), duration) != kNoError ||
            database.GetFieldNumber(QStringLiteral("IndiceEsterna"), line) != kNoError ||
            database.GetFieldNumber(QStringLiteral("Scatti"), pulses) != kNoError ||
            database.GetFieldNumber(QStringLiteral("Totale"), charge) != kNoError ||
            database.GetFieldValue(QStringLiteral("NumeroChiamato"), copy.number, numberValue) != kNoError ||
            database.GetFieldNumber(QStringLiteral("Fatturato"), billed) != kNoError ||
            database.GetFieldValue(QStringLiteral("StartUtc"), copy.startUtc, utcValue) != kNoError ||
            database.MoveNext() != kNoError)
            return kDbTableCheckFailed;
        copy.duration = duration.IsValid() ? SqlDateText(duration) : QString();
        copy.pulses = static_cast<qint64>(pulses);
        copy.charge = static_cast<qint64>(charge);
        copy.billed = billed != 0;
        if (const QDateTime moment = MomentOfSqlUtc(copy.startUtc); moment.isValid())
            copy.startUtc = SqlUtcText(moment);  // as the look-up compares it, whatever text the server gives
        else
            copy.startUtc.clear();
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

int CSqlDatabase::InsertLoggedCalls(int pbx, const QList<QByteArray>& records, int extensionNumber,
                                    const QDateTime& logEmptySince, int extensionIndex)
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
    PlaceLoggedCalls(rows, CurrentMoment(), logEmptySince);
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
    // The console's rows of the extension over the answer's calls, in one look.
    std::vector<ConsoleLoggedCall> consoleLogged;
    if (extensionIndex >= 0) {
        const auto [firstEnd, lastEnd] = std::minmax_element(rows.cbegin(), rows.cend(), [](const LoggedCallRow& a, const LoggedCallRow& b) {
            return a.end < b.end;
        });
        const int result = ReadConsoleCalls(pbx, extensionIndex, firstEnd->end, lastEnd->end, consoleLogged);
        if (result != kNoError)
            return result;
    }
    std::vector<QVariantList> newCalls;
    std::vector<QVariantList> consoleCopies;
    newCalls.reserve(rows.size());
    // Asked only for a record of the repeated hour: whether this PBX keeps its log once read.
    std::optional<bool> logKept;
    const auto keepsLog = [&] {
        if (!logKept) {
            QByteArray initialization;
            PbxInitialization model;
            if (ReadInitialization(pbx, initialization) == kNoError)
                std::copy_n(initialization.constBegin(),
                            std::min<std::size_t>(model.bytes.size(), static_cast<std::size_t>(initialization.size())),
                            model.bytes.begin());
            logKept = model.IsNexo28();
        }
        return *logKept;
    };
    for (LoggedCallRow& row : rows) {
        const QString startText = SqlDateText(row.start);
        const QString endText = SqlDateText(row.end);
        const QString identity = CallIdentity(startText, endText, row.line);
        StoredCopy* found = FindCopy(stored, identity, row, row.repeatedReading && keepsLog());
        const StoredCopy copy{SqlDateText(row.duration), row.pulses, row.charge, FitColumn(row.number, numberColumn),
                              false, SqlUtcText(row.startMoment), true};
        int result = kNoError;
        if (!found) {
            // Stored after the look at every record, many rows a statement.
            newCalls.push_back({pbx, extensionNumber, startText, endText, copy.duration, row.line, row.pulses,
                                row.charge, row.outgoing, copy.number, UtcValue(copy.startUtc)});
            if (extensionIndex >= 0)
                result = StoreConsoleCopy(pbx, extensionIndex, row.start, row.end,
                                          SecondsBetween(OleDate(2000, 1, 1), row.duration), row.line, row.outgoing,
                                          row.number, consoleLogged, &consoleCopies);
            stored.insert(identity, copy);
        } else if (!found->billed && (!found->HoldsTheSameAs(copy) || (found->startUtc.isEmpty() && !copy.startUtc.isEmpty()))) {
            // The event's copy of the call takes the log's whole one. A billed call keeps what its account
            // listed; the condition stands again at the write, should an account bill it meanwhile.
            // The row found is the one written: its UTC start is kept, or given when it had none.
            // The row may be one of this answer's, not yet stored: the ones waiting go first.
            result = InsertCallRows(EngineTable::kLogCalls, newCalls);
            if (result != kNoError)
                return result;
            newCalls.clear();
            const QString placed = found->startUtc.isEmpty() ? copy.startUtc : found->startUtc;
            QVariantList values{copy.duration, row.pulses, row.charge, copy.number, UtcValue(placed), pbx,
                                extensionNumber, startText, endText, row.line};
            if (!found->startUtc.isEmpty())
                values << found->startUtc;
            result = Run(QStringLiteral("UPDATE LogCalls SET Durata=?, Scatti=?, Totale=?, NumeroChiamato=?, "
                                        "DataInizioUtc=? WHERE PbxIdentifier=? AND IndiceDerivato=? AND DataInizio=? "
                                        "AND DataFine=? AND IndiceEsterna=? AND %1 AND COALESCE(Fatturato, 0)=0")
                             .arg(found->startUtc.isEmpty() ? QStringLiteral("DataInizioUtc IS NULL")
                                                            : QStringLiteral("DataInizioUtc=?")),
                         values, kDbRowInsertFailed);
            *found = copy;
            found->startUtc = placed;
        } else {
            found->taken = true;  // stored whole already (a call read again)
        }
        if (result != kNoError)
            return result;  // the transaction rolls back: none of these calls is stored
    }
    int result = InsertCallRows(EngineTable::kLogCalls, newCalls);
    if (result == kNoError)
        result = InsertCallRows(EngineTable::kLogCallsSwNew, consoleCopies);
    return result == kNoError ? transaction.Commit() : result;
}

int CSqlDatabase::InsertCallEvent(int pbx, const QByteArray& callEvent, bool consoleCopy)
{
    if (!IsOpen())
        return kDbNotConnected;
    // The end as the PBX's log places it (the same bound), the start the last moment before it that showed
    // the start's time: the call's length is the time between the two moments, whatever the clock did
    // meanwhile (a call across the change to winter time is not a day long, nor one across the change to
    // summer time an hour longer).
    const QDateTime end = LatestMomentUntil(CurrentMoment(), TimeAt(callEvent, kCallEventEnd));
    const QTime startTime = TimeAt(callEvent, kCallEventStart);
    QDateTime start;
    if (end.isValid())
        for (const QDateTime& moment : MomentsShowing(LocalDayOf(end), -1, 0, startTime))
            if (moment <= end && (!start.isValid() || moment > start))
                start = moment;
    if (!start.isValid())
        return kDbRowInsertFailed;
    const OleDate duration = StoredDuration(start.secsTo(end));
    const QByteArray record = callEvent.leftJustified(kCallEventSize, '\0');
    // The event names the extension by its index; LogCalls keeps the dialling number, as the download
    // stores the same call and as every reader of the table looks calls up.
    int number = 0;
    const int result = ReadExtensionNumber(pbx, GetU16(record, kCallEventExtension), number);
    if (result != kNoError)
        return result;  // the call stays in the PBX's log for the next download
    return StoreCallOnce(pbx, GetU16(record, kCallEventExtension), number, start, end, duration, Byte(record, kCallEventLine),
                         GetU16(record, kCallEventPulses), GetU16(record, kCallEventCharge),
                         Byte(record, kCallEventOutgoing),
                         RecordText(record, kCallEventNumber, kCallEventSize - kCallEventNumber), consoleCopy);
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

int CSqlDatabase::InsertCallSwNew(int pbx, const OleDate& end, int extension, const QByteArray& callState,
                                  bool triedBefore)
{
    if (!IsOpen())
        return kDbNotConnected;
    const QByteArray record = callState.leftJustified(kCallStateSize, '\0');
    const OleDate start(GetF64(record, kCallStateStart));
    if (!start.IsValid() || !end.IsValid())
        return kDbRowInsertFailed;
    // The length as the console counted it, on a clock that does not jump (the readings' difference is an
    // hour off, or negative, across a change of daylight saving time); a record without it (of an older
    // engine) has the readings' difference, never below zero. A date-time on the date type's day zero,
    // 30/12/1899.
    const qint64 counted = static_cast<qint64>(Byte(record, kCallStateLength)) |
                           static_cast<qint64>(Byte(record, kCallStateLength + 1)) << 8 |
                           static_cast<qint64>(Byte(record, kCallStateLength + 2)) << 16;
    const OleDate duration =
        OleDate().AddSeconds(counted > 0 ? counted - 1 : std::max<qint64>(SecondsBetween(start, end), 0));
    const ColumnDefinition& numberColumn = Table(EngineTable::kLogCallsSwNew).columns[kLoggedColumns - 1];
    // In a transaction, whose statements are never run again on a new connection; and a try again looks for
    // the row first, so that an insert applied whose answer was lost is not stored twice.
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return transaction.BeginResult();
    if (Byte(record, kCallStateLinkType) == kConsoleLineCall && Byte(record, kCallStateKind) != kConsoleUnanswered) {
        // A call over a line may be on the list already: put there by the PBX's record or log of it, stored
        // while the console did not know it would log the call (a record kept by an earlier run).
        std::vector<ConsoleLoggedCall> logged;
        if (ReadConsoleCalls(pbx, extension, end, end, logged, true) != kNoError)
            return kDbTableCheckFailed;
        for (const ConsoleLoggedCall& call : logged)
            if (IsSameCall(call, start, end, Byte(record, kCallStateLinkIndex)))
                return kNoError;
    }
    if (triedBefore) {
        if (OpenRecordset(QStringLiteral("SELECT IndiceDerivato FROM LogCallsSwNew WHERE PbxIdentifier=? AND "
                                         "IndiceDerivato=? AND DataInizio=? AND DataFine=? AND IndiceEsterna=?"),
                          {pbx, extension, SqlDateText(start), SqlDateText(end), Byte(record, kCallStateLinkType)}) !=
            kNoError)
            return kDbTableCheckFailed;
        const bool stored = !IsEof();
        CloseRecordset();
        if (stored)
            return kNoError;
    }
    const int result =
        InsertCallRow(EngineTable::kLogCallsSwNew,
                      {pbx, extension, SqlDateText(start), SqlDateText(end), SqlDateText(duration),
                       Byte(record, kCallStateLinkType), Byte(record, kCallStateLinkIndex),
                       GetU16(record, kCallStateHandedFrom), Byte(record, kCallStateKind),
                       FitColumn(ReadAnsiField(record, kCallStateNumber, kCallStateNumberWidth), numberColumn)});
    return result == kNoError ? transaction.Commit() : result;
}

int CSqlDatabase::InsertWakeEvent(int pbx, const QByteArray& wakeEvent, bool triedBefore)
{
    if (!IsOpen())
        return kDbNotConnected;
    // The day it rang: the result comes once it rang, so its time last passed, allowing for a PBX clock an
    // hour ahead (the nearest moment to 11 hours ago lies between 23 hours ago and an hour ahead). A time
    // that the change to summer time skipped never showed: the PBX rang when its clock passed it, and the
    // result comes as it rings.
    const QDateTime now = CurrentMoment();
    const QTime setTime = TimeAt(wakeEvent, kWakeEventTime);
    QDateTime rang = NearestMoment(now.addSecs(-11 * 3600), setTime);
    if (rang.isValid() && rang.toLocalTime().time() != setTime)
        rang = now;
    const OleDate time = LocalReading(rang);
    if (!time.IsValid())
        return kDbRowInsertFailed;
    // In a transaction, whose statements are never run again on a new connection; and a try again looks for
    // the row first: an insert applied whose answer was lost is found, not stored twice. (A first try
    // stores: the same readings are the other pass's result in the hour the change to winter time repeats.)
    const QVariantList values{pbx, Byte(wakeEvent, 0), Byte(wakeEvent, 1), SqlDateText(time)};
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return transaction.BeginResult();
    if (triedBefore && OpenRecordset(QStringLiteral("SELECT Risposta FROM WakeEvents WHERE PbxIdentifier=? AND IndiceDerivato=? AND "
                                     "Risposta=? AND Ora=?"),
                      values) != kNoError)
        return kDbTableCheckFailed;
    const bool stored = triedBefore && !IsEof();
    if (triedBefore)
        CloseRecordset();
    if (stored)
        return kNoError;
    const int result = Run(QStringLiteral("INSERT INTO WakeEvents (PbxIdentifier,IndiceDerivato,Risposta,Ora) VALUES (?,?,?,?)"),
                           values, kDbRowInsertFailed);
    return result == kNoError ? transaction.Commit() : result;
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

int CSqlDatabase::FillCallStartMoments()
{
    if (!IsOpen())
        return kDbNotConnected;
    struct Unplaced {
        QVariantList key;  // PbxIdentifier, IndiceDerivato, DataInizio, DataFine, IndiceEsterna as read
        QDateTime start;
    };
    std::vector<Unplaced> rows;
    if (OpenRecordset(QStringLiteral("SELECT PbxIdentifier, IndiceDerivato, DataInizio, DataFine, Durata, IndiceEsterna "
                                     "FROM LogCalls WHERE DataInizioUtc IS NULL AND DataInizio IS NOT NULL")) != kNoError)
        return kDbTableCheckFailed;
    while (!IsEof()) {
        OleDate start, end, duration;
        double pbx = 0, extension = 0, line = 0;
        if (GetFieldNumber(QStringLiteral("PbxIdentifier"), pbx) != kNoError ||
            GetFieldNumber(QStringLiteral("IndiceDerivato"), extension) != kNoError ||
            GetFieldDate(QStringLiteral("DataInizio"), start) != kNoError ||
            GetFieldDate(QStringLiteral("DataFine"), end) != kNoError ||
            GetFieldDate(QStringLiteral("Durata"), duration) != kNoError ||
            GetFieldNumber(QStringLiteral("IndiceEsterna"), line) != kNoError || MoveNext() != kNoError) {
            CloseRecordset();
            return kDbTableCheckFailed;
        }
        const QList<QDateTime> starts = start.IsValid() ? MomentsShowing(start.Date(), start.Time()) : QList<QDateTime>{};
        if (starts.isEmpty())
            continue;
        // In the repeated hour, the one pass whose start the stored length takes to a moment that showed
        // the stored end; a call that either pass would fit stays without (its readings place it).
        QDateTime placed = starts.constFirst();
        if (starts.size() > 1) {
            if (!end.IsValid() || !duration.IsValid())
                continue;
            const qint64 length = SecondsBetween(OleDate(2000, 1, 1), duration);
            const QList<QDateTime> ends = MomentsShowing(end.Date(), end.Time());
            int fitting = 0;
            for (const QDateTime& candidate : starts)
                if (ends.contains(candidate.addSecs(length)) && fitting++ == 0)
                    placed = candidate;
            if (fitting != 1)
                continue;
        }
        rows.push_back({{static_cast<int>(pbx), static_cast<int>(extension), SqlDateText(start),
                         end.IsValid() ? QVariant(SqlDateText(end)) : QVariant(), static_cast<int>(line)},
                        placed});
    }
    CloseRecordset();
    if (rows.empty())
        return kNoError;
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return transaction.BeginResult();
    for (const Unplaced& row : rows) {
        const bool withEnd = !row.key.at(3).isNull();
        QVariantList values{SqlUtcText(row.start), row.key.at(0), row.key.at(1), row.key.at(2), row.key.at(4)};
        if (withEnd)
            values << row.key.at(3);
        const int result = Run(QStringLiteral("UPDATE LogCalls SET DataInizioUtc=? WHERE PbxIdentifier=? AND "
                                              "IndiceDerivato=? AND DataInizio=? AND IndiceEsterna=? AND %1 AND "
                                              "DataInizioUtc IS NULL")
                                   .arg(withEnd ? QStringLiteral("DataFine=?") : QStringLiteral("DataFine IS NULL")),
                               values, kDbTableUpdateFailed);
        if (result != kNoError)
            return result;
    }
    return transaction.Commit();
}
