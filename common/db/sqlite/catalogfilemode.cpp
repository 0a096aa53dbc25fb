#include "catalogfilemode.h"

#include "installationsettings.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerAndGroup = 0770;
constexpr mode_t kReadWriteOwnerAndGroup = 0660;
// The files SQLite keeps beside a catalog in WAL mode.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm"};

void SetMode(const QString& path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) == 0 && (status.st_mode & 07777) != mode)
        ::chmod(name.constData(), mode);
}

}  // namespace

mode_t CatalogFileMode()
{
    const QByteArray installation = QFile::encodeName(InstallationSettings::DefaultStorePath());
    struct stat status {};
    if (::stat(installation.constData(), &status) != 0)
        return kReadWriteOwnerAndGroup;
    return status.st_mode & kOwnerAndGroup;
}

bool CreateCatalogFile(const QString& file)
{
    const mode_t mode = CatalogFileMode();
    const QByteArray name = QFile::encodeName(file);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return errno == EEXIST;
    // The umask may have taken permissions the mode gives; the file is still empty.
    const bool moded = ::fchmod(fd, mode) == 0;
    ::close(fd);
    return moded;
}

void KeepCatalogFileMode(const QString& file)
{
    const mode_t mode = CatalogFileMode();
    SetMode(file, mode);
    for (const char* suffix : kCompanionSuffixes)
        SetMode(file + QLatin1StringView(suffix), mode);
}
