/*
 * Checks the text dialog in each console language. An empty starting text opens it for entry and
 * any other text for viewing, which picks the title and leaves Cancel usable only in entry. OK
 * with an empty text leaves the dialog open, while OK with text accepts it and hands the text back
 * through Text(). In view mode, focus placed on the text goes to OK, and the editor cuts what is
 * set into it to kMaxLength characters.
 */
#include "textdlg.h"

#include "dialogtestsupport.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class TextDlgTest : public ConsoleDialogTest {};

TEST_P(TextDlgTest, ModeByTheGivenText)
{
    const struct {
        const char* text;
        bool viewMode;
        const char* italian;
        const char* english;
    } cases[] = {{"", false, "Inserisci testo", "Enter text"},
                 {"Chiamare il signor Rossi alle 10", true, "Visualizza testo", "View text"}};
    for (const auto& c : cases) {
        CTextDlg dialog(QString::fromUtf8(c.text));
        ShowAndShoot(dialog, c.viewMode ? QStringLiteral("textdlg_view") : QStringLiteral("textdlg_entry"));
        EXPECT_EQ(dialog.IsViewMode(), c.viewMode);
        EXPECT_EQ(dialog.windowTitle(), English() ? c.english : c.italian);
        // Cancel is disabled only while viewing.
        EXPECT_EQ(Find<QPushButton>(dialog, CTextDlg::kCancel)->isEnabled(), !c.viewMode);
        EXPECT_EQ(Find<QPlainTextEdit>(dialog, CTextDlg::kText)->toPlainText(), QString::fromUtf8(c.text));
    }
}

TEST_P(TextDlgTest, OkWithAnEmptyTextKeepsItOpen)
{
    CTextDlg dialog(QString{});
    dialog.show();
    auto ok = Find<QPushButton>(dialog, CTextDlg::kOk);
    ok->click();
    // The first click finds nothing typed, and the dialog stays up.
    EXPECT_TRUE(dialog.isVisible());
    Find<QPlainTextEdit>(dialog, CTextDlg::kText)->setPlainText(QStringLiteral("Nota"));
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Text(), "Nota");
}

TEST_P(TextDlgTest, InViewModeTheFocusMovesFromTheTextToOk)
{
    CTextDlg dialog(QStringLiteral("Sveglia alle 7"));
    dialog.show();
    dialog.activateWindow();
    auto edit = Find<QPlainTextEdit>(dialog, CTextDlg::kText);
    edit->setFocus();
    // Lets the focus change be handled before it is read.
    QApplication::processEvents();
    EXPECT_EQ(dialog.focusWidget(), Find<QPushButton>(dialog, CTextDlg::kOk));
}

TEST_P(TextDlgTest, TextBeyond512CharactersIsCut)
{
    CTextDlg dialog(QString{});
    auto edit = Find<QPlainTextEdit>(dialog, CTextDlg::kText);
    // One character more than the limit: the last one is dropped, so the size equals kMaxLength.
    edit->setPlainText(QString(CTextDlg::kMaxLength + 1, u'x'));
    EXPECT_EQ(edit->toPlainText().size(), CTextDlg::kMaxLength);
}

CONSOLE_DIALOG_TEST_LANGUAGES(TextDlgTest);

}  // namespace
