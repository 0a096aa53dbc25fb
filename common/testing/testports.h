#pragma once

#include <QString>

#include <cstdint>

// A port for a test's programs, free for TCP and UDP, held for this test process until it ends. Ports are
// taken below the range the system hands out to outgoing connections (a port probed free there can be
// given to any connection before the program binds it), and each is claimed by a lock on a file of its
// own, so that tests running at once in other processes never take the same one.
std::uint16_t ReserveTestPort();

// The folder of the port locks, one for every test process of the machine whatever its user or TMPDIR.
QString TestPortLockFolder();
// Makes the folder usable by every user's tests: writable by all and sticky, so that nobody removes a
// lock that another user's test holds. A folder of another user is left as it is. False when it is missing.
bool PrepareTestPortLockFolder(const QString& folder);
// Takes the lock of `port` in `folder`: a descriptor to keep open while the port is used, or -1 when
// another test holds the lock or its file cannot be opened for writing (another user's, of an older mode).
// A lock file this process makes can be locked by every user's tests.
int LockTestPort(const QString& folder, std::uint16_t port);
