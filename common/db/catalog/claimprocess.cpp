#include "claimprocess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>

#include <unistd.h>

namespace {

// The start of process `id` in clock ticks since boot (the 22nd field of its stat file); -1 when it
// does not run.
qint64 StartOf(qint64 id)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The program's name, in parentheses, may hold spaces: the fields are counted from its end.
    const int nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(nameEnd + 2).split(' ');
    constexpr int kStartField = 22 - 3;  // after the number, the name and the state
    return fields.size() > kStartField ? fields[kStartField].toLongLong() : 0;
}

// This computer as it runs now: its host name, this boot and its installation's identity, hashed to a
// short text. Computers made from one image share the installation's identity, and containers on one host
// share its boot, with process numbers of their own: only all three together tell one system's processes.
QString ThisMachine()
{
    static const QString machine = [] {
        QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        const QByteArray bootId = boot.open(QIODevice::ReadOnly) ? boot.readAll().trimmed() : QByteArray();
        const QByteArray installation = QSysInfo::machineUniqueId();
        if (bootId.isEmpty() || installation.isEmpty())
            return QString();  // unknown: no process of it is ever taken for gone
        const QByteArray all = QSysInfo::machineHostName().toUtf8() + '\n' + bootId + '\n' + installation;
        return QString::fromLatin1(QCryptographicHash::hash(all, QCryptographicHash::Sha1).toHex());
    }();
    return machine;
}

}  // namespace

ClaimProcess ClaimProcess::Current()
{
    const qint64 id = ::getpid();
    return {ThisMachine(), id, StartOf(id)};
}

bool ClaimProcess::IsGoneFromThisComputer() const
{
    if (machine.isEmpty() || machine != ThisMachine() || id <= 0)
        return false;
    const qint64 start = StartOf(id);
    return start < 0 || (this->start > 0 && start > 0 && start != this->start);
}
