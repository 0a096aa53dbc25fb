// The console program as a process of its own under a flood of event frames from its Simulvex, far more
// than the window can store as fast as they come: the frames waiting between the line and the window are
// bounded (the line fills up at the PBX instead), so the memory stays where it was, the frames still
// arrive, and SIGTERM ends the program in order at once: in the middle of a flood, right after one, and
// after the engine started again a simulator that was killed.
#include "catalogcount.h"
#include "consolesuite.h"
#include "findwindow.h"
#include "sqldatabase.h"
#include "suiteipc.h"
#include "waitfor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <ostream>

namespace {

constexpr int kWaitMs = 20000;
// A flood goes at the pace of the window's storing, which a loaded machine slows at will: its waits go on
// for as long as frames are sent or stored, and end as failures only when neither moved for this long.
constexpr int kStalledMs = 60000;
// The end in order takes well under a second; this leaves room for a machine under load.
constexpr int kEndWithinMs = 5000;
// A tick of the link check (10 s) and the time to open the link again.
constexpr int kRestartWithinMs = 30000;

// Alarm events of extension 0 (object type 1, index 0, alarm 1): the window stores one row for each.
const QString kAlarmFlood = QStringLiteral("71 010001");
const QString kStoredAlarms = QStringLiteral("SELECT COUNT(*) AS Total FROM AlarmEvents");
// The frames of the shortest kind that a pseudo-terminal's buffers hold (64 KB and 4 KB), with the ring of
// slots and a read: what may wait in the line beyond what the window has stored.
constexpr int kLineFrames = 12000;
// A simulator on a loaded machine may resume a frame it began more than 50 ms late, once the line takes
// bytes again: the line drops such a frame, as it drops a PBX's cut frame. The more frames wait in the
// line, the more are resumed late: up to one in fifty of a flood.
constexpr int CutFrames(int frames) { return std::max(100, frames / 50); }
const QStringList kSimulator = {QStringLiteral("set extensions 4"), QStringLiteral("set lines 2"),
                                QStringLiteral("set entryphones 0"), QStringLiteral("set relays 0")};

// The resident memory of a process, in kB; -1 when it cannot be read.
long ResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The process of a program in this folder (its first argument names its file there); 0 when none runs.
qint64 ProcessIn(const QString& folder)
{
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (number && commandLine.open(QIODevice::ReadOnly) &&
            QFileInfo(QFile::decodeName(commandLine.readAll().split('\0').value(0))).canonicalPath() == wanted)
            return pid;
    }
    return 0;
}

// The name the console's window class is registered under: a socket file while the console runs.
QString WindowClassSocket(const ConsoleSuite& suite)
{
    suite.Enter();
    return QDir::tempPath() + u'/' + SuiteIpc::ServerName(SuiteIpc::Key::WindowClass, kPultexClass);
}

bool StartFlood(ConsoleSuite& suite, int frames)
{
    const QString reply = suite.SimulvexCommand(QStringLiteral("flood %1 %2").arg(frames).arg(kAlarmFlood));
    return reply == QStringLiteral("OK flooding %1").arg(frames);
}

// How far a flood is: the frames the simulator sent and those the window stored.
struct FloodProgress {
    QString sent;
    int stored = 0;
    bool operator!=(const FloodProgress& other) const { return sent != other.sent || stored != other.stored; }
};

FloodProgress Progress(ConsoleSuite& suite, CSqlDatabase& database)
{
    return {suite.SimulvexCommand(QStringLiteral("flood")), CatalogCount(database, kStoredAlarms)};
}

// Waits until the simulator has written the whole flood to its line, for as long as the flood goes on.
bool WaitForFloodSent(ConsoleSuite& suite, CSqlDatabase& database)
{
    return WaitWhileProgressing(
        [&] { return suite.SimulvexCommand(QStringLiteral("flood")).endsWith(QLatin1String(", done")); },
        [&] { return Progress(suite, database); }, kStalledMs);
}

// Waits until the window has stored `count` alarms, for as long as it stores.
bool WaitForStored(CSqlDatabase& database, int count)
{
    return WaitWhileProgressing([&] { return CatalogCount(database, kStoredAlarms) >= count; },
                                [&] { return CatalogCount(database, kStoredAlarms); }, kStalledMs);
}

class PultexFloodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_suite.IsValid());
        const QString failure = m_suite.StartInSimulation(kSimulator);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        m_database.SetParameters(m_suite.CatalogParameters());
        ASSERT_EQ(m_database.Connect(QString()), kNoError);
    }

    void TearDown() override { m_database.Close(); }

    ConsoleSuite m_suite;
    CSqlDatabase m_database;
};

// The console measured runs with a small AddressSanitizer quarantine (where it is built with one): the
// quarantine keeps every freed block up to its size, which would grow the resident memory with any work.
class PultexFloodMemoryTest : public PultexFloodTest {
protected:
    void SetUp() override
    {
        const bool set = qEnvironmentVariableIsSet("ASAN_OPTIONS");
        const QByteArray options = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", options + (options.isEmpty() ? "" : ":") + "quarantine_size_mb=1");
        PultexFloodTest::SetUp();
        if (set)
            qputenv("ASAN_OPTIONS", options);
        else
            qunsetenv("ASAN_OPTIONS");
    }
};

