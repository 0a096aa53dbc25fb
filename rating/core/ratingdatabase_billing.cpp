// CRatingDatabase: the billing mark of a closed account. Several workstations may close the same
// extension's account at once, and the engine stores calls meanwhile: a close marks the calls its account
// listed and no other, and only while none of them was billed since it was read.
#include "ratingdatabase.h"

#include "dbtransaction.h"
#include "engineerrorcode.h"
#include "localmoments.h"
#include "sqldate.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOutgoing = 1;  // Uscente of an outgoing call
const QString kCallLog = QStringLiteral("LogCalls");
// The listed calls' values, for the close's one statement to find its rows by: created in the close's
// transaction, so that it goes with it whatever the outcome, and seen by no other connection.
const QString kListedCalls = QStringLiteral("ListedCallsToBill");
// Listed calls written by one statement: each binds seven values, well within what a statement takes.
constexpr std::size_t kCallsPerInsert = 100;

// The UTC start as the catalog holds it, or empty for a call stored without it.
QString StartUtc(const LoggedCall& call)
{
    return call.startMomentStored ? SqlUtcText(call.startMoment) : QString();
}

// Everything a listed call was read with, its true start too: two listed calls that agree on all of it are
// two stored rows that nothing tells apart, and the close must find as many of them unbilled. Two calls of
// the two passes of the hour that the change to winter time repeats differ by their UTC start.
QString CallValues(const LoggedCall& call)
{
    return QStringList{SqlDateText(call.start), call.end.IsValid() ? SqlDateText(call.end) : QString(),
                       SqlDateText(call.duration), QString::number(call.externalLine),
                       QString::number(std::llround(call.pulses)), call.dialledNumber.isNull() ? QString() : call.dialledNumber,
                       StartUtc(call)}
        .join(u'|');
}

// The listed call's values as the table of listed calls holds them: the number as the reader gives it (NULL
// reads as empty), and NULL for a date or UTC start read from NULL.
void AddListedValues(const LoggedCall& call, bool startsKept, QVariantList& values)
{
    const auto dateOrNull = [](const OleDate& date) {
        return date.IsValid() ? QVariant(SqlDateText(date)) : QVariant(QMetaType(QMetaType::QString));
    };
    values << SqlDateText(call.start) << dateOrNull(call.end) << dateOrNull(call.duration)
           << static_cast<int>(call.externalLine) << static_cast<qint64>(std::llround(call.pulses))
           << (call.dialledNumber.isNull() ? QStringLiteral("") : call.dialledNumber);
    if (startsKept)
        values << (call.startMomentStored ? QVariant(StartUtc(call)) : QVariant(QMetaType(QMetaType::QString)));
}

// A stored row's column equal to the listed call's, NULL to NULL.
QString SameValue(const char* column)
{
    return QStringLiteral("(LogCalls.%1=l.%1 OR (LogCalls.%1 IS NULL AND l.%1 IS NULL))").arg(QLatin1StringView(column));
}

}  // namespace

