#include "process.h"

#include "waitfor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Process, DetachedProgramRunsInTheGivenFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(StartDetachedProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("pwd > started.txt")},
                                     folder.path()));
    const QString marker = folder.filePath(QStringLiteral("started.txt"));
    ASSERT_TRUE(WaitFor([&] {
        QFile file(marker);
        return file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == folder.path().toUtf8();
    }));
}

// The mark of a background start reaches the program started so, not one started as usual; the started
// program takes it off, so that what it starts in turn starts as usual.
TEST(Process, ABackgroundStartIsMarkedForTheStartedProgramAlone)
{
    QTemporaryDir folder;
    // Written aside and renamed, so that the file is never seen half written.
    const QString script = QStringLiteral("echo \"[$SUITE_BACKGROUND_START]\" > mark.tmp && mv mark.tmp mark.txt");
    ASSERT_TRUE(StartDetachedInBackground(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, folder.path()));
    ASSERT_TRUE(StartDetachedProcess(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"), QString(script).replace(QStringLiteral("mark."), QStringLiteral("plain."))},
                                     folder.path()));
    const auto content = [&](const char* name) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("none");
    };
    ASSERT_TRUE(WaitFor([&] { return content("mark.txt") != "none" && content("plain.txt") != "none"; }));
    EXPECT_EQ(content("mark.txt"), "[1]");
    EXPECT_EQ(content("plain.txt"), "[]");

    qputenv("SUITE_BACKGROUND_START", "1");
    EXPECT_TRUE(TakeBackgroundStartMark());
    EXPECT_FALSE(qEnvironmentVariableIsSet("SUITE_BACKGROUND_START"));
    EXPECT_FALSE(TakeBackgroundStartMark());
}

TEST(Process, MissingProgramFailsToStart)
{
    EXPECT_FALSE(StartDetachedProcess(QStringLiteral("/nonexistent/program")));
    EXPECT_EQ(RunProcess(QStringLiteral("/nonexistent/program"), {}, {}, 1000), -1);
}

TEST(Process, RunProcessGivesTheExitCodeOrKillsOnTimeOut)
{
    EXPECT_EQ(RunProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, {}, 5000), 3);
    EXPECT_EQ(RunProcess(QStringLiteral("/bin/sleep"), {QStringLiteral("10")}, {}, 100), -1);
}

}  // namespace
