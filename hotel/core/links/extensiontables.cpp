/*
 * Loads the PBX and room records the desk keeps in memory and keeps them current. LoadPbxTables
 * reads each PBX's initialization and system configuration and sets the room limit from the
 * smallest capacity found. LoadExtensionStates builds one Room per room with its programming,
 * wake-up state and missed wake-up. RefreshExtensionStates, run from another thread, reads the
 * states and missed wake-ups again and merges only what changed. Database reads run outside
 * m_mutex on local copies, and the shared tables are replaced or touched only under it.
 */
#include "extensiontables.h"

#include "engineerrorcode.h"
#include "extensionlabel.h"
#include "hotelcolumns.h"
#include "sqldatabase.h"

#include <algorithm>
#include <map>

namespace lodgix {

int ExtensionTables::LoadPbxTables(CSqlDatabase& database, int roomCount)
{
    // A negative PbxCount gives an empty list instead of a huge unsigned size.
    std::vector<Pbx> pbxs(static_cast<std::size_t>(std::max(database.PbxCount(), 0)));
    int capacity = kNoCapacityLimit;
    for (std::size_t i = 0; i < pbxs.size(); ++i) {
        Pbx& pbx = pbxs[i];
        const int pbxIndex = static_cast<int>(i);
        pbx.valid = database.ReadInitialization(pbxIndex, pbx.initialization) == kNoError &&
                    database.ReadSystemConfiguration(pbxIndex, pbx.systemConfiguration) == kNoError;
        if (!pbx.valid)
            continue;  // a PBX that cannot be read limits nothing
        // Read as quint8, so the byte counts as 0 to 255 and never goes negative.
        const int pbxCapacity = static_cast<quint8>(pbx.initialization.at(kCapacityByte));
        // 255 means no limit and is skipped: capacities 200, 255 and 120 leave capacity at 120.
        if (pbxCapacity != kNoCapacityLimit)
            capacity = std::min(capacity, pbxCapacity);
    }
    {
        const std::lock_guard lock(m_mutex);
        m_pbxs = std::move(pbxs);
        // No limiting PBX gives kMaxRooms (1024); a capacity of 120 gives 120.
        m_roomLimit = capacity == kNoCapacityLimit ? kMaxRooms : std::min(capacity, kMaxRooms);
    }
    // A roomCount of 150 with capacity 120 returns 120; with no limit, 150 stands.
    return capacity == kNoCapacityLimit ? roomCount : std::min(roomCount, capacity);
}

void ExtensionTables::LoadExtensionStates(CSqlDatabase& database, int hotelId, const std::vector<RoomRecord>& rooms,
                                          int roomCount)
{
    // The smaller of the rows given and roomCount; a negative roomCount loads no rooms.
    const std::size_t count = std::min(rooms.size(), static_cast<std::size_t>(std::max(roomCount, 0)));
    std::vector<Room> loaded(count);
    for (std::size_t i = 0; i < count; ++i) {
        Room& room = loaded[i];
        room.pbx = rooms[i].pbx;
        room.extension = rooms[i].extension;
        // With kNoHotel, phone keeps no table, so changes for the room do not check its telephone.
        if (hotelId != kNoHotel) {
            room.phone.table = HotelTableName(HotelTable::kRoomConfiguration, hotelId);
            room.phone.AddKey(QStringLiteral("IDRoom"), rooms[i].id);
            room.phone.visibleColumn = QStringLiteral("IsVisible");
            room.phone.Add(QStringLiteral("PBX"), StoredKind::kInteger, room.pbx);
            room.phone.Add(QStringLiteral("Interno"), StoredKind::kInteger, room.extension);
        }
        // Valid only when both reads succeed; RefreshExtensionStates skips rooms that are not
        // valid.
        room.valid = database.ReadDerivedProgrammation(room.pbx, room.extension, room.programming) == kNoError &&
                     database.ReadWakeUp(room.pbx, room.extension, room.state) == kNoError;
    }
    // Read once all rooms are built, so that each PBX's owed changes are queried once; the result
    // is indexed like loaded.
    std::vector<QByteArray> missed = ReadMissedWakeUps(database, loaded);
    for (std::size_t i = 0; i < count; ++i)
        loaded[i].missedWakeUp = std::move(missed[i]);
    // The whole table is built unlocked and only swapped in under the lock.
    const std::lock_guard lock(m_mutex);
    m_rooms = std::move(loaded);
}

quint8 ExtensionTables::RefreshExtensionStates(CSqlDatabase& database)
{
    std::vector<Room> rooms;
    {
        const std::lock_guard lock(m_mutex);
        // A snapshot, so that the reads below work on copies while the window keeps using the
        // tables.
        rooms = m_rooms;
    }
    // The reads run without the lock, so that the window is never held up by the database.
    std::vector<std::pair<std::size_t, QByteArray>> changed;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (!rooms[i].valid)
            continue;
        QByteArray state;
        // A failed read leaves the room's state as it is.
        if (database.ReadWakeUp(rooms[i].pbx, rooms[i].extension, state) == kNoError && state != rooms[i].state)
            changed.emplace_back(i, state);
    }
    const std::vector<QByteArray> missed = ReadMissedWakeUps(database, rooms);
    quint8 result = 0;
    const std::lock_guard lock(m_mutex);
    // The table may have been loaded again meanwhile: only the same room's entry takes the new state.
    const auto sameRoom = [&](std::size_t index) {
        // Matching pbx and extension at the same index: after a reload that moved or dropped
        // rooms, a stale result is dropped.
        return index < m_rooms.size() && m_rooms[index].pbx == rooms[index].pbx &&
               m_rooms[index].extension == rooms[index].extension;
    };
    for (auto& [index, state] : changed) {
        // Checked again under the lock: a state the window already set through SetState does not
        // count as a change.
        if (sameRoom(index) && m_rooms[index].valid && m_rooms[index].state != state) {
            m_rooms[index].state = std::move(state);
            result = 1;
        }
    }
    // Missed wake-ups are merged for every matching room, valid or not; an empty one clears a word
    // held before.
    for (std::size_t index = 0; index < missed.size(); ++index) {
        if (sameRoom(index) && m_rooms[index].missedWakeUp != missed[index]) {
            m_rooms[index].missedWakeUp = missed[index];
            result = 1;
        }
    }
    return result;
}

