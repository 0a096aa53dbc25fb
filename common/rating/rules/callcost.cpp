/*
 * Prices one call with one tariff record. The start date picks a day index (Monday to Saturday, or
 * index 6 for Sunday and holidays), and the start's hour and minute pick a band within that day.
 * That one band prices the whole call, either per second or in pulses, after the answer charge has
 * taken its covered seconds. Each check that fails returns its own code and leaves `cost`
 * untouched.
 */
#include "callcost.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kSunday = 1;    // OleDate::DayOfWeek numbering
constexpr int kMonday = 2;
constexpr int kSaturday = 7;
}  // namespace

std::uint8_t ComputeCallCost(const TariffRecord& tariff, double variation, const OleDate& start, const OleDate& end,
                             double& cost)
{
    // Seconds of the start time are left out, so 10:15:40 looks up its band at second 36,900.
    const double startSecond = start.Hour() * 3600.0 + start.Minute() * 60.0;
    const std::uint8_t day = GetTariffDayIndex(start);
    if (day == kNoDayIndex)
        return kCostNoDayIndex;
    const std::uint8_t band = FindBandIndex(tariff, day, startSecond);
    if (band == kNoBand)
        return kCostNoBand;
    const double bandValue = tariff.days[day].bands[band].value;
    // This check comes before the period check, so a pulse tariff whose band interval is not above
    // 0 reports kCostNoPulseInterval even when the end is also invalid.
    if (tariff.IsPulseTariff() && !(bandValue > 0.0))
        return kCostNoPulseInterval;
    if (!end.IsValid() || end < start)
        return kCostBadPeriod;

    double seconds = static_cast<double>(SecondsBetween(start, end));
    double accumulated = 0.0;
    // With answerCharge 0.1, coveredSeconds 60 and a 90-second call, 30 seconds remain to price. A
    // 50-second call stops here and costs 0.1.
    if (tariff.answerCharge != 0.0) {
        seconds -= tariff.coveredSeconds;
        accumulated = tariff.answerCharge;
        if (seconds < 0.0) {
            cost = accumulated;
            return kCostDone;
        }
    }
    if (tariff.IsPulseTariff()) {
        // In that example, an interval of 20 gives floor(30 / 20) + 1 = 2 pulses. Leftover seconds
        // of exactly 0 still pay one pulse, and variation is not applied to pulse tariffs.
        const double pulses = std::floor(seconds / bandValue) + 1.0;
        cost = pulses * tariff.pulseCost + accumulated;
    } else {
        cost = seconds * bandValue * (1.0 + variation) + accumulated;
    }
    return kCostDone;
}

std::uint8_t FindBandIndex(const TariffRecord& tariff, std::uint8_t day, double secondOfDay)
{
    if (day >= TariffRecord::kDayCount)
        return kNoBand;
    const std::vector<TariffBand>& bands = tariff.days[day].bands;
    const int count = std::min<int>(static_cast<int>(bands.size()), TariffDay::kMaxBands);
    for (int band = 0; band < count; ++band)
        if (bands[band].start <= secondOfDay && secondOfDay < bands[band].end)
            return static_cast<std::uint8_t>(band);
    return kNoBand;
}

std::uint8_t GetTariffDayIndex(const OleDate& date)
{
    if (!date.IsValid())
        return kNoDayIndex;
    if (IsHoliday(date.Month(), date.Day()))
        return kHolidayIndex;
    const int dayOfWeek = date.DayOfWeek();
    if (dayOfWeek >= kMonday && dayOfWeek <= kSaturday)
        return static_cast<std::uint8_t>(dayOfWeek - kMonday);
    if (dayOfWeek == kSunday)
        return kHolidayIndex;
    return kNoDayIndex;
}

bool IsHoliday(int /*month*/, int /*day*/) { return false; }
