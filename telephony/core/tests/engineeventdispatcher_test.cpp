// The engine-event dispatcher on SQLite and PostgreSQL: a PBX of 4 extensions, 2 lines, 2 entry phones and
// 2 relays (identifier 3, first in the engine's list) with a second PBX of 3, 2, 1 and 1 behind it
// (identifier 5, second); the own extension is 1. Datagrams name their PBX by its index in the engine's
// list, as the engine relays them. Each event code changes the tables it names and asks for the redraws it names; datagrams of
// other PBXs, short payloads and objects outside the tables change nothing.
#include "consoleredrawtarget.h"
#include "consoletestpbx.h"
#include "dbtest.h"
#include "engineeventdispatcher.h"
#include "joinbytes.h"
#include "language.h"
#include "mainsettings.h"
#include "owedchanges.h"
#include "pbxdisplaynames.h"
#include "pbxstateloader.h"
#include "udpeventlistener.h"

#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Identifiers of the two PBXs in the engine configuration; datagrams carry the list positions
// below instead, while the message calls take these identifiers.
constexpr int kFirstPbx = 3;
constexpr int kSecondPbx = 5;
constexpr int kFirstIndex = 0;   // the first PBX's position in the engine's list
constexpr int kSecondIndex = 1;
constexpr int kOwnExtension = 1;
constexpr int kFirstExtensions = 4;
constexpr int kFirstLines = 2;
constexpr int kFirstEntryPhones = 2;

using Bytes = std::vector<std::uint8_t>;

// Collects what the dispatcher asks of the console windows: each redraw request is kept in arrival
// order so tests can compare the whole sequence, and the three refresh kinds are only counted.
class RecordingTarget : public ConsoleRedrawTarget {
public:
    void RedrawObject(PbxObjectType kind, int index) override { redraws.emplace_back(kind, index); }
    void RefreshOwnExtension() override { ++ownRefreshes; }
    void RefreshPopup() override { ++popupRefreshes; }
    void RefreshOwedChanges() override { ++owedRefreshes; }

    // Looks for the pair anywhere in the list, ignoring order and repeats.
    bool Redrawn(PbxObjectType kind, int index) const
    {
        return std::find(redraws.begin(), redraws.end(), std::make_pair(kind, index)) != redraws.end();
    }
    // True only when no request of any of the four kinds arrived.
    bool Untouched() const { return redraws.empty() && ownRefreshes == 0 && popupRefreshes == 0 && owedRefreshes == 0; }

    std::vector<std::pair<PbxObjectType, int>> redraws;
    int ownRefreshes = 0;
    int popupRefreshes = 0;
    int owedRefreshes = 0;
};

// Every byte of the tables the dispatcher writes, to see that an event changed nothing.
QByteArray Snapshot(const OperatorConsoleState& state)
{
    QByteArray bytes;
    // Chooses at compile time how to serialize a table's entries: entries with a bytes member
    // append that array, fixed records with size() append their data, and single-byte values
    // append themselves as one char.
    const auto add = [&bytes](const auto& table) {
        for (const auto& entry : table) {
            if constexpr (requires { entry.bytes; })
                bytes.append(reinterpret_cast<const char*>(entry.bytes.data()), qsizetype(entry.bytes.size()));
            else if constexpr (requires { entry.size(); })
                bytes.append(reinterpret_cast<const char*>(entry.data()), qsizetype(entry.size()));
            else
                bytes.append(static_cast<char>(entry));
        }
    };
    // The order is fixed and a snapshot is only compared with another snapshot of the same state,
    // so any layout works as long as both calls use it.
    const PbxStateTables& t = state.tables;
    add(t.extensionStatus), add(t.extensionWakeUp), add(t.extensionProgramming), add(t.extensionAlarm);
    add(t.extensionUnread), add(t.extensionCallDirection), add(t.lineStatus), add(t.lineProgramming);
    add(t.entryPhoneStatus), add(t.entryPhoneProgramming), add(t.entryPhoneCallDirection), add(t.relayStatus);
    add(t.relayProgramming);
    // Scalar state the dispatcher also writes: the last number as Latin-1 and the two counters as
    // one char each.
    bytes += state.lastNumber.toLatin1() + char(state.missedCalls) + char(state.unreadMessages);
    return bytes;
}

// Builds the five-byte header: list index, two 0x16 bytes, event code and payload length, then the
// payload; Datagram(0, 65, {1, 0, 7}) gives {0, 0x16, 0x16, 65, 3, 1, 0, 7}.
Bytes Datagram(int pbx, int code, const Bytes& payload)
{
    const std::uint8_t head[] = {static_cast<std::uint8_t>(pbx), 0x16, 0x16, static_cast<std::uint8_t>(code),
                                 static_cast<std::uint8_t>(payload.size())};
    return JoinBytes({head, payload});
}

// Appends the text's bytes after the head with no terminator: WithText({0}, "234") is {0, '2',
// '3', '4'}.
Bytes WithText(Bytes head, const QByteArray& text)
{
    head.insert(head.end(), text.begin(), text.end());
    return head;
}

