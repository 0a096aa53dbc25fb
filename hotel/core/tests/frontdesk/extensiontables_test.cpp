#include "extensiontables.h"

#include "engineclient.h"
#include "extensionswitches.h"
#include "hotelpbxtest.h"

#include <atomic>
#include <thread>

namespace lodgix {
namespace {

class ExtensionTablesTest : public HotelPbxTest {
protected:
    static std::vector<RoomRecord> Rooms(int count, int pbx)
    {
        std::vector<RoomRecord> rooms(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            rooms[static_cast<std::size_t>(i)].pbx = pbx;
            rooms[static_cast<std::size_t>(i)].extension = i;
        }
        return rooms;
    }
};

TEST_P(ExtensionTablesTest, TheSmallestCapacityOfTheReadablePbxsCutsTheRoomCount)
{
    struct Case {
        const char* name;
        quint8 capacity;
        bool unreadable;
        int expected;
        int limit;
    };
    const Case cases[] = {
        {"capacity 8", 8, false, 8, 8},
        {"no limit", ExtensionTables::kNoCapacityLimit, false, 12, 100},
        {"initialization unreadable", 8, true, 12, 100},
    };
    ListPbxs(2);
    SavePbx(0, 100);  // a readable PBX that limits less than the rooms' count
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavePbx(1, c.capacity);
        if (c.unreadable) {
            ASSERT_TRUE(Catalog().Execute(QStringLiteral("DELETE FROM Initialization_PBX1")));
        }
        ExtensionTables tables;
        EXPECT_EQ(tables.RoomLimit(), ExtensionTables::kMaxRooms) << "nothing read yet";
        EXPECT_EQ(tables.LoadPbxTables(Hotel(), 12), c.expected);
        EXPECT_EQ(tables.RoomLimit(), c.limit) << "the smallest capacity of the readable PBXs";
        ASSERT_EQ(tables.PbxCount(), 2);
        EXPECT_TRUE(tables.PbxAt(0).valid);
        EXPECT_EQ(tables.PbxAt(1).valid, !c.unreadable);
        if (!c.unreadable) {
            EXPECT_EQ(tables.PbxAt(1).initialization.size(), 77);
            EXPECT_EQ(tables.PbxAt(1).systemConfiguration.size(), 26);
        }
    }
}

TEST_P(ExtensionTablesTest, RoomsWithoutRecordsAreNotValidAndARefreshReportsChangedStates)
{
    ListPbxs(1);
    SavePbx(0, 100);
    std::vector<RoomRecord> rooms = Rooms(3, 0);
    rooms[2].extension = 40;  // no such extension
    ExtensionTables tables;
    tables.LoadPbxTables(Hotel(), 3);
    tables.LoadExtensionStates(Hotel(), ExtensionTables::kNoHotel, rooms);
    ASSERT_EQ(tables.RoomCount(), 3);
    EXPECT_TRUE(tables.RoomAt(0).valid);
    EXPECT_EQ(tables.RoomAt(0).programming.size(), 50);
    EXPECT_EQ(tables.RoomAt(1).state, QByteArray("\x01\0\0\0\0", 5));
    EXPECT_FALSE(tables.RoomAt(2).valid);
    EXPECT_FALSE(tables.RoomAt(7).valid);
    EXPECT_EQ(GetExtensionDisplayName(Hotel(), tables, 1), QStringLiteral("INT. 202"));
    ASSERT_EQ(Hotel().SaveDerivedLabel(0, 1, QStringLiteral("Suite blu")), kNoError);
    EXPECT_EQ(GetExtensionDisplayName(Hotel(), tables, 1), QStringLiteral("Suite blu"));

    // The reminder thread's own connection sees the wake-up the engine wrote.
    auto reminder = Connect();
    EXPECT_EQ(tables.RefreshExtensionStates(*reminder), 0);
    const char wakeUp[] = {1, 2, 7, 30, 0};
    ASSERT_EQ(Hotel().UpdateWakeUp(0, QByteArray(wakeUp, 5)), kNoError);
    EXPECT_EQ(tables.RefreshExtensionStates(*reminder), 1);
    EXPECT_EQ(tables.RoomAt(1).state, QByteArray(wakeUp, 5));
    EXPECT_EQ(tables.RefreshExtensionStates(*reminder), 0);
}

// A single wake-up the engine could not give in time is kept as missed: the rooms read it with their states,
// and the reminder's refresh sees it come and go, only in the room of its extension.
TEST_P(ExtensionTablesTest, AMissedWakeUpIsReadWithTheRoomsAndByTheRefresh)
{
    ListPbxs(1);
    SavePbx(0, 100);
    const std::vector<RoomRecord> rooms = Rooms(3, 0);
    const QByteArray missed("\x01\x02\x09\x33\x00", 5);  // single, 09:51
    using Owed = CSqlDatabase::OwedKind;
    ASSERT_EQ(Hotel().OweToPbx(0, 1, Owed::kMissedWakeUp, missed), kNoError);
    ASSERT_EQ(Hotel().OweToPbx(0, 2, Owed::kWakeUp, missed), kNoError);  // owed, not missed
    ExtensionTables tables;
    tables.LoadPbxTables(Hotel(), 3);
    tables.LoadExtensionStates(Hotel(), ExtensionTables::kNoHotel, rooms);
    EXPECT_EQ(tables.RoomAt(0).missedWakeUp, QByteArray());
    EXPECT_EQ(tables.RoomAt(1).missedWakeUp, missed);
    EXPECT_EQ(tables.RoomAt(2).missedWakeUp, QByteArray());

    auto reminder = Connect();
    EXPECT_EQ(tables.RefreshExtensionStates(*reminder), 0);
    ASSERT_EQ(Hotel().SettleOwed(0, 1, Owed::kMissedWakeUp), kNoError);
    EXPECT_EQ(tables.RefreshExtensionStates(*reminder), 1);
    EXPECT_EQ(tables.RoomAt(1).missedWakeUp, QByteArray());
    ASSERT_EQ(Hotel().OweToPbx(0, 2, Owed::kMissedWakeUp, missed), kNoError);
    EXPECT_EQ(tables.RefreshExtensionStates(*reminder), 1);
    EXPECT_EQ(tables.RoomAt(2).missedWakeUp, missed);
    EXPECT_EQ(tables.RefreshExtensionStates(*reminder), 0);
}

// Another workstation gives a room another telephone, or deletes it, after these tables were read: a
// change sent for the room (outside calls on or off, a wake-up) is refused before the PBX is asked (the
// engine here answers nobody), and the catalog keeps the records of the old and the new extension as they
// were. Read again, the tables give the room its new telephone and nothing refuses the change for it.
TEST_P(ExtensionTablesTest, AChangeForARoomWhoseTelephoneMovedReachesNeitherThePbxNorTheCatalog)
{
    ListPbxs(1);
    SavePbx(0, 100);
    const int hotelId = PrepareHotel();
    const auto stored = [&](int extension) {
        QByteArray programming;
        QByteArray state;
        EXPECT_EQ(Hotel().ReadDerivedProgrammation(0, extension, programming), kNoError);
        EXPECT_EQ(Hotel().ReadWakeUp(0, extension, state), kNoError);
        return programming + state;
    };
    const CEngineClient nobody("127.0.0.1", 1);
    const struct {
        const char* what;
        int extension;
        bool deleted;
    } cases[] = {{"another extension", 3, false}, {"the room deleted", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RoomRecord room;
        room.label = QString::fromLatin1(c.what).left(10);
        room.pbx = 0;
        room.extension = 2;
        ASSERT_EQ(Db().InsertRoom(hotelId, room, &room.id), kNoError);
        std::vector<RoomRecord> rooms;
        ASSERT_EQ(Db().LoadRooms(hotelId, rooms), kNoError);
        ASSERT_EQ(rooms.size(), 1u);
        ExtensionTables tables;
        tables.LoadPbxTables(Hotel(), 1);
        tables.LoadExtensionStates(Hotel(), hotelId, rooms);
        ASSERT_TRUE(tables.RoomAt(0).valid);
        StoredWakeUp wakeUp;
        ASSERT_EQ(ReadRoomWakeUp(Hotel(), tables, 0, wakeUp), kNoError);
        ASSERT_GT(wakeUp.record.size(), kWakeUpModeByte);
        if (c.deleted) {
            ASSERT_EQ(Db().DeleteRoom(hotelId, rooms[0]), kNoError);
        } else {
            RoomRecord moved = rooms[0];
            moved.extension = c.extension;
            ASSERT_EQ(Db().UpdateRoom(hotelId, moved), kNoError);
        }
        const QByteArray before2 = stored(2);
        const QByteArray before3 = stored(3);
        for (const bool enable : {true, false}) {
            SCOPED_TRACE(enable);
            EXPECT_EQ(SwitchOutsideCalls(nobody, Hotel(), tables, 0, enable), kExtensionRoomPhoneChanged);
        }
        QByteArray other = wakeUp.record;
        other[kWakeUpModeByte] = static_cast<char>(other[kWakeUpModeByte] == 0 ? 1 : 0);
        EXPECT_EQ(SendWakeUp(nobody, Hotel(), tables, 0, wakeUp, other), kExtensionRoomPhoneChanged);
        EXPECT_EQ(stored(2), before2);
        EXPECT_EQ(stored(3), before3);
        if (!c.deleted) {
            // Read again: the room's new telephone is the one asked for, and the PBX (here nobody) is.
            ASSERT_EQ(Db().LoadRooms(hotelId, rooms), kNoError);
            tables.LoadExtensionStates(Hotel(), hotelId, rooms);
            EXPECT_NE(SwitchOutsideCalls(nobody, Hotel(), tables, 0, true), kExtensionRoomPhoneChanged);
            ASSERT_EQ(Db().DeleteRoom(hotelId, rooms[0]), kNoError);
        }
    }
}

// The word of a wake-up missed belongs to the guest of the room its telephone rang in: a room given another
// telephone ends it on the old and the new extension; a new guest's check-in ends its room's, but not through
// a desk whose tables still give the room the telephone it had. Other extensions keep theirs.
TEST_P(ExtensionTablesTest, TheWordOfAMissedWakeUpEndsWhenTheRoomsTelephoneMovesOrANewGuestComes)
{
    ListPbxs(1);
    SavePbx(0, 100);
    const int hotelId = PrepareHotel();
    using Owed = CSqlDatabase::OwedKind;
    const QByteArray missed("\x01\x02\x09\x33\x00", 5);  // single, 09:51
    const auto missedOn = [&] {
        std::vector<CSqlDatabase::OwedChange> owed;
        EXPECT_EQ(Hotel().ReadOwedChanges(0, owed), kNoError);
        std::vector<int> extensions;
        for (const CSqlDatabase::OwedChange& change : owed)
            if (change.kind == Owed::kMissedWakeUp)
                extensions.push_back(change.extension);
        return extensions;
    };
    for (const int extension : {1, 2, 3})
        ASSERT_EQ(Hotel().OweToPbx(0, extension, Owed::kMissedWakeUp, missed), kNoError);
    RoomRecord room;
    room.label = QStringLiteral("101");
    room.pbx = 0;
    room.extension = 1;
    ASSERT_EQ(Hotel().InsertRoom(hotelId, room, &room.id), kNoError);
    std::vector<RoomRecord> rooms;
    ASSERT_EQ(Hotel().LoadRooms(hotelId, rooms), kNoError);
    ASSERT_EQ(rooms.size(), 1u);
    ExtensionTables tables;
    tables.LoadPbxTables(Hotel(), 1);
    tables.LoadExtensionStates(Hotel(), hotelId, rooms);

    // Another desk gives the room extension 2.
    RoomRecord moved = rooms[0];
    moved.extension = 2;
    ASSERT_EQ(Hotel().UpdateRoomIfUnchanged(hotelId, rooms[0], moved), kNoError);
    EXPECT_EQ(missedOn(), std::vector<int>{3});

    // A check-in at this desk, whose tables still give the room extension 1: another room's word stays.
    ASSERT_EQ(Hotel().OweToPbx(0, 1, Owed::kMissedWakeUp, missed), kNoError);
    EXPECT_EQ(EndRoomMissedWakeUp(Hotel(), tables, 0), kExtensionRoomPhoneChanged);
    EXPECT_EQ(missedOn(), (std::vector<int>{1, 3}));
    // Read again, the room's own word ends.
    ASSERT_EQ(Hotel().OweToPbx(0, 2, Owed::kMissedWakeUp, missed), kNoError);
    ASSERT_EQ(Hotel().LoadRooms(hotelId, rooms), kNoError);
    tables.LoadExtensionStates(Hotel(), hotelId, rooms);
    EXPECT_EQ(EndRoomMissedWakeUp(Hotel(), tables, 0), kNoError);
    EXPECT_EQ(missedOn(), (std::vector<int>{1, 3}));
}

TEST_P(ExtensionTablesTest, AReaderNeverSeesAStateHalfWritten)
{
    ListPbxs(1);
    SavePbx(0, 100);
    ExtensionTables tables;
    tables.LoadExtensionStates(Hotel(), ExtensionTables::kNoHotel, Rooms(1, 0));
    const QByteArray a(5, '\x01'), b(5, '\x02');
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        for (int i = 0; !stop; ++i)
            tables.SetState(0, i % 2 ? a : b);
    });
    const QByteArray loaded = tables.RoomAt(0).state;
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray state = tables.RoomAt(0).state;
        torn += state == a || state == b || state == loaded ? 0 : 1;
    }
    EXPECT_EQ(torn, 0);
    stop = true;
    writer.join();
}

INSTANTIATE_DB_TEST(ExtensionTablesTest);

}  // namespace
}  // namespace lodgix
