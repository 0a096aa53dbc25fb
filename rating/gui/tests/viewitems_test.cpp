/*
 * Tests for how the view edits rules, prefix groups and tariffs, and for the helpers that find and
 * renumber prefix group references in rules. The fixture fills the shared configuration,
 * optionally swaps in a small known set of groups and rules, and builds a view in one mode.
 * Buttons are pressed while a ModalScript answers each dialog the press opens, in order. The tests
 * then check the configuration tables, the view's selection fields and the rule card pictures,
 * which must equal a card freshly drawn from the current rule.
 */
#include "cardimagelist.h"
#include "language.h"
#include "modalscript.h"
#include "numericedit.h"
#include "prefixgroupuse.h"
#include "ratinglist.h"
#include "ruleordering.h"
#include "valuxaview.h"
#include "viewtesting.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Builds a rule with a single expression of the given kind and text that points at the given
// tariff slot; every other field keeps its default.
RatingRule Rule(const QString& name, std::uint8_t kind, const QString& text, std::int16_t tariff)
{
    RatingRule rule;
    rule.name = name;
    rule.expressions = {{kind, text}};
    rule.tariffSlot = tariff;
    return rule;
}

class ViewItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageItalian);
        QLocale::setDefault(QLocale(QStringLiteral("it_IT")));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Six small groups ("9" + index), rules on group 1 (kind 2), on "06" and on group 5 (kind 3), and a
    // call type on group 3.
    void UseSmallConfiguration()
    {
        // Replaces the group table entirely, so group i ends up named "Gruppo i" with a single
        // entry numbered "9i", for example group 1 holding "91" labelled "P1".
        PrefixGroupTable& groups = data.configuration.prefixGroups;
        groups.groups.clear();
        for (int i = 0; i < 6; ++i) {
            PrefixGroup group;
            group.name = QStringLiteral("Gruppo %1").arg(i);
            group.entries = {{QStringLiteral("9%1").arg(i), QStringLiteral("P%1").arg(i)}};
            groups.groups.push_back(group);
        }
        RuleTable& rules = data.configuration.rules;
        // The rules stay in the order listed here; nothing sorts them, so a test that needs the
        // sorted order calls SortRuleTable itself.
        rules.rules = {Rule(QStringLiteral("Zero sei"), kBeginsWith, QStringLiteral("06"), 2),
                       Rule(QStringLiteral("Gruppo uno"), kInGroup, QStringLiteral("1"), 3),
                       Rule(QStringLiteral("Non cinque"), kNotInGroup, QStringLiteral("5"), 2)};
        callTypes.rules = {Rule(QStringLiteral("Cellulari"), kInGroup, QStringLiteral("3"), 0)};
        // The rule cards must be redrawn after the rules change, or card comparisons would check
        // against pictures of the default rules.
        RedrawAll();
    }
    // Recreates the whole picture list on a blank background and draws each rule's card at its own
    // index; ExpectedRuleCard draws the same way, so the two images can be compared exactly.
    void RedrawAll()
    {
        data.rulePictures.Create(kRuleCardSize, kRuleCardSlots, PlainCardBackground(kRuleCardSize));
        for (int i = 0; i < data.configuration.rules.Count(); ++i)
            DrawRuleCard(data.rulePictures, i, data.configuration.rules.rules[i], data.configuration.prefixGroups,
                         data.configuration.tariffs);
    }
    // The call type table is attached before OnInitialUpdate, and the mode command is sent last,
    // so the view starts in the requested mode with everything already in place.
    std::unique_ptr<CValuxaView> MakeView(int modeCommand)
    {
        auto view = std::make_unique<CValuxaView>(data.configuration, data.pbxs, data.tariffPictures,
                                                  data.rulePictures, false);
        view->SetCallTypes(&callTypes);
        view->show();
        view->OnInitialUpdate();
        view->OnCommand(modeCommand);
        return view;
    }
    static void Press(CValuxaView& view, int id)
    {
        // A failed ASSERT here ends only this helper, not the calling test, which then goes on to
        // check the state the press would have changed.
        ASSERT_TRUE(Button(view, id)->isEnabled()) << id;
        Button(view, id)->click();
        // Lets any queued work started by the click run before the caller makes its checks.
        QCoreApplication::processEvents();
    }
    static void ChooseItem(CValuxaView& view, int index)
    {
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is emitted by hand to reach the view's handler.
        Combo(view, 1005)->setCurrentIndex(index);
        emit Combo(view, 1005)->activated(index);
    }
    static void ClickRow(CValuxaView& view, int data)
    {
        // Rows are found by the data stored in them rather than by their position, then selected,
        // and the view is told about the click directly.
        const int row = view.List()->FindRow(data);
        view.List()->SelectRow(row);
        view.OnListClick(row);
    }
    // The picture the rule's card should show now.
    QImage ExpectedRuleCard(int rule) const
    {
        // Uses a separate list, so the expected image cannot be affected by whatever the view last
        // drew into the fixture's pictures.
        CardImageList fresh;
        fresh.Create(kRuleCardSize, kRuleCardSlots, PlainCardBackground(kRuleCardSize));
        DrawRuleCard(fresh, rule, data.configuration.rules.rules[rule], data.configuration.prefixGroups,
                     data.configuration.tariffs);
        return fresh.Image(rule);
    }

    ViewFixtureData data;
    CallTypeTable callTypes;
};

