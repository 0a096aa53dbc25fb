#include "sharedratingfile.h"

#include <QLockFile>

#include <utility>

namespace {
// Beside the file, for every workstation that shares it.
constexpr char kLockSuffix[] = ".lock";
}  // namespace

SharedRatingFile::SharedRatingFile(QString path) : m_path(std::move(path)) {}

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
    QLockFile lock(m_path + QLatin1String(kLockSuffix));
    if (!lock.tryLock(kLockWaitMs))
        return RatingFileResult::Locked;
    // A file gone or unreadable holds nothing to keep: this workstation's configuration is written whole.
    RatingConfiguration theirs;
    if (LoadRatingConfiguration(m_path, kRatingFileOlderTag, kRatingFileTag, theirs) != RatingFileResult::Ok)
        theirs = m_asRead;
    merged = MergeRatingConfiguration(m_asRead, mine, theirs, choose);
    return SaveRatingConfiguration(m_path, kRatingFileTag, merged);
}
