// The operator console's window while its own statement waits for a catalog another workstation holds:
// the engine's event datagrams, sent over UDP, are shown inside the wait, and what they need of the
// catalog runs once it has ended.
#include "blockingsocket.h"
#include "consolewindowsfixture.h"
#include "databasewaitnotice.h"
#include "engineeventsinwaits.h"
#include "eventsinwaitswindow.h"
#include "pbxstateloader.h"
#include "waiteventgate.h"

#include <QWidget>
#include <QWindow>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>

namespace {

using namespace consolewindows;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kStateChange = 65;
constexpr std::uint8_t kRinging = 51;
constexpr std::uint8_t kOtherExtension = 2;
// Changes of another extension between the ring and the hang-up: with them more datagrams than the
// listener's ring come inside the wait.
constexpr int kChanges = CUdpEventListener::kSlotCount + 6;
constexpr int kBurst = 10;
constexpr int kBurstMs = 5000;

// What the frame is asked to draw, with the extension's state then and whether a wait stood.
class RecordingTarget : public ConsoleRedrawTarget {
public:
    explicit RecordingTarget(const OperatorConsoleState& state) : m_state(state) {}

    struct Drawn {
        int kind;
        int index;
        std::uint8_t state;
        bool duringWait;
        Clock::time_point at;
    };
    std::vector<Drawn> drawn;

    void RedrawObject(PbxObjectType kind, int index) override
    {
        const std::uint8_t state =
            kind == kObjectExtension ? m_state.tables.extensionStatus[static_cast<std::size_t>(index)].State() : 0;
        drawn.push_back({kind, index, state, CWaitEventGate::IsWaiting(), Clock::now()});
    }
    void RefreshOwnExtension() override {}
    void RefreshPopup() override {}

    // When the extension was first drawn in that state from `from` on; nothing when it was not.
    std::optional<Drawn> FirstDrawn(int index, std::uint8_t state, std::size_t from = 0) const
    {
        for (std::size_t n = from; n < drawn.size(); ++n)
            if (drawn[n].kind == kObjectExtension && drawn[n].index == index && drawn[n].state == state)
                return drawn[n];
        return std::nullopt;
    }

private:
    const OperatorConsoleState& m_state;
};

class EngineEventsInWaitsTest : public ConsoleWindowsTest {};

// The own extension rings and hangs up unanswered while the console's statement waits for a table
// another workstation holds: both are drawn inside the wait, and so is every change of another
// extension between them, in order, none let go. The missed-call count and the drawings with the
// catalog's texts come once the wait has ended.
TEST_P(EngineEventsInWaitsTest, ARingAndAHangUpAreShownWhileAStatementWaitsAndTheirCatalogWorkFollowsIt)
{
    SimulvexModel model;
    model.extensions = 4;
    model.lines = 2;
    model.entryPhones = 1;
    model.relays = 1;
    StartOn(model);
    ASSERT_EQ(m_database->OpenRecordset(QStringLiteral("CREATE TABLE WaitSample (Number integer)")), kNoError);
    const std::unique_ptr<CSqlDatabase> other = OpenOtherWorkstation();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->BeginTransaction(), kNoError);
    ASSERT_EQ(other->OpenRecordset(GetParam() == DbBackend::kPostgres
                                       ? QStringLiteral("LOCK TABLE WaitSample IN EXCLUSIVE MODE")
                                       : QStringLiteral("INSERT INTO WaitSample (Number) VALUES (1)")),
              kNoError);

    RecordingTarget target(m_state);
    EngineEventDispatcher dispatcher(m_state, *m_database, m_settings, target);
    CUdpEventListener listener(nullptr, kEventMessage, false);
    EventWindow window(dispatcher, listener, kEventMessage);
    QtMessageTarget posts(&window);
    listener.SetTarget(&posts);
    ASSERT_TRUE(listener.StartOn(MakeSocketAddress("127.0.0.1", 0)));
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    RunEngineEventsInWaits(window, kEventMessage, dispatcher);
    CDatabaseWaitNotice notice(&window);
    m_database->SetBusyWaitObserver(&notice);

