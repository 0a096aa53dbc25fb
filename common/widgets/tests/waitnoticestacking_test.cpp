// Where the windows a program shows unasked stand on a real X server with a window manager (its wait
// notice in the background, a window of a start the user did not ask for): the test starts Xvfb, openbox
// and another program's window the user works in (xmessage), then runs its own second half in a child
// process on that display, where the window manager decides the stacking.
#include "activewindow.h"
#include "childprocesstest.h"
#include "databasewaitnotice.h"
#include "unaskedwindow.h"
#include "virtualdisplay.h"
#include "waitdlg.h"
#include "waitfor.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr char kChildFlag[] = "SUITE_STACKING_CHILD";
constexpr char kChildSuite[] = "WaitNoticeStackingChildProcess";
constexpr int kWindowAttempts = 4;
constexpr int kWindowManagedMs = 8000;

// The child runs on the display its DISPLAY names.
std::vector<quint64> RootWindows(const char* property)
{
    return RootWindowIds(qEnvironmentVariable("DISPLAY"), property);
}

// Bottom to top.
std::vector<quint64> Stacking() { return RootWindows("_NET_CLIENT_LIST_STACKING"); }

quint64 ActiveWindow()
{
    const auto active = RootWindows("_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

int StackPlace(quint64 window)
{
    const auto stacking = Stacking();
    const auto found = std::find(stacking.begin(), stacking.end(), window);
    return found == stacking.end() ? -1 : static_cast<int>(found - stacking.begin());
}

class WaitNoticeStacking : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = std::make_unique<VirtualDisplay>();
        ASSERT_TRUE(m_display->Failure().isEmpty()) << m_display->Failure().toStdString();
        qputenv("DISPLAY", m_display->Name().toLocal8Bit());
        // A window mapped while openbox still starts is sometimes never managed (it stays unframed, never
        // active): such a window is replaced by a new one.
        bool active = false;
        for (int attempt = 0; attempt < kWindowAttempts && !active; ++attempt) {
            m_theirs.Stop();
            m_theirs.Process().start(QStringLiteral("xmessage"),
                                     {QStringLiteral("-geometry"), QStringLiteral("400x200+150+150"),
                                      QStringLiteral("Check-in list")});
            active = WaitFor([] { return ActiveWindow() != 0 && !Stacking().empty(); }, kWindowManagedMs);
        }
        ASSERT_TRUE(active) << "no window of another program became active";
    }

    void TearDown() override
    {
        m_theirs.Stop();
        m_display.reset();
        qunsetenv("DISPLAY");
    }

    // Runs the child's half named by `test` on the test's display.
    void RunChild(const QString& test)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), m_display->Name());
        environment.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(ChildProcessProgram(), ChildProcessTestArguments(QString::fromLatin1(kChildSuite), test));
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }

    std::unique_ptr<VirtualDisplay> m_display;
    DisplayProgram m_theirs;
};

// The child's half: run by the test below on its display.
TEST(WaitNoticeStackingChildProcess, ANoticeInTheBackgroundStandsUnderTheActiveWindowOfAnotherProgram)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildFlag)) << "run by WaitNoticeStacking on its own display";
    const quint64 theirs = ActiveWindow();
    ASSERT_NE(theirs, 0u);

    // A program's window under the one the user works in, as the engine leaves its window after its start.
    QWidget frame;
    frame.setAttribute(Qt::WA_ShowWithoutActivating);
    frame.setGeometry(50, 50, 600, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const auto frameId = static_cast<quint64>(frame.winId());
    frame.lower();
    ASSERT_TRUE(WaitFor([&] { return StackPlace(frameId) >= 0 && StackPlace(frameId) < StackPlace(theirs); }));

    // Its thread waits for the database: the notice shows for the whole wait.
    CDatabaseWaitNotice notice(&frame);
    CWaitDlg* dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        notice.KeepWaiting();
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* shown = qobject_cast<CWaitDlg*>(widget); shown && shown->isVisible())
                dialog = shown;
        return dialog && StackPlace(static_cast<quint64>(dialog->window()->winId())) >= 0;
    }, 10000));
    const auto noticeId = static_cast<quint64>(dialog->window()->winId());
    // The window manager has stacked both; a moment more for a late raise.
    WaitFor([] { return false; }, 500);
    notice.KeepWaiting();

    EXPECT_EQ(ActiveWindow(), theirs);
    EXPECT_GT(StackPlace(theirs), StackPlace(noticeId));
    EXPECT_GT(StackPlace(theirs), StackPlace(frameId));
    notice.WaitEnded();
    EXPECT_EQ(ActiveWindow(), theirs);
}

// A maximized window shown unasked (the operator console the engine starts) goes under the window the
// user works in and takes no focus; once the user turns to it, it is no longer another program's.
TEST(WaitNoticeStackingChildProcess, AWindowShownUnaskedStandsUnderTheActiveWindowOfAnotherProgram)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildFlag)) << "run by WaitNoticeStacking on its own display";
    const quint64 theirs = ActiveWindow();
    ASSERT_NE(theirs, 0u);
    EXPECT_TRUE(AnotherProgramIsActive());

    QWidget frame;
    ShowUnaskedWindow(frame, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const auto frameId = static_cast<quint64>(frame.winId());
    ASSERT_TRUE(WaitFor([&] { return StackPlace(frameId) >= 0; }));
    // A moment more for a late raise or focus change.
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(ActiveWindow(), theirs);
    EXPECT_LT(StackPlace(frameId), StackPlace(theirs));
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_FALSE(frame.testAttribute(Qt::WA_ShowWithoutActivating)) << "later shows activate as usual";

    frame.raise();
    frame.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == frameId; }));
    EXPECT_FALSE(AnotherProgramIsActive());
}

TEST_F(WaitNoticeStacking, ANoticeInTheBackgroundCoversNoWindowOfAnotherProgram)
{
    RunChild(QStringLiteral("ANoticeInTheBackgroundStandsUnderTheActiveWindowOfAnotherProgram"));
}

TEST_F(WaitNoticeStacking, AWindowShownUnaskedCoversNoWindowOfAnotherProgram)
{
    RunChild(QStringLiteral("AWindowShownUnaskedStandsUnderTheActiveWindowOfAnotherProgram"));
}

}  // namespace
