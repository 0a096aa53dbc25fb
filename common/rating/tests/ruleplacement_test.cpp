#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "longestprefixcheck.h"
#include "placedruleorder.h"
#include "rulematcher.h"
#include "ruleordering.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <random>
#include <vector>

// Rules placed by what their prefixes cover: full tables, rules confirmed unchanged, changed, added, deleted
// and entered again, and prefixes that make rules each want to go ahead of the other. What each number
// should pay is worked out apart from the sort (LongestPrefixCheck).
namespace {

RatingRule Rule(std::initializer_list<RuleExpression> expressions, const QString& name, std::int16_t tariff,
                std::uint8_t combination = kAllExpressions)
{
    RatingRule rule;
    rule.expressions = expressions;
    rule.name = name;
    rule.tariffSlot = tariff;
    rule.combination = combination;
    return rule;
}

RuleExpression Begins(const QString& text) { return {kBeginsWith, text}; }
RuleExpression InGroup(int group) { return {kInGroup, QString::number(group)}; }

QStringList NamesOf(const RuleTable& table)
{
    QStringList names;
    for (const RatingRule& rule : table.rules)
        names << rule.name;
    return names;
}

// Every size of table up to the full one: a general rule first, unrelated ones, and last a rule whose
// numbers the first would catch. The last rule must be looked at and go first.
TEST(FullRuleTable, EverySizeSortsWithItsLastRuleReached)
{
    const PrefixGroupTable groups;
    for (int size = 2; size <= RuleTable::kMaxRules; ++size) {
        RuleTable table;
        table.rules.push_back(Rule({Begins(QStringLiteral("7"))}, QStringLiteral("general"), 2));
        for (int r = 1; r < size - 1; ++r)
            table.rules.push_back(Rule({Begins(QStringLiteral("8%1").arg(r, 2, 10, QChar(u'0')))},
                                       QStringLiteral("other %1").arg(r), 3));
        table.rules.push_back(Rule({Begins(QStringLiteral("77"))}, QStringLiteral("specific"), 4));
        SortRuleTable(table, groups);
        ASSERT_EQ(table.Count(), size);
        EXPECT_EQ(table.rules.front().name, QStringLiteral("specific")) << size;
        EXPECT_EQ(table.rules[1].name, QStringLiteral("general")) << size;
        EXPECT_EQ(FindRuleTariff(QStringLiteral("7712"), table, groups), 4) << size;
        EXPECT_EQ(FindRuleTariff(QStringLiteral("7012"), table, groups), 2) << size;
    }
}

// The default rules and 31 of one's own fill the table; a prefix edit and a 65th rule then.
TEST(FullRuleTable, DefaultsAndOwnRulesTakeAPrefixEditAndRefuseOneMore)
{
    PrefixGroupTable groups;
    BuildDefaultPrefixGroups(QStringLiteral("071"), QStringLiteral("Ancona"), groups);
    RuleTable rules;
    BuildDefaultRules(rules, groups);
    PlacedRuleOrder placed;
    for (int own = 0; rules.Count() < RuleTable::kMaxRules; ++own)
        ASSERT_NE(placed.Add(rules, Rule({Begins(QStringLiteral("0039%1").arg(own, 2, 10, QChar(u'0')))},
                                         QStringLiteral("own %1").arg(own), 5),
                             groups),
                  kNoRule);
    groups.groups[2].entries.push_back({QStringLiteral("003963"), QStringLiteral("one of them")});
    placed.Resort(rules, groups);
    EXPECT_EQ(rules.Count(), RuleTable::kMaxRules);
    EXPECT_EQ(LongestPrefixCheck(rules, groups).WrongRatings(), 0);
    const RuleTable full = rules;
    EXPECT_EQ(placed.Add(rules, Rule({Begins(QStringLiteral("1"))}, QStringLiteral("extra"), 2), groups), kNoRule);
    EXPECT_EQ(PlaceNewRule(Rule({Begins(QStringLiteral("1"))}, QStringLiteral("extra"), 2), rules, groups), kNoRule);
    EXPECT_EQ(rules, full);
}

class DefaultTables : public testing::Test {
protected:
    void SetUp() override
    {
        BuildDefaultPrefixGroups(QStringLiteral("071"), QStringLiteral("Ancona"), groups);
        BuildDefaultRules(rules, groups);
        first = rules;
    }

