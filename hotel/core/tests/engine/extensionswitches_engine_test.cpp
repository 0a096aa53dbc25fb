// A room's outside calls and wake-up call switched through the real engine, Pultex in simulation with
// Simulvex as the PBX: what the PBX holds, what the database keeps and what the workstations receive.
#include "busywaitobserver.h"
#include "consolesuite.h"
#include "engineerrorcode.h"
#include "extensionswitches.h"
#include "hoteldatabase.h"
#include "messagetarget.h"
#include "pbxobjecttype.h"
#include "udpeventlistener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace lodgix {
namespace {

constexpr std::uint8_t kPbx = 0;
constexpr int kExtension = 1;
constexpr int kRoomIndex = 0;
constexpr std::uint8_t kProgrammingCode = 0x23;
constexpr std::uint8_t kWakeUpCode = 0x27;
constexpr qsizetype kOtherByte = 9;  // a programming byte another workstation changes

// The programming and wake-up frames of the room's extension that the engine sends to this workstation.
class EventCatcher : public MessageTarget {
public:
    EventCatcher() : m_listener(this, 0x400, true) {}
    bool Start(std::uint16_t port) { return m_listener.Start(port); }

    void Post(std::uint32_t, std::uint64_t slot, std::int64_t) override
    {
        const std::vector<std::uint8_t> bytes = m_listener.CopySlot(static_cast<int>(slot));
        // PBX index, 0x16 0x16, code, length, then the payload: a programming block starts with its object
        // type and extension index, a wake-up record with the extension index.
        if (bytes.size() < 7)
            return;
        const std::uint8_t code = bytes[3];
        const std::uint8_t extension = code == kWakeUpCode ? bytes[5] : bytes[6];
        if ((code != kProgrammingCode && code != kWakeUpCode) || extension != kExtension)
            return;
        std::lock_guard lock(m_mutex);
        m_payloads[code].emplace_back(reinterpret_cast<const char*>(bytes.data()) + 5,
                                      static_cast<qsizetype>(bytes.size()) - 5);
        m_changed.notify_all();
    }

    // The next payload received with the code, empty when none came within 10 seconds.
    QByteArray Next(std::uint8_t code)
    {
        std::unique_lock lock(m_mutex);
        std::vector<QByteArray>& payloads = m_payloads[code];
        std::size_t& taken = m_taken[code];
        if (!m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return taken < payloads.size(); }))
            return {};
        return payloads[taken++];
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::uint8_t, std::vector<QByteArray>> m_payloads;
    std::map<std::uint8_t, std::size_t> m_taken;
    CUdpEventListener m_listener;
};

class ExtensionSwitchesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_suite.IsValid());
        const QString failure = m_suite.StartInSimulation({QStringLiteral("set extensions 4")});
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        ASSERT_TRUE(m_events.Start(m_suite.Ports().eventPort));
        m_database = std::make_unique<CHotelDatabase>(m_suite.CatalogParameters());
        ASSERT_EQ(m_database->Connect(QString()), kNoError);
        RoomRecord room;
        room.pbx = kPbx;
        room.extension = kExtension;
        m_tables.LoadPbxTables(*m_database, 1);
        m_tables.LoadExtensionStates(*m_database, ExtensionTables::kNoHotel, {room});
        ASSERT_TRUE(m_tables.RoomAt(kRoomIndex).valid);
    }

    CEngineClient Engine() const { return CEngineClient("127.0.0.1", m_suite.Ports().requestPort); }

    QByteArray PbxProgramming()
    {
        ProgrammingRecord record{};
        EXPECT_EQ(Engine().ReadProgrammation(kPbx, kObjectExtension, kExtension, record, kPbxRequestSeconds), kNoError);
        return QByteArray(reinterpret_cast<const char*>(record.data()), 50);
    }
    QByteArray StoredProgramming()
    {
        QByteArray record;
        EXPECT_EQ(m_database->ReadDerivedProgrammation(kPbx, kExtension, record), kNoError);
        return record.left(50);
    }
    void Silence(bool on) { m_suite.SimulvexCommand(QStringLiteral("fault silence %1").arg(on ? "on" : "off")); }

    ConsoleSuite m_suite;
    EventCatcher m_events;
    std::unique_ptr<CHotelDatabase> m_database;
    ExtensionTables m_tables;
};

