#include "sqldatabase.h"

#include "binaryrecord.h"
#include "dbtest.h"
#include "engineerrorcode.h"
#include "pbxrecord.h"
#include "replycuttingproxy.h"
#include "romeclock.h"
#include "sqldate.h"
#include "testcallrecords.h"

#include <QDateTime>
#include <QtEndian>

#include <ctime>
#include <functional>
#include <string>

namespace {

constexpr int kPbx = 0;

class CallLogTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        m_database = StartEngineDatabaseWithPbx(kPbx, QStringLiteral("PBX1"));
        m_database->SetClock([this] { return m_now; });
    }

    CSqlDatabase& Database() { return *m_database; }
    void SetNow(const OleDate& now) { m_now = now; }

    int RowCount(const QString& table, const QString& where = QStringLiteral("1=1"), const QVariantList& values = {})
    {
        QString text;
        double number = -1;
        if (Database().OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Total FROM %1 WHERE %2").arg(table, where), values) !=
                kNoError ||
            Database().GetFieldValue(QStringLiteral("Total"), text, number) != kNoError)
            return -1;
        return static_cast<int>(number);
    }

    // The first row of the query: dates as stored values, the other columns as text.
    QString Text(const QString& column)
    {
        QString text;
        double number = 0;
        EXPECT_EQ(Database().GetFieldValue(column, text, number), kNoError) << column.toStdString();
        return text;
    }
    OleDate Date(const QString& column)
    {
        OleDate date;
        EXPECT_EQ(Database().GetFieldDate(column, date), kNoError) << column.toStdString();
        return date;
    }

private:
    std::unique_ptr<CSqlDatabase> m_database;
    OleDate m_now = OleDate(2024, 6, 10, 12, 0, 0);
};

// A record of the PBX's log: date, start, end, duration, line, pulses, charge, outgoing, number.
QByteArray LoggedCall(int day, int month, int year, QList<int> start, QList<int> end, QList<int> duration,
                      const QByteArray& number = "0612345678")
{
    QByteArray record(PbxRecord::kCallLogRecordSize, '\0');
    record[PbxRecord::kCallLogKind] = PbxRecord::kCallLogKindCall;
    record[3] = static_cast<char>(day);
    record[4] = static_cast<char>(month);
    record[5] = static_cast<char>(year - 2000);
    for (int i = 0; i < 3; ++i) {
        record[PbxRecord::kCallLogStart + i] = static_cast<char>(start[i]);
        record[PbxRecord::kCallLogEnd + i] = static_cast<char>(end[i]);
        record[PbxRecord::kCallLogDuration + i] = static_cast<char>(duration[i]);
    }
    record[PbxRecord::kCallLogLine] = 2;
    record.replace(PbxRecord::kCallLogPulses, 4, QByteArray("\x00\x00\x01\x02", 4));  // 258, most significant first
    record.replace(PbxRecord::kCallLogCharge, 4, QByteArray("\x00\x01\x00\x00", 4));  // 65536
    record[PbxRecord::kCallLogOutgoing] = 1;
    record.replace(PbxRecord::kCallLogNumber, number.size(), number);
    return record;
}

TEST_P(CallLogTest, LoggedCallAcrossMidnightEndsOnTheNextDay)
{
    const QByteArray record = LoggedCall(31, 12, 2023, {23, 59, 30}, {0, 1, 10}, {0, 1, 40});
    ASSERT_EQ(Database().InsertLoggedCall(kPbx, record, 201), kNoError);
    ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM LogCalls")), kNoError);
    ASSERT_FALSE(Database().IsEof());
    EXPECT_EQ(Text(QStringLiteral("PbxIdentifier")), QStringLiteral("0"));
    EXPECT_EQ(Text(QStringLiteral("IndiceDerivato")), QStringLiteral("201"));
    EXPECT_EQ(Date(QStringLiteral("DataInizio")), OleDate(2023, 12, 31, 23, 59, 30));
    EXPECT_EQ(Date(QStringLiteral("DataFine")), OleDate(2024, 1, 1, 0, 1, 10));
    EXPECT_EQ(Date(QStringLiteral("Durata")), OleDate(2000, 1, 1, 0, 1, 40));
    EXPECT_EQ(Text(QStringLiteral("IndiceEsterna")), QStringLiteral("2"));
    EXPECT_EQ(Text(QStringLiteral("Scatti")), QStringLiteral("258"));
    EXPECT_EQ(Text(QStringLiteral("Totale")), QStringLiteral("65536"));
    EXPECT_EQ(Text(QStringLiteral("Uscente")), QStringLiteral("1"));
    EXPECT_EQ(Text(QStringLiteral("NumeroChiamato")), QStringLiteral("0612345678"));
    EXPECT_EQ(Text(QStringLiteral("Fatturato")), QString());
}

TEST_P(CallLogTest, SameCallIsStoredOnce)
{
    const QByteArray first = LoggedCall(5, 3, 2024, {10, 0, 0}, {10, 5, 0}, {0, 5, 0});
    const QByteArray second = LoggedCall(5, 3, 2024, {11, 0, 0}, {11, 1, 0}, {0, 1, 0});
    for (int download = 0; download < 2; ++download) {
        ASSERT_EQ(Database().InsertLoggedCall(kPbx, first, 201), kNoError);
        ASSERT_EQ(Database().InsertLoggedCall(kPbx, second, 201), kNoError);
    }
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 2);
    ASSERT_EQ(Database().InsertLoggedCall(kPbx, first, 202), kNoError);      // another extension
    ASSERT_EQ(Database().InsertLoggedCall(kPbx + 1, first, 201), kNoError);  // another PBX
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 4);
}

TEST_P(CallLogTest, ImpossibleDatesAndTimesStoreNothing)
{
    EXPECT_EQ(Database().InsertLoggedCall(kPbx, LoggedCall(30, 2, 2024, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}), 201),
              kDbRowInsertFailed);
    EXPECT_EQ(Database().InsertLoggedCall(kPbx, LoggedCall(1, 3, 2024, {24, 0, 0}, {10, 1, 0}, {0, 1, 0}), 201),
              kDbRowInsertFailed);
    QByteArray event(PbxRecord::kCallEventSize, '\0');
    event[PbxRecord::kCallEventStart] = 10;
    event[PbxRecord::kCallEventEnd] = 10;
    event[PbxRecord::kCallEventEnd + 1] = 60;
    EXPECT_EQ(Database().InsertCallEvent(kPbx, event), kDbRowInsertFailed);
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 0);
}

// A call-end event of extension index 1 (by default), which StoreRenumberedPbx numbers kRenumberedExtension.
QByteArray CallEvent(QList<int> start, QList<int> end, const QByteArray& number = "3355", int extension = 1)
{
    QByteArray event(PbxRecord::kCallEventSize, '\0');
    event[PbxRecord::kCallEventLine] = 1;
    event[PbxRecord::kCallEventOutgoing] = 1;
    event[PbxRecord::kCallEventExtension] = static_cast<char>(extension);  // 16 bits, low byte first
    for (int i = 0; i < 3; ++i) {
        event[PbxRecord::kCallEventStart + i] = static_cast<char>(start[i]);
        event[PbxRecord::kCallEventEnd + i] = static_cast<char>(end[i]);
    }
    event.replace(PbxRecord::kCallEventPulses, 2, QByteArray("\x05\x00", 2));
    event.replace(PbxRecord::kCallEventCharge, 2, QByteArray("\x00\x02", 2));
    event.replace(PbxRecord::kCallEventNumber, number.size(), number);
    return event;
}

