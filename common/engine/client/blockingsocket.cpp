/*
 * Wraps a Linux IPv4 socket descriptor in blocking calls that throw CBlockingSocketException on
 * failure and can be woken from another thread. Each I/O method first calls WaitFor, which polls
 * the socket together with a per-socket eventfd that Interrupt writes to and with m_abortFd;
 * readiness of either of those ends the wait with an EINTR exception. The wake eventfd is created
 * in Open alongside the handle and closed in Close, both under m_wakeMutex, so Interrupt never
 * writes to it after Close. With a wait observer set, waits are cut into slices and the observer
 * decides, after half a second, whether to keep waiting.
 */
#include "blockingsocket.h"

#include <algorithm>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;

// A wait longer than this is told to the socket's observer, then every slice.
constexpr auto kWaitMoment = std::chrono::milliseconds(500);
constexpr int kObserverSliceMs = 50;

// Tells the observer that the wait it was told of has ended, however the wait ends.
class ObservedWait {
public:
    // m_observer may be null. KeepWaiting is called only when WaitFor has an observer, and the
    // destructor calls WaitEnded only after KeepWaiting ran.
    explicit ObservedWait(BusyWaitObserver* observer) : m_observer(observer) {}
    ~ObservedWait()
    {
        if (m_told)
            m_observer->WaitEnded();
    }
    ObservedWait(const ObservedWait&) = delete;
    ObservedWait& operator=(const ObservedWait&) = delete;

    bool KeepWaiting()
    {
        // Set before the call, so WaitEnded still follows even if KeepWaiting throws.
        m_told = true;
        return m_observer->KeepWaiting();
    }

private:
    BusyWaitObserver* m_observer;
    bool m_told = false;
};

int TimeoutMs(int seconds)
{
    // Converts to poll's milliseconds, with any negative value meaning no limit: 3 gives 3000, and
    // -1 gives -1.
    return seconds < 0 ? -1 : seconds * 1000;
}

// Milliseconds left until the deadline, never negative.
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

Clock::time_point DeadlineAfter(int seconds)
{
    // Negative seconds give a deadline of now. Callers pass -1 to WaitFor in that case, so the
    // deadline goes unused.
    return Clock::now() + std::chrono::seconds(seconds < 0 ? 0 : seconds);
}

[[noreturn]] void ThrowErrno(const char* operation)
{
    // errno is read when the exception is built, so nothing may run between the failing call and
    // this.
    throw CBlockingSocketException(operation, errno);
}

}  // namespace

CBlockingSocket::~CBlockingSocket()
{
    // Close errors are swallowed, since a destructor must not throw.
    CloseSilently();
}

void CBlockingSocket::Open(int handle, const char* operation)
{
    // Being non-blocking, Interrupt's write never blocks. If the eventfd cannot be made, the new
    // handle is closed here, because the object does not hold it yet.
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        const int error = errno;
        ::close(handle);
        throw CBlockingSocketException(operation, error);
    }
    // Handle and wake descriptor are published together under the mutex that Interrupt takes.
    std::lock_guard lock(m_wakeMutex);
    m_handle = handle;
    m_wakeFd = wakeFd;
}

void CBlockingSocket::Create(int type)
{
    // Any earlier socket is closed first, so one object can be created again and again.
    CloseSilently();
    const int handle = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (handle < 0)
        ThrowErrno("Create");
    Open(handle, "Create");
}

