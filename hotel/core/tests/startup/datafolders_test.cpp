#include "datafolders.h"

#include "installationsettings.h"
#include "language.h"
#include "registrykey.h"
#include "suitelocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lodgix {
namespace {

// A suite tree of its own, with the hotel program in <suite>/Lodgix/Lodgix.
class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_suite.isValid());
        QDir(m_suite.path()).mkpath(QStringLiteral("Shared"));
        SetProgramFilePath(m_suite.filePath(QStringLiteral("Lodgix/Lodgix")));
    }
    void TearDown() override { SetProgramFilePath(QString()); }

    QString Suite() const { return m_suite.path() + u'/'; }

    InstallationSettings Installation(std::uint8_t mode)
    {
        InstallationSettings settings(m_suite.filePath(QStringLiteral("Shared/Installation.ini")));
        settings.Load();
        settings.SetInstallationMode(mode);
        settings.SetServerName(QStringLiteral("frontdesk"));
        return settings;
    }

    QStringList RunSetup(const InstallationSettings& settings)
    {
        QStringList warnings;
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
    for (const std::uint8_t mode : {InstallationSettings::kModeServer, InstallationSettings::kModeSimulation}) {
        const InstallationSettings settings = Installation(mode);
        EXPECT_EQ(GetLocalDataFolder(), Suite() + QStringLiteral("Data/Lodgix/"));
        EXPECT_EQ(GetDataFolder(settings), GetLocalDataFolder());
        EXPECT_TRUE(RunSetup(settings).isEmpty());
        EXPECT_TRUE(QFileInfo(GetLocalDataFolder()).isDir());
    }
    SetRegistry("LocalDataFolder", Suite() + QStringLiteral("Documenti"));
    EXPECT_EQ(GetDataFolder(Installation(InstallationSettings::kModeServer)), Suite() + QStringLiteral("Documenti/"));
}

TEST_F(DataFoldersTest, AClientUsesTheMountedServerFolderAndWarnsOnceWhenItIsMissing)
{
    const InstallationSettings client = Installation(InstallationSettings::kModeClient);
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
    SetLanguage(1);
    EXPECT_TRUE(QFileInfo(GetLocalDataFolder()).isDir());  // made in any case

    // The empty mount point of a share not mounted is no documents folder; the server's folder, with the
    // hotel's settings file, is.
    ASSERT_TRUE(QDir().mkpath(mounted));
    EXPECT_EQ(RunSetup(client).size(), 1);
    EXPECT_FALSE(IsHotelDocumentsFolder(mounted));
    QFile settings(QDir(mounted).filePath(QStringLiteral("LodgixSettings.cfg")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    EXPECT_TRUE(IsHotelDocumentsFolder(mounted));
    EXPECT_TRUE(IsHotelDocumentsFolder(mounted + u'/'));
    EXPECT_TRUE(RunSetup(client).isEmpty());
    EXPECT_EQ(GetDataFolder(client), mounted + u'/');
    EXPECT_FALSE(IsHotelDocumentsFolder(QString()));
}

TEST_F(DataFoldersTest, AnUnconfiguredWorkstationKnowsNoServer)
{
    const InstallationSettings settings = Installation(InstallationSettings::kModeNotConfigured);
    EXPECT_EQ(GetDataFolder(settings), QStringLiteral("/mnt//LodgixAdmin/"));
    EXPECT_EQ(RunSetup(settings).size(), 1);
}

}  // namespace
}  // namespace lodgix
