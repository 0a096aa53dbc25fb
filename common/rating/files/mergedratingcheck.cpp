#include "mergedratingcheck.h"

#include "compiledrules.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace {

// Ends a number after its prefix: no prefix holds it, so the number begins with that prefix and no longer one.
constexpr QChar kEnd = u'\x7f';
constexpr std::int16_t kGenericSlot = 1;  // the tariff of a number no rule holds for

void AddNumbers(const RatingConfiguration& configuration, std::vector<QString>& numbers)
{
    for (const PrefixGroup& group : configuration.prefixGroups.groups)
        for (const PrefixEntry& entry : group.entries)
            numbers.push_back(entry.number + kEnd);
    for (const RatingRule& rule : configuration.rules.rules)
        for (const RuleExpression& expression : rule.expressions)
            if (expression.kind == kBeginsWith || expression.kind == kDoesNotBeginWith)
                numbers.push_back(expression.text + kEnd);
}

}  // namespace

MergedRatingCheck::MergedRatingCheck(const RatingConfiguration& base, const RatingConfiguration& mine,
                                     const RatingConfiguration& theirs)
{
    for (const RatingConfiguration* configuration : {&base, &mine, &theirs})
        AddNumbers(*configuration, m_numbers);
    m_numbers.push_back(QString(kEnd));
    std::sort(m_numbers.begin(), m_numbers.end());
    m_numbers.erase(std::unique(m_numbers.begin(), m_numbers.end()), m_numbers.end());
    for (const RatingConfiguration* configuration : {&base, &mine, &theirs})
        m_sides.push_back(RatingsOf(configuration->rules, *configuration));
}

std::vector<MergedRatingCheck::Rating> MergedRatingCheck::RatingsOf(const RuleTable& table,
                                                                    const RatingConfiguration& configuration) const
{
    const CompiledRules rules(table, configuration.prefixGroups);
    const auto& tariffs = configuration.tariffs.tariffs;
    const auto& variations = configuration.variations.values;
    // The tariff of each slot, encoded once: most numbers share a few tariffs.
    std::vector<QByteArray> records(tariffs.size());
    for (std::size_t t = 0; t < tariffs.size(); ++t) {
        TariffRecord priced = tariffs[t];
        priced.name.clear();  // a name changes no price
        records[t] = QByteArray(TariffRecord::kSize, '\0');
        priced.Encode(records[t], 0);
    }
    std::vector<Rating> ratings;
    ratings.reserve(m_numbers.size());
    for (const QString& number : m_numbers) {
        Rating rating;
        const std::int16_t slot = rules.FindRuleTariff(number);
        rating.slot = slot >= 0 && static_cast<std::size_t>(slot) < tariffs.size() ? slot : kGenericSlot;
        const auto at = static_cast<std::size_t>(rating.slot);
        if (at < records.size()) {
            rating.tariff = records[at];
            rating.variation = at < variations.size() ? variations[at] : 0.0;
        }
        ratings.push_back(std::move(rating));
    }
    return ratings;
}

std::vector<bool> MergedRatingCheck::Right(const std::vector<Rating>& ratings, bool asked) const
{
    std::vector<bool> right(m_numbers.size(), false);
    for (std::size_t n = 0; n < m_numbers.size(); ++n) {
        const Rating& base = m_sides[0][n];
        const Rating& mine = m_sides[1][n];
        const Rating& theirs = m_sides[2][n];
        const Rating& now = ratings[n];
        const bool mineReaches = !(mine == base);
        const bool theirsReaches = !(theirs == base);
        if (mineReaches && theirsReaches && !(mine == theirs))
            right[n] = asked && (now == mine || now == theirs);
        else if (mineReaches)
            right[n] = now == mine;
        else
            right[n] = now == theirs;  // the base's where no edit reaches it
    }
    return right;
}

std::vector<QString> MergedRatingCheck::Misrated(const RatingConfiguration& merged, bool asked) const
{
    const std::vector<bool> right = Right(RatingsOf(merged.rules, merged), asked);
    std::vector<QString> misrated;
    for (std::size_t n = 0; n < m_numbers.size(); ++n)
        if (!right[n])
            misrated.push_back(m_numbers[n].chopped(1));
    return misrated;
}

int MergedRatingCheck::CountMisrated(const RuleTable& rules, const RatingConfiguration& merged, bool asked) const
{
    const std::vector<bool> right = Right(RatingsOf(rules, merged), asked);
    return static_cast<int>(std::count(right.begin(), right.end(), false));
}
