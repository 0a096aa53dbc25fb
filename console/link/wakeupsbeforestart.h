#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class BusyWaitObserver;
struct DbParameters;

// The wake-ups of every PBX in the catalog (by PBX identifier, then extension index) as the catalog holds
// them before the engine's start makes the PBX tables anew, which drops them with the tables. The start-up
// reads give them back to a PBX that lost them too, as after a power cut (see StoredWakeUps).
class WakeUpsBeforeStart {
public:
    // A PBX whose kept wake-ups could not all be read: its index and identifier in the catalog.
    struct Unread {
        int pbx;
        QString identifier;
    };

    // Reads them through a connection of its own. A catalog that is not there yet (a first start), or
    // cannot be read, holds none: the PBX's then stand. So does a PBX whose rows could not all be read
    // (Unread names it): a part of them would pass for the whole.
    // `wait` is told while the connection waits (the window's wait notice), as the engine's own is.
    void Read(const DbParameters& parameters, const QString& serverName, BusyWaitObserver* wait = nullptr);
    QHash<int, QByteArray> Of(const QString& pbxIdentifier) const { return m_kept.value(pbxIdentifier); }
    const QList<Unread>& UnreadPbxs() const { return m_unread; }

private:
    QHash<QString, QHash<int, QByteArray>> m_kept;
    QList<Unread> m_unread;
};
