// Where the wait notice of a program in the background stands on a real X server with a window manager:
// the test starts Xvfb, openbox and another program's window the user works in (xmessage), then runs its
// own second half in a child process on that display, where the window manager decides the stacking.
#include "databasewaitnotice.h"
#include "waitdlg.h"
#include "waitfor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr char kChildFlag[] = "SUITE_STACKING_CHILD";

QString Xprop(const QStringList& arguments)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), arguments);
    if (!xprop.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

// The window ids a root property lists ("... # 0x200003, 0x400007"), in the property's order.
std::vector<quint64> RootWindows(const char* property)
{
    std::vector<quint64> windows;
    const QString text = Xprop({QStringLiteral("-root"), QString::fromLatin1(property)});
    const qsizetype hash = text.indexOf(u'#');
    if (hash < 0)
        return windows;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto match = id.globalMatch(text.mid(hash)); match.hasNext();)
        windows.push_back(match.next().captured().toULongLong(nullptr, 16));
    return windows;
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

// A process of the test's display, ended with the test.
struct DisplayProcess {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    ~DisplayProcess()
    {
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
        process->waitForFinished(3000);
    }
};

class WaitNoticeStacking : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox", "xmessage", "xprop"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/bootstrap installs it)";
        // A display number no other server uses.
        for (int number = 91; number < 140 && m_display.isEmpty(); ++number)
            if (!QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) &&
                !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                m_display = QStringLiteral(":%1").arg(number);
        ASSERT_FALSE(m_display.isEmpty());
        qputenv("DISPLAY", m_display.toLocal8Bit());
        m_server.process->start(QStringLiteral("Xvfb"),
                                {m_display, QStringLiteral("-screen"), QStringLiteral("0"),
                                 QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + m_display.mid(1)); },
                            20000));
        m_manager.process->start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(WaitFor([] { return !RootWindows("_NET_SUPPORTING_WM_CHECK").empty(); }, 20000));
        m_theirs.process->start(QStringLiteral("xmessage"),
                                {QStringLiteral("-geometry"), QStringLiteral("400x200+150+150"),
                                 QStringLiteral("Check-in list")});
        ASSERT_TRUE(WaitFor([] { return ActiveWindow() != 0 && !Stacking().empty(); }, 20000));
    }

    void TearDown() override { qunsetenv("DISPLAY"); }

    QString m_display;
    DisplayProcess m_server;
    DisplayProcess m_manager;
    DisplayProcess m_theirs;
};

// The child's half: run by the test below on its display, skipped everywhere else.
TEST(WaitNoticeStackingChild, ANoticeInTheBackgroundStandsUnderTheActiveWindowOfAnotherProgram)
{
    if (qEnvironmentVariableIsEmpty(kChildFlag))
        GTEST_SKIP() << "run by WaitNoticeStacking on its own display";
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

TEST_F(WaitNoticeStacking, ANoticeInTheBackgroundCoversNoWindowOfAnotherProgram)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WaitNoticeStackingChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
