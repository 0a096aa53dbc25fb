#pragma once

#include "prefixgrouptable.h"
#include "rulematcher.h"
#include "ruletable.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

// What each number should pay, worked out apart from the rule order: the matching rule with the longest
// own prefix the number begins with (a "begins with" text, or the longest entry of a group the rule names)
// takes it; rules equal in that may each take it. One number per known prefix (ended by a character no
// prefix holds) stands for all the numbers that begin with it and with nothing longer.
class LongestPrefixCheck {
public:
    LongestPrefixCheck(const RuleTable& rules, const PrefixGroupTable& groups) : m_rules(rules), m_groups(groups)
    {
        for (const PrefixGroup& group : groups.groups)
            for (const PrefixEntry& entry : group.entries)
                m_numbers.push_back(entry.number + kEnd);
        for (const RatingRule& rule : rules.rules)
            for (const RuleExpression& expression : rule.expressions)
                if (expression.kind == kBeginsWith || expression.kind == kDoesNotBeginWith)
                    m_numbers.push_back(expression.text + kEnd);
        m_numbers.push_back(QString(kEnd));
        std::sort(m_numbers.begin(), m_numbers.end());
        m_numbers.erase(std::unique(m_numbers.begin(), m_numbers.end()), m_numbers.end());
        m_length.assign(m_numbers.size(), std::vector<int>(rules.rules.size(), kNoMatch));
        for (std::size_t n = 0; n < m_numbers.size(); ++n)
            for (std::size_t r = 0; r < rules.rules.size(); ++r)
                m_length[n][r] = OwnPrefix(m_numbers[n], rules.rules[r]);
    }

    const std::vector<QString>& Numbers() const { return m_numbers; }

    // How many numbers the table's order gives another tariff than a rule that should take them has.
    int WrongRatings() const { return static_cast<int>(WrongNumbers().size()); }

    // The numbers WrongRatings counts.
    std::vector<QString> WrongNumbers() const
    {
        std::vector<QString> wrong;
        for (std::size_t n = 0; n < m_numbers.size(); ++n) {
            const int rated = FirstMatching(n);
            if (rated < 0)
                continue;
            const std::int16_t tariff = m_rules.rules[static_cast<std::size_t>(rated)].tariffSlot;
            bool right = false;
            for (const int r : Rightful(n))
                right = right || m_rules.rules[static_cast<std::size_t>(r)].tariffSlot == tariff;
            if (!right)
                wrong.push_back(m_numbers[n]);
        }
        return wrong;
    }

    // The rules that should take the number (one of Numbers()).
    std::vector<int> RightfulFor(const QString& number) const
    {
        const auto it = std::find(m_numbers.begin(), m_numbers.end(), number);
        return it == m_numbers.end() ? std::vector<int>{} : Rightful(static_cast<std::size_t>(it - m_numbers.begin()));
    }

    // Whether some order of these rules gives every number to a rule that should take it. Built greedily:
    // a rule may go next when every number it matches that no earlier rule took is one it should take;
    // placing such a rule never stands in the way of another, so when none may go, no order exists.
    bool OrderExists() const
    {
        std::vector<bool> placed(m_rules.rules.size(), false);
        std::vector<bool> taken(m_numbers.size(), false);
        for (std::size_t step = 0; step < m_rules.rules.size(); ++step) {
            int next = -1;
            for (std::size_t r = 0; r < m_rules.rules.size() && next < 0; ++r) {
                if (placed[r])
                    continue;
                bool may = true;
                for (std::size_t n = 0; n < m_numbers.size() && may; ++n)
                    if (!taken[n] && m_length[n][r] != kNoMatch && !Should(n, static_cast<int>(r)))
                        may = false;
                if (may)
                    next = static_cast<int>(r);
            }
            if (next < 0)
                return false;
            placed[static_cast<std::size_t>(next)] = true;
            for (std::size_t n = 0; n < m_numbers.size(); ++n)
                taken[n] = taken[n] || m_length[n][static_cast<std::size_t>(next)] != kNoMatch;
        }
        return true;
    }

private:
    static constexpr char16_t kEnd = u'#';
    static constexpr int kNoMatch = -1;

    int LongestEntry(const QString& number, const QString& groupText) const
    {
        const int group = GroupIndexOf(groupText);
        if (group < 0 || group >= m_groups.Count())
            return kNoMatch;
        int longest = kNoMatch;
        for (const PrefixEntry& entry : m_groups.groups[static_cast<std::size_t>(group)].entries)
            if (number.startsWith(entry.number))
                longest = std::max(longest, static_cast<int>(entry.number.size()));
        return longest;
    }

    // The rule's longest own prefix the number begins with when the rule matches it (0 for a rule that
    // matches by what the number does not begin with alone); kNoMatch when it does not match.
    int OwnPrefix(const QString& number, const RatingRule& rule) const
    {
        int holding = 0;
        int longest = 0;
        for (const RuleExpression& expression : rule.expressions) {
            int length = kNoMatch;
            if (expression.kind == kBeginsWith || expression.kind == kDoesNotBeginWith)
                length = number.startsWith(expression.text) ? static_cast<int>(expression.text.size()) : kNoMatch;
            else if (expression.kind == kInGroup || expression.kind == kNotInGroup)
                length = LongestEntry(number, expression.text);
            const bool positive = expression.kind == kBeginsWith || expression.kind == kInGroup;
            const bool negative = expression.kind == kDoesNotBeginWith || expression.kind == kNotInGroup;
            if ((positive && length != kNoMatch) || (negative && length == kNoMatch)) {
                ++holding;
                if (positive)
                    longest = std::max(longest, length);
            }
        }
        const bool matches = rule.combination == kAllExpressions
                                 ? holding == static_cast<int>(rule.expressions.size())
                                 : rule.combination == kAnyExpression && holding > 0;
        return matches ? longest : kNoMatch;
    }

    int FirstMatching(std::size_t n) const
    {
        for (std::size_t r = 0; r < m_rules.rules.size(); ++r)
            if (m_length[n][r] != kNoMatch)
                return static_cast<int>(r);
        return -1;
    }

    std::vector<int> Rightful(std::size_t n) const
    {
        int longest = kNoMatch;
        for (const int length : m_length[n])
            longest = std::max(longest, length);
        std::vector<int> rightful;
        for (std::size_t r = 0; r < m_length[n].size(); ++r)
            if (longest != kNoMatch && m_length[n][r] == longest)
                rightful.push_back(static_cast<int>(r));
        return rightful;
    }

    bool Should(std::size_t n, int rule) const
    {
        const std::vector<int> rightful = Rightful(n);
        return std::find(rightful.begin(), rightful.end(), rule) != rightful.end();
    }

    const RuleTable& m_rules;
    const PrefixGroupTable& m_groups;
    std::vector<QString> m_numbers;
    std::vector<std::vector<int>> m_length;  // per number, per rule: OwnPrefix
};
