/*
 * Converts between absolute moments and local wall-clock readings for the time zone in force, and
 * writes and reads UTC text for SQL. Going from a moment to a reading shifts its milliseconds by
 * the offset that OffsetAt finds. Going back, MomentsShowing lists the moments that show a
 * reading: one, two in an overlap, or one made up in a gap. The Earliest, Latest and Nearest
 * helpers pick among those moments. Both directions cache per hour in a per-thread HourCache,
 * which is emptied when TZ changes, so hours that no clock change touches skip Qt's local
 * conversion.
 */
#include "localmoments.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr qint64 kHourMs = 3600000;
constexpr int kNotEven = 1 << 30;  // an hour that a change of the clock touches
// Once either table passes this many entries, Cache empties it wholesale rather than evicting
// single hours.
constexpr qsizetype kMaxHoursKept = 8192;

// What is worked out per hour, for the zone in force: the TZ variable names it (none: the system's).
struct HourCache {
    std::string zone;
    bool zoneSet = false;
    bool known = false;
    QHash<qint64, qint64> firstMoments;  // by local day and hour: the hour's first moment, or kNotEven
    QHash<qint64, int> offsets;          // by UTC hour: the offset in force through it, or kNotEven

    // Reads TZ on every call and empties both tables when TZ appears, disappears or changes text,
    // because cached hours hold offsets of the old zone. The first call, with known false, always
    // resets.
    void FollowZone()
    {
        const char* tz = std::getenv("TZ");
        const bool set = tz != nullptr;
        if (known && set == zoneSet && (!set || zone == tz))
            return;
        zone = set ? std::string(tz) : std::string();
        zoneSet = set;
        known = true;
        firstMoments.clear();
        offsets.clear();
    }
};

HourCache& Cache()
{
    // thread_local keeps each thread's tables apart, so no lock is needed. Every use goes through
    // here, so the zone check runs first.
    thread_local HourCache cache;
    cache.FollowZone();
    if (cache.firstMoments.size() > kMaxHoursKept)
        cache.firstMoments.clear();
    if (cache.offsets.size() > kMaxHoursKept)
        cache.offsets.clear();
    return cache;
}

// Declared ahead because MomentsShowing, defined before it, falls back on it.
QList<QDateTime> WorkMomentsShowing(const QDate& day, const QTime& time);

// The offset from UTC in force at `moment`.
int OffsetAt(const QDateTime& moment)
{
    const qint64 ms = moment.toMSecsSinceEpoch();
    // Floors toward minus infinity so moments before the epoch land in the hour that contains
    // them: ms -1 gives (-1 - 3600000 + 1) / 3600000 = -1, not 0.
    const qint64 hour = ms >= 0 ? ms / kHourMs : (ms - kHourMs + 1) / kHourMs;
    HourCache& cache = Cache();
    auto found = cache.offsets.constFind(hour);
    if (found == cache.offsets.cend()) {
        const QDateTime first = QDateTime::fromMSecsSinceEpoch(hour * kHourMs, Qt::UTC);
        const int atFirst = first.toLocalTime().offsetFromUtc();
        // Comparing the hour's first and last millisecond catches a change inside the hour. Such
        // an hour is stored as kNotEven, and each moment in it is then converted on its own.
        const int atLast = first.addMSecs(kHourMs - 1).toLocalTime().offsetFromUtc();
        found = cache.offsets.insert(hour, atFirst == atLast ? atFirst : kNotEven);
    }
    return *found != kNotEven ? *found : moment.toLocalTime().offsetFromUtc();
}

}  // namespace

QDate LocalDayOf(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    // Adding the offset and reading the date as UTC gives the local calendar day without a local
    // conversion; an offset of 3600 adds 3600000 ms.
    return QDateTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch() + qint64{OffsetAt(moment)} * 1000, Qt::UTC).date();
}

OleDate LocalReadingOf(const QDateTime& moment)
{
    if (!moment.isValid())
        return OleDate::Invalid();
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch() + qint64{OffsetAt(moment)} * 1000, Qt::UTC);
    const QDate day = local.date();
    const QTime time = local.time();
    return OleDate(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second());
}

QList<QDateTime> MomentsShowing(const QDate& day, const QTime& time)
{
    if (!day.isValid() || !time.isValid())
        return {};
    HourCache& cache = Cache();
    // Julian day times 24 plus hour is distinct for each local hour, so it keys the reading's
    // hour.
    const qint64 key = day.toJulianDay() * 24 + time.hour();
    auto found = cache.firstMoments.constFind(key);
    if (found == cache.firstMoments.cend()) {
        const QList<QDateTime> first = WorkMomentsShowing(day, QTime(time.hour(), 0));
        const QList<QDateTime> last = WorkMomentsShowing(day, QTime(time.hour(), 59, 59, 999));
        // The hour is even when its first and last readings each map to exactly one moment and
        // those moments lie 3599999 ms apart. In that case every reading inside the hour is the
        // first moment plus its time into the hour.
        const bool even = first.size() == 1 && last.size() == 1 && first.constFirst().msecsTo(last.constFirst()) == kHourMs - 1;
        found = cache.firstMoments.insert(key, even ? first.constFirst().toMSecsSinceEpoch() : kNotEven);
    }
    if (*found == kNotEven)
        return WorkMomentsShowing(day, time);
    // Example: 14:25:30.500 is 51930500 ms after midnight; minus 14 × 3600000 leaves 1530500 ms to
    // add to the hour's first moment.
    return {QDateTime::fromMSecsSinceEpoch(*found + time.msecsSinceStartOfDay() - qint64{time.hour()} * kHourMs, Qt::UTC)};
}

