#include "lodgixstate.h"

#include "engineerrorcode.h"

namespace lodgix {

int LodgixState::ReadRooms(bool always)
{
    if (!database)
        return kDbNotConnected;
    std::vector<RoomRecord> stored;
    if (const int result = database->LoadRooms(hotelId, stored); result != kNoError)
        return result;
    if (!always && stored == rooms)
        return kNoError;
    rooms = std::move(stored);
    roomCount = static_cast<int>(rooms.size());
    // The states are kept by the rooms' places in the table: read again for the new table.
    extensions.LoadExtensionStates(*database, hotelId, rooms, roomCount);
    if (reminder)
        reminder->SetRooms(rooms);
    return kNoError;
}

void LodgixState::Shutdown()
{
    if (reminder) {
        reminder->Stop();
        reminder.reset();
    }
    engine.reset();
    extensions.Clear();
    rooms.clear();
    roomCount = 0;
    reminderDatabase.reset();
    database.reset();
}

}  // namespace lodgix
