/*
 * PbxCallControl drives call state in the shared PbxModel. Each public operation checks that the
 * objects exist and are in fitting states. It then updates statuses, digits, call start and caller
 * id, and appends the built event frames to an Outcome in send order. A refusal returns before
 * anything in the model is touched. Pair, Link and SeizeLine set both sides of a link together,
 * while Release clears one side only. A connected line call ending in OnHook goes through
 * LogLineCall into EndLoggedCall, which stores the log entry and emits the call record.
 */
#include "pbxcallcontrol.h"

#include "engineerrorcode.h"
#include "pbxeventbuilder.h"
#include "pbxnumbering.h"

#include <algorithm>

namespace {

// Written into both link fields when an object is released.
constexpr std::uint8_t kNone = PbxObjectStatus::kNone;
// The calls that end before the engine's call-log requests go to 09100001, 09100002, ...
constexpr int kFirstCallBeforeLogRequest = 100001;
// Dialled as the whole number, this takes the lowest-index idle line.
const QString kAnyLineCode = QStringLiteral("0");

QString Name(std::uint8_t objectType, int index)
{
    static const char* const kNames[] = {"system", "extension", "line", "entry phone", "relay"};
    const char* name = objectType <= kObjectRelay ? kNames[objectType] : "object";
    return QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(index);
}

// Keeps the low 8 bits only, so an index of 256 becomes 0.
std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }

}  // namespace

// False for an object that does not exist, so callers also rely on it as an existence check.
bool PbxCallControl::IsIdle(std::uint8_t objectType, int index) const
{
    return m_model.HasObject(objectType, index) && m_model.Status(objectType, index).state == kStateReady;
}

// Returns the lowest idle line index, or -1 when every line is busy.
int PbxCallControl::FreeLine() const
{
    for (int line = 0; line < m_model.Count(kObjectLine); ++line) {
        if (IsIdle(kObjectLine, line))
            return line;
    }
    return -1;
}

// Only this side is reset, and the partner is left to the caller. The handset is zeroed without a
// handset event, so OnHook emits that event before calling this.
void PbxCallControl::Release(Outcome& outcome, std::uint8_t objectType, int index)
{
    PbxObjectStatus& status = m_model.Status(objectType, index);
    status.state = kStateReady;
    status.linkType = kNone;
    status.linkIndex = kNone;
    status.handset = 0;
    if (objectType == kObjectExtension) {
        m_model.Digits(index).clear();
        m_model.CallStart(index) = QDateTime();
        m_model.CallOutgoing(index) = false;
    } else if (objectType == kObjectLine) {
        m_model.CallerId(index).clear();
    }
    outcome.events << BuildStateEvent(objectType, Byte(index), kStateReady);
}

// Both sides end up connected, but only this extension's call start is stamped, and the link event
// names it first.
void PbxCallControl::Link(Outcome& outcome, int extension, std::uint8_t partnerType, int partnerIndex)
{
    Pair(extension, kStateConnected, partnerType, partnerIndex, kStateConnected);
    m_model.CallStart(extension) = m_model.Now();
    outcome.events << BuildLinkEvent(kObjectExtension, Byte(extension), partnerType, Byte(partnerIndex));
}

// Sets statuses only and emits no events.
void PbxCallControl::Pair(int extension, std::uint8_t ownState, std::uint8_t partnerType, int partnerIndex,
                          std::uint8_t partnerState)
{
    PbxObjectStatus& own = m_model.Status(kObjectExtension, extension);
    PbxObjectStatus& partner = m_model.Status(partnerType, partnerIndex);
    own.state = ownState;
    own.linkType = partnerType;
    own.linkIndex = Byte(partnerIndex);
    partner.state = partnerState;
    partner.linkType = kObjectExtension;
    partner.linkIndex = Byte(extension);
}

// Clearing the digits makes the digits dialled after this form the called number. The outgoing
// flag picks the number and pulses when the call is logged.
void PbxCallControl::SeizeLine(Outcome& outcome, int extension, int line)
{
    Pair(extension, kStateExternalCall, kObjectLine, line, kStateOutgoingCall);
    m_model.Digits(extension).clear();
    m_model.CallOutgoing(extension) = true;
    outcome.events << BuildStateEvent(kObjectExtension, Byte(extension), kStateExternalCall)
                   << BuildStateEvent(kObjectLine, Byte(line), kStateOutgoingCall);
}

