#include "dbconnection.h"
#include "dbtransaction.h"
#include "childprocesstest.h"
#include "engineerrorcode.h"
#include "testcatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <functional>
#include <memory>

namespace {

constexpr int kProcessMs = 60000;
// The catalog a program in another process holds, for the child process's half of the restore test.
const char kHeldCatalog[] = "CORVANTI_HELD_CATALOG";
constexpr int kHeldByTheOtherProcess = 3;

int Insert(CDbConnection& connection, int number)
{
    return connection.OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (?)"), {number});
}

// The numbers of table Sample in order, "1,4"; why not, when they cannot be read.
QString Numbers(CDbConnection& connection)
{
    if (connection.OpenRecordset(QStringLiteral("SELECT Number FROM Sample ORDER BY Number")) != kNoError)
        return connection.LastError();
    QStringList numbers;
    for (; !connection.IsEof(); connection.MoveNext()) {
        double number = 0;
        connection.GetFieldNumber(QStringLiteral("Number"), number);
        numbers << QString::number(number);
    }
    connection.CloseRecordset();
    return numbers.join(u',');
}

// Reads the process's output up to that line (its test program's own lines before it); false when the
// process ends without it.
bool AwaitLine(QProcess& process, const QByteArray& line)
{
    for (;;) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == line)
                return true;
        }
        if (!process.waitForReadyRead(kProcessMs))
            return false;
    }
}

// An SQLite catalog file replaced while connections of running programs hold it open, as a restore or a
// sync tool does: each connection writes into the file the catalog's path leads to now, and none writes,
// commits or checkpoints into the file it held.
class SqliteFileFollowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_away.isValid());
        CDbConnection server(m_catalog.Parameters());
        server.SetTarget(QString(), false);
        ASSERT_EQ(server.Open(), kNoError);
        ASSERT_EQ(server.Dialect().CreateCatalog(server), kNoError);
        auto first = Connect();
        ASSERT_EQ(first->OpenRecordset(QStringLiteral("CREATE TABLE Sample (Number integer)")), kNoError);
        ASSERT_EQ(first->OpenRecordset(QStringLiteral("INSERT INTO Sample (Number) VALUES (1)")), kNoError);
    }

    QString File() const { return m_catalog.Parameters().file; }
    QString Copy() const { return m_away.filePath(QStringLiteral("Copy.sqlite")); }

    std::unique_ptr<CDbConnection> Connect()
    {
        auto connection = std::make_unique<CDbConnection>(m_catalog.Parameters());
        connection->SetTarget(QStringLiteral("server"), true);
        EXPECT_EQ(connection->Open(), kNoError) << connection->LastError().toStdString();
        return connection;
    }

    // The rows with that number in the file the path leads to, read by a program started now.
    int Rows(int number)
    {
        auto reader = Connect();
        double count = -1;
        if (reader->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM Sample WHERE Number = ?"), {number}) !=
                kNoError ||
            reader->GetFieldNumber(QStringLiteral("N"), count) != kNoError)
            return -1;
        return static_cast<int>(count);
    }

    // The descriptors of this process open on a catalog file no path leads to any more.
    int DescriptorsOnRemovedCatalog() const
    {
        int count = 0;
        const QByteArray removed = QFile::encodeName(QFileInfo(File()).canonicalFilePath()) + " (deleted)";
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        for (const QString& name : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096] = {};
            const ssize_t length =
                ::readlink(QFile::encodeName(descriptors.filePath(name)).constData(), target, sizeof target - 1);
            count += length > 0 && QByteArray(target, length) == removed ? 1 : 0;
        }
        return count;
    }

    // The numbers in the file the path leads to, read by a program started now.
    QString Numbers() { return ::Numbers(*Connect()); }

    // The files set aside beside the catalog.
    QStringList SetAside() const
    {
        const QFileInfo catalog(File());
        return catalog.dir().entryList({catalog.fileName() + QStringLiteral("-*-replaced-*")}, QDir::Files);
    }

    struct Replacement {
        const char* what;
        std::function<bool(SqliteFileFollowTest&)> replace;
    };
    static const std::vector<Replacement>& Replacements()
    {
        static const std::vector<Replacement> cases = {
            {"copied away and back",
             [](SqliteFileFollowTest& t) {
                 return QFile::copy(t.File(), t.Copy()) && QFile::remove(t.File()) && QFile::copy(t.Copy(), t.File());
             }},
            {"another file renamed over it",
             [](SqliteFileFollowTest& t) {
                 return QFile::copy(t.File(), t.Copy()) &&
                        std::rename(QFile::encodeName(t.Copy()).constData(), QFile::encodeName(t.File()).constData()) == 0;
             }},
        };
        return cases;
    }

    // Ways to put an older copy of the catalog in place.
    static const std::vector<Replacement>& Restores()
    {
        static const std::vector<Replacement> cases = {
            {"removed, then the copy copied to its name",
             [](SqliteFileFollowTest& t) { return QFile::remove(t.File()) && QFile::copy(t.Copy(), t.File()); }},
            {"the copy renamed over it",
             [](SqliteFileFollowTest& t) {
                 return std::rename(QFile::encodeName(t.Copy()).constData(), QFile::encodeName(t.File()).constData()) == 0;
             }},
        };
        return cases;
    }

