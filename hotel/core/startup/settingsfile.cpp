#include "settingsfile.h"

#include "binaryrecord.h"
#include "datafolders.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace lodgix {

namespace {

constexpr qsizetype kMagicSize = 4;
constexpr qsizetype kPrintOffset = kMagicSize;
constexpr qsizetype kHotelOffset = kPrintOffset + PrintSettings::kSize;

// What a later version wrote behind the part this one knows, so that a save here does not cut it off.
QByteArray LaterVersionTail(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= kSettingsFileSize)
        return {};
    if (GetU32(file.read(kMagicSize), 0) != kSettingsMagic || !file.seek(kSettingsFileSize))
        return {};
    return file.readAll();
}

}  // namespace

QString SettingsFilePath() { return GetLocalDataFolder() + QLatin1String(kSettingsFileName); }

quint8 LoadSettings(const QString& path, PrintSettings& print, HotelSettings& hotel)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Only the part this version knows: a later version's file carries more behind it.
    const QByteArray bytes = file.read(kSettingsFileSize);
    if (file.error() != QFileDevice::NoError || bytes.size() < kHotelOffset || GetU32(bytes, 0) != kSettingsMagic)
        return 0;
    const std::optional<PrintSettings> layout = PrintSettings::Decode(bytes, kPrintOffset);
    if (!layout)
        return 0;
    const qsizetype hotelBytes = bytes.size() - kHotelOffset;
    if (hotelBytes == HotelSettings::kSize) {
        print = *layout;
        hotel = HotelSettings::Decode(bytes, kHotelOffset);
        return 1;
    }
    if (hotelBytes != kOlderHotelSettingsSize)
        return 0;
    // The older block: its three hours, and the key-card part as a new file has it.
    HotelSettings upgraded;
    upgraded.earliestCheckInHour = GetU8(bytes, kHotelOffset);
    upgraded.latestNightCheckInHour = GetU8(bytes, kHotelOffset + 1);
    upgraded.latestCheckOutHour = GetU8(bytes, kHotelOffset + 2);
    print = *layout;
    hotel = upgraded;
    return SaveSettings(path, print, hotel) ? 1 : 0;
}

bool SaveSettings(const QString& path, const PrintSettings& print, const HotelSettings& hotel)
{
    QByteArray bytes(kSettingsFileSize, '\0');
    PutU32(bytes, 0, kSettingsMagic);
    print.Encode(bytes, kPrintOffset);
    bytes.replace(kHotelOffset, HotelSettings::kSize, hotel.Encode());
    bytes += LaterVersionTail(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

SettingsFileOutcome LoadOrCreateSettings(const QString& path, PrintSettings& print, HotelSettings& hotel)
{
    SettingsFileOutcome outcome;
    if (LoadSettings(path, print, hotel) == 1) {
        outcome.loaded = true;
        return outcome;
    }
    SetDefaultPrintSettings(print);
    SetDefaultHotelSettings(hotel);
    if (QFile::exists(path)) {
        // Kept for whoever can still read it (a person, a later version) rather than lost under the defaults.
        const QString aside =
            path + QDateTime::currentDateTime().toString(QStringLiteral("'.'yyyyMMdd-HHmmss'.unreadable'"));
        if (!QFile::rename(path, aside))
            return outcome;  // the defaults in use, the file left as it is
        outcome.setAside = aside;
    }
    outcome.written = SaveSettings(path, print, hotel);
    return outcome;
}

}  // namespace lodgix
