// A room's outside calls and wake-up call switched through the real engine while the PBX answers late or
// not at all (Simulvex's faults), on each database: the PBX and the catalog end agreeing, or the result says
// that what the PBX holds is unknown.
#include "engineerrorcode.h"
#include "extensionswitches.h"
#include "hoteldatabase.h"
#include "pbxobjecttype.h"
#include "simulatedpbxtest.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace lodgix {
namespace {

constexpr int kExtension = 1;
constexpr int kRoomIndex = 0;
constexpr qsizetype kWakeUpCompared = 4;  // extension, mode, hour, minute
constexpr int kFrameSeenMs = 10000;
// The frames of a programming write and a wake-up setting as Simulvex lists them.
const QString kProgrammingWrite = QStringLiteral("161623");
const QString kWakeUpSetting = QStringLiteral("161627");

class LateAnswerTest : public SimulatedPbxTest {
protected:
    void SetUp() override
    {
        StartEngine();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_database = ConnectCatalog();
        LoadRoomTables(*m_database, RoomsOnExtensions(1), m_tables);
    }
    void TearDown() override
    {
        m_database.reset();
        SimulatedPbxTest::TearDown();
    }

    int OutsideCallsByteOnPbx()
    {
        ProgrammingRecord record{};
        EXPECT_EQ(Engine().ReadProgrammation(kPbx, kObjectExtension, kExtension, record, kPbxRequestSeconds), kNoError);
        return record[kOutsideCallsByte];
    }
    int OutsideCallsByteStored()
    {
        QByteArray record;
        EXPECT_EQ(m_database->ReadDerivedProgrammation(kPbx, kExtension, record), kNoError);
        return record.size() > kOutsideCallsByte ? record.at(kOutsideCallsByte) : -1;
    }
    QByteArray WakeUpOnPbx()
    {
        WakeUpBytes onPbx{};
        EXPECT_EQ(Engine().ReadWakeUp(kPbx, kExtension, onPbx, kPbxRequestSeconds), kNoError);
        return QByteArray(reinterpret_cast<const char*>(onPbx.data()), kWakeUpCompared);
    }
    QByteArray WakeUpStored()
    {
        QByteArray stored;
        EXPECT_EQ(m_database->ReadWakeUp(kPbx, kExtension, stored), kNoError);
        return stored.left(kWakeUpCompared);
    }
    int SetWakeUp(const QByteArray& wakeUp)
    {
        StoredWakeUp asRead;
        EXPECT_EQ(ReadRoomWakeUp(*m_database, m_tables, kRoomIndex, asRead), kNoError);
        return SendWakeUp(Engine(), *m_database, m_tables, kRoomIndex, asRead, wakeUp);
    }

    // Runs the change with the PBX silent until it has received the change's frame (and taken it,
    // unanswered): a thread of its own watches the PBX's frames and then makes it answer again, while the
    // change waits for its answer (the database's connection stays on this thread). The change's result.
    int WithAnswerLost(const QString& frame, const std::function<int()>& change)
    {
        EXPECT_TRUE(m_suite.SimulvexCommand(QStringLiteral("frames clear")).startsWith(u"OK"));
        Fault(QStringLiteral("silence on"));
        const QString control = m_suite.SimulvexControlName();
        bool seen = false;
        std::thread watching([&] {
            QDeadlineTimer deadline(kFrameSeenMs);
            while (!seen && !deadline.hasExpired())
                seen = Control(control, QStringLiteral("frames")).contains(frame);
            Control(control, QStringLiteral("fault off"));
        });
        const int result = change();
        watching.join();
        EXPECT_TRUE(seen);
        return result;
    }
    // One command through a control socket of the calling thread's own; its reply line.
    static QString Control(const QString& name, const QString& line)
    {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(kFrameSeenMs))
            return {};
        socket.write((line + u'\n').toUtf8());
        while (!socket.canReadLine())
            if (!socket.waitForReadyRead(kFrameSeenMs))
                return {};
        return QString::fromUtf8(socket.readLine()).trimmed();
    }

    std::unique_ptr<CHotelDatabase> m_database;
    ExtensionTables m_tables;
};

