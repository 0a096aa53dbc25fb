/*
 * Checks how stays are billed against a prepared hotel database, with one PBX and one room whose
 * calls are written straight into LogCalls. The fixture builds its StayBilling lazily on the first
 * Billing() call, from the hotel, rooms, rating and settings it holds at that moment. Rating, room
 * or PBX changes therefore come before that first call, or m_billing is reset so the next call
 * builds a new object. The tests cover phone charges by pulses or by seconds, stay and group
 * bills, key-card area lines, the hour repeated when the clocks go back, and season and treatment
 * prices read from the database.
 */
#include "staybilling.h"

#include "callcost.h"
#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "defaulttariffs.h"
#include "hotelpbxtest.h"
#include "loggedcallreader.h"
#include "romeclock.h"
#include "sqldate.h"
#include "stringtable.h"

#include <cmath>

namespace lodgix {
namespace {

// The room the single RoomRecord and every stay refer to; stays with another id match no room.
constexpr int kRoomId = 7;
constexpr int kExtension = 2;  // dialled as 203
// LogCalls rows carry this dialling number in IndiceDerivato, while ComputePhoneCharges is asked
// for extension kExtension; billing makes the match between the two.
constexpr int kExtensionNumber = 203;
constexpr quint8 kDurations = 0x08;  // byte 24 bit 3: Scatti holds seconds

// Builds the rating in dependency order: prefix groups for area code 06 first, because
// BuildDefaultRules reads them. The pulse tariff is then set to 0.10 a pulse plus 0.05 per call,
// so 3 pulses bill as 0.35.
RatingConfiguration TestRating()
{
    RatingConfiguration rating;
    BuildDefaultPrefixGroups(QStringLiteral("06"), QStringLiteral("Roma"), rating.prefixGroups);
    BuildDefaultTariffs(rating.tariffs, rating.variations);
    BuildDefaultRules(rating.rules, rating.prefixGroups);
    // A reference, so the edits land in the returned configuration's tariff table.
    TariffRecord& pulse = rating.tariffs.tariffs[TariffTable::kPulseTariff];
    pulse.pulseCost = 0.1;
    pulse.answerCharge = 0.05;
    return rating;
}

class StayBillingTest : public HotelPbxTest {
protected:
    void SetUp() override
    {
        HotelPbxTest::SetUp();
        // A skipped base fixture prepares nothing, so the rest of SetUp is passed over.
        if (IsSkipped())
            return;
        m_hotelId = PrepareHotel();
        ListPbxs(1);
        RoomRecord room;
        room.id = kRoomId;
        room.label = QStringLiteral("101");
        room.extension = kExtension;
        // The only room: id 7 on extension 2, labelled 101.
        m_rooms = {room};
        m_rating = TestRating();
    }

    // Saves PBX 0, the identifier that InsertCall's rows and Charges use, with the given system
    // configuration bytes; kDurations in byte 24 switches Scatti to seconds.
    void UsePbx(quint8 byte24, quint8 byte22 = 0) { SavePbx(0, 100, SystemConfiguration(byte24, byte22)); }

    // Writes one call of PBX 0 that ends 60 s after it starts, with its Durata stored as the time
    // 00:01:00. outgoing goes into Uscente and is 1 unless a test asks otherwise. The default
    // number starts with the 06 area code of TestRating.
    void InsertCall(const OleDate& start, double scatti, const QString& number = QStringLiteral("0612345"),
                    int extensionNumber = kExtensionNumber, int outgoing = 1)
    {
        ASSERT_EQ(Hotel().OpenRecordset(
                      QStringLiteral("INSERT INTO LogCalls (PbxIdentifier,IndiceDerivato,DataInizio,DataFine,Durata,"
                                     "IndiceEsterna,Scatti,Totale,Uscente,NumeroChiamato) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                      {0, extensionNumber, SqlDateText(start), SqlDateText(start.AddSeconds(60)),
                       SqlDateText(OleDate(2000, 1, 1, 0, 1, 0)), 1, scatti, 0, outgoing, number}),
                  kNoError)
            << Hotel().LastError().toStdString();
        Hotel().CloseRecordset();
    }

