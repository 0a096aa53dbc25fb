// The password, operator and login dialogs of the hotel program, and the change of the logged-in
// operator's password on each backend.
#include "clippedtextcheck.h"
#include "hoteldbtest.h"
#include "language.h"
#include "lodgixstate.h"
#include "logindlg.h"
#include "operatordlg.h"
#include "operatorlogin.h"
#include "passworddlg.h"
#include "widgettesting.h"
#include "windowtitle.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace lodgix {
namespace {

// Finds a line edit whose object name is the decimal form of id; findChild gives nullptr when none
// matches.
QLineEdit* Edit(QWidget& dialog, int id)
{
    return dialog.findChild<QLineEdit*>(QString::number(id));
}

void Type(QWidget& dialog, int id, const QString& text)
{
    // setText fills the field directly, without key events.
    Edit(dialog, id)->setText(text);
}

void Press(QWidget& dialog, int id)
{
    dialog.findChild<QPushButton*>(QString::number(id))->click();
}

// Shows the dialog at the size the program gives it, checks its texts and saves its picture.
void CheckShown(QDialog& dialog, const QString& name, int language)
{
    dialog.show();
    EXPECT_TRUE(HasNoClippedText(dialog)) << name.toStdString() << " " << language;
    // Language 2 is English, as the cases below pair it with the English texts; anything else is
    // saved as Italian.
    SaveScreenshot(dialog, QStringLiteral("lodgix_%1_%2").arg(name, language == 2 ? "en" : "it"));
    // Hidden again so each check starts from a closed dialog.
    dialog.hide();
}

TEST(HotelOperatorDialogs, TextsAndControlsInBothLanguages)
{
    struct TextCase {
        int language;
        QString loginTitle, newTitle, changeTitle, firstLabel, exit;
    };
    // Language 1 pairs with the Italian texts, language 2 with the English ones.
    const TextCase cases[] = {
        {1, "Lodgix - Accesso", "Nuovo operatore", "Cambia password", "Vecchia password", "Esci"},
        {2, "Lodgix - Login", "New operator", "Change password", "Old password", "Exit"},
    };
    for (const TextCase& c : cases) {
        SetLanguage(c.language);
        CLoginDlg login(HotelLoginTexts());
        EXPECT_EQ(login.windowTitle(), c.loginTitle);
        EXPECT_EQ(login.findChild<QPushButton*>(QStringLiteral("1104"))->text(), c.exit);
        CheckShown(login, QStringLiteral("login"), c.language);

        // true builds the first-operator dialog: the administrator box is ticked and cannot be
        // changed, and the first field shows its text, since it is a name.
        COperatorDlg first(true);
        EXPECT_EQ(first.windowTitle(), c.newTitle);
        auto administrator = first.findChild<QCheckBox*>(QStringLiteral("1098"));
        EXPECT_TRUE(administrator->isChecked());
        EXPECT_FALSE(administrator->isEnabled()) << "the first operator is always an administrator";
        EXPECT_EQ(Edit(first, COperatorDlg::kFirstText)->echoMode(), QLineEdit::Normal);
        CheckShown(first, QStringLiteral("operator_new"), c.language);

        // Given a check of the old password, the dialog is the change form: its first field is the
        // old password, masked, and the administrator box is hidden.
        COperatorDlg change(COperatorDlg::OldPasswordCheck([](const QString&) { return true; }));
        EXPECT_EQ(change.windowTitle(), c.changeTitle);
        EXPECT_EQ(change.findChild<QLabel*>(QStringLiteral("1090"))->text(), c.firstLabel);
        EXPECT_EQ(Edit(change, COperatorDlg::kFirstText)->echoMode(), QLineEdit::Password);
        // Shown first, because isVisible is false for any widget whose window is not shown.
        change.show();
        EXPECT_FALSE(change.findChild<QCheckBox*>(QStringLiteral("1098"))->isVisible());
        CheckShown(change, QStringLiteral("operator_change"), c.language);

        CPasswordDlg password;
        EXPECT_EQ(Edit(password, CPasswordDlg::kPassword)->echoMode(), QLineEdit::Password);
        CheckShown(password, QStringLiteral("password"), c.language);
        password.show();
        // The password dialog must be at least as wide as its title bar needs.
        EXPECT_GE(password.width(), TitleBarWidth(password)) << password.windowTitle().toStdString();
        password.hide();
    }
    // Restores language 1, Italian.
    SetLanguage(1);
}

TEST(HotelOperatorDialogs, NewOperatorCommitsOnlyWithNameAndTwiceTheSamePassword)
{
    struct CommitCase {
        const char* what;
        QString name, password, repeat;
        bool accepted;
    };
    // Only the last case gives a name and the same password twice; the repeat that differs only in
    // case shows the comparison is case-sensitive.
    const CommitCase cases[] = {
        {"empty name", "", "Segreta1", "Segreta1", false},
        {"empty password", "mario", "", "", false},
        {"repeat differs", "mario", "Segreta1", "segreta1", false},
        {"all given", "mario", "Segreta1", "Segreta1", true},
    };
    for (const CommitCase& c : cases) {
        COperatorDlg dialog(false);
        dialog.show();
        Type(dialog, COperatorDlg::kFirstText, c.name);
        Type(dialog, COperatorDlg::kPassword, c.password);
        Type(dialog, COperatorDlg::kRepeat, c.repeat);
        MessageBoxRecorder boxes;
        Press(dialog, COperatorDlg::kOk);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.what;
        // An accepted dialog closes; a refused one stays open after its single error box.
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.what;
        if (!c.accepted) {
            ASSERT_EQ(boxes.Seen().size(), 1u) << c.what;
            EXPECT_EQ(boxes.Seen()[0].text, QStringLiteral("Dati immessi non corretti"));
            EXPECT_EQ(boxes.Seen()[0].title, QStringLiteral("Lodgix"));
            EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
            EXPECT_EQ(Edit(dialog, COperatorDlg::kFirstText)->text(), c.name) << "what was typed stays";
        } else {
            EXPECT_EQ(dialog.UserName(), c.name);
            EXPECT_EQ(dialog.Password(), c.password);
            // The dialog was built with false, and the result shows no administrator.
            EXPECT_FALSE(dialog.Administrator());
        }
    }
}

TEST(HotelOperatorDialogs, ReturnConfirmsTheNewOperatorAsItsOkDoes)
{
    COperatorDlg dialog(false);
    dialog.show();
    Type(dialog, COperatorDlg::kFirstText, QStringLiteral("mario"));
    Type(dialog, COperatorDlg::kPassword, QStringLiteral("Segreta1"));
    Type(dialog, COperatorDlg::kRepeat, QStringLiteral("Segreta1"));
    MessageBoxRecorder boxes;
    // Return in the last field confirms as OK does: no box, the dialog closed and accepted with
    // the name typed.
    QTest::keyClick(Edit(dialog, COperatorDlg::kRepeat), Qt::Key_Return);
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.UserName(), QStringLiteral("mario"));
}

