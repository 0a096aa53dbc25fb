/*
 * Turns each relayed datagram into changes of the operator console's status tables and into
 * redraws, and carries out the popup's acknowledgements of missed calls, messages and alarms.
 * Dispatch copies the datagram into an Event, which finds the sending PBX among the first and
 * second and maps its local object indexes into the combined tables. The handler chosen by the
 * event code then writes the tables and asks the redraw target to draw. Work that needs a database
 * statement goes through WithDatabase, which runs it at once or, during a wait or behind earlier
 * kept work, queues it once per key for RunKeptWork. Relays to the workstations always name the
 * first PBX.
 */
#include "engineeventdispatcher.h"

#include "consoleredrawtarget.h"
#include "engineclient.h"
#include "mainsettings.h"
#include "operatorconsolequeries.h"
#include "operatorconsolestate.h"
#include "operatorsettingsfiles.h"
#include "pbxframebuilders.h"
#include "pbxstateloader.h"
#include "sqldatabase.h"
#include "statustexts.h"

#include <algorithm>
#include <array>

namespace {

// The dispatcher's copy of a datagram: a listener slot's bytes and a terminating zero, so that a text at
// the end of the payload always ends.
constexpr std::size_t kDatagramSize = 128;
constexpr std::size_t kHeaderSize = 5;  // PBX identifier, 0x16 0x16, code, payload length
// The first byte of a datagram the engine sends about itself rather than about a PBX; such
// datagrams are dropped, and RecountUnreadNow passes this value as the second identifier when
// there is no second PBX.
constexpr std::uint8_t kEngineItself = 255;

// Byte 3 of the datagram, after the PBX identifier and the two 0x16 bytes, picks the handler in
// DispatchEvent; any other code is ignored.
enum EventCode : std::uint8_t {
    kDialledDigits = 13,
    kProgrammingRecord = 35,
    kWakeUpSetting = 39,
    kRinging = 51,
    kConnection = 60,
    kStateChange = 65,
    kProgrammingStored = 68,
    kCallerId = 70,
    kAlarm = 71,
    kMessageNotify = 160,
};

// Payload bytes each event reads before it may touch a table.
constexpr std::size_t kDigitsPayload = 1;
constexpr std::size_t kExtensionProgrammingPayload = 50;  // 48 bytes and the 16-bit word
constexpr std::size_t kLineProgrammingPayload = 12;
// Kind and local index, the first two payload bytes of the programming events.
constexpr std::size_t kTypeAndIndexPayload = 2;
constexpr std::size_t kWakeUpPayload = 5;
// Extension, ring type, link type and link index in a ringing event; kind and index of each side
// in a connection.
constexpr std::size_t kLinkPayload = 4;
// Kind, index and new state.
constexpr std::size_t kStatePayload = 3;
// Object kind (only extensions are taken), extension index, and the alarm kind or kAlarmCleared.
constexpr std::size_t kAlarmPayload = 3;
constexpr std::size_t kCallerIdPayload = 1;
// A message notification is one byte longer than the frame that BuildMessageNotifyFrame builds: the PBX
// identifier in front.
constexpr std::size_t kMessageNotifyDatagram = 10;

// kNoLink in a ringing event means the extension rings with no line or phone behind it;
// kLinkCleared replaces a line's link type when a state change turns it connected.
constexpr std::uint8_t kNoLink = 0;
constexpr std::uint8_t kLinkCleared = 255;
// Call directions: side A of a connection gets kFirstSide, side B kSecondSide.
constexpr std::uint8_t kFirstSide = 2;
constexpr std::uint8_t kSecondSide = 1;
// Index value asking for every object of a kind in a programming-stored event.
constexpr std::uint8_t kAllObjects = 255;
// kAlarmCleared in an event ends a pending alarm; pending flag 1 marks an alarm to show, 2 one
// answered.
constexpr std::uint8_t kAlarmCleared = 255;
constexpr std::uint8_t kAlarmPending = 1;
constexpr std::uint8_t kAlarmAnswered = 2;
// Popup alarm actions: kAlarmShowAction stores nothing; kAlarmAnswerAction also marks the alarm
// answered.
constexpr int kAlarmShowAction = 2;
constexpr int kAlarmAnswerAction = 0;
constexpr std::uint8_t kAlarmClearFrameCode = 0x47;
constexpr unsigned kMissedCallKinds = 0x04;  // the direction bit of missed calls
constexpr qint64 kMissedCallsAheadSeconds = 5 * 60;  // as the missed-call count looks ahead
// Set as the caller number of a ringing line that has neither number nor name.
inline const QByteArray kNoCallerId = QByteArrayLiteral("**NOCID**");

// The steps kept for the end of a wait, by what they do.
enum KeptStepKind : int {
    // First member of each kept step's key; with the two numbers it decides which requests count
    // as one step.
    kMissedCallStep,
    kEntryPhoneReleaseStep,
    kSystemConfigurationStep,
    kProgrammingStep,
    kUnreadCountStep,
    kUnreadFlagStep,
    kRedrawStep,
    kOwnExtensionStep,
};
// The steps kept once whatever their object: missed calls, unread flag, own extension; the system
// configuration of each of the two PBXs.
constexpr std::size_t kSingleSteps = 3 + 2;

// The spans given here reach the zero written after the datagram, so the text read ends within the
// copy.
QByteArray PayloadText(std::span<const std::uint8_t> text)
{
    return PbxTextField::Read(text);
}

}  // namespace