TEST_P(CallLogTest, CallEndEventAcrossMidnightStartedYesterday)
{
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    SetNow(OleDate(2024, 3, 1, 0, 0, 50));
    const QByteArray event = CallEvent({23, 59, 30}, {0, 0, 40});
    ASSERT_EQ(Database().InsertCallEvent(kPbx, event), kNoError);
    ASSERT_EQ(Database().InsertCallEvent(kPbx, event), kNoError);  // seen again: stored once
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 1);
    ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM LogCalls")), kNoError);
    EXPECT_EQ(Date(QStringLiteral("DataInizio")), OleDate(2024, 2, 29, 23, 59, 30));
    EXPECT_EQ(Date(QStringLiteral("DataFine")), OleDate(2024, 3, 1, 0, 0, 40));
    EXPECT_EQ(Date(QStringLiteral("Durata")), OleDate(2000, 1, 1, 0, 1, 10));
    EXPECT_EQ(Text(QStringLiteral("IndiceDerivato")), QString::number(kRenumberedExtension));
    EXPECT_EQ(Text(QStringLiteral("Scatti")), QStringLiteral("5"));
    EXPECT_EQ(Text(QStringLiteral("Totale")), QStringLiteral("512"));
    EXPECT_EQ(Text(QStringLiteral("NumeroChiamato")), QStringLiteral("3355"));

    SetNow(OleDate(2024, 3, 1, 9, 30, 0));
    ASSERT_EQ(Database().InsertCallEvent(kPbx, CallEvent({9, 0, 0}, {9, 20, 5})), kNoError);
    ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM LogCalls WHERE DataInizio = ?"),
                                       {SqlDateText(OleDate(2024, 3, 1, 9, 0, 0))}),
              kNoError);
    ASSERT_FALSE(Database().IsEof());
    EXPECT_EQ(Date(QStringLiteral("Durata")), OleDate(2000, 1, 1, 0, 20, 5));
}

// The same call seen as the call-end event and in the downloaded log is one row under the dialling number,
// whichever copy comes first; the index of the event is never stored.
TEST_P(CallLogTest, CallEndEventAndDownloadedCopyAreOneCall)
{
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    SetNow(OleDate(2024, 3, 5, 10, 6, 0));
    // The PBX's log keeps the line and number the event carries (CallEvent: line 1).
    QByteArray downloaded = LoggedCall(5, 3, 2024, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}, "3355");
    QByteArray later = LoggedCall(5, 3, 2024, {10, 2, 0}, {10, 4, 0}, {0, 2, 0}, "3355");
    downloaded[PbxRecord::kCallLogLine] = 1;
    later[PbxRecord::kCallLogLine] = 1;
    ASSERT_EQ(Database().InsertCallEvent(kPbx, CallEvent({10, 0, 0}, {10, 5, 0})), kNoError);  // event first
    ASSERT_EQ(Database().InsertLoggedCall(kPbx, downloaded, kRenumberedExtension), kNoError);
    ASSERT_EQ(Database().InsertLoggedCalls(kPbx, {downloaded, later}, kRenumberedExtension), kNoError);
    ASSERT_EQ(Database().InsertCallEvent(kPbx, CallEvent({10, 2, 0}, {10, 4, 0})), kNoError);  // download first
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 2);
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), QStringLiteral("IndiceDerivato = ?"), {kRenumberedExtension}), 2);

    // Extension 0 has no programmed number: it dials the plan's own number.
    ASSERT_EQ(Database().InsertCallEvent(kPbx, CallEvent({11, 0, 0}, {11, 1, 0}, "3355", 0)), kNoError);
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), QStringLiteral("IndiceDerivato = 2001")), 1);
}

// Two calls of one extension that start in the same second, on two lines to two numbers, are two rows
// whichever way they come (downloaded one by one, in one answer, or as call-end events); the same call
// seen again, as event or downloaded, stays one row. A copy on the same line that differs in its duration alone is the same call.
TEST_P(CallLogTest, CallsStartingInTheSameSecondAreTwoCalls)
{
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    SetNow(OleDate(2024, 3, 5, 10, 6, 0));
    const OleDate start(2024, 3, 5, 10, 0, 0);
    const QByteArray first = PbxLogRecord(start, 40, 1, 1, 1, QStringLiteral("0611111"));
    const QByteArray second = PbxLogRecord(start, 75, 2, 2, 1, QStringLiteral("0622222"));
    QByteArray firstEvent = CallEvent({10, 0, 0}, {10, 0, 40}, "0611111");
    QByteArray secondEvent = CallEvent({10, 0, 0}, {10, 1, 15}, "0622222");
    secondEvent[PbxRecord::kCallEventLine] = 2;
    const QString where = QStringLiteral("IndiceDerivato = ? AND DataInizio = ?");
    const QVariantList values{kRenumberedExtension, SqlDateText(start)};
    const std::function<void()> ways[] = {
        [&] {
            ASSERT_EQ(Database().InsertLoggedCall(kPbx, first, kRenumberedExtension), kNoError);
            ASSERT_EQ(Database().InsertLoggedCall(kPbx, second, kRenumberedExtension), kNoError);
        },
        [&] { ASSERT_EQ(Database().InsertLoggedCalls(kPbx, {first, second, first}, kRenumberedExtension), kNoError); },
        [&] {
            ASSERT_EQ(Database().InsertCallEvent(kPbx, firstEvent), kNoError);
            ASSERT_EQ(Database().InsertCallEvent(kPbx, secondEvent), kNoError);
        },
    };
    for (std::size_t way = 0; way < std::size(ways); ++way) {
        SCOPED_TRACE(way);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
        ways[way]();
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), where, values), 2);
        // Seen again, both ways: still two.
        ASSERT_EQ(Database().InsertLoggedCalls(kPbx, {second, first}, kRenumberedExtension), kNoError);
        ASSERT_EQ(Database().InsertLoggedCall(kPbx, first, kRenumberedExtension), kNoError);
        ASSERT_EQ(Database().InsertCallEvent(kPbx, secondEvent), kNoError);
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), where, values), 2);
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), where + QStringLiteral(" AND IndiceEsterna = 1 AND NumeroChiamato = "
                                                                              "'0611111' AND Durata = ?"),
                           values + QVariantList{SqlDateText(OleDate(2000, 1, 1, 0, 0, 40))}),
                  1);
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), where + QStringLiteral(" AND IndiceEsterna = 2 AND NumeroChiamato = "
                                                                              "'0622222' AND Durata = ?"),
                           values + QVariantList{SqlDateText(OleDate(2000, 1, 1, 0, 1, 15))}),
                  1);
    }
    // The same start, end and line, noted with another length: the engine's copy of a call the PBX's log
    // holds too, which is one call.
    QByteArray otherLength = PbxLogRecord(start, 40, 1, 1, 1, QStringLiteral("0611111"));
    otherLength[PbxRecord::kCallLogDuration + 2] = 41;
    ASSERT_EQ(Database().InsertLoggedCall(kPbx, otherLength, kRenumberedExtension), kNoError);
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), where, values), 2);
}

