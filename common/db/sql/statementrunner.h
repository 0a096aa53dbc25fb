#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread of a connection's own that makes the database library's blocking calls on behalf of the
// connection's thread, so that this thread can wait for the server's answer a step at a time (a window is
// painted meanwhile, the wait may be given up). One call at a time; the connection's thread hands a call
// over and is the only one that touches what it uses until the call has ended.
class StatementRunner {
public:
    StatementRunner();
    ~StatementRunner();  // the call under way ends first (a connection gives it up before)
    StatementRunner(const StatementRunner&) = delete;
    StatementRunner& operator=(const StatementRunner&) = delete;

    // Starts `call` on the runner's thread; the previous call has ended.
    void Start(std::function<void()> call);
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
