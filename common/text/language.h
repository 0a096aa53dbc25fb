#pragma once

#include "languagelocale.h"

// The language of the program's texts. SetLanguage sets it for the string tables, the default locale and
// Qt's own texts (InstallQtTranslation); call it on the GUI thread.
void SetLanguage(int language);
int CurrentLanguage();
bool IsEnglish();
