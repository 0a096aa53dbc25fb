/*
 * Tests CEngineClient against a ScriptedEngineServer on the loopback interface, with one server
 * per test or case whose Requests() list what arrived. Transact is tested first: how a body goes
 * out with its target, length and time budget, how a reply of data length, budget echo and status
 * is read back even when split, and which error each broken reply, silence or stop gives. The
 * typed requests are then tested for the frames they build and the answers they accept or refuse.
 * DialNumber is tested last for its one frame per character, its pauses, its relays and notes, and
 * its stop.
 */
#include "engineclient.h"

#include "dialleddigitsrecorder.h"
#include "engineerrorcodeprinter.h"
#include "numberdigitsrecorder.h"
#include "scriptedengineserver.h"

#include "joinbytes.h"
#include "pbxframebuilders.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A client of the scripted server.
CEngineClient ClientOf(const ScriptedEngineServer& server)
{
    return CEngineClient("127.0.0.1", server.Port());
}

// A server that answers every request with the same data (status 0).
ScriptedEngineServer::Script AnswerWith(Bytes data)
{
    // The data is captured by value, so the script keeps its own copy after the argument is gone;
    // every answer carries status 0.
    return [data](const ReceivedRequest& request) { return ScriptedReply::Answer(request, data); };
}

// --- Transact -------------------------------------------------------------------------------------

TEST(EngineClientTransact, SendsHeaderAndBodyAndReturnsTheData)
{
    // Transact hands back the data bytes exactly as they came, without judging them as a frame.
    ScriptedEngineServer server(AnswerWith({0x16, 0x16, 37, 6, 1, 2, 26, 3, 4, 5}));
    const Bytes body = {0x16, 0x16, 37, 0};
    EngineReply reply;
    EXPECT_EQ(ClientOf(server).Transact(2, body, reply, 3), kNoError);
    EXPECT_EQ(Bytes(reply.Bytes().begin(), reply.Bytes().end()), (Bytes{0x16, 0x16, 37, 6, 1, 2, 26, 3, 4, 5}));

    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, 2);
    // The recorded length is the body size, 4, and the body arrives byte for byte.
    EXPECT_EQ(requests[0].length, 4);
    EXPECT_EQ(requests[0].body, body);
}

// The budget sent is not the seconds themselves: 3 seconds go out as 5 and 10 as 9, the values the
// server records.
TEST(EngineClientTransact, BudgetSentForTheCallersSeconds)
{
    ScriptedEngineServer server(AnswerWith({}));
    const CEngineClient client = ClientOf(server);
    const Bytes body = {0x16, 0x16, 30, 0};
    EngineReply reply;
    for (int seconds : {3, 10})
        EXPECT_EQ(client.Transact(0, body, reply, seconds), kNoError);
    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].budget, 5);
    EXPECT_EQ(requests[1].budget, 9);
}

// A non-zero status becomes the result even without data, and the reply keeps length 0.
TEST(EngineClientTransact, StatusOfAReplyWithoutData)
{
    ScriptedEngineServer server([](const ReceivedRequest& request) {
        return ScriptedReply::Answer(request, {}, kServerTimeout);
    });
    EngineReply reply;
    EXPECT_EQ(ClientOf(server).Transact(0, Bytes{0x16, 0x16, 30, 0}, reply, 6), kServerTimeout);
    EXPECT_EQ(reply.length, 0u);
}

TEST(EngineClientTransact, FailuresOfTheReply)
{
    struct Case {
        const char* what;
        ScriptedEngineServer::Script script;
        EngineErrorCode expected;
    };
    // Raw replies spell out the reply header by hand: a data length, the echo of the request's
    // budget and a status. {10, budget, 0, 1, 2, 3, 4} announces 10 data bytes but sends 4, giving
    // kClientShortData; an echo of budget + 1 gives kClientEchoMismatch; two bytes and a close
    // give kClientShortHeader.
    const Case cases[] = {
        {"closed without a reply", [](const ReceivedRequest&) { return ScriptedReply::Close(); }, kClientShortHeader},
        {"two header bytes, then closed",
         [](const ReceivedRequest& r) { return ScriptedReply::Raw({{4, r.budget}}); }, kClientShortHeader},
        {"another echo",
         [](const ReceivedRequest& r) { return ScriptedReply::Raw({{4, static_cast<std::uint8_t>(r.budget + 1), 0, 1, 2, 3, 4}}); },
         kClientEchoMismatch},
        {"body cut short",
         [](const ReceivedRequest& r) { return ScriptedReply::Raw({{10, r.budget, 0, 1, 2, 3, 4}}); }, kClientShortData},
    };
    for (const Case& c : cases) {
        ScriptedEngineServer server(c.script);
        EngineReply reply;
        EXPECT_EQ(ClientOf(server).Transact(0, Bytes{0x16, 0x16, 30, 0}, reply, 3), c.expected) << c.what;
        // No failure leaves partial data behind: the reply's length stays 0.
        EXPECT_EQ(reply.length, 0u) << c.what;
    }
}

