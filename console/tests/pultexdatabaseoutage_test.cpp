// The console serving a PostgreSQL catalog whose server stops while it runs: a call placed and ended on
// Simulvex meanwhile leaves the engine running and telling why, and once the server is back the engine is
// connected again and the call, still in the PBX's log, is stored, and on the console's list once. Ended in order, the engine leaves its
// claim's row nobody's, so that a workstation of another computer may serve the catalog at once.
#include "catalogcount.h"
#include "consolesuite.h"
#include "sqldatabase.h"
#include "testpostgrescluster.h"
#include "waitfor.h"

#include <gtest/gtest.h>

namespace {

// Two ticks of the link check (10 s) and the time to act on them.
constexpr int kWithinMs = 30000;
const QString kNumber = QStringLiteral("0612345678");

TEST(PultexDatabaseOutageTest, ACallEndedWhileTheDatabaseIsAwayIsStoredOnceItIsBackAndTheEngineRunsThroughout)
{
    TestPostgresCluster cluster;
    if (!cluster.SkipReason().isEmpty())
        GTEST_SKIP() << cluster.SkipReason().toStdString();
    ASSERT_TRUE(cluster.Start()) << cluster.Error().toStdString();
    const DatabaseSettings settings = cluster.Settings(QStringLiteral("corvanti"));
    ConsoleSuite suite;
    ASSERT_TRUE(suite.IsValid());
    const QString failure = suite.StartInSimulation({QStringLiteral("set extensions 3"), QStringLiteral("set lines 2")},
                                                    settings);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    ASSERT_TRUE(cluster.Stop()) << cluster.Error().toStdString();
    ASSERT_TRUE(suite.PlaceCall(1, 0, kNumber, 30));
    const QString lost = suite.WaitForLine(QStringLiteral("database connection lost"), kWithinMs);
    EXPECT_FALSE(lost.isEmpty()) << suite.Lines().join(u'\n').toStdString();
    EXPECT_TRUE(suite.IsConsoleRunning());

    ASSERT_TRUE(cluster.Start()) << cluster.Error().toStdString();
    EXPECT_FALSE(suite.WaitForLine(QStringLiteral("database connection back"), kWithinMs).isEmpty())
        << suite.Lines().join(u'\n').toStdString();
    CSqlDatabase database(suite.CatalogParameters(settings));
    ASSERT_EQ(database.Connect(QString()), kNoError) << database.LastError().toStdString();
    const QString stored = QStringLiteral("SELECT COUNT(*) AS Total FROM LogCalls WHERE NumeroChiamato = ?");
    EXPECT_TRUE(WaitFor([&] { return CatalogCount(database, stored, {kNumber}) == 1; }, kWithinMs))
        << CatalogCount(database, stored, {kNumber});
    // The console's list holds the call once, whether the console or the PBX's copy of it put it there.
    const QString listed = QStringLiteral("SELECT COUNT(*) AS Total FROM LogCallsSwNew WHERE IndiceDerivato=1 AND "
                                          "IndiceEsterna=2");
    EXPECT_TRUE(WaitFor([&] { return CatalogCount(database, listed) == 1; }, kWithinMs)) << CatalogCount(database, listed);
    EXPECT_TRUE(suite.IsConsoleRunning());
    EXPECT_EQ(suite.StopConsole(), 0);
    EXPECT_EQ(CatalogCount(database, listed), 1);
    const QString claimed = QStringLiteral("SELECT COUNT(*) AS Total FROM EngineClaim WHERE Heartbeat IS NOT NULL");
    EXPECT_EQ(CatalogCount(database, claimed), 0) << "the ended engine's heartbeat keeps others out for 60 s";
    database.Close();
}

}  // namespace