// One datagram's view: the PBX it came from, in the combined numbering.
struct EngineEventDispatcher::Event {
    std::array<std::uint8_t, kDatagramSize + 1> bytes{};
    // Bytes copied, at most kDatagramSize; a longer datagram is cut.
    std::size_t length = 0;
    bool secondPbx = false;
    // The engine's index of the PBX, which the database reads and writes for this event use.
    int listPosition = 0;
    PbxObjectCounts offset;  // objects of the first PBX ahead of this PBX's
    PbxObjectCounts counts;  // this PBX's own counts

    std::uint8_t Code() const { return bytes[3]; }
    // Taken from the bytes received, not from the header's length byte; DispatchEvent has checked
    // that length is at least kHeaderSize.
    std::size_t PayloadSize() const { return length - kHeaderSize; }
    // Payload byte n; within the array, bytes past the datagram read as zero.
    std::uint8_t P(std::size_t n) const { return bytes[kHeaderSize + n]; }
    std::span<const std::uint8_t> Payload() const
    {
        // The payload and the terminating zero after it.
        return std::span<const std::uint8_t>(bytes).subspan(kHeaderSize, PayloadSize() + 1);
    }
    // The combined index of an object of this PBX; -1 when it is outside the PBX's table of its kind.
    int Combined(std::uint8_t kind, std::uint8_t index) const
    {
        const auto pick = [kind](const PbxObjectCounts& c) {
            switch (kind) {
            case kObjectExtension: return c.extensions;
            case kObjectLine: return c.lines;
            case kObjectEntryPhone: return c.entryPhones;
            case kObjectRelay: return c.relays;
            default: return 0;
            }
        };
        // Example: first PBX with 16 extensions, second with 8; the second's extension 3 gives 16
        // + 3 = 19, its extension 8 gives -1. A kind outside the four has a count of zero, so it
        // always gives -1.
        return index < pick(counts) ? pick(offset) + index : -1;
    }
};

EngineEventDispatcher::EngineEventDispatcher(OperatorConsoleState& state, CSqlDatabase& database,
                                             MainSettings& settings, ConsoleRedrawTarget& target)
    : m_state(state), m_database(database), m_settings(settings), m_target(target), m_clock(&OleDate::Now)
{
}

void EngineEventDispatcher::Dispatch(std::span<const std::uint8_t> datagram)
{
    // Inside a wait no statement may start: the waiting connection refuses it, and another one would
    // start a wait of its own inside this one.
    ++m_eventsDispatched;
    // The hold in force is saved and put back after the event, so a dispatch inside an outer hold
    // leaves that hold on.
    const bool held = m_database.StatementsHeld();
    if (Waiting())
        m_database.HoldStatements(true);
    DispatchEvent(datagram);
    m_database.HoldStatements(held);
}

void EngineEventDispatcher::DispatchEvent(std::span<const std::uint8_t> datagram)
{
    Event event;
    // A datagram longer than kDatagramSize is cut; the zero after the copied bytes ends any text
    // at the payload's end.
    event.length = std::min(datagram.size(), kDatagramSize);
    std::copy_n(datagram.begin(), event.length, event.bytes.begin());
    event.bytes[event.length] = 0;
    // Too short for a header: nothing is read.
    if (event.length < kHeaderSize)
        return;
    // Every relayed datagram names its PBX by the engine's index, the PBX's position in the engine's list.
    const int pbx = event.bytes[0];
    if (pbx == kEngineItself)
        return;
    // The first PBX is tried before the second; a negative position, as Relay tests for, matches
    // no byte.
    if (pbx == PbxListPosition(m_database, m_state.firstPbxIdentifier)) {
        // The first PBX's objects start the combined tables, so its offset stays zero.
        event.counts = m_state.FirstCounts();
    } else if (m_state.hasSecondPbx && pbx == PbxListPosition(m_database, m_state.secondPbxIdentifier) &&
               m_state.SecondCounts().extensions > 0) {
        // A second PBX without extensions is treated as absent, and its datagrams are dropped.
        event.secondPbx = true;
        event.offset = m_state.FirstCounts();
        event.counts = m_state.SecondCounts();
    } else {
        return;
    }
    event.listPosition = pbx;
    switch (event.Code()) {
    case kDialledDigits: OnDialledDigits(event); break;
    case kProgrammingRecord: OnProgrammingRecord(event); break;
    case kWakeUpSetting: OnWakeUpSetting(event); break;
    case kRinging: OnRinging(event); break;
    case kConnection: OnConnection(event); break;
    case kStateChange: OnStateChange(event); break;
    case kProgrammingStored: OnProgrammingStored(event); break;
    case kCallerId: OnCallerId(event); break;
    // Alarms are taken from the first PBX only; the popup's alarm calls also index the first PBX's
    // extensions only.
    case kAlarm:
        if (!event.secondPbx)
            OnAlarm(event);
        break;
    case kMessageNotify: OnMessageNotify(event); break;
    default: break;
    }
}