    const auto position = static_cast<std::uint8_t>(PbxListPosition(*m_database, kPbx));
    const auto own = static_cast<std::uint8_t>(kOwnExtension);
    Clock::time_point ringSent;
    Clock::time_point hangUpSent;
    bool shownInsideWait = false;
    std::size_t keptInsideWait = 0;
    OnNoticeShown user([&] {
        CBlockingSocket sender;
        sender.Create(CBlockingSocket::kDatagram);
        const sockaddr_in to = MakeSocketAddress("127.0.0.1", listener.LocalPort());
        // A few at a time, as a PBX's events come: each burst is handled before the next.
        int sentCount = 0;
        bool handledInTime = true;
        const auto send = [&](std::vector<std::uint8_t> payload, std::uint8_t code) {
            std::vector<std::uint8_t> datagram{position, 0x16, 0x16, code, static_cast<std::uint8_t>(payload.size())};
            datagram.insert(datagram.end(), payload.begin(), payload.end());
            sender.SendDatagram(datagram.data(), datagram.size(), to, 1);
            if (++sentCount % kBurst == 0 && handledInTime)
                handledInTime = WaitFor([&] { return window.handled >= sentCount; }, kBurstMs);
        };
        ringSent = Clock::now();
        send({kObjectExtension, own, kStateIncomingCall}, kStateChange);
        send({own, 0, kObjectExtension, kOtherExtension}, kRinging);
        for (int n = 0; n < kChanges; ++n)
            send({kObjectExtension, kOtherExtension, n % 2 == 0 ? kStateConnected : kStateReady}, kStateChange);
        hangUpSent = Clock::now();
        send({kObjectExtension, own, kStateReady}, kStateChange);
        shownInsideWait = WaitFor([&] {
            const auto ring = target.FirstDrawn(kOwnExtension, kStateIncomingCall);
            return ring && target.FirstDrawn(kOwnExtension, kStateReady, 0).has_value() &&
                   target.FirstDrawn(kOwnExtension, kStateReady)->at > ring->at;
        }, kWaitMs);
        keptInsideWait = dispatcher.KeptWork();
        // The other workstation ends its work: the statement goes on.
        other->RollbackTransaction();
    });

    const int result = m_database->OpenRecordset(QStringLiteral("INSERT INTO WaitSample (Number) VALUES (?)"), {7});
    const std::size_t drawnByWaitEnd = target.drawn.size();
    ASSERT_TRUE(WaitFor([&] { return dispatcher.KeptWork() == 0; }, kWaitMs));
    m_database->SetBusyWaitObserver(nullptr);
    StopEngineEventsInWaits(window, kEventMessage, dispatcher);

    EXPECT_EQ(result, kNoError) << m_database->LastError().toStdString();
    EXPECT_EQ(listener.Dropped(), 0u);
    EXPECT_TRUE(shownInsideWait);
    // Shown by now in any case: an event held for the wait's end is shown once it has ended.
    WaitFor([&] { return target.FirstDrawn(kOwnExtension, kStateIncomingCall).has_value(); }, kBurstMs);
    const auto ring = target.FirstDrawn(kOwnExtension, kStateIncomingCall);
    const auto hangUp = target.FirstDrawn(kOwnExtension, kStateReady);
    const auto shown = [](const std::optional<RecordingTarget::Drawn>& drawn, Clock::time_point sent) {
        if (!drawn)
            return std::string("never");
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(drawn->at - sent).count();
        return std::to_string(ms) + " ms after it was sent" + (drawn->duringWait ? "" : ", once the wait had ended");
    };
    std::cout << BackendName(GetParam()).toStdString() << ": while the statement waited, the ring was shown "
              << shown(ring, ringSent) << "; the hang-up " << shown(hangUp, hangUpSent) << "; "
              << listener.Dropped() << " datagrams let go\n";
    ASSERT_TRUE(ring && hangUp);
    EXPECT_TRUE(ring->duringWait);
    EXPECT_TRUE(hangUp->duringWait);
    // Every change of the other extension, in the order sent.
    std::vector<int> changes;
    for (const RecordingTarget::Drawn& d : target.drawn)
        if (d.kind == kObjectExtension && d.index == kOtherExtension && d.duringWait)
            changes.push_back(d.state);
    std::vector<int> expected;
    for (int n = 0; n < kChanges; ++n)
        expected.push_back(n % 2 == 0 ? kStateConnected : kStateReady);
    EXPECT_EQ(changes, expected);
    // The catalog's part (the missed-call count, the drawings with its texts) was kept, one step per object,
    // and ran after the wait: the own extension drawn again then.
    EXPECT_GT(keptInsideWait, 0u);
    EXPECT_LE(keptInsideWait, dispatcher.KeptWorkBound());
    EXPECT_TRUE(target.FirstDrawn(kOwnExtension, kStateReady, drawnByWaitEnd).has_value());
    EXPECT_FALSE(target.drawn.back().duringWait);
}

INSTANTIATE_CONSOLE_WINDOWS_TEST(EngineEventsInWaitsTest);

}  // namespace
