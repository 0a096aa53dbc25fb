#pragma once

#include "hotelrecord.h"
#include "printsettings.h"

namespace lodgix {

// True while the page layout's header lines are still those of a first run (the supplier's own), which no
// hotel wants on its receipts.
bool HasDefaultPrintHeader(const PrintSettings& settings);

// The header lines from the hotel's own data: its name, its address, its postcode, town and province, and
// its first telephone (its web address when it has none).
void SetHotelPrintHeader(PrintSettings& settings, const HotelRecord& hotel);

}  // namespace lodgix
