#include "sharedfilemode.h"

#include <QByteArray>
#include <QFile>

#include <sys/stat.h>

mode_t SharedFileMode()
{
    constexpr mode_t kReadWriteForAll = 0666;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (!line.startsWith("Umask:"))
                continue;
            bool octal = false;
            const uint mask = line.mid(6).trimmed().toUInt(&octal, 8);
            if (octal)
                return kReadWriteForAll & ~static_cast<mode_t>(mask);
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return kReadWriteForAll & ~mask;
}
