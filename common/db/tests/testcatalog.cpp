/*
 * Gives each test a catalog of its own and runs raw SQL against it alongside the code under test.
 * Every statement goes through RunOn, which registers a uniquely named Qt connection, runs one
 * statement and removes the connection again, so no connection outlives a call. TestCatalog fills
 * its DbParameters in the constructor and, for PostgreSQL, drops the database in the destructor.
 * The free helpers copy a live SQLite file, age a claim heartbeat, name a backend and count rows
 * per table.
 */
#include "testcatalog.h"

#include "engineerrorcode.h"
#include "sqldatabase.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QCoreApplication>

#include <atomic>

namespace {

// Feeds both connection names and PostgreSQL database names; being atomic, two threads
// incrementing it never draw the same value.
std::atomic<int> g_counter{0};

// The pre-increment makes the first name TestCatalog-1, and each call yields a name no earlier
// call produced in this process.
QString NextConnectionName() { return QStringLiteral("TestCatalog-%1").arg(++g_counter); }

// Runs one statement on a short-lived connection; with `noWait` it fails at once on a lock another
// connection holds.
bool RunOn(const DbParameters& parameters, const QString& database, const QString& sql, bool noWait = false)
{
    const QString name = NextConnectionName();
    // Stays false when the connection cannot open, so callers cannot tell a failed connection from
    // a failed statement.
    bool ran = false;
    {
        // The connection and its query live in this inner block so that both are destroyed before
        // removeDatabase below. Removing a name whose connection object still exists leaves that
        // connection in use.
        QSqlDatabase connection;
        if (parameters.backend == DbBackend::kPostgres) {
            // For PostgreSQL, `database` chooses between the catalog and the server's maintenance
            // database.
            connection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            connection.setHostName(parameters.host);
            connection.setPort(parameters.port);
            connection.setUserName(parameters.user);
            connection.setDatabaseName(database);
        } else {
            // SQLite ignores `database` and opens parameters.file. A busy timeout of 15000 ms lets
            // an ordinary statement wait out another connection's lock, while 0 makes a locked
            // file fail the statement at once.
            connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            connection.setDatabaseName(parameters.file);
            connection.setConnectOptions(noWait ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=0")
                                                : QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        }
        if (connection.open()) {
            QSqlQuery query(connection);
            ran = query.exec(sql);
            query.finish();
            connection.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ran;
}

}  // namespace

bool BackUpSqliteCatalog(const QString& catalog, const QString& copy)
{
    // Only file is set, and RunOn opens SQLite whenever backend is not kPostgres, so this relies
    // on the default backend not being kPostgres.
    DbParameters parameters;
    parameters.file = catalog;
    // VACUUM INTO writes a fresh database from the live one. Single quotes in the path are doubled
    // for the SQL literal, e.g. it's.db becomes it''s.db.
    return RunOn(parameters, catalog, QStringLiteral("VACUUM INTO '%1'").arg(QString(copy).replace(u'\'', QStringLiteral("''"))));
}

TestCatalog::TestCatalog(DbBackend backend)
{
    m_parameters.backend = backend;
    if (backend == DbBackend::kSqlite) {
        // The file lies inside m_folder, so it goes away with the temporary folder when the object
        // is destroyed.
        m_parameters.file = m_folder.filePath(QStringLiteral("Data/Corvanti.sqlite"));
        return;
    }
    // Without SUITE_TEST_PGHOST the object still exists but carries a skip reason, and the
    // destructor then drops nothing.
    const QString host = qEnvironmentVariable("SUITE_TEST_PGHOST");
    if (host.isEmpty()) {
        m_skipReason = QStringLiteral("PostgreSQL not tested: SUITE_TEST_PGHOST is not set");
        return;
    }
    m_parameters.host = host;
    bool portOk = false;
    // A missing or non-numeric port falls back to kDefaultPostgresPort.
    const int port = qEnvironmentVariable("SUITE_TEST_PGPORT").toInt(&portOk);
    m_parameters.port = portOk ? port : kDefaultPostgresPort;
    m_parameters.user = qEnvironmentVariable("SUITE_TEST_PGUSER");
    // Process id, the shared counter and a random number below 1000000 keep names apart across
    // parallel processes and across objects in one process. For example, pid 4211, counter 3 and
    // 58217 give the suffix _4211_3_58217.
    m_parameters.database = QStringLiteral("corvanti_test_%1_%2_%3")
                                .arg(QCoreApplication::applicationPid())
                                .arg(++g_counter)
                                .arg(QRandomGenerator::global()->bounded(1000000));
}

TestCatalog::~TestCatalog()
{
    // The drop runs from the maintenance database, because a session cannot drop the database it
    // is connected to. FORCE ends sessions still connected to the catalog, and IF EXISTS covers a
    // test that never created it.
    if (m_parameters.backend == DbBackend::kPostgres && m_skipReason.isEmpty())
        RunOn(m_parameters, QStringLiteral("postgres"),
              QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_parameters.database));
}

bool TestCatalog::Execute(const QString& sql) const
{
    return RunOn(m_parameters, m_parameters.database, sql);
}

bool TestCatalog::ExecuteOnServer(const QString& sql) const
{
    return RunOn(m_parameters, QStringLiteral("postgres"), sql);
}

// On SQLite, BEGIN IMMEDIATE with a zero busy timeout succeeds only if the write lock is free at
// this instant. On PostgreSQL both checks must pass: NOWAIT makes the row-lock attempt fail at
// once, and the second query divides by zero exactly when another session of this catalog is idle
// in a transaction.
bool TestCatalog::NoTransactionHolds(const QString& table) const
{
    // SQLite: the write lock is the whole file's, and the connection ends the transaction it began as it
    // closes.
    if (m_parameters.backend == DbBackend::kSqlite)
        return RunOn(m_parameters, m_parameters.file, QStringLiteral("BEGIN IMMEDIATE"), true);
    // PostgreSQL: a failed statement gives its transaction's row locks back at once, yet the session stays
    // in the transaction until it is rolled back; the division fails while any session is.
    return RunOn(m_parameters, m_parameters.database, QStringLiteral("SELECT 1 FROM %1 FOR UPDATE NOWAIT").arg(table),
                 true) &&
           RunOn(m_parameters, m_parameters.database,
                 QStringLiteral("SELECT 1 / (CASE WHEN EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = "
                                "current_database() AND pid <> pg_backend_pid() AND state LIKE 'idle in transaction%') "
                                "THEN 0 ELSE 1 END)"));
}

// The count lives in a one-row table beside `table`, and the trigger fires before each row
// changes. In a fresh catalog the first write raises n to 1 and passes, and the second raises it
// to 2 and is refused. After a committed first write, n is already 1, so the next transaction's
// first write is refused.
bool TestCatalog::RefuseSecondWrite(const QString& table, const QString& operation) const
{
    const QString counter = table + QStringLiteral("_writes");
    const QString trigger = table + QStringLiteral("_refuse_second");
    if (!Execute(QStringLiteral("CREATE TABLE %1 (n integer)").arg(counter)) ||
        !Execute(QStringLiteral("INSERT INTO %1 (n) VALUES (0)").arg(counter)))
        return false;
    // RAISE(ABORT) backs out the statement's changes, the counter update included.
    if (m_parameters.backend == DbBackend::kSqlite)
        return Execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN UPDATE %4 SET n = n + 1; "
                                      "SELECT RAISE(ABORT, 'refused') WHERE (SELECT n FROM %4) >= 2; END")
                           .arg(trigger, operation, table, counter));
    // PostgreSQL needs a trigger function. It returns OLD for DELETE because NEW is null there,
    // and a BEFORE row trigger that returns null would silently skip the row.
    return Execute(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN UPDATE %2 SET n = n + 1; "
                                  "IF (SELECT n FROM %2) >= 2 THEN RAISE EXCEPTION 'refused'; END IF; "
                                  "RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END; END $$ LANGUAGE plpgsql")
                       .arg(trigger, counter)) &&
           Execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                       .arg(trigger, operation, table));
}