private:
    TestCatalog m_catalog{DbBackend::kSqlite};
    QTemporaryDir m_away;
};

TEST_F(SqliteFileFollowTest, AWriteAfterTheFileWasReplacedGoesToTheFileThePathLeadsTo)
{
    for (const Replacement& replacement : Replacements()) {
        SCOPED_TRACE(replacement.what);
        QFile::remove(Copy());
        auto single = Connect();
        auto transaction = Connect();
        ASSERT_TRUE(replacement.replace(*this));
        EXPECT_EQ(Insert(*single, 2), kNoError) << single->LastError().toStdString();
        ASSERT_EQ(transaction->BeginTransaction(), kNoError) << transaction->LastError().toStdString();
        EXPECT_EQ(Insert(*transaction, 3), kNoError);
        EXPECT_EQ(transaction->CommitTransaction(), kNoError) << transaction->LastError().toStdString();
        EXPECT_EQ(Rows(2), 1);
        EXPECT_EQ(Rows(3), 1);
        EXPECT_EQ(DescriptorsOnRemovedCatalog(), 0);
        ASSERT_EQ(Connect()->OpenRecordset(QStringLiteral("DELETE FROM Sample WHERE Number > 1")), kNoError);
    }
}

// A transaction begun in the file before it was replaced is not committed into it: it fails, saying why,
// and the next transaction is stored in the path's file.
TEST_F(SqliteFileFollowTest, ATransactionOpenWhileTheFileWasReplacedIsRefusedSayingWhy)
{
    for (const Replacement& replacement : Replacements()) {
        SCOPED_TRACE(replacement.what);
        QFile::remove(Copy());
        auto connection = Connect();
        ASSERT_EQ(connection->BeginTransaction(), kNoError);
        ASSERT_EQ(Insert(*connection, 4), kNoError);
        ASSERT_TRUE(replacement.replace(*this));
        EXPECT_NE(connection->CommitTransaction(), kNoError);
        EXPECT_TRUE(connection->LastError().contains(QStringLiteral("was replaced"))) << connection->LastError().toStdString();
        EXPECT_EQ(Rows(4), 0);
        EXPECT_EQ(Insert(*connection, 5), kNoError) << connection->LastError().toStdString();
        EXPECT_EQ(Rows(5), 1);
        ASSERT_EQ(Connect()->OpenRecordset(QStringLiteral("DELETE FROM Sample WHERE Number > 1")), kNoError);
    }
}

// A connection left on the replaced file does not checkpoint into it, when asked to or when closed (the
// program ends): the write-ahead log it shares by name with the path's file keeps what the other programs
// stored there until it is copied into the path's file.
TEST_F(SqliteFileFollowTest, ACheckpointOfAConnectionLeftOnAReplacedFileLosesNothingStoredInThePathsFile)
{
    for (const Replacement& replacement : Replacements()) {
        SCOPED_TRACE(replacement.what);
        QFile::remove(Copy());
        auto stale = Connect();
        auto closed = Connect();
        ASSERT_TRUE(replacement.replace(*this));
        auto writer = Connect();
        ASSERT_EQ(Insert(*writer, 6), kNoError) << writer->LastError().toStdString();
        EXPECT_EQ(stale->OpenRecordset(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), kNoError)
            << stale->LastError().toStdString();
        stale->CloseRecordset();
        EXPECT_EQ(Rows(6), 1);
        EXPECT_EQ(closed->Close(), kNoError);
        EXPECT_EQ(Rows(6), 1);
        writer->Close();
        EXPECT_EQ(Rows(6), 1);
        ASSERT_EQ(Connect()->OpenRecordset(QStringLiteral("DELETE FROM Sample WHERE Number > 1")), kNoError);
    }
}

