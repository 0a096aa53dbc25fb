// The view's file and settings commands: account view, save as, print settings, export and import of
// the configuration, and the enabling of their menu items.
#include "valuxaview.h"

#include "closedaccountfile.h"
#include "closedaccountsdlg.h"
#include "filedialogfilter.h"
#include "folders.h"
#include "listexport.h"
#include "printsettingsdlg.h"
#include "ratingconfigurationfile.h"
#include "ratinglist.h"
#include "sharedconfigurationstore.h"
#include "stringtable.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr unsigned kProgramNameString = 1003;
constexpr unsigned kFilterProgramString = 1002;
constexpr unsigned kSaveFilterString = 1198;
constexpr unsigned kSaveFailedString = 1200;
constexpr unsigned kImportFailedString = 1217;
constexpr unsigned kImportDoneString = 1218;
constexpr unsigned kClosedAccountUnreadableString = 1292;
const QString kTextExtension = QStringLiteral(".txt");
const QString kCsvExtension = QStringLiteral(".csv");
const QString kExportExtension = QStringLiteral(".epc");

// Builds "description (*.epc)|*.epc||", which FileDialogFilter turns into QFileDialog's form.
QString ExportFilter()
{
    return LoadResString(kFilterProgramString) + QStringLiteral(" (*") + kExportExtension + QStringLiteral(")|*") +
           kExportExtension + QStringLiteral("||");
}

}  // namespace

QString ReplaceExtension(const QString& chosen, const QString& extension)
{
    // Whatever extension was typed goes (with its point); so does one final point.
    QString path = chosen;
    const qsizetype point = path.lastIndexOf(u'.');
    // Only a point after the last '/' counts. "/a/b.c/report" with ".csv" gives
    // "/a/b.c/report.csv", and "name." gives "name.csv".
    if (point >= 0 && point > path.lastIndexOf(u'/'))
        path.truncate(point);
    return path + extension;
}

// The enabled states of the buttons decide the menu. FileNew follows button 1008, and print
// follows button 1009 outside the editors. Save As in the account needs rows and a disabled close
// button. A protected configuration disables print settings, import and export. Nothing is
// returned for other commands.
std::optional<bool> CValuxaView::IsCommandEnabled(int command) const
{
    const bool callLists = IsCallListMode() || m_mode == kStatisticsMode;
    const bool editors = m_mode == kRulesMode || m_mode == kPrefixesMode || m_mode == kTariffsMode;
    switch (command) {
    case kFileNewCommand:
        return editors && m_buttons[2]->isEnabled();
    case kFileOpenCommand:
        return m_mode == kAccountMode;
    case kFileSaveAsCommand:
        // An account shown that cannot be closed (closed, or opened from its file) can be copied.
        return ((m_mode == kHistoryMode || m_mode == kStatisticsMode || m_mode == kLineHistoryMode) &&
                m_buttons[3]->isEnabled()) ||
               (m_mode == kAccountMode && m_list->RowCount() > 0 && !m_buttons[4]->isEnabled());
    case kFilePrintCommand:
    case kFilePrintPreviewCommand:
        return editors || (callLists && m_buttons[3]->isEnabled());
    case kViewAccountCommand:
        return true;
    case kPrintSettingsCommand:
    case kImportCommand:
    case kExportCommand:
        return !IsProtected();
    default:
        return std::nullopt;
    }
}

void CValuxaView::OnFileNew()
{
    // "New" runs each editing mode's add button: 1007 in rules, 1008 in prefixes and tariffs. In
    // other modes it does nothing.
    if (m_mode == kRulesMode)
        OnAddCloneOrDeleteItem();
    else if (m_mode == kPrefixesMode || m_mode == kTariffsMode)
        OnCompute();
}

