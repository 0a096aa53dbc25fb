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
        for (int g = 0; g < m_groupCount; ++g)
            if ((named >> g) & 1)
                for (const PrefixEntry& entry : groups.groups[static_cast<std::size_t>(g)].entries)
                    m_prefixes.push_back({entry.number, GroupSet{1} << g, 0});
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
        for (std::size_t r = 0; tried >> r != 0; ++r) {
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

}  // namespace

void SortRuleTable(RuleTable& table, const PrefixGroupTable& groups)
{
    const int count = table.Count();
    if (count > RuleTable::kMaxRules)
        return;  // no table holds more; one that somehow does is left as it is
    // mustGoAhead[r]: the rules that r must precede. A number should be taken by the matching rule whose own
    // prefix it begins with is the longest; between rules equal in that, by the one ahead now. That rule
    // must precede every other rule that matches the number; nothing else orders two rules.
    std::vector<RuleSet> mustGoAhead(static_cast<std::size_t>(count), 0);
    NumberKinds(table, groups).ForEach([&](RuleSet matching, const std::vector<int>& specificity) {
        int taker = -1;
        for (int r = 0; r < count; ++r)
            if ((matching >> r) & 1 && (taker < 0 || specificity[static_cast<std::size_t>(r)] >
                                                         specificity[static_cast<std::size_t>(taker)]))
                taker = r;
        if (taker >= 0)
            mustGoAhead[static_cast<std::size_t>(taker)] |= matching & ~(RuleSet{1} << taker);
    });

    // The order is filled from its end: the latest rule that no unplaced rule has to follow goes last.
    // A rule is thus moved only when it must go ahead of an earlier one, and then just ahead of it, so an
    // order that holds stays whole and an edit moves only the rules its prefix concerns.
    RuleSet placed = 0;
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int slot = count - 1; slot >= 0; --slot) {
        int chosen = -1;
        for (int candidate = count - 1; candidate >= 0 && chosen < 0; --candidate)
            if (!((placed >> candidate) & 1) && (mustGoAhead[static_cast<std::size_t>(candidate)] & ~placed) == 0)
                chosen = candidate;
        // Rules that each take a number the other should not keep their places among themselves.
        for (int candidate = count - 1; candidate >= 0 && chosen < 0; --candidate)
            if (!((placed >> candidate) & 1))
                chosen = candidate;
        placed |= RuleSet{1} << chosen;
        order[static_cast<std::size_t>(slot)] = chosen;
    }

    std::vector<RatingRule> sorted;
    sorted.reserve(table.rules.size());
    for (const int index : order)
        sorted.push_back(std::move(table.rules[static_cast<std::size_t>(index)]));
    table.rules = std::move(sorted);
}
