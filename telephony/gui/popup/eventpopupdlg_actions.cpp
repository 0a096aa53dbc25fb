// CEventPopupDlg: what the row buttons do.
#include "eventpopupdlg.h"

#include "contactnames.h"
#include "derivedview.h"
#include "engineclient.h"
#include "engineerrorcode.h"
#include "errorbox.h"
#include "lineview.h"
#include "noterecord.h"
#include "operatorconsolestate.h"
#include "pbxdisplaynames.h"
#include "popuprowbutton.h"
#include "popupstrings.h"
#include "sqldatabase.h"
#include "stringtable.h"
#include "textdlg.h"

#include <QComboBox>

namespace {

// Passed as the time limit of every engine request made here: OffHook, OnHook, DialNumber and
// SendRecordRequest.
constexpr int kSeconds = 6;  // every request's time budget
// PickUpLine waits this long between putting the station on hook and taking it off hook again.
constexpr std::chrono::milliseconds kHookPause(500);
// Link types as StationLinkType() reports them; the refresh file compares with the same values.
constexpr std::uint8_t kLinkExtension = 1;
constexpr std::uint8_t kLinkLine = 2;
// Example: link type 2 (line) and index 5 give (2 << 8) | 5 = 0x0205.
constexpr int kNoteLinkShift = 8;  // a note's link: the kind in the high byte, the index in the low one
// Resume dials kResume alone from a held state, and kFlash + kResume ("F9") from a call.
const QString kResume = QStringLiteral("9");
const QString kFlash = QStringLiteral("F");

// Linear search. OneOf(s, {a, b}) is true only when s equals a or b.
bool OneOf(std::uint8_t state, std::initializer_list<std::uint8_t> states)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace

// Entry for kRowActionMessage. The click carries the button's place, its row's source kind and
// index, and the action it was made with.
void CEventPopupDlg::OnRowAction(std::uint64_t wParam, std::int64_t lParam)
{
    const CPopupRowButton::Click click = CPopupRowButton::Decode(wParam, lParam);
    if (click.place >= PopupRow::kButtons)
        return;
    // The row the button was made for, wherever it is now; nothing once it is gone or does otherwise.
    const int row = m_rows.Find(click.kind, click.index);
    // The row is looked up by its source, not by position, because a refresh may have moved or
    // dropped rows since the click was posted. A button whose action has changed is ignored.
    if (row == PopupRowTable::kNoRow || m_rows.At(row).actions[static_cast<std::size_t>(click.place)] != click.action)
        return;
    // Default for actions that take nothing, and for a Transfer with no choice.
    int parameter = kNoExtension;
    // These actions take the row's source index: the line for PickUp, the extension for the two
    // alarm actions.
    if (click.action == PopupAction::PickUp || click.action == PopupAction::ResetAlarm ||
        click.action == PopupAction::ShowAlarm) {
        parameter = click.index;
    } else if (const QComboBox* list = m_transferLists[static_cast<std::size_t>(row)]) {
        const QVariant data = list->currentData();
        parameter = list->currentIndex() >= 0 && data.isValid() ? data.toInt() : kNoExtension;
    }
    DoRowAction(click.action, parameter);
}

// Also called by the refresh for the filter, the automatic transfer and the automatic recording,
// with kNoExtension when no parameter applies.
void CEventPopupDlg::DoRowAction(PopupAction action, int parameter)
{
    if (!m_context.state)
        return;
    switch (action) {
    case PopupAction::Answer:
    // Answer and hang-up are the same call action on the station; the extensions view decides from
    // the station's state.
    case PopupAction::HangUp: CallAction(m_station); return;
    case PopupAction::Reject:
        // The first call action answers; seeing the station connected, the second releases.
        if (!CallAction(m_station))
            return;
        // The table entry is forced to connected only for a valid station index, so the second
        // call action reads a connected station.
        if (m_station >= 0 && m_station < Extensions())
            m_context.state->tables.extensionStatus[static_cast<std::size_t>(m_station)]
                .bytes[ExtensionEntry::kStateOffset] = kStateConnected;
        CallAction(m_station);
        return;
    case PopupAction::Transfer:
        if (parameter == kNoExtension)
            return;
        // The station is acted on only if the call to the chosen extension reached the view.
        if (CallAction(parameter))
            CallAction(m_station);
        return;
    case PopupAction::Resume: Resume(); return;
    case PopupAction::PickUp: PickUpLine(parameter); return;
    case PopupAction::ShowMessages: m_frame.Post(kMessagesMessage, 0, 0); return;
    case PopupAction::ShowMissedCalls: m_frame.Post(kMissedCallsMessage, 0, 0); return;
    // The alarm's extension goes in wParam and the kind of request in lParam.
    case PopupAction::ResetAlarm: m_frame.Post(kAlarmMessage, static_cast<std::uint64_t>(parameter), kAlarmReset); return;
    case PopupAction::ShowAlarm: m_frame.Post(kAlarmMessage, static_cast<std::uint64_t>(parameter), kAlarmShow); return;
    case PopupAction::AddNote: AddNote(); return;
    case PopupAction::Record: RequestRecording(); return;
    case PopupAction::None: return;
    }
}

// The extensions window's call action on the extension: on the station it answers or releases, on
// another it calls it or transfers to it. Without the window nothing is done. The window's selection stays
// where the operator put it: a command of its menu or dialog running meanwhile keeps its extension.
bool CEventPopupDlg::CallAction(int extension)
{
    // A missing hook or a null view gives false, so Reject and Transfer stop after their first
    // step.
    CDerivedView* view = m_hooks.extensionsView ? m_hooks.extensionsView() : nullptr;
    if (!view)
        return false;
    view->CallExtension(extension);
    return true;
}

void CEventPopupDlg::Resume()
{
    // States outside both groups dial nothing.
    const std::uint8_t state = StationState();
    if (OneOf(state, {kStateCallWaiting, kStateCallHeld, kStatePause, kStateBooking}))
        Dial(kResume);
    else if (OneOf(state, {kStateConnected, kStateOutgoingCall, kStateCallEnded}))
        Dial(kFlash + kResume);
}

void CEventPopupDlg::PickUpLine(int line)
{
    if (line < 0 || line >= Lines())
        return;
    const QString digits = CLineView::PickUpCode(line + 1, Lines());
    const std::uint8_t state = StationState();
    const bool toExtension = StationLinkType() == kLinkExtension;
    const CEngineClient* engine = m_context.Engine();
    // Off hook, then dial the pick-up code. A failed or missing engine shows the error and nothing
    // is dialled.
    auto offHookAndDial = [&] {
        if (!engine) {
            ShowError(kNoEngineClient);
            return;
        }
        if (const int code = engine->OffHook(Pbx(), static_cast<std::uint8_t>(m_station), false, kSeconds)) {
            ShowError(code);
            return;
        }
        Dial(digits);
    };
    // A call with another extension is put down first; a line call is held with the flash.
    auto fromCall = [&](const QString& otherwise) {
        // A station not linked to an extension dials the code directly, with the flash prefix when
        // it comes from a call state.
        if (!toExtension) {
            Dial(otherwise);
            return;
        }
        if (!engine) {
            ShowError(kNoEngineClient);
            return;
        }
        if (const int code = engine->OnHook(Pbx(), static_cast<std::uint8_t>(m_station), false, kSeconds)) {
            ShowError(code);
            return;
        }
        m_context.Pause(kHookPause);
        offHookAndDial();
    };
    // Ready: off hook and dial. Held states: the code alone. Call states: flash plus code. Any
    // other state does nothing.
    if (state == kStateReady)
        offHookAndDial();
    else if (OneOf(state, {kStateCallWaiting, kStateCallHeld, kStatePause, kStateBooking}))
        fromCall(digits);
    else if (OneOf(state, {kStateConnected, kStateOutgoingCall, kStateCallEnded, kStateDialling, kStateExternalCall,
                           kStateWaitingOperator, kStateWaitingSelection, kStateWaitingLine}))
        fromCall(kFlash + digits);
}

void CEventPopupDlg::AddNote()
{
    NoteRecord note;
    // The date comes from the clock hook, which must be set.
    note.date = m_hooks.clock();
    const std::uint8_t link = StationLinkType();
    const std::uint8_t linked = StationLinkIndex();
    note.link = static_cast<std::uint16_t>((link << kNoteLinkShift) | linked);
    // Only a call linked to a line gets a number: the formatted caller ID when the line has a
    // caller number and a database exists, otherwise the caller name without its dial prefix.
    if (link == kLinkLine && linked < Lines()) {
        const LineEntry& line = m_context.state->tables.lineStatus[linked];
        if (!line.CallerNumber().isEmpty() && m_context.database) {
            note.number = FormatCallerId(*m_context.state, *m_context.database, linked);
        } else {
            note.number = QString::fromLatin1(line.CallerName());
            StripDialPrefix(note.number, Lines());
        }
    }
    CTextDlg dialog(QString(), nullptr);
    // A cancelled dialog saves no note. The database is checked only after the operator has typed
    // the text.
    if (m_hooks.runDialog(dialog) != QDialog::Accepted)
        return;
    note.note = dialog.Text();
    if (!m_context.database) {
        ShowError(kNoEngineClient);
        return;
    }
    if (const int code = m_context.database->InsertNote(Pbx(), m_station, note))
        ShowError(code);
}

void CEventPopupDlg::RequestRecording()
{
    // Set before the request and left set if the request fails. AddRecorderRow clears it once the
    // station is ready or not ready again, and BuildRows does not ask again while it is set.
    m_recordingRequested = true;
    const CEngineClient* engine = m_context.Engine();
    const int code = engine ? engine->SendRecordRequest(Pbx(), static_cast<std::uint8_t>(m_station), 1, kSeconds)
                            : kNoEngineClient;
    if (code != kNoError) {
        ShowError(code);
        return;
    }
    // Refreshes the popup so the recorder row turns into its recording text.
    m_target.Post(kRefreshMessage, 0, 0);
}

// Neither relayed nor noted.
std::uint8_t CEventPopupDlg::Dial(const QString& text, bool report)
{
    const CEngineClient* engine = m_context.Engine();
    // The engine's code is narrowed to a byte. With no engine the result is kNoEngineClient.
    const std::uint8_t code =
        engine ? static_cast<std::uint8_t>(engine->DialNumber(Pbx(), static_cast<std::uint8_t>(m_station),
                                                              text.toStdString(), false, nullptr, kSeconds))
               : static_cast<std::uint8_t>(kNoEngineClient);
    // The automatic transfer steps pass report = false, so their failures show nothing.
    if (code != kNoError && report)
        ShowError(code);
    return code;
}

void CEventPopupDlg::ShowError(int code)
{
    // The call progress window shows the error when it exists. Otherwise a box shows the string at
    // kFirstError + code, e.g. code 3 reads kFirstError + 3.
    if (m_context.callProgress) {
        m_context.callProgress->ShowError(code);
        return;
    }
    ShowErrorBox(LoadResString(popupstrings::kProgramName),
                 LoadResString(popupstrings::kFirstError + static_cast<unsigned>(code)), static_cast<std::uint8_t>(code),
                 QString());
}
