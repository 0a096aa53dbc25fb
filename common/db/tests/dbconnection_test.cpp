#include "dbconnection.h"

#include "busywaitobserver.h"
#include "dbtest.h"
#include "dbtransaction.h"
#include "engineerrorcode.h"
#include "freezableserverhost.h"
#include "postgresdialect.h"
#include "replycuttingproxy.h"
#include "scopedumask.h"
#include "silentserveraddress.h"
#include "sqldate.h"
#include "tempsuite.h"

#include <QFile>
#include <QLocale>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <vector>

namespace {

class DbConnectionTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(CreateCatalog());
        m_connection = std::make_unique<CDbConnection>(Parameters());
        m_connection->SetTarget(kServer, true);
        ASSERT_EQ(m_connection->Open(), kNoError) << m_connection->LastError().toStdString();
        const QString table = QStringLiteral("CREATE TABLE Sample (Number smallint, Name %1, Moment %2)")
                                  .arg(m_connection->Dialect().ColumnType(QStringLiteral("varchar(50)")),
                                       m_connection->Dialect().ColumnType(QStringLiteral("datetime")));
        ASSERT_EQ(m_connection->OpenRecordset(table), kNoError) << m_connection->LastError().toStdString();
    }

    CDbConnection& Connection() { return *m_connection; }

    int Count(const QString& where = QStringLiteral("1=1"), const QVariantList& values = {})
    {
        double number = -1;
        QString text;
        if (Connection().OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Rows FROM Sample WHERE ") + where, values) !=
                kNoError ||
            Connection().GetFieldValue(QStringLiteral("Rows"), text, number) != kNoError)
            return -1;
        return static_cast<int>(number);
    }

private:
    std::unique_ptr<CDbConnection> m_connection;
};

TEST_P(DbConnectionTest, SyntaxErrorGives44AndLeavesTheConnectionUsable)
{
    EXPECT_EQ(Connection().OpenRecordset(QStringLiteral("SELEKT * FROM Sample")), kDbStatementFailed);
    EXPECT_TRUE(Connection().IsEof());
    EXPECT_TRUE(Connection().IsOpen());
    EXPECT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (?)"), {5}), kNoError);
    EXPECT_EQ(Count(), 1);
}

TEST_P(DbConnectionTest, StatementsWaitAtMostFifteenSeconds)
{
    // SQLite's busy wait and PostgreSQL's statement time-out bound how long a blocked statement waits.
    const bool postgres = GetParam() == DbBackend::kPostgres;
    const QString query = postgres ? QStringLiteral("SELECT current_setting('statement_timeout') AS Wait")
                                   : QStringLiteral("SELECT timeout AS Wait FROM pragma_busy_timeout");
    ASSERT_EQ(Connection().OpenRecordset(query), kNoError) << Connection().LastError().toStdString();
    QString text;
    double number = 0;
    ASSERT_EQ(Connection().GetFieldValue(QStringLiteral("Wait"), text, number), kNoError);
    EXPECT_EQ(text, postgres ? QStringLiteral("15s") : QStringLiteral("15000"));
}

TEST_P(DbConnectionTest, FieldValuesByColumnType)
{
    const OleDate moment(2024, 2, 29, 23, 5, 9);
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Sample (Number, Name, Moment) VALUES (?,?,?)"),
                                         {5, QStringLiteral("O'Neill"), SqlDateText(moment)}),
              kNoError);
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (NULL)")), kNoError);
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("SELECT * FROM Sample ORDER BY Number")), kNoError);

    // NULL sorts first on SQLite and last on PostgreSQL: each row is recognised by its number.
    QString text;
    double number = -1;
    int seen = 0;
    while (!Connection().IsEof()) {
        ASSERT_EQ(Connection().GetFieldValue(QStringLiteral("NUMBER"), text, number), kNoError);  // case ignored
        if (text.isEmpty()) {
            EXPECT_EQ(number, 0);
            ASSERT_EQ(Connection().GetFieldValue(QStringLiteral("Moment"), text, number), kNoError);
            EXPECT_TRUE(text.isEmpty());
        } else {
            EXPECT_EQ(text, QStringLiteral("5"));
            EXPECT_EQ(number, 5);
            ASSERT_EQ(Connection().GetFieldValue(QStringLiteral("name"), text, number), kNoError);
            EXPECT_EQ(text, QStringLiteral("O'Neill"));
            EXPECT_EQ(number, 0);
            ASSERT_EQ(Connection().GetFieldValue(QStringLiteral("Moment"), text, number), kNoError);
            EXPECT_DOUBLE_EQ(number, moment.Value());
            EXPECT_EQ(text, QLocale().toString(QDate(2024, 2, 29), QLocale::ShortFormat) + QStringLiteral(" 23:05:09"));
            OleDate stored;
            ASSERT_EQ(Connection().GetFieldDate(QStringLiteral("Moment"), stored), kNoError);
            EXPECT_EQ(stored, moment);
        }
        ++seen;
        ASSERT_EQ(Connection().MoveNext(), kNoError);
    }
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(Connection().GetFieldValue(QStringLiteral("Number"), text, number), kDbStatementFailed);  // past the end
}

