// The engine's claim of its catalog: one engine per catalog whatever path reaches the file, held through
// a restart of the database server, and the only connection that makes or drops the PBXs' tables.
#include "sqldatabase.h"

#include "dbtest.h"
#include "engineclaimfile.h"
#include "engineerrorcode.h"
#include "installationdatabase.h"
#include "testpostgrescluster.h"
#include "waitfor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>
#include <iostream>
#include <vector>

#include <unistd.h>

namespace {

using EngineClaimTest = DbTest;

const QString kAlfa = QStringLiteral("ALFA");
const QString kBeta = QStringLiteral("BETA");
const QString kPbx = QStringLiteral("PBX1");
const QString kCatalogServer = QStringLiteral("server");
// A second suite's start in its own process, sanitizers and all.
constexpr int kProcessMs = 60000;

// The running engine of computer ALFA, with one PBX whose tables hold rows.
std::unique_ptr<CSqlDatabase> StartAlfaEngine(const DbParameters& parameters)
{
    auto alfa = std::make_unique<CSqlDatabase>(parameters);
    alfa->SetComputerName(kAlfa);
    alfa->SetClaimant(QStringLiteral("alfa-engine"));
    EXPECT_EQ(alfa->ConnectAndCreateSchema(kCatalogServer), kNoError) << alfa->LastError().toStdString();
    if (alfa->PbxCount() == 0) {
        EXPECT_EQ(alfa->InsertEngineConfiguration(0, kPbx, 0), kNoError);
    }
    EXPECT_EQ(alfa->ConnectAndCreateSchema(kCatalogServer), kNoError) << alfa->LastError().toStdString();
    EXPECT_EQ(alfa->OpenRecordset(QStringLiteral("INSERT INTO DerivedStatus_PBX1 (IndiceOggetto, Stato) VALUES (0, 2)")),
              kNoError);
    EXPECT_EQ(alfa->SaveInitialization(0, QByteArray(77, '\x01')), kNoError);
    return alfa;
}

// Every table's rows, before and after, on one line of the test's output.
void PrintRows(const char* what, const QMap<QString, int>& before, const QMap<QString, int>& after)
{
    std::cout << what << ": " << before.size() << " tables before, " << after.size() << " after; rows before/after:";
    for (auto table = before.cbegin(); table != before.cend(); ++table)
        std::cout << ' ' << table.key().toStdString() << ' ' << table.value() << '/' << after.value(table.key(), -1);
    std::cout << std::endl;
}

// A second program (another suite folder, another computer's wizard) on the same catalog.
std::unique_ptr<CSqlDatabase> SecondProgram(const DbParameters& parameters, const QString& computer)
{
    auto second = std::make_unique<CSqlDatabase>(parameters);
    second->SetComputerName(computer);
    second->SetClaimant(QStringLiteral("second-program"));
    return second;
}

// The paths by which a second suite may reach `catalog`, each made on demand: the same path, a symbolic
// link and hard links, in `folder` and beside the catalog. `named`: whether the claim's holder is read
// through it (the "-engine" file is found beside the path a symbolic link resolves to).
struct CatalogPath {
    const char* what;
    QString path;
    std::function<bool()> make;
    bool named;
};
std::vector<CatalogPath> CatalogPaths(const QString& catalog, const QTemporaryDir& folder)
{
    const auto hardLink = [catalog](const QString& path) {
        return [catalog, path] {
            return ::link(QFile::encodeName(catalog).constData(), QFile::encodeName(path).constData()) == 0;
        };
    };
    const QString linked = folder.filePath(QStringLiteral("Linked.sqlite"));
    const QString hard = folder.filePath(QStringLiteral("Hard.sqlite"));
    const QString beside = catalog + QStringLiteral(".copy");
    return {
        {"the same path", catalog, [] { return true; }, true},
        {"a symbolic link", linked, [catalog, linked] { return QFile::link(catalog, linked); }, true},
        {"a hard link in another folder", hard, hardLink(hard), false},
        {"a hard link beside it", beside, hardLink(beside), false},
    };
}

// Another path to the running engine's SQLite catalog is the same file, so the same claim: a second
// claim through it is refused, and the claim is seen held through it; the holder's name is found through
// any path that resolves to the catalog's own (a symbolic link).
TEST_P(EngineClaimTest, AnyPathToTheSqliteCatalogFindsTheClaimOfTheEngineThatServesIt)
{
    if (GetParam() != DbBackend::kSqlite)
        GTEST_SKIP() << "a PostgreSQL catalog is reached by its name alone";
    const QString catalog = Parameters().file;
    auto alfa = StartAlfaEngine(Parameters());
    QTemporaryDir secondSuite;
    ASSERT_TRUE(secondSuite.isValid());
    const std::vector<CatalogPath> cases = CatalogPaths(catalog, secondSuite);
    for (const auto& [path, second, make, named] : cases) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(make());
        EngineClaimFile claim(second);
        EXPECT_EQ(claim.Take(QStringLiteral("Pultex engine second-program: BETA")), EngineClaimFile::Outcome::kHeld);
        QString holder;
        bool held = false;
        ASSERT_TRUE(claim.ReadHolder(holder, held)) << claim.ErrorText().toStdString();
        EXPECT_TRUE(held);
        if (named) {
            EXPECT_TRUE(holder.endsWith(kAlfa)) << holder.toStdString();
        }
    }
    // Once ALFA's engine is gone, the catalog may be claimed through another path.
    alfa.reset();
    EngineClaimFile claim(cases[2].path);
    EXPECT_EQ(claim.Take(QStringLiteral("Pultex engine second-program: BETA")), EngineClaimFile::Outcome::kTaken)
        << claim.ErrorText().toStdString();
}

