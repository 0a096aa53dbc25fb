#pragma once

#include "calleridframe.h"
#include "pbxframe.h"
#include "pbxrecord.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

// The PBX events the engine acts on and the payload bytes their handling reads. The links' receive
// threads relay them (PbxEventRelay) and the window's thread stores them (PbxEventProcessor): both take
// the same frames as whole, and drop the same shorter ones.
namespace PbxEvents {

inline constexpr std::uint8_t kDigits = 13;
inline constexpr std::uint8_t kHandsetOff = 14;
inline constexpr std::uint8_t kHandsetOn = 15;
inline constexpr std::uint8_t kWakeUpResult = 42;
inline constexpr std::uint8_t kRing = 51;
inline constexpr std::uint8_t kLink = 60;
inline constexpr std::uint8_t kState = 65;
inline constexpr std::uint8_t kCallRecord = 67;
inline constexpr std::uint8_t kProgrammingChanged = 68;
inline constexpr std::uint8_t kCallerId = CallerIdFrame::kCode;
inline constexpr std::uint8_t kAlarm = 71;

// The digit a PBX's outside-line seizure stands for.
inline constexpr char kOutsideLineDigit = '0';

struct MinimumPayload {
    std::uint8_t code;
    std::size_t bytes;
};
inline constexpr MinimumPayload kMinimumPayloads[] = {
    {kDigits, 2},
    {kHandsetOff, 1},
    {kHandsetOn, 1},
    {kWakeUpResult, static_cast<std::size_t>(PbxRecord::kWakeEventSize)},
    {kRing, 4},
    {kLink, 4},
    {kState, 3},
    {kCallRecord, 3},
    {kProgrammingChanged, 2},
    {kCallerId, 2},
    {kAlarm, static_cast<std::size_t>(PbxRecord::kAlarmEventSize)},
};

// The payload bytes the frame holds: its length byte, cut to the bytes that came.
inline std::size_t PayloadLength(std::span<const std::uint8_t> frame)
{
    if (frame.size() < kPbxFrameHeaderSize)
        return 0;
    return std::min<std::size_t>(frame[kPbxPayloadLengthOffset], frame.size() - kPbxFrameHeaderSize);
}

// An event the engine acts on, with every payload byte its handling reads.
inline bool IsComplete(std::span<const std::uint8_t> frame)
{
    if (frame.size() <= kPbxCodeOffset)
        return false;
    const auto* event = std::find_if(std::begin(kMinimumPayloads), std::end(kMinimumPayloads),
                                     [&frame](const MinimumPayload& each) { return each.code == frame[kPbxCodeOffset]; });
    return event != std::end(kMinimumPayloads) && PayloadLength(frame) >= event->bytes;
}

}  // namespace PbxEvents
