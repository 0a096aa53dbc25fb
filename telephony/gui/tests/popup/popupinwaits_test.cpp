// The call and event popup while the console's statement waits for a table another workstation holds:
// the rings and hang-ups that the engine's events bring are shown inside the wait, from the state alone;
// the caller's name from the catalog and the incoming-call filter's answer to the PBX follow once the wait
// has ended, once, and never on a popup that went meanwhile.
#include "blockingsocket.h"
#include "databasewaitnotice.h"
#include "engineeventsinwaits.h"
#include "eventpopupfixture.h"
#include "eventsinwaitswindow.h"
#include "pbxstateloader.h"
#include "waiteventgate.h"

#include <QWindow>

#include <chrono>
#include <iostream>

namespace popupwindow {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kRingingEvent = 51;
constexpr std::uint8_t kStateChangeEvent = 65;
constexpr std::uint8_t kCallerIdEvent = 70;
constexpr std::uint8_t kRingFromLine = 8;
constexpr std::uint8_t kRingLine = 3;
const QByteArray kCaller = QByteArrayLiteral("0212345");
const QString kCallerName = QStringLiteral("Studio Bianchi");
const QString kTransferNumber = QStringLiteral("555");
// Far more than a shown event takes; only a popup that waits for the end of the wait comes near it.
constexpr int kShownMs = 5000;

class PopupInWaitsTest : public EventPopupTest {
protected:
    QString RingRowText() const
    {
        const int row = m_popup ? m_popup->Rows().Find(PopupSource::Line, kRingLine) : PopupRowTable::kNoRow;
        return row == PopupRowTable::kNoRow ? QString() : m_popup->Rows().At(row).text;
    }
    // What the queue holds now and what that posts (the work kept for the end of the wait, the refreshes
    // it asks for) is handled.
    static void HandlePosted()
    {
        for (int round = 0; round < 4; ++round)
            QCoreApplication::sendPostedEvents();
    }
};

std::int64_t MsSince(Clock::time_point from)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

// A line call rings at the station while its statement waits; it is answered by the filter (a transfer
// to a number) once the wait has ended, unless it hung up meanwhile or the popup went.
TEST_P(PopupInWaitsTest, ARingAndAHangUpAreShownInsideAWaitAndNamesAndTheFilterFollowItOnce)
{
    StartPopup();
    if (IsSkipped() || HasFatalFailure())
        return;
    if (!Frame().ExtensionsView())
        Frame().ToggleWindow(ObjectWindow::Extensions);
    ASSERT_NE(Frame().ExtensionsView(), nullptr);
    QStringList contact(16);
    contact[0] = kCallerName;
    contact[8] = QString::fromLatin1(kCaller);
    ASSERT_EQ(m_database->InsertContactFromList(contact, true, true), kNoError);
    ASSERT_EQ(m_database->OpenRecordset(QStringLiteral("CREATE TABLE WaitSample (Number integer)")), kNoError);

    CUdpEventListener listener(nullptr, consolewindows::kEventMessage, false);
    consolewindows::EventWindow window(*m_dispatcher, listener, consolewindows::kEventMessage);
    QtMessageTarget posts(&window);
    listener.SetTarget(&posts);
    ASSERT_TRUE(listener.StartOn(MakeSocketAddress("127.0.0.1", 0)));
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    RunEngineEventsInWaits(window, consolewindows::kEventMessage, *m_dispatcher);
    CDatabaseWaitNotice notice(&window);
    m_database->SetBusyWaitObserver(&notice);
    const auto position = static_cast<std::uint8_t>(PbxListPosition(*m_database, kPbx));
    const auto own = static_cast<std::uint8_t>(kOwnExtension);
    CBlockingSocket sender;
    sender.Create(CBlockingSocket::kDatagram);
    const sockaddr_in to = MakeSocketAddress("127.0.0.1", listener.LocalPort());
    const auto send = [&](std::vector<std::uint8_t> payload, std::uint8_t code) {
        std::vector<std::uint8_t> datagram{position, 0x16, 0x16, code, static_cast<std::uint8_t>(payload.size())};
        datagram.insert(datagram.end(), payload.begin(), payload.end());
        sender.SendDatagram(datagram.data(), datagram.size(), to, 1);
    };

    struct Case {
        const char* name;
        bool hangsUp;     // the caller hangs up inside the wait
        bool popupGoes;   // the popup is destroyed inside the wait
        bool answered;    // the filter answers after the wait
    };
    const Case cases[] = {
        {"still ringing", false, false, true},
        {"hung up", true, false, false},
        {"popup gone", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakePopup(m_context, m_frameTarget);
        SetRules({Rule(QStringLiteral("*02"), CallFilterRule::kTransferToNumber, kTransferNumber)});
        SetExtension(kOwnExtension, kStateReady);
        SetLine(kRingLine, kStateReady);
        Refresh();
        ASSERT_TRUE(m_popup->Rows().IsEmpty());
        Requests();

        const std::unique_ptr<CSqlDatabase> other = OpenOtherWorkstation();
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(other->BeginTransaction(), kNoError);
        ASSERT_EQ(other->OpenRecordset(GetParam() == DbBackend::kPostgres
                                           ? QStringLiteral("LOCK TABLE WaitSample IN EXCLUSIVE MODE")
                                           : QStringLiteral("INSERT INTO WaitSample (Number) VALUES (1)")),
                  kNoError);

        QString ringInside;
        bool hangUpShown = false;
        bool stillWaiting = false;
        QStringList requestsInside;
        QString numberInside;
        std::int64_t ringMs = -1;
        std::int64_t hangUpMs = -1;
        consolewindows::OnNoticeShown user([&] {
            const Clock::time_point ringSent = Clock::now();
            std::vector<std::uint8_t> callerId{kRingLine};
            callerId.insert(callerId.end(), kCaller.begin(), kCaller.end());
            callerId.push_back(0);
            send(callerId, kCallerIdEvent);
            send({own, kRingFromLine, kObjectLine, kRingLine}, kRingingEvent);
            send({kObjectExtension, own, kStateIncomingCall}, kStateChangeEvent);
            if (WaitFor([&] { return !RingRowText().isEmpty(); }, kShownMs)) {
                ringMs = MsSince(ringSent);
                ringInside = RingRowText();
            }
            requestsInside = Requests();
            numberInside = m_popup->TransferNumber();
            if (c.hangsUp) {
                const Clock::time_point hangUpSent = Clock::now();
                send({kObjectExtension, own, kStateReady}, kStateChangeEvent);
                hangUpShown = WaitFor([&] { return RingRowText().isEmpty(); }, kShownMs);
                if (hangUpShown)
                    hangUpMs = MsSince(hangUpSent);
            }
            if (c.popupGoes) {
                m_popupRedraw.popup = nullptr;
                m_popup.reset();
            }
            stillWaiting = CWaitEventGate::IsWaiting();
            // The other workstation ends its work: the statement goes on.
            other->RollbackTransaction();
        });
        const int result = m_database->OpenRecordset(QStringLiteral("INSERT INTO WaitSample (Number) VALUES (?)"), {7});
        EXPECT_EQ(result, kNoError) << m_database->LastError().toStdString();
        HandlePosted();
        ASSERT_TRUE(WaitFor([&] { return m_dispatcher->KeptWork() == 0; }, kWaitMs));
        HandlePosted();
        std::cout << BackendName(GetParam()).toStdString() << ", " << c.name
                  << ": inside the wait the ring was shown after " << ringMs << " ms"
                  << (c.hangsUp ? ", the hang-up after " + std::to_string(hangUpMs) + " ms" : std::string()) << "\n";

        // Inside the wait: the ring's row with the caller's number, and nothing asked of the PBX.
        EXPECT_TRUE(stillWaiting);
        EXPECT_TRUE(ringInside.contains(QString::fromLatin1(kCaller))) << ringInside.toStdString();
        EXPECT_FALSE(ringInside.contains(kCallerName)) << ringInside.toStdString();
        EXPECT_TRUE(requestsInside.isEmpty()) << requestsInside.join(u',').toStdString();
        EXPECT_TRUE(numberInside.isEmpty());
        EXPECT_EQ(hangUpShown, c.hangsUp);

        // After it: the name and the filter's answer, once.
        const QStringList requestsAfter = Requests();
        // The answer (off hook, then what the engine sends with it), once.
        EXPECT_EQ(requestsAfter.count(QStringLiteral("offhook")), c.answered ? 1 : 0)
            << requestsAfter.join(u',').toStdString();
        EXPECT_EQ(requestsAfter.isEmpty(), !c.answered) << requestsAfter.join(u',').toStdString();
        if (c.popupGoes) {
            MakePopup(m_context, m_frameTarget);
            continue;
        }
        if (c.hangsUp) {
            EXPECT_TRUE(RingRowText().isEmpty());
            EXPECT_TRUE(m_popup->TransferNumber().isEmpty());
            continue;
        }
        EXPECT_TRUE(RingRowText().contains(kCallerName)) << RingRowText().toStdString();
        EXPECT_EQ(m_popup->TransferNumber(), kTransferNumber);
        EXPECT_EQ(m_popup->TransferSteps(), (std::array<bool, 5>{true, false, false, false, false}));
        Refresh();
        EXPECT_TRUE(Requests().isEmpty());
    }
    m_database->SetBusyWaitObserver(nullptr);
    StopEngineEventsInWaits(window, consolewindows::kEventMessage, *m_dispatcher);
}

INSTANTIATE_CONSOLE_WINDOWS_TEST(PopupInWaitsTest);

}  // namespace
}  // namespace popupwindow
