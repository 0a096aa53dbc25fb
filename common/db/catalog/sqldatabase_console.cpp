// CSqlDatabase: the operator console's tables (alarm events, operator messages, call notes), their schema
// steps at start-up, and the filtered queries of its event lists.
#include "sqldatabase.h"

#include "calllogselect.h"
#include "engineerrorcode.h"
#include "operatorconsoletables.h"
#include "rowsink.h"
#include "sqldate.h"
#include "sqlname.h"

using namespace OperatorConsoleTables;

namespace {

// Also used as the "no second PBX" value of secondPbxIdentifier, and as the "any" value of each
// MessageFilter field.
constexpr int kAll = 255;  // an index argument that sets no condition

// Read kinds of the messages: read ones alone, unread ones alone, else all.
constexpr unsigned kReadMessages = 0x01;
constexpr unsigned kUnreadMessages = 0x02;

// searchKind values for QueryNotes. 1 requires an exact Link number, 2 finds the text anywhere in
// Numero, and any other value adds no search condition.
constexpr int kNoteSearchLink = 1;
constexpr int kNoteSearchNumber = 2;

// Counts the rows on their way to the caller's sink.
class RowCounter : public RowSink {
public:
    // Wraps the caller's sink without owning it, so that sink must outlive the counter.
    explicit RowCounter(RowSink* rows) : m_rows(rows) {}

    void DeleteAll() override
    {
        // FillRows calls DeleteAll before it reads, so the count covers only the rows of the
        // current fill.
        m_count = 0;
        m_rows->DeleteAll();
    }
    void Append(const QStringList& texts, qint64 itemData) override
    {
        ++m_count;
        m_rows->Append(texts, itemData);
    }
    int Count() const { return m_count; }

private:
    RowSink* m_rows;
    int m_count = 0;
};

// A statement's text and values, built condition by condition.
struct Conditions {
    // Begins with the caller's text, including an opening "(" that the caller closes. Add appends
    // each condition together with its value, so the placeholders and values stay in step.
    QString sql;
    QVariantList values;

    void Add(const QString& condition, const QVariant& value)
    {
        sql += QStringLiteral(" AND ") + condition;
        values << value;
    }
};

}  // namespace

// --- Schema at start-up ---

int CSqlDatabase::UpgradeAddressBookTable()
{
    // Finds the position of WebAddress in the run, or the run's size when no column has that name,
    // and passes it to AddColumn.
    const ColumnRun columns = Table(EngineTable::kAddressBook).columns;
    int position = 0;
    while (position < static_cast<int>(columns.size()) && qstrcmp(columns[position].name, "WebAddress") != 0)
        ++position;
    return AddColumn(TableName(EngineTable::kAddressBook), position, columns);
}

int CSqlDatabase::EnsureAlarmEventsTable() { return EnsureTable(QStringLiteral("AlarmEventsNew"), AlarmEventsNew()); }

int CSqlDatabase::EnsureInternalMessageTable()
{
    return EnsureTable(QStringLiteral("InternalMessage"), InternalMessage());
}

// The text's width is kept in code (kMessageTextWidth), so there is nothing to widen.
int CSqlDatabase::WidenInternalMessageText() { return IsOpen() ? kNoError : kDbNotConnected; }

int CSqlDatabase::UpgradeInternalMessageTable()
{
    return AddColumn(QStringLiteral("InternalMessage"), 0, InternalMessageUpgrade());
}

int CSqlDatabase::EnsureNewNotesTable() { return EnsureTable(QStringLiteral("NewNotes"), NewNotes()); }

// The note's width is kept in code (kNoteTextWidth), so there is nothing to widen.
int CSqlDatabase::UpgradeNewNotesTable() { return IsOpen() ? kNoError : kDbNotConnected; }

// Runs the steps in this fixed order. The first step that fails stops the rest, and its result is
// returned.
int CSqlDatabase::PrepareOperatorConsoleTables()
{
    for (int (CSqlDatabase::*step)() :
         {&CSqlDatabase::UpgradeAddressBookTable, &CSqlDatabase::EnsureAlarmEventsTable,
          &CSqlDatabase::EnsureInternalMessageTable, &CSqlDatabase::WidenInternalMessageText,
          &CSqlDatabase::UpgradeInternalMessageTable, &CSqlDatabase::EnsureNewNotesTable,
          &CSqlDatabase::UpgradeNewNotesTable}) {
        const int result = (this->*step)();
        if (result != kNoError)
            return result;
    }
    return kNoError;
}

