#include "pbxsendqueue.h"

#include "pbxanswermatch.h"
#include "pbxcode.h"
#include "pbxframe.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace {

// A read of one object, whose answer names it: what the PBX holds for that object when it answers.
bool IsObjectRead(std::span<const std::uint8_t> frame)
{
    if (frame.size() <= kPbxCodeOffset)
        return false;
    const std::uint8_t code = frame[kPbxCodeOffset];
    return code == PbxCode::kProgrammingRead || code == PbxCode::kStatusRead || code == PbxCode::kWakeUpRead;
}

// Whether a command may change what a read of one object tells: a wake-up setting the wake-up of its
// extension, a programming write the programming of its object; any other command may change anything.
bool MayChange(std::span<const std::uint8_t> command, std::span<const std::uint8_t> read)
{
    if (command.size() <= kPbxPayloadOffset || read.size() <= kPbxPayloadOffset)
        return true;
    const std::uint8_t commandCode = command[kPbxCodeOffset];
    const std::uint8_t readCode = read[kPbxCodeOffset];
    const auto sameObject = [&](std::size_t bytes) {
        return command.size() >= kPbxPayloadOffset + bytes && read.size() >= kPbxPayloadOffset + bytes &&
               std::equal(read.begin() + kPbxPayloadOffset, read.begin() + kPbxPayloadOffset + static_cast<std::ptrdiff_t>(bytes),
                          command.begin() + kPbxPayloadOffset);
    };
    if (commandCode == PbxCode::kWakeUpWrite)
        return readCode != PbxCode::kWakeUpRead || sameObject(1);
    if (commandCode == PbxCode::kProgrammingWrite)
        return readCode == PbxCode::kStatusRead || (readCode == PbxCode::kProgrammingRead && sameObject(2));
    return true;
}

}  // namespace

CPbxSendQueue::CPbxSendQueue(PbxFrameWriter& writer) : m_writer(writer) {}

CPbxSendQueue::~CPbxSendQueue()
{
    Stop();
}

EngineErrorCode CPbxSendQueue::Enqueue(const std::uint8_t* bytes, std::size_t length,
                                       std::shared_ptr<Event> answerEvent,
                                       std::shared_ptr<PbxRequestRecord>* record, bool answerExpected,
                                       int timeoutMs)
{
    if (!bytes || length == 0 || length > kMaxRequestSize)
        return kRequestBufferNotAllocated;
    std::unique_lock lock(m_mutex);
    if (m_stopping)
        return kResourceNotOpen;
    if ((m_write - m_read + kPositions) % kPositions > kMaxWaiting)
        return kSendQueueFull;
    std::shared_ptr<PbxRequestRecord> queued;
    try {
        queued = std::make_shared<PbxRequestRecord>();
        queued->data.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return kRequestRecordNotAllocated;
    }
    queued->answerEvent = std::move(answerEvent);
    queued->answerExpected = answerExpected;
    queued->timeoutMs = std::max(timeoutMs, 0);
    // With nothing ahead of it and a writer that allows it, the caller writes the request itself: the
    // send thread is not woken first, it only waits for the answer's time-out afterwards.
    const bool writeHere =
        m_writer.WritesFromAnyThread() && m_thread.joinable() && !m_inHand && m_read == m_write;
    m_records[static_cast<std::size_t>(m_write)] = queued;
    if (record)
        *record = queued;
    m_write = (m_write + 1) % kPositions;

    if (writeHere) {
        m_inHand = true;
        lock.unlock();
        m_writer.RequestUnderWay();
        WriteInCaller(queued);
        return kNoError;
    }
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread(&CPbxSendQueue::Run, this);
        } catch (const std::system_error&) {
            return kSendThreadNotStarted;
        }
        m_takesAnswers = true;
    }
    m_queued.Set();
    return kNoError;
}

