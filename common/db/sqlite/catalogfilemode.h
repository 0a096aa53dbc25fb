#pragma once

#include <QString>

#include <sys/types.h>

// The SQLite catalog holds the guests' identity data and the operators' password hashes. It and SQLite's
// files beside it (-wal, -shm) take the installation file's permissions for its owner and group and give
// other users none, whatever the umask: the installation file, which holds the database's password, is
// kept so (PrivateFile). Without an installation file: read and write for the owner and the group.
mode_t CatalogFileMode();

// Creates the catalog file empty with that mode, before SQLite opens it: SQLite gives its -wal and -shm
// files the mode of the catalog. False when it cannot be created; an existing file is left as it is.
bool CreateCatalogFile(const QString& file);

// Gives the catalog and the -wal and -shm files that exist beside it that mode, as a catalog made before
// may have another. A file of another user that cannot be changed is left as it is.
void KeepCatalogFileMode(const QString& file);
