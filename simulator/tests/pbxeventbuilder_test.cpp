#include "pbxeventbuilder.h"

#include "framebytes.h"
#include "pbxcallcontrol.h"
#include "pbxmodel.h"
#include "pbxframe.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

const QDateTime kTime(QDate(2024, 3, 9), QTime(8, 5));

TEST(SimulatorEventBuilderTest, FixedCallerIdCarriesTheNumberFromByte14UpToTheCheckByte)
{
    const QByteArray frame = BuildCallerIdEvent(2, QStringLiteral("0612345"), kTime, CallerIdFormat::kFixed);
    ASSERT_TRUE(IsWellFormedPbxFrame(FrameBytes(frame)));
    EXPECT_EQ(ByteAt(frame, 4), 2);
    EXPECT_EQ(ByteAt(frame, 5), 4);
    EXPECT_EQ(frame.mid(6, 8), QByteArray("03090805"));
    // The reader takes byte 14 to the end and overwrites the last byte with its terminator.
    EXPECT_EQ(frame.mid(14, frame.size() - 15), QByteArray("0612345"));
    std::uint8_t sum = 0;
    for (qsizetype i = 6; i < frame.size(); ++i)
        sum = static_cast<std::uint8_t>(sum + ByteAt(frame, i));
    EXPECT_EQ(sum, 0);
}

TEST(SimulatorEventBuilderTest, ParameterCallerIdIsWalkedFromByte7)
{
    const QByteArray frame = BuildCallerIdEvent(1, QStringLiteral("0612345"), kTime, CallerIdFormat::kParameters);
    ASSERT_TRUE(IsWellFormedPbxFrame(FrameBytes(frame)));
    EXPECT_EQ(ByteAt(frame, 5), 0x80);
    EXPECT_EQ(ByteAt(frame, 6), frame.size() - 7);
    QList<std::pair<int, QByteArray>> parameters;
    for (qsizetype at = 7; at + 1 < frame.size(); at += 2 + ByteAt(frame, at + 1))
        parameters << std::pair<int, QByteArray>{ByteAt(frame, at), frame.mid(at + 2, ByteAt(frame, at + 1))};
    EXPECT_EQ(parameters, (QList<std::pair<int, QByteArray>>{{1, "03090805"}, {2, "0612345"}}));
}

TEST(SimulatorEventBuilderTest, CallRecordFitsTheEnginesRecord)
{
    PbxCallRecord record;
    record.line = 3;
    record.extension = 0x0102;
    record.start = QTime(10, 0, 5);
    record.end = QTime(10, 2, 0);
    record.pulses = 0x0304;
    record.charge = 0x0506;
    record.number = QStringLiteral("0123456789012345678901234");
    const QByteArray frame = BuildCallRecordEvent(record);
    ASSERT_TRUE(IsWellFormedPbxFrame(FrameBytes(frame)));
    EXPECT_EQ(frame.mid(kPbxPayloadOffset, 15).toHex(), QByteArray("02030102010a00050a020004030605"));
    EXPECT_EQ(frame.mid(kPbxPayloadOffset + 15), QByteArray("01234567890123456789") + '\0');
    EXPECT_EQ(frame.size() - static_cast<qsizetype>(kPbxPayloadOffset), 36);
}

// A call across a change of daylight saving time on a PBX whose clock follows the local one (Rome): its
// log record notes the end as the clock shows it then, as the call's event does, and the length the PBX
// counted, so that the engine finds one call in both.
TEST(SimulatorEventBuilderTest, CallLogAndCallRecordAgreeOnTheEndAcrossAChangeOfTime)
{
    const QByteArray savedZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Rome");
    tzset();
    struct Case {
        const char* name;
        QDateTime start;  // UTC
        int seconds;
        int endHour;      // on the clock
    };
    const Case cases[] = {
        {"RepeatedHour", QDateTime(QDate(2026, 10, 25), QTime(0, 50), Qt::UTC), 900, 2},
        {"SkippedHour", QDateTime(QDate(2026, 3, 29), QTime(0, 55), Qt::UTC), 900, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PbxModel model;
        ASSERT_TRUE(model.SetCount(1, 2));
        ASSERT_TRUE(model.SetCount(2, 1));
        PbxCallControl calls(model);
        model.SetClock(c.start);
        calls.PlaceCall(1, 0, QStringLiteral("0612345"));
        model.SetClock(c.start.addSecs(c.seconds));
        const PbxCallControl::Outcome outcome = calls.OnHook(1);
        QByteArray event;
        for (const QByteArray& frame : outcome.events)
            if (ByteAt(frame, 2) == PbxEventCode::kCallRecord)
                event = frame;
        ASSERT_FALSE(event.isEmpty());
        const QByteArray record = model.ReadCallLog(1, false);
        // The length the PBX counted (the clock runs on while the call is made: a second may be lost) and
        // the end the clock showed that long after the start.
        const int counted = ByteAt(record, 12) * 3600 + ByteAt(record, 13) * 60 + ByteAt(record, 14);
        EXPECT_NEAR(counted, c.seconds, 1);
        const QTime end = c.start.addSecs(counted).toLocalTime().time();
        QByteArray clock;
        clock.append(static_cast<char>(end.hour())).append(static_cast<char>(end.minute()));
        clock.append(static_cast<char>(end.second()));
        EXPECT_EQ(event.mid(12, 3), clock);   // the event's end (payload bytes 8-10)
        EXPECT_EQ(record.mid(9, 3), clock);   // the log's end
        EXPECT_EQ(end.hour(), c.endHour);
    }
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    tzset();
}

}  // namespace
