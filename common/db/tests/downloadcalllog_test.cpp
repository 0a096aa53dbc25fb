#include "downloadcalllog.h"

#include "binaryrecord.h"
#include "dbtest.h"
#include "engineclient.h"
#include "engineerrorcode.h"
#include "pbxrecord.h"
#include "romeclock.h"
#include "scriptedcalllogengine.h"
#include "testcallrecords.h"
#include "waitfor.h"

#include <chrono>
#include <thread>

#include <unistd.h>

namespace {

constexpr int kPbx = 0;
constexpr int kProgrammedNumber = kRenumberedExtension;

class DownloadCallLogTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_engine.IsListening());
        m_client = std::make_unique<CEngineClient>("127.0.0.1", m_engine.Port());
        m_database = StartEngineDatabaseWithPbx(kPbx, QStringLiteral("PBX1"));
    }

    // Extension 0 dials 2001 (no programmed number), extension 1 dials kRenumberedExtension.
    void StorePbx(const QString& model) { ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, model)); }

    CSqlDatabase& Database() { return *m_database; }
    ScriptedCallLogEngine& Engine() { return m_engine; }
    const CEngineClient* Client() const { return m_client.get(); }

    int StoredCalls(const QString& where = QStringLiteral("1=1"))
    {
        QString text;
        double number = -1;
        if (Database().OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Total FROM LogCalls WHERE ") + where) != kNoError ||
            Database().GetFieldValue(QStringLiteral("Total"), text, number) != kNoError)
            return -1;
        return static_cast<int>(number);
    }

private:
    ScriptedCallLogEngine m_engine;
    std::unique_ptr<CEngineClient> m_client;
    std::unique_ptr<CSqlDatabase> m_database;
};

// The dialled number as the PBX's answer carries it: the digits as 1-9, and 10 for '0'.
void PutPbxDigits(QByteArray& record, const QByteArray& digits)
{
    for (qsizetype i = 0; i < digits.size(); ++i)
        record[PbxRecord::kCallLogNumber + i] = static_cast<char>(digits.at(i) == '0' ? 10 : digits.at(i) - '0');
}

// A call of the PBX's log as its answer carries it.
QByteArray Call(int hour, int minute, int second, const QByteArray& digits = "0612")
{
    QByteArray record(PbxRecord::kCallLogRecordSize, '\0');
    record[PbxRecord::kCallLogKind] = PbxRecord::kCallLogKindCall;
    record[3] = 15;
    record[4] = 4;
    record[5] = 24;
    const QList<int> start = {hour, minute, second};
    for (int i = 0; i < 3; ++i) {
        record[PbxRecord::kCallLogStart + i] = static_cast<char>(start[i]);
        record[PbxRecord::kCallLogEnd + i] = static_cast<char>(i == 0 ? hour + 1 : start[i]);
    }
    record[PbxRecord::kCallLogDuration] = 1;
    PutPbxDigits(record, digits);
    return record;
}

// An outgoing call of `seconds` over the line, started on 15 April 2024.
QByteArray LineCall(int hour, int minute, int second, int seconds, int line, const QByteArray& digits)
{
    QByteArray record = PbxLogRecord(OleDate(2024, 4, 15, hour, minute, second), seconds, line, 1, 1, QString());
    PutPbxDigits(record, digits);
    return record;
}

// `count` calls a minute apart from 8:00 on, each to a number of its own.
QList<QByteArray> Calls(int count)
{
    QList<QByteArray> calls;
    for (int i = 0; i < count; ++i)
        calls << Call(8 + i / 60, i % 60, 0, QByteArray::number(6000 + i));
    return calls;
}

TEST_P(DownloadCallLogTest, EveryCallIsStoredUnderItsDiallingNumberThenTheLogIsCleared)
{
    StorePbx(QStringLiteral("MODEL 16 v3"));
    Engine().SetCalls(0, {Call(9, 0, 0), Call(9, 30, 0, "3355")});
    Engine().SetCalls(1, {Call(10, 0, 0)});
    EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx), kNoError);
    EXPECT_EQ(StoredCalls(), 3);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 2001 AND NumeroChiamato = '3355'")), 1);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 2001 AND NumeroChiamato = '0612'")), 1);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 301")), 1);
    EXPECT_EQ(Engine().ClearCount(), 2);  // each extension's log, once its calls are stored
    EXPECT_TRUE(Engine().Calls(0).isEmpty());
    EXPECT_TRUE(Engine().Calls(1).isEmpty());
}

