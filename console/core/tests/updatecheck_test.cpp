#include "updatecheck.h"

#include "enginesettingsfile.h"
#include "fakeupdater.h"
#include "registrykey.h"
#include "silentserver.h"
#include "tempsuite.h"
#include "terminationrequest.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <limits>

#include <sys/types.h>

namespace {

const OleDate kNow(2024, 6, 15, 12, 0, 0);
// The updater's own time-out on a server that never answers is ten seconds.
constexpr int kUpdaterEndMs = 40000;

// The processes whose command line names the program: the updater itself, or a script standing in front
// of it.
QList<pid_t> ProcessesOf(const QString& program)
{
    const QByteArray name = program.toLocal8Bit();
    QList<pid_t> found;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString folder = processes.next();
        QFile commandLine(folder + QStringLiteral("/cmdline"));
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().split('\0').contains(name))
            found.append(static_cast<pid_t>(QFileInfo(folder).fileName().toInt()));
    }
    return found;
}

int ProcessesRunning(const QString& program) { return static_cast<int>(ProcessesOf(program).size()); }

// A suite whose updater is the real Refresko, its update server a socket that takes connections and never
// answers.
class SilentServerSuite {
public:
    SilentServerSuite() : m_suite(QStringLiteral("Pultex"))
    {
        const RegistryKey network(QStringLiteral("Network"));
        network.WriteString(QStringLiteral("UpdateServerHost"), QStringLiteral("127.0.0.1"));
        network.WriteInt(QStringLiteral("UpdateServerPort"), m_server.Port());
    }

    bool IsReady() const { return m_suite.IsValid() && m_server.IsListening(); }

    // The updater program at its place, or a script there that starts it after `delaySeconds`.
    bool InstallUpdater(int delaySeconds = 0) const
    {
        const QString place = UpdaterPath();
        const QString program = delaySeconds > 0 ? place + QStringLiteral("-program") : place;
        if (!QDir().mkpath(QFileInfo(place).path())
            || !QFile::copy(BuildTreePath(QStringLiteral(REFRESKO_PROGRAM)), program))
            return false;
        if (delaySeconds == 0)
            return true;
        QFile script(place);
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write(QStringLiteral("#!/bin/sh\nsleep %1\nexec '%2'\n").arg(delaySeconds).arg(program).toUtf8());
        script.close();
        return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

    // The updaters this suite still runs, when a test fails while they wait.
    ~SilentServerSuite()
    {
        for (const QString& program : {UpdaterPath(), UpdaterPath() + QStringLiteral("-program")})
            for (const pid_t process : ProcessesOf(program))
                ::kill(process, SIGKILL);
    }

private:
    SilentServer m_server;
    TempSuite m_suite;
};

TEST(UpdateCheck, DueWhenTheIntervalHasPassed)
{
    const struct {
        int interval;
        double daysAgo;
        bool due;
    } cases[] = {
        {0, 0.0, true},       // at every start
        {0, -3.0, true},
        {7, 6.5, false},
        {7, 7.0, false},      // strictly more than the interval
        {7, 7.2, true},
        {14, 13.9, false},
        {30, 30.5, true},
        {255, 254.9, false},  // "never" is 255 days
        {255, 255.1, true},
        {7, -1.0, false},     // a last check in the future
    };
    for (const auto& entry : cases) {
        EngineSettings settings(kNow.AddDays(-entry.daysAgo));
        settings.updateIntervalDays = static_cast<std::uint8_t>(entry.interval);
        EXPECT_EQ(IsUpdateCheckDue(settings, kNow), entry.due) << entry.interval << " " << entry.daysAgo;
    }
}

TEST(UpdateCheck, LastCheckThatIsNoDateMakesTheCheckDue)
{
    EngineSettings settings{OleDate(std::numeric_limits<double>::quiet_NaN())};
    EXPECT_TRUE(IsUpdateCheckDue(settings, kNow));
}

TEST(UpdateCheck, UpdaterLiesInItsOwnFolder)
{
    TempSuite suite(QStringLiteral("Pultex"));
    EXPECT_EQ(UpdaterPath(), suite.SuiteFolder() + QStringLiteral("Refresko/Refresko"));
}

TEST(UpdateCheck, StartupCheckStoresTheStartTimeAndAsksForAnAutomaticCheck)
{
    TempSuite suite(QStringLiteral("Pultex"));
    FakeUpdater updater;
    ASSERT_TRUE(updater.WaitUntilFound());

    EngineSettings settings(kNow.AddDays(-10));
    UpdateCheck check(settings);
    check.RunAtStartup(kNow);
    // The time is stored as the check begins, before the wait for the updater's dialog.
    EXPECT_TRUE(check.IsWaiting());
    EXPECT_EQ(settings.lastUpdateCheck, kNow);
    EngineSettings saved(OleDate(2000, 1, 1));
    ASSERT_EQ(LoadEngineSettings(saved), 1);
    EXPECT_EQ(saved.lastUpdateCheck, kNow);

    ASSERT_TRUE(WaitFor([&] { return !check.IsWaiting(); }, FakeUpdater::kStartTimeoutMs));
    EXPECT_EQ(check.PostedCommands(), 1);
    EXPECT_EQ(updater.ReceivedMessage(), QStringLiteral("273 1004 0"));
}

// A termination request while the check waits for a dialog that is there ends the wait: nothing is
// posted. Run in a process of its own, as the request stays for the rest of the process.
int PostedAfterATerminationRequest()
{
    TerminationRequest watcher;
    TempSuite suite(QStringLiteral("Pultex"));
    FakeUpdater updater;
    if (!watcher.IsWatching() || !updater.WaitUntilFound())
        return 2;
    EngineSettings settings(kNow.AddDays(-10));
    UpdateCheck check(settings);
    check.RunAtStartup(kNow);
    if (!check.IsWaiting() || std::raise(SIGTERM) != 0)
        return 3;
    if (!WaitFor([&] { return !check.IsWaiting(); }, FakeUpdater::kStartTimeoutMs))
        return 4;
    return check.PostedCommands() == 0 ? 0 : 1;
}

TEST(UpdateCheckDeathTest, ATerminationRequestEndsTheWaitAndNothingIsPosted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(PostedAfterATerminationRequest()), testing::ExitedWithCode(0), "");
}