    int Index(const QString& name) const { return static_cast<int>(NamesOf(rules).indexOf(name)); }

    PrefixGroupTable groups;
    RuleTable rules;
    RuleTable first;
    PlacedRuleOrder placed;
};

// Group indexes of the default prefix groups.
constexpr int kZoneOne = 2;
constexpr int kZoneFiveMobile = 11;
constexpr int kZoneSixMobile = 13;
constexpr int kZoneSeven = 14;

TEST_F(DefaultTables, TheDefaultOrderHoldsAndRatesEveryNumberRight)
{
    SortRuleTable(rules, groups);
    EXPECT_EQ(rules, first);
    EXPECT_EQ(LongestPrefixCheck(rules, groups).WrongRatings(), 0);
}

// Each rule confirmed as it is stays where it is; a change moves only what it concerns and, changed back,
// the first order returns.
TEST_F(DefaultTables, RulesConfirmedUnchangedStayAndChangesUndoneGiveTheFirstOrderBack)
{
    for (int r = 0; r < rules.Count(); ++r) {
        EXPECT_EQ(placed.Replace(rules, r, rules.rules[static_cast<std::size_t>(r)], groups), r);
        EXPECT_EQ(rules, first) << r;
    }
    const int longDistance = Index(QStringLiteral("Chiamate interurbane"));
    RatingRule changed = rules.rules[static_cast<std::size_t>(longDistance)];
    changed.expressions.pop_back();  // "0" alone
    const std::uint16_t at = placed.Replace(rules, longDistance, changed, groups);
    ASSERT_NE(at, kNoRule);
    EXPECT_EQ(rules.rules[at], changed);
    EXPECT_EQ(LongestPrefixCheck(rules, groups).WrongRatings(), 0);
    placed.Replace(rules, at, first.rules[static_cast<std::size_t>(longDistance)], groups);
    EXPECT_EQ(rules, first);
}

// A new rule goes ahead of the rules it should take numbers from, and nowhere else; deleted and entered
// again, every rule comes back to its place.
TEST_F(DefaultTables, NewRulesTakeTheirNumbersAndReenteredRulesComeBack)
{
    const std::uint16_t at =
        placed.Add(rules, Rule({Begins(QStringLiteral("0033"))}, QStringLiteral("Francia"), 30), groups);
    ASSERT_NE(at, kNoRule);
    EXPECT_EQ(FindRuleTariff(QStringLiteral("0033145"), rules, groups), 30);
    EXPECT_EQ(LongestPrefixCheck(rules, groups).WrongRatings(), 0);
    placed.Remove(rules, at, groups);
    EXPECT_EQ(rules, first);

    for (int r = 0; r < first.Count(); ++r) {
        const RatingRule rule = rules.rules[static_cast<std::size_t>(r)];
        placed.Remove(rules, r, groups);
        // Without the zone-6 mobile rule its numbers fall to "Chiamate interurbane", whose "0" the
        // international rule must precede: no order rates both right.
        if (const LongestPrefixCheck check(rules, groups); check.OrderExists()) {
            EXPECT_EQ(check.WrongRatings(), 0) << r;
        }
        EXPECT_EQ(placed.Add(rules, rule, groups), r);
        EXPECT_EQ(rules, first) << r;
    }
}

// Prefixes that make the must-precede relation a cycle among some rules: a zone's own prefix and a mobile
// group's longer entry that goes on from it each ask for the other rule first, so no order rates every
// number right. The cycle is broken for the fewest numbers; every number outside it keeps its longest own
// prefix (the countries named), and the numbers rated otherwise are those of the cycle alone.
struct PrefixEdit {
    int group;
    QString number;
    QString replaces;  // empty: the prefix is added
};

struct CycleCase {
    std::vector<PrefixEdit> edits;
    std::vector<QString> rightNumbers;  // numbers that begin with the named countries' prefixes
    std::vector<QString> cycleNumbers;  // the only numbers that may be rated otherwise
};

class CycleEdits : public DefaultTables, public testing::WithParamInterface<CycleCase> {};

TEST_P(CycleEdits, OnlyTheCyclesOwnNumbersAreRatedOtherwise)
{
    for (const PrefixEdit& edit : GetParam().edits) {
        std::vector<PrefixEntry>& entries = groups.groups[static_cast<std::size_t>(edit.group)].entries;
        if (edit.replaces.isEmpty()) {
            entries.push_back({edit.number, QStringLiteral("added")});
        } else {
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const PrefixEntry& e) { return e.number == edit.replaces; });
            ASSERT_NE(it, entries.end());
            it->number = edit.number;
        }
        placed.Resort(rules, groups);
    }
    const LongestPrefixCheck check(rules, groups);
    std::vector<QString> wrong = check.WrongNumbers();
    for (const QString& number : GetParam().rightNumbers)
        EXPECT_EQ(std::count(wrong.begin(), wrong.end(), number + u'#'), 0) << number.toStdString();
    for (const QString& number : GetParam().cycleNumbers)
        wrong.erase(std::remove(wrong.begin(), wrong.end(), number + u'#'), wrong.end());
    EXPECT_EQ(wrong, std::vector<QString>{});
}