TEST_F(ExtensionSwitchesTest, OutsideCallsChangeOnlyTheirByteAndReachTheWorkstationsAfterThePbxTookThem)
{
    // Another workstation changed the extension's byte 9 after this one loaded its tables.
    QByteArray changed = StoredProgramming();
    changed[kOtherByte] = static_cast<char>(changed.at(kOtherByte) ^ 1);
    const auto block = [](const QByteArray& bytes) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()), 50);
    };
    ASSERT_EQ(Engine().WriteProgrammation(kPbx, block(changed), kPbxRequestSeconds), kNoError);
    ASSERT_EQ(m_database->SaveDerivedProgrammation(kPbx, changed), kNoError);

    ASSERT_EQ(SwitchOutsideCalls(Engine(), *m_database, m_tables, kRoomIndex, true), kNoError);
    QByteArray expected = changed;
    expected[kOutsideCallsByte] = 1;
    EXPECT_EQ(PbxProgramming(), expected);
    EXPECT_EQ(StoredProgramming(), expected);
    EXPECT_EQ(m_tables.RoomAt(kRoomIndex).programming, expected);
    EXPECT_EQ(m_events.Next(kProgrammingCode), expected);

    // The PBX silent (what it holds cannot be read back either): what the desk meant is stored and kept,
    // owed to the PBX, and not distributed. The next frame the workstations get is the one of the write
    // the PBX took afterwards.
    Silence(true);
    EXPECT_EQ(SwitchOutsideCalls(Engine(), *m_database, m_tables, kRoomIndex, false), kExtensionOwedToPbx);
    Silence(false);
    QByteArray meant = expected;
    meant[kOutsideCallsByte] = 0;
    EXPECT_EQ(StoredProgramming(), meant);
    EXPECT_EQ(m_tables.RoomAt(kRoomIndex).programming, meant);
    m_database->SaveDerivedProgrammation(kPbx, changed);  // byte 9 changes back, byte 5 is 0 in the row
    ASSERT_EQ(SwitchOutsideCalls(Engine(), *m_database, m_tables, kRoomIndex, true), kNoError);
    EXPECT_EQ(m_events.Next(kProgrammingCode), expected);
    EXPECT_EQ(PbxProgramming(), expected);
}

TEST_F(ExtensionSwitchesTest, AWakeUpIsKeptAndReachesTheWorkstationsOnlyWhenThePbxTookIt)
{
    const QByteArray wakeUp("\x01\x02\x07\x1e\x00", 5);  // single, 07:30
    StoredWakeUp asRead;
    ASSERT_EQ(ReadRoomWakeUp(*m_database, m_tables, kRoomIndex, asRead), kNoError);
    ASSERT_EQ(SendWakeUp(Engine(), *m_database, m_tables, kRoomIndex, asRead, wakeUp), kNoError);
    EXPECT_EQ(m_events.Next(kWakeUpCode), wakeUp);
    WakeUpBytes onPbx{};
    ASSERT_EQ(Engine().ReadWakeUp(kPbx, kExtension, onPbx, kPbxRequestSeconds), kNoError);
    EXPECT_EQ(onPbx, (WakeUpBytes{1, 2, 7, 30, 0}));
    QByteArray stored;
    ASSERT_EQ(m_database->ReadWakeUp(kPbx, kExtension, stored), kNoError);
    EXPECT_EQ(stored.left(4), wakeUp.left(4));
    EXPECT_EQ(m_tables.RoomAt(kRoomIndex).state, wakeUp);

    ASSERT_EQ(ReadRoomWakeUp(*m_database, m_tables, kRoomIndex, asRead), kNoError);
    Silence(true);
    const QByteArray off("\x01\x00\x08\x00\x00", 5);
    EXPECT_EQ(SendWakeUp(Engine(), *m_database, m_tables, kRoomIndex, asRead, off), kExtensionOwedToPbx);
    Silence(false);
    // Stored as the desk meant it, owed to the PBX, not distributed.
    ASSERT_EQ(m_database->ReadWakeUp(kPbx, kExtension, stored), kNoError);
    EXPECT_EQ(stored.left(4), off.left(4));
    EXPECT_EQ(m_tables.RoomAt(kRoomIndex).state, off);
    // The next wake-up the workstations get is the one the PBX took afterwards, not the unanswered one.
    ASSERT_EQ(ReadRoomWakeUp(*m_database, m_tables, kRoomIndex, asRead), kNoError);
    const QByteArray daily("\x01\x01\x06\x2d\x00", 5);  // daily, 06:45
    ASSERT_EQ(SendWakeUp(Engine(), *m_database, m_tables, kRoomIndex, asRead, daily), kNoError);
    EXPECT_EQ(m_events.Next(kWakeUpCode), daily);
}

