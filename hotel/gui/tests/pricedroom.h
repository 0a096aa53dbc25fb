#pragma once

#include "hotelconfigdlg.h"

#include <vector>

namespace lodgix {

// A room with an overnight price in every season, as check-in needs (its VAT is the wizard's default).
inline RoomRecord PricedRoom(RoomRecord room = CHotelConfigDlg::DefaultRoom())
{
    for (const Season season : {Season::kLow, Season::kMedium, Season::kHigh})
        room.prices.Price(season, Treatment::kOvernight) = Money::FromCents(6000);
    return room;
}

// Prices the room of the wizard's page shown as the operator does with "Modifica prezzi", so that the
// wizard takes it.
inline void PriceShownRoom(CHotelConfigDlg& wizard)
{
    std::vector<RoomRecord> rooms = wizard.Rooms();
    const auto page = static_cast<std::size_t>(wizard.Page());
    if (page == 0 || page > rooms.size())
        return;
    rooms[page - 1] = PricedRoom(rooms[page - 1]);
    wizard.SetRooms(rooms);
    wizard.SetPage(wizard.Page());
}

}  // namespace lodgix
