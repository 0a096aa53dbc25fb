#include "engineclaimfile.h"

#include "catalogdescriptors.h"
#include "catalogfilemode.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Beside the catalog, as SQLite's own -wal and -shm files.
constexpr char kNameSuffix[] = "-engine";
// The holder's name is short (a session name): anything longer is not ours.
constexpr int kMaxHolderBytes = 256;
// The byte of the catalog file that stands for the claim: far past SQLite's own lock bytes (at 1 GiB), and
// past any size a catalog reaches, so that no SQLite lock ever meets it.
constexpr off_t kClaimByte = off_t{1} << 40;

struct flock Range(short type, off_t start, off_t length)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    lock.l_pid = 0;  // open-file locks need it 0
    return lock;
}

struct flock ClaimByte(short type) { return Range(type, kClaimByte, 1); }
struct flock WholeFile(short type) { return Range(type, 0, 0); }

// The catalog's true path: the name file of every symbolic link to it is the same one.
QString NameFileOf(const QString& catalog)
{
    const QString canonical = QFileInfo(catalog).canonicalFilePath();
    return (canonical.isEmpty() ? catalog : canonical) + QLatin1String(kNameSuffix);
}

}  // namespace

EngineClaimFile::EngineClaimFile(const QString& catalogFile) : m_catalog(catalogFile) {}

EngineClaimFile::~EngineClaimFile() { Release(); }

QString EngineClaimFile::Path() const { return NameFileOf(m_catalog); }

void EngineClaimFile::Release()
{
    if (m_nameDescriptor >= 0)
        ::close(m_nameDescriptor);
    m_nameDescriptor = -1;
    if (m_catalogDescriptor >= 0) {
        struct flock unlock = ClaimByte(F_UNLCK);
        ::fcntl(m_catalogDescriptor, F_OFD_SETLK, &unlock);
        CatalogDescriptors::GiveBack(m_catalogDescriptor);
    }
    m_catalogDescriptor = -1;
}

void EngineClaimFile::Fail(const char* what, const QString& path)
{
    m_error = QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

EngineClaimFile::Outcome EngineClaimFile::Take(const QString& holder)
{
    if (m_catalogDescriptor >= 0)
        return Outcome::kTaken;
    const int catalog = CatalogDescriptors::Borrow(m_catalog);
    if (catalog < 0) {
        Fail("cannot open", m_catalog);
        return Outcome::kFailed;
    }
    struct flock claim = ClaimByte(F_WRLCK);
    if (::fcntl(catalog, F_OFD_SETLK, &claim) != 0) {
        const bool held = errno == EAGAIN || errno == EACCES;
        Fail(held ? "cannot lock" : "cannot write", m_catalog);
        CatalogDescriptors::GiveBack(catalog);
        return held ? Outcome::kHeld : Outcome::kFailed;
    }
    m_catalogDescriptor = catalog;
    const QString path = Path();
    const QByteArray name = QFile::encodeName(path);
    m_nameDescriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, CatalogFileMode());
    if (m_nameDescriptor < 0) {
        Fail("cannot write", path);
        Release();
        return Outcome::kFailed;
    }
    struct flock whole = WholeFile(F_WRLCK);
    const QByteArray text = holder.toUtf8().left(kMaxHolderBytes);
    if (::fcntl(m_nameDescriptor, F_OFD_SETLK, &whole) != 0) {
        // Only a holder of the catalog writes its name: one that still holds it holds the catalog too.
        const bool held = errno == EAGAIN || errno == EACCES;
        Fail("cannot lock", path);
        Release();
        return held ? Outcome::kHeld : Outcome::kFailed;
    }
    if (::ftruncate(m_nameDescriptor, 0) != 0 || ::pwrite(m_nameDescriptor, text.constData(), text.size(), 0) != text.size()) {
        Fail("cannot write", path);
        Release();
        return Outcome::kFailed;
    }
    return Outcome::kTaken;
}

bool EngineClaimFile::ReadHolder(QString& holder, bool& held)
{
    holder.clear();
    held = false;
    const int catalog = CatalogDescriptors::Borrow(m_catalog);
    if (catalog < 0) {
        if (errno == ENOENT)
            return true;  // no catalog yet: nobody serves it
        Fail("cannot read", m_catalog);
        return false;
    }
    struct flock claim = ClaimByte(F_WRLCK);
    const int looked = ::fcntl(catalog, F_OFD_GETLK, &claim);
    CatalogDescriptors::GiveBack(catalog);
    if (looked != 0) {
        Fail("cannot read the lock of", m_catalog);
        return false;
    }
    held = claim.l_type != F_UNLCK;
    if (!held)
        return true;
    // The name, when its file is the live holder's; a holder that reached the catalog by a hard link or
    // another mount keeps it beside that path, and stays unnamed here.
    const QString path = Path();
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return true;
    struct flock whole = WholeFile(F_WRLCK);
    char text[kMaxHolderBytes];
    ssize_t length = 0;
    if (::fcntl(descriptor, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK)
        length = ::pread(descriptor, text, sizeof text, 0);
    ::close(descriptor);
    if (length > 0)
        holder = QString::fromUtf8(text, static_cast<int>(length));
    return true;
}

bool EngineClaimFile::StillLeadsToFile() const
{
    if (m_catalogDescriptor < 0)
        return true;
    struct stat held {};
    struct stat named {};
    if (::fstat(m_catalogDescriptor, &held) != 0)
        return true;  // nothing to tell: the descriptor is the claim's, and it is open
    const QByteArray path = QFile::encodeName(m_catalog);
    return ::stat(path.constData(), &named) == 0 && held.st_nlink > 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}