TEST(PrefixGroupUse, BothGroupKindsCountAndAreRenumbered)
{
    RuleTable table;
    table.rules = {Rule(QStringLiteral("a"), kBeginsWith, QStringLiteral("5"), 0),
                   Rule(QStringLiteral("b"), kNotInGroup, QStringLiteral("5"), 0),
                   Rule(QStringLiteral("c"), kInGroup, QStringLiteral("2"), 0),
                   Rule(QStringLiteral("d"), kInGroup, QStringLiteral("7"), 0)};
    // Rule "b" references group 5 through a group kind, so the result is its index 1; rule "a" has
    // the same text but is not counted. Group 3 appears in no rule, which gives -1.
    EXPECT_EQ(FindPrefixGroupUse(table, 5), 1);  // the digits "5" of kind 0 name no group
    EXPECT_EQ(FindPrefixGroupUse(table, 2), 2);
    EXPECT_EQ(FindPrefixGroupUse(table, 3), -1);
    // Every group reference above 3 drops by one: 5 becomes 4 and 7 becomes 6, while 2 and the
    // plain digits of rule "a" stay as they are.
    RenumberPrefixGroupsAfter(table, 3);
    EXPECT_EQ(table.rules[0].expressions[0].text, QStringLiteral("5"));
    EXPECT_EQ(table.rules[1].expressions[0].text, QStringLiteral("4"));
    EXPECT_EQ(table.rules[2].expressions[0].text, QStringLiteral("2"));
    EXPECT_EQ(table.rules[3].expressions[0].text, QStringLiteral("6"));
}

TEST_F(ViewItemsTest, DeletingRulesMovesTheSelectionBackAndAsksWithTheName)
{
    // A copy of the defaults, used to check which rule shifted into each freed index.
    const RuleTable before = data.configuration.rules;
    auto view = MakeView(CValuxaView::kRulesCommand);
    QString question;
    {
        ModalScript script({Answer(question, QMessageBox::Yes)});
        Press(*view, 1008);
    }
    EXPECT_EQ(question, QStringLiteral("Sei sicuro di voler rimuovere la regola '") + before.rules[0].name + u'\'');
    // Deleting index 0 keeps the selection at 0, and the rule that was second moves into that
    // slot; its card at index 0 is redrawn to match.
    EXPECT_EQ(view->m_selectedRule, 0);
    ASSERT_EQ(data.configuration.rules.Count(), before.Count() - 1);
    EXPECT_EQ(data.configuration.rules.rules[0], before.rules[1]);
    EXPECT_EQ(data.rulePictures.Image(0), ExpectedRuleCard(0));

    // After one deletion, selecting index 5 and deleting it leaves the selection at 4, and both
    // the combo's current index and its item count follow.
    ChooseItem(*view, 5);
    {
        ModalScript script({Answer(question, QMessageBox::Yes)});
        Press(*view, 1008);
    }
    EXPECT_EQ(view->m_selectedRule, 4);
    EXPECT_EQ(Combo(*view, 1005)->currentIndex(), 4);
    EXPECT_EQ(Combo(*view, 1005)->count(), before.Count() - 2);
    {
        ModalScript script({Answer(question, QMessageBox::No)});
        Press(*view, 1008);
    }
    // Answering No leaves the table at its earlier size.
    EXPECT_EQ(data.configuration.rules.Count(), before.Count() - 2);
}

