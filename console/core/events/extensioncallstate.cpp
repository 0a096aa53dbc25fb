/*
 * Clears entries of the call-state table and packs one entry into the fixed-size record the
 * software call log's writer takes.
 */
#include "extensioncallstate.h"

#include "binaryrecord.h"
#include "pbxrecord.h"

#include <algorithm>

void ResetExtensionCallStates(ExtensionCallStateTable& table, unsigned pbxIndex, unsigned extensionIndex)
{
    if (pbxIndex >= table.size())
        return;
    auto& entries = table[pbxIndex];
    // The all-entries value is tested before the bounds, as 0xFFFF is past the 256 entries.
    if (extensionIndex == kAllCallStates)
        entries.fill(ExtensionCallState());
    else if (extensionIndex < entries.size())
        entries[extensionIndex] = ExtensionCallState();
}

QByteArray CallStateRecord(const ExtensionCallState& state, const QDateTime& end)
{
    QByteArray record(PbxRecord::kCallStateSize, '\0');
    PutU8(record, PbxRecord::kCallStateLinkType, state.LinkType);
    PutU8(record, PbxRecord::kCallStateLinkIndex, state.LinkIndex);
    PutU8(record, PbxRecord::kCallStateHandedFrom, state.HandedFrom);
    PutU8(record, PbxRecord::kCallStateHandedFrom + 1, state.HandedTo);
    PutU8(record, PbxRecord::kCallStateKind, state.Kind);
    if (state.StartMoment.isValid() && end.isValid()) {
        // The seconds are clamped to 0 through the maximum, then 1 is added. A 59-second call
        // stores 60, and an end before the start stores 1.
        const qint64 length = std::clamp<qint64>(state.StartMoment.secsTo(end), 0, PbxRecord::kCallStateMaxLength) + 1;
        // The length is stored as three bytes, low byte first; 300 gives 0x2C, 0x01, 0x00.
        for (int i = 0; i < 3; ++i)
            PutU8(record, PbxRecord::kCallStateLength + i, static_cast<std::uint8_t>(length >> (8 * i)));
    }
    PutF64(record, PbxRecord::kCallStateStart, state.Start.Value());
    WriteAnsiField(record, PbxRecord::kCallStateNumber, PbxRecord::kCallStateNumberWidth, state.Number);
    return record;
}
