/*
 * Keeps received frames in a fixed ring of slots and, when a target is set, posts each stored
 * slot's index so the window can read it later. A posted slot stays marked in the shared gate
 * until the message's completion callback clears it and notifies `room`. Store refuses a frame
 * while its next slot is still marked. WaitForRoom holds the storing thread until that callback or
 * Wake releases it. The gate is held through a shared pointer, so callbacks that run after the
 * ring is gone still find their mutex.
 */
#include "pbxframeslots.h"

#include "messagetarget.h"

#include <algorithm>

CPbxFrameSlots::CPbxFrameSlots() : m_gate(std::make_shared<Gate>()) {}

int CPbxFrameSlots::Store(std::span<const std::uint8_t> frame)
{
    if (frame.size() > kSlotSize || !HasRoom())
        return -1;
    const int slot = m_next;
    auto& bytes = m_slots[static_cast<std::size_t>(slot)];
    std::copy(frame.begin(), frame.end(), bytes.begin());
    // Zeroes the tail, so a slot reused for a shorter frame keeps no bytes of the frame stored
    // there before.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(frame.size()), bytes.end(), std::uint8_t{0});
    m_lengths[static_cast<std::size_t>(slot)] = frame.size();
    // Wraps the ring, e.g. slot 99 of 100 leads to slot 0.
    m_next = (slot + 1) % kSlotCount;
    // With no target, nothing is marked, so the slot is free again for the next pass of the ring.
    if (MessageTarget* target = m_target.load()) {
        const auto index = static_cast<std::size_t>(slot);
        {
            std::lock_guard lock(m_gate->mutex);
            // Marked before posting, so a callback that runs at once clears the flag instead of
            // having it set again after it.
            m_gate->waiting[index] = true;
        }
        target->PostTracked(m_message, kSlotMessageMark | static_cast<std::uint64_t>(slot), m_tag,
                            [gate = m_gate, index] {
                                {
                                    std::lock_guard lock(gate->mutex);
                                    gate->waiting[index] = false;
                                }
                                gate->room.notify_all();
                            });
    }
    return slot;
}

const std::uint8_t* CPbxFrameSlots::Slot(int slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    return m_slots[static_cast<std::size_t>(slot)].data();
}

std::size_t CPbxFrameSlots::Length(int slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return 0;
    return m_lengths[static_cast<std::size_t>(slot)];
}

bool CPbxFrameSlots::HasRoom() const
{
    std::lock_guard lock(m_gate->mutex);
    return !m_gate->waiting[static_cast<std::size_t>(m_next)];
}

int CPbxFrameSlots::Waiting() const
{
    std::lock_guard lock(m_gate->mutex);
    return static_cast<int>(std::count(m_gate->waiting.begin(), m_gate->waiting.end(), true));
}

void CPbxFrameSlots::WaitForRoom(const std::function<bool()>& goOn) const
{
    std::unique_lock lock(m_gate->mutex);
    // The `goOn` check lets a waiting request end the wait even though the slot is still taken.
    m_gate->room.wait(lock, [&] { return !m_gate->waiting[static_cast<std::size_t>(m_next)] || goOn(); });
}

void CPbxFrameSlots::Wake() const
{
    // Taken and left: a waiter that has just found `goOn` false is inside its wait before this notifies.
    { std::lock_guard lock(m_gate->mutex); }
    m_gate->room.notify_all();
}
