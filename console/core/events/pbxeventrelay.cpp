#include "pbxeventrelay.h"

#include "calleridframe.h"
#include "engineerrorcode.h"
#include "eventsender.h"
#include "pbxevents.h"
#include "pbxframe.h"
#include "pbxobjecttype.h"

#include <algorithm>

namespace {

using namespace PbxEvents;

constexpr int kNoSeizure = -1;

// The events relayed as received.
constexpr std::uint8_t kRelayedEvents[] = {kDigits, kRing, kLink, kState, kAlarm};

bool IsRelayedAsReceived(std::span<const std::uint8_t> frame)
{
    return std::find(std::begin(kRelayedEvents), std::end(kRelayedEvents), frame[kPbxCodeOffset]) !=
           std::end(kRelayedEvents);
}

}  // namespace

void PbxEventRelay::SetSender(CEventSender* sender)
{
    // Every PBX's sending lock, in order: no receive thread sends through the old sender once this returns.
    std::array<std::unique_lock<std::mutex>, kMaxPbxLinks> sending;
    for (std::size_t pbx = 0; pbx < sending.size(); ++pbx)
        sending[pbx] = std::unique_lock(m_sending[pbx]);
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
    // A frame shorter than its event changes nothing and goes nowhere, as the window's thread drops it.
    if (pbx < 0 || pbx >= kMaxPbxLinks || !IsComplete(frame))
        return;
    std::unique_lock phases(m_mutex);
    const int seizing = Follow(pbx, frame);
    std::lock_guard sending(m_sending[static_cast<std::size_t>(pbx)]);
    phases.unlock();
    if (IsRelayedAsReceived(frame)) {
        Send(pbx, frame);
    } else if (frame[kPbxCodeOffset] == kCallerId) {
        for (const QByteArray& number : CallerIdFrame::Numbers(frame))
            Send(pbx, CallerIdFrame::TextFrame(frame[kPbxPayloadOffset], number));
    }
    if (seizing != kNoSeizure) {
        // After the state frame: an operator console that dialled the "0" notes the digits after it itself.
        const std::uint8_t digit[] = {kPbxSync, kPbxSync, kDigits, 2, static_cast<std::uint8_t>(seizing),
                                      kOutsideLineDigit};
        Send(pbx, digit);
    }
}

int PbxEventRelay::Follow(int pbx, std::span<const std::uint8_t> frame)
{
    auto& phases = m_phases[static_cast<std::size_t>(pbx)];
    const std::uint8_t* p = frame.data() + kPbxPayloadOffset;
    switch (frame[kPbxCodeOffset]) {
    case kRing:
        if (phases[p[0]] == Phase::kIdle)
            phases[p[0]] = Phase::kInCall;
        break;
    case kLink: {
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
    case kState: {
        if (p[0] != kObjectExtension)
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
