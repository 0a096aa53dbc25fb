/*
 * A client of the engine server that sends one PBX request per TCP connection and returns an
 * EngineErrorCode instead of throwing. Each request method builds a frame into a local buffer and
 * passes it through Request to Transact. Transact connects, writes the header and body, and reads
 * a reply header and then the data it announces. Replies are then checked for their length, their
 * code and the object they name. A stop descriptor, when set, ends socket waits and pauses early.
 * A result of kResourceNotOpen from an off-hook, a key press or a dial then leads to a hang-up.
 * One process-wide wait observer, bound to the thread that registered it, is told of that thread's
 * socket waits.
 */
#include "engineclient.h"

#include "blockingsocket.h"
#include "dialleddigitsrecorder.h"
#include "dialplan.h"
#include "enginereplyheader.h"
#include "pbxacknowledgement.h"
#include "pbxanswermatch.h"
#include "pbxcode.h"
#include "pbxframe.h"
#include "socketaddress.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include <poll.h>

namespace {

constexpr int kSendSeconds = 2;
constexpr int kKeySeconds = 6;
// Whole answer lengths, header included; ReadStatus, ReadClock and ReadWakeUp accept only replies
// of exactly these lengths.
constexpr std::size_t kStatusAnswerSize = 11;
constexpr std::size_t kClockAnswerSize = 10;
constexpr std::size_t kWakeUpAnswerSize = 10;
constexpr std::uint8_t kPingBody[] = {0};

constexpr int kHangUpSeconds = 6;  // a dial cut short by the stop is hung up within the usual budget

bool HasCode(const EngineReply& reply, std::uint8_t code)
{
    // False for a reply too short to hold a code, so an empty or cut reply never matches any code.
    return reply.length > kPbxCodeOffset && reply.data[kPbxCodeOffset] == code;
}

std::span<const std::uint8_t> Payload(const EngineReply& reply)
{
    // Clamped to the reply's length: a reply shorter than the payload offset yields an empty span
    // rather than one that starts past its end.
    return reply.Bytes().subspan(std::min(reply.length, kPbxPayloadOffset));
}

// Copies `count` payload bytes of the reply into `out`.
template <std::size_t N>
void CopyPayload(const EngineReply& reply, std::size_t count, std::array<std::uint8_t, N>& out)
{
    // Reads from the payload offset without looking at reply.length; each caller checks the
    // reply's length before it calls.
    std::copy_n(reply.data.begin() + kPbxPayloadOffset, count, out.begin());
}

// The window thread's observer of waits for the engine (SetWindowWaitObserver).
struct WindowWaitObserver {
    // Guards the observer and thread pair, which SetWindowWaitObserver writes while requests on
    // any thread read it.
    std::mutex mutex;
    BusyWaitObserver* observer = nullptr;
    std::thread::id thread;
};

WindowWaitObserver& WindowWait()
{
    // A function-local static, so it is built on first use, and that first build is safe even when
    // several threads get here together.
    static WindowWaitObserver windowWait;
    return windowWait;
}

// The observer of this thread's waits, when this is the window thread.
BusyWaitObserver* ThisThreadsWaitObserver()
{
    WindowWaitObserver& windowWait = WindowWait();
    const std::lock_guard lock(windowWait.mutex);
    // Every other thread gets nullptr, so only waits on the thread that registered the observer
    // are reported to it.
    return windowWait.thread == std::this_thread::get_id() ? windowWait.observer : nullptr;
}

}  // namespace

// Binds the observer to the calling thread. A later call from another thread moves it there, and
// nullptr switches reporting off.
void CEngineClient::SetWindowWaitObserver(BusyWaitObserver* observer)
{
    WindowWaitObserver& windowWait = WindowWait();
    const std::lock_guard lock(windowWait.mutex);
    windowWait.observer = observer;
    windowWait.thread = std::this_thread::get_id();
}

// The address is worked out once here, and every request connects to it anew.
CEngineClient::CEngineClient(const std::string& serverAddress, std::uint16_t port)
    : m_address(MakeSocketAddress(serverAddress, port))
{
}

