// EngineEventDispatcher: the periodic catch-up of the console's tables with the engine's.
#include "engineeventdispatcher.h"

#include "consoleredrawtarget.h"
#include "mainsettings.h"
#include "operatorconsolestate.h"
#include "owedchanges.h"
#include "pbxstateloader.h"
#include "sqldatabase.h"
#include "statustexts.h"

#include <algorithm>
#include <vector>

namespace {

bool LinkDiffers(std::uint8_t heldType, std::uint8_t heldIndex, std::uint8_t storedType, std::uint8_t storedIndex)
{
    return heldType != storedType || heldIndex != storedIndex;
}

bool ExtensionDiffers(const ExtensionEntry& held, const ExtensionEntry& stored)
{
    if (held.State() != stored.State() ||
        LinkDiffers(held.LinkType(), held.LinkIndex(), stored.LinkType(), stored.LinkIndex()))
        return true;
    return stored.State() != kStateReady && held.Digits() != stored.Digits();
}

// A line's link is not compared: the engine links a ringing line to its extension, which the console
// learns only from the connection.
bool LineDiffers(const LineEntry& held, const LineEntry& stored)
{
    if (held.State() != stored.State())
        return true;
    return stored.State() != kStateReady && !stored.CallerNumber().isEmpty() &&
           held.CallerNumber() != stored.CallerNumber();
}

// A wake-up is what it says: mode, hour and minute (byte 0 repeats the extension, the seconds are not kept by
// every writer).
bool WakeUpDiffers(const PbxStateTables::WakeUp& held, const PbxStateTables::WakeUp& stored)
{
    constexpr std::size_t kMode = 1;
    constexpr std::size_t kMinute = 3;
    return !std::equal(held.begin() + kMode, held.begin() + kMinute + 1, stored.begin() + kMode);
}

bool EntryPhoneDiffers(const EntryPhoneEntry& held, const EntryPhoneEntry& stored)
{
    return held.State() != stored.State() ||
           LinkDiffers(held.LinkType(), held.LinkIndex(), stored.LinkType(), stored.LinkIndex());
}

}  // namespace

// One PBX's status rows as the engine's tables hold them, and where its objects sit in the console's
// combined numbering.
struct EngineEventDispatcher::StoredStates {
    bool secondPbx = false;
    int pbxIdentifier = 0;
    int listPosition = 0;
    PbxObjectCounts offset;
    std::vector<QByteArray> extensions;
    std::vector<QByteArray> wakeUps;
    std::vector<QByteArray> lines;
    std::vector<QByteArray> entryPhones;
};

int EngineEventDispatcher::RefreshStates(QStringList* caughtUp)
{
    const std::uint64_t eventsBefore = m_eventsDispatched;
    StoredStates first;
    first.pbxIdentifier = m_state.firstPbxIdentifier;
    if (const int result = ReadStoredStates(0, first); result != kNoError)
        return result;
    StoredStates second;
    if (m_state.hasSecondPbx) {
        second.secondPbx = true;
        second.pbxIdentifier = m_state.secondPbxIdentifier;
        second.offset = m_state.FirstCounts();
        if (const int result = ReadStoredStates(1, second); result != kNoError)
            return result;
    }
    // An event let through while the reads waited may be newer than the rows read: the next refresh
    // compares again.
    if (m_eventsDispatched == eventsBefore) {
        TakeStoredStates(first, caughtUp);
        if (m_state.hasSecondPbx)
            TakeStoredStates(second, caughtUp);
    }
    return RefreshOwedChanges();
}

int EngineEventDispatcher::RefreshOwedChanges()
{
    std::vector<OwedExtensionChange> owed;
    if (const int result = ReadOwedExtensionChanges(m_database, m_state, owed); result != kNoError)
        return result;
    if (owed == m_state.owedChanges)
        return kNoError;
    m_state.owedChanges = std::move(owed);
    m_target.RefreshOwedChanges();
    return kNoError;
}

int EngineEventDispatcher::ReadStoredStates(int pbx, StoredStates& stored)
{
    stored.listPosition = PbxListPosition(m_database, stored.pbxIdentifier);
    if (stored.listPosition < 0)
        return kDbRecordSelection;
    const PbxObjectCounts counts = pbx == 0 ? m_state.FirstCounts() : m_state.SecondCounts();
    if (const int result = m_database.ReadDerivedStatusesAndWakeUps(stored.listPosition, counts.extensions,
                                                                     stored.extensions, stored.wakeUps);
        result != kNoError)
        return result;
    if (const int result = m_database.ReadLineStatuses(stored.listPosition, counts.lines, stored.lines);
        result != kNoError)
        return result;
    // Relays are not read: the engine keeps their state from its start-up reads only, so their events
    // alone tell it.
    return m_database.ReadEntryPhoneStatuses(stored.listPosition, counts.entryPhones, stored.entryPhones);
}

