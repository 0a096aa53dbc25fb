#pragma once

// Told while a statement waits for a lock that another program holds on the catalog, so that a window can
// show the wait and let the user give it up. Called on the connection's own thread from inside the
// statement: nothing it runs may use that connection (the connection refuses it meanwhile).
class BusyWaitObserver {
public:
    virtual ~BusyWaitObserver() = default;
    // Called every few tens of milliseconds once the wait has lasted a moment. False gives the wait up: the
    // statement fails as it does when the time-out passes.
    virtual bool KeepWaiting() = 0;
    // The wait it was told of has ended: the lock came, the time-out passed, or it was given up.
    virtual void WaitEnded() = 0;
};