// Access codes number lines from 1 while indices start at 0, hence k - 1. The first idle line
// whose code matches wins, and a matching but busy line is skipped.
bool PbxCallControl::SeizeLineByDigits(Outcome& outcome, int extension, const QString& digits)
{
    int line = -1;
    if (digits == kAnyLineCode) {
        line = FreeLine();
    } else {
        const PbxInitialization initialization = m_model.Initialization();
        for (int k = 1; k <= m_model.Count(kObjectLine) && line < 0; ++k) {
            if (digits == FormatLineAccessCode(Byte(k), initialization, m_model.Configuration()) &&
                IsIdle(kObjectLine, k - 1))
                line = k - 1;
        }
    }
    if (line < 0)
        return false;
    SeizeLine(outcome, extension, line);
    return true;
}

// Stops at the first other extension whose number or port code equals the digits. If that
// extension is busy, nothing happens and the caller goes on dialling. If none matches, nothing
// happens either.
void PbxCallControl::RingCalledExtension(Outcome& outcome, int caller, const QString& digits)
{
    const PbxInitialization initialization = m_model.Initialization();
    for (int called = 0; called < m_model.Count(kObjectExtension); ++called) {
        const QByteArray programming = m_model.Programming(kObjectExtension, called);
        const std::uint16_t programmed = ProgrammedExtensionNumber(
            {reinterpret_cast<const std::uint8_t*>(programming.constData()), static_cast<std::size_t>(programming.size())});
        // An extension is dialled by its number, or by its port code ("#" and its index) as the operator
        // console dials it.
        const bool dialled =
            DefaultExtensionNumber(Byte(called), initialization, m_model.Configuration(), programmed) == digits ||
            FormatExtensionPortCode(Byte(called), initialization) == digits;
        if (called == caller || !dialled)
            continue;
        if (!IsIdle(kObjectExtension, called))
            return;
        Pair(caller, kStateOutgoingCall, kObjectExtension, called, kStateIncomingCall);
        outcome.events << BuildStateEvent(kObjectExtension, Byte(caller), kStateOutgoingCall)
                       << BuildRingEvent(Byte(called), PbxRingType::kInternal, kObjectExtension, Byte(caller))
                       << BuildStateEvent(kObjectExtension, Byte(called), kStateIncomingCall);
        return;
    }
}

// Nothing is logged without a valid start, which only Link sets. A start of 10:00:00 ending at
// 10:01:30 gives 90 seconds; a start after now gives 0.
void PbxCallControl::LogLineCall(Outcome& outcome, int extension, int line)
{
    const QDateTime start = m_model.CallStart(extension);
    if (!start.isValid())
        return;
    const bool outgoing = m_model.CallOutgoing(extension);
    PbxLoggedCall call;
    call.start = start;
    call.durationSeconds = static_cast<int>(std::max<qint64>(0, start.secsTo(m_model.Now())));
    call.line = Byte(line);
    call.pulses = m_model.LoggedPulses(call.durationSeconds, outgoing);
    call.outgoing = outgoing;
    call.number = outgoing ? m_model.Digits(extension) : m_model.CallerId(line);
    // Only the events are kept: EndLoggedCall refuses only a missing extension, and OnHook has
    // already checked that.
    outcome.events << EndLoggedCall(extension, call).events;
}

// The record keeps times of day only, so a 20-second call starting at 23:59:50 has an end of
// 00:00:10.
PbxCallControl::Outcome PbxCallControl::EndLoggedCall(int extension, const PbxLoggedCall& call)
{
    if (!m_model.HasObject(kObjectExtension, extension))
        return Refused(QStringLiteral("no %1").arg(Name(kObjectExtension, extension)));
    m_model.AddLoggedCall(extension, call);
    PbxCallRecord record;
    record.line = call.line;
    record.outgoing = call.outgoing;
    record.extension = static_cast<std::uint16_t>(extension);
    record.start = call.start.time();
    record.end = call.start.addSecs(call.durationSeconds).time();
    record.pulses = static_cast<std::uint16_t>(call.pulses);
    record.number = call.number;
    Outcome outcome;
    outcome.events << BuildCallRecordEvent(record);
    return outcome;
}

