#include "ratingconfigurationmerge.h"

#include "ruleordering.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace {

using Item = RatingConflict::Item;

// A block compared by its stored bytes: what the file would hold.
template <typename Block>
QByteArray Bytes(const Block& block)
{
    QByteArray bytes(Block::kSize, '\0');
    block.Encode(bytes, 0);
    return bytes;
}

bool Choose(const RatingConflictChooser& choose, Item item, const QString& name)
{
    return choose && choose({item, name}) == RatingMergeChoice::Mine;
}

// One value changed by either side: the side that changed it; both, each its own way: `choose`.
template <typename Value>
void MergeValue(const Value& base, const Value& mine, const Value& theirs, Value& result, const RatingConflictChooser& choose,
                Item item, const QString& name)
{
    if (mine == base || mine == theirs)
        return;  // `result` holds theirs
    if (theirs == base || Choose(choose, item, name))
        result = mine;
}

template <typename Value>
bool Contains(const std::vector<Value>& values, const Value& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Entries of a group that both sides changed: theirs, less what this workstation deleted, plus what it added.
void MergeEntries(const PrefixGroup& base, const PrefixGroup& mine, PrefixGroup& result)
{
    std::vector<PrefixEntry>& entries = result.entries;
    for (const PrefixEntry& entry : base.entries)
        if (!Contains(mine.entries, entry))
            entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
    for (const PrefixEntry& entry : mine.entries)
        if (!Contains(base.entries, entry) && !Contains(entries, entry) && result.Count() < PrefixGroup::kMaxEntries)
            entries.push_back(entry);
}

void MergeGroups(const PrefixGroupTable& base, const PrefixGroupTable& mine, PrefixGroupTable& result,
                 const RatingConflictChooser& choose)
{
    for (std::size_t g = 0; g < base.groups.size(); ++g) {
        const PrefixGroup& was = base.groups[g];
        const PrefixGroup& now = mine.groups[g];
        PrefixGroup& merged = result.groups[g];
        if (now == was || now == merged)
            continue;
        if (merged == was) {
            merged = now;
            continue;
        }
        MergeValue(was.name, now.name, QString(merged.name), merged.name, choose, Item::PrefixGroup, now.name);
        MergeEntries(was, now, merged);
    }
}

void MergeTariffs(const RatingConfiguration& base, const RatingConfiguration& mine, RatingConfiguration& result,
                  const RatingConflictChooser& choose)
{
    for (std::size_t t = 0; t < base.tariffs.tariffs.size(); ++t) {
        const auto was = std::make_pair(base.tariffs.tariffs[t], base.variations.values[t]);
        const auto now = std::make_pair(mine.tariffs.tariffs[t], mine.variations.values[t]);
        auto merged = std::make_pair(result.tariffs.tariffs[t], result.variations.values[t]);
        MergeValue(was, now, std::make_pair(result.tariffs.tariffs[t], result.variations.values[t]), merged, choose,
                   Item::Tariff, now.first.name);
        result.tariffs.tariffs[t] = merged.first;
        result.variations.values[t] = merged.second;
    }
}

// The rule named `name` among `rules`, not yet taken; -1 when none.
int FindByName(const std::vector<RatingRule>& rules, const QString& name, const std::vector<bool>& taken)
{
    for (std::size_t r = 0; r < rules.size(); ++r)
        if (!taken[r] && rules[r].name == name)
            return static_cast<int>(r);
    return -1;
}

void RemoveOne(std::vector<RatingRule>& rules, const RatingRule& rule)
{
    const auto it = std::find(rules.begin(), rules.end(), rule);
    if (it != rules.end())
        rules.erase(it);
}

// Rules that both sides changed: theirs, less the rules this workstation deleted (or changed: a changed rule
// is the old one deleted and the new one added), plus those it added, each put in order. A rule that both
// changed or that one changed and the other deleted is a conflict, told by its name.
void MergeRules(const RuleTable& base, const RuleTable& mine, const RuleTable& theirs, RatingConfiguration& result,
                const RatingConflictChooser& choose)
{
    std::vector<RatingRule> added;  // mine, not in base
    for (const RatingRule& rule : mine.rules)
        if (!Contains(base.rules, rule))
            added.push_back(rule);
    std::vector<RatingRule> theirsAdded;
    for (const RatingRule& rule : theirs.rules)
        if (!Contains(base.rules, rule))
            theirsAdded.push_back(rule);
    std::vector<bool> addedTaken(added.size(), false);
    std::vector<bool> theirsTaken(theirsAdded.size(), false);

    std::vector<RatingRule>& rules = result.rules.rules;
    for (const RatingRule& rule : base.rules) {
        if (Contains(mine.rules, rule))
            continue;
        if (Contains(rules, rule)) {
            RemoveOne(rules, rule);  // deleted or changed here alone
            continue;
        }
        // Gone on both sides: the same when both put the same rule (or none) in its place.
        const int minePut = FindByName(added, rule.name, addedTaken);
        const int theirsPut = FindByName(theirsAdded, rule.name, theirsTaken);
        if (minePut >= 0)
            addedTaken[static_cast<std::size_t>(minePut)] = true;
        if (theirsPut >= 0)
            theirsTaken[static_cast<std::size_t>(theirsPut)] = true;
        const RatingRule* mineVersion = minePut >= 0 ? &added[static_cast<std::size_t>(minePut)] : nullptr;
        const RatingRule* theirsVersion = theirsPut >= 0 ? &theirsAdded[static_cast<std::size_t>(theirsPut)] : nullptr;
        const bool same = mineVersion && theirsVersion ? *mineVersion == *theirsVersion : mineVersion == theirsVersion;
        if (same || !Choose(choose, Item::Rule, mineVersion ? mineVersion->name : rule.name))
            continue;  // theirs stands
        if (theirsVersion)
            RemoveOne(rules, *theirsVersion);
        if (mineVersion)
            PlaceNewRule(*mineVersion, result.rules, result.prefixGroups);
    }
    for (std::size_t r = 0; r < added.size(); ++r)
        if (!addedTaken[r] && !Contains(rules, added[r]))
            PlaceNewRule(added[r], result.rules, result.prefixGroups);
}

bool SameShape(const RatingConfiguration& a, const RatingConfiguration& b)
{
    return a.prefixGroups.Count() == b.prefixGroups.Count() && a.tariffs.Count() == b.tariffs.Count();
}

bool SameTables(const RatingConfiguration& a, const RatingConfiguration& b)
{
    return a.prefixGroups == b.prefixGroups && a.tariffs == b.tariffs && a.variations == b.variations &&
           a.rules == b.rules;
}

void TakeTables(const RatingConfiguration& from, RatingConfiguration& to)
{
    to.prefixGroups = from.prefixGroups;
    to.tariffs = from.tariffs;
    to.variations = from.variations;
    to.rules = from.rules;
}

}  // namespace

