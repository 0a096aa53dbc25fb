/*
 * Gives each PBX the changes the catalog owes it (a wake-up, or the outside-calls byte of an
 * extension's programming) on a worker thread of its own. Start opens an eventfd and runs Run,
 * which wakes every lookInterval, or sooner when SetLinked sees a PBX linked again, and runs a
 * Round. Round reads each PBX's owed changes, turns a single wake-up whose time has passed into an
 * owed off plus a missed record, and gives the rest: read the PBX, write only if it differs, read
 * back, then settle the catalog with WriteIfUnchanged so that a desk's change made meanwhile is
 * not overwritten. The outcomes set per-change refusal pauses and per-PBX silence pauses and are
 * reported through Tell and Say; the causes map has its own mutex, apart from the one Run waits
 * on.
 */
#include "owedchangegiver.h"

#include "engineerrorcode.h"
#include "pbxframe.h"
#include "pbxframebuilders.h"
#include "pbxobjecttype.h"
#include "singlewakeupdue.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <span>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// What a wake-up says: extension index, mode, hour, minute (the seconds are not kept by every reader).
constexpr qsizetype kWakeUpCompared = 4;

// Copies at most N bytes: a size above N is clipped, so for N = 8 a size of 10 gives 8 bytes.
template <std::size_t N>
QByteArray Bytes(const std::array<std::uint8_t, N>& bytes, std::size_t size = N)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(std::min(size, N)));
}

// Copies up to the shorter of the two lengths into a zeroed array, so a short record leaves zeros
// behind it; byte 0 is then set to the extension, so the extension the change is filed under wins
// over the one in the record.
WakeUpBytes ToWakeUp(const QByteArray& record, int extension)
{
    WakeUpBytes bytes{};
    for (std::size_t i = 0; i < bytes.size() && i < static_cast<std::size_t>(record.size()); ++i)
        bytes[i] = static_cast<std::uint8_t>(record[static_cast<qsizetype>(i)]);
    bytes[0] = static_cast<std::uint8_t>(extension);
    return bytes;
}

// left() of a shorter array returns all of it, so an array of 3 bytes never equals one of 4 or
// more.
bool SameWakeUp(const QByteArray& a, const QByteArray& b) { return a.left(kWakeUpCompared) == b.left(kWakeUpCompared); }

constexpr qsizetype kWakeUpModeByte = 1;
constexpr qsizetype kWakeUpHourByte = 2;
constexpr qsizetype kWakeUpMinuteByte = 3;
constexpr char kWakeUpOff = 0;
constexpr char kWakeUpSingle = 2;
// 24 * 3600 = 86400 seconds: a missed-wake-up record is settled once a day has passed since it was
// owed.
constexpr qint64 kMissedKeptSeconds = 24 * 3600;

// A write the PBX answered with a refusal: it did not take it, and a read-back would only say so.
bool Refused(int result) { return result >= kAcknowledgeStatus1 && result <= kAcknowledgeStatusOther; }

}  // namespace

OwedChangeGiver::OwedChangeGiver(Services services)
    : m_services(std::move(services)), m_client(m_services.engineAddress, m_services.enginePort)
{
    // Filled with the system clock when the caller gives none, so every later call can invoke it
    // unchecked.
    if (!m_services.utcNow)
        m_services.utcNow = [] { return QDateTime::currentSecsSinceEpoch(); };
}

OwedChangeGiver::~OwedChangeGiver()
{
    // The worker runs Round on this object; joining it here keeps it from outliving the members it
    // uses.
    Stop();
}

void OwedChangeGiver::Start()
{
    // A second Start while the worker runs does nothing; after Stop has joined it, Start runs it
    // again with a fresh descriptor.
    if (m_thread.joinable())
        return;
    m_stopping = false;
    // Clears the ending mark a previous Stop left, without which PastBudget would already be true
    // and every catalog wait would be given up at once.
    m_watch.Reset();
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The client is given the descriptor that Stop writes to.
    m_client.SetStopDescriptor(m_stopFd);
    m_thread = std::thread(&OwedChangeGiver::Run, this);
}

