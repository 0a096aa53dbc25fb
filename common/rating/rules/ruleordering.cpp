#include "ruleordering.h"

#include "rulematcher.h"

#include <QStringView>

#include <algorithm>
#include <vector>

bool RuleMatchesPrefixSample(int existing, const QString& prefix, const RuleTable& table,
                             const PrefixGroupTable& groups)
{
    QString sample = prefix;
    sample += kRuleSampleSuffix;
    return RuleMatchesNumber(sample, table.rules[existing], groups);
}

bool RuleMatchesGroupSample(int existing, const QString& groupText, const RuleTable& table,
                            const PrefixGroupTable& groups)
{
    const int group = GroupIndexOf(groupText);
    if (group < 0 || group >= groups.Count())
        return false;
    for (const PrefixEntry& entry : groups.groups[group].entries)
        if (RuleMatchesPrefixSample(existing, entry.number, table, groups))
            return true;
    return false;
}

bool RuleCoversRule(int existing, const RatingRule& rule, const RuleTable& table, const PrefixGroupTable& groups)
{
    int covering = 0;
    for (const RuleExpression& expression : rule.expressions) {
        bool covers = false;
        if (expression.kind == kBeginsWith)
            covers = RuleMatchesPrefixSample(existing, expression.text, table, groups);
        else if (expression.kind == kInGroup)
            covers = RuleMatchesGroupSample(existing, expression.text, table, groups);
        if (covers)
            ++covering;
    }
    switch (rule.combination) {
    case kAllExpressions:
        return covering == static_cast<int>(rule.expressions.size());
    case kAnyExpression:
        return covering > 0;
    default:
        return false;
    }
}

std::uint16_t InsertRuleOrdered(const RatingRule& rule, RuleTable& table, const PrefixGroupTable& groups)
{
    if (table.Count() >= RuleTable::kMaxRules)
        return kNoRule;
    int place = 0;
    while (place < table.Count() && !RuleCoversRule(place, rule, table, groups))
        ++place;
    table.rules.insert(table.rules.begin() + place, rule);
    return static_cast<std::uint16_t>(place);
}

namespace {

using RuleSet = std::uint64_t;  // one bit per rule; a table holds at most 64
static_assert(RuleTable::kMaxRules <= 64);
using GroupSet = std::uint64_t;  // one bit per group; a table holds at most 64
static_assert(PrefixGroupTable::kMaxGroups <= 64);

// A rule as the sort reads it: group indexes parsed once.
struct SortedExpression {
    std::uint8_t kind = 0;
    QStringView text;  // kinds 0 and 1
    int group = -1;    // kinds 2 and 3; -1: no group in use
};

// A prefix text that rules or named groups know of: the groups that hold it, the rules that begin with it.
struct KnownPrefix {
    QStringView text;
    GroupSet groups = 0;
    RuleSet beginningRules = 0;
};

// The numbers a table tells apart: every number behaves for every rule as the one for its longest known
// prefix does (or the one for none), so one number per known prefix stands for all. For each: which rules
// match it and, per rule, the length of its longest own prefix the number begins with (a kind-0 text or an
// entry of a kind-2 group; 0 for a rule matching by what the number does not begin with alone).
class NumberKinds {
public:
    NumberKinds(const RuleTable& table, const PrefixGroupTable& groups)
        : m_groupCount(std::min(groups.Count(), PrefixGroupTable::kMaxGroups))
    {
        m_rules.resize(table.rules.size());
        m_namingRules.assign(static_cast<std::size_t>(m_groupCount), 0);
        GroupSet named = 0;
        for (std::size_t r = 0; r < table.rules.size(); ++r) {
            const RatingRule& rule = table.rules[r];
            bool positiveOnly = rule.combination == kAnyExpression || rule.combination == kAllExpressions;
            for (const RuleExpression& expression : rule.expressions) {
                SortedExpression e{expression.kind, expression.text, -1};
                if (e.kind == kInGroup || e.kind == kNotInGroup) {
                    const int group = GroupIndexOf(expression.text);
                    e.group = group >= 0 && group < m_groupCount ? group : -1;
                    if (e.group >= 0) {
                        named |= GroupSet{1} << e.group;
                        m_namingRules[static_cast<std::size_t>(e.group)] |= RuleSet{1} << r;
                    }
                }
                if (e.kind == kBeginsWith || e.kind == kDoesNotBeginWith)
                    m_prefixes.push_back({e.text, 0, e.kind == kBeginsWith ? RuleSet{1} << r : 0});
                positiveOnly = positiveOnly && (e.kind == kBeginsWith || e.kind == kInGroup);
                m_rules[r].push_back(e);
            }
            // A rule that can hold for a number none of its prefixes begins is tried on every number.
            if (!positiveOnly || rule.expressions.empty())
                m_alwaysTried |= RuleSet{1} << r;
            if (rule.combination != kAnyExpression && rule.combination != kAllExpressions)
                m_alwaysTried &= ~(RuleSet{1} << r);  // holds for nothing
            m_combinations.push_back(rule.combination);
        }
        // The entries of groups no rule names are numbers too: they are rated as the one for their longest
        // known prefix, but each counts when an order is weighed by the numbers it rates wrong.
        for (int g = 0; g < m_groupCount; ++g)
            for (const PrefixEntry& entry : groups.groups[static_cast<std::size_t>(g)].entries)
                m_prefixes.push_back({entry.number, (named >> g) & 1 ? GroupSet{1} << g : 0, 0});
        // In text order a prefix comes before every text that goes on from it; equal texts are joined.
        std::sort(m_prefixes.begin(), m_prefixes.end(),
                  [](const KnownPrefix& a, const KnownPrefix& b) { return a.text < b.text; });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_prefixes.size(); ++i) {
            if (kept > 0 && m_prefixes[kept - 1].text == m_prefixes[i].text) {
                m_prefixes[kept - 1].groups |= m_prefixes[i].groups;
                m_prefixes[kept - 1].beginningRules |= m_prefixes[i].beginningRules;
            } else {
                m_prefixes[kept++] = m_prefixes[i];
            }
        }
        m_prefixes.resize(kept);
    }

