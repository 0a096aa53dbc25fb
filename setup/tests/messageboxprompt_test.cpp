/*
 * Builds the usage box and the too-many-instances box in English and Italian, checks the English
 * titles and texts and the usage box's single OK button, and saves a screenshot of each box per
 * language under the setup screenshot folder. The chosen language is global, so the test sets it
 * back to not chosen at the end.
 */
#include "messageboxprompt.h"

#include "buildtreepaths.h"
#include "language.h"

#include <QDir>
#include <QMessageBox>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxPrompt, BoxesInBothLanguages)
{
    QDir().mkpath(ScreenshotFolder() + QStringLiteral("/setup"));
    for (const int language : {kLanguageEnglish, kLanguageItalian}) {
        SetLanguage(language);
        // The suffix names the screenshot, e.g. usage-it.png for the Italian usage box.
        const QString suffix = language == kLanguageEnglish ? QStringLiteral("en") : QStringLiteral("it");
        const auto usage = MessageBoxPrompt::MakeUsageBox();
        const auto tooMany = MessageBoxPrompt::MakeTooManyInstancesBox();
        if (language == kLanguageEnglish) {
            EXPECT_EQ(usage->windowTitle(), QStringLiteral("Setuvar Helper"));
            EXPECT_EQ(usage->text(), QStringLiteral("Setuvar MSDE 2000 Helper\n\n/F <MSI File Name>\n/P <NewProductCode>\n"
                                                    "/K <NewPackageCode>\n/S <SA Password>"));
            EXPECT_EQ(tooMany->windowTitle(), QStringLiteral("Too many Instances"));
            EXPECT_TRUE(tooMany->text().startsWith(QStringLiteral("Setup has detected 16 Instances of MSDE")));
        }
        EXPECT_EQ(usage->standardButtons(), QMessageBox::Ok);
        for (const auto& [box, name] : {std::pair{usage.get(), QStringLiteral("usage")}, std::pair{tooMany.get(), QStringLiteral("too-many")}}) {
            box->show();
            EXPECT_TRUE(box->grab().save(ScreenshotFolder() + QStringLiteral("/setup/%1-%2.png").arg(name, suffix)));
        }
    }
    SetLanguage(kLanguageNotChosen);
}

}  // namespace
