/*
 * Passes PostgreSQL connections from a Unix socket in a temporary folder of its own to the
 * server's socket, all on one thread that polls a wake pipe, the listener and both ends of every
 * pair. Server bytes are held, split into whole messages and forwarded only up to the end of the
 * last complete reply cycle, so a cut can drop exactly the reply that reports a commit. The
 * constructor sets up the listener and pipe and then starts Run. The destructor writes to the pipe
 * to end Run, then closes the descriptors and removes the folder. Arm, the refusal flag and the
 * cut count are atomics shared with the test thread.
 */
#include "replycuttingproxy.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kReadyForQuery = 'Z';
constexpr char kCommandComplete = 'C';
constexpr char kAuthentication = 'R';  // may await the client's answer: passed on at once
constexpr char kIdle = 'I';
// A message takes 1 + length bytes: for example 'Z' with length 5 and body "I" is 6 bytes.
constexpr qsizetype kHeader = 5;  // type and 32-bit length (the length counts itself)

// Refuses a path whose encoded bytes leave no room for the terminating zero, which the memset
// supplies.
bool FillAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(bytes.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

// send may write only part of the bytes, so it loops; MSG_NOSIGNAL turns a closed peer into an
// error instead of SIGPIPE.
bool SendAll(int socket, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.constData() + sent, static_cast<std::size_t>(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// One client's connection and the server's, with the server's replies held until a reply cycle ends.
struct Pair {
    int client = -1;
    int server = -1;
    QByteArray held;          // server bytes not yet forwarded
    // Set by a CommandComplete of the armed kind; cleared by a ReadyForQuery reporting idle or
    // error.
    bool insertPending = false;  // an insert the server has not yet reported committed
};

void Close(Pair& pair)
{
    ::close(pair.client);
    ::close(pair.server);
    pair.client = pair.server = -1;
}

}  // namespace

ReplyCuttingProxy::ReplyCuttingProxy(const QString& serverFolder, int port)
{
    m_serverSocket = QDir(serverFolder).filePath(QStringLiteral(".s.PGSQL.%1").arg(port));
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/cutproxy-XXXXXX"));
    // Kept past this scope; the destructor removes it.
    folder.setAutoRemove(false);
    m_folder = folder.path();
    sockaddr_un address{};
    // On any failure m_listener stays -1, so IsValid is false and no thread runs.
    if (!folder.isValid() || !FillAddress(QDir(m_folder).filePath(QStringLiteral(".s.PGSQL.%1").arg(port)), address))
        return;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(listener);
        return;
    }
    m_listener = listener;
    // Started last, since Run reads m_listener and m_wake.
    m_thread = std::thread([this] { Run(); });
}

ReplyCuttingProxy::~ReplyCuttingProxy()
{
    if (m_thread.joinable()) {
        const char stop = 0;
        // The byte wakes poll on m_wake[0], which makes Run break out of its loop.
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    for (const int descriptor : {m_listener, m_wake[0], m_wake[1]})
        if (descriptor >= 0)
            ::close(descriptor);
    QDir(m_folder).removeRecursively();
}

void ReplyCuttingProxy::Run()
{
    std::vector<Pair> pairs;
    for (;;) {
        // Rebuilt each round: 0 is the pipe, 1 the listener, then 2+2i and 3+2i for pair i's
        // client and server.
        std::vector<pollfd> polls{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Pair& pair : pairs) {
            polls.push_back({pair.client, POLLIN, 0});
            polls.push_back({pair.server, POLLIN, 0});
        }
        if (::poll(polls.data(), polls.size(), -1) < 0)
            continue;
        if (polls[0].revents != 0)
            break;
        const std::size_t polled = pairs.size();  // a pair accepted now is looked at from the next round
        if (polls[1].revents & POLLIN) {
            Pair pair;
            pair.client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            sockaddr_un address{};
            pair.server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // A pair is kept only with both sockets, no refusal and a successful connect to the
            // server.
            if (pair.client >= 0 && pair.server >= 0 && !m_refusing && FillAddress(m_serverSocket, address) &&
                ::connect(pair.server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                pairs.push_back(pair);
            else
                Close(pair);
        }
        for (std::size_t i = 0; i < polled; ++i) {
            Pair& pair = pairs[i];
            const short fromClient = polls[2 + 2 * i].revents;
            const short fromServer = polls[3 + 2 * i].revents;
            char buffer[8192];
            bool open = true;
            if (fromClient != 0) {
                const ssize_t n = ::recv(pair.client, buffer, sizeof buffer, 0);
                const QByteArray request(buffer, n > 0 ? n : 0);
                // exchange(false) lets one Arm cut once across all connections; the COMMIT is
                // dropped and the pair closed.
                if (m_change == Change::kCommitRequest && request.contains("COMMIT") && m_armed.exchange(false)) {
                    ++m_cuts;
                    open = false;  // the server never hears of the commit
                } else {
                    open = n > 0 && SendAll(pair.server, request);
                }
            }
            if (open && fromServer != 0) {
                const ssize_t n = ::recv(pair.server, buffer, sizeof buffer, 0);
                open = n > 0;
                if (open)
                    pair.held.append(buffer, n);
                // Whole messages are looked at; the bytes go on at the end of each reply cycle.
                qsizetype at = 0;
                qsizetype cycleEnd = 0;
                while (open && pair.held.size() - at >= kHeader) {
                    // The length is big-endian after the type byte; an incomplete message waits
                    // for more bytes.
                    const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(pair.held.constData() + at + 1));
                    if (pair.held.size() - at < 1 + length)
                        break;
                    const char type = pair.held[at];
                    const QByteArray body = pair.held.mid(at + kHeader, length - 4);
                    const QByteArray changed = m_change == Change::kUpdate ? QByteArrayLiteral("UPDATE ")
                                                                           : QByteArrayLiteral("INSERT 0 1");
                    // "UPDATE 0" changed no row, so it arms nothing.
                    if (type == kCommandComplete && body.startsWith(changed) && !body.startsWith("UPDATE 0"))
                        pair.insertPending = true;
                    at += 1 + length;
                    // The server may wait for the client's answer here, so these bytes go on at
                    // once.
                    if (type == kAuthentication)
                        cycleEnd = at;
                    if (type != kReadyForQuery)
                        continue;
                    // An autocommit "INSERT 0 1" followed by 'Z' "I" is committed; inside a
                    // transaction the status is 'T', and the row stays pending until the COMMIT's
                    // idle reply.
                    const bool committed = body.startsWith(kIdle) && pair.insertPending;
                    if (body.startsWith(kIdle) || body.startsWith('E'))
                        pair.insertPending = false;
                    if (committed && m_change != Change::kCommitRequest && m_armed.exchange(false)) {
                        ++m_cuts;
                        open = false;  // the reply of the committed row never reaches the client
                        // The held bytes of this cycle are never sent.
                        break;
                    }
                    cycleEnd = at;
                }
                if (open && cycleEnd > 0) {
                    // Bytes after cycleEnd stay held for the next read.
                    open = SendAll(pair.client, pair.held.left(cycleEnd));
                    pair.held.remove(0, cycleEnd);
                }
            }
            if (!open)
                Close(pair);
        }
        // Pairs are erased only after the loop, so the poll indices match while it runs.
        std::erase_if(pairs, [](const Pair& pair) { return pair.client < 0; });
    }
    for (Pair& pair : pairs)
        Close(pair);
}
