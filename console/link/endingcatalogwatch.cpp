#include "endingcatalogwatch.h"

std::int64_t EndingCatalogWatch::NowMs()
{
    // Never 0, which means "not ending".
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count() + 1;
}

void EndingCatalogWatch::BeginEnding()
{
    std::int64_t none = 0;
    m_endingSince.compare_exchange_strong(none, NowMs());
}

bool EndingCatalogWatch::PastBudget(std::chrono::milliseconds beyond) const
{
    const std::int64_t since = m_endingSince;
    return since != 0 && NowMs() - since >= (kEndingBudget + beyond).count();
}

void EndingCatalogWatch::WaitIsFor(Wait wait)
{
    m_waited = true;
    m_wait = wait;
    m_since = Clock::now();
}

bool EndingCatalogWatch::KeepWaiting()
{
    if (PastBudget())
        return false;
    // The observer is told a moment into the wait; the limit counts from then.
    return m_lockLimit.count() == 0 || m_wait != Wait::kLock || Clock::now() - m_since < m_lockLimit;
}
