/*
 * Stores the updater's connection and version settings as one fixed-size binary record in the
 * program folder. Encode lays every field at a fixed offset into a zero-filled record. Decode
 * accepts only a record of exactly kRecordSize bytes carrying kMagic, and fills the fields only
 * then. LoadUpdateSettings and SaveUpdateSettings read and replace that file, keeping it from
 * other users because it holds the proxy password.
 */
#include "updatesettings.h"

#include "binaryrecord.h"
#include "privatefile.h"
#include "suitelocation.h"

#include <QFile>
#include <QSaveFile>

namespace {

constexpr qsizetype kMagicOffset = 0;
// The magic takes 4 bytes, then each text field takes kTextWidth bytes. For example, the proxy
// server field starts at 134 and ends before 134 + 128 = 262, where the proxy user starts. The
// port, series and build are 2 bytes each, from 518.
constexpr qsizetype kUserAgentOffset = 4;
constexpr qsizetype kConnectionTypeOffset = 132;
constexpr qsizetype kFtpModeOffset = 133;
constexpr qsizetype kProxyServerOffset = 134;
constexpr qsizetype kProxyUserOffset = 262;
constexpr qsizetype kProxyPasswordOffset = 390;
constexpr qsizetype kProxyServerPortOffset = 518;
constexpr qsizetype kSeriesOffset = 520;
constexpr qsizetype kBuildOffset = 522;
constexpr qsizetype kTextWidth = 128;

const QString kFileName = QStringLiteral("InetSts.nup");

}  // namespace

QByteArray UpdateSettings::Encode() const
{
    // The record starts zero-filled, so bytes no field writes stay zero in the file.
    QByteArray record(kRecordSize, '\0');
    PutU32(record, kMagicOffset, kMagic);
    WriteAnsiField(record, kUserAgentOffset, kTextWidth, userAgent);
    PutU8(record, kConnectionTypeOffset, connectionType);
    PutU8(record, kFtpModeOffset, ftpMode);
    WriteAnsiField(record, kProxyServerOffset, kTextWidth, proxyServer);
    WriteAnsiField(record, kProxyUserOffset, kTextWidth, proxyUser);
    WriteAnsiField(record, kProxyPasswordOffset, kTextWidth, proxyPassword);
    PutU16(record, kProxyServerPortOffset, proxyServerPort);
    PutU16(record, kSeriesOffset, series);
    PutU16(record, kBuildOffset, build);
    return record;
}

bool UpdateSettings::Decode(const QByteArray& record)
{
    // On a wrong size or magic it returns before any assignment, so the settings keep their
    // earlier values.
    if (record.size() != kRecordSize || GetU32(record, kMagicOffset) != kMagic)
        return false;
    userAgent = ReadAnsiField(record, kUserAgentOffset, kTextWidth);
    connectionType = GetU8(record, kConnectionTypeOffset);
    ftpMode = GetU8(record, kFtpModeOffset);
    proxyServer = ReadAnsiField(record, kProxyServerOffset, kTextWidth);
    proxyUser = ReadAnsiField(record, kProxyUserOffset, kTextWidth);
    proxyPassword = ReadAnsiField(record, kProxyPasswordOffset, kTextWidth);
    proxyServerPort = GetU16(record, kProxyServerPortOffset);
    series = GetU16(record, kSeriesOffset);
    build = GetU16(record, kBuildOffset);
    return true;
}

QString UpdateSettingsPath() { return ProgramFolder() + kFileName; }

bool LoadUpdateSettings(UpdateSettings& settings)
{
    // A file that an earlier version left readable by everyone holds the proxy's password.
    KeepFromOtherUsers(UpdateSettingsPath());
    QFile file(UpdateSettingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte more than a record is read, so that a longer file is told apart.
    return settings.Decode(file.read(UpdateSettings::kRecordSize + 1));
}

bool SaveUpdateSettings(const UpdateSettings& settings)
{
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failed
    // save leaves the old record in place.
    QSaveFile file(UpdateSettingsPath());
    // The record holds the proxy's password: for the owner and group only, before a byte of it is written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kPrivateFilePermissions))
        return false;
    const QByteArray record = settings.Encode();
    if (file.write(record) != record.size()) {
        // A short write is discarded instead of committed, so a truncated record never replaces
        // the file.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
