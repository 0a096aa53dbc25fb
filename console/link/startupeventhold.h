#pragma once

#include "messagetarget.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <mutex>

class CPbxLink;

// The link's notify target while its start-up reads run, and at the first start until the window that
// handles events exists: it keeps a copy of each frame the PBX sends meanwhile, in the order they came, for
// the engine to apply between its requests. The reads switch state reporting on before the call-log
// download and clear each extension's log once its calls are stored; a call that ends between the last read
// of a log and its clear is erased with it, and its record (event 67), which the PBX sends before the
// clear's answer, is its only copy: the engine stores it before its next request. The state events that
// come during the download (a ring, a call's end) change what the reads stored: applied in their order
// after the reads they follow, the engine's tables show what the PBX shows. The frames are copied from the
// link's slots as they are posted, before the ring of slots comes round again.
class StartupEventHold : public MessageTarget {
public:
    // Far beyond what a PBX sends between two requests of the start-up; past it a frame is counted, not
    // kept. Call records have a bound of their own, so that a flood of other events never crowds one out.
    static constexpr qsizetype kCapacity = 4096;

    explicit StartupEventHold(const CPbxLink& link) : m_link(&link) {}

    // Called by the link's receive thread with the slot of each frame it stored.
    void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) override;
    // The frame is copied at once; once released, the post goes on to the next target, tracked there.
    void PostTracked(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam, Handled handled) override;

    // The frames held so far, oldest first; the holding goes on.
    QList<QByteArray> Take();
    // Ends the holding: the frames held, oldest first. Call it once the link has `next` as its target; a
    // post that was under way meanwhile goes on to `next` (null: dropped).
    QList<QByteArray> Release(MessageTarget* next);
    bool IsHolding() const;
    // Frames that came past the bounds since the last call.
    int TakeDropped();

    static bool IsCallRecord(const QByteArray& frame);

private:
    // Keeps a copy of the posted slot's frame (under the lock).
    void Keep(std::uint64_t wParam);

    mutable std::mutex m_mutex;
    const CPbxLink* m_link;  // null once released
    MessageTarget* m_next = nullptr;
    QList<QByteArray> m_frames;
    qsizetype m_callRecords = 0;  // of m_frames
    int m_dropped = 0;
};
