// The event lists' refresh: each type's query, then its rows rewritten from stored codes into names and
// texts, filtered, and put into the list.
#include "eventlistdlg.h"

#include "contactnames.h"
#include "oledatetext.h"
#include "operatorconsolequeries.h"
#include "operatorconsolestate.h"
#include "pbxdisplaynames.h"
#include "recorderftpclient.h"
#include "recordingmatch.h"
#include "rowsink.h"
#include "sortlistctrl.h"
#include "sqldatabase.h"
#include "stringtable.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// These are the first ids of numbered string runs. NumberedString adds the stored code to them.
constexpr unsigned kOutcomeStrings = 14100;
constexpr unsigned kCallTypeStrings = 14149;
constexpr unsigned kWakeUpString = 10025;
constexpr unsigned kUnknownString = 1005;
constexpr unsigned kOnceString = 10034;
constexpr unsigned kDailyString = 10033;
// This is the first combo's index for active wake-ups. It is listed from the console's state, not
// from the database.
constexpr int kActiveWakeUps = 1;
// The margin is added in pixels to a heading's text width.
constexpr int kColumnMargin = 28;

// Link kinds in the high byte of a call's or note's link.
constexpr int kLinkWakeUp = 0;
constexpr int kLinkExtension = 1;
constexpr int kLinkLine = 2;
constexpr int kLinkEntryPhone = 3;
// Note link searches use the base plus an index, where 256 and 512 are the extension and line
// kinds shifted into the high byte. For example, the line with index 2 searches "514".
constexpr int kNoteLinkExtension = 256;
constexpr int kNoteLinkLine = 512;

// Call types (Uscente) whose numbers lose the outside-line prefix.
constexpr int kOutgoingCall = 2;
constexpr int kUnansweredOutgoing = 4;
constexpr qsizetype kShortNumber = 3;

// Call filters (second option) and the direction flags of the query.
enum CallFilter { kAllCalls, kInternalCalls, kExternalCalls, kNumberBegins, kNumberContains, kNameBegins, kNameContains };
// The flags are indexed by m_option. An option of 3 or one out of range adds no direction flag.
constexpr unsigned kDirectionFlags[] = {0x01, 0x02, 0x04, 0x00};
constexpr unsigned kInternalFlag = 0x08;
constexpr unsigned kExternalFlag = 0x10;

// Message options and read kinds.
constexpr int kReceived = 0;
constexpr int kSent = 1;
// Second option 0 selects read messages and 1 unread ones. Any other option sets no read flag.
constexpr unsigned kReadFlag = 0x01;
constexpr unsigned kUnreadFlag = 0x02;

// Note filters of combo 1084 and the query's search kinds.
constexpr int kNotesInternal = 1;
constexpr int kNotesExternal = 2;
constexpr int kNotesNumber = 3;
constexpr int kSearchLink = 1;
constexpr int kSearchNumber = 2;

// Call-log row columns as the query gives them.
enum CallColumn { kCallExtension, kCallStart, kCallEnd, kCallDuration, kCallLink, kCallType, kCallFrom, kCallTo, kCallNumber, kCallName };

// A query's rows kept before the rewrite.
class CollectedRows : public RowSink {
public:
    // texts holds one cell per query column. itemData is the row's key, which the message and note
    // rows keep as their key.
    struct Entry {
        QStringList texts;
        qint64 itemData;
    };
    void DeleteAll() override { entries.clear(); }
    void Append(const QStringList& texts, qint64 itemData) override { entries.push_back({texts, itemData}); }

    std::vector<Entry> entries;
};

// Two-digit years below this one belong to the next century.
constexpr int kTwoDigitYearPivot = 1930;

QString NumberedString(unsigned first, const QString& value)
{
    // A value that is not a number reads as 0 and gives the first string itself. For example,
    // kOutcomeStrings with "3" loads string 14103.
    return LoadResString(first + static_cast<unsigned>(value.toInt()));
}

}  // namespace

