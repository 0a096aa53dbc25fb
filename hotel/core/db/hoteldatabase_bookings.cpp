// CHotelDatabase: bookings and unavailability periods of a hotel.
#include "hoteldatabase.h"

#include "engineerrorcode.h"
#include "fieldreader.h"
#include "sqldate.h"
#include "statementtext.h"
#include "timelinerecords.h"

namespace lodgix {

namespace {

// Builds the column names once, on first call, as Service1 up to Service<kMaxServices>. The index
// is zero-based, so 0 gives Service1. It must lie in 0..kMaxServices-1: the list is indexed
// without a bounds check.
const QString& BookingServiceColumn(int index)
{
    static const QStringList columns = [] {
        QStringList names;
        for (int n = 1; n <= BookingRecord::kMaxServices; ++n)
            names << QStringLiteral("Service%1").arg(n);
        return names;
    }();
    return columns[index];
}

// Fills every field of the booking from one result row, including all service slots whatever the
// count says. The reader's status is looked at only once, after the last column.
int ReadBooking(FieldReader& row, BookingRecord& booking)
{
    booking.bookingId = row.Int(QStringLiteral("BookingID"));
    booking.roomId = row.Int(QStringLiteral("RoomID"));
    booking.userId = row.Int(QStringLiteral("UserID"));
    booking.startDate = row.Date(QStringLiteral("StartDate"));
    booking.endDate = row.Date(QStringLiteral("EndDate"));
    booking.clientName = row.Text(QStringLiteral("ClientName"));
    booking.clientPhone = row.Text(QStringLiteral("ClientPhone"));
    booking.clientAnnotation = row.Text(QStringLiteral("ClientAnnotation"));
    booking.treatment = row.Text(QStringLiteral("TipoTrattamento"));
    booking.serviceCount = row.Int(QStringLiteral("NumOptionalServices"));
    for (int n = 0; n < BookingRecord::kMaxServices; ++n)
        booking.services[static_cast<std::size_t>(n)] = row.Int(BookingServiceColumn(n));
    booking.groupId = row.Int(QStringLiteral("GroupID"));
    // Any failed read wins over the count check, so the caller gets the reader's own code.
    if (!row.Ok())
        return row.Result();
    // A stored count of -1, or one above kMaxServices, fails the row with the same code
    // BookingValues gives, even though every column read fine.
    const bool countFits = booking.serviceCount >= 0 && booking.serviceCount <= BookingRecord::kMaxServices;
    return countFits ? kNoError : kDbRecordSelection;
}

// Unlike bookings, a period has no field checked for range: the reader's result is returned as it
// stands.
int ReadPeriod(FieldReader& row, AvailabilityRecord& period)
{
    period.availabilityId = row.Int(QStringLiteral("AvailabilityID"));
    period.roomId = row.Int(QStringLiteral("RoomID"));
    period.userId = row.Int(QStringLiteral("UserID"));
    period.startDate = row.Date(QStringLiteral("StartDate"));
    period.endDate = row.Date(QStringLiteral("EndDate"));
    period.reason = row.Text(QStringLiteral("Reason"));
    return row.Result();
}

// Routes booking text through HotelTextValue with the booking table and the column name, so each
// column's text is prepared for that column.
QVariant BookingText(const char* column, const QString& text)
{
    return HotelTextValue(HotelTable::kRoomBooking, column, text);
}

// Every column of a booking but its key, in table order: 0, 57 for a date that is no date, 46 for a
// service count beyond its slots.
int BookingValues(const BookingRecord& booking, RowValues& row)
{
    // Both dates and the count are checked before the first Add, so an error leaves row without
    // any values.
    const OleDate start = NightOf(booking.startDate);
    const OleDate end = NightOf(booking.endDate);
    if (!start.IsValid() || !end.IsValid())
        return kDbRowInsertFailed;
    if (booking.serviceCount < 0 || booking.serviceCount > BookingRecord::kMaxServices)
        return kDbRecordSelection;
    row.Add(QStringLiteral("RoomID"), booking.roomId);
    row.Add(QStringLiteral("UserID"), booking.userId);
    row.Add(QStringLiteral("StartDate"), SqlDateText(start));
    row.Add(QStringLiteral("EndDate"), SqlDateText(end));
    row.Add(QStringLiteral("ClientName"), BookingText("ClientName", booking.clientName));
    row.Add(QStringLiteral("ClientPhone"), BookingText("ClientPhone", booking.clientPhone));
    row.Add(QStringLiteral("ClientAnnotation"), BookingText("ClientAnnotation", booking.clientAnnotation));
    // Written as 1 by every insert and update. It is also part of the row that BookingUnchanged
    // compares.
    row.Add(QStringLiteral("IsVisible"), 1);
    row.Add(QStringLiteral("TipoTrattamento"), BookingText("TipoTrattamento", booking.treatment));
    row.Add(QStringLiteral("NumOptionalServices"), booking.serviceCount);
    // All slots are written, not only the first serviceCount, so unused slots are stored as they
    // are in the record.
    for (int n = 0; n < BookingRecord::kMaxServices; ++n)
        row.Add(BookingServiceColumn(n), booking.services[static_cast<std::size_t>(n)]);
    row.Add(QStringLiteral("GroupID"), booking.groupId);
    return kNoError;
}

// Builds a period's row the same way as BookingValues. It has only the date check, and Reason is
// its one text column.
int PeriodValues(const AvailabilityRecord& period, RowValues& row)
{
    const OleDate start = NightOf(period.startDate);
    const OleDate end = NightOf(period.endDate);
    if (!start.IsValid() || !end.IsValid())
        return kDbRowInsertFailed;
    row.Add(QStringLiteral("RoomID"), period.roomId);
    row.Add(QStringLiteral("UserID"), period.userId);
    row.Add(QStringLiteral("StartDate"), SqlDateText(start));
    row.Add(QStringLiteral("EndDate"), SqlDateText(end));
    row.Add(QStringLiteral("Reason"), HotelTextValue(HotelTable::kRoomAvailability, "Reason", period.reason));
    row.Add(QStringLiteral("IsVisible"), 1);
    return kNoError;
}

}  // namespace

// Bookings of one room whose StartDate..EndDate falls in from..to. An invalid from or to makes the
// query invalid and is refused before anything runs.
int CHotelDatabase::LoadBookings(int hotelId, const OleDate& from, const OleDate& to, int roomId,
                                 std::vector<BookingRecord>& bookings)
{
    TimelineQuery query(HotelTableName(HotelTable::kRoomBooking, hotelId), "StartDate", "EndDate", from, to);
    if (!query.IsValid())
        return kDbRowInsertFailed;
    query.AndRoom(roomId);
    return ReadTimeline(query, "BookingID", ReadBooking, bookings);
}

// Every booking of the room with no date bounds, so there is no validity check to make.
int CHotelDatabase::LoadBookings(int hotelId, int roomId, std::vector<BookingRecord>& bookings)
{
    TimelineQuery query(HotelTableName(HotelTable::kRoomBooking, hotelId));
    query.AndRoom(roomId);
    return ReadTimeline(query, "BookingID", ReadBooking, bookings);
}

// Reads into a local record so that a failed or missing row leaves the caller's booking as it was.
int CHotelDatabase::LoadBooking(int hotelId, int bookingId, BookingRecord& booking)
{
    const QString table = HotelTableName(HotelTable::kRoomBooking, hotelId);
    BookingRecord loaded;
    const int result = LoadRow(QStringLiteral("SELECT * FROM %1 WHERE BookingID = ?").arg(table), {bookingId},
                               [&](FieldReader& row) { return ReadBooking(row, loaded); });
    if (result == kNoError)
        booking = loaded;
    return result;
}

// On success InsertReturning stores the new key in booking.bookingId, which is why booking is not
// const.
int CHotelDatabase::InsertBooking(int hotelId, BookingRecord& booking)
{
    RowValues row;
    const int result = BookingValues(booking, row);
    if (result != kNoError)
        return result;
    return InsertReturning(row.InsertText(HotelTableName(HotelTable::kRoomBooking, hotelId)), row.values, "BookingID",
                           booking.bookingId);
}

// The row to change is found by booking.bookingId. The other columns come from BookingValues, so
// they are checked as for an insert.
int CHotelDatabase::UpdateBooking(int hotelId, const BookingRecord& booking)
{
    RowValues row;
    const int result = BookingValues(booking, row);
    if (result != kNoError)
        return result;
    return UpdateRow(HotelTableName(HotelTable::kRoomBooking, hotelId), row, "BookingID", booking.bookingId);
}

// Builds the row that asRead would write and compares it with the stored row keyed by bookingId.
// The key is passed apart from asRead.bookingId.
int CHotelDatabase::BookingUnchanged(int hotelId, int bookingId, const BookingRecord& asRead)
{
    RowValues row;
    const int result = BookingValues(asRead, row);
    if (result != kNoError)
        return result;
    return StoredRowMatches(HotelTable::kRoomBooking, hotelId, "BookingID", bookingId, row);
}

// Goes through HideRow on the key column, with no check of what is stored.
int CHotelDatabase::DeleteBooking(int hotelId, int bookingId)
{
    return HideRow(HotelTableName(HotelTable::kRoomBooking, hotelId), "BookingID", bookingId);
}

int CHotelDatabase::DeleteBookingIfUnchanged(int hotelId, const BookingRecord& asRead)
{
    // The groups' lock first, as CheckedWrite and the membership wrappers take it, so that two workstations
    // never wait for each other's second lock.
    return WithTableLock(HotelTable::kHotelGroups, [&] {
        return WithTableLock(HotelTable::kRoomBooking, hotelId, [&] {
            // The comparison and the deletion both run while both table locks are held, so nothing
            // is written between them through these wrappers.
            const int result = BookingUnchanged(hotelId, asRead.bookingId, asRead);
            return result == kNoError ? DeleteBookingWithGroup(hotelId, asRead) : result;
        });
    });
}

// Any load failure gives an empty string, which can't be told from a booking stored with an empty
// name.
QString CHotelDatabase::GetBookingClientName(int hotelId, int bookingId)
{
    BookingRecord booking;
    return LoadBooking(hotelId, bookingId, booking) == kNoError ? booking.clientName : QString();
}

QString CHotelDatabase::GetBookingNameAndPhone(int hotelId, int bookingId)
{
    BookingRecord booking;
    if (LoadBooking(hotelId, bookingId, booking) != kNoError)
        return {};
    // For name N and phone P this gives "N (P)". The brackets stay even when the phone is empty.
    return booking.clientName + QStringLiteral(" (") + booking.clientPhone + u')';
}

QString CHotelDatabase::GetBookingNameAndNotes(int hotelId, int bookingId)
{
    BookingRecord booking;
    if (LoadBooking(hotelId, bookingId, booking) != kNoError)
        return {};
    // For name N and notes A this gives "N - A". The separator stays even when the notes are
    // empty.
    return booking.clientName + QStringLiteral(" - ") + booking.clientAnnotation;
}

// The same range query as LoadBookings, run on the availability table and keyed by AvailabilityID.
int CHotelDatabase::LoadUnavailability(int hotelId, const OleDate& from, const OleDate& to, int roomId,
                                       std::vector<AvailabilityRecord>& periods)
{
    TimelineQuery query(HotelTableName(HotelTable::kRoomAvailability, hotelId), "StartDate", "EndDate", from, to);
    if (!query.IsValid())
        return kDbRowInsertFailed;
    query.AndRoom(roomId);
    return ReadTimeline(query, "AvailabilityID", ReadPeriod, periods);
}

// On success the new key lands in period.availabilityId.
int CHotelDatabase::InsertUnavailability(int hotelId, AvailabilityRecord& period)
{
    RowValues row;
    const int result = PeriodValues(period, row);
    if (result != kNoError)
        return result;
    return InsertReturning(row.InsertText(HotelTableName(HotelTable::kRoomAvailability, hotelId)), row.values,
                           "AvailabilityID", period.availabilityId);
}

// The row to change is found by period.availabilityId.
int CHotelDatabase::UpdateUnavailability(int hotelId, const AvailabilityRecord& period)
{
    RowValues row;
    const int result = PeriodValues(period, row);
    if (result != kNoError)
        return result;
    return UpdateRow(HotelTableName(HotelTable::kRoomAvailability, hotelId), row, "AvailabilityID",
                     period.availabilityId);
}

// Compares the stored period keyed by periodId with the row that asRead would write.
int CHotelDatabase::PeriodUnchanged(int hotelId, int periodId, const AvailabilityRecord& asRead)
{
    RowValues row;
    const int result = PeriodValues(asRead, row);
    if (result != kNoError)
        return result;
    return StoredRowMatches(HotelTable::kRoomAvailability, hotelId, "AvailabilityID", periodId, row);
}

// Hides the period by its key, with no check of what is stored.
int CHotelDatabase::DeleteUnavailability(int hotelId, int periodId)
{
    return HideRow(HotelTableName(HotelTable::kRoomAvailability, hotelId), "AvailabilityID", periodId);
}

// The comparison row is built before WriteIfUnchanged is called, so a period with an invalid date
// is refused with PeriodValues' code and never reaches the deletion callback.
int CHotelDatabase::DeleteUnavailabilityIfUnchanged(int hotelId, const AvailabilityRecord& asRead)
{
    RowValues row;
    const int result = PeriodValues(asRead, row);
    if (result != kNoError)
        return result;
    return WriteIfUnchanged(HotelTable::kRoomAvailability, hotelId, "AvailabilityID", asRead.availabilityId, row,
                            [&] { return DeleteUnavailability(hotelId, asRead.availabilityId); });
}

}  // namespace lodgix
