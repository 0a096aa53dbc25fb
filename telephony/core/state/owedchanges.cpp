/*
 * Reads the changes each PBX still owes its extensions from the database into the console's
 * combined numbering, and turns the list kept in OperatorConsoleState into the status bar's text.
 * ReadOwedExtensionChanges calls ReadPbx for the first PBX at offset 0, then, when there is a
 * second PBX, at an offset of the first PBX's extension count, so every first-PBX entry comes
 * before any second-PBX one. FormatOwedChangesText walks that list in order, groups neighbouring
 * entries of one extension, and lets WhatIsOwed turn each entry into a phrase.
 */
#include "owedchanges.h"

#include "engineerrorcode.h"
#include "operatorconsolestate.h"
#include "pbxstateloader.h"
#include "sqldatabase.h"
#include "stringtable.h"

#include <QStringList>

namespace {

// String-table ids for LoadResString; the heading takes the joined extensions as its argument, and
// the wake-up-at and missed texts take the "hh:mm" time.
constexpr unsigned kHeadingText = 60755;
constexpr unsigned kOutsideCallsOnText = 60756;
constexpr unsigned kOutsideCallsOffText = 60757;
constexpr unsigned kWakeUpAtText = 60758;
constexpr unsigned kWakeUpOffText = 60759;
constexpr unsigned kOutsideCallsText = 60760;  // a record too short to tell the value
constexpr unsigned kWakeUpText = 60761;
constexpr unsigned kWakeUpMissedText = 60762;

// The wake-up record: byte 1 the mode (0 off), bytes 2 and 3 hour and minute.
constexpr qsizetype kWakeUpMode = 1;
constexpr qsizetype kWakeUpHour = 2;
constexpr qsizetype kWakeUpMinute = 3;

using Kind = OwedExtensionChange::Kind;

// Appends rather than replaces, so the caller clears `owed` before the first call and after a
// failure; an unknown PBX identifier gives kDbRecordSelection.
int ReadPbx(CSqlDatabase& database, int pbxIdentifier, int offset, int extensions,
            std::vector<OwedExtensionChange>& owed)
{
    const int position = PbxListPosition(database, pbxIdentifier);
    if (position < 0)
        return kDbRecordSelection;
    std::vector<CSqlDatabase::OwedChange> stored;
    if (const int result = database.ReadOwedChanges(position, stored); result != kNoError)
        return result;
    for (const CSqlDatabase::OwedChange& change : stored) {
        // Rows outside this PBX's table are dropped: with 32 extensions a row for local 32 is
        // skipped, while with offset 32 a row for local 5 becomes combined 37.
        if (change.extension < 0 || change.extension >= extensions)
            continue;
        if (change.kind == CSqlDatabase::OwedKind::kOutsideCalls)
            owed.push_back({offset + change.extension, Kind::kOutsideCalls, change.record});
        else if (change.kind == CSqlDatabase::OwedKind::kWakeUp)
            owed.push_back({offset + change.extension, Kind::kWakeUp, change.record});
        else if (change.kind == CSqlDatabase::OwedKind::kMissedWakeUp)
            owed.push_back({offset + change.extension, Kind::kMissedWakeUp, change.record});
    }
    return kNoError;
}

// An outside-calls record with no byte gets the generic text. A wake-up record needs at least four
// bytes to read mode, hour and minute. Only a plain wake-up's mode is checked for off; a missed
// one always shows its time.
QString WhatIsOwed(const OwedExtensionChange& change)
{
    const QByteArray& record = change.record;
    if (change.kind == Kind::kOutsideCalls) {
        if (record.isEmpty())
            return LoadResString(kOutsideCallsText);
        return LoadResString(record.at(0) != 0 ? kOutsideCallsOnText : kOutsideCallsOffText);
    }
    if (record.size() <= kWakeUpMinute)
        return LoadResString(kWakeUpText);
    if (change.kind == Kind::kWakeUp && record.at(kWakeUpMode) == 0)
        return LoadResString(kWakeUpOffText);
    // Bytes go through std::uint8_t so values above 127 do not print negative; hour 6 and minute 5
    // give "06:05".
    return LoadResString(change.kind == Kind::kMissedWakeUp ? kWakeUpMissedText : kWakeUpAtText)
        .arg(QStringLiteral("%1:%2")
                 .arg(static_cast<std::uint8_t>(record.at(kWakeUpHour)), 2, 10, QLatin1Char('0'))
                 .arg(static_cast<std::uint8_t>(record.at(kWakeUpMinute)), 2, 10, QLatin1Char('0')));
}

}  // namespace

int ReadOwedExtensionChanges(CSqlDatabase& database, const OperatorConsoleState& state,
                             std::vector<OwedExtensionChange>& owed)
{
    // Cleared first so the result replaces the caller's list, and again on failure so no partial
    // first-PBX list is returned.
    owed.clear();
    int result = ReadPbx(database, state.firstPbxIdentifier, 0, state.FirstCounts().extensions, owed);
    if (result == kNoError && state.hasSecondPbx)
        result = ReadPbx(database, state.secondPbxIdentifier, state.FirstCounts().extensions,
                         state.SecondCounts().extensions, owed);
    if (result != kNoError)
        owed.clear();
    return result;
}

QString FormatOwedChangesText(OperatorConsoleState& state, const PbxLabelReader& labels)
{
    // The read gives each PBX's changes by extension: one extension's kinds are neighbours.
    QStringList extensions;
    const std::vector<OwedExtensionChange>& owed = state.owedChanges;
    // Grouping relies on the read keeping one extension's entries together; entries of one
    // extension lying apart would list it twice.
    for (std::size_t first = 0; first < owed.size();) {
        QStringList what;
        std::size_t next = first;
        for (; next < owed.size() && owed[next].extension == owed[first].extension; ++next)
            what << WhatIsOwed(owed[next]);
        extensions << QStringLiteral("%1 (%2)").arg(FormatExtensionName(state, labels, owed[first].extension),
                                                   what.join(QStringLiteral(", ")));
        first = next;
    }
    if (extensions.isEmpty())
        return {};
    return LoadResString(kHeadingText).arg(extensions.join(QStringLiteral("; ")));
}
