/*
 * Tests how rating rules are ordered so that a rule with a more specific prefix is tried before a
 * broader one. Small helpers build rules and list their names, so a test can compare whole
 * orderings as string lists. The tests check several things. Building the defaults gives the same
 * order for every local area code. Specific rules are inserted ahead of general ones. A full table
 * refuses a new rule and stays unchanged. The coverage checks join samples by a rule's
 * combination. A re-sort follows a changed prefix group.
 */
#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "ruleordering.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Builds a rule with the given name and combination, which defaults to all expressions; tariffSlot
// keeps the RatingRule default.
RatingRule Rule(std::initializer_list<RuleExpression> expressions, std::uint8_t combination = kAllExpressions,
                const char* name = "")
{
    RatingRule rule;
    rule.expressions = expressions;
    rule.combination = combination;
    rule.name = QString::fromLatin1(name);
    return rule;
}

// The group operand is the group's index written as text, so InGroup("13") refers to group 13.
RuleExpression Begins(const char* text) { return {kBeginsWith, QString::fromLatin1(text)}; }
RuleExpression InGroup(const char* text) { return {kInGroup, QString::fromLatin1(text)}; }

// Names come out in table order, so comparing two lists checks the order of the rules as well as
// which rules are present.
QStringList NamesOf(const RuleTable& table)
{
    QStringList names;
    for (const RatingRule& rule : table.rules)
        names << rule.name;
    return names;
}

// The default rules by their place in the default list (1-based), in the order insertion leaves them.
const int kDefaultOrder[] = {1,  6,  16, 15, 18, 17, 5,  8,  7,  10, 9,  12, 11, 14, 13, 4,  21,
                             2,  3,  19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};

// Gives 4 fixed names, then a zone and its Mobile twin for each of zones 1 to 7, then 15 service
// rules: 33 names in all, matching the 33 entries of kDefaultOrder.
QStringList DefaultNamesInListOrder()
{
    QStringList names = {QStringLiteral("Chiamate urbane"), QStringLiteral("Chiamate interurbane"),
                         QStringLiteral("Chiamate verso cellulari"), QStringLiteral("Chiamate internazionali")};
    for (int zone = 1; zone <= 7; ++zone) {
        names << QStringLiteral("Chiamate internazionali fascia %1").arg(zone);
        names << QStringLiteral("Chiamate internazionali fascia %1 Mobile").arg(zone);
    }
    for (int service = 1; service <= 15; ++service)
        names << QStringLiteral("Regola servizi %1").arg(service);
    return names;
}

// Every code of the area-code group as the local one, in one test: a process each cost more than the checks.
TEST(DefaultRuleOrder, SameForEveryLocalAreaCode)
{
    // Building the groups once with Ancona's code gives the list of area codes that each loop pass
    // below uses as the local code.
    PrefixGroupTable areaCodes;
    BuildDefaultPrefixGroups(QStringLiteral("071"), QStringLiteral("Ancona"), areaCodes);
    const std::vector<PrefixEntry>& codes = areaCodes.groups[PrefixGroupTable::kAreaCodeGroup].entries;
    ASSERT_EQ(codes.size(), 232u);

    const QStringList listed = DefaultNamesInListOrder();
    QStringList expected;
    // The entries are 1-based, so the 6 in kDefaultOrder's second slot selects listed[5],
    // "Chiamate internazionali fascia 1 Mobile".
    for (const int number : kDefaultOrder)
        expected << listed[number - 1];
    for (const PrefixEntry& code : codes) {
        PrefixGroupTable groups;
        BuildDefaultPrefixGroups(code.number, code.label, groups);
        RuleTable rules;
        BuildDefaultRules(rules, groups);
        // Streaming the area code names the failing local code, since one test covers all 232 of
        // them.
        EXPECT_EQ(NamesOf(rules), expected) << code.number.toStdString();
    }
}

TEST(DefaultRules, RecordsAsListed)
{
    PrefixGroupTable groups;
    BuildDefaultPrefixGroups(QStringLiteral("071"), QStringLiteral("Ancona"), groups);
    RuleTable rules;
    BuildDefaultRules(rules, groups);
    ASSERT_EQ(rules.Count(), 33);

    // Sorted slot 17 holds default number 2 from kDefaultOrder, which is the long-distance rule.
    const RatingRule& longDistance = rules.rules[17];
    EXPECT_EQ(longDistance.name, QStringLiteral("Chiamate interurbane"));
    EXPECT_EQ(longDistance.expressions, (std::vector<RuleExpression>{Begins("0"), InGroup("13")}));
    EXPECT_EQ(longDistance.combination, kAnyExpression);
    EXPECT_EQ(longDistance.tariffSlot, 3);

    // Slot 19 holds default number 19: after the 4 fixed and 14 zone names, that is the first
    // service rule.
    const RatingRule& services = rules.rules[19];
    EXPECT_EQ(services.name, QStringLiteral("Regola servizi 1"));
    EXPECT_EQ(services.expressions, (std::vector<RuleExpression>{InGroup("16"), InGroup("17"), InGroup("30"),
                                                                 InGroup("33"), InGroup("36")}));
    EXPECT_EQ(services.tariffSlot, 20);
}

