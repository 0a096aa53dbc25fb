/*
 * Unpacks each datagram the server relays to a client workstation. Byte 0 names the PBX and the
 * frame follows; the payload is cut to the length the header gives, but never past the bytes
 * received. Both message entry points copy the listener's slot and pass the copy to
 * HandleDatagram. A message of the engine itself about a stopped server shows its box and posts
 * the main window's close. Events of the bound PBX go through BoundPbxUpdates, and when a change
 * concerns the bound extension or a line's caller id, ConsoleNotifications passes it on.
 */
#include "clientdatagramhandler.h"

#include "boundpbxrecords.h"
#include "boundpbxupdates.h"
#include "pbxeventdatagram.h"
#include "pbxframe.h"
#include "pbxobjecttype.h"
#include "udpeventlistener.h"

#include <QByteArray>

#include <algorithm>

namespace {

// Datagram byte 0 is the PBX index, the frame follows.
constexpr std::size_t kFrameOffset = 1;
// The n values BoundExtension gets when the bound extension rings or is linked.
constexpr std::uint8_t kStateRinging = 3;
constexpr std::uint8_t kStateConnected = 7;
// Code 71 means the answering board's full memory only when payload byte 0 is this value and byte
// 2 is the next one.
constexpr std::uint8_t kAnsweringBoard = 5;
constexpr std::uint8_t kMemoryFullAlarm = 3;

// The NUL-terminated text of the payload from `offset`.
QByteArray TextFrom(std::span<const std::uint8_t> payload, std::size_t offset)
{
    // An offset at or past the payload's end gives an empty text instead of reading beyond the
    // span.
    if (offset >= payload.size())
        return {};
    const auto begin = payload.begin() + static_cast<std::ptrdiff_t>(offset);
    // Without a NUL the text runs to the payload's end; for example, payload {4,'1','2',0} read
    // from offset 1 gives "12".
    const auto end = std::find(begin, payload.end(), std::uint8_t{0});
    return QByteArray(reinterpret_cast<const char*>(&*begin), static_cast<qsizetype>(end - begin));
}

}  // namespace

ClientDatagramHandler::ClientDatagramHandler(Services services) : m_services(std::move(services)) {}

std::int64_t ClientDatagramHandler::OnClientDatagram(std::uint64_t wParam, std::int64_t)
{
    // The listener is asked for at each message, and with none nothing is read; 0 is returned
    // either way.
    CUdpEventListener* listener = m_services.listener ? m_services.listener() : nullptr;
    if (!listener)
        return 0;
    HandleDatagram(listener->CopySlot(static_cast<int>(wParam)));
    return 0;
}

void ClientDatagramHandler::OnClientDatagramInWait(std::uint64_t wParam,
                                                   const std::function<void(std::function<void()>)>& later)
{
    CUdpEventListener* listener = m_services.listener ? m_services.listener() : nullptr;
    if (!listener)
        return;
    std::vector<std::uint8_t> datagram = listener->CopySlot(static_cast<int>(wParam));
    // An empty copy, or an event of a real PBX, is handled at once; HandleDatagram's size check
    // drops the empty one.
    if (datagram.empty() || datagram[0] != PbxEventDatagram::kEnginePbx) {
        HandleDatagram(datagram);
        return;
    }
    // The copy is moved into the closure so that it outlives this call; the closure also holds
    // `this`, so the handler must still exist when `later` runs it.
    later([this, datagram = std::move(datagram)] { HandleDatagram(datagram); });
}

void ClientDatagramHandler::HandleDatagram(std::span<const std::uint8_t> datagram)
{
    // Anything shorter than the PBX byte plus a frame header has no frame to read and is dropped.
    if (datagram.size() < kFrameOffset + kPbxFrameHeaderSize)
        return;
    const std::uint8_t pbx = datagram[0];
    const std::span<const std::uint8_t> frame = datagram.subspan(kFrameOffset);
    // The header's length byte counts only as far as the received bytes reach: a header claiming
    // 20 with 8 bytes after it gives 8.
    const std::size_t payloadLength =
        std::min<std::size_t>(frame[kPbxPayloadLengthOffset], frame.size() - kPbxFrameHeaderSize);
    const std::span<const std::uint8_t> payload = frame.subspan(kPbxPayloadOffset, payloadLength);
    if (pbx == PbxEventDatagram::kEnginePbx) {
        // Of the engine's own messages only the server-stopped byte acts. The box returns only
        // once the user closed it, so the close is posted after that.
        if (!payload.empty() && payload[0] == kServerStopped) {
            if (m_services.showServerStopped)
                m_services.showServerStopped();
            if (m_services.notifications.mainFrame)
                m_services.notifications.mainFrame->Post(WM_COMMAND, kCloseCommand, 0);
        }
        return;
    }
    // Events of any other PBX, or with no bound records or bound PBX known, change nothing here.
    if (m_services.boundRecords && m_services.boundPbx && pbx == m_services.boundPbx())
        OnBoundPbxEvent(frame[kPbxCodeOffset], payload);
}

bool ClientDatagramHandler::IsBoundExtension(int extension) const
{
    // With no bound-extension function, no extension counts as bound.
    return m_services.boundExtension && extension == m_services.boundExtension();
}

void ClientDatagramHandler::OnBoundPbxEvent(std::uint8_t code, std::span<const std::uint8_t> payload)
{
    // HandleDatagram calls this only with bound records present.
    BoundPbxRecords& records = *m_services.boundRecords;
    const ConsoleNotifications& notify = m_services.notifications;
    switch (code) {
    // The bytes from 1 onwards up to a NUL are the text that goes to AppendDigits with byte 0; no
    // notification follows.
    case 13:
        if (payload.size() >= 2)
            BoundPbxUpdates::AppendDigits(records, payload[0], TextFrom(payload, 1));
        break;
    case 51:
        if (payload.size() >= 4 && BoundPbxUpdates::Ring(records, payload[0], payload[1], payload[2], payload[3]) &&
            IsBoundExtension(payload[0]))
            notify.BoundExtension(kStateRinging);
        break;
    case 60:
        // The link is stored from both sides, bytes 0-1 against 2-3 and then swapped. Each side is
        // checked against the bound extension at its own second byte.
        if (payload.size() < 4)
            break;
        if (BoundPbxUpdates::Link(records, payload[0], payload[1], payload[2], payload[3]) &&
            IsBoundExtension(payload[1]))
            notify.BoundExtension(kStateConnected);
        if (BoundPbxUpdates::Link(records, payload[2], payload[3], payload[0], payload[1]) &&
            IsBoundExtension(payload[3]))
            notify.BoundExtension(kStateConnected);
        break;
    case 65:
        // Byte 2 is the new state and is passed on unchanged as n.
        if (payload.size() >= 3 && BoundPbxUpdates::ChangeState(records, payload[0], payload[1], payload[2]) &&
            IsBoundExtension(payload[1]))
            notify.BoundExtension(payload[2]);
        break;
    case 70: {
        if (payload.size() < 2)
            break;
        const QByteArray text = TextFrom(payload, 1);
        // A text of kTextMaxLength or longer is dropped, and a caller id is announced only when
        // SetLineCallerId reports it was stored.
        if (text.size() < BoundPbxUpdates::kTextMaxLength &&
            BoundPbxUpdates::SetLineCallerId(records, payload[0], text))
            notify.LineCallerId(payload[0]);
        break;
    }
    case 71:
        // No record changes here; only the balloon is asked for.
        if (payload.size() >= 3 && payload[0] == kAnsweringBoard && payload[2] == kMemoryFullAlarm)
            notify.MemoryFull();
        break;
    default:
        break;
    }
}