// The readers of whole tables take numbers without their texts; each must be the number the full read
// gives, NULL of every type included (the drivers give a typed NULL, not an empty value).
TEST_P(DbConnectionTest, ANumberReadWithoutItsTextIsTheNumberOfTheFullRead)
{
    const SqlDialect& dialect = Connection().Dialect();
    ASSERT_EQ(Connection().OpenRecordset(
                  QStringLiteral("CREATE TABLE Numbers (Small smallint, Whole integer, Real %1, Name %2, Moment %3)")
                      .arg(dialect.ColumnType(QStringLiteral("float")),
                           dialect.ColumnType(QStringLiteral("varchar(20)")),
                           dialect.ColumnType(QStringLiteral("datetime")))),
              kNoError)
        << Connection().LastError().toStdString();
    const OleDate moment(2024, 2, 29, 23, 5, 9);
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Numbers VALUES (?,?,?,?,?)"),
                                         {-7, 70000, 2.75, QStringLiteral("abc"), SqlDateText(moment)}),
              kNoError);
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Numbers (Small) VALUES (NULL)")), kNoError);
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("SELECT * FROM Numbers ORDER BY Whole")), kNoError);

    std::vector<std::vector<double>> rows;
    for (; !Connection().IsEof(); Connection().MoveNext()) {
        std::vector<double> row;
        for (int position = 0; position < 5; ++position) {
            QString text;
            double full = -1;
            double alone = -1;
            ASSERT_EQ(Connection().GetFieldValueAt(position, &text, full), kNoError);
            ASSERT_EQ(Connection().GetFieldNumberAt(position, alone), kNoError);
            EXPECT_EQ(alone, full) << "column " << position << " of row " << rows.size();
            row.push_back(alone);
        }
        double beyond = -1;
        EXPECT_EQ(Connection().GetFieldNumberAt(5, beyond), kDbStatementFailed);
        EXPECT_EQ(beyond, 0);
        rows.push_back(row);
    }
    // NULL sorts first on SQLite and last on PostgreSQL.
    std::sort(rows.begin(), rows.end());
    const std::vector<std::vector<double>> expected{{-7, 70000, 2.75, 0, moment.Value()}, {0, 0, 0, 0, 0}};
    EXPECT_EQ(rows, expected);
    double past = -1;
    EXPECT_EQ(Connection().GetFieldNumberAt(0, past), kDbStatementFailed);
}

// Rows of a list alternate between days (a start, an end, a duration counted from 30/12/1899): each text is
// the locale's short date of its own day and its time, in the language in force when it is read.
TEST_P(DbConnectionTest, DateTextsAreThoseOfTheirDayInTheLocaleInForce)
{
    const OleDate moments[] = {OleDate(2024, 2, 29, 23, 5, 9), OleDate(1899, 12, 30, 0, 1, 35),
                               OleDate(2024, 3, 1, 0, 0, 0),   OleDate(2023, 12, 31, 12, 0, 1),
                               OleDate(2025, 7, 4, 9, 8, 7),   OleDate(1899, 12, 30, 1, 0, 0),
                               OleDate(2024, 2, 29, 0, 0, 59), OleDate(2026, 1, 1, 23, 59, 59)};
    for (std::size_t i = 0; i < std::size(moments); ++i)
        ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Sample (Number, Moment) VALUES (?,?)"),
                                             {static_cast<int>(i), SqlDateText(moments[i])}),
                  kNoError);
    const QLocale before;
    for (const char* name : {"it_IT", "en_GB", "it_IT", "C"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("SELECT * FROM Sample ORDER BY Number")), kNoError);
        for (const OleDate& moment : moments) {
            ASSERT_FALSE(Connection().IsEof());
            QString text;
            double number = 0;
            ASSERT_EQ(Connection().GetFieldValue(QStringLiteral("Moment"), text, number), kNoError);
            EXPECT_EQ(text, QLocale().toString(moment.Date(), QLocale::ShortFormat) + u' ' +
                                QLocale().toString(moment.Time(), QStringLiteral("HH:mm:ss")))
                << name;
            EXPECT_DOUBLE_EQ(number, moment.Value());
            ASSERT_EQ(Connection().MoveNext(), kNoError);
        }
        Connection().CloseRecordset();
    }
    QLocale::setDefault(before);
}

