/*
 * Checks how bookings and unavailability periods are written to and read back from a prepared
 * hotel's tables. The fixture makes booking records for user 3 and reads back client names from
 * range queries. The tests show that dates lose their time of day, that a range keeps both of its
 * bounds and can be limited to one room, and that texts are cut to their columns. They also show
 * that a deleted booking is hidden but can still be loaded by its key, that a service count beyond
 * its slots is refused both when written and when read, and that periods can be updated and
 * deleted.
 */
#include "hoteldbtest.h"

namespace lodgix {
namespace {

class HotelBookingsTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (!IsSkipped())
            m_hotel = PrepareHotel();
    }

    // client is empty unless given; every booking belongs to user 3.
    BookingRecord Booking(int room, const OleDate& start, const OleDate& end, const QString& client = {})
    {
        BookingRecord booking;
        booking.roomId = room;
        booking.userId = 3;
        booking.startDate = start;
        booking.endDate = end;
        booking.clientName = client;
        return booking;
    }

    // Takes the record by value, so the id that InsertBooking fills in is returned and the
    // caller's record keeps none.
    int Insert(BookingRecord booking)
    {
        EXPECT_EQ(Db().InsertBooking(m_hotel, booking), kNoError) << Db().LastError().toStdString();
        return booking.bookingId;
    }

    // The clients of the bookings a range query returns.
    QStringList Clients(const OleDate& from, const OleDate& to, int room = CHotelDatabase::kAllRooms)
    {
        std::vector<BookingRecord> bookings;
        // kAllRooms unless a room is given; the client names come in the order LoadBookings
        // returns them.
        EXPECT_EQ(Db().LoadBookings(m_hotel, from, to, room, bookings), kNoError);
        QStringList clients;
        for (const BookingRecord& booking : bookings)
            clients << booking.clientName;
        return clients;
    }

    int m_hotel = 0;
};

TEST_P(HotelBookingsTest, OneNightIsStoredAtMidnightAndFoundOnItsDay)
{
    // 15:30 on both ends is stored as midnight, and a booking whose start equals its end is one
    // night.
    const int id = Insert(Booking(101, OleDate(2027, 3, 10, 15, 30), OleDate(2027, 3, 10, 15, 30), "Rossi"));
    BookingRecord loaded;
    ASSERT_EQ(Db().LoadBooking(m_hotel, id, loaded), kNoError);
    EXPECT_EQ(loaded.startDate, OleDate(2027, 3, 10));
    EXPECT_EQ(loaded.endDate, OleDate(2027, 3, 10));
    EXPECT_EQ(Clients(OleDate(2027, 3, 10), OleDate(2027, 3, 10)), QStringList{"Rossi"});
    // The day after the single night finds nothing.
    EXPECT_EQ(Clients(OleDate(2027, 3, 11), OleDate(2027, 3, 11)), QStringList{});
}

TEST_P(HotelBookingsTest, ARangeFindsWhatStartsEndsOrSpansInsideIt)
{
    Insert(Booking(1, OleDate(2027, 2, 25), OleDate(2027, 3, 5), "ends inside"));
    Insert(Booking(2, OleDate(2027, 3, 28), OleDate(2027, 4, 3), "starts inside"));
    Insert(Booking(3, OleDate(2027, 2, 20), OleDate(2027, 4, 10), "spans"));
    Insert(Booking(4, OleDate(2027, 2, 20), OleDate(2027, 2, 28), "before"));
    EXPECT_EQ(Clients(OleDate(2027, 3, 1), OleDate(2027, 3, 31)),
              (QStringList{"ends inside", "starts inside", "spans"}));
    // Both bounds belong to the range: a last night on the first day counts, a start the day after the last
    // does not.
    EXPECT_EQ(Clients(OleDate(2027, 2, 28), OleDate(2027, 3, 27)), (QStringList{"ends inside", "spans", "before"}));
    // From 6 March on, only the booking spanning the whole month is left.
    EXPECT_EQ(Clients(OleDate(2027, 3, 6), OleDate(2027, 3, 27)), QStringList{"spans"});
    // A room filter takes that room alone; 0xFFFF every room.
    EXPECT_EQ(Clients(OleDate(2027, 3, 1), OleDate(2027, 3, 31), 2), QStringList{"starts inside"});
    // 0xFFFF returns all four bookings.
    EXPECT_EQ(Clients(OleDate(2027, 2, 1), OleDate(2027, 4, 30), 0xFFFF).size(), 4);
    std::vector<BookingRecord> bookings;
    // An invalid start date is refused with kDbRowInsertFailed.
    EXPECT_EQ(Db().LoadBookings(m_hotel, OleDate::Invalid(), OleDate(2027, 3, 1), 0xFFFF, bookings),
              kDbRowInsertFailed);
}

