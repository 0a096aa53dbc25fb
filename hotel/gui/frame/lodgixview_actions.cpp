// CLodgixView: the action list and its dispatch, the window slots' rules and the guest message commands.
#include "lodgixview.h"

#include "engineerrorcode.h"
#include "lodgixmessagebox.h"
#include "lodgixstate.h"
#include "messageeditdlg.h"
#include "messagelistdlg.h"
#include "stringtable.h"

#include <QListWidget>

using namespace lodgix;

namespace {

// An action of the list: its code (also its Ctrl letter's control code), text, picture and command.
struct Action {
    // Also yields the action's Ctrl letter: code 1 is shown as Ctrl+A and code 24 as Ctrl+X, and
    // OnActionKey matches a key by this same number.
    int code;
    unsigned text;
    // Index into m_actionImages; FillActionList gives the item no icon when the index is past the
    // end of that vector.
    int image;
    // The command that RunAction posts when this action is chosen.
    int command;
};
// Lookup is by code, so the table's order does not matter; the order shown in the list comes from
// the codes FillActionList collects.
constexpr Action kActions[] = {
    {1, 6001, 1, 32771},  {2, 6002, 2, 32808},  {3, 6003, 3, 32798},  {4, 6004, 4, 32800},  {5, 6005, 1, 32779},
    {6, 6006, 1, 32780},  {7, 6007, 1, 32781},  {8, 6008, 2, 32782},  {9, 6009, 2, 32783},  {10, 6010, 2, 32784},
    {11, 6011, 5, 32785}, {12, 6012, 5, 32786}, {13, 6013, 5, 32787}, {14, 6014, 3, 32788}, {15, 6015, 3, 32789},
    {16, 6016, 6, 32790}, {17, 6017, 3, 32791}, {18, 6018, 6, 32792}, {19, 6019, 6, 32793}, {20, 6020, 4, 32794},
    {21, 6021, 7, 32803}, {22, 6022, 7, 32804}, {23, 6023, 8, 32807}, {24, 6024, 9, 32816},
};

// Linear search over kActions; returns nullptr for a code the table lacks.
const Action* FindAction(int code)
{
    for (const Action& action : kActions)
        if (action.code == code)
            return &action;
    return nullptr;
}

// Each list item stores its action code under this role, and RunAction and OnActionKey read it
// back.
constexpr int kActionCodeRole = Qt::UserRole;

// Commands enabled only while none of the view's modeless windows is open.
constexpr int kNoWindowCommands[] = {32776, 32777, 32814, 32798, 32800, 32801, 32802, 32808, 32812};
// Commands for administrators only.
constexpr int kAdministratorCommands[] = {32771, 32773, 32778, 32796, 32815, 32809, 32813, 32817, 32818};
constexpr int kClientServicesCommand = 32792;
constexpr int kNewMessageCommand = 32803;
constexpr int kMessageListCommand = 32804;

constexpr unsigned kMessageSaveFailedString = 2230;  // "Errore nel salvataggio dei dati del messaggio"
constexpr unsigned kStayGoneString = 60104;  // the stay checked out or deleted at another workstation

}  // namespace

// Ties each command's enabled state to the view's selection and windows, and routes the two
// message commands to their handlers.
void CLodgixView::RegisterActionCommands()
{
    for (const int command : kNoWindowCommands)
        OnUpdateCommand(command, [this] { return OnUpdateNoWindowOpen(); });
    for (const int command : kAdministratorCommands)
        OnUpdateCommand(command, [this] { return OnUpdateAdministrator(); });
    // Client services needs both rules: no modeless window open and an occupied room on the
    // selected day.
    OnUpdateCommand(kClientServicesCommand, [this] { return OnUpdateNoWindowOpen() && SelectedOccupied(); });
    OnUpdateCommand(kNewMessageCommand, [this] { return SelectedOccupied(); });
    // The stay is copied only to get its checkInId, so the list command stays disabled for an
    // occupied room with no messages.
    OnUpdateCommand(kMessageListCommand, [this] {
        CheckInRecord stay;
        return SelectedOccupied(&stay) && CountRoomMessages(stay.checkInId) > 0;
    });
    OnCommand(kNewMessageCommand, [this] { OnNewMessage(); });
    OnCommand(kMessageListCommand, [this] { OnMessageList(); });
}