TEST_F(PultexFloodMemoryTest, AFloodOfFramesLeavesTheMemoryWhereItWasAndTheLineHoldsWhatWaits)
{
    const qint64 console = m_suite.ConsoleProcessId();
    ASSERT_GT(console, 0);
    // A first flood brings the window's storing to its working size.
    constexpr int kWarmUp = 2000;
    ASSERT_TRUE(StartFlood(m_suite, kWarmUp));
    ASSERT_TRUE(WaitForFloodSent(m_suite, m_database));
    ASSERT_TRUE(WaitForStored(m_database, kWarmUp - CutFrames(kWarmUp)));
    const long before = ResidentKb(console);
    const int warmedUp = CatalogCount(m_database, kStoredAlarms);
    ASSERT_GT(before, 0);

    // Twice what the line holds: without the bound most of it would wait in memory when the PBX had sent all.
    constexpr int kFlood = 2 * kLineFrames;
    ASSERT_TRUE(StartFlood(m_suite, kFlood));
    ASSERT_TRUE(WaitForFloodSent(m_suite, m_database)) << m_suite.SimulvexCommand(QStringLiteral("flood")).toStdString();
    const long during = ResidentKb(console);
    const int storedWhenSent = CatalogCount(m_database, kStoredAlarms) - warmedUp;
    EXPECT_TRUE(WaitForStored(m_database, warmedUp + kFlood - CutFrames(kFlood)))
        << CatalogCount(m_database, kStoredAlarms) - warmedUp;
    const long after = ResidentKb(console);
    std::cout << "resident memory " << before << " kB before, " << during << " kB when the flood was sent ("
              << storedWhenSent << " of " << kFlood << " stored), " << after << " kB once "
              << CatalogCount(m_database, kStoredAlarms) - warmedUp << " were stored\n";
    // What the window had not stored when the PBX had sent all was still in the line: its buffers, the
    // ring of slots and one read.
    EXPECT_GE(storedWhenSent, kFlood - kLineFrames);
    // Without the bound the frames waiting for the window took about 0.2 MB per thousand.
    constexpr long kFewMegabytesKb = 12 * 1024;
    EXPECT_LT(during - before, kFewMegabytesKb);
    EXPECT_LT(after - before, kFewMegabytesKb);
    EXPECT_EQ(m_suite.StopConsole(), 0);
}

struct StopCase {
    const char* name;
    // Brings the console to the moment of the SIGTERM.
    std::function<void(ConsoleSuite&, CSqlDatabase&)> prepare;
};

std::ostream& operator<<(std::ostream& out, const StopCase& c) { return out << c.name; }

class PultexFloodStopTest : public PultexFloodTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PultexFloodStopTest, SigtermEndsTheConsoleInOrderAtOnce)
{
    GetParam().prepare(m_suite, m_database);
    if (HasFatalFailure())
        return;
    const QString socket = WindowClassSocket(m_suite);
    ASSERT_TRUE(QFile::exists(socket));
    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(m_suite.SignalConsole(SIGTERM));
    // Its window class is given up last of all it releases: the end of the program's own work.
    EXPECT_TRUE(WaitFor([&socket] { return !QFile::exists(socket); }, kEndWithinMs));
    const qint64 ended = ending.elapsed();
    EXPECT_EQ(m_suite.WaitForExit(), 0) << m_suite.Lines().join(u'\n').toStdString();
    std::cout << GetParam().name << ": its work ended " << ended << " ms after SIGTERM, the process "
              << ending.elapsed() << " ms after\n";
    // The simulator it started went with it.
    EXPECT_FALSE(m_suite.HasLine(QStringLiteral("the simulator did not end")));
    m_suite.Enter();
    EXPECT_TRUE(WaitFor([] { return !FindSimulvexWindow(); }, kWaitMs));
}

void MidFlood(ConsoleSuite& suite, CSqlDatabase& database)
{
    ASSERT_TRUE(StartFlood(suite, 10000000));
    ASSERT_TRUE(WaitForStored(database, 1001));
}

void RightAfterFlood(ConsoleSuite& suite, CSqlDatabase& database)
{
    ASSERT_TRUE(StartFlood(suite, 50000));
    ASSERT_TRUE(WaitForFloodSent(suite, database));
}

void AfterSimulatorRestart(ConsoleSuite& suite, CSqlDatabase& database)
{
    const QString folder = suite.ProgramFolder(SuiteTree::kSimulvexName);
    const qint64 first = ProcessIn(folder);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(StartFlood(suite, 10000));
    ASSERT_TRUE(WaitForFloodSent(suite, database));
    ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGKILL), 0);
    // The link check finds the line hung up and starts a new simulator, whose link is up again.
    qint64 second = 0;
    ASSERT_TRUE(WaitFor([&] { return (second = ProcessIn(folder)) > 0 && second != first; }, kRestartWithinMs));
    quint8 state = 255;
    ASSERT_TRUE(WaitFor([&] {
        return database.ReadComStat(database.PbxComId(0), state) == kNoError && state == kNoError &&
               suite.SimulvexCommand(QStringLiteral("status")).contains(QLatin1String("reporting=on"));
    }, kRestartWithinMs));
}

INSTANTIATE_TEST_SUITE_P(Moments, PultexFloodStopTest,
                         ::testing::Values(StopCase{"MidFlood", MidFlood}, StopCase{"RightAfterFlood", RightAfterFlood},
                                           StopCase{"AfterSimulatorRestart", AfterSimulatorRestart}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
