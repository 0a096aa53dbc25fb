// CDbConnection: a connection whose server went away, found and opened again.
#include "dbconnection.h"

#include "engineerrorcode.h"
#include "hostlookup.h"
#include "sqlitebusywait.h"
#include "terminationrequest.h"

#include <poll.h>

#include <chrono>
#include <functional>
#include <utility>

int CDbConnection::Reconnect() { return m_lost ? Reopen() : (IsOpen() ? kNoError : kDbConnectionFailed); }

bool CDbConnection::TakeReopened() { return std::exchange(m_reopened, false); }

int CDbConnection::Reopen()
{
    const auto started = std::chrono::steady_clock::now();
    if (started < m_nextReopen && m_setUpRefused)
        return kDbConnectionFailed;  // the refusal's reason stays the error
    m_setUpRefused = false;
    if (started < m_nextReopen) {
        m_lastError = LostText() + QStringLiteral("; the server did not answer, it is asked again in %1 s")
                                       .arg(std::chrono::ceil<std::chrono::seconds>(m_nextReopen - started).count());
        return kDbConnectionFailed;
    }
    m_reopening = true;
    QString why;
    // Close forgets the loss: it is set again below while the server is away.
    const int result = ServerAnswers(why) ? Open() : kDbConnectionFailed;
    m_reopening = false;
    if (result != kNoError) {
        m_lost = true;
        if (!why.isEmpty())
            m_lastError = why;
        m_lastError = LostText() + QStringLiteral("; opening it again failed: ") + m_lastError.trimmed();
        // A server that refuses at once costs nothing to ask again; one whose host kept the window waiting
        // is not asked by every statement after it.
        const auto ended = std::chrono::steady_clock::now();
        // While the program ends, the statements left fail at once rather than each waiting in turn.
        if (ended - started >= SqliteBusyWait::kMoment || TerminationRequest::IsRequested())
            m_nextReopen = ended + kReopenSpacing;
        return result;
    }
    m_nextReopen = {};
    m_reopening = true;
    const int setUp = OnReopened();
    m_reopening = false;
    if (setUp != kNoError) {
        const QString reason = m_lastError;
        Close();
        m_lost = true;
        m_lastError = reason;
        // A session set up and refused (another engine serves the catalog) is not opened again by every
        // statement in between: the next attempt waits a moment.
        m_nextReopen = std::chrono::steady_clock::now() + kRefusedReopenSpacing;
        m_setUpRefused = true;
        return kDbConnectionFailed;
    }
    m_reopened = true;
    return kNoError;
}

bool CDbConnection::ServerAnswers(QString& why)
{
    return AwaitedStep([&](const std::function<bool()>& keepWaiting) {
        return m_dialect->ServerAnswers(m_parameters, m_serverName, m_withCatalog, keepWaiting, why);
    });
}

bool CDbConnection::LookUpAddress(const QString& host, QString& address, QString& why, bool* gaveUp)
{
    if (!HostLookup::IsName(host)) {
        address = host;
        return true;
    }
    return AwaitedStep([&](const std::function<bool()>& keepWaiting) {
        return HostLookup::Resolve(host, keepWaiting, address, why, gaveUp);
    });
}

void CDbConnection::DropAsLost(const QString& reason)
{
    Close();
    m_lost = true;
    m_lostReason = reason;
    m_lastError = LostText();
}

QString CDbConnection::LostText() const
{
    return QStringLiteral("the connection to the database was lost (%1)")
        .arg(m_lostReason.isEmpty() ? QStringLiteral("the database server did not answer") : m_lostReason);
}

bool CDbConnection::ServerGone()
{
    // An SQLite catalog is a file of this computer: its connection never goes away.
    if (!m_open || m_reopening || m_dialect->Backend() == DbBackend::kSqlite)
        return false;
    const QString reason = m_lastError;
    const bool alive = RunOwnStatement(QStringLiteral("SELECT 1"));
    m_lastError = reason;
    return !alive;
}

bool CDbConnection::PeerClosed() const
{
    if (!m_open || m_socket < 0)
        return false;
    // The server's end of the line shut (its closing word may wait unread before it), or reset.
    pollfd socket{m_socket, POLLRDHUP, 0};
    return ::poll(&socket, 1, 0) > 0 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}
