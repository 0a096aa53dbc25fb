/*
 * Checks groups and agreements (conventions) on each backend. Two groups with the same name and
 * creation time get distinct ids. LoadGroups filters by hotel and by booking-group value, in
 * creation-date order. A row written without a BookingGroup value appears under both 0 and 1. A
 * smaller update keeps the slots past the new count. Groups without a date, or with more than
 * kMaxRooms rooms, are refused. Convention labels must be unique regardless of case: inserts are
 * checked against deleted conventions as well, and updates only against live ones.
 */
#include "hoteldbtest.h"

namespace lodgix {
namespace {

class HotelGroupsTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (!IsSkipped())
            m_hotel = PrepareHotel();
    }

    // Each listed room goes into the next slot, and roomCount ends as the number listed: {1, 2}
    // gives rooms[0] = 1, rooms[1] = 2, roomCount = 2.
    GroupRecord Group(const QString& name, std::initializer_list<int> rooms) const
    {
        GroupRecord group;
        group.name = name;
        group.hotelId = m_hotel;
        group.creationDate = OleDate(2026, 12, 10, 17, 30, 5);
        for (const int room : rooms)
            group.rooms[static_cast<std::size_t>(group.roomCount++)] = room;
        return group;
    }

    std::vector<GroupListEntry> Groups(int bookingGroup)
    {
        std::vector<GroupListEntry> groups;
        EXPECT_EQ(Db().LoadGroups(m_hotel, bookingGroup, groups), kNoError);
        return groups;
    }

    // Each price slot gets its own value, 7001 + i cents, so prices stored into the wrong slot
    // fail the comparison. A VAT of 1000 hundredths is 10.00.
    static ConventionRecord Convention(const QString& label)
    {
        ConventionRecord convention;
        convention.label = label;
        for (int i = 0; i < PriceTable::kCount; ++i)
            convention.prices.prices[static_cast<std::size_t>(i)] = Money::FromCents(7001 + i);
        convention.vat = VatRate::FromHundredths(1000);
        return convention;
    }

    int m_hotel = 0;
};

TEST_P(HotelGroupsTest, TwoGroupsOfOneNameInOneSecondAreTwo)
{
    GroupRecord first = Group(QStringLiteral("Gita scolastica"), {1, 2});
    GroupRecord second = first;
    // The first argument is the booking-group value that LoadGroups filters by later.
    ASSERT_EQ(Db().InsertGroup(1, first), kNoError);
    ASSERT_EQ(Db().InsertGroup(1, second), kNoError);
    EXPECT_NE(first.id, second.id);
    // Both are listed, in insertion order, each as its name and id.
    EXPECT_EQ(Groups(1), (std::vector<GroupListEntry>{{first.name, first.id}, {second.name, second.id}}));
    GroupRecord loaded;
    ASSERT_EQ(Db().LoadGroup(second.id, loaded), kNoError);
    EXPECT_EQ(loaded.id, second.id);
    // The second group keeps the same creation date, so only the id tells the two apart.
    EXPECT_EQ(loaded.creationDate, first.creationDate);
    // An id with no row reports kDbRecordSelection.
    EXPECT_EQ(Db().LoadGroup(second.id + 10, loaded), kDbRecordSelection);
}

TEST_P(HotelGroupsTest, AGroupMadeSmallerKeepsItsOldSlots)
{
    GroupRecord group = Group(QStringLiteral("Famiglia"), {40000, 40001, 40002});
    ASSERT_EQ(Db().InsertGroup(0, group), kNoError);
    // Only slot 0 is rewritten and the count drops to 2. The stored slot past the new count still
    // reads 40002, and slot 3, never written, reads 0.
    group.roomCount = 2;
    group.rooms[0] = 7;
    ASSERT_EQ(Db().UpdateGroup(group), kNoError);
    GroupRecord loaded;
    ASSERT_EQ(Db().LoadGroup(group.id, loaded), kNoError);
    EXPECT_EQ(loaded.roomCount, 2);
    EXPECT_EQ(loaded.rooms[0], 7);
    EXPECT_EQ(loaded.rooms[1], 40001);
    EXPECT_EQ(loaded.rooms[2], 40002);
    EXPECT_EQ(loaded.rooms[3], 0);
    ASSERT_EQ(Db().DeleteGroup(group.id), kNoError);
    // A deleted group is no longer listed for its booking value.
    EXPECT_TRUE(Groups(0).empty());
}

