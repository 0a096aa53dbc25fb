// CDerivedView: the extension commands: calls and transfers, programming changes, follow-me, wake-up,
// the event lists and operator messages.
#include "derivedview.h"

#include "derivedviewcodes.h"
#include "databasedigits.h"
#include "engineclient.h"
#include "engineerrorcode.h"
#include "eventlistdlg.h"
#include "extensionprogramming.h"
#include "extensionwriterefusal.h"
#include "followmedlg.h"
#include "operatorconsolestate.h"
#include "operatorsettingsrecords.h"
#include "pbxdisplaynames.h"
#include "pbxframebuilders.h"
#include "pbxstateloader.h"
#include "sqldatabase.h"
#include "stringtable.h"
#include "textdlg.h"
#include "wakeuptimedlg.h"

#include <QMessageBox>

#include <algorithm>
#include <vector>

using namespace derivedview;

namespace {

// A call from this station's idle extension: off-hook, key 64 half a second later, half a second more,
// then (on a station with the operator position) a flash and a second's wait before the number.
constexpr std::chrono::milliseconds kAroundKey64{500};
constexpr std::chrono::milliseconds kAfterFlash{1000};
constexpr std::size_t kWakeUpIndex = 0;
constexpr std::size_t kWakeUpKind = 1;
// What a wake-up says: extension, mode, hour, minute (the seconds are not kept by every reader).
constexpr std::ptrdiff_t kWakeUpCompared = 4;
// The caption of the box that says why a write changed nothing.
constexpr unsigned kRefusalCaption = 1004;
const QString kFlash = QStringLiteral("F");
constexpr std::string_view kCompleteTransfer = "F4#";
// How this station's call is linked when it is handed to the second PBX: through a line that the
// transfer completes by hanging up, or one that needs the transfer code first.
constexpr std::uint8_t kLinkHangUp = 1;
constexpr std::uint8_t kLinkTransferCode = 2;

}  // namespace

void CDerivedView::OnCall()
{
    CallExtension(m_selected);
}

void CDerivedView::CallExtension(int extension)
{
    const OperatorConsoleState* state = Context().state;
    const CEngineClient* engine = Engine();
    if (!Served(extension) || !engine)
        return;
    const std::uint8_t own = OwnState();
    if (IsOwn(extension)) {
        const bool answer = own == kStateIncomingCall;
        Run({[&] {
            return int(answer ? engine->OffHook(Pbx(), OwnExtension(), false, kSeconds)
                              : engine->OnHook(Pbx(), OwnExtension(), false, kSeconds));
        }});
        return;
    }
    if (own == kStateConnected) {
        TransferOwnCall(extension);
        return;
    }
    if (own != kStateReady)
        return;
    const QString number = FormatExtensionPortCode(*state, extension);
    if (OnSecondPbx(extension)) {
        PlaceCallOnFreeLine(*state, Context().Placement(), number, true);
        return;
    }
    const bool operatorPosition =
        state->tables.extensionProgramming[static_cast<std::size_t>(state->ownExtension)][kOperatorPositionByte] != 0;
    DatabaseDigits digits(Context().database);
    const std::string text = number.toStdString();
    Run({[&] { return int(engine->OffHook(Pbx(), OwnExtension(), true, kSeconds)); },
         [&] {
             Context().Pause(kAroundKey64);
             return int(engine->PressKey64(Pbx(), OwnExtension(), kSeconds));
         },
         [&] {
             Context().Pause(kAroundKey64);
             if (!operatorPosition)
                 return int(kNoError);
             const int result = engine->DialNumber(Pbx(), OwnExtension(), kHoldCode, false, nullptr, kSeconds);
             Context().Pause(kAfterFlash);
             return result;
         },
         [&] { return int(engine->DialNumber(Pbx(), OwnExtension(), text, true, &digits, kSeconds)); }});
}

