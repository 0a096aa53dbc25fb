#pragma once

#include "prefixgrouptable.h"
#include "ruletable.h"

#include <cstdint>
#include <utility>
#include <vector>

// The rules in the order they were placed in, before prefix edits moved any. Each edit puts that order in
// order again for the rules and prefixes as they now are, rather than the table an earlier edit moved: so
// an edit undone (a prefix taken out again, a rule changed back, a deleted rule entered again) gives the
// first order back. A table changed otherwise meanwhile (loaded, merged) is the order placed from then on.
class PlacedRuleOrder {
public:
    // Puts `rules` in order for `groups`, starting from the order as placed.
    void Resort(RuleTable& rules, const PrefixGroupTable& groups);
    // Rule `index` of `rules` as its editor gave it back: an unchanged rule stays where it is, a changed one
    // takes the old one's place as placed and the rules are put in order. Returns its index.
    std::uint16_t Replace(RuleTable& rules, int index, const RatingRule& rule, const PrefixGroupTable& groups);
    // A new rule, placed ahead of the first rule it must precede; a rule deleted earlier and entered again
    // gets its place back. Returns its index; kNoRule, with nothing changed, when the table is full.
    std::uint16_t Add(RuleTable& rules, const RatingRule& rule, const PrefixGroupTable& groups);
    // Deletes rule `index`; the others are put in order without it.
    void Remove(RuleTable& rules, int index, const PrefixGroupTable& groups);

private:
    // Starts from `rules` as placed unless they are the placed rules in the order last given.
    void Follow(const RuleTable& rules);
    // Gives `rules` the placed rules in order; returns where placed rule `placedIndex` went.
    int Place(RuleTable& rules, const PrefixGroupTable& groups, int placedIndex);

    RuleTable m_placed;
    std::vector<int> m_shown;  // per place of the table last given, the index of its rule in m_placed
    std::vector<std::pair<int, RatingRule>> m_removed;  // deleted rules and their places, latest last
};
