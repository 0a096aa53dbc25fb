#include "ratingconfigurationmerge.h"

#include "mergedratingcheck.h"
#include "ruleordering.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Item = RatingConflict::Item;

// Prefixes that name the numbers of one question; more are told by "...".
constexpr std::size_t kNamedPrefixes = 3;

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
// When the additions of both do not fit, `choose` decides whose go in; the rest are left out.
void MergeEntries(const PrefixGroup& base, const PrefixGroup& mine, PrefixGroup& result, const RatingConflictChooser& choose)
{
    std::vector<PrefixEntry>& entries = result.entries;
    for (const PrefixEntry& entry : base.entries)
        if (!Contains(mine.entries, entry))
            entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
    std::vector<PrefixEntry> added;
    for (const PrefixEntry& entry : mine.entries)
        if (!Contains(base.entries, entry) && !Contains(entries, entry))
            added.push_back(entry);
    const std::size_t room = PrefixGroup::kMaxEntries;
    if (entries.size() + added.size() > room && Choose(choose, Item::PrefixesFull, mine.name)) {
        // The other side's additions make room, the latest first.
        for (std::size_t e = entries.size(); e-- > 0 && entries.size() + added.size() > room;)
            if (!Contains(base.entries, entries[e]))
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(e));
    }
    for (const PrefixEntry& entry : added)
        if (entries.size() < room)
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
        MergeEntries(was, now, merged, choose);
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

// Where `rule` is among `rules`: the same rule, or else one of its name; -1 when neither is there.
int PlaceOf(const std::vector<RatingRule>& rules, const RatingRule& rule)
{
    const auto same = std::find(rules.begin(), rules.end(), rule);
    if (same != rules.end())
        return static_cast<int>(same - rules.begin());
    const auto named = std::find_if(rules.begin(), rules.end(), [&](const RatingRule& r) { return r.name == rule.name; });
    return named != rules.end() ? static_cast<int>(named - rules.begin()) : -1;
}

void RemoveOne(std::vector<RatingRule>& rules, const RatingRule& rule)
{
    const auto it = std::find(rules.begin(), rules.end(), rule);
    if (it != rules.end())
        rules.erase(it);
}

bool SameNumbers(const RatingRule& a, const RatingRule& b)
{
    return a.expressions == b.expressions && a.combination == b.combination;
}

