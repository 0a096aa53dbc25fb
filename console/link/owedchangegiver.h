#pragma once

#include "dbparameters.h"
#include "endingcatalogwatch.h"
#include "engineclient.h"
#include "owedchangewords.h"
#include "pbxstartupreads.h"
#include "sqldatabase.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Gives each PBX the changes the desks stored while it did not answer (CSqlDatabase::OweToPbx: outside
// calls, a wake-up), and the wake-ups a restarted PBX forgot (the start-up reads owe them), once its link is
// open with its start-up reads done and while it stays open: the one place where a change owed reaches a PBX.
// A PBX that answers again after silence or late answers gets them within kLookInterval, and so does a change
// a desk notes while the PBX answers the engine but not the desk in time.
//
// One change at a time, on a thread and a catalog connection of its own (the thread that handles the PBX's
// events never waits for it): what the PBX holds is read, the change written when the PBX does not hold it
// already, and read back. Only a read-back that shows the change settles it, in one guarded transaction
// that stores what the PBX showed and drops the row owed while the catalog's record and the change owed are
// still those the giving began with: a desk that changed the room meanwhile wins, and a PBX left holding
// something else than the catalog is owed the catalog's record again. So is a PBX whose write was not seen
// taken when a desk settled the room meanwhile: the PBX may hold the write all the same.
//
// A single wake-up owed is not given once its time has passed (the PBX would ring it a day late): the
// extension is owed the wake-up off in its place, and the catalog keeps it as missed (OwedKind::kMissedWakeUp)
// for the desks and the operator, told at once, whether or not its PBX answers then; a missed one is dropped
// a day after its time.
//
// A change the PBX refuses (or answers without taking) stays owed, is told once, and waits kRetryPause
// before its next try while the PBX's other changes are given. A PBX that does not answer is asked again
// after kSilencePause: a late PBX is sent at most three requests (read, write, read back) per pause.
class OwedChangeGiver {
public:
    static constexpr int kMaxPbxs = 5;  // installed at most
    static constexpr std::chrono::seconds kLookInterval{5};
    static constexpr std::chrono::seconds kRetryPause{30};
    static constexpr std::chrono::seconds kSilencePause{5};
    static constexpr int kRequestSeconds = 6;
    // The changes not taken that are remembered as told; past it one is told again at each try.
    static constexpr qsizetype kMaxTold = 4096;

    struct Catalog {
        DbParameters parameters;
        QString serverName;
    };

    struct Services {
        Catalog catalog;
        // The engine's request server, through which the changes go to the PBXs.
        std::string engineAddress = "127.0.0.1";
        std::uint16_t enginePort = 0;
        // Told of each change given (taken) or not taken yet (once per change owed), on the giver's thread.
        std::function<void(int pbx, const QString& pbxName, int extension, OwedChangeKind kind, bool taken)> told;
        // Told of a single wake-up owed whose time passed before it could be given, on the giver's thread.
        std::function<void(int pbx, const QString& pbxName, int extension, int hour, int minute)> missed;
        // Told the engine's words (OwedChangeWords) of each change given, held already, refused or not answered
        // (once per change owed), and of each single wake-up missed, on the giver's thread.
        std::function<void(const QString& line)> say;
        // Now, in seconds since 1970 (UTC): what a single wake-up's time is measured against.
        std::function<qint64()> utcNow;
        std::chrono::milliseconds lookInterval = kLookInterval;
        std::chrono::milliseconds retryPause = kRetryPause;
        std::chrono::milliseconds silencePause = kSilencePause;
    };

    explicit OwedChangeGiver(Services services);
    ~OwedChangeGiver();
    OwedChangeGiver(const OwedChangeGiver&) = delete;
    OwedChangeGiver& operator=(const OwedChangeGiver&) = delete;

    void Start();
    // Ends the thread within about a second, a request or a wait for the catalog under way given up.
    void Stop();
    // Whether the PBX's link is open with its start-up reads done: only then is it given anything. A PBX
    // linked again is looked at at once, its pause forgotten.
    void SetLinked(int pbx, bool linked);
    // The start-up reads owed the PBX this wake-up themselves (from any thread): what is said of it names
    // that cause, while the same record stays owed.
    void NoteOwedAtStart(int pbx, int extension, const QByteArray& record);

private:
    // kRefused: the PBX answered without taking the change; kNoAnswer: it did not answer.
    enum class Outcome { kTaken, kRefused, kNoAnswer, kChangedMeanwhile, kCatalogFailed };

