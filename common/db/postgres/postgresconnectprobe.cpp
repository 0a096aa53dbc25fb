#include "postgresconnectprobe.h"

#include "hostlookup.h"

#include <libpq-fe.h>

#include <poll.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace PostgresConnectProbe {

bool ServerAnswers(const Target& target, const std::function<bool()>& keepWaiting, QString& why)
{
    // The same parameters the driver is given; empty ones are left to libpq's defaults, as the driver
    // leaves them.
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    const auto add = [&](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        keys.emplace_back(key);
        values.push_back(value.toUtf8());
    };
    add("host", target.host);
    // The name is looked up here, a step at a time, and libpq is given its address: libpq's own look-up
    // would block this thread for as long as the name server does not answer.
    if (HostLookup::IsName(target.host)) {
        QString address;
        if (!HostLookup::Resolve(target.host, keepWaiting, address, why))
            return false;
        add("hostaddr", address);
    }
    add("port", target.port > 0 ? QString::number(target.port) : QString());
    add("user", target.user);
    add("password", target.password);
    add("dbname", target.database);
    std::vector<const char*> keyPointers;
    std::vector<const char*> valuePointers;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keyPointers.push_back(keys[i].constData());
        valuePointers.push_back(values[i].constData());
    }
    keyPointers.push_back(nullptr);
    valuePointers.push_back(nullptr);

    const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(
        PQconnectStartParams(keyPointers.data(), valuePointers.data(), 0), &PQfinish);
    const auto failed = [&] {
        why = connection ? QString::fromUtf8(PQerrorMessage(connection.get())).trimmed()
                         : QStringLiteral("no memory for the connection");
        return false;
    };
    if (!connection || PQstatus(connection.get()) == CONNECTION_BAD)
        return failed();
    // libpq's rule: poll as though the last call had asked to write, then as each call asks.
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    for (;;) {
        if (polling == PGRES_POLLING_OK)
            return true;
        if (polling == PGRES_POLLING_FAILED)
            return failed();
        pollfd descriptor{PQsocket(connection.get()),
                          static_cast<short>(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = poll(&descriptor, 1, static_cast<int>(kStep.count()));
        if (ready < 0 && errno != EINTR) {
            why = QStringLiteral("waiting for the server failed");
            return false;
        }
        if (ready > 0) {
            polling = PQconnectPoll(connection.get());
        } else if (!keepWaiting()) {
            why = QStringLiteral("the server did not answer");
            return false;
        }
    }
}

}  // namespace PostgresConnectProbe
