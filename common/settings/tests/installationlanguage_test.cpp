/*
 * Checks SetLanguageOfInstallation in a temporary suite: no store, stores saved in English and
 * Italian, then a store made unreadable, where the language set just before must survive.
 */
#include "installationlanguage.h"

#include "language.h"
#include "tempsuite.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The language read from the store before the start-up's own reading: what the splash shows first.
TEST(InstallationLanguage, TheStoresLanguageIsSetAndAMissingOrUnreadableStoreLeavesItAlone)
{
    TempSuite suite;
    SetLanguage(kLanguageItalian);
    EXPECT_EQ(SetLanguageOfInstallation(), kLanguageNotChosen);  // no store yet
    EXPECT_FALSE(IsEnglish());

    InstallationSettings settings;
    ASSERT_EQ(settings.Load(), InstallationSettings::LoadResult::FirstStart);
    settings.SetLanguage(kLanguageEnglish);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(SetLanguageOfInstallation(), kLanguageEnglish);
    EXPECT_TRUE(IsEnglish());
    // Choosing English also sets the default locale.
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_GB"));

    settings.SetLanguage(kLanguageItalian);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(SetLanguageOfInstallation(), kLanguageItalian);
    EXPECT_FALSE(IsEnglish());

    QFile store(InstallationSettings::DefaultStorePath());
    // Leaving only owner write permission makes reading fail, except for root, which is why the
    // check below is conditional.
    ASSERT_TRUE(store.setPermissions(QFileDevice::WriteOwner));
    SetLanguage(kLanguageEnglish);
    if (!store.open(QIODevice::ReadOnly)) {  // root reads any file
        EXPECT_EQ(SetLanguageOfInstallation(), kLanguageNotChosen);
    }
    EXPECT_TRUE(IsEnglish());
    // Resets the process-wide language so later tests start unset.
    SetLanguage(kLanguageNotChosen);
}

}  // namespace
