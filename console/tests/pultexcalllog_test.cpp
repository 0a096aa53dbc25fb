// The console's start-up download of the PBX's call log, on Simulvex and on each database, with a second
// start after the first: every call is stored once, the PBX's log is left empty (a full log and one longer
// than 255 calls too), the PBX takes its next call, and two calls of one extension that start in the same
// second are both kept.
#include "catalogcount.h"
#include "consolesuite.h"
#include "findwindow.h"
#include "sqldatabase.h"
#include "suiteprogramprocess.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace {

constexpr int kWaitMs = 20000;
constexpr int kExtensions = 3;
const QString kStoredCalls = QStringLiteral("SELECT COUNT(*) AS Total FROM LogCalls");
// Rows that are the same call: the same extension, start, line, duration and number.
const QString kDistinctCalls = QStringLiteral(
    "SELECT COUNT(*) AS Total FROM (SELECT DISTINCT IndiceDerivato, DataInizio, IndiceEsterna, Durata, "
    "NumeroChiamato FROM LogCalls) AS Calls");

// `count` outgoing calls of the extension in its log, a minute apart, each to a number of its own.
QStringList LoggedCalls(int extension, int count)
{
    QStringList commands;
    for (int call = 0; call < count; ++call)
        commands << QStringLiteral("calllog add %1 2024-03-%2 %3:%4:00 %5 1 06%6")
                        .arg(extension)
                        .arg(1 + call / 600, 2, 10, QChar(u'0'))
                        .arg(8 + call % 600 / 60, 2, 10, QChar(u'0'))
                        .arg(call % 60, 2, 10, QChar(u'0'))
                        .arg(30 + call % 100)
                        .arg(extension * 1000 + call);
    return commands;
}

struct LogCase {
    const char* name;
    int capacity;            // of each extension's log in Simulvex
    QList<int> callCounts;   // calls in the log of extensions 0, 1, ...
    QStringList extraCalls;  // further log entries
    int storedCalls;         // the calls LogCalls holds after each start
};

std::ostream& operator<<(std::ostream& out, const LogCase& c) { return out << c.name; }

// Extension 0's two calls that start at 10:00:00 (40 s on line 1 to 0611111, 75 s on line 2 to
// 0622222), the first of them in the log twice: the same call read twice.
const QStringList kSameSecondCalls = {QStringLiteral("calllog add 0 2026-03-03 10:00:00 40 1 0611111"),
                                      QStringLiteral("calllog add 0 2026-03-03 10:00:00 75 2 0622222"),
                                      QStringLiteral("calllog add 0 2026-03-03 10:00:00 40 1 0611111")};

const LogCase kLogCases[] = {
    {"Full255BesideOne", 255, {255, 1}, {}, 256},
    {"Long256BesideShort", 256, {256, 1, 2}, {}, 259},
    {"Long300BesideShort", 300, {300, 2, 1}, {}, 303},
    {"TwoCallsInTheSameSecond", 255, {}, kSameSecondCalls, 2},
};

class PultexCallLogTest : public ::testing::TestWithParam<std::tuple<DbBackend, LogCase>> {
protected:
    const LogCase& Case() const { return std::get<1>(GetParam()); }

    QStringList SimulvexConfiguration() const
    {
        QStringList commands{QStringLiteral("set extensions %1").arg(kExtensions), QStringLiteral("set lines 3"),
                             QStringLiteral("calllog capacity %1").arg(Case().capacity)};
        for (int extension = 0; extension < Case().callCounts.size(); ++extension)
            commands << LoggedCalls(extension, Case().callCounts.at(extension));
        return commands + Case().extraCalls;
    }

    int LoggedCount(int extension)
    {
        const QString reply = m_simulvex.SimulvexCommand(QStringLiteral("calllog count %1").arg(extension));
        return reply.startsWith(QLatin1String("OK ")) ? reply.section(u' ', 1).toInt() : -1;
    }

    // What each start must leave: every call stored once, and nothing in the PBX's log.
    void ExpectEveryCallStoredOnceAndTheLogEmpty(CSqlDatabase& database)
    {
        EXPECT_EQ(CatalogCount(database, kStoredCalls), Case().storedCalls);
        EXPECT_EQ(CatalogCount(database, kDistinctCalls), Case().storedCalls);
        for (int extension = 0; extension < kExtensions; ++extension)
            EXPECT_EQ(LoggedCount(extension), 0) << "extension " << extension;
    }

    ConsoleSuite m_suite;
    // Simulvex runs before the console, so that it stays (with its log) when the console ends.
    SuiteProgramProcess m_simulvex{SuiteTree::kSimulvexName};
};

TEST_P(PultexCallLogTest, EachStartStoresEveryCallOnceAndEmptiesThePbxsLog)
{
    DatabaseSettings settings;
    QString skipReason;
    if (!TestDatabaseSettings(std::get<0>(GetParam()), settings, skipReason))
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
    ExpectEveryCallStoredOnceAndTheLogEmpty(database);
    EXPECT_EQ(m_suite.StopConsole(), 0);

    // The second start downloads again.
    ASSERT_TRUE(m_suite.StartConsole());
    const QString end = m_suite.WaitForStartEnd();
    ASSERT_TRUE(end.startsWith(QLatin1String("started: "))) << m_suite.Lines().join(u'\n').toStdString();
    ExpectEveryCallStoredOnceAndTheLogEmpty(database);
    if (Case().extraCalls == kSameSecondCalls) {
        EXPECT_EQ(CatalogCount(database, kStoredCalls + QStringLiteral(" WHERE IndiceEsterna = 1 AND NumeroChiamato = "
                                                                       "'0611111'")),
                  1);
        EXPECT_EQ(CatalogCount(database, kStoredCalls + QStringLiteral(" WHERE IndiceEsterna = 2 AND NumeroChiamato = "
                                                                       "'0622222'")),
                  1);
    }
    // The PBX takes the next call of the extension whose log was fullest.
    EXPECT_EQ(m_simulvex.SimulvexCommand(QStringLiteral("calllog add 0 2026-03-04 09:00:00 30 1 0633333")),
              QStringLiteral("OK 1"));
    database.Close();
}

INSTANTIATE_TEST_SUITE_P(
    LogsAndDatabases, PultexCallLogTest,
    ::testing::Combine(::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres), ::testing::ValuesIn(kLogCases)),
    [](const ::testing::TestParamInfo<std::tuple<DbBackend, LogCase>>& info) {
        return std::string(std::get<1>(info.param).name) +
               (std::get<0>(info.param) == DbBackend::kSqlite ? "_Sqlite" : "_Postgres");
    });

}  // namespace
