// Two desks, each on its own connection and thread, race the same guarded writes of the hotel round after
// round: every change reported stored must be stored, and a refused one must have changed nothing.
#include "hoteldbtest.h"

#include "guardedrace.h"

#include <array>
#include <functional>

namespace lodgix {
namespace {

constexpr int kRounds = 30;
// Each desk adds its own step to the amount it read: the stored amount counts both desks' stored writes
// apart, as long as the first desk's count stays below 100.
constexpr std::array<qint64, 2> kSteps = {1, 100};
const Money kStartAmount = Money::FromCents(10000);

// A desk whose read and write are given as functions of its own connection.
class HotelRaceSide : public RaceSide {
public:
    HotelRaceSide(std::unique_ptr<CHotelDatabase> database, std::function<bool(CHotelDatabase&)> read,
                  std::function<int(CHotelDatabase&)> write)
        : m_database(std::move(database)), m_read(std::move(read)), m_write(std::move(write)) {}
    bool Read() override { return m_read(*m_database); }
    int Write() override { return m_write(*m_database); }

private:
    std::unique_ptr<CHotelDatabase> m_database;
    std::function<bool(CHotelDatabase&)> m_read;
    std::function<int(CHotelDatabase&)> m_write;
};

class HotelRaceTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (IsSkipped())
            return;
        m_hotel = PrepareHotel();
    }

    // Races the two desks and checks the stored amount against what they were told.
    void ExpectNoLostChange(const std::function<std::unique_ptr<RaceSide>(int side)>& open,
                            const std::function<Money()>& stored)
    {
        const RaceTally tally =
            RaceGuardedWrites(kRounds, open, {CHotelDatabase::kRecordChanged, CHotelDatabase::kRecordRemoved});
        EXPECT_EQ(tally.failed, 0);
        for (std::size_t side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            EXPECT_EQ(tally.stored[side] + tally.refused[side], kRounds);
        }
        // Both read before either writes: one write of each round finds the record as it read it.
        EXPECT_EQ(tally.stored[0] + tally.stored[1], kRounds);
        // Every write reported stored is stored; a refused one added nothing.
        EXPECT_EQ(stored().Cents(), kStartAmount.Cents() + tally.stored[0] * kSteps[0] + tally.stored[1] * kSteps[1]);
    }

    int m_hotel = 0;
};

TEST_P(HotelRaceTest, TwoDesksRacingOnOneStayLoseNoStoredChange)
{
    CheckInRecord stay;
    stay.roomId = 2;
    stay.startDate = OleDate(2027, 5, 1);
    stay.endDate = OleDate(2027, 5, 3);
    stay.checkInDate = OleDate(2027, 5, 1, 15, 0);
    stay.dailyPrice = kStartAmount;
    ASSERT_EQ(Db().InsertCheckIn(m_hotel, stay), kNoError);
    const int hotel = m_hotel;
    const int id = stay.checkInId;
    ExpectNoLostChange(
        [&](int side) -> std::unique_ptr<RaceSide> {
            auto read = std::make_shared<CheckInRecord>();
            const qint64 step = kSteps[static_cast<std::size_t>(side)];
            return std::make_unique<HotelRaceSide>(
                Connect(), [=](CHotelDatabase& db) { return db.LoadStay(hotel, id, *read) == kNoError; },
                [=](CHotelDatabase& db) {
                    CheckInRecord edited = *read;
                    edited.dailyPrice = read->dailyPrice + Money::FromCents(step);
                    return db.UpdateReadCheckIn(hotel, *read, edited);
                });
        },
        [&] {
            CheckInRecord stored;
            EXPECT_EQ(Db().LoadStay(hotel, id, stored), kNoError);
            return stored.dailyPrice;
        });
}

TEST_P(HotelRaceTest, TwoDesksRacingOnOneServiceLoseNoStoredChange)
{
    const QString name = QStringLiteral("Lavanderia");
    const VatRate vat = VatRate::FromHundredths(2200);
    int id = 0;
    ASSERT_EQ(Db().InsertClientService(name, kStartAmount, vat, id), kNoError);
    ExpectNoLostChange(
        [&](int side) -> std::unique_ptr<RaceSide> {
            auto price = std::make_shared<Money>();
            auto rate = std::make_shared<VatRate>();
            const qint64 step = kSteps[static_cast<std::size_t>(side)];
            return std::make_unique<HotelRaceSide>(
                Connect(),
                [=](CHotelDatabase& db) {
                    *price = db.GetClientServicePrice(id);
                    *rate = db.GetClientServiceVat(id);
                    return price->Cents() != 0;
                },
                [=](CHotelDatabase& db) {
                    return db.UpdateClientServiceIfUnchanged(id, name, *price, *rate, name,
                                                             *price + Money::FromCents(step), *rate);
                });
        },
        [&] { return Db().GetClientServicePrice(id); });
}

INSTANTIATE_DB_TEST(HotelRaceTest);

}  // namespace
}  // namespace lodgix
