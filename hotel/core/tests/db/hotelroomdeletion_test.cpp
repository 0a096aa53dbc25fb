// A room deleted at one desk while another books it, checks a guest in or closes it, on each backend: a
// booking, period or stay goes only into a room that is still there, and a room holding bookings ahead is
// not deleted. Two desks are two connections; one race runs them on two threads.
#include "hoteldbtest.h"

#include "guardedrace.h"

#include <algorithm>
#include <functional>

namespace lodgix {
namespace {

const OleDate kToday(2027, 12, 15);

bool AllFree(const RoomDayRecords& rows)
{
    return rows.bookings.empty() && rows.unavailability.empty() && rows.stays.empty();
}

class HotelRoomDeletionTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (IsSkipped())
            return;
        m_hotel = PrepareHotel();
    }

    RoomRecord AddRoom(const QString& label)
    {
        RoomRecord room;
        room.label = label;
        room.quality = 3;
        EXPECT_EQ(Db().InsertRoom(m_hotel, room, &room.id), kNoError);
        return room;
    }

    static BookingRecord Booking(int room, const OleDate& first, const OleDate& last, const QString& name)
    {
        BookingRecord booking;
        booking.roomId = room;
        booking.startDate = first;
        booking.endDate = last;
        booking.clientName = name;
        return booking;
    }

    bool RoomVisible(int room)
    {
        std::vector<RoomRecord> rooms;
        EXPECT_EQ(Db().LoadRooms(m_hotel, rooms), kNoError);
        return std::any_of(rooms.begin(), rooms.end(), [&](const RoomRecord& stored) { return stored.id == room; });
    }

    int m_hotel = 0;
};

