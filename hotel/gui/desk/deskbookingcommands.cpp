// CDeskCommands: bookings and unavailable periods of the selected room.
#include "deskcommands.h"

#include "bookingdlg.h"
#include "commandstop.h"
#include "engineerrorcode.h"
#include "lodgixmessagebox.h"
#include "lodgixstate.h"
#include "otherworkstationnotice.h"
#include "stringtable.h"
#include "unavailabilitydlg.h"

#include <algorithm>

namespace lodgix {
namespace {

// Ids of resource strings: LoadResString turns them into message text, and Stop shows one when a
// command ends without storing anything.
constexpr unsigned kBookingTakenString = 2097;
constexpr unsigned kDeleteBookingString = 2098;
constexpr unsigned kDeletePeriodString = 2099;
constexpr unsigned kPeriodTakenString = 2103;
constexpr unsigned kBookingOfGroupString = 2283;   // "La prenotazione appartiene al gruppo"
constexpr unsigned kWholeGroupString = 2284;
constexpr unsigned kSaveFailedString = 2146;     // "Errore nel salvataggio dei dati.\nRiprovare in seguito"
constexpr unsigned kDayChangedString = 60106;    // the day's booking or period changed at another desk
constexpr unsigned kRoomDeletedString = 60107;   // the room was deleted at another desk

// Sets a name apart in a message after a fixed label: for the name ABC it returns " 'ABC'", and
// the leading space keeps it apart from the text before.
QString Quoted(const QString& text) { return QStringLiteral(" '") + text + QStringLiteral("'"); }

}  // namespace

// Turns the index-based status of one room day into the records themselves. The except variants
// judge the day as if the booking, stay or unavailable period with exceptId were absent, so a
// record being edited does not collide with its own days.
DeskDay ResolveDeskDay(int roomId, const OleDate& day, const RoomDayRecords& records, DeskCommandHost::Except except,
                       int exceptId)
{
    using Except = DeskCommandHost::Except;
    RoomDayStatus status;
    switch (except) {
    case Except::kNone: GetRoomDayStatus(roomId, day, status, records); break;
    case Except::kBooking: GetRoomDayStatusExceptBooking(roomId, day, status, records, exceptId); break;
    case Except::kStay: GetRoomDayStatusExceptStay(roomId, day, status, records, exceptId); break;
    case Except::kUnavailability: GetRoomDayStatusExceptUnavailability(roomId, day, status, records, exceptId); break;
    }
    DeskDay result;
    result.kind = status.kind;
    const auto at = [](const auto& rows, int index) { return rows[static_cast<std::size_t>(index)]; };
    // Each index is checked against 0 before the lookup: a negative index means the status names
    // no record of that kind, and that field of the result keeps its default.
    if (status.kind == kRoomBooked && status.booking >= 0)
        result.booking = at(records.bookings, status.booking);
    // A checked-out day still carries the stay that ended there, as an occupied day does.
    if ((status.kind == kRoomOccupied || status.kind == kRoomCheckedOut) && status.stay >= 0)
        result.stay = at(records.stays, status.stay);
    if (status.kind == kRoomUnavailable && status.unavailability >= 0)
        result.period = at(records.unavailability, status.unavailability);
    return result;
}

// Holds references only: state, desk services and host must outlive the commands object.
CDeskCommands::CDeskCommands(LodgixState& state, DeskServices& desk, DeskCommandHost& host)
    : m_state(state), m_desk(desk), m_host(host)
{
}

DeskDay CDeskCommands::Selected() const
{
    // Null rows make the host judge the day from the planner's own data, so this reflects what the
    // planner last read, not the database now.
    return m_host.RoomDay(m_host.SelectedRoom(), m_host.SelectedDate(), nullptr);
}

bool CDeskCommands::Administrator() const { return m_state.currentOperator.administrator; }

bool CDeskCommands::CanNewBooking() const
{
    // A booking is offered only on a free day of a selected room (id 0 means none), and never
    // before today.
    return m_host.SelectedRoom() != 0 && Selected().kind == kRoomFree && m_host.SelectedDate() >= Today();
}

bool CDeskCommands::CanEditBooking() const
{
    if (m_host.SelectedRoom() == 0)
        return false;
    const DeskDay day = Selected();
    // A booking whose end date has passed can no longer be edited, though CanDeleteBooking still
    // allows deleting it.
    return day.kind == kRoomBooked && day.booking.endDate >= Today();
}

bool CDeskCommands::CanDeleteBooking() const { return m_host.SelectedRoom() != 0 && Selected().kind == kRoomBooked; }

// An unavailable period needs the same free, current day as a new booking, and also an
// administrator operator.
bool CDeskCommands::CanNewUnavailability() const { return CanNewBooking() && Administrator(); }

bool CDeskCommands::CanEditUnavailability() const
{
    if (m_host.SelectedRoom() == 0 || !Administrator())
        return false;
    const DeskDay day = Selected();
    return day.kind == kRoomUnavailable && day.period.endDate >= Today();
}

bool CDeskCommands::CanDeleteUnavailability() const
{
    return m_host.SelectedRoom() != 0 && Administrator() && Selected().kind == kRoomUnavailable;
}

// Loads the bookings, unavailable periods and stays of one room between from and to. The && chain
// stops at the first load that fails and returns false, leaving the later lists unloaded.
bool CDeskCommands::LoadRows(int roomId, const OleDate& from, const OleDate& to, RoomDayRecords& rows) const
{
    CHotelDatabase& database = *m_state.database;
    return database.LoadBookings(m_state.hotelId, from, to, roomId, rows.bookings) == kNoError &&
           database.LoadUnavailability(m_state.hotelId, from, to, roomId, rows.unavailability) == kNoError &&
           database.LoadCheckIns(m_state.hotelId, from, to, roomId, rows.stays) == kNoError;
}

// Reads the selected day again from the database and succeeds only when it is still of the
// expected kind, with the same booking or period id the planner showed. Example: the planner shows
// booking 42 but another desk replaced it with 43; the ids differ, the clerk is told and the
// planner is reloaded.
bool CDeskCommands::LoadSelectedDay(int kind, DeskDay& day)
{
    const int roomId = m_host.SelectedRoom();
    const OleDate date = m_host.SelectedDate();
    const DeskDay seen = Selected();
    // No selected room, or a day of another kind, ends the command without any message.
    if (roomId == 0 || seen.kind != kind)
        return false;
    RoomDayRecords rows;
    if (!LoadRows(roomId, date, date, rows)) {
        Stop(kSaveFailedString);
        return false;
    }
    day = m_host.RoomDay(roomId, date, &rows);
    // The id compared depends on the kind: bookingId for a booked day, availabilityId for an
    // unavailable one.
    const auto id = [kind](const DeskDay& of) { return kind == kRoomBooked ? of.booking.bookingId : of.period.availabilityId; };
    if (day.kind == kind && id(day) == id(seen))
        return true;
    Stop(kDayChangedString);
    m_host.RefreshPlanning();
    return false;
}

DeskDay CDeskCommands::FirstTakenDay(int roomId, const OleDate& from, const OleDate& to, const RoomDayRecords& rows,
                                     DeskCommandHost::Except except, int exceptId, bool checkedOutIsFree) const
{
    // Both ends are rebuilt from year, month and day to drop any time of day, so the walk visits
    // each calendar day from 'from' to 'to' inclusive.
    const OleDate last(to.Year(), to.Month(), to.Day());
    for (OleDate day(from.Year(), from.Month(), from.Day()); day <= last; day = day.AddDays(1)) {
        const DeskDay status = m_host.RoomDay(roomId, day, &rows, except, exceptId);
        // Returns the first day that is not free; a checked-out day counts as free when
        // checkedOutIsFree is set. An all-free range returns an empty DeskDay, which the callers
        // take for free.
        if (status.kind != kRoomFree && !(checkedOutIsFree && status.kind == kRoomCheckedOut))
            return status;
    }
    return {};
}

CHotelDatabase::DayCheck CDeskCommands::PeriodFree(int roomId, const OleDate& from, const OleDate& to,
                                                   DeskCommandHost::Except except, int exceptId,
                                                   bool checkedOutIsFree) const
{
    // Returns a check the database runs on rows it reads inside its own write, so the free-days
    // test uses the data stored at write time rather than what this desk saw. The dates and flags
    // are captured by copy, and this is captured, so the commands object must outlive the write.
    return [=, this](const RoomDayRecords& rows) {
        return FirstTakenDay(roomId, from, to, rows, except, exceptId, checkedOutIsFree).kind == kRoomFree;
    };
}

// Finds the first taken day in the range and offers each booking in the way for removal. Every
// booking the clerk accepts goes into removed and is skipped on later passes, until the range is
// free, a day is taken by something other than a booking, or the clerk refuses. Example: bookings
// A and B lie in the range; the first pass finds A (yes), the second B (yes), the third is free;
// removed holds A and B, both still stored.
DeskDay CDeskCommands::ClearBookings(int roomId, const OleDate& from, const OleDate& to,
                                     DeskCommandHost::Except except, int exceptId, bool checkedOutIsFree,
                                     std::vector<BookingRecord>& removed)
{
    constexpr unsigned kBookingFoundString = 2101;
    constexpr unsigned kDeleteToGoOnString = 2102;
    // removed starts empty on each call, so it lists only what this call agreed to.
    removed.clear();
    for (;;) {
        RoomDayRecords rows;
        if (!LoadRows(roomId, from, to, rows))
            return {};  // the checked write reads them again and refuses what it must
        // The bookings agreed to so far are removed only with the write: the days are looked at without them.
        std::erase_if(rows.bookings, [&](const BookingRecord& booking) {
            return std::any_of(removed.begin(), removed.end(),
                               [&](const BookingRecord& agreed) { return agreed.bookingId == booking.bookingId; });
        });
        const DeskDay taken = FirstTakenDay(roomId, from, to, rows, except, exceptId, checkedOutIsFree);
        // Only a booking can be cleared: a stay, a period or a free range is returned as found.
        if (taken.kind != kRoomBooked)
            return taken;
        const QString question = LoadResString(kBookingFoundString) + Quoted(taken.booking.clientName) + u'\n' +
                                 LoadResString(kDeleteToGoOnString);
        // A refusal returns the booking's day, so the caller stops as if the range were taken.
        if (!Ask(question, QMessageBox::Warning))
            return taken;
        removed.push_back(taken.booking);
    }
}

void CDeskCommands::Stop(unsigned stringId) { ShowCommandStop(m_host.Window(), m_state, stringId); }

// Handles the kRoomDeleted result of any database call: the clerk is told, the room list is
// reloaded, and true tells the caller to end the command. Any other result returns false for the
// caller to handle.
bool CDeskCommands::ShowRoomDeleted(int result)
{
    if (result != CHotelDatabase::kRoomDeleted)
        return false;
    Stop(kRoomDeletedString);
    m_host.ReloadRooms();
    return true;
}

bool CDeskCommands::RoomDeletedMeanwhile(int roomId)
{
    // A room that cannot be looked at now is tried: the write looks again in its own transaction.
    return ShowRoomDeleted(m_state.database->RoomStillThere(m_state.hotelId, roomId));
}

void CDeskCommands::ShowDaysTakenElsewhere(int roomId, const OleDate& from, const OleDate& to,
                                           DeskCommandHost::Except except, int exceptId, bool checkedOutIsFree)
{
    // The database found taken days that the planner shows free: another desk stored there since the planner
    // was read, and the planner is read again to show it.
    const OleDate last(to.Year(), to.Month(), to.Day());
    for (OleDate day(from.Year(), from.Month(), from.Day()); day <= last; day = day.AddDays(1)) {
        // Null rows ask the planner's own data, so this returns at the first day the planner
        // already shows taken and leaves the planner as it is.
        const DeskDay shown = m_host.RoomDay(roomId, day, nullptr, except, exceptId);
        if (shown.kind != kRoomFree && !(checkedOutIsFree && shown.kind == kRoomCheckedOut))
            return;
    }
    m_host.RefreshPlanning();
}

void CDeskCommands::ShowDaysTaken(int roomId, const OleDate& from, const OleDate& to, DeskCommandHost::Except except,
                                  int exceptId, bool checkedOutIsFree, const std::vector<BookingRecord>& removed)
{
    // A booking the clerk agreed to remove may have changed at another desk since: the planner shows it.
    if (!removed.empty())
        m_host.RefreshPlanning();
    else
        ShowDaysTakenElsewhere(roomId, from, to, except, exceptId, checkedOutIsFree);
}

bool CDeskCommands::Ask(const QString& text, int icon)
{
    // The icon arrives as an int and is cast back to QMessageBox::Icon; any answer but Yes returns
    // false.
    return LodgixMessageBox(m_host.Window(), text, static_cast<QMessageBox::Icon>(icon),
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Builds a booking from the dialog's fields and leaves bookingId at its default, so EditBooking
// sets it afterwards.
BookingRecord CDeskCommands::BookingOfDialog(const CBookingDlg& dialog, int roomId) const
{
    BookingRecord booking;
    booking.clientName = dialog.ClientName();
    booking.clientPhone = dialog.Contact();
    booking.clientAnnotation = dialog.Notes();
    booking.treatment = dialog.Treatment();
    booking.startDate = dialog.StartDate();
    booking.endDate = dialog.EndDate();
    booking.roomId = roomId;
    booking.userId = m_state.currentOperator.id;
    booking.groupId = dialog.GroupId();
    // Only selected services are copied, up to kMaxServices: with a limit of 4 and six selected,
    // only the first four in dialog order are kept.
    for (const ServiceRecord& service : dialog.Services())
        if (service.selected && booking.serviceCount < BookingRecord::kMaxServices)
            booking.services[static_cast<std::size_t>(booking.serviceCount++)] = service.id;
    return booking;
}

void CDeskCommands::NewBooking()
{
    if (!CanNewBooking())
        return;
    const int roomId = m_host.SelectedRoom();
    // This desk's room list was read at its start: a room deleted since takes no booking.
    if (RoomDeletedMeanwhile(roomId))
        return;
    BookingRecord typed;
    // Only the room and the selected day seed the dialog when it first opens.
    typed.roomId = roomId;
    typed.startDate = typed.endDate = m_host.SelectedDate();
    // A save that fails opens the dialog again with what was typed, until it is stored or cancelled.
    for (;;) {
        CBookingDlg dialog(&typed, m_desk, m_host.Window());
        if (dialog.exec() != QDialog::Accepted)
            return;
        // typed keeps what the clerk entered, so a dialog reopened after a failed save shows it.
        typed = BookingOfDialog(dialog, roomId);
        BookingRecord booking = typed;
        // The free-days check runs inside the insert against rows read there; a day taken
        // meanwhile yields kDayTaken.
        const int result = m_state.database->InsertBookingChecked(
            m_state.hotelId, booking,
            PeriodFree(roomId, booking.startDate, booking.endDate, DeskCommandHost::Except::kNone, 0, false));
        if (result == kNoError)
            break;
        if (ShowRoomDeleted(result))
            return;
        // Any other failure shows the save error and loops back to the dialog with the typed data.
        if (result != CHotelDatabase::kDayTaken) {
            Stop(kSaveFailedString);
            continue;
        }
        // A taken day ends the command instead of reopening the dialog.
        Stop(kBookingTakenString);
        ShowDaysTakenElsewhere(roomId, booking.startDate, booking.endDate, DeskCommandHost::Except::kNone, 0, false);
        return;
    }
    m_host.RefreshPlanning();
}

void CDeskCommands::EditBooking()
{
    const int roomId = m_host.SelectedRoom();
    // The dialog shows the booking as stored now; the write then checks that nobody changed it while the
    // dialog was open.
    DeskDay day;
    if (!LoadSelectedDay(kRoomBooked, day))
        return;
    BookingRecord typed = day.booking;
    // A save that fails opens the dialog again with what was typed; the write still checks against the
    // booking as first read.
    for (;;) {
        CBookingDlg dialog(&typed, m_desk, m_host.Window());
        if (dialog.exec() != QDialog::Accepted)
            return;
        BookingRecord booking = BookingOfDialog(dialog, roomId);
        // The id comes from the booking as first read, because BookingOfDialog sets none.
        booking.bookingId = day.booking.bookingId;
        typed = booking;
        // day.booking is the state as first read, which lets the update tell whether another desk
        // changed it; the kBooking exception keeps the booking's own days from counting as taken.
        const int result = m_state.database->UpdateBookingChecked(
            m_state.hotelId, day.booking, booking,
            PeriodFree(roomId, booking.startDate, booking.endDate, DeskCommandHost::Except::kBooking, booking.bookingId,
                       false));
        // A deleted room and a change at another desk are both handled before success is tested,
        // and each ends the command.
        if (ShowRoomDeleted(result))
            return;
        if (ReportOtherWorkstationChange(m_host.Window(), result)) {
            m_host.RefreshPlanning();  // the planner shows what the other desk stored
            return;
        }
        if (result == kNoError)
            break;
        if (result != CHotelDatabase::kDayTaken) {
            Stop(kSaveFailedString);
            continue;
        }
        Stop(kBookingTakenString);
        ShowDaysTakenElsewhere(roomId, booking.startDate, booking.endDate, DeskCommandHost::Except::kBooking,
                               booking.bookingId, false);
        return;
    }
    m_host.RefreshPlanning();
}

void CDeskCommands::DeleteBooking()
{
    // The day is taken now: the planner may be rebuilt, and its selection cleared, while the boxes are open.
    const OleDate date = m_host.SelectedDate();
    DeskDay day;
    if (!LoadSelectedDay(kRoomBooked, day))
        return;
    if (!Ask(LoadResString(kDeleteBookingString) + Quoted(day.booking.clientName) + QStringLiteral(" ?"),
             QMessageBox::Question))
        return;
    CHotelDatabase& database = *m_state.database;
    // doomed starts with this booking alone: a No answer keeps it so, Cancel empties it, and Yes
    // replaces it with the group's bookings of that day.
    std::vector<BookingRecord> doomed{day.booking};
    GroupRecord group;
    // When the group cannot be loaded, only this booking is deleted and no group question is
    // asked.
    if (day.booking.groupId != 0 && database.LoadGroup(day.booking.groupId, group) == kNoError) {
        const QString question = LoadResString(kBookingOfGroupString) + Quoted(group.name) + u'\n' +
                                 LoadResString(kWholeGroupString) + u'?';
        const auto answer = LodgixMessageBox(m_host.Window(), question, QMessageBox::Question,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            doomed.clear();
        } else if (answer == QMessageBox::Yes) {
            doomed.clear();
            // The group's bookings of that day as stored now.
            for (int n = 0; n < std::clamp(group.roomCount, 0, GroupRecord::kMaxRooms); ++n) {
                const int room = group.rooms[static_cast<std::size_t>(n)];
                RoomDayRecords rows;
                if (!LoadRows(room, date, date, rows)) {
                    Stop(kSaveFailedString);
                    return;
                }
                const DeskDay other = m_host.RoomDay(room, date, &rows);
                // Each group room's day is resolved from freshly read rows; a room not booked that
                // day is skipped.
                if (other.kind == kRoomBooked)
                    doomed.push_back(other.booking);
            }
        }
    }
    std::size_t deleted = 0;
    bool changedElsewhere = false;
    // Deletes in order and stops at the first failure, so deleted ends up counting the bookings
    // removed before it.
    for (; deleted < doomed.size(); ++deleted) {
        const int result = database.DeleteBookingIfUnchanged(m_state.hotelId, doomed[deleted]);
        if (result != kNoError) {
            changedElsewhere = CHotelDatabase::IsOtherWorkstationChange(result);
            Stop(changedElsewhere ? kDayChangedString : kSaveFailedString);
            break;
        }
    }
    // After a failure the planner is rebuilt only to show the bookings of the group already deleted, or
    // what another desk stored.
    const bool failed = deleted < doomed.size();
    // Examples: three doomed, all deleted, refreshes; the first fails with a plain error, so
    // deleted is 0 and there is no refresh; the second fails, so deleted is 1 and the refresh
    // shows the first one gone. An empty list after Cancel counts as not failed and refreshes too.
    if (!failed || deleted > 0 || changedElsewhere)
        m_host.RefreshPlanning();
}

bool CDeskCommands::ShowAvailabilityDialog(AvailabilityRecord& period)
{
    // On cancel the period is left as given and false is returned.
    CUnavailabilityDlg dialog(&period, m_desk.now, m_host.Window());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    period.startDate = dialog.StartDate();
    period.endDate = dialog.EndDate();
    period.reason = dialog.Reason();
    // The period is stamped with the operator who edited it last.
    period.userId = m_state.currentOperator.id;
    return true;
}
void CDeskCommands::StorePeriod(AvailabilityRecord& period, const AvailabilityRecord* asRead)
{
    // A null asRead means a new period; otherwise asRead is the period as first read, which the
    // update checks for changes elsewhere, and the period's own days are excepted.
    const bool stored = asRead != nullptr;
    const auto except = stored ? DeskCommandHost::Except::kUnavailability : DeskCommandHost::Except::kNone;
    const int exceptId = stored ? period.availabilityId : 0;
    std::vector<BookingRecord> removed;
    // Bookings in the way are offered for removal before anything is written; a day still taken
    // stops the command here.
    if (const DeskDay taken = ClearBookings(period.roomId, period.startDate, period.endDate, except, exceptId, false,
                                            removed);
        taken.kind != kRoomFree) {
        Stop(kPeriodTakenString);
        ShowDaysTakenElsewhere(period.roomId, period.startDate, period.endDate, except, exceptId, false);
        return;
    }
    const auto isFree = PeriodFree(period.roomId, period.startDate, period.endDate, except, exceptId, false);
    CHotelDatabase& database = *m_state.database;
    // removed goes with the write, so the agreed bookings are removed only together with the
    // period.
    const int result = stored ? database.UpdateUnavailabilityChecked(m_state.hotelId, *asRead, period, isFree, removed)
                              : database.InsertUnavailabilityChecked(m_state.hotelId, period, isFree, removed);
    if (ShowRoomDeleted(result))
        return;
    if (ReportOtherWorkstationChange(m_host.Window(), result)) {
        m_host.RefreshPlanning();  // the planner shows what the other desk stored
        return;
    }
    if (result != kNoError) {
        Stop(result == CHotelDatabase::kDayTaken ? kPeriodTakenString : kSaveFailedString);
        if (result == CHotelDatabase::kDayTaken)
            ShowDaysTaken(period.roomId, period.startDate, period.endDate, except, exceptId, false, removed);
        return;
    }
    m_host.RefreshPlanning();
}

void CDeskCommands::NewUnavailability()
{
    if (!CanNewUnavailability())
        return;
    // Room and day are taken before the dialog opens: a planner rebuild while it is open (the reminder
    // thread asks for one) clears the selection.
    AvailabilityRecord period;
    period.roomId = m_host.SelectedRoom();
    period.startDate = period.endDate = m_host.SelectedDate();
    if (RoomDeletedMeanwhile(period.roomId))
        return;
    // Nothing is stored when the dialog is cancelled.
    if (ShowAvailabilityDialog(period))
        StorePeriod(period, nullptr);
}

void CDeskCommands::EditUnavailability()
{
    // The dialog shows the period as stored now; the write checks that nobody changed it meanwhile.
    DeskDay day;
    if (!LoadSelectedDay(kRoomUnavailable, day))
        return;
    // The copy is what gets edited; day.period stays as read for the change check.
    AvailabilityRecord period = day.period;
    if (ShowAvailabilityDialog(period))
        StorePeriod(period, &day.period);
}

void CDeskCommands::DeleteUnavailability()
{
    DeskDay day;
    if (!LoadSelectedDay(kRoomUnavailable, day))
        return;
    if (!Ask(LoadResString(kDeletePeriodString) + Quoted(day.period.reason) + QStringLiteral(" ?"), QMessageBox::Question))
        return;
    // The delete compares with the period as read. A change at another desk is recognised by
    // IsOtherWorkstationChange and the planner is rebuilt to show it; a plain failure leaves the
    // planner as it is.
    const int result = m_state.database->DeleteUnavailabilityIfUnchanged(m_state.hotelId, day.period);
    if (result != kNoError) {
        Stop(CHotelDatabase::IsOtherWorkstationChange(result) ? kDayChangedString : kSaveFailedString);
        if (CHotelDatabase::IsOtherWorkstationChange(result))
            m_host.RefreshPlanning();
        return;
    }
    m_host.RefreshPlanning();
}

}  // namespace lodgix
