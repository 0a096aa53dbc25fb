#pragma once

#include "prefixgrouptable.h"
#include "ruletable.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// Samples are a rule's prefix followed by this text: a number that the new rule is written for.
constexpr QStringView kRuleSampleSuffix = u"TESTREGOLA";

// Puts the rule ahead of the first existing rule that would catch the numbers it is written for (or at
// the end) and returns its index; kNoRule, with the table unchanged, when the table is full.
std::uint16_t InsertRuleOrdered(const RatingRule& rule, RuleTable& table, const PrefixGroupTable& groups);

// The order after a group's prefixes changed. A number should be taken by the matching rule with the
// longest own prefix the number begins with (a kind-0 text or an entry of a kind-2 group), between rules equal
// in that by the one ahead now; so that rule must precede every other rule the number matches. A rule moves
// only when such a relation puts it ahead of an earlier rule, and then just ahead of it: a table already in
// order stays as it is, and rules that nothing relates keep their order. Where rules must each go ahead of
// the other (each has a longer prefix for some number of the other), those keep their present order among
// themselves, and every relation outside them still holds.
void SortRuleTable(RuleTable& table, const PrefixGroupTable& groups);

// The order SortRuleTable gives, as the present index of the rule for each place.
std::vector<int> RuleOrder(const RuleTable& table, const PrefixGroupTable& groups);

// The index of the first rule that `rule`, new to the table, must go ahead of to take the numbers it
// should: those it has the longest own prefix for, including the ones another rule has as long a prefix
// for. The rule count when there is none.
int FirstRuleToPrecede(const RatingRule& rule, const RuleTable& table, const PrefixGroupTable& groups);

// A rule added to the table, or entered again, by what the prefixes cover: put ahead of the first rule it
// must precede, then the table put in order as SortRuleTable does. Returns its index; kNoRule, with the
// table unchanged, when the table is full.
std::uint16_t PlaceNewRule(const RatingRule& rule, RuleTable& table, const PrefixGroupTable& groups);

// Whether existing rule `existing` would match the samples of `rule`: per expression of the new rule, a
// kind-0 one gives its prefix sample, a kind-2 one its group's samples, any other kind false; the results
// are joined by the new rule's own combination.
bool RuleCoversRule(int existing, const RatingRule& rule, const RuleTable& table, const PrefixGroupTable& groups);

// Whether existing rule `existing` matches `prefix` followed by the sample suffix.
bool RuleMatchesPrefixSample(int existing, const QString& prefix, const RuleTable& table,
                             const PrefixGroupTable& groups);

// Whether existing rule `existing` matches the sample of one prefix of the group `groupText` names
// (false when that group has no prefix).
bool RuleMatchesGroupSample(int existing, const QString& groupText, const RuleTable& table,
                            const PrefixGroupTable& groups);
