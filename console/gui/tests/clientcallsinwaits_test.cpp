// A client workstation's board while its own statement waits for a catalog table another workstation
// holds: the call of the bound extension that the server relays is shown in the call popup inside the wait
// (its ring and its hang-up, with the caller's number), and the line's stored label follows once the wait
// has ended, without a second ring sound or a popup made again.
#include "blockingsocket.h"
#include "boardhost.h"
#include "boundpbxrecords.h"
#include "callnotificationhandler.h"
#include "clientdatagramhandler.h"
#include "databasewaitnotice.h"
#include "engineclient.h"
#include "engineview.h"
#include "pbxrecord.h"
#include "socketaddress.h"
#include "testcatalog.h"
#include "udpeventlistener.h"
#include "waitdlg.h"
#include "waiteventgate.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QWindow>

#include <chrono>
#include <iostream>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kBoundPbx = 0;
constexpr std::uint8_t kBoundExtension = 3;  // the suite tree's installation
constexpr std::uint8_t kLine = 1;
constexpr std::uint8_t kRinging = 3;
constexpr std::uint8_t kReady = 2;
constexpr std::uint8_t kRingFromLine = 8;
constexpr std::uint8_t kLineLink = 2;
const QByteArray kCaller = QByteArrayLiteral("0212345");
const QString kLineLabel = QStringLiteral("Linea hotel");
constexpr std::uint8_t kEnginePbx = 255;
constexpr std::uint8_t kServerStopped = 37;
constexpr int kShownMs = 5000;

