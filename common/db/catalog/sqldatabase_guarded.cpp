// CSqlDatabase: writes of a record that a window or command read earlier. Several workstations share the
// catalog; a window's copy may be old, so its write first makes sure, in the transaction that writes and
// under the table's write lock, that the stored row is still the one the window read.
#include "sqldatabase.h"

#include "dbtransaction.h"
#include "engineerrorcode.h"
#include "sqldate.h"

#include <cmath>

namespace {

// An amount's decimal text in hundredths; false for a text that is no amount. Amounts are exact to the
// hundredth (numeric(12,2)), well inside what a double holds exactly at that scale.
bool Hundredths(const QString& text, qint64& hundredths)
{
    const QString value = text.trimmed();
    if (value.isEmpty()) {
        hundredths = 0;
        return true;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    hundredths = std::llround(number * 100.0);
    return true;
}

}  // namespace

int CSqlDatabase::WithWriteLock(const QString& table, const std::function<int()>& body)
{
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return kDbStatementFailed;
    const QString lock = Dialect().LockTableForWrite(table);
    if (!lock.isEmpty() && Run(lock, {}, kDbStatementFailed) != kNoError)
        return kDbStatementFailed;
    const int result = body();
    return result == kNoError ? transaction.Commit() : result;
}

bool CSqlDatabase::StoredValueMatches(const GuardedRow::Column& column, int& failure)
{
    QString text;
    double number = 0;
    switch (column.kind) {
    case StoredKind::kText:
        if (GetFieldValue(column.name, text, number) != kNoError)
            break;
        return text == column.asRead.toString();
    case StoredKind::kInteger:
        if (GetFieldNumber(column.name, number) != kNoError)
            break;
        return std::llround(number) == column.asRead.toLongLong();
    case StoredKind::kDate: {
        OleDate date = OleDate::Invalid();
        if (GetFieldDate(column.name, date) != kNoError)
            break;
        return SqlDateText(date) == column.asRead.toString();
    }
    case StoredKind::kAmount: {
        if (GetFieldValue(column.name, text, number) != kNoError)
            break;
        qint64 stored = 0;
        qint64 read = 0;
        if (Hundredths(text, stored) && Hundredths(column.asRead.toString(), read))
            return stored == read;
        return text == column.asRead.toString();
    }
    }
    failure = kDbStatementFailed;
    return false;
}

int CSqlDatabase::StoredRowMatches(const GuardedRow& asRead)
{
    if (!IsOpen())
        return kDbNotConnected;
    QStringList conditions;
    for (const QString& key : asRead.keyColumns)
        conditions << key + QStringLiteral(" = ?");
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE %2").arg(asRead.table, conditions.join(QStringLiteral(" AND ")));
    if (OpenRecordset(sql, asRead.keyValues) != kNoError)
        return kDbStatementFailed;
    int result = kNoError;
    if (IsEof()) {
        result = kRecordRemoved;
    } else if (!asRead.visibleColumn.isEmpty()) {
        double visible = 0;
        if (GetFieldNumber(asRead.visibleColumn, visible) != kNoError)
            result = kDbStatementFailed;
        else if (std::llround(visible) == 0)
            result = kRecordRemoved;
    }
    for (std::size_t i = 0; result == kNoError && i < asRead.columns.size(); ++i) {
        int failure = kNoError;
        if (!StoredValueMatches(asRead.columns[i], failure))
            result = failure != kNoError ? failure : kRecordChanged;
    }
    CloseRecordset();
    for (std::size_t i = 0; result == kNoError && i < asRead.hangsOn.size(); ++i) {
        const int held = StoredRowMatches(asRead.hangsOn[i]);
        result = held == kRecordChanged || held == kRecordRemoved ? kHangsOnChanged : held;
    }
    for (std::size_t i = 0; result == kNoError && i < asRead.absent.size(); ++i) {
        const GuardedRow& row = asRead.absent[i];
        QStringList conditions;
        for (const QString& key : row.keyColumns)
            conditions << key + QStringLiteral(" = ?");
        if (!row.condition.isEmpty())
            conditions << row.condition;
        if (OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(row.table, conditions.join(QStringLiteral(" AND "))),
                          row.keyValues) != kNoError)
            return kDbStatementFailed;
        result = IsEof() ? kNoError : kAbsentRowThere;
        CloseRecordset();
    }
    return result;
}

int CSqlDatabase::WriteIfUnchanged(const GuardedRow& asRead, const std::function<int()>& write)
{
    if (!IsOpen())
        return kDbNotConnected;
    return WithWriteLock(asRead.table, [&] {
        // The tables of the rows it requires absent, and what the record hangs on, are held too, so that
        // nobody changes them between the check and the write; in this order, which is that of the hotel's
        // writes (its stays before its rooms).
        for (const std::vector<GuardedRow>* rows : {&asRead.absent, &asRead.hangsOn})
            for (const GuardedRow& row : *rows)
                if (const QString lock = Dialect().LockTableForWrite(row.table);
                    !lock.isEmpty() && Run(lock, {}, kDbStatementFailed) != kNoError)
                    return static_cast<int>(kDbStatementFailed);
        const int result = StoredRowMatches(asRead);
        return result == kNoError ? write() : result;
    });
}
