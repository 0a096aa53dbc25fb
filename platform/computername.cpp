#include "computername.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace {
constexpr int kMaxNameLength = 100;  // what the address book's ownership markers keep of it

bool IsLoopback(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}

bool SameAddress(const sockaddr* a, const sockaddr* b)
{
    if (!a || !b || a->sa_family != b->sa_family)
        return false;
    if (a->sa_family == AF_INET)
        return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
    if (a->sa_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
    return false;
}

// Whether the address is a loopback address or one of this computer's interfaces'.
bool IsOwnAddress(const sockaddr* address, const ifaddrs* interfaces)
{
    if (IsLoopback(address))
        return true;
    for (const ifaddrs* item = interfaces; item; item = item->ifa_next)
        if (SameAddress(address, item->ifa_addr))
            return true;
    return false;
}

}  // namespace

QString ComputerName()
{
    std::array<char, kMaxNameLength + 1> name{};
    if (gethostname(name.data(), kMaxNameLength) != 0)
        return {};
    return QString::fromLocal8Bit(name.data());
}

bool NamesThisComputer(const QString& host, const AddressLookUp& lookUp)
{
    const QString name = host.trimmed();
    if (name.isEmpty() || name.startsWith(u'/'))
        return true;
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QString own = ComputerName();
    if (!own.isEmpty() && name.compare(own, Qt::CaseInsensitive) == 0)
        return true;
    // Only an address is read here: a name is looked up by the caller's look-up, which a name server that
    // does not answer cannot hold for longer than the caller lets it.
    QString address = name;
    if (!IsAddressText(name) && !(lookUp && lookUp(name, address)))
        return false;  // a name nobody knows is no name of this computer
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.toLatin1().constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        interfaces = nullptr;
    bool ownAddress = false;
    for (const addrinfo* item = found; item && !ownAddress; item = item->ai_next)
        ownAddress = IsOwnAddress(item->ai_addr, interfaces);
    if (interfaces)
        freeifaddrs(interfaces);
    freeaddrinfo(found);
    return ownAddress;
}

bool IsAddressText(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    in6_addr v6{};
    in_addr v4{};
    return inet_pton(AF_INET, bytes.constData(), &v4) == 1 || inet_pton(AF_INET6, bytes.constData(), &v6) == 1;
}
