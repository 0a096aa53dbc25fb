/*
 * Builds the console's texts for PBX objects addressed by their combined index. Each function
 * first splits the index through OperatorConsoleState into a PBX and local index, then calls the
 * per-PBX formatter or the label reader with that PBX's identifier, initialization and
 * configuration. The name builders share BuildName, which caches in the name vectors of
 * state.tables: the first call for an index reads the label or builds the fallback, and later
 * calls return the cached text until the slot holds kNotValidName again. The remaining helpers
 * clean and check dialled numbers and need no state.
 */
#include "pbxdisplaynames.h"

#include "pbxnumbering.h"
#include "sqldatabase.h"

#include <algorithm>

namespace {

// Line counts from which the longer line prefixes are dialled.
constexpr int kTwoDigitLines = 10;

int PbxIdentifier(const OperatorConsoleState& state, int pbx)
{
    return pbx == 0 ? state.firstPbxIdentifier : state.secondPbxIdentifier;
}

// The common pattern of the name builders: the cache, then the label, then the fallback.
QString BuildName(std::vector<QString>& cache, int index, const std::optional<CombinedObject>& object,
                  const OperatorConsoleState& state, const PbxLabelReader& labels, PbxLabelKind kind,
                  const std::function<QString(const CombinedObject&)>& fallback)
{
    // The result comes from the cache slot after StoreName, so callers get exactly what the cache
    // keeps. An absent reader or an empty label falls back to the built name.
    if (index >= 0 && static_cast<std::size_t>(index) < cache.size()
        && cache[static_cast<std::size_t>(index)] != PbxStateTables::kNotValidName)
        return cache[static_cast<std::size_t>(index)];
    // An index beyond both PBXs or beyond the cache gives an empty text and writes nothing.
    if (!object || index < 0 || static_cast<std::size_t>(index) >= cache.size())
        return {};
    QString name = labels ? labels(kind, PbxIdentifier(state, object->pbx), object->local) : QString();
    if (name.isEmpty())
        name = fallback(*object);
    PbxStateTables::StoreName(cache[static_cast<std::size_t>(index)], name);
    return cache[static_cast<std::size_t>(index)];
}

}  // namespace

PbxLabelReader DatabaseLabelReader(CSqlDatabase& database)
{
    // Captures the database by reference, so the reader must not outlive it. Extensions use the
    // derived label.
    return [&database](PbxLabelKind kind, int pbxIdentifier, int localIndex) {
        switch (kind) {
        case PbxLabelKind::Extension: return database.GetDerivedLabel(pbxIdentifier, localIndex);
        case PbxLabelKind::Line: return database.GetLineLabel(pbxIdentifier, localIndex);
        case PbxLabelKind::EntryPhone: return database.GetEntryPhoneLabel(pbxIdentifier, localIndex);
        case PbxLabelKind::Relay: return database.GetRelayLabel(pbxIdentifier, localIndex);
        }
        return QString();
    };
}

QString DefaultExtensionNumber(const OperatorConsoleState& state, int index)
{
    const auto object = state.SplitExtension(index);
    if (!object)
        return {};
    // The extension's own programming record (by the combined index, so a second-PBX extension never
    // takes the programmed number of the first PBX's extension with its local index).
    const auto& programming = state.tables.extensionProgramming;
    // Without a programming record for this index, 0 is passed as the programmed number.
    const std::uint16_t programmed = static_cast<std::size_t>(index) < programming.size()
        ? ProgrammedExtensionNumber(programming[static_cast<std::size_t>(index)]) : 0;
    return DefaultExtensionNumber(object->local, state.Initialization(object->pbx),
                                  state.Configuration(object->pbx), programmed);
}

QString FormatExtensionPortCode(const OperatorConsoleState& state, int index)
{
    const auto object = state.SplitExtension(index);
    return object ? FormatExtensionPortCode(object->local, state.Initialization(object->pbx)) : QString();
}

QString FormatEntryPhoneNumber(const OperatorConsoleState& state, int index)
{
    const auto object = state.SplitEntryPhone(index);
    return object ? FormatEntryPhoneNumber(object->local, state.Initialization(object->pbx)) : QString();
}

