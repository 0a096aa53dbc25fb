#pragma once

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

// Work that waits between its steps without holding its thread: each step runs from the thread's event
// loop once its wait has passed, so that the thread goes on with its other events meanwhile, where a
// sleep between the steps would leave them queued. A termination request (SIGTERM, SIGINT, SIGHUP) ends
// the work at once: no further step runs.
class TimedSteps : public QObject {
    Q_OBJECT
public:
    explicit TimedSteps(QObject* parent = nullptr);

    // Adds a step that runs `waitMs` after the step before it, or after Start for the first one; without
    // a wait it runs at once, in Start or right after the step before it. A step may add further steps.
    void Then(int waitMs, std::function<void()> step);
    // Runs the steps in order; finished comes at once when there is none or the program is ending.
    void Start();
    // Drops the steps not yet run; finished comes when the work was running.
    void Stop();

    bool IsRunning() const { return m_running; }
    // Whether a termination request ended the work before its last step.
    bool WasTerminated() const { return m_terminated; }

signals:
    // Once per Start: the last step has run, or the work was stopped.
    void finished();

private:
    struct Step {
        int waitMs;
        std::function<void()> run;
    };

    void RunNext();
    void Continue();
    void RunFront();
    void OnTerminationRequest();
    void Finish();

    QTimer m_timer;
    std::deque<Step> m_steps;
    bool m_running = false;
    bool m_terminated = false;
};