    StayBilling& Billing()
    {
        if (!m_billing) {
            // The billing object takes m_rooms, m_rating and m_settings as they stand at this
            // first call.
            m_billing = std::make_unique<StayBilling>(Hotel(), m_hotelId, m_rooms, m_rating, m_settings);
            // The lambda captures this, not the value, so a later change to m_now is seen by a
            // billing object that already exists.
            m_billing->SetClock([this] { return m_now; });
        }
        return *m_billing;
    }

    // A stay of three nights from 2 March 2026, checked in at 14:00 and out on 5 March at 10:00.
    CheckInRecord Stay() const
    {
        CheckInRecord stay;
        stay.roomId = kRoomId;
        stay.startDate = OleDate(2026, 3, 2);
        // The last night is 4 March, so the stay has three nights: 2, 3 and 4 March, at 80.00
        // each.
        stay.endDate = OleDate(2026, 3, 4);
        stay.checkInDate = OleDate(2026, 3, 2, 14, 0, 0);
        stay.checkOutDate = OleDate(2026, 3, 5, 10, 0, 0);
        stay.treatment = QStringLiteral("Mezza pensione");
        stay.dailyPrice = Money::FromCents(8000);
        stay.vat = VatRate::FromHundredths(1000);
        return stay;
    }

    // The cost a call gets from the time tariff of the slot, rounded to the cent.
    qint64 TimeCost(int slot, const OleDate& start, int seconds) const
    {
        double cost = 0;
        // The call's end is start plus seconds. kCostDone is expected, so a slot with no band
        // covering the call fails the test here.
        EXPECT_EQ(ComputeCallCost(m_rating.tariffs.tariffs[slot], m_rating.variations.values[slot], start,
                                  start.AddSeconds(seconds), cost),
                  kCostDone);
        // llround rounds halves away from zero, for example 12.5 cents to 13.
        return std::llround(cost * 100);
    }

    // The default bounds are the check-in and check-out moments of Stay(). The VAT the call
    // returns is ignored.
    bool Charges(Money& amount, const OleDate& from = OleDate(2026, 3, 2, 14, 0, 0),
                 const OleDate& to = OleDate(2026, 3, 5, 10, 0, 0))
    {
        VatRate vat;
        return Billing().ComputePhoneCharges(0, kExtension, from, to, amount, vat);
    }

