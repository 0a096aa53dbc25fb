#pragma once

#include "busywaitobserver.h"

#include <atomic>
#include <chrono>
#include <cstdint>

// Watches the catalog waits of an engine worker that has a thread and a connection of its own (the store of
// call records, the giver of changes owed): once the worker is told to end, a wait for the catalog (a lock,
// the server's answer, the connection) is given up after kEndingBudget, so that the program ends within a
// second of a termination request however the catalog answers. It also notes whether a try waited, and
// gives a lock up after `lockLimit` (none when zero) so that a worker may go on with other work meanwhile.
class EndingCatalogWatch : public BusyWaitObserver {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kEndingBudget{300};

    explicit EndingCatalogWatch(std::chrono::milliseconds lockLimit = {}) : m_lockLimit(lockLimit) {}

    // The worker is told to end (any thread): the budget counts from the first call.
    void BeginEnding();
    // The worker starts again.
    void Reset() { m_endingSince = 0; }
    bool Ending() const { return m_endingSince != 0; }
    // Ending, and the budget and `beyond` have passed since.
    bool PastBudget(std::chrono::milliseconds beyond = {}) const;
    // Whether a wait began since the last call.
    bool TakeWaited() { return m_waited.exchange(false); }

    void WaitIsFor(Wait wait) override;
    bool KeepWaiting() override;
    void WaitEnded() override {}

private:
    static std::int64_t NowMs();

    const std::chrono::milliseconds m_lockLimit;
    std::atomic<std::int64_t> m_endingSince{0};  // steady clock ms; 0: not ending
    std::atomic<bool> m_waited{false};
    Wait m_wait = Wait::kLock;  // the waiting thread's
    Clock::time_point m_since;  // the waiting thread's
};
