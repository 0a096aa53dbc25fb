#pragma once

#include <QString>

#include <functional>

// This computer's name, at most 100 characters (empty when the system gives none).
QString ComputerName();

// How a caller looks a computer's name up: true with one of its addresses as numeric text in `address`.
using AddressLookUp = std::function<bool(const QString& name, QString& address)>;

// Whether a host name, as a database connection takes it, reaches this computer: none (the local socket),
// a socket folder, "localhost", this computer's name, or an address of this computer's own, given or found
// by `lookUp` for a name (no look-up: a name is no name of this computer).
bool NamesThisComputer(const QString& host, const AddressLookUp& lookUp);

// Whether `text` is an IPv4 or IPv6 address rather than a name to look up.
bool IsAddressText(const QString& text);