// Which rules of `theirs` kept their order from `base`: the longest run of rules, in order, that both hold
// unchanged. The others were changed, added or moved by that side's edits.
std::vector<bool> KeptInOrder(const std::vector<RatingRule>& base, const std::vector<RatingRule>& theirs)
{
    const std::size_t b = base.size();
    const std::size_t t = theirs.size();
    std::vector<std::vector<int>> longest(b + 1, std::vector<int>(t + 1, 0));
    for (std::size_t i = b; i-- > 0;)
        for (std::size_t j = t; j-- > 0;)
            longest[i][j] = base[i] == theirs[j] ? longest[i + 1][j + 1] + 1 : std::max(longest[i + 1][j], longest[i][j + 1]);
    std::vector<bool> kept(t, false);
    for (std::size_t i = 0, j = 0; i < b && j < t;) {
        if (base[i] == theirs[j]) {
            kept[j] = true;
            ++i;
            ++j;
        } else if (longest[i + 1][j] >= longest[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return kept;
}

// The other workstation's rule `rule` (at `theirsPlace` among its rules) put among `rules` where it placed it:
// just after the nearest rule ahead of it there that kept its order from the base (`anchored`; a rule that
// the same edit moved is no landmark) and that `rules` hold too, or first. `was`: the version of the rule
// that `rules` hold (as it was, or as this workstation changed it), which it replaces; where the two take the
// same numbers (the tariff changed), it keeps that place, which this workstation's order gave it.
void PutAsPlaced(std::vector<RatingRule>& rules, const RatingRule& rule, const std::vector<RatingRule>& theirs,
                 const std::vector<bool>& anchored, int theirsPlace, const RatingRule* was)
{
    if (was) {
        const auto it = std::find(rules.begin(), rules.end(), *was);
        if (it != rules.end() && SameNumbers(*was, rule)) {
            *it = rule;
            return;
        }
        if (it != rules.end())
            rules.erase(it);
    }
    int place = 0;
    for (int before = theirsPlace - 1; before >= 0; --before) {
        if (!anchored[static_cast<std::size_t>(before)])
            continue;
        const int found = PlaceOf(rules, theirs[static_cast<std::size_t>(before)]);
        if (found >= 0) {
            place = found + 1;
            break;
        }
    }
    rules.insert(rules.begin() + place, rule);
}

// Rules that both sides changed: this workstation's table as its window ordered it (it stores last), with the
// other workstation's own edits put in: a rule it deleted goes, a rule it changed or added stands where it
// placed it. A rule changed or deleted on one side keeps nothing of the other's order: no rule is taken out
// and placed again by the prefixes, so every number is rated as the windows showed. A rule that both changed
// or that one changed and the other deleted is a conflict, told by its name.
void MergeRules(const RuleTable& base, const RuleTable& mine, const RuleTable& theirs, RatingConfiguration& result,
                const RatingConflictChooser& choose)
{
    std::vector<RatingRule> added;  // mine, not in base
    for (const RatingRule& rule : mine.rules)
        if (!Contains(base.rules, rule))
            added.push_back(rule);
    std::vector<RatingRule> theirsAdded;
    std::vector<int> theirsAddedPlace;
    for (std::size_t r = 0; r < theirs.rules.size(); ++r)
        if (!Contains(base.rules, theirs.rules[r])) {
            theirsAdded.push_back(theirs.rules[r]);
            theirsAddedPlace.push_back(static_cast<int>(r));
        }
    std::vector<bool> addedTaken(added.size(), false);
    std::vector<bool> theirsTaken(theirsAdded.size(), false);
    const std::vector<bool> anchored = KeptInOrder(base.rules, theirs.rules);

    std::vector<RatingRule> rules = mine.rules;
    for (const RatingRule& rule : base.rules) {
        if (Contains(theirs.rules, rule))
            continue;  // what this workstation did to it stands
        const int theirsPut = FindByName(theirsAdded, rule.name, theirsTaken);
        if (theirsPut >= 0)
            theirsTaken[static_cast<std::size_t>(theirsPut)] = true;
        const RatingRule* theirsVersion = theirsPut >= 0 ? &theirsAdded[static_cast<std::size_t>(theirsPut)] : nullptr;
        const int theirsPlace = theirsPut >= 0 ? theirsAddedPlace[static_cast<std::size_t>(theirsPut)] : -1;
        if (Contains(mine.rules, rule)) {
            // Deleted or changed there alone.
            if (theirsVersion)
                PutAsPlaced(rules, *theirsVersion, theirs.rules, anchored, theirsPlace, &rule);
            else
                RemoveOne(rules, rule);
            continue;
        }
        // Gone on both sides: the same when both put the same rule (or none) in its place.
        const int minePut = FindByName(added, rule.name, addedTaken);
        if (minePut >= 0)
            addedTaken[static_cast<std::size_t>(minePut)] = true;
        const RatingRule* mineVersion = minePut >= 0 ? &added[static_cast<std::size_t>(minePut)] : nullptr;
        const bool same = mineVersion && theirsVersion ? *mineVersion == *theirsVersion : mineVersion == theirsVersion;
        if (same || Choose(choose, Item::Rule, mineVersion ? mineVersion->name : rule.name))
            continue;  // this workstation's stands
        if (theirsVersion)
            PutAsPlaced(rules, *theirsVersion, theirs.rules, anchored, theirsPlace, mineVersion);
        else if (mineVersion)
            RemoveOne(rules, *mineVersion);
    }
    std::vector<RatingRule> theirsNew;
    for (std::size_t r = 0; r < theirsAdded.size(); ++r)
        if (!theirsTaken[r] && !Contains(rules, theirsAdded[r])) {
            PutAsPlaced(rules, theirsAdded[r], theirs.rules, anchored, theirsAddedPlace[r], nullptr);
            theirsNew.push_back(theirsAdded[r]);
        }
    std::vector<RatingRule> mineNew;
    for (std::size_t r = 0; r < added.size(); ++r)
        if (!addedTaken[r] && !Contains(theirs.rules, added[r]))
            mineNew.push_back(added[r]);
    // The new rules of both that do not fit: one side's make room for the other's, the latest first.
    const auto tooMany = [&rules] { return rules.size() > static_cast<std::size_t>(RuleTable::kMaxRules); };
    if (tooMany()) {
        const bool mineGoIn = Choose(choose, Item::RulesFull, QString());
        for (std::vector<RatingRule>* leftOut : {mineGoIn ? &theirsNew : &mineNew, mineGoIn ? &mineNew : &theirsNew})
            while (tooMany() && !leftOut->empty()) {
                RemoveOne(rules, leftOut->back());
                leftOut->pop_back();
            }
        if (tooMany())
            rules.resize(static_cast<std::size_t>(RuleTable::kMaxRules));
    }
    result.rules.rules = std::move(rules);
}

// The rules that either side changed or added, each moved in turn to the place that leaves the fewest numbers
// rated otherwise, while a move helps: a rule put after a neighbour that its own side's edit moved, or next
// to one the other side deleted, finds the place its window gave it. True when every number is then right;
// false also when `progress` ends the search.
bool PlaceForRatings(RatingConfiguration& merged, const RuleTable& base, const MergedRatingCheck& check,
                     const RatingMergeProgress& progress)
{
    std::vector<RatingRule>& rules = merged.rules.rules;
    int wrong = check.CountMisrated(merged.rules, merged, std::numeric_limits<int>::max());
    for (std::size_t round = 0; round < rules.size() && wrong > 0; ++round) {
        std::size_t bestFrom = 0;
        std::size_t bestTo = 0;
        int best = wrong;
        RuleTable trial;
        for (std::size_t from = 0; from < rules.size(); ++from) {
            if (Contains(base.rules, rules[from]))
                continue;
            if (progress && !progress())
                return false;
            for (std::size_t to = 0; to < rules.size(); ++to) {
                if (to == from)
                    continue;
                trial.rules = rules;
                const RatingRule moved = trial.rules[from];
                trial.rules.erase(trial.rules.begin() + static_cast<std::ptrdiff_t>(from));
                trial.rules.insert(trial.rules.begin() + static_cast<std::ptrdiff_t>(to), moved);
                // A trial no better than the best so far is not counted to its end.
                if (const int now = check.CountMisrated(trial, merged, best); now < best) {
                    best = now;
                    bestFrom = from;
                    bestTo = to;
                }
            }
        }
        if (best == wrong)
            break;
        const RatingRule moved = rules[bestFrom];
        rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(bestFrom));
        rules.insert(rules.begin() + static_cast<std::ptrdiff_t>(bestTo), moved);
        wrong = best;
    }
    return wrong == 0;
}

// The question already answered that decides a contested number: the tariff both changed that rates it on
// both sides, or a rule both changed (or one changed and the other deleted) that rates it on either side.
// Nothing else a question named decides it: a tariff's question says nothing of which tariff a number pays.
std::optional<RatingMergeChoice> SettledBy(const std::vector<std::pair<RatingConflict, RatingMergeChoice>>& answers,
                                           const MergedRatingCheck::Contest& contest, const RatingConfiguration& mine)
{
    for (const auto& [conflict, choice] : answers) {
        if (conflict.item == Item::Tariff && contest.mineSlot == contest.theirsSlot && contest.mineSlot >= 0 &&
            contest.mineSlot < mine.tariffs.Count() &&
            mine.tariffs.tariffs[static_cast<std::size_t>(contest.mineSlot)].name == conflict.name)
            return choice;
        if (conflict.item == Item::Rule && !conflict.name.isEmpty() &&
            (conflict.name == contest.mineRule || conflict.name == contest.theirsRule))
            return choice;
    }
    return std::nullopt;
}

// The prefixes that the side not chosen for a decided number added to a group and that begin that number,
// taken out of `merged` (the copy of that side keeps them). True when any was.
bool LeaveOutPrefixesNotChosen(RatingConfiguration& merged, const RatingConfiguration& base,
                               const RatingConfiguration& mine, const RatingConfiguration& theirs,
                               const std::vector<std::pair<QString, RatingMergeChoice>>& decided)
{
    bool leftOut = false;
    for (const auto& decision : decided) {
        // Named, not bound: clang 14 does not let a lambda capture a structured binding.
        const QString& number = decision.first;
        const RatingMergeChoice side = decision.second;
        const RatingConfiguration& chosen = side == RatingMergeChoice::Mine ? mine : theirs;
        const RatingConfiguration& other = side == RatingMergeChoice::Mine ? theirs : mine;
        for (std::size_t g = 0; g < merged.prefixGroups.groups.size(); ++g) {
            std::vector<PrefixEntry>& entries = merged.prefixGroups.groups[g].entries;
            const auto notChosen = [&](const PrefixEntry& entry) {
                return number.startsWith(entry.number) && Contains(other.prefixGroups.groups[g].entries, entry) &&
                       !Contains(base.prefixGroups.groups[g].entries, entry) &&
                       !Contains(chosen.prefixGroups.groups[g].entries, entry);
            };
            const auto from = std::remove_if(entries.begin(), entries.end(), notChosen);
            leftOut = leftOut || from != entries.end();
            entries.erase(from, entries.end());
        }
    }
    return leftOut;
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
                                             const RatingConfiguration& theirs, const RatingConflictChooser& choose,
                                             const RatingMergeProgress& progress)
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
    // Every answer given, so that a question is put once and a later step it decides follows it.
    std::vector<std::pair<RatingConflict, RatingMergeChoice>> answers;
    const RatingConflictChooser noting = [&](const RatingConflict& conflict) {
        for (const auto& [asked, choice] : answers)
            if (asked.item == conflict.item && asked.name == conflict.name)
                return choice;
        const RatingMergeChoice choice = choose ? choose(conflict) : RatingMergeChoice::Theirs;
        answers.emplace_back(conflict, choice);
        return choice;
    };
    MergeGroups(base.prefixGroups, mine.prefixGroups, result.prefixGroups, noting);
    MergeTariffs(base, mine, result, noting);
    // Where this workstation left the rules as they were, the file's stand.
    if (mine.rules != base.rules && theirs.rules == base.rules)
        result.rules = mine.rules;
    else if (mine.rules != base.rules)
        MergeRules(base.rules, mine.rules, theirs.rules, result, noting);
    // A number both edits give a rating of their own is a decision of its own: asked by its prefix unless a
    // question already put decides it, so that the side not taken is told and kept in its copy.
    // Numbers rated by the same rules and slots on each side are one decision, one question.
    MergedRatingCheck check(base, mine, theirs);
    std::vector<std::pair<QString, RatingMergeChoice>> decided;
    std::vector<std::vector<MergedRatingCheck::Contest>> undecided;
    for (const MergedRatingCheck::Contest& contest : check.Contested()) {
        if (const std::optional<RatingMergeChoice> settled = SettledBy(answers, contest, mine)) {
            check.Settle(contest.number, *settled);
            decided.emplace_back(contest.number, *settled);
            continue;
        }
        const auto alike = std::find_if(undecided.begin(), undecided.end(), [&](const auto& kind) {
            const MergedRatingCheck::Contest& first = kind.front();
            return first.mineRule == contest.mineRule && first.theirsRule == contest.theirsRule &&
                   first.mineSlot == contest.mineSlot && first.theirsSlot == contest.theirsSlot;
        });
        if (alike != undecided.end())
            alike->push_back(contest);
        else
            undecided.push_back({contest});
    }
    for (const std::vector<MergedRatingCheck::Contest>& kind : undecided) {
        QStringList prefixes;
        for (std::size_t n = 0; n < kind.size() && n < kNamedPrefixes; ++n)
            prefixes << kind[n].number;
        if (kind.size() > kNamedPrefixes)
            prefixes << QStringLiteral("...");
        const RatingMergeChoice side = noting({Item::Number, prefixes.join(QStringLiteral(", "))});
        for (const MergedRatingCheck::Contest& contest : kind) {
            check.Settle(contest.number, side);
            decided.emplace_back(contest.number, side);
        }
    }
    // Nothing is stored that rates a number otherwise than the window whose edit reaches it showed, or than
    // the answer for it. The rules keep the order of the side whose table is taken, as its window showed
    // them, where that order rates every number right: sorting a table in order again may pick another
    // order of rules that must each go ahead of the other, so it is not done without a cause.
    const std::vector<QString> misrated = check.Misrated(result);
    if (misrated.empty())
        return result;
    // A number decided for one side that the other side's new prefix takes elsewhere: without that prefix.
    if (RatingConfiguration kept = result; LeaveOutPrefixesNotChosen(kept, base, mine, theirs, decided) &&
                                           check.Misrated(kept).empty())
        return kept;
    // Else the order the prefixes give, as a window's deletion or prefix edit puts the rest in.
    RatingConfiguration sorted = result;
    SortRuleTable(sorted.rules, sorted.prefixGroups);
    if (check.Misrated(sorted).empty())
        return sorted;
    if (RatingConfiguration placed = result; PlaceForRatings(placed, base.rules, check, progress))
        return placed;
    // No merge rates every number as its window showed: one side's tables whole, the other's kept aside.
    if (noting({Item::Ratings, misrated.front()}) == RatingMergeChoice::Mine)
        TakeTables(mine, result);
    else
        TakeTables(theirs, result);
    return result;
}
