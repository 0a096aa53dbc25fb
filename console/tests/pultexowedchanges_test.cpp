// A change a desk stored while the PBX did not answer, on each database, given by the running console to a PBX
// (Simulvex) whose link stays open: taken, the row owed goes and the report says so; refused, it stays owed,
// the catalog keeps what the desk meant and the report says the PBX refused it.
#include "consolesuite.h"
#include "engineclient.h"
#include "pbxobjecttype.h"
#include "sqldatabase.h"
#include "stringtable.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWaitMs = 20000;
constexpr int kSeconds = 6;
constexpr int kLineLookMs = 50;
constexpr unsigned kGivenString = 60790;
constexpr unsigned kRefusedString = 60795;
constexpr int kRetrySeconds = 30;  // the engine's pause before a refused change is tried again
constexpr unsigned kOutsideCallsString = 60792;
constexpr unsigned kMissedString = 60794;

class PultexOwedChangesTest : public ::testing::TestWithParam<DbBackend> {
protected:
    // The report line of the extension's outside calls, in either language (read as it comes).
    bool Told(unsigned id, int extension)
    {
        for (const bool english : {false, true}) {
            QString line = LoadResString(id, english)
                               .arg(0)
                               .arg(QStringLiteral("CENTRALE"))
                               .arg(extension)
                               .arg(LoadResString(kOutsideCallsString, english));
            if (id == kRefusedString)
                line = line.arg(kRetrySeconds);
            if (!m_suite.WaitForLine(line, kLineLookMs).isEmpty())
                return true;
        }
        return false;
    }

    // What the desk does when the PBX does not answer: stores the outside calls closed and owes them.
    void OweClosed(CSqlDatabase& database, int extension)
    {
        QByteArray record;
        ASSERT_EQ(database.ReadDerivedProgrammation(0, extension, record), kNoError);
        ASSERT_GT(record.size(), kOutsideCallsByte);
        record[kOutsideCallsByte] = 0;
        ASSERT_EQ(database.SaveDerivedProgrammation(0, record), kNoError);
        ASSERT_EQ(database.OweToPbx(0, extension, CSqlDatabase::OwedKind::kOutsideCalls, QByteArray(1, '\0')), kNoError);
    }

    static std::size_t Owed(CSqlDatabase& database)
    {
        std::vector<CSqlDatabase::OwedChange> owed;
        EXPECT_EQ(database.ReadOwedChanges(0, owed), kNoError);
        return owed.size();
    }

    int OutsideCallsOnPbx(int extension)
    {
        ProgrammingRecord record{};
        EXPECT_EQ(CEngineClient("127.0.0.1", m_suite.Ports().requestPort)
                      .ReadProgrammation(0, kObjectExtension, static_cast<std::uint8_t>(extension), record, kSeconds),
                  kNoError);
        return record[kOutsideCallsByte];
    }

    // Simulvex with three extensions, the console on the test's database, and a desk's connection to its
    // catalog in m_database.
    void StartWithDesk()
    {
        DatabaseSettings settings;
        QString skipReason;
        if (!TestDatabaseSettings(GetParam(), settings, skipReason))
            GTEST_SKIP() << skipReason.toStdString();
        ASSERT_TRUE(m_suite.IsValid());
        const QString failure = m_suite.StartInSimulation({QStringLiteral("set extensions 3")}, settings);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        m_database = std::make_unique<CSqlDatabase>(m_suite.CatalogParameters(settings));
        ASSERT_EQ(m_database->Connect(QString()), kNoError);
        if (m_database->PbxCount() == 0) {
            ASSERT_EQ(m_database->LoadEngineConfiguration(), kNoError);
        }
    }

    ConsoleSuite m_suite;
    std::unique_ptr<CSqlDatabase> m_database;
};

TEST_P(PultexOwedChangesTest, AChangeOwedIsGivenWhileTheLinkStaysOpenAndOneRefusedStaysOwed)
{
    StartWithDesk();
    if (IsSkipped() || HasFatalFailure())
        return;
    CSqlDatabase& database = *m_database;
    // A new PBX lets every extension call out.
    ASSERT_EQ(OutsideCallsOnPbx(1), 1);

    OweClosed(database, 1);
    ASSERT_TRUE(WaitFor([&] { return Owed(database) == 0; }, kWaitMs)) << m_suite.Lines().join(u'\n').toStdString();
    EXPECT_EQ(OutsideCallsOnPbx(1), 0);
    EXPECT_TRUE(WaitFor([&] { return Told(kGivenString, 1); }, kWaitMs));

    ASSERT_TRUE(m_suite.SimulvexCommand(QStringLiteral("fault refuse-settings on")).startsWith(QLatin1String("OK")));
    OweClosed(database, 2);
    // Said as a refusal, not as a PBX that did not answer.
    EXPECT_TRUE(WaitFor([&] { return Told(kRefusedString, 2); }, kWaitMs)) << m_suite.Lines().join(u'\n').toStdString();
    EXPECT_EQ(Owed(database), 1u);
    QByteArray stored;
    ASSERT_EQ(database.ReadDerivedProgrammation(0, 2, stored), kNoError);
    EXPECT_EQ(stored.at(kOutsideCallsByte), 0);
    EXPECT_EQ(OutsideCallsOnPbx(2), 1);
    EXPECT_EQ(m_suite.StopConsole(), 0);
}

