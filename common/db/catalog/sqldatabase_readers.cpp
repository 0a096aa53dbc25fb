// CSqlDatabase: readers of the engine's per-PBX tables into the fixed byte records.
#include "sqldatabase.h"

#include "binaryrecord.h"
#include "engineerrorcode.h"
#include "pbxrecord.h"
#include "sqldate.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace PbxRecord;

namespace {

constexpr int kOneRow = -1;  // the table holds a single row: no IndiceOggetto to select

// A record the reader fills: its first `size` bytes are cleared; bytes beyond them (a caller's larger
// entry) are kept.
void Prepare(QByteArray& record, qsizetype size)
{
    if (record.size() < size)
        record.resize(size);
    std::fill(record.begin(), record.begin() + size, '\0');
}

// Starts an object's record: its first `size` bytes cleared, then `headerBytes` of type and index (2),
// index alone (1) or none (0).
void StartObjectRecord(QByteArray& record, int index, qsizetype size, qsizetype headerBytes, quint8 objectType)
{
    Prepare(record, size);
    if (headerBytes == 2) {
        record[0] = static_cast<char>(objectType);
        record[1] = static_cast<char>(index);
    } else if (headerBytes == 1) {
        record[0] = static_cast<char>(index);
    }
}

}  // namespace

// Selects the row (IndiceOggetto = index, or the table's one row) and copies the numeric columns of the
// run from `firstColumn` into the record from `firstByte` up to `endByte`. The row stays current.
int CSqlDatabase::ReadRecordColumns(const QString& table, int index, ColumnRun columns, QByteArray& record,
                                    qsizetype firstColumn, qsizetype firstByte, qsizetype endByte)
{
    if (table.isEmpty())
        return kDbTableCheckFailed;
    const int result = index == kOneRow
                           ? OpenRecordset(QStringLiteral("SELECT * FROM ") + table)
                           : OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE IndiceOggetto=?").arg(table), {index});
    if (result != kNoError || IsEof())
        return kDbTableCheckFailed;
    for (qsizetype offset = firstByte; offset < endByte; ++offset) {
        const auto column = static_cast<std::size_t>(firstColumn + offset - firstByte);
        if (column >= columns.size())
            break;
        double number = 0;
        if (GetFieldNumberAt(FieldPosition(QString::fromLatin1(columns[column].name)), number) != kNoError)
            return kDbTableCheckFailed;
        record[offset] = static_cast<char>(FlooredLowByte(number));
    }
    return kNoError;
}

// The columns after IndiceOggetto up to `endByte`, and the text column that follows them (when
// `textOffset` >= 0); a column the recordset lacks is -1, which fails the fill as the read by name fails.
CSqlDatabase::ObjectColumns CSqlDatabase::FindObjectColumns(ColumnRun columns, qsizetype headerBytes,
                                                            qsizetype endByte, qsizetype textOffset) const
{
    ObjectColumns found;
    for (qsizetype offset = headerBytes; offset < endByte; ++offset) {
        const auto column = static_cast<std::size_t>(1 + offset - headerBytes);
        if (column >= columns.size())
            break;
        found.numbers.push_back(FieldPosition(QString::fromLatin1(columns[column].name)));
    }
    if (textOffset >= 0)
        found.text = FieldPosition(QString::fromLatin1(columns[static_cast<std::size_t>(1 + endByte - headerBytes)].name));
    return found;
}

// The rest of an object's record from the current row: the numbers as bytes ("floored, low byte kept",
// as FieldByte) from `headerBytes` on, and the text at `textOffset`.
int CSqlDatabase::FillObjectRecord(const ObjectColumns& columns, QByteArray& record, qsizetype headerBytes,
                                   qsizetype textOffset)
{
    char* byte = record.data() + headerBytes;
    for (const int position : columns.numbers) {
        double number = 0;
        if (GetFieldNumberAt(position, number) != kNoError)
            return kDbTableCheckFailed;
        *byte++ = static_cast<char>(FlooredLowByte(number));
    }
    if (textOffset >= 0) {
        QString text;
        double number = 0;
        if (GetFieldValueAt(columns.text, &text, number) != kNoError)
            return kDbTableCheckFailed;
        WriteAnsiField(record, textOffset, kTextFieldWidth, text);
    }
    return kNoError;
}

bool CSqlDatabase::IsFieldEmptyAt(int position) const
{
    QString text;
    double number = 0;
    return GetFieldValueAt(position, &text, number) != kNoError || text.isEmpty();
}