TEST(InsertRuleOrdered, SpecificPrefixGoesAheadOfGeneralOne)
{
    const PrefixGroupTable groups;
    RuleTable table;
    // Both calls return index 0 because "06" must precede "0", which would otherwise catch every
    // number starting with 06.
    EXPECT_EQ(InsertRuleOrdered(Rule({Begins("0")}, kAllExpressions, "zero"), table, groups), 0);
    EXPECT_EQ(InsertRuleOrdered(Rule({Begins("06")}, kAllExpressions, "rome"), table, groups), 0);
    EXPECT_EQ(NamesOf(table), (QStringList{"rome", "zero"}));

    RuleTable reversed;
    InsertRuleOrdered(Rule({Begins("06")}, kAllExpressions, "rome"), reversed, groups);
    // Inserted after "06", the general "0" lands at index 1, so either insertion order ends with
    // the same table.
    EXPECT_EQ(InsertRuleOrdered(Rule({Begins("0")}, kAllExpressions, "zero"), reversed, groups), 1);
    EXPECT_EQ(NamesOf(reversed), (QStringList{"rome", "zero"}));
}

TEST(InsertRuleOrdered, NegativeExpressionsAreAppended)
{
    const PrefixGroupTable groups;
    RuleTable table;
    InsertRuleOrdered(Rule({Begins("")}, kAllExpressions, "everything"), table, groups);
    const RatingRule negative =
        Rule({{kDoesNotBeginWith, QStringLiteral("0")}, {kNotInGroup, QStringLiteral("0")}}, kAnyExpression, "neg");
    // The rule using only negated expressions is placed after the rule already present, at index
    // 1.
    EXPECT_EQ(InsertRuleOrdered(negative, table, groups), 1);
}

TEST(InsertRuleOrdered, FullTableRefusesAndStaysAsItWas)
{
    const PrefixGroupTable groups;
    RuleTable table;
    for (int i = 0; i < RuleTable::kMaxRules; ++i)
        ASSERT_NE(InsertRuleOrdered(Rule({Begins("9")}), table, groups), kNoRule);
    // The copy taken before the refused insertion shows that a refusal leaves the table unchanged,
    // not merely that it returns kNoRule.
    const RuleTable before = table;
    EXPECT_EQ(InsertRuleOrdered(Rule({Begins("06")}), table, groups), kNoRule);
    EXPECT_EQ(table, before);
}

TEST(RuleCoversRule, SamplesJoinedByTheNewRulesCombination)
{
    PrefixGroupTable groups;
    // Group 0 holds "5" and "06"; group 1 has no entries.
    groups.groups.resize(2);
    groups.groups[0].entries = {{QStringLiteral("5"), {}}, {QStringLiteral("06"), {}}};
    RuleTable table;
    table.rules = {Rule({Begins("0")})};

    EXPECT_TRUE(RuleCoversRule(0, Rule({Begins("06")}), table, groups));
    // Joined by all, the samples must fall under rule 0's "0" together; "5" does not, so rule 0
    // does not cover this rule. Joined by any, the "06" sample is enough.
    EXPECT_FALSE(RuleCoversRule(0, Rule({Begins("06"), Begins("5")}, kAllExpressions), table, groups));
    EXPECT_TRUE(RuleCoversRule(0, Rule({Begins("06"), Begins("5")}, kAnyExpression), table, groups));
    EXPECT_FALSE(RuleCoversRule(0, Rule({Begins("06")}, 2), table, groups));
    // With no expressions, an all-combination counts as covered and an any-combination does not.
    EXPECT_TRUE(RuleCoversRule(0, Rule({}, kAllExpressions), table, groups));
    EXPECT_FALSE(RuleCoversRule(0, Rule({}, kAnyExpression), table, groups));

    EXPECT_TRUE(RuleMatchesGroupSample(0, QStringLiteral("0"), table, groups));   // "06" is a sample
    EXPECT_FALSE(RuleMatchesGroupSample(0, QStringLiteral("1"), table, groups));  // no prefixes
    EXPECT_FALSE(RuleMatchesGroupSample(0, QStringLiteral("2"), table, groups));  // no such group
    EXPECT_TRUE(RuleMatchesPrefixSample(0, QStringLiteral("0"), table, groups));
    EXPECT_FALSE(RuleMatchesPrefixSample(0, QStringLiteral("1"), table, groups));
}

TEST(SortRuleTable, FollowsAChangedGroup)
{
    PrefixGroupTable groups;
    groups.groups.resize(1);
    // With only "5" in the group, the two rules share no numbers, so insertion keeps "zero" first.
    groups.groups[0].entries = {{QStringLiteral("5"), {}}};
    RuleTable table;
    InsertRuleOrdered(Rule({Begins("0")}, kAllExpressions, "zero"), table, groups);
    InsertRuleOrdered(Rule({InGroup("0")}, kAllExpressions, "group"), table, groups);
    ASSERT_EQ(NamesOf(table), (QStringList{"zero", "group"}));

    // Now the group's "05" lies under "0", so the re-sort must put the group rule ahead of "zero".
    groups.groups[0].entries[0].number = QStringLiteral("05");
    SortRuleTable(table, groups);
    EXPECT_EQ(NamesOf(table), (QStringList{"group", "zero"}));
}

}  // namespace