TEST(EngineClientTransact, ReplySplitOverSeveralSegmentsIsAccepted)
{
    ScriptedEngineServer server([](const ReceivedRequest& r) {
        // The reply arrives in pieces of 1, 3, 3 and 3 bytes, cutting both the header and the 7
        // data bytes; the client must join them into one reply.
        return ScriptedReply::Raw({{7}, {r.budget, 0, 0x16}, {0x16, 32, 3}, {38, 0, 0}});
    });
    EngineReply reply;
    EXPECT_EQ(ClientOf(server).Transact(1, Bytes{0x16, 0x16, 38, 0}, reply, 3), kNoError);
    EXPECT_EQ(Bytes(reply.Bytes().begin(), reply.Bytes().end()), (Bytes{0x16, 0x16, 32, 3, 38, 0, 0}));
}

// A server that never answers ends with kClientSocketFailure, with the 3-second budget as the only
// limit on the wait.
TEST(EngineClientTransact, SilentServerGivesSocketFailureWithinTheBudget)
{
    ScriptedEngineServer server([](const ReceivedRequest&) { return ScriptedReply::Silence(); });
    EngineReply reply;
    EXPECT_EQ(ClientOf(server).Transact(0, Bytes{0x16, 0x16, 30, 0}, reply, 3), kClientSocketFailure);
}

TEST(EngineClientTransact, StopDescriptorEndsTheWaitForAReplyAndEveryLaterRequest)
{
    ScriptedEngineServer server([](const ReceivedRequest&) { return ScriptedReply::Silence(); });
    // The read end of a pipe serves as the stop descriptor; a byte written to the other end is the
    // stop.
    int stop[2] = {-1, -1};
    ASSERT_EQ(::pipe(stop), 0);
    CEngineClient client = ClientOf(server);
    client.SetStopDescriptor(stop[0]);
    EngineErrorCode result = kNoError;
    // A budget the test would not wait out: only the stop ends the request.
    std::thread request([&] {
        EngineReply reply;
        result = client.Transact(0, Bytes{0x16, 0x16, 45, 0}, reply, 60);
    });
    // Waiting until the request has arrived makes the stop land while the client waits for the
    // reply, not before it sends.
    EXPECT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }, 5000));
    const char byte = 1;
    ASSERT_EQ(::write(stop[1], &byte, 1), 1);
    request.join();
    // A stopped request gives kResourceNotOpen, and so does the next request on the same client,
    // as the second Transact shows.
    EXPECT_EQ(result, kResourceNotOpen);
    EngineReply reply;
    EXPECT_EQ(client.Transact(0, Bytes{0x16, 0x16, 45, 0}, reply, 60), kResourceNotOpen);
    ::close(stop[0]);
    ::close(stop[1]);
}

TEST(EngineClientTransact, NoServerGivesSocketFailure)
{
    std::uint16_t port = 0;
    {
        // The server is destroyed at the end of this block, so its port no longer accepts
        // connections.
        ScriptedEngineServer gone(AnswerWith({}));
        port = gone.Port();
    }
    EngineReply reply;
    EXPECT_EQ(CEngineClient("127.0.0.1", port).Transact(0, Bytes{0x16, 0x16, 30, 0}, reply, 3), kClientSocketFailure);
}

TEST(EngineClientTransact, BodyTooLongForTheHeaderIsNotSent)
{
    ScriptedEngineServer server(AnswerWith({}));
    EngineReply reply;
    // The header carries the body length in one byte: a 256-byte body is refused with
    // kClientSocketFailure and never sent, while 255 bytes go out with length 255.
    EXPECT_EQ(ClientOf(server).Transact(0, Bytes(256, 0), reply, 3), kClientSocketFailure);
    EXPECT_EQ(ClientOf(server).Transact(0, Bytes(255, 0), reply, 3), kNoError);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].length, 255);
}

