#pragma once

#include "money.h"
#include "pricetable.h"
#include "vatrate.h"

namespace lodgix {

struct RoomRecord;

// A stay is stored only with a daily price and a VAT rate above zero: the check-in refuses either at zero,
// and the hotel wizard refuses a room whose own prices would give one.
bool IsChargeable(Money dailyPrice, VatRate vat);

// What a room's own prices lack for a check-in: an overnight price of zero in a season, or no VAT rate.
enum class RoomPriceGap { kNone, kOvernightPrice, kVat };
// The first gap of the room's prices; `season` is the season of a missing overnight price.
RoomPriceGap FindRoomPriceGap(const RoomRecord& room, Season& season);

}  // namespace lodgix