void CPbxSendQueue::WriteInCaller(const std::shared_ptr<PbxRequestRecord>& record)
{
    std::optional<std::vector<std::uint8_t>> earlyAnswer;
    const EngineErrorCode status = Write(record, earlyAnswer);
    bool wake = true;
    if (status == kNoError && record->answerExpected && !earlyAnswer) {
        std::lock_guard lock(m_mutex);
        m_handedOver = record;
        m_handedOverDeadline = Clock::now() + std::chrono::milliseconds(record->timeoutMs);
        // A send thread that wakes by itself before this request's time is up takes the wait over then:
        // most answers come long before, so one wake-up serves many requests.
        wake = m_threadWakesBy > m_handedOverDeadline;
    } else {
        wake = Complete(record, status, std::move(earlyAnswer));
    }
    if (wake)
        m_queued.Set();  // the send thread takes over the wait, or the requests queued meanwhile
}

bool CPbxSendQueue::RequestInProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_inHand || m_handedOver;
}

void CPbxSendQueue::Stop(const std::function<void()>& wake)
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        thread = std::move(m_thread);
    }
    m_stop.Set();
    if (wake)
        wake();
    if (thread.joinable())
        thread.join();
    {
        std::lock_guard lock(m_answerMutex);
        m_awaiting.reset();
        m_overdue.clear();  // the answers of a channel closed never come
    }
    std::lock_guard lock(m_mutex);
    for (; m_read != m_write; m_read = (m_read + 1) % kPositions)
        Finish(*m_records[static_cast<std::size_t>(m_read)], kResourceNotOpen, {});
    m_inHand = false;
    m_handedOver.reset();
    m_threadWakesBy = Clock::time_point::max();
    m_takesAnswers = false;
    m_stop.ResetSignal();
    m_stopping = false;
}

void CPbxSendQueue::DeliverAnswer(std::span<const std::uint8_t> answer)
{
    // The receive side finishes the awaited request itself and frees its place, so that its caller goes
    // on (and may write the next request) without waiting for the send thread to be scheduled first. An
    // answer that comes while its request is still being written is kept for the writer.
    std::shared_ptr<PbxRequestRecord> record;
    {
        std::lock_guard lock(m_answerMutex);
        ++m_answers;
        if (AnswersOverdue(answer))
            return;  // its request was given up: it is nobody else's
        record = std::move(m_awaiting);
        m_awaiting.reset();
        if (!record)
            m_earlyAnswer.emplace(answer.begin(), answer.end());
    }
    if (!record)
        return;  // kept for the writer, which looks for it once its write is done
    const bool queuedBehind = Release(record);
    Finish(*record, kNoError, std::vector<std::uint8_t>(answer.begin(), answer.end()));
    // The send thread, still waiting for this answer, is woken only when a request waits for it; else it
    // sleeps on until a request comes (m_queued) or the answer's time would have been up.
    if (queuedBehind)
        m_answered.Set();
}

bool CPbxSendQueue::TakeAwaiting(const std::shared_ptr<PbxRequestRecord>& record, bool overdue)
{
    std::lock_guard lock(m_answerMutex);
    if (m_awaiting != record)
        return false;
    m_awaiting.reset();
    if (overdue) {
        if (m_overdue.size() >= kMaxOverdue)
            m_overdue.pop_front();
        m_overdue.push_back(
            {record->data, Clock::now() + kOverdueTime, m_awaitingWritten, m_answers > m_answersBeforeAwaiting});
    }
    return true;
}