QString CEventListDlg::MessagePartyName(const QString& cell, const ConsoleWindowContext& context)
{
    // The query writes the extension, then its PBX: "12 + 1".
    const QStringList parts = cell.split(QStringLiteral(" + "));
    if (parts.size() != 2 || !context.state)
        return LoadResString(kUnknownString);
    bool extensionRead = false;
    bool pbxRead = false;
    const int extension = parts[0].trimmed().toInt(&extensionRead);
    const int pbx = parts[1].trimmed().toInt(&pbxRead);
    const OperatorConsoleState& state = *context.state;
    const int firstCount = state.FirstCounts().extensions;
    const int secondCount = state.hasSecondPbx ? state.SecondCounts().extensions : 0;
    if (extensionRead && pbxRead && extension >= 0) {
        if (pbx == state.firstPbxIdentifier && extension < firstCount)
            return context.ExtensionName(extension);
        // The second PBX's extensions follow the first's in the console's numbering. For example,
        // with 40 extensions on the first PBX, "3 + <second id>" names extension 43.
        if (secondCount != 0 && pbx == state.secondPbxIdentifier && extension < secondCount)
            return context.ExtensionName(firstCount + extension);
    }
    return LoadResString(kUnknownString);
}

bool CEventListDlg::Refresh()
{
    // Offline, only the active wake-ups list can be shown, because it is built from state alone.
    // Every other case returns false and leaves the list as it was.
    if (!m_connected || !m_database) {
        if (m_listType == kWakeUps && m_firstCombo->currentIndex() == kActiveWakeUps && m_extension == kAllExtensions) {
            ListActiveWakeUps();
            DisableRowButtons();
            FinishRows();
            return true;
        }
        return false;
    }
    bool done = false;
    // The caches and formats are rebuilt on every refresh, so locale or address-book changes take
    // effect.
    m_contactNames.clear();
    m_storedDayFormat = QLocale().dateFormat(QLocale::ShortFormat);
    m_storedDateFormat = m_storedDayFormat + QStringLiteral(" HH:mm:ss");
    m_storedDays.clear();
    switch (m_listType) {
    case kWakeUps: done = RefreshWakeUps(); break;
    case kCalls: done = RefreshCalls(); break;
    case kAlarms: done = RefreshAlarms(); break;
    case kMessages: done = RefreshMessages(); break;
    default: done = RefreshNotes(); break;
    }
    m_export->setEnabled(true);
    DisableRowButtons();
    FinishRows();
    return done;
}

void CEventListDlg::FinishRows()
{
    // Items built during the refresh are added in one call, not one by one.
    m_list->AppendItems(m_newItems);
    m_newItems.clear();
    // Each column as wide as its heading and the texts of the rows in view.
    const QFontMetrics metrics = m_list->header()->fontMetrics();
    for (int column = 0; column < m_list->columnCount(); ++column) {
        const int heading = metrics.horizontalAdvance(m_list->headerItem()->text(column)) + kColumnMargin;
        m_list->resizeColumnToContents(column);
        // No column ends up narrower than its heading text plus the margin.
        if (m_list->columnWidth(column) < heading)
            m_list->setColumnWidth(column, heading);
    }
}

OleDate CEventListDlg::StoredDate(const QString& text) const
{
    // The connection writes the locale's short date and "HH:mm:ss": that one form is read first, as the
    // general reader tries several and a list has thousands of dates. Its rows fall on few days: each day's
    // text is read once a refresh, and the time digit by digit. The reading is the wall clock's, as stored.
    if (const OleDate stored = StoredWallClock(text); stored.IsValid())
        return stored;
    QDateTime value = QDateTime::fromString(text, m_storedDateFormat);
    if (!value.isValid())
        return ParseDisplayedOleDate(text, QLocale());
    // The pivot applies only when the format has no four-digit year.
    if (!m_storedDateFormat.contains(QStringLiteral("yyyy")) && value.date().year() < kTwoDigitYearPivot)
        value = value.addYears(100);
    return OleDate::FromDateTime(value);
}

