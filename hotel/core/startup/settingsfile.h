#pragma once

#include "hotelsettings.h"
#include "printsettings.h"

#include <QString>

namespace lodgix {

// LodgixSettings.cfg: a magic number, the hotel's page layout (PrintSettings) and the HotelSettings block.
// An older version held only the first 3 bytes of the block.
inline constexpr char kSettingsFileName[] = "LodgixSettings.cfg";
inline constexpr quint32 kSettingsMagic = 0x15439872;
inline constexpr qsizetype kSettingsFileSize = 4 + PrintSettings::kSize + HotelSettings::kSize;  // 1,048
inline constexpr qsizetype kOlderHotelSettingsSize = 3;

// The file in this workstation's local data folder.
QString SettingsFilePath();

// 1 when the file was read (a later version's longer file included: its first 1,048 bytes); 0 when it is
// missing or malformed (the records are then untouched). A file of
// the older version gets the key-card defaults and is written again at once; that write decides the result.
quint8 LoadSettings(const QString& path, PrintSettings& print, HotelSettings& hotel);
// Writes the whole file (a temporary file renamed over it), keeping what a later version wrote behind the
// part this one knows; false on any file error.
bool SaveSettings(const QString& path, const PrintSettings& print, const HotelSettings& hotel);

struct SettingsFileOutcome {
    bool loaded = false;   // the file's settings are in use
    bool written = false;  // the defaults were written as the new file
    QString setAside;      // where a file that could not be read was kept; empty when there was none
};

// Start-up's step: the file's settings, or, when it cannot be read, the default page layout and settings,
// written at once. A file that is there but cannot be read is first renamed beside it; when that fails it
// is left alone and the defaults are only in use.
SettingsFileOutcome LoadOrCreateSettings(const QString& path, PrintSettings& print, HotelSettings& hotel);

}  // namespace lodgix
