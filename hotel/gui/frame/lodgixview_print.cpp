// CLodgixView: printing (the print steps of the preview, the queue of documents, the print options), the
// reopening of issued documents, the front desk's list and statistics windows and the group booking.
#include "lodgixview.h"

#include "clientservicesdlg.h"
#include "documentfiles.h"
#include "frontdesklistdlg.h"
#include "groupbookingcommand.h"
#include "lodgixmessagebox.h"
#include "lodgixprinting.h"
#include "lodgixstate.h"
#include "messageeditdlg.h"
#include "printpreview.h"
#include "printsettingsdlg.h"
#include "roomdaystatus.h"
#include "sortlistctrl.h"
#include "settingsfile.h"
#include "staydocumentchoice.h"
#include "statisticsdlg.h"

using namespace lodgix;

namespace {

// Command ids handled or enabled below.
constexpr int kOpenDocumentCommand = 32794;
constexpr int kPrintOptionsCommand = 32796;
constexpr int kCheckInListCommand = 32798;
constexpr int kCheckOutListCommand = 32800;
constexpr int kNewPoliceFormCommand = 32801;
constexpr int kPoliceFormListCommand = 32802;
constexpr int kBookingListCommand = 32808;
constexpr int kGroupBookingCommand = 32811;
constexpr int kStatisticsCommand = 32812;
constexpr int kPrintPreviewCommand = 57609;
constexpr int kPrintSetupCommand = 57606;
constexpr unsigned kSaveFailedString = 2146;  // "Errore nel salvataggio dei dati.\nRiprovare in seguito"

}  // namespace

// Must run before DeskLinks and the list windows are used, since they read m_printing's request.
// The printer object reloads settings through the first callback and asks for a preview by posting
// the preview command.
void CLodgixView::RegisterPrintCommands()
{
    m_printing = std::make_unique<CLodgixPrinting>(
        m_state.printSettings, m_state.dataFolder,
        [this] { LoadSettings(m_state.settingsFile, m_state.printSettings, m_state.hotelSettings); },
        [this] { PostCommand(kPrintPreviewCommand); });
    OnCommand(kPrintPreviewCommand, [this] { OnPrintPreview(); });
    OnCommand(kPrintSetupCommand, [this] { ShowPrinterSetup(*m_printing, this); });
    OnCommand(kPrintOptionsCommand, [this] { OnPrintOptions(); });
    OnCommand(kOpenDocumentCommand, [this] { OnOpenDocument(); });
    // Enabled only on a checked-out day of a selected room, the days with issued documents.
    OnUpdateCommand(kOpenDocumentCommand, [this] {
        return m_selectedRoom != 0 && SelectedStatus().kind == kRoomCheckedOut;
    });
    // The first message argument is the list row; the second is ignored.
    OnMessage(kPrintListedStayMessage, [this](std::uint64_t row, std::int64_t) { OnPrintListedStay(row); });

    const std::pair<int, CFrontDeskListDlg::Mode> lists[] = {
        {kCheckInListCommand, CFrontDeskListDlg::kCheckInList},
        {kCheckOutListCommand, CFrontDeskListDlg::kCheckOutList},
        {kNewPoliceFormCommand, CFrontDeskListDlg::kNewPoliceForm},
        {kPoliceFormListCommand, CFrontDeskListDlg::kPoliceFormList},
        {kBookingListCommand, CFrontDeskListDlg::kBookingList},
    };
    // The init-capture copies mode into the lambda, because a structured binding cannot be
    // captured directly before C++20.
    for (const auto& [command, mode] : lists)
        OnCommand(command, [this, mode = mode] { OpenListWindow(mode); });
    // Like the list windows, statistics open only while no modeless window is open.
    OnCommand(kStatisticsCommand, [this] {
        if (!WindowSlots().AnyOpen())
            WindowSlots().Open(ModelessWindowSlots::kStatistics,
                               std::make_unique<CStatisticsDlg>(m_state, DeskLinks(), this));
    });
    OnCommand(kGroupBookingCommand, [this] {
        // The planning is refreshed only when RunGroupBooking reports success; ReloadRooms is
        // passed to it as a callback.
        if (RunGroupBooking(this, m_state, [this] { ReloadRooms(); }))
            RefreshPlanning();
    });
}

