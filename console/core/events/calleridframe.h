#pragma once

#include "boundpbxupdates.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <span>
#include <vector>

// Event 70, a line's caller id: the numbers it carries and the text frame each is relayed as. Both the
// relay of the links' receive threads and the window's processing read the frame alike.
namespace CallerIdFrame {

inline constexpr std::uint8_t kCode = 70;
// The longest number kept: the bound PBX's text field.
inline constexpr qsizetype kNumberMaxLength = BoundPbxUpdates::kTextMaxLength;

// The numbers of the frame, in order (kind 0x80: every number parameter up to the end parameter; kind 4:
// the one number of fixed layout), each cut to kNumberMaxLength; none of another kind or of a frame too
// short for the kind.
QList<QByteArray> Numbers(std::span<const std::uint8_t> frame);
// The text frame that relays a number of the line; empty for an empty number.
std::vector<std::uint8_t> TextFrame(std::uint8_t line, const QByteArray& number);

}  // namespace CallerIdFrame