// A 0-second call and its redial on the same line in the same second are two calls, however each copy
// comes (the event at the call's end, the PBX's log one by one or in one answer, in either order); every
// copy seen again leaves them two.
TEST_P(CallLogTest, ZeroSecondCallAndItsRedialOnTheSameLineAreTwoCalls)
{
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    SetNow(OleDate(2024, 3, 5, 10, 6, 0));
    const OleDate start(2024, 3, 5, 10, 0, 0);
    const QByteArray unanswered = PbxLogRecord(start, 0, 1, 0, 1, QStringLiteral("0611111"));
    const QByteArray redial = PbxLogRecord(start, 35, 1, 1, 1, QStringLiteral("0611111"));
    const QByteArray unansweredEvent = CallEvent({10, 0, 0}, {10, 0, 0}, "0611111");
    const QByteArray redialEvent = CallEvent({10, 0, 0}, {10, 0, 35}, "0611111");
    const auto logged = [&](const QByteArray& record) {
        ASSERT_EQ(Database().InsertLoggedCall(kPbx, record, kRenumberedExtension), kNoError);
    };
    const auto event = [&](const QByteArray& record) { ASSERT_EQ(Database().InsertCallEvent(kPbx, record), kNoError); };
    struct Way {
        const char* name;
        std::function<void()> store;
    };
    const Way ways[] = {
        {"DownloadedOneByOne", [&] { logged(unanswered); logged(redial); }},
        {"DownloadedInOneAnswer",
         [&] { ASSERT_EQ(Database().InsertLoggedCalls(kPbx, {unanswered, redial}, kRenumberedExtension), kNoError); }},
        {"Events", [&] { event(unansweredEvent); event(redialEvent); }},
        {"EventThenDownload", [&] { event(unansweredEvent); logged(redial); }},
        {"DownloadThenEvent", [&] { logged(redial); event(unansweredEvent); }},
    };
    const QString where = QStringLiteral("IndiceDerivato = ? AND DataInizio = ? AND IndiceEsterna = 1");
    const QVariantList values{kRenumberedExtension, SqlDateText(start)};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
        way.store();
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), where, values), 2);
        ASSERT_EQ(Database().InsertLoggedCalls(kPbx, {redial, unanswered, redial}, kRenumberedExtension), kNoError);
        event(redialEvent);
        event(unansweredEvent);
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), where, values), 2);
        for (const OleDate& end : {start, start.AddSeconds(35)}) {
            EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), where + QStringLiteral(" AND DataFine = ?"),
                               values + QVariantList{SqlDateText(end)}),
                      1);
        }
    }
}

// The event of a call is handled a moment after the call ended, by the PC's clock, while the PBX's clock
// may run a few seconds apart from it: the call is dated by the day that puts its end nearest to that
// moment, as the PBX's log dates it, so that the download of the log finds it stored.
TEST_P(CallLogTest, CallEndEventIsDatedByTheDayItsEndIsNearest)
{
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    struct Case {
        const char* name;
        OleDate handled;
        OleDate start;
        int seconds;
    };
    const Case cases[] = {
        {"HandledJustAfterMidnight", OleDate(2024, 3, 1, 0, 0, 5), OleDate(2024, 2, 29, 23, 59, 0), 58},
        {"PbxClockAheadJustBeforeMidnight", OleDate(2024, 2, 29, 23, 59, 57), OleDate(2024, 2, 29, 23, 59, 30), 32},
        {"EndedJustAfterMidnight", OleDate(2024, 3, 1, 0, 0, 50), OleDate(2024, 2, 29, 23, 59, 30), 70},
        {"PbxClockAheadJustAfterMidnight", OleDate(2024, 3, 1, 0, 0, 1), OleDate(2024, 3, 1, 0, 0, 2), 2},
        {"Midday", OleDate(2024, 3, 1, 12, 0, 3), OleDate(2024, 3, 1, 11, 58, 0), 120},
        // A PBX's clock minutes ahead, not yet set by the engine: its call ends "later" today, not yesterday.
        {"PbxClockMinutesAhead", OleDate(2024, 3, 1, 12, 0, 0), OleDate(2024, 3, 1, 12, 0, 0), 125},
        {"PbxClockMinutesAheadJustBeforeMidnight", OleDate(2024, 2, 29, 23, 59, 0), OleDate(2024, 2, 29, 23, 59, 30),
         155},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
        SetNow(c.handled);
        const OleDate end = c.start.AddSeconds(c.seconds);
        ASSERT_EQ(Database().InsertCallEvent(kPbx, CallEvent({c.start.Hour(), c.start.Minute(), c.start.Second()},
                                                             {end.Hour(), end.Minute(), end.Second()})),
                  kNoError);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM LogCalls")), kNoError);
        ASSERT_FALSE(Database().IsEof());
        EXPECT_EQ(Date(QStringLiteral("DataInizio")), c.start);
        EXPECT_EQ(Date(QStringLiteral("DataFine")), end);
        EXPECT_EQ(Date(QStringLiteral("Durata")), OleDate(2000, 1, 1).AddSeconds(c.seconds));
        // The next download brings the PBX's copy: still one call.
        SetNow(c.handled.AddSeconds(3600));
        ASSERT_EQ(Database().InsertLoggedCall(kPbx, PbxLogRecord(c.start, c.seconds, 1, 5, 1, QStringLiteral("3355")),
                                              kRenumberedExtension),
                  kNoError);
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 1);
    }
}

// The PBX holds the end event of a call while the engine's PC is off (an office closed from one evening to
// the next afternoon) and sends it once the engine is back: the call ended a day ago, at a time of day still
// to come today. It is dated the day it ended, never later than the moment it came, and the log's copy of
// it, downloaded beside it, is the same row.
TEST_P(CallLogTest, AnEndEventHeldWhileTheEngineWasOffIsDatedTheDayItEnded)
{
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    const OleDate handled(2024, 3, 2, 14, 0, 0);
    struct Case {
        const char* name;
        int hoursAgo;
        int minutesAgo;
    };
    const Case cases[] = {
        {"TwentyHoursAndAHalf", 20, 30},
        {"TwentyTwoHours", 22, 0},
        {"TwentyThreeHoursAndAHalf", 23, 30},
        {"TwentyThreeHoursFiftyMinutes", 23, 50},
    };
    for (const Case& c : cases) {
        for (const bool eventFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (eventFirst ? " event first" : " log first"));
            ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
            SetNow(handled);
            const OleDate end = handled.AddSeconds(-(c.hoursAgo * 3600 + c.minutesAgo * 60));
            const OleDate start = end.AddSeconds(-90);
            const QByteArray event =
                CallEvent({start.Hour(), start.Minute(), start.Second()}, {end.Hour(), end.Minute(), end.Second()});
            const QByteArray logged = PbxLogRecord(start, 90, 1, 5, 1, QStringLiteral("3355"));
            if (eventFirst) {
                ASSERT_EQ(Database().InsertCallEvent(kPbx, event), kNoError);
                ASSERT_EQ(Database().InsertLoggedCall(kPbx, logged, kRenumberedExtension), kNoError);
            } else {
                ASSERT_EQ(Database().InsertLoggedCall(kPbx, logged, kRenumberedExtension), kNoError);
                ASSERT_EQ(Database().InsertCallEvent(kPbx, event), kNoError);
            }
            EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 1);
            EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), QStringLiteral("DataFine > ?"), {SqlDateText(handled)}), 0);
            ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM LogCalls")), kNoError);
            ASSERT_FALSE(Database().IsEof());
            EXPECT_EQ(Date(QStringLiteral("DataInizio")), start);
            EXPECT_EQ(Date(QStringLiteral("DataFine")), end);
            EXPECT_EQ(Date(QStringLiteral("Durata")), OleDate(2000, 1, 1).AddSeconds(90));
        }
    }
}