// An updater whose dialog opens after the usual wait still gets its check.
TEST(UpdateCheck, AnUpdaterSlowToOpenIsStillAskedForItsCheck)
{
    TempSuite suite(QStringLiteral("Pultex"));
    QTemporaryDir folder;
    const QString received = folder.filePath(QStringLiteral("received.txt"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(UpdaterPath()).path()));
    QFile updater(UpdaterPath());
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.write(QStringLiteral("#!/bin/sh\nsleep %1\nexec '%2' '%3' '%4'\n")
                      .arg((kUpdaterStartWaitMs + 200) / 1000.0)
                      .arg(BuildTreePath(QStringLiteral(FAKE_UPDATER_PATH)), ProgramFilePath(), received)
                      .toUtf8());
    updater.close();
    ASSERT_TRUE(updater.setPermissions(updater.permissions() | QFileDevice::ExeOwner));

    EngineSettings settings(kNow.AddDays(-10));
    UpdateCheck check(settings);
    check.RunAtStartup(kNow);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(received).size() > 0; }, FakeUpdater::kStartTimeoutMs));
    QFile output(received);
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    EXPECT_EQ(output.readAll().trimmed(), QByteArray("273 1004 0"));
}

// Each start of the console hands the updater it started an automatic check; the update server takes the
// connection and never answers. The updater that got the check ends once its time-out has passed, and the
// one started by the next start, finding the first still waiting, ends at once: none is left running.
TEST(UpdateCheck, ChecksAgainstASilentServerLeaveNoUpdaterRunning)
{
    SilentServerSuite suite;
    ASSERT_TRUE(suite.IsReady());
    ASSERT_TRUE(suite.InstallUpdater());
    EngineSettings settings(kNow.AddDays(-10));
    UpdateCheck check(settings);
    for (int start = 1; start <= 2; ++start) {
        check.RunAtStartup(kNow);
        ASSERT_TRUE(WaitFor([&] { return !check.IsWaiting(); }, FakeUpdater::kStartTimeoutMs)) << start;
        EXPECT_EQ(check.PostedCommands(), start);
    }
    EXPECT_TRUE(WaitFor([] { return ProcessesRunning(UpdaterPath()) == 0; }, kUpdaterEndMs))
        << ProcessesRunning(UpdaterPath()) << " still running";
}

// An updater whose dialog is not found by the end of the check never gets its command: the check ends it
// rather than leave it waiting.
TEST(UpdateCheck, ACheckThatFindsNoDialogEndsTheUpdaterItStarted)
{
    SilentServerSuite suite;
    ASSERT_TRUE(suite.IsReady());
    const int lateSeconds = (kUpdaterStartWaitMs + kUpdaterLateStartMs) / 1000 + 5;
    ASSERT_TRUE(suite.InstallUpdater(lateSeconds));
    EngineSettings settings(kNow.AddDays(-10));
    UpdateCheck check(settings);
    check.RunAtStartup(kNow);
    ASSERT_TRUE(WaitFor([] { return ProcessesRunning(UpdaterPath()) == 1; }, FakeUpdater::kStartTimeoutMs));
    ASSERT_TRUE(WaitFor([&] { return !check.IsWaiting(); }, FakeUpdater::kStartTimeoutMs));
    EXPECT_EQ(check.PostedCommands(), 0);
    const QString program = UpdaterPath() + QStringLiteral("-program");
    EXPECT_TRUE(WaitFor([&] { return ProcessesRunning(UpdaterPath()) + ProcessesRunning(program) == 0; },
                        kUpdaterEndMs));
}

TEST(UpdateCheck, MissingUpdaterIsSilentAndTheCheckIsStillStored)
{
    TempSuite suite(QStringLiteral("Pultex"));
    EngineSettings settings(kNow.AddDays(-10));
    const OleDate before = OleDate::Now();
    UpdateCheck check(settings);
    check.CheckForUpdatesNow();
    EXPECT_GE(settings.lastUpdateCheck, before);
    EngineSettings saved(OleDate(2000, 1, 1));
    ASSERT_EQ(LoadEngineSettings(saved), 1);
    EXPECT_EQ(saved.lastUpdateCheck, settings.lastUpdateCheck);
    ASSERT_TRUE(WaitFor([&] { return !check.IsWaiting(); }, FakeUpdater::kStartTimeoutMs));
    EXPECT_EQ(check.PostedCommands(), 0);
}

}  // namespace
