// CDeskCommands: the wake-up call of the selected room and the access cards of its stay.
#include "deskcommands.h"

#include "accesscard.h"
#include "accesscarddlg.h"
#include "engineerrorcode.h"
#include "extensionswitches.h"
#include "lodgixmessagebox.h"
#include "lodgixstate.h"
#include "wakeupdlg.h"

namespace lodgix {
namespace {

constexpr unsigned kNoCardSlotString = 1249;
constexpr unsigned kCardFailedString = 1251;
constexpr unsigned kWakeUpFailedString = 2243;
constexpr unsigned kSaveFailedString = 2146;
// A stay that is no longer as the command read it: changed, or checked out or deleted, at another
// workstation meanwhile.
constexpr unsigned kStayChangedString = 60103;
constexpr unsigned kStayGoneString = 60104;

}  // namespace

bool CDeskCommands::CanWakeUp() const
{
    return m_host.SelectedRoom() != 0 && SwitchableRoom(m_state, m_host.SelectedRoom()) >= 0;
}

bool CDeskCommands::CanCreateCard() const
{
    return m_host.SelectedRoom() != 0 && Selected().kind == kRoomOccupied && m_state.hotelSettings.KeyCardCheckInOn();
}

void CDeskCommands::WakeUp()
{
    const int index = SwitchableRoom(m_state, m_host.SelectedRoom());
    if (index < 0)
        return;
    // The dialog opens on the wake-up as stored now: another workstation may have set or cleared it since
    // this one started, and OK with nothing changed must leave it so.
    StoredWakeUp asRead;
    if (const int read = ReadRoomWakeUp(*m_state.database, m_state.extensions, index, asRead); read != kNoError) {
        Stop(read == kNoExtensionData ? kWakeUpFailedString : kEngineErrorTextBase + static_cast<unsigned>(read));
        return;
    }
    QByteArray wakeUp = asRead.record;
    CWakeUpDlg dialog(0, wakeUp, m_host.Window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    TellWakeUp(m_host.Window(),
               SendWakeUp(*m_state.engine, *m_state.database, m_state.extensions, index, asRead, wakeUp));
    m_host.RefreshPlanning();
}

void CDeskCommands::CreateCard()
{
    const DeskDay day = Selected();
    if (!CanCreateCard())
        return;
    // The card goes into the stay as stored now, so that its rewrite keeps what changed since the planner
    // was read; a stay closed meanwhile takes no card.
    CheckInRecord read;
    if (!LoadOpenStay(day.stay.checkInId, read))
        return;
    CheckInRecord stay = read;
    const quint16 index = FindRoomIndex(stay.roomId, m_state.rooms);
    if (FirstFreeCardSlot(stay) < 0 || index == kNoRoom) {
        Stop(kNoCardSlotString);
        return;
    }
    CAccessCardDlg dialog(stay, *m_state.database, m_host.Window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const HotelSettings& settings = m_state.hotelSettings;
    CItcRecordBuilder builder(settings.keyCardServer, settings.keyCardSystemId);
    if (!ComposeAccessCard(builder, m_state.rooms[index].label, dialog.GuestName(), dialog.ZoneCodes(), stay)) {
        Stop(kCardFailedString);
        return;
    }
    // The stay is written whole: only while nobody changed it during the dialog (a card or a note stored at
    // another workstation would be lost). A code the stay does not keep is no card of the stay: the clerk is
    // told, and the planner shows what is stored.
    if (const int result = m_state.database->UpdateReadCheckIn(m_state.hotelId, read, stay); result != kNoError) {
        const bool gone = result == kDbRecordSelection || result == CHotelDatabase::kRecordRemoved;
        if (result == CHotelDatabase::kRecordChanged)
            Stop(kStayChangedString);
        else
            Stop(gone ? kStayGoneString : kSaveFailedString);
        if (result == CHotelDatabase::kRecordChanged || gone)
            m_host.RefreshPlanning();
        return;
    }
    m_host.RefreshPlanning();
}

}  // namespace lodgix
