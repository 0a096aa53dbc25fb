#include "sharedratingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace {
// Beside the file, for every workstation that shares it.
constexpr char kLockSuffix[] = ".lock";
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
    RatingConfiguration merged;
    const RatingFileResult result = Write(configuration, choose, merged);
    if (result == RatingFileResult::Ok) {
        m_asRead = merged;
        configuration = std::move(merged);
    }
    return result;
}

RatingFileResult SharedRatingFile::StorePrintSettings(const PrintSettings& settings, const RatingConflictChooser& choose)
{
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
    m_keptTheirsUnasked = false;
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
    if (!lock.tryLock(m_lockWaitMs))
        return RatingFileResult::Locked;
    merged = MergeRatingConfiguration(m_asRead, mine, readTheirs(), [&](const RatingConflict& conflict) {
        for (const auto& [asked, choice] : answers)
            if (SameConflict(asked, conflict))
                return choice;
        m_keptTheirsUnasked = true;
        return RatingMergeChoice::Theirs;
    });
    // Written where the links lead, so that a workstation's link stays a link to the one file.
    return SaveRatingConfiguration(ResolvedPath(m_path), kRatingFileTag, merged);
}