// When the event's copy of a call is stored first, the download's copy gives the row what the PBX's log
// holds whole: its number (the event's may be cut), its 32-bit counters and its duration. A call an
// account has billed keeps what the account listed.
TEST_P(CallLogTest, DownloadedCopyMakesTheEventsCopyWholeUnlessBilled)
{
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    SetNow(OleDate(2024, 3, 5, 10, 6, 0));
    const OleDate start(2024, 3, 5, 10, 0, 0);
    constexpr quint32 kPulses = 70000;  // beyond the event's 16 bits
    constexpr quint32 kCharge = 131072 + 512;
    QByteArray downloaded = PbxLogRecord(start, 300, 1, kPulses, 1, QStringLiteral("06123456789012345678"));
    qToBigEndian(kCharge, downloaded.data() + PbxRecord::kCallLogCharge);
    downloaded[PbxRecord::kCallLogDuration + 2] = 1;  // the PBX's own length: 5 min 1 s
    const QByteArray event = CallEvent({10, 0, 0}, {10, 5, 0}, "061234567");
    struct Case {
        const char* name;
        bool billed;
    };
    for (const Case c : {Case{"Unbilled", false}, Case{"Billed", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
        ASSERT_EQ(Database().InsertCallEvent(kPbx, event), kNoError);
        if (c.billed) {
            ASSERT_EQ(Database().OpenRecordset(QStringLiteral("UPDATE LogCalls SET Fatturato = 1")), kNoError);
        }
        for (int download = 0; download < 2; ++download) {
            ASSERT_EQ(Database().InsertLoggedCalls(kPbx, {downloaded}, kRenumberedExtension), kNoError);
        }
        ASSERT_EQ(Database().InsertCallEvent(kPbx, event), kNoError);  // seen again: changes nothing
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 1);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM LogCalls")), kNoError);
        EXPECT_EQ(Date(QStringLiteral("DataInizio")), start);
        EXPECT_EQ(Date(QStringLiteral("DataFine")), OleDate(2024, 3, 5, 10, 5, 0));
        if (c.billed) {
            EXPECT_EQ(Text(QStringLiteral("NumeroChiamato")), QStringLiteral("061234567"));
            EXPECT_EQ(Text(QStringLiteral("Scatti")), QStringLiteral("5"));
            EXPECT_EQ(Text(QStringLiteral("Totale")), QStringLiteral("512"));
            EXPECT_EQ(Date(QStringLiteral("Durata")), OleDate(2000, 1, 1, 0, 5, 0));
        } else {
            EXPECT_EQ(Text(QStringLiteral("NumeroChiamato")), QStringLiteral("06123456789012345678"));
            EXPECT_EQ(Text(QStringLiteral("Scatti")), QString::number(kPulses));
            EXPECT_EQ(Text(QStringLiteral("Totale")), QString::number(kCharge));
            EXPECT_EQ(Date(QStringLiteral("Durata")), OleDate(2000, 1, 1, 0, 5, 1));
        }
    }
}

TEST_P(CallLogTest, CallEndEventOfAnExtensionThePbxLacksStoresNothing)
{
    SetNow(OleDate(2024, 3, 5, 10, 6, 0));
    // No stored records of the PBX: the number cannot be known, and the call waits in the PBX's log.
    EXPECT_NE(Database().InsertCallEvent(kPbx, CallEvent({10, 0, 0}, {10, 5, 0})), kNoError);
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    EXPECT_EQ(Database().InsertCallEvent(kPbx, CallEvent({10, 0, 0}, {10, 5, 0}, "3355", 2)), kDbRowInsertFailed);
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 0);
}

TEST_P(CallLogTest, ConsoleCallStateGoesToTheSoftwareLog)
{
    QByteArray state(PbxRecord::kCallStateSize, '\0');
    state[PbxRecord::kCallStateLinkType] = 2;
    state[PbxRecord::kCallStateLinkIndex] = 3;
    state[PbxRecord::kCallStateHandedFrom] = 4;
    state[PbxRecord::kCallStateHandedFrom + 1] = 1;
    state[PbxRecord::kCallStateKind] = 3;
    PutF64(state, PbxRecord::kCallStateStart, OleDate(2024, 5, 1, 10, 0, 0).Value());
    WriteAnsiField(state, PbxRecord::kCallStateNumber, PbxRecord::kCallStateNumberWidth, QStringLiteral("O'Hara 0612"));
    const OleDate end(2024, 5, 1, 10, 2, 5);
    ASSERT_EQ(Database().InsertCallSwNew(kPbx, end, 7, state), kNoError);
    ASSERT_EQ(Database().InsertCallSwNew(kPbx, end, 7, state), kNoError);  // no de-duplication here
    EXPECT_EQ(RowCount(QStringLiteral("LogCallsSwNew")), 2);
    ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM LogCallsSwNew")), kNoError);
    EXPECT_EQ(Text(QStringLiteral("IndiceDerivato")), QStringLiteral("7"));
    EXPECT_EQ(Date(QStringLiteral("DataInizio")), OleDate(2024, 5, 1, 10, 0, 0));
    EXPECT_EQ(Date(QStringLiteral("DataFine")), end);
    EXPECT_EQ(Date(QStringLiteral("Durata")), OleDate(1899, 12, 30, 0, 2, 5));
    EXPECT_EQ(Text(QStringLiteral("IndiceEsterna")), QStringLiteral("2"));
    EXPECT_EQ(Text(QStringLiteral("Scatti")), QStringLiteral("3"));
    EXPECT_EQ(Text(QStringLiteral("Totale")), QStringLiteral("260"));
    EXPECT_EQ(Text(QStringLiteral("Uscente")), QStringLiteral("3"));
    EXPECT_EQ(Text(QStringLiteral("NumeroChiamato")), QStringLiteral("O'Hara 0612"));
}

// A result the PBX delivers long after its set time rang that day, not the next; the clock of a PBX a little
// ahead still gives the day it is about to ring.
TEST_P(CallLogTest, AWakeUpResultDeliveredLateIsDatedTheDayItRang)
{
    struct Case {
        const char* what;
        OleDate now;
        OleDate stored;
    };
    const Case cases[] = {
        {"13 hours late", OleDate(2024, 6, 10, 20, 30, 0), OleDate(2024, 6, 10, 7, 0, 0)},
        {"22 hours late", OleDate(2024, 6, 11, 5, 0, 0), OleDate(2024, 6, 10, 7, 0, 0)},
        {"as it rings", OleDate(2024, 6, 10, 7, 0, 30), OleDate(2024, 6, 10, 7, 0, 0)},
        {"a PBX clock ahead", OleDate(2024, 6, 10, 6, 59, 40), OleDate(2024, 6, 10, 7, 0, 0)},
    };
    char extension = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetNow(c.now);
        ++extension;
        ASSERT_EQ(Database().InsertWakeEvent(kPbx, QByteArray(1, extension) + QByteArray("\x01\x07\x00\x00", 4)), kNoError);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM WakeEvents WHERE IndiceDerivato=?"), {int(extension)}),
                  kNoError);
        EXPECT_EQ(Date(QStringLiteral("Ora")), c.stored);
        Database().CloseRecordset();
    }
}

// A store tried again after a try whose answer was lost finds the row that try stored: once in each log.
TEST_P(CallLogTest, AResultOrConsoleCallTriedAgainIsStoredOnce)
{
    SetNow(OleDate(2024, 6, 10, 7, 0, 30));
    const QByteArray wakeUp("\x05\x01\x07\x00\x00", 5);
    ASSERT_EQ(Database().InsertWakeEvent(kPbx, wakeUp), kNoError);
    ASSERT_EQ(Database().InsertWakeEvent(kPbx, wakeUp, true), kNoError);
    EXPECT_EQ(RowCount(QStringLiteral("WakeEvents")), 1);

    QByteArray state(PbxRecord::kCallStateSize, '\0');
    state[PbxRecord::kCallStateLinkType] = 2;
    PutF64(state, PbxRecord::kCallStateStart, OleDate(2024, 5, 1, 10, 0, 0).Value());
    const OleDate end(2024, 5, 1, 10, 2, 5);
    ASSERT_EQ(Database().InsertCallSwNew(kPbx, end, 7, state), kNoError);
    ASSERT_EQ(Database().InsertCallSwNew(kPbx, end, 7, state, true), kNoError);
    EXPECT_EQ(RowCount(QStringLiteral("LogCallsSwNew")), 1);
    // Another call's try again is stored.
    ASSERT_EQ(Database().InsertCallSwNew(kPbx, OleDate(2024, 5, 1, 10, 3, 0), 7, state, true), kNoError);
    EXPECT_EQ(RowCount(QStringLiteral("LogCallsSwNew")), 2);
}