    int m_hotelId = 0;
    std::vector<RoomRecord> m_rooms;
    RatingConfiguration m_rating;
    HotelSettings m_settings;
    // Half an hour after Stay()'s check-out, so a bill built "so far" still covers all three
    // nights.
    OleDate m_now = OleDate(2026, 3, 5, 10, 30, 0);
    std::unique_ptr<StayBilling> m_billing;
};

TEST_P(StayBillingTest, CallsAtThePeriodsEndsAreNotCharged)
{
    UsePbx(0);
    const OleDate from(2026, 3, 2, 14, 0, 0), to(2026, 3, 5, 10, 0, 0);
    // Calls that start exactly at from or at to are both left out.
    InsertCall(from, 5);
    InsertCall(to, 5);
    // The only call counted: one second inside the period, on the right extension, plainly
    // outgoing.
    InsertCall(from.AddSeconds(1), 3);
    InsertCall(from.AddSeconds(2), 4, QStringLiteral("0612"), kExtensionNumber + 1);  // another extension
    InsertCall(from.AddSeconds(3), 4, QStringLiteral("0612"), kExtensionNumber, 2);   // not a plain outgoing call
    Money amount;
    ASSERT_TRUE(Charges(amount));
    EXPECT_EQ(amount, Money::FromCents(35));  // 3 pulses of 0.10 and the answer charge of 0.05
}

TEST_P(StayBillingTest, ThePbxsSystemConfigurationDecidesPulsesOrSeconds)
{
    const OleDate start(2026, 3, 3, 10, 0, 0);  // a Tuesday morning
    // Neither number starts with 06. The first call lasts 125 units and the second 40, one hour
    // later.
    InsertCall(start, 125, QStringLiteral("0039123"));
    InsertCall(start.AddSeconds(3600), 40, QStringLiteral("3471234567"));

    // Seconds, and no rule at all: each call is timed by the generic tariff.
    m_rating.rules = RuleTable();
    TariffRecord& generic = m_rating.tariffs.tariffs[TariffTable::kGenericTariff];
    for (TariffDay& day : generic.days)
        day.bands = {TariffBand{0.0, kSecondsPerDay, 0.002, kGreenBand}};
    generic.answerCharge = 0.1;
    UsePbx(kDurations);
    Money timed;
    ASSERT_TRUE(Charges(timed));
    // The expected total adds the cost of each call, each rounded to the cent on its own.
    EXPECT_EQ(timed.Cents(), TimeCost(TariffTable::kGenericTariff, start, 125) +
                                 TimeCost(TariffTable::kGenericTariff, start.AddSeconds(3600), 40));
    EXPECT_GT(timed.Cents(), 0);

    // Pulses: every number by the pulse tariff, 125 and 40 pulses.
    m_billing.reset();
    UsePbx(0);
    Money pulses;
    ASSERT_TRUE(Charges(pulses));
    // 125 + 40 = 165 pulses at 0.10 is 16.50, plus two answer charges of 0.05: 1660 cents.
    EXPECT_EQ(pulses, Money::FromCents(1650 + 10));

    // Byte 22 is no unit switch: the prices stay.
    for (const quint8 byte24 : {quint8(0), kDurations}) {
        UsePbx(byte24, 0x08);
        m_billing.reset();
        Money again;
        ASSERT_TRUE(Charges(again));
        EXPECT_EQ(again, byte24 ? timed : pulses);
    }
}

TEST_P(StayBillingTest, ACallNoBandCoversFailsAndTheBillAsks)
{
    UsePbx(kDurations);
    m_rating.rules = RuleTable();
    for (TariffDay& day : m_rating.tariffs.tariffs[TariffTable::kGenericTariff].days)
        day.bands = {TariffBand{8 * 3600.0, 20 * 3600.0, 0.001, kGreenBand}};
    InsertCall(OleDate(2026, 3, 3, 10, 0, 0), 60);
    InsertCall(OleDate(2026, 3, 3, 22, 0, 0), 60);
    // Only the return value is checked here; the preset cent is not.
    Money amount = Money::FromCents(1);
    EXPECT_FALSE(Charges(amount));

    std::vector<unsigned> asked;
    bool answer = false;
    // Records each string id the bill asks about and gives back the current answer.
    const auto ask = [&](unsigned id) {
        asked.push_back(id);
        return answer;
    };
    std::vector<BillLine> lines;
    // Refusing the question makes the whole bill fail with no lines, after exactly one question.
    EXPECT_FALSE(Billing().BuildStayBill(Stay(), lines, true, true, ask));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(asked, std::vector<unsigned>{StayBilling::kPhoneChargeFailedString});
    answer = true;
    // Accepting it makes the bill go on without a phone line.
    ASSERT_TRUE(Billing().BuildStayBill(Stay(), lines, true, true, ask));
    ASSERT_EQ(lines.size(), 1u);  // the nights alone
    EXPECT_FALSE(LoadResString(StayBilling::kPhoneChargeFailedString).isEmpty());
}

TEST_P(StayBillingTest, TheStayBillHasNightsCallsAndServices)
{
    UsePbx(0);
    CheckInRecord stay = Stay();
    // Two identical Frigobar services at 4.50 and 22.00 VAT, and a Giornale with no price.
    stay.serviceCount = 3;
    stay.services[0] = {QStringLiteral("Frigobar"), Money::FromCents(450), VatRate::FromHundredths(2200)};
    stay.services[1] = stay.services[0];
    stay.services[2] = {QStringLiteral("Giornale"), Money(), VatRate::FromHundredths(400)};
    // The stale line shows that the bill replaces the caller's lines rather than appending to
    // them.
    std::vector<BillLine> lines{BillLine::Make(QStringLiteral("old"), 1, Money::FromCents(1), VatRate())};
    // Any question from the bill fails the test.
    const auto never = [](unsigned) -> bool { ADD_FAILURE(); return false; };

    // No calls: no phone line; two equal services are one line; a free service none.
    ASSERT_TRUE(Billing().BuildStayBill(stay, lines, true, true, never));
    // Nights plus one Frigobar line of quantity 2; the free Giornale and the absent calls add
    // none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].description, QStringLiteral("Mezza pensione"));
    EXPECT_EQ(lines[0].quantity, 3);  // the nights of 2, 3 and 4 March
    // 3 nights × 80.00 = 240.00.
    EXPECT_EQ(lines[0].grossAmount, Money::FromCents(24000));
    EXPECT_EQ(lines[1].description, QStringLiteral("Frigobar"));
    EXPECT_EQ(lines[1].quantity, 2);

    // 12 pulses × 0.10 + 0.05 answer charge = 1.25, the phone line's price below.
    InsertCall(OleDate(2026, 3, 3, 9, 0, 0), 12);
    // The third argument false counts nights up to m_now, which is 5 March 10:30, still 3.
    ASSERT_TRUE(Billing().BuildStayBill(stay, lines, false, true, never));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].quantity, 3);  // nights so far: now is 5 March
    EXPECT_EQ(lines[1].description, LoadResString(StayBilling::kPhoneLineString));
    EXPECT_EQ(lines[1].unitPrice, Money::FromCents(125));
    // The phone line carries 20.00 VAT, not the stay's 10.00.
    EXPECT_EQ(lines[1].vat, VatRate::FromHundredths(2000));

