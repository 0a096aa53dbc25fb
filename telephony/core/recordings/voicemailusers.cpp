/*
 * Loads the users' table by inflating the downloaded file into a side file capped at kSize bytes,
 * keeping the bytes only when exactly kSize came out. FindUser then scans the fixed-width name and
 * password fields.
 */
#include "voicemailusers.h"

#include "binaryrecord.h"
#include "fileinflater.h"

#include <QFile>

bool CVoiceMailUsers::Load(const QString& compressedPath)
{
    const QString temporary = compressedPath + QStringLiteral("tmp");
    QFile::remove(temporary);
    CFileInflater inflater;
    QByteArray bytes;
    if (inflater.Inflate(compressedPath, temporary, kSize) == 0) {
        QFile file(temporary);
        if (file.open(QIODevice::ReadOnly) && file.size() == kSize)
            bytes = file.readAll();
    }
    QFile::remove(temporary);
    if (bytes.size() != kSize)
        return false;
    m_bytes = bytes;
    return true;
}

int CVoiceMailUsers::FindUser(const QString& name, const QString& password) const
{
    const int entries = qMin(GetCount(), kMaxUsers);
    for (int user = 0; user < entries; ++user) {
        // Entry n starts after one leading byte, at 1 + n * 2 * kFieldSize, with its password
        // right after its name.
        const qsizetype offset = 1 + user * 2 * kFieldSize;
        if (ReadAnsiField(m_bytes, offset, kFieldSize) == name &&
            ReadAnsiField(m_bytes, offset + kFieldSize, kFieldSize) == password)
            return user;
    }
    return kNotFound;
}
