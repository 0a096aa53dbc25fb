#pragma once

#include "blockingsocket.h"

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

class MessageTarget;

// Receives the engine's event datagrams on one UDP port in a worker thread, keeps the last 30 accepted ones
// in a ring and posts (message, slot, 0) to a window for each. A datagram is accepted when it holds a PBX
// index and one complete frame (see IsEventDatagram); in local-only mode (the TAPI driver's datagrams)
// every datagram is. With a forward port every datagram received, accepted or not, is also sent on to
// 127.0.0.1 at that port: a client workstation hears the server on 13444 and relays to its operator console
// on 13445.
//
// The window reads a slot with CopySlot, which copies it under the ring's lock, so a slot being refilled is
// never read half-written. A slot whose message the window has not handled yet is never refilled: while
// every slot waits, accepted datagrams wait in the worker's backlog, in order, and go into the slots as the
// window frees them (a burst of PBX events is shown whole, however far the window falls behind for a
// moment). The backlog is bounded (kBacklogLimit); only beyond it is a datagram dropped (the window's
// periodic state refresh catches up with what it carried). So at most a ring of messages waits for the
// window, and each one reads the datagram it was posted for. A target that cannot tell when it handled a
// message (MessageTarget::PostTracked) frees the slot at once.
// Empty datagrams are ignored: they neither end the listener nor reach the window. A datagram longer than a
// slot (128 bytes) is dropped whole, in every mode: no part of it is kept or relayed.
class CUdpEventListener {
public:
    static constexpr int kSlotCount = 30;
    // Datagrams that may wait for a slot: some minutes of a busy PBX's events, about 128 KB.
    static constexpr std::size_t kBacklogLimit = 1024;
    static constexpr std::size_t kSlotSize = 128;
    static constexpr int kForwardSeconds = 1;
    static constexpr std::uint16_t kEventPort = 13444;  // where the engine sends
    static constexpr std::uint16_t kRelayPort = 13445;  // where a client workstation relays to

    // A forward port of 0 relays nothing. The target may be null (nothing is posted) and is set later.
    CUdpEventListener(MessageTarget* target, std::uint32_t message, bool localOnly, std::uint16_t forwardPort = 0);
    ~CUdpEventListener();  // Stop
    CUdpEventListener(const CUdpEventListener&) = delete;
    CUdpEventListener& operator=(const CUdpEventListener&) = delete;

    // Binds the port on 127.0.0.1 when local-only, else on every local address (0: any free port, see
    // LocalPort) and starts the worker; false when already running or the port cannot be bound.
    bool Start(std::uint16_t port);
    // The same on exactly this address (several workstations standing in on one computer's loopback).
    bool StartOn(const sockaddr_in& address);
    // Wakes and joins the worker, then closes the socket; nothing when not running.
    void Stop();
    bool IsRunning() const { return m_running; }
    std::uint16_t LocalPort() const { return m_localPort; }

    // After it returns, nothing more is posted to the previous target.
    void SetTarget(MessageTarget* target);
    // The bytes of a slot as they stand; empty outside the ring or before the slot was filled.
    std::vector<std::uint8_t> CopySlot(int slot) const;
    // Messages posted and not handled yet: never more than the ring.
    int Waiting() const;
    // Datagrams dropped so far because every slot waited for the window and the backlog was full.
    std::uint64_t Dropped() const { return m_dropped; }

    // A PbxEventDatagram with one complete frame: at least 6 bytes, bytes 1 and 2 are 0x16 and the length
    // is byte 4 (the payload length of the frame) + 5.
    static bool IsEventDatagram(std::span<const std::uint8_t> datagram);

private:
    void Run();
    void Forward(std::span<const std::uint8_t> datagram);
    // Fills the current slot and posts it, then moves on; without a target the slot is kept for the next
    // (the datagram goes). False, with nothing done, while the window has not handled the slot's last message.
    bool Deliver(std::span<const std::uint8_t> datagram);
    // An accepted datagram, after those that wait for a slot.
    void Queue(std::span<const std::uint8_t> datagram);
    // Moves what waits for a slot into the slots the window has freed, in order.
    void DeliverBacklog();

    // Which slots' messages wait to be handled; shared with the messages in flight, which may outlive the
    // listener.
    struct Gate {
        std::mutex mutex;
        std::array<bool, kSlotCount> waiting{};
    };

    const std::uint32_t m_message;
    const bool m_localOnly;
    const std::optional<sockaddr_in> m_forwardAddress;

    CBlockingSocket m_socket;         // the worker's; Stop only interrupts it before the join
    CBlockingSocket m_forwardSocket;  // the worker's
    std::thread m_worker;
    std::atomic<bool> m_running{false};
    std::atomic<std::uint16_t> m_localPort{0};

    std::mutex m_targetMutex;  // held while posting, so that SetTarget waits for a post in progress
    MessageTarget* m_target;

    mutable std::mutex m_ringMutex;  // the slots and their lengths
    std::array<std::array<std::uint8_t, kSlotSize>, kSlotCount> m_slots{};
    std::array<std::uint8_t, kSlotCount> m_lengths{};
    int m_current = 0;  // the worker's
    std::deque<std::vector<std::uint8_t>> m_backlog;  // the worker's
    const std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    std::atomic<std::uint64_t> m_dropped{0};
};
