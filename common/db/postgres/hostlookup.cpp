#include "hostlookup.h"

#include <QHash>
#include <QHostAddress>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace HostLookup {
namespace {

// What a look-up's thread and its caller share: the caller may have given up and gone when it ends.
struct Lookup {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    QString address;
    QString why;
};

std::mutex g_rememberedMutex;
QHash<QString, QString>& RememberedAddresses()
{
    static QHash<QString, QString> addresses;
    return addresses;
}

std::mutex g_resolverMutex;
Resolver& CurrentResolver()
{
    static Resolver resolver;
    return resolver;
}

bool SystemResolve(const QByteArray& name, QString& address, QString& why)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (result == 0)
        address = PreferredAddress(found);
    else
        why = QString::fromLocal8Bit(::gai_strerror(result));
    if (found)
        ::freeaddrinfo(found);
    if (address.isEmpty() && why.isEmpty())
        why = QStringLiteral("no address");
    return !address.isEmpty();
}

void Run(const std::shared_ptr<Lookup>& lookup, const Resolver& resolver, const QByteArray& name)
{
    QString address;
    QString why;
    if (!resolver(name, address, why))
        address.clear();
    std::lock_guard lock(lookup->mutex);
    lookup->address = address;
    lookup->why = why;
    lookup->done = true;
    lookup->ended.notify_all();
}

}  // namespace

QString PreferredAddress(const addrinfo* found)
{
    QString ipv6;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (!entry->ai_addr || (entry->ai_family != AF_INET && entry->ai_family != AF_INET6))
            continue;
        char text[NI_MAXHOST] = {};
        if (::getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        if (entry->ai_family == AF_INET)
            return QString::fromLatin1(text);
        if (ipv6.isEmpty())
            ipv6 = QString::fromLatin1(text);
    }
    return ipv6;
}

bool IsName(const QString& host)
{
    return !host.isEmpty() && !host.startsWith(u'/') && QHostAddress(host).isNull();
}

bool Resolve(const QString& host, const std::function<bool()>& keepWaiting, QString& address, QString& why,
             bool* gaveUp)
{
    auto lookup = std::make_shared<Lookup>();
    Resolver resolver;
    {
        std::lock_guard current(g_resolverMutex);
        resolver = CurrentResolver() ? CurrentResolver() : Resolver(SystemResolve);
    }
    // Not joined: getaddrinfo cannot be interrupted, and a caller that gave up must not wait for it. The
    // thread owns what it uses, and ends with the system's own time-out.
    std::thread(Run, lookup, std::move(resolver), host.toUtf8()).detach();
    std::unique_lock lock(lookup->mutex);
    while (!lookup->ended.wait_for(lock, kStep, [&] { return lookup->done; })) {
        lock.unlock();
        const bool keep = keepWaiting();
        lock.lock();
        if (!keep && !lookup->done) {
            why = QStringLiteral("the name server did not answer for %1").arg(host);
            if (gaveUp)
                *gaveUp = true;
            return false;
        }
    }
    if (lookup->address.isEmpty()) {
        why = QStringLiteral("%1: %2").arg(host, lookup->why);
        return false;
    }
    address = lookup->address;
    std::lock_guard remembered(g_rememberedMutex);
    RememberedAddresses().insert(host, address);
    return true;
}

void SetResolver(Resolver resolver)
{
    std::lock_guard current(g_resolverMutex);
    CurrentResolver() = std::move(resolver);
}

QString Remembered(const QString& host)
{
    std::lock_guard remembered(g_rememberedMutex);
    return RememberedAddresses().value(host);
}

}  // namespace HostLookup