void OwedChangeGiver::Stop()
{
    {
        // The flag is set under the mutex so that Run, between checking its predicate and waiting,
        // cannot miss it; BeginEnding starts the budget that cuts catalog waits short.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_watch.BeginEnding();
    }
    m_changed.notify_all();
    if (m_stopFd >= 0) {
        const std::uint64_t one = 1;
        // The write's result is ignored: the join below goes ahead either way.
        [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
    // Closed only after the join, so the worker never uses a closed descriptor.
    if (m_stopFd >= 0)
        ::close(m_stopFd);
    m_stopFd = -1;
}

void OwedChangeGiver::SetLinked(int pbx, bool linked)
{
    // A PBX number outside the per-PBX arrays is ignored.
    if (pbx < 0 || pbx >= kMaxPbxs)
        return;
    // exchange gives the state before, so only a change from unlinked to linked goes on; two calls
    // with true in a row prod Run once.
    const bool was = m_linked[static_cast<std::size_t>(pbx)].exchange(linked);
    if (!linked || was)
        return;
    {
        std::lock_guard lock(m_mutex);
        // linkedAgain makes Run clear the PBX's silence pause; lookNow wakes Run now rather than
        // after lookInterval.
        m_linkedAgain[static_cast<std::size_t>(pbx)] = true;
        m_lookNow = true;
    }
    m_changed.notify_all();
}

bool OwedChangeGiver::Linked(int pbx) const
{
    return pbx >= 0 && pbx < kMaxPbxs && m_linked[static_cast<std::size_t>(pbx)];
}

void OwedChangeGiver::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // wait_for also returns on timeout, so a round runs every lookInterval without a prod;
        // stopping is checked first, so a Stop wins over a pending look.
        m_changed.wait_for(lock, m_services.lookInterval, [this] { return m_stopping || m_lookNow; });
        if (m_stopping)
            break;
        m_lookNow = false;
        // Read and cleared under the mutex, since SetLinked sets them from its caller's thread.
        for (int pbx = 0; pbx < kMaxPbxs; ++pbx)
            if (std::exchange(m_linkedAgain[static_cast<std::size_t>(pbx)], false))
                m_pausedUntil[static_cast<std::size_t>(pbx)] = {};
        // The mutex is not held over a round, so Stop and SetLinked do not wait for one.
        lock.unlock();
        Round();
        lock.lock();
    }
    lock.unlock();
    // The database is destroyed on the worker, the thread that made it in Connected.
    m_database.reset();
}

bool OwedChangeGiver::Connected()
{
    // Made on the first round with the watch as its observer, so that after Stop its waits end
    // within the watch's budget.
    if (!m_database) {
        m_database = std::make_unique<CSqlDatabase>(m_services.catalog.parameters);
        m_database->SetBusyWaitObserver(&m_watch);
    }
    // A closed or lost connection is reopened; when that fails the round is skipped until the
    // next.
    if (!m_database->IsOpen() || m_database->IsConnectionLost()) {
        m_database->Close();
        if (m_database->Connect(m_services.catalog.serverName) != kNoError)
            return false;
    }
    // When the count is still zero afterwards, false skips the round.
    if (m_database->PbxCount() == 0)
        m_database->LoadEngineConfiguration();  // the list of PBXs names their tables
    return m_database->PbxCount() > 0;
}

