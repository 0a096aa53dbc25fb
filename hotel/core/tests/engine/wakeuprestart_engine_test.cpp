// Wake-ups set at the front desk across a power cut: the engine (Pultex in simulation) and its PBX
// (Simulvex, which the engine starts and ends) stop and start together, on each database. The PBX comes
// back with every wake-up off at 07:00; the catalog's are given back to it, except a single one that rang.
#include "engineerrorcode.h"
#include "extensionswitches.h"
#include "hoteldatabase.h"
#include "simulatedpbxtest.h"
#include "waitfor.h"

#include <gtest/gtest.h>

namespace lodgix {
namespace {

constexpr qsizetype kWakeUpCompared = 4;  // extension, mode, hour, minute
constexpr int kEventStoredMs = 10000;

class WakeUpRestartTest : public SimulatedPbxTest {
protected:
    static constexpr int kRooms = 2;  // rooms 0 and 1 on extensions 1 and 2

    void SetUp() override
    {
        StartEngine();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_database = ConnectCatalog();
        LoadRoomTables(*m_database, RoomsOnExtensions(kRooms), m_tables);
    }
    void TearDown() override
    {
        m_database.reset();
        SimulatedPbxTest::TearDown();
    }

    static int Extension(int room) { return room + 1; }

    void Set(int room, const QByteArray& wakeUp)
    {
        StoredWakeUp asRead;
        ASSERT_EQ(ReadRoomWakeUp(*m_database, m_tables, room, asRead), kNoError);
        ASSERT_EQ(SendWakeUp(Engine(), *m_database, m_tables, room, asRead, wakeUp), kNoError);
    }
    QByteArray OnPbx(int room)
    {
        WakeUpBytes onPbx{};
        EXPECT_EQ(Engine().ReadWakeUp(kPbx, static_cast<std::uint8_t>(Extension(room)), onPbx, kPbxRequestSeconds),
                  kNoError);
        return QByteArray(reinterpret_cast<const char*>(onPbx.data()), kWakeUpCompared);
    }
    QByteArray Stored(int room)
    {
        QByteArray stored;
        EXPECT_EQ(m_database->ReadWakeUp(kPbx, Extension(room), stored), kNoError);
        return stored.left(kWakeUpCompared);
    }

    // The engine and its PBX stop and start again together.
    void PowerCut()
    {
        ASSERT_EQ(m_suite.StopConsole(), 0);
        m_started = false;
        ASSERT_TRUE(m_suite.StartConsole());
        m_started = true;
        const QString end = m_suite.WaitForStartEnd();
        ASSERT_TRUE(end.startsWith(QLatin1String("started: "))) << m_suite.Lines().join(u'\n').toStdString();
    }

    std::unique_ptr<CHotelDatabase> m_database;
    ExtensionTables m_tables;
};

TEST_P(WakeUpRestartTest, TheDesksWakeUpsAreGivenBackToAPbxThatRestartedWithTheEngine)
{
    const QByteArray wakeUps[kRooms] = {QByteArray("\x01\x02\x07\x1e\x00", 5),   // single, 07:30
                                        QByteArray("\x02\x01\x06\x2d\x00", 5)};  // daily, 06:45
    for (int room = 0; room < kRooms; ++room)
        Set(room, wakeUps[room]);
    PowerCut();
    ASSERT_EQ(m_database->Connect(QString()), kNoError);
    // The desk's planner, refreshed, shows what is stored.
    m_tables.RefreshExtensionStates(*m_database);
    for (int room = 0; room < kRooms; ++room) {
        SCOPED_TRACE(room);
        // Given back by the engine's giver once the link is open, within seconds of the start.
        EXPECT_TRUE(WaitFor([&] { return OnPbx(room) == wakeUps[room].left(kWakeUpCompared); }, kEventStoredMs))
            << OnPbx(room).toHex().toStdString();
        EXPECT_EQ(Stored(room), wakeUps[room].left(kWakeUpCompared));
        EXPECT_EQ(m_tables.RoomAt(room).state.left(kWakeUpCompared), wakeUps[room].left(kWakeUpCompared));
    }
}

TEST_P(WakeUpRestartTest, ASingleWakeUpThatRangIsNotSetAgainADailyOneIs)
{
    const QByteArray single("\x01\x02\x07\x1e\x00", 5);
    const QByteArray daily("\x02\x01\x06\x2d\x00", 5);
    Set(0, single);
    Set(1, daily);
    for (int room = 0; room < kRooms; ++room) {
        ASSERT_TRUE(m_suite.SimulvexCommand(QStringLiteral("wakeup-call %1 1").arg(Extension(room))).startsWith(u"OK"));
    }
    QByteArray spent = single.left(kWakeUpCompared);
    spent[1] = 0;  // off, its time kept
    EXPECT_TRUE(WaitFor([&] { return Stored(0) == spent; }, kEventStoredMs)) << Stored(0).toHex().toStdString();
    EXPECT_EQ(Stored(1), daily.left(kWakeUpCompared));

    PowerCut();
    ASSERT_EQ(m_database->Connect(QString()), kNoError);
    // The daily one given back first: by then the giver had its chance to give the single one too.
    EXPECT_TRUE(WaitFor([&] { return OnPbx(1) == daily.left(kWakeUpCompared); }, kEventStoredMs))
        << OnPbx(1).toHex().toStdString();
    EXPECT_EQ(OnPbx(0).at(1), 0) << "the single wake-up that rang is not set again";
    EXPECT_EQ(Stored(0).at(1), 0);
    EXPECT_EQ(Stored(1), daily.left(kWakeUpCompared));
}

INSTANTIATE_TEST_SUITE_P(Backends, WakeUpRestartTest, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return info.param == DbBackend::kSqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
}  // namespace lodgix