// --- Queries ---

bool CSqlDatabase::IsValidRange(const OleDate* from, const OleDate* to)
{
    // A range needs both ends or neither. Exactly one null end is refused, both null means no date
    // condition, and both ends given must be valid dates.
    if ((from == nullptr) != (to == nullptr))
        return false;
    return !from || (from->IsValid() && to->IsValid());
}

int CSqlDatabase::FillRows(const QString& sql, const QVariantList& values, const QStringList& columns,
                           const QString& itemDataColumn, RowSink& rows, const RowShape& shape, int failure)
{
    // Emptied even when the query fails, so the sink never shows rows from an earlier query.
    rows.DeleteAll();
    if (OpenRecordset(sql, values) != kNoError)
        return failure;
    // The columns are found by name once, on the first row, and read by position on every row.
    std::vector<int> positions;
    int itemDataPosition = -1;
    // On an empty result no names are looked up, and the loop below never runs.
    if (!IsEof()) {
        for (const QString& column : columns)
            positions.push_back(FieldPosition(column));
        if (!itemDataColumn.isEmpty())
            itemDataPosition = FieldPosition(itemDataColumn);
    }
    while (!IsEof()) {
        QStringList texts;
        texts.reserve(columns.size());
        for (const int position : positions) {
            QString text;
            double number = 0;
            // Only the text form of each field is kept. A failed read returns at once, and the
            // rows already appended stay in the sink.
            if (GetFieldValueAt(position, &text, number) != kNoError)
                return failure;
            texts << text;
        }
        qint64 itemData = 0;
        if (!itemDataColumn.isEmpty()) {
            QString text;
            double number = 0;
            if (GetFieldValueAt(itemDataPosition, &text, number) != kNoError)
                return failure;
            // The item data is the field's numeric value, cut to an integer.
            itemData = static_cast<qint64>(number);
        }
        // The shape may rewrite the texts and change how many there are before the sink sees them.
        if (shape)
            shape(texts);
        rows.Append(texts, itemData);
        if (MoveNext() != kNoError)
            return failure;
    }
    CloseRecordset();
    return kNoError;
}

int CSqlDatabase::QueryWakeEvents(int pbxIdentifier, int extension, const OleDate* from, const OleDate* to,
                                  RowSink& rows)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (!IsValidRange(from, to))
        return kDbTableCheckFailed;
    // The PBX is always a condition. The extension is a condition unless it is 255. The date range
    // includes both ends here, while the message and note queries exclude them.
    Conditions where{QStringLiteral("SELECT * FROM WakeEvents WHERE (PbxIdentifier=?"), {pbxIdentifier}};
    if (extension != kAll)
        where.Add(QStringLiteral("IndiceDerivato=?"), extension);
    if (from) {
        where.Add(QStringLiteral("Ora>=?"), SqlDateText(*from));
        where.Add(QStringLiteral("Ora<=?"), SqlDateText(*to));
    }
    // In the order they came: without an order the rows follow whatever index the server reads them by.
    return FillRows(where.sql + QStringLiteral(") ORDER BY Ora"), where.values,
                    {QStringLiteral("IndiceDerivato"), QStringLiteral("Ora"), QStringLiteral("Risposta")}, {}, rows);
}

int CSqlDatabase::QueryAlarmEvents(int pbxIdentifier, int objectIndex, const OleDate* from, const OleDate* to,
                                   RowSink& rows)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (!IsValidRange(from, to))
        return kDbTableCheckFailed;
    // Uses the same conditions as the wake events, inclusive range included, and reads six columns
    // with no ORDER BY.
    Conditions where{QStringLiteral("SELECT * FROM AlarmEventsNew WHERE (PbxIdentifier=?"), {pbxIdentifier}};
    if (objectIndex != kAll)
        where.Add(QStringLiteral("IndiceOggetto=?"), objectIndex);
    if (from) {
        where.Add(QStringLiteral("Ora>=?"), SqlDateText(*from));
        where.Add(QStringLiteral("Ora<=?"), SqlDateText(*to));
    }
    return FillRows(where.sql + u')', where.values,
                    {QStringLiteral("IndiceOggetto"), QStringLiteral("Ora"), QStringLiteral("OraRisposta"),
                     QStringLiteral("Esito"), QStringLiteral("IndiceDerivato"), QStringLiteral("TipoAllarme")},
                    {}, rows);
}

