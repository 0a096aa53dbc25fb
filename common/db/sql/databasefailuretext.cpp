#include "databasefailuretext.h"

#include "dbconnection.h"
#include "failurecause.h"
#include "stringtable.h"

#include <initializer_list>

namespace {
constexpr unsigned kServerAnswersString = 19300;
constexpr unsigned kCheckCredentialsString = 19301;
constexpr unsigned kCheckServerString = 19302;
constexpr unsigned kServerSilentString = 19310;
constexpr unsigned kWaitForServerString = 19311;
constexpr unsigned kServerSilentNoReasonString = 19317;
constexpr unsigned kHeldByString = 19318;
constexpr unsigned kWaitForHolderString = 19319;
constexpr unsigned kCatalogFileHeldString = 19322;

bool Names(const QString& reason, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (reason.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// libpq's and the connection's own words for a server that cannot be reached or went away.
bool ServerAway(const QString& reason)
{
    return Names(reason, {"could not connect", "connection refused", "server closed the connection", "no connection",
                          "terminating connection", "timeout expired", "could not translate host name",
                          "is the server running", "connection to server", "lost"});
}

// SQLite's words for a catalog another connection holds locked past the busy time-out.
bool Busy(const QString& reason) { return Names(reason, {"database is locked", "database table is locked", "busy"}); }

// SQLite's words for a catalog it cannot write or open.
bool NotWritable(const QString& reason)
{
    return reason.isEmpty() ||
           Names(reason, {"readonly", "read-only", "unable to open", "cannot write", "permission denied", "disk i/o"});
}

}  // namespace

QString DatabaseFailureText(const QString& lastError)
{
    const QString reason = lastError.simplified();
    if (reason.isEmpty())
        return {};
    // libpq's "password authentication failed" and "no password supplied" alike: the credentials are wrong.
    const bool credentials = reason.contains(QStringLiteral("password"), Qt::CaseInsensitive);
    return LoadResString(kServerAnswersString).arg(reason) + u'\n' +
           LoadResString(credentials ? kCheckCredentialsString : kCheckServerString);
}

QString DatabaseFailureCause(const CDbConnection& connection)
{
    if (!connection.RefusalText().isEmpty())
        return connection.RefusalText();
    const QString reason = connection.LastError().simplified();
    if (connection.Dialect().Backend() == DbBackend::kSqlite) {
        // A lock that did not come in time is no lost connection: the file is there, another program holds it.
        if (Busy(reason))
            return LoadResString(kCatalogFileHeldString);
        return NotWritable(reason) ? FileFailureCause(connection.Parameters().file) : QString();
    }
    if (const QString holder = connection.LockHolder(); !holder.isEmpty())
        return LoadResString(kHeldByString).arg(holder) + u'\n' + LoadResString(kWaitForHolderString);
    if (connection.IsConnectionLost() || ServerAway(reason))
        return (reason.isEmpty() ? LoadResString(kServerSilentNoReasonString)
                                 : LoadResString(kServerSilentString).arg(reason)) +
               u'\n' + LoadResString(kWaitForServerString);
    if (reason.contains(QStringLiteral("password"), Qt::CaseInsensitive))
        return DatabaseFailureText(reason);
    return {};
}

QString SaveFailureCause(const CDbConnection& connection, const QString& folder)
{
    const QString cause = FolderFailureCause(folder);
    return cause.isEmpty() ? DatabaseFailureCause(connection) : cause;
}
