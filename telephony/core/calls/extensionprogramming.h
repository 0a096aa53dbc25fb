#pragma once

#include "engineclient.h"
#include "guardedrow.h"
#include "pbxstatetables.h"

#include <QByteArray>

#include <cstdint>

class CSqlDatabase;

// An extension's stored record (wake-up or programming) as a command read it when it began, before any
// dialog: the record and its row, which the write compares with what is stored then. Several workstations
// write these records; one read earlier is replaced only while it is still the stored one.
struct ExtensionRecordAsRead {
    QByteArray record;
    GuardedRow row;
};

// The PBX took the new record but the catalog did not, and the PBX did not take back the stored one: the two
// differ until the next write. Beyond every engine and database code.
inline constexpr int kExtensionOnlyOnPbx = 203;

// The stored wake-up or programming record of an extension of the PBX, with its row.
int ReadExtensionWakeUp(CSqlDatabase* database, int pbxIdentifier, int extension, ExtensionRecordAsRead& asRead);
int ReadExtensionProgramming(CSqlDatabase* database, int pbxIdentifier, int extension, ExtensionRecordAsRead& asRead);

// An extension's programming record, changed by a command, made the PBX's: written to the PBX, stored in
// the PBX's programming table and handed to every workstation as the programming frame, which comes back
// to each console (this one too) as event 35 and updates its table there. The caller's record is the
// changed copy; the console's own table is left to that event.
// The write is guarded, in this order:
// 1. the stored row is compared with `asRead`: another workstation's change since gives
//    CSqlDatabase::kRecordChanged, a catalog that cannot tell (locked, failed) its code; the PBX is not asked;
// 2. the PBX takes the record (its refusal is returned, nothing stored);
// 3. the catalog takes it only while the row is still the one read (WriteIfUnchanged); otherwise the PBX is
//    set back to what the catalog holds and the catalog's result is returned (kRecordChanged when changed
//    in that moment), or kExtensionOnlyOnPbx when the PBX does not take it back;
// 4. the programming frame goes to every workstation.
// After a refusal `holds`, when given, is what the catalog holds (empty when it could not be read).
// 0 when every step was taken.
int WriteExtensionProgramming(const CEngineClient& engine, CSqlDatabase* database, int pbxIdentifier,
                              const ExtensionRecordAsRead& asRead,
                              const std::array<std::uint8_t, PbxStateTables::kExtensionProgrammingSize>& record,
                              QByteArray* holds = nullptr);

// An extension's wake-up record (byte 0 the extension), made the PBX's the same way and with the same guard:
// set in the PBX, stored in the PBX's wake-up table and handed to every workstation as the wake-up frame
// (event 39), which updates each console's wake-up table, this one's too.
int WriteExtensionWakeUp(const CEngineClient& engine, CSqlDatabase* database, int pbxIdentifier,
                         const ExtensionRecordAsRead& asRead, const WakeUpBytes& record, QByteArray* holds = nullptr);
