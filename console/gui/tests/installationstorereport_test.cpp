/*
 * Checks that a damaged installation settings store leads to exactly one critical error box, which
 * names the rejected key, and that a first start leads to none. Each test runs inside a fresh
 * TempSuite, so the default store path starts empty. MessageBoxRecorder captures the boxes instead
 * of showing them, so the tests can count them and read their title, icon and text.
 */
#include "installationstorereport.h"

#include "dialogtesting.h"
#include "installationsettings.h"
#include "tempsuite.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(InstallationStoreReport, DamagedStoreIsReported)
{
    TempSuite suite(QStringLiteral("Pultex"));
    QFile store(InstallationSettings::DefaultStorePath());
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    // The store holds only Mode and Language, and Load must report it as Damaged. The report is
    // then expected to name the Installation/Language key.
    store.write("[Installation]\nMode=1\nLanguage=-1\n");
    store.close();
    InstallationSettings settings;
    ASSERT_EQ(settings.Load(), InstallationSettings::LoadResult::Damaged);

    // The recorder is created before the report runs, so that it captures the box the report
    // raises.
    MessageBoxRecorder boxes;
    EXPECT_TRUE(ReportDamagedInstallationStore(settings));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].title, QStringLiteral("Pultex - Messaggio di errore"));
    EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.Seen()[0].text.startsWith(QStringLiteral("Il file delle impostazioni di installazione")));
    EXPECT_TRUE(boxes.Seen()[0].text.contains(QStringLiteral("Installation/Language")));
}

TEST(InstallationStoreReport, OtherLoadsAreNotReported)
{
    TempSuite suite(QStringLiteral("Pultex"));
    InstallationSettings settings;
    // No store was written in this suite, so Load sees a first start. The report must then return
    // false and raise no box.
    ASSERT_EQ(settings.Load(), InstallationSettings::LoadResult::FirstStart);
    MessageBoxRecorder boxes;
    EXPECT_FALSE(ReportDamagedInstallationStore(settings));
    EXPECT_TRUE(boxes.Seen().empty());
}

}  // namespace