TEST(HotelOperatorDialogs, EnterAndEscapeCloseOnlyThePasswordRequest)
{
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        COperatorDlg operatorDialog(false);
        CLoginDlg login(HotelLoginTexts());
        for (QDialog* dialog : {static_cast<QDialog*>(&operatorDialog), static_cast<QDialog*>(&login)}) {
            // Return confirms the new-operator dialog and the login, each as its OK does (their own tests).
            if (key == Qt::Key_Return)
                continue;
            dialog->show();
            QTest::keyClick(dialog, static_cast<Qt::Key>(key));
            EXPECT_TRUE(dialog->isVisible()) << dialog->objectName().toStdString() << " " << key;
        }
        CPasswordDlg password;
        password.show();
        Type(password, CPasswordDlg::kPassword, QStringLiteral("Tamp5830"));
        // The password request closes on both keys: Return accepts it, Escape rejects it.
        QTest::keyClick(Edit(password, CPasswordDlg::kPassword), static_cast<Qt::Key>(key));
        EXPECT_FALSE(password.isVisible()) << key;
        EXPECT_EQ(password.result(), key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected);
    }
}

class ChangePasswordTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (IsSkipped())
            return;
        // The operators table is created for the test, then mario is inserted with the password
        // Banco22 and his new id is kept in m_operator.
        ASSERT_EQ(Db().EnsureGlobalTable(HotelTable::kOperators), kNoError);
        ASSERT_EQ(Db().InsertOperator(QStringLiteral("mario"), QStringLiteral("Banco22"), false, m_operator.id), kNoError);
        m_operator.userName = QStringLiteral("mario");
    }

    bool LogsIn(const QString& password)
    {
        bool administrator = false;
        int id = 0;
        // True only when the login succeeds and yields mario's id, so a password that works for
        // another operator does not count.
        return Db().CheckOperatorLogin(m_operator.userName, password, administrator, id) && id == m_operator.id;
    }

    CurrentOperator m_operator;
};

