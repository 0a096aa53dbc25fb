#pragma once

#include "dbparameters.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>
#include <thread>

// A PostgreSQL server reached over TCP (127.0.0.1, a port of its own) through a relay to the test cluster's
// local socket, whose host can stop answering while connections are open (a pulled cable, a hung switch):
// once frozen, no byte passes either way and a new connection is taken but not served, yet nothing is
// closed; once thawed, everything passes again. A freeze ends on its own after kLongestFreeze, so that a client that
// would wait for the system's TCP time-out fails its test instead of hanging it.
class FreezableServerHost {
public:
    static constexpr std::chrono::seconds kLongestFreeze{30};

    explicit FreezableServerHost(const DbParameters& cluster);
    ~FreezableServerHost();  // stops the relay and closes every connection
    FreezableServerHost(const FreezableServerHost&) = delete;
    FreezableServerHost& operator=(const FreezableServerHost&) = delete;

    // Empty when the host works; otherwise why not (a cluster reached over TCP, no port to listen on).
    QString SkipReason() const { return m_skipReason; }
    // The cluster's parameters with this host and port.
    DbParameters Parameters() const { return m_parameters; }
    // A test whose program gives up later than kLongestFreeze (a start that tries to connect twice) freezes longer.
    void Freeze(std::chrono::seconds longest = kLongestFreeze);
    void Thaw();
    // The bytes the clients sent that wait unanswered (while frozen: a statement, or a new connection's
    // opening, waits for its answer).
    long UnansweredBytes() const;

private:
    void Run();
    void Wake();

    DbParameters m_parameters;
    QString m_serverSocket;
    QString m_skipReason;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_frozen{false};
    std::atomic<std::chrono::steady_clock::time_point> m_thawAt{};
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_clientsMutex;
    std::vector<int> m_clients;  // the clients' connections, kept by the relay under the mutex
    std::thread m_thread;
};
