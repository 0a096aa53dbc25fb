/*
 * Gives a test its own socket folder that reaches the cluster. The constructor links the cluster's
 * PostgreSQL socket into a temporary folder and points the host there, or records a skip reason.
 * Silence replaces that link with a listening socket at the same path, and the destructor closes
 * it.
 */
#include "silentserveraddress.h"

#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// PostgreSQL names its socket after the port inside the host folder, so port 5432 gives
// /.s.PGSQL.5432 to append.
QString SocketName(int port) { return QStringLiteral("/.s.PGSQL.%1").arg(port); }

}  // namespace

SilentServerAddress::SilentServerAddress(const DbParameters& cluster) : m_parameters(cluster)
{
    const QString clusterSocket = cluster.host + SocketName(cluster.port);
    if (!cluster.host.startsWith(u'/') || !QFileInfo::exists(clusterSocket)) {
        m_skipReason = QStringLiteral("the cluster is not reached through a local socket folder");
        return;
    }
    if (!m_folder.isValid()) {
        m_skipReason = QStringLiteral("no temporary folder");
        return;
    }
    // The host changes only once the folder exists; the early returns leave the cluster's own
    // host.
    m_parameters.host = m_folder.path();
    m_socket = m_folder.path() + SocketName(cluster.port);
    if (!QFile::link(clusterSocket, m_socket))
        m_skipReason = QStringLiteral("the socket link was not made");
}

SilentServerAddress::~SilentServerAddress()
{
    if (m_listener >= 0)
        close(m_listener);
}

bool SilentServerAddress::Silence()
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_socket);
    // The zeroed address keeps room for sun_path's ending zero, and the link must go first or bind
    // finds the path taken.
    if (static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path) || !QFile::remove(m_socket))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
    // The system takes the connections into the queue; nobody ever accepts or answers them.
    constexpr int kQueue = 64;
    // A failed socket call leaves m_listener negative, so the destructor closes nothing.
    return m_listener >= 0 && bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
           listen(m_listener, kQueue) == 0;
}
