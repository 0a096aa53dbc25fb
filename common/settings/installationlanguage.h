#pragma once

#include "installationsettings.h"

// Sets the program's language from the installation store before its first window or line of text, so
// that the splash and the first progress line are already in the suite's language. A store that cannot
// be read leaves the language as it is: the start-up's own reading of the store reports the failure.
// Returns the language set, or kLanguageNotChosen when none was.
int SetLanguageOfInstallation(const QString& storePath = InstallationSettings::DefaultStorePath());
