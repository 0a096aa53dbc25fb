#include "timedsteps.h"

#include "terminationrequest.h"

TimedSteps::TimedSteps(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TimedSteps::RunNext);
}

void TimedSteps::Then(int waitMs, std::function<void()> step) { m_steps.push_back({waitMs, std::move(step)}); }

void TimedSteps::Start()
{
    if (m_running)
        return;
    m_running = true;
    m_terminated = false;
    // The program may be asked to end at any moment; the signal reaches the event loop through the watcher.
    if (TerminationRequest* watcher = TerminationRequest::Watcher())
        connect(watcher, &TerminationRequest::requested, this, &TimedSteps::OnTerminationRequest,
                Qt::UniqueConnection);
    if (TerminationRequest::IsRequested()) {
        OnTerminationRequest();
        return;
    }
    Continue();
}

void TimedSteps::Stop()
{
    m_steps.clear();
    m_timer.stop();
    Finish();
}

void TimedSteps::RunNext()
{
    if (!m_running || m_steps.empty())
        return;
    RunFront();
    Continue();
}

void TimedSteps::Continue()
{
    while (m_running && !m_steps.empty() && m_steps.front().waitMs <= 0)
        RunFront();
    if (!m_running)
        return;
    if (m_steps.empty()) {
        Finish();
        return;
    }
    m_timer.start(m_steps.front().waitMs);
}

void TimedSteps::RunFront()
{
    // The flag is set by the signal itself, before the watcher's notice reaches the event loop.
    if (TerminationRequest::IsRequested()) {
        OnTerminationRequest();
        return;
    }
    const std::function<void()> step = std::move(m_steps.front().run);
    m_steps.pop_front();
    step();
}

void TimedSteps::OnTerminationRequest()
{
    if (!m_running)
        return;
    m_terminated = true;
    Stop();
}

void TimedSteps::Finish()
{
    if (!m_running)
        return;
    m_running = false;
    emit finished();
}
