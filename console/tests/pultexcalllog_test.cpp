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

#include <iostream>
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

// `count` outgoing calls of the extension in its log, a minute apart from the month's first day on, each
// to a number of its own.
QStringList LoggedCalls(int extension, int count, int month = 3)
{
    QStringList commands;
    for (int call = 0; call < count; ++call)
        commands << QStringLiteral("calllog add %1 2024-%2-%3 %4:%5:00 %6 1 06%7")
                        .arg(extension)
                        .arg(month, 2, 10, QChar(u'0'))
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

// Calls that end on the very extension whose log the console downloads, while it downloads it: Simulvex
// ends one just before a read of that log, or just before its clear (after the last read: the clear erases
// it with the log). Each goes to a number of its own, 09100001 on, and each is stored once, at the first
// start (the PBX not reporting yet) and at the second (the PBX reporting from the first, as at a reopen of
// the link); none is left in the PBX.
struct RaceCase {
    const char* name;
    int beforeReads;   // calls that end before reads, at each start
    int beforeClears;  // calls that end before clears, at each start
    const char* direction;
};

std::ostream& operator<<(std::ostream& out, const RaceCase& c) { return out << c.name; }

const RaceCase kRaceCases[] = {
    {"BeforeEachClear", 0, kExtensions, "out"},
    {"BeforeReadsAndClears", 40, kExtensions, "out"},
    {"IncomingBeforeReadsAndClears", 40, kExtensions, "in"},
};

constexpr int kCallsPerLog = 30;
const QString kRaceCalls = kStoredCalls + QStringLiteral(" WHERE NumeroChiamato LIKE '091%'");
const QString kDistinctRaceNumbers =
    QStringLiteral("SELECT COUNT(DISTINCT NumeroChiamato) AS Total FROM LogCalls WHERE NumeroChiamato LIKE '091%'");

class PultexCallLogRaceTest : public ::testing::TestWithParam<std::tuple<DbBackend, RaceCase>> {
protected:
    const RaceCase& Case() const { return std::get<1>(GetParam()); }

    QStringList RaceCommands() const
    {
        return {QStringLiteral("calllog end-before read %1 %2").arg(Case().beforeReads).arg(Case().direction),
                QStringLiteral("calllog end-before clear %1 %2").arg(Case().beforeClears).arg(Case().direction)};
    }

    QStringList SimulvexConfiguration() const
    {
        QStringList commands{QStringLiteral("set extensions %1").arg(kExtensions), QStringLiteral("set lines 3")};
        for (int extension = 0; extension < kExtensions; ++extension)
            commands << LoggedCalls(extension, kCallsPerLog);
        return commands + RaceCommands();
    }

    int SimulvexCount(const QString& command)
    {
        const QString reply = m_simulvex.SimulvexCommand(command);
        return reply.startsWith(QLatin1String("OK ")) ? reply.section(u' ', 1).toInt() : -1;
    }

    // Every call that ended during the downloads so far stored once, nothing left in the PBX's log.
    void ExpectEveryCallStoredOnce(CSqlDatabase& database, int starts)
    {
        EXPECT_EQ(SimulvexCount(QStringLiteral("calllog end-before read")), 0);
        EXPECT_EQ(SimulvexCount(QStringLiteral("calllog end-before clear")), 0);
        const int added = starts * (Case().beforeReads + Case().beforeClears);
        const int stored = CatalogCount(database, kRaceCalls);
        int left = 0;
        for (int extension = 0; extension < kExtensions; ++extension)
            left += SimulvexCount(QStringLiteral("calllog count %1").arg(extension));
        std::cout << "[ figures  ] " << Case().name << " after start " << starts << ": " << added
                  << " calls ended during the downloads, " << stored << " stored, " << left << " left in the PBX\n";
        EXPECT_EQ(stored, added);
        EXPECT_EQ(CatalogCount(database, kDistinctRaceNumbers), added);
        EXPECT_EQ(CatalogCount(database, kStoredCalls), starts * kExtensions * kCallsPerLog + added);
        EXPECT_EQ(CatalogCount(database, kDistinctCalls), starts * kExtensions * kCallsPerLog + added);
        EXPECT_EQ(left, 0);
    }

    ConsoleSuite m_suite;
    SuiteProgramProcess m_simulvex{SuiteTree::kSimulvexName};
};

TEST_P(PultexCallLogRaceTest, CallsEndingWhileTheirLogIsDownloadedAreEachStoredOnce)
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
    ExpectEveryCallStoredOnce(database, 1);
    EXPECT_EQ(m_suite.StopConsole(), 0);

    // The PBX's logs fill again, and calls end as the second start downloads them.
    constexpr int kNextMonth = 4;
    for (int extension = 0; extension < kExtensions; ++extension)
        for (const QString& command : LoggedCalls(extension, kCallsPerLog, kNextMonth))
            ASSERT_TRUE(m_simulvex.SimulvexCommand(command).startsWith(QLatin1String("OK")));
    for (const QString& command : RaceCommands())
        ASSERT_TRUE(m_simulvex.SimulvexCommand(command).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(m_suite.StartConsole());
    const QString end = m_suite.WaitForStartEnd();
    ASSERT_TRUE(end.startsWith(QLatin1String("started: "))) << m_suite.Lines().join(u'\n').toStdString();
    ExpectEveryCallStoredOnce(database, 2);
    database.Close();
}

INSTANTIATE_TEST_SUITE_P(
    RacesAndDatabases, PultexCallLogRaceTest,
    ::testing::Combine(::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres), ::testing::ValuesIn(kRaceCases)),
    [](const ::testing::TestParamInfo<std::tuple<DbBackend, RaceCase>>& info) {
        return std::string(std::get<1>(info.param).name) +
               (std::get<0>(info.param) == DbBackend::kSqlite ? "_Sqlite" : "_Postgres");
    });

INSTANTIATE_TEST_SUITE_P(
    LogsAndDatabases, PultexCallLogTest,
    ::testing::Combine(::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres), ::testing::ValuesIn(kLogCases)),
    [](const ::testing::TestParamInfo<std::tuple<DbBackend, LogCase>>& info) {
        return std::string(std::get<1>(info.param).name) +
               (std::get<0>(info.param) == DbBackend::kSqlite ? "_Sqlite" : "_Postgres");
    });

}  // namespace
