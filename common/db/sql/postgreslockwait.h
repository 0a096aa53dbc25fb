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

}  // namespace PostgresLockWait