void OwedChangeGiver::Round()
{
    // The catalog is looked at for every PBX, linked or not: a single wake-up whose time passes while its PBX
    // does not answer is said missed then, not once the PBX answers again.
    if (!Connected())
        return;
    // Clipped so that the per-PBX arrays are indexed within bounds.
    const int count = std::min(m_database->PbxCount(), kMaxPbxs);
    for (int pbx = 0; pbx < count && !Stopping(); ++pbx) {
        auto& pausedUntil = m_pausedUntil[static_cast<std::size_t>(pbx)];
        // Decided once per PBX per round; a kNoAnswer below clears it for the rest of that PBX's
        // changes.
        bool giving = Linked(pbx) && std::chrono::steady_clock::now() >= pausedUntil;
        std::vector<CSqlDatabase::OwedChange> owed;
        // A catalog that fails here skips this PBX only.
        if (m_database->ReadOwedChanges(pbx, owed) != kNoError)
            continue;
        for (const CSqlDatabase::OwedChange& change : owed) {
            if (Stopping())
                break;
            // Missed records are only aged here, never given.
            if (change.kind == CSqlDatabase::OwedKind::kMissedWakeUp) {
                ForgetOldMissed(pbx, change);
                continue;
            }
            if (MissedSingle(pbx, change))
                continue;  // the wake-up off owed in its place is given at the next round
            if (!giving || !Linked(pbx))
                continue;
            // The key holds the record's bytes, so a new value for the same extension is not held
            // back by the pause of an old one.
            const QString key = Key(pbx, change);
            // A change refused lately waits its pause; the PBX's other changes do not wait for it.
            if (const auto refused = m_refusedUntil.constFind(key);
                refused != m_refusedUntil.cend() && std::chrono::steady_clock::now() < *refused)
                continue;
            const Outcome outcome = Give(pbx, change);
            if (outcome == Outcome::kTaken) {
                m_refusedUntil.remove(key);
                Tell(pbx, change, true);
            } else if (outcome == Outcome::kRefused) {
                Tell(pbx, change, false);
                // The map holds at most kMaxTold keys; a known key's pause is renewed when it is
                // full, but a new key then gets none and is tried again at every round.
                if (m_refusedUntil.size() < kMaxTold || m_refusedUntil.contains(key))
                    m_refusedUntil.insert(key, std::chrono::steady_clock::now() + m_services.retryPause);
            } else if (outcome == Outcome::kNoAnswer) {
                // A PBX that does not answer is not sent the rest now; its missed wake-ups are still found.
                if (!Stopping())
                    Tell(pbx, change, false);
                // Run clears this pause early when the PBX is linked again.
                pausedUntil = std::chrono::steady_clock::now() + m_services.silencePause;
                giving = false;
            } else if (outcome == Outcome::kCatalogFailed) {
                // Ends this PBX's list for the round only; the next PBX is still looked at.
                break;  // looked at again at the next round
            }
        }
    }
}

OwedChangeGiver::Outcome OwedChangeGiver::Give(int pbx, const CSqlDatabase::OwedChange& change)
{
    // A change that cannot be sent counts as a catalog failure, so Round stops this PBX's list; an
    // extension above 0xFF would not fit the byte it is sent in.
    if (change.extension < 0 || change.extension > 0xFF || change.record.isEmpty() ||
        change.kind == CSqlDatabase::OwedKind::kMissedWakeUp)
        return Outcome::kCatalogFailed;
    // Say reads both to word its report, so both are set at each give.
    m_heldAlready = false;
    m_lastOutcome =
        change.kind == CSqlDatabase::OwedKind::kWakeUp ? GiveWakeUp(pbx, change) : GiveOutsideCalls(pbx, change);
    return m_lastOutcome;
}

