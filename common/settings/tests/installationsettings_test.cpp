#include "installationsettings.h"

#include "language.h"
#include "scopedumask.h"
#include "tempsuite.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using LoadResult = InstallationSettings::LoadResult;

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ExpectDefaults(const InstallationSettings& settings)
{
    EXPECT_TRUE(settings.ServerName().isEmpty());
    EXPECT_EQ(settings.InstallationMode(), InstallationSettings::kModeNotConfigured);
    EXPECT_EQ(settings.PbxIdentifier(), 0);
    EXPECT_EQ(settings.AssociatedExtension(), 0);
    EXPECT_EQ(settings.Language(), 0);
    EXPECT_EQ(settings.Protection(), InstallationSettings::kProtectionAdministrator);
    EXPECT_TRUE(settings.AccessPassword().IsEmpty());
    EXPECT_EQ(settings.Database(), DatabaseSettings());
}

TEST(InstallationSettings, StoreLiesInTheSharedFolder)
{
    TempSuite suite;
    EXPECT_EQ(InstallationSettings::DefaultStorePath(), suite.SharedFolder() + QStringLiteral("Installation.ini"));
    EXPECT_EQ(DatabaseSettings::DefaultSqliteFile(), suite.SuiteFolder() + QStringLiteral("Data/Corvanti.sqlite"));
}

TEST(InstallationSettings, MissingStoreOnTheFirstStartLoadsDefaults)
{
    TempSuite suite;
    InstallationSettings settings;
    EXPECT_EQ(settings.Load(), LoadResult::FirstStart);
    EXPECT_TRUE(settings.IsLoaded());
    ExpectDefaults(settings);
    EXPECT_TRUE(settings.NeedsSetupWizard());

    // So the wizard's choices can be saved, and the next start is an ordinary one.
    settings.SetInstallationMode(InstallationSettings::kModeServer);
    ASSERT_TRUE(settings.Save());
    InstallationSettings next;
    EXPECT_EQ(next.Load(), LoadResult::Loaded);
    EXPECT_EQ(next.InstallationMode(), InstallationSettings::kModeServer);
    EXPECT_FALSE(next.NeedsSetupWizard());
    EXPECT_TRUE(next.IsServerStation());
}

TEST(InstallationSettings, SaveKeepsEveryField)
{
    TempSuite suite;
    InstallationSettings settings;
    settings.Load();
    settings.SetServerName(QStringLiteral("RECEPTION-PC; \"front\" = desk"));
    settings.SetInstallationMode(InstallationSettings::kModeClient);
    settings.SetPbxIdentifier(3);
    settings.SetAssociatedExtension(254);
    settings.SetLanguage(2);
    settings.SetProtection(InstallationSettings::kProtectionUser);
    ASSERT_TRUE(settings.SetAccessPassword(QStringLiteral("Pa55word")));
    DatabaseSettings database;
    database.backend = DatabaseSettings::Backend::PostgreSql;
    database.file = QStringLiteral("/var/lib/corvanti/Corvanti.sqlite");
    database.host = QStringLiteral("/tmp/pg");
    database.port = 6543;
    database.user = QStringLiteral("corvanti");
    database.password = QStringLiteral("db secret");
    database.catalog = QStringLiteral("corvanti_branch");
    settings.SetDatabase(database);
    ASSERT_TRUE(settings.Save());

    const QByteArray stored = ReadFile(InstallationSettings::DefaultStorePath());
    EXPECT_TRUE(stored.contains("[Database]"));
    EXPECT_TRUE(stored.contains("Backend=postgresql"));
    EXPECT_TRUE(stored.contains("Catalog=corvanti_branch"));
    EXPECT_FALSE(stored.contains("Pa55word"));
    EXPECT_TRUE(stored.contains("AccessPasswordIterations=" + QByteArray::number(SaltedPassword::IterationsForNewPasswords())));

    InstallationSettings loaded;
    ASSERT_EQ(loaded.Load(), LoadResult::Loaded);
    EXPECT_EQ(loaded.ServerName(), settings.ServerName());
    EXPECT_EQ(loaded.InstallationMode(), InstallationSettings::kModeClient);
    EXPECT_EQ(loaded.GetAssociatedPbx(), 3);
    EXPECT_EQ(loaded.AssociatedExtension(), 254);
    EXPECT_EQ(loaded.Language(), 2);
    EXPECT_EQ(loaded.Protection(), InstallationSettings::kProtectionUser);
    EXPECT_TRUE(loaded.CheckAccessPassword(QStringLiteral("Pa55word")));
    EXPECT_FALSE(loaded.CheckAccessPassword(QStringLiteral("pa55word")));
    EXPECT_EQ(loaded.AccessPassword(), settings.AccessPassword());
    EXPECT_EQ(loaded.Database(), database);
}

