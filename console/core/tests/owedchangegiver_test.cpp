// The changes a desk stored while the PBX did not answer, given to the PBX while its link stays open: the real
// Simulvex program as the PBX, the request server and both database backends.
#include "dbtest.h"
#include "eventrig.h"
#include "owedchangegiver.h"
#include "pbxobjecttype.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

constexpr int kSeconds = 6;
constexpr int kExtension = 3;
constexpr int kWaitMs = 20000;
const WakeUpBytes kArmed{kExtension, 1, 6, 30, 0};
const WakeUpBytes kOff{kExtension, 0, 6, 30, 0};

template <std::size_t N>
QByteArray ToBytes(const std::array<std::uint8_t, N>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(N));
}

class OwedChangeGiverTest : public DbTest {
protected:
    using Told = std::tuple<int, OwedChangeKind, bool>;

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        m_rig = std::make_unique<EventRig>(StartEngineDatabaseWithPbx(EventRig::kPbx, QStringLiteral("PBX1")));
        ASSERT_TRUE(m_rig->Start()) << m_rig->Error().toStdString();
        ASSERT_EQ(Database().EnsureOwedChanges(), kNoError);
    }

    void TearDown() override
    {
        m_giver.reset();
        m_rig.reset();
    }

    EventRig& Rig() { return *m_rig; }
    CSqlDatabase& Database() { return Rig().Database(); }

    // A giver that looks often and tries again soon, linked to the rig's PBX.
    void StartGiver()
    {
        OwedChangeGiver::Services services;
        services.catalog = {Database().Parameters(), Database().ServerName()};
        services.enginePort = Rig().ServerPort();
        services.lookInterval = std::chrono::milliseconds(100);
        services.retryPause = std::chrono::milliseconds(300);
        services.silencePause = std::chrono::milliseconds(300);
        services.told = [this](int pbx, const QString& name, int extension, OwedChangeKind kind, bool taken) {
            EXPECT_EQ(pbx, EventRig::kPbx);
            EXPECT_EQ(name, QStringLiteral("PBX1"));
            std::lock_guard lock(m_mutex);
            m_told.emplace_back(extension, kind, taken);
        };
        m_giver = std::make_unique<OwedChangeGiver>(std::move(services));
        m_giver->Start();
        m_giver->SetLinked(EventRig::kPbx, true);
    }

    void StopGiver()
    {
        m_giver.reset();
        TakeTold();
    }

    std::vector<Told> TakeTold()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_told, {});
    }
    std::size_t ToldCount()
    {
        std::lock_guard lock(m_mutex);
        return m_told.size();
    }

    std::size_t Owed()
    {
        std::vector<CSqlDatabase::OwedChange> owed;
        EXPECT_EQ(Database().ReadOwedChanges(EventRig::kPbx, owed), kNoError);
        return owed.size();
    }

    QByteArray ProgrammingOnPbx()
    {
        ProgrammingRecord programming{};
        EXPECT_EQ(Rig().Client().ReadProgrammation(EventRig::kPbx, kObjectExtension, kExtension, programming, kSeconds),
                  kNoError);
        return ToBytes(programming).left(static_cast<qsizetype>(ProgrammingRecordSize(kObjectExtension)));
    }
    int OutsideCallsOnPbx() { return ProgrammingOnPbx().at(kOutsideCallsByte); }
    int OutsideCallsStored()
    {
        QByteArray stored;
        EXPECT_EQ(Database().ReadDerivedProgrammation(EventRig::kPbx, kExtension, stored), kNoError);
        return stored.size() > kOutsideCallsByte ? stored.at(kOutsideCallsByte) : -1;
    }
    QByteArray WakeUpOnPbx()
    {
        WakeUpBytes wakeUp{};
        EXPECT_EQ(Rig().Client().ReadWakeUp(EventRig::kPbx, kExtension, wakeUp, kSeconds), kNoError);
        return ToBytes(wakeUp).left(4);
    }
    QByteArray WakeUpStored()
    {
        QByteArray stored;
        EXPECT_EQ(Database().ReadWakeUp(EventRig::kPbx, kExtension, stored), kNoError);
        return stored.left(4);
    }

    // The PBX as a check-out left it (outside calls open, the wake-up armed), the catalog as the desk left it
    // when the PBX did not answer: closed and off, owed.
    void OweClosedAndOff()
    {
        QByteArray record = ProgrammingOnPbx();
        record[kOutsideCallsByte] = 1;
        ASSERT_EQ(Rig().Client().WriteProgrammation(
                      EventRig::kPbx,
                      std::span(reinterpret_cast<const std::uint8_t*>(record.constData()), static_cast<std::size_t>(record.size())),
                      kSeconds),
                  kNoError);
        ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, kArmed, kSeconds), kNoError);
        record[kOutsideCallsByte] = 0;
        ASSERT_EQ(Database().SaveDerivedProgrammation(EventRig::kPbx, record), kNoError);
        ASSERT_EQ(Database().UpdateWakeUp(EventRig::kPbx, ToBytes(kOff)), kNoError);
        ASSERT_EQ(Database().OweToPbx(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kOutsideCalls, QByteArray(1, '\0')),
                  kNoError);
        ASSERT_EQ(Database().OweToPbx(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kWakeUp, ToBytes(kOff)), kNoError);
    }

