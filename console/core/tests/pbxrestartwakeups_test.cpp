// Wake-ups set at the desk and a PBX that restarts: the real Simulvex program is killed and started again,
// and the link is opened again with its start-up reads, as the engine's link check does, on both database
// backends.
#include "dbtest.h"
#include "eventrig.h"
#include "pbxobjecttype.h"
#include "pbxstartupreads.h"
#include "storedwakeups.h"
#include "wakeupsbeforestart.h"
#include "waitfor.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSeconds = 6;

struct WakeUpCase {
    const char* what;
    int extension;
    WakeUpBytes set;              // as the desk set it: PBX, then catalog
    const char* atPbx;            // a change made at the PBX alone, heard by nobody, or null
    WakeUpBytes beforeRestart;    // what the catalog holds once the link was opened again without a restart
    WakeUpBytes afterRestart;     // what the PBX and the catalog hold once the restarted PBX's link is open
};

const WakeUpCase kCases[] = {
    {"a daily wake-up", 1, {1, 1, 6, 30, 0}, nullptr, {1, 1, 6, 30, 0}, {1, 1, 6, 30, 0}},
    {"a single wake-up", 2, {2, 2, 5, 45, 0}, nullptr, {2, 2, 5, 45, 0}, {2, 2, 5, 45, 0}},
    {"a wake-up set off", 3, {3, 0, 6, 15, 0}, nullptr, {3, 0, 6, 15, 0}, {3, 0, 7, 0, 0}},
    // Changed at the PBX: the PBX's stands, and is what a restart must give back.
    {"one switched off at the PBX", 4, {4, 1, 8, 0, 0}, "set wakeup 4 0 08:00", {4, 0, 8, 0, 0}, {4, 0, 7, 0, 0}},
    {"one moved at the PBX", 5, {5, 1, 8, 0, 0}, "set wakeup 5 1 09:10", {5, 1, 9, 10, 0}, {5, 1, 9, 10, 0}},
};

class PbxRestartWakeUpsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        m_rig = std::make_unique<EventRig>(StartEngineDatabaseWithPbx(EventRig::kPbx, QStringLiteral("PBX1")));
        ASSERT_TRUE(m_rig->Start()) << m_rig->Error().toStdString();
    }

    EventRig& Rig() { return *m_rig; }

    WakeUpBytes OnPbx(int extension)
    {
        WakeUpBytes wakeUp{};
        EXPECT_EQ(Rig().Client().ReadWakeUp(EventRig::kPbx, static_cast<std::uint8_t>(extension), wakeUp, kSeconds),
                  kNoError);
        return wakeUp;
    }

    WakeUpBytes Stored(int extension)
    {
        QByteArray record;
        EXPECT_EQ(Rig().Database().ReadWakeUp(EventRig::kPbx, extension, record), kNoError);
        WakeUpBytes wakeUp{};
        for (std::size_t i = 0; i < wakeUp.size() && i < static_cast<std::size_t>(record.size()); ++i)
            wakeUp[i] = static_cast<std::uint8_t>(record[static_cast<qsizetype>(i)]);
        return wakeUp;
    }

private:
    std::unique_ptr<EventRig> m_rig;
};

