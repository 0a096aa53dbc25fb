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

QDateTime MomentOfSqlUtc(const QString& text)
{
    QString iso = text.trimmed().left(19);
    iso.replace(u'T', u' ');
    QDateTime moment = QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        return {};
    moment.setTimeSpec(Qt::UTC);
    return moment;
}
