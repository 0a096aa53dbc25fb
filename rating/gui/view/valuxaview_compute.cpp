// The view's call lists: the period bounds, the computation of modes 1, 6 and 7 and the account's close.
#include "valuxaview.h"

#include "callrating.h"
#include "databasefailuretext.h"
#include "datetimedlg.h"
#include "errorbox.h"
#include "failurecause.h"
#include "folders.h"
#include "listexport.h"
#include "localmoments.h"
#include "oledatetext.h"
#include "ratingdatabase.h"
#include "ratinglist.h"
#include "stringtable.h"
#include "viewstrings.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// String-table ids for LoadResString. A database result code is added to kFirstErrorString to pick
// that failure's text, so result 47 shows the string at 15047.
constexpr unsigned kProgramNameString = 1003;
constexpr unsigned kFirstErrorString = 15000;
constexpr unsigned kNoChargesString = 1216;
constexpr unsigned kConfirmCloseString = 1195;
constexpr unsigned kClosedElsewhereString = 1196;
constexpr unsigned kCloseFailedString = 1197;
constexpr unsigned kClosedSaveCopyString = 1199;
constexpr unsigned kTotalString = 21054;
const QString kClosedAccountExtension = QStringLiteral(".sbf");

// Called numbers with hidden digits: up to 11 characters the last three, beyond that all from the ninth.
constexpr int kShownWhole = 3;
constexpr int kLongNumber = 11;
constexpr int kShownOfLongNumber = 8;

// Examples: "0612345678" (10 characters) keeps its first seven and gets "***". "00441234567890"
// (14) keeps its first eight and gets six stars. A number of three characters or fewer comes back
// unchanged.
QString HideDigits(const QString& number)
{
    if (number.size() > kLongNumber)
        return number.left(kShownOfLongNumber) + QString(number.size() - kShownOfLongNumber, u'*');
    if (number.size() > kShownWhole)
        return number.left(number.size() - kShownWhole) + QString(kShownWhole, u'*');
    return number;
}

// The date is rebuilt from year, month and day alone, so the title shows no time of day, in the
// current locale's format.
QString DateOnly(const OleDate& date)
{
    return FormatOleDate(OleDate(date.Year(), date.Month(), date.Day()), QLocale());
}

// A duration as a time of day: Durata on a pulse counter, the seconds of Scatti on a PBX that times calls.
QString DurationText(const LoggedCall& call, bool reportsDurations)
{
    if (!reportsDurations)
        return call.duration.IsValid() ? call.duration.Time().toString(QStringLiteral("HH:mm:ss")) : QString();
    // The pulses count is floored and clamped at zero before splitting. For example, 3725.6
    // becomes 3725 seconds, shown as "01:02:05"; a negative count shows "00:00:00".
    const auto seconds = static_cast<qint64>(std::max(0.0, std::floor(call.pulses)));
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

}  // namespace

// Only these modes list calls. Together with the statistics mode, they are the ones where the
// period and compute buttons act on dates rather than editor items.
bool CValuxaView::IsCallListMode() const
{
    return m_mode == kHistoryMode || m_mode == kAccountMode || m_mode == kLineHistoryMode;
}

// The selection SetViewMode is given again after a period bound changes, so the same item is
// refilled. Editing modes give 0.
int CValuxaView::ModeSelection() const
{
    switch (m_mode) {
    case kHistoryMode:
        return m_historyExtension;
    case kAccountMode:
        return m_accountExtension;
    case kLineHistoryMode:
        return m_lineHistoryLine;
    case kStatisticsMode:
        return m_statisticsAnalysis;
    default:
        return 0;
    }
}

// Commands go to the main window's target when one was set. Otherwise they are posted to the
// view's own target.
void CValuxaView::PostToFrame(int command)
{
    MessageTarget& target = m_frameTarget ? *m_frameTarget : m_target;
    target.Post(WM_COMMAND, static_cast<std::uint64_t>(command), 0);
}

// The editing modes take the button first through RunEditorCommand. In call-list and statistics
// modes it edits the period's start; any other mode hands the command to the command handler, if
// one is set.
void CValuxaView::OnModifyItem()
{
    if (RunEditorCommand(kModifyItemCommand))
        return;
    if (IsCallListMode() || m_mode == kStatisticsMode)
        ChangePeriodBound(false);
    else if (m_commandHandler)
        m_commandHandler(kModifyItemCommand);
}

// Same dispatch as OnModifyItem, except that in the call-list and statistics modes this button
// edits the period's end.
void CValuxaView::OnAddCloneOrDeleteItem()
{
    if (RunEditorCommand(kAddCloneOrDeleteItemCommand))
        return;
    if (IsCallListMode() || m_mode == kStatisticsMode)
        ChangePeriodBound(true);
    else if (m_commandHandler)
        m_commandHandler(kAddCloneOrDeleteItemCommand);
}