bool OthersMayRead(const QString& path)
{
    return (QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::WriteOther)) != 0;
}

TEST(InstallationSettings, TheStoreOfTheDatabasePasswordIsForOwnerAndGroupOnly)
{
    // With no mask, a file written with the default mode would be everyone's.
    const ScopedUmask everyone(0);
    TempSuite suite;
    const QString path = InstallationSettings::DefaultStorePath();
    InstallationSettings settings;
    settings.Load();
    DatabaseSettings database;
    database.password = QStringLiteral("db secret");
    settings.SetDatabase(database);
    ASSERT_TRUE(settings.Save());
    EXPECT_FALSE(OthersMayRead(path));
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadGroup);

    // Kept so when written again.
    database.password = QStringLiteral("another secret");
    settings.SetDatabase(database);
    ASSERT_TRUE(settings.Save());
    EXPECT_FALSE(OthersMayRead(path));
    EXPECT_TRUE(ReadFile(path).contains("another secret"));

    // A store that an earlier version left open to everyone is closed when read, and its damaged copy too.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther));
    InstallationSettings loaded;
    EXPECT_EQ(loaded.Load(), LoadResult::Loaded);
    EXPECT_FALSE(OthersMayRead(path));
    WriteFile(path, "[Database]\nPassword=old secret\nPort=70000\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther));
    InstallationSettings damaged;
    EXPECT_EQ(damaged.Load(), LoadResult::Damaged);
    ASSERT_TRUE(damaged.Save());
    EXPECT_FALSE(OthersMayRead(path + QStringLiteral(".damaged")));
    EXPECT_FALSE(OthersMayRead(path));
}

TEST(InstallationSettings, HandWrittenStoreWithMissingKeysKeepsTheirDefaults)
{
    TempSuite suite;
    WriteFile(InstallationSettings::DefaultStorePath(),
              "[Installation]\nMode=2\nServerName=SERVER\n[Database]\nBackend=PostgreSQL\nHost=db.local\n");
    InstallationSettings settings;
    ASSERT_EQ(settings.Load(), LoadResult::Loaded);
    EXPECT_EQ(settings.InstallationMode(), InstallationSettings::kModeClient);
    EXPECT_EQ(settings.ServerName(), QStringLiteral("SERVER"));
    EXPECT_EQ(settings.Language(), 0);
    EXPECT_EQ(settings.Database().backend, DatabaseSettings::Backend::PostgreSql);
    EXPECT_EQ(settings.Database().port, DatabaseSettings::kDefaultPostgresPort);
}

TEST(InstallationSettings, LanguageThreeOrMoreIsKeptAndBehavesAsItalian)
{
    for (const int language : {3, 255}) {
        TempSuite suite;
        WriteFile(InstallationSettings::DefaultStorePath(), "[Installation]\nLanguage=" + QByteArray::number(language) + "\n");
        InstallationSettings settings;
        ASSERT_EQ(settings.Load(), LoadResult::Loaded);
        EXPECT_EQ(settings.Language(), language);
        SetLanguage(settings.Language());
        EXPECT_FALSE(IsEnglish());
    }
    SetLanguage(kLanguageItalian);
}

