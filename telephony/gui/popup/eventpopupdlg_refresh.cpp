// CEventPopupDlg: the refresh. The rows are built from the console's state (running the filter, the
// automatic transfer and the automatic recording on the way), merged into the rows shown, laid out, and
// the window shown, moved or hidden; the alarm sound follows the active alarms.
#include "eventpopupdlg.h"

#include "callplacement.h"
#include "contactnames.h"
#include "engineerrorcode.h"
#include "folders.h"
#include "incomingcallfilter.h"
#include "operatorconsolestate.h"
#include "operatorsettingsrecords.h"
#include "operatorsettingsfiles.h"
#include "pbxdisplaynames.h"
#include "popupstrings.h"
#include "sqldatabase.h"
#include "statustexts.h"
#include "stringtable.h"
#include "terminationmessage.h"
#include "waiteventgate.h"

namespace {

using namespace popupstrings;

// Bits of OfficeOptions(). Example: 0x03 enables the station link rows, while 0x01 alone gives the
// station call rows but no link rows.
constexpr std::uint8_t kOfficeInUse = 0x01;
constexpr std::uint8_t kLineMonitoring = 0x02;
constexpr std::uint8_t kIncomingMonitoring = 0x04;
constexpr std::uint8_t kMessageHandling = 0x08;
constexpr std::uint8_t kCallFilter = 0x10;
// Byte offsets in the third settings record. The recorder row needs bytes 0 and 3 nonzero;
// automatic recording needs bytes 0 and 2 nonzero.
constexpr int kRecorderInUseByte = 0;
constexpr int kAutomaticRecordingByte = 2;
constexpr int kRecorderMonitorByte = 3;
constexpr std::uint8_t kLinkExtension = 1;
constexpr std::uint8_t kLinkLine = 2;
constexpr std::uint8_t kLinkEntryPhone = 3;
// The link code of event 51 with which an automatic transfer to an extension hangs up instead.
constexpr std::uint8_t kHangUpLinkCode = 40;
// PendingFlag values. 1 gives a Reset button and sounds the alarm. 2 adds the not-answered suffix
// and gives a Show button, as does any other nonzero value.
constexpr std::uint8_t kAlarmActive = 1;
constexpr std::uint8_t kAlarmNotAnsweredState = 2;
// Slot passed to PlaceCallOnLine when the automatic transfer places its call.
constexpr int kOutsideLineSlot = 0;  // the general outside-line code

// For calls linked to the station, arriving counts as held, so it gets the Resume row.
bool IsHeld(std::uint8_t state)
{
    return state == kStateCallWaiting || state == kStateCallHeld || state == kStatePause || state == kStateArriving;
}

// Arriving is left out here, because an arriving line gets its own incoming-call row.
bool IsLineWaiting(std::uint8_t state)
{
    return state == kStateCallWaiting || state == kStateCallHeld || state == kStatePause;
}

QString Text(unsigned id) { return LoadResString(id); }

QString Ellipsis(const QString& text) { return text + QStringLiteral("..."); }

// The place is 0 to 2. The caption is the string table entry for the id.
void SetButton(PopupRow& row, int place, PopupAction action, unsigned caption)
{
    row.actions[static_cast<std::size_t>(place)] = action;
    row.captions[static_cast<std::size_t>(place)] = Text(caption);
}

// The transfer list's chosen extension becomes the Transfer button's parameter in OnRowAction.
void MakeConversationRow(PopupRow& row)
{
    SetButton(row, 0, PopupAction::HangUp, kHangUp);
    SetButton(row, 1, PopupAction::Transfer, kTransfer);
    SetButton(row, 2, PopupAction::AddNote, kNote);
    row.transferList = true;
}

// The third place keeps no action and no caption.
void MakeRingingRow(PopupRow& row)
{
    SetButton(row, 0, PopupAction::Answer, kAnswer);
    SetButton(row, 1, PopupAction::Reject, kReject);
}

}  // namespace

