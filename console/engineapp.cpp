// CEngineApp: the console's start-up, its windows and its shutdown.
#include "engineapp.h"

#include "aboutdlg.h"
#include "callnotificationhandler.h"
#include "clientdatagramhandler.h"
#include "configurationbox.h"
#include "consolelabels.h"
#include "contactcache.h"
#include "databaseanswerwatch.h"
#include "databasewaitnotice.h"
#include "enginedoc.h"
#include "endingawarewait.h"
#include "engineclient.h"
#include "engineoutcome.h"
#include "engineserver.h"
#include "enginesettingsfile.h"
#include "engineview.h"
#include "eventsender.h"
#include "findwindow.h"
#include "folders.h"
#include "installationdatabase.h"
#include "installationstorereport.h"
#include "language.h"
#include "languagedlg.h"
#include "linksupervisor.h"
#include "mainframe.h"
#include "messageboxdlg.h"
#include "owedchangegiver.h"
#include "pbxeventprocessor.h"
#include "pbxeventrelay.h"
#include "pbxlink.h"
#include "pendingeventstore.h"
#include "process.h"
#include "registrykey.h"
#include "serverstoppedbox.h"
#include "setupwizarddlg.h"
#include "skinregion.h"
#include "splashdlg.h"
#include "startupeventhold.h"
#include "startupreport.h"
#include "stringtable.h"
#include "suitelocationregistry.h"
#include "terminationmessage.h"
#include "trafficlog.h"
#include "udpeventlistener.h"
#include "unaskedwindow.h"
#include "terminationrequest.h"
#include "updatecheck.h"
#include "updaterreplacement.h"

#include <QDeadlineTimer>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>

namespace {

constexpr int kExitStartFailed = 1;
constexpr int kSimulatorPollMs = 20;
constexpr int kSimulatorStopMs = 5000;  // the simulator ends at once on the request; this is a bound
const QString kOperatorConsole = QStringLiteral("Fonivra");

QString ProgramPath(const QString& name) { return GetSuiteFolder() + name + u'/' + name; }

}  // namespace

CEngineApp::CEngineApp()
    : m_startTime(OleDate::Now()), m_frameTarget(WM_COMMAND, CMainFrame::kCloseDocumentCommand),
      m_tapiOutcome(kTapiEngineNotStarted), m_eventRelay(std::make_shared<PbxEventRelay>())
{
    m_frameTarget.SetBoxReport(
        [](const QString& title) { ReportStartup(QStringLiteral("start-up waits in a box: ") + title); });
    m_linkStatus.fill(kLinkNotStarted);
}

CEngineApp::~CEngineApp()
{
    ReleaseEngine();
    m_frame.reset();
    m_database.SetBusyWaitObserver(nullptr);
}

void CEngineApp::LoadSettings()
{
    m_installation.Load();
    m_database.SetParameters(DbParametersFor(m_installation.Database()));
    m_ports = EnginePorts::FromRegistry();
    m_waits = StartupWaits::FromRegistry();
}

