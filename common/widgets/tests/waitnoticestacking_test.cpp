// Where the windows a program shows stand on a real X server with a window manager, and which has the
// keyboard: what it shows unasked (its wait notice in the background, a window or splash of a start the user
// did not ask for, an error box while the user works elsewhere) under the user's window, what the user asked
// for (a confirmation, the first questions of a start) in front. The test starts Xvfb, openbox and another
// program's window the user works in (xmessage), then runs its own second half in a child process on that
// display, where the window manager decides the stacking.
#include "activewindow.h"
#include "childprocesstest.h"
#include "databasewaitnotice.h"
#include "errorbox.h"
#include "splashdlg.h"
#include "unaskedwindow.h"
#include "virtualdisplay.h"
#include "waitdlg.h"
#include "waitfor.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr char kChildFlag[] = "SUITE_STACKING_CHILD";
constexpr char kChildSuite[] = "WaitNoticeStackingChildProcess";
// The mark a start by another program on its own (StartDetachedInBackground) leaves to the started one.
constexpr char kBackgroundStartVariable[] = "SUITE_BACKGROUND_START";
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

    // Runs the child's half named by `test` on the test's display, `background` as a start by another program
    // on its own.
    void RunChild(const QString& test, bool background = false)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), m_display->Name());
        environment.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
        if (background)
            environment.insert(QString::fromLatin1(kBackgroundStartVariable), QStringLiteral("1"));
        else
            environment.remove(QString::fromLatin1(kBackgroundStartVariable));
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
    // The keyboard goes back to the window the user sees on top, not nowhere.
    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == theirs; }, kWindowManagedMs));

    QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == frameId; }));
    EXPECT_TRUE(ProgramInUse());
}

// Another program's pop-up that stays on top (the operator console's event pop-up, the engine's ring
// pop-up): a window of a process of its own, shown without taking the focus. The process is this test
// program again, running the pop-up's half below.
struct PopUpOfAnotherProgram {
    DisplayProgram process;
    quint64 id = 0;

    bool Open(const QRect& place)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SUITE_POPUP_GEOMETRY"), QStringLiteral("%1,%2,%3,%4")
                                                                       .arg(place.x())
                                                                       .arg(place.y())
                                                                       .arg(place.width())
                                                                       .arg(place.height()));
        process.Process().setProcessEnvironment(environment);
        process.Process().start(ChildProcessProgram(),
                                ChildProcessTestArguments(QString::fromLatin1(kChildSuite), QStringLiteral("APopUp")));
        // Its window's id comes on a line of its own, after the test program's.
        WaitFor([&] {
            while (process.Process().canReadLine()) {
                const QString line = QString::fromLocal8Bit(process.Process().readLine()).trimmed();
                if (line.startsWith(QStringLiteral("popup ")))
                    id = line.mid(6).toULongLong();
            }
            return id != 0 || process.Process().state() == QProcess::NotRunning;
        }, kWindowManagedMs);
        return id != 0 && WaitFor([&] { return StackPlace(id) >= 0; }, kWindowManagedMs);
    }
};

// The pop-up's half: shown until its process is ended.
TEST(WaitNoticeStackingChildProcess, APopUp)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildFlag)) << "run by WaitNoticeStacking on its own display";
    const QStringList place = qEnvironmentVariable("SUITE_POPUP_GEOMETRY").split(u',');
    ASSERT_EQ(place.size(), 4);
    QWidget popUp(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    popUp.setAttribute(Qt::WA_ShowWithoutActivating);
    popUp.setGeometry(place.at(0).toInt(), place.at(1).toInt(), place.at(2).toInt(), place.at(3).toInt());
    popUp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popUp));
    std::printf("popup %llu\n", static_cast<unsigned long long>(popUp.winId()));
    std::fflush(stdout);
    for (;;)
        QTest::qWait(1000);
}