TEST(InstallationSettings, DamagedStoreIsReportedReplacedByDefaultsAndKeptAside)
{
    const QByteArray longName(200, 'N');
    const QByteArray damaged[] = {
        QByteArray("\x01\x02\xff binary\n[Installation\nrubbish\n", 31),
        "[Installation]\nLanguage=-1\n",
        "[Installation]\nServerName=" + longName + "\n",
        "[Installation]\nAccessPasswordSalt=00\nAccessPasswordHash=11\n",
        "[Installation]\nAccessPasswordIterations=many\n",
        "[Installation]\nAccessPasswordIterations=-5\n",
        "[Database]\nBackend=oracle\n",
        "[Database]\nPort=70000\n",
    };
    for (const QByteArray& content : damaged) {
        SCOPED_TRACE(content.toStdString());
        TempSuite suite;
        const QString path = InstallationSettings::DefaultStorePath();
        WriteFile(path, "[Installation]\nMode=1\nPbxIdentifier=2\n" + content);

        InstallationSettings settings;
        EXPECT_EQ(settings.Load(), LoadResult::Damaged);
        EXPECT_TRUE(settings.IsLoaded());
        EXPECT_FALSE(settings.LoadProblem().isEmpty());
        ExpectDefaults(settings);

        ASSERT_TRUE(settings.Save());
        EXPECT_EQ(ReadFile(path + QStringLiteral(".damaged")), "[Installation]\nMode=1\nPbxIdentifier=2\n" + content);
        InstallationSettings next;
        EXPECT_EQ(next.Load(), LoadResult::Loaded);
    }
}

