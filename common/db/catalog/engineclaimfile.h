#pragma once

#include <QString>

// The engine's claim of an SQLite catalog: an open-file lock on a byte of the catalog file itself that
// SQLite never locks, so that every path reaching the file - a symbolic link, a hard link, another mount -
// finds the same claim. The holder's name is kept in a file beside the catalog's true path, under a lock
// of its own, so that a name is read only while its holder lives. The locks end with the process however
// it ends, so a catalog is never left claimed by an engine that is gone; a second claim of the file, even
// in the same process, does not share it.
class EngineClaimFile {
public:
    explicit EngineClaimFile(const QString& catalogFile);
    ~EngineClaimFile();
    EngineClaimFile(const EngineClaimFile&) = delete;
    EngineClaimFile& operator=(const EngineClaimFile&) = delete;

    enum class Outcome { kTaken, kHeld, kFailed };
    // Locks the catalog and writes the holder's name beside it; kHeld when a live holder has it. The
    // catalog file must exist.
    Outcome Take(const QString& holder);
    // The name the live holder wrote (empty when it cannot be found: a holder that reached the file by
    // another name); held false when nobody holds the catalog. False when it cannot be read.
    bool ReadHolder(QString& holder, bool& held);
    // Whether the catalog's path still leads to the file this claim holds: false once the file was
    // removed or replaced (a restore, a sync tool), whose writes would go to a file nobody reads. True
    // when nothing is held.
    bool StillLeadsToFile() const;
    // Why the last Take or ReadHolder failed.
    QString ErrorText() const { return m_error; }
    // The file of the holder's name.
    QString Path() const;

private:
    void Fail(const char* what, const QString& path);
    void Release();

    QString m_catalog;
    int m_catalogDescriptor = -1;  // the catalog's, locked while the claim is held
    int m_nameDescriptor = -1;
    QString m_error;
};