TEST_P(DbConnectionTest, UnknownColumnGives44)
{
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (1)")), kNoError);
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("SELECT * FROM Sample")), kNoError);
    QString text;
    double number = 0;
    EXPECT_EQ(Connection().GetFieldValue(QStringLiteral("Missing"), text, number), kDbStatementFailed);
}

TEST_P(DbConnectionTest, TextComparisonsIgnoreCase)
{
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Sample (Name) VALUES (?)"), {QStringLiteral("Reception")}),
              kNoError);
    EXPECT_EQ(Count(QStringLiteral("Name = ?"), {QStringLiteral("RECEPTION")}), 1);
}

TEST_P(DbConnectionTest, TransactionStandsOrFallsWhole)
{
    {
        DbTransaction transaction(Connection());
        ASSERT_EQ(transaction.BeginResult(), kNoError);
        ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (1)")), kNoError);
        // not committed: rolled back at the end of the scope
    }
    EXPECT_EQ(Count(), 0);

    {
        DbTransaction outer(Connection());
        ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (2)")), kNoError);
        {
            DbTransaction inner(Connection());
            ASSERT_EQ(inner.BeginResult(), kNoError);
        }  // the inner part failed: the whole must fall
        EXPECT_EQ(outer.Commit(), kDbStatementFailed);
    }
    EXPECT_EQ(Count(), 0);

    {
        DbTransaction transaction(Connection());
        ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (3)")), kNoError);
        EXPECT_EQ(transaction.Commit(), kNoError);
    }
    EXPECT_EQ(Count(), 1);
}

TEST_P(DbConnectionTest, OpeningAMissingCatalogGives43AndCreatesNothing)
{
    DbParameters parameters = Parameters();
    parameters.file += QStringLiteral(".missing");
    parameters.database += QStringLiteral("_missing");
    CDbConnection missing(parameters);
    missing.SetTarget(kServer, true);
    EXPECT_EQ(missing.Open(), kDbConnectionFailed);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.OpenRecordset(QStringLiteral("SELECT 1")), kDbStatementFailed);
    if (GetParam() == DbBackend::kSqlite) {
        EXPECT_FALSE(QFile::exists(parameters.file));
    }
}