int CSqlDatabase::QueryCallLog(int pbxIdentifier, int extension, unsigned kinds, const OleDate* from,
                               const OleDate* to, RowSink& rows)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (!IsValidRange(from, to))
        return kDbTableCheckFailed;
    // The conditions and values come from BuildCallLogSelect, asking for both kinds of outgoing
    // calls.
    const CallLogSelect select =
        BuildCallLogSelect(pbxIdentifier, extension, kinds, from, to, OutgoingCalls::kBothKinds);
    // Keeps the low eight bits of a number's text. Text that is not a number counts as 0.
    const auto byteOf = [](const QString& text) { return static_cast<int>(text.toLongLong() & 0xFF); };
    // Columns as read: IndiceDerivato, DataInizio, DataFine, Durata, IndiceEsterna, Scatti, Uscente, Totale,
    // NumeroChiamato; shown: the line and pulses as one number, Totale as its two low bytes.
    return FillRows(select.sql, select.values,
                    {QStringLiteral("IndiceDerivato"), QStringLiteral("DataInizio"), QStringLiteral("DataFine"),
                     QStringLiteral("Durata"), QStringLiteral("IndiceEsterna"), QStringLiteral("Scatti"),
                     QStringLiteral("Uscente"), QStringLiteral("Totale"), QStringLiteral("NumeroChiamato")},
                    {}, rows, [&byteOf](QStringList& texts) {
                        const qint64 total = texts[7].toLongLong();
                        // For example, IndiceEsterna 3 and Scatti 10 show as 3 * 256 + 10 = 778.
                        // Totale 4660 shows as 52, its low byte, followed by 18.
                        texts = {texts[0], texts[1], texts[2], texts[3],
                                 QString::number(byteOf(texts[4]) * 256 + byteOf(texts[5])), texts[6],
                                 QString::number(total & 0xFF), QString::number((total >> 8) & 0xFF), texts[8]};
                    });
}

int CSqlDatabase::QueryMessages(const MessageFilter& filter, const OleDate* from, const OleDate* to, RowSink* rows,
                                int* count)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (!IsValidRange(from, to))
        return kDbTableCheckFailed;
    QStringList conditions;
    QVariantList values;
    // A filter field of 255 adds no condition, just as kAll does for the other queries.
    const auto add = [&](const char* condition, int value) {
        if (value != kAll) {
            conditions << QString::fromLatin1(condition);
            values << value;
        }
    };
    add("PbxIdentifier=?", filter.pbxIdentifier);
    add("DestPbxIdentifier=?", filter.destinationPbxIdentifier);
    add("Source=?", filter.source);
    add("Dest=?", filter.destination);
    // Only exactly one of the two bits sets a condition. Both bits, or neither, keep read and
    // unread messages alike.
    switch (filter.readKinds & (kReadMessages | kUnreadMessages)) {
    case kReadMessages: conditions << QStringLiteral("IsRead=1"); break;
    case kUnreadMessages: conditions << QStringLiteral("IsRead=0"); break;
    default: break;
    }
    // Both ends are excluded, so a message dated exactly at from or to is not listed.
    if (from) {
        conditions << QStringLiteral("MessageDate>?") << QStringLiteral("MessageDate<?");
        values << SqlDateText(*from) << SqlDateText(*to);
    }
    QString sql = QStringLiteral("SELECT * FROM InternalMessage");
    // With no conditions there is no WHERE, and every message is read.
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE (") + conditions.join(QStringLiteral(" AND ")) + u')';
    sql += QStringLiteral(" ORDER BY MessageDate");

    // With no sink, only the count is produced, and count may itself be null. This path is how the
    // unread counts below get their numbers.
    if (!rows) {
        // Only the count is wanted: the rows are counted, not read.
        if (OpenRecordset(sql, values) != kNoError)
            return kDbTableCheckFailed;
        int counted = 0;
        for (; !IsEof(); ++counted)
            if (MoveNext() != kNoError)
                return kDbTableCheckFailed;
        CloseRecordset();
        if (count)
            *count = counted;
        return kNoError;
    }
    // Counting on the way to the sink makes count equal the number of rows the caller received.
    RowCounter counter(rows);
    const int result =
        FillRows(sql, values,
                 {QStringLiteral("Source"), QStringLiteral("PbxIdentifier"), QStringLiteral("Dest"),
                  QStringLiteral("DestPbxIdentifier"), QStringLiteral("MessageDate"), QStringLiteral("MessageText"),
                  QStringLiteral("IsRead")},
                 QStringLiteral("IDMessage"), counter, [](QStringList& texts) {
                     // Seven columns read become five shown: "source + its PBX", "addressee + its
                     // PBX", the date, the text and the read flag. For example, source 12 of PBX 1
                     // shows as "12 + 1".
                     texts = {texts[0] + QStringLiteral(" + ") + texts[1], texts[2] + QStringLiteral(" + ") + texts[3],
                              texts[4], texts[5], texts[6]};
                 });
    // count is written only on success.
    if (result == kNoError && count)
        *count = counter.Count();
    return result;
}