// What a program shows while the user works in it, with another program's pop-up staying on top over it:
// the program is in use, and a confirmation the user asked for ("Delete check-in?") comes in front of it,
// and of the other program's window, with the keyboard.
TEST(WaitNoticeStackingChildProcess, AConfirmationTheUserAskedForComesInFrontUnderAnotherProgramsPopUp)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildFlag)) << "run by WaitNoticeStacking on its own display";
    const quint64 theirs = ActiveWindow();
    ASSERT_NE(theirs, 0u);
    KeepUnaskedBoxesUnder();
    QMainWindow frame;
    frame.showMaximized();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const auto frameId = static_cast<quint64>(frame.winId());
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == frameId; }, kWindowManagedMs));
    PopUpOfAnotherProgram popUp;
    ASSERT_TRUE(popUp.Open(QRect(700, 520, 300, 200)));
    ASSERT_GT(StackPlace(popUp.id), StackPlace(frameId));
    WaitFor([] { return false; }, 500);
    ASSERT_EQ(ActiveWindow(), frameId);
    EXPECT_TRUE(ProgramInUse());

    quint64 boxId = 0;
    quint64 active = 0;
    int boxPlace = -1;
    int framePlace = -1;
    int theirPlace = -1;
    int popUpPlace = -1;
    bool closedByKeyboard = false;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        WaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QMessageBox*>(widget); shown && shown->isVisible())
                    box = shown;
            return box && StackPlace(static_cast<quint64>(box->winId())) >= 0 &&
                   ActiveWindow() == static_cast<quint64>(box->winId());
        }, kWindowManagedMs);
        if (!box)
            return;
        WaitFor([] { return false; }, 500);
        boxId = static_cast<quint64>(box->winId());
        active = ActiveWindow();
        boxPlace = StackPlace(boxId);
        framePlace = StackPlace(frameId);
        theirPlace = StackPlace(theirs);
        popUpPlace = StackPlace(popUp.id);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        closedByKeyboard = WaitFor([&] { return !box->isVisible(); }, kWindowManagedMs);
        if (!closedByKeyboard)
            box->done(QMessageBox::No);
    });
    const auto answer = QMessageBox::question(&frame, QStringLiteral("Lodgix"), QStringLiteral("Delete check-in?"));
    EXPECT_EQ(answer, QMessageBox::No);
    ASSERT_GE(boxPlace, 0);
    EXPECT_EQ(active, boxId) << "the confirmation is not active";
    EXPECT_GT(boxPlace, framePlace);
    EXPECT_GT(boxPlace, theirPlace);
    // The pop-up stays on top of it all the same.
    EXPECT_GT(popUpPlace, boxPlace);
    EXPECT_TRUE(closedByKeyboard) << "Escape did not reach the confirmation";
}

// A box a wait of a program in the background ends in (a compute's failure) comes under the window the
// user works in and takes no focus.
TEST(WaitNoticeStackingChildProcess, AnErrorBoxOfAProgramNotInUseStandsUnderTheActiveWindow)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildFlag)) << "run by WaitNoticeStacking on its own display";
    const quint64 theirs = ActiveWindow();
    ASSERT_NE(theirs, 0u);
    KeepUnaskedBoxesUnder();
    // The program runs: its start is over, its window under the user's.
    QMainWindow frame;
    frame.setGeometry(100, 100, 500, 350);
    ShowUnaskedWindow(frame, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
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

TEST_F(WaitNoticeStacking, AConfirmationTheUserAskedForComesInFrontWithTheKeyboard)
{
    RunChild(QStringLiteral("AConfirmationTheUserAskedForComesInFrontUnderAnotherProgramsPopUp"));
}

TEST_F(WaitNoticeStacking, AnErrorBoxOfAProgramNotInUseCoversNoWindowOfAnotherProgram)
{
    RunChild(QStringLiteral("AnErrorBoxOfAProgramNotInUseStandsUnderTheActiveWindow"));
}

// The first question of a start (Lodgix's "No operator is configured") while another program's window is
// active: in front with the keyboard when the user started the program, under the user's window when
// another program started it on its own.
TEST(WaitNoticeStackingChildProcess, AStartsFirstQuestionComesInFrontWhenTheUserStartedTheProgram)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildFlag)) << "run by WaitNoticeStacking on its own display";
    const quint64 theirs = ActiveWindow();
    ASSERT_NE(theirs, 0u);
    KeepUnaskedBoxesUnder();
    const bool asked = !StartedInBackground();
    quint64 active = 0;
    quint64 boxId = 0;
    int boxPlace = -1;
    int theirPlace = -1;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        WaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QMessageBox*>(widget); shown && shown->isVisible())
                    box = shown;
            return box && StackPlace(static_cast<quint64>(box->winId())) >= 0 &&
                   (!asked || ActiveWindow() == static_cast<quint64>(box->winId()));
        }, kWindowManagedMs);
        if (!box)
            return;
        WaitFor([] { return false; }, 500);
        boxId = static_cast<quint64>(box->winId());
        active = ActiveWindow();
        boxPlace = StackPlace(boxId);
        theirPlace = StackPlace(theirs);
        box->done(0);
    });
    QMessageBox::warning(nullptr, QStringLiteral("Lodgix"), QStringLiteral("No operator is configured"));
    ASSERT_GE(boxPlace, 0);
    if (asked) {
        EXPECT_EQ(active, boxId);
        EXPECT_GT(boxPlace, theirPlace);
    } else {
        EXPECT_EQ(active, theirs);
        EXPECT_LT(boxPlace, theirPlace);
    }
}

TEST_F(WaitNoticeStacking, AStartsFirstQuestionComesInFrontOnlyWhenTheUserStartedTheProgram)
{
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "started by another program on its own" : "started by the user");
        RunChild(QStringLiteral("AStartsFirstQuestionComesInFrontWhenTheUserStartedTheProgram"), background);
    }
}