TEST_P(HotelBookingsTest, TextsComeBackAsWrittenAndCutToTheirColumns)
{
    // 251 x's plus the 5 characters of "l'ora" make 256, filling the column.
    const QString annotation = QString(251, u'x') + QStringLiteral("l'ora");  // the whole column
    BookingRecord booking = Booking(7, OleDate(2027, 5, 1), OleDate(2027, 5, 3), QStringLiteral("D'Angelo"));
    booking.clientPhone = QStringLiteral("0039 06 5550123");
    // The "beyond" part is cut off when stored.
    booking.clientAnnotation = annotation + QStringLiteral("beyond");
    booking.treatment = QStringLiteral("Mezza pensione");
    booking.groupId = 9;
    booking.serviceCount = 2;
    booking.services[0] = 70000;
    booking.services[1] = 4;
    // Index 31 is used although serviceCount is 2, and it comes back as written.
    booking.services[31] = 12;  // unused slots are stored as the record has them
    const int id = Insert(booking);
    BookingRecord loaded;
    ASSERT_EQ(Db().LoadBooking(m_hotel, id, loaded), kNoError);
    booking.bookingId = id;
    booking.clientAnnotation = annotation;
    // A whole-record comparison, once the id and the cut annotation are set on the expected
    // record.
    EXPECT_EQ(loaded, booking);
    EXPECT_EQ(Db().GetBookingClientName(m_hotel, id), QStringLiteral("D'Angelo"));
    // Formatted as the name, then the phone in brackets.
    EXPECT_EQ(Db().GetBookingNameAndPhone(m_hotel, id), QStringLiteral("D'Angelo (0039 06 5550123)"));
    EXPECT_EQ(Db().GetBookingNameAndNotes(m_hotel, id), QStringLiteral("D'Angelo - ") + annotation);
    // An id that does not exist gives an empty string.
    EXPECT_EQ(Db().GetBookingNameAndPhone(m_hotel, id + 1), QString());
}

TEST_P(HotelBookingsTest, AHiddenBookingIsLoadedByKeyAndShownAgainByAnUpdate)
{
    BookingRecord booking = Booking(5, OleDate(2027, 6, 1), OleDate(2027, 6, 2), "Bianchi");
    booking.bookingId = Insert(booking);
    // DeleteBooking hides the row: the listing of all rooms is empty, but the load by key still
    // finds it.
    ASSERT_EQ(Db().DeleteBooking(m_hotel, booking.bookingId), kNoError);
    std::vector<BookingRecord> visible;
    ASSERT_EQ(Db().LoadBookings(m_hotel, 0xFFFF, visible), kNoError);
    EXPECT_TRUE(visible.empty());
    BookingRecord loaded;
    EXPECT_EQ(Db().LoadBooking(m_hotel, booking.bookingId, loaded), kNoError);
    // A key that was never stored gives kDbRecordSelection.
    EXPECT_EQ(Db().LoadBooking(m_hotel, booking.bookingId + 1, loaded), kDbRecordSelection);

    booking.endDate = OleDate(2027, 6, 4, 9, 15);
    // The update shows the booking again and drops the 09:15 time from its end date.
    ASSERT_EQ(Db().UpdateBooking(m_hotel, booking), kNoError);
    ASSERT_EQ(Db().LoadBookings(m_hotel, 5, visible), kNoError);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].endDate, OleDate(2027, 6, 4));
    // A filter on another room still finds nothing.
    ASSERT_EQ(Db().LoadBookings(m_hotel, 6, visible), kNoError);
    EXPECT_TRUE(visible.empty());
}