int CSqlDatabase::QueryNotes(int pbxIdentifier, int extension, const OleDate* from, const OleDate* to,
                             int searchKind, const QString& searchText, RowSink& rows)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (!IsValidRange(from, to))
        return kDbTableCheckFailed;
    Conditions where{QStringLiteral("SELECT * FROM NewNotes WHERE (PbxIdentifier=?"), {pbxIdentifier}};
    if (extension != kAll)
        where.Add(QStringLiteral("IndiceDerivato=?"), extension);
    if (from) {
        where.Add(QStringLiteral("DataNota>?"), SqlDateText(*from));
        where.Add(QStringLiteral("DataNota<?"), SqlDateText(*to));
    }
    if (searchKind == kNoteSearchLink) {
        bool number = false;
        // The link text must be a whole integer once trimmed. Otherwise the query is not run and
        // the sink keeps what it had.
        const int link = searchText.trimmed().toInt(&number);
        if (!number)
            return kDbTableCheckFailed;
        where.Add(QStringLiteral("Link=?"), link);
    } else if (searchKind == kNoteSearchNumber) {
        where.Add(QStringLiteral("Numero LIKE ? ESCAPE '\\'"), u'%' + EscapeLike(searchText) + u'%');
    }
    // Ordered by note date, and each row carries IDNote as its item data.
    return FillRows(where.sql + QStringLiteral(") ORDER BY DataNota"), where.values,
                    {QStringLiteral("IndiceDerivato"), QStringLiteral("DataNota"), QStringLiteral("Link"),
                     QStringLiteral("Numero"), QStringLiteral("Nota")},
                    QStringLiteral("IDNote"), rows);
}

// --- Writers ---

int CSqlDatabase::InsertAlarmEvent(int pbxIdentifier, const AlarmObject& alarm, const OleDate& alarmTime,
                                   int extension, int outcome)
{
    if (!IsOpen())
        return kDbNotConnected;
    // Other alarms return success and write nothing.
    if (alarm.objectType != kAlarmOfExtension)
        return kNoError;  // only alarms of extensions are kept
    // An invalid time fails before anything is written. The answer time is the moment of
    // insertion, taken from Now().
    if (!alarmTime.IsValid())
        return kDbRowInsertFailed;
    return Run(QStringLiteral("INSERT INTO AlarmEventsNew (PbxIdentifier,TipoOggetto,IndiceOggetto,TipoAllarme,Ora,"
                              "OraRisposta,IndiceDerivato,Esito) VALUES (?,?,?,?,?,?,?,?)"),
               {pbxIdentifier, alarm.objectType, alarm.objectIndex, alarm.alarmType, SqlDateText(alarmTime),
                SqlDateText(Now()), extension, outcome},
               kDbRowInsertFailed);
}

