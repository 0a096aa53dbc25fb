#include "answeringserver.h"

#include "enginereplyheader.h"
#include "enginerequestheader.h"
#include "socketaddress.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

// Timeout for every send and receive here, and the budget BareTcpRoundTrip writes into its request
// header.
constexpr int kSeconds = 2;

// Serves the requests the listener accepts, one per connection, until it is interrupted: each is read
// whole, its frame handed to `relay` (when given), and the reply header and the acknowledgement go back.
void ServeRequests(CBlockingSocket& listener, const std::function<void(const std::uint8_t*, std::size_t)>& relay)
{
    for (;;) {
        CBlockingSocket connection;
        try {
            // A false Accept is the only way out of the loop; an exception on one connection only
            // drops that connection.
            if (!listener.Accept(connection))
                return;
            // Room for the header and a body of up to 255 bytes.
            std::array<std::uint8_t, EngineRequestHeader::kSize + 255> request{};
            // A header cut short, by a close or the timeout, drops the connection without a reply.
            if (connection.ReceiveFull(request.data(), EngineRequestHeader::kSize, kSeconds) < EngineRequestHeader::kSize)
                continue;
            const EngineRequestHeader header = EngineRequestHeader::Decode(request.data());
            connection.ReceiveFull(request.data() + EngineRequestHeader::kSize, header.length, kSeconds);
            if (relay)
                relay(request.data() + EngineRequestHeader::kSize, header.length);
            std::array<std::uint8_t, EngineReplyHeader::kSize + AnsweringServer::kAnswer.size()> reply{};
            // The reply header carries the answer's length (7), echoes the request's budget and
            // has 0 as its third field.
            const auto replyHeader =
                EngineReplyHeader{static_cast<std::uint8_t>(AnsweringServer::kAnswer.size()), header.budget, 0}.Encode();
            // The inner copy writes the header at the front and returns its end, where the outer
            // copy puts kAnswer.
            std::copy(AnsweringServer::kAnswer.begin(), AnsweringServer::kAnswer.end(),
                      std::copy(replyHeader.begin(), replyHeader.end(), reply.begin()));
            // The connection closes when it leaves scope at the end of the iteration, which ends
            // BareTcpRoundTrip's read loop.
            connection.SendFull(reply.data(), reply.size(), kSeconds);
        } catch (const CBlockingSocketException&) {
        }
    }
}

}  // namespace

AnsweringServer::AnsweringServer()
{
    m_listener.Create(CBlockingSocket::kStream);
    m_listener.Bind(MakeSocketAddress("127.0.0.1", 0));
    m_listener.Listen();
    m_port = PortOf(m_listener.GetSockAddr());
    // The thread starts after the port is known, so Port() holds once the constructor returns.
    m_thread = std::thread([this] { Run(); });
}

AnsweringServer::~AnsweringServer()
{
    // Interrupting first lets the blocked Accept return so the join can finish.
    m_listener.Interrupt();
    m_thread.join();
}

void AnsweringServer::Run()
{
    ServeRequests(m_listener, {});
}

RelayingServer::RelayingServer()
{
    m_peer.Create(CBlockingSocket::kDatagram);
    m_peer.Bind(MakeSocketAddress("127.0.0.1", 0));
    m_peerAddress = m_peer.GetSockAddr();
    m_relay.Create(CBlockingSocket::kDatagram);
    m_relay.Bind(MakeSocketAddress("127.0.0.1", 0));
    m_listener.Create(CBlockingSocket::kStream);
    m_listener.Bind(MakeSocketAddress("127.0.0.1", 0));
    m_listener.Listen();
    m_port = PortOf(m_listener.GetSockAddr());
    // Every socket is bound before either thread starts, so a datagram sent early waits in the
    // peer's socket.
    m_peerThread = std::thread([this] { RunPeer(); });
    m_thread = std::thread([this] { Run(); });
}

RelayingServer::~RelayingServer()
{
    m_listener.Interrupt();
    m_peer.Interrupt();
    m_relay.Interrupt();
    m_thread.join();
    m_peerThread.join();
}

void RelayingServer::RunPeer()
{
    for (;;) {
        try {
            std::array<std::uint8_t, 512> datagram{};
            sockaddr_in from{};
            // The echo goes back to the sender's own address, which is m_relay.
            const std::size_t length = m_peer.ReceiveDatagram(datagram.data(), datagram.size(), &from);
            m_peer.SendDatagram(datagram.data(), length, from, kSeconds);
        } catch (const CBlockingSocketException&) {
            return;  // interrupted: the server goes
        }
    }
}

void RelayingServer::Run()
{
    ServeRequests(m_listener, [this](const std::uint8_t* frame, std::size_t length) {
        m_relay.SendDatagram(frame, length, m_peerAddress, kSeconds);
        std::array<std::uint8_t, 512> echoed{};
        // The echo's content is not checked; only the wait for it adds the second hop's time.
        m_relay.ReceiveDatagram(echoed.data(), echoed.size(), kSeconds);
    });
}

bool BareTcpRoundTrip(std::uint16_t port)
{
    const sockaddr_in address = MakeSocketAddress("127.0.0.1", port);
    std::array<std::uint8_t, EngineRequestHeader::kSize + AnsweringServer::kFrame.size()> request{};
    const auto header =
        EngineRequestHeader{0, AnsweringServer::kFrame.size(), EngineBudget(kSeconds)}.Encode();
    std::copy(AnsweringServer::kFrame.begin(), AnsweringServer::kFrame.end(),
              std::copy(header.begin(), header.end(), request.begin()));
    std::array<std::uint8_t, 64> reply{};
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; a partial send
    // counts as failure.
    const bool sent = handle >= 0 && ::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::send(handle, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    std::size_t received = 0;
    // Reads until the server closes or an error; once the 64-byte buffer is full, recv of zero
    // length returns 0 and ends the loop.
    while (sent) {
        const ssize_t n = ::recv(handle, reply.data() + received, reply.size() - received, 0);
        if (n <= 0)
            break;
        received += std::size_t(n);
    }
    if (handle >= 0)
        ::close(handle);
    // Success needs exactly the reply header plus the 7 answer bytes.
    return sent && received == EngineReplyHeader::kSize + AnsweringServer::kAnswer.size();
}
