#pragma once

#include <QString>

#include <optional>
#include <string>

// This computer's name, at most 100 characters (empty when the system gives none).
QString ComputerName();

// The first IPv4 address of a computer name, as dotted text; nothing when the name does not resolve.
std::optional<std::string> ResolveIpv4Address(const QString& name);

// Whether a host name, as a database connection takes it, reaches this computer: none (the local socket),
// a socket folder, "localhost", this computer's name, or a name whose addresses are this computer's own.
bool NamesThisComputer(const QString& host);