void CEventPopupDlg::OnRefresh()
{
    // Inside a wait this path is taken even while a refresh is running, because that refresh is
    // itself suspended in the wait.
    if (CWaitEventGate::IsWaiting()) {
        RefreshInsideWait();
        return;
    }
    // A refresh asked for while one runs (an error box of one of its actions lets messages through) runs
    // once this one has ended, on the rows it leaves.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    // A nested request only sets m_refreshAgain, so every request is served by another pass of
    // this loop rather than by recursion.
    do {
        m_refreshAgain = false;
        RefreshOnce();
    } while (m_refreshAgain);
    m_refreshing = false;
}

// Inside a wait of the window thread (a statement waiting for a catalog another program holds, a request
// waiting for the engine) the operator still sees the calls as the PBX reports them: the rows come from the
// state alone, with the connection holding its statements (names from the catalog are missing meanwhile),
// and nothing is asked of the PBX. The names, the filter, the automatic transfer and recording follow in
// one whole refresh once the wait has ended, on the state of that moment; it goes with the popup, and a
// program told to end leaves it.
void CEventPopupDlg::RefreshInsideWait()
{
    // A refresh that the wait interrupted builds its rows again once it goes on: those it built are older.
    if (m_refreshing)
        m_refreshAgain = true;
    // The previous hold setting is saved and put back, so a caller that already held statements
    // keeps holding them.
    CSqlDatabase* database = m_context.database;
    const bool held = database && database->StatementsHeld();
    if (database)
        database->HoldStatements(true);
    // m_stateOnly makes BuildRows skip the filter, the transfer steps and the automatic recording.
    m_stateOnly = true;
    RefreshOnce();
    m_stateOnly = false;
    if (database)
        database->HoldStatements(held);
    // However many refreshes happen during the waits, only one full refresh is queued for their
    // end.
    if (m_fullRefreshKept)
        return;
    m_fullRefreshKept = true;
    CWaitEventGate::AfterWaits(this, [this] {
        m_fullRefreshKept = false;
        if (!TerminationMessage::IsRequested())
            OnRefresh();
    });
}

void CEventPopupDlg::RefreshOnce()
{
    // Counted even without a state. Layout and show or hide then work on the rows already kept.
    ++m_refreshes;
    if (m_context.state) {
        const PopupRowTable built = BuildRows();
        m_leftOut = built.LeftOut();
        // A positive result from Merge restarts the alarm countdown at 500 seconds.
        if (m_rows.Merge(built) > 0)
            m_alarmCountdown = kAlarmCountdownSeconds;
        FollowAlarmSound();
    }
    const QSize client = LayoutRows();
    ShowOrHide(!m_rows.IsEmpty(), client);
    emit Refreshed();
}

// The order of the calls below sets the row order: station links, the station's own call,
// messages, missed calls, alarms, recorder.
PopupRowTable CEventPopupDlg::BuildRows()
{
    PopupRowTable rows;
    const std::uint8_t options = OfficeOptions();
    if ((options & kOfficeInUse) && (options & kLineMonitoring))
        AddStationLinkRows(rows);
    if (options & kOfficeInUse) {
        AddStationCallRows(rows);
        // Runs after the station call rows, so steps armed by RunFilter in this pass advance on
        // later refreshes, as the station's state changes.
        if (!m_stateOnly)
            RunTransferSteps();
        if ((options & kMessageHandling) && m_context.state->unreadMessages) {
            PopupRow row;
            row.sourceKind = PopupSource::Messages;
            row.text = Ellipsis(Text(kMessagesForYou));
            SetButton(row, 0, PopupAction::ShowMessages, kShow);
            rows.Append(row);
        }
    }
    AddMissedCallsRow(rows);
    AddAlarmRows(rows);
    AddRecorderRow(rows);
    // Without settings the array is empty, so the size check skips automatic recording.
    const QByteArray& third = m_context.settings ? m_context.settings->third.Bytes() : QByteArray();
    // Requested once per call: m_recordingRequested stays set until the station is ready or not
    // ready again.
    if (!m_stateOnly && third.size() > kAutomaticRecordingByte && third.at(kRecorderInUseByte) &&
        third.at(kAutomaticRecordingByte) && StationState() == kStateConnected && !m_recordingRequested)
        DoRowAction(PopupAction::Record, kNoExtension);
    return rows;
}