// Sets the heartbeat one second past kClaimFreshSeconds before the server's current time, e.g. 31
// seconds back if that constant were 30. Only catalog 1's row with a heartbeat changes, and the
// call returns true even when no row matched.
bool AgeEngineClaimHeartbeat(const DbParameters& parameters)
{
    return RunOn(parameters, parameters.database,
                 QStringLiteral("UPDATE EngineClaim SET Heartbeat = clock_timestamp() - interval '%1 seconds' "
                                "WHERE Catalog = 1 AND Heartbeat IS NOT NULL")
                     .arg(CSqlDatabase::kClaimFreshSeconds + 1));
}

QString BackendName(DbBackend backend)
{
    return backend == DbBackend::kPostgres ? QStringLiteral("Postgres") : QStringLiteral("Sqlite");
}

// Counts go through the same CSqlDatabase the code under test uses, so they see what it sees.
QMap<QString, int> CatalogRows(CSqlDatabase& database)
{
    QMap<QString, int> rows;
    QStringList tables;
    if (database.ListTables(tables) != kNoError)
        return rows;
    for (const QString& table : tables) {
        if (table.startsWith(QStringLiteral("sqlite_")))
            continue;  // SQLite's own
        QString text;
        double number = -1;
        const bool read = database.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Total FROM %1").arg(table)) == kNoError &&
                          database.GetFieldValue(QStringLiteral("Total"), text, number) == kNoError;
        // Runs whether or not the read succeeded, so one unreadable table does not leave a
        // recordset open for the next.
        database.CloseRecordset();
        // COUNT(*) arrives as a double and is truncated to int. Lower-casing makes maps from
        // SQLite and PostgreSQL comparable.
        rows.insert(table.toLower(), read ? static_cast<int>(number) : -1);
    }
    return rows;
}
