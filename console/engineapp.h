#pragma once

#include "boundpbxrecords.h"
#include "consolenotifications.h"
#include "enginenotes.h"
#include "engineports.h"
#include "engineviewhost.h"
#include "enginesettings.h"
#include "extensioncallstate.h"
#include "installationsettings.h"
#include "oledate.h"
#include "ownedprocess.h"
#include "sqldatabase.h"
#include "startupmessagetarget.h"
#include "startupwaits.h"
#include "suiteipc.h"
#include "wakeupsbeforestart.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CallNotificationHandler;
class CDatabaseWaitNotice;
class CContactCache;
class ClientDatagramHandler;
class CEngineClient;
class CEngineDoc;
class CEngineServer;
class CEngineView;
class CEventSender;
class CMainFrame;
class EndingAwareWait;
class PendingEventStore;
class CPbxLink;
class PbxEventProcessor;
class PbxEventRelay;
class StartupEventHold;
class CSplashDlg;
class CUdpEventListener;
class LinkSupervisor;
class OwedChangeGiver;
class DatabaseAnswerWatch;
class TerminationMessage;
class UpdateCheck;

// The console program: decides at start whether this workstation is the engine server (it owns the PBX
// links, the request server and the event sender) or a client of another workstation's engine, brings
// the engine up in that mode with a splash that tells each step, creates the status-board window with
// its notification icon, starts the operator console or the updater, and at the end releases everything
// in a fixed order. The view's timer and the configuration restart the engine or one PBX link through
// StartEngine and OpenPbxLink.
//
// Nothing but the first-run wizard's cancellation (and a second start, or a window class that cannot be
// had) ends the start: a failing step leaves its outcome for the status board and the window shown.
class CEngineApp : public EngineViewHost {
public:
    static constexpr int kPbxLinks = kMaxPbxLinks;
    static constexpr std::uint8_t kLinkNotStarted = 4;  // link status before the engine has run
    static constexpr std::uint32_t kClientDatagramMessage = WM_USER + 100;
    static constexpr std::uint32_t kTapiMessage = WM_USER + 101;
    static constexpr std::size_t kChannelQueueSize = 512;
    static constexpr int kRequestServerPbxCount = kPbxLinks;
    // The serial settings of a PBX link: 9,600 baud, 8 data bits, no parity, one stop bit.
    static constexpr int kBaudRate = 9600;
    static constexpr int kDataBits = 8;
    static constexpr int kParityNone = 0;
    static constexpr int kOneStopBit = 0;
    static constexpr int kSimulatorComNumber = 98;
    static inline const QString kSkinFile = QStringLiteral("PxBkImg.psx");
    static inline const QString kTrafficLogFile = QStringLiteral("Engine.log");

    CEngineApp();
    ~CEngineApp() override;
    CEngineApp(const CEngineApp&) = delete;
    CEngineApp& operator=(const CEngineApp&) = delete;

    // The start-up; false ends the program (with ExitInstance's code).
    bool InitInstance();
    // The shutdown; the program's exit code.
    int ExitInstance();

    // Reads the installation store and what this workstation's engine needs with it: the database it
    // uses, its ports and its waits. The start-up's first step after the single-instance check.
    void LoadSettings();

    // The about box, for the main frame's about command.
    void ShowAboutBox();
    // The update checks of the start-up and the about box.
    UpdateCheck& Updates();

    // (Re)starts the engine in the installation mode: 0, or the first failing code.
    std::uint8_t StartEngine();
    // Closes the PBX's link if any, opens a new one and runs the start-up reads: 0 or the failing code.
    // The callers set the link status and the records-loaded flag.
    std::uint8_t OpenPbxLink(int pbx);
    // Starts the link to the TAPI driver when the bound PBX allows it: 0 or the failing code.
    std::uint8_t StartTapiService();

    // --- What the view and the later steps read ---
    InstallationSettings& Installation() override { return m_installation; }
    EngineSettings& Settings() override { return m_engineSettings; }
    CSqlDatabase& Database() override { return m_database; }
    const EnginePorts& Ports() const { return m_ports; }
    std::uint8_t GetAssociatedPbx() const override { return m_installation.GetAssociatedPbx(); }
    std::uint8_t GetAssociatedExtension() const override { return m_installation.AssociatedExtension(); }
    bool IsServerMode() const override { return m_installation.IsServerStation(); }