// Calls linked to the station (held or in conversation) and the calls waiting or arriving on the lines.
void CEventPopupDlg::AddStationLinkRows(PopupRowTable& rows)
{
    const auto& tables = m_context.state->tables;
    auto linkedRow = [&](PopupSource kind, int index, std::uint8_t state) {
        if (IsHeld(state)) {
            PopupRow row = NamedRow(kind, index, Text(kOnHold));
            SetButton(row, 0, PopupAction::Resume, kResume);
            rows.Append(row);
        } else if (state == kStateConnected) {
            PopupRow row = NamedRow(kind, index, Text(kInConversation));
            MakeConversationRow(row);
            rows.Append(row);
        }
    };
    for (int phone = 0; phone < EntryPhones(); ++phone) {
        const EntryPhoneEntry& entry = tables.entryPhoneStatus[static_cast<std::size_t>(phone)];
        // Entry phones and extensions linked to this station are shown in any state but ready.
        // Only held and connected states produce a row.
        if (entry.LinkType() == kLinkExtension && entry.LinkIndex() == m_station && entry.State() != kStateReady)
            linkedRow(PopupSource::EntryPhone, phone, entry.State());
    }
    for (int extension = 0; extension < Extensions(); ++extension) {
        const ExtensionEntry& entry = tables.extensionStatus[static_cast<std::size_t>(extension)];
        if (entry.LinkType() == kLinkExtension && entry.LinkIndex() == m_station && entry.State() != kStateReady)
            linkedRow(PopupSource::Extension, extension, entry.State());
    }
    for (int line = 0; line < Lines(); ++line) {
        const LineEntry& entry = tables.lineStatus[static_cast<std::size_t>(line)];
        // Only connected lines appear here; lines waiting on hold are listed by the next loop.
        if (entry.LinkType() == kLinkExtension && entry.LinkIndex() == m_station && entry.State() == kStateConnected) {
            PopupRow row = NamedRow(PopupSource::Line, line,
                                    Ellipsis(Text(kInConversationWith) + u' ' + CallerOfLine(line)));
            MakeConversationRow(row);
            rows.Append(row);
        }
    }
    const bool stationRinging = StationState() == kStateIncomingCall;
    for (int line = 0; line < Lines(); ++line) {
        const LineEntry& entry = tables.lineStatus[static_cast<std::size_t>(line)];
        // Every line waiting on hold is listed, whichever extension holds it. The text names that
        // extension, and PickUp carries the line.
        if (IsLineWaiting(entry.State())) {
            PopupRow row = NamedRow(PopupSource::Line, line,
                                    Ellipsis(Text(kOnHoldAt) + u' ' + m_context.ExtensionName(entry.LinkIndex()) +
                                             u' ' + Text(kWith) + u' ' + CallerOfLine(line)));
            SetButton(row, 0, PopupAction::PickUp, kPickUp);
            rows.Append(row);
        } else if (entry.State() == kStateArriving) {
            // The line ringing this station is skipped here because AddStationCallRows shows it
            // with Answer and Reject.
            if (stationRinging && StationLinkType() == kLinkLine && StationLinkIndex() == line)
                continue;
            PopupRow row = NamedRow(PopupSource::Line, line,
                                    Ellipsis(Text(kIncomingCallFrom) + u' ' + CallerOfLine(line)));
            // While the station rings, the PickUp action is set but its caption is left empty.
            row.actions[0] = PopupAction::PickUp;
            if (!stationRinging)
                row.captions[0] = Text(kPickUp);
            rows.Append(row);
        }
    }
}

