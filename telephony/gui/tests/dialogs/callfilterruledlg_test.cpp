/*
 * These tests cover the incoming-call filter rule dialog. A CallFilterRule is handed to
 * CCallFilterRuleDlg, which spreads the rule across match, number, action, extension and
 * destination fields when it opens, and writes the rule back only when OK accepts. FieldsOf
 * collects those widgets by id so each test can read and drive them. The tests check that a rule
 * reopens as the expected fields and saves back to identical bytes, that OK refuses incomplete
 * input, and that switching the action clears its argument. They also check the texts and
 * extension names in each language.
 */
#include "callfilterruledlg.h"

#include "dialogtestsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class CallFilterRuleDlgTest : public ConsoleDialogTest {
protected:
    // These widget pointers belong to the dialog passed to FieldsOf and are usable only while that
    // dialog exists.
    struct Fields {
        QLineEdit* number;
        QComboBox* match;
        QComboBox* action;
        QComboBox* extension;
        QLineEdit* destination;
        QPushButton* ok;
    };
    static Fields FieldsOf(QDialog& dialog)
    {
        return {Find<QLineEdit>(dialog, CCallFilterRuleDlg::kNumber), Find<QComboBox>(dialog, CCallFilterRuleDlg::kMatch),
                Find<QComboBox>(dialog, CCallFilterRuleDlg::kAction),
                Find<QComboBox>(dialog, CCallFilterRuleDlg::kExtension),
                Find<QLineEdit>(dialog, CCallFilterRuleDlg::kDestination),
                Find<QPushButton>(dialog, CCallFilterRuleDlg::kOk)};
    }
};

TEST_P(CallFilterRuleDlgTest, RuleOpensAsItsFieldsAndSavesTheSameBytes)
{
    // A pattern starting with '*' opens as "begins with", with the star stripped from the number;
    // a pattern without it opens as "is". For action 1 the argument selects the extension index,
    // so "5" opens extension 5; for action 2 it fills the destination.
    const struct {
        const char* pattern;
        std::uint8_t action;
        const char* argument;
        int match;
        const char* number;
        int extension;
        const char* destination;
        const char* shot;
    } cases[] = {
        {"*0039", 0, "", CCallFilterRuleDlg::kBeginsWith, "0039", 0, "", "callfilterruledlg_reject"},
        {"051223344", 1, "5", CCallFilterRuleDlg::kIs, "051223344", 5, "", "callfilterruledlg_extension"},
        {"*02", 2, "3355551234", CCallFilterRuleDlg::kBeginsWith, "02", 0, "3355551234", "callfilterruledlg_number"},
    };
    for (const auto& c : cases) {
        CallFilterRule rule{QString::fromUtf8(c.pattern), c.action, QString::fromUtf8(c.argument)};
        // The bytes are captured before the dialog opens and compared after OK. Opening and saving
        // an unchanged rule must therefore lose nothing.
        const QByteArray before = rule.Write();
        CCallFilterRuleDlg dialog(rule, context);
        ShowAndShoot(dialog, QString::fromUtf8(c.shot));
        const Fields f = FieldsOf(dialog);
        EXPECT_EQ(f.match->currentIndex(), c.match) << c.pattern;
        EXPECT_EQ(f.number->text(), c.number);
        EXPECT_EQ(f.action->currentIndex(), c.action);
        EXPECT_EQ(f.extension->currentIndex(), c.extension);
        EXPECT_EQ(f.destination->text(), c.destination);
        // Only the field that the chosen action uses is visible.
        EXPECT_EQ(f.extension->isVisible(), c.action == CallFilterRule::kTransferToExtension);
        EXPECT_EQ(f.destination->isVisible(), c.action == CallFilterRule::kTransferToNumber);
        f.ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(rule.Write(), before) << c.pattern;
    }
}

TEST_P(CallFilterRuleDlgTest, OkRefusesAnEmptyNumberOrDestination)
{
    // Each case is {number, action, destination}: an empty number for reject and for transfer to
    // extension, and a non-empty number with an empty destination for transfer to number.
    const struct {
        const char* number;
        int action;
        const char* destination;
    } cases[] = {{"", 0, ""}, {"", 1, ""}, {"051", 2, ""}};
    for (const auto& c : cases) {
        CallFilterRule rule{QStringLiteral("*0039"), 0, {}};
        const QByteArray before = rule.Write();
        CCallFilterRuleDlg dialog(rule, context);
        dialog.show();
        const Fields f = FieldsOf(dialog);
        f.action->setCurrentIndex(c.action);
        f.number->setText(QString::fromUtf8(c.number));
        f.destination->setText(QString::fromUtf8(c.destination));
        f.ok->click();
        // The dialog stays open and the rule's bytes are unchanged, so a refused OK writes nothing
        // back.
        EXPECT_TRUE(dialog.isVisible()) << c.number << " " << c.action;
        EXPECT_EQ(rule.Write(), before);
    }
}

TEST_P(CallFilterRuleDlgTest, ActionChangeResetsTheExtensionAndTheNumber)
{
    CallFilterRule rule{QStringLiteral("051"), CallFilterRule::kTransferToExtension, QStringLiteral("7")};
    CCallFilterRuleDlg dialog(rule, context);
    dialog.show();
    const Fields f = FieldsOf(dialog);
    ASSERT_EQ(f.extension->currentIndex(), 7);
    f.action->setCurrentIndex(CallFilterRule::kTransferToNumber);
    f.destination->setText(QStringLiteral("3355551234"));
    // Switching the action away and back resets the extension to index 0 and clears the typed
    // destination.
    f.action->setCurrentIndex(CallFilterRule::kTransferToExtension);
    EXPECT_EQ(f.extension->currentIndex(), 0);
    EXPECT_TRUE(f.destination->text().isEmpty());
    // "Begins with" adds the star on saving, so the number "051" is saved as the pattern "*051".
    f.match->setCurrentIndex(CCallFilterRuleDlg::kBeginsWith);
    f.ok->click();
    EXPECT_EQ(rule.pattern, "*051");
    EXPECT_EQ(rule.action, CallFilterRule::kTransferToExtension);
    // For transfer to extension the argument is the extension index, here the reset index 0.
    EXPECT_EQ(rule.argument, "0");
}

TEST_P(CallFilterRuleDlgTest, TextsAndExtensionNames)
{
    CallFilterRule rule;
    CCallFilterRuleDlg dialog(rule, context);
    const Fields f = FieldsOf(dialog);
    EXPECT_EQ(dialog.windowTitle(), English() ? "Incoming call filter" : "Filtro chiamate in ingresso");
    EXPECT_EQ(f.action->itemText(0), English() ? "Reject" : "Rifiuta");
    EXPECT_EQ(f.action->itemText(2), English() ? "Transfer to number" : "Trasferisci a numero");
    EXPECT_EQ(f.match->itemText(1), English() ? "The number begins with" : "Il numero inizia per");
    // The extension combo has one entry per extension. The labelled extension shows its label, and
    // the others show the context's name, starting with "INT. ".
    ASSERT_EQ(f.extension->count(), kExtensions);
    EXPECT_EQ(f.extension->itemText(kLabelledExtension), kLabel);
    EXPECT_EQ(f.extension->itemText(0), context.ExtensionName(0));
    EXPECT_TRUE(f.extension->itemText(0).startsWith("INT. "));
    // The number field accepts 20 characters and the destination field 21.
    EXPECT_EQ(f.number->maxLength(), 20);
    EXPECT_EQ(f.destination->maxLength(), 21);
}

CONSOLE_DIALOG_TEST_LANGUAGES(CallFilterRuleDlgTest);

}  // namespace
