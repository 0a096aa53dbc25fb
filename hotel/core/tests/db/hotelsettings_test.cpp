/*
 * Tests the settings file, which holds print settings followed by a block of hotel and key-card
 * settings, and tests the rating configuration file. The fixture writes and reads the settings
 * file inside a temporary folder. File builds a current file through SaveSettings and cuts it to a
 * chosen length, so tests can hand LoadSettings shorter, longer or broken files. LoadSettings
 * returns 1 when it reads the file, rewriting an older shorter one on disk, and returns 0 when the
 * file is missing or of another shape, leaving its outputs unchanged. LoadOrCreateSettings also
 * writes defaults where needed and reports in its outcome what it loaded, wrote and set aside.
 */
#include "hotelrating.h"
#include "hotelsettings.h"
#include "settingsfile.h"

#include "binaryrecord.h"
#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "defaulttariffs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lodgix {
namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    QString Path() const { return m_folder.filePath(QLatin1String(kSettingsFileName)); }

    void Write(const QByteArray& bytes)
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A short write fails the test, so every test starts from exactly the bytes it meant to
        // write.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray Read()
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A current file with these hours and the key card switched on, cut to `size` bytes.
    QByteArray File(qsizetype size)
    {
        PrintSettings print;
        SetDefaultPrintSettings(print);
        print.title = QStringLiteral("Hotel Aurora");
        HotelSettings hotel;
        hotel.earliestCheckInHour = 14;
        hotel.latestNightCheckInHour = 2;
        hotel.latestCheckOutHour = 10;
        hotel.keyCardEnabled = 1;
        hotel.keyCardSystemId = 9;
        EXPECT_TRUE(SaveSettings(Path(), print, hotel));
        // A current file is 1048 bytes, so File(1048) is the whole file and smaller sizes give the
        // cut shapes the tests use.
        return Read().left(size);
    }

    // Each fixture gets its own empty folder, removed when the fixture is destroyed.
    QTemporaryDir m_folder;
};

TEST_F(SettingsFileTest, TheBlockHasItsDefaultsAndTheAddressInNetworkOrder)
{
    HotelSettings settings;
    settings.earliestCheckInHour = 1;
    settings.keyCardCharging = 1;
    settings.keyCardServer = 0x0A000002;
    // Only the key-card fields are reset: earliestCheckInHour keeps 1, while keyCardCharging goes
    // back to 0.
    SetDefaultKeyCardSettings(settings);
    EXPECT_EQ(settings.earliestCheckInHour, 1);
    EXPECT_EQ(settings.keyCardCharging, 0);
    SetDefaultHotelSettings(settings);
    // The encoded block is 16 bytes. The server address takes its last four bytes, most
    // significant first, so 0xC0A80105 is written as c0 a8 01 05.
    EXPECT_EQ(settings.Encode(), QByteArray::fromHex("0c030b000100000000000000" "7f000001"));
    settings.keyCardServer = 0xC0A80105;  // 192.168.1.5
    EXPECT_EQ(HotelSettings::Decode(settings.Encode()), settings);
    EXPECT_EQ(settings.Encode().right(4), QByteArray::fromHex("c0a80105"));
}

TEST_F(SettingsFileTest, AnOlderFileIsUpgradedAtOnceKeepingItsHours)
{
    // 1035 bytes keep the 1032-byte print part and only the first three bytes of the block, which
    // is enough for the three hours to survive.
    Write(File(1035));
    PrintSettings print;
    HotelSettings hotel;
    ASSERT_EQ(LoadSettings(Path(), print, hotel), 1);
    EXPECT_EQ(print.title, QStringLiteral("Hotel Aurora"));
    HotelSettings expected;
    expected.earliestCheckInHour = 14;
    expected.latestNightCheckInHour = 2;
    expected.latestCheckOutHour = 10;
    // Everything the short file lacked, including the key-card part, takes the values a
    // default-constructed HotelSettings has.
    EXPECT_EQ(hotel, expected);  // the key-card part as a new file has it
    const QByteArray upgraded = Read();
    ASSERT_EQ(upgraded.size(), 1048);
    // The file is rewritten at once at the current length, and its block is exactly the encoding
    // of expected.
    EXPECT_EQ(upgraded.right(16), expected.Encode());
}

TEST_F(SettingsFileTest, ALaterVersionsLongerFileIsReadAndKept)
{
    // The length 22 takes the string's 21 characters and its terminating zero byte into the tail.
    const QByteArray later = File(1048) + QByteArray("later version's block\0", 22);
    // Each case has bytes beyond the current 1048 as written by a later version: a 22-byte tail,
    // or one extra byte.
    for (const QByteArray& bytes : {later, File(1048) + 'x'}) {
        Write(bytes);
        PrintSettings print;
        HotelSettings hotel;
        ASSERT_EQ(LoadSettings(Path(), print, hotel), 1);
        EXPECT_EQ(print.title, QStringLiteral("Hotel Aurora"));
        EXPECT_EQ(hotel.latestCheckOutHour, 10);
        EXPECT_EQ(hotel.keyCardEnabled, 1);
        EXPECT_EQ(hotel.keyCardSystemId, 9);
        // An up-to-date file is loaded without being rewritten or set aside, so its tail survives.
        const SettingsFileOutcome outcome = LoadOrCreateSettings(Path(), print, hotel);
        EXPECT_TRUE(outcome.loaded);
        EXPECT_TRUE(outcome.setAside.isEmpty());
        EXPECT_EQ(Read(), bytes);
        // A change saved here keeps what the later version wrote behind it.
        hotel.latestCheckOutHour = 9;
        ASSERT_TRUE(SaveSettings(Path(), print, hotel));
        const QByteArray saved = Read();
        EXPECT_EQ(saved.size(), bytes.size());
        EXPECT_EQ(saved.mid(1048), bytes.mid(1048));
        // The block starts at byte 1032 and the check-out hour is its third byte, so offset 1034
        // holds the new 9.
        EXPECT_EQ(GetU8(saved, 1032 + 2), 9);
    }
}

