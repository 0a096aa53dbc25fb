#pragma once

#include "ratingconfiguration.h"
#include "ratingconfigurationfile.h"
#include "ratingconfigurationmerge.h"

#include <QString>

#include <functional>

class BusyWaitObserver;
class QLockFile;

// The configuration file every workstation shares. It keeps the configuration as this workstation read (or
// first wrote) it, so that a store writes only what this workstation changed since, over the file as it is
// then, read again under the file's lock: another workstation's edits stored meanwhile stay.
// The lock lies beside the file itself, where links to it lead (each workstation's Shared/PrcCnf.psx may be a
// link to the server's), so that every workstation that writes the file takes the same lock. What both
// sides changed is asked before the lock is taken, never while it is held: no workstation waits on a
// question. An item that only the file read again under the lock puts in question keeps the file's side,
// and the store says so (KeptTheirsUnasked). A file with hard links (other names) is not written: the save
// would leave the other names with the old file; the store refuses (HardLinked). A store with nothing edited
// since the file was read writes nothing, whatever the file; nor does one where only the view's selections
// changed and the file has other names (a selection is no edit worth a refusal). Where a question takes this workstation's side
// over the other's, the file as it was found is kept first in the other side's copy (SetFileCopyPath), so
// that nothing the other workstation stored is lost unsaid.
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
    // Whether the last store took this workstation's side over the other's, which the file copy then holds.
    bool KeptFileCopy() const { return m_keptFileCopy; }
    // Whether the last store stopped waiting for the lock because `stopWaiting` said so.
    bool WaitStopped() const { return m_waitStopped; }

    // Where the file as found is kept before a store takes this workstation's side over another's (a copy that
    // cannot be written fails the store, which then writes nothing); empty: no copy is kept.
    void SetFileCopyPath(QString path) { m_fileCopyPath = std::move(path); }
    // Asked between short waits for the lock: true ends the wait (the program is ending), and the store
    // fails as Locked.
    void SetStopWaiting(std::function<bool()> stopWaiting) { m_stopWaiting = std::move(stopWaiting); }
    // Told once a store's merge or its wait for the lock has lasted a moment, so that a window can show it;
    // its false gives the lock's wait up (Locked) or the merge's search of an order of rules. Null: none.
    void SetWaitObserver(BusyWaitObserver* observer) { m_waitObserver = observer; }

    // As LoadRatingConfiguration; what was loaded is the configuration as read.
    RatingFileResult Load(RatingConfiguration& configuration);
    // What this workstation wrote whole (the first run) is the configuration as read.
    void SetAsRead(const RatingConfiguration& configuration) { m_asRead = configuration; }

    // Writes `configuration`'s changes over the file and then holds the result, as read.
    RatingFileResult Store(RatingConfiguration& configuration, const RatingConflictChooser& choose);
    // The whole file replaced by `configuration` (the defaults restored): under the lock, where the links
    // lead, refused for a file with other names; nothing is merged. Then held as read.
    RatingFileResult Replace(const RatingConfiguration& configuration);
    // The print settings alone; the other edits wait for the next store.
    RatingFileResult StorePrintSettings(const PrintSettings& settings, const RatingConflictChooser& choose);

private:
    class LongStep;
    bool TakeLock(QLockFile& lock, LongStep& step);
    RatingFileResult Write(const RatingConfiguration& mine, const RatingConflictChooser& choose,
                           RatingConfiguration& merged);

    QString m_path;
    int m_lockWaitMs;
    RatingConfiguration m_asRead;
    bool m_keptTheirsUnasked = false;
    bool m_keptFileCopy = false;
    bool m_waitStopped = false;
    QString m_fileCopyPath;
    std::function<bool()> m_stopWaiting;
    BusyWaitObserver* m_waitObserver = nullptr;
};
