#include "pbxsendqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A PBX frame: the header goes in front of the payload already built, so g++ 12 with optimisation sees no
// copy into a 4-byte buffer (its -Warray-bounds false positive).
Bytes Frame(std::uint8_t code, Bytes payload)
{
    const auto length = static_cast<std::uint8_t>(payload.size());
    const std::uint8_t header[] = {0x16, 0x16, code, length};
    payload.insert(payload.begin(), std::begin(header), std::end(header));
    return payload;
}

constexpr std::chrono::milliseconds kWait{5000};
constexpr int kTimeoutMs = 5000;
const Bytes kRequest = {0x16, 0x16, 0x22, 0x02, 0x01, 0x05};
const Bytes kAnswer = {0x16, 0x16, 0x22, 0x04, 0x01, 0x05, 0x02, 0x00};

// A writer that notes the thread of each write and, when told, has the answer arrive while the write is
// still under way (a PBX faster than the return from the write).
class AnsweringWriter : public PbxFrameWriter {
public:
    AnsweringWriter(bool fromAnyThread, bool answerDuringWrite)
        : m_fromAnyThread(fromAnyThread), m_answerDuringWrite(answerDuringWrite)
    {
    }
    void SetQueue(CPbxSendQueue* queue) { m_queue = queue; }
    void AnswerDuringWrite(bool during) { m_answerDuringWrite = during; }

    EngineErrorCode WriteFrame(std::span<const std::uint8_t>) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_writers.push_back(std::this_thread::get_id());
        }
        if (m_answerDuringWrite)
            m_queue->DeliverAnswer(kAnswer);
        return kNoError;
    }
    bool WritesFromAnyThread() const override { return m_fromAnyThread; }
    void AwaitsAnswer() override { ++m_awaits; }
    // How many requests came to await their answers so far.
    int Awaits() const { return m_awaits; }

    // The writing thread of each write so far (the send thread's writes come from another thread).
    std::vector<std::thread::id> Writers()
    {
        std::lock_guard lock(m_mutex);
        return m_writers;
    }

private:
    std::atomic<int> m_awaits{0};
    std::mutex m_mutex;
    std::vector<std::thread::id> m_writers;
    bool m_fromAnyThread;
    std::atomic<bool> m_answerDuringWrite;
    CPbxSendQueue* m_queue = nullptr;
};

struct QueueCase {
    bool fromAnyThread;
    bool answerDuringWrite;
};

class PbxSendQueueTest : public testing::TestWithParam<QueueCase> {};

// Two requests one after the other: each finishes with its answer (none waits for its time-out), and a
// writer that allows it is written by its caller once the send thread runs.
TEST_P(PbxSendQueueTest, EachRequestFinishesWithItsAnswer)
{
    const QueueCase c = GetParam();
    AnsweringWriter writer(c.fromAnyThread, c.answerDuringWrite);
    CPbxSendQueue queue(writer);
    writer.SetQueue(&queue);
    for (int request = 0; request < 3; ++request) {
        auto answered = std::make_shared<Event>(Event::Reset::Manual);
        std::shared_ptr<PbxRequestRecord> record;
        ASSERT_EQ(queue.Enqueue(kRequest.data(), kRequest.size(), answered, &record, true, kTimeoutMs), kNoError);
        if (!c.answerDuringWrite) {
            // The answer comes from the receive side once the request is out.
            while (writer.Writers().size() < static_cast<std::size_t>(request + 1) || !queue.TakesAnswers())
                std::this_thread::yield();
            queue.DeliverAnswer(kAnswer);
        }
        ASSERT_TRUE(answered->Wait(kWait));
        EXPECT_EQ(record->status, kNoError);
        EXPECT_EQ(record->answer, kAnswer);
    }
    queue.Stop();
    const std::vector<std::thread::id> writers = writer.Writers();
    ASSERT_EQ(writers.size(), 3u);
    EXPECT_NE(writers[0], std::this_thread::get_id());  // the first request starts the send thread
    EXPECT_EQ(writers[2] == std::this_thread::get_id(), c.fromAnyThread);
}

