// Where the windows a program shows unasked stand on a real X server with a window manager (its wait
// notice in the background, a window of a start the user did not ask for): the test starts Xvfb, openbox
// and another program's window the user works in (xmessage), then runs its own second half in a child
// process on that display, where the window manager decides the stacking.
#include "activewindow.h"
#include "childprocesstest.h"
#include "databasewaitnotice.h"
#include "errorbox.h"
#include "unaskedwindow.h"
#include "virtualdisplay.h"
#include "waitdlg.h"
#include "waitfor.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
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
    ActivateAskedWindow(frame);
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

// Another program's window of the child's own (a dialog of the desk's program), active once mapped.
struct OtherProgramWindow {
    DisplayProgram process;
    quint64 id = 0;

    bool Open(const QString& title, const QString& geometry)
    {
        const quint64 before = ActiveWindow();
        process.Process().start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), geometry, title});
        if (!WaitFor([&] { return ActiveWindow() != 0 && ActiveWindow() != before; }, kWindowManagedMs))
            return false;
        id = ActiveWindow();
        return true;
    }
};

// The engine restarted under a dialog of the desk: when the clerk closes that dialog, the window manager
// hands the focus on, and not to the engine's window the clerk never saw; once the clerk clicks it, it is
// theirs.
TEST(WaitNoticeStackingChildProcess, AWindowShownUnaskedDoesNotInheritTheFocusWhenTheUsersWindowCloses)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildFlag)) << "run by WaitNoticeStacking on its own display";
    const quint64 theirs = ActiveWindow();
    ASSERT_NE(theirs, 0u);
    OtherProgramWindow dialog;
    ASSERT_TRUE(dialog.Open(QStringLiteral("Set wake-up call"), QStringLiteral("300x150+200+200")));

    QWidget frame;
    frame.setGeometry(100, 100, 500, 350);
    ShowUnaskedWindow(frame, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const auto frameId = static_cast<quint64>(frame.winId());
    ASSERT_TRUE(WaitFor([&] { return StackPlace(frameId) >= 0; }));
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(ActiveWindow(), dialog.id);

    dialog.process.Stop();
    ASSERT_TRUE(WaitFor([&] { return StackPlace(dialog.id) < 0; }));
    // A moment more for a late focus change.
    WaitFor([] { return false; }, 500);
    EXPECT_NE(ActiveWindow(), frameId);
    EXPECT_FALSE(ProgramInUse());
    EXPECT_LT(StackPlace(frameId), StackPlace(theirs));

    QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == frameId; }));
    EXPECT_TRUE(ProgramInUse());
}

// Qt gave this program's window the focus, but another program's window stands over it: the user works
// there, and the wait's notice takes nothing from it (no modal window raised with the frame over theirs).
TEST(WaitNoticeStackingChildProcess, AFocusedWindowUnderAnotherProgramsIsNotInUse)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildFlag)) << "run by WaitNoticeStacking on its own display";
    const quint64 theirs = ActiveWindow();
    ASSERT_NE(theirs, 0u);
    QWidget frame;
    frame.setGeometry(50, 50, 600, 400);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const auto frameId = static_cast<quint64>(frame.winId());
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == frameId; }));
    EXPECT_TRUE(ProgramInUse());
    // The other program's window comes over it; the keyboard stays with the frame.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("windowraise"), QString::number(theirs)}),
              0);
    ASSERT_TRUE(WaitFor([&] { return StackPlace(theirs) > StackPlace(frameId); }));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &frame; }));
    EXPECT_EQ(ActiveWindow(), frameId);
    EXPECT_FALSE(ProgramInUse());

    CDatabaseWaitNotice notice(&frame);
    CWaitDlg* dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        notice.KeepWaiting();
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* shown = qobject_cast<CWaitDlg*>(widget); shown && shown->isVisible())
                dialog = shown;
        return dialog && StackPlace(static_cast<quint64>(dialog->window()->winId())) >= 0;
    }, 10000));
    WaitFor([] { return false; }, 500);
    notice.KeepWaiting();
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    EXPECT_GT(StackPlace(theirs), StackPlace(static_cast<quint64>(dialog->window()->winId())));
    EXPECT_GT(StackPlace(theirs), StackPlace(frameId));
    notice.WaitEnded();
}

// A box a wait of a program in the background ends in (a compute's failure) comes under the window the
// user works in and takes no focus.
TEST(WaitNoticeStackingChildProcess, AnErrorBoxOfAProgramNotInUseStandsUnderTheActiveWindow)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildFlag)) << "run by WaitNoticeStacking on its own display";
    const quint64 theirs = ActiveWindow();
    ASSERT_NE(theirs, 0u);
    KeepUnaskedBoxesUnder();
    quint64 active = 0;
    int boxPlace = -1;
    int theirPlace = -1;
    bool focusable = true;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        WaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QMessageBox*>(widget); shown && shown->isVisible())
                    box = shown;
            return box && StackPlace(static_cast<quint64>(box->winId())) >= 0;
        }, 10000);
        if (!box)
            return;
        // A moment more for a late raise or focus change.
        WaitFor([] { return false; }, 500);
        active = ActiveWindow();
        boxPlace = StackPlace(static_cast<quint64>(box->winId()));
        theirPlace = StackPlace(theirs);
        focusable = !(box->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
        box->done(0);
    });
    ShowErrorBox(QStringLiteral("Tarivo"), QStringLiteral("Database query error"), 44, QString());
    EXPECT_EQ(active, theirs);
    EXPECT_GE(boxPlace, 0);
    EXPECT_LT(boxPlace, theirPlace);
    EXPECT_FALSE(focusable);
}

TEST_F(WaitNoticeStacking, AWindowShownUnaskedInheritsNoFocus)
{
    RunChild(QStringLiteral("AWindowShownUnaskedDoesNotInheritTheFocusWhenTheUsersWindowCloses"));
}

TEST_F(WaitNoticeStacking, AFocusedWindowUnderAnotherProgramsIsNotInUse)
{
    RunChild(QStringLiteral("AFocusedWindowUnderAnotherProgramsIsNotInUse"));
}

TEST_F(WaitNoticeStacking, AnErrorBoxOfAProgramNotInUseCoversNoWindowOfAnotherProgram)
{
    RunChild(QStringLiteral("AnErrorBoxOfAProgramNotInUseStandsUnderTheActiveWindow"));
}

}  // namespace