// The server ends the connection (a restart, an administrator), once while it is idle, once inside a
// transaction, and then stays away for a while.
TEST_P(DbConnectionTest, AConnectionWhoseServerWentAwayIsOpenedAgainByTheNextStatementOutsideATransaction)
{
    if (GetParam() != DbBackend::kPostgres)
        GTEST_SKIP() << "an SQLite catalog is a file of this computer: its connection never goes away";
    const QString catalog = Parameters().database;
    // Waits until the sessions have ended, so that the next statement meets a closed connection.
    const QString endSessions =
        QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '%1' "
                       "AND pid <> pg_backend_pid()")
            .arg(catalog);
    const QString insert = QStringLiteral("INSERT INTO Sample (Number) VALUES (?)");
    const auto lastError = [this] { return Connection().LastError().toStdString(); };

    // Idle when its session ended: the next statement runs, on a new connection.
    ASSERT_TRUE(Catalog().ExecuteOnServer(endSessions));
    EXPECT_EQ(Connection().OpenRecordset(insert, {1}), kNoError) << lastError();
    EXPECT_TRUE(Connection().TakeReopened());
    EXPECT_FALSE(Connection().TakeReopened());
    EXPECT_EQ(Count(), 1);

    // Ended inside a transaction: the transaction fails whole, and none of it runs on the new connection.
    {
        DbTransaction transaction(Connection());
        ASSERT_EQ(transaction.BeginResult(), kNoError);
        ASSERT_EQ(Connection().OpenRecordset(insert, {2}), kNoError) << lastError();
        ASSERT_TRUE(Catalog().ExecuteOnServer(endSessions));
        EXPECT_EQ(Connection().OpenRecordset(insert, {3}), kDbStatementFailed);
        EXPECT_NE(transaction.Commit(), kNoError);
    }
    EXPECT_EQ(Count(), 1) << lastError();
    EXPECT_TRUE(Connection().TakeReopened());

    // Away: every statement fails, telling why, and the connection waits to be opened again; the first
    // statement after the server is back runs.
    ASSERT_TRUE(Catalog().ExecuteOnServer(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(catalog)));
    ASSERT_TRUE(Catalog().ExecuteOnServer(endSessions));
    for (int attempt = 4; attempt <= 5; ++attempt) {
        EXPECT_EQ(Connection().OpenRecordset(insert, {attempt}), kDbStatementFailed);
        EXPECT_TRUE(Connection().LastError().startsWith(QStringLiteral("the connection to the database was lost")))
            << lastError();
        EXPECT_TRUE(Connection().IsConnectionLost());
        EXPECT_TRUE(Connection().IsOpen());
    }
    ASSERT_TRUE(Catalog().ExecuteOnServer(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(catalog)));
    EXPECT_EQ(Connection().OpenRecordset(insert, {6}), kNoError) << lastError();
    EXPECT_FALSE(Connection().IsConnectionLost());
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Count(QStringLiteral("Number IN (2, 3, 4, 5)")), 0);
}

// The window's notice as a statement sees it: what each wait was for, and Cancel pressed at the call given.
class CancellingObserver : public BusyWaitObserver {
public:
    explicit CancellingObserver(int cancelAtCall) : m_cancelAtCall(cancelAtCall) {}
    void WaitIsFor(Wait wait) override { waits.push_back(wait); }
    bool KeepWaiting() override { return ++keepCalls < m_cancelAtCall; }
    void WaitEnded() override { ++ended; }

    std::vector<Wait> waits;
    int keepCalls = 0;
    int ended = 0;

private:
    const int m_cancelAtCall;
};

// The server's host stops answering (a reboot, a pulled cable) once the session has ended: the statement
// that opens the connection again tells its observer (the window's wait notice) that it waits for the
// server, and the user's Cancel ends the attempt; the statements after it fail at once instead of each
// waiting for the connect time-out in turn.
TEST_P(DbConnectionTest, AServerWhoseHostIsSilentIsAwaitedUnderTheNoticeAndNotAskedAgainByEveryStatement)
{
    if (GetParam() != DbBackend::kPostgres)
        GTEST_SKIP() << "an SQLite catalog is a file of this computer: its connection never goes away";
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    SilentServerAddress address(Parameters());
    if (!address.SkipReason().isEmpty())
        GTEST_SKIP() << address.SkipReason().toStdString();
    CDbConnection connection(address.Parameters());
    connection.SetTarget(kServer, true);
    ASSERT_EQ(connection.Open(), kNoError) << connection.LastError().toStdString();
    constexpr int kCancelAt = 10;
    CancellingObserver notice(kCancelAt);
    connection.SetBusyWaitObserver(&notice);

    ASSERT_TRUE(Catalog().ExecuteOnServer(
        QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '%1' "
                       "AND pid <> pg_backend_pid()")
            .arg(Parameters().database)));
    ASSERT_TRUE(address.Silence());
    const QString count = QStringLiteral("SELECT COUNT(*) AS Rows FROM Sample");

    const auto started = Clock::now();
    EXPECT_EQ(connection.OpenRecordset(count), kDbStatementFailed);
    const auto firstWait = Clock::now() - started;
    EXPECT_EQ(notice.waits, std::vector<BusyWaitObserver::Wait>{BusyWaitObserver::Wait::kConnection});
    EXPECT_EQ(notice.keepCalls, kCancelAt);
    EXPECT_EQ(notice.ended, 1);
    EXPECT_TRUE(connection.IsConnectionLost());

    // The statements right after: no attempt, no wait, the reason given.
    Clock::duration longestAfter{};
    for (int statement = 0; statement < 3; ++statement) {
        const auto before = Clock::now();
        EXPECT_EQ(connection.OpenRecordset(count), kDbStatementFailed);
        longestAfter = std::max(longestAfter, Clock::now() - before);
        EXPECT_TRUE(connection.LastError().startsWith(QStringLiteral("the connection to the database was lost")))
            << connection.LastError().toStdString();
    }
    EXPECT_EQ(notice.waits.size(), 1U);
    EXPECT_EQ(notice.keepCalls, kCancelAt);
    EXPECT_EQ(connection.Reconnect(), kDbConnectionFailed);
    EXPECT_EQ(notice.keepCalls, kCancelAt);
    std::cout << "silent host: the statement that reconnects waited " << ms(firstWait)
              << " ms (Cancel at the notice's call " << kCancelAt << "); the next ones " << ms(longestAfter)
              << " ms at most\n";
    connection.SetBusyWaitObserver(nullptr);
}