// True only when a room is selected and its status on the selected day is occupied; when a record
// is passed, the stay is copied into it from the month's stays. Callers that only need the answer
// pass no record.
bool CLodgixView::SelectedOccupied(CheckInRecord* stay) const
{
    if (m_selectedRoom == 0)
        return false;
    const RoomDayStatus status = SelectedStatus();
    if (status.kind != kRoomOccupied)
        return false;
    if (stay)
        *stay = m_month.stays[static_cast<std::size_t>(status.stay)];
    return true;
}

// Re-reads the selected stay from the database into stay, so other workstations' changes are seen.
// On failure it shows an error and refreshes the planning so the stale stay leaves the view.
bool CLodgixView::StoredSelectedStay(CheckInRecord& stay)
{
    CheckInRecord selected;
    if (!m_state.database || !SelectedOccupied(&selected))
        return false;
    int result = m_state.database->LoadStay(m_state.hotelId, selected.checkInId, stay);
    // A stay that now has a valid check-out date is reported like a missing record, so both cases
    // show kStayGoneString.
    if (result == kNoError && stay.checkOutDate.IsValid())
        result = kDbRecordSelection;
    if (result == kNoError)
        return true;
    // Any other error code is shown as an engine error text; for example, code 5 loads string
    // kEngineErrorTextBase + 5.
    LodgixMessageBox(this, result == kDbRecordSelection ? kStayGoneString : kEngineErrorTextBase + static_cast<unsigned>(result),
                     QMessageBox::Critical);
    RefreshPlanning();
    return false;
}

void CLodgixView::FillActionList()
{
    // Cleared first so the list always matches the current selection.
    m_actions->clear();
    std::vector<int> codes;
    // One by one: g++ 12's Release build takes a range insert for an overflow.
    const auto add = [&codes](std::initializer_list<int> more) {
        for (const int code : more)
            codes.push_back(code);
    };
    const bool administrator = m_state.currentOperator.administrator;
    // With no room selected only hotel-wide actions appear; administrators get codes 1 and 5 ahead
    // of 2, 3 and 4.
    if (m_selectedRoom == 0) {
        if (administrator)
            add({1, 5});
        add({2, 3, 4});
    } else if (const int index = RoomIndex(m_selectedRoom); index >= 0) {
        const RoomDayStatus status = SelectedStatus();
        const OleDate today = Today();
        const OleDate selected = SelectedDate();
        // If today is the 10th, the 10th and the 9th qualify and the 8th does not; this gates code
        // 14.
        const bool todayOrYesterday = selected == today || selected == today.AddDays(-1);
        // Administrators get 5, 6 and 7 for every state but occupied; an occupied room gets only
        // 6, at the end of its case.
        if (administrator && status.kind != kRoomOccupied)
            add({5, 6, 7});
        // Code 23 needs both a valid extension for this room and an engine.
        if (m_state.extensions.RoomAt(index).valid && m_state.engine)
            codes.push_back(23);
        switch (status.kind) {
        case kRoomFree:
            // A free day from today on offers 8, plus 11 for administrators; a past free day
            // offers neither.
            if (!(today > selected)) {
                codes.push_back(8);
                if (administrator)
                    codes.push_back(11);
            }
            if (todayOrYesterday)
                codes.push_back(14);
            break;
        case kRoomBooked:
            // Code 9 is kept until the booking's end date falls before today; code 10 is offered
            // for any booking.
            if (!(m_month.bookings[static_cast<std::size_t>(status.booking)].endDate < today))
                codes.push_back(9);
            codes.push_back(10);
            if (todayOrYesterday)
                codes.push_back(14);
            break;
        case kRoomOccupied: {
            // The push order is the display order, so 16 is listed after 19.
            add({15, 17, 18, 19, 16, 21});
            // Code 22 follows the same rule as the list command's enabled state: at least one
            // message for this stay.
            if (CountRoomMessages(m_month.stays[static_cast<std::size_t>(status.stay)].checkInId) > 0)
                codes.push_back(22);
            if (m_state.hotelSettings.KeyCardCheckInOn())
                codes.push_back(24);
            if (administrator)
                codes.push_back(6);
            break;
        }
        case kRoomCheckedOut:
            // A checked-out night is free for a new stay, as the check-in's own rule says: a late arrival
            // after midnight takes yesterday's night of a room checked out since.
            if (todayOrYesterday)
                codes.push_back(14);
            codes.push_back(20);
            break;
        case kRoomUnavailable:
            if (administrator) {
                // Administrators alone act on unavailability; code 12 is offered only while the
                // period has not ended before today.
                if (!(today > m_month.unavailability[static_cast<std::size_t>(status.unavailability)].endDate))
                    codes.push_back(12);
                codes.push_back(13);
            }
            break;
        }
    }
    // Each code becomes an item labelled with its text and Ctrl letter; code 3 reads "...
    // (Ctrl+C)". The tooltip repeats the text for lines cut off by the panel.
    for (const int code : codes) {
        const Action* action = FindAction(code);
        auto item = new QListWidgetItem(LoadResString(action->text) + QStringLiteral(" (Ctrl+") +
                                            QChar(u'A' + code - 1) + u')',
                                        m_actions);
        item->setData(kActionCodeRole, code);
        item->setToolTip(item->text());
        if (static_cast<std::size_t>(action->image) < m_actionImages.size())
            item->setIcon(m_actionImages[static_cast<std::size_t>(action->image)]);
    }
}