TEST_F(ViewItemsTest, NewAndModifiedRulesAreInsertedInOrder)
{
    UseSmallConfiguration();
    auto view = MakeView(CValuxaView::kRulesCommand);
    // A rule for "061" belongs ahead of "06", which would catch its numbers.
    {
        // The expression dialog opens from within the first step.
        ModalScript script({[](QDialog* rule) {
                                SetEditText(rule, 1071, QStringLiteral("Zero sei uno"));
                                Find<QTableWidget>(rule, 1076)->selectRow(0);
                                Click(rule, 1077);
                                Click(rule, 1081);
                            },
                            [](QDialog* expression) {
                                SetEditText(expression, 1087, QStringLiteral("061"));
                                Click(expression, 1);
                            }});
        // The new rule's prefix "061" is more specific than the existing "06", so it is inserted
        // at index 0. The old first rule moves to index 1, and its card there has to be redrawn.
        Press(*view, 1007);
    }
    ASSERT_EQ(data.configuration.rules.Count(), 4);
    EXPECT_EQ(data.configuration.rules.rules[0].name, QStringLiteral("Zero sei uno"));
    EXPECT_EQ(view->m_selectedRule, 0);
    EXPECT_EQ(data.rulePictures.Image(1), ExpectedRuleCard(1));

    // Modifying the last rule's tariff keeps its place.
    ChooseItem(*view, 3);
    ModalScript modify({[](QDialog* rule) {
        Find<QComboBox>(rule, 1079)->setCurrentIndex(4);
        Click(rule, 1081);
    }});
    Press(*view, 1006);
    EXPECT_EQ(data.configuration.rules.rules[3].tariffSlot, 4);
    EXPECT_EQ(view->m_selectedRule, 3);
}

// Each default rule opened and confirmed as it is stays where it is, with every other rule.
TEST_F(ViewItemsTest, RulesConfirmedUnchangedStayWhereTheyAre)
{
    const RuleTable before = data.configuration.rules;
    auto view = MakeView(CValuxaView::kRulesCommand);
    // Confirming each rule without edits must leave the whole table equal to the defaults and the
    // selection on the same index, so a rule could only be reordered by a real change.
    for (int rule = 0; rule < before.Count(); ++rule) {
        ChooseItem(*view, rule);
        ModalScript confirm({[](QDialog* dialog) { Click(dialog, 1081); }});
        Press(*view, 1006);
        EXPECT_EQ(data.configuration.rules, before) << before.rules[static_cast<std::size_t>(rule)].name.toStdString();
        EXPECT_EQ(view->m_selectedRule, rule);
    }
}

TEST_F(ViewItemsTest, PrefixesChangeTheRuleOrderAndTheEmptyRowAdds)
{
    UseSmallConfiguration();
    // Once sorted, "Zero sei" comes first, because group 1 still only holds "91", which "06" does
    // not catch.
    SortRuleTable(data.configuration.rules, data.configuration.prefixGroups);
    ASSERT_EQ(data.configuration.rules.rules[0].name, QStringLiteral("Zero sei"));
    auto view = MakeView(CValuxaView::kPrefixesCommand);
    ChooseItem(*view, 1);
    ClickRow(*view, 0);
    QString shownNumber;
    ModalScript edit({[&](QDialog* prefix) {
        shownNumber = Find<QLineEdit>(prefix, 1091)->text();
        SetEditText(prefix, 1091, QStringLiteral("061"));
        Click(prefix, 1);
    }});
    Press(*view, 1006);
    // The edit dialog opens showing the group's current number "91", which comes from
    // UseSmallConfiguration.
    EXPECT_EQ(shownNumber, QStringLiteral("91"));
    EXPECT_EQ(data.configuration.prefixGroups.groups[1].entries[0].number, QStringLiteral("061"));
    // Group 1 now holds numbers that "06" catches: its rule moves ahead.
    EXPECT_EQ(data.configuration.rules.rules[0].name, QStringLiteral("Gruppo uno"));
    EXPECT_EQ(data.rulePictures.Image(0), ExpectedRuleCard(0));
    // The group selection stays on group 1 after the edit reorders the rules.
    EXPECT_EQ(view->m_selectedPrefixGroup, 1);

    ClickRow(*view, 1);  // the empty row: its data is the prefix count
    EXPECT_EQ(Button(*view, 1006)->text(), QStringLiteral("Nuovo prefisso"));
    ModalScript add({[](QDialog* prefix) {
        EXPECT_TRUE(Find<QLineEdit>(prefix, 1090)->text().isEmpty());
        SetEditText(prefix, 1090, QStringLiteral("Nuovo"));
        SetEditText(prefix, 1091, QStringLiteral("92"));
        Click(prefix, 1);
    }});
    Press(*view, 1006);
    ASSERT_EQ(data.configuration.prefixGroups.groups[1].Count(), 2);
    // The list now shows the two prefixes plus the empty row used for adding, so it has three
    // rows.
    EXPECT_EQ(view->List()->RowCount(), 3);

    ClickRow(*view, 1);
    QString question;
    ModalScript remove({Answer(question, QMessageBox::Yes)});
    Press(*view, 1007);
    // The question has no closing quote, unlike the rule and tariff questions.
    EXPECT_EQ(question, QStringLiteral("Sei sicuro di voler rimuovere il prefisso 'Nuovo'"));
    EXPECT_EQ(data.configuration.prefixGroups.groups[1].Count(), 1);
}

