// CEngineApp: the engine's start and restart, the PBX links and the link to the TAPI driver.
#include "engineapp.h"

#include "computername.h"
#include "databaseanswerwatch.h"
#include "databasewaitnotice.h"
#include "engineclient.h"
#include "engineoutcome.h"
#include "engineserver.h"
#include "engineview.h"
#include "linksupervisor.h"
#include "owedchangegiver.h"
#include "eventsender.h"
#include "pbxeventprocessor.h"
#include "pbxeventrelay.h"
#include "pbxlink.h"
#include "pbxstartupreads.h"
#include "pendingeventstore.h"
#include "startupeventhold.h"
#include "startupprogress.h"
#include "startupreport.h"
#include "stringtable.h"
#include "terminationmessage.h"
#include "udpeventlistener.h"
#include "waiteventgate.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMetaObject>

#include <utility>

namespace {

const QString kSerialResource = QStringLiteral("\\\\.\\COM%1");
const QString kLanResource = QStringLiteral("ETH0");
const std::string kLocalHost = "127.0.0.1";

}  // namespace

std::uint8_t CEngineApp::LinkStatus(int pbx) const
{
    return pbx >= 0 && pbx < kPbxLinks ? m_linkStatus[static_cast<std::size_t>(pbx)] : kLinkNotStarted;
}

bool CEngineApp::RecordsLoaded(int pbx) const
{
    return pbx >= 0 && pbx < kPbxLinks && m_recordsLoaded[static_cast<std::size_t>(pbx)] != 0;
}

std::shared_ptr<CPbxLink> CEngineApp::Link(int pbx) const
{
    if (pbx < 0 || pbx >= kPbxLinks)
        return nullptr;
    std::lock_guard lock(m_linksMutex);
    return m_links[static_cast<std::size_t>(pbx)];
}

void CEngineApp::SetLinkStatus(int pbx, std::uint8_t status)
{
    if (pbx < 0 || pbx >= kPbxLinks)
        return;
    m_linkStatus[static_cast<std::size_t>(pbx)] = status;
    // A failed probe leaves the link open and the giver linked: it asks the PBX itself every few seconds and
    // gives what is owed as soon as the PBX answers again, not at the next probe a minute later.
    const std::shared_ptr<CPbxLink> link = Link(pbx);
    const bool open = link && link->IsOpen();
    if (m_owedChanges && (status == kNoError || !open))
        m_owedChanges->SetLinked(pbx, status == kNoError && open);
}

void CEngineApp::ReportOwedChange(const QString& line)
{
    m_notes.Add(line);
}

void CEngineApp::CloseLink(int pbx)
{
    if (m_owedChanges)
        m_owedChanges->SetLinked(pbx, false);
    std::shared_ptr<CPbxLink> link;
    {
        std::lock_guard lock(m_linksMutex);
        link = std::move(m_links[static_cast<std::size_t>(pbx)]);
    }
    if (link)
        link->Close();
}

MessageTarget* CEngineApp::ViewTarget() const { return m_view ? &m_view->Target() : nullptr; }

void CEngineApp::Fail(std::uint8_t outcome, int detail)
{
    // An engine that did not start serves nothing: its catalog is free for one that does.
    if (m_database.HoldsCatalog())
        m_database.LetClaimGo();
    m_engineOutcome = outcome;
    m_engineOutcomeDetail = static_cast<std::uint8_t>(detail);
    m_allStarted = false;
    if (outcome == kEngineDatabaseNotConnected)
        WatchDatabase();
}

void CEngineApp::WatchDatabase()
{
    // The link check would start the engine again only once its count ran out, a minute on, however soon
    // the server answered: its return is watched instead, off the window's thread. The start's own try counts as a look that found the server silent, unless the watch brought that start.
    const bool unansweredBefore = !std::exchange(m_restartedOnAnswer, false);
    m_databaseWatch = std::make_unique<DatabaseAnswerWatch>(
        m_database.Parameters(), m_database.ServerName(), unansweredBefore, [this] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { OnDatabaseAnswers(); },
                                      Qt::QueuedConnection);
        });
}