void CBlockingSocket::Bind(const sockaddr_in& address)
{
    int type = 0;
    socklen_t typeSize = sizeof type;
    // SO_REUSEADDR is set only on stream sockets, letting a listener rebind a port still in
    // TIME_WAIT. A failure to set it is ignored.
    if (::getsockopt(m_handle, SOL_SOCKET, SO_TYPE, &type, &typeSize) == 0 && type == kStream) {
        const int on = 1;
        ::setsockopt(m_handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    if (::bind(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ThrowErrno("Bind");
}

void CBlockingSocket::Listen()
{
    if (::listen(m_handle, kListenBacklog) != 0)
        ThrowErrno("Listen");
}

bool CBlockingSocket::Accept(CBlockingSocket& connected, sockaddr_in* peer)
{
    // The target is closed even when no connection is accepted.
    connected.CloseSilently();
    try {
        // poll waits without limit here, so only a connection, an error or a wake-up ends it.
        WaitFor(POLLIN, -1, "Accept");
    } catch (const CBlockingSocketException& failure) {
        if (failure.IsInterrupted())
            return false;
        throw;
    }
    sockaddr_in address{};
    socklen_t addressSize = sizeof address;
    const int handle = ::accept4(m_handle, reinterpret_cast<sockaddr*>(&address), &addressSize, SOCK_CLOEXEC);
    if (handle < 0) {
        if (errno == EINTR)
            return false;
        ThrowErrno("Accept");
    }
    // If Open throws, it has already closed the accepted handle, and peer is left unchanged.
    connected.Open(handle, "Accept");
    if (peer)
        *peer = address;
    return true;
}

void CBlockingSocket::Close()
{
    if (m_handle < 0)
        return;
    // The handle is taken and cleared under the lock but closed outside it. Even if that close
    // fails, both descriptors are already -1.
    int handle = -1;
    {
        std::lock_guard lock(m_wakeMutex);
        handle = m_handle;
        m_handle = -1;
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
    if (::close(handle) != 0)
        ThrowErrno("Close");
}

void CBlockingSocket::CloseSilently() noexcept
{
    try {
        Close();
    } catch (const CBlockingSocketException&) {
    }
}

void CBlockingSocket::Connect(const sockaddr_in& address)
{
    if (::connect(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ThrowErrno("Connect");
}

bool CBlockingSocket::WaitFor(short events, int timeoutMs, const char* operation) const
{
    // A closed socket fails as EBADF rather than polling a negative descriptor, which poll would
    // skip, leaving only the wake-up descriptors to wait on.
    if (m_handle < 0)
        throw CBlockingSocketException(operation, EBADF);
    const Clock::time_point start = Clock::now();
    // For a negative timeout the deadline equals start but is never consulted, since wait stays
    // -1.
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    ObservedWait observed(m_waitObserver);
    for (;;) {
        int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
        // With an observer the wait is cut into slices: up to the moment, then short ones between its calls.
        if (m_waitObserver) {
            const int untilMoment = RemainingMs(start + kWaitMoment);
            // For example, 200 ms after start untilMoment is 300, so poll waits at most 300 ms.
            // Past 500 ms each poll waits 50 ms, or less if the deadline is nearer.
            const int slice = untilMoment > 0 ? untilMoment : kObserverSliceMs;
            if (wait < 0 || wait > slice)
                wait = slice;
        }
        // poll skips the entries of a negative descriptor.
        pollfd fds[3] = {{m_handle, events, 0}, {m_wakeFd, POLLIN, 0}, {m_abortFd, POLLIN, 0}};
        const int ready = ::poll(fds, 3, wait);
        // On EINTR from a signal, the loop recomputes the remaining time rather than starting the
        // full timeout again.
        if (ready < 0 && errno != EINTR)
            ThrowErrno(operation);
        // Wake-ups are checked before socket readiness, so an interrupt wins even when data is
        // also ready.
        if (ready > 0 && (fds[1].revents != 0 || fds[2].revents != 0))
            throw CBlockingSocketException(operation, EINTR);
        if (ready > 0)
            return true;  // errors and hang-ups show as readiness: the following call reports them
        if (ready == 0) {
            // Without an observer, a zero return is the time-out itself. With one it may only be a
            // slice, so the real deadline is checked.
            if (!m_waitObserver || (timeoutMs >= 0 && RemainingMs(deadline) == 0))
                return false;
            // The observer is first asked once the wait has lasted 500 ms, then after every later
            // slice.
            if (Clock::now() - start >= kWaitMoment && !observed.KeepWaiting())
                return false;  // given up: as on the time-out
        }
        // A signal, not a stop request, or a slice: wait on for what is left.
    }
}

std::size_t CBlockingSocket::SendOnce(const void* data, std::size_t length, const char* operation) const
{
    for (;;) {
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE exception instead of SIGPIPE.
        // The count may be less than length.
        const ssize_t sent = ::send(m_handle, data, length, MSG_NOSIGNAL);
        if (sent >= 0)
            return static_cast<std::size_t>(sent);
        if (errno != EINTR)
            ThrowErrno(operation);
    }
}

std::size_t CBlockingSocket::Send(const void* data, std::size_t length, int seconds)
{
    if (!WaitFor(POLLOUT, TimeoutMs(seconds), "Send"))
        throw CBlockingSocketException("Send timeout", 0);
    // A single wait and a single send, so a partial count is returned to the caller, unlike in
    // SendFull.
    return SendOnce(data, length, "Send");
}

void CBlockingSocket::SendFull(const void* data, std::size_t length, int seconds)
{
    // One deadline covers the whole loop, so each WaitFor gets only what is left. A time-out after
    // some bytes went out throws without reporting how many were sent.
    const Clock::time_point deadline = DeadlineAfter(seconds);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    // The do-while sends at least once, so a zero length still waits for writability and calls
    // send once.
    do {
        if (!WaitFor(POLLOUT, seconds < 0 ? -1 : RemainingMs(deadline), "Send"))
            throw CBlockingSocketException("Send timeout", 0);
        done += SendOnce(bytes + done, length - done, "Send");
    } while (done < length);
}

std::size_t CBlockingSocket::Receive(void* buffer, std::size_t size, int seconds)
{
    if (!WaitFor(POLLIN, TimeoutMs(seconds), "Receive"))
        throw CBlockingSocketException("Receive timeout", 0);
    for (;;) {
        // Returns 0 when the peer has closed. A single recv may return fewer than size bytes.
        const ssize_t received = ::recv(m_handle, buffer, size, 0);
        if (received >= 0)
            return static_cast<std::size_t>(received);
        if (errno != EINTR)
            ThrowErrno("Receive");
    }
}

std::size_t CBlockingSocket::ReceiveFull(void* buffer, std::size_t size, int seconds)
{
    const Clock::time_point deadline = DeadlineAfter(seconds);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // Only a time-out before the first byte throws. A later one returns what arrived, e.g. 4
        // of 8 bytes.
        if (!WaitFor(POLLIN, seconds < 0 ? -1 : RemainingMs(deadline), "Receive")) {
            if (done == 0)
                throw CBlockingSocketException("Receive timeout", 0);
            break;  // cut short: the caller sees the shorter count
        }
        const ssize_t received = ::recv(m_handle, bytes + done, size - done, 0);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno("Receive");
        }
        if (received == 0)
            break;  // the peer has closed
        done += static_cast<std::size_t>(received);
    }
    return done;
}

std::size_t CBlockingSocket::ReceiveDatagram(void* buffer, std::size_t size, sockaddr_in* from, bool* truncated)
{
    return ReceiveDatagram(buffer, size, kNoTimeout, from, truncated);
}

std::size_t CBlockingSocket::ReceiveDatagram(void* buffer, std::size_t size, int seconds, sockaddr_in* from,
                                             bool* truncated)
{
    if (!WaitFor(POLLIN, TimeoutMs(seconds), "ReceiveDatagram"))
        throw CBlockingSocketException("Receive timeout", 0);
    sockaddr_in address{};
    socklen_t addressSize = sizeof address;
    for (;;) {
        // MSG_TRUNC: the datagram's whole length is returned even where the buffer held only its start.
        const ssize_t received =
            ::recvfrom(m_handle, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&address), &addressSize);
        if (received >= 0) {
            if (from)
                *from = address;
            const auto length = static_cast<std::size_t>(received);
            if (truncated)
                *truncated = length > size;
            // For example, a 1500-byte datagram read into a 512-byte buffer returns 512 and sets
            // truncated. The rest of that datagram is discarded by the kernel.
            return std::min(length, size);
        }
        if (errno != EINTR)
            ThrowErrno("ReceiveDatagram");
    }
}

std::size_t CBlockingSocket::SendDatagram(const void* data, std::size_t length, const sockaddr_in& to, int seconds)
{
    if (!WaitFor(POLLOUT, TimeoutMs(seconds), "SendDatagram"))
        throw CBlockingSocketException("Send timeout", 0);
    for (;;) {
        const ssize_t sent =
            ::sendto(m_handle, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (sent >= 0)
            return static_cast<std::size_t>(sent);
        if (errno != EINTR)
            ThrowErrno("SendDatagram");
    }
}

void CBlockingSocket::EnableBroadcast()
{
    const int on = 1;
    // Required before SendDatagram to a broadcast address, which the kernel otherwise refuses.
    if (::setsockopt(m_handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        ThrowErrno("SetSockOpt");
}

sockaddr_in CBlockingSocket::GetSockAddr() const
{
    sockaddr_in address{};
    socklen_t addressSize = sizeof address;
    if (::getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0)
        ThrowErrno("GetSockName");
    return address;
}

sockaddr_in CBlockingSocket::GetPeerAddr() const
{
    sockaddr_in address{};
    socklen_t addressSize = sizeof address;
    if (::getpeername(m_handle, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0)
        ThrowErrno("GetPeerName");
    return address;
}

void CBlockingSocket::Interrupt()
{
    // Once Close has run, m_wakeFd is -1 and this does nothing. Nothing here reads the counter
    // back, so the eventfd stays readable, and every later WaitFor throws EINTR until the socket
    // is closed or created again.
    std::lock_guard lock(m_wakeMutex);
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        // The result is ignored, because a non-blocking eventfd write fails only when the counter
        // is already at its limit, and it is then readable anyway.
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
}
