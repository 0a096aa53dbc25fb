#include "localmoments.h"


#include <algorithm>

QList<QDateTime> MomentsShowing(const QDate& day, const QTime& time)
{
    if (!day.isValid() || !time.isValid())
        return {};
    const QDateTime asUtc(day, time, Qt::UTC);
    QList<int> offsets;  // the offsets in force around that day, the one before first
    for (const int hours : {-26, 0, 26}) {
        const int offset = asUtc.addSecs(hours * 3600).toLocalTime().offsetFromUtc();
        if (!offsets.contains(offset))
            offsets << offset;
    }
    QList<QDateTime> moments;
    for (const int offset : offsets) {
        const QDateTime moment = asUtc.addSecs(-offset);
        const QDateTime local = moment.toLocalTime();
        if (local.date() == day && local.time() == time && !moments.contains(moment))
            moments << moment;
    }
    if (moments.isEmpty())
        moments << asUtc.addSecs(-offsets.first());
    std::sort(moments.begin(), moments.end());
    return moments;
}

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
    for (const QDateTime& moment : MomentsOf(reading))
        if (!nearest.isValid() || !near.isValid() || qAbs(near.secsTo(moment)) < qAbs(near.secsTo(nearest)))
            nearest = moment;
    return nearest;
}

QString SqlUtcText(const QDateTime& moment)
{
    return moment.isValid() ? moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

namespace {

// The value of `count` decimal digits at `at`; -1 when one is not a digit.
int Digits(QStringView text, qsizetype at, int count)
{
    int value = 0;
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
    if (iso.size() < 19 || iso[4] != u'-' || iso[7] != u'-' || (iso[10] != u' ' && iso[10] != u'T') ||
        iso[13] != u':' || iso[16] != u':')
        return {};
    const int year = Digits(iso, 0, 4);
    const int month = Digits(iso, 5, 2);
    const int day = Digits(iso, 8, 2);
    const int hour = Digits(iso, 11, 2);
    const int minute = Digits(iso, 14, 2);
    const int second = Digits(iso, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}
