/*
 * Checks that the start-up steps create every hotel table with its columns in the order
 * HotelColumns lists, and that a second run changes neither tables nor data. RunStartUp runs the
 * steps in order: the operators table, the master tables, the hotel configuration, a first hotel
 * if none loads, that hotel's own tables and its seasons. ExpectAllTables then compares each
 * table's actual column names with the expected list. Further tests cover tables left with fewer
 * columns by an older version, the test-only table check, upgrades that cannot be made, and hotel
 * ids above 255 in table names.
 */
#include "hoteldbtest.h"

namespace lodgix {
namespace {

class HotelSchemaTest : public HotelDbTest {
protected:
    // Every table start-up makes for one hotel, with its columns in order.
    void ExpectAllTables(int hotelId)
    {
        // These ten tables are shared by all hotels and named without an id. The four in the next
        // loop belong to one hotel and are named with hotelId.
        const HotelTable global[] = {HotelTable::kHotelConfiguration, HotelTable::kHotelPeriod,
                                     HotelTable::kGuestConfiguration, HotelTable::kCompanyConfiguration,
                                     HotelTable::kOperators,          HotelTable::kRoomServices,
                                     HotelTable::kClientServices,     HotelTable::kGuestConventions,
                                     HotelTable::kCommonAreas,        HotelTable::kHotelGroups};
        for (const HotelTable table : global)
            EXPECT_EQ(TableColumns(HotelTableName(table)), RunNames(HotelColumns(table))) << HotelTableName(table).toStdString();
        for (const HotelTable table : {HotelTable::kRoomBooking, HotelTable::kRoomAvailability,
                                       HotelTable::kRoomCheckIn, HotelTable::kRoomMessages})
            EXPECT_EQ(TableColumns(HotelTableName(table, hotelId)), RunNames(HotelColumns(table)))
                << HotelTableName(table, hotelId).toStdString();
    }

    // Fails the test at the first step that does not return kNoError. hotelId receives the id of
    // the single listed hotel, and seasons receives what LoadOrStoreSeasons gave. The first test
    // calls it twice to show the second run changes nothing.
    void RunStartUp(int& hotelId, SeasonTable& seasons)
    {
        ASSERT_EQ(Db().EnsureGlobalTable(HotelTable::kOperators, CHotelDatabase::kCreate), kNoError);
        ASSERT_EQ(CreateMasterTables(Db()), kNoError) << Db().LastError().toStdString();
        ASSERT_EQ(Db().EnsureGlobalTable(HotelTable::kHotelConfiguration), kNoError);
        CurrentHotel current;
        // With an empty hotel table the result is kDbRecordSelection, and a hotel named Aurora
        // with zero rooms is inserted. Any other result must be kDbStatementFailed, so a load that
        // succeeded would fail the test.
        const int loaded = LoadFirstHotel(Db(), current);
        if (loaded == kDbRecordSelection) {
            HotelRecord hotel;
            hotel.name = QStringLiteral("Aurora");
            ASSERT_EQ(Db().InsertHotel(hotel, 0, current.id), kNoError);
        } else {
            ASSERT_EQ(loaded, kDbStatementFailed);  // the hotel has no room table until the wizard makes one
        }
        std::vector<HotelListEntry> hotels;
        ASSERT_EQ(Db().LoadHotelList(hotels), kNoError);
        ASSERT_EQ(hotels.size(), 1u);
        hotelId = hotels.front().id;
        ASSERT_EQ(CreateHotelTables(Db(), hotelId), kNoError) << Db().LastError().toStdString();
        ASSERT_EQ(LoadOrStoreSeasons(Db(), hotelId, seasons), kNoError);
    }
};

TEST_P(HotelSchemaTest, StartUpMakesEveryTableInOrderAndChangesNothingTheSecondTime)
{
    int hotelId = 0;
    SeasonTable seasons;
    RunStartUp(hotelId, seasons);
    ExpectAllTables(hotelId);
    const QStringList groups = TableColumns(QStringLiteral("HotelGroups"));
    // Fixed column counts pin the wide tables: adding or dropping a column anywhere in
    // HotelGroups, RoomCheckIn or RoomBooking changes these numbers.
    ASSERT_EQ(groups.size(), 263);
    EXPECT_EQ(groups.at(261), QStringLiteral("room256"));
    EXPECT_EQ(groups.at(262), QStringLiteral("bookinggroup"));
    EXPECT_EQ(TableColumns(HotelTableName(HotelTable::kRoomCheckIn, hotelId)).size(), 244);
    EXPECT_EQ(TableColumns(HotelTableName(HotelTable::kRoomBooking, hotelId)).size(), 44);
    EXPECT_EQ(seasons, SeasonTable::Defaults());
    // Start-up seeds client service 1 with a price of 1.00 and a VAT of 20.00, as Text prints
    // them.
    EXPECT_EQ(Db().GetClientServicePrice(1).Text(), QStringLiteral("1.00"));
    EXPECT_EQ(Db().GetClientServiceVat(1).Text(), QStringLiteral("20.00"));

    // Features deleted after the first start stay deleted: the table existed.
    ASSERT_EQ(Db().OpenRecordset(QStringLiteral("UPDATE RoomServices SET IsVisible = 0 WHERE IDRoomService = 1")), kNoError);
    // The second run must find the same hotel and the same tables. It must keep the feature hidden
    // above and add no seed rows: nine room services with eight visible, one client service and
    // one period row.
    int again = 0;
    SeasonTable seasonsAgain;
    RunStartUp(again, seasonsAgain);
    EXPECT_EQ(again, hotelId);
    ExpectAllTables(hotelId);
    EXPECT_EQ(seasonsAgain, SeasonTable::Defaults());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM RoomServices")), 9);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM RoomServices WHERE IsVisible = 1")), 8);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM ClientServices")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM HotelPeriod")), 1);
    EXPECT_EQ(Db().GetRoomServiceName(1), QStringLiteral("Televisore"));
}

