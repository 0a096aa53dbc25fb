#include "busywaitobserver.h"
#include "dbconnection.h"
#include "engineerrorcode.h"
#include "sqlitebusywait.h"
#include "testcatalog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Counts what a connection tells it and answers as the test says.
class ScriptedObserver : public BusyWaitObserver {
public:
    explicit ScriptedObserver(std::function<bool()> keepWaiting) : m_keepWaiting(std::move(keepWaiting)) {}
    bool KeepWaiting() override
    {
        ++keepCalls;
        return m_keepWaiting();
    }
    void WaitEnded() override { ++ended; }
    void WaitIsFor(Wait wait) override { waits.push_back(wait); }

    std::vector<Wait> waits;
    int keepCalls = 0;
    int ended = 0;

private:
    std::function<bool()> m_keepWaiting;
};

// One SQLite catalog, a table, and a second connection standing for another program that may hold the
// catalog's write lock.
class SqliteBusyWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDbConnection server(m_catalog.Parameters());
        server.SetTarget(QString(), false);
        ASSERT_EQ(server.Open(), kNoError);
        ASSERT_EQ(server.Dialect().CreateCatalog(server), kNoError);
        ASSERT_EQ(m_connection.Open(), kNoError);
        ASSERT_EQ(m_connection.OpenRecordset(QStringLiteral("CREATE TABLE Sample (Number integer)")), kNoError);
        ASSERT_EQ(m_otherProgram.Open(), kNoError);
    }

    void HoldLock() { ASSERT_EQ(m_otherProgram.BeginTransaction(), kNoError); }
    void ReleaseLock() { EXPECT_EQ(m_otherProgram.RollbackTransaction(), kNoError); }

    int Insert(int number)
    {
        return m_connection.OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (?)"), {number});
    }

    int Count()
    {
        QString text;
        double number = -1;
        if (m_connection.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Rows FROM Sample")) != kNoError ||
            m_connection.GetFieldValue(QStringLiteral("Rows"), text, number) != kNoError)
            return -1;
        return static_cast<int>(number);
    }

    TestCatalog m_catalog{DbBackend::kSqlite};
    CDbConnection m_connection{m_catalog.Parameters()};
    CDbConnection m_otherProgram{m_catalog.Parameters()};
};

TEST_F(SqliteBusyWaitTest, AWaitForAnotherProgramsLockIsToldUntilItEnds)
{
    struct Case {
        const char* what;
        bool releaseDuringWait;  // the other program lets go while the observer is told
        int result;
        int rows;
    };
    for (const Case& c : {Case{"given up", false, kDbStatementFailed, 0}, Case{"lock released", true, kNoError, 1}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_connection.OpenRecordset(QStringLiteral("DELETE FROM Sample")), kNoError);
        HoldLock();
        bool released = false;
        ScriptedObserver observer([&] {
            if (!c.releaseDuringWait)
                return false;
            if (!released) {
                ReleaseLock();
                released = true;
            }
            return true;
        });
        m_connection.SetBusyWaitObserver(&observer);
        EXPECT_EQ(Insert(7), c.result);
        EXPECT_GE(observer.keepCalls, 1);
        EXPECT_EQ(observer.ended, 1);
        if (!released)
            ReleaseLock();
        // The connection works on, and a wait given up changed nothing.
        EXPECT_EQ(Count(), c.rows);
        EXPECT_EQ(observer.ended, 1);
        m_connection.SetBusyWaitObserver(nullptr);
    }
}

TEST_F(SqliteBusyWaitTest, AStatementThatNeedNotWaitTellsNobody)
{
    ScriptedObserver observer([] { return false; });
    m_connection.SetBusyWaitObserver(&observer);
    EXPECT_EQ(Insert(1), kNoError);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(observer.keepCalls, 0);
    EXPECT_EQ(observer.ended, 0);
    m_connection.SetBusyWaitObserver(nullptr);
}

TEST_F(SqliteBusyWaitTest, TheConnectionRefusesToBeUsedFromInsideItsOwnWait)
{
    HoldLock();
    int inner = -1;
    ScriptedObserver observer([&] {
        inner = m_connection.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Sample"));
        return false;
    });
    m_connection.SetBusyWaitObserver(&observer);
    EXPECT_EQ(Insert(3), kDbStatementFailed);
    EXPECT_EQ(inner, kDbStatementFailed);
    ReleaseLock();
    EXPECT_EQ(Insert(4), kNoError);
    EXPECT_EQ(Count(), 1);
    m_connection.SetBusyWaitObserver(nullptr);
}