TEST_P(ChangePasswordTest, TheOldPasswordIsCheckedExactlyAndTheNewOneStored)
{
    struct ChangeCase {
        const char* what;
        QString old, fresh, repeat;
        QStringList boxes;
        bool changed;
    };
    // The one case that changes the password comes last; each earlier case must find Banco22 still
    // valid, which is also what its LogsIn checks confirm.
    const ChangeCase cases[] = {
        {"old password in other case", "banco22", "Nuova33", "Nuova33", {"Dati immessi non corretti"}, false},
        {"repeat differs", "Banco22", "Nuova33", "Nuova34", {"Dati immessi non corretti"}, false},
        {"another operator's password", "Segreta1", "Nuova33", "Nuova33", {"Dati immessi non corretti"}, false},
        {"right", "Banco22", "Nuova33", "Nuova33", {"Password modificata con successo"}, true},
    };
    int other = 0;
    // A second operator, so a password that is right for someone else can be tried as mario's old
    // one.
    ASSERT_EQ(Db().InsertOperator(QStringLiteral("admin"), QStringLiteral("Segreta1"), true, other), kNoError);
    for (const ChangeCase& c : cases) {
        QStringList seen;
        const auto answer = [&](QDialog* dialog) {
            if (auto box = qobject_cast<QMessageBox*>(dialog)) {
                seen << box->text();
                box->accept();
                return;
            }
            // A refusal's box opens while OK is pressed: the other answerer, whose timer is free, takes
            // it; the dialog still open afterwards is cancelled.
            Type(*dialog, COperatorDlg::kFirstText, c.old);
            Type(*dialog, COperatorDlg::kPassword, c.fresh);
            Type(*dialog, COperatorDlg::kRepeat, c.repeat);
            Press(*dialog, COperatorDlg::kOk);
            // The old password is checked on a thread of the dialog's own: its answer comes as an event.
            auto change = qobject_cast<COperatorDlg*>(dialog);
            ASSERT_TRUE(change);
            // Waits up to 10 s until the check has answered and the dialog has acted on the
            // answer.
            EXPECT_TRUE(QTest::qWaitFor([change] { return !change->IsChecking(); }, 10000));
        };
        ModalAnswerer first(answer);
        ModalAnswerer second(answer);
        // No parent is passed; the return value tells whether the password was changed.
        EXPECT_EQ(ChangeOperatorPassword(Db(), m_operator, nullptr), c.changed) << c.what;
        EXPECT_EQ(seen, c.boxes) << c.what;
        EXPECT_EQ(LogsIn(QStringLiteral("Nuova33")), c.changed) << c.what;
        // Exactly one of the two passwords logs in after each case: Nuova33 after the change,
        // Banco22 otherwise.
        EXPECT_EQ(LogsIn(QStringLiteral("Banco22")), !c.changed) << c.what;
    }
}

