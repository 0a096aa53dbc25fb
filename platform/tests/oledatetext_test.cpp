#include "oledatetext.h"

#include <gtest/gtest.h>

namespace {

// The texts as the class library writes them, straight from the locale.
QString Expected(const OleDate& date, const QLocale& locale, bool alwaysTime)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    const QString time = locale.toString(date.Time(), QStringLiteral("HH:mm:ss"));
    if (!alwaysTime && static_cast<qint64>(date.Value()) == 0)
        return time;
    const QString day = locale.toString(date.Date(), format);
    const bool midnight = date.Hour() == 0 && date.Minute() == 0 && date.Second() == 0;
    return !alwaysTime && midnight ? day : day + u' ' + time;
}

// Lists write dates of a few days over and over, in turn with others and in either language: every text
// is that of its own day and time in the locale given.
TEST(OleDateText, EachDateIsWrittenInItsOwnDayAndTheLocaleGiven)
{
    const OleDate dates[] = {OleDate(2026, 12, 1, 0, 0, 0),   OleDate(1899, 12, 30, 0, 1, 35),
                             OleDate(2026, 12, 1, 8, 9, 10),  OleDate(2024, 2, 29, 23, 59, 59),
                             OleDate(2025, 1, 2, 12, 0, 0),   OleDate(2023, 7, 14, 6, 5, 4),
                             OleDate(2026, 12, 1, 17, 0, 1),  OleDate(2024, 2, 29, 0, 0, 0)};
    for (const char* name : {"it_IT", "en_GB", "it_IT", "C"}) {
        const QLocale locale{QString::fromLatin1(name)};
        for (const OleDate& date : dates) {
            EXPECT_EQ(FormatOleDate(date, locale), Expected(date, locale, false)) << name;
            EXPECT_EQ(FormatOleDateAndTime(date, locale), Expected(date, locale, true)) << name;
        }
    }
    EXPECT_EQ(FormatOleDateAndTime(OleDate(2026, 12, 1), QLocale(QStringLiteral("it_IT"))),
              QStringLiteral("01/12/2026 00:00:00"));
    EXPECT_TRUE(FormatOleDateAndTime(OleDate::Invalid(), QLocale()).isEmpty());
}

}  // namespace
