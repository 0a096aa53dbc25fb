// A connection's calls of its database library are made on one thread: the caller's for SQLite, the
// connection's runner for PostgreSQL, whose rows the caller reads from copies handed over in batches.

#include "dbconnection.h"

#include "dbtest.h"
#include "engineerrorcode.h"
#include "librarycallthreads.h"

#include <thread>

namespace {

using ConnectionThreadTest = DbTest;

// `count` rows numbered from 1, with a text and a fraction each, on both backends.
QString Numbers(int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "SELECT i AS Number, 'row ' || i AS Name, i * 0.5 AS Half FROM n WHERE i <= %2 ORDER BY i")
        .arg(std::max(count, 1))
        .arg(count);
}

// Every call of the library the connection makes, from its opening to its closing: statements with and
// without values, a transaction, rows beyond one hand-over, a failure and a statement left unread.
TEST_P(ConnectionThreadTest, EveryCallOfTheLibraryIsMadeOnOneThread)
{
    ASSERT_TRUE(CreateCatalog());
    LibraryCallThreads::Start();
    {
        CDbConnection connection(Parameters());
        connection.SetTarget(kServer, true);
        ASSERT_EQ(connection.Open(), kNoError) << connection.LastError().toStdString();
        ASSERT_EQ(connection.OpenRecordset(QStringLiteral("CREATE TABLE Sample (Number integer, Name varchar(20))")),
                  kNoError);
        ASSERT_EQ(connection.BeginTransaction(), kNoError);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(connection.OpenRecordset(QStringLiteral("INSERT INTO Sample (Number, Name) VALUES (?, ?)"),
                                               {i, QStringLiteral("n%1").arg(i)}),
                      kNoError);
        ASSERT_EQ(connection.CommitTransaction(), kNoError);
        EXPECT_EQ(connection.OpenRecordset(QStringLiteral("SELECT Missing FROM Sample")), kDbStatementFailed);
        ASSERT_EQ(connection.OpenRecordset(Numbers(700)), kNoError);
        double number = 0;
        QString text;
        for (int row = 0; row < 600; ++row) {
            ASSERT_EQ(connection.GetFieldValue(QStringLiteral("Name"), text, number), kNoError);
            ASSERT_EQ(connection.MoveNext(), kNoError);
        }
        ASSERT_EQ(connection.OpenRecordset(QStringLiteral("SELECT Number FROM Sample WHERE Number = ?"), {2}),
                  kNoError);
        EXPECT_EQ(connection.GetFieldNumber(QStringLiteral("Number"), number), kNoError);
        EXPECT_EQ(number, 2);
        connection.Close();
    }
    const std::vector<std::set<std::thread::id>> threads = LibraryCallThreads::Stop();
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0].size(), 1u);
    // SQLite has no runner: its file is read on the caller's thread, as every program expects.
    if (GetParam() == DbBackend::kSqlite) {
        EXPECT_EQ(threads[0], std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

// Rows are read in order, whole, however many batches they come in (each later batch twice the one before,
// up to the largest); the last row of a batch and the first of the next are no different from the others.
TEST_P(ConnectionThreadTest, RowsReadInOrderAcrossHandOvers)
{
    ASSERT_TRUE(CreateCatalog());
    CDbConnection connection(Parameters());
    connection.SetTarget(kServer, true);
    ASSERT_EQ(connection.Open(), kNoError) << connection.LastError().toStdString();
    for (const int count : {0, 1, 255, 256, 257, 512, 1000, 1024, 1025, 2048, 4096, 8192, 8193, 12288, 12289}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(connection.OpenRecordset(Numbers(count)), kNoError) << connection.LastError().toStdString();
        const int number = connection.FieldPosition(QStringLiteral("Number"));
        const int half = connection.FieldPosition(QStringLiteral("half"));
        int read = 0;
        while (!connection.IsEof()) {
            ++read;
            double value = 0;
            QString name;
            ASSERT_EQ(connection.GetFieldNumberAt(number, value), kNoError);
            ASSERT_EQ(value, read);
            ASSERT_EQ(connection.GetFieldValue(QStringLiteral("NAME"), name, value), kNoError);
            ASSERT_EQ(name, QStringLiteral("row %1").arg(read));
            ASSERT_EQ(connection.GetFieldNumberAt(half, value), kNoError);
            ASSERT_EQ(value, read * 0.5);
            ASSERT_EQ(connection.MoveNext(), kNoError);
        }
        EXPECT_EQ(read, count);
        // Past the last row there is nothing to read or move to.
        double value = 0;
        EXPECT_EQ(connection.GetFieldNumberAt(number, value), kDbStatementFailed);
        EXPECT_EQ(connection.MoveNext(), kDbStatementFailed);
    }
}

// A statement left with rows still to come (more than one hand-over) is dropped by the next, which reads its
// own rows; the connection's session is the same.
TEST_P(ConnectionThreadTest, AStatementLeftUnreadGivesWayToTheNext)
{
    ASSERT_TRUE(CreateCatalog());
    CDbConnection connection(Parameters());
    connection.SetTarget(kServer, true);
    ASSERT_EQ(connection.Open(), kNoError) << connection.LastError().toStdString();
    ASSERT_EQ(connection.OpenRecordset(Numbers(5000)), kNoError);
    ASSERT_EQ(connection.MoveNext(), kNoError);
    ASSERT_EQ(connection.OpenRecordset(Numbers(3)), kNoError) << connection.LastError().toStdString();
    int read = 0;
    for (; !connection.IsEof(); connection.MoveNext())
        ++read;
    EXPECT_EQ(read, 3);
    EXPECT_FALSE(connection.TakeReopened());
    EXPECT_EQ(connection.CloseRecordset(), kNoError);
}

INSTANTIATE_DB_TEST(ConnectionThreadTest);

}  // namespace
