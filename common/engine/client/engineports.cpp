/*
 * Builds the engine's port set: each EnginePorts default is the fallback passed to NetworkPort for
 * its Registry.ini name. A non-blank BroadcastAddress in the Network section replaces the default
 * broadcast address.
 */
#include "engineports.h"

#include "registrykey.h"

namespace {

std::uint16_t Port(const QString& name, std::uint16_t defaultPort)
{
    return static_cast<std::uint16_t>(NetworkPort(name, defaultPort));
}

}  // namespace

EnginePorts EnginePorts::FromRegistry()
{
    EnginePorts ports;
    ports.requestPort = Port(kRequestPortName, ports.requestPort);
    ports.eventPort = Port(kEventPortName, ports.eventPort);
    ports.relayPort = Port(kRelayPortName, ports.relayPort);
    ports.tapiCommandPort = Port(kTapiCommandPortName, ports.tapiCommandPort);
    ports.tapiReplyPort = Port(kTapiReplyPortName, ports.tapiReplyPort);
    ports.lanEnginePort = Port(kLanEnginePortName, ports.lanEnginePort);
    ports.lanPbxPort = Port(kLanPbxPortName, ports.lanPbxPort);
    // The value is trimmed, so an entry of only spaces counts as empty and keeps 255.255.255.255.
    const QString broadcast = RegistryKey(QStringLiteral("Network")).ReadString(kBroadcastAddressName).trimmed();
    if (!broadcast.isEmpty())
        ports.broadcastAddress = broadcast.toStdString();
    return ports;
}
