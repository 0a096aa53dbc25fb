// When a single wake-up rings, on Rome's clock: its next showing after it was set, across the year's end,
// 29 February and both nights the clocks change.
#include "romeclock.h"
#include "singlewakeupdue.h"

#include <gtest/gtest.h>

namespace {

qint64 Utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return RomeClock::Utc(year, month, day, hour, minute, second).toSecsSinceEpoch();
}

TEST(SingleWakeUpDueTest, IsTheNextShowingOfItsTimeOnTheLocalClock)
{
    const RomeClock rome;
    const struct {
        const char* what;
        qint64 setAt;
        int hour;
        int minute;
        qint64 due;
    } cases[] = {
        {"minutes ahead (summer, UTC+2)", Utc(2026, 6, 10, 7, 48), 9, 51, Utc(2026, 6, 10, 7, 51)},
        {"set at its very minute's start", Utc(2026, 6, 10, 7, 51), 9, 51, Utc(2026, 6, 10, 7, 51)},
        {"set within its minute: tomorrow", Utc(2026, 6, 10, 7, 51, 30), 9, 51, Utc(2026, 6, 11, 7, 51)},
        {"evening for the morning (winter, UTC+1)", Utc(2026, 1, 14, 21, 0), 7, 0, Utc(2026, 1, 15, 6, 0)},
        {"over the year's end", Utc(2026, 12, 31, 22, 50), 0, 10, Utc(2026, 12, 31, 23, 10)},
        {"onto 29 February", Utc(2028, 2, 28, 21, 0), 7, 0, Utc(2028, 2, 29, 6, 0)},
        // 25 October 2026: 02:00-03:00 is shown at 00:00-01:00 UTC and again at 01:00-02:00 UTC.
        {"hour shown twice, set before both", Utc(2026, 10, 24, 20, 0), 2, 30, Utc(2026, 10, 25, 0, 30)},
        {"hour shown twice, set between", Utc(2026, 10, 25, 0, 45), 2, 30, Utc(2026, 10, 25, 1, 30)},
        {"hour shown twice, set after both", Utc(2026, 10, 25, 1, 45), 2, 30, Utc(2026, 10, 26, 1, 30)},
        // 29 March 2026: 02:00 becomes 03:00 (01:00 UTC); 02:30 is not shown that night.
        {"hour skipped", Utc(2026, 3, 28, 21, 0), 2, 30, Utc(2026, 3, 30, 0, 30)},
        {"just after the skip", Utc(2026, 3, 28, 21, 0), 3, 0, Utc(2026, 3, 29, 1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SingleWakeUpDue(c.setAt, c.hour, c.minute), c.due);
    }
}

}  // namespace
