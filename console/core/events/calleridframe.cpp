#include "calleridframe.h"

#include "pbxframe.h"
#include "pbxframebuilders.h"

#include <string>

namespace {

// Event 70's kinds: parameters (type, length, value) from frame byte 7, or the number at a fixed place.
constexpr std::uint8_t kParameters = 0x80;
constexpr std::uint8_t kFixed = 4;
constexpr std::size_t kFirstParameter = 7;
constexpr std::size_t kFixedNumber = 14;
constexpr std::uint8_t kParameterNumber = 2;
constexpr std::uint8_t kParameterEnd = 4;
constexpr std::size_t kParameterHeader = 2;  // type and length
// The text frame's bytes beyond its text: the header, the line byte and the NUL.
constexpr std::size_t kTextFrameExtra = kPbxFrameHeaderSize + 2;

// The text up to its first NUL, cut to the longest number kept.
QByteArray Number(std::span<const std::uint8_t> frame, std::size_t from, std::size_t count)
{
    QByteArray bytes(reinterpret_cast<const char*>(frame.data() + from), static_cast<qsizetype>(count));
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return bytes.left(CallerIdFrame::kNumberMaxLength);
}

}  // namespace

QList<QByteArray> CallerIdFrame::Numbers(std::span<const std::uint8_t> frame)
{
    QList<QByteArray> numbers;
    if (frame.size() < kPbxPayloadOffset + 2)
        return numbers;
    const std::uint8_t kind = frame[kPbxPayloadOffset + 1];
    if (kind == kParameters) {
        // A parameter whose value would run past the frame ends the walk.
        std::size_t position = kFirstParameter;
        while (position + kParameterHeader <= frame.size()) {
            const std::uint8_t type = frame[position];
            const std::size_t length = frame[position + 1];
            const std::size_t value = position + kParameterHeader;
            if (type == kParameterEnd || value + length > frame.size())
                break;
            if (type == kParameterNumber)
                numbers << Number(frame, value, length);
            position = value + length;
        }
    } else if (kind == kFixed && frame.size() > kFixedNumber) {
        // The number runs to the end of the frame, whose last byte is no part of it.
        numbers << Number(frame, kFixedNumber, frame.size() - kFixedNumber - 1);
    }
    return numbers;
}

std::vector<std::uint8_t> CallerIdFrame::TextFrame(std::uint8_t line, const QByteArray& number)
{
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(number.size()) + kTextFrameExtra);
    frame.resize(BuildTextFrame(frame.data(), kCode, line, number.toStdString()));
    return frame;
}