bool CPbxSendQueue::AnswersOverdue(std::span<const std::uint8_t> answer)
{
    const Clock::time_point now = Clock::now();
    while (!m_overdue.empty() && m_overdue.front().forgotten <= now)
        m_overdue.pop_front();
    // An answer that fits the waiting request is its own: a read of the same object (the PBX holds for it
    // what the answer says), or an acknowledgement of its command. A PBX that fell silent never answers
    // what it did not hear, so taking such an answer for a request given up would starve every later
    // request of the same kind.
    // So is one that comes while the request is still being written: a quick PBX answers before the
    // writer has marked it awaited.
    // The PBX answers in order: of the requests given up that the answer names, the oldest is its own.
    const auto overdue = std::find_if(m_overdue.begin(), m_overdue.end(), [&](const Overdue& given) {
        return FitOfAnswer(given.request, answer) != PbxAnswerFit::kNone;
    });
    for (const auto* waiting : {&m_awaiting, &m_writing}) {
        if (!*waiting || FitOfAnswer((*waiting)->data, answer) == PbxAnswerFit::kNone)
            continue;
        // Unless it answers a read given up before a command went to the PBX: the object may hold
        // another record since, which the waiting read is to tell.
        if (overdue != m_overdue.end() && overdue->owedByLatePbx && IsObjectRead(overdue->request) &&
            ChangedSince(*overdue)) {
            m_overdue.erase(overdue);
            return true;
        }
        // An answer that is the waiting request's alone: the PBX, which answers in order, owes nothing
        // to the requests given up before it (it answered them, or never heard them).
        if (overdue == m_overdue.end()) {
            const std::uint64_t written = waiting == &m_awaiting ? m_awaitingWritten : m_writes;
            std::erase_if(m_overdue, [written](const Overdue& given) { return given.written < written; });
        }
        return false;
    }
    if (overdue != m_overdue.end()) {
        m_overdue.erase(overdue);
        return true;
    }
    // A read's answer for another object: a late one whose request is forgotten, never the waiting read's.
    // Taking it would fail that read, and its own answer, when it comes, would fail the next.
    const std::shared_ptr<PbxRequestRecord>& waiting = m_awaiting ? m_awaiting : m_writing;
    return waiting && IsObjectRead(waiting->data) && answer.size() > kPbxCodeOffset &&
           answer[kPbxCodeOffset] == waiting->data[kPbxCodeOffset];
}

bool CPbxSendQueue::ChangedSince(const Overdue& read) const
{
    // Commands that may have come after the read were forgotten: it may have changed.
    if (m_commands.size() >= kMaxOverdue && m_commands.front().written > read.written)
        return true;
    return std::any_of(m_commands.begin(), m_commands.end(), [&](const Command& command) {
        return command.written > read.written && MayChange(command.request, read.request);
    });
}

bool CPbxSendQueue::AwaitOwedRead(const std::shared_ptr<PbxRequestRecord>& record)
{
    if (!IsObjectRead(record->data))
        return false;
    const Clock::time_point now = Clock::now();
    while (!m_overdue.empty() && m_overdue.front().forgotten <= now)
        m_overdue.pop_front();
    const auto owed = std::find_if(m_overdue.begin(), m_overdue.end(), [&](const Overdue& given) {
        return given.request == record->data && given.owedByLatePbx && !ChangedSince(given);
    });
    if (owed == m_overdue.end())
        return false;
    m_awaitingWritten = owed->written;
    // Owed again, should its time run out, only when the PBX answers (late) meanwhile: one that is on time
    // again answered it already or never will, and the next ask is written anew.
    m_answersBeforeAwaiting = m_answers;
    m_overdue.erase(owed);
    m_earlyAnswer.reset();
    m_awaiting = record;
    return true;
}

bool CPbxSendQueue::Release(const std::shared_ptr<PbxRequestRecord>& record)
{
    std::lock_guard lock(m_mutex);
    // Stop may have finished and passed every record already.
    if (m_read != m_write && m_records[static_cast<std::size_t>(m_read)] == record) {
        m_read = (m_read + 1) % kPositions;
        m_inHand = false;
    }
    return m_read != m_write;
}

void CPbxSendQueue::Finish(PbxRequestRecord& record, EngineErrorCode status, std::vector<std::uint8_t> answer)
{
    if (record.finished.exchange(true))
        return;  // finished already: the first outcome stands
    record.status = status;
    record.answer = std::move(answer);
    if (record.answerEvent)
        record.answerEvent->Set();
}

