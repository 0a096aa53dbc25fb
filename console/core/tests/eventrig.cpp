/*
 * Test rig that runs the console's PBX event path end to end against the m_simulvex process.
 * EventRig::Start starts that process and opens a CPbxLink to it over LAN or a serial resource. It
 * then starts a request server and a Workstation listener on loopback and puts a CEventSender
 * between them. After a ping through a CEngineClient and the start-up reads, it builds a
 * PbxEventProcessor whose services point back at the rig's members. Link frames arrive as messages
 * in PostedMessages, which Run and Settle drain in order into the processor, while datagrams
 * relayed by the sender land in Workstation for Relayed to read. Start must succeed before any
 * other method is used.
 */
#include "eventrig.h"

#include "owedchangegiver.h"
#include "pbxchannelbase.h"
#include "pbxstartupreads.h"
#include "socketaddress.h"
#include "waitfor.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <tuple>

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
// Capacity passed for both queues each time the link is opened.
constexpr std::size_t kQueueSize = 512;
// Command sent to m_simulvex by Settle and Relayed; the frame it produces is matched against the
// byte markers in those methods and ends their draining.
const QString kMarker = QStringLiteral("event 13 0039");

}  // namespace

// Wakes any Take that is waiting for enough messages to arrive.
void PostedMessages::Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)
{
    std::lock_guard lock(m_mutex);
    m_messages.push_back({message, wParam, lParam});
    m_changed.notify_all();
}

// Waits up to the given seconds for count messages, then removes and returns at most count of them
// from the front, in arrival order. On timeout it returns fewer, possibly none, which the callers
// treat as the end or as a failure.
std::vector<PostedMessages::Message> PostedMessages::Take(std::size_t count, int seconds)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_messages.size() >= count; });
    const std::size_t taken = std::min(count, m_messages.size());
    std::vector<Message> result(m_messages.begin(), m_messages.begin() + static_cast<std::ptrdiff_t>(taken));
    m_messages.erase(m_messages.begin(), m_messages.begin() + static_cast<std::ptrdiff_t>(taken));
    return result;
}

std::size_t PostedMessages::Waiting()
{
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

Workstation::Workstation() : m_listener(this, kMessage, false) {}

// Binds to port 0 on loopback so that the system picks a free port, which the sender later
// receives through Port().
bool Workstation::Start() { return m_listener.StartOn(MakeSocketAddress(kLoopback, 0)); }

// The listener passes the slot of each received datagram in wParam; the bytes are copied out of
// the slot before the lock is taken and then queued for Take.
void Workstation::Post(std::uint32_t, std::uint64_t slot, std::int64_t)
{
    Bytes bytes = m_listener.CopySlot(static_cast<int>(slot));
    std::lock_guard lock(m_mutex);
    m_datagrams.push_back(std::move(bytes));
    m_changed.notify_all();
}

// Follows the same waiting and partial-result rule as PostedMessages::Take, applied to the
// received datagrams.
std::vector<Bytes> Workstation::Take(std::size_t count, int seconds)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_datagrams.size() >= count; });
    const std::size_t taken = std::min(count, m_datagrams.size());
    std::vector<Bytes> result(m_datagrams.begin(), m_datagrams.begin() + static_cast<std::ptrdiff_t>(taken));
    m_datagrams.erase(m_datagrams.begin(), m_datagrams.begin() + static_cast<std::ptrdiff_t>(taken));
    return result;
}

// The server's link lookup only knows kPbx and gives nullptr for any other PBX number; m_link
// stays empty until Start sets it.
EventRig::EventRig(std::unique_ptr<CSqlDatabase> database, bool lan)
    : m_database(std::move(database)),
      m_lan(lan),
      m_server(kMaxPbxLinks, [this](int pbx) { return pbx == kPbx ? m_link : nullptr; })
{
}

// The sender is unhooked from the server and the relay before it stops, so neither calls it while
// it shuts down; the server stops before the link closes.
EventRig::~EventRig()
{
    m_server.SetEventSender(nullptr);
    m_relay->SetSender(nullptr);
    if (m_sender)
        m_sender->Stop();
    m_server.Stop();
    if (m_link)
        m_link->Close();
}

