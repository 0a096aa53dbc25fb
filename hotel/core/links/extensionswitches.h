#pragma once

#include "engineclient.h"
#include "extensiontables.h"
#include "guardedrow.h"
#include "pbxobjecttype.h"

#include <QByteArray>

#include <functional>
#include <vector>

class CSqlDatabase;

namespace lodgix {

// The front desk's switches of a room's extension on its PBX, through the engine.
// The time budget of each programming or wake-up request. The engine's channel waits for the PBX's answer
// the budget less 4 s (the budget is this less 1 s): 6 s left a PBX 1 s, which a busy PBX passes while it
// still takes the change. 10 s leaves it 5 s.
inline constexpr int kPbxRequestSeconds = 10;
inline constexpr qsizetype kWakeUpModeByte = 1;    // 0 disabled, 1 daily, 2 single
inline constexpr int kNoExtensionData = -1;        // the room's extension records were never read

// The results of a change of an extension's record (wake-up, outside calls) besides the engine's and the
// database's codes.
inline constexpr int kExtensionChangedElsewhere = -2;  // the stored record was no longer the one read
inline constexpr int kExtensionOnlyOnPbx = -3;         // the PBX holds the new record, the database does not
inline constexpr int kExtensionNotStored = -4;         // the database did not take it (locked, given up, failed)
inline constexpr int kExtensionUnknownOnPbx = -5;      // the PBX did not answer, nor say what it holds after
// The PBX did not answer, nor say what it holds after: the catalog keeps the new record and notes that the
// PBX owes it, and the engine gives it to the PBX when the PBX answers again.
inline constexpr int kExtensionOwedToPbx = -8;
// The catalog no longer gives the room the PBX and extension the desk's tables hold (another workstation
// moved the room's telephone): nothing was set, on the PBX nor in the catalog.
inline constexpr int kExtensionRoomPhoneChanged = -9;
// A row the change required absent is there (the room whose telephone a stay's end switches off has a guest
// again): nothing was set, on the PBX nor in the catalog.
inline constexpr int kExtensionRoomOccupied = -10;
// What a read-back (ChangeOnPbxAndCatalog's readBack) found on the PBX besides 0 (the new record).
inline constexpr int kPbxHoldsAsRead = -6;  // the record as read: the change did not reach the PBX
inline constexpr int kPbxHoldsOther = -7;   // another record, which readBack put in the new one's place
inline constexpr int kWakeUpChangedElsewhere = kExtensionChangedElsewhere;
inline constexpr int kWakeUpOnlyOnPbx = kExtensionOnlyOnPbx;
inline constexpr int kWakeUpNotStored = kExtensionNotStored;

// The one sequence of a change made on the PBX and in the catalog, so that the two never disagree. In this
// order, each step only when the one before succeeded:
// 1. the stored row must still be asRead, checked under the table's write lock (changed at another
//    workstation: kExtensionChangedElsewhere; a lock not had in time, a wait given up or a failed read:
//    kExtensionNotStored); the PBX is not touched. The lock is not held across the PBX's answer, which may
//    take seconds while the engine and the other workstations write;
// 2. toPbx: the PBX takes the new record (else its code; nothing changed);
// 3. store: the database takes it through the same guarded write (WriteIfUnchanged). When it does not
//    (changed or locked since step 1), setBack gives the PBX what the database holds and the result is that
//    of step 1's kind; kExtensionOnlyOnPbx when the PBX refuses that too.
// An answer of step 2 that leaves unknown whether the PBX took the record (none in time, a late answer to
// an earlier request, a reply cut) is settled by readBack, which reads what the PBX holds: the new record
// (0) is stored as in step 3; the record as read (kPbxHoldsAsRead) leaves both as they are with step 2's
// code; another (kPbxHoldsOther, put by readBack where store takes it) is stored, and the result is
// kExtensionChangedElsewhere. A PBX that cannot be read gives kExtensionUnknownOnPbx, the catalog untouched;
// given `owe`, that stores the new record with the note that the PBX owes it, through the same guarded
// write, and the result is kExtensionOwedToPbx (or the guarded write's kind of refusal).
int ChangeOnPbxAndCatalog(CSqlDatabase& database, const GuardedRow& asRead, const std::function<int()>& toPbx,
                          const std::function<int()>& store, const std::function<int()>& setBack,
                          const std::function<int()>& readBack, const std::function<int()>& owe = {});

// True for a result of a PBX request after which the PBX may or may not have taken it.
bool PbxAnswerUnknown(int result);

// Outside calls of the room's extension on or off. The programming is read again from the database, which
// follows every change the engine and the other workstations made since start-up, and only the outside-call
// byte changes; it is then set through ChangeOnPbxAndCatalog against that read. Only a stored change is
// kept in the tables and passed to the engine for the other workstations; a refused one leaves the tables
// with what the database holds. One the PBX did not answer is stored as owed to the PBX (kExtensionOwedToPbx).
// 0, the sequence's result, the database read's code, or kNoExtensionData. Given rows that must not be
// there (GuardedRow::absent), the change is made only while none is (else kExtensionRoomOccupied).
int SwitchOutsideCalls(const CEngineClient& engine, CSqlDatabase& database, ExtensionTables& tables, int roomIndex,
                       bool enable, const std::vector<GuardedRow>& absent = {});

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
// changes nothing while the PBX holds it too (read back; a PBX that cannot be read gives
// kExtensionUnknownOnPbx). Otherwise it is set through ChangeOnPbxAndCatalog (changed at another workstation: the
// tables take the stored one). Only a stored wake-up is kept in the tables and passed to the engine for the
// other workstations. One the PBX did not answer is stored as owed to the PBX (kExtensionOwedToPbx).
int SendWakeUp(const CEngineClient& engine, CSqlDatabase& database, ExtensionTables& tables, int roomIndex,
               const StoredWakeUp& asRead, const QByteArray& wakeUp);

// Ends the word of a single wake-up the engine could not give the room's extension in time (its cause ended:
// the guest left, a new one came, the desk set the wake-up), while the stored wake-up row is still `asRead`
// and the catalog still gives the room that telephone. 0, or the guarded write's kind of refusal.
int EndMissedWakeUp(CSqlDatabase& database, const ExtensionTables::Room& room, const GuardedRow& asRead);
// The same for the room as the catalog holds it now (a check-in): 0, the read's code or the refusal's.
int EndRoomMissedWakeUp(CSqlDatabase& database, ExtensionTables& tables, int roomIndex);

}  // namespace lodgix