class EngineEventDispatch : public DbTest {
protected:
    void SetUp() override
    {
        // DbTest decides whether this backend is available; a skipped run returns before touching
        // any database.
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // WritePbx below addresses the two PBXs by list position, 0 and 1, not by these
        // identifiers.
        m_database = StartEngineDatabaseWithPbx(kFirstPbx, QStringLiteral("PBXA"));
        ASSERT_EQ(m_database->InsertEngineConfiguration(kSecondPbx, QStringLiteral("PBXB"), 1), kNoError);
        ASSERT_EQ(m_database->ConnectAndCreateSchema(kServer), kNoError);
        ASSERT_EQ(m_database->PrepareOperatorConsoleTables(), kNoError);
        WritePbx(*m_database, 0, kFirstExtensions, kFirstLines, kFirstEntryPhones, 2);
        WritePbx(*m_database, 1, 3, 2, 1, 1);
        // The load must attach the second PBX, otherwise every test of the combined numbering
        // would only see the first PBX's tables.
        ASSERT_EQ(LoadPbxState(*m_database, m_state, kFirstPbx, kOwnExtension, kSecondPbx), kNoError);
        ASSERT_TRUE(m_state.hasSecondPbx);
        // Every object starts ready and linked to nothing.
        for (auto& entry : m_state.tables.extensionStatus)
            entry.bytes[ExtensionEntry::kStateOffset] = kStateReady, entry.bytes[ExtensionEntry::kLinkTypeOffset] = 0;
        m_dispatcher = std::make_unique<EngineEventDispatcher>(m_state, *m_database, m_settings, m_target);
        // A fixed clock, so alarm times and the missed-call reference can be compared with
        // OleDate(2026, 12, 10, 9, 30).
        m_dispatcher->SetClock([] { return OleDate(2026, 12, 10, 9, 30); });
    }

    void Send(int pbx, int code, const Bytes& payload) { m_dispatcher->Dispatch(Datagram(pbx, code, payload)); }
    // Defaults to the first PBX's list index, not to its identifier kFirstPbx.
    void Send(int code, const Bytes& payload) { Send(kFirstIndex, code, payload); }
    // These index the combined tables, so indexes at or past the first PBX's counts reach the
    // second PBX's objects.
    ExtensionEntry& Extension(int i) { return m_state.tables.extensionStatus[std::size_t(i)]; }
    LineEntry& Line(int i) { return m_state.tables.lineStatus[std::size_t(i)]; }
    EntryPhoneEntry& EntryPhone(int i) { return m_state.tables.entryPhoneStatus[std::size_t(i)]; }

    std::unique_ptr<CSqlDatabase> m_database;
    OperatorConsoleState m_state;
    MainSettings m_settings;
    RecordingTarget m_target;
    // The dispatcher is given the state, database, settings and target; declared last, it is
    // destroyed before all of them.
    std::unique_ptr<EngineEventDispatcher> m_dispatcher;
};

TEST_P(EngineEventDispatch, DatagramsThatChangeNothing)
{
    // Taken after SetUp made every extension ready, so those bytes are part of the baseline.
    const QByteArray before = Snapshot(m_state);
    const std::vector<Bytes> ignored{
        Datagram(255, 65, {1, 0, 7}),                // the engine itself
        Datagram(9, 65, {1, 0, 7}),                  // no PBX of this console
        Datagram(kFirstPbx, 65, {1, 0, 7}),          // identifiers are no indexes of the engine's list
        Datagram(kSecondPbx, 65, {1, 0, 7}),
        Datagram(kFirstIndex, 99, {1, 0, 7}),        // no event code
        {kFirstIndex, 0x16, 0x16},                   // no header
        {},
        Datagram(kFirstIndex, 13, {}),               // short payloads
        Datagram(kFirstIndex, 35, Bytes(49, 1)),
        Datagram(kFirstIndex, 35, {2, 0, 1, 2, 3}),
        Datagram(kFirstIndex, 39, {0, 1, 2, 3}),
        Datagram(kFirstIndex, 51, {0, 1, 0}),
        Datagram(kFirstIndex, 60, {1, 0, 2}),
        Datagram(kFirstIndex, 65, {1, 0}),
        Datagram(kFirstIndex, 68, {1}),
        Datagram(kFirstIndex, 70, {}),
        Datagram(kFirstIndex, 71, {1, 0}),
        Datagram(kFirstIndex, 65, {1, kFirstExtensions, 7}),  // objects outside the first PBX
        Datagram(kFirstIndex, 65, {2, kFirstLines, 7}),
        Datagram(kFirstIndex, 39, {kFirstExtensions, 1, 6, 0, 0}),
        Datagram(kFirstIndex, 51, {0, 1, 2, kFirstLines}), // a linked index outside its table
        Datagram(kFirstIndex, 51, {0, 1, 3, kFirstEntryPhones}),
        Datagram(kFirstIndex, 51, {0, 1, 1, kFirstExtensions}),
        Datagram(kFirstIndex, 60, {1, 0, 2, kFirstLines}),
        Datagram(kSecondIndex, 65, {1, 3, 7}),             // outside the second PBX
        Datagram(kSecondIndex, 71, {1, 0, 4}),             // alarms of the second PBX are not kept
        Datagram(kFirstIndex, 160, {0, 1, 2, kFirstPbx}),  // 9 and 11 bytes
        Datagram(kFirstIndex, 160, {1, 0, kOwnExtension, kFirstPbx, kFirstPbx, 0}),
    };
    // Every datagram is dispatched before the single check, so a failure shows that some datagram
    // of the list changed state without naming which.
    for (const Bytes& datagram : ignored)
        m_dispatcher->Dispatch(datagram);
    EXPECT_EQ(Snapshot(m_state), before);
    EXPECT_TRUE(m_target.Untouched());
}