// Only the four dated modes have bounds; any other mode returns without a dialog.
void CValuxaView::ChangePeriodBound(bool end)
{
    OleDate* bound = nullptr;
    std::uint8_t purpose = 0;
    switch (m_mode) {
    case kHistoryMode:
        bound = end ? &m_historyEnd : &m_historyStart;
        break;
    case kLineHistoryMode:
        bound = end ? &m_lineHistoryEnd : &m_lineHistoryStart;
        break;
    case kStatisticsMode:
        bound = end ? &m_statisticsEnd : &m_statisticsStart;
        purpose = 2;
        break;
    case kAccountMode:
        bound = end ? &m_accountEnd : &m_accountStart;
        purpose = 4;
        break;
    default:
        return;
    }
    // The purpose is 0 for history and line history, 2 for statistics and 4 for the account, plus
    // one for the end bound. An account end is therefore 5.
    CDateTimeDlg dialog(static_cast<std::uint8_t>(purpose + (end ? 1 : 0)), this);
    dialog.m_date = *bound;
    dialog.m_time = *bound;
    // A cancelled dialog leaves the bound as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    *bound = dialog.Combined();
    // The mode is unchanged, so SetViewMode does not rebuild the form; it only runs the fill step,
    // which shows the new period.
    SetViewMode(m_mode, ModeSelection(), 0);
}

void CValuxaView::OnCompute()
{
    if (RunEditorCommand(kComputeCommand))
        return;
    if (IsCallListMode())
        ComputeCallList();
    else if (m_mode == kStatisticsMode)
        ComputeStatistics();
    else if (m_commandHandler)
        m_commandHandler(kComputeCommand);  // the editors' commands
}

