#pragma once

#include <QString>

#include <chrono>
#include <functional>

struct addrinfo;

// The address of a database server named by its host name, looked up on a thread of its own: the system's
// look-up blocks its caller for as long as the name server does not answer, which must not freeze a window.
// The caller waits a step at a time; `keepWaiting` is asked after each step without the answer, and false
// gives the look-up up (its thread ends on its own with the system's time-out, holding nothing of the
// caller's). The last address found for each name is remembered for the connections opened after it.
namespace HostLookup {

inline constexpr std::chrono::milliseconds kStep{20};

// Whether `host` needs a look-up: not a local socket folder, not an address already.
bool IsName(const QString& host);
// True with the address in `address`; false with the reason in `why`, and `gaveUp` (when given) set when
// the wait was given up before the name server answered.
bool Resolve(const QString& host, const std::function<bool()>& keepWaiting, QString& address, QString& why,
             bool* gaveUp = nullptr);
// The numeric text of the address to connect to among those the system's look-up found: the first IPv4
// one, else the first IPv6 one (a server reached by IPv6 alone); empty when there is none.
QString PreferredAddress(const addrinfo* found);
// The address last found for `host`, or an empty text.
QString Remembered(const QString& host);

// How a name becomes its address: the system's look-up (getaddrinfo) unless another is put in its
// place (a test's name server that does not answer). Called on the look-up's own thread.
using Resolver = std::function<bool(const QByteArray& name, QString& address, QString& why)>;
void SetResolver(Resolver resolver);  // null: the system's again

}  // namespace HostLookup
