// The console serving a catalog that makes its window's thread wait (another connection holds the lock
// that the engine's writes of the extensions' and lines' states need), on Simulvex and on each database:
// the PBX's events reach a registered workstation at once all the same, and a call record and a wake-up
// result that still wait for the window when the console is told to end are stored before it ends; while
// the call log stays locked, the calls that wait for it do not hold the console's end.
#include "catalogcount.h"
#include "consolesuite.h"
#include "engineclient.h"
#include "findwindow.h"
#include "messagetarget.h"
#include "socketaddress.h"
#include "sqldatabase.h"
#include "sqlitebusywait.h"
#include "suiteipc.h"
#include "udpeventlistener.h"
#include "waitfor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <mutex>
#include <vector>

namespace {

constexpr int kWaitMs = 20000;
constexpr std::uint32_t kDatagramMessage = WM_USER + 100;
// A relayed event arrives well within the time the engine's statement waits for the lock before it gives
// up: the window's thread still waits when the workstation has the event.
constexpr int kRelayedWithinMs =
    static_cast<int>(std::chrono::milliseconds(SqliteBusyWait::kLimit).count() / 3);
const QString kNumber = QStringLiteral("0655123456");
// The console's own work ends this soon after SIGTERM, its window class given up last (the sanitizers' work
// at the process's exit comes after).
constexpr int kEndWithinMs = 3000;

// The datagrams of a workstation, with the time each came since the test's mark.
class Workstation : public MessageTarget {
public:
    struct Datagram {
        std::vector<std::uint8_t> bytes;
        qint64 ms;
    };

    Workstation() : m_listener(this, kDatagramMessage, false) { m_clock.start(); }

    bool Start(std::uint16_t port) { return m_listener.StartOn(MakeSocketAddress("127.0.0.1", port)); }
    void Mark()
    {
        std::lock_guard lock(m_mutex);
        m_clock.restart();
        m_datagrams.clear();
    }

    void Post(std::uint32_t, std::uint64_t slot, std::int64_t) override
    {
        std::lock_guard lock(m_mutex);
        m_datagrams.push_back({m_listener.CopySlot(static_cast<int>(slot)), m_clock.elapsed()});
    }

    std::vector<Datagram> Datagrams() const
    {
        std::lock_guard lock(m_mutex);
        return m_datagrams;
    }

    bool Has(const std::vector<std::uint8_t>& bytes) const
    {
        std::lock_guard lock(m_mutex);
        for (const Datagram& datagram : m_datagrams)
            if (datagram.bytes == bytes)
                return true;
        return false;
    }

private:
    mutable std::mutex m_mutex;
    QElapsedTimer m_clock;
    std::vector<Datagram> m_datagrams;
    CUdpEventListener m_listener;
};

class PultexCatalogWaitTest : public ::testing::TestWithParam<DbBackend> {
protected:
    // The console started on Simulvex with a workstation registered; false when a step failed.
    bool Start()
    {
        if (!TestDatabaseSettings(GetParam(), m_settings, m_skipReason))
            return false;
        EXPECT_TRUE(m_suite.IsValid());
        const QString failure = m_suite.StartInSimulation(
            {QStringLiteral("set extensions 3"), QStringLiteral("set lines 2")}, m_settings);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        if (!failure.isEmpty() || !m_workstation.Start(m_suite.Ports().eventPort))
            return false;
        const CEngineClient client("127.0.0.1", m_suite.Ports().requestPort);
        m_database.SetParameters(m_suite.CatalogParameters(m_settings));
        m_locker.SetParameters(m_suite.CatalogParameters(m_settings));
        return client.PingServer() == kNoError && m_database.Connect(QString()) == kNoError &&
               m_locker.Connect(QString()) == kNoError;
    }

    // Another program's transaction keeps the engine's writes of the states out: SQLite's write lock of
    // the catalog, PostgreSQL's write lock of the state tables.
    bool HoldLock()
    {
        if (m_locker.BeginTransaction() != kNoError)
            return false;
        if (GetParam() != DbBackend::kPostgres)
            return true;
        for (const EngineTable table : {EngineTable::kDerivedStatus, EngineTable::kLineStatus}) {
            if (m_locker.OpenRecordset(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                                           .arg(m_locker.PbxTableName(table, 0))) != kNoError)
                return false;
        }
        return true;
    }
    bool ReleaseLock() { return m_locker.RollbackTransaction() == kNoError; }

