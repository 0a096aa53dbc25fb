/*
 * Tests how the hotel program finds and prepares its documents folder for each installation mode.
 * Each test works in a temporary suite tree, with the program path pointed inside it and cleared
 * again afterwards. Server and simulation use a local folder that a registry value can override. A
 * client uses a mounted server folder and gets one warning from setup when that folder lacks the
 * hotel's settings file. A held folder stays the hotel's only while its path leads to the folder
 * first checked.
 */
#include "datafolders.h"

#include "helddocumentsfolder.h"
#include "installationsettings.h"
#include "language.h"
#include "registrykey.h"
#include "settingsfile.h"
#include "suitelocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace lodgix {
namespace {

// A suite tree of its own, with the hotel program in <suite>/Lodgix/Lodgix.
class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_suite.isValid());
        // Shared holds the Installation.ini that the fixture's settings are loaded from.
        QDir(m_suite.path()).mkpath(QStringLiteral("Shared"));
        SetProgramFilePath(m_suite.filePath(QStringLiteral("Lodgix/Lodgix")));
    }
    void TearDown() override { SetProgramFilePath(QString()); }

    QString Suite() const { return m_suite.path() + u'/'; }

    InstallationSettings Installation(std::uint8_t mode)
    {
        // Every mode gets the server name "frontdesk", so the client path can be told apart from
        // the unconfigured one.
        InstallationSettings settings(m_suite.filePath(QStringLiteral("Shared/Installation.ini")));
        settings.Load();
        settings.SetInstallationMode(mode);
        settings.SetServerName(QStringLiteral("frontdesk"));
        return settings;
    }

    QStringList RunSetup(const InstallationSettings& settings)
    {
        QStringList warnings;
        // Warnings are collected through the callback, so each test can count them and read their
        // text.
        SetupSharedDataFolder(settings, [&](const QString& text) { warnings << text; });
        return warnings;
    }

    static void SetRegistry(const char* name, const QString& value)
    {
        ASSERT_TRUE(RegistryKey(QStringLiteral("Lodgix")).WriteString(QLatin1String(name), value));
    }

private:
    QTemporaryDir m_suite;
};

TEST_F(DataFoldersTest, TheServerKeepsItsDocumentsInItsLocalFolder)
{
    // Server and simulation both resolve to <suite>/Data/Lodgix/, and setup creates it without a
    // warning.
    for (const std::uint8_t mode : {InstallationSettings::kModeServer, InstallationSettings::kModeSimulation}) {
        const InstallationSettings settings = Installation(mode);
        EXPECT_EQ(GetLocalDataFolder(), Suite() + QStringLiteral("Data/Lodgix/"));
        EXPECT_EQ(GetDataFolder(settings), GetLocalDataFolder());
        EXPECT_TRUE(RunSetup(settings).isEmpty());
        EXPECT_TRUE(QFileInfo(GetLocalDataFolder()).isDir());
    }
    SetRegistry("LocalDataFolder", Suite() + QStringLiteral("Documenti"));
    // The registry value, given without a trailing slash, comes back with one.
    EXPECT_EQ(GetDataFolder(Installation(InstallationSettings::kModeServer)), Suite() + QStringLiteral("Documenti/"));
}