void CEngineApp::OnDatabaseAnswers()
{
    // A queued call runs inside a wait of the window's thread too: the restart, which closes the connection
    // that waits, comes once no wait stands.
    CWaitEventGate::AfterWaits(QCoreApplication::instance(), [this] {
        if (!m_linkSupervisor || Terminating())
            return;
        ReportStartup(QStringLiteral("the database server answers: the engine starts again"));
        m_restartedOnAnswer = true;  // read by a failure of this start, which runs inside the call
        m_linkSupervisor->RestartNow();
        m_restartedOnAnswer = false;
    });
}

// --- Server steps ---

int CEngineApp::ConnectServerDatabase()
{
    // Before the start makes the PBX tables anew: a PBX that restarted with the engine gets them back.
    m_wakeUpsBeforeStart.Read(m_database.Parameters(), ComputerName(), m_databaseWait.get());
    for (const WakeUpsBeforeStart::Unread& unread : m_wakeUpsBeforeStart.UnreadPbxs())
        ReportStartup(QStringLiteral("PBX %1 %2: the wake-ups stored before the start could not be read: a PBX that "
                                     "restarted keeps what it holds")
                          .arg(unread.pbx)
                          .arg(unread.identifier));
    const int result = m_database.ConnectAndCreateSchema(ComputerName());
    if (const QString note = m_database.TakeClaimNote(); !note.isEmpty())
        ReportStartup(note);
    m_engineOutcomeDetail = static_cast<std::uint8_t>(result);
    if (result != kNoError)
        Fail(kEngineDatabaseNotConnected, result);
    return result;
}

bool CEngineApp::StartRequestServer()
{
    m_server = std::make_unique<CEngineServer>(kRequestServerPbxCount, [this](int pbx) { return Link(pbx); });
    if (!m_server->Start(m_ports.requestPort)) {
        m_server.reset();
        Fail(kEngineTcpServerFailed, 0);
        return false;
    }
    // The changes owed go through the request server like a desk's, on a thread and a connection of their
    // own: the window's thread, which handles the PBXs' events, never waits for them.
    OwedChangeGiver::Services owed;
    owed.catalog = {m_database.Parameters(), m_database.ServerName()};
    owed.enginePort = m_server->Port();
    owed.say = [this](const QString& line) { ReportOwedChange(line); };
    // The board shows what the engine said when it is next written, on the window's thread.
    m_notes.SetChanged([this] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                if (m_view)
                    m_view->RefreshStatusBoard(CEngineView::kListsOnly, 0);
            },
            Qt::QueuedConnection);
    });
    m_owedChanges = std::make_unique<OwedChangeGiver>(std::move(owed));
    m_owedChanges->Start();
    SetProgress(kProgressStartingClient);
    m_eventSender = std::make_unique<CEventSender>(&m_server->Clients(), m_ports.eventPort);
    m_eventSender->Start();
    m_server->SetEventSender(m_eventSender.get());
    m_eventRelay->SetSender(m_eventSender.get());
    return true;
}

void CEngineApp::CreateLocalEngineClient()
{
    m_engineClient = std::make_unique<CEngineClient>(kLocalHost, m_ports.requestPort);
}

std::uint8_t CEngineApp::OpenPbxLink(int pbx) { return OpenPbxLink(pbx, {}); }

