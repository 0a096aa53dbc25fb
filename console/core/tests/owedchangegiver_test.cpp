// The changes a desk stored while the PBX did not answer, given to the PBX while its link stays open: the real
// Simulvex program as the PBX, the request server and both database backends.
#include "dbtest.h"
#include "eventrig.h"
#include "owedchangegiver.h"
#include "pbxobjecttype.h"
#include "romeclock.h"
#include "stringtable.h"
#include "waitfor.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string_view>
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

constexpr std::uint8_t kProgrammingEvent = 0x23;
constexpr std::uint8_t kWakeUpEvent = 0x27;

// The records of the extension that the workstations were sent with the event code: a datagram is the PBX
// index, 0x16 0x16, the code, the length, then the record (a programming record begins with its object type).
std::vector<QByteArray> SentToWorkstations(const std::vector<Bytes>& relayed, std::uint8_t code)
{
    constexpr std::size_t kRecordAt = 5;
    std::vector<QByteArray> records;
    for (const Bytes& datagram : relayed) {
        const std::size_t extensionAt = kRecordAt + (code == kProgrammingEvent ? 1 : 0);
        if (datagram.size() <= extensionAt || datagram[3] != code || datagram[extensionAt] != kExtension)
            continue;
        records.emplace_back(reinterpret_cast<const char*>(datagram.data()) + kRecordAt,
                             static_cast<qsizetype>(datagram.size() - kRecordAt));
    }
    return records;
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
    void StartGiver(bool linked = true)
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
        services.missed = [this](int, const QString&, int extension, int hour, int minute) {
            std::lock_guard lock(m_mutex);
            m_missed.emplace_back(extension, hour, minute);
        };
        services.say = [this](const QString& line) {
            std::lock_guard lock(m_mutex);
            m_said.push_back(line);
        };
        services.utcNow = [this] {
            const qint64 now = m_utcNow;
            return now != 0 ? now : QDateTime::currentSecsSinceEpoch();
        };
        m_giver = std::make_unique<OwedChangeGiver>(std::move(services));
        m_giver->Start();
        m_giver->SetLinked(EventRig::kPbx, linked);
    }
    void Link() { m_giver->SetLinked(EventRig::kPbx, true); }
    OwedChangeGiver& Giver() { return *m_giver; }
    QStringList TakeSaid()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_said, {});
    }
    std::size_t SaidCount()
    {
        std::lock_guard lock(m_mutex);
        return m_said.size();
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
    std::vector<std::tuple<int, int, int>> TakeMissed()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_missed, {});
    }
    // The giver says a single missed after it kept it as missed: what it said, once it said something.
    std::vector<std::tuple<int, int, int>> WaitForMissed()
    {
        std::vector<std::tuple<int, int, int>> said;
        WaitFor(
            [&] {
                const auto taken = TakeMissed();
                said.insert(said.end(), taken.begin(), taken.end());
                return !said.empty();
            },
            kWaitMs);
        return said;
    }
    void SetNow(qint64 utc) { m_utcNow = utc; }
    std::vector<CSqlDatabase::OwedChange> OwedRows()
    {
        std::vector<CSqlDatabase::OwedChange> owed;
        EXPECT_EQ(Database().ReadOwedChanges(EventRig::kPbx, owed), kNoError);
        return owed;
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
    std::vector<std::tuple<int, int, int>> m_missed;  // extension, hour, minute
    QStringList m_said;
    std::atomic<qint64> m_utcNow{0};                  // 0: the real clock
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
    ASSERT_TRUE(WaitFor([&] { return ToldCount() == expected.size(); }, kWaitMs));
    EXPECT_EQ(TakeTold(), expected);
    // The workstations learn both as they learn a desk's change: the programming and wake-up events.
    const std::vector<Bytes> relayed = Rig().Relayed();
    const std::vector<QByteArray> programming = SentToWorkstations(relayed, kProgrammingEvent);
    ASSERT_EQ(programming.size(), 1u);
    EXPECT_EQ(programming[0], ProgrammingOnPbx());
    EXPECT_EQ(SentToWorkstations(relayed, kWakeUpEvent), std::vector<QByteArray>{ToBytes(kOff)});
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

// A wake-up a desk owed while the PBX did not answer, given when the PBX answers again: a single one whose time
// has passed is not given (the PBX would ring it the next morning): the PBX is given the wake-up off in its
// place, the catalog holds it off and keeps the single one as missed, told once, until a day after its time.
// Rome's clock: the owed moments and the giver's now are local readings.
TEST_P(OwedChangeGiverTest, AnOwedSingleWakeUpWhoseTimePassedIsNotGivenAndIsKeptAsMissed)
{
    const RomeClock rome;
    // A local reading, or a UTC moment when it ends in "Z" (in the hour shown twice, a reading names two moments).
    const auto moment = [](std::string_view text) {
        const bool utc = text.ends_with('Z');
        QDateTime read = QDateTime::fromString(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size() - (utc ? 1 : 0))),
                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (utc)
            read.setTimeSpec(Qt::UTC);
        return read.toSecsSinceEpoch();
    };
    const struct {
        const char* what;
        std::uint8_t mode;
        std::uint8_t hour;
        std::uint8_t minute;
        const char* owedAt;  // empty: a row of a program that did not keep the moment
        const char* now;
        bool missed;
        bool owedAgain = false;  // a desk owes the same change again (the moment it was first owed stands)
    } cases[] = {
        {"single, PBX back before its time", 2, 9, 51, "2026-06-10 09:48:00", "2026-06-10 09:50:59", false},
        {"single, PBX back after its time", 2, 9, 51, "2026-06-10 09:48:00", "2026-06-10 09:51:34", true},
        {"single set after the minute, for tomorrow", 2, 9, 51, "2026-06-10 09:51:30", "2026-06-10 18:00:00", false},
        {"single set last night for this morning", 2, 7, 0, "2026-06-09 22:00:00", "2026-06-10 07:00:05", true},
        {"single over the year's end", 2, 0, 10, "2026-12-31 23:50:00", "2027-01-01 00:09:00", false},
        {"single over the year's end, late", 2, 0, 10, "2026-12-31 23:50:00", "2027-01-01 00:11:00", true},
        {"single on 29 February", 2, 7, 0, "2028-02-28 22:00:00", "2028-02-29 07:01:00", true},
        // 25 October 2026: 02:00-03:00 is shown twice (00:00-01:00 and 01:00-02:00 UTC); owed at the first 02:45,
        // the PBX rings 02:30 at its second showing.
        {"single in the hour shown twice, before its second showing", 2, 2, 30, "2026-10-25 00:45:00Z",
         "2026-10-25 01:20:00Z", false},
        {"single in the hour shown twice, after its second showing", 2, 2, 30, "2026-10-25 00:45:00Z",
         "2026-10-25 01:35:00Z", true},
        {"daily, PBX back after its time", 1, 9, 51, "2026-06-10 09:48:00", "2026-06-10 09:52:00", false},
        {"single owed by an older program", 2, 9, 51, "", "2026-06-10 09:52:00", false},
        {"single owed again by a desk, PBX back after its time", 2, 9, 51, "2026-06-10 09:48:00",
         "2026-06-10 09:51:34", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, kArmed, kSeconds), kNoError);
        const WakeUpBytes meant{kExtension, c.mode, c.hour, c.minute, 0};
        ASSERT_EQ(Database().UpdateWakeUp(EventRig::kPbx, ToBytes(meant)), kNoError);
        const qint64 owedAt = *c.owedAt != 0 ? moment(c.owedAt) : 0;
        const qint64 now = moment(c.now);
        ASSERT_EQ(Database().OweToPbx(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kWakeUp, ToBytes(meant),
                                      owedAt),
                  kNoError);
        if (owedAt == 0) {
            ASSERT_TRUE(Catalog().Execute(QStringLiteral("UPDATE PbxChangesOwed SET OwedAtUtc = NULL")));
        }
        if (c.owedAgain) {
            ASSERT_EQ(Database().OweToPbx(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kWakeUp, ToBytes(meant)),
                      kNoError);
        }
        SetNow(now);
        StartGiver();
        const auto settled = [&] {
            const auto rows = OwedRows();
            return std::none_of(rows.begin(), rows.end(), [](const CSqlDatabase::OwedChange& row) {
                return row.kind == CSqlDatabase::OwedKind::kWakeUp;
            });
        };
        ASSERT_TRUE(WaitFor(settled, kWaitMs));
        QByteArray expected = ToBytes(meant).left(4);
        if (c.missed)
            expected[1] = 0;
        EXPECT_EQ(WakeUpOnPbx(), expected);
        EXPECT_EQ(WakeUpStored(), expected);
        const auto rows = OwedRows();
        if (c.missed) {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].kind, CSqlDatabase::OwedKind::kMissedWakeUp);
            EXPECT_EQ(rows[0].record.left(4), ToBytes(meant).left(4));
            ASSERT_TRUE(rows[0].owedAtUtc.has_value());
            EXPECT_LE(*rows[0].owedAtUtc, now);
            EXPECT_GT(*rows[0].owedAtUtc, now - 24 * 3600);
            EXPECT_EQ(WaitForMissed(), (std::vector<std::tuple<int, int, int>>{{kExtension, c.hour, c.minute}}));
            // Kept a day past its time, then dropped.
            SetNow(*rows[0].owedAtUtc + 24 * 3600 + 1);
            ASSERT_TRUE(WaitFor([&] { return OwedRows().empty(); }, kWaitMs));
        } else {
            EXPECT_TRUE(rows.empty());
            EXPECT_TRUE(TakeMissed().empty());
        }
        StopGiver();
    }
}

