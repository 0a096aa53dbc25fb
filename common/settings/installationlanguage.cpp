#include "installationlanguage.h"

#include "language.h"

int SetLanguageOfInstallation(const QString& storePath)
{
    InstallationSettings installation(storePath);
    // A store whose mode cannot be read still holds the language the user chose.
    const InstallationSettings::LoadResult loaded = installation.Load();
    if (loaded != InstallationSettings::LoadResult::Loaded && loaded != InstallationSettings::LoadResult::ModeUnreadable)
        return kLanguageNotChosen;
    SetLanguage(installation.Language());
    return CurrentLanguage();
}
