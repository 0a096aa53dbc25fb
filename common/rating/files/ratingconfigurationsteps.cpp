/*
 * Builds the first-run rating configuration. The prefix groups are built once with a fixed area
 * code so that the area-code group exists for the chooser. They are rebuilt with the chosen entry,
 * then the default tariffs, rules, print settings and view state are added; RunRatingFirstRun then
 * saves the result.
 */
#include "ratingconfigurationsteps.h"

#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "defaulttariffs.h"

namespace {
// The local area code the area-code list is first built with.
const QString kFirstLocalAreaCode = QStringLiteral("071");
const QString kFirstLocalPlace = QStringLiteral("Ancona");
}  // namespace

void BuildRatingFirstRun(RatingConfiguration& configuration, const LocalAreaCodeChooser& chooseLocalAreaCode,
                         const OleDate& now)
{
    BuildDefaultPrefixGroups(kFirstLocalAreaCode, kFirstLocalPlace, configuration.prefixGroups);
    const PrefixGroup& areaCodes = configuration.prefixGroups.groups[PrefixGroupTable::kAreaCodeGroup];
    int chosen = chooseLocalAreaCode ? chooseLocalAreaCode(areaCodes) : 0;
    // An index of -1 or one past the end falls back to the first entry.
    if (chosen < 0 || chosen >= areaCodes.Count())
        chosen = 0;
    // Copied, since the rebuild below rewrites the groups `areaCodes` refers into.
    const PrefixEntry local = areaCodes.entries[chosen];
    BuildDefaultPrefixGroups(local.number, local.label, configuration.prefixGroups);

    BuildDefaultTariffs(configuration.tariffs, configuration.variations);
    // After the rebuild, so the rules are given the final groups.
    BuildDefaultRules(configuration.rules, configuration.prefixGroups);
    SetDefaultPrintSettings(configuration.printSettings);
    InitViewState(configuration.viewState, now);
}

RatingFileResult RunRatingFirstRun(RatingConfiguration& configuration, const QString& path,
                                   const LocalAreaCodeChooser& chooseLocalAreaCode, const OleDate& now)
{
    BuildRatingFirstRun(configuration, chooseLocalAreaCode, now);
    return SaveRatingConfiguration(path, kRatingFileTag, configuration);
}
