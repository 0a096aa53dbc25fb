// The gate a window thread's wait stands behind: what it lets through while a statement waits for a lock
// another program holds, and what it keeps for the wait's end.
#include "waiteventgate.h"

#include "blockingsocket.h"
#include "databasewaitnotice.h"
#include "dbconnection.h"
#include "engineerrorcode.h"
#include "messagetarget.h"
#include "socketaddress.h"
#include "tempsuite.h"
#include "testcatalog.h"
#include "udpeventlistener.h"
#include "waitdlg.h"
#include "waitfor.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kEventMessage = WM_USER + 100;
constexpr std::uint32_t kOtherMessage = WM_USER + 101;
// More than the listener's ring: a ring held for the whole wait lets the rest go.
constexpr int kDatagrams = CUdpEventListener::kSlotCount + 10;
constexpr int kBurst = 10;
constexpr int kWaitMs = 10000;

// A window that receives the listener's messages as the programs' frames do, and notes what came when.
class EventWindow : public QWidget {
public:
    EventWindow(const bool& waiting, const CUdpEventListener& listener) : m_waiting(waiting), m_listener(listener)
    {
        resize(200, 120);
    }

    struct Received {
        std::uint32_t message;
        std::uint8_t first;  // the datagram's first byte
        bool duringWait;
        Clock::time_point at;
    };
    std::vector<Received> received;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != WindowMessageEvent::EventType())
            return QWidget::event(event);
        const auto* message = static_cast<WindowMessageEvent*>(event);
        std::uint8_t first = 0;
        if (message->Message() == kEventMessage) {
            const std::vector<std::uint8_t> bytes = m_listener.CopySlot(static_cast<int>(message->WParam()));
            first = bytes.empty() ? 0 : bytes.front();
        }
        received.push_back({message->Message(), first, m_waiting, Clock::now()});
        return true;
    }

private:
    const bool& m_waiting;
    const CUdpEventListener& m_listener;
};

// Runs `act` once, as soon as the wait notice shows.
class OnNoticeShown : public QObject {
public:
    explicit OnNoticeShown(std::function<void()> act) : m_act(std::move(act)) { qApp->installEventFilter(this); }
    ~OnNoticeShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<CWaitDlg*>(watched) && m_act)
            QMetaObject::invokeMethod(qApp, std::exchange(m_act, {}), Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> m_act;
};

class WaitEventGateTest : public ::testing::TestWithParam<DbBackend> {};

// Another program holds the catalog and the window thread's statement waits under the notice. Datagrams
// sent over UDP meanwhile, more than the listener's ring, reach the window that lets them through inside
// the wait, in the order sent, none let go; any other message still waits for the wait's end, and the
// work kept for that end runs behind it.
TEST_P(WaitEventGateTest, LetsTheEventDatagramsThroughAWaitForALockAndKeepsTheRestForItsEnd)
{
    TempSuite suite;
    TestCatalog catalog(GetParam());
    if (!catalog.SkipReason().isEmpty())
        GTEST_SKIP() << catalog.SkipReason().toStdString();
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
    ASSERT_EQ(otherProgram.OpenRecordset(GetParam() == DbBackend::kPostgres
                                             ? QStringLiteral("LOCK TABLE Sample IN EXCLUSIVE MODE")
                                             : QStringLiteral("INSERT INTO Sample (Number) VALUES (1)")),
              kNoError);

    bool waiting = false;
    CUdpEventListener listener(nullptr, kEventMessage, true);
    EventWindow window(waiting, listener);
    QtMessageTarget target(&window);
    listener.SetTarget(&target);
    ASSERT_TRUE(listener.Start(0));
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    CWaitEventGate::LetThrough(&window, kEventMessage);
    CDatabaseWaitNotice notice(&window);
    connection.SetBusyWaitObserver(&notice);

    std::vector<Clock::time_point> sent;
    bool allDuringWait = false;
    bool gateStood = false;
    std::size_t afterWaitSaw = 0;
    bool afterWaitRanWaiting = true;
    OnNoticeShown user([&] {
        gateStood = CWaitEventGate::IsWaiting();
        QtMessageTarget(&window).Post(kOtherMessage, 0, 0);
        CWaitEventGate::AfterWaits(&window, [&] {
            afterWaitSaw = window.received.size();
            afterWaitRanWaiting = waiting;
        });
        CBlockingSocket sender;
        sender.Create(CBlockingSocket::kDatagram);
        const sockaddr_in to = MakeSocketAddress("127.0.0.1", listener.LocalPort());
        // A few at a time, as a PBX's events come: each burst is handled before the next.
        allDuringWait = true;
        for (int n = 1; n <= kDatagrams && allDuringWait; ++n) {
            const std::uint8_t datagram[] = {static_cast<std::uint8_t>(n), 0x16, 0x16, 65, 0};
            sent.push_back(Clock::now());
            sender.SendDatagram(datagram, sizeof datagram, to, 1);
            if (n % kBurst == 0 || n == kDatagrams)
                allDuringWait = WaitFor([&] { return window.received.size() >= static_cast<std::size_t>(n); }, 5000);
        }
        // The other program ends its work: the statement goes on.
        otherProgram.RollbackTransaction();
    });

    waiting = true;
    const int result = connection.OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (?)"), {7});
    waiting = false;
    connection.SetBusyWaitObserver(nullptr);
    ASSERT_TRUE(WaitFor([&] { return afterWaitSaw > 0 && window.received.size() >= kDatagrams + 1u; }, kWaitMs))
        << "received " << window.received.size() << ", let go " << listener.Dropped();
    CWaitEventGate::StopLettingThrough(&window, kEventMessage);

    EXPECT_EQ(result, kNoError) << connection.LastError().toStdString();
    EXPECT_TRUE(gateStood);
    EXPECT_FALSE(CWaitEventGate::IsWaiting());
    EXPECT_TRUE(allDuringWait);
    EXPECT_EQ(listener.Dropped(), 0u);
    std::vector<int> order;
    Clock::duration slowest{};
    for (const EventWindow::Received& r : window.received)
        if (r.message == kEventMessage) {
            EXPECT_TRUE(r.duringWait) << int(r.first);
            order.push_back(r.first);
            const auto n = static_cast<std::size_t>(r.first);
            if (n >= 1 && n <= sent.size())
                slowest = std::max(slowest, r.at - sent[n - 1]);
        }
    std::vector<int> expected;
    for (int n = 1; n <= kDatagrams; ++n)
        expected.push_back(n);
    EXPECT_EQ(order, expected);
    // The other message came once the wait had ended, and the kept work after it.
    ASSERT_EQ(window.received.size(), kDatagrams + 1u);
    EXPECT_EQ(window.received.back().message, kOtherMessage);
    EXPECT_FALSE(window.received.back().duringWait);
    EXPECT_EQ(afterWaitSaw, kDatagrams + 1u);
    EXPECT_FALSE(afterWaitRanWaiting);
    // What a window must not start inside a wait: a held connection refuses statements at once.
    connection.HoldStatements(true);
    EXPECT_EQ(connection.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Rows FROM Sample")), kDbStatementFailed);
    connection.HoldStatements(false);
    EXPECT_EQ(connection.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Rows FROM Sample")), kNoError);
    std::cout << BackendName(GetParam()).toStdString() << ": " << order.size() << " of " << kDatagrams << " datagrams reached the window, the slowest "
              << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count() << " ms after it was sent\n";
}

INSTANTIATE_TEST_SUITE_P(Backends, WaitEventGateTest, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return BackendName(info.param).toStdString();
                         });

}  // namespace