// A second suite folder whose catalog is a symbolic link to the running engine's: its server start is
// refused naming ALFA, a drop through it is refused too, and no table or row changes.
TEST_P(EngineClaimTest, ASecondSuiteReachingTheCatalogByALinkLeavesEveryRow)
{
    if (GetParam() != DbBackend::kSqlite)
        GTEST_SKIP() << "a PostgreSQL catalog is reached by its name alone";
    auto alfa = StartAlfaEngine(Parameters());
    const QMap<QString, int> before = CatalogRows(*alfa);
    ASSERT_EQ(before.value(QStringLiteral("derivedstatus_pbx1")), 1);
    ASSERT_EQ(before.value(QStringLiteral("initialization_pbx1")), 1);
    QTemporaryDir secondSuite;
    ASSERT_TRUE(secondSuite.isValid());
    DbParameters parameters = Parameters();
    parameters.file = secondSuite.filePath(QStringLiteral("Corvanti.sqlite"));
    ASSERT_TRUE(QFile::link(Parameters().file, parameters.file));

    auto other = SecondProgram(parameters, kAlfa);
    EXPECT_EQ(other->ConnectAndCreateSchema(kCatalogServer), kDbNotConnected) << other->LastError().toStdString();
    EXPECT_EQ(other->Refusal(), CSqlDatabase::ServerRefusal::kServedElsewhere);
    EXPECT_EQ(other->RefusingComputer(), kAlfa);
    EXPECT_EQ(CatalogRows(*alfa), before);
    ASSERT_EQ(other->Connect(kCatalogServer), kNoError) << other->LastError().toStdString();
    EXPECT_EQ(other->DropPbxTables(), kDbTableDropFailed);
    EXPECT_EQ(CatalogRows(*alfa), before);
    PrintRows("a second suite by a symbolic link", before, CatalogRows(*alfa));

    // Once ALFA's engine is gone, the second suite may serve the catalog through its link.
    alfa.reset();
    auto second = SecondProgram(parameters, kBeta);
    EXPECT_EQ(second->ConnectAndCreateSchema(kCatalogServer), kNoError) << second->LastError().toStdString();
    QString serving;
    CSqlDatabase reader(Parameters());
    ASSERT_EQ(reader.Connect(kCatalogServer), kNoError);
    ASSERT_EQ(reader.EngineComputer(serving), kNoError);
    EXPECT_EQ(serving, kBeta);
}

// The second suite of the next test, in a process of its own as a second suite folder's Pultex is: its
// server start on the catalog the variable names. Run only by that test.
const char kSecondSuiteCatalog[] = "CORVANTI_SECOND_SUITE_CATALOG";

