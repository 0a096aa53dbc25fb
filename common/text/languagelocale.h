#pragma once

#include <QLocale>
#include <QString>

// The suite's languages and their locales: 2 is English (en_GB), any other value Italian (it_IT).
constexpr int kLanguageNotChosen = 0;
constexpr int kLanguageItalian = 1;
constexpr int kLanguageEnglish = 2;

inline QLocale LanguageLocale(int language)
{
    return QLocale(language == kLanguageEnglish ? QStringLiteral("en_GB") : QStringLiteral("it_IT"));
}
