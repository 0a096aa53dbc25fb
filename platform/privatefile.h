#pragma once

#include <QFileDevice>
#include <QString>

// A file that holds a password in a form the programs must read back (a database's, a proxy's) is read
// and written by its owner and the owner's group only: other users of the machine never read it.
inline constexpr QFileDevice::Permissions kPrivateFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
    QFileDevice::ReadGroup | QFileDevice::WriteGroup;

// Takes every permission of other users away from the file, creating it empty with the private
// permissions when it is missing (before anything is written to it). False when that fails.
bool KeepFromOtherUsers(const QString& path);
