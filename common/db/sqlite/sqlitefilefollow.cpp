#include "sqlitefilefollow.h"
#include "sqlitehandle.h"

#include <QFile>
#include <QHash>
#include <QSqlDatabase>

#include <sqlite3.h>
#include <sys/stat.h>

#include <mutex>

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

}  // namespace

namespace SqliteFileFollow {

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
