#include "testpostgrescluster.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr int kCommandTimeoutMs = 60000;
const QString kServerPrograms = QStringLiteral("/usr/lib/postgresql");

// The newest installed server's programs; empty when none is.
QString ServerBinaries()
{
    QStringList versions = QDir(kServerPrograms).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    for (auto version = versions.crbegin(); version != versions.crend(); ++version) {
        const QString bin = kServerPrograms + u'/' + *version + QStringLiteral("/bin");
        if (QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

}  // namespace

TestPostgresCluster::TestPostgresCluster()
{
    if (qEnvironmentVariable("SUITE_TEST_PGHOST").isEmpty()) {
        m_skipReason = QStringLiteral("PostgreSQL not tested: SUITE_TEST_PGHOST is not set");
        return;
    }
    // Where PostgreSQL is tested, a cluster that cannot be made fails the test at its Start: scripts/bootstrap
    // installs the server programs.
    m_binaries = ServerBinaries();
    if (m_binaries.isEmpty() || !m_folder.isValid()) {
        m_error = QStringLiteral("no PostgreSQL server programs under ") + kServerPrograms;
        return;
    }
    m_asPostgres = geteuid() == 0;
    if (m_asPostgres) {
        const passwd* owner = getpwnam("postgres");
        if (!owner || chown(QFile::encodeName(m_folder.path()).constData(), owner->pw_uid, owner->pw_gid) != 0) {
            m_error = QStringLiteral("the user postgres cannot own the cluster's folder");
            return;
        }
    }
    if (!Run({m_binaries + QStringLiteral("/initdb"), QStringLiteral("-D"), m_folder.filePath(QStringLiteral("data")),
              QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("postgres")})) {
        m_error = QStringLiteral("initdb failed: ") + m_error;
        return;
    }
    m_made = true;
}

TestPostgresCluster::~TestPostgresCluster()
{
    if (m_running)
        Run({m_binaries + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_folder.filePath(QStringLiteral("data")),
             QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
}

bool TestPostgresCluster::Run(const QStringList& command)
{
    QProcess process;
    QStringList arguments = command;
    QString program = arguments.takeFirst();
    if (m_asPostgres) {
        arguments = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + arguments;
        program = QStringLiteral("runuser");
    }
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(kCommandTimeoutMs);
    const bool done = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!done)
        m_error = QString::fromLocal8Bit(process.readAll()).trimmed();
    return done;
}

bool TestPostgresCluster::Start()
{
    if (!m_made)
        return false;  // m_error says why
    // Only a socket in its own folder: nothing of it is reachable from elsewhere.
    const QString options = QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off").arg(m_folder.path());
    m_running = Run({m_binaries + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_folder.filePath(QStringLiteral("data")),
                     QStringLiteral("-o"), options, QStringLiteral("-l"), m_folder.filePath(QStringLiteral("log")),
                     QStringLiteral("-w"), QStringLiteral("start")});
    return m_running;
}

bool TestPostgresCluster::Stop()
{
    const bool stopped = Run({m_binaries + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                              m_folder.filePath(QStringLiteral("data")), QStringLiteral("-m"), QStringLiteral("fast"),
                              QStringLiteral("-w"), QStringLiteral("stop")});
    m_running = m_running && !stopped;
    return stopped;
}

DatabaseSettings TestPostgresCluster::Settings(const QString& catalog) const
{
    DatabaseSettings settings;
    settings.backend = DatabaseSettings::Backend::PostgreSql;
    settings.host = m_folder.path();
    settings.user = QStringLiteral("postgres");
    settings.catalog = catalog;
    return settings;
}