EngineErrorCode CPbxSendQueue::Write(const std::shared_ptr<PbxRequestRecord>& record,
                                     std::optional<std::vector<std::uint8_t>>& earlyAnswer)
{
    m_writer.WaitForQuietLine();
    std::uint64_t written = 0;
    // An answer that came before this write belongs to an earlier request.
    {
        std::lock_guard lock(m_answerMutex);
        m_earlyAnswer.reset();
        if (record->answerExpected && AwaitOwedRead(record)) {
            m_writer.AwaitsAnswer();
            return kNoError;
        }
        m_writing = record;
        written = ++m_writes;
        if (!IsObjectRead(record->data)) {
            if (m_commands.size() >= kMaxOverdue)
                m_commands.pop_front();
            m_commands.push_back({record->data, written});
        }
    }
    const EngineErrorCode status = m_writer.WriteFrame(record->data);
    std::lock_guard lock(m_answerMutex);
    m_writing.reset();
    if (status != kNoError || !record->answerExpected)
        return status;
    if (m_earlyAnswer) {
        earlyAnswer.swap(m_earlyAnswer);
    } else {
        m_awaiting = record;  // from now on the receive side finishes it
        m_awaitingWritten = written;
        m_answersBeforeAwaiting = m_answers;
        m_writer.AwaitsAnswer();
    }
    return status;
}

bool CPbxSendQueue::Complete(const std::shared_ptr<PbxRequestRecord>& record, EngineErrorCode status,
                             std::optional<std::vector<std::uint8_t>> answer)
{
    const bool queuedBehind = Release(record);
    Finish(*record, answer ? kNoError : status, answer ? std::move(*answer) : std::vector<std::uint8_t>{});
    return queuedBehind;
}

std::chrono::milliseconds CPbxSendQueue::WaitTime(Clock::time_point until)
{
    return std::chrono::ceil<std::chrono::milliseconds>(std::max(Clock::duration::zero(), until - Clock::now()));
}

void CPbxSendQueue::Run()
{
    // The time of the last request waited for: the thread sleeps until then even once its answer came, so
    // that the requests written by their callers meanwhile, whose times end later, need not wake it.
    std::optional<Clock::time_point> watchUntil;
    for (;;) {
        std::shared_ptr<PbxRequestRecord> record;
        bool written = false;
        Clock::time_point deadline;
        {
            std::lock_guard lock(m_mutex);
            if (m_handedOver) {
                record = std::move(m_handedOver);
                m_handedOver.reset();
                deadline = m_handedOverDeadline;
                m_threadWakesBy = deadline;
                written = true;
            } else if (m_read != m_write && !m_inHand) {
                record = m_records[static_cast<std::size_t>(m_read)];
                m_inHand = true;
                m_threadWakesBy = Clock::time_point::min();  // busy: it looks at the queue before it sleeps
            } else {
                if (watchUntil && *watchUntil <= Clock::now())
                    watchUntil.reset();
                m_threadWakesBy = watchUntil ? *watchUntil : Clock::time_point::max();
            }
        }
        if (!record) {
            Event* const events[] = {&m_stop, &m_queued};
            const int woken = watchUntil ? Event::WaitAny(events, WaitTime(*watchUntil)) : Event::WaitAny(events);
            if (woken == 0)
                return;
            continue;
        }
        if (!written) {
            if (m_stop.IsSignalled())
                return;
            if (record->callerGone) {
                Complete(record, kServerTimeout, std::nullopt);
                continue;
            }
            m_writer.RequestUnderWay();
            std::optional<std::vector<std::uint8_t>> earlyAnswer;
            const EngineErrorCode status = Write(record, earlyAnswer);
            if (status != kNoError || !record->answerExpected || earlyAnswer) {
                Complete(record, status, std::move(earlyAnswer));
                continue;
            }
            deadline = Clock::now() + std::chrono::milliseconds(record->timeoutMs);
            std::lock_guard lock(m_mutex);
            m_threadWakesBy = deadline;
        }
        watchUntil = deadline;
        // Waits until the answer has finished the record, or its time is up. A request queued meanwhile
        // wakes the thread too: it goes on to that request once this one is finished, as the receive side
        // may have finished it without waking the thread.
        bool timedOut = false;
        while (!record->finished && !timedOut) {
            Event* const events[] = {&m_stop, &m_answered, &m_queued};
            const int woken = Event::WaitAny(events, WaitTime(deadline));
            if (woken == 0 && TakeAwaiting(record))
                return;  // Stop finishes the record still at the read position
            timedOut = woken == Event::kTimedOut;
        }
        if (TakeAwaiting(record, true))  // no answer took it: the time is up
            Complete(record, kChannelTimeout, std::nullopt);
    }
}
