// The operator console that the settings ask to start with the console, after a start that did not
// complete: it comes as soon as the engine can serve it, whether a PBX beside another stays down, an update
// check is due that day, or the database answered only after the start (a refusing server coming up, a
// silent host answering again).
#include "consolesuite.h"
#include "enginesettingsfile.h"
#include "freezableserverhost.h"
#include "installationsettings.h"
#include "oledate.h"
#include "registrykey.h"
#include "simulvexprocess.h"
#include "testpostgrescluster.h"
#include "waitfor.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

// Two ticks of the link check (10 s): the link check's count, which the console once waited for, is six.
constexpr int kWithinMs = 20000;

// The suite tree: Fonivra stands in as a script that leaves a marker, and the settings ask for it.
bool PrepareOwedConsole(ConsoleSuite& suite, const QString& marker, bool updateDue)
{
    suite.Enter();
    EngineSettings settings(OleDate::Now());
    settings.updateIntervalDays = updateDue ? 0 : EngineSettings::kCheckNever;
    settings.startOperatorConsole = 1;
    return suite.InstallScript(QStringLiteral("Fonivra"), QStringLiteral("echo \"$@\" > '%1'").arg(marker)) &&
           SaveEngineSettings(settings, suite.ProgramFolder() + QStringLiteral("PxCnf.ers")) == 1;
}

struct PbxCase {
    const char* name;
    bool updateDue;
};

class OwedConsoleBesideADownPbx : public ::testing::TestWithParam<PbxCase> {};

// Two PBXs, the second's device missing: the start did not complete, yet the engine serves the first PBX.
TEST_P(OwedConsoleBesideADownPbx, TheConsoleComesWithoutWaitingForEveryPbx)
{
    ConsoleSuite suite;
    ASSERT_TRUE(suite.IsValid());
    SimulvexProcess pbx;
    ASSERT_TRUE(pbx.Start(suite.Folder())) << pbx.Error().toStdString();
    ASSERT_TRUE(suite.WriteInstallation(InstallationSettings::kModeServer, 0, 0));
    ASSERT_TRUE(suite.WriteRegistry());
    ASSERT_TRUE(suite.CreateCatalog({QStringLiteral("CENTRALE"), QStringLiteral("CENTRALE2")}));  // COM1, COM2
    const QString marker = suite.Folder() + QStringLiteral("operator-console-started");
    ASSERT_TRUE(PrepareOwedConsole(suite, marker, GetParam().updateDue));
    const RegistryKey ports(QStringLiteral("SerialPorts"));
    ASSERT_TRUE(ports.WriteString(QStringLiteral("COM1"), PublishedSerialPath(kSimulatorSerialPort)));
    ASSERT_TRUE(ports.WriteString(QStringLiteral("COM2"), suite.Folder() + QStringLiteral("no-such-device")));
    ASSERT_TRUE(suite.StartConsole());
    const QString end = suite.WaitForStartEnd();
    ASSERT_TRUE(end.startsWith(QLatin1String("window shown: "))) << suite.Lines().join(u'\n').toStdString();

    EXPECT_TRUE(WaitFor([&] { return QFileInfo(marker).size() > 0; }, kWithinMs))
        << suite.Lines().join(u'\n').toStdString();
    EXPECT_EQ(suite.StopConsole(), 0);
}

INSTANTIATE_TEST_SUITE_P(Starts, OwedConsoleBesideADownPbx,
                         ::testing::Values(PbxCase{"NoCheckDue", false}, PbxCase{"UpdateCheckDue", true}),
                         [](const ::testing::TestParamInfo<PbxCase>& info) { return info.param.name; });

struct DatabaseCase {
    const char* name;
    bool silentHost;  // the host takes connections and answers nothing; else the server is not running
};

class OwedConsoleAfterTheDatabase : public ::testing::TestWithParam<DatabaseCase> {};

// The catalog's server does not answer the start; once it does, the engine starts again and the console
// comes within seconds, not at the link check's count a minute on.
TEST_P(OwedConsoleAfterTheDatabase, TheConsoleComesSoonAfterTheServerAnswers)
{
    TestPostgresCluster cluster;
    if (!cluster.SkipReason().isEmpty())
        GTEST_SKIP() << cluster.SkipReason().toStdString();
    ASSERT_TRUE(cluster.Start()) << cluster.Error().toStdString();
    DatabaseSettings settings = cluster.Settings(QStringLiteral("corvanti"));
    ConsoleSuite suite;
    ASSERT_TRUE(suite.IsValid());
    std::unique_ptr<FreezableServerHost> host;
    if (GetParam().silentHost) {
        host = std::make_unique<FreezableServerHost>(suite.CatalogParameters(settings));
        if (!host->SkipReason().isEmpty())
            GTEST_SKIP() << host->SkipReason().toStdString();
        settings.host = host->Parameters().host;
        settings.port = host->Parameters().port;
    }
    SimulvexProcess pbx;
    ASSERT_TRUE(pbx.Start(suite.Folder())) << pbx.Error().toStdString();
    ASSERT_TRUE(suite.WriteInstallation(InstallationSettings::kModeServer, 0, 0, settings));
    ASSERT_TRUE(suite.WriteRegistry());
    ASSERT_TRUE(suite.CreateCatalog({QStringLiteral("CENTRALE")}, settings));  // on COM1
    const QString marker = suite.Folder() + QStringLiteral("operator-console-started");
    ASSERT_TRUE(PrepareOwedConsole(suite, marker, false));
    ASSERT_TRUE(RegistryKey(QStringLiteral("SerialPorts"))
                    .WriteString(QStringLiteral("COM1"), PublishedSerialPath(kSimulatorSerialPort)));
    if (host) {
        // The start tries the host more than once, each try with its own time-out: the host stays silent
        // until the test thaws it, however long the start takes on a loaded machine.
        host->Freeze(std::chrono::minutes(3));
    } else {
        ASSERT_TRUE(cluster.Stop()) << cluster.Error().toStdString();
    }
    ASSERT_TRUE(suite.StartConsole());
    const QString end = suite.WaitForStartEnd();
    ASSERT_TRUE(end.startsWith(QLatin1String("window shown: the start was not complete")))
        << suite.Lines().join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(marker));

    QElapsedTimer answered;
    if (host) {
        host->Thaw();
    } else {
        ASSERT_TRUE(cluster.Start()) << cluster.Error().toStdString();
    }
    answered.start();
    const bool came = WaitFor([&] { return QFileInfo(marker).size() > 0; }, kWithinMs);
    std::cout << GetParam().name << ": the operator console came " << answered.elapsed()
              << " ms after the database answered" << (came ? "" : " (it did not come)") << "\n";
    EXPECT_TRUE(came) << suite.Lines().join(u'\n').toStdString();
    EXPECT_EQ(suite.StopConsole(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, OwedConsoleAfterTheDatabase,
                         ::testing::Values(DatabaseCase{"RefusingServerComesUp", false},
                                           DatabaseCase{"SilentHostAnswers", true}),
                         [](const ::testing::TestParamInfo<DatabaseCase>& info) { return info.param.name; });

}  // namespace
