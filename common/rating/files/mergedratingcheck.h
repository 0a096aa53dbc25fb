#pragma once

#include "ratingconfiguration.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

#include <vector>

// Whether a merge of two workstations' edits rates every number as the windows that made the edits showed.
// A number stands for every kind of number: one per prefix known to any of the four tables (a group's entry
// or a rule's "begins with" text), followed by a character no prefix holds, and the empty one. A number's
// rating is what it pays: the tariff (slot, record but its name, and variation) of the first rule that holds
// for it, or the generic tariff. The merge must give each number the rating of the side whose edit reaches it (changes its
// rating from the base), the base's where no edit does, and where both do, the rating they agree on, or one
// of theirs where a question settled it.
class MergedRatingCheck {
public:
    MergedRatingCheck(const RatingConfiguration& base, const RatingConfiguration& mine,
                      const RatingConfiguration& theirs);

    // The numbers (their prefixes, without the closing character) that `merged` rates otherwise than it
    // should; `asked` whether a question decided between the two sides in this merge.
    std::vector<QString> Misrated(const RatingConfiguration& merged, bool asked) const;
    // How many, with `rules` in place of the merged configuration's own.
    int CountMisrated(const RuleTable& rules, const RatingConfiguration& merged, bool asked) const;

private:
    // What a number pays: the tariff slot, its record as stored and its variation.
    struct Rating {
        std::int16_t slot = 1;
        QByteArray tariff;
        double variation = 0.0;

        friend bool operator==(const Rating&, const Rating&) = default;
    };
    std::vector<Rating> RatingsOf(const RuleTable& rules, const RatingConfiguration& configuration) const;
    // For each number, whether `ratings` rate it as it should be.
    std::vector<bool> Right(const std::vector<Rating>& ratings, bool asked) const;

    std::vector<QString> m_numbers;
    std::vector<std::vector<Rating>> m_sides;  // base, mine, theirs
};