RatingConfiguration MergeRatingConfiguration(const RatingConfiguration& base, const RatingConfiguration& mine,
                                             const RatingConfiguration& theirs, const RatingConflictChooser& choose)
{
    RatingConfiguration result = theirs;
    result.restoreDefaults = mine.restoreDefaults;
    if (Bytes(mine.viewState) != Bytes(base.viewState))
        result.viewState = mine.viewState;
    if (const QByteArray was = Bytes(base.printSettings), now = Bytes(mine.printSettings), merged = Bytes(theirs.printSettings);
        now != was && now != merged && (merged == was || Choose(choose, Item::PrintSettings, QString())))
        result.printSettings = mine.printSettings;

    // Rules name groups and tariffs by their places: those are merged item by item only while no side added
    // or deleted a group or a tariff, which moves them.
    if (SameTables(mine, base) || SameTables(mine, theirs))
        return result;
    if (SameTables(theirs, base)) {
        TakeTables(mine, result);
        return result;
    }
    if (!SameShape(base, mine) || !SameShape(base, theirs)) {
        if (Choose(choose, Item::Tables, QString()))
            TakeTables(mine, result);
        return result;
    }
    MergeGroups(base.prefixGroups, mine.prefixGroups, result.prefixGroups, choose);
    MergeTariffs(base, mine, result, choose);
    if (mine.rules == base.rules) {
        // theirs stand
    } else if (theirs.rules == base.rules) {
        result.rules = mine.rules;
    } else {
        MergeRules(base.rules, mine.rules, theirs.rules, result, choose);
    }
    // The merged prefixes may call for another order.
    SortRuleTable(result.rules, result.prefixGroups);
    return result;
}