// A wake-up the desk sets for the room again, taken by the PBX or owed to it, ends the word of a single one
// the engine could not give in time; the other extensions' word stays.
TEST_F(ExtensionSwitchesTest, AWakeUpSetAgainEndsTheWordOfAMissedOne)
{
    using Owed = CSqlDatabase::OwedKind;
    const QByteArray missed("\x01\x02\x09\x33\x00", 5);  // single, 09:51
    const auto missedExtensions = [&] {
        std::vector<CSqlDatabase::OwedChange> owed;
        EXPECT_EQ(m_database->ReadOwedChanges(kPbx, owed), kNoError);
        std::vector<int> extensions;
        for (const CSqlDatabase::OwedChange& change : owed)
            if (change.kind == Owed::kMissedWakeUp)
                extensions.push_back(change.extension);
        return extensions;
    };
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "owed" : "taken");
        ASSERT_EQ(m_database->OweToPbx(kPbx, kExtension, Owed::kMissedWakeUp, missed), kNoError);
        ASSERT_EQ(m_database->OweToPbx(kPbx, kExtension + 1, Owed::kMissedWakeUp, missed), kNoError);
        StoredWakeUp asRead;
        ASSERT_EQ(ReadRoomWakeUp(*m_database, m_tables, kRoomIndex, asRead), kNoError);
        Silence(silent);
        const QByteArray daily(silent ? "\x01\x01\x06\x2d\x00" : "\x01\x01\x06\x1e\x00", 5);
        EXPECT_EQ(SendWakeUp(Engine(), *m_database, m_tables, kRoomIndex, asRead, daily),
                  silent ? kExtensionOwedToPbx : kNoError);
        Silence(false);
        EXPECT_EQ(missedExtensions(), std::vector<int>{kExtension + 1});
        ASSERT_EQ(m_database->SettleOwed(kPbx, kExtension + 1, Owed::kMissedWakeUp), kNoError);
    }
}

TEST_F(ExtensionSwitchesTest, ARoomWithoutExtensionDataIsLeftAlone)
{
    EXPECT_EQ(SwitchOutsideCalls(Engine(), *m_database, m_tables, 5, true), kNoExtensionData);
    EXPECT_EQ(SendWakeUp(Engine(), *m_database, m_tables, 5, StoredWakeUp{QByteArray(5, '\0'), {}}, QByteArray(5, '\1')),
              kNoExtensionData);
}

// Gives up every wait for the catalog at once, as the clerk's Cancel in the wait notice does.
class GiveUpAtOnce : public BusyWaitObserver {
public:
    bool KeepWaiting() override
    {
        ++asked;
        return false;
    }
    void WaitEnded() override {}
    int asked = 0;
};

// Two desks on one catalog, on each database, with the engine and Simulvex as the PBX: each desk has its
// own connection and the extension tables it loaded at its start.
class WakeUpTwoDesksTest : public ::testing::TestWithParam<DbBackend> {
protected:
    struct Desk {
        std::unique_ptr<CHotelDatabase> database;
        ExtensionTables tables;
    };