// --- Typed requests -------------------------------------------------------------------------------

// A typed request against a server that answers with `answer`: its result and the frame it sent.
struct TypedCase {
    const char* what;
    std::function<EngineErrorCode(const CEngineClient&)> call;
    Bytes answer;
    EngineErrorCode expected;
    Bytes expectedFrame;
};

// Same layout as the operator tests' frames; the byte counts in case names include these 4 header
// bytes, so Frame(31, 26 bytes) is the 30-byte configuration answer.
Bytes Frame(std::uint8_t code, Bytes payload)
{
    return JoinBytes({Bytes{0x16, 0x16, code, static_cast<std::uint8_t>(payload.size())}, payload});
}

// A programming record of `size` bytes naming its object: type, index, then filler.
Bytes Record(std::uint8_t type, std::uint8_t index, std::size_t size)
{
    // Record(kObjectExtension, 4, 50) is a 50-byte extension record for index 4, the one the prog
    // calls ask for; every other byte is 7.
    Bytes record(size, 7);
    record[0] = type;
    record[1] = index;
    return record;
}

// Acknowledgement frame: code 32, three payload bytes of command echo, status and 0.
Bytes Ack(std::uint8_t command, std::uint8_t status)
{
    return {0x16, 0x16, 32, 3, command, status, 0};
}