int CSqlDatabase::InsertMessage(int pbxIdentifier, int destinationPbxIdentifier, int source, int destination,
                                const QString& text)
{
    if (!IsOpen())
        return kDbNotConnected;
    // New messages are dated now and are always unread. Text beyond kMessageTextWidth is cut off.
    return Run(QStringLiteral("INSERT INTO InternalMessage (PbxIdentifier,DestPbxIdentifier,Source,Dest,MessageDate,"
                              "MessageText,IsRead) VALUES (?,?,?,?,?,?,0)"),
               {pbxIdentifier, destinationPbxIdentifier, source, destination, SqlDateText(Now()),
                text.left(kMessageTextWidth)},
               kDbRowInsertFailed);
}

int CSqlDatabase::MarkMessagesRead(int destination, int destinationPbxIdentifier)
{
    if (!IsOpen())
        return kDbNotConnected;
    // Marks every message to that addressee of that PBX, whoever sent it.
    return Run(QStringLiteral("UPDATE InternalMessage SET IsRead=1 WHERE (Dest=? AND DestPbxIdentifier=?)"),
               {destination, destinationPbxIdentifier}, kDbTableUpdateFailed);
}

int CSqlDatabase::DeleteMessage(int messageId, DeletedMessage& deleted)
{
    // Reset first, so found stays false unless a row was read.
    deleted = {};
    if (!IsOpen())
        return kDbNotConnected;
    if (OpenRecordset(QStringLiteral("SELECT * FROM InternalMessage WHERE IDMessage=?"), {messageId}) != kNoError)
        return kDbTableCheckFailed;
    if (IsEof()) {
        CloseRecordset();
        // Here found stays false, and the caller can tell that no message had that id.
        return kNoError;  // nothing to delete
    }
    // Reads a column's numeric value, cut to an integer.
    const auto number = [this](const char* column, int& value) {
        QString text;
        double read = 0;
        if (GetFieldValue(QString::fromLatin1(column), text, read) != kNoError)
            return false;
        value = static_cast<int>(read);
        return true;
    };
    if (!number("Source", deleted.source) || !number("Dest", deleted.destination) ||
        !number("PbxIdentifier", deleted.pbxIdentifier) ||
        !number("DestPbxIdentifier", deleted.destinationPbxIdentifier))
        return kDbTableCheckFailed;
    CloseRecordset();
    // Set before the delete runs. A failed delete therefore returns kDbTableUpdateFailed with
    // found true and the fields filled.
    deleted.found = true;
    return Run(QStringLiteral("DELETE FROM InternalMessage WHERE IDMessage=?"), {messageId}, kDbTableUpdateFailed);
}

int CSqlDatabase::InsertNote(int pbxIdentifier, int extension, const NoteRecord& note)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (!note.date.IsValid())
        return kDbRowInsertFailed;
    // The link is stored as an int. The number and the note are cut to their widths.
    return Run(QStringLiteral("INSERT INTO NewNotes (PbxIdentifier,IndiceDerivato,DataNota,Link,Numero,Nota) "
                              "VALUES (?,?,?,?,?,?)"),
               {pbxIdentifier, extension, SqlDateText(note.date), static_cast<int>(note.link),
                note.number.left(kNoteNumberWidth), note.note.left(kNoteTextWidth)},
               kDbRowInsertFailed);
}

// --- Start-up counts ---

int CSqlDatabase::CountUnreadMessagesFor(const StationMessages& station, int index, int& count)
{
    // Stays 0 for every path that counts nothing.
    count = 0;
    MessageFilter filter{station.pbxIdentifier, station.pbxIdentifier, station.associatedExtension, index,
                         kUnreadMessages};
    // Indexes below extensionCount are this PBX's extensions. The next secondExtensionCount
    // indexes belong to the second PBX, counted from 0 there. For example, with 32 and 16, index
    // 35 is addressee 3 of the second PBX, and index 48 counts nothing.
    if (index >= station.extensionCount) {
        const bool inSecondPbx = station.secondPbxIdentifier != kAll &&
                                 index < station.extensionCount + station.secondExtensionCount;
        if (!inSecondPbx)
            return IsOpen() ? kNoError : kDbNotConnected;
        filter.destination = index - station.extensionCount;
        filter.destinationPbxIdentifier = station.secondPbxIdentifier;
    }
    // Passes no sink, so QueryMessages only counts.
    return QueryMessages(filter, nullptr, nullptr, nullptr, &count);
}