// Returns true once it has taken the change in hand (a single wake-up whose due time has passed),
// so that Round never gives it; false leaves it to be given.
bool OwedChangeGiver::MissedSingle(int pbx, const CSqlDatabase::OwedChange& change)
{
    const QByteArray& record = change.record;
    if (change.kind != CSqlDatabase::OwedKind::kWakeUp || !change.owedAtUtc || record.size() <= kWakeUpMinuteByte ||
        record.at(kWakeUpModeByte) != kWakeUpSingle)
        return false;
    const int hour = static_cast<std::uint8_t>(record.at(kWakeUpHourByte));
    const int minute = static_cast<std::uint8_t>(record.at(kWakeUpMinuteByte));
    // An hour or minute out of range is left to be given as it stands.
    if (hour > 23 || minute > 59)
        return false;
    // The due time is worked out by SingleWakeUpDue from the time the change was owed and the hour
    // and minute; before it, the change is given as usual.
    const qint64 due = SingleWakeUpDue(*change.owedAtUtc, hour, minute);
    if (m_services.utcNow() < due)
        return false;
    // From here on it is never given: a catalog that fails now is asked again at the next round.
    QByteArray stored;
    GuardedRow asRead;
    // asRead is handed to WriteIfUnchanged below.
    if (m_database->ReadWakeUp(pbx, change.extension, stored, asRead) != kNoError)
        return true;
    // The owed record with the extension in byte 0 and the mode set to off.
    QByteArray off = Bytes(ToWakeUp(record, change.extension));
    off[kWakeUpModeByte] = kWakeUpOff;
    const int kept = m_database->WriteIfUnchanged(asRead, [&] {
        std::vector<CSqlDatabase::OwedChange> owed;
        if (const int read = m_database->ReadOwedChanges(pbx, owed); read != kNoError)
            return read;
        // Only the very record being handled counts: a changed record for the same extension means
        // a desk has owed something else.
        const bool stillOwed = std::any_of(owed.begin(), owed.end(), [&](const CSqlDatabase::OwedChange& now) {
            return now.extension == change.extension && now.kind == change.kind && now.record == change.record;
        });
        if (!stillOwed)
            return CSqlDatabase::kRecordChanged;  // a desk owes another wake-up since
        // The stored row with its mode turned off, or the off record when nothing is stored.
        QByteArray catalog = stored.isEmpty() ? off : stored;
        if (catalog.size() > kWakeUpModeByte)
            catalog[kWakeUpModeByte] = kWakeUpOff;
        // The three steps run in one call: the stored wake-up turned off and marked as not on the
        // PBX, an off owed now, and a missed record owed at the due time; the first failure
        // returns its code and skips the rest.
        int result = m_database->UpdateWakeUp(pbx, catalog, CSqlDatabase::WakeUpSeen::kNotOnPbx);
        if (result == kNoError)
            result = m_database->OweToPbx(pbx, change.extension, CSqlDatabase::OwedKind::kWakeUp, off,
                                          m_services.utcNow());
        if (result == kNoError)
            result = m_database->OweToPbx(pbx, change.extension, CSqlDatabase::OwedKind::kMissedWakeUp, record, due);
        return result;
    });
    // true even on failure, so Round does not give a wake-up already past its time.
    if (kept != kNoError)
        return true;  // a desk's change meanwhile is looked at next round; a failure is tried again then
    // Reached only once all three steps have succeeded.
    TellClientsWakeUp(pbx, off);
    if (m_services.missed)
        m_services.missed(pbx, m_database->PbxIdentifier(pbx), change.extension, hour, minute);
    SayMissed(pbx, change, hour, minute);
    return true;
}

void OwedChangeGiver::ForgetOldMissed(int pbx, const CSqlDatabase::OwedChange& change)
{
    // Kept while there is no time owed; for one owed at t, settled from t + 86400 on.
    if (!change.owedAtUtc || m_services.utcNow() < *change.owedAtUtc + kMissedKeptSeconds)
        return;
    m_database->SettleOwed(pbx, change.extension, change.kind, change.record);
}

