#include "backgroundtasks.h"

BackgroundTasks& BackgroundTasks::Instance()
{
    static BackgroundTasks tasks;
    return tasks;
}

BackgroundTasks::~BackgroundTasks()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundTasks::Run(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Serve(); });
    }
    m_wake.notify_all();
}

void BackgroundTasks::Serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_stopping)
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        task = nullptr;  // what it holds goes on this thread, before the lock is taken again
        lock.lock();
    }
}