TEST_F(DataFoldersTest, AClientUsesTheMountedServerFolderAndWarnsOnceWhenItIsMissing)
{
    const InstallationSettings client = Installation(InstallationSettings::kModeClient);
    // Without a registry value, the client path is built from the server name.
    EXPECT_EQ(GetDataFolder(client), QStringLiteral("/mnt/frontdesk/LodgixAdmin/"));

    const QString mounted = Suite() + QStringLiteral("mnt/frontdesk/LodgixAdmin");
    SetRegistry("ServerDataFolder", mounted);
    EXPECT_EQ(GetDataFolder(client), mounted + u'/');
    // The warning names the folder looked for and how to reach it, not an update of the server's program.
    const struct {
        std::uint8_t language;
        const char* cause;
        const char* remedy;
    } languages[] = {
        {1, "La cartella dei documenti del server ", "ServerDataFolder nel gruppo [Lodgix] di Shared/Registry.ini"},
        {2, "The server's documents folder ", "ServerDataFolder in the [Lodgix] group of Shared/Registry.ini"},
    };
    for (const auto& language : languages) {
        SetLanguage(language.language);
        const QStringList missing = RunSetup(client);
        ASSERT_EQ(missing.size(), 1);
        EXPECT_TRUE(missing.first().startsWith(QString::fromUtf8(language.cause) + mounted + u'/'))
            << missing.first().toStdString();
        EXPECT_TRUE(missing.first().contains(QString::fromUtf8(language.remedy)));
        EXPECT_FALSE(missing.first().contains(QStringLiteral("Lodgix sul server"))) << "no update asked for";
        EXPECT_FALSE(missing.first().contains(QStringLiteral("Lodgix application on the server")));
    }
    // Italian is restored so that the texts later in this test are Italian.
    SetLanguage(1);
    EXPECT_TRUE(QFileInfo(GetLocalDataFolder()).isDir());  // made in any case

    // The empty mount point of a share not mounted is no documents folder; the server's folder, with the
    // hotel's settings file, is.
    ASSERT_TRUE(QDir().mkpath(mounted));
    // An empty folder at the mount point still draws the warning, since only the settings file
    // marks the documents folder.
    EXPECT_EQ(RunSetup(client).size(), 1);
    EXPECT_FALSE(IsHotelDocumentsFolder(mounted));
    QFile settings(QDir(mounted).filePath(QStringLiteral("LodgixSettings.cfg")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    EXPECT_TRUE(IsHotelDocumentsFolder(mounted));
    // The check accepts the path with or without a trailing slash.
    EXPECT_TRUE(IsHotelDocumentsFolder(mounted + u'/'));
    EXPECT_TRUE(RunSetup(client).isEmpty());
    EXPECT_EQ(GetDataFolder(client), mounted + u'/');
    EXPECT_FALSE(IsHotelDocumentsFolder(QString()));
}

TEST_F(DataFoldersTest, AnUnconfiguredWorkstationKnowsNoServer)
{
    const InstallationSettings settings = Installation(InstallationSettings::kModeNotConfigured);
    // The unconfigured mode leaves the server part empty even though a server name is set, and
    // setup warns.
    EXPECT_EQ(GetDataFolder(settings), QStringLiteral("/mnt//LodgixAdmin/"));
    EXPECT_EQ(RunSetup(settings).size(), 1);
}

// The documents folder held from its check is the hotel's only while its path still leads to it and it
// still holds the settings file: the share dropped (the empty mount point, or a folder not mounted at
// all) is not, and neither is another hotel folder put at the path; the share back at its path is again.
TEST(HeldDocumentsFolderTest, IsTheHotelsOnlyWhileThePathLeadsToTheFolderCheckedWithItsSettingsFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString share = root.filePath(QStringLiteral("share"));
    const QString away = root.filePath(QStringLiteral("away"));
    const auto settingsIn = [](const QString& folder) {
        QFile file(QDir(folder).filePath(QLatin1String(kSettingsFileName)));
        return file.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(QDir().mkdir(share) && settingsIn(share));
    const HeldDocumentsFolder held(share + u'/');
    EXPECT_TRUE(held.StillHotels());
    const struct {
        const char* what;
        std::function<bool()> change;
        bool hotels;
    } steps[] = {
        {"the share drops: the empty mount point", [&] { return QDir().rename(share, away) && QDir().mkdir(share); },
         false},
        {"the mount point holds a settings file of its own",
         [&] { return settingsIn(share); }, false},
        {"no folder at the path", [&] { return QDir(share).removeRecursively(); }, false},
        {"the share is back", [&] { return QDir().rename(away, share); }, true},
        {"its settings file removed",
         [&] { return QFile::remove(QDir(share).filePath(QLatin1String(kSettingsFileName))); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.change());
        EXPECT_EQ(held.StillHotels(), step.hotels);
    }
    // A path to no folder, or an empty path, is never the hotel's.
    EXPECT_FALSE(HeldDocumentsFolder(root.filePath(QStringLiteral("none"))).StillHotels());
    EXPECT_FALSE(HeldDocumentsFolder(QString()).StillHotels());
}

}  // namespace
}  // namespace lodgix