    stay.roomId = 99;
    // An unknown room fails and leaves the lines empty.
    EXPECT_FALSE(Billing().BuildStayBill(stay, lines, true, true, never));
    EXPECT_TRUE(lines.empty());
}

// The calls of the night that the change to winter time repeats 02:00-03:00 are billed to the stay they
// happened in and listed in the order they happened, by their true moments (as the engine stores them,
// beside the local readings).
TEST_P(StayBillingTest, CallsOfTheHourThatHappensTwiceAreBilledAndListedByTheirMoments)
{
    const RomeClock rome;
    UsePbx(0);
    // Stores a 15-minute call with the local readings in DataInizio and DataFine and the UTC
    // moment in DataInizioUtc, so the same local time can stand for two moments.
    const auto storeCall = [this](const QDateTime& start, double pulses) {
        ASSERT_EQ(Hotel().OpenRecordset(
                      QStringLiteral("INSERT INTO LogCalls (PbxIdentifier,IndiceDerivato,DataInizio,DataFine,Durata,"
                                     "IndiceEsterna,Scatti,Totale,Uscente,NumeroChiamato,DataInizioUtc) "
                                     "VALUES (0,?,?,?,?,1,?,0,1,'0612345',?)"),
                      {kExtensionNumber, SqlDateText(RomeClock::Reading(start)),
                       SqlDateText(RomeClock::Reading(start.addSecs(900))), SqlDateText(OleDate(2000, 1, 1, 0, 15, 0)),
                       pulses, start.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}),
                  kNoError)
            << Hotel().LastError().toStdString();
        Hotel().CloseRecordset();
    };
    const auto never = [](unsigned) -> bool { ADD_FAILURE(); return false; };
    const auto phoneLine = [](const std::vector<BillLine>& lines) {
        for (const BillLine& line : lines)
            if (line.description == LoadResString(StayBilling::kPhoneLineString))
                return line.unitPrice;
        return Money();
    };
    // A stay whose check-in has both a reading and a moment, while its check-out has only a
    // reading.
    const auto stayOf = [](const QDateTime& in, const QDateTime& out) {
        CheckInRecord stay;
        stay.roomId = kRoomId;
        stay.startDate = OleDate(2026, 10, 24);
        stay.endDate = OleDate(2026, 10, 24);
        stay.checkInDate = RomeClock::Reading(in);
        stay.checkInMoment = in;
        stay.checkOutDate = RomeClock::Reading(out);
        stay.treatment = QStringLiteral("Pernottamento");
        return stay;
    };

    // 02:50 summer time to 02:05 winter time; the room checked out at 02:15 winter time.
    storeCall(RomeClock::Utc(2026, 10, 25, 0, 50), 12);
    QDateTime now = RomeClock::Utc(2026, 10, 25, 1, 15, 30);
    // The moment clock and m_now are set from the same instant, so both clocks agree.
    Billing().SetMomentClock([&now] { return now; });
    m_now = RomeClock::Reading(now);
    std::vector<BillLine> lines;
    ASSERT_TRUE(Billing().BuildStayBill(stayOf(RomeClock::Utc(2026, 10, 24, 12, 0), RomeClock::Utc(2026, 10, 25, 1, 15)),
                                        lines, true, true, never));
    EXPECT_EQ(phoneLine(lines), Money::FromCents(125));

    // The previous guest's call at 02:12 summer time; this guest in at 02:06 and out at 02:20 winter time.
    ASSERT_EQ(Hotel().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
    // 00:12 UTC reads 02:12, between the new guest's 02:06 and 02:20 winter-time readings. Its
    // moment is almost an hour before the check-in, so nothing is billed.
    storeCall(RomeClock::Utc(2026, 10, 25, 0, 12), 12);
    now = RomeClock::Utc(2026, 10, 25, 1, 20, 30);
    m_now = RomeClock::Reading(now);
    ASSERT_TRUE(Billing().BuildStayBill(stayOf(RomeClock::Utc(2026, 10, 25, 1, 6), RomeClock::Utc(2026, 10, 25, 1, 20)),
                                        lines, true, true, never));
    EXPECT_EQ(phoneLine(lines), Money());

    // 02:48 summer time comes before 02:08 winter time.
    storeCall(RomeClock::Utc(2026, 10, 25, 1, 8), 3);
    storeCall(RomeClock::Utc(2026, 10, 25, 0, 48), 4);
    LoggedCallFilter filter;
    filter.pbx = 0;
    // The filter takes the dialling number 203, not the extension index.
    filter.extensionNumber = kExtensionNumber;
    std::vector<LoggedCall> calls;
    int count = 0;
    ASSERT_EQ(SelectLoggedCalls(Hotel(), filter, &calls, count), kNoError);
    // The call kept from the previous step makes three. By moment they come 00:12, 00:48 and
    // 01:08, so 12, 4 and 3 pulses.
    ASSERT_EQ(count, 3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].pulses, 12);
    EXPECT_EQ(calls[1].pulses, 4);
    EXPECT_EQ(calls[2].pulses, 3);
}

