/*
 * Tests group membership at two levels: the in-memory helpers that find, add and remove rooms in a
 * GroupRecord, and the database calls that move a room between groups as a booking or stay is
 * inserted, updated, checked out, closed or deleted. A GroupRecord keeps its rooms in a fixed
 * array, and roomCount marks how many slots are members. The fixture prepares a hotel, inserts
 * groups and reads back their rooms and listing, so each test compares membership before and after
 * a call. The tests check that a group whose last room leaves drops out of LoadGroups, that a
 * failing call leaves the groups as they were, that several stays close all together or not at
 * all, and that two connections checking out rooms of one group at once both remove their rooms.
 */
#include "groupmembers.h"
#include "hoteldbtest.h"

#include <latch>
#include <thread>

namespace lodgix {
namespace {

// Writes the rooms straight into consecutive slots, without the duplicate check of AddRoomToGroup.
// The post-increment puts each room at the slot equal to the count before it, so {5, 7, 9} gives
// slots 0 to 2 holding 5, 7, 9 and roomCount 3.
GroupRecord GroupOf(std::initializer_list<int> rooms)
{
    GroupRecord group;
    for (const int room : rooms)
        group.rooms[static_cast<std::size_t>(group.roomCount++)] = room;
    return group;
}

TEST(GroupMembers, AddFindAndRemove)
{
    GroupRecord group = GroupOf({5, 7, 9});
    // FindRoomInGroup gives the slot index of a member, here 1 for room 7, and -1 for a room that
    // is not in the group.
    EXPECT_EQ(FindRoomInGroup(7, group), 1);
    EXPECT_EQ(FindRoomInGroup(8, group), -1);
    AddRoomToGroup(7, group);  // present already
    EXPECT_EQ(group.roomCount, 3);
    // Removing the room in slot 0 moves the later members down in order, so 7 and 9 end up in
    // slots 0 and 1 with no gap.
    RemoveRoomFromGroup(5, group);
    EXPECT_EQ(group.roomCount, 2);
    EXPECT_EQ(group.rooms[0], 7);
    EXPECT_EQ(group.rooms[1], 9);
    // Removing a room that is not a member leaves the record untouched.
    RemoveRoomFromGroup(5, group);
    EXPECT_EQ(group.roomCount, 2);
    // A new member goes into the first free slot, here slot 2, because roomCount was 2.
    AddRoomToGroup(40000, group);
    EXPECT_EQ(FindRoomInGroup(40000, group), 2);

    // Slots after the count are no members.
    group.rooms[10] = 77;
    EXPECT_EQ(FindRoomInGroup(77, group), -1);

    // Fills every slot and then adds one more room: the add is dropped, the count stays at
    // kMaxRooms, and the array compares equal to its copy, so no slot was overwritten.
    GroupRecord full;
    for (int room = 1; room <= GroupRecord::kMaxRooms; ++room)
        AddRoomToGroup(room, full);
    const GroupRecord before = full;
    AddRoomToGroup(1000, full);
    EXPECT_EQ(full.roomCount, GroupRecord::kMaxRooms);
    EXPECT_EQ(full.rooms, before.rooms);
}

// The helpers check with EXPECT rather than ASSERT, so a failed database call is reported and the
// test goes on with whatever the record then holds.
class HotelMembershipTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        // m_hotel stays 0 when the backend is skipped, because PrepareHotel needs the database.
        if (!IsSkipped())
            m_hotel = PrepareHotel();
    }

    // Inserts a group for the fixture's hotel with the given rooms in that order, and returns the
    // id that InsertGroup writes back into the record.
    int NewGroup(std::initializer_list<int> rooms)
    {
        GroupRecord group = GroupOf(rooms);
        group.name = QStringLiteral("Gruppo");
        group.hotelId = m_hotel;
        group.creationDate = OleDate(2027, 1, 2, 3, 4, 5);
        EXPECT_EQ(Db().InsertGroup(1, group), kNoError);
        return group.id;
    }