bool CEngineClient::StopRequested() const
{
    // Without a stop descriptor a stop is never requested.
    if (m_stopFd < 0)
        return false;
    pollfd stop{m_stopFd, POLLIN, 0};
    // A zero time-out makes this a test, not a wait: true only while the descriptor is readable
    // right now.
    return ::poll(&stop, 1, 0) > 0;
}

void CEngineClient::Pause(std::chrono::milliseconds time) const
{
    // An injected sleep function comes first. Otherwise the pause waits on the stop descriptor, so
    // a stop ends it early, and the next StopRequested check sees the stop.
    if (m_sleep) {
        m_sleep(time);
    } else if (m_stopFd >= 0) {
        pollfd stop{m_stopFd, POLLIN, 0};
        ::poll(&stop, 1, static_cast<int>(time.count()));
    } else {
        std::this_thread::sleep_for(time);
    }
}

EngineErrorCode CEngineClient::HangUpWhenStopped(std::uint8_t pbx, std::uint8_t extension,
                                                 EngineErrorCode result) const
{
    // Only kResourceNotOpen with the stop still readable leads to a hang-up. Any other result is
    // passed on as it is.
    if (result != kResourceNotOpen || !StopRequested())
        return result;
    // The copy drops the stop descriptor, so its OnHook is not cut short by the same stop. The
    // original result is returned whatever OnHook gives.
    CEngineClient unstoppable(*this);
    unstoppable.m_stopFd = -1;
    unstoppable.OnHook(pbx, extension, false, kHangUpSeconds);
    return result;
}

EngineErrorCode CEngineClient::Transact(std::uint8_t target, std::span<const std::uint8_t> body,
                                        EngineReply& reply, int seconds) const
{
    // Cleared first, so reply.length stays 0 on every path except a reply that came in full.
    reply.length = 0;
    // An oversized body is refused before any connection is made.
    if (body.size() > kMaxRequestFrameSize)
        return kClientSocketFailure;
    const EngineRequestHeader header{target, static_cast<std::uint8_t>(body.size()), EngineBudget(seconds)};
    // The reply wait is derived from the encoded budget rather than from seconds directly, so the
    // wait matches what the server is told.
    const int wait = EngineReplyWaitSeconds(header.budget);

    // Header and body leave in one write, so that they do not wait on each other's acknowledgement.
    std::array<std::uint8_t, EngineRequestHeader::kSize + kMaxRequestFrameSize> request{};
    const auto encoded = header.Encode();
    // The inner copy returns the end of the header, so the body lands right behind it.
    std::copy(body.begin(), body.end(), std::copy(encoded.begin(), encoded.end(), request.begin()));

    CBlockingSocket socket;
    // The stop descriptor makes every wait of this socket end once a stop is signalled, and the
    // catch below maps that interruption to kResourceNotOpen.
    socket.SetAbortDescriptor(m_stopFd);
    socket.SetWaitObserver(ThisThreadsWaitObserver());
    try {
        socket.Create(CBlockingSocket::kStream);
        socket.Connect(m_address);
        socket.SendFull(request.data(), EngineRequestHeader::kSize + body.size(), kSendSeconds);

        std::uint8_t replyBytes[EngineReplyHeader::kSize] = {};
        // A header cut short because the peer closed is a short header, not an exception. Silence
        // within the wait throws and ends as kClientSocketFailure.
        if (socket.ReceiveFull(replyBytes, sizeof replyBytes, wait) < sizeof replyBytes)
            return kClientShortHeader;
        const EngineReplyHeader replyHeader = EngineReplyHeader::Decode(replyBytes);
        // The server echoes the budget back; a different value is treated as a reply that does not
        // belong to this request.
        if (replyHeader.echo != header.budget)
            return kClientEchoMismatch;
        // A header without data carries the server's status as the result, which can be kNoError
        // itself.
        if (replyHeader.length == 0)
            return static_cast<EngineErrorCode>(replyHeader.status);
        // Data shorter than announced leaves reply.length at 0.
        if (socket.ReceiveFull(reply.data.data(), replyHeader.length, wait) < replyHeader.length)
            return kClientShortData;
        reply.length = replyHeader.length;
        return kNoError;
    } catch (const CBlockingSocketException& failure) {
        // An interruption counts as a stop only when this client has a stop descriptor. Every
        // other failure, time-outs included, becomes kClientSocketFailure.
        return failure.IsInterrupted() && m_stopFd >= 0 ? kResourceNotOpen : kClientSocketFailure;
    }
}