    // Visits each kind of number with the rules that match it and their lengths.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        std::vector<int> longest(static_cast<std::size_t>(m_groupCount), -1);
        std::vector<int> specificity(m_rules.size(), 0);
        std::vector<std::size_t> chain;  // the known prefixes of the current one, shortest first
        if (m_prefixes.empty() || !m_prefixes.front().text.isEmpty())
            Describe(QStringView(), chain, longest, specificity, visit);
        for (std::size_t i = 0; i < m_prefixes.size(); ++i) {
            const QStringView text = m_prefixes[i].text;
            while (!chain.empty() && !NumberBeginsWith(text, m_prefixes[chain.back()].text))
                chain.pop_back();
            chain.push_back(i);
            Describe(text, chain, longest, specificity, visit);
        }
    }

private:
    template <typename Visit>
    void Describe(QStringView number, const std::vector<std::size_t>& chain, std::vector<int>& longest,
                  std::vector<int>& specificity, Visit& visit) const
    {
        // The longest entry of each group that the number begins with, from the longest prefix down.
        GroupSet seen = 0;
        RuleSet tried = m_alwaysTried;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const KnownPrefix& prefix = m_prefixes[*it];
            tried |= prefix.beginningRules;
            GroupSet fresh = prefix.groups & ~seen;
            seen |= fresh;
            for (int g = 0; fresh != 0; ++g, fresh >>= 1) {
                if (fresh & 1) {
                    longest[static_cast<std::size_t>(g)] = static_cast<int>(prefix.text.size());
                    tried |= m_namingRules[static_cast<std::size_t>(g)];
                }
            }
        }
        RuleSet matching = 0;
        // Bounded by the rule count: a shift by 64, with the 64th rule tried, is no shift at all.
        for (std::size_t r = 0; r < m_rules.size(); ++r) {
            if (((tried >> r) & 1) == 0)
                continue;
            int best = 0;
            if (Matches(r, number, seen, longest, best)) {
                matching |= RuleSet{1} << r;
                specificity[r] = best;
            }
        }
        visit(matching, specificity);
    }

    // As RuleMatchesNumber, with the group answers at hand; `best` is the longest own prefix that holds.
    bool Matches(std::size_t rule, QStringView number, GroupSet seen, const std::vector<int>& longest, int& best) const
    {
        int holding = 0;
        for (const SortedExpression& e : m_rules[rule]) {
            int length = -1;
            if (e.kind == kBeginsWith || e.kind == kDoesNotBeginWith)
                length = NumberBeginsWith(number, e.text) ? static_cast<int>(e.text.size()) : -1;
            else if ((e.kind == kInGroup || e.kind == kNotInGroup) && e.group >= 0 && ((seen >> e.group) & 1))
                length = longest[static_cast<std::size_t>(e.group)];
            const bool positive = e.kind == kBeginsWith || e.kind == kInGroup;
            const bool negative = e.kind == kDoesNotBeginWith || e.kind == kNotInGroup;
            if ((positive && length >= 0) || (negative && length < 0)) {
                ++holding;
                if (positive)
                    best = std::max(best, length);
            }
        }
        switch (m_combinations[rule]) {
        case kAllExpressions:
            return holding == static_cast<int>(m_rules[rule].size());
        case kAnyExpression:
            return holding > 0;
        default:
            return false;
        }
    }

    const int m_groupCount;
    std::vector<std::vector<SortedExpression>> m_rules;
    std::vector<std::uint8_t> m_combinations;
    std::vector<RuleSet> m_namingRules;  // per group, the rules whose expressions name it
    RuleSet m_alwaysTried = 0;
    std::vector<KnownPrefix> m_prefixes;  // in text order, each text once
};