private:
    std::unique_ptr<EventRig> m_rig;
    std::unique_ptr<OwedChangeGiver> m_giver;
    std::mutex m_mutex;
    std::vector<Told> m_told;
};

// The link stays open: what the desk meant reaches the PBX, read back, stored, and is no longer owed.
TEST_P(OwedChangeGiverTest, APbxThatStaysLinkedIsGivenWhatIsOwedAndTheRowGoesOnceItShowsIt)
{
    OweClosedAndOff();
    StartGiver();
    ASSERT_TRUE(WaitFor([&] { return Owed() == 0; }, kWaitMs));
    EXPECT_EQ(OutsideCallsOnPbx(), 0);
    EXPECT_EQ(OutsideCallsStored(), 0);
    EXPECT_EQ(WakeUpOnPbx(), ToBytes(kOff).left(4));
    EXPECT_EQ(WakeUpStored(), ToBytes(kOff).left(4));
    const std::vector<Told> expected{{kExtension, OwedChangeKind::kOutsideCalls, true},
                                     {kExtension, OwedChangeKind::kWakeUp, true}};
    EXPECT_EQ(TakeTold(), expected);
}

// A PBX that refuses the settings: each change stays owed, the catalog keeps what the desk meant, the PBX what
// it had; it is told once, tried again, and given once the PBX takes settings again.
TEST_P(OwedChangeGiverTest, AChangeThePbxRefusesStaysOwedIsToldOnceAndIsGivenOnceThePbxTakesIt)
{
    OweClosedAndOff();
    ASSERT_TRUE(Rig().Simulvex().Command(QStringLiteral("fault refuse-settings on")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(Rig().Simulvex().Command(QStringLiteral("frames clear")).startsWith(QLatin1String("OK")));
    StartGiver();
    // Tried again after the pause: two programming writes (code 23 hex) reached the PBX.
    ASSERT_TRUE(WaitFor([&] { return Rig().Simulvex().Command(QStringLiteral("frames")).count(QStringLiteral("161623")) >= 2; },
                        kWaitMs));
    // Each refusal is told once, and the refused outside calls do not keep the wake-up from being tried.
    const std::vector<Told> notTaken{{kExtension, OwedChangeKind::kOutsideCalls, false},
                                     {kExtension, OwedChangeKind::kWakeUp, false}};
    EXPECT_EQ(TakeTold(), notTaken);
    EXPECT_EQ(Owed(), 2u);
    EXPECT_EQ(OutsideCallsStored(), 0);
    EXPECT_EQ(WakeUpStored(), ToBytes(kOff).left(4));
    EXPECT_EQ(OutsideCallsOnPbx(), 1);
    EXPECT_EQ(WakeUpOnPbx(), ToBytes(kArmed).left(4));

    ASSERT_TRUE(Rig().Simulvex().Command(QStringLiteral("fault refuse-settings off")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(WaitFor([&] { return Owed() == 0; }, kWaitMs));
    EXPECT_EQ(OutsideCallsOnPbx(), 0);
    EXPECT_EQ(WakeUpOnPbx(), ToBytes(kOff).left(4));
    // Each refused change waits its own pause: either may be taken first.
    std::vector<Told> told = TakeTold();
    std::sort(told.begin(), told.end());
    const std::vector<Told> taken{{kExtension, OwedChangeKind::kOutsideCalls, true},
                                  {kExtension, OwedChangeKind::kWakeUp, true}};
    EXPECT_EQ(told, taken);
}

// Two changes owed, the first refused: the second, which the PBX holds already and needs only a read, is
// settled at once, and the first stays owed and named, tried again after its pause.
TEST_P(OwedChangeGiverTest, AChangeThePbxRefusesDoesNotHoldTheNextOne)
{
    OweClosedAndOff();
    ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, kOff, kSeconds), kNoError);  // the PBX holds it already
    ASSERT_TRUE(Rig().Simulvex().Command(QStringLiteral("fault refuse-settings on")).startsWith(QLatin1String("OK")));
    StartGiver();
    ASSERT_TRUE(WaitFor([&] { return Owed() == 1; }, kWaitMs));
    std::vector<CSqlDatabase::OwedChange> owed;
    ASSERT_EQ(Database().ReadOwedChanges(EventRig::kPbx, owed), kNoError);
    ASSERT_EQ(owed.size(), 1u);
    EXPECT_EQ(owed[0].kind, CSqlDatabase::OwedKind::kOutsideCalls);
    EXPECT_EQ(OutsideCallsOnPbx(), 1);
    EXPECT_EQ(WakeUpStored(), ToBytes(kOff).left(4));
    ASSERT_TRUE(WaitFor([&] { return ToldCount() >= 2; }, kWaitMs));
    const std::vector<Told> told{{kExtension, OwedChangeKind::kOutsideCalls, false},
                                 {kExtension, OwedChangeKind::kWakeUp, true}};
    EXPECT_EQ(TakeTold(), told);
}

// A desk changes the room while the giver gives the PBX the change owed: the desk's change wins, whether it
// is owed too or the PBX took it (and the giver's came after it): the PBX ends holding what the catalog holds.
TEST_P(OwedChangeGiverTest, ADeskThatChangedTheRoomMeanwhileWins)
{
    const struct {
        const char* what;
        bool deskOwes;  // the desk's change is owed too; else the PBX took it and none is owed
    } cases[] = {{"owed too", true}, {"taken by the PBX before the giver's", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OweClosedAndOff();
        // The PBX answers late: the desk's change comes between the giver's write reaching the PBX and the
        // read-back that would settle it. The write's answer may come too late and the read-back take the
        // late answer of a read from before the write: the giver does not see its write taken, though the
        // PBX holds it.
        ASSERT_TRUE(Rig().Simulvex().Command(QStringLiteral("frames clear")).startsWith(QLatin1String("OK")));
        ASSERT_TRUE(Rig().Simulvex().Command(QStringLiteral("fault delay 1500")).startsWith(QLatin1String("OK")));
        bool played = false;
        const DbParameters parameters = Parameters();
        const QString serverName = Database().ServerName();
        StartGiver();
        ASSERT_TRUE(WaitFor([&] { return Rig().Simulvex().Command(QStringLiteral("frames")).contains(QStringLiteral("161623")); },
                            kWaitMs));
        {
            // The desk opens the room's outside calls again, on a connection of its own: stored, and owed or
            // settled.
            CSqlDatabase desk(parameters);
            ASSERT_EQ(desk.Connect(serverName), kNoError);
            if (desk.PbxCount() == 0) {
                ASSERT_EQ(desk.LoadEngineConfiguration(), kNoError);
            }
            QByteArray record;
            ASSERT_EQ(desk.ReadDerivedProgrammation(EventRig::kPbx, kExtension, record), kNoError);
            record[kOutsideCallsByte] = 1;
            ASSERT_EQ(desk.SaveDerivedProgrammation(EventRig::kPbx, record), kNoError);
            if (c.deskOwes) {
                ASSERT_EQ(desk.OweToPbx(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kOutsideCalls,
                                        QByteArray(1, '\1')),
                          kNoError);
            } else {
                ASSERT_EQ(desk.SettleOwed(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kOutsideCalls), kNoError);
            }
            played = true;
        }
        ASSERT_TRUE(Rig().Simulvex().Command(QStringLiteral("fault off")).startsWith(QLatin1String("OK")));
        // Nothing owed the moment the desk settles: the giver's read-back then owes the catalog's record again.
        ASSERT_TRUE(WaitFor([&] { return played && Owed() == 0 && OutsideCallsOnPbx() == 1; }, kWaitMs));
        EXPECT_EQ(OutsideCallsStored(), 1);
        EXPECT_EQ(OutsideCallsOnPbx(), 1);
        EXPECT_EQ(WakeUpOnPbx(), ToBytes(kOff).left(4));
        EXPECT_EQ(WakeUpStored(), ToBytes(kOff).left(4));
        StopGiver();
    }
}

INSTANTIATE_DB_TEST(OwedChangeGiverTest);

}  // namespace