// Requests written by their callers, the send thread only watching their times: one that gets no answer
// still ends with the channel's time-out at its own time, whether it ends before the time the thread
// sleeps until (after an answered request with a long time) or after it.
TEST_P(PbxSendQueueTest, AnUnansweredRequestTimesOutAfterAnAnsweredOne)
{
    const QueueCase c = GetParam();
    AnsweringWriter writer(c.fromAnyThread, false);
    CPbxSendQueue queue(writer);
    writer.SetQueue(&queue);
    const auto exchange = [&](int timeoutMs, bool answer) {
        auto answered = std::make_shared<Event>(Event::Reset::Manual);
        std::shared_ptr<PbxRequestRecord> record;
        const int awaits = writer.Awaits();
        EXPECT_EQ(queue.Enqueue(kRequest.data(), kRequest.size(), answered, &record, true, timeoutMs), kNoError);
        if (answer) {
            // Written, or waiting for the answer the same read given up before is owed.
            while (writer.Awaits() == awaits)
                std::this_thread::yield();
            queue.DeliverAnswer(kAnswer);
        }
        EXPECT_TRUE(answered->Wait(kWait));
        return record ? record->status : kResourceNotOpen;
    };
    EXPECT_EQ(exchange(60000, true), kNoError);
    EXPECT_EQ(exchange(50, false), kChannelTimeout);  // ends long before the first request's time
    EXPECT_EQ(exchange(200, true), kNoError);
    EXPECT_EQ(exchange(300, false), kChannelTimeout);  // ends after the time of the one before
    queue.Stop();
}

// A request whose time ran out is answered late, while another request waits: the late answer goes to the
// waiting request only when it names that request's object (a read of the same object); else it is
// dropped and the waiting request takes its own answer. An answer that names no request given up goes to
// the waiting one as before.
TEST(PbxSendQueueLateAnswers, ALateAnswerGoesToTheRequestItNamesOrIsDropped)
{
    const auto wakeUpRead = [&](std::uint8_t extension) { return Frame(0x29, {extension}); };
    const auto wakeUp = [&](std::uint8_t extension, std::uint8_t minute) {
        return Frame(0x29, {extension, 2, 6, minute, 0, 0});
    };
    const auto wakeUpSet = [&](std::uint8_t extension) { return Frame(0x27, {extension, 2, 6, 20, 0}); };
    const Bytes refused = Frame(0x20, {0x27, 1, 0});
    constexpr int kGivenUpMs = 20;

    for (const bool fromAnyThread : {false, true}) {
        SCOPED_TRACE(fromAnyThread);
        AnsweringWriter writer(fromAnyThread, false);
        CPbxSendQueue queue(writer);
        writer.SetQueue(&queue);
        // Sends the request; delivers the answers once it is out; its status and the answer it took.
        const auto exchange = [&](const Bytes& request, int timeoutMs, const std::vector<Bytes>& answers) {
            auto answered = std::make_shared<Event>(Event::Reset::Manual);
            std::shared_ptr<PbxRequestRecord> record;
            const int awaits = writer.Awaits();
            EXPECT_EQ(queue.Enqueue(request.data(), request.size(), answered, &record, true, timeoutMs), kNoError);
            while (!answers.empty() && writer.Awaits() == awaits)
                std::this_thread::yield();
            for (const Bytes& answer : answers)
                queue.DeliverAnswer(answer);
            EXPECT_TRUE(answered->Wait(kWait));
            return std::make_pair(record->status, record->answer);
        };
        // Room 102's read given up; its answer comes while room 101's read waits, before 101's own.
        EXPECT_EQ(exchange(wakeUpRead(2), kGivenUpMs, {}).first, kChannelTimeout);
        EXPECT_EQ(exchange(wakeUpRead(1), kTimeoutMs, {wakeUp(2, 20), wakeUp(1, 30)}),
                  std::make_pair(kNoError, wakeUp(1, 30)));
        // A setting given up: an acknowledgement names only its command, so it is the waiting setting's (a
        // PBX that was silent acknowledges nothing it did not hear; dropping it would fail every later one).
        EXPECT_EQ(exchange(wakeUpSet(1), kGivenUpMs, {}).first, kChannelTimeout);
        EXPECT_EQ(exchange(wakeUpSet(2), kTimeoutMs, {refused}), std::make_pair(kNoError, refused));
        // Nor does a read given up take the answers of later reads of other objects.
        EXPECT_EQ(exchange(wakeUpRead(4), kGivenUpMs, {}).first, kChannelTimeout);
        EXPECT_EQ(exchange(wakeUpRead(5), kTimeoutMs, {wakeUp(5, 10)}), std::make_pair(kNoError, wakeUp(5, 10)));
        // A read of the same object takes the late answer of the read given up: the PBX holds the same.
        EXPECT_EQ(exchange(wakeUpRead(1), kGivenUpMs, {}).first, kChannelTimeout);
        EXPECT_EQ(exchange(wakeUpRead(1), kTimeoutMs, {wakeUp(1, 40)}), std::make_pair(kNoError, wakeUp(1, 40)));
        // An answer that names no request given up is the waiting one's, for its caller to judge.
        const Bytes otherCode = Frame(0x20, {1, 2, 3, 4, 5, 6});
        EXPECT_EQ(exchange(wakeUpRead(3), kTimeoutMs, {otherCode}), std::make_pair(kNoError, otherCode));
        queue.Stop();
    }
}

