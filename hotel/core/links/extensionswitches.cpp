#include "extensionswitches.h"

#include "engineerrorcode.h"
#include "pbxframebuilders.h"
#include "pbxframe.h"
#include "pbxobjecttype.h"
#include "sqldatabase.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace lodgix {
namespace {

// What a wake-up record says: extension index, mode, hour, minute (the seconds are not kept by every
// reader).
constexpr qsizetype kWakeUpCompared = 4;
// How long what the PBX holds is read after an answer that did not come. A PBX later than the engine waits
// answers each read while a later one waits (which takes it, as a read of the same extension), and the
// other desks' requests and their late answers take their turns meanwhile: the reads go on until an
// answer of this room's extension comes, or this time is up.
constexpr std::chrono::seconds kReadBackTime{20};

std::span<const std::uint8_t> Bytes(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

bool SameWakeUp(const QByteArray& a, const QByteArray& b) { return a.left(kWakeUpCompared) == b.left(kWakeUpCompared); }

WakeUpBytes ToWakeUpBytes(const QByteArray& wakeUp)
{
    WakeUpBytes bytes{};
    // Byte by byte: gcc 12 at -O3 misreads a bounded copy_n into the record as an overflow.
    for (std::size_t i = 0; i < bytes.size() && i < static_cast<std::size_t>(wakeUp.size()); ++i)
        bytes[i] = static_cast<std::uint8_t>(wakeUp[static_cast<qsizetype>(i)]);
    return bytes;
}

QByteArray FromWakeUpBytes(const WakeUpBytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The result of a guarded write as ChangeOnPbxAndCatalog gives it.
int GuardedResult(int written)
{
    if (written == kNoError)
        return kNoError;
    if (written == CSqlDatabase::kRecordChanged || written == CSqlDatabase::kRecordRemoved)
        return kExtensionChangedElsewhere;
    if (written == CSqlDatabase::kHangsOnChanged)
        return kExtensionRoomPhoneChanged;
    if (written == CSqlDatabase::kAbsentRowThere)
        return kExtensionRoomOccupied;
    return kExtensionNotStored;
}

// Reads a record of the PBX, again while no answer of the read's object came, until kReadBackTime is up.
int ReadBack(const std::function<int()>& read)
{
    const auto until = std::chrono::steady_clock::now() + kReadBackTime;
    int result = kNoError;
    do {
        result = read();
        if (result == kNoError || !PbxAnswerUnknown(result))
            break;
    } while (std::chrono::steady_clock::now() < until);
    return result;
}

// What a read-back found: `onPbx` compared with the new record and the one read.
template <typename Same>
int Holds(const QByteArray& onPbx, QByteArray& wanted, const QByteArray& read, Same same)
{
    if (same(onPbx, wanted))
        return kNoError;
    if (same(onPbx, read))
        return kPbxHoldsAsRead;
    wanted = onPbx;
    return kPbxHoldsOther;
}

// The change is made only while the catalog still gives the room the telephone the tables hold: the desk's
// tables were read at its start or its last refresh, and another workstation may have moved the room's
// telephone since, giving this extension to another guest's room.
void GuardRoomPhone(const ExtensionTables::Room& room, GuardedRow& asRead)
{
    if (!room.phone.table.isEmpty())
        asRead.hangsOn.push_back(room.phone);
}

}  // namespace

int EndMissedWakeUp(CSqlDatabase& database, const ExtensionTables::Room& room, const GuardedRow& asRead)
{
    // Only while the room still has this telephone (asRead, as ReadRoomWakeUp gives it, hangs on it): another
    // room's word is not this desk's to end.
    return GuardedResult(database.WriteIfUnchanged(asRead, [&] {
        return database.SettleOwed(room.pbx, room.extension, CSqlDatabase::OwedKind::kMissedWakeUp);
    }));
}

int EndRoomMissedWakeUp(CSqlDatabase& database, ExtensionTables& tables, int roomIndex)
{
    StoredWakeUp stored;
    if (const int read = ReadRoomWakeUp(database, tables, roomIndex, stored); read != kNoError)
        return read;
    if (const int made = database.EnsureOwedChanges(); made != kNoError)
        return made;
    return EndMissedWakeUp(database, tables.RoomAt(roomIndex), stored.row);
}

bool PbxAnswerUnknown(int result)
{
    switch (result) {
    case kChannelTimeout:
    case kServerTimeout:
    case kClientShortData:
    case kClientShortHeader:
    case kAnswerNotAcceptable: return true;
    default: return false;
    }
}

int ChangeOnPbxAndCatalog(CSqlDatabase& database, const GuardedRow& asRead, const std::function<int()>& toPbx,
                          const std::function<int()>& store, const std::function<int()>& setBack,
                          const std::function<int()>& readBack, const std::function<int()>& owe)
{
    // Before the PBX: a record changed at another workstation since it was read, or a catalog that cannot
    // take the write now (the clerk gave up the wait for its lock), leaves the PBX as it is.
    const int current = GuardedResult(database.WriteIfUnchanged(asRead, [] { return static_cast<int>(kNoError); }));
    if (current != kNoError)
        return current;
    // The PBX next: a change it does not take is stored nowhere. One it may have taken is known from what it
    // holds now.
    int held = kNoError;
    if (const int sent = toPbx(); sent != kNoError) {
        if (!PbxAnswerUnknown(sent))
            return sent;
        held = readBack();
        if (held == kPbxHoldsAsRead)
            return sent;
        if (held != kNoError && held != kPbxHoldsOther) {
            // What the desk meant is kept, and owed to the PBX: the engine gives it back when the PBX
            // answers again, rather than the PBX's old record coming back to the room unseen.
            if (!owe)
                return kExtensionUnknownOnPbx;
            const int owed = GuardedResult(database.WriteIfUnchanged(asRead, owe));
            return owed == kNoError ? kExtensionOwedToPbx : owed;
        }
    }
    const int stored = GuardedResult(database.WriteIfUnchanged(asRead, store));
    if (stored == kNoError)
        return held == kNoError ? kNoError : kExtensionChangedElsewhere;
    // Changed or locked in the moment the PBX took it: the PBX goes back to what the database holds.
    return setBack() == kNoError ? stored : kExtensionOnlyOnPbx;
}

int SwitchOutsideCalls(const CEngineClient& engine, CSqlDatabase& database, ExtensionTables& tables, int roomIndex,
                       bool enable, const std::vector<GuardedRow>& absent)
{
    const ExtensionTables::Room room = tables.RoomAt(roomIndex);
    if (!room.valid)
        return kNoExtensionData;
    QByteArray read;
    GuardedRow asRead;
    if (const int result = database.ReadDerivedProgrammation(room.pbx, room.extension, read, asRead);
        result != kNoError)
        return result;
    GuardRoomPhone(room, asRead);
    asRead.absent = absent;
    const auto size = static_cast<qsizetype>(ProgrammingRecordSize(kObjectExtension));
    read = read.left(size);
    QByteArray programming = read;
    programming[kOutsideCallsByte] = static_cast<char>(enable ? 1 : 0);
    const auto pbx = static_cast<std::uint8_t>(room.pbx);
    const auto setBack = [&] {
        QByteArray holds;
        if (database.ReadDerivedProgrammation(room.pbx, room.extension, holds) != kNoError)
            holds = read;
        holds = holds.left(size);
        const int sent = engine.WriteProgrammation(pbx, Bytes(holds), kPbxRequestSeconds);
        if (sent == kNoError)
            tables.SetProgramming(roomIndex, holds);
        return sent;
    };
    const auto readBack = [&] {
        ProgrammingRecord onPbx{};
        const int result = ReadBack([&] {
            return engine.ReadProgrammation(pbx, kObjectExtension, static_cast<std::uint8_t>(room.extension), onPbx,
                                            kPbxRequestSeconds);
        });
        if (result != kNoError)
            return result;
        const QByteArray holds(reinterpret_cast<const char*>(onPbx.data()), size);
        return Holds(holds, programming, read, [](const QByteArray& a, const QByteArray& b) { return a == b; });
    };
    // A catalog made by an older engine has no table of the changes owed yet.
    if (const int made = database.EnsureOwedChanges(); made != kNoError)
        return made;
    const auto store = [&] {
        const int saved = database.SaveDerivedProgrammation(room.pbx, programming);
        return saved != kNoError ? saved
                                 : database.SettleOwed(room.pbx, room.extension, CSqlDatabase::OwedKind::kOutsideCalls);
    };
    const auto owe = [&] {
        const int saved = database.SaveDerivedProgrammation(room.pbx, programming);
        return saved != kNoError ? saved
                                 : database.OweToPbx(room.pbx, room.extension, CSqlDatabase::OwedKind::kOutsideCalls,
                                                     programming.mid(kOutsideCallsByte, 1));
    };
    const int result = ChangeOnPbxAndCatalog(
        database, asRead, [&] { return engine.WriteProgrammation(pbx, Bytes(programming), kPbxRequestSeconds); },
        store, setBack, readBack, owe);
    if (result == kExtensionOwedToPbx)
        tables.SetProgramming(roomIndex, programming);
    if (result == kExtensionChangedElsewhere) {
        QByteArray stored;
        if (database.ReadDerivedProgrammation(room.pbx, room.extension, stored) == kNoError)
            tables.SetProgramming(roomIndex, stored.left(size));
    }
    if (result != kNoError)
        return result;
    tables.SetProgramming(roomIndex, programming);
    std::array<std::uint8_t, kPbxFrameHeaderSize + kMaxProgrammingRecordSize> frame{};
    const std::size_t length = BuildProgrammingFrame(frame.data(), Bytes(programming));
    engine.SendToClients(pbx, {frame.data(), length});
    return kNoError;
}

int ReadRoomWakeUp(CSqlDatabase& database, ExtensionTables& tables, int roomIndex, StoredWakeUp& stored)
{
    const ExtensionTables::Room room = tables.RoomAt(roomIndex);
    if (!room.valid)
        return kNoExtensionData;
    if (const int read = database.ReadWakeUp(room.pbx, room.extension, stored.record, stored.row); read != kNoError)
        return read;
    GuardRoomPhone(room, stored.row);
    tables.SetState(roomIndex, stored.record);
    return kNoError;
}

int SendWakeUp(const CEngineClient& engine, CSqlDatabase& database, ExtensionTables& tables, int roomIndex,
               const StoredWakeUp& asRead, const QByteArray& wakeUp)
{
    const ExtensionTables::Room room = tables.RoomAt(roomIndex);
    if (!room.valid)
        return kNoExtensionData;
    const auto pbx = static_cast<std::uint8_t>(room.pbx);
    // Always the room's own extension, whatever index the record carries.
    WakeUpBytes bytes = ToWakeUpBytes(wakeUp);
    bytes[0] = static_cast<std::uint8_t>(room.extension);
    QByteArray kept = FromWakeUpBytes(bytes);
    WakeUpBytes readBytes = ToWakeUpBytes(asRead.record);
    readBytes[0] = bytes[0];
    // A catalog made by an older engine has no table of the changes owed yet.
    if (const int made = database.EnsureOwedChanges(); made != kNoError)
        return made;
    if (SameWakeUp(kept, FromWakeUpBytes(readBytes))) {
        // The catalog holds it already, but the PBX may not: a change whose answer never came leaves the
        // catalog as it was and the PBX holding the new one. What the PBX holds decides whether it is sent.
        WakeUpBytes onPbx{};
        if (const int read = ReadBack([&] { return engine.ReadWakeUp(pbx, bytes[0], onPbx, kPbxRequestSeconds); });
            read != kNoError)
            return PbxAnswerUnknown(read) ? kExtensionUnknownOnPbx : read;
        if (SameWakeUp(FromWakeUpBytes(onPbx), kept)) {  // nor is it owed any more
            const int settled = database.SettleOwed(room.pbx, room.extension, CSqlDatabase::OwedKind::kWakeUp, kept);
            // The desk set it (a check-out switches it off): the word of a single missed before ends too.
            return settled != kNoError ? settled : EndMissedWakeUp(database, room, asRead.row);
        }
    }
    const auto setBack = [&] {
        QByteArray holds;
        if (database.ReadWakeUp(room.pbx, room.extension, holds) != kNoError)
            holds = FromWakeUpBytes(readBytes);
        WakeUpBytes back = ToWakeUpBytes(holds);
        back[0] = bytes[0];
        const int sent = engine.SetWakeUp(pbx, back, kPbxRequestSeconds);
        if (sent == kNoError)
            tables.SetState(roomIndex, FromWakeUpBytes(back));
        return sent;
    };
    const auto readBack = [&] {
        WakeUpBytes onPbx{};
        // The engine client takes only an answer that names this extension.
        const int result = ReadBack([&] { return engine.ReadWakeUp(pbx, bytes[0], onPbx, kPbxRequestSeconds); });
        if (result != kNoError)
            return result;
        return Holds(FromWakeUpBytes(onPbx), kept, FromWakeUpBytes(readBytes), SameWakeUp);
    };
    // A wake-up set for the room again ends the word of one missed before.
    const auto forgetMissed = [&](int result) {
        return result != kNoError ? result
                                  : database.SettleOwed(room.pbx, room.extension, CSqlDatabase::OwedKind::kMissedWakeUp);
    };
    const auto store = [&] {
        const int saved = database.UpdateWakeUp(room.pbx, kept);
        return forgetMissed(saved != kNoError ? saved
                                              : database.SettleOwed(room.pbx, room.extension,
                                                                    CSqlDatabase::OwedKind::kWakeUp));
    };
    const auto owe = [&] {
        const int saved = database.UpdateWakeUp(room.pbx, kept);
        return forgetMissed(saved != kNoError ? saved
                                              : database.OweToPbx(room.pbx, room.extension,
                                                                  CSqlDatabase::OwedKind::kWakeUp, kept));
    };
    const int result = ChangeOnPbxAndCatalog(
        database, asRead.row, [&] { return engine.SetWakeUp(pbx, bytes, kPbxRequestSeconds); }, store, setBack,
        readBack, owe);
    if (result == kExtensionOwedToPbx)
        tables.SetState(roomIndex, kept);
    if (result == kExtensionChangedElsewhere) {
        StoredWakeUp stored;
        ReadRoomWakeUp(database, tables, roomIndex, stored);
    }
    if (result != kNoError)
        return result;
    tables.SetState(roomIndex, kept);
    std::array<std::uint8_t, kPbxFrameHeaderSize + std::tuple_size_v<WakeUpBytes>> frame{};
    const std::size_t length = BuildWakeUpFrame(frame.data(), bytes);
    // Sent without a wait, as the outside-calls switch sends its change: a workstation that misses it reads
    // the stored wake-up at its next refresh.
    engine.SendToClients(pbx, {frame.data(), length});
    return kNoError;
}

}  // namespace lodgix