void CValuxaView::OnFileOpen()
{
    if (m_mode != kAccountMode)
        return;
    CClosedAccountsDlg dialog(GetSharedFolder(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenPath().isEmpty())
        return;
    // Read whole before anything is shown: a file that cannot be read leaves the list as it was.
    const std::optional<ClosedAccountList> account = ReadClosedAccountFile(dialog.ChosenPath());
    if (!account) {
        QMessageBox::critical(this, LoadResString(kProgramNameString), LoadResString(kClosedAccountUnreadableString));
        return;
    }
    // The columns come from the file's headings, not from the account mode's own columns.
    m_list->Clear();
    m_list->ShowReport(true, false);
    for (const QString& heading : account->headings)
        m_list->AddColumn(heading, 0, false);
    for (const QStringList& row : account->rows)
        m_list->AddRow(row, m_list->RowCount());
    m_list->FitColumns();
    m_title->setText(account->title);
    // Shown for a copy and for printing; its calls are billed already, so it cannot be closed again.
    m_buttons[3]->setEnabled(!account->rows.isEmpty());
    m_buttons[4]->setEnabled(false);
}

void CValuxaView::OnViewAccount()
{
    // In account mode, the mode is unchanged, so this only runs the account's fill step again on
    // the remembered selection.
    SetViewMode(kAccountMode, m_accountExtension, m_accountPbx);
}

bool CValuxaView::ChooseFileName(const QString& filter, bool save, QString& path, int& filterIndex)
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(FileDialogFilter(filter));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !save);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().constFirst();
    // The chosen filter's position among the dialog's filters, or 0 when it is not found.
    // Overwrite is confirmed only when saving.
    filterIndex = std::max<int>(0, static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())));
    return true;
}

void CValuxaView::OnFileSaveAs()
{
    QString chosen;
    int filterIndex = 0;
    if (!ChooseFileName(LoadResString(kSaveFilterString), true, chosen, filterIndex))
        return;
    // Any filter but the first writes CSV, and the typed extension is replaced to match the
    // format.
    const bool csv = filterIndex != 0;
    const QString path = ReplaceExtension(chosen, csv ? kCsvExtension : kTextExtension);
    if (!ExportListToTextFile(*m_list->Model(), m_title->text(), path, csv))
        QMessageBox::critical(this, LoadResString(kProgramNameString), LoadResString(kSaveFailedString));
}

void CValuxaView::OnPrintSettings()
{
    CPrintSettingsDlg dialog(m_configuration.printSettings, PrintSettingsForm::Rating(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The accepted record replaces the settings in memory. It is stored in the shared file only
    // when one was set.
    m_configuration.printSettings = dialog.Record();
    if (m_configurationFile)
        StoreSharedPrintSettings(*m_configurationFile, m_configuration, this);
}

void CValuxaView::OnExportConfiguration()
{
    QString chosen;
    int filterIndex = 0;
    if (!ChooseFileName(ExportFilter(), true, chosen, filterIndex))
        return;
    const QString path = ReplaceExtension(chosen, kExportExtension);
    if (SaveRatingConfiguration(path, kExportFileTag, m_configuration) != RatingFileResult::Ok)
        QMessageBox::critical(this, LoadResString(kProgramNameString), LoadResString(kSaveFailedString));
}

void CValuxaView::OnImportConfiguration()
{
    QString chosen;
    int filterIndex = 0;
    if (!ChooseFileName(ExportFilter(), false, chosen, filterIndex))
        return;
    // The extension is forced here too, so choosing "x.dat" reads "x.epc".
    const QString path = ReplaceExtension(chosen, kExportExtension);
    // Read into a copy: a refused file leaves the configuration in memory, and so the file written at
    // exit, as it was.
    RatingConfiguration imported;
    // A file carrying either the older or the current export tag is accepted.
    if (LoadRatingConfiguration(path, kExportFileOlderTag, kExportFileTag, imported) != RatingFileResult::Ok) {
        QMessageBox::critical(this, LoadResString(kProgramNameString), LoadResString(kImportFailedString));
        return;
    }
    // The import replaces the whole configuration in memory. Exit is then posted to the main
    // window.
    m_configuration = imported;
    QMessageBox::information(this, LoadResString(kProgramNameString), LoadResString(kImportDoneString));
    PostToFrame(kAppExitCommand);
}
