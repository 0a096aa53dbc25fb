#include "engineclaimfile.h"

#include "catalogfilemode.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Beside the catalog, as SQLite's own -wal and -shm files.
constexpr char kClaimSuffix[] = "-engine";
// The holder's name is short (a session name): anything longer is not ours.
constexpr int kMaxHolderBytes = 256;

struct flock WholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;  // open-file locks need it 0
    return lock;
}

}  // namespace

EngineClaimFile::EngineClaimFile(const QString& catalogFile) : m_path(catalogFile + QLatin1String(kClaimSuffix)) {}

EngineClaimFile::~EngineClaimFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void EngineClaimFile::Fail(const char* what)
{
    m_error = QStringLiteral("%1 %2: %3").arg(QLatin1String(what), m_path, QString::fromLocal8Bit(std::strerror(errno)));
}

EngineClaimFile::Outcome EngineClaimFile::Take(const QString& holder)
{
    if (m_descriptor >= 0)
        return Outcome::kTaken;
    const QByteArray name = QFile::encodeName(m_path);
    const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, CatalogFileMode());
    if (descriptor < 0) {
        Fail("cannot write");
        return Outcome::kFailed;
    }
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(descriptor, F_OFD_SETLK, &lock) != 0) {
        const bool held = errno == EAGAIN || errno == EACCES;
        Fail("cannot lock");
        ::close(descriptor);
        return held ? Outcome::kHeld : Outcome::kFailed;
    }
    const QByteArray text = holder.toUtf8().left(kMaxHolderBytes);
    if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, text.constData(), text.size(), 0) != text.size()) {
        Fail("cannot write");
        ::close(descriptor);  // the lock goes with it
        return Outcome::kFailed;
    }
    m_descriptor = descriptor;
    return Outcome::kTaken;
}

bool EngineClaimFile::ReadHolder(QString& holder, bool& held)
{
    holder.clear();
    held = false;
    const QByteArray name = QFile::encodeName(m_path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return true;  // no engine ever claimed this catalog
        Fail("cannot read");
        return false;
    }
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(descriptor, F_OFD_GETLK, &lock) != 0) {
        Fail("cannot read the lock of");
        ::close(descriptor);
        return false;
    }
    held = lock.l_type != F_UNLCK;
    char text[kMaxHolderBytes];
    const ssize_t length = held ? ::pread(descriptor, text, sizeof text, 0) : 0;
    ::close(descriptor);
    if (length < 0) {
        Fail("cannot read");
        return false;
    }
    holder = QString::fromUtf8(text, static_cast<int>(length));
    return true;
}