TEST_P(HotelGroupsTest, GroupsWrittenBeforeTheBookingValueBelongToEveryValue)
{
    GroupRecord booked = Group(QStringLiteral("Prenotazione"), {1});
    GroupRecord stay = Group(QStringLiteral("Soggiorno"), {2});
    ASSERT_EQ(Db().InsertGroup(1, booked), kNoError);
    ASSERT_EQ(Db().InsertGroup(0, stay), kNoError);
    // Written directly with SQL, with no BookingGroup column, so this row has no booking value of
    // its own.
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("INSERT INTO HotelGroups (HotelID,GroupName,CreationDate,IsVisible,"
                                                 "NumElement) VALUES (%1,'Vecchio','2020-01-01 00:00:00',1,0)")
                                      .arg(m_hotel)));
    const auto names = [](const std::vector<GroupListEntry>& groups) {
        QStringList list;
        for (const GroupListEntry& group : groups)
            list << group.name;
        return list;
    };
    // Vecchio, dated 2020, comes before the 2026 groups, and it appears under both values.
    EXPECT_EQ(names(Groups(1)), (QStringList{"Vecchio", "Prenotazione"}));  // by creation date
    EXPECT_EQ(names(Groups(0)), (QStringList{"Vecchio", "Soggiorno"}));
    std::vector<GroupListEntry> other;
    // Another hotel's id sees none of these groups.
    ASSERT_EQ(Db().LoadGroups(m_hotel + 1, 1, other), kNoError);
    EXPECT_TRUE(other.empty());
}

TEST_P(HotelGroupsTest, GroupsWithoutADateOrWithTooManyRoomsAreRefused)
{
    GroupRecord group = Group(QStringLiteral("Senza data"), {1});
    group.creationDate = OleDate::Invalid();
    // A missing date fails at the insert with kDbRowInsertFailed, while too many rooms is refused
    // with kDbRecordSelection.
    EXPECT_EQ(Db().InsertGroup(0, group), kDbRowInsertFailed);
    group = Group(QStringLiteral("Troppi"), {});
    group.roomCount = GroupRecord::kMaxRooms + 1;
    EXPECT_EQ(Db().InsertGroup(0, group), kDbRecordSelection);
    group.roomCount = GroupRecord::kMaxRooms;
    ASSERT_EQ(Db().InsertGroup(0, group), kNoError);
    // A stored count of 300 is above kMaxRooms, so LoadGroup then refuses the row.
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("UPDATE HotelGroups SET NumElement = 300")));
    GroupRecord loaded;
    EXPECT_EQ(Db().LoadGroup(group.id, loaded), kDbRecordSelection);
}

TEST_P(HotelGroupsTest, DeletedAgreementsKeepTheirLabelForNewOnesButNotForRenames)
{
    int id = 0;
    ASSERT_EQ(Db().InsertConvention(Convention(QStringLiteral("Agenzia L'Isola")), &id), kNoError);
    ConventionRecord loaded;
    ASSERT_EQ(Db().LoadConvention(id, loaded), kNoError);
    // The loaded record equals a freshly built convention with the same label, so every price and
    // the VAT come back as written.
    EXPECT_EQ(loaded, Convention(QStringLiteral("Agenzia L'Isola")));
    // A label differing only in case is refused.
    EXPECT_EQ(Db().InsertConvention(Convention(QStringLiteral("agenzia l'isola"))), kDbRecordSelection);

    ASSERT_EQ(Db().DeleteConvention(id), kNoError);
    // The deleted convention's label still blocks a new insert.
    EXPECT_EQ(Db().InsertConvention(Convention(QStringLiteral("Agenzia L'Isola"))), kDbRecordSelection);
    int other = 0;
    ASSERT_EQ(Db().InsertConvention(Convention(QStringLiteral("Fiera")), &other), kNoError);
    // An update, however, may take that label.
    ASSERT_EQ(Db().UpdateConvention(other, Convention(QStringLiteral("Agenzia L'Isola"))), kNoError);
    int third = 0;
    ASSERT_EQ(Db().InsertConvention(Convention(QStringLiteral("Terza")), &third), kNoError);
    // Now that another live convention holds the label, this update is refused in any letter case.
    EXPECT_EQ(Db().UpdateConvention(third, Convention(QStringLiteral("AGENZIA L'ISOLA"))), kDbRecordSelection);
    EXPECT_EQ(Db().LoadConvention(third + 10, loaded), kDbRecordSelection);
}

TEST_P(HotelGroupsTest, AnAgreementIsFoundByLabelAfterItWasDeleted)
{
    ConventionRecord convention = Convention(QStringLiteral("Congresso"));
    // One price is set far from the template's values, so the loaded prices must match the edited
    // table rather than the template.
    convention.prices.Price(Season::kHigh, Treatment::kHalfBoard) = Money::FromCents(999999);
    int id = 0;
    ASSERT_EQ(Db().InsertConvention(convention, &id), kNoError);
    ASSERT_EQ(Db().DeleteConvention(id), kNoError);
    ConventionRecord loaded;
    // The lookup ignores case, finds the deleted convention and returns the label as stored.
    ASSERT_TRUE(Db().LoadConventionByLabel(QStringLiteral("congresso"), loaded));
    EXPECT_EQ(loaded.prices, convention.prices);
    EXPECT_EQ(loaded.label, QStringLiteral("Congresso"));
    EXPECT_FALSE(Db().LoadConventionByLabel(QStringLiteral("Nessuna"), loaded));
}

INSTANTIATE_DB_TEST(HotelGroupsTest);

}  // namespace
}  // namespace lodgix
