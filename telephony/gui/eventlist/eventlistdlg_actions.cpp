// The event lists' actions: call back, look up, notes, messages, the address book, the clicks on the
// list and the export.
#include "eventlistdlg.h"

#include "callplacement.h"
#include "engineclient.h"
#include "filedialogfilter.h"
#include "listexport.h"
#include "noterecord.h"
#include "operatorconsolequeries.h"
#include "operatorconsolestate.h"
#include "pbxdisplaynames.h"
#include "pbxframebuilders.h"
#include "pbxstateloader.h"
#include "registrykey.h"
#include "sortlistctrl.h"
#include "sqldatabase.h"
#include "stringtable.h"
#include "textdlg.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

#include <array>

namespace {

constexpr int kLinkExtension = 1;
constexpr int kLinkLine = 2;
constexpr int kLinkEntryPhone = 3;
constexpr qsizetype kShortNumber = 3;

// Columns the actions read.
constexpr int kExtensionColumn = 0;
constexpr int kCallNumberColumn = 8;
constexpr int kCallNameColumn = 9;
constexpr int kMessageTextColumn = 3;
constexpr int kNoteTextColumn = 5;

// The reverse look-up of a number in a public telephone directory, opened in the browser. Its host is
// Registry.ini [Telephony] LookupHost.
const QString kTelephonyGroup = QStringLiteral("Telephony");
const QString kLookupHostName = QStringLiteral("LookupHost");
const QString kDefaultLookupHost = QStringLiteral("directory.example");
const QString kLookupPath = QStringLiteral("/execute.cgi");
const QString kLookupQuery = QStringLiteral("btt=1&ts=106&cb=8&mr=10&rk=&om=");

// Export: the file dialog's titles per type, its filter, the two files' extensions, the messages.
constexpr unsigned kExportTitles[] = {10124, 10125, 1020, 1194, 1220};
constexpr unsigned kExportFilterString = 10126;
constexpr unsigned kOpenFailedString = 10127;
constexpr unsigned kWriteFailedString = 10128;
constexpr int kCsvFilter = 1;

}  // namespace

void CEventListDlg::OnAction()
{
    const int position = SelectedPosition();
    if (position < 0)
        return;
    switch (m_listType) {
    case kCalls: CallRow(position); return;
    case kMessages: DeleteMessageRow(position); return;
    case kNotes: m_hooks.setClipboard(m_list->ItemText(position, kNoteTextColumn)); return;
    default: return;
    }
}

// Rows linked to an extension or an entry phone are called through their formatted port code or
// number on no particular line, ignoring the line combo. All other rows dial the text of the
// number column on the line the combo picks.
void CEventListDlg::CallRow(int position)
{
    const Row* row = RowAt(position);
    if (!row || !m_context.state)
        return;
    const OperatorConsoleState& state = *m_context.state;
    const CallPlacement placement = m_context.Placement();
    // The low byte of a link is the object's index and the high byte its kind. For example, link
    // 517 (0x0205) is kind 2, a line, with index 5.
    const int index = row->link & 0xFF;
    switch (row->link >> 8) {
    case kLinkExtension:
        PlaceCallOnLine(state, placement, FormatExtensionPortCode(state, index), kAnyLineNone, kThisStationExtension, true);
        return;
    case kLinkEntryPhone:
        PlaceCallOnLine(state, placement, FormatEntryPhoneNumber(state, index), kAnyLineNone, kThisStationExtension, true);
        return;
    default: break;
    }
    const QString number = m_list->ItemText(position, kCallNumberColumn);
    if (number.isEmpty())
        return;
    // Combo 1086: "Automatico" (any line, 0), each line (its index + 1), then "Chiamata diretta".
    const int choice = m_lineCombo->currentIndex();
    // Combo index 0 and the line entries 1..lines are passed on as the line argument unchanged.
    // The last entry (direct call, index lines + 1) and no selection (-1) both become
    // kAnyLineNone. For example, with 4 lines, index 3 dials on line argument 3, and index 5 dials
    // with kAnyLineNone.
    const int line = choice >= 0 && choice <= state.FirstCounts().lines ? choice : kAnyLineNone;
    PlaceCallOnLine(state, placement, number, line, kThisStationExtension, true);
}

