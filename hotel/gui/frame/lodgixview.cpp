// CLodgixView: construction, the command map, the planner and its loaders, the reminder's side.
#include "lodgixview.h"

#include "actionimages.h"
#include "admincommands.h"
#include "colorlistbox.h"
#include "engineerrorcode.h"
#include "exportlisttofile.h"
#include "lodgixprinting.h"
#include "lodgixstate.h"
#include "planninggridctrl.h"
#include "plannermonth.h"
#include "reminderclock.h"
#include "reminderthread.h"
#include "staybilling.h"
#include "stringtable.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace lodgix;

namespace {

constexpr unsigned kChooseActionString = 2174;  // "Scegli un'azione"
constexpr unsigned kMonthStringBase = 10019;    // + month: 10020 "Gennaio" .. 10031 "Dicembre"
constexpr unsigned kWeekdayLetterBase = 10049;  // + day of the week (1 Sunday): "D", "L", ...
constexpr unsigned kTitleString = 1003;         // "Lodgix"

constexpr int kTitleFontPixels = 20;
constexpr int kCaptionFontPixels = 18;
constexpr int kPlanningFontPixels = 12;
// The planning font: its symbols are those of PlanningGlyph.
const QString kPlanningFace = QStringLiteral("DejaVu Sans");

constexpr std::uint32_t kReferenceDayColour = 0xFF0000;  // the weekday letter of the reference date
constexpr std::uint32_t kWeekdayColour = 0xC0C0C0;
// The upper bound for StepMonth going forward: it stops at December of this year.
constexpr int kMaxYear = 0xFFFF;
// An action's place in the list: its picture over three lines of text.
constexpr QSize kActionCell(132, 84);
// Stretch factors of the view's two layout rows: the planner gets 4 parts and the panels below it
// get 5.
constexpr int kPlannerStretch = 4;
constexpr int kPanelsStretch = 5;  // the shown year is a 16-bit value

// The month spin: arrows only. Its up arrow goes forward (a negative delta), as the up-down control
// whose range runs from high to low.
class MonthSpin : public QAbstractSpinBox {
public:
    // Steps are handed to the callback negated. The up arrow gives stepBy(1), so StepMonth
    // receives -1 and moves forward.
    explicit MonthSpin(std::function<void(int)> delta, QWidget* parent) : QAbstractSpinBox(parent), m_delta(std::move(delta))
    {
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // Read-only, so the text part takes no typing and only the arrows act.
        setReadOnly(true);
        setFrame(false);
    }
    void stepBy(int steps) override { m_delta(-steps); }
    QSize sizeHint() const override { return {24, 32}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Both arrows are always enabled. The spin holds no value or range, and StepMonth applies its
    // own limits.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    std::function<void(int)> m_delta;
};

// The reminder reads the time from the view's clock (a test's, or the PC's).
class ViewReminderClock : public ReminderClock {
public:
    explicit ViewReminderClock(CLodgixView::Clock clock) : m_clock(std::move(clock)) {}
    QDateTime Now() const override { return m_clock(); }
    // The interval ticks come from the system clock even when Now comes from a test clock.
    std::chrono::milliseconds Ticks() const override { return m_system.Ticks(); }

private:
    CLodgixView::Clock m_clock;
    SystemReminderClock m_system;
};

QFont BoldPixelFont(int pixels)
{
    // Starts from the application font, so only the size and the weight change.
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

}  // namespace

// The default clock is the PC's current time until SetClock replaces it. m_referenceDate stays 0
// until OnInitialUpdate sets it to today.
CLodgixView::CLodgixView(LodgixState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_target(this), m_clock([] { return QDateTime::currentDateTime(); }),
      m_titleFont(BoldPixelFont(kTitleFontPixels)), m_captionFont(BoldPixelFont(kCaptionFontPixels)),
      m_exportList([](QWidget* parent, const CSortListCtrl& list) { lodgix::ExportListToFile(parent, list); }),
      m_referenceDate(0.0)
{
    setObjectName(QStringLiteral("CLodgixView"));
    setAutoFillBackground(true);
    m_planningFont = QFont(kPlanningFace);
    m_planningFont.setPixelSize(kPlanningFontPixels);
    const QDate today = Now().date();
    m_shownMonth = today.month();
    m_shownYear = today.year();
    CreateControls();

    // WM_COMMAND carries the command id in wParam; an id with no registered handler is ignored.
    m_messageMap.On(WM_COMMAND, [this](std::uint64_t wParam, std::int64_t) {
        if (const auto found = m_commands.find(static_cast<int>(wParam)); found != m_commands.end())
            found->second();
    });
    m_messageMap.On(kActionKeyMessage, [this](std::uint64_t wParam, std::int64_t) { OnActionKey(static_cast<int>(wParam)); });
    m_messageMap.On(kCloseWindowsMessage, [this](std::uint64_t, std::int64_t) { CloseModelessWindows(); });
    m_messageMap.On(kListChangedMessage, [this](std::uint64_t, std::int64_t) { OnListChanged(); });
    m_messageMap.On(kClientServicesClosedMessage, [this](std::uint64_t, std::int64_t) { OnClientServicesClosed(); });
    // The reminder's lists-ready message carries its flags in wParam.
    m_messageMap.On(CReminderThread::kListsReady, [this](std::uint64_t flags, std::int64_t) { OnListsReady(flags); });
    // Each group adds its handlers and enable rules to the maps by command id.
    RegisterCommands();
}

CLodgixView::~CLodgixView()
{
    // The windows first (they may post to the view), then the reminder, joined: nothing of the view is
    // read by it after this. No signal goes out: the frame may be half destroyed already.
    m_windows.CloseAll();
    // The reminder is stopped and then released, which leaves m_state without one for any later
    // call.
    if (m_state.reminder) {
        m_state.reminder->Stop();
        m_state.reminder.reset();
    }
}

void CLodgixView::RegisterCommands()
{
    // The order matters only when two groups register the same id: OnCommand and OnUpdateCommand
    // keep the last one.
    RegisterActionCommands();
    RegisterPrintCommands();
    RegisterBookingCommands();
    RegisterStayCommands();
    RegisterRoomCommands();
    RegisterBillingCommands();
}

void CLodgixView::CreateControls()
{
    m_planner = new CPlanningGridCtrl(this);
    m_planner->setObjectName(QString::number(kPlannerId));
    m_spin = new MonthSpin([this](int delta) { StepMonth(delta); }, this);
    m_spin->setObjectName(QString::number(kSpinId));
    m_monthTitle = new QLabel(this);
    m_monthTitle->setObjectName(QString::number(kMonthTitleId));
    m_summary = new QListWidget(this);
    m_summary->setObjectName(QString::number(kSummaryId));
    m_detail = new QListWidget(this);
    m_detail->setObjectName(QString::number(kDetailId));
    m_alerts = new CColorListBox(this);
    m_alerts->setObjectName(QString::number(kAlertListId));
    m_actions = new QListWidget(this);
    m_actions->setObjectName(QString::number(kActionListId));
    m_actionCaption = new QLabel(this);
    m_actionCaption->setObjectName(QString::number(kActionCaptionId));
    // The three information lists show lines but take no selection; the alert box is handled as a
    // QListWidget here.
    for (QListWidget* list : {m_summary, m_detail, static_cast<QListWidget*>(m_alerts)})
        list->setSelectionMode(QAbstractItemView::NoSelection);
    // Actions show as icons on a fixed grid that reflows with the view's width. Single selection
    // lets a double-click run just one action.
    m_actions->setViewMode(QListView::IconMode);
    m_actions->setIconSize(QSize(kActionImageSide, kActionImageSide));
    m_actions->setMovement(QListView::Static);
    m_actions->setResizeMode(QListView::Adjust);
    m_actions->setWordWrap(true);
    m_actions->setGridSize(kActionCell);
    m_actions->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_actions, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        const QList<QListWidgetItem*> selected = m_actions->selectedItems();
        // Runs the selected action rather than the item passed in; with nothing selected, the
        // double-click does nothing.
        if (!selected.isEmpty())
            RunAction(selected.first());
    });
    // A cell click records the room and the day, then refreshes the panels.
    connect(m_planner, &CPlanningGridCtrl::CellClicked, this, [this](int roomId, int day) { SelectCell(roomId, day); });