// A read given up, then the same read again, which a quick PBX answers while its frame is still being
// written: the answer is the new read's, not the late one of the read given up (that would leave the new
// read to time out, and a PBX back from silence would stay failed).
TEST(PbxSendQueueLateAnswers, AnAnswerThatComesWhileTheSameReadIsWrittenIsItsOwn)
{
    for (const bool fromAnyThread : {false, true}) {
        SCOPED_TRACE(fromAnyThread);
        AnsweringWriter writer(fromAnyThread, false);
        CPbxSendQueue queue(writer);
        writer.SetQueue(&queue);
        const auto send = [&](int timeoutMs) {
            auto answered = std::make_shared<Event>(Event::Reset::Manual);
            std::shared_ptr<PbxRequestRecord> record;
            EXPECT_EQ(queue.Enqueue(kRequest.data(), kRequest.size(), answered, &record, true, timeoutMs), kNoError);
            EXPECT_TRUE(answered->Wait(kWait));
            return std::make_pair(record->status, record->answer);
        };
        EXPECT_EQ(send(20).first, kChannelTimeout);
        writer.AnswerDuringWrite(true);
        EXPECT_EQ(send(kTimeoutMs), std::make_pair(kNoError, kAnswer));
        queue.Stop();
    }
}

// Two desks and a PBX later than the engine waits: the answers a read takes. Each case is a run of
// exchanges on one queue; a request given up (kGivenUpMs) times out before its answer comes.
TEST(PbxSendQueueLateAnswers, AReadTakesAnAnswerOfItsObjectThatIsNotOutOfDate)
{
    const auto read = [&](std::uint8_t extension) { return Frame(0x29, {extension}); };
    const auto held = [&](std::uint8_t extension, std::uint8_t minute) {
        return Frame(0x29, {extension, 2, 6, minute, 0, 0});
    };
    const auto set = [&](std::uint8_t extension, std::uint8_t minute) { return Frame(0x27, {extension, 2, 6, minute, 0}); };
    const Bytes acknowledged = Frame(0x20, {0x27, 0, 0});
    constexpr int kGivenUpMs = 20;
    constexpr int kShortMs = 300;  // a request that is to time out though answers come meanwhile
    struct Step {
        Bytes request;
        int timeoutMs;
        std::vector<Bytes> answers;  // delivered once the request is out
        EngineErrorCode status;
        Bytes answer;        // the one it takes
        bool written = true;  // false: it waits for the answer a read given up is owed
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"another room's late read answer, its read forgotten, does not fail this room's read",
         {{read(1), kTimeoutMs, {held(2, 20), held(1, 30)}, kNoError, held(1, 30)}}},
        {"a PBX that answers late, a read given up before a setting of its room: its answer is out of date for "
         "the next read",
         {{read(1), kShortMs, {held(9, 1)}, kChannelTimeout, {}},
          {set(1, 45), kGivenUpMs, {}, kChannelTimeout, {}},
          {read(1), kTimeoutMs, {held(1, 20), acknowledged, held(1, 45)}, kNoError, held(1, 45)}}},
        {"a PBX that answers late, a read given up with no setting of its room since: the next read of the "
         "room is not written again, it takes the answer owed",
         {{read(2), kGivenUpMs, {}, kChannelTimeout, {}},
          {read(1), kShortMs, {held(2, 10)}, kChannelTimeout, {}},
          {set(3, 10), kGivenUpMs, {}, kChannelTimeout, {}},
          {read(1), kTimeoutMs, {held(1, 20)}, kNoError, held(1, 20), false},
          {read(1), kTimeoutMs, {acknowledged, held(1, 25)}, kNoError, held(1, 25)}}},
        {"a PBX that never heard the reads given up: the answer of a later one clears what they were owed",
         {{read(1), kGivenUpMs, {}, kChannelTimeout, {}},
          {set(2, 10), kGivenUpMs, {}, kChannelTimeout, {}},
          {read(3), kTimeoutMs, {held(3, 5)}, kNoError, held(3, 5)},
          {read(1), kTimeoutMs, {held(1, 20)}, kNoError, held(1, 20)}}},
        {"a read that times out takes no other room's answer",
         {{read(1), kShortMs, {held(2, 20)}, kChannelTimeout, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnsweringWriter writer(false, false);
        CPbxSendQueue queue(writer);
        writer.SetQueue(&queue);
        for (const Step& step : c.steps) {
            auto answered = std::make_shared<Event>(Event::Reset::Manual);
            std::shared_ptr<PbxRequestRecord> record;
            const std::size_t writes = writer.Writers().size();
            const int awaits = writer.Awaits();
            ASSERT_EQ(queue.Enqueue(step.request.data(), step.request.size(), answered, &record, true, step.timeoutMs),
                      kNoError);
            while (!step.answers.empty() && writer.Awaits() == awaits)
                std::this_thread::yield();
            for (const Bytes& answer : step.answers)
                queue.DeliverAnswer(answer);
            ASSERT_TRUE(answered->Wait(kWait));
            EXPECT_EQ(writer.Writers().size() - writes, step.written ? 1U : 0U);
            EXPECT_EQ(record->status, step.status);
            EXPECT_EQ(record->answer, step.answer);
        }
        queue.Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, PbxSendQueueTest,
                         testing::Values(QueueCase{false, false}, QueueCase{false, true}, QueueCase{true, false},
                                         QueueCase{true, true}));

}  // namespace

// A read given up while the PBX answered late is asked again and waits for that answer without being written;
// a PBX on time again sends nothing meanwhile: the read after that is written anew, rather than waiting again
// for an answer that never comes (every later read of the object would time out unwritten).
TEST(PbxSendQueueLateAnswers, AReadWhoseOwedAnswerDidNotComeIsWrittenAnewTheNextTime)
{
    const auto wakeUpRead = [&](std::uint8_t extension) { return Frame(0x29, {extension}); };
    const auto wakeUp = [&](std::uint8_t extension) { return Frame(0x29, {extension, 1, 6, 30, 0, 0}); };
    constexpr int kGivenUpMs = 30;
    AnsweringWriter writer(false, false);
    CPbxSendQueue queue(writer);
    writer.SetQueue(&queue);
    const auto exchange = [&](const Bytes& request, int timeoutMs, const std::vector<Bytes>& answers) {
        auto answered = std::make_shared<Event>(Event::Reset::Manual);
        std::shared_ptr<PbxRequestRecord> record;
        const int awaits = writer.Awaits();
        EXPECT_EQ(queue.Enqueue(request.data(), request.size(), answered, &record, true, timeoutMs), kNoError);
        while (writer.Awaits() == awaits)
            std::this_thread::yield();
        for (const Bytes& answer : answers)
            queue.DeliverAnswer(answer);
        EXPECT_TRUE(answered->Wait(kWait));
        return record->status;
    };
    // Given up while a late answer of another read came: the PBX answers late and owes this one.
    EXPECT_EQ(exchange(wakeUpRead(1), kGivenUpMs, {wakeUp(2)}), kChannelTimeout);
    EXPECT_EQ(writer.Writers().size(), 1u);
    // Asked again: it waits for the answer owed, unwritten, and none comes.
    EXPECT_EQ(exchange(wakeUpRead(1), kGivenUpMs, {}), kChannelTimeout);
    EXPECT_EQ(writer.Writers().size(), 1u);
    // The next ask is written, and takes its answer.
    EXPECT_EQ(exchange(wakeUpRead(1), kTimeoutMs, {wakeUp(1)}), kNoError);
    EXPECT_EQ(writer.Writers().size(), 2u);
    queue.Stop();
}
