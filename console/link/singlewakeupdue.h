#pragma once

#include <QtGlobal>

// When a single wake-up set at `setAtUtc` (seconds since 1970, UTC) for hour:minute rings: the first moment
// not before it at which the local clock shows hour:minute:00. The hour the clocks go back shows its times
// twice, and a PBX set by local time rings at the second showing too; on the night the clocks skip an hour
// its times are never shown, and the wake-up rings the day after.
qint64 SingleWakeUpDue(qint64 setAtUtc, int hour, int minute);