    void SetUp() override
    {
        QString skipReason;
        if (!TestDatabaseSettings(GetParam(), m_settings, skipReason))
            GTEST_SKIP() << skipReason.toStdString();
        ASSERT_TRUE(m_suite.IsValid());
        const QString failure = m_suite.StartInSimulation({QStringLiteral("set extensions 4")}, m_settings);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        m_started = true;
        ASSERT_TRUE(m_events.Start(m_suite.Ports().eventPort));
        for (Desk* desk : {&m_a, &m_b}) {
            desk->database = std::make_unique<CHotelDatabase>(m_suite.CatalogParameters(m_settings));
            ASSERT_EQ(desk->database->Connect(QString()), kNoError);
            RoomRecord room;
            room.pbx = kPbx;
            room.extension = kExtension;
            desk->tables.LoadPbxTables(*desk->database, 1);
            desk->tables.LoadExtensionStates(*desk->database, ExtensionTables::kNoHotel, {room});
            ASSERT_TRUE(desk->tables.RoomAt(kRoomIndex).valid);
        }
    }
    void TearDown() override
    {
        for (Desk* desk : {&m_a, &m_b})
            desk->database.reset();
        if (m_started) {
            EXPECT_EQ(m_suite.StopConsole(), 0);
        }
    }

    CEngineClient Engine() const { return CEngineClient("127.0.0.1", m_suite.Ports().requestPort); }
    QByteArray OnPbx()
    {
        WakeUpBytes onPbx{};
        EXPECT_EQ(Engine().ReadWakeUp(kPbx, kExtension, onPbx, kPbxRequestSeconds), kNoError);
        return QByteArray(reinterpret_cast<const char*>(onPbx.data()), 4);
    }
    void Silence(bool on) { m_suite.SimulvexCommand(QStringLiteral("fault silence %1").arg(on ? "on" : "off")); }
    QByteArray Stored()
    {
        QByteArray stored;
        EXPECT_EQ(m_a.database->ReadWakeUp(kPbx, kExtension, stored), kNoError);
        return stored.left(4);
    }

    DatabaseSettings m_settings;
    ConsoleSuite m_suite;
    bool m_started = false;
    EventCatcher m_events;
    Desk m_a;
    Desk m_b;
};

TEST_P(WakeUpTwoDesksTest, AWakeUpIsSetFromWhatIsStoredAndNeverOverAnotherDesks)
{
    // B reads the room's wake-up (its dialog opens) before A sets one.
    StoredWakeUp readByB;
    ASSERT_EQ(ReadRoomWakeUp(*m_b.database, m_b.tables, kRoomIndex, readByB), kNoError);
    const QByteArray single0730("\x01\x02\x07\x1e\x00", 5);
    StoredWakeUp asRead;
    ASSERT_EQ(ReadRoomWakeUp(*m_a.database, m_a.tables, kRoomIndex, asRead), kNoError);
    ASSERT_EQ(SendWakeUp(Engine(), *m_a.database, m_a.tables, kRoomIndex, asRead, single0730), kNoError);
    EXPECT_EQ(m_events.Next(kWakeUpCode), single0730);

    // The change B made on what it read is refused: the PBX and the catalog keep A's 07:30, which B's
    // planner shows now, and the workstations are told of nothing.
    const QByteArray daily0800("\x01\x01\x08\x00\x00", 5);
    EXPECT_EQ(SendWakeUp(Engine(), *m_b.database, m_b.tables, kRoomIndex, readByB, daily0800),
              kWakeUpChangedElsewhere);
    EXPECT_EQ(OnPbx(), single0730.left(4));
    EXPECT_EQ(Stored(), single0730.left(4));
    EXPECT_EQ(m_b.tables.RoomAt(kRoomIndex).state.left(4), single0730.left(4));

    // Read again, B's dialog shows the stored 07:30, and its OK with nothing changed changes nothing.
    StoredWakeUp shownAtB;
    ASSERT_EQ(ReadRoomWakeUp(*m_b.database, m_b.tables, kRoomIndex, shownAtB), kNoError);
    EXPECT_EQ(shownAtB.record.left(4), single0730.left(4));
    EXPECT_EQ(SendWakeUp(Engine(), *m_b.database, m_b.tables, kRoomIndex, shownAtB, shownAtB.record), kNoError);
    EXPECT_EQ(OnPbx(), single0730.left(4));
    EXPECT_EQ(Stored(), single0730.left(4));

    // A change B makes now is set everywhere; A's planner takes it at its reminder's next refresh.
    ASSERT_EQ(SendWakeUp(Engine(), *m_b.database, m_b.tables, kRoomIndex, shownAtB, daily0800), kNoError);
    EXPECT_EQ(m_events.Next(kWakeUpCode), daily0800);
    EXPECT_EQ(OnPbx(), daily0800.left(4));
    EXPECT_EQ(Stored(), daily0800.left(4));
    EXPECT_EQ(m_a.tables.RefreshExtensionStates(*m_a.database), 1);
    EXPECT_EQ(m_a.tables.RoomAt(kRoomIndex).state.left(4), daily0800.left(4));
}