    std::uint8_t LinkStatus(int pbx) const override;
    bool RecordsLoaded(int pbx) const;
    std::uint8_t EngineOutcome() const override { return m_engineOutcome; }
    std::uint8_t EngineOutcomeDetail() const override { return m_engineOutcomeDetail; }
    std::uint8_t TapiOutcome() const override { return m_tapiOutcome; }
    std::shared_ptr<CPbxLink> Link(int pbx) const;
    const CEngineClient* EngineClient() const { return m_engineClient.get(); }
    CEventSender* EventSender() const { return m_eventSender.get(); }
    CEventSender* TapiSender() const { return m_tapiSender.get(); }
    CUdpEventListener* TapiListener() const { return m_tapiListener.get(); }
    CUdpEventListener* ClientListener() const { return m_clientListener.get(); }
    BoundPbxRecords& BoundRecords() override { return m_boundRecords; }
    QString GetExtensionLabel(int extension) override;
    QStringList EngineNotes() const override { return m_notes.Lines(); }
    ExtensionCallStateTable& CallStates() { return m_callStates; }
    CContactCache* Contacts() const override { return m_contacts.get(); }
    PbxEventProcessor* EventProcessor() const { return m_eventProcessor.get(); }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    CEngineView* View() const { return m_view; }
    const QImage& SkinBitmap() const override { return m_skinBitmap; }
    const QRegion& SkinRegion() const override { return m_skinRegion; }

private:
    using Progress = std::function<void(unsigned stringId)>;

    // Start-up steps.
    bool HandOverToRunningConsole();
    // A configured store whose installation mode cannot be read: the user is told and chooses the setup
    // (true, the wizard runs) or the end of the program (false, the file left as it is).
    bool SettleUnreadableMode();
    // False when the language chosen cannot be saved.
    bool ChooseLanguage();
    // Ends a start-up whose installation settings cannot be saved: the box names the file and the reason,
    // exit code 1, nothing else is started.
    bool EndStartNotSaved();
    // True once a termination signal came during the start-up.
    bool Terminating() const;
    // Ends a start-up that a termination signal interrupted: reported, exit code 0.
    bool EndStartBySignal();
    void OpenTrafficLog();
    enum class WizardEnd { kConfirmed, kCancelled, kNotSaved };
    WizardEnd RunSetupWizard();
    void StartServerAtFirstStart();
    void StartClientAtFirstStart();
    void StartTapiAtFirstStart();
    void StartSimulator();
    void LoadSkin();
    bool CreateWindows();
    ConsoleNotifications Notifications();
    // The handler of the links' events: created before the links open, so that what they receive during
    // their start-up reads is applied.
    void CreateEventProcessor();
    void CreateEventHandlers();
    void CreateCallHandlers();
    // The view stops its timers and forgets the handlers; the popup's window goes with them.
    void ReleaseCallHandlers();
    void GiveViewTheMessages();
    void FinishWindow();
    void DecideUpdateCheck();
    void StartOperatorConsole();
    // After a start that did not complete, once the engine has completed it (its restart, a link back):
    // the operator console the start would have started.
    void StartOwedOperatorConsole();

    // Engine steps shared by the first start and the restart.
    int ConnectServerDatabase();
    bool StartRequestServer();
    void CreateLocalEngineClient();
    std::uint8_t OpenPbxLink(int pbx, const Progress& progress);
    void StartPbxLinks(bool firstStart);
    int ConnectClientEngine();
    int ReadBoundPbxLinkState();
    int LoadClientRecords(const Progress& progress);
    bool StartClientListener();
    bool TapiServiceAllowed() const;
    void CloseLink(int pbx);
    // The link's status; a PBX whose link answers (0) is given the changes owed to it from then on.
    void SetLinkStatus(int pbx, std::uint8_t status);
    // Says what the engine did with a change owed to a PBX (OwedChangeGiver's words): on the standard output
    // and in the board's information list.
    void ReportOwedChange(const QString& line);

    // Stops and frees the engine's servers, listeners, senders and links, in that order; again does nothing.
    void ReleaseEngine();
    void ShowSplash(unsigned stringId);
    void SetProgress(const QString& text);
    void SetProgress(unsigned stringId);
    void CloseSplash();
    void Fail(std::uint8_t outcome, int detail);
    // After a start that failed on the database: its server's return starts the engine again at once.
    void WatchDatabase();
    void OnDatabaseAnswers();
    MessageTarget* ViewTarget() const;
    // Applies the events held during the start-up reads of every link still holding them.
    void ApplyHeldEvents();
    // Applies the frames the PBX sent during its link's start-up reads, in their order: call records are
    // stored, the other events handled as the window handles them. A call record that cannot be stored
    // yet (it came before the reads stored its extension's programming) is tried again at each later
    // apply; the `last` one, as the holding ends, tells how many were stored late, and of any not stored
    // or not kept.
    void ApplyHeldEvents(int pbx, const QList<QByteArray>& frames, bool last);
    // The link's events go to the target from now on, after those held until now.
    void HandEventsOver(int pbx, MessageTarget* target);
    void ReportOutcomes() const;

