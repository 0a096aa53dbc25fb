/*
 * Tests that CallStatistics reads the calls stored for one PBX and period, sorts them into cost or
 * efficiency rows, and sums durations, costs, means, deviations and shares. SetUp starts a catalog
 * with one PBX and connects a CRatingDatabase. It then fills m_tables and builds CallStatistics
 * over the database, tables, configuration and call types, with m_request covering all of November
 * 2026 for extension index 2. StoreCall writes a logged call under a dialling number,
 * StoreSwitchboardCall writes a switchboard record, and CostRows runs the extension cost
 * computation into a vector of the chosen capacity. A test that edits m_callTypes after SetUp sees
 * the edit in later computations unless a Command is still open.
 */
#include "callstatistics.h"

#include "dbtest.h"
#include "engineerrorcode.h"
#include "pbxtables.h"
#include "ratingdatabase.h"
#include "ratingtestdata.h"
#include "testcallrecords.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPbx = 0;
constexpr int kExtension = 2;        // dialled as 203
// Logged calls are filed under this dialling number, while m_request.item names the extension by
// index, so the two must refer to the same extension of the test PBX.
constexpr int kExtensionNumber = 203;
// The last cost row is where a call that matches no call type is summed.
constexpr int kOtherRow = CallStatistics::kCostRows - 1;

class CallStatisticsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // When DbTest skips this backend, nothing below is built and m_database and m_statistics
        // stay empty.
        if (IsSkipped())
            return;
        StartEngineDatabaseWithPbx(kPbx, QStringLiteral("PBX1"));
        m_database = std::make_unique<CRatingDatabase>(Parameters());
        ASSERT_EQ(m_database->Connect(kServer), kNoError);
        ASSERT_EQ(m_database->CreateGroupsTable(), kNoError);
        // The PBX tables are filled before CallStatistics is constructed, since the constructor
        // takes m_tables.
        SetTestPbx(m_tables, kPbx, 5, 4, false);
        m_statistics = std::make_unique<CallStatistics>(*m_database, m_tables, m_configuration, m_callTypes);
        // Both ends of the period are inclusive; the tests store calls on its first and last
        // second to check this.
        m_request.start = OleDate(2026, 11, 1);
        m_request.end = OleDate(2026, 11, 30, 23, 59, 59);
        m_request.item = kExtension;
        m_request.pbx = kPbx;
    }

    CRatingDatabase& Database() { return *m_database; }
    CallStatistics& Statistics() { return *m_statistics; }

    void StoreCall(int extensionNumber, const OleDate& start, int seconds, int pulses, const QString& number,
                   int line = 1)
    {
        // Every call here is outgoing (the fifth argument is 1), which the efficiency and group
        // tests depend on.
        ASSERT_EQ(Database().InsertLoggedCall(kPbx, PbxLogRecord(start, seconds, line, pulses, 1, number),
                                              extensionNumber),
                  kNoError);
    }
    void StoreSwitchboardCall(int extension, const OleDate& start, int seconds, int lineKind, int direction)
    {
        // The record is stored under its end time (start plus seconds) with the start inside the
        // state. For example, day with 10 seconds ends at 09:00:10, and the efficiency test
        // expects 10 seconds of duration from that pair.
        ASSERT_EQ(Database().InsertCallSwNew(kPbx, start.AddSeconds(seconds), extension,
                                             SwitchboardCallState(start, lineKind, 0, direction, QStringLiteral("21"))),
                  kNoError);
    }

    std::vector<CostStatsRow> CostRows(int& result, int capacity = CallStatistics::kCostRows)
    {
        // At least one element is allocated even for a capacity of zero. The capacity passed in,
        // not the vector size, is what the computation checks.
        std::vector<CostStatsRow> rows(static_cast<std::size_t>(std::max(capacity, 1)));
        // The code starts at -1, so the check below proves the computation set it.
        int code = -1;
        result = Statistics().ComputeExtensionCostStats(m_request, capacity, rows, code);
        EXPECT_EQ(code, kNoError);
        return rows;
    }

    StatsRequest m_request;
    PbxTables m_tables;
    RatingConfiguration m_configuration = TestRatingConfiguration();
    CallTypeTable m_callTypes = TestCallTypes();

private:
    std::unique_ptr<CRatingDatabase> m_database;
    std::unique_ptr<CallStatistics> m_statistics;
};

