#include "postgresdialect.h"

#include "dbconnection.h"
#include "engineerrorcode.h"
#include "hostlookup.h"
#include "postgresconnectprobe.h"
#include "sqlname.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

#include <sys/socket.h>

namespace {

constexpr int kConnectTimeoutSeconds = 15;
// A statement waits no longer than SQLite waits for a busy catalog; a stuck lock then gives an error, not a hang.
constexpr int kStatementTimeoutMs = 15000;
// A server whose host stops answering is found out by the system within seconds, not after TCP's
// retransmissions (a quarter of an hour): keepalive probes after a few idle seconds, and a limit on how long
// sent data may stay unacknowledged. A server that computes a long statement still acknowledges both.
constexpr int kKeepaliveIdleSeconds = 4;
constexpr int kKeepaliveIntervalSeconds = 2;
constexpr int kKeepaliveCount = 2;
constexpr int kUnacknowledgedLimitMs = 8000;
// The database every server has, used while the catalog itself may not exist yet.
constexpr char kMaintenanceDatabase[] = "postgres";

PostgresConnectProbe::Target TargetOf(const DbParameters& parameters, const QString& serverName, bool withCatalog)
{
    return {parameters.host.isEmpty() ? serverName : parameters.host, parameters.port, parameters.user,
            parameters.password, withCatalog ? parameters.database : QString::fromLatin1(kMaintenanceDatabase)};
}

}  // namespace

QString PostgresDialect::DriverName() const { return QStringLiteral("QPSQL"); }

void PostgresDialect::Configure(QSqlDatabase& database, const DbParameters& parameters, const QString& serverName,
                                bool withCatalog) const
{
    const PostgresConnectProbe::Target target = TargetOf(parameters, serverName, withCatalog);
    database.setHostName(target.host);
    database.setPort(target.port);
    database.setUserName(target.user);
    database.setPassword(target.password);
    database.setDatabaseName(target.database);
    QString options = QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=%2;keepalives_interval=%3;"
                                     "keepalives_count=%4;tcp_user_timeout=%5")
                          .arg(kConnectTimeoutSeconds)
                          .arg(kKeepaliveIdleSeconds)
                          .arg(kKeepaliveIntervalSeconds)
                          .arg(kKeepaliveCount)
                          .arg(kUnacknowledgedLimitMs);
    // The address the connection's probe found for the server's name just before: the driver's own look-up
    // would block the window's thread while the name server does not answer.
    if (HostLookup::IsName(target.host))
        if (const QString address = HostLookup::Remembered(target.host); !address.isEmpty())
            options += QStringLiteral(";hostaddr=") + address;
    database.setConnectOptions(options);
}

bool PostgresDialect::ServerAnswers(const DbParameters& parameters, const QString& serverName, bool withCatalog,
                                    const std::function<bool()>& keepWaiting, QString& why) const
{
    return PostgresConnectProbe::ServerAnswers(TargetOf(parameters, serverName, withCatalog), keepWaiting, why);
}

namespace {

PGconn* Handle(const QSqlDatabase& database)
{
    const QSqlDriver* driver = database.driver();
    if (!driver)
        return nullptr;
    // The driver names libpq's handle by its struct's own name (PGconn is a typedef of it).
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

}  // namespace

bool PostgresDialect::AnswerReady(const QSqlDatabase& database) const
{
    PGconn* connection = Handle(database);
    if (!connection || !PQisBusy(connection))
        return true;
    // What has come on the socket without being read yet; reading it never waits.
    return PQconsumeInput(connection) == 0 || !PQisBusy(connection);
}

void PostgresDialect::GiveUpAnswer(const QSqlDatabase& database) const
{
    // The library's wait on the socket wakes and finds it closed: the call fails as on a lost connection.
    if (PGconn* connection = Handle(database); connection && PQsocket(connection) >= 0)
        ::shutdown(PQsocket(connection), SHUT_RDWR);
}

QStringList PostgresDialect::SessionStatements(bool) const
{
    // The server's notices ("already exists, skipping") are no news to anybody.
    return {QStringLiteral("SET client_min_messages = warning"),
            QStringLiteral("SET statement_timeout = %1").arg(kStatementTimeoutMs)};
}

int PostgresDialect::FindCatalog(CDbConnection& server, bool& found) const
{
    found = false;
    if (server.OpenRecordset(QStringLiteral("SELECT datname FROM pg_database WHERE datname = lower(?)"),
                             {server.Parameters().database}) != kNoError)
        return kDbCatalogLookupFailed;
    found = !server.IsEof();
    server.CloseRecordset();
    return kNoError;
}

int PostgresDialect::CreateCatalog(CDbConnection& server) const
{
    const QString name = server.Parameters().database;
    if (!IsValidSqlName(name))
        return kDbCatalogCreationFailed;
    return server.OpenRecordset(QStringLiteral("CREATE DATABASE ") + name) == kNoError ? kNoError
                                                                                       : kDbCatalogCreationFailed;
}

QStringList PostgresDialect::CatalogSetup() const { return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")}; }

QString PostgresDialect::ColumnType(const QString& declaredType) const
{
    const QString type = declaredType.trimmed().toLower();
    if (type.endsWith(QStringLiteral("identity")))
        return QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    if (type == QStringLiteral("float"))
        return QStringLiteral("double precision");
    if (type == QStringLiteral("datetime"))
        return QStringLiteral("timestamp(0)");
    if (type.startsWith(QStringLiteral("varchar")))
        return QStringLiteral("citext");  // the width is kept by cutting values in code
    return declaredType.trimmed();
}

SqlStatement PostgresDialect::TablePresence(const QString& table) const
{
    // Unquoted names are folded to lower case by the server.
    return {QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                           "AND tablename = lower(?)"),
            {table}};
}

SqlStatement PostgresDialect::ColumnPresence(const QString& table, const QString& column) const
{
    return {QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
                           "AND table_name = lower(?) AND column_name = lower(?)"),
            {table, column}};
}

SqlStatement PostgresDialect::TableList() const
{
    return {QStringLiteral("SELECT tablename AS name FROM pg_tables WHERE schemaname = current_schema()"), {}};
}

QString PostgresDialect::BeginTransaction() const { return QStringLiteral("BEGIN"); }

QString PostgresDialect::LockTableForWrite(const QString& table) const
{
    // Conflicts with itself and with every write, not with readers.
    return QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table);
}