bool CEngineApp::InitInstance()
{
    m_startTime = OleDate::Now();
    if (HandOverToRunningConsole())
        return false;
    m_windowClass = RegisterPultexWindow(m_frameTarget);
    if (!m_windowClass) {
        m_exitCode = kExitStartFailed;
        return false;
    }
    m_signals = std::make_unique<TerminationMessage>(m_frameTarget, WM_COMMAND, CMainFrame::kCloseDocumentCommand);
    // Every wait of the window thread's connection shows the wait notice, from the start's first open on (a
    // silent host or name server): its Cancel and a request to end the program end the wait.
    m_databaseWait = std::make_unique<CDatabaseWaitNotice>();
    // A wait of the window thread's statements gives up once SIGTERM has come.
    m_endingWait = std::make_unique<EndingAwareWait>(*m_databaseWait);
    m_database.SetBusyWaitObserver(m_endingWait.get());

    // A termination signal may come while the start-up waits in any of its boxes: after each step that
    // can wait, the start-up ends when one came (ExitInstance then stops what was started).
    LoadSettings();
    ReportDamagedInstallationStore(m_installation);
    if (Terminating())
        return EndStartBySignal();
    if (!SettleUnreadableMode()) {
        if (Terminating())
            return EndStartBySignal();
        ReportStartup(QStringLiteral("the installation mode cannot be read: ended, the file left as it is"));
        m_exitCode = kExitStartFailed;
        return false;
    }
    const bool languageSaved = ChooseLanguage();
    if (Terminating())
        return EndStartBySignal();
    if (!languageSaved)
        return EndStartNotSaved();
    for (;;) {
        OpenTrafficLog();
        if (!m_installation.NeedsSetupWizard())
            break;
        const WizardEnd end = RunSetupWizard();
        if (end == WizardEnd::kNotSaved)
            return EndStartNotSaved();
        if (end == WizardEnd::kCancelled) {
            if (Terminating())
                return EndStartBySignal();
            CMessageBoxDlg(CMessageBoxDlg::kKindError, CMessageBoxDlg::kCodeNotConfigured).exec();
            m_exitCode = kExitStartFailed;
            return false;
        }
    }
    if (IsServerMode())
        StartServerAtFirstStart();
    else
        StartClientAtFirstStart();
    if (Terminating())
        return EndStartBySignal();
    ReportOutcomes();
    if (Terminating())
        return EndStartBySignal();

    if (LoadEngineSettings(m_engineSettings) != 1)
        SaveEngineSettings(m_engineSettings);
    ReplaceUpdaterFromPatch();
    RegisterSuiteLocation();
    m_contacts = std::make_unique<CContactCache>();
    m_contacts->SyncAtStartup(m_engineSettings, [](unsigned textId) { ShowConfigurationWarning(nullptr, textId); });
    LoadSkin();
    CloseSplash();
    if (Terminating())
        return EndStartBySignal();

    if (!CreateWindows()) {
        m_exitCode = kExitStartFailed;
        return false;
    }
    GiveViewTheMessages();
    FinishWindow();
    DecideUpdateCheck();
    return true;
}

bool CEngineApp::HandOverToRunningConsole()
{
    if (!FindPultexWindow())
        return false;
    // The running console shows its window as for a double click on its icon.
    PostToPultexWindow(CMainFrame::kIconMessage, 0, CMainFrame::kLeftDoubleClick);
    ReportStartup(QStringLiteral("another console runs for this suite: its window is shown instead"));
    return true;
}

bool CEngineApp::Terminating() const
{
    // The flag is set by the signal itself; the posted message only once the event loop runs again.
    return m_frameTarget.TerminationRequested() || TerminationMessage::IsRequested();
}

bool CEngineApp::EndStartBySignal()
{
    CloseSplash();
    ReportStartup(QStringLiteral("ended by a termination signal during start-up"));
    m_exitCode = 0;
    return false;
}

bool CEngineApp::SettleUnreadableMode()
{
    // The box speaks the language the store holds; nothing is written before the user chooses.
    SetLanguage(m_installation.Language());
    switch (AskAboutUnreadableMode(m_installation)) {
    case UnreadableModeChoice::NotAsked:
        return true;
    case UnreadableModeChoice::RunSetup:
        if (Terminating())
            return false;
        m_installation.SetInstallationMode(InstallationSettings::kModeNotConfigured);
        return true;
    case UnreadableModeChoice::Close:
        break;
    }
    return false;
}

bool CEngineApp::ChooseLanguage()
{
    while (m_installation.Language() == kLanguageNotChosen) {
        CLanguageDlg dialog;
        dialog.exec();
        if (Terminating())
            return true;  // nothing was chosen
        const std::uint8_t chosen = static_cast<std::uint8_t>(dialog.SelectedIndex() + 1);
        m_installation.SetLanguage(chosen);
        // The box of a save that fails speaks the language just chosen.
        SetLanguage(chosen);
        if (!m_installation.Save())
            return false;
        m_firstRunDialogShown = true;
    }
    SetLanguage(m_installation.Language());
    return true;
}

bool CEngineApp::EndStartNotSaved()
{
    CloseSplash();
    ReportInstallationNotSaved(m_installation);
    ReportStartup(QStringLiteral("the installation settings cannot be saved (") + m_installation.SaveProblem() +
                  QStringLiteral("): ended"));
    m_exitCode = kExitStartFailed;
    return false;
}

void CEngineApp::OpenTrafficLog()
{
    // Each start begins an empty log.
    EngineTrafficLog().Open(GetProgramFolder() + kTrafficLogFile);
}

