#pragma once

#include "dbparameters.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

class CSqlDatabase;

// A catalog of its own for one test, so that tests run in parallel: a file in a temporary folder
// (SQLite), or a uniquely named database of the cluster named by SUITE_TEST_PGHOST, SUITE_TEST_PGPORT and
// SUITE_TEST_PGUSER (PostgreSQL), dropped when the object goes. The catalog itself is created by the code
// under test.
class TestCatalog {
public:
    explicit TestCatalog(DbBackend backend);
    ~TestCatalog();
    TestCatalog(const TestCatalog&) = delete;
    TestCatalog& operator=(const TestCatalog&) = delete;

    // Empty when the backend can be tested here; otherwise why not.
    QString SkipReason() const { return m_skipReason; }
    const DbParameters& Parameters() const { return m_parameters; }

    // Runs statements on the catalog outside the code under test (set-up of old tables, checks).
    bool Execute(const QString& sql) const;
    // The same on the server's maintenance database (PostgreSQL), for statements about the catalog itself.
    bool ExecuteOnServer(const QString& sql) const;
    // True when no other connection is inside a transaction that holds the table: another connection may
    // write each of its rows at once, without waiting. On SQLite the catalog's write lock is free; on
    // PostgreSQL no row of the table is locked and no other session of the catalog is idle in a transaction
    // (a failed one included, which the server's idle limit would end under the user).
    bool NoTransactionHolds(const QString& table) const;
    // From now on the catalog refuses the second row of the table that `operation` ("UPDATE" or "DELETE")
    // touches, having written the first: a transaction that writes several rows fails while holding one.
    // The count goes back with a transaction rolled back.
    bool RefuseSecondWrite(const QString& table, const QString& operation) const;

private:
    DbParameters m_parameters;
    QTemporaryDir m_folder;
    QString m_skipReason;
};

// A copy of an SQLite catalog in use, as a backup takes it: with what is still in its write-ahead log, not
// the file's bytes alone. `copy` must not exist. True when it was written.
bool BackUpSqliteCatalog(const QString& catalog, const QString& copy);

// Sets the heartbeat of the engine that a PostgreSQL catalog's claim row names back past the time it keeps
// the catalog (CSqlDatabase::kClaimFreshSeconds), as when that engine stopped writing it that long ago: the
// next program to take the claim finds it stale. True when the row was written.
bool AgeEngineClaimHeartbeat(const DbParameters& parameters);

// The name of a backend for test names: "Sqlite" or "Postgres".
QString BackendName(DbBackend backend);

// Every table of the catalog (in lower case, as PostgreSQL folds them) with its number of rows, -1 for a
// table that cannot be read; empty when the tables cannot be listed.
QMap<QString, int> CatalogRows(CSqlDatabase& database);
