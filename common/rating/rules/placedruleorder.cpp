#include "placedruleorder.h"

#include "ruleordering.h"

#include <algorithm>

namespace {

// Whether both tables hold the same rules, whatever their order.
bool SameRules(const RuleTable& a, const RuleTable& b)
{
    if (a.Count() != b.Count())
        return false;
    std::vector<bool> used(b.rules.size(), false);
    for (const RatingRule& rule : a.rules) {
        std::size_t match = 0;
        while (match < b.rules.size() && (used[match] || !(b.rules[match] == rule)))
            ++match;
        if (match == b.rules.size())
            return false;
        used[match] = true;
    }
    return true;
}

}  // namespace

void PlacedRuleOrder::Resort(RuleTable& rules, const PrefixGroupTable& groups)
{
    if (!SameRules(m_placed, rules))
        m_placed = rules;
    RuleTable sorted = m_placed;
    SortRuleTable(sorted, groups);
    rules = std::move(sorted);
}
