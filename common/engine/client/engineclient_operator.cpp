// CEngineClient: the requests of the operator console (programming and wake-up writes, the PBX's phone
// book, the recorder's address, conversation recording).
#include "engineclient.h"

#include "pbxacknowledgement.h"
#include "pbxcode.h"
#include "pbxframe.h"

#include <algorithm>

namespace {

// The shortest answers that carry what their reads want: a number after the position's echo, the whole
// information block, a number after the entry's echo.
constexpr std::size_t kMinPositionAnswer = 6;
// The information block is read from the payload, so this minimum keeps an answer too short to
// hold the frame header and a whole block from being copied.
constexpr std::size_t kMinInfoAnswer = kPbxFrameHeaderSize + PbxDirectory::kInfoBlockSize;
constexpr std::size_t kMinEntryAnswer = 9;

// Each phone-book read accepts an answer only when it is at least `minimum` bytes long and its
// code byte at kPbxCodeOffset is PbxCode::kCallLogRead. Any shorter answer, or one with another
// code, makes the read return 38.
bool IsDirectoryAnswer(const EngineReply& reply, std::size_t minimum)
{
    return reply.length >= minimum && reply.data[kPbxCodeOffset] == PbxCode::kCallLogRead;
}

// The answer's payload from `offset` to the end of the answer.
std::span<const std::uint8_t> PayloadFrom(const EngineReply& reply, std::size_t offset)
{
    // The start is clamped to the answer's length, so an answer ending before the requested offset
    // gives an empty span instead of a negative size. For example, if kPbxPayloadOffset + offset
    // is 8 and the answer has 6 bytes, start becomes 6 and the span is empty.
    const std::size_t start = std::min(reply.length, kPbxPayloadOffset + offset);
    return {reply.data.data() + start, reply.length - start};
}

}  // namespace

using namespace PbxDirectory;

// The builder returns the frame's length, and that length sizes the span that is sent. A block the
// builder refuses gives length 0.
EngineErrorCode CEngineClient::WriteProgrammation(std::uint8_t pbx, std::span<const std::uint8_t> block,
                                                  int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize + kMaxProgrammingRecordSize];
    return AcknowledgedRequest(pbx, {frame, BuildProgrammingFrame(frame, block)}, seconds);
}

EngineErrorCode CEngineClient::SetWakeUp(std::uint8_t pbx, const WakeUpBytes& wakeUp, int seconds) const
{
    // The frame is the header plus the 5 wake-up bytes (the tuple size of WakeUpBytes).
    std::uint8_t frame[kPbxFrameHeaderSize + std::tuple_size_v<WakeUpBytes>];
    return AcknowledgedRequest(pbx, {frame, BuildWakeUpFrame(frame, wakeUp)}, seconds);
}

EngineErrorCode CEngineClient::ReadDirectoryPosition(std::uint8_t pbx, std::uint8_t position, std::string& number,
                                                     int seconds) const
{
    // The number is cleared first, so every failing path leaves it empty.
    number.clear();
    std::uint8_t frame[kPbxFrameHeaderSize + 2];
    EngineReply reply;
    const EngineErrorCode result = Request(pbx, {frame, BuildDirectoryPositionReadFrame(frame, position)}, reply, seconds);
    if (result != kNoError)
        return result;
    if (!IsDirectoryAnswer(reply, kMinPositionAnswer))
        return kAnswerNotAcceptable;
    // The number is whatever follows the position's echo, up to the end of the answer.
    number = DecodeDigits(PayloadFrom(reply, kPositionNumberOffset));
    return kNoError;
}

EngineErrorCode CEngineClient::WriteDirectoryPosition(std::uint8_t pbx, std::uint8_t position, std::string_view number,
                                                      int seconds) const
{
    // Any other character would reach the PBX as some other digit.
    if (!IsEncodable(number))
        return kNoNumberToDial;
    std::uint8_t frame[kMaxRequestFrameSize];
    const std::string coded = EncodeDigits(number);
    // A first call without a buffer checks that the coded number fits a request frame. A result of
    // 0 ends the write with 34, and nothing is sent.
    if (BuildDirectoryPositionWriteFrame(nullptr, position, coded) == 0)
        return kClientSocketFailure;
    return AcknowledgedRequest(pbx, {frame, BuildDirectoryPositionWriteFrame(frame, position, coded)}, seconds);
}