// Empties the list, then reads the calls of the chosen item and period, rates each one, and
// appends a row per call plus a total. In account mode it always ends in FinishAccount, which may
// go on to the close or to exit.
void CValuxaView::ComputeCallList()
{
    const bool account = m_mode == kAccountMode;
    const bool lines = m_mode == kLineHistoryMode;
    const int item = m_itemCombo->currentIndex();
    const int pbxItem = m_pbxCombo->currentIndex();
    // The account uses its remembered PBX, not the combo's. A combo with no selection gives -1.
    const int pbx = account ? m_accountPbx : (pbxItem >= 0 ? m_pbxCombo->itemData(pbxItem).toInt() : -1);
    m_list->Model()->removeRows(0, m_list->RowCount());
    m_list->FitColumns();
    // With no item or no PBX, the list stays empty. An account still passes through FinishAccount
    // so that a pending apply or close flag is settled: the apply flag is cleared with the
    // no-charges message, and exit is posted if m_closeFlag is set.
    if (item < 0 || pbx < 0) {
        if (account)
            FinishAccount(false, false, false);
        return;
    }
    const OleDate& start = account ? m_accountStart : (lines ? m_lineHistoryStart : m_historyStart);
    const OleDate& end = account ? m_accountEnd : (lines ? m_lineHistoryEnd : m_historyEnd);
    const QString name = lines ? m_pbxs.LineName(pbx, item) : m_pbxs.ExtensionLabel(pbx, item);
    m_title->setText(LoadResString(account ? kAccountTitleText : kHistoryTitleText) + u' ' + name +
                     QStringLiteral(" (") + DateOnly(start) + QStringLiteral(" : ") + DateOnly(end) + u')');

    // Count and rows in one pass: the rows listed are the rows counted.
    std::vector<LoggedCall> calls;
    int count = 0;
    // Zero means success; any other value indexes the error text and goes to the error box.
    int result = 0;
    if (!m_database) {
        result = 47;  // no database: not connected
    } else if (lines) {
        result = m_database->SelectLineCalls(pbx, item, &start, &end, &calls, count);
    } else if (const int number = m_pbxs.ExtensionNumber(pbx, item); number >= 0) {
        // An account's calls are read whole: its close marks them by every value read.
        // A history asked for by moments (a stay's) keeps them while its bounds still show their readings.
        const bool startMoment = !account && m_historyStartMoment.isValid() &&
                                 SecondsBetween(OleDate::FromDateTime(m_historyStartMoment), m_historyStart) == 0;
        const bool endMoment = !account && m_historyEndMoment.isValid() &&
                               SecondsBetween(OleDate::FromDateTime(m_historyEndMoment), m_historyEnd) == 0;
        if (account)
            result = m_database->SelectAccountCalls(pbx, number, &start, &end, &calls, count);
        else if (startMoment || endMoment)
            result = m_database->SelectExtensionCallsBetween(
                pbx, number, startMoment ? m_historyStartMoment : EarliestMomentOf(start),
                endMoment ? m_historyEndMoment : LatestMomentOf(end), &calls, count);
        else
            result = m_database->SelectExtensionCalls(pbx, number, &start, &end, &calls, count);
    }  // an extension without a dialling number has no calls
    // When result stays 0 but no calls were read (an extension with no dialling number), the list
    // stays empty and no error is shown.
    if (result != 0) {
        // Under the code, what failed: the database server not answering, say.
        ShowErrorBox(LoadResString(kProgramNameString), LoadResString(kFirstErrorString + static_cast<unsigned>(result)),
                     static_cast<std::uint8_t>(result), m_database ? DatabaseFailureCause(*m_database) : QString());
        // The failed flag makes FinishAccount clear the apply flag without the no-charges message;
        // it still posts exit when m_closeFlag is set.
        if (account)
            FinishAccount(false, true, true);
        return;
    }

    const bool durations = m_pbxs.ReportsDurations(pbx);
    const QByteArray configuration = m_pbxs.SystemConfiguration(pbx);
    // The account takes no options, so it never gets the second column, and its digits are always
    // hidden.
    const std::uint8_t options = account ? 0 : (lines ? m_lineHistoryOptions : m_historyOptions);
    const bool hide = account || (options & kHideDigitsOption);
    const TariffTable& tariffs = m_configuration.tariffs;
    // Compiled once for the whole list: the plain walk of the tables costs several times as much per call.
    const CompiledRules rules(m_configuration.rules, m_configuration.prefixGroups);
    double total = 0.0;
    int listed = 0;
    for (const LoggedCall& call : calls) {
        // The account lists only calls that have pulses and are not yet billed. The histories list
        // every call and mark the billed ones with "X".
        if (account && (call.pulses == 0.0 || call.billed != 0))
            continue;
        const CallRating rating = RateLoggedCall(call, configuration, rules, tariffs, m_configuration.variations);
        // Column order is start, duration, pulses (only when durations are not reported), optional
        // second column, number, tariff (not in the account), cost, billed mark (not in the
        // account). costColumn below relies on this order.
        QStringList row{FormatOleDateAndTime(call.start, QLocale()), DurationText(call, durations)};
        if (!durations)
            row << QString::asprintf("%0.0f", call.pulses);
        if (!account && (options & kShowSecondColumnOption))
            row << (lines ? QString::number(call.extension) : m_pbxs.LineName(pbx, call.externalLine));
        row << (hide ? HideDigits(call.dialledNumber) : call.dialledNumber);
        if (!account)
            row << (rating.tariffSlot >= 0 && rating.tariffSlot < tariffs.Count()
                        ? tariffs.tariffs[static_cast<std::size_t>(rating.tariffSlot)].name
                        : QString());
        row << QString::asprintf("%0.2f", rating.cost);
        if (!account)
            row << (call.billed != 0 ? QStringLiteral("X") : QString());
        // The total sums the unrounded costs, so it can differ in the last digit from the sum of
        // the rows as shown.
        total += rating.cost;
        if (account)
            m_list->AddAccountRow(row, call);
        else
            m_list->AddCallRow(row, call.start);
        ++listed;
    }
    if (listed > 0) {
        const int columns = m_list->ColumnCount();
        // Cost is the last column in the account and second to last otherwise. With six history
        // columns, for example, the cost is at 4 and the label at 3.
        const int costColumn = account ? columns - 1 : columns - 2;
        QStringList totalRow(columns);
        totalRow[costColumn - 1] = LoadResString(kTotalString);
        totalRow[costColumn] = QString::asprintf("%0.2f", total);
        m_list->AddRow(QStringList(columns), m_list->RowCount());
        m_list->AddRow(totalRow, m_list->RowCount());
    }
    m_list->FitColumns();
    if (account) {
        FinishAccount(listed > 0, true, false);
        return;
    }
    // These are buttons 1009 and 1010, which print preview and save as in these modes. They are
    // enabled only when the list has rows.
    m_buttons[3]->setEnabled(m_list->RowCount() > 0);
    m_buttons[4]->setEnabled(m_list->RowCount() > 0);
}

