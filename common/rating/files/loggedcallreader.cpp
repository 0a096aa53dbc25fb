#include "loggedcallreader.h"

#include "dbconnection.h"
#include "engineerrorcode.h"
#include "localmoments.h"
#include "sqldate.h"

#include <algorithm>

namespace {

constexpr int kOutgoing = 1;  // Uscente of an outgoing call
// The most that a local reading differs from the reading of the same moment in another season: the
// statement picks starts by their readings on the index, this far around the period, and the calls are
// then taken by their true moments.
constexpr int kClockChangeSeconds = 2 * 3600;

// Where the call's columns are in the statement's rows: found once, read by position on every row.
struct CallColumns {
    int start = -1;
    int duration = -1;
    int pulses = -1;
    int line = -1;
    int billed = -1;
    int number = -1;
    int extension = -1;
    int end = -1;
    int startUtc = -1;

    static CallColumns Find(const CDbConnection& database)
    {
        return {database.FieldPosition(QStringLiteral("DataInizio")), database.FieldPosition(QStringLiteral("Durata")),
                database.FieldPosition(QStringLiteral("Scatti")), database.FieldPosition(QStringLiteral("IndiceEsterna")),
                database.FieldPosition(QStringLiteral("Fatturato")),
                database.FieldPosition(QStringLiteral("NumeroChiamato")),
                database.FieldPosition(QStringLiteral("IndiceDerivato")),
                database.FieldPosition(QStringLiteral("DataFine")), database.FieldPosition(QStringLiteral("StartUtc"))};
    }
};

// The extension is read from its column, or is the one the statement asked for (columns.extension -1).
int ReadCall(const CDbConnection& database, const CallColumns& columns, int askedExtension, EarliestMoments& moments,
             LoggedCall& call)
{
    double number = 0;
    int result = database.GetFieldDateAt(columns.start, call.start);
    if (result == kNoError) {
        QString utc;
        result = database.GetFieldValueAt(columns.startUtc, &utc, number);
        call.startMoment = MomentOfSqlUtc(utc);
        call.startMomentStored = call.startMoment.isValid();
        if (!call.startMoment.isValid())
            call.startMoment = moments.Of(call.start);
    }
    if (result == kNoError)
        result = database.GetFieldDateAt(columns.duration, call.duration);
    if (result == kNoError && (result = database.GetFieldNumberAt(columns.pulses, number)) == kNoError)
        call.pulses = number;
    if (result == kNoError && (result = database.GetFieldNumberAt(columns.line, number)) == kNoError)
        call.externalLine = static_cast<std::uint8_t>(number);
    if (result == kNoError && (result = database.GetFieldNumberAt(columns.billed, number)) == kNoError)
        call.billed = static_cast<std::int32_t>(number);
    if (result == kNoError)
        result = database.GetFieldValueAt(columns.number, &call.dialledNumber, number);
    if (result == kNoError && columns.end >= 0)
        result = database.GetFieldDateAt(columns.end, call.end);
    if (columns.extension < 0) {
        call.extension = static_cast<std::uint16_t>(askedExtension);
        return result;
    }
    if (result == kNoError && (result = database.GetFieldNumberAt(columns.extension, number)) == kNoError)
        call.extension = static_cast<std::uint16_t>(number);
    return result;
}

}  // namespace

int SelectLoggedCalls(CDbConnection& database, const LoggedCallFilter& filter, std::vector<LoggedCall>* rows,
                      int& count)
{
    if (!database.IsOpen())
        return kDbNotConnected;
    if ((filter.start == nullptr) != (filter.end == nullptr) ||
        (filter.start && (!filter.start->IsValid() || !filter.end->IsValid())) ||
        filter.startMoment.isValid() != filter.endMoment.isValid())
        return kDbTableCheckFailed;
    QDateTime first = filter.startMoment;
    QDateTime last = filter.endMoment;
    if (!first.isValid() && filter.start) {
        first = EarliestMomentOf(*filter.start);
        last = LatestMomentOf(*filter.end);
    }
    const bool bounded = first.isValid();
    // The columns a call needs, no others; the two dates as their stored text, which is read digit by digit
    // where a date-time value would be made and taken apart again on every row.
    // The extension asked for is not read back from every row.
    // A catalog that its engine has not yet upgraded keeps no UTC starts: its calls are read by their readings.
    bool startsKept = false;
    if (const int result = database.HasColumn(QStringLiteral("LogCalls"), QStringLiteral("DataInizioUtc"), startsKept);
        result != kNoError)
        return result;
    QString sql = QStringLiteral("SELECT CAST(DataInizio AS text) AS DataInizio,CAST(Durata AS text) AS Durata,Scatti,"
                                 "IndiceEsterna,Fatturato,NumeroChiamato,CAST(%3 AS text) AS StartUtc%1%2 "
                                 "FROM LogCalls WHERE (PbxIdentifier=?")
                      .arg(filter.extensionNumber ? QString() : QStringLiteral(",IndiceDerivato"),
                           filter.withEnd ? QStringLiteral(",CAST(DataFine AS text) AS DataFine") : QString(),
                           startsKept ? QStringLiteral("DataInizioUtc") : QStringLiteral("NULL"));
    QVariantList values{filter.pbx};
    if (filter.extensionNumber) {
        sql += QStringLiteral(" AND IndiceDerivato=?");
        values << *filter.extensionNumber;
    }
    if (filter.line) {
        sql += QStringLiteral(" AND IndiceEsterna=?");
        values << *filter.line;
    }
    sql += QStringLiteral(" AND Uscente=?");
    values << kOutgoing;
    if (bounded) {
        sql += QStringLiteral(" AND DataInizio>=? AND DataInizio<=?");
        values << SqlDateText(OleDate::FromDateTime(first.addSecs(-kClockChangeSeconds)))
               << SqlDateText(OleDate::FromDateTime(last.addSecs(kClockChangeSeconds)));
    }
    sql += QStringLiteral(") ORDER BY LogCalls.DataInizio");  // the column, not its text: the index serves the order
    const auto inPeriod = [&](const QDateTime& moment) {
        if (!bounded)
            return true;
        return filter.inclusive ? moment >= first && moment <= last : moment > first && moment < last;
    };
    if (const int result = database.OpenRecordset(sql, values); result != kNoError)
        return result;
    std::vector<LoggedCall> read;
    int total = 0;
    const CallColumns columns = !database.IsEof() ? CallColumns::Find(database) : CallColumns{};
    EarliestMoments moments;
    for (; !database.IsEof();) {
        LoggedCall call;
        if (const int result = ReadCall(database, columns, filter.extensionNumber.value_or(0), moments, call);
            result != kNoError) {
            database.CloseRecordset();
            return result;
        }
        if (inPeriod(call.startMoment)) {
            ++total;
            if (rows)
                read.push_back(std::move(call));
        }
        if (const int result = database.MoveNext(); result != kNoError) {
            database.CloseRecordset();
            return result;
        }
    }
    database.CloseRecordset();
    // In the order they happened: the readings of the repeated hour's two passes interleave. Rows come in the
    // order of their readings, which is that order but there, so the sort is kept for a log that needs it.
    const auto earlier = [](const LoggedCall& a, const LoggedCall& b) {
        return a.startMoment.toMSecsSinceEpoch() < b.startMoment.toMSecsSinceEpoch();
    };
    if (!std::is_sorted(read.begin(), read.end(), earlier))
        std::stable_sort(read.begin(), read.end(), earlier);
    if (rows)
        *rows = std::move(read);
    count = total;
    return kNoError;
}