// A call the PBX reports (its call record, or its log downloaded) is on the console's list of calls too,
// once, whoever stores it first: the console that saw the call end logged it (a record of it stored
// meanwhile finds it, and a record the console said it logs itself puts nothing there); one it did not see
// end (its call states reset by an engine restart or a database reconnection, or the engine off) has the
// PBX's copy there, stored with the call in one transaction.
TEST_P(CallLogTest, ACallThePbxReportsIsOnTheConsolesListOnceWhoeverStoresItFirst)
{
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    const OleDate start(2024, 3, 5, 10, 0, 0);
    const OleDate end = start.AddSeconds(90);
    SetNow(end.AddSeconds(5));
    // Extension 1 (dialling 301) over line 1, outgoing, as the PBX reports it and as the console logs it
    // (its readings a few seconds apart from the PBX's clock).
    const QByteArray event = CallEvent({10, 0, 0}, {10, 1, 30});
    const QByteArray logged = PbxLogRecord(start, 90, 1, 5, 1, QStringLiteral("3355"));
    QByteArray state = SwitchboardCallState(start.AddSeconds(-4), 2, 1, 2, QStringLiteral("03355"));
    state[PbxRecord::kCallStateHandedFrom] = static_cast<char>(0xFF);  // handed from and to no extension
    state[PbxRecord::kCallStateHandedFrom + 1] = static_cast<char>(0xFF);
    const OleDate consoleEnd = end.AddSeconds(2);
    const auto console = [&](bool triedBefore) {
        ASSERT_EQ(Database().InsertCallSwNew(kPbx, consoleEnd, 1, state, triedBefore), kNoError);
    };
    const auto record = [&](bool consoleCopy) { ASSERT_EQ(Database().InsertCallEvent(kPbx, event, consoleCopy), kNoError); };
    const auto download = [&] {
        ASSERT_EQ(Database().InsertLoggedCalls(kPbx, {logged}, kRenumberedExtension, {}, 1), kNoError);
    };
    struct Way {
        const char* name;
        std::function<void()> store;
        int totale;  // of the row on the console's list: its own (no hand-over), or the PBX's (-1)
    };
    const Way ways[] = {
        {"RecordOnly", [&] { record(true); }, -1},
        {"DownloadOnly", [&] { download(); }, -1},
        {"RecordThenDownload", [&] { record(true); download(); }, -1},
        {"DownloadThenRecord", [&] { download(); record(true); }, -1},
        {"ConsoleThenRecord", [&] { console(false); record(true); }, 65535},
        {"ConsoleThenDownload", [&] { console(false); download(); }, 65535},
        {"RecordTheConsoleLogsThenConsole", [&] { record(false); console(false); download(); }, 65535},
        {"RecordThenConsoleOfAKeptRecord", [&] { record(true); console(false); console(true); }, -1},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCallsSwNew")), kNoError);
        way.store();
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 1);
        EXPECT_EQ(RowCount(QStringLiteral("LogCallsSwNew")), 1);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM LogCallsSwNew")), kNoError);
        ASSERT_FALSE(Database().IsEof());
        EXPECT_EQ(Text(QStringLiteral("IndiceDerivato")), QStringLiteral("1"));
        EXPECT_EQ(Text(QStringLiteral("IndiceEsterna")), QStringLiteral("2"));
        EXPECT_EQ(Text(QStringLiteral("Scatti")), QStringLiteral("1"));
        EXPECT_EQ(Text(QStringLiteral("Totale")), QString::number(way.totale));
        EXPECT_EQ(Text(QStringLiteral("Uscente")), QStringLiteral("2"));
        if (way.totale == -1) {
            EXPECT_EQ(Date(QStringLiteral("DataInizio")), start);
            EXPECT_EQ(Date(QStringLiteral("DataFine")), end);
            EXPECT_EQ(Date(QStringLiteral("Durata")), OleDate(1899, 12, 30, 0, 1, 30));
            EXPECT_EQ(Text(QStringLiteral("NumeroChiamato")), QStringLiteral("3355"));
        }
    }
    // Another call of the extension over the line, minutes later, is a row of its own.
    ASSERT_EQ(Database().InsertCallEvent(kPbx, CallEvent({10, 5, 0}, {10, 6, 0})), kNoError);
    EXPECT_EQ(RowCount(QStringLiteral("LogCallsSwNew")), 2);
}

