#pragma once

#include "compiledrules.h"
#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "defaulttariffs.h"
#include "placedruleorder.h"
#include "ratingconfigurationmerge.h"
#include "rulematcher.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

// Two workstations, each with its own window over the default configuration, each making one edit to one
// default rule the way Tarivo's editors make it (PlacedRuleOrder), merged at the second one's store, and
// every number checked against what the windows showed: the window whose edit changed a number's tariff,
// the base where neither did, the side the answer took where both did and a question was put.
namespace mergesweep {

enum class Edit {
    Tariff,       // the rule's tariff
    Prefixes,     // a "begins with" of a prefix of another rule added to the rule
    GroupPrefix,  // a prefix of another rule added to the rule's first group
    Delete,       // the rule deleted
    Add,          // a new rule for a longer prefix of the rule's numbers
};
constexpr Edit kEdits[] = {Edit::Tariff, Edit::Prefixes, Edit::GroupPrefix, Edit::Delete, Edit::Add};

inline const char* EditName(Edit edit)
{
    switch (edit) {
    case Edit::Tariff:
        return "tariff";
    case Edit::Prefixes:
        return "prefixes";
    case Edit::GroupPrefix:
        return "group prefix";
    case Edit::Delete:
        return "delete";
    case Edit::Add:
        return "add";
    }
    return "";
}

inline RatingConfiguration Defaults()
{
    RatingConfiguration configuration;
    BuildDefaultPrefixGroups(QStringLiteral("06"), QStringLiteral("Roma"), configuration.prefixGroups);
    BuildDefaultRules(configuration.rules, configuration.prefixGroups);
    BuildDefaultTariffs(configuration.tariffs, configuration.variations);
    return configuration;
}

// A prefix the rule takes numbers of: its first "begins with" text, or its first group's first entry.
inline QString PrefixOf(const RatingRule& rule, const PrefixGroupTable& groups)
{
    for (const RuleExpression& expression : rule.expressions) {
        if (expression.kind == kBeginsWith)
            return expression.text;
        const int group = GroupIndexOf(expression.text);
        if (expression.kind == kInGroup && group >= 0 && group < static_cast<int>(groups.groups.size()) &&
            !groups.groups[static_cast<std::size_t>(group)].entries.empty())
            return groups.groups[static_cast<std::size_t>(group)].entries.front().number;
    }
    return QStringLiteral("8");
}

inline int FirstGroupOf(const RatingRule& rule)
{
    for (const RuleExpression& expression : rule.expressions)
        if (expression.kind == kInGroup)
            return GroupIndexOf(expression.text);
    return -1;
}

// The window's table after `edit` to rule `target` (by index in `configuration`); `other` names another rule
// whose numbers the edit reaches into.
inline void Apply(RatingConfiguration& configuration, Edit edit, int target, int other, std::int16_t tariff)
{
    PlacedRuleOrder order;
    RuleTable& rules = configuration.rules;
    PrefixGroupTable& groups = configuration.prefixGroups;
    RatingRule rule = rules.rules[static_cast<std::size_t>(target)];
    const QString otherPrefix = PrefixOf(rules.rules[static_cast<std::size_t>(other)], groups) + u'5';
    switch (edit) {
    case Edit::Tariff:
        rule.tariffSlot = tariff;
        order.Replace(rules, target, rule, groups);
        return;
    case Edit::Prefixes:
        rule.combination = kAnyExpression;
        if (rule.expressions.size() >= static_cast<std::size_t>(RatingRule::kMaxExpressions))
            rule.expressions.pop_back();
        rule.expressions.push_back({kBeginsWith, otherPrefix});
        order.Replace(rules, target, rule, groups);
        return;
    case Edit::GroupPrefix: {
        const int group = FirstGroupOf(rule);
        if (group < 0) {
            Apply(configuration, Edit::Prefixes, target, other, tariff);
            return;
        }
        groups.groups[static_cast<std::size_t>(group)].entries.push_back({otherPrefix, QStringLiteral("Aggiunto")});
        order.Resort(rules, groups);
        return;
    }
    case Edit::Delete:
        order.Remove(rules, target, groups);
        return;
    case Edit::Add: {
        RatingRule added;
        added.name = QStringLiteral("Nuova ") + rule.name;
        added.expressions = {{kBeginsWith, PrefixOf(rule, groups) + u'7'}};
        added.tariffSlot = tariff;
        order.Add(rules, added, groups);
        return;
    }
    }
}

// Every default prefix followed by "4567", and a number that begins with none; with the prefixes either side
// added, followed the same way.
inline std::vector<QString> Numbers(const std::vector<const RatingConfiguration*>& configurations)
{
    std::vector<QString> numbers = {QStringLiteral("4567")};
    for (const RatingConfiguration* configuration : configurations) {
        for (const PrefixGroup& group : configuration->prefixGroups.groups)
            for (const PrefixEntry& entry : group.entries)
                numbers.push_back(entry.number + QStringLiteral("4567"));
        for (const RatingRule& rule : configuration->rules.rules)
            for (const RuleExpression& expression : rule.expressions)
                if (expression.kind == kBeginsWith)
                    numbers.push_back(expression.text + QStringLiteral("4567"));
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

inline std::int16_t TariffOf(const QString& number, const RatingConfiguration& configuration)
{
    const std::int16_t slot = FindRuleTariff(number, configuration.rules, configuration.prefixGroups);
    return slot >= 0 && slot < configuration.tariffs.Count() ? slot : std::int16_t{1};
}

// The tariff slot of each number, as the configuration's window prices it.
inline std::vector<std::int16_t> TariffsOf(const std::vector<QString>& numbers, const RatingConfiguration& configuration)
{
    const CompiledRules rules(configuration.rules, configuration.prefixGroups);
    std::vector<std::int16_t> tariffs;
    for (const QString& number : numbers) {
        const std::int16_t slot = rules.FindRuleTariff(number);
        tariffs.push_back(slot >= 0 && slot < configuration.tariffs.Count() ? slot : std::int16_t{1});
    }
    return tariffs;
}

struct Outcome {
    bool asked = false;
    bool wholeTables = false;  // a question took one side's tables whole, the other's to its copy
    int misrated = 0;          // numbers rated otherwise than the windows showed and the answers chose
};

// Judged by what each window showed, as a person at each would: a number only one window's edit changed
// pays what that window showed; one neither changed, what both showed; one each changed its own way, what
// the window of the side the answers took showed, and only if a question was put. Where a question took
// one side's tables whole, a number may pay what that side's window showed (the other's is in its copy).
// Every question gets `answer`.
inline Outcome Merge(const RatingConfiguration& base, const RatingConfiguration& mine, const RatingConfiguration& theirs,
                     RatingMergeChoice answer = RatingMergeChoice::Theirs)
{
    Outcome outcome;
    const RatingConfiguration merged = MergeRatingConfiguration(base, mine, theirs, [&](const RatingConflict& conflict) {
        outcome.asked = true;
        outcome.wholeTables = outcome.wholeTables || conflict.item == RatingConflict::Item::Ratings ||
                              conflict.item == RatingConflict::Item::Tables;
        return answer;
    });
    const std::vector<QString> numbers = Numbers({&base, &mine, &theirs, &merged});
    const std::vector<std::int16_t> wasAll = TariffsOf(numbers, base);
    const std::vector<std::int16_t> mineAll = TariffsOf(numbers, mine);
    const std::vector<std::int16_t> theirsAll = TariffsOf(numbers, theirs);
    const std::vector<std::int16_t> storedAll = TariffsOf(numbers, merged);
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        const std::int16_t was = wasAll[n];
        const std::int16_t mineShowed = mineAll[n];
        const std::int16_t theirsShowed = theirsAll[n];
        const std::int16_t stored = storedAll[n];
        const std::int16_t chosen = answer == RatingMergeChoice::Mine ? mineShowed : theirsShowed;
        bool right = false;
        if (mineShowed != was && theirsShowed != was && mineShowed != theirsShowed)
            right = outcome.asked && stored == chosen;
        else
            right = stored == (mineShowed != was ? mineShowed : theirsShowed) || (outcome.wholeTables && stored == chosen);
        outcome.misrated += right ? 0 : 1;
    }
    return outcome;
}

struct Totals {
    int merges = 0;
    int misrated = 0;  // merges storing a number otherwise than the windows showed and the answers chose
    int numbersMisrated = 0;
    int asked = 0;
};

// Every rule edited on this side against every other rule edited on the other, each kind of edit on each side,
// rules taken `stride` apart (1: every pair).
inline Totals Sweep(int stride)
{
    const RatingConfiguration base = Defaults();
    Totals totals;
    const int count = base.rules.Count();
    for (int a = 0; a < count; a += stride)
        for (int b = 0; b < count; b += stride) {
            if (a == b)
                continue;
            for (const Edit mineEdit : kEdits)
                for (const Edit theirsEdit : kEdits) {
                    RatingConfiguration mine = base;
                    Apply(mine, mineEdit, a, b, 30);
                    RatingConfiguration theirs = base;
                    Apply(theirs, theirsEdit, b, a, 31);
                    // Either answer, in turn: each is a decision the merge must follow.
                    const RatingMergeChoice answer =
                        totals.merges % 2 == 0 ? RatingMergeChoice::Theirs : RatingMergeChoice::Mine;
                    const Outcome outcome = Merge(base, mine, theirs, answer);
                    ++totals.merges;
                    totals.asked += outcome.asked ? 1 : 0;
                    if (outcome.misrated > 0) {
                        ++totals.misrated;
                        totals.numbersMisrated += outcome.misrated;
                    }
                }
        }
    return totals;
}

}  // namespace mergesweep
