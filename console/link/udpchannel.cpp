/*
 * Runs a PBX channel over UDP. Open binds a receiving socket on the configured local port, makes a
 * separate sending socket that may broadcast, aims the remote at the configured broadcast address
 * and starts a thread that hands each incoming datagram to OnDatagram. Send puts frames on the
 * base's queue; before an initialization read it first queues an announcement that carries the
 * local port and an IPv4 address for this computer. When a PBX announces itself, AdoptPbx points
 * the remote at it and accepts datagrams from its sender only. m_addressMutex guards m_remote,
 * m_pbxSource and m_pbxAddressText, which the receive thread and callers share.
 */
#include "udpchannel.h"

#include "hostlookup.h"
#include "pbxcode.h"
#include "pbxcommandclass.h"
#include "socketaddress.h"
#include "terminationrequest.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <system_error>
#include <vector>

namespace {

// How long the look-up of this computer's own name may keep the announcement waiting: the system answers
// it from its own files at once, and a name server that does not answer is given up.
constexpr std::chrono::seconds kHostNameLookUpLimit{2};

// The request that makes the channel announce itself first: an initialization read without payload.
bool IsInitializationRequest(const std::uint8_t* frame, std::size_t length)
{
    // The length check comes before any byte is read; the payload length must be zero as well, so
    // an initialization read that carries data queues no announcement.
    return length > 3 && frame[0] == kPbxSync && frame[1] == kPbxSync &&
           frame[kPbxCodeOffset] == PbxCode::kInitializationRead && frame[kPbxPayloadLengthOffset] == 0;
}

bool IsDottedAddress(const std::string& text)
{
    // inet_pton returns 1 only for IPv4 text in dotted form, so host names and IPv6 text give
    // false.
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// The local address of the route to the remote.
std::optional<std::string> RouteAddress(const sockaddr_in& remote)
{
    // Connecting a UDP socket sends nothing. It makes the system pick the route and its local
    // address, which getsockname then reads.
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return std::nullopt;
    // Without SO_BROADCAST the system refuses to connect to a broadcast remote, and that is what
    // the remote is until a PBX is adopted.
    const int on = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // Stays empty when connect or getsockname fails, or when no local address was chosen
    // (INADDR_ANY); the socket is closed on every path.
    std::optional<std::string> text;
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0 &&
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&local), &size) == 0 && local.sin_addr.s_addr != INADDR_ANY)
        text = AddressText(local);
    ::close(handle);
    return text;
}

// The first IPv4 address of this computer's name, looked up off this thread (a name server that does not
// answer cannot hold the link's start for longer than the limit, nor a request to end the program).
std::optional<std::string> HostNameAddress()
{
    // Only size - 1 bytes are offered, so the last byte stays zero even when gethostname cuts a
    // long name without ending it.
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + kHostNameLookUpLimit;
    QString address;
    QString why;
    // Checked while the look-up runs: it stops at the two-second limit or as soon as the program
    // is asked to end.
    const auto keepWaiting = [deadline] {
        return !TerminationRequest::IsRequested() && std::chrono::steady_clock::now() < deadline;
    };
    // An answer that is not IPv4, such as an IPv6 address, counts as no address.
    if (!HostLookup::Resolve(QString::fromLocal8Bit(name.data()), keepWaiting, address, why) ||
        QHostAddress(address).protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return address.toStdString();
}

}  // namespace

CUdpChannel::CUdpChannel(LanChannelSettings settings, CTrafficLog* log)
    : CPbxChannelBase(log), m_settings(std::move(settings))
{
}

CUdpChannel::~CUdpChannel()
{
    // Close joins the receive thread and closes both sockets. Sending is stopped in any case, so
    // the base stops even on a channel that was never opened.
    if (m_bound)
        Close();
    StopSending();
}