TEST_F(ViewItemsTest, GroupsInUseStayAndADeletionRenumbersBothGroupKindsAndTheCallTypes)
{
    UseSmallConfiguration();
    auto view = MakeView(CValuxaView::kPrefixesCommand);
    struct Refusal {
        int group;
        const char* name;
    } const refusals[] = {{5, "Non cinque"}, {1, "Gruppo uno"}, {3, "Statistiche Cellulari"}};
    for (const Refusal& refusal : refusals) {
        ChooseItem(*view, refusal.group);
        QString message;
        ModalScript script({Answer(message)});
        Press(*view, 1009);
        EXPECT_EQ(message, QStringLiteral("Impossibile rimuovere il gruppo prefissi in quanto utilizzato dalla regola "
                                          "di tariffazione '") +
                               QLatin1StringView(refusal.name) + u'\'');
        // After each refusal all six groups are still there.
        EXPECT_EQ(data.configuration.prefixGroups.Count(), 6);
    }
    ChooseItem(*view, 2);
    QString question;
    ModalScript script({Answer(question, QMessageBox::Yes)});
    Press(*view, 1009);
    EXPECT_EQ(question, QStringLiteral("Sei sicuro di voler rimuovere il gruppo prefissi 'Gruppo 2'"));
    ASSERT_EQ(data.configuration.prefixGroups.Count(), 5);
    // Removing group 2 lowers every reference above it by one: "Non cinque" goes from 5 to 4,
    // group 1 is left alone, and the call type goes from 3 to 2. The selection moves back to group
    // 1, and the changed rule's card is redrawn.
    EXPECT_EQ(data.configuration.rules.rules[2].expressions[0].text, QStringLiteral("4"));  // kind 3, was 5
    EXPECT_EQ(data.configuration.rules.rules[1].expressions[0].text, QStringLiteral("1"));
    EXPECT_EQ(callTypes.rules[0].expressions[0].text, QStringLiteral("2"));
    EXPECT_EQ(view->m_selectedPrefixGroup, 1);
    EXPECT_EQ(data.rulePictures.Image(2), ExpectedRuleCard(2));
}

TEST_F(ViewItemsTest, NewGroupIsSelectedAndARenameReachesTheRulePictures)
{
    UseSmallConfiguration();
    auto view = MakeView(CValuxaView::kPrefixesCommand);
    ModalScript create({[](QDialog* group) {
        SetEditText(group, 1098, QStringLiteral("Numeri verdi"));
        SetEditText(group, 1099, QStringLiteral("Verde"));
        SetEditText(group, 1101, QStringLiteral("800"));
        Click(group, 1);
    }});
    // The new group is appended at index 6, becomes the selection, and its name appears as the
    // view's title.
    Press(*view, 1008);
    ASSERT_EQ(data.configuration.prefixGroups.Count(), 7);
    EXPECT_EQ(data.configuration.prefixGroups.groups[6].entries[0].number, QStringLiteral("800"));
    EXPECT_EQ(view->m_selectedPrefixGroup, 6);
    EXPECT_EQ(view->Title()->text(), QStringLiteral("Numeri verdi"));

    ChooseItem(*view, 1);
    const QImage before = data.rulePictures.Image(1);
    QString shown;
    ModalScript rename({[&](QDialog* label) {
        shown = Find<QLineEdit>(label, 1106)->text();
        SetEditText(label, 1106, QStringLiteral("Rinominato"));
        // The dialog starts with the group's current name, "Gruppo 1".
        Click(label, 1107);
    }});
    Press(*view, 1010);
    EXPECT_EQ(shown, QStringLiteral("Gruppo 1"));
    EXPECT_EQ(data.configuration.prefixGroups.groups[1].name, QStringLiteral("Rinominato"));
    EXPECT_EQ(Combo(*view, 1005)->itemText(1), QStringLiteral("Rinominato"));
    // Card 1 belongs to "Gruppo uno", which references group 1, so the rename must change its
    // picture, and the new picture must equal a fresh drawing.
    EXPECT_NE(data.rulePictures.Image(1), before);
    EXPECT_EQ(data.rulePictures.Image(1), ExpectedRuleCard(1));
}

