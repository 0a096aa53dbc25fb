/*
 * Loads the operator console's picture of one PBX, and optionally a second one, from the SQL
 * database into OperatorConsoleState. LoadPbxState checks the PBX's link state, finds its position
 * in the database's PBX list and reads its initialization and system configuration records. It
 * derives the object counts from the initialization and then fills the per-object status and
 * programming tables. A second PBX is read into separate tables and appended only when every read
 * succeeds and both PBXs' counts fit the combined numbering, so its objects follow the first
 * PBX's, offset by the first PBX's counts. Unread message counts are asked for per extension in
 * that same combined numbering.
 */
#include "pbxstateloader.h"

#include "engineerrorcode.h"
#include "operatorconsolequeries.h"
#include "sqldatabase.h"

namespace {

// The most objects of one kind the console's combined numbering takes (byte indexes).
constexpr int kMaxCombinedObjects = 256;
// Marks "no second PBX": LoadPbxState stores it as secondPbxIdentifier and as the second
// identifier of the first PBX's StationMessages, and a caller passing it as secondPbxIdentifier
// skips the second PBX.
constexpr int kNoSecondPbx = 255;

// Folds the link-state read into one code: the read's error if it failed, otherwise the link state
// itself, so callers comparing with kNoError go on only when the link state equals kNoError.
int ReadComStatOf(CSqlDatabase& database, int pbxIdentifier)
{
    quint8 linkState = 0;
    const int result = database.ReadComStat(pbxIdentifier, linkState);
    return result != kNoError ? result : linkState;
}

// Reads the initialization first and stops on its error, leaving both outputs untouched; the
// initialization is stored before the configuration is read, so a failed configuration read
// returns its error with the new initialization already in place and the configuration unchanged.
int ReadHeader(CSqlDatabase& database, int pbx, PbxInitialization& initialization,
               PbxSystemConfiguration& configuration)
{
    QByteArray record;
    int result = database.ReadInitialization(pbx, record);
    if (result != kNoError)
        return result;
    initialization.bytes = PbxStateTables::FixedRecord<PbxInitialization::kSize>(record);
    result = database.ReadSystemConfiguration(pbx, record);
    if (result == kNoError)
        configuration.bytes = PbxStateTables::FixedRecord<PbxSystemConfiguration::kSize>(record);
    return result;
}

// Every object of one PBX into freshly allocated tables, each table of the engine in one statement; the
// unread counts are asked for with the combined index (`firstExtensions` objects ahead of this PBX's).
int ReadObjects(CSqlDatabase& database, int pbx, const PbxObjectCounts& counts, const StationMessages& station,
                int firstExtensions, PbxStateTables& tables)
{
    // Sizes every table from the counts before any read so the loops can write by position; they
    // index each read's records up to the count, so they rely on the database yielding one record
    // per object.
    tables.Allocate(counts);
    std::vector<QByteArray> records;
    std::vector<QByteArray> more;
    // Statuses and wake-ups come from one read into the two buffers; records and more are then
    // reused by each later read.
    if (int result = database.ReadDerivedStatusesAndWakeUps(pbx, counts.extensions, records, more); result != kNoError)
        return result;
    for (int i = 0; i < counts.extensions; ++i) {
        const auto at = static_cast<std::size_t>(i);
        tables.extensionStatus[at] = ExtensionEntry::FromRecord(records[at]);
        tables.extensionWakeUp[at] = PbxStateTables::FixedRecord<PbxStateTables::kWakeUpSize>(more[at]);
    }
    if (int result = database.ReadDerivedProgrammations(pbx, counts.extensions, records); result != kNoError)
        return result;
    for (int i = 0; i < counts.extensions; ++i) {
        const auto at = static_cast<std::size_t>(i);
        tables.extensionProgramming[at] =
            PbxStateTables::FixedRecord<PbxStateTables::kExtensionProgrammingSize>(records[at]);
    }
    std::vector<int> unread(static_cast<std::size_t>(counts.extensions), 0);
    if (int result = database.CountUnreadMessagesForEach(station, firstExtensions, unread); result != kNoError)
        return result;
    // The table holds one byte per extension, so counts are clamped: 300 unread is kept as 255, a
    // negative count as 0.
    for (std::size_t at = 0; at < unread.size(); ++at)
        tables.extensionUnread[at] = static_cast<std::uint8_t>(std::clamp(unread[at], 0, 255));

    // Both line reads run before the loop because each entry takes its status from records and its
    // programming from more at the same position.
    if (int result = database.ReadLineStatuses(pbx, counts.lines, records); result != kNoError)
        return result;
    if (int result = database.ReadLineProgrammations(pbx, counts.lines, more); result != kNoError)
        return result;
    for (int i = 0; i < counts.lines; ++i) {
        const auto at = static_cast<std::size_t>(i);
        tables.lineStatus[at] = LineEntry::FromRecord(records[at]);
        tables.lineProgramming[at] = PbxStateTables::FixedRecord<PbxStateTables::kLineProgrammingSize>(more[at]);
    }
    if (int result = database.ReadEntryPhoneStatuses(pbx, counts.entryPhones, records); result != kNoError)
        return result;
    if (int result = database.ReadEntryPhoneProgrammations(pbx, counts.entryPhones, more); result != kNoError)
        return result;
    for (int i = 0; i < counts.entryPhones; ++i) {
        const auto at = static_cast<std::size_t>(i);
        tables.entryPhoneStatus[at] = EntryPhoneEntry::FromRecord(records[at]);
        tables.entryPhoneProgramming[at] =
            PbxStateTables::FixedRecord<PbxStateTables::kEntryPhoneProgrammingSize>(more[at]);
    }
    if (int result = database.ReadRelayStatuses(pbx, counts.relays, records); result != kNoError)
        return result;
    if (int result = database.ReadRelayProgrammations(pbx, counts.relays, more); result != kNoError)
        return result;
    for (int i = 0; i < counts.relays; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // A relay's status is the first byte of its record, or 0 when the record is empty.
        tables.relayStatus[at] = records[at].isEmpty() ? 0 : static_cast<std::uint8_t>(records[at][0]);
        tables.relayProgramming[at] = PbxStateTables::FixedRecord<PbxStateTables::kRelayProgrammingSize>(more[at]);
    }
    return kNoError;
}

PbxObjectCounts CountsOf(const PbxInitialization& initialization)
{
    return {initialization.ExtensionCount(), initialization.LineCount(), initialization.EntryPhoneCount(),
            initialization.RelayCount()};
}

// Each kind is checked on its own against the byte-index limit: 200 first-PBX extensions plus 56
// fit (256), plus 57 do not, whatever the other kinds hold.
bool FitsCombined(const PbxObjectCounts& first, const PbxObjectCounts& second)
{
    return first.extensions + second.extensions <= kMaxCombinedObjects
        && first.lines + second.lines <= kMaxCombinedObjects
        && first.entryPhones + second.entryPhones <= kMaxCombinedObjects
        && first.relays + second.relays <= kMaxCombinedObjects;
}

// The second PBX, all or nothing.
void LoadSecondPbx(CSqlDatabase& database, OperatorConsoleState& state, int associatedExtension,
                   int secondPbxIdentifier)
{
    // The second PBX is skipped without any report when it is missing from the list or its
    // link-state check is not kNoError; LoadPbxState still returns kNoError.
    const int pbx = PbxListPosition(database, secondPbxIdentifier);
    if (pbx < 0 || ReadComStatOf(database, secondPbxIdentifier) != kNoError)
        return;
    PbxInitialization initialization;
    PbxSystemConfiguration configuration;
    if (ReadHeader(database, pbx, initialization, configuration) != kNoError)
        return;
    const PbxObjectCounts first = state.FirstCounts();
    const PbxObjectCounts second = CountsOf(initialization);
    if (!FitsCombined(first, second))
        return;
    // Names both PBXs and their extension counts so unread counts can be matched in either; the
    // first PBX's extension count is also the offset passed to ReadObjects.
    const StationMessages station{state.firstPbxIdentifier, associatedExtension, first.extensions, secondPbxIdentifier,
                                  second.extensions};
    // Read into local tables so a failure partway leaves state untouched; only after every read
    // succeeded are the tables appended behind the first PBX's and the header, identifier and
    // hasSecondPbx stored.
    PbxStateTables tables;
    if (ReadObjects(database, pbx, second, station, first.extensions, tables) != kNoError)
        return;
    state.tables.Append(tables);
    state.secondInitialization = initialization;
    state.secondConfiguration = configuration;
    state.secondPbxIdentifier = secondPbxIdentifier;
    state.hasSecondPbx = true;
}

}  // namespace