void EngineEventDispatcher::Redraw(std::uint8_t kind, int index)
{
    // Redraws do not go through WithDatabase: they draw at once even behind kept work, and only
    // during a wait is a second drawing kept, once per object.
    const auto redraw = [this, kind, index] { m_target.RedrawObject(static_cast<PbxObjectType>(kind), index); };
    redraw();
    // Drawn without the texts the database gives (a contact's name): drawn again whole after the wait.
    if (Waiting())
        Keep({kRedrawStep, kind, index}, redraw);
}

void EngineEventDispatcher::RefreshOwnExtension(const Event& event)
{
    // The own extension belongs to the first PBX, as IsOwnExtension also requires.
    if (event.secondPbx)
        return;
    const auto refresh = [this] {
        // FormatOwnExtensionStatus is handed the database; during a wait the same refresh is kept
        // to run again after it.
        RebuildOwnExtensionStatus();
        m_target.RefreshOwnExtension();
    };
    refresh();
    if (Waiting())
        Keep({kOwnExtensionStep, 0, 0}, refresh);
}

void EngineEventDispatcher::RefreshPopup(const Event& event)
{
    // Unlike a redraw, a popup refresh is never kept for after a wait.
    if (!event.secondPbx)
        m_target.RefreshPopup();
}

void EngineEventDispatcher::RebuildOwnExtensionStatus()
{
    FormatOwnExtensionStatus(m_state, m_database, m_state.ownExtensionStateText, m_state.ownExtensionPeerText);
}

bool EngineEventDispatcher::IsOwnExtension(const Event& event, int combined) const
{
    // The first PBX's combined index equals its local one, so it compares straight with the own
    // extension number.
    return !event.secondPbx && combined == m_state.ownExtension;
}

void EngineEventDispatcher::OnDialledDigits(const Event& event)
{
    // Payload byte 0 is the extension; the digits follow as a zero-ended text.
    if (event.PayloadSize() < kDigitsPayload)
        return;
    const int extension = event.Combined(kObjectExtension, event.P(0));
    if (extension < 0)
        return;
    ExtensionEntry& entry = m_state.tables.extensionStatus[static_cast<std::size_t>(extension)];
    const QByteArray text = entry.Digits();
    // Digits are appended only while the stored text is at least two shorter than kDigitsWidth; a
    // full field keeps its digits and the extension is still redrawn.
    if (text.size() < static_cast<qsizetype>(ExtensionEntry::kDigitsWidth - 1))
        entry.SetDigits(text + PayloadText(event.Payload().subspan(1)));
    Redraw(kObjectExtension, extension);
    RefreshOwnExtension(event);
}

void EngineEventDispatcher::OnProgrammingRecord(const Event& event)
{
    if (event.PayloadSize() < kTypeAndIndexPayload)
        return;
    // P(0) is the object kind and P(1) its index within its PBX.
    const std::uint8_t kind = event.P(0);
    const int index = event.Combined(kind, event.P(1));
    if (index < 0)
        return;
    const auto at = static_cast<std::size_t>(index);
    const auto payload = event.Payload();
    switch (kind) {
    case kObjectExtension:
        if (event.PayloadSize() < kExtensionProgrammingPayload)
            return;
        // The record copied starts at the payload's first byte, so the kind and index bytes are
        // its first two.
        std::copy_n(payload.begin(), kExtensionProgrammingPayload, m_state.tables.extensionProgramming[at].begin());
        break;
    case kObjectLine:
        if (event.PayloadSize() < kLineProgrammingPayload)
            return;
        std::copy_n(payload.begin(), kLineProgrammingPayload, m_state.tables.lineProgramming[at].begin());
        break;
    case kObjectEntryPhone:
        // An entry phone's record is not stored; the phone is only redrawn.
        break;
    default:
        return;
    }
    Redraw(kind, index);
}

void EngineEventDispatcher::OnWakeUpSetting(const Event& event)
{
    if (event.PayloadSize() < kWakeUpPayload)
        return;
    const int extension = event.Combined(kObjectExtension, event.P(0));
    if (extension < 0)
        return;
    // As with programming, the five bytes copied begin with the extension index byte.
    std::copy_n(event.Payload().begin(), kWakeUpPayload,
                m_state.tables.extensionWakeUp[static_cast<std::size_t>(extension)].begin());
    Redraw(kObjectExtension, extension);
}