std::vector<QByteArray> ExtensionTables::ReadMissedWakeUps(CSqlDatabase& database, const std::vector<Room>& rooms)
{
    std::vector<QByteArray> missed(rooms.size());
    // Caches one owed-change list per PBX, so rooms sharing a PBX cost one read.
    std::map<int, std::vector<CSqlDatabase::OwedChange>> owedByPbx;
    for (const Room& room : rooms) {
        if (owedByPbx.contains(room.pbx))
            continue;
        std::vector<CSqlDatabase::OwedChange> owed;
        // A catalog that cannot say leaves the rooms without a word, not with a wrong one.
        if (database.ReadOwedChanges(room.pbx, owed) != kNoError)
            owed.clear();
        owedByPbx.emplace(room.pbx, std::move(owed));
    }
    for (std::size_t i = 0; i < rooms.size(); ++i)
        for (const CSqlDatabase::OwedChange& change : owedByPbx[rooms[i].pbx])
            if (change.kind == CSqlDatabase::OwedKind::kMissedWakeUp && change.extension == rooms[i].extension)
                missed[i] = change.record;
    return missed;
}

int ExtensionTables::RoomLimit() const
{
    const std::lock_guard lock(m_mutex);
    return m_roomLimit;
}

int ExtensionTables::PbxCount() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_pbxs.size());
}

ExtensionTables::Pbx ExtensionTables::PbxAt(int pbx) const
{
    const std::lock_guard lock(m_mutex);
    // An index out of range gives a default Pbx with valid false.
    return pbx >= 0 && static_cast<std::size_t>(pbx) < m_pbxs.size() ? m_pbxs[static_cast<std::size_t>(pbx)] : Pbx();
}

int ExtensionTables::RoomCount() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_rooms.size());
}

ExtensionTables::Room ExtensionTables::RoomAt(int index) const
{
    const std::lock_guard lock(m_mutex);
    return index >= 0 && static_cast<std::size_t>(index) < m_rooms.size() ? m_rooms[static_cast<std::size_t>(index)]
                                                                           : Room();
}

void ExtensionTables::SetProgramming(int index, const QByteArray& programming)
{
    const std::lock_guard lock(m_mutex);
    if (index >= 0 && static_cast<std::size_t>(index) < m_rooms.size())
        m_rooms[static_cast<std::size_t>(index)].programming = programming;
}

void ExtensionTables::SetState(int index, const QByteArray& state)
{
    const std::lock_guard lock(m_mutex);
    if (index >= 0 && static_cast<std::size_t>(index) < m_rooms.size())
        m_rooms[static_cast<std::size_t>(index)].state = state;
}

void ExtensionTables::Clear()
{
    const std::lock_guard lock(m_mutex);
    m_pbxs.clear();
    m_rooms.clear();
    // Resets the limit as a fresh object has it, so a later RoomLimit does not keep an old
    // capacity.
    m_roomLimit = kMaxRooms;
}

QString GetExtensionDisplayName(CSqlDatabase& database, const ExtensionTables& tables, int roomIndex)
{
    // An index out of range gives a default Room (PBX 0, extension 0), whose label is then looked
    // up.
    const ExtensionTables::Room room = tables.RoomAt(roomIndex);
    const ExtensionTables::Pbx pbx = tables.PbxAt(room.pbx);
    return GetExtensionLabel(database, room.pbx, room.extension,
                             ExtensionDiallingNumber(room.extension, pbx.initialization, pbx.systemConfiguration,
                                                     room.programming));
}

}  // namespace lodgix