TEST_P(PbxRestartWakeUpsTest, AWakeUpSetAtTheDeskIsGivenBackToAPbxThatRestartedAndOneChangedThereStands)
{
    // Set as the desk sets them: the PBX takes each, then the catalog stores it.
    for (const WakeUpCase& c : kCases) {
        ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, c.set, kSeconds), kNoError) << c.what;
        ASSERT_EQ(Rig().Database().UpdateWakeUp(
                      EventRig::kPbx, QByteArray(reinterpret_cast<const char*>(c.set.data()), c.set.size())),
                  kNoError)
            << c.what;
    }

    // First changes made at the PBX alone and a link opened again without a restart, then the PBX killed
    // and started again, and the link opened again as the engine's check opens it.
    for (const WakeUpCase& c : kCases) {
        if (c.atPbx) {
            ASSERT_GE(Rig().Run(QString::fromLatin1(c.atPbx)), 0) << c.what;
        }
    }
    ASSERT_EQ(Rig().ReopenLink(), kNoError);
    for (const WakeUpCase& c : kCases)
        EXPECT_EQ(Stored(c.extension), c.beforeRestart) << c.what;

    Rig().Simulvex().Kill();
    ASSERT_TRUE(Rig().RestartSimulvex());
    ASSERT_EQ(Rig().ReopenLink(), kNoError);

    for (const WakeUpCase& c : kCases) {
        EXPECT_EQ(OnPbx(c.extension), c.afterRestart) << c.what;
        EXPECT_EQ(Stored(c.extension), c.afterRestart) << c.what;
    }
    // An extension nobody set shows what the PBX holds.
    EXPECT_EQ(OnPbx(6), (WakeUpBytes{6, 0, 7, 0, 0}));
    EXPECT_EQ(Stored(6), (WakeUpBytes{6, 0, 7, 0, 0}));
}

// A single wake-up that rang is stored off (its time kept) while the PBX still shows it single: the engine's
// next start keeps it off and sets the PBX off too, so that a PBX restart after it does not set it again.
TEST_P(PbxRestartWakeUpsTest, ASingleWakeUpThatRangStaysSpentWhateverThePbxShows)
{
    const WakeUpBytes single{2, 2, 5, 45, 0};
    const WakeUpBytes spent{2, 0, 5, 45, 0};
    ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, single, kSeconds), kNoError);
    ASSERT_EQ(Rig().Database().UpdateWakeUp(EventRig::kPbx,
                                            QByteArray(reinterpret_cast<const char*>(single.data()), single.size())),
              kNoError);
    // It rang: the engine stores it spent, the PBX keeps showing it single.
    ASSERT_EQ(StoredWakeUps::EndRungSingle(Rig().Database(), EventRig::kPbx, 2, 5, 45), kNoError);
    ASSERT_EQ(OnPbx(2), single);

    ASSERT_EQ(Rig().ReopenLink(), kNoError);  // the engine starts again, the PBX did not
    EXPECT_EQ(Stored(2), spent);
    EXPECT_EQ(OnPbx(2), spent);

    Rig().Simulvex().Kill();
    ASSERT_TRUE(Rig().RestartSimulvex());
    ASSERT_EQ(Rig().ReopenLink(), kNoError);
    EXPECT_EQ(OnPbx(2)[1], 0) << "the single wake-up that rang is not set again";
    EXPECT_EQ(Stored(2)[1], 0);
}

