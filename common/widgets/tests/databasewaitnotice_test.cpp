#include "databasewaitnotice.h"

#include "blockingsocket.h"
#include "dbconnection.h"
#include "engineclient.h"
#include "engineerrorcode.h"
#include "freezableserverhost.h"
#include "messagetarget.h"
#include "silentserveraddress.h"
#include "stringtable.h"
#include "tempsuite.h"
#include "testcatalog.h"
#include "waitdlg.h"
#include "waitfor.h"
#include "widgettesting.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace {

// A window that counts its paints.
class PaintedWindow : public QWidget {
public:
    PaintedWindow() { resize(200, 120); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Receives window messages as the programs' windows do; notes whether a wait was under way.
class MessageReceiver : public QObject {
public:
    explicit MessageReceiver(const bool& waiting) : m_waiting(waiting) {}
    int received = 0;
    int receivedDuringWait = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != WindowMessageEvent::EventType())
            return QObject::event(event);
        ++received;
        if (m_waiting)
            ++receivedDuringWait;
        return true;
    }

private:
    const bool& m_waiting;
};

// Acts once the notice is shown: the notice's own events pass while the connection waits.
class NoticeWatcher : public QObject {
public:
    explicit NoticeWatcher(std::function<void(CWaitDlg&)> onShown) : m_onShown(std::move(onShown))
    {
        qApp->installEventFilter(this);
    }
    ~NoticeWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto notice = qobject_cast<CWaitDlg*>(watched))
                m_onShown(*notice);
        return false;
    }

private:
    std::function<void(CWaitDlg&)> m_onShown;
};

// Drives a wait as its user would: once the notice shows, the window is asked to repaint; once it has,
// the user presses Cancel. Notes the notice's text and modality and how often the window painted meanwhile.
class CancelOncePainted {
public:
    explicit CancelOncePainted(PaintedWindow& window)
        : m_window(window), m_watcher([this](CWaitDlg& shown) { OnShown(shown); })
    {
    }

    QString noticeText;
    bool noticeModal = false;
    int paintsDuringWait = 0;

private:
    void OnShown(CWaitDlg& shown)
    {
        noticeText = shown.Text();
        noticeModal = shown.isModal();
        m_wait = &shown;
        QMetaObject::invokeMethod(qApp, [this] {
            m_paintsBefore = m_window.paints;
            m_window.update();
            PressWhenPainted();
        }, Qt::QueuedConnection);
    }

    void PressWhenPainted()
    {
        if (!m_wait)
            return;
        if (m_window.paints == m_paintsBefore) {
            QMetaObject::invokeMethod(qApp, [this] { PressWhenPainted(); }, Qt::QueuedConnection);
            return;
        }
        paintsDuringWait = m_window.paints - m_paintsBefore;
        QTest::mouseClick(m_wait->findChild<QPushButton*>(QString::number(CWaitDlg::kFirstButton)), Qt::LeftButton);
    }

    PaintedWindow& m_window;
    NoticeWatcher m_watcher;
    QPointer<CWaitDlg> m_wait;
    int m_paintsBefore = -1;
};

// The notice of a program the user works in stands modal over its window. That of a program in the
// background (no window of it active) is a part of its window, in its bottom right corner, and no modal
// window: window managers raise a modal child with its parent and place any new window on top, covering the
// window the user works in (WaitNoticeStacking shows it on a real X server). A program whose window is
// hidden shows it in the screen's corner, taking no focus.
TEST(DatabaseWaitNotice, ANoticeOfAProgramInTheBackgroundIsAPartOfItsWindowInItsCorner)
{
    PaintedWindow window;
    window.resize(640, 480);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    enum class Program { kInUse, kInTheBackground, kHidden };
    for (const Program program : {Program::kInUse, Program::kInTheBackground, Program::kHidden}) {
        if (program == Program::kInUse) {
            window.activateWindow();
            ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &window; }));
        } else {
            if (program == Program::kHidden)
                window.hide();
            QApplication::setActiveWindow(nullptr);
            ASSERT_EQ(QApplication::activeWindow(), nullptr);
        }
        CDatabaseWaitNotice notice(&window);
        EXPECT_TRUE(notice.KeepWaiting());
        CWaitDlg* shown = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto dialog = qobject_cast<CWaitDlg*>(widget))
                shown = dialog;
        const int at = static_cast<int>(program);
        ASSERT_NE(shown, nullptr) << at;
        ASSERT_TRUE(WaitFor([&] { return shown->isVisible(); })) << at;
        EXPECT_TRUE(shown->testAttribute(Qt::WA_ShowWithoutActivating)) << at;
        switch (program) {
        case Program::kInUse:
            EXPECT_TRUE(shown->isWindow());
            EXPECT_EQ(shown->parentWidget(), &window);
            EXPECT_TRUE(shown->isModal());
            break;
        case Program::kInTheBackground:
            EXPECT_FALSE(shown->isWindow());
            EXPECT_EQ(shown->parentWidget(), &window);
            EXPECT_FALSE(shown->isModal());
            EXPECT_EQ(shown->geometry().bottomRight(), window.rect().bottomRight());
            break;
        case Program::kHidden:
            EXPECT_TRUE(shown->isWindow());
            EXPECT_EQ(shown->parentWidget(), nullptr);
            EXPECT_FALSE(shown->isModal());
            EXPECT_TRUE(shown->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
            break;
        }
        notice.WaitEnded();
    }
}