TEST(EngineClaimProcessTest, DISABLED_SecondSuiteStartsAsServer)
{
    const QString catalog = qEnvironmentVariable(kSecondSuiteCatalog);
    if (catalog.isEmpty())
        GTEST_SKIP() << "run by the test of a second suite's process";
    DbParameters parameters;
    parameters.file = catalog;
    CSqlDatabase second(parameters);
    second.SetComputerName(kBeta);
    second.SetClaimant(QStringLiteral("second-suite"));
    EXPECT_EQ(second.ConnectAndCreateSchema(kCatalogServer), kDbNotConnected) << second.LastError().toStdString();
    EXPECT_EQ(second.Refusal(), CSqlDatabase::ServerRefusal::kServedElsewhere) << second.LastError().toStdString();
}

// A second suite folder in another process, whose catalog is a symbolic link, a hard link or the same path
// as the running engine's: its server start is refused, and every row of the engine's tables stays.
TEST_P(EngineClaimTest, ASecondSuitesProcessReachingTheCatalogByAnyPathLeavesEveryRow)
{
    if (GetParam() != DbBackend::kSqlite)
        GTEST_SKIP() << "a PostgreSQL catalog is reached by its name alone";
    const QString catalog = Parameters().file;
    auto alfa = StartAlfaEngine(Parameters());
    const QMap<QString, int> before = CatalogRows(*alfa);
    QTemporaryDir secondSuite;
    ASSERT_TRUE(secondSuite.isValid());
    for (const CatalogPath& path : CatalogPaths(catalog, secondSuite)) {
        SCOPED_TRACE(path.what);
        ASSERT_TRUE(path.make());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kSecondSuiteCatalog), path.path);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_also_run_disabled_tests"),
                       QStringLiteral("--gtest_filter=EngineClaimProcessTest.DISABLED_SecondSuiteStartsAsServer")});
        ASSERT_TRUE(process.waitForFinished(kProcessMs));
        EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
        const QMap<QString, int> after = CatalogRows(*alfa);
        EXPECT_EQ(after, before);
        PrintRows(path.what, before, after);
    }
}

// The server's first step takes the claim and touches no table: the tables of a catalog that no engine
// serves now (its engine was killed) keep their rows until the server role is chosen, and a connection
// that holds no claim, of any program, neither drops nor makes them.
TEST_P(EngineClaimTest, TablesAreMadeOnlyUnderTheClaimAndNotBeforeTheServerRoleIsChosen)
{
    auto alfa = StartAlfaEngine(Parameters());
    const QMap<QString, int> before = CatalogRows(*alfa);
    alfa.reset();  // the engine ended; its catalog is free

    CSqlDatabase client(Parameters());
    client.SetClaimant(QStringLiteral("client"));
    ASSERT_EQ(client.Connect(kServer), kNoError);
    EXPECT_EQ(client.DropPbxTables(), kDbTableDropFailed);
    EXPECT_EQ(client.CreateSchema(), kDbTableDropFailed);
    EXPECT_EQ(client.UpdateEngineConfiguration(0, QStringLiteral("PBX2"), 0), kDbTableDropFailed);
    EXPECT_EQ(CatalogRows(client), before);

    auto wizard = SecondProgram(Parameters(), kBeta);
    ASSERT_EQ(wizard->ConnectAndClaim(kServer), kNoError) << wizard->LastError().toStdString();
    EXPECT_TRUE(wizard->HoldsCatalog());
    EXPECT_EQ(CatalogRows(client), before);
    QString serving;
    ASSERT_EQ(client.EngineComputer(serving), kNoError);
    EXPECT_EQ(serving, kBeta);

    // The server role is chosen: the tables are made anew by the claim's holder.
    ASSERT_EQ(wizard->CreateSchema(), kNoError) << wizard->LastError().toStdString();
    const QMap<QString, int> after = CatalogRows(client);
    EXPECT_EQ(after.value(QStringLiteral("derivedstatus_pbx1")), 0);
    EXPECT_EQ(after.value(QStringLiteral("initialization_pbx1")), 0);
}

class EngineClaimRestartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_cluster.SkipReason().isEmpty())
            GTEST_SKIP() << m_cluster.SkipReason().toStdString();
        ASSERT_TRUE(m_cluster.Start()) << m_cluster.Error().toStdString();
        m_parameters = DbParametersFor(m_cluster.Settings(QStringLiteral("corvanti")));
    }

    bool Restart() { return m_cluster.Stop() && m_cluster.Start(); }

    TestPostgresCluster m_cluster;
    DbParameters m_parameters;
};

// The server restarts under a running engine: its session, and the lock that was its claim, are gone.
// The engine's own check takes the claim again as soon as the server answers, with no PBX event needed:
// a second program's server start after that is refused and changes nothing.
TEST_F(EngineClaimRestartTest, TheEngineTakesItsClaimAgainAtItsOwnCheckOnceTheServerAnswers)
{
    auto alfa = StartAlfaEngine(m_parameters);
    const QMap<QString, int> before = CatalogRows(*alfa);
    ASSERT_TRUE(Restart()) << m_cluster.Error().toStdString();

    EXPECT_EQ(alfa->HoldClaim(), kNoError) << alfa->LastError().toStdString();
    EXPECT_TRUE(alfa->HoldsCatalog());
    auto wizard = SecondProgram(m_parameters, kBeta);
    EXPECT_EQ(wizard->ConnectAndClaim(kCatalogServer), kDbNotConnected);
    EXPECT_EQ(wizard->Refusal(), CSqlDatabase::ServerRefusal::kServedElsewhere);
    EXPECT_EQ(wizard->RefusingComputer(), kAlfa);
    EXPECT_EQ(CatalogRows(*alfa), before);
    PrintRows("a second program's server start after a restart of the server", before, CatalogRows(*alfa));
}

// Another program's wizard takes the claim while the server is back and the engine has not yet looked:
// the engine's connection, opened again, runs nothing on the catalog - no write of a PBX event, no check,
// no drop - and says whose the catalog is; once that program lets the catalog go, the engine takes it
// again and writes.
TEST_F(EngineClaimRestartTest, AnEngineThatReconnectsWhileAnotherHoldsTheClaimWritesNothingUntilItHasItAgain)
{
    auto alfa = StartAlfaEngine(m_parameters);
    ASSERT_TRUE(Restart()) << m_cluster.Error().toStdString();
    auto wizard = SecondProgram(m_parameters, kBeta);
    ASSERT_EQ(wizard->ConnectAndClaim(kCatalogServer), kNoError) << wizard->LastError().toStdString();
    const QMap<QString, int> before = CatalogRows(*wizard);

    const struct {
        const char* step;
        std::function<int()> run;
    } steps[] = {
        {"the engine's check", [&] { return alfa->HoldClaim(); }},
        {"a PBX record stored", [&] { return alfa->SaveInitialization(0, QByteArray(77, '\x02')); }},
        {"a row written", [&] { return alfa->OpenRecordset(QStringLiteral("DELETE FROM DerivedStatus_PBX1")); }},
        {"the snapshot tables dropped", [&] { return alfa->DropPbxTables(); }},
        {"the engine's check again", [&] { return alfa->HoldClaim(); }},
    };
    for (const auto& [step, run] : steps) {
        SCOPED_TRACE(step);
        EXPECT_NE(run(), kNoError);
        EXPECT_FALSE(alfa->HoldsCatalog());
        EXPECT_EQ(CatalogRows(*wizard), before);
    }
    EXPECT_EQ(alfa->Refusal(), CSqlDatabase::ServerRefusal::kServedElsewhere);
    EXPECT_EQ(alfa->RefusingComputer(), kBeta);
    PrintRows("an engine reconnecting while a wizard holds the claim", before, CatalogRows(*wizard));

    wizard.reset();  // its session ends, and its lock with it, as the server gets to it
    EXPECT_TRUE(WaitFor([&] { return alfa->HoldClaim() == kNoError; })) << alfa->LastError().toStdString();
    EXPECT_TRUE(alfa->HoldsCatalog());
    EXPECT_EQ(alfa->Refusal(), CSqlDatabase::ServerRefusal::kNone);
    EXPECT_EQ(alfa->SaveInitialization(0, QByteArray(77, '\x02')), kNoError) << alfa->LastError().toStdString();
}

INSTANTIATE_DB_TEST(EngineClaimTest);

}  // namespace
