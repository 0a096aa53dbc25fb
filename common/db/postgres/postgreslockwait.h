#pragma once

#include <QString>

#include <chrono>

class QSqlError;

// PostgreSQL's side of the observed wait for a lock (SqliteBusyWait keeps its time and its observer): the
// server lets an observed connection wait kStep for each lock (lock_timeout) and then refuses the
// statement, which the connection tries again, inside a transaction from a savepoint so that a refused try
// costs the transaction nothing. Between the tries the window is painted and the wait may be given up.
namespace PostgresLockWait {

inline constexpr std::chrono::milliseconds kStep{50};
inline constexpr char kSavepoint[] = "lock_wait";

// The session setting of an observed connection, and the one that gives it back its plain statement time-out.
QString ObservedSetting();
QString PlainSetting();
// Whether the statement failed because a lock did not come within kStep.
bool IsLockTimeout(const QSqlError& error);
// Whether the server's statement time-out ended it.
bool IsStatementTimeout(const QSqlError& error);

// The program and address (columns 0 and 1) of the session whose open transaction holds more than a
// reader's lock on the catalog, the oldest first: whose unfinished work keeps a statement out. The server
// shows a session of another role only its program and role (no transaction start, no address), so only
// the locks say which session is in a transaction, and such a session is named by its program, or else
// its role.
inline constexpr char kHolderQuery[] =
    "SELECT COALESCE(NULLIF(a.application_name, ''), a.usename), host(a.client_addr) FROM pg_stat_activity a "
    "WHERE a.datname = current_database() AND a.pid <> pg_backend_pid() AND EXISTS (SELECT 1 FROM pg_locks l "
    "WHERE l.pid = a.pid AND l.granted AND l.locktype = 'relation' AND l.mode <> 'AccessShareLock') "
    "ORDER BY a.xact_start NULLS LAST, a.pid LIMIT 1";

}  // namespace PostgresLockWait