// Gives desk windows pointers to the view's target, the shared print request and the export list;
// m_printing must already exist.
DeskWindowLinks CLodgixView::DeskLinks()
{
    DeskWindowLinks links;
    links.owner = &m_target;
    links.print = &m_printing->Request();
    links.exportList = m_exportList;
    return links;
}

// Opens nothing while another modeless window is open, so only one can be open at a time.
void CLodgixView::OpenListWindow(int mode)
{
    if (WindowSlots().AnyOpen())
        return;
    // The next police form number is read from the data folder each time a list window opens.
    const int number = NextPoliceFormNumber(m_state.dataFolder);
    auto window = std::make_unique<CFrontDeskListDlg>(m_state, DeskLinks(), static_cast<CFrontDeskListDlg::Mode>(mode),
                                                      number, this);
    // Lets the list window ask for a message; from and text are filled only when the dialog is
    // accepted, and cancelling returns false.
    window->SetMessageEditor([](QWidget* parent, QString& from, QString& text) {
        CMessageEditDlg dialog(parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        from = dialog.From();
        text = dialog.Text();
        return true;
    });
    WindowSlots().Open(ModelessWindowSlots::kList, std::move(window));
}

void CLodgixView::OnPrintPreview()
{
    // A list prints only while its window is open: a request left by a window since closed prints nothing.
    PrintRequest& request = m_printing->Request();
    auto listWindow = qobject_cast<CFrontDeskListDlg*>(WindowSlots().At(ModelessWindowSlots::kList));
    auto statistics = qobject_cast<CStatisticsDlg*>(WindowSlots().At(ModelessWindowSlots::kStatistics));
    const QTreeWidget* list = request.list;
    auto services = qobject_cast<CClientServicesDlg*>(WindowSlots().At(ModelessWindowSlots::kClientServices));
    // A list counts as open only if it is the very widget of the open list window, statistics
    // window or client services tickets.
    const bool listOpen = (listWindow && list == &listWindow->List()) || (statistics && list == &statistics->List()) ||
                          (services && list == &services->TicketList());
    // Document requests keep their list pointer whatever is open.
    if (request.kind != kPrintDocument && !listOpen)
        request.list = nullptr;
    if (request.kind == kPrintPoliceForm)
        request.policeForm = listWindow ? listWindow->ShownForm() : std::nullopt;
    ShowPrintPreview(*m_printing, this);
}

void CLodgixView::OnPrintOptions()
{
    CPrintSettingsDlg dialog(m_state.printSettings, PrintSettingsForm::Hotel(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept only once the settings file holds it: a change that cannot be written does not look saved.
    if (!SaveSettings(m_state.settingsFile, dialog.Record(), m_state.hotelSettings)) {
        LodgixMessageBox(this, kSaveFailedString, QMessageBox::Critical);
        return;
    }
    // Assigned only after a successful save, so a failure leaves the previous settings in use.
    m_state.printSettings = dialog.Record();
}

// Offers the documents of the stays closed on the selected day in the selected room; printing
// happens only if one is chosen.
void CLodgixView::OnOpenDocument()
{
    std::vector<CheckInRecord> stays;
    LoadCheckIns(SelectedDate(), SelectedDate(), stays, m_selectedRoom);
    if (const std::optional<QString> file = ChooseStayDocument(this, StayDocumentRows(stays)))
        m_printing->PrintDocument(*file);
}

void CLodgixView::OnPrintListedStay(std::uint64_t row)
{
    auto listWindow = qobject_cast<CFrontDeskListDlg*>(WindowSlots().At(ModelessWindowSlots::kList));
    // A row with no list window open, or past the end of its stays, is ignored.
    if (!listWindow || row >= listWindow->Stays().size())
        return;
    if (const std::optional<QString> file = ChooseStayDocument(this, StayDocumentRows({listWindow->Stays()[row]})))
        m_printing->PrintDocument(*file);
}