// The text must end in exactly " HH:mm:ss". For example, for "15/03/24 08:05:09", space is size -
// 9 and the parts are 8, 5 and 9. The hours are not range-checked here.
OleDate CEventListDlg::StoredWallClock(const QString& text) const
{
    constexpr qsizetype kClock = 9;  // " HH:mm:ss"
    const qsizetype space = text.size() - kClock;
    // The condition space <= 0 rejects texts with no day before the time.
    if (space <= 0 || text.at(space) != u' ' || text.at(space + 3) != u':' || text.at(space + 6) != u':')
        return OleDate::Invalid();
    int parts[3] = {0, 0, 0};
    for (int part = 0; part < 3; ++part)
        for (qsizetype at = space + 1 + part * 3; at < space + 3 + part * 3; ++at) {
            const char16_t digit = text.at(at).unicode();
            if (digit < u'0' || digit > u'9')
                return OleDate::Invalid();
            parts[part] = parts[part] * 10 + (digit - u'0');
        }
    const QString dayText = text.left(space);
    auto day = m_storedDays.constFind(dayText);
    if (day == m_storedDays.constEnd()) {
        QDate read = QDate::fromString(dayText, m_storedDayFormat);
        if (read.isValid() && !m_storedDayFormat.contains(QStringLiteral("yyyy")) && read.year() < kTwoDigitYearPivot)
            read = read.addYears(100);
        // Days that fail to parse are cached too, so each bad day text is parsed only once per
        // refresh.
        day = m_storedDays.insert(dayText, read);
    }
    if (!day->isValid())
        return OleDate::Invalid();
    return OleDate(day->year(), day->month(), day->day(), parts[0], parts[1], parts[2]);
}

QTreeWidgetItem* CEventListDlg::AddRow(Row row)
{
    // A row's position in m_rows is stored in its item, so m_rows and the list are always cleared
    // together.
    const qint64 index = static_cast<qint64>(m_rows.size());
    m_rows.push_back(row);
    QTreeWidgetItem* item = m_list->NewItem(index);
    m_newItems.append(item);
    return item;
}

void CEventListDlg::SetCell(QTreeWidgetItem* item, int column, const QString& text)
{
    m_list->SetItemText(item, column, text);
    // The whole text shows as a tip where the column is too narrow for it.
    item->setToolTip(column, text);
}

// Parsed dates get a numeric sort value, so sorting is chronological. Unparsed texts are shown as
// they are, with no sort value. timeOnly shows only the clock part, as used for durations.
void CEventListDlg::SetDateCell(QTreeWidgetItem* item, int column, const QString& stored, bool timeOnly)
{
    const OleDate date = StoredDate(stored);
    if (!date.IsValid()) {
        SetCell(item, column, stored);
        return;
    }
    SetCell(item, column, timeOnly ? date.Time().toString(QStringLiteral("HH:mm:ss")) : FormatOleDate(date, QLocale()));
    item->setData(column, CSortListCtrl::kSortRole, date.Value());
}

QString CEventListDlg::ExtensionText(const QString& indexText)
{
    bool read = false;
    const int index = indexText.toInt(&read);
    // Only indexes on the first PBX are named. Any other text is shown unchanged.
    if (read && m_context.state && index >= 0 && index < m_context.state->FirstCounts().extensions)
        return m_context.ExtensionName(index);
    return indexText;
}

QString CEventListDlg::LinkText(int link)
{
    if (!m_context.state || link < 0)
        return {};
    // A single static reader that returns empty labels is used when the context has none.
    static const PbxLabelReader noLabels = [](PbxLabelKind, int, int) { return QString(); };
    const PbxLabelReader& labels = m_context.labels ? m_context.labels : noLabels;
    OperatorConsoleState& state = *m_context.state;
    const PbxObjectCounts counts = state.FirstCounts();
    const int index = link & 0xFF;
    switch (link >> 8) {
    // Kind 0 is shown as a wake-up whatever its index. An index at or past its kind's count gives
    // an empty text.
    case kLinkWakeUp: return LoadResString(kWakeUpString);
    case kLinkExtension: return index < counts.extensions ? FormatExtensionName(state, labels, index) : QString();
    case kLinkLine: return index < counts.lines ? FormatLineName(state, labels, index) : QString();
    case kLinkEntryPhone: return index < counts.entryPhones ? FormatEntryPhoneName(state, labels, index) : QString();
    default: return {};
    }
}