EngineErrorCode CEngineClient::Request(std::uint8_t pbx, std::span<const std::uint8_t> frame, EngineReply& reply,
                                       int seconds) const
{
    reply.length = 0;
    // The PBX number and a non-empty frame are checked before any connection is made.
    if (pbx > EngineRequestHeader::kMaxPbxTarget)
        return kServerUnknownTarget;
    if (frame.empty())
        return kClientSocketFailure;
    return Transact(pbx, frame, reply, seconds);
}

EngineErrorCode CEngineClient::AcknowledgedRequest(std::uint8_t pbx, std::span<const std::uint8_t> frame,
                                                   int seconds) const
{
    EngineReply reply;
    const EngineErrorCode result = Request(pbx, frame, reply, seconds);
    if (result != kNoError)
        return result;
    // The acknowledgement must name the code of the request frame that was sent.
    return CheckAcknowledgement(reply.Bytes(), frame[kPbxCodeOffset]);
}

EngineErrorCode CEngineClient::RequestWithoutData(std::uint8_t target, std::span<const std::uint8_t> body) const
{
    EngineReply reply;
    // Passes 0 seconds. Success means the server answered with no data at all; any data means
    // kAnswerNotAcceptable.
    const EngineErrorCode result = Transact(target, body, reply, 0);
    if (result != kNoError)
        return result;
    return reply.length == 0 ? kNoError : kAnswerNotAcceptable;
}

EngineErrorCode CEngineClient::ReadInitialization(std::uint8_t pbx, PbxInitialization& initialization,
                                                  int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize];
    EngineReply reply;
    // The builder fills the frame and returns its length, so only the bytes written are sent; the
    // other requests follow the same pattern.
    const EngineErrorCode result = Request(pbx, {frame, BuildInitializationRequestFrame(frame)}, reply, seconds);
    if (result != kNoError)
        return result;
    return initialization.Decode(reply.Bytes()) ? kNoError : kAnswerNotAcceptable;
}

EngineErrorCode CEngineClient::ReadSystemConfiguration(std::uint8_t pbx, PbxSystemConfiguration& configuration,
                                                       int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize];
    EngineReply reply;
    const EngineErrorCode result = Request(pbx, {frame, BuildConfigurationRequestFrame(frame)}, reply, seconds);
    if (result != kNoError)
        return result;
    return configuration.Decode(reply.Bytes()) ? kNoError : kAnswerNotAcceptable;
}

EngineErrorCode CEngineClient::RequestStateEvents(std::uint8_t pbx, std::uint8_t parameter, int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize + 1];
    return AcknowledgedRequest(pbx, {frame, BuildStateReportingFrame(frame, parameter)}, seconds);
}

EngineErrorCode CEngineClient::ReadProgrammation(std::uint8_t pbx, std::uint8_t objectType, std::uint8_t index,
                                                 ProgrammingRecord& record, int seconds) const
{
    const std::size_t kept = ProgrammingRecordSize(objectType);
    // An object type without a record size is not read at all: success without a request, and the
    // record is left as it was.
    if (kept == 0)
        return kNoError;
    std::uint8_t frame[kPbxFrameHeaderSize + 2];
    EngineReply reply;
    const EngineErrorCode result =
        Request(pbx, {frame, BuildProgrammingReadFrame(frame, objectType, index)}, reply, seconds);
    if (result != kNoError)
        return result;
    // An answer for another object (a late one to an earlier read) is not this object's record.
    if (!HasCode(reply, PbxCode::kProgrammingRead) || reply.length < kept + kPbxFrameHeaderSize ||
        !ProgrammingAnswerNames(Payload(reply), objectType, index))
        return kAnswerNotAcceptable;
    CopyPayload(reply, kept, record);
    return kNoError;
}