void EngineEventDispatcher::OnRinging(const Event& event)
{
    if (event.PayloadSize() < kLinkPayload)
        return;
    const int extension = event.Combined(kObjectExtension, event.P(0));
    if (extension < 0)
        return;
    // Link types other than extension, line or entry phone keep the raw link index, which goes
    // only into the record.
    const std::uint8_t linkType = event.P(2);
    int linked = event.P(3);
    if (linkType == kObjectExtension || linkType == kObjectLine || linkType == kObjectEntryPhone) {
        linked = event.Combined(linkType, event.P(3));
        if (linked < 0)
            return;
    }
    // The records keep indexes within their own PBX, as the engine's tables do; only the tables are
    // reached through the combined index.
    ExtensionEntry& entry = m_state.tables.extensionStatus[static_cast<std::size_t>(extension)];
    // The record fields take the local indexes, matching the engine's copy; P(1) is the ring type.
    entry.bytes[ExtensionEntry::kIndexOffset] = event.P(0);
    entry.bytes[ExtensionEntry::kRingTypeOffset] = event.P(1);
    entry.bytes[ExtensionEntry::kLinkTypeOffset] = linkType;
    entry.bytes[ExtensionEntry::kLinkIndexOffset] = event.P(3);
    // Only a ringing with no link sets the incoming-call state and redraws the extension; a line
    // link only fills an empty caller, and an entry-phone link sets the phone dialling, pointing
    // back at the extension.
    switch (linkType) {
    case kNoLink:
        entry.bytes[ExtensionEntry::kStateOffset] = kStateIncomingCall;
        Redraw(kObjectExtension, extension);
        RefreshOwnExtension(event);
        break;
    case kObjectLine: {
        LineEntry& line = m_state.tables.lineStatus[static_cast<std::size_t>(linked)];
        if (line.CallerNumber().isEmpty() && line.CallerName().isEmpty())
            line.SetCallerNumber(kNoCallerId);
        break;
    }
    case kObjectEntryPhone: {
        EntryPhoneEntry& phone = m_state.tables.entryPhoneStatus[static_cast<std::size_t>(linked)];
        phone.bytes[EntryPhoneEntry::kIndexOffset] = event.P(3);
        phone.bytes[EntryPhoneEntry::kLinkTypeOffset] = kObjectExtension;
        phone.bytes[EntryPhoneEntry::kLinkIndexOffset] = event.P(0);
        phone.bytes[EntryPhoneEntry::kStateOffset] = kStateDialling;
        Redraw(kObjectEntryPhone, linked);
        break;
    }
    default:
        break;
    }
}

void EngineEventDispatcher::OnConnection(const Event& event)
{
    if (event.PayloadSize() < kLinkPayload)
        return;
    // P(0) and P(1) are side A's kind and local index, P(2) and P(3) side B's; both must lie in
    // their tables or nothing changes.
    const std::uint8_t typeA = event.P(0);
    const std::uint8_t typeB = event.P(2);
    const int indexA = event.Combined(typeA, event.P(1));
    const int indexB = event.Combined(typeB, event.P(3));
    if (indexA < 0 || indexB < 0)
        return;
    // Each side is linked to the other by the peer's local index, A with kFirstSide and B with
    // kSecondSide.
    ConnectSide(event, {typeA, event.P(1), indexA}, {typeB, event.P(3), indexB}, kFirstSide);
    ConnectSide(event, {typeB, event.P(3), indexB}, {typeA, event.P(1), indexA}, kSecondSide);
    RefreshPopup(event);
}

void EngineEventDispatcher::ConnectSide(const Event& event, const EventObject& side, const EventObject& peer,
                                        std::uint8_t direction)
{
    const int index = side.combined;
    const auto at = static_cast<std::size_t>(index);
    switch (side.type) {
    case kObjectExtension: {
        ExtensionEntry& entry = m_state.tables.extensionStatus[at];
        entry.bytes[ExtensionEntry::kLinkTypeOffset] = peer.type;
        // The link stores the peer's index within its PBX, as the engine's tables do.
        entry.bytes[ExtensionEntry::kLinkIndexOffset] = peer.local;
        entry.bytes[ExtensionEntry::kStateOffset] = kStateConnected;
        // Only extensions and entry phones have a direction table; lines have none.
        m_state.tables.extensionCallDirection[at] = direction;
        Redraw(kObjectExtension, index);
        // RefreshOwnExtension also drops second-PBX events, so this only refreshes for the own
        // extension of the first PBX.
        if (IsOwnExtension(event, index))
            RefreshOwnExtension(event);
        break;
    }
    case kObjectLine: {
        LineEntry& line = m_state.tables.lineStatus[at];
        line.bytes[LineEntry::kLinkTypeOffset] = peer.type;
        line.bytes[LineEntry::kLinkIndexOffset] = peer.local;
        line.bytes[LineEntry::kStateOffset] = kStateConnected;
        // A line taken by an extension, with no caller number or name yet, shows the extension's
        // dialled digits as the caller name.
        if (peer.type == kObjectExtension && line.CallerNumber().isEmpty() && line.CallerName().isEmpty())
            line.SetCallerName(m_state.tables.extensionStatus[static_cast<std::size_t>(peer.combined)].Digits());
        Redraw(kObjectLine, index);
        break;
    }
    case kObjectEntryPhone: {
        EntryPhoneEntry& phone = m_state.tables.entryPhoneStatus[at];
        phone.bytes[EntryPhoneEntry::kLinkTypeOffset] = peer.type;
        phone.bytes[EntryPhoneEntry::kLinkIndexOffset] = peer.local;
        phone.bytes[EntryPhoneEntry::kStateOffset] = kStateConnected;
        m_state.tables.entryPhoneCallDirection[at] = direction;
        Redraw(kObjectEntryPhone, index);
        break;
    }
    default:
        break;
    }
}