// How the user brings forward a box kept under their window: the window manager raises it and asks it to
// take the keyboard.
struct BringingForward {
    const char* way;
    std::function<QStringList(quint64 box)> xdotool;
};

const BringingForward kBringingForward[] = {
    {"a click on the taskbar",
     [](quint64 box) { return QStringList{QStringLiteral("windowactivate"), QString::number(box)}; }},
    {"Alt+Tab", [](quint64) { return QStringList{QStringLiteral("key"), QStringLiteral("alt+Tab")}; }},
};

// A box of a program not in use (a compute's failure), kept under the user's window: brought forward, it
// takes the keyboard, and Escape closes it. The way is named by SUITE_BRINGING_FORWARD (an index).
TEST(WaitNoticeStackingChildProcess, AKeptBoxBroughtForwardTakesTheKeyboard)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildFlag)) << "run by WaitNoticeStacking on its own display";
    const BringingForward& way = kBringingForward[qEnvironmentVariableIntValue("SUITE_BRINGING_FORWARD")];
    const quint64 theirs = ActiveWindow();
    ASSERT_NE(theirs, 0u);
    KeepUnaskedBoxesUnder();
    QMainWindow frame;
    frame.setGeometry(100, 100, 500, 350);
    ShowUnaskedWindow(frame, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    quint64 boxId = 0;
    int keptPlace = -1;
    quint64 keptActive = 0;
    quint64 active = 0;
    int boxPlace = -1;
    int theirKeptPlace = -1;
    int theirPlace = -1;
    bool closedByKeyboard = false;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        WaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QMessageBox*>(widget); shown && shown->isVisible())
                    box = shown;
            return box && StackPlace(static_cast<quint64>(box->winId())) >= 0;
        }, kWindowManagedMs);
        if (!box)
            return;
        boxId = static_cast<quint64>(box->winId());
        WaitFor([] { return false; }, 500);
        keptPlace = StackPlace(boxId);
        theirKeptPlace = StackPlace(theirs);
        keptActive = ActiveWindow();
        QProcess::execute(QStringLiteral("xdotool"), way.xdotool(boxId));
        WaitFor([&] { return ActiveWindow() == boxId; }, kWindowManagedMs);
        active = ActiveWindow();
        boxPlace = StackPlace(boxId);
        theirPlace = StackPlace(theirs);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        closedByKeyboard = WaitFor([&] { return !box->isVisible(); }, kWindowManagedMs);
        if (!closedByKeyboard)
            box->done(0);
    });
    ShowErrorBox(QStringLiteral("Tarivo"), QStringLiteral("Database query error"), 44, QString());
    ASSERT_NE(boxId, 0u);
    EXPECT_LT(keptPlace, theirKeptPlace) << "kept under at first";
    EXPECT_EQ(keptActive, theirs);
    EXPECT_EQ(active, boxId) << way.way;
    EXPECT_GT(boxPlace, theirPlace) << way.way;
    EXPECT_TRUE(closedByKeyboard) << way.way << ": Escape did not reach the box";
}

TEST_F(WaitNoticeStacking, AKeptBoxBroughtForwardTakesTheKeyboard)
{
    for (int way = 0; way < int(std::size(kBringingForward)); ++way) {
        SCOPED_TRACE(kBringingForward[way].way);
        qputenv("SUITE_BRINGING_FORWARD", QByteArray::number(way));
        RunChild(QStringLiteral("AKeptBoxBroughtForwardTakesTheKeyboard"));
    }
    qunsetenv("SUITE_BRINGING_FORWARD");
}

// The engine restarts while the clerk fills in a dialog of the desk ("Set wake-up call"): its splash, shown
// for as long as the database keeps it waiting, goes under the dialog, which keeps the keyboard.
TEST(WaitNoticeStackingChildProcess, ASplashShownUnaskedStandsUnderTheUsersDialog)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildFlag)) << "run by WaitNoticeStacking on its own display";
    OtherProgramWindow dialog;
    ASSERT_TRUE(dialog.Open(QStringLiteral("Set wake-up call"), QStringLiteral("300x150+300+250")));

    CSplashDlg splash;
    splash.setAttribute(Qt::WA_ShowWithoutActivating);
    ShowUnaskedWindow(splash, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    const auto splashId = static_cast<quint64>(splash.winId());
    ASSERT_TRUE(WaitFor([&] { return StackPlace(splashId) >= 0; }));
    // A moment more for a late raise or focus change.
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(ActiveWindow(), dialog.id);
    EXPECT_LT(StackPlace(splashId), StackPlace(dialog.id));
}

TEST_F(WaitNoticeStacking, ASplashShownUnaskedCoversNoDialogOfAnotherProgram)
{
    RunChild(QStringLiteral("ASplashShownUnaskedStandsUnderTheUsersDialog"));
}

}  // namespace
