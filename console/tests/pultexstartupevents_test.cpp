// What the PBX reports while the console downloads its call log at the start, on Simulvex and on each
// database: the record of a call that the download's clear erased is in the catalog as soon as the download
// goes on to the next extension (a console killed then loses nothing, and its next start stores the call
// once), and a ring that comes during the download leaves the extension ringing in the engine's table.
#include "catalogcount.h"
#include "consolesuite.h"
#include "findwindow.h"
#include "installationsettings.h"
#include "sqldatabase.h"
#include "suiteprogramprocess.h"
#include "waitfor.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>

namespace {

constexpr int kWaitMs = 20000;
constexpr int kExtensions = 3;
// Calls in the logs of extensions 0, 1 and 2: the download of the longer ones lasts long after the moment
// each test waits for.
constexpr int kShortLog = 5;
constexpr int kLongLog = 400;
const QString kStoredCalls = QStringLiteral("SELECT COUNT(*) AS Total FROM LogCalls");
const QString kDistinctCalls = QStringLiteral(
    "SELECT COUNT(*) AS Total FROM (SELECT DISTINCT IndiceDerivato, DataInizio, IndiceEsterna, Durata, "
    "NumeroChiamato FROM LogCalls) AS Calls");
// The call Simulvex ends on extension 0 just before its log's clear (the first it ends: 09100000 + 1).
const QString kErasedCall = kStoredCalls + QStringLiteral(" WHERE NumeroChiamato = '09100001'");
// The request that reads a record of an extension's call log (0x2D, selector 5), as Simulvex lists it.
QString CallLogRead(int extension)
{
    return QStringLiteral("16162D0305%1").arg(extension, 2, 16, QChar(u'0')).toUpper();
}

QStringList LoggedCalls(int extension, int count)
{
    QStringList commands;
    for (int call = 0; call < count; ++call)
        commands << QStringLiteral("calllog add %1 2024-03-%2 %3:%4:00 30 1 06%5")
                        .arg(extension)
                        .arg(1 + call / 600, 2, 10, QChar(u'0'))
                        .arg(8 + call % 600 / 60, 2, 10, QChar(u'0'))
                        .arg(call % 60, 2, 10, QChar(u'0'))
                        .arg(extension * 1000 + call);
    return commands;
}

class PultexStartupEventsTest : public ::testing::TestWithParam<DbBackend> {
protected:
    // The suite with its own Simulvex (which stays when the console is killed) and the console starting;
    // false when a step failed.
    // `beforeConsole`: what Simulvex is told once it runs, before the console starts.
    bool StartWithLogs(const QList<int>& logs, const QStringList& more = {},
                       const std::function<bool()>& beforeConsole = {})
    {
        if (!TestDatabaseSettings(GetParam(), m_settings, m_skipReason))
            return false;
        QStringList configuration{QStringLiteral("set extensions %1").arg(kExtensions), QStringLiteral("set lines 3"),
                                  QStringLiteral("calllog capacity %1").arg(kLongLog)};
        for (int extension = 0; extension < logs.size(); ++extension)
            configuration << LoggedCalls(extension, logs.at(extension));
        configuration << more;
        EXPECT_TRUE(m_suite.IsValid());
        if (!m_suite.IsValid() || !m_suite.InstallSimulvex(configuration) ||
            !m_suite.WriteInstallation(InstallationSettings::kModeSimulation, 0, 0, m_settings) ||
            !m_suite.WriteRegistry() || !m_suite.CreateCatalog({QStringLiteral("CENTRALE")}, m_settings))
            return false;
        m_suite.Enter();
        if (!m_simulvex.Start(m_suite.ProgramPath(SuiteTree::kSimulvexName)) ||
            !WaitFor([this] { return !Simulvex(QStringLiteral("status")).isEmpty(); }, kWaitMs) ||
            !WaitFor([] { return FindSimulvexWindow(); }, kWaitMs))
            return false;
        if (beforeConsole && !beforeConsole())
            return false;
        m_database.SetParameters(m_suite.CatalogParameters(m_settings));
        return m_database.Connect(QString()) == kNoError && m_suite.StartConsole();
    }

    QString Simulvex(const QString& command) { return m_simulvex.SimulvexCommand(command); }

    // Waits until the console reads the extension's call log: the download of the logs before it is done.
    bool WaitForDownloadOf(int extension)
    {
        return WaitFor([&] { return Simulvex(QStringLiteral("frames")).contains(CallLogRead(extension)); }, kWaitMs);
    }

    int LoggedCount(int extension)
    {
        const QString reply = Simulvex(QStringLiteral("calllog count %1").arg(extension));
        return reply.startsWith(QLatin1String("OK ")) ? reply.section(u' ', 1).toInt() : -1;
    }

