/*
 * Datagrams are queued in a ring of kSlotCount slots under m_mutex and sent by the one thread
 * Start begins. The two Queue methods copy bytes into slots, wake the thread through m_changed,
 * and write refusals to the traffic log only after the lock is let go. Run copies out one slot at
 * a time and sends it outside the lock, reusing its socket until a send fails. SendDatagram skips
 * the queue and sends from a socket of its own.
 */
#include "eventsender.h"

#include "blockingsocket.h"
#include "clientregistry.h"
#include "socketaddress.h"
#include "trafficlog.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Wraps the ring index, so Next(255) gives 0 with 256 slots.
int Next(int index)
{
    return (index + 1) % CEventSender::kSlotCount;
}

// The traffic-log text of a datagram the full queue refused, before its destination.
constexpr std::string_view kQueueFullText = "EVENT QUEUE FULL ";

}  // namespace

CEventSender::CEventSender(ClientRegistry* clients, std::uint16_t port, CTrafficLog* log)
    : m_clients(clients), m_port(port), m_log(log ? *log : EngineTrafficLog())
{
}

CEventSender::~CEventSender()
{
    Stop();
}

void CEventSender::Start()
{
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable())
        return;
    m_stopping = false;
    m_thread = std::thread(&CEventSender::Run, this);
}

void CEventSender::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        // The flag is set under the lock so that Run's wait predicate sees it on waking.
        m_stopping = true;
    }
    m_changed.notify_all();
    // The join is done outside the lock, since Run needs m_mutex to take its next slot.
    m_thread.join();
    std::lock_guard lock(m_mutex);
    m_thread = std::thread();
}

EngineErrorCode CEventSender::QueueToLocalhost(std::span<const std::uint8_t> data)
{
    // Checked before queuing because a slot holds at most kMaxDatagramSize bytes.
    if (data.size() > kMaxDatagramSize)
        return kDatagramTooLong;
    bool queued = false;
    {
        std::lock_guard lock(m_mutex);
        queued = QueueLocked(data, kLocalAddress);
    }
    m_changed.notify_all();
    if (queued)
        return kNoError;
    // Logged after the lock is released, so the log write never holds up producers or the sender.
    LogDropped(data, {kLocalAddress});
    return kDatagramNotSent;
}

EngineErrorCode CEventSender::QueueToClients(std::uint8_t pbx, std::span<const std::uint8_t> frame)
{
    const auto datagram = BuildPbxEventDatagram(pbx, frame);
    // An empty result means [pbx] + frame would not fit one datagram; nothing is queued for any
    // address.
    if (!datagram)
        return kDatagramTooLong;
    if (!m_clients)
        return kNoError;
    // The registry's lock is let go before the queue's is taken: the two are never held together.
    const std::vector<std::uint32_t> addresses = m_clients->CopyClients();
    // Refused addresses are gathered here and logged once the queue lock is gone.
    std::vector<std::uint32_t> dropped;
    {
        std::lock_guard lock(m_mutex);
        for (const std::uint32_t address : addresses)
            if (!QueueLocked(datagram->Bytes(), address))
                dropped.push_back(address);
    }
    m_changed.notify_all();
    if (dropped.empty())
        return kNoError;
    LogDropped(datagram->Bytes(), dropped);
    return kDatagramNotSent;
}

void CEventSender::LogDropped(std::span<const std::uint8_t> data, const std::vector<std::uint32_t>& addresses) const
{
    for (const std::uint32_t address : addresses) {
        std::string text(kQueueFullText);
        text += AddressText(MakeSocketAddress(address, m_port));
        text += ':';
        text += std::to_string(m_port);
        m_log.Write(TrafficKind::kUdpServer, text, false, kDatagramNotSent, data);
    }
}

bool CEventSender::QueueLocked(std::span<const std::uint8_t> data, std::uint32_t address)
{
    // One slot always stays empty to tell full from empty: with m_read 0 and m_write 255,
    // Next(255) is 0, so 255 are waiting.
    if (Next(m_write) == m_read)
        return false;  // 255 wait: the newest is the one dropped
    Slot& slot = m_slots[static_cast<std::size_t>(m_write)];
    std::copy(data.begin(), data.end(), slot.bytes.begin());
    // The length fits a byte because callers limit data to 128 bytes.
    slot.length = static_cast<std::uint8_t>(data.size());
    slot.address = address;
    m_write = Next(m_write);
    return true;
}

void CEventSender::Run()
{
    CBlockingSocket socket;
    for (;;) {
        Slot slot;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || m_read != m_write; });
            // The stop is checked before the queue, so datagrams still queued are never sent.
            if (m_stopping)
                return;
            // The slot is copied so the send runs without holding the lock.
            slot = m_slots[static_cast<std::size_t>(m_read)];
            m_read = Next(m_read);
        }
        if (SendOn(socket, {slot.bytes.data(), slot.length}, slot.address) != kNoError)
            socket.CloseSilently();  // a fresh one for the next datagram
    }
}

EngineErrorCode CEventSender::SendDatagram(std::span<const std::uint8_t> data, std::uint32_t address) const
{
    CBlockingSocket socket;
    return SendOn(socket, data, address);
}

EngineErrorCode CEventSender::SendOn(CBlockingSocket& socket, std::span<const std::uint8_t> data,
                                     std::uint32_t address) const
{
    // Repeated here because SendDatagram reaches this without a queue check.
    if (data.size() > kMaxDatagramSize)
        return kDatagramTooLong;
    try {
        if (!socket.IsOpen())
            socket.Create(CBlockingSocket::kDatagram);
        const std::size_t sent =
            socket.SendDatagram(data.data(), data.size(), MakeSocketAddress(address, m_port), kSendSeconds);
        // A short send counts as a failure (58) as well as an exception.
        return sent == data.size() ? kNoError : kDatagramNotSent;
    } catch (const CBlockingSocketException&) {
        return kDatagramNotSent;
    }
}