TEST_P(DownloadCallLogTest, Nexo28LogIsNeverClearedAndIsStoredOnce)
{
    StorePbx(QStringLiteral("NEXO28 1.4"));
    Engine().SetCalls(0, {Call(9, 0, 0), Call(9, 30, 0)});
    for (int download = 0; download < 2; ++download)
        EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx), kNoError);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 1001")), 2);
    EXPECT_EQ(Engine().ClearCount(), 0);
}

TEST_P(DownloadCallLogTest, FailedInsertKeepsTheLogInThePbx)
{
    StorePbx(QStringLiteral("MODEL 16 v3"));
    // A call-log table that refuses the calls of extension 301.
    QStringList columns;
    for (const ColumnDefinition& column : Table(EngineTable::kLogCalls).columns)
        columns << QString::fromLatin1(column.name) + u' ' + Database().Dialect().ColumnType(QString::fromLatin1(column.type));
    ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DROP TABLE LogCalls")), kNoError);
    ASSERT_EQ(Database().OpenRecordset(QStringLiteral("CREATE TABLE LogCalls (%1, CHECK (IndiceDerivato <> %2))")
                                           .arg(columns.join(u','))
                                           .arg(kProgrammedNumber)),
              kNoError);
    Engine().SetCalls(0, {Call(9, 0, 0)});
    Engine().SetCalls(1, {Call(10, 0, 0)});
    EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx), kDbRowInsertFailed);
    EXPECT_EQ(Engine().ClearCount(), 1);  // extension 0's, stored
    EXPECT_TRUE(Engine().Calls(0).isEmpty());
    EXPECT_EQ(Engine().Calls(1).size(), 1);
}

TEST_P(DownloadCallLogTest, FailingInsertInsideAnExtensionStoresNoneOfItsCallsAndTheNextDownloadNoDuplicate)
{
    StorePbx(QStringLiteral("MODEL 16 v3"));
    // While this index stands, the third call of extension 301 (a second call to "22") cannot be stored.
    ASSERT_EQ(Database().OpenRecordset(QStringLiteral("CREATE UNIQUE INDEX OneCallPerNumber ON LogCalls "
                                                      "(IndiceDerivato, NumeroChiamato)")),
              kNoError);
    Engine().SetCalls(0, {Call(9, 0, 0), Call(9, 30, 0, "3355")});
    Engine().SetCalls(1, {Call(10, 0, 0, "11"), Call(10, 5, 0, "22"), Call(10, 10, 0, "22"), Call(10, 15, 0, "33")});
    EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx, std::chrono::milliseconds(0)), kDbRowInsertFailed);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 301")), 0);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 2001")), 2);
    EXPECT_EQ(Engine().ClearCount(), 1);  // extension 0's, stored
    EXPECT_EQ(Engine().Calls(1).size(), 4);

    ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DROP INDEX OneCallPerNumber")), kNoError);
    EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx, std::chrono::milliseconds(0)), kNoError);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 301")), 4);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 2001")), 2);
    EXPECT_EQ(Engine().ClearCount(), 2);
    EXPECT_TRUE(Engine().Calls(1).isEmpty());
}

TEST_P(DownloadCallLogTest, CallRepeatedInOneAnswerIsStoredOnce)
{
    StorePbx(QStringLiteral("NEXO28 1.4"));
    Engine().SetCalls(0, {Call(9, 0, 0), Call(9, 30, 0), Call(9, 0, 0)});
    EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx, std::chrono::milliseconds(0)), kNoError);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 1001")), 2);
}

// A full log (255 calls) and longer ones are read to their end beside a short log, stored and cleared in
// the same download; a second download finds nothing more to store.
TEST_P(DownloadCallLogTest, LongLogsAreReadToTheirEndStoredOnceAndCleared)
{
    StorePbx(QStringLiteral("MODEL 16 v3"));
    for (const int count : {255, 256, 300}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
        Engine().SetCalls(0, Calls(count));
        Engine().SetCalls(1, {Call(10, 0, 0)});
        for (int download = 0; download < 2; ++download) {
            EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx, std::chrono::milliseconds(0)), kNoError);
            EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 2001")), count);
            EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 301")), 1);
            EXPECT_TRUE(Engine().Calls(0).isEmpty());
            EXPECT_TRUE(Engine().Calls(1).isEmpty());
        }
    }
}