TEST_P(HotelSchemaTest, TestOnlyFormTellsMissingFromPresent)
{
    for (const HotelTable table : {HotelTable::kOperators, HotelTable::kRoomServices, HotelTable::kClientServices,
                                   HotelTable::kGuestConventions, HotelTable::kCommonAreas}) {
        // kTestOnly reports a missing table with kDbRecordSelection and a present one with
        // kNoError; the kCreate call in between is what makes the table.
        EXPECT_EQ(Db().EnsureGlobalTable(table, CHotelDatabase::kTestOnly), kDbRecordSelection);
        EXPECT_EQ(Db().EnsureGlobalTable(table, CHotelDatabase::kCreate), kNoError);
        EXPECT_EQ(Db().EnsureGlobalTable(table, CHotelDatabase::kTestOnly), kNoError);
    }
    // The two dedicated checks must agree with EnsureGlobalTable for tables it has just created.
    EXPECT_EQ(Db().EnsureGuestConventionsTable(CHotelDatabase::kTestOnly), kNoError);
    EXPECT_EQ(Db().EnsureCommonAreasTable(CHotelDatabase::kTestOnly), kNoError);
    Db().Close();
    // After Close the check must fail, and with a code other than kDbRecordSelection, so a lost
    // connection is never taken for a missing table.
    EXPECT_NE(Db().EnsureGlobalTable(HotelTable::kOperators, CHotelDatabase::kTestOnly), kNoError);
    EXPECT_NE(Db().EnsureGlobalTable(HotelTable::kOperators, CHotelDatabase::kTestOnly), kDbRecordSelection);
}

TEST_P(HotelSchemaTest, TablesOfOlderVersionsGainTheirMissingColumnsInOrder)
{
    struct OldTable {
        HotelTable table;
        int hotelId;
        std::size_t columns;  // what the older version made
    };
    const OldTable old[] = {
        {HotelTable::kRoomBooking, 1, 9},          // up to IsVisible
        {HotelTable::kRoomCheckIn, 1, 221},        // up to Service40IVA
        {HotelTable::kGuestConfiguration, 0, 19},  // without ConventionName
        {HotelTable::kHotelGroups, 0, 262},        // without BookingGroup
    };
    // Each table is first created with only the leading columns of its current list, as many as
    // the OldTable entry gives.
    for (const OldTable& table : old)
        ASSERT_EQ(Db().CreateTable(CSqlDatabase::kSharedTable, HotelTableName(table.table, table.hotelId),
                                   HotelColumns(table.table).first(table.columns)),
                  kNoError);
    ASSERT_EQ(Db().AddConventionNameColumn(), kNoError);
    // AddConventionNameColumn and CreateHotelTables must then append every missing column, so each
    // table ends equal to the full list.
    ASSERT_EQ(CreateHotelTables(Db(), 1), kNoError) << Db().LastError().toStdString();
    for (const OldTable& table : old)
        EXPECT_EQ(TableColumns(HotelTableName(table.table, table.hotelId)), RunNames(HotelColumns(table.table)))
            << HotelTableName(table.table, table.hotelId).toStdString();
    const QStringList checkIn = TableColumns(QStringLiteral("RoomCheckIn_1"));
    // Added columns go at the end: RoomCheckIn keeps its first 221 columns and gains the
    // service-40 columns and groupid from index 221. It ends with the two UTC columns from index
    // 242, for 244 columns in all.
    EXPECT_EQ(checkIn.mid(221, 3), (QStringList{"service40userid", "service40date", "groupid"}));
    EXPECT_EQ(checkIn.mid(242), (QStringList{"checkinutc", "checkoututc"}));
}

