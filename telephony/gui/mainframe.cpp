// CMainFrame: its construction, menus, tool bar, status bar, notification icon and ending.
#include "mainframe.h"

#include "callplacement.h"
#include "framecallprogress.h"

#include "derivedview.h"
#include "entryphoneview.h"
#include "engineclient.h"
#include "engineerrorcode.h"
#include "errorbox.h"
#include "eventpopupdlg.h"
#include "fonivraicon.h"
#include "lineview.h"
#include "objectwindowprint.h"
#include "operatorconsolestate.h"
#include "operatorsettingsrecords.h"
#include "owedchanges.h"
#include "owedchangespane.h"
#include "pbxdisplaynames.h"
#include "pcphoneview.h"
#include "relayview.h"
#include "stringtable.h"
#include "toolbarimages.h"
#include "toolbuttonsequence.h"
#include "traynotificationicon.h"
#include "unaskedwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

constexpr unsigned kProgramNameString = 1004;
constexpr unsigned kFirstErrorString = 15000;
constexpr unsigned kErrorCodeLabel = 10013;
constexpr int kToolBarIconSide = 32;
// How often the status bar and the commands' state are brought up to date while the program idles.
constexpr int kIdleUpdateMs = 250;

// The menu texts, by command.
const std::map<std::uint32_t, unsigned> kCommandTexts{
    {CMainFrame::kSettings, 1057},        {CMainFrame::kExitCommand, 1056},     {CMainFrame::kWakeUpEvents, 1011},
    {CMainFrame::kAlarms, 1019},          {CMainFrame::kNotes, 10901},          {CMainFrame::kOperatorMessages, 10902},
    {CMainFrame::kToggleExtensions, 10000}, {CMainFrame::kToggleLines, 10001}, {CMainFrame::kToggleEntryPhones, 10016},
    {CMainFrame::kTogglePcPhone, 10017},  {CMainFrame::kToggleRelays, 10150},   {CMainFrame::kStatusBarCommand, 1008},
    {CMainFrame::kToolBarCommand, 1009},  {CMainFrame::kIncomingCalls, 10058},  {CMainFrame::kOutgoingCalls, 10059},
    {CMainFrame::kMissedCalls, 10123},    {CMainFrame::kAllCalls, 10060},       {CMainFrame::kContactManager, 1013},
    {CMainFrame::kCallContact, 1014},     {CMainFrame::kPbxDirectory, 1015},    {CMainFrame::kVoiceMailSwitch, 1268},
    {CMainFrame::kAboutCommand, 10903},
};

// The top menus and the call list's submenu, by their texts.
constexpr unsigned kManageMenu = 1007;
constexpr unsigned kViewMenu = 1006;
constexpr unsigned kAddressBookMenu = 1012;
constexpr unsigned kFunctionsMenu = 1058;
constexpr unsigned kCallListMenu = 1010;
const QString kHelpMenuTitle = QStringLiteral("?");

}  // namespace