TEST_P(EngineEventDispatch, DialledDigitsStopAtFortyNineCharacters)
{
    // 48 digits leave room for one: of "234" only '2' is kept, giving 49.
    Extension(0).SetDigits(QByteArray(48, '1'));
    Send(13, WithText({0}, "234"));
    EXPECT_EQ(Extension(0).Digits(), QByteArray(48, '1') + "2");
    // A full extension takes nothing more; its size stays 49.
    Send(13, WithText({0}, "5"));
    EXPECT_EQ(Extension(0).Digits().size(), 49);
    EXPECT_TRUE(m_target.Redrawn(kObjectExtension, 0));
    // Both code-13 datagrams are expected to refresh the own extension although they name
    // extension 0.
    EXPECT_EQ(m_target.ownRefreshes, 2);

    // A datagram of a whole slot: its text ends with the slot, nothing is read beyond it.
    Bytes full(CUdpEventListener::kSlotSize, '7');
    Extension(2).SetDigits({});
    // Byte 4 holds the payload length, the slot size less the five header bytes, and byte 5 names
    // extension 2; every later byte is '7'.
    full[0] = kFirstIndex, full[1] = full[2] = 0x16, full[3] = 13, full[4] = std::uint8_t(full.size() - 5), full[5] = 2;
    m_dispatcher->Dispatch(full);
    // Of the slot's text only 49 characters are kept, as with a short datagram.
    EXPECT_EQ(Extension(2).Digits(), QByteArray(49, '7'));
}

TEST_P(EngineEventDispatch, ProgrammingAndWakeUpRecords)
{
    // A 50-byte payload counting 1, 2, 3 and on; its first two bytes then become kind 1 and index
    // 3, and the whole payload, those two included, must land as extension 3's programming.
    Bytes extension(50);
    for (std::size_t i = 0; i < extension.size(); ++i)
        extension[i] = std::uint8_t(i + 1);
    extension[0] = 1, extension[1] = 3;
    Send(35, extension);
    EXPECT_TRUE(std::equal(extension.begin(), extension.end(), m_state.tables.extensionProgramming[3].begin()));
    Send(35, {2, 1, 7, 7, 7, 7, 7, 1, 7, 7, 7, 9});
    EXPECT_EQ(m_state.tables.lineProgramming[1][11], 9);
    // Payloads of kind and index alone; the entry phone shows up only in the redraw list below,
    // and relay 0 not at all.
    Send(35, {3, 1});
    Send(35, {4, 0});
    // Code 39 stores its whole payload as the wake-up of the extension named by its first byte,
    // here extension 2.
    Send(39, {2, 1, 6, 45, 10});
    EXPECT_EQ(m_state.tables.extensionWakeUp[2], (PbxStateTables::WakeUp{2, 1, 6, 45, 10}));
    // The whole list is compared in order, so any extra, missing or reordered redraw fails.
    EXPECT_EQ(m_target.redraws, (std::vector<std::pair<PbxObjectType, int>>{
                                    {kObjectExtension, 3}, {kObjectLine, 1}, {kObjectEntryPhone, 1}, {kObjectExtension, 2}}));
}

TEST_P(EngineEventDispatch, RingingAndConnection)
{
    // Code 51 payload: extension, ring type, peer kind and peer index; peer kind 0 here means no
    // peer.
    Send(51, {0, 4, 0, 0});  // no peer: a wake-up call
    EXPECT_EQ(Extension(0).State(), kStateIncomingCall);
    EXPECT_EQ(Extension(0).RingType(), 4);
    Send(51, {1, 1, 2, 1});  // a line with no caller data
    EXPECT_EQ(Line(1).CallerNumber(), "**NOCID**");
    EXPECT_EQ(Extension(1).LinkType(), 2);
    // Peer kind 3 is an entry phone, which goes to dialling and links back to extension 2.
    Send(51, {2, 1, 3, 1});
    EXPECT_EQ(EntryPhone(1).State(), kStateDialling);
    EXPECT_EQ(EntryPhone(1).LinkType(), kObjectExtension);
    EXPECT_EQ(EntryPhone(1).LinkIndex(), 2);
    // Ringing alone asks for no popup refresh.
    EXPECT_EQ(m_target.popupRefreshes, 0);

    // Extension 3 (dialled "0612") calls out on line 0, which has no caller data yet.
    Extension(3).SetDigits("0612");
    Send(60, {1, 3, 2, 0});
    EXPECT_EQ(Extension(3).State(), kStateConnected);
    EXPECT_EQ(Extension(3).LinkType(), kObjectLine);
    EXPECT_EQ(m_state.tables.extensionCallDirection[3], 2);
    EXPECT_EQ(Line(0).State(), kStateConnected);
    EXPECT_EQ(Line(0).LinkIndex(), 3);
    // The line takes the extension's dialled digits as its caller name.
    EXPECT_EQ(Line(0).CallerName(), "0612");
    // Two extensions: the first side 2, the second side 1; the own extension is refreshed.
    Send(60, {1, 0, 1, kOwnExtension});
    EXPECT_EQ(m_state.tables.extensionCallDirection[0], 2);
    EXPECT_EQ(m_state.tables.extensionCallDirection[kOwnExtension], 1);
    EXPECT_EQ(Extension(kOwnExtension).LinkIndex(), 0);
    EXPECT_EQ(m_target.popupRefreshes, 2);
    EXPECT_EQ(m_target.ownRefreshes, 2);  // the wake-up call's 51 and the own side of the second 60
}