// Linear search of the database's PBX list for the position whose PbxComId equals the identifier;
// the first match wins, and -1 means it is not listed.
int PbxListPosition(const CSqlDatabase& database, int pbxIdentifier)
{
    for (int pbx = 0; pbx < database.PbxCount(); ++pbx)
        if (database.PbxComId(pbx) == pbxIdentifier)
            return pbx;
    return -1;
}

int LoadPbxState(CSqlDatabase& database, OperatorConsoleState& state, int pbxIdentifier, int associatedExtension,
                 int secondPbxIdentifier)
{
    // The identifiers and the no-second-PBX marks are set before any read, so on every early
    // return the state names this PBX and claims no second one.
    state.hasSecondPbx = false;
    state.firstPbxIdentifier = pbxIdentifier;
    state.ownExtension = associatedExtension;
    state.secondPbxIdentifier = kNoSecondPbx;
    // The link state is checked before the list lookup, so a link state other than kNoError is
    // returned before the identifier is looked up in the list.
    if (int result = ReadComStatOf(database, pbxIdentifier); result != kNoError)
        return result;
    const int pbx = PbxListPosition(database, pbxIdentifier);
    // An identifier missing from the list is reported as kDbRecordSelection.
    if (pbx < 0)
        return kDbRecordSelection;
    if (int result = ReadHeader(database, pbx, state.firstInitialization, state.firstConfiguration); result != kNoError)
        return result;
    const PbxObjectCounts counts = CountsOf(state.firstInitialization);
    // The first PBX's extensions start at combined index 0, and no second PBX is named here, its
    // extension count being 0.
    const StationMessages station{pbxIdentifier, associatedExtension, counts.extensions, kNoSecondPbx, 0};
    // Reads straight into state.tables, so a failed read can leave these tables partly filled
    // while its error is returned.
    if (int result = ReadObjects(database, pbx, counts, station, 0, state.tables); result != kNoError)
        return result;
    // A second identifier equal to the first is ignored, so one PBX is not loaded twice; failures
    // while loading the second PBX leave this function's result at kNoError.
    if (secondPbxIdentifier != kNoSecondPbx && secondPbxIdentifier != pbxIdentifier)
        LoadSecondPbx(database, state, associatedExtension, secondPbxIdentifier);
    return kNoError;
}
