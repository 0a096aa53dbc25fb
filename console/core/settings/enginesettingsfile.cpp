/*
 * Reads and writes PxCnf.ers as an 8-byte tag followed by the encoded settings record, saving
 * through QSaveFile.
 */
#include "enginesettingsfile.h"

#include "binaryrecord.h"
#include "folders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <bit>

namespace {
// This is 8 bytes: the 32-byte file size minus the 24-byte record.
constexpr qsizetype kTagSize = kEngineSettingsFileSize - EngineSettings::kRecordSize;
}

QString EngineSettingsPath() { return GetProgramFolder() + QStringLiteral("PxCnf.ers"); }

int LoadEngineSettings(EngineSettings& settings, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // This is negative only for a file shorter than the tag, and the next read rejects such a
    // file.
    const qint64 recordLength = file.size() - kTagSize;
    if (file.read(kTagSize).size() != kTagSize)
        return 0;
    const QByteArray bytes = file.read(std::min<qint64>(recordLength, EngineSettings::kRecordSize));
    // Starting from the current settings' own encoding means a short read replaces only its first
    // bytes. For example, a 20-byte file gives 12 record bytes, and the other 12 keep their
    // present values.
    QByteArray record = settings.Encode();
    record.replace(0, bytes.size(), bytes);
    settings = EngineSettings::Decode(record);
    return recordLength == EngineSettings::kRecordSize && !bytes.isEmpty() ? 1 : 0;
}

int SaveEngineSettings(const EngineSettings& settings, const QString& path, QString* problem)
{
    QByteArray contents(kTagSize, '\0');
    PutF64(contents, 0, std::bit_cast<double>(kEngineSettingsTagBits));
    contents += settings.Encode();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit())
        return 1;
    if (problem)
        *problem = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
    return 0;
}
