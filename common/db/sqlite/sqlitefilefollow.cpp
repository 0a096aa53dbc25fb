#include "sqlitefilefollow.h"
#include "catalogfilemode.h"
#include "sqlitehandle.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

// By connection handle: connections of several threads open and close at once.
std::mutex s_mutex;
QHash<const void*, FileIdentity> s_opened;

// The catalog's file name as SQLite resolved it; null for an in-memory or temporary database.
const char* FileName(sqlite3* handle)
{
    const char* name = sqlite3_db_filename(handle, "main");
    return name && *name ? name : nullptr;
}

constexpr const char* kLogSuffixes[] = {"-wal", "-shm"};
constexpr char kSetAsideInfix[] = "-replaced-";
// The owner file is locked only while it is read and written, and the log renamed: a lock held longer
// is a process stopped there, waited for as long as SQLite waits for a busy catalog.
constexpr auto kOwnerLockWait = std::chrono::seconds(15);
constexpr auto kOwnerLockRetry = std::chrono::milliseconds(10);
constexpr int kMaxOwnerBytes = 128;

QString SystemError(const char* what, const QByteArray& path)
{
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(what), QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
}

// What tells the catalog file apart from any file put at its path later: device and inode, and its birth
// where the file system keeps it, as an inode number of a file that went may be given to the next one.
bool FileStamp(const QByteArray& path, QByteArray& stamp)
{
    struct statx status {};
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_INO | STATX_BTIME, &status) != 0)
        return false;
    const bool born = (status.stx_mask & STATX_BTIME) != 0;
    stamp = QStringLiteral("%1:%2 %3 %4.%5\n")
                .arg(status.stx_dev_major)
                .arg(status.stx_dev_minor)
                .arg(status.stx_ino)
                .arg(born ? status.stx_btime.tv_sec : 0)
                .arg(born ? status.stx_btime.tv_nsec : 0)
                .toLatin1();
    return true;
}

bool Exists(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

// The owner file, open and locked against the other connections and programs; -1 and `error` when not.
int LockOwnerFile(const QByteArray& owner, QString& error)
{
    // Made with the catalog's mode, which the umask may not narrow: every program that opens the catalog
    // writes it.
    int fd = ::open(owner.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, CatalogFileMode());
    if (fd >= 0)
        ::fchmod(fd, CatalogFileMode());
    else if (errno == EEXIST)
        fd = ::open(owner.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("cannot open", owner);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + kOwnerLockWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            error = SystemError("cannot lock", owner);
            ::close(fd);
            return -1;
        }
        std::this_thread::sleep_for(kOwnerLockRetry);
    }
    return fd;
}

// The log and index of another file, renamed beside the catalog under one free name per file.
QString SetAside(const QByteArray& catalog)
{
    const QByteArray when = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    QByteArray infix = kSetAsideInfix + when;
    for (int n = 2; std::any_of(std::begin(kLogSuffixes), std::end(kLogSuffixes),
                                [&](const char* suffix) { return Exists(catalog + suffix + infix); });
         ++n)
        infix = kSetAsideInfix + when + '-' + QByteArray::number(n);
    // The log first: an index without its log is rebuilt from no log, a log without its index from the log.
    for (const char* suffix : kLogSuffixes) {
        const QByteArray from = catalog + suffix;
        if (Exists(from) && ::rename(from.constData(), (from + infix).constData()) != 0)
            return SystemError("cannot set aside the write-ahead log of a replaced catalog file", from);
    }
    return {};
}

}  // namespace

namespace SqliteFileFollow {

QString SetAsideLogOfReplacedFile(const QString& file)
{
    // SQLite names its log after the path symbolic links lead to.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    const QByteArray catalog = QFile::encodeName(canonical);
    const QByteArray owner = catalog + SqliteFileFollow::kLogOwnerSuffix;
    QString error;
    const int fd = LockOwnerFile(owner, error);
    if (fd < 0)
        return error;
    char bytes[kMaxOwnerBytes] = {};
    const ssize_t length = ::pread(fd, bytes, sizeof bytes, 0);
    const QByteArray named = length > 0 ? QByteArray(bytes, static_cast<int>(length)) : QByteArray();
    QByteArray stamp;
    if (length < 0)
        error = SystemError("cannot read", owner);
    else if (!FileStamp(catalog, stamp))
        error = SystemError("cannot read", catalog);
    else if (named != stamp) {
        // A log of unknown owner (none noted yet) is taken as the file's own: nothing tells otherwise.
        if (!named.isEmpty())
            error = SetAside(catalog);
        if (error.isEmpty() &&
            (::ftruncate(fd, 0) != 0 || ::pwrite(fd, stamp.constData(), stamp.size(), 0) != stamp.size()))
            error = SystemError("cannot write", owner);
    }
    ::close(fd);
    return error;
}

void Opened(const QSqlDatabase& database)
{
    sqlite3* handle = SqliteHandle(database);
    const char* name = handle ? FileName(handle) : nullptr;
    struct stat named {};
    if (!name || ::stat(name, &named) != 0)
        return;
    // SQLite compares the inode it holds with the path's (below); the device is compared here, so that a
    // file of another mount with the same inode number is no match.
    const std::lock_guard lock(s_mutex);
    s_opened.insert(handle, {named.st_dev, named.st_ino});
}

QString Departure(const QSqlDatabase& database)
{
    sqlite3* handle = SqliteHandle(database);
    const char* name = handle ? FileName(handle) : nullptr;
    if (!name)
        return {};
    const QString file = QFile::decodeName(name);
    int moved = 0;
    struct stat named {};
    if (::stat(name, &named) != 0)
        return QStringLiteral("the catalog file %1 was removed").arg(file);
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        return QStringLiteral("the catalog file %1 was replaced").arg(file);
    const std::lock_guard lock(s_mutex);
    const auto held = s_opened.constFind(handle);
    if (held != s_opened.cend() && (held->device != named.st_dev || held->inode != named.st_ino))
        return QStringLiteral("the catalog file %1 was replaced").arg(file);
    return {};
}

void Closing(const QSqlDatabase& database)
{
    sqlite3* handle = SqliteHandle(database);
    if (!handle)
        return;
    if (!Departure(database).isEmpty())
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::lock_guard lock(s_mutex);
    s_opened.remove(handle);
}

}  // namespace SqliteFileFollow
