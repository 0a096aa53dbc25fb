// The events that bring data rather than calls: changed programming, read back from the PBX through the
// engine, and a line's caller id.
#include "pbxeventprocessor.h"

#include "binaryrecord.h"
#include "calleridframe.h"
#include "boundpbxrecords.h"
#include "boundpbxupdates.h"
#include "engineclient.h"
#include "pbxframe.h"
#include "pbxobjecttype.h"
#include "pbxrecord.h"
#include "pbxsystemconfiguration.h"
#include "sqldatabase.h"

#include <array>
#include <vector>

namespace {

// Event 68's index that stands for every object of the kind.
constexpr std::uint8_t kEveryObject = 255;
// Maps an object type to the offset of its count byte in the initialization record; any type other
// than extension, line or entry phone takes the relay count.
qsizetype CountOffset(int objectType)
{
    switch (objectType) {
    case kObjectExtension: return PbxRecord::kExtensionCount;
    case kObjectLine: return PbxRecord::kLineCount;
    case kObjectEntryPhone: return PbxRecord::kEntryPhoneCount;
    default: return PbxRecord::kRelayCount;
    }
}

}  // namespace

void PbxEventProcessor::OnProgrammingChanged(int pbx, Frame frame)
{
    // Without the catalog the event is neither stored nor relayed from here.
    if (!InCatalog())
        return;
    const int objectType = frame[kPbxPayloadOffset];
    const int index = frame[kPbxPayloadOffset + 1];
    // With no engine client nothing is read back, but the frame is still relayed below.
    const CEngineClient* client = m_services.engineClient ? m_services.engineClient() : nullptr;
    if (client && objectType == kObjectSystem) {
        PbxSystemConfiguration configuration;
        if (client->ReadSystemConfiguration(static_cast<std::uint8_t>(pbx), configuration, kRequestSeconds) ==
            kNoError) {
            const QByteArray record(reinterpret_cast<const char*>(configuration.bytes.data()),
                                    static_cast<qsizetype>(configuration.bytes.size()));
            m_services.database->SaveSystemConfiguration(pbx, record);
            if (IsBoundPbx(pbx))
                m_services.boundRecords->SetSystemConfiguration(record);
        }
    } else if (client && objectType <= kObjectRelay) {
        // Index 255 refreshes each object of the kind, one engine request per object, up to the
        // count kept in the stored initialization record.
        if (index == kEveryObject) {
            QByteArray initialization;
            m_services.database->ReadInitialization(pbx, initialization);
            const qsizetype offset = CountOffset(objectType);
            // A record too short to hold the count gives zero, so nothing is refreshed; a count
            // byte of 3 refreshes indices 0, 1 and 2.
            const int count = offset < initialization.size() ? static_cast<quint8>(initialization[offset]) : 0;
            for (int each = 0; each < count; ++each)
                RefreshProgramming(pbx, objectType, each);
        } else {
            RefreshProgramming(pbx, objectType, index);
        }
    }
    Relay(pbx, frame);
}

// Called only when OnProgrammingChanged has found an engine client. A failed read returns early
// and leaves the stored programming as it was.
void PbxEventProcessor::RefreshProgramming(int pbx, int objectType, int index)
{
    const CEngineClient& client = *m_services.engineClient();
    const auto pbxByte = static_cast<std::uint8_t>(pbx);
    const auto indexByte = static_cast<std::uint8_t>(index);
    ProgrammingRecord programming{};
    if (client.ReadProgrammation(pbxByte, static_cast<std::uint8_t>(objectType), indexByte, programming,
                                 kRequestSeconds) != kNoError)
        return;
    // Only the size the object type uses is stored, not the whole buffer.
    const QByteArray record(reinterpret_cast<const char*>(programming.data()),
                            static_cast<qsizetype>(ProgrammingRecordSize(static_cast<std::uint8_t>(objectType))));
    CSqlDatabase& database = *m_services.database;
    switch (objectType) {
    case kObjectExtension: {
        database.SaveDerivedProgrammation(pbx, record);
        if (IsBoundPbx(pbx))
            BoundPbxUpdates::SetExtensionProgramming(*m_services.boundRecords, index, record);
        // Only extensions also have their wake-up read back, after their programming is saved; a
        // failed read keeps the stored wake-up.
        WakeUpBytes wakeUp{};
        if (client.ReadWakeUp(pbxByte, indexByte, wakeUp, kRequestSeconds) == kNoError)
            database.UpdateWakeUp(pbx, QByteArray(reinterpret_cast<const char*>(wakeUp.data()),
                                                  static_cast<qsizetype>(wakeUp.size())));
        break;
    }
    case kObjectLine: database.SaveLineProgrammation(pbx, record); break;
    case kObjectEntryPhone: database.SaveEntryPhoneProgrammation(pbx, record); break;
    // Any remaining type up to kObjectRelay is saved as relay programming.
    default: database.SaveRelayProgrammation(pbx, record); break;
    }
}

void PbxEventProcessor::OnCallerId(int pbx, Frame frame)
{
    const int line = frame[kPbxPayloadOffset];
    // A frame may carry several numbers; each is handled in turn for the same line.
    for (const QByteArray& number : CallerIdFrame::Numbers(frame))
        HandleCallerId(pbx, line, number);
}

void PbxEventProcessor::HandleCallerId(int pbx, int line, const QByteArray& number)
{
    // The links' receive threads relayed the number as they received it.
    if (InCatalog()) {
        m_services.database->SetLineCallerId(pbx, line, DecodeAnsi(number));
        // Every extension still ringing from this line takes the number, replacing one it may
        // already hold.
        TakeCallerId(pbx, line, DecodeAnsi(number));
    }
    // The bound records follow the number even when the catalog is not in use.
    if (InMemory() && IsBoundPbx(pbx) && BoundPbxUpdates::SetLineCallerId(*m_services.boundRecords, line, number))
        m_services.notifications.LineCallerId(line);
}
