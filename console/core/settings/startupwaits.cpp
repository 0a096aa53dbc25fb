/*
 * Reads the simulator wait from the registry file, falling back to the struct's default.
 */
#include "startupwaits.h"

#include "registrykey.h"

#include <algorithm>

namespace {

constexpr int kLongestWaitMs = 60000;

int Wait(const RegistryKey& key, const QString& name, int defaultMs)
{
    // A stored value is clamped to 0..60000 ms; for example, -5 becomes 0.
    return std::clamp(key.ReadInt(name, defaultMs), 0, kLongestWaitMs);
}

}  // namespace

StartupWaits StartupWaits::FromRegistry()
{
    const RegistryKey key(kGroup);
    StartupWaits waits;
    waits.simulatorMs = Wait(key, kSimulatorWaitName, waits.simulatorMs);
    return waits;
}
