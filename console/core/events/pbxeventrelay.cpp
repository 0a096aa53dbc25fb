#include "pbxeventrelay.h"

#include "calleridframe.h"
#include "engineerrorcode.h"
#include "eventsender.h"
#include "pbxframe.h"
#include "pbxobjecttype.h"
#include "pbxrecord.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kDigitsCode = 13;
constexpr std::uint8_t kRingCode = 51;
constexpr std::uint8_t kLinkCode = 60;
constexpr std::uint8_t kStateCode = 65;
constexpr std::uint8_t kAlarmCode = 71;
// The digit a PBX's outside-line seizure stands for.
constexpr char kOutsideLineDigit = '0';
constexpr int kNoSeizure = -1;

// The events relayed as received, with the payload bytes their processing reads.
struct RelayedEvent {
    std::uint8_t code;
    std::size_t minimumPayload;
};
constexpr RelayedEvent kRelayedEvents[] = {
    {kDigitsCode, 2}, {kRingCode, 4}, {kLinkCode, 4}, {kStateCode, 3}, {kAlarmCode, PbxRecord::kAlarmEventSize},
};

std::size_t PayloadLength(std::span<const std::uint8_t> frame)
{
    if (frame.size() < kPbxFrameHeaderSize)
        return 0;
    return std::min<std::size_t>(frame[kPbxPayloadLengthOffset], frame.size() - kPbxFrameHeaderSize);
}

bool IsRelayedAsReceived(std::span<const std::uint8_t> frame)
{
    return std::any_of(std::begin(kRelayedEvents), std::end(kRelayedEvents), [&frame](const RelayedEvent& event) {
        return event.code == frame[kPbxCodeOffset] && PayloadLength(frame) >= event.minimumPayload;
    });
}

}  // namespace

void PbxEventRelay::SetSender(CEventSender* sender)
{
    std::lock_guard lock(m_mutex);
    m_sender = sender;
}

void PbxEventRelay::Reset(int pbx)
{
    if (pbx < 0 || pbx >= kMaxPbxLinks)
        return;
    std::lock_guard lock(m_mutex);
    m_phases[static_cast<std::size_t>(pbx)].fill(Phase::kIdle);
}

void PbxEventRelay::OnFrame(int pbx, std::span<const std::uint8_t> frame)
{
    if (pbx < 0 || pbx >= kMaxPbxLinks || frame.size() <= kPbxCodeOffset)
        return;
    std::lock_guard lock(m_mutex);
    const int seizing = Follow(pbx, frame);
    if (IsRelayedAsReceived(frame)) {
        Send(pbx, frame);
    } else if (frame[kPbxCodeOffset] == CallerIdFrame::kCode && PayloadLength(frame) >= 2) {
        for (const QByteArray& number : CallerIdFrame::Numbers(frame))
            Send(pbx, CallerIdFrame::TextFrame(frame[kPbxPayloadOffset], number));
    }
    if (seizing != kNoSeizure) {
        // After the state frame: an operator console that dialled the "0" notes the digits after it itself.
        const std::uint8_t digit[] = {kPbxSync, kPbxSync, kDigitsCode, 2, static_cast<std::uint8_t>(seizing),
                                      kOutsideLineDigit};
        Send(pbx, digit);
    }
}

int PbxEventRelay::Follow(int pbx, std::span<const std::uint8_t> frame)
{
    auto& phases = m_phases[static_cast<std::size_t>(pbx)];
    const std::uint8_t* p = frame.data() + kPbxPayloadOffset;
    const std::size_t payload = PayloadLength(frame);
    switch (frame[kPbxCodeOffset]) {
    case kRingCode:
        if (payload >= 4 && phases[p[0]] == Phase::kIdle)
            phases[p[0]] = Phase::kInCall;
        break;
    case kLinkCode: {
        if (payload < 4)
            break;
        // The first of the two extensions still idle or dialling takes the other as its partner.
        const auto takesPartner = [&phases](std::uint8_t type, std::uint8_t index) {
            return type == kObjectExtension && phases[index] != Phase::kInCall;
        };
        if (takesPartner(p[0], p[1]))
            phases[p[1]] = Phase::kInCall;
        else if (takesPartner(p[2], p[3]))
            phases[p[3]] = Phase::kInCall;
        break;
    }
    case kStateCode: {
        if (payload < 3 || p[0] != kObjectExtension)
            break;
        Phase& phase = phases[p[1]];
        if (p[2] == kStateReady) {
            phase = Phase::kIdle;
        } else if ((p[2] == kStateDialling || p[2] == kStateExternalCall) && phase == Phase::kIdle) {
            phase = Phase::kDialling;
            if (p[2] == kStateExternalCall)
                return p[1];
        }
        break;
    }
    default:
        break;
    }
    return kNoSeizure;
}

void PbxEventRelay::Send(int pbx, std::span<const std::uint8_t> frame)
{
    if (m_sender && !frame.empty())
        m_sender->QueueToClients(static_cast<std::uint8_t>(pbx), frame);
}
