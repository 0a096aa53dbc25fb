#pragma once

#include "dbparameters.h"
#include "endingcatalogwatch.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class CSqlDatabase;

// Stores what the PBX reports once and never again, its call records (event 67) and its wake-up results
// (event 42), and the console's own log of each call that ends (LogCallsSwNew), on a thread and a catalog connection of its own, so that the thread that handles the PBX's
// events never waits for them. A record that cannot be stored (another program's transaction holds the
// table, the database server does not answer) is kept, in order, and tried again until it is stored: a
// lock is taken the moment it goes, a server that answers again is asked within a second. A record whose
// PBX tables or row are not there (its link has not opened yet this run) is held back and tried again
// every kHeldPause, while the records of other PBXs and extensions go on being stored; one of a PBX that
// the catalog does not have is set aside in the set-aside file, named in the log, never dropped. The
// engine's log says why records wait, and when they are stored.
//
// A record is dated by the moment it was received, not by the moment it is stored: a wake-up result that
// waited into the evening keeps the morning it rang. Once a call record is stored the caller is told, to
// read, store and clear its extension's log in the PBX as the engine does after each call (on its own
// thread: the reads of one PBX's log are never made by two threads at once). A call that waits here is
// still in that log (the log is only cleared of what a download stored), so that an engine that ends or
// fails meanwhile finds it at its next start; as a call that ended between a download's read and its clear
// is not, what is left at the end is also written to a file that the next start hands over again (a
// wake-up result has no other copy). That file is read whole or not at all: a line that is not a whole
// record, and a file that cannot be read, are set aside (named in the log), never stored half nor overwritten.
class PendingEventStore {
public:
    // Far more than a PBX reports while an outage may honestly last; a record beyond it is not kept (a
    // call stays in the PBX's log for the next download).
    static constexpr std::size_t kMaxWaiting = 4096;
    // A try waits this long for a lock another program holds, then the record is told kept and tried again
    // after kRetryPause: a lock that goes while a try waits is taken at once. A wait for the server's
    // answer keeps the connection's own limit (a slow statement is no reason to give its answer up).
    static constexpr std::chrono::milliseconds kLockTryLimit{2000};
    // How long a record waits before it is tried again.
    static constexpr std::chrono::milliseconds kRetryPause{250};
    // How long a record held back for its PBX's tables waits before it is tried again.
    static constexpr std::chrono::milliseconds kHeldPause{2000};
    // Once the program is told to end, a wait for the catalog (a lock, the server's answer, the connection)
    // is given up after EndingCatalogWatch::kEndingBudget; the records that then wait are left. And records
    // that a working catalog takes are tried for no longer than this: the rest are left. What is left is
    // told in the log and written to the kept file.
    static constexpr std::chrono::milliseconds kEndingLimit{600};

    enum class Kind { kCallRecord, kWakeUpResult, kConsoleCall };

    struct Record {
        Kind kind = Kind::kCallRecord;
        int pbx = 0;
        // The call record (36 bytes), the wake-up result (5 bytes), or the console's call: ConsoleCall().
        QByteArray payload;
        QDateTime received;  // when the PBX reported it
        // A call record: the call is also put on the console's list unless the console logs it itself (a
        // record of the kept file: unless the list holds it).
        bool consoleCopy = true;
    };

    // A call that ended, as the console logs it: the extension (2 bytes), the end (an 8-byte date) and the
    // extension's call state.
    static QByteArray ConsoleCall(int extension, double end, const QByteArray& callState);

    // The catalog the records go to.
    struct Catalog {
        DbParameters parameters;
        QString serverName;
    };