TEST(EngineClientRequests, AnswerTests)
{
    PbxSystemConfiguration configuration;
    ProgrammingRecord programming{};
    PbxStatusBytes status{};
    PbxClockBytes clock{};
    WakeUpBytes wakeUp{};
    CallLogRecord record;
    const auto conf = [&](const CEngineClient& c) { return c.ReadSystemConfiguration(1, configuration, 6); };
    // prog makes one call per object type, each asking for index 4, so each request payload is
    // {type, 4}.
    const auto prog = [&](std::uint8_t type) {
        return [&, type](const CEngineClient& c) { return c.ReadProgrammation(1, type, 4, programming, 6); };
    };
    const auto stat = [&](const CEngineClient& c) { return c.ReadStatus(1, kObjectLine, 2, status, 6); };
    const auto readClock = [&](const CEngineClient& c) { return c.ReadClock(1, clock, 6); };
    // SetClock sends its six bytes unchanged with code 38, and the acknowledgement decides the
    // result: status 0 kNoError, 2 kAcknowledgeStatus2, 4 kAcknowledgeStatusOther, and an
    // acknowledgement of command 37 is refused.
    const auto setClock = [&](const CEngineClient& c) { return c.SetClock(1, {31, 12, 26, 23, 59, 58}, 6); };
    // The call-log read has a 65-second budget; its request {5, 7, 1} carries the record 7 and the
    // flag true as 1.
    const auto callLog = [&](const CEngineClient& c) { return c.ReadCallLogRecord(1, 7, true, record, 65); };
    // kAllExtensions goes out as 255 after the 5, and status 1 of the acknowledgement gives
    // kAcknowledgeStatus1.
    const auto clear = [&](const CEngineClient& c) { return c.ClearCallLog(1, kAllExtensions, 6); };
    const auto wake = [&](const CEngineClient& c) { return c.ReadWakeUp(1, 3, wakeUp, 6); };
    // RequestStateEvents(1, 1) sends {1} with code 60; status 3 gives kAcknowledgeStatus3, and an
    // acknowledgement with four payload bytes is refused.
    const auto states = [&](const CEngineClient& c) { return c.RequestStateEvents(1, 1, 6); };

    // A code other than the request's, a record for another index or type, or a wrong length gives
    // kAnswerNotAcceptable. The configuration needs 26 payload bytes, the extension record 50, the
    // line record 12; status and clock answers fail with one byte more, wake-up answers with one
    // byte less or another extension.
    const TypedCase cases[] = {
        {"configuration", conf, Frame(31, Bytes(26, 1)), kNoError, Frame(31, {})},
        {"configuration of 29 bytes", conf, Frame(31, Bytes(25, 1)), kAnswerNotAcceptable, Frame(31, {})},
        {"configuration with another code", conf, Frame(30, Bytes(26, 1)), kAnswerNotAcceptable, Frame(31, {})},
        {"system programming", prog(kObjectSystem), Frame(33, {0, 1, 2}), kNoError, Frame(33, {0, 4})},
        {"extension programming of 53 bytes", prog(kObjectExtension), Frame(33, Record(kObjectExtension, 4, 49)),
         kAnswerNotAcceptable, Frame(33, {1, 4})},
        {"extension programming", prog(kObjectExtension), Frame(33, Record(kObjectExtension, 4, 50)), kNoError,
         Frame(33, {1, 4})},
        {"extension programming of another extension", prog(kObjectExtension),
         Frame(33, Record(kObjectExtension, 5, 50)), kAnswerNotAcceptable, Frame(33, {1, 4})},
        {"line's programming for an extension", prog(kObjectExtension), Frame(33, Record(kObjectLine, 4, 50)),
         kAnswerNotAcceptable, Frame(33, {1, 4})},
        {"line programming", prog(kObjectLine), Frame(33, Record(kObjectLine, 4, 12)), kNoError, Frame(33, {2, 4})},
        {"line programming of 15 bytes", prog(kObjectLine), Frame(33, Record(kObjectLine, 4, 11)),
         kAnswerNotAcceptable, Frame(33, {2, 4})},
        {"entry-phone programming", prog(kObjectEntryPhone), Frame(33, Record(kObjectEntryPhone, 4, 4)), kNoError,
         Frame(33, {3, 4})},
        {"relay programming with another code", prog(kObjectRelay), Frame(34, Bytes(3, 4)), kAnswerNotAcceptable,
         Frame(33, {4, 4})},
        {"status", stat, Frame(34, Bytes(7, 9)), kNoError, Frame(34, {2, 2})},
        {"status of 12 bytes", stat, Frame(34, Bytes(8, 9)), kAnswerNotAcceptable, Frame(34, {2, 2})},
        {"clock", readClock, Frame(37, {1, 2, 26, 4, 5, 6}), kNoError, Frame(37, {})},
        {"clock of 11 bytes", readClock, Frame(37, {1, 2, 26, 4, 5, 6, 7}), kAnswerNotAcceptable, Frame(37, {})},
        {"set clock acknowledged", setClock, Ack(38, 0), kNoError, Frame(38, {31, 12, 26, 23, 59, 58})},
        {"set clock refused with status 2", setClock, Ack(38, 2), kAcknowledgeStatus2, Frame(38, {31, 12, 26, 23, 59, 58})},
        {"set clock status 4", setClock, Ack(38, 4), kAcknowledgeStatusOther, Frame(38, {31, 12, 26, 23, 59, 58})},
        {"set clock answered for command 37", setClock, Ack(37, 0), kAnswerNotAcceptable,
         Frame(38, {31, 12, 26, 23, 59, 58})},
        {"call-log record", callLog, Frame(45, {0, 1, 2}), kNoError, Frame(45, {5, 7, 1})},
        {"call-log answer of 5 bytes", callLog, Frame(45, {0}), kAnswerNotAcceptable, Frame(45, {5, 7, 1})},
        {"clear call log", clear, Ack(47, 1), kAcknowledgeStatus1, Frame(47, {5, 255})},
        {"wake-up", wake, Frame(41, {3, 1, 6, 30, 0, 0}), kNoError, Frame(41, {3})},
        {"wake-up of another extension", wake, Frame(41, {2, 1, 6, 30, 0, 0}), kAnswerNotAcceptable, Frame(41, {3})},
        {"wake-up of 9 bytes", wake, Frame(41, {3, 1, 6, 30, 0}), kAnswerNotAcceptable, Frame(41, {3})},
        {"wake-up with another code", wake, Frame(40, {3, 1, 6, 30, 0, 0}), kAnswerNotAcceptable, Frame(41, {3})},
        {"state reporting", states, Ack(60, 3), kAcknowledgeStatus3, Frame(60, {1})},
        {"state reporting answered with 8 bytes", states, {0x16, 0x16, 32, 4, 60, 0, 0, 0}, kAnswerNotAcceptable,
         Frame(60, {1})},
    };
    // Each case gets a fresh server, and each call must send exactly one frame to PBX 1.
    for (const TypedCase& c : cases) {
        ScriptedEngineServer server(AnswerWith(c.answer));
        EXPECT_EQ(c.call(ClientOf(server)), c.expected) << c.what;
        const std::vector<ReceivedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u) << c.what;
        EXPECT_EQ(requests[0].target, 1) << c.what;
        EXPECT_EQ(requests[0].body, c.expectedFrame) << c.what;
    }
}