void CValuxaView::FinishAccount(bool listed, bool selected, bool failed)
{
    // Rows were listed: preview and close are enabled. During an apply, the close command is
    // posted to the view itself; OnCloseAccount then skips its confirmation because m_applyFlag is
    // still set, and it handles m_closeFlag itself.
    if (listed) {
        m_buttons[3]->setEnabled(true);
        m_buttons[4]->setEnabled(true);
        if (m_applyFlag)
            m_target.Post(WM_COMMAND, kCloseAccountCommand, 0);
        return;
    }
    if (failed) {
        m_applyFlag = 0;
    } else {
        if (m_applyFlag) {
            m_applyFlag = 0;
            QMessageBox::critical(this, LoadResString(kProgramNameString), LoadResString(kNoChargesString));
        }
        // Buttons are disabled only when an item was selected. A failed read leaves them as they
        // were.
        if (selected) {
            m_buttons[3]->setEnabled(false);
            m_buttons[4]->setEnabled(false);
        }
    }
    if (m_closeFlag)
        PostToFrame(kAppExitCommand);
}

void CValuxaView::OnDeleteItem()
{
    if (RunEditorCommand(kDeleteItemCommand))
        return;
    // In the call-list and statistics modes, button 1009 asks the main window for the print
    // preview.
    if (IsCallListMode() || m_mode == kStatisticsMode)
        PostToFrame(kFilePrintPreviewCommand);
    else if (m_commandHandler)
        m_commandHandler(kDeleteItemCommand);
}

QString CValuxaView::ClosedAccountPath(int pbx, int extension, const OleDate& now)
{
    // The name is a zero-padded two-digit PBX and extension, a four-digit year, and two digits
    // each for month, day, hour, minute and second. It is appended to the Shared folder string
    // with no separator added here.
    return GetSharedFolder() + QString::asprintf("%.2d%.2d%.4d%.2d%.2d%.2d%.2d%.2d", pbx, extension, now.Year(),
                                                 now.Month(), now.Day(), now.Hour(), now.Minute(), now.Second()) +
           kClosedAccountExtension;
}

void CValuxaView::OnCloseAccount()
{
    if (RunEditorCommand(kCloseAccountCommand))
        return;
    if (m_mode == kHistoryMode || m_mode == kStatisticsMode || m_mode == kLineHistoryMode) {
        PostToFrame(kFileSaveAsCommand);
        return;
    }
    if (m_mode != kAccountMode) {
        if (m_commandHandler)
            m_commandHandler(kCloseAccountCommand);
        return;
    }
    const QString caption = LoadResString(kProgramNameString);
    // An apply run (m_applyFlag set) closes without asking. Otherwise anything but Yes leaves the
    // account open.
    if (!m_applyFlag && QMessageBox::warning(this, caption, LoadResString(kConfirmCloseString),
                                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const QString path = ClosedAccountPath(m_accountPbx, m_accountExtension, OleDate::Now());
    // The calls are marked as the account read them, never by the listed text read back.
    std::vector<LoggedCall> calls;
    // Rows for which RowCall returns null contribute no call to the marking.
    for (int row = 0; row < m_list->RowCount(); ++row) {
        if (const LoggedCall* call = m_list->RowCall(row))
            calls.push_back(*call);
    }
    // The file is written first, and the calls are marked billed only if it was written. Any
    // failure removes the file, so a closed-account file remains only for calls that were marked.
    const bool exported = ExportListToTextFile(*m_list->Model(), m_title->text(), path, false);
    int result = exported ? 0 : -1;
    if (result == 0) {
        const int number = m_pbxs.ExtensionNumber(m_accountPbx, m_accountExtension);
        // A missing database, or an extension without a number, also counts as failure (-1).
        result = m_database && number >= 0 ? m_database->MarkCallsBilled(m_accountPbx, number, calls) : -1;
    }
    if (result != 0) {
        QFile::remove(path);
        const bool closedElsewhere = result == CRatingDatabase::kAccountClosedElsewhere;
        QString text = LoadResString(closedElsewhere ? kClosedElsewhereString : kCloseFailedString);
        // What stopped it: the account's folder, or the catalog (a lock another program holds, its server
        // silent).
        const QString cause = closedElsewhere ? QString()
                              : !exported     ? FolderFailureCause(QFileInfo(path).path())
                              : m_database    ? DatabaseFailureCause(*m_database)
                                              : QString();
        if (!cause.isEmpty())
            text += u'\n' + cause;
        QMessageBox::critical(this, caption, text);
        m_applyFlag = 0;
        // After a failure, a pending exit wins over recomputing.
        if (m_closeFlag)
            PostToFrame(kAppExitCommand);
        else if (closedElsewhere)
            ComputeCallList();  // the list on screen holds calls billed meanwhile: only what is still unbilled closes
        return;
    }
    // Success: the apply flag is cleared and a copy is offered. Disabling button 1010 keeps the
    // account from being closed twice, and it also enables Save As in IsCommandEnabled.
    m_applyFlag = 0;
    if (QMessageBox::warning(this, caption, LoadResString(kClosedSaveCopyString), QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes)
        OnFileSaveAs();
    m_buttons[4]->setEnabled(false);
    OnDeleteItem();  // the print preview
}
