#include "updatecheck.h"

#include "enginesettingsfile.h"
#include "fakeupdater.h"
#include "tempsuite.h"
#include "terminationrequest.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <limits>

namespace {

const OleDate kNow(2024, 6, 15, 12, 0, 0);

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
