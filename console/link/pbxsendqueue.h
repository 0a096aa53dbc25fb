#pragma once

#include "engineerrorcode.h"
#include "event.h"
#include "pbxframe.h"
#include "pbxrequestrecord.h"

#include <array>
#include <chrono>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

// What a channel does for its send thread.
class PbxFrameWriter {
public:
    virtual ~PbxFrameWriter() = default;
    // Writes the queued bytes to the PBX (and logs them); 0 or the failure.
    virtual EngineErrorCode WriteFrame(std::span<const std::uint8_t> bytes) = 0;
    // Returns when a request may be written; the serial channel waits while a frame is coming in.
    virtual void WaitForQuietLine() {}
    // Whether a write may run on the thread that queues the request (one that never blocks for long):
    // then a request queued while nothing else is sent is written at once by its caller.
    virtual bool WritesFromAnyThread() const { return false; }
    // A request is under way (RequestInProgress turned true): a receive side that holds back its reading
    // must read on now, or the answer would never come.
    virtual void RequestUnderWay() {}
    // A request written (or one that waits for the answer a read given up is owed) awaits its answer now:
    // the receive side's next answer goes to it. Called with the queue's answer lock held: it may not call
    // the queue.
    virtual void AwaitsAnswer() {}
};

// The send queue of a PBX channel and its send thread: 50 positions, of which 49 may hold requests (the
// one being sent counts until it is finished). The thread writes one request at a time and, when an
// answer is expected, waits for the receive side to deliver it or for the record's time-out (30). The
// receive side finishes the request its answer belongs to; a caller may write its own request (see
// PbxFrameWriter::WritesFromAnyThread). A request whose caller went (PbxRequestRecord::callerGone) before
// its turn is finished with 31 and never written. Enqueue and Stop are never called at once: a channel keeps them
// apart by its life lock.
//
// A request whose time ran out is remembered for a while (kOverdueTime, the last kMaxOverdue): its answer
// may still come, while a later request waits. An answer that names such a request (FitOfAnswer) and not
// the one waiting is dropped, so that a late answer is never taken for another room's; a read's answer
// that names the waiting read too (the same object) is the waiting one's, as the PBX holds the same for
// both, unless the PBX was answering (late) while the read given up waited and a command that may change
// its object went to the PBX after it (its answer may tell what the PBX held before that command). A read
// asked again while the same read given up is still owed an answer by a PBX that was answering (late, not
// silent), with no command since that may change its object, is not written again: it waits for that
// answer. A read's
// answer that names another object than the waiting read's is nobody's:
// the waiting read goes on waiting for its own. Any other answer that names no request given up goes to
// the waiting one, whose caller judges it.
class CPbxSendQueue {
public:
    static constexpr int kPositions = 50;
    static constexpr int kMaxWaiting = kPositions - 2;
    // The longest bytes one request may carry: a whole frame.
    static constexpr std::size_t kMaxRequestSize = kMaxPbxFrameSize;
    // How long, and how many, requests given up are remembered: a PBX that answers later than this gives
    // its answer to whichever request waits, whose caller judges it.
    static constexpr std::chrono::seconds kOverdueTime{60};
    static constexpr std::size_t kMaxOverdue = 32;

    explicit CPbxSendQueue(PbxFrameWriter& writer);
    ~CPbxSendQueue();
    CPbxSendQueue(const CPbxSendQueue&) = delete;
    CPbxSendQueue& operator=(const CPbxSendQueue&) = delete;

    // Queues a copy of the bytes and begins the send thread when it does not run: 24 when the queue is
    // full, 26 when there are no bytes or more than a frame, 28 when the thread cannot begin, 5 while
    // stopping.
    EngineErrorCode Enqueue(const std::uint8_t* bytes, std::size_t length, std::shared_ptr<Event> answerEvent,
                            std::shared_ptr<PbxRequestRecord>* record, bool answerExpected, int timeoutMs);
    // Ends and joins the send thread; the requests still queued, and the one in progress, finish with 5.
    // `wake` runs once the thread has been told to stop: it ends a write that is blocked.
    void Stop(const std::function<void()>& wake = {});

    // True while the send thread runs: only then can a request be waiting for an answer.
    bool TakesAnswers() const { return m_takesAnswers; }
    // True from the moment a request is taken to be written until it is finished (answered, timed out or
    // failed).
    bool RequestInProgress() const;
    // The receive side's answer to the request in progress: it finishes that request at once.
    void DeliverAnswer(std::span<const std::uint8_t> answer);

private:
    using Clock = std::chrono::steady_clock;