std::uint8_t CEngineApp::OpenPbxLink(int pbx, const Progress& progress)
{
    if (pbx < 0 || pbx >= kPbxLinks)
        return kServerUnknownTarget;
    CloseLink(pbx);
    ResetExtensionCallStates(m_callStates, static_cast<unsigned>(pbx), kAllCallStates);
    m_eventRelay->Reset(pbx);
    PbxLinkSettings settings;
    // The workstations hear of each event as the link reads it, whatever the window's thread waits on.
    settings.onFrame = [relay = m_eventRelay, pbx](std::span<const std::uint8_t> frame) { relay->OnFrame(pbx, frame); };
    settings.lan.localPort = m_ports.lanEnginePort;
    settings.lan.pbxPort = m_ports.lanPbxPort;
    const auto link = std::make_shared<CPbxLink>(settings);
    {
        std::lock_guard lock(m_linksMutex);
        m_links[static_cast<std::size_t>(pbx)] = link;
    }

    const int comNumber = m_database.PbxComNumber(pbx);
    QString resource = kLanResource;
    if (m_installation.InstallationMode() == InstallationSettings::kModeSimulation)
        resource = kSerialResource.arg(kSimulatorComNumber);
    else if (comNumber > 0)
        resource = kSerialResource.arg(comNumber);
    // The events that come while the reads run are held and applied between the requests, in their order:
    // the download clears each extension's log, and a call that ends between its last read and the clear
    // has no other copy than its record, stored before the next request. Held from the port's opening on: a
    // PBX left reporting sends what it kept (a call's end) as soon as the port opens.
    auto& hold = m_startupEvents[static_cast<std::size_t>(pbx)];
    hold = std::make_unique<StartupEventHold>(*link);
    std::uint8_t result = link->Open(resource, hold.get(), 0, pbx, kChannelQueueSize, kChannelQueueSize);
    if (result != kNoError) {
        hold.reset();
        return result;
    }
    link->Setup(kBaudRate, kDataBits, kParityNone, kOneStopBit);

    if (!m_engineClient) {
        ApplyHeldEvents(pbx, hold->Release(nullptr), true);
        return kNoEngineClient;
    }
    const bool bound = pbx == GetAssociatedPbx();
    // A termination signal is heard between the answers and ends the one awaited (a silent PBX would hold
    // it for a minute): the GUI thread's event loop waits meanwhile. The reads ask for it before each
    // request, which is where the events held meanwhile are applied.
    CEngineClient reads = *m_engineClient;
    reads.SetStopDescriptor(TerminationMessage::RequestedDescriptor());
    const auto betweenRequests = [this] {
        ApplyHeldEvents();
        return TerminationMessage::IsRequested();
    };
    // What a desk stored while the PBX did not answer stays owed: the giver gives it once the link is open.
    result = static_cast<std::uint8_t>(
        ReadPbxAtStartup(reads, m_database, pbx, bound ? &m_boundRecords : nullptr, progress, betweenRequests,
                         m_wakeUpsBeforeStart.Of(m_database.PbxIdentifier(pbx)), [this, pbx](int extension, const QByteArray& record) {
                             // What is said of it names its cause: the PBX's restart, not a desk.
                             if (m_owedChanges)
                                 m_owedChanges->NoteOwedAtStart(pbx, extension, record);
                         }));
    // The call states are not reset once the reads end: they follow the events applied since the start.
    if (result != kNoError) {
        ApplyHeldEvents(pbx, hold->Release(nullptr), true);
        return result;
    }
    // At the first start the window that handles events comes later: the link's events wait for it here.
    if (MessageTarget* view = ViewTarget())
        HandEventsOver(pbx, view);
    return kNoError;
}

void CEngineApp::HandEventsOver(int pbx, MessageTarget* target)
{
    const std::shared_ptr<CPbxLink> link = Link(pbx);
    StartupEventHold* hold = m_startupEvents[static_cast<std::size_t>(pbx)].get();
    if (link)
        link->SetNotifyTarget(target);
    // What came before the switch is applied now, before the window's event loop takes the frames that
    // came after it.
    if (hold && hold->IsHolding())
        ApplyHeldEvents(pbx, hold->Release(target), true);
}

void CEngineApp::ApplyHeldEvents()
{
    for (int pbx = 0; pbx < kPbxLinks; ++pbx) {
        StartupEventHold* hold = m_startupEvents[static_cast<std::size_t>(pbx)].get();
        if (hold && hold->IsHolding())
            ApplyHeldEvents(pbx, hold->Take(), false);
    }
}