// The word of a single wake-up the engine could not give in time ends with its cause, also where the catalog
// and the PBX hold the wake-up off already (the engine switched the missed one off): the check-out's switch-off
// and a new guest's check-in end it; another extension's word stays.
TEST_P(WakeUpTwoDesksTest, TheWordOfAMissedWakeUpEndsWithTheCheckOutAndTheNextCheckIn)
{
    using Owed = CSqlDatabase::OwedKind;
    CSqlDatabase& db = *m_a.database;
    const QByteArray missed("\x01\x02\x09\x33\x00", 5);  // single, 09:51
    const auto missedExtensions = [&] {
        std::vector<CSqlDatabase::OwedChange> owed;
        EXPECT_EQ(db.ReadOwedChanges(kPbx, owed), kNoError);
        std::vector<int> extensions;
        for (const CSqlDatabase::OwedChange& change : owed)
            if (change.kind == Owed::kMissedWakeUp)
                extensions.push_back(change.extension);
        return extensions;
    };
    struct Case {
        const char* name;
        std::function<int()> end;
    };
    const Case cases[] = {
        {"the check-out switches off a wake-up held off",
         [&] {
             StoredWakeUp asRead;
             if (const int read = ReadRoomWakeUp(db, m_a.tables, kRoomIndex, asRead); read != kNoError)
                 return read;
             QByteArray off = asRead.record;
             off[kWakeUpModeByte] = 0;
             return SendWakeUp(Engine(), db, m_a.tables, kRoomIndex, asRead, off);
         }},
        {"a new guest checks in", [&] { return EndRoomMissedWakeUp(db, m_a.tables, kRoomIndex); }},
    };
    ASSERT_EQ(db.EnsureOwedChanges(), kNoError);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(OnPbx().at(kWakeUpModeByte), 0);
        ASSERT_EQ(Stored().at(kWakeUpModeByte), 0);
        ASSERT_EQ(db.OweToPbx(kPbx, kExtension, Owed::kMissedWakeUp, missed), kNoError);
        ASSERT_EQ(db.OweToPbx(kPbx, kExtension + 1, Owed::kMissedWakeUp, missed), kNoError);
        EXPECT_EQ(c.end(), kNoError);
        EXPECT_EQ(missedExtensions(), std::vector<int>{kExtension + 1});
        ASSERT_EQ(db.SettleOwed(kPbx, kExtension + 1, Owed::kMissedWakeUp), kNoError);
    }
}

