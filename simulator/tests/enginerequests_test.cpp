// Every typed request of the engine client, answered by the simulator over a real pseudo-terminal and
// over loopback UDP, and judged by the client's own checks.
#include "simulatorlinktesting.h"

#include "calllogrecord.h"
#include "pbxinitialization.h"
#include "pbxsystemconfiguration.h"
#include "romeclock.h"

#include <functional>

namespace {

// One entry of the request table: the name is printed with any failure, and the call runs a single
// typed request against the shared client and hands back its error code unchanged.
struct TypedRequest {
    const char* name;
    std::function<EngineErrorCode(const CEngineClient&)> call;
};

// Every request below gets the same time limit and addresses the same PBX index 0, so a failure
// points at the request, not at its arguments.
constexpr int kSeconds = 6;
constexpr int kPbx = 0;

// The list is built once on first use, so the loop and the request count in the first test read
// the very same 26 entries.
const std::vector<TypedRequest>& TypedRequests()
{
    // Entries run in this order against one simulator, so "ReadCallLogRecord next" follows
    // "first", and the "this station" hook and digit requests come as a pair around the digits.
    static const std::vector<TypedRequest> requests = {
        {"ReadInitialization", [](const CEngineClient& c) { PbxInitialization r; return c.ReadInitialization(kPbx, r, kSeconds); }},
        {"ReadSystemConfiguration", [](const CEngineClient& c) { PbxSystemConfiguration r; return c.ReadSystemConfiguration(kPbx, r, kSeconds); }},
        {"RequestStateEvents", [](const CEngineClient& c) { return c.RequestStateEvents(kPbx, 1, kSeconds); }},
        {"ReadProgrammation system", [](const CEngineClient& c) { ProgrammingRecord r; return c.ReadProgrammation(kPbx, kObjectSystem, 0, r, kSeconds); }},
        {"ReadProgrammation extension", [](const CEngineClient& c) { ProgrammingRecord r; return c.ReadProgrammation(kPbx, kObjectExtension, 7, r, kSeconds); }},
        {"ReadProgrammation line", [](const CEngineClient& c) { ProgrammingRecord r; return c.ReadProgrammation(kPbx, kObjectLine, 3, r, kSeconds); }},
        {"ReadProgrammation entry phone", [](const CEngineClient& c) { ProgrammingRecord r; return c.ReadProgrammation(kPbx, kObjectEntryPhone, 1, r, kSeconds); }},
        {"ReadProgrammation relay", [](const CEngineClient& c) { ProgrammingRecord r; return c.ReadProgrammation(kPbx, kObjectRelay, 1, r, kSeconds); }},
        {"ReadStatus extension", [](const CEngineClient& c) { PbxStatusBytes r; return c.ReadStatus(kPbx, kObjectExtension, 0, r, kSeconds); }},
        {"ReadStatus line", [](const CEngineClient& c) { PbxStatusBytes r; return c.ReadStatus(kPbx, kObjectLine, 3, r, kSeconds); }},
        {"ReadStatus entry phone", [](const CEngineClient& c) { PbxStatusBytes r; return c.ReadStatus(kPbx, kObjectEntryPhone, 1, r, kSeconds); }},
        {"ReadClock", [](const CEngineClient& c) { PbxClockBytes r; return c.ReadClock(kPbx, r, kSeconds); }},
        {"SetClock", [](const CEngineClient& c) { return c.SetClock(kPbx, {1, 2, 24, 3, 4, 5}, kSeconds); }},
        {"ReadCallLogRecord first", [](const CEngineClient& c) { CallLogRecord r; return c.ReadCallLogRecord(kPbx, 0, false, r, kSeconds); }},
        {"ReadCallLogRecord next", [](const CEngineClient& c) { CallLogRecord r; return c.ReadCallLogRecord(kPbx, 0, true, r, kSeconds); }},
        {"ClearCallLog one", [](const CEngineClient& c) { return c.ClearCallLog(kPbx, 2, kSeconds); }},
        {"ClearCallLog all", [](const CEngineClient& c) { return c.ClearCallLog(kPbx, kAllExtensions, kSeconds); }},
        {"ReadWakeUp", [](const CEngineClient& c) { WakeUpBytes r; return c.ReadWakeUp(kPbx, 5, r, kSeconds); }},
        {"OffHook with key", [](const CEngineClient& c) { return c.OffHook(kPbx, 1, false, kSeconds); }},
        {"OnHook with key", [](const CEngineClient& c) { return c.OnHook(kPbx, 1, false, kSeconds); }},
        {"OffHook this station", [](const CEngineClient& c) { return c.OffHook(kPbx, kThisStation, true, kSeconds); }},
        {"SendDigits this station", [](const CEngineClient& c) { return c.SendDigits(kPbx, kThisStation, "12", kSeconds); }},
        {"OnHook this station", [](const CEngineClient& c) { return c.OnHook(kPbx, kThisStation, true, kSeconds); }},
        {"SendDigits extension", [](const CEngineClient& c) { return c.SendDigits(kPbx, 3, "4", kSeconds); }},
        {"PressKey64", [](const CEngineClient& c) { return c.PressKey64(kPbx, 3, kSeconds); }},
        {"SendKeys", [](const CEngineClient& c) { const std::uint8_t keys[] = {64, 0}; return c.SendKeys(kPbx, 3, keys, kSeconds); }},
    };
    return requests;
}

// Instantiated once per link kind at the end of the file, so every test here runs over the
// pseudo-terminal and over loopback UDP alike.
class SimulatorRequestTest : public SimulatorLinkTest {
protected:
    // What the simulator received, as hex without the port names.
    QStringList ReceivedFrames()
    {
        // The reply's frame list follows its first ": " and is split at " | ". Each entry keeps
        // only what follows its first space, so a port name ahead of the hex is dropped, leaving
        // for instance "16162500".
        const QString reply = Command("frames");
        QStringList frames;
        for (const QString& entry : reply.section(QStringLiteral(": "), 1).split(QStringLiteral(" | "), Qt::SkipEmptyParts))
            frames << entry.section(u' ', 1);
        return frames;
    }
};

// EXPECT rather than ASSERT inside the loop, so one refused request does not hide the ones after
// it.
TEST_P(SimulatorRequestTest, EveryTypedRequestGetsAnAcceptableAnswer)
{
    for (const TypedRequest& request : TypedRequests())
        EXPECT_EQ(request.call(*client), kNoError) << request.name;
    // 26 requests in the table, so the bridge must have counted 28.
    EXPECT_EQ(bridge->Requests(), static_cast<int>(TypedRequests().size()) + 2);  // two key presses follow hooks
}

TEST_P(SimulatorRequestTest, InitializationCarriesTheModel)
{
    // Extensions, boards, own extension and model are set here. Lines, entry phones and relays are
    // not, so the counts checked below for them are what the simulator holds on its own.
    Do("set extensions 12");
    Do("set boards 10");
    Do("set own-extension 3");
    Do("set model NEXO28 V2.01");
    PbxInitialization initialization;
    ASSERT_EQ(client->ReadInitialization(kPbx, initialization, kSeconds), kNoError);
    EXPECT_EQ(initialization.ExtensionCount(), 12);
    EXPECT_EQ(initialization.LineCount(), 4);
    EXPECT_EQ(initialization.EntryPhoneCount(), 2);
    EXPECT_EQ(initialization.RelayCount(), 2);
    EXPECT_EQ(initialization.BoardCount(), 10);
    EXPECT_EQ(initialization.OwnExtension(), 3);
    EXPECT_EQ(initialization.Version(), QStringLiteral("NEXO28 V2.01"));
    EXPECT_TRUE(initialization.IsNexo28());
}

TEST_P(SimulatorRequestTest, MoreThanTenBoardsAreRefusedByTheEngine)
{
    // One board more than the ten accepted above: the simulator still answers, but the engine's
    // own check refuses the answer.
    Do("set boards 11");
    PbxInitialization initialization;
    EXPECT_EQ(client->ReadInitialization(kPbx, initialization, kSeconds), kAnswerNotAcceptable);
}

TEST_P(SimulatorRequestTest, ConfigurationProgrammingAndStatusComeFromTheModel)
{
    // The configuration and programming values are written by console command and must come back
    // through the engine's decoders, not through the simulator's text.
    Do("set config 10 1");
    Do("set programming extension 2 35 44");
    Do("set programming line 3 7 1");
    PbxSystemConfiguration configuration;
    ASSERT_EQ(client->ReadSystemConfiguration(kPbx, configuration, kSeconds), kNoError);
    EXPECT_EQ(configuration.ThreeDigitNumbering(), 1);

    ProgrammingRecord record{};
    ASSERT_EQ(client->ReadProgrammation(kPbx, kObjectExtension, 2, record, kSeconds), kNoError);
    EXPECT_EQ(record[0], kObjectExtension);
    EXPECT_EQ(record[1], 2);
    EXPECT_EQ(record[35], 44);
    ASSERT_EQ(client->ReadProgrammation(kPbx, kObjectLine, 3, record, kSeconds), kNoError);
    EXPECT_EQ(record[7], 1);
    // An object the PBX does not have is answered too short for its record.
    EXPECT_EQ(client->ReadProgrammation(kPbx, kObjectLine, 4, record, kSeconds), kAnswerNotAcceptable);

    PbxStatusBytes status{};
    ASSERT_EQ(client->ReadStatus(kPbx, kObjectExtension, 6, status, kSeconds), kNoError);
    EXPECT_EQ(status, (PbxStatusBytes{kObjectExtension, 6, kStateReady, 255, 255, 255, 0}));
    Do("ring 6 line 1");
    ASSERT_EQ(client->ReadStatus(kPbx, kObjectExtension, 6, status, kSeconds), kNoError);
    EXPECT_EQ(status, (PbxStatusBytes{kObjectExtension, 6, kStateIncomingCall, kObjectLine, 1, 255, 0}));
    EXPECT_EQ(client->ReadStatus(kPbx, kObjectExtension, 8, status, kSeconds), kAnswerNotAcceptable);
}

TEST_P(SimulatorRequestTest, ClockIsSetAndReadBack)
{
    // Only the first five bytes are compared, in day, month, year, hour, minute order as the
    // SetClock below shows; the sixth keeps running between the calls.
    PbxClockBytes clock{};
    ASSERT_EQ(client->ReadClock(kPbx, clock, kSeconds), kNoError);
    EXPECT_EQ((std::vector<int>{clock[0], clock[1], clock[2], clock[3], clock[4]}), (std::vector<int>{15, 1, 24, 10, 20}));

    // 29 February of year 28 is a real day and is taken and read back; the next request shows a
    // day that does not exist being refused.
    ASSERT_EQ(client->SetClock(kPbx, {29, 2, 28, 23, 59, 0}, kSeconds), kNoError);
    ASSERT_EQ(client->ReadClock(kPbx, clock, kSeconds), kNoError);
    EXPECT_EQ((std::vector<int>{clock[0], clock[1], clock[2], clock[3], clock[4]}), (std::vector<int>{29, 2, 28, 23, 59}));
    // 30 February does not exist: refused with status 1.
    EXPECT_EQ(client->SetClock(kPbx, {30, 2, 28, 10, 0, 0}, kSeconds), kAcknowledgeStatus1);
}

// The engine sets the PBX's clock to its own reading at every tick, also during a call: the clock stays in
// the pass of the repeated hour it is in, so that a call's logged length is the time it lasted, across the
// end of the repeated hour too, and across the year's end and 29 February.
TEST_P(SimulatorRequestTest, ClockSetAtEveryTickKeepsItsPassAndTheCallsLength)
{
    const RomeClock rome;
    struct Case {
        const char* name;
        const char* placed;  // an unambiguous reading the clock is set to first ("clock" command)
        PbxClockBytes callStart, callEnd;  // set by the engine as the call starts and as it ends
        int seconds;  // the call's length
    };
    // First case traced: the clock is placed after the repeated hour, so setting 2:59:30 lands in
    // its second pass, and 3:00:29 is then 59 seconds later rather than an hour and 59 seconds.
    // The second case is placed before it, so 2:59:30 to 2:59:55 stays in the first pass for 25
    // seconds.
    const Case cases[] = {
        {"SecondPassToWinterTime", "2026-10-25 03:05:00", {25, 10, 26, 2, 59, 30}, {25, 10, 26, 3, 0, 29}, 59},
        {"FirstPassToItsEnd", "2026-10-25 01:55:00", {25, 10, 26, 2, 59, 30}, {25, 10, 26, 2, 59, 55}, 25},
        {"SummerTimeToTheRepeatedHour", "2026-10-25 01:55:00", {25, 10, 26, 1, 59, 50}, {25, 10, 26, 2, 0, 30}, 40},
        {"YearEnd", "2026-12-31 23:50:00", {31, 12, 26, 23, 59, 40}, {1, 1, 27, 0, 0, 19}, 39},
        {"TwentyNinthOfFebruary", "2028-02-28 23:50:00", {28, 2, 28, 23, 59, 50}, {29, 2, 28, 0, 0, 45}, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own placed reading, so the pass chosen by one case cannot
        // carry over into the next.
        Do(QStringLiteral("set clock %1").arg(QString::fromLatin1(c.placed)));
        ASSERT_EQ(client->SetClock(kPbx, c.callStart, kSeconds), kNoError);
        Do("call 2 1 0612");
        ASSERT_EQ(client->SetClock(kPbx, c.callEnd, kSeconds), kNoError);
        Do("hangup 2");
        CallLogRecord record;
        ASSERT_EQ(client->ReadCallLogRecord(kPbx, 2, false, record, kSeconds), kNoError);
        ASSERT_EQ(record.RecordKind(), CallLogRecord::kCall);
        // The clock runs on between the sets: a second more or less, by where in its second each came.
        const int logged = record.Duration().hour * 3600 + record.Duration().minute * 60 + record.Duration().second;
        EXPECT_GE(logged, c.seconds - 1);
        EXPECT_LE(logged, c.seconds + 1);
        // The logged start must be the hour and minute the engine set as the call began, whichever
        // pass that was in.
        EXPECT_EQ((std::vector<int>{record.Start().hour, record.Start().minute}),
                  (std::vector<int>{c.callStart[3], c.callStart[4]}));
        // Extension 2's log is emptied so the next case's first record is its own call.
        ASSERT_EQ(client->ClearCallLog(kPbx, 2, kSeconds), kNoError);
    }
}

TEST_P(SimulatorRequestTest, CallLogIsWalkedAndCleared)
{
    Do("calllog add 2 2024-03-04 10:11:12 75 1 0612345");
    Do("calllog add 2 2024-03-04 11:00:00 30 0 4711 in");
    CallLogRecord record;
    ASSERT_EQ(client->ReadCallLogRecord(kPbx, 2, false, record, kSeconds), kNoError);
    EXPECT_EQ(record.RecordKind(), CallLogRecord::kCall);
    EXPECT_EQ(record.Date(), QDate(2024, 3, 4));
    EXPECT_EQ((std::vector<int>{record.Start().hour, record.Start().minute, record.Start().second}), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ((std::vector<int>{record.End().hour, record.End().minute, record.End().second}), (std::vector<int>{10, 12, 27}));
    EXPECT_EQ((std::vector<int>{record.Duration().hour, record.Duration().minute, record.Duration().second}), (std::vector<int>{0, 1, 15}));
    EXPECT_EQ(record.Line(), 1);
    EXPECT_EQ(record.Pulses(), 2u);
    EXPECT_TRUE(record.IsOutgoing());
    EXPECT_EQ(record.DialledNumber(), QStringLiteral("0612345"));

    // Reading on with "next" walks the log in the order it was added, and a read past the last
    // record reports the end of the log rather than failing.
    ASSERT_EQ(client->ReadCallLogRecord(kPbx, 2, true, record, kSeconds), kNoError);
    EXPECT_EQ(record.DialledNumber(), QStringLiteral("4711"));
    EXPECT_FALSE(record.IsOutgoing());
    ASSERT_EQ(client->ReadCallLogRecord(kPbx, 2, true, record, kSeconds), kNoError);
    EXPECT_EQ(record.RecordKind(), CallLogRecord::kEndOfLog);

    // After a clear the first read reports no record at all, a kind apart from the end of a log
    // that had records.
    ASSERT_EQ(client->ClearCallLog(kPbx, 2, kSeconds), kNoError);
    ASSERT_EQ(client->ReadCallLogRecord(kPbx, 2, false, record, kSeconds), kNoError);
    EXPECT_EQ(record.RecordKind(), CallLogRecord::kNoRecord);
    // Clearing extension 8 is acknowledged with status 1, not answered as unacceptable.
    EXPECT_EQ(client->ClearCallLog(kPbx, 8, kSeconds), kAcknowledgeStatus1);
}

TEST_P(SimulatorRequestTest, APbxThatTimesCallsLogsSecondsInThePulsesField)
{
    // Only this configuration value differs from the test above, and the same 75-second call now
    // reports 75 in the pulses field instead of 2.
    Do("set config 24 8");
    Do("calllog add 2 2024-03-04 10:11:12 75 1 0612345");
    CallLogRecord record;
    ASSERT_EQ(client->ReadCallLogRecord(kPbx, 2, false, record, kSeconds), kNoError);
    EXPECT_EQ(record.Pulses(), 75u);
}

TEST_P(SimulatorRequestTest, WakeUpSettingIsRead)
{
    // The bytes read back are the extension, the second argument, then hour and minute: 06:30
    // arrives as 6 and 30.
    Do("set wakeup 3 1 06:30");
    WakeUpBytes wakeUp{};
    ASSERT_EQ(client->ReadWakeUp(kPbx, 3, wakeUp, kSeconds), kNoError);
    EXPECT_EQ(wakeUp, (WakeUpBytes{3, 1, 6, 30, 0}));
    // A wake-up read for extension 8 is refused, like the out-of-range status and programming
    // reads above.
    EXPECT_EQ(client->ReadWakeUp(kPbx, 8, wakeUp, kSeconds), kAnswerNotAcceptable);
}

TEST_P(SimulatorRequestTest, CommandsWithoutAnswerAreNeverAnswered)
{
    // The frame record is emptied first so that only the four requests below are listed.
    Do("frames clear");
    ASSERT_EQ(client->OffHook(kPbx, 1, true, kSeconds), kNoError);
    ASSERT_EQ(client->SendDigits(kPbx, 1, "5", kSeconds), kNoError);
    ASSERT_EQ(client->OnHook(kPbx, 1, true, kSeconds), kNoError);
    // Had any of them been answered, that answer would have come first and been refused here.
    PbxClockBytes clock{};
    ASSERT_EQ(client->ReadClock(kPbx, clock, kSeconds), kNoError);
    // Three requests without an answer, then the clock read, all received in the order sent.
    EXPECT_EQ(ReceivedFrames(), (QStringList{"16160E0101", "161610020135", "1616000101", "16162500"}));
    // Nothing is left waiting for the peer, not even briefly after the clock answer.
    EXPECT_TRUE(peer->TakeAnswer(0).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Links, SimulatorRequestTest, ::testing::ValuesIn(TestedLinks()),
                         ::testing::PrintToStringParamName());

}  // namespace
