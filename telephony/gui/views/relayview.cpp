/*
 * Lists the relays and switches one when it is clicked. A relay of the first PBX is switched by
 * dialling a relay code from the operator's own extension. A relay of the second PBX is switched
 * by a call placed on a free line, only when that option is on. For a load, the status table flips
 * and the new state goes to the engine's clients as an event frame; a door only dials its code.
 * The timer tick drives each relay's timings.
 */
#include "relayview.h"

#include "engineclient.h"
#include "engineerrorcode.h"
#include "operatorconsolestate.h"
#include "pbxstateloader.h"
#include "sqldatabase.h"
#include "statustexts.h"

#include <array>

namespace {

constexpr int kSeconds = 6;  // the time budget of each request
// The relay keeps its new state for a second before the station hangs up or takes its call back.
constexpr std::chrono::milliseconds kRelayHold{1000};
constexpr std::size_t kRelayKind = 2;  // of the relay programming: non-zero a load, 0 a door
constexpr std::size_t kFirstTiming = 0;
constexpr std::size_t kSecondTiming = 1;
constexpr std::string_view kBackToCall = "F9";
// Event 65 (programming data) of an object of type 4: the relay and its state.
constexpr std::uint8_t kSyn = 0x16;
constexpr std::uint8_t kRelayStateEvent = 0x41;
constexpr std::uint8_t kRelayStatePayload = 3;
constexpr std::uint8_t kRelayObject = 4;

}  // namespace

CRelayView::CRelayView(const ConsoleWindowContext& context, ShownObject shown, QWidget* parent)
    : CObjectListView(context, ObjectKind::Relays, std::move(shown), parent)
{
    setObjectName(QStringLiteral("CRelayView"));
}

// The code is 470 only for a load that is on and 471 otherwise; extended numbering prefixes 8, a
// call in progress prefixes F, and the relay number follows. E.g. a load that is on, in a call
// with extended numbering, relay 3, gives "F84703".
QString CRelayView::RelayCode(bool load, bool loadOn, bool inCall, bool extendedNumbering, int number)
{
    QString base = load && loadOn ? QStringLiteral("470") : QStringLiteral("471");
    if (extendedNumbering)
        base.prepend(u'8');
    if (inCall)
        base.prepend(u'F');
    return QStringLiteral("%1%2").arg(base).arg(number);
}

void CRelayView::OnTick()
{
    OperatorConsoleState* state = Context().state;
    if (!state)
        return;
    const int relays = state->FirstCounts().relays;
    for (int relay = 0; relay < relays; ++relay) {
        auto& work = state->tables.relayWork[static_cast<std::size_t>(relay)];
        std::uint8_t noFlash = 0;
        // Each relay of the first PBX is ticked with no flash, its two timings taken from bytes 0
        // and 1 of its work record.
        TickObject(relay, false, noFlash, work[kFirstTiming], work[kSecondTiming]);
    }
}

bool CRelayView::FillInfoTip(int index, QString& buffer, int size)
{
    if (!Context().state || !Context().database)
        return false;
    return GetRelayInfoTip(*Context().state, *Context().database, index, buffer, size);
}

void CRelayView::OnClick(int relay)
{
    // The clicked relay is remembered before any check, even when nothing is switched.
    m_clicked = static_cast<std::uint8_t>(relay);
    const OperatorConsoleState* state = Context().state;
    if (relay == kNoObject || !state || !Engine())
        return;
    const auto object = state->SplitRelay(relay);
    if (!object)
        return;
    // PBX 0 is the console's own. A second-PBX relay is switched only with its option set, and by
    // its number local to that PBX.
    if (object->pbx == 0)
        SwitchOwnRelay(relay);
    else if (SecondPbxOption(kSecondPbxRelaysOption))
        SwitchSecondPbxRelay(relay, object->local);
}

