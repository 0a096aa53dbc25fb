#include "compiledrules.h"
#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "placedruleorder.h"
#include "rulematcher.h"
#include "ruleordering.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

// Prefixes of the default groups added to other default groups, then taken out again: the rules are put
// in order after each step, and only the numbers that begin with the added prefix may change tariff; once
// it is out, every number has its first tariff again.
namespace {

// Of the 20,592 edits (every prefix of a default group into every other group) one in this many is tried,
// spread over every group and prefix: the whole table takes minutes under the sanitizers.
constexpr int kEditStride = 41;

// Ends every number tried: no prefix goes on with it, so each number begins with its own prefix and with
// nothing longer.
constexpr char16_t kNumberEnd = u'#';

class PrefixEdits : public testing::Test {
protected:
    void SetUp() override
    {
        BuildDefaultPrefixGroups(QStringLiteral("071"), QStringLiteral("Ancona"), groups);
        BuildDefaultRules(rules, groups);
        for (const PrefixGroup& group : groups.groups)
            for (const PrefixEntry& entry : group.entries)
                numbers.push_back(entry.number + kNumberEnd);
        for (const RatingRule& rule : rules.rules)
            for (const RuleExpression& expression : rule.expressions)
                if (expression.kind == kBeginsWith)
                    numbers.push_back(expression.text + kNumberEnd);
        numbers.push_back(QString(kNumberEnd));
    }

    std::vector<std::int16_t> Tariffs(const RuleTable& table) const
    {
        const CompiledRules compiled(table, groups);
        std::vector<std::int16_t> tariffs;
        tariffs.reserve(numbers.size());
        for (const QString& number : numbers)
            tariffs.push_back(compiled.FindRuleTariff(number));
        return tariffs;
    }

    // How many numbers that do not begin with `edited` have another tariff in `after`.
    int ChangedOutside(const std::vector<std::int16_t>& before, const std::vector<std::int16_t>& after,
                       const QString& edited) const
    {
        int changed = 0;
        for (std::size_t i = 0; i < numbers.size(); ++i)
            if (before[i] != after[i] && !NumberBeginsWith(numbers[i], edited))
                ++changed;
        return changed;
    }

    PrefixGroupTable groups;
    RuleTable rules;
    std::vector<QString> numbers;
};

TEST_F(PrefixEdits, DefaultPrefixesInOtherGroupsChangeOnlyTheirOwnNumbers)
{
    const RuleTable first = rules;
    const std::vector<std::int16_t> firstTariffs = Tariffs(first);
    int edits = 0;
    int editsChangingOthers = 0;
    int othersChanged = 0;
    int editsNotUndone = 0;
    const int groupCount = groups.Count();
    for (int from = 0; from < groupCount; ++from) {
        const std::vector<PrefixEntry> entries = groups.groups[static_cast<std::size_t>(from)].entries;
        for (const PrefixEntry& entry : entries) {
            for (int to = 0; to < groupCount; ++to) {
                if (to == from || edits++ % kEditStride != 0)
                    continue;
                std::vector<PrefixEntry>& target = groups.groups[static_cast<std::size_t>(to)].entries;
                target.push_back(entry);
                RuleTable edited = first;
                SortRuleTable(edited, groups);
                // With the order unchanged, only the added prefix's own numbers can rate otherwise.
                if (edited != first) {
                    const int changed = ChangedOutside(firstTariffs, Tariffs(edited), entry.number);
                    othersChanged += changed;
                    editsChangingOthers += changed > 0 ? 1 : 0;
                }
                target.pop_back();
                // A table that did not move is the first table, which stays as it is.
                if (edited != first) {
                    SortRuleTable(edited, groups);
                    if (Tariffs(edited) != firstTariffs)
                        ++editsNotUndone;
                }
            }
        }
    }
    EXPECT_EQ(edits, 572 * 36);
    EXPECT_EQ(editsChangingOthers, 0) << othersChanged << " numbers the added prefix does not begin";
    EXPECT_EQ(editsNotUndone, 0);
}

// The zone-4 group takes Austria's mobile prefix: the zone-4 mobile rule, whose prefixes go on from zone
// 4's, stays ahead of the zone-4 rule, so Australian mobiles keep their tariff; taking the prefix out
// again gives the first order back.
TEST_F(PrefixEdits, ZoneFourTakesAustrianMobilesAndGivesThemBack)
{
    constexpr int kZoneFour = 8;
    constexpr std::int16_t kZoneFourMobileTariff = 13;
    const RuleTable first = rules;
    PlacedRuleOrder placed;
    ASSERT_EQ(FindRuleTariff(QStringLiteral("006114567"), rules, groups), kZoneFourMobileTariff);

    groups.groups[kZoneFour].entries.push_back({QStringLiteral("00436"), QStringLiteral("Austria mobile")});
    placed.Resort(rules, groups);
    EXPECT_EQ(FindRuleTariff(QStringLiteral("006114567"), rules, groups), kZoneFourMobileTariff);
    EXPECT_EQ(FindRuleTariff(QStringLiteral("008864567"), rules, groups), kZoneFourMobileTariff);

    groups.groups[kZoneFour].entries.pop_back();
    placed.Resort(rules, groups);
    EXPECT_EQ(rules, first);
}

// A move that the added prefix forces is undone with the prefix: the rules as they were placed are put
// in order again, not the moved table.
TEST_F(PrefixEdits, AnUndoneEditGivesTheFirstOrderBack)
{
    constexpr int kZoneOne = 2;
    constexpr std::int16_t kZoneFourMobileTariff = 13;
    const RuleTable first = rules;
    PlacedRuleOrder placed;
    groups.groups[kZoneOne].entries.push_back({QStringLiteral("0061"), QStringLiteral("Australia")});
    placed.Resort(rules, groups);
    ASSERT_NE(rules, first);  // the zone-4 mobile rule goes ahead of zone 1: 00611 goes on from 0061
    EXPECT_EQ(FindRuleTariff(QStringLiteral("006114567"), rules, groups), kZoneFourMobileTariff);

    groups.groups[kZoneOne].entries.pop_back();
    placed.Resort(rules, groups);
    EXPECT_EQ(rules, first);

    // A rule changed meanwhile makes the table as it stands the order to keep.
    rules.rules.back().tariffSlot = 3;
    const RuleTable changed = rules;
    groups.groups[kZoneOne].entries.push_back({QStringLiteral("0061"), QStringLiteral("Australia")});
    placed.Resort(rules, groups);
    groups.groups[kZoneOne].entries.pop_back();
    placed.Resort(rules, groups);
    EXPECT_EQ(rules, changed);
}

}  // namespace