TEST(EngineClientRequests, AcceptedAnswersFillTheirRecords)
{
    // The script picks its answer by the request's code, the third byte of the frame; any code not
    // listed, here the wake-up read 41, gets the wake-up answer.
    ScriptedEngineServer server([](const ReceivedRequest& r) {
        switch (r.body[2]) {
        case 33: return ScriptedReply::Answer(r, Frame(33, {2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99}));
        case 34: return ScriptedReply::Answer(r, Frame(34, {1, 2, 3, 4, 5, 6, 7}));
        case 37: return ScriptedReply::Answer(r, Frame(37, {24, 12, 26, 18, 30, 5}));
        default: return ScriptedReply::Answer(r, Frame(41, {3, 1, 6, 30, 0, 9}));
        }
    });
    const CEngineClient client = ClientOf(server);
    ProgrammingRecord programming;
    programming.fill(0xEE);
    // The line answer has 13 payload bytes but only 12 are copied, so the thirteenth record byte
    // keeps the 0xEE written before the read.
    ASSERT_EQ(client.ReadProgrammation(0, kObjectLine, 1, programming, 6), kNoError);
    EXPECT_EQ(Bytes(programming.begin(), programming.begin() + 13),
              (Bytes{2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xEE}));  // 12 bytes kept, not the 13th
    PbxStatusBytes status{};
    ASSERT_EQ(client.ReadStatus(0, kObjectExtension, 1, status, 6), kNoError);
    EXPECT_EQ(status, (PbxStatusBytes{1, 2, 3, 4, 5, 6, 7}));
    PbxClockBytes clock{};
    ASSERT_EQ(client.ReadClock(0, clock, 6), kNoError);
    EXPECT_EQ(clock, (PbxClockBytes{24, 12, 26, 18, 30, 5}));
    WakeUpBytes wakeUp{};
    // The wake-up answer's sixth byte, 9, does not appear in the record.
    ASSERT_EQ(client.ReadWakeUp(0, 3, wakeUp, 6), kNoError);
    EXPECT_EQ(wakeUp, (WakeUpBytes{3, 1, 6, 30, 0}));
}