// What orders the rules of a table: per rule, the rules it must precede. `hard`: it takes a number with a
// longer own prefix than theirs, `numbers[r][o]` kinds of number for each. `tie`: it takes a number they
// match with an own prefix as long, being ahead of them now; either would rate that number right, so this
// only keeps the order as it is.
// `kinds`: each kind of number that some matching rule would rate wrong, should it come first among them: the
// rule that takes it, the rules that match it, and those of them that rate it right (a longest own prefix,
// or the tariff of one that has it).
struct ContestedKind {
    int taker;
    RuleSet matching;
    RuleSet right;
};

struct RuleRelation {
    std::vector<RuleSet> hard;
    std::vector<RuleSet> tie;
    std::vector<std::vector<int>> numbers;
    std::vector<ContestedKind> kinds;
};

RuleRelation RelationOf(const RuleTable& table, const PrefixGroupTable& groups)
{
    const std::size_t count = table.rules.size();
    RuleRelation relation{std::vector<RuleSet>(count, 0), std::vector<RuleSet>(count, 0),
                          std::vector<std::vector<int>>(count, std::vector<int>(count, 0)), {}};
    NumberKinds(table, groups).ForEach([&](RuleSet matching, const std::vector<int>& specificity) {
        int longest = -1;
        int taker = -1;
        for (std::size_t r = 0; r < count; ++r)
            if ((matching >> r) & 1 && specificity[r] > longest) {
                longest = specificity[r];
                taker = static_cast<int>(r);
            }
        if (taker < 0)
            return;
        RuleSet equal = 0;
        for (std::size_t r = 0; r < count; ++r)
            if ((matching >> r) & 1 && specificity[r] == longest)
                equal |= RuleSet{1} << r;
        const auto t = static_cast<std::size_t>(taker);
        const RuleSet behind = matching & ~equal;
        relation.hard[t] |= behind;
        relation.tie[t] |= equal & ~(RuleSet{1} << taker);
        std::vector<std::int16_t> rightTariffs;
        for (std::size_t r = 0; r < count; ++r)
            if ((equal >> r) & 1)
                rightTariffs.push_back(table.rules[r].tariffSlot);
        RuleSet right = equal;
        for (std::size_t r = 0; r < count; ++r) {
            if (((behind >> r) & 1) == 0)
                continue;
            ++relation.numbers[t][r];
            if (std::find(rightTariffs.begin(), rightTariffs.end(), table.rules[r].tariffSlot) != rightTariffs.end())
                right |= RuleSet{1} << r;
        }
        if (right != matching)
            relation.kinds.push_back({taker, matching, right});
    });
    return relation;
}

// Per rule, the rules that `precede` leads it to, directly or through others.
std::vector<RuleSet> Reach(const std::vector<RuleSet>& precede)
{
    std::vector<RuleSet> reach = precede;
    for (std::size_t k = 0; k < reach.size(); ++k)
        for (RuleSet& from : reach)
            if ((from >> k) & 1)
                from |= reach[k];
    return reach;
}

// Per rule, the rules that through `precede` must each go ahead of the other with it (itself among them).
std::vector<RuleSet> Cycles(const std::vector<RuleSet>& precede)
{
    const std::vector<RuleSet> reach = Reach(precede);
    std::vector<RuleSet> cycle(precede.size(), 0);
    for (std::size_t r = 0; r < precede.size(); ++r) {
        cycle[r] = RuleSet{1} << r;
        for (std::size_t o = 0; o < precede.size(); ++o)
            if ((reach[r] >> o) & 1 && (reach[o] >> r) & 1)
                cycle[r] |= RuleSet{1} << o;
    }
    return cycle;
}