int CSqlDatabase::ReadObjectRecord(EngineTable table, int pbx, int index, QByteArray& record, qsizetype size,
                                   qsizetype headerBytes, quint8 objectType, qsizetype endByte, qsizetype textOffset)
{
    if (!IsOpen())
        return kDbNotConnected;
    StartObjectRecord(record, index, size, headerBytes, objectType);
    const ColumnRun columns = Table(table).columns;
    // The row is selected here and copied by the part the whole-table read shares.
    int result = ReadRecordColumns(PbxTableName(table, pbx), index, columns, record, 1, headerBytes, headerBytes);
    if (result == kNoError)
        result = FillObjectRecord(FindObjectColumns(columns, headerBytes, endByte, textOffset), record, headerBytes,
                                  textOffset);
    CloseRecordset();
    return result;
}

// The whole table in one statement, in the order the table keeps its rows, so that of two rows of one
// object the first is taken, as the select of that object alone takes it.
int CSqlDatabase::ReadObjectRecords(EngineTable table, int pbx, int count, std::vector<QByteArray>& records,
                                    qsizetype size, qsizetype headerBytes, quint8 objectType, qsizetype endByte,
                                    qsizetype textOffset, const std::function<int(int index)>& alsoFromRow)
{
    records.assign(static_cast<std::size_t>(std::max(count, 0)), QByteArray());
    if (!IsOpen())
        return kDbNotConnected;
    if (count <= 0)
        return kNoError;
    const QString name = PbxTableName(table, pbx);
    if (name.isEmpty() || OpenRecordset(QStringLiteral("SELECT * FROM ") + name) != kNoError)
        return kDbTableCheckFailed;
    const ObjectColumns columns =
        IsEof() ? ObjectColumns{} : FindObjectColumns(Table(table).columns, headerBytes, endByte, textOffset);
    const int indexColumn = FieldPosition(QStringLiteral("IndiceOggetto"));
    std::vector<bool> filled(records.size(), false);
    int result = kNoError;
    for (; result == kNoError && !IsEof(); MoveNext()) {
        double index = 0;
        if (GetFieldNumberAt(indexColumn, index) != kNoError) {
            result = kDbTableCheckFailed;
            break;
        }
        // A row without an index (NULL or an empty text, which read as 0), or of an object beyond the count,
        // is no object's that is asked for.
        if (index < 0 || index >= count || index != std::floor(index) || (index == 0 && IsFieldEmptyAt(indexColumn)))
            continue;
        const auto at = static_cast<std::size_t>(index);
        if (filled[at])
            continue;
        StartObjectRecord(records[at], static_cast<int>(index), size, headerBytes, objectType);
        result = FillObjectRecord(columns, records[at], headerBytes, textOffset);
        if (result == kNoError && alsoFromRow)
            result = alsoFromRow(static_cast<int>(index));
        filled[at] = true;
    }
    CloseRecordset();
    if (result == kNoError && std::find(filled.begin(), filled.end(), false) != filled.end())
        result = kDbTableCheckFailed;
    return result;
}

int CSqlDatabase::ReadInitialization(int pbx, QByteArray& record)
{
    if (!IsOpen())
        return kDbNotConnected;
    Prepare(record, kInitializationSize);
    const ColumnRun columns = Table(EngineTable::kInitialization).columns;
    int result = ReadRecordColumns(PbxTableName(EngineTable::kInitialization, pbx), kOneRow, columns, record, 0, 0,
                                   kInitializationNumbers);
    QString version;
    if (result == kNoError)
        result = FieldText(QString::fromLatin1(columns[kInitializationNumbers].name), version);
    CloseRecordset();
    if (result != kNoError)
        return result;
    WriteAnsiField(record, kInitializationVersion, kTextFieldWidth, version);
    return kNoError;
}

int CSqlDatabase::ReadSystemConfiguration(int pbx, QByteArray& record)
{
    if (!IsOpen())
        return kDbNotConnected;
    Prepare(record, kSystemConfigurationSize);
    const int result = ReadRecordColumns(PbxTableName(EngineTable::kSystemConfiguration, pbx), kOneRow,
                                         Table(EngineTable::kSystemConfiguration).columns, record, 0, 0,
                                         kSystemConfigurationSize);
    CloseRecordset();
    return result;
}

int CSqlDatabase::ReadDerivedProgrammation(int pbx, int index, QByteArray& record)
{
    return ReadObjectRecord(EngineTable::kDerivedProgrammations, pbx, index, record, kExtensionProgrammationSize, 2,
                            kObjectExtension, kExtensionProgrammationSize, -1);
}

