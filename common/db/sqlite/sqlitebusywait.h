#pragma once

#include <QSqlDatabase>

#include "busywaitobserver.h"

#include <chrono>


// The wait of a connection for a lock another program holds on the catalog, with the limit of the plain
// time-out; once the wait has lasted a moment an observer is called, which may give it up. On SQLite a busy
// handler replaces the driver's busy time-out and calls the observer between its short sleeps; without an
// observer it is the plain time-out. On PostgreSQL the connection tries a statement the server refused for a
// lock again (postgreslockwait.h) and asks KeepTrying between the tries.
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

    // PostgreSQL: before the first try of a statement, and after each try the server refused for a lock
    // (false when the wait is over: the limit passed or the observer gave it up).
    void StatementStarted()
    {
        m_start = std::chrono::steady_clock::now();
        m_connecting = false;
        m_answer = false;
        m_answerWaited = {};
        m_notLockWait = {};
    }
    // The same wait and limit for a connection opened again, before its first try: the observer is told
    // that it is for the server's answer. KeepTrying after each step in which the server said nothing.
    void ConnectionStarted()
    {
        StatementStarted();
        m_connecting = true;
    }
    bool KeepTrying() { return KeepTryingAt(std::chrono::steady_clock::now()); }
    // The same at a given moment. The limit counts the time the server kept the statement out for a lock,
    // not the time its answers took beyond a moment: a network hiccup (and the resend after it) is no wait
    // for a lock, and a save that would get its lock once the line is back is not given up for it.
    bool KeepTryingAt(std::chrono::steady_clock::time_point now)
    {
        EndAnswerWait();
        return Observe(now - m_start - m_notLockWait, kLimit);
    }
    // While the connection's thread waits for a connected server's answer to one of its calls, after each
    // step without it: the observer is told that the wait is for the answer; false gives the call up.
    bool KeepAwaitingAnswer(std::chrono::steady_clock::duration waited, std::chrono::milliseconds limit)
    {
        // Only a wait long enough to be told is one for the answer (a short one leaves a lock wait's word).
        if (waited >= kMoment)
            m_answer = true;
        if (waited < m_answerWaited)
            EndAnswerWait();  // the waits of two calls in a row
        m_answerWaited = waited;
        return Observe(waited, limit);
    }
    // PostgreSQL: whether the transaction's last statement left its savepoint for the next to release
    // (releasing it at once would drop the rows a query has not yet read).
    bool SavepointKept() const { return m_savepointKept; }
    void SetSavepointKept(bool kept) { m_savepointKept = kept; }

private:
    static int OnBusy(void* self, int count);
    // Takes the last answer wait's part beyond a moment out of the lock wait's time.
    void EndAnswerWait()
    {
        if (m_answerWaited > kMoment)
            m_notLockWait += m_answerWaited - kMoment;
        m_answerWaited = {};
    }
    bool KeepWaiting(int count);
    // The limit, then the observer once the wait has lasted a moment: false ends the wait.
    bool Observe(std::chrono::steady_clock::duration waited, std::chrono::milliseconds limit);

    BusyWaitObserver& m_observer;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::duration m_answerWaited{};  // the current answer wait, as last reported
    std::chrono::steady_clock::duration m_notLockWait{};   // answer waits beyond a moment since m_start
    bool m_told = false;
    BusyWaitObserver::Wait m_toldWait = BusyWaitObserver::Wait::kLock;
    bool m_connecting = false;
    bool m_answer = false;
    bool m_observing = false;
    bool m_savepointKept = false;
};