TEST_F(SqliteBusyWaitTest, AnObserverSetBeforeOpeningIsKeptAcrossOpens)
{
    ScriptedObserver observer([] { return false; });
    m_connection.SetBusyWaitObserver(&observer);
    ASSERT_EQ(m_connection.Open(), kNoError);
    HoldLock();
    EXPECT_EQ(Insert(5), kDbStatementFailed);
    EXPECT_EQ(observer.keepCalls, 1);
    ReleaseLock();
    m_connection.SetBusyWaitObserver(nullptr);
}

}  // namespace

// A statement that waits for a lock, then for the answer of a server whose host stopped answering, then for
// the lock again: the observer (the window's notice) is told each change of cause, once each.
TEST(SqliteBusyWaitCause, TheObserverIsToldEachChangeOfWhatTheWaitIsFor)
{
    using Wait = BusyWaitObserver::Wait;
    using namespace std::chrono_literals;
    ScriptedObserver observer([] { return true; });
    SqliteBusyWait wait(observer);
    wait.StatementStarted();
    // The lock's wait is told once it has lasted a moment.
    std::this_thread::sleep_for(SqliteBusyWait::kMoment);
    EXPECT_TRUE(wait.KeepTrying());
    EXPECT_TRUE(wait.KeepTrying());
    EXPECT_EQ(observer.waits, std::vector<Wait>{Wait::kLock});
    EXPECT_TRUE(wait.KeepAwaitingAnswer(SqliteBusyWait::kMoment + 100ms, SqliteBusyWait::kLimit));
    EXPECT_TRUE(wait.KeepAwaitingAnswer(SqliteBusyWait::kMoment + 200ms, SqliteBusyWait::kLimit));
    EXPECT_EQ(observer.waits, (std::vector<Wait>{Wait::kLock, Wait::kAnswer}));
    wait.StatementStarted();
    std::this_thread::sleep_for(SqliteBusyWait::kMoment);
    EXPECT_TRUE(wait.KeepTrying());
    EXPECT_EQ(observer.waits, (std::vector<Wait>{Wait::kLock, Wait::kAnswer, Wait::kLock}));
    wait.StatementEnded();
    EXPECT_EQ(observer.ended, 1);
}

namespace {

// The limit of a wait for a lock (PostgreSQL's tries) counts the time the server kept the statement out,
// not the time a try's answer took beyond a moment: a network hiccup of 10 s in a wait, and the resend
// after it, leave the wait its 15 s for the lock. Without a hiccup the limit holds as it is.
TEST(LockWaitLimit, AnAnswerDelayedByTheNetworkIsNotCountedAsWaitForTheLock)
{
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    ScriptedObserver observer([] { return true; });
    SqliteBusyWait wait(observer);
    const struct {
        const char* what;
        std::vector<milliseconds> answers;  // each try's answer wait, as reported in its last step
        seconds at;                         // when the next try is asked for
        bool keepsTrying;
    } cases[] = {
        {"no hiccup, within the limit", {milliseconds(60)}, seconds(14), true},
        {"no hiccup, past the limit", {milliseconds(60)}, seconds(16), false},
        {"a hiccup of 10 s", {milliseconds(60), milliseconds(10000)}, seconds(16), true},
        {"a hiccup, then the resend's answer late too", {milliseconds(6000), milliseconds(5000)}, seconds(20), true},
        {"a hiccup, and the lock still held past 15 s besides", {milliseconds(10000)}, seconds(26), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wait.StatementStarted();
        const auto started = std::chrono::steady_clock::now();
        for (const milliseconds answer : c.answers) {
            // The steps of one call: the answer wait reported as it grows.
            for (milliseconds waited(20); waited <= answer; waited += milliseconds(20))
                ASSERT_TRUE(wait.KeepAwaitingAnswer(waited, milliseconds(20000)));
        }
        EXPECT_EQ(wait.KeepTryingAt(started + c.at), c.keepsTrying);
        wait.StatementEnded();
    }
}

}  // namespace