// The server's host stops answering while the connection is open (a pulled cable, a hung switch): the
// statement that waits for its answer tells the observer (the window's wait notice) that it waits for the
// server's answer, and the user's Cancel ends it at once, the connection lost; once the host answers again
// the next statement opens it again and runs.
TEST_P(DbConnectionTest, ACallThatWaitsForAHostThatStoppedAnsweringIsAwaitedUnderTheNoticeAndGivenUp)
{
    if (GetParam() != DbBackend::kPostgres)
        GTEST_SKIP() << "an SQLite catalog is a file of this computer: no host to stop answering";
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    const QString count = QStringLiteral("SELECT COUNT(*) AS Rows FROM Sample");
    const QString insert = QStringLiteral("INSERT INTO Sample (Number) VALUES (?)");
    struct Case {
        const char* name;
        std::function<int(CDbConnection&)> before;   // on the working host
        std::function<int(CDbConnection&)> waiting;  // the call that meets the silent host
        std::function<int(CDbConnection&)> after;    // once the call failed
    };
    const auto nothing = [](CDbConnection&) { return int(kNoError); };
    const std::vector<Case> cases{
        {"a statement", nothing, [&](CDbConnection& c) { return int(c.OpenRecordset(count)); }, nothing},
        {"a prepared statement's first use", nothing,
         [&](CDbConnection& c) { return int(c.OpenRecordset(insert, {1})); }, nothing},
        // The transaction fails as a whole: its end is refused, and nothing of it is sent again.
        {"a transaction's statement", [](CDbConnection& c) { return int(c.BeginTransaction()); },
         [&](CDbConnection& c) { return int(c.OpenRecordset(insert, {2})); },
         [](CDbConnection& c) { return c.CommitTransaction() == kNoError ? int(kNoError) : int(kDbStatementFailed); }},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.name);
        FreezableServerHost host(Parameters());
        if (!host.SkipReason().isEmpty())
            GTEST_SKIP() << host.SkipReason().toStdString();
        CDbConnection connection(host.Parameters());
        connection.SetTarget(kServer, true);
        ASSERT_EQ(connection.Open(), kNoError) << connection.LastError().toStdString();
        constexpr int kCancelAt = 10;
        CancellingObserver notice(kCancelAt);
        connection.SetBusyWaitObserver(&notice);
        ASSERT_EQ(tried.before(connection), kNoError) << connection.LastError().toStdString();

        host.Freeze();
        int result = kNoError;
        Clock::duration waited{};
        const auto started = Clock::now();
        result = tried.waiting(connection);
        waited = Clock::now() - started;
        EXPECT_EQ(result, kDbStatementFailed);
        EXPECT_EQ(notice.waits, std::vector<BusyWaitObserver::Wait>{BusyWaitObserver::Wait::kAnswer});
        EXPECT_EQ(notice.keepCalls, kCancelAt);
        EXPECT_EQ(notice.ended, 1);
        EXPECT_TRUE(connection.IsConnectionLost());
        EXPECT_TRUE(connection.LastError().startsWith(QStringLiteral("the connection to the database was lost")))
            << connection.LastError().toStdString();
        EXPECT_LT(waited, FreezableServerHost::kLongestFreeze);
        tried.after(connection);

        host.Thaw();
        const auto thawed = Clock::now();
        EXPECT_EQ(connection.OpenRecordset(count), kNoError) << connection.LastError().toStdString();
        const auto back = Clock::now() - thawed;
        EXPECT_FALSE(connection.IsConnectionLost());
        EXPECT_EQ(notice.waits.size(), 1U);
        EXPECT_EQ(Count(), 0);  // nothing of the failed statements reached the catalog
        std::cout << "host silent while connected, " << tried.name << ": given up by Cancel after " << ms(waited)
                  << " ms; working again " << ms(back) << " ms after the host answered\n";
        connection.SetBusyWaitObserver(nullptr);
    }
}

