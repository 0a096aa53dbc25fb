#pragma once

#include "busywaitobserver.h"

// The engine's window thread waits for the catalog (its wait notice shown) until the program is told to
// end: then the wait is given up at once, so that the end is not held up to the statement's time-out for
// each event still to be handled. What the given-up statement would have stored is a state the next start
// reads again; the call records and wake-up results wait in the pending store, not here.
class EndingAwareWait : public BusyWaitObserver {
public:
    explicit EndingAwareWait(BusyWaitObserver& notice) : m_notice(notice) {}

    void WaitIsFor(Wait wait) override { m_notice.WaitIsFor(wait); }
    bool KeepWaiting() override;
    void WaitEnded() override { m_notice.WaitEnded(); }

private:
    BusyWaitObserver& m_notice;
};
