#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "ratingconfigurationmerge.h"
#include "rulematcher.h"
#include "ruleordering.h"

#include <QString>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

// Two workstations' rule edits merged at the second one's store: every rule keeps the place its workstation
// gave it, and every number is rated as the window that stored last showed, with the other side's edits.
namespace {

constexpr std::int16_t kMineTariff = 40;
constexpr std::int16_t kTheirsTariff = 41;

RatingConfiguration Defaults()
{
    RatingConfiguration configuration;
    BuildDefaultPrefixGroups(QStringLiteral("071"), QStringLiteral("Ancona"), configuration.prefixGroups);
    BuildDefaultRules(configuration.rules, configuration.prefixGroups);
    return configuration;
}

int FindRule(const RuleTable& rules, const QString& name)
{
    for (int r = 0; r < rules.Count(); ++r)
        if (rules.rules[static_cast<std::size_t>(r)].name == name)
            return r;
    return -1;
}

// Rules whose place differs between the two tables (by name).
int Moved(const RuleTable& expected, const RuleTable& merged)
{
    int moved = 0;
    for (int r = 0; r < expected.Count(); ++r)
        if (FindRule(merged, expected.rules[static_cast<std::size_t>(r)].name) != r)
            ++moved;
    return moved;
}

// Every default prefix, and a number that begins with none, followed by "4567".
std::vector<QString> Numbers(const PrefixGroupTable& groups)
{
    std::vector<QString> numbers = {QStringLiteral("4567")};
    for (const PrefixGroup& group : groups.groups)
        for (const PrefixEntry& entry : group.entries)
            numbers.push_back(entry.number + QStringLiteral("4567"));
    return numbers;
}

int RatedOtherwise(const RatingConfiguration& expected, const RatingConfiguration& merged)
{
    int otherwise = 0;
    for (const QString& number : Numbers(expected.prefixGroups))
        if (FindRuleTariff(number, expected.rules, expected.prefixGroups) !=
            FindRuleTariff(number, merged.rules, merged.prefixGroups))
            ++otherwise;
    return otherwise;
}

RatingMergeChoice Unasked(const RatingConflict& conflict)
{
    ADD_FAILURE() << "asked about " << conflict.name.toStdString();
    return RatingMergeChoice::Theirs;
}

}  // namespace

// For every default rule: this workstation changes its tariff, the other workstation, which stored first,
// the tariff of "Regola servizi 7" (of "Chiamate interurbane" when that is the rule). The file holds the
// rules in the order both windows showed, each with the tariff its side gave it.
TEST(RatingMerge, ATariffChangedOnEachSideMovesNoRule)
{
    const RatingConfiguration base = Defaults();
    const int services = FindRule(base.rules, QStringLiteral("Regola servizi 7"));
    const int longDistance = FindRule(base.rules, QStringLiteral("Chiamate interurbane"));
    ASSERT_GE(services, 0);
    ASSERT_GE(longDistance, 0);
    int mergesMoving = 0;
    int moved = 0;
    int ratedOtherwise = 0;
    for (int mineRule = 0; mineRule < base.rules.Count(); ++mineRule) {
        const int theirsRule = mineRule == services ? longDistance : services;
        RatingConfiguration mine = base;
        mine.rules.rules[static_cast<std::size_t>(mineRule)].tariffSlot = kMineTariff;
        RatingConfiguration theirs = base;
        theirs.rules.rules[static_cast<std::size_t>(theirsRule)].tariffSlot = kTheirsTariff;
        const RatingConfiguration merged = MergeRatingConfiguration(base, mine, theirs, Unasked);

        RatingConfiguration expected = mine;
        expected.rules.rules[static_cast<std::size_t>(theirsRule)].tariffSlot = kTheirsTariff;
        const int movedHere = Moved(expected.rules, merged.rules);
        mergesMoving += movedHere > 0 ? 1 : 0;
        moved += movedHere;
        ratedOtherwise += RatedOtherwise(expected, merged);
        EXPECT_EQ(merged.rules, expected.rules) << base.rules.rules[static_cast<std::size_t>(mineRule)].name.toStdString();
    }
    std::cout << "merges moving rules " << mergesMoving << " of " << base.rules.Count() << ", rules moved " << moved
              << ", numbers rated otherwise " << ratedOtherwise << '\n';
    EXPECT_EQ(mergesMoving, 0);
    EXPECT_EQ(ratedOtherwise, 0);
}

// Rules that must each go ahead of the other ("123"/"124" against "12", "45" against "4") can take only one
// order, which leaves some numbers to the other. The merge keeps the order this workstation's window had,
// also where sorting again would pick the other one.
TEST(RatingMerge, RulesInACycleKeepTheOrderTheWindowShowed)
{
    RatingConfiguration base;
    base.prefixGroups.groups.resize(1);
    base.prefixGroups.groups[0].name = QStringLiteral("Gruppo");
    base.prefixGroups.groups[0].entries = {{QStringLiteral("9"), QStringLiteral("9")}};
    const auto anyOf = [](const QString& name, const QStringList& prefixes, std::int16_t tariff) {
        RatingRule rule;
        rule.name = name;
        rule.combination = kAnyExpression;
        rule.tariffSlot = tariff;
        for (const QString& prefix : prefixes)
            rule.expressions.push_back({kBeginsWith, prefix});
        return rule;
    };
    base.rules.rules = {anyOf(QStringLiteral("Corta"), {QStringLiteral("12"), QStringLiteral("45")}, 2),
                        anyOf(QStringLiteral("Lunga"), {QStringLiteral("123"), QStringLiteral("124"), QStringLiteral("4")}, 3),
                        anyOf(QStringLiteral("Altra"), {QStringLiteral("9")}, 4)};
    RuleTable sorted = base.rules;
    SortRuleTable(sorted, base.prefixGroups);
    ASSERT_NE(sorted, base.rules) << "sorting again would give the other order";

    RatingConfiguration mine = base;
    mine.rules.rules[0].tariffSlot = kMineTariff;
    RatingConfiguration theirs = base;
    theirs.rules.rules[2].tariffSlot = kTheirsTariff;
    const RatingConfiguration merged = MergeRatingConfiguration(base, mine, theirs, Unasked);
    RatingConfiguration expected = mine;
    expected.rules.rules[2].tariffSlot = kTheirsTariff;
    EXPECT_EQ(merged.rules, expected.rules);
}

