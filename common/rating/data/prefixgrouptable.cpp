/*
 * Maps the whole prefix group table onto one record. Group i is stored at offset + i × 41026, and
 * a 16-bit group count sits at 2625664, which is 64 × 41026.
 */
#include "prefixgrouptable.h"

#include "binaryrecord.h"
#include "recordfields.h"

#include <algorithm>

namespace {
constexpr qsizetype kCount = 2625664;
}  // namespace

std::optional<PrefixGroupTable> PrefixGroupTable::Decode(QByteArrayView bytes, qsizetype offset)
{
    const int count = GetU16(bytes, offset + kCount);
    // A count above kMaxGroups rejects the table, and so does any one group that fails to decode.
    if (count > kMaxGroups)
        return std::nullopt;
    PrefixGroupTable table;
    table.groups.reserve(count);
    for (int group = 0; group < count; ++group) {
        std::optional<PrefixGroup> decoded = PrefixGroup::Decode(bytes, offset + group * PrefixGroup::kSize);
        if (!decoded)
            return std::nullopt;
        table.groups.push_back(std::move(*decoded));
    }
    return table;
}

void PrefixGroupTable::Encode(QByteArray& bytes, qsizetype offset) const
{
    // Groups past kMaxGroups are dropped, and the stored count matches what was written, so
    // decoding gives back the table without them.
    const int count = std::min(Count(), kMaxGroups);
    // Clearing first leaves the unused group slots zero.
    ClearField(bytes, offset, kSize);
    for (int group = 0; group < count; ++group)
        groups[group].Encode(bytes, offset + group * PrefixGroup::kSize);
    PutU16(bytes, offset + kCount, static_cast<std::uint16_t>(count));
}
