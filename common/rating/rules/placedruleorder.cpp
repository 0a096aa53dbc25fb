/*
 * Keeps rule edits reversible by remembering the table as placed (m_placed) and m_shown, which
 * maps each shown slot to its placed index. Every public edit first calls Follow so that m_placed
 * matches the caller's table. It then applies the change to m_placed, and Place sorts m_placed
 * with RuleOrder and rewrites the caller's table. Deleted rules wait in m_removed, so Add can
 * return a re-entered rule to its old placed index.
 */
#include "placedruleorder.h"

#include "ruleordering.h"

#include <algorithm>

void PlacedRuleOrder::Follow(const RuleTable& rules)
{
    // The caller's table counts as ours only if each slot holds the placed rule that m_shown maps
    // it to. Any other table becomes the new placed order, mapped one to one, and the remembered
    // deletions are forgotten.
    bool same = m_shown.size() == rules.rules.size() && m_placed.rules.size() == rules.rules.size();
    for (std::size_t i = 0; same && i < rules.rules.size(); ++i)
        same = rules.rules[i] == m_placed.rules[static_cast<std::size_t>(m_shown[i])];
    if (same)
        return;
    m_placed = rules;
    m_shown.resize(rules.rules.size());
    for (std::size_t i = 0; i < m_shown.size(); ++i)
        m_shown[i] = static_cast<int>(i);
    m_removed.clear();
}

int PlacedRuleOrder::Place(RuleTable& rules, const PrefixGroupTable& groups, int placedIndex)
{
    m_shown = RuleOrder(m_placed, groups);
    rules.rules.clear();
    rules.rules.reserve(m_placed.rules.size());
    int at = -1;
    for (std::size_t slot = 0; slot < m_shown.size(); ++slot) {
        if (m_shown[slot] == placedIndex)
            at = static_cast<int>(slot);
        rules.rules.push_back(m_placed.rules[static_cast<std::size_t>(m_shown[slot])]);
    }
    return at;
}

void PlacedRuleOrder::Resort(RuleTable& rules, const PrefixGroupTable& groups)
{
    Follow(rules);
    Place(rules, groups, -1);
}

std::uint16_t PlacedRuleOrder::Replace(RuleTable& rules, int index, const RatingRule& rule,
                                       const PrefixGroupTable& groups)
{
    if (index < 0 || index >= rules.Count())
        return kNoRule;
    if (rules.rules[static_cast<std::size_t>(index)] == rule)
        return static_cast<std::uint16_t>(index);
    Follow(rules);
    // m_shown turns the shown index into the placed one, so the changed rule is stored where the
    // old one was placed, not where later edits moved it.
    const int placed = m_shown[static_cast<std::size_t>(index)];
    m_placed.rules[static_cast<std::size_t>(placed)] = rule;
    return static_cast<std::uint16_t>(Place(rules, groups, placed));
}

std::uint16_t PlacedRuleOrder::Add(RuleTable& rules, const RatingRule& rule, const PrefixGroupTable& groups)
{
    if (rules.Count() >= RuleTable::kMaxRules)
        return kNoRule;
    Follow(rules);
    int place = -1;
    for (std::size_t i = m_removed.size(); i-- > 0;) {
        if (m_removed[i].second == rule) {
            // The search runs from the latest deletion backwards; the remembered place is clamped
            // because later deletions may have shortened m_placed.
            place = std::min(m_removed[i].first, m_placed.Count());
            m_removed.erase(m_removed.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (place < 0)
        place = FirstRuleToPrecede(rule, m_placed, groups);
    m_placed.rules.insert(m_placed.rules.begin() + place, rule);
    return static_cast<std::uint16_t>(Place(rules, groups, place));
}

void PlacedRuleOrder::Remove(RuleTable& rules, int index, const PrefixGroupTable& groups)
{
    if (index < 0 || index >= rules.Count())
        return;
    Follow(rules);
    const int placed = m_shown[static_cast<std::size_t>(index)];
    m_removed.emplace_back(placed, m_placed.rules[static_cast<std::size_t>(placed)]);
    m_placed.rules.erase(m_placed.rules.begin() + placed);
    Place(rules, groups, -1);
}
