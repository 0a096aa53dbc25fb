#include "linksupervisor.h"

#include "binaryrecord.h"
#include "boundpbxrecords.h"
#include "engineclient.h"
#include "engineerrorcode.h"
#include "messagetarget.h"
#include "pbxclock.h"
#include "pbxinitialization.h"
#include "pbxlink.h"
#include "pbxrecord.h"
#include "sqldatabase.h"

namespace {

// Engine outcomes 1-9 are start failures that a restart may mend.
constexpr std::uint8_t kFirstEngineFailure = 1;
constexpr std::uint8_t kLastEngineFailure = 9;
// TAPI outcomes 1-5: the TAPI link waits for the engine or the bound PBX.
constexpr std::uint8_t kFirstTapiFailure = 1;
constexpr std::uint8_t kLastTapiFailure = 5;
// The codes of a device that could not be opened (missing, held, failed).
constexpr std::uint8_t kFirstResourceFailure = kResourceAlreadyOpen;
constexpr std::uint8_t kLastResourceFailure = kResourceOpenFailed;
// The state events are asked for with this parameter.
constexpr std::uint8_t kStateEventsOn = 1;

QString StoredModel(CSqlDatabase& database, int pbx, bool& read)
{
    QByteArray record;
    read = database.ReadInitialization(pbx, record) == kNoError && record.size() >= PbxRecord::kInitializationSize;
    if (!read)
        return {};  // a record that could not be read has no model
    return ReadAnsiField(record, PbxRecord::kInitializationVersion,
                         PbxRecord::kInitializationSize - PbxRecord::kInitializationVersion);
}

}  // namespace

LinkSupervisor::LinkSupervisor(Services services) : m_services(std::move(services)) {}

void LinkSupervisor::Tick()
{
    if (!m_services.serverMode || !m_services.serverMode()) {
        CheckClientLink();
        return;
    }
    const std::uint8_t outcome = m_services.engineOutcome();
    if (outcome >= kFirstEngineFailure && outcome <= kLastEngineFailure)
        RestartFailedEngine();
    else if (CheckDatabase())
        CheckServerLinks();
}

bool LinkSupervisor::CheckDatabase()
{
    CSqlDatabase& database = *m_services.database;
    // The claim is looked at on every tick, not only when a PBX event uses the catalog: a restarted server
    // ended the session that held it, and another program's start could otherwise take the catalog.
    int result = database.HoldClaim();
    if (const QString note = database.TakeClaimNote(); !note.isEmpty())
        Report(note);
    if (result == kNoError && database.IsConnectionLost())
        result = database.Reconnect();
    if (result != kNoError) {
        const bool servedElsewhere = database.Refusal() == CSqlDatabase::ServerRefusal::kServedElsewhere;
        const QString away = servedElsewhere ? database.RefusingComputer() : QString();
        if (!m_databaseAway || away != m_awayTo) {
            m_databaseAway = true;
            m_awayTo = away;
            Report(servedElsewhere
                       ? QStringLiteral("the engine of computer %1 serves the catalog now: this engine stores nothing "
                                        "in it until that engine ends")
                             .arg(away)
                       : QStringLiteral("database connection lost, the PBX events are still relayed: ") +
                             database.LastError());
            if (m_services.iconShown && m_services.iconShown())
                Post(kFaultBalloonMessage);
            Refresh();
        }
        return false;  // the links' checks would only fail on the catalog
    }
    m_awayTo.clear();
    if (!database.TakeReopened() && !m_databaseAway)
        return true;
    m_databaseAway = false;
    Report(QStringLiteral("database connection back: the PBXs are read again"));
    // What the PBXs did while the catalog was away is read again; the calls they still keep in their logs
    // are stored by the reads' download.
    const int count = std::min(database.PbxCount(), kMaxPbxLinks);
    for (int pbx = 0; pbx < count; ++pbx) {
        const std::shared_ptr<CPbxLink> link = m_services.link(pbx);
        if (link && link->IsOpen())
            ReopenLink(pbx);
    }
    Refresh();
    return true;
}

void LinkSupervisor::RestartFailedEngine()
{
    if (!m_services.counters->CountDown(0))
        return;
    m_services.counters->ResetAll();
    m_services.startEngine();
    Refresh();
}

void LinkSupervisor::RestartNow()
{
    const bool server = m_services.serverMode && m_services.serverMode();
    const std::uint8_t outcome = m_services.engineOutcome();
    if (server ? outcome < kFirstEngineFailure || outcome > kLastEngineFailure : m_services.clientLinkOpen())
        return;
    m_services.counters->ResetAll();
    m_services.startEngine();
    Refresh();
    if (!server && m_services.clientLinkOpen())
        Post(kRestoredBalloonMessage);
}

void LinkSupervisor::CheckServerLinks()
{
    const int count = std::min(m_services.database->PbxCount(), kMaxPbxLinks);
    for (int pbx = 0; pbx < count; ++pbx) {
        // A channel that saw its peer gone is looked at now, not after a minute of silence; so is a link
        // closed for that while its device is missing.
        const std::shared_ptr<CPbxLink> link = m_services.link(pbx);
        const bool peerLost = link && link->IsOpen() ? link->TakePeerLost()
                                                     : m_reopenAtNextTick[static_cast<std::size_t>(pbx)];
        if (!peerLost && !m_services.counters->CountDown(pbx))
            continue;
        m_services.counters->Reset(pbx);
        CheckServerLink(pbx);
    }
}