// A wait that a lock opened and the server's silence goes on with (a network cut during a lock's wait):
// the notice says what it waits for now, not what opened it.
TEST(DatabaseWaitNotice, TheNoticesTextFollowsTheCauseOfTheWait)
{
    using Wait = BusyWaitObserver::Wait;
    CDatabaseWaitNotice notice;
    notice.WaitIsFor(Wait::kLock);
    EXPECT_TRUE(notice.KeepWaiting());
    CWaitDlg* shown = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto dialog = qobject_cast<CWaitDlg*>(widget))
            shown = dialog;
    ASSERT_NE(shown, nullptr);
    const struct {
        Wait wait;
        unsigned text;
    } steps[] = {{Wait::kLock, CDatabaseWaitNotice::kCatalogBusyText},
                 {Wait::kAnswer, CDatabaseWaitNotice::kAnswerWaitText},
                 {Wait::kConnection, CDatabaseWaitNotice::kConnectionWaitText},
                 {Wait::kLock, CDatabaseWaitNotice::kCatalogBusyText}};
    for (const auto& step : steps) {
        notice.WaitIsFor(step.wait);
        EXPECT_TRUE(notice.KeepWaiting());
        EXPECT_EQ(shown->Text(), LoadResString(step.text)) << step.text;
    }
    notice.WaitEnded();
}

TEST(DatabaseWaitNotice, AWaitForAnotherProgramsLockKeepsTheWindowsPaintedAndCancelEndsItWithTheError)
{
    TempSuite suite;
    TestCatalog catalog(DbBackend::kSqlite);
    {
        CDbConnection server(catalog.Parameters());
        server.SetTarget(QString(), false);
        ASSERT_EQ(server.Open(), kNoError);
        ASSERT_EQ(server.Dialect().CreateCatalog(server), kNoError);
    }
    CDbConnection connection(catalog.Parameters());
    CDbConnection otherProgram(catalog.Parameters());
    ASSERT_EQ(connection.Open(), kNoError);
    ASSERT_EQ(connection.OpenRecordset(QStringLiteral("CREATE TABLE Sample (Number integer)")), kNoError);
    ASSERT_EQ(otherProgram.Open(), kNoError);
    ASSERT_EQ(otherProgram.BeginTransaction(), kNoError);

    PaintedWindow window;
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    CDatabaseWaitNotice notice(&window);
    connection.SetBusyWaitObserver(&notice);

    // Work that could use the connection waits for the end of the wait: a timer and a worker's message.
    bool waiting = false;
    bool timerRan = false;
    bool timerRanDuringWait = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        timerRan = true;
        timerRanDuringWait = waiting;
    });
    timer.start(1);
    MessageReceiver receiver(waiting);
    QtMessageTarget(&receiver).Post(WM_USER + 1, 0, 0);

    // Once the notice shows, the window is asked to repaint; once it has, the clerk presses Cancel.
    CancelOncePainted user(window);

    waiting = true;
    const int result = connection.OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (?)"), {7});
    waiting = false;

    EXPECT_EQ(result, kDbStatementFailed);
    EXPECT_EQ(user.noticeText, QStringLiteral("Il database è occupato da un altro programma, attendere prego..."));
    EXPECT_TRUE(user.noticeModal);
    EXPECT_GT(user.paintsDuringWait, 0);
    // The notice is gone with the wait.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CWaitDlg*>(widget), nullptr);
    EXPECT_FALSE(timerRanDuringWait);
    EXPECT_EQ(receiver.receivedDuringWait, 0);
    // What waited runs now.
    EXPECT_TRUE(WaitFor([&] { return timerRan && receiver.received == 1; }));

    // The cancelled statement changed nothing, and the connection works on once the lock is free.
    ASSERT_EQ(otherProgram.RollbackTransaction(), kNoError);
    ASSERT_EQ(connection.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Rows FROM Sample")), kNoError);
    QString text;
    double rows = -1;
    ASSERT_EQ(connection.GetFieldValue(QStringLiteral("Rows"), text, rows), kNoError);
    EXPECT_EQ(rows, 0);
    connection.SetBusyWaitObserver(nullptr);
}