TEST_P(StayBillingTest, AnExtensionWithoutANumericNumberHasNoCalls)
{
    // Extension 40 has a programming row but lies beyond the 8 extensions found: it has no dialling number,
    // and the calls of IndiceDerivato 0 are not its calls.
    UsePbx(0);
    QByteArray programming(50, '\0');
    programming[0] = 1;
    programming[1] = 40;
    ASSERT_EQ(Hotel().SaveDerivedProgrammation(0, programming), kNoError);
    InsertCall(OleDate(2026, 3, 3, 9, 0, 0), 12, QStringLiteral("0612"), 0);
    // Preset to 99 cents to show that the zero is written back.
    Money amount = Money::FromCents(99);
    VatRate vat;
    // With no dialling number there is still a price, and it is zero.
    ASSERT_TRUE(Billing().ComputePhoneCharges(0, 40, OleDate(2026, 3, 1), OleDate(2026, 3, 9), amount, vat));
    EXPECT_TRUE(amount.IsZero());
    // An extension without a programming row cannot be priced at all.
    EXPECT_FALSE(Billing().ComputePhoneCharges(0, 41, OleDate(2026, 3, 1), OleDate(2026, 3, 9), amount, vat));
}

TEST_P(StayBillingTest, KeyCardChargingAddsALinePerPayingAreaAndCard)
{
    UsePbx(0);
    CommonAreaRecord area;
    // Three areas are stored, and only Giardino is marked free.
    for (const auto& [label, code, free] : {std::tuple{"Piscina", "P1", false}, std::tuple{"Palestra", "G1", false},
                                            std::tuple{"Giardino", "J1", true}}) {
        area.label = QLatin1String(label);
        area.code = QLatin1String(code);
        area.free = free;
        ASSERT_EQ(Hotel().InsertCommonArea(area), kNoError);
    }
    CheckInRecord stay = Stay();
    // Five card slots, three of them filled.
    stay.cards = {QStringLiteral("0001"), QString(), QStringLiteral("0002"), QStringLiteral("0003"), QString()};
    std::vector<BillLine> lines;
    // An empty question function; with charging off, only the nights line appears.
    ASSERT_TRUE(Billing().BuildStayBill(stay, lines, true, true, {}));
    EXPECT_EQ(lines.size(), 1u);  // charging off

    // Changed on the billing object that already exists, with no reset, and the next bill follows.
    m_settings.keyCardEnabled = 1;
    m_settings.keyCardCharging = 1;
    ASSERT_TRUE(Billing().BuildStayBill(stay, lines, true, true, {}));
    // The nights plus one line per paying area, in the order the areas were stored; the free
    // Giardino has none.
    ASSERT_EQ(lines.size(), 3u);
    for (const BillLine& line : {lines[1], lines[2]}) {
        EXPECT_EQ(line.quantity, 3);
        EXPECT_EQ(line.unitPrice, Money::FromCents(250));
        EXPECT_EQ(line.vat, stay.vat);
    }
    EXPECT_EQ(lines[1].description, QStringLiteral("Piscina"));
    EXPECT_EQ(lines[2].description, QStringLiteral("Palestra"));
}