CEngineApp::WizardEnd CEngineApp::RunSetupWizard()
{
    const std::uint8_t mode = m_installation.IsLoaded() ? m_installation.InstallationMode()
                                                        : InstallationSettings::kModeNotLoaded;
    CSetupWizardDlg wizard(mode, DbParametersFor(m_installation.Database()));
    if (wizard.exec() != QDialog::Accepted)
        return WizardEnd::kCancelled;
    m_installation.SetInstallationMode(wizard.Mode());
    m_installation.SetServerName(wizard.ServerName());
    m_installation.SetPbxIdentifier(wizard.PbxIndex());
    m_installation.SetAssociatedExtension(wizard.ExtensionIndex());
    if (!m_installation.Save())
        return WizardEnd::kNotSaved;
    m_firstRunDialogShown = true;
    m_wizardRan = true;
    return WizardEnd::kConfirmed;
}

void CEngineApp::StartSimulator()
{
    if (FindSimulvexWindow())
        return;
    m_simulator.Start(ProgramPath(kSimulvexClass));
    // The simulator serves once its window is found and its serial resource is published.
    const QString device = SerialDevicePath(kSimulatorComNumber);
    const QDeadlineTimer deadline(m_waits.simulatorMs);
    while (!deadline.hasExpired() && !(QFileInfo::exists(device) && FindSimulvexWindow()) &&
           TerminationRequest::Pause(kSimulatorPollMs)) {
    }
}

void CEngineApp::ShowSplash(unsigned stringId)
{
    m_splash = std::make_unique<CSplashDlg>();
    // The engine starts on its own (with the session, by the updater, after a failure): nothing of its start
    // takes the screen or the keyboard from the program the user is working in. Its splash, as its window,
    // goes under the user's window, which a splash would otherwise cover for the whole of a long wait.
    m_splash->setAttribute(Qt::WA_ShowWithoutActivating);
    ShowUnaskedWindow(*m_splash, false);
    if (m_databaseWait)
        m_databaseWait->SetOwner(m_splash.get());
    SetProgress(stringId);
}

void CEngineApp::SetProgress(const QString& text)
{
    if (m_splash)
        m_splash->SetProgressText(text);
}

void CEngineApp::SetProgress(unsigned stringId) { SetProgress(LoadResString(stringId)); }

void CEngineApp::CloseSplash() { m_splash.reset(); }

void CEngineApp::LoadSkin()
{
    QImage bitmap(GetSharedFolder() + kSkinFile);
    if (bitmap.isNull())
        return;
    m_skinBitmap = bitmap;
    m_skinRegion = CreateRegionFromBitmap(m_skinBitmap);
}

bool CEngineApp::CreateWindows()
{
    m_document = std::make_unique<CEngineDoc>();
    m_frame = std::make_unique<CMainFrame>();
    // The engine starts on its own (with the session, by the updater, after a failure): its window shows,
    // and shows again after its skin, without taking the keyboard, and so stands under the window the user
    // works in. The notification icon's restore activates it on purpose.
    m_frame->setAttribute(Qt::WA_ShowWithoutActivating);
    m_databaseWait->SetOwner(m_frame.get());
    auto view = new CEngineView(*this, *m_document);
    m_frame->setCentralWidget(view);
    m_frame->SetViewTarget(&view->Target());
    m_frame->SetAboutBox([this] { ShowAboutBox(); });
    m_view = view;
    m_frame->setFixedSize(view->size());
    QObject::connect(m_frame.get(), &CMainFrame::Closing, [this] {
        // The call balloon refuses every close, and quit() gives up when a shown window refuses: the
        // popup and its balloon go first, whatever the call's state, and the loop is ended, not asked.
        ReleaseCallHandlers();
        QCoreApplication::exit(0);
    });
    m_frameTarget.Attach(&m_frame->Target());
    CreateEventHandlers();
    return true;
}

ConsoleNotifications CEngineApp::Notifications()
{
    ConsoleNotifications notifications;
    notifications.onPbxEvent = [this](std::uint64_t wParam, std::int64_t lParam) {
        if (m_view)
            m_view->OnPbxEvent(wParam, lParam);
    };
    notifications.mainFrame = &m_frameTarget;
    notifications.iconShown = [this] { return m_frame && m_frame->IsIconShown(); };
    return notifications;
}