TEST_P(EngineEventDispatch, StateChanges)
{
    // The own extension back to ready keeps its number and releases the entry phone it was ringing.
    Extension(kOwnExtension).SetDigits("0612");
    // The own extension first rings with entry phone 1, so its return to ready has an entry phone
    // to release.
    Send(51, {kOwnExtension, 1, 3, 1});
    Send(65, {1, kOwnExtension, kStateReady});
    EXPECT_EQ(m_state.lastNumber, "0612");
    EXPECT_EQ(EntryPhone(1).State(), kStateReady);
    QByteArray record;
    // The release is also written to the database: position 0 is the first PBX, and the test reads
    // the state from byte 2 of the stored record.
    ASSERT_EQ(m_database->ReadEntryPhoneStatus(0, 1, record), kNoError);
    EXPECT_EQ(record[2], char(kStateReady));
    EXPECT_TRUE(m_target.Redrawn(kObjectEntryPhone, 1));

    Extension(2).SetDigits("55");
    // After an outside call and then dialling, the digits are empty and the state is dialling.
    Send(65, {1, 2, kStateExternalCall});
    Send(65, {1, 2, kStateDialling});
    EXPECT_EQ(Extension(2).Digits(), "");
    EXPECT_EQ(Extension(2).State(), kStateDialling);

    Line(1).bytes[LineEntry::kLinkTypeOffset] = kObjectExtension;
    Send(65, {2, 1, kStateConnected});
    EXPECT_EQ(Line(1).LinkType(), 255);
    EXPECT_EQ(Line(1).State(), kStateConnected);
    // Entry phone 0 takes state 13 as sent, and relay 1's status is the single byte sent.
    Send(65, {3, 0, 13});
    EXPECT_EQ(EntryPhone(0).State(), 13);
    Send(65, {4, 1, 1});
    EXPECT_EQ(m_state.tables.relayStatus[1], 1);
    EXPECT_TRUE(m_target.Redrawn(kObjectRelay, 1));
    EXPECT_EQ(m_target.popupRefreshes, 6);  // every 65
}

TEST_P(EngineEventDispatch, ProgrammingStoredIsReadAgain)
{
    ASSERT_EQ(m_database->SaveDerivedProgrammation(0, Record(50, {{0, 1}, {1, 2}, {2, 9}})), kNoError);
    ASSERT_EQ(m_database->SaveLineProgrammation(0, Record(12, {{0, 2}, {1, 1}, {5, 1}})), kNoError);
    ASSERT_EQ(m_database->SaveRelayProgrammation(1, Record(3, {{0, 4}, {1, 0}, {2, 0}})), kNoError);
    ASSERT_EQ(m_database->SaveSystemConfiguration(0, Record(26, {{0, 1}})), kNoError);
    Send(68, {1, 255});
    // Index 255 rereads every extension of the PBX: extension 2's stored byte reaches the table
    // and all four extensions are redrawn.
    EXPECT_EQ(m_state.tables.extensionProgramming[2][2], 9);
    EXPECT_EQ(m_target.redraws.size(), std::size_t(kFirstExtensions));
    Send(68, {2, 1});
    EXPECT_EQ(m_state.tables.lineProgramming[1][5], 1);
    // Kind 0 rereads the system configuration.
    Send(68, {0, 0});
    EXPECT_EQ(m_state.firstConfiguration.bytes[0], 1);
    // The second PBX's relay, read with its own PBX and stored behind the first PBX's two.
    Send(kSecondIndex, 68, {4, 0});
    EXPECT_EQ(m_state.tables.relayProgramming[2][2], 0);
    EXPECT_TRUE(m_target.Redrawn(kObjectRelay, 2));
}

TEST_P(EngineEventDispatch, CallerIdAndAlarms)
{
    // Code 70 payload: line index, then the caller number text.
    Send(70, WithText({1}, "0612345"));
    EXPECT_EQ(Line(1).CallerNumber(), "0612345");
    // A 50-character number is refused, and the line keeps the one it had.
    Send(70, WithText({1}, QByteArray(50, '9')));
    EXPECT_EQ(Line(1).CallerNumber(), "0612345");

    // Code 71 payload: kind 1, extension index and alarm kind; the alarm becomes pending, timed by
    // the fixed clock.
    Send(71, {1, 2, 4});
    const AlarmEntry& alarm = m_state.tables.extensionAlarm[2];
    EXPECT_EQ(alarm.PendingFlag(), 1);
    EXPECT_EQ(alarm.Kind(), 4);
    EXPECT_EQ(OleDate(alarm.Time()).ToSeconds(), OleDate(2026, 12, 10, 9, 30).ToSeconds());
    // Alarm kind 255 clears the pending flag.
    Send(71, {1, 2, 255});
    EXPECT_EQ(alarm.PendingFlag(), 0);
    const int popups = m_target.popupRefreshes;

    // Once this setting is turned off, the alarm on extension 3 is not kept and no popup refresh
    // is asked for.
    m_settings.SetAlarmEnabled(3, 0);
    Send(71, {1, 3, 4});
    EXPECT_FALSE(m_state.tables.extensionAlarm[3].Pending());
    EXPECT_EQ(m_target.popupRefreshes, popups);
}

