#pragma once

#include "ratingconfiguration.h"
#include "sharedratingfile.h"

class QWidget;

// Stores this workstation's edits in the configuration file every workstation shares. An item another
// workstation also changed is put to the user, one question each; where the user keeps the other
// workstation's side, or no one can be asked (the program is ending on a signal), the file keeps the other
// side and this workstation's configuration is saved whole beside it, as an export file to import: neither
// side's work is lost. A store that fails says so, unless no one can be asked.
RatingFileResult StoreSharedConfiguration(SharedRatingFile& file, RatingConfiguration& configuration, QWidget* parent,
                                          bool canAsk);
// The whole file replaced by `defaults` (restored by the user), with what a failure says as above.
RatingFileResult StoreSharedDefaults(SharedRatingFile& file, RatingConfiguration& defaults, QWidget* parent,
                                     bool canAsk);
// The print settings alone, as their command saves them.
RatingFileResult StoreSharedPrintSettings(SharedRatingFile& file, const RatingConfiguration& configuration,
                                          QWidget* parent);