// A call that rang the extension unanswered over the same line just before (the caller tried again and was
// answered) is not the console's copy of the answered call the PBX reports: both are on the list.
TEST_P(CallLogTest, AnUnansweredRingJustBeforeIsNotTheConsolesCopyOfTheAnsweredCall)
{
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    const OleDate start(2024, 3, 5, 10, 0, 0);
    SetNow(start.AddSeconds(95));
    constexpr int kUnanswered = 3;
    const QByteArray rang = SwitchboardCallState(start.AddSeconds(-40), 2, 1, kUnanswered, QStringLiteral("0612345"));
    const auto ring = [&] { ASSERT_EQ(Database().InsertCallSwNew(kPbx, start.AddSeconds(-10), 1, rang), kNoError); };
    const auto record = [&] { ASSERT_EQ(Database().InsertCallEvent(kPbx, CallEvent({10, 0, 0}, {10, 1, 30})), kNoError); };
    const auto download = [&] {
        ASSERT_EQ(Database().InsertLoggedCalls(kPbx, {PbxLogRecord(start, 90, 1, 1, 0, QStringLiteral("0612345"))},
                                               kRenumberedExtension, {}, 1),
                  kNoError);
    };
    struct Way {
        const char* name;
        std::function<void()> store;
    };
    const Way ways[] = {
        {"RingThenRecord", [&] { ring(); record(); }},
        {"RingThenDownload", [&] { ring(); download(); }},
        {"RecordThenRing", [&] { record(); ring(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCallsSwNew")), kNoError);
        way.store();
        EXPECT_EQ(RowCount(QStringLiteral("LogCallsSwNew")), 2);
        EXPECT_EQ(RowCount(QStringLiteral("LogCallsSwNew"), QStringLiteral("Totale=-1"), {}), 1);
    }
}

// The console's list keeps a call's length as the console counted it on a clock that does not jump: a call
// across the change to winter time is its true length, not the difference of the clock's readings (02:50 to
// 02:05 is a quarter of an hour, not minus three quarters), in each pass of the repeated hour.
TEST_P(CallLogTest, TheConsolesListKeepsACallsCountedLengthAcrossTheAutumnNight)
{
    const RomeClock rome;
    struct Case {
        const char* name;
        QDateTime start;  // UTC
        int seconds;
    };
    const Case cases[] = {
        {"AcrossTheRepeatedHour", RomeClock::Utc(2026, 10, 25, 0, 50), 895},
        {"FromTheFirstPassIntoTheSecond", RomeClock::Utc(2026, 10, 25, 0, 10), 4200},
        {"InTheSecondPass", RomeClock::Utc(2026, 10, 25, 1, 10), 600},
        {"InTheFirstPass", RomeClock::Utc(2026, 10, 25, 0, 10), 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCallsSwNew")), kNoError);
        QByteArray state = SwitchboardCallState(RomeClock::Reading(c.start), 1, 7, 2, QStringLiteral("207"));
        const int counted = c.seconds + 1;
        for (int i = 0; i < 3; ++i)
            state[PbxRecord::kCallStateLength + i] = static_cast<char>(counted >> (8 * i));
        ASSERT_EQ(Database().InsertCallSwNew(kPbx, RomeClock::Reading(c.start.addSecs(c.seconds)), 3, state), kNoError);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT Durata FROM LogCallsSwNew")), kNoError);
        ASSERT_FALSE(Database().IsEof());
        EXPECT_EQ(Date(QStringLiteral("Durata")), OleDate().AddSeconds(c.seconds));
    }
}

TEST_P(CallLogTest, WakeUpResultsAndExtensionAlarms)
{
    SetNow(OleDate(2024, 6, 10, 7, 0, 30));
    ASSERT_EQ(Database().InsertWakeEvent(kPbx, QByteArray("\x05\x01\x07\x00\x00", 5)), kNoError);
    EXPECT_EQ(Database().InsertWakeEvent(kPbx, QByteArray("\x05\x01\x18\x00\x00", 5)), kDbRowInsertFailed);
    ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM WakeEvents")), kNoError);
    EXPECT_EQ(Text(QStringLiteral("IndiceDerivato")), QStringLiteral("5"));
    EXPECT_EQ(Text(QStringLiteral("Risposta")), QStringLiteral("1"));
    EXPECT_EQ(Date(QStringLiteral("Ora")), OleDate(2024, 6, 10, 7, 0, 0));

    ASSERT_EQ(Database().InsertAlarm(kPbx, QByteArray("\x01\x04\x02", 3)), kNoError);
    ASSERT_EQ(Database().InsertAlarm(kPbx, QByteArray("\x05\x00\x03", 3)), kNoError);  // not an extension: not kept
    EXPECT_EQ(RowCount(QStringLiteral("AlarmEvents")), 1);
    ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM AlarmEvents")), kNoError);
    EXPECT_EQ(Text(QStringLiteral("IndiceOggetto")), QStringLiteral("4"));
    EXPECT_EQ(Text(QStringLiteral("TipoAllarme")), QStringLiteral("2"));
    EXPECT_EQ(Date(QStringLiteral("Ora")), OleDate(2024, 6, 10, 7, 0, 30));
}

QList<int> ClockParts(const OleDate& reading) { return {reading.Hour(), reading.Minute(), reading.Second()}; }

void PutClock(QByteArray& record, qsizetype offset, const QList<int>& parts)
{
    for (int i = 0; i < 3; ++i)
        record[offset + i] = static_cast<char>(parts[i]);
}

// A call across a change of daylight saving time, the copy of its end (its start and end as the PBX's
// clock shows them, dated by the moment it is handled) and the copy of the PBX's log (its start's date,
// both clock readings and the length the PBX counted) stored in either order: one row, with the clock's
// readings and the call's true length, whichever copy came first.
TEST_P(CallLogTest, CallAcrossAChangeOfDaylightSavingTimeIsOneRowOfItsTrueLength)
{
    const RomeClock rome;
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    struct Case {
        const char* name;
        QDateTime start;  // UTC
        int seconds;
    };
    const Case cases[] = {
        // 02:50 summer time to 02:05 winter time: a quarter of an hour, not a day.
        {"AcrossTheRepeatedHour", RomeClock::Utc(2026, 10, 25, 0, 50), 900},
        // 01:55 summer time to 02:10 winter time: an hour and a quarter, not a quarter.
        {"IntoTheRepeatedHour", RomeClock::Utc(2026, 10, 24, 23, 55), 4500},
        {"InTheRepeatedHoursFirstPass", RomeClock::Utc(2026, 10, 25, 0, 10), 600},
        {"InTheRepeatedHoursSecondPass", RomeClock::Utc(2026, 10, 25, 1, 10), 600},
        // 01:55 winter time to 03:10 summer time: a quarter of an hour, not an hour and a quarter.
        {"AcrossTheSkippedHour", RomeClock::Utc(2026, 3, 29, 0, 55), 900},
        {"LongAcrossTheSkippedHour", RomeClock::Utc(2026, 3, 29, 0, 30), 5400},
    };
    for (const Case& c : cases) {
        for (const bool eventFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (eventFirst ? " event first" : " log first"));
            ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
            const QDateTime end = c.start.addSecs(c.seconds);
            const OleDate start = RomeClock::Reading(c.start);
            const OleDate endReading = RomeClock::Reading(end);
            QByteArray logged = PbxLogRecord(start, c.seconds, 1, 5, 1, QStringLiteral("3355"));
            PutClock(logged, PbxRecord::kCallLogEnd, ClockParts(endReading));
            const QByteArray event = CallEvent(ClockParts(start), ClockParts(endReading));
            Database().SetMomentClock([end] { return end.addSecs(5); });
            SetNow(RomeClock::Reading(end.addSecs(5)));
            const OleDate length = OleDate(2000, 1, 1).AddSeconds(c.seconds);
            for (int copy = 0; copy < 2; ++copy) {
                if ((copy == 0) == eventFirst) {
                    ASSERT_EQ(Database().InsertCallEvent(kPbx, event), kNoError);
                    if (copy == 0) {
                        // The event's copy alone, as the engine stores the call at its end.
                        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT Durata FROM LogCalls")), kNoError);
                        ASSERT_FALSE(Database().IsEof());
                        EXPECT_EQ(Date(QStringLiteral("Durata")), length);
                    }
                } else {
                    ASSERT_EQ(Database().InsertLoggedCall(kPbx, logged, kRenumberedExtension), kNoError);
                }
            }
            EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 1);
            ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT * FROM LogCalls")), kNoError);
            ASSERT_FALSE(Database().IsEof());
            EXPECT_EQ(Date(QStringLiteral("DataInizio")), start);
            EXPECT_EQ(Date(QStringLiteral("DataFine")), endReading);
            EXPECT_EQ(Date(QStringLiteral("Durata")), length);
        }
    }
}

// A wake-up's result is dated by the day its time is nearest to its handling: the day it rang, also when
// the result comes after midnight, and each pass of the hour that the change to winter time repeats.
TEST_P(CallLogTest, WakeUpResultIsDatedTheDayItRang)
{
    const RomeClock rome;
    struct Case {
        const char* name;
        QDateTime handled;  // UTC
        QList<int> time;    // of the wake-up
        OleDate stored;
    };
    const Case cases[] = {
        // 00:00:38 on 1 January in Rome.
        {"ResultAfterMidnight", RomeClock::Utc(2026, 12, 31, 23, 0).addSecs(38), {23, 58, 0},
         OleDate(2026, 12, 31, 23, 58, 0)},
        {"ClockAheadBeforeMidnight", RomeClock::Utc(2026, 12, 31, 22, 59).addSecs(50), {0, 0, 10},
         OleDate(2027, 1, 1, 0, 0, 10)},
        {"FirstPassOfTheRepeatedHour", RomeClock::Utc(2026, 10, 25, 0, 30).addSecs(40), {2, 30, 0},
         OleDate(2026, 10, 25, 2, 30, 0)},
        {"SecondPassOfTheRepeatedHour", RomeClock::Utc(2026, 10, 25, 1, 30).addSecs(40), {2, 30, 0},
         OleDate(2026, 10, 25, 2, 30, 0)},
        {"Morning", RomeClock::Utc(2026, 6, 10, 5, 0).addSecs(30), {7, 0, 0}, OleDate(2026, 6, 10, 7, 0, 0)},
        // Set for 02:30 on the night that has no 02:30: the PBX rang it at 03:06, when its result came.
        {"SkippedTimeOfTheSpringNight", RomeClock::Utc(2026, 3, 29, 1, 6), {2, 30, 0}, OleDate(2026, 3, 29, 3, 6, 0)},
    };
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime handled = c.handled;
        Database().SetMomentClock([handled] { return handled; });
        SetNow(RomeClock::Reading(handled));
        QByteArray result("\x05\x01\x00\x00\x00", 5);
        PutClock(result, PbxRecord::kWakeEventTime, c.time);
        ASSERT_EQ(Database().InsertWakeEvent(kPbx, result), kNoError);
        EXPECT_EQ(RowCount(QStringLiteral("WakeEvents")), ++stored);
        EXPECT_EQ(RowCount(QStringLiteral("WakeEvents"), QStringLiteral("Ora = ?"), {SqlDateText(c.stored)}),
                  c.name == std::string("SecondPassOfTheRepeatedHour") ? 2 : 1);
    }
}

// Two calls of one extension on one line, 02:10 to 02:20 in each pass of the hour that the change to
// winter time repeats: two rows, each with the UTC start that orders it, whichever copies of them come
// (their events as they end, the PBX's log after both).
TEST_P(CallLogTest, CallsWithTheSameReadingsInTheTwoPassesOfTheRepeatedHourAreTwoRows)
{
    const RomeClock rome;
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    const QDateTime starts[] = {RomeClock::Utc(2026, 10, 25, 0, 10), RomeClock::Utc(2026, 10, 25, 1, 10)};
    for (const QDateTime& start : starts) {
        const QDateTime handled = start.addSecs(605);
        Database().SetMomentClock([handled] { return handled; });
        SetNow(RomeClock::Reading(handled));
        ASSERT_EQ(Database().InsertCallEvent(kPbx, CallEvent({2, 10, 0}, {2, 20, 0})), kNoError);
        // The event stored again (seen twice) is still the one call.
        ASSERT_EQ(Database().InsertCallEvent(kPbx, CallEvent({2, 10, 0}, {2, 20, 0})), kNoError);
    }
    const QByteArray logged = PbxLogRecord(OleDate(2026, 10, 25, 2, 10, 0), 600, 1, 5, 1, QStringLiteral("3355"));
    ASSERT_EQ(Database().InsertLoggedCalls(kPbx, {logged, logged}, kRenumberedExtension), kNoError);
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 2);
    for (const QDateTime& start : starts)
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), QStringLiteral("DataInizio=? AND DataInizioUtc=?"),
                           {SqlDateText(OleDate(2026, 10, 25, 2, 10, 0)), start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}),
                  1);
}

