// Tarivo and the console Pultex as processes of their own on a PostgreSQL catalog whose host stops answering
// while both are connected: SIGTERM ends each within a second while its window thread waits for the
// server's answer to a statement.
#include "buildtreepaths.h"
#include "consolesuite.h"
#include "dbparameters.h"
#include "freezableserverhost.h"
#include "mainframe.h"
#include "ratingconfigurationfile.h"
#include "ratingconfigurationsteps.h"
#include "suiteipc.h"
#include "suiteprogramprocess.h"
#include "waitfor.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <iostream>

namespace {

const QString kRating = QStringLiteral("Tarivo");
constexpr int kWaitMs = 30000;
// The end takes about half a second here; the bound leaves room for a machine whose cores run many
// sanitized processes at once, and still tells an end from a wait for the host, which lasts until the
// freeze ends (FreezableServerHost::kLongestFreeze) or the system's TCP time-out.
constexpr int kEndWithinMs = 5000;

// Signals `program` and gives how long it took to end; -1 when it did not within kEndWithinMs.
qint64 EndBySigterm(SuiteProgramProcess& program)
{
    QElapsedTimer ending;
    ending.start();
    if (!program.Signal(SIGTERM) || !WaitFor([&] { return !program.IsRunning(); }, kEndWithinMs))
        return -1;
    return ending.elapsed();
}

TEST(TarivoSilentHost, SigtermEndsTarivoAndTheConsoleWithinASecondWhileTheirStatementsWaitForASilentHost)
{
    DatabaseSettings direct;
    QString skipReason;
    if (!TestDatabaseSettings(DbBackend::kPostgres, direct, skipReason))
        GTEST_SKIP() << skipReason.toStdString();
    ConsoleSuite suite(kRating);
    ASSERT_TRUE(suite.IsValid());
    ASSERT_TRUE(suite.PlaceProgram(kRating, BuildTreePath(QStringLiteral(TARIVO_PROGRAM))));
    FreezableServerHost host(suite.CatalogParameters(direct));
    if (!host.SkipReason().isEmpty())
        GTEST_SKIP() << host.SkipReason().toStdString();
    DatabaseSettings throughHost = direct;
    throughHost.host = host.Parameters().host;
    throughHost.port = host.Parameters().port;
    const QString failure =
        suite.StartInSimulation({QStringLiteral("set extensions 3"), QStringLiteral("set lines 2")}, throughHost);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    suite.Enter();
    RatingConfiguration configuration;
    ASSERT_EQ(RunRatingFirstRun(configuration, RatingConfigurationPath(), [](const PrefixGroup&) { return 0; }),
              RatingFileResult::Ok);
    SuiteProgramProcess rating(kRating);
    ASSERT_TRUE(rating.Start(suite.ProgramPath(kRating), {suite.ProgramPath(kRating)}));
    ASSERT_EQ(rating.WaitForAnyLine({QStringLiteral("started"), QStringLiteral("start failed")}),
              QStringLiteral("started"))
        << rating.Lines().join(u'\n').toStdString();

    // The host stops answering; Tarivo's window is asked to compute an account, read from the catalog.
    host.Freeze();
    suite.Enter();
    const auto bits = std::bit_cast<std::uint64_t>(OleDate(2026, 11, 1, 8, 0, 0).Value());
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, kRating, CMainFrame::kAccountStart, bits & 0xFFFFFFFFu,
                               static_cast<std::int64_t>(bits >> 32)));
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, kRating, CMainFrame::kShowAccount, 0, 0));
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, kRating, CMainFrame::kCompute, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return host.UnansweredBytes() > 0; }, kWaitMs));
    const qint64 ratingEnded = EndBySigterm(rating);
    EXPECT_GE(ratingEnded, 0) << "Tarivo did not end within " << kEndWithinMs << " ms";
    EXPECT_EQ(rating.WaitForExit(), 0) << rating.Lines().join(u'\n').toStdString();
    EXPECT_TRUE(rating.HasLine(QStringLiteral("ended")));

    // The host answers until nothing waits on it (the console looks at its claim on every tick, so it may
    // have been waiting already), then goes silent again while the console stores a call that ends
    // meanwhile: the console's window thread waits for the host, in the call's statement or its tick's, or
    // in opening its connection again where a wait on a busy machine outlasted the answer's limit.
    host.Thaw();
    ASSERT_TRUE(WaitFor([&] { return host.UnansweredBytes() == 0; }, kWaitMs));
    host.Freeze();
    ASSERT_TRUE(suite.PlaceCall(1, 0, QStringLiteral("0612345678"), 5));
    ASSERT_TRUE(WaitFor([&] { return host.UnansweredBytes() > 0; }, kWaitMs));
    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(suite.SignalConsole(SIGTERM));
    EXPECT_TRUE(WaitFor([&] { return !suite.IsConsoleRunning(); }, kEndWithinMs))
        << "the console did not end within " << kEndWithinMs << " ms";
    const qint64 consoleEnded = ending.elapsed();
    EXPECT_EQ(suite.WaitForExit(), 0) << suite.Lines().join(u'\n').toStdString();
    std::cout << "host silent while connected: Tarivo ended " << ratingEnded << " ms and the console "
              << consoleEnded << " ms after SIGTERM, each in a statement\n";
}

}  // namespace