// The PBX's link is down when the owed single's time passes: it is said missed then, the catalog holds it
// off and owes the wake-up off, and the PBX, untouched meanwhile, is given the wake-up off once linked.
TEST_P(OwedChangeGiverTest, AnOwedSingleWakeUpIsSaidMissedWhileItsPbxIsNotLinked)
{
    const RomeClock rome;
    ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, kArmed, kSeconds), kNoError);
    const WakeUpBytes single{kExtension, 2, 9, 51, 0};
    ASSERT_EQ(Database().UpdateWakeUp(EventRig::kPbx, ToBytes(single)), kNoError);
    const qint64 owedAt = RomeClock::Utc(2026, 6, 10, 7, 48).toSecsSinceEpoch();  // 09:48 in Rome
    ASSERT_EQ(Database().OweToPbx(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kWakeUp, ToBytes(single), owedAt),
              kNoError);
    SetNow(owedAt + 4 * 60);  // 09:52
    StartGiver(false);
    const auto missedKept = [&] {
        const auto rows = OwedRows();
        return std::any_of(rows.begin(), rows.end(), [](const CSqlDatabase::OwedChange& row) {
            return row.kind == CSqlDatabase::OwedKind::kMissedWakeUp;
        });
    };
    ASSERT_TRUE(WaitFor(missedKept, kWaitMs));
    EXPECT_EQ(WaitForMissed(), (std::vector<std::tuple<int, int, int>>{{kExtension, 9, 51}}));
    QByteArray off = ToBytes(single).left(4);
    off[1] = 0;
    EXPECT_EQ(WakeUpStored(), off);
    EXPECT_EQ(WakeUpOnPbx(), ToBytes(kArmed).left(4)) << "nothing is sent to a PBX not linked";
    EXPECT_EQ(OwedRows().size(), 2u);

    Link();
    ASSERT_TRUE(WaitFor([&] { return OwedRows().size() == 1; }, kWaitMs));
    EXPECT_EQ(WakeUpOnPbx(), off);
    EXPECT_TRUE(missedKept());
}

