/*
 * Maps a prefix group onto its fixed record. The record holds 512 entry slots of 80 bytes from
 * byte 0, the 64-byte name at 40960 (512 × 80), and a 16-bit count at 41024 (40960 + 64).
 */
#include "prefixgroup.h"

#include "binaryrecord.h"
#include "recordfields.h"

#include <algorithm>

namespace {
constexpr qsizetype kEntries = 0;
constexpr qsizetype kName = 40960;
constexpr qsizetype kCount = 41024;
}  // namespace

std::optional<PrefixGroup> PrefixGroup::Decode(QByteArrayView bytes, qsizetype offset)
{
    const int count = GetU16(bytes, offset + kCount);
    // The count is checked before reserving, so a corrupt count never asks for more than 512
    // entries.
    if (count > kMaxEntries || !HasTerminator(bytes, offset + kName, kNameWidth))
        return std::nullopt;
    PrefixGroup group;
    group.name = ReadAnsiField(bytes, offset + kName, kNameWidth);
    group.entries.reserve(count);
    for (int entry = 0; entry < count; ++entry) {
        std::optional<PrefixEntry> decoded = PrefixEntry::Decode(bytes, offset + kEntries + entry * PrefixEntry::kSize);
        // One undecodable entry rejects the whole group.
        if (!decoded)
            return std::nullopt;
        group.entries.push_back(std::move(*decoded));
    }
    return group;
}

void PrefixGroup::Encode(QByteArray& bytes, qsizetype offset) const
{
    // Entries past 512 are dropped, and the stored count matches the number written.
    const int count = std::min(Count(), kMaxEntries);
    // Clearing the whole record first leaves every slot past count zero.
    ClearField(bytes, offset, kSize);
    for (int entry = 0; entry < count; ++entry)
        entries[entry].Encode(bytes, offset + kEntries + entry * PrefixEntry::kSize);
    WriteAnsiField(bytes, offset + kName, kNameWidth, name);
    PutU16(bytes, offset + kCount, static_cast<std::uint16_t>(count));
}
