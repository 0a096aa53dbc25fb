#pragma once

#include <QString>

// How long the engine's start waits for the PBX simulator to come up: up to three seconds. Registry.ini
// [Startup] may change it (tests).
struct StartupWaits {
    static inline const QString kGroup = QStringLiteral("Startup");
    static inline const QString kSimulatorWaitName = QStringLiteral("SimulatorWaitMs");

    int simulatorMs = 3000;  // the longest wait: the start goes on as soon as the simulator serves

    static StartupWaits FromRegistry();
};
