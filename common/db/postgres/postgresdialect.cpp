#include "postgresdialect.h"

#include "dbconnection.h"
#include "engineerrorcode.h"
#include "hostlookup.h"
#include "postgresconnectprobe.h"
#include "sqlname.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSysInfo>
#include <QVariant>

#include <libpq-fe.h>

namespace {

constexpr int kConnectTimeoutSeconds = 15;
// A statement waits no longer than SQLite waits for a busy catalog; a stuck lock then gives an error, not a hang.
constexpr int kStatementTimeoutMs = 15000;
// Both ends of a connection find a peer that is gone without waiting for TCP's retransmissions (a quarter
// of an hour) or the system's keepalive (two hours): keepalive probes once the line has been quiet a
// while, and a limit on how long sent data or probes may stay unanswered. The limit counts from the last
// packet received, so it is what a hiccup has to fit in: a wireless link that drops for up to about 12 s
// (whatever the moment it drops) keeps its connections, while a server that computes a long statement
// still acknowledges every probe.
// This workstation's side: a server gone is found within kUnacknowledgedLimitMs.
constexpr int kKeepaliveIdleSeconds = 5;
constexpr int kKeepaliveIntervalSeconds = 3;
constexpr int kKeepaliveCount = 5;
constexpr int kUnacknowledgedLimitMs = 20000;
// The server's side of the session: a workstation gone (its cable pulled, its network down) is found
// within kServerUnacknowledgedLimitMs of its last packet, and the session ends with every lock it held;
// it waits longer than the workstation does, so that the workstation gives up first and opens a new one.
constexpr int kServerKeepaliveIdleSeconds = 10;
constexpr int kServerKeepaliveIntervalSeconds = 5;
constexpr int kServerKeepaliveCount = 6;
constexpr int kServerUnacknowledgedLimitMs = 40000;
// The database every server has, used while the catalog itself may not exist yet.
constexpr char kMaintenanceDatabase[] = "postgres";

PostgresConnectProbe::Target TargetOf(const DbParameters& parameters, const QString& serverName, bool withCatalog)
{
    return {parameters.host.isEmpty() ? serverName : parameters.host, parameters.port, parameters.user,
            parameters.password, withCatalog ? parameters.database : QString::fromLatin1(kMaintenanceDatabase)};
}

// "<program> <computer>" in the printable ASCII the server keeps (63 bytes), with nothing that would need
// quoting in the connection's options.
QString SessionName()
{
    constexpr int kSessionNameLength = 63;
    QString name;
    const QString full = QCoreApplication::applicationName() + u' ' + QSysInfo::machineHostName();
    for (const QChar c : full)
        name += c.unicode() > 0x20 && c.unicode() < 0x7F && c != u'\'' && c != u'\\' && c != u';' ? c : QChar(u' ');
    return name.simplified().left(kSessionNameLength);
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
    // Who the session is, for whoever finds it holding what they wait for: the program and its computer.
    options += QStringLiteral(";application_name='%1'").arg(SessionName());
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
    // The driver gives libpq's connection as a plain pointer; the name its type is registered under differs
    // between Qt's versions (the struct's or the typedef's), so only its being a pointer is relied on.
    const QVariant handle = driver->handle();
    if (!handle.isValid() || !(handle.metaType().flags() & QMetaType::IsPointer) ||
        handle.metaType().sizeOf() != static_cast<qsizetype>(sizeof(PGconn*)))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

}  // namespace

int PostgresDialect::AnswerSocket(const QSqlDatabase& database) const
{
    PGconn* connection = Handle(database);
    return connection ? PQsocket(connection) : -1;
}

QStringList PostgresDialect::SessionStatements(bool) const
{
    // The server's notices ("already exists, skipping") are no news to anybody.
    return {QStringLiteral("SET client_min_messages = warning"),
            QStringLiteral("SET statement_timeout = %1").arg(kStatementTimeoutMs),
            QStringLiteral("SET tcp_keepalives_idle = %1").arg(kServerKeepaliveIdleSeconds),
            QStringLiteral("SET tcp_keepalives_interval = %1").arg(kServerKeepaliveIntervalSeconds),
            QStringLiteral("SET tcp_keepalives_count = %1").arg(kServerKeepaliveCount),
            QStringLiteral("SET tcp_user_timeout = %1").arg(kServerUnacknowledgedLimitMs),
            QStringLiteral("SET idle_in_transaction_session_timeout = %1").arg(kIdleInTransactionLimit.count())};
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
