#include "sharedratingfile.h"

#include "busywaitobserver.h"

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
// A step of the store that lasts longer than this is shown by the wait observer.
constexpr qint64 kWaitMomentMs = 500;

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

// Whether `a` and `b` differ at most in the view's remembered state (selections, periods).
bool SameButViewState(const RatingConfiguration& a, const RatingConfiguration& b)
{
    RatingConfiguration withViewOfB = a;
    withViewOfB.viewState = b.viewState;
    return EncodeRatingConfiguration(withViewOfB, kRatingFileTag) == EncodeRatingConfiguration(b, kRatingFileTag);
}

}  // namespace

// A step of a store on the window thread that may last (the merge's search, the lock's wait): the observer
// is told once it has lasted a moment, and the wait it shows ends before a question is put.
class SharedRatingFile::LongStep {
public:
    explicit LongStep(BusyWaitObserver* observer) : m_observer(observer) { m_since.start(); }
    ~LongStep() { End(); }
    LongStep(const LongStep&) = delete;
    LongStep& operator=(const LongStep&) = delete;

    bool KeepWaiting()
    {
        if (!m_observer || (!m_told && m_since.elapsed() < kWaitMomentMs))
            return true;
        if (!m_told)
            m_observer->WaitIsFor(BusyWaitObserver::Wait::kLock);
        m_told = true;
        return m_observer->KeepWaiting();
    }
    void End()
    {
        if (m_told)
            m_observer->WaitEnded();
        m_told = false;
        m_since.restart();
    }

private:
    BusyWaitObserver* m_observer;
    QElapsedTimer m_since;
    bool m_told = false;
};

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
    // Another rule or period chosen in the view is remembered where the file can take it, and is no reason
    // for a refusal where it cannot.
    if (HasOtherNames(ResolvedPath(m_path)) && SameButViewState(configuration, m_asRead))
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
    LongStep step(m_waitObserver);
    if (!TakeLock(lock, step))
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
    // The merge and its questions first, over the file as it is now, with no lock held; the window is told
    // while the merge searches, and the notice goes before each question.
    LongStep step(m_waitObserver);
    const RatingMergeProgress progress = [&step] { return step.KeepWaiting(); };
    std::vector<std::pair<RatingConflict, RatingMergeChoice>> answers;
    const RatingConfiguration theirsFound = readTheirs();
    const RatingConfiguration mergedFound = MergeRatingConfiguration(
        m_asRead, mine, theirsFound,
        [&](const RatingConflict& conflict) {
            step.End();
            const RatingMergeChoice choice = choose ? choose(conflict) : RatingMergeChoice::Theirs;
            answers.emplace_back(conflict, choice);
            return choice;
        },
        progress);

    QLockFile lock(LockPath());
    if (!TakeLock(lock, step))
        return RatingFileResult::Locked;
    const RatingConfiguration theirs = readTheirs();
    bool mineOverTheirs = false;
    if (EncodeRatingConfiguration(theirs, kRatingFileTag) == EncodeRatingConfiguration(theirsFound, kRatingFileTag)) {
        // The file is as the merge found it: the merge stands, and the lock is held only to write.
        merged = mergedFound;
        for (const auto& answer : answers)
            mineOverTheirs = mineOverTheirs || answer.second == RatingMergeChoice::Mine;
    } else {
        // Another workstation stored meanwhile: merged again over its file, with the answers given.
        merged = MergeRatingConfiguration(
            m_asRead, mine, theirs,
            [&](const RatingConflict& conflict) {
                for (const auto& [asked, choice] : answers)
                    if (SameConflict(asked, conflict)) {
                        mineOverTheirs = mineOverTheirs || choice == RatingMergeChoice::Mine;
                        return choice;
                    }
                m_keptTheirsUnasked = true;
                return RatingMergeChoice::Theirs;
            },
            progress);
    }
    step.End();
    // What the other workstation stored and this store leaves out is kept before the file is written.
    if (mineOverTheirs && !m_fileCopyPath.isEmpty()) {
        if (SaveRatingConfiguration(m_fileCopyPath, kExportFileTag, theirs) != RatingFileResult::Ok)
            return RatingFileResult::CannotWrite;
        m_keptFileCopy = true;
    }
    // Written where the links lead, so that a workstation's link stays a link to the one file.
    return SaveRatingConfiguration(ResolvedPath(m_path), kRatingFileTag, merged);
}

bool SharedRatingFile::TakeLock(QLockFile& lock, LongStep& step)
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
        if (waited.elapsed() >= m_lockWaitMs || !step.KeepWaiting())
            return false;
        QThread::msleep(kLockRetryMs);
    }
}