TEST_P(StayBillingTest, AGroupBillJoinsTheOpenStaysOfTheGroup)
{
    UsePbx(0);
    RoomRecord second = m_rooms[0];
    // A second room, 8, on extension 3, added before Billing() first builds the object from
    // m_rooms.
    second.id = 8;
    second.extension = 3;
    m_rooms.push_back(second);
    CheckInRecord a = Stay(), b = Stay(), other = Stay();
    a.groupId = b.groupId = 5;
    // Both group stays are still open, with no check-out.
    a.checkOutDate = b.checkOutDate = OleDate::Invalid();
    b.roomId = 8;
    b.dailyPrice = Money::FromCents(5000);
    // A stay of group 6, which the bill for group 5 leaves out.
    other.groupId = 6;
    other.checkOutDate = OleDate::Invalid();
    GroupRecord group;
    group.id = 5;
    group.roomCount = 2;
    // The group lists room 8 before room 7, and the lines follow that order rather than the order
    // of the stays passed in.
    group.rooms[0] = 8;
    group.rooms[1] = kRoomId;
    std::vector<BillLine> lines;
    ASSERT_TRUE(Billing().BuildGroupBill({other, a, b}, lines, group, {}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].unitPrice, Money::FromCents(5000));  // the group's order
    EXPECT_EQ(lines[1].unitPrice, Money::FromCents(8000));
}

TEST(StayPrices, SeasonsOfTheCalendar)
{
    const SeasonTable seasons = SeasonTable::Defaults();
    EXPECT_EQ(GetSeason(OleDate(2026, 2, 1), seasons), Season::kLow);
    // In the default table, 1 February is low, 16 June medium and 1 August high.
    EXPECT_EQ(GetSeason(OleDate(2026, 6, 16), seasons), Season::kMedium);
    EXPECT_EQ(GetSeason(OleDate(2026, 8, 1), seasons), Season::kHigh);
    SeasonTable acrossTheYear;
    // A low season given as 1 December to 31 January.
    acrossTheYear.low[0] = {SeasonTable::Day(12, 1), SeasonTable::Day(1, 31)};
    // 10 January comes out medium, not low.
    EXPECT_EQ(GetSeason(OleDate(2026, 1, 10), acrossTheYear), Season::kMedium);
}

// A room with a low-season price per treatment (10, 20, 30, 40), stored with the default seasons; its id.
int StorePricedRoom(CHotelDatabase& database, int hotelId)
{
    RoomRecord room;
    room.label = QStringLiteral("103");
    room.vat = VatRate::FromHundredths(1000);
    // Treatment numbers 0 to 3 in CalcDailyPrice follow this order, so treatment t costs 10.00 ×
    // (t + 1).
    const Treatment order[] = {Treatment::kOvernight, Treatment::kBedAndBreakfast, Treatment::kHalfBoard,
                               Treatment::kFullBoard};
    for (int i = 0; i < 4; ++i)
        room.prices.Price(Season::kLow, order[i]) = Money::FromCents(1000 * (i + 1));
    int id = 0;
    EXPECT_EQ(database.InsertRoom(hotelId, room, &id), kNoError);
    // The default seasons make 1 February low, where these prices apply.
    EXPECT_EQ(database.SaveHotelPeriods(hotelId, SeasonTable::Defaults()), kNoError);
    return id;
}