// A record of the PBX's log within one pass of the hour that the change to winter time repeats, placed by
// what the engine knows: the moment it read the log, the moment the log was last known empty (each record
// was made after it), and the order of the log's records. What it cannot place stays a row of its own,
// without a UTC start.
TEST_P(CallLogTest, LoggedCallsOfTheRepeatedHourArePlacedByTheReadTheLastClearAndTheLogsOrder)
{
    const RomeClock rome;
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    const auto record = [](int hour, int minute) {
        return PbxLogRecord(OleDate(2026, 10, 25, hour, minute, 0), 60, 1, 5, 1, QStringLiteral("3355"));
    };
    const QDateTime afterBoth = RomeClock::Utc(2026, 10, 25, 2, 30);
    struct Case {
        const char* name;
        QDateTime read;  // UTC
        QList<QByteArray> log;
        QStringList startsUtc;  // of the rows stored, in the log's order; empty for a start not placed
        QDateTime emptySince;  // when the log was last known empty; invalid when never
    };
    const Case cases[] = {
        // Read during the first pass: the second pass's 02:09 has not come yet.
        {"ReadInTheFirstPass", RomeClock::Utc(2026, 10, 25, 0, 30), {record(2, 9)}, {"2026-10-25 00:09:00"}, {}},
        // The log lists 02:30 before 02:09: the first is the first pass's, the second the second pass's.
        {"LaterReadingFirstInTheLog", afterBoth, {record(2, 30), record(2, 9)},
         {"2026-10-25 00:30:00", "2026-10-25 01:09:00"}, {}},
        // Read after both passes, alone in the log, never known empty or last before the hour: either pass's.
        {"ReadAfterBothPasses", afterBoth, {record(2, 9)}, {""}, {}},
        {"ClearedBeforeTheRepeatedHour", afterBoth, {record(2, 9)}, {""}, RomeClock::Utc(2026, 10, 24, 23, 50)},
        // Cleared (or read empty) in the first pass after its 02:09: the call is the second pass's, read alone
        // or beside a later one, also with the PBX's clock a minute behind the engine's.
        {"ClearedInTheFirstPass", afterBoth, {record(2, 9)}, {"2026-10-25 01:09:00"}, RomeClock::Utc(2026, 10, 25, 0, 40)},
        {"ClearedInTheFirstPassBesideALaterCall", RomeClock::Utc(2026, 10, 25, 1, 25), {record(2, 9), record(2, 20)},
         {"2026-10-25 01:09:00", "2026-10-25 01:20:00"}, RomeClock::Utc(2026, 10, 25, 0, 40)},
        {"ClearedAMinuteAfterTheFirstPassesEndByThePbxsClock", afterBoth, {record(2, 9)}, {""},
         RomeClock::Utc(2026, 10, 25, 0, 11)},
        {"ClearedInTheSecondPassBeforeTheCall", afterBoth, {record(2, 9)}, {"2026-10-25 01:09:00"},
         RomeClock::Utc(2026, 10, 25, 1, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
        const QDateTime read = c.read;
        Database().SetMomentClock([read] { return read; });
        SetNow(RomeClock::Reading(read));
        ASSERT_EQ(Database().InsertLoggedCalls(kPbx, c.log, kRenumberedExtension, c.emptySince), kNoError);
        ASSERT_EQ(RowCount(QStringLiteral("LogCalls")), c.startsUtc.size());
        for (const QString& utc : c.startsUtc)
            EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), utc.isEmpty() ? QStringLiteral("DataInizioUtc IS NULL")
                                                                         : QStringLiteral("DataInizioUtc=?"),
                               utc.isEmpty() ? QVariantList{} : QVariantList{utc}),
                      1)
                << utc.toStdString();
    }
}

// A call of the second pass known only from the PBX's log, read beside a later call whose end event was
// stored as it ended: each is the second pass's, as the log was cleared in the first pass.
TEST_P(CallLogTest, ALogOnlyCallBesideACallStoredByItsEventIsPlacedByTheLastClear)
{
    const RomeClock rome;
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    const QDateTime ended = RomeClock::Utc(2026, 10, 25, 1, 21, 5);
    Database().SetMomentClock([ended] { return ended; });
    SetNow(RomeClock::Reading(ended));
    ASSERT_EQ(Database().InsertCallEvent(kPbx, CallEvent({2, 20, 0}, {2, 21, 0})), kNoError);
    const QDateTime read = ended.addSecs(240);
    Database().SetMomentClock([read] { return read; });
    SetNow(RomeClock::Reading(read));
    const QList<QByteArray> log{PbxLogRecord(OleDate(2026, 10, 25, 2, 9, 0), 60, 1, 5, 1, QStringLiteral("3355")),
                                PbxLogRecord(OleDate(2026, 10, 25, 2, 20, 0), 60, 1, 5, 1, QStringLiteral("3355"))};
    ASSERT_EQ(Database().InsertLoggedCalls(kPbx, log, kRenumberedExtension, RomeClock::Utc(2026, 10, 25, 0, 40)),
              kNoError);
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 2);
    for (const char* utc : {"2026-10-25 01:09:00", "2026-10-25 01:20:00"})
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), QStringLiteral("DataInizioUtc=?"), {QString::fromLatin1(utc)}), 1)
            << utc;
}

// A call's end event comes as the call ends, or later when the engine was stopped (at its start), never
// earlier than the PBX clock's lead allows: it is placed by when it came, with the bound the PBX's log is
// read with, and the same call read from the log at the same start is the same row, whichever is stored
// first.
TEST_P(CallLogTest, AnEndEventIsPlacedByWhenItCameAndIsOneRowWithItsLogRecord)
{
    const RomeClock rome;
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    struct Case {
        const char* name;
        QDateTime start;  // UTC, as the PBX's clock shows it
        int seconds;
        QDateTime handled;  // UTC: when the event came and the log was read
    };
    const Case cases[] = {
        // 02:31-02:35 summer time, the console stopped from 02:30 summer time to 02:10 winter time.
        {"ThirtyFiveMinutesLateIntoTheSecondPass", RomeClock::Utc(2026, 10, 25, 0, 31), 240,
         RomeClock::Utc(2026, 10, 25, 1, 10)},
        {"TwentyMinutesLateIntoTheSecondPass", RomeClock::Utc(2026, 10, 25, 0, 45), 240,
         RomeClock::Utc(2026, 10, 25, 1, 9)},
        {"FortyMinutesLateIntoTheSecondPass", RomeClock::Utc(2026, 10, 25, 0, 40), 60,
         RomeClock::Utc(2026, 10, 25, 1, 21)},
        {"SecondPassAsItEnded", RomeClock::Utc(2026, 10, 25, 1, 31), 240, RomeClock::Utc(2026, 10, 25, 1, 35, 5)},
        {"SecondPassWithThePbxsClockAhead", RomeClock::Utc(2026, 10, 25, 1, 31), 340,
         RomeClock::Utc(2026, 10, 25, 1, 35)},
        {"LateAcrossTheYearsEnd", RomeClock::Utc(2026, 12, 31, 22, 50), 600, RomeClock::Utc(2026, 12, 31, 23, 30)},
        {"LateOnTheTwentyNinthOfFebruary", RomeClock::Utc(2028, 2, 28, 23, 40), 300,
         RomeClock::Utc(2028, 2, 29, 0, 20)},
    };
    for (const Case& c : cases) {
        for (const bool eventFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (eventFirst ? " event first" : " log first"));
            ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
            const QDateTime handled = c.handled;
            Database().SetMomentClock([handled] { return handled; });
            SetNow(RomeClock::Reading(handled));
            const OleDate start = RomeClock::Reading(c.start);
            const QByteArray event = CallEvent(ClockParts(start), ClockParts(RomeClock::Reading(c.start.addSecs(c.seconds))));
            const QByteArray logged = PbxLogRecord(start, c.seconds, 1, 5, 1, QStringLiteral("3355"));
            for (int copy = 0; copy < 2; ++copy) {
                if ((copy == 0) == eventFirst)
                    ASSERT_EQ(Database().InsertCallEvent(kPbx, event), kNoError);
                else
                    ASSERT_EQ(Database().InsertLoggedCall(kPbx, logged, kRenumberedExtension), kNoError);
            }
            EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 1);
            EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), QStringLiteral("DataInizioUtc=?"),
                               {c.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}),
                      1);
        }
    }
}

