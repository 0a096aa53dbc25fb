#pragma once

#include <QString>

// The engine's claim of an SQLite catalog: a file beside the catalog that the engine's process keeps under
// an open-file lock for as long as it serves, naming who holds it. The lock ends with the process however
// it ends, so a catalog is never left claimed by an engine that is gone; a second open of the file, even in
// the same process, does not share it.
class EngineClaimFile {
public:
    explicit EngineClaimFile(const QString& catalogFile);
    ~EngineClaimFile();
    EngineClaimFile(const EngineClaimFile&) = delete;
    EngineClaimFile& operator=(const EngineClaimFile&) = delete;

    enum class Outcome { kTaken, kHeld, kFailed };
    // Locks the file and writes the holder's name into it; kHeld when a live holder has it.
    Outcome Take(const QString& holder);
    // The name the live holder wrote; empty when nobody holds the file. False when it cannot be read.
    bool ReadHolder(QString& holder, bool& held);
    // Why the last Take or ReadHolder failed.
    QString ErrorText() const { return m_error; }
    QString Path() const { return m_path; }

private:
    void Fail(const char* what);

    QString m_path;
    int m_descriptor = -1;
    QString m_error;
};