// Each empty Services hook gets a default before anything can call it. The constructor then builds
// the per-window printers, the window context, the tool-button steps, the status bar, the menus
// and the tool bar. Last, it maps the posted messages to their handlers and starts the idle
// refresh.
CMainFrame::CMainFrame(Services services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)), m_target(this), m_mdi(new QMdiArea(this)),
      m_servicesPane(new QLabel(this)), m_owedPane(new COwedChangesPane(this))
{
    setObjectName(QStringLiteral("Fonivra"));
    setWindowTitle(LoadResString(kProgramNameString));
    setWindowIcon(FonivraIcon());
    m_mdi->setObjectName(QStringLiteral("mdi"));
    m_mdi->viewport()->installEventFilter(this);
    setCentralWidget(m_mdi);
    // Without a supplied icon, the tray icon is used, and it posts kIconMessage back to m_target.
    // HideToIcon and the destructor call through m_services.icon without a null check, so it must
    // be set here.
    if (!m_services.icon)
        m_services.icon = std::make_unique<TrayNotificationIcon>(windowIcon(), m_target, kIconMessage);
    if (!m_services.runDialog)
        m_services.runDialog = [](QDialog& dialog) { return dialog.exec(); };
    // The default box reads its message at kFirstErrorString plus the code. For example, code 7
    // reads string 15007.
    if (!m_services.showError) {
        m_services.showError = [](std::uint8_t code) {
            ShowErrorBox(LoadResString(kProgramNameString), LoadResString(kFirstErrorString + code), code, QString(),
                         kErrorCodeLabel);
        };
    }
    // Call-progress failures go through the frame's ShowError, so a replaced showError hook covers
    // them too.
    m_callProgress = std::make_unique<FrameCallProgress>(this, [this](std::uint8_t code) { ShowError(code); });
    // Each object window gets its own high-resolution printer and a print helper bound to it. The
    // helper's dialogs run through RunDialog, so a replaced runDialog hook governs them as well.
    for (std::size_t window = 0; window < m_printers.size(); ++window) {
        m_printers[window] = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ObjectWindowPrint::Hooks printHooks;
        printHooks.runDialog = [this](QDialog& dialog) { return RunDialog(dialog); };
        m_prints[window] = std::make_unique<ObjectWindowPrint>(*m_printers[window], std::move(printHooks));
    }
    // Views and dialogs receive this context, so it is filled before any window can open. Labels
    // are read only when a database is given.
    m_context.state = m_services.state;
    m_context.settings = m_services.settings;
    m_context.installation = m_services.installation;
    m_context.database = m_services.database;
    if (m_services.database)
        m_context.labels = DatabaseLabelReader(*m_services.database);
    m_context.engine = m_services.engine;
    m_context.recorder = m_services.recorder;
    m_context.images = m_services.images;
    m_context.callProgress = m_callProgress.get();
    m_context.settingsFolder = m_services.settingsFolder;
    if (!m_services.placeCall) {
        // A tool button's number goes out through the line of the PBX's choice, off-hook first.
        m_services.placeCall = [this](const QString& number, int extension) {
            // Nothing is placed when the context yields no engine or when there is no state.
            const CallPlacement placement = m_context.Placement();
            if (!placement.engine || !m_services.state)
                return;
            PlaceCallOnLine(*m_services.state, placement, number, kAnyLineNone, extension, true);
        };
    }
    ToolButtonSequence::Steps steps;
    // A number that fails IsDialableNumber shows kNoNumberToDial and never reaches placeCall.
    steps.dial = [this](const QString& number, int extension) {
        // A number stored with letters or signs would go out as the digits left among them.
        if (!IsDialableNumber(number)) {
            ShowError(kNoNumberToDial);
            return;
        }
        if (m_services.placeCall)
            m_services.placeCall(number, extension);
    };
    steps.hangUp = [this](int extension) {
        // When the engine hook is absent or returns null, nothing happens. The PBX id and the
        // extension are narrowed to 8 bits, and a non-zero result code is shown as an error.
        if (CEngineClient* engine = m_services.engine ? m_services.engine() : nullptr) {
            const std::uint8_t code = engine->OnHook(static_cast<std::uint8_t>(m_services.state->firstPbxIdentifier),
                                                     static_cast<std::uint8_t>(extension), false, 6);
            if (code != 0)
                ShowError(code);
        }
    };
    steps.after = m_services.after;
    m_toolButtons = std::make_unique<ToolButtonSequence>(std::move(steps), this);

    m_servicesPane->setObjectName(QStringLiteral("servicesPane"));
    statusBar()->addWidget(m_servicesPane, 1);
    // On the right, where the menus' hints never cover it; it takes the room its text needs while the
    // services pane keeps its own, and is cut first when both do not fit.
    m_owedPane->setObjectName(QStringLiteral("owedChangesPane"));
    statusBar()->addPermanentWidget(m_owedPane);
    // Fills the pane once at start. Later updates come through RefreshOwedChanges.
    RefreshOwedChanges();
    // CreateMenus and CreateToolBar create the actions, and BuildMenusAndToolButtons then sets
    // their titles and texts. That is why it runs after both.
    CreateMenus();
    CreateToolBar();
    BuildMenusAndToolButtons();

    // Engine events are dropped when no dispatcher hook is given.
    m_messages.On(kEngineEventMessage, [this](std::uint64_t wParam, std::int64_t lParam) {
        if (m_services.engineEvent)
            m_services.engineEvent(wParam, lParam);
    });
    m_messages.On(kIconMessage, [this](std::uint64_t, std::int64_t lParam) { OnIconMessage(lParam); });
    m_messages.On(kHideToIconMessage, [this](std::uint64_t, std::int64_t) { HideToIcon(); });
    m_messages.On(kMissedCallsMessage, [this](std::uint64_t, std::int64_t) { OnMissedCalls(); });
    m_messages.On(kMessagesMessage, [this](std::uint64_t, std::int64_t) { OnMessages(); });
    m_messages.On(kAlarmMessage, [this](std::uint64_t wParam, std::int64_t lParam) {
        OnAlarm(static_cast<int>(wParam), static_cast<int>(lParam));
    });
    // Emits Closing directly, without going through closeEvent, so a pending alarm cannot hold the
    // ending back.
    m_messages.On(kTerminateMessage, [this](std::uint64_t, std::int64_t) {
        m_exiting = true;
        emit Closing();
    });
    // Every menu and tool-bar action posts WM_COMMAND with its command id as wParam. The command
    // is then handled here, from the message loop.
    m_messages.On(WM_COMMAND, [this](std::uint64_t wParam, std::int64_t lParam) { OnCommand(wParam, lParam); });

    // This application-wide filter is removed first thing in the destructor.
    qApp->installEventFilter(this);
    // Parented to the frame, so the timer stops when the frame is destroyed.
    auto idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] {
        UpdateServicesPane();
        UpdateCommandUi();
    });
    idle->start(kIdleUpdateMs);
}