TEST(EngineClientRequests, ProgrammingOfAnUnknownTypeSendsNothing)
{
    ScriptedEngineServer server(AnswerWith({}));
    ProgrammingRecord programming;
    programming.fill(0xEE);
    // Type 5 is no known object: the read returns kNoError with no request sent and the record
    // untouched.
    EXPECT_EQ(ClientOf(server).ReadProgrammation(0, 5, 1, programming, 6), kNoError);
    EXPECT_EQ(programming[0], 0xEE);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(EngineClientRequests, InitializationLengthRule)
{
    // 16 counts with N boards, N board bytes, then the text and its NUL.
    const auto answer = [](std::uint8_t boards, std::string text) {
        // Fifteen count bytes, then the board count as the sixteenth.
        Bytes payload = {1, 64, 24, 16, 8, 4, 2, 8, 4, 3, 0, 0, 0, 0, 0, boards};
        for (std::uint8_t b = 0; b < boards; ++b)
            payload.push_back(static_cast<std::uint8_t>(0xA0 + b));
        payload.insert(payload.end(), text.begin(), text.end());
        payload.push_back(0);
        return Frame(30, payload);
    };
    struct Case {
        const char* what;
        Bytes answer;
        EngineErrorCode expected;
    };
    const Bytes counts = {1, 64, 24, 16, 8, 4, 2, 8, 4, 3, 0, 0, 0, 0, 0};
    const auto withBoards = [&counts](Bytes rest) {
        Bytes payload = counts;
        payload.insert(payload.end(), rest.begin(), rest.end());
        return Frame(30, payload);
    };
    // The cases trace the length rule: 4 header bytes, 15 counts, the board count and one byte per
    // board must all be there, at most 10 boards, and the last byte must be 0. The 22-byte answer
    // with two boards passes because its second board byte, 0, is also the last byte; 21 bytes
    // with two boards and 20 with one fall one byte short.
    const Case cases[] = {
        {"no boards, no text", answer(0, ""), kNoError},
        {"one board and a version", answer(1, "NEXO28 v2.1"), kNoError},
        {"ten boards", answer(10, "X"), kNoError},
        {"eleven boards do not fit the record", answer(11, "X"), kAnswerNotAcceptable},
        {"20 bytes with one board", withBoards({1}), kAnswerNotAcceptable},
        {"21 bytes with two boards", withBoards({2, 0}), kAnswerNotAcceptable},
        {"22 bytes with two boards", withBoards({2, 7, 0}), kNoError},
        {"last byte not 0", withBoards({0, 'X'}), kAnswerNotAcceptable},
        {"19 bytes", Frame(30, Bytes(15, 0)), kAnswerNotAcceptable},
    };
    for (const Case& c : cases) {
        ScriptedEngineServer server(AnswerWith(c.answer));
        PbxInitialization initialization;
        EXPECT_EQ(ClientOf(server).ReadInitialization(0, initialization, 6), c.expected) << c.what;
        // Every case sends the same request: code 30 with no payload.
        EXPECT_EQ(server.Requests().at(0).body, Frame(30, {})) << c.what;
    }
}

TEST(EngineClientRequests, PingAndRelayExpectNoData)
{
    ScriptedEngineServer empty(AnswerWith({}));
    EXPECT_EQ(ClientOf(empty).PingServer(), kNoError);
    const Bytes event = {0x16, 0x16, 13, 2, 4, '5'};
    EXPECT_EQ(ClientOf(empty).SendToClients(2, event), kNoError);
    const std::vector<ReceivedRequest> requests = empty.Requests();
    // The ping goes to target 255 with budget 5 and the one-byte body 0; SendToClients(2, …) goes
    // to 0x82 with the event as its body.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, 255);
    EXPECT_EQ(requests[0].budget, 5);
    EXPECT_EQ(requests[0].body, Bytes{0});
    EXPECT_EQ(requests[1].target, 0x82);
    EXPECT_EQ(requests[1].body, event);

    // Both requests refuse an answer that carries data.
    ScriptedEngineServer talkative(AnswerWith({1, 2, 3}));
    EXPECT_EQ(ClientOf(talkative).PingServer(), kAnswerNotAcceptable);
    EXPECT_EQ(ClientOf(talkative).SendToClients(0, event), kAnswerNotAcceptable);
}

TEST(EngineClientRequests, IndexesOutsideTheirTargetRangeAreNotSent)
{
    ScriptedEngineServer server(AnswerWith({}));
    const CEngineClient client = ClientOf(server);
    PbxClockBytes clock{};
    EXPECT_EQ(client.ReadClock(128, clock, 6), kServerUnknownTarget);  // would read as a relay target
    EXPECT_EQ(client.SendToClients(64, Bytes{0x16, 0x16, 13, 0}), kServerUnknownTarget);  // an address query
    // 251 digits are refused with kNoNumberToDial; like the two indexes above, nothing reaches the
    // server.
    EXPECT_EQ(client.SendDigits(0, 3, std::string(251, '1'), 6), kNoNumberToDial);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(EngineClientRequests, HookRequestsPressOrReleaseKey64)
{
    ScriptedEngineServer server(AnswerWith({}));
    const CEngineClient client = ClientOf(server);
    // OffHook with false sends code 14 and then presses key 64 (code 17, state 1) with budget 5;
    // with true it sends code 14 only. OnHook of kThisStation sends code 0 with no payload, then
    // releases key 64 for 255.
    EXPECT_EQ(client.OffHook(0, 3, false, 10), kNoError);
    EXPECT_EQ(client.OnHook(0, kThisStation, false, 10), kNoError);
    EXPECT_EQ(client.OffHook(0, 3, true, 10), kNoError);
    EXPECT_EQ(client.PressKey64(0, 4, 10), kNoError);
    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].body, Frame(14, {3}));
    EXPECT_EQ(requests[0].budget, 9);
    EXPECT_EQ(requests[1].body, Frame(17, {3, 64, 1}));
    EXPECT_EQ(requests[1].budget, 5);  // the key press has 6 seconds of its own
    EXPECT_EQ(requests[2].body, Frame(0, {}));
    EXPECT_EQ(requests[3].body, Frame(17, {255, 64, 0}));
    EXPECT_EQ(requests[4].body, Frame(14, {3}));
    EXPECT_EQ(requests[5].body, Frame(17, {4, 64, 1}));
}

