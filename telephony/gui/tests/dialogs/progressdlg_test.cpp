/*
 * Checks the progress dialog opened modeless over a main window, once per console language as
 * English() tells. SetProgress moves both the percent text and the bar and returns the position it
 * replaces. The status text stays across steps. Cancel clicks are gathered and read once by
 * TakeCancelRequest while the dialog refuses to close, and the owner is disabled while the dialog
 * lives, then gets back the enabled state it had before.
 */
#include "progressdlg.h"

#include "dialogtestsupport.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

namespace {

// A string table id; the title is checked against its text in each language.
constexpr unsigned kCaption = 1024;  // "Attendere prego..."

class ProgressDlgTest : public ConsoleDialogTest {};

TEST_P(ProgressDlgTest, PercentTextOfThePosition)
{
    QMainWindow owner;
    owner.show();
    CProgressDlg dialog(kCaption);
    ASSERT_TRUE(dialog.CreateModeless(&owner));
    EXPECT_EQ(dialog.windowTitle(), English() ? "Please wait..." : "Attendere prego...");
    // Before the first step the text has spaces around the number; after SetProgress it is the
    // bare number and a percent sign.
    EXPECT_EQ(dialog.PercentText(), " 0 %");
    const struct {
        int position;
        const char* percent;
        int previous;
    } cases[] = {{50, "50%", 0}, {100, "100%", 50}, {0, "0%", 100}, {99, "99%", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(dialog.SetProgress(c.position), c.previous) << c.position;
        EXPECT_EQ(dialog.PercentText(), c.percent) << c.position;
        // The bar holds the raw position, so 99 reads 99.
        EXPECT_EQ(Find<QProgressBar>(dialog, CProgressDlg::kBar)->value(), c.position);
    }
    dialog.SetStatusText(QStringLiteral("Registrazione 3 di 7"));
    // A step after SetStatusText must not overwrite the status line.
    dialog.SetProgress(50);
    EXPECT_EQ(Find<QLabel>(dialog, CProgressDlg::kStatus)->text(), "Registrazione 3 di 7");
    ShowAndShoot(dialog, QStringLiteral("progressdlg"));
}

TEST_P(ProgressDlgTest, SeveralCancelsAreReadOnceAndTheDialogStays)
{
    QMainWindow owner;
    owner.show();
    CProgressDlg dialog(kCaption);
    dialog.CreateModeless(&owner);
    QPushButton* cancel = Find<QPushButton>(dialog, CProgressDlg::kCancel);
    EXPECT_FALSE(dialog.TakeCancelRequest());
    cancel->click();
    cancel->click();
    // Neither the clicks nor a close request hide the dialog.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    // Two clicks give one true, and reading it clears the request, so the next read is false.
    EXPECT_TRUE(dialog.TakeCancelRequest());
    EXPECT_FALSE(dialog.TakeCancelRequest());
}

TEST_P(ProgressDlgTest, ClickPostedBeforeAStepIsHandledByTheStep)
{
    QMainWindow owner;
    owner.show();
    CProgressDlg dialog(kCaption);
    dialog.CreateModeless(&owner);
    // A click that waits in the queue, as one the user made during the caller's loop.
    QMetaObject::invokeMethod(Find<QPushButton>(dialog, CProgressDlg::kCancel), "click", Qt::QueuedConnection);
    // The step handles pending events, so the click waiting in the queue is recorded before
    // SetProgress returns.
    dialog.SetProgress(10);
    EXPECT_TRUE(dialog.TakeCancelRequest());
}

TEST_P(ProgressDlgTest, OwnerIsDisabledWhileUpAndKeepsItsFormerState)
{
    for (const bool enabledBefore : {true, false}) {
        QMainWindow owner;
        owner.setEnabled(enabledBefore);
        owner.show();
        {
            CProgressDlg dialog(kCaption);
            // A bare QMainWindow has no central widget, so the window itself becomes the parent
            // here.
            dialog.CreateModeless(owner.centralWidget() ? owner.centralWidget() : &owner);
            EXPECT_FALSE(owner.isEnabled());
            EXPECT_TRUE(dialog.isEnabled()) << "the dialog itself takes clicks";
        }
        // The dialog is gone at the end of the block, and the owner is enabled or disabled as it
        // was before, not simply enabled.
        EXPECT_EQ(owner.isEnabled(), enabledBefore);
    }
}

CONSOLE_DIALOG_TEST_LANGUAGES(ProgressDlgTest);

}  // namespace