void CEngineApp::ApplyHeldEvents(int pbx, const QList<QByteArray>& frames, bool last)
{
    const auto index = static_cast<std::size_t>(pbx);
    const auto store = [this, pbx](const QByteArray& frame) {
        return PbxEventProcessor::StoreCallRecord(
                   m_database, pbx,
                   std::span(reinterpret_cast<const std::uint8_t*>(frame.constData()), static_cast<std::size_t>(frame.size()))) ==
               kNoError;
    };
    // A record that came before the reads stored its extension's programming finds its extension's number
    // by now; one that the download stored meanwhile is found stored, and stays once.
    QList<QByteArray> unstored;
    for (const QByteArray& record : std::exchange(m_unstoredCallRecords[index], {})) {
        if (store(record))
            ++m_lateCallRecords[index];
        else
            unstored << record;
    }
    for (const QByteArray& frame : frames) {
        if (StartupEventHold::IsCallRecord(frame)) {
            if (!store(frame))
                unstored << frame;
        } else if (m_eventProcessor) {
            m_eventProcessor->ProcessFrame(pbx, std::span(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                                                          static_cast<std::size_t>(frame.size())));
        }
    }
    m_unstoredCallRecords[index] = unstored;
    StartupEventHold* hold = m_startupEvents[static_cast<std::size_t>(pbx)].get();
    const int dropped = hold ? hold->TakeDropped() : 0;
    if (last) {
        const int late = std::exchange(m_lateCallRecords[index], 0);
        const auto failed = std::exchange(m_unstoredCallRecords[index], {}).size();
        if (late != 0)
            ReportStartup(QStringLiteral("PBX %1 %2: %3 call records received during the start-up reads stored after "
                                         "the reads that brought their extensions' numbers")
                              .arg(pbx)
                              .arg(m_database.PbxIdentifier(pbx))
                              .arg(late));
        if (failed != 0)
            ReportStartup(QStringLiteral("PBX %1 %2: %3 call records received during the start-up reads not stored")
                              .arg(pbx)
                              .arg(m_database.PbxIdentifier(pbx))
                              .arg(failed));
    }
    if (dropped != 0)
        ReportStartup(QStringLiteral("PBX %1 %2: %3 events received during the start-up reads not kept")
                          .arg(pbx)
                          .arg(m_database.PbxIdentifier(pbx))
                          .arg(dropped));
}

void CEngineApp::StartPbxLinks(bool firstStart)
{
    // The store of call records and wake-up results connects before the links bring any, and takes over
    // what the last run left unstored.
    if (m_pendingEvents)
        m_pendingEvents->Start();
    const bool simulation = m_installation.InstallationMode() == InstallationSettings::kModeSimulation;
    const int count = std::min(m_database.PbxCount(), kPbxLinks);
    for (int pbx = 0; pbx < count; ++pbx) {
        Progress progress;
        if (firstStart) {
            if (simulation)
                StartSimulator();
            const QString name = m_database.PbxIdentifier(pbx);
            progress = [this, name](unsigned stringId) { SetProgress(PbxProgressText(stringId, name)); };
        }
        const std::uint8_t result = OpenPbxLink(pbx, progress);
        if (result != kNoError && TerminationMessage::IsRequested()) {
            // Ended, not failed: the PBX keeps the state it had, and the others are not opened.
            CloseLink(pbx);
            ReportStartup(QStringLiteral("PBX %1 %2: start-up reads ended by a termination signal")
                              .arg(pbx)
                              .arg(m_database.PbxIdentifier(pbx)));
            return;
        }
        const auto index = static_cast<std::size_t>(pbx);
        SetLinkStatus(pbx, result);
        if (result == kNoError) {
            m_recordsLoaded[index] = 1;
        } else {
            m_database.UpdateComStat(m_database.PbxComId(pbx), result);
            CloseLink(pbx);
            m_allStarted = false;
        }
        ReportStartup(QStringLiteral("PBX %1 %2: status %3").arg(pbx).arg(m_database.PbxIdentifier(pbx)).arg(result));
    }
}

// --- Client steps ---