EngineErrorCode CEngineClient::ReadStatus(std::uint8_t pbx, std::uint8_t objectType, std::uint8_t index,
                                          PbxStatusBytes& status, int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize + 2];
    EngineReply reply;
    const EngineErrorCode result = Request(pbx, {frame, BuildStatusReadFrame(frame, objectType, index)}, reply, seconds);
    if (result != kNoError)
        return result;
    if (reply.length != kStatusAnswerSize || !HasCode(reply, PbxCode::kStatusRead))
        return kAnswerNotAcceptable;
    CopyPayload(reply, status.size(), status);
    return kNoError;
}

EngineErrorCode CEngineClient::ReadClock(std::uint8_t pbx, PbxClockBytes& clock, int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize];
    EngineReply reply;
    const EngineErrorCode result = Request(pbx, {frame, BuildClockReadFrame(frame)}, reply, seconds);
    if (result != kNoError)
        return result;
    if (reply.length != kClockAnswerSize || !HasCode(reply, PbxCode::kClockRead))
        return kAnswerNotAcceptable;
    CopyPayload(reply, clock.size(), clock);
    return kNoError;
}

EngineErrorCode CEngineClient::SetClock(std::uint8_t pbx, const PbxClockBytes& clock, int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize + 6];
    return AcknowledgedRequest(pbx, {frame, BuildClockSetFrame(frame, clock)}, seconds);
}

EngineErrorCode CEngineClient::ReadCallLogRecord(std::uint8_t pbx, std::uint8_t extension, bool next,
                                                 CallLogRecord& record, int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize + 3];
    EngineReply reply;
    const EngineErrorCode result =
        Request(pbx, {frame, BuildCallLogReadFrame(frame, extension, next)}, reply, seconds);
    if (result != kNoError)
        return result;
    return record.Decode(reply.Bytes()) ? kNoError : kAnswerNotAcceptable;
}

EngineErrorCode CEngineClient::ClearCallLog(std::uint8_t pbx, std::uint8_t extension, int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize + 2];
    return AcknowledgedRequest(pbx, {frame, BuildCallLogClearFrame(frame, extension)}, seconds);
}

EngineErrorCode CEngineClient::ReadWakeUp(std::uint8_t pbx, std::uint8_t extension, WakeUpBytes& wakeUp,
                                          int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize + 1];
    EngineReply reply;
    const EngineErrorCode result = Request(pbx, {frame, BuildWakeUpReadFrame(frame, extension)}, reply, seconds);
    if (result != kNoError)
        return result;
    if (reply.length != kWakeUpAnswerSize || !HasCode(reply, PbxCode::kWakeUpRead) ||
        !WakeUpAnswerNames(Payload(reply), extension))
        return kAnswerNotAcceptable;
    CopyPayload(reply, wakeUp.size(), wakeUp);
    return kNoError;
}

EngineErrorCode CEngineClient::PingServer() const
{
    return RequestWithoutData(EngineRequestHeader::kPingTarget, kPingBody);
}

EngineErrorCode CEngineClient::SendToClients(std::uint8_t pbx, std::span<const std::uint8_t> frame) const
{
    // Each PBX has its own relay target, kRelayTargetBase plus its number.
    if (pbx > EngineRequestHeader::kMaxRelayPbx)
        return kServerUnknownTarget;
    return RequestWithoutData(static_cast<std::uint8_t>(EngineRequestHeader::kRelayTargetBase + pbx), frame);
}

EngineErrorCode CEngineClient::HookRequest(std::uint8_t pbx, std::span<const std::uint8_t> frame,
                                           std::uint8_t extension, std::uint8_t keyState, bool noKey,
                                           int seconds) const
{
    // The reply's data is not examined; only the transaction's result counts.
    EngineReply reply;
    const EngineErrorCode result = Request(pbx, frame, reply, seconds);
    // After the hook frame succeeds, and unless noKey, key 64 is sent in the given state with its
    // own 6-second budget. That send's result becomes the result.
    if (result != kNoError || noKey)
        return result;
    const std::uint8_t keys[] = {kKey64, keyState};
    return SendKeys(pbx, extension, keys, kKeySeconds);
}

