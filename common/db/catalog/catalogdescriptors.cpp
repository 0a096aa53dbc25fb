#include "catalogdescriptors.h"

#include <QFile>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace CatalogDescriptors {

namespace {

// A file is known by its device and inode: a link, a hard link or another mount reach the same one.
using FileIdentity = std::pair<dev_t, ino_t>;

std::mutex& Lock()
{
    static std::mutex mutex;
    return mutex;
}

// Descriptors not lent now, by file.
std::map<FileIdentity, std::vector<int>>& Idle()
{
    static auto* idle = new std::map<FileIdentity, std::vector<int>>;  // never destroyed: never closed
    return *idle;
}

bool IdentityOf(int descriptor, FileIdentity& identity)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return false;
    identity = {status.st_dev, status.st_ino};
    return true;
}

}  // namespace

int Borrow(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return -1;
    {
        std::lock_guard guard(Lock());
        auto idle = Idle().find({status.st_dev, status.st_ino});
        if (idle != Idle().end() && !idle->second.empty()) {
            const int descriptor = idle->second.back();
            idle->second.pop_back();
            return descriptor;
        }
    }
    int descriptor = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return descriptor;
}

void GiveBack(int descriptor)
{
    FileIdentity identity;
    if (descriptor < 0 || !IdentityOf(descriptor, identity))
        return;  // kept open all the same: closing it would end SQLite's locks
    std::lock_guard guard(Lock());
    Idle()[identity].push_back(descriptor);
}

}  // namespace CatalogDescriptors