// The station's own call: ringing (with the filter on line calls) or just ended.
void CEventPopupDlg::AddStationCallRows(PopupRowTable& rows)
{
    const std::uint8_t options = OfficeOptions();
    const std::uint8_t link = StationLinkType();
    const int linked = StationLinkIndex();
    // Link indexes out of range, or other link types, add no row.
    if (StationState() == kStateIncomingCall) {
        if ((link == kLinkExtension && linked < Extensions()) || (link == kLinkEntryPhone && linked < EntryPhones())) {
            if (options & kIncomingMonitoring) {
                PopupRow row = NamedRow(link == kLinkExtension ? PopupSource::Extension : PopupSource::EntryPhone,
                                        linked, Text(kIncomingCall));
                MakeRingingRow(row);
                rows.Append(row);
            }
        } else if (link == kLinkLine && linked < Lines()) {
            if (options & kIncomingMonitoring) {
                PopupRow row =
                    NamedRow(PopupSource::Line, linked, Ellipsis(Text(kIncomingCallFrom) + u' ' + CallerOfLine(linked)));
                MakeRingingRow(row);
                rows.Append(row);
            }
            // The filter runs on every refresh while the line rings. The key is the caller number,
            // or the caller name without its dial prefix when there is no number.
            if ((options & kCallFilter) && !m_stateOnly) {
                const LineEntry& line = m_context.state->tables.lineStatus[static_cast<std::size_t>(linked)];
                QString key = QString::fromLatin1(line.CallerNumber());
                if (key.isEmpty()) {
                    key = QString::fromLatin1(line.CallerName());
                    StripDialPrefix(key, Lines());
                }
                RunFilter(key);
            }
        }
    } else if (StationState() == kStateCallEnded) {
        PopupRow row;
        if ((link == kLinkExtension && linked < Extensions()) || (link == kLinkEntryPhone && linked < EntryPhones()))
            row = NamedRow(link == kLinkExtension ? PopupSource::Extension : PopupSource::EntryPhone, linked,
                           Text(kCallEnded));
        else if (link == kLinkLine && linked < Lines())
            row = NamedRow(PopupSource::Line, linked, Ellipsis(Text(kCallEndedWith) + u' ' + CallerOfLine(linked)));
        else
            return;
        SetButton(row, 0, PopupAction::HangUp, kHangUp);
        rows.Append(row);
    }
}

void CEventPopupDlg::RunFilter(const QString& key)
{
    // Called only when kCallFilter is set. It reads m_context.settings without checking for null.
    const std::optional<CallFilterRule> rule = MatchIncomingCallFilter(m_context.settings->office, key);
    if (!rule)
        return;
    switch (rule->action) {
    // Reject has no pending guard, so it is sent again on each refresh while the call still rings.
    case CallFilterRule::kReject: DoRowAction(PopupAction::Reject, kNoExtension); return;
    case CallFilterRule::kTransferToExtension: {
        // A pending extension transfer keeps later refreshes of the same ringing call from
        // answering again.
        if (m_transferExtension != kNoExtension)
            return;
        const std::optional<int> target = FilterTargetExtension(*rule, Extensions());
        if (!target)
            return;
        DoRowAction(PopupAction::Answer, kNoExtension);
        m_transferExtension = *target;
        return;
    }
    case CallFilterRule::kTransferToNumber:
        // A pending number, or a rule without one, does nothing. Otherwise the call is answered
        // and only the flash step is armed.
        if (!m_transferNumber.isEmpty() || rule->argument.isEmpty())
            return;
        DoRowAction(PopupAction::Answer, kNoExtension);
        m_transferNumber = rule->argument;
        m_transferSteps = {};
        m_transferSteps[kFlashPending] = true;
        return;
    default: return;
    }
}

// The steps of an automatic transfer, one for each state the station passes through. Their dials report
// nothing.
void CEventPopupDlg::RunTransferSteps()
{
    // A transfer to a number goes: connected, flash (place pending); pause, place the call (code
    // pending); connected, dial "F4#" (release pending); call ended, hang up. A transfer to an
    // extension finishes on the first connected state.
    const std::uint8_t state = StationState();
    if (state == kStateConnected) {
        if (!m_transferNumber.isEmpty() && m_transferSteps[kFlashPending]) {
            Dial(QStringLiteral("F"), false);
            m_transferSteps[kFlashPending] = false;
            m_transferSteps[kPlaceCallPending] = true;
        }
        if (m_transferSteps[kTransferCodePending]) {
            Dial(QStringLiteral("F4#"), false);
            m_transferSteps[kTransferCodePending] = false;
            m_transferSteps[kReleasePending] = true;
        }
        if (m_transferExtension != kNoExtension) {
            const auto& station = m_context.state->tables.extensionStatus[static_cast<std::size_t>(m_station)];
            if (station.RingType() == kHangUpLinkCode)
                DoRowAction(PopupAction::HangUp, kNoExtension);
            else
                DoRowAction(PopupAction::Transfer, m_transferExtension);
            // Cleared either way, so RunFilter may arm a transfer again on a later call.
            m_transferExtension = kNoExtension;
        }
    } else if (state == kStateCallEnded && m_transferSteps[kReleasePending]) {
        DoRowAction(PopupAction::HangUp, kNoExtension);
        m_transferSteps[kReleasePending] = false;
    } else if (state == kStatePause && !m_transferNumber.isEmpty() && m_transferSteps[kPlaceCallPending]) {
        CallPlacement placement = m_context.Placement();
        placement.view = nullptr;
        PlaceCallOnLine(*m_context.state, placement, m_transferNumber, kOutsideLineSlot, m_station, false);
        // Cleared once placed, so the flash step cannot run again and RunFilter can accept a new
        // number.
        m_transferNumber.clear();
        m_transferSteps[kPlaceCallPending] = false;
        m_transferSteps[kTransferCodePending] = true;
    }
}

