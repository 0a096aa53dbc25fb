/*
 * Copies every frame the link posts while start-up runs, in arrival order, so the engine can apply
 * them between its requests. Each post copies its frame from the link's slot under the lock. Take
 * empties the list and goes on holding. Release empties it and turns the object into a forwarder
 * to the next target. Call records and other frames share one list but are bounded apart.
 */
#include "startupeventhold.h"

#include "pbxframe.h"
#include "pbxlink.h"

#include <utility>

namespace {

constexpr std::uint8_t kCallRecordEvent = 67;
constexpr std::uint64_t kSlotMask = 0xFFFF;

}  // namespace

bool StartupEventHold::IsCallRecord(const QByteArray& frame)
{
    return frame.size() > static_cast<qsizetype>(kPbxCodeOffset) &&
           static_cast<std::uint8_t>(frame[kPbxCodeOffset]) == kCallRecordEvent;
}

void StartupEventHold::Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)
{
    PostTracked(message, wParam, lParam, {});
}

void StartupEventHold::PostTracked(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam,
                                   Handled handled)
{
    std::unique_lock lock(m_mutex);
    if (!m_link) {
        if (m_next)
            m_next->PostTracked(message, wParam, lParam, std::move(handled));
        else if (handled)
            handled();
        return;
    }
    Keep(wParam);
    lock.unlock();
    if (handled)
        handled();
}

void StartupEventHold::Keep(std::uint64_t wParam)
{
    const int slot = static_cast<int>(wParam & kSlotMask);
    const std::uint8_t* bytes = m_link->GetFrameSlot(slot);
    const std::size_t length = m_link->GetFrameLength(slot);
    if (!bytes || length <= kPbxCodeOffset)
        return;
    const QByteArray frame(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
    const bool callRecord = IsCallRecord(frame);
    // Each kind is measured against kCapacity on its own, with m_callRecords counting the call
    // records and the list size less them counting the rest. With 4096 other frames held, a call
    // record still gets in, while the next other frame is dropped.
    const qsizetype kept = callRecord ? m_callRecords : m_frames.size() - m_callRecords;
    if (kept >= kCapacity) {
        ++m_dropped;
        return;
    }
    m_frames << frame;
    if (callRecord)
        ++m_callRecords;
}

QList<QByteArray> StartupEventHold::Take()
{
    std::lock_guard lock(m_mutex);
    // The call-record count describes the list, so it starts again at 0 whenever the list is
    // emptied.
    m_callRecords = 0;
    return std::exchange(m_frames, {});
}

QList<QByteArray> StartupEventHold::Release(MessageTarget* next)
{
    std::lock_guard lock(m_mutex);
    m_link = nullptr;
    m_next = next;
    m_callRecords = 0;
    return std::exchange(m_frames, {});
}

bool StartupEventHold::IsHolding() const
{
    std::lock_guard lock(m_mutex);
    return m_link != nullptr;
}

int StartupEventHold::TakeDropped()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_dropped, 0);
}
