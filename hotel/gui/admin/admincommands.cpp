#include "admincommands.h"

#include "adminstrings.h"
#include "configlistdlg.h"
#include "engineerrorcode.h"
#include "folders.h"
#include "hotelconfigdlg.h"
#include "hotelsettingsdlg.h"
#include "lodgixmessagebox.h"
#include "lodgixstate.h"
#include "logindlg.h"
#include "messagetarget.h"
#include "oledatetext.h"
#include "operatorlogin.h"
#include "otherworkstationnotice.h"
#include "settingsfile.h"
#include "stringtable.h"

#include <QProcess>

#include <algorithm>
#include <optional>

namespace lodgix {

namespace {

constexpr unsigned kLoginFailedString = 2052;
const QString kAccessProgram = QStringLiteral("Varcosec/Varcosec");
// The token the access-control program expects on its command line.
const QString kAccessToken = QStringLiteral("TamborKelpVista");

}  // namespace

AdminCommands::AdminCommands(LodgixState& state, QWidget* parent, Hooks hooks)
    : m_state(state), m_parent(parent), m_hooks(std::move(hooks))
{
    if (!m_hooks.startDetached) {
        m_hooks.startDetached = [](const QString& program, const QStringList& arguments) {
            QProcess::startDetached(program, arguments);
        };
    }
}

bool AdminCommands::IsAdministrator() const
{
    return m_state.currentOperator.administrator;
}

bool AdminCommands::CanAddRoom() const
{
    return IsAdministrator() && m_state.roomCount < m_state.extensions.RoomLimit();
}

bool AdminCommands::CanChangeRoom() const
{
    return IsAdministrator() && SelectedRoomIndex() >= 0;
}

int AdminCommands::SelectedRoomIndex() const
{
    const int id = m_hooks.selectedRoomId ? m_hooks.selectedRoomId() : 0;
    if (id == 0)
        return -1;
    const auto found = std::find_if(m_state.rooms.begin(), m_state.rooms.end(),
                                    [id](const RoomRecord& room) { return room.id == id; });
    return found == m_state.rooms.end() ? -1 : static_cast<int>(found - m_state.rooms.begin());
}

bool AdminCommands::RunWizard(int roomCount, int page)
{
    // The wizard opens on the hotel and its rooms as stored now, prices included: another workstation may
    // have changed them since this one started.
    HotelRecord hotel;
    int storedCount = 0;
    std::vector<RoomRecord> rooms;
    int read = m_state.database->LoadHotel(hotel, storedCount, m_state.hotelId);
    if (read == kNoError)
        read = m_state.database->LoadRooms(m_state.hotelId, rooms);
    if (read != kNoError) {
        LodgixMessageBox(m_parent, kEngineErrorTextBase + static_cast<unsigned>(read), QMessageBox::Critical);
        return false;
    }
    // Its pages follow the stored rooms: a new room after the last, a room picked in the planner by its id.
    const auto stored = static_cast<int>(rooms.size());
    const bool adding = roomCount > m_state.roomCount;
    int shownPage = adding ? stored + 1 : page;
    // Rooms another workstation added may have taken the last free extension.
    if (adding && stored >= m_state.extensions.RoomLimit()) {
        ReportOtherWorkstationChange(m_parent, CHotelDatabase::kRecordChanged);
        ReloadRooms();
        return false;
    }
    if (!adding && page > 0) {
        const int id = m_state.rooms[static_cast<std::size_t>(page - 1)].id;
        const auto found = std::find_if(rooms.begin(), rooms.end(), [id](const RoomRecord& room) { return room.id == id; });
        if (found == rooms.end()) {
            ReportOtherWorkstationChange(m_parent, CHotelDatabase::kRecordRemoved);
            ReloadRooms();
            return false;
        }
        shownPage = static_cast<int>(found - rooms.begin()) + 1;
    }
    CHotelConfigDlg wizard(*m_state.database, m_parent);
    wizard.SetHotelId(m_state.hotelId);
    wizard.SetRoomCount(adding ? stored + 1 : stored);
    wizard.SetHotel(hotel, storedCount);
    wizard.SetRooms(rooms);
    wizard.SetPage(shownPage);
    if (wizard.exec() != QDialog::Accepted)
        return false;
    m_state.hotel = wizard.Hotel();
    m_state.hotelRoomCount = wizard.StoredRoomCount();
    m_state.roomCount = wizard.RoomCount();
    m_state.rooms = wizard.Rooms();
    return true;
}

void AdminCommands::ReloadRooms()
{
    // Always taken again: the wizard may have left its own copy of the rooms in the state.
    if (const int result = m_state.ReadRooms(true); result != kNoError) {
        // The planner goes on with the rooms it had; the clerk knows they may be out of date.
        LodgixMessageBox(m_parent, kEngineErrorTextBase + static_cast<unsigned>(result), QMessageBox::Critical);
        m_state.extensions.LoadExtensionStates(*m_state.database, m_state.hotelId, m_state.rooms, m_state.roomCount);
        if (m_state.reminder)
            m_state.reminder->SetRooms(m_state.rooms);
    }
    if (m_hooks.refreshPlanning)
        m_hooks.refreshPlanning();
}

void AdminCommands::EditHotel()
{
    if (RunWizard(m_state.roomCount, 0) && m_hooks.hotelChanged)
        m_hooks.hotelChanged();
}

void AdminCommands::NewRoom()
{
    if (!CanAddRoom())
        return;
    if (RunWizard(m_state.roomCount + 1, m_state.roomCount + 1))
        ReloadRooms();
}

void AdminCommands::EditRoom()
{
    const int index = SelectedRoomIndex();
    if (index < 0)
        return;
    if (RunWizard(m_state.roomCount, index + 1))
        ReloadRooms();
}

void AdminCommands::DeleteRoom()
{
    const int index = SelectedRoomIndex();
    if (index < 0)
        return;
    const RoomRecord room = m_state.rooms[static_cast<std::size_t>(index)];
    std::vector<CheckInRecord> stays;
    // Stays that cannot be read may be open ones: the room stays.
    if (const int result = m_state.database->LoadCheckIns(m_state.hotelId, room.id, stays); result != kNoError) {
        LodgixMessageBox(m_parent, kEngineErrorTextBase + static_cast<unsigned>(result), QMessageBox::Critical);
        return;
    }
    if (std::any_of(stays.begin(), stays.end(), [&](const CheckInRecord& stay) { return stay.roomId == room.id; })) {
        LodgixMessageBox(m_parent, kOpenStayString, QMessageBox::Critical);
        return;
    }
    // A booking ahead would vanish with its room from every desk: the clerk is told which, to move or
    // cancel them first.
    const OleDate now = m_hooks.now ? m_hooks.now() : OleDate::Now();
    std::vector<BookingRecord> ahead;
    if (const int result = m_state.database->LoadBookingsAhead(m_state.hotelId, room.id, now, ahead);
        result != kNoError) {
        LodgixMessageBox(m_parent, kEngineErrorTextBase + static_cast<unsigned>(result), QMessageBox::Critical);
        return;
    }
    if (!ahead.empty()) {
        ShowBookingsAhead(ahead);
        return;
    }
    const QString question = LoadResString(kDeleteRoomQuestionString) + QStringLiteral(" '") + room.label +
                             QStringLiteral("' ?");
    if (LodgixMessageBox(m_parent, question, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    // The looks above answer before the question; the deletion looks again where no check-in or booking can
    // slip in.
    if (const int result = m_state.database->DeleteRoom(m_state.hotelId, room, now, &ahead); result != kNoError) {
        const bool occupied = result == CHotelDatabase::kRoomHasOpenStay;
        if (result == CHotelDatabase::kRoomHasBookings)
            ShowBookingsAhead(ahead);
        else
            LodgixMessageBox(m_parent, occupied ? kOpenStayString : kSaveFailedString, QMessageBox::Critical);
        if ((occupied || result == CHotelDatabase::kRoomHasBookings) && m_hooks.refreshPlanning)
            m_hooks.refreshPlanning();  // the planner shows the stay or booking stored meanwhile
        return;
    }
    ReloadRooms();
}

void AdminCommands::ShowBookingsAhead(const std::vector<BookingRecord>& bookings)
{
    const QLocale locale;
    QStringList lines;
    for (const BookingRecord& booking : bookings)
        lines << QStringLiteral("%1: %2 - %3")
                     .arg(booking.clientName, FormatOleDate(booking.startDate, locale),
                          FormatOleDate(booking.endDate, locale));
    LodgixMessageBox(m_parent, LoadResString(kRoomBookedString).arg(lines.join(u'\n')), QMessageBox::Critical);
}

void AdminCommands::ShowList(int mode)
{
    CConfigListDlg dialog(mode, *m_state.database, m_parent);
    dialog.exec();
}

void AdminCommands::OperatorList()
{
    ShowList(m_state.currentOperator.id);
}

void AdminCommands::RoomFeatureList() { ShowList(CConfigListDlg::kFeatures); }
void AdminCommands::ClientServiceList() { ShowList(CConfigListDlg::kClientServices); }
void AdminCommands::OptionalServiceList() { ShowList(CConfigListDlg::kOptionalServices); }
void AdminCommands::CommonAreaList() { ShowList(CConfigListDlg::kCommonAreas); }

void AdminCommands::ChangeOperator()
{
    for (;;) {
        CLoginDlg login(HotelLoginTexts(), m_parent);
        if (login.exec() != QDialog::Accepted) {
            // The login's exit button ends the program: nobody is at the desk.
            if (MessageTarget* frame = m_hooks.mainWindow ? m_hooks.mainWindow() : nullptr)
                frame->Post(WM_COMMAND, kExitCommand, 0);
            return;
        }
        bool administrator = false;
        int id = 0;
        if (m_state.database->CheckOperatorLogin(login.UserName(), login.Password(), administrator, id)) {
            m_state.currentOperator = {login.UserName(), administrator, id};
            if (m_hooks.operatorChanged)
                m_hooks.operatorChanged();
            return;
        }
        LodgixMessageBox(m_parent, kLoginFailedString, QMessageBox::Critical);
    }
}

void AdminCommands::ChangePassword()
{
    ChangeOperatorPassword(*m_state.database, m_state.currentOperator, m_parent);
}

void AdminCommands::HotelSettings()
{
    // The periods as stored now: another workstation may have changed them since start-up. When none are
    // stored the dialog shows the calendar the program works with, and storing it inserts the row.
    SeasonTable stored;
    const int read = m_state.database->LoadHotelPeriods(m_state.hotelId, stored);
    if (read != kNoError && read != kDbRecordSelection) {
        LodgixMessageBox(m_parent, kEngineErrorTextBase + static_cast<unsigned>(read), QMessageBox::Critical);
        return;
    }
    const std::optional<SeasonTable> asRead = read == kNoError ? std::optional<SeasonTable>(stored) : std::nullopt;
    const SeasonTable shown = asRead.value_or(m_state.seasons);
    CHotelSettingsDlg dialog(m_state.hotelSettings, shown, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both stores or neither: the periods go first (the database can take them back), then the file.
    const int written = m_state.database->SaveHotelPeriodsIfUnchanged(m_state.hotelId, asRead, dialog.Seasons());
    bool saved = written == kNoError;
    int restored = kNoError;
    if (saved && !SaveSettings(m_state.settingsFile, m_state.printSettings, dialog.Settings())) {
        // Taken back only while the stored periods are still the ones this desk wrote.
        restored = m_state.database->SaveHotelPeriodsIfUnchanged(m_state.hotelId, dialog.Seasons(), shown);
        saved = false;
    }
    if (ReportOtherWorkstationChange(m_parent, written)) {
        ReloadSeasons();
        return;
    }
    if (!saved) {
        LodgixMessageBox(m_parent, kSaveFailedString, QMessageBox::Critical);
        // Periods another workstation stored over this desk's are kept and taken up; else, when the database
        // kept the new periods while the file kept the old settings, the clerk is told so.
        if (ReportOtherWorkstationChange(m_parent, restored))
            ReloadSeasons();
        else if (restored != kNoError)
            LodgixMessageBox(m_parent, kEngineErrorTextBase + static_cast<unsigned>(restored), QMessageBox::Critical);
        return;
    }
    m_state.hotelSettings = dialog.Settings();
    m_state.seasons = dialog.Seasons();
    if (m_state.reminder)
        m_state.reminder->SetDayChangeHour(m_state.hotelSettings.latestCheckOutHour);
    if (m_hooks.refreshPlanning)
        m_hooks.refreshPlanning();
}

void AdminCommands::ReloadSeasons()
{
    SeasonTable stored;
    if (m_state.database->LoadHotelPeriods(m_state.hotelId, stored) == kNoError)
        m_state.seasons = stored;
}

void AdminCommands::AccessManager()
{
    // Whether it started is not looked at: the program has its own windows to tell.
    m_hooks.startDetached(GetSuiteFolder() + kAccessProgram, {kAccessToken});
}

}  // namespace lodgix