TEST_P(CallStatisticsTest, NoCallGivesZeroRowsAndTooFewRowsAreRefused)
{
    int result = -1;
    std::vector<CostStatsRow> rows = CostRows(result);
    // With no calls the computation still succeeds (returns 1) and leaves every row at zero.
    EXPECT_EQ(result, 1);
    for (const CostStatsRow& row : rows)
        EXPECT_EQ(row.totalCost + row.totalDuration + row.meanCost + row.costShare + row.grandTotalDuration, 0.0);

    StoreCall(kExtensionNumber, OleDate(2026, 11, 2, 9, 0, 0), 60, 1, QStringLiteral("0612345678"));
    // A capacity of 4, below kCostRows, is refused with 0 and the rows are left at zero, even
    // though a call now exists.
    rows = CostRows(result, 4);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rows[0].totalCost, 0.0);
}

TEST_P(CallStatisticsTest, CallsAreClassedPricedAndSummed)
{
    // Pulse-counting PBX: 12 pulses cost 12 x pulse cost + answer charge, whatever the number.
    StoreCall(kExtensionNumber, m_request.start, 90, 12, QStringLiteral("0612345678"));  // on the first second
    StoreCall(kExtensionNumber, OleDate(2026, 11, 3, 10, 0, 0), 30, 2, QStringLiteral("0612345679"));
    StoreCall(kExtensionNumber, m_request.end, 45, 3, QStringLiteral("8001234"));  // matches no call type
    StoreCall(kExtensionNumber, OleDate(2026, 12, 1, 0, 0, 0), 45, 3, QStringLiteral("8001234"));  // after
    StoreCall(204, OleDate(2026, 11, 3, 10, 0, 0), 30, 2, QStringLiteral("0612345679"));           // another

    int result = -1;
    const std::vector<CostStatsRow> rows = CostRows(result);
    ASSERT_EQ(result, 1);
    // Only the call on the last second lands here. The identical call on 1 December is outside the
    // period, so the row holds one call of 45 seconds and 3 pulses.
    const CostStatsRow& other = rows[kOtherRow];
    EXPECT_DOUBLE_EQ(other.totalCost, 3 * kTestPulseCost + kTestAnswerCharge);
    EXPECT_EQ(other.totalDuration, 45.0);
    EXPECT_DOUBLE_EQ(other.meanCost, other.totalCost);  // one call: its own value, no deviation
    EXPECT_EQ(other.costDeviation, 0.0);
    EXPECT_EQ(other.durationDeviation, 0.0);

    int local = -1;
    // The class of the two calls to 06 numbers is found by its total of 90 + 30 = 120 seconds.
    for (int i = 0; i < kOtherRow; ++i)
        if (rows[static_cast<std::size_t>(i)].totalDuration == 120.0)
            local = i;
    ASSERT_GE(local, 0) << "the two calls to 06 share a class";
    const CostStatsRow& pair = rows[static_cast<std::size_t>(local)];
    const double first = 12 * kTestPulseCost + kTestAnswerCharge;
    const double second = 2 * kTestPulseCost + kTestAnswerCharge;
    EXPECT_DOUBLE_EQ(pair.totalCost, first + second);
    EXPECT_DOUBLE_EQ(pair.meanDuration, 60.0);
    // This is the sample deviation, dividing by n - 1 = 1: the mean is 60, each call is 30 away,
    // giving sqrt(900 + 900) ≈ 42.43.
    EXPECT_NEAR(pair.durationDeviation, std::sqrt(((90 - 60) * (90 - 60) + (30 - 60) * (30 - 60)) / 1.0), 1e-9);
    // For two values a and b the sample deviation reduces to |a - b| / sqrt(2).
    EXPECT_NEAR(pair.costDeviation, std::abs(first - second) / std::sqrt(2.0), 1e-9);

    // 90 + 30 + 45 = 165: the call after the period and the call of extension 204 are not counted.
    EXPECT_DOUBLE_EQ(rows[0].grandTotalDuration, 165.0);
    EXPECT_DOUBLE_EQ(rows[0].grandTotalCost, first + second + other.totalCost);
    EXPECT_DOUBLE_EQ(pair.durationShare, 120.0 / 165.0);
}