void EngineEventDispatcher::OnStateChange(const Event& event)
{
    if (event.PayloadSize() < kStatePayload)
        return;
    const std::uint8_t kind = event.P(0);
    const int index = event.Combined(kind, event.P(1));
    if (index < 0)
        return;
    // P(2) is the new state; kinds outside the four return before the popup refresh.
    const std::uint8_t newState = event.P(2);
    const auto at = static_cast<std::size_t>(index);
    switch (kind) {
    case kObjectExtension:
        ExtensionStateChange(event, index, newState);
        break;
    case kObjectLine: {
        LineEntry& line = m_state.tables.lineStatus[at];
        line.bytes[LineEntry::kIndexOffset] = event.P(1);
        // A line that turns connected by a state change has its link type set to kLinkCleared; a
        // line already connected keeps its link.
        if (newState == kStateConnected && line.State() != kStateConnected)
            line.bytes[LineEntry::kLinkTypeOffset] = kLinkCleared;
        line.bytes[LineEntry::kStateOffset] = newState;
        Redraw(kObjectLine, index);
        break;
    }
    case kObjectEntryPhone: {
        EntryPhoneEntry& phone = m_state.tables.entryPhoneStatus[at];
        phone.bytes[EntryPhoneEntry::kIndexOffset] = event.P(1);
        phone.bytes[EntryPhoneEntry::kStateOffset] = newState;
        Redraw(kObjectEntryPhone, index);
        break;
    }
    case kObjectRelay:
        // Relay status is one byte per relay, the state itself.
        m_state.tables.relayStatus[at] = newState;
        Redraw(kObjectRelay, index);
        break;
    default:
        return;
    }
    RefreshPopup(event);
}

void EngineEventDispatcher::ExtensionStateChange(const Event& event, int index, std::uint8_t newState)
{
    ExtensionEntry& entry = m_state.tables.extensionStatus[static_cast<std::size_t>(index)];
    // The old state is read before anything is written; ReleaseEntryPhone also sees the old state,
    // as the entry's state byte is set only at the end.
    const std::uint8_t current = entry.State();
    const bool own = IsOwnExtension(event, index);
    // When the own extension goes back to ready with digits stored, they become the last number.
    if (own && newState == kStateReady && !entry.Digits().isEmpty())
        m_state.lastNumber = QString::fromLatin1(entry.Digits());
    if (newState == kStateReady && entry.LinkType() == kObjectEntryPhone)
        ReleaseEntryPhone(event, entry);
    // An external call that goes back to dialling starts with no digits.
    if (newState == kStateDialling && current == kStateExternalCall)
        entry.SetDigits({});
    // Own extension going from an incoming call to ready: the missed-call count is read again,
    // once however many such events come during a wait; the reference and the clock are read when
    // the step runs, not when it is kept.
    if (own && newState == kStateReady && current == kStateIncomingCall) {
        WithDatabase({kMissedCallStep, 0, 0}, [this, pbx = event.listPosition] {
            int count = 0;
            if (m_database.CountMissedCalls(pbx, m_state.ownExtension, m_settings.MissedCallReference(), m_clock(),
                                            count) == kNoError)
                m_state.missedCalls = count;
        });
    }
    // P(0) is the kind, here the extension kind.
    entry.bytes[ExtensionEntry::kObjectTypeOffset] = event.P(0);
    entry.bytes[ExtensionEntry::kIndexOffset] = event.P(1);
    entry.bytes[ExtensionEntry::kStateOffset] = newState;
    Redraw(kObjectExtension, index);
    RefreshOwnExtension(event);
}

// An extension going back to ready releases the entry phone it was ringing or talking to.
void EngineEventDispatcher::ReleaseEntryPhone(const Event& event, const ExtensionEntry& extension)
{
    // The extension's link index is local to the event's PBX, so it is mapped like the event's own
    // indexes.
    const int phoneIndex = event.Combined(kObjectEntryPhone, extension.LinkIndex());
    if (phoneIndex < 0)
        return;
    EntryPhoneEntry& phone = m_state.tables.entryPhoneStatus[static_cast<std::size_t>(phoneIndex)];
    const bool ringing = phone.State() == kStateDialling;
    // A connected phone is released only when the extension was connected too; the extension state
    // here is still the one before the change.
    const bool talking = phone.State() == kStateConnected && extension.State() == kStateConnected;
    if (!ringing && !talking)
        return;
    phone.bytes[EntryPhoneEntry::kStateOffset] = kStateReady;
    // Database record: entry-phone kind, its local index, ready state. Keyed by PBX and local
    // index, so repeated releases of one phone during a wait write once.
    QByteArray record(3, '\0');
    record[0] = static_cast<char>(kObjectEntryPhone);
    record[1] = static_cast<char>(extension.LinkIndex());
    record[2] = static_cast<char>(kStateReady);
    WithDatabase({kEntryPhoneReleaseStep, event.listPosition, extension.LinkIndex()},
                 [this, pbx = event.listPosition, record] { m_database.UpdateObjectState(pbx, record); });
    Redraw(kObjectEntryPhone, phoneIndex);
}