EngineErrorCode CEngineClient::ReadDirectoryInfo(std::uint8_t pbx, InfoBlock& block, int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize + 2];
    EngineReply reply;
    const EngineErrorCode result = Request(pbx, {frame, BuildDirectoryInfoReadFrame(frame)}, reply, seconds);
    if (result != kNoError)
        return result;
    if (!IsDirectoryAnswer(reply, kMinInfoAnswer))
        return kAnswerNotAcceptable;
    // The copy takes block.size() bytes starting at the payload.
    std::copy_n(reply.data.begin() + kPbxPayloadOffset, block.size(), block.begin());
    return kNoError;
}

EngineErrorCode CEngineClient::ReadDirectoryEntry(std::uint8_t pbx, std::uint8_t book, std::uint16_t position,
                                                  std::array<std::uint8_t, kEntrySize>& entry, std::string& number,
                                                  int seconds) const
{
    // Both outputs are reset before the request, so a failure leaves a zeroed entry and an empty
    // number.
    entry.fill(0);
    number.clear();
    std::uint8_t frame[kPbxFrameHeaderSize + 5];
    EngineReply reply;
    const EngineErrorCode result =
        Request(pbx, {frame, BuildDirectoryEntryReadFrame(frame, book, position)}, reply, seconds);
    if (result != kNoError)
        return result;
    if (!IsDirectoryAnswer(reply, kMinEntryAnswer))
        return kAnswerNotAcceptable;
    const std::span<const std::uint8_t> payload = PayloadFrom(reply, 0);
    // At most kEntrySize - 1 bytes are copied, so the last byte keeps the zero from fill(0) and
    // the entry stays zero-terminated even for a long payload.
    std::copy_n(payload.begin(), std::min(payload.size(), kEntrySize - 1), entry.begin());
    number = DecodeDigits(PayloadFrom(reply, kEntryNumberOffset));
    return kNoError;
}

EngineErrorCode CEngineClient::WriteDirectoryEntry(std::uint8_t pbx, std::uint8_t book, std::uint16_t position,
                                                   std::string_view number, int seconds) const
{
    // Any other character would reach the PBX as some other digit.
    if (!IsEncodable(number))
        return kNoNumberToDial;
    std::uint8_t frame[kMaxRequestFrameSize];
    const std::string coded = EncodeDigits(number);
    if (BuildDirectoryEntryWriteFrame(nullptr, book, position, coded) == 0)
        return kClientSocketFailure;
    return AcknowledgedRequest(pbx, {frame, BuildDirectoryEntryWriteFrame(frame, book, position, coded)}, seconds);
}

EngineErrorCode CEngineClient::ReadPbxAddress(std::uint8_t pbx, std::string& address) const
{
    address.clear();
    // Address targets hold the PBX in 6 bits. For PBX 64, 0xC0 + 64 would wrap to 0x00 in one
    // byte, which is the target of PBX 0, so 33 is returned before anything is sent.
    if (pbx > EngineRequestHeader::kMaxRelayPbx)
        return kServerUnknownTarget;
    // The body is the single byte 0, and the budget passed is 0 seconds.
    constexpr std::uint8_t kBody[] = {0};
    EngineReply reply;
    const EngineErrorCode result =
        Transact(static_cast<std::uint8_t>(EngineRequestHeader::kAddressTargetBase + pbx), kBody, reply, 0);
    // Transport failures (34 to 37) are passed on unchanged. Any other server status, such as 32
    // or 33, or an empty reply, becomes 38.
    const bool transportFailed = result >= kClientSocketFailure && result <= kClientShortHeader;
    if (transportFailed)
        return result;
    if (result != kNoError || reply.length == 0)
        return kAnswerNotAcceptable;
    const auto bytes = reply.Bytes();
    // The address is the text up to the first NUL, or the whole data when there is no NUL.
    address.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t{0}));
    return kNoError;
}

EngineErrorCode CEngineClient::SendRecordRequest(std::uint8_t pbx, std::uint8_t extension, std::uint8_t value,
                                                 int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize + 2];
    EngineReply reply;
    // The reply is discarded, and Request's code is the result as it stands.
    return Request(pbx, {frame, BuildRecordFrame(frame, extension, value)}, reply, seconds);
}
