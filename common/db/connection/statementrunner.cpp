#include "statementrunner.h"

#include <utility>

StatementRunner::StatementRunner() : m_thread([this] { Run(); }) {}

StatementRunner::~StatementRunner()
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_running; });
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool StatementRunner::Start(std::function<void()> call)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return false;
        m_call = std::move(call);
        m_running = true;
    }
    m_changed.notify_all();
    return true;
}

bool StatementRunner::Run(const std::function<void()>& call)
{
    if (OnItsThread()) {
        call();
        return true;
    }
    if (!Start(call))
        return false;
    WaitEnded();
    return true;
}

bool StatementRunner::WaitEnded(std::chrono::milliseconds step)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, step, [this] { return !m_running; });
}

void StatementRunner::WaitEnded()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_running; });
}

void StatementRunner::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || (m_running && m_call); });
        if (m_stopping)
            return;
        std::function<void()> call = std::exchange(m_call, nullptr);
        lock.unlock();
        call();
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}
