// CDeskCommands: check-in of a room, singly or by group, its change and its deletion.
#include "deskcommands.h"

#include "checkindlg.h"
#include "engineerrorcode.h"
#include "extensionswitches.h"
#include "groupconfirmdlg.h"
#include "hotelcolumns.h"
#include "itcrecordbuilder.h"
#include "lodgixmessagebox.h"
#include "lodgixstate.h"
#include "roomserviceoptions.h"
#include "stringtable.h"

namespace lodgix {
namespace {

constexpr unsigned kCheckInTakenString = 2192;
constexpr unsigned kSaveFailedString = 2146;
constexpr unsigned kConfirmDeleteString = 2119;
constexpr unsigned kBookingOfGroupString = 2283;   // "La prenotazione appartiene al gruppo"
constexpr unsigned kGroupCheckInString = 2285;     // "Effettuare il check in di gruppo"
constexpr unsigned kDeleteCardsString = 1253;
constexpr unsigned kCardCheckOutFailedString = 1254;
constexpr unsigned kDisableCallsString = 2244;
// A stay that is no longer as the command read it: changed, or checked out or deleted, at another
// workstation meanwhile.
constexpr unsigned kStayChangedString = 60103;
constexpr unsigned kStayGoneString = 60104;
// The room's telephone (its PBX or extension) was changed at another workstation meanwhile.
constexpr unsigned kRoomPhoneChangedString = 60109;
// The connection was lost during the check-in's save, and whether it was stored could not be read back.
constexpr unsigned kCheckInUnknownString = 60137;
// The room of a stay that ends was deleted at another workstation while a question was open: its telephone
// is left as it is.
constexpr unsigned kRoomGoneNotSwitchedString = 60126;
// A stay's end followed the room's telephone as other workstations kept moving it, and gave up.
constexpr unsigned kPhoneKeptMovingString = 60161;

QString Quoted(const QString& text) { return QStringLiteral(" '") + text + QStringLiteral("'"); }

}  // namespace

bool CDeskCommands::CanCheckInNew() const
{
    if (m_host.SelectedRoom() == 0)
        return false;
    const int kind = Selected().kind;
    const OleDate day = m_host.SelectedDate();
    return (kind == kRoomFree || kind == kRoomBooked || kind == kRoomCheckedOut) &&
           (day == Today() || day == Today().AddDays(-1));
}

bool CDeskCommands::CanEditCheckIn() const { return m_host.SelectedRoom() != 0 && Selected().kind == kRoomOccupied; }

int SwitchableRoom(const LodgixState& state, int roomId)
{
    const quint16 index = FindRoomIndex(roomId, state.rooms);
    if (index == kNoRoom || !state.engine || !state.extensions.RoomAt(index).valid)
        return -1;
    return index;
}

namespace {

// The strings that tell the clerk how a change sent to the PBX and stored in the catalog ended.
struct PbxChangeTexts {
    unsigned changedElsewhere;
    unsigned notStored;
    unsigned onlyOnPbx;
    unsigned unknownOnPbx;
    unsigned owedToPbx;  // stored, and given to the PBX when it answers again
    unsigned refused;  // the PBX did not take it: nothing changed
};

void TellPbxChange(QWidget* window, int result, const PbxChangeTexts& texts)
{
    switch (result) {
    case kNoError: break;
    case kExtensionChangedElsewhere: LodgixMessageBox(window, texts.changedElsewhere, QMessageBox::Critical); break;
    case kExtensionNotStored: LodgixMessageBox(window, texts.notStored, QMessageBox::Critical); break;
    case kExtensionOnlyOnPbx: LodgixMessageBox(window, texts.onlyOnPbx, QMessageBox::Critical); break;
    case kExtensionUnknownOnPbx: LodgixMessageBox(window, texts.unknownOnPbx, QMessageBox::Critical); break;
    case kExtensionOwedToPbx: LodgixMessageBox(window, texts.owedToPbx, QMessageBox::Warning); break;
    case kExtensionRoomPhoneChanged: LodgixMessageBox(window, kRoomPhoneChangedString, QMessageBox::Critical); break;
    default: LodgixMessageBox(window, PbxRefusalText(texts.refused, result), QMessageBox::Critical); break;
    }
}

}  // namespace

void TellOutsideCalls(QWidget* window, int result)
{
    TellPbxChange(window, result,
                  {.changedElsewhere = 60463, .notStored = 60464, .onlyOnPbx = 60465, .unknownOnPbx = 60467,
                   .owedToPbx = 60481, .refused = 60466});
}

void TellWakeUp(QWidget* window, int result)
{
    TellPbxChange(window, result,
                  {.changedElsewhere = 60460, .notStored = 60461, .onlyOnPbx = 60462, .unknownOnPbx = 60468,
                   .owedToPbx = 60482, .refused = 2243});
}

QString PbxRefusalText(unsigned stringId, int result)
{
    QString text = LoadResString(stringId);
    if (result > 0) {
        text += u'\n';
        text += LoadResString(kEngineErrorTextBase + static_cast<unsigned>(result));
    }
    return text;
}

namespace {

// How many times a stay's end follows the room's telephone that other workstations keep moving.
constexpr int kPhoneMoves = 3;

// The room's open stays, which a stay's end requires absent before it switches off the telephone the room
// has: a guest checked in there meanwhile keeps the telephone as that check-in set it.
GuardedRow OpenStays(const LodgixState& state, int roomId)
{
    GuardedRow stays;
    stays.table = HotelTableName(HotelTable::kRoomCheckIn, state.hotelId);
    stays.AddKey(QStringLiteral("RoomID"), roomId);
    stays.condition = QStringLiteral("CheckOutDate IS NULL AND IsVisible = 1");
    return stays;
}

// Outside calls (when asked) and the wake-up of the telephone at this place of the desk's tables switched
// off, each only while the catalog still gives the room that telephone and no guest is in the room. The
// clerk is told of any other result; kExtensionRoomPhoneChanged (nothing set) and kExtensionRoomOccupied
// (the telephone a guest's: rightly left) are given back untold.
int SwitchRoomPhoneOff(LodgixState& state, int index, int roomId, bool callsOff, QWidget* window)
{
    // Rooms not taken from a hotel's stored rooms have no stays to look at (as their telephone, unguarded).
    std::vector<GuardedRow> vacant;
    if (!state.extensions.RoomAt(index).phone.table.isEmpty())
        vacant.push_back(OpenStays(state, roomId));
    if (callsOff) {
        const int result = SwitchOutsideCalls(*state.engine, *state.database, state.extensions, index, false, vacant);
        if (result == kExtensionRoomPhoneChanged || result == kExtensionRoomOccupied)
            return result;
        TellOutsideCalls(window, result);
    }
    // The wake-up as stored now, switched off in its place.
    StoredWakeUp asRead;
    if (ReadRoomWakeUp(*state.database, state.extensions, index, asRead) != kNoError ||
        asRead.record.size() <= kWakeUpModeByte)
        return kNoError;
    asRead.row.absent = vacant;
    QByteArray off = asRead.record;
    off[kWakeUpModeByte] = 0;
    const int result = SendWakeUp(*state.engine, *state.database, state.extensions, index, asRead, off);
    if (result == kExtensionRoomPhoneChanged || result == kExtensionRoomOccupied)
        return result;
    TellWakeUp(window, result);
    return kNoError;
}

}  // namespace

void StopRoomExtension(LodgixState& state, int roomId, const std::function<bool()>& outsideCallsOff, QWidget* window)
{
    if (SwitchableRoom(state, roomId) < 0)
        return;
    const bool callsOff = outsideCallsOff();
    // The room is found again by its id after the question: the planner may have read the rooms again while
    // it was open, and a place taken before may then be another room's.
    if (FindRoomIndex(roomId, state.rooms) == kNoRoom) {
        LodgixMessageBox(window, kRoomGoneNotSwitchedString, QMessageBox::Critical);
        return;
    }
    int index = SwitchableRoom(state, roomId);
    if (index < 0)
        return;
    const ExtensionTables::Room seen = state.extensions.RoomAt(index);
    // The stay has ended and cannot be ended again: a telephone that another workstation moved is followed
    // to the one the room has now, as the catalog gives it.
    bool moved = false;
    for (int attempt = 0;; ++attempt) {
        if (SwitchRoomPhoneOff(state, index, roomId, callsOff, window) != kExtensionRoomPhoneChanged)
            break;
        moved = true;
        state.ReadRooms(true);
        index = SwitchableRoom(state, roomId);
        if (index < 0)
            return;  // deleted or left without a telephone meanwhile: nothing of the room's is left to switch
        if (attempt + 1 == kPhoneMoves) {
            LodgixMessageBox(window,
                             LoadResString(kPhoneKeptMovingString).arg(state.rooms[static_cast<std::size_t>(index)].label),
                             QMessageBox::Warning);
            return;
        }
    }
    if (!moved)
        return;
    // The telephone the guest had until it moved is switched off too where it is now a free room's; another
    // guest's is left as it is.
    for (std::size_t other = 0; other < state.rooms.size(); ++other) {
        const int otherIndex = static_cast<int>(other);
        const ExtensionTables::Room now = state.extensions.RoomAt(otherIndex);
        if (state.rooms[other].id == roomId || !now.valid || now.pbx != seen.pbx || now.extension != seen.extension)
            continue;
        SwitchRoomPhoneOff(state, otherIndex, state.rooms[other].id, callsOff, window);
        break;
    }
}

CDeskCommands::CheckInSave CDeskCommands::SaveCheckIn(CheckInRecord& stay, const OleDate& from, bool enableCalls)
{
    // The stay's own booking counts as free: it is hidden when the stay is stored, in the same
    // transaction, so that a refused check-in leaves it as it was.
    const auto except = stay.bookingId != 0 ? DeskCommandHost::Except::kBooking : DeskCommandHost::Except::kNone;
    std::vector<BookingRecord> removed;
    if (const DeskDay taken = ClearBookings(stay.roomId, from, stay.endDate, except, stay.bookingId, true, removed);
        taken.kind != kRoomFree) {
        Stop(kCheckInTakenString);
        ShowDaysTakenElsewhere(stay.roomId, from, stay.endDate, except, stay.bookingId, true);
        return CheckInSave::kDaysTaken;
    }
    // The moment of the check-in is the moment it is stored, not that of an earlier attempt that failed.
    m_desk.StampCheckIn(stay);
    const int result = m_state.database->InsertCheckInChecked(
        m_state.hotelId, stay, from, PeriodFree(stay.roomId, from, stay.endDate, except, stay.bookingId, true), removed);
    if (ShowRoomDeleted(result))
        return CheckInSave::kRoomDeleted;
    if (result == CHotelDatabase::kDayTaken) {
        Stop(kCheckInTakenString);
        ShowDaysTaken(stay.roomId, from, stay.endDate, except, stay.bookingId, true, removed);
        return CheckInSave::kDaysTaken;
    }
    if (result == CHotelDatabase::kSaveOutcomeUnknown) {
        LodgixMessageBox(m_host.Window(), kCheckInUnknownString, QMessageBox::Warning);
        m_host.RefreshPlanning();
        return CheckInSave::kFailed;
    }
    if (result != kNoError) {
        Stop(kSaveFailedString);
        return CheckInSave::kFailed;
    }
    // A new guest: the word of a wake-up missed for the last one ends (a catalog row: no PBX is asked).
    if (const quint16 index = FindRoomIndex(stay.roomId, m_state.rooms);
        index != kNoRoom && m_state.extensions.RoomAt(index).valid)
        EndRoomMissedWakeUp(*m_state.database, m_state.extensions, index);
    if (enableCalls) {
        if (const int index = SwitchableRoom(m_state, stay.roomId); index >= 0) {
            const int result = SwitchOutsideCalls(*m_state.engine, *m_state.database, m_state.extensions, index, true);
            TellOutsideCalls(m_host.Window(), result);
            if (result == kExtensionRoomPhoneChanged)
                m_host.ReloadRooms();
        }
    }
    return CheckInSave::kStored;
}

void CDeskCommands::CheckInNew()
{
    if (!CanCheckInNew())
        return;
    const int roomId = m_host.SelectedRoom();
    const OleDate day = m_host.SelectedDate();
    const DeskDay status = Selected();
    // This desk's room list was read at its start: a room deleted since takes no stay, and its dialog
    // would have no price to show.
    if (RoomDeletedMeanwhile(roomId))
        return;
    CheckInRecord typed;
    typed.roomId = roomId;
    typed.startDate = day;
    typed.endDate = day;
    if (status.kind == kRoomBooked) {
        typed.bookingId = status.booking.bookingId;
        typed.endDate = status.booking.endDate;
    }

    CHotelDatabase& database = *m_state.database;
    GroupRecord group;
    bool groupCheckIn = false;
    const int bookingGroup = status.kind == kRoomBooked ? status.booking.groupId : 0;
    if (bookingGroup != 0 && database.LoadGroup(bookingGroup, group) == kNoError) {
        const QString question = LoadResString(kBookingOfGroupString) + Quoted(group.name) + u'\n' +
                                 LoadResString(kGroupCheckInString) + u'?';
        if (Ask(question, QMessageBox::Question)) {
            const auto roomDay = [this, day](int id, int& openStayGroup) {
                const DeskDay other = m_host.RoomDay(id, day, nullptr);
                openStayGroup = other.kind == kRoomOccupied ? other.stay.groupId : 0;
                return other.kind;
            };
            CGroupConfirmDlg confirm(CGroupConfirmDlg::kCheckIn, roomId, day, group, m_state.rooms, roomDay, m_host.Window());
            if (confirm.exec() != QDialog::Accepted)
                return;
            groupCheckIn = true;
            typed.groupId = bookingGroup;
        }
    }

    // A save that fails in the database shows the same dialog again, with everything the clerk typed,
    // until the stay is stored, refused for its days, or the dialog is cancelled.
    CCheckInDlg dialog(&typed, m_desk, m_host.Window());
    bool roomTried = false;  // the planner is read again once a room's save was tried
    for (;;) {
        if (dialog.RoomDeleted() || dialog.exec() != QDialog::Accepted) {
            // A room deleted meanwhile is said as its save would say it, and the desk reads its rooms again.
            if (dialog.RoomDeleted())
                ShowRoomDeleted(CHotelDatabase::kRoomDeleted);
            else if (roomTried)
                m_host.RefreshPlanning();
            return;
        }
        CheckInRecord stay = typed;
        stay.userId = m_state.currentOperator.id;
        if (!groupCheckIn) {
            roomTried = true;
            if (SaveSingleCheckIn(stay, dialog.GroupId(), dialog.CityCalls()) != CheckInSave::kFailed)
                break;
            continue;
        }
        // The other rooms are priced as stored now, read once for the whole group and before anything is
        // written: prices that cannot be read leave the group as it was.
        const int treatment = TreatmentIndex(stay.treatment);
        const bool priceEachRoom = !dialog.PriceDiffers() && treatment != kOtherTreatment;
        StoredPrices prices;
        if (priceEachRoom) {
            if (const int read = m_desk.billing.ReadStoredPrices(prices); read != kNoError) {
                Stop(kEngineErrorTextBase + static_cast<unsigned>(read));
                if (roomTried)
                    m_host.RefreshPlanning();
                return;
            }
        }
        // A group check-in makes a check-in group of its own from the booking group's rooms.
        GroupRecord checkInGroup = group;
        checkInGroup.creationDate = m_desk.Now();
        checkInGroup.id = 0;
        if (database.InsertGroup(0, checkInGroup) != kNoError || checkInGroup.id == 0) {
            Stop(kSaveFailedString);
            continue;
        }
        roomTried = true;
        if (SaveGroupCheckIn(stay, dialog.CityCalls(), priceEachRoom ? &prices : nullptr, checkInGroup, bookingGroup) !=
            CheckInSave::kFailed)
            break;
    }
    m_host.RefreshPlanning();
}

CDeskCommands::CheckInSave CDeskCommands::SaveSingleCheckIn(CheckInRecord& stay, int groupId, bool enableCalls)
{
    stay.groupId = groupId;
    return SaveCheckIn(stay, stay.startDate, enableCalls);
}

CDeskCommands::CheckInSave CDeskCommands::SaveGroupCheckIn(CheckInRecord& stay, bool enableCalls,
                                                           const StoredPrices* prices, const GroupRecord& checkInGroup,
                                                           int bookingGroup)
{
    CHotelDatabase& database = *m_state.database;
    const int roomId = stay.roomId;
    const OleDate day = stay.startDate;
    const int treatment = TreatmentIndex(stay.treatment);
    stay.groupId = checkInGroup.id;
    const OleDate from = stay.startDate;
    // The group goes no further than a refused first room (SaveCheckIn said why): its new check-in group
    // is hidden again, and the planner shows any booking the clerk agreed to remove.
    if (const CheckInSave first = SaveCheckIn(stay, from, enableCalls); first != CheckInSave::kStored) {
        // A group that cannot be hidden again stays listed, empty: the clerk is told.
        if (const int hidden = database.DeleteGroup(checkInGroup.id); hidden != kNoError)
            Stop(kEngineErrorTextBase + static_cast<unsigned>(hidden));
        return first;
    }
    for (int n = 0; n < checkInGroup.roomCount; ++n) {
        const int other = checkInGroup.rooms[static_cast<std::size_t>(n)];
        if (other == roomId)
            continue;
        CheckInRecord next = stay;
        next.roomId = other;
        next.checkInId = 0;
        const DeskDay otherDay = m_host.RoomDay(other, day, nullptr);
        const bool booked = otherDay.kind == kRoomBooked && otherDay.booking.groupId == bookingGroup;
        next.bookingId = booked ? otherDay.booking.bookingId : 0;
        if (prices) {
            std::vector<ServiceRecord> services;
            const quint16 index = FindRoomIndex(other, prices->rooms);
            if (booked && index != kNoRoom && LoadRoomOptionalServices(database, prices->rooms[index], services))
                SelectBookingServices(otherDay.booking, services);
            if (!booked)
                services.clear();
            if (!m_desk.billing.CalcDailyPrice(*prices, other, treatment, services, nullptr, next.dailyPrice, next.vat)) {
                next.dailyPrice = Money();
                next.vat = VatRate();
            }
        }
        SaveCheckIn(next, from, enableCalls);
    }
    return CheckInSave::kStored;
}

bool CDeskCommands::LoadOpenStay(int checkInId, CheckInRecord& read)
{
    const int result = m_state.database->LoadStay(m_state.hotelId, checkInId, read);
    if (result == kNoError && read.IsOpen())
        return true;
    Stop(result == kNoError || result == kDbRecordSelection ? kStayGoneString : kSaveFailedString);
    m_host.RefreshPlanning();
    return false;
}

void CDeskCommands::CheckInEdit()
{
    const DeskDay day = Selected();
    if (m_host.SelectedRoom() == 0 || day.kind != kRoomOccupied)
        return;
    // The dialog shows the stay as stored now, not the planner's copy, which may be hours old; the write
    // then checks that nobody changed it while the dialog was open.
    CheckInRecord read;
    if (!LoadOpenStay(day.stay.checkInId, read))
        return;
    CheckInRecord stay = read;
    CCheckInDlg dialog(&stay, m_desk, m_host.Window());
    // A save that fails in the database shows the dialog again with what was typed; the write still
    // checks against the stay as first read.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) {
            if (dialog.RoomDeleted())
                ShowRoomDeleted(CHotelDatabase::kRoomDeleted);
            return;
        }
        const auto except = DeskCommandHost::Except::kStay;
        std::vector<BookingRecord> removed;
        if (const DeskDay taken = ClearBookings(stay.roomId, stay.startDate, stay.endDate, except, stay.checkInId,
                                                false, removed);
            taken.kind != kRoomFree) {
            Stop(kCheckInTakenString);
            return;
        }
        stay.userId = m_state.currentOperator.id;
        const int result = m_state.database->UpdateReadCheckInChecked(
            m_state.hotelId, read, stay, stay.startDate,
            PeriodFree(stay.roomId, stay.startDate, stay.endDate, except, stay.checkInId, false), removed);
        if (ShowRoomDeleted(result))
            return;
        if (result == CHotelDatabase::kDayTaken) {
            Stop(kCheckInTakenString);
        } else if (result == CHotelDatabase::kRecordChanged) {
            Stop(kStayChangedString);
        } else if (result == kDbRecordSelection || result == CHotelDatabase::kRecordRemoved) {
            Stop(kStayGoneString);
        } else if (result != kNoError) {
            Stop(kSaveFailedString);
            continue;
        }
        break;
    }
    m_host.RefreshPlanning();
}

