#pragma once

#include "ratingconfiguration.h"
#include "ratingconfigurationfile.h"
#include "ratingconfigurationmerge.h"

#include <QString>

// The configuration file every workstation shares. It keeps the configuration as this workstation read (or
// first wrote) it, so that a store writes only what this workstation changed since, over the file as it is
// then, read again under the file's lock: another workstation's edits stored meanwhile stay.
class SharedRatingFile {
public:
    // How long a store waits for another workstation's store to finish: one takes a moment.
    static constexpr int kLockWaitMs = 3000;

    explicit SharedRatingFile(QString path);

    const QString& Path() const { return m_path; }

    // As LoadRatingConfiguration; what was loaded is the configuration as read.
    RatingFileResult Load(RatingConfiguration& configuration);
    // What this workstation wrote whole (the first run) is the configuration as read.
    void SetAsRead(const RatingConfiguration& configuration) { m_asRead = configuration; }

    // Writes `configuration`'s changes over the file and then holds the result, as read.
    RatingFileResult Store(RatingConfiguration& configuration, const RatingConflictChooser& choose);
    // The print settings alone; the other edits wait for the next store.
    RatingFileResult StorePrintSettings(const PrintSettings& settings, const RatingConflictChooser& choose);

private:
    RatingFileResult Write(const RatingConfiguration& mine, const RatingConflictChooser& choose,
                           RatingConfiguration& merged);

    QString m_path;
    RatingConfiguration m_asRead;
};