// Codes missing from the table are ignored; a known one posts its command.
void CLodgixView::RunAction(QListWidgetItem* item)
{
    if (const Action* action = FindAction(item->data(kActionCodeRole).toInt()))
        PostCommand(action->command);
}

// Only actions now in the list respond: a key for an absent action does nothing. The matching item
// is made current before it runs, so the list shows which action ran.
void CLodgixView::OnActionKey(int code)
{
    for (int row = 0; row < m_actions->count(); ++row) {
        QListWidgetItem* item = m_actions->item(row);
        if (item->data(kActionCodeRole).toInt() == code) {
            m_actions->setCurrentItem(item);
            RunAction(item);
            return;
        }
    }
}

// Nothing is written if the room is not occupied, there is no database, or the dialog is
// cancelled.
void CLodgixView::OnNewMessage()
{
    CheckInRecord stay;
    if (!SelectedOccupied(&stay) || !m_state.database)
        return;
    CMessageEditDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    MessageRecord message;
    // The message is tied to the stay's check-in and to the operator who wrote it.
    message.checkInId = stay.checkInId;
    message.userId = m_state.currentOperator.id;
    message.from = dialog.From();
    message.text = dialog.Text();
    // When saving fails the error is shown and the planning is not refreshed.
    if (m_state.database->InsertMessage(m_state.hotelId, message) != kNoError) {
        LodgixMessageBox(this, kMessageSaveFailedString, QMessageBox::Critical);
        return;
    }
    // Refreshing lets the message count and action 22 show the new message.
    RefreshPlanning();
}

// Works on the stay of the selected occupied room only; the dialog gets the database, the rooms
// and the selected room.
void CLodgixView::OnMessageList()
{
    CheckInRecord stay;
    if (!SelectedOccupied(&stay) || !m_state.database)
        return;
    CMessageListDlg dialog(*m_state.database, m_state.hotelId, m_state.currentOperator.id, Rooms(), stay.checkInId,
                           m_selectedRoom, this);
    dialog.exec();
    // Refreshes however the dialog closed, so the panels re-read the messages.
    RefreshPlanning();
}
