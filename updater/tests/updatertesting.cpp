/*
 * Test fixture that pairs a temporary suite tree with a local FTP server and writes registry
 * values so the updater finds that server. The constructor points the Network key at loopback with
 * the server's port and user. Install records an installed version, and AddPatch uploads patch
 * bytes to the path derived from a version. The free helpers read a file whole or write one as
 * owner-executable.
 */
#include "updatertesting.h"

#include "installedversion.h"
#include "registrykey.h"
#include "updateserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Runs in the body because both members are built by then, so the server's port is known.
UpdaterTestSuite::UpdaterTestSuite() : m_suite(QStringLiteral("Refresko")) { PointAtServer(); }

void UpdaterTestSuite::PointAtServer() const
{
    const RegistryKey network(QStringLiteral("Network"));
    network.WriteString(kUpdateServerHostValue, QStringLiteral("127.0.0.1"));
    network.WriteInt(kUpdateServerPortValue, m_server.Port());
    network.WriteString(kUpdateServerUserValue, QString::fromLatin1(LocalFtpServer::kUser));
}

void UpdaterTestSuite::Install(PatchVersion version) const
{
    // Series 3, build 7 is stored as "2.3.7".
    RegistryKey(kSuiteUninstallKey).WriteString(kDisplayVersionValue, QStringLiteral("2.%1.%2").arg(version.series).arg(version.build));
}

bool UpdaterTestSuite::AddPatch(PatchVersion version, const QByteArray& content) const
{
    return m_server.WriteFile(PatchRemotePath(version), content);
}

bool UpdaterTestSuite::MakePatchFolder() const { return m_server.MakeFolder(kPatchFolder); }

void UpdaterTestSuite::PointAtNoServer() const { PointAtPort(FreeLoopbackPort()); }

void UpdaterTestSuite::PointAtPort(int port) const
{
    RegistryKey(QStringLiteral("Network")).WriteInt(kUpdateServerPortValue, port);
}

QByteArray UpdaterTestSuite::MarkerScript(const QString& markerName)
{
    // The script writes its working directory into a file named markerName.
    return "#!/bin/sh\npwd > " + markerName.toUtf8() + "\n";
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    // An unopenable file yields an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteExecutable(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    // Replaces all permissions with owner read, write and execute only.
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
