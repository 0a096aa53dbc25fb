#include "pbxstartupreads.h"

#include "boundpbxrecords.h"
#include "downloadcalllog.h"
#include "engineclient.h"
#include "pbxclock.h"
#include "pbxobjecttype.h"
#include "pbxrecord.h"
#include "sqldatabase.h"
#include "startupprogress.h"
#include "storedwakeups.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace {

template <std::size_t N>
QByteArray Bytes(const std::array<std::uint8_t, N>& bytes, std::size_t size = N)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(std::min(size, N)));
}

// The reads and stores of one PBX, stopping at the first failure.
class StartupReads {
public:
    StartupReads(const CEngineClient& client, CSqlDatabase& database, int pbx, BoundPbxRecords* bound,
                 const std::function<void(unsigned)>& progress, const std::function<bool()>& stopRequested,
                 const QHash<int, QByteArray>& keptAtStart, const OwedAtStartNote& owedAtStart)
        : m_client(client), m_database(database), m_pbx(pbx), m_target(static_cast<std::uint8_t>(pbx)),
          m_bound(bound), m_progress(progress), m_stopRequested(stopRequested), m_keptAtStart(keptAtStart),
          m_owedAtStart(owedAtStart)
    {
    }

    int Run()
    {
        int result = ReadInitialization();
        if (result == kNoError)
            result = SetClock();
        if (result == kNoError)
            result = ReadConfiguration();
        if (result == kNoError) {
            // Before these reads store what the PBX holds now: a PBX that restarted held the catalog's
            // wake-ups until then. None known: they are owed from now.
            if (m_database.ReadWakeUpsSeen(m_pbx, m_seenAtUtc) != kNoError)
                m_seenAtUtc.reset();
            // Before the status rows that hold them are replaced.
            m_storedWakeUps.Read(m_database, m_pbx, m_initialization.ExtensionCount(), m_keptAtStart);
            // A catalog that cannot say what is owed owes nothing: the PBX's records then stand.
            if (m_database.ReadOwedChanges(m_pbx, m_owed) != kNoError)
                m_owed.clear();
            result = ReadStates();
        }
        if (result == kNoError)
            result = ReadProgramming();
        // State reporting goes on before the call log is downloaded: a call that ends between the last
        // read of an extension's log and its clear is erased with the log, and the PBX's call record of
        // it (event 67, which the PBX sends only while it reports) is then its one copy.
        if (result == kNoError && Stopped())
            result = kStartupReadsStopped;
        if (result == kNoError)
            result = m_client.RequestStateEvents(m_target, 1, kStartupReadSeconds);
        if (result == kNoError) {
            Announce(kProgressProcessingCallLog);
            result = DownloadCallLog(&m_client, m_database, m_pbx, kCallLogSettleTime, m_stopRequested);
        }
        if (result == kNoError)
            result = m_database.UpdateComStat(m_database.PbxComId(m_pbx), kNoError);
        return result;
    }

private:
    bool Stopped() const { return m_stopRequested && m_stopRequested(); }

    void Announce(unsigned stringId) const
    {
        if (m_progress)
            m_progress(stringId);
    }

    int ReadInitialization()
    {
        Announce(kProgressReadingInitialization);
        int result = kNoError;
        for (int attempt = 0; attempt < kInitializationAttempts; ++attempt) {
            if (Stopped())
                return kStartupReadsStopped;
            result = m_client.ReadInitialization(m_target, m_initialization, kStartupReadSeconds);
            if (result == kNoError)
                break;
        }
        if (result != kNoError)
            return result;
        const QByteArray record = Bytes(m_initialization.bytes);
        result = m_database.SaveInitialization(m_pbx, record);
        if (result == kNoError && m_bound)
            m_bound->SetInitialization(record);
        return result;
    }

    int SetClock()
    {
        if (Stopped())
            return kStartupReadsStopped;
        PbxClockBytes clock{};
        const int result = m_client.ReadClock(m_target, clock, kStartupReadSeconds);
        return result != kNoError ? result : SetPbxClockToNow(&m_client, m_target);
    }

    int ReadConfiguration()
    {
        Announce(kProgressReadingConfiguration);
        if (Stopped())
            return kStartupReadsStopped;
        PbxSystemConfiguration configuration;
        int result = m_client.ReadSystemConfiguration(m_target, configuration, kStartupReadSeconds);
        if (result != kNoError)
            return result;
        const QByteArray record = Bytes(configuration.bytes);
        result = m_database.SaveSystemConfiguration(m_pbx, record);
        if (result == kNoError && m_bound)
            m_bound->SetSystemConfiguration(record);
        return result;
    }

