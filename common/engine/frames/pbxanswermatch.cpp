/*
 * Decides whether a frame from the PBX answers a waiting request. A frame with the request's code
 * is data, checked further for the reads that name an object. Otherwise a 7-byte frame echoing the
 * request's code is taken as its acknowledgement.
 */
#include "pbxanswermatch.h"

#include "pbxacknowledgement.h"
#include "pbxcode.h"
#include "pbxframe.h"
#include "pbxobjecttype.h"

namespace {

// Only the sync bytes and the four-byte minimum are checked here; the code and the payload length
// byte are not.
bool IsFrame(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= kPbxFrameHeaderSize && bytes[0] == kPbxSync && bytes[1] == kPbxSync;
}

std::span<const std::uint8_t> Payload(std::span<const std::uint8_t> frame)
{
    return frame.subspan(kPbxPayloadOffset);
}

}  // namespace

bool ProgrammingAnswerNames(std::span<const std::uint8_t> payload, std::uint8_t objectType, std::uint8_t index)
{
    if (payload.empty() || payload[0] != objectType)
        return false;
    // The system's record is asked with the PBX's index, which its answer need not carry.
    return objectType == kObjectSystem || (payload.size() > 1 && payload[1] == index);
}

bool WakeUpAnswerNames(std::span<const std::uint8_t> payload, std::uint8_t extension)
{
    return !payload.empty() && payload[0] == extension;
}

PbxAnswerFit FitOfAnswer(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer)
{
    if (!IsFrame(request) || !IsFrame(answer))
        return PbxAnswerFit::kNone;
    const std::uint8_t code = request[kPbxCodeOffset];
    const std::span<const std::uint8_t> asked = Payload(request);
    if (answer[kPbxCodeOffset] == code) {
        const std::span<const std::uint8_t> payload = Payload(answer);
        switch (code) {
        case PbxCode::kProgrammingRead:
        case PbxCode::kStatusRead:
            // A request too short to name an object cannot be compared, so any answer with its
            // code counts as data.
            if (asked.size() < 2)
                return PbxAnswerFit::kData;
            return ProgrammingAnswerNames(payload, asked[0], asked[1]) ? PbxAnswerFit::kData : PbxAnswerFit::kNone;
        case PbxCode::kWakeUpRead:
            if (asked.empty())
                return PbxAnswerFit::kData;
            return WakeUpAnswerNames(payload, asked[0]) ? PbxAnswerFit::kData : PbxAnswerFit::kNone;
        default:
            return PbxAnswerFit::kData;
        }
    }
    // An answer with another code fits only as an acknowledgement: exactly 7 bytes with the
    // request's code at offset 4. For example, request code 0x26 matches 16 16 xx 03 26 00 00.
    if (answer.size() == kAcknowledgementFrameSize && answer[kAcknowledgedCommandOffset] == code)
        return PbxAnswerFit::kAcknowledgement;
    return PbxAnswerFit::kNone;
}