int CRatingDatabase::MarkStoredCalls(int pbx, int extensionNumber, const std::vector<const LoggedCall*>& calls,
                                     bool startsKept, QHash<QString, int>& marked)
{
    // The listed calls go into a table of their own, with the columns of the call log, and one statement
    // marks the rows that match one of them: each stored row of the extension is looked up there once, where
    // a condition per call would be tried on every row.
    const QString columns = startsKept ? QStringLiteral("DataInizio,DataFine,Durata,IndiceEsterna,Scatti,NumeroChiamato,"
                                                        "DataInizioUtc")
                                       : QStringLiteral("DataInizio,DataFine,Durata,IndiceEsterna,Scatti,NumeroChiamato");
    const auto run = [this](const QString& statement, const QVariantList& bound = {}) {
        const int result = OpenRecordset(statement, bound);
        CloseRecordset();
        return result == kNoError;
    };
    if (!run(QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT %2 FROM LogCalls WHERE 1=0").arg(kListedCalls, columns)) ||
        !run(QStringLiteral("CREATE INDEX %1Start ON %1 (DataInizio)").arg(kListedCalls)))
        return kDbStatementFailed;
    const QString row = QStringLiteral("(?,?,?,?,?,?%1)").arg(startsKept ? QStringLiteral(",?") : QString());
    for (std::size_t from = 0; from < calls.size(); from += kCallsPerInsert) {
        const std::size_t to = std::min(from + kCallsPerInsert, calls.size());
        QVariantList values;
        QStringList rows;
        for (std::size_t c = from; c < to; ++c) {
            AddListedValues(*calls[c], startsKept, values);
            rows << row;
        }
        if (!run(QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(kListedCalls, columns, rows.join(u',')), values))
            return kDbStatementFailed;
    }
    QStringList same{QStringLiteral("LogCalls.DataInizio=l.DataInizio"), QStringLiteral("LogCalls.IndiceEsterna=l.IndiceEsterna"),
                     QStringLiteral("LogCalls.Scatti=l.Scatti"),
                     QStringLiteral("COALESCE(LogCalls.NumeroChiamato,'')=l.NumeroChiamato"), SameValue("DataFine"),
                     SameValue("Durata")};
    if (startsKept)
        same << SameValue("DataInizioUtc");
    // The rows marked come back, so that each listed call is seen marked as many times as listed.
    const QString sql = QStringLiteral("UPDATE LogCalls SET Fatturato=1 WHERE PbxIdentifier=? AND IndiceDerivato=? AND "
                                       "Uscente=? AND COALESCE(Fatturato,0)=0 AND EXISTS (SELECT 1 FROM %1 l WHERE %2) "
                                       "RETURNING DataInizio, DataFine, Durata, IndiceEsterna, Scatti, NumeroChiamato, "
                                       "CAST(%3 AS text) AS StartUtc")
                            .arg(kListedCalls, same.join(QStringLiteral(" AND ")),
                                 startsKept ? QStringLiteral("DataInizioUtc") : QStringLiteral("NULL"));
    const QVariantList values{pbx, extensionNumber, kOutgoing};
    if (OpenRecordset(sql, values) != kNoError) {
        CloseRecordset();
        return kDbStatementFailed;
    }
    while (!IsEof()) {
        LoggedCall call;
        double number = 0;
        QString utc;
        if (GetFieldDate(QStringLiteral("DataInizio"), call.start) != kNoError ||
            GetFieldDate(QStringLiteral("DataFine"), call.end) != kNoError ||
            GetFieldDate(QStringLiteral("Durata"), call.duration) != kNoError ||
            GetFieldNumber(QStringLiteral("IndiceEsterna"), number) != kNoError) {
            CloseRecordset();
            return kDbStatementFailed;
        }
        call.externalLine = static_cast<std::uint8_t>(number);
        if (GetFieldNumber(QStringLiteral("Scatti"), call.pulses) != kNoError ||
            GetFieldValue(QStringLiteral("NumeroChiamato"), call.dialledNumber, number) != kNoError ||
            GetFieldValue(QStringLiteral("StartUtc"), utc, number) != kNoError || MoveNext() != kNoError) {
            CloseRecordset();
            return kDbStatementFailed;
        }
        call.startMoment = MomentOfSqlUtc(utc);
        call.startMomentStored = call.startMoment.isValid();
        ++marked[CallValues(call)];
    }
    CloseRecordset();
    return run(QStringLiteral("DROP TABLE %1").arg(kListedCalls)) ? kNoError : kDbStatementFailed;
}

int CRatingDatabase::MarkCallsBilled(int pbx, int extensionNumber, const std::vector<LoggedCall>& calls)
{
    if (!IsOpen())
        return kDbNotConnected;
    // Each distinct call once, with how many rows the account listed with those values.
    std::vector<const LoggedCall*> distinct;
    QHash<QString, int> listed;
    for (const LoggedCall& call : calls) {
        if (!call.start.IsValid() || !call.duration.IsValid())
            return kDbTableCheckFailed;
        if (listed[CallValues(call)]++ == 0)
            distinct.push_back(&call);
    }
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return kDbStatementFailed;
    // Held to the commit: the other workstation's close waits here and then finds the calls billed.
    const QString lock = Dialect().LockTableForWrite(kCallLog);
    if (!lock.isEmpty()) {
        const int locked = OpenRecordset(lock);
        CloseRecordset();
        if (locked != kNoError)
            return kDbStatementFailed;
    }
    // A catalog that its engine has not yet upgraded keeps no UTC starts: its calls were read without.
    bool startsKept = false;
    if (HasColumn(kCallLog, QStringLiteral("DataInizioUtc"), startsKept) != kNoError)
        return kDbStatementFailed;
    QHash<QString, int> marked;
    if (const int result = MarkStoredCalls(pbx, extensionNumber, distinct, startsKept, marked); result != kNoError)
        return result;  // the transaction rolls back: nothing is marked
    // Billed meanwhile, or no longer stored as read: the transaction rolls back and nothing is marked.
    if (marked != listed)
        return kAccountClosedElsewhere;
    return transaction.Commit();
}
