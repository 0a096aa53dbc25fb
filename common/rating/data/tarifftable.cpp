/*
 * Decodes and encodes the tariff table: records at 1,936-byte steps, 64 slots ending at 123,904,
 * where the 16-bit count sits.
 */
#include "tarifftable.h"

#include "binaryrecord.h"
#include "recordfields.h"

#include <algorithm>

namespace {
constexpr qsizetype kCount = 123904;
constexpr int kFixedSlots = 2;
}  // namespace

std::optional<TariffTable> TariffTable::Decode(QByteArrayView bytes, qsizetype offset)
{
    const int count = GetU16(bytes, offset + kCount);
    // Below 2 the pulse and generic tariffs would be missing.
    if (count < kFixedSlots || count > kMaxTariffs)
        return std::nullopt;
    TariffTable table;
    table.tariffs.reserve(count);
    for (int slot = 0; slot < count; ++slot) {
        std::optional<TariffRecord> tariff = TariffRecord::Decode(bytes, offset + slot * TariffRecord::kSize);
        if (!tariff)
            return std::nullopt;
        table.tariffs.push_back(std::move(*tariff));
    }
    return table;
}

void TariffTable::Encode(QByteArray& bytes, qsizetype offset) const
{
    const int count = std::min(Count(), kMaxTariffs);
    ClearField(bytes, offset, kSize);
    for (int slot = 0; slot < count; ++slot)
        tariffs[slot].Encode(bytes, offset + slot * TariffRecord::kSize);
    // The count written is the clamped one, so a table of 70 stores 64 and decodes back to its
    // first 64.
    PutU16(bytes, offset + kCount, static_cast<std::uint16_t>(count));
}