    auto titleRow = new QHBoxLayout;
    titleRow->addWidget(m_spin);
    titleRow->addWidget(m_monthTitle, 1);
    auto planning = new QVBoxLayout;
    planning->addLayout(titleRow);
    planning->addWidget(m_planner, 1);
    auto actions = new QVBoxLayout;
    actions->addWidget(m_actionCaption);
    actions->addWidget(m_actions, 1);
    // Two equal columns: summary over detail on the left, actions over alerts on the right.
    auto panels = new QGridLayout;
    panels->addWidget(m_summary, 0, 0);
    panels->addWidget(m_detail, 1, 0);
    panels->addLayout(actions, 0, 1);
    panels->addWidget(m_alerts, 1, 1);
    panels->setColumnStretch(0, 1);
    panels->setColumnStretch(1, 1);
    auto layout = new QVBoxLayout(this);
    // The planner above; below it as much room again for the panels, the actions and the alerts.
    layout->addLayout(planning, kPlannerStretch);
    layout->addLayout(panels, kPanelsStretch);
}

// --- Commands and messages ---

void CLodgixView::OnCommand(int command, std::function<void()> handler)
{
    // A second handler for the same id replaces the first.
    m_commands[command] = std::move(handler);
}

void CLodgixView::OnUpdateCommand(int command, UpdateRule rule)
{
    m_rules[command] = std::move(rule);
}

bool CLodgixView::IsCommandEnabled(int command) const
{
    const auto found = m_rules.find(command);
    // A command without a rule counts as enabled.
    return found == m_rules.end() || found->second();
}

void CLodgixView::PostCommand(int command, MessageTarget::Handled done)
{
    // The count rises before posting and falls once the message has been handled. The callback
    // holds its own copy of the counter's pointer, and done runs after the decrement.
    ++*m_pendingCommands;
    m_target.PostTracked(WM_COMMAND, static_cast<std::uint64_t>(command), 0,
                         [pending = m_pendingCommands, done = std::move(done)] {
                             --*pending;
                             if (done)
                                 done();
                         });
}

void CLodgixView::OnMessage(std::uint32_t message, MessageMap::Handler handler)
{
    m_messageMap.On(message, std::move(handler));
}

bool CLodgixView::event(QEvent* event)
{
    if (event->type() == WindowMessageEvent::EventType()) {
        const auto* message = static_cast<WindowMessageEvent*>(event);
        // Each window message is dispatched through the map and then announced by MessageReceived,
        // whether or not a handler matched; it is never passed on to QWidget.
        m_messageMap.Dispatch(event);
        emit MessageReceived(message->Message(), message->WParam(), message->LParam());
        return true;
    }
    return QWidget::event(event);
}

// --- Clock ---

void CLodgixView::SetClock(Clock clock)
{
    // A new clock also moves the shown month to that clock's today. The reference date is left to
    // OnInitialUpdate and the reminder.
    m_clock = std::move(clock);
    const QDate today = Now().date();
    m_shownMonth = today.month();
    m_shownYear = today.year();
}

QDateTime CLodgixView::Now() const
{
    return m_clock();
}

OleDate CLodgixView::Today() const
{
    const QDate today = Now().date();
    // Date only; the time of day is dropped.
    return OleDate(today.year(), today.month(), today.day());
}

// --- Start, reminder ---

void CLodgixView::OnInitialUpdate()
{
    m_monthTitle->setFont(m_titleFont);
    m_actionCaption->setFont(m_captionFont);
    m_actionCaption->setText(LoadResString(kChooseActionString));
    m_planner->setShowGrid(true);
    m_planner->setFont(m_planningFont);
    // Set before RefreshPlanning, whose day columns highlight the reference date.
    m_referenceDate = Today();
    m_actionImages = ActionImages();
    m_actions->clear();
    RefreshPlanning();
    UpdateDocumentTitle();
    // Started last, so the reminder's first lists refresh a planner that is already built.
    StartReminder();
}

void CLodgixView::StartReminder()
{
    // Only one reminder at a time: none is started without a database, and a second call while one
    // runs does nothing.
    if (!m_state.database || m_state.reminder)
        return;
    CReminderThread::Setup setup;
    // The reminder uses the reminder database's connection parameters when that database exists,
    // and otherwise those of the main one.
    setup.database = (m_state.reminderDatabase ? *m_state.reminderDatabase : *m_state.database).Parameters();
    setup.serverName = m_state.serverName;
    setup.hotelId = m_state.hotelId;
    setup.rooms = Rooms();
    setup.dayChangeHour = m_state.hotelSettings.latestCheckOutHour;
    setup.target = &m_target;
    // Captures the extension tables by pointer and reports true when the refresh returns a nonzero
    // count.
    setup.refreshExtensionStates = [tables = &m_state.extensions](CHotelDatabase& database) {
        return tables->RefreshExtensionStates(database) != 0;
    };
    // The reminder gets a copy of the view's current clock, so a later SetClock does not reach it.
    setup.clock = std::make_shared<ViewReminderClock>(m_clock);
    m_state.reminder = std::make_unique<CReminderThread>(std::move(setup));
    m_state.reminder->Start();
    // The first lists at once, not after the first minute's wait.
    m_state.reminder->Refresh();
}

void CLodgixView::OnListsReady(std::uint64_t flags)
{
    // Lists that arrive after the reminder is gone are dropped.
    if (!m_state.reminder)
        return;
    // kRefreshPlanner moves the reference date to today, so the highlighted weekday follows the
    // date change.
    if (flags & CReminderThread::kRefreshPlanner) {
        m_referenceDate = Today();
        RefreshPlanning();
    }
    FillAlertList();
}

void CLodgixView::FillAlertList()
{
    // Cleared first; without a reminder, the box stays empty.
    m_alerts->clear();
    if (!m_state.reminder)
        return;
    for (const AlertLine& line : AlertListLines(m_state.reminder->Lists())) {
        // Each line is inserted at the end (-1), and its full text is also shown as a tooltip for
        // lines too long for the box.
        const int index = m_alerts->InsertColoredString(-1, line.text, line.colour);
        m_alerts->item(index)->setToolTip(line.text);
    }
}

void CLodgixView::RoomsChanged()
{
    // Keeps the reminder's room list in step with m_state; without a reminder, nothing happens.
    if (m_state.reminder)
        m_state.reminder->SetRooms(Rooms());
}

void CLodgixView::SettingsChanged()
{
    // Keeps the reminder's day-change hour in step with the hotel settings; without a reminder,
    // nothing happens.
    if (m_state.reminder)
        m_state.reminder->SetDayChangeHour(m_state.hotelSettings.latestCheckOutHour);
}

// --- Month and selection ---

void CLodgixView::ShowMonth(int year, int month)
{
    // No range check: the year and the month are shown as given.
    m_shownYear = year;
    m_shownMonth = month;
    RefreshPlanning();
}

void CLodgixView::StepMonth(int delta)
{
    // Only the sign counts: a positive delta goes back one month and a negative one goes forward.
    // From January 2024, a delta of 1 shows December 2023. The steps stop at January of year 0 and
    // at December of kMaxYear.
    if (delta > 0) {
        if (m_shownMonth > 1)
            --m_shownMonth;
        else if (m_shownYear > 0) {
            m_shownMonth = 12;
            --m_shownYear;
        }
    } else if (delta < 0) {
        if (m_shownMonth < 12)
            ++m_shownMonth;
        else if (m_shownYear < kMaxYear) {
            m_shownMonth = 1;
            ++m_shownYear;
        }
    }
    RefreshPlanning();
}

OleDate CLodgixView::SelectedDate() const
{
    // m_selectedDay is 0 when nothing is selected; SelectedStatus checks for that before calling
    // this.
    return OleDate(m_shownYear, m_shownMonth, m_selectedDay);
}

void CLodgixView::SelectCell(int roomId, int day)
{
    m_selectedRoom = roomId;
    m_selectedDay = day;
    // The panels are redrawn for the new cell; the planner itself is not reloaded.
    RefreshPanels();
}

std::vector<RoomRecord> CLodgixView::Rooms() const
{
    // Start-up cuts the count to the PBXs' capacity, not the table.
    const auto count = std::min(static_cast<std::size_t>(std::max(m_state.roomCount, 0)), m_state.rooms.size());
    return {m_state.rooms.begin(), m_state.rooms.begin() + static_cast<std::ptrdiff_t>(count)};
}

int CLodgixView::RoomIndex(int roomId) const
{
    // Searches the same first rooms as Rooms() and returns -1 when the id is not among them.
    const int count = std::min(m_state.roomCount, static_cast<int>(m_state.rooms.size()));
    for (int i = 0; i < count; ++i)
        if (m_state.rooms[static_cast<std::size_t>(i)].id == roomId)
            return i;
    return -1;
}

// --- Loaders ---

int CLodgixView::LoadBookings(const OleDate& from, const OleDate& to, std::vector<BookingRecord>& bookings,
                              int roomFilter, CHotelDatabase* database)
{
    bookings.clear();
    // A caller may pass its own database; otherwise the view's is used, and without either the
    // result is kDbNotConnected.
    CHotelDatabase* db = database ? database : m_state.database.get();
    const int result = db ? db->LoadBookings(m_state.hotelId, from, to, roomFilter, bookings) : kDbNotConnected;
    // On any error the vector is left empty, never half filled.
    if (result != kNoError)
        bookings.clear();
    return result;
}

int CLodgixView::LoadUnavailability(const OleDate& from, const OleDate& to, std::vector<AvailabilityRecord>& periods,
                                    int roomFilter)
{
    periods.clear();
    CHotelDatabase* db = m_state.database.get();
    const int result = db ? db->LoadUnavailability(m_state.hotelId, from, to, roomFilter, periods) : kDbNotConnected;
    if (result != kNoError)
        periods.clear();
    return result;
}

void CLodgixView::LoadCheckIns(const OleDate& from, const OleDate& to, std::vector<CheckInRecord>& stays,
                               int roomFilter, CHotelDatabase* database)
{
    stays.clear();
    CHotelDatabase* db = database ? database : m_state.database.get();
    // A failure leaves the vector empty, and no code is returned.
    if (!db || db->LoadCheckIns(m_state.hotelId, from, to, roomFilter, stays) != kNoError)
        stays.clear();
}

void CLodgixView::LoadCheckIns(std::vector<CheckInRecord>& openStays, int roomFilter, CHotelDatabase* database)
{
    openStays.clear();
    CHotelDatabase* db = database ? database : m_state.database.get();
    // This overload reads the stays without a date range; a failure leaves the vector empty.
    if (!db || db->LoadCheckIns(m_state.hotelId, roomFilter, openStays) != kNoError)
        openStays.clear();
}

void CLodgixView::LoadMessages()
{
    m_messages.clear();
    // Messages are reloaded with each planner refresh, and CountRoomMessages counts from this
    // copy.
    if (!m_state.database || m_state.database->LoadMessages(m_state.hotelId, m_messages) != kNoError)
        m_messages.clear();
}

int CLodgixView::GetRoomDayStatus(int roomId, const OleDate& date, RoomDayStatus& out, const RoomDayRecords* records) const
{
    // Without records of its own, the lookup uses the loaded month.
    return lodgix::GetRoomDayStatus(roomId, date, out, records ? *records : m_month);
}

int CLodgixView::GetRoomDayStatusExceptBooking(int roomId, const OleDate& date, RoomDayStatus& out,
                                               const RoomDayRecords& records, int bookingId) const
{
    return lodgix::GetRoomDayStatusExceptBooking(roomId, date, out, records, bookingId);
}

int CLodgixView::GetRoomDayStatusExceptStay(int roomId, const OleDate& date, RoomDayStatus& out,
                                            const RoomDayRecords& records, int checkInId) const
{
    return lodgix::GetRoomDayStatusExceptStay(roomId, date, out, records, checkInId);
}

int CLodgixView::GetRoomDayStatusExceptUnavailability(int roomId, const OleDate& date, RoomDayStatus& out,
                                                      const RoomDayRecords& records, int availabilityId) const
{
    return lodgix::GetRoomDayStatusExceptUnavailability(roomId, date, out, records, availabilityId);
}

RoomDayStatus CLodgixView::SelectedStatus() const
{
    RoomDayStatus status;
    // With no selected cell, the default status is returned.
    if (m_selectedRoom != 0 && m_selectedDay != 0)
        GetRoomDayStatus(m_selectedRoom, SelectedDate(), status);
    return status;
}

int CLodgixView::CountRoomMessages(int checkInId) const
{
    // Counts the messages for one stay from the list loaded by the last refresh.
    return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(),
                                          [checkInId](const MessageRecord& message) { return message.checkInId == checkInId; }));
}

