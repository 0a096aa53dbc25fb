// Calls that end while the console runs on Simulvex, on each database: every answered call, incoming
// too, is stored within seconds of its end and its extension's log in the PBX emptied meanwhile, so that a
// log of two calls never fills over many calls; the next start's download stores none of them again, and
// none is lost when Simulvex is then killed with its log.
#include "catalogcount.h"
#include "consolesuite.h"
#include "findwindow.h"
#include "sqldatabase.h"
#include "suiteprogramprocess.h"
#include "waitfor.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

namespace {

constexpr int kWaitMs = 20000;
// "Within seconds of its end": the longest a call may wait to be stored.
constexpr int kStoredWithinMs = 5000;
constexpr int kExtensions = 3;
constexpr int kCapacity = 2;  // calls each extension's log holds in Simulvex
constexpr int kCalls = 12;    // six times what a log holds
constexpr int kCallSeconds = 20;
const QString kStoredCalls = QStringLiteral("SELECT COUNT(*) AS Total FROM LogCalls WHERE NumeroChiamato LIKE '0655%'");
const QString kStoredIncoming = kStoredCalls + QStringLiteral(" AND Uscente = 0");
const QString kDistinctCalls =
    QStringLiteral("SELECT COUNT(DISTINCT NumeroChiamato) AS Total FROM LogCalls WHERE NumeroChiamato LIKE '0655%'");

class PultexLiveCallsTest : public ::testing::TestWithParam<DbBackend> {
protected:
    QStringList SimulvexConfiguration() const
    {
        return {QStringLiteral("set extensions %1").arg(kExtensions), QStringLiteral("set lines 2"),
                QStringLiteral("calllog capacity %1").arg(kCapacity)};
    }

    bool Command(const QString& line) { return m_simulvex.SimulvexCommand(line).startsWith(QLatin1String("OK")); }

    int LoggedCount(int extension)
    {
        const QString reply = m_simulvex.SimulvexCommand(QStringLiteral("calllog count %1").arg(extension));
        return reply.startsWith(QLatin1String("OK ")) ? reply.section(u' ', 1).toInt() : -1;
    }

    // Call k: answered on extension 1 + k % 2 (every third an outgoing one on extension 0), kCallSeconds
    // long by the PBX's clock, a minute after the one before, to a number of its own.
    bool MakeCall(int k, const QDateTime& base)
    {
        const QDateTime start = base.addSecs(60 * k);
        const QString number = QStringLiteral("06550%1").arg(k, 3, 10, QChar(u'0'));
        const auto clock = [](const QDateTime& time) {
            return QStringLiteral("set clock ") + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        };
        const int extension = k % 3 == 2 ? 0 : 1 + k % 2;
        if (!Command(clock(start)))
            return false;
        if (extension == 0) {
            if (!Command(QStringLiteral("call 0 1 %1").arg(number)))
                return false;
        } else if (!Command(QStringLiteral("ring %1 line 0 %2").arg(extension).arg(number)) ||
                   !Command(QStringLiteral("offhook %1").arg(extension))) {
            return false;
        }
        return Command(clock(start.addSecs(kCallSeconds))) && Command(QStringLiteral("hangup %1").arg(extension));
    }

    ConsoleSuite m_suite;
    // Simulvex runs before the console, so that the test can kill it.
    SuiteProgramProcess m_simulvex{SuiteTree::kSimulvexName};
};

TEST_P(PultexLiveCallsTest, CallsAreStoredAsTheyEndAndTheLogNeverFills)
{
    DatabaseSettings settings;
    QString skipReason;
    if (!TestDatabaseSettings(GetParam(), settings, skipReason))
        GTEST_SKIP() << skipReason.toStdString();
    ASSERT_TRUE(m_suite.IsValid());
    ASSERT_TRUE(m_suite.InstallSimulvex(SimulvexConfiguration()));
    m_suite.Enter();
    ASSERT_TRUE(m_simulvex.Start(m_suite.ProgramPath(SuiteTree::kSimulvexName)));
    ASSERT_TRUE(WaitFor([this] { return !m_simulvex.SimulvexCommand(QStringLiteral("status")).isEmpty(); }, kWaitMs));
    ASSERT_TRUE(WaitFor([] { return FindSimulvexWindow(); }, kWaitMs));
    const QString failure = m_suite.StartInSimulation(SimulvexConfiguration(), settings);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    CSqlDatabase database(m_suite.CatalogParameters(settings));
    ASSERT_EQ(database.Connect(QString()), kNoError);

    const QDateTime base = QDateTime::currentDateTime().addSecs(-60 * kCalls);
    int storedInTime = 0;
    qint64 longestMs = 0;
    for (int k = 0; k < kCalls; ++k) {
        ASSERT_TRUE(MakeCall(k, base)) << "call " << k;
        QElapsedTimer waited;
        waited.start();
        if (WaitFor([&] { return CatalogCount(database, kStoredCalls) >= k + 1; }, kStoredWithinMs))
            ++storedInTime;
        longestMs = std::max(longestMs, waited.elapsed());
    }
    const int incoming = kCalls - kCalls / 3;
    const bool logsEmptied = WaitFor(
        [this] {
            for (int extension = 0; extension < kExtensions; ++extension)
                if (LoggedCount(extension) != 0)
                    return false;
            return true;
        },
        kStoredWithinMs);
    // What a kill of Simulvex now would leave: the calls the catalog holds before any download.
    std::cout << "[ figures  ] " << kCalls << " calls (" << incoming << " incoming) on logs of " << kCapacity
              << ": " << storedInTime << " stored within " << kStoredWithinMs << " ms of their end (longest wait "
              << longestMs << " ms), " << CatalogCount(database, kStoredIncoming) << " incoming stored\n";
    EXPECT_EQ(storedInTime, kCalls);
    EXPECT_EQ(CatalogCount(database, kStoredIncoming), incoming);
    EXPECT_TRUE(logsEmptied);

    // The next start's download stores none of them again.
    EXPECT_EQ(m_suite.StopConsole(), 0);
    ASSERT_TRUE(m_suite.StartConsole());
    const QString end = m_suite.WaitForStartEnd();
    ASSERT_TRUE(end.startsWith(QLatin1String("started: "))) << m_suite.Lines().join(u'\n').toStdString();

    const int stored = CatalogCount(database, kStoredCalls);
    std::cout << "[ figures  ] after the next start's download: " << stored << " of " << kCalls << " stored, "
              << stored - CatalogCount(database, kDistinctCalls) << " stored twice\n";
    EXPECT_EQ(stored, kCalls);
    EXPECT_EQ(CatalogCount(database, kDistinctCalls), kCalls);

    // Simulvex ends with its log (the console first, which would start it again): nothing was left only
    // there.
    EXPECT_EQ(m_suite.StopConsole(), 0);
    ASSERT_TRUE(m_simulvex.Signal(SIGKILL));
    m_simulvex.WaitForExit();
    EXPECT_EQ(CatalogCount(database, kStoredCalls), kCalls);
    database.Close();
}

INSTANTIATE_TEST_SUITE_P(Databases, PultexLiveCallsTest, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return std::string(info.param == DbBackend::kSqlite ? "Sqlite" : "Postgres");
                         });

}  // namespace
