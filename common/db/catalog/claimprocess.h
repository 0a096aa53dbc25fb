#pragma once

#include <QString>

// The process that holds an engine claim, as another program on the same computer can tell whether it
// still runs: the system's identity (not the computer's name, which two computers may share), the process
// number and the moment it started (a number the system gives to another process later is not it).
struct ClaimProcess {
    QString machine;
    qint64 id = 0;
    qint64 start = 0;

    // This process.
    static ClaimProcess Current();
    // Whether this is a process of this computer that no longer runs. A process of another computer, or
    // of an unknown one, is never taken for gone.
    bool IsGoneFromThisComputer() const;
};
