#include "terminationmessage.h"

#include "messagetarget.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The handler may only write a byte; the event loop reads it and posts the message.
int g_wakeUp[2] = {-1, -1};
// Written once a signal came and never read: its read end stays readable.
int g_requestedPipe[2] = {-1, -1};
std::atomic<bool> g_requested = false;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnTerminationSignal(int)
{
    g_requested = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wakeUp[0], &byte, 1);
    // Non-blocking: a full pipe is readable already.
    [[maybe_unused]] const ssize_t noted = ::write(g_requestedPipe[1], &byte, 1);
}

}  // namespace

TerminationMessage::TerminationMessage(MessageTarget& target, std::uint32_t message, std::uint64_t wParam)
    : m_target(target), m_message(message), m_wParam(wParam)
{
    if (g_wakeUp[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_wakeUp) != 0)
        return;
    if (::pipe2(g_requestedPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(g_wakeUp[0]);
        ::close(g_wakeUp[1]);
        g_wakeUp[0] = g_wakeUp[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_wakeUp[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationMessage::OnSignal);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

TerminationMessage::~TerminationMessage()
{
    if (!m_notifier)
        return;
    for (const int signal : kSignals)
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    ::close(g_wakeUp[0]);
    ::close(g_wakeUp[1]);
    g_wakeUp[0] = g_wakeUp[1] = -1;
    ::close(g_requestedPipe[0]);
    ::close(g_requestedPipe[1]);
    g_requestedPipe[0] = g_requestedPipe[1] = -1;
}

bool TerminationMessage::IsRequested() { return g_requested; }

int TerminationMessage::RequestedDescriptor() { return g_requestedPipe[0]; }

void TerminationMessage::Pause(std::chrono::milliseconds time)
{
    const int descriptor = g_requestedPipe[0];
    if (descriptor < 0) {
        std::this_thread::sleep_for(time);
        return;
    }
    pollfd requested{descriptor, POLLIN, 0};
    ::poll(&requested, 1, static_cast<int>(time.count()));
}

void TerminationMessage::OnSignal()
{
    char bytes[16];
    [[maybe_unused]] const ssize_t read = ::read(g_wakeUp[1], bytes, sizeof bytes);
    m_target.Post(m_message, m_wParam, 0);
}
