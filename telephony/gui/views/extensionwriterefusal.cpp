/*
 * Turns the result of a guarded wake-up or programming write of an extension into a message. A
 * record-changed or only-on-the-PBX result picks its string-table text and fills it with the
 * extension and, for wake-up, the stored time. Every other result gives an empty string.
 */
#include "extensionwriterefusal.h"

#include "extensionprogramming.h"
#include "sqldatabase.h"
#include "stringtable.h"

namespace {

constexpr unsigned kWakeUpChangedText = 60750;
constexpr unsigned kWakeUpOnlyOnPbxText = 60751;
constexpr unsigned kWakeUpOffText = 60752;
constexpr unsigned kProgrammingChangedText = 60753;
constexpr unsigned kProgrammingOnlyOnPbxText = 60754;
// The wake-up record: byte 1 the mode (0 off), bytes 2 and 3 hour and minute.
constexpr qsizetype kWakeUpMode = 1;
constexpr qsizetype kWakeUpHour = 2;
constexpr qsizetype kWakeUpMinute = 3;

// Shows the stored wake-up time. A record shorter than four bytes, an empty one included, gives
// "?", and a mode byte of 0 gives the off text. Otherwise the hour and minute come out as two
// zero-padded digits each, e.g. bytes 7 and 5 give "07:05".
QString WakeUpText(const QByteArray& holds)
{
    if (holds.size() <= kWakeUpMinute)
        return QStringLiteral("?");
    if (holds.at(kWakeUpMode) == 0)
        return LoadResString(kWakeUpOffText);
    return QStringLiteral("%1:%2")
        .arg(static_cast<std::uint8_t>(holds.at(kWakeUpHour)), 2, 10, QLatin1Char('0'))
        .arg(static_cast<std::uint8_t>(holds.at(kWakeUpMinute)), 2, 10, QLatin1Char('0'));
}

}  // namespace

QString WakeUpRefusalText(int result, int extension, const QByteArray& holds)
{
    if (result == CSqlDatabase::kRecordChanged)
        return LoadResString(kWakeUpChangedText).arg(extension).arg(WakeUpText(holds));
    if (result == kExtensionOnlyOnPbx)
        return LoadResString(kWakeUpOnlyOnPbxText).arg(extension).arg(WakeUpText(holds));
    return {};
}

QString ProgrammingRefusalText(int result, int extension)
{
    if (result == CSqlDatabase::kRecordChanged)
        return LoadResString(kProgrammingChangedText).arg(extension);
    if (result == kExtensionOnlyOnPbx)
        return LoadResString(kProgrammingOnlyOnPbxText).arg(extension);
    return {};
}
