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
// The room's telephone (its PBX or extension) was changed at another workstation while the dialog was open.
constexpr unsigned kRoomPhoneChangedString = 60109;

// The room's place in the room table now, found by its id: a refresh of the planner (the reminder, another
// command) replaces the table while a dialog is open, and a place taken before it may then be another room's.
int RoomPlace(const LodgixState& state, int roomId)
{
    const quint16 index = FindRoomIndex(roomId, state.rooms);
    return index == kNoRoom ? -1 : index;
}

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
    // The room is held by its id: its place in the table is looked up again after the dialog.
    const int roomId = m_host.SelectedRoom();
    const int index = SwitchableRoom(m_state, roomId);
    if (index < 0)
        return;
    const RoomRecord room = m_state.rooms[static_cast<std::size_t>(index)];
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
    // Deleted at another workstation meanwhile (whether or not this planner was read again since): nothing
    // is set. Still there with another telephone: the wake-up read was another extension's.
    if (RoomPlace(m_state, roomId) < 0) {
        ShowRoomDeleted(CHotelDatabase::kRoomDeleted);
        return;
    }
    if (RoomDeletedMeanwhile(roomId))
        return;
    const int now = SwitchableRoom(m_state, roomId);
    const RoomRecord* current = now < 0 ? nullptr : &m_state.rooms[static_cast<std::size_t>(now)];
    if (!current || current->pbx != room.pbx || current->extension != room.extension) {
        Stop(kRoomPhoneChangedString);
        m_host.ReloadRooms();
        return;
    }
    // The catalog is asked too, in the change's transaction: this desk's table may not have been read again
    // since another workstation moved the room's telephone.
    const int result = SendWakeUp(*m_state.engine, *m_state.database, m_state.extensions, now, asRead, wakeUp);
    TellWakeUp(m_host.Window(), result);
    if (result == kExtensionRoomPhoneChanged) {
        m_host.ReloadRooms();
        return;
    }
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
    if (FirstFreeCardSlot(stay) < 0 || RoomPlace(m_state, stay.roomId) < 0) {
        Stop(kNoCardSlotString);
        return;
    }
    CAccessCardDlg dialog(stay, *m_state.database, m_host.Window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The card names the stay's room as the table holds it now, found by its id.
    const int index = RoomPlace(m_state, stay.roomId);
    if (index < 0) {
        ShowRoomDeleted(CHotelDatabase::kRoomDeleted);
        return;
    }
    const HotelSettings& settings = m_state.hotelSettings;
    CItcRecordBuilder builder(settings.keyCardServer, settings.keyCardSystemId);
    if (!ComposeAccessCard(builder, m_state.rooms[static_cast<std::size_t>(index)].label, dialog.GuestName(), dialog.ZoneCodes(), stay)) {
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