TEST_F(SettingsFileTest, AFileOfAnotherShapeIsSetAsideAndReplacedByTheDefaults)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray otherMagic = File(1048);
    // Overwrites the first 32-bit value, the one the written file is later checked to carry as
    // kSettingsMagic.
    PutU32(otherMagic, 0, 0x15439873);
    // These shapes are refused, whereas the 1035-byte file above is read as an older one.
    const Case cases[] = {{"other magic", otherMagic}, {"1,047 bytes", File(1047)}, {"1,036 bytes", File(1036)},
                          {"magic only", File(4)}, {"empty", QByteArray()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case, so the file set aside by the previous case cannot
        // be taken for this one.
        for (const QString& name : QDir(m_folder.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(m_folder.filePath(name)));
        Write(c.bytes);
        PrintSettings print;
        print.title = QStringLiteral("untouched");
        HotelSettings hotel;
        hotel.latestCheckOutHour = 5;
        EXPECT_EQ(LoadSettings(Path(), print, hotel), 0);
        EXPECT_EQ(print.title, QStringLiteral("untouched"));
        EXPECT_EQ(hotel.latestCheckOutHour, 5);
        // The refused file's bytes are kept unchanged in a file at another path. A default
        // 1048-byte file takes its place, and LoadSettings then accepts that file.
        const SettingsFileOutcome outcome = LoadOrCreateSettings(Path(), print, hotel);
        EXPECT_FALSE(outcome.loaded);
        ASSERT_TRUE(outcome.written);
        ASSERT_FALSE(outcome.setAside.isEmpty());
        EXPECT_NE(outcome.setAside, Path());
        QFile aside(outcome.setAside);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.bytes);
        // Both outputs are reset: hotel to a default-constructed HotelSettings, and print to the
        // default print settings.
        EXPECT_EQ(hotel, HotelSettings());
        PrintSettings defaults;
        SetDefaultPrintSettings(defaults);
        EXPECT_EQ(print.title, defaults.title);
        const QByteArray written = Read();
        ASSERT_EQ(written.size(), 1048);
        EXPECT_EQ(GetU32(written, 0), kSettingsMagic);
        EXPECT_EQ(LoadSettings(Path(), print, hotel), 1);
    }
}

TEST_F(SettingsFileTest, AMissingFileIsWrittenWithTheDefaults)
{
    PrintSettings print;
    HotelSettings hotel;
    EXPECT_EQ(LoadSettings(Path(), print, hotel), 0);
    const SettingsFileOutcome outcome = LoadOrCreateSettings(Path(), print, hotel);
    EXPECT_FALSE(outcome.loaded);
    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(outcome.setAside.isEmpty());
    // With no file there is nothing to set aside, and the folder ends up holding only the new
    // settings file.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{QLatin1String(kSettingsFileName)});
    EXPECT_EQ(Read().size(), 1048);
}

TEST_F(SettingsFileTest, TheRatingFileLoadsByItsTwoTags)
{
    RatingConfiguration source;
    BuildDefaultPrefixGroups(QStringLiteral("06"), QStringLiteral("Roma"), source.prefixGroups);
    BuildDefaultTariffs(source.tariffs, source.variations);
    BuildDefaultRules(source.rules, source.prefixGroups);
    // 12.5 marks a value that only the current-tag file is expected to bring back.
    source.variations.values[1] = 12.5;
    const QString path = m_folder.filePath(QLatin1String(kRatingFileName));
    struct Case {
        double tag;
        bool loads;
        double variation;
    };
    // The current tag loads with 12.5 at index 1. The older tag loads, but with 0.0 there. A file
    // saved with the export tag is refused by LoadHotelRatingConfiguration.
    for (const Case& c : {Case{kRatingFileTag, true, 12.5}, Case{kRatingFileOlderTag, true, 0.0},
                          Case{kExportFileTag, false, 0.0}}) {
        SCOPED_TRACE(c.tag);
        ASSERT_EQ(SaveRatingConfiguration(path, c.tag, source), RatingFileResult::Ok);
        RatingConfiguration loaded;
        ASSERT_EQ(LoadHotelRatingConfiguration(loaded, path), c.loads);
        if (c.loads) {
            EXPECT_EQ(loaded.variations.values[1], c.variation);
            EXPECT_EQ(loaded.tariffs.Count(), source.tariffs.Count());
        }
    }
}

}  // namespace
}  // namespace lodgix
