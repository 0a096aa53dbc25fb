// A client workstation's call popup, or its TAPI driver, when the ring's own catalog read waits (another
// workstation holds the line labels): what the server relays inside that wait (the hang-up, an answer, the
// next call) is newer than the ring being read, and the popup ends as the last of them left it. The ring
// read earlier never comes back over them once the wait has ended.
#include "boardhost.h"
#include "boundpbxrecords.h"
#include "callnotificationhandler.h"
#include "clientdatagramhandler.h"
#include "blockingsocket.h"
#include "databasewaitnotice.h"
#include "engineclient.h"
#include "engineview.h"
#include "eventsender.h"
#include "pbxrecord.h"
#include "socketaddress.h"
#include "tapidriverpeer.h"
#include "testcatalog.h"
#include "udpeventlistener.h"
#include "waitdlg.h"
#include "waiteventgate.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QWindow>

#include <algorithm>
#include <chrono>
#include <iostream>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kBoundPbx = 0;
constexpr std::uint8_t kBoundExtension = 3;  // the suite tree's installation
constexpr std::uint8_t kFirstLine = 1;
constexpr std::uint8_t kSecondLine = 2;
constexpr std::uint8_t kReady = 2;
constexpr std::uint8_t kRinging = 3;
constexpr std::uint8_t kConnected = 7;
constexpr std::uint8_t kRingFromLine = 8;
constexpr std::uint8_t kLineLink = 2;
constexpr std::uint8_t kStateChange = 65;
constexpr std::uint8_t kRing = 51;
constexpr std::uint8_t kCallerIdCode = 70;
constexpr std::uint8_t kExtensionObject = 1;
const QByteArray kFirstCaller = QByteArrayLiteral("0212345");
const QByteArray kSecondCaller = QByteArrayLiteral("0399887");
const QString kLineLabel = QStringLiteral("Linea hotel");
constexpr int kShownMs = 5000;