// An older copy of the catalog put in place (a restore) while programs hold the file it replaces, each with
// a row still in that file's write-ahead log: one in this process, one in another. Every program reads the
// copy's rows and nothing of that log, and what they store next goes into the copy.
TEST_F(SqliteFileFollowTest, AnOlderCopyPutInPlaceIsReadAsItIsWithNothingOfTheReplacedFilesLog)
{
    for (const Replacement& restore : Restores()) {
        SCOPED_TRACE(restore.what);
        ASSERT_TRUE(Connect()->OpenRecordset(QStringLiteral("DELETE FROM Sample WHERE Number > 1")) == kNoError);
        QFile::remove(Copy());
        ASSERT_TRUE(QFile::copy(File(), Copy()));  // the older copy: row 1 alone
        auto holder = Connect();
        ASSERT_EQ(Insert(*holder, 2), kNoError) << holder->LastError().toStdString();
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kHeldCatalog), File());
        other.setProcessEnvironment(environment);
        other.start(ChildProcessProgram(), ChildProcessTestArguments(QStringLiteral("SqliteFileFollowChildProcess"),
                                                                     QStringLiteral("HoldsTheCatalogWithARowInItsLog")));
        ASSERT_TRUE(AwaitLine(other, "held")) << other.readAllStandardError().toStdString();
        const QString before = Numbers();
        EXPECT_EQ(before, QStringLiteral("1,2,3"));

        ASSERT_TRUE(restore.replace(*this));
        const QString after = Numbers();
        EXPECT_EQ(after, QStringLiteral("1"));
        EXPECT_EQ(Insert(*holder, 4), kNoError) << holder->LastError().toStdString();
        EXPECT_EQ(Numbers(), QStringLiteral("1,4"));
        EXPECT_EQ(::Numbers(*holder), QStringLiteral("1,4"));
        other.closeWriteChannel();
        ASSERT_TRUE(other.waitForFinished(kProcessMs));
        EXPECT_EQ(other.exitCode(), 0);
        EXPECT_TRUE(AwaitLine(other, "rows 1,4"));
        holder.reset();
        const QString closed = Numbers();
        EXPECT_EQ(closed, QStringLiteral("1,4"));
        EXPECT_FALSE(SetAside().isEmpty());
        std::printf("restore %s: rows before %s, after %s, once stored and closed %s; set aside: %s\n", restore.what,
                    qPrintable(before), qPrintable(after), qPrintable(closed), qPrintable(SetAside().join(u' ')));
    }
}

// The other process of the restore test: a program that holds the catalog with a row of its own in the
// write-ahead log, until the test closes its input; then it reads the rows of the file the path leads to.
TEST(SqliteFileFollowChildProcess, HoldsTheCatalogWithARowInItsLog)
{
    const QString catalog = qEnvironmentVariable(kHeldCatalog);
    ASSERT_FALSE(catalog.isEmpty()) << "run by the restore test";
    DbParameters parameters;
    parameters.file = catalog;
    CDbConnection connection(parameters);
    connection.SetTarget(QStringLiteral("server"), true);
    ASSERT_EQ(connection.Open(), kNoError) << connection.LastError().toStdString();
    ASSERT_EQ(Insert(connection, kHeldByTheOtherProcess), kNoError) << connection.LastError().toStdString();
    std::printf("held\n");
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    std::printf("rows %s\n", qPrintable(Numbers(connection)));
}

// A file removed and not yet put back: the connection refuses, names the reason and creates no empty
// catalog; once the file is back, it writes there.
TEST_F(SqliteFileFollowTest, AWriteWhileTheFileIsGoneIsRefusedAndGoesThroughOnceItIsBack)
{
    auto connection = Connect();
    ASSERT_TRUE(QFile::copy(File(), Copy()));
    ASSERT_TRUE(QFile::remove(File()));
    EXPECT_NE(Insert(*connection, 7), kNoError);
    EXPECT_TRUE(connection->LastError().contains(QStringLiteral("was removed"))) << connection->LastError().toStdString();
    EXPECT_NE(connection->BeginTransaction(), kNoError);
    EXPECT_FALSE(QFile::exists(File()));
    ASSERT_TRUE(QFile::copy(Copy(), File()));
    EXPECT_EQ(Insert(*connection, 7), kNoError) << connection->LastError().toStdString();
    EXPECT_EQ(Rows(7), 1);
    EXPECT_EQ(Rows(1), 1);
}

}  // namespace