// Two calls of one extension that start in the same second are two calls; the same call read twice is one.
TEST_P(DownloadCallLogTest, CallsStartingInTheSameSecondAreEachStored)
{
    StorePbx(QStringLiteral("NEXO28 1.4"));  // never cleared: the second download reads every call again
    const QByteArray first = LineCall(10, 0, 0, 40, 1, "0611111");
    const QByteArray second = LineCall(10, 0, 0, 75, 2, "0622222");
    Engine().SetCalls(0, {first, second, first});
    for (int download = 0; download < 2; ++download)
        EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx, std::chrono::milliseconds(0)), kNoError);
    EXPECT_EQ(StoredCalls(), 2);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceEsterna = 1 AND NumeroChiamato = '0611111'")), 1);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceEsterna = 2 AND NumeroChiamato = '0622222'")), 1);
}

TEST_P(DownloadCallLogTest, EngineFailureEndsTheDownloadAndClearsOnlyWhatIsStored)
{
    StorePbx(QStringLiteral("MODEL 16 v3"));
    Engine().SetCalls(0, {Call(9, 0, 0)});
    Engine().SetCalls(1, {Call(10, 0, 0)});
    Engine().FailReads(1, kServerTimeout);
    EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx), kServerTimeout);
    EXPECT_EQ(StoredCalls(), 1);
    EXPECT_EQ(Engine().ClearCount(), 1);
    EXPECT_TRUE(Engine().Calls(0).isEmpty());
    EXPECT_EQ(Engine().Calls(1).size(), 1);
}

// A stop asked in the middle of an extension's answer keeps the extensions stored (and cleared) before it,
// stores nothing of that one and clears nothing of it; the next download stores each call once.
TEST_P(DownloadCallLogTest, StopBetweenAnswersKeepsWholeExtensionsAndClearsOnlyThem)
{
    StorePbx(QStringLiteral("MODEL 16 v3"));
    Engine().SetCalls(0, {Call(9, 0, 0), Call(9, 30, 0, "3355")});
    Engine().SetCalls(1, {Call(10, 0, 0, "11"), Call(10, 5, 0, "22"), Call(10, 10, 0, "33")});
    // Extension 0 takes three reads (two calls and the end); the stop comes after the second of extension 1.
    constexpr int kReadsBeforeStop = 5;
    const auto stop = [this] { return Engine().ReadCount() >= kReadsBeforeStop; };
    EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx, std::chrono::milliseconds(0), stop), kCallLogDownloadStopped);
    EXPECT_EQ(Engine().ReadCount(), kReadsBeforeStop);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 2001")), 2);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 301")), 0);
    EXPECT_EQ(Engine().ClearCount(), 1);
    EXPECT_TRUE(Engine().Calls(0).isEmpty());
    EXPECT_EQ(Engine().Calls(1).size(), 3);

    EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx, std::chrono::milliseconds(0)), kNoError);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 2001")), 2);
    EXPECT_EQ(StoredCalls(QStringLiteral("IndiceDerivato = 301")), 3);
    EXPECT_EQ(Engine().ClearCount(), 2);
    EXPECT_TRUE(Engine().Calls(1).isEmpty());
}

// A stop that comes during the PBX's pause after the download ends the pause at once: the client's stop
// descriptor wakes it. What is stored and cleared stays so.
TEST_P(DownloadCallLogTest, StopDuringThePbxsPauseEndsItAtOnce)
{
    StorePbx(QStringLiteral("MODEL 16 v3"));
    Engine().SetCalls(0, {Call(9, 0, 0)});
    constexpr int kReads = 3;  // extension 0's call and end, extension 1's empty log
    constexpr auto kLongPause = std::chrono::seconds(60);
    int stop[2] = {-1, -1};
    ASSERT_EQ(::pipe(stop), 0);
    CEngineClient client = *Client();
    client.SetStopDescriptor(stop[0]);
    std::thread stopper([&] {
        // Once the last read is answered, the download has only its pause left.
        WaitFor([this] { return Engine().ReadCount() == kReads; }, 20000);
        [[maybe_unused]] const ssize_t written = ::write(stop[1], "x", 1);
    });
    const auto begun = std::chrono::steady_clock::now();
    const int result = DownloadCallLog(&client, Database(), kPbx, kLongPause);
    const auto took = std::chrono::steady_clock::now() - begun;
    stopper.join();
    ::close(stop[0]);
    ::close(stop[1]);
    EXPECT_EQ(result, kCallLogDownloadStopped);
    EXPECT_LT(took, kLongPause / 2);
    EXPECT_EQ(Engine().ReadCount(), kReads);
    EXPECT_EQ(StoredCalls(), 1);
    EXPECT_EQ(Engine().ClearCount(), 1);
}

