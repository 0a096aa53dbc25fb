#include "sharedratingfile.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace {
// Beside the file, for every workstation that shares it.
constexpr char kLockSuffix[] = ".lock";
// The lock is tried again after this pause, and the program's end asked about: a signal ends the wait soon.
constexpr int kLockRetryMs = 10;
// Links followed at most to reach the file: a loop of links ends somewhere.
constexpr int kMaxLinks = 32;

// The file the path leads to through its links, also when it does not exist yet.
QString ResolvedPath(const QString& path)
{
    QString resolved = QFileInfo(path).absoluteFilePath();
    for (int link = 0; link < kMaxLinks; ++link) {
        const QFileInfo info(resolved);
        if (!info.isSymLink())
            break;
        resolved = info.symLinkTarget();
    }
    // Links in the folders on the way are followed as well, where the folder exists.
    const QFileInfo file(resolved);
    const QString folder = file.absoluteDir().canonicalPath();
    return folder.isEmpty() ? resolved : QDir(folder).filePath(file.fileName());
}

// Whether the file has other names than this one. A save writes a new file and renames it over the name:
// the other names would keep the old file, and the workstations reaching it by them would not see this store.
bool HasOtherNames(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink > 1;
}

bool SameConflict(const RatingConflict& a, const RatingConflict& b) { return a.item == b.item && a.name == b.name; }

}  // namespace

SharedRatingFile::SharedRatingFile(QString path, int lockWaitMs) : m_path(std::move(path)), m_lockWaitMs(lockWaitMs)
{
}

QString SharedRatingFile::LockPath() const { return ResolvedPath(m_path) + QLatin1String(kLockSuffix); }

RatingFileResult SharedRatingFile::Load(RatingConfiguration& configuration)
{
    const RatingFileResult result = LoadRatingConfiguration(m_path, kRatingFileOlderTag, kRatingFileTag, configuration);
    if (result == RatingFileResult::Ok)
        m_asRead = configuration;
    return result;
}

RatingFileResult SharedRatingFile::Store(RatingConfiguration& configuration, const RatingConflictChooser& choose)
{
    m_keptTheirsUnasked = m_keptFileCopy = m_waitStopped = false;
    // Nothing edited since the file was read: nothing to write, over whatever file.
    if (EncodeRatingConfiguration(configuration, kRatingFileTag) == EncodeRatingConfiguration(m_asRead, kRatingFileTag))
        return RatingFileResult::Ok;
    RatingConfiguration merged;
    const RatingFileResult result = Write(configuration, choose, merged);
    if (result == RatingFileResult::Ok) {
        m_asRead = merged;
        configuration = std::move(merged);
    }
    return result;
}

RatingFileResult SharedRatingFile::Replace(const RatingConfiguration& configuration)
{
    m_keptTheirsUnasked = m_keptFileCopy = m_waitStopped = false;
    if (HasOtherNames(ResolvedPath(m_path)))
        return RatingFileResult::HardLinked;
    QLockFile lock(LockPath());
    if (!TakeLock(lock))
        return RatingFileResult::Locked;
    const RatingFileResult result = SaveRatingConfiguration(ResolvedPath(m_path), kRatingFileTag, configuration);
    if (result == RatingFileResult::Ok)
        m_asRead = configuration;
    return result;
}

RatingFileResult SharedRatingFile::StorePrintSettings(const PrintSettings& settings, const RatingConflictChooser& choose)
{
    m_keptTheirsUnasked = m_keptFileCopy = m_waitStopped = false;
    RatingConfiguration mine = m_asRead;
    mine.printSettings = settings;
    RatingConfiguration merged;
    const RatingFileResult result = Write(mine, choose, merged);
    // Only the print settings are as read now: the other blocks' edits of both sides are merged later.
    if (result == RatingFileResult::Ok)
        m_asRead.printSettings = merged.printSettings;
    return result;
}

RatingFileResult SharedRatingFile::Write(const RatingConfiguration& mine, const RatingConflictChooser& choose,
                                         RatingConfiguration& merged)
{
    // Each workstation's name of the shared file must lead to it by a symbolic link, which the save keeps.
    if (HasOtherNames(ResolvedPath(m_path)))
        return RatingFileResult::HardLinked;
    // A file gone or unreadable holds nothing to keep: this workstation's configuration is written whole.
    const auto readTheirs = [this] {
        RatingConfiguration theirs;
        if (LoadRatingConfiguration(m_path, kRatingFileOlderTag, kRatingFileTag, theirs) != RatingFileResult::Ok)
            theirs = m_asRead;
        return theirs;
    };
    // The questions first, over the file as it is now, with no lock held.
    std::vector<std::pair<RatingConflict, RatingMergeChoice>> answers;
    MergeRatingConfiguration(m_asRead, mine, readTheirs(), [&](const RatingConflict& conflict) {
        const RatingMergeChoice choice = choose ? choose(conflict) : RatingMergeChoice::Theirs;
        answers.emplace_back(conflict, choice);
        return choice;
    });

    QLockFile lock(LockPath());
    if (!TakeLock(lock))
        return RatingFileResult::Locked;
    const RatingConfiguration theirs = readTheirs();
    bool mineOverTheirs = false;
    merged = MergeRatingConfiguration(m_asRead, mine, theirs, [&](const RatingConflict& conflict) {
        for (const auto& [asked, choice] : answers)
            if (SameConflict(asked, conflict)) {
                mineOverTheirs = mineOverTheirs || choice == RatingMergeChoice::Mine;
                return choice;
            }
        m_keptTheirsUnasked = true;
        return RatingMergeChoice::Theirs;
    });
    // What the other workstation stored and this store leaves out is kept before the file is written.
    if (mineOverTheirs && !m_fileCopyPath.isEmpty()) {
        if (SaveRatingConfiguration(m_fileCopyPath, kExportFileTag, theirs) != RatingFileResult::Ok)
            return RatingFileResult::CannotWrite;
        m_keptFileCopy = true;
    }
    // Written where the links lead, so that a workstation's link stays a link to the one file.
    return SaveRatingConfiguration(ResolvedPath(m_path), kRatingFileTag, merged);
}

bool SharedRatingFile::TakeLock(QLockFile& lock)
{
    // In short tries rather than one wait: the window thread waits here at exit, and a termination signal
    // must end the program within a moment.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (m_stopWaiting && m_stopWaiting()) {
            m_waitStopped = true;
            return false;
        }
        if (waited.elapsed() >= m_lockWaitMs)
            return false;
        QThread::msleep(kLockRetryMs);
    }
}