QString Text(const char* text) { return QString::fromLatin1(text); }

INSTANTIATE_TEST_SUITE_P(
    ReportedEdits, CycleEdits,
    testing::Values(
        // Syria's and Bhutan's zone-6 prefixes against the mobile group's longer entries.
        CycleCase{{{kZoneSixMobile, Text("009"), {}}},
                  {Text("0090"), Text("0091"), Text("0095"), Text("00966"), Text("00972"), Text("00977")},
                  {Text("00963"), Text("00975")}},
        CycleCase{{{kZoneSixMobile, Text("001"), {}}},
                  {Text("001264"), Text("001284"), Text("001649"), Text("001758"), Text("001868")},
                  {Text("001242"), Text("001246"), Text("001664")}},
        // Zone 1's "001" against zone 4's Caribbean entries, once zone 7 holds "003".
        CycleCase{{{kZoneFiveMobile, Text("0070"), {}}, {kZoneSeven, Text("003"), Text("00245")}},
                  {Text("0070"), Text("0033"), Text("0032"), Text("00355"), Text("0030")},
                  {Text("001264"), Text("001284"), Text("001649"), Text("001758"), Text("001767"),
                   Text("001784"), Text("001868")}},
        CycleCase{{{kZoneOne, Text("00"), {}}}, {Text("0033"), Text("00"), Text("0061")}, {}}));

// Two rules that each have the longer prefix for some number of the other: no order rates both right.
// They keep their order among themselves; a rule that must go ahead of both still does, and the rules
// outside stay where they are.
TEST(RuleCycle, BrokenWithoutMovingWhatItDoesNotInvolve)
{
    PrefixGroupTable groups;
    groups.groups.resize(2);
    groups.groups[0].entries = {{QStringLiteral("0090"), QString()}, {QStringLiteral("001"), QString()}};
    groups.groups[1].entries = {{QStringLiteral("00901"), QString()}, {QStringLiteral("00"), QString()}};
    RuleTable rules;
    rules.rules = {Rule({Begins(QStringLiteral("5"))}, QStringLiteral("C"), 2),
                   Rule({InGroup(0)}, QStringLiteral("A"), 3),
                   Rule({Begins(QStringLiteral("6"))}, QStringLiteral("D"), 4),
                   Rule({InGroup(1)}, QStringLiteral("B"), 5),
                   Rule({Begins(QStringLiteral("0011"))}, QStringLiteral("E"), 6)};
    SortRuleTable(rules, groups);
    EXPECT_EQ(NamesOf(rules), (QStringList{"C", "E", "A", "D", "B"}));
    EXPECT_EQ(FindRuleTariff(QStringLiteral("00112"), rules, groups), 6);
    EXPECT_EQ(FindRuleTariff(QStringLiteral("0012"), rules, groups), 3);
    EXPECT_EQ(FindRuleTariff(QStringLiteral("002"), rules, groups), 5);
    EXPECT_EQ(LongestPrefixCheck(rules, groups).WrongRatings(), 1);  // 00901: A or B, never both
    const RuleTable sorted = rules;
    SortRuleTable(rules, groups);
    EXPECT_EQ(rules, sorted);
}

// Random sequences of two to five edits of every kind, then undone in turn: after each edit every number
// that some order can rate right is rated right, and once all are undone the first order and every amount
// are back.
class EditSequence {
public:
    EditSequence(PrefixGroupTable& groups, RuleTable& rules, PlacedRuleOrder& placed, std::mt19937& random)
        : m_groups(groups), m_rules(rules), m_placed(placed), m_random(random)
    {
    }