    OleDate m_startTime;
    InstallationSettings m_installation;
    EngineSettings m_engineSettings;
    CSqlDatabase m_database;
    WakeUpsBeforeStart m_wakeUpsBeforeStart;
    EnginePorts m_ports;
    StartupWaits m_waits;

    // Messages for the main frame arrive from the suite's programs, the links and the termination signals
    // before the frame exists: they wait for it, and a termination ends the start-up instead.
    StartupMessageTarget m_frameTarget;
    std::unique_ptr<SuiteIpc::Registration> m_windowClass;
    std::unique_ptr<TerminationMessage> m_signals;
    int m_exitCode = 0;

    // Each link's target during its start-up reads; declared before the links, which post to it, so that
    // it outlives them.
    std::array<std::unique_ptr<StartupEventHold>, kPbxLinks> m_startupEvents;
    // Of the call records held during a link's start-up reads: those not stored yet, and those stored at
    // a later try.
    std::array<QList<QByteArray>, kPbxLinks> m_unstoredCallRecords;
    std::array<int, kPbxLinks> m_lateCallRecords{};
    mutable std::mutex m_linksMutex;  // the request server's threads look the links up
    std::array<std::shared_ptr<CPbxLink>, kPbxLinks> m_links;
    std::array<std::uint8_t, kPbxLinks> m_linkStatus;
    std::array<std::uint8_t, kPbxLinks> m_recordsLoaded{};
    std::uint8_t m_engineOutcome = 0;
    std::uint8_t m_engineOutcomeDetail = 0;
    std::uint8_t m_tapiOutcome;
    bool m_allStarted = true;
    bool m_firstRunDialogShown = false;
    bool m_wizardRan = false;  // in this start: its window stays shown
    bool m_operatorConsoleOwed = false;

    std::unique_ptr<CEngineServer> m_server;
    // Gives the PBXs whose links stay open the changes owed to them; made with the request server.
    std::unique_ptr<OwedChangeGiver> m_owedChanges;
    ::EngineNotes m_notes;
    std::unique_ptr<CEventSender> m_eventSender;
    // The links' receive threads relay through it (they may outlive a link's closing): it lets go of the
    // event sender before the sender goes.
    std::shared_ptr<PbxEventRelay> m_eventRelay;
    std::unique_ptr<CEngineClient> m_engineClient;
    std::unique_ptr<CUdpEventListener> m_tapiListener;
    std::unique_ptr<CEventSender> m_tapiSender;
    std::unique_ptr<CUdpEventListener> m_clientListener;

    BoundPbxRecords m_boundRecords;
    ExtensionCallStateTable m_callStates;
    std::unique_ptr<CContactCache> m_contacts;
    // Stores the PBX's call records and wake-up results off the window's thread, keeping those that wait
    // for the catalog; declared before the processor that hands them over.
    std::unique_ptr<PendingEventStore> m_pendingEvents;
    std::unique_ptr<PbxEventProcessor> m_eventProcessor;
    std::unique_ptr<ClientDatagramHandler> m_clientHandler;
    std::unique_ptr<CallNotificationHandler> m_callHandler;
    std::unique_ptr<DatabaseAnswerWatch> m_databaseWatch;
    bool m_restartedOnAnswer = false;  // while a start the watch brought runs
    std::unique_ptr<LinkSupervisor> m_linkSupervisor;
    std::unique_ptr<UpdateCheck> m_updateCheck;  // waits for the updater's dialog on the window's timers
    QImage m_skinBitmap;
    QRegion m_skinRegion;

    OwnedProcess m_simulator;  // the simulator this console started, if any
    std::unique_ptr<CSplashDlg> m_splash;
    std::unique_ptr<CEngineDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    // Shown while the window thread's connection waits for a catalog another program holds.
    std::unique_ptr<CDatabaseWaitNotice> m_databaseWait;
    // The same wait, given up once the program is told to end.
    std::unique_ptr<EndingAwareWait> m_endingWait;
    CEngineView* m_view = nullptr;  // owned by the frame
};