// Two calls of the same readings, 02:10 to 02:20 in each pass of the repeated hour, one stored from its end
// event and the other from the PBX's log, in either order: two rows, each with its own UTC start; and the
// call whose event was stored just before its log was read is one row.
TEST_P(CallLogTest, TwinsOfTheRepeatedHourFromTheLogAndByEventAreTwoRows)
{
    const RomeClock rome;
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    const QDateTime first = RomeClock::Utc(2026, 10, 25, 0, 10);
    const QDateTime second = RomeClock::Utc(2026, 10, 25, 1, 10);
    const QByteArray logged = PbxLogRecord(OleDate(2026, 10, 25, 2, 10, 0), 600, 1, 5, 1, QStringLiteral("3355"));
    const QByteArray event = CallEvent({2, 10, 0}, {2, 20, 0});
    const auto at = [this](const QDateTime& moment) {
        Database().SetMomentClock([moment] { return moment; });
        SetNow(RomeClock::Reading(moment));
    };
    struct Case {
        const char* name;
        bool eventOfTheFirstPass;  // else the log's record is the first pass's
        QDateTime logRead;
        int rows;
    };
    const Case cases[] = {
        // The first pass's call by event; the engine down at the second's end, its log read at 03:30.
        {"EventThenLogAfterTheHour", true, first.addSecs(3600 * 2 + 1200), 2},
        // The first pass's call from the log as the engine started at 02:25; the second's by its event.
        {"LogInTheFirstPassThenEvent", false, first.addSecs(900), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("DELETE FROM LogCalls")), kNoError);
        if (c.eventOfTheFirstPass) {
            at(first.addSecs(605));
            ASSERT_EQ(Database().InsertCallEvent(kPbx, event), kNoError);
            at(c.logRead);
            ASSERT_EQ(Database().InsertLoggedCall(kPbx, logged, kRenumberedExtension), kNoError);
        } else {
            at(c.logRead);
            ASSERT_EQ(Database().InsertLoggedCall(kPbx, logged, kRenumberedExtension), kNoError);
            at(second.addSecs(605));
            ASSERT_EQ(Database().InsertCallEvent(kPbx, event), kNoError);
        }
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), c.rows);
        for (const QDateTime& start : {first, second})
            EXPECT_EQ(RowCount(QStringLiteral("LogCalls"), QStringLiteral("DataInizioUtc=?"),
                               {start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}),
                      1);
        // Its own log read just after its event was stored: the same call.
        at(second.addSecs(610));
        ASSERT_EQ(Database().InsertLoggedCall(kPbx, logged, kRenumberedExtension), kNoError);
        EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), c.rows);
    }
}

// The tests of one backend only.
class CallLogPostgresTest : public CallLogTest {};

// The server commits a call's row and the reply is lost with the connection (the server restarted, a
// cable): the store is not run again on the new connection, and the call is one row, also when it is
// stored again later (its log downloaded, its event seen again).
TEST_P(CallLogPostgresTest, CallWhoseCommittedStoreLostItsReplyIsOneRow)
{
    ASSERT_TRUE(StoreRenumberedPbx(Database(), kPbx, QStringLiteral("MODEL 16 v3")));
    ReplyCuttingProxy proxy(Parameters().host, Parameters().port);
    ASSERT_TRUE(proxy.IsValid());
    DbParameters through = Parameters();
    through.host = proxy.Folder();
    CSqlDatabase engine(through);
    ASSERT_EQ(engine.Connect(QString()), kNoError) << engine.LastError().toStdString();
    const OleDate now(2024, 3, 5, 10, 6, 0);
    engine.SetClock([now] { return now; });
    const QByteArray event = CallEvent({10, 0, 0}, {10, 5, 0});

    proxy.Arm();
    const int result = engine.InsertCallEvent(kPbx, event);
    EXPECT_EQ(proxy.CutCount(), 1);
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 1) << "store's result " << result;
    ASSERT_EQ(engine.InsertCallEvent(kPbx, event), kNoError) << engine.LastError().toStdString();
    ASSERT_EQ(engine.InsertLoggedCall(kPbx, PbxLogRecord(OleDate(2024, 3, 5, 10, 0, 0), 300, 1, 5, 1,
                                                         QStringLiteral("3355")),
                                      kRenumberedExtension),
              kNoError);
    EXPECT_EQ(RowCount(QStringLiteral("LogCalls")), 1);
}

TEST_P(CallLogTest, DateRangesAcrossMonthAndYearBoundaries)
{
    const QList<QList<int>> days = {{31, 12, 2023}, {1, 1, 2024}, {31, 1, 2024}, {1, 2, 2024}, {2, 12, 2024}};
    for (const QList<int>& day : days)
        ASSERT_EQ(Database().InsertLoggedCall(kPbx, LoggedCall(day[0], day[1], day[2], {10, 0, 0}, {10, 1, 0}, {0, 1, 0}), 201),
                  kNoError);
    struct Case {
        OleDate from;
        OleDate to;
        QList<OleDate> starts;
    };
    const Case cases[] = {
        {OleDate(2024, 1, 1), OleDate(2024, 2, 1), {OleDate(2024, 1, 1, 10, 0, 0), OleDate(2024, 1, 31, 10, 0, 0)}},
        {OleDate(2023, 12, 15), OleDate(2024, 1, 15), {OleDate(2023, 12, 31, 10, 0, 0), OleDate(2024, 1, 1, 10, 0, 0)}},
        {OleDate(2024, 1, 31, 12, 0, 0), OleDate(2024, 12, 31), {OleDate(2024, 2, 1, 10, 0, 0), OleDate(2024, 12, 2, 10, 0, 0)}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Database().OpenRecordset(QStringLiteral("SELECT DataInizio FROM LogCalls WHERE DataInizio >= ? AND "
                                                          "DataInizio < ? ORDER BY DataInizio"),
                                           {SqlDateText(c.from), SqlDateText(c.to)}),
                  kNoError);
        QList<OleDate> starts;
        while (!Database().IsEof()) {
            starts << Date(QStringLiteral("DataInizio"));
            ASSERT_EQ(Database().MoveNext(), kNoError);
        }
        EXPECT_EQ(starts, c.starts) << SqlDateText(c.from).toStdString();
    }
}

INSTANTIATE_DB_TEST(CallLogTest);
INSTANTIATE_DB_TEST_ON(CallLogPostgresTest, DbBackend::kPostgres);

}  // namespace