// Cycles up to this many rules are ordered exactly (every subset is tried); larger ones, which no real table
// has, greedily.
constexpr std::size_t kExactCycleRules = 12;

// A kind of number whose rating depends on the order of a cycle's rules, over the cycle's members (bit i:
// member i): the members that match it and those that rate it right. The first matching member rates it.
struct MemberKind {
    std::uint32_t matching;
    std::uint32_t wrong;
};

// An order for the rules of one cycle that rates the fewest kinds of number wrong (each kind once, with the
// tariff it gets: a rule with the tariff of the rightful one rates it right); between orders equal in that,
// the one nearest the present order. A kind taken by a rule outside the cycle does not depend on it: that
// rule keeps its relations and goes ahead of every rule the kind matches.
std::vector<std::size_t> CycleOrder(RuleSet cycle, const RuleRelation& relation)
{
    const std::vector<std::vector<int>>& numbers = relation.numbers;
    std::vector<std::size_t> members;
    for (std::size_t r = 0; r < numbers.size(); ++r)
        if ((cycle >> r) & 1)
            members.push_back(r);
    const std::size_t n = members.size();
    std::vector<std::size_t> order;
    if (n <= kExactCycleRules) {
        std::vector<MemberKind> kinds;
        for (const ContestedKind& kind : relation.kinds) {
            if (((cycle >> kind.taker) & 1) == 0)
                continue;
            MemberKind member{0, 0};
            for (std::size_t i = 0; i < n; ++i) {
                if ((kind.matching >> members[i]) & 1)
                    member.matching |= std::uint32_t{1} << i;
                if ((kind.matching >> members[i]) & 1 && ((kind.right >> members[i]) & 1) == 0)
                    member.wrong |= std::uint32_t{1} << i;
            }
            if (member.wrong != 0)
                kinds.push_back(member);
        }
        // lost[set]: the fewest kinds rated wrong by an order that puts `set` first; last[set]: its last rule.
        // Rule i placed after `set` rates the kinds it matches that no rule of `set` matches.
        const std::uint32_t all = (std::uint32_t{1} << n) - 1;
        std::vector<int> lost(std::size_t{all} + 1, -1);
        std::vector<std::size_t> last(std::size_t{all} + 1, 0);
        lost[0] = 0;
        for (std::uint32_t set = 0; set <= all; ++set) {
            if (lost[set] < 0)
                continue;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t bit = std::uint32_t{1} << i;
                if (set & bit)
                    continue;
                int total = lost[set];
                for (const MemberKind& kind : kinds)
                    if ((kind.wrong & bit) && (kind.matching & set) == 0)
                        ++total;
                const std::uint32_t next = set | bit;
                if (lost[next] < 0 || total < lost[next]) {
                    lost[next] = total;
                    last[next] = i;
                }
            }
        }
        for (std::uint32_t set = all; set != 0; set &= ~(std::uint32_t{1} << last[set]))
            order.push_back(members[last[set]]);
        std::reverse(order.begin(), order.end());
        return order;
    }
    // Greedily, which weighs relations rather than kinds of number (a kind that several rules should not
    // take counts once for each): the rule that must go ahead of the others for the most numbers, less those
    // it must follow them for, first; between equals, the one ahead now.
    std::vector<bool> placed(n, false);
    for (std::size_t step = 0; step < n; ++step) {
        std::size_t best = n;
        long bestBalance = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (placed[i])
                continue;
            long balance = 0;
            for (std::size_t j = 0; j < n; ++j)
                if (j != i && !placed[j])
                    balance += numbers[members[i]][members[j]] - numbers[members[j]][members[i]];
            if (best == n || balance > bestBalance) {
                best = i;
                bestBalance = balance;
            }
        }
        placed[best] = true;
        order.push_back(members[best]);
    }
    return order;
}