CMainFrame::~CMainFrame()
{
    // The filters are removed before anything else, so no event reaches a frame that is being torn
    // down.
    qApp->removeEventFilter(this);
    m_mdi->viewport()->removeEventFilter(this);
    // The windows go with the frame: none of them lays the others out any more.
    for (QMdiSubWindow*& window : m_windows) {
        if (window)
            window->removeEventFilter(this);
        window = nullptr;
    }
    // The icon is removed only when HideToIcon added it.
    if (m_iconShown)
        m_services.icon->Remove();
}

// Each command id maps to one QAction, reused on later calls. A command placed in both a menu and
// the tool bar therefore shares its checked and enabled state. With a null menu, the action is
// only created or looked up. Commands missing from kCommandTexts get no text here, for example the
// six tool-button commands.
QAction* CMainFrame::AddCommand(QMenu* menu, std::uint32_t command)
{
    QAction* action = m_actions.count(command) != 0 ? m_actions[command] : nullptr;
    if (!action) {
        action = new QAction(this);
        action->setObjectName(QString::number(command));
        const auto text = kCommandTexts.find(command);
        if (text != kCommandTexts.end())
            action->setText(LoadResString(text->second));
        connect(action, &QAction::triggered, this, [this, command] { m_target.Post(WM_COMMAND, command, 0); });
        m_actions[command] = action;
    }
    if (menu)
        menu->addAction(action);
    return action;
}

// Menus start with empty titles and carry their string id as object name, and
// BuildMenusAndToolButtons turns each id into a title. The help menu's name "help" parses to 0, so
// it keeps its fixed "?".
void CMainFrame::CreateMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* manage = bar->addMenu(QString());
    manage->setObjectName(QString::number(kManageMenu));
    AddCommand(manage, kSettings);
    manage->addSeparator();
    AddCommand(manage, kExitCommand);

    QMenu* view = bar->addMenu(QString());
    view->setObjectName(QString::number(kViewMenu));
    AddCommand(view, kWakeUpEvents);
    AddCommand(view, kAlarms);
    AddCommand(view, kNotes);
    QMenu* calls = view->addMenu(QString());
    calls->setObjectName(QString::number(kCallListMenu));
    for (const auto command : {kIncomingCalls, kOutgoingCalls, kMissedCalls, kAllCalls})
        AddCommand(calls, command);
    AddCommand(view, kOperatorMessages);
    view->addSeparator();
    for (const auto command : {kToggleExtensions, kToggleLines, kToggleEntryPhones, kToggleRelays, kTogglePcPhone})
        AddCommand(view, command)->setCheckable(true);
    view->addSeparator();
    AddCommand(view, kToolBarCommand)->setCheckable(true);
    AddCommand(view, kStatusBarCommand)->setCheckable(true);

    QMenu* book = bar->addMenu(QString());
    book->setObjectName(QString::number(kAddressBookMenu));
    for (const auto command : {kContactManager, kCallContact, kPbxDirectory})
        AddCommand(book, command);

    QMenu* functions = bar->addMenu(QString());
    functions->setObjectName(QString::number(kFunctionsMenu));
    // The range is inclusive, so it adds the six commands 32812 to 32817.
    for (std::uint32_t command = kFirstToolButton; command <= kLastToolButton; ++command)
        AddCommand(functions, command);
    functions->addSeparator();
    AddCommand(functions, kVoiceMailSwitch);

    QMenu* help = bar->addMenu(kHelpMenuTitle);
    help->setObjectName(QStringLiteral("help"));
    AddCommand(help, kAboutCommand);

    // States are refreshed just before each menu opens, not only on the idle tick.
    for (QMenu* menu : {manage, view, calls, book, functions, help})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
}

