/*
 * Converts treatment choices between an index and a stored text using the string table, and picks
 * out the optional services of a room and of a booking. TreatmentIndex compares a text against
 * both strings LoadResString returns for each id, so a text stored in either language keeps its
 * index. The service helpers first filter the full service list down to the room's services, then
 * mark the booking's ones as selected.
 */
#include "roomserviceoptions.h"

#include "hoteldatabase.h"
#include "stringtable.h"

#include <algorithm>

namespace lodgix {
namespace {

constexpr unsigned kFirstTreatmentString = 2112;  // "Solo pernottamento" .. 2116 "Altro"

}  // namespace

QString TreatmentText(int index)
{
    // An out-of-range index is clamped: -1 reads string 2112, and 9 reads string 2116.
    return LoadResString(kFirstTreatmentString + static_cast<unsigned>(std::clamp(index, 0, kOtherTreatment)));
}

int TreatmentIndex(const QString& text)
{
    // Each desk stores the text of its own language: a booking made at an English desk is read at an
    // Italian one too.
    for (int index = 0; index < kOtherTreatment; ++index) {
        const unsigned id = kFirstTreatmentString + static_cast<unsigned>(index);
        if (text == LoadResString(id, false) || text == LoadResString(id, true))
            return index;
    }
    return kOtherTreatment;
}

QString TreatmentTextFor(int index, const QString& shown)
{
    // Example: index 4 with a hand-typed "Weekly rate" shown gives 4 == 4, so the typed text
    // stays. Index 2 with the same text gives 4 != 2, so TreatmentText(2) is returned instead.
    if (TreatmentIndex(shown) == std::clamp(index, 0, kOtherTreatment))
        return shown;
    return index >= kOtherTreatment ? QString() : TreatmentText(index);
}

bool LoadRoomOptionalServices(CHotelDatabase& database, const RoomRecord& room, std::vector<ServiceRecord>& services)
{
    std::vector<ServiceRecord> all;
    // The output is cleared first, so a failed read leaves it empty rather than holding an earlier
    // call's services.
    services.clear();
    if (!database.LoadRoomServices(all))
        return false;
    std::copy_if(all.begin(), all.end(), std::back_inserter(services), [&](const ServiceRecord& service) {
        return std::find(room.services.begin(), room.services.end(), service.id) != room.services.end();
    });
    return !services.empty();
}

void SelectBookingServices(const BookingRecord& booking, std::vector<ServiceRecord>& services)
{
    // The count is clamped, so a negative or oversized count never searches past the booking's
    // slots.
    const int count = std::clamp(booking.serviceCount, 0, BookingRecord::kMaxServices);
    for (ServiceRecord& service : services)
        if (std::find(booking.services.begin(), booking.services.begin() + count, service.id) !=
            booking.services.begin() + count)
            service.selected = true;
}

}  // namespace lodgix