// Always formats with the first PBX's records, whatever line is meant.
QString FormatLineAccessCode(const OperatorConsoleState& state, std::uint8_t lineNumber)
{
    return FormatLineAccessCode(lineNumber, state.firstInitialization, state.firstConfiguration);
}

QString FormatExtensionName(OperatorConsoleState& state, const PbxLabelReader& labels, int index)
{
    // The fallback is "INT. " and the default number; lines and entry phones number from 1, so
    // local 0 becomes "EXT. 1".
    return BuildName(state.tables.extensionName, index, state.SplitExtension(index), state, labels,
                     PbxLabelKind::Extension,
                     [&](const CombinedObject&) { return QStringLiteral("INT. ") + DefaultExtensionNumber(state, index); });
}

QString FormatLineName(OperatorConsoleState& state, const PbxLabelReader& labels, int index)
{
    return BuildName(state.tables.lineName, index, state.SplitLine(index), state, labels, PbxLabelKind::Line,
                     [](const CombinedObject& o) { return QStringLiteral("EXT. ") + QString::number(o.local + 1); });
}

QString FormatEntryPhoneName(OperatorConsoleState& state, const PbxLabelReader& labels, int index)
{
    return BuildName(state.tables.entryPhoneName, index, state.SplitEntryPhone(index), state, labels,
                     PbxLabelKind::EntryPhone,
                     [](const CombinedObject& o) { return QStringLiteral("ENT. ") + QString::number(o.local + 1); });
}

QString FormatRelayName(OperatorConsoleState& state, const PbxLabelReader& labels, int index)
{
    return BuildName(state.tables.relayName, index, state.SplitRelay(index), state, labels, PbxLabelKind::Relay,
                     [&](const CombinedObject& o) {
                         // Byte 2 of the relay's programming record, taken by combined index,
                         // chooses "LOAD " when non-zero and "DOOR " otherwise.
                         const bool load = state.tables.relayProgramming[static_cast<std::size_t>(index)][2] != 0;
                         return QString(load ? QStringLiteral("LOAD ") : QStringLiteral("DOOR "))
                             + QString::number(o.local + 1);
                     });
}

void CleanPhoneNumber(QString& number, const QString& countryCode)
{
    QString cleaned;
    for (QChar c : number) {
        // The < 128 test keeps only ASCII digits, which QChar::isDigit alone would not ensure.
        if (c.isDigit() && c.unicode() < 128)
            cleaned += c;
        else if (c == u'#' || c == u'*' || c == u'+')
            cleaned += c;
    }
    // With country code "39", "+39 02-123" first becomes "+3902123", then "02123"; "+44 20"
    // becomes "004420".
    const QString ownPrefix = QStringLiteral("+") + countryCode;
    if (cleaned.startsWith(ownPrefix))
        cleaned.remove(0, ownPrefix.size());
    cleaned.replace(u'+', QStringLiteral("00"));
    number = cleaned;
}

bool IsDialableNumber(const QString& number)
{
    return !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'*' || c == u'#';
    });
}

bool IsDirectoryNumber(const QString& number)
{
    // An empty number passes, as std::all_of is true over no characters.
    return std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void StripDialPrefix(QString& number, int firstLineCount)
{
    // The "0" test runs first. With 12 first-PBX lines "612345" loses three characters ("345"),
    // with 8 lines two ("2345"). "61" loses only two because it is too short for three, and a lone
    // "6" stays as it is. "86…" starts with '8', so only the last branch catches it.
    const bool manyLines = firstLineCount >= kTwoDigitLines;
    const auto length = number.size();
    if (length >= 1 && number.startsWith(u'0'))
        number.remove(0, 1);
    else if (length >= 2 && (number.startsWith(u'6') || number.startsWith(u'*')))
        number.remove(0, manyLines && length >= 3 ? 3 : 2);
    else if (length >= 3 && number.startsWith(QStringLiteral("86")))
        number.remove(0, manyLines && length >= 4 ? 4 : 3);
}
