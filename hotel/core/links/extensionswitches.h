#pragma once

#include "engineclient.h"
#include "extensiontables.h"
#include "guardedrow.h"

#include <QByteArray>

class CSqlDatabase;

namespace lodgix {

// The front desk's switches of a room's extension on its PBX, through the engine.
inline constexpr int kPbxRequestSeconds = 6;      // the time budget of each programming or wake-up request
inline constexpr qsizetype kOutsideCallsByte = 5;  // ChiamateUrbaneAbilita in an extension's programming
inline constexpr qsizetype kWakeUpModeByte = 1;    // 0 disabled, 1 daily, 2 single
inline constexpr int kNoExtensionData = -1;        // the room's extension records were never read

// Outside calls of the room's extension on or off. The programming is read again from the database, which
// follows every change the engine and the other workstations made since start-up, and only the outside-call
// byte changes. Only after the PBX acknowledged the write is the record stored, kept in the tables and
// passed to the engine for the other workstations. The write's result, or the database read's code, or
// kNoExtensionData.
int SwitchOutsideCalls(const CEngineClient& engine, CSqlDatabase& database, ExtensionTables& tables, int roomIndex,
                       bool enable);

// The results of a wake-up write besides the engine's and the database's codes.
inline constexpr int kWakeUpChangedElsewhere = -2;  // the stored wake-up was no longer the one read
inline constexpr int kWakeUpOnlyOnPbx = -3;         // the PBX holds the new wake-up, the database does not
inline constexpr int kWakeUpNotStored = -4;         // the database did not take it (locked, given up, failed)

// A room's wake-up as a window read it from the database: the record it shows (extension index, mode, hour,
// minute, second) and the stored row, which a new wake-up replaces only while it is still so.
struct StoredWakeUp {
    QByteArray record;
    GuardedRow row;
};

// Reads the room's wake-up as stored now (another workstation may have set or cleared it since start-up)
// and keeps it in the tables, so that the planner shows it: 0, the database's code, or kNoExtensionData.
int ReadRoomWakeUp(CSqlDatabase& database, ExtensionTables& tables, int roomIndex, StoredWakeUp& stored);

// Sets the room's wake-up record in place of asRead, the stored one a window showed. One equal to it
// changes nothing. Otherwise, in this order, each step only when the one before succeeded:
// 1. the stored row must still be asRead, checked under the table's write lock (changed at another
//    workstation: kWakeUpChangedElsewhere, the tables take the stored one; a lock not had in time, a wait
//    given up or a failed read: kWakeUpNotStored); the PBX is not touched;
// 2. the PBX takes it (else the request's code; nothing changed);
// 3. the database stores it through the same guarded write (WriteIfUnchanged). When it does not (changed
//    or locked since step 1), the PBX is set back to what the database holds and the code is that of step
//    1; when the PBX refuses that, kWakeUpOnlyOnPbx.
// Only a stored wake-up is kept in the tables and passed to the engine for the other workstations.
int SendWakeUp(const CEngineClient& engine, CSqlDatabase& database, ExtensionTables& tables, int roomIndex,
               const StoredWakeUp& asRead, const QByteArray& wakeUp);

}  // namespace lodgix
