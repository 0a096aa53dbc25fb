#include "privatefile.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr QFileDevice::Permissions kOtherUsers = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}  // namespace

bool KeepFromOtherUsers(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        // Made with its permissions at once: a file made first and restricted after is readable between.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFilePermissions))
            return true;
        if (!QFileInfo::exists(path))
            return false;
    }
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    return (permissions & kOtherUsers) == 0 || QFile::setPermissions(path, permissions & ~kOtherUsers);
}
