#pragma once

#include "ratingconfiguration.h"
#include "ratingconfigurationmerge.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

#include <optional>
#include <vector>

// Whether a merge of two workstations' edits rates every number as the windows that made the edits showed.
// A number stands for every kind of number: one per prefix known to any of the four tables (a group's entry
// or a rule's "begins with" text), followed by a character no prefix holds, and the empty one. A number's
// rating is what it pays: the tariff (slot, record but its name, and variation) of the first rule that holds
// for it, or the generic tariff. The merge must give each number the rating of the side whose edit reaches it
// (changes its rating from the base), the base's where no edit does, and where both do, each its own way
// (a contested number), the rating of the side a question settled for it (Settle); unsettled, no rating is
// right.
class MergedRatingCheck {
public:
    // A number both edits reach, each its own way, and what rates it on each side.
    struct Contest {
        QString number;  // its prefix
        std::int16_t mineSlot = 1;
        std::int16_t theirsSlot = 1;
        QString mineRule;  // the name of the rule that rates it; empty: none does (the generic tariff)
        QString theirsRule;
    };

    MergedRatingCheck(const RatingConfiguration& base, const RatingConfiguration& mine,
                      const RatingConfiguration& theirs);

    std::vector<Contest> Contested() const;
    // The side a question took for the contested number `number`.
    void Settle(const QString& number, RatingMergeChoice side);

    // The numbers (their prefixes, without the closing character) that `merged` rates otherwise than it should.
    std::vector<QString> Misrated(const RatingConfiguration& merged) const;
    // How many, with `rules` in place of the merged configuration's own; counting stops at `enough`.
    int CountMisrated(const RuleTable& rules, const RatingConfiguration& merged, int enough) const;

private:
    // What a number pays: the tariff slot, its record as stored and its variation.
    struct Rating {
        std::int16_t slot = 1;
        QByteArray tariff;
        double variation = 0.0;

        friend bool operator==(const Rating&, const Rating&) = default;
    };
    // What each number should be rated as, or nothing: a contested number no question settled.
    std::vector<std::optional<Rating>> Expected() const;
    std::vector<Rating> RatingsOf(const RuleTable& rules, const RatingConfiguration& configuration) const;
    bool IsRight(std::size_t number, const Rating& rating) const;

    std::vector<QString> m_numbers;
    std::vector<std::vector<Rating>> m_sides;  // base, mine, theirs
    std::vector<QString> m_mineRules;          // the rule rating each number on each side; empty: none
    std::vector<QString> m_theirsRules;
    std::vector<std::optional<RatingMergeChoice>> m_settled;  // per number
    std::vector<std::optional<Rating>> m_expected;
};
