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
    std::lock_guard lock(m_mutex);
    if (!m_link) {
        if (m_next)
            m_next->Post(message, wParam, lParam);
        return;
    }
    const int slot = static_cast<int>(wParam & kSlotMask);
    const std::uint8_t* bytes = m_link->GetFrameSlot(slot);
    const std::size_t length = m_link->GetFrameLength(slot);
    if (!bytes || length <= kPbxCodeOffset || bytes[kPbxCodeOffset] != kCallRecordEvent)
        return;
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