// The rules that each must precede, with no cycle left. A cycle first loses the ties inside it (they only
// keep the present order). Where rules still must each take a number from the other, no order rates all of
// their numbers right: they are ordered to rate the fewest kinds of number wrong, and every relation with
// the rules outside stays, so those keep their places and their numbers.
std::vector<RuleSet> AcyclicRelation(const RuleTable& table, const PrefixGroupTable& groups)
{
    const RuleRelation relation = RelationOf(table, groups);
    const std::size_t count = relation.hard.size();
    std::vector<RuleSet> precede(count);
    for (std::size_t r = 0; r < count; ++r)
        precede[r] = relation.hard[r] | relation.tie[r];
    std::vector<RuleSet> cycle = Cycles(precede);
    for (std::size_t r = 0; r < count; ++r)
        precede[r] &= ~(cycle[r] & relation.tie[r] & ~relation.hard[r]);

    cycle = Cycles(precede);
    RuleSet settled = 0;
    for (std::size_t r = 0; r < count; ++r) {
        if ((settled >> r) & 1 || cycle[r] == (RuleSet{1} << r))
            continue;
        settled |= cycle[r];
        const std::vector<std::size_t> order = CycleOrder(cycle[r], relation);
        // Within the cycle the order is kept whole: which of two rules a number meets first decides its
        // tariff also where neither is the one that should take it. No rule outside lies between two of the
        // cycle's rules in the relation (it would be in the cycle), so this makes no new cycle.
        for (std::size_t later = 0; later < order.size(); ++later)
            for (std::size_t earlier = 0; earlier < later; ++earlier) {
                precede[order[later]] &= ~(RuleSet{1} << order[earlier]);
                precede[order[earlier]] |= RuleSet{1} << order[later];
            }
    }
    return precede;
}

}  // namespace

std::vector<int> RuleOrder(const RuleTable& table, const PrefixGroupTable& groups)
{
    const int count = table.Count();
    std::vector<int> order(static_cast<std::size_t>(std::max(count, 0)));
    for (int r = 0; r < count; ++r)
        order[static_cast<std::size_t>(r)] = r;
    if (count > RuleTable::kMaxRules)
        return order;  // no table holds more; one that somehow does is left as it is
    const std::vector<RuleSet> mustGoAhead = AcyclicRelation(table, groups);

    // The order is filled from its end: the latest rule that no unplaced rule has to follow goes last.
    // A rule is thus moved only when it must go ahead of an earlier one, and then just ahead of it, so an
    // order that holds stays whole and an edit moves only the rules its prefix concerns.
    RuleSet placed = 0;
    for (int slot = count - 1; slot >= 0; --slot) {
        int chosen = count - 1;
        while (chosen >= 0 && ((placed >> chosen) & 1 || (mustGoAhead[static_cast<std::size_t>(chosen)] & ~placed) != 0))
            --chosen;
        // The relation has no cycle left, so some rule is free; should none be, the latest unplaced goes.
        if (chosen < 0)
            for (chosen = count - 1; (placed >> chosen) & 1; --chosen) {
            }
        placed |= RuleSet{1} << chosen;
        order[static_cast<std::size_t>(slot)] = chosen;
    }
    return order;
}

void SortRuleTable(RuleTable& table, const PrefixGroupTable& groups)
{
    const std::vector<int> order = RuleOrder(table, groups);
    std::vector<RatingRule> sorted;
    sorted.reserve(table.rules.size());
    for (const int index : order)
        sorted.push_back(std::move(table.rules[static_cast<std::size_t>(index)]));
    table.rules = std::move(sorted);
}

int FirstRuleToPrecede(const RatingRule& rule, const RuleTable& table, const PrefixGroupTable& groups)
{
    if (table.Count() >= RuleTable::kMaxRules)
        return table.Count();
    // Ahead of every rule, the rule wins the numbers it ties on as well.
    RuleTable probe;
    probe.rules.reserve(table.rules.size() + 1);
    probe.rules.push_back(rule);
    probe.rules.insert(probe.rules.end(), table.rules.begin(), table.rules.end());
    const RuleRelation relation = RelationOf(probe, groups);
    const RuleSet ahead = (relation.hard[0] | relation.tie[0]) >> 1;
    for (int r = 0; r < table.Count(); ++r)
        if ((ahead >> r) & 1)
            return r;
    return table.Count();
}

std::uint16_t PlaceNewRule(const RatingRule& rule, RuleTable& table, const PrefixGroupTable& groups)
{
    if (table.Count() >= RuleTable::kMaxRules)
        return kNoRule;
    const int place = FirstRuleToPrecede(rule, table, groups);
    table.rules.insert(table.rules.begin() + place, rule);
    const std::vector<int> order = RuleOrder(table, groups);
    std::vector<RatingRule> sorted;
    sorted.reserve(table.rules.size());
    int index = place;
    for (std::size_t slot = 0; slot < order.size(); ++slot) {
        if (order[slot] == place)
            index = static_cast<int>(slot);
        sorted.push_back(std::move(table.rules[static_cast<std::size_t>(order[slot])]));
    }
    table.rules = std::move(sorted);
    return static_cast<std::uint16_t>(index);
}
