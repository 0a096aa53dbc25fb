/*
 * Tests room features and client services in the master tables, which SetUp creates before each
 * test. A room feature becomes an optional service, returned by LoadRoomServices, only once it has
 * a price. Names are unique without regard to case, but only within their own table. Deleting a
 * service hides it without removing it, so name lookups still find it. Lookups by an unknown id
 * give empty values rather than errors.
 */
#include "hoteldbtest.h"

namespace lodgix {
namespace {

class HotelServicesTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (!IsSkipped()) {
            ASSERT_EQ(CreateMasterTables(Db()), kNoError);
        }
    }

    // Collects the names LoadRoomServices returns. If loading fails, EXPECT_TRUE fails the test,
    // but whatever was gathered is still returned.
    std::vector<QString> OptionalServiceNames()
    {
        std::vector<ServiceRecord> services;
        EXPECT_TRUE(Db().LoadRoomServices(services));
        std::vector<QString> names;
        for (const ServiceRecord& service : services)
            names.push_back(service.name);
        return names;
    }
};

TEST_P(HotelServicesTest, AFeatureGivenAPriceBecomesAnOptionalService)
{
    EXPECT_TRUE(OptionalServiceNames().empty());  // the nine default features cost nothing
    int id = 0;
    // Inserted with no price, the new feature is not yet optional; the update giving it a price of
    // 1550 cents makes it one.
    ASSERT_EQ(Db().InsertRoomService(QStringLiteral("Culla"), Money(), VatRate(), id), kNoError);
    EXPECT_TRUE(OptionalServiceNames().empty());
    ASSERT_EQ(Db().UpdateRoomService(id, QStringLiteral("Culla"), Money::FromCents(1550), VatRate::FromHundredths(1000)),
              kNoError);
    std::vector<ServiceRecord> services;
    ASSERT_TRUE(Db().LoadRoomServices(services));
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0], (ServiceRecord{id, Money::FromCents(1550), QStringLiteral("Culla"), false}));
    EXPECT_EQ(Db().GetRoomServicePrice(id), Money::FromCents(1550));
    EXPECT_EQ(Db().GetRoomServicePrice(id + 1000), Money());

    int other = 0;
    // A name differing only in case is refused, both when inserting and when renaming feature 1 to
    // it.
    EXPECT_EQ(Db().InsertRoomService(QStringLiteral("culla"), Money(), VatRate(), other), kDbStatementFailed);
    EXPECT_EQ(Db().UpdateRoomService(1, QStringLiteral("CULLA"), Money(), VatRate()), kDbStatementFailed);
    // A deleted service keeps its name for the rooms that still list it.
    ASSERT_EQ(Db().OpenRecordset(QStringLiteral("UPDATE RoomServices SET IsVisible = 0 WHERE IDRoomService = ?"), {id}),
              kNoError);
    // The name lookup still finds a hidden feature, while the list of optional services leaves it
    // out.
    EXPECT_EQ(Db().GetRoomServiceName(id), QStringLiteral("Culla"));
    EXPECT_EQ(Db().GetRoomServiceName(id + 1000), QString());
    EXPECT_TRUE(OptionalServiceNames().empty());
}

TEST_P(HotelServicesTest, ClientServicesAreComparedWithThemselvesOnly)
{
    int id = 0;
    // "Televisore" is accepted here although start-up seeds a room feature of that name, because
    // client services are compared only with other client services.
    ASSERT_EQ(Db().InsertClientService(QStringLiteral("Televisore"), Money::FromCents(500), VatRate::FromHundredths(2200),
                                       id),
              kNoError);
    EXPECT_EQ(Db().GetClientServicePrice(id), Money::FromCents(500));
    EXPECT_EQ(Db().GetClientServiceVat(id), VatRate::FromHundredths(2200));
    int other = 0;
    EXPECT_EQ(Db().InsertClientService(QStringLiteral("TELEVISORE"), Money(), VatRate(), other), kDbStatementFailed);
    // kInternetAccessService is refused as well: an entry of that name is already in the table.
    EXPECT_EQ(Db().InsertClientService(QString::fromLatin1(kInternetAccessService), Money(), VatRate(), other),
              kDbStatementFailed);

    // Deleting an unknown name fails and changes nothing; two visible rows remain, the seeded one
    // and "Televisore".
    EXPECT_EQ(Db().DeleteClientService(QStringLiteral("Lavanderia")), kDbStatementFailed);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM ClientServices WHERE IsVisible = 1")), 2);
    // Deleting matches names without case. A second delete of the same name fails because the row
    // is already hidden, and the name is then free for a new insert.
    ASSERT_EQ(Db().DeleteClientService(QStringLiteral("televisore")), kNoError);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM ClientServices WHERE IsVisible = 1")), 1);
    EXPECT_EQ(Db().DeleteClientService(QStringLiteral("Televisore")), kDbStatementFailed);
    ASSERT_EQ(Db().InsertClientService(QStringLiteral("Televisore"), Money(), VatRate(), other), kNoError);
    EXPECT_EQ(Db().GetClientServiceVat(other + 1000), VatRate());
}

INSTANTIATE_DB_TEST(HotelServicesTest);

}  // namespace
}  // namespace lodgix