    DatabaseSettings m_settings;
    QString m_skipReason;
    ConsoleSuite m_suite;
    SuiteProgramProcess m_simulvex{SuiteTree::kSimulvexName};
    CSqlDatabase m_database;
};

TEST_P(PultexStartupEventsTest, ACallErasedByTheDownloadIsStoredBeforeTheNextLogAndOnceAfterAKill)
{
    if (!StartWithLogs({kShortLog, kLongLog, kShortLog}, {QStringLiteral("calllog end-before clear 1 out")})) {
        if (!m_skipReason.isEmpty())
            GTEST_SKIP() << m_skipReason.toStdString();
        FAIL() << "the suite did not start";
    }
    // Extension 0's log is cleared (its call erased with it, its record sent) and extension 1's is being
    // read: the PBX goes silent, so that the console is killed in the middle of that download.
    ASSERT_TRUE(WaitForDownloadOf(1)) << Simulvex(QStringLiteral("frames")).toStdString();
    ASSERT_EQ(Simulvex(QStringLiteral("fault silence on")).left(2), QStringLiteral("OK"));
    EXPECT_EQ(LoggedCount(0), 0);
    ASSERT_TRUE(m_suite.SignalConsole(SIGKILL));
    m_suite.WaitForExit();
    const int storedWhenKilled = CatalogCount(m_database, kErasedCall);
    std::cout << "[ figures  ] the call erased by extension 0's clear: " << storedWhenKilled
              << " stored when the console was killed during extension 1's download\n";
    EXPECT_EQ(storedWhenKilled, 1);

    // The next start stores what the killed one had not, and the call once.
    ASSERT_EQ(Simulvex(QStringLiteral("fault off")).left(2), QStringLiteral("OK"));
    ASSERT_TRUE(m_suite.StartConsole());
    const QString end = m_suite.WaitForStartEnd();
    ASSERT_TRUE(end.startsWith(QLatin1String("started: "))) << m_suite.Lines().join(u'\n').toStdString();
    EXPECT_EQ(CatalogCount(m_database, kErasedCall), 1);
    constexpr int kAllCalls = kShortLog + kLongLog + kShortLog + 1;
    EXPECT_EQ(CatalogCount(m_database, kStoredCalls), kAllCalls);
    EXPECT_EQ(CatalogCount(m_database, kDistinctCalls), kAllCalls);
    for (int extension = 0; extension < kExtensions; ++extension)
        EXPECT_EQ(LoggedCount(extension), 0) << "extension " << extension;
    EXPECT_EQ(m_suite.StopConsole(), 0);
}

// A PBX left reporting by the engine's last run sends the record of a call that ends during the first
// reads, before the catalog knows the extension's number: the record is stored once the reads have stored
// it (or found stored by the download, which reads the same call from the PBX's log), and the start says so
// rather than calling it not stored.
TEST_P(PultexStartupEventsTest, ACallRecordThatCameBeforeItsExtensionsNumberIsStoredOnceAndToldSo)
{
    if (!StartWithLogs({0, 0, 0}, {QStringLiteral("reporting on"), QStringLiteral("fault delay 300")})) {
        if (!m_skipReason.isEmpty())
            GTEST_SKIP() << m_skipReason.toStdString();
        FAIL() << "the suite did not start";
    }
    ASSERT_TRUE(WaitFor([this] { return Simulvex(QStringLiteral("frames")).contains(QLatin1String("1616")); }, kWaitMs));
    // Extension 2's call over line 0, ended two minutes ago: in the PBX's log and as its record.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-150);
    const QDateTime end = start.addSecs(30);
    const auto time = [](const QDateTime& moment) {
        return QStringLiteral("%1%2%3")
            .arg(moment.time().hour(), 2, 16, QChar(u'0'))
            .arg(moment.time().minute(), 2, 16, QChar(u'0'))
            .arg(moment.time().second(), 2, 16, QChar(u'0'));
    };
    ASSERT_TRUE(Simulvex(QStringLiteral("calllog add 2 %1 30 0 0655999 out")
                             .arg(start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))))
                    .startsWith(QLatin1String("OK")));
    const QString record = QStringLiteral("event 67 020001" "0200") + time(start) + time(end) +
                           QStringLiteral("0000" "0000" "30363535393939" "00");
    const QString sent = Simulvex(record);
    ASSERT_TRUE(sent.startsWith(QLatin1String("OK")) && !sent.contains(QLatin1String("not sent"))) << sent.toStdString();
    ASSERT_TRUE(Simulvex(QStringLiteral("fault off")).startsWith(QLatin1String("OK")));
    const QString startEnd = m_suite.WaitForStartEnd();
    ASSERT_TRUE(startEnd.startsWith(QLatin1String("started: "))) << m_suite.Lines().join(u'\n').toStdString();

    QStringList told;
    for (const QString& line : m_suite.Lines())
        if (line.contains(QLatin1String("call records received during the start-up reads")))
            told << line;
    std::cout << "[ figures  ] the start said: " << told.join(QStringLiteral(" | ")).toStdString() << "\n";
    EXPECT_EQ(told, QStringList({QStringLiteral("PBX 0 CENTRALE: 1 call records received during the start-up reads "
                                                "stored after the reads that brought their extensions' numbers")}));
    EXPECT_EQ(CatalogCount(m_database, kStoredCalls + QStringLiteral(" WHERE NumeroChiamato = '0655999'")), 1);
    EXPECT_EQ(m_suite.StopConsole(), 0);
}