void CEngineApp::CreateEventProcessor()
{
    if (m_eventProcessor)
        return;
    PbxEventProcessor::Services server;
    server.link = [this](int pbx) { return Link(pbx); };
    server.database = &m_database;
    server.engineClient = [this] { return m_engineClient.get(); };
    server.eventSender = [this] { return m_eventSender.get(); };
    server.boundRecords = &m_boundRecords;
    server.boundPbx = [this] { return int(GetAssociatedPbx()); };
    server.boundExtension = [this] { return int(GetAssociatedExtension()); };
    server.callStates = &m_callStates;
    server.clock = [] { return OleDate::Now(); };
    server.notifications = Notifications();
    server.report = [](const QString& line) { ReportStartup(line); };
    PendingEventStore::Services pending;
    pending.catalog = [this] { return PendingEventStore::Catalog{m_database.Parameters(), m_database.ServerName()}; };
    pending.report = [](const QString& line) { ReportStartup(line); };
    pending.keptFile = GetProgramFolder() + QStringLiteral("PendingEvents.txt");
    pending.callStored = [this](int pbx, int extension) {
        // The extension's log is read on the window's thread, as every read of a PBX's log is: two reads of
        // one log at once would take each other's records.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, pbx, extension] {
                if (m_eventProcessor && !Terminating())
                    m_eventProcessor->ReadExtensionLog(pbx, extension);
            },
            Qt::QueuedConnection);
    };
    m_pendingEvents = std::make_unique<PendingEventStore>(std::move(pending));
    server.pendingStore = [this] { return m_pendingEvents.get(); };
    m_eventProcessor = std::make_unique<PbxEventProcessor>(std::move(server));
}

void CEngineApp::CreateEventHandlers()
{
    CreateEventProcessor();
    const ConsoleNotifications notifications = Notifications();

    ClientDatagramHandler::Services client;
    client.listener = [this] { return m_clientListener.get(); };
    client.boundRecords = &m_boundRecords;
    client.boundPbx = [this] { return int(GetAssociatedPbx()); };
    client.boundExtension = [this] { return int(GetAssociatedExtension()); };
    client.showServerStopped = [this] { ShowServerStoppedBox(m_frame.get()); };
    client.notifications = notifications;
    m_clientHandler = std::make_unique<ClientDatagramHandler>(std::move(client));
    m_view->SetEventHandlers(m_eventProcessor.get(), m_clientHandler.get());
    CreateCallHandlers();
}

void CEngineApp::GiveViewTheMessages()
{
    MessageTarget* target = ViewTarget();
    for (int pbx = 0; pbx < kPbxLinks; ++pbx)
        HandEventsOver(pbx, target);
    if (m_tapiListener)
        m_tapiListener->SetTarget(target);
    if (m_clientListener)
        m_clientListener->SetTarget(target);
}

void CEngineApp::FinishWindow()
{
    m_frame->RemoveCaptionAndBorder();
    m_view->RefreshStatusBoard(CEngineView::kGeneralInformation, 0);
    m_view->ApplySkinRegion();
    m_view->repaint();
    m_frame->SetStarted();
}

void CEngineApp::ShowAboutBox()
{
    CAboutDlg about(Updates(), m_installation, m_frame.get());
    about.exec();
}

QString CEngineApp::GetExtensionLabel(int extension)
{
    return ::GetExtensionLabel(extension, GetAssociatedPbx(), m_database, m_boundRecords);
}

UpdateCheck& CEngineApp::Updates()
{
    if (!m_updateCheck)
        m_updateCheck = std::make_unique<UpdateCheck>(m_engineSettings);
    return *m_updateCheck;
}

void CEngineApp::DecideUpdateCheck()
{
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                           : QRect();
    m_frame->move(screen.center() - m_frame->rect().center());
    // After a start that did not complete (and after the first-run wizard) the operator console the
    // settings ask for is owed: it comes as soon as the engine serves it, on the day of an update check
    // too. A complete start starts it below, unless it looks for updates.
    const bool incomplete = !m_allStarted || m_wizardRan;
    m_operatorConsoleOwed = incomplete && m_engineSettings.startOperatorConsole != 0;
    if (IsUpdateCheckDue(m_engineSettings, m_startTime)) {
        ShowUnaskedWindow(*m_frame, false);
        ReportStartup(QStringLiteral("window shown: looking for updates"));
        Updates().RunAtStartup(m_startTime);
        StartOwedOperatorConsole();
        return;
    }
    if (incomplete) {
        // The engine comes up on its own after a power cut, often before the database: its window covers
        // nothing the user works in. After the first-run wizard the window stays shown too, so that the
        // user sees the board of what was just set up.
        ShowUnaskedWindow(*m_frame, false);
        ReportStartup(m_allStarted ? QStringLiteral("window shown: the first start after the setup wizard")
                                   : QStringLiteral("window shown: the start was not complete"));
        StartOwedOperatorConsole();
        return;
    }
    // Without a notification area the window cannot hide behind an icon: it stays shown.
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    if (tray) {
        m_frame->hide();
    } else {
        // A start the user did not ask for (the session's, the updater's, after a failure) leaves the window
        // under the one the user works in.
        ShowUnaskedWindow(*m_frame, false);
    }
    m_frame->Target().Post(CMainFrame::kHideToIconMessage, 0, 0);
    if (m_view->IsOperatorConsoleAvailable() && m_engineSettings.startOperatorConsole != 0)
        StartOperatorConsole();
    ReportStartup(tray ? QStringLiteral("started: the window waits behind the notification icon")
                       : QStringLiteral("started: no notification area, the window stays shown"));
}