// The server's side of every session finds a workstation that is gone (keepalive probes, a limit on
// unanswered data) and ends a session left idle inside a transaction: its locks go with it. An engine's
// claim is held by its session outside any transaction, which that limit leaves alone.
TEST_P(DbConnectionTest, TheServerEndsASessionWhoseWorkstationIsGoneButLeavesAnIdleEnginesClaim)
{
    if (GetParam() != DbBackend::kPostgres)
        GTEST_SKIP() << "an SQLite catalog is a file of this computer: no session on a server";
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral(
                  "SELECT name AS Name, setting AS Setting, source AS Source FROM pg_settings WHERE name IN "
                  "('tcp_keepalives_idle', 'tcp_keepalives_interval', 'tcp_keepalives_count', 'tcp_user_timeout', "
                  "'idle_in_transaction_session_timeout') ORDER BY name")),
              kNoError)
        << Connection().LastError().toStdString();
    QStringList set;
    QString idleLimit;
    while (!Connection().IsEof()) {
        QString name;
        QString setting;
        QString source;
        double number = 0;
        ASSERT_EQ(Connection().GetFieldValue(QStringLiteral("Name"), name, number), kNoError);
        ASSERT_EQ(Connection().GetFieldValue(QStringLiteral("Setting"), setting, number), kNoError);
        ASSERT_EQ(Connection().GetFieldValue(QStringLiteral("Source"), source, number), kNoError);
        // Over a local socket the server reads the TCP settings as 0: the session's own setting is what counts.
        if (source == QStringLiteral("session"))
            set << name;
        if (name == QStringLiteral("idle_in_transaction_session_timeout"))
            idleLimit = setting;
        ASSERT_EQ(Connection().MoveNext(), kNoError);
    }
    EXPECT_EQ(set, QStringList({QStringLiteral("idle_in_transaction_session_timeout"),
                                QStringLiteral("tcp_keepalives_count"), QStringLiteral("tcp_keepalives_idle"),
                                QStringLiteral("tcp_keepalives_interval"), QStringLiteral("tcp_user_timeout")}));
    EXPECT_EQ(idleLimit.toLongLong(), PostgresDialect::kIdleInTransactionLimit.count());

    std::unique_ptr<CSqlDatabase> engine = StartEngineDatabase();
    ASSERT_EQ(engine->HoldClaim(), kNoError) << engine->LastError().toStdString();
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral(
                  "SELECT a.state AS State FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid WHERE "
                  "l.locktype = 'advisory' AND l.classid = 1131376246 AND l.objid = 1 AND l.granted AND "
                  "a.datname = current_database()")),
              kNoError)
        << Connection().LastError().toStdString();
    QString state;
    double number = 0;
    ASSERT_FALSE(Connection().IsEof()) << "the engine holds no claim";
    ASSERT_EQ(Connection().GetFieldValue(QStringLiteral("State"), state, number), kNoError);
    EXPECT_EQ(state, QStringLiteral("idle"));
}