TEST(EngineClientRequests, FailedHookRequestPressesNoKey)
{
    // A failed hook request returns its status, and the key press that would follow is not sent.
    ScriptedEngineServer server([](const ReceivedRequest& r) { return ScriptedReply::Answer(r, {}, kServerTimeout); });
    EXPECT_EQ(ClientOf(server).OffHook(0, 3, false, 6), kServerTimeout);
    EXPECT_EQ(server.Requests().size(), 1u);
}

// --- DialNumber -----------------------------------------------------------------------------------

class RecordingRecorder : public DialledDigitsRecorder {
public:
    // Checks that every noted digit belongs to PBX 1 and extension 6, and collects the digits in
    // order.
    void AppendDialledDigits(std::uint8_t pbx, std::uint8_t extension, const QString& digits) override
    {
        EXPECT_EQ(pbx, 1);
        EXPECT_EQ(extension, 6);
        text += digits;
    }
    QString text;
};

// Replaces the client's sleep so each pause is recorded instead of waited, and returns the pauses
// in dialling order; with sentDigits it also collects the character each 6-byte frame carried.
std::vector<int> PausesOfDialling(const std::string& number, std::string* sentDigits = nullptr)
{
    ScriptedEngineServer server(AnswerWith({}));
    CEngineClient client = ClientOf(server);
    std::vector<int> pauses;
    client.SetSleepFunction([&pauses](std::chrono::milliseconds pause) { pauses.push_back(int(pause.count())); });
    EXPECT_EQ(client.DialNumber(0, 6, number, false, nullptr, 6), kNoError);
    if (sentDigits) {
        for (const ReceivedRequest& request : server.Requests()) {
            EXPECT_EQ(request.body.size(), 6u);  // 16 [extension, one character]
            sentDigits->push_back(static_cast<char>(request.body.back()));
        }
    }
    return pauses;
}

TEST(EngineClientDialNumber, PausesAfterOutsideLinePrefixes)
{
    struct Case {
        std::string number;
        std::vector<int> pauses;
    };
    // One pause follows each character: a leading 0 is followed by 2000 ms, a '-' by 100 ms with
    // no frame sent, and the numbers beginning with *, 6 and 8 pin their own 2000 ms pauses.
    const Case cases[] = {
        {"0612", {2000, 250, 250, 250}},
        {"*12", {250, 2000, 2000}},
        {"612", {250, 2000, 2000}},
        {"8123", {250, 250, 2000, 2000}},
        {"1-2", {250, 100, 250}},
        {"0", {250}},
        {"12345", {250, 250, 250, 250, 250}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PausesOfDialling(c.number), c.pauses) << c.number;
}

TEST(EngineClientDialNumber, SendsEachDialCharacterAlone)
{
    std::string sent;
    // Characters that are not sent, '-', the space and 'x', still take a 100 ms pause each; the
    // seven sent characters take 250 ms each.
    EXPECT_EQ(PausesOfDialling("1-2 #*FPx9", &sent), (std::vector<int>{250, 100, 250, 100, 250, 250, 250, 250, 100, 250}));
    EXPECT_EQ(sent, "12#*FP9");
}

TEST(EngineClientDialNumber, RelaysEachDigitAndNotesIt)
{
    ScriptedEngineServer server(AnswerWith({}));
    CEngineClient client = ClientOf(server);
    client.SetSleepFunction([](std::chrono::milliseconds) {});
    RecordingRecorder recorder;
    // With relaying on, each digit goes to PBX 1 as code 16 with the extension and then to target
    // 0x81 as code 13; '-' is neither sent nor noted, so the recorder gets "05".
    EXPECT_EQ(client.DialNumber(1, 6, "0-5", true, &recorder, 6), kNoError);
    EXPECT_EQ(recorder.text, QStringLiteral("05"));
    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, 1);
    EXPECT_EQ(requests[0].body, Frame(16, {6, '0'}));
    EXPECT_EQ(requests[1].target, 0x81);
    EXPECT_EQ(requests[1].body, Frame(13, {6, '0'}));
    EXPECT_EQ(requests[2].body, Frame(16, {6, '5'}));
    EXPECT_EQ(requests[3].body, Frame(13, {6, '5'}));
}

