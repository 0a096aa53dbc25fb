#pragma once

#include "pbxchannel.h"
#include "pbxframeslots.h"
#include "pbxsendqueue.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CTrafficLog;

// What both kinds of channel share: the received-frame slots and their notify target, the send queue
// with its thread, and the lines they write to the traffic log ("SERIAL" + tag + what happened).
class CPbxChannelBase : public CPbxChannel, protected PbxFrameWriter {
public:
    // Event frames read past a full ring while a request waits for its answer, kept until slots free up:
    // about what a serial line's buffers hold of the shortest frames, so that an answer queued behind them
    // is still reached. Beyond it frames are dropped (and logged).
    static constexpr std::size_t kMaxReadAhead = 16384;

    // The registered message that a channel opened with message 0 posts.
    static std::uint32_t DefaultMessage();

    const std::uint8_t* GetFrameSlot(int slot) const override;
    std::size_t GetFrameLength(int slot) const override;
    void SetNotifyTarget(MessageTarget* target) override;
    void SetFrameObserver(FrameObserver observer) override { m_observer = std::move(observer); }
    bool TakePeerLost() override { return m_writeFailed.exchange(false) || IsHungUp(); }

protected:
    // Null writes to EngineTrafficLog().
    explicit CPbxChannelBase(CTrafficLog* log);

    void SetNotification(MessageTarget* target, std::uint32_t message, std::int64_t tag);
    void ClearNotification();
    std::int64_t Tag() const { return m_slots.Tag(); }

    EngineErrorCode Queue(const std::uint8_t* bytes, std::size_t length, std::shared_ptr<Event> answerEvent,
                          std::shared_ptr<PbxRequestRecord>* record, bool answerExpected, int timeoutMs);
    // The send thread is stopped before the channel lets go of its device; `wake` ends a blocked write.
    void StopSending(const std::function<void()>& wake = {}) { m_queue.Stop(wake); }

    // A whole frame from the PBX: an event, or any frame while no request can be waiting, goes to the
    // next slot (after the frames read ahead); anything else is the answer to the request in progress.
    void RouteFrame(std::span<const std::uint8_t> frame);
    // The receive thread, before each read of its line: hands the frames read ahead to the slots, then
    // waits while the window has every slot still to handle, unless a request waits for its answer (which
    // only reading on can bring). `heldBack` is set when it waited. False once the channel stops reading.
    bool WaitToRead(bool* heldBack = nullptr);
    // Close ends any wait of WaitToRead (before it ends the receive thread); Open allows it again.
    void StopHoldingBack();
    void AllowHoldingBack();
    // An answer that is no frame (the PBX's announcement).
    void DeliverAnswer(std::span<const std::uint8_t> answer) { m_queue.DeliverAnswer(answer); }

    // Send holds it shared from its checks until its request is queued; Open and Close hold it alone. So a
    // Send that found the channel open has queued before a Close stops the send thread, and none queues on
    // a channel being closed or reopened (where a new send thread would write to a closed descriptor).
    std::shared_mutex& LifeMutex() const { return m_lifeMutex; }
    // One traffic-log line "SERIAL<tag><what>".
    void Log(std::string_view what, bool success, int code, std::span<const std::uint8_t> bytes = {});
    // A write that failed: the peer is gone, or cannot be reached (send thread, or a caller's write).
    void NoteWriteFailed() { m_writeFailed = true; }
    // A channel opened anew starts with its peer present.
    void ForgetWriteFailure() { m_writeFailed = false; }
    void RequestUnderWay() override { m_slots.Wake(); }

private:
    mutable std::shared_mutex m_lifeMutex;
    CTrafficLog& m_log;
    CPbxFrameSlots m_slots;
    CPbxSendQueue m_queue;
    std::atomic<bool> m_writeFailed{false};
    std::atomic<bool> m_stopReading{false};
    std::deque<std::vector<std::uint8_t>> m_readAhead;  // the receive thread's
    FrameObserver m_observer;
};
