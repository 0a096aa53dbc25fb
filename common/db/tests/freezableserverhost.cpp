/*
 * Relays TCP connections on a loopback port to the cluster's Unix-domain socket on one background
 * thread, and can stop passing bytes without closing anything. The constructor builds the socket
 * path, binds a loopback port the system picks, opens a non-blocking wake pipe and only then
 * starts Run. Freeze, Thaw and the destructor just set atomics and write a byte to the pipe, so
 * Run's poll returns and rereads them. Run alone owns the connection pairs and, after every pass,
 * copies the open client descriptors into m_clients under the mutex that UnansweredBytes reads
 * them under.
 */
#include "freezableserverhost.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Backlog handed to listen.
constexpr int kQueue = 16;
// Bytes moved per recv; Pass keeps a buffer of this size on the stack.
constexpr std::size_t kChunk = 16384;

// One relayed connection: the accepted TCP client and its Unix-socket connection to the server.
struct Pair {
    int client = -1;
    int server = -1;  // -1 while the connection waits for a thaw to reach the server, or once it closed
    bool waitingForThaw = false;
};

void Close(Pair& pair)
{
    ::close(pair.client);
    ::close(pair.server);
    pair.client = pair.server = -1;
}

// send may take only part of the bytes, so it loops until all are gone; MSG_NOSIGNAL turns writing
// to a closed peer into an error instead of SIGPIPE, and a result of 0 also counts as failure.
bool SendAll(int socket, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Passes what came on `from` to `to`: false when either side is closed.
bool Pass(int from, int to)
{
    char buffer[kChunk];
    const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
    // recv gives 0 on an orderly close and a negative value on error; both report the connection
    // as closed.
    return n > 0 && SendAll(to, buffer, static_cast<std::size_t>(n));
}

int ConnectToServer(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    // The path must leave room for the terminating NUL, which the zero-initialised address
    // supplies.
    if (static_cast<std::size_t>(bytes.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // When socket itself fails, server is already -1 and is returned as the failure.
    if (server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(server);
        return -1;
    }
    return server;
}

}  // namespace

FreezableServerHost::FreezableServerHost(const DbParameters& cluster) : m_parameters(cluster)
{
    // For a host of "/var/run/postgresql" and port 5432 this gives
    // "/var/run/postgresql/.s.PGSQL.5432".
    m_serverSocket = cluster.host + QStringLiteral("/.s.PGSQL.%1").arg(cluster.port);
    // On either skip no thread starts and Parameters still give the cluster's own host and port.
    if (!cluster.host.startsWith(u'/') || !QFileInfo::exists(m_serverSocket)) {
        m_skipReason = QStringLiteral("the cluster is not reached through a local socket folder");
        return;
    }
    // sin_port stays 0, so bind picks a free port, which getsockname reads back into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, kQueue) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (listener >= 0)
            ::close(listener);
        m_skipReason = QStringLiteral("no port to listen on");
        return;
    }
    m_listener = listener;
    // From here Parameters point clients at the relay instead of the cluster.
    m_parameters.host = QStringLiteral("127.0.0.1");
    m_parameters.port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

FreezableServerHost::~FreezableServerHost()
{
    // The thread runs only when the constructor got that far; m_stopping is set before Wake so the
    // woken Run sees it and leaves its loop.
    if (m_thread.joinable()) {
        m_stopping = true;
        Wake();
        m_thread.join();
    }
    // Closed only after the join, so Run never polls a descriptor closed under it; the pairs'
    // descriptors Run closes itself.
    for (const int descriptor : {m_listener, m_wake[0], m_wake[1]})
        if (descriptor >= 0)
            ::close(descriptor);
}

void FreezableServerHost::Freeze(std::chrono::seconds longest)
{
    // The deadline is stored before m_frozen, so once Run sees the freeze it reads this freeze's
    // deadline.
    m_thawAt = std::chrono::steady_clock::now() + longest;
    m_frozen = true;
    Wake();
}

void FreezableServerHost::Thaw()
{
    m_frozen = false;
    Wake();
}

// FIONREAD gives the bytes queued unread on each client socket; while frozen Run reads none, so
// they accumulate here. A client whose ioctl fails adds nothing.
long FreezableServerHost::UnansweredBytes() const
{
    std::lock_guard lock(m_clientsMutex);
    long bytes = 0;
    for (const int client : m_clients) {
        int waiting = 0;
        if (::ioctl(client, FIONREAD, &waiting) == 0)
            bytes += waiting;
    }
    return bytes;
}

void FreezableServerHost::Wake()
{
    const char byte = 0;
    // A failed write is ignored: a full pipe already holds bytes that wake poll.
    [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
}

void FreezableServerHost::Run()
{
    std::vector<Pair> pairs;
    while (!m_stopping) {
        // Frozen, the relay passes nothing: what comes meanwhile stays in the system's buffers, unanswered,
        // as on a host that went silent.
        if (m_frozen && std::chrono::steady_clock::now() >= m_thawAt.load())
            m_frozen = false;
        // One snapshot per pass, so the polls built and the count of pairs read below agree.
        const bool frozen = m_frozen;
        if (!frozen) {
            // The connections made while frozen reach the server now, with what they sent meanwhile.
            for (Pair& pair : pairs) {
                if (!pair.waitingForThaw)
                    continue;
                pair.waitingForThaw = false;
                // If the connect fails, server stays -1 and the pair is closed at the end of this
                // pass.
                pair.server = ConnectToServer(m_serverSocket);
            }
        }
        // Frozen, the relay still takes new connections (the system would complete them from its queue
        // anyway), so that what a client sends on one counts as unanswered; nothing passes to the server.
        std::vector<pollfd> polls{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        if (!frozen) {
            for (const Pair& pair : pairs) {
                polls.push_back({pair.client, POLLIN, 0});
                polls.push_back({pair.server, POLLIN, 0});
            }
        }
        int timeout = -1;  // working: until something comes
        if (frozen) {
            // Rounded up and held at 0 or more, so a deadline already past polls without blocking
            // and the check above thaws on the next pass.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_thawAt.load() - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        if (::poll(polls.data(), polls.size(), timeout) < 0)
            continue;
        // A wake restarts the pass to reread the state; other events seen now are left pending and
        // poll reports them again.
        if (polls[0].revents != 0) {
            char bytes[16];
            while (::read(m_wake[0], bytes, sizeof bytes) > 0) {
            }
            continue;
        }
        // Counted before accept may append, so it matches the pairs actually polled; frozen, none
        // were polled.
        const std::size_t polled = frozen ? 0 : pairs.size();
        if (polls[1].revents & POLLIN) {
            // Accepted while frozen, the pair waits for the thaw with no server connection.
            Pair pair{::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC), -1, frozen};
            if (pair.client >= 0 && !frozen)
                pair.server = ConnectToServer(m_serverSocket);
            // A failed accept or connect leaves a pair that is closed at once.
            if (pair.client >= 0 && (frozen || pair.server >= 0))
                pairs.push_back(pair);
            else
                Close(pair);
        }
        for (std::size_t i = 0; i < polled; ++i) {
            Pair& pair = pairs[i];
            bool open = true;
            // Any event, hang-up or error included, goes through Pass, whose recv then reports the
            // close.
            if (polls[2 + 2 * i].revents != 0)
                open = Pass(pair.client, pair.server);
            if (open && polls[3 + 2 * i].revents != 0)
                open = Pass(pair.server, pair.client);
            if (!open) {
                // The client's end is closed below, under the mutex that UnansweredBytes reads it under.
                ::close(pair.server);
                pair.server = -1;
            }
        }
        // Clients left without a server and not awaiting a thaw are closed and removed, and
        // m_clients is rebuilt, all under one lock, so UnansweredBytes only ever sees open
        // descriptors.
        std::lock_guard lock(m_clientsMutex);
        for (Pair& pair : pairs) {
            if (pair.server < 0 && pair.client >= 0 && !pair.waitingForThaw) {
                ::close(pair.client);
                pair.client = -1;
            }
        }
        std::erase_if(pairs, [](const Pair& pair) { return pair.client < 0; });
        m_clients.clear();
        for (const Pair& pair : pairs)
            m_clients.push_back(pair.client);
    }
    // On stop the list is emptied before the descriptors it held are closed.
    std::lock_guard lock(m_clientsMutex);
    m_clients.clear();
    for (Pair& pair : pairs)
        Close(pair);
}
