/*
 * These tests cover the number-editing dialog. SetNumber supplies the starting number, the line
 * edit is capped at kMaxLength characters, and Number returns the edited text only after OK
 * accepts it; after Cancel or a refusal it returns the number given. OK refuses any text with
 * characters other than digits, raising one critical box and keeping the dialog open. An empty
 * text is accepted.
 */
#include "editnumberdlg.h"

#include "dialogtestsupport.h"
#include "stringtable.h"
#include "widgettesting.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

class EditNumberDlgTest : public ConsoleDialogTest {};

TEST_P(EditNumberDlgTest, TwentyDigitsAndNoTwentyFirst)
{
    CEditNumberDlg dialog;
    dialog.SetNumber(QStringLiteral("0039051"));
    ShowAndShoot(dialog, QStringLiteral("editnumberdlg"));
    EXPECT_EQ(dialog.windowTitle(), English() ? "Edit number" : "Modifica numero");
    auto edit = Find<QLineEdit>(dialog, CEditNumberDlg::kNumber);
    edit->clear();
    // Typing one character more than kMaxLength leaves exactly kMaxLength characters, so the edit
    // itself enforces the cap.
    QTest::keyClicks(edit, QString(CEditNumberDlg::kMaxLength + 1, u'7'));
    EXPECT_EQ(edit->text(), QString(CEditNumberDlg::kMaxLength, u'7'));
    Find<QPushButton>(dialog, CEditNumberDlg::kOk)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Number(), QString(CEditNumberDlg::kMaxLength, u'7'));
}

TEST_P(EditNumberDlgTest, CancelKeepsTheNumberGiven)
{
    CEditNumberDlg dialog;
    dialog.SetNumber(QStringLiteral("051"));
    dialog.show();
    Find<QLineEdit>(dialog, CEditNumberDlg::kNumber)->setText(QStringLiteral("052"));
    Find<QPushButton>(dialog, CEditNumberDlg::kCancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Number(), "051");
}

// The PBX's phone book holds digits only: anything else is refused with the wrong-number box and the
// dialog stays open with the number it had.
TEST_P(EditNumberDlgTest, WhatThePhoneBookCannotHoldIsRefused)
{
    CEditNumberDlg dialog;
    dialog.SetNumber(QStringLiteral("051"));
    dialog.show();
    auto edit = Find<QLineEdit>(dialog, CEditNumberDlg::kNumber);
    // Letters, a space, '+', '*' and '#' are each refused, whether they appear at the start, in
    // the middle or at the end.
    for (const QString& wrong : {QStringLiteral("abc#12x"), QStringLiteral("06 1234"), QStringLiteral("+3906"),
                                 QStringLiteral("*21"), QStringLiteral("12#")}) {
        edit->setText(wrong);
        MessageBoxRecorder boxes;
        Find<QPushButton>(dialog, CEditNumberDlg::kOk)->click();
        ASSERT_EQ(boxes.Seen().size(), 1u) << wrong.toStdString();
        // The program's "error code" label (not the call list's title, which the common table's id holds here).
        EXPECT_EQ(boxes.Seen()[0].text, LoadResString(15061) + u'\n' + LoadResString(10013) + QStringLiteral(" 61\n"));
        EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(dialog.isVisible()) << wrong.toStdString();
        // After each refusal, Number still returns the given "051".
        EXPECT_EQ(dialog.Number(), "051");
    }
    // An empty number clears the position.
    for (const QString& right : {QStringLiteral("0612345"), QString()}) {
        // show() reopens the dialog, which the previous accepted OK closed.
        dialog.show();
        edit->setText(right);
        MessageBoxRecorder none;
        Find<QPushButton>(dialog, CEditNumberDlg::kOk)->click();
        EXPECT_TRUE(none.Seen().empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Both a digits-only number and an empty text are accepted, and Number returns them as
        // typed.
        EXPECT_EQ(dialog.Number(), right);
    }
}

CONSOLE_DIALOG_TEST_LANGUAGES(EditNumberDlgTest);

}  // namespace