// A count of 0 means no call is due. Otherwise the count sets both the duration and the number:
// count 1 gives "09100001" and a 1-second call, count 2 gives "09100002" and 2 seconds.
PbxCallControl::Outcome PbxCallControl::EndCallBeforeLogRequest(PbxModel::LogRequest request, int extension)
{
    const int count = m_model.TakeCallBeforeLogRequest(request);
    if (count == 0 || !m_model.HasObject(kObjectExtension, extension))
        return {};
    // Each call starts a second before the one ended before it, so that no two share start and line.
    PbxLoggedCall call;
    call.durationSeconds = count;
    call.start = m_model.Now().addSecs(-call.durationSeconds);
    call.outgoing = !m_model.CallsBeforeLogRequestsIncoming(request);
    call.pulses = m_model.LoggedPulses(call.durationSeconds, call.outgoing);
    call.number = QStringLiteral("09%1").arg(kFirstCallBeforeLogRequest + count - 1);
    return EndLoggedCall(extension, call);
}

// A ringing extension answers; a ready one moves to waiting for selection; any other state is
// refused as busy.
PbxCallControl::Outcome PbxCallControl::OffHook(int extension)
{
    if (!m_model.HasObject(kObjectExtension, extension))
        return Refused(QStringLiteral("no %1").arg(Name(kObjectExtension, extension)));
    PbxObjectStatus& own = m_model.Status(kObjectExtension, extension);
    Outcome outcome;
    if (own.state == kStateIncomingCall) {
        // Answer: the call's partner and this extension are linked.
        own.handset = 1;
        outcome.events << BuildHandsetEvent(Byte(extension), true);
        const std::uint8_t partnerType = own.linkType;
        const int partnerIndex = own.linkIndex;
        // The caller is linked from its own side, so the link event names the caller first and its
        // start is stamped. The answering extension then copies that start so both sides agree.
        if (partnerType == kObjectExtension && m_model.HasObject(kObjectExtension, partnerIndex)) {
            Link(outcome, partnerIndex, kObjectExtension, extension);
            m_model.CallStart(extension) = m_model.CallStart(partnerIndex);
        } else if (m_model.HasObject(partnerType, partnerIndex)) {
            Link(outcome, extension, partnerType, partnerIndex);
        } else {
            // A wake-up call has no partner to link: lifting the handset ends it.
            Release(outcome, kObjectExtension, extension);
        }
        return outcome;
    }
    if (own.state != kStateReady)
        return Refused(QStringLiteral("%1 is busy").arg(Name(kObjectExtension, extension)));
    own.handset = 1;
    own.state = kStateWaitingSelection;
    outcome.events << BuildHandsetEvent(Byte(extension), true)
                   << BuildStateEvent(kObjectExtension, Byte(extension), kStateWaitingSelection);
    return outcome;
}

PbxCallControl::Outcome PbxCallControl::OnHook(int extension)
{
    if (!m_model.HasObject(kObjectExtension, extension))
        return Refused(QStringLiteral("no %1").arg(Name(kObjectExtension, extension)));
    // A copy, because Release below clears the live status while its link fields are still needed.
    const PbxObjectStatus own = m_model.Status(kObjectExtension, extension);
    if (own.state == kStateReady)
        return Refused(QStringLiteral("%1 is idle").arg(Name(kObjectExtension, extension)));

    Outcome outcome;
    const bool partnerExists = m_model.HasObject(own.linkType, own.linkIndex);
    // The partner counts only if its link points back here, so a one-sided stale link never
    // releases an unrelated object.
    const bool partnerLinked = partnerExists && m_model.Status(own.linkType, own.linkIndex).linkType == kObjectExtension &&
                               m_model.Status(own.linkType, own.linkIndex).linkIndex == extension;
    if (own.state == kStateConnected && own.linkType == kObjectLine && partnerLinked)
        LogLineCall(outcome, extension, own.linkIndex);
    // The call record follows the state events, as the PBX reports the end of a call.
    QList<QByteArray> record = outcome.events;
    // The log events are held back so the handset and state events go first. The order becomes:
    // own handset, own ready, partner handset, partner ready, then the record.
    outcome.events.clear();

    if (own.handset)
        outcome.events << BuildHandsetEvent(Byte(extension), false);
    Release(outcome, kObjectExtension, extension);
    if (partnerLinked) {
        if (own.linkType == kObjectExtension && m_model.Status(kObjectExtension, own.linkIndex).handset)
            outcome.events << BuildHandsetEvent(own.linkIndex, false);
        Release(outcome, own.linkType, own.linkIndex);
    }
    outcome.events += record;
    return outcome;
}

