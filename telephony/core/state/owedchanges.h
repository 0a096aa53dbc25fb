#pragma once

#include "pbxdisplaynames.h"

#include <QString>

#include <vector>

class CSqlDatabase;
class OperatorConsoleState;
struct OwedExtensionChange;

// The changes of extensions that a workstation (the front desk) stored while the PBX did not answer and
// that the PBX has not taken yet, as the catalog's shared table holds them, and the status bar's text of
// them.

// Both PBXs' owed changes in the combined numbering, the first PBX's first, each by extension and kind.
// Extensions beyond the console's tables and kinds it does not know are left out. 0, or the code of the
// first failed read (then `owed` is empty).
int ReadOwedExtensionChanges(CSqlDatabase& database, const OperatorConsoleState& state,
                             std::vector<OwedExtensionChange>& owed);

// The text of OperatorConsoleState::owedChanges: the heading and, for each extension, its display name
// and what the PBX owes it ("INT. 203 (chiamate urbane disabilitate, sveglia alle 06:20)"), the
// extensions joined by "; ". Empty when nothing is owed.
QString FormatOwedChangesText(OperatorConsoleState& state, const PbxLabelReader& labels);
