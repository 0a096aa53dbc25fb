// Refresko as a program of its own in a suite tree: found by its title as the console finds it, ending
// by itself after an automatic check with nothing new or against a server that never answers, leaving
// the title to a first updater, and ending in order on SIGTERM.
#include "suiteipc.h"
#include "buildtreepaths.h"
#include "silentserver.h"
#include "updatertesting.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <csignal>

namespace {

constexpr int kWaitMs = 30000;
const QString kTitle = QStringLiteral("Refresko");

class RefreskoProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.IsReady()) << m_tree.Problem().toStdString();
        m_tree.Install({1, 5});
        ASSERT_TRUE(QFile::copy(BuildTreePath(QStringLiteral(REFRESKO_PROGRAM)), Program()));
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(Program());
        ASSERT_TRUE(m_process.waitForStarted(kWaitMs));
        ASSERT_TRUE(WaitFor([] { return SuiteIpc::Find(SuiteIpc::Key::WindowTitle, kTitle); }, kWaitMs));
    }

    QString Program() const { return m_tree.Suite().ProgramFolder() + kTitle; }

    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    bool EndedCleanly()
    {
        return m_process.waitForFinished(kWaitMs) && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    UpdaterTestSuite m_tree;
    QProcess m_process;
};

TEST_F(RefreskoProgram, AnAutomaticCheckWithNothingNewEndsItWithoutABox)
{
    ASSERT_TRUE(m_tree.AddPatch({1, 5}, "installed"));
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowTitle, kTitle, WM_COMMAND, 1004, 0));
    // A box would keep the program waiting for an answer.
    EXPECT_TRUE(EndedCleanly());
    EXPECT_FALSE(SuiteIpc::Find(SuiteIpc::Key::WindowTitle, kTitle));
}

// The server takes the connection and never answers: the check ends when its time-out has passed, and
// with it the program, without a box that would wait for an answer.
TEST_F(RefreskoProgram, AnAutomaticCheckAgainstASilentServerEndsIt)
{
    SilentServer silent;
    ASSERT_TRUE(silent.IsListening());
    m_tree.PointAtPort(silent.Port());
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowTitle, kTitle, WM_COMMAND, 1004, 0));
    EXPECT_TRUE(EndedCleanly());
    EXPECT_FALSE(SuiteIpc::Find(SuiteIpc::Key::WindowTitle, kTitle));
}

// The console finds the first updater by its title and posts to it: a second one would wait for ever.
TEST_F(RefreskoProgram, ASecondUpdaterEndsAtOnceAndLeavesTheTitleToTheFirst)
{
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(Program());
    ASSERT_TRUE(second.waitForStarted(kWaitMs));
    const bool ended = second.waitForFinished(kWaitMs);
    if (!ended) {
        second.kill();
        second.waitForFinished(kWaitMs);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(m_process.state(), QProcess::Running);
    EXPECT_TRUE(SuiteIpc::Find(SuiteIpc::Key::WindowTitle, kTitle));
}

TEST_F(RefreskoProgram, EndsInOrderOnSigtermWhileIdle)
{
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    EXPECT_TRUE(EndedCleanly());
}

TEST_F(RefreskoProgram, EndsInOrderOnSigtermDuringTheListing)
{
    // Enough patches for the listing's paced progress to last a while, and newer ones, so that a
    // question would follow.
    for (std::uint16_t build = 1; build <= 20; ++build)
        ASSERT_TRUE(m_tree.AddPatch({1, build}, "patch"));
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowTitle, kTitle, WM_COMMAND, 1004, 0));
    ASSERT_TRUE(WaitFor([this] { return m_tree.Server().Log().contains(QStringLiteral("logged in")); }, kWaitMs));
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    EXPECT_TRUE(EndedCleanly());
    EXPECT_FALSE(QFile::exists(m_tree.Suite().SharedFolder() + QStringLiteral("LastUpdate.exe")));
}

}  // namespace
