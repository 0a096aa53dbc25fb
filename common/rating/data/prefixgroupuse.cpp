/*
 * Finds and rewrites the prefix group indexes that rules keep as decimal text in group
 * expressions: FindPrefixGroupUse tells whether a group is still named, and
 * RenumberPrefixGroupsAfter shifts the later indexes down once a group is removed.
 */
#include "prefixgroupuse.h"

namespace {

bool IsGroupExpression(const RuleExpression& expression)
{
    return expression.kind == kInGroup || expression.kind == kNotInGroup;
}

}  // namespace

bool NamesPrefixGroup(const RuleExpression& expression, int group)
{
    bool ok = false;
    // toInt yields 0 on text that is no number, so the ok check keeps such text from naming group
    // 0.
    return IsGroupExpression(expression) && expression.text.toInt(&ok) == group && ok;
}

int FindPrefixGroupUse(const RuleTable& table, int group)
{
    for (int rule = 0; rule < table.Count(); ++rule) {
        for (const RuleExpression& expression : table.rules[static_cast<std::size_t>(rule)].expressions) {
            if (NamesPrefixGroup(expression, group))
                return rule;
        }
    }
    return -1;
}

void RenumberPrefixGroupsAfter(RuleTable& table, int deleted)
{
    for (RatingRule& rule : table.rules) {
        for (RuleExpression& expression : rule.expressions) {
            bool ok = false;
            const int group = expression.text.toInt(&ok);
            // Deleting group 2 turns "5" into "4"; "2" itself and lower indexes stay as they are.
            if (IsGroupExpression(expression) && ok && group > deleted)
                expression.text = QString::asprintf("%d", group - 1);
        }
    }
}