bool EventRig::Start()
{
    // m_error holds the reason for every false return from Start.
    if (!m_suite.IsValid() || !m_simulvex.Start(m_suite)) {
        m_error = QStringLiteral("Simulvex: ") + m_simulvex.Error();
        return false;
    }
    PbxLinkSettings settings;
    settings.lan = LanChannelSettings{0, m_simulvex.LanPort(), "127.0.0.1"};
    // Each frame from the link goes to the relay tagged with kPbx; the relay forwards it to the
    // sender once SetSender is called below.
    settings.onFrame = [relay = m_relay](std::span<const std::uint8_t> frame) { relay->OnFrame(kPbx, frame); };
    m_link = std::make_shared<CPbxLink>(settings);
    // LAN mode opens the "ETH0" resource with the LAN settings above; otherwise the serial
    // resource of m_simulvex is named in the \\.\COMn form.
    const QString resource = m_lan ? QStringLiteral("ETH0")
                                   : QStringLiteral("\\\\.\\COM%1").arg(SimulvexProcess::kSerialResource);
    if (m_link->Open(resource, &m_linkMessages, CPbxChannelBase::DefaultMessage(), kPbx, kQueueSize, kQueueSize) !=
        kNoError) {
        m_error = QStringLiteral("the link to %1 did not open").arg(resource);
        return false;
    }
    m_link->Setup(9600, 8, 0, 0);
    if (!m_server.StartOn(MakeSocketAddress(kLoopback, 0)) || !m_workstation.Start()) {
        m_error = QStringLiteral("the request server or the workstation did not start");
        return false;
    }
    // The sender needs the workstation's port, so it can only be created after Workstation::Start
    // has bound it.
    m_sender = std::make_unique<CEventSender>(&m_server.Clients(), m_workstation.Port());
    m_sender->Start();
    m_server.SetEventSender(m_sender.get());
    m_relay->SetSender(m_sender.get());
    m_client = std::make_unique<CEngineClient>("127.0.0.1", m_server.Port());
    // The ping confirms that the client reaches the request server before the start-up reads
    // depend on it.
    if (m_client->PingServer() != kNoError) {
        m_error = QStringLiteral("the ping failed");
        return false;
    }
    // Fills m_bound, which the processor receives below as boundRecords.
    const int read = ReadPbxAtStartup(*m_client, *m_database, kPbx, &m_bound);
    if (read != kNoError) {
        m_error = QStringLiteral("start-up reads: %1").arg(read);
        return false;
    }

    // The services are lambdas over rig members, so a test can change now, moment, pendingStore,
    // iconShown or onPbxEvent between runs and the processor sees the new values on its next call.
    PbxEventProcessor::Services services;
    services.link = [this](int pbx) { return pbx == kPbx ? m_link : nullptr; };
    services.database = m_database.get();
    services.engineClient = [this] { return m_client.get(); };
    services.eventSender = [this] { return m_sender.get(); };
    services.boundRecords = &m_bound;
    services.boundPbx = [] { return kPbx; };
    services.boundExtension = [] { return kBoundExtension; };
    services.callStates = &m_callStates;
    services.clock = [this] { return now; };
    // An invalid moment falls back to now converted to a date-time.
    services.momentClock = [this] { return moment.isValid() ? moment : now.ToDateTime(); };
    services.report = [this](const QString& line) { reports << line; };
    services.pendingStore = [this] { return pendingStore; };
    // Only notifications carrying the PBX-event parameter are recorded in m_notifications, but
    // every notification is passed on to onPbxEvent when that is set.
    services.notifications.onPbxEvent = [this](std::uint64_t wParam, std::int64_t lParam) {
        if (lParam == ConsoleNotifications::kPbxEventParameter)
            m_notifications.push_back(wParam);
        if (onPbxEvent)
            onPbxEvent(wParam, lParam);
    };
    services.notifications.mainFrame = &m_frame;
    services.notifications.iconShown = [this] { return iconShown; };
    m_processor = std::make_unique<PbxEventProcessor>(std::move(services));
    return true;
}

// Returns the number of events the command produced and the processor received, or -1 when the
// reply does not start with OK or fewer messages than announced arrive in time. A reply of "OK 3
// events" waits for three link messages, while an OK reply without a count processes none and
// returns 0.
int EventRig::Run(const QString& command)
{
    const QString reply = m_simulvex.Command(command);
    static const QRegularExpression kEvents(QStringLiteral("^OK (\\d+) events"));
    const QRegularExpressionMatch match = kEvents.match(reply);
    if (!reply.startsWith(QLatin1String("OK")))
        return -1;
    const int count = match.hasMatch() ? match.captured(1).toInt() : 0;
    const auto messages = m_linkMessages.Take(static_cast<std::size_t>(count));
    for (const PostedMessages::Message& message : messages)
        m_processor->StorePbxEvent(message.wParam, message.lParam);
    return static_cast<int>(messages.size()) == count ? count : -1;
}

// Reopens over the serial resource whatever m_lan is, then runs the start-up reads again with
// stopRequested able to cut them short. Owed changes are given only when the reads succeed; the
// result is either the open error or the read result.
int EventRig::ReopenLink(const std::function<bool()>& stopRequested,
                         const std::function<void(int, OwedChangeKind, bool)>& owedChange)
{
    m_link->Close();
    const int opened = m_link->Open(QStringLiteral("\\\\.\\COM%1").arg(SimulvexProcess::kSerialResource), &m_linkMessages,
                                    CPbxChannelBase::DefaultMessage(), kPbx, kQueueSize, kQueueSize);
    if (opened != kNoError)
        return opened;
    m_link->Setup(9600, 8, 0, 0);
    const int read = ReadPbxAtStartup(*m_client, *m_database, kPbx, &m_bound, {}, stopRequested);
    if (read == kNoError)
        GiveOwed(owedChange);
    return read;
}