void EngineEventDispatcher::OnProgrammingStored(const Event& event)
{
    if (event.PayloadSize() < kTypeAndIndexPayload)
        return;
    const std::uint8_t kind = event.P(0);
    const std::uint8_t which = event.P(1);
    // A system change re-reads the PBX's configuration into the first or second copy; the key
    // holds only which PBX, so one read per PBX is kept.
    if (kind == kObjectSystem) {
        WithDatabase({kSystemConfigurationStep, event.secondPbx ? 1 : 0, 0},
                     [this, pbx = event.listPosition, second = event.secondPbx] {
                         QByteArray record;
                         // On a failed read the copy stays as it was.
                         if (m_database.ReadSystemConfiguration(pbx, record) != kNoError)
                             return;
                         PbxSystemConfiguration& configuration =
                             second ? m_state.secondConfiguration : m_state.firstConfiguration;
                         configuration.bytes = PbxStateTables::FixedRecord<PbxSystemConfiguration::kSize>(record);
                     });
        return;
    }
    int count = 0;
    switch (kind) {
    case kObjectExtension: count = event.counts.extensions; break;
    case kObjectLine: count = event.counts.lines; break;
    case kObjectEntryPhone: count = event.counts.entryPhones; break;
    case kObjectRelay: count = event.counts.relays; break;
    default: return;
    }
    // A single object is re-read only when it lies in this PBX's table; kAllObjects re-reads each
    // object of the kind, so 30 extensions keep up to 30 steps during a wait.
    if (which != kAllObjects) {
        if (event.Combined(kind, which) >= 0)
            RereadProgramming(event, kind, which);
        return;
    }
    for (int local = 0; local < count; ++local)
        RereadProgramming(event, kind, local);
}

void EngineEventDispatcher::RereadProgramming(const Event& event, std::uint8_t kind, int local)
{
    const int index = event.Combined(kind, static_cast<std::uint8_t>(local));
    // The key uses the combined index so the two PBXs' objects stay apart; the lambda holds its
    // own copy of the event, because it may run after Dispatch has returned.
    WithDatabase({kProgrammingStep, kind, index}, [this, event, kind, local] { RereadProgrammingNow(event, kind, local); });
}

void EngineEventDispatcher::RereadProgrammingNow(const Event& event, std::uint8_t kind, int local)
{
    // The index is found again from the copied event's counts, those in force at dispatch.
    const int index = event.Combined(kind, static_cast<std::uint8_t>(local));
    const auto at = static_cast<std::size_t>(index);
    const int pbx = event.listPosition;
    PbxStateTables& tables = m_state.tables;
    QByteArray record;
    switch (kind) {
    case kObjectExtension: {
        QByteArray wakeUp;
        // An extension needs both reads; a failed wake-up read skips the programming read, and
        // either failure leaves both tables as they were.
        if (m_database.ReadWakeUp(pbx, local, wakeUp) != kNoError
            || m_database.ReadDerivedProgrammation(pbx, local, record) != kNoError)
            return;
        tables.extensionWakeUp[at] = PbxStateTables::FixedRecord<PbxStateTables::kWakeUpSize>(wakeUp);
        tables.extensionProgramming[at] = PbxStateTables::FixedRecord<PbxStateTables::kExtensionProgrammingSize>(record);
        break;
    }
    case kObjectLine:
        if (m_database.ReadLineProgrammation(pbx, local, record) != kNoError)
            return;
        tables.lineProgramming[at] = PbxStateTables::FixedRecord<PbxStateTables::kLineProgrammingSize>(record);
        break;
    case kObjectEntryPhone:
        if (m_database.ReadEntryPhoneProgrammation(pbx, local, record) != kNoError)
            return;
        tables.entryPhoneProgramming[at] = PbxStateTables::FixedRecord<PbxStateTables::kEntryPhoneProgrammingSize>(record);
        break;
    case kObjectRelay:
        if (m_database.ReadRelayProgrammation(pbx, local, record) != kNoError)
            return;
        tables.relayProgramming[at] = PbxStateTables::FixedRecord<PbxStateTables::kRelayProgrammingSize>(record);
        break;
    default:
        return;
    }
    Redraw(kind, index);
}

void EngineEventDispatcher::OnCallerId(const Event& event)
{
    if (event.PayloadSize() < kCallerIdPayload)
        return;
    // P(0) is the line; the caller number follows as a zero-ended text.
    const int line = event.Combined(kObjectLine, event.P(0));
    if (line < 0)
        return;
    const QByteArray text = PayloadText(event.Payload().subspan(1));
    // A text longer than kMaxText leaves the caller number as it was; the line is not redrawn
    // here, only the own extension and the popup are refreshed.
    if (text.size() <= static_cast<qsizetype>(LineEntry::kMaxText))
        m_state.tables.lineStatus[static_cast<std::size_t>(line)].SetCallerNumber(text);
    RefreshOwnExtension(event);
    RefreshPopup(event);
}

void EngineEventDispatcher::OnAlarm(const Event& event)
{
    // Only extension alarms are taken, and only for extensions whose alarm switch is on in the
    // settings.
    if (event.PayloadSize() < kAlarmPayload || event.P(0) != kObjectExtension)
        return;
    const int extension = event.Combined(kObjectExtension, event.P(1));
    if (extension < 0 || !m_settings.AlarmEnabled(extension))
        return;
    AlarmEntry& alarm = m_state.tables.extensionAlarm[static_cast<std::size_t>(extension)];
    // A clear event resets only a pending alarm; an answered one keeps flag 2.
    if (event.P(2) == kAlarmCleared) {
        if (alarm.PendingFlag() == kAlarmPending)
            alarm.SetPendingFlag(0);
    } else {
        // A new alarm takes the console's clock, not a time from the event, and P(2) as its kind.
        alarm.SetTime(m_clock().Value());
        alarm.SetKind(event.P(2));
        alarm.SetPendingFlag(kAlarmPending);
    }
    RefreshPopup(event);
}