// Desk B read its rooms at its start; desk A deletes room 102 and 104 since. Whatever B writes into them is
// refused with kRoomDeleted and nothing is stored; the room it still has stays as it was.
TEST_P(HotelRoomDeletionTest, ARoomDeletedAtAnotherDeskTakesNoBookingPeriodOrStay)
{
    const RoomRecord kept = AddRoom(QStringLiteral("101"));
    const RoomRecord deleted = AddRoom(QStringLiteral("102"));
    const auto deskB = Connect();
    ASSERT_EQ(Db().DeleteRoom(m_hotel, deleted, kToday), kNoError);

    struct Case {
        const char* what;
        std::function<int(int room)> write;
        const char* table;
    };
    const Case cases[] = {
        {"booking",
         [&](int room) {
             BookingRecord booking = Booking(room, OleDate(2027, 12, 23), OleDate(2027, 12, 24), QStringLiteral("Neri"));
             return deskB->InsertBookingChecked(m_hotel, booking, AllFree);
         },
         "RoomBooking"},
        {"group booking",
         [&](int room) {
             GroupRecord group;
             group.name = QStringLiteral("Coro");
             group.hotelId = m_hotel;
             group.creationDate = kToday;
             BookingRecord booking = Booking(room, OleDate(2027, 12, 23), OleDate(2027, 12, 24), QStringLiteral("Coro"));
             return deskB->InsertGroupBooking(m_hotel, group, {room}, booking);
         },
         "RoomBooking"},
        {"unavailable period",
         [&](int room) {
             AvailabilityRecord period;
             period.roomId = room;
             period.startDate = period.endDate = OleDate(2027, 12, 20);
             period.reason = QStringLiteral("Pittura");
             return deskB->InsertUnavailabilityChecked(m_hotel, period, AllFree);
         },
         "RoomAvailability"},
        {"check-in",
         [&](int room) {
             CheckInRecord stay;
             stay.roomId = room;
             stay.startDate = stay.endDate = kToday;
             stay.checkInDate = OleDate(2027, 12, 15, 10, 0);
             stay.dailyPrice = Money::FromCents(4500);
             return deskB->InsertCheckInChecked(m_hotel, stay, kToday, AllFree);
         },
         "RoomCheckIn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QStringLiteral("%1_%2").arg(QLatin1String(c.table)).arg(m_hotel);
        const QString inRoom = QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE RoomID = ?").arg(table);
        EXPECT_EQ(c.write(deleted.id), CHotelDatabase::kRoomDeleted);
        EXPECT_EQ(Count(inRoom, {deleted.id}), 0) << "nothing stored in the deleted room";
        const int before = Count(inRoom, {kept.id});
        EXPECT_EQ(c.write(kept.id), kNoError) << "the room still there takes it";
        EXPECT_EQ(Count(inRoom, {kept.id}), before + 1);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM HotelGroups WHERE GroupName = 'Coro'")), 1)
        << "the refused group booking left no group";
    EXPECT_EQ(Db().RoomStillThere(m_hotel, kept.id), kNoError);
    EXPECT_EQ(Db().RoomStillThere(m_hotel, deleted.id), CHotelDatabase::kRoomDeleted);
}

// Deleting room 104 while it holds a booking for 20/12 would hide that booking from every desk: refused, the
// bookings named; a booking whose last night has passed does not hold the room.
TEST_P(HotelRoomDeletionTest, ARoomHoldingBookingsAheadIsNotDeleted)
{
    const RoomRecord room = AddRoom(QStringLiteral("104"));
    BookingRecord past = Booking(room.id, OleDate(2027, 12, 1), OleDate(2027, 12, 14), QStringLiteral("Gialli"));
    BookingRecord later = Booking(room.id, OleDate(2027, 12, 28), OleDate(2027, 12, 30), QStringLiteral("Verdi"));
    BookingRecord soon = Booking(room.id, OleDate(2027, 12, 20), OleDate(2027, 12, 21), QStringLiteral("Bianchi"));
    for (BookingRecord* booking : {&past, &later, &soon})
        ASSERT_EQ(Db().InsertBooking(m_hotel, *booking), kNoError);

    // Desk B books while desk A's question is shown: A's deletion finds it too.
    std::vector<BookingRecord> ahead;
    ASSERT_EQ(Connect()->DeleteRoom(m_hotel, room, kToday, &ahead), CHotelDatabase::kRoomHasBookings);
    ASSERT_EQ(ahead.size(), 2u);
    EXPECT_EQ(ahead[0].clientName, QStringLiteral("Bianchi"));
    EXPECT_EQ(ahead[1].clientName, QStringLiteral("Verdi"));
    EXPECT_TRUE(RoomVisible(room.id));
    std::vector<BookingRecord> stored;
    ASSERT_EQ(Db().LoadBookings(m_hotel, room.id, stored), kNoError);
    EXPECT_EQ(stored.size(), 3u) << "no booking vanished";

    // Moved or cancelled first, the room goes.
    ASSERT_EQ(Db().DeleteBooking(m_hotel, soon.bookingId), kNoError);
    ASSERT_EQ(Db().DeleteBooking(m_hotel, later.bookingId), kNoError);
    ASSERT_EQ(Db().DeleteRoom(m_hotel, room, kToday, &ahead), kNoError);
    EXPECT_FALSE(RoomVisible(room.id));
}

// Desk A deletes a room while desk B books it, each on its own thread and connection, round after round on
// a fresh room: exactly one of the two wins, and never is a room hidden with a visible booking in it.
TEST_P(HotelRoomDeletionTest, ADeletionAndABookingRacingOnOneRoomNeverLeaveABookingInADeletedRoom)
{
    constexpr int kRounds = 20;
    std::vector<int> rooms;
    for (int n = 0; n < kRounds; ++n)
        rooms.push_back(AddRoom(QStringLiteral("R%1").arg(n, 2, 10, QLatin1Char('0'))).id);
    const int hotel = m_hotel;
    class Side : public RaceSide {
    public:
        Side(std::unique_ptr<CHotelDatabase> database, std::vector<int> rooms, int hotel, bool deletes)
            : m_database(std::move(database)), m_rooms(std::move(rooms)), m_hotel(hotel), m_deletes(deletes)
        {
        }
        bool Read() override { return ++m_round <= static_cast<int>(m_rooms.size()); }
        int Write() override
        {
            const int room = m_rooms[static_cast<std::size_t>(m_round - 1)];
            if (m_deletes) {
                RoomRecord record;
                record.id = room;
                return m_database->DeleteRoom(m_hotel, record, kToday);
            }
            BookingRecord booking;
            booking.roomId = room;
            booking.startDate = booking.endDate = OleDate(2027, 12, 23);
            booking.clientName = QStringLiteral("Neri");
            return m_database->InsertBookingChecked(m_hotel, booking, AllFree);
        }

    private:
        std::unique_ptr<CHotelDatabase> m_database;
        std::vector<int> m_rooms;
        int m_hotel;
        bool m_deletes;
        int m_round = 0;
    };
    const RaceTally tally = RaceGuardedWrites(
        kRounds, [&](int side) -> std::unique_ptr<RaceSide> { return std::make_unique<Side>(Connect(), rooms, hotel, side == 0); },
        {CHotelDatabase::kRoomHasBookings, CHotelDatabase::kRoomDeleted});
    EXPECT_EQ(tally.failed, 0);
    EXPECT_EQ(tally.stored[0] + tally.stored[1], kRounds) << "one of the two wins each round";
    for (const int room : rooms) {
        SCOPED_TRACE(room);
        std::vector<BookingRecord> bookings;
        ASSERT_EQ(Db().LoadBookings(m_hotel, room, bookings), kNoError);
        EXPECT_NE(RoomVisible(room), bookings.empty());
    }
}

INSTANTIATE_DB_TEST(HotelRoomDeletionTest);

}  // namespace
}  // namespace lodgix
