#pragma once

#include <QString>

#include <functional>

// What the programs' starts share.

// Writes a line of a program's start on standard output, "<program>: <line>", at once: whoever started it
// (a terminal, a script, a test) follows the start without a window.
void ReportStartupLine(const char* program, const QString& line);

// Leaves the splash's first text on screen for Registry.ini [Startup] SplashWaitMs (defaultMs without it,
// 60 s at the most), serving the window thread meanwhile; ends early as soon as `stop` says so.
void PauseOnSplash(int defaultMs, const std::function<bool()>& stop);
