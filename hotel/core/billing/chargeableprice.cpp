#include "chargeableprice.h"

#include "roomrecord.h"

namespace lodgix {

bool IsChargeable(Money dailyPrice, VatRate vat) { return dailyPrice.Cents() > 0 && vat.Hundredths() > 0; }

RoomPriceGap FindRoomPriceGap(const RoomRecord& room, Season& season)
{
    // The overnight price is the one a stay without a board is priced from, in whichever season it falls.
    for (const Season each : {Season::kLow, Season::kMedium, Season::kHigh}) {
        if (!IsChargeable(room.prices.Price(each, Treatment::kOvernight), room.vat)) {
            season = each;
            return room.vat.Hundredths() > 0 ? RoomPriceGap::kOvernightPrice : RoomPriceGap::kVat;
        }
    }
    return RoomPriceGap::kNone;
}

}  // namespace lodgix
