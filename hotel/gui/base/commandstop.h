#pragma once

class QWidget;

namespace lodgix {

struct LodgixState;

// The stop message (stop icon) that ends a front-desk command, from the string table. A save that failed
// (string 2146) also says why when it can tell: the database server away, or the documents' folder out of
// reach.
void ShowCommandStop(QWidget* parent, const LodgixState& state, unsigned stringId);

}  // namespace lodgix
