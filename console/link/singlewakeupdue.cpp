#include "singlewakeupdue.h"

#include <QDateTime>
#include <QTime>

qint64 SingleWakeUpDue(qint64 setAtUtc, int hour, int minute)
{
    const QTime at(hour, minute);
    const QDate day = QDateTime::fromSecsSinceEpoch(setAtUtc).date();
    constexpr qint64 kHour = 3600;
    const auto shows = [&](qint64 moment, const QDate& date) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(moment);
        return local.date() == date && local.time() == at;
    };
    for (int days = -1; days <= 3; ++days) {
        const QDate date = day.addDays(days);
        const QDateTime reading(date, at);
        if (!reading.isValid())
            continue;
        const qint64 first = reading.toSecsSinceEpoch();
        // Either showing, in the hour the clocks go back; none on the night they skip it.
        for (const qint64 candidate : {first - kHour, first, first + kHour})
            if (candidate >= setAtUtc && shows(candidate, date))
                return candidate;
    }
    return setAtUtc;  // not reached: of four days at least one shows every minute
}