TEST_P(WakeUpTwoDesksTest, ACatalogLockedAndTheWaitGivenUpLeavesThePbxAsStored)
{
    StoredWakeUp asRead;
    ASSERT_EQ(ReadRoomWakeUp(*m_a.database, m_a.tables, kRoomIndex, asRead), kNoError);
    // Another program holds the lock of the catalog (SQLite) or of the state table (PostgreSQL).
    CDbConnection other(m_suite.CatalogParameters(m_settings));
    ASSERT_EQ(other.Open(), kNoError);
    ASSERT_EQ(other.BeginTransaction(), kNoError);
    if (GetParam() == DbBackend::kPostgres) {
        ASSERT_EQ(other.OpenRecordset(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                                          .arg(m_a.database->PbxTableName(EngineTable::kDerivedStatus, kPbx))),
                  kNoError);
    }
    GiveUpAtOnce cancel;
    m_a.database->SetBusyWaitObserver(&cancel);
    const QByteArray single0730("\x01\x02\x07\x1e\x00", 5);
    // The PBX silent: a wake-up that the catalog cannot take now is not even sent to it.
    Silence(true);
    EXPECT_EQ(SendWakeUp(Engine(), *m_a.database, m_a.tables, kRoomIndex, asRead, single0730), kWakeUpNotStored);
    Silence(false);
    m_a.database->SetBusyWaitObserver(nullptr);
    EXPECT_GE(cancel.asked, 1);
    ASSERT_EQ(other.RollbackTransaction(), kNoError);
    EXPECT_EQ(OnPbx(), asRead.record.left(4));
    EXPECT_EQ(Stored(), asRead.record.left(4));
    EXPECT_EQ(m_a.tables.RoomAt(kRoomIndex).state.left(4), asRead.record.left(4));

    // Once the lock is gone the same wake-up is set everywhere.
    ASSERT_EQ(SendWakeUp(Engine(), *m_a.database, m_a.tables, kRoomIndex, asRead, single0730), kNoError);
    EXPECT_EQ(OnPbx(), single0730.left(4));
    EXPECT_EQ(Stored(), single0730.left(4));
}

// A room's outside calls follow the wake-up's sequence: with the catalog locked by another program and the
// wait given up, the PBX is not asked and keeps what the catalog holds; once the lock is gone the switch is
// made on both and reaches the workstations.
TEST_P(WakeUpTwoDesksTest, OutsideCallsWithTheCatalogLockedAndTheWaitGivenUpLeaveThePbxAsStored)
{
    const auto onPbx = [this] {
        ProgrammingRecord record{};
        EXPECT_EQ(Engine().ReadProgrammation(kPbx, kObjectExtension, kExtension, record, kPbxRequestSeconds), kNoError);
        return QByteArray(reinterpret_cast<const char*>(record.data()), 50);
    };
    const auto stored = [this] {
        QByteArray record;
        EXPECT_EQ(m_b.database->ReadDerivedProgrammation(kPbx, kExtension, record), kNoError);
        return record.left(50);
    };
    const QByteArray before = stored();
    ASSERT_EQ(onPbx(), before);
    // The switch goes to the other side of where the extension starts.
    const bool switchOn = before.at(kOutsideCallsByte) == 0;
    CDbConnection other(m_suite.CatalogParameters(m_settings));
    ASSERT_EQ(other.Open(), kNoError);
    ASSERT_EQ(other.BeginTransaction(), kNoError);
    if (GetParam() == DbBackend::kPostgres) {
        ASSERT_EQ(other.OpenRecordset(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                                          .arg(m_a.database->PbxTableName(EngineTable::kDerivedProgrammations, kPbx))),
                  kNoError);
    }
    GiveUpAtOnce cancel;
    m_a.database->SetBusyWaitObserver(&cancel);
    EXPECT_EQ(SwitchOutsideCalls(Engine(), *m_a.database, m_a.tables, kRoomIndex, switchOn), kExtensionNotStored);
    m_a.database->SetBusyWaitObserver(nullptr);
    EXPECT_GE(cancel.asked, 1);
    ASSERT_EQ(other.RollbackTransaction(), kNoError);
    EXPECT_EQ(onPbx(), before) << "the PBX agrees with the catalog";
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(m_a.tables.RoomAt(kRoomIndex).programming.left(50), before);

    ASSERT_EQ(SwitchOutsideCalls(Engine(), *m_a.database, m_a.tables, kRoomIndex, switchOn), kNoError);
    QByteArray on = before;
    on[kOutsideCallsByte] = switchOn ? 1 : 0;
    EXPECT_EQ(m_events.Next(kProgrammingCode), on);
    EXPECT_EQ(onPbx(), on);
    EXPECT_EQ(stored(), on);
}

INSTANTIATE_TEST_SUITE_P(Backends, WakeUpTwoDesksTest, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return info.param == DbBackend::kSqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
}  // namespace lodgix