OwedChangeGiver::Outcome OwedChangeGiver::GiveOutsideCalls(int pbx, const CSqlDatabase::OwedChange& change)
{
    const auto target = static_cast<std::uint8_t>(pbx);
    const auto extension = static_cast<std::uint8_t>(change.extension);
    // Bytes clips this size to the array the PBX's record is read into.
    const std::size_t size = ProgrammingRecordSize(kObjectExtension);
    QByteArray stored;
    GuardedRow asRead;
    if (m_database->ReadDerivedProgrammation(pbx, change.extension, stored, asRead) != kNoError)
        return Outcome::kCatalogFailed;
    // Give has turned away an empty record, so byte 0 exists; it is the value owed for outside
    // calls.
    const char meant = change.record[0];
    // Empty on a failed read or a short row, and then OweCatalogWhenNoneOwed owes nothing.
    const auto outsideCallsInCatalog = [&] {
        QByteArray now;
        if (m_database->ReadDerivedProgrammation(pbx, change.extension, now) != kNoError ||
            now.size() <= kOutsideCallsByte)
            return QByteArray();
        return now.mid(kOutsideCallsByte, 1);
    };
    // The PBX's own record with the owed byte in it: nothing else of the extension is changed.
    ProgrammingRecord onPbx{};
    // Read first so that the write sends the PBX's own record with one byte changed.
    if (m_client.ReadProgrammation(target, kObjectExtension, extension, onPbx, kRequestSeconds) != kNoError)
        return Outcome::kNoAnswer;
    QByteArray record = Bytes(onPbx, size);
    // When the PBX already holds the byte nothing is written, but the catalog is still settled
    // below.
    m_heldAlready = record.at(kOutsideCallsByte) == meant;
    if (!m_heldAlready) {
        record[kOutsideCallsByte] = meant;
        const int written = m_client.WriteProgrammation(
            target, std::span(reinterpret_cast<const std::uint8_t*>(record.constData()), size), kRequestSeconds);
        // A refusal is not read back: the PBX did not take it.
        if (Refused(written))
            return Outcome::kRefused;
        // Also after a write whose answer did not come: the PBX may have taken it.
        if (Stopping() ||
            m_client.ReadProgrammation(target, kObjectExtension, extension, onPbx, kRequestSeconds) != kNoError)
            return Unconfirmed(pbx, change, Outcome::kNoAnswer, outsideCallsInCatalog);
        record = Bytes(onPbx, size);
        // A write answered without error whose byte does not show counts as refused; one whose
        // answer never came counts as unanswered.
        if (record.at(kOutsideCallsByte) != meant)
            return Unconfirmed(pbx, change, written == kNoError ? Outcome::kRefused : Outcome::kNoAnswer,
                               outsideCallsInCatalog);
    }
    // What is stored is the record as the PBX showed it, and the check compares only the
    // outside-calls byte.
    const Outcome settled = Settle(
        pbx, change, asRead, [&] { return m_database->SaveDerivedProgrammation(pbx, record); },
        [&] {
            QByteArray now;
            return m_database->ReadDerivedProgrammation(pbx, change.extension, now) == kNoError &&
                   now.size() > kOutsideCallsByte && now.at(kOutsideCallsByte) == record.at(kOutsideCallsByte);
        },
        outsideCallsInCatalog);
    // Workstations learn of it only once the catalog has been settled.
    if (settled == Outcome::kTaken)
        TellClientsProgramming(pbx, record);
    return settled;
}

