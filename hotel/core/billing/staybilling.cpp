/*
 * Prices stays and builds their bills. Daily prices come from a StoredPrices snapshot, either read
 * fresh through ReadStoredPrices or passed in, plus the selected services; each call sets
 * m_priceError. A bill is assembled in a fixed order: nights, phone calls, stay services, key-card
 * charges. Phone calls are found through the PBX records and logged calls, then priced with rules
 * compiled lazily from the rating configuration. Two injectable clocks decide "now" for night
 * counts, seasons and the end of the call window.
 */
#include "staybilling.h"

#include "callcost.h"
#include "callrating.h"
#include "engineerrorcode.h"
#include "extensionlabel.h"
#include "hoteldatabase.h"
#include "itcrecordbuilder.h"
#include "localmoments.h"
#include "loggedcallreader.h"
#include "stringtable.h"

#include <cmath>
#include <utility>

namespace lodgix {

namespace {

// Maps the front desk's treatment index, 0 to 3, onto the Treatment enum, whatever values that
// enum gives them.
constexpr int kTreatmentOrder[kTreatmentCount] = {
    static_cast<int>(Treatment::kOvernight), static_cast<int>(Treatment::kBedAndBreakfast),
    static_cast<int>(Treatment::kHalfBoard), static_cast<int>(Treatment::kFullBoard)};

bool InRange(const SeasonRange& range, quint16 key)
{
    // A zero start or end marks an unused period slot. A period whose start is after its end
    // matches no key.
    return range.start != 0 && range.end != 0 && range.start <= key && key <= range.end;
}

// Days of an OleDate cut to midnight.
double Floor(const OleDate& date) { return std::floor(date.Value()); }

}  // namespace

quint16 FindRoomIndex(int roomId, const std::vector<RoomRecord>& rooms)
{
    // The i < kNoRoom bound keeps a real index from ever equalling the kNoRoom marker.
    for (std::size_t i = 0; i < rooms.size() && i < kNoRoom; ++i)
        if (rooms[i].id == roomId)
            return static_cast<quint16>(i);
    return kNoRoom;
}

Season GetSeason(const OleDate& date, const SeasonTable& seasons)
{
    const quint16 key = SeasonTable::Day(date.Month(), date.Day());
    // Low periods are checked before high ones, so a day listed in both is low season.
    for (const SeasonRange& range : seasons.low)
        if (InRange(range, key))
            return Season::kLow;
    for (const SeasonRange& range : seasons.high)
        if (InRange(range, key))
            return Season::kHigh;
    return Season::kMedium;
}

StayBilling::StayBilling(CHotelDatabase& database, int hotelId, const std::vector<RoomRecord>& rooms,
                         const RatingConfiguration& rating, const HotelSettings& settings)
    : m_database(database), m_hotelId(hotelId), m_rooms(rooms), m_rating(rating), m_settings(settings),
      m_clock(&OleDate::Now)
{
}

StayBilling::~StayBilling() = default;

void StayBilling::SetClock(std::function<OleDate()> clock) { m_clock = std::move(clock); }

void StayBilling::SetMomentClock(std::function<QDateTime()> clock) { m_momentClock = std::move(clock); }

int StayBilling::ReadStoredPrices(StoredPrices& prices) const
{
    StoredPrices read;
    if (const int result = m_database.LoadRooms(m_hotelId, read.rooms); result != kNoError)
        return result;
    // A selection error from the periods means the hotel has none stored, so the defaults are used
    // instead of failing.
    if (const int result = m_database.LoadHotelPeriods(m_hotelId, read.seasons); result == kDbRecordSelection)
        read.seasons = SeasonTable::Defaults();
    else if (result != kNoError)
        return result;
    // The caller's prices are replaced only after both reads succeed; a failed read leaves them
    // unchanged.
    prices = std::move(read);
    return kNoError;
}

bool StayBilling::DailyPrice(const StoredPrices& stored, const OleDate& day, int roomId, int treatment,
                             const std::vector<ServiceRecord>& services, const ConventionRecord* convention,
                             Money& price, VatRate& vat) const
{
    const quint16 index = FindRoomIndex(roomId, stored.rooms);
    if (index == kNoRoom || treatment < 0 || treatment >= kTreatmentCount) {
        // m_priceError is mutable so these const methods can record why the last price failed.
        m_priceError = kDbRecordSelection;
        return false;
    }
    m_priceError = kNoError;
    // Example: room price 80 with services of 5 (selected) and 10 (not selected) gives 85.
    Money selected;
    for (const ServiceRecord& service : services)
        if (service.selected)
            selected = selected + service.price;
    const RoomRecord& room = stored.rooms[index];
    // An agreement replaces both the room's price table and its VAT. The selected services are
    // still added on top.
    const PriceTable& prices = convention ? convention->prices : room.prices;
    price = prices.Price(GetSeason(day, stored.seasons), static_cast<Treatment>(kTreatmentOrder[treatment])) + selected;
    vat = convention ? convention->vat : room.vat;
    return true;
}

bool StayBilling::CalcDailyPrice(int roomId, int treatment, const std::vector<ServiceRecord>& services,
                                 const ConventionRecord* convention, Money& price, VatRate& vat) const
{
    StoredPrices stored;
    if (const int read = ReadStoredPrices(stored); read != kNoError) {
        m_priceError = read;
        return false;
    }
    // The season is that of the clock's current day, so a test clock moves prices into another
    // season.
    return DailyPrice(stored, m_clock(), roomId, treatment, services, convention, price, vat);
}

bool StayBilling::CalcDailyPrice(const StoredPrices& stored, int roomId, int treatment,
                                 const std::vector<ServiceRecord>& services, const ConventionRecord* convention,
                                 Money& price, VatRate& vat) const
{
    return DailyPrice(stored, m_clock(), roomId, treatment, services, convention, price, vat);
}

bool StayBilling::CalcDailyPriceOnDate(const OleDate& date, int roomId, int treatment,
                                       const std::vector<ServiceRecord>& services, Money& price, VatRate& vat) const
{
    StoredPrices stored;
    if (const int read = ReadStoredPrices(stored); read != kNoError) {
        m_priceError = read;
        return false;
    }
    return DailyPrice(stored, date, roomId, treatment, services, nullptr, price, vat);
}

bool StayBilling::CalcDailyPriceOnDate(const StoredPrices& stored, const OleDate& date, int roomId, int treatment,
                                       const std::vector<ServiceRecord>& services, Money& price, VatRate& vat) const
{
    return DailyPrice(stored, date, roomId, treatment, services, nullptr, price, vat);
}

const CompiledRules& StayBilling::Rules()
{
    // Compiled once at first use. Later changes to m_rating's rules or prefix groups are not
    // picked up by this object.
    if (!m_rules)
        m_rules = std::make_unique<CompiledRules>(m_rating.rules, m_rating.prefixGroups);
    return *m_rules;
}

bool StayBilling::ComputePhoneCharges(int pbx, int extension, const OleDate& start, const OleDate& end,
                                      Money& amount, VatRate& vat)
{
    if (!start.IsValid() || !end.IsValid())
        return false;
    return ComputePhoneCharges(pbx, extension, EarliestMomentOf(start), LatestMomentOf(end), amount, vat);
}

QDateTime StayBilling::CurrentMoment() const
{
    // Order of preference: the moment clock if set, else the pass of m_clock's reading nearest to
    // the system time, else the system time itself.
    if (m_momentClock)
        return m_momentClock();
    const QDateTime system = QDateTime::currentDateTime();
    return m_clock ? MomentNearest(m_clock(), system) : system;
}

bool StayBilling::ComputePhoneCharges(int pbx, int extension, const QDateTime& start, const QDateTime& end,
                                      Money& amount, VatRate& vat)
{
    QByteArray initialization, configuration, programming;
    // All three PBX records must be read. Any failure means no charge can be given, not a zero
    // charge.
    if (m_database.ReadInitialization(pbx, initialization) != kNoError ||
        m_database.ReadSystemConfiguration(pbx, configuration) != kNoError ||
        m_database.ReadDerivedProgrammation(pbx, extension, programming) != kNoError)
        return false;
    bool numeric = false;
    const int number =
        ExtensionDiallingNumber(extension, initialization, configuration, programming).toInt(&numeric);
    std::vector<LoggedCall> calls;
    if (numeric) {
        LoggedCallFilter filter;
        filter.pbx = pbx;
        filter.extensionNumber = number;
        filter.startMoment = start;
        filter.endMoment = end;
        // Exclusive bounds: a call starting exactly at the check-in or check-out moment is not
        // counted.
        filter.inclusive = false;
        int count = 0;
        if (SelectLoggedCalls(m_database, filter, &calls, count) != kNoError)
            return false;
    }
    if (calls.empty()) {
        // With no calls the amount is zero and vat is left as the caller set it. BuildStayBill
        // presets it to 20% for this reason.
        amount = Money();
        return true;
    }
    double total = 0.0;
    for (const LoggedCall& call : calls) {
        const CallRating rating =
            RateLoggedCall(call, configuration, Rules(), m_rating.tariffs, m_rating.variations);
        if (rating.result != kCostDone)
            return false;  // a call that cannot be priced is no free call
        total += rating.cost;
    }
    // The sum is rounded once, not per call. Three calls of 0.333 total 0.999, which rounds to 100
    // cents, whereas rounding each call would give 99.
    amount = Money::FromCents(std::llround(total * 100.0));
    vat = VatRate::FromHundredths(kPhoneVatHundredths);
    return true;
}

void StayBilling::AddKeyCardLines(const CheckInRecord& stay, std::vector<BillLine>& lines)
{
    if (!m_settings.KeyCardChargingOn())
        return;
    std::vector<CommonAreaRecord> areas;
    // If the areas cannot be read, no key-card lines are added and the bill goes on.
    if (m_database.LoadChargeableAreas(areas) != kNoError)
        return;
    CItcRecordBuilder builder(m_settings.keyCardServer, m_settings.keyCardSystemId);
    for (const CommonAreaRecord& area : areas) {
        // A label too long for the line keeps its first 62 characters.
        const QString label = area.label.size() > kAreaLabelLength ? area.label.left(kAreaLabelLength - 1) : area.label;
        for (const QString& card : stay.cards) {
            if (card.isEmpty())
                continue;
            Money amount;
            builder.BuildCharging(area.code, card, amount);
            // One line is added per area and card with a non-zero charge; empty card slots are
            // skipped.
            if (!amount.IsZero())
                AddBillLine(BillLine::Make(label, 1, amount, stay.vat), lines);
        }
    }
}

int StayNights(const OleDate& firstNight, const OleDate& lastNight)
{
    // Example: first night at 45000.0 and last night at 45002.3 gives floor(45002.3) - 45000 = 2,
    // plus 1, so 3 nights.
    return static_cast<int>(std::floor(Floor(lastNight) - firstNight.Value())) + 1;
}

bool StayBilling::BuildStayBill(const CheckInRecord& stay, std::vector<BillLine>& lines, bool toCheckOut, bool reset,
                                const Question& ask)
{
    if (reset)
        lines.clear();
    const OleDate now = m_clock();
    // So far: the nights before today's.
    const double nights = toCheckOut ? StayNights(stay.startDate, stay.endDate) : StayNights(stay.startDate, now) - 1;
    // A stay of a group checked out with another room has no check-out moment of its own yet.
    const OleDate periodEnd = toCheckOut && stay.checkOutDate.IsValid() ? stay.checkOutDate : now;
    // The nights are clamped to the quint16 range, so a clock earlier than the check-in gives 0
    // nights rather than wrapping around.
    AddBillLine(BillLine::Make(stay.treatment, static_cast<quint16>(std::clamp(nights, 0.0, 65535.0)), stay.dailyPrice,
                               stay.vat),
                lines);

    const quint16 index = FindRoomIndex(stay.roomId, m_rooms);
    if (index == kNoRoom) {
        // Clearing empties the whole list, including lines already added by earlier stays when
        // reset is false.
        lines.clear();
        return false;
    }
    const RoomRecord& room = m_rooms[index];
    Money phone;
    VatRate phoneVat = VatRate::FromHundredths(kPhoneVatHundredths);
    // The calls between the check-in's moment and the check-out's (the pass of its reading nearest to now,
    // when the bill is built at the check-out).
    const QDateTime from =
        stay.checkInMoment.isValid() ? stay.checkInMoment : EarliestMomentOf(stay.checkInDate);
    // The call window ends at the period end, resolved to the pass nearest the current moment when
    // that hour repeats.
    if (ComputePhoneCharges(room.pbx, room.extension, from, MomentNearest(periodEnd, CurrentMoment()), phone,
                            phoneVat)) {
        AddBillLine(BillLine::Make(LoadResString(kPhoneLineString), 1, phone, phoneVat), lines);
    } else if (!ask || !ask(kPhoneChargeFailedString)) {
        lines.clear();
        return false;
    }

    // The count is clamped, so a bad stored count never reads past the service slots.
    const int services = std::clamp(stay.serviceCount, 0, CheckInRecord::kMaxServices);
    for (int i = 0; i < services; ++i) {
        const StayService& service = stay.services[static_cast<std::size_t>(i)];
        AddBillLine(BillLine::Make(service.name, 1, service.price, service.vat), lines);
    }
    AddKeyCardLines(stay, lines);
    return true;
}

bool StayBilling::BuildGroupBill(const std::vector<CheckInRecord>& openStays, std::vector<BillLine>& lines,
                                 const GroupRecord& group, const Question& ask)
{
    lines.clear();
    // The count is clamped, so only the group's filled room slots are visited.
    const int rooms = std::clamp(group.roomCount, 0, GroupRecord::kMaxRooms);
    for (int i = 0; i < rooms; ++i) {
        const int roomId = group.rooms[static_cast<std::size_t>(i)];
        for (const CheckInRecord& stay : openStays) {
            if (stay.roomId != roomId || !stay.IsOpen() || stay.groupId != group.id)
                continue;
            // reset is false, so each stay's lines are appended. A failing stay clears the list
            // and stops the group bill there.
            if (!BuildStayBill(stay, lines, true, false, ask))
                return false;
            // Only the first matching open stay of each room is billed.
            break;
        }
    }
    return true;
}

}  // namespace lodgix