void EngineEventDispatcher::OnMessageNotify(const Event& event)
{
    // The whole datagram, PBX identifier included, must be exactly kMessageNotifyDatagram bytes.
    if (event.length != kMessageNotifyDatagram)
        return;
    const std::uint8_t kind = event.P(0);
    // P(0) is the kind, P(1) and P(3) the sender's extension and PBX identifier, P(2) and P(4) the
    // recipient's; PBX identifiers, not list positions, are compared, and only with the first
    // PBX's.
    const bool fromThisStation = event.P(3) == m_state.firstPbxIdentifier && event.P(1) == m_state.ownExtension;
    const bool toThisStation = event.P(4) == m_state.firstPbxIdentifier && event.P(2) == m_state.ownExtension;
    // Every recount is for the recipient; the own unread flag is re-read whenever the message was
    // for this station.
    if (kind == kMessageWritten) {
        if (fromThisStation)
            RecountUnread(event.P(4), event.P(2));
        if (toThisStation)
            RereadUnreadFlag();
    } else if (kind == kMessageReadOrDeleted) {
        if (toThisStation)
            RereadUnreadFlag();
        else
            RecountUnread(event.P(4), event.P(2));
    }
}

void EngineEventDispatcher::RecountUnread(int pbxIdentifier, int extension)
{
    const PbxObjectCounts first = m_state.FirstCounts();
    const PbxObjectCounts second = m_state.SecondCounts();
    int index = -1;
    // Example: first PBX with 20 extensions; extension 3 of the second PBX gives index 23, and an
    // extension beyond its PBX's count gives no recount.
    if (pbxIdentifier == m_state.firstPbxIdentifier && extension < first.extensions)
        index = extension;
    else if (m_state.hasSecondPbx && pbxIdentifier == m_state.secondPbxIdentifier && extension < second.extensions)
        index = first.extensions + extension;
    if (index < 0)
        return;
    // Keyed by the combined index, so repeated notices for one extension keep one count.
    WithDatabase({kUnreadCountStep, index, 0}, [this, index] { RecountUnreadNow(index); });
}

