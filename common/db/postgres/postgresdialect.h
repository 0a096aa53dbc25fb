#pragma once

#include "sqldialect.h"

#include <chrono>

// PostgreSQL: the catalog is a database of the server; text columns are citext, so that comparisons
// ignore case as on the original server.
class PostgresDialect : public SqlDialect {
public:
    DbBackend Backend() const override { return DbBackend::kPostgres; }
    QString DriverName() const override;
    void Configure(QSqlDatabase& database, const DbParameters& parameters, const QString& serverName,
                   bool withCatalog) const override;
    QStringList SessionStatements(bool withCatalog) const override;
    bool ServerAnswers(const DbParameters& parameters, const QString& serverName, bool withCatalog,
                       const std::function<bool()>& keepWaiting, QString& why) const override;
    int FindCatalog(CDbConnection& server, bool& found) const override;
    int CreateCatalog(CDbConnection& server) const override;
    QStringList CatalogSetup() const override;
    QString ColumnType(const QString& declaredType) const override;
    SqlStatement TablePresence(const QString& table) const override;
    SqlStatement ColumnPresence(const QString& table, const QString& column) const override;
    SqlStatement TableList() const override;
    QString BeginTransaction() const override;
    QString LockTableForWrite(const QString& table) const override;
    QString UtcSecondsNow() const override
    {
        return QStringLiteral("CAST(FLOOR(EXTRACT(EPOCH FROM clock_timestamp())) AS bigint)");
    }
    bool KeepsPreparedStatements() const override { return true; }
    bool AnswersOverSocket() const override { return true; }
    int AnswerSocket(const QSqlDatabase& database) const override;

    // No transaction of the suite leaves its session waiting for this program's next statement this long
    // (they wait for nothing but the database, and a statement that waits for a lock is no idle session):
    // a session that does is that of a program that stopped, and the server ends it with its locks. An
    // engine's claim is a lock of its session, held outside any transaction: an idle engine keeps it.
    static constexpr std::chrono::milliseconds kIdleInTransactionLimit{60000};
};
