#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

class MessageTarget;

// The ring of received-frame slots of a PBX channel. The receive thread stores a frame and posts its
// slot; the window reads the slot after the message arrives. Each slot holds the longest frame (4 + 255
// bytes), so nothing is ever cut or written past its slot.
//
// A slot whose message the target has not handled yet is not written again: when the next slot still
// waits, Store refuses the frame and the receive thread stops reading its line (WaitForRoom) until the
// window has handled it. So what waits between the line and the window is bounded by the ring, and a PBX that sends
// faster than the window stores is held back by its own line. A target that cannot tell when it handled
// a message (MessageTarget::PostTracked) frees the slot at once.
class CPbxFrameSlots {
public:
    static constexpr int kSlotCount = 100;
    static constexpr std::size_t kSlotSize = 260;
    static constexpr std::uint64_t kSlotMessageMark = 0xFFFF0000u;

    CPbxFrameSlots();

    // Copies the frame into the next slot, posts (message, mark | slot, tag) when a target is set, and
    // advances the ring; the slot used. -1, and nothing stored, for a frame longer than a slot or while
    // every slot waits for its message to be handled.
    int Store(std::span<const std::uint8_t> frame);

    const std::uint8_t* Slot(int slot) const;   // null outside the ring
    std::size_t Length(int slot) const;         // 0 outside the ring

    // Whether the next Store finds its slot free.
    bool HasRoom() const;
    // Slots whose messages wait to be handled.
    int Waiting() const;
    // Waits until the next slot is free or `goOn` (asked under the ring's lock) holds; whoever changes
    // what `goOn` reads calls Wake afterwards. Called by the thread that stores.
    void WaitForRoom(const std::function<bool()>& goOn) const;
    void Wake() const;

    void SetTarget(MessageTarget* target) { m_target = target; }
    MessageTarget* Target() const { return m_target; }
    void SetMessage(std::uint32_t message) { m_message = message; }
    std::uint32_t Message() const { return m_message; }
    void SetTag(std::int64_t tag) { m_tag = tag; }
    std::int64_t Tag() const { return m_tag; }

private:
    // Shared with the messages in flight, which may end after the channel.
    struct Gate {
        std::mutex mutex;
        std::condition_variable room;
        std::array<bool, kSlotCount> waiting{};  // the slot's message is posted and not yet handled
    };

    std::array<std::array<std::uint8_t, kSlotSize>, kSlotCount> m_slots{};
    std::array<std::size_t, kSlotCount> m_lengths{};
    int m_next = 0;  // written by the receive thread only
    std::shared_ptr<Gate> m_gate;
    std::atomic<MessageTarget*> m_target{nullptr};
    std::atomic<std::uint32_t> m_message{0};
    std::atomic<std::int64_t> m_tag{0};
};
