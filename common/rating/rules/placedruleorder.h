#pragma once

#include "prefixgrouptable.h"
#include "ruletable.h"

// The rules in the order they were placed in, before prefix edits moved any. Each prefix edit puts that
// order in order again for the prefixes as they now are, rather than the table an earlier edit moved: so a
// prefix taken out again gives the first order back. A table whose rules changed meanwhile (added, edited,
// deleted, another tariff) is the order placed from then on.
class PlacedRuleOrder {
public:
    // Puts `rules` in order for `groups`, starting from the order as placed.
    void Resort(RuleTable& rules, const PrefixGroupTable& groups);

private:
    RuleTable m_placed;
};
