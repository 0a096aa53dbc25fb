#include "localmoments.h"

#include "romeclock.h"

#include <QDateTime>

#include <vector>

#include <gtest/gtest.h>

// The moments of the calls' starts as the call readers work them out for many rows: hour by hour from local
// readings, against the reading by reading rule, over the days the clock changes in both directions and the
// hours each side of them; and digit by digit from stored UTC readings.
TEST(LocalMoments, EarliestMomentsOfManyReadingsAreThoseOfEachReading)
{
    const RomeClock rome;
    for (const QDate day : {QDate(2026, 3, 29), QDate(2026, 10, 25), QDate(2026, 7, 1)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        std::vector<OleDate> readings;
        // Clock readings (not moments): the skipped hour's too, and the repeated hour's once.
        for (int minute = -90; minute < 26 * 60; minute += 7) {
            const QDateTime shown = QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(minute * 60 + minute % 60);
            readings.emplace_back(shown.date().year(), shown.date().month(), shown.date().day(), shown.time().hour(),
                                  shown.time().minute(), shown.time().second());
        }
        // In order, as a reader meets them, and backwards, where every reading starts another hour.
        for (const bool backwards : {false, true}) {
            EarliestMoments moments;
            for (std::size_t r = 0; r < readings.size(); ++r) {
                const OleDate& reading = readings[backwards ? readings.size() - 1 - r : r];
                EXPECT_EQ(moments.Of(reading), EarliestMomentOf(reading)) << reading.Date().toString().toStdString() << ' '
                                                                         << reading.Time().toString().toStdString();
            }
        }
    }
    EXPECT_FALSE(EarliestMoments().Of(OleDate::Invalid()).isValid());
}

// Stored UTC readings, with a space or a 'T', with fractions or blanks around; anything else is no moment.
TEST(LocalMoments, StoredUtcReadings)
{
    const QDateTime moment(QDate(2026, 10, 25), QTime(0, 10, 5), Qt::UTC);
    for (const char* text : {"2026-10-25 00:10:05", "2026-10-25T00:10:05", " 2026-10-25 00:10:05.250 ",
                             "2026-10-25 00:10:05+00"}) {
        const QDateTime read = MomentOfSqlUtc(QString::fromLatin1(text));
        EXPECT_EQ(read, moment) << text;
        EXPECT_EQ(read.timeSpec(), Qt::UTC) << text;
    }
    for (const char* text : {"", "2026-10-25", "2026-13-25 00:10:05", "2026-02-30 00:10:05", "2026-10-25 24:10:05",
                             "2026/10/25 00:10:05", "2026-1o-25 00:10:05", "x026-10-25 00:10:05"})
        EXPECT_FALSE(MomentOfSqlUtc(QString::fromLatin1(text)).isValid()) << text;
    EXPECT_EQ(MomentOfSqlUtc(SqlUtcText(moment)), moment);
}
