/*
 * Applies the simulated PBX's configured faults to its answers. Any and Describe report which
 * faults are on. ShapeAnswer copies one answer frame, rewrites its code or pads it, then splits it
 * into the timed PortPieces a port sends. The order is fixed: the interleaved event, then garbage,
 * then the frame whole or in up to three pieces. The configured delay goes only on the first
 * piece.
 */
#include "faultsettings.h"

#include "framebytes.h"
#include "pbxacknowledgement.h"
#include "pbxcode.h"
#include "pbxframe.h"
#include "pbxrequesthandler.h"

#include <QStringList>

namespace {

// Answers read with "at least" a length, which a longer frame still satisfies.
bool TakesLongerAnswer(std::uint8_t requestCode)
{
    return requestCode == PbxCode::kInitializationRead || requestCode == PbxCode::kConfigurationRead ||
           requestCode == PbxCode::kProgrammingRead || requestCode == PbxCode::kCallLogRead;
}

}  // namespace

// True as soon as any field differs from its default.
bool FaultSettings::Any() const
{
    return silence || delayMs > 0 || wrongCode || garbage || splitGapMs > 0 || interleave || oversize || refuseSettings;
}

// Parts follow the field order, so delayMs 300 with garbage set gives "delay=300 garbage".
QString FaultSettings::Describe() const
{
    QStringList parts;
    if (silence)
        parts << QStringLiteral("silence");
    if (delayMs > 0)
        parts << QStringLiteral("delay=%1").arg(delayMs);
    if (wrongCode)
        parts << QStringLiteral("wrong-code");
    if (garbage)
        parts << QStringLiteral("garbage");
    if (splitGapMs > 0)
        parts << QStringLiteral("split=%1").arg(splitGapMs);
    if (interleave)
        parts << QStringLiteral("interleave");
    if (oversize)
        parts << QStringLiteral("oversize");
    if (refuseSettings)
        parts << QStringLiteral("refuse-settings");
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(u' ');
}

QByteArray GarbageBytes()
{
    const char noise[] = {0x00, 0x55, 0x16, 0x41, 0x16, 0x16, 0x11, static_cast<char>(0xFF)};
    // The length constructor keeps every byte, including the leading zero, which a C-string
    // constructor would stop at.
    return QByteArray(noise, sizeof noise);
}

QList<PortPiece> ShapeAnswer(const QByteArray& answer, std::uint8_t requestCode, const FaultSettings& faults,
                             bool stream, const QByteArray& event)
{
    // Frames shorter than the header are dropped just as silence drops them: an empty list means
    // nothing is sent.
    if (faults.silence || answer.size() < static_cast<qsizetype>(kPbxFrameHeaderSize))
        return {};
    QByteArray frame = answer;
    if (faults.wrongCode) {
        // An acknowledgement keeps its code but has its echoed command raised by one. Any other
        // answer has its code replaced by the acknowledgement code.
        if (ByteAt(frame, kPbxCodeOffset) == kAcknowledgementCode && frame.size() > static_cast<qsizetype>(kAcknowledgedCommandOffset))
            frame[kAcknowledgedCommandOffset] = static_cast<char>(ByteAt(frame, kAcknowledgedCommandOffset) + 1);
        else
            frame[kPbxCodeOffset] = static_cast<char>(kAcknowledgementCode);
    }
    // Frames already at kOversizeFrameSize or longer are untouched. A shorter one is zero-padded,
    // and its length byte is set to 120 minus the header size.
    if (faults.oversize && TakesLongerAnswer(requestCode) && frame.size() < FaultSettings::kOversizeFrameSize) {
        frame.resize(FaultSettings::kOversizeFrameSize, '\0');
        frame[kPbxPayloadLengthOffset] = static_cast<char>(frame.size() - static_cast<qsizetype>(kPbxFrameHeaderSize));
    }

    QList<PortPiece> pieces;
    // The delay is spent once, on whichever piece goes first; later pieces get 0 so the total wait
    // is not multiplied.
    int delay = faults.delayMs;
    if (faults.interleave && !event.isEmpty()) {
        pieces << PortPiece{event, delay, false};
        delay = 0;
    }
    if (faults.garbage) {
        pieces << PortPiece{GarbageBytes(), delay, true};
        delay = 0;
    }
    // Only stream ports split. With an offset of 2 and a 10-byte frame, second is 2 + 9/2 = 6,
    // giving pieces 0–1, 2–5 and 6–9. The tail piece is left out when nothing remains after
    // second.
    if (stream && faults.splitGapMs > 0) {
        // Cut after the code byte and in the middle of the rest.
        const qsizetype first = static_cast<qsizetype>(kPbxPayloadLengthOffset);
        const qsizetype second = first + (frame.size() - first + 1) / 2;
        pieces << PortPiece{frame.left(first), delay, false};
        pieces << PortPiece{frame.mid(first, second - first), faults.splitGapMs, false};
        if (second < frame.size())
            pieces << PortPiece{frame.mid(second), faults.splitGapMs, false};
        return pieces;
    }
    pieces << PortPiece{frame, delay, false};
    return pieces;
}
