#pragma once

// Told while a window's thread waits for another program (a lock another program holds on the catalog,
// the database server's answer while its connection is opened again, the engine's answer to a request), so that a window can show the wait and let the user give it up.
// Called on the waiting thread from inside the wait: nothing it runs may use what waits (a connection
// refuses it meanwhile; the window's other events are held back).
class BusyWaitObserver {
public:
    // What a wait is for: a lock another program holds, the answer of a server that is connected again, or
    // the answer of a connected server to a statement (its host may have stopped answering).
    enum class Wait { kLock, kConnection, kAnswer };

    virtual ~BusyWaitObserver() = default;
    // Told before the first KeepWaiting of a wait, so that a notice can say what is awaited, and again
    // when that changes within the wait.
    virtual void WaitIsFor(Wait) {}
    // Called every few tens of milliseconds once the wait has lasted a moment. False gives the wait up: it
    // fails as it does when the time-out passes.
    virtual bool KeepWaiting() = 0;
    // The wait it was told of has ended: the lock came, the time-out passed, or it was given up.
    virtual void WaitEnded() = 0;
};