// The connection was lost and the server's host does not answer (a reboot, a pulled cable): the window's
// statement that opens it again shows the notice, saying what it waits for, the windows are painted
// meanwhile, and Cancel ends it. The window is frozen only until the notice shows.
TEST(DatabaseWaitNotice, AWindowThreadsStatementOnALostConnectionToASilentHostKeepsTheWindowsPaintedAndCancelEndsIt)
{
    using Clock = std::chrono::steady_clock;
    TestCatalog catalog(DbBackend::kPostgres);
    if (!catalog.SkipReason().isEmpty())
        GTEST_SKIP() << catalog.SkipReason().toStdString();
    SilentServerAddress address(catalog.Parameters());
    if (!address.SkipReason().isEmpty())
        GTEST_SKIP() << address.SkipReason().toStdString();
    {
        CDbConnection server(catalog.Parameters());
        server.SetTarget(QString(), false);
        ASSERT_EQ(server.Open(), kNoError);
        ASSERT_EQ(server.Dialect().CreateCatalog(server), kNoError);
    }
    CDbConnection connection(address.Parameters());
    ASSERT_EQ(connection.Open(), kNoError) << connection.LastError().toStdString();

    PaintedWindow window;
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    CDatabaseWaitNotice notice(&window);
    connection.SetBusyWaitObserver(&notice);
    ASSERT_TRUE(catalog.ExecuteOnServer(
        QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '%1'")
            .arg(catalog.Parameters().database)));
    ASSERT_TRUE(address.Silence());

    Clock::time_point shown;
    NoticeWatcher shownAt([&](CWaitDlg&) {
        if (shown == Clock::time_point{})
            shown = Clock::now();
    });
    CancelOncePainted user(window);
    const auto started = Clock::now();
    const int result = connection.OpenRecordset(QStringLiteral("SELECT 1"));
    const auto waited = Clock::now() - started;
    connection.SetBusyWaitObserver(nullptr);

    EXPECT_EQ(result, kDbStatementFailed);
    EXPECT_TRUE(connection.IsConnectionLost());
    EXPECT_EQ(user.noticeText.toStdString(), "Connessione al database in corso, attendere prego...");
    EXPECT_TRUE(user.noticeModal);
    EXPECT_GT(user.paintsDuringWait, 0);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CWaitDlg*>(widget), nullptr);
    const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    std::cout << "silent host: the window froze " << (shown == Clock::time_point{} ? ms(waited) : ms(shown - started))
              << " ms until the notice showed; the statement ended after " << ms(waited) << " ms by Cancel\n";
}