    // Makes one edit of a random kind and returns what undoes it.
    std::function<void()> Edit()
    {
        switch (Pick(8)) {
        case 0:
            return AddPrefix();
        case 1:
            return RemovePrefix();
        case 2:
            return ChangePrefix();
        case 3:
            return MovePrefix();
        case 4:
            return AddRule();
        case 5:
            return DeleteRule();
        case 6:
            return ReenterRule();
        default:
            return ChangeRule();
        }
    }

private:
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    int GroupWithEntries()
    {
        int group = 0;
        do
            group = Pick(m_groups.Count());
        while (m_groups.groups[static_cast<std::size_t>(group)].entries.empty());
        return group;
    }
    PrefixEntry AnyEntry()
    {
        const auto& entries = m_groups.groups[static_cast<std::size_t>(GroupWithEntries())].entries;
        return entries[static_cast<std::size_t>(Pick(static_cast<int>(entries.size())))];
    }
    std::vector<PrefixEntry>& Entries(int group) { return m_groups.groups[static_cast<std::size_t>(group)].entries; }
    void Resort() { m_placed.Resort(m_rules, m_groups); }
    int IndexOf(const RatingRule& rule) const
    {
        return static_cast<int>(std::find(m_rules.rules.begin(), m_rules.rules.end(), rule) - m_rules.rules.begin());
    }

    std::function<void()> AddPrefix()
    {
        const int group = Pick(m_groups.Count());
        Entries(group).push_back(AnyEntry());
        Resort();
        return [this, group] {
            Entries(group).pop_back();
            Resort();
        };
    }
    std::function<void()> RemovePrefix()
    {
        const int group = GroupWithEntries();
        const auto at = static_cast<std::size_t>(Pick(static_cast<int>(Entries(group).size())));
        const PrefixEntry entry = Entries(group)[at];
        Entries(group).erase(Entries(group).begin() + static_cast<std::ptrdiff_t>(at));
        Resort();
        return [this, group, at, entry] {
            Entries(group).insert(Entries(group).begin() + static_cast<std::ptrdiff_t>(at), entry);
            Resort();
        };
    }
    std::function<void()> ChangePrefix()
    {
        const int group = GroupWithEntries();
        const auto at = static_cast<std::size_t>(Pick(static_cast<int>(Entries(group).size())));
        const PrefixEntry was = Entries(group)[at];
        QString number = AnyEntry().number;
        number.truncate(2 + Pick(std::max(1, static_cast<int>(number.size()) - 1)));
        Entries(group)[at].number = number;
        Resort();
        return [this, group, at, was] {
            Entries(group)[at] = was;
            Resort();
        };
    }
    std::function<void()> MovePrefix()
    {
        const int from = GroupWithEntries();
        const int to = Pick(m_groups.Count());
        const auto at = static_cast<std::size_t>(Pick(static_cast<int>(Entries(from).size())));
        const PrefixEntry entry = Entries(from)[at];
        Entries(from).erase(Entries(from).begin() + static_cast<std::ptrdiff_t>(at));
        Entries(to).push_back(entry);
        Resort();
        return [this, from, to, at, entry] {
            Entries(to).pop_back();
            Entries(from).insert(Entries(from).begin() + static_cast<std::ptrdiff_t>(at), entry);
            Resort();
        };
    }
    std::function<void()> AddRule()
    {
        RatingRule rule;
        rule.name = QStringLiteral("Nuova %1").arg(Pick(1000));
        rule.tariffSlot = static_cast<std::int16_t>(2 + Pick(30));
        if (Pick(2) == 0) {
            rule.expressions = {InGroup(Pick(m_groups.Count()))};
        } else {
            QString number = AnyEntry().number;
            number.truncate(1 + Pick(static_cast<int>(number.size())));
            rule.expressions = {Begins(number)};
        }
        if (m_placed.Add(m_rules, rule, m_groups) == kNoRule)
            return [] {};
        return [this, rule] { m_placed.Remove(m_rules, IndexOf(rule), m_groups); };
    }
    std::function<void()> DeleteRule()
    {
        const RatingRule rule = m_rules.rules[static_cast<std::size_t>(Pick(m_rules.Count()))];
        m_placed.Remove(m_rules, IndexOf(rule), m_groups);
        return [this, rule] { m_placed.Add(m_rules, rule, m_groups); };
    }
    // Deleted and entered again at once: nothing to undo.
    std::function<void()> ReenterRule()
    {
        const RatingRule rule = m_rules.rules[static_cast<std::size_t>(Pick(m_rules.Count()))];
        m_placed.Remove(m_rules, IndexOf(rule), m_groups);
        m_placed.Add(m_rules, rule, m_groups);
        return [] {};
    }
    std::function<void()> ChangeRule()
    {
        const RatingRule rule = m_rules.rules[static_cast<std::size_t>(Pick(m_rules.Count()))];
        RatingRule changed = rule;
        changed.expressions.front() = Pick(2) == 0 ? InGroup(Pick(m_groups.Count())) : Begins(AnyEntry().number);
        m_placed.Replace(m_rules, IndexOf(rule), changed, m_groups);
        return [this, rule, changed] { m_placed.Replace(m_rules, IndexOf(changed), rule, m_groups); };
    }