// Returns at once when nothing is owed; otherwise it runs an OwedChangeGiver until every change
// has been given or told, and then reports each told change to owedChange.
void EventRig::GiveOwed(const std::function<void(int, OwedChangeKind, bool)>& owedChange)
{
    std::size_t owedAtStart = 0;
    const auto nothingOwed = [this, &owedAtStart] {
        std::vector<CSqlDatabase::OwedChange> owed;
        const bool read = m_database->ReadOwedChanges(kPbx, owed) == kNoError;
        // A missed wake-up is kept for the desks to see, not given.
        std::erase_if(owed, [](const CSqlDatabase::OwedChange& change) {
            return change.kind == CSqlDatabase::OwedKind::kMissedWakeUp;
        });
        // owedAtStart keeps the largest count seen, so the wait still needs at least that many
        // told entries while the list in the database shrinks.
        owedAtStart = std::max(owedAtStart, owed.size());
        // A failed read counts as something still owed.
        return read && owed.empty();
    };
    if (nothingOwed())
        return;
    std::mutex mutex;
    std::vector<std::tuple<int, OwedChangeKind, bool>> told;
    OwedChangeGiver::Services services;
    services.catalog = {m_database->Parameters(), m_database->ServerName()};
    services.enginePort = m_server.Port();
    services.lookInterval = std::chrono::milliseconds(50);
    // Appends to told under the mutex, because the wait below reads told under the same lock.
    services.told = [&](int, const QString&, int extension, OwedChangeKind kind, bool taken) {
        std::lock_guard lock(mutex);
        told.emplace_back(extension, kind, taken);
    };
    OwedChangeGiver giver(std::move(services));
    giver.Start();
    giver.SetLinked(kPbx, true);
    // Until each change was given, or told not taken.
    WaitFor(
        [&] {
            if (nothingOwed())
                return true;
            std::lock_guard lock(mutex);
            return told.size() >= owedAtStart;
        },
        kOwedWaitMs);
    giver.Stop();
    if (owedChange)
        for (const auto& [extension, kind, taken] : told)
            owedChange(extension, kind, taken);
}

bool EventRig::RestartSimulvex() { return m_simulvex.Start(m_suite); }

// Drains link messages into the processor until the marker frame shows up or no message arrives in
// time, so every earlier event has been processed before the test goes on. Each frame is read from
// its slot before its message is handed to the processor.
void EventRig::Settle()
{
    if (!m_simulvex.Command(kMarker).startsWith(QLatin1String("OK")))
        return;
    const Bytes marker{0x16, 0x16, 0x0D, 0x02, 0x00, 0x39};
    for (;;) {
        const auto messages = m_linkMessages.Take(1);
        if (messages.empty())
            return;
        // The low 16 bits of wParam carry the frame slot.
        const int slot = static_cast<int>(messages.front().wParam & 0xFFFF);
        const std::uint8_t* bytes = m_link->GetFrameSlot(slot);
        const Bytes frame = bytes ? Bytes(bytes, bytes + m_link->GetFrameLength(slot)) : Bytes();
        m_processor->StorePbxEvent(messages.front().wParam, messages.front().lParam);
        if (frame == marker)
            return;
    }
}

// Sends the marker through Run, then collects relayed datagrams until the marker's own datagram,
// which is prefixed with the PBX number, or a timeout; the marker itself is left out of the
// result.
std::vector<Bytes> EventRig::Relayed()
{
    Run(kMarker);
    std::vector<Bytes> datagrams;
    const Bytes marker{kPbx, 0x16, 0x16, 0x0D, 0x02, 0x00, 0x39};
    for (;;) {
        const std::vector<Bytes> next = m_workstation.Take(1);
        if (next.empty() || next.front() == marker)
            return datagrams;
        datagrams.push_back(next.front());
    }
}

// Returns the "Value" column of each row as text, or a single "query failed:" line carrying the
// database error, so tests can compare lists directly; reading stops early if MoveNext fails.
QStringList EventRig::Rows(const QString& sql, const QVariantList& values)
{
    QStringList rows;
    if (m_database->OpenRecordset(sql, values) != kNoError)
        return {QStringLiteral("query failed: ") + m_database->LastError()};
    while (!m_database->IsEof()) {
        QString text;
        double number = 0;
        m_database->GetFieldValue(QStringLiteral("Value"), text, number);
        rows << text;
        if (m_database->MoveNext() != kNoError)
            break;
    }
    m_database->CloseRecordset();
    return rows;
}

// Uppercase hex without separators, so the bytes 0x0D and 0x02 become "0D02".
QString Hex(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
        .toHex()
        .toUpper();
}
