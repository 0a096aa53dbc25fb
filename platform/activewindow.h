#pragma once

// Whether the window the window manager has made active (_NET_ACTIVE_WINDOW) is another program's: the user
// works there, and a window this program shows unasked must not cover it. False where nothing says so
// (another platform than X11, no window manager, no active window, or one of this program's own).
bool AnotherProgramIsActive();
