#include "sqlitebusywait.h"
#include "sqlitehandle.h"

#include "busywaitobserver.h"

#include <sqlite3.h>

#include <thread>

SqliteBusyWait::SqliteBusyWait(BusyWaitObserver& observer) : m_observer(observer) {}

bool SqliteBusyWait::Install(const QSqlDatabase& database)
{
    sqlite3* handle = SqliteHandle(database);
    return handle && sqlite3_busy_handler(handle, &SqliteBusyWait::OnBusy, this) == SQLITE_OK;
}

void SqliteBusyWait::Uninstall(const QSqlDatabase& database)
{
    if (sqlite3* handle = SqliteHandle(database))
        sqlite3_busy_timeout(handle, static_cast<int>(kLimit.count()));
}

int SqliteBusyWait::OnBusy(void* self, int count) { return static_cast<SqliteBusyWait*>(self)->KeepWaiting(count) ? 1 : 0; }

bool SqliteBusyWait::KeepWaiting(int count)
{
    const auto now = std::chrono::steady_clock::now();
    // SQLite counts the calls of one wait from 0.
    if (count == 0)
        m_start = now;
    if (!Observe(now - m_start, kLimit))
        return false;
    std::this_thread::sleep_for(kStep);
    return true;
}

bool SqliteBusyWait::Observe(std::chrono::steady_clock::duration waited, std::chrono::milliseconds limit)
{
    if (waited >= limit)
        return false;
    if (waited < kMoment)
        return true;
    m_observing = true;
    // Told again when the cause changes within the wait (a lock's wait whose server then stops answering).
    const BusyWaitObserver::Wait wait = m_connecting ? BusyWaitObserver::Wait::kConnection
                                        : m_answer   ? BusyWaitObserver::Wait::kAnswer
                                                     : BusyWaitObserver::Wait::kLock;
    if (!m_told || wait != m_toldWait)
        m_observer.WaitIsFor(wait);
    m_told = true;
    m_toldWait = wait;
    const bool keep = m_observer.KeepWaiting();
    m_observing = false;
    return keep;
}

void SqliteBusyWait::StatementEnded()
{
    m_connecting = false;
    m_answer = false;
    if (!m_told)
        return;
    m_told = false;
    m_observer.WaitEnded();
}
