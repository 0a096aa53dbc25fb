#include "databasefailuretext.h"

#include "busywaitobserver.h"
#include "dbtest.h"
#include "language.h"
#include "sqldatabase.h"
#include "stringtable.h"

#include <QSysInfo>

namespace {

using DatabaseFailureCauseTest = DbTest;

// What a message adds under its text after a failure, in both languages: the database server that does
// not answer, the SQLite catalog's folder out of reach; nothing after a statement the catalog refused.
TEST_P(DatabaseFailureCauseTest, EachFailureNamesItsCauseAndWhatToDo)
{
    DbParameters away = Parameters();
    away.port = 1;  // nothing listens there
    away.file = QStringLiteral("/dev/null/Corvanti.sqlite");
    const bool sqlite = GetParam() == DbBackend::kSqlite;
    const struct {
        int language;
        QString headline;
        QString advice;
    } cases[] = {
        {kLanguageItalian,
         sqlite ? QStringLiteral("La cartella /dev/null non è raggiungibile.")
                : QStringLiteral("Il server del database non risponde ("),
         sqlite ? QStringLiteral("Controllare che la cartella /dev/null esista e, se è quella condivisa dal server, che sia "
                                 "montata su questo computer; poi riprovare.")
                : QStringLiteral("Attendere che torni raggiungibile, poi riprovare; se non torna, controllare il computer "
                                 "server, il suo servizio PostgreSQL e la rete.")},
        {kLanguageEnglish,
         sqlite ? QStringLiteral("The folder /dev/null cannot be reached.")
                : QStringLiteral("The database server does not answer ("),
         sqlite ? QStringLiteral("Check that the folder /dev/null exists and, if it is the one the server shares, that it "
                                 "is mounted on this computer; then try again.")
                : QStringLiteral("Wait until it can be reached again, then try again; if it does not come back, check the "
                                 "server computer, its PostgreSQL service and the network.")},
    };
    for (const auto& [language, headline, advice] : cases) {
        SetLanguage(language);
        CDbConnection connection(away);
        connection.SetTarget(kServer, true);
        ASSERT_NE(connection.Open(), kNoError);
        const QStringList lines = DatabaseFailureCause(connection).split(u'\n');
        ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines[0].startsWith(headline)) << lines[0].toStdString();
        EXPECT_EQ(lines[1], advice);
    }
    SetLanguage(kLanguageItalian);

    // A statement the catalog refuses is no outage: nothing is added to the message's own text.
    auto database = StartEngineDatabase();
    ASSERT_NE(database->OpenRecordset(QStringLiteral("SELECT NoSuchColumn FROM EngineConfiguration")), kNoError);
    EXPECT_EQ(DatabaseFailureCause(*database), QString()) << database->LastError().toStdString();
    EXPECT_EQ(SaveFailureCause(*database, QStringLiteral("/dev/null/")),
              QStringLiteral("La cartella /dev/null/ non è raggiungibile.\nControllare che la cartella /dev/null/ esista e, "
                             "se è quella condivisa dal server, che sia montata su questo computer; poi riprovare."));
}

// The tests of one backend only.
class DatabaseFailureCausePostgresTest : public DatabaseFailureCauseTest {};

// A save that another session's unfinished work kept out (the wait notice given up) names that session's
// program and computer, and what to do, in both languages.
TEST_P(DatabaseFailureCausePostgresTest, AStatementKeptOutByAnotherProgramsWorkNamesItsProgramAndComputer)
{
    auto holder = StartEngineDatabase();
    auto waiting = StartEngineDatabase();
    class GivingUp : public BusyWaitObserver {
    public:
        bool KeepWaiting() override { return false; }
        void WaitEnded() override {}
    } notice;
    waiting->SetBusyWaitObserver(&notice);
    ASSERT_EQ(holder->BeginTransaction(), kNoError);
    ASSERT_EQ(holder->OpenRecordset(holder->Dialect().LockTableForWrite(QStringLiteral("EngineConfiguration"))),
              kNoError);
    const QString computer = QSysInfo::machineHostName();
    const struct {
        int language;
        QString headline;
        QString advice;
    } cases[] = {
        {kLanguageItalian, QStringLiteral("I dati sono bloccati dal lavoro non concluso di un altro programma: "),
         QStringLiteral("Attendere che quel lavoro finisca, poi riprovare; se quel computer è uscito dalla rete, il "
                        "server lo chiude e libera i dati entro un minuto.")},
        {kLanguageEnglish, QStringLiteral("The data are held by another program's unfinished work: "),
         QStringLiteral("Wait until that work ends, then try again; if that computer has dropped off the network, the "
                        "server ends its work and frees the data within a minute.")},
    };
    for (const auto& [language, headline, advice] : cases) {
        SetLanguage(language);
        for (const bool inTransaction : {false, true}) {
            SCOPED_TRACE(inTransaction ? "inside a transaction" : "alone");
            if (inTransaction) {
                ASSERT_EQ(waiting->BeginTransaction(), kNoError);
            }
            EXPECT_NE(waiting->OpenRecordset(QStringLiteral("DELETE FROM EngineConfiguration WHERE ComID = ?"), {99}),
                      kNoError);
            EXPECT_FALSE(waiting->LockHolder().isEmpty()) << waiting->LastError().toStdString();
            EXPECT_TRUE(waiting->LockHolder().contains(computer)) << waiting->LockHolder().toStdString();
            const QStringList lines = DatabaseFailureCause(*waiting).split(u'\n');
            ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
            EXPECT_EQ(lines[0], headline + waiting->LockHolder() + u'.');
            EXPECT_EQ(lines[1], advice);
            if (inTransaction) {
                // The message is built once the transaction is rolled back: the holder is still named.
                EXPECT_EQ(waiting->RollbackTransaction(), kNoError);
                EXPECT_EQ(DatabaseFailureCause(*waiting).split(u'\n').value(0), headline + waiting->LockHolder() + u'.');
                EXPECT_FALSE(waiting->LockHolder().isEmpty());
            }
        }
    }
    SetLanguage(kLanguageItalian);
    EXPECT_EQ(holder->RollbackTransaction(), kNoError);
    // The lock gone, the next statement names nobody.
    EXPECT_EQ(waiting->OpenRecordset(QStringLiteral("DELETE FROM EngineConfiguration WHERE ComID = ?"), {99}), kNoError);
    EXPECT_EQ(waiting->LockHolder(), QString());
    waiting->SetBusyWaitObserver(nullptr);
}