namespace {

QList<QDateTime> WorkMomentsShowing(const QDate& day, const QTime& time)
{
    if (!day.isValid() || !time.isValid())
        return {};
    const QDateTime asUtc(day, time, Qt::UTC);
    QList<int> offsets;  // the offsets in force around that day, the one before first
    // Samples the offset 26 hours either side of the reading, taken as UTC, as well as at the
    // reading itself, to gather the offsets of any change near the day. Duplicates are skipped, so
    // each candidate offset is tried once.
    for (const int hours : {-26, 0, 26}) {
        const int offset = asUtc.addSecs(hours * 3600).toLocalTime().offsetFromUtc();
        if (!offsets.contains(offset))
            offsets << offset;
    }
    QList<QDateTime> moments;
    for (const int offset : offsets) {
        const QDateTime moment = asUtc.addSecs(-offset);
        const QDateTime local = moment.toLocalTime();
        // A candidate counts only if converting it back shows the same day and time, which rejects
        // offsets not in force then. In an overlap, two candidates pass.
        if (local.date() == day && local.time() == time && !moments.contains(moment))
            moments << moment;
    }
    if (moments.isEmpty())
        moments << asUtc.addSecs(-offsets.first());
    // Ascending order puts the earliest moment first, which EarliestMomentOf and LatestMomentOf
    // rely on.
    std::sort(moments.begin(), moments.end());
    return moments;
}

}  // namespace

namespace {

QList<QDateTime> MomentsOf(const OleDate& reading)
{
    return reading.IsValid() ? MomentsShowing(reading.Date(), reading.Time()) : QList<QDateTime>{};
}

}  // namespace

QDateTime EarliestMomentOf(const OleDate& reading)
{
    const QList<QDateTime> moments = MomentsOf(reading);
    return moments.isEmpty() ? QDateTime() : moments.constFirst();
}

QDateTime LatestMomentOf(const OleDate& reading)
{
    const QList<QDateTime> moments = MomentsOf(reading);
    return moments.isEmpty() ? QDateTime() : moments.constLast();
}

QDateTime EarliestMoments::Of(const OleDate& reading)
{
    if (!reading.IsValid())
        return {};
    const QDate day = reading.Date();
    const QTime time = reading.Time();
    if (!day.isValid() || !time.isValid())
        return {};
    // Each instance remembers the last day and hour asked for, so a run of readings in one hour
    // skips the evenness test. m_hourStart means something only while m_even is true.
    if (day != m_day || time.hour() != m_hour) {
        m_day = day;
        m_hour = time.hour();
        const QList<QDateTime> first = MomentsShowing(day, QTime(m_hour, 0));
        const QList<QDateTime> last = MomentsShowing(day, QTime(m_hour, 59, 59, 999));
        m_even = first.size() == 1 && last.size() == 1 && first.constFirst().msecsTo(last.constFirst()) == 3599999;
        m_hourStart = m_even ? first.constFirst().toMSecsSinceEpoch() : 0;
    }
    if (!m_even)
        return EarliestMomentOf(reading);
    const qint64 intoHour = time.msecsSinceStartOfDay() - qint64{m_hour} * 3600000;
    return QDateTime::fromMSecsSinceEpoch(m_hourStart + intoHour, Qt::UTC);
}

QDateTime MomentNearest(const OleDate& reading, const QDateTime& near)
{
    QDateTime nearest;
    // When near is invalid, every moment replaces the previous one, so the latest is returned. On
    // a tie the earlier moment stays, because the test is strict. An invalid reading gives an
    // invalid QDateTime.
    for (const QDateTime& moment : MomentsOf(reading))
        if (!nearest.isValid() || !near.isValid() || qAbs(near.secsTo(moment)) < qAbs(near.secsTo(nearest)))
            nearest = moment;
    return nearest;
}

QString SqlUtcText(const QDateTime& moment)
{
    // Converts to UTC first, so moments held in any time spec are written as UTC. Milliseconds are
    // dropped, and an invalid moment gives an empty string, which MomentOfSqlUtc reads back as
    // invalid.
    return moment.isValid() ? moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

namespace {

// The value of `count` decimal digits at `at`; -1 when one is not a digit.
int Digits(QStringView text, qsizetype at, int count)
{
    int value = 0;
    // Only ASCII 0 to 9 count, and the caller must keep at + count within text.
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

}  // namespace

QDateTime MomentOfSqlUtc(const QString& text)
{
    // Read digit by digit: readers call it for every stored row, and a parse by format costs many times more.
    const QStringView iso = QStringView(text).trimmed();
    // The size test runs first so every index below lies inside the text. Anything past 19
    // characters, such as fractions or a zone suffix, is ignored.
    if (iso.size() < 19 || iso[4] != u'-' || iso[7] != u'-' || (iso[10] != u' ' && iso[10] != u'T') ||
        iso[13] != u':' || iso[16] != u':')
        return {};
    const int year = Digits(iso, 0, 4);
    const int month = Digits(iso, 5, 2);
    const int day = Digits(iso, 8, 2);
    const int hour = Digits(iso, 11, 2);
    const int minute = Digits(iso, 14, 2);
    const int second = Digits(iso, 17, 2);
    // Digits gives -1 for any non-digit, so this one check covers all six fields. QDate and QTime
    // then reject out-of-range values such as month 13 or hour 24.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}
