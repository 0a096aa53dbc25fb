#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Runs the event loop until the condition holds or the time-out passes; the condition's last value.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Long enough that many tests waiting at once do not keep the processors switching between them.
        QThread::msleep(4);
    }
    return true;
}

// Runs the event loop until the condition holds, for as long as the work goes on: false once `progress`
// (any value that grows with the work: a count sent, a count stored) has stayed the same for `stallMs`.
// For work whose length follows the machine's speed (a flood stored at the pace of a loaded machine): the
// wait ends on the work's end, or on its stop, never on a clock that a slow machine runs past.
template <typename Condition, typename Progress>
bool WaitWhileProgressing(Condition condition, Progress progress, int stallMs)
{
    auto last = progress();
    QDeadlineTimer stalled(stallMs);
    while (!condition()) {
        if (auto now = progress(); now != last) {
            last = now;
            stalled.setRemainingTime(stallMs);
        } else if (stalled.hasExpired()) {
            return condition();
        }
        // The progress is read from other processes (a count of rows, a simulator's answer): a few reads a
        // second leave the processors to the work.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return true;
}