// The server stores a change outside a transaction and its answer is lost with the connection (a cable,
// a restart): the change is not sent again on the new connection, where it would be stored twice; it
// fails saying so, and the next statement runs on a new connection.
TEST_P(DbConnectionTest, AChangeWhoseAnswerWasLostIsNotSentAgainOnTheNewConnection)
{
    if (GetParam() != DbBackend::kPostgres)
        GTEST_SKIP() << "an SQLite catalog is a file of this computer: its connection never goes away";
    struct Case {
        const char* name;
        ReplyCuttingProxy::Change cut;
        QString sql;
        QVariantList values;
        QString stored;  // the rows that show it stored once
    };
    const std::vector<Case> cases{
        {"an insert", ReplyCuttingProxy::Change::kInsert, QStringLiteral("INSERT INTO Sample (Number) VALUES (?)"),
         {1}, QStringLiteral("Number = 1")},
        {"an update", ReplyCuttingProxy::Change::kUpdate,
         QStringLiteral("UPDATE Sample SET Number = Number + 10 WHERE Number = 1 OR Number = 11"), {},
         QStringLiteral("Number = 11")},
    };
    ReplyCuttingProxy proxy(Parameters().host, Parameters().port);
    ASSERT_TRUE(proxy.IsValid());
    DbParameters through = Parameters();
    through.host = proxy.Folder();
    CDbConnection connection(through);
    connection.SetTarget(kServer, true);
    ASSERT_EQ(connection.Open(), kNoError) << connection.LastError().toStdString();
    int cuts = 0;
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.name);
        proxy.Arm(tried.cut);
        EXPECT_EQ(connection.OpenRecordset(tried.sql, tried.values), kDbStatementFailed);
        EXPECT_EQ(proxy.CutCount(), ++cuts);
        EXPECT_TRUE(connection.LastError().contains(QStringLiteral("not sent again")))
            << connection.LastError().toStdString();
        EXPECT_EQ(Count(), 1);
        EXPECT_EQ(Count(tried.stored), 1);
        // The next statement opens the connection again and runs.
        EXPECT_EQ(connection.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Rows FROM Sample")), kNoError)
            << connection.LastError().toStdString();
        EXPECT_TRUE(connection.TakeReopened());
    }
}

INSTANTIATE_DB_TEST(DbConnectionTest);

}  // namespace