int CSqlDatabase::ReadDerivedProgrammation(int pbx, int index, QByteArray& record, GuardedRow& asRead)
{
    asRead = GuardedRow{};
    if (!IsOpen())
        return kDbNotConnected;
    StartObjectRecord(record, index, kExtensionProgrammationSize, 2, kObjectExtension);
    const QString table = PbxTableName(EngineTable::kDerivedProgrammations, pbx);
    const ColumnRun columns = Table(EngineTable::kDerivedProgrammations).columns;
    int result = ReadRecordColumns(table, index, columns, record, 1, 2, kExtensionProgrammationSize);
    asRead.table = table;
    asRead.AddKey(QStringLiteral("IndiceOggetto"), index);
    // The save replaces the whole row: every programming column is compared, with its stored number (not the
    // record's low byte), so that a row the record cannot show is not taken for the one read.
    for (std::size_t column = 1; result == kNoError && column < columns.size(); ++column) {
        const QString name = QString::fromLatin1(columns[column].name);
        double number = 0;
        if (GetFieldNumberAt(FieldPosition(name), number) != kNoError)
            result = kDbTableCheckFailed;
        else
            asRead.Add(name, StoredKind::kInteger, static_cast<qlonglong>(std::llround(number)));
    }
    CloseRecordset();
    return result;
}

int CSqlDatabase::ReadLineProgrammation(int pbx, int index, QByteArray& record)
{
    return ReadObjectRecord(EngineTable::kLineProgrammations, pbx, index, record, kLineProgrammationSize, 2,
                            kObjectLine, kLineProgrammationSize, -1);
}

int CSqlDatabase::ReadEntryPhoneProgrammation(int pbx, int index, QByteArray& record)
{
    return ReadObjectRecord(EngineTable::kEntryPhoneProgrammations, pbx, index, record, kEntryPhoneProgrammationSize,
                            2, kObjectEntryPhone, kEntryPhoneProgrammationSize, -1);
}

int CSqlDatabase::ReadRelayProgrammation(int pbx, int index, QByteArray& record)
{
    return ReadObjectRecord(EngineTable::kRelayProgrammations, pbx, index, record, kRelayProgrammationSize, 2,
                            kObjectRelay, kRelayProgrammationSize, -1);
}

int CSqlDatabase::ReadDerivedStatus(int pbx, int index, QByteArray& record)
{
    return ReadObjectRecord(EngineTable::kDerivedStatus, pbx, index, record, kExtensionStatusSize, 2,
                            kObjectExtension, kExtensionStatusDigits, kExtensionStatusDigits);
}

int CSqlDatabase::ReadLineStatus(int pbx, int index, QByteArray& record)
{
    return ReadObjectRecord(EngineTable::kLineStatus, pbx, index, record, kLineStatusSize, 1, kObjectLine,
                            kLineStatusCallerId, kLineStatusCallerId);
}

int CSqlDatabase::ReadEntryPhoneStatus(int pbx, int index, QByteArray& record)
{
    return ReadObjectRecord(EngineTable::kEntryPhoneStatus, pbx, index, record, kEntryPhoneStatusSize, 2,
                            kObjectEntryPhone, kEntryPhoneStatusSize, -1);
}

int CSqlDatabase::ReadRelayStatus(int pbx, int index, QByteArray& record)
{
    return ReadObjectRecord(EngineTable::kRelayStatus, pbx, index, record, kRelayStatusSize, 0, kObjectRelay,
                            kRelayStatusSize, -1);
}

int CSqlDatabase::ReadWakeUp(int pbx, int index, QByteArray& record)
{
    GuardedRow asRead;
    return ReadWakeUp(pbx, index, record, asRead);
}

int CSqlDatabase::ReadWakeUp(int pbx, int index, QByteArray& record, GuardedRow& asRead)
{
    if (!IsOpen())
        return kDbNotConnected;
    Prepare(record, kWakeUpSize);
    record[0] = static_cast<char>(index);
    const QString table = PbxTableName(EngineTable::kDerivedStatus, pbx);
    if (table.isEmpty() ||
        OpenRecordset(QStringLiteral("SELECT SvegliaAbilita,OraSveglia FROM %1 WHERE IndiceOggetto=?").arg(table),
                      {index}) != kNoError ||
        IsEof())
        return kDbTableCheckFailed;
    const WakeUpColumns columns = FindWakeUpColumns();
    int result = FillWakeUp(columns, record);
    // The row's own values, not the record's bytes: a time never set is NULL, and the date is the writer's.
    double enabled = 0;
    OleDate time;
    if (result == kNoError &&
        (GetFieldNumberAt(columns.enabled, enabled) != kNoError || GetFieldDateAt(columns.time, time) != kNoError))
        result = kDbTableCheckFailed;
    CloseRecordset();
    asRead = GuardedRow{};
    asRead.table = table;
    asRead.AddKey(QStringLiteral("IndiceOggetto"), index);
    asRead.Add(QStringLiteral("SvegliaAbilita"), StoredKind::kInteger, static_cast<qlonglong>(std::llround(enabled)));
    asRead.Add(QStringLiteral("OraSveglia"), StoredKind::kDate, SqlDateText(time));
    return result;
}

