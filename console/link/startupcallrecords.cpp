/*
 * Copies call-record frames the link posts while its start-up reads run into a bounded list,
 * reading each post's slot from the link under the lock. Release hands the list over, oldest
 * first. From then on every post goes on to the next target, or is only reported handled when
 * there is none. Frames with any other code are neither kept nor counted.
 */
#include "startupcallrecords.h"

#include "pbxframe.h"
#include "pbxlink.h"

#include <utility>

namespace {

constexpr std::uint8_t kCallRecordEvent = 67;
constexpr std::uint64_t kSlotMask = 0xFFFF;

}  // namespace

void StartupCallRecords::Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)
{
    PostTracked(message, wParam, lParam, {});
}

void StartupCallRecords::PostTracked(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam,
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
    // The copy is made while the lock is still held, so Release cannot take the list between the
    // check of m_link and the append. The handled callback runs after the lock is dropped.
    Keep(wParam);
    lock.unlock();
    if (handled)
        handled();
}

void StartupCallRecords::Keep(std::uint64_t wParam)
{
    const int slot = static_cast<int>(wParam & kSlotMask);
    const std::uint8_t* bytes = m_link->GetFrameSlot(slot);
    const std::size_t length = m_link->GetFrameLength(slot);
    if (!bytes || length <= kPbxCodeOffset || bytes[kPbxCodeOffset] != kCallRecordEvent)
        return;
    // Past kCapacity only m_dropped grows, and the records already held stay as they were.
    if (m_records.size() >= kCapacity) {
        ++m_dropped;
        return;
    }
    m_records << QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
}

QList<QByteArray> StartupCallRecords::Release(MessageTarget* next)
{
    std::lock_guard lock(m_mutex);
    m_link = nullptr;
    m_next = next;
    return std::exchange(m_records, {});
}

int StartupCallRecords::Dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}