TEST_F(ViewItemsTest, FixedTariffSlotsAreEditableButKeepNameTypeAndPlace)
{
    auto view = MakeView(CValuxaView::kTariffsCommand);
    struct Case {
        int slot;
        bool listsShown;
        const char* refusal;
    } const cases[] = {
        {0, false, "La tariffa centralino a scatti viene utilizzata nel caso il centralino sia configurato come "
                   "contascatti.\nNon è dunque possibile eliminarla."},
        {1, true, "La tariffa generica viene utilizzata nel caso non venga rilevata una regola di tariffazione "
                  "appropriata.\nNon è dunque possibile eliminarla."},
    };
    const int count = data.configuration.tariffs.Count();
    for (const Case& c : cases) {
        ChooseItem(*view, c.slot);
        bool nameOn = true;
        bool typeOn = true;
        // The flags start opposite to the expected values, so the checks fail if the dialog never
        // opens.
        bool listsShown = !c.listsShown;
        ModalScript modify({[&](QDialog* tariff) {
            nameOn = Find<QLineEdit>(tariff, 1043)->isEnabled();
            typeOn = Find<QComboBox>(tariff, 1017)->isEnabled();
            listsShown = Find<QTableWidget>(tariff, 1026)->isVisible();
            // The value typed as 7 is stored as 0.07 in the tariff's answerCharge.
            Find<CNumericEdit>(tariff, 1023)->SetValue(7);
            Click(tariff, 1041);
        }});
        Press(*view, 1006);
        EXPECT_FALSE(nameOn);
        EXPECT_FALSE(typeOn);
        EXPECT_EQ(listsShown, c.listsShown);
        EXPECT_DOUBLE_EQ(data.configuration.tariffs.tariffs[c.slot].answerCharge, 0.07);
        QString message;
        ModalScript remove({Answer(message)});
        Press(*view, 1009);
        // Both fixed slots refuse deletion with their own message, and the tariff count stays the
        // same.
        EXPECT_EQ(message, QString::fromUtf8(c.refusal));
        EXPECT_EQ(data.configuration.tariffs.Count(), count);
    }
}

TEST_F(ViewItemsTest, ClonesAppendWithTheWordUnlessTheNameIsTooLong)
{
    // A name of 56 characters gets no suffix when cloned, while the short name "Breve" gets "
    // Clonata" added. The variation of -0.2 given to slot 3 should travel to its clone.
    data.configuration.tariffs.tariffs[2].name = QString(56, u'n');
    data.configuration.tariffs.tariffs[3].name = QStringLiteral("Breve");
    data.configuration.variations.values[3] = -0.2;
    const int count = data.configuration.tariffs.Count();
    auto view = MakeView(CValuxaView::kTariffsCommand);
    struct Case {
        int slot;
        QString expected;
    } const cases[] = {{2, QString(56, u'n')}, {3, QStringLiteral("Breve Clonata")}};
    int added = 0;
    for (const Case& c : cases) {
        ChooseItem(*view, c.slot);
        QString shown;
        ModalScript clone({[&](QDialog* tariff) {
            shown = Find<QLineEdit>(tariff, 1043)->text();
            EXPECT_TRUE(Find<QLineEdit>(tariff, 1043)->isEnabled());
            Click(tariff, 1041);
        }});
        // Each clone is appended at the end, the variation table grows by one along with it, and
        // the selection stays on the tariff that was cloned.
        Press(*view, 1007);
        ++added;
        EXPECT_EQ(shown, c.expected);
        ASSERT_EQ(data.configuration.tariffs.Count(), count + added);
        EXPECT_EQ(data.configuration.tariffs.tariffs.back().name, c.expected);
        EXPECT_EQ(data.configuration.variations.count, count + added);
        EXPECT_EQ(view->m_selectedTariff, c.slot);
        EXPECT_EQ(Combo(*view, 1005)->count(), count + added);
    }
    // The second clone, taken from slot 3, sits at index count + 1 and carries that slot's
    // variation of -0.2 and a picture of its own.
    EXPECT_DOUBLE_EQ(data.configuration.variations.values[count + 1], -0.2);
    EXPECT_FALSE(data.tariffPictures.Image(count + 1).isNull());
}

