/*
 * Tests CSerialChannel against a pseudo-terminal whose other end plays the PBX, reached as COM7
 * through the SerialPorts registry key. The fixture opens the channel with tag 2 and sets it up
 * with 9600, 8, 0, 0, so every test starts with a running channel. Bytes written to the
 * pseudo-terminal come back as frames in slots announced to the RecordingTarget, while requests
 * sent through the channel are read back from the pseudo-terminal. The tests cover frame assembly
 * and its inter-byte time-out, pairing of requests with answers, time-outs, failed opens and
 * writes, and closing and reopening under concurrent sends, with the traffic log checked line by
 * line.
 */
#include "serialchannel.h"

#include "channeltesting.h"
#include "pseudoterminal.h"
#include "registrykey.h"
#include "tempsuite.h"
#include "trafficlog.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The channel returns this as the lParam of each post and names itself SERIAL plus the tag in the
// log, hence SERIAL2.
constexpr std::int64_t kTag = 2;
const QString kCom7 = QStringLiteral("\\\\.\\COM7");

// QByteArray copies the given number of bytes, so the vector may go away after the call.
QByteArray ToBytes(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A serial channel on COM7, a pseudo-terminal whose other end plays the PBX.
class SerialChannelTest : public ::testing::Test {
protected:
    // The registry mapping must exist before Open resolves COM7, and the log must be open before
    // the channel that writes to it is built.
    void SetUp() override
    {
        pbx = PseudoTerminal::Open();
        ASSERT_TRUE(pbx);
        ASSERT_TRUE(RegistryKey(QStringLiteral("SerialPorts")).WriteString(QStringLiteral("COM7"), pbx->SlavePath()));
        ASSERT_TRUE(log.Open(logFolder.Path()));
        channel = std::make_unique<CSerialChannel>(&log);
        ASSERT_EQ(channel->Open(kCom7, &target, 0, kTag, 512, 512), kNoError);
        ASSERT_EQ(channel->Setup(9600, 8, 0, 0), kNoError);
    }

    // ASSERT_TRUE here only returns from this helper; the calling test carries on after a failed
    // write.
    void Write(const Bytes& bytes) { ASSERT_TRUE(pbx->Write(ToBytes(bytes))); }

    // The next `size` bytes the channel writes to the PBX.
    Bytes ReadFromChannel(std::size_t size)
    {
        QByteArray bytes;
        // One read may return fewer bytes than asked for, so reads go on until the whole size has
        // arrived.
        while (static_cast<std::size_t>(bytes.size()) < size) {
            const QByteArray part = pbx->Read(5000, static_cast<int>(size - static_cast<std::size_t>(bytes.size())));
            // Silence ends the loop early; the shorter result then fails the caller's comparison
            // instead of hanging.
            if (part.isEmpty())
                break;
            bytes += part;
        }
        return Bytes(bytes.begin(), bytes.end());
    }

    std::shared_ptr<PbxRequestRecord> Request(const Bytes& frame, int timeoutMs = kLongMs)
    {
        return SendRequest(*channel, frame, timeoutMs);
    }
    static bool Finished(const std::shared_ptr<PbxRequestRecord>& record) { return RequestFinished(record); }
    Bytes SlotBytes(int slot) const { return FrameSlotBytes(*channel, slot); }

    TempSuite suite;
    LogFolder logFolder;
    CTrafficLog log;
    std::unique_ptr<PseudoTerminal> pbx;
    RecordingTarget target;
    // Declared last, so it is destroyed first, before the target, pseudo-terminal and log it holds
    // pointers to or talks to.
    std::unique_ptr<CSerialChannel> channel;
};

TEST_F(SerialChannelTest, OpensAt9600EightNoneOne)
{
    EXPECT_TRUE(channel->IsOpen());
    EXPECT_EQ(channel->Kind(), CPbxChannel::kSerialKind);
    EXPECT_EQ(channel->Port().QueryBaudRate(), 9600);
    EXPECT_EQ(channel->Port().QueryDataBits(), 8);
    EXPECT_EQ(channel->Port().QueryParity(), 0);
    EXPECT_EQ(channel->Port().QueryStopBits(), 0);
    EXPECT_EQ(channel->Port().QueryFlowControl(), 0);
    EXPECT_EQ(channel->SetRemoteAddress("127.0.0.1", 61), 0u);
    // Opening writes exactly one log line; its "SERIAL2" is SERIAL followed by the tag.
    EXPECT_EQ(logFolder.Lines(), QStringList{"SERIAL:\tSERIAL2 OPEN \\\\.\\COM7\tSUCCESS\t0\r\n"});
}

TEST_F(SerialChannelTest, FourByteEventInOneBurstIsOneFrameInASlot)
{
    Write(Frame(60));
    ASSERT_TRUE(WaitFor([&] { return target.Count() == 1; }));
    EXPECT_EQ(target.At(0).message, CPbxChannelBase::DefaultMessage());
    // The low 16 bits give the slot, here 0.
    EXPECT_EQ(target.At(0).wParam, 0xFFFF0000u);
    EXPECT_EQ(target.At(0).lParam, kTag);
    EXPECT_EQ(SlotBytes(0), Frame(60));
    // After the status and 0 come the frame's bytes in hex: 16 16 3c 00 for Frame(60).
    EXPECT_EQ(logFolder.LinesWith(QStringLiteral("RECEIVE")),
              QStringList{"SERIAL:\tSERIAL2 RECEIVE PACKET\tSUCCESS\t0\t16\t16\t3c\t00\r\n"});
}

TEST_F(SerialChannelTest, LateSyncByteAfter60MsStillCompletesTheFrame)
{
    // Only the first sync byte comes before the silence; unlike the pause inside a frame in
    // PauseInsideAFrameDropsIt, this frame is still completed.
    Write({0x16});
    std::this_thread::sleep_for(60ms);  // the silence on the line
    Write({0x16, 0x3C, 0x00});
    ASSERT_TRUE(WaitFor([&] { return target.Count() == 1; }));
    EXPECT_EQ(SlotBytes(0), Frame(60));
}

TEST_F(SerialChannelTest, UnknownCodeResetsTheMachineAndGarbageIsSkipped)
{
    // Code 0x11 resets assembly; 3C 00 AA, then 16 77 and the trailing FF are skipped; the run 16
    // 16 16 still leads into 3C 01 05, giving Frame(60, {5}).
    Write({0x16, 0x16, 0x11, 0x3C, 0x00, 0xAA, 0x16, 0x77, 0x16, 0x16, 0x16, 0x3C, 0x01, 0x05, 0xFF});
    Write(Frame(61, {7}));
    ASSERT_TRUE(WaitFor([&] { return target.Count() == 2; }));
    EXPECT_EQ(SlotBytes(0), Frame(60, {5}));
    EXPECT_EQ(SlotBytes(1), Frame(61, {7}));
}

TEST_F(SerialChannelTest, BytesTenMsApartAreOneFrame)
{
    auto last = std::chrono::steady_clock::now();
    auto longestGap = std::chrono::steady_clock::duration::zero();
    // The bytes go out one per write, 10 ms apart, and the longest real gap between writes is
    // measured.
    for (const std::uint8_t byte : Frame(60, {1, 2, 3})) {
        Write({byte});
        const auto now = std::chrono::steady_clock::now();
        longestGap = std::max(longestGap, now - last);
        last = now;
        std::this_thread::sleep_for(10ms);
    }
    // A machine so busy that a 10 ms pause outlasted the 50 ms rule cannot show what this test is about.
    if (longestGap > 40ms) {
        GTEST_SKIP() << "a pause between the bytes took "
                     << std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count() << " ms";
    }
    ASSERT_TRUE(WaitFor([&] { return target.Count() == 1; }));
    EXPECT_EQ(SlotBytes(0), Frame(60, {1, 2, 3}));
}

TEST_F(SerialChannelTest, PauseInsideAFrameDropsIt)
{
    // The length byte 02 promises two payload bytes but only 01 arrives; the 05 after the pause is
    // skipped as garbage, so only Frame(61) is posted.
    Write({0x16, 0x16, 0x3C, 0x02, 0x01});
    // Any pause past the 50 ms rule drops the frame; a long one keeps a busy machine's late reader from
    // taking the two writes as one.
    std::this_thread::sleep_for(300ms);
    Write({0x05});
    Write(Frame(61));
    ASSERT_TRUE(WaitFor([&] { return target.Count() == 1; }));
    EXPECT_EQ(SlotBytes(0), Frame(61));
}

TEST_F(SerialChannelTest, AnswerFinishesTheRequestAndAnEventMeanwhileIsPosted)
{
    const Bytes request = Frame(0x22, {1, 4});
    const auto record = Request(request);
    EXPECT_EQ(ReadFromChannel(request.size()), request);

    Write(Frame(60, {1, 4, 7}));
    ASSERT_TRUE(WaitFor([&] { return target.Count() == 1; }));
    // A frame with another code is posted to a slot and leaves the waiting request unfinished.
    EXPECT_FALSE(record->answerEvent->IsSignalled());

    const Bytes answer = Frame(0x22, {1, 4, 2, 0});
    Write(answer);
    ASSERT_TRUE(Finished(record));
    EXPECT_EQ(record->status, kNoError);
    EXPECT_EQ(record->answer, answer);
    // The answer finishes the request without a post of its own, so the count stays at the one
    // event.
    EXPECT_EQ(target.Count(), 1u);
    EXPECT_EQ(SlotBytes(0), Frame(60, {1, 4, 7}));
    EXPECT_EQ(logFolder.LinesWith(QStringLiteral("SEND")),
              QStringList{"SERIAL:\tSERIAL2 SEND PACKET\tSUCCESS\t0\t16\t16\t22\t02\t01\t04\r\n"});
}

TEST_F(SerialChannelTest, AnswerThatNeverComesGives30AfterTheTimeOut)
{
    constexpr int kTimeoutMs = 200;
    const auto start = std::chrono::steady_clock::now();
    const auto record = Request(Frame(0x22, {1, 0}), kTimeoutMs);
    ASSERT_TRUE(Finished(record));
    // The record finishes no earlier than its 200 ms time-out, with kChannelTimeout as its status.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kTimeoutMs));
    EXPECT_EQ(record->status, kChannelTimeout);
}

TEST_F(SerialChannelTest, RequestWaitsForAFrameComingInButNotForOneCutShort)
{
    // The event's receiver sends at once, on the reading thread, and holds that thread until the request
    // is on the line: the channel must already know that the same read began another frame.
    const Bytes request = Frame(0x22, {1, 0});
    std::promise<std::pair<Bytes, std::chrono::steady_clock::time_point>> sent;
    target.OnPost([&] {
        if (channel->Send(request.data(), request.size(), nullptr, nullptr, false, 0) != kNoError)
            return sent.set_value({});
        Bytes bytes = ReadFromChannel(request.size());
        sent.set_value({std::move(bytes), std::chrono::steady_clock::now()});
    });

    // An event followed by the start of another that never ends, in one write.
    const auto start = std::chrono::steady_clock::now();
    Bytes bytes = Frame(60);
    const Bytes cut = {0x16, 0x16, 0x3C, 0x02, 0x01};
    bytes.insert(bytes.end(), cut.begin(), cut.end());
    Write(bytes);

    auto answer = sent.get_future();
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    const auto [onLine, at] = answer.get();
    EXPECT_EQ(onLine, request);
    // The request reached the line only after the inter-byte time-out had passed since the write,
    // so the send waited for the cut frame to be given up.
    EXPECT_GE(at - start, CPbxFrameAssembler::kInterByteTimeout);
    // The cut frame is never posted; only Frame(60) is.
    EXPECT_EQ(target.Count(), 1u);
}

TEST_F(SerialChannelTest, SlotsHoldTheLongestFrame)
{
    Bytes payload(255);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(255 - i);
    Write(Frame(60, payload));
    ASSERT_TRUE(WaitFor([&] { return target.Count() == 1; }));
    EXPECT_EQ(channel->GetFrameLength(0), 259u);
    EXPECT_EQ(SlotBytes(0), Frame(60, payload));
}

TEST_F(SerialChannelTest, HeldPortGives3AndMissingPortGives2)
{
    CSerialChannel second(&log);
    // COM7 is held by the fixture's channel; a Send on this channel, whose Open failed, returns
    // the same code.
    EXPECT_EQ(second.Open(kCom7, &target, 0, 4, 512, 512), kResourceAccessDenied);
    EXPECT_EQ(second.Send(Frame(60).data(), 4, nullptr, nullptr, false, 0), kResourceAccessDenied);

    // COM8 is mapped to a path that is never created, so Open finds no port, while COMx has no
    // port entry at all.
    ASSERT_TRUE(RegistryKey(QStringLiteral("SerialPorts")).WriteString(QStringLiteral("COM8"), suite.SuiteFolder() + "ttyNone"));
    CSerialChannel missing(&log);
    EXPECT_EQ(missing.Open(QStringLiteral("\\\\.\\COM8"), &target, 0, 3, 512, 512), kResourceNotAvailable);
    EXPECT_EQ(missing.Open(QStringLiteral("\\\\.\\COMx"), &target, 0, 3, 512, 512), kResourceNotAvailable);
    EXPECT_EQ(logFolder.LinesWith(QStringLiteral("FAIL")),
              (QStringList{"SERIAL:\tSERIAL4 OPEN \\\\.\\COM7\tFAIL\t3\r\n", "SERIAL:\tSERIAL3 OPEN \\\\.\\COM8\tFAIL\t2\r\n",
                           "SERIAL:\tSERIAL3 OPEN \\\\.\\COMx\tFAIL\t2\r\n"}));
    // Opening a channel that is already open is refused and leaves it open.
    EXPECT_EQ(channel->Open(kCom7, &target, 0, kTag, 512, 512), kResourceAlreadyOpen);
    EXPECT_TRUE(channel->IsOpen());
}

TEST_F(SerialChannelTest, FailedSendLogsFailAndItsCode)
{
    // Closing the PBX end makes the channel's write fail; the SEND log line then holds FAIL, a
    // code and the request's bytes.
    pbx.reset();  // the line hangs up
    const Bytes request = Frame(0x22, {1, 0});
    const auto record = Request(request);
    ASSERT_TRUE(Finished(record));
    EXPECT_EQ(record->status, kWriteFailed);
    EXPECT_EQ(logFolder.LinesWith(QStringLiteral("SEND")),
              QStringList{"SERIAL:\tSERIAL2 SEND PACKET\tFAIL\t19\t16\t16\t22\t02\t01\t00\r\n"});
}

TEST_F(SerialChannelTest, CloseStopsItsThreadsAndTheChannelOpensAgain)
{
    const Bytes request = Frame(0x22, {1, 0});
    const auto waiting = Request(request);
    EXPECT_EQ(ReadFromChannel(request.size()), request);
    EXPECT_EQ(channel->Close(), kNoError);
    EXPECT_FALSE(channel->IsOpen());
    // Closing finishes a request that is still waiting, signalling its event with kResourceNotOpen
    // rather than leaving it to time out.
    EXPECT_TRUE(waiting->answerEvent->IsSignalled());
    EXPECT_EQ(waiting->status, kResourceNotOpen);
    EXPECT_EQ(channel->Send(Frame(60).data(), 4, nullptr, nullptr, false, 0), kResourceNotOpen);
    // A second Close finds nothing open.
    EXPECT_EQ(channel->Close(), kResourceNotOpen);
    EXPECT_EQ(logFolder.Lines().last(), "SERIAL:\tSERIAL2 CLOSE\tSUCCESS\t0\r\n");

    ASSERT_EQ(channel->Open(kCom7, &target, 0, kTag, 512, 512), kNoError);
    Write(Frame(60));
    ASSERT_TRUE(WaitFor([&] { return target.Count() == 1; }));
}

TEST_F(SerialChannelTest, SendsFromOtherThreadsAreSafeAgainstCloseAndOpen)
{
    // Each of the 20 rounds reopens COM7 with the fixture's target and tag.
    SendWhileReopening(*channel, [&] { return channel->Open(kCom7, &target, 0, kTag, 512, 512); }, 20);
}

}  // namespace