    // The 7 status bytes (object type, index, state, link type, link index, follow-me, time-out) are
    // stored as the PBX sent them.
    template <typename Copy>
    int ReadStatus(std::uint8_t objectType, int count, int (CSqlDatabase::*save)(int, const QByteArray&), Copy copy)
    {
        for (int index = 0; index < count; ++index) {
            if (Stopped())
                return kStartupReadsStopped;
            PbxStatusBytes status{};
            int result = m_client.ReadStatus(m_target, objectType, static_cast<std::uint8_t>(index), status,
                                             kStartupReadSeconds);
            if (result != kNoError)
                return result;
            const QByteArray record = Bytes(status, PbxRecord::kStatusAnswerSize);
            // The new row keeps the extension's wake-up until the PBX's is read: reads that end before
            // then leave the catalog with the wake-ups it had.
            const auto replace = [&] { return (m_database.*save)(m_pbx, record); };
            result = objectType == kObjectExtension
                         ? m_storedWakeUps.ReplaceKeepingWakeUp(m_database, m_pbx, index, replace)
                         : replace();
            if (result != kNoError)
                return result;
            if (m_bound)
                copy(record);
        }
        return kNoError;
    }

    int ReadStates()
    {
        Announce(kProgressReadingStates);
        int result = ReadStatus(kObjectExtension, m_initialization.ExtensionCount(), &CSqlDatabase::SaveDerivedStatus,
                                [this](const QByteArray& r) { m_bound->AddExtensionStatus(r); });
        if (result == kNoError)
            result = ReadStatus(kObjectLine, m_initialization.LineCount(), &CSqlDatabase::SaveLineStatus,
                                [this](const QByteArray& r) { m_bound->AddLineStatus(r); });
        if (result == kNoError)
            result = ReadStatus(kObjectEntryPhone, m_initialization.EntryPhoneCount(), &CSqlDatabase::SaveEntryPhoneStatus,
                                [this](const QByteArray& r) { m_bound->AddEntryPhoneStatus(r); });
        // Relays are not asked: they are stored idle.
        for (int index = 0; result == kNoError && index < m_initialization.RelayCount(); ++index) {
            QByteArray relay(PbxRecord::kRelayStatusAnswerSize, '\0');
            relay[0] = static_cast<char>(kObjectRelay);
            relay[1] = static_cast<char>(index);
            result = m_database.SaveRelayStatus(m_pbx, relay);
        }
        return result;
    }

    int ReadProgrammation(std::uint8_t objectType, int index, QByteArray& record)
    {
        if (Stopped())
            return kStartupReadsStopped;
        ProgrammingRecord programming{};
        const int result = m_client.ReadProgrammation(m_target, objectType, static_cast<std::uint8_t>(index),
                                                      programming, kStartupReadSeconds);
        record = Bytes(programming, ProgrammingRecordSize(objectType));
        return result;
    }

    int ReadObjectsProgramming(std::uint8_t objectType, int count, int (CSqlDatabase::*save)(int, const QByteArray&),
                               bool storeFailureCounts)
    {
        for (int index = 0; index < count; ++index) {
            QByteArray record;
            int result = ReadProgrammation(objectType, index, record);
            if (result != kNoError)
                return result;
            result = (m_database.*save)(m_pbx, record);
            if (result != kNoError && storeFailureCounts)
                return result;
        }
        return kNoError;
    }

    // The extension's wake-up as the PBX holds it, stored. What the catalog means and the PBX does not hold
    // is stored and owed, not given here: a wake-up a desk stored while the PBX did not answer, one the catalog
    // kept that a restarted PBX forgot, and a single one that rang that the PBX still shows single (it is to
    // be set off there, so that a restart of the PBX does not set it again). OwedChangeGiver gives each once
    // the link is open, reads it back, and names what the PBX refuses: a refusal never keeps the link down.
    int ReadWakeUp(int extension)
    {
        if (Stopped())
            return kStartupReadsStopped;
        WakeUpBytes wakeUp{};
        const int result =
            m_client.ReadWakeUp(m_target, static_cast<std::uint8_t>(extension), wakeUp, kStartupReadSeconds);
        if (result != kNoError)
            return result;
        if (const QByteArray owed = Owed(extension, CSqlDatabase::OwedKind::kWakeUp); !owed.isEmpty()) {
            QByteArray meant = owed.left(static_cast<qsizetype>(wakeUp.size())).leftJustified(
                static_cast<qsizetype>(wakeUp.size()), '\0');
            meant[0] = static_cast<char>(extension);
            return m_database.UpdateWakeUp(m_pbx, meant, CSqlDatabase::WakeUpSeen::kNotOnPbx);
        }
        // Decided on the catalog's wake-up as it is now and stored only while it still is: the result of a
        // single that rang, stored meanwhile on another connection (the kept file's at the engine's start) or
        // applied between these reads, has ended it, and the PBX's single must not set it again.
        for (int attempt = 0; attempt < StoredWakeUps::kGuardedAttempts; ++attempt) {
            QByteArray row;
            GuardedRow asRead;
            if (const int read = m_database.ReadWakeUp(m_pbx, extension, row, asRead); read != kNoError)
                return read;
            const WakeUpBytes stored = StoredWakeUps::ToBytes(row, extension);
            // A spent single is owed off now; a wake-up the restarted PBX forgot is owed since the PBX was
            // last seen holding it, so that a single whose time came meanwhile is said missed, not given.
            std::optional<qint64> owedAt;
            std::optional<WakeUpBytes> meant = StoredWakeUps::Spent(stored, wakeUp);
            if (!meant && (meant = StoredWakeUps::ToRestore(stored, wakeUp)))
                owedAt = m_seenAtUtc;
            const int written = m_database.WriteIfUnchanged(asRead, [&] {
                if (!meant)  // seen on the PBX: noted once every extension's is read
                    return m_database.UpdateWakeUp(m_pbx, Bytes(wakeUp), CSqlDatabase::WakeUpSeen::kNotOnPbx);
                const int kept = m_database.UpdateWakeUp(m_pbx, Bytes(*meant), CSqlDatabase::WakeUpSeen::kNotOnPbx);
                return kept != kNoError ? kept
                                        : m_database.OweToPbx(m_pbx, extension, CSqlDatabase::OwedKind::kWakeUp,
                                                              Bytes(*meant), owedAt);
            });
            if (written != CSqlDatabase::kRecordChanged && written != CSqlDatabase::kRecordRemoved)
                return meant ? NoteOwed(extension, Bytes(*meant), written) : written;
        }
        return CSqlDatabase::kRecordChanged;
    }