TEST_P(HotelBookingsTest, CountsBeyondTheirSlotsAreRefused)
{
    BookingRecord booking = Booking(5, OleDate(2027, 6, 1), OleDate(2027, 6, 2), "Verdi");
    // 33 services is one more than the 32 slots, indices 0-31, and the insert refuses it.
    booking.serviceCount = 33;
    EXPECT_EQ(Db().InsertBooking(m_hotel, booking), kDbRecordSelection);
    booking.serviceCount = 1;
    const int id = Insert(booking);
    // Forces the stored count past the slots, so that the readers meet it.
    ASSERT_EQ(Db().OpenRecordset(QStringLiteral("UPDATE RoomBooking_%1 SET NumOptionalServices = 33").arg(m_hotel)),
              kNoError);
    Db().CloseRecordset();
    BookingRecord loaded;
    EXPECT_EQ(Db().LoadBooking(m_hotel, id, loaded), kDbRecordSelection);
    std::vector<BookingRecord> bookings(1);
    EXPECT_EQ(Db().LoadBookings(m_hotel, 0xFFFF, bookings), kDbRecordSelection);
    // The failed load leaves the caller's vector as it was.
    EXPECT_EQ(bookings.size(), 1u);  // as the caller had it
}

TEST_P(HotelBookingsTest, UnavailabilityPeriods)
{
    AvailabilityRecord period;
    period.roomId = 12;
    period.userId = 2;
    period.startDate = OleDate(2027, 3, 1, 10, 0);
    // Times of day are given on both ends; they are read back as midnights.
    period.endDate = OleDate(2027, 3, 3, 18, 0);
    period.reason = QStringLiteral("Lavori all'impianto");
    ASSERT_EQ(Db().InsertUnavailability(m_hotel, period), kNoError);
    EXPECT_GT(period.availabilityId, 0);
    std::vector<AvailabilityRecord> periods;
    // The period ends on 3 March, so a range that starts that day finds it.
    ASSERT_EQ(Db().LoadUnavailability(m_hotel, OleDate(2027, 3, 3), OleDate(2027, 3, 9), 0xFFFF, periods), kNoError);
    ASSERT_EQ(periods.size(), 1u);
    EXPECT_EQ(periods[0].startDate, OleDate(2027, 3, 1));
    EXPECT_EQ(periods[0].endDate, OleDate(2027, 3, 3));
    EXPECT_EQ(periods[0].reason, period.reason);

    period.endDate = OleDate(2027, 3, 2);
    ASSERT_EQ(Db().UpdateUnavailability(m_hotel, period), kNoError);
    ASSERT_EQ(Db().LoadUnavailability(m_hotel, OleDate(2027, 3, 3), OleDate(2027, 3, 9), 0xFFFF, periods), kNoError);
    // Ending on 2 March now, it no longer reaches the 3-9 March range.
    EXPECT_TRUE(periods.empty());
    // Found on its last day when filtered by its own room, 12.
    ASSERT_EQ(Db().LoadUnavailability(m_hotel, OleDate(2027, 3, 2), OleDate(2027, 3, 2), 12, periods), kNoError);
    EXPECT_EQ(periods.size(), 1u);
    // Once deleted, it is no longer found even on its own room and day.
    ASSERT_EQ(Db().DeleteUnavailability(m_hotel, period.availabilityId), kNoError);
    ASSERT_EQ(Db().LoadUnavailability(m_hotel, OleDate(2027, 3, 2), OleDate(2027, 3, 2), 12, periods), kNoError);
    EXPECT_TRUE(periods.empty());
}

INSTANTIATE_DB_TEST(HotelBookingsTest);

}  // namespace
}  // namespace lodgix
