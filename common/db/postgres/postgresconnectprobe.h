#pragma once

#include <QString>

#include <chrono>
#include <functional>

// Whether a PostgreSQL server answers a connection now, found by libpq's own connection made without
// blocking (the driver's open blocks its thread for the whole connect time-out when the server's host does
// not answer) and closed again at once. The thread waits a step at a time; `keepWaiting` is asked after
// each step in which nothing came, and false gives the attempt up. A server named by its host name is
// looked up the same way (HostLookup).
namespace PostgresConnectProbe {

inline constexpr std::chrono::milliseconds kStep{20};

struct Target {
    QString host;  // a name, an address, or the folder of the server's local socket
    int port = 0;
    QString user;
    QString password;
    QString database;
};

// True once the server accepted the connection; false with the reason in `why` when it refused it, failed
// or was given up.
bool ServerAnswers(const Target& target, const std::function<bool()>& keepWaiting, QString& why);

}  // namespace PostgresConnectProbe