namespace {

TEST(SqliteConnection, CatalogIsSharedInWalModeWithABusyWait)
{
    TestCatalog catalog(DbBackend::kSqlite);
    CDbConnection server(catalog.Parameters());
    server.SetTarget(QString(), false);
    ASSERT_EQ(server.Open(), kNoError);
    ASSERT_EQ(server.Dialect().CreateCatalog(server), kNoError);
    CDbConnection connection(catalog.Parameters());
    ASSERT_EQ(connection.Open(), kNoError);
    struct Case {
        const char* pragma;
        const char* column;
        const char* value;
    };
    const Case cases[] = {{"PRAGMA journal_mode", "journal_mode", "wal"}, {"PRAGMA busy_timeout", "timeout", "15000"}};
    for (const Case& c : cases) {
        ASSERT_EQ(connection.OpenRecordset(QString::fromLatin1(c.pragma)), kNoError);
        QString text;
        double number = 0;
        ASSERT_EQ(connection.GetFieldValue(QString::fromLatin1(c.column), text, number), kNoError) << c.pragma;
        EXPECT_EQ(text, QString::fromLatin1(c.value));
    }
}

mode_t FileMode(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The catalog holds the guests' identity data and the operators' password hashes: it and SQLite's files
// beside it take the installation file's mode under the usual umask, also a catalog made with another.
TEST(SqliteConnection, TheCatalogAndItsWalFilesTakeTheInstallationFilesMode)
{
    const ScopedUmask umask(022);
    for (const mode_t mode : {mode_t(0660), mode_t(0600)}) {
        SCOPED_TRACE(mode);
        TempSuite suite;
        const QString installation = suite.SharedFolder() + QStringLiteral("Installation.ini");
        QFile(installation).open(QIODevice::WriteOnly);
        ASSERT_EQ(::chmod(QFile::encodeName(installation).constData(), mode), 0);

        TestCatalog catalog(DbBackend::kSqlite);
        const QString file = catalog.Parameters().file;
        CDbConnection server(catalog.Parameters());
        server.SetTarget(QString(), false);
        ASSERT_EQ(server.Open(), kNoError);
        ASSERT_EQ(server.Dialect().CreateCatalog(server), kNoError);
        for (const bool madeBefore : {false, true}) {
            if (madeBefore) {
                ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
            }
            CDbConnection connection(catalog.Parameters());
            ASSERT_EQ(connection.Open(), kNoError);
            ASSERT_EQ(connection.OpenRecordset(QStringLiteral("CREATE TABLE IF NOT EXISTS Probe (Value integer)")), kNoError);
            for (const char* suffix : {"", "-wal", "-shm"}) {
                const QString path = file + QLatin1StringView(suffix);
                EXPECT_EQ(FileMode(path), mode) << path.toStdString() << (madeBefore ? " made before" : "");
            }
        }
    }
}

}  // namespace

namespace {

// Another program's connection rebuilds the table Sample with one more column, Extra, and stores a row
// (4, Extra 9).
void RebuildSampleWithExtra(const DbParameters& parameters, const QString& server)
{
    CDbConnection other(parameters);
    other.SetTarget(server, true);
    ASSERT_EQ(other.Open(), kNoError);
    ASSERT_EQ(other.OpenRecordset(QStringLiteral("DROP TABLE Sample")), kNoError);
    ASSERT_EQ(other.OpenRecordset(QStringLiteral("CREATE TABLE Sample (Number smallint, Name %1, Moment %2, Extra smallint)")
                                      .arg(other.Dialect().ColumnType(QStringLiteral("varchar(50)")),
                                           other.Dialect().ColumnType(QStringLiteral("datetime")))),
              kNoError);
    ASSERT_EQ(other.OpenRecordset(QStringLiteral("INSERT INTO Sample (Number, Extra) VALUES (4, 9)")), kNoError);
    other.Close();
}

// A statement used before another program changed its table, outside a transaction or inside one (which keeps
// statements prepared until it ends), and used again in a transaction after the change: it reads the table
// as it is now, each use with its own values.
void UseInATransactionAfterTheTableChanged(CDbConnection& connection, const DbParameters& parameters,
                                           const QString& server, bool firstInTransaction)
{
    const QString select = QStringLiteral("SELECT * FROM Sample WHERE Number = ?");
    ASSERT_EQ(connection.OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (?)"), {4}), kNoError);
    if (firstInTransaction) {
        ASSERT_EQ(connection.BeginTransaction(), kNoError);
    }
    ASSERT_EQ(connection.OpenRecordset(select, {4}), kNoError);
    connection.CloseRecordset();
    if (firstInTransaction) {
        ASSERT_EQ(connection.CommitTransaction(), kNoError);
    }

    RebuildSampleWithExtra(parameters, server);

    ASSERT_EQ(connection.BeginTransaction(), kNoError) << connection.LastError().toStdString();
    for (int use = 0; use < 2; ++use) {
        ASSERT_EQ(connection.OpenRecordset(select, {4}), kNoError) << connection.LastError().toStdString();
        ASSERT_FALSE(connection.IsEof());
        QString text;
        double number = 0;
        ASSERT_EQ(connection.GetFieldValue(QStringLiteral("Extra"), text, number), kNoError);
        EXPECT_EQ(number, 9);
        ASSERT_EQ(connection.OpenRecordset(select, {5}), kNoError);
        EXPECT_TRUE(connection.IsEof());
    }
    ASSERT_EQ(connection.CommitTransaction(), kNoError);
}

TEST_P(DbConnectionTest, AStatementUsedOutsideATransactionFollowsATableChangedBeforeTheNextTransaction)
{
    // PostgreSQL keeps every statement prepared and replaces one the table outgrew only outside a transaction.
    if (GetParam() != DbBackend::kSqlite)
        GTEST_SKIP() << "statements stay prepared across transactions here";
    UseInATransactionAfterTheTableChanged(Connection(), Parameters(), kServer, false);
}

TEST_P(DbConnectionTest, AStatementUsedInATransactionFollowsATableChangedBeforeTheNextTransaction)
{
    // PostgreSQL keeps every statement prepared and replaces one the table outgrew only outside a transaction.
    if (GetParam() != DbBackend::kSqlite)
        GTEST_SKIP() << "statements stay prepared across transactions here";
    UseInATransactionAfterTheTableChanged(Connection(), Parameters(), kServer, true);
}

TEST_P(DbConnectionTest, PreparedStatementFollowsATableChangedByAnotherProgram)
{
    ASSERT_EQ(Connection().OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (?)"), {4}), kNoError);
    const QString select = QStringLiteral("SELECT * FROM Sample WHERE Number = ?");
    ASSERT_EQ(Connection().OpenRecordset(select, {4}), kNoError);
    Connection().CloseRecordset();

    RebuildSampleWithExtra(Parameters(), kServer);

    ASSERT_EQ(Connection().OpenRecordset(select, {4}), kNoError) << Connection().LastError().toStdString();
    ASSERT_FALSE(Connection().IsEof());
    QString text;
    double number = 0;
    ASSERT_EQ(Connection().GetFieldValue(QStringLiteral("Extra"), text, number), kNoError);
    EXPECT_EQ(number, 9);
}

}  // namespace
