#pragma once

#include "ratingconfiguration.h"
#include "ratingconfigurationfile.h"
#include "ratingconfigurationmerge.h"

#include <QString>

// The configuration file every workstation shares. It keeps the configuration as this workstation read (or
// first wrote) it, so that a store writes only what this workstation changed since, over the file as it is
// then, read again under the file's lock: another workstation's edits stored meanwhile stay.
// The lock lies beside the file itself, where links to it lead (each workstation's Shared/PrcCnf.psx may be a
// link to the server's), so that every workstation that writes the file takes the same lock. What both
// sides changed is asked before the lock is taken, never while it is held: no workstation waits on a
// question. An item that only the file read again under the lock puts in question keeps the file's side,
// and the store says so (KeptTheirsUnasked). A file with hard links (other names) is not written: the save
// would leave the other names with the old file; the store refuses (HardLinked).
class SharedRatingFile {
public:
    // How long a store waits for another workstation's store to finish: one takes a moment.
    static constexpr int kLockWaitMs = 3000;

    explicit SharedRatingFile(QString path, int lockWaitMs = kLockWaitMs);

    const QString& Path() const { return m_path; }
    // The lock every workstation's store takes: beside the file the path leads to through its links.
    QString LockPath() const;
    // Whether the last store kept the file's side of an item no one was asked about.
    bool KeptTheirsUnasked() const { return m_keptTheirsUnasked; }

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
    int m_lockWaitMs;
    RatingConfiguration m_asRead;
    bool m_keptTheirsUnasked = false;
};
