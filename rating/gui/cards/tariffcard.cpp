/*
 * Renders one tariff into its slot of a CardImageList. Centred lines show the name, the kind of
 * tariff and the answer charge. Below them is one row per kind of day, with a coloured box for
 * each band, placed by its start and end on a 264-pixel day scale. Each box holds a price: either
 * the pulse cost, or the cost of a call of kEstimateMinutes starting at the band's start, divided
 * by that length.
 */
#include "tariffcard.h"

#include "callcost.h"
#include "cardimagelist.h"
#include "cardpainter.h"
#include "stringtable.h"
#include "tarifftable.h"

#include <cmath>

namespace {

constexpr int kCentreX = 150;
constexpr int kDayRowsLeft = 26;
constexpr int kDayRowsWidth = 264;  // the 24 hours of a day
constexpr int kDayRowGap = 4;
constexpr int kNameTop = 5;
// The price shown for a band is the cost of a call of this many minutes, per minute.
constexpr int kEstimateMinutes = 5;
constexpr double kPerMinuteOfEstimate = 1.0 / kEstimateMinutes;
constexpr double kCentsPerEuro = 100.0;
// Monday 2 April 2007 ... Sunday 8 April 2007: the dates on which each kind of day is priced.
constexpr int kReferenceYear = 2007;
constexpr int kReferenceMonth = 4;
constexpr int kReferenceMonday = 2;

constexpr unsigned kTimeTariffString = 1000;
constexpr unsigned kPulseTariffString = 1001;
constexpr unsigned kCostString = 1004;
constexpr unsigned kSecondsString = 1006;
constexpr unsigned kNoAnswerChargeString = 1008;
constexpr unsigned kAnswerChargeString = 1009;
constexpr unsigned kCentsString = 1029;
constexpr unsigned kPulseString = 1151;
constexpr unsigned kFirstDayNameString = 3000;

QString Cents(double euro)
{
    // For example, 0.0125 euro becomes "1.25".
    return QString::asprintf("%0.2f", euro * kCentsPerEuro);
}

QString KindLine(const TariffRecord& tariff)
{
    if (!tariff.IsPulseTariff())
        return LoadResString(kTimeTariffString);
    return LoadResString(kPulseTariffString) + QStringLiteral(" (") + Cents(tariff.pulseCost) +
           LoadResString(kCentsString) + u')';
}

QString AnswerChargeLine(const TariffRecord& tariff)
{
    // Only an exact zero counts as no answer charge.
    if (tariff.answerCharge == 0.0)
        return LoadResString(kNoAnswerChargeString);
    return LoadResString(kAnswerChargeString) + QString::asprintf("%0.2f", tariff.coveredSeconds) +
           LoadResString(kSecondsString) + QStringLiteral(", ") + LoadResString(kCostString) +
           Cents(tariff.answerCharge) + LoadResString(kCentsString);
}

// The price per minute of a call of the estimate's length that starts at the band's start on the
// reference date of the day kind.
double EstimatedCostPerMinute(const TariffRecord& tariff, double variation, int day, const TariffBand& band)
{
    // Fractions of a second in the band start are dropped.
    const int startSecond = static_cast<int>(band.start);
    const int hour = startSecond / 3600;
    const int minute = startSecond % 3600 / 60;
    const int second = startSecond % 60;
    const int date = kReferenceMonday + day;
    int endMinute = minute + kEstimateMinutes;
    int endHour = hour;
    int endDate = date;
    // The end carries past the hour and past midnight: a start at 86250 s (23:57:30) gives an end
    // of 00:02:30 on the next reference date.
    if (endMinute > 59) {
        endMinute -= 60;
        ++endHour;
    }
    if (endHour > 23) {
        endHour -= 24;
        ++endDate;
    }
    const OleDate start(kReferenceYear, kReferenceMonth, date, hour, minute, second);
    const OleDate end(kReferenceYear, kReferenceMonth, endDate, endHour, endMinute, second);
    double cost = 0.0;
    ComputeCallCost(tariff, variation, start, end, cost);
    // Dividing by kEstimateMinutes gives a per-minute figure in euro, which Cents turns into
    // cents.
    return cost * kPerMinuteOfEstimate;
}

}  // namespace

QString TariffCardPrice(int index, const TariffRecord& tariff, double variation, int day, const TariffBand& band)
{
    // The pulse tariff shows its pulse cost per pulse, the same in every band.
    if (index == TariffTable::kPulseTariff)
        return Cents(tariff.pulseCost) + LoadResString(kCentsString) + u'/' + LoadResString(kPulseString);
    return Cents(EstimatedCostPerMinute(tariff, variation, day, band));
}

int TariffCardX(double secondOfDay)
{
    // Half of kSecondsPerDay maps to 26 + 132 = 158, and floor rounds any fraction down.
    return kDayRowsLeft + static_cast<int>(std::floor(secondOfDay * kDayRowsWidth / kSecondsPerDay));
}

void DrawTariffCard(CardImageList& pictures, int index, const TariffRecord& tariff, double variation)
{
    if (index < 0 || index >= pictures.Count())
        return;
    QImage image = pictures.Background().copy();
    {
        CardPainter painter(image);
        const int h = painter.LineHeight();
        // Lifting by the internal leading puts the top of the glyphs, not the top of the cell, at
        // kNameTop.
        painter.DrawCentredText(kCentreX, kNameTop - painter.InternalLeading(), tariff.name);
        // With LineHeight 14 and internal leading 2, the name starts at 3, y1 is 17, the
        // answer-charge line is at 31 and the first day row at 59, with each later row 18 lower.
        const int y1 = h - painter.InternalLeading() + kNameTop;
        painter.DrawCentredText(kCentreX, y1, KindLine(tariff));
        painter.DrawCentredText(kCentreX, y1 + h, AnswerChargeLine(tariff));
        int y = y1 + 3 * h;
        for (int day = 0; day < TariffRecord::kDayCount; ++day) {
            for (const TariffBand& band : tariff.days[static_cast<std::size_t>(day)].bands) {
                const int left = TariffCardX(band.start);
                const int right = TariffCardX(band.end);
                // The box reaches 2 pixels above the text and down to the bottom of its line.
                painter.DrawBox(left, y - 2, right, y + h, ColourFromColorRef(band.colour));
                painter.DrawCentredText((left + right) / 2, y, TariffCardPrice(index, tariff, variation, day, band));
            }
            // Day names start at x 0, to the left of the band area that begins at 26.
            painter.DrawText(0, y, LoadResString(kFirstDayNameString + static_cast<unsigned>(day)));
            y += h + kDayRowGap;
        }
    }
    pictures.Replace(index, image);
}
