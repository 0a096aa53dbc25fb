/*
 * Works the probe out in three steps: a name is first resolved through HostLookup, the address is
 * then turned into an IPv4 or IPv6 socket address, and a non-blocking connect is started and
 * polled a step at a time. The polling ends when the connection is accepted, when it is refused or
 * fails, or when the deadline or the caller's `keepWaiting` stops it. Socket closes the descriptor
 * on every one of these returns.
 */
#include "enginerequestprobe.h"

#include "hostlookup.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace EngineRequestProbe {
namespace {

// The descriptor is closed however the attempt ends.
class Socket {
public:
    explicit Socket(int descriptor) : m_descriptor(descriptor) {}
    ~Socket()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

}  // namespace

bool Answers(const QString& computer, std::uint16_t port, const std::function<bool()>& keepWaiting, QString& why,
             std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // One predicate serves the lookup and the connection alike, so a slow name resolution uses up
    // the same `limit` and the connection gets only what is left of it.
    const auto waiting = [&] { return std::chrono::steady_clock::now() < deadline && keepWaiting(); };
    // A literal address skips the lookup and is used as given.
    QString address = computer;
    if (HostLookup::IsName(computer) && !HostLookup::Resolve(computer, waiting, address, why))
        return false;
    const QHostAddress host(address);
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        auto ipv4 = reinterpret_cast<sockaddr_in*>(&storage);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(port);
        ipv4->sin_addr.s_addr = htonl(host.toIPv4Address());
        length = sizeof(sockaddr_in);
    } else if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        auto ipv6 = reinterpret_cast<sockaddr_in6*>(&storage);
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        std::memcpy(&ipv6->sin6_addr, bytes.c, sizeof(bytes.c));
        length = sizeof(sockaddr_in6);
    } else {
        why = QStringLiteral("no address for %1").arg(computer);
        return false;
    }
    const Socket socket(::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.Descriptor() < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // A connection that completes at once needs no waiting.
    if (::connect(socket.Descriptor(), reinterpret_cast<const sockaddr*>(&storage), length) == 0)
        return true;
    if (errno != EINPROGRESS) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    for (;;) {
        pollfd descriptor{socket.Descriptor(), POLLOUT, 0};
        // Each poll waits at most kStep (20 ms), so with kLimit at 1500 ms `keepWaiting` is asked
        // about 75 times before the deadline ends the wait.
        const int ready = ::poll(&descriptor, 1, static_cast<int>(kStep.count()));
        if (ready < 0 && errno != EINTR) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (ready > 0) {
            int error = 0;
            socklen_t size = sizeof(error);
            // Once the socket is writable, SO_ERROR holds the outcome of the connect: 0 when it
            // was accepted, or the error (a refusal, for example) when it failed.
            if (::getsockopt(socket.Descriptor(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
            if (error == 0)
                return true;
            why = QString::fromLocal8Bit(std::strerror(error));
            return false;
        }
        // Reached after a step without an answer, or after a poll interrupted by a signal, which
        // is simply retried.
        if (!waiting()) {
            why = QStringLiteral("no answer");
            return false;
        }
    }
}

}  // namespace EngineRequestProbe
