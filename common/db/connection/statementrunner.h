#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread of a connection's own that makes every call of the database library on behalf of the
// connection's thread (the library's connection is used from the thread that made it, this one), so that
// the connection's thread can wait for the server's answer a step at a time (a window is painted
// meanwhile, the wait may be given up). One call at a time; the connection's thread hands a call over and
// is the only one that touches what it uses until the call has ended.
class StatementRunner {
public:
    StatementRunner();
    ~StatementRunner();  // the call under way ends first (a connection gives it up before)
    StatementRunner(const StatementRunner&) = delete;
    StatementRunner& operator=(const StatementRunner&) = delete;

    // Starts `call` on the runner's thread; false (nothing started) while a call is under way.
    bool Start(std::function<void()> call);
    // Makes `call` on the runner's thread and waits for it, however long; made directly when asked from
    // that thread. False (nothing made) while another call is under way.
    bool Run(const std::function<void()>& call);
    bool OnItsThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    // Waits up to `step` for the call to end: true when it has.
    bool WaitEnded(std::chrono::milliseconds step);
    // Waits for the call to end, however long.
    void WaitEnded();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_call;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};