// The tool bar reuses the menus' actions and adds none of its own.
void CMainFrame::CreateToolBar()
{
    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName(QStringLiteral("128"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(kToolBarIconSide, kToolBarIconSide));
    for (const auto command : {kToggleExtensions, kToggleLines, kToggleEntryPhones, kToggleRelays, kTogglePcPhone})
        m_toolBar->addAction(AddCommand(nullptr, command));
    m_toolBar->addSeparator();
    for (const auto command : {kIncomingCalls, kOutgoingCalls, kMissedCalls, kAllCalls})
        m_toolBar->addAction(AddCommand(nullptr, command));
    m_toolBar->addSeparator();
    for (const auto command : {kContactManager, kCallContact, kSettings})
        m_toolBar->addAction(AddCommand(nullptr, command));
    m_toolBar->addSeparator();
    for (std::uint32_t command = kFirstToolButton; command <= kLastToolButton; ++command)
        m_toolBar->addAction(AddCommand(nullptr, command));
    // Each action's object name is parsed back to its command id to pick the icon. Separators are
    // skipped.
    for (QAction* action : m_toolBar->actions())
        if (!action->isSeparator())
            action->setIcon(ToolBarIcon(action->objectName().toUInt()));
}

void CMainFrame::BuildMenusAndToolButtons()
{
    // findChildren also reaches the call-list submenu. A name that is not a number parses to 0 and
    // is skipped.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        const unsigned id = menu->objectName().toUInt();
        if (id != 0)
            menu->setTitle(LoadResString(id));
    }
    for (const auto& [command, text] : kCommandTexts)
        if (QAction* action = Action(command))
            action->setText(LoadResString(text));
    UpdateCommandUi();
}

QAction* CMainFrame::Action(std::uint32_t command) const
{
    // Unlike operator[] in AddCommand, this lookup never inserts. An unknown command gives null.
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

bool CMainFrame::event(QEvent* event)
{
    // Posted messages go to m_messages first, and a handled one goes no further.
    if (m_messages.Dispatch(event))
        return true;
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Without m_exiting, the close box hides the frame. The hide is posted, not done inside the
    // close event.
    if (!m_exiting) {
        // The close box only puts the frame away behind its icon.
        event->ignore();
        m_target.Post(kHideToIconMessage, 0, 0);
        return;
    }
    // A pending alarm refuses the exit and clears m_exiting. The next close box then hides the
    // frame again.
    if (IsAlarmPending()) {
        m_exiting = false;
        event->ignore();
        return;
    }
    event->accept();
    emit Closing();
}

void CMainFrame::OnIconMessage(std::int64_t lParam)
{
    // Only a double click on the icon or a click on its balloon restores the frame.
    if (lParam != kIconDoubleClick && lParam != kBalloonClick)
        return;
    // When the frame was hidden, it comes back maximized and the icon goes. It is raised and
    // activated in either case.
    if (m_iconShown) {
        m_services.icon->Remove();
        m_iconShown = false;
        showMaximized();
    }
    raise();
    ActivateAskedWindow(*this);
}

void CMainFrame::HideToIcon()
{
    if (m_iconShown)
        return;
    // The icon is added without the last balloon's text.
    m_iconData.balloonText.clear();
    if (!m_services.icon->Add(m_iconData))
        return;  // no notification area: the frame stays shown
    // m_iconShown is set only after Add succeeds, which keeps it matched with the Remove calls.
    m_iconShown = true;
    hide();
}

bool CMainFrame::IsAlarmPending() const
{
    if (!m_services.state)
        return false;
    // An alarm counts as pending only when its byte at kPendingOffset is exactly 1. Without state,
    // none is pending.
    for (const AlarmEntry& alarm : m_services.state->tables.extensionAlarm)
        if (alarm.bytes[AlarmEntry::kPendingOffset] == 1)
            return true;
    return false;
}

void CMainFrame::UpdateServicesPane()
{
    // Without a servicesText hook, the pane is cleared.
    m_servicesPane->setText(m_services.servicesText ? m_services.servicesText() : QString());
}

// The constructor always installs a default runDialog, so this call never reaches an empty
// function.
int CMainFrame::RunDialog(QDialog& dialog) { return m_services.runDialog(dialog); }

void CMainFrame::ShowError(std::uint8_t code) { m_services.showError(code); }

// Without state, the pane keeps its current text.
void CMainFrame::RefreshOwedChanges()
{
    if (m_services.state)
        m_owedPane->SetFullText(FormatOwedChangesText(*m_services.state, m_context.labels));
}

void CMainFrame::RefreshPopup()
{
    // The refresh is posted, so the popup redraws later from its own message handling. Nothing
    // happens when no popup is set.
    if (m_popup)
        m_popup->Target().Post(CEventPopupDlg::kRefreshMessage, 0, 0);
}
