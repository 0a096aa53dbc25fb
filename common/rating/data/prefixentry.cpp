/*
 * Reads and writes one prefix entry as two fixed-width text fields: the number at byte 0 in 16
 * bytes and the label at byte 16 in 64, which fills the 80-byte record.
 */
#include "prefixentry.h"

#include "binaryrecord.h"
#include "recordfields.h"

namespace {
constexpr qsizetype kNumber = 0;
constexpr qsizetype kLabel = 16;
}  // namespace

std::optional<PrefixEntry> PrefixEntry::Decode(QByteArrayView bytes, qsizetype offset)
{
    // Both terminators are checked before either field is read, so a bad label rejects the whole
    // entry.
    if (!HasTerminator(bytes, offset + kNumber, kNumberWidth) || !HasTerminator(bytes, offset + kLabel, kLabelWidth))
        return std::nullopt;
    return PrefixEntry{ReadAnsiField(bytes, offset + kNumber, kNumberWidth),
                       ReadAnsiField(bytes, offset + kLabel, kLabelWidth)};
}

void PrefixEntry::Encode(QByteArray& bytes, qsizetype offset) const
{
    WriteAnsiField(bytes, offset + kNumber, kNumberWidth, number);
    WriteAnsiField(bytes, offset + kLabel, kLabelWidth, label);
}