CSqlDatabase::WakeUpColumns CSqlDatabase::FindWakeUpColumns() const
{
    return {FieldPosition(QStringLiteral("SvegliaAbilita")), FieldPosition(QStringLiteral("OraSveglia"))};
}

// The wake-up record of the current row (its index byte and cleared size set by the caller).
int CSqlDatabase::FillWakeUp(const WakeUpColumns& columns, QByteArray& record)
{
    double enabled = 0;
    OleDate time;
    // The time is read as stored, never parsed from locale text; a row without one reads as 00:00:00.
    if (GetFieldNumberAt(columns.enabled, enabled) != kNoError || GetFieldDateAt(columns.time, time) != kNoError)
        return kDbTableCheckFailed;
    record[1] = static_cast<char>(FlooredLowByte(enabled));
    if (time.IsValid()) {
        record[2] = static_cast<char>(time.Hour());
        record[3] = static_cast<char>(time.Minute());
        record[4] = static_cast<char>(time.Second());
    }
    return kNoError;
}

int CSqlDatabase::ReadDerivedProgrammations(int pbx, int count, std::vector<QByteArray>& records)
{
    return ReadObjectRecords(EngineTable::kDerivedProgrammations, pbx, count, records, kExtensionProgrammationSize, 2,
                             kObjectExtension, kExtensionProgrammationSize, -1);
}

int CSqlDatabase::ReadLineProgrammations(int pbx, int count, std::vector<QByteArray>& records)
{
    return ReadObjectRecords(EngineTable::kLineProgrammations, pbx, count, records, kLineProgrammationSize, 2,
                             kObjectLine, kLineProgrammationSize, -1);
}

int CSqlDatabase::ReadEntryPhoneProgrammations(int pbx, int count, std::vector<QByteArray>& records)
{
    return ReadObjectRecords(EngineTable::kEntryPhoneProgrammations, pbx, count, records, kEntryPhoneProgrammationSize,
                             2, kObjectEntryPhone, kEntryPhoneProgrammationSize, -1);
}

int CSqlDatabase::ReadRelayProgrammations(int pbx, int count, std::vector<QByteArray>& records)
{
    return ReadObjectRecords(EngineTable::kRelayProgrammations, pbx, count, records, kRelayProgrammationSize, 2,
                             kObjectRelay, kRelayProgrammationSize, -1);
}

int CSqlDatabase::ReadLineStatuses(int pbx, int count, std::vector<QByteArray>& records)
{
    return ReadObjectRecords(EngineTable::kLineStatus, pbx, count, records, kLineStatusSize, 1, kObjectLine,
                             kLineStatusCallerId, kLineStatusCallerId);
}

int CSqlDatabase::ReadEntryPhoneStatuses(int pbx, int count, std::vector<QByteArray>& records)
{
    return ReadObjectRecords(EngineTable::kEntryPhoneStatus, pbx, count, records, kEntryPhoneStatusSize, 2,
                             kObjectEntryPhone, kEntryPhoneStatusSize, -1);
}

int CSqlDatabase::ReadRelayStatuses(int pbx, int count, std::vector<QByteArray>& records)
{
    return ReadObjectRecords(EngineTable::kRelayStatus, pbx, count, records, kRelayStatusSize, 0, kObjectRelay,
                             kRelayStatusSize, -1);
}

int CSqlDatabase::ReadDerivedStatusesAndWakeUps(int pbx, int count, std::vector<QByteArray>& statuses,
                                                std::vector<QByteArray>& wakeUps)
{
    wakeUps.assign(static_cast<std::size_t>(std::max(count, 0)), QByteArray());
    std::optional<WakeUpColumns> columns;  // found at the first row, as the rows' own columns are
    return ReadObjectRecords(EngineTable::kDerivedStatus, pbx, count, statuses, kExtensionStatusSize, 2,
                             kObjectExtension, kExtensionStatusDigits, kExtensionStatusDigits, [&](int index) {
                                 if (!columns)
                                     columns = FindWakeUpColumns();
                                 QByteArray& wakeUp = wakeUps[static_cast<std::size_t>(index)];
                                 Prepare(wakeUp, kWakeUpSize);
                                 wakeUp[0] = static_cast<char>(index);
                                 return FillWakeUp(*columns, wakeUp);
                             });
}