    PrefixGroupTable& m_groups;
    RuleTable& m_rules;
    PlacedRuleOrder& m_placed;
    std::mt19937& m_random;
};

// Sequences tried; each takes a moment under the sanitizers.
constexpr int kSequences = 40;

TEST_F(DefaultTables, RandomEditSequencesRateRightAndUndoToTheFirstOrder)
{
    std::mt19937 random(20261214);
    const std::vector<QString> numbers = LongestPrefixCheck(first, groups).Numbers();
    const auto amounts = [&](const RuleTable& table) {
        std::vector<std::int16_t> tariffs;
        for (const QString& number : numbers)
            tariffs.push_back(FindRuleTariff(number, table, groups));
        return tariffs;
    };
    const std::vector<std::int16_t> firstAmounts = amounts(first);
    const PrefixGroupTable firstGroups = groups;
    int wrong = 0;
    int notUndone = 0;
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        EditSequence edits(groups, rules, placed, random);
        std::vector<std::function<void()>> undo;
        const int length = 2 + std::uniform_int_distribution<int>(0, 3)(random);
        for (int step = 0; step < length; ++step) {
            undo.push_back(edits.Edit());
            const LongestPrefixCheck check(rules, groups);
            if (check.OrderExists())
                wrong += check.WrongRatings();
        }
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            (*it)();
        ASSERT_EQ(groups, firstGroups);
        if (rules != first || amounts(rules) != firstAmounts)
            ++notUndone;
        rules = first;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(notUndone, 0);
}

// Deleting the zone-6 mobile rule and then the zone-2 rule leaves rules that each must go ahead of another:
// no order rates every number right. Their order is the one of all their orders, in the places they hold,
// that rates the fewest numbers wrong.
TEST_F(DefaultTables, ACycleLeftByDeletedRulesRatesTheFewestNumbersWrong)
{
    placed.Remove(rules, Index(QStringLiteral("Chiamate internazionali fascia 6 Mobile")), groups);
    placed.Remove(rules, Index(QStringLiteral("Chiamate internazionali fascia 2")), groups);
    const LongestPrefixCheck check(rules, groups);
    ASSERT_FALSE(check.OrderExists());
    // The rules that rate a number wrong, and those that should rate it.
    std::vector<int> members;
    for (const QString& number : check.WrongNumbers()) {
        std::vector<int> involved = check.RightfulFor(number);
        involved.push_back(FindMatchingRule(number, rules, groups));
        for (const int r : involved)
            if (std::find(members.begin(), members.end(), r) == members.end())
                members.push_back(r);
    }
    std::sort(members.begin(), members.end());
    ASSERT_LE(members.size(), 6u);
    int best = check.WrongRatings();
    std::vector<int> order = members;
    do {
        RuleTable tried = rules;
        for (std::size_t m = 0; m < members.size(); ++m)
            tried.rules[static_cast<std::size_t>(members[m])] = rules.rules[static_cast<std::size_t>(order[m])];
        best = std::min(best, LongestPrefixCheck(tried, groups).WrongRatings());
    } while (std::next_permutation(order.begin(), order.end()));
    std::cout << "cycle of " << members.size() << " rules: " << check.WrongRatings() << " numbers rated wrong, fewest "
              << best << '\n';
    EXPECT_EQ(check.WrongRatings(), best);
}

}  // namespace