// What the popup was told, in order.
class RecordingPopup : public IncomingCallPopup {
public:
    struct Change {
        bool hidden;
        std::uint8_t state;
        QString line2;
        Clock::time_point when;
    };
    explicit RecordingPopup(std::vector<Change>& changes) : m_changes(changes) {}
    void SetCallState(std::uint8_t state, const QString& line2, const QString&) override
    {
        m_changes.push_back({false, state, line2, Clock::now()});
    }
    void AllowPopup() override {}
    void HideAll() override { m_changes.push_back({true, 0, {}, Clock::now()}); }
    bool HasWindow() const override { return true; }
    void PlayRingSound() override {}

private:
    std::vector<Change>& m_changes;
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

void FillCopies(BoundPbxRecords& records)
{
    QByteArray initialization(PbxRecord::kInitializationSize, '\0');
    initialization[1] = 8;
    initialization[PbxRecord::kExtensionCount] = 8;
    initialization[PbxRecord::kLineCount] = 4;
    initialization[PbxRecord::kEntryPhoneCount] = 2;
    records.SetInitialization(initialization);
    for (char i = 0; i < 8; ++i)
        records.AddExtensionStatus(QByteArray::fromHex("0100020000").replace(1, 1, QByteArray(1, i)));
    for (char i = 0; i < 4; ++i)
        records.AddLineStatus(QByteArray::fromHex("02000200").replace(1, 1, QByteArray(1, i)));
}

class CatalogBoardHost : public BoardHost {
public:
    explicit CatalogBoardHost(const DbParameters& parameters) : m_catalog(parameters) {}
    CSqlDatabase& Database() override { return m_catalog; }
    CSqlDatabase m_catalog;
};

std::vector<std::uint8_t> CallerIdPayload(std::uint8_t line, const QByteArray& caller)
{
    // The line, the number, a closing zero: sized first (g++ 12 at -O2 misreads an insert into a one-byte vector).
    std::vector<std::uint8_t> payload(static_cast<std::size_t>(caller.size()) + 2, 0);
    payload[0] = line;
    std::copy(caller.begin(), caller.end(), payload.begin() + 1);
    return payload;
}

// What comes from the server while the ring's read waits, and whether a ringing call shows at the end (in
// the popup; to the driver: the next call's ring and nothing of the first).
struct Case {
    const char* name;
    bool driver;    // the TAPI driver handles calls, not the popup
    bool answered;  // the extension answers instead of the caller hanging up
    bool nextCall;  // after the hang-up, another line rings the extension
    bool ringShownAtEnd;
};

const Case kCases[] = {
    {"TheCallerHangsUp", false, false, false, false},
    {"TheExtensionAnswers", false, true, false, false},
    {"TheCallerHangsUpAndAnotherCallRings", false, false, true, true},
    {"TheDriversCallerHangsUp", true, false, false, false},
    {"TheDriversExtensionAnswers", true, true, false, false},
    {"TheDriversCallerHangsUpAndAnotherCallRings", true, false, true, true},
};

const QByteArray kMarker = QByteArrayLiteral("--marker--");

class RingReadWait : public ::testing::TestWithParam<DbBackend> {};

// A ring's label is read from a catalog another workstation locks; each case's events come inside that wait.
TEST_P(RingReadWait, WhatComesInsideTheRingsOwnWaitIsWhatThePopupShowsAfterIt)
{
    if (GetParam() == DbBackend::kSqlite)
        GTEST_SKIP() << "a client workstation's catalog is PostgreSQL; a SQLite read is never held by a writer";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const TestCatalog catalog(GetParam());
        if (!catalog.SkipReason().isEmpty())
            GTEST_SKIP() << catalog.SkipReason().toStdString();
        CatalogBoardHost host(catalog.Parameters());
        ASSERT_TRUE(host.Prepare(InstallationSettings::kModeClient));
        FillCopies(host.m_records);
        CSqlDatabase& database = host.Database();
        ASSERT_EQ(database.ConnectAndCreateSchema(QString()), kNoError) << database.LastError().toStdString();
        ASSERT_EQ(database.InsertEngineConfiguration(kBoundPbx, QStringLiteral("Centrale1"), 1), kNoError)
            << database.LastError().toStdString();
        ASSERT_EQ(database.ConnectAndCreateSchema(QString()), kNoError) << database.LastError().toStdString();
        ASSERT_EQ(database.SaveLineLabel(kBoundPbx, kFirstLine, kLineLabel), kNoError)
            << database.LastError().toStdString();
        Board board(host);
        board.frame.show();
        ASSERT_TRUE(WaitFor([&] { return board.frame.windowHandle() && board.frame.windowHandle()->isExposed(); }));

        std::vector<RecordingPopup::Change> changes;
        const CEngineClient engine("127.0.0.1", 1);  // never asked: the test presses no button
        CUdpEventListener tapi(nullptr, CEngineView::kPbxEventMessage, true);
        TapiDriverPeer driver;
        ASSERT_TRUE(driver.IsValid());
        CEventSender toDriver(nullptr, driver.Port());
        toDriver.Start();
        CallNotificationHandler::Services calls;
        calls.engineClient = [&] { return &engine; };
        calls.tapiListener = [&] { return &tapi; };
        calls.tapiSender = [&] { return &toDriver; };
        calls.boundRecords = &host.m_records;
        calls.boundPbx = [] { return int(kBoundPbx); };
        calls.boundExtension = [] { return int(kBoundExtension); };
        calls.incomingCallHandler = [&] {
            // Any handler but the popup's is the driver.
            return c.driver ? std::uint8_t{1} : CallNotificationHandler::kPopupHandler;
        };
        calls.database = &database;
        CallNotificationHandler callHandler(std::move(calls));
        board.view->SetIncomingCallPopupFactory(
            [&]() -> std::unique_ptr<IncomingCallPopup> { return std::make_unique<RecordingPopup>(changes); });

        CUdpEventListener listener(&board.view->Target(), CEngineView::kClientDatagramMessage, false);
        ClientDatagramHandler::Services client;
        client.listener = [&] { return &listener; };
        client.boundRecords = &host.m_records;
        client.boundPbx = [] { return int(kBoundPbx); };
        client.boundExtension = [] { return int(kBoundExtension); };
        client.showServerStopped = [] {};
        client.notifications.onPbxEvent = [&](std::uint64_t wParam, std::int64_t lParam) {
            board.view->OnPbxEvent(wParam, lParam);
        };
        ClientDatagramHandler clientHandler(std::move(client));
        board.view->SetEventHandlers(nullptr, &clientHandler);
        board.view->SetCallNotificationHandler(&callHandler);
        ASSERT_TRUE(listener.StartOn(MakeSocketAddress("127.0.0.1", 0)));
        CDatabaseWaitNotice notice(&board.frame);
        database.SetBusyWaitObserver(&notice);

        CSqlDatabase other(catalog.Parameters());
        ASSERT_EQ(other.Connect(QString()), kNoError);
        ASSERT_EQ(other.BeginTransaction(), kNoError);
        ASSERT_EQ(other.OpenRecordset(QStringLiteral("LOCK TABLE LineLabel IN ACCESS EXCLUSIVE MODE")), kNoError)
            << other.LastError().toStdString();

        CBlockingSocket sender;
        sender.Create(CBlockingSocket::kDatagram);
        const sockaddr_in to = MakeSocketAddress("127.0.0.1", listener.LocalPort());
        const auto relay = [&](std::uint8_t code, std::vector<std::uint8_t> payload) {
            std::vector<std::uint8_t> datagram{kBoundPbx, 0x16, 0x16, code, static_cast<std::uint8_t>(payload.size())};
            datagram.insert(datagram.end(), payload.begin(), payload.end());
            sender.SendDatagram(datagram.data(), datagram.size(), to, 1);
        };
        // The bound extension's copy as the server's events left it: state, then the line that rings it.
        const auto copyIs = [&](std::uint8_t state, std::uint8_t line) {
            const QByteArray& copy = host.m_records.ExtensionStatus()[kBoundExtension];
            return static_cast<std::uint8_t>(copy[2]) == state && (line == 0 || static_cast<std::uint8_t>(copy[4]) == line);
        };
        bool waited = false;
        Clock::time_point waitEnded;
        OnNoticeShown user([&] {
            waited = true;
            if (c.answered) {
                relay(kStateChange, {kExtensionObject, kBoundExtension, kConnected});
                WaitFor([&] { return copyIs(kConnected, 0); }, kShownMs);
            } else {
                relay(kStateChange, {kExtensionObject, kBoundExtension, kReady});
                WaitFor([&] { return copyIs(kReady, 0); }, kShownMs);
                if (c.nextCall) {
                    relay(kCallerIdCode, CallerIdPayload(kSecondLine, kSecondCaller));
                    relay(kRing, {kBoundExtension, kRingFromLine, kLineLink, kSecondLine});
                    WaitFor([&] { return copyIs(kRinging, kSecondLine); }, kShownMs);
                }
            }
            // The events' messages have been handled once the listener has no more waiting.
            WaitFor([&] { return listener.Waiting() == 0; }, kShownMs);
            other.RollbackTransaction();
            waitEnded = Clock::now();
        });
        // The caller's number first, then the ring, whose line label the catalog holds back. The driver is
        // told a number as it is and reads the line's label only for a call without one.
        if (!c.driver)
            relay(kCallerIdCode, CallerIdPayload(kFirstLine, kFirstCaller));
        relay(kRing, {kBoundExtension, kRingFromLine, kLineLink, kFirstLine});
        ASSERT_TRUE(WaitFor([&] { return waited && !CWaitEventGate::IsWaiting(); }, 4 * kShownMs));
        for (int round = 0; round < 4; ++round)
            QCoreApplication::sendPostedEvents();
        database.SetBusyWaitObserver(nullptr);
        board.view->SetCallNotificationHandler(nullptr);
        board.view->SetEventHandlers(nullptr, nullptr);

        ASSERT_TRUE(waited);
        if (c.driver) {
            toDriver.QueueToLocalhost(std::span(reinterpret_cast<const std::uint8_t*>(kMarker.constData()),
                                                static_cast<std::size_t>(kMarker.size())));
            bool firstRing = false;
            bool nextRing = false;
            for (const QByteArray& text : driver.ReceiveUntil(kMarker)) {
                std::cout << c.name << ": the driver was told " << QByteArray(text).replace("\r\n", " ").toStdString()
                          << "\n";
                firstRing = firstRing || text.contains(kLineLabel.toLocal8Bit());
                nextRing = nextRing || text.contains(kSecondCaller);
            }
            toDriver.Stop();
            EXPECT_FALSE(firstRing) << "the first call's ring reached the driver after it ended";
            EXPECT_EQ(nextRing, c.ringShownAtEnd);
            continue;
        }
        // Whether the popup shows a ringing call at the end, and since when.
        const bool ringShown = !changes.empty() && !changes.back().hidden && changes.back().state == kRinging;
        if (ringShown)
            std::cout << c.name << ": the popup shows a ringing call from "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(changes.back().when - waitEnded).count()
                      << " ms after the wait's end\n";
        else
            std::cout << c.name << ": no ringing call is shown after the wait\n";
        EXPECT_EQ(ringShown, c.ringShownAtEnd);
        if (c.ringShownAtEnd && ringShown) {
            EXPECT_EQ(changes.back().line2, QString::fromLatin1(kSecondCaller));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RingReadWait, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return BackendName(info.param).toStdString();
                         });

}  // namespace