// A check-out (outside calls off), a check-in (on) and a wake-up, with the PBX 1.5 and 2.5 s late: each
// is taken by the PBX and stored.
TEST_P(LateAnswerTest, APbxThatAnswersLateTakesTheChangeAndTheCatalogStoresIt)
{
    struct Case {
        int delayMs;
        const char* wakeUp;  // single or daily, at a time of its own
    };
    const Case cases[] = {{1500, "\x01\x02\x07\x1e\x00"}, {2500, "\x01\x01\x06\x2d\x00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delayMs);
        Fault(QStringLiteral("delay %1").arg(c.delayMs));
        for (const bool on : {false, true}) {
            SCOPED_TRACE(on ? "check-in: outside calls on" : "check-out: outside calls off");
            EXPECT_EQ(SwitchOutsideCalls(Engine(), *m_database, m_tables, kRoomIndex, on), kNoError);
            EXPECT_EQ(OutsideCallsByteStored(), on ? 1 : 0);
            EXPECT_EQ(OutsideCallsByteOnPbx(), on ? 1 : 0);
        }
        const QByteArray wakeUp(c.wakeUp, 5);
        EXPECT_EQ(SetWakeUp(wakeUp), kNoError);
        EXPECT_EQ(WakeUpStored(), wakeUp.left(kWakeUpCompared));
        EXPECT_EQ(WakeUpOnPbx(), wakeUp.left(kWakeUpCompared));
        Fault(QStringLiteral("off"));
    }
}

// An answer that never comes: what the PBX holds is read back and stored.
TEST_P(LateAnswerTest, AChangeWhoseAnswerIsLostIsStoredAsThePbxHoldsIt)
{
    EXPECT_EQ(WithAnswerLost(kProgrammingWrite,
                             [&] { return SwitchOutsideCalls(Engine(), *m_database, m_tables, kRoomIndex, false); }),
              kNoError);
    EXPECT_EQ(OutsideCallsByteOnPbx(), 0);
    EXPECT_EQ(OutsideCallsByteStored(), 0);
    EXPECT_EQ(m_tables.RoomAt(kRoomIndex).programming.at(kOutsideCallsByte), 0);

    const QByteArray wakeUp("\x01\x02\x06\x0f\x00", 5);  // single, 06:15
    EXPECT_EQ(WithAnswerLost(kWakeUpSetting, [&] { return SetWakeUp(wakeUp); }), kNoError);
    EXPECT_EQ(WakeUpOnPbx(), wakeUp.left(kWakeUpCompared));
    EXPECT_EQ(WakeUpStored(), wakeUp.left(kWakeUpCompared));
}

// A room vacated while the PBX answers nothing (outside calls closed, wake-up off): the catalog keeps what
// the desk meant and notes it owed to the PBX, and the result says so, not that the PBX refused. A change
// the PBX then takes settles what was owed.
TEST_P(LateAnswerTest, AChangeThePbxDoesNotAnswerIsStoredAndOwedToThePbx)
{
    const QByteArray armed("\x01\x01\x06\x1e\x00", 5);  // daily, 06:30
    ASSERT_EQ(SetWakeUp(armed), kNoError);
    QByteArray off = armed;
    off[kWakeUpModeByte] = 0;
    Fault(QStringLiteral("silence on"));
    EXPECT_EQ(SwitchOutsideCalls(Engine(), *m_database, m_tables, kRoomIndex, false), kExtensionOwedToPbx);
    EXPECT_EQ(SetWakeUp(off), kExtensionOwedToPbx);
    Fault(QStringLiteral("off"));
    EXPECT_EQ(OutsideCallsByteStored(), 0);
    EXPECT_EQ(m_tables.RoomAt(kRoomIndex).programming.at(kOutsideCallsByte), 0);
    EXPECT_EQ(WakeUpStored(), off.left(kWakeUpCompared));
    std::vector<CSqlDatabase::OwedChange> owed;
    ASSERT_EQ(m_database->ReadOwedChanges(kPbx, owed), kNoError);
    ASSERT_EQ(owed.size(), 2U);
    EXPECT_EQ(owed[0].kind, CSqlDatabase::OwedKind::kOutsideCalls);
    EXPECT_EQ(owed[0].record, QByteArray(1, '\0'));
    EXPECT_EQ(owed[1].kind, CSqlDatabase::OwedKind::kWakeUp);
    EXPECT_EQ(owed[1].record.left(kWakeUpCompared), off.left(kWakeUpCompared));

    // The PBX answers again: a change it takes is no longer owed.
    EXPECT_EQ(SwitchOutsideCalls(Engine(), *m_database, m_tables, kRoomIndex, true), kNoError);
    ASSERT_EQ(m_database->ReadOwedChanges(kPbx, owed), kNoError);
    ASSERT_EQ(owed.size(), 1U);
    EXPECT_EQ(owed[0].kind, CSqlDatabase::OwedKind::kWakeUp);
}

// The desk sets the wake-up the catalog holds, while the PBX holds another (a change whose answer never
// came left it there): what the PBX holds decides, and the desk's is sent.
TEST_P(LateAnswerTest, AWakeUpEqualToTheStoredOneIsSentWhenThePbxHoldsAnother)
{
    const QByteArray wakeUp("\x01\x02\x06\x15\x00", 5);  // single, 06:21
    ASSERT_EQ(SetWakeUp(wakeUp), kNoError);
    ASSERT_TRUE(m_suite.SimulvexCommand(QStringLiteral("set wakeup 1 2 06:20")).startsWith(u"OK"));
    EXPECT_EQ(SetWakeUp(wakeUp), kNoError);
    EXPECT_EQ(WakeUpOnPbx(), wakeUp.left(kWakeUpCompared));
    EXPECT_EQ(WakeUpStored(), wakeUp.left(kWakeUpCompared));
}

// Room 102's wake-up read is given up before the PBX answers; its answer comes while room 101's read
// waits: that read does not take it for room 101's.
TEST_P(LateAnswerTest, ALateAnswerForAnotherRoomIsNotTakenAsThisRooms)
{
    ASSERT_TRUE(m_suite.SimulvexCommand(QStringLiteral("set wakeup 2 1 06:20")).startsWith(u"OK"));
    Fault(QStringLiteral("delay 5500"));  // later than the engine waits for a 10 s request
    WakeUpBytes onPbx{};
    EXPECT_NE(Engine().ReadWakeUp(kPbx, 2, onPbx, kPbxRequestSeconds), kNoError);
    onPbx.fill(0xEE);
    const int result = Engine().ReadWakeUp(kPbx, kExtension, onPbx, kPbxRequestSeconds);
    EXPECT_TRUE(result != kNoError || onPbx[0] == kExtension)
        << "room 101's read took " << QByteArray(reinterpret_cast<const char*>(onPbx.data()), 5).toHex().toStdString();
    Fault(QStringLiteral("off"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LateAnswerTest, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return info.param == DbBackend::kSqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
}  // namespace lodgix
