#pragma once

#include "engineports.h"
#include "installationsettings.h"
#include "oledate.h"
#include "operatorconsolestate.h"
#include "operatorsettingsrecords.h"
#include "sqldatabase.h"
#include "startupmessagetarget.h"
#include "suiteipc.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CDatabaseWaitNotice;
class CEngineClient;
class CEventPopupDlg;
class CMainFrame;
class CRecorderFtpClient;
class CSplashDlg;
class CUdpEventListener;
class EngineEventDispatcher;
class OperatorImageLists;
class QTimer;
class QWidget;
class TerminationMessage;

// The operator console program: hands over to a running console, reads its installation and settings,
// connects to the database and to the engine, reads its PBX's configuration and state from the engine's
// tables, builds the icons, creates the frame and the listener of the engine's events, opens the windows
// chosen in the settings and the call and event popup; at the end it releases all of it in order. Each
// step and failure is told on standard output ("Fonivra: ...") before any box.
class CFonivraApp {
public:
    static constexpr std::uint32_t kEngineEventMessage = WM_USER + 100;
    static inline const QString kWindowName = QStringLiteral("Fonivra");
    // The pause that shows the splash's first text: Registry.ini [Startup] SplashWaitMs may shorten it.
    static constexpr int kSplashWaitMs = 1000;
    static inline const QString kSplashWaitName = QStringLiteral("SplashWaitMs");
    // How often the state tables are compared with the engine's, so that an event datagram that never
    // came leaves an object wrong for this long at most; Registry.ini [Telephony] StateRefreshMs may
    // change it.
    static constexpr int kStateRefreshMs = 10000;
    static inline const QString kStateRefreshName = QStringLiteral("StateRefreshMs");

    explicit CFonivraApp(QStringList arguments);
    ~CFonivraApp();
    CFonivraApp(const CFonivraApp&) = delete;
    CFonivraApp& operator=(const CFonivraApp&) = delete;

    // The start-up; false ends the program with ExitInstance's code.
    bool InitInstance();
    int ExitInstance();

    OperatorConsoleState& State() { return m_state; }
    OperatorSettingsRecords& Settings() { return m_settings; }
    CMainFrame* MainFrame() const { return m_frame.get(); }

private:
    bool HandOverToRunningConsole();
    bool Fail(std::uint8_t code);
    bool EndStartBySignal();
    bool Terminating() const;
    void Progress(unsigned stringId);
    void LoadSettingsFiles();
    int ConnectDatabase();
    int CreateEngineClient();
    int LoadState();
    void BuildImageLists();
    bool CreateFrame();
    void StartListener();
    void StartStateRefresh();
    void RefreshStates();
    // Tells on standard output what the PBX owes when it is other than last told.
    void ReportOwedChanges();
    bool HasProgramArgument() const;
    void ShowStartWindow(QWidget& window, bool maximized) const;
    void ReadTelephonyLocation();
    void PrepareIcon();
    void CreatePopup();

    QStringList m_arguments;
    const bool m_startedInBackground;  // by the engine: the user works elsewhere
    OleDate m_startTime;
    OperatorSettingsRecords m_settings;
    InstallationSettings m_installation;
    EnginePorts m_ports;
    CSqlDatabase m_database;
    OperatorConsoleState m_state;
    QString m_serverName;
    QString m_countryCode;
    QString m_cityCode;
    int m_exitCode = 0;

    StartupMessageTarget m_messages;
    std::unique_ptr<SuiteIpc::Registration> m_windowClass;
    std::unique_ptr<SuiteIpc::Registration> m_windowTitle;
    std::unique_ptr<TerminationMessage> m_signals;
    std::unique_ptr<CSplashDlg> m_splash;
    std::unique_ptr<CEngineClient> m_engineClient;
    std::unique_ptr<CRecorderFtpClient> m_recorder;
    std::unique_ptr<OperatorImageLists> m_images;
    std::unique_ptr<CMainFrame> m_frame;
    // Shown while the window thread's connection waits for a catalog another program holds.
    std::unique_ptr<CDatabaseWaitNotice> m_databaseWait;
    std::unique_ptr<CDatabaseWaitNotice> m_engineWait;  // over the window thread's requests to the engine
    std::unique_ptr<EngineEventDispatcher> m_dispatcher;
    std::unique_ptr<CUdpEventListener> m_listener;
    std::unique_ptr<QTimer> m_stateRefresh;
    int m_lastRefreshResult = 0;  // told once until it changes
    std::uint64_t m_droppedEvents = 0;  // told at the refresh after it grew
    std::vector<OwedExtensionChange> m_reportedOwed;
    std::unique_ptr<CEventPopupDlg> m_popup;
};
