#include "installationlanguage.h"

#include "language.h"

int SetLanguageOfInstallation(const QString& storePath)
{
    InstallationSettings installation(storePath);
    if (installation.Load() != InstallationSettings::LoadResult::Loaded)
        return kLanguageNotChosen;
    SetLanguage(installation.Language());
    return CurrentLanguage();
}