OwedChangeGiver::Outcome OwedChangeGiver::GiveWakeUp(int pbx, const CSqlDatabase::OwedChange& change)
{
    const auto target = static_cast<std::uint8_t>(pbx);
    const auto extension = static_cast<std::uint8_t>(change.extension);
    QByteArray stored;
    GuardedRow asRead;
    if (m_database->ReadWakeUp(pbx, change.extension, stored, asRead) != kNoError)
        return Outcome::kCatalogFailed;
    // Byte 0 holds the extension, as the PBX's answers are compared.
    const WakeUpBytes meant = ToWakeUp(change.record, change.extension);
    const auto wakeUpInCatalog = [&] {
        QByteArray now;
        if (m_database->ReadWakeUp(pbx, change.extension, now) != kNoError)
            return QByteArray();
        return Bytes(ToWakeUp(now, change.extension));
    };
    WakeUpBytes onPbx{};
    if (m_client.ReadWakeUp(target, extension, onPbx, kRequestSeconds) != kNoError)
        return Outcome::kNoAnswer;
    // Only the first kWakeUpCompared bytes decide whether the PBX already holds it.
    m_heldAlready = SameWakeUp(Bytes(onPbx), Bytes(meant));
    if (!m_heldAlready) {
        const int written = m_client.SetWakeUp(target, meant, kRequestSeconds);
        if (Refused(written))
            return Outcome::kRefused;
        if (Stopping() || m_client.ReadWakeUp(target, extension, onPbx, kRequestSeconds) != kNoError)
            return Unconfirmed(pbx, change, Outcome::kNoAnswer, wakeUpInCatalog);
        if (!SameWakeUp(Bytes(onPbx), Bytes(meant)))
            return Unconfirmed(pbx, change, written == kNoError ? Outcome::kRefused : Outcome::kNoAnswer,
                               wakeUpInCatalog);
    }
    // What the PBX showed, read first or read back, is what is stored, not the owed record.
    const QByteArray shown = Bytes(onPbx);
    const Outcome settled = Settle(
        pbx, change, asRead, [&] { return m_database->UpdateWakeUp(pbx, shown); },
        [&] {
            QByteArray now;
            return m_database->ReadWakeUp(pbx, change.extension, now) == kNoError &&
                   SameWakeUp(Bytes(ToWakeUp(now, change.extension)), shown);
        },
        wakeUpInCatalog);
    if (settled == Outcome::kTaken)
        TellClientsWakeUp(pbx, shown);
    return settled;
}

OwedChangeGiver::Outcome OwedChangeGiver::Settle(int pbx, const CSqlDatabase::OwedChange& change,
                                                 const GuardedRow& asRead, const std::function<int()>& store,
                                                 const std::function<bool()>& catalogHoldsWhatPbxShowed,
                                                 const std::function<QByteArray()>& catalogValue)
{
    // The change owed now for the extension and kind; empty when none.
    const auto owedNow = [&](QByteArray& record) {
        // When the owed list holds more than one match, the last one listed wins.
        record.clear();
        std::vector<CSqlDatabase::OwedChange> owed;
        const int read = m_database->ReadOwedChanges(pbx, owed);
        for (const CSqlDatabase::OwedChange& now : owed)
            if (now.extension == change.extension && now.kind == change.kind)
                record = now.record;
        return read;
    };
    // Storing and settling happen together, and only while the change owed is still the one given
    // here.
    const int settled = m_database->WriteIfUnchanged(asRead, [&] {
        QByteArray record;
        if (const int read = owedNow(record); read != kNoError)
            return read;
        if (record != change.record)
            return CSqlDatabase::kRecordChanged;  // a desk owes another change since
        const int saved = store();
        // Settled only after the store has succeeded.
        return saved != kNoError ? saved : m_database->SettleOwed(pbx, change.extension, change.kind, change.record);
    });
    if (settled == kNoError)
        return Outcome::kTaken;
    // Any other error is a catalog failure, which ends this PBX's list in Round.
    if (settled != CSqlDatabase::kRecordChanged && settled != CSqlDatabase::kRecordRemoved)
        return Outcome::kCatalogFailed;
    // A desk changed the room while the PBX was given the change. Its change, when owed, is given at the next
    // round; one the PBX took is owed again when the PBX showed something else than the catalog now holds
    // (the change given here may have come after it).
    if (!catalogHoldsWhatPbxShowed())
        OweCatalogWhenNoneOwed(pbx, change, catalogValue);
    // Round neither reports nor pauses this outcome.
    return Outcome::kChangedMeanwhile;
}

