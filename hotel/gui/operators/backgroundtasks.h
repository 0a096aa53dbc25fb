#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs tasks one after another on a thread of its own, for work whose asker may be gone before it ends
// (a dialog cancelled meanwhile): the asker never waits for it. One per process; its end (the program's)
// waits for the task under way and drops those not begun.
class BackgroundTasks {
public:
    static BackgroundTasks& Instance();

    BackgroundTasks() = default;
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    void Run(std::function<void()> task);

private:
    void Serve();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};
