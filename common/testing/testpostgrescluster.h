#pragma once

#include "databasesettings.h"

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL cluster of one test's own, on a Unix socket in a temporary folder, that the test stops and
// starts again (the shared cluster of SUITE_TEST_PGHOST serves the other tests meanwhile). Made only
// where PostgreSQL is tested (SUITE_TEST_PGHOST set); there a cluster that cannot be made (no server
// programs installed) fails its Start, naming why. The server runs as the user "postgres" when the test
// runs as root, as PostgreSQL refuses root.
class TestPostgresCluster {
public:
    TestPostgresCluster();
    ~TestPostgresCluster();
    TestPostgresCluster(const TestPostgresCluster&) = delete;
    TestPostgresCluster& operator=(const TestPostgresCluster&) = delete;

    // Empty where PostgreSQL is tested; otherwise why not (the test is then skipped).
    QString SkipReason() const { return m_skipReason; }
    bool Start();  // waits until it serves
    bool Stop();   // fast shutdown: sessions are ended, as at a server's restart
    // A catalog of this cluster for the installation store.
    DatabaseSettings Settings(const QString& catalog) const;
    QString Error() const { return m_error; }

private:
    bool Run(const QStringList& command);

    QTemporaryDir m_folder;
    QString m_binaries;
    QString m_skipReason;
    QString m_error;
    bool m_asPostgres = false;
    bool m_made = false;
    bool m_running = false;
};
