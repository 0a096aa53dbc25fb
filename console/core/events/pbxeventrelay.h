#pragma once

#include "extensioncallstate.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

class CEventSender;

// Relays each PBX event to the registered workstations as the link's receive thread takes it from the
// line, before the window's thread stores it: the window's thread waits on the catalog (a lock, a server
// that does not answer, the reconnection of a lost one), and the workstations' view of the calls must not
// wait with it. Events 13, 51, 60, 65 and 71 go out as received, event 70 as one text frame per number,
// and a line seized with nothing dialled (an idle extension's state 14) is followed by the digit "0"
// that seized it. Event 68 says that the programming stored in the catalog changed: the window's thread
// relays it once it has stored the new programming. Frames shorter than their event are not relayed.
//
// To tell a seizure the relay follows each extension's call as PbxEventProcessor does (idle, dialling, in
// a call), from the same frames in the same order. Thread-safe: every link's receive thread calls OnFrame,
// the window's thread sets the sender and resets a PBX's calls when its link opens anew.
class PbxEventRelay {
public:
    // Null relays nothing (a client workstation, an engine being restarted). The sender must stay until it
    // is replaced here: the call waits for the frames being sent through the one it replaces.
    void SetSender(CEventSender* sender);
    // Every extension of the PBX idle: its link is opened anew, as its call states are reset.
    void Reset(int pbx);
    // One frame of the PBX's link, as it came.
    void OnFrame(int pbx, std::span<const std::uint8_t> frame);

private:
    enum class Phase : std::uint8_t { kIdle, kDialling, kInCall };

    // Under the phases' lock: what the frame changes of the calls, and whether it seizes a line with nothing
    // dialled (an extension to relay the "0" of).
    int Follow(int pbx, std::span<const std::uint8_t> frame);
    // Under the PBX's sending lock.
    void Send(int pbx, std::span<const std::uint8_t> frame);

    std::mutex m_mutex;  // the phases
    std::array<std::array<Phase, kExtensionsPerPbx>, kMaxPbxLinks> m_phases{};
    // A PBX's sending: taken before the phases' lock is let go, so that its frames leave in the order they
    // came, and held while they are queued, which may wait on the disk (a full queue is logged) without
    // holding up another PBX's link. The sender is written under all of them, read under one.
    std::array<std::mutex, kMaxPbxLinks> m_sending;
    CEventSender* m_sender = nullptr;
};