int CEngineApp::ConnectClientEngine()
{
    // Looked up under the wait notice, as the database's host was: a name server that does not answer
    // must not hold the window thread out of reach of Cancel and of a request to end the program.
    QString address;
    QString why;
    if (!m_database.LookUpAddress(m_installation.ServerName(), address, why) ||
        QHostAddress(address).protocol() != QAbstractSocket::IPv4Protocol) {
        Fail(kEngineTcpClientFailed, 0);
        return kNoEngineClient;
    }
    m_engineClient = std::make_unique<CEngineClient>(address.toStdString(), m_ports.requestPort);
    const int result = m_engineClient->PingServer();
    m_engineOutcomeDetail = static_cast<std::uint8_t>(result);
    if (result != kNoError)
        Fail(kEngineTcpClientFailed, result);
    return result;
}

int CEngineApp::ReadBoundPbxLinkState()
{
    const int bound = GetAssociatedPbx();
    quint8 state = kLinkNotStarted;
    const int result = m_database.ReadComStat(m_database.PbxComId(bound), state);
    if (result != kNoError) {
        Fail(kEngineDatabaseNotConnected, result);
        return result;
    }
    if (bound < kPbxLinks)
        m_linkStatus[bound] = state;
    return kNoError;
}

int CEngineApp::LoadClientRecords(const Progress& progress)
{
    const int bound = GetAssociatedPbx();
    const int result = m_boundRecords.LoadFromDatabase(m_database, bound, progress);
    if (result != kNoError) {
        Fail(kEngineDatabaseNotConnected, result);
        return result;
    }
    if (bound < kPbxLinks)
        m_recordsLoaded[bound] = 1;
    ReportStartup(QStringLiteral("PBX %1 %2 records: extensions %3, lines %4, entry phones %5, model %6")
                      .arg(bound)
                      .arg(m_database.PbxIdentifier(bound))
                      .arg(m_boundRecords.ExtensionCount())
                      .arg(m_boundRecords.LineCount())
                      .arg(m_boundRecords.EntryPhoneCount())
                      .arg(m_boundRecords.ModelText()));
    return kNoError;
}

bool CEngineApp::StartClientListener()
{
    m_clientListener = std::make_unique<CUdpEventListener>(ViewTarget(), kClientDatagramMessage, false,
                                                           m_ports.relayPort);
    if (!m_clientListener->Start(m_ports.eventPort)) {
        m_clientListener.reset();
        Fail(kEngineUdpServerFailed, 0);
        return false;
    }
    return true;
}

// --- TAPI driver ---

bool CEngineApp::TapiServiceAllowed() const
{
    const int bound = GetAssociatedPbx();
    if (bound >= kPbxLinks || m_linkStatus[bound] != kNoError || !m_boundRecords.HasInitialization())
        return false;
    // The associated extension must be one the PBX has: an index equal to a count is past the end.
    return m_boundRecords.HasExtension(GetAssociatedExtension());
}

std::uint8_t CEngineApp::StartTapiService()
{
    if (!TapiServiceAllowed()) {
        m_tapiOutcome = kTapiPbxFault;
        return kExtensionNotAvailable;
    }
    if (m_tapiListener || m_tapiSender) {
        m_tapiListener.reset();
        if (m_tapiSender)
            m_tapiSender->Stop();
        m_tapiSender.reset();
    }
    m_tapiListener = std::make_unique<CUdpEventListener>(ViewTarget(), kTapiMessage, true);
    if (!m_tapiListener->Start(m_ports.tapiCommandPort)) {
        m_tapiListener.reset();
        m_tapiOutcome = kTapiServerFailed;
        return kResourceNotAvailable;
    }
    m_tapiSender = std::make_unique<CEventSender>(nullptr, m_ports.tapiReplyPort);
    m_tapiSender->Start();
    m_tapiOutcome = kTapiStarted;
    return kNoError;
}

// --- Restart ---

