#include "udpeventlistener.h"

#include "messagetarget.h"
#include "pbxframe.h"
#include "socketaddress.h"

#include <algorithm>
#include <system_error>

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
// A datagram is the PBX index, then the frame.
constexpr std::size_t kFrameOffset = 1;
constexpr std::size_t kShortestEventDatagram = kFrameOffset + kPbxFrameHeaderSize + 1;
// How often the worker looks whether the window freed a slot while datagrams wait for one.
constexpr int kBacklogLookMs = 20;

std::optional<sockaddr_in> ForwardAddress(std::uint16_t port)
{
    if (port == 0)
        return std::nullopt;
    return MakeSocketAddress(kLoopback, port);
}

}  // namespace

CUdpEventListener::CUdpEventListener(MessageTarget* target, std::uint32_t message, bool localOnly,
                                     std::uint16_t forwardPort)
    : m_message(message), m_localOnly(localOnly), m_forwardAddress(ForwardAddress(forwardPort)), m_target(target)
{
}

CUdpEventListener::~CUdpEventListener()
{
    Stop();
}

bool CUdpEventListener::Start(std::uint16_t port)
{
    return StartOn(m_localOnly ? MakeSocketAddress(kLoopback, port) : AnySocketAddress(port));
}

bool CUdpEventListener::StartOn(const sockaddr_in& address)
{
    if (m_running)
        return false;
    try {
        m_socket.Create(CBlockingSocket::kDatagram);
        m_socket.Bind(address);
        m_localPort = PortOf(m_socket.GetSockAddr());
        if (m_forwardAddress)
            m_forwardSocket.Create(CBlockingSocket::kDatagram);
    } catch (const CBlockingSocketException&) {
        m_socket.CloseSilently();
        m_forwardSocket.CloseSilently();
        return false;
    }
    m_current = 0;
    m_running = true;
    try {
        m_worker = std::thread(&CUdpEventListener::Run, this);
    } catch (const std::system_error&) {
        Stop();
        return false;
    }
    return true;
}

void CUdpEventListener::Stop()
{
    if (!m_running)
        return;
    m_socket.Interrupt();
    if (m_worker.joinable())
        m_worker.join();
    m_socket.CloseSilently();
    m_forwardSocket.CloseSilently();
    m_running = false;
}

void CUdpEventListener::SetTarget(MessageTarget* target)
{
    std::lock_guard lock(m_targetMutex);
    m_target = target;
}

std::vector<std::uint8_t> CUdpEventListener::CopySlot(int slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return {};
    std::lock_guard lock(m_ringMutex);
    const auto& bytes = m_slots[static_cast<std::size_t>(slot)];
    return {bytes.begin(), bytes.begin() + m_lengths[static_cast<std::size_t>(slot)]};
}

bool CUdpEventListener::IsEventDatagram(std::span<const std::uint8_t> datagram)
{
    return datagram.size() >= kShortestEventDatagram && datagram[kFrameOffset] == kPbxSync &&
           datagram[kFrameOffset + 1] == kPbxSync &&
           datagram.size() == std::size_t{datagram[kFrameOffset + kPbxPayloadLengthOffset]} + kFrameOffset +
                                  kPbxFrameHeaderSize;
}

void CUdpEventListener::Run()
{
    std::array<std::uint8_t, kSlotSize> buffer{};
    for (;;) {
        std::size_t length = 0;
        bool truncated = false;
        try {
            // While datagrams wait for a slot, the window's progress is looked at between receptions.
            DeliverBacklog();
            if (!m_backlog.empty() && !m_socket.WaitReadable(kBacklogLookMs))
                continue;
            length = m_socket.ReceiveDatagram(buffer.data(), buffer.size(), nullptr, &truncated);
        } catch (const CBlockingSocketException&) {
            return;  // stopped, or the socket failed
        }
        // An empty datagram carries nothing; anyone could send one, so it must not end the listener. A
        // datagram longer than a slot would arrive cut and look whole: it is neither kept nor relayed.
        if (length == 0 || truncated)
            continue;
        const std::span<const std::uint8_t> datagram(buffer.data(), length);
        if (m_forwardAddress)
            Forward(datagram);
        if (m_localOnly || IsEventDatagram(datagram))
            Queue(datagram);
    }
}

void CUdpEventListener::Forward(std::span<const std::uint8_t> datagram)
{
    try {
        m_forwardSocket.SendDatagram(datagram.data(), datagram.size(), *m_forwardAddress, kForwardSeconds);
    } catch (const CBlockingSocketException&) {
        // The relay is best effort, as the datagrams themselves are.
    }
}

int CUdpEventListener::Waiting() const
{
    std::lock_guard lock(m_gate->mutex);
    return static_cast<int>(std::count(m_gate->waiting.begin(), m_gate->waiting.end(), true));
}

void CUdpEventListener::Queue(std::span<const std::uint8_t> datagram)
{
    if (m_backlog.empty() && Deliver(datagram))
        return;
    if (m_backlog.size() >= kBacklogLimit) {
        ++m_dropped;
        return;
    }
    m_backlog.emplace_back(datagram.begin(), datagram.end());
}

void CUdpEventListener::DeliverBacklog()
{
    while (!m_backlog.empty() && Deliver(m_backlog.front()))
        m_backlog.pop_front();
}

bool CUdpEventListener::Deliver(std::span<const std::uint8_t> datagram)
{
    std::lock_guard targetLock(m_targetMutex);
    if (!m_target)
        return true;  // the slot stays the current one
    const int slot = m_current;
    const auto index = static_cast<std::size_t>(slot);
    {
        // The window handles messages in order: when this slot still waits, so does every other one.
        std::lock_guard gateLock(m_gate->mutex);
        if (m_gate->waiting[index])
            return false;
        m_gate->waiting[index] = true;
    }
    {
        std::lock_guard ringLock(m_ringMutex);
        std::copy(datagram.begin(), datagram.end(), m_slots[index].begin());
        m_lengths[index] = static_cast<std::uint8_t>(datagram.size());
    }
    m_current = (slot + 1) % kSlotCount;
    m_target->PostTracked(m_message, static_cast<std::uint64_t>(slot), 0, [gate = m_gate, index] {
        std::lock_guard lock(gate->mutex);
        gate->waiting[index] = false;
    });
    return true;
}
