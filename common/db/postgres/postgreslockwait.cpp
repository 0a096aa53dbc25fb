#include "postgreslockwait.h"

#include <QSqlError>

namespace PostgresLockWait {
namespace {

// SQLSTATE lock_not_available: the lock did not come within lock_timeout.
constexpr char kLockNotAvailable[] = "55P03";
// SQLSTATE query_canceled: also what statement_timeout gives.
constexpr char kQueryCanceled[] = "57014";

}  // namespace

QString ObservedSetting() { return QStringLiteral("SET lock_timeout = %1").arg(kStep.count()); }

QString PlainSetting() { return QStringLiteral("SET lock_timeout = 0"); }

bool IsLockTimeout(const QSqlError& error) { return error.nativeErrorCode() == QLatin1String(kLockNotAvailable); }

bool IsStatementTimeout(const QSqlError& error) { return error.nativeErrorCode() == QLatin1String(kQueryCanceled); }

}  // namespace PostgresLockWait
