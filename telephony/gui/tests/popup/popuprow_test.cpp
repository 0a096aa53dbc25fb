// The popup's row table (the merge from one refresh to the next, the 32-row bound), the button's message
// and the incoming-call filter's matching, without a PBX.
#include "incomingcallfilter.h"
#include "officepluginsettings.h"
#include "popuprow.h"
#include "popuprowbutton.h"

#include <gtest/gtest.h>

namespace {

// Builds a row with its single action in the first action slot; the index is cast to 8 bits, and
// every index these tests pass stays within 0 to 39.
PopupRow Row(PopupSource kind, int index, const QString& text, PopupAction action = PopupAction::None)
{
    PopupRow row;
    row.sourceKind = kind;
    row.sourceIndex = static_cast<std::uint8_t>(index);
    row.text = text;
    row.actions[0] = action;
    return row;
}

// Rows are appended in the order given. Append's result is dropped here because every table built
// this way holds far fewer than 32 rows.
PopupRowTable Table(std::initializer_list<PopupRow> rows)
{
    PopupRowTable table;
    for (const PopupRow& row : rows)
        table.Append(row);
    return table;
}

// Texts come out in table order, so the first entry is the top row.
QStringList Texts(const PopupRowTable& table)
{
    QStringList texts;
    for (const PopupRow& row : table.Rows())
        texts << row.text;
    return texts;
}

TEST(PopupRowTable, ARowKeepsItsPlaceAndTakesItsNewContentWhileNewRowsGoOnTop)
{
    PopupRowTable shown = Table({Row(PopupSource::Line, 3, QStringLiteral("line 3")),
                                 Row(PopupSource::Extension, 4, QStringLiteral("ext 4")),
                                 Row(PopupSource::Alarm, 4, QStringLiteral("alarm 4"))});
    // The line's row is gone, the extension's changed; two new rows, the alarm built last.
    const PopupRowTable built = Table({Row(PopupSource::Extension, 4, QStringLiteral("ext 4 held"), PopupAction::Resume),
                                       Row(PopupSource::Alarm, 4, QStringLiteral("alarm 4")),
                                       Row(PopupSource::MissedCalls, 0, QStringLiteral("missed")),
                                       Row(PopupSource::Alarm, 6, QStringLiteral("alarm 6"))});
    // After the merge, the new rows sit on top with the last built first ("alarm 6" above
    // "missed"). The kept rows stay below in their old order, each with its built content. The
    // removed line row is dropped. For this mix Merge returns 1.
    EXPECT_EQ(shown.Merge(built), 1);
    EXPECT_EQ(Texts(shown), (QStringList{QStringLiteral("alarm 6"), QStringLiteral("missed"),
                                         QStringLiteral("ext 4 held"), QStringLiteral("alarm 4")}));
    // A kept row takes the built row's actions as well as its text: position 2 is now the
    // extension row, with Resume.
    EXPECT_EQ(shown.At(2).actions[0], PopupAction::Resume);
    // The same kind and index is the same row; the same index of another kind is not.
    EXPECT_EQ(shown.Find(PopupSource::Alarm, 4), 3);
    EXPECT_EQ(shown.Find(PopupSource::Line, 4), PopupRowTable::kNoRow);
    // Nothing built: every row goes.
    EXPECT_EQ(shown.Merge(PopupRowTable()), 0);
    // Merging an empty build removes every shown row and returns 0.
    EXPECT_TRUE(shown.IsEmpty());
}

TEST(PopupRowTable, HoldsAtMost32RowsAndCutsItsTexts)
{
    PopupRowTable table;
    for (int index = 0; index < 40; ++index)
        EXPECT_EQ(table.Append(Row(PopupSource::Alarm, index, QString(300, u'x'))), index < PopupRowTable::kMaxRows);
    EXPECT_EQ(table.Count(), 32);
    EXPECT_EQ(table.LeftOut(), 8);
    EXPECT_EQ(table.At(0).text.size(), PopupRow::kMaxText);
    PopupRowTable shown;
    // All 32 rows are new to an empty table, so Merge returns 32 here.
    EXPECT_EQ(shown.Merge(table), 32);
    EXPECT_EQ(shown.Count(), 32);
    EXPECT_EQ(shown.At(0).sourceIndex, 31);  // the last built on top
}

TEST(PopupRowButton, ItsMessageCarriesTheRowsSourceAndAction)
{
    // Values near the top of their ranges (row 31, index 254) check that the two encoded message
    // parameters carry every field back unchanged.
    const CPopupRowButton::Click click{31, 2, PopupSource::Alarm, 254, PopupAction::ShowAlarm};
    const CPopupRowButton::Click read = CPopupRowButton::Decode(CPopupRowButton::EncodeWParam(click),
                                                                CPopupRowButton::EncodeLParam(click));
    EXPECT_EQ(read.row, 31);
    EXPECT_EQ(read.place, 2);
    EXPECT_EQ(read.kind, PopupSource::Alarm);
    EXPECT_EQ(read.index, 254);
    EXPECT_EQ(read.action, PopupAction::ShowAlarm);
}

// Stores each rule's written form in consecutive slots from 0, then sets the count to the number
// of rules given.
OfficePluginSettings Rules(std::initializer_list<CallFilterRule> rules)
{
    OfficePluginSettings settings;
    int index = 0;
    for (const CallFilterRule& rule : rules)
        settings.SetRule(index++, rule.Write());
    settings.SetRuleCount(index);
    return settings;
}

CallFilterRule Rule(const QString& pattern, CallFilterRule::Action action, const QString& target)
{
    CallFilterRule rule;
    rule.pattern = pattern;
    rule.action = action;
    rule.argument = target;
    return rule;
}

TEST(IncomingCallFilter, TheFirstRuleThatMatchesActs)
{
    // Rule order matters. The plain "02" comes first, so the key "02" is rejected, although "*02"
    // would match it too. A leading star marks a prefix rule; a pattern without one matches only
    // the whole number.
    const OfficePluginSettings settings =
        Rules({Rule(QStringLiteral("02"), CallFilterRule::kReject, {}),
               Rule(QStringLiteral("*02"), CallFilterRule::kTransferToNumber, QStringLiteral("555")),
               Rule(QStringLiteral("*0039"), CallFilterRule::kTransferToExtension, QStringLiteral("3")),
               Rule(QStringLiteral("Abc"), CallFilterRule::kReject, {})});
    struct Case {
        const char* key;
        int action;  // -1: no rule
    };
    const Case cases[] = {
        {"02", CallFilterRule::kReject},  // the whole number: the first rule
        {"0212", CallFilterRule::kTransferToNumber},
        {"0039061234", CallFilterRule::kTransferToExtension},
        {"0", -1},        // shorter than the prefix
        {"1202", -1},     // 02 inside, not at the start
        {"abc", -1},      // case counts
        {"Abc", CallFilterRule::kReject},
        {"", -1},
    };
    for (const Case& c : cases) {
        const auto rule = MatchIncomingCallFilter(settings, QString::fromLatin1(c.key));
        EXPECT_EQ(rule ? rule->action : -1, c.action) << c.key;
    }
    // With no rules at all, nothing matches.
    EXPECT_FALSE(MatchIncomingCallFilter(OfficePluginSettings(), QStringLiteral("02")));
}

TEST(IncomingCallFilter, ATransferTargetMustBeAnExtensionOfThePbx)
{
    struct Case {
        const char* target;
        int extension;  // -1: none
    };
    // A target is a decimal extension below the count passed (12): "11" is kept and "12" refused.
    // Negative numbers, empty text, letters and trailing letters are refused; a leading space is
    // accepted.
    const Case cases[] = {{"3", 3}, {"0", 0}, {"11", 11}, {"12", -1}, {"300", -1}, {"-1", -1},
                          {"", -1}, {"abc", -1}, {"3a", -1}, {" 4", 4}};
    for (const Case& c : cases) {
        const auto extension =
            FilterTargetExtension(Rule(QStringLiteral("*"), CallFilterRule::kTransferToExtension,
                                       QString::fromLatin1(c.target)),
                                  12);
        EXPECT_EQ(extension.value_or(-1), c.extension) << c.target;
    }
}

}  // namespace