// A configured store whose mode is misspelt, missing or not a number keeps every other setting as stored
// and its file as it is: the console asks before anything is written, and only a setup run again
// rewrites it, keeping the file aside first.
TEST(InstallationSettings, AConfiguredStoreWithoutAReadableModeKeepsItsSettingsAndItsFile)
{
    struct Case {
        const char* what;
        QByteArray mode;
        QString storedText;
        QStringList unknown;
    };
    const Case cases[] = {
        {"misspelt", "Mdoe=4\n", QString(), {QStringLiteral("Mdoe")}},
        {"missing", "", QString(), {}},
        {"not a number", "Mode=abc\n", QStringLiteral("abc"), {}},
        {"out of range", "Mode=256\n", QStringLiteral("256"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempSuite suite;
        const QString path = InstallationSettings::DefaultStorePath();
        const QByteArray bytes = "[Installation]\nServerName=SERVER\n" + c.mode +
                                 "PbxIdentifier=2\nAssociatedExtension=7\nLanguage=2\nProtection=1\n"
                                 "[Database]\nBackend=postgresql\nHost=db.local\nUser=hotel\nPassword=segreta\n";
        WriteFile(path, bytes);

        InstallationSettings settings;
        EXPECT_EQ(settings.Load(), LoadResult::ModeUnreadable);
        EXPECT_TRUE(settings.IsLoaded());
        EXPECT_EQ(settings.InstallationMode(), InstallationSettings::kModeNotLoaded);
        EXPECT_FALSE(settings.NeedsSetupWizard()) << "the wizard runs only when the user chooses it";
        EXPECT_EQ(settings.StoredModeText(), c.storedText);
        EXPECT_EQ(settings.UnknownInstallationKeys(), c.unknown);
        EXPECT_TRUE(settings.LoadProblem().contains(QStringLiteral("Installation/Mode")));
        EXPECT_EQ(settings.ServerName(), QStringLiteral("SERVER"));
        EXPECT_EQ(settings.PbxIdentifier(), 2);
        EXPECT_EQ(settings.AssociatedExtension(), 7);
        EXPECT_EQ(settings.Language(), 2);
        EXPECT_EQ(settings.Protection(), 1);
        EXPECT_EQ(settings.Database().backend, DatabaseSettings::Backend::PostgreSql);
        EXPECT_EQ(settings.Database().host, QStringLiteral("db.local"));
        EXPECT_EQ(settings.Database().password, QStringLiteral("segreta"));
        EXPECT_EQ(ReadFile(path), bytes) << "reading changes nothing";

        // The setup run again: the new mode is saved with every other setting, the old file kept aside.
        settings.SetInstallationMode(InstallationSettings::kModeServer);
        ASSERT_TRUE(settings.Save());
        EXPECT_EQ(ReadFile(path + QStringLiteral(".damaged")), bytes);
        InstallationSettings next;
        ASSERT_EQ(next.Load(), LoadResult::Loaded);
        EXPECT_EQ(next.InstallationMode(), InstallationSettings::kModeServer);
        EXPECT_EQ(next.ServerName(), QStringLiteral("SERVER"));
        EXPECT_EQ(next.Language(), 2);
        EXPECT_EQ(next.Database().host, QStringLiteral("db.local"));
    }
}

// A store the technician began by hand with only its database settings, or with the language alone, has
// no mode yet: the first-run wizard asks for it.
TEST(InstallationSettings, AStoreBegunWithoutAModeRunsTheWizard)
{
    for (const QByteArray& bytes : {QByteArray("[Database]\nBackend=postgresql\nHost=server\n"),
                                    QByteArray("[Installation]\nLanguage=2\n")}) {
        SCOPED_TRACE(bytes.toStdString());
        TempSuite suite;
        WriteFile(InstallationSettings::DefaultStorePath(), bytes);
        InstallationSettings settings;
        EXPECT_EQ(settings.Load(), LoadResult::Loaded);
        EXPECT_TRUE(settings.NeedsSetupWizard());
    }
}

TEST(InstallationSettings, UnreadableStoreIsNotLoadedAndReadsAsAnUnnamedClient)
{
    TempSuite suite;
    ASSERT_TRUE(QDir().mkpath(InstallationSettings::DefaultStorePath()));  // a folder where the file should be
    InstallationSettings settings;
    EXPECT_EQ(settings.Load(), LoadResult::Unreadable);
    EXPECT_FALSE(settings.IsLoaded());

    settings.SetServerName(QStringLiteral("SERVER"));
    settings.SetInstallationMode(InstallationSettings::kModeServer);
    settings.SetPbxIdentifier(2);
    settings.SetAssociatedExtension(7);
    settings.SetLanguage(2);
    EXPECT_TRUE(settings.ServerName().isEmpty());
    EXPECT_EQ(settings.InstallationMode(), InstallationSettings::kModeNotLoaded);
    EXPECT_FALSE(settings.NeedsSetupWizard());
    EXPECT_FALSE(settings.IsServerStation());
    EXPECT_EQ(settings.GetAssociatedPbx(), 0);
    EXPECT_EQ(settings.AssociatedExtension(), 0);
    EXPECT_EQ(settings.Language(), 2);  // read as stored
}

TEST(InstallationSettings, DefaultPasswordOpensUntilOneIsStored)
{
    InstallationSettings settings(QStringLiteral("/nonexistent/Installation.ini"));
    EXPECT_TRUE(settings.CheckAccessPassword(QStringLiteral("Tamp5830")));
    EXPECT_FALSE(settings.CheckAccessPassword(QStringLiteral("tamp5830")));
    EXPECT_FALSE(settings.CheckAccessPassword(QString()));

    ASSERT_TRUE(settings.SetAccessPassword(QStringLiteral("12345678")));
    EXPECT_TRUE(settings.CheckAccessPassword(QStringLiteral("12345678")));
    EXPECT_FALSE(settings.CheckAccessPassword(QStringLiteral("Tamp5830")));

    EXPECT_FALSE(settings.SetAccessPassword(QStringLiteral("123456789")));  // the record holds at most 8
    EXPECT_TRUE(settings.CheckAccessPassword(QStringLiteral("12345678")));

    ASSERT_TRUE(settings.SetAccessPassword(QString()));
    EXPECT_TRUE(settings.CheckAccessPassword(QStringLiteral("Tamp5830")));
}

TEST(InstallationSettings, ServerNameIsCutTo199Characters)
{
    TempSuite suite;
    InstallationSettings settings;
    settings.Load();
    settings.SetServerName(QString(250, u'S'));
    EXPECT_EQ(settings.ServerName().size(), InstallationSettings::kServerNameMaxLength);
}

}  // namespace