// Each digit is added to the stored digits and the whole string is tested. For example, Dial(2,
// "0123", true) from idle takes the line on "0", with no digit event for it. Then "1", "2" and "3"
// build the called number, each with a digit event. In ringing or outgoing-call states digits are
// ignored.
PbxCallControl::Outcome PbxCallControl::Dial(int extension, const QString& digits, bool fromKeypad)
{
    if (!m_model.HasObject(kObjectExtension, extension))
        return Refused(QStringLiteral("no %1").arg(Name(kObjectExtension, extension)));
    Outcome outcome;
    if (m_model.Status(kObjectExtension, extension).state == kStateReady)
        outcome = OffHook(extension);

    // A reference into the model, so state changes made by the helpers are seen on the next digit.
    PbxObjectStatus& own = m_model.Status(kObjectExtension, extension);
    for (const QChar digit : digits) {
        const QString candidate = m_model.Digits(extension) + digit;
        const bool keyed = fromKeypad;
        switch (own.state) {
        case kStateWaitingSelection:
        case kStateDialling:
            // When a line is taken the digit is consumed: it is neither stored nor reported.
            if (SeizeLineByDigits(outcome, extension, candidate))
                break;
            if (own.state == kStateWaitingSelection) {
                own.state = kStateDialling;
                outcome.events << BuildStateEvent(kObjectExtension, Byte(extension), kStateDialling);
            }
            m_model.Digits(extension) = candidate;
            if (keyed)
                outcome.events << BuildDigitEvent(Byte(extension), digit.toLatin1());
            // Once a ring succeeds the state becomes outgoing call, and the remaining digits fall
            // to the default case.
            RingCalledExtension(outcome, extension, candidate);
            break;
        case kStateExternalCall:
            m_model.Digits(extension) = candidate;
            if (keyed)
                outcome.events << BuildDigitEvent(Byte(extension), digit.toLatin1());
            break;
        case kStateConnected:
            // Tones during a call: reported, not part of the called number.
            if (keyed)
                outcome.events << BuildDigitEvent(Byte(extension), digit.toLatin1());
            break;
        default:
            break;
        }
    }
    return outcome;
}

// A seized line is answered by linking it; an internal call is answered by the called extension
// going off hook. Any other state is refused.
PbxCallControl::Outcome PbxCallControl::Connect(int extension)
{
    if (!m_model.HasObject(kObjectExtension, extension))
        return Refused(QStringLiteral("no %1").arg(Name(kObjectExtension, extension)));
    const PbxObjectStatus own = m_model.Status(kObjectExtension, extension);
    if (own.state == kStateExternalCall && m_model.HasObject(kObjectLine, own.linkIndex)) {
        Outcome outcome;
        Link(outcome, extension, kObjectLine, own.linkIndex);
        return outcome;
    }
    if (own.state == kStateOutgoingCall && m_model.HasObject(kObjectExtension, own.linkIndex))
        return OffHook(own.linkIndex);
    return Refused(QStringLiteral("%1 has no call to connect").arg(Name(kObjectExtension, extension)));
}

PbxCallControl::Outcome PbxCallControl::PlaceCall(int extension, int line, const QString& number)
{
    if (!IsIdle(kObjectExtension, extension))
        return Refused(QStringLiteral("%1 is not idle").arg(Name(kObjectExtension, extension)));
    if (!IsIdle(kObjectLine, line))
        return Refused(QStringLiteral("%1 is not idle").arg(Name(kObjectLine, line)));
    // From idle, OffHook cannot refuse, and the Dial below runs in the external-call state, so the
    // number becomes the called digits with keypad events before Link stamps the start.
    Outcome outcome = OffHook(extension);
    SeizeLine(outcome, extension, line);
    outcome.events += Dial(extension, number, true).events;
    Link(outcome, extension, kObjectLine, line);
    return outcome;
}

