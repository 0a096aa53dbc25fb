// The engine's claim of its catalog: one engine per catalog whatever path reaches the file, held through
// a restart of the database server, and the only connection that makes or drops the PBXs' tables.
#include "sqldatabase.h"

#include "childprocesstest.h"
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
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstdio>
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

// The tests of one backend only.
class EngineClaimSqliteTest : public EngineClaimTest {};

// Another path to the running engine's SQLite catalog is the same file, so the same claim: a second
// claim through it is refused, and the claim is seen held through it; the holder's name is found through
// any path that resolves to the catalog's own (a symbolic link).
TEST_P(EngineClaimSqliteTest, AnyPathToTheSqliteCatalogFindsTheClaimOfTheEngineThatServesIt)
{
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
TEST_P(EngineClaimSqliteTest, ASecondSuiteReachingTheCatalogByALinkLeavesEveryRow)
{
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
const char kSecondSuiteNamed[] = "CORVANTI_SECOND_SUITE_NAMED";

TEST(EngineClaimChildProcess, SecondSuiteStartsAsServer)
{
    const QString catalog = qEnvironmentVariable(kSecondSuiteCatalog);
    ASSERT_FALSE(catalog.isEmpty()) << "run by the test of a second suite's process";
    DbParameters parameters;
    parameters.file = catalog;
    CSqlDatabase second(parameters);
    second.SetComputerName(kBeta);
    second.SetClaimant(QStringLiteral("second-suite"));
    EXPECT_EQ(second.ConnectAndCreateSchema(kCatalogServer), kDbNotConnected) << second.LastError().toStdString();
    EXPECT_EQ(second.Refusal(), CSqlDatabase::ServerRefusal::kServedElsewhere) << second.LastError().toStdString();
    // The engine's computer where its claim's name is read through this path; else the catalog is said to
    // be another name of that engine's file, rather than naming no computer.
    const bool named = qEnvironmentVariable(kSecondSuiteNamed) == QLatin1String("1");
    EXPECT_EQ(second.RefusedByAnotherName(), !named);
    if (named) {
        EXPECT_EQ(second.RefusingComputer(), kAlfa);
    }
}

// A second suite folder in another process, whose catalog is a symbolic link, a hard link or the same path
// as the running engine's: its server start is refused, naming the engine's computer or, through a hard
// link, saying the catalog is another name of its file; every row of the engine's tables stays.
TEST_P(EngineClaimSqliteTest, ASecondSuitesProcessReachingTheCatalogByAnyPathLeavesEveryRow)
{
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
        environment.insert(QString::fromLatin1(kSecondSuiteNamed), path.named ? QStringLiteral("1") : QStringLiteral("0"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(ChildProcessProgram(), ChildProcessTestArguments(QStringLiteral("EngineClaimChildProcess"),
                                                                       QStringLiteral("SecondSuiteStartsAsServer")));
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

// The sessions the server has opened on this catalog so far, once every session but this one has ended.
qint64 SessionsSoFar(CSqlDatabase& database)
{
    const auto number = [&database](const char* sql) {
        QString text;
        double value = -1;
        if (database.OpenRecordset(QString::fromLatin1(sql)) != kNoError || database.IsEof() ||
            database.GetFieldValue(QStringLiteral("N"), text, value) != kNoError)
            value = -1;
        database.CloseRecordset();
        return static_cast<qint64>(value);
    };
    const auto read = [&](const char* sql) {
        database.OpenRecordset(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        database.CloseRecordset();
        return number(sql);
    };
    EXPECT_TRUE(WaitFor([&] {
        return read("SELECT count(*) AS N FROM pg_stat_activity WHERE datname = current_database() AND "
                    "pid <> pg_backend_pid()") == 0;
    }));
    return read("SELECT sessions AS N FROM pg_stat_database WHERE datname = current_database()");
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

// Another program's wizard takes the claim while the server is back, the engine's heartbeat stale:
// the engine's connection, opened again, runs nothing on the catalog - no write of a PBX event, no check,
// no drop - and says whose the catalog is; once that program lets the catalog go, the engine takes it
// again and writes.
TEST_F(EngineClaimRestartTest, AnEngineThatReconnectsWhileAnotherHoldsTheClaimWritesNothingUntilItHasItAgain)
{
    auto alfa = StartAlfaEngine(m_parameters);
    ASSERT_TRUE(Restart()) << m_cluster.Error().toStdString();
    auto wizard = SecondProgram(m_parameters, kBeta);
    // The server was away longer than the engine's heartbeat keeps the catalog: the wizard may take it.
    ASSERT_TRUE(AgeEngineClaimHeartbeat(m_parameters));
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
    // Refused, the engine's statements fail at once: not each opens a session that is refused again.
    const qint64 sessions = SessionsSoFar(*wizard);
    for (int statement = 0; statement < 5; ++statement) {
        EXPECT_NE(alfa->OpenRecordset(QStringLiteral("SELECT count(*) FROM DerivedStatus_PBX1")), kNoError);
        alfa->CloseRecordset();
    }
    EXPECT_LE(SessionsSoFar(*wizard) - sessions, 2);
    EXPECT_EQ(alfa->Refusal(), CSqlDatabase::ServerRefusal::kServedElsewhere);

    wizard.reset();  // its session ends, and its lock with it, as the server gets to it
    EXPECT_TRUE(WaitFor([&] { return alfa->HoldClaim() == kNoError; })) << alfa->LastError().toStdString();
    EXPECT_TRUE(alfa->HoldsCatalog());
    EXPECT_EQ(alfa->Refusal(), CSqlDatabase::ServerRefusal::kNone);
    EXPECT_EQ(alfa->SaveInitialization(0, QByteArray(77, '\x02')), kNoError) << alfa->LastError().toStdString();
}

// The server answers again before the engine has looked: the lock its session held is gone, but its
// heartbeat is not. A second program's server start at that moment - on the engine's computer (a second
// suite folder) or another - is refused naming the engine's computer and changes no row; the engine then
// takes its claim back and stores again.
TEST_F(EngineClaimRestartTest, AServerStartAsTheServerAnswersAgainIsRefusedWhileTheEngineLives)
{
    auto alfa = StartAlfaEngine(m_parameters);
    const QMap<QString, int> before = CatalogRows(*alfa);
    ASSERT_TRUE(Restart()) << m_cluster.Error().toStdString();

    for (const QString& computer : {kAlfa, kBeta}) {
        SCOPED_TRACE(computer.toStdString());
        auto wizard = SecondProgram(m_parameters, computer);
        EXPECT_EQ(wizard->ConnectAndClaim(kCatalogServer), kDbNotConnected);
        EXPECT_FALSE(wizard->HoldsCatalog());
        EXPECT_EQ(wizard->Refusal(), CSqlDatabase::ServerRefusal::kServedElsewhere);
        EXPECT_EQ(wizard->RefusingComputer(), kAlfa);
        ASSERT_EQ(wizard->Connect(kCatalogServer), kNoError) << wizard->LastError().toStdString();
        EXPECT_NE(wizard->CreateSchema(), kNoError);
        EXPECT_EQ(CatalogRows(*wizard), before);
    }
    EXPECT_EQ(alfa->HoldClaim(), kNoError) << alfa->LastError().toStdString();
    EXPECT_TRUE(alfa->HoldsCatalog());
    EXPECT_EQ(alfa->SaveInitialization(0, QByteArray(77, '\x03')), kNoError) << alfa->LastError().toStdString();
    PrintRows("a server start as the server answers again", before, CatalogRows(*alfa));
}

// The PostgreSQL catalog's claim row, as a test reaches it from the side.
int SetClaimRow(CSqlDatabase& database, const QString& assignments, const QString& claimant)
{
    return database.OpenRecordset(QStringLiteral("UPDATE EngineClaim SET %1 WHERE Claimant = ?").arg(assignments),
                                  {claimant});
}

// The number of a process of this computer that has ended.
qint64 EndedProcess()
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"));
    EXPECT_TRUE(process.waitForStarted(kProcessMs));
    const qint64 id = process.processId();
    EXPECT_TRUE(process.waitForFinished(kProcessMs));
    EXPECT_GT(id, 0);
    return id;
}

// The tests of one backend only.
class EngineClaimPostgresTest : public EngineClaimTest {};

// An engine restarted on its computer after its host went silent finds its predecessor's session still
// holding the claim: it takes over when the claim names a process of this computer that has ended (the
// session is ended, and the engine says so); it is refused when that process runs, or belongs to another
// computer.
TEST_P(EngineClaimPostgresTest, AClaimLeftByAnEndedProcessOfThisComputerIsTakenOver)
{
    const struct {
        const char* what;
        QString assignments;
        bool taken;
    } cases[] = {
        {"an ended process of this computer", QStringLiteral("ProcessId = %1, ProcessStart = 0").arg(EndedProcess()), true},
        {"a process that runs", QStringLiteral("ProcessId = ProcessId"), false},
        {"an ended process of another computer",
         QStringLiteral("ProcessId = %1, Machine = 'another-machine'").arg(EndedProcess()), false},
    };
    for (const auto& [what, assignments, taken] : cases) {
        SCOPED_TRACE(what);
        auto before = std::make_unique<CSqlDatabase>(Parameters());
        before->SetComputerName(kAlfa);
        before->SetClaimant(QStringLiteral("old-engine"));
        ASSERT_EQ(before->ConnectAndCreateSchema(kCatalogServer), kNoError) << before->LastError().toStdString();
        CSqlDatabase side(Parameters());
        ASSERT_EQ(side.Connect(kCatalogServer), kNoError);
        ASSERT_EQ(SetClaimRow(side, assignments, QStringLiteral("old-engine")), kNoError) << side.LastError().toStdString();

        CSqlDatabase after(Parameters());
        after.SetComputerName(kAlfa);
        after.SetClaimant(QStringLiteral("new-engine"));
        EXPECT_EQ(after.ConnectAndCreateSchema(kCatalogServer), taken ? kNoError : kDbNotConnected)
            << after.LastError().toStdString();
        EXPECT_EQ(after.HoldsCatalog(), taken);
        bool held = false;
        QString claimant;
        QString computer;
        ASSERT_EQ(side.ReadClaim(held, claimant, computer), kNoError);
        EXPECT_TRUE(held);
        EXPECT_EQ(claimant, taken ? QStringLiteral("new-engine") : QStringLiteral("old-engine"));
        EXPECT_EQ(!after.TakeClaimNote().isEmpty(), taken);
        if (!taken) {
            EXPECT_EQ(after.RefusingComputer(), kAlfa);
        } else {
            // The session left behind holds nothing: its engine, were it still there, is refused.
            EXPECT_NE(before->HoldClaim(), kNoError);
            EXPECT_FALSE(before->HoldsCatalog());
        }
    }
}

// The engine named in the claim's row no longer writes its heartbeat and its session is gone (a server
// restart, a hung statement), yet the engine still runs: it answers on its request port. No other
// program's server start takes the catalog then, and the refusal names that engine's computer; once
// nothing answers there, the claim is taken.
TEST_P(EngineClaimPostgresTest, AClaimWhoseEngineStillAnswersOnItsRequestPortIsNotTaken)
{
    const QString engineComputer = QStringLiteral("localhost");
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "the engine answers" : "nothing answers");
        QTcpServer requestServer;
        ASSERT_TRUE(requestServer.listen(QHostAddress::LocalHost));
        const quint16 port = requestServer.serverPort();
        if (!answers)
            requestServer.close();
        auto engine = std::make_unique<CSqlDatabase>(Parameters());
        engine->SetComputerName(engineComputer);
        engine->SetClaimant(QStringLiteral("running-engine"));
        ASSERT_EQ(engine->ConnectAndCreateSchema(kCatalogServer), kNoError) << engine->LastError().toStdString();
        engine.reset();  // its session ends, its lock with it; its row stays as it was last written

        auto wizard = SecondProgram(Parameters(), kBeta);
        ASSERT_TRUE(AgeEngineClaimHeartbeat(Parameters()));  // the engine stopped writing it long ago
        wizard->SetEngineRequestPort(port);
        const int result = wizard->ConnectAndClaim(kCatalogServer);
        if (answers) {
            EXPECT_EQ(result, kDbNotConnected);
            EXPECT_FALSE(wizard->HoldsCatalog());
            EXPECT_EQ(wizard->Refusal(), CSqlDatabase::ServerRefusal::kServedElsewhere);
            EXPECT_EQ(wizard->RefusingComputer(), engineComputer);
            EXPECT_TRUE(wizard->LastError().contains(QStringLiteral("request port"))) << wizard->LastError().toStdString();
            // The lock taken for the look is let go: the engine takes its catalog back when it reconnects.
            auto back = std::make_unique<CSqlDatabase>(Parameters());
            back->SetComputerName(engineComputer);
            back->SetClaimant(QStringLiteral("running-engine"));
            EXPECT_EQ(back->ConnectAndClaim(kCatalogServer), kNoError) << back->LastError().toStdString();
        } else {
            EXPECT_EQ(result, kNoError) << wizard->LastError().toStdString();
            EXPECT_TRUE(wizard->HoldsCatalog());
        }
    }
}

// The SQLite catalog file replaced under the running engine (copied away and back, as a restore or a sync
// tool does), or another file put in its place: the engine's check finds its path no longer leads to the
// file it holds, says so, and what it stores next is in the file the path leads to, which any program reads.
TEST_P(EngineClaimSqliteTest, AnSqliteCatalogReplacedUnderTheEngineIsNoticedAndWrittenWhereThePathLeads)
{
    const QString catalog = Parameters().file;
    QTemporaryDir away;
    ASSERT_TRUE(away.isValid());
    const QString copy = away.filePath(QStringLiteral("Copy.sqlite"));
    const struct {
        const char* what;
        std::function<bool()> replace;
    } cases[] = {
        {"copied away and back",
         [&] { return BackUpSqliteCatalog(catalog, copy) && QFile::remove(catalog) && QFile::copy(copy, catalog); }},
        {"another file renamed over it",
         [&] {
             return BackUpSqliteCatalog(catalog, copy) &&
                    ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(catalog).constData()) == 0;
         }},
    };
    for (const auto& [what, replace] : cases) {
        SCOPED_TRACE(what);
        QFile::remove(copy);
        auto alfa = StartAlfaEngine(Parameters());
        ASSERT_EQ(alfa->HoldClaim(), kNoError) << alfa->LastError().toStdString();
        EXPECT_FALSE(alfa->CatalogFileReplaced());
        ASSERT_TRUE(replace());
        EXPECT_TRUE(alfa->CatalogFileReplaced());
        EXPECT_NE(alfa->HoldClaim(), kNoError);
        EXPECT_FALSE(alfa->TakeClaimNote().isEmpty());
        const QByteArray stored(77, '\x05');
        EXPECT_EQ(alfa->SaveInitialization(0, stored), kNoError) << alfa->LastError().toStdString();
        EXPECT_TRUE(alfa->HoldsCatalog());
        EXPECT_FALSE(alfa->CatalogFileReplaced());
        CSqlDatabase reader(Parameters());
        ASSERT_EQ(reader.Connect(kCatalogServer), kNoError) << reader.LastError().toStdString();
        QByteArray read;
        ASSERT_EQ(reader.ReadInitialization(0, read), kNoError) << reader.LastError().toStdString();
        // The record as the engine stored it (its last byte is stored as its end).
        EXPECT_EQ(read.left(stored.size() - 1), stored.left(stored.size() - 1));
        // The file the path leads to is the engine's: a second program's server start through it is refused.
        auto second = SecondProgram(Parameters(), kBeta);
        EXPECT_EQ(second->ConnectAndClaim(kCatalogServer), kDbNotConnected);
    }
}

INSTANTIATE_DB_TEST(EngineClaimTest);
INSTANTIATE_DB_TEST_ON(EngineClaimSqliteTest, DbBackend::kSqlite);
INSTANTIATE_DB_TEST_ON(EngineClaimPostgresTest, DbBackend::kPostgres);

}  // namespace