void CDerivedView::TransferOwnCall(int extension)
{
    const OperatorConsoleState& state = *Context().state;
    const CEngineClient* engine = Engine();
    if (!engine)
        return;
    const QString number = FormatExtensionPortCode(state, extension);
    auto dial = [&](std::string_view text) {
        return [engine, this, text] { return int(engine->DialNumber(Pbx(), OwnExtension(), text, false, nullptr, kSeconds)); };
    };
    if (!OnSecondPbx(extension)) {
        const std::string transfer = (kFlash + number).toStdString();
        Run({dial(transfer)});
        return;
    }
    const std::uint8_t link = state.tables.extensionStatus[static_cast<std::size_t>(state.ownExtension)].LinkType();
    if (link != kLinkHangUp && link != kLinkTransferCode)
        return;
    if (!Run({dial(kHoldCode)}) || !PlaceCallOnFreeLine(state, Context().Placement(), number, false))
        return;
    auto hangUp = [engine, this] { return int(engine->OnHook(Pbx(), OwnExtension(), false, kSeconds)); };
    if (link == kLinkTransferCode)
        Run({dial(kCompleteTransfer), hangUp});
    else
        Run({hangUp});
}

void CDerivedView::OnHold()
{
    const CEngineClient* engine = Engine();
    if (m_selected == kNone || !engine)
        return;
    const std::uint8_t state = StateOf(m_selected);
    const bool hold = state == kStateNotReady || state == kStateReady || state == kStateConnected;
    Run({[&] { return int(engine->DialNumber(Pbx(), OwnExtension(), hold ? kHoldCode : kResumeCode, false, nullptr, kSeconds)); }});
}

bool CDerivedView::ReadProgrammingAsRead(int extension, ExtensionRecordAsRead& asRead) const
{
    if (extension == kNone || !Served(extension) || OnSecondPbx(extension) || !Engine())
        return false;
    return Run({[&] { return ReadExtensionProgramming(Context().database, Pbx(), extension, asRead); }});
}

bool CDerivedView::WriteProgrammingByte(int extension, std::size_t offset, std::optional<std::uint8_t> value)
{
    ExtensionRecordAsRead asRead;
    return ReadProgrammingAsRead(extension, asRead) && WriteProgrammingByte(extension, asRead, offset, value);
}

bool CDerivedView::WriteProgrammingByte(int extension, const ExtensionRecordAsRead& asRead, std::size_t offset,
                                        std::optional<std::uint8_t> value)
{
    const CEngineClient* engine = Engine();
    if (extension == kNone || !Served(extension) || OnSecondPbx(extension) || !engine)
        return false;
    auto& shown = Context().state->tables.extensionProgramming[static_cast<std::size_t>(extension)];
    // The stored record with the one byte changed: the other columns stay as stored, whatever this window's
    // table shows of them. A flip flips what the operator saw.
    auto record = shown;
    for (std::size_t i = 0; i < record.size() && i < static_cast<std::size_t>(asRead.record.size()); ++i)
        record[i] = static_cast<std::uint8_t>(asRead.record[static_cast<qsizetype>(i)]);
    record[offset] = value ? *value : static_cast<std::uint8_t>(shown[offset] ^ 1);
    QByteArray holds;
    const int code = WriteExtensionProgramming(*engine, Context().database, Pbx(), asRead, record, &holds);
    if (code == kNoError)
        return true;
    if (const QString refusal = ProgrammingRefusalText(code, extension); !refusal.isEmpty()) {
        // The window shows what the catalog holds.
        for (std::size_t i = 0; i < shown.size() && i < static_cast<std::size_t>(holds.size()); ++i)
            shown[i] = static_cast<std::uint8_t>(holds[static_cast<qsizetype>(i)]);
        RedrawObject(extension);
        ShowText(refusal);
    } else {
        ShowError(code);
    }
    return false;
}

void CDerivedView::ShowText(const QString& text) const
{
    const QString caption = LoadResString(kRefusalCaption);
    if (m_showMessage)
        m_showMessage(caption, text);
    else
        QMessageBox::warning(nullptr, caption, text);
}

void CDerivedView::OnEnableExtension()
{
    WriteProgrammingByte(m_selected, kOutsideCallsByte, std::nullopt);
}

void CDerivedView::OnDoNotDisturb()
{
    WriteProgrammingByte(m_selected, kDoNotDisturbByte, std::nullopt);
}

