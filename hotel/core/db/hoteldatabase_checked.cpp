// CHotelDatabase: the front desk's writes of a room's period, checked against what is stored at the moment
// of writing.
#include "hoteldatabase.h"

#include "engineerrorcode.h"

namespace lodgix {

int CHotelDatabase::RemoveBookingsAsRead(int hotelId, const std::vector<BookingRecord>& removed)
{
    for (const BookingRecord& booking : removed) {
        const int unchanged = BookingUnchanged(hotelId, booking.bookingId, booking);
        // Gone already: nothing left to remove. Changed: the clerk agreed to remove it as it was, not as
        // another desk stored it since, so its days count as taken.
        if (unchanged == kRecordRemoved)
            continue;
        if (unchanged == kRecordChanged)
            return kDayTaken;
        const int result = unchanged == kNoError ? DeleteBookingWithGroup(hotelId, booking) : unchanged;
        if (result != kNoError)
            return result;
    }
    return kNoError;
}

int CHotelDatabase::LockRoomTimeline(int hotelId, bool withGroups)
{
    // Always in this order, the groups first as the membership wrappers take them.
    const std::pair<HotelTable, int> tables[] = {{HotelTable::kHotelGroups, 0},
                                                {HotelTable::kRoomBooking, hotelId},
                                                {HotelTable::kRoomAvailability, hotelId},
                                                {HotelTable::kRoomCheckIn, hotelId}};
    for (const auto& [table, owner] : tables) {
        if (table == HotelTable::kHotelGroups && !withGroups)
            continue;
        const QString lock = Dialect().LockTableForWrite(HotelTableName(table, owner));
        if (!lock.isEmpty() && Execute(lock) != kNoError)
            return static_cast<int>(kDbStatementFailed);
    }
    return static_cast<int>(kNoError);
}

int CHotelDatabase::CheckedWrite(int hotelId, int roomId, const OleDate& from, const OleDate& to,
                                 const DayCheck& isFree, const std::function<int()>& write,
                                 const std::function<int()>& before, const std::vector<BookingRecord>& removed)
{
    return InTransaction([&] {
        if (const int locked = LockRoomTimeline(hotelId, true); locked != kNoError)
            return locked;
        // A room deleted at another workstation since this one read its rooms takes nothing: the deletion
        // holds the same locks, so it is either seen here or waits for this write.
        if (const int there = RoomStillThere(hotelId, roomId); there != kNoError)
            return there;
        if (before) {
            const int result = before();
            if (result != kNoError)
                return result;
        }
        // The bookings the write makes room for go with it: a refused write leaves them stored.
        if (const int result = RemoveBookingsAsRead(hotelId, removed); result != kNoError)
            return result;
        RoomDayRecords rows;
        int result = LoadBookings(hotelId, from, to, roomId, rows.bookings);
        if (result == kNoError)
            result = LoadUnavailability(hotelId, from, to, roomId, rows.unavailability);
        if (result == kNoError)
            result = LoadCheckIns(hotelId, from, to, roomId, rows.stays);
        if (result != kNoError)
            return result;
        return isFree(rows) ? write() : kDayTaken;
    });
}

int CHotelDatabase::InsertBookingChecked(int hotelId, BookingRecord& booking, const DayCheck& isFree)
{
    return CheckedWrite(hotelId, booking.roomId, booking.startDate, booking.endDate, isFree,
                        [&] { return InsertBookingWithGroup(hotelId, booking); });
}

int CHotelDatabase::UpdateBookingChecked(int hotelId, const BookingRecord& asRead, const BookingRecord& booking,
                                         const DayCheck& isFree)
{
    // The booking must still be the one read: a booking deleted at another desk would come back, one
    // changed there would lose that change.
    return CheckedWrite(
        hotelId, booking.roomId, booking.startDate, booking.endDate, isFree,
        [&] { return UpdateBookingWithGroup(hotelId, asRead.groupId, booking); },
        [&] { return BookingUnchanged(hotelId, booking.bookingId, asRead); });
}

int CHotelDatabase::InsertUnavailabilityChecked(int hotelId, AvailabilityRecord& period, const DayCheck& isFree,
                                                const std::vector<BookingRecord>& removed)
{
    return CheckedWrite(
        hotelId, period.roomId, period.startDate, period.endDate, isFree,
        [&] { return InsertUnavailability(hotelId, period); }, {}, removed);
}

int CHotelDatabase::UpdateUnavailabilityChecked(int hotelId, const AvailabilityRecord& asRead,
                                                const AvailabilityRecord& period, const DayCheck& isFree,
                                                const std::vector<BookingRecord>& removed)
{
    return CheckedWrite(
        hotelId, period.roomId, period.startDate, period.endDate, isFree,
        [&] { return UpdateUnavailability(hotelId, period); },
        [&] { return PeriodUnchanged(hotelId, period.availabilityId, asRead); }, removed);
}

int CHotelDatabase::InsertCheckInChecked(int hotelId, CheckInRecord& stay, const OleDate& from,
                                         const DayCheck& isFree, const std::vector<BookingRecord>& removed)
{
    CheckInRecord stored = stay;
    // Whether this try wrote the stay, so that only the commit was left: a failure before it stored nothing.
    bool written = false;
    const auto hideBooking = [&] {
        written = false;
        if (stay.bookingId == 0)
            return static_cast<int>(kNoError);
        BookingRecord booking;
        const int result = LoadBooking(hotelId, stay.bookingId, booking);
        // A booking that is gone has nothing left to hide.
        if (result == kDbRecordSelection)
            return static_cast<int>(kNoError);
        return result == kNoError ? DeleteBookingWithGroup(hotelId, booking) : result;
    };
    const int result = CheckedWrite(
        hotelId, stay.roomId, from, stay.endDate, isFree,
        [&] {
            const int inserted = InsertCheckIn(hotelId, stored);
            // A room already in the group (a group check-in copies the booking group's rooms) stays once.
            const int result = inserted == kNoError ? UpdateGroupMembership(0, stay.groupId, stay.roomId) : inserted;
            written = result == kNoError;
            return result;
        },
        hideBooking, removed);
    if (result == kNoError) {
        stay.checkInId = stored.checkInId;
        return kNoError;
    }
    if (!IsConnectionLost() || !written)
        return result;
    // The connection went away at the commit: the server may have committed it and its answer be what was
    // lost. The stay as this desk stamped it tells, before the desk is told anything.
    int found = 0;
    if (FindStampedCheckIn(hotelId, stay, found) != kNoError)
        return kSaveOutcomeUnknown;
    if (found == 0)
        return result;
    stay.checkInId = found;
    return kNoError;
}

int CHotelDatabase::UpdateCheckInChecked(int hotelId, int oldGroupId, const CheckInRecord& stay, const OleDate& from,
                                         const DayCheck& isFree)
{
    return CheckedWrite(hotelId, stay.roomId, from, stay.endDate, isFree,
                        [&] { return UpdateCheckInWithGroup(hotelId, oldGroupId, stay); });
}

}  // namespace lodgix
