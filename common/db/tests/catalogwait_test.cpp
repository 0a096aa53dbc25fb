// A statement kept out by a lock that another connection holds, on each backend: after a moment the
// observer (the window's wait notice) is told between the tries, may give the wait up, and a transaction
// given up leaves nothing written.
#include "busywaitobserver.h"
#include "dbtest.h"
#include "sqlitebusywait.h"

#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

class CountingObserver : public BusyWaitObserver {
public:
    explicit CountingObserver(std::function<bool()> keepWaiting) : m_keepWaiting(std::move(keepWaiting)) {}
    bool KeepWaiting() override
    {
        if (keepCalls++ == 0)
            firstCall = Clock::now();
        return m_keepWaiting();
    }
    void WaitEnded() override { ++ended; }

    int keepCalls = 0;
    int ended = 0;
    Clock::time_point firstCall;

private:
    std::function<bool()> m_keepWaiting;
};

class CatalogWaitTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(CreateCatalog());
        m_connection = std::make_unique<CDbConnection>(Parameters());
        m_connection->SetTarget(kServer, true);
        ASSERT_EQ(m_connection->Open(), kNoError);
        for (const char* table : {"Sample", "Other"})
            ASSERT_EQ(m_connection->OpenRecordset(QStringLiteral("CREATE TABLE %1 (Number integer)").arg(table)),
                      kNoError);
        m_otherProgram = std::make_unique<CDbConnection>(Parameters());
        m_otherProgram->SetTarget(kServer, true);
        ASSERT_EQ(m_otherProgram->Open(), kNoError);
    }

    // The other connection holds what keeps this one's writes of Sample out: SQLite's write lock of the
    // catalog, PostgreSQL's write lock of the table (the lock the guarded writes take).
    void HoldLock()
    {
        ASSERT_EQ(m_otherProgram->BeginTransaction(), kNoError);
        if (GetParam() == DbBackend::kPostgres) {
            ASSERT_EQ(m_otherProgram->OpenRecordset(QStringLiteral("LOCK TABLE Sample IN SHARE ROW EXCLUSIVE MODE")),
                      kNoError);
        }
        m_held = true;
    }
    void ReleaseLock()
    {
        if (m_held) {
            EXPECT_EQ(m_otherProgram->RollbackTransaction(), kNoError);
        }
        m_held = false;
    }

    int Count(const char* table)
    {
        QString text;
        double number = -1;
        if (m_connection->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)) != kNoError ||
            m_connection->GetFieldValue(QStringLiteral("n"), text, number) != kNoError)
            return -1;
        m_connection->CloseRecordset();
        return static_cast<int>(number);
    }

    // Two rows that stand or fall together, as a booking and what it makes room for: 0, or the first failure
    // (everything rolled back).
    int WriteBoth()
    {
        CDbConnection& db = *m_connection;
        if (const int begun = db.BeginTransaction(); begun != kNoError)
            return begun;
        int result = db.OpenRecordset(QStringLiteral("INSERT INTO Other (Number) VALUES (?)"), {1});
        if (result == kNoError)
            result = db.OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (?)"), {2});
        if (result != kNoError) {
            db.RollbackTransaction();
            return result;
        }
        return db.CommitTransaction();
    }

    std::unique_ptr<CDbConnection> m_connection;
    std::unique_ptr<CDbConnection> m_otherProgram;
    bool m_held = false;
};

TEST_P(CatalogWaitTest, AWaitForAnotherConnectionsLockIsToldAfterAMomentAndCanBeGivenUp)
{
    struct Case {
        const char* what;
        bool inTransaction;
        bool releaseDuringWait;  // the other connection lets go while the observer is told
        int result;
        int rows;  // of each table afterwards
    };
    const Case cases[] = {
        {"one statement given up", false, false, kDbStatementFailed, 0},
        {"one statement, lock released", false, true, kNoError, 1},
        {"a transaction given up", true, false, kDbStatementFailed, 0},
        {"a transaction, lock released", true, true, kNoError, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_connection->OpenRecordset(QStringLiteral("DELETE FROM Sample")), kNoError);
        ASSERT_EQ(m_connection->OpenRecordset(QStringLiteral("DELETE FROM Other")), kNoError);
        HoldLock();
        CountingObserver observer([&] {
            // The connection is refused while it waits: what the window runs meanwhile must leave it alone.
            EXPECT_EQ(m_connection->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Other")), kDbStatementFailed);
            if (c.releaseDuringWait)
                ReleaseLock();
            return c.releaseDuringWait;
        });
        m_connection->SetBusyWaitObserver(&observer);
        const Clock::time_point start = Clock::now();
        const int result = c.inTransaction
                               ? WriteBoth()
                               : m_connection->OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (?)"), {2});
        EXPECT_EQ(result, c.result) << m_connection->LastError().toStdString();
        EXPECT_GE(observer.keepCalls, 1);
        EXPECT_GE(observer.firstCall - start, SqliteBusyWait::kMoment);
        EXPECT_EQ(observer.ended, 1);
        ReleaseLock();
        m_connection->SetBusyWaitObserver(nullptr);
        // The connection works on, and a wait given up wrote nothing.
        EXPECT_EQ(Count("Sample"), c.rows);
        if (c.inTransaction) {
            EXPECT_EQ(Count("Other"), c.rows);
        }
    }
}

TEST_P(CatalogWaitTest, AWriteThatNeedNotWaitTellsNobodyAndTheTransactionStandsWhole)
{
    CountingObserver observer([] { return false; });
    m_connection->SetBusyWaitObserver(&observer);
    EXPECT_EQ(WriteBoth(), kNoError);
    EXPECT_EQ(observer.keepCalls, 0);
    EXPECT_EQ(observer.ended, 0);
    // A query's rows are read whole although the next statement of the transaction follows.
    ASSERT_EQ(m_connection->BeginTransaction(), kNoError);
    EXPECT_EQ(m_connection->OpenRecordset(QStringLiteral("SELECT Number FROM Sample")), kNoError);
    EXPECT_FALSE(m_connection->IsEof());
    EXPECT_EQ(m_connection->OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (?)"), {3}), kNoError);
    EXPECT_EQ(m_connection->CommitTransaction(), kNoError);
    m_connection->SetBusyWaitObserver(nullptr);
    EXPECT_EQ(Count("Sample"), 2);
    EXPECT_EQ(Count("Other"), 1);
}

INSTANTIATE_DB_TEST(CatalogWaitTest);

}  // namespace
