/*
 * Checks how a rating request is read from the program's command line, case by case.
 * ExtractSwitchValue cuts one switch out of a line, ParseRatingRequest fills a RatingRequest from
 * a whole request in a given locale, and RequestFromArguments finds the request that follows the
 * program's own path among its arguments. The case tables cover switches in any order, values kept
 * untrimmed, indexes out of range, unreadable or zero dates, a source in the wrong case and paths
 * in Windows quotes.
 */
#include "ratingrequest.h"

#include <gtest/gtest.h>

namespace {

// Requests are read in the Italian locale, which reads dates day first, so 01/12/2026 is the first
// of December.
const QLocale kItalian(QStringLiteral("it_IT"));

TEST(ExtractSwitchValue, CutsTheSwitchOutAndKeepsItsValueUntrimmed)
{
    // rest is what the line holds once the switch and its value are cut out, so a caller can look
    // for the next switch in it.
    struct Case {
        const char* line;
        const char* name;
        const char* value;
        const char* rest;
    } const cases[] = {
        {" -SOURCE:BILL -DER:3", " -SOURCE:", "BILL", " -DER:3"},
        {" -DER:3 -SOURCE:BILL", " -SOURCE:", "BILL", " -DER:3"},
        {" -INIT:01/12/2026 00:00:00 -END:x", " -INIT:", "01/12/2026 00:00:00", " -END:x"},
        {" -APPLY:1 ", " -APPLY:", "1 ", ""},
        {" -CLOSE", " -CLOSE", "", ""},  // no colon: no value
    };
    for (const Case& c : cases) {
        QString line = QString::fromUtf8(c.line);
        // The position is found as a caller would find it; a name missing from the line fails the
        // assertion instead of passing -1 on.
        const qsizetype position = line.indexOf(QString::fromUtf8(c.name));
        ASSERT_GE(position, 0) << c.line;
        EXPECT_EQ(ExtractSwitchValue(line, position), QString::fromUtf8(c.value)) << c.line;
        EXPECT_EQ(line, QString::fromUtf8(c.rest)) << c.line;
    }
}

TEST(ParseRatingRequest, ReadsAnAccountRunInTheSendersLocale)
{
    const RatingRequest request = ParseRatingRequest(
        QStringLiteral(" -SOURCE:BILL -INIT:01/12/2026 00:00:00 -END:31/12/2026 23:59:59 -PBX:0 -DER:3 -APPLY:1 "
                       "-CLOSE:1"),
        kItalian);
    EXPECT_TRUE(request.hasSource);
    EXPECT_TRUE(request.IsAccount());
    EXPECT_EQ(request.pbx, 0);
    EXPECT_EQ(request.extension, 3);
    // A date given with time 00:00:00 equals the OleDate built from the date alone.
    EXPECT_EQ(request.start, OleDate(2026, 12, 1));
    EXPECT_EQ(request.end, OleDate(2026, 12, 31, 23, 59, 59));
    EXPECT_EQ(request.apply, 1);
    EXPECT_EQ(request.close, 1);
}

// A history asked for by moments (a hotel stay's, which may begin in either pass of the hour that the
// change to winter time repeats): their UTC readings beside the period's local ones.
TEST(ParseRatingRequest, ReadsThePeriodsMomentsBesideItsReadings)
{
    const RatingRequest parsed = ParseRatingRequest(
        QStringLiteral(" -SOURCE:STORICO -INIT:25/10/2026 02:20:00 -END:25/10/2026 10:00:00 -INITUTC:2026-10-25 01:20:00 "
                       "-ENDUTC:2026-10-25 09:00:00 -PBX:1 -DER:5 -APPLY:1 -CLOSE:0"),
        kItalian);
    // The moments are read as UTC, so 01:20 UTC stands beside the local reading 02:20 of the same
    // morning.
    EXPECT_EQ(parsed.startMoment, QDateTime(QDate(2026, 10, 25), QTime(1, 20), Qt::UTC));
    EXPECT_EQ(parsed.endMoment, QDateTime(QDate(2026, 10, 25), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(parsed.start, OleDate(2026, 10, 25, 2, 20, 0));
    EXPECT_EQ(parsed.pbx, 1);
    EXPECT_EQ(parsed.extension, 5);
    // Without them, none.
    const RatingRequest readings = ParseRatingRequest(QStringLiteral(" -SOURCE:STORICO -PBX:1 -DER:5"), QLocale());
    // Without " -INITUTC:" and " -ENDUTC:" both moments stay default-constructed, and so invalid.
    EXPECT_FALSE(readings.startMoment.isValid());
    EXPECT_FALSE(readings.endMoment.isValid());
}

TEST(ParseRatingRequest, IndexesAreWholeNumbersBelow256OrUnavailable)
{
    struct Case {
        const char* request;
        // The index that the parser must give: the number itself, kAbsent when the switch is
        // missing, or kNotAnIndex.
        int extension;
        int pbx;
    } const cases[] = {
        {" -SOURCE:STAT -PBX:0 -DER:0", 0, 0},
        {" -SOURCE:STAT -PBX:0", RatingRequest::kAbsent, 0},
        {" -SOURCE:BILL -PBX:0 -DER:300", RatingRequest::kNotAnIndex, 0},  // never extension 44
        {" -SOURCE:BILL -PBX:-1 -DER:2x", RatingRequest::kNotAnIndex, RatingRequest::kNotAnIndex},
        {" -SOURCE:BILL -PBX:255 -DER:255", 255, 255},
    };
    for (const Case& c : cases) {
        const RatingRequest request = ParseRatingRequest(QString::fromUtf8(c.request), kItalian);
        // "300" gives kNotAnIndex rather than 300 modulo 256, which is 44. "-1" and "2x" fail the
        // same way, while 255 is taken as given even though it equals kAbsent.
        EXPECT_EQ(request.extension, c.extension) << c.request;
        EXPECT_EQ(request.pbx, c.pbx) << c.request;
    }
}

TEST(ParseRatingRequest, UnreadableOrZeroDatesAndMissingSourceAreLeftAlone)
{
    // The source still counts when the dates cannot be read; start and end then stay invalid.
    const RatingRequest garbage =
        ParseRatingRequest(QStringLiteral(" -SOURCE:STORICO -DER:1 -PBX:0 -INIT:garbage -END:30/12/1899"), kItalian);
    EXPECT_TRUE(garbage.IsHistory());
    EXPECT_FALSE(garbage.start.IsValid());
    EXPECT_FALSE(garbage.end.IsValid());  // day 0 counts as not given
    // apply stays 0 because the request has no " -APPLY:".
    EXPECT_EQ(garbage.apply, 0);

    // Without " -SOURCE:" nothing is asked for, even with the indexes given.
    EXPECT_FALSE(ParseRatingRequest(QStringLiteral(" -DER:1 -PBX:0"), kItalian).hasSource);
    EXPECT_FALSE(ParseRatingRequest(QStringLiteral(" -SOURCE:bill"), kItalian).IsAccount());  // case counts
}

TEST(RequestFromArguments, NeedsTheProgramsOwnPathFirst)
{
    const QString own = QStringLiteral("/opt/suite/Tarivo/Tarivo");
    // The request is the text after the own path, its leading space included.
    EXPECT_EQ(RequestFromArguments({own + QStringLiteral(" -SOURCE:BILL")}, own), QStringLiteral(" -SOURCE:BILL"));
    // "-platform" is passed over as a switch; the own path alone gives an empty request, which is
    // not the same as none.
    EXPECT_EQ(RequestFromArguments({QStringLiteral("-platform"), own}, own), QString());
    EXPECT_FALSE(RequestFromArguments({}, own));
    EXPECT_FALSE(RequestFromArguments({QStringLiteral("-x")}, own));
    EXPECT_FALSE(RequestFromArguments({QStringLiteral("/copy/Tarivo/Tarivo -SOURCE:BILL")}, own));
}

TEST(RequestFromArguments, TakesThePathWithOrWithoutTheQuotesOfAWindowsCommandLine)
{
    const QString own = QStringLiteral("/opt/suite/Tarivo/Tarivo");
    const struct {
        QString argument;
        std::optional<QString> request;
    } cases[] = {
        {own, QString()},
        {u'"' + own + u'"', QString()},  // as the console's board starts it
        {u'"' + own + QStringLiteral("\" -SOURCE:BILL"), QStringLiteral(" -SOURCE:BILL")},
        {u'"' + own + QStringLiteral(" -SOURCE:BILL\""), QStringLiteral(" -SOURCE:BILL")},
        {QStringLiteral("\"/copy/Tarivo/Tarivo\""), std::nullopt},
    };
    // Quotes around the bare path, around the path before the request, or around the whole
    // argument all yield the same request; a quoted path of another copy yields none.
    for (const auto& [argument, request] : cases)
        EXPECT_EQ(RequestFromArguments({argument}, own), request) << argument.toStdString();
}

}  // namespace