EngineErrorCode CUdpChannel::Open(const QString& resourceName, MessageTarget* target, std::uint32_t message,
                                  std::int64_t tag, std::size_t, std::size_t)
{
    // Exclusive, while Send takes the same mutex shared, so no frame is queued while the sockets
    // are made or taken down.
    std::unique_lock life(LifeMutex());
    if (m_bound) {
        Log(" OPEN " + resourceName.toStdString(), false, kResourceAlreadyOpen);
        return kResourceAlreadyOpen;
    }
    SetNotification(target, message, tag);
    ForgetWriteFailure();
    AllowHoldingBack();
    try {
        m_socket.Create(CBlockingSocket::kDatagram);
        // The port is read back from the socket, so a local port of 0 announces the port the
        // system actually chose.
        m_socket.Bind(AnySocketAddress(m_settings.localPort));
        m_localPort = PortOf(m_socket.GetSockAddr());
        // Frames go out through their own socket with broadcast on, because the remote starts as
        // the broadcast address.
        m_sendSocket.Create(CBlockingSocket::kDatagram);
        m_sendSocket.EnableBroadcast();
    } catch (const CBlockingSocketException&) {
        return FailOpen(resourceName, kResourceNotAvailable);
    }
    {
        std::lock_guard lock(m_addressMutex);
        // Every open starts from the broadcast address and forgets any PBX adopted in an earlier
        // run.
        m_remote = MakeSocketAddress(m_settings.broadcastAddress, m_settings.pbxPort);
        m_pbxSource.reset();
        m_pbxAddressText.clear();
    }
    try {
        m_receiveThread = std::thread(&CUdpChannel::Receive, this);
    } catch (const std::system_error&) {
        return FailOpen(resourceName, kResourceAlreadyOpen);
    }
    // Set only once the thread runs, so a failed open leaves the channel closed and a later Open
    // may try again.
    m_bound = true;
    Log(" OPEN " + resourceName.toStdString(), true, kNoError);
    return kNoError;
}

EngineErrorCode CUdpChannel::FailOpen(const QString& resourceName, EngineErrorCode code)
{
    Log(" OPEN " + resourceName.toStdString(), false, code);
    // Shut takes down whatever part Open had made, under the lock Open still holds.
    Shut();
    ClearNotification();
    return code;
}

EngineErrorCode CUdpChannel::Close()
{
    std::unique_lock life(LifeMutex());
    if (!m_bound)
        return kResourceNotOpen;
    ClearNotification();
    Shut();
    Log(" CLOSE", true, kNoError);
    return kNoError;
}

// The order matters. Interrupting the receiving socket makes a blocked receive throw, so the
// thread returns and can be joined. Sending stops next, and its callback interrupts a blocked
// send. The sockets are closed only after that, so neither thread uses a closed handle.
void CUdpChannel::Shut()
{
    StopHoldingBack();
    m_socket.Interrupt();
    if (m_receiveThread.joinable())
        m_receiveThread.join();
    StopSending([this] { m_sendSocket.Interrupt(); });
    m_socket.CloseSilently();
    m_sendSocket.CloseSilently();
    m_bound = false;
}

EngineErrorCode CUdpChannel::Setup(int, int, int, int)
{
    return kNoError;
}

EngineErrorCode CUdpChannel::Send(const std::uint8_t* frame, std::size_t length, std::shared_ptr<Event> answerEvent,
                                  std::shared_ptr<PbxRequestRecord>* record, bool answerExpected, int timeoutMs)
{
    std::shared_lock life(LifeMutex());
    if (!m_bound)
        return kResourceNotOpen;
    // The announcement goes on the queue ahead of the request. If it cannot be queued, the request
    // is refused as well.
    if (frame && IsInitializationRequest(frame, length)) {
        if (const EngineErrorCode queued = QueueAnnouncement(); queued != kNoError)
            return queued;
    }
    return Queue(frame, length, std::move(answerEvent), record, answerExpected, timeoutMs);
}

EngineErrorCode CUdpChannel::QueueAnnouncement()
{
    const auto address = LocalAddressText();
    // With no address to announce, the initialization read is refused with kResourceAccessDenied.
    if (!address)
        return kResourceAccessDenied;
    const auto announcement = BuildEngineAnnouncement(m_localPort, *address);
    // No event and no record are given, so nobody waits for the announcement's answer.
    return Queue(announcement.data(), announcement.size(), nullptr, nullptr, true, kAnnouncementTimeoutMs);
}

std::optional<std::string> CUdpChannel::LocalAddressText() const
{
    std::optional<sockaddr_in> remote;
    {
        std::lock_guard lock(m_addressMutex);
        remote = m_remote;
    }
    if (remote) {
        if (auto routed = RouteAddress(*remote))
            return routed;
    }
    return HostNameAddress();
}

std::uint32_t CUdpChannel::SetRemoteAddress(const std::string& host, std::uint16_t port)
{
    std::lock_guard lock(m_addressMutex);
    // A host that is not dotted IPv4 text falls back to the broadcast address. Forgetting the
    // PBX's source lets every sender through again until the next announcement.
    m_remote = RemoteAddress(host, port);
    m_pbxSource.reset();
    return inet_addr(host.c_str());
}