namespace {

RatingRule NewRule(const QString& name, const QString& prefix)
{
    RatingRule rule;
    rule.name = name;
    rule.expressions = {{kBeginsWith, prefix}};
    rule.tariffSlot = 1;
    return rule;
}

struct Additions {
    int mine;
    int theirs;
};

int CountNamed(const RuleTable& rules, const QString& start)
{
    int count = 0;
    for (const RatingRule& rule : rules.rules)
        count += rule.name.startsWith(start) ? 1 : 0;
    return count;
}

int CountNamed(const PrefixGroup& group, const QString& start)
{
    int count = 0;
    for (const PrefixEntry& entry : group.entries)
        count += entry.label.startsWith(start) ? 1 : 0;
    return count;
}

}  // namespace

// Each side adds rules (each also changes a tariff of a default rule, so that both changed the table): what
// does not fit in 64 rules is asked, and the side chosen keeps all of its additions.
TEST(RatingMerge, RulesBothAddedBeyondTheTableAreAskedAndTheChosenSideKeepsThemAll)
{
    const RatingConfiguration base = Defaults();
    const int room = RuleTable::kMaxRules - base.rules.Count();
    for (const Additions additions : {Additions{20, 20}, Additions{room - 2, room - 2}, Additions{room - 10, 10}}) {
        for (const RatingMergeChoice choice : {RatingMergeChoice::Mine, RatingMergeChoice::Theirs}) {
            RatingConfiguration mine = base;
            RatingConfiguration theirs = base;
            mine.rules.rules[0].tariffSlot = kMineTariff;
            theirs.rules.rules[1].tariffSlot = kTheirsTariff;
            for (int r = 0; r < additions.mine; ++r)
                mine.rules.rules.push_back(NewRule(QStringLiteral("Mia %1").arg(r), QStringLiteral("77%1").arg(r)));
            for (int r = 0; r < additions.theirs; ++r)
                theirs.rules.rules.push_back(NewRule(QStringLiteral("Altra %1").arg(r), QStringLiteral("88%1").arg(r)));
            std::vector<RatingConflict::Item> asked;
            const RatingConfiguration merged =
                MergeRatingConfiguration(base, mine, theirs, [&](const RatingConflict& conflict) {
                    asked.push_back(conflict.item);
                    return choice;
                });
            const bool fits = additions.mine + additions.theirs <= room;
            const std::vector<RatingConflict::Item> expected =
                fits ? std::vector<RatingConflict::Item>{} : std::vector{RatingConflict::Item::RulesFull};
            EXPECT_EQ(asked, expected) << additions.mine << '+' << additions.theirs;
            EXPECT_LE(merged.rules.Count(), RuleTable::kMaxRules);
            const int mineKept = CountNamed(merged.rules, QStringLiteral("Mia "));
            const int theirsKept = CountNamed(merged.rules, QStringLiteral("Altra "));
            EXPECT_EQ(choice == RatingMergeChoice::Mine || fits ? additions.mine : room - additions.theirs, mineKept);
            EXPECT_EQ(choice == RatingMergeChoice::Theirs || fits ? additions.theirs : room - additions.mine, theirsKept);
        }
    }
}

// Each side adds 300 prefixes to one group, which holds 512: asked, and the side chosen keeps all of its own.
TEST(RatingMerge, PrefixesBothAddedBeyondTheGroupAreAskedAndTheChosenSideKeepsThemAll)
{
    const RatingConfiguration base = Defaults();
    constexpr int kGroup = 3;
    constexpr int kAdded = 300;
    const int room = PrefixGroup::kMaxEntries - base.prefixGroups.groups[kGroup].Count();
    ASSERT_LT(room, 2 * kAdded);
    for (const RatingMergeChoice choice : {RatingMergeChoice::Mine, RatingMergeChoice::Theirs}) {
        RatingConfiguration mine = base;
        RatingConfiguration theirs = base;
        for (int e = 0; e < kAdded; ++e) {
            mine.prefixGroups.groups[kGroup].entries.push_back({QStringLiteral("0077%1").arg(e), QStringLiteral("Mia %1").arg(e)});
            theirs.prefixGroups.groups[kGroup].entries.push_back({QStringLiteral("0088%1").arg(e), QStringLiteral("Altra %1").arg(e)});
        }
        std::vector<RatingConflict> asked;
        const RatingConfiguration merged = MergeRatingConfiguration(base, mine, theirs, [&](const RatingConflict& conflict) {
            asked.push_back(conflict);
            return choice;
        });
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].item, RatingConflict::Item::PrefixesFull);
        EXPECT_EQ(asked[0].name, base.prefixGroups.groups[kGroup].name);
        const PrefixGroup& group = merged.prefixGroups.groups[kGroup];
        EXPECT_EQ(group.Count(), PrefixGroup::kMaxEntries);
        EXPECT_EQ(CountNamed(group, QStringLiteral("Mia ")), choice == RatingMergeChoice::Mine ? kAdded : room - kAdded);
        EXPECT_EQ(CountNamed(group, QStringLiteral("Altra ")), choice == RatingMergeChoice::Theirs ? kAdded : room - kAdded);
    }
}