// What the engine says of a change owed names how it ended and why it was owed: a refusal is no silence, a
// change the PBX held already was not given, and what the start-up reads owed a restarted PBX was no desk's.
TEST_P(OwedChangeGiverTest, WhatIsSaidNamesHowTheChangeEndedAndWhyItWasOwed)
{
    const WakeUpBytes single{kExtension, 2, 6, 30, 0};
    struct Case {
        const char* name;
        WakeUpBytes onPbx;
        WakeUpBytes owed;
        bool owedAtStart;     // the start-up reads owed it
        const char* fault;    // Simulvex's fault while it is given, or none
        unsigned said;
    };
    const Case cases[] = {
        {"a desk's change given", kOff, kArmed, false, nullptr, 60790},
        {"a desk's change the PBX did not answer", kOff, kArmed, false, "silence", 60791},
        {"a change refused", kOff, kArmed, false, "refuse-settings", 60795},
        {"a change refused, owed at the start", kOff, kArmed, true, "refuse-settings", 60795},
        {"a change the PBX held already", kArmed, kArmed, false, nullptr, 60796},
        {"a wake-up a restarted PBX forgot, given back", kOff, kArmed, true, nullptr, 60797},
        {"a wake-up a restarted PBX forgot, not answered", kOff, kArmed, true, "silence", 60798},
        {"the off of a single that rang", single, kOff, true, nullptr, 60799},
        {"the off of a single that rang, not answered", single, kOff, true, "silence", 60800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, c.onPbx, kSeconds), kNoError);
        ASSERT_EQ(Database().UpdateWakeUp(EventRig::kPbx, ToBytes(c.owed)), kNoError);
        ASSERT_EQ(Database().OweToPbx(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kWakeUp, ToBytes(c.owed)),
                  kNoError);
        if (c.fault) {
            ASSERT_TRUE(Rig().Simulvex().Command(QStringLiteral("fault %1 on").arg(QLatin1String(c.fault))).startsWith(QLatin1String("OK")));
        }
        StartGiver(false);
        if (c.owedAtStart)
            Giver().NoteOwedAtStart(EventRig::kPbx, kExtension, ToBytes(c.owed));
        Link();
        ASSERT_TRUE(WaitFor([&] { return SaidCount() > 0; }, kWaitMs));
        StopGiver();
        if (c.fault) {
            ASSERT_TRUE(Rig().Simulvex().Command(QStringLiteral("fault %1 off").arg(QLatin1String(c.fault))).startsWith(QLatin1String("OK")));
        }
        QString expected = LoadResString(c.said)
                               .arg(EventRig::kPbx)
                               .arg(QStringLiteral("PBX1"))
                               .arg(kExtension)
                               .arg(LoadResString(60793));
        if (c.said == 60795)
            expected = expected.arg(1);  // the test's pause, 300 ms, in whole seconds
        EXPECT_EQ(TakeSaid().value(0), expected);
        ASSERT_EQ(Database().SettleOwed(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kWakeUp), kNoError);
    }
}

INSTANTIATE_DB_TEST(OwedChangeGiverTest);

}  // namespace