void CEngineApp::StartOwedOperatorConsole()
{
    if (!m_operatorConsoleOwed || !m_view || !m_view->IsOperatorConsoleAvailable())
        return;
    if (m_engineOutcome != kEngineStarted)
        return;
    // The engine serves the console once it runs with a PBX to show: a PBX that stays down beside another
    // (or the TAPI link that did not start) holds the console back no longer.
    if (IsServerMode()) {
        const int count = std::min(m_database.PbxCount(), kPbxLinks);
        bool linked = false;
        for (int pbx = 0; pbx < count && !linked; ++pbx)
            linked = LinkStatus(pbx) == kNoError;
        if (!linked)
            return;
    } else if (LinkStatus(GetAssociatedPbx()) != kNoError) {
        return;
    }
    m_operatorConsoleOwed = false;
    ReportStartup(QStringLiteral("the engine serves the operator console"));
    StartOperatorConsole();
}

void CEngineApp::StartOperatorConsole()
{
    // A second start would only hand over to the running one, which then comes to the front over whatever
    // the user has open, a box of another program too: the console's own start is no request of the user's.
    if (FindFonivraWindow()) {
        ReportStartup(QStringLiteral("the operator console runs already: it is left where it is"));
        return;
    }
    const QString path = ProgramPath(kOperatorConsole);
    if (StartDetachedInBackground(path, {path}, GetSuiteFolder() + kOperatorConsole + u'/'))
        ReportStartup(QStringLiteral("operator console started"));
}

int CEngineApp::ExitInstance()
{
    m_databaseWatch.reset();
    m_updateCheck.reset();  // a wait for the updater's dialog ends with the program
    ReleaseCallHandlers();
    ReleaseEngine();
    // Once the links are closed, so that a wake-up result that comes until then is kept too: what waits for
    // the catalog is tried once more, briefly; a call left stays in the PBX's log.
    if (m_pendingEvents)
        m_pendingEvents->Stop();
    // The engine has stopped: its claim's row is left nobody's while the connection is still open (the
    // destructor's release comes after the close below and could write nothing), so that another
    // computer's engine may serve the catalog at once rather than once the heartbeat is stale.
    m_database.LetClaimGo();
    // The simulator this console started plays its PBX and goes with it; one found running stays.
    if (!m_simulator.Terminate(kSimulatorStopMs))
        ReportStartup(QStringLiteral("the simulator did not end"));
    EngineTrafficLog().Close();
    if (m_frame)
        m_frame->RemoveNotificationIcon();
    m_boundRecords.Clear();
    m_contacts.reset();
    m_skinBitmap = QImage();
    m_skinRegion = QRegion();
    m_database.SetBusyWaitObserver(nullptr);
    m_endingWait.reset();
    m_databaseWait.reset();
    m_database.Close();
    m_signals.reset();
    m_frameTarget.Attach(nullptr);
    m_windowClass.reset();
    return m_exitCode;
}

void CEngineApp::ReleaseEngine()
{
    m_owedChanges.reset();  // before the request server it sends through
    m_tapiListener.reset();
    m_clientListener.reset();
    m_engineClient.reset();
    // The links' receive threads relay through the sender, which reads the server's client registry: the
    // relay lets go of it before the server goes.
    m_eventRelay->SetSender(nullptr);
    m_server.reset();
    if (m_eventSender)
        m_eventSender->Stop();
    m_eventSender.reset();
    if (m_tapiSender)
        m_tapiSender->Stop();
    m_tapiSender.reset();
    for (int pbx = 0; pbx < kPbxLinks; ++pbx)
        CloseLink(pbx);
}