std::uint8_t CEngineApp::StartEngine()
{
    // The restart runs on the window's thread without a pause: what it replaces (the request server, the
    // senders and listeners, the engine client) has closed its socket and joined its thread when it is
    // gone, so its port is free at once (a stream port is bound for reuse).
    m_databaseWatch.reset();
    m_recordsLoaded.fill(0);
    m_linkStatus.fill(kLinkNotStarted);
    m_engineOutcome = kEngineStarted;
    m_engineOutcomeDetail = 0;
    m_tapiOutcome = kTapiEngineNotStarted;

    // Made anew with the request server it sends through, in server mode alone.
    m_owedChanges.reset();
    if (IsServerMode()) {
        m_database.Close();
        const int result = ConnectServerDatabase();
        if (result != kNoError)
            return static_cast<std::uint8_t>(result);
        // The relay first: the links' receive threads reach the old server's client registry through it.
        m_eventRelay->SetSender(nullptr);
        m_server.reset();
        if (m_eventSender)
            m_eventSender->Stop();
        m_eventSender.reset();
        if (!StartRequestServer())
            return kResourceNotAvailable;
        m_engineClient.reset();
        CreateLocalEngineClient();
        StartPbxLinks(false);
        return StartTapiService();
    }

    m_database.Close();
    int result = m_database.Connect(m_installation.ServerName());
    if (result != kNoError) {
        Fail(kEngineDatabaseNotConnected, result);
        return static_cast<std::uint8_t>(result);
    }
    m_engineClient.reset();
    result = ConnectClientEngine();
    if (result == kNoError)
        result = ReadBoundPbxLinkState();
    if (result != kNoError)
        return static_cast<std::uint8_t>(result);
    if (LinkStatus(GetAssociatedPbx()) != kNoError)
        return StartTapiService();
    result = LoadClientRecords({});
    if (result != kNoError)
        return static_cast<std::uint8_t>(result);
    m_clientListener.reset();
    if (!StartClientListener())
        return kResourceNotAvailable;
    return StartTapiService();
}

// --- First start ---

void CEngineApp::StartServerAtFirstStart()
{
    ShowSplash(kProgressConnectingDatabase);
    if (ConnectServerDatabase() != kNoError)
        return;
    SetProgress(kProgressStartingServer);
    if (!StartRequestServer())
        return;
    CreateLocalEngineClient();
    // The events the links receive during their start-up reads are applied before the window exists.
    CreateEventProcessor();
    StartPbxLinks(true);
    if (!TerminationMessage::IsRequested())
        StartTapiAtFirstStart();
}

void CEngineApp::StartClientAtFirstStart()
{
    // A client shows its splash only when the user already saw a first-run dialog in this start.
    if (m_firstRunDialogShown)
        ShowSplash(kProgressConnectingDatabase);
    const int result = m_database.Connect(m_installation.ServerName());
    if (result != kNoError) {
        Fail(kEngineDatabaseNotConnected, result);
        return;
    }
    SetProgress(kProgressStartingClient);
    if (ConnectClientEngine() != kNoError || ReadBoundPbxLinkState() != kNoError)
        return;
    const int bound = GetAssociatedPbx();
    if (LinkStatus(bound) != kNoError) {
        m_allStarted = false;
        m_tapiOutcome = kTapiPbxFault;
        return;
    }
    const QString name = m_database.PbxIdentifier(bound);
    if (LoadClientRecords([this, name](unsigned stringId) { SetProgress(PbxProgressText(stringId, name)); }) !=
        kNoError)
        return;
    SetProgress(kProgressStartingUdpServer);
    if (StartClientListener())
        StartTapiAtFirstStart();
}

void CEngineApp::StartTapiAtFirstStart()
{
    if (TapiServiceAllowed())
        SetProgress(kProgressStartingTapi);
    if (StartTapiService() != kNoError)
        m_allStarted = false;
}

void CEngineApp::ReportOutcomes() const
{
    ReportStartup(QStringLiteral("engine outcome %1 detail %2 (%3); TAPI outcome %4 (%5)")
                      .arg(m_engineOutcome)
                      .arg(m_engineOutcomeDetail)
                      .arg(EngineOutcomeText(m_engineOutcome))
                      .arg(m_tapiOutcome)
                      .arg(TapiServiceOutcomeText(m_tapiOutcome)));
    if (const QString note = CatalogStateNote(m_database); !note.isEmpty())
        ReportStartup(note);
}