QString CEventListDlg::ContactName(const QString& number)
{
    if (!m_context.state || !m_database)
        return {};
    // Many calls of a list share a number: each is looked up once per refresh.
    const auto cached = m_contactNames.constFind(number);
    if (cached != m_contactNames.constEnd())
        return *cached;
    // Empty results are cached too, so a number with no contact is not queried again.
    const QString name = LookupContactName(*m_context.state, *m_database, number, false);
    m_contactNames.insert(number, name);
    return name;
}

void CEventListDlg::ListActiveWakeUps()
{
    m_list->DeleteAllItems();
    m_rows.clear();
    if (!m_context.state)
        return;
    const OperatorConsoleState& state = *m_context.state;
    const int count = state.FirstCounts().extensions;
    for (int extension = 0; extension < count; ++extension) {
        const auto& wakeUp = state.tables.extensionWakeUp[static_cast<std::size_t>(extension)];
        // wakeUp[1] is 0 for none, 2 for once and anything else for daily. Entries 2 to 4 are
        // hour, minute and second.
        if (wakeUp[1] == 0)
            continue;
        // Link -1 marks a row with no linked object.
        QTreeWidgetItem* const item = AddRow({static_cast<int>(m_rows.size()), -1, std::nullopt, extension, extension});
        SetCell(item, 0, m_context.ExtensionName(extension));
        SetCell(item, 1, QTime(wakeUp[2], wakeUp[3], wakeUp[4]).toString(QStringLiteral("HH:mm:ss")));
        SetCell(item, 2, LoadResString(wakeUp[1] == 2 ? kOnceString : kDailyString));
    }
}

bool CEventListDlg::RefreshWakeUps()
{
    // This condition matches the offline path in Refresh and needs no query.
    if (m_firstCombo->currentIndex() == kActiveWakeUps && m_extension == kAllExtensions) {
        ListActiveWakeUps();
        return true;
    }
    CollectedRows rows;
    const int code = m_database->QueryWakeEvents(m_pbxIdentifier, m_extension, &m_start, &m_end, rows);
    if (code != 0) {
        Error(code);
        return false;
    }
    m_list->DeleteAllItems();
    m_rows.clear();
    for (std::size_t at = 0; at < rows.entries.size(); ++at) {
        const QStringList& texts = rows.entries[at].texts;
        QTreeWidgetItem* const item = AddRow({static_cast<int>(at), -1, std::nullopt, texts[0].toInt(), texts[0].toInt()});
        SetCell(item, 0, ExtensionText(texts[0]));
        SetDateCell(item, 1, texts[1]);
        SetCell(item, 2, NumberedString(kOutcomeStrings, texts[2]));
    }
    return true;
}

