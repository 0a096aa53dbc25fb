// CSqlDatabase: the labels that users give to extensions, alarms, lines, entry phones and relays.
#include "sqldatabase.h"

#include "dbtransaction.h"
#include "engineerrorcode.h"

// Each label table holds PbxIdentifier, the object's index column and Label, in this order.
int CSqlDatabase::SaveLabel(EngineTable table, int pbxIdentifier, int index, const QString& text)
{
    // Looks the row up by index and PbxIdentifier, then updates it if found or inserts it if not,
    // inside one transaction that is committed only after the write succeeds.
    if (!IsOpen())
        return kDbNotConnected;
    const ColumnRun columns = Table(table).columns;
    const QString name = TableName(table);
    // The index column's name is taken from the table's definition, where it is the second column.
    const QString indexColumn = QString::fromLatin1(columns[1].name);
    // The label is cut to the Label column's width.
    const QString label = FitColumn(text, columns[2]);
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return kDbTableCheckFailed;
    if (OpenRecordset(QStringLiteral("SELECT Label FROM %1 WHERE %2=? AND PbxIdentifier=?").arg(name, indexColumn),
                      {index, pbxIdentifier}) != kNoError)
        return kDbTableCheckFailed;
    const bool exists = !IsEof();
    CloseRecordset();
    const int result =
        exists ? Run(QStringLiteral("UPDATE %1 SET Label=? WHERE (PbxIdentifier=? AND %2=?)").arg(name, indexColumn),
                     {label, pbxIdentifier, index}, kDbTableUpdateFailed)
               : Run(QStringLiteral("INSERT INTO %1 (PbxIdentifier,%2,Label) VALUES (?,?,?)").arg(name, indexColumn),
                     {pbxIdentifier, index, label}, kDbRowInsertFailed);
    if (result != kNoError)
        return result;
    // A failed commit reports the error of the write it was meant to keep: kDbTableUpdateFailed
    // for an update, kDbRowInsertFailed for an insert.
    return transaction.Commit() == kNoError ? kNoError : (exists ? kDbTableUpdateFailed : kDbRowInsertFailed);
}

// Saves only when the stored label still equals asRead, the label the window read, and checks this
// under the table's write lock. A missing row reads as empty, so an empty asRead matches it and
// the save then inserts.
int CSqlDatabase::SaveLabelIfUnchanged(EngineTable table, int pbxIdentifier, int index, const QString& asRead,
                                       const QString& text)
{
    if (!IsOpen())
        return kDbNotConnected;
    return WithWriteLock(TableName(table), [&] {
        QString stored;
        if (const int read = ReadLabel(table, pbxIdentifier, index, stored); read != kNoError)
            return read;
        // For example, asRead "Reception" against a stored "Bar" returns kRecordChanged and writes
        // nothing.
        return stored == asRead ? SaveLabel(table, pbxIdentifier, index, text) : kRecordChanged;
    });
}

int CSqlDatabase::ReadLabel(EngineTable table, int pbxIdentifier, int index, QString& label)
{
    // Cleared first so that a failure or a missing row leaves the label empty.
    label.clear();
    if (!IsOpen())
        return kDbNotConnected;
    const QString indexColumn = QString::fromLatin1(Table(table).columns[1].name);
    if (OpenRecordset(QStringLiteral("SELECT Label FROM %1 WHERE %2=? AND PbxIdentifier=?").arg(TableName(table), indexColumn),
                      {index, pbxIdentifier}) != kNoError)
        return kDbTableCheckFailed;
    // A missing row is no error: the label stays empty.
    const int result = IsEof() ? kNoError : FieldText(QStringLiteral("Label"), label);
    CloseRecordset();
    // Any read failure is reported as kDbTableCheckFailed.
    return result == kNoError ? kNoError : kDbTableCheckFailed;
}

// Drops the error, so a failed read and a missing row both give an empty text.
QString CSqlDatabase::GetLabel(EngineTable table, int pbxIdentifier, int index)
{
    QString label;
    if (ReadLabel(table, pbxIdentifier, index, label) != kNoError)
        label.clear();
    return label;
}

// These wrappers only choose the label table for SaveLabel.
int CSqlDatabase::SaveDerivedLabel(int pbxIdentifier, int index, const QString& text)
{
    return SaveLabel(EngineTable::kDerivedLabel, pbxIdentifier, index, text);
}

int CSqlDatabase::SaveAlarmLabel(int pbxIdentifier, int index, const QString& text)
{
    return SaveLabel(EngineTable::kAlarmLabel, pbxIdentifier, index, text);
}

int CSqlDatabase::SaveLineLabel(int pbxIdentifier, int index, const QString& text)
{
    return SaveLabel(EngineTable::kLineLabel, pbxIdentifier, index, text);
}

int CSqlDatabase::SaveEntryPhoneLabel(int pbxIdentifier, int index, const QString& text)
{
    return SaveLabel(EngineTable::kEntryPhoneLabel, pbxIdentifier, index, text);
}

int CSqlDatabase::SaveRelayLabel(int pbxIdentifier, int index, const QString& text)
{
    return SaveLabel(EngineTable::kRelayLabel, pbxIdentifier, index, text);
}

// These wrappers only choose the label table for GetLabel.
QString CSqlDatabase::GetDerivedLabel(int pbxIdentifier, int index)
{
    return GetLabel(EngineTable::kDerivedLabel, pbxIdentifier, index);
}

QString CSqlDatabase::GetAlarmLabel(int pbxIdentifier, int index)
{
    return GetLabel(EngineTable::kAlarmLabel, pbxIdentifier, index);
}

QString CSqlDatabase::GetLineLabel(int pbxIdentifier, int index)
{
    return GetLabel(EngineTable::kLineLabel, pbxIdentifier, index);
}

QString CSqlDatabase::GetEntryPhoneLabel(int pbxIdentifier, int index)
{
    return GetLabel(EngineTable::kEntryPhoneLabel, pbxIdentifier, index);
}

QString CSqlDatabase::GetRelayLabel(int pbxIdentifier, int index)
{
    return GetLabel(EngineTable::kRelayLabel, pbxIdentifier, index);
}