EngineErrorCode CEngineClient::OffHook(std::uint8_t pbx, std::uint8_t extension, bool noKey, int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize + 1];
    // Wrapped so that an off-hook interrupted by a stop still ends with the extension hung up.
    return HangUpWhenStopped(
        pbx, extension,
        HookRequest(pbx, {frame, BuildOffHookFrame(frame, extension)}, extension, kKeyPressed, noKey, seconds));
}

EngineErrorCode CEngineClient::OnHook(std::uint8_t pbx, std::uint8_t extension, bool noKey, int seconds) const
{
    std::uint8_t frame[kPbxFrameHeaderSize + 1];
    // Not wrapped in HangUpWhenStopped, so the hang-up that HangUpWhenStopped runs cannot start
    // another one.
    return HookRequest(pbx, {frame, BuildOnHookFrame(frame, extension)}, extension, kKeyReleased, noKey, seconds);
}

EngineErrorCode CEngineClient::PressKey64(std::uint8_t pbx, std::uint8_t extension, int seconds) const
{
    const std::uint8_t keys[] = {kKey64, kKeyPressed};
    return HangUpWhenStopped(pbx, extension, SendKeys(pbx, extension, keys, seconds));
}

EngineErrorCode CEngineClient::SendDigits(std::uint8_t pbx, std::uint8_t extension, std::string_view digits,
                                          int seconds) const
{
    std::uint8_t frame[kMaxRequestFrameSize];
    const std::size_t length = BuildDigitsFrame(frame, extension, digits);
    // A length of 0 from the builder means there was nothing to dial, and no request is made.
    if (length == 0)
        return kNoNumberToDial;
    EngineReply reply;
    return Request(pbx, {frame, length}, reply, seconds);
}

EngineErrorCode CEngineClient::SendKeys(std::uint8_t pbx, std::uint8_t extension, std::span<const std::uint8_t> keys,
                                        int seconds) const
{
    std::uint8_t frame[kMaxRequestFrameSize];
    EngineReply reply;
    return Request(pbx, {frame, BuildKeysFrame(frame, extension, keys)}, reply, seconds);
}

EngineErrorCode CEngineClient::DialNumber(std::uint8_t pbx, std::uint8_t extension, std::string_view text,
                                          bool relay, DialledDigitsRecorder* recorder, int seconds) const
{
    EngineErrorCode result = kNoError;
    // Sends one character per request, pausing between them as PlanDial decides.
    for (const DialStep& step : PlanDial(text)) {
        // Checked before every step, so a stop during a pause ends the dial at the next step and
        // hangs the extension up.
        if (StopRequested())
            return HangUpWhenStopped(pbx, extension, kResourceNotOpen);
        // Skipped characters only pause; nothing is sent or recorded for them.
        if (!step.sent) {
            Pause(step.pauseAfter);
            continue;
        }
        const char digit = step.character;
        result = SendDigits(pbx, extension, std::string_view(&digit, 1), seconds);
        // A failed digit ends the dial; if the failure came from the stop, the extension is hung
        // up first.
        if (result != kNoError)
            return HangUpWhenStopped(pbx, extension, result);
        Pause(step.pauseAfter);
        // Asked before the digit is appended, so the recorder answers from its state before this
        // digit is recorded.
        const bool enginesDigit = recorder && recorder->LeavesNextDigitToEngine();
        if (recorder)
            recorder->AppendDialledDigits(pbx, extension, QString(QLatin1Char(digit)));
        // Digits the engine is not left to report are relayed to the other clients as a
        // dial-on-station event. A relay failure does not stop the dial.
        if (relay && !enginesDigit) {
            const std::uint8_t event[] = {kPbxSync, kPbxSync, PbxCode::kDialOnStation, 2, extension,
                                          static_cast<std::uint8_t>(digit)};
            result = SendToClients(pbx, event);
        }
    }
    // The result of the last request made. Text that is empty or has only skipped characters gives
    // kNoError, and a relay failure is lost when a later digit overwrites it.
    return result;
}