// row->key holds the query's item data for a message row, which is the message's database key.
// After a delete that found the message, every connected client is told through a notify frame. A
// failing delete or send shows Error, and the list is refreshed in every case.
void CEventListDlg::DeleteMessageRow(int position)
{
    const Row* row = RowAt(position);
    if (!row || !m_database)
        return;
    DeletedMessage deleted;
    int code = m_database->DeleteMessage(static_cast<int>(row->key), deleted);
    // If the delete returns 0 but found nothing, no frame is sent and no error is shown.
    if (code == 0 && deleted.found) {
        // The frame is built into a 16-byte buffer, and only the first size bytes that the builder
        // reports are sent.
        std::array<std::uint8_t, 16> frame{};
        const std::size_t size = BuildMessageNotifyFrame(
            frame.data(), kMessageReadOrDeleted, static_cast<std::uint8_t>(deleted.source),
            static_cast<std::uint8_t>(deleted.destination), static_cast<std::uint8_t>(deleted.pbxIdentifier),
            static_cast<std::uint8_t>(deleted.destinationPbxIdentifier));
        const CEngineClient* engine = m_context.Engine();
        const int pbx = PbxListPosition(*m_database, m_pbxIdentifier);
        // Without an engine, or when the PBX identifier has no list position, the frame is dropped
        // and code stays 0, so no error appears.
        if (engine && pbx >= 0)
            code = engine->SendToClients(static_cast<std::uint8_t>(pbx), std::span(frame).first(size));
    }
    if (code != 0)
        Error(code);
    Refresh();
}

void CEventListDlg::OnSearch()
{
    const int position = SelectedPosition();
    if (position < 0)
        return;
    if (m_listType == kMessages || m_listType == kNotes) {
        ShowRowText(position);
        return;
    }
    if (m_listType != kCalls)
        return;
    // The number is percent-encoded: a "+" or "&" in it would otherwise change the query.
    const QString number = m_list->ItemText(position, kCallNumberColumn);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(RegistryKey(kTelephonyGroup).ReadString(kLookupHostName, kDefaultLookupHost));
    url.setPath(kLookupPath);
    // For example, "+39 06" becomes "%2B39%2006" after qs=. The fixed query prefix goes before it
    // exactly as written.
    url.setQuery(kLookupQuery + QStringLiteral("&qs=") + QString::fromLatin1(QUrl::toPercentEncoding(number)),
                 QUrl::StrictMode);
    m_hooks.openUrl(url);
}

// Any list type other than messages reads the notes' text column. Its callers only reach it for
// messages and notes.
void CEventListDlg::ShowRowText(int position)
{
    const int column = m_listType == kMessages ? kMessageTextColumn : kNoteTextColumn;
    CTextDlg dialog(m_list->ItemText(position, column), this);
    m_hooks.runDialog(dialog);
}

// The row, the number and the extension are all read before the modal dialog opens, so that a
// refill of m_rows during typing cannot change them.
void CEventListDlg::OnAddNote()
{
    const int position = SelectedPosition();
    const Row* row = RowAt(position);
    if (!row || !m_database)
        return;
    // The note is for the row chosen, even when the list is refilled while its text is typed.
    NoteRecord note;
    // Rows without a link carry -1, which is stored as 0. The uint16 keeps both the kind byte and
    // the index byte.
    note.link = static_cast<std::uint16_t>(std::max(0, row->link));
    note.number = m_list->ItemText(position, kCallNumberColumn);
    const int extension = row->extension;
    CTextDlg dialog(QString(), this);
    if (m_hooks.runDialog(dialog) != QDialog::Accepted)
        return;
    // The note is dated when the dialog is accepted, not when it was opened.
    note.date = OleDate::Now();
    note.note = dialog.Text();
    // The list is not refreshed here, so the new note shows only after the next Refresh.
    if (const int code = m_database->InsertNote(m_pbxIdentifier, extension, note))
        Error(code);
}

void CEventListDlg::OnAddressBook()
{
    const int position = SelectedPosition();
    if (position < 0 || !m_hooks.importContact)
        return;
    // The Refresh after the import clears the contact-name cache, so the imported number's name is
    // looked up again.
    m_hooks.importContact(m_list->ItemText(position, kCallNumberColumn));
    Refresh();
}