void EngineEventDispatcher::RecountUnreadNow(int index)
{
    const PbxObjectCounts first = m_state.FirstCounts();
    const PbxObjectCounts second = m_state.SecondCounts();
    const StationMessages station{m_state.firstPbxIdentifier, m_state.ownExtension, first.extensions,
                                  m_state.hasSecondPbx ? m_state.secondPbxIdentifier : kEngineItself,
                                  second.extensions};
    int count = 0;
    if (m_database.CountUnreadMessagesFor(station, index, count) != kNoError)
        return;
    // A failed count leaves the old number; the count is clamped into a byte, 300 giving 255.
    m_state.tables.extensionUnread[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(std::clamp(count, 0, 255));
    Redraw(kObjectExtension, index);
}

void EngineEventDispatcher::RereadUnreadFlag()
{
    WithDatabase({kUnreadFlagStep, 0, 0}, [this] {
        bool waiting = false;
        // On a failed read the flag stays, but the popup is refreshed either way.
        if (m_database.HasUnreadMessages(m_state.firstPbxIdentifier, m_state.ownExtension, waiting) == kNoError)
            m_state.unreadMessages = waiting;
        m_target.RefreshPopup();
    });
}

OleDate EngineEventDispatcher::AcknowledgeMissedCalls()
{
    // The old reference is returned, so the list starts from it even though the settings move on.
    const OleDate reference = m_settings.MissedCallReference();
    const OleDate now = m_clock();
    const OleDate until = now.AddSeconds(kMissedCallsAheadSeconds);
    // latest starts at now and is what the reference becomes unless CountCallLogWithLatest sets
    // it.
    OleDate latest = now;
    int count = 0;
    m_database.CountCallLogWithLatest(PbxListPosition(m_database, m_state.firstPbxIdentifier), m_state.ownExtension,
                                      kMissedCallKinds, &reference, &until, nullptr, count, latest);
    m_settings.SetMissedCallReference(latest);
    // With no settings folder the new reference lives only in memory.
    if (!m_settingsFolder.isEmpty())
        SaveMainSettingsFile(m_settingsFolder, m_settings);
    m_state.missedCalls = 0;
    m_target.RefreshPopup();
    return reference;
}

int EngineEventDispatcher::AcknowledgeMessages()
{
    // A failed mark returns its code and sends nothing.
    if (int result = m_database.MarkMessagesRead(m_state.ownExtension, m_state.firstPbxIdentifier); result != kNoError)
        return result;
    std::array<std::uint8_t, kDatagramSize> frame{};
    // The frame tells every extension that the own extension's messages were read, under the first
    // PBX's identifier; only the built size is relayed.
    const std::size_t size =
        BuildMessageNotifyFrame(frame.data(), kMessageReadOrDeleted, kAllExtensions,
                                static_cast<std::uint8_t>(m_state.ownExtension), 0,
                                static_cast<std::uint8_t>(m_state.firstPbxIdentifier));
    return Relay(std::span(frame).first(size));
}

OleDate EngineEventDispatcher::AlarmTime(int extension) const
{
    // Only the first PBX's extensions are looked up; other indexes give an invalid date.
    if (extension < 0 || extension >= m_state.FirstCounts().extensions)
        return OleDate::Invalid();
    return OleDate(m_state.tables.extensionAlarm[static_cast<std::size_t>(extension)].Time());
}

void EngineEventDispatcher::AlarmShown(int extension)
{
    if (extension < 0 || extension >= m_state.FirstCounts().extensions)
        return;
    m_state.tables.extensionAlarm[static_cast<std::size_t>(extension)].SetPendingFlag(0);
    m_target.RefreshPopup();
}

int EngineEventDispatcher::StoreAlarmAction(int extension, int action)
{
    // The show action and indexes outside the first PBX return success without storing anything.
    if (extension < 0 || extension >= m_state.FirstCounts().extensions || action == kAlarmShowAction)
        return kNoError;
    AlarmEntry& alarm = m_state.tables.extensionAlarm[static_cast<std::size_t>(extension)];
    const AlarmObject object{kAlarmOfExtension, extension, alarm.Kind()};
    // A failed insert returns its code before the flag changes or the clear goes out.
    if (int result = m_database.InsertAlarmEvent(m_state.firstPbxIdentifier, object, OleDate(alarm.Time()),
                                                 m_state.ownExtension, action);
        result != kNoError)
        return result;
    if (action == kAlarmAnswerAction)
        alarm.SetPendingFlag(kAlarmAnswered);
    // The header has no PBX identifier byte: Relay passes the first PBX's list position with the
    // frame. The three payload bytes the length byte counts are the extension kind, the index and
    // kAlarmCleared.
    const std::array<std::uint8_t, 7> frame{0x16, 0x16, kAlarmClearFrameCode, 0x03, kObjectExtension,
                                            static_cast<std::uint8_t>(extension), kAlarmCleared};
    return Relay(frame);
}

int EngineEventDispatcher::Relay(std::span<const std::uint8_t> frame) const
{
    if (!m_engine)
        return kNoEngineClient;
    // The first PBX is found by identifier on each relay; no position gives kDbRecordSelection.
    const int pbx = PbxListPosition(m_database, m_state.firstPbxIdentifier);
    if (pbx < 0)
        return kDbRecordSelection;
    return m_engine->SendToClients(static_cast<std::uint8_t>(pbx), frame);
}

// A non-empty queue keeps new work even after the wait has ended, until RunKeptWork empties it.
void EngineEventDispatcher::WithDatabase(const KeptKey& key, std::function<void()> work)
{
    // Behind work kept earlier, so that the database sees the events in the order they came.
    if (Waiting() || !m_kept.empty())
        Keep(key, std::move(work));
    else
        work();
}

void EngineEventDispatcher::Keep(const KeptKey& key, std::function<void()> work)
{
    // A step already kept reads or writes what this one would when it runs.
    if (std::none_of(m_kept.begin(), m_kept.end(), [&](const KeptStep& step) { return step.key == key; }))
        m_kept.push_back({key, std::move(work)});
    AskKeptRun();
}

void EngineEventDispatcher::AskKeptRun()
{
    // One run is asked at a time; without a runAfterWait hook the work stays until RunKeptWork is
    // called directly.
    if (m_runAsked || !m_waitHooks.runAfterWait)
        return;
    m_runAsked = true;
    // The callback holds a weak pointer to m_alive: once the dispatcher is destroyed the shared
    // flag goes with it, lock fails and this is not used.
    m_waitHooks.runAfterWait([alive = std::weak_ptr<bool>(m_alive), this] {
        if (alive.lock())
            RunKeptWork();
    });
}

void EngineEventDispatcher::RunKeptWork()
{
    // Cleared first so that work kept by the steps below can ask for a new run.
    m_runAsked = false;
    if (m_kept.empty())
        return;
    if (Waiting()) {
        AskKeptRun();  // run from inside another wait: kept for its end
        return;
    }
    // One step at a time from the front: a step's statement may wait, and the events let through meanwhile
    // keep their steps behind it.
    while (!m_kept.empty() && !Waiting()) {
        // Moved out and erased before it runs, so work it keeps lands behind the remaining steps,
        // and a repeat of its own key is kept anew.
        KeptStep step = std::move(m_kept.front());
        m_kept.erase(m_kept.begin());
        step.work();
    }
}

std::size_t EngineEventDispatcher::KeptWorkBound() const
{
    // Example: one PBX with 10 extensions, 4 lines, 2 entry phones and 1 relay gives 2 × 17 + 10 +
    // 2 + 5 = 51.
    const PbxObjectCounts first = m_state.FirstCounts();
    const PbxObjectCounts second = m_state.SecondCounts();
    const auto objects = static_cast<std::size_t>(first.extensions + first.lines + first.entryPhones + first.relays +
                                                  second.extensions + second.lines + second.entryPhones +
                                                  second.relays);
    const auto extensions = static_cast<std::size_t>(first.extensions + second.extensions);
    const auto entryPhones = static_cast<std::size_t>(first.entryPhones + second.entryPhones);
    // A redraw and a programming re-read per object, an unread count per extension, a release per entry
    // phone (by its index within its PBX), and the single steps.
    return 2 * objects + extensions + entryPhones + kSingleSteps;
}