// A single wake-up a desk owed ten minutes ago for three minutes ago: the running console does not give it
// (the PBX would ring it tomorrow), gives the PBX the wake-up off in its place, keeps it as missed and says so.
TEST_P(PultexOwedChangesTest, AnOwedSingleWakeUpWhoseTimePassedIsNotGivenAndIsSaidMissed)
{
    StartWithDesk();
    if (IsSkipped() || HasFatalFailure())
        return;
    CSqlDatabase& database = *m_database;
    CEngineClient client("127.0.0.1", m_suite.Ports().requestPort);
    ASSERT_EQ(client.SetWakeUp(0, WakeUpBytes{1, 1, 6, 30, 0}, kSeconds), kNoError);  // daily 06:30 on the PBX

    const QDateTime now = QDateTime::currentDateTime();
    const QTime at = now.addSecs(-180).time();
    const QByteArray single("\x01\x02", 2);
    const QByteArray meant = single + QByteArray(1, static_cast<char>(at.hour())) +
                             QByteArray(1, static_cast<char>(at.minute())) + QByteArray(1, '\0');
    ASSERT_EQ(database.UpdateWakeUp(0, meant), kNoError);
    ASSERT_EQ(database.OweToPbx(0, 1, CSqlDatabase::OwedKind::kWakeUp, meant, now.toSecsSinceEpoch() - 600), kNoError);

    const QString time = at.toString(QStringLiteral("HH:mm"));
    const auto said = [&] {
        for (const bool english : {false, true})
            if (!m_suite.WaitForLine(LoadResString(kMissedString, english).arg(0).arg(QStringLiteral("CENTRALE")).arg(1).arg(time),
                                     kLineLookMs)
                     .isEmpty())
                return true;
        return false;
    };
    EXPECT_TRUE(WaitFor(said, kWaitMs)) << m_suite.Lines().join(u'\n').toStdString();
    const auto onlyMissed = [&] {
        std::vector<CSqlDatabase::OwedChange> owed;
        return database.ReadOwedChanges(0, owed) == kNoError && owed.size() == 1 &&
               owed[0].kind == CSqlDatabase::OwedKind::kMissedWakeUp;
    };
    ASSERT_TRUE(WaitFor(onlyMissed, kWaitMs)) << m_suite.Lines().join(u'\n').toStdString();
    WakeUpBytes onPbx{};
    ASSERT_EQ(client.ReadWakeUp(0, 1, onPbx, kSeconds), kNoError);
    EXPECT_EQ(onPbx[1], 0) << "the PBX holds the wake-up off, neither the daily one nor the missed single";
    QByteArray stored;
    ASSERT_EQ(database.ReadWakeUp(0, 1, stored), kNoError);
    EXPECT_EQ(stored.at(1), 0);
    EXPECT_EQ(m_suite.StopConsole(), 0);
}

// A PBX silent long enough for the link check's probe to fail (its status then failed, the link still open),
// and a change a desk owed meanwhile: given within seconds of the PBX answering again, not at the next probe
// a minute later. The bound is under that minute.
TEST_P(PultexOwedChangesTest, AChangeOwedWhileThePbxWasSilentIsGivenSecondsAfterItAnswersAgain)
{
    constexpr int kProbeFailsMs = 120000;  // a minute of silence, then the probe's own wait
    constexpr int kGivenWithinMs = 30000;  // the next probe comes a minute after the failed one
    StartWithDesk();
    if (IsSkipped() || HasFatalFailure())
        return;
    CSqlDatabase& database = *m_database;
    ASSERT_EQ(OutsideCallsOnPbx(1), 1);
    ASSERT_TRUE(m_suite.SimulvexCommand(QStringLiteral("fault silence on")).startsWith(QLatin1String("OK")));
    const auto probeFailed = [&] {
        quint8 state = 0;
        return database.ReadComStat(database.PbxComId(0), state) == kNoError && state != kNoError;
    };
    ASSERT_TRUE(WaitFor(probeFailed, kProbeFailsMs)) << m_suite.Lines().join(u'\n').toStdString();

    OweClosed(database, 1);
    ASSERT_TRUE(m_suite.SimulvexCommand(QStringLiteral("fault silence off")).startsWith(QLatin1String("OK")));
    EXPECT_TRUE(WaitFor([&] { return Owed(database) == 0; }, kGivenWithinMs)) << m_suite.Lines().join(u'\n').toStdString();
    EXPECT_EQ(OutsideCallsOnPbx(1), 0);
    EXPECT_EQ(m_suite.StopConsole(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, PultexOwedChangesTest, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return info.param == DbBackend::kSqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
