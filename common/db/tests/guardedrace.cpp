/*
 * Runs two threads in lock-step rounds of read, meet, write, meet through a two-party barrier,
 * summing every write's outcome into one tally under a mutex.
 */
#include "guardedrace.h"

#include <algorithm>
#include <barrier>
#include <mutex>
#include <thread>

RaceTally RaceGuardedWrites(int rounds, const std::function<std::unique_ptr<RaceSide>(int side)>& open,
                            const std::vector<int>& refusals)
{
    RaceTally tally;
    std::mutex tallyLock;
    std::barrier meet(2);
    const auto run = [&](int side) {
        // Each side is opened on its own thread.
        std::unique_ptr<RaceSide> workstation = open(side);
        for (int round = 0; round < rounds; ++round) {
            if (!workstation || !workstation->Read()) {
                const std::lock_guard guard(tallyLock);
                ++tally.failed;
                break;
            }
            meet.arrive_and_wait();  // both copies read before either writes
            const int result = workstation->Write();
            {
                const std::lock_guard guard(tallyLock);
                // A result of 0 counts as stored.
                if (result == 0)
                    ++tally.stored[static_cast<std::size_t>(side)];
                else if (std::find(refusals.begin(), refusals.end(), result) != refusals.end())
                    ++tally.refused[static_cast<std::size_t>(side)];
                else
                    ++tally.failed;
            }
            meet.arrive_and_wait();  // both writes done before the next read
        }
        // Leaving early (a failure) no longer holds up the other side.
        meet.arrive_and_drop();
    };
    std::thread left(run, 0);
    std::thread right(run, 1);
    left.join();
    right.join();
    return tally;
}
