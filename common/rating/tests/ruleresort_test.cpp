/*
 * Checks that SortRuleTable re-orders the default rules after prefix-group edits without moving
 * any number's tariff except those starting with the edited prefix. SetUp builds the default
 * groups and rules, then one sample number per default prefix entry, made of the prefix followed
 * by "4567". Each test takes a snapshot with Tariffs, edits the groups or adds a user rule,
 * re-sorts, and takes another snapshot. ChangedOutside then compares the two snapshots index by
 * index. Both snapshots must come from the same fixture, because the sample list is fixed once in
 * SetUp.
 */
#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "rulematcher.h"
#include "ruleordering.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

// Re-ordering the default rules after prefix edits: a number keeps its tariff unless it begins with the
// edited prefix. The numbers tried are one per default prefix.
namespace {

constexpr std::int16_t kUrbanTariff = 2;
constexpr std::int16_t kUserRuleTariff = 5;
const QString kMilan = QStringLiteral("02");

struct Sample {
    QString number;
    std::int16_t tariff;
};

class RuleResort : public testing::Test {
protected:
    void SetUp() override
    {
        BuildDefaultPrefixGroups(QStringLiteral("071"), QStringLiteral("Ancona"), groups);
        BuildDefaultRules(rules, groups);
        // Prefixes added later get no sample, so the tests check their numbers by hand, such as
        // "0212345".
        for (const PrefixGroup& group : groups.groups)
            for (const PrefixEntry& entry : group.entries)
                numbers.push_back(entry.number + QStringLiteral("4567"));
    }

    std::vector<Sample> Tariffs() const
    {
        std::vector<Sample> samples;
        // Each tariff comes from the current rules and groups, so a snapshot taken before
        // SortRuleTable reflects the old order.
        for (const QString& number : numbers)
            samples.push_back({number, FindRuleTariff(number, rules, groups)});
        return samples;
    }

    // How many numbers that do not begin with `edited` were given another tariff.
    static int ChangedOutside(const std::vector<Sample>& before, const std::vector<Sample>& after,
                              const QString& edited = {})
    {
        int changed = 0;
        // Both snapshots list the same numbers in the same order. With an empty edited prefix
        // every change counts. With "0766", a changed "07664567" is skipped, while a changed
        // "0714567" counts.
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i].tariff != after[i].tariff && (edited.isEmpty() || !before[i].number.startsWith(edited)))
                ++changed;
        return changed;
    }

    void AddUrbanPrefix(const QString& number)
    {
        // The urban group is index 0, which is why a number under the added prefix is expected to
        // pay kUrbanTariff.
        groups.groups[0].entries.push_back({number, QStringLiteral("Milano")});
        SortRuleTable(rules, groups);
    }
    void RemoveUrbanPrefix()
    {
        // Removes the last entry, which is the one AddUrbanPrefix pushed, so the two calls must
        // come in pairs.
        groups.groups[0].entries.pop_back();
        SortRuleTable(rules, groups);
    }

    PrefixGroupTable groups;
    RuleTable rules;
    std::vector<QString> numbers;
};

TEST_F(RuleResort, UnchangedTableStaysAsItIs)
{
    const RuleTable before = rules;
    const std::vector<Sample> tariffs = Tariffs();
    SortRuleTable(rules, groups);
    EXPECT_EQ(ChangedOutside(tariffs, Tariffs()), 0);
    // Re-sorting a table that needs no change must keep the exact rule order, not just the
    // tariffs.
    EXPECT_EQ(rules, before);
}

TEST_F(RuleResort, UrbanPrefixAddedThenRemoved)
{
    const RuleTable first = rules;
    const std::vector<Sample> tariffs = Tariffs();

    AddUrbanPrefix(kMilan);
    const std::vector<Sample> added = Tariffs();
    EXPECT_EQ(ChangedOutside(tariffs, added, kMilan), 0);
    EXPECT_EQ(FindRuleTariff(QStringLiteral("0212345"), rules, groups), kUrbanTariff);
    // A number outside the added prefix must pay what it paid under the untouched table.
    EXPECT_EQ(FindRuleTariff(QStringLiteral("0044201234"), rules, groups),
              FindRuleTariff(QStringLiteral("0044201234"), first, groups));

    RemoveUrbanPrefix();
    EXPECT_EQ(ChangedOutside(tariffs, Tariffs()), 0);
    // Adding a prefix and then removing it must give back the identical rule table.
    EXPECT_EQ(rules, first);
}

TEST_F(RuleResort, UserRuleKeepsItsPlaceWhenAPrefixFollows)
{
    RatingRule pesaro;
    pesaro.name = QStringLiteral("Pesaro");
    pesaro.expressions = {{kBeginsWith, QStringLiteral("0721")}};
    pesaro.tariffSlot = kUserRuleTariff;
    // kNoRule means the insertion failed, so the tariff checks that follow would be meaningless.
    ASSERT_NE(InsertRuleOrdered(pesaro, rules, groups), kNoRule);
    ASSERT_EQ(FindRuleTariff(QStringLiteral("0721123456"), rules, groups), kUserRuleTariff);
    const std::vector<Sample> tariffs = Tariffs();

    AddUrbanPrefix(kMilan);
    EXPECT_EQ(ChangedOutside(tariffs, Tariffs(), kMilan), 0);
    EXPECT_EQ(FindRuleTariff(QStringLiteral("0721123456"), rules, groups), kUserRuleTariff);

    RemoveUrbanPrefix();
    EXPECT_EQ(ChangedOutside(tariffs, Tariffs()), 0);
}

// A group that now holds numbers earlier rules catch moves ahead of them: the edited prefix's numbers take
// the group's tariff and no other number changes.
TEST_F(RuleResort, RuleWhoseGroupEarlierRulesCatchMovesAhead)
{
    RatingRule marche;
    marche.name = QStringLiteral("Marche");
    marche.expressions = {{kBeginsWith, QStringLiteral("07")}};
    marche.tariffSlot = kUserRuleTariff;
    ASSERT_NE(InsertRuleOrdered(marche, rules, groups), kNoRule);
    const std::vector<Sample> tariffs = Tariffs();

    constexpr int kDirectoryGroup = 20;
    // Takes a sample number from group 20's first entry as the reference for the tariff that the
    // group's numbers pay.
    const QString directory = groups.groups[kDirectoryGroup].entries[0].number + QStringLiteral("4567");
    const QString edited = QStringLiteral("0766");
    groups.groups[kDirectoryGroup].entries.push_back({edited, QStringLiteral("Elenco")});
    // Before the edit, the user rule "07" catches "0766…". The re-sort must move the group's rule
    // ahead of it so the new prefix takes the group's tariff.
    SortRuleTable(rules, groups);
    EXPECT_EQ(ChangedOutside(tariffs, Tariffs(), edited), 0);
    EXPECT_EQ(FindRuleTariff(QStringLiteral("07661234"), rules, groups), FindRuleTariff(directory, rules, groups));
}

}  // namespace
