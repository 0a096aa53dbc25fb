/*
 * Turns a note on a change owed to a PBX, or on a missed single wake-up, into the line the engine
 * says in the user's language. StringOf picks the text by how the change ended and, for a given or
 * unanswered change, by why it was owed; the public functions fill that text's placeholders in one
 * arg call.
 */
#include "owedchangewords.h"

#include "stringtable.h"

namespace {

constexpr unsigned kGivenString = 60790;
constexpr unsigned kNotAnsweredString = 60791;
constexpr unsigned kOutsideCallsString = 60792;
constexpr unsigned kWakeUpString = 60793;
constexpr unsigned kMissedString = 60794;
constexpr unsigned kRefusedString = 60795;
constexpr unsigned kHeldAlreadyString = 60796;
constexpr unsigned kRestoredString = 60797;
constexpr unsigned kRestoreNotAnsweredString = 60798;
constexpr unsigned kRungSingleOffString = 60799;
constexpr unsigned kRungSingleNotAnsweredString = 60800;
constexpr unsigned kMissedAfterRestartString = 60801;

// Refused and held-already texts come first whatever the cause; otherwise each cause has a
// given/not-answered pair, so a kNotAnswered end with cause kRungSingle gives
// kRungSingleNotAnsweredString, and kStoredByWorkstation falls to the default pair.
unsigned StringOf(const OwedChangeNote& note)
{
    // A refusal, and a change the PBX held already, are said alike whatever owed them.
    if (note.end == OwedChangeEnd::kRefused)
        return kRefusedString;
    if (note.end == OwedChangeEnd::kHeldAlready)
        return kHeldAlreadyString;
    const bool given = note.end == OwedChangeEnd::kGiven;
    switch (note.cause) {
    case OwedChangeCause::kLostInRestart: return given ? kRestoredString : kRestoreNotAnsweredString;
    case OwedChangeCause::kRungSingle: return given ? kRungSingleOffString : kRungSingleNotAnsweredString;
    default: return given ? kGivenString : kNotAnsweredString;
    }
}

}  // namespace

QString OwedChangeWords(const OwedChangeNote& note)
{
    // One pass over the text: a PBX's name holding "%2" stays as it is.
    const QString text = LoadResString(StringOf(note));
    const QString pbx = QString::number(note.pbx);
    const QString extension = QString::number(note.extension);
    // The kind word is a loaded text as well: the wake-up text for kWakeUp, the outside-calls text
    // for any other kind.
    const QString kind = LoadResString(note.kind == OwedChangeKind::kWakeUp ? kWakeUpString : kOutsideCallsString);
    // Only the refused text takes a fifth value, the pause in seconds before the next try.
    if (note.end == OwedChangeEnd::kRefused)
        return text.arg(pbx, note.pbxName, extension, kind, QString::number(note.retrySeconds));
    return text.arg(pbx, note.pbxName, extension, kind);
}

QString MissedWakeUpWords(int pbx, const QString& pbxName, int extension, int hour, int minute, bool lostInRestart)
{
    // Two digits each, zero-padded: hour 7 and minute 5 give "07:05".
    const QString time =
        QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    return LoadResString(lostInRestart ? kMissedAfterRestartString : kMissedString)
        .arg(QString::number(pbx), pbxName, QString::number(extension), time);
}