    // Another program's transaction keeps the call log out: SQLite's write lock of the catalog (which
    // keeps the states out too), PostgreSQL's write lock of LogCalls alone.
    bool HoldCallLog()
    {
        if (m_locker.BeginTransaction() != kNoError)
            return false;
        return GetParam() != DbBackend::kPostgres ||
               m_locker.OpenRecordset(QStringLiteral("LOCK TABLE LogCalls IN SHARE ROW EXCLUSIVE MODE")) == kNoError;
    }

    // The socket file of the console's window class: there while the console runs.
    QString WindowClassSocket()
    {
        m_suite.Enter();
        return QDir::tempPath() + u'/' + SuiteIpc::ServerName(SuiteIpc::Key::WindowClass, kPultexClass);
    }

    int EngineLines(const QString& containing) const { return m_suite.Lines().filter(containing).size(); }

    bool Command(const QString& line) { return m_suite.SimulvexCommand(line).startsWith(QLatin1String("OK")); }

    DatabaseSettings m_settings;
    QString m_skipReason;
    ConsoleSuite m_suite;
    Workstation m_workstation;
    CSqlDatabase m_database;
    CSqlDatabase m_locker;
};

#define START_OR_SKIP()                                              \
    do {                                                             \
        if (!Start()) {                                              \
            if (!m_skipReason.isEmpty())                             \
                GTEST_SKIP() << m_skipReason.toStdString();          \
            FAIL() << m_suite.Lines().join(u'\n').toStdString();     \
        }                                                            \
    } while (false)

TEST_P(PultexCatalogWaitTest, ARingReachesTheWorkstationWhileTheWindowWaitsForTheCatalog)
{
    START_OR_SKIP();
    ASSERT_TRUE(HoldLock()) << m_locker.LastError().toStdString();
    m_workstation.Mark();
    // The line's state, the ring, the extension's state and the caller id: the first write waits.
    ASSERT_TRUE(Command(QStringLiteral("ring 1 line 0 %1").arg(kNumber)));
    const bool relayed = WaitFor([this] { return m_workstation.Datagrams().size() >= 4; }, kRelayedWithinMs);
    const std::vector<Workstation::Datagram> datagrams = m_workstation.Datagrams();
    qint64 longestMs = 0;
    for (const Workstation::Datagram& datagram : datagrams)
        longestMs = std::max(longestMs, datagram.ms);
    std::cout << "[ figures  ] " << datagrams.size() << " events relayed while the catalog was locked, the last "
              << longestMs << " ms after the ring\n";
    EXPECT_TRUE(relayed);
    ASSERT_GE(datagrams.size(), 2u);
    EXPECT_EQ(datagrams[1].bytes, std::vector<std::uint8_t>({0, 0x16, 0x16, 51, 4, 1, 8, 2, 0}));
    // The engine stores the ring once the lock is let go.
    const QString ringing = QStringLiteral("SELECT COUNT(*) AS Total FROM %1 WHERE IndiceOggetto=1 AND Stato=3")
                                .arg(m_database.PbxTableName(EngineTable::kDerivedStatus, 0));
    EXPECT_EQ(CatalogCount(m_database, ringing), 0);
    ASSERT_TRUE(ReleaseLock());
    EXPECT_TRUE(WaitFor([&] { return CatalogCount(m_database, ringing) == 1; }, kWaitMs));
    EXPECT_EQ(m_suite.StopConsole(), 0);
}

TEST_P(PultexCatalogWaitTest, ACallRecordAndAWakeUpResultWaitingAtSigtermAreStoredBeforeTheEnd)
{
    START_OR_SKIP();
    ASSERT_TRUE(HoldLock()) << m_locker.LastError().toStdString();
    // The window's thread waits on the ring's first write; the call's record (event 67), a wake-up's
    // result (event 42) and a mark wait behind it.
    ASSERT_TRUE(Command(QStringLiteral("ring 2 line 1 0612345678")));
    ASSERT_TRUE(m_suite.PlaceCall(0, 0, kNumber, 30));
    ASSERT_TRUE(Command(QStringLiteral("wakeup-call 1 1")));
    ASSERT_TRUE(Command(QStringLiteral("event 13 0237")));
    // The mark is relayed as the link reads it: every frame before it is the window's to handle.
    ASSERT_TRUE(WaitFor([this] { return m_workstation.Has({0, 0x16, 0x16, 13, 2, 2, '7'}); }, kWaitMs));
    ASSERT_TRUE(m_suite.SignalConsole(SIGTERM));
    ASSERT_TRUE(ReleaseLock());
    EXPECT_EQ(m_suite.WaitForExit(), 0);

    const QString call = QStringLiteral("SELECT COUNT(*) AS Total FROM LogCalls WHERE NumeroChiamato = ?");
    const QString wakeUp = QStringLiteral("SELECT COUNT(*) AS Total FROM WakeEvents WHERE IndiceDerivato = 1");
    const int calls = CatalogCount(m_database, call, {kNumber});
    const int wakeUps = CatalogCount(m_database, wakeUp);
    std::cout << "[ figures  ] waiting at SIGTERM: the call's record " << (calls == 1 ? "stored" : "lost")
              << ", the wake-up's result " << (wakeUps == 1 ? "stored" : "lost") << "\n";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(wakeUps, 1) << m_suite.Lines().join(u'\n').toStdString();
}

TEST_P(PultexCatalogWaitTest, SigtermWithCallRecordsWaitingForTheCallLogEndsAtOnce)
{
    constexpr int kCalls = 3;
    START_OR_SKIP();
    const QString socket = WindowClassSocket();
    ASSERT_TRUE(QFile::exists(socket));
    ASSERT_TRUE(HoldCallLog()) << m_locker.LastError().toStdString();
    for (int call = 0; call < kCalls; ++call)
        ASSERT_TRUE(m_suite.PlaceCall(call, call % 2, kNumber + QString::number(call), 30 + call));
    ASSERT_TRUE(Command(QStringLiteral("event 13 0237")));
    ASSERT_TRUE(WaitFor([this] { return m_workstation.Has({0, 0x16, 0x16, 13, 2, 2, '7'}); }, kWaitMs));
    // PostgreSQL: the window handles the events, and the records wait for the call log off its thread. SQLite:
    // the window's thread itself waits for the catalog, the records behind it.
    if (GetParam() == DbBackend::kPostgres) {
        // The first call's record is the first told (Lines alone reads no new output: the wait does).
        ASSERT_TRUE(m_suite.WaitForLine(QStringLiteral("PBX 0 extension 0: the call record of"), kWaitMs)
                        .contains(QStringLiteral("cannot be stored now")))
            << m_suite.Lines().join(u'\n').toStdString();
    }
    // The PBX's log still holds every call: none is cleared before it is stored.
    for (int call = 0; call < kCalls; ++call)
        EXPECT_EQ(m_suite.SimulvexCommand(QStringLiteral("calllog count %1").arg(call)).section(u' ', -1).toInt(), 1);

    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(m_suite.SignalConsole(SIGTERM));
    const bool ended = WaitFor([&socket] { return !QFile::exists(socket); }, kEndWithinMs);
    std::cout << "[ figures  ] " << kCalls << " call records waiting for the locked call log: ended "
              << ending.elapsed() << " ms after SIGTERM\n";
    EXPECT_TRUE(ended);
    EXPECT_EQ(m_suite.WaitForExit(), 0);
    // Each call that was not stored is told, and stays in the PBX's log: nothing cleared it.
    EXPECT_EQ(EngineLines(QStringLiteral("is not stored at the end: the call stays in the PBX's log")), kCalls)
        << m_suite.Lines().join(u'\n').toStdString();
    ASSERT_TRUE(ReleaseLock());
    EXPECT_EQ(CatalogCount(m_database, QStringLiteral("SELECT COUNT(*) AS Total FROM LogCalls")), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, PultexCatalogWaitTest, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return std::string(info.param == DbBackend::kSqlite ? "Sqlite" : "Postgres");
                         });

}  // namespace