void CDerivedView::OnFollowMe()
{
    // The selection may move while the dialog is open (a click, the popup answering a call).
    const int extension = m_selected;
    if (!Served(extension) || OnSecondPbx(extension))
        return;
    const std::uint8_t target =
        Context().state->tables.extensionProgramming[static_cast<std::size_t>(extension)][kFollowMeTargetByte];
    // Read before the dialog: what another workstation stores while it is open is not overwritten.
    ExtensionRecordAsRead asRead;
    if (!ReadProgrammingAsRead(extension, asRead))
        return;
    if (target != kNoFollowMe) {
        WriteProgrammingByte(extension, asRead, kFollowMeTargetByte, kNoFollowMe);
        return;
    }
    CFollowMeDlg dialog(extension, Context(), this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    WriteProgrammingByte(extension, asRead, kFollowMeTargetByte, static_cast<std::uint8_t>(dialog.Extension()));
}

void CDerivedView::ChangeWakeUp(bool edit)
{
    const CEngineClient* engine = Engine();
    // The selection may move while the dialog is open.
    const int extension = m_selected;
    if (!Served(extension) || OnSecondPbx(extension) || !engine)
        return;
    // The stored wake-up as it is before the dialog: what another workstation stores while it is open is
    // not overwritten.
    ExtensionRecordAsRead asRead;
    if (!Run({[&] { return ReadExtensionWakeUp(Context().database, Pbx(), extension, asRead); }}))
        return;
    auto& shown = Context().state->tables.extensionWakeUp[static_cast<std::size_t>(extension)];
    PbxStateTables::WakeUp record = shown;
    record[kWakeUpIndex] = static_cast<std::uint8_t>(extension);
    const PbxStateTables::WakeUp opened = record;
    if (!edit && record[kWakeUpKind] != CWakeUpTimeDlg::kOff) {
        record[kWakeUpKind] = CWakeUpTimeDlg::kOff;
    } else {
        CWakeUpTimeDlg dialog(record, this);
        if (RunModal(dialog) != QDialog::Accepted)
            return;
    }
    // Left as it was (mode, hour and minute): nothing to send.
    if (std::equal(record.begin(), record.begin() + kWakeUpCompared, opened.begin()))
        return;
    // Every workstation's table, this one's too, takes the record from the relayed wake-up frame.
    QByteArray holds;
    const int code = WriteExtensionWakeUp(*engine, Context().database, Pbx(), asRead, record, &holds);
    if (code == kNoError)
        return;
    if (const QString refusal = WakeUpRefusalText(code, extension, holds); !refusal.isEmpty()) {
        // The window shows what the catalog holds.
        for (std::size_t i = 0; i < shown.size() && i < static_cast<std::size_t>(holds.size()); ++i)
            shown[i] = static_cast<std::uint8_t>(holds[static_cast<qsizetype>(i)]);
        RedrawObject(extension);
        ShowText(refusal);
    } else {
        ShowError(code);
    }
}

int CDerivedView::MessageListExtension() const
{
    return IsOwn(m_selected) ? CEventListDlg::kAllExtensions : m_selected;
}

void CDerivedView::RunEventList(int listType, int option, int secondOption)
{
    if (m_selected == kNone)
        return;
    const int extension = listType == kMessageList ? MessageListExtension() : m_selected;
    CEventListDlg dialog(listType, extension, option, secondOption, OleDate(), Context());
    RunModal(dialog);
}

void CDerivedView::OnSendMessage()
{
    const OperatorConsoleState* state = Context().state;
    const auto object = state && m_selected != kNone ? state->SplitExtension(m_selected) : std::nullopt;
    if (!object)
        return;
    CTextDlg dialog(QString(), this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const int destinationPbx = object->pbx == 0 ? Pbx() : Context().settings->second.SecondPbx();
    const std::uint8_t destination = object->local;
    CSqlDatabase* database = Context().database;
    const CEngineClient* engine = Engine();
    // A message that was not stored, or whose notice did not go out, is shown like every other failure.
    Run({[&] {
             return database ? database->InsertMessage(Pbx(), destinationPbx, OwnExtension(), destination, dialog.Text())
                             : int(kDbNotConnected);
         },
         [&] {
             if (!engine)
                 return int(kNoError);
             std::vector<std::uint8_t> frame(BuildMessageNotifyFrame(nullptr, kMessageWritten, OwnExtension(),
                                                                     destination, Pbx(),
                                                                     static_cast<std::uint8_t>(destinationPbx)));
             BuildMessageNotifyFrame(frame.data(), kMessageWritten, OwnExtension(), destination, Pbx(),
                                     static_cast<std::uint8_t>(destinationPbx));
             // Relays name the PBX by its position in the engine's list, as the engine does.
             const int position = PbxListPosition(*database, Pbx());
             return position < 0 ? int(kDbRecordSelection)
                                 : int(engine->SendToClients(static_cast<std::uint8_t>(position), frame));
         }});
}