PbxCallControl::Outcome PbxCallControl::Ring(int extension, std::uint8_t fromType, int fromIndex, const QString& callerId,
                                             CallerIdFormat format)
{
    if (!IsIdle(kObjectExtension, extension))
        return Refused(QStringLiteral("%1 is not idle").arg(Name(kObjectExtension, extension)));
    // The caller type must lie between kObjectExtension and kObjectEntryPhone in code order, must
    // be idle, and cannot be the called extension itself.
    if (fromType < kObjectExtension || fromType > kObjectEntryPhone || !IsIdle(fromType, fromIndex) ||
        (fromType == kObjectExtension && fromIndex == extension))
        return Refused(QStringLiteral("%1 cannot call").arg(Name(fromType, fromIndex)));

    Outcome outcome;
    PbxObjectStatus& caller = m_model.Status(fromType, fromIndex);
    caller.linkType = kObjectExtension;
    caller.linkIndex = Byte(extension);
    std::uint8_t ringType = PbxRingType::kFromLine;
    // The caller's state depends on its type: a line is incoming and keeps the caller id for the
    // log, an entry phone is dialling, and an extension is outgoing with its handset lifted.
    if (fromType == kObjectLine) {
        caller.state = kStateIncomingCall;
        m_model.CallerId(fromIndex) = callerId;
    } else if (fromType == kObjectEntryPhone) {
        caller.state = kStateDialling;
        ringType = PbxRingType::kFromEntryPhone;
    } else {
        caller.state = kStateOutgoingCall;
        caller.handset = 1;
        ringType = PbxRingType::kInternal;
        outcome.events << BuildHandsetEvent(Byte(fromIndex), true);
    }
    outcome.events << BuildStateEvent(fromType, Byte(fromIndex), caller.state);

    PbxObjectStatus& own = m_model.Status(kObjectExtension, extension);
    own.state = kStateIncomingCall;
    own.linkType = fromType;
    own.linkIndex = Byte(fromIndex);
    outcome.events << BuildRingEvent(Byte(extension), ringType, fromType, Byte(fromIndex))
                   << BuildStateEvent(kObjectExtension, Byte(extension), kStateIncomingCall);
    // The caller id comes after the first ring, as on an analogue line.
    if (fromType == kObjectLine && !callerId.isEmpty())
        outcome.events << BuildCallerIdEvent(Byte(fromIndex), callerId, m_model.Now(), format);
    return outcome;
}

// Only events are produced; the extension's status in the model stays as it is. Elements 2 to 4
// are read as hours, minutes and seconds, and an invalid time falls back to now.
PbxCallControl::Outcome PbxCallControl::WakeUpCall(int extension, std::uint8_t answer)
{
    if (!IsIdle(kObjectExtension, extension))
        return Refused(QStringLiteral("%1 is not idle").arg(Name(kObjectExtension, extension)));
    const auto wakeUp = m_model.WakeUp(extension);
    QTime time(wakeUp[2], wakeUp[3], wakeUp[4]);
    if (!time.isValid())
        time = m_model.Now().time();
    Outcome outcome;
    outcome.events << BuildRingEvent(Byte(extension), PbxRingType::kInternal, kObjectSystem, 0)
                   << BuildStateEvent(kObjectExtension, Byte(extension), kStateIncomingCall)
                   << BuildStateEvent(kObjectExtension, Byte(extension), kStateReady)
                   << BuildWakeUpResultEvent(Byte(extension), answer, time);
    return outcome;
}

// Any state value is accepted once the object exists; link fields and handset are left unchanged.
PbxCallControl::Outcome PbxCallControl::SetState(std::uint8_t objectType, int index, std::uint8_t state)
{
    if (!m_model.HasObject(objectType, index))
        return Refused(QStringLiteral("no %1").arg(Name(objectType, index)));
    m_model.Status(objectType, index).state = state;
    Outcome outcome;
    outcome.events << BuildStateEvent(objectType, Byte(index), state);
    return outcome;
}