void CDeskCommands::CheckInDelete()
{
    const DeskDay day = Selected();
    if (m_host.SelectedRoom() == 0 || day.kind != kRoomOccupied)
        return;
    if (!Ask(LoadResString(kConfirmDeleteString) + u'?', QMessageBox::Question))
        return;
    const HotelSettings& settings = m_state.hotelSettings;
    if (settings.KeyCardCheckInOn() && Ask(LoadResString(kDeleteCardsString) + u'?', QMessageBox::Question)) {
        const bool hasCard = std::any_of(day.stay.cards.begin(), day.stay.cards.end(), [](const QString& card) { return !card.isEmpty(); });
        const quint16 index = FindRoomIndex(day.stay.roomId, m_state.rooms);
        if (hasCard && index != kNoRoom) {
            CItcRecordBuilder builder(settings.keyCardServer, settings.keyCardSystemId);
            if (!builder.BuildCheckOut(m_state.rooms[index].label) &&
                LodgixMessageBox(m_host.Window(), LoadResString(kCardCheckOutFailedString) + u'?', QMessageBox::Critical,
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                return;
        }
    }
    // A stay that cannot be deleted (checked out meanwhile: its documents are issued) keeps the room's
    // extension as it is.
    if (const int result = m_state.database->DeleteCheckInWithGroup(m_state.hotelId, day.stay); result != kNoError) {
        Stop(result == kDbRecordSelection ? kStayGoneString : kSaveFailedString);
        if (result == kDbRecordSelection)
            m_host.RefreshPlanning();
        return;
    }
    StopRoomExtension(m_state, day.stay.roomId,
                      [this] { return Ask(LoadResString(kDisableCallsString), QMessageBox::Question); },
                      m_host.Window());
    m_host.RefreshPlanning();
}

}  // namespace lodgix