TEST_P(EngineEventDispatch, MessageNotifications)
{
    // This station wrote to extension 2 and to the second PBX's extension 0.
    ASSERT_EQ(m_database->InsertMessage(kFirstPbx, kFirstPbx, kOwnExtension, 2, QStringLiteral("a")), kNoError);
    ASSERT_EQ(m_database->InsertMessage(kFirstPbx, kSecondPbx, kOwnExtension, 0, QStringLiteral("b")), kNoError);
    // Code 160 with five payload bytes; after the two notifications extension 2 and the second
    // PBX's extension 0, at combined index kFirstExtensions, each count the one message stored for
    // it.
    Send(160, {0, kOwnExtension, 2, kFirstPbx, kFirstPbx});
    Send(160, {0, kOwnExtension, 0, kFirstPbx, kSecondPbx});
    EXPECT_EQ(m_state.tables.extensionUnread[2], 1);
    EXPECT_EQ(m_state.tables.extensionUnread[kFirstExtensions], 1);
    EXPECT_TRUE(m_target.Redrawn(kObjectExtension, kFirstExtensions));
    // Messages between other stations ask for no popup refresh.
    EXPECT_EQ(m_target.popupRefreshes, 0);

    // A message to this station, announced through the second PBX's engine too.
    ASSERT_EQ(m_database->InsertMessage(kFirstPbx, kFirstPbx, 0, kOwnExtension, QStringLiteral("c")), kNoError);
    // Sent with the second PBX's list index, yet the message is stored for the own station of the
    // first PBX, so unreadMessages is set and the popup refreshed once.
    Send(kSecondIndex, 160, {0, 0, kOwnExtension, kFirstPbx, kFirstPbx});
    EXPECT_TRUE(m_state.unreadMessages);
    EXPECT_EQ(m_target.popupRefreshes, 1);

    // Read at extension 2: its count drops.
    ASSERT_EQ(m_database->MarkMessagesRead(2, kFirstPbx), kNoError);
    // After the message is marked read, this notification's count brings extension 2 back to 0.
    Send(160, {1, 255, 2, 0, kFirstPbx});
    EXPECT_EQ(m_state.tables.extensionUnread[2], 0);
}

TEST_P(EngineEventDispatch, SecondPbxLandsBehindTheFirst)
{
    // Second-PBX datagrams are shifted by the first PBX's counts: its extension 1 is combined
    // extension 5, while the first PBX's extension 1 stays ready.
    Send(kSecondIndex, 65, {1, 1, kStateIncomingCall});
    EXPECT_EQ(Extension(kFirstExtensions + 1).State(), kStateIncomingCall);
    EXPECT_EQ(Extension(1).State(), kStateReady);
    Send(kSecondIndex, 65, {2, 0, kStateConnected});
    EXPECT_EQ(Line(kFirstLines).State(), kStateConnected);
    // Its extension 1 links to its entry phone 0, which is combined entry phone 2.
    Send(kSecondIndex, 60, {1, kOwnExtension, 3, 0});
    EXPECT_EQ(Extension(kFirstExtensions + kOwnExtension).LinkType(), kObjectEntryPhone);
    EXPECT_EQ(EntryPhone(kFirstEntryPhones).State(), kStateConnected);
    // The second PBX's extension 1 is not the own extension, which is the first PBX's extension 1,
    // so no own or popup refresh follows.
    Send(kSecondIndex, 13, WithText({kOwnExtension}, "12"));
    EXPECT_EQ(Extension(kFirstExtensions + kOwnExtension).Digits(), "12");
    EXPECT_EQ(Extension(kOwnExtension).Digits(), "");
    EXPECT_EQ(m_target.ownRefreshes, 0);
    EXPECT_EQ(m_target.popupRefreshes, 0);
    EXPECT_TRUE(m_target.Redrawn(kObjectExtension, kFirstExtensions + 1));
}