// What the popup was told, and whether a wait stood then.
class RecordingPopup : public IncomingCallPopup {
public:
    struct Shown {
        std::uint8_t state;
        QString line2;
        QString line1;
        bool duringWait;
    };
    explicit RecordingPopup(std::vector<Shown>& shown, int& hides) : m_shown(shown), m_hides(hides) {}
    void SetCallState(std::uint8_t state, const QString& line2, const QString& line1) override
    {
        m_shown.push_back({state, line2, line1, CWaitEventGate::IsWaiting()});
    }
    void AllowPopup() override {}
    void HideAll() override { ++m_hides; }
    bool HasWindow() const override { return true; }
    void PlayRingSound() override {}

private:
    std::vector<Shown>& m_shown;
    int& m_hides;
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

// The board's program over a catalog of the backend under test.
class CatalogBoardHost : public BoardHost {
public:
    explicit CatalogBoardHost(const DbParameters& parameters) : m_catalog(parameters) {}
    CSqlDatabase& Database() override { return m_catalog; }
    CSqlDatabase m_catalog;
};

class ClientCallsInWaits : public ::testing::TestWithParam<DbBackend> {};

std::int64_t MsSince(Clock::time_point from)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

// The bound extension rings from a line and the caller hangs up while the board's statement waits.
TEST_P(ClientCallsInWaits, ARelayedRingAndHangUpAreShownInsideAWaitAndTheLineLabelFollowsIt)
{
    const TestCatalog catalog(GetParam());
    if (!catalog.SkipReason().isEmpty())
        GTEST_SKIP() << catalog.SkipReason().toStdString();
    CatalogBoardHost host(catalog.Parameters());
    ASSERT_TRUE(host.Prepare(InstallationSettings::kModeClient));
    FillCopies(host.m_records);
    CSqlDatabase& database = host.Database();
    // The shared tables come with the first PBX.
    ASSERT_EQ(database.ConnectAndCreateSchema(QString()), kNoError) << database.LastError().toStdString();
    ASSERT_EQ(database.InsertEngineConfiguration(kBoundPbx, QStringLiteral("Centrale1"), 1), kNoError)
        << database.LastError().toStdString();
    ASSERT_EQ(database.ConnectAndCreateSchema(QString()), kNoError) << database.LastError().toStdString();
    ASSERT_EQ(database.SaveLineLabel(kBoundPbx, kLine, kLineLabel), kNoError) << database.LastError().toStdString();
    ASSERT_EQ(database.OpenRecordset(QStringLiteral("CREATE TABLE WaitSample (Number integer)")), kNoError);
    Board board(host);
    board.frame.show();
    ASSERT_TRUE(WaitFor([&] { return board.frame.windowHandle() && board.frame.windowHandle()->isExposed(); }));

    std::vector<RecordingPopup::Shown> shown;
    int hides = 0;
    int popupsMade = 0;
    const CEngineClient engine("127.0.0.1", 1);  // never asked: the test presses no button
    CUdpEventListener tapi(nullptr, CEngineView::kPbxEventMessage, true);
    CallNotificationHandler::Services calls;
    calls.engineClient = [&] { return &engine; };
    calls.tapiListener = [&] { return &tapi; };
    calls.boundRecords = &host.m_records;
    calls.boundPbx = [] { return int(kBoundPbx); };
    calls.boundExtension = [] { return int(kBoundExtension); };
    calls.incomingCallHandler = [] { return CallNotificationHandler::kPopupHandler; };
    calls.database = &database;
    CallNotificationHandler callHandler(std::move(calls));
    board.view->SetIncomingCallPopupFactory([&]() -> std::unique_ptr<IncomingCallPopup> {
        ++popupsMade;
        return std::make_unique<RecordingPopup>(shown, hides);
    });

    CUdpEventListener listener(&board.view->Target(), CEngineView::kClientDatagramMessage, false);
    ClientDatagramHandler::Services client;
    client.listener = [&] { return &listener; };
    client.boundRecords = &host.m_records;
    client.boundPbx = [] { return int(kBoundPbx); };
    client.boundExtension = [] { return int(kBoundExtension); };
    // The stopped server's box waits for the user: never inside the wait, which holds the user's input.
    int stopped = 0;
    bool stoppedInsideWait = false;
    client.showServerStopped = [&] {
        ++stopped;
        stoppedInsideWait = stoppedInsideWait || CWaitEventGate::IsWaiting();
    };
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
    ASSERT_EQ(other.OpenRecordset(GetParam() == DbBackend::kPostgres
                                      ? QStringLiteral("LOCK TABLE WaitSample IN EXCLUSIVE MODE")
                                      : QStringLiteral("INSERT INTO WaitSample (Number) VALUES (1)")),
              kNoError);

    CBlockingSocket sender;
    sender.Create(CBlockingSocket::kDatagram);
    const sockaddr_in to = MakeSocketAddress("127.0.0.1", listener.LocalPort());
    const auto relay = [&](std::uint8_t code, std::vector<std::uint8_t> payload, std::uint8_t pbx = kBoundPbx) {
        std::vector<std::uint8_t> datagram{pbx, 0x16, 0x16, code, static_cast<std::uint8_t>(payload.size())};
        datagram.insert(datagram.end(), payload.begin(), payload.end());
        sender.SendDatagram(datagram.data(), datagram.size(), to, 1);
    };
    std::int64_t ringMs = -1;
    std::int64_t hangUpMs = -1;
    std::size_t shownInsideWait = 0;
    int hidesInsideWait = 0;
    int stoppedBeforeEnd = -1;
    OnNoticeShown user([&] {
        const Clock::time_point ringSent = Clock::now();
        std::vector<std::uint8_t> callerId{kLine};
        callerId.insert(callerId.end(), kCaller.begin(), kCaller.end());
        callerId.push_back(0);
        relay(70, callerId);
        relay(51, {kBoundExtension, kRingFromLine, kLineLink, kLine});
        if (WaitFor([&] { return !shown.empty(); }, kShownMs))
            ringMs = MsSince(ringSent);
        // The caller gives up: the popup goes.
        const Clock::time_point hangUpSent = Clock::now();
        relay(65, {1, kBoundExtension, kReady});
        if (WaitFor([&] { return hides > 0; }, kShownMs))
            hangUpMs = MsSince(hangUpSent);
        shownInsideWait = shown.size();
        hidesInsideWait = hides;
        // The server stops (its box comes once the wait has ended); the call rings again and is still
        // ringing when the wait ends, and once it is shown the server's message was handled too.
        relay(0, {kServerStopped}, kEnginePbx);
        relay(51, {kBoundExtension, kRingFromLine, kLineLink, kLine});
        WaitFor([&] { return shown.size() > shownInsideWait; }, kShownMs);
        stoppedBeforeEnd = stopped;
        other.RollbackTransaction();
    });
    EXPECT_EQ(database.OpenRecordset(QStringLiteral("INSERT INTO WaitSample (Number) VALUES (?)"), {7}), kNoError)
        << database.LastError().toStdString();
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
    database.SetBusyWaitObserver(nullptr);
    board.view->SetCallNotificationHandler(nullptr);
    board.view->SetEventHandlers(nullptr, nullptr);
    std::cout << BackendName(GetParam()).toStdString() << ": inside the wait the ring was shown after " << ringMs << " ms, the hang-up after " << hangUpMs
              << " ms\n";

    // Inside the wait: the ring with the caller's number and the line's plain name, then the hang-up.
    ASSERT_GE(shownInsideWait, 1u);
    EXPECT_TRUE(shown[0].duringWait);
    EXPECT_EQ(shown[0].state, kRinging);
    EXPECT_EQ(shown[0].line2, QString::fromLatin1(kCaller));
    EXPECT_FALSE(shown[0].line1.contains(kLineLabel)) << shown[0].line1.toStdString();
    EXPECT_EQ(hidesInsideWait, 1);
    // After it: the call still ringing is shown again with the stored label, in the popup it has.
    ASSERT_GE(shown.size(), shownInsideWait + 2);
    EXPECT_TRUE(shown[shownInsideWait].duringWait);
    EXPECT_FALSE(shown.back().duringWait);
    EXPECT_EQ(shown.back().state, kRinging);
    EXPECT_EQ(shown.back().line2, QString::fromLatin1(kCaller));
    EXPECT_TRUE(shown.back().line1.contains(kLineLabel)) << shown.back().line1.toStdString();
    EXPECT_EQ(popupsMade, 2);  // one for each ring, none for the names
    EXPECT_EQ(stoppedBeforeEnd, 0);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(stoppedInsideWait);
}

INSTANTIATE_TEST_SUITE_P(Backends, ClientCallsInWaits, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return BackendName(info.param).toStdString();
                         });

}  // namespace
