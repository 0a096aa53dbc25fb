#pragma once

#include "dbparameters.h"

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server address whose host can be made silent: a folder of its own whose local socket leads
// to the test cluster's (reached through its socket folder), until Silence puts in its place a socket that
// takes connections and never answers them, as a host that stopped answering (a reboot, a pulled cable)
// keeps a client waiting for its whole connect time-out.
class SilentServerAddress {
public:
    explicit SilentServerAddress(const DbParameters& cluster);
    ~SilentServerAddress();
    SilentServerAddress(const SilentServerAddress&) = delete;
    SilentServerAddress& operator=(const SilentServerAddress&) = delete;

    // Empty when the address works; otherwise why not (a cluster reached over TCP, a folder not made).
    QString SkipReason() const { return m_skipReason; }
    // The cluster's parameters with this address as the host.
    DbParameters Parameters() const { return m_parameters; }
    bool Silence();

private:
    DbParameters m_parameters;
    QTemporaryDir m_folder;
    QString m_socket;
    int m_listener = -1;
    QString m_skipReason;
};