TEST(HotelOperatorDialogs, TheOldPasswordIsCheckedOffTheWindowThreadWhileTheWindowAnswers)
{
    struct Case {
        const char* what;
        bool matches;
        QDialog::DialogCode result;
    };
    for (const Case& c : {Case{"right", true, QDialog::Accepted}, Case{"wrong", false, QDialog::Rejected}}) {
        SCOPED_TRACE(c.what);
        // The check blocks on this future until the test releases it, so the dialog can be looked
        // at while the check is still running.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> onWindowThread{false};
        std::atomic<bool> started{false};
        COperatorDlg dialog(COperatorDlg::OldPasswordCheck([&, released](const QString& typed) {
            // A check run on the window thread is noted and answers at once, so a wrong thread
            // shows as a failure rather than a hang.
            if (QThread::currentThread() == qApp->thread()) {
                onWindowThread = true;  // the window would freeze: answer at once rather than hang the test
                return c.matches && typed == QStringLiteral("Vecchia1");
            }
            // Marks that the check has started on another thread, then waits for the release.
            started = true;
            released.wait();
            return c.matches && typed == QStringLiteral("Vecchia1");
        }));
        dialog.show();
        Type(dialog, COperatorDlg::kFirstText, QStringLiteral("Vecchia1"));
        Type(dialog, COperatorDlg::kPassword, QStringLiteral("Nuova33"));
        Type(dialog, COperatorDlg::kRepeat, QStringLiteral("Nuova33"));
        Press(dialog, COperatorDlg::kOk);
        EXPECT_FALSE(onWindowThread);
        ASSERT_TRUE(dialog.IsChecking());
        // Waits until the check is actually running on its thread before the window is examined.
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
        // The window handles its events meanwhile, with nothing to press twice.
        bool timerRan = false;
        // A zero-delay timer runs only if the window's event loop is free while the check is
        // blocked.
        QTimer::singleShot(0, &dialog, [&] { timerRan = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, 5000));
        // While checking, OK and the first field are disabled, so nothing can be pressed or typed
        // twice.
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QString::number(COperatorDlg::kOk))->isEnabled());
        EXPECT_FALSE(Edit(dialog, COperatorDlg::kFirstText)->isEnabled());
        EXPECT_TRUE(dialog.isVisible());

        QStringList boxes;
        // The answerer is set up before the release, so the refusal box opened by the answer is
        // taken and recorded.
        ModalAnswerer answerer([&](QDialog* box) {
            if (auto message = qobject_cast<QMessageBox*>(box))
                boxes << message->text();
            box->accept();
        });
        // Releases the check; the dialog then acts on its answer through the event loop.
        release.set_value();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsChecking(); }, 10000));
        if (c.matches) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            EXPECT_TRUE(dialog.isVisible()) << "it stays open with what was typed";
            EXPECT_EQ(boxes, QStringList{QStringLiteral("Dati immessi non corretti")});
            // A wrong old password re-enables the fields and keeps what was typed.
            EXPECT_TRUE(Edit(dialog, COperatorDlg::kFirstText)->isEnabled());
            EXPECT_EQ(Edit(dialog, COperatorDlg::kFirstText)->text(), QStringLiteral("Vecchia1"));
        }
    }
}

TEST(HotelOperatorDialogs, CancelAndTheDialogsEndReturnWhileTheCheckStillRuns)
{
    // The first pass presses Cancel and then destroys the dialog; the second destroys it only.
    // Both must return while the check is still blocked.
    for (const bool destroyOnly : {false, true}) {
        SCOPED_TRACE(destroyOnly ? "the dialog ends" : "Cancel");
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> start;
        std::future<void> started = start.get_future();
        std::atomic<bool> checkEnded{false};
        auto dialog = std::make_unique<COperatorDlg>(COperatorDlg::OldPasswordCheck([&, released](const QString&) {
            start.set_value();
            // Held until the window has given the check up; a window that waits for it is let go after a
            // while so that the test ends, failing.
            released.wait_for(std::chrono::seconds(20));
            checkEnded = true;
            return true;
        }));
        dialog->show();
        Type(*dialog, COperatorDlg::kFirstText, QStringLiteral("Vecchia1"));
        Type(*dialog, COperatorDlg::kPassword, QStringLiteral("Nuova33"));
        Type(*dialog, COperatorDlg::kRepeat, QStringLiteral("Nuova33"));
        Press(*dialog, COperatorDlg::kOk);
        ASSERT_TRUE(dialog->IsChecking());
        // Waits until the check is running, so Cancel and destruction meet it in progress.
        started.wait();

        if (!destroyOnly) {
            dialog->findChild<QPushButton*>(QString::number(COperatorDlg::kCancel))->click();
            // Cancel returns before the check has ended: the dialog is rejected, hidden and no
            // longer checking.
            EXPECT_FALSE(checkEnded) << "Cancel waited for the check";
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_FALSE(dialog->IsChecking());
        }
        dialog.reset();
        // Destroying the dialog does not wait for the check either.
        EXPECT_FALSE(checkEnded) << "the dialog's end waited for the check";
        release.set_value();
        // The late answer finds nobody to tell.
        ASSERT_TRUE(QTest::qWaitFor([&] { return checkEnded.load(); }, 10000));
        QApplication::processEvents();
    }
}

// Runs the password-change cases once per database backend.
INSTANTIATE_DB_TEST(ChangePasswordTest);

}  // namespace
}  // namespace lodgix
