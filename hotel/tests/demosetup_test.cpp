// The demo's hotel, laid out by lodgix_demo_setup in a suite that the console's demo set-up has prepared:
// what it stores, that a second run keeps it, and that the hotel program starts on it up to its login.
#include "buildtreepaths.h"
#include "engineerrorcode.h"
#include "hoteldatabase.h"
#include "hoteltablesetup.h"
#include "installationsettings.h"
#include "language.h"
#include "languagelocale.h"
#include "ratingconfigurationfile.h"
#include "ratingconfigurationsteps.h"
#include "registrykey.h"
#include "rowlist.h"
#include "suiteprogramprocess.h"
#include "suitetree.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lodgix {
namespace {

const QString kProgram = QStringLiteral("Lodgix");
constexpr int kWaitMs = 60000;

class DemoHotelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_suite.IsValid());
        ASSERT_TRUE(m_suite.PlaceProgram(kProgram, BuildTreePath(QStringLiteral(LODGIX_PROGRAM))));
        ASSERT_TRUE(m_suite.WriteInstallation(InstallationSettings::kModeSimulation, 0, 0));
        ASSERT_TRUE(m_suite.WriteNetworkPorts());
        ASSERT_TRUE(RegistryKey(QStringLiteral("Startup"), m_suite.SharedFolder() + QStringLiteral("Registry.ini"))
                        .WriteInt(QStringLiteral("SplashWaitMs"), 0));
        ASSERT_TRUE(m_suite.CreateCatalog({QStringLiteral("DEMO")}));
        m_suite.Enter();
    }

    // Runs the set-up on the suite; its exit code, and its output in `output`.
    int RunSetup(QString& output) const
    {
        QProcess setup;
        setup.start(BuildTreePath(QStringLiteral(LODGIX_DEMO_SETUP)), {m_suite.Folder()});
        if (!setup.waitForFinished(kWaitMs))
            return -1;
        output = QString::fromUtf8(setup.readAllStandardOutput());
        return setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1;
    }

    SuiteTree m_suite{kProgram};
};

TEST_F(DemoHotelTest, TheHotelItsOperatorAndItsServicesAreStoredOnceAndTheProgramStartsOnThem)
{
    QString output;
    ASSERT_EQ(RunSetup(output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("operator \"demo\", password \"demo1234\""))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("room 101: extension 1"))) << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(RatingConfigurationPath()));

    const auto check = [this] {
        CHotelDatabase database(m_suite.CatalogParameters());
        ASSERT_EQ(database.Connect(QStringLiteral("localhost")), kNoError);
        bool administrator = false;
        int id = 0;
        EXPECT_TRUE(database.CheckOperatorLogin(QStringLiteral("demo"), QStringLiteral("demo1234"), administrator, id));
        CurrentHotel hotel;
        ASSERT_EQ(LoadFirstHotel(database, hotel), kNoError);
        EXPECT_EQ(hotel.hotel.name, QStringLiteral("Hotel Demo"));
        ASSERT_EQ(hotel.rooms.size(), 4u);
        for (std::size_t i = 0; i < hotel.rooms.size(); ++i) {
            EXPECT_EQ(hotel.rooms[i].pbx, 0);
            EXPECT_EQ(hotel.rooms[i].extension, static_cast<int>(i) + 1);
            EXPECT_GT(hotel.rooms[i].prices.Price(Season::kHigh, Treatment::kFullBoard).Cents(),
                      hotel.rooms[i].prices.Price(Season::kLow, Treatment::kOvernight).Cents());
        }
        RowList services;
        ASSERT_TRUE(database.FillClientServiceCombo(services));
        QStringList names;
        for (const RowList::Row& row : services.Rows())
            names << row.texts.value(0);
        EXPECT_TRUE(names.contains(QStringLiteral("Minibar"))) << names.join(u',').toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("Laundry"))) << names.join(u',').toStdString();
    };
    check();
    ASSERT_EQ(RunSetup(output), 0) << output.toStdString();  // a second run keeps what is there
    check();

    SuiteProgramProcess lodgix(kProgram);
    ASSERT_TRUE(lodgix.Start(m_suite.ProgramPath()));
    EXPECT_FALSE(lodgix.WaitForLine(QStringLiteral("login asked")).isEmpty()) << lodgix.Lines().join(u'\n').toStdString();
    EXPECT_EQ(lodgix.Terminate(), 0);
}

// The rating configuration the set-up writes is the one the rating program's first run writes in the
// installation's language, print settings and view state included; the other language's names differ.
TEST_F(DemoHotelTest, TheRatingConfigurationIsTheRatingProgramsFirstRunInTheInstallationsLanguage)
{
    for (const int language : {kLanguageEnglish, kLanguageItalian}) {
        InstallationSettings installation;
        ASSERT_EQ(installation.Load(), InstallationSettings::LoadResult::Loaded);
        installation.SetLanguage(static_cast<std::uint8_t>(language));
        ASSERT_TRUE(installation.Save());
        QFile::remove(RatingConfigurationPath());
        QString output;
        ASSERT_EQ(RunSetup(output), 0) << output.toStdString();

        RatingConfiguration written;
        ASSERT_EQ(LoadRatingConfiguration(RatingConfigurationPath(), kRatingFileOlderTag, kRatingFileTag, written),
                  RatingFileResult::Ok);
        SetLanguage(language);
        RatingConfiguration firstRun;
        QTemporaryDir folder;
        const auto chooseRome = [](const PrefixGroup& areaCodes) {
            for (int i = 0; i < areaCodes.Count(); ++i)
                if (areaCodes.entries[static_cast<std::size_t>(i)].number == QStringLiteral("06"))
                    return i;
            return -1;
        };
        ASSERT_EQ(RunRatingFirstRun(firstRun, folder.filePath(QStringLiteral("PrcCnf.psx")), chooseRome),
                  RatingFileResult::Ok);
        SetLanguage(kLanguageItalian);

        EXPECT_EQ(written.printSettings.textFont, firstRun.printSettings.textFont) << language;
        EXPECT_EQ(written.viewState.historyStart.Month(), 1) << language;
        EXPECT_EQ(written.viewState.accountStart.Day(), 1) << language;
        EXPECT_EQ(written.tariffs.tariffs[2].name,
                  language == kLanguageEnglish ? QStringLiteral("Local") : QStringLiteral("Urbane"));
        EXPECT_EQ(written.rules.rules[0].name, firstRun.rules.rules[0].name) << language;
        EXPECT_EQ(written.prefixGroups.groups[0].entries, firstRun.prefixGroups.groups[0].entries) << language;
        EXPECT_EQ(EncodeRatingConfiguration(written, kRatingFileTag), EncodeRatingConfiguration(firstRun, kRatingFileTag))
            << language;
    }
}

}  // namespace
}  // namespace lodgix
