#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

struct DbParameters;

// The wake-ups of every PBX in the catalog (by PBX identifier, then extension index) as the catalog holds
// them before the engine's start makes the PBX tables anew, which drops them with the tables. The start-up
// reads give them back to a PBX that lost them too, as after a power cut (see StoredWakeUps).
class WakeUpsBeforeStart {
public:
    // Reads them through a connection of its own. A catalog that is not there yet (a first start), or
    // cannot be read, holds none: the PBX's then stand.
    void Read(const DbParameters& parameters, const QString& serverName);
    QHash<int, QByteArray> Of(const QString& pbxIdentifier) const { return m_kept.value(pbxIdentifier); }

private:
    QHash<QString, QHash<int, QByteArray>> m_kept;
};