void CEventListDlg::OnListDoubleClicked()
{
    if (m_listType == kMessages || m_listType == kNotes) {
        const int position = SelectedPosition();
        if (position >= 0)
            ShowRowText(position);
    }
}

// Selects exactly one row, or none when the position is out of range, and then runs the same
// button logic as a mouse click. With nothing selected, OnListClicked only disables the row
// buttons.
void CEventListDlg::ClickRow(int position)
{
    m_list->clearSelection();
    if (position >= 0 && position < m_list->ItemCount()) {
        m_list->setCurrentItem(m_list->topLevelItem(position));
        m_list->topLevelItem(position)->setSelected(true);
    }
    OnListClicked();
}

void CEventListDlg::OnListClicked()
{
    // Every row button starts disabled, so only the cases below enable anything.
    DisableRowButtons();
    const int position = SelectedPosition();
    const Row* row = RowAt(position);
    if (!row)
        return;
    if (m_listType == kMessages || m_listType == kNotes) {
        m_action->setEnabled(true);
        m_search->setEnabled(true);
        return;
    }
    if (m_listType != kCalls)
        return;
    // The direct call entry is always the combo's last item.
    const int directCall = m_lineCombo->count() - 1;
    const QString number = m_list->ItemText(position, kCallNumberColumn);
    const bool named = !m_list->ItemText(position, kCallNameColumn).isEmpty();
    const int kind = row->link >> 8;
    // Extension and entry-phone rows enable only the action and force the combo to direct call.
    // The combo itself is not enabled for them.
    if (kind == kLinkExtension || kind == kLinkEntryPhone) {
        m_action->setEnabled(true);
        m_lineCombo->setCurrentIndex(directCall);
    } else if (!number.isEmpty()) {
        m_action->setEnabled(true);
        m_search->setEnabled(kind == kLinkLine);
        m_addressBook->setEnabled(!named);
        m_lineCombo->setEnabled(true);
        if (kind == kLinkLine)
            m_lineCombo->setCurrentIndex(std::min((row->link & 0xFF) + 1, directCall));
        else
            m_lineCombo->setCurrentIndex(number.size() > kShortNumber ? 0 : directCall);
    }
    // Notes can be added only to rows whose extension column shows the console's own extension
    // name, compared as displayed text.
    m_addNote->setEnabled(m_context.state &&
                          m_list->ItemText(position, kExtensionColumn) == m_context.ExtensionName(m_context.state->ownExtension));
    // Save and delete work on the current row. Play needs exactly one selected row.
    if (m_recorderPresent && row->recording) {
        m_saveRecording->setEnabled(true);
        m_deleteRecording->setEnabled(true);
        m_play->setEnabled(m_list->selectedItems().size() == 1);
    }
}

void CEventListDlg::OnExport()
{
    int filterIndex = 0;
    const QString chosen = m_hooks.saveFileName(LoadResString(kExportTitles[m_listType]),
                                                FileDialogFilter(LoadResString(kExportFilterString)), filterIndex);
    if (chosen.isEmpty())
        return;
    const bool csv = filterIndex == kCsvFilter;
    // The name loses its extension (or a trailing ".") and gets the one of the chosen kind.
    QString path = chosen;
    // The old extension is cut only when the last dot comes after the last "/". For example,
    // "calls.txt" exported as CSV becomes "calls.csv", and "C:/v1.2/list" becomes
    // "C:/v1.2/list.csv". When there is no dot, lastIndexOf gives -1 and nothing is cut.
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot > path.lastIndexOf(u'/'))
        path.truncate(dot);
    path += csv ? QStringLiteral(".csv") : QStringLiteral(".txt");
    ListExportFormat format = ListExportFormatFor(csv, QLocale());
    if (csv)
        format.kinds.assign(static_cast<std::size_t>(m_list->columnCount()), ListColumnKind::kText);
    // A file that cannot be made and one that could not be written whole are told apart.
    switch (WriteListFile(ListExportText(*m_list->model(), format), path)) {
    case ListFileWrite::kWritten: break;
    case ListFileWrite::kNotCreated: Message(kOpenFailedString); break;
    case ListFileWrite::kNotWritten: Message(kWriteFailedString); break;
    }
}
