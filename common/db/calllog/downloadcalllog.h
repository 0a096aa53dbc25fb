#pragma once

#include "engineerrorcode.h"

#include <chrono>
#include <functional>

class CEngineClient;
class CSqlDatabase;

// Reads the call log of every extension of the PBX to its end through the engine and stores each call in
// LogCalls under the extension's dialling number. Each extension's calls are stored in one transaction (all
// of them or none), and once stored they are cleared from that extension's log in the PBX, never on a
// "NEXO28" model; calls not stored stay in the PBX for the next download (which stores each call once).
// 0, 7 without a client, or the first failing code of the database or the engine.
// The download ends with the PBX's pause (`settleTime`; tests and benchmarks that play the PBX need none),
// which a stop (below) ends at once.
//
// `stopRequested` (when given) is asked before each request: once it says yes the download ends with
// kCallLogDownloadStopped, keeping what is stored, dropping the calls of an extension not read whole (they
// stay in the PBX, uncleared). A record read or the final pause that the client's stop descriptor ends
// (CEngineClient::SetStopDescriptor) ends the download the same way, with the same code.
//
// A call the PBX logs on an extension between the last read of its log and the clear is erased unstored:
// the caller has the PBX report its calls (state events on) before the download and stores the PBX's
// records of the calls that end meanwhile.
constexpr std::chrono::milliseconds kCallLogSettleTime{500};
constexpr int kCallLogDownloadStopped = kResourceNotOpen;  // as a request of a channel being closed
int DownloadCallLog(const CEngineClient* client, CSqlDatabase& database, int pbx,
                    std::chrono::milliseconds settleTime = kCallLogSettleTime,
                    const std::function<bool()>& stopRequested = {});

// The same for one extension's log, without the pause: read to its end, its calls stored (each once: those
// stored already as they ended add nothing), then cleared, so that the log of an engine that runs for
// weeks never fills. Each record is awaited `recordSeconds` at most. 0 for an extension the PBX does not
// have and for a "NEXO28" model (whose log is read at the next download), else as above.
int DownloadExtensionCallLog(const CEngineClient& client, CSqlDatabase& database, int pbx, int extension,
                             int recordSeconds);