bool CEventListDlg::RefreshCalls()
{
    // Recordings are listed again on each call refresh, so matches use the recorder's current
    // files.
    if (m_recorderPresent && m_context.recorder)
        m_recordings = m_context.recorder->ListRecordings();
    // Both the filter and the texts compared with it are upper-cased, so matching ignores case.
    const QString filter = m_callFilter->text().toUpper();
    unsigned kinds = m_option >= 0 && m_option < static_cast<int>(std::size(kDirectionFlags)) ? kDirectionFlags[m_option] : 0;
    if (m_secondOption == kInternalCalls)
        kinds |= kInternalFlag;
    else if (m_secondOption == kExternalCalls)
        kinds |= kExternalFlag;
    CollectedRows rows;
    const int code = m_database->QueryCallLog(m_pbxIdentifier, m_extension, kinds, &m_start, &m_end, rows);
    if (code != 0) {
        Error(code);
        return false;
    }
    m_list->DeleteAllItems();
    m_rows.clear();
    const int lines = m_context.state ? m_context.state->FirstCounts().lines : 0;
    const QIcon recorded = style()->standardIcon(QStyle::SP_MediaVolume);
    m_list->setUpdatesEnabled(false);
    for (std::size_t at = 0; at < rows.entries.size(); ++at) {
        const QStringList& texts = rows.entries[at].texts;
        const int link = texts[kCallLink].toInt();
        const int linkKind = link >> 8;
        const int type = texts[kCallType].toInt();
        QString number = texts[kCallNumber];
        // Outgoing calls on a line are always stripped. Unanswered outgoing calls are stripped
        // only when longer than 3 characters, so "201" is kept.
        if ((type == kOutgoingCall && linkKind == kLinkLine) || (type == kUnansweredOutgoing && number.size() > kShortNumber))
            StripDialPrefix(number, lines);
        if (m_secondOption == kNumberBegins && !number.toUpper().startsWith(filter))
            continue;
        if (m_secondOption == kNumberContains && !number.toUpper().contains(filter))
            continue;
        // Only line calls get a name. With a non-empty name filter, every other row is dropped.
        const QString name = linkKind == kLinkLine ? ContactName(number).toUpper() : QString();
        if (m_secondOption == kNameBegins && !name.startsWith(filter))
            continue;
        if (m_secondOption == kNameContains && !name.contains(filter))
            continue;

        // The key and the extension are both the call's extension index.
        Row row{static_cast<int>(at), link, std::nullopt, texts[kCallExtension].toInt(), texts[kCallExtension].toInt()};
        if (m_recorderPresent) {
            // A recording is matched by extension, by line for line calls only, and by the call's
            // start and end.
            const std::optional<int> line = linkKind == kLinkLine ? std::optional<int>(link & 0xFF) : std::nullopt;
            row.recording = MatchRecording(m_recordings, row.extension, line, StoredDate(texts[kCallStart]),
                                           StoredDate(texts[kCallEnd]));
        }
        QTreeWidgetItem* const item = AddRow(row);
        SetCell(item, kCallExtension, ExtensionText(texts[kCallExtension]));
        SetDateCell(item, kCallStart, texts[kCallStart]);
        SetDateCell(item, kCallEnd, texts[kCallEnd]);
        SetDateCell(item, kCallDuration, texts[kCallDuration], true);
        SetCell(item, kCallLink, LinkText(link));
        SetCell(item, kCallType, NumberedString(kCallTypeStrings, texts[kCallType]));
        for (const int column : {kCallFrom, kCallTo}) {
            const int index = texts[column].toInt();
            // An index at or past the first PBX's count leaves the cell empty.
            const bool known = m_context.state && index < m_context.state->FirstCounts().extensions;
            SetCell(item, column, known ? m_context.ExtensionName(index) : QString());
        }
        SetCell(item, kCallNumber, number);
        SetCell(item, kCallName, name);
        if (row.recording)
            item->setIcon(0, recorded);
    }
    m_list->setUpdatesEnabled(true);
    return true;
}

bool CEventListDlg::RefreshAlarms()
{
    CollectedRows rows;
    const int code = m_database->QueryAlarmEvents(m_pbxIdentifier, m_extension, &m_start, &m_end, rows);
    if (code != 0) {
        Error(code);
        return false;
    }
    m_list->DeleteAllItems();
    m_rows.clear();
    for (std::size_t at = 0; at < rows.entries.size(); ++at) {
        // IndiceOggetto, Ora, OraRisposta, Esito, IndiceDerivato, TipoAllarme.
        const QStringList& texts = rows.entries[at].texts;
        const int object = texts[0].toInt();
        QTreeWidgetItem* const item = AddRow({static_cast<int>(at), -1, std::nullopt, object, object});
        SetCell(item, 0, ExtensionText(texts[0]));
        SetDateCell(item, 1, texts[1]);
        SetDateCell(item, 2, texts[2]);
        SetCell(item, 3, NumberedString(kOutcomeStrings, texts[3]));
        SetCell(item, 4, ExtensionText(texts[4]));
        // The alarm label is queried from the database once per row.
        SetCell(item, 5, m_database->GetAlarmLabel(m_pbxIdentifier, object));
    }
    return true;
}

