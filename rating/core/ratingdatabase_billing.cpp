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
// Listed calls marked by one statement: far more than an account usually lists, far fewer than the values
// a statement takes (each call binds eight).
constexpr std::size_t kCallsPerStatement = 500;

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

// "column=?" with the value bound, or "column IS NULL" for a value read from NULL.
void AddCondition(QString& sql, QVariantList& values, const char* column, const QString& value)
{
    sql += QStringLiteral(" AND %1").arg(QLatin1StringView(column));
    if (value.isEmpty()) {
        sql += QStringLiteral(" IS NULL");
        return;
    }
    sql += QStringLiteral("=?");
    values << value;
}

// The stored row of a listed call, unbilled: the number and the mark as the reader gives them (NULL reads
// as an empty number and as unbilled).
QString CallCondition(const LoggedCall& call, bool startsKept, QVariantList& values)
{
    QString sql = QStringLiteral("(DataInizio=? AND IndiceEsterna=? AND Scatti=? AND COALESCE(NumeroChiamato,'')=?");
    values << SqlDateText(call.start) << static_cast<int>(call.externalLine)
           << static_cast<qint64>(std::llround(call.pulses))
           << (call.dialledNumber.isNull() ? QStringLiteral("") : call.dialledNumber);
    AddCondition(sql, values, "DataFine", call.end.IsValid() ? SqlDateText(call.end) : QString());
    AddCondition(sql, values, "Durata", call.duration.IsValid() ? SqlDateText(call.duration) : QString());
    if (startsKept)
        AddCondition(sql, values, "DataInizioUtc", StartUtc(call));
    return sql + u')';
}

}  // namespace

int CRatingDatabase::MarkStoredCalls(int pbx, int extensionNumber, const std::vector<const LoggedCall*>& calls,
                                     bool startsKept, QHash<QString, int>& marked)
{
    QVariantList values{pbx, extensionNumber, kOutgoing};
    QStringList conditions;
    for (const LoggedCall* call : calls)
        conditions << CallCondition(*call, startsKept, values);
    // The rows marked come back, so that each listed call is seen marked as many times as listed.
    const QString sql = QStringLiteral("UPDATE LogCalls SET Fatturato=1 WHERE PbxIdentifier=? AND IndiceDerivato=? AND "
                                       "Uscente=? AND COALESCE(Fatturato,0)=0 AND (%1) RETURNING DataInizio, DataFine, "
                                       "Durata, IndiceEsterna, Scatti, NumeroChiamato, "
                                       "CAST(%2 AS text) AS StartUtc")
                            .arg(conditions.join(QStringLiteral(" OR ")),
                                 startsKept ? QStringLiteral("DataInizioUtc") : QStringLiteral("NULL"));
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
    return kNoError;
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
    for (std::size_t from = 0; from < distinct.size(); from += kCallsPerStatement) {
        const std::vector<const LoggedCall*> part(distinct.begin() + static_cast<std::ptrdiff_t>(from),
                                                  distinct.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                         from + kCallsPerStatement, distinct.size())));
        if (const int result = MarkStoredCalls(pbx, extensionNumber, part, startsKept, marked); result != kNoError)
            return result;  // the transaction rolls back: nothing is marked
    }
    // Billed meanwhile, or no longer stored as read: the transaction rolls back and nothing is marked.
    if (marked != listed)
        return kAccountClosedElsewhere;
    return transaction.Commit();
}