// A command compiles the rules and the call types when it starts: its computations keep them (a command
// inside it changes nothing), and the computations after it see an edit made meanwhile.
TEST_P(CallStatisticsTest, ACommandRatesWithTheTablesOfItsStart)
{
    // A mobile number: one call type only holds for it, so its class moves when the types are reversed.
    StoreCall(kExtensionNumber, OleDate(2026, 11, 3, 10, 0, 0), 30, 2, QStringLiteral("3331234567"));
    // Gives the row index holding the single 30-second call, or -1 if no row has it.
    const auto classOfCall = [this] {
        int result = -1;
        const std::vector<CostStatsRow> rows = CostRows(result);
        EXPECT_EQ(result, 1);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].totalDuration == 30.0)
                return static_cast<int>(i);
        return -1;
    };
    const int before = classOfCall();
    ASSERT_GE(before, 0);
    ASSERT_LT(before, kOtherRow) << "the call has a call type";
    // When the rules are reversed, the rule at position i moves to kOtherRow - 1 - i, so the
    // call's class is expected to move to this row.
    const int reversed = kOtherRow - 1 - before;
    ASSERT_NE(reversed, before);
    {
        // The command compiles the rules now, so the reversal on the next line must not change any
        // classification made while it lives.
        const CallStatistics::Command command(Statistics());
        std::reverse(m_callTypes.rules.begin(), m_callTypes.rules.end());
        EXPECT_EQ(classOfCall(), before);
        {
            // A nested command does not recompile; it keeps the rules of the outer one.
            const CallStatistics::Command inner(Statistics());
            EXPECT_EQ(classOfCall(), before);
        }
        EXPECT_EQ(classOfCall(), before);
    }
    // Once the outer command is gone, the next computation compiles the reversed rules.
    EXPECT_EQ(classOfCall(), reversed);
}

TEST_P(CallStatisticsTest, LinesAndExtensionsWithoutNumber)
{
    StoreCall(kExtensionNumber, OleDate(2026, 11, 2, 9, 0, 0), 60, 1, QStringLiteral("0612345678"), 3);
    StoreCall(0, OleDate(2026, 11, 2, 9, 5, 0), 60, 1, QStringLiteral("0612345678"), 1);
    std::vector<CostStatsRow> rows(CallStatistics::kCostRows);
    int capacity = CallStatistics::kCostRows;
    int code = -1;
    // For line statistics the item is the external line, here 3, which only the first call used.
    m_request.item = 3;
    ASSERT_EQ(Statistics().ComputeLineCostStats(m_request, capacity, rows, code), 1);
    EXPECT_EQ(rows[0].grandTotalDuration, 60.0);

    // An index beyond the PBX's extensions has no dialling number: no calls, not those stored under 0.
    m_request.item = 7;
    ASSERT_EQ(Statistics().ComputeExtensionCostStats(m_request, capacity, rows, code), 1);
    EXPECT_EQ(rows[0].grandTotalDuration, 0.0);

    // A period with an invalid end is refused with 0 and kDbTableCheckFailed, even for a valid
    // extension.
    m_request.end = OleDate::Invalid();
    m_request.item = kExtension;
    EXPECT_EQ(Statistics().ComputeExtensionCostStats(m_request, capacity, rows, code), 0);
    EXPECT_EQ(code, kDbTableCheckFailed);
}

TEST_P(CallStatisticsTest, EfficiencyCountsSwitchboardClassesAndOutgoingCalls)
{
    const OleDate day(2026, 11, 5, 9, 0, 0);
    StoreSwitchboardCall(kExtension, day, 10, 1, 1);            // row 0: in, internal
    StoreSwitchboardCall(kExtension, day.AddSeconds(60), 30, 1, 1);
    StoreSwitchboardCall(kExtension, day.AddSeconds(120), 20, 1, 2);  // row 1: out, internal
    StoreSwitchboardCall(kExtension, m_request.end, 40, 2, 1);        // row 2, on the period's last second
    StoreSwitchboardCall(kExtension, day, 99, 2, 2);                  // out, external: not a switchboard class
    StoreSwitchboardCall(kExtension + 1, day, 99, 1, 1);              // another extension
    StoreCall(kExtensionNumber, day, 75, 4, QStringLiteral("0612345678"));  // row 3

    std::vector<CostStatsRow> rows(CallStatistics::kEfficiencyRows);
    int capacity = CallStatistics::kEfficiencyRows;
    int code = -1;
    ASSERT_EQ(Statistics().ComputeExtensionEfficiencyStats(m_request, capacity, rows, code), 1);
    EXPECT_EQ(capacity, CallStatistics::kEfficiencyRows);
    // Row 0 sums the 10- and 30-second incoming internal calls: mean 20, sample deviation
    // sqrt((100 + 100) / 1) = sqrt(200).
    EXPECT_EQ(rows[0].totalDuration, 40.0);
    EXPECT_EQ(rows[0].meanDuration, 20.0);
    EXPECT_NEAR(rows[0].durationDeviation, std::sqrt(200.0), 1e-9);
    EXPECT_EQ(rows[1].totalDuration, 20.0);
    EXPECT_EQ(rows[2].totalDuration, 40.0);
    EXPECT_EQ(rows[3].totalDuration, 75.0);
    EXPECT_EQ(rows[3].meanDuration, 75.0);
    // 40 + 20 + 40 + 75 = 175: the 99-second calls (outgoing external, and another extension) are
    // left out.
    EXPECT_EQ(rows[0].grandTotalDuration, 175.0);
    // Efficiency rows carry no cost, even for the outgoing row built from a priced logged call.
    EXPECT_EQ(rows[3].totalCost, 0.0);
    EXPECT_EQ(rows[3].costShare, 0.0);
    EXPECT_DOUBLE_EQ(rows[3].durationShare, 75.0 / 175.0);

    // A capacity of 3, below kEfficiencyRows, is refused.
    capacity = 3;
    EXPECT_EQ(Statistics().ComputeExtensionEfficiencyStats(m_request, capacity, rows, code), 0);
}

