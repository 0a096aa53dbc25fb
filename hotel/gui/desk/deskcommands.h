#pragma once

#include "availabilityrecord.h"
#include "bookingrecord.h"
#include "checkinrecord.h"
#include "deskservices.h"
#include "roomdaystatus.h"

class QWidget;

namespace lodgix {

struct GroupRecord;
struct StoredPrices;
struct LodgixState;

// What occupies a room on a day, as the front-desk commands read it: the kind (RoomDayKind) and a copy of
// the record found.
struct DeskDay {
    int kind = kRoomFree;
    BookingRecord booking;
    AvailabilityRecord period;
    CheckInRecord stay;
};

// What the commands use of the front-desk view: its selection, its day-status resolution and its rebuild.
class DeskCommandHost {
public:
    // The record a modify command passes over when it checks the days of the record it changes.
    enum class Except { kNone, kBooking, kStay, kUnavailability };

    virtual ~DeskCommandHost() = default;
    virtual int SelectedRoom() const = 0;      // 0: none
    virtual OleDate SelectedDate() const = 0;  // at 00:00
    // The status of the room on the day over the rows given, or over the view's month when null.
    virtual DeskDay RoomDay(int roomId, const OleDate& day, const RoomDayRecords* rows, Except except = Except::kNone,
                            int exceptId = 0) const = 0;
    virtual void RefreshPlanning() = 0;
    // The room table read again from the database (a room deleted at another workstation), then the planner.
    virtual void ReloadRooms() { RefreshPlanning(); }
    virtual QWidget* Window() = 0;
};

// The day status of the room over the records, ignoring one record when asked (the front desk's
// resolution), with a copy of the record found.
DeskDay ResolveDeskDay(int roomId, const OleDate& day, const RoomDayRecords& records, DeskCommandHost::Except except,
                       int exceptId);

// The room's index in the room table when its extension can be switched (the engine linked, its records
// read), else -1.
int SwitchableRoom(const LodgixState& state, int roomId);
// The room's extension as a stay leaves it: outside calls off when outsideCallsOff() says so, then the
// wake-up call off. Nothing for a room that cannot be switched; what was not switched is told
// (TellOutsideCalls, TellWakeUp). The room is held by its id across the question: one no longer in the
// room table after it is said, and nothing switched.
void StopRoomExtension(LodgixState& state, int roomId, const std::function<bool()>& outsideCallsOff,
                       QWidget* window = nullptr);
// Says why the outside calls were not switched (SwitchOutsideCalls' result): the catalog did not take them
// (the PBX was then left as stored, or, when it would not take that back, the clerk is told to check it),
// the PBX refused them (nothing changed), or the PBX's answer is unknown (the clerk is told to check it).
// Nothing for a switch done.
void TellOutsideCalls(QWidget* window, int result);
// The same for a wake-up call (SendWakeUp's result).
void TellWakeUp(QWidget* window, int result);
// The text of the string followed by that of the engine's code when it is one.
QString PbxRefusalText(unsigned stringId, int result);

// The front desk's booking, unavailability, check-in, wake-up and access-card commands with their update
// rules. Every write of a room's days is checked again when it is stored (CHotelDatabase's checked
// writes), so that a day another workstation took meanwhile is refused with the command's message.
class CDeskCommands {
public:
    CDeskCommands(LodgixState& state, DeskServices& desk, DeskCommandHost& host);

    bool CanNewBooking() const;
    bool CanEditBooking() const;
    bool CanDeleteBooking() const;
    bool CanNewUnavailability() const;
    bool CanEditUnavailability() const;
    bool CanDeleteUnavailability() const;
    bool CanCheckInNew() const;
    bool CanEditCheckIn() const;  // also the deletion's rule
    bool CanWakeUp() const;
    bool CanCreateCard() const;

    void NewBooking();
    void EditBooking();
    void DeleteBooking();
    void NewUnavailability();
    void EditUnavailability();
    void DeleteUnavailability();
    void CheckInNew();
    void CheckInEdit();
    void CheckInDelete();
    void WakeUp();
    void CreateCard();

