#pragma once

#include <QString>

class QSqlDatabase;

// Which catalog file an SQLite connection writes: the one it opened, held by its descriptor even after a
// restore or a sync tool put another file at the catalog's path (copied away and back, renamed over it).
// Such a connection writes, and checkpoints, into a file no program reads, and shares the -wal and -shm
// files that go by the path's name with the connections of the file there now: its checkpoint would copy
// their changes into the file no path leads to and then reset the log they live in. So before each
// transaction and each write the connection compares the file it holds (device and inode) with the path's,
// and one that no longer leads there is closed without a checkpoint and opened on the path's file again.
namespace SqliteFileFollow {

// The file beside the catalog that names the catalog file its write-ahead log belongs to.
inline constexpr char kLogOwnerSuffix[] = "-walowner";

// Notes the file the newly opened catalog connection holds. Nothing for other connections.
void Opened(const QSqlDatabase& database);

// Why the connection's file is no longer the one its path leads to (removed, renamed away, replaced), in
// the words of an error text; empty while it is, and for any connection but an SQLite catalog's.
QString Departure(const QSqlDatabase& database);

// Before a connection opens the catalog file: SQLite finds its write-ahead log and the log's index by the
// catalog's name alone, and would read a log written against the file that was there before (a restore, a
// sync tool) as the log of the file there now, mixing pages of two files. So the file beside the catalog
// named "-walowner" names the catalog file (device, inode, birth) the log at the path was written
// against; a log and index of another file are set aside, renamed with "-replaced-" and the time, before
// this file is opened. Empty when the catalog can be opened, else why not (nothing opened). Nothing for a
// catalog that does not exist.
QString SetAsideLogOfReplacedFile(const QString& file);

// Before the connection is closed: one whose file the path no longer leads to ends without the checkpoint
// SQLite makes at close. Forgets what Opened noted.
void Closing(const QSqlDatabase& database);

}  // namespace SqliteFileFollow