bool CEventListDlg::RefreshMessages()
{
    MessageFilter filter;
    if (m_context.state && m_option != kReceived && m_option != kSent) {
        // All messages: no condition.
    } else if (m_context.state) {
        const OperatorConsoleState& state = *m_context.state;
        const int firstCount = state.FirstCounts().extensions;
        // The chosen extension's PBX and local index (255: all extensions of every PBX).
        int chosenPbx = 255;
        int chosen = 255;
        if (m_extension != kAllExtensions) {
            // For example, with 40 first-PBX extensions, m_extension 43 becomes local extension 3
            // on the second PBX.
            chosen = m_extension < firstCount ? m_extension : m_extension - firstCount;
            chosenPbx = m_extension < firstCount ? state.firstPbxIdentifier : state.secondPbxIdentifier;
        }
        if (m_option == kReceived) {
            // Received and sent swap the positions of the chosen extension and the console's own
            // one.
            filter = {chosenPbx, state.firstPbxIdentifier, chosen, state.ownExtension, 0};
        } else {
            filter = {state.firstPbxIdentifier, chosenPbx, state.ownExtension, chosen, 0};
        }
    }
    // This is assigned after the branches above, so every filter gets the read kinds.
    filter.readKinds = m_secondOption == 0 ? kReadFlag : m_secondOption == 1 ? kUnreadFlag : 0;
    CollectedRows rows;
    const int code = m_database->QueryMessages(filter, &m_start, &m_end, &rows, nullptr);
    if (code != 0) {
        Error(code);
        return false;
    }
    m_list->DeleteAllItems();
    m_rows.clear();
    for (std::size_t at = 0; at < rows.entries.size(); ++at) {
        // From, To, MessageDate, MessageText, IsRead.
        const QStringList& texts = rows.entries[at].texts;
        // The key is the message's item data, which DeleteMessageRow deletes by. The extension is
        // -1.
        QTreeWidgetItem* const item = AddRow({static_cast<int>(at), -1, std::nullopt, rows.entries[at].itemData, -1});
        SetCell(item, 0, MessagePartyName(texts[0], m_context));
        SetCell(item, 1, MessagePartyName(texts[1], m_context));
        SetDateCell(item, 2, texts[2]);
        SetCell(item, 3, texts[3]);
        SetCell(item, 4, texts[4]);
    }
    return true;
}

bool CEventListDlg::RefreshNotes()
{
    int searchKind = 0;
    QString searchText;
    const int filter = m_firstCombo->currentIndex();
    if (filter == kNotesInternal || filter == kNotesExternal) {
        searchKind = kSearchLink;
        const int base = filter == kNotesInternal ? kNoteLinkExtension : kNoteLinkLine;
        // No selection (-1) counts as index 0. For example, external notes with second combo 2
        // search "514".
        searchText = QString::number(base + std::max(0, m_secondCombo->currentIndex()));
    } else if (filter == kNotesNumber) {
        searchKind = kSearchNumber;
        searchText = m_noteNumber->text();
    }
    CollectedRows rows;
    const int code =
        m_database->QueryNotes(m_pbxIdentifier, m_extension, &m_start, &m_end, searchKind, searchText, rows);
    if (code != 0) {
        Error(code);
        return false;
    }
    m_list->DeleteAllItems();
    m_rows.clear();
    for (std::size_t at = 0; at < rows.entries.size(); ++at) {
        // IndiceDerivato, DataNota, Link, Numero, Nota.
        const QStringList& texts = rows.entries[at].texts;
        const int link = texts[2].toInt();
        // The key is the note's item data, and the extension is the index in the first column.
        QTreeWidgetItem* const item = AddRow({static_cast<int>(at), link, std::nullopt, rows.entries[at].itemData, texts[0].toInt()});
        SetCell(item, 0, ExtensionText(texts[0]));
        SetDateCell(item, 1, texts[1]);
        SetCell(item, 2, LinkText(link));
        SetCell(item, 3, texts[3]);
        // The contact name is looked up only for notes linked to a line.
        SetCell(item, 4, (link >> 8) == kLinkLine ? ContactName(texts[3]).toUpper() : QString());
        SetCell(item, 5, texts[4]);
    }
    return true;
}
