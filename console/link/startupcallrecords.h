#pragma once

#include "messagetarget.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <mutex>

class CPbxLink;

// The link's notify target while its start-up reads run: it keeps a copy of each call record (event 67)
// the PBX sends meanwhile, for the engine to store once the reads end. The reads switch state reporting on
// before the call-log download and clear each extension's log once its calls are stored; a call that
// ends between the last read of a log and its clear is erased with it, and its record, which the PBX
// sends before the clear's answer, is its only copy. The window that stores events does not exist at the
// first start, and waits for the reads at a reopen: the frames are copied from the link's slots as they
// are posted, before the ring comes round again. Every other event is left out, as it was before the
// reads ended (the reads themselves store the states).
class StartupCallRecords : public MessageTarget {
public:
    // Far beyond the calls a PBX ends during one start-up; past it a record is counted, not kept.
    static constexpr qsizetype kCapacity = 4096;

    explicit StartupCallRecords(const CPbxLink& link) : m_link(&link) {}

    // Called by the link's receive thread with the slot of each frame it stored.
    void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) override;
    // The frame is copied at once; once released, the post goes on to the next target, tracked there.
    void PostTracked(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam, Handled handled) override;

    // Ends the holding: the records held, oldest first. Call it once the link has `next` as its target; a
    // post that was under way meanwhile goes on to `next` (null: dropped).
    QList<QByteArray> Release(MessageTarget* next);
    // Records that came past kCapacity.
    int Dropped() const;

private:
    // Keeps a copy of the posted slot's frame when it is a call record (under the lock).
    void Keep(std::uint64_t wParam);

    mutable std::mutex m_mutex;
    const CPbxLink* m_link;  // null once released
    MessageTarget* m_next = nullptr;
    QList<QByteArray> m_records;
    int m_dropped = 0;
};
