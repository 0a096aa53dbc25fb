#include "localmoments.h"

#include "romeclock.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// The local reading of a moment as the system's own conversion gives it.
OleDate SystemReading(const QDateTime& moment) { return OleDate::FromDateTime(moment); }

}  // namespace

// The local clock's readings and days of moments, worked out once per hour, are those of each moment's own
// conversion, minute after minute over the nights the clock changes and a night it does not, forwards and
// backwards (each moment then starts another hour of the cache): both passes of the repeated autumn hour
// (02:00-03:00 twice) and the hours each side of the spring gap.
TEST(LocalMomentsByHour, ReadingsAndDaysAreThoseOfEachMoment)
{
    const RomeClock rome;
    struct Night {
        const char* name;
        QDateTime from;  // UTC
    };
    const Night nights[] = {
        {"Autumn", RomeClock::Utc(2026, 10, 24, 22, 0)},
        {"Spring", RomeClock::Utc(2026, 3, 28, 22, 0)},
        {"Summer", RomeClock::Utc(2026, 7, 1, 22, 0)},
    };
    for (const Night& night : nights) {
        SCOPED_TRACE(night.name);
        for (const bool backwards : {false, true}) {
            for (int minute = 0; minute <= 6 * 60; minute += 3) {
                const QDateTime moment = night.from.addSecs((backwards ? 6 * 60 - minute : minute) * 60 + 17);
                const QDateTime local = moment.toLocalTime();
                SCOPED_TRACE(moment.toString(Qt::ISODate).toStdString());
                EXPECT_EQ(LocalReadingOf(moment), SystemReading(moment));
                EXPECT_EQ(LocalDayOf(moment), local.date());
                // The moment is one of those that show its reading; the repeated hour's readings show two.
                const QList<QDateTime> shown = MomentsShowing(local.date(), local.time());
                EXPECT_TRUE(shown.contains(moment));
                const bool repeated = moment >= RomeClock::Utc(2026, 10, 25, 0, 0) &&
                                      moment < RomeClock::Utc(2026, 10, 25, 2, 0);
                EXPECT_EQ(shown.size(), repeated ? 2 : 1);
            }
        }
    }
    EXPECT_FALSE(LocalDayOf(QDateTime()).isValid());
    EXPECT_FALSE(LocalReadingOf(QDateTime()).IsValid());
}

// The readings of both passes of the repeated hour each give the two moments, earliest first; a reading the
// spring skipped gives the moment the clock would have shown it had it not moved on; the hours each side are
// even. Asked after the hour before them, whose cache must not stand for them.
TEST(LocalMomentsByHour, TheRepeatedHourAndTheSkippedHourKeepTheirMoments)
{
    const RomeClock rome;
    struct Case {
        const char* name;
        QDate day;
        QTime time;
        QList<QDateTime> moments;
    };
    const Case cases[] = {
        {"BeforeTheRepeatedHour", QDate(2026, 10, 25), QTime(1, 59, 59), {RomeClock::Utc(2026, 10, 24, 23, 59, 59)}},
        {"RepeatedHourStart", QDate(2026, 10, 25), QTime(2, 0),
         {RomeClock::Utc(2026, 10, 25, 0, 0), RomeClock::Utc(2026, 10, 25, 1, 0)}},
        {"RepeatedHourMiddle", QDate(2026, 10, 25), QTime(2, 30, 5),
         {RomeClock::Utc(2026, 10, 25, 0, 30, 5), RomeClock::Utc(2026, 10, 25, 1, 30, 5)}},
        {"RepeatedHourEnd", QDate(2026, 10, 25), QTime(2, 59, 59),
         {RomeClock::Utc(2026, 10, 25, 0, 59, 59), RomeClock::Utc(2026, 10, 25, 1, 59, 59)}},
        {"AfterTheRepeatedHour", QDate(2026, 10, 25), QTime(3, 0), {RomeClock::Utc(2026, 10, 25, 2, 0)}},
        {"BeforeTheGap", QDate(2026, 3, 29), QTime(1, 59, 59), {RomeClock::Utc(2026, 3, 29, 0, 59, 59)}},
        {"InTheGap", QDate(2026, 3, 29), QTime(2, 30), {RomeClock::Utc(2026, 3, 29, 1, 30)}},
        {"AfterTheGap", QDate(2026, 3, 29), QTime(3, 0), {RomeClock::Utc(2026, 3, 29, 1, 0)}},
        {"AfterTheGapLater", QDate(2026, 3, 29), QTime(3, 45), {RomeClock::Utc(2026, 3, 29, 1, 45)}},
    };
    for (const bool twice : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (twice ? " again" : ""));
            EXPECT_EQ(MomentsShowing(c.day, c.time), c.moments);
        }
    }
}

// The hours worked out follow the zone in force: the same reading is another moment in another zone.
TEST(LocalMomentsByHour, TheZoneInForceIsFollowed)
{
    const QDateTime noonUtc = RomeClock::Utc(2026, 7, 1, 12, 0);
    {
        const RomeClock rome;
        EXPECT_EQ(MomentsShowing(QDate(2026, 7, 1), QTime(12, 0)), QList<QDateTime>{noonUtc.addSecs(-2 * 3600)});
        EXPECT_EQ(LocalReadingOf(noonUtc), OleDate(2026, 7, 1, 14, 0, 0));
    }
    const QByteArray saved = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "UTC");
    tzset();
    EXPECT_EQ(MomentsShowing(QDate(2026, 7, 1), QTime(12, 0)), QList<QDateTime>{noonUtc});
    EXPECT_EQ(LocalReadingOf(noonUtc), OleDate(2026, 7, 1, 12, 0, 0));
    if (hadZone)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    tzset();
}