    // Returns only the first roomCount slots, in slot order, so a room moved into a group shows up
    // at its end, as {8, 5} does below.
    std::vector<int> Rooms(int groupId)
    {
        GroupRecord group;
        EXPECT_EQ(Db().LoadGroup(groupId, group), kNoError);
        return {group.rooms.begin(), group.rooms.begin() + group.roomCount};
    }

    // True when LoadGroups lists the group for the hotel; a group whose last room has left is
    // expected to be missing from the list.
    bool Visible(int groupId)
    {
        std::vector<GroupListEntry> groups;
        EXPECT_EQ(Db().LoadGroups(m_hotel, 1, groups), kNoError);
        return std::any_of(groups.begin(), groups.end(), [&](const GroupListEntry& entry) { return entry.id == groupId; });
    }

    // Inserts an open stay for the room and group over 1 to 3 March. The checkout time is set only
    // after the insert, so the stored stay has none while the returned copy carries the time that
    // later checkout calls use.
    CheckInRecord Stay(int room, int group)
    {
        CheckInRecord stay;
        stay.roomId = room;
        stay.groupId = group;
        stay.startDate = OleDate(2027, 3, 1);
        stay.endDate = OleDate(2027, 3, 3);
        stay.checkInDate = OleDate(2027, 3, 1, 15, 0);
        EXPECT_EQ(Db().InsertCheckIn(m_hotel, stay), kNoError);
        stay.checkOutDate = OleDate(2027, 3, 4, 10, 0);
        return stay;
    }

    int m_hotel = 0;
};

TEST_P(HotelMembershipTest, BookingsMoveTheirRoomBetweenGroups)
{
    const int three = NewGroup({1, 2});
    const int four = NewGroup({8});
    BookingRecord booking;
    booking.roomId = 5;
    booking.groupId = three;
    booking.startDate = booking.endDate = OleDate(2027, 3, 1);
    ASSERT_EQ(Db().InsertBookingWithGroup(m_hotel, booking), kNoError);
    EXPECT_GT(booking.bookingId, 0);
    // Inserting the booking for room 5 fills bookingId and appends 5 to group three's rooms.
    EXPECT_EQ(Rooms(three), (std::vector<int>{1, 2, 5}));

    // From a group to itself: the group is not even written.
    ASSERT_EQ(Db().OpenRecordset(QStringLiteral("UPDATE HotelGroups SET GroupName = 'kept' WHERE ID = ?"), {three}),
              kNoError);
    Db().CloseRecordset();
    // The old and new group are both three, so the group keeps the name that the raw UPDATE above
    // gave it.
    ASSERT_EQ(Db().UpdateBookingWithGroup(m_hotel, three, booking), kNoError);
    GroupRecord group;
    ASSERT_EQ(Db().LoadGroup(three, group), kNoError);
    EXPECT_EQ(group.name, QStringLiteral("kept"));

    // Moving the booking to four takes room 5 out of three and appends it to four after room 8.
    booking.groupId = four;
    ASSERT_EQ(Db().UpdateBookingWithGroup(m_hotel, three, booking), kNoError);
    EXPECT_EQ(Rooms(three), (std::vector<int>{1, 2}));
    EXPECT_EQ(Rooms(four), (std::vector<int>{8, 5}));

    // The last room leaving hides the group.
    const int alone = NewGroup({5});
    booking.groupId = alone;
    // Room 5 is already the only member of alone, so the move adds no second copy. Deleting the
    // booking then takes 5 out, which leaves alone empty and unlisted, while three still has rooms
    // and stays listed.
    ASSERT_EQ(Db().UpdateBookingWithGroup(m_hotel, four, booking), kNoError);
    ASSERT_EQ(Db().DeleteBookingWithGroup(m_hotel, booking), kNoError);
    EXPECT_TRUE(Rooms(alone).empty());
    EXPECT_FALSE(Visible(alone));
    EXPECT_TRUE(Visible(three));
    std::vector<BookingRecord> bookings;
    ASSERT_EQ(Db().LoadBookings(m_hotel, 0xFFFF, bookings), kNoError);
    EXPECT_TRUE(bookings.empty());

    // A group that is not there is passed over.
    booking.groupId = alone + 50;
    // The booking is stored even though alone + 50 names no group.
    ASSERT_EQ(Db().InsertBookingWithGroup(m_hotel, booking), kNoError);
}