// A single wake-up that rang is ended once, whoever stores its result and whenever: the pending store's result
// from the kept file, on its own connection, before the reads reach the extension or between its row and its
// wake-up; a live result applied between the reads' requests; a result stored after the reads. The catalog
// keeps it off, and a PBX that restarts afterwards is not given it back.
TEST_P(PbxRestartWakeUpsTest, ASingleWakeUpThatRangIsEndedOnceWhoeverStoresItsResult)
{
    constexpr int kExtension = 2;
    const WakeUpBytes single{kExtension, 2, 5, 45, 0};
    enum class When { kBeforeItsRow, kBeforeItsWakeUp, kAfterTheReads };
    const struct {
        const char* what;
        When when;
        bool otherConnection;
    } cases[] = {
        {"the kept file's result, before the extension's row is replaced", When::kBeforeItsRow, true},
        {"the kept file's result, before the extension's wake-up is read", When::kBeforeItsWakeUp, true},
        {"a live result applied between the reads' requests", When::kBeforeItsWakeUp, false},
        {"a result stored after the reads", When::kAfterTheReads, true},
    };
    CSqlDatabase other(Rig().Database().Parameters());
    ASSERT_EQ(other.Connect(kServer), kNoError);
    if (other.PbxCount() == 0) {
        ASSERT_EQ(other.LoadEngineConfiguration(), kNoError);
    }
    const QString statusTable = Rig().Table(QStringLiteral("DerivedStatus"));
    const QString lines = Rig().Table(QStringLiteral("LineStatus"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, single, kSeconds), kNoError);
        ASSERT_EQ(Rig().Database().UpdateWakeUp(
                      EventRig::kPbx, QByteArray(reinterpret_cast<const char*>(single.data()), single.size())),
                  kNoError);
        // It rang: the PBX keeps showing it single, and its result is stored while the engine starts again.
        CSqlDatabase& storing = c.otherConnection ? other : Rig().Database();
        bool ended = false;
        const auto end = [&] {
            ended = true;
            EXPECT_EQ(StoredWakeUps::EndRungSingle(storing, EventRig::kPbx, kExtension, 5, 45), kNoError);
        };
        // Extension 0's row marked: it is new once its status is stored, the reads' snapshot taken and
        // extension 2's row not yet replaced. The lines' rows emptied: one is there once the extensions' are new.
        ASSERT_TRUE(Catalog().Execute(QStringLiteral("UPDATE %1 SET Timeout = 99 WHERE IndiceOggetto = 0").arg(statusTable)));
        ASSERT_EQ(Rig().Rows(QStringLiteral("DELETE FROM ") + lines), QStringList());
        const auto reached = [&] {
            if (c.when == When::kBeforeItsRow)
                return Rig().Rows(QStringLiteral("SELECT IndiceOggetto FROM %1 WHERE IndiceOggetto = 0 AND Timeout = 99")
                                      .arg(statusTable))
                           .isEmpty();
            return !Rig().Rows(QStringLiteral("SELECT IndiceOggetto FROM ") + lines).isEmpty();
        };
        const auto betweenRequests = [&] {
            if (!ended && c.when != When::kAfterTheReads && reached())
                end();
            return false;
        };
        ASSERT_EQ(Rig().ReopenLink(betweenRequests), kNoError);
        if (c.when == When::kAfterTheReads)
            end();
        EXPECT_TRUE(ended);
        EXPECT_EQ(Stored(kExtension)[1], 0) << "stored spent";

        Rig().Simulvex().Kill();
        ASSERT_TRUE(Rig().RestartSimulvex());
        ASSERT_EQ(Rig().ReopenLink(), kNoError);
        EXPECT_EQ(OnPbx(kExtension)[1], 0) << "the restarted PBX is not given it again";
        EXPECT_EQ(Stored(kExtension)[1], 0);
        std::vector<CSqlDatabase::OwedChange> owed;
        ASSERT_EQ(Rig().Database().ReadOwedChanges(EventRig::kPbx, owed), kNoError);
        EXPECT_TRUE(owed.empty());
    }
}

// A single wake-up the PBX held and forgot in a restart: owed back from the moment the PBX was last seen holding
// it, so that one whose time came while the PBX was away is said missed and set off on the PBX, not given to
// ring the next day; one whose time is still to come is given.
TEST_P(PbxRestartWakeUpsTest, ASingleWakeUpThePbxForgotIsNotGivenAfterItsTime)
{
    constexpr int kExtension = 2;
    const struct {
        const char* what;
        int minutesFromNow;  // the single's time
        bool missed;
    } cases[] = {
        {"its time came while the PBX was away", -30, true},
        {"its time is still to come", 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QTime at = QDateTime::currentDateTime().addSecs(c.minutesFromNow * 60).time();
        const WakeUpBytes single{kExtension, 2, static_cast<std::uint8_t>(at.hour()), static_cast<std::uint8_t>(at.minute()), 0};
        ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, single, kSeconds), kNoError);
        ASSERT_EQ(Rig().Database().UpdateWakeUp(
                      EventRig::kPbx, QByteArray(reinterpret_cast<const char*>(single.data()), single.size())),
                  kNoError);
        // The PBX was last seen an hour ago, then restarted.
        ASSERT_TRUE(Catalog().Execute(QStringLiteral("UPDATE PbxWakeUpsSeen SET SeenAtUtc = %1")
                                          .arg(QDateTime::currentSecsSinceEpoch() - 3600)));
        Rig().Simulvex().Kill();
        ASSERT_TRUE(Rig().RestartSimulvex());
        ASSERT_EQ(Rig().ReopenLink(), kNoError);

        std::vector<CSqlDatabase::OwedChange> owed;
        ASSERT_EQ(Rig().Database().ReadOwedChanges(EventRig::kPbx, owed), kNoError);
        const int mode = c.missed ? 0 : 2;
        EXPECT_EQ(OnPbx(kExtension), (WakeUpBytes{kExtension, static_cast<std::uint8_t>(mode), single[2], single[3], 0}));
        EXPECT_EQ(Stored(kExtension)[1], mode);
        if (c.missed) {
            ASSERT_EQ(owed.size(), 1u);
            EXPECT_EQ(owed[0].kind, CSqlDatabase::OwedKind::kMissedWakeUp);
            ASSERT_EQ(Rig().Database().SettleOwed(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kMissedWakeUp),
                      kNoError);
        } else {
            EXPECT_TRUE(owed.empty());
        }
    }
}