int CSqlDatabase::CountUnreadMessagesForEach(const StationMessages& station, int first, std::vector<int>& counts)
{
    // The caller sizes counts beforehand, and it covers the indexes first to first + size - 1.
    // Every entry starts at 0.
    std::fill(counts.begin(), counts.end(), 0);
    if (!IsOpen())
        return kDbNotConnected;
    const int end = first + static_cast<int>(counts.size());
    const int secondEnd = station.secondPbxIdentifier != kAll ? station.extensionCount + station.secondExtensionCount
                                                              : station.extensionCount;
    // This PBX's extensions come first, those of the second PBX after them; other indexes count none.
    QHash<int, int> own;
    QHash<int, int> second;
    int result = kNoError;
    // Each PBX is queried only when the requested range reaches its indexes. Each query returns
    // counts for all addressees at once.
    if (first < station.extensionCount && end > 0)
        result = CountUnreadMessagesByDestination(station.pbxIdentifier, station.pbxIdentifier,
                                                  station.associatedExtension, own);
    if (result == kNoError && first < secondEnd && end > station.extensionCount)
        result = CountUnreadMessagesByDestination(station.pbxIdentifier, station.secondPbxIdentifier,
                                                  station.associatedExtension, second);
    if (result != kNoError)
        return result;
    // Negative indexes are skipped, and indexes past secondEnd keep 0. For example, with 32 own
    // extensions and first 30 over four entries, entries 30 and 31 come from own[30] and own[31],
    // and 32 and 33 from second[0] and second[1].
    for (int index = std::max(first, 0); index < end; ++index) {
        const auto at = static_cast<std::size_t>(index - first);
        if (index < station.extensionCount)
            counts[at] = own.value(index);
        else if (index < secondEnd)
            counts[at] = second.value(index - station.extensionCount);
    }
    return kNoError;
}

// The unread messages that QueryMessages counts for one addressee, for every addressee at once: the
// same conditions (a value of 255 sets none), grouped by addressee.
int CSqlDatabase::CountUnreadMessagesByDestination(int pbxIdentifier, int destinationPbxIdentifier, int source,
                                                   QHash<int, int>& counts)
{
    // Addressees without unread messages get no entry. Callers read them through QHash::value,
    // which gives 0.
    counts.clear();
    // The unread condition is always present, so the WHERE is never empty.
    QStringList conditions{QStringLiteral("IsRead=0")};
    QVariantList values;
    const auto add = [&](const char* condition, int value) {
        if (value != kAll) {
            conditions << QString::fromLatin1(condition);
            values << value;
        }
    };
    add("PbxIdentifier=?", pbxIdentifier);
    add("DestPbxIdentifier=?", destinationPbxIdentifier);
    add("Source=?", source);
    if (OpenRecordset(QStringLiteral("SELECT Dest,COUNT(*) AS Unread FROM InternalMessage WHERE (%1) GROUP BY Dest")
                          .arg(conditions.join(QStringLiteral(" AND "))),
                      values) != kNoError)
        return kDbTableCheckFailed;
    for (; !IsEof(); MoveNext()) {
        double destination = 0;
        double unread = 0;
        if (GetFieldNumber(QStringLiteral("Dest"), destination) != kNoError ||
            GetFieldNumber(QStringLiteral("Unread"), unread) != kNoError) {
            CloseRecordset();
            return kDbTableCheckFailed;
        }
        // The count of each group is added under its Dest value, cut to an integer.
        counts[static_cast<int>(destination)] += static_cast<int>(unread);
    }
    CloseRecordset();
    return kNoError;
}

int CSqlDatabase::HasUnreadMessages(int pbxIdentifier, int associatedExtension, bool& waiting)
{
    waiting = false;
    int count = 0;
    // Every filter field except the two given is 255, so only those two and the unread status
    // limit the count.
    const int result =
        QueryMessages({kAll, pbxIdentifier, kAll, associatedExtension, kUnreadMessages}, nullptr, nullptr, nullptr, &count);
    // false whenever the count fails, whatever count holds.
    waiting = result == kNoError && count > 0;
    return result;
}