// A "0" that seizes a line is the engine's to note and to tell the workstations about: the console sends
// it to the PBX only, and relays and notes the digits after it.
TEST(EngineClientDialNumber, TheSeizingZeroIsSentButNeitherRelayedNorNoted)
{
    ScriptedEngineServer server(AnswerWith({}));
    CEngineClient client = ClientOf(server);
    client.SetSleepFunction([](std::chrono::milliseconds) {});
    RecordingRecorder noted;
    // The recorder built for "05" seizing a line first lets the 0 go to the PBX but keeps it from
    // the relay and the note, so only 5 is relayed and noted.
    NumberDigitsRecorder recorder(&noted, NumberDigitsRecorder::SeizesLineFirst("05", true));
    EXPECT_EQ(client.DialNumber(1, 6, "05", true, &recorder, 6), kNoError);
    EXPECT_EQ(noted.text, QStringLiteral("5"));
    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body, Frame(16, {6, '0'}));
    EXPECT_EQ(requests[1].body, Frame(16, {6, '5'}));
    EXPECT_EQ(requests[2].target, 0x81);
    EXPECT_EQ(requests[2].body, Frame(13, {6, '5'}));
}

TEST(EngineClientDialNumber, FailedDigitEndsTheDialling)
{
    int count = 0;
    // The second request fails, so the dial ends there: two requests and one pause, after the
    // first digit.
    ScriptedEngineServer server([&count](const ReceivedRequest& r) {
        return ScriptedReply::Answer(r, {}, ++count == 2 ? kServerTimeout : kNoError);
    });
    CEngineClient client = ClientOf(server);
    std::vector<int> pauses;
    client.SetSleepFunction([&pauses](std::chrono::milliseconds pause) { pauses.push_back(int(pause.count())); });
    // kThisStation dials with code 13 and the character alone, with no extension byte.
    EXPECT_EQ(client.DialNumber(0, kThisStation, "123", false, nullptr, 6), kServerTimeout);
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0].body, Frame(13, {'1'}));
    EXPECT_EQ(pauses, std::vector<int>{250});
}

TEST(EngineClientDialNumber, AStopCutsTheDialShortAndHangsTheExtensionUp)
{
    ScriptedEngineServer server(AnswerWith({}));
    int stop[2] = {-1, -1};
    ASSERT_EQ(::pipe(stop), 0);
    CEngineClient client = ClientOf(server);
    client.SetStopDescriptor(stop[0]);
    EngineErrorCode result = kNoError;
    // The pause after the leading 0 is two seconds; the stop ends it.
    std::thread dial([&] { result = client.DialNumber(0, 6, "0612345678", false, nullptr, 6); });
    // No sleep function is set, so the real pause after the leading 0 runs; the stop is written
    // once that first digit has arrived.
    EXPECT_TRUE(WaitFor([&] { return !server.Requests().empty(); }, 5000));
    const char byte = 1;
    ASSERT_EQ(::write(stop[1], &byte, 1), 1);
    dial.join();
    // The stop gives kResourceNotOpen, and the next request must be the on-hook frame for
    // extension 6 as BuildOnHookFrame builds it.
    EXPECT_EQ(result, kResourceNotOpen);
    std::array<std::uint8_t, 8> onHook{};
    const std::size_t onHookSize = BuildOnHookFrame(onHook.data(), 6);
    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, Frame(16, {6, '0'}));  // one digit went out, then the hang-up
    EXPECT_EQ(requests[1].body, Bytes(onHook.begin(), onHook.begin() + std::ptrdiff_t(onHookSize)));
    ::close(stop[0]);
    ::close(stop[1]);
}

TEST(EngineClientDialNumber, FailedRelayBecomesTheResultButDiallingGoesOn)
{
    ScriptedEngineServer server([](const ReceivedRequest& r) {
        // Only the relay target 0x80 answers with data, which makes each relay unacceptable; both
        // digits and both relays still go out, four requests, and kAnswerNotAcceptable is the
        // result.
        return r.target == 0x80 ? ScriptedReply::Answer(r, {1}) : ScriptedReply::Answer(r, {});
    });
    CEngineClient client = ClientOf(server);
    client.SetSleepFunction([](std::chrono::milliseconds) {});
    EXPECT_EQ(client.DialNumber(0, 2, "12", true, nullptr, 6), kAnswerNotAcceptable);
    EXPECT_EQ(server.Requests().size(), 4u);
}

}  // namespace