void CEventPopupDlg::AddMissedCallsRow(PopupRowTable& rows)
{
    OperatorConsoleState& state = *m_context.state;
    if (state.missedCalls <= 0)
        return;
    // When the popup option is nonzero, the reference moves to now and is saved if there is a
    // folder. The count is zeroed and no row is made.
    if (m_context.settings && m_context.settings->main.PopupOption() != 0) {
        // Missed calls are not handled here: they are cleared as seen.
        m_context.settings->main.SetMissedCallReference(m_hooks.clock());
        if (!m_context.settingsFolder.isEmpty())
            SaveMainSettingsFile(m_context.settingsFolder, m_context.settings->main);
        state.missedCalls = 0;
        return;
    }
    // Only the low 16 bits count. Example: 0x00010003 shows 3 with the plural text; a count of 1
    // uses the singular text.
    const int count = state.missedCalls & 0xFFFF;
    PopupRow row;
    row.sourceKind = PopupSource::MissedCalls;
    row.text = Ellipsis(QStringLiteral("%1 %2").arg(count).arg(Text(count == 1 ? kOneMissedCall : kMissedCalls)));
    SetButton(row, 0, PopupAction::ShowMissedCalls, kShow);
    rows.Append(row);
}

void CEventPopupDlg::AddAlarmRows(PopupRowTable& rows)
{
    const auto& alarms = m_context.state->tables.extensionAlarm;
    // Bounded by both the extension count and the alarm table size, so a shorter table ends the
    // loop early.
    for (int extension = 0; extension < Extensions() && static_cast<std::size_t>(extension) < alarms.size(); ++extension) {
        const std::uint8_t alarm = alarms[static_cast<std::size_t>(extension)].PendingFlag();
        if (alarm == 0)
            continue;
        PopupRow row;
        row.sourceKind = PopupSource::Alarm;
        row.sourceIndex = static_cast<std::uint8_t>(extension);
        // The database's label is used first. An empty label falls back to the alarm text and the
        // extension name.
        QString text = m_context.database ? m_context.database->GetAlarmLabel(Pbx(), extension) : QString();
        if (text.isEmpty())
            text = Text(kAlarmFrom) + u' ' + m_context.ExtensionName(extension);
        if (alarm == kAlarmNotAnsweredState)
            text += u' ' + Text(kNotAnswered);
        row.text = Ellipsis(text);
        if (alarm == kAlarmActive)
            SetButton(row, 0, PopupAction::ResetAlarm, kReset);
        else
            SetButton(row, 0, PopupAction::ShowAlarm, kShow);
        rows.Append(row);
    }
}

