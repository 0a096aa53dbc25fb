#include "terminationrequest.h"

#include <QSocketNotifier>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How often a pause looks at the flag: short enough that an ending program does not seem to hang.
constexpr auto kPauseSlice = std::chrono::milliseconds(20);

std::atomic<bool> g_requested = false;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
// The handler only sets the flag and writes a byte; the event loop reads the byte.
int g_pipe[2] = {-1, -1};
// Written once a signal came and never read: its read end stays readable for blocking waits to watch.
int g_requestedPipe[2] = {-1, -1};
TerminationRequest* g_watcher = nullptr;

void OnTerminationSignal(int)
{
    g_requested = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    // Non-blocking: a full pipe is readable already.
    [[maybe_unused]] const ssize_t noted = ::write(g_requestedPipe[1], &byte, 1);
}

void ClosePair(int (&pair)[2])
{
    for (int& end : pair) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

}  // namespace

TerminationRequest::TerminationRequest()
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    if (::pipe2(g_requestedPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ClosePair(g_pipe);
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationRequest::OnSignal);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
    g_watcher = this;
}

TerminationRequest::~TerminationRequest()
{
    if (!m_notifier)
        return;
    g_watcher = nullptr;
    for (const int signal : kSignals)
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    ClosePair(g_pipe);
    ClosePair(g_requestedPipe);
}

bool TerminationRequest::IsRequested() { return g_requested; }

TerminationRequest* TerminationRequest::Watcher() { return g_watcher; }

int TerminationRequest::RequestedDescriptor() { return g_requestedPipe[0]; }

bool TerminationRequest::Pause(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!IsRequested()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        // The descriptor wakes the wait as the signal comes; without it the flag is looked at in slices.
        if (const int descriptor = g_requestedPipe[0]; descriptor >= 0) {
            pollfd requested{descriptor, POLLIN, 0};
            ::poll(&requested, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(kPauseSlice, left));
        }
    }
    return false;
}

void TerminationRequest::OnSignal()
{
    char bytes[16];
    [[maybe_unused]] const ssize_t read = ::read(g_pipe[1], bytes, sizeof bytes);
    emit requested();
}
