/*
 * Parses a rating request, a line of " -NAME:value" switches that follows the program's own path
 * in the arguments. Each switch's value runs to the next " -". Taking a switch removes it from the
 * line, and the indexes, flags, dates and UTC moments are each read leniently into a
 * RatingRequest. Without SOURCE no other field is read.
 */
#include "ratingrequest.h"

#include "localmoments.h"
#include "oledatetext.h"

namespace {

// Marks the end of a switch's value, so a value cannot contain " -".
const QString kSwitchStart = QStringLiteral(" -");
const QString kSource = QStringLiteral(" -SOURCE:");
const QString kExtension = QStringLiteral(" -DER:");
const QString kPbx = QStringLiteral(" -PBX:");
const QString kStart = QStringLiteral(" -INIT:");
const QString kEnd = QStringLiteral(" -END:");
const QString kStartMoment = QStringLiteral(" -INITUTC:");
const QString kEndMoment = QStringLiteral(" -ENDUTC:");
const QString kClose = QStringLiteral(" -CLOSE:");
const QString kApply = QStringLiteral(" -APPLY:");
constexpr int kIndexLimit = 256;  // PBX and extension indexes are bytes

// Only the first occurrence is taken and removed, so a repeated switch leaves its later copies in
// the line.
std::optional<QString> TakeSwitch(QString& line, const QString& name)
{
    const qsizetype position = line.indexOf(name);
    if (position < 0)
        return std::nullopt;
    return ExtractSwitchValue(line, position);
}

// A PBX or extension index: a whole number below 256, never cut to a byte (300 must not name 44).
int IndexValue(const std::optional<QString>& value)
{
    if (!value)
        return RatingRequest::kAbsent;
    bool number = false;
    const int index = value->trimmed().toInt(&number);
    return number && index >= 0 && index < kIndexLimit ? index : RatingRequest::kNotAnIndex;
}

// A flag as the C library reads a number: leading digits, 0 when there are none; any non-zero value
// counts, kept within a byte.
std::uint8_t FlagValue(const std::optional<QString>& value)
{
    if (!value)
        return 0;
    const QString text = value->trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    const long long number = text.left(std::min<qsizetype>(digits, 9)).toLongLong();
    return number == 0 ? 0 : static_cast<std::uint8_t>(std::min<long long>(number, 255));
}

// An absent value, an unparsable one, or a date whose value is 0.0 all give OleDate::Invalid().
OleDate DateValue(const std::optional<QString>& value, const QLocale& locale)
{
    if (!value)
        return OleDate::Invalid();
    const OleDate date = ParseOleDate(*value, locale);
    return date.IsValid() && date.Value() != 0.0 ? date : OleDate::Invalid();
}

QDateTime MomentValue(const std::optional<QString>& value)
{
    // An absent switch gives a null QDateTime.
    return value ? MomentOfSqlUtc(value->trimmed()) : QDateTime();
}

}  // namespace

// The search starts one character past position so it skips the switch's own " -". Example: with "
// -DER:3 -PBX:1" and position 0, the text " -DER:3" is removed, leaving " -PBX:1", and "3" is
// returned. A switch without a colon returns an empty value.
QString ExtractSwitchValue(QString& line, qsizetype position)
{
    const qsizetype next = line.indexOf(kSwitchStart, position + 1);
    const qsizetype length = next < 0 ? line.size() - position : next - position;
    const QString text = line.mid(position, length);
    line.remove(position, length);
    const qsizetype colon = text.indexOf(u':');
    return colon < 0 ? QString() : text.mid(colon + 1);
}

// The request is taken by value because each TakeSwitch removes what it read. A request without
// SOURCE returns the default RatingRequest, with hasSource false.
RatingRequest ParseRatingRequest(QString request, const QLocale& locale)
{
    RatingRequest parsed;
    const std::optional<QString> source = TakeSwitch(request, kSource);
    if (!source)
        return parsed;
    parsed.hasSource = true;
    parsed.source = *source;
    parsed.extension = IndexValue(TakeSwitch(request, kExtension));
    parsed.pbx = IndexValue(TakeSwitch(request, kPbx));
    parsed.start = DateValue(TakeSwitch(request, kStart), locale);
    parsed.end = DateValue(TakeSwitch(request, kEnd), locale);
    parsed.startMoment = MomentValue(TakeSwitch(request, kStartMoment));
    parsed.endMoment = MomentValue(TakeSwitch(request, kEndMoment));
    parsed.close = FlagValue(TakeSwitch(request, kClose));
    parsed.apply = FlagValue(TakeSwitch(request, kApply));
    return parsed;
}

// Only the first argument not starting with '-' is examined. If it does not begin with ownPath the
// result is nullopt, and later arguments are not tried.
std::optional<QString> RequestFromArguments(const QStringList& arguments, const QString& ownPath)
{
    for (QString argument : arguments) {
        if (argument.startsWith(u'-'))
            continue;
        // A caller that quoted the path for a Windows command line passes its quotes through: around the path
        // alone, or around the path and its switches.
        if (argument.startsWith(u'"')) {
            // Drops the opening quote and the first closing one. "\"P\" -SOURCE:x" becomes "P
            // -SOURCE:x", so the request returned is " -SOURCE:x".
            argument.remove(0, 1);
            if (const qsizetype close = argument.indexOf(u'"'); close >= 0)
                argument.remove(close, 1);
        }
        if (!argument.startsWith(ownPath))
            return std::nullopt;
        return argument.mid(ownPath.size());
    }
    return std::nullopt;
}
