/*
 * Rates a fixed set of sample numbers under the base, mine and theirs configurations, then checks
 * a merged configuration against the rating each number should get. The constructor builds the
 * numbers from every prefix of the three configurations, rates them on each side, notes which rule
 * names rate them on mine and theirs, and computes the expected ratings. Contested lists the
 * numbers whose rating both sides changed in different ways. Settle gives one of them an answer
 * and updates its expectation. Misrated and CountMisrated then compare a candidate's ratings index
 * by index with those expectations, which shared indexes across all the per-number vectors make
 * possible.
 */
#include "mergedratingcheck.h"

#include "compiledrules.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace {

// Ends a number after its prefix: no prefix holds it, so the number begins with that prefix and no longer one.
constexpr QChar kEnd = u'\x7f';
constexpr std::int16_t kGenericSlot = 1;  // the tariff of a number no rule holds for

// Each group entry and each "begins with" or "does not begin with" text becomes one number, closed
// by kEnd. Duplicates across the three configurations are left for the constructor to remove.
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

// The tariff of each slot, encoded once (a name changes no price): most numbers share a few tariffs.
std::vector<QByteArray> PricedTariffs(const RatingConfiguration& configuration)
{
    const auto& tariffs = configuration.tariffs.tariffs;
    // One record per tariff slot, so a slot indexes its record directly. The name is cleared
    // first, so two tariffs that differ only by name compare equal.
    std::vector<QByteArray> records(tariffs.size());
    for (std::size_t t = 0; t < tariffs.size(); ++t) {
        TariffRecord priced = tariffs[t];
        priced.name.clear();
        records[t] = QByteArray(TariffRecord::kSize, '\0');
        priced.Encode(records[t], 0);
    }
    return records;
}

// The rules of one table, ready to rate numbers with the tariffs of one configuration.
class Rater {
public:
    Rater(const RuleTable& table, const RatingConfiguration& configuration)
        : m_rules(table, configuration.prefixGroups), m_records(PricedTariffs(configuration)),
          m_variations(configuration.variations.values.begin(), configuration.variations.values.end())
    {
    }

    template <typename Rating>
    Rating Rate(const QString& number) const
    {
        Rating rating;
        const std::int16_t slot = m_rules.FindRuleTariff(number);
        // A slot that is negative or past the records falls back to kGenericSlot. With fewer than
        // two tariffs even that is out of range, and the rating keeps its empty default record and
        // a variation of 0.
        rating.slot = slot >= 0 && static_cast<std::size_t>(slot) < m_records.size() ? slot : kGenericSlot;
        const auto at = static_cast<std::size_t>(rating.slot);
        if (at < m_records.size()) {
            rating.tariff = m_records[at];
            // A variations table shorter than the tariffs gives 0.0 for the missing slots.
            rating.variation = at < m_variations.size() ? m_variations[at] : 0.0;
        }
        return rating;
    }

private:
    CompiledRules m_rules;
    std::vector<QByteArray> m_records;
    std::vector<double> m_variations;
};

QString RuleNameFor(const QString& number, const CompiledRules& compiled, const RuleTable& table)
{
    const std::uint16_t rule = compiled.FindMatchingRule(number);
    // An index outside table.rules yields an empty name, which a Contest reports as the generic
    // tariff.
    return rule < table.rules.size() ? table.rules[rule].name : QString();
}

}  // namespace

MergedRatingCheck::MergedRatingCheck(const RatingConfiguration& base, const RatingConfiguration& mine,
                                     const RatingConfiguration& theirs)
{
    for (const RatingConfiguration* configuration : {&base, &mine, &theirs})
        AddNumbers(*configuration, m_numbers);
    // The lone kEnd is the number that begins with no prefix.
    m_numbers.push_back(QString(kEnd));
    // Sorting and deduplicating fix each number's index n, which m_sides, both rule-name vectors,
    // m_settled and m_expected all share. The sort also lets Settle binary-search.
    std::sort(m_numbers.begin(), m_numbers.end());
    m_numbers.erase(std::unique(m_numbers.begin(), m_numbers.end()), m_numbers.end());
    for (const RatingConfiguration* configuration : {&base, &mine, &theirs})
        m_sides.push_back(RatingsOf(configuration->rules, *configuration));
    const CompiledRules mineRules(mine.rules, mine.prefixGroups);
    const CompiledRules theirsRules(theirs.rules, theirs.prefixGroups);
    for (const QString& number : m_numbers) {
        m_mineRules.push_back(RuleNameFor(number, mineRules, mine.rules));
        m_theirsRules.push_back(RuleNameFor(number, theirsRules, theirs.rules));
    }
    // Expected reads m_settled, so it is sized first. With every entry unset, each contested
    // number starts with no expected rating.
    m_settled.resize(m_numbers.size());
    m_expected = Expected();
}