// A PBX left reporting by the engine's last run keeps the end event of a call that ended while the engine
// was off, and sends it as soon as the engine opens its port, before any request: the call, which the PBX's
// log does not hold (a full log keeps no record), is stored once and is on the console's list once.
TEST_P(PultexStartupEventsTest, AnEndEventSentAsThePortOpensIsStoredOnce)
{
    const QDateTime start = QDateTime::currentDateTime().addSecs(-150);
    const QDateTime end = start.addSecs(30);
    const auto time = [](const QDateTime& moment) {
        return QStringLiteral("%1%2%3")
            .arg(moment.time().hour(), 2, 16, QChar(u'0'))
            .arg(moment.time().minute(), 2, 16, QChar(u'0'))
            .arg(moment.time().second(), 2, 16, QChar(u'0'));
    };
    QString sent;
    const auto sendEnd = [&] {
        // Extension 2's call over line 0, its event waiting on the line for the engine.
        sent = Simulvex(QStringLiteral("event 67 020001" "0200") + time(start) + time(end) +
                        QStringLiteral("0000" "0000" "30363535393938" "00"));
        return sent.startsWith(QLatin1String("OK")) && !sent.contains(QLatin1String("not sent"));
    };
    if (!StartWithLogs({0, 0, 0}, {QStringLiteral("reporting on")}, sendEnd)) {
        if (!m_skipReason.isEmpty())
            GTEST_SKIP() << m_skipReason.toStdString();
        FAIL() << "the suite did not start: " << sent.toStdString();
    }
    const QString startEnd = m_suite.WaitForStartEnd();
    ASSERT_TRUE(startEnd.startsWith(QLatin1String("started: "))) << m_suite.Lines().join(u'\n').toStdString();
    const QString call = QStringLiteral(" WHERE NumeroChiamato = '0655998'");
    EXPECT_TRUE(WaitFor([&] { return CatalogCount(m_database, kStoredCalls + call) == 1; }, kWaitMs))
        << m_suite.Lines().join(u'\n').toStdString();
    EXPECT_EQ(CatalogCount(m_database, QStringLiteral("SELECT COUNT(*) AS Total FROM LogCallsSwNew") + call), 1);
    EXPECT_EQ(m_suite.StopConsole(), 0);
    EXPECT_EQ(CatalogCount(m_database, kStoredCalls + call), 1);
}

TEST_P(PultexStartupEventsTest, ARingDuringTheDownloadLeavesTheExtensionRinging)
{
    if (!StartWithLogs({kShortLog, kShortLog, kLongLog})) {
        if (!m_skipReason.isEmpty())
            GTEST_SKIP() << m_skipReason.toStdString();
        FAIL() << "the suite did not start";
    }
    // Extension 0 rings from line 1 while the last log is read: the PBX reports it, the engine is still
    // downloading.
    ASSERT_TRUE(WaitForDownloadOf(2)) << Simulvex(QStringLiteral("frames")).toStdString();
    const QString ring = Simulvex(QStringLiteral("ring 0 line 1 0612345"));
    ASSERT_TRUE(ring.startsWith(QLatin1String("OK ")) && !ring.contains(QLatin1String("not sent")))
        << ring.toStdString();
    const bool startEnded = m_suite.HasLine(QStringLiteral("started: "));
    const QString end = m_suite.WaitForStartEnd();
    ASSERT_TRUE(end.startsWith(QLatin1String("started: "))) << m_suite.Lines().join(u'\n').toStdString();
    constexpr int kRinging = 3;
    const QString ringing = QStringLiteral("SELECT COUNT(*) AS Total FROM DerivedStatus_CENTRALE WHERE IndiceOggetto=0 "
                                           "AND Stato=%1")
                                .arg(kRinging);
    // What Fonivra copies at its refresh: the state in the engine's table.
    const QString state = QStringLiteral("SELECT Stato AS Total FROM DerivedStatus_CENTRALE WHERE IndiceOggetto=0");
    std::cout << "[ figures  ] extension 0 rang while extension 2's log was read (start "
              << (startEnded ? "already ended" : "still downloading") << "): state " << CatalogCount(m_database, state)
              << " in the engine's table once started\n";
    EXPECT_EQ(CatalogCount(m_database, ringing), 1);
    EXPECT_EQ(m_suite.StopConsole(), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, PultexStartupEventsTest,
                         ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return std::string(info.param == DbBackend::kSqlite ? "Sqlite" : "Postgres");
                         });

}  // namespace