void CRelayView::SwitchOwnRelay(int relay)
{
    OperatorConsoleState& state = *Context().state;
    const std::uint8_t own = OwnState();
    // Only a ready or connected extension can switch. When connected, the code is dialled inside
    // the call without going off hook.
    if (own != kStateReady && own != kStateConnected)
        return;
    const auto at = static_cast<std::size_t>(relay);
    const bool load = state.tables.relayProgramming[at][kRelayKind] != 0;
    const bool on = state.tables.relayStatus[at] != 0;
    const bool inCall = own == kStateConnected;
    // Relays are numbered from 1 in the code, so table entry 0 dials number 1.
    const std::string code =
        RelayCode(load, on, inCall, UsesExtendedNumbering(state.firstConfiguration), relay + 1).toStdString();
    const CEngineClient& engine = *Engine();

    int result = kNoError;
    if (!inCall)
        result = engine.OffHook(Pbx(), OwnExtension(), true, kSeconds);
    if (result == kNoError)
        result = engine.DialNumber(Pbx(), OwnExtension(), code, false, nullptr, kSeconds);
    if (result != kNoError) {
        // The relay did not switch: its state stays as it was.
        ShowError(result);
        return;
    }
    // The status changes only for a load, and only after the code was dialled; a door's status
    // stays as it is.
    const std::uint8_t newState = on ? 0 : 1;
    if (load)
        state.tables.relayStatus[at] = newState;
    Context().Pause(kRelayHold);
    // After the hold, the call is taken back with F9, or the extension hangs up when it went off
    // hook here.
    result = inCall ? engine.DialNumber(Pbx(), OwnExtension(), kBackToCall, false, nullptr, kSeconds)
                    : engine.OnHook(Pbx(), OwnExtension(), true, kSeconds);
    if (result != kNoError) {
        ShowError(result);
        return;
    }
    // The new state is sent only after the last request succeeded.
    if (load)
        SendNewState(Pbx(), static_cast<std::uint8_t>(relay), newState);
}

void CRelayView::SwitchSecondPbxRelay(int relay, std::uint8_t local)
{
    OperatorConsoleState& state = *Context().state;
    if (OwnState() != kStateReady)
        return;
    const auto at = static_cast<std::size_t>(relay);
    const bool load = state.tables.relayProgramming[at][kRelayKind] != 0;
    const bool on = state.tables.relayStatus[at] != 0;
    // The second PBX's numbering and the relay's local number decide the code, which is never the
    // in-call form.
    const QString code = RelayCode(load, on, false, UsesExtendedNumbering(state.secondConfiguration), local + 1);
    bool placed = false;
    // Returns when no call was placed, whether for lack of a free line or because the call failed.
    if (!PlaceCallOnFreeLine(state, Context().Placement(), code, true, &placed) || !placed)
        return;  // no free line: nothing happens; a failed call has shown its error
    const std::uint8_t newState = on ? 0 : 1;
    if (load)
        state.tables.relayStatus[at] = newState;
    Context().Pause(kRelayHold);
    const int result = Engine()->OnHook(Pbx(), OwnExtension(), false, kSeconds);
    if (result != kNoError) {
        ShowError(result);
        return;
    }
    if (load)
        SendNewState(state.secondPbxIdentifier, local, newState);
}

void CRelayView::SendNewState(int pbxIdentifier, std::uint8_t local, std::uint8_t state)
{
    // Two sync bytes, the event and a payload length of 3, followed by exactly those three bytes:
    // object type, the relay's local number and its new state.
    const std::array<std::uint8_t, 7> frame{kSyn, kSyn, kRelayStateEvent, kRelayStatePayload, kRelayObject, local, state};
    const int position = Context().database ? PbxListPosition(*Context().database, pbxIdentifier) : -1;
    // The frame goes to the PBX's position in the list; no database or an unlisted PBX reports
    // kDbRecordSelection instead.
    const int result = position < 0 ? int(kDbRecordSelection)
                                     : int(Engine()->SendToClients(static_cast<std::uint8_t>(position), frame));
    if (result != kNoError)
        ShowError(result);
}
