/*
 * Reads and writes the PBX's 7-byte acknowledgement frame. CheckAcknowledgement turns the echoed
 * command and the status of an answer into an engine result. BuildAcknowledgementFrame lays such a
 * frame out, or only measures it when given no buffer.
 */
#include "pbxacknowledgement.h"

#include "pbxframe.h"

namespace {

// This is the word with status byte 4 and command byte 0, which is 0x0400 = 1024. Every word with
// a status of 4 or more lies at or above it.
constexpr std::uint16_t kFirstUnknownStatusWord = 4 << 8;

}  // namespace

EngineErrorCode CheckAcknowledgement(std::span<const std::uint8_t> answer, std::uint8_t command)
{
    if (answer.size() != kAcknowledgementFrameSize)
        return kAnswerNotAcceptable;
    // For example, an answer 16 16 26 03 26 02 00 checked against command 0x26 gives the word
    // 0x0226. The low byte matches, the word is below 0x0400, and status 2 yields
    // kAcknowledgeStatus2.
    const std::uint16_t word = static_cast<std::uint16_t>(answer[kAcknowledgedCommandOffset] |
                                                          (answer[kAcknowledgementStatusOffset] << 8));
    if ((word & 0xFF) != command)
        return kAnswerNotAcceptable;
    if (word >= kFirstUnknownStatusWord)
        return kAcknowledgeStatusOther;
    switch (word >> 8) {
    case 0: return kNoError;
    case 1: return kAcknowledgeStatus1;
    case 2: return kAcknowledgeStatus2;
    default: return kAcknowledgeStatus3;
    }
}

std::size_t BuildAcknowledgementFrame(std::uint8_t* out, std::uint8_t code, std::uint8_t command,
                                      std::uint8_t status)
{
    if (out) {
        out[0] = kPbxSync;
        out[1] = kPbxSync;
        out[kPbxCodeOffset] = code;
        out[kPbxPayloadLengthOffset] = kAcknowledgementFrameSize - kPbxFrameHeaderSize;
        out[kAcknowledgedCommandOffset] = command;
        out[kAcknowledgementStatusOffset] = status;
        out[6] = 0;
    }
    return kAcknowledgementFrameSize;
}
