/*
 * Keeps one counter per PBX index. Every operation ignores an index outside the counters, and
 * Value gives 0 for one.
 */
#include "linksilencecounters.h"

void LinkSilenceCounters::Reset(int pbx)
{
    if (pbx >= 0 && pbx < kMaxPbxLinks)
        m_counters[static_cast<std::size_t>(pbx)] = kFull;
}

bool LinkSilenceCounters::CountDown(int pbx)
{
    if (pbx < 0 || pbx >= kMaxPbxLinks)
        return false;
    std::uint8_t& counter = m_counters[static_cast<std::size_t>(pbx)];
    // The count stops at 0 instead of wrapping to 255, so further ticks keep returning true.
    if (counter > 0)
        --counter;
    return counter == 0;
}

std::uint8_t LinkSilenceCounters::Value(int pbx) const
{
    return pbx >= 0 && pbx < kMaxPbxLinks ? m_counters[static_cast<std::size_t>(pbx)] : 0;
}
