// CDbConnection: the waits for the server's answer, with the busy-wait observer told, and their give-up
// (the observer's Cancel, the answer limit, a request to end the program).
#include "dbconnection.h"

#include "postgreslockwait.h"
#include "sqlitebusywait.h"
#include "statementrunner.h"
#include "terminationrequest.h"

#include <sys/socket.h>

#include <chrono>
#include <functional>

namespace {

// How often a thread that waits for the server's answer looks at the observer and at a request to end.
constexpr std::chrono::milliseconds kAnswerStep{20};

// Whether the program was asked to end at least kEndingGrace ago, as first seen by this wait (`seen`).
bool EndingGracePassed(std::chrono::steady_clock::time_point& seen)
{
    if (!TerminationRequest::IsRequested())
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (seen == std::chrono::steady_clock::time_point{})
        seen = now;
    return now - seen >= CDbConnection::kEndingGrace;
}

}  // namespace

bool CDbConnection::Awaited(const std::function<bool()>& call)
{
    if (!m_onRunner || m_runner->OnItsThread())
        return call();
    bool result = false;
    if (!m_open) {
        // Nothing of the server's is awaited (the connection is being opened or closed).
        return OnRunner([&] { result = call(); }) && result;
    }
    if (!m_runner->Start([&] { result = call(); }))
        return false;
    const auto started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point endingSeen{};
    for (;;) {
        if (m_runner->WaitEnded(kAnswerStep))
            return result;
        if (EndingGracePassed(endingSeen))
            break;
        const auto waited = std::chrono::steady_clock::now() - started;
        if (m_busyWait ? !m_busyWait->KeepAwaitingAnswer(waited, kAnswerLimit) : waited >= kAnswerLimit)
            break;
    }
    // Given up: the call wakes with the connection closed under it. The session is gone; the connection is
    // opened again by a later statement, under the notice while the server does not answer.
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
    m_runner->WaitEnded();
    // An ending program does not try a host that just went silent again: its later statements fail at once.
    if (endingSeen != std::chrono::steady_clock::time_point{})
        m_nextReopen = std::chrono::steady_clock::now() + kReopenSpacing;
    m_abandoned = true;
    m_lost = true;
    m_lostReason = QStringLiteral("the database server did not answer");
    m_lastError = LostText();
    return false;
}

bool CDbConnection::AwaitedStep(const std::function<bool(const std::function<bool()>&)>& wait)
{
    // The window's wait notice is told of it as of a wait for a lock: the windows are painted meanwhile,
    // and Cancel gives the attempt up. Without one the attempt lasts the connect time-out at most.
    std::function<bool()> keepWaiting;
    const auto deadline = std::chrono::steady_clock::now() + SqliteBusyWait::kLimit;
    std::chrono::steady_clock::time_point endingSeen{};
    if (m_busyWait) {
        m_busyWait->ConnectionStarted();
        keepWaiting = [this, &endingSeen] { return !EndingGracePassed(endingSeen) && m_busyWait->KeepTrying(); };
    } else {
        keepWaiting = [deadline, &endingSeen] {
            return !EndingGracePassed(endingSeen) && std::chrono::steady_clock::now() < deadline;
        };
    }
    const bool answered = wait(keepWaiting);
    EndBusyWait();
    return answered;
}

void CDbConnection::SetBusyWaitObserver(BusyWaitObserver* observer)
{
    if (IsInBusyWait())
        return;  // the observer is being asked right now
    if (m_open && m_busyWait && !observer) {
        if (m_dialect->Backend() == DbBackend::kSqlite)
            SqliteBusyWait::Uninstall(Database());
        else
            RunOwnStatement(PostgresLockWait::PlainSetting());
    }
    m_busyWait = observer ? std::make_unique<SqliteBusyWait>(*observer) : nullptr;
    InstallBusyWait();
}

void CDbConnection::InstallBusyWait()
{
    if (!m_open || !m_busyWait)
        return;
    if (m_dialect->Backend() == DbBackend::kSqlite)
        m_busyWait->Install(Database());
    else
        RunOwnStatement(PostgresLockWait::ObservedSetting());
}

bool CDbConnection::IsInBusyWait() const { return m_busyWait && m_busyWait->IsObserving(); }

void CDbConnection::EndBusyWait()
{
    if (m_busyWait)
        m_busyWait->StatementEnded();
}