std::string CUdpChannel::PbxAddressText() const
{
    std::lock_guard lock(m_addressMutex);
    return m_pbxAddressText;
}

EngineErrorCode CUdpChannel::WriteFrame(std::span<const std::uint8_t> bytes)
{
    std::optional<sockaddr_in> remote;
    {
        std::lock_guard lock(m_addressMutex);
        remote = m_remote;
    }
    EngineErrorCode code = kResourceNotOpen;
    if (remote) {
        // Reads bytes[0], so the span must not be empty. Frames that begin with the sync byte are
        // wrapped in the LAN envelope; anything else goes out unchanged.
        const std::vector<std::uint8_t> datagram = bytes[0] == kPbxSync
                                                       ? BuildLanFrameDatagram(bytes)
                                                       : std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        try {
            const std::size_t sent = m_sendSocket.SendDatagram(datagram.data(), datagram.size(), *remote, kSendTimeoutSeconds);
            // A partial send gives kWriteFailed and a socket error gives kResourceAccessDenied.
            // Without a remote the code stays kResourceNotOpen, and no write failure is noted.
            code = sent == datagram.size() ? kNoError : kWriteFailed;
        } catch (const CBlockingSocketException&) {
            code = kResourceAccessDenied;
        }
    }
    if (code != kNoError && remote)
        NoteWriteFailed();
    Log(" SEND PACKET", code == kNoError, code, bytes);
    return code;
}

sockaddr_in CUdpChannel::RemoteAddress(const std::string& host, std::uint16_t port) const
{
    // inet_addr returns INADDR_NONE for text that is not a dotted address, such as a host name.
    if (inet_addr(host.c_str()) == INADDR_NONE)
        return MakeSocketAddress(m_settings.broadcastAddress, port);
    return MakeSocketAddress(host, port);
}

void CUdpChannel::Receive()
{
    std::array<std::uint8_t, kMaxLanDatagramSize> buffer{};
    // A datagram not read waits in the socket's buffer; once that is full the system drops what comes.
    while (WaitToRead()) {
        sockaddr_in from{};
        std::size_t received = 0;
        try {
            received = m_socket.ReceiveDatagram(buffer.data(), buffer.size(), &from);
        } catch (const CBlockingSocketException&) {
            return;  // interrupted by Close, or the socket failed
        }
        // Only the received bytes are passed on, not the whole buffer.
        OnDatagram(std::span<const std::uint8_t>(buffer.data(), received), from);
    }
}

void CUdpChannel::OnDatagram(std::span<const std::uint8_t> datagram, const sockaddr_in& from)
{
    // Every datagram is logged, including those dropped just below.
    Log(" RECEIVE PACKET", true, kNoError, datagram);
    // A datagram no longer than the envelope header carries nothing. After a PBX is adopted,
    // datagrams from any other sender are ignored.
    if (datagram.size() <= kLanEnvelopeHeaderSize || !AcceptsSender(from))
        return;
    switch (datagram[kLanKindOffset]) {
    case kLanAnnouncementKind:
        // The announcement is taken only when it names a dotted IPv4 address; the datagram itself
        // is then delivered as the answer.
        if (const auto address = ParsePbxAnnouncement(datagram); address && IsDottedAddress(*address)) {
            AdoptPbx(*address, from);
            DeliverAnswer(datagram);
        }
        break;
    case kLanFrameKind:
        // Frames whose code is not a known PBX code are dropped.
        if (const auto frame = ParseLanFrameDatagram(datagram); frame && IsPbxFrameCode((*frame)[kPbxCodeOffset]))
            RouteFrame(*frame);
        break;
    default:
        break;
    }
}

bool CUdpChannel::AcceptsSender(const sockaddr_in& from) const
{
    std::lock_guard lock(m_addressMutex);
    // Before any announcement has been adopted, every sender is accepted.
    return !m_pbxSource || *m_pbxSource == HostOrderAddress(from);
}

void CUdpChannel::AdoptPbx(const std::string& address, const sockaddr_in& from)
{
    std::lock_guard lock(m_addressMutex);
    m_remote = RemoteAddress(address, m_settings.pbxPort);
    m_pbxSource = HostOrderAddress(from);
    m_pbxAddressText = address;
}