void EngineEventDispatcher::TakeStoredStates(const StoredStates& stored, QStringList* caughtUp)
{
    const QString pbxSuffix =
        stored.secondPbx ? QStringLiteral(" of PBX %1").arg(stored.pbxIdentifier) : QString();
    const auto note = [&](const char* kind, std::size_t local) {
        if (caughtUp)
            *caughtUp << QStringLiteral("%1 %2%3").arg(QLatin1String(kind)).arg(local).arg(pbxSuffix);
    };
    bool changed = false;
    bool ownChanged = false;
    PbxStateTables& tables = m_state.tables;

    for (std::size_t local = 0; local < stored.extensions.size(); ++local) {
        const std::size_t at = static_cast<std::size_t>(stored.offset.extensions) + local;
        const ExtensionEntry fresh = ExtensionEntry::FromRecord(stored.extensions[local]);
        ExtensionEntry& held = tables.extensionStatus[at];
        if (!ExtensionDiffers(held, fresh))
            continue;
        const bool own = !stored.secondPbx && static_cast<int>(at) == m_state.ownExtension;
        if (own && fresh.State() == kStateReady && held.State() != kStateReady) {
            // As the missed return to ready would have: the last number, and a call that rang unanswered.
            if (!held.Digits().isEmpty())
                m_state.lastNumber = QString::fromLatin1(held.Digits());
            int count = 0;
            if (held.State() == kStateIncomingCall &&
                m_database.CountMissedCalls(stored.listPosition, m_state.ownExtension,
                                            m_settings.MissedCallReference(), m_clock(), count) == kNoError)
                m_state.missedCalls = count;
        }
        held = fresh;
        Redraw(kObjectExtension, static_cast<int>(at));
        note("extension", local);
        changed = true;
        ownChanged = ownChanged || own;
    }
    TakeStoredWakeUps(stored, note);
    for (std::size_t local = 0; local < stored.lines.size(); ++local) {
        const std::size_t at = static_cast<std::size_t>(stored.offset.lines) + local;
        const LineEntry fresh = LineEntry::FromRecord(stored.lines[local]);
        if (!LineDiffers(tables.lineStatus[at], fresh))
            continue;
        tables.lineStatus[at] = fresh;
        Redraw(kObjectLine, static_cast<int>(at));
        note("line", local);
        changed = true;
    }
    for (std::size_t local = 0; local < stored.entryPhones.size(); ++local) {
        const std::size_t at = static_cast<std::size_t>(stored.offset.entryPhones) + local;
        const EntryPhoneEntry fresh = EntryPhoneEntry::FromRecord(stored.entryPhones[local]);
        if (!EntryPhoneDiffers(tables.entryPhoneStatus[at], fresh))
            continue;
        tables.entryPhoneStatus[at] = fresh;
        Redraw(kObjectEntryPhone, static_cast<int>(at));
        note("entry phone", local);
        changed = true;
    }

    if (ownChanged) {
        RebuildOwnExtensionStatus();
        m_target.RefreshOwnExtension();
    }
    if (changed && !stored.secondPbx)
        m_target.RefreshPopup();
}

void EngineEventDispatcher::TakeStoredWakeUps(const StoredStates& stored,
                                              const std::function<void(const char*, std::size_t)>& note)
{
    // A wake-up the engine gave or took back on its own (a change owed, a single that rang) reaches the
    // console as an event that may be lost: the icon's bell follows the stored one.
    for (std::size_t local = 0; local < stored.wakeUps.size() && local < stored.extensions.size(); ++local) {
        const std::size_t at = static_cast<std::size_t>(stored.offset.extensions) + local;
        if (at >= m_state.tables.extensionWakeUp.size())
            break;
        const PbxStateTables::WakeUp fresh = PbxStateTables::FixedRecord<PbxStateTables::kWakeUpSize>(stored.wakeUps[local]);
        PbxStateTables::WakeUp& held = m_state.tables.extensionWakeUp[at];
        if (!WakeUpDiffers(held, fresh))
            continue;
        held = fresh;
        Redraw(kObjectExtension, static_cast<int>(at));
        note("wake-up of extension", local);
    }
}
