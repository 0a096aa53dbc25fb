/*
 * Finds rooms for a group booking and writes the bookings. RunGroupBooking drives the steps in
 * order. The search dialog fills a GroupSearchRecord, and GroupBookingRooms keeps the rooms in use
 * that meet its quality, bedroom and service conditions and are free. GroupBookingServices turns
 * the wanted services that have a price into optional services. CRoomSelectDlg shows each room's
 * daily price through a callback, and BookGroup writes one group and one booking per room with
 * InsertGroupBooking, returning its result code.
 */
#include "groupbookingcommand.h"

#include "engineerrorcode.h"
#include "lodgixmessagebox.h"
#include "roomarray.h"
#include "staybilling.h"

#include <algorithm>
#include <span>

namespace lodgix {

namespace {

constexpr unsigned kNoRoomText = 2267;
constexpr unsigned kTooManyRoomsText = 2990;
constexpr unsigned kRoomDeletedText = 60107;  // a room deleted at another workstation meanwhile

// True only when all three loads succeed and each comes back empty for the room over
// firstNight..lastNight; a failed load counts as not free.
bool IsFree(CHotelDatabase& database, int hotelId, int roomId, const GroupSearchRecord& search)
{
    std::vector<BookingRecord> bookings;
    std::vector<AvailabilityRecord> periods;
    std::vector<CheckInRecord> stays;
    // A room whose records cannot be read is not offered.
    if (database.LoadBookings(hotelId, search.firstNight, search.lastNight, roomId, bookings) != kNoError ||
        database.LoadUnavailability(hotelId, search.firstNight, search.lastNight, roomId, periods) != kNoError ||
        database.LoadCheckIns(hotelId, search.firstNight, search.lastNight, roomId, stays) != kNoError)
        return false;
    return bookings.empty() && periods.empty() && stays.empty();
}

}  // namespace

// Comparison kAtLeast with value 3 and wanted 2 gives true; any comparison not listed falls to the
// default and sets no condition.
bool MeetsCondition(int value, quint8 comparison, int wanted)
{
    switch (comparison) {
    case GroupSearchRecord::kAtLeast: return value >= wanted;
    case GroupSearchRecord::kAtMost: return value <= wanted;
    case GroupSearchRecord::kEqual: return value == wanted;
    default: return true;
    }
}

std::vector<RoomRecord> GroupBookingRooms(CHotelDatabase& database, int hotelId, const std::vector<RoomRecord>& rooms,
                                          int roomCount, const GroupSearchRecord& search)
{
    std::vector<RoomRecord> found;
    // Rooms past the count are beyond the PBXs' extension capacity: the desk does not use them.
    const auto inUse = std::min(rooms.size(), static_cast<std::size_t>(std::max(roomCount, 0)));
    for (const RoomRecord& room : std::span(rooms).first(inUse)) {
        if (!MeetsCondition(room.quality, search.qualityComparison, search.quality) ||
            !MeetsCondition(room.bedrooms, search.bedsComparison, search.beds))
            continue;
        bool hasAll = true;
        // With no wanted services hasAll stays true; the && stops calling RoomHasService after the
        // first missing service.
        for (int service : search.wantedIds)
            hasAll = hasAll && RoomHasService(service, room);
        // IsFree comes last because it costs three database reads, and only rooms passing every
        // condition reach it.
        if (hasAll && IsFree(database, hotelId, room.id, search))
            found.push_back(room);
    }
    return found;
}

std::vector<ServiceRecord> GroupBookingServices(CHotelDatabase& database, const GroupSearchRecord& search)
{
    std::vector<ServiceRecord> services;
    for (int id : search.wantedIds) {
        const Money price = database.GetRoomServicePrice(id);
        // A service priced zero is left out, so it is neither added to the bookings nor included
        // in the room prices.
        if (!price.IsZero())
            services.push_back(ServiceRecord{id, price, database.GetRoomServiceName(id), true});
    }
    return services;
}

int BookGroup(CHotelDatabase& database, int hotelId, int operatorId, const GroupSearchRecord& search,
              const std::vector<RoomRecord>& rooms, const std::vector<ServiceRecord>& services,
              const QString& client, const QString& contact, const QString& notes, const QString& treatment)
{
    BookingRecord booking;
    booking.clientName = client;
    booking.clientPhone = contact;
    booking.clientAnnotation = notes;
    booking.treatment = treatment;
    booking.startDate = search.firstNight;
    booking.endDate = search.lastNight;
    booking.userId = operatorId;
    for (const ServiceRecord& service : services) {
        // Services past kMaxServices are dropped; the booking keeps the first ones in the search's
        // order.
        if (booking.serviceCount == BookingRecord::kMaxServices)
            break;
        booking.services[static_cast<std::size_t>(booking.serviceCount++)] = service.id;
    }
    GroupRecord group;
    // The group's name is the client's name cut to kNameLength characters.
    group.name = client.left(GroupRecord::kNameLength);
    group.hotelId = hotelId;
    group.creationDate = OleDate::Now();
    std::vector<int> roomIds;
    for (const RoomRecord& room : rooms)
        roomIds.push_back(room.id);
    return database.InsertGroupBooking(hotelId, group, roomIds, booking);
}

bool RunGroupBooking(QWidget* parent, LodgixState& state, const std::function<void()>& reloadRooms)
{
    if (!state.database)
        return false;
    GroupSearchRecord search;
    CGroupBookingDlg searchDialog(search, state.database.get(), parent);
    if (searchDialog.exec() != QDialog::Accepted)
        return false;
    std::vector<RoomRecord> rooms = GroupBookingRooms(*state.database, state.hotelId, state.rooms, state.roomCount, search);
    if (rooms.empty()) {
        LodgixMessageBox(parent, kNoRoomText, QMessageBox::Critical);
        return false;
    }
    const std::vector<ServiceRecord> services = GroupBookingServices(*state.database, search);
    StayBilling billing(*state.database, state.hotelId, state.rooms, state.rating, state.hotelSettings);
    // The dialog calls this with a treatment. It fills one price per room, in the order of rooms.
    // A price that cannot be computed becomes zero instead of failing the list, and a failed price
    // read shows the engine error and returns false.
    CRoomSelectDlg choice(
        rooms,
        [&](int treatment, std::vector<Money>& prices) {
            // The rooms' prices and seasons as stored now, read once for the whole list.
            StoredPrices stored;
            if (const int read = billing.ReadStoredPrices(stored); read != kNoError) {
                LodgixMessageBox(parent, kEngineErrorTextBase + static_cast<unsigned>(read), QMessageBox::Critical);
                return false;
            }
            prices.assign(rooms.size(), Money());
            for (std::size_t i = 0; i < rooms.size(); ++i) {
                VatRate vat;
                if (!billing.CalcDailyPriceOnDate(stored, search.firstNight, rooms[i].id, treatment, services, prices[i], vat))
                    prices[i] = Money();
            }
            return true;
        },
        parent);
    if (choice.exec() != QDialog::Accepted)
        return false;
    const int result = BookGroup(*state.database, state.hotelId, state.currentOperator.id, search, rooms, services,
                                 choice.Name(), choice.Contact(), choice.Notes(), choice.Treatment());
    // kDbRecordSelection is reported as too many rooms only when the list exceeds kMaxRooms.
    if (result == kDbRecordSelection && rooms.size() > static_cast<std::size_t>(GroupRecord::kMaxRooms))
        LodgixMessageBox(parent, kTooManyRoomsText, QMessageBox::Critical);
    if (result == CHotelDatabase::kRoomDeleted) {
        LodgixMessageBox(parent, kRoomDeletedText, QMessageBox::Critical);
        if (reloadRooms)
            reloadRooms();
    }
    // Any other failure is silent, as a failed group insert always was: the planner shows what was written.
    return result == kNoError;
}

}  // namespace lodgix