    struct Services {
        // Asked on the thread that hands a record over, at each hand-over: the catalog of the moment.
        std::function<Catalog()> catalog;
        // The engine's log; called on the store's thread.
        std::function<void(const QString& line)> report;
        // A call record of the extension is stored (not told once the store ends); called on the store's
        // thread. May be empty.
        std::function<void(int pbx, int extension)> callStored;
        // Where what is left unstored at the end is kept, and read again by the next Start; empty: nowhere.
        // What can never be stored, and kept lines and files that cannot be read, go to SetAsideFile().
        QString keptFile;
    };

    explicit PendingEventStore(Services services);
    ~PendingEventStore();
    PendingEventStore(const PendingEventStore&) = delete;
    PendingEventStore& operator=(const PendingEventStore&) = delete;

    // Starts the store's thread and opens its connection now, so that a record handed over when the
    // program ends does not wait for it; the records that an earlier run left in the kept file are handed
    // over again. Called on the thread that hands records over.
    void Start();
    // Hands a record over; it is stored on the store's thread. False, with a line in the log, when it is not
    // kept: its times are impossible, kMaxWaiting records wait already, or the store has ended.
    bool Keep(Record record);
    // Records handed over and not yet stored (nor given up).
    std::size_t Waiting() const;
    // Where the records that can never be stored go: next to the kept file.
    QString SetAsideFile() const;
    // Ends the store's thread within about a second: what still waits is tried within kEndingLimit, and
    // what is then left is told in the log and written to the kept file. The number of records left
    // unstored.
    std::size_t Stop();

private:
    struct Entry {
        Record record;
        bool inserted = false;  // a wake-up result's row is stored; its single wake-up is still to end
        bool failedOnce = false;
        bool heldBack = false;  // told held back for its PBX's tables
        std::chrono::steady_clock::time_point notBefore{};
    };
    // kWaits: the catalog failed (every record waits); kHeld: the record's PBX tables or row are not there
    // (it waits, the others go on); kSetAside: its PBX is not the catalog's.
    enum class Outcome { kStored, kWaits, kHeld, kRefused, kSetAside };

    void Run();
    void StartThread();  // with m_mutex held
    void HandOverKeptFile();
    bool WriteKeptFile(const std::deque<Entry>& left) const;
    void SetAside(const QByteArray& lines, const QString& why) const;
    // The next record to try: the first due one whose extension has no earlier record waiting; none when
    // every record waits its pause (`until` then says till when).
    std::optional<std::size_t> NextDue(std::chrono::steady_clock::time_point& until) const;
    bool IsPastEndingLimit() const;
    void ConnectIfChanged(const Catalog& catalog);
    void Connect(const Catalog& catalog);
    Outcome Store(Entry& entry, bool ending);
    int StoreCallRecord(Entry& entry, bool ending);
    int StoreWakeUpResult(Entry& entry);
    int StoreConsoleCall(const Entry& entry);
    // Whether a failed try failed for the catalog (it waited, or the connection is away) rather than for
    // the record itself.
    bool CatalogFailed(int result);
    void Report(const QString& line) const;
    // kept: written to the kept file.
    void ReportLeft(const std::deque<Entry>& left, bool kept) const;
    static QString Describe(const Record& record);
    // Why a record held back cannot be stored yet: the catalog's words, else the row its store reads first
    // and does not find (the store's thread, after the try).
    QString HeldBackCause(const Record& record);

    Services m_services;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Entry> m_waiting;
    Catalog m_catalog;
    bool m_catalogKnown = false;
    bool m_started = false;
    bool m_ended = false;
    std::atomic<bool> m_stopping{false};
    bool m_keptFileBlocked = false;  // the kept file could not be read nor set aside: it is not overwritten
    std::unique_ptr<CSqlDatabase> m_database;  // used on the store's thread only
    Catalog m_connected;                         // what m_database connects to
    EndingCatalogWatch m_watch;
    std::optional<QDateTime> m_waitingSince;     // the first record of the current wait
    std::size_t m_storedInWait = 0;
    int m_lastResult = 0;                        // of the last try, and the connection's reason
    QString m_lastError;
    std::thread m_thread;
};