    // How a check-in's save ended: stored, refused for days taken (shown), or failed in the database
    // (said; the clerk may try again with what was typed).
    enum class CheckInSave { kStored, kDaysTaken, kRoomDeleted, kFailed };
    // Stores a new stay of its room checked from `from` to its last night, asking to remove the foreign
    // bookings found, then switches the room's outside calls on when asked.
    CheckInSave SaveCheckIn(CheckInRecord& stay, const OleDate& from, bool enableCalls);

private:
    // A new stay outside a group check-in, joining the group the dialog chose (0: none).
    CheckInSave SaveSingleCheckIn(CheckInRecord& stay, int groupId, bool enableCalls);
    // The group check-in of a booking group into its stored check-in group: the selected room first (a
    // refused or failed first room hides that group again and stores nothing), then the group's other
    // rooms, each priced from its own prices as read (nullptr: the clerk's price differs, kept for each).
    CheckInSave SaveGroupCheckIn(CheckInRecord& stay, bool enableCalls, const StoredPrices* prices,
                                 const GroupRecord& checkInGroup, int bookingGroup);
    // The stay as stored now, for a command that rewrites it; a stay checked out or deleted meanwhile is
    // said, the planner read again, and false returned.
    bool LoadOpenStay(int checkInId, CheckInRecord& read);
    DeskDay Selected() const;
    bool Administrator() const;
    OleDate Today() const { return m_desk.Today(); }
    // The first day of [from, to] whose kind is not free over the rows, or a free day; `freeKinds` are the
    // kinds that count as free besides 0.
    DeskDay FirstTakenDay(int roomId, const OleDate& from, const OleDate& to, const RoomDayRecords& rows,
                          DeskCommandHost::Except except, int exceptId, bool checkedOutIsFree) const;
    CHotelDatabase::DayCheck PeriodFree(int roomId, const OleDate& from, const OleDate& to, DeskCommandHost::Except except,
                                        int exceptId, bool checkedOutIsFree) const;
    // The period check with its question: each booking found may be removed (2101/2102) and the days
    // checked again without it. The first day still taken, or a free day; `removed` holds the bookings the
    // clerk agreed to remove, as read, for the checked write to remove in its own transaction.
    DeskDay ClearBookings(int roomId, const OleDate& from, const OleDate& to, DeskCommandHost::Except except,
                          int exceptId, bool checkedOutIsFree, std::vector<BookingRecord>& removed);
    bool LoadRows(int roomId, const OleDate& from, const OleDate& to, RoomDayRecords& rows) const;
    // The selected day as stored now, for a command on the booking or period (`kind`) the planner shows
    // there, whose copy may be hours old. False when the planner shows no such record there; when the day
    // no longer holds that record, or cannot be read, after saying so and reading the planner again.
    bool LoadSelectedDay(int kind, DeskDay& day);
    BookingRecord BookingOfDialog(const class CBookingDlg& dialog, int roomId) const;
    // The period's dates and reason from the dialog; its room is the caller's, taken before it opened.
    bool ShowAvailabilityDialog(AvailabilityRecord& period);
    // A new period, or (asRead given) the stored period as the planner read it, rewritten.
    void StorePeriod(AvailabilityRecord& period, const AvailabilityRecord* asRead);
    void Stop(unsigned stringId);
    // A result (or, before a dialog opens, the room's stored state when result is none) that says the
    // room was deleted at another workstation: said, the rooms read again as stored, and true.
    bool ShowRoomDeleted(int result);
    bool RoomDeletedMeanwhile(int roomId);
    void ShowDaysTakenElsewhere(int roomId, const OleDate& from, const OleDate& to, DeskCommandHost::Except except,
                                int exceptId, bool checkedOutIsFree);
    // After a checked write refused the days: the planner read again when it may not show why.
    void ShowDaysTaken(int roomId, const OleDate& from, const OleDate& to, DeskCommandHost::Except except, int exceptId,
                       bool checkedOutIsFree, const std::vector<BookingRecord>& removed);
    bool Ask(const QString& text, int icon);

    LodgixState& m_state;
    DeskServices& m_desk;
    DeskCommandHost& m_host;
};

}  // namespace lodgix
