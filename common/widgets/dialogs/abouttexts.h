#pragma once

class QString;
class QVBoxLayout;

// The texts of a program's about box: its name and version in bold (control 1076), then the maker's name,
// street, town, country and web address (controls 1077 to 1080 and 1082), the string table's entries
// from `firstMakerString` on.
QVBoxLayout* NewAboutTexts(const QString& nameAndVersion, unsigned firstMakerString);
