#include "eventsender.h"

#include "blockingsocket.h"
#include "clientregistry.h"
#include "socketaddress.h"
#include "trafficlog.h"

#include "joinbytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWaitSeconds = 5;
constexpr std::uint32_t kSecondLoopback = 0x7F000002;
constexpr std::uint32_t kThirdLoopback = 0x7F000003;

// A workstation's event port: a UDP socket on one loopback address.
class Workstation {
public:
    explicit Workstation(std::uint32_t address, std::uint16_t port = 0)
    {
        m_socket.Create(CBlockingSocket::kDatagram);
        // Room for a full queue's worth of small datagrams.
        const int size = 1 << 20;
        ::setsockopt(m_socket.Handle(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        m_socket.Bind(MakeSocketAddress(address, port));
    }
    std::uint16_t Port() const { return PortOf(m_socket.GetSockAddr()); }
    Bytes Next()
    {
        Bytes buffer(512);
        buffer.resize(m_socket.Receive(buffer.data(), buffer.size(), kWaitSeconds));
        return buffer;
    }

private:
    CBlockingSocket m_socket;
};

Bytes Frame(std::uint8_t code, std::size_t payloadSize, std::uint8_t fill = 0)
{
    return JoinBytes({Bytes{0x16, 0x16, code, static_cast<std::uint8_t>(payloadSize)}, Bytes(payloadSize, fill)});
}

Bytes Datagram(std::uint8_t pbx, const Bytes& frame)
{
    return JoinBytes({Bytes{pbx}, frame});
}

TEST(EventSender, WithNoWorkstationRegisteredTheEventStillReachesThisComputer)
{
    Workstation local(ClientRegistry::kLocalAddress);
    ClientRegistry registry;
    CEventSender sender(&registry, local.Port());
    sender.Start();
    const Bytes frame = Frame(65, 3, 7);
    EXPECT_EQ(sender.QueueToClients(2, frame), kNoError);
    EXPECT_EQ(local.Next(), Datagram(2, frame));
    // Once only: the next datagram is the next event.
    EXPECT_EQ(sender.QueueToClients(1, Frame(60, 0)), kNoError);
    EXPECT_EQ(local.Next(), Datagram(1, Frame(60, 0)));
}

TEST(EventSender, EveryRegisteredWorkstationGetsTheDatagram)
{
    Workstation local(ClientRegistry::kLocalAddress);
    Workstation second(kSecondLoopback, local.Port());
    Workstation third(kThirdLoopback, local.Port());
    ClientRegistry registry;
    registry.AddOrRefreshClient(kSecondLoopback);
    registry.AddOrRefreshClient(kThirdLoopback);
    CEventSender sender(&registry, local.Port());
    sender.Start();
    const Bytes frame = Frame(51, 2, 1);
    EXPECT_EQ(sender.QueueToClients(0, frame), kNoError);
    EXPECT_EQ(local.Next(), Datagram(0, frame));
    EXPECT_EQ(second.Next(), Datagram(0, frame));
    EXPECT_EQ(third.Next(), Datagram(0, frame));
}

TEST(EventSender, AFrameOf127BytesIsSentAndOneOf128IsRefusedWith59)
{
    Workstation local(ClientRegistry::kLocalAddress);
    ClientRegistry registry;
    CEventSender sender(&registry, local.Port());
    sender.Start();
    EXPECT_EQ(sender.QueueToClients(0, Frame(70, 124)), kDatagramTooLong);
    EXPECT_EQ(sender.QueueToLocalhost(Bytes(129, 1)), kDatagramTooLong);
    EXPECT_EQ(sender.QueueToClients(0, Frame(70, 123, 5)), kNoError);
    const Bytes received = local.Next();
    EXPECT_EQ(received.size(), 128u);
    EXPECT_EQ(received, Datagram(0, Frame(70, 123, 5)));
}

TEST(EventSender, WithoutARegistryQueueToClientsSendsNothing)
{
    Workstation local(ClientRegistry::kLocalAddress);
    CEventSender sender(nullptr, local.Port());
    sender.Start();
    EXPECT_EQ(sender.QueueToClients(0, Frame(60, 1)), kNoError);
    const Bytes line{'R', 'I', 'N', 'G', '\r', '\n'};
    EXPECT_EQ(sender.QueueToLocalhost(line), kNoError);
    EXPECT_EQ(local.Next(), line);
}

TEST(EventSender, DatagramsQueuedBeforeTheThreadRunsGoOutInOrder)
{
    Workstation local(ClientRegistry::kLocalAddress);
    CEventSender sender(nullptr, local.Port());
    for (std::uint8_t i = 1; i <= 3; ++i)
        ASSERT_EQ(sender.QueueToLocalhost(Bytes(i, i)), kNoError);
    sender.Start();
    sender.Start();  // once only
    for (std::uint8_t i = 1; i <= 3; ++i)
        EXPECT_EQ(local.Next(), Bytes(i, i));
}

TEST(EventSender, AFullQueueDropsTheNewestAndSendsEveryWaitingOne)
{
    Workstation local(ClientRegistry::kLocalAddress);
    CEventSender sender(nullptr, local.Port());
    constexpr int kQueued = CEventSender::kMaxWaiting + 10;
    for (int i = 0; i < kQueued; ++i) {
        const Bytes datagram{static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
        EXPECT_EQ(sender.QueueToLocalhost(datagram), i < CEventSender::kMaxWaiting ? kNoError : kDatagramNotSent) << i;
    }
    sender.Start();
    for (int i = 0; i < CEventSender::kMaxWaiting; ++i)
        ASSERT_EQ(local.Next(), (Bytes{static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)})) << i;
    // What was dropped never comes: the next datagram is the next one queued.
    EXPECT_EQ(sender.QueueToLocalhost(Bytes{0xEE}), kNoError);
    EXPECT_EQ(local.Next(), Bytes{0xEE});
}

// The lines of a traffic log file.
QList<QByteArray> LogLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// The line the full queue writes for a datagram it refused to one workstation.
QByteArray DropLine(std::uint32_t address, std::uint16_t port, const Bytes& datagram)
{
    QByteArray line = "UDP SERVER:\tEVENT QUEUE FULL " +
                      QByteArray::fromStdString(AddressText(MakeSocketAddress(address, port))) + ':' +
                      QByteArray::number(port) + "\tFAIL\t58\t";
    for (const std::uint8_t byte : datagram)
        line += QByteArray::number(byte, 16).rightJustified(2, '0') + '\t';
    line.back() = '\r';
    return line;
}

// How the full queue is met: events for this computer alone, or events for every registered workstation
// when one slot is left for two of them.
struct DropCase {
    const char* name;
    bool toClients;
};

class EventSenderDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(EventSenderDrop, AFullQueueWritesTheDroppedDatagramAndItsWorkstationToTheTrafficLog)
{
    const DropCase& test = GetParam();
    Workstation local(ClientRegistry::kLocalAddress);
    Workstation second(kSecondLoopback, local.Port());
    ClientRegistry registry;
    if (test.toClients)
        registry.AddOrRefreshClient(kSecondLoopback);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Engine.log"));
    CTrafficLog log;
    ASSERT_TRUE(log.Open(path));
    CEventSender sender(&registry, local.Port(), &log);
    const auto queue = [&](std::uint8_t n) {
        const Bytes frame = Frame(65, 3, n);
        return test.toClients ? sender.QueueToClients(1, frame) : sender.QueueToLocalhost(Datagram(1, frame));
    };

    // The thread is not started: the queue fills. Each event takes one slot per workstation.
    const int workstations = test.toClients ? 2 : 1;
    const int fitting = CEventSender::kMaxWaiting / workstations;
    for (int n = 0; n < fitting; ++n)
        ASSERT_EQ(queue(static_cast<std::uint8_t>(n)), kNoError) << n;
    EXPECT_TRUE(LogLines(path).isEmpty());
    // One slot is left with two workstations: this computer's datagram takes it, the second's is dropped.
    constexpr std::uint8_t kDropped = 0xAB;
    EXPECT_EQ(queue(kDropped), kDatagramNotSent);
    const std::uint32_t missed = test.toClients ? kSecondLoopback : ClientRegistry::kLocalAddress;
    const QList<QByteArray> lines = LogLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(DropLine(missed, local.Port(), Datagram(1, Frame(65, 3, kDropped)))))
        << lines[0].toStdString();

    // Every waiting datagram goes out; the dropped one never comes to the workstation that missed it.
    sender.Start();
    for (int n = 0; n < fitting; ++n)
        ASSERT_EQ(local.Next(), Datagram(1, Frame(65, 3, static_cast<std::uint8_t>(n)))) << n;
    if (test.toClients) {
        EXPECT_EQ(local.Next(), Datagram(1, Frame(65, 3, kDropped)));
        for (int n = 0; n < fitting; ++n)
            ASSERT_EQ(second.Next(), Datagram(1, Frame(65, 3, static_cast<std::uint8_t>(n)))) << n;
    }
    EXPECT_EQ(queue(7), kNoError);
    EXPECT_EQ(local.Next(), Datagram(1, Frame(65, 3, 7)));
    if (test.toClients) {
        EXPECT_EQ(second.Next(), Datagram(1, Frame(65, 3, 7)));
    }
    EXPECT_EQ(LogLines(path).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Queues, EventSenderDrop,
                         ::testing::Values(DropCase{"ToThisComputer", false}, DropCase{"ToEveryWorkstation", true}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST(EventSender, SendDatagramReportsWhatCouldNotBeSent)
{
    Workstation local(ClientRegistry::kLocalAddress);
    const CEventSender sender(nullptr, local.Port());
    EXPECT_EQ(sender.SendDatagram(Bytes(128, 3), ClientRegistry::kLocalAddress), kNoError);
    EXPECT_EQ(local.Next(), Bytes(128, 3));
    EXPECT_EQ(sender.SendDatagram(Bytes(129, 3), ClientRegistry::kLocalAddress), kDatagramTooLong);
    // No UDP datagram can go to port 0.
    const CEventSender nowhere(nullptr, 0);
    EXPECT_EQ(nowhere.SendDatagram(Bytes{1}, ClientRegistry::kLocalAddress), kDatagramNotSent);
}

TEST(EventSender, StopEndsTheThreadAndQueueingGoesOnWithoutIt)
{
    Workstation local(ClientRegistry::kLocalAddress);
    CEventSender sender(nullptr, local.Port());
    sender.Start();
    sender.Stop();
    sender.Stop();
    EXPECT_EQ(sender.QueueToLocalhost(Bytes{9}), kNoError);
    sender.Start();
    EXPECT_EQ(local.Next(), Bytes{9});
}

}  // namespace
