#pragma once

#include "ratingconfiguration.h"

#include <QString>

#include <functional>

// What two workstations both changed, each its own way, since one of them read the configuration file.
struct RatingConflict {
    enum class Item {
        PrefixGroup,   // a group's name
        Tariff,        // a tariff (with its variation)
        Rule,          // a rule both changed or one changed and the other deleted
        PrintSettings,
        Tables,        // groups, tariffs or rules added or deleted on one side, changed on the other
        RulesFull,     // the rules both added do not all fit in the table: whose go in
        PrefixesFull,  // the prefixes both added to a group do not all fit in it: whose go in
        Number,        // the numbers beginning with the prefixes named: each side's edit rates them its own way
        Ratings,       // no merge rates every number as the window that changed its rating showed: whose
                       // tables go in whole (the name: a prefix of the numbers rated otherwise)
    };
    Item item = Item::Tables;
    QString name;  // the group, tariff or rule as this workstation has it; empty for the others
};

enum class RatingMergeChoice { Mine, Theirs };

// Asked once per conflict; no answer to give (no one to ask) is never a reason to drop a side silently,
// so a caller without a user keeps the file's side and says so otherwise.
using RatingConflictChooser = std::function<RatingMergeChoice(const RatingConflict&)>;
// Told between steps of a long merge; false ends the search it is in.
using RatingMergeProgress = std::function<bool()>;

// This workstation's changes since it read `base`, as `mine` holds them, put over `theirs`, the file as it is
// now: what only one side changed is taken from it; what both changed, each its own way, is merged where the
// two do not touch (another group's entries, another tariff, another rule), and otherwise `choose` decides.
// Prefixes and rules that either side added stay; an entry or a rule deleted on one side goes. Where what
// both added does not fit (64 rules, a group's entries), `choose` decides whose additions go in; the other
// side's that do not fit are left out. Rules keep the order their workstations gave them. The merged tables
// must rate every number as the window whose edit reaches it showed (MergedRatingCheck). A number that both
// edits rate each their own way is decided by the question about the tariff or the rule that rates it, or
// else asked: one question for the numbers the two sides rate alike (by the same rules and slots). Where no
// order of rules rates every number so, `choose` decides whose tables are taken whole. The view state is this
// workstation's own when it changed. `progress` is told now and then while an order of rules is searched
// (which takes a moment on a full table); false gives the search up, as when none is found.
RatingConfiguration MergeRatingConfiguration(const RatingConfiguration& base, const RatingConfiguration& mine,
                                             const RatingConfiguration& theirs, const RatingConflictChooser& choose,
                                             const RatingMergeProgress& progress = {});
