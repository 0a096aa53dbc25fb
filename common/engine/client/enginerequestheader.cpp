/*
 * Converts a caller's seconds into the server's one-byte budget, and a budget into the client's
 * reply wait.
 */
#include "enginerequestheader.h"

namespace {

constexpr int kShortestBudget = 5;
constexpr int kLongestBudget = 255;

}  // namespace

std::uint8_t EngineBudget(int seconds)
{
    if (seconds <= kShortestBudget)
        return kShortestBudget;
    // Examples: 3 seconds gives 5, 10 gives 9, and 300 gives 255. A budget of 9 then waits 10
    // seconds per part.
    return static_cast<std::uint8_t>(seconds - 1 > kLongestBudget ? kLongestBudget : seconds - 1);
}

int EngineReplyWaitSeconds(std::uint8_t budget)
{
    return budget + 1;
}