// --- The planner ---

void CLodgixView::RefreshPlanning()
{
    // The rooms as stored now: a room another workstation deleted leaves the planner and the reminder's
    // lists. Rooms that cannot be read are kept; the month's read says what is wrong with the database.
    m_state.ReadRooms();
    OleDate first;
    OleDate last;
    // Columns come first because they give the month's first and last dates for the load.
    BuildDayColumns(first, last);
    const bool loaded = LoadMonth(first, last);
    LoadMessages();
    // Room rows are built only from a month that was read. After a failure, the planner keeps just
    // its day columns.
    if (loaded)
        BuildRoomRows();
    ShowMonthTitle();
    // A refresh clears the selection, so the panels show no cell.
    m_selectedRoom = 0;
    m_selectedDay = 0;
    RefreshPanels();
    // The reminder's lists are refreshed as well.
    if (m_state.reminder)
        m_state.reminder->Refresh();
}

void CLodgixView::BuildDayColumns(OleDate& first, OleDate& last)
{
    // Column 0 holds the room labels. Row 0 holds the weekday letters and is added only once, with
    // day 1.
    m_planner->Clear();
    m_planner->AddColumn(0, QString());
    const int days = DaysInMonth(m_shownYear, m_shownMonth);
    // Day columns stop below kMaxColumns, so a month longer than the control allows is cut short.
    for (int day = 1; day <= days && day < CPlanningGridCtrl::kMaxColumns; ++day) {
        m_planner->AddColumn(day, QString::number(day));
        if (day == 1)
            m_planner->AddRow(0, QString(), 0);
        const OleDate date(m_shownYear, m_shownMonth, day);
        // The weekday letter is highlighted only in the reference date's column.
        m_planner->SetCell(0, day, LoadResString(kWeekdayLetterBase + static_cast<unsigned>(date.DayOfWeek())),
                           date == m_referenceDate ? kReferenceDayColour : kWeekdayColour);
    }
    first = OleDate(m_shownYear, m_shownMonth, 1);
    // max(days, 1) keeps the last date valid even when the month reports no days.
    last = OleDate(m_shownYear, m_shownMonth, std::max(days, 1));
}

