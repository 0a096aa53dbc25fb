#pragma once

class InstallationSettings;
class QWidget;

// Tells the user when the installation store was damaged and replaced by defaults (error box, caption
// 10045, what was wrong as the detail). False, and nothing shown, for any other load.
bool ReportDamagedInstallationStore(const InstallationSettings& settings, QWidget* parent = nullptr);

// What the user chose about a configured store whose installation mode cannot be read.
enum class UnreadableModeChoice { NotAsked, RunSetup, Close };
// Asks about a store loaded as ModeUnreadable: the file, the key, what was found there and what to do, with
// Configure (the first-run setup runs again) and Close (the program ends, the file as it is). NotAsked,
// and nothing shown, for any other load.
UnreadableModeChoice AskAboutUnreadableMode(const InstallationSettings& settings, QWidget* parent = nullptr);

// Tells the user that the installation store could not be saved: the file, the system's reason, and what
// to do (error box, caption 10045). Returns when the box is closed.
void ReportInstallationNotSaved(const InstallationSettings& settings, QWidget* parent = nullptr);
