#include "failurecause.h"

#include "stringtable.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

constexpr unsigned kFileNotWritableString = 19312;
constexpr unsigned kGrantWriteString = 19313;
constexpr unsigned kFolderUnreachableString = 19314;
constexpr unsigned kMountFolderString = 19315;
constexpr unsigned kFolderNotWritableString = 19316;

bool Writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

// The folder that exists nearest to the path: where a missing folder would be made.
QString NearestFolder(const QString& path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    return info.absoluteFilePath();
}

QString Lines(unsigned what, const QString& subject, unsigned advice, const QString& folder)
{
    return LoadResString(what).arg(subject) + u'\n' + LoadResString(advice).arg(folder);
}

}  // namespace

QString FolderFailureCause(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QFileInfo info(folder);
    if (!info.isDir())
        return Lines(kFolderUnreachableString, folder, kMountFolderString, folder);
    if (!Writable(folder))
        return Lines(kFolderNotWritableString, folder, kGrantWriteString, folder);
    return {};
}

QString FileFailureCause(const QString& file)
{
    if (file.isEmpty())
        return {};
    const QFileInfo info(file);
    if (info.exists() && !Writable(file))
        return Lines(kFileNotWritableString, file, kGrantWriteString, info.absolutePath());
    // A file that is not there yet, or a companion file beside it, is made in its folder (or the folder's
    // nearest existing parent, when the folder itself is to be made).
    const QString folder = NearestFolder(info.absolutePath());
    if (!QFileInfo(folder).isDir())  // a file stands where a folder of the path should be
        return Lines(kFolderUnreachableString, info.absolutePath(), kMountFolderString, info.absolutePath());
    if (!Writable(folder))
        return Lines(kFolderNotWritableString, folder, kGrantWriteString, folder);
    return {};
}

QString WithCause(const QString& text, const QString& cause)
{
    return cause.isEmpty() ? text : text + u'\n' + cause;
}