TEST_P(HotelMembershipTest, AFailedTableOperationLeavesTheGroupsAsTheyWere)
{
    const int from = NewGroup({1, 2});
    const int to = NewGroup({3});
    CheckInRecord stay = Stay(2, from);
    // Once the stay is closed, the update is refused with kDbRecordSelection and neither group
    // changes: room 2 stays in from, and to still holds only 3.
    ASSERT_EQ(Db().CloseCheckIn(m_hotel, stay), kNoError);
    stay.groupId = to;
    EXPECT_EQ(Db().UpdateCheckInWithGroup(m_hotel, from, stay), kDbRecordSelection);  // closed: no edit
    EXPECT_EQ(Rooms(from), (std::vector<int>{1, 2}));
    EXPECT_EQ(Rooms(to), std::vector<int>{3});

    CheckInRecord missing = Stay(1, from);
    // Shifting the id by 100 names no stored stay, so CheckOutWithGroup fails and room 1 stays in
    // from.
    missing.checkInId += 100;
    EXPECT_EQ(Db().CheckOutWithGroup(m_hotel, missing), kDbRecordSelection);
    EXPECT_EQ(Rooms(from), (std::vector<int>{1, 2}));

    BookingRecord undated;
    undated.roomId = 9;
    undated.groupId = to;
    // An invalid start date makes the row insert fail, and room 9 is not added to to.
    undated.startDate = OleDate::Invalid();
    EXPECT_EQ(Db().InsertBookingWithGroup(m_hotel, undated), kDbRowInsertFailed);
    EXPECT_EQ(Rooms(to), std::vector<int>{3});
}

TEST_P(HotelMembershipTest, StaysLeaveTheirGroupOnCheckOutAndDelete)
{
    const int group = NewGroup({1, 2, 3});
    CheckInRecord first = Stay(1, group);
    CheckInRecord second = Stay(2, group);
    // Checking out room 1 and deleting room 2's stay each take that room out of the group, leaving
    // {3}; both stays are gone from the open list.
    ASSERT_EQ(Db().CheckOutWithGroup(m_hotel, first), kNoError);
    ASSERT_EQ(Db().DeleteCheckInWithGroup(m_hotel, second), kNoError);
    EXPECT_EQ(Rooms(group), std::vector<int>{3});
    std::vector<CheckInRecord> open;
    ASSERT_EQ(Db().LoadCheckIns(m_hotel, 0xFFFF, open), kNoError);
    EXPECT_TRUE(open.empty());

    CheckInRecord third = Stay(3, group);
    // Group 0 as the new group takes room 3 out with no group to go to. It was the group's last
    // room, so the group is no longer listed.
    third.groupId = 0;
    ASSERT_EQ(Db().UpdateCheckInWithGroup(m_hotel, group, third), kNoError);
    EXPECT_FALSE(Visible(group));
}