// A room vacated while the PBX did not answer: the desk stored outside calls closed and the wake-up off,
// owed to the PBX, which still holds them open and armed. The next opening of the link gives the PBX what
// the desk meant, whether the PBX restarted with the engine or not, and tells of each; nothing stays owed.
TEST_P(PbxRestartWakeUpsTest, ChangesStoredWhileThePbxDidNotAnswerAreGivenToItWhenItAnswersAgain)
{
    constexpr int kExtension = 2;
    const WakeUpBytes armed{kExtension, 1, 6, 30, 0};
    const WakeUpBytes off{kExtension, 0, 6, 30, 0};
    const auto bytes = [](const auto& record) {
        return QByteArray(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(record.size()));
    };
    const auto outsideCallsOnPbx = [&] {
        ProgrammingRecord programming{};
        EXPECT_EQ(Rig().Client().ReadProgrammation(EventRig::kPbx, kObjectExtension, kExtension, programming, kSeconds),
                  kNoError);
        return static_cast<int>(programming[kOutsideCallsByte]);
    };
    for (const bool pbxRestarts : {false, true}) {
        SCOPED_TRACE(pbxRestarts ? "the PBX restarted with the engine" : "the engine alone started again");
        // The PBX as the check-out left it: outside calls open, the wake-up armed.
        ProgrammingRecord programming{};
        ASSERT_EQ(Rig().Client().ReadProgrammation(EventRig::kPbx, kObjectExtension, kExtension, programming, kSeconds),
                  kNoError);
        QByteArray record = bytes(programming).left(static_cast<qsizetype>(ProgrammingRecordSize(kObjectExtension)));
        record[kOutsideCallsByte] = 1;
        ASSERT_EQ(Rig().Client().WriteProgrammation(
                      EventRig::kPbx,
                      std::span(reinterpret_cast<const std::uint8_t*>(record.constData()), static_cast<std::size_t>(record.size())),
                      kSeconds),
                  kNoError);
        ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, armed, kSeconds), kNoError);
        // The catalog as the desk left it: what it meant, owed to the PBX.
        CSqlDatabase& database = Rig().Database();
        record[kOutsideCallsByte] = 0;
        ASSERT_EQ(database.SaveDerivedProgrammation(EventRig::kPbx, record), kNoError);
        ASSERT_EQ(database.UpdateWakeUp(EventRig::kPbx, bytes(off)), kNoError);
        ASSERT_EQ(database.EnsureOwedChanges(), kNoError);
        ASSERT_EQ(database.OweToPbx(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kOutsideCalls, QByteArray(1, '\0')),
                  kNoError);
        ASSERT_EQ(database.OweToPbx(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kWakeUp, bytes(off)), kNoError);

        if (pbxRestarts) {
            Rig().Simulvex().Kill();
            ASSERT_TRUE(Rig().RestartSimulvex());
        }
        std::vector<std::pair<OwedChangeKind, bool>> told;
        ASSERT_EQ(Rig().ReopenLink({}, [&](int extension, OwedChangeKind kind, bool taken) {
            EXPECT_EQ(extension, kExtension);
            told.emplace_back(kind, taken);
        }),
                  kNoError);
        EXPECT_EQ(outsideCallsOnPbx(), 0);
        EXPECT_EQ(OnPbx(kExtension), off);
        QByteArray stored;
        ASSERT_EQ(database.ReadDerivedProgrammation(EventRig::kPbx, kExtension, stored), kNoError);
        EXPECT_EQ(stored.at(kOutsideCallsByte), 0);
        EXPECT_EQ(Stored(kExtension), off);
        std::vector<CSqlDatabase::OwedChange> owed;
        EXPECT_EQ(database.ReadOwedChanges(EventRig::kPbx, owed), kNoError);
        EXPECT_TRUE(owed.empty());
        const std::vector<std::pair<OwedChangeKind, bool>> expected{{OwedChangeKind::kOutsideCalls, true},
                                                                    {OwedChangeKind::kWakeUp, true}};
        EXPECT_EQ(told, expected);
    }
}

