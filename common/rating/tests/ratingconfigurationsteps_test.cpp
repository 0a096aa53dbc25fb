/*
 * Tests of the rating configuration's first run: RunRatingFirstRun offers the area codes through a
 * callback, builds the default groups, rules, tariffs and print settings around the chosen code,
 * and saves them to the given path. Each test writes into its own temporary directory. A saved
 * file must load back equal, and a failed save must still leave the built configuration in memory.
 */
#include "ratingconfigurationsteps.h"

#include "tempsuite.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fixed time, so that the history start can be checked against it.
const OleDate kNow(2030, 3, 14, 9, 26, 53);

class RatingConfigurationSteps : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The file lies in the temporary directory, which QTemporaryDir removes with the fixture.
        m_path = m_dir.filePath(QStringLiteral("PrcCnf.psx"));
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(RatingConfigurationSteps, FirstRunBuildsWithTheChosenAreaCodeAndSaves)
{
    TempSuite suite;  // the default logo path lies in its Shared folder
    RatingConfiguration configuration;
    int offered = 0;
    const RatingFileResult result = RunRatingFirstRun(
        configuration, m_path,
        [&](const PrefixGroup& codes) {
            offered = codes.Count();
            return 9;  // "0165" Aosta
        },
        kNow);
    EXPECT_EQ(result, RatingFileResult::Ok);
    EXPECT_EQ(offered, 232);

    ASSERT_EQ(configuration.prefixGroups.Count(), 37);
    EXPECT_EQ(configuration.prefixGroups.groups[0].entries,
              (std::vector<PrefixEntry>{{QStringLiteral("0165"), QStringLiteral("Aosta")}}));
    EXPECT_EQ(configuration.tariffs.Count(), 34);
    EXPECT_EQ(configuration.variations.count, 34);
    EXPECT_EQ(configuration.rules.Count(), 33);
    EXPECT_EQ(configuration.printSettings.flags, 7);
    EXPECT_EQ(configuration.printSettings.logoPath, suite.SharedFolder() + QStringLiteral("LogoPrint.bmp"));
    // The history starts on the first day of kNow's year.
    EXPECT_EQ(configuration.viewState.historyStart, OleDate(2030, 1, 1));

    RatingConfiguration loaded;
    ASSERT_EQ(LoadRatingConfiguration(m_path, kRatingFileOlderTag, kRatingFileTag, loaded), RatingFileResult::Ok);
    EXPECT_EQ(loaded.prefixGroups, configuration.prefixGroups);
    EXPECT_EQ(loaded.rules, configuration.rules);
}

TEST_F(RatingConfigurationSteps, ChoiceOutsideTheListKeepsTheFirstCode)
{
    // One below the list, one past its 232 codes, and far beyond.
    for (const int choice : {-1, 232, 100000}) {
        RatingConfiguration configuration;
        RunRatingFirstRun(configuration, m_path, [choice](const PrefixGroup&) { return choice; }, kNow);
        EXPECT_EQ(configuration.prefixGroups.groups[0].entries.at(0),
                  (PrefixEntry{QStringLiteral("0144"), QStringLiteral("Acqui Terme")}))
            << choice;
    }
}

TEST_F(RatingConfigurationSteps, FirstRunReportsAFailedSave)
{
    RatingConfiguration configuration;
    // The "missing" folder is never made, so the save cannot be written.
    const QString nowhere = m_dir.filePath(QStringLiteral("missing/PrcCnf.psx"));
    EXPECT_EQ(RunRatingFirstRun(configuration, nowhere, [](const PrefixGroup&) { return 0; }, kNow),
              RatingFileResult::CannotWrite);
    // The configuration is built before the save fails, so it is there all the same.
    EXPECT_EQ(configuration.tariffs.Count(), 34);
}

}  // namespace
