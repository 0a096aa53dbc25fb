// CRatingDatabase: the billing mark of a closed account. Several workstations may close the same
// extension's account at once, and the engine stores calls meanwhile: a close marks the calls its account
// listed and no other, and only while none of them was billed since it was read.
#include "ratingdatabase.h"

#include "dbtransaction.h"
#include "engineerrorcode.h"
#include "sqldate.h"

#include <QHash>

#include <cmath>

namespace {

constexpr int kOutgoing = 1;  // Uscente of an outgoing call
const QString kCallLog = QStringLiteral("LogCalls");

// Everything a listed call was read with: two listed calls that agree on all of it are two stored rows
// that nothing tells apart, and the close must find as many of them unbilled.
QString CallValues(const LoggedCall& call)
{
    return QStringList{SqlDateText(call.start), call.end.IsValid() ? SqlDateText(call.end) : QString(),
                       SqlDateText(call.duration), QString::number(call.externalLine),
                       QString::number(std::llround(call.pulses)), call.dialledNumber}
        .join(u'|');
}

// "column=?" with the date bound, or "column IS NULL" for a date read from NULL.
void AddDateCondition(QString& sql, QVariantList& values, const char* column, const OleDate& date)
{
    sql += QStringLiteral(" AND %1").arg(QLatin1StringView(column));
    if (!date.IsValid()) {
        sql += QStringLiteral(" IS NULL");
        return;
    }
    sql += QStringLiteral("=?");
    values << SqlDateText(date);
}

}  // namespace

int CRatingDatabase::MarkStoredCall(int pbx, int extensionNumber, const LoggedCall& call, int& marked)
{
    marked = 0;
    // The number and the mark as the reader gives them: NULL reads as an empty number and as unbilled.
    QString sql = QStringLiteral("UPDATE LogCalls SET Fatturato=1 WHERE (PbxIdentifier=? AND IndiceDerivato=? AND "
                                 "DataInizio=? AND Uscente=? AND IndiceEsterna=? AND Scatti=? AND "
                                 "COALESCE(NumeroChiamato,'')=? AND COALESCE(Fatturato,0)=0");
    QVariantList values{pbx,
                        extensionNumber,
                        SqlDateText(call.start),
                        kOutgoing,
                        static_cast<int>(call.externalLine),
                        static_cast<qint64>(std::llround(call.pulses)),
                        call.dialledNumber.isNull() ? QStringLiteral("") : call.dialledNumber};
    AddDateCondition(sql, values, "DataFine", call.end);
    AddDateCondition(sql, values, "Durata", call.duration);
    sql += u')';
    const int result = OpenRecordset(sql, values);
    if (result == kNoError)
        marked = RowsAffected();
    CloseRecordset();
    return result == kNoError ? kNoError : kDbStatementFailed;
}

int CRatingDatabase::MarkCallsBilled(int pbx, int extensionNumber, const std::vector<LoggedCall>& calls)
{
    if (!IsOpen())
        return kDbNotConnected;
    // Each distinct call once, with how many rows the account listed with those values, in list order.
    std::vector<std::pair<const LoggedCall*, int>> distinct;
    QHash<QString, std::size_t> seen;
    for (const LoggedCall& call : calls) {
        if (!call.start.IsValid() || !call.duration.IsValid())
            return kDbTableCheckFailed;
        const QString values = CallValues(call);
        const auto found = seen.constFind(values);
        if (found != seen.constEnd()) {
            ++distinct[found.value()].second;
            continue;
        }
        seen.insert(values, distinct.size());
        distinct.emplace_back(&call, 1);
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
    for (const auto& [call, listed] : distinct) {
        int marked = 0;
        if (const int result = MarkStoredCall(pbx, extensionNumber, *call, marked); result != kNoError)
            return result;  // the transaction rolls back: nothing is marked
        if (marked != listed)
            return kAccountClosedElsewhere;  // billed meanwhile, or no longer stored as read: nothing is marked
    }
    return transaction.Commit();
}
