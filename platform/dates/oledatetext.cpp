/*
 * Writes and reads OleDate values as locale text in one shared form: the locale's short date
 * forced to a four-digit year, and the 24-hour time "HH:mm:ss". Writing keeps the last few day
 * texts per thread and writes the clock directly where the digits are ASCII. ParseOleDate tries
 * the full forms first; ParseDisplayedOleDate then falls back to the locale's two-digit year.
 */
#include "oledatetext.h"

#include <array>

namespace {

const QString kTimeFormat = QStringLiteral("HH:mm:ss");

QString DateFormat(const QLocale& locale)
{
    // "dd/MM/yy" becomes "dd/MM/yyyy"; a format that already has "yyyy", or has no year at all, is
    // left as it is.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

// The day's text in the locale: lists write thousands of dates that fall on a few days, so the texts of
// the last few days asked for on this thread are kept while the locale stays the same.
QString DayText(const QLocale& locale, const QDate& day)
{
    constexpr std::size_t kDaysKept = 4;
    struct KeptDays {
        QLocale locale = QLocale::c();
        QString format = DateFormat(QLocale::c());
        std::array<QDate, kDaysKept> days{};
        std::array<QString, kDaysKept> texts{};
        std::size_t next = 0;
    };
    thread_local KeptDays kept;
    // The texts depend on the locale, so a new locale discards every slot and starts again at slot
    // 0.
    if (locale != kept.locale) {
        kept = KeptDays{};
        kept.locale = locale;
        kept.format = DateFormat(locale);
    }
    for (std::size_t i = 0; i < kDaysKept; ++i)
        if (kept.days[i] == day && !kept.texts[i].isNull())
            return kept.texts[i];
    // Slots are reused in turn: after five different days, slot 0 holds the fifth.
    const std::size_t slot = kept.next;
    kept.next = (kept.next + 1) % kDaysKept;
    kept.days[slot] = day;
    kept.texts[slot] = locale.toString(day, kept.format);
    return kept.texts[slot];
}

// "HH:mm:ss" in the locale, written directly where the locale's digits are ASCII.
QString ClockText(const QLocale& locale, const QTime& time)
{
    // An invalid time, or a locale whose zero digit is not ASCII, is written by the locale itself.
    if (!time.isValid() || locale.zeroDigit() != QStringLiteral("0"))
        return locale.toString(time, kTimeFormat);
    // 9:05:07 gives "09:05:07".
    const char16_t clock[] = {char16_t(u'0' + time.hour() / 10),   char16_t(u'0' + time.hour() % 10),   u':',
                              char16_t(u'0' + time.minute() / 10), char16_t(u'0' + time.minute() % 10), u':',
                              char16_t(u'0' + time.second() / 10), char16_t(u'0' + time.second() % 10)};
    return QString(reinterpret_cast<const QChar*>(clock), 8);
}

}  // namespace

QString FormatOleDate(const OleDate& date, const QLocale& locale)
{
    if (!date.IsValid())
        return {};
    const bool midnight = date.Hour() == 0 && date.Minute() == 0 && date.Second() == 0;
    // Day 0 shows the clock alone: 0.5 gives "12:00:00". -0.5 truncates to 0 but is negative, so
    // it is written with its date.
    if (static_cast<qint64>(date.Value()) == 0 && date.Value() >= 0.0)
        return ClockText(locale, date.Time());
    const QString day = DayText(locale, date.Date());
    return midnight ? day : day + u' ' + ClockText(locale, date.Time());
}

QString FormatOleDateAndTime(const OleDate& date, const QLocale& locale)
{
    if (!date.IsValid())
        return {};
    return DayText(locale, date.Date()) + u' ' + ClockText(locale, date.Time());
}

OleDate ParseOleDate(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    const QString dateFormat = DateFormat(locale);
    // The first format the whole text matches wins: seconds with a two-digit hour, then a
    // one-digit hour, then no seconds, then the date alone at midnight.
    for (const QString& format : {dateFormat + u' ' + kTimeFormat, dateFormat + QStringLiteral(" H:mm:ss"),
                                  dateFormat + QStringLiteral(" HH:mm"), dateFormat}) {
        const QDateTime dateTime = locale.toDateTime(trimmed, format);
        if (dateTime.isValid())
            return OleDate::FromDateTime(dateTime);
    }
    return OleDate::Invalid();
}

OleDate ParseDisplayedOleDate(const QString& text, const QLocale& locale)
{
    // Two-digit years below this one belong to the next century.
    constexpr int kTwoDigitYearPivot = 1930;
    const OleDate full = ParseOleDate(text, locale);
    if (full.IsValid())
        return full;
    const QString trimmed = text.trimmed();
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    for (const QString& format : {shortDate + QStringLiteral(" HH:mm:ss"), shortDate + QStringLiteral(" HH:mm"), shortDate}) {
        QDateTime value = locale.toDateTime(trimmed, format);
        if (!value.isValid())
            continue;
        // Qt reads "yy" as 19yy: "29" gives 1929, which is below the pivot and becomes 2029, while
        // "30" stays 1930.
        if (!format.contains(QStringLiteral("yyyy")) && value.date().year() < kTwoDigitYearPivot)
            value = value.addYears(100);
        return OleDate::FromDateTime(value);
    }
    return OleDate::Invalid();
}