TEST_P(EngineEventDispatch, PopupRequestsDataSide)
{
    QTemporaryDir folder;
    // The settings file goes to a temporary folder, removed when the test ends.
    m_dispatcher->SetSettingsFolder(folder.path());
    const OleDate reference(2026, 12, 10, 8, 0);
    m_settings.SetMissedCallReference(reference);
    m_state.missedCalls = 3;
    // Acknowledging returns the reference in force before it and zeroes the missed-call count.
    EXPECT_EQ(m_dispatcher->AcknowledgeMissedCalls().ToSeconds(), reference.ToSeconds());
    EXPECT_EQ(m_state.missedCalls, 0);
    // No missed call in the log: the reference becomes now, and the file holds it.
    EXPECT_EQ(m_settings.MissedCallReference().ToSeconds(), OleDate(2026, 12, 10, 9, 30).ToSeconds());
    EXPECT_TRUE(QFile::exists(folder.filePath(MainSettings::kFileName)));

    // Without an engine the relays fail, after the database's part is done.
    ASSERT_EQ(m_database->InsertMessage(kFirstPbx, kFirstPbx, 0, kOwnExtension, QStringLiteral("c")), kNoError);
    // The messages are marked read in the database before the missing engine client fails the
    // call, so no unread message remains.
    EXPECT_EQ(m_dispatcher->AcknowledgeMessages(), kNoEngineClient);
    bool waiting = true;
    // waiting starts true so the check shows the call wrote it.
    ASSERT_EQ(m_database->HasUnreadMessages(kFirstPbx, kOwnExtension, waiting), kNoError);
    EXPECT_FALSE(waiting);

    Send(71, {1, 2, 4});
    // Storing the alarm action fails for lack of an engine client too, yet extension 2's pending
    // flag has moved from 1 to 2.
    EXPECT_EQ(m_dispatcher->StoreAlarmAction(2, 0), kNoEngineClient);
    EXPECT_EQ(m_state.tables.extensionAlarm[2].PendingFlag(), 2);
    EXPECT_EQ(m_dispatcher->AlarmTime(2).ToSeconds(), OleDate(2026, 12, 10, 9, 30).ToSeconds());
    // Marking the alarm shown sets its flag back to 0.
    m_dispatcher->AlarmShown(2);
    EXPECT_EQ(m_state.tables.extensionAlarm[2].PendingFlag(), 0);
    // The second PBX's first extension has no alarm time, as its alarms are not kept.
    EXPECT_FALSE(m_dispatcher->AlarmTime(kFirstExtensions).IsValid());
}