std::vector<std::optional<MergedRatingCheck::Rating>> MergedRatingCheck::Expected() const
{
    std::vector<std::optional<Rating>> expected(m_numbers.size());
    for (std::size_t n = 0; n < m_numbers.size(); ++n) {
        const Rating& base = m_sides[0][n];
        const Rating& mine = m_sides[1][n];
        const Rating& theirs = m_sides[2][n];
        const bool mineReaches = !(mine == base);
        const bool theirsReaches = !(theirs == base);
        // Example: base slot 2, mine 3, theirs 4 gives no expectation until Settle picks a side,
        // say Mine, which gives slot 3. If both moved it to 4, the else branch takes mine, which
        // equals theirs.
        if (mineReaches && theirsReaches && !(mine == theirs)) {
            if (m_settled[n])
                expected[n] = *m_settled[n] == RatingMergeChoice::Mine ? mine : theirs;
        } else {
            expected[n] = mineReaches ? mine : theirs;  // the base's where no edit reaches it
        }
    }
    return expected;
}

std::vector<MergedRatingCheck::Contest> MergedRatingCheck::Contested() const
{
    std::vector<Contest> contested;
    for (std::size_t n = 0; n < m_numbers.size(); ++n) {
        const Rating& base = m_sides[0][n];
        const Rating& mine = m_sides[1][n];
        const Rating& theirs = m_sides[2][n];
        if (!(mine == base) && !(theirs == base) && !(mine == theirs))
            contested.push_back({m_numbers[n].chopped(1), mine.slot, theirs.slot, m_mineRules[n], m_theirsRules[n]});
    }
    return contested;
}

void MergedRatingCheck::Settle(const QString& number, RatingMergeChoice side)
{
    // The lookup uses the stored form, number plus kEnd. A number that is not in the set is
    // ignored.
    const auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), number + kEnd);
    if (it == m_numbers.end() || *it != number + kEnd)
        return;
    const auto n = static_cast<std::size_t>(it - m_numbers.begin());
    m_settled[n] = side;
    // All expectations are recomputed, but only the nth entry is kept.
    m_expected[n] = Expected()[n];
}

std::vector<MergedRatingCheck::Rating> MergedRatingCheck::RatingsOf(const RuleTable& table,
                                                                    const RatingConfiguration& configuration) const
{
    const Rater rater(table, configuration);
    std::vector<Rating> ratings;
    ratings.reserve(m_numbers.size());
    for (const QString& number : m_numbers)
        ratings.push_back(rater.Rate<Rating>(number));
    return ratings;
}

bool MergedRatingCheck::IsRight(std::size_t number, const Rating& rating) const
{
    // A contested number that was never settled has no expectation, so no rating counts as right.
    return m_expected[number] && *m_expected[number] == rating;
}

std::vector<QString> MergedRatingCheck::Misrated(const RatingConfiguration& merged) const
{
    const std::vector<Rating> ratings = RatingsOf(merged.rules, merged);
    std::vector<QString> misrated;
    for (std::size_t n = 0; n < m_numbers.size(); ++n)
        if (!IsRight(n, ratings[n]))
            misrated.push_back(m_numbers[n].chopped(1));
    return misrated;
}

int MergedRatingCheck::CountMisrated(const RuleTable& rules, const RatingConfiguration& merged, int enough) const
{
    const Rater rater(rules, merged);
    int wrong = 0;
    // Counting stops as soon as wrong reaches enough, so the result never exceeds enough.
    for (std::size_t n = 0; n < m_numbers.size() && wrong < enough; ++n)
        if (!IsRight(n, rater.Rate<Rating>(m_numbers[n])))
            ++wrong;
    return wrong;
}