bool CLodgixView::LoadMonth(const OleDate& first, const OleDate& last)
{
    int result = kDbNotConnected;
    if (m_state.database)
        result = LoadRoomDayRecords(*m_state.database, m_state.hotelId, first, last, kAllRooms, m_month);
    else
        m_month = {};
    // A month that could not be read is not shown as free rooms: the planner keeps no rows and the status
    // bar says why, until a rebuild reads it.
    if (result != kNoError) {
        m_month = {};
        m_monthLoadFailed = true;
        // The status text is the engine's error string for the returned code.
        emit StatusText(LoadResString(kEngineErrorTextBase + static_cast<unsigned>(result)));
        return false;
    }
    // The status text is cleared only on a recovery after a failure, so another message there is
    // not wiped on every refresh.
    if (m_monthLoadFailed) {
        m_monthLoadFailed = false;
        emit StatusText(QString());
    }
    return true;
}

void CLodgixView::BuildRoomRows()
{
    const std::vector<RoomRecord> rooms = Rooms();
    RoomDayRecords referenceDay;
    // The reference date's records are read separately, since that date may lie outside the shown
    // month.
    LoadRoomDayRecords(*m_state.database, m_state.hotelId, m_referenceDate, m_referenceDate, kAllRooms, referenceDay);
    PlannerSources sources;
    sources.year = m_shownYear;
    sources.month = m_shownMonth;
    // Day columns only, without the label column.
    sources.days = m_planner->ColumnCount() - 1;
    sources.rooms = &rooms;
    sources.monthRecords = &m_month;
    sources.referenceDay = &referenceDay;
    sources.referenceDate = m_referenceDate;
    sources.messages = &m_messages;
    sources.now = Now();
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        // One wake-up per room, by index, in the same order as the rooms.
        const ExtensionTables::Room extension = m_state.extensions.RoomAt(static_cast<int>(i));
        sources.wakeUps.push_back(WakeUpFromState(extension.valid, extension.state));
    }
    const std::vector<PlannerRow> rows = BuildPlannerRows(sources);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PlannerRow& row = rows[i];
        // Row 0 is the weekday row, so room i goes in row i + 1, with its day cells starting at
        // column 1.
        const int index = static_cast<int>(i) + 1;
        m_planner->AddRow(index, row.label, row.roomId);
        m_planner->SetCell(index, 0, row.label, row.labelColour);
        for (std::size_t day = 0; day < row.cells.size(); ++day)
            m_planner->SetCell(index, static_cast<int>(day) + 1, row.cells[day].text, row.cells[day].colour);
    }
}