TEST_P(StayBillingTest, SeasonsAndTreatmentsPickTheStoredPrice)
{
    const int roomId = StorePricedRoom(Hotel(), m_hotelId);
    // 1 February falls in the low season, which is the only season priced.
    m_now = OleDate(2026, 2, 1, 12, 0, 0);
    std::vector<ServiceRecord> services(2);
    services[0].price = Money::FromCents(300);
    services[0].selected = true;
    services[1].price = Money::FromCents(700);
    Money price;
    VatRate vat;
    for (int treatment = 0; treatment < 4; ++treatment) {
        SCOPED_TRACE(treatment);
        ASSERT_TRUE(Billing().CalcDailyPrice(roomId, treatment, {}, nullptr, price, vat));
        EXPECT_EQ(price, Money::FromCents(1000 * (treatment + 1)));
        EXPECT_EQ(vat, VatRate::FromHundredths(1000));
    }
    // Treatment 4 is beyond the four priced treatments, and a room id 100 higher is unknown: both
    // fail.
    EXPECT_FALSE(Billing().CalcDailyPrice(roomId, 4, {}, nullptr, price, vat));
    EXPECT_FALSE(Billing().CalcDailyPrice(roomId + 100, 0, {}, nullptr, price, vat));
    ASSERT_TRUE(Billing().CalcDailyPrice(roomId, 0, services, nullptr, price, vat));
    // 10.00 for the room plus 3.00 for the selected service; the unselected 7.00 is left out.
    EXPECT_EQ(price, Money::FromCents(1300));  // the selected service only

    ConventionRecord convention;
    convention.prices.Price(Season::kLow, Treatment::kHalfBoard) = Money::FromCents(4200);
    convention.vat = VatRate::FromHundredths(400);
    // The convention's half-board price and VAT replace the room's own.
    ASSERT_TRUE(Billing().CalcDailyPrice(roomId, 2, {}, &convention, price, vat));
    EXPECT_EQ(price, Money::FromCents(4200));
    EXPECT_EQ(vat, VatRate::FromHundredths(400));
    ASSERT_TRUE(Billing().CalcDailyPriceOnDate(OleDate(2026, 6, 16), roomId, 0, {}, price, vat));
    // Still a success, but the price is zero.
    EXPECT_EQ(price, Money());  // the middle season has no price here
}

// Desk A started with the room at 90 and the default seasons; desk B, on a connection of its own, stores
// 99 and moves the high season. A's next price, today's and on a date, is B's.
TEST_P(StayBillingTest, APriceIsTheStoredOneAfterAnotherDeskChangedTheRoomOrTheSeasons)
{
    const int roomId = StorePricedRoom(Hotel(), m_hotelId);
    // Fills m_rooms before the billing object exists, so it starts with the old prices.
    ASSERT_EQ(Hotel().LoadRooms(m_hotelId, m_rooms), kNoError);  // A's start-up copies
    m_now = OleDate(2026, 7, 20, 12, 0, 0);  // high season 2: 15 July to 5 September
    // A second connection, standing for another desk.
    auto deskB = Connect();
    std::vector<RoomRecord> rooms;
    ASSERT_EQ(deskB->LoadRooms(m_hotelId, rooms), kNoError);
    ASSERT_EQ(rooms.size(), 1u);
    RoomRecord changed = rooms[0];
    changed.prices.Price(Season::kHigh, Treatment::kOvernight) = Money::FromCents(9900);
    // Overnight is 99.00 in high season and 90.00 in medium season.
    changed.prices.Price(Season::kMedium, Treatment::kOvernight) = Money::FromCents(9000);
    ASSERT_EQ(deskB->UpdateRoom(m_hotelId, changed), kNoError);
    struct Case {
        const char* what;
        bool moveSeason;  // B moves high season 2 to start on 1 August
        std::int64_t cents;
    };
    // The cases run in order: the second keeps the first's price change and adds the season move,
    // so 20 July falls in medium season at 90.00.
    const Case cases[] = {{"price changed", false, 9900}, {"high season moved", true, 9000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.moveSeason) {
            SeasonTable seasons = SeasonTable::Defaults();
            seasons.high[1].start = SeasonTable::Day(8, 1);
            ASSERT_EQ(deskB->SaveHotelPeriods(m_hotelId, seasons), kNoError);
        }
        Money price;
        VatRate vat;
        // The first iteration builds the billing object after B's update; the second reuses it and
        // still sees B's new seasons.
        ASSERT_TRUE(Billing().CalcDailyPrice(roomId, 0, {}, nullptr, price, vat));
        EXPECT_EQ(price, Money::FromCents(c.cents));
        ASSERT_TRUE(Billing().CalcDailyPriceOnDate(m_now, roomId, 0, {}, price, vat));
        EXPECT_EQ(price, Money::FromCents(c.cents));
    }
}

INSTANTIATE_DB_TEST(StayBillingTest);

}  // namespace
}  // namespace lodgix
