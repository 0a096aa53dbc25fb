/*
 * Checks the rules for common areas on each backend the test is instantiated for. A code is
 * refused while a live area holds it, even in other letter case, and a label is refused the same
 * way. Deleting an area hides its row but keeps its code. Areas marked free are left out of the
 * chargeable list. SetUp creates the table once the base fixture is ready, Area builds a record
 * and Labels reads back what the database lists, in its order.
 */
#include "hoteldbtest.h"

namespace lodgix {
namespace {

class HotelCommonAreasTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        // The table is made with kCreate only when the base SetUp left the test running.
        if (!IsSkipped()) {
            ASSERT_EQ(Db().EnsureCommonAreasTable(CHotelDatabase::kCreate), kNoError);
        }
    }

    static CommonAreaRecord Area(const QString& label, const QString& code, bool free)
    {
        CommonAreaRecord area;
        area.label = label;
        area.code = code;
        area.free = free;
        return area;
    }

    // Uses LoadChargeableAreas when chargeableOnly is set and LoadCommonAreas otherwise. It keeps
    // each label in the order returned. A failed load is only recorded by EXPECT, so the caller
    // still gets whatever labels were read.
    QStringList Labels(bool chargeableOnly)
    {
        std::vector<CommonAreaRecord> areas;
        EXPECT_EQ(chargeableOnly ? Db().LoadChargeableAreas(areas) : Db().LoadCommonAreas(areas), kNoError);
        QStringList labels;
        for (const CommonAreaRecord& area : areas)
            labels << area.label;
        return labels;
    }
};

TEST_P(HotelCommonAreasTest, ACodeInUseIsRefusedUntilItsAreaIsDeleted)
{
    int pool = 0;
    ASSERT_EQ(Db().InsertCommonArea(Area(QStringLiteral("Piscina"), QStringLiteral("0123456789ABCDEF"), false), &pool),
              kNoError);
    // This code differs from the pool's only in letter case and is refused with
    // kDbRecordSelection, so codes are compared without case.
    EXPECT_EQ(Db().InsertCommonArea(Area(QStringLiteral("Palestra"), QStringLiteral("0123456789abcdef"), false)),
              kDbRecordSelection);
    // A new code with the pool's label in capitals is refused too, so labels are unique regardless
    // of case.
    EXPECT_EQ(Db().InsertCommonArea(Area(QStringLiteral("PISCINA"), QStringLiteral("X"), false)), kDbRecordSelection);
    int gym = 0;
    ASSERT_EQ(Db().InsertCommonArea(Area(QStringLiteral("Palestra"), QStringLiteral("G1"), true), &gym), kNoError);
    // An update may not take a code that another live area holds either.
    EXPECT_EQ(Db().UpdateCommonArea(gym, Area(QStringLiteral("Palestra"), QStringLiteral("0123456789ABCDEF"), true)),
              kDbRecordSelection);

    ASSERT_EQ(Db().DeleteCommonArea(pool), kNoError);
    // Deleting an id that has no row reports kDbRecordSelection.
    EXPECT_EQ(Db().DeleteCommonArea(pool + 100), kDbRecordSelection);
    CommonAreaRecord deleted;
    // The deleted area still loads by id with visible cleared, while the listing below leaves it
    // out.
    ASSERT_EQ(Db().LoadCommonArea(pool, deleted), kNoError);
    EXPECT_FALSE(deleted.visible);
    EXPECT_EQ(deleted.code, QStringLiteral("0123456789ABCDEF"));  // all sixteen characters
    EXPECT_EQ(Labels(false), QStringList{"Palestra"});
    // With the pool deleted, its code can be given to a new area.
    ASSERT_EQ(Db().InsertCommonArea(Area(QStringLiteral("Sauna"), QStringLiteral("0123456789ABCDEF"), false)), kNoError);
}

TEST_P(HotelCommonAreasTest, FreeAreasAreNeverCharged)
{
    for (const auto& [label, free] : {std::pair{"Piscina", false}, std::pair{"Giardino", true}, std::pair{"Spa", false}})
        ASSERT_EQ(Db().InsertCommonArea(Area(QLatin1String(label), QLatin1String(label), free)), kNoError);
    EXPECT_EQ(Labels(false), (QStringList{"Piscina", "Giardino", "Spa"}));
    EXPECT_EQ(Labels(true), (QStringList{"Piscina", "Spa"}));
    CommonAreaRecord spa;
    ASSERT_EQ(Db().LoadCommonArea(3, spa), kNoError);
    spa.free = true;
    ASSERT_EQ(Db().UpdateCommonArea(3, spa), kNoError);
    EXPECT_EQ(Labels(true), QStringList{"Piscina"});
}

INSTANTIATE_DB_TEST(HotelCommonAreasTest);

}  // namespace
}  // namespace lodgix
