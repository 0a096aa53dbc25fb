/*
 * Tests several small rating dialogs: the date field format for each locale, the date and time
 * dialog for its six purposes, the local area code chooser, the closed accounts list and the about
 * box. The layout checks require a dialog at least as wide as its title and with no clipped text,
 * and they save screenshots for a person to look at. The language is global state, so each test
 * that changes it sets Italian again at its end for the tests that follow.
 */
#include "clippedtextcheck.h"
#include "closedaccountsdlg.h"
#include "datetimedlg.h"
#include "language.h"
#include "localareacodedlg.h"
#include "valuxaaboutdlg.h"
#include "widgettesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DateTimeDlg, DateFieldTakesTheLanguagesShortDateWithAFourDigitYear)
{
    const struct {
        const char* locale;
        const char* format;
    } cases[] = {{"it_IT", "dd/MM/yyyy"}, {"en_GB", "dd/MM/yyyy"}, {"en_US", "M/d/yyyy"}};
    for (const auto& c : cases)
        EXPECT_EQ(CDateTimeDlg::DateFormat(QLocale(QString::fromLatin1(c.locale))), QString::fromLatin1(c.format))
            << c.locale;
}

TEST(DateTimeDlg, ShowsItsWholeTitleAndTextsInBothLanguages)
{
    for (const int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        // The purposes run from 0 to 5; only purpose 4 is saved as a screenshot.
        for (std::uint8_t purpose = 0; purpose < 6; ++purpose) {
            CDateTimeDlg dialog(purpose);
            dialog.show();
            EXPECT_GE(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()))
                << dialog.windowTitle().toStdString();
            EXPECT_TRUE(HasNoClippedText(dialog)) << dialog.windowTitle().toStdString();
            const auto* date = dialog.findChild<QDateEdit*>(QStringLiteral("1007"));
            ASSERT_NE(date, nullptr);
            // The field's format must match DateFormat for the default locale as it stands when
            // the check runs.
            EXPECT_EQ(date->displayFormat(), CDateTimeDlg::DateFormat(QLocale()));
            if (purpose == 4)
                SaveScreenshot(dialog, language == kLanguageEnglish ? QStringLiteral("rating_datetime_en")
                                                                    : QStringLiteral("rating_datetime_it"));
        }
    }
    SetLanguage(kLanguageItalian);
}

TEST(LocalAreaCodeDlg, ListsPlaceAndCodeInListOrderAndReturnsTheChoice)
{
    PrefixGroup areaCodes;
    // The entries are not sorted, so the combo box must keep their list order rather than order
    // them by code or by place.
    areaCodes.entries = {{QStringLiteral("06"), QStringLiteral("Roma")}, {QStringLiteral("02"), QStringLiteral("Milano")},
                         {QStringLiteral("011"), QStringLiteral("Torino")}};
    CLocalAreaCodeDlg dialog(areaCodes);
    auto combo = dialog.findChild<QComboBox*>(QStringLiteral("1151"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    // Each item reads "place (code)".
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Milano (02)"));
    // Before any choice the chosen index is 0.
    EXPECT_EQ(dialog.ChosenIndex(), 0);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("1147"))->text(), QStringLiteral("Seleziona prefisso locale"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tarivo"));

    // The answerer runs on the modal dialog that Choose opens: it picks index 2 and accepts, so
    // Choose returns 2.
    ModalAnswerer answerer([](QDialog* shown) {
        shown->findChild<QComboBox*>(QStringLiteral("1151"))->setCurrentIndex(2);
        SaveScreenshot(*shown, QStringLiteral("rating_dialog_145"));
        shown->accept();
    });
    EXPECT_EQ(CLocalAreaCodeDlg::Choose(areaCodes), 2);
}

TEST(ClosedAccountsDlg, ListsTheSavedAccountsWholeInBothLanguagesAndOffersOkOnlyForASelection)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList names = {QStringLiteral("000120261203101010.sbf"), QStringLiteral("001220261231235959.sbf")};
    // Besides the two .sbf files, two files of other kinds are created; the list must show only
    // the two .sbf files.
    for (const QString& name : names + QStringList{QStringLiteral("PrcCnf.psx"), QStringLiteral("conto.txt")}) {
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        int language;
        const char* title;
        const char* screenshot;
    } cases[] = {{kLanguageItalian, "Apri conto chiuso", "rating_dialog_144_it"},
                 {kLanguageEnglish, "Open closed account", "rating_dialog_144_en"}};
    for (const auto& c : cases) {
        SetLanguage(c.language);
        CClosedAccountsDlg dialog(folder.path());
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_GE(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));
        EXPECT_TRUE(HasNoClippedText(dialog)) << c.title;
        auto* accounts = dialog.findChild<QListWidget*>(QStringLiteral("1109"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("1110"));
        ASSERT_NE(accounts, nullptr);
        ASSERT_NE(ok, nullptr);
        ASSERT_EQ(accounts->count(), 2);
        // The second row holds the second name, so the files are listed in this order.
        EXPECT_EQ(accounts->item(1)->text(), names[1]);
        // OK is enabled only while a row is selected, and ChosenPath is empty without a selection.
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_TRUE(dialog.ChosenPath().isEmpty());
        accounts->setCurrentRow(1);
        EXPECT_TRUE(ok->isEnabled());
        // ChosenPath joins the folder with the selected file name.
        EXPECT_EQ(dialog.ChosenPath(), QDir(folder.path()).filePath(names[1]));
        accounts->clearSelection();
        EXPECT_FALSE(ok->isEnabled());
        SaveScreenshot(dialog, QString::fromLatin1(c.screenshot));
    }
    SetLanguage(kLanguageItalian);
}

TEST(ValuxaAboutDlg, ShowsNameVersionAndMaker)
{
    CValuxaAboutDlg dialog;
    // Label 1076 carries the program name followed by the version.
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("1076"))->text(), QStringLiteral("Tarivo 1.0.0.25"));
    // Only these five labels are checked, and only for being non-empty.
    for (const char* id : {"1077", "1078", "1079", "1080", "1082"})
        EXPECT_FALSE(dialog.findChild<QLabel*>(QLatin1StringView(id))->text().isEmpty()) << id;
    dialog.show();
    SaveScreenshot(dialog, QStringLiteral("rating_about"));
}

}  // namespace