// A PBX that refuses what it is owed at its link's opening (outside calls a desk closed, a daily wake-up the
// catalog kept and the restarted PBX forgot): the reads end and the link opens all the same; the change stays
// owed, what the desk meant stays stored, and the room is named as not taken.
TEST_P(PbxRestartWakeUpsTest, AChangeThePbxRefusesAtTheLinksOpeningNeverKeepsTheLinkDown)
{
    constexpr int kExtension = 1;
    const WakeUpBytes daily{kExtension, 1, 6, 30, 0};
    const auto bytes = [](const auto& record) {
        return QByteArray(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(record.size()));
    };
    struct Case {
        const char* what;
        bool pbxRestarts;
        CSqlDatabase::OwedKind owed;
        OwedChangeKind told;
    };
    const Case cases[] = {
        {"outside calls a desk closed", false, CSqlDatabase::OwedKind::kOutsideCalls, OwedChangeKind::kOutsideCalls},
        {"a daily wake-up the restarted PBX forgot", true, CSqlDatabase::OwedKind::kWakeUp, OwedChangeKind::kWakeUp},
    };
    CSqlDatabase& database = Rig().Database();
    ASSERT_EQ(database.EnsureOwedChanges(), kNoError);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pbxRestarts) {
            ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, daily, kSeconds), kNoError);
            ASSERT_EQ(database.UpdateWakeUp(EventRig::kPbx, bytes(daily)), kNoError);
            Rig().Simulvex().Kill();
            ASSERT_TRUE(Rig().RestartSimulvex());
        } else {
            QByteArray record;
            ASSERT_EQ(database.ReadDerivedProgrammation(EventRig::kPbx, kExtension, record), kNoError);
            record[kOutsideCallsByte] = 0;
            ASSERT_EQ(database.SaveDerivedProgrammation(EventRig::kPbx, record), kNoError);
            ASSERT_EQ(database.OweToPbx(EventRig::kPbx, kExtension, CSqlDatabase::OwedKind::kOutsideCalls,
                                        QByteArray(1, '\0')),
                      kNoError);
        }
        ASSERT_TRUE(Rig().Simulvex().Command(QStringLiteral("fault refuse-settings on")).startsWith(QLatin1String("OK")));
        std::vector<std::pair<OwedChangeKind, bool>> told;
        EXPECT_EQ(Rig().ReopenLink({}, [&](int extension, OwedChangeKind kind, bool taken) {
            EXPECT_EQ(extension, kExtension);
            told.emplace_back(kind, taken);
        }),
                  kNoError);
        const std::vector<std::pair<OwedChangeKind, bool>> expected{{c.told, false}};
        EXPECT_EQ(told, expected);
        std::vector<CSqlDatabase::OwedChange> owed;
        ASSERT_EQ(database.ReadOwedChanges(EventRig::kPbx, owed), kNoError);
        ASSERT_EQ(owed.size(), 1u);
        EXPECT_EQ(owed[0].extension, kExtension);
        EXPECT_EQ(owed[0].kind, c.owed);
        if (c.pbxRestarts) {
            EXPECT_EQ(Stored(kExtension), daily);
            EXPECT_EQ(OnPbx(kExtension), (WakeUpBytes{kExtension, 0, 7, 0, 0}));
        } else {
            QByteArray stored;
            ASSERT_EQ(database.ReadDerivedProgrammation(EventRig::kPbx, kExtension, stored), kNoError);
            EXPECT_EQ(stored.at(kOutsideCallsByte), 0);
        }
        // The PBX takes settings again: what is owed is given.
        ASSERT_TRUE(Rig().Simulvex().Command(QStringLiteral("fault refuse-settings off")).startsWith(QLatin1String("OK")));
        Rig().GiveOwed({});
        ASSERT_EQ(database.ReadOwedChanges(EventRig::kPbx, owed), kNoError);
        EXPECT_TRUE(owed.empty());
    }
    EXPECT_EQ(OnPbx(kExtension), daily);
}