TEST_P(HotelMembershipTest, StaysCheckedOutTogetherCloseAllOrNone)
{
    const int group = NewGroup({1, 2, 3});
    std::vector<CheckInRecord> stays{Stay(1, group), Stay(2, group), Stay(3, group)};
    std::vector<CheckInRecord> open;
    // The stays as the bill read them: open, as stored.
    const auto asRead = [](std::vector<CheckInRecord> closing) {
        for (CheckInRecord& stay : closing)
            stay.checkOutDate = OleDate::Invalid();
        return closing;
    };

    // One stay closed elsewhere meanwhile, one that is not there: nothing closes, the group keeps its rooms.
    CheckInRecord missing = stays[1];
    missing.checkInId += 100;
    // The first list holds an id with no stored stay, and the second repeats stays[0], standing
    // for a stay already closed when it is reached. Each call returns kDbRecordSelection, and all
    // three stays stay open with the group intact.
    for (const auto& refused : {std::vector<CheckInRecord>{stays[0], missing, stays[2]},
                                std::vector<CheckInRecord>{stays[0], stays[1], stays[2], stays[0]}}) {
        EXPECT_EQ(Db().CheckOutStays(m_hotel, asRead(refused), refused), kDbRecordSelection);
        ASSERT_EQ(Db().LoadCheckIns(m_hotel, 0xFFFF, open), kNoError);
        EXPECT_EQ(open.size(), 3u);
        EXPECT_EQ(Rooms(group), (std::vector<int>{1, 2, 3}));
    }

    // A service stored after the bill was built (the record has none): nothing closes.
    ASSERT_EQ(Db().AddStayService(m_hotel, stays[1].checkInId, "Laundry", Money::FromCents(1200), VatRate(), 1), kNoError);
    EXPECT_EQ(Db().CheckOutStays(m_hotel, asRead(stays), stays), kDbRecordSelection);
    ASSERT_EQ(Db().LoadCheckIns(m_hotel, 0xFFFF, open), kNoError);
    EXPECT_EQ(open.size(), 3u);
    // Reloading stays[1] and copying its services makes the record match the store again, as a
    // bill built now would.
    CheckInRecord billedAgain;
    ASSERT_EQ(Db().LoadStay(m_hotel, stays[1].checkInId, billedAgain), kNoError);
    stays[1].serviceCount = billedAgain.serviceCount;
    stays[1].services = billedAgain.services;

    // billed is copied before the document is set, so it matches the stored stays while the
    // closing records carry a receipt file and total for stays[0]. After the checkout every stay
    // is closed, the group is unlisted, and the closed stay holds that document and checkout time.
    const std::vector<CheckInRecord> billed = asRead(stays);
    stays[0].documents[0].file = QStringLiteral("Recv202700001.psx");
    stays[0].documents[0].total = Money::FromCents(12345);
    ASSERT_EQ(Db().CheckOutStays(m_hotel, billed, stays), kNoError);
    ASSERT_EQ(Db().LoadCheckIns(m_hotel, 0xFFFF, open), kNoError);
    EXPECT_TRUE(open.empty());
    EXPECT_FALSE(Visible(group));
    std::vector<CheckInRecord> closed;
    ASSERT_EQ(Db().LoadClosedStays(m_hotel, OleDate(2027, 3, 1), OleDate(2027, 3, 3), 0xFFFF, CHotelDatabase::kAnyGuest, closed),
              kNoError);
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[0].documents[0], stays[0].documents[0]);
    EXPECT_EQ(closed[0].checkOutDate, stays[0].checkOutDate);
}

TEST_P(HotelMembershipTest, TwoCheckOutsOfOneGroupAtOnceBothLeaveIt)
{
    constexpr int kRooms = 8;
    std::vector<int> rooms(kRooms);
    for (int n = 0; n < kRooms; ++n)
        rooms[static_cast<std::size_t>(n)] = n + 1;
    GroupRecord group;
    group.name = QStringLiteral("Convegno");
    group.hotelId = m_hotel;
    group.creationDate = OleDate(2027, 1, 1);
    for (const int room : rooms)
        AddRoomToGroup(room, group);
    ASSERT_EQ(Db().InsertGroup(1, group), kNoError);
    std::vector<CheckInRecord> stays;
    for (const int room : rooms)
        stays.push_back(Stay(room, group.id));

    int failures = 0;
    // Each thread uses its own connection, and the latch holds both until both are connected, so
    // their checkouts overlap; side 0 takes the even-indexed stays and side 1 the odd ones.
    std::latch start(2);
    const auto checkOut = [&](int side) {
        CHotelDatabase database(Parameters());
        if (database.Connect(kServer) != kNoError) {
            ++failures;
            return;
        }
        start.arrive_and_wait();
        for (std::size_t n = static_cast<std::size_t>(side); n < stays.size(); n += 2)
            if (database.CheckOutWithGroup(m_hotel, stays[n]) != kNoError)
                ++failures;
    };
    std::thread left(checkOut, 0);
    std::thread right(checkOut, 1);
    left.join();
    right.join();
    // An empty, unlisted group afterwards shows that neither connection's removal of a room
    // overwrote the other's.
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(Visible(group.id));
    EXPECT_TRUE(Rooms(group.id).empty());
}

INSTANTIATE_DB_TEST(HotelMembershipTest);

}  // namespace
}  // namespace lodgix
