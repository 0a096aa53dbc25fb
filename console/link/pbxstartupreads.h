#pragma once

#include "downloadcalllog.h"

#include <QByteArray>
#include <QHash>

#include <functional>

class BoundPbxRecords;
class CEngineClient;
class CSqlDatabase;

// What the engine reads from a PBX when its link opens, through the engine request server like any
// workstation's request, storing each answer at once: initialization (up to five attempts), clock (then
// set to the PC's), system configuration, the status of every detected extension, line and entry phone
// (relays are stored idle, not read), the programming and wake-up of every extension (a wake-up the catalog
// holds and a restarted PBX forgot is owed to the PBX again, since the PBX was last seen holding the catalog's
// wake-ups, CSqlDatabase::ReadWakeUpsSeen; see StoredWakeUps), the programming of every
// line, entry phone and relay, the system programming; then the PBX is asked for its state events,
// the call log is downloaded and the PBX's ComStat set to 0. The events come on before the download so that
// the PBX sends the record of a call that ends while its extension's log is read and cleared (the caller
// keeps those records, see StartupEventHold). Copies for the bound PBX go to `bound` when given.
//
// The progress callback receives 10008, 10009, 10010, 10011 and 10012 before the initialization, the
// configuration, the states, the programming and the call log. The result is 0 or the first failing code
// of a read or a store, which ends the sequence.
//
// `stopRequested` (when given) is asked before each request: once it says yes the reads end with
// kStartupReadsStopped, what is stored staying stored (the call log as DownloadCallLog keeps it). The
// engine applies there the events held since the last request, and so stores a kept call record before the
// download reads or clears the next extension's log.
//
// `keptAtStart` holds the PBX's wake-ups as the catalog held them before the engine's start made its tables
// anew (WakeUpsBeforeStart): with no row of its own, an extension's wake-up is that one.
//
// A change a workstation stored while the PBX did not answer (CSqlDatabase::OweToPbx: outside calls, a
// wake-up) is what the desk meant: the catalog keeps it in place of what the PBX holds, and it stays owed.
// The reads give nothing: OwedChangeGiver gives every change owed once the link is open, so that a change the
// PBX refuses never ends the reads nor keeps the link down.
//
// `owedAtStart` (when given) is told of each wake-up the reads owe the PBX themselves (one a restarted PBX
// forgot, or the off of a single that rang), once it is owed.
enum class OwedChangeKind { kOutsideCalls, kWakeUp };
using OwedAtStartNote = std::function<void(int extension, const QByteArray& record)>;
int ReadPbxAtStartup(const CEngineClient& client, CSqlDatabase& database, int pbx, BoundPbxRecords* bound,
                     const std::function<void(unsigned stringId)>& progress = {},
                     const std::function<bool()>& stopRequested = {},
                     const QHash<int, QByteArray>& keptAtStart = {}, const OwedAtStartNote& owedAtStart = {});

constexpr int kStartupReadSeconds = 6;
constexpr int kStartupReadsStopped = kCallLogDownloadStopped;
constexpr int kInitializationAttempts = 5;