// The server's host stops answering while the connection is open (a pulled cable, a hung switch): the
// window thread's statement shows the notice, saying what it waits for, without taking the screen from
// another program; the windows are painted meanwhile and Cancel ends it. Once the host answers again, the
// next statement opens the connection again and runs.
TEST(DatabaseWaitNotice, AWindowThreadsStatementToAHostThatStoppedAnsweringKeepsTheWindowsPaintedAndCancelEndsIt)
{
    using Clock = std::chrono::steady_clock;
    TestCatalog catalog(DbBackend::kPostgres);
    if (!catalog.SkipReason().isEmpty())
        GTEST_SKIP() << catalog.SkipReason().toStdString();
    FreezableServerHost host(catalog.Parameters());
    if (!host.SkipReason().isEmpty())
        GTEST_SKIP() << host.SkipReason().toStdString();
    {
        CDbConnection server(catalog.Parameters());
        server.SetTarget(QString(), false);
        ASSERT_EQ(server.Open(), kNoError);
        ASSERT_EQ(server.Dialect().CreateCatalog(server), kNoError);
    }
    CDbConnection connection(host.Parameters());
    ASSERT_EQ(connection.Open(), kNoError) << connection.LastError().toStdString();

    PaintedWindow window;
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    CDatabaseWaitNotice notice(&window);
    connection.SetBusyWaitObserver(&notice);
    host.Freeze();

    Clock::time_point shown;
    bool showsWithoutActivating = false;
    NoticeWatcher shownAt([&](CWaitDlg& shownNotice) {
        if (shown == Clock::time_point{})
            shown = Clock::now();
        showsWithoutActivating = shownNotice.testAttribute(Qt::WA_ShowWithoutActivating);
    });
    CancelOncePainted user(window);
    const auto started = Clock::now();
    const int result = connection.OpenRecordset(QStringLiteral("SELECT 1"));
    const auto waited = Clock::now() - started;

    EXPECT_EQ(result, kDbStatementFailed);
    EXPECT_TRUE(connection.IsConnectionLost());
    EXPECT_EQ(user.noticeText.toStdString(), "Il server del database non ha ancora risposto, attendere prego...");
    EXPECT_TRUE(user.noticeModal);
    EXPECT_TRUE(showsWithoutActivating);
    EXPECT_GT(user.paintsDuringWait, 0);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CWaitDlg*>(widget), nullptr);
    const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    ASSERT_NE(shown, Clock::time_point{});
    // Shown while the statement still waits, well before its own end; room is left for a loaded machine
    // (the time itself is printed below, not judged).
    EXPECT_LT(shown - started, std::chrono::seconds(5));

    host.Thaw();
    const auto thawed = Clock::now();
    EXPECT_EQ(connection.OpenRecordset(QStringLiteral("SELECT 1")), kNoError) << connection.LastError().toStdString();
    const auto back = Clock::now() - thawed;
    connection.SetBusyWaitObserver(nullptr);
    std::cout << "host silent while connected: the window froze " << ms(shown - started)
              << " ms until the notice showed; the statement ended after " << ms(waited)
              << " ms by Cancel; working again " << ms(back) << " ms after the host answered\n";
}

// An engine that takes requests and never answers them, as one waiting for a PBX that does not answer.
class SilentEngine {
public:
    SilentEngine()
    {
        m_socket.Create(CBlockingSocket::kStream);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_socket.Bind(any);
        m_socket.Listen();  // the system takes the connections; none is ever answered
    }
    CEngineClient Client() const { return CEngineClient("127.0.0.1", ntohs(m_socket.GetSockAddr().sin_port)); }

private:
    CBlockingSocket m_socket;
};

TEST(DatabaseWaitNotice, AWindowThreadsRequestToASilentEngineKeepsTheWindowsPaintedAndCancelEndsIt)
{
    PaintedWindow window;
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    SilentEngine engine;
    const CEngineClient client = engine.Client();
    CDatabaseWaitNotice notice(&window, CDatabaseWaitNotice::kEngineWaitText);

    // Another thread's request is never told to the window's notice: it just waits out its budget.
    CEngineClient::SetWindowWaitObserver(&notice);
    bool shownForWorker = false;
    {
        NoticeWatcher watcher([&](CWaitDlg&) { shownForWorker = true; });
        EngineErrorCode workerResult = kNoError;
        std::thread worker([&] {
            PbxClockBytes clock{};
            workerResult = client.ReadClock(0, clock, 1);
        });
        worker.join();
        EXPECT_NE(workerResult, kNoError);
    }
    EXPECT_FALSE(shownForWorker);

    // The window thread's request: once the notice shows, the window repaints, then the user presses Cancel.
    CancelOncePainted user(window);
    // A budget far longer than the test may run: only Cancel ends this wait in time.
    constexpr int kLongBudgetSeconds = 120;
    PbxClockBytes clock{};
    const auto started = std::chrono::steady_clock::now();
    const EngineErrorCode result = client.ReadClock(0, clock, kLongBudgetSeconds);
    const auto waited = std::chrono::steady_clock::now() - started;
    CEngineClient::SetWindowWaitObserver(nullptr);

    EXPECT_NE(result, kNoError);
    EXPECT_LT(waited, std::chrono::seconds(kLongBudgetSeconds / 2));
    EXPECT_EQ(user.noticeText.toStdString(), "Il centralino non ha ancora risposto, attendere prego...");
    EXPECT_GT(user.paintsDuringWait, 0);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CWaitDlg*>(widget), nullptr);
}

}  // namespace