void CEventPopupDlg::AddRecorderRow(PopupRowTable& rows)
{
    const QByteArray& third = m_context.settings ? m_context.settings->third.Bytes() : QByteArray();
    if (third.size() <= kRecorderMonitorByte || !third.at(kRecorderInUseByte) || !third.at(kRecorderMonitorByte))
        return;
    const std::uint8_t state = StationState();
    // Cleared before the checks below, so a ready or not-ready station never shows the recording
    // text.
    if (state == kStateNotReady || state == kStateReady)
        m_recordingRequested = false;
    PopupRow row;
    row.sourceKind = PopupSource::Recorder;
    // States from kStateDialling to kStatePause are taken by their values in that range.
    const bool quiet = state == kStateNotReady || state == kStateReady || state == kStateCallWaiting || state == kStateOutgoingCall ||
                       state == kStateCallEnded || (state >= kStateDialling && state <= kStatePause);
    // Requested: the recording text with no button. Connected and not requested: the monitor text
    // with Record. Anything else: no recorder row.
    if ((quiet || state == kStateConnected) && m_recordingRequested) {
        row.text = Text(kRecording);
    } else if (state == kStateConnected) {
        row.text = Text(kRecorderMonitor);
        SetButton(row, 0, PopupAction::Record, kRecord);
    } else {
        return;
    }
    rows.Append(row);
}

// Only changes start or stop the loop, so the sound is not restarted on every refresh.
void CEventPopupDlg::FollowAlarmSound()
{
    // Every active alarm counts, shown or not.
    bool wanted = false;
    const auto& alarms = m_context.state->tables.extensionAlarm;
    for (int extension = 0; extension < Extensions() && static_cast<std::size_t>(extension) < alarms.size(); ++extension)
        wanted = wanted || alarms[static_cast<std::size_t>(extension)].PendingFlag() == kAlarmActive;
    if (wanted && !m_alarmSoundOn) {
        m_hooks.playLoop(GetSharedFolder() + kAlarmSoundFile);
        m_alarmSoundOn = true;
    } else if (!wanted && m_alarmSoundOn) {
        m_hooks.stopSound();
        m_alarmSoundOn = false;
    }
}

void CEventPopupDlg::ShowOrHide(bool anyRow, const QSize& client)
{
    // With no rows the window is hidden. It is hidden only once, while m_shown says it is visible.
    if (!anyRow) {
        if (m_shown) {
            hide();
            m_shown = false;
        }
        return;
    }
    const QRect place = PlaceFor(client);
    // Resized and placed on every refresh, so the window follows the rows' size and the work area.
    resize(client);
    move(place.topLeft());
    if (!m_shown) {
        // The first appearance uses show(); later ones use showNormal(), which also restores a
        // minimized window. raise() brings it forward each time it reappears.
        if (m_firstShow) {
            show();
            m_firstShow = false;
        } else {
            showNormal();
        }
        raise();
        m_shown = true;
    } else {
        update();
    }
}

PopupRow CEventPopupDlg::NamedRow(PopupSource kind, int index, const QString& status) const
{
    PopupRow row;
    row.sourceKind = kind;
    row.sourceIndex = static_cast<std::uint8_t>(index);
    row.text = QStringLiteral("%1%2%3").arg(ObjectName(kind, index), QStringLiteral(": "), status);
    return row;
}

QString CEventPopupDlg::ObjectName(PopupSource kind, int index) const
{
    // Without the context's labels, a reader that returns empty strings is used. Kinds other than
    // the three below give an empty name.
    static const PbxLabelReader noLabels = [](PbxLabelKind, int, int) { return QString(); };
    const PbxLabelReader& labels = m_context.labels ? m_context.labels : noLabels;
    switch (kind) {
    case PopupSource::Extension: return FormatExtensionName(*m_context.state, labels, index);
    case PopupSource::Line: return FormatLineName(*m_context.state, labels, index);
    case PopupSource::EntryPhone: return FormatEntryPhoneName(*m_context.state, labels, index);
    default: return {};
    }
}

// Tried in order: the formatted caller ID when a number exists, then a contact looked up by the
// caller name, then the caller name without its dial prefix.
QString CEventPopupDlg::CallerOfLine(int line) const
{
    const LineEntry& entry = m_context.state->tables.lineStatus[static_cast<std::size_t>(line)];
    if (!entry.CallerNumber().isEmpty() && m_context.database)
        return FormatCallerId(*m_context.state, *m_context.database, line);
    QString number = QString::fromLatin1(entry.CallerName());
    if (m_context.database) {
        const QString name = LookupContactName(*m_context.state, *m_context.database, number, true);
        if (!name.isEmpty())
            return name;
    }
    StripDialPrefix(number, Lines());
    return number;
}