// Start-up reads that end after the extensions' status rows were replaced (a termination signal, a PBX that
// stops answering) leave the catalog with the wake-ups it had, for the next opening to give back.
TEST_P(PbxRestartWakeUpsTest, ReadsEndedAfterTheStatesLeaveTheWakeUpsStoredForTheNextOpening)
{
    const WakeUpBytes daily{1, 1, 6, 30, 0};
    ASSERT_EQ(Rig().Client().SetWakeUp(EventRig::kPbx, daily, kSeconds), kNoError);
    ASSERT_EQ(Rig().Database().UpdateWakeUp(EventRig::kPbx,
                                            QByteArray(reinterpret_cast<const char*>(daily.data()), daily.size())),
              kNoError);
    Rig().Simulvex().Kill();
    ASSERT_TRUE(Rig().RestartSimulvex());

    // Ended once the lines' states are being read: every extension's status row is new by then.
    const QString lines = Rig().Table(QStringLiteral("LineStatus"));
    ASSERT_EQ(Rig().Rows(QStringLiteral("DELETE FROM ") + lines), QStringList());
    const auto linesRead = [&] { return Rig().Rows(QStringLiteral("SELECT IndiceOggetto FROM ") + lines).size() > 0; };
    EXPECT_EQ(Rig().ReopenLink(linesRead), kStartupReadsStopped);
    EXPECT_EQ(Stored(1), daily);

    ASSERT_EQ(Rig().ReopenLink(), kNoError);
    EXPECT_EQ(OnPbx(1), daily);
    EXPECT_EQ(Stored(1), daily);
}

// The wake-ups kept before the engine's start makes the tables anew are all of a PBX's or none: a status row
// that cannot be read (its extension index lost) leaves the PBX with none, named for the engine's log,
// rather than a part of them taken for the whole.
TEST_P(PbxRestartWakeUpsTest, TheWakeUpsKeptBeforeTheStartAreAllOfAPbxsOrNone)
{
    const WakeUpBytes daily{1, 1, 6, 30, 0};
    ASSERT_EQ(Rig().Database().UpdateWakeUp(EventRig::kPbx,
                                            QByteArray(reinterpret_cast<const char*>(daily.data()), daily.size())),
              kNoError);
    WakeUpsBeforeStart kept;
    kept.Read(Rig().Database().Parameters(), kServer);
    EXPECT_EQ(kept.Of(QStringLiteral("PBX1")).value(1).left(4), QByteArray::fromHex("0101061E"));
    EXPECT_TRUE(kept.UnreadPbxs().isEmpty());

    ASSERT_TRUE(Catalog().Execute(QStringLiteral("UPDATE DerivedStatus_PBX1 SET IndiceOggetto=NULL WHERE IndiceOggetto=0")));
    kept.Read(Rig().Database().Parameters(), kServer);
    EXPECT_TRUE(kept.Of(QStringLiteral("PBX1")).isEmpty());
    ASSERT_EQ(kept.UnreadPbxs().size(), 1);
    EXPECT_EQ(kept.UnreadPbxs()[0].pbx, EventRig::kPbx);
    EXPECT_EQ(kept.UnreadPbxs()[0].identifier, QStringLiteral("PBX1"));
}

INSTANTIATE_DB_TEST(PbxRestartWakeUpsTest);

}  // namespace
