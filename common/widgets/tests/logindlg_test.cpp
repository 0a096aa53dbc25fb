/*
 * Tests CLoginDlg through its widgets. Each case builds a fresh fixture that shows the dialog and
 * fills its fields, which are found by numeric object names. It then presses OK, Enter, Escape or
 * Exit, while a MessageBoxRecorder records the message boxes raised, and checks visibility, result
 * and box texts.
 */
#include "logindlg.h"

#include "clippedtextcheck.h"
#include "waitfor.h"
#include "widgettesting.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The tests use the first text as the window title, the fourth as Exit's caption, and the fifth
// and sixth as the error box's text and title.
const CLoginDlg::Texts kTexts{QStringLiteral("Lodgix - Accesso"), QStringLiteral("Username"), QStringLiteral("Password"),
                              QStringLiteral("Esci"), QStringLiteral("Dati immessi non corretti"), QStringLiteral("Lodgix")};

struct LoginFixture {
    LoginFixture() { dialog.show(); }
    // Object names are the ids written in decimal; a missing child returns null, and the test
    // would then crash at the dereference.
    QLineEdit* Edit(int id) { return dialog.findChild<QLineEdit*>(QString::number(id)); }
    QPushButton* Button(int id) { return dialog.findChild<QPushButton*>(QString::number(id)); }

    CLoginDlg dialog{kTexts};
};

TEST(LoginDlg, BothFieldsAreNeeded)
{
    const struct {
        const char* user;
        const char* password;
        bool accepted;
    } cases[] = {{"", "", false}, {"mario", "", false}, {"", "segreta", false}, {"mario", "segreta", true}};
    for (const auto& c : cases) {
        // A new dialog per case, so one closed by an earlier case cannot affect the next.
        LoginFixture f;
        f.Edit(CLoginDlg::kUserName)->setText(QString::fromLatin1(c.user));
        f.Edit(CLoginDlg::kPassword)->setText(QString::fromLatin1(c.password));
        // Made after the fields are set, so it counts only the boxes the click raises.
        MessageBoxRecorder boxes;
        f.Button(CLoginDlg::kOk)->click();
        EXPECT_EQ(f.dialog.isVisible(), !c.accepted) << c.user << "/" << c.password;
        EXPECT_EQ(boxes.Seen().size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_EQ(boxes.Seen()[0].title, "Lodgix");
            EXPECT_EQ(boxes.Seen()[0].text, "Dati immessi non corretti");
        } else {
            EXPECT_EQ(f.dialog.UserName(), "mario");
            EXPECT_EQ(f.dialog.Password(), "segreta");
        }
    }
}

TEST(LoginDlg, EnterConfirmsEscapeDoesNothingExitCancels)
{
    {
        LoginFixture f;
        // Waits for exposure, so the clipping check and screenshot see a laid-out, painted dialog.
        ASSERT_TRUE(WaitFor([&] { return f.dialog.windowHandle() && f.dialog.windowHandle()->isExposed(); }));
        EXPECT_TRUE(HasNoClippedText(f.dialog));
        SaveScreenshot(f.dialog, QStringLiteral("logindlg"));
        f.Edit(CLoginDlg::kUserName)->setText(QStringLiteral("mario"));
        f.Edit(CLoginDlg::kPassword)->setText(QStringLiteral("segreta"));
        QTest::keyClick(f.Edit(CLoginDlg::kPassword), Qt::Key_Escape);
        EXPECT_TRUE(f.dialog.isVisible());
        f.Button(CLoginDlg::kExit)->click();
        EXPECT_FALSE(f.dialog.isVisible());
        EXPECT_EQ(f.dialog.result(), QDialog::Rejected);
    }
    // Enter in either field is the OK button's commit: both fields filled close it, an empty one shows the
    // program's message and keeps it open.
    const struct {
        Qt::Key key;
        int field;
        const char* password;
        bool accepted;
    } cases[] = {{Qt::Key_Return, CLoginDlg::kPassword, "segreta", true},
                 {Qt::Key_Enter, CLoginDlg::kUserName, "segreta", true},
                 {Qt::Key_Return, CLoginDlg::kUserName, "", false}};
    for (const auto& c : cases) {
        LoginFixture f;
        f.Edit(CLoginDlg::kUserName)->setText(QStringLiteral("mario"));
        f.Edit(CLoginDlg::kPassword)->setText(QString::fromLatin1(c.password));
        MessageBoxRecorder boxes;
        QTest::keyClick(f.Edit(c.field), c.key);
        EXPECT_EQ(f.dialog.isVisible(), !c.accepted) << c.key;
        // A refused dialog was never accepted, so result() keeps QDialog's default of Rejected.
        EXPECT_EQ(f.dialog.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected) << c.key;
        ASSERT_EQ(boxes.Seen().size(), c.accepted ? 0u : 1u) << c.key;
        if (!c.accepted) {
            EXPECT_EQ(boxes.Seen()[0].text, "Dati immessi non corretti");
        }
    }
}

TEST(LoginDlg, FieldsTakeAtMost63CharactersAndThePasswordIsMasked)
{
    LoginFixture f;
    for (const int id : {CLoginDlg::kUserName, CLoginDlg::kPassword}) {
        // Sends 64 keystrokes; the 63-character limit drops the last one, leaving 63.
        QTest::keyClicks(f.Edit(id), QString(64, u'a'));
        EXPECT_EQ(f.Edit(id)->text().size(), 63) << id;
    }
    EXPECT_EQ(f.Edit(CLoginDlg::kPassword)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.dialog.windowTitle(), "Lodgix - Accesso");
    EXPECT_EQ(f.Button(CLoginDlg::kExit)->text(), "Esci");
}

}  // namespace
