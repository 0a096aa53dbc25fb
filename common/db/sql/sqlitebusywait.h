#pragma once

#include <QSqlDatabase>

#include <chrono>

class BusyWaitObserver;

// The wait of an SQLite connection for a lock another program holds: it replaces the driver's busy
// time-out by a handler that keeps the same limit but, once the wait has lasted a moment, calls an
// observer between its short sleeps, which may give the wait up. Without an observer it is the plain
// time-out.
class SqliteBusyWait {
public:
    static constexpr std::chrono::milliseconds kLimit{15000};
    // A wait shorter than this is not worth a word to the user.
    static constexpr std::chrono::milliseconds kMoment{500};
    static constexpr std::chrono::milliseconds kStep{20};

    explicit SqliteBusyWait(BusyWaitObserver& observer);
    SqliteBusyWait(const SqliteBusyWait&) = delete;
    SqliteBusyWait& operator=(const SqliteBusyWait&) = delete;

    // Puts the handler on the connection's SQLite handle; false when it is no SQLite connection.
    bool Install(const QSqlDatabase& database);
    // Gives the connection back its plain busy time-out.
    static void Uninstall(const QSqlDatabase& database);

    // True while the observer runs inside a wait: the connection must not be used then.
    bool IsObserving() const { return m_observing; }
    // After each step of a statement: tells the observer that a wait it was told of has ended.
    void StatementEnded();

private:
    static int OnBusy(void* self, int count);
    bool KeepWaiting(int count);

    BusyWaitObserver& m_observer;
    std::chrono::steady_clock::time_point m_start;
    bool m_told = false;
    bool m_observing = false;
};