TEST_F(ViewItemsTest, DeletingATariffShiftsLaterSlotsVariationsAndRuleIndexes)
{
    UseSmallConfiguration();
    TariffTable& tariffs = data.configuration.tariffs;
    const int count = tariffs.Count();
    // At least seven slots are needed so that slot 5 exists and the last slot differs from every
    // slot touched below.
    ASSERT_GT(count, 6);
    data.configuration.rules.rules[1].tariffSlot = static_cast<std::int16_t>(count - 1);
    data.configuration.variations.values[5] = 0.05;
    const TariffRecord fifth = tariffs.tariffs[5];
    auto view = MakeView(CValuxaView::kTariffsCommand);

    ChooseItem(*view, 2);
    QString message;
    {
        ModalScript used({Answer(message)});
        // Slot 2 is used by both "Zero sei" and "Non cinque"; the message names "Zero sei", the
        // first rule in table order.
        Press(*view, 1009);
    }
    EXPECT_EQ(message, QStringLiteral("Impossibile rimuovere la tariffa in quanto utilizzata dalla regola di "
                                      "tariffazione 'Zero sei'"));
    ChooseItem(*view, 4);
    const QString name = tariffs.tariffs[4].name;
    {
        ModalScript remove({Answer(message, QMessageBox::Yes)});
        Press(*view, 1009);
    }
    EXPECT_EQ(message, QStringLiteral("Sei sicuro di voler rimuovere la tariffa '") + name + u'\'');
    // Deleting slot 4 moves slot 5 and its variation of 0.05 down to index 4. Rule 1 pointed at
    // count - 1 and now points at count - 2, rule 0 keeps slot 2, and the selection moves to 3.
    ASSERT_EQ(tariffs.Count(), count - 1);
    EXPECT_EQ(tariffs.tariffs[4], fifth);
    EXPECT_DOUBLE_EQ(data.configuration.variations.values[4], 0.05);
    EXPECT_EQ(data.configuration.variations.count, count - 1);
    EXPECT_EQ(data.configuration.rules.rules[1].tariffSlot, count - 2);
    EXPECT_EQ(data.configuration.rules.rules[0].tariffSlot, 2);
    EXPECT_EQ(view->m_selectedTariff, 3);

    ModalScript create({[](QDialog* tariff) { Click(tariff, 1041); }});
    // Confirming the new tariff dialog unchanged appends "Tariffa vuota" and brings the count back
    // to where it started.
    Press(*view, 1008);
    EXPECT_EQ(tariffs.Count(), count);
    EXPECT_EQ(tariffs.tariffs.back().name, QStringLiteral("Tariffa vuota"));
}

TEST_F(ViewItemsTest, FileNewOpensTheModesNewItemDialog)
{
    auto view = MakeView(CValuxaView::kRulesCommand);
    struct Case {
        int modeCommand;
        const char* dialog;
    } const cases[] = {{CValuxaView::kRulesCommand, "141"},
                       {CValuxaView::kPrefixesCommand, "501"},
                       {CValuxaView::kTariffsCommand, "132"}};
    for (const Case& c : cases) {
        view->OnCommand(c.modeCommand);
        EXPECT_EQ(view->IsCommandEnabled(CValuxaView::kFileNewCommand), true);
        QString opened;
        ModalScript script({[&](QDialog* dialog) {
            opened = dialog->objectName();
            dialog->reject();
        }});
        view->OnCommand(CValuxaView::kFileNewCommand);
        EXPECT_EQ(opened, QLatin1StringView(c.dialog));
    }
    // History mode offers no new item.
    view->OnCommand(CValuxaView::kHistoryCommand);
    EXPECT_EQ(view->IsCommandEnabled(CValuxaView::kFileNewCommand), false);
}

}  // namespace
