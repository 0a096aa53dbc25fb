#include "extensionprogramming.h"

#include "engineclient.h"
#include "engineerrorcode.h"
#include "pbxframe.h"
#include "pbxframebuilders.h"
#include "pbxstateloader.h"
#include "sqldatabase.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <vector>

namespace {

constexpr int kSeconds = 6;  // the time budget of each request

template <std::size_t N>
QByteArray ToBytes(const std::array<std::uint8_t, N>& record)
{
    return QByteArray(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(N));
}

template <std::size_t N>
std::array<std::uint8_t, N> FromBytes(const QByteArray& bytes)
{
    std::array<std::uint8_t, N> record{};
    for (std::size_t i = 0; i < N && i < static_cast<std::size_t>(bytes.size()); ++i)
        record[i] = static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(i)]);
    return record;
}

// The catalog's side of a guarded write: what the PBX is asked, stored and read back for one kind of record.
struct GuardedRecord {
    std::function<int(const QByteArray&)> sendToPbx;
    std::function<int(int position, const QByteArray&)> store;
    std::function<int(int position, QByteArray&)> readStored;
    std::function<int(int position)> relay;
};

int WriteGuarded(CSqlDatabase* database, int pbxIdentifier, const ExtensionRecordAsRead& asRead,
                 const QByteArray& record, const GuardedRecord& kind, QByteArray* holds)
{
    if (!database)
        return kDbNotConnected;
    const int position = PbxListPosition(*database, pbxIdentifier);
    if (position < 0)
        return kDbRecordSelection;
    const auto readHolds = [&] {
        QByteArray stored;
        if (kind.readStored(position, stored) != kNoError)
            stored.clear();
        if (holds)
            *holds = stored;
        return stored;
    };
    // Before the PBX: a record another workstation stored since the command read it, or a catalog that
    // cannot take the write now, leaves the PBX as it is. The lock is not held across the PBX's answer,
    // which may take seconds while the engine and the other workstations write.
    int result = database->WriteIfUnchanged(asRead.row, [] { return static_cast<int>(kNoError); });
    if (result != kNoError) {
        readHolds();
        return result == CSqlDatabase::kRecordRemoved ? CSqlDatabase::kRecordChanged : result;
    }
    // The PBX next: a record it does not take is stored nowhere.
    if (const int sent = kind.sendToPbx(record); sent != kNoError)
        return sent;
    result = database->WriteIfUnchanged(asRead.row, [&] { return kind.store(position, record); });
    if (result != kNoError) {
        // Changed or locked in the moment the PBX took it: the PBX goes back to what the catalog holds.
        QByteArray back = readHolds();
        if (back.isEmpty())
            back = asRead.record;
        if (kind.sendToPbx(back) != kNoError)
            return kExtensionOnlyOnPbx;
        return result == CSqlDatabase::kRecordRemoved ? CSqlDatabase::kRecordChanged : result;
    }
    return kind.relay(position);
}

}  // namespace

int ReadExtensionWakeUp(CSqlDatabase* database, int pbxIdentifier, int extension, ExtensionRecordAsRead& asRead)
{
    if (!database)
        return kDbNotConnected;
    const int position = PbxListPosition(*database, pbxIdentifier);
    return position < 0 ? int(kDbRecordSelection) : database->ReadWakeUp(position, extension, asRead.record, asRead.row);
}

int ReadExtensionProgramming(CSqlDatabase* database, int pbxIdentifier, int extension, ExtensionRecordAsRead& asRead)
{
    if (!database)
        return kDbNotConnected;
    const int position = PbxListPosition(*database, pbxIdentifier);
    return position < 0 ? int(kDbRecordSelection)
                        : database->ReadDerivedProgrammation(position, extension, asRead.record, asRead.row);
}

int WriteExtensionProgramming(const CEngineClient& engine, CSqlDatabase* database, int pbxIdentifier,
                              const ExtensionRecordAsRead& asRead,
                              const std::array<std::uint8_t, PbxStateTables::kExtensionProgrammingSize>& record,
                              QByteArray* holds)
{
    constexpr std::size_t kSize = PbxStateTables::kExtensionProgrammingSize;
    const auto pbx = static_cast<std::uint8_t>(pbxIdentifier);
    GuardedRecord kind;
    kind.sendToPbx = [&](const QByteArray& bytes) {
        return int(engine.WriteProgrammation(pbx, FromBytes<kSize>(bytes), kSeconds));
    };
    kind.store = [&](int position, const QByteArray& bytes) { return database->SaveDerivedProgrammation(position, bytes); };
    kind.readStored = [&](int position, QByteArray& stored) {
        return database->ReadDerivedProgrammation(position, static_cast<int>(record[1]), stored);
    };
    kind.relay = [&](int position) {
        std::vector<std::uint8_t> frame(BuildProgrammingFrame(nullptr, record));
        BuildProgrammingFrame(frame.data(), record);
        return int(engine.SendToClients(static_cast<std::uint8_t>(position), frame));
    };
    return WriteGuarded(database, pbxIdentifier, asRead, ToBytes(record), kind, holds);
}

int WriteExtensionWakeUp(const CEngineClient& engine, CSqlDatabase* database, int pbxIdentifier,
                         const ExtensionRecordAsRead& asRead, const WakeUpBytes& record, QByteArray* holds)
{
    constexpr std::size_t kSize = std::tuple_size_v<WakeUpBytes>;
    const auto pbx = static_cast<std::uint8_t>(pbxIdentifier);
    GuardedRecord kind;
    kind.sendToPbx = [&](const QByteArray& bytes) {
        WakeUpBytes wakeUp = FromBytes<kSize>(bytes);
        wakeUp[0] = record[0];  // always the extension's own, whatever index a stored record carries
        return int(engine.SetWakeUp(pbx, wakeUp, kSeconds));
    };
    kind.store = [&](int position, const QByteArray& bytes) { return database->UpdateWakeUp(position, bytes); };
    kind.readStored = [&](int position, QByteArray& stored) {
        return database->ReadWakeUp(position, static_cast<int>(record[0]), stored);
    };
    kind.relay = [&](int position) {
        std::array<std::uint8_t, kPbxFrameHeaderSize + kSize> frame{};
        const std::size_t length = BuildWakeUpFrame(frame.data(), record);
        return int(engine.SendToClients(static_cast<std::uint8_t>(position), std::span(frame).first(length)));
    };
    return WriteGuarded(database, pbxIdentifier, asRead, ToBytes(record), kind, holds);
}