void CLodgixView::ShowMonthTitle()
{
    // The month string comes from the base plus the month number, followed by the year.
    m_monthTitle->setText(LoadResString(kMonthStringBase + static_cast<unsigned>(m_shownMonth)) + u' ' +
                          QString::number(m_shownYear));
}

QString CLodgixView::DocumentTitle() const
{
    return m_state.hotel.name + QStringLiteral(" (") + m_state.currentOperator.userName + u')';
}

void CLodgixView::UpdateDocumentTitle()
{
    // The title is set only when the view sits inside another window, and then on that window.
    if (QWidget* frame = window(); frame != this)
        frame->setWindowTitle(DocumentTitle() + QStringLiteral(" - ") + LoadResString(kTitleString));
}

// --- Modeless windows ---

void CLodgixView::CloseModelessWindows()
{
    m_windows.CloseAll();
    // Command states are announced as changed, since rules such as OnUpdateNoWindowOpen depend on
    // which windows are open.
    emit CommandStatesChanged();
}

void CLodgixView::OnListChanged()
{
    // A changed list rebuilds the whole planner.
    RefreshPlanning();
}

void CLodgixView::OnClientServicesClosed()
{
    // Closing the client services also closes the other modeless windows and redraws the panels
    // for the cell still selected.
    CloseModelessWindows();
    RefreshPanels();
}

bool CLodgixView::OnUpdateNoWindowOpen() const
{
    return !m_windows.AnyOpen();
}

bool CLodgixView::OnUpdateAdministrator() const
{
    return m_state.currentOperator.administrator;
}