OwedChangeGiver::Outcome OwedChangeGiver::Unconfirmed(int pbx, const CSqlDatabase::OwedChange& change,
                                                      Outcome outcome,
                                                      const std::function<QByteArray()>& catalogValue)
{
    // The write went out and was not seen taken: the PBX may hold it all the same (its answer or the
    // read-back lost, or the read-back answered from before the write). While this change stays owed it is
    // given again; a desk that settled the room meanwhile, after writing the PBX itself, may have been
    // overwritten by it, so the catalog's record is owed then.
    OweCatalogWhenNoneOwed(pbx, change, catalogValue);
    // The outcome comes back as the caller chose it; only the catalog's value may be owed on the
    // way.
    return outcome;
}

void OwedChangeGiver::OweCatalogWhenNoneOwed(int pbx, const CSqlDatabase::OwedChange& change,
                                             const std::function<QByteArray()>& catalogValue)
{
    QByteArray row;
    GuardedRow now;
    const bool wakeUp = change.kind == CSqlDatabase::OwedKind::kWakeUp;
    // The row read here guards the write below.
    const int read = wakeUp ? m_database->ReadWakeUp(pbx, change.extension, row, now)
                            : m_database->ReadDerivedProgrammation(pbx, change.extension, row, now);
    if (read != kNoError)
        return;
    const QByteArray value = catalogValue();
    // An empty value (a failed read or a short row) owes nothing.
    if (value.isEmpty())
        return;
    m_database->WriteIfUnchanged(now, [&] {
        std::vector<CSqlDatabase::OwedChange> owed;
        if (const int owedRead = m_database->ReadOwedChanges(pbx, owed); owedRead != kNoError)
            return owedRead;
        const bool anyOwed = std::any_of(owed.begin(), owed.end(), [&](const CSqlDatabase::OwedChange& other) {
            return other.extension == change.extension && other.kind == change.kind;
        });
        // A change already owed for the extension and kind is left to be given, and nothing more
        // is owed.
        return anyOwed ? kNoError : m_database->OweToPbx(pbx, change.extension, change.kind, value);
    });
}

QString OwedChangeGiver::Key(int pbx, const CSqlDatabase::OwedChange& change)
{
    // For PBX 1, extension 12 and the record bytes 0C 02 this gives "1/12/<kind as a
    // number>/0c02".
    return QStringLiteral("%1/%2/%3/%4")
        .arg(pbx)
        .arg(change.extension)
        .arg(static_cast<int>(change.kind))
        .arg(QString::fromLatin1(change.record.toHex()));
}

void OwedChangeGiver::Tell(int pbx, const CSqlDatabase::OwedChange& change, bool taken)
{
    const QString key = Key(pbx, change);
    // A change taken is always reported; one not taken is reported once per key, except when the
    // set is full, where a new key is not kept and is reported at every try.
    if (taken)
        m_toldNotTaken.remove(key);
    else if (m_toldNotTaken.contains(key))
        return;  // told already: not again at every try
    else if (m_toldNotTaken.size() < kMaxTold)
        m_toldNotTaken.insert(key);
    if (m_services.told)
        m_services.told(pbx, m_database->PbxIdentifier(pbx), change.extension,
                        change.kind == CSqlDatabase::OwedKind::kWakeUp ? OwedChangeKind::kWakeUp
                                                                       : OwedChangeKind::kOutsideCalls,
                        taken);
    Say(pbx, change, taken);
}

void OwedChangeGiver::NoteOwedAtStart(int pbx, int extension, const QByteArray& record)
{
    if (record.size() <= kWakeUpModeByte)
        return;
    // The off the reads owe is that of a single that rang; any other wake-up is one the PBX forgot.
    const OwedChangeCause cause =
        record.at(kWakeUpModeByte) == kWakeUpOff ? OwedChangeCause::kRungSingle : OwedChangeCause::kLostInRestart;
    // Built like the keys of Round, with no owed time, so CauseOf finds it when the same record is
    // owed.
    const QString key = Key(pbx, {extension, CSqlDatabase::OwedKind::kWakeUp, record, std::nullopt});
    std::lock_guard lock(m_causesMutex);
    if (m_causes.size() < kMaxTold || m_causes.contains(key))
        m_causes.insert(key, cause);
}