    // The engine owes this wake-up itself: the giver names its cause when it says how it ended.
    int NoteOwed(int extension, const QByteArray& record, int owed) const
    {
        if (owed == kNoError && m_owedAtStart)
            m_owedAtStart(extension, record);
        return owed;
    }

    int ReadProgramming()
    {
        Announce(kProgressReadingProgramming);
        for (int extension = 0; extension < m_initialization.ExtensionCount(); ++extension) {
            QByteArray record;
            int result = ReadProgrammation(kObjectExtension, extension, record);
            // Outside calls a desk set while the PBX did not answer stay what the catalog holds, owed: the
            // giver gives them once the link is open.
            const QByteArray owed = Owed(extension, CSqlDatabase::OwedKind::kOutsideCalls);
            if (result == kNoError && !owed.isEmpty() && record.size() > kOutsideCallsByte)
                record[kOutsideCallsByte] = owed[0];
            if (result == kNoError)
                result = m_database.SaveDerivedProgrammation(m_pbx, record);
            if (result != kNoError)
                return result;
            if (m_bound)
                m_bound->AddExtensionProgramming(record);
            if (const int wakeUp = ReadWakeUp(extension); wakeUp != kNoError)
                return wakeUp;
        }
        // The PBX holds the catalog's wake-ups now, but for those owed to it.
        int result = m_database.NoteWakeUpsSeen(m_pbx);
        if (result != kNoError)
            return result;
        result = ReadObjectsProgramming(kObjectLine, m_initialization.LineCount(),
                                            &CSqlDatabase::SaveLineProgrammation, true);
        if (result == kNoError)
            result = ReadObjectsProgramming(kObjectEntryPhone, m_initialization.EntryPhoneCount(),
                                            &CSqlDatabase::SaveEntryPhoneProgrammation, true);
        // A relay's programming that cannot be stored does not stop the start.
        if (result == kNoError)
            result = ReadObjectsProgramming(kObjectRelay, m_initialization.RelayCount(),
                                            &CSqlDatabase::SaveRelayProgrammation, false);
        if (result != kNoError)
            return result;
        // The system's programming is asked with the PBX index as its object index.
        QByteArray system;
        result = ReadProgrammation(kObjectSystem, m_pbx, system);
        return result != kNoError ? result : m_database.SaveSystemProgrammation(m_pbx, system);
    }

    const CEngineClient& m_client;
    CSqlDatabase& m_database;
    const int m_pbx;
    const std::uint8_t m_target;
    BoundPbxRecords* m_bound;
    const std::function<void(unsigned)>& m_progress;
    const std::function<bool()>& m_stopRequested;
    // The change the PBX owes the extension (empty when none), as the catalog holds it.
    QByteArray Owed(int extension, CSqlDatabase::OwedKind kind) const
    {
        for (const CSqlDatabase::OwedChange& change : m_owed)
            if (change.extension == extension && change.kind == kind)
                return change.record;
        return {};
    }
    const QHash<int, QByteArray>& m_keptAtStart;
    const OwedAtStartNote& m_owedAtStart;
    std::vector<CSqlDatabase::OwedChange> m_owed;
    PbxInitialization m_initialization;
    StoredWakeUps m_storedWakeUps;
    std::optional<qint64> m_seenAtUtc;  // when the PBX was last seen holding the catalog's wake-ups
};

}  // namespace

int ReadPbxAtStartup(const CEngineClient& client, CSqlDatabase& database, int pbx, BoundPbxRecords* bound,
                     const std::function<void(unsigned)>& progress, const std::function<bool()>& stopRequested,
                     const QHash<int, QByteArray>& keptAtStart, const OwedAtStartNote& owedAtStart)
{
    if (bound)
        bound->Clear();
    return StartupReads(client, database, pbx, bound, progress, stopRequested, keptAtStart, owedAtStart).Run();
}
