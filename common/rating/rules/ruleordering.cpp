#include "ruleordering.h"

#include "rulematcher.h"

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

// Whether rule `ahead` must come before rule `behind`: `behind` would catch the numbers `ahead` is written
// for while `ahead` would not catch those of `behind`. When each would catch the other's numbers (an OR rule
// and one of its own groups' rules), neither place is wrong and the order the user has stays.
bool MustGoAhead(int ahead, int behind, const RuleTable& table, const PrefixGroupTable& groups)
{
    return RuleCoversRule(behind, table.rules[ahead], table, groups) &&
           !RuleCoversRule(ahead, table.rules[behind], table, groups);
}

}  // namespace

void SortRuleTable(RuleTable& table, const PrefixGroupTable& groups)
{
    const int count = table.Count();
    std::vector<std::vector<bool>> mustGoAhead(count, std::vector<bool>(count, false));
    for (int ahead = 0; ahead < count; ++ahead)
        for (int behind = 0; behind < count; ++behind)
            if (ahead != behind)
                mustGoAhead[ahead][behind] = MustGoAhead(ahead, behind, table, groups);

    // The order is filled from its end: the latest rule that no unplaced rule has to follow goes last.
    // A rule is thus moved only when it must go ahead of an earlier one, and then just ahead of it, so an
    // order that holds stays whole and an edit moves only the rules its prefix concerns.
    std::vector<bool> placed(count, false);
    std::vector<int> order(count);
    for (int slot = count - 1; slot >= 0; --slot) {
        int chosen = -1;
        for (int candidate = count - 1; candidate >= 0 && chosen < 0; --candidate) {
            if (placed[candidate])
                continue;
            bool free = true;
            for (int other = 0; other < count && free; ++other)
                free = placed[other] || !mustGoAhead[candidate][other];
            if (free)
                chosen = candidate;
        }
        // Rules that would each have to go ahead of the other keep their places among themselves.
        for (int candidate = count - 1; candidate >= 0 && chosen < 0; --candidate)
            if (!placed[candidate])
                chosen = candidate;
        placed[chosen] = true;
        order[slot] = chosen;
    }

    std::vector<RatingRule> sorted;
    sorted.reserve(count);
    for (const int index : order)
        sorted.push_back(std::move(table.rules[index]));
    table.rules = std::move(sorted);
}
