// The fault switches of the simulator and what an engine sees of each, over both kinds of line.
#include "simulatorlinktesting.h"

#include "calllogrecord.h"
#include "faultsettings.h"
#include "framebytes.h"
#include "pbxframe.h"
#include "pbxframebuilders.h"
#include "pbxinitialization.h"
#include "pbxobjecttype.h"
#include "pbxsystemconfiguration.h"

namespace {

// Same time limit and PBX index as the other suites; the clock read below is the probe each fault
// is judged by.
constexpr int kSeconds = 6;
constexpr int kPbx = 0;

// The clock read is the probe for each fault; its bytes are thrown away, since only the error code
// matters.
class SimulatorFaultTest : public SimulatorLinkTest {
protected:
    EngineErrorCode ReadClock()
    {
        PbxClockBytes clock{};
        return client->ReadClock(kPbx, clock, kSeconds);
    }
};

// With silence on, the request ends by the client's own timeout. Switching it off lets the very
// next read succeed, so the fault leaves nothing behind in the link.
TEST_P(SimulatorFaultTest, SilenceLeavesTheRequesterToItsTimeOut)
{
    Do("fault silence on");
    EXPECT_EQ(ReadClock(), kChannelTimeout);
    Do("fault silence off");
    EXPECT_EQ(ReadClock(), kNoError);
}

// 300 ms stays inside the bridge's default timeout; the default plus 500 ms falls outside it.
TEST_P(SimulatorFaultTest, LateAnswerWithinTheTimeIsTakenBeyondItIsNot)
{
    Do("fault delay 300");
    EXPECT_EQ(ReadClock(), kNoError);
    Do(QStringLiteral("fault delay %1").arg(EngineBridge::kDefaultTimeoutMs + 500));
    EXPECT_EQ(ReadClock(), kChannelTimeout);
    // The answer still comes, too late for its request. (A channel keeps it in its answer buffer, which
    // the next request clears, so only the tests' own peers show it.)
    if (GetParam() == LinkKind::kSerial || GetParam() == LinkKind::kLan) {
        // The peer still receives the late clock answer, all 10 bytes of it, within three seconds.
        EXPECT_EQ(peer->TakeAnswer(3000).size(), 10);
    }
}

// Every typed request is checked, so each decoder on the engine side must notice a code that does
// not match its request.
TEST_P(SimulatorFaultTest, WrongCodesAreRefusedAsUnacceptable)
{
    Do("fault wrong-code on");
    EXPECT_EQ(ReadClock(), kAnswerNotAcceptable);
    PbxStatusBytes status{};
    EXPECT_EQ(client->ReadStatus(kPbx, kObjectExtension, 0, status, kSeconds), kAnswerNotAcceptable);
    PbxInitialization initialization;
    EXPECT_EQ(client->ReadInitialization(kPbx, initialization, kSeconds), kAnswerNotAcceptable);
    CallLogRecord record;
    EXPECT_EQ(client->ReadCallLogRecord(kPbx, 0, false, record, kSeconds), kAnswerNotAcceptable);
    // Acknowledgements echo another command.
    EXPECT_EQ(client->SetClock(kPbx, {1, 2, 24, 3, 4, 5}, kSeconds), kAnswerNotAcceptable);
    EXPECT_EQ(client->RequestStateEvents(kPbx, 1, kSeconds), kAnswerNotAcceptable);
}

// The garbage is skipped and the clock answer after it is still taken.
TEST_P(SimulatorFaultTest, GarbageAheadOfAnAnswerIsSkipped)
{
    Do("fault garbage on");
    EXPECT_EQ(ReadClock(), kNoError);
    // A serial receiver skips the noise byte by byte, a LAN receiver drops its datagram.
    if (GetParam() == LinkKind::kSerial) {
        // Serial counts skipped bytes, at least as many as the garbage holds; LAN counts one
        // dropped datagram.
        EXPECT_GE(peer->SkippedNoise(), GarbageBytes().size());
    } else if (GetParam() == LinkKind::kLan) {
        EXPECT_EQ(peer->SkippedNoise(), 1);
    }
}

// The event sent ahead of the answer is neither taken as the answer nor lost: it turns up among
// the events afterwards.
TEST_P(SimulatorFaultTest, AnEventBeforeTheAnswerDoesNotEndTheWait)
{
    Do("fault interleave on");
    EXPECT_EQ(ReadClock(), kNoError);
    EXPECT_EQ(Events(1), QStringList{"65:010002"});
}

// The raw exchange shows the simulator really sent an oversize, well-formed frame. The typed reads
// after it show the engine's decoders still accept it.
TEST_P(SimulatorFaultTest, FramesOverOneHundredBytesAreTakenWhole)
{
    Do("fault oversize on");
    std::uint8_t request[kPbxFrameHeaderSize];
    const EnginePeer::Answer answer =
        peer->Exchange(ToByteArray({request, BuildInitializationRequestFrame(request)}), true, 3000);
    ASSERT_EQ(answer.status, kNoError);
    EXPECT_EQ(answer.frame.size(), FaultSettings::kOversizeFrameSize);
    EXPECT_TRUE(IsWellFormedPbxFrame(FrameBytes(answer.frame)));

    PbxInitialization initialization;
    ASSERT_EQ(client->ReadInitialization(kPbx, initialization, kSeconds), kNoError);
    // No model is set in this test, so this is the simulator's own version text.
    EXPECT_EQ(initialization.Version(), QStringLiteral("SIMULVEX V1.0"));
    PbxSystemConfiguration configuration;
    EXPECT_EQ(client->ReadSystemConfiguration(kPbx, configuration, kSeconds), kNoError);
    ProgrammingRecord programming{};
    EXPECT_EQ(client->ReadProgrammation(kPbx, kObjectExtension, 1, programming, kSeconds), kNoError);
    Do("calllog add 1 2024-03-04 10:11:12 75 1 0612345");
    CallLogRecord record;
    ASSERT_EQ(client->ReadCallLogRecord(kPbx, 1, false, record, kSeconds), kNoError);
    EXPECT_EQ(record.DialledNumber(), QStringLiteral("0612345"));
    // An exact-length answer stays as it is.
    EXPECT_EQ(ReadClock(), kNoError);
}

// Both an answered request and an acknowledged one are reassembled from pieces on every link;
// compare the serial-only test below, where a longer pause loses the answer.
TEST_P(SimulatorFaultTest, AnswerInPiecesIsStillOneFrame)
{
    Do("fault split 10");
    EXPECT_EQ(ReadClock(), kNoError);
    EXPECT_EQ(client->SetClock(kPbx, {1, 2, 24, 3, 4, 5}, kSeconds), kNoError);
}

// A PBX that does not take settings: programming writes and wake-ups are refused and change nothing, reads
// answer what it holds.
TEST_P(SimulatorFaultTest, RefusedSettingsLeaveTheRecordsAsTheyWere)
{
    // Each setting is read before and after the refused write, so "change nothing" is checked and
    // not assumed.
    Do("fault refuse-settings on");
    ProgrammingRecord before{};
    ASSERT_EQ(client->ReadProgrammation(kPbx, kObjectExtension, 2, before, kSeconds), kNoError);
    // Only the extension record's own length is written back, with byte 5 flipped between 0 and 1
    // so the write would change something if it were taken.
    std::vector<std::uint8_t> changed(before.begin(), before.begin() + ProgrammingRecordSize(kObjectExtension));
    changed[5] = changed[5] == 0 ? 1 : 0;
    EXPECT_EQ(client->WriteProgrammation(kPbx, changed, kSeconds), kAcknowledgeStatus1);
    EXPECT_EQ(client->SetWakeUp(kPbx, {2, 1, 6, 30, 0}, kSeconds), kAcknowledgeStatus1);
    ProgrammingRecord after{};
    ASSERT_EQ(client->ReadProgrammation(kPbx, kObjectExtension, 2, after, kSeconds), kNoError);
    EXPECT_EQ(after, before);
    WakeUpBytes wakeUp{};
    ASSERT_EQ(client->ReadWakeUp(kPbx, 2, wakeUp, kSeconds), kNoError);
    // The refused wake-up left the second byte at 0; once the fault is off the same request sets
    // it to 1.
    EXPECT_EQ(wakeUp[1], 0);

    Do("fault refuse-settings off");
    EXPECT_EQ(client->SetWakeUp(kPbx, {2, 1, 6, 30, 0}, kSeconds), kNoError);
    ASSERT_EQ(client->ReadWakeUp(kPbx, 2, wakeUp, kSeconds), kNoError);
    EXPECT_EQ(wakeUp[1], 1);
}

// "faults" lists the active switches in the order they were switched on, or "none"; a plain "fault
// off" clears them all at once.
TEST_P(SimulatorFaultTest, FaultsAreSwitchedOffTogether)
{
    Do("fault silence on");
    Do("fault garbage on");
    EXPECT_EQ(Command("faults"), QStringLiteral("OK silence garbage"));
    Do("fault off");
    EXPECT_EQ(Command("faults"), QStringLiteral("OK none"));
    EXPECT_EQ(ReadClock(), kNoError);
}

INSTANTIATE_TEST_SUITE_P(Links, SimulatorFaultTest, ::testing::ValuesIn(TestedLinks()),
                         ::testing::PrintToStringParamName());

// A pause of 50 ms or more inside a frame makes a serial receiver drop the part it has.
class SimulatorSerialFaultTest : public SimulatorLinkTest {};

// This fixture is instantiated over serial links only, so the lost answer is checked where a
// serial receiver is in play.
TEST_P(SimulatorSerialFaultTest, LongPauseInsideAnAnswerLosesIt)
{
    Do("fault split 120");
    PbxClockBytes clock{};
    EXPECT_EQ(client->ReadClock(kPbx, clock, kSeconds), kChannelTimeout);
    Do("fault off");
    EXPECT_EQ(client->ReadClock(kPbx, clock, kSeconds), kNoError);
}

INSTANTIATE_TEST_SUITE_P(Serial, SimulatorSerialFaultTest, ::testing::ValuesIn(TestedSerialLinks()),
                         ::testing::PrintToStringParamName());

}  // namespace