void LinkSupervisor::CheckServerLink(int pbx)
{
    const std::shared_ptr<CPbxLink> link = m_services.link(pbx);
    if (!link || !link->IsOpen()) {
        ReopenLink(pbx);
        return;
    }
    CSqlDatabase& database = *m_services.database;
    const CEngineClient* client = m_services.engineClient();
    PbxInitialization live;
    const EngineErrorCode result = client ? client->ReadInitialization(static_cast<std::uint8_t>(pbx), live, kRequestSeconds)
                                          : kNoEngineClient;
    if (result != kNoError) {
        link->SetRemoteAddress(m_services.broadcastAddress, m_services.pbxPort);
        database.UpdateComStat(database.PbxComId(pbx), result);
        m_services.setLinkStatus(pbx, result);
        if (m_services.iconShown && m_services.iconShown())
            Post(kFaultBalloonMessage);
        Refresh();
        if (link->IsHungUp()) {
            // A serial device whose far end hung up gives nothing more: it is closed now and opened again
            // from the next tick on.
            m_services.closeLink(pbx);
            m_reopenAtNextTick[static_cast<std::size_t>(pbx)] = true;
        }
        return;
    }
    if (m_services.linkStatus(pbx) != kNoError) {
        bool read = false;
        const QString stored = StoredModel(database, pbx, read);
        if (!read || stored != live.Version())
            return;  // another PBX model: the link stays failed until the configuration is renewed
        m_services.setLinkStatus(pbx, kNoError);
        database.UpdateComStat(database.PbxComId(pbx), kNoError);
        if (TapiWaitsForLink())
            m_services.startTapiService();
        Refresh();
        Post(kRestoredBalloonMessage);
        return;
    }
    client->RequestStateEvents(static_cast<std::uint8_t>(pbx), kStateEventsOn, kRequestSeconds);
    SetPbxClockToNow(client, static_cast<std::uint8_t>(pbx));
}

void LinkSupervisor::ReopenLink(int pbx)
{
    CSqlDatabase& database = *m_services.database;
    const std::uint8_t result = m_services.openPbxLink(pbx);
    bool& again = m_reopenAtNextTick[static_cast<std::size_t>(pbx)];
    if (result != kNoError) {
        m_services.setLinkStatus(pbx, result);
        database.UpdateComStat(database.PbxComId(pbx), result);
        m_services.closeLink(pbx);
        // Trying a device that is missing costs nothing; a PBX that does not answer blocks the GUI thread
        // for its start-up reads, so it waits for its silence counter again.
        again = again && result >= kFirstResourceFailure && result <= kLastResourceFailure;
        return;
    }
    again = false;
    // The link's old failure code would tell every workstation that the PBX is still down.
    m_services.setLinkStatus(pbx, kNoError);
    database.UpdateComStat(database.PbxComId(pbx), kNoError);
    Post(kRestoredBalloonMessage);
    Refresh();
}

void LinkSupervisor::CheckClientLink()
{
    const int pbx = m_services.boundPbx ? m_services.boundPbx() : 0;
    if (!m_services.counters->CountDown(pbx))
        return;
    m_services.counters->Reset(pbx);
    if (!m_services.clientLinkOpen()) {
        m_services.startEngine();
        Refresh();
        if (m_services.clientLinkOpen())
            Post(kRestoredBalloonMessage);
        return;
    }
    CSqlDatabase& database = *m_services.database;
    quint8 state = 0;
    const CEngineClient* client = m_services.engineClient();
    const bool stored = database.ReadComStat(database.PbxComId(pbx), state) == kNoError;
    if (!stored || !client || client->PingServer() != kNoError) {
        m_services.setEngineOutcome(kServerLostOutcome, kServerLostDetail);
        m_services.setTapiOutcome(kTapiNotStarted);
        m_services.closeLink(pbx);
        m_services.setLinkStatus(pbx, kLinkNotStarted);
        if (m_services.iconShown && m_services.iconShown())
            Post(kFaultBalloonMessage);
        Refresh();
        return;
    }
    const std::uint8_t status = m_services.linkStatus(pbx);
    if (state != kNoError) {
        if (status == kNoError && m_services.iconShown && m_services.iconShown())
            Post(kFaultBalloonMessage);
        m_services.setLinkStatus(pbx, state);
        Refresh();
        return;
    }
    if (status == kNoError)
        return;
    bool read = false;
    const QString model = StoredModel(database, pbx, read);
    if (!read || !m_services.boundRecords || model != m_services.boundRecords->ModelText())
        return;
    m_services.setLinkStatus(pbx, kNoError);
    if (TapiWaitsForLink())
        m_services.startTapiService();
    Refresh();
    Post(kRestoredBalloonMessage);
}

bool LinkSupervisor::TapiWaitsForLink() const
{
    const std::uint8_t outcome = m_services.tapiOutcome();
    return outcome >= kFirstTapiFailure && outcome <= kLastTapiFailure;
}

void LinkSupervisor::Post(std::uint32_t message) const
{
    if (m_services.mainFrame)
        m_services.mainFrame->Post(message, 0, 0);
}

void LinkSupervisor::Report(const QString& line) const
{
    if (m_services.report)
        m_services.report(line);
}

void LinkSupervisor::Refresh() const
{
    if (m_services.refreshBoard)
        m_services.refreshBoard();
}