TEST_P(HotelSchemaTest, AnUpgradeThatCannotBeMadeIsReported)
{
    // No such table: the column cannot be added, and the caller hears of it.
    EXPECT_NE(Db().AddRoomBookingColumns(7), kNoError);
    EXPECT_NE(Db().AddCheckInColumns(7), kNoError);
    // Hotel id 0, and a per-hotel table requested as a global one, both give
    // kDbTableCreationFailed.
    EXPECT_EQ(Db().EnsureHotelTable(HotelTable::kRoomBooking, 0), kDbTableCreationFailed);
    EXPECT_EQ(Db().EnsureGlobalTable(HotelTable::kRoomBooking), kDbTableCreationFailed);
}

TEST_P(HotelSchemaTest, HotelIdsBeyondAByteNameTheirTables)
{
    ASSERT_EQ(Db().EnsureGlobalTable(HotelTable::kHotelConfiguration), kNoError);
    constexpr int kHotels = 300;
    ASSERT_EQ(Db().BeginTransaction(), kNoError);
    // The 300 hotels inserted in one transaction must take ids 1 to 300 in order.
    for (int i = 1; i <= kHotels; ++i) {
        HotelRecord hotel;
        // Names are zero-padded to three digits, as in "Hotel 007", so ordering by name and
        // ordering by id agree.
        hotel.name = QStringLiteral("Hotel %1").arg(i, 3, 10, QLatin1Char('0'));
        int id = 0;
        // Each hotel's room count is its own number, so hotel 256 is stored with 256 rooms.
        ASSERT_EQ(Db().InsertHotel(hotel, i, id), kNoError);
        ASSERT_EQ(id, i);
    }
    ASSERT_EQ(Db().CommitTransaction(), kNoError);
    std::vector<HotelListEntry> hotels;
    ASSERT_EQ(Db().LoadHotelList(hotels), kNoError);
    ASSERT_EQ(hotels.size(), static_cast<std::size_t>(kHotels));
    for (int i = 0; i < kHotels; ++i) {
        EXPECT_EQ(hotels[static_cast<std::size_t>(i)].id, i + 1);
        EXPECT_EQ(hotels[static_cast<std::size_t>(i)].name, QStringLiteral("Hotel %1").arg(i + 1, 3, 10, QLatin1Char('0')));
    }
    // Hotel 256 must get tables named RoomBooking_256. An id cut to a byte would turn 256 into 0,
    // hence the check that RoomBooking_0 does not exist.
    ASSERT_EQ(CreateHotelTables(Db(), 256), kNoError);
    bool exists = false;
    ASSERT_EQ(Db().TableExists(QStringLiteral("RoomBooking_256"), exists), kNoError);
    EXPECT_TRUE(exists);
    ASSERT_EQ(Db().TableExists(QStringLiteral("RoomBooking_0"), exists), kNoError);
    EXPECT_FALSE(exists);
    HotelRecord hotel;
    int rooms = 0;
    ASSERT_EQ(Db().LoadHotel(hotel, rooms, 256), kNoError);
    EXPECT_EQ(hotel.name, QStringLiteral("Hotel 256"));
    EXPECT_EQ(rooms, 256);  // a room count is no byte either
}

INSTANTIATE_DB_TEST(HotelSchemaTest);

}  // namespace
}  // namespace lodgix