// A workstation connects as a role without the server's administration rights, to which the server shows
// another role's session without its transaction or address: a lock held by such a session (a statement
// typed at the server, another program's role) is named all the same, by the session's program.
TEST_P(DatabaseFailureCausePostgresTest, ALockHeldBySessionOfAnotherRoleNamesItsProgram)
{
    auto holder = StartEngineDatabase();
    ASSERT_TRUE(Catalog().ExecuteOnServer(
        QStringLiteral("DO $$ BEGIN CREATE ROLE failure_clerk LOGIN; EXCEPTION WHEN duplicate_object OR "
                       "unique_violation THEN NULL; END $$")));
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO failure_clerk")));
    DbParameters clerk = Parameters();
    clerk.user = QStringLiteral("failure_clerk");
    CSqlDatabase waiting(clerk);
    ASSERT_EQ(waiting.Open(), kNoError) << waiting.LastError().toStdString();
    class GivingUp : public BusyWaitObserver {
    public:
        bool KeepWaiting() override { return false; }
        void WaitEnded() override {}
    } notice;
    waiting.SetBusyWaitObserver(&notice);
    ASSERT_EQ(holder->BeginTransaction(), kNoError);
    ASSERT_EQ(holder->OpenRecordset(holder->Dialect().LockTableForWrite(QStringLiteral("EngineConfiguration"))),
              kNoError);
    EXPECT_NE(waiting.OpenRecordset(QStringLiteral("DELETE FROM EngineConfiguration WHERE ComID = ?"), {99}), kNoError);
    EXPECT_TRUE(waiting.LockHolder().contains(QSysInfo::machineHostName())) << waiting.LastError().toStdString();
    EXPECT_TRUE(DatabaseFailureCause(waiting).startsWith(
        LoadResString(19318).arg(waiting.LockHolder())))
        << DatabaseFailureCause(waiting).toStdString();
    EXPECT_EQ(holder->RollbackTransaction(), kNoError);
    waiting.SetBusyWaitObserver(nullptr);
}

// On SQLite a statement kept out past the wait by another program's write is told as such, not as a
// lost connection nor with nothing: the file is there, another program holds it.
TEST_P(DatabaseFailureCauseTest, AStatementKeptOutOfABusyCatalogFileSaysAnotherProgramHoldsIt)
{
    if (GetParam() != DbBackend::kSqlite)
        GTEST_SKIP() << "the server names the session that holds the lock";
    auto holder = StartEngineDatabase();
    auto waiting = StartEngineDatabase();
    class GivingUp : public BusyWaitObserver {
    public:
        bool KeepWaiting() override { return false; }
        void WaitEnded() override {}
    } notice;
    waiting->SetBusyWaitObserver(&notice);
    ASSERT_EQ(holder->BeginTransaction(), kNoError);
    ASSERT_EQ(holder->OpenRecordset(QStringLiteral("DELETE FROM EngineConfiguration WHERE ComID = ?"), {98}), kNoError);
    // A transaction's begin (the file's write lock taken at once) and a statement alone alike.
    for (const bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "the begin of a transaction" : "a statement alone");
        if (inTransaction)
            EXPECT_NE(waiting->BeginTransaction(), kNoError);
        else
            EXPECT_NE(waiting->OpenRecordset(QStringLiteral("DELETE FROM EngineConfiguration WHERE ComID = ?"), {99}),
                      kNoError);
        EXPECT_FALSE(waiting->IsConnectionLost());
        for (const int language : {kLanguageItalian, kLanguageEnglish}) {
            SetLanguage(language);
            EXPECT_EQ(DatabaseFailureCause(*waiting), LoadResString(19322)) << waiting->LastError().toStdString();
        }
        SetLanguage(kLanguageItalian);
    }
    EXPECT_EQ(holder->RollbackTransaction(), kNoError);
    waiting->SetBusyWaitObserver(nullptr);
}

INSTANTIATE_DB_TEST(DatabaseFailureCauseTest);
INSTANTIATE_DB_TEST_ON(DatabaseFailureCausePostgresTest, DbBackend::kPostgres);

}  // namespace