    void Run();
    void Round();
    bool Connected();
    Outcome Give(int pbx, const CSqlDatabase::OwedChange& change);
    // For a single wake-up owed whose time has passed: owes the wake-up off in its place and keeps it as
    // missed, while the catalog's wake-up and the change owed are still those read. True for every such
    // wake-up, kept or not (it is never given); false for any other change.
    bool MissedSingle(int pbx, const CSqlDatabase::OwedChange& change);
    // Drops a missed wake-up kept a day past its time.
    void ForgetOldMissed(int pbx, const CSqlDatabase::OwedChange& change);
    Outcome GiveOutsideCalls(int pbx, const CSqlDatabase::OwedChange& change);
    Outcome GiveWakeUp(int pbx, const CSqlDatabase::OwedChange& change);
    // Stores what the PBX showed and drops the change owed, while the catalog's record is `asRead` and the
    // change owed is still this one. A desk's change meanwhile leaves both; when none is owed then and the
    // PBX `showed` another value than the catalog's record, that record is owed again.
    Outcome Settle(int pbx, const CSqlDatabase::OwedChange& change, const GuardedRow& asRead,
                   const std::function<int()>& store, const std::function<bool()>& catalogHoldsWhatPbxShowed,
                   const std::function<QByteArray()>& catalogValue);
    // After a write not seen taken: `outcome`, once the catalog's record is owed when no change is.
    Outcome Unconfirmed(int pbx, const CSqlDatabase::OwedChange& change, Outcome outcome,
                        const std::function<QByteArray()>& catalogValue);
    // Owes the catalog's record of the extension (`catalogValue`) while it is still the one read here and
    // no change of that kind is owed for the extension.
    void OweCatalogWhenNoneOwed(int pbx, const CSqlDatabase::OwedChange& change,
                                const std::function<QByteArray()>& catalogValue);
    void Tell(int pbx, const CSqlDatabase::OwedChange& change, bool taken);
    // The words of Tell and of a missed single, through Services::say.
    void Say(int pbx, const CSqlDatabase::OwedChange& change, bool taken);
    void SayMissed(int pbx, const CSqlDatabase::OwedChange& change, int hour, int minute);
    OwedChangeCause CauseOf(int pbx, const CSqlDatabase::OwedChange& change);
    // The workstations are sent what the PBX and the catalog now hold, as a desk's change sends it: a wake-up
    // record, or an extension's programming record.
    void TellClientsWakeUp(int pbx, const QByteArray& record);
    void TellClientsProgramming(int pbx, const QByteArray& record);
    static QString Key(int pbx, const CSqlDatabase::OwedChange& change);
    bool Linked(int pbx) const;
    bool Stopping() const { return m_stopping; }

    Services m_services;
    CEngineClient m_client;
    std::array<std::atomic<bool>, kMaxPbxs> m_linked{};
    std::array<std::chrono::steady_clock::time_point, kMaxPbxs> m_pausedUntil{};  // the giver's thread
    // The changes refused, until their next try (the giver's thread); at most kMaxTold.
    QHash<QString, std::chrono::steady_clock::time_point> m_refusedUntil;
    QSet<QString> m_toldNotTaken;  // the giver's thread
    // How the last change given ended, for its words (the giver's thread).
    Outcome m_lastOutcome = Outcome::kTaken;
    bool m_heldAlready = false;
    std::mutex m_causesMutex;
    QHash<QString, OwedChangeCause> m_causes;  // m_causesMutex; at most kMaxTold

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_lookNow = false;
    std::array<bool, kMaxPbxs> m_linkedAgain{};  // m_mutex: forget the PBX's pause
    std::atomic<bool> m_stopping{false};
    int m_stopFd = -1;  // readable once stopping: ends a request under way
    std::unique_ptr<CSqlDatabase> m_database;  // the giver's thread only
    EndingCatalogWatch m_watch;
    std::thread m_thread;
};