// The engine notes when it cleared each extension's log, or read it whole and empty, and reads the records
// of the next download as made after that: in the hour that the change to winter time repeats, a call of
// the second pass read after both passes (the engine stopped meanwhile) is the second pass's, whether that
// extension's log was cleared in the first pass or found empty then, by the whole download or by the
// extension's own after a call's end. An extension whose log was never known empty leaves it unplaced.
TEST_P(DownloadCallLogTest, ACallMadeAfterTheLogWasLastKnownEmptyIsPlacedAfterIt)
{
    const RomeClock rome;
    StorePbx(QStringLiteral("MODEL 16 v3"));
    const auto at = [this](const QDateTime& moment) { Database().SetMomentClock([moment] { return moment; }); };
    const auto logged = [](int hour, int minute) {
        return PbxLogRecord(OleDate(2026, 10, 25, hour, minute, 0), 60, 1, 5, 1, QStringLiteral("3355"));
    };
    struct Case {
        const char* name;
        bool wholeDownload;          // else the extension's own download after a call's end
        QList<QByteArray> firstLog;  // read at 02:40 summer time
        QString secondPassStart;     // of 02:09, read at 03:30 winter time; empty for none
    };
    const Case cases[] = {
        {"ClearedInTheFirstPass", true, {logged(2, 20)}, QStringLiteral("2026-10-25 01:09:00")},
        {"FoundEmptyInTheFirstPass", true, {}, QStringLiteral("2026-10-25 01:09:00")},
        {"ClearedAfterACallsEnd", false, {logged(2, 20)}, QStringLiteral("2026-10-25 01:09:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Catalog().Execute(QStringLiteral("DELETE FROM LogCalls")));
        ASSERT_TRUE(Catalog().Execute(QStringLiteral("DELETE FROM CallLogClears")));
        const auto download = [&] {
            return c.wholeDownload ? DownloadCallLog(Client(), Database(), kPbx, std::chrono::milliseconds(0))
                                   : DownloadExtensionCallLog(*Client(), Database(), kPbx, 1, 5);
        };
        // Before any download: never known empty, the call is either pass's.
        Engine().SetCalls(1, {logged(2, 9)});
        at(RomeClock::Utc(2026, 10, 25, 2, 30));
        ASSERT_EQ(download(), kNoError);
        EXPECT_EQ(StoredCalls(QStringLiteral("DataInizioUtc IS NULL")), 1);
        ASSERT_TRUE(Catalog().Execute(QStringLiteral("DELETE FROM LogCalls")));
        ASSERT_TRUE(Catalog().Execute(QStringLiteral("DELETE FROM CallLogClears")));

        Engine().SetCalls(1, c.firstLog);
        at(RomeClock::Utc(2026, 10, 25, 0, 40));
        ASSERT_EQ(download(), kNoError);
        Engine().SetCalls(1, {logged(2, 9)});
        at(RomeClock::Utc(2026, 10, 25, 2, 30));
        ASSERT_EQ(download(), kNoError);
        EXPECT_EQ(StoredCalls(QStringLiteral("DataInizio = '2026-10-25 02:09:00'")), 1);
        EXPECT_EQ(StoredCalls(QStringLiteral("DataInizioUtc = '%1'").arg(c.secondPassStart)), 1);
        EXPECT_TRUE(Engine().Calls(1).isEmpty());
    }
}

TEST_P(DownloadCallLogTest, NeedsAClientAndTheStoredPbx)
{
    EXPECT_EQ(DownloadCallLog(nullptr, Database(), kPbx), kQueueSizesRefused);
    EXPECT_EQ(DownloadCallLog(Client(), Database(), kPbx), kDbTableCheckFailed);  // nothing stored yet
    EXPECT_EQ(Engine().ReadCount(), 0);
}

INSTANTIATE_DB_TEST(DownloadCallLogTest);

}  // namespace
