#include "sqldate.h"

#include <QDateTime>

namespace {

OleDate FromWallClock(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return OleDate::Invalid();
    return OleDate(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

// The stored form "YYYY-MM-DD HH:MM:SS" (or with a 'T'), read digit by digit: the date columns of every
// row of a list go through here, and the general parse costs several times the row's own read. Any other
// text is left to the general parse (false). The date is made from its parts at once, as FromWallClock would
// make it, without a QDate taken apart again.
bool ParseCanonical(const QString& text, OleDate& date)
{
    constexpr qsizetype kLength = 19;
    if (text.size() != kLength)
        return false;
    const QChar* c = text.constData();
    const auto digits = [c](int at, int count, int& value) {
        value = 0;
        for (int i = at; i < at + count; ++i) {
            const char16_t u = c[i].unicode();
            if (u < u'0' || u > u'9')
                return false;
            value = value * 10 + (u - u'0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (c[4] != u'-' || c[7] != u'-' || (c[10] != u' ' && c[10] != u'T') || c[13] != u':' || c[16] != u':' ||
        !digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day) || !digits(11, 2, hour) ||
        !digits(14, 2, minute) || !digits(17, 2, second))
        return false;
    date = OleDate(year, month, day, hour, minute, second);
    return true;
}

}  // namespace

QString SqlDateText(const OleDate& date)
{
    if (!date.IsValid())
        return {};
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(date.Year(), 4, 10, QLatin1Char('0'))
        .arg(date.Month(), 2, 10, QLatin1Char('0'))
        .arg(date.Day(), 2, 10, QLatin1Char('0'))
        .arg(date.Hour(), 2, 10, QLatin1Char('0'))
        .arg(date.Minute(), 2, 10, QLatin1Char('0'))
        .arg(date.Second(), 2, 10, QLatin1Char('0'));
}

OleDate DateFromStored(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return OleDate::Invalid();
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        // A timestamp without time zone: its wall-clock reading is the stored value.
        const QDateTime dateTime = value.toDateTime();
        return FromWallClock(dateTime.date(), dateTime.time());
    }
    case QMetaType::QDate:
        return FromWallClock(value.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        if (OleDate date; ParseCanonical(value.toString(), date))
            return date;
        const QString text = value.toString().trimmed();
        // ISO with a blank or a 'T' between date and time; a bare date is midnight.
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (text.size() == 10)
            return FromWallClock(date, QTime(0, 0));
        if (text.size() < 19 || (text.at(10) != u' ' && text.at(10) != u'T'))
            return OleDate::Invalid();
        return FromWallClock(date, QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss")));
    }
    default:
        return OleDate::Invalid();
    }
}