OwedChangeCause OwedChangeGiver::CauseOf(int pbx, const CSqlDatabase::OwedChange& change)
{
    std::lock_guard lock(m_causesMutex);
    // A change with no cause noted is taken as stored by a workstation.
    return m_causes.value(Key(pbx, change), OwedChangeCause::kStoredByWorkstation);
}

void OwedChangeGiver::Say(int pbx, const CSqlDatabase::OwedChange& change, bool taken)
{
    OwedChangeNote note;
    note.pbx = pbx;
    note.pbxName = m_database->PbxIdentifier(pbx);
    note.extension = change.extension;
    note.kind = change.kind == CSqlDatabase::OwedKind::kWakeUp ? OwedChangeKind::kWakeUp : OwedChangeKind::kOutsideCalls;
    note.cause = CauseOf(pbx, change);
    // Set by the last Give, which Round calls just before Tell.
    if (taken)
        note.end = m_heldAlready ? OwedChangeEnd::kHeldAlready : OwedChangeEnd::kGiven;
    else
        note.end = m_lastOutcome == Outcome::kRefused ? OwedChangeEnd::kRefused : OwedChangeEnd::kNotAnswered;
    // Rounded up to whole seconds: 1500 ms gives 2.
    note.retrySeconds = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(m_services.retryPause).count());
    if (taken) {
        std::lock_guard lock(m_causesMutex);
        // Forgotten once taken, so the same record owed later gets the default cause.
        m_causes.remove(Key(pbx, change));
    }
    if (m_services.say)
        m_services.say(OwedChangeWords(note));
}

void OwedChangeGiver::SayMissed(int pbx, const CSqlDatabase::OwedChange& change, int hour, int minute)
{
    // A wake-up noted as lost in a restart is worded as such.
    const bool lost = CauseOf(pbx, change) == OwedChangeCause::kLostInRestart;
    if (m_services.say)
        m_services.say(MissedWakeUpWords(pbx, m_database->PbxIdentifier(pbx), change.extension, hour, minute, lost));
}

void OwedChangeGiver::TellClientsWakeUp(int pbx, const QByteArray& record)
{
    // The workstations learn it as they learn a desk's wake-up: the same event, through the engine.
    if (record.size() < static_cast<qsizetype>(std::tuple_size_v<WakeUpBytes>))
        return;
    WakeUpBytes bytes{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(record.constData()), bytes.size(), bytes.begin());
    std::array<std::uint8_t, kPbxFrameHeaderSize + std::tuple_size_v<WakeUpBytes>> frame{};
    const std::size_t length = BuildWakeUpFrame(frame.data(), bytes);
    // Sent without a wait: a workstation that misses it reads the stored wake-up at its next refresh.
    m_client.SendToClients(static_cast<std::uint8_t>(pbx), {frame.data(), length});
}

void OwedChangeGiver::TellClientsProgramming(int pbx, const QByteArray& record)
{
    // An empty record, or one longer than the fixed frame holds, is not sent.
    if (record.isEmpty() || record.size() > static_cast<qsizetype>(kMaxProgrammingRecordSize))
        return;
    std::array<std::uint8_t, kPbxFrameHeaderSize + kMaxProgrammingRecordSize> frame{};
    const std::size_t length = BuildProgrammingFrame(
        frame.data(), std::span(reinterpret_cast<const std::uint8_t*>(record.constData()),
                                static_cast<std::size_t>(record.size())));
    m_client.SendToClients(static_cast<std::uint8_t>(pbx), {frame.data(), length});
}
