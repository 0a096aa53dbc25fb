/*
 * Checks that TitleBarWidth grows with the title's length and stays positive, then that
 * KeepTitleWhole makes a dialog at least as wide as its title bar, both after adjustSize and once
 * shown.
 */
#include "windowtitle.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(WindowTitle, ALongerTitleNeedsAWiderWindowAndALayoutKeepsTheRoom)
{
    QDialog shortTitle;
    shortTitle.setWindowTitle(QStringLiteral("Ok"));
    QDialog longTitle;
    longTitle.setWindowTitle(QStringLiteral("Seleziona documento da produrre/stampare"));
    EXPECT_GT(TitleBarWidth(longTitle), TitleBarWidth(shortTitle));
    EXPECT_GT(TitleBarWidth(shortTitle), 0);

    // A small dialog whose layout alone would make it narrower than its title.
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Password request"));
    auto layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Pw"), &dialog));
    dialog.adjustSize();
    // Without this precondition the checks after KeepTitleWhole would pass even if it changed
    // nothing.
    ASSERT_LT(dialog.width(), TitleBarWidth(dialog));
    KeepTitleWhole(dialog);
    dialog.adjustSize();
    EXPECT_GE(dialog.width(), TitleBarWidth(dialog));
    dialog.show();
    EXPECT_GE(dialog.width(), TitleBarWidth(dialog));
}

}  // namespace