// What the engine stores of an event whose datagram the console missed, and what the refresh then takes.
TEST_P(EngineEventDispatch, TheRefreshTakesEveryObjectTheConsoleMissedAnEventOf)
{
    // The fixture's ready extensions differ from the rows: the first refresh takes them as they are stored.
    QStringList caughtUp;
    // SetUp made every extension ready with no link, the second PBX's three included, so all seven
    // differ from their rows and are named, the second PBX's with its identifier.
    ASSERT_EQ(m_dispatcher->RefreshStates(&caughtUp), kNoError);
    EXPECT_EQ(caughtUp.join(u',').toStdString(),
              "extension 0,extension 1,extension 2,extension 3,extension 0 of PBX 5,extension 1 of PBX 5,"
              "extension 2 of PBX 5");
    using P = PbxObjectType;
    using Redraws = std::vector<std::pair<PbxObjectType, int>>;
    struct Case {
        const char* name;
        std::function<int()> store;
        QStringList caughtUp;
        Redraws redraws;
        int ownRefreshes;
        int popupRefreshes;  // the first PBX's changes refresh the popup
    };
    CSqlDatabase& db = *m_database;
    const Case cases[] = {
        {"a state", [&] { return db.SetObjectState(0, kObjectExtension, 2, kStateConnected); },
         {QStringLiteral("extension 2")}, {{P(kObjectExtension), 2}}, 0, 1},
        {"a link", [&] { return db.UpdateObjectLink(0, kObjectExtension, 3, kObjectLine, 1); },
         {QStringLiteral("extension 3")}, {{P(kObjectExtension), 3}}, 0, 1},
        {"a busy extension's digits", [&] { return db.AppendDialledDigits(0, 2, QStringLiteral("5")); },
         {QStringLiteral("extension 2")}, {{P(kObjectExtension), 2}}, 0, 1},
        {"an idle extension's text stays the console's", [&] { return db.AppendDialledDigits(0, 0, QStringLiteral("9")); },
         {}, {}, 0, 0},
        {"the own extension", [&] { return db.SetObjectState(0, kObjectExtension, kOwnExtension, kStateReady); },
         {QStringLiteral("extension 1")}, {{P(kObjectExtension), kOwnExtension}}, 1, 1},
        {"a line's state", [&] { return db.SetObjectState(0, kObjectLine, 1, kStateIncomingCall); },
         {QStringLiteral("line 1")}, {{P(kObjectLine), 1}}, 0, 1},
        {"a line's link alone is not compared", [&] { return db.UpdateObjectLink(0, kObjectLine, 1, kObjectExtension, 2); },
         {}, {}, 0, 0},
        {"a busy line's caller id", [&] { return db.SetLineCallerId(0, 1, QStringLiteral("0612")); },
         {QStringLiteral("line 1")}, {{P(kObjectLine), 1}}, 0, 1},
        {"an entry phone", [&] { return db.SetObjectState(0, kObjectEntryPhone, 1, kStateDialling); },
         {QStringLiteral("entry phone 1")}, {{P(kObjectEntryPhone), 1}}, 0, 1},
        // Given or restored by the engine on its own (a change owed): the bell follows the stored wake-up.
        {"a wake-up", [&] { return db.UpdateWakeUp(0, QByteArray("\x02\x02\x07\x00\x00", 5)); },
         {QStringLiteral("wake-up of extension 2")}, {{P(kObjectExtension), 2}}, 0, 0},
        {"a wake-up switched off", [&] { return db.UpdateWakeUp(0, QByteArray("\x02\x00\x07\x00\x00", 5)); },
         {QStringLiteral("wake-up of extension 2")}, {{P(kObjectExtension), 2}}, 0, 0},
        {"a wake-up's seconds alone are not compared",
         [&] { return db.UpdateWakeUp(0, QByteArray("\x02\x00\x07\x00\x1e", 5)); }, {}, {}, 0, 0},
        {"the second PBX's wake-up, behind the first's",
         [&] { return db.UpdateWakeUp(1, QByteArray("\x01\x01\x06\x1e\x00", 5)); },
         {QStringLiteral("wake-up of extension 1 of PBX 5")}, {{P(kObjectExtension), kFirstExtensions + 1}}, 0, 0},
        {"the second PBX's objects, behind the first's",
         [&] { return db.SetObjectState(1, kObjectExtension, 2, kStateConnected); },
         {QStringLiteral("extension 2 of PBX 5")}, {{P(kObjectExtension), kFirstExtensions + 2}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a clean recorder and list, so only this case's refresh is seen.
        m_target = RecordingTarget();
        caughtUp.clear();
        ASSERT_EQ(c.store(), kNoError);
        ASSERT_EQ(m_dispatcher->RefreshStates(&caughtUp), kNoError);
        EXPECT_EQ(caughtUp, c.caughtUp);
        EXPECT_EQ(m_target.redraws, c.redraws);
        EXPECT_EQ(m_target.ownRefreshes, c.ownRefreshes);
        EXPECT_EQ(m_target.popupRefreshes, c.popupRefreshes);
        // What the refresh took is what a fresh start reads.
        OperatorConsoleState fresh;
        // A fresh load from the database is the reference: every redrawn object must hold exactly
        // its freshly read bytes.
        ASSERT_EQ(LoadPbxState(*m_database, fresh, kFirstPbx, kOwnExtension, kSecondPbx), kNoError);
        for (const auto& [kind, index] : c.redraws) {
            const auto at = std::size_t(index);
            switch (kind) {
            case kObjectExtension:
                EXPECT_EQ(Extension(index).bytes, fresh.tables.extensionStatus[at].bytes);
                // Extensions also compare their wake-up, since the wake-up cases redraw an
                // extension.
                EXPECT_EQ(m_state.tables.extensionWakeUp[at], fresh.tables.extensionWakeUp[at]);
                break;
            case kObjectLine: EXPECT_EQ(Line(index).bytes, fresh.tables.lineStatus[at].bytes); break;
            // No case here redraws a relay, so every other kind is an entry phone.
            default: EXPECT_EQ(EntryPhone(index).bytes, fresh.tables.entryPhoneStatus[at].bytes); break;
            }
        }
    }
    EXPECT_EQ(Extension(kOwnExtension).State(), kStateReady);
    EXPECT_TRUE(m_state.ownExtensionStateText.startsWith(QStringLiteral("INT. ")))
        << m_state.ownExtensionStateText.toStdString();

    // A failed read changes nothing.
    const QByteArray before = Snapshot(m_state);
    // Stored before the connection is closed, so the refresh that then fails must not have taken
    // it.
    ASSERT_EQ(m_database->SetObjectState(0, kObjectLine, 0, kStateConnected), kNoError);
    m_target = RecordingTarget();
    m_database->Close();
    caughtUp.clear();
    // The failed refresh names nothing, changes no table and asks for no redraw.
    EXPECT_NE(m_dispatcher->RefreshStates(&caughtUp), kNoError);
    EXPECT_TRUE(caughtUp.isEmpty());
    EXPECT_EQ(Snapshot(m_state), before);
    EXPECT_TRUE(m_target.Untouched());
}

// A single wake-up the engine could not give in time is named with the changes owed, by its time.
TEST_P(EngineEventDispatch, AMissedWakeUpIsNamedWithTheChangesOwed)
{
    // The expected texts are the Italian ones.
    SetLanguage(kLanguageItalian);
    const QByteArray missed("\x02\x02\x09\x33\x00", 5);
    const QByteArray off("\x02\x00\x09\x33\x00", 5);
    const PbxLabelReader labels = DatabaseLabelReader(*m_database);
    // The label makes the text name extension 2 as Camera 102.
    ASSERT_EQ(m_database->SaveDerivedLabel(kFirstPbx, 2, QStringLiteral("Camera 102")), kNoError);
    // A separate connection acts as the desk that stores the owed changes.
    CSqlDatabase desk(Parameters());
    ASSERT_EQ(desk.Connect(kServer), kNoError) << desk.LastError().toStdString();
    // Two changes owed for extension 2 of list position 0; the refresh must list them in this
    // order and the text groups both under one label.
    ASSERT_EQ(desk.OweToPbx(kFirstIndex, 2, CSqlDatabase::OwedKind::kWakeUp, off), kNoError);
    ASSERT_EQ(desk.OweToPbx(kFirstIndex, 2, CSqlDatabase::OwedKind::kMissedWakeUp, missed), kNoError);
    ASSERT_EQ(m_dispatcher->RefreshStates(), kNoError);
    const std::vector<OwedExtensionChange> owed{{2, OwedExtensionChange::Kind::kWakeUp, off},
                                                {2, OwedExtensionChange::Kind::kMissedWakeUp, missed}};
    EXPECT_EQ(m_state.owedChanges, owed);
    EXPECT_EQ(FormatOwedChangesText(m_state, labels),
              QStringLiteral("Modifiche non ancora prese dal centralino: Camera 102 (sveglia disattivata, "
                             "sveglia delle 09:51 persa: il centralino non l'ha avuta in tempo)"));
}

// What a desk stored while a PBX did not answer: each refresh reads it again, in the combined numbering,
// until the engine settles it once the PBX took it.
TEST_P(EngineEventDispatch, TheRefreshReadsTheChangesThePbxOwesUntilTheyAreSettled)
{
    SetLanguage(kLanguageItalian);
    using Kind = OwedExtensionChange::Kind;
    using Owed = CSqlDatabase::OwedKind;
    const QByteArray closed(1, '\0');
    const QByteArray at0620("\x02\x01\x06\x14\x00", 5);
    const QByteArray off("\x01\x00\x00\x00\x00", 5);
    const PbxLabelReader labels = DatabaseLabelReader(*m_database);
    ASSERT_EQ(m_database->SaveDerivedLabel(kFirstPbx, 2, QStringLiteral("Camera 102")), kNoError);
    // Nothing owed yet: the list is empty and so is the text.
    ASSERT_EQ(m_dispatcher->RefreshStates(), kNoError);
    EXPECT_TRUE(m_state.owedChanges.empty());
    EXPECT_EQ(FormatOwedChangesText(m_state, labels), QString());

    // The desk's own connection to the catalog.
    CSqlDatabase desk(Parameters());
    ASSERT_EQ(desk.Connect(kServer), kNoError) << desk.LastError().toStdString();
    ASSERT_EQ(desk.OweToPbx(kFirstIndex, 2, Owed::kOutsideCalls, closed), kNoError);
    ASSERT_EQ(desk.OweToPbx(kFirstIndex, 2, Owed::kWakeUp, at0620), kNoError);
    ASSERT_EQ(desk.OweToPbx(kSecondIndex, 1, Owed::kWakeUp, off), kNoError);
    // Extension 40 lies beyond the first PBX's four, so it is left out of the list.
    ASSERT_EQ(desk.OweToPbx(kFirstIndex, 40, Owed::kWakeUp, off), kNoError);  // no extension of the console's
    m_target = RecordingTarget();
    ASSERT_EQ(m_dispatcher->RefreshStates(), kNoError);
    // The second PBX's extension 1 appears at combined index 5, after the first PBX's two changes.
    const std::vector<OwedExtensionChange> allOwed{
        {2, Kind::kOutsideCalls, closed}, {2, Kind::kWakeUp, at0620}, {kFirstExtensions + 1, Kind::kWakeUp, off}};
    EXPECT_EQ(m_state.owedChanges, allOwed);
    EXPECT_EQ(m_target.owedRefreshes, 1);
    // The second PBX's extension has no saved label, so the expected text uses whatever name the
    // formatter gives it.
    const QString second = FormatExtensionName(m_state, labels, kFirstExtensions + 1);
    EXPECT_TRUE(second.startsWith(QStringLiteral("INT. "))) << second.toStdString();
    EXPECT_EQ(FormatOwedChangesText(m_state, labels),
              QStringLiteral("Modifiche non ancora prese dal centralino: Camera 102 (chiamate urbane disabilitate, "
                             "sveglia alle 06:20); %1 (sveglia disattivata)")
                  .arg(second));

    // Read again unchanged: the windows are not asked to show it again.
    m_target = RecordingTarget();
    // An unchanged list asks for no owed-changes refresh.
    ASSERT_EQ(m_dispatcher->RefreshStates(), kNoError);
    EXPECT_EQ(m_target.owedRefreshes, 0);

    // The PBX took the wake-up: the next refresh drops it, and the second PBX's goes with its settling.
    const struct {
        const char* name;
        int pbx, extension;
        Owed kind;
        QByteArray record;
        std::vector<OwedExtensionChange> left;
    } settled[] = {
        {"the wake-up of 2", kFirstIndex, 2, Owed::kWakeUp, at0620,
         {{2, Kind::kOutsideCalls, closed}, {kFirstExtensions + 1, Kind::kWakeUp, off}}},
        {"the second PBX's", kSecondIndex, 1, Owed::kWakeUp, {}, {{2, Kind::kOutsideCalls, closed}}},
        {"the outside calls of 2", kFirstIndex, 2, Owed::kOutsideCalls, closed, {}},
    };
    // Settled one at a time, each refresh drops exactly that change and asks the windows once to
    // show the shorter list.
    for (const auto& c : settled) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(desk.SettleOwed(c.pbx, c.extension, c.kind, c.record), kNoError);
        m_target = RecordingTarget();
        ASSERT_EQ(m_dispatcher->RefreshStates(), kNoError);
        EXPECT_EQ(m_state.owedChanges, c.left);
        EXPECT_EQ(m_target.owedRefreshes, 1);
    }
    EXPECT_EQ(FormatOwedChangesText(m_state, labels), QString());

    // A failed read keeps what was read last.
    ASSERT_EQ(desk.OweToPbx(kFirstIndex, 3, Owed::kOutsideCalls, QByteArray(1, '\1')), kNoError);
    // RefreshOwedChanges reads only the owed list; after it, the one change for extension 3 is
    // held.
    ASSERT_EQ(m_dispatcher->RefreshOwedChanges(), kNoError);
    ASSERT_EQ(m_state.owedChanges.size(), 1u);
    m_database->Close();
    m_target = RecordingTarget();
    // With the connection closed the read fails, the held change stays and nothing is asked of the
    // windows.
    EXPECT_NE(m_dispatcher->RefreshOwedChanges(), kNoError);
    EXPECT_EQ(m_state.owedChanges.size(), 1u);
    EXPECT_TRUE(m_target.Untouched());
}

INSTANTIATE_DB_TEST(EngineEventDispatch);

}  // namespace