TEST_P(CallStatisticsTest, GroupsAverageTheirMembersMeans)
{
    const OleDate day(2026, 11, 5, 9, 0, 0);
    StoreCall(kExtensionNumber, day, 60, 1, QStringLiteral("8001"));
    StoreCall(kExtensionNumber, day.AddSeconds(100), 120, 1, QStringLiteral("8002"));
    StoreCall(201, day, 30, 1, QStringLiteral("8003"));
    StoreSwitchboardCall(0, day, 50, 1, 1);

    ExtensionGroup group;
    group.name = QStringLiteral("Tre");
    group.memberCount = 3;
    // Index 2 has calls of 60 and 120 seconds, index 0 has a 30-second call and a switchboard
    // call, and index 4 has none.
    group.members = {static_cast<std::uint8_t>(kExtension), 0, 4};  // the last without calls
    ASSERT_EQ(Database().InsertGroup(group), kNoError);
    std::vector<GroupListEntry> groups;
    ASSERT_EQ(Database().SelectGroups(kPbx, groups), kNoError);
    ASSERT_EQ(groups.size(), 1u);

    std::vector<CostStatsRow> rows;
    int code = -1;
    ASSERT_TRUE(Statistics().ComputeGroupCostStats(groups[0].id, m_request, rows, code));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(CallStatistics::kCostRows));
    const CostStatsRow& other = rows[kOtherRow];
    EXPECT_EQ(other.totalDuration, 210.0);
    // The group mean averages each member's own mean: index 2 gives (60 + 120) / 2 = 90, index 0
    // gives 30, index 4 gives 0, so (90 + 30 + 0) / 3 = 40.
    EXPECT_DOUBLE_EQ(other.meanDuration, (90.0 + 30.0 + 0.0) / 3);
    EXPECT_EQ(other.durationDeviation, 0.0);
    // All of the group's logged duration falls in the other row, because 8001 to 8003 match no
    // call type.
    EXPECT_EQ(other.durationShare, 1.0);
    EXPECT_EQ(rows[0].grandTotalDuration, 210.0);
    EXPECT_DOUBLE_EQ(rows[0].grandTotalCost, 3 * (kTestPulseCost + kTestAnswerCharge));

    ASSERT_TRUE(Statistics().ComputeGroupEfficiencyStats(groups[0].id, m_request, rows, code));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(CallStatistics::kEfficiencyRows));
    EXPECT_EQ(rows[0].totalDuration, 50.0);
    EXPECT_EQ(rows[3].totalDuration, 210.0);
    // The outgoing row uses the same per-member averaging: (90 + 30 + 0) / 3 = 40.
    EXPECT_DOUBLE_EQ(rows[3].meanDuration, 120.0 / 3);
    // 50 seconds of switchboard plus 210 seconds of outgoing calls.
    EXPECT_EQ(rows[0].grandTotalDuration, 260.0);

    ASSERT_EQ(Database().SelectGroup(groups[0].id, group), kNoError);
    const ExtensionGroup asRead = group;
    // A group saved with no members makes the group computations fail.
    group.memberCount = 0;
    ASSERT_EQ(Database().UpdateGroup(asRead, group), kNoError);
    EXPECT_FALSE(Statistics().ComputeGroupCostStats(groups[0].id, m_request, rows, code));
    EXPECT_FALSE(Statistics().ComputeGroupEfficiencyStats(groups[0].id + 1, m_request, rows, code));
    // An id with no group fails with kDbRecordSelection; only this second failure's code is
    // checked.
    EXPECT_EQ(code, kDbRecordSelection);
}

INSTANTIATE_DB_TEST(CallStatisticsTest);

}  // namespace