    void Run();
    // From now until then, whole milliseconds rounded up (none when it has passed).
    static std::chrono::milliseconds WaitTime(Clock::time_point until);
    // Writes the request the caller queued into an idle queue, then hands the wait for its answer to the
    // send thread.
    void WriteInCaller(const std::shared_ptr<PbxRequestRecord>& record);
    // Writes the record, then marks it as the one awaiting an answer (when it expects one); an answer that
    // came during the write is given back in `earlyAnswer` instead.
    EngineErrorCode Write(const std::shared_ptr<PbxRequestRecord>& record,
                          std::optional<std::vector<std::uint8_t>>& earlyAnswer);
    // Frees the record's place and finishes it: with the answer when there is one, else with the status;
    // true when requests wait behind it.
    bool Complete(const std::shared_ptr<PbxRequestRecord>& record, EngineErrorCode status,
                  std::optional<std::vector<std::uint8_t>> answer);
    // Takes the record from the waiting place when it is still there (no answer finished it); true then.
    // `overdue`: its time is up, and its answer, should it still come, is not another request's.
    bool TakeAwaiting(const std::shared_ptr<PbxRequestRecord>& record, bool overdue = false);
    // With m_answerMutex held: true when the answer is the late one of a request given up, which is then
    // forgotten (the answer is dropped).
    bool AnswersOverdue(std::span<const std::uint8_t> answer);
    // Moves the read position past the record when it is the one there; true when requests wait behind.
    bool Release(const std::shared_ptr<PbxRequestRecord>& record);
    // Finishes a record: status, answer, its event; only the first call for a record does anything.
    static void Finish(PbxRequestRecord& record, EngineErrorCode status, std::vector<std::uint8_t> answer);

    PbxFrameWriter& m_writer;

    mutable std::mutex m_mutex;  // the positions, the indexes, the thread object, the stopping flag
    std::array<std::shared_ptr<PbxRequestRecord>, kPositions> m_records;
    int m_write = 0;
    int m_read = 0;
    bool m_stopping = false;
    bool m_inHand = false;  // the record at the read position is being written or awaits its answer
    std::shared_ptr<PbxRequestRecord> m_handedOver;  // written by its caller: the send thread waits for it
    Clock::time_point m_handedOverDeadline;
    // When the send thread, asleep, wakes by itself (max: not before a request wakes it; min: it is busy
    // and looks at the queue before it sleeps): a request handed over that ends later need not wake it.
    Clock::time_point m_threadWakesBy = Clock::time_point::max();
    std::thread m_thread;
    std::atomic<bool> m_takesAnswers{false};

    Event m_stop{Event::Reset::Manual};
    Event m_queued{Event::Reset::Automatic};
    // An answer finished the awaited request while others wait behind it: the send thread goes on.
    Event m_answered{Event::Reset::Automatic};
    std::mutex m_answerMutex;
    std::shared_ptr<PbxRequestRecord> m_awaiting;  // the request written whose answer is awaited
    std::optional<std::vector<std::uint8_t>> m_earlyAnswer;  // came while the request was being written
    std::shared_ptr<PbxRequestRecord> m_writing;  // the request being written, whose answer may come first
    struct Overdue {
        std::vector<std::uint8_t> request;
        Clock::time_point forgotten;  // when its answer is no longer told apart
        std::uint64_t written = 0;    // the request's place in the order of writes
        // Answers came while it waited: the PBX was answering (late), and owes it its answer. One given up
        // by a PBX that fell silent may never be answered, and is not waited for.
        bool owedByLatePbx = false;
    };
    // With m_answerMutex held: the order of the writes, the place of the one awaited, and the last commands
    // written (requests that are no read of an object), after which a read's answer may be out of date.
    struct Command {
        std::vector<std::uint8_t> request;
        std::uint64_t written = 0;
    };
    std::uint64_t m_writes = 0;
    std::uint64_t m_awaitingWritten = 0;
    std::deque<Command> m_commands;  // the last kMaxOverdue, oldest first
    // The answers delivered so far, and their count when the one awaited began to wait.
    std::uint64_t m_answers = 0;
    std::uint64_t m_answersBeforeAwaiting = 0;
    // With m_answerMutex held: whether a command written after the read may have changed what it reads.
    bool ChangedSince(const Overdue& read) const;
    // With m_answerMutex held: takes the answer still owed to a read given up that asks the same as this
    // one, with nothing written since that may change it; true when there was one: the record is then
    // awaited at once, without being written again (the PBX would owe one answer more each time).
    bool AwaitOwedRead(const std::shared_ptr<PbxRequestRecord>& record);
    std::deque<Overdue> m_overdue;  // requests given up, oldest first (m_answerMutex)
};
